// Construction as the page reads it. The placement tools' check crosses as typed arrays both ways (a road
// or floor preview re-checks thousands of tiles per pointer move, so nothing per tile becomes a JavaScript
// value): a mask byte and a reason code per tile, with the reason names in buildingTables once. Beside it
// the torch, fireplace and stockpile previews, the destroy tool's target, the road planner, and the records
// the page pulls when a change counter of the frame block moves: blueprint rows, building groups,
// demolition marks, stations and racks. Placing, cancelling, demolishing and gate toggling are commands and
// go through Simulation.runCommand.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/economy/building.h"
#include "engine/economy/road_planner.h"
#include "engine/session/building_reads.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

// As many tiles as one mark check takes: a 256 × 256 drag.
constexpr std::size_t kMaxTiles = 65536;
// Handed to snapStockpileAnchor as the crate's edge length. colony_bindings.cpp holds the same
// value for its own snapStockpileAnchor call; change both together, or the two reads can name
// different anchors for one tile.
constexpr std::int32_t kCrateSize = 2;

// The reason names by code: 0 is placeable.
constexpr std::array<std::string_view, 16> kReasonCodes = {
    "",          kReasonOutside,     kReasonWater, kReasonStructure,   kReasonGate,  kReasonNotWalkable,
    kReasonBlueprint, kReasonReserved, kReasonSameFloor, kReasonHeight, kReasonBed, kReasonRack,
    kReasonNotRoofable, kReasonNoWall, kReasonFire, kReasonNoSite};

// The code is the reason's position in kReasonCodes, so kReasonWater gives 2. The page gets the
// same table from buildingTables, which keeps codes and names in step when entries move. The cast
// to a byte holds while the table has at most 256 entries.
std::uint8_t reasonCode(std::string_view reason) {
  for (std::size_t i = 0; i < kReasonCodes.size(); ++i) {
    if (kReasonCodes[i] == reason) return static_cast<std::uint8_t>(i);
  }
  // Reached when the engine gives a reason that is not in kReasonCodes. Throwing stops the whole
  // check, so such a tile can't reach the page under another reason's name; a new reason needs an
  // entry in the table.
  throw GameError("placement reason without a code: " + std::string(reason));
}

// Keeps the table's order, so the numbers the engine sends serve as indexes into the JavaScript
// array. Each view becomes a std::string first because that is what embind turns into a JavaScript
// string.
template <typename Names>
val namesToJs(const Names& names) {
  val out = val::array();
  for (const std::string_view name : names) out.call<void>("push", std::string(name));
  return out;
}

