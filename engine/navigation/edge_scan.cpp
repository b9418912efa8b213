/*
 * Finds an entry tile by probing inward from one map edge, starting level with a given centre and
 * spreading to both sides. One lambda maps a position and depth to a tile for whichever edge is
 * asked, so the spreading loop is written once. Walkability is settled before the caller's test
 * runs, and the first tile to pass both ends the scan.
 */
#include "engine/navigation/edge_scan.h"

#include <algorithm>

#include "engine/core/js_math.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {

std::optional<Tile> scanEdge(const World& world, Direction edge, double centreX, double centreY,
                             const std::function<bool(Tile)>& accept) {
  const std::int32_t w = world.width();
  const std::int32_t h = world.height();
  const bool alongX = edge == Direction::North || edge == Direction::South;
  const std::int32_t length = alongX ? w : h;
  const std::int32_t across = alongX ? h : w;
  if (length <= 0 || across <= 0) return std::nullopt;
  const double centre = jsRound(alongX ? centreX : centreY);
  // Clamping comes before the cast, so a far-off centre still fits: on an edge of 40, 57.6 rounds
  // to 58 and starts at 39.
  const auto start = static_cast<std::int32_t>(jsMin(length - 1, jsMax(0, centre)));
  const std::int32_t depthLimit = std::min(kEdgeScanDepth, across - 1);
  const auto candidateAt = [&](std::int32_t along) -> std::optional<Tile> {
    for (std::int32_t depth = 0; depth <= depthLimit; ++depth) {
      Tile t{};
      switch (edge) {
        case Direction::North: t = {along, depth}; break;
        case Direction::South: t = {along, h - 1 - depth}; break;
        case Direction::West: t = {depth, along}; break;
        case Direction::East: t = {w - 1 - depth, along}; break;
      }
      if (isWalkable(world, t.x, t.y)) return t;
    }
    return std::nullopt;
  };
  // Offsets 0, +1, −1, +2, −2 …; positions off the edge are skipped.
  for (std::int32_t k = 0; k < length; ++k) {
    // With start 3 and length 10 the order is 3, 4, 2, 5, 1, 6, 0, 7, 8, 9.
    for (const std::int32_t along : {start + k, start - k}) {
      if (along < 0 || along >= length || (k == 0 && along != start)) continue;
      if (const std::optional<Tile> candidate = candidateAt(along); candidate && accept(*candidate)) return candidate;
      // At offset 0 both positions coincide; stopping here keeps accept from being asked twice.
      if (k == 0) break;
    }
  }
  return std::nullopt;
}

Direction oppositeEdge(Direction edge) noexcept {
  switch (edge) {
    case Direction::North: return Direction::South;
    case Direction::South: return Direction::North;
    case Direction::East: return Direction::West;
    case Direction::West: return Direction::East;
  }
  return Direction::North;
}

}  // namespace kelmarn
