// The keys for studying the effect. None of them is a key of the shell's
// accelerators or menus, nor one the demonstration steers or pages with: letters
// without Alt, and minus and plus on either part of the keyboard.
#include <string.h>

#include "vantrel.h"

#define VK_B_KEY 0x42
#define VK_H_KEY 0x48
#define VK_I_KEY 0x49
#define VK_N_KEY 0x4E
#define VK_P_KEY 0x50
#define VK_R_KEY 0x52
#define VK_T_KEY 0x54
// About three seconds at the usual rates: long enough to read a changed fade.
#define STUDY_NOTICE_FRAMES 90

void ResetStudyState(void) { memset(&study, 0, sizeof(study)); }

DWORD StudyFadeGrey(void) {
  int grey = STUDY_FADE_DEFAULT + study.fadeAdjust;
  if (grey < STUDY_FADE_LOWEST) grey = STUDY_FADE_LOWEST;
  if (grey > STUDY_FADE_HIGHEST) grey = STUDY_FADE_HIGHEST;
  return (DWORD)grey;
}

static void AdjustFade(int step) {
  int grey = (int)StudyFadeGrey() + step;
  if (grey < STUDY_FADE_LOWEST) grey = STUDY_FADE_LOWEST;
  if (grey > STUDY_FADE_HIGHEST) grey = STUDY_FADE_HIGHEST;
  study.fadeAdjust = grey - STUDY_FADE_DEFAULT;
}

// A step while running pauses first: the frame it shows is the one after.
static void StepOneFrame(void) {
  study.paused = true;
  study.stepPending = true;
}

static void ToggleRecording(void) {
  if (study.recording)
    StopClip();
  else
    StartClip();
}

int StudyKey(WPARAM key) {
  switch (key) {
    case VK_P_KEY:
      study.paused = !study.paused;
      study.stepPending = false;
      break;
    case VK_N_KEY: StepOneFrame(); break;
    case VK_B_KEY: study.blurOff = !study.blurOff; break;
    case VK_T_KEY: study.trailView = !study.trailView; break;
    case VK_I_KEY: study.infoLine = !study.infoLine; break;
    case VK_H_KEY: study.keysShown = !study.keysShown; break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      AdjustFade(-STUDY_FADE_STEP);
      study.noticeFrames = STUDY_NOTICE_FRAMES;
      break;
    case VK_ADD:
    case VK_OEM_PLUS:
      AdjustFade(STUDY_FADE_STEP);
      study.noticeFrames = STUDY_NOTICE_FRAMES;
      break;
    case VK_R_KEY: ToggleRecording(); break;
    default: return 0;
  }
  return 1;
}

void StudyBeginFrame(void) {
  study.frozen = study.paused && !study.stepPending;
  study.stepPending = false;
  if (study.noticeFrames) study.noticeFrames -= 1;
}
