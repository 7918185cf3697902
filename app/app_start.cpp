// Start and end of the run: the program declares itself to the shell and builds
// the help window and the four page windows, which live until the end.
#include "print3d.h"
#include "vantrel.h"

#define VANTREL_ICON 101
// Z-buffer on, triple buffering, clear forced off (the frame clears itself),
// frame rate measured on every frame.
#define VANTREL_PROGRAM_FLAGS 0x01010028u

static const char* const pageTitles[DEMO_PAGE_COUNT] = {
    "VANTREL Motion Blur   ",
    "VANTREL Motion Blur  (1 of 3)",
    "VANTREL Motion Blur  (2 of 3)",
    "VANTREL Motion Blur  (3 of 3)",
};

static const char* const pageBodies[DEMO_PAGE_COUNT] = {
    NULL,
    "This motion-blur effect has been created by rendering recursively to a texture.\n\n",
    "A target texture is created which contains the motion blurred object along with the previous "
    "texture contents blended into it. This results in a recursive motion blur effect as previous "
    "renders of the motion blurred object are slowly fading out due to the alpha component.\n\n",
    "This texture containing the motion blurred object is blended into the current frame "
    "containing the rest of the 3D scene by additive blending.\n\n",
};

static void CreateHelpWindow(void) {
  demoText.helpWindow = D3DTPrint3DCreateWindow(50, 3);
  D3DTPrint3DSetWindow(demoText.helpWindow, 0x40A000A0, 0xFFFFFFFF, 0.5f, 1.0f, 90.0f, 55.0f, 8.0f);
  D3DTPrint3DSetWindowFlags(demoText.helpWindow, P3DW_HIDE_TITLE);
  D3DTPrint3DWindowOutput(demoText.helpWindow, "(CURSOR, A, Z) Move Vantrel\n(SPACE) Fire button.\n");
}

// A failed creation (-1 or 0) is kept as 0, the overlay's "no window".
static void CreatePageWindows(void) {
  for (int page = 0; page < DEMO_PAGE_COUNT; ++page) {
    int window = D3DTPrint3DCreateTitledWindow(1.0f, 1.0f, 45, pageTitles[page], pageBodies[page]);
    demoText.pageWindows[page] = window > 0 ? (DWORD)window : 0;
  }
}

void AppStart(HINSTANCE instance, HWND window, char* arguments) {
  ResetDemoState();
  HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(VANTREL_ICON));
  D3DFESetProgram("D3DVantrel", NULL, NULL, icon, VANTREL_PROGRAM_FLAGS);
  CreateHelpWindow();
  CreatePageWindows();
  ResetStudyState();
  CreateKeysWindow();
  ParseRecordOption(arguments);
}

void AppEnd(void) {
  D3DTPrint3DDeleteAllWindows();
  demoText = DemoText();
}
