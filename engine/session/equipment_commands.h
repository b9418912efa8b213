#pragma once
// Tools and weapons as commands: the station window's orders (queue, cancel, move up or down), the card's
// "Drop" of a held tool, and developer grants of an item or a station on a tile.

#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/equipment.h"
#include "engine/economy/equipment_logistics.h"
#include "engine/economy/station_crafting.h"
#include "engine/session/command_table.h"

namespace kelmarn {

struct EquipmentParts {
  const World& world;
  std::vector<Colonist>& colonists;
  ItemList& weapons;
  ItemList& tools;
  StationCrafting& weaponCrafting;
  StationCrafting& toolCrafting;
  EquipmentLogistics& logistics;
  Stations& stations;
};

void addEquipmentCommands(CommandTable& table, EquipmentParts parts);

}  // namespace kelmarn
