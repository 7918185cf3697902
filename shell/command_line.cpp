// The shell's command-line options: the application's copy without them, and
// their effect on ShellState and ProgramFlags.
//
// Tokens are cut at every space and hyphen, so "-WIDTH=800" and "WIDTH=800" are the
// same option. A "CAPTURE_DIR=" value that opens with a double quote runs to the
// next double quote, spaces and hyphens included. So does the option quoted whole,
// as Windows quotes an argument that holds spaces: "-CAPTURE_DIR=my dir", also
// with its value quoted inside ("-CAPTURE_DIR="my dir"") or with escaped quotes
// ("-CAPTURE_DIR=\"my-dir\"").
//
// Limits: only the first 299 characters of the command line are read. A token that
// does not end within them is dropped with everything after it (a cut token would
// carry a wrong value). An option value longer than 31 characters, or a capture
// directory longer than 254, is refused: the option is ignored with a warning.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "shell_state.h"

#define D3DFE_TOKEN_SIZE (D3DFE_COMMAND_LINE_MAX + 1)
// The largest width or height of a surface that DirectDraw creates; a larger
// requested size is cut to it before any window arithmetic sees it.
#define D3DFE_MAX_SURFACE_SIDE 16384
#define D3DFE_REMOVAL_SIZE (D3DFE_TOKEN_SIZE + 2)

static const char* const switchNames[] = {"AUTOKILL", "FULLSCREEN", "SECONDARY", "NOMEMORYCHECK", "RGBDEVICE",
                                          "REFDEVICE"};

// Valued options removed from the application's copy; "BUFFER=", "DEPTH=" and
// "STENCIL=" stay in it.
static const char* const strippedValueNames[] = {"WIDTH=", "HEIGHT=", "BPP=", "CAPTURE=", "CAPTURE_DIR=",
                                                 "AUTOKILL_TIME=", "SETTING="};

// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------

static int D3DFEIsSeparator(char c) { return c == ' ' || c == '-'; }

static void D3DFEUpperCase(char* text) {
  for (; *text; ++text) *text = (char)toupper((unsigned char)*text);
}

// One token of the command line: its text is line[start, end). A whole argument in
// double quotes ("-CAPTURE_DIR=dir with spaces", as Windows quotes an argument
// that holds spaces) stands in line[rawStart, rawEnd), quotes included.
struct D3DFETokenSpan {
  size_t start, end;
  size_t rawStart, rawEnd;
  int wholeQuoted;
};

static const char captureDirName[] = "CAPTURE_DIR=";

static int D3DFEStartsWithNoCase(const char* text, size_t available, const char* prefix) {
  size_t length = strlen(prefix);
  if (available < length) return 0;
  for (size_t i = 0; i < length; ++i)
    if (toupper((unsigned char)text[i]) != prefix[i]) return 0;
  return 1;
}

// Whether the token read so far (its first `length` characters) ends with the
// capture-directory option name, so that a double quote opens a quoted directory.
static int D3DFEOpensQuotedDirectory(const char* line, size_t start, size_t length) {
  size_t nameLength = sizeof(captureDirName) - 1;
  if (length < nameLength) return 0;
  return D3DFEStartsWithNoCase(line + start + length - nameLength, nameLength, captureDirName);
}

// A capture-directory option quoted whole runs to its closing quote. Its value may
// be quoted again inside ("-CAPTURE_DIR="my dir""), or with escaped quotes
// ("-CAPTURE_DIR=\"my dir\"").
static int D3DFEWholeQuotedSpan(const char* line, size_t length, size_t i, D3DFETokenSpan* span) {
  size_t start = i + 1;
  if (start < length && line[start] == '-') ++start;
  if (line[i] != '"' || !D3DFEStartsWithNoCase(line + start, length - start, captureDirName)) return 0;
  size_t j = start + sizeof(captureDirName) - 1;
  size_t end;
  if (j < length && line[j] == '"') {
    ++j;
    while (j < length && line[j] != '"') ++j;
    end = j < length ? j + 1 : j;  // the value keeps its closing quote
    j = end;
  } else {
    while (j < length && line[j] != '"') j += (line[j] == '\\' && j + 1 < length && line[j + 1] == '"') ? 2 : 1;
    end = j;
  }
  span->rawStart = i;
  span->start = start;
  span->end = end;
  span->rawEnd = j < length && line[j] == '"' ? j + 1 : j;
  span->wholeQuoted = 1;
  return 1;
}