// Exact, case-sensitive search that leaves the error text to the caller. Callers cast the index
// straight to an enum, so each name table passed in must list its names in the order of that
// enum's values.
template <std::size_t N>
std::optional<std::size_t> indexIn(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

val tileToJs(Tile t) {
  val out = val::object();
  out.set("x", t.x);
  out.set("y", t.y);
  return out;
}

// Flattens tiles to one Int32Array: (3, 4) and (5, 6) become [3, 4, 5, 6], and an empty list
// becomes an empty array.
val pairsToJs(const std::vector<Tile>& tiles) {
  std::vector<std::int32_t> pairs;
  pairs.reserve(tiles.size() * 2);
  for (const Tile& t : tiles) {
    pairs.push_back(t.x);
    pairs.push_back(t.y);
  }
  // The memory view only points at the local vector, which is gone after the return; slice makes a
  // copy that JavaScript owns.
  return val(emscripten::typed_memory_view(pairs.size(), pairs.data())).call<val>("slice");
}

// A tile inside the world from two checked numbers; anything else names no tile.
std::optional<Tile> worldTileArg(const SimulationHandle& handle, const val& x, const val& y, std::string_view call) {
  // A value that is not a number throws here, while a number that names no tile gives nullopt
  // further down, which the callers turn into null.
  const double tx = numberArg(x, std::string(call) + ": x");
  const double ty = numberArg(y, std::string(call) + ": y");
  const World& world = handle.simulation().world();
  // Infinity equals its own floor, so the whole-number test alone would let it through; the finite
  // test has to stand beside it.
  if (!std::isfinite(tx) || !std::isfinite(ty) || std::floor(tx) != tx || std::floor(ty) != ty) return std::nullopt;
  // The upper bounds are exclusive: a world 100 wide takes x from 0 to 99. Testing the doubles
  // before the conversion means toInt32 only sees values that fit.
  if (tx < 0 || ty < 0 || tx >= world.width() || ty >= world.height()) return std::nullopt;
  return Tile{toInt32(tx), toInt32(ty)};
}

// A whole coordinate a 32-bit tile can hold (it may lie outside the world).
std::int32_t coordinateArg(const val& value, const std::string& what) {
  const double n = numberArg(value, what);
  // The limits are those of a signed 32-bit integer, both ends allowed. 2147483648 is whole but
  // has no such value, so it is refused here and not handed to toInt32.
  if (!std::isfinite(n) || std::floor(n) != n || n < -2147483648.0 || n > 2147483647.0) {
    throw RangeError(what + " must be a whole number");
  }
  return toInt32(n);
}

BlueprintKind kindArg(const val& value, std::string_view call) {
  const std::string name = stringArg(value, std::string(call) + ": kind");
  const std::optional<BlueprintKind> kind = blueprintKindFromName(name);
  if (!kind) throw RangeError(std::string(call) + ": kind \"" + name + "\" is not a blueprint kind");
  return *kind;
}

// A missing name means timber. planRoad relies on that default; optionsArg calls this only when a
// name was given, so otherwise the default in PlacementOptions stands.
FloorMaterial floorArg(const std::optional<std::string>& name, std::string_view call) {
  if (!name) return FloorMaterial::Timber;
  const std::optional<FloorMaterial> floor = floorMaterialFromName(*name);
  if (!floor) throw RangeError(std::string(call) + ": floorMaterial must be timber, gravel or flagstone");
  return *floor;
}

// The options record of a placement, checked against the kind: a door or gate runs "ns" or "ew", everything
// else faces "n", "e", "s" or "w".
PlacementOptions optionsArg(BlueprintKind kind, const val& value, std::string_view call) {
  PlacementOptions o;
  const std::optional<val> record = optionalRecordArg(value, std::string(call) + ": options");
  // Without a record the defaults of PlacementOptions apply, and each field left out of a record
  // keeps its default in the same way.
  if (!record) return o;
  const std::string what = std::string(call) + ": options.";
  // All four fields are read for their type before a value is looked up, so a field of the wrong
  // type is reported ahead of a misspelt name in another field.
  const std::optional<std::string> orientation = optionalStringArg((*record)["orientation"], what + "orientation");
  const std::optional<std::string> swing = optionalStringArg((*record)["swing"], what + "swing");
  const std::optional<std::string> face = optionalStringArg((*record)["face"], what + "face");
  const std::optional<std::string> floor = optionalStringArg((*record)["floorMaterial"], what + "floorMaterial");
  // One key fills two different fields. For a door, "ns" sets line and "n" throws; for a
  // fireplace, "n" sets facing and "ns" throws. The field that does not belong to the kind keeps
  // its default.
  if (orientation) {
    if (kind == BlueprintKind::Door || kind == BlueprintKind::Gate) {
      const std::optional<std::size_t> line = indexIn(kOrientationNames, *orientation);
      if (!line) throw RangeError(what + "orientation must be \"ns\" or \"ew\" for a door or gate");
      o.line = static_cast<Orientation>(*line);
    } else {
      const std::optional<std::size_t> facing = indexIn(kFacingNames, *orientation);
      if (!facing) throw RangeError(what + "orientation must be \"n\", \"e\", \"s\" or \"w\"");
      o.facing = static_cast<Facing>(*facing);
    }
  }
  if (swing) {
    const std::optional<std::size_t> s = indexIn(kSwingNames, *swing);
    if (!s) throw RangeError(what + "swing must be \"positive\" or \"negative\"");
    o.swing = static_cast<Swing>(*s);
  }
  if (face) {
    const std::optional<std::size_t> f = indexIn(kFacingNames, *face);
    if (!f) throw RangeError(what + "face must be \"n\", \"e\", \"s\" or \"w\"");
    o.face = static_cast<Facing>(*f);
  }
  if (floor) o.floorMaterial = floorArg(floor, call);
  return o;
}

// An Int32Array of x, y pairs copied into engine memory in one crossing.
std::vector<std::int32_t> tilePairsArg(const val& value, std::string_view call) {
  // Plain arrays and other typed arrays are refused, since the copy below is meant for 32-bit
  // integers that need no check per element.
  if (!value.instanceof(val::global("Int32Array"))) {
    throw TypeError(std::string(call) + ": tiles must be an Int32Array of x, y pairs");
  }
  const auto length = value["length"].as<std::size_t>();
  if (length % 2 != 0) throw RangeError(std::string(call) + ": tiles must hold whole x, y pairs");
  // Tested before the vector is allocated, so an oversized list costs no engine memory. The length
  // counts numbers, not tiles: 131072 numbers are 65536 tiles and pass, 131074 throw.
  if (length / 2 > kMaxTiles) throw RangeError(std::string(call) + ": at most 65536 tiles");
  std::vector<std::int32_t> pairs(length);
  // The view covers the new vector and JavaScript's set writes through it. It is made after the
  // allocation and used at once, because growing engine memory would detach an older view.
  if (length > 0) val(emscripten::typed_memory_view(pairs.size(), pairs.data())).call<void>("set", value);
  return pairs;
}

// Takes no handle because it reads only constant tables, so one read serves for the life of the
// page.
val buildingTables() {
  val out = val::object();
  out.set("kinds", namesToJs(kBlueprintKindNames));
  out.set("reasons", namesToJs(kReasonCodes));
  out.set("blueprintRowFields", namesToJs(kBlueprintRowFields));
  val goods = val::array();
  for (const GoodInfo& g : kGoods) goods.call<void>("push", std::string(g.key));
  out.set("goods", goods);
  out.set("facings", namesToJs(kFacingNames));
  out.set("orientations", namesToJs(kOrientationNames));
  out.set("swings", namesToJs(kSwingNames));
  out.set("floorMaterials", namesToJs(kFloorMaterialNames));
  out.set("materialSlots", static_cast<double>(kBlueprintMaterialSlots));
  return out;
}

// Previews each pair on its own and answers by position: mask[i] and reasons[i] belong to pair i.
// Coordinates go to the preview without a bounds check here.
val placementCheck(SimulationHandle& handle, const val& kindValue, const val& tiles, const val& options) {
  return callGuarded([&] {
    const BlueprintKind kind = kindArg(kindValue, "placementCheck");
    const std::vector<std::int32_t> pairs = tilePairsArg(tiles, "placementCheck");
    const PlacementOptions o = optionsArg(kind, options, "placementCheck");
    const bool multi = isMultiTileKind(kind);
    // The answer has room for one footprint in cells, so a multi-tile kind needs exactly one pair
    // and an empty list throws. For other kinds an empty list gives empty arrays.
    if (multi && pairs.size() != 2) {
      throw RangeError("placementCheck: a " + std::string(kBlueprintKindNames[static_cast<std::size_t>(kind)]) +
                       " takes exactly one anchor tile");
    }
    const Building& building = handle.simulation().building();
    const std::size_t count = pairs.size() / 2;
    std::vector<std::uint8_t> mask(count, 0);
    std::vector<std::uint8_t> reasons(count, 0);
    std::vector<Tile> cells;
    val facing = val::null();
    val wall = val::null();
    for (std::size_t i = 0; i < count; ++i) {
      PlacementPreview p = building.preview(kind, {pairs[2 * i], pairs[2 * i + 1]}, o);
      mask[i] = p.verdict.ok() ? 1 : 0;
      reasons[i] = reasonCode(p.verdict.reason);
      // Runs at most once, since a multi-tile kind has a single pair. For single-tile kinds cells
      // stays empty. The move takes only p.cells; facing and wall are still read from p below.
      if (multi) cells = std::move(p.cells);
      // A fireplace's facing, and a lone torch's resolved wall face.
      if (count == 1 && p.facing) facing = val(std::string(kFacingNames[static_cast<std::size_t>(*p.facing)]));
      if (count == 1 && p.wall) wall = tileToJs(*p.wall);
    }
    val out = val::object();
    // Both result vectors are local, so they are copied out with slice like the pairs in
    // pairsToJs.
    out.set("mask", val(emscripten::typed_memory_view(mask.size(), mask.data())).call<val>("slice"));
    out.set("reasons", val(emscripten::typed_memory_view(reasons.size(), reasons.data())).call<val>("slice"));
    out.set("cells", pairsToJs(cells));
    out.set("facing", facing);
    out.set("wall", wall);
    return out;
  });
}

// The x and y in the answer are the wall's tile, which need not be the tile asked about. A spot
// with ok false is still returned with its wall and face; null means no world tile or no spot.
val resolveTorch(SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const std::optional<Tile> tile = worldTileArg(handle, x, y, "resolveTorch");
    if (!tile) return val::null();
    const std::optional<TorchSpot> spot = handle.simulation().building().resolveTorch(tile->x, tile->y);
    if (!spot) return val::null();
    val out = val::object();
    out.set("x", spot->wall.x);
    out.set("y", spot->wall.y);
    out.set("face", std::string(kFacingNames[static_cast<std::size_t>(spot->face)]));
    out.set("ok", spot->ok);
    return out;
  });
}

