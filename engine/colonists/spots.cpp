/*
 * Lists tiles around a point, gathers those taken by colonists, and picks or ranks candidates
 * against them. Order carries preference throughout: firstFreeTile returns the earliest match, and
 * spreadOrder keeps the caller's order within each pass.
 */
#include "engine/colonists/spots.h"

#include <algorithm>
#include <cstdlib>

#include "engine/colonists/colonist.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {

// A radius of 2 gives 1 + 8 + 16 = 25 tiles; zero or less gives just the centre. Nothing is
// clipped to the world.
std::vector<Tile> tileRings(std::int32_t x, std::int32_t y, std::int32_t r) {
  std::vector<Tile> tiles;
  tiles.push_back({x, y});
  for (std::int32_t d = 1; d <= r; ++d) {
    for (std::int32_t ty = y - d; ty <= y + d; ++ty) {
      for (std::int32_t tx = x - d; tx <= x + d; ++tx) {
        // Keeps only the border of the square, so tiles from smaller rings are not added twice.
        if (ty == y - d || ty == y + d || tx == x - d || tx == x + d) tiles.push_back({tx, ty});
      }
    }
  }
  return tiles;
}

std::vector<Tile> occupiedTiles(std::span<const Colonist> colonists, const Colonist* except) {
  std::vector<Tile> tiles;
  for (const Colonist& o : colonists) {
    // Compared by address, so except must point into this same span; a copy would not match. Null
    // leaves no one out.
    if (&o == except) continue;
    if (!o.isTravelling()) tiles.push_back(o.tile());
    if (o.errand) {
      tiles.push_back({o.errand->tx, o.errand->ty});
    } else if (o.path && !o.path->empty()) {
      tiles.push_back(o.path->back());
    }
  }
  return tiles;
}

TileKeys occupiedTileKeys(std::span<const Colonist> colonists, const Colonist* except) {
  TileKeys keys;
  for (const Tile& t : occupiedTiles(colonists, except)) keys.insert({t.x, t.y});
  return keys;
}

std::optional<Tile> firstFreeTile(const World& world, const TileKeys& occupied, std::span<const Tile> candidates) {
  for (const Tile& t : candidates) {
    if (isWalkable(world, t.x, t.y) && !occupied.count({t.x, t.y})) return t;
  }
  return std::nullopt;
}

std::vector<Tile> spreadOrder(std::span<const Tile> candidates, Tile centre, std::span<const Tile> occupied,
                              std::int32_t centerDist, std::int32_t peerDist) {
  const auto cheb = [](Tile a, Tile b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); };
  const auto awayFromPeers = [&](Tile t, std::int32_t d) {
    for (const Tile& o : occupied) {
      if (cheb(t, o) < d) return false;
    }
    return true;
  };
  std::vector<Tile> out;
  std::vector<bool> taken(candidates.size(), false);
  // With centre (0,0), both distances 2 and (3,0) occupied, candidates (1,0), (2,0), (0,2) come
  // out as (0,2) in pass 1, (2,0) in pass 2 and (1,0) in pass 3. Candidates are not compared with
  // each other, so the result ranks spots for one colonist.
  for (int pass = 1; pass <= 4; ++pass) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (taken[i]) continue;
      const Tile t = candidates[i];
      const bool farFromCentre = cheb(t, centre) >= centerDist;
      const bool ok = pass == 1   ? farFromCentre && awayFromPeers(t, peerDist)
                      : pass == 2 ? farFromCentre && awayFromPeers(t, 1)
                      : pass == 3 ? awayFromPeers(t, peerDist)
                                  : awayFromPeers(t, 1);
      if (ok) {
        taken[i] = true;
        out.push_back(t);
      }
    }
  }
  return out;
}

}  // namespace kelmarn
