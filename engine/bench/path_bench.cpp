// Path planning on a generated 1088 × 1088 world: microseconds per query (p50, p99) for short, medium and
// long queries through the portal graph and the colonists' planner, the same long queries with a plain
// full-grid A*, the first query after an edit, and the memory of a fully built portal graph.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "engine/bench/path_workload.h"

namespace {

using kelmarn::PathResult;
using kelmarn::PortalGraph;
using kelmarn::StructureKind;
using kelmarn::Tile;
using kelmarn::bench::PathClass;
using kelmarn::bench::PathQuery;
using kelmarn::bench::PathWorkload;

PathWorkload& workload() {
  static PathWorkload shared;
  return shared;
}

// Per-query times are the thread's CPU time: the machine is shared, and wall time would count the
// moments another program held the core.
double cpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

enum class Planner { Portal, Errand, PlainAStar };

PathResult plan(PathWorkload& w, Planner planner, const PathQuery& q) {
  switch (planner) {
    case Planner::Portal:
      return w.planner().sharedPortalGraph().findPath(q.start, q.goal);
    case Planner::Errand:
      return w.planner().planPath(q.start, q.goal);
    case Planner::PlainAStar:
      break;
  }
  return w.planner().findTilePath(q.start, q.goal);
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(rank, samples.size() - 1)];
}

void reportSamples(benchmark::State& state, const std::vector<double>& micros, std::size_t queries) {
  state.counters["p50_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["queries"] = static_cast<double>(queries);
}

// Each query timed on its own, caches warm (one untimed pass first).
void perQuery(benchmark::State& state, PathClass c, Planner planner) {
  PathWorkload& w = workload();
  const std::vector<PathQuery>& queries = w.queries(c);
  if (planner != Planner::PlainAStar) {
    for (const PathQuery& q : queries) benchmark::DoNotOptimize(plan(w, planner, q).found);
  }
  std::vector<double> micros;
  for (auto _ : state) {
    for (const PathQuery& q : queries) {
      const double t0 = cpuMicros();
      const PathResult r = plan(w, planner, q);
      const double t1 = cpuMicros();
      benchmark::DoNotOptimize(r.found);
      micros.push_back(t1 - t0);
    }
  }
  reportSamples(state, micros, queries.size());
}

// A whole class in one go, for the comparison with the same pass inside WebAssembly.
void pass(benchmark::State& state, PathClass c) {
  PathWorkload& w = workload();
  const double tiles = w.portalPass(c);
  for (auto _ : state) benchmark::DoNotOptimize(w.portalPass(c));
  // The same number comes out of the WebAssembly pass when both builds plan the same routes.
  state.counters["path_tiles"] = tiles;
}

// The colonists' planner over the medium class, once: its summed path lengths for the comparison with
// the same pass inside WebAssembly.
void errandPass(benchmark::State& state) {
  PathWorkload& w = workload();
  double tiles = 0;
  for (auto _ : state) tiles = w.plannerPass(PathClass::Medium);
  state.counters["path_tiles"] = tiles;
}

// A wall set on the middle of a long route, then the first query: one chunk relabelled and its borders
// found again. The wall is taken away (untimed) before the next query.
void afterEdit(benchmark::State& state) {
  PathWorkload& w = workload();
  PortalGraph& graph = w.planner().sharedPortalGraph();
  const std::vector<PathQuery>& queries = w.queries(PathClass::Long);
  std::vector<double> micros;
  for (auto _ : state) {
    for (const PathQuery& q : queries) {
      const PathResult before = graph.findPath(q.start, q.goal);
      if (before.path.size() < 3) continue;
      const Tile middle = before.path[before.path.size() / 2];
      w.world().setStructure(middle.x, middle.y, StructureKind::Wall);
      const double t0 = cpuMicros();
      const PathResult r = graph.findPath(q.start, q.goal);
      const double t1 = cpuMicros();
      benchmark::DoNotOptimize(r.found);
      micros.push_back(t1 - t0);
      w.world().setStructure(middle.x, middle.y, std::nullopt);
    }
  }
  reportSamples(state, micros, queries.size());
}

// Every chunk labelled and every border's crossings found: the graph at its largest.
void graphMemory(benchmark::State& state) {
  PathWorkload& w = workload();
  std::size_t bytes = 0;
  double regions = 0;
  for (auto _ : state) {
    PortalGraph graph(w.planner().surface());
    regions = 0;
    for (std::int32_t r = 0; r < graph.chunkRows(); ++r) {
      for (std::int32_t c = 0; c < graph.chunkColumns(); ++c) {
        regions += graph.componentCount(c, r);
        benchmark::DoNotOptimize(graph.crossingsBetween(c, r, c + 1, r).size());
        benchmark::DoNotOptimize(graph.crossingsBetween(c, r, c, r + 1).size());
      }
    }
    bytes = graph.memoryBytes();
  }
  state.counters["graph_bytes"] = static_cast<double>(bytes);
  state.counters["regions"] = regions;
}

}  // namespace

BENCHMARK_CAPTURE(perQuery, portal_short, PathClass::Short, Planner::Portal)->Name("path/portal_short")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perQuery, portal_medium, PathClass::Medium, Planner::Portal)->Name("path/portal_medium")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perQuery, portal_long, PathClass::Long, Planner::Portal)->Name("path/portal_long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perQuery, errand_short, PathClass::Short, Planner::Errand)->Name("path/errand_short")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perQuery, errand_long, PathClass::Long, Planner::Errand)->Name("path/errand_long")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perQuery, astar_medium, PathClass::Medium, Planner::PlainAStar)->Name("path/astar_medium")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(perQuery, astar_long, PathClass::Long, Planner::PlainAStar)->Name("path/astar_long")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(pass, pass_short, PathClass::Short)->Name("path/pass_short")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, pass_medium, PathClass::Medium)->Name("path/pass_medium")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pass, pass_long, PathClass::Long)->Name("path/pass_long")->Unit(benchmark::kMillisecond);
BENCHMARK(errandPass)->Name("path/errand_pass_medium")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(afterEdit)->Name("path/after_edit")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(graphMemory)->Name("path/graph")->Unit(benchmark::kMillisecond)->Iterations(1);
