#pragma once
// Tools and weapons as commands: the station window's orders (queue, cancel, move up or down), the card's
// "Drop" of a held tool, and developer grants of an item (on a tile, at a station or on a rack), a station on
// a tile, and a weapon staged for repair.

#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/equipment.h"
#include "engine/economy/equipment_logistics.h"
#include "engine/economy/racks.h"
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
  Racks& racks;
};

void addEquipmentCommands(CommandTable& table, EquipmentParts parts);

}  // namespace kelmarn
