/*
 * Checks that closing the window is held back while the page saves, and that a timeout ends the
 * program if the page stays silent. CloseFlow gets callbacks that record what was done and in
 * which order; QuitTimeout gets its sleep and its exit as functions, so the five seconds pass at
 * once and the test process lives on. The last test joins both.
 */
#include "shell/src/core/close_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmarn::shell {
namespace {

TEST(CloseFlow, FirstCloseSavesStateTellsThePageAndStartsTheTimeoutOnce) {
  std::vector<std::string> done;
  CloseFlow flow(CloseFlow::Actions{
      [&] { done.push_back("window state"); },
      [&] { done.push_back("save-and-quit"); },
      [&] { done.push_back("timeout"); },
  });
  EXPECT_FALSE(flow.closeRequested());
  EXPECT_TRUE(flow.requestClose()) << "the close is held back";
  EXPECT_TRUE(flow.requestClose()) << "a second quick close is held back too";
  EXPECT_TRUE(flow.requestClose());
  EXPECT_TRUE(flow.closeRequested());
  // Three requests leave one entry per action, in this order: state saved, page told, timeout
  // started.
  EXPECT_EQ(done, (std::vector<std::string>{"window state", "save-and-quit", "timeout"}));
}

// A pretend clock: sleeping advances it at once.
struct PretendClock {
  // Atomic because the timeout's thread advances it while the test owns it.
  std::atomic<long long> now{0};
  void sleep(std::chrono::milliseconds wait) { now += wait.count(); }
};

TEST(QuitTimeout, EndsTheProgramWithCodeZeroAfterFiveSeconds) {
  PretendClock clock;
  // Starts at -1 because 0 is the exit code expected, so "not ended" stays distinguishable.
  std::atomic<int> endedWith{-1};
  std::atomic<long long> endedAt{-1};
  std::atomic<int> ends{0};
  QuitTimeout timeout([&](std::chrono::milliseconds wait) { clock.sleep(wait); },
                      [&](int code) {
                        endedWith = code;
                        endedAt = clock.now.load();
                        ++ends;
                      });
  timeout.start();
  timeout.start();  // a second start does not make a second thread
  // The results are read only after the join, when the timeout's thread has finished.
  timeout.join();
  EXPECT_EQ(endedWith, 0);
  EXPECT_EQ(endedAt, 5000);
  EXPECT_EQ(ends, 1);
}

TEST(QuitTimeout, ThePageThatNeverAnswersStillEnds) {
  // The whole close path with a page that ignores the event: the timeout is what ends the program.
  PretendClock clock;
  std::atomic<int> endedWith{-1};
  QuitTimeout timeout([&](std::chrono::milliseconds wait) { clock.sleep(wait); },
                      [&](int code) { endedWith = code; });
  int events = 0;
  CloseFlow flow(CloseFlow::Actions{[] {}, [&] { ++events; }, [&] { timeout.start(); }});
  flow.requestClose();
  flow.requestClose();
  timeout.join();
  // The second request must not tell the page again.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(endedWith, 0);
  EXPECT_EQ(clock.now, 5000);
}

}  // namespace
}  // namespace kelmarn::shell
