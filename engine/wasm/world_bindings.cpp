// The world as the page sees it. Large state crosses as views into engine memory (the column arrays and
// the per-tile content codes; valid until engine memory grows, so the facade takes fresh ones when the
// buffer changed); changes arrive through drainEvents(); single tiles, content records and the buried
// material are answered on demand. worldChecksum(seed) generates a world and returns the checksum of its
// saved record, for comparing builds.

#include <emscripten/emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <string>

#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"
#include "engine/world/generation.h"
#include "engine/world/grid.h"
#include "engine/world/world_record.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

template <typename Names>
val namesToJs(const Names& names, std::size_t from = 0) {
  val out = val::array();
  for (std::size_t i = from; i < names.size(); ++i) out.call<void>("push", std::string(names[i]));
  return out;
}

template <typename T>
val view(const std::vector<T>& values) {
  return val(emscripten::typed_memory_view(values.size(), values.data()));
}

val edgeToJs(const World& world) {
  const auto edge = world.oceanEdge();
  return edge ? val(std::string(kDirectionNames[static_cast<std::size_t>(*edge)])) : val::null();
}

val worldInfo(const SimulationHandle& handle) {
  const World& world = handle.simulation().world();
  val out = val::object();
  out.set("width", world.width());
  out.set("height", world.height());
  out.set("seed", static_cast<double>(world.seed()));
  out.set("oceanEdge", edgeToJs(world));
  out.set("version", static_cast<double>(world.version()));
  return out;
}

double worldVersion(const SimulationHandle& handle) {
  return static_cast<double>(handle.simulation().world().version());
}

val worldViews(const SimulationHandle& handle) {
  const World& world = handle.simulation().world();
  val out = val::object();
  out.set("heights", view(world.heights()));
  out.set("materials", view(world.materials()));
  out.set("flags", view(world.flags()));
  out.set("floorMaterials", view(world.floorMaterials()));
  out.set("structures", view(world.structureKinds()));
  out.set("contents", view(world.contentCodes()));
  // The ground wear's band per tile (0 pristine … 3 hard-packed), as last reported.
  out.set("wearBands", view(handle.simulation().wear().bands()));
  return out;
}

// Fields of the door and gate rows, in order: the line's first and last cell, its orientation (index into
// "ns", "ew") and swing (index into "positive", "negative"); gates lead with their id.
constexpr std::array<std::string_view, 6> kDoorRowFields = {"firstX", "firstY", "lastX", "lastY", "orientation", "swing"};
constexpr std::array<std::string_view, 7> kGateRowFields = {"id", "firstX", "firstY", "lastX", "lastY", "orientation", "swing"};

// The names behind the small integers of the views, in index order.
val worldTables() {
  val out = val::object();
  out.set("materials", namesToJs(kMaterialNames));
  out.set("floorMaterials", namesToJs(kFloorMaterialNames));
  out.set("structures", namesToJs(kStructureNames));
  out.set("contentKinds", namesToJs(kContentKindNames));
  out.set("treeSpecies", namesToJs(kTreeSpeciesNames));
  out.set("treeSizes", namesToJs(kTreeSizeNames));
  out.set("directions", namesToJs(kDirectionNames));
  out.set("flowerStages", namesToJs(kFlowerStageNames));
  out.set("flowerVarieties", namesToJs(kFlowerVarietyNames));
  out.set("mushroomStages", namesToJs(kMushroomStageNames));
  out.set("mushroomVarieties", namesToJs(kMushroomVarietyNames));
  out.set("orientations", namesToJs(kOrientationNames));
  out.set("swings", namesToJs(kSwingNames));
  out.set("doorRowFields", namesToJs(kDoorRowFields));
  out.set("gateRowFields", namesToJs(kGateRowFields));
  return out;
}

val contentToJs(const ContentRecord* record) {
  if (record == nullptr) return val::null();
  // The record's own saved text is the one description of its fields and their order.
  JsonWriter writer;
  writer.beginObject();
  writeContentFields(writer, *record);
  writer.endObject();
  return val::global("JSON").call<val>("parse", writer.text());
}

