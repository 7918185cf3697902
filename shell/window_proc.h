// The window procedure of the shell's window: hands every message to the
// application, follows moves, resizes, minimising, activation and desktop changes,
// and carries out the shell's commands with a live reconfiguration.
#pragma once

#include "platform/win32.h"

LRESULT CALLBACK D3DFEWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_SIZE: minimise, restore (rebuild when something changed) or window resize
// (rebuild at the new client size). Always 1; *result gets the default processing.
int D3DFEHandleWM_SIZE(LRESULT* result, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_SIZING: holds the proposed outer rectangle (screen coordinates, changed in
// place) to the window limits and to what the video memory can hold.
void D3DFEHandleWM_SIZING(RECT* rect);

// WM_PAINT while suspended: the last frame again, or the paused message on black.
void D3DFEPaintWindow(HWND window);