// Finds the next token of line[0, length) from *position. Returns 0 when no token
// is left.
static int D3DFENextTokenSpan(const char* line, size_t length, size_t* position, D3DFETokenSpan* span) {
  size_t i = *position;
  while (i < length && D3DFEIsSeparator(line[i])) ++i;
  if (i >= length) {
    *position = length;
    return 0;
  }
  if (D3DFEWholeQuotedSpan(line, length, i, span)) {
    *position = span->rawEnd;
    return 1;
  }
  span->start = i;
  while (i < length && !D3DFEIsSeparator(line[i])) {
    if (line[i] == '"' && D3DFEOpensQuotedDirectory(line, span->start, i - span->start)) {
      ++i;
      while (i < length && line[i] != '"') ++i;
      if (i < length) ++i;  // the closing quote ends the token
      break;
    }
    ++i;
  }
  span->end = i;
  span->rawStart = span->start;
  span->rawEnd = i;
  span->wholeQuoted = 0;
  *position = i;
  return 1;
}

// How much of the command line is read: all of it when it fits the limit, else up
// to the end of the last token that ends within the limit.
static size_t D3DFEUsableLength(const char* commandLine, int* cut) {
  size_t length = strlen(commandLine);
  *cut = 0;
  if (length <= D3DFE_COMMAND_LINE_MAX) return length;
  *cut = 1;
  size_t position = 0, usable = 0;
  D3DFETokenSpan span;
  while (D3DFENextTokenSpan(commandLine, length, &position, &span) && span.rawEnd <= D3DFE_COMMAND_LINE_MAX)
    usable = span.rawEnd;
  return usable;
}

// Copies a token span (it always fits: the usable line is at most 299 characters).
static void D3DFECopySpan(char* token, const char* line, size_t start, size_t end) {
  size_t length = end - start;
  if (length > D3DFE_TOKEN_SIZE - 1) length = D3DFE_TOKEN_SIZE - 1;
  memcpy(token, line + start, length);
  token[length] = '\0';
}

// ---------------------------------------------------------------------------
// D3DFERemoveText
// ---------------------------------------------------------------------------

void D3DFERemoveText(char* text, const char* part) {
  if (!text || !part || !*part) return;
  char* found = strstr(text, part);
  if (!found) return;
  char* rest = found + strlen(part);
  if (*rest) ++rest;  // the separating character goes with the option
  memmove(found, rest, strlen(rest) + 1);
}

// ---------------------------------------------------------------------------
// D3DFEStripShellOptions
// ---------------------------------------------------------------------------

// The text under which an upper-cased token stands in the application's copy when
// it is one of the removed options; empty otherwise.
static void D3DFERemovalText(const char* token, char* removal, size_t size) {
  removal[0] = '\0';
  for (const char* name : switchNames)
    if (strcmp(token, name) == 0) {
      snprintf(removal, size, "-%s", name);
      return;
    }
  for (const char* name : strippedValueNames)
    if (strstr(token, name)) {
      snprintf(removal, size, "-%s%s", name, token + strlen(name));
      return;
    }
}

void D3DFEStripShellOptions(const char* commandLine, char* appArguments) {
  if (!appArguments) return;
  appArguments[0] = '\0';
  if (!commandLine) return;
  int cut = 0;
  size_t length = D3DFEUsableLength(commandLine, &cut);
  if (length > D3DFE_APP_ARGUMENTS_SIZE - 1) length = D3DFE_APP_ARGUMENTS_SIZE - 1;
  memcpy(appArguments, commandLine, length);
  appArguments[length] = '\0';
  D3DFEUpperCase(appArguments);

  size_t position = 0;
  D3DFETokenSpan span;
  char token[D3DFE_TOKEN_SIZE];
  char removal[D3DFE_REMOVAL_SIZE];
  while (D3DFENextTokenSpan(commandLine, length, &position, &span)) {
    // A whole quoted option stands in the copy as it was written, quotes included.
    D3DFECopySpan(token, commandLine, span.wholeQuoted ? span.rawStart : span.start,
                  span.wholeQuoted ? span.rawEnd : span.end);
    D3DFEUpperCase(token);
    if (span.wholeQuoted)
      D3DFECopyText(removal, token, sizeof(removal));
    else
      D3DFERemovalText(token, removal, sizeof(removal));
    D3DFERemoveText(appArguments, removal);
  }
}

// ---------------------------------------------------------------------------
// D3DFEParseCommandLine
// ---------------------------------------------------------------------------

