#include "engine/session/equipment_commands.h"

#include <string>

#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

constexpr double kMaxId = 9007199254740991.0;

}  // namespace

void addEquipmentCommands(CommandTable& table, EquipmentParts p) {
  const std::vector<std::string_view> kinds = {"weapon", "tool"};
  std::vector<std::string_view> types;
  for (const ItemRecipe& r : kWeaponRecipes) types.push_back(r.type);
  for (const ItemRecipe& r : kToolRecipes) types.push_back(r.type);
  std::vector<std::string_view> qualities(kQualityNames.begin(), kQualityNames.end());
  const auto keeper = [p](const std::string& kind) -> StationCrafting& {
    return kind == "weapon" ? p.weaponCrafting : p.toolCrafting;
  };
  // The count must be a finite number (the table refuses anything else); below 1, or a station that does
  // not make the type, the order is not made.
  table.add({"addStationOrder", "queue weapons or tools of a type at a station: stationId, kind, type, count",
             {{.name = "stationId", .kind = ParamKind::Integer, .min = 0, .max = kMaxId},
              {.name = "kind", .kind = ParamKind::String, .choices = kinds},
              {.name = "type", .kind = ParamKind::String, .choices = types},
              {.name = "count", .kind = ParamKind::Number, .min = -1e15, .max = 1e15}}},
            [keeper](const CommandArgs& args) {
              const CraftOrder* order =
                  keeper(*args.text("kind")).addOrder(*args.number("stationId"), *args.text("type"), *args.number("count"));
              if (order == nullptr) {
                return CommandResult{"not queued: no such station, another station's recipe, or a count below 1", {}, {{"ok", false}}};
              }
              return CommandResult{"queued " + formatJsNumber(order->requestedOutput) + " " + *args.text("type"),
                                   {{"orderId", order->id}, {"taskId", order->taskId}},
                                   {{"ok", true}}};
            });
  table.add({"cancelStationOrder", "cancel a weapon or tool order by its id, freeing the colonists working it",
             {{.name = "kind", .kind = ParamKind::String, .choices = kinds},
              {.name = "id", .kind = ParamKind::Integer, .min = 0, .max = kMaxId}}},
            [keeper](const CommandArgs& args) {
              const bool ok = keeper(*args.text("kind")).cancelOrder(*args.number("id"));
              return CommandResult{ok ? "order cancelled" : "no such order", {}, {{"ok", ok}}};
            });
  table.add({"moveStationOrder", "move a station's order up (step -1) or down (step 1) among its weapon and tool orders",
             {{.name = "stationId", .kind = ParamKind::Integer, .min = 0, .max = kMaxId},
              {.name = "kind", .kind = ParamKind::String, .choices = kinds},
              {.name = "orderId", .kind = ParamKind::Integer, .min = 0, .max = kMaxId},
              {.name = "step", .kind = ParamKind::Integer, .min = -1e6, .max = 1e6}}},
            [keeper](const CommandArgs& args) {
              const std::string kind = *args.text("kind");
              const bool ok = keeper(kind).moveOrder(*args.number("stationId"), *args.number("orderId"),
                                                     *args.number("step"), &keeper(kind == "weapon" ? "tool" : "weapon"));
              return CommandResult{ok ? "order moved" : "no such order or neighbour", {}, {{"ok", ok}}};
            });
  table.add({"dropTool", "lay a held tool on the ground under its holder; whoever needs it next comes for it",
             {{.name = "id", .kind = ParamKind::Integer, .min = 0, .max = kMaxId}}},
            [p](const CommandArgs& args) {
              const bool ok = p.logistics.dropTool(*args.number("id"));
              return CommandResult{ok ? "tool dropped" : "nobody holds that tool", {}, {{"ok", ok}}};
            });
  // Developer: a station at once, without its blueprint.
  table.add({"placeStation", "developer: place a bench or forge on a tile, facing n, e, s or w",
             {{.name = "type", .kind = ParamKind::String, .choices = {"bench", "forge"}},
              {.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 1e6},
              {.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 1e6},
              {.name = "orientation", .kind = ParamKind::String, .required = false, .choices = {"n", "e", "s", "w"}}}},
            [p](const CommandArgs& args) {
              const Station* s = p.stations.placeStation(*stationTypeFromName(*args.text("type")),
                                                         static_cast<std::int32_t>(*args.number("x")),
                                                         static_cast<std::int32_t>(*args.number("y")),
                                                         facingFromName(args.text("orientation").value_or("n")).value_or(Facing::North));
              if (s == nullptr) return CommandResult{"no station placed there", {}, {{"ok", false}}};
              return CommandResult{"placed", {{"id", s->id}}, {{"ok", true}}};
            });
  // Developer: an item on the ground at a tile, full (or the given) durability.
  table.add({"grantItem", "developer: lay a weapon or tool of a type and quality on a tile",
             {{.name = "type", .kind = ParamKind::String, .choices = types},
              {.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 1e6},
              {.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 1e6},
              {.name = "quality", .kind = ParamKind::String, .required = false, .choices = qualities},
              {.name = "durability", .kind = ParamKind::Number, .required = false, .min = 0, .max = 1e6}}},
            [p](const CommandArgs& args) {
              const std::string type = *args.text("type");
              const Tile at{static_cast<std::int32_t>(*args.number("x")), static_cast<std::int32_t>(*args.number("y"))};
              if (!p.world.inBounds(at.x, at.y)) return CommandResult{"outside the world", {}, {{"ok", false}}};
              const Quality quality = qualityFromName(args.text("quality").value_or("sturdy")).value_or(Quality::Sturdy);
              ItemList& list = recipeIndex(ItemKind::Weapon, type) ? p.weapons : p.tools;
              const Item* item = list.spawn(type, quality, args.number("durability"), 0, std::nullopt, ItemLocation::ground(at));
              return CommandResult{"granted " + type, {{"id", item->id}}, {{"ok", true}}};
            });
}

}  // namespace kelmarn
