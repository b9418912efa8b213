#pragma once
// Farming as commands: the placement preview, placing a plot, plot orders, the work panel's cancel of a
// group (a planned plot "farm:x,y", a farm order "sow:all", "harvest:all", "clear:all", or a task id), and
// a plot's fields for the card and for scripts.

#include "engine/economy/farming.h"
#include "engine/economy/job_queue.h"
#include "engine/session/command_table.h"

namespace kelmarn {

struct FarmingParts {
  Farming& farming;
  JobQueue& queue;
  // The build tool's placement test: stockpile tiles, fires and beds.
  Farming::IsBlocked isBlocked;
};

void addFarmingCommands(CommandTable& table, FarmingParts parts);

}  // namespace kelmarn
