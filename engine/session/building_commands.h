#pragma once
// Construction as commands: placing one blueprint of any kind (with the first failing rule as its
// reason), a run of walls, palisades or floors, an area of roofs, cancelling a blueprint or a building
// group ("build:x,y", "build:group:N", through the work panel's cancelGroup), opening and closing a gate,
// the destroy mark ("demolish": the mark's job id, or 0), and the blueprint at a tile for the console and
// scripts.

#include <optional>
#include <string>
#include <string_view>

#include "engine/economy/building.h"
#include "engine/economy/demolition.h"
#include "engine/session/command_table.h"

namespace kelmarn {

void addBuildingCommands(CommandTable& table, Building& building, Demolition& demolition, World& world);

// The work panel's cancel of a building group: nothing for an id that is not a building group's, else
// whether something was cancelled.
std::optional<bool> cancelBuildGroup(Building& building, std::string_view id);

}  // namespace kelmarn
