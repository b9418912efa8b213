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

#include "shell/tests/desktop_run.h"

namespace kelmarn::shell {
namespace {

using Clock = std::chrono::steady_clock;
using testing::count;
using testing::Display;
using testing::Geometry;
using testing::ProgramRun;
using testing::readText;
using testing::secondsSince;
using testing::TempFolder;
using testing::waitForWindow;
using testing::writeText;

std::string appPath;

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
    ProgramRun run(appPath, scratch.path(), scratch.path() / "first.txt");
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
    ProgramRun run(appPath, scratch.path(), scratch.path() / "second.txt");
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
  ProgramRun run(appPath, scratch.path(), scratch.path() / "silent.txt");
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
  ProgramRun run(appPath, scratch.path(), scratch.path() / "restart.txt");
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
