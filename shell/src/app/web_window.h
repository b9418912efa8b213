#pragma once
// The window with its web view, as the rest of the program sees it. The GTK/WebKit version lives in
// gtk_web_window.cpp; another platform's web view goes behind this same interface.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/src/core/commands.h"
#include "shell/src/core/window_state.h"

namespace kelmarn::shell {

// One call from the page: the command's name and its named arguments.
struct PageMessage {
  std::string name;
  nlohmann::json arguments;
};

using Reply = std::function<void(CommandOutcome)>;

class WebWindow {
 public:
  struct Handlers {
    // Called on the window's thread for each message from the program's own page. The reply may be
    // called later from any thread.
    std::function<void(PageMessage, Reply)> onMessage;
    // A close of the window or an end request without an exit code; the window stays open.
    std::function<void()> onCloseRequest;
  };

  virtual ~WebWindow() = default;

  // Creates and shows the window in the given state and loads the start page.
  virtual void open(const WindowState& state, Handlers handlers) = 0;
  // The window's current state (normal size and position, and its flags).
  virtual WindowState state() const = 0;
  // The screens' areas, to check a remembered position against.
  virtual std::vector<ScreenArea> screens() const = 0;
  // Dispatches a named event with a JSON detail to the page. Window thread only.
  virtual void emit(std::string_view event, const nlohmann::json& detail) = 0;
  // Runs a task on the window's thread. Any thread.
  virtual void post(std::function<void()> task) = 0;
  // Puts an RGBA image on the clipboard. Window thread only.
  virtual void writeClipboardImage(const std::vector<std::uint8_t>& rgba, int width, int height) = 0;
  // Runs the event loop until end(); returns the exit code.
  virtual int run() = 0;
  // Ends the event loop with an exit code. Window thread only.
  virtual void end(int code) = 0;
};

}  // namespace kelmarn::shell
