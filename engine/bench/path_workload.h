#pragma once
// The path-planning workload timed natively (Google Benchmark) and in WebAssembly (the bench module under
// node): a generated 1088 × 1088 world and fixed, seeded sets of start/goal pairs in three classes by
// distance. One source, so both sides time the same queries on the same land.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/navigation/path_planner.h"
#include "engine/world/generation.h"

namespace kelmarn::bench {

struct PathQuery {
  Tile start;
  Tile goal;
};

enum class PathClass { Short, Medium, Long };

inline constexpr double kPathWorldSeed = 12345;

class PathWorkload {
 public:
  explicit PathWorkload(double seed = kPathWorldSeed)
      : world_(generateWorld(WorldOptions{1088, 1088, seed})), planner_(*world_) {
    SeededRandom random = createSeededRandom(seed * 7 + 1);
    pick(random, shortQueries_, 4, 24, 200);
    pick(random, mediumQueries_, 60, 160, 100);
    pick(random, longQueries_, 500, 1000, 40);
  }

  World& world() noexcept { return *world_; }
  PathPlanner& planner() noexcept { return planner_; }
  const std::vector<PathQuery>& queries(PathClass c) const noexcept {
    return c == PathClass::Short ? shortQueries_ : c == PathClass::Medium ? mediumQueries_ : longQueries_;
  }

  // One pass over a class with the shared portal graph; the summed path lengths (so nothing is skipped).
  double portalPass(PathClass c) {
    double sum = 0;
    for (const PathQuery& q : queries(c)) sum += static_cast<double>(planner_.sharedPortalGraph().findPath(q.start, q.goal).path.size());
    return sum;
  }

  // One pass with the colonists' planner (bounded A* first, then the portal graph).
  double plannerPass(PathClass c) {
    double sum = 0;
    for (const PathQuery& q : queries(c)) sum += static_cast<double>(planner_.planPath(q.start, q.goal).path.size());
    return sum;
  }

  // One pass with a plain unlimited A* over the whole grid.
  double plainPass(PathClass c) {
    double sum = 0;
    for (const PathQuery& q : queries(c)) sum += static_cast<double>(planner_.findTilePath(q.start, q.goal).path.size());
    return sum;
  }

 private:
  // Pairs whose goal lies minDistance to maxDistance tiles (Chebyshev) from the start and can be reached.
  void pick(SeededRandom& random, std::vector<PathQuery>& out, std::int32_t minDistance, std::int32_t maxDistance,
            std::size_t count) {
    const std::int32_t w = world_->width();
    const std::int32_t h = world_->height();
    PortalGraph& graph = planner_.sharedPortalGraph();
    for (int attempts = 0; out.size() < count && attempts < 200000; ++attempts) {
      const Tile start{static_cast<std::int32_t>(random.next() * w), static_cast<std::int32_t>(random.next() * h)};
      if (!planner_.surface().isWalkable(start.x, start.y)) continue;
      const std::int32_t d = minDistance + static_cast<std::int32_t>(random.next() * (maxDistance - minDistance + 1));
      const std::int32_t other = static_cast<std::int32_t>(random.next() * (2 * d + 1)) - d;
      const bool alongX = random.next() < 0.5;
      const std::int32_t sign = random.next() < 0.5 ? -1 : 1;
      const Tile goal = alongX ? Tile{start.x + sign * d, start.y + other} : Tile{start.x + other, start.y + sign * d};
      if (!planner_.surface().isWalkable(goal.x, goal.y)) continue;
      if (!graph.findPath(start, goal).found) continue;
      out.push_back({start, goal});
    }
  }

  std::unique_ptr<World> world_;
  PathPlanner planner_;
  std::vector<PathQuery> shortQueries_;
  std::vector<PathQuery> mediumQueries_;
  std::vector<PathQuery> longQueries_;
};

inline PathClass pathClassFromName(std::string_view name) noexcept {
  return name == "short" ? PathClass::Short : name == "medium" ? PathClass::Medium : PathClass::Long;
}

}  // namespace kelmarn::bench
