#pragma once
// The mesher's bench chunks: four 16 × 16 chunks cut from a generated 1088 × 1088 world (seed 12345), one of
// each kind the game's land shows — flat, hilly, shore and terraced — with their margin-3 snapshots, cut the
// way the page cuts them for the mesh worker. engine/terrain/bench_chunks.mjs picks and cuts the same chunks
// from the WebAssembly engine's world views, so native and WebAssembly time identical snapshots.
//
// Only benchmarks and tests read this header; the mesher itself never sees the live world.
//
// How the four are picked. Chunks on the world's border are skipped (their snapshots would be clipped).
// Within a chunk every pair of side-by-side columns (east and south neighbours inside the chunk) counts:
//   flat      among chunks without water, the least total height difference over its pairs;
//   hilly     among chunks without water, the most pairs that differ by two layers or more (cliffs);
//   shore     the most pairs of one water column beside one land column;
//   terraced  among chunks without water, the most pairs that differ by exactly one layer (steps).
// Chunks are scanned row by row, west to east; the first best chunk wins ties, and a chunk already picked
// for an earlier kind is passed over.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/terrain/mesh_snapshot.h"
#include "engine/terrain/terrain_mesher.h"
#include "engine/world/generation.h"
#include "engine/world/grid.h"

namespace kelmarn::bench_chunks {

inline constexpr std::int32_t kWorldSize = 1088;
inline constexpr double kSeed = 12345;
inline constexpr int kKinds = 4;  // 0 flat, 1 hilly, 2 shore, 3 terraced

struct ChunkPlace {
  std::int32_t col = 0;
  std::int32_t row = 0;
};

// What the picking rule measures of one chunk.
struct ChunkTally {
  std::int32_t water = 0;   // water columns
  std::int32_t relief = 0;  // sum of height differences over the pairs
  std::int32_t cliffs = 0;  // pairs two layers or more apart
  std::int32_t steps = 0;   // pairs exactly one layer apart
  std::int32_t shore = 0;   // water beside land
};

inline ChunkTally tallyChunk(const World& world, std::int32_t col, std::int32_t row) {
  const auto& heights = world.heights();
  const auto& flags = world.flags();
  const std::int32_t width = world.width();
  const auto wet = [&](std::size_t i) { return heights[i] < kWaterLevel && (flags[i] & kFlagDry) == 0; };
  ChunkTally tally;
  const auto pair = [&](std::size_t a, std::size_t b) {
    const std::int32_t dh = std::abs(static_cast<std::int32_t>(heights[a]) - static_cast<std::int32_t>(heights[b]));
    tally.relief += dh;
    if (dh >= 2) ++tally.cliffs;
    if (dh == 1) ++tally.steps;
    if (wet(a) != wet(b)) ++tally.shore;
  };
  for (std::int32_t z = row * kChunkSize; z < (row + 1) * kChunkSize; ++z) {
    for (std::int32_t x = col * kChunkSize; x < (col + 1) * kChunkSize; ++x) {
      const auto i = static_cast<std::size_t>(z) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      if (wet(i)) ++tally.water;
      if (x + 1 < (col + 1) * kChunkSize) pair(i, i + 1);
      if (z + 1 < (row + 1) * kChunkSize) pair(i, i + static_cast<std::size_t>(width));
    }
  }
  return tally;
}

// The four chunks in kind order, by the rule above.
inline std::array<ChunkPlace, kKinds> pickChunks(const World& world) {
  const std::int32_t cols = world.width() / kChunkSize;
  const std::int32_t rows = world.height() / kChunkSize;
  std::vector<ChunkTally> tallies;
  std::vector<ChunkPlace> places;
  for (std::int32_t row = 1; row + 1 < rows; ++row) {
    for (std::int32_t col = 1; col + 1 < cols; ++col) {
      tallies.push_back(tallyChunk(world, col, row));
      places.push_back({col, row});
    }
  }
  // Higher is better; −1 marks a chunk the kind does not take.
  const auto score = [](int kind, const ChunkTally& t) -> std::int64_t {
    if (kind != 2 && t.water > 0) return -1;
    switch (kind) {
      case 0: return 1'000'000 - t.relief;
      case 1: return t.cliffs;
      case 2: return t.shore;
      default: return t.steps;
    }
  };
  std::array<ChunkPlace, kKinds> picked{};
  std::vector<bool> taken(places.size(), false);
  for (int kind = 0; kind < kKinds; ++kind) {
    std::int64_t best = -1;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const std::int64_t s = score(kind, tallies[i]);
      if (!taken[i] && s > best) {
        best = s;
        bestIndex = i;
      }
    }
    taken[bestIndex] = true;
    picked[static_cast<std::size_t>(kind)] = places[bestIndex];
  }
  return picked;
}

// The chunk's neighbourhood, widened by the snapshot margin and clipped to the world, as the page copies it.
inline MeshSnapshot cutSnapshot(const World& world, ChunkPlace place) {
  MeshSnapshot snap;
  snap.worldWidth = world.width();
  snap.worldHeight = world.height();
  snap.seed = world.seed();
  snap.gx0 = std::max(0, place.col * kChunkSize - kMeshSnapshotMargin);
  snap.gy0 = std::max(0, place.row * kChunkSize - kMeshSnapshotMargin);
  snap.w = std::min(world.width(), (place.col + 1) * kChunkSize + kMeshSnapshotMargin) - snap.gx0;
  snap.h = std::min(world.height(), (place.row + 1) * kChunkSize + kMeshSnapshotMargin) - snap.gy0;
  for (std::int32_t z = snap.gy0; z < snap.gy0 + snap.h; ++z) {
    for (std::int32_t x = snap.gx0; x < snap.gx0 + snap.w; ++x) {
      const auto i = static_cast<std::size_t>(z) * static_cast<std::size_t>(world.width()) + static_cast<std::size_t>(x);
      snap.heights.push_back(static_cast<std::int16_t>(world.heights()[i]));
      snap.materials.push_back(world.materials()[i]);
      snap.floors.push_back(world.floorMaterials()[i]);
      snap.dry.push_back((world.flags()[i] & kFlagDry) != 0 ? 1 : 0);
    }
  }
  return snap;
}

struct BenchChunk {
  ChunkPlace place;
  MeshSnapshot snap;
};

// Generates the world and cuts the four chunks (kind order).
inline std::vector<BenchChunk> benchChunks() {
  const std::unique_ptr<World> world = generateWorld({kWorldSize, kWorldSize, kSeed});
  std::vector<BenchChunk> chunks;
  for (const ChunkPlace& place : pickChunks(*world)) chunks.push_back({place, cutSnapshot(*world, place)});
  return chunks;
}

// FNV-1a over the bytes of the four arrays, to compare builds.
inline std::uint32_t digest(const ChunkMesh& mesh, std::uint32_t h = 2166136261u) noexcept {
  for (const std::vector<float>* part : {&mesh.pos, &mesh.norm, &mesh.col, &mesh.water}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(part->data());
    for (std::size_t i = 0; i < part->size() * sizeof(float); ++i) {
      h ^= bytes[i];
      h *= 16777619u;
    }
  }
  return h;
}

}  // namespace kelmarn::bench_chunks
