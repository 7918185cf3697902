// Message-box buttons and the vertical-blank clock.
#include <gtest/gtest.h>

#include "backend/sdl/message_box.h"
#include "backend/sdl/vertical_blank.h"

namespace platform::sdl {
namespace {

TEST(MessageBoxButtons, EachTypeHasItsButtonsWithReturnAndEscapeWhereWindowsPutsThem) {
  // A lone button answers both Return and Escape.
  std::vector<BoxButton> ok = boxButtons(MB_OK | MB_ICONERROR, IDOK);
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_TRUE(ok[0].isDefault);
  EXPECT_TRUE(ok[0].isEscape);

  std::vector<BoxButton> okCancel = boxButtons(MB_OKCANCEL, IDOK);
  ASSERT_EQ(okCancel.size(), 2u);
  EXPECT_EQ(okCancel[0].answer, IDOK);
  EXPECT_TRUE(okCancel[0].isDefault);
  EXPECT_EQ(okCancel[1].answer, IDCANCEL);
  EXPECT_TRUE(okCancel[1].isEscape);
  EXPECT_FALSE(okCancel[0].isEscape);

  // MB_DEFBUTTON2 moves the default to the second button, while Escape stays with the third.
  std::vector<BoxButton> second = boxButtons(MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_TRUE(second[1].isDefault);
  EXPECT_FALSE(second[0].isDefault);
  EXPECT_TRUE(second[2].isEscape);

  std::vector<BoxButton> yesNo = boxButtons(MB_YESNO, IDYES);
  EXPECT_FALSE(yesNo[0].isEscape || yesNo[1].isEscape);  // Escape does nothing there

  // When the requested default matches no button, the first one takes its place.
  std::vector<BoxButton> odd = boxButtons(MB_RETRYCANCEL, IDOK);  // a default that is no button
  EXPECT_TRUE(odd[0].isDefault);
  EXPECT_EQ(boxButtons(MB_ABORTRETRYIGNORE, IDABORT).size(), 3u);
}

TEST(VerticalBlank, TicksFollowTheRefreshRate) {
  VerticalBlank vblank;
  vblank.setRefreshRate(50);
  auto now = VerticalBlank::Clock::now();
  auto first = vblank.nextTick(now);
  EXPECT_GT(first, now);
  EXPECT_LE(first - now, std::chrono::milliseconds(20));
  // Asked at a tick, the clock gives the following one, a full period of 20 ms later, so a waiter
  // cannot be handed the moment it is already at.
  EXPECT_EQ(vblank.nextTick(first) - first, std::chrono::milliseconds(20));
  vblank.setRefreshRate(0);  // no rate reported: 60 Hz
  auto tick = vblank.nextTick(now);
  // A sixtieth of a second is no whole number of clock units, hence the tolerance.
  EXPECT_NEAR(std::chrono::duration<double>(vblank.nextTick(tick) - tick).count(), 1.0 / 60, 1e-6);
}

TEST(VerticalBlank, WaitsSleepWithoutATrustedSwapAndHandTheWaitToThePresentWithOne) {
  VerticalBlank vblank;
  vblank.setRefreshRate(1000);
  vblank.setSwapWaits(false);
  // Taken before the wait, so the next line can show that the wait lasted at least until the first
  // tick after it.
  auto before = VerticalBlank::Clock::now();
  EXPECT_FALSE(vblank.wait());
  EXPECT_GE(VerticalBlank::Clock::now(), vblank.nextTick(before));
  EXPECT_FALSE(vblank.takePresentRequest());

  vblank.setSwapWaits(true);
  EXPECT_TRUE(vblank.wait());
  // Taking the request also clears it: one wait delays one present.
  EXPECT_TRUE(vblank.takePresentRequest());
  EXPECT_FALSE(vblank.takePresentRequest());
}

TEST(VerticalBlank, ASwapThatNeverWaitsStopsBeingTrusted) {
  VerticalBlank vblank;
  vblank.setRefreshRate(10);  // 100 ms: back-to-back presents are far quicker
  vblank.setSwapWaits(true);
  // The bound of 40 ends the loop even if trust is never withdrawn, and the check below then
  // fails.
  for (int i = 0; i < 40 && vblank.swapWaits(); ++i) vblank.presented(true);
  EXPECT_FALSE(vblank.swapWaits());
  EXPECT_FALSE(vblank.wait());  // and waits sleep again
}

}  // namespace
}  // namespace platform::sdl
