/*
 * Checks how the window's size, position and flags pass through their JSON text and become the
 * state a new start opens with. Reading yields nothing for text that is no JSON object and
 * otherwise repairs single fields; opening then tests the remembered position against the screens
 * present.
 */
#include "shell/src/core/window_state.h"

#include <gtest/gtest.h>

namespace kelmarn::shell {
namespace {

TEST(WindowState, SurvivesTheFileWithEveryKindOfState) {
  WindowState state;
  state.width = 1500;
  state.height = 900;
  state.x = -40;
  state.y = 120;
  state.maximized = true;
  state.fullscreen = false;
  state.visible = true;
  state.decorations = false;
  const auto back = windowStateFromJson(windowStateToJson(state));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1500);
  EXPECT_EQ(back->height, 900);
  EXPECT_EQ(back->x, -40);
  EXPECT_EQ(back->y, 120);
  EXPECT_TRUE(back->maximized);
  EXPECT_FALSE(back->fullscreen);
  EXPECT_FALSE(back->decorations);
}

TEST(WindowState, UnreadableOrOddFilesFallBackSafely) {
  EXPECT_FALSE(windowStateFromJson(""));
  EXPECT_FALSE(windowStateFromJson("{\"width\":"));
  EXPECT_FALSE(windowStateFromJson("[1,2]"));
  struct Case {
    std::string text;
    int width, height;
    bool hasPosition;
  };
  // Fields are judged one by one: a width of 300 rises to the minimum 960, while a string or
  // 2000.5 gives the default 1280. A position needs both x and y as numbers, so x alone is
  // dropped.
  const std::vector<Case> cases{
      {"{}", 1280, 800, false},
      {R"({"width":300,"height":200,"x":5,"y":6})", 960, 600, true},
      {R"({"width":"wide","height":1e9,"x":5})", 1280, 800, false},
      {R"({"width":2000.5,"height":-3,"x":1,"y":"2"})", 1280, 600, false},
  };
  for (const Case& c : cases) {
    const auto state = windowStateFromJson(c.text);
    ASSERT_TRUE(state) << c.text;
    EXPECT_EQ(state->width, c.width) << c.text;
    EXPECT_EQ(state->height, c.height) << c.text;
    EXPECT_EQ(state->x.has_value(), c.hasPosition) << c.text;
  }
}

TEST(WindowState, OpensWhereItWasUnlessThatIsOffEveryScreen) {
  const std::vector<ScreenArea> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const WindowState fresh = windowStateToOpen(std::nullopt, screens);
  EXPECT_EQ(fresh.width, 1280);
  EXPECT_EQ(fresh.height, 800);
  EXPECT_FALSE(fresh.x);

  struct Case {
    int x, y;
    bool kept;
  };
  // For a width of 1280, x = -1200 leaves 80 pixels on the first screen and x = -1260 leaves 20,
  // so the limit lies between. At y = 1070 only ten rows remain above 1080.
  const std::vector<Case> cases{
      {100, 50, true},     // on the first screen
      {2000, 100, true},   // on the second screen
      {-1200, 10, true},   // mostly off to the left, but a corner is reachable
      {-1260, 10, false},  // only a sliver left
      {5000, 100, false},  // a screen that is gone
      {100, 1070, false},  // below the bottom edge
  };
  for (const Case& c : cases) {
    WindowState remembered;
    remembered.width = 1280;
    remembered.height = 800;
    remembered.x = c.x;
    remembered.y = c.y;
    remembered.visible = false;
    const WindowState opened = windowStateToOpen(remembered, screens);
    EXPECT_EQ(opened.x.has_value(), c.kept) << c.x << "," << c.y;
    // Losing the position does not cost the window its remembered size.
    EXPECT_EQ(opened.width, 1280);
    EXPECT_TRUE(opened.visible) << "the window always opens visible";
  }
}

}  // namespace
}  // namespace kelmarn::shell
