// Vantrel: the motion-blur demonstration. The winged model flies, steers,
// strikes with its tail and fires flashes; every frame first renders it into a
// 512 x 512 texture that keeps a fading copy of the frames before, then adds that
// texture over the background and draws the sharp model and the text on top.
//
// Plain records, one instance each, shared by the files of the application:
// `demo` lives for the whole run, `demoView` and `sceneParts` for one device
// (InitView to FreeView), `demoText` from AppStart to AppEnd.
#pragma once

#include "platform/win32.h"
#include "platform/dx7.h"
#include "d3dt_math.h"
#include "tarvex.h"
#include "data/model_data.h"

#define DEMO_MAX_FLASHES 100
#define DEMO_PAGE_COUNT 4
#define DEMO_RENDER_TEXTURE_SIZE 512

// One fired flash: it flies along the heading the model had when it fired.
struct FlashSprite {
  int active;     // 1 while the flash lives
  int age;        // steps taken since it was fired
  float x;
  float z;        // drawn at z + 500
  float heading;
  float y;
};

struct DemoState {
  float positionX;
  float positionZ;       // the model is drawn at positionZ + 400
  float height;
  float heading;         // about y
  float pitch;           // about x
  float animationTimer;  // tail keyframe: 0..100 sway, 100..150 strike
  float animationStep;   // +0.5 or -0.5 while swaying
  bool firing;
  DWORD viewFrame;       // frames drawn since the last InitView
  int textPage;          // 0..3
  bool textVisible;
  FlashSprite flashes[DEMO_MAX_FLASHES];
};

// What InitView makes or borrows for one device lifetime.
struct DemoView {
  int viewportWidth;
  int viewportHeight;
  // Borrowed from the shell's texture table; never released here.
  LPDIRECTDRAWSURFACE7 flashTexture;
  LPDIRECTDRAWSURFACE7 wingTexture;
  LPDIRECTDRAWSURFACE7 reflectTexture;
  LPDIRECTDRAWSURFACE7 backTexture;
  // Ours: made by InitView, released by FreeView.
  LPDIRECTDRAWSURFACE7 renderTexture;
  LPDIRECTDRAWSURFACE7 renderTextureZBuffer;
  LPDIRECTDRAWSURFACE7 screenTarget;
  D3DVIEWPORT7 screenViewport;
  D3DVIEWPORT7 textureViewport;
  // Set when the texture came back from a loss empty: the trail restarts black.
  int renderTextureRestored;
};

// The run-time record of one model part and its screen-space vertex buffer.
struct ScenePart {
  int vertexCount;
  int triangleCount;
  int stripCount;
  D3DTVector centre;
  const D3DTVector* positions;
  const D3DTVector* normals;  // blended toward the radial direction at InitView
  const unsigned short* triangleList;
  const unsigned short* stripIndices;
  const unsigned short* stripLengths;
  LPDIRECT3DVERTEXBUFFER7 vertexBuffer;  // null when it could not be made
};

struct DemoText {
  DWORD helpWindow;
  DWORD pageWindows[DEMO_PAGE_COUNT];
  DWORD keysWindow;  // the list of every key, shown by H
};

// The tools for studying the effect: pause and single step, the blur and the
// trail texture on view, the fade, the lines of figures and the clip recorder.
// All zero is the demonstration as it starts: running, blur on, fade 220/255.
struct StudyState {
  bool paused;
  bool stepPending;    // one animated frame to run while paused
  bool frozen;         // this frame leaves the animation and the trail as they are
  bool blurOff;        // the trail is not added over the frame
  bool trailView;      // the render texture shown in a corner
  bool infoLine;       // frame rate, mode and device drawn on the frame
  bool keysShown;      // the key list instead of the text windows
  int fadeAdjust;      // added to the fade's 220
  DWORD noticeFrames;  // frames the fade stays on view after it changed
  // Title bar figures, measured over about a second.
  DWORD titleTick;
  DWORD titleFrames;
  DWORD titleRate;     // frames per second over the last measure
  // The clip recorder. Frames count RenderScene calls from the start of the run,
  // as the shell counts them for -CAPTURE.
  DWORD runFrame;
  int recordFirst;     // -RECORD=first,count; count 0 for none
  int recordCount;
  bool recording;
  bool clipStarted;    // the clip's number is chosen
  int clipNumber;      // ClipNN_FFFF.bmp
  int clipFrame;
};

