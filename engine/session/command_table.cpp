/*
 * Holds the session's commands and puts each call through the same checks before its function
 * runs. A call goes through checked, which finds the command by name, tests every argument given
 * against its declaration, then looks for required ones left out; only then is the function called
 * and its result written as JSON. Definitions and functions sit in two vectors that share an
 * index, which is what checked returns. Commands read their arguments through CommandArgs, where
 * an absent value comes back as an empty optional, and describe writes the declarations out for a
 * caller to read.
 */
#include "engine/session/command_table.h"

#include <cmath>

#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

// Never returns, so the checks below go on as if the tested condition held. The wrongType mark
// travels with the error to tell a value of the wrong kind from one that is merely unacceptable.
[[noreturn]] void refuse(std::string_view command, const std::string& reason, bool wrongType = false) {
  throw CommandError(std::string(command) + ": " + reason, wrongType);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

void checkParam(const CommandDefinition& command, const CommandParam& param, const JsonValue& value) {
  const std::string name(param.name);
  switch (param.kind) {
    case ParamKind::Number:
    case ParamKind::Integer: {
      const bool whole = param.kind == ParamKind::Integer;
      // The order matters: number() is read only once the value is known to be a number. Infinity
      // equals its own floor and NaN fails both range comparisons below, so neither would be
      // caught without isfinite. A 1.5 for an integer is refused here, but not marked as a wrong
      // type.
      if (!value.isNumber() || !std::isfinite(value.number()) || (whole && std::floor(value.number()) != value.number())) {
        refuse(command.name, name + " must be " + (whole ? "a whole number" : "a number"), !value.isNumber());
      }
      if (value.number() < param.min || value.number() > param.max) {
        refuse(command.name, name + " must be from " + formatJsNumber(param.min) + " to " + formatJsNumber(param.max));
      }
      break;
    }
    case ParamKind::String: {
      if (!value.isString()) refuse(command.name, name + " must be a text", true);
      if (param.choices.empty()) break;
      bool known = false;
      std::string list;
      for (const std::string_view choice : param.choices) {
        // The loop does not stop at a match, because it also builds the list for the message, such
        // as "wood/stone".
        known = known || choice == value.string();
        if (!list.empty()) list += "/";
        list += choice;
      }
      if (!known) refuse(command.name, name + " must be one of " + list + ", not " + quoted(value.string()));
      break;
    }
    case ParamKind::Boolean:
      if (!value.isBoolean()) refuse(command.name, name + " must be true or false", true);
      break;
  }
}

}  // namespace

std::string_view paramKindName(ParamKind kind) noexcept {
  switch (kind) {
    case ParamKind::Number: return "number";
    case ParamKind::Integer: return "integer";
    case ParamKind::String: return "string";
    case ParamKind::Boolean: return "boolean";
  }
  // Reached only by a value outside the four enumerators.
  return "number";
}

// Absent, null and differently typed values all give an empty optional, so a command can supply
// its default with value_or.
std::optional<double> CommandArgs::number(std::string_view name) const {
  const JsonValue* value = args_.find(name);
  if (value == nullptr || !value->isNumber()) return std::nullopt;
  return value->number();
}

std::optional<std::string> CommandArgs::text(std::string_view name) const {
  const JsonValue* value = args_.find(name);
  if (value == nullptr || !value->isString()) return std::nullopt;
  return value->string();
}

std::optional<bool> CommandArgs::flag(std::string_view name) const {
  const JsonValue* value = args_.find(name);
  if (value == nullptr || !value->isBoolean()) return std::nullopt;
  return value->boolean();
}

void CommandTable::add(CommandDefinition command, Run run) {
  // The name is checked before either vector grows, so a refused add leaves the two in step.
  for (const CommandDefinition& existing : definitions_) {
    if (existing.name == command.name) throw GameError("Command added twice: " + std::string(command.name));
  }
  definitions_.push_back(std::move(command));
  runs_.push_back(std::move(run));
}

std::size_t CommandTable::checked(std::string_view name, const JsonValue& args) const {
  std::size_t index = 0;
  while (index < definitions_.size() && definitions_[index].name != name) ++index;
  if (index == definitions_.size()) throw CommandError("Unknown command: " + quoted(name));
  const CommandDefinition& command = definitions_[index];

  // Null arguments are treated as an empty record, so a command with required parameters still
  // refuses them by name.
  static const JsonValue kNoArguments = JsonValue::makeObject({});
  const JsonValue& given = args.isNull() ? kNoArguments : args;
  if (!given.isObject()) refuse(command.name, "arguments must be a record of named values");
  // Given arguments are checked before missing ones, so a misspelt name is reported as unknown
  // even when a required argument is absent as well.
  for (const auto& [key, value] : given.members()) {
    const CommandParam* param = nullptr;
    for (const CommandParam& p : command.params) {
      if (p.name == key) param = &p;
    }
    if (param == nullptr) refuse(command.name, "unknown argument " + quoted(key));
    // A null stands for a left-out argument; a required one is refused below.
    if (value.isNull()) continue;
    checkParam(command, *param, value);
  }
  for (const CommandParam& p : command.params) {
    const JsonValue* value = given.find(p.name);
    if (p.required && (value == nullptr || value->isNull())) refuse(command.name, std::string(p.name) + " is required");
  }
  return index;
}

void CommandTable::check(std::string_view name, const JsonValue& args) const { checked(name, args); }

std::string CommandTable::run(std::string_view name, const JsonValue& args) const {
  const std::size_t index = checked(name, args);
  static const JsonValue kNoArguments = JsonValue::makeObject({});
  const CommandResult result = runs_[index](CommandArgs(args.isNull() ? kNoArguments : args));
  JsonWriter writer;
  writer.beginObject();
  // Keys are written in a fixed order, message, numbers, flags, texts, and callers that compare
  // the whole text rely on it.
  writer.key("message").string(result.message);
  for (const auto& [key, value] : result.numbers) writer.key(key).number(value);
  for (const auto& [key, value] : result.flags) writer.key(key).boolean(value);
  for (const auto& [key, value] : result.texts) writer.key(key).string(value);
  writer.endObject();
  return writer.take();
}

std::string CommandTable::describe() const {
  JsonWriter writer;
  writer.beginArray();
  for (const CommandDefinition& command : definitions_) {
    writer.beginObject();
    writer.key("name").string(command.name);
    writer.key("summary").string(command.summary);
    writer.key("params").beginArray();
    for (const CommandParam& p : command.params) {
      writer.beginObject();
      writer.key("name").string(p.name);
      writer.key("kind").string(paramKindName(p.kind));
      writer.key("required").boolean(p.required);
      // Bounds appear only for numeric kinds and choices only when there are some, so a text
      // parameter without "choices" accepts any text.
      if (p.kind == ParamKind::Number || p.kind == ParamKind::Integer) {
        writer.key("min").number(p.min);
        writer.key("max").number(p.max);
      }
      if (!p.choices.empty()) {
        writer.key("choices").beginArray();
        for (const std::string_view choice : p.choices) writer.string(choice);
        writer.endArray();
      }
      writer.endObject();
    }
    writer.endArray();
    writer.endObject();
  }
  writer.endArray();
  return writer.take();
}

}  // namespace kelmarn
