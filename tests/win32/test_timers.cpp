// Window timers: delivered through the queue when due, to their procedure.
#include "win32_fixture.h"

namespace {

using namespace win32test;
namespace pt = platform::testing;

// Drives the platform's window timers on a manual clock and checks when and where WM_TIMER
// arrives. The tests set a timer, move time with advanceTime or Sleep, then pump the queue, since
// a due timer is seen only through pumping. Timers with a procedure land in ticks through onTimer,
// while those without one show up in the fixture's message log. The last test leaves windows aside
// and checks that the performance counter follows the same clock.
struct Tick {
  HWND window;
  UINT message;
  UINT_PTR id;
};
std::vector<Tick> ticks;
void CALLBACK onTimer(HWND window, UINT message, UINT_PTR id, DWORD) { ticks.push_back({window, message, id}); }

class TimerTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    // The vector lives at file scope, so ticks from an earlier test would otherwise be counted
    // here.
    ticks.clear();
    window = makeWindow();
    ValidateRect(window, nullptr);
  }
  HWND window = nullptr;
};

TEST_F(TimerTest, TimerProcedureRunsFromDispatchOnlyWhenDue) {
  ASSERT_EQ(SetTimer(window, 99, 2000, onTimer), 99u);
  pt::pumpMessages();
  EXPECT_TRUE(ticks.empty());
  pt::advanceTime(1999);
  pt::pumpMessages();
  EXPECT_TRUE(ticks.empty());
  pt::advanceTime(1);
  pt::pumpMessages();
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].window, window);
  EXPECT_EQ(ticks[0].message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(ticks[0].id, 99u);
  EXPECT_EQ(countOf(WM_TIMER), 0);  // the procedure, not the window, got it
}

TEST_F(TimerTest, ManyMissedPeriodsGiveOneMessage) {
  SetTimer(window, 1, 100, onTimer);
  // Ten periods of 100 ms pass without a pump, yet one tick comes out; the next full period then
  // brings the second.
  pt::advanceTime(1000);
  pt::pumpMessages();
  EXPECT_EQ(ticks.size(), 1u);
  pt::advanceTime(100);
  pt::pumpMessages();
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(TimerTest, TimerWithoutProcedureGoesToTheWindow) {
  SetTimer(window, 5, 50, nullptr);
  pt::advanceTime(50);
  pt::pumpMessages();
  const Received* timer = lastOf(WM_TIMER);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->wParam, 5u);
}

TEST_F(TimerTest, KillTimerAndDestroyWindowStopIt) {
  SetTimer(window, 1, 100, onTimer);
  EXPECT_TRUE(KillTimer(window, 1));
  EXPECT_FALSE(KillTimer(window, 1));
  SetTimer(window, 2, 100, onTimer);
  DestroyWindow(window);
  pt::advanceTime(500);
  pt::pumpMessages();
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(SetTimer(window, 3, 100, onTimer), 0u);  // no timers for a window that is gone
}

TEST_F(TimerTest, SettingTheSameIdAgainRestartsIt) {
  SetTimer(window, 1, 100, onTimer);
  pt::advanceTime(90);
  SetTimer(window, 1, 100, onTimer);
  // Now 110 ms after the first SetTimer but only 20 ms after the second, so nothing is due; the 80
  // ms below complete the new period.
  pt::advanceTime(20);
  pt::pumpMessages();
  EXPECT_TRUE(ticks.empty());
  pt::advanceTime(80);
  pt::pumpMessages();
  EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerTest, SleepMovesTheManualClock) {
  SetTimer(window, 1, 2000, onTimer);
  DWORD before = GetTickCount();
  Sleep(2000);
  EXPECT_EQ(GetTickCount() - before, 2000u);
  pt::pumpMessages();
  EXPECT_EQ(ticks.size(), 1u);
}

TEST(PerformanceCounterTest, CounterFollowsTheTestClock) {
  pt::reset();
  LARGE_INTEGER frequency, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  pt::setPerformanceCounter(0xFFFFFFF0LL);
  QueryPerformanceCounter(&a);
  // One millisecond at 10,000,000 counts a second is 10,000 counts: 0xFFFFFFF0 + 0x2710 =
  // 0x100002700, so LowPart falls to 0x2700.
  pt::advanceTime(1);  // the low 32 bits wrap here
  QueryPerformanceCounter(&b);
  EXPECT_EQ(b.QuadPart - a.QuadPart, 10'000);
  EXPECT_LT(b.u.LowPart, a.u.LowPart);
  pt::setPerformanceFrequency(0);  // a machine without the counter
  EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 0);
}

}  // namespace
