/*
 * Turns the window's size, position and flags into JSON text and back, and decides which state the
 * window opens with. Reading checks each field by itself, so one bad value costs only that field,
 * or the position as a pair. windowStateToOpen accepts the parsed result, where nothing means the
 * defaults, and tests its position against the screens it is given. No state is kept between
 * calls.
 */
#include "shell/src/core/window_state.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shell/src/core/identity.h"

namespace kelmarn::shell {

namespace {

// Keeps a remembered number only when it is a sane window coordinate or size.
std::optional<int> intField(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  // A number written with a fraction, even 800.0, is no integer here and counts as missing.
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<long long>();
  if (value < -100000 || value > 100000) return std::nullopt;
  return static_cast<int>(value);
}

bool boolField(const nlohmann::json& object, const char* key, bool fallback) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

bool overlaps(const ScreenArea& screen, int x, int y, int width, int height) {
  // At least a corner's worth of the window must be on the screen to be reachable with the mouse.
  constexpr int reachable = 64;
  // The edges of the shared rectangle. On a 1920 wide screen at 0, a window at x 1900 gives left
  // 1900 and right 1920: 20 pixels, less than 64, so it is out of reach. Without any overlap the
  // difference is zero or negative and fails too.
  const int left = std::max(screen.x, x);
  const int top = std::max(screen.y, y);
  const int right = std::min(screen.x + screen.width, x + width);
  const int bottom = std::min(screen.y + screen.height, y + height);
  return right - left >= reachable && bottom - top >= reachable;
}

}  // namespace

std::string windowStateToJson(const WindowState& state) {
  nlohmann::ordered_json object;
  object["width"] = state.width;
  object["height"] = state.height;
  if (state.x) object["x"] = *state.x;
  if (state.y) object["y"] = *state.y;
  object["maximized"] = state.maximized;
  object["fullscreen"] = state.fullscreen;
  object["visible"] = state.visible;
  object["decorations"] = state.decorations;
  return object.dump();
}

std::optional<WindowState> windowStateFromJson(std::string_view text) {
  // The false turns exceptions off, so broken text gives a discarded value instead.
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  WindowState state;
  // The default stands in first and the minimum applies after it, so a stored width of -5 ends as
  // the minimum.
  state.width = std::max(Identity::minimumWidth, intField(object, "width").value_or(Identity::windowWidth));
  state.height = std::max(Identity::minimumHeight, intField(object, "height").value_or(Identity::windowHeight));
  state.x = intField(object, "x");
  state.y = intField(object, "y");
  // One coordinate alone gives no position, so a missing one drops both.
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  state.maximized = boolField(object, "maximized", false);
  state.fullscreen = boolField(object, "fullscreen", false);
  state.visible = boolField(object, "visible", true);
  state.decorations = boolField(object, "decorations", true);
  return state;
}

WindowState windowStateToOpen(const std::optional<WindowState>& remembered, const std::vector<ScreenArea>& screens) {
  WindowState state;
  state.width = Identity::windowWidth;
  state.height = Identity::windowHeight;
  if (!remembered) return state;
  state = *remembered;
  // A window hidden when it was closed would reopen as an invisible program; it always opens visible.
  state.visible = true;
  if (state.x && state.y) {
    // With an empty screen list this is false and the position is dropped, while size and flags
    // are kept.
    const bool onScreen = std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
      return overlaps(screen, *state.x, *state.y, state.width, state.height);
    });
    if (!onScreen) state.x = state.y = std::nullopt;
  }
  return state;
}

}  // namespace kelmarn::shell
