#pragma once
// Farming as commands: the placement preview, placing a plot, plot orders, the work panel's cancel of a
// group (a planned plot "farm:x,y", a farm order "sow:all", "harvest:all", "clear:all", a building group
// "build:x,y" or "build:group:N", or a task id), and
// a plot's fields for the card and for scripts.

#include <functional>
#include <optional>
#include <string_view>

#include "engine/economy/farming.h"
#include "engine/economy/job_queue.h"
#include "engine/session/command_table.h"

namespace kelmarn {

struct FarmingParts {
  Farming& farming;
  JobQueue& queue;
  // The build tool's placement test: stockpile tiles, fires and beds.
  Farming::IsBlocked isBlocked;
  // The work panel's cancel of the other group kinds ("build:…"): nothing when the id is not theirs, else
  // whether something was cancelled.
  std::function<std::optional<bool>(std::string_view)> cancelOther;
};

void addFarmingCommands(CommandTable& table, FarmingParts parts);

}  // namespace kelmarn
