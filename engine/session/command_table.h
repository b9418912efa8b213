#pragma once
// The one table of commands: every player action and every developer control is one named command with
// named, typed parameters. The interface, the developer console, the browser tests and headless scripts
// all run commands through this table, so they share the names and the checks. Arguments are checked
// against the declared parameters before a command runs: a bad call is refused with a CommandError that
// names the command and the reason, and changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"

namespace kelmarn {

class CommandError : public GameError {
 public:
  explicit CommandError(const std::string& message, bool wrongType = false)
      : GameError(message), wrongType_(wrongType) {}
  // An argument of the wrong type (a text where a number belongs), as against a value out of range: the
  // page's boundary answers it with TypeError.
  bool wrongType() const noexcept { return wrongType_; }

 private:
  bool wrongType_ = false;
};

enum class ParamKind { Number, Integer, String, Boolean };

struct CommandParam {
  std::string_view name;
  ParamKind kind = ParamKind::Number;
  bool required = true;
  // Inclusive bounds for numbers and integers.
  double min = -1e15;
  double max = 1e15;
  // The allowed texts of a string parameter; empty allows any text.
  std::vector<std::string_view> choices = {};
};

struct CommandDefinition {
  std::string_view name;
  std::string_view summary;
  std::vector<CommandParam> params;
};

// Arguments after checking: present values have the declared kind and lie in range.
class CommandArgs {
 public:
  explicit CommandArgs(const JsonValue& args) : args_(args) {}
  std::optional<double> number(std::string_view name) const;
  std::optional<std::string> text(std::string_view name) const;
  std::optional<bool> flag(std::string_view name) const;

 private:
  const JsonValue& args_;
};

struct CommandResult {
  std::string message;
  // Further numbers a caller may read (an id that was made, a count), in the order given.
  std::vector<std::pair<std::string, double>> numbers = {};
  // Yes/no answers (a command on an unknown id answers "ok": false), written after the numbers.
  std::vector<std::pair<std::string, bool>> flags = {};
  // Named texts (a band's name, a state), written last.
  std::vector<std::pair<std::string, std::string>> texts = {};
};

class CommandTable {
 public:
  using Run = std::function<CommandResult(const CommandArgs&)>;

  // Throws GameError for a name added twice (a programming error in the session's assembly).
  void add(CommandDefinition command, Run run);

  // Checks the arguments (a JSON object, or null for none) and runs the command; returns the result as
  // compact JSON text {"message": …, …numbers}. Throws CommandError "Unknown command: …" or
  // "<command>: <reason>" before the command runs.
  std::string run(std::string_view name, const JsonValue& args) const;

  // The checks of run without running: throws the same CommandError for a bad call.
  void check(std::string_view name, const JsonValue& args) const;

  // The table as JSON text: [{"name", "summary", "params": [{"name", "kind", "required", …}]}], in the
  // order commands were added.
  std::string describe() const;

  const std::vector<CommandDefinition>& definitions() const noexcept { return definitions_; }

 private:
  // The command's index after checking the call; throws CommandError.
  std::size_t checked(std::string_view name, const JsonValue& args) const;

  std::vector<CommandDefinition> definitions_;
  std::vector<Run> runs_;
};

std::string_view paramKindName(ParamKind kind) noexcept;

}  // namespace kelmarn
