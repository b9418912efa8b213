#pragma once
// Holding the window open until the game has saved. Every close request (the window's close button, or
// a request to end the program that carries no exit code) is held back. The first one saves the window
// state, tells the page "kelmarn:save-and-quit" and starts the timeout that ends the program with code 0
// after 5 seconds if the page never calls `quit`. Later requests are only held back.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace kelmarn::shell {

class CloseFlow {
 public:
  struct Actions {
    std::function<void()> saveWindowState;
    std::function<void()> sendSaveAndQuit;
    std::function<void()> startTimeout;
  };

  explicit CloseFlow(Actions actions);

  // Always holds the close back (returns true: the caller must not close).
  bool requestClose();
  bool closeRequested() const { return requested_; }

 private:
  Actions actions_;
  bool requested_ = false;
};

// The background wait that ends the program when the page does not answer in time. It touches nothing
// but the exit. The sleep is passed in so tests run it on a pretend clock.
class QuitTimeout {
 public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;
  static constexpr std::chrono::milliseconds limit{5000};

  QuitTimeout(Sleep sleep, std::function<void(int)> endProgram);
  QuitTimeout(const QuitTimeout&) = delete;
  QuitTimeout& operator=(const QuitTimeout&) = delete;
  ~QuitTimeout();

  // Starts the thread; later calls do nothing.
  void start();
  // Waits for a started thread to end (tests; the program itself ends from inside the thread).
  void join();

 private:
  Sleep sleep_;
  std::function<void(int)> endProgram_;
  std::atomic<bool> started_{false};
  std::thread thread_;
};

}  // namespace kelmarn::shell
