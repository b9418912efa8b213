// The colony as the page reads it: the colonists' per-frame rows as one Float64Array view into engine
// memory (kColonistRowStride numbers per colonist, field names once from colonyTables), the storage
// header, and records on demand (one colonist, one colonist's settings, the zones, the tasks, a task's job tiles, the job on a
// tile, whether a tile may be painted and where a crate would snap). The colony's commands go through
// Simulation.runCommand like every other command.
//
// Records the engine writes as JSON text (colony_reads.h) cross as parsed objects. Arguments are read
// through checked_args.h; a number that is not a whole tile inside the world names no tile and gets the
// plain answer (null, false), never an index.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/js_math.h"
#include "engine/economy/goods.h"
#include "engine/economy/storage.h"
#include "engine/economy/job_queue.h"
#include "engine/session/colony_reads.h"
#include "engine/session/colonist_activity.h"
#include "engine/session/work_groups.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

// A crate is 2 × 2 tiles, as paintStockpile paints it.
constexpr std::int32_t kCrateSize = 2;
constexpr std::array<std::string_view, 3> kJobPhaseNames = {"none", "travel", "work"};
constexpr std::array<std::string_view, 3> kJobStateNames = {"open", "claimed", "done"};

val parsedJson(const std::string& text) { return val::global("JSON").call<val>("parse", text); }

template <typename Names>
val namesToJs(const Names& names) {
  val out = val::array();
  for (const std::string_view name : names) out.call<void>("push", std::string(name));
  return out;
}

// A tile of the game's world named by two checked numbers, or nothing for numbers that are not whole or
// lie outside the world.
std::optional<Tile> worldTileArg(const SimulationHandle& handle, const val& x, const val& y, std::string_view call) {
  const double tx = numberArg(x, std::string(call) + ": x");
  const double ty = numberArg(y, std::string(call) + ": y");
  const World& world = handle.simulation().world();
  if (!std::isfinite(tx) || !std::isfinite(ty) || std::floor(tx) != tx || std::floor(ty) != ty) return std::nullopt;
  if (tx < 0 || ty < 0 || tx >= world.width() || ty >= world.height()) return std::nullopt;
  return Tile{toInt32(tx), toInt32(ty)};
}

// The names behind the rows' and header's numbers, read once by the page.
val colonyTables() {
  std::vector<std::string_view> header = {"food", "stored", "capacity"};
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) header.push_back(goodKey(materialAt(i)));
  val out = val::object();
  out.set("rowFields", namesToJs(kColonistRowFields));
  out.set("rowStride", static_cast<double>(kColonistRowStride));
  out.set("activityCodes", namesToJs(kActivityCodes));
  out.set("tiers", namesToJs(kTierKeys));
  out.set("errandKinds", namesToJs(kErrandKinds));
  out.set("activityStates", namesToJs(kActivityStateNames));
  out.set("jobTypes", namesToJs(jobTypeNames()));
  out.set("jobPhases", namesToJs(kJobPhaseNames));
  out.set("storageHeader", namesToJs(header));
  return out;
}

// A view into the handle's row buffer: valid while colonistRowsGeneration holds and engine memory has
// not grown.
val colonistRowsView(const SimulationHandle& handle) {
  const std::vector<double>& rows = handle.rows();
  return val(emscripten::typed_memory_view(rows.size(), rows.data()));
}

double colonistRowsGeneration(const SimulationHandle& handle) { return handle.rowsGeneration(); }

// A fresh copy: a few numbers, read on demand.
val colonyStorageHeader(const SimulationHandle& handle) {
  const std::vector<double> header = storageHeader(handle.simulation());
  return val(emscripten::typed_memory_view(header.size(), header.data())).call<val>("slice");
}

val colonistRecord(SimulationHandle& handle, const val& id) {
  return callGuarded([&] { return parsedJson(colonistJson(handle.simulation(), numberArg(id, "colonistRecord: id"))); });
}

// The colonist card's settings of one colonist, or null for an id that names none.
val colonistSettings(SimulationHandle& handle, const val& id) {
  return callGuarded(
      [&] { return parsedJson(colonistSettingsJson(handle.simulation(), numberArg(id, "colonistSettings: id"))); });
}

val colonyZones(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(zonesJson(handle.simulation())); });
}

val colonyTasks(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(tasksJson(handle.simulation())); });
}

val workGroups(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(workGroupsJson(handle.simulation())); });
}

val workGroupTiles(SimulationHandle& handle, const val& id) {
  return callGuarded([&] {
    const std::string text = stringArg(id, "workGroupTiles: id");
    if (text.size() > 64) return parsedJson("[]");
    return parsedJson(workGroupTilesJson(handle.simulation(), text));
  });
}

