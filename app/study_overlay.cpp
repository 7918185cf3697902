// What the study tools show: the frame rate, mode and device in the title bar
// and on the frame, the state of the pause, the blur and the fade, the trail
// texture in a corner, the list of every key, and the recording mark.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "print3d.h"
#include "vantrel.h"

#define TITLE_PERIOD_MS 1000
#define SMALL_FONT (-1.0f)
#define SMALL_LINE 2.6f  // percent of the height
#define INFO_COLOUR 0xFFFFFF60
#define STATUS_COLOUR 0xFFFF9040
#define RECORD_COLOUR 0xFFFF2020
#define TRAIL_VIEW_FRAME 0xFFC0C0C0

// ---------------------------------------------------------------------------
// Describing the display
// ---------------------------------------------------------------------------

static DWORD_PTR QueryShell(int number) {
  DWORD_PTR value = 0;
  D3DFEQuery(number, &value);
  return value;
}

static const char* DeviceName(const GUID* guid) {
  if (!guid) return "no device";
  if (IsEqualGUID(*guid, IID_IDirect3DTnLHalDevice)) return "Direct3D T&L HAL";
  if (IsEqualGUID(*guid, IID_IDirect3DHALDevice)) return "Direct3D HAL";
  if (IsEqualGUID(*guid, IID_IDirect3DRefDevice)) return "Reference Rasterizer";
  if (IsEqualGUID(*guid, IID_IDirect3DRGBDevice)) return "RGB Emulation";
  if (IsEqualGUID(*guid, IID_IDirect3DMMXDevice)) return "MMX Emulation";
  return "other device";
}

static const char* BufferingName(DWORD buffering) {
  if (buffering == 1) return "single buffer";
  if (buffering == 3) return "triple buffer";
  return "double buffer";
}

void DescribeDisplay(char* text, size_t size) {
  int fullScreen = QueryShell(D3DFE_QUERY_FULLSCREEN) != 0;
  snprintf(text, size, "%dx%dx%u %s, %s, %s", demoView.viewportWidth, demoView.viewportHeight,
           (unsigned)QueryShell(D3DFE_QUERY_DEPTH), fullScreen ? "full screen" : "window",
           BufferingName((DWORD)QueryShell(D3DFE_QUERY_BUFFERING)),
           DeviceName((const GUID*)QueryShell(D3DFE_QUERY_DEVICE_GUID)));
}

// ---------------------------------------------------------------------------
// The title bar
// ---------------------------------------------------------------------------

// Frames over the milliseconds since the last change, so a slow frame shows as a
// low rate rather than an old one.
void UpdateTitleBar(void) {
  DWORD now = GetTickCount();
  study.titleFrames += 1;
  if (!study.titleTick) {
    study.titleTick = now ? now : 1;
    study.titleFrames = 0;
    return;
  }
  DWORD elapsed = now - study.titleTick;
  if (elapsed < TITLE_PERIOD_MS) return;
  study.titleRate = (DWORD)(((unsigned long long)study.titleFrames * 1000u + elapsed / 2) / elapsed);
  study.titleTick = now ? now : 1;
  study.titleFrames = 0;
  char display[128];
  DescribeDisplay(display, sizeof(display));
  char title[256];
  snprintf(title, sizeof(title), "D3DVantrel - %u fps - %s%s%s - H lists the keys", (unsigned)study.titleRate, display,
           study.paused ? " - paused" : "", study.recording ? " - recording" : "");
  HWND window = (HWND)QueryShell(D3DFE_QUERY_WINDOW);
  if (window) SetWindowTextA(window, title);
}

// ---------------------------------------------------------------------------
// Lines of text over the frame
// ---------------------------------------------------------------------------

// One line at the top right, `row` lines down.
static void RightLine(int row, DWORD colour, const char* text) {
  float width = D3DTPrint3DTextWidth(SMALL_FONT, text) / 6.4f;
  D3DTPrint3DText(99.0f - width, 1.0f + (float)row * SMALL_LINE, SMALL_FONT, colour, "%s", text);
}

// Frames until a trail pixel keeps half its value: grey/255 to that power is 1/2.
static float HalfLife(DWORD grey) { return logf(0.5f) / logf((float)grey / 255.0f); }

static int StatusLines(int row) {
  char text[96];
  if (study.paused) RightLine(row++, STATUS_COLOUR, "PAUSED (N: one frame, P: go on)");
  if (study.blurOff) RightLine(row++, STATUS_COLOUR, "motion blur off (B)");
  if (study.fadeAdjust || study.noticeFrames) {
    DWORD grey = StudyFadeGrey();
    snprintf(text, sizeof(text), "fade %u/255: half after %.1f frames (-, +)", (unsigned)grey, HalfLife(grey));
    RightLine(row++, STATUS_COLOUR, text);
  }
  return row;
}