// Unlike resolveTorch, a whole coordinate outside the world is still previewed and gets a verdict,
// while a fraction throws. The reason crosses as its name, not as a code.
val fireplacePreview(SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const Tile at{coordinateArg(x, "fireplacePreview: x"), coordinateArg(y, "fireplacePreview: y")};
    const PlacementPreview p = handle.simulation().building().preview(BlueprintKind::Fireplace, at, {});
    val out = val::object();
    out.set("ok", p.verdict.ok());
    out.set("reason", std::string(p.verdict.reason));
    // Falls back to north when the preview has no facing, so the page gets a name here where
    // placementCheck would give null.
    out.set("facing", std::string(kFacingNames[static_cast<std::size_t>(p.facing.value_or(Facing::North))]));
    out.set("cells", pairsToJs(p.cells));
    return out;
  });
}

val stockpilePreview(SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const std::optional<Tile> tile = worldTileArg(handle, x, y, "stockpilePreview");
    if (!tile) return val::null();
    Simulation& sim = handle.simulation();
    // Snapping comes first and the preview runs on the snapped anchor, so the verdict and cells
    // describe where the crate would go, not the tile under the pointer.
    const Tile anchor = sim.storage().snapStockpileAnchor(tile->x, tile->y, kCrateSize);
    const PlacementPreview p = sim.building().preview(BlueprintKind::Stockpile, anchor, {});
    val out = val::object();
    out.set("anchor", tileToJs(anchor));
    out.set("ok", p.verdict.ok());
    out.set("reason", std::string(p.verdict.reason));
    out.set("cells", pairsToJs(p.cells));
    return out;
  });
}

