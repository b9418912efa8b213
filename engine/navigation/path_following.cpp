/*
 * Moves a walker along a tile path by spending a distance budget. adoptPath sets the path and its
 * starting index, stepBudget turns speed and time into a budget, and stepAlongPath spends it
 * through advanceAlongPath and clears the path on arrival.
 */
#include "engine/navigation/path_following.h"

#include <cmath>

#include "engine/core/js_math.h"

namespace kelmarn {

Tile walkerTile(double x, double y) noexcept { return Tile{toInt32(jsRound(x)), toInt32(jsRound(y))}; }

bool adoptPath(PathWalker& walker, std::optional<std::vector<Tile>> path) {
  if (!path || path->empty()) {
    walker.path.reset();
    walker.pathIndex = 0;
    return false;
  }
  const Tile first = path->front();
  const bool onFirst = std::fabs(walker.x - first.x) <= kPathTolerance && std::fabs(walker.y - first.y) <= kPathTolerance;
  // Must be worked out before the move below empties path. A one-tile path keeps index 0, so the
  // walker still arrives through the normal step.
  walker.pathIndex = (path->size() > 1 && onFirst) ? 1 : 0;
  walker.path = std::move(path);
  return true;
}

void advanceAlongPath(PathWalker& walker, double budget, const WalkableSurface* land, WornGround* wear) {
  if (!walker.path) return;
  const std::vector<Tile>& path = *walker.path;
  while (budget > 0 && walker.pathIndex >= 0 && static_cast<std::size_t>(walker.pathIndex) < path.size()) {
    const Tile next = path[static_cast<std::size_t>(walker.pathIndex)];
    const double dx = next.x - walker.x;
    const double dy = next.y - walker.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    double factor = 1;
    if (land) {
      factor = floorSpeedFactor(*land, next.x, next.y);
      if (wear) factor = jsMax(factor, wear->speedFactorAt(next.x, next.y));
    }
    // Slow ground costs more budget: at factor 13/18 one tile takes 18/13, about 1.38.
    const double needed = distance / factor;
    // The tolerance absorbs rounding, so budget may end slightly below zero, which stops the loop.
    if (needed <= budget + kPathTolerance) {
      walker.x = next.x;
      walker.y = next.y;
      ++walker.pathIndex;
      budget -= needed;
      if (wear) wear->touch(next.x, next.y);
    } else {
      // Distance cannot be zero here, since a zero leg is always affordable above.
      const double share = budget * factor / distance;
      walker.x = walker.x + dx * share;
      walker.y = walker.y + dy * share;
      budget = 0;
    }
  }
}

double stepBudget(double speed, double dt, bool wandering) noexcept {
  const double budget = speed * dt;
  return wandering ? budget * 0.45 : budget;
}

bool stepAlongPath(PathWalker& walker, double budget, const WalkableSurface* land, WornGround* wear) {
  if (!walker.path) return false;
  advanceAlongPath(walker, budget, land, wear);
  const std::vector<Tile>& path = *walker.path;
  if (static_cast<std::size_t>(walker.pathIndex) < path.size()) return false;
  if (!path.empty()) {
    walker.x = path.back().x;
    walker.y = path.back().y;
  }
  // Clearing the path makes arrival report true once; the next call answers false.
  walker.path.reset();
  walker.pathIndex = 0;
  return true;
}

}  // namespace kelmarn
