#pragma once
// Four kinds of chunk for the mesher's benchmarks — flat, hilly, shore and terraced — cut from a seeded
// synthetic 1088 × 1088 height field. The same field is written in engine/bench/suites/mesh.mjs with the
// same integer hash and the same double arithmetic, so native and WebAssembly time identical snapshots.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/terrain/mesh_snapshot.h"
#include "engine/terrain/terrain_mesher.h"

namespace kelmarn::bench_chunks {

inline constexpr std::int32_t kWorldSize = 1088;
inline constexpr std::uint32_t kSeed = 20261216u;
inline constexpr int kKinds = 4;  // 0 flat, 1 hilly, 2 shore, 3 terraced

inline double hash2(std::uint32_t seed, std::int32_t x, std::int32_t z) noexcept {
  std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x165667B1u) ^ (static_cast<std::uint32_t>(z) * 0x27D4EB2Fu);
  h = (h ^ (h >> 15)) * 0x85EBCA77u;
  h ^= h >> 13;
  h = h * 0xC2B2AE3Du;
  h ^= h >> 16;
  return h / 4294967296.0;
}

inline double noise(std::uint32_t seed, double x, double z) noexcept {
  const double i = std::floor(x);
  const double j = std::floor(z);
  const double fx = x - i;
  const double fz = z - j;
  const double sx = fx * fx * (3 - 2 * fx);
  const double sz = fz * fz * (3 - 2 * fz);
  const auto ii = static_cast<std::int32_t>(i);
  const auto jj = static_cast<std::int32_t>(j);
  const double a = hash2(seed, ii, jj);
  const double b = hash2(seed, ii + 1, jj);
  const double c = hash2(seed, ii, jj + 1);
  const double d = hash2(seed, ii + 1, jj + 1);
  const double near = a + (b - a) * sx;
  const double far = c + (d - c) * sx;
  return near + (far - near) * sz;
}

inline std::int32_t heightAt(int kind, std::int32_t x, std::int32_t z) noexcept {
  switch (kind) {
    case 1: return 6 + static_cast<std::int32_t>(std::floor(noise(kSeed, x / 6.0, z / 6.0) * 8));
    case 2: return 2 + static_cast<std::int32_t>(std::floor(noise(kSeed + 1, x / 10.0, z / 10.0) * 9));
    case 3: return 8 + 2 * static_cast<std::int32_t>(std::floor(noise(kSeed + 2, x / 9.0, z / 9.0) * 4));
    default: return 8;
  }
}

inline std::uint8_t materialFor(std::int32_t h) noexcept {
  if (h < 6) return 0;    // water
  if (h < 8) return 1;    // sand
  if (h < 11) return 2;   // fertile grass
  if (h < 13) return 3;   // plain grass
  return 4;               // rock
}

// Chunk column of each kind: side by side in the middle of the world.
inline std::int32_t chunkCol(int kind) noexcept { return 30 + 2 * kind; }
inline std::int32_t chunkRow() noexcept { return 30; }

inline MeshSnapshot snapshot(int kind) {
  MeshSnapshot snap;
  snap.worldWidth = kWorldSize;
  snap.worldHeight = kWorldSize;
  snap.seed = kSeed;
  snap.gx0 = chunkCol(kind) * kChunkSize - kMeshSnapshotMargin;
  snap.gy0 = chunkRow() * kChunkSize - kMeshSnapshotMargin;
  snap.w = kChunkSize + 2 * kMeshSnapshotMargin;
  snap.h = kChunkSize + 2 * kMeshSnapshotMargin;
  for (std::int32_t z = snap.gy0; z < snap.gy0 + snap.h; ++z) {
    for (std::int32_t x = snap.gx0; x < snap.gx0 + snap.w; ++x) {
      const std::int32_t h = heightAt(kind, x, z);
      snap.heights.push_back(static_cast<std::int16_t>(h));
      snap.materials.push_back(materialFor(h));
      snap.floors.push_back(0);
      snap.dry.push_back(0);
    }
  }
  return snap;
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
