// System services: metrics, version, registry values, time, debug output, last error,
// and kernel32's string helpers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "platform/machine.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {

// Answers Win32 system calls from the current MachineSpec, the clock and the shared State, so
// programs see the configured machine. The registry calls share one path: keyPath turns a handle
// into a path below HKEY_LOCAL_MACHINE, then keyExists or machineKey looks that path up, ignoring
// case. Handles from RegOpenKeyExA live in State::registryKeys until RegCloseKey erases them.
// Frame metrics come from nonClientInsets, which also lays out the windows, so the two agree.
std::string upper(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The machine's registry key whose path matches, ignoring case; null when none.
const std::map<std::string, uint32_t>* machineKey(const std::string& path) {
  // A linear scan, because the map's keys keep their own spelling and a direct find would be
  // case-sensitive. The result points into the machine's map and is not a copy.
  for (const auto& [name, values] : currentMachine().registryDwords)
    if (upper(name.c_str()) == upper(path.c_str())) return &values;
  return nullptr;
}

// This root is a predefined handle that never enters registryKeys, so callers test for it before
// any table lookup.
bool isLocalMachine(HKEY key) { return key == HKEY_LOCAL_MACHINE; }

// The path below HKEY_LOCAL_MACHINE that a key handle stands for.
bool keyPath(HKEY key, std::string& path) {
  if (isLocalMachine(key)) {
    // The root is the empty path: keyExists accepts it and RegOpenKeyExA adds no prefix for it.
    path.clear();
    return true;
  }
  auto& keys = state().registryKeys;
  auto it = keys.find(handleValue(key));
  // An unknown or already closed handle fails here and leaves path untouched.
  if (it == keys.end()) return false;
  path = it->second.path;
  return true;
}

// A key exists when it is one of the machine's keys or lies above one.
bool keyExists(const std::string& path) {
  if (path.empty()) return true;
  // The backslash on both sides makes the prefix end at a whole path component: "Software\Foo"
  // matches "SOFTWARE\FOO\Bar" but not "Software\Foobar".
  std::string wanted = upper(path.c_str()) + "\\";
  for (const auto& [name, values] : currentMachine().registryDwords) {
    std::string have = upper(name.c_str()) + "\\";
    if (have.compare(0, wanted.size(), wanted) == 0) return true;
  }
  return false;
}

int metricFor(int index) {
  const desktop::ScreenMemory& s = state().screen;
  // Only the left edge of this one is used, so the caption that an overlapped style brings along
  // does no harm. The others are popups, which have no caption unless the style asks for one.
  RECT frame = nonClientInsets(WS_THICKFRAME, 0, false);
  RECT dialog = nonClientInsets(WS_POPUP | WS_DLGFRAME, 0, false);
  RECT caption = nonClientInsets(WS_POPUP | WS_CAPTION, 0, false);
  RECT menu = nonClientInsets(WS_POPUP, 0, true);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return static_cast<int>(s.width);
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED: return static_cast<int>(s.height);
    // Caption top minus left cancels the frame and leaves the bare caption height, 22 - 3 = 19, so
    // a 768-line screen gives 749.
    case SM_CYFULLSCREEN: return static_cast<int>(s.height) - (caption.top - caption.left);
    case SM_CYCAPTION: return caption.top - caption.left;
    case SM_CYMENU: return menu.top;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return dialog.left;
    case SM_CXFRAME:
    case SM_CYFRAME: return frame.left;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_MOUSEPRESENT: return 1;
    case SM_CMONITORS: return 1;
    // An index without a case reads as 0, and no last error is set.
    default: return 0;
  }
}

}  // namespace
}  // namespace platform::win32

using namespace platform::win32;

int WINAPI GetSystemMetrics(int index) { return metricFor(index); }

// The caller's size field selects the short or the extended structure; another size fails before
// anything is written. On the 95/98 platform id, version 4.10 with build 2222 gives a
// dwBuildNumber of 0x040A08AE.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const platform::MachineSpec& m = platform::currentMachine();
  info->dwMajorVersion = m.osMajor;
  info->dwMinorVersion = m.osMinor;
  info->dwPlatformId = m.osPlatformId;
  // Windows 95/98 put the version in the high word of the build number.
  info->dwBuildNumber = m.osPlatformId == VER_PLATFORM_WIN32_WINDOWS
                            ? static_cast<DWORD>(MAKELONG(m.osBuild & 0xFFFF, MAKEWORD(m.osMinor, m.osMajor)))
                            : m.osBuild;
  // snprintf cuts a long service pack text to fit and still ends it with a zero.
  std::snprintf(info->szCSDVersion, sizeof(info->szCSDVersion), "%s", m.osCsdVersion.c_str());
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    // Zeroed first because "Service Pack 2" matches just one number and leaves minor as it was,
    // giving 2.0.
    unsigned major = 0, minor = 0;
    if (std::sscanf(m.osCsdVersion.c_str(), "Service Pack %u.%u", &major, &minor) >= 1) {
      ex->wServicePackMajor = static_cast<WORD>(major);
      ex->wServicePackMinor = static_cast<WORD>(minor);
    } else {
      ex->wServicePackMajor = ex->wServicePackMinor = 0;
    }
    ex->wSuiteMask = 0;
    ex->wProductType = 1;  // a workstation
    ex->wReserved = 0;
  }
  return TRUE;
}

