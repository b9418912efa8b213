#include <benchmark/benchmark.h>

#include "engine/terrain/bench_chunks.h"

namespace {

using namespace kelmarn;

// Meshes the four kinds of chunk per iteration; figures per chunk. The digest counter lets the bench
// driver check that the WebAssembly build produced the same bytes.
void meshChunks(benchmark::State& state, MeshDetail detail) {
  std::vector<MeshSnapshot> snaps;
  for (int k = 0; k < bench_chunks::kKinds; ++k) snaps.push_back(bench_chunks::snapshot(k));
  TerrainMesher mesher;
  MeshSettings settings;
  settings.detail = detail;
  double triangles = 0;
  std::uint32_t digest = 2166136261u;
  for (int k = 0; k < bench_chunks::kKinds; ++k) {
    const ChunkMesh mesh = mesher.meshChunk(snaps[static_cast<std::size_t>(k)], bench_chunks::chunkCol(k),
                                            bench_chunks::chunkRow(), settings);
    triangles += static_cast<double>(mesh.pos.size() / 9);
    digest = bench_chunks::digest(mesh, digest);
  }
  ChunkMesh out;
  for (auto _ : state) {
    for (int k = 0; k < bench_chunks::kKinds; ++k) {
      mesher.meshChunk(snaps[static_cast<std::size_t>(k)], bench_chunks::chunkCol(k), bench_chunks::chunkRow(),
                       settings, out);
      benchmark::DoNotOptimize(out.pos.data());
    }
  }
  state.counters["chunks"] = bench_chunks::kKinds;
  state.counters["triangles_per_chunk"] = triangles / bench_chunks::kKinds;
  state.counters["digest"] = static_cast<double>(digest);
}

}  // namespace

BENCHMARK_CAPTURE(meshChunks, full, MeshDetail::Full)->Name("mesh/full")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(meshChunks, far, MeshDetail::Far)->Name("mesh/far")->Unit(benchmark::kMicrosecond);
