// The equipment errands with a large colony: 30 colonists and 200 items (tools and weapons on the ground, on
// racks and held) with chopping and mining waiting, a bench and a forge, an armory zone and a scrap zone.
// One iteration is one step's worth of the level-2 equipping and every level's hauling and maintenance.
// In a running game a step finds a few colonists just done with an errand and the rest busy: the main
// figure frees two colonists in turn before each iteration; the second frees all thirty (the step where
// everybody looks for gear at once, an upper bound dominated by the thirty path searches).

#include <benchmark/benchmark.h>

#include "engine/session/simulation.h"

namespace {

using namespace kelmarn;

std::unique_ptr<Simulation> equipmentColony() {
  auto sim = Simulation::newGame({.seed = 12345, .width = 128, .height = 128});
  const Tile home = sim->homePoint();
  for (double id = 100; sim->colonists().size() < 30; ++id) {
    const auto n = static_cast<std::int32_t>(sim->colonists().size());
    sim->colonists().push_back(createColonist(home.x - 6 + n % 12, home.y - 4 + n / 12, id, nullptr, [] { return 1.0; }));
  }
  sim->stations().placeStation(StationType::Bench, home.x + 8, home.y, Facing::North);
  sim->stations().placeStation(StationType::Forge, home.x + 10, home.y, Facing::North);
  sim->racks().placeRack(home.x - 8, home.y + 6, Facing::East);
  const char* weaponTypes[] = {"quarterstaff", "bow", "spear", "shortsword"};
  const char* toolTypes[] = {"stone-axe", "stone-pickaxe", "steel-axe", "steel-pickaxe"};
  for (int i = 0; sim->weapons().items().size() + sim->tools().items().size() < 200; ++i) {
    const Tile at{home.x - 10 + i % 20, home.y + 8 + (i / 20) % 6};
    // Some whole, some worn, some broken.
    const double durability = i % 5 == 0 ? 4 : (i % 7 == 0 ? 0 : 30);
    if (i % 2 == 0) {
      sim->weapons().spawn(weaponTypes[i % 4], Quality::Sturdy, durability, i % 9 == 0 ? 6 : 0, std::nullopt, ItemLocation::ground(at));
    } else {
      sim->tools().spawn(toolTypes[i % 4], Quality::Sturdy, durability, i % 9 == 0 ? 6 : 0, std::nullopt, ItemLocation::ground(at));
    }
  }
  for (std::int32_t i = 0; i < 12; ++i) {
    NewJob job;
    job.type = i % 2 == 0 ? "chop" : "mine";
    job.target = {home.x + 20 + i, home.y - 20};
    job.workDuration = 10;
    sim->queue().addJob(std::move(job));
  }
  for (Colonist& c : sim->colonists()) c.workPriorities[kHaulingWork] = 1 + static_cast<int>(c.id) % 3;
  return sim;
}

void runGenerators(benchmark::State& state, std::size_t freedPerStep) {
  const auto sim = equipmentColony();
  EquipmentLogistics& gear = sim->equipment();
  std::vector<Colonist>& colonists = sim->colonists();
  std::size_t next = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < freedPerStep; ++k) {
      Colonist& c = colonists[next];
      next = (next + 1) % colonists.size();
      c.errand.reset();
      c.stop();
    }
    gear.equipTools();
    gear.equipWeapons();
    for (int level = 1; level <= 3; ++level) {
      gear.haulWeapons(level);
      gear.haulTools(level);
      gear.maintainWeapons(level);
      gear.maintainTools(level);
    }
  }
  std::size_t busy = 0;
  for (const Colonist& c : colonists) busy += c.errand ? 1 : 0;
  state.counters["colonists"] = static_cast<double>(colonists.size());
  state.counters["items"] = static_cast<double>(sim->weapons().items().size() + sim->tools().items().size());
  state.counters["errands"] = static_cast<double>(busy);
}

void equipmentGenerators(benchmark::State& state) { runGenerators(state, 2); }
void equipmentGeneratorsAllFree(benchmark::State& state) { runGenerators(state, 30); }

}  // namespace

BENCHMARK(equipmentGenerators)->Name("equipment/generators_30col")->Unit(benchmark::kMicrosecond);
BENCHMARK(equipmentGeneratorsAllFree)->Name("equipment/generators_30col_all_free")->Unit(benchmark::kMicrosecond);
