/*
 * Adds the commands that change a colonist's settings to the command table. Each one has a name, a
 * help text, a parameter list and a handler that passes the arguments to the shared settings
 * object. The setter's true or false is turned into a message and an "ok" flag, so a refused value
 * is a result and not an error. The handlers hold the settings by reference, so that object must
 * outlive the table.
 */
#include "engine/session/settings_commands.h"

#include <limits>
#include <string>
#include <utility>

namespace kelmarn {
namespace {

// Used as a range of plus and minus this value, which lets every finite number through the range
// check.
constexpr double kAnyNumber = std::numeric_limits<double>::max();

// Picks one of two messages and repeats the outcome as the "ok" field, so a caller need not
// compare texts.
CommandResult answer(bool ok, std::string_view done, std::string_view refused) {
  return CommandResult{std::string(ok ? done : refused), {}, {{"ok", ok}}};
}

template <std::size_t N>
std::string listOf(const std::array<std::string_view, N>& values) {
  std::string out;
  // The separator goes in front of every value but the first, so "a" and "b" give "a, b".
  for (const std::string_view v : values) out += (out.empty() ? "" : ", ") + std::string(v);
  return out;
}

}  // namespace

void addSettingsCommands(CommandTable& table, ColonistSettings& settings, std::function<void()> onRenamed) {
  // The upper limit is 2^53 - 1. Up to there a double holds each whole number exactly, so two
  // different ids can't turn into the same one.
  const CommandParam id{.name = "id", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0};
  const CommandParam text{.name = "value", .kind = ParamKind::String};
  // The lists are checked by the settings, not by the table, so a value from an older page or a hand-made
  // script is answered as not applied rather than failing the call.
  static const std::string loadouts = "no such colonist, or a loadout other than " + listOf(kLoadouts);
  static const std::string stances = "no such colonist, or a stance other than " + listOf(kStances);
  static const std::string duties = "no such colonist, or a duty other than " + listOf(kDuties);

  table.add({"setLoadout", "the weapon a colonist arms itself with: auto, a weapon type or unarmed", {id, text}},
            [&settings](const CommandArgs& args) {
              // The names read here must be the ones declared in the parameter list, as the
              // results are dereferenced without a check.
              return answer(settings.setLoadout(*args.number("id"), *args.text("value")), "loadout set", loadouts);
            });
  table.add({"setStance", "whether a colonist fights a wolf or falls back to the home flag", {id, text}},
            [&settings](const CommandArgs& args) {
              return answer(settings.setStance(*args.number("id"), *args.text("value")), "stance set", stances);
            });
  table.add({"setDuty", "whether a colonist takes work; the job in hand finishes first", {id, text}},
            [&settings](const CommandArgs& args) {
              return answer(settings.setDuty(*args.number("id"), *args.text("value")), "duty set", duties);
            });
  table.add({"setNightShift", "let a colonist work on through the night until weary",
             {id, {.name = "value", .kind = ParamKind::Boolean}}},
            [&settings](const CommandArgs& args) {
              return answer(settings.setNightShift(*args.number("id"), *args.flag("value")), "shift set",
                            "no such colonist");
            });
  table.add({"setWorkPriority", "a colonist's priority for a work type: 0 never, 1 first, 2 normal, 3 last",
             // Any number is taken: one outside 0 to 3 is stored as 2, not refused.
             {id, {.name = "workType", .kind = ParamKind::String},
              {.name = "value", .kind = ParamKind::Number, .min = -kAnyNumber, .max = kAnyNumber}}},
            [&settings](const CommandArgs& args) {
              return answer(settings.setWorkPriority(*args.number("id"), *args.text("workType"), *args.number("value")),
                            "priority set", "no such colonist or work type");
            });
  table.add({"rename", "a colonist's name (trimmed, at most 24 characters; empty clears it)",
             {id, {.name = "text", .kind = ParamKind::String}}},
            [&settings, onRenamed = std::move(onRenamed)](const CommandArgs& args) {
              const bool ok = settings.rename(*args.number("id"), *args.text("text"));
              // The callback runs only after a rename that was applied, and it may be left empty:
              // calling an empty std::function would throw.
              if (ok && onRenamed) onRenamed();
              return answer(ok, "renamed", "no such colonist");
            });
}

}  // namespace kelmarn
