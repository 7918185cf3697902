// The frame rate: every 2000 ms from window timer 99, or on every frame from the
// high-resolution counter (ProgramFlags bit 24). Integer arithmetic only.
#include "shell_state.h"

#define D3DFE_FREQUENCY_UNREAD 0xFFFFFFFFu

static DWORD counterFrequency = D3DFE_FREQUENCY_UNREAD;
static LARGE_INTEGER lastCounter;

void CALLBACK D3DFEFrameRateTimer(HWND window, UINT message, UINT_PTR timer, DWORD systemTime) {
  if (shell.ready && !shell.suspended && !shell.minimized)
    shell.framesPerSecond = shell.framesSinceTick * 1000 / D3DFE_FRAME_RATE_PERIOD;
  else
    shell.framesPerSecond = 0;
  shell.framesSinceTick = 0;
}

void D3DFEResetInstantFrameRate(void) {
  counterFrequency = D3DFE_FREQUENCY_UNREAD;
  lastCounter.QuadPart = 0;
}

static void D3DFEReadCounterFrequency(void) {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  if (frequency.QuadPart == 0)
    OutputDebugStringA("Tarvex *WARNING* : High resolution performance counter not supported.\n");
  counterFrequency = (DWORD)frequency.QuadPart;
  QueryPerformanceCounter(&lastCounter);
}

// The rate over the one frame since the previous call. Only the low 32 bits of the
// counter are used; their difference is taken modulo 2^32.
DWORD D3DFEInstantFrameRate(void) {
  if (counterFrequency == D3DFE_FREQUENCY_UNREAD) D3DFEReadCounterFrequency();
  LARGE_INTEGER now;
  now.QuadPart = 0;
  QueryPerformanceCounter(&now);
  DWORD delta = (DWORD)now.QuadPart - (DWORD)lastCounter.QuadPart;
  if (delta == 0) delta = 1;
  lastCounter = now;
  return counterFrequency / delta;
}
