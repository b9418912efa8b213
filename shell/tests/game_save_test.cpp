// The real game page (its test build) inside the real program, under Xvfb and dbus-run-session: the
// player presses Play and closes the window; the page saves before the program ends, well inside the
// close timeout, and the next start resumes exactly that game.
//
//   kelmarn_game_save_test --app <path of kelmarn_game_test_app>

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "shell/tests/desktop_run.h"

namespace kelmarn::shell {
namespace {

using Clock = std::chrono::steady_clock;
using testing::Display;
using testing::ProgramRun;
using testing::readText;
using testing::secondsSince;
using testing::TempFolder;
using testing::waitForWindow;

std::string appPath;

// The page's ready line: "[kelmarn-test] ready resuming=<bool> day=<n> elapsed=<number>".
struct Ready {
  bool resuming = false;
  double elapsed = -1;
};

std::optional<Ready> readyLine(const std::string& output) {
  const std::string marker = "[kelmarn-test] ready resuming=";
  const std::size_t at = output.find(marker);
  if (at == std::string::npos) return std::nullopt;
  Ready ready;
  ready.resuming = output.compare(at + marker.size(), 4, "true") == 0;
  const std::size_t elapsed = output.find("elapsed=", at);
  if (elapsed == std::string::npos) return std::nullopt;
  ready.elapsed = std::stod(output.substr(elapsed + 8, 40));
  return ready;
}

class GameSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.open()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    folder = scratch.path() / "com.quillmarsh.kelmarn";
  }
  TempFolder scratch;
  std::filesystem::path folder;
  Display display;
};

TEST_F(GameSave, ClosingTheWindowSavesAndTheNextStartResumesThatGame) {
  // A player who has seen every tutorial tip: no tip holds game time after Play.
  std::filesystem::create_directories(folder);
  testing::writeText(folder / "tutorial.json",
                     R"({"dismissed":false,"completed":[],"seenTips":["welcome","first-hunger","winter-incoming",)"
                     R"("first-nightfall","first-wolf","first-weapon-break","first-tool-break","storage-full",)"
                     R"("first-station-built","first-death"],"tipsHistory":[]})");
  double savedElapsed = 0;
  {
    ProgramRun run(appPath, scratch.path(), scratch.path() / "first.txt");
    ASSERT_TRUE(run.waitForOutput("[kelmarn-test] ready", std::chrono::seconds(120))) << run.output();
    const auto ready = readyLine(run.output());
    ASSERT_TRUE(ready) << run.output();
    EXPECT_FALSE(ready->resuming);
    EXPECT_EQ(ready->elapsed, 60);
    const auto window = waitForWindow(display);
    ASSERT_TRUE(window);
    // The Play button has the keyboard focus once the game is ready.
    display.pressKey(*window, XK_Return);
    ASSERT_TRUE(run.waitForOutput("[kelmarn-test] play", std::chrono::seconds(30))) << run.output();
    std::this_thread::sleep_for(std::chrono::seconds(2));

    const auto closed = Clock::now();
    display.askToClose(*window);
    ASSERT_TRUE(run.exited(std::chrono::seconds(10))) << run.output();
    EXPECT_LT(secondsSince(closed), 4.0) << "the page saved and quit, not the five-second timeout";
    EXPECT_EQ(run.exitCode(), 0);
    ASSERT_TRUE(std::filesystem::exists(folder / "save.json")) << run.output();
    const auto save = nlohmann::json::parse(readText(folder / "save.json"));
    EXPECT_EQ(save["version"], 46);
    savedElapsed = save["clock"]["elapsed"].get<double>();
    EXPECT_GT(savedElapsed, 60) << "game time moved after Play";
  }
  const std::string firstSave = readText(folder / "save.json");
  {
    ProgramRun run(appPath, scratch.path(), scratch.path() / "second.txt");
    ASSERT_TRUE(run.waitForOutput("[kelmarn-test] ready", std::chrono::seconds(120))) << run.output();
    const auto ready = readyLine(run.output());
    ASSERT_TRUE(ready) << run.output();
    EXPECT_TRUE(ready->resuming) << run.output();
    EXPECT_EQ(ready->elapsed, savedElapsed);
    const auto window = waitForWindow(display);
    ASSERT_TRUE(window);
    // Closed before Play: nothing new to save, and the program still ends at once.
    const auto closed = Clock::now();
    display.askToClose(*window);
    ASSERT_TRUE(run.exited(std::chrono::seconds(10))) << run.output();
    EXPECT_LT(secondsSince(closed), 4.0);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(readText(folder / "save.json"), firstSave);
  }
}

// F2 in the program: the page draws, copies the canvas and hands its pixels to the program, which puts
// an image of the canvas's size on the clipboard.
TEST_F(GameSave, F2PutsAnImageOfTheCanvasOnTheClipboard) {
  std::filesystem::create_directories(folder);
  testing::writeText(folder / "tutorial.json",
                     R"({"dismissed":false,"completed":[],"seenTips":["welcome","first-hunger","winter-incoming",)"
                     R"("first-nightfall","first-wolf","first-weapon-break","first-tool-break","storage-full",)"
                     R"("first-station-built","first-death"],"tipsHistory":[]})");
  ProgramRun run(appPath, scratch.path(), scratch.path() / "screenshot.txt");
  ASSERT_TRUE(run.waitForOutput("[kelmarn-test] ready", std::chrono::seconds(120))) << run.output();
  const auto window = waitForWindow(display);
  ASSERT_TRUE(window);
  display.pressKey(*window, XK_Return);
  ASSERT_TRUE(run.waitForOutput("[kelmarn-test] play", std::chrono::seconds(30))) << run.output();
  display.pressKey(*window, XK_F2);
  ASSERT_TRUE(run.waitForOutput("[kelmarn-test] screenshot ", std::chrono::seconds(30))) << run.output();
  const std::string output = run.output();
  const std::size_t at = output.find("[kelmarn-test] screenshot ") + 26;
  const int width = std::stoi(output.substr(at));
  const int height = std::stoi(output.substr(output.find('x', at) + 1));
  const auto size = display.geometry(*window);
  EXPECT_EQ(width, size.width);
  EXPECT_EQ(height, size.height);
  const auto targets = display.clipboardTargets();
  EXPECT_NE(std::find(targets.begin(), targets.end(), "image/png"), targets.end()) << targets.size() << " targets";
  display.askToClose(*window);
  ASSERT_TRUE(run.exited(std::chrono::seconds(10))) << run.output();
}

}  // namespace
}  // namespace kelmarn::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--app") kelmarn::shell::appPath = argv[i + 1];
  }
  if (kelmarn::shell::appPath.empty()) {
    std::fprintf(stderr, "usage: kelmarn_game_save_test --app <program>\n");
    return 2;
  }
  // The web view's helper processes outlive the program by a moment; as their subreaper this test
  // waits for them.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const int result = RUN_ALL_TESTS();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = ::waitpid(-1, nullptr, WNOHANG);
    if (done < 0) break;
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return result;
}
