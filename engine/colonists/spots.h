#pragma once
// Spot helpers: how systems choose a free tile near something (a zone, a fire, a flag) without sending
// two colonists to one tile.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "engine/world/grid.h"

namespace kelmarn {

struct Colonist;

using TileKeys = std::set<std::pair<std::int32_t, std::int32_t>>;

// (x, y) followed by the rings at Chebyshev distance 1 … r, each ring row by row from its north row, west
// to east.
std::vector<Tile> tileRings(std::int32_t x, std::int32_t y, std::int32_t r);

// The tiles the other colonists stand on or are heading for: each other colonist's tile unless it is
// travelling, plus its errand target, else the last tile of its path.
std::vector<Tile> occupiedTiles(std::span<const Colonist> colonists, const Colonist* except);
TileKeys occupiedTileKeys(std::span<const Colonist> colonists, const Colonist* except);

// The first candidate that is walkable and not occupied, or none.
std::optional<Tile> firstFreeTile(const World& world, const TileKeys& occupied, std::span<const Tile> candidates);

// Candidates reordered to spread colonists out: four passes in the given order, a candidate taken by the
// first it satisfies. 1: Chebyshev ≥ centerDist from the centre and ≥ peerDist from every occupied tile;
// 2: ≥ centerDist from the centre and ≥ 1 from every occupied tile; 3: ≥ peerDist from every occupied tile;
// 4: ≥ 1 from every occupied tile. Candidates satisfying none are dropped.
std::vector<Tile> spreadOrder(std::span<const Tile> candidates, Tile centre, std::span<const Tile> occupied,
                              std::int32_t centerDist = 2, std::int32_t peerDist = 2);

}  // namespace kelmarn