// Reads a decimal number at the start of `text` (digits only; values beyond the
// largest 32-bit signed number stay at it). Returns 0 when there is no digit.
static int D3DFEReadNumber(const char* text, DWORD* value) {
  if (!isdigit((unsigned char)text[0])) return 0;
  DWORD number = 0;
  for (; isdigit((unsigned char)*text); ++text) {
    DWORD digit = (DWORD)(*text - '0');
    number = (number > (0x7FFFFFFFu - digit) / 10u) ? 0x7FFFFFFFu : number * 10u + digit;
  }
  *value = number;
  return 1;
}

// The value text of a valued option: from just after the name, counted from the
// start of the token. Refuses (0, with a warning) values longer than 31 characters.
static const char* D3DFEOptionValue(const char* token, const char* name) {
  if (strlen(token) < strlen(name)) return NULL;
  const char* value = token + strlen(name);
  if (strlen(value) > D3DFE_OPTION_VALUE_MAX) {
    D3DFEDebugPrint("Tarvex *WARNING* : Value of option %s is longer than %d characters: option ignored.\n", name,
                    D3DFE_OPTION_VALUE_MAX);
    return NULL;
  }
  return value;
}

static int D3DFEOptionNumber(const char* token, const char* name, DWORD* number) {
  const char* value = D3DFEOptionValue(token, name);
  return value && D3DFEReadNumber(value, number);
}

static void D3DFEApplySwitch(const char* token) {
  if (strcmp(token, "AUTOKILL") == 0) shell.autoKill = 1;
  if (strcmp(token, "FULLSCREEN") == 0) shell.programFlags |= D3DFE_PF_FULLSCREEN;
  if (strcmp(token, "SECONDARY") == 0) shell.programFlags |= D3DFE_PF_SECONDARY;
  if (strcmp(token, "NOMEMORYCHECK") == 0) shell.programFlags |= D3DFE_PF_NO_MEMORY_CHECK;
  if (strcmp(token, "RGBDEVICE") == 0) {
    shell.programFlags &= ~D3DFE_PF_REFDEVICE;
    shell.programFlags |= D3DFE_PF_RGBDEVICE;
  }
  if (strcmp(token, "REFDEVICE") == 0) shell.programFlags |= D3DFE_PF_REFDEVICE;
}

static void D3DFEApplyBuffer(const char* token) {
  DWORD value = 0;
  if (!strstr(token, "BUFFER=") || !D3DFEOptionNumber(token, "BUFFER=", &value)) return;
  if (value < 1 || value > 3) return;
  shell.buffering = value;
  shell.programFlags &= ~(D3DFE_PF_SINGLEBUFFER | D3DFE_PF_TRIPLEBUFFER | D3DFE_PF_FORCE_SINGLEBUFFER |
                          D3DFE_PF_FORCE_DOUBLEBUFFER | D3DFE_PF_FORCE_TRIPLEBUFFER | D3DFE_PF_NO_SINGLEBUFFER |
                          D3DFE_PF_NO_TRIPLEBUFFER);
}

static void D3DFEApplyDepths(const char* token) {
  DWORD value = 0;
  if (strstr(token, "DEPTH=") && D3DFEOptionNumber(token, "DEPTH=", &value))
    if (value == 16 || value == 24 || value == 32) shell.requestedZDepth = value;
  if (strstr(token, "STENCIL=") && D3DFEOptionNumber(token, "STENCIL=", &value))
    if (value == 1 || value == 2 || value == 4 || value == 8) shell.requestedStencilDepth = value;
}

// A size no surface can have would only overflow the window arithmetic later on.
static DWORD D3DFESurfaceSide(const char* name, DWORD value) {
  if (value <= D3DFE_MAX_SURFACE_SIDE) return value;
  D3DFEDebugPrint("Tarvex *WARNING* : %s%u is larger than the largest surface: %u used.\n", name, (unsigned)value,
                  (unsigned)D3DFE_MAX_SURFACE_SIDE);
  return D3DFE_MAX_SURFACE_SIDE;
}

static void D3DFEApplySizes(const char* token) {
  DWORD value = 0;
  if (strstr(token, "WIDTH=") && D3DFEOptionNumber(token, "WIDTH=", &value))
    shell.optionWidth = D3DFESurfaceSide("WIDTH=", value);
  if (strstr(token, "HEIGHT=") && D3DFEOptionNumber(token, "HEIGHT=", &value))
    shell.optionHeight = D3DFESurfaceSide("HEIGHT=", value);
  if (strstr(token, "BPP=") && D3DFEOptionNumber(token, "BPP=", &value))
    shell.optionDepth = (value == 16 || value == 24 || value == 32) ? value : 0;
}

