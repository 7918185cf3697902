// The message queue: non-blocking polling, posting order, the quit code, key
// translation and key state, paint messages.
#include <cstdio>
#include <string>

#include "core/trace.h"
#include "win32_fixture.h"

namespace {

using namespace win32test;
namespace pt = platform::testing;

using QueueTest = Win32Test;

// Drives the message calls against the fixture's recording window and checks what a program's loop
// would see. Input is injected through pt, messages are taken by hand with PeekMessageA or by
// pt::pumpMessages, and the fixture's log shows what reached the window procedure. An area waiting
// to be painted would also satisfy an unfiltered peek or a wait, so tests that need a quiet queue
// call ValidateRect first. The wait tests measure time as differences of GetTickCount from a saved
// start.
TEST_F(QueueTest, PeekOnEmptyQueueReturnsAtOnce) {
  HWND window = makeWindow();
  ValidateRect(window, nullptr);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_NOREMOVE));
}

TEST_F(QueueTest, PostedMessagesComeInOrderAndNoRemoveLeavesThem) {
  HWND window = makeWindow();
  ValidateRect(window, nullptr);
  PostMessageA(window, WM_USER + 1, 1, 0);
  PostMessageA(nullptr, WM_USER + 2, 2, 0);  // a thread message
  PostMessageA(window, WM_USER + 3, 3, 0);
  MSG msg;
  // PM_NOREMOVE shows the first message and leaves it queued, so the unfiltered removal further
  // down meets WM_USER + 1 a second time.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  // A range filter skips over what does not match without taking it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  // The third message was taken from behind the other two, which keep their order.
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  // Posted with a null window, this message belongs to no window; only a peek with a null window
  // filter finds it.
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesWithItsCodeAndOnlyOnce) {
  HWND window = makeWindow();
  ValidateRect(window, nullptr);
  // The quit is requested before WM_USER is posted but must come out after it: it is held back
  // until no posted message is left, not queued in turn.
  PostQuitMessage(555);
  PostMessageA(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // WM_QUIT ignores the range filter.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 555u);
  // Taking WM_QUIT clears the request, so a second peek finds nothing.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, TracedSendShowsTheResultAndWhatTheProcedureSentBeneathIt) {
  HWND window = makeWindow();
  // Sends a second message while the first is still being handled, which makes the trace nest.
  // Returning false lets DefWindowProcA answer both, hence the results of 0.
  hook() = [](HWND w, UINT m, WPARAM, LPARAM) {
    if (m == WM_USER + 1) SendMessageA(w, WM_USER + 2, 2, 0);
    return false;
  };
  // Switched on only after the window exists, so the messages of its creation stay out of the
  // captured text.
  platform::trace::set(platform::trace::Win32);
  ::testing::internal::CaptureStderr();
  SendMessageA(window, WM_USER + 1, 1, 0);
  LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);  // of "Test"
  std::string said = ::testing::internal::GetCapturedStderr();
  platform::trace::set(0);
  EXPECT_EQ(length, 4);
  char expected[512];
  // A send with another beneath it is split into an opening line ending in dots and a closing line
  // with the result; the inner send is indented two spaces. A send with nothing beneath it takes
  // one line. WM_USER is 0x0400, so the two messages print as 0x0401 and 0x0402.
  std::snprintf(expected, sizeof expected,
                "trace win32: SendMessage(%p, 0x0401, 0x1, 0x0) ...\n"
                "trace win32:   SendMessage(%p, 0x0402, 0x2, 0x0) -> 0\n"
                "trace win32: ... SendMessage -> 0\n"
                "trace win32: SendMessage(%p, 0x000E, 0x0, 0x0) -> 4\n",
                static_cast<void*>(window), static_cast<void*>(window), static_cast<void*>(window));
  EXPECT_EQ(said, expected);
}

