// Windows: creation, the synchronous sends of the calls that change a window,
// geometry with our own non-client metrics, minimising and activation.
#include "core/desktop.h"
#include "win32/wm.h"
#include "win32_fixture.h"

namespace {

using namespace win32test;
namespace pt = platform::testing;

using WindowTest = Win32Test;

// Checks the window manager through the messages it sends and the geometry it reports. The fixture
// registers a class whose procedure logs messages, runs an optional hook and then falls through to
// DefWindowProcA. Tests note the log's length as a start index, make a call, and look only at what
// was recorded after it, or take the last message of a kind. Hooks let a test change a placement,
// call back into the window manager or observe state in the middle of a send.
TEST_F(WindowTest, CreationSendsItsMessagesAndKeepsTheWindowHidden) {
  HWND window = makeWindow();
  std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(messagesSince(0), expected);
  EXPECT_FALSE(IsWindowVisible(window));
  char title[16];
  EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 4);
  EXPECT_STREQ(title, "Test");
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Runs the frame arithmetic both ways: from a wanted client area to an outer rectangle, then from
// a real window of that size back to its client area.
TEST_F(WindowTest, AdjustWindowRectMatchesTheWindowsItMakes) {
  struct Case {
    DWORD style;
    BOOL menu;
    // The top inset is the frame, plus 19 for a caption and 19 for a menu bar: 4 + 19 + 19 = 42
    // with a sizing frame, 3 + 19 + 19 = 41 with a fixed one. The other three sides are the frame
    // alone.
    RECT insets;  // left, top, right, bottom
  } cases[] = {
      {kShellStyle, TRUE, {4, 42, 4, 4}},
      {kShellStyle, FALSE, {4, 23, 4, 4}},
      {kShellStyle & ~WS_THICKFRAME, TRUE, {3, 41, 3, 3}},
      {WS_POPUP, FALSE, {0, 0, 0, 0}},
      {WS_POPUP | WS_BORDER, FALSE, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    RECT r{192, 144, 832, 624};
    ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
    EXPECT_EQ(r.left, 192 - c.insets.left) << std::hex << c.style << " menu " << c.menu;
    EXPECT_EQ(r.top, 144 - c.insets.top) << std::hex << c.style << " menu " << c.menu;
    EXPECT_EQ(r.right, 832 + c.insets.right);
    EXPECT_EQ(r.bottom, 624 + c.insets.bottom);
    // A window of that outer size has exactly the client area asked for.
    HMENU menu = c.menu ? CreateMenu() : nullptr;
    // In the first case r has become 188, 102, 836, 628, a window of 648 by 526. Taking off 4 + 4
    // and 42 + 4 leaves the 640 by 480 client with its origin back at 192, 144.
    HWND window = CreateWindowExA(0, "TestClass", "", c.style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                  nullptr, menu, nullptr, nullptr);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 192);
    EXPECT_EQ(origin.y, 144);
    DestroyWindow(window);
  }
}

TEST_F(WindowTest, SetWindowPosSendsItsMessagesBeforeItReturns) {
  HWND window = makeWindow();
  size_t start = received().size();
  ASSERT_TRUE(SetWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW));
  std::vector<UINT> seen = messagesSince(start);
  // Gives the index of the first such message, or seen.size() when there is none. The order checks
  // compare these indices, so the assertion below first makes sure that WM_WINDOWPOSCHANGED was
  // really seen.
  auto position = [&](UINT m) { return std::find(seen.begin(), seen.end(), m) - seen.begin(); };
  ASSERT_LT(position(WM_WINDOWPOSCHANGED), static_cast<long>(seen.size()));
  EXPECT_LT(position(WM_WINDOWPOSCHANGING), position(WM_WINDOWPOSCHANGED));
  EXPECT_LT(position(WM_WINDOWPOSCHANGED), position(WM_MOVE));
  EXPECT_LT(position(WM_MOVE), position(WM_SIZE));
  const Received* size = lastOf(WM_SIZE);
  // WM_SIZE carries the client size, not the outer one: 4 + 4 of frame comes off the width, and 4
  // + 19 + 4 of frame and caption off the height.
  EXPECT_EQ(LOWORD(size->lParam), 300 - 8);
  EXPECT_EQ(HIWORD(size->lParam), 200 - 27);
  const Received* move = lastOf(WM_MOVE);
  // WM_MOVE carries the client origin: 10 + 4 across and 20 + 23 down.
  EXPECT_EQ(LOWORD(move->lParam), 14);
  EXPECT_EQ(HIWORD(move->lParam), 20 + 23);
  // The same placement again changes no client area: no WM_SIZE, no WM_MOVE.
  start = received().size();
  SetWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER);
  EXPECT_EQ(countOf(WM_SIZE, start), 0);
  EXPECT_EQ(countOf(WM_MOVE, start), 0);
}

