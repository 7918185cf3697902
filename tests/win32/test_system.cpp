// Version, registry, metrics, cursor, debug output and message boxes.
#include "win32_fixture.h"

namespace {

using namespace win32test;
namespace pt = platform::testing;

using SystemTest = Win32Test;

// Checks the system information calls against the machine description, and the cursor, debug
// output, message box and beep calls against the records pt keeps. A MachineSpec passed to
// pt::reset decides the version, registry and screen; otherwise the default machine from the
// fixture's SetUp applies. A reset also drops windows, menus, window classes and debug output, so
// a test that changes the machine does so before it takes the handles it needs.
TEST_F(SystemTest, VersionComesFromTheMachine) {
  OSVERSIONINFOA info{};
  EXPECT_FALSE(GetVersionExA(&info));  // the size must be set
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_STREQ(info.szCSDVersion, "Service Pack 3");

  platform::MachineSpec old;
  std::string error;
  ASSERT_TRUE(platform::machinePreset("windows95", old, error));
  pt::reset(old);
  // The longer structure goes through the same call; its size field tells which of the two layouts
  // the caller passed.
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 4u);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  EXPECT_EQ(ex.dwBuildNumber, 0x040003B6u);  // 9x: the version in the high word, build 950
}

TEST_F(SystemTest, RegistryAnswersTheMachinesValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // size goes in as the room in the buffer and comes back as the length of the value, so it has to
  // be right before each query.
  DWORD value = 0, size = sizeof value, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "CSDVersion", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  // The service pack number sits in the high byte of the low word: 0x300 is pack 3, in line with
  // the version string.
  EXPECT_EQ(value & 0xFFFF, 0x300u);
  // Two bytes cannot hold a DWORD. The query fails but writes the needed length, 4, back to size,
  // which also readies it for the next query.
  size = 2;
  EXPECT_EQ(RegQueryValueExA(key, "CSDVersion", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegQueryValueExA(key, "NoSuchValue", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The first close ended the handle, so closing it again or querying through it is an invalid
  // handle error, not a missing value.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "CSDVersion", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  platform::MachineSpec machine = platform::defaultMachine(1024, 768, 32);
  // This key exists only through the values listed for the machine: with the list empty, opening
  // the key itself fails, before any value is asked for.
  machine.registryDwords.clear();
  pt::reset(machine);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(SystemTest, MetricsAndDeviceCapsFollowTheScreen) {
  platform::MachineSpec machine = platform::defaultMachine(800, 600, 16);
  pt::reset(machine);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  // After its release the context no longer answers, and the depth reads as 0 instead of 16.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);  // released
}

TEST_F(SystemTest, CursorCountMovesOneStepPerCall) {
  EXPECT_EQ(pt::cursorDisplayCount(), 0);
  // ShowCursor returns the new count, which is not held at zero: two hides reach -2 and need two
  // shows to undo.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(pt::cursorDisplayCount(), 0);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  // SetCursor returns the previous cursor. It is null here because the fixture only names a cursor
  // in its window class and sets none.
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_EQ(pt::currentCursor(), arrow);
  // The right edge of 2000 lies beyond the default screen, so the stored rectangle ends at 1024.
  RECT clip{10, 20, 2000, 300};
  ClipCursor(&clip);
  RECT got;
  ASSERT_TRUE(pt::cursorClip(&got));
  EXPECT_EQ(got.right, 1024);  // held to the screen
  ClipCursor(nullptr);
  EXPECT_FALSE(pt::cursorClip(&got));
}

TEST_F(SystemTest, DebugOutputIsKeptAsGivenAndAsLines) {
  OutputDebugStringA("Tarvex : one\n");
  OutputDebugStringA("Tarvex : two ");
  OutputDebugStringA("halves\n\n");
  // One record per call, wherever the line breaks fall. As lines, the second and third calls join
  // at "two halves", and the doubled line break yields an empty last line.
  ASSERT_EQ(pt::debugOutput().size(), 3u);
  std::vector<std::string> lines = pt::debugLines();
  std::vector<std::string> expected{"Tarvex : one", "Tarvex : two halves", ""};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(pt::debugOutputContains("two halves"));
  pt::clearDebugOutput();
  EXPECT_TRUE(pt::debugOutput().empty());
}

TEST_F(SystemTest, MessageBoxesAreAnsweredByScriptAndRecorded) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  // One box per row: its flags, the answer queued for it and the result expected. With nothing
  // queued the default button answers, which MB_DEFBUTTON2 moves to the second one, No.
  struct Case {
    UINT flags;
    int scripted;  // 0: none
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONERROR, 0, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, 0, IDOK},
      {MB_OKCANCEL, IDCANCEL, IDCANCEL},
      {MB_OK, IDCANCEL, IDOK},  // not one of its buttons: the default
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
  };
  for (const Case& c : cases) {
    if (c.scripted) pt::queueMessageBoxAnswer(c.scripted);
    EXPECT_EQ(MessageBoxA(window, "Failed to set viewport\nExiting program", "D3DVantrel", c.flags), c.answer);
  }
  ASSERT_EQ(pt::messageBoxes().size(), 5u);
  const pt::MessageBoxRecord& first = pt::messageBoxes()[0];
  EXPECT_EQ(first.text, "Failed to set viewport\nExiting program");
  EXPECT_EQ(first.caption, "D3DVantrel");
  EXPECT_EQ(first.flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(first.owner, window);
  EXPECT_EQ(pt::messageBoxes()[2].answer, IDCANCEL);
  // Each box disabled its owner while open, so the window must be enabled again after the last.
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(MessageBoxA(nullptr, "x", nullptr, MB_OK), IDOK);
  EXPECT_EQ(pt::messageBoxes().back().owner, nullptr);
  // A null caption is recorded as "Error", the title Windows gives such a box.
  EXPECT_EQ(pt::messageBoxes().back().caption, "Error");
}

TEST_F(SystemTest, ABoxDisablesItsOwnerAndKeepsTimersAndPaintGoing) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  SetTimer(window, 1, 100, nullptr);
  // Makes the timer due without pumping messages, so a WM_TIMER in the log after start can only
  // have been delivered by the box itself.
  pt::advanceTime(100);
  size_t start = received().size();
  MessageBoxA(window, "text", "caption", MB_OK);
  std::vector<UINT> seen = messagesSince(start);
  ASSERT_FALSE(seen.empty());
  // The owner is disabled before anything else reaches it. The last WM_ENABLE, checked below,
  // carries TRUE and enables it again.
  EXPECT_EQ(seen.front(), static_cast<UINT>(WM_ENABLE));
  EXPECT_EQ(received()[start].wParam, static_cast<WPARAM>(FALSE));
  // The clock moved by a single period, so exactly one timer message is expected, while the number
  // of paints is left open.
  EXPECT_EQ(countOf(WM_TIMER, start), 1);
  EXPECT_GE(countOf(WM_PAINT, start), 1);
  EXPECT_EQ(lastOf(WM_ENABLE)->wParam, static_cast<WPARAM>(TRUE));
  // The box covered the window: it is painted again afterwards.
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(SystemTest, MessageBeepIsRecorded) {
  MessageBeep(MB_OK);
  ASSERT_EQ(pt::beeps().size(), 1u);
  EXPECT_EQ(pt::beeps()[0], static_cast<UINT>(MB_OK));
}

TEST_F(SystemTest, ResetForgetsEverything) {
  HWND window = makeWindow();
  HMENU menu = CreateMenu();
  OutputDebugStringA("x");
  pt::reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_TRUE(pt::debugOutput().empty());
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "TestClass";
  // Registering a name that is still taken would return 0, so success shows that the fixture's
  // class of the same name is gone.
  EXPECT_NE(RegisterClassA(&wc), 0);  // the class went too
}

}  // namespace
