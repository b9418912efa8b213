/*
 * Plans routes by trying a tile search with an expansion cap first, then the portal graph, after
 * checking a set of goals that already failed. Column changes are forwarded to the portal graph
 * while its wrapper lives, so its caches survive edits.
 */
#include "engine/navigation/path_planner.h"

namespace kelmarn {

WorldPortalGraph::WorldPortalGraph(World& world, PortalGraphOptions options)
    : world_(world), surface_(world), graph_(surface_, options) {
  // Once this is on, a version change no longer clears the caches, so the listener must report
  // each edit.
  graph_.setNotified(true);
  listener_ = world_.onColumnChange([this](std::int32_t x, std::int32_t y) { graph_.onColumnChanged(x, y); });
}

WorldPortalGraph::~WorldPortalGraph() { world_.removeListener(listener_); }

PathPlanner::PathPlanner(World& world)
    : world_(world), surface_(world), shared_(world), failuresVersion_(world.version()) {}

PathResult PathPlanner::findTilePath(Tile start, Tile goal, const TileSearchOptions& options) {
  return searcher_.find(surface_, start, goal, options);
}

PathResult PathPlanner::planPath(Tile start, Tile goal) {
  // An edit can renumber components as well as open routes, so old keys are dropped before any
  // lookup.
  if (world_.version() != failuresVersion_) {
    failures_.clear();
    failuresVersion_ = world_.version();
  }
  PortalGraph& graph = shared_.graph();
  const std::optional<RegionKey> region = graph.componentOf(start.x, start.y);
  if (!region) return notFound();
  // Keyed by region, so one failure answers for the region's other start tiles too.
  const FailureKey key{region->chunk, region->component, goal.x, goal.y};
  if (failures_.count(key) != 0) return notFound();

  TileSearchOptions errand;
  errand.maxExpansions = kErrandExpansions;
  PathResult direct = searcher_.find(surface_, start, goal, errand);
  if (direct.found) return direct;
  PathResult viaRegions = graph.findPath(start, goal);
  if (viaRegions.found) return viaRegions;
  failures_.insert(key);
  return notFound();
}

bool PathPlanner::planAndAdopt(PathWalker& walker, Tile goal, const TileSearchOptions& options) {
  PathResult result = findTilePath(walkerTile(walker.x, walker.y), goal, options);
  if (!result.found) return false;
  adoptPath(walker, std::move(result.path));
  return true;
}

}  // namespace kelmarn
