// Walkability and path planning as the page sees them (the road tool, the developer overlays): on-demand
// calls on the running game's world. "No path" is an ordinary answer ({found: false, path: [], cost:
// Infinity}), never an exception; coordinates that are numbers but not whole ones name no tile and get
// that answer. Arguments of the wrong type are a TypeError (checked_args.h).

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/js_math.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

// A whole number within 32 bits, or nothing.
std::optional<std::int32_t> wholeNumber(double v) noexcept {
  if (!std::isfinite(v) || std::floor(v) != v || v < -2147483648.0 || v > 2147483647.0) return std::nullopt;
  return toInt32(v);
}

std::optional<Tile> tileOf(double x, double y) noexcept {
  const auto tx = wholeNumber(x);
  const auto ty = wholeNumber(y);
  if (!tx || !ty) return std::nullopt;
  return Tile{*tx, *ty};
}

// A numeric option when present and finite; an infinite limit is the same as none. A present option
// that is not a number is a TypeError like any wrong argument.
std::optional<double> numberOption(const val& record, const char* name, std::string_view what) {
  const std::optional<double> d = optionalNumberField(record, name, what);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

TileSearchOptions searchOptions(const val& options) {
  TileSearchOptions out;
  const std::optional<val> record = optionalRecordArg(options, "findTilePath: options");
  if (!record) return out;
  constexpr std::string_view what = "findTilePath: options";
  // Limits beyond any world's size are the same as the largest one (no 32-bit wrap-around).
  const auto limit = [](double v) { return toInt32(jsMin(jsMax(std::floor(v), -1), 16777216)); };
  if (const auto step = numberOption(*record, "maxStep", what)) out.maxStep = limit(*step);
  if (const auto radius = numberOption(*record, "maxRadius", what)) out.maxRadius = limit(*radius);
  if (const auto expansions = numberOption(*record, "maxExpansions", what)) {
    out.maxExpansions = static_cast<std::int64_t>(jsMin(jsMax(std::floor(*expansions), -1), 9.0e15));
  }
  if (const std::optional<val> bounds = optionalRecordField(*record, "bounds", what)) {
    constexpr std::string_view corners = "findTilePath: options.bounds";
    const auto x0 = numberOption(*bounds, "x0", corners);
    const auto y0 = numberOption(*bounds, "y0", corners);
    const auto x1 = numberOption(*bounds, "x1", corners);
    const auto y1 = numberOption(*bounds, "y1", corners);
    // A rectangle with a missing corner admits nothing.
    const auto corner = [](double v) { return toInt32(jsMin(jsMax(std::ceil(v), -16777216), 16777216)); };
    out.bounds = (x0 && y0 && x1 && y1) ? TileBounds{corner(*x0), corner(*y0), corner(*x1), corner(*y1)}
                                        : TileBounds{0, 0, 0, 0};
  }
  return out;
}

// A tile named by two checked numbers; coordinates that are not whole 32-bit numbers name no tile.
std::optional<Tile> tileArg(const val& x, const val& y, std::string_view xName, std::string_view yName) {
  const double tx = numberArg(x, xName);
  const double ty = numberArg(y, yName);
  return tileOf(tx, ty);
}

val tilesToJs(const std::vector<Tile>& tiles) {
  val out = val::array();
  for (const Tile& t : tiles) {
    val tile = val::object();
    tile.set("x", t.x);
    tile.set("y", t.y);
    out.call<void>("push", tile);
  }
  return out;
}

val resultToJs(const PathResult& result) {
  val out = val::object();
  out.set("found", result.found);
  out.set("path", tilesToJs(result.path));
  out.set("cost", result.cost);
  return out;
}

bool isWalkableAt(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const auto tile = tileArg(x, y, "isWalkable: x", "isWalkable: y");
    return tile && isWalkable(handle.simulation().world(), tile->x, tile->y);
  });
}