// Null covers both a pair that names no world tile and a tile where describeAt finds nothing to
// demolish.
val demolitionTarget(SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const std::optional<Tile> tile = worldTileArg(handle, x, y, "demolitionTarget");
    if (!tile) return val::null();
    const std::optional<DemolitionTarget> target = handle.simulation().demolition().describeAt(tile->x, tile->y);
    if (!target) return val::null();
    val out = val::object();
    out.set("kind", std::string(target->kind));
    out.set("anchor", tileToJs(target->anchor));
    out.set("tiles", pairsToJs(target->tiles));
    out.set("marked", target->marked);
    return out;
  });
}

val planRoad(SimulationHandle& handle, const val& sx, const val& sy, const val& ex, const val& ey, const val& width,
             const val& floorMaterial) {
  return callGuarded([&] {
    const Tile start{coordinateArg(sx, "planRoad: sx"), coordinateArg(sy, "planRoad: sy")};
    const Tile end{coordinateArg(ex, "planRoad: ex"), coordinateArg(ey, "planRoad: ey")};
    const double w = numberArg(width, "planRoad: width");
    // The range test turns away the infinities, which pass the floor test. The error text spells
    // out 1 to 6, so it must follow kMinWidth and kMaxWidth if they change.
    if (!(w >= RoadPlanner::kMinWidth && w <= RoadPlanner::kMaxWidth) || std::floor(w) != w) {
      throw RangeError("planRoad: width must be a whole number from 1 to 6");
    }
    const FloorMaterial floor = floorArg(optionalStringArg(floorMaterial, "planRoad: floorMaterial"), "planRoad");
    const RoadPlan& plan = handle.simulation().roadPlanner().plan(start, end, toInt32(w), floor);
    val out = val::object();
    out.set("status", std::string(kRoadStatusNames[static_cast<std::size_t>(plan.status)]));
    // Copied out of the plan, so the page's tiles do not depend on how long the planner's result
    // lives.
    out.set("tiles", pairsToJs(plan.tiles));
    return out;
  });
}

