// The frame. The texture pass fades the render texture to 220/255 of itself and
// draws the model over it as the screen pass placed it a frame ago; the screen
// pass steers and places the model, then draws the background, the whole
// texture added over it as the trail, the sharp model, the flashes and the text.
#include <math.h>
#include <string.h>

#include "print3d.h"
#include "vantrel.h"

#define FULL_GREY 255
#define FADE_DEPTH 0.998f
#define TRAIL_DEPTH 0.999f
#define BACKGROUND_DEPTH 0.9999f
#define BOB_RATE 0.02f
#define BOB_HEIGHT 0.2f

static void ClearRect(LPDIRECT3DDEVICE7 device, int width, int height, DWORD flags) {
  D3DRECT rect;
  rect.x1 = 0;
  rect.y1 = 0;
  rect.x2 = width;
  rect.y2 = height;
  device->Clear(1, &rect, flags, 0x00000000, 1.0f, 0);
}

// A quad over the whole target, one pixel above and left of it; rhw is 1/depth.
void DrawScreenQuad(LPDIRECT3DDEVICE7 device, LPDIRECTDRAWSURFACE7 texture, DWORD grey, float width, float height,
                    float depth) {
  static WORD indices[6] = {0, 1, 2, 0, 2, 3};
  DWORD colour = 0xFF000000u | grey * 0x10000u | grey * 0x100u | grey;
  TLVertex quad[4];
  const float corners[4][4] = {
      {-1.0f, -1.0f, 0.0f, 0.0f}, {width, -1.0f, 1.0f, 0.0f}, {width, height, 1.0f, 1.0f}, {-1.0f, height, 0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    quad[i].z = depth;
    quad[i].rhw = 1.0f / depth;
    quad[i].diffuse = colour;
    quad[i].specular = 0;
    quad[i].tu = corners[i][2];
    quad[i].tv = corners[i][3];
  }
  device->SetTexture(0, texture);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, quad, 4, indices, 6, 0);
}

// The wings let the frame show through, so the far one goes first: 10 then 11,
// or 11 then 10 when the model faces the other way (sine of the heading below 0).
static void DrawWing(LPDIRECT3DDEVICE7 device, int partNumber) {
  int drawn = partNumber;
  if (sinHeading < 0.0f)
    drawn = partNumber == MODEL_PART_WING_NEG_X ? MODEL_PART_WING_POS_X : MODEL_PART_WING_NEG_X;
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawPart(device, demoView.wingTexture, drawn);
}

// Every part but the flash and background quads; the texture pass leaves out
// the legs.
void DrawModel(LPDIRECT3DDEVICE7 device, int withLegs) {
  for (int n = 0; n < MODEL_PART_COUNT; ++n) {
    if (n == MODEL_PART_FLASH || n == MODEL_PART_BACKGROUND) continue;
    if (!withLegs && n >= MODEL_PART_FIRST_LEG && n <= MODEL_PART_LAST_LEG) continue;
    if (n == MODEL_PART_WING_NEG_X || n == MODEL_PART_WING_POS_X) {
      DrawWing(device, n);
      continue;
    }
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    DrawPart(device, demoView.reflectTexture, n);
  }
}

// The vertex buffers still hold the last screen projection: shrunk to the
// texture's size they give the model as it stood a frame ago.
void DrawSceneToTexture(LPDIRECT3DDEVICE7 device) {
  if (demo.viewFrame == 0 || demoView.renderTextureRestored)
    ClearRect(device, DEMO_RENDER_TEXTURE_SIZE, DEMO_RENDER_TEXTURE_SIZE, D3DCLEAR_TARGET);
  demoView.renderTextureRestored = 0;
  for (int n = 0; n < MODEL_PART_COUNT; ++n)
    if (n != MODEL_PART_FLASH) ScalePartToTexture(n);
  device->BeginScene();
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
  // Point sampling puts every texel back on the pixel it came from.
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  DrawScreenQuad(device, demoView.renderTexture, StudyFadeGrey(), (float)DEMO_RENDER_TEXTURE_SIZE,
                 (float)DEMO_RENDER_TEXTURE_SIZE, FADE_DEPTH);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  DrawModel(device, 0);
  DrawFlashes(device, 1);
  device->EndScene();
}