val taskJobTargets(SimulationHandle& handle, const val& taskId) {
  return callGuarded(
      [&] { return parsedJson(taskJobTargetsJson(handle.simulation(), numberArg(taskId, "taskJobTargets: taskId"))); });
}

// The job not yet done that targets a tile: {id, type, taskId, state, assignedTo, x, y}, or null.
val activeJobAt(SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const std::optional<Tile> tile = worldTileArg(handle, x, y, "activeJobAt");
    const Job* job = tile ? handle.simulation().queue().activeJobAt(tile->x, tile->y) : nullptr;
    if (job == nullptr) return val::null();
    val out = val::object();
    out.set("id", job->id);
    out.set("type", job->type);
    out.set("taskId", job->taskId ? val(*job->taskId) : val::null());
    out.set("state", std::string(kJobStateNames[static_cast<std::size_t>(job->state)]));
    out.set("assignedTo", job->assignedTo ? val(*job->assignedTo) : val::null());
    out.set("x", job->target.x);
    out.set("y", job->target.y);
    return out;
  });
}

bool canPaintTile(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const std::optional<Tile> tile = worldTileArg(handle, x, y, "canPaintTile");
    return tile && handle.simulation().storage().canPaintTile(tile->x, tile->y);
  });
}

// The stockpile tool's preview: one call per pointer move for a whole tile list, never one per tile.
// `tiles` is a flat [x0, y0, x1, y1, …] list; the answer holds 1 for each pair that names a world tile
// canPaintTile accepts, 0 for any other pair (not whole, outside the world, refused). A trailing lone
// number names no tile and gets no entry.
val stockpilePaintMask(const SimulationHandle& handle, const val& tiles) {
  return callGuarded([&] {
    const std::vector<double> flat = numberArrayArg(tiles, "stockpilePaintMask: tiles");
    const World& world = handle.simulation().world();
    const Storage& storage = handle.simulation().storage();
    std::vector<std::uint8_t> mask(flat.size() / 2, 0);
    for (std::size_t i = 0; i < mask.size(); ++i) {
      const double tx = flat[2 * i];
      const double ty = flat[2 * i + 1];
      if (!std::isfinite(tx) || !std::isfinite(ty) || std::floor(tx) != tx || std::floor(ty) != ty) continue;
      if (tx < 0 || ty < 0 || tx >= world.width() || ty >= world.height()) continue;
      mask[i] = storage.canPaintTile(toInt32(tx), toInt32(ty)) ? 1 : 0;
    }
    return val(emscripten::typed_memory_view(mask.size(), mask.data())).call<val>("slice");
  });
}

// Where paintStockpile would put the 2 × 2 crate for a tile: {x, y} of its corner, or null.
val snapStockpileAnchor(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const std::optional<Tile> tile = worldTileArg(handle, x, y, "snapStockpileAnchor");
    if (!tile) return val::null();
    const Tile anchor = handle.simulation().storage().snapStockpileAnchor(tile->x, tile->y, kCrateSize);
    val out = val::object();
    out.set("x", anchor.x);
    out.set("y", anchor.y);
    return out;
  });
}

// Goods lying loose on the ground, one record per pile in the order dropped: id, tile, the good's key, qty.
val groundPiles(SimulationHandle& handle) {
  val out = val::array();
  for (const GroundPile& pile : handle.simulation().piles().piles()) {
    val record = val::object();
    record.set("id", pile.id);
    record.set("x", pile.x);
    record.set("y", pile.y);
    record.set("material", std::string(goodKey(pile.material)));
    record.set("qty", pile.qty);
    out.call<void>("push", record);
  }
  return out;
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_colony) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("colonyTables", &colonyTables);
  function("colonistRows", &colonistRowsView);
  function("colonistRowsGeneration", &colonistRowsGeneration);
  function("colonyStorageHeader", &colonyStorageHeader);
  function("colonistRecord", &colonistRecord);
  function("colonistSettings", &colonistSettings);
  function("colonyZones", &colonyZones);
  function("groundPiles", &groundPiles);
  function("colonyTasks", &colonyTasks);
  function("workGroups", &workGroups);
  function("workGroupTiles", &workGroupTiles);
  function("taskJobTargets", &taskJobTargets);
  function("activeJobAt", &activeJobAt);
  function("canPaintTile", &canPaintTile);
  function("snapStockpileAnchor", &snapStockpileAnchor);
  function("stockpilePaintMask", &stockpilePaintMask);
}
