#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/session/simulation.h"

namespace {

// The new game every save and load figure is taken on: the full 1088 × 1088 world of seed 12345.
const std::string& freshSaveText() {
  static const std::string text = kelmarn::Simulation::newGame({12345, 1088, 1088})->serialize();
  return text;
}

// Writing the whole game as the saved text.
void serializeFreshGame(benchmark::State& state) {
  const auto game = kelmarn::Simulation::newGame({12345, 1088, 1088});
  std::size_t bytes = game->serialize().size();
  for (auto _ : state) {
    const std::string text = game->serialize();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}

// Restoring a game from that text: parsing, checking and building the session.
void restoreFreshGame(benchmark::State& state) {
  const std::string& text = freshSaveText();
  // Warm first, as the WebAssembly figure is: the first restore in a process also pays for faulting in
  // the memory of the parsed text (several hundred milliseconds here), which later restores reuse.
  kelmarn::Simulation::restore(text);
  for (auto _ : state) {
    auto game = kelmarn::Simulation::restore(text);
    benchmark::DoNotOptimize(game.get());
  }
}

}  // namespace

BENCHMARK(serializeFreshGame)->Name("save/serialize_1088")->Unit(benchmark::kMillisecond);
BENCHMARK(restoreFreshGame)->Name("save/load_1088")->Unit(benchmark::kMillisecond);