void DrawStudyText(void) {
  int row = 0;
  if (study.infoLine) {
    char text[160];
    if (study.titleRate)
      snprintf(text, sizeof(text), "%u fps", (unsigned)study.titleRate);
    else
      snprintf(text, sizeof(text), "-- fps");
    RightLine(row++, INFO_COLOUR, text);
    DescribeDisplay(text, sizeof(text));
    RightLine(row++, INFO_COLOUR, text);
  }
  StatusLines(row);
}

void DrawRecordingMark(LPDIRECT3DDEVICE7 device) {
  if (!study.recording) return;
  device->BeginScene();
  char text[32];
  snprintf(text, sizeof(text), "REC %d", study.clipFrame);
  D3DTPrint3DText(1.0f, 84.0f, SMALL_FONT, RECORD_COLOUR, "%s", text);
  device->EndScene();
}

// ---------------------------------------------------------------------------
// The trail texture in a corner
// ---------------------------------------------------------------------------

static void DrawRect(LPDIRECT3DDEVICE7 device, LPDIRECTDRAWSURFACE7 texture, DWORD colour, float x0, float y0, float x1,
                     float y1) {
  static WORD indices[6] = {0, 1, 2, 0, 2, 3};
  const float corners[4][4] = {{x0, y0, 0.0f, 0.0f}, {x1, y0, 1.0f, 0.0f}, {x1, y1, 1.0f, 1.0f}, {x0, y1, 0.0f, 1.0f}};
  TLVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    quad[i].z = 0.0f;
    quad[i].rhw = 1.0f;
    quad[i].diffuse = colour;
    quad[i].specular = 0;
    quad[i].tu = corners[i][2];
    quad[i].tv = corners[i][3];
  }
  device->SetTexture(0, texture);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, quad, 4, indices, 6, 0);
}

// A third of the view's height, square, in the bottom right corner, opaque and
// in front of everything, on a thin frame.
void DrawTrailView(LPDIRECT3DDEVICE7 device) {
  if (!study.trailView || !demoView.renderTexture) return;
  float size = (float)demoView.viewportHeight / 3.0f;
  float margin = (float)demoView.viewportHeight / 60.0f;
  float x1 = (float)demoView.viewportWidth - margin;
  float y1 = (float)demoView.viewportHeight - margin;
  float x0 = x1 - size;
  float y0 = y1 - size;
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
  DrawRect(device, NULL, TRAIL_VIEW_FRAME, x0 - 2.0f, y0 - 2.0f, x1 + 2.0f, y1 + 2.0f);
  DrawRect(device, demoView.renderTexture, 0xFFFFFFFF, x0, y0, x1, y1);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
  const char* label = "trail texture (T)";
  float labelWidth = D3DTPrint3DTextWidth(SMALL_FONT, label) / 6.4f;
  D3DTPrint3DText(x1 * 100.0f / (float)demoView.viewportWidth - labelWidth,
                  (y0 - 4.0f) * 100.0f / (float)demoView.viewportHeight - SMALL_LINE, SMALL_FONT, INFO_COLOUR, "%s",
                  label);
}

// ---------------------------------------------------------------------------
// The list of every key
// ---------------------------------------------------------------------------

static const char keysText[] =
    "Arrows: turn, move forward and back\n"
    "A, Z: rise and sink\n"
    "Return: back to the start\n"
    "Space: fire\n"
    "F1, F2: previous and next text page\n"
    "F3: text windows on and off\n"
    "H: this list of keys on and off\n"
    "I: frame rate, mode and device on the frame\n"
    "P: pause; the trail stops fading too\n"
    "N: one frame on, then paused\n"
    "B: motion blur off and on\n"
    "T: the 512 x 512 trail texture in a corner\n"
    "-, +: the trail fades faster or slower\n"
    "R: record a clip (start and stop)\n"
    "Alt+Enter: full screen and back\n"
    "Escape, Alt+F4: quit\n"
    "Tab: information line to the debug output\n"
    "F4: vertical sync on and off\n"
    "F5: Z-buffer on and off\n"
    "F6: clearing each frame (kept off here)\n"
    "F12: screen capture\n"
    "Alt, F10: the menus\n";

// Made once at start, like the page windows, and kept for the whole run.
void CreateKeysWindow(void) {
  int window = D3DTPrint3DCreateTitledWindow(22.0f, 8.0f, 50, "Keys", keysText);
  demoText.keysWindow = window > 0 ? (DWORD)window : 0;
}
