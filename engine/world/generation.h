#pragma once
// World generation: a new game's land from a 32-bit seed. An island-like landscape open to the sea on one
// edge, with beaches, two kinds of grassland, rocky highlands and lakes, scattered berry bushes, trees,
// grass, flowers, mushrooms under the trees and boulders. A pure function of seed and size: the same seed
// always gives the same world, tile for tile, natively and in WebAssembly.

#include <cstdint>
#include <memory>

#include "engine/world/grid.h"

namespace kelmarn {

struct WorldOptions {
  double width = 1088;
  double height = 1088;
  double seed = 1;
};

// floor(seed) as an unsigned 32-bit number, with 0 becoming 1.
std::uint32_t normaliseWorldSeed(double seed) noexcept;

// Fills a fresh grid (before anything listens, so it notifies nobody) with the seed and ocean edge set.
std::unique_ptr<World> generateWorld(const WorldOptions& options);

}  // namespace kelmarn
