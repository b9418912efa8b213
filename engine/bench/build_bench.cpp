#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/session/simulation.h"

namespace {

using kelmarn::Tile;

constexpr int kWalls = 1000;
constexpr int kColonists = 8;
constexpr double kGameSeconds = 30;

// The building colony: the standard start (seed 12345, 1088 × 1088) with its four colonists joined by four
// more beside them, more crates, every zone holding timber, wood and stone, and 1000 wall blueprints in
// runs of 40 south of home, every colonist free to haul and build.
std::unique_ptr<kelmarn::Simulation> buildingColony() {
  auto game = kelmarn::Simulation::newGame({12345, 1088, 1088});
  std::vector<kelmarn::Colonist>& colonists = game->colonists();
  const std::size_t start = colonists.size();
  for (std::size_t i = start; i < kColonists; ++i) {
    const kelmarn::Colonist& beside = colonists[i - start];
    colonists.push_back(kelmarn::createColonist(beside.x, beside.y + 1, static_cast<double>(i + 1), nullptr,
                                                [] { return 1.0; }));
  }
  const Tile home = colonists.front().tile();
  // Up to four more crates west of home (three fit on the standard start), so the stores hold more.
  int crates = 0;
  for (std::int32_t dx = 4; dx < 40 && crates < 4; dx += 2) {
    const std::string at = R"({"x":)" + std::to_string(home.x - dx) + R"(,"y":)" + std::to_string(home.y - 4) + "}";
    if (game->runCommand("paintStockpile", kelmarn::parseJson(at)).find(R"("ok":true)") != std::string::npos) ++crates;
  }
  // Each zone filled to 70 % with timber and 15 % each with wood and stone.
  for (const auto& zone : game->storage().zones()) {
    const double capacity = zone->store.capacity().value_or(100);
    zone->store.addMaterial(kelmarn::Good::Timber, std::floor(capacity * 0.7));
    zone->store.addMaterial(kelmarn::Good::Wood, std::floor(capacity * 0.15));
    zone->store.addMaterial(kelmarn::Good::Stone, std::floor(capacity * 0.15));
  }
  kelmarn::Building& building = game->building();
  // Rows three tiles apart, so each wall keeps a walkable stand tile beside it.
  for (std::int32_t row = 0; building.blueprints().size() < kWalls && row < 200; ++row) {
    std::vector<Tile> run;
    const std::int32_t y = home.y + 6 + 3 * (row % 25);
    const std::int32_t x0 = home.x - 60 + 45 * (row / 25);
    for (std::int32_t x = x0; x < x0 + 40; ++x) run.push_back({x, y});
    const std::size_t room = kWalls - building.blueprints().size();
    if (run.size() > room) run.resize(room);
    building.placeStructures(run, kelmarn::BlueprintKind::Wall);
  }
  return game;
}

// Median wall microseconds of one simulation step over 30 game seconds of the building colony at work; the
// mean and the slowest step beside it (a step where every colonist is busy skips the dispatcher, one that
// plans deliveries over the 1000 blueprints does not).
void stepWithBlueprints(benchmark::State& state) {
  double median = 0;
  double mean = 0;
  double slowest = 0;
  double blueprints = 0;
  double stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = buildingColony();
    blueprints = static_cast<double>(game->building().blueprints().size());
    stored = game->storage().amountOf(kelmarn::Good::Timber);
    const double dt = game->clock().timestep();
    const int steps = static_cast<int>(kGameSeconds / dt);
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(steps));
    state.ResumeTiming();
    for (int i = 0; i < steps; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      game->update(dt);
      samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.PauseTiming();
    std::sort(samples.begin(), samples.end());
    median = samples[samples.size() / 2];
    slowest = samples.back();
    mean = 0;
    for (const double v : samples) mean += v / static_cast<double>(samples.size());
    state.ResumeTiming();
  }
  state.counters["median_step_us"] = median;
  state.counters["mean_step_us"] = mean;
  state.counters["max_step_us"] = slowest;
  state.counters["blueprints"] = blueprints;
  state.counters["timber_stored"] = stored;
}

}  // namespace

BENCHMARK(stepWithBlueprints)->Name("build/step_1000_walls")->Iterations(3)->Unit(benchmark::kMillisecond);
