#pragma once
// Path planning on the world: the portal graph kept current by the world's column notifications, and the
// colonists' planner, which tries a bounded tile search first, falls back to the portal graph, and
// remembers hopeless goals until the world changes.

#include <cstdint>
#include <set>
#include <tuple>

#include "engine/navigation/path_following.h"
#include "engine/navigation/portal_graph.h"
#include "engine/navigation/tile_search.h"
#include "engine/navigation/world_surface.h"
#include "engine/world/grid.h"

namespace kelmarn {

// A portal graph over a world, subscribed to its column changes for as long as it lives. The job
// dispatcher and the wolf pack each keep one; the planner keeps the shared one.
class WorldPortalGraph {
 public:
  explicit WorldPortalGraph(World& world, PortalGraphOptions options = {});
  ~WorldPortalGraph();
  WorldPortalGraph(const WorldPortalGraph&) = delete;
  WorldPortalGraph& operator=(const WorldPortalGraph&) = delete;

  PortalGraph& graph() noexcept { return graph_; }
  PathResult findPath(Tile start, Tile goal) { return graph_.findPath(start, goal); }

 private:
  World& world_;
  WorldSurface surface_;
  PortalGraph graph_;
  World::ListenerId listener_;
};

// One per world, owned beside it for the world's lifetime.
class PathPlanner {
 public:
  // Tiles a colonist's errand search may expand before the planner turns to the portal graph.
  static constexpr std::int64_t kErrandExpansions = 20000;

  explicit PathPlanner(World& world);
  PathPlanner(const PathPlanner&) = delete;
  PathPlanner& operator=(const PathPlanner&) = delete;

  const WorldSurface& surface() const noexcept { return surface_; }
  PortalGraph& sharedPortalGraph() noexcept { return shared_.graph(); }

  // The tile planner (A*) with this planner's working memory.
  PathResult findTilePath(Tile start, Tile goal, const TileSearchOptions& options = {});

  // The colonists' planner: a tile search of at most kErrandExpansions, then the portal graph. A goal
  // neither finds is remembered for the start's region until the world's version moves, and asked again
  // it fails at once. A route found through the portal graph is valid but not necessarily the cheapest.
  PathResult planPath(Tile start, Tile goal);

  // Plans from the walker's tile with the tile planner and, on success, gives the walker the path.
  // On failure the walker is left as it was.
  bool planAndAdopt(PathWalker& walker, Tile goal, const TileSearchOptions& options = {});

  // Goals remembered as unreachable (for tests and the developer overlay).
  std::size_t rememberedFailures() const noexcept { return failures_.size(); }

 private:
  using FailureKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

  World& world_;
  WorldSurface surface_;
  WorldPortalGraph shared_;
  TileSearcher searcher_;
  std::uint64_t failuresVersion_;
  std::set<FailureKey> failures_;
};

}  // namespace kelmarn
