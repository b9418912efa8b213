#pragma once
// The desktop program's own logic, the same on every platform: the window-state memory, the commands
// (run off the window's thread), the close flow with its timeout, the image clipboard, the updater and
// the restart.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/src/app/web_window.h"
#include "shell/src/core/close_flow.h"
#include "shell/src/core/commands.h"
#include "shell/src/core/file_store.h"
#include "shell/src/core/updater.h"

namespace kelmarn::shell {

struct ProcessControl {
  // Ends the whole program at once with an exit code (from any thread).
  std::function<void(int)> exitNow;
  // Replaces this process with a fresh start of the program file. Returns only on failure, with its text.
  std::function<std::string()> restart;
  // How the close timeout waits; empty: it sleeps.
  QuitTimeout::Sleep wait;
};

class Program {
 public:
  Program(WebWindow& window, FileStore& files, Updater& updater, std::filesystem::path programFile,
          ProcessControl process);

  // Opens the window where it was last closed and starts loading the page.
  void start();

  // The names the page may call: the seven commands and the platform functions.
  static bool isAllowed(std::string_view name);

 private:
  void handle(PageMessage message, Reply reply);
  void requestClose();
  void saveWindowState();
  void runOffThread(std::function<CommandOutcome()> work, Reply reply);
  CommandOutcome checkForUpdate();
  CommandOutcome downloadUpdate();
  CommandOutcome installUpdate();
  CommandOutcome writeClipboardImage(const PageMessage& message);

  WebWindow& window_;
  FileStore& files_;
  Updater& updater_;
  std::filesystem::path programFile_;
  ProcessControl process_;
  CommandSet commands_;
  QuitTimeout timeout_;
  CloseFlow closeFlow_;

  std::mutex updateMutex_;
  std::optional<UpdateOffer> offer_;
  std::optional<std::vector<std::uint8_t>> verifiedPackage_;
};

}  // namespace kelmarn::shell
