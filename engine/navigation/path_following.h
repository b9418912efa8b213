#pragma once
// Moving a walker along its path: a distance budget per simulation step, spent tile by tile at a speed
// scaled by the ground of the tile the walker is heading for (floors and worn ground are faster).
//
// Distances are Euclidean, computed as sqrt(dx*dx + dy*dy) in that order so native and WebAssembly
// builds move walkers identically.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/navigation/step_rules.h"

namespace kelmarn {

// The part of a walker (a colonist) that path following reads and moves. Position is continuous, in tiles.
struct PathWalker {
  double x = 0;
  double y = 0;
  std::optional<std::vector<Tile>> path;
  std::int32_t pathIndex = 0;  // the next path tile to reach
};

// Ground wear as walkers meet it: worn tiles are faster to walk, and every tile reached is trodden.
class WornGround {
 public:
  virtual ~WornGround() = default;
  virtual double speedFactorAt(std::int32_t x, std::int32_t y) const = 0;
  virtual void touch(std::int32_t x, std::int32_t y) = 0;
};

// Positions within this of a tile count as standing on it; budgets within it count as enough.
inline constexpr double kPathTolerance = 1e-6;

// The tile a walker stands on: its position rounded, halves up, in each axis.
Tile walkerTile(double x, double y) noexcept;

// Takes a path. An empty or missing path clears the walker's path and answers false (the walker goes
// idle); otherwise the walker takes it, starting at index 1 when it already stands on the first tile of a
// path of more than one tile, and answers true (the walker is moving).
bool adoptPath(PathWalker& walker, std::optional<std::vector<Tile>> path);

// Spends a distance budget along the path. Without land the speed factor is 1; with a wear tracker, a worn tile's speed factor replaces the floor's when it is larger, and each tile
// reached is touched.
void advanceAlongPath(PathWalker& walker, double budget, const WalkableSurface* land, WornGround* wear);

// Distance a walker covers in one step of dt seconds: speed × dt, slowed to 0.45 of it while wandering.
double stepBudget(double speed, double dt, bool wandering) noexcept;

// One simulation step of movement for a walker that has a path. Answers true when the walker has passed
// the last tile: it then stands exactly on it with no path (pathIndex 0), and its owner makes it idle.
bool stepAlongPath(PathWalker& walker, double budget, const WalkableSurface* land, WornGround* wear);

}  // namespace kelmarn
