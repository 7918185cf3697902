// One frame: auto-kill, recovery from a display-mode change, clear, lost-surface
// restore, the application's RenderScene, presentation by flip (full screen) or
// clipped copy (window), the scheduled capture and the frame count.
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
  // A window's back buffer is a surface of its own; the back buffers of a flipping
  // chain come back with the front buffer.
  if (!shell.fullScreen && shell.backBuffer && !D3DFERestoreIfLost(shell.backBuffer)) {
    OutputDebugStringA("Tarvex *ERROR* : Failed to restore back buffer surface\n");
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

#define D3DFE_PRESENTED 1
#define D3DFE_PRESENT_FAILED 0
#define D3DFE_PRESENT_LOST -1

static int D3DFEFlip(void) {
  if (shell.buffering == 1) return D3DFE_PRESENTED;  // the device drew into the front buffer
  DWORD flags = shell.vsync ? DDFLIP_WAIT : DDFLIP_WAIT | DDFLIP_NOVSYNC;
  HRESULT result = shell.frontBuffer->Flip(NULL, flags);
  if (result == DDERR_SURFACELOST) return D3DFE_PRESENT_LOST;
  if (FAILED(result)) {
    OutputDebugStringA("Tarvex *ERROR* : Flip() failed in D3DFERender()\n");
    return D3DFE_PRESENT_FAILED;
  }
  return D3DFE_PRESENTED;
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
  if (source.bottom - source.top <= 0 || source.right - source.left <= 0) return D3DFE_PRESENTED;
  if (shell.vsync && FAILED(shell.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, NULL)))
    OutputDebugStringA("Tarvex *WARNING* : WaitForVerticalBlank() failed in D3DFERender()\n");
  HRESULT result = shell.frontBuffer->Blt(&destination, shell.backBuffer, &source, DDBLT_WAIT, NULL);
  if (result == DDERR_SURFACELOST) return D3DFE_PRESENT_LOST;
  if (FAILED(result)) {
    OutputDebugStringA("Tarvex *ERROR* : Blt() failed in D3DFERender()\n");
    return D3DFE_PRESENT_FAILED;
  }
  return D3DFE_PRESENTED;
}

// Another program changed the display mode under the full-screen display: the
// primary answers DDERR_WRONGMODE to Restore, and surfaces of a mode that is gone
// cannot come back. Everything is built again for the current selection, which
// sets the program's mode again. 0 only when that set-up fails.
static int D3DFERecoverFromModeChange(void) {
  if (!shell.fullScreen || !shell.frontBuffer || shell.frontBuffer->IsLost() != DDERR_SURFACELOST) return 1;
  if (shell.frontBuffer->Restore() != DDERR_WRONGMODE) return 1;  // the lost-surface check sees to the rest
  OutputDebugStringA("Tarvex : Display mode has changed, recreating D3D\n");
  D3DFEReleaseAll();
  return D3DFEInitialiseDirect3D(shell.driverIndex, shell.fullScreen, shell.modeIndex, shell.zBufferOn,
                                 shell.buffering, shell.deviceIndex, shell.zBufferFormatIndex);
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
  if (!D3DFERecoverFromModeChange()) {
    OutputDebugStringA("Tarvex *ERROR* : Failed to restore primary surface\n");
    return 0;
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
  int presented = shell.fullScreen ? D3DFEFlip() : D3DFECopyToWindow();
  if (presented == D3DFE_PRESENT_FAILED) return 0;
  if (presented == D3DFE_PRESENT_LOST) {
    // Lost during the frame: the frame is not shown and not counted; the next one
    // restores the surfaces before drawing, as after a loss between frames.
    OutputDebugStringA("Tarvex *WARNING* : Surface lost while presenting in D3DFERender()\n");
    return 1;
  }
  if (shell.captureFrame != -1 && (int)shell.frameCount == shell.captureFrame)
    D3DFEScreenCapture(shell.captureDirectory);
  shell.frameCount += 1;
  shell.framesSinceTick += 1;
  return 1;
}