// Parts 0 to 22 take the model's place; the flash quad is placed per flash and
// the background quad is never drawn.
static void PlaceModel(void) {
  for (int n = 0; n < MODEL_PART_FLASH; ++n) {
    D3DTMatrix matrix;
    PlacePart(&matrix, n);
    int wing = n == MODEL_PART_WING_NEG_X || n == MODEL_PART_WING_POS_X;
    UpdatePartVertices(&matrix, n, 1, !wing);
  }
}

static void DrawTextWindows(void) {
  if (!demo.textVisible) return;
  D3DTPrint3DDisplayWindow(demoText.pageWindows[demo.textPage]);
  D3DTPrint3DDisplayWindow(demoText.helpWindow);
}

// While the study pause holds the frame, nothing moves: the keys are not read,
// the flashes and the timers stay, and the model is placed again as it stood.
void DrawSceneToScreen(LPDIRECT3DDEVICE7 device) {
  int animate = !study.frozen;
  if (animate) {
    ProcessKeyboard();
    sinHeading = sinf(demo.heading);
    demo.height += sinf((float)demo.viewFrame * BOB_RATE) * BOB_HEIGHT;
    DampPitch();
  }
  PlaceModel();
  device->BeginScene();
  DrawScreenQuad(device, demoView.backTexture, FULL_GREY, (float)demoView.viewportWidth,
                 (float)demoView.viewportHeight, BACKGROUND_DEPTH);
  // Without a render texture there is no trail: an untextured quad would add
  // white over the whole view.
  if (demoView.renderTexture && !study.blurOff) {
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    DrawScreenQuad(device, demoView.renderTexture, FULL_GREY, (float)demoView.viewportWidth,
                   (float)demoView.viewportHeight, TRAIL_DEPTH);
  }
  DrawModel(device, 1);
  if (animate) {
    DrawFlashes(device, 0);
    AdvanceStrikeTimer();
  } else {
    DrawFlashesInPlace(device);
  }
  DrawTrailView(device);
  if (study.keysShown)
    D3DTPrint3DDisplayWindow(demoText.keysWindow);
  else
    DrawTextWindows();
  DrawStudyText();
  device->EndScene();
  if (animate) demo.viewFrame += 1;
}

// A fresh or restored render texture is cleared even while paused, so the trail
// never shows what the memory held before.
static void TexturePass(LPDIRECT3DDEVICE7 device) {
  int fresh = demo.viewFrame == 0 || demoView.renderTextureRestored;
  if (study.frozen && !fresh) return;
  device->SetRenderTarget(demoView.renderTexture, 0);
  device->SetViewport(&demoView.textureViewport);
  if (study.frozen) {
    ClearRect(device, DEMO_RENDER_TEXTURE_SIZE, DEMO_RENDER_TEXTURE_SIZE, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    demoView.renderTextureRestored = 0;
  } else {
    ClearRect(device, DEMO_RENDER_TEXTURE_SIZE, DEMO_RENDER_TEXTURE_SIZE, D3DCLEAR_ZBUFFER);
    DrawSceneToTexture(device);
  }
  device->SetRenderTarget(demoView.screenTarget, 0);
  device->SetViewport(&demoView.screenViewport);
}

// Without a render texture the texture pass is not drawn (pointing the device at
// nothing would leave it drawing the pass over the screen), but its step of the
// flashes is still taken so that they fly at the same speed. The finished frame
// is handed to the recorder before the recording mark goes over it.
int RenderScene(LPDIRECT3DDEVICE7 device) {
  StudyBeginFrame();
  if (RestoreRenderTexture()) demoView.renderTextureRestored = 1;
  if (demoView.renderTexture)
    TexturePass(device);
  else if (!study.frozen)
    DrawFlashes(NULL, 1);
  ClearRect(device, demoView.viewportWidth, demoView.viewportHeight, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  DrawSceneToScreen(device);
  RecordFrame();
  DrawRecordingMark(device);
  UpdateTitleBar();
  return 1;
}
