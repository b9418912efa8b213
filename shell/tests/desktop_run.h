#pragma once
// Running the real desktop program under the test's X server: finding, moving, typing into and closing
// its window as a window manager and a player would, and waiting for its output and its end.
// Include this header last: Xlib's macros (None, Bool, Status) would break headers after it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/tests/test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kelmarn::shell::testing {

using Clock = std::chrono::steady_clock;
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// A connection to the test's X server, to find, move and close the program's window as a window
// manager would.
class Display {
 public:
  Display() : display_(XOpenDisplay(nullptr)) {}
  ~Display() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool open() const { return display_ != nullptr; }

  std::optional<Window> findWindow(const char* title) {
    return search(DefaultRootWindow(display_), title);
  }

  void moveResize(Window window, const Geometry& g) {
    XMoveResizeWindow(display_, window, g.x, g.y, static_cast<unsigned>(g.width), static_cast<unsigned>(g.height));
    XSync(display_, False);
  }

  Geometry geometry(Window window) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
    return Geometry{x, y, static_cast<int>(width), static_cast<int>(height)};
  }

  // A key press and release as the player's keyboard gives it, to the window holding the focus.
  void pressKey(Window window, KeySym key) {
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

  // The targets the clipboard's owner offers ("image/png", …), asked as a pasting program asks; empty when
  // nobody owns the clipboard or no answer comes in time.
  std::vector<std::string> clipboardTargets(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display_, "TARGETS", False);
    const Atom property = XInternAtom(display_, "KELMARN_TEST_TARGETS", False);
    if (XGetSelectionOwner(display_, clipboard) == 0) return {};
    const Window requestor = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display_, clipboard, targets, property, requestor, CurrentTime);
    XFlush(display_);
    std::vector<std::string> names;
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      XEvent event{};
      if (XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &event) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      if (event.xselection.property == 0) break;
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display_, requestor, property, 0, 4096, True, AnyPropertyType, &type, &format, &count, &after, &data);
      if (data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
          char* name = XGetAtomName(display_, atoms[i]);
          if (name != nullptr) {
            names.emplace_back(name);
            XFree(name);
          }
        }
      }
      if (data != nullptr) XFree(data);
      break;
    }
    XDestroyWindow(display_, requestor);
    XSync(display_, False);
    return names;
  }

  // The close button of a window manager: a WM_DELETE_WINDOW message.
  void askToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

 private:
  std::optional<Window> search(Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name != nullptr) {
      // GTK also names its hidden group-leader window after the program; only a shown window counts.
      XWindowAttributes attributes{};
      const bool shown = XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
      const bool match = shown && std::strcmp(name, title) == 0;
      XFree(name);
      if (match) return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) found = search(children[i], title);
    if (children != nullptr) XFree(children);
    return found;
  }

  ::Display* display_;
};

// One run of the program with its own data folder and its output in a file.
class ProgramRun {
 public:
  ProgramRun(const std::string& program, const std::filesystem::path& dataHome, const std::filesystem::path& output)
      : output_(output) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
      ::setenv("KELMARN_CONSOLE_TO_STDOUT", "1", 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (pid_ > 0 && !exitStatus_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  std::string output() const { return readText(output_); }

  bool waitForOutput(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (output().find(text) != std::string::npos) return true;
      if (exited(std::chrono::milliseconds(0))) return output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Waits for the program to end; true when it did within the limit.
  bool exited(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!exitStatus_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exitStatus_ = status;
        break;
      }
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  int exitCode() const { return exitStatus_ && WIFEXITED(*exitStatus_) ? WEXITSTATUS(*exitStatus_) : -1; }
  pid_t pid() const { return pid_; }

 private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
};

inline int count(const std::string& text, const std::string& part) {
  int found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

inline std::optional<Window> waitForWindow(Display& display) {
  for (int tries = 0; tries < 100; ++tries) {
    if (auto window = display.findWindow("Kelmarn")) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace kelmarn::shell::testing
