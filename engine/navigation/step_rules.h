#pragma once
// The one rule of stepping between neighbouring tiles that colonists and wolves share, and the integer
// step costs the path planners add up.
//
// The rules read the land through WalkableSurface: whether a tile can be stood on, its column height and
// the kind of ground a walker enters. The world grid's adapter (world_surface.h) is the surface the game
// uses; tests may supply small hand-made ones.
//
// Neighbour order wherever tiles are enumerated: east (+1, 0), west (-1, 0), south (0, +1), north (0, -1);
// diagonals (+1, +1), (+1, -1), (-1, +1), (-1, -1). Search results and stand tiles depend on it.

#include <array>
#include <cstdint>

#include "engine/world/grid.h"

namespace kelmarn {

struct Offset {
  std::int32_t dx;
  std::int32_t dy;
};

inline constexpr std::array<Offset, 4> kCardinalOffsets = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
inline constexpr std::array<Offset, 4> kDiagonalOffsets = {{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// Two tiles whose columns differ by more than this many height units cannot be stepped between.
inline constexpr std::int32_t kDefaultMaxStep = 2;

// What a walker steps onto decides the cost of the step.
enum class Ground : std::uint8_t { Bare = 0, Flagstone, Timber, Gravel };

struct StepCosts {
  std::int32_t cardinal;
  std::int32_t diagonal;
};

// Indexed by Ground. Flagstone is the cheapest ground; the search heuristic is built on its costs.
inline constexpr std::array<StepCosts, 4> kStepCosts = {{{18, 25}, {13, 18}, {14, 19}, {15, 21}}};
inline constexpr std::int32_t kCheapestCardinalCost = 13;
inline constexpr std::int32_t kCheapestDiagonalCost = 18;

constexpr StepCosts stepCostsOf(Ground g) noexcept { return kStepCosts[static_cast<std::size_t>(g)]; }

// The land as walkers see it. Every query answers for any coordinates: a tile outside the land is not
// walkable and counts as bare ground.
class WalkableSurface {
 public:
  virtual ~WalkableSurface() = default;
  virtual std::int32_t width() const noexcept = 0;
  virtual std::int32_t height() const noexcept = 0;
  virtual bool isWalkable(std::int32_t x, std::int32_t y) const noexcept = 0;
  // Only asked for tiles inside the land.
  virtual std::int32_t columnHeight(std::int32_t x, std::int32_t y) const noexcept = 0;
  virtual Ground groundAt(std::int32_t x, std::int32_t y) const noexcept = 0;
  // Rises with every change of the land that can affect walking (the world's version).
  virtual std::int64_t landVersion() const noexcept = 0;

  bool inBounds(std::int32_t x, std::int32_t y) const noexcept {
    return x >= 0 && y >= 0 && x < width() && y < height();
  }
};

// Both tiles walkable and their heights at most maxStep apart.
bool canStep(const WalkableSurface& land, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
             std::int32_t maxStep = kDefaultMaxStep) noexcept;

// A diagonal step never cuts a corner: besides a → b, both orthogonal tiles beside the step must be
// steppable from a and to b.
bool canStepDiagonal(const WalkableSurface& land, std::int32_t ax, std::int32_t ay, std::int32_t bx,
                     std::int32_t by, std::int32_t maxStep = kDefaultMaxStep) noexcept;

// The cost of entering (x, y); bare ground outside the land.
std::int32_t cardinalStepCost(const WalkableSurface& land, std::int32_t x, std::int32_t y) noexcept;
std::int32_t diagonalStepCost(const WalkableSurface& land, std::int32_t x, std::int32_t y) noexcept;

// How much faster than on bare ground a walker heading for (x, y) moves: 13 / the cardinal cost there.
double floorSpeedFactor(const WalkableSurface& land, std::int32_t x, std::int32_t y) noexcept;

}  // namespace kelmarn
