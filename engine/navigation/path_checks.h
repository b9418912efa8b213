#pragma once
// Test helpers: a plain full-grid Dijkstra over the same step rules (the oracle the planners are checked
// against) and a check that a path is a legal walk, with its summed cost.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "engine/navigation/step_rules.h"

namespace kelmarn::testing {

// The cheapest cost from start to goal, or nullopt when the goal cannot be reached. Written without any
// of the planners' code: a priority queue of (cost, tile) and the step rule functions.
inline std::optional<std::int64_t> cheapestCost(const WalkableSurface& land, Tile start, Tile goal,
                                                std::int32_t maxStep = kDefaultMaxStep) {
  if (!land.isWalkable(start.x, start.y) || !land.isWalkable(goal.x, goal.y)) return std::nullopt;
  const std::int64_t w = land.width();
  std::vector<std::int64_t> best(static_cast<std::size_t>(w * land.height()), std::numeric_limits<std::int64_t>::max());
  using Item = std::pair<std::int64_t, std::int64_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  best[static_cast<std::size_t>(start.y * w + start.x)] = 0;
  queue.push({0, start.y * w + start.x});
  while (!queue.empty()) {
    const auto [cost, at] = queue.top();
    queue.pop();
    if (cost != best[static_cast<std::size_t>(at)]) continue;
    const std::int32_t x = static_cast<std::int32_t>(at % w);
    const std::int32_t y = static_cast<std::int32_t>(at / w);
    if (x == goal.x && y == goal.y) return cost;
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      for (std::int32_t dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const bool diagonal = dx != 0 && dy != 0;
        const std::int32_t nx = x + dx;
        const std::int32_t ny = y + dy;
        const bool ok = diagonal ? canStepDiagonal(land, x, y, nx, ny, maxStep) : canStep(land, x, y, nx, ny, maxStep);
        if (!ok) continue;
        const std::int64_t next = cost + (diagonal ? diagonalStepCost(land, nx, ny) : cardinalStepCost(land, nx, ny));
        const std::size_t n = static_cast<std::size_t>(ny * w + nx);
        if (next < best[n]) {
          best[n] = next;
          queue.push({next, ny * w + nx});
        }
      }
    }
  }
  return std::nullopt;
}

// Empty when the path walks legally from start to goal; otherwise what is wrong. `cost` receives the sum.
inline std::string walkFault(const WalkableSurface& land, const std::vector<Tile>& path, Tile start, Tile goal,
                             std::int64_t& cost, std::int32_t maxStep = kDefaultMaxStep) {
  cost = 0;
  if (path.empty()) return "empty path";
  if (!(path.front() == start)) return "does not begin at the start";
  if (!(path.back() == goal)) return "does not end at the goal";
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Tile a = path[i - 1];
    const Tile b = path[i];
    const std::int32_t dx = b.x - a.x;
    const std::int32_t dy = b.y - a.y;
    const std::string where = " at step " + std::to_string(i) + " (" + std::to_string(a.x) + "," + std::to_string(a.y) +
                              ")->(" + std::to_string(b.x) + "," + std::to_string(b.y) + ")";
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) return "not a neighbour" + where;
    if (dx != 0 && dy != 0) {
      if (!canStepDiagonal(land, a.x, a.y, b.x, b.y, maxStep)) return "illegal diagonal" + where;
      cost += diagonalStepCost(land, b.x, b.y);
    } else {
      if (!canStep(land, a.x, a.y, b.x, b.y, maxStep)) return "illegal step" + where;
      cost += cardinalStepCost(land, b.x, b.y);
    }
  }
  return "";
}

}  // namespace kelmarn::testing
