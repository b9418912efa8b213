/*
 * Registers two commands on a table, one that makes a material order and one that cancels it by
 * id. Each handler passes its arguments to the crafting object and turns the outcome into a
 * message and an ok flag. The handlers hold that object by reference, so it must outlive them, and
 * they dereference arguments untested because the table checks them first.
 */
#include "engine/session/crafting_commands.h"

#include <string>
#include <vector>

#include "engine/core/json_writer.h"

namespace kelmarn {

void addCraftingCommands(CommandTable& table, MaterialCrafting& crafting) {
  std::vector<std::string_view> recipes;
  // Choices come from the recipe table, so the command accepts exactly the keys listed there.
  for (const MaterialRecipeInfo& r : kMaterialRecipes) recipes.push_back(r.key);
  // The count must be a finite number (the table refuses anything else); below 1 the order is not made.
  table.add({"addMaterialOrder", "order timber (\"TIMBER\", from wood) or stone blocks (\"BLOCK\", from stone)",
             {{.name = "recipe", .kind = ParamKind::String, .choices = recipes},
              {.name = "count", .kind = ParamKind::Number, .min = -1e15, .max = 1e15}}},
            [&crafting](const CommandArgs& args) {
              const MaterialOrder* order = crafting.addOrder(*args.text("recipe"), *args.number("count"));
              // A count of 0.5 passes the table's range and ends here, as a reply instead of a
              // throw.
              if (order == nullptr) return CommandResult{"the count must be at least 1", {}, {{"ok", false}}};
              return CommandResult{"ordered " + formatJsNumber(order->requestedOutput) + " " + *args.text("recipe"),
                                   {{"orderId", order->id}, {"taskId", order->taskId}},
                                   {{"ok", true}}};
            });
  table.add({"cancelMaterialOrder", "cancel a material order, freeing the colonists working it",
             {{.name = "id", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0}}},
            [&crafting](const CommandArgs& args) {
              const bool ok = crafting.cancelOrder(*args.number("id"));
              return CommandResult{ok ? "order cancelled" : "no such order", {}, {{"ok", ok}}};
            });
}

}  // namespace kelmarn