extern DemoState demo;
extern DemoView demoView;
extern ScenePart sceneParts[MODEL_PART_COUNT];
extern DemoText demoText;
// sin(heading) of the last screen pass; decides which wing is drawn first.
extern float sinHeading;
extern StudyState study;

// ---- The callbacks the shell calls ----
extern const D3DFEApplication vantrelApplication;
void AppStart(HINSTANCE instance, HWND window, char* arguments);
void AppEnd(void);
void AppWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int InitView(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D, LPDIRECT3DDEVICE7 device,
             DWORD width, DWORD height);
void FreeView(void);
int RenderScene(LPDIRECT3DDEVICE7 device);

// ---- State ----
// Puts `demo` back to its values at program start.
void ResetDemoState(void);

// ---- Device objects ----
void PrepareTexturesToRender(LPDIRECT3DDEVICE7 device, LPDIRECTDRAW7 directDraw);
int RestoreRenderTexture(void);
void ReleaseRenderTexture(void);
void CreatePartBuffers(LPDIRECT3D7 direct3D, ScenePart* part, int partNumber);
void ReleasePartBuffers(void);

// ---- The frame ----
void DrawSceneToTexture(LPDIRECT3DDEVICE7 device);
void DrawSceneToScreen(LPDIRECT3DDEVICE7 device);
void ProcessKeyboard(void);
void DampPitch(void);
void AdvanceStrikeTimer(void);
void PlacePart(D3DTMatrix* matrix, int partNumber);
void UpdatePartVertices(const D3DTMatrix* matrix, int partNumber, int project, int environmentMap);
void ScalePartToTexture(int partNumber);
void DrawPart(LPDIRECT3DDEVICE7 device, LPDIRECTDRAWSURFACE7 texture, int partNumber);
void DrawModel(LPDIRECT3DDEVICE7 device, int withLegs);
void DrawScreenQuad(LPDIRECT3DDEVICE7 device, LPDIRECTDRAWSURFACE7 texture, DWORD grey,
                    float width, float height, float depth);
void DrawFlashes(LPDIRECT3DDEVICE7 device, int intoTexture);
void SpawnFlash(void);
void GetPartKeyframe(D3DTMatrix* matrix, int partNumber, unsigned int frame);
void DrawFlashesInPlace(LPDIRECT3DDEVICE7 device);

// ---- Studying the effect ----
#define STUDY_FADE_DEFAULT 220
#define STUDY_FADE_LOWEST 120
#define STUDY_FADE_HIGHEST 250
#define STUDY_FADE_STEP 5
#define STUDY_RECORD_MAX_FRAMES 10000
void ResetStudyState(void);
// 1 when the key is one of the study keys (and has acted).
int StudyKey(WPARAM key);
DWORD StudyFadeGrey(void);
// Decides whether this frame animates: running, or paused with a step asked for.
void StudyBeginFrame(void);
// Reads "-RECORD=first,count" from the application's arguments; a bad value is
// reported and records nothing.
void ParseRecordOption(const char* arguments);
void StartClip(void);
void StopClip(void);
// After the frame is drawn: writes it when a clip is being recorded.
void RecordFrame(void);
void CreateKeysWindow(void);
void DrawTrailView(LPDIRECT3DDEVICE7 device);
// The information and status lines, and the key list.
void DrawStudyText(void);
// The recording mark: drawn after the frame is written, so clips stay clean.
void DrawRecordingMark(LPDIRECT3DDEVICE7 device);
// The window's title: program, frame rate, mode and device, about once a second.
void UpdateTitleBar(void);
// "640x480x32 window, double-buffered, Direct3D HAL" into `text`.
void DescribeDisplay(char* text, size_t size);
