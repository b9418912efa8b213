// The real program in a real window (run under Xvfb and dbus-run-session): it loads the packed test
// page, which calls every command from inside the web view; the test then closes the window the way a
// window manager does and checks the save-before-close flow, the exit code, the time it took, and that
// the next start reopens the window where it was.
//
//   kelmarn_window_test --app <path of kelmarn_window_test_app>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/tests/test_support.h"

// Xlib's macros (None, Bool, Status) would break the headers above, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kelmarn::shell {
namespace {

using Clock = std::chrono::steady_clock;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

std::string appPath;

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
  ProgramRun(const std::filesystem::path& dataHome, const std::filesystem::path& output) : output_(output) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
      ::setenv("KELMARN_CONSOLE_TO_STDOUT", "1", 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      ::execl(appPath.c_str(), appPath.c_str(), static_cast<char*>(nullptr));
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

int count(const std::string& text, const std::string& part) {
  int found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

std::optional<Window> waitForWindow(Display& display) {
  for (int tries = 0; tries < 100; ++tries) {
    if (auto window = display.findWindow("Kelmarn")) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class Window_ : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.open()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    folder = scratch.path() / "com.quillmarsh.kelmarn";
  }
  TempFolder scratch;
  std::filesystem::path folder;
  Display display;
};

TEST_F(Window_, PageSavesOnCloseAndTheWindowReopensWhereItWas) {
  const Geometry placed{50, 60, 1000, 700};
  {
    ProgramRun run(scratch.path(), scratch.path() / "first.txt");
    ASSERT_TRUE(run.waitForOutput("[kelmarn-test] commands done", std::chrono::seconds(90))) << run.output();
    const std::string output = run.output();
    EXPECT_EQ(count(output, "[kelmarn-test] FAIL"), 0) << output;
    EXPECT_NE(output.find("[kelmarn-test] commands done 0"), std::string::npos) << output;
    const auto window = waitForWindow(display);
    ASSERT_TRUE(window);
    const Geometry opened = display.geometry(*window);
    EXPECT_EQ(opened.width, 1280);
    EXPECT_EQ(opened.height, 800);
    display.moveResize(*window, placed);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Two quick closes: one save-and-quit event, one save, and a clean end well before the timeout.
    const auto closed = Clock::now();
    display.askToClose(*window);
    display.askToClose(*window);
    ASSERT_TRUE(run.exited(std::chrono::seconds(10))) << run.output();
    EXPECT_LT(secondsSince(closed), 3.0);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(count(run.output(), "[kelmarn-test] save-and-quit received"), 1) << run.output();
    EXPECT_EQ(readText(folder / "save.json"), "saved at quit");
    const auto state = nlohmann::json::parse(readText(folder / ".window-state.json"));
    EXPECT_EQ(state["width"], placed.width) << state;
    EXPECT_EQ(state["height"], placed.height) << state;
    EXPECT_EQ(state["x"], placed.x) << state;
    EXPECT_EQ(state["y"], placed.y) << state;
  }
  {
    ProgramRun run(scratch.path(), scratch.path() / "second.txt");
    ASSERT_TRUE(run.waitForOutput("[kelmarn-test] commands done", std::chrono::seconds(90))) << run.output();
    EXPECT_NE(run.output().find("[kelmarn-test] remembered kept 3"), std::string::npos)
        << "local storage and IndexedDB outlive the program\n" << run.output();
    const auto window = waitForWindow(display);
    ASSERT_TRUE(window);
    const Geometry reopened = display.geometry(*window);
    EXPECT_EQ(reopened.width, placed.width);
    EXPECT_EQ(reopened.height, placed.height);
    EXPECT_EQ(reopened.x, placed.x);
    EXPECT_EQ(reopened.y, placed.y);
    // An end request without an exit code (what a session logout sends) takes the same path.
    const auto closed = Clock::now();
    ::kill(run.pid(), SIGTERM);
    ASSERT_TRUE(run.exited(std::chrono::seconds(10))) << run.output();
    EXPECT_LT(secondsSince(closed), 3.0);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(count(run.output(), "[kelmarn-test] save-and-quit received"), 1) << run.output();
  }
}

TEST_F(Window_, APageThatNeverAnswersEndsAfterFiveSeconds) {
  std::filesystem::create_directories(folder);
  writeText(folder / "tutorial.json", "mode:silent");
  writeText(folder / "save.json", "the last autosave");
  ProgramRun run(scratch.path(), scratch.path() / "silent.txt");
  ASSERT_TRUE(run.waitForOutput("[kelmarn-test] silent", std::chrono::seconds(90))) << run.output();
  const auto window = waitForWindow(display);
  ASSERT_TRUE(window);
  const auto closed = Clock::now();
  display.askToClose(*window);
  ASSERT_TRUE(run.exited(std::chrono::seconds(15))) << run.output();
  const double took = secondsSince(closed);
  EXPECT_GE(took, 4.8);
  EXPECT_LT(took, 8.0);
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(readText(folder / "save.json"), "the last autosave");
  EXPECT_TRUE(std::filesystem::exists(folder / ".window-state.json"));
}

TEST_F(Window_, RestartReplacesTheProgramWithAFreshStart) {
  std::filesystem::create_directories(folder);
  writeText(folder / "tutorial.json", "mode:restart");
  ProgramRun run(scratch.path(), scratch.path() / "restart.txt");
  ASSERT_TRUE(run.waitForOutput("[kelmarn-test] restarted", std::chrono::seconds(90))) << run.output();
  EXPECT_FALSE(run.exited(std::chrono::milliseconds(0))) << "the same process runs on";
  EXPECT_TRUE(std::filesystem::exists(folder / ".window-state.json")) << "the window state was kept for the restart";
  const auto window = waitForWindow(display);
  ASSERT_TRUE(window);
  display.askToClose(*window);
  ASSERT_TRUE(run.exited(std::chrono::seconds(10))) << run.output();
  EXPECT_EQ(run.exitCode(), 0);
}

}  // namespace
}  // namespace kelmarn::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--app") kelmarn::shell::appPath = argv[i + 1];
  }
  if (kelmarn::shell::appPath.empty()) {
    std::fprintf(stderr, "usage: kelmarn_window_test --app <program>\n");
    return 2;
  }
  // The web view's helper processes outlive the program by a moment; as their subreaper this test
  // waits for them instead of leaving them to the X server's shutdown.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const int result = RUN_ALL_TESTS();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = ::waitpid(-1, nullptr, WNOHANG);
    if (done < 0) break;  // no children left
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return result;
}
