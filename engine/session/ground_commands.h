#pragma once
// The ground's commands: reads of the wear and the berry regrowth sites, the developer's treadWear, which
// walks wear into a straight line of tiles as if colonists had trodden it, and the developer's
// setColumnHeight, the console's dig: one column raised or lowered to a whole height.

#include "engine/session/command_table.h"
#include "engine/world/foraging.h"
#include "engine/world/grid.h"
#include "engine/world/ground_wear.h"

namespace kelmarn {

// The tiles of the straight line from (x1, y1) to (x2, y2), from the first end (Bresenham).
std::vector<Tile> lineTiles(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

void addGroundCommands(CommandTable& table, World& world, GroundWear& wear, const Foraging& foraging);

}  // namespace kelmarn
