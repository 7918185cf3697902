// A stand-in application until the demonstration exists: every frame is cleared to
// a colour that changes from frame to frame, and nothing else is drawn. Frame n is
// red (16 n) mod 256, green 128, blue 255 minus that red.
#include "platform/win32.h"
#include "platform/dx7.h"
#include "tarvex.h"

static DWORD placeholderFrame;

static void PlaceholderAppStart(HINSTANCE instance, HWND window, char* arguments) {
  placeholderFrame = 0;
  D3DFESetProgram("Vantrel", NULL, NULL, NULL, D3DFE_PF_FORCE_CLEAR_OFF);
}

static int PlaceholderInitView(LPDIRECTDRAW7 directDraw, LPDIRECT3D7 direct3D, LPDIRECT3DDEVICE7 device, DWORD width,
                               DWORD height) {
  return 1;
}

static D3DCOLOR PlaceholderColour(DWORD frame) {
  DWORD red = (frame * 16) & 0xFF;
  return 0xFF000000u | (red << 16) | (0x80u << 8) | (0xFFu - red);
}

static int PlaceholderRenderScene(LPDIRECT3DDEVICE7 device) {
  if (FAILED(device->BeginScene())) return 0;
  HRESULT cleared = device->Clear(0, NULL, D3DCLEAR_TARGET, PlaceholderColour(placeholderFrame), 1.0f, 0);
  device->EndScene();
  placeholderFrame++;
  return SUCCEEDED(cleared);
}

extern const D3DFEApplication placeholderApplication = {
    PlaceholderAppStart, NULL, NULL, PlaceholderInitView, NULL, PlaceholderRenderScene,
};