static void D3DFEApplyRunOptions(const char* token) {
  DWORD value = 0;
  if (strstr(token, "CAPTURE=") && D3DFEOptionNumber(token, "CAPTURE=", &value)) shell.captureFrame = (int)value;
  if (strstr(token, "AUTOKILL_TIME=") && D3DFEOptionNumber(token, "AUTOKILL_TIME=", &value)) {
    shell.autoKill = 1;
    shell.autoKillFrames = value;
  }
  if (strstr(token, "SETTING=") && D3DFEOptionNumber(token, "SETTING=", &value)) shell.setting = (int)value;
}

// The directory keeps the case it was written in (file systems may tell case
// apart), and gets a '/' (which Windows accepts too) unless it already ends with a
// separator.
static void D3DFEApplyCaptureDirectory(const char* token, const char* original) {
  if (!strstr(token, captureDirName)) return;
  const char* value = original + sizeof(captureDirName) - 1;
  size_t length = strlen(value);
  if (value[0] == '"') {
    ++value;
    const char* close = strchr(value, '"');
    length = close ? (size_t)(close - value) : strlen(value);
  } else if (value[0] == '\\' && value[1] == '"') {  // quoted inside a quoted argument
    value += 2;
    const char* close = strstr(value, "\\\"");
    length = close ? (size_t)(close - value) : strlen(value);
  }
  if (length == 0) {
    D3DFEDebugPrint("Tarvex *WARNING* : CAPTURE_DIR= without a directory: option ignored.\n");
    return;
  }
  if (length > D3DFE_CAPTURE_DIRECTORY_MAX) {
    D3DFEDebugPrint("Tarvex *WARNING* : Capture directory longer than %d characters: option ignored.\n",
                    D3DFE_CAPTURE_DIRECTORY_MAX);
    return;
  }
  memcpy(shell.captureDirectory, value, length);
  if (value[length - 1] != '/' && value[length - 1] != '\\') shell.captureDirectory[length++] = '/';
  shell.captureDirectory[length] = '\0';
}

static void D3DFEApplyToken(const char* token, const char* original) {
  D3DFEApplySwitch(token);
  D3DFEApplyBuffer(token);
  D3DFEApplyDepths(token);
  D3DFEApplySizes(token);
  D3DFEApplyRunOptions(token);
  D3DFEApplyCaptureDirectory(token, original);
}

// Full screen: WIDTH= and HEIGHT= pick a display mode. Window: they size the
// window (up to the largest surface), and the window is always placed again after AppStart.
static void D3DFEApplyOptionSize(void) {
  if (shell.programFlags & (D3DFE_PF_FULLSCREEN | D3DFE_PF_FULLSCREEN_ONLY)) {
    if (shell.optionWidth && shell.optionHeight) {
      int mode = D3DFEFindMode(shell.driverIndex, shell.optionWidth, shell.optionHeight,
                               shell.optionDepth ? shell.optionDepth : 16);
      if (mode != -1) shell.modeIndex = mode;
    }
    return;
  }
  if (shell.optionWidth) shell.windowWidth = shell.optionWidth;
  if (shell.optionHeight) shell.windowHeight = shell.optionHeight;
  shell.windowSizeGiven = 1;
}

void D3DFEParseCommandLine(char* commandLine) {
  if (!commandLine) return;
  int cut = 0;
  size_t length = D3DFEUsableLength(commandLine, &cut);
  if (cut)
    D3DFEDebugPrint("Tarvex *WARNING* : Command line longer than %d characters: everything from \"%.40s\" on is "
                    "ignored.\n",
                    D3DFE_COMMAND_LINE_MAX, commandLine + length);
  size_t position = 0;
  D3DFETokenSpan span;
  char token[D3DFE_TOKEN_SIZE];
  char original[D3DFE_TOKEN_SIZE];
  while (D3DFENextTokenSpan(commandLine, length, &position, &span)) {
    D3DFECopySpan(original, commandLine, span.start, span.end);
    D3DFECopySpan(token, commandLine, span.start, span.end);
    D3DFEUpperCase(token);
    D3DFEApplyToken(token, original);
  }
  D3DFEApplyOptionSize();
}
