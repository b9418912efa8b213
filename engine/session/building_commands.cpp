/*
 * Turns text commands from the console and from scripts into calls on the building, demolition and
 * world objects. A handler converts its named arguments into enum values and tiles, calls the game
 * object, and packs the outcome into a CommandResult: a sentence, then numbers, flags and texts by
 * name. A request the game's rules refuse comes back as a result with ok false, while arguments
 * that make no sense together, or a malformed tile list, throw CommandError. The work panel's
 * group ids take a separate path through cancelBuildGroup, which reads the id text itself and
 * answers with an optional flag.
 */
#include "engine/session/building_commands.h"

#include <vector>

#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/session/tile_list.h"

namespace kelmarn {
namespace {

constexpr std::size_t kMaxTiles = 20000;

// ok and the reason come from two separate calls in the place handler, so this takes both instead
// of deriving one from the other. The reason is repeated as a text of its own, which lets a script
// compare it without cutting up the sentence.
CommandResult placed(bool ok, std::string_view reason) {
  return CommandResult{ok ? "placed" : "not placeable: " + std::string(reason), {}, {{"ok", ok}},
                       {{"reason", std::string(reason)}}};
}

// The lookup is dereferenced without a test, so use this for parameters that are sure to be
// present. The declared range must fit 32 bits; 0 to 4095 does.
std::int32_t intArg(const CommandArgs& args, std::string_view name) { return static_cast<std::int32_t>(*args.number(name)); }

// Exact match by linear search. Callers cast the position straight to an enum, so a name array and
// its enum must keep the same order.
template <std::size_t N>
std::optional<std::size_t> indexIn(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

// "x,y;x,y;…": CommandError naming the command for a malformed item or too many tiles.
std::vector<Tile> readTiles(std::string_view command, const std::string& text) {
  std::vector<Tile> tiles;
  // An empty text is a valid empty list, decided before the parser could treat it as one malformed
  // item.
  if (text.empty()) return tiles;
  forEachTileItem(text, [&](std::optional<Tile> tile, std::string_view item) {
    if (!tile) throw CommandError(std::string(command) + ": tiles must be \"x,y;x,y…\", got \"" + std::string(item) + "\"");
    tiles.push_back(*tile);
  });
  // The limit is tested after the whole text is parsed, so a malformed item is reported ahead of
  // an overlong list. The message spells the number out, so it has to change together with
  // kMaxTiles.
  if (tiles.size() > kMaxTiles) throw CommandError(std::string(command) + ": at most 20000 tiles");
  return tiles;
}

// Accepts plain digits, with no sign, point or space. Fifteen digits at most keeps the value below
// 2^53, where a double still holds whole numbers exactly, so the result can be compared with a
// stored group number. "207" runs 2, 20, 207.
std::optional<double> parseNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  double n = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

}  // namespace

// The three answers differ: nothing means the id lacks the "build:" prefix and belongs to some
// other kind of group, false means it has the prefix but nothing was cancelled, true means
// something was.
std::optional<bool> cancelBuildGroup(Building& building, std::string_view id) {
  if (id.rfind("build:", 0) != 0) return std::nullopt;
  const std::string_view rest = id.substr(6);
  // The group form is told apart before the tile form, since both follow the same prefix.
  // "build:group:3" leaves "group:3" here and "3" for parseNumber.
  if (rest.rfind("group:", 0) == 0) {
    const std::optional<double> group = parseNumber(rest.substr(6));
    // An unreadable number gives false, not an empty answer, because the prefix has already
    // claimed the id. The test on group comes first so that an empty value is not dereferenced.
    return group && building.cancelStructureGroup(*group) > 0;
  }
  bool ok = false;
  bool seen = false;
  forEachTileItem(rest, [&](std::optional<Tile> tile, std::string_view) {
    if (seen) {
      ok = false;
      return;
    }
    seen = true;
    // A tile that does not parse ends the expression before the building is touched.
    ok = tile && building.cancelBlueprint(tile->x, tile->y);
  });
  return ok;
}

// The handlers capture the building, the demolition and the world by reference, so these objects
// must outlive every later call through the table.
void addBuildingCommands(CommandTable& table, Building& building, Demolition& demolition, World& world) {
  // The range is wider than a small map on purpose of the argument check alone: on a map 64 tiles
  // wide, x 100 passes here and is refused by the building's own check with the reason "outside".
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const std::vector<std::string_view> kinds(kBlueprintKindNames.begin(), kBlueprintKindNames.end());
  const std::vector<std::string_view> floors = {"timber", "gravel", "flagstone"};
  const CommandParam floorParam{.name = "floorMaterial", .kind = ParamKind::String, .required = false, .choices = floors};

  table.add({"place",
             "place one blueprint: kind, its anchor tile, and as the kind needs orientation (\"ns\"/\"ew\" for doors "
             "and gates, \"n\"/\"e\"/\"s\"/\"w\" for beds, racks and stations), swing, a torch's face, a floor's "
             "material; answers ok and the first rule that failed",
             {{.name = "kind", .kind = ParamKind::String, .choices = kinds},
              x,
              y,
              {.name = "orientation", .kind = ParamKind::String, .required = false,
               .choices = {"ns", "ew", "n", "e", "s", "w"}},
              {.name = "swing", .kind = ParamKind::String, .required = false, .choices = {"positive", "negative"}},
              {.name = "face", .kind = ParamKind::String, .required = false, .choices = {"n", "e", "s", "w"}},
              floorParam}},
            [&building](const CommandArgs& args) {
              // The dereference relies on the declared choices, which are built from
              // kBlueprintKindNames; a name outside that list must not get this far.
              const BlueprintKind kind = *blueprintKindFromName(*args.text("kind"));
              const std::int32_t tx = intArg(args, "x");
              const std::int32_t ty = intArg(args, "y");
              const std::string orientation = args.text("orientation").value_or("");
              // Leaving swing out means positive. The value reaches doors and gates; for other
              // kinds it has no effect.
              const Swing swing = args.text("swing").value_or("positive") == "negative" ? Swing::Negative : Swing::Positive;
              const std::optional<FloorMaterial> floor =
                  args.text("floorMaterial") ? floorMaterialFromName(*args.text("floorMaterial")) : std::nullopt;
              // A missing orientation is looked up as "n", so facings default to north. The line
              // names "ns" and "ew" find no index, and the test for the other kinds below depends
              // on that.
              const std::optional<std::size_t> facingIndex = indexIn(kFacingNames, orientation.empty() ? "n" : orientation);
              const bool lineWanted = kind == BlueprintKind::Door || kind == BlueprintKind::Gate;
              // The parameter's choices hold line and facing names together, so the match with the
              // kind has to be tested here. A door with "n" passes the choices and throws at this
              // point; a door with no orientation goes on and runs "ns".
              if (lineWanted && !orientation.empty() && !indexIn(kOrientationNames, orientation)) {
                throw CommandError("place: a " + std::string(kBlueprintKindNames[static_cast<std::size_t>(kind)]) +
                                   " runs \"ns\" or \"ew\"");
              }
              // This covers kinds that have no facing as well: a wall with "ew" throws, while a
              // wall with "n" passes and the facing goes unused.
              if (!lineWanted && !orientation.empty() && !facingIndex) {
                throw CommandError("place: orientation must be \"n\", \"e\", \"s\" or \"w\" for this kind");
              }
              const Orientation line = orientation == "ew" ? Orientation::EastWest : Orientation::NorthSouth;
              const Facing facing = facingIndex ? static_cast<Facing>(*facingIndex) : Facing::North;
              // In every case below the check must run before the placing. Once a blueprint
              // stands, the same check on its tile would answer "blueprint", and a successful
              // command would carry a refusal as its reason. Success itself is read from the
              // pointer that the placing call returns.
              Verdict verdict;
              bool ok = false;
              switch (kind) {
                case BlueprintKind::Wall:
                case BlueprintKind::Palisade:
                case BlueprintKind::Floor:
                  verdict = building.checkStructure(tx, ty, kind, floor);
                  ok = building.placeStructure(tx, ty, kind, floor) != nullptr;
                  break;
                case BlueprintKind::Door:
                  verdict = building.checkDoor({tx, ty}, line);
                  ok = building.placeDoor({tx, ty}, line, swing) != nullptr;
                  break;
                case BlueprintKind::Gate:
                  verdict = building.checkGate({tx, ty}, line);
                  ok = building.placeGate({tx, ty}, line, swing) != nullptr;
                  break;
                case BlueprintKind::Roof:
                  verdict = building.checkRoof(tx, ty);
                  ok = building.placeRoof(tx, ty) != nullptr;
                  break;
                case BlueprintKind::Campfire:
                  verdict = building.checkCampfire(tx, ty);
                  ok = building.placeCampfire(tx, ty) != nullptr;
                  break;
                case BlueprintKind::Fireplace:
                  verdict = building.checkFireplace(tx, ty);
                  ok = building.placeFireplace(tx, ty) != nullptr;
                  break;
                case BlueprintKind::Bed:
                  verdict = building.checkBed(tx, ty, facing);
                  ok = building.placeBed(tx, ty, facing) != nullptr;
                  break;
                case BlueprintKind::Rack:
                  verdict = building.checkRack(tx, ty, facing);
                  ok = building.placeRack(tx, ty, facing) != nullptr;
                  break;
                case BlueprintKind::Torch: {
                  // Without a face the pointer decides: the wall and face resolveTorch finds.
                  Tile wall{tx, ty};
                  Facing face = Facing::North;
                  if (const std::optional<std::string> given = args.text("face")) {
                    // With a face given, x and y name the wall tile itself. Without one they are
                    // the pointer: pointing at the tile just south of a wall moves the torch one
                    // tile north, onto the wall, with its face to the south.
                    face = static_cast<Facing>(*indexIn(kFacingNames, *given));
                  } else if (const std::optional<TorchSpot> spot = building.resolveTorch(tx, ty)) {
                    wall = spot->wall;
                    face = spot->face;
                  }
                  // When no spot was found, the pointed tile and north are still in place, so the
                  // check runs on them and supplies the reason.
                  verdict = building.checkTorch(wall.x, wall.y, face);
                  ok = building.placeTorch(wall.x, wall.y, face) != nullptr;
                  break;
                }
                case BlueprintKind::Bench:
                case BlueprintKind::Forge:
                  // The check is given neither the station type nor the facing, so its verdict is
                  // the same for a bench and a forge on one tile.
                  verdict = building.checkStation(tx, ty);
                  ok = building.placeStation(kind == BlueprintKind::Forge ? StationType::Forge : StationType::Bench, tx,
                                             ty, facing) != nullptr;
                  break;
                case BlueprintKind::Stockpile:
                  verdict = building.checkStockpile(tx, ty);
                  ok = building.placeStockpile(tx, ty) != nullptr;
                  break;
              }
              return placed(ok, verdict.reason);
            });
  table.add({"placeRun",
             "place a run of wall, palisade or floor blueprints on the listed tiles \"x,y;…\" as one building group; "
             "answers the group number (0 when no tile passed) and how many tiles were blocked",
             {{.name = "kind", .kind = ParamKind::String, .choices = {"wall", "palisade", "floor"}},
              {.name = "tiles", .kind = ParamKind::String},
              floorParam}},
            [&building](const CommandArgs& args) {
              // Parsing comes first, so a malformed item throws before a single blueprint is
              // placed.
              const std::vector<Tile> tiles = readTiles("placeRun", *args.text("tiles"));
              const BlueprintKind kind = *blueprintKindFromName(*args.text("kind"));
              const std::optional<FloorMaterial> floor =
                  args.text("floorMaterial") ? floorMaterialFromName(*args.text("floorMaterial")) : std::nullopt;
              // The placing call returns just the group number, so the number of new blueprints is
              // found from the list's size before and after. With three tiles of which one already
              // holds a blueprint, the list grows by 2 and blocked is 3 - 2 = 1. A tile listed
              // twice but placed once also adds one to blocked.
              const double before = static_cast<double>(building.blueprints().size());
              const std::optional<double> group = building.placeStructures(tiles, kind, floor);
              const double count = static_cast<double>(building.blueprints().size()) - before;
              return CommandResult{group ? "placed " + formatJsNumber(count) : "nothing placed",
                                   {{"group", group.value_or(0)}, {"placed", count},
                                    {"blocked", static_cast<double>(tiles.size()) - count}},
                                   {{"ok", group.has_value()}}};
            });
  table.add({"placeRoofs",
             "place roof blueprints on the roofable tiles among \"x,y;…\" as one building group; answers the group "
             "number (0 when none was placed)",
             {{.name = "tiles", .kind = ParamKind::String}}},
            [&building](const CommandArgs& args) {
              const std::vector<Tile> tiles = readTiles("placeRoofs", *args.text("tiles"));
              // Roof blueprints live in a list of their own, so that is the one to measure; the
              // structure list would show no change.
              const double before = static_cast<double>(building.roofBlueprints().size());
              const std::optional<double> group = building.placeRoofs(tiles);
              const double count = static_cast<double>(building.roofBlueprints().size()) - before;
              return CommandResult{group ? "placed " + formatJsNumber(count) : "nothing placed",
                                   {{"group", group.value_or(0)}, {"placed", count},
                                    {"blocked", static_cast<double>(tiles.size()) - count}},
                                   {{"ok", group.has_value()}}};
            });
  table.add({"finishBlueprints", "developer: build every blueprint at once, roofs after the walls that hold them", {}},
            [&building](const CommandArgs&) {
              const double built = building.finishAll();
              // Having nothing to build is answered with ok false and built 0, so a script can
              // tell when it is done.
              return CommandResult{"built " + formatJsNumber(built), {{"built", built}}, {{"ok", built > 0}}};
            });
  table.add({"cancelBlueprint", "cancel the structure blueprint covering a tile; delivered goods become piles", {x, y}},
            [&building](const CommandArgs& args) {
              const bool ok = building.cancelBlueprint(intArg(args, "x"), intArg(args, "y"));
              return CommandResult{ok ? "blueprint cancelled" : "no blueprint there", {}, {{"ok", ok}}};
            });
  table.add({"finishBlueprint",
             "developer: build the blueprint covering a tile at once (with roof, the roof blueprint there); its "
             "build job goes",
             {x, y, {.name = "roof", .kind = ParamKind::Boolean, .required = false}}},
            [&building](const CommandArgs& args) {
              // Without the roof flag the structure blueprint is the one built, even where a roof
              // blueprint lies over the same tile.
              const bool ok = building.finishBlueprint(args.flag("roof").value_or(false), intArg(args, "x"), intArg(args, "y"));
              return CommandResult{ok ? "built" : "no blueprint there", {}, {{"ok", ok}}};
            });
  table.add({"clearRoof", "developer: take the roof and any roof blueprint off a tile", {x, y}},
            [&building](const CommandArgs& args) {
              const bool ok = building.clearRoof(intArg(args, "x"), intArg(args, "y"));
              return CommandResult{ok ? "roof cleared" : "no roof there", {}, {{"ok", ok}}};
            });
  table.add({"demolish",
             "mark what stands on a tile for demolition (a fire, bed, rack, torch, station, door, gate, wall, "
             "palisade, floor or farm plot); answers the mark's job id, 0 when nothing was marked",
             {x, y}},
            [&demolition](const CommandArgs& args) {
              // No job means nothing on the tile could be marked. It turns into job id 0, because
              // the result's numbers have no empty value.
              const Job* job = demolition.markAt(intArg(args, "x"), intArg(args, "y"));
              return CommandResult{job != nullptr ? "marked for demolition" : "nothing to demolish there",
                                   {{"jobId", job != nullptr ? job->id : 0}}, {{"ok", job != nullptr}}};
            });
  table.add({"toggleGate", "open a closed gate or close an open one, by its id; answers the new state",
             {{.name = "id", .kind = ParamKind::Integer, .min = 1, .max = 1e9}}},
            [&world](const CommandArgs& args) {
              // The declared maximum of 1e9 lies below the 32-bit limit of 2147483647, so the cast
              // cannot overflow.
              const std::int32_t id = static_cast<std::int32_t>(*args.number("id"));
              // The gate is looked up first because toggleGate returns the new open state, and a
              // plain false from it would read as a gate that has just closed.
              if (world.gateById(id) == nullptr) return CommandResult{"no such gate", {}, {{"ok", false}, {"open", false}}};
              const bool open = world.toggleGate(id);
              return CommandResult{open ? "gate open" : "gate closed", {}, {{"ok", true}, {"open", open}}};
            });
  table.add({"blueprintAt", "the structure blueprint covering a tile: kind, anchor, group, job and materials", {x, y}},
            [&building](const CommandArgs& args) {
              const Blueprint* b = building.blueprintAt(intArg(args, "x"), intArg(args, "y"));
              if (b == nullptr) return CommandResult{"no blueprint there", {}, {{"ok", false}}};
              // A missing group or job is given as 0 here, whereas the page's blueprint rows use
              // -1 for the same thing.
              CommandResult r{std::string(kBlueprintKindNames[static_cast<std::size_t>(b->kind)]),
                              {{"x", b->anchor.x}, {"y", b->anchor.y}, {"group", b->group.value_or(0)},
                               {"jobId", b->jobId.value_or(0)}},
                              {{"ok", true}},
                              {{"kind", std::string(kBlueprintKindNames[static_cast<std::size_t>(b->kind)])}}};
              for (const BlueprintMaterial& m : b->materials) {
                // The names are built from the good's key, so the set of numbers varies with the
                // blueprint. "Needed" carries the full quantity, not the part still to be
                // delivered.
                r.numbers.push_back({std::string(goodKey(m.material)) + "Needed", m.qty});
                r.numbers.push_back({std::string(goodKey(m.material)) + "Delivered", m.delivered});
              }
              return r;
            });
}

}  // namespace kelmarn
