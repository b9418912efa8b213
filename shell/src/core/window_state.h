#pragma once
// The window-state memory kept in ".window-state.json": the window's normal (unmaximized) size and
// position and its maximized, fullscreen, visible and decorated states.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn::shell {

struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<int> x;
  std::optional<int> y;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorations = true;
};

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

inline constexpr std::string_view windowStateFile = ".window-state.json";

std::string windowStateToJson(const WindowState& state);

// Reads a remembered state; anything unreadable is forgotten (nothing), and missing fields keep their
// defaults. Sizes are raised to the minimum window size.
std::optional<WindowState> windowStateFromJson(std::string_view text);

// The state to open the window with: the defaults, overridden by what was remembered. A remembered
// position is dropped when the window would not overlap any of today's screens (a monitor unplugged
// since), so the window never reopens out of sight.
WindowState windowStateToOpen(const std::optional<WindowState>& remembered, const std::vector<ScreenArea>& screens);

}  // namespace kelmarn::shell
