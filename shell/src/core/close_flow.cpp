#include "shell/src/core/close_flow.h"

#include <utility>

namespace kelmarn::shell {

CloseFlow::CloseFlow(Actions actions) : actions_(std::move(actions)) {}

bool CloseFlow::requestClose() {
  if (requested_) return true;
  requested_ = true;
  if (actions_.saveWindowState) actions_.saveWindowState();
  if (actions_.sendSaveAndQuit) actions_.sendSaveAndQuit();
  if (actions_.startTimeout) actions_.startTimeout();
  return true;
}

QuitTimeout::QuitTimeout(Sleep sleep, std::function<void(int)> endProgram)
    : sleep_(std::move(sleep)), endProgram_(std::move(endProgram)) {}

QuitTimeout::~QuitTimeout() {
  // The program itself ends from the timeout thread or from `quit` while it sleeps, so this only runs
  // where the sleep is a pretend one (tests), and waiting for the thread keeps it from outliving us.
  join();
}

void QuitTimeout::start() {
  if (started_.exchange(true)) return;
  thread_ = std::thread([sleep = sleep_, endProgram = endProgram_] {
    sleep(limit);
    endProgram(0);
  });
}

void QuitTimeout::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace kelmarn::shell
