// The user's keys. Key messages fire and page the text; the frame reads the held
// keys that steer the model (and fire again while Space is held).
#include <math.h>

#include "print3d.h"
#include "vantrel.h"

#define VK_A_KEY 0x41
#define VK_Z_KEY 0x5A
#define STEP_DISTANCE 20.0f
#define FARTHEST_Z 3300.0f
#define CLIMB_STEP 10.0f
#define TURN_STEP 0.1f
#define STRIKE_START 100.0f

// Jumps the tail timer to the start of the strike unless a strike is already on.
static void Fire(float pitch) {
  if (demo.animationTimer < STRIKE_START) {
    demo.animationTimer = STRIKE_START;
    demo.animationStep = 0.5f;
  }
  demo.firing = true;
  demo.pitch = pitch;
}

// Page 0 is a title bar alone: showing the bodies leaves it out.
static void ToggleText(void) {
  demo.textVisible = !demo.textVisible;
  if (demo.textVisible) {
    for (int page = 1; page < DEMO_PAGE_COUNT; ++page)
      if (demoText.pageWindows[page]) D3DTPrint3DSetWindowFlags(demoText.pageWindows[page], P3DW_SHOW_BODY);
    return;
  }
  for (int page = 0; page < DEMO_PAGE_COUNT; ++page)
    if (demoText.pageWindows[page]) D3DTPrint3DSetWindowFlags(demoText.pageWindows[page], P3DW_HIDE_BODY);
}

void AppWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN) return;
  switch (wParam) {
    case VK_SPACE:
      Fire(-0.1f);
      break;
    case VK_F1:
      demo.textPage = demo.textPage - 1 < 0 ? DEMO_PAGE_COUNT - 1 : demo.textPage - 1;
      break;
    case VK_F2:
      demo.textPage = demo.textPage + 1 >= DEMO_PAGE_COUNT ? 0 : demo.textPage + 1;
      break;
    case VK_F3:
      ToggleText();
      break;
    default:
      StudyKey(wParam);
      break;
  }
}

static int KeyHeld(int key) { return (GetAsyncKeyState(key) & 0xFF00) != 0; }

// Up walks the way the head points, Down the other way; neither goes beyond
// FARTHEST_Z into the screen.
static void Walk(float direction, float pitch) {
  demo.pitch = pitch;
  demo.positionX += direction * sinf(demo.heading) * STEP_DISTANCE;
  demo.positionZ += direction * cosf(demo.heading) * STEP_DISTANCE;
  if (demo.positionZ > FARTHEST_Z) demo.positionZ = FARTHEST_Z;
}

static void ReturnHome(void) {
  demo.positionX = 0.0f;
  demo.positionZ = 0.0f;
  demo.heading = 0.5f;
  demo.pitch = 0.0f;
  demo.height = 0.0f;
}

void ProcessKeyboard(void) {
  if (KeyHeld(VK_UP)) Walk(-1.0f, 0.1f);
  if (KeyHeld(VK_DOWN)) Walk(1.0f, -0.1f);
  if (KeyHeld(VK_A_KEY)) demo.height += CLIMB_STEP;
  if (KeyHeld(VK_Z_KEY)) demo.height -= CLIMB_STEP;
  if (KeyHeld(VK_LEFT)) demo.heading += TURN_STEP;
  if (KeyHeld(VK_RIGHT)) demo.heading -= TURN_STEP;
  if (KeyHeld(VK_SPACE)) Fire(0.0f);
  if (KeyHeld(VK_RETURN)) ReturnHome();
}
