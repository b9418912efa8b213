#pragma once
// The seven commands the page calls over the command channel: save_read, save_write, save_clear,
// save_backup, tutorial_read, tutorial_write and quit. Arguments come by name in a JSON object; each
// command answers a JSON value (text or null) or fails with an error text.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/src/core/file_store.h"

namespace kelmarn::shell {

struct CommandOutcome {
  bool ok = true;
  nlohmann::json value;  // null for commands without a result
  std::string error;     // the error text when !ok

  static CommandOutcome success(nlohmann::json value) { return {true, std::move(value), {}}; }
  static CommandOutcome failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// A command accepted where requests arrive; it holds its place on the files it touches so that
// commands run on other threads still change each file in arrival order.
struct AdmittedCommand {
  std::string name;
  nlohmann::json arguments;
  FileTurn turn;
};

class CommandSet {
 public:
  // endProgram is called by `quit` once the file commands admitted before it have finished (or the
  // wait for them ran out), with exit code 0.
  CommandSet(FileStore& files, std::function<void(int)> endProgram,
             std::chrono::milliseconds quitWaitLimit = std::chrono::seconds(5));

  static bool isCommand(std::string_view name);

  // Call on the thread where requests arrive, in arrival order.
  AdmittedCommand admit(std::string name, nlohmann::json arguments);
  // May run on any thread.
  CommandOutcome run(AdmittedCommand command);

 private:
  CommandOutcome runFileCommand(const std::string& name, const nlohmann::json& arguments);

  FileStore& files_;
  std::function<void(int)> endProgram_;
  std::chrono::milliseconds quitWaitLimit_;
};

}  // namespace kelmarn::shell
