#pragma once
// A chunk's neighbourhood copied out of the world: what the mesher reads instead of the live grid, so the
// mesh worker and the main-thread fallback mesh the same bytes. The region is the chunk widened by a
// margin of 3 tiles and clipped to the world.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/material_rule.h"
#include "engine/world/materials.h"

namespace kelmarn {

// Top material of a snapshot tile: the world's material index, or kUnknownMaterial for a name the game
// does not know (it shows magenta).
inline constexpr std::uint8_t kUnknownMaterial = 7;
inline constexpr int kTerrainMaterialCodes = 8;

// Tiles the mesher may read beyond its chunk: neighbour tests and colour feathering reach 1 tile, the
// snow's floor fade 2 tiles around points that lie up to a quarter tile into the next column.
inline constexpr int kMeshSnapshotMargin = 3;

struct MeshSnapshot {
  std::int32_t gx0 = 0;
  std::int32_t gy0 = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  std::int32_t worldWidth = 0;
  std::int32_t worldHeight = 0;
  double seed = 0;
  std::vector<std::int16_t> heights;    // w × h, row-major
  std::vector<std::uint8_t> materials;  // top material codes
  std::vector<std::uint8_t> floors;     // 0 none, otherwise the floor material index
  std::vector<std::uint8_t> dry;        // 1 where below water level but not water
  std::vector<double> wearShades;       // w × h brightness factors, or empty when there is no wear
};

// Throws RangeError when the arrays do not match the region or the region lies outside the world.
void validateMeshSnapshot(const MeshSnapshot& snap);

// Throws GameError "mesh snapshot margin too small: …" naming the first tile the mesher would read for
// chunk (col, row) that the snapshot does not hold.
void checkSnapshotCoversChunk(const MeshSnapshot& snap, std::int32_t col, std::int32_t row);

// Buried blocks already worked out, by (tile × layers + layer). An entry counts only under the stamp of
// the view that wrote it, so a mesher keeps one cache for all its chunks and never clears it (a chunk
// touches a few hundred of its entries).
struct BuriedMaterialCache {
  std::vector<std::uint32_t> entries;  // stamp << 8 | material code
  std::uint32_t stamp = 0;             // 1 … 0xFFFFFF once used
};

// Read-only world view over a validated snapshot. Reads are memory-safe for any tile (coordinates are
// clamped into the region); checkSnapshotCoversChunk guarantees the mesher never needs that.
class SnapshotView {
 public:
  // Keeps buried blocks in `cache` (which must outlive the view), or in a cache of its own.
  explicit SnapshotView(const MeshSnapshot& snap, BuriedMaterialCache* cache = nullptr);
  // A copy would share, or lose, the original's own cache.
  SnapshotView(const SnapshotView&) = delete;
  SnapshotView& operator=(const SnapshotView&) = delete;

  std::int32_t worldWidth() const noexcept { return snap_.worldWidth; }
  std::int32_t worldHeight() const noexcept { return snap_.worldHeight; }
  double seed() const noexcept { return snap_.seed; }
  bool inBounds(std::int32_t x, std::int32_t z) const noexcept {
    return x >= 0 && z >= 0 && x < snap_.worldWidth && z < snap_.worldHeight;
  }
  std::int32_t height(std::int32_t x, std::int32_t z) const noexcept { return snap_.heights[index(x, z)]; }
  std::uint8_t surface(std::int32_t x, std::int32_t z) const noexcept { return snap_.materials[index(x, z)]; }
  bool hasFloor(std::int32_t x, std::int32_t z) const noexcept { return snap_.floors[index(x, z)] != 0; }
  bool isWater(std::int32_t x, std::int32_t z) const noexcept {
    return height(x, z) < kWaterLevel && snap_.dry[index(x, z)] == 0;
  }
  bool hasWear() const noexcept { return !snap_.wearShades.empty(); }
  double wearShade(std::int32_t x, std::int32_t z) const noexcept { return snap_.wearShades[index(x, z)]; }

  // The block at `layer` of column (x, z), by the world's own buried-material rule; cached per voxel.
  std::uint8_t materialAtHeight(std::int32_t x, std::int32_t z, std::int32_t layer) const noexcept;

 private:
  // In the header: every height and material look-up of the mesher goes through it. Tiles inside the
  // region take one unsigned test; anything else is clamped into it, so a stray read stays in memory.
  std::size_t index(std::int32_t x, std::int32_t z) const noexcept {
    const auto lx = static_cast<std::uint32_t>(x - snap_.gx0);
    const auto lz = static_cast<std::uint32_t>(z - snap_.gy0);
    if (lx < static_cast<std::uint32_t>(snap_.w) && lz < static_cast<std::uint32_t>(snap_.h)) [[likely]] {
      return static_cast<std::size_t>(lz) * static_cast<std::size_t>(snap_.w) + lx;
    }
    return clampedIndex(x, z);
  }
  std::size_t clampedIndex(std::int32_t x, std::int32_t z) const noexcept {
    const std::int32_t lx = std::clamp(x - snap_.gx0, 0, std::max(0, snap_.w - 1));
    const std::int32_t lz = std::clamp(z - snap_.gy0, 0, std::max(0, snap_.h - 1));
    return static_cast<std::size_t>(lz) * static_cast<std::size_t>(snap_.w) + static_cast<std::size_t>(lx);
  }

  const MeshSnapshot& snap_;
  std::uint32_t seedBits_;
  BuriedMaterialCache ownCache_;
  BuriedMaterialCache& cache_;
};

}  // namespace kelmarn
