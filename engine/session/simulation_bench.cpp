// A busy colony's simulation step: the standard start (seed 12345, 1088 × 1088) with 30 colonists around
// the home point, 1000 open developer jobs and 10 hunting wolves about 20 tiles out. The figure is the
// median of the thread's CPU microseconds per step over 30 game seconds (900 steps).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/navigation/world_surface.h"
#include "engine/session/simulation.h"

namespace {

using kelmarn::Simulation;
using kelmarn::Tile;

double cpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Walkable tiles ring by ring out from the centre, from ring `from` on, until `count` are found.
std::vector<Tile> walkableAround(const Simulation& sim, Tile centre, std::int32_t from, std::size_t count) {
  std::vector<Tile> tiles;
  for (std::int32_t r = from; r < 200 && tiles.size() < count; ++r) {
    for (std::int32_t y = centre.y - r; y <= centre.y + r && tiles.size() < count; ++y) {
      for (std::int32_t x = centre.x - r; x <= centre.x + r && tiles.size() < count; ++x) {
        if (std::max(std::abs(x - centre.x), std::abs(y - centre.y)) != r) continue;
        if (sim.world().inBounds(x, y) && kelmarn::isWalkable(sim.world(), x, y)) tiles.push_back({x, y});
      }
    }
  }
  return tiles;
}

std::unique_ptr<Simulation> busyColony() {
  auto sim = Simulation::newGame({12345, 1088, 1088});
  const Tile home = sim->homePoint();
  double nextId = 100;
  for (const Tile& t : walkableAround(*sim, home, 2, 26)) {
    sim->colonists().push_back(kelmarn::createColonist(t.x, t.y, nextId++, &sim->random(), [] { return 1.0; }));
  }
  std::string tiles;
  for (const Tile& t : walkableAround(*sim, home, 6, 1000)) {
    if (!tiles.empty()) tiles += ';';
    tiles += std::to_string(t.x) + "," + std::to_string(t.y);
  }
  sim->runCommand("addTestJobs", kelmarn::parseJson(R"({"type":"forage","yield":1,"tiles":")" + tiles + R"("})"));
  std::size_t wolves = 0;
  for (const Tile& t : walkableAround(*sim, home, 20, 4000)) {
    if (wolves == 10) break;
    if ((t.x + t.y) % 37 != 0) continue;
    sim->spawnWolfAt(t.x, t.y);
    ++wolves;
  }
  return sim;
}

void busyStep(benchmark::State& state) {
  std::vector<double> micros;
  for (auto _ : state) {
    state.PauseTiming();
    auto sim = busyColony();
    state.counters["colonists"] = static_cast<double>(sim->colonists().size());
    state.counters["jobs"] = static_cast<double>(sim->queue().jobs().size());
    state.counters["wolves"] = static_cast<double>(sim->pack().wolves().size());
    state.ResumeTiming();
    for (int i = 0; i < 900; ++i) {
      const double start = cpuMicros();
      sim->update(sim->clock().timestep());
      micros.push_back(cpuMicros() - start);
    }
    state.PauseTiming();
    sim.reset();
    state.ResumeTiming();
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
}
BENCHMARK(busyStep)->Name("sim/step_busy")->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