double floorSpeedFactorAt(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const auto tile = tileArg(x, y, "floorSpeedFactor: x", "floorSpeedFactor: y");
    return floorSpeedFactor(handle.simulation().world(), tile ? tile->x : -1, tile ? tile->y : -1);
  });
}

val planPathBetween(SimulationHandle& handle, const val& sx, const val& sy, const val& gx, const val& gy) {
  return callGuarded([&] {
    const auto start = tileArg(sx, sy, "planPath: sx", "planPath: sy");
    const auto goal = tileArg(gx, gy, "planPath: gx", "planPath: gy");
    if (!start || !goal) return resultToJs(notFound());
    return resultToJs(handle.simulation().pathPlanner().planPath(*start, *goal));
  });
}

val findTilePathBetween(SimulationHandle& handle, const val& sx, const val& sy, const val& gx, const val& gy,
                        const val& options) {
  return callGuarded([&] {
    const auto start = tileArg(sx, sy, "findTilePath: sx", "findTilePath: sy");
    const auto goal = tileArg(gx, gy, "findTilePath: gx", "findTilePath: gy");
    const TileSearchOptions search = searchOptions(options);
    if (!start || !goal) return resultToJs(notFound());
    return resultToJs(handle.simulation().pathPlanner().findTilePath(*start, *goal, search));
  });
}

val componentAt(SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const auto tile = tileArg(x, y, "componentOf: x", "componentOf: y");
    if (!tile) return val::null();
    const auto region = handle.simulation().pathPlanner().sharedPortalGraph().componentOf(tile->x, tile->y);
    return region ? val(region->text()) : val::null();
  });
}

val accessTilesOf(const SimulationHandle& handle, const val& x, const val& y) {
  return callGuarded([&] {
    const auto tile = tileArg(x, y, "accessTiles: x", "accessTiles: y");
    if (!tile) return val::array();
    return tilesToJs(accessTiles(handle.simulation().world(), tile->x, tile->y));
  });
}

// 1 for each walkable tile of the rectangle [x0, x1) × [y0, y1), row by row, as a fresh Uint8Array (for
// the developer overlay). The rectangle is cut to the world.
val walkableMask(const SimulationHandle& handle, const val& left, const val& top, const val& right,
                 const val& bottom) {
  return callGuarded([&] {
    const double x0 = numberArg(left, "walkableMask: x0");
    const double y0 = numberArg(top, "walkableMask: y0");
    const double x1 = numberArg(right, "walkableMask: x1");
    const double y1 = numberArg(bottom, "walkableMask: y1");
    const World& world = handle.simulation().world();
    const auto clampTo = [](double v, std::int32_t hi) {
      return std::isfinite(v) ? toInt32(jsMin(jsMax(std::floor(v), 0), hi)) : 0;
    };
    const std::int32_t ax = clampTo(x0, world.width());
    const std::int32_t ay = clampTo(y0, world.height());
    const std::int32_t bx = std::max(ax, clampTo(x1, world.width()));
    const std::int32_t by = std::max(ay, clampTo(y1, world.height()));
    const WorldSurface land(world);
    std::vector<std::uint8_t> mask;
    mask.reserve(static_cast<std::size_t>(bx - ax) * static_cast<std::size_t>(by - ay));
    for (std::int32_t y = ay; y < by; ++y) {
      for (std::int32_t x = ax; x < bx; ++x) mask.push_back(land.isWalkable(x, y) ? 1 : 0);
    }
    val out = val::object();
    out.set("x0", ax);
    out.set("y0", ay);
    out.set("width", bx - ax);
    out.set("height", by - ay);
    out.set("mask", val(emscripten::typed_memory_view(mask.size(), mask.data())).call<val>("slice"));
    return out;
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_navigation) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("isWalkable", &isWalkableAt);
  function("floorSpeedFactor", &floorSpeedFactorAt);
  function("planPath", &planPathBetween);
  function("findTilePath", &findTilePathBetween);
  function("componentOf", &componentAt);
  function("accessTiles", &accessTilesOf);
  function("walkableMask", &walkableMask);
}
