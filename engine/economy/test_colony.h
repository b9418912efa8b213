/*
 * Builds a working economy in dependency order, so a test can add colonists and jobs and then
 * drive the dispatcher directly. The dispatcher and the callbacks refer back to members of the
 * same object, so a colony must stay at the address where it was built.
 */
#pragma once
// A small hand-made colony for tests: flat grassland, a path planner, storage with no zones unless a test
// paints some, an empty queue and colonists placed by hand, wired as the session wires them.

#include <memory>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/storage.h"
#include "engine/economy/work.h"
#include "engine/navigation/path_planner.h"
#include "engine/world/grid.h"

namespace kelmarn::testing {

struct TestColony {
  explicit TestColony(std::int32_t width = 24, std::int32_t height = 24) : world(makeWorld(width, height)) {
    planner = std::make_unique<PathPlanner>(*world);
    storage = std::make_unique<Storage>(*world, *planner, StorageOptions{});
    piles = std::make_unique<GroundPiles>(*world);
    queue = std::make_unique<JobQueue>([this](Colonist& c, Skill skill, Tier tier) { skillUps.push_back({c.id, skill, tier}); });
    // releaseColonist clears the colonist's jobId before it calls the queue, so a nested call of
    // this callback finds no holder left.
    queue->setReleaseHolder([this](const Job& job) {
      for (Colonist& c : colonists) {
        if (c.jobId == job.id) releaseColonist(c, *queue);
      }
    });
    dispatcher = std::make_unique<WorkDispatcher>(*world, *planner, colonists, *queue, *storage, [this] { return night; });
  }

  static std::unique_ptr<World> makeWorld(std::int32_t width, std::int32_t height) {
    auto w = std::make_unique<World>(width, height);
    for (std::int32_t i = 0; i < width * height; ++i) w->fillColumn(i, 10, Material::PlainGrass);
    return w;
  }

  // Ids follow the list size: 1, 2, 3. The returned reference lasts only until the next call,
  // since a growing vector may move its colonists.
  Colonist& addColonist(double x, double y) {
    colonists.push_back(createColonist(x, y, static_cast<double>(colonists.size() + 1), nullptr, [] { return 1.0; }));
    return colonists.back();
  }

  Job& addJob(std::string type, Tile target, std::optional<double> taskId = std::nullopt, double duration = 10) {
    NewJob newJob;
    newJob.type = std::move(type);
    newJob.target = target;
    newJob.workDuration = duration;
    newJob.taskId = taskId;
    return *queue->addJob(std::move(newJob));
  }

  void wall(std::int32_t x, std::int32_t y) { world->setStructure(x, y, StructureKind::Wall); }

  // Covers a 2 by 2 square with (x, y) as its lowest corner: paint(3, 4) takes (3, 4), (4, 4), (3,
  // 5) and (4, 5).
  void paint(std::int32_t x, std::int32_t y) {
    const std::vector<Tile> cells = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    storage->paintZone(cells);
  }

  struct SkillUpSeen {
    double colonist;
    Skill skill;
    Tier tier;
  };

  // Read through a callback on each query, so a test can flip it at any time.
  bool night = false;
  std::unique_ptr<World> world;
  std::unique_ptr<PathPlanner> planner;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<GroundPiles> piles;
  std::vector<Colonist> colonists;
  std::unique_ptr<JobQueue> queue;
  std::unique_ptr<WorkDispatcher> dispatcher;
  std::vector<SkillUpSeen> skillUps;
};

}  // namespace kelmarn::testing
