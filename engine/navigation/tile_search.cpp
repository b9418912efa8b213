/*
 * Finds a cheapest path between two tiles with A* inside a rectangular window of the land. The
 * search first screens the two ends, then readies arrays indexed by window-local tile numbers,
 * then pops open tiles, closes them and offers their neighbours, recording a cost and a parent for
 * each. Stamps tell which array entries belong to the current search, so nothing has to be cleared
 * between searches. The arrays, the stamp base and the open list are shared state, so the
 * preparation must run before any stamp is read.
 */
#include "engine/navigation/tile_search.h"

#include <algorithm>

namespace kelmarn {

PathResult notFound() noexcept { return PathResult{}; }

void TileSearcher::prepare(const Window& window) {
  window_ = window;
  const std::size_t area = static_cast<std::size_t>(window.w) * static_cast<std::size_t>(window.h);
  if (stamp_.size() < area) {
    // Growing wipes the stamps, so the base restarts with them. Costs and parents need no clean
    // value: they are read only for tiles stamped in the current search.
    stamp_.assign(area, 0);
    cost_.resize(area);
    parent_.resize(area);
    base_ = 0;
  }
  // Wiped before the 32-bit stamps run out; a wrapped base could equal an old stamp and pass a
  // stale tile off as seen or closed.
  if (base_ >= 0xFFFFFFF0u) {
    std::fill(stamp_.begin(), stamp_.end(), 0u);
    base_ = 0;
  }
  // Each search takes two values: after a wipe the first uses 2 for seen and 3 for closed, the
  // next 4 and 5. A stamp of 0 thus matches no search, and older stamps match neither value.
  base_ += 2;
  open_.clear();
}

std::size_t TileSearcher::memoryBytes() const noexcept {
  // Capacity, not size, because a vector keeps its allocation when a smaller search follows.
  return stamp_.capacity() * sizeof(std::uint32_t) + cost_.capacity() * sizeof(std::int32_t) +
         parent_.capacity() * sizeof(std::int32_t) + open_.entries().capacity() * sizeof(OpenEntry);
}

PathResult TileSearcher::find(const WalkableSurface& land, Tile start, Tile goal, const TileSearchOptions& options) {
  if (!land.isWalkable(start.x, start.y) || !land.isWalkable(goal.x, goal.y)) return notFound();
  if (options.bounds && (!options.bounds->contains(start.x, start.y) || !options.bounds->contains(goal.x, goal.y))) {
    return notFound();
  }
  // Placed after the walkability and bounds checks, so a blocked tile has no path even to itself.
  if (start == goal) {
    PathResult result;
    result.found = true;
    result.path = {start};
    result.cost = 0;
    return result;
  }
  if (options.maxRadius && chebyshevDistance(start, goal) > *options.maxRadius) return notFound();

  // The window holds every tile the search may enter: the land, cut to the bounds and to the radius box.
  std::int32_t x0 = 0, y0 = 0, x1 = land.width(), y1 = land.height();
  if (options.bounds) {
    x0 = std::max(x0, options.bounds->x0);
    y0 = std::max(y0, options.bounds->y0);
    x1 = std::min(x1, options.bounds->x1);
    y1 = std::min(y1, options.bounds->y1);
  }
  if (options.maxRadius) {
    // In 64 bits: a radius near the 32-bit limit must not wrap around.
    const std::int64_t r = *options.maxRadius;
    x0 = static_cast<std::int32_t>(std::max<std::int64_t>(x0, std::int64_t{start.x} - r));
    y0 = static_cast<std::int32_t>(std::max<std::int64_t>(y0, std::int64_t{start.y} - r));
    x1 = static_cast<std::int32_t>(std::min<std::int64_t>(x1, std::int64_t{start.x} + r + 1));
    y1 = static_cast<std::int32_t>(std::min<std::int64_t>(y1, std::int64_t{start.y} + r + 1));
  }
  // Both ends lie inside the window by now, so w is at least 1 in the divisions below.
  prepare(Window{x0, y0, x1 - x0, y1 - y0});
  const std::int32_t w = window_.w;
  const std::uint32_t seen = base_;
  const std::uint32_t closed = base_ + 1;
  const std::int32_t maxStep = options.maxStep;
  // Row by row within the window: with x0 = 2, y0 = 1 and w = 4, tile (3, 2) gets 1 * 4 + 1 = 5,
  // and 5 % 4 and 5 / 4 lead back to it.
  auto local = [&](std::int32_t x, std::int32_t y) noexcept { return (y - y0) * w + (x - x0); };

  const std::int32_t startIndex = local(start.x, start.y);
  const std::int32_t goalIndex = local(goal.x, goal.y);
  stamp_[startIndex] = seen;
  cost_[startIndex] = 0;
  // No tile has a negative number, so -1 ends the walk back from the goal.
  parent_[startIndex] = -1;
  open_.push({startIndex, octileEstimate(start.x, start.y, goal.x, goal.y)});

  std::int64_t expansions = 0;
  auto relax = [&](std::int32_t nx, std::int32_t ny, std::int32_t newCost, std::int32_t from) {
    // Neighbours are tested against the whole land, so a walkable one may still lie outside the
    // window; its local number would then name another tile or fall outside the arrays.
    if (nx < x0 || ny < y0 || nx >= x1 || ny >= y1) return;
    const std::int32_t n = local(nx, ny);
    if (stamp_[n] == closed) return;
    // An equal cost keeps the earlier parent, so the order in which neighbours are offered helps
    // decide between equally cheap paths.
    if (stamp_[n] == seen && !(newCost < cost_[n])) return;
    stamp_[n] = seen;
    cost_[n] = newCost;
    parent_[n] = from;
    open_.push({n, newCost + octileEstimate(nx, ny, goal.x, goal.y)});
  };

  while (!open_.empty()) {
    const OpenEntry entry = open_.pop();
    const std::int32_t current = entry.tile;
    // A tile is pushed again whenever its cost drops, so older entries may surface after it is
    // closed. They are dropped without counting as expansions.
    if (stamp_[current] == closed) continue;
    // Tested on popping, not on pushing: while the goal waits in the open list a cheaper way to it
    // may still turn up. The goal itself is never counted as expanded.
    if (current == goalIndex) {
      PathResult result;
      result.found = true;
      result.cost = cost_[goalIndex];
      result.expansions = expansions;
      for (std::int32_t at = goalIndex; at >= 0; at = parent_[at]) {
        result.path.push_back(Tile{x0 + at % w, y0 + at / w});
      }
      std::reverse(result.path.begin(), result.path.end());
      return result;
    }
    stamp_[current] = closed;
    ++expansions;
    // The count is raised first, so a search that gives up reports one more than the limit: with a
    // limit of 5 it stops at the sixth tile.
    if (options.maxExpansions && expansions > *options.maxExpansions) {
      PathResult result = notFound();
      result.expansions = expansions;
      return result;
    }
    const std::int32_t cx = x0 + current % w;
    const std::int32_t cy = y0 + current / w;
    const std::int32_t g = cost_[current];
    const std::int32_t ch = land.columnHeight(cx, cy);

    // Whether each cardinal neighbour can be stepped onto from here; the diagonals reuse them for their
    // corner checks. The current tile is walkable: it was the start or was entered by a legal step.
    bool stepOk[4];
    // Stays 0 for an unwalkable neighbour, but is read only where stepOk holds.
    std::int32_t nh[4];
    for (int k = 0; k < 4; ++k) {
      const std::int32_t nx = cx + kCardinalOffsets[k].dx;
      const std::int32_t ny = cy + kCardinalOffsets[k].dy;
      stepOk[k] = false;
      nh[k] = 0;
      if (land.isWalkable(nx, ny)) {
        nh[k] = land.columnHeight(nx, ny);
        const std::int32_t rise = nh[k] - ch;
        stepOk[k] = (rise < 0 ? -rise : rise) <= maxStep;
      }
    }
    for (int k = 0; k < 4; ++k) {
      if (!stepOk[k]) continue;
      const std::int32_t nx = cx + kCardinalOffsets[k].dx;
      const std::int32_t ny = cy + kCardinalOffsets[k].dy;
      relax(nx, ny, g + stepCostsOf(land.groundAt(nx, ny)).cardinal, current);
    }
    // Cardinal slots: 0 east, 1 west, 2 south, 3 north.
    for (const Offset d : kDiagonalOffsets) {
      const int side = d.dx > 0 ? 0 : 1;     // the tile beside the step in x: (bx, ay)
      const int ahead = d.dy > 0 ? 2 : 3;    // the tile beside the step in y: (ax, by)
      if (!stepOk[side] || !stepOk[ahead]) continue;
      const std::int32_t nx = cx + d.dx;
      const std::int32_t ny = cy + d.dy;
      if (!land.isWalkable(nx, ny)) continue;
      const std::int32_t dh = land.columnHeight(nx, ny);
      auto within = [maxStep](std::int32_t a, std::int32_t b) noexcept {
        const std::int32_t rise = a - b;
        return (rise < 0 ? -rise : rise) <= maxStep;
      };
      // Together with the two stepOk flags this repeats the five checks of canStepDiagonal, so the
      // two must change together. With maxStep 2, heights 2 here, 0 east, 2 south and 3 ahead
      // fail: 3 - 0 is too much, though 3 - 2 is not.
      if (!within(dh, ch) || !within(dh, nh[side]) || !within(dh, nh[ahead])) continue;
      relax(nx, ny, g + stepCostsOf(land.groundAt(nx, ny)).diagonal, current);
    }
  }
  // The open list ran dry: every tile reachable within the window has been closed.
  PathResult result = notFound();
  result.expansions = expansions;
  return result;
}

PathResult findTilePath(const WalkableSurface& land, Tile start, Tile goal, const TileSearchOptions& options) {
  // The memory is dropped on return; callers with many searches save the allocations by keeping a
  // TileSearcher.
  TileSearcher searcher;
  return searcher.find(land, start, goal, options);
}

}  // namespace kelmarn