TEST_F(QueueTest, DestroyingTheWindowFromTheProcedurePostsTheQuitCode) {
  HWND window = makeWindow();
  hook() = [](HWND, UINT m, WPARAM, LPARAM) {
    if (m == WM_DESTROY) PostQuitMessage(7);
    return false;
  };
  pt::closeWindow(window);  // WM_SYSCOMMAND SC_CLOSE -> WM_CLOSE -> DestroyWindow -> WM_DESTROY
  // Starts at a value the test never posts, so a 7 can only have come through the pump.
  int code = -1;
  pt::pumpMessages(&code);
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(QueueTest, KeyMessagesTranslateToCharactersAndUpdateKeyState) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  ValidateRect(window, nullptr);
  // Queues Shift down, A down and up, Shift up, B down and up. By the time the loop starts all
  // keys are physically up, so a Shift seen as held there comes from the message state.
  pt::keyDown(VK_SHIFT);
  pt::pressKey('A');
  pt::keyUp(VK_SHIFT);
  pt::pressKey('B');
  // The physical state is known at once; the message state only when retrieved.
  EXPECT_TRUE(GetAsyncKeyState('A') & 1);  // pressed since the last question
  // Asking clears the low bit, so the second question reports no new press.
  EXPECT_FALSE(GetAsyncKeyState('A') & 1);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  std::string typed;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Shift's own key-down was retrieved just before this one and its key-up is still queued, so
    // the message state has Shift held here.
    if (msg.message == WM_KEYDOWN && msg.wParam == 'A') {
      EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    }
    if (msg.message == WM_CHAR) typed += static_cast<char>(msg.wParam);
    // Puts a WM_CHAR in the queue for a key that yields a character; a later pass of the loop
    // collects it above. A arrives under Shift as "A", B after its release as "b".
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(typed, "Ab");
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(QueueTest, HeldKeyRepeatsWithThePreviousStateBit) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  // Remembers the log's length so that messages from creating and showing the window are not
  // searched.
  size_t start = received().size();
  pt::keyDown(VK_LEFT, 3);
  pt::pumpMessages();
  std::vector<LPARAM> downs;
  for (size_t i = start; i < received().size(); ++i)
    if (received()[i].message == WM_KEYDOWN) downs.push_back(received()[i].lParam);
  ASSERT_EQ(downs.size(), 3u);
  // Bit 30 tells whether the key was already down before this message: clear for the first press,
  // set for the two repeats.
  EXPECT_EQ(downs[0] & (1 << 30), 0);
  EXPECT_NE(downs[1] & (1 << 30), 0);
  EXPECT_NE(downs[2] & (1 << 30), 0);
  // No key-up was injected, so both the message state and the physical state still report the key
  // as held.
  EXPECT_TRUE(GetKeyState(VK_LEFT) & 0x8000);
  EXPECT_TRUE(GetAsyncKeyState(VK_LEFT) & 0x8000);
}

TEST_F(QueueTest, AltKeysArriveAsSystemKeys) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  size_t start = received().size();
  pt::pressKeyWith(VK_MENU, VK_RETURN);
  pt::pumpMessages();
  const Received* down = nullptr;
  for (size_t i = start; i < received().size(); ++i)
    if (received()[i].message == WM_SYSKEYDOWN && received()[i].wParam == VK_RETURN) down = &received()[i];
  ASSERT_NE(down, nullptr);
  EXPECT_NE(down->lParam & (1 << 29), 0);  // the context code: Alt is held
}

TEST_F(QueueTest, AltF4ClosesThroughTheDefaultProcessing) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  pt::pressKeyWith(VK_MENU, VK_F4);
  pt::pumpMessages();
  EXPECT_FALSE(IsWindow(window));
  // The log belongs to the fixture, not the window, so it can still be read after the window is
  // gone.
  const Received* command = lastOf(WM_SYSCOMMAND);
  ASSERT_NE(command, nullptr);
  // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system and must be masked off
  // before comparing.
  EXPECT_EQ(command->wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
}

TEST_F(QueueTest, PaintIsAskedForUntilTheWindowIsValidated) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);  // showing makes the client area invalid
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));  // taking it does not validate
  DispatchMessageA(&msg);                               // DefWindowProc does
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // RDW_UPDATENOW has WM_PAINT delivered to the procedure before the call returns, and the default
  // processing validates the area, so nothing is left to peek.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // painted at once
}

TEST_F(QueueTest, MessagesForADestroyedWindowAreDropped) {
  HWND window = makeWindow();
  PostMessageA(window, WM_USER, 0, 0);
  // Destroying the window also discards the WM_USER already waiting for it.
  DestroyWindow(window);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
}

}  // namespace

namespace {

// Waiting for the queue: a message already there ends the wait at once, a timer
// ends it when it falls due (the manual clock moves exactly that far), and a
// timeout ends MsgWaitForMultipleObjects without a message.
TEST_F(QueueTest, WaitsEndWithAMessageOrADueTimer) {
  HWND window = makeWindow();
  ValidateRect(window, nullptr);
  MSG msg;
  DWORD start = GetTickCount();
  PostMessageA(window, WM_USER + 1, 0, 0);
  EXPECT_TRUE(WaitMessage());
  // The posted message was already there, so the clock has not moved.
  EXPECT_EQ(GetTickCount(), start);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  ASSERT_NE(SetTimer(window, 7, 300, nullptr), 0u);
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(GetTickCount() - start, 300u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));

  // The timer was taken at 300 and is next due at 600, so the timeout of 100 comes first and the
  // clock stops at 400.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount() - start, 400u);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(GetTickCount() - start, 600u);  // the timer again, a period after it was taken
  KillTimer(window, 7);

  PostQuitMessage(3);
  // A pending quit ends a wait just as a posted message does, without moving the clock.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(GetTickCount() - start, 600u);

  HANDLE none = nullptr;
  // A null handle in the list fails the call instead of being skipped; with a timeout of 0 a wait
  // would otherwise report WAIT_TIMEOUT.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &none, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_FAILED));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Input and system commands from the user end a wait as posted messages do; a
// window that needs painting ends it too.
TEST_F(QueueTest, WaitsEndWithInputAndPaint) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  DWORD start = GetTickCount();
  EXPECT_TRUE(WaitMessage());  // shown, not yet painted
  EXPECT_EQ(GetTickCount(), start);
  // Removes the paint request so that only the key can end the next wait; an unmoved clock then
  // shows that the 5000 timeout was not used.
  ValidateRect(window, nullptr);
  pt::pressKey('A');
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(GetTickCount(), start);
}

}  // namespace
