// One frame: auto-kill, clear, lost-surface restore, the application's
// RenderScene, presentation by flip (full screen) or clipped copy (window), the
// scheduled capture and the frame count.
#include <string.h>

#include "shell_state.h"
#include "texture_load.h"

// ---------------------------------------------------------------------------
// CheckForLostSurfaces
// ---------------------------------------------------------------------------

// Only the memory comes back; contents are the application's to redraw.
static int D3DFERestoreIfLost(LPDIRECTDRAWSURFACE7 surface) {
  if (surface->IsLost() != DDERR_SURFACELOST) return 1;
  return SUCCEEDED(surface->Restore());
}

int CheckForLostSurfaces(void) {
  int result = 1;
  for (DWORD i = 0; i < shell.textureCount && i < D3DFE_MAX_TEXTURES; ++i) {
    if (!textureTable[i] || D3DFERestoreIfLost(textureTable[i])) continue;
    D3DFEDebugPrint("Tarvex *ERROR* : Failed to restore texture surface %d\n", (int)i);
    result = 0;
  }
  if (shell.zBuffer && !D3DFERestoreIfLost(shell.zBuffer)) {
    OutputDebugStringA("Tarvex *ERROR* : Failed to restore Z-Buffer surface\n");
    result = 0;
  }
  if (shell.frontBuffer && !D3DFERestoreIfLost(shell.frontBuffer)) {
    OutputDebugStringA("Tarvex *ERROR* : Failed to restore primary surface\n");
    return 0;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Steps of the frame
// ---------------------------------------------------------------------------

static void D3DFEConfinePendingCursor(void) {
  if (!shell.clipCursorPending || !shell.fullScreen) return;
  RECT rect;
  D3DFEClientRectOnScreen(&rect);
  ClipCursor(&rect);
  shell.clipCursorPending = 0;
}

static void D3DFEClearFrame(void) {
  DWORD flags = 0;
  if (shell.clearFrame) flags |= D3DCLEAR_TARGET;
  if (shell.zBuffer && !shell.noZClear) flags |= D3DCLEAR_ZBUFFER;
  // A window copy still in flight reads the back buffer that is about to be cleared.
  if (shell.clearFrame && !shell.fullScreen)
    while (shell.frontBuffer->GetBltStatus(DDGBS_ISBLTDONE) == DDERR_WASSTILLDRAWING) {
    }
  if (!flags) return;
  if (FAILED(shell.device->Clear(0, NULL, flags, shell.clearColour, 1.0f, 0)))
    OutputDebugStringA("Tarvex *WARNING* : Viewport clear failed in D3DFERender()\n");
}

static int D3DFEFlip(void) {
  if (shell.buffering == 1) return 1;  // the device drew into the front buffer
  DWORD flags = shell.vsync ? DDFLIP_WAIT : DDFLIP_WAIT | DDFLIP_NOVSYNC;
  if (FAILED(shell.frontBuffer->Flip(NULL, flags))) {
    OutputDebugStringA("Tarvex *ERROR* : Flip() failed in D3DFERender()\n");
    return 0;
  }
  return 1;
}

// Copies the back buffer into the window; never reads beyond the back buffer when
// the client area has grown ahead of the next set-up.
static int D3DFECopyToWindow(void) {
  RECT source;
  GetClientRect(shell.window, &source);
  if ((DWORD)source.right > shell.windowWidth) source.right = (LONG)shell.windowWidth;
  if ((DWORD)source.bottom > shell.windowHeight) source.bottom = (LONG)shell.windowHeight;
  POINT origin = {0, 0};
  ClientToScreen(shell.window, &origin);
  RECT destination = {source.left + origin.x, source.top + origin.y, source.right + origin.x,
                      source.bottom + origin.y};
  if (source.bottom - source.top <= 0 || source.right - source.left <= 0) return 1;
  if (shell.vsync && FAILED(shell.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL)))
    OutputDebugStringA("Tarvex *WARNING* : WaitForVerticalBlank() failed in D3DFERender()\n");
  if (FAILED(shell.frontBuffer->Blt(&destination, shell.backBuffer, &source, DDBLT_WAIT, NULL))) {
    OutputDebugStringA("Tarvex *ERROR* : Blt() failed in D3DFERender()\n");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// D3DFERender
// ---------------------------------------------------------------------------

int D3DFERender(void) {
  if (shell.autoKill && (int)shell.frameCount > (int)shell.autoKillFrames) {
    D3DFEDebugPrint("Tarvex AUTOKILL : %d frames elapsed, quitting application\n", (int)shell.frameCount);
    shell.autoKilled = 1;
    D3DFEQuit();
    return 1;
  }
  if (shell.programFlags & D3DFE_PF_FRAME_RATE_PER_FRAME) shell.framesPerSecond = D3DFEInstantFrameRate();
  D3DFEConfinePendingCursor();
  D3DFEClearFrame();
  if (!CheckForLostSurfaces()) {
    OutputDebugStringA("Tarvex *ERROR* : CheckForLostSurfaces() failed in D3DFERender()\n");
    return 0;
  }
  if (!D3DFECallRenderScene(shell.device)) {
    if (!(shell.programFlags & D3DFE_PF_QUIET_FAILURES))
      OutputDebugStringA("Tarvex *ERROR* : RenderScene failed in D3DFERender()\n");
    return 0;
  }
  if (!(shell.fullScreen ? D3DFEFlip() : D3DFECopyToWindow())) return 0;
  if (shell.captureFrame != -1 && (int)shell.frameCount == shell.captureFrame)
    D3DFEScreenCapture(shell.captureDirectory);
  shell.frameCount += 1;
  shell.framesSinceTick += 1;
  return 1;
}
