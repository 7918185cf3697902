// The clip recorder: every frame of a clip becomes a numbered picture in the
// shell's capture directory, ClipNN_FFFF.bmp (clip NN, its frame FFFF from 0000),
// ready to be assembled into an animation. A clip is started and stopped by the
// R key, or scheduled from the command line with -RECORD=first,count.
//
// A clip takes the first number whose first picture does not exist yet, and no
// picture is ever written over a file already there.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vantrel.h"

#define CLIP_NUMBERS 100
#define RECORD_OPTION "RECORD="
// Decimal digits read for one number; more can only be a value out of range.
#define RECORD_DIGITS_MAX 9

// A decimal number of 1 to RECORD_DIGITS_MAX digits at *text; *text moves past it.
static int ReadNumber(const char** text, long* value) {
  const char* at = *text;
  long result = 0;
  int digits = 0;
  while (*at >= '0' && *at <= '9') {
    if (++digits > RECORD_DIGITS_MAX) return 0;
    result = result * 10 + (*at - '0');
    ++at;
  }
  if (!digits) return 0;
  *text = at;
  *value = result;
  return 1;
}

// "first,count" up to the end of the token; 1 when both are whole numbers in range.
static int ReadRecordValue(const char* value, long* first, long* count) {
  const char* at = value;
  if (!ReadNumber(&at, first) || *at != ',') return 0;
  ++at;
  if (!ReadNumber(&at, count)) return 0;
  if (*at && *at != ' ') return 0;
  return *count >= 1 && *count <= STUDY_RECORD_MAX_FRAMES;
}

// The token's text, up to the next space, for the warning.
static void CopyToken(char* out, size_t size, const char* token) {
  size_t n = 0;
  while (token[n] && token[n] != ' ' && n + 1 < size) {
    out[n] = token[n];
    ++n;
  }
  out[n] = 0;
}

// The application's copy of the command line is upper-cased; the option is taken
// with or without its hyphen, the last one written counting.
void ParseRecordOption(const char* arguments) {
  study.recordFirst = 0;
  study.recordCount = 0;
  if (!arguments) return;
  for (const char* at = strstr(arguments, RECORD_OPTION); at; at = strstr(at + 1, RECORD_OPTION)) {
    int startsToken = at == arguments || at[-1] == ' ' || (at[-1] == '-' && (at - 1 == arguments || at[-2] == ' '));
    if (!startsToken) continue;
    long first = 0;
    long count = 0;
    if (ReadRecordValue(at + strlen(RECORD_OPTION), &first, &count)) {
      study.recordFirst = (int)first;
      study.recordCount = (int)count;
      continue;
    }
    char token[64];
    CopyToken(token, sizeof(token), at);
    char message[192];
    snprintf(message, sizeof(message),
             "Clip recorder: -%s ignored; write -RECORD=first,count (two whole numbers, count 1 to %d)\n", token,
             STUDY_RECORD_MAX_FRAMES);
    OutputDebugStringA(message);
    study.recordFirst = 0;
    study.recordCount = 0;
  }
}

void StartClip(void) {
  study.recording = true;
  study.clipStarted = false;
  study.clipFrame = 0;
}

void StopClip(void) {
  if (!study.recording) return;
  study.recording = false;
  if (!study.clipStarted) return;
  char message[96];
  snprintf(message, sizeof(message), "Clip recorder: Clip%02d recorded, %d frames\n", study.clipNumber,
           study.clipFrame);
  OutputDebugStringA(message);
}

static void ClipFileName(char* name, size_t size, int clip, int frame) {
  snprintf(name, size, "Clip%02d_%04d.bmp", clip, frame);
}

// The first frame of a clip looks for a free clip number; later frames keep it,
// and a name taken meanwhile ends the clip rather than skipping a frame.
static int WriteClipFrame(void) {
  char name[32];
  if (!study.clipStarted) {
    for (int clip = 0; clip < CLIP_NUMBERS; ++clip) {
      ClipFileName(name, sizeof(name), clip, 0);
      int written = D3DFECaptureSurfaceAs(demoView.screenTarget, name);
      if (written < 0) continue;
      if (!written) return 0;
      study.clipNumber = clip;
      study.clipStarted = true;
      return 1;
    }
    OutputDebugStringA("Clip recorder: every clip number (Clip00 to Clip99) is taken in the capture directory\n");
    return 0;
  }
  ClipFileName(name, sizeof(name), study.clipNumber, study.clipFrame);
  int written = D3DFECaptureSurfaceAs(demoView.screenTarget, name);
  if (written < 0) {
    char message[96];
    snprintf(message, sizeof(message), "Clip recorder: %s exists already; the clip ends here\n", name);
    OutputDebugStringA(message);
  }
  return written > 0;
}

void RecordFrame(void) {
  DWORD frame = study.runFrame++;
  if (study.recordCount > 0 && frame == (DWORD)study.recordFirst) StartClip();
  if (!study.recording) return;
  if (!demoView.screenTarget || !WriteClipFrame()) {
    OutputDebugStringA("Clip recorder: the frame could not be written; recording stops\n");
    StopClip();
    return;
  }
  study.clipFrame += 1;
  int scheduledEnd = study.recordCount > 0 && frame + 1 == (DWORD)study.recordFirst + (DWORD)study.recordCount;
  if (scheduledEnd || study.clipFrame >= STUDY_RECORD_MAX_FRAMES) StopClip();
}