// Rows and cells cross as two flat copies; the field names for a row come from blueprintRowFields
// in buildingTables.
val blueprintRowsRead(SimulationHandle& handle, const val& roof) {
  return callGuarded([&] {
    const BlueprintRows rows = blueprintRows(handle.simulation().building(), booleanArg(roof, "blueprintRows: roof"));
    val out = val::object();
    out.set("rows", val(emscripten::typed_memory_view(rows.rows.size(), rows.rows.data())).call<val>("slice"));
    out.set("cells", val(emscripten::typed_memory_view(rows.cells.size(), rows.cells.data())).call<val>("slice"));
    return out;
  });
}

val buildingGroups(SimulationHandle& handle) {
  return callGuarded([&] {
    Simulation& sim = handle.simulation();
    val out = val::array();
    for (const BuildingGroupRow& row : buildingGroupRows(sim.building(), sim.queue())) {
      val r = val::object();
      r.set("id", row.id);
      // A row without a group gives null, so the page can tell it from any group number.
      r.set("group", row.group ? val(*row.group) : val::null());
      r.set("kind", std::string(kBlueprintKindNames[static_cast<std::size_t>(row.kind)]));
      r.set("x", row.anchor.x);
      r.set("y", row.anchor.y);
      r.set("roof", row.roof);
      r.set("tileCount", row.tileCount);
      val needs = val::object();
      // Keyed by the good's name. A good that is not in row.needs has no property at all, rather
      // than a zero.
      for (const auto& [good, need] : row.needs) needs.set(std::string(goodKey(good)), need);
      r.set("needs", needs);
      r.set("claimed", row.claimed);
      r.set("unreachable", row.unreachable);
      out.call<void>("push", r);
    }
    return out;
  });
}

val demolitionMarks(SimulationHandle& handle) {
  return callGuarded([&] { return pairsToJs(handle.simulation().demolition().markedTiles()); });
}

val stationRecords(SimulationHandle& handle) {
  return callGuarded([&] {
    val out = val::array();
    for (const Station& s : handle.simulation().stations().stations()) {
      val r = val::object();
      r.set("id", s.id);
      r.set("type", std::string(kStationTypeNames[static_cast<std::size_t>(s.type)]));
      r.set("x", s.at.x);
      r.set("y", s.at.y);
      // Despite the key's name this is a facing, "n", "e", "s" or "w", not the "ns" or "ew" of a
      // door; racks below use the same names.
      r.set("orientation", std::string(kFacingNames[static_cast<std::size_t>(s.orientation)]));
      out.call<void>("push", r);
    }
    return out;
  });
}

val rackRecords(SimulationHandle& handle) {
  return callGuarded([&] {
    val out = val::array();
    for (const Rack& rack : handle.simulation().racks().racks()) {
      val r = val::object();
      r.set("id", rack.id);
      r.set("x", rack.at.x);
      r.set("y", rack.at.y);
      r.set("orientation", std::string(kFacingNames[static_cast<std::size_t>(rack.orientation)]));
      r.set("cells", pairsToJs(Racks::cellsOf(rack)));
      r.set("center", tileToJs(Racks::rackCenter(rack)));
      val slots = val::array();
      // Empty slots are pushed as null and not skipped, so positions survive: 7, empty, 9 arrives
      // as [7, null, 9].
      for (const std::optional<double>& slot : rack.slots) slots.call<void>("push", slot ? val(*slot) : val::null());
      r.set("slots", slots);
      out.call<void>("push", r);
    }
    return out;
  });
}

}  // namespace
}  // namespace kelmarn::wasm

// The strings are the names the page calls. blueprintRowsRead is bound as blueprintRows; its C++
// name differs because the engine's own blueprintRows, which it calls, already has that one.
EMSCRIPTEN_BINDINGS(kelmarn_building) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("buildingTables", &buildingTables);
  function("placementCheck", &placementCheck);
  function("resolveTorch", &resolveTorch);
  function("fireplacePreview", &fireplacePreview);
  function("stockpilePreview", &stockpilePreview);
  function("demolitionTarget", &demolitionTarget);
  function("planRoad", &planRoad);
  function("blueprintRows", &blueprintRowsRead);
  function("buildingGroups", &buildingGroups);
  function("demolitionMarks", &demolitionMarks);
  function("stationRecords", &stationRecords);
  function("rackRecords", &rackRecords);
}
