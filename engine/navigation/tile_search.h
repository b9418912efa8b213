#pragma once
// The tile planner: A* over the tile grid with the integer step costs, the octile heuristic at the
// cheapest costs (13 per straight step, 18 per diagonal: never an overestimate, and consistent, so every
// tile is expanded at most once and a found path is a cheapest one within the search's limits), the
// exact open-list discipline of OpenHeap, and optional limits.
//
// "No path" is always a result (found false, empty path, infinite cost), never an error.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/navigation/open_heap.h"
#include "engine/navigation/step_rules.h"

namespace kelmarn {

// A rectangle of tiles, x1 and y1 exclusive.
struct TileBounds {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  constexpr bool contains(std::int32_t x, std::int32_t y) const noexcept {
    return x >= x0 && y >= y0 && x < x1 && y < y1;
  }
};

struct TileSearchOptions {
  std::int32_t maxStep = kDefaultMaxStep;
  // Chebyshev distance from the start beyond which the search never goes; a goal beyond it is refused
  // at once.
  std::optional<std::int32_t> maxRadius;
  // The search gives up once more than this many tiles have been expanded.
  std::optional<std::int64_t> maxExpansions;
  // Both ends must lie inside; the search never leaves it.
  std::optional<TileBounds> bounds;
};

struct PathResult {
  bool found = false;
  std::vector<Tile> path;
  // The summed step costs of the path; 0 for a one-tile path, infinite when not found.
  double cost = std::numeric_limits<double>::infinity();
  // Tiles expanded by the search that produced this result (for figures and tests).
  std::int64_t expansions = 0;
};

PathResult notFound() noexcept;

// Octile distance at the cheapest step costs.
constexpr std::int32_t octileEstimate(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) noexcept {
  const std::int32_t dx = ax > bx ? ax - bx : bx - ax;
  const std::int32_t dy = ay > by ? ay - by : by - ay;
  return dx > dy ? kCheapestCardinalCost * dx + (kCheapestDiagonalCost - kCheapestCardinalCost) * dy
                 : kCheapestCardinalCost * dy + (kCheapestDiagonalCost - kCheapestCardinalCost) * dx;
}

constexpr std::int32_t chebyshevDistance(Tile a, Tile b) noexcept {
  const std::int32_t dx = a.x > b.x ? a.x - b.x : b.x - a.x;
  const std::int32_t dy = a.y > b.y ? a.y - b.y : b.y - a.y;
  return dx > dy ? dx : dy;
}

// Holds the search's working memory between searches, so a search pays only for the tiles it touches.
// One searcher serves one search at a time.
class TileSearcher {
 public:
  PathResult find(const WalkableSurface& land, Tile start, Tile goal, const TileSearchOptions& options = {});

  // Bytes held by the working memory.
  std::size_t memoryBytes() const noexcept;

 private:
  struct Window {
    std::int32_t x0, y0, w, h;
  };
  void prepare(const Window& window);

  Window window_{0, 0, 0, 0};
  std::vector<std::uint32_t> stamp_;  // >= base_: seen this search; == base_ + 1: closed
  std::vector<std::int32_t> cost_;
  std::vector<std::int32_t> parent_;
  std::uint32_t base_ = 0;
  OpenHeap open_;
};

// A one-off search with its own working memory (sized to the search's window).
PathResult findTilePath(const WalkableSurface& land, Tile start, Tile goal, const TileSearchOptions& options = {});

}  // namespace kelmarn
