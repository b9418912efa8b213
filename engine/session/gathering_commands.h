#pragma once
// The gathering marks as commands: the validity of tiles for a mark kind (the tool's preview), a marked
// rectangle or tile list for "forage" and "fishing", and one tile of a paint stroke for "chop" and "mine".

#include "engine/economy/gathering.h"
#include "engine/session/command_table.h"
#include "engine/world/grid.h"

namespace kelmarn {

void addGatheringCommands(CommandTable& table, const World& world, Gathering& gathering);

}  // namespace kelmarn
