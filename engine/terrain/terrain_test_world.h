/*
 * flatWorld sizes the heights, materials, floors and dry arrays for the whole world; setColumn
 * then edits single tiles in place.
 */
#pragma once
// Tiny hand-built worlds for the terrain tests: a whole-world snapshot with a height per tile.

#include <cstdint>
#include <functional>

#include "engine/terrain/mesh_snapshot.h"

namespace kelmarn::terrain_test {

inline MeshSnapshot flatWorld(std::int32_t width, std::int32_t height, std::int16_t level,
                              std::uint8_t material = 3 /* plain_grass */) {
  MeshSnapshot snap;
  snap.w = snap.worldWidth = width;
  snap.h = snap.worldHeight = height;
  snap.seed = 1234;
  const std::size_t tiles = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  snap.heights.assign(tiles, level);
  snap.materials.assign(tiles, material);
  snap.floors.assign(tiles, 0);
  snap.dry.assign(tiles, 0);
  return snap;
}

// Overwrites the material too, so leaving it out makes the tile material 3; floors and dry keep
// their values. The tile must lie inside the snapshot.
inline void setColumn(MeshSnapshot& snap, std::int32_t x, std::int32_t z, std::int16_t level,
                      std::uint8_t material = 3) {
  // Rows run along x: with w 48 and both origins 0, tile (24, 24) is 24 * 48 + 24 = 1176.
  const std::size_t i = static_cast<std::size_t>(z - snap.gy0) * static_cast<std::size_t>(snap.w) +
                        static_cast<std::size_t>(x - snap.gx0);
  snap.heights[i] = level;
  snap.materials[i] = material;
}

}  // namespace kelmarn::terrain_test
