/*
 * Checks a mesh snapshot and answers which block lies at a given layer of its columns.
 * validateMeshSnapshot tests the region and array sizes, and checkSnapshotCoversChunk tests that
 * one chunk's margin is held. SnapshotView then works out buried blocks on demand and keeps them
 * in a cache that several views can share, told apart by a stamp.
 */
#include "engine/terrain/mesh_snapshot.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

// Layers run from 0 to kMaxHeight inclusive.
constexpr std::int32_t kLayersPerColumn = kMaxHeight + 1;

std::string regionText(const MeshSnapshot& snap) {
  return "[" + std::to_string(snap.gx0) + ".." + std::to_string(snap.gx0 + snap.w) + ") × [" +
         std::to_string(snap.gy0) + ".." + std::to_string(snap.gy0 + snap.h) + ")";
}

void requireSize(const char* name, std::size_t actual, std::size_t expected) {
  if (actual != expected) {
    throw RangeError(std::string("mesh snapshot ") + name + " holds " + std::to_string(actual) +
                     " values, expected " + std::to_string(expected));
  }
}

}  // namespace

void validateMeshSnapshot(const MeshSnapshot& snap) {
  if (snap.worldWidth <= 0 || snap.worldHeight <= 0 || snap.w < 0 || snap.h < 0 || snap.gx0 < 0 ||
      snap.gy0 < 0 || snap.gx0 + snap.w > snap.worldWidth || snap.gy0 + snap.h > snap.worldHeight) {
    throw RangeError("mesh snapshot region " + regionText(snap) + " does not lie in a " +
                     std::to_string(snap.worldWidth) + " × " + std::to_string(snap.worldHeight) + " world");
  }
  // The region test has to come first: a negative width or height would turn into a huge tile
  // count in this cast.
  const std::size_t tiles = static_cast<std::size_t>(snap.w) * static_cast<std::size_t>(snap.h);
  requireSize("heights", snap.heights.size(), tiles);
  requireSize("materials", snap.materials.size(), tiles);
  requireSize("floorMats", snap.floors.size(), tiles);
  requireSize("dry", snap.dry.size(), tiles);
  if (!snap.wearShades.empty()) requireSize("wearShades", snap.wearShades.size(), tiles);
}

void checkSnapshotCoversChunk(const MeshSnapshot& snap, std::int32_t col, std::int32_t row) {
  // For chunk (1, 0) in a large world the needed tiles are x 13 to 34 and z 0 to 18, since the
  // margin is clipped at the world's edge.
  const std::int32_t x0 = std::max(0, col * 16 - kMeshSnapshotMargin);
  const std::int32_t z0 = std::max(0, row * 16 - kMeshSnapshotMargin);
  const std::int32_t x1 = std::min(snap.worldWidth, col * 16 + 16 + kMeshSnapshotMargin);
  const std::int32_t z1 = std::min(snap.worldHeight, row * 16 + 16 + kMeshSnapshotMargin);
  // A chunk outside the world needs no tiles, so it passes.
  if (col * 16 >= snap.worldWidth || row * 16 >= snap.worldHeight || col < 0 || row < 0) return;
  for (std::int32_t z = z0; z < z1; ++z) {
    for (std::int32_t x = x0; x < x1; ++x) {
      if (x < snap.gx0 || z < snap.gy0 || x >= snap.gx0 + snap.w || z >= snap.gy0 + snap.h) {
        throw GameError("mesh snapshot margin too small: getHeight(" + std::to_string(x) + ", " +
                        std::to_string(z) + ") is outside the snapshotted region " + regionText(snap));
      }
    }
  }
}

SnapshotView::SnapshotView(const MeshSnapshot& snap, BuriedMaterialCache* cache)
    : snap_(snap), seedBits_(toUint32(snap.seed)), cache_(cache != nullptr ? *cache : ownCache_) {
  const std::size_t size = static_cast<std::size_t>(snap.w) * static_cast<std::size_t>(snap.h) * kLayersPerColumn;
  // The cache only grows. New entries are 0, which carries stamp 0 and so matches no view.
  if (cache_.entries.size() < size) cache_.entries.resize(size, 0);
  // The stamp shares 32 bits with an 8-bit material and has 24 to itself. When they run out, old
  // entries are wiped so that a reused stamp cannot revive them.
  if (++cache_.stamp > 0xFFFFFF) {
    std::fill(cache_.entries.begin(), cache_.entries.end(), 0);
    cache_.stamp = 1;
  }
}

std::uint8_t SnapshotView::materialAtHeight(std::int32_t x, std::int32_t z, std::int32_t layer) const noexcept {
  const std::size_t i = index(x, z);
  const std::int32_t columnHeight = snap_.heights[i];
  const std::uint8_t top = snap_.materials[i];
  // The column's own height and anything above it give the top material. Turning away layers
  // outside the range also keeps the cache index within this column's entries.
  if (layer >= columnHeight || layer < 0 || layer >= kLayersPerColumn) return top;
  std::uint32_t& cached = cache_.entries[i * kLayersPerColumn + static_cast<std::size_t>(layer)];
  if ((cached >> 8) != cache_.stamp) {
    // An unknown surface is not rock, so below it the rule gives buried rock, ore or dirt as for any other.
    const Material surface = top < kMaterialCount ? static_cast<Material>(top) : Material::Dirt;
    cached = (cache_.stamp << 8) |
             static_cast<std::uint8_t>(kelmarn::materialAtHeight(seedBits_, x, z, layer, columnHeight, surface));
  }
  return static_cast<std::uint8_t>(cached & 0xFF);
}

}  // namespace kelmarn
