#pragma once
// The portal graph: a coarse map of connectivity that answers quickly on large maps whether there is a
// route and which one.
//
// The land is cut into square chunks (16 × 16 tiles by default; edge chunks may be smaller). Inside each
// chunk the walkable tiles are labelled into components (connected by straight steps only); a region is a
// (chunk, component) pair, written "chunk:component" (for example 5:0). Neighbouring chunks are linked by
// crossings: per pair of regions that touch across the shared border, the one facing pair of tiles with
// the smallest border coordinate. Both are computed on first need and cached; a changed column drops only
// its own chunk's labelling and the crossing lists of that chunk's four borders.
//
// A route is a breadth-first search over regions (fewest region hops), stitched from searches bounded to
// one chunk each: a valid walk, not necessarily the cheapest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation/step_rules.h"
#include "engine/navigation/tile_search.h"

namespace kelmarn {

struct RegionKey {
  std::int32_t chunk = 0;
  std::int32_t component = 0;
  friend constexpr bool operator==(const RegionKey&, const RegionKey&) = default;
  // "chunk:component", e.g. "5:0".
  std::string text() const;
};

// Two tiles facing each other across a chunk border, and the regions they belong to.
struct Crossing {
  std::int32_t ci1, c1, x1, y1;
  std::int32_t ci2, c2, x2, y2;
};

struct PortalGraphOptions {
  std::int32_t maxStep = kDefaultMaxStep;
  // Taken within 1 to kMaxChunkSize, so a chunk's component numbers always fit their 16-bit labels.
  std::int32_t chunkSize = 16;
};

inline constexpr std::int32_t kMaxChunkSize = 256;

class PortalGraph {
 public:
  explicit PortalGraph(const WalkableSurface& land, PortalGraphOptions options = {});

  // A walk from start to goal inclusive, each consecutive pair a straight or diagonal step; not found when
  // no walk exists. The cost is the summed step costs of the walk.
  PathResult findPath(Tile start, Tile goal);

  // Drops what a change of column (x, y) may have changed: its chunk's labelling and the crossings of
  // that chunk with each neighbouring chunk.
  void onColumnChanged(std::int32_t x, std::int32_t y) noexcept;
  void clear() noexcept;

  // A graph that hears every column change of its land keeps its caches across edits. One that does not
  // (the default) drops them all whenever the land's version has moved since its last query, so it never
  // answers from a stale picture.
  void setNotified(bool notified) noexcept { notified_ = notified; }

  std::optional<RegionKey> componentOf(std::int32_t x, std::int32_t y);
  std::int32_t componentCount(std::int32_t chunkColumn, std::int32_t chunkRow);
  // Oriented so that (x1, y1) lies in the first chunk named; empty unless the chunks share a side.
  std::vector<Crossing> crossingsBetween(std::int32_t chunkColumn1, std::int32_t chunkRow1,
                                         std::int32_t chunkColumn2, std::int32_t chunkRow2);

  std::int32_t chunkSize() const noexcept { return chunkSize_; }
  std::int32_t chunkColumns() const noexcept { return columns_; }
  std::int32_t chunkRows() const noexcept { return rows_; }
  TileBounds chunkBounds(std::int32_t chunk) const noexcept;
  std::int32_t chunkIndexOf(std::int32_t x, std::int32_t y) const noexcept {
    return (y / chunkSize_) * columns_ + x / chunkSize_;
  }

  // Bytes held by the caches and working memory.
  std::size_t memoryBytes() const noexcept;

 private:
  static constexpr std::uint16_t kNoLabel = 0xFFFF;

  struct Chunk {
    bool labelled = false;
    bool eastKnown = false;   // crossings with the chunk to the east
    bool southKnown = false;  // crossings with the chunk to the south
    std::uint16_t count = 0;
    std::vector<std::uint16_t> labels;  // by tile within the chunk, row by row
    std::vector<std::uint32_t> mark;    // by component: the route search that reached it
    std::vector<std::int32_t> node;     // by component: its entry in that search's node list
    std::vector<Crossing> east;         // this chunk is side 1
    std::vector<Crossing> south;        // this chunk is side 1
  };

  struct RouteNode {
    std::int32_t chunk;
    std::int32_t component;
    std::int32_t parent;  // index in the node list, -1 for the start region
    Tile exit;            // the tile left in the parent region
    Tile enter;           // the tile entered in this region
  };

  void syncWithLand() noexcept;
  Chunk& labelled(std::int32_t chunk);
  std::uint16_t labelAt(std::int32_t x, std::int32_t y);
  const std::vector<Crossing>& eastCrossings(std::int32_t chunk);
  const std::vector<Crossing>& southCrossings(std::int32_t chunk);
  void findCrossings(std::int32_t first, std::int32_t second, bool horizontal, std::vector<Crossing>& out);

  const WalkableSurface& land_;
  std::int32_t maxStep_;
  std::int32_t chunkSize_;
  std::int32_t columns_;
  std::int32_t rows_;
  std::vector<Chunk> chunks_;
  bool notified_ = false;
  std::int64_t seenVersion_;
  std::uint32_t routeMark_ = 0;
  std::vector<RouteNode> route_;
  std::vector<std::int32_t> fill_;      // flood-fill stack
  std::vector<std::int32_t> standing_;  // the chunk being labelled: heights of walkable tiles
  TileSearcher legs_;
};

}  // namespace kelmarn
