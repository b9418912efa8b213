/*
 * Turns two clicked tiles into a list of tiles to pave. The request is normalised into a key, and
 * only a key that differs from the last one starts a path search, whose route is then widened by
 * the brush and filtered tile by tile. The returned reference is to the single cached plan, so a
 * later call with another key overwrites it.
 */
#include "engine/economy/road_planner.h"

#include <algorithm>
#include <unordered_set>

#include "engine/navigation/path_planner.h"

namespace kelmarn {

const RoadPlan& RoadPlanner::plan(Tile start, Tile end, std::int32_t width, FloorMaterial floor) {
  // Clamping before the comparison lets widths 40 and 6 share one cached plan.
  const Key key{start, end, std::clamp(width, kMinWidth, kMaxWidth),
                floor == FloorMaterial::None ? FloorMaterial::Timber : floor, world_.version(), building_.version()};
  if (!cachedKey_ || !(*cachedKey_ == key)) {
    cached_ = compute(key);
    cachedKey_ = key;
  }
  return cached_;
}

RoadPlan RoadPlanner::compute(const Key& key) {
  RoadPlan out;
  if (!world_.inBounds(key.start.x, key.start.y) || !world_.inBounds(key.end.x, key.end.y)) return out;
  TileSearchOptions options;
  // Upper ends are one past the last tile: x from 90 to 110 in a world 200 wide gives 26 to 175.
  options.bounds = TileBounds{std::max(0, std::min(key.start.x, key.end.x) - kSearchMargin),
                              std::max(0, std::min(key.start.y, key.end.y) - kSearchMargin),
                              std::min(world_.width(), std::max(key.start.x, key.end.x) + kSearchMargin + 1),
                              std::min(world_.height(), std::max(key.start.y, key.end.y) + kSearchMargin + 1)};
  options.maxExpansions = kMaxExpansions;
  const PathResult route = planner_.findTilePath(key.start, key.end, options);
  if (!route.found) return out;

  // The brush spans −floor((w − 1) / 2) … ceil((w − 1) / 2) around each route tile.
  const std::int32_t low = -((key.width - 1) / 2);
  // Integer division rounds as needed: width 4 gives -1 to 2, so even widths reach one tile
  // further towards larger x and y.
  const std::int32_t high = key.width / 2;
  const std::int32_t w = world_.width();
  std::unordered_set<std::int32_t> seen;
  std::unordered_set<std::int32_t> gatesPassed;
  for (const Tile& t : route.path) {
    for (std::int32_t dy = low; dy <= high; ++dy) {
      for (std::int32_t dx = low; dx <= high; ++dx) {
        const Tile s{t.x + dx, t.y + dy};
        // The bounds test must come first, since x = -1 would share its index with the previous
        // row's last tile.
        if (!world_.inBounds(s.x, s.y) || !seen.insert(s.y * w + s.x).second) continue;
        if (world_.gateAt(s.x, s.y) != nullptr) continue;
        if (building_.checkStructure(s.x, s.y, BlueprintKind::Floor, key.floor).ok()) out.tiles.push_back(s);
      }
    }
    const Gate* gate = world_.gateAt(t.x, t.y);
    // Only a gate under the route itself counts, and once, however many route tiles cross it.
    if (gate == nullptr || !gatesPassed.insert(gate->id).second) continue;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (std::size_t i = 1; i + 1 < gate->cells.size(); ++i) out.tiles.push_back(gate->cells[i]);
  }
  out.status = out.tiles.empty() ? RoadStatus::Nothing : RoadStatus::Ok;
  return out;
}

}  // namespace kelmarn
