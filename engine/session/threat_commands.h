#pragma once
// Commands of the home flag and the wolves: moving the flag, calling and ending a rally, and the developer
// controls that bring a wolf or a newcomer at once. Refusals (a tile that is off the map or not walkable,
// no entry tile for a newcomer) are results with "ok": false and change nothing.

#include "engine/session/command_table.h"

namespace kelmarn {

class Simulation;

void addThreatCommands(CommandTable& table, Simulation& sim);

}  // namespace kelmarn
