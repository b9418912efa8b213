#pragma once
// Commands for staying alive: the player's fire and torch settings, torches in hand and bed assignments,
// and the developer controls that place finished fires, beds and wall torches and set a colonist's meters.
// Refusals (an unknown id, a site that does not fit) are results with "ok": false and change nothing.

#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/beds.h"
#include "engine/economy/fires.h"
#include "engine/economy/stocking.h"
#include "engine/economy/torches.h"
#include "engine/session/command_table.h"

namespace kelmarn {

struct HearthParts {
  World& world;
  std::vector<Colonist>& colonists;
  Fires& fires;
  Beds& beds;
  Torches& torches;
  Stocking& stocking;
};

void addHearthCommands(CommandTable& table, HearthParts parts);

}  // namespace kelmarn
