#include <benchmark/benchmark.h>

#include "engine/terrain/bench_chunks.h"

namespace {

using namespace kelmarn;

// Meshes the four bench chunks (flat, hilly, shore, terraced, cut from a generated world) per iteration;
// figures per chunk. The digest counter lets the bench driver check that the WebAssembly build produced the
// same bytes from the same snapshots.
void meshChunks(benchmark::State& state, MeshDetail detail) {
  const std::vector<bench_chunks::BenchChunk> chunks = bench_chunks::benchChunks();
  TerrainMesher mesher;
  MeshSettings settings;
  settings.detail = detail;
  double triangles = 0;
  std::uint32_t digest = 2166136261u;
  for (const auto& chunk : chunks) {
    const ChunkMesh mesh = mesher.meshChunk(chunk.snap, chunk.place.col, chunk.place.row, settings);
    triangles += static_cast<double>(mesh.pos.size() / 9);
    digest = bench_chunks::digest(mesh, digest);
  }
  ChunkMesh out;
  for (auto _ : state) {
    for (const auto& chunk : chunks) {
      mesher.meshChunk(chunk.snap, chunk.place.col, chunk.place.row, settings, out);
      benchmark::DoNotOptimize(out.pos.data());
    }
  }
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["triangles_per_chunk"] = triangles / static_cast<double>(chunks.size());
  state.counters["digest"] = static_cast<double>(digest);
}

}  // namespace

BENCHMARK_CAPTURE(meshChunks, full, MeshDetail::Full)->Name("mesh/full")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(meshChunks, far, MeshDetail::Far)->Name("mesh/far")->Unit(benchmark::kMicrosecond);
