#pragma once
// Walkability of the world's tiles, shared by colonists and wolves, and the stand tiles from which a
// target is worked.
//
// A tile is walkable unless it is outside the world or water; or carries a wall or palisade; or carries a
// gate whose passability mark is not set (only the opening cells of an open gate are passable, and
// nothing else is consulted for gate cells); or is the opening cell of a gate it no longer carries, a door
// post, or blocked by a placed object (a fire, a station); or lies under the footprint of some content
// (trees, bushes, logs, boulders). Doors have no closed state: their inner cells are always walkable, for
// wolves as well.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/navigation/step_rules.h"
#include "engine/world/grid.h"

namespace kelmarn {

// The world grid as walkers see it. Holds a reference: the world must outlive it.
class WorldSurface final : public WalkableSurface {
 public:
  explicit WorldSurface(const World& world) noexcept : world_(world) {}

  std::int32_t width() const noexcept override { return world_.width(); }
  std::int32_t height() const noexcept override { return world_.height(); }
  bool isWalkable(std::int32_t x, std::int32_t y) const noexcept override;
  std::int32_t columnHeight(std::int32_t x, std::int32_t y) const noexcept override {
    return world_.heights()[index(x, y)];
  }
  Ground groundAt(std::int32_t x, std::int32_t y) const noexcept override;
  std::int64_t landVersion() const noexcept override { return static_cast<std::int64_t>(world_.version()); }

  const World& world() const noexcept { return world_; }

 private:
  std::size_t index(std::int32_t x, std::int32_t y) const noexcept {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(world_.width()) + static_cast<std::size_t>(x);
  }
  const World& world_;
};

// The rules straight on the world, for callers that ask about a tile or two.
bool isWalkable(const World& world, std::int32_t x, std::int32_t y) noexcept;
bool canStep(const World& world, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
             std::int32_t maxStep = kDefaultMaxStep) noexcept;
bool canStepDiagonal(const World& world, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                     std::int32_t maxStep = kDefaultMaxStep) noexcept;
std::int32_t cardinalStepCost(const World& world, std::int32_t x, std::int32_t y) noexcept;
std::int32_t diagonalStepCost(const World& world, std::int32_t x, std::int32_t y) noexcept;
double floorSpeedFactor(const World& world, std::int32_t x, std::int32_t y) noexcept;

// How far from a target a worker may stand: 1 for a tree of any size or a berry bush, else 0.
std::int32_t reachRadius(const World& world, std::int32_t x, std::int32_t y) noexcept;

// The walkable tiles from which the target at (x, y) can be worked, in the order callers try them. Reach 0:
// the four neighbours (east, west, south, north). Reach r >= 1: every tile of the (2r + 1)-square around
// the target, rows north to south and each row west to east, contributes its neighbours outside the square
// in neighbour order, each tile once. Empty for a target outside the world.
std::vector<Tile> accessTiles(const World& world, std::int32_t x, std::int32_t y);
std::optional<Tile> firstAccessTile(const World& world, std::int32_t x, std::int32_t y);

}  // namespace kelmarn
