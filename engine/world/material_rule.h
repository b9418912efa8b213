#pragma once
// What a column is made of below its surface: the rule digging uncovers and the terrain shows on exposed
// column sides. A pure function of the world seed, the tile, the block's height, the column's height and
// its surface material. Depends on engine/core only, so the terrain mesher and its worker module use it
// without the live grid.
//
//   Material materialAtHeight(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h,
//                             std::int32_t columnHeight, Material surface) noexcept;
//
// - At or above the surface (h >= columnHeight) the block is the surface material (a water column gives
//   water).
// - Below it, the block is rock when the surface is rock or the buried-rock noise falls under a threshold
//   that goes from 0.95 at the bottom down to 0.05 at height 26 and above; rock turns to ore where the
//   ore noise reaches 0.92. Every other buried block is dirt.

#include <cstdint>

#include "engine/world/materials.h"

namespace kelmarn {

Material materialAtHeight(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h,
                          std::int32_t columnHeight, Material surface) noexcept;

// The two noise tests on their own, for callers that cache per column.
bool isBuriedRock(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h) noexcept;
bool isOre(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h) noexcept;

}  // namespace kelmarn
