#pragma once
// Finding a tile near a map edge from which to enter the land: wolves slip in this way, and newcomers
// sent to the colony walk in the same way.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/world/content.h"
#include "engine/world/grid.h"

namespace kelmarn {

// Tiles deeper than this from the edge are never searched.
inline constexpr std::int32_t kEdgeScanDepth = 32;

// Along the edge, starts at the centre's coordinate rounded and clamped to the edge (x on the north and
// south edges, y on the east and west ones) and alternates outward (+1, −1, +2, …, skipping positions off
// the edge) until the whole edge is covered. At each position it walks inward, depth 0 to
// min(32, size across − 1), to the first walkable tile: that candidate is the answer when `accept` takes
// it; otherwise the scan moves to the next position.
std::optional<Tile> scanEdge(const World& world, Direction edge, double centreX, double centreY,
                             const std::function<bool(Tile)>& accept);

// The edge opposite this one.
Direction oppositeEdge(Direction edge) noexcept;

}  // namespace kelmarn
