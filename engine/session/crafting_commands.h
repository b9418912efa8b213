#pragma once
// Material orders as commands: the craft menu's "Make" (an order for timber or stone blocks) and the work
// panel's cancel of an order.

#include "engine/economy/material_crafting.h"
#include "engine/session/command_table.h"

namespace kelmarn {

void addCraftingCommands(CommandTable& table, MaterialCrafting& crafting);

}  // namespace kelmarn
