// Print3D window display on a real device: the title bar and body panels, where
// their texts go, what flags leave out, and the state bracket around it all.
#include <vector>

#include "print3d_device.h"

namespace {

using Print3DDisplay = Print3DDeviceTest;
using Call = Print3DRecordedCall;

// The draws of one display: panels have 16 vertices, text 4 per glyph.
std::vector<Call> Draws(const Print3DRecordingDevice& recorder) { return recorder.callsOf("DrawIndexedPrimitive"); }

// Both counts are needed. Four glyphs of text also make 16 vertices, as the key icons do, but with
// 4 x 6 = 24 indices. A panel has nine cells of two triangles, so 9 x 6 = 54.
bool IsPanel(const Call& draw) { return draw.vertices.size() == 16 && draw.indices.size() == 54; }

DWORD PageWindow() {
  int window = D3DTPrint3DCreateTitledWindow(1, 1, 45, "VANTREL Motion Blur  (1 of 3)",
                                             "This motion-blur effect has been created by rendering "
                                             "recursively to a texture.\n\n");
  return (DWORD)window;
}

TEST_F(Print3DDisplay, NeedsTheTexturesFirst) {
  // The window is made before the textures exist, so the refusal comes from the display call. The
  // empty recording shows that it turns back before it saves any device state.
  DWORD window = PageWindow();
  D3DTPrint3DDisplayWindow(window);
  EXPECT_TRUE(
      DebugSaid("D3DTPrint3DDisplayWindow : You must call D3DTPrint3DSetTextures() at least ONCE\n"
                "before using this function!!!\n"));
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Print3DDisplay, TitleBarThenBodyWithTheirTexts) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = PageWindow();
  const Print3DWindow& w = Window(window);
  // Drops the calls made by the set-up, so that the draws, the first call and the last call
  // checked below belong to the display alone.
  recorder->clear();
  D3DTPrint3DDisplayWindow(window);

  std::vector<Call> draws = Draws(*recorder);
  // Title panel, left title, right title (the key icons), body panel, two rows.
  ASSERT_EQ(draws.size(), 6u);
  // The bar's height follows the title's text size: 0.6 x 23.5 + 16 = 30.1 pixels.
  float bar = 0.6f * 23.5f + 16.0f;
  ASSERT_TRUE(IsPanel(draws[0]));
  EXPECT_FLOAT_EQ(draws[0].vertices[0].x, w.x);
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, w.y);
  // Vertex 11 is the bottom right corner in the panel's vertex order, so its y is the panel's
  // lower edge.
  EXPECT_FLOAT_EQ(draws[0].vertices[11].y, w.y + bar);
  EXPECT_EQ(draws[0].vertices[0].diffuse, 0xE02020B0u);

  EXPECT_FLOAT_EQ(draws[1].vertices[0].x, w.x + 6.0f);
  EXPECT_FLOAT_EQ(draws[1].vertices[0].y, w.y + 7.0f);
  EXPECT_EQ(draws[1].vertices[0].diffuse, 0xFFFFFF30u);
  // Spaces make no quads, so the words count 7 + 6 + 4 + 2 + 2 + 2 = 23 glyphs.
  EXPECT_EQ(draws[1].vertices.size(), 4u * 23u);  // the title's glyphs

  ASSERT_EQ(draws[2].vertices.size(), 16u);  // four icons
  // The right title ends 6 pixels inside the window's right edge, so its start depends on the
  // measured width of the icons.
  float right = w.width - D3DTPrint3DTextWidth(0.6f, "\x01\x02\x03\x04") - 6.0f;
  EXPECT_NEAR(draws[2].vertices[0].x, w.x + right, 1e-3f);

  ASSERT_TRUE(IsPanel(draws[3]));
  EXPECT_FLOAT_EQ(draws[3].vertices[0].y, w.y + bar);
  // The window's height counts the body alone. The bar is added to it, not taken out of it.
  EXPECT_FLOAT_EQ(draws[3].vertices[11].y, w.y + bar + w.height);
  EXPECT_EQ(draws[3].vertices[0].diffuse, 0xE02030FFu);

  EXPECT_FLOAT_EQ(draws[4].vertices[0].x, w.x + 6.0f);
  EXPECT_FLOAT_EQ(draws[4].vertices[0].y, w.y + bar + 6.0f);
  EXPECT_FLOAT_EQ(draws[5].vertices[0].y, w.y + bar + 6.0f + 0.5f * 29.0f);
  EXPECT_EQ(draws[5].vertices[0].diffuse, 0xFFFFFFFFu);

  // Bracketed by the state save and restore.
  EXPECT_EQ(recorder->calls.front().method, "GetTexture");
  EXPECT_EQ(recorder->calls.back().method, "SetTextureStageState");
}