TEST_F(WindowTest, ProcedureMayChangeThePlacementAndReenter) {
  HWND window = makeWindow();
  int depth = 0, maxDepth = 0;
  hook() = [&](HWND w, UINT m, WPARAM, LPARAM l) {
    // lParam points at the placement still being decided, so writing cx here replaces the 900
    // asked for below. The hook returns false, so default processing still follows.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 400;  // hold the width
    // The depth test lets only the outermost WM_SIZE make the nested call; without it, a WM_SIZE
    // sent by that call could recurse again.
    if (m == WM_SIZE && depth == 0) {
      ++depth;
      maxDepth = std::max(maxDepth, depth);
      // SWP_NOSIZE makes the zero width and height ignored, so this only moves the window to 0, 0
      // and keeps the held width. The outer call asked for 50, 50.
      SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // nested, from inside WM_SIZE
      --depth;
    }
    return false;
  };
  SetWindowPos(window, nullptr, 50, 50, 900, 300, SWP_NOZORDER);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.left, 0);  // the nested call won
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(WindowTest, SetMenuAndDrawMenuBarResizeTheClientSynchronously) {
  HWND window = makeWindow();
  RECT before, outerBefore;
  GetClientRect(window, &before);
  GetWindowRect(window, &outerBefore);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&File");
  // Taken after creation, whose own WM_SIZE would otherwise be counted below.
  size_t start = received().size();
  ASSERT_TRUE(SetMenu(window, bar));
  ASSERT_EQ(countOf(WM_SIZE, start), 1);
  // The bar takes its 19 rows from the client area, since the outer size stays as it was: 499
  // becomes 480 for the default window.
  EXPECT_EQ(HIWORD(lastOf(WM_SIZE)->lParam), before.bottom - 19);
  RECT outerAfter;
  GetWindowRect(window, &outerAfter);
  EXPECT_EQ(outerAfter.bottom - outerAfter.top, outerBefore.bottom - outerBefore.top);
  EXPECT_EQ(GetMenu(window), bar);
  // The bar's menu destroyed: DrawMenuBar gives the room back.
  DestroyMenu(bar);
  start = received().size();
  DrawMenuBar(window);
  ASSERT_EQ(countOf(WM_SIZE, start), 1);
  EXPECT_EQ(HIWORD(lastOf(WM_SIZE)->lParam), before.bottom);
}

TEST_F(WindowTest, DestroyWindowSendsDestroyAndTakesTheMenuAlong) {
  HWND window = makeWindow();
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  // The popup now belongs to the bar, so it goes when the bar is destroyed with its window; the
  // test frees neither by hand.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&File");
  SetMenu(window, bar);
  bool aliveDuringDestroy = false;
  hook() = [&](HWND w, UINT m, WPARAM, LPARAM) {
    // Asked from inside the send, because the handle must still be valid while the program handles
    // WM_DESTROY, and is not once DestroyWindow has returned.
    if (m == WM_DESTROY) aliveDuringDestroy = IsWindow(w);
    return false;
  };
  size_t start = received().size();
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(aliveDuringDestroy);
  std::vector<UINT> seen = messagesSince(start);
  ASSERT_GE(seen.size(), 2u);
  // Other messages may come before, so only the last two are fixed: WM_DESTROY, then WM_NCDESTROY
  // as the very last.
  EXPECT_EQ(seen[seen.size() - 2], static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowTest, MinimiseAndRestoreThroughTheSystemCommands) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  RECT placed;
  GetWindowRect(window, &placed);
  size_t start = received().size();
  pt::minimizeWindow(window);
  pt::pumpMessages();
  EXPECT_TRUE(IsIconic(window));
  const Received* size = lastOf(WM_SIZE);
  // Creation and showing may have logged a WM_SIZE already, so the count from start proves that
  // minimising sent one of its own.
  ASSERT_GT(countOf(WM_SIZE, start), 0);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  RECT client, visible;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 0);
  EXPECT_FALSE(platform::desktop::visibleClientRect(window, &visible));
  // Minimising hands the foreground away.
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));

  pt::restoreWindow(window);
  pt::pumpMessages();
  EXPECT_FALSE(IsIconic(window));
  // Looked up again because size points into the log's vector: messages recorded since may have
  // moved its storage, and the old entry would describe the minimising anyway.
  size = lastOf(WM_SIZE);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(LOWORD(size->lParam), 640);
  EXPECT_EQ(HIWORD(size->lParam), 480 + 19);  // no menu bar on this window
  RECT back;
  GetWindowRect(window, &back);
  EXPECT_EQ(back.left, placed.left);
  EXPECT_EQ(back.bottom, placed.bottom);
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(TRUE));
  EXPECT_TRUE(platform::desktop::visibleClientRect(window, &visible));
}

