/*
 * Answers route queries by joining labelled regions instead of searching the whole land tile by
 * tile. Public queries first compare the land's version with the one last seen, then label chunks
 * and scan borders on demand, so the work falls on the chunks a query touches. A route search
 * walks regions through cached crossings, records its progress in the chunks' own arrays, and then
 * has a tile searcher fill in the stretch inside each chunk. Crossing lists store component
 * numbers, so a list is valid only while the labelling on both its sides stands.
 */
#include "engine/navigation/portal_graph.h"

#include <algorithm>
#include <limits>

namespace kelmarn {

namespace {
// Tested before heights are subtracted, because a difference taken with this minimum value could
// overflow.
constexpr std::int32_t kNotStanding = std::numeric_limits<std::int32_t>::min();
}  // namespace

std::string RegionKey::text() const { return std::to_string(chunk) + ":" + std::to_string(component); }

// The divisions round up so that a partial strip still gets a chunk: width 33 with chunk size 16
// gives (33 + 15) / 16 = 3 columns. chunkSize_ must stay declared before columns_ and rows_, since
// members are initialised in declaration order.
PortalGraph::PortalGraph(const WalkableSurface& land, PortalGraphOptions options)
    : land_(land),
      maxStep_(options.maxStep),
      chunkSize_(std::clamp<std::int32_t>(options.chunkSize, 1, kMaxChunkSize)),
      columns_((land.width() + chunkSize_ - 1) / chunkSize_),
      rows_((land.height() + chunkSize_ - 1) / chunkSize_),
      chunks_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      seenVersion_(land.landVersion()) {}

// The bounds are half-open. With width 33 and chunk size 16, the third chunk of a row spans x from
// 32 up to, but not including, 33.
TileBounds PortalGraph::chunkBounds(std::int32_t chunk) const noexcept {
  const std::int32_t cx = chunk % columns_;
  const std::int32_t cy = chunk / columns_;
  return TileBounds{cx * chunkSize_, cy * chunkSize_, std::min((cx + 1) * chunkSize_, land_.width()),
                    std::min((cy + 1) * chunkSize_, land_.height())};
}

// Only the flags are dropped; the vectors keep their storage for the next labelling or scan.
void PortalGraph::clear() noexcept {
  for (Chunk& c : chunks_) {
    c.labelled = false;
    c.eastKnown = false;
    c.southKnown = false;
  }
}

void PortalGraph::onColumnChanged(std::int32_t x, std::int32_t y) noexcept {
  if (!land_.inBounds(x, y)) return;
  const std::int32_t ci = chunkIndexOf(x, y);
  const std::int32_t cx = ci % columns_;
  const std::int32_t cy = ci / columns_;
  Chunk& c = chunks_[static_cast<std::size_t>(ci)];
  c.labelled = false;
  c.eastKnown = false;
  c.southKnown = false;
  // The border lists to the west and north are stored in those neighbours. They go stale even when
  // the edited column lies in the middle of the chunk, because relabelling may renumber the
  // components they name.
  if (cx > 0) chunks_[static_cast<std::size_t>(ci - 1)].eastKnown = false;
  if (cy > 0) chunks_[static_cast<std::size_t>(ci - columns_)].southKnown = false;
}

void PortalGraph::syncWithLand() noexcept {
  const std::int64_t version = land_.landVersion();
  if (version == seenVersion_) return;
  seenVersion_ = version;
  // The new version is recorded in both modes; a notified graph relies on onColumnChanged having
  // dropped the affected chunks already.
  if (!notified_) clear();
}

PortalGraph::Chunk& PortalGraph::labelled(std::int32_t ci) {
  Chunk& c = chunks_[static_cast<std::size_t>(ci)];
  if (c.labelled) return c;
  const TileBounds b = chunkBounds(ci);
  const std::int32_t w = b.x1 - b.x0;
  const std::int32_t h = b.y1 - b.y0;
  const std::size_t area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  c.labels.assign(area, kNoLabel);
  // Each tile's height, or kNotStanding where it cannot be stood on: read once, so the flood asks the
  // land about every tile once instead of once per step tried.
  standing_.resize(area);
  for (std::int32_t y = b.y0; y < b.y1; ++y) {
    for (std::int32_t x = b.x0; x < b.x1; ++x) {
      standing_[static_cast<std::size_t>((y - b.y0) * w + (x - b.x0))] =
          land_.isWalkable(x, y) ? land_.columnHeight(x, y) : kNotStanding;
    }
  }
  std::uint16_t count = 0;
  // Seeds are taken row by row, so the same land gives the same component numbers each time a
  // chunk is relabelled.
  for (std::int32_t seed = 0; seed < static_cast<std::int32_t>(area); ++seed) {
    if (c.labels[static_cast<std::size_t>(seed)] != kNoLabel || standing_[static_cast<std::size_t>(seed)] == kNotStanding) continue;
    // Separate components cannot share a side unless a height step parts them, yet even one
    // component per tile is bounded by the chunk's area, and label numbers start at 0 in each
    // chunk.
    const std::uint16_t label = count++;
    c.labels[static_cast<std::size_t>(seed)] = label;
    fill_.clear();
    fill_.push_back(seed);
    while (!fill_.empty()) {
      const std::int32_t at = fill_.back();
      fill_.pop_back();
      const std::int32_t ax = at % w;
      const std::int32_t ay = at / w;
      const std::int32_t ah = standing_[static_cast<std::size_t>(at)];
      for (const Offset d : kCardinalOffsets) {
        const std::int32_t nx = ax + d.dx;
        const std::int32_t ny = ay + d.dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const std::int32_t n = ny * w + nx;
        const std::int32_t nh = standing_[static_cast<std::size_t>(n)];
        if (c.labels[static_cast<std::size_t>(n)] != kNoLabel || nh == kNotStanding) continue;
        if ((nh > ah ? nh - ah : ah - nh) > maxStep_) continue;
        // Labelling on push rather than on pop keeps a tile from entering the stack twice.
        c.labels[static_cast<std::size_t>(n)] = label;
        fill_.push_back(n);
      }
    }
  }
  c.count = count;
  // Zero means no search has reached the component: routeMark_ is at least 1 while a search runs,
  // so a relabelled chunk starts out unvisited.
  c.mark.assign(count, 0);
  c.node.assign(count, -1);
  c.labelled = true;
  return c;
}

// Labels are indexed by position within the chunk. With full 16-tile chunks, tile (18, 2) is local
// (2, 2), so its label sits at 2 * 16 + 2 = 34. The tile must be in bounds.
std::uint16_t PortalGraph::labelAt(std::int32_t x, std::int32_t y) {
  const std::int32_t ci = chunkIndexOf(x, y);
  const Chunk& c = labelled(ci);
  const TileBounds b = chunkBounds(ci);
  return c.labels[static_cast<std::size_t>((y - b.y0) * (b.x1 - b.x0) + (x - b.x0))];
}

void PortalGraph::findCrossings(std::int32_t first, std::int32_t second, bool horizontal, std::vector<Crossing>& out) {
  out.clear();
  labelled(first);
  labelled(second);
  const TileBounds a = chunkBounds(first);
  const TileBounds b = chunkBounds(second);
  // Horizontal neighbours face each other across a column, vertical ones across a row; the shared border
  // is scanned from its smallest coordinate, and only the first crossing of each pair of regions is kept.
  const std::int32_t from = horizontal ? std::max(a.y0, b.y0) : std::max(a.x0, b.x0);
  const std::int32_t to = horizontal ? std::min(a.y1, b.y1) : std::min(a.x1, b.x1);
  for (std::int32_t s = from; s < to; ++s) {
    const std::int32_t x1 = horizontal ? a.x1 - 1 : s;
    const std::int32_t y1 = horizontal ? s : a.y1 - 1;
    const std::int32_t x2 = horizontal ? b.x0 : s;
    const std::int32_t y2 = horizontal ? s : b.y0;
    if (!canStep(land_, x1, y1, x2, y2, maxStep_)) continue;
    const std::int32_t c1 = labelAt(x1, y1);
    const std::int32_t c2 = labelAt(x2, y2);
    const bool known = std::any_of(out.begin(), out.end(), [&](const Crossing& k) { return k.c1 == c1 && k.c2 == c2; });
    if (!known) out.push_back(Crossing{first, c1, x1, y1, second, c2, x2, y2});
  }
}

// The caller ensures that an eastern neighbour exists; in the last column, ci + 1 would name the
// first chunk of the next row. The returned reference stays usable during a search because chunks_
// is never resized after construction.
const std::vector<Crossing>& PortalGraph::eastCrossings(std::int32_t ci) {
  Chunk& c = chunks_[static_cast<std::size_t>(ci)];
  if (!c.eastKnown) {
    findCrossings(ci, ci + 1, true, c.east);
    c.eastKnown = true;
  }
  return c.east;
}

const std::vector<Crossing>& PortalGraph::southCrossings(std::int32_t ci) {
  Chunk& c = chunks_[static_cast<std::size_t>(ci)];
  if (!c.southKnown) {
    findCrossings(ci, ci + columns_, false, c.south);
    c.southKnown = true;
  }
  return c.south;
}

std::optional<RegionKey> PortalGraph::componentOf(std::int32_t x, std::int32_t y) {
  syncWithLand();
  if (!land_.isWalkable(x, y)) return std::nullopt;
  const std::uint16_t label = labelAt(x, y);
  if (label == kNoLabel) return std::nullopt;
  return RegionKey{chunkIndexOf(x, y), label};
}

std::int32_t PortalGraph::componentCount(std::int32_t chunkColumn, std::int32_t chunkRow) {
  syncWithLand();
  if (chunkColumn < 0 || chunkRow < 0 || chunkColumn >= columns_ || chunkRow >= rows_) return 0;
  return labelled(chunkRow * columns_ + chunkColumn).count;
}

std::vector<Crossing> PortalGraph::crossingsBetween(std::int32_t chunkColumn1, std::int32_t chunkRow1,
                                                    std::int32_t chunkColumn2, std::int32_t chunkRow2) {
  syncWithLand();
  auto inGrid = [&](std::int32_t cx, std::int32_t cy) { return cx >= 0 && cy >= 0 && cx < columns_ && cy < rows_; };
  if (!inGrid(chunkColumn1, chunkRow1) || !inGrid(chunkColumn2, chunkRow2)) return {};
  const std::int32_t dx = chunkColumn2 - chunkColumn1;
  const std::int32_t dy = chunkRow2 - chunkRow1;
  const std::int32_t first = chunkRow1 * columns_ + chunkColumn1;
  const std::int32_t second = chunkRow2 * columns_ + chunkColumn2;
  std::vector<Crossing> list;
  bool swap = false;
  if (dy == 0 && dx == 1) {
    list = eastCrossings(first);
  } else if (dy == 0 && dx == -1) {
    list = eastCrossings(second);
    swap = true;
  } else if (dx == 0 && dy == 1) {
    list = southCrossings(first);
  } else if (dx == 0 && dy == -1) {
    list = southCrossings(second);
    swap = true;
  }
  if (swap) {
    // The cached list has the western or northern chunk as side one, so the copy is turned round
    // to match the order asked for.
    for (Crossing& k : list) k = Crossing{k.ci2, k.c2, k.x2, k.y2, k.ci1, k.c1, k.x1, k.y1};
  }
  return list;
}

PathResult PortalGraph::findPath(Tile start, Tile goal) {
  syncWithLand();
  if (!land_.isWalkable(start.x, start.y) || !land_.isWalkable(goal.x, goal.y)) return notFound();
  if (start == goal) {
    PathResult result;
    result.found = true;
    result.path = {start};
    result.cost = 0;
    return result;
  }
  const std::int32_t startChunk = chunkIndexOf(start.x, start.y);
  const std::int32_t goalChunk = chunkIndexOf(goal.x, goal.y);
  const std::int32_t startComponent = labelAt(start.x, start.y);
  const std::int32_t goalComponent = labelAt(goal.x, goal.y);
  TileSearchOptions bounded;
  bounded.maxStep = maxStep_;

  // A region is connected inside its own chunk, so the search can be confined to that chunk. A
  // cheaper way round through a neighbour is not considered.
  if (startChunk == goalChunk && startComponent == goalComponent) {
    bounded.bounds = chunkBounds(startChunk);
    return legs_.find(land_, start, goal, bounded);
  }

  // Breadth-first over regions. A region's parent is fixed when it is first discovered, so the route is
  // complete as soon as the goal region is discovered.
  if (++routeMark_ == 0) {
    for (Chunk& c : chunks_) std::fill(c.mark.begin(), c.mark.end(), 0u);
    routeMark_ = 1;
  }
  route_.clear();
  auto discover = [&](std::int32_t chunk, std::int32_t component, std::int32_t parent, Tile exit, Tile enter) {
    Chunk& c = chunks_[static_cast<std::size_t>(chunk)];
    if (c.mark[static_cast<std::size_t>(component)] == routeMark_) return false;
    c.mark[static_cast<std::size_t>(component)] = routeMark_;
    c.node[static_cast<std::size_t>(component)] = static_cast<std::int32_t>(route_.size());
    route_.push_back(RouteNode{chunk, component, parent, exit, enter});
    return true;
  };
  discover(startChunk, startComponent, -1, start, start);
  std::int32_t reached = -1;
  for (std::size_t head = 0; head < route_.size() && reached < 0; ++head) {
    // Copied, not referenced, because discover appends to route_ and may reallocate it while this
    // node is still in use.
    const RouteNode at = route_[head];
    const std::int32_t cx = at.chunk % columns_;
    const std::int32_t cy = at.chunk / columns_;
    auto follow = [&](const std::vector<Crossing>& list, bool thisIsFirst) {
      for (const Crossing& k : list) {
        if (reached >= 0) return;
        const std::int32_t mine = thisIsFirst ? k.c1 : k.c2;
        if (mine != at.component) continue;
        const std::int32_t otherChunk = thisIsFirst ? k.ci2 : k.ci1;
        const std::int32_t otherComponent = thisIsFirst ? k.c2 : k.c1;
        const Tile exit = thisIsFirst ? Tile{k.x1, k.y1} : Tile{k.x2, k.y2};
        const Tile enter = thisIsFirst ? Tile{k.x2, k.y2} : Tile{k.x1, k.y1};
        // Makes sure mark and node have been sized for the other chunk before discover indexes
        // them by component.
        labelled(otherChunk);
        if (discover(otherChunk, otherComponent, static_cast<std::int32_t>(head), exit, enter) &&
            otherChunk == goalChunk && otherComponent == goalComponent) {
          reached = static_cast<std::int32_t>(route_.size()) - 1;
        }
      }
    };
    // East, west, south, north.
    if (cx + 1 < columns_) follow(eastCrossings(at.chunk), true);
    // The list shared with the western chunk is stored there, so the current region is side two of
    // each crossing.
    if (cx > 0) follow(eastCrossings(at.chunk - 1), false);
    if (cy + 1 < rows_) follow(southCrossings(at.chunk), true);
    if (cy > 0) follow(southCrossings(at.chunk - columns_), false);
  }
  if (reached < 0) return notFound();

  std::vector<std::int32_t> hops;
  // The walk back stops at the start region, whose parent is -1, so hops holds just the regions
  // entered through a crossing.
  for (std::int32_t n = reached; route_[static_cast<std::size_t>(n)].parent >= 0; n = route_[static_cast<std::size_t>(n)].parent) {
    hops.push_back(n);
  }
  std::reverse(hops.begin(), hops.end());

  PathResult result;
  result.found = true;
  result.cost = 0;
  Tile current = start;
  std::int32_t currentChunk = startChunk;
  bool firstLeg = true;
  // Each leg runs inside one chunk. The first keeps its opening tile; later legs skip theirs,
  // because the crossing has already put the entered tile on the path.
  auto appendLeg = [&](Tile to) {
    bounded.bounds = chunkBounds(currentChunk);
    const PathResult leg = legs_.find(land_, current, to, bounded);
    if (!leg.found) return false;
    result.path.insert(result.path.end(), leg.path.begin() + (firstLeg ? 0 : 1), leg.path.end());
    result.cost += leg.cost;
    result.expansions += leg.expansions;
    firstLeg = false;
    return true;
  };
  for (const std::int32_t n : hops) {
    const RouteNode& hop = route_[static_cast<std::size_t>(n)];
    if (!appendLeg(hop.exit)) return notFound();
    result.path.push_back(hop.enter);
    // The step over the border belongs to neither bounded leg, so its cost is added here.
    result.cost += cardinalStepCost(land_, hop.enter.x, hop.enter.y);
    current = hop.enter;
    currentChunk = hop.chunk;
  }
  if (!appendLeg(goal)) return notFound();
  return result;
}

std::size_t PortalGraph::memoryBytes() const noexcept {
  std::size_t bytes = sizeof(*this) + chunks_.capacity() * sizeof(Chunk);
  for (const Chunk& c : chunks_) {
    bytes += c.labels.capacity() * sizeof(std::uint16_t) + c.mark.capacity() * sizeof(std::uint32_t) +
             c.node.capacity() * sizeof(std::int32_t) + (c.east.capacity() + c.south.capacity()) * sizeof(Crossing);
  }
  bytes += route_.capacity() * sizeof(RouteNode) + fill_.capacity() * sizeof(std::int32_t) +
           standing_.capacity() * sizeof(std::int32_t) + legs_.memoryBytes();
  return bytes;
}

}  // namespace kelmarn