TEST_F(Print3DDisplay, RightTitleNeverCoversTheLeftOne) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = D3DTPrint3DCreateWindow(10, 1);
  D3DTPrint3DSetTitle(window, 0xFF000000, 1.0f, 0xFFFFFFFF, "Long left title", 0xFFFFFFFF, "R");
  // Too narrow to right-align "R" after the left title, wide enough to show it.
  float titleWidth = D3DTPrint3DTextWidth(1.0f, "Long left title") + 10.0f;
  // The window is titleWidth + 11 pixels wide. Right-aligned, "R" would start at titleWidth + 5
  // less its own width, which is left of titleWidth for a glyph wider than 5. It is held at
  // titleWidth instead, and 5 pixels of it show before the clip edge.
  D3DTPrint3DSetWindow(window, 0xFF000000, 0xFFFFFFFF, 0.5f, 0, 0, (titleWidth + 11.0f) / 6.4f, 5);
  recorder->clear();
  D3DTPrint3DDisplayWindow(window);
  std::vector<Call> draws = Draws(*recorder);
  ASSERT_GE(draws.size(), 3u);
  EXPECT_NEAR(draws[2].vertices[0].x, titleWidth, 1e-3f);
}

TEST_F(Print3DDisplay, WithTheTitleHiddenTheBodyStartsAtTheTop) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = PageWindow();
  D3DTPrint3DSetWindowFlags(window, P3DW_HIDE_TITLE);
  recorder->clear();
  D3DTPrint3DDisplayWindow(window);
  std::vector<Call> draws = Draws(*recorder);
  ASSERT_EQ(draws.size(), 3u);
  ASSERT_TRUE(IsPanel(draws[0]));
  EXPECT_FLOAT_EQ(draws[0].vertices[0].y, Window(window).y);
  EXPECT_FLOAT_EQ(draws[1].vertices[0].y, Window(window).y + 6.0f);
}

TEST_F(Print3DDisplay, FlagsLeaveOutPanelsAndParts) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = PageWindow();
  D3DTPrint3DSetWindowFlags(window, P3DW_NO_PANELS);
  recorder->clear();
  D3DTPrint3DDisplayWindow(window);
  std::vector<Call> draws = Draws(*recorder);
  // Two title texts and two body rows are left once both panels are gone.
  ASSERT_EQ(draws.size(), 4u);
  for (const Call& draw : draws) EXPECT_FALSE(IsPanel(draw));

  D3DTPrint3DSetWindowFlags(window, P3DW_HIDE_BODY | P3DW_HIDE_TITLE);
  recorder->clear();
  D3DTPrint3DDisplayWindow(window);
  EXPECT_TRUE(Draws(*recorder).empty());
  EXPECT_FALSE(recorder->calls.empty());  // still bracketed

  recorder->clear();
  // A deleted window differs from one with everything hidden: not even the state bracket reaches
  // the device.
  D3DTPrint3DDeleteWindow(window);
  D3DTPrint3DDisplayWindow(window);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(Print3DDisplay, BodyTextIsClippedToTheWindow) {
  ASSERT_EQ(SetTextures(), 1);
  DWORD window = D3DTPrint3DCreateWindow(40, 1);
  D3DTPrint3DSetWindowFlags(window, P3DW_HIDE_TITLE);
  // A width of 10 is 64 pixels. With 6 pixels of margin on both sides 52 are left for text, so one
  // "W" of 31.9 pixels fits whole and the second is cut to about 20.
  D3DTPrint3DSetWindow(window, 0xFF0000FF, 0xFFFFFFFF, 1.0f, 10, 10, 10, 10);
  D3DTPrint3DWindowOutput(window, "WWWWWWWWWWWWWWWWWWWW");
  recorder->clear();
  D3DTPrint3DDisplayWindow(window);
  std::vector<Call> draws = Draws(*recorder);
  ASSERT_EQ(draws.size(), 2u);
  float right = (Window(window).x + Window(window).width - 6.0f);
  float lastRight = 0.0f;
  // Index 1 of every four vertices is a quad's top right corner, so the loop ends with the right
  // edge of the last glyph drawn.
  for (size_t i = 1; i < draws[1].vertices.size(); i += 4) lastRight = draws[1].vertices[i].x;
  EXPECT_NEAR(lastRight, right, 1e-3f);
  EXPECT_LT(draws[1].vertices.size(), 20u * 4u);
}

}  // namespace
