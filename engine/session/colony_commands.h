#pragma once
// The colony's commands: the player's storage and work-panel actions and the developer controls that
// hand out goods, drop piles and queue test jobs. Each acts on the components it is given; ids that name
// nothing answer "ok": false and change nothing.

#include <functional>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/storage.h"
#include "engine/session/command_table.h"

namespace kelmarn {

struct ColonyParts {
  World& world;
  std::vector<Colonist>& colonists;
  JobQueue& queue;
  Storage& storage;
  GroundPiles& piles;
};

// Work time of a test job of a type (the job-type table's time; 15 for a chop).
double testJobDuration(std::string_view type) noexcept;
// The good a test job of a type loads into its worker's carry.
Good testJobGood(std::string_view type) noexcept;
// The completion handler of a developer test task: loads the yield into the worker's carry (food also
// counts as gathered by the colony).
Job::OnComplete testJobHandler(Storage& storage, std::string type, double yield);

void addColonyCommands(CommandTable& table, ColonyParts parts);

}  // namespace kelmarn