// Joins the handle's path and subKey, checks the result against the machine's keys and records it
// under a new handle. The options and access mask are ignored. The result is nulled early, so a
// failed open leaves no stale handle with the caller.
LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  if (!keyPath(key, base)) {
    // Roots other than HKEY_LOCAL_MACHINE exist but hold nothing.
    uintptr_t value = handleValue(key);
    bool root = value >= handleValue(HKEY_CLASSES_ROOT) && value <= handleValue(HKEY_CURRENT_CONFIG);
    return root ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  }
  std::string path = base;
  if (subKey && subKey[0]) path = base.empty() ? subKey : base + "\\" + subKey;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  if (!keyExists(path)) return ERROR_FILE_NOT_FOUND;
  // Each open gets its own handle, so a key opened twice must be closed twice.
  HKEY opened = toHandle<HKEY>(newHandleValue());
  state().registryKeys[handleValue(opened)] = OpenKey{path};
  *result = opened;
  return ERROR_SUCCESS;
}

// Looks the values up in the current machine at query time, since an open key holds just its path.
// All values are DWORDs. Passing null data asks for the size alone.
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  std::string path;
  if (!keyPath(key, path)) return ERROR_INVALID_HANDLE;
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  const auto* values = machineKey(path);
  // A key that exists merely as the parent of a machine key can be opened but has no values, so
  // queries on it end here.
  if (!values) return ERROR_FILE_NOT_FOUND;
  std::string wanted = upper(name);
  for (const auto& [valueName, value] : *values) {
    if (upper(valueName.c_str()) != wanted) continue;
    if (type) *type = REG_DWORD;
    if (!data) {
      if (dataSize) *dataSize = sizeof(DWORD);
      return ERROR_SUCCESS;
    }
    // dataSize is non-null here because data without it was refused above. A short buffer gets the
    // needed size and no data.
    if (*dataSize < sizeof(DWORD)) {
      *dataSize = sizeof(DWORD);
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, &value, sizeof(DWORD));
    *dataSize = sizeof(DWORD);
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

// Closing the predefined root succeeds and changes nothing. Closing another handle a second time
// fails, since the first call erased it.
LONG WINAPI RegCloseKey(HKEY key) {
  if (isLocalMachine(key)) return ERROR_SUCCESS;
  return state().registryKeys.erase(handleValue(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// A frequency of 0 stands for a machine without a performance counter: the counter is still
// written, but the call returns FALSE.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return FALSE;
  counter->QuadPart = platform::clock::counter();
  return platform::clock::frequency() != 0;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = platform::clock::frequency();
  return frequency->QuadPart != 0;
}

// Keeps the low 32 bits, so the count wraps after about 49.7 days, as on Windows.
DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(platform::clock::milliseconds()); }

void WINAPI Sleep(DWORD milliseconds) {
  // INFINITE would never come back; an hour is as long as anything here waits.
  platform::clock::sleep(std::min<DWORD>(milliseconds, 3'600'000));
}

// Stores one entry per call, not per line, and does so even when the echo is off.
void WINAPI OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  State& s = state();
  s.debugOutput.emplace_back(text);
  if (s.debugEcho) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}

// One value for the whole State, not one per thread; resetState replaces it with the rest.
DWORD WINAPI GetLastError(void) { return state().lastError; }
void WINAPI SetLastError(DWORD error) { state().lastError = error; }

int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

LPSTR WINAPI lstrcpyA(LPSTR destination, LPCSTR source) {
  if (!destination || !source) return nullptr;
  return std::strcpy(destination, source);
}

// maxLength counts the terminator: "abcdef" with 4 stores "abc". With a limit of 0 or less nothing
// is written, not even the terminator.
LPSTR WINAPI lstrcpynA(LPSTR destination, LPCSTR source, int maxLength) {
  if (!destination || !source || maxLength <= 0) return destination;
  size_t count = std::min(std::strlen(source), static_cast<size_t>(maxLength) - 1);
  std::memcpy(destination, source, count);
  destination[count] = 0;
  return destination;
}

LPSTR WINAPI lstrcatA(LPSTR destination, LPCSTR source) {
  if (!destination || !source) return nullptr;
  return std::strcat(destination, source);
}

// Null compares as an empty string, and the result is reduced to -1, 0 or 1.
int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  int r = std::strcmp(a ? a : "", b ? b : "");
  return (r > 0) - (r < 0);
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  std::string ua = upper(a), ub = upper(b);
  int r = std::strcmp(ua.c_str(), ub.c_str());
  return (r > 0) - (r < 0);
}

// The buffer must hold 1024 bytes, because that is the limit vsnprintf is given.
int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
  if (!buffer || !format) return 0;
  constexpr size_t kLimit = 1024;
  int written = std::vsnprintf(buffer, kLimit, format, arguments);
  if (written < 0) {
    buffer[0] = 0;
    return 0;
  }
  // vsnprintf returns the length it wanted, so a 1500-character result is reported as the 1023
  // characters stored.
  return std::min(written, static_cast<int>(kLimit) - 1);
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int written = wvsprintfA(buffer, format, arguments);
  va_end(arguments);
  return written;
}