// A tile's index from two checked numbers, checked like the grid's own operations: integers inside the
// grid only (a RangeError otherwise).
std::int32_t tileIndexArg(const World& world, const val& x, const val& y, const char* call) {
  const double tx = numberArg(x, std::string(call) + ": x");
  const double ty = numberArg(y, std::string(call) + ": y");
  return world.indexOf(tx, ty);
}

val worldContentAt(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const World& world = handle.simulation().world();
    return contentToJs(world.contentAtIndex(tileIndexArg(world, x, y, "worldContentAt")));
  });
}

val worldColumnAt(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const World& world = handle.simulation().world();
    const std::int32_t index = tileIndexArg(world, x, y, "worldColumnAt");
    const Column column = world.getColumn(index % world.width(), index / world.width());
    val out = val::object();
    out.set("height", column.height);
    out.set("material", std::string(materialName(column.material)));
    out.set("contents", contentToJs(column.contents));
    out.set("dry", column.dry);
    out.set("roofed", column.roofed);
    out.set("floorMaterial", column.floorMaterial == FloorMaterial::None
                                 ? val::null()
                                 : val(std::string(floorMaterialName(column.floorMaterial))));
    return out;
  });
}

std::string worldMaterialAtHeight(const SimulationHandle& handle, const val& x, const val& y, const val& h) {
  return callGuarded([&] {
    const World& world = handle.simulation().world();
    const std::int32_t index = tileIndexArg(world, x, y, "materialAtHeight");
    const double height = numberArg(h, "materialAtHeight: h");
    return std::string(
        materialName(world.materialAtHeight(index % world.width(), index / world.width(), toInt32(std::floor(height)))));
  });
}

void pushLine(std::vector<double>& rows, const std::vector<Tile>& cells, Orientation o, Swing s, Tile anchor) {
  const Tile first = cells.empty() ? anchor : cells.front();
  const Tile last = cells.empty() ? anchor : cells.back();
  rows.insert(rows.end(), {static_cast<double>(first.x), static_cast<double>(first.y), static_cast<double>(last.x),
                           static_cast<double>(last.y), static_cast<double>(o), static_cast<double>(s)});
}

// The world's doors and gates as rows of numbers, in the world's order (the order of the frame block's
// openings). Copies: the page reads them again only when the world's version moves.
val worldDoorRows(const SimulationHandle& handle) {
  std::vector<double> rows;
  for (const Door& d : handle.simulation().world().doors()) pushLine(rows, d.cells, d.orientation, d.swing, d.anchor);
  return val::global("Float64Array").new_(val(emscripten::typed_memory_view(rows.size(), rows.data())));
}

val worldGateRows(const SimulationHandle& handle) {
  std::vector<double> rows;
  for (const Gate& g : handle.simulation().world().gates()) {
    rows.push_back(g.id);
    pushLine(rows, g.cells, g.orientation, g.swing, g.anchor);
  }
  return val::global("Float64Array").new_(val(emscripten::typed_memory_view(rows.size(), rows.data())));
}

std::string worldRecordText(const SimulationHandle& handle) { return dumpWorldRecord(handle.simulation().world()); }

std::string worldChecksumOf(const val& seed) {
  return callGuarded([&] { return worldChecksum(*generateWorld({1088, 1088, numberArg(seed, "worldChecksum: seed")})); });
}

// Milliseconds of generating one world of the given size, for the benchmarks.
double timeWorldGeneration(const val& seed, const val& width, const val& height) {
  return callGuarded([&] {
    const double s = numberArg(seed, "timeWorldGeneration: seed");
    const double w = numberArg(width, "timeWorldGeneration: width");
    const double h = numberArg(height, "timeWorldGeneration: height");
    const double start = emscripten_get_now();
    const auto world = generateWorld({w, h, s});
    return emscripten_get_now() - start;
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_world) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("worldInfo", &worldInfo);
  function("worldVersion", &worldVersion);
  function("worldViews", &worldViews);
  function("worldTables", &worldTables);
  function("worldContentAt", &worldContentAt);
  function("worldDoorRows", &worldDoorRows);
  function("worldGateRows", &worldGateRows);
  function("worldColumnAt", &worldColumnAt);
  function("materialAtHeight", &worldMaterialAtHeight);
  function("worldRecordText", &worldRecordText);
  function("worldChecksum", &worldChecksumOf);
  function("timeWorldGeneration", &timeWorldGeneration);
}