TEST_F(WindowTest, ScreenSaverCommandsCanBeSwallowedAndCloseDestroys) {
  HWND window = makeWindow();
  SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  EXPECT_TRUE(IsWindow(window));
  // SC_CLOSE has to be recognised with its low four bits masked off, so the extra 0x3 must not
  // stop the close.
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);  // the low bits are the system's
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, StyleChangeTakesEffectOnFrameChange) {
  HWND window = makeWindow();
  RECT before;
  GetClientRect(window, &before);
  // This stores the new style at once, but the client area keeps its old size until a SetWindowPos
  // with SWP_FRAMECHANGED has the frame worked out again.
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(kShellStyle & ~WS_THICKFRAME));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_THICKFRAME, 0u);
  RECT same;
  GetClientRect(window, &same);
  EXPECT_EQ(same.right, before.right);
  // The other three flags make the zeros and the null window ignored, so the frame is all that
  // changes. The client width goes from 648 - 8 = 640 to 648 - 6 = 642.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT after;
  GetClientRect(window, &after);
  EXPECT_EQ(after.right, before.right + 2);  // a 3-pixel frame in place of the 4-pixel sizing frame
}

TEST_F(WindowTest, UserResizeGoesThroughSizingWhichMayChangeIt) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  hook() = [](HWND, UINT m, WPARAM, LPARAM l) {
    if (m == WM_SIZING) {
      RECT* r = reinterpret_cast<RECT*>(l);
      // The rectangle is the outer one, so the limit is 500 of client plus 4 + 4 of frame. The 900
      // asked for below is cut to 500, while the height of 300 passes through.
      r->right = std::min<LONG>(r->right, r->left + 508);  // at most 500 wide inside
    }
    return false;
  };
  ASSERT_TRUE(pt::resizeWindow(window, 900, 300));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 500);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_NE(lastOf(WM_ENTERSIZEMOVE), nullptr);
  EXPECT_NE(lastOf(WM_EXITSIZEMOVE), nullptr);
}

TEST_F(WindowTest, ActivationChangesReachEveryTopLevelWindow) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(TRUE));
  pt::setApplicationActive(false);
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // While another program has the foreground, our own calls do not take it back.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  // The newest WM_ACTIVATEAPP is still a deactivation, so the call above sent no activation after
  // it.
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(FALSE));
  pt::setApplicationActive(true);
  EXPECT_EQ(lastOf(WM_ACTIVATEAPP)->wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(GetFocus(), window);
}

TEST_F(WindowTest, WindowDataAndClassIcon) {
  HWND window = makeWindow();
  SetWindowLongPtrA(window, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 1234);
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  // The call returns the previous value, which is zero because the fixture registers the class
  // from a zeroed WNDCLASSA without setting an icon.
  EXPECT_EQ(SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)), 0u);
  EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), reinterpret_cast<ULONG_PTR>(icon));
  EXPECT_TRUE(SetWindowTextA(window, "D3DVantrel"));
  // Eight bytes hold seven characters and the terminating null; the returned length leaves the
  // null out.
  char title[8];
  EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 7);  // cut to the buffer
  EXPECT_STREQ(title, "D3DVant");
}

#if VANTREL_CHECKS_ACTIVE
// A window procedure may destroy any window: the window manager finds a window
// again after every call into the program, and a place that forgets stops the run.
using WindowRefDeathTest = Win32Test;

TEST_F(WindowRefDeathTest, AWindowFoundBeforeASendIsNotUsedAfterIt) {
  HWND window = makeWindow();
  // The block runs in a child process, so the stop it provokes leaves this process and its window
  // intact for the second half of the test.
  EXPECT_DEATH(
      {
        platform::win32::WindowRef found = platform::win32::findWindow(window);
        SendMessageA(window, WM_USER, 0, 0);
        static_cast<void>(found->visible);
      },
      "no window pointer is held across a call into the program");
  platform::win32::WindowRef again = platform::win32::findWindow(window);
  SendMessageA(window, WM_USER, 0, 0);
  // Finding the window again after the send renews the reference, which makes the use below
  // allowed; this is the pattern to follow around calls into the program.
  again = platform::win32::findWindow(window);
  EXPECT_FALSE(again->visible);
}
#endif

}  // namespace
