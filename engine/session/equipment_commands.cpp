/*
 * Adds the commands that queue, cancel and reorder station orders and drop held tools, and the
 * developer commands that place stations and make weapons or tools on the ground, at a station, in
 * a rack or staged for repair. The lists of choices, shared parameters and small lookups are built
 * first, and the handlers then copy the lookups they need. The table checks kinds, ranges and
 * choices before a handler runs, so handlers read required arguments without testing them. What
 * depends on the state of the game, such as an unknown id or a full rack, is answered with "ok":
 * false instead of a throw.
 */
#include "engine/session/equipment_commands.h"

#include <string>

#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

// 2^53 - 1: up to here a double holds every whole number exactly. Ids travel through the arguments
// as doubles, so a larger one could be rounded to another id.
constexpr double kMaxId = 9007199254740991.0;

}  // namespace

// Call this once for a table, since a name added twice throws. The handlers copy p, but the parts
// it refers to are not copied, so those must live as long as the table does.
void addEquipmentCommands(CommandTable& table, EquipmentParts p) {
  const std::vector<std::string_view> kinds = {"weapon", "tool"};
  // These are views, not copies. The table keeps them after this function returns, so the recipes'
  // type texts must outlive it.
  std::vector<std::string_view> types;
  for (const ItemRecipe& r : kWeaponRecipes) types.push_back(r.type);
  for (const ItemRecipe& r : kToolRecipes) types.push_back(r.type);
  std::vector<std::string_view> qualities(kQualityNames.begin(), kQualityNames.end());
  // Any kind other than "weapon" falls to the tools, which is right only because each kind
  // parameter is limited to the two choices above.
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
              // The message quotes the amount held by the order, not the count argument, so it
              // tells what was really queued.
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
              // A station's weapon and tool orders are kept by two objects but move within one
              // sequence, so the other keeper is passed along too: moving a tool order hands over
              // the weapon keeper.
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
              // The type is dereferenced without a test because the choices allow only bench and
              // forge; a new choice must also be known to stationTypeFromName. The casts fit, as x
              // and y are whole numbers from 0 to 1e6. Without an orientation the station faces
              // north.
              const Station* s = p.stations.placeStation(*stationTypeFromName(*args.text("type")),
                                                         static_cast<std::int32_t>(*args.number("x")),
                                                         static_cast<std::int32_t>(*args.number("y")),
                                                         facingFromName(args.text("orientation").value_or("n")).value_or(Facing::North));
              if (s == nullptr) return CommandResult{"no station placed there", {}, {{"ok", false}}};
              return CommandResult{"placed", {{"id", s->id}}, {{"ok", true}}};
            });
  // Developer: an item on the ground at a tile, full (or the given) durability.
  const CommandParam quality{.name = "quality", .kind = ParamKind::String, .required = false, .choices = qualities};
  // No default is set here, because the commands differ: the grant and stow commands pass a
  // missing durability on as empty, while stageRepair puts in half the maximum.
  const CommandParam durability{.name = "durability", .kind = ParamKind::Number, .required = false, .min = 0, .max = 1e6};
  const CommandParam repairs{.name = "repairs", .kind = ParamKind::Integer, .required = false, .min = 0, .max = 1000};
  const CommandParam stationId{.name = "stationId", .kind = ParamKind::Integer, .min = 0, .max = kMaxId};
  // stowWeapon gets this narrower list, so a tool type is refused by the table before a rack is
  // looked up.
  std::vector<std::string_view> weaponTypes;
  for (const ItemRecipe& r : kWeaponRecipes) weaponTypes.push_back(r.type);
  // Decides by looking the type up among the weapon recipes, with anything not found there taken
  // as a tool. This needs type names that are not shared between the two recipe lists.
  const auto listOf = [p](const std::string& type) -> ItemList& {
    return recipeIndex(ItemKind::Weapon, type) ? p.weapons : p.tools;
  };
  // The first fallback covers a missing argument, the second a name that has no quality; both end
  // at sturdy.
  const auto qualityOf = [](const CommandArgs& args) {
    return qualityFromName(args.text("quality").value_or("sturdy")).value_or(Quality::Sturdy);
  };
  table.add({"grantItem", "developer: lay a weapon or tool of a type and quality on a tile",
             {{.name = "type", .kind = ParamKind::String, .choices = types},
              {.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 1e6},
              {.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 1e6},
              quality,
              durability,
              repairs}},
            [p, listOf, qualityOf](const CommandArgs& args) {
              const std::string type = *args.text("type");
              const Tile at{static_cast<std::int32_t>(*args.number("x")), static_cast<std::int32_t>(*args.number("y"))};
              // The declared bounds are wider than a world may be: in a world 64 tiles wide, x =
              // 64 passes the table and is stopped here, before an item is made.
              if (!p.world.inBounds(at.x, at.y)) return CommandResult{"outside the world", {}, {{"ok", false}}};
              const Item* item = listOf(type).spawn(type, qualityOf(args), args.number("durability"),
                                                    args.number("repairs").value_or(0), std::nullopt, ItemLocation::ground(at));
              return CommandResult{"granted " + type, {{"id", item->id}}, {{"ok", true}}};
            });
  table.add({"grantStationItem", "developer: lay a weapon or tool of a type and quality at a station, by its id",
             {{.name = "type", .kind = ParamKind::String, .choices = types}, stationId, quality, durability, repairs}},
            [p, listOf, qualityOf](const CommandArgs& args) {
              const std::string type = *args.text("type");
              const double station = *args.number("stationId");
              // Checked before spawning, so no item is given the location of a station that does
              // not exist.
              if (p.stations.stationById(station) == nullptr) return CommandResult{"no such station", {}, {{"ok", false}}};
              const Item* item = listOf(type).spawn(type, qualityOf(args), args.number("durability"),
                                                    args.number("repairs").value_or(0), std::nullopt, ItemLocation::station(station));
              return CommandResult{"granted " + type, {{"id", item->id}}, {{"ok", true}}};
            });
  table.add({"stowWeapon", "developer: put a new weapon of a type and quality into the first free slot of a rack, by its id",
             {{.name = "type", .kind = ParamKind::String, .choices = weaponTypes},
              {.name = "rackId", .kind = ParamKind::Integer, .min = 0, .max = kMaxId},
              quality,
              durability,
              repairs}},
            [p, qualityOf](const CommandArgs& args) {
              const double rackId = *args.number("rackId");
              const Rack* rack = p.racks.rackById(rackId);
              if (rack == nullptr) return CommandResult{"no such rack", {}, {{"ok", false}}};
              // Also checked before spawning, so a refused call leaves no spear or bow lying at
              // the rack.
              if (!Racks::hasSpace(*rack)) return CommandResult{"the rack is full", {}, {{"ok", false}}};
              // The rack needs the item's id to give it a slot, and the rack location needs that
              // slot. The item is therefore made on the ground at the rack's tile first and moved
              // to its slot afterwards.
              Item* item = p.weapons.spawn(*args.text("type"), qualityOf(args), args.number("durability"),
                                           args.number("repairs").value_or(0), std::nullopt, ItemLocation::ground(rack->at));
              const int slot = p.racks.addToRack(rackId, item->id);
              item->location = ItemLocation::rack(rackId, slot);
              // The location was written straight through the pointer, so the list is told of the
              // change here.
              p.weapons.noteChanged();
              return CommandResult{"stowed " + *args.text("type"), {{"id", item->id}, {"slot", slot}}, {{"ok", true}}};
            });
  table.add({"stageRepair",
             "developer: a worn weapon or tool of a type at a station with its repair order (durability defaults to "
             "half the quality's maximum)",
             {{.name = "type", .kind = ParamKind::String, .choices = types}, stationId, quality, durability}},
            [p, listOf, qualityOf, keeper](const CommandArgs& args) {
              const std::string type = *args.text("type");
              const double station = *args.number("stationId");
              if (p.stations.stationById(station) == nullptr) return CommandResult{"no such station", {}, {{"ok", false}}};
              ItemList& list = listOf(type);
              const ItemKind kind = list.kind();
              const Quality q = qualityOf(args);
              // Half the maximum for this recipe and quality, so the item counts as worn by
              // default: a maximum of 80 would give 40. The index is present because listOf chose
              // the list by the same lookup, and the choices hold only types from the two recipe
              // lists.
              const double half = qualityMaximum(recipesOf(kind)[*recipeIndex(kind, type)], q) / 2;
              Item* item = list.spawn(type, q, args.number("durability").value_or(half), 0, std::nullopt,
                                      ItemLocation::station(station));
              // Kept apart from the item, because the id is still needed for the removal and the
              // answer once the order has been asked for.
              const double itemId = item->id;
              const RepairOrder* order = keeper(kind == ItemKind::Weapon ? "weapon" : "tool").registerRepairOrder(itemId, station);
              // The item had to exist before its order could be registered, so a refusal takes it
              // out again and the failed call leaves no item behind. A given durability can lead
              // here too, if it leaves nothing to repair.
              if (order == nullptr) {
                list.remove(itemId);
                return CommandResult{"not staged: the station does not make it, or it needs no repair", {}, {{"ok", false}}};
              }
              return CommandResult{"staged " + type, {{"id", itemId}, {"orderId", order->id}}, {{"ok", true}}};
            });
}

}  // namespace kelmarn
