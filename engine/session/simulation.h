#pragma once
// The Simulation is the engine half of one running game: the composition root that builds every
// component in the fixed construction order (for a new game and for a restored save alike), gives each
// component its snapshot key, registers the one clock system that runs the named steps, and answers the
// page's questions about time. The page holds exactly one per game session.
//
// Two factories build it: newGame (a world generated from a seed; the size is an option so tests use
// small worlds) and restore (a saved game's text, checked as outside input). Nothing else constructs it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/colonist.h"
#include "engine/colonists/home_flag.h"
#include "engine/colonists/needs.h"
#include "engine/colonists/settings.h"
#include "engine/colonists/sleep.h"
#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/json_reader.h"
#include "engine/core/outbox.h"
#include "engine/core/random.h"
#include "engine/economy/beds.h"
#include "engine/economy/building.h"
#include "engine/economy/demolition.h"
#include "engine/economy/farming.h"
#include "engine/economy/fires.h"
#include "engine/economy/gathering.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/material_crafting.h"
#include "engine/economy/racks.h"
#include "engine/economy/road_planner.h"
#include "engine/economy/stations.h"
#include "engine/economy/stocking.h"
#include "engine/economy/storage.h"
#include "engine/economy/torches.h"
#include "engine/economy/work.h"
#include "engine/navigation/path_planner.h"
#include "engine/persistence/snapshot.h"
#include "engine/session/command_table.h"
#include "engine/session/frame_block.h"
#include "engine/session/steps.h"
#include "engine/threats/combat.h"
#include "engine/threats/wolves.h"
#include "engine/world/flora.h"
#include "engine/world/foraging.h"
#include "engine/world/grid.h"
#include "engine/world/ground_wear.h"
#include "engine/world/world_outbox.h"

namespace kelmarn {

struct NewGameOptions {
  double seed = 0;
  // The game's world is 1088 × 1088; tests and headless scenarios may ask for smaller ones.
  double width = 1088;
  double height = 1088;
};

// A count for the performance overlay, by its name (jobs, tasks, structures, doors, plots, spots, logs).
using PerfSizes = std::vector<std::pair<std::string_view, double>>;

class Simulation {
 public:
  // A new game: the session generator is seeded with (seed xor 0x5EED) as an unsigned 32-bit value and
  // the clock starts 60 s into day 1.
  static std::unique_ptr<Simulation> newGame(const NewGameOptions& options,
                                             StepRunner::WallClock wallClock = steadyWallClockMs);
  // A saved game. Throws GameError with a message naming what is wrong for any text that cannot be
  // restored (malformed JSON, a version this build cannot load, a missing or spoilt record).
  static std::unique_ptr<Simulation> restore(std::string_view snapshotText,
                                             StepRunner::WallClock wallClock = steadyWallClockMs);

  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;
  ~Simulation();

  // Advances by dt seconds of game time (already scaled by speed, possibly 0); returns the ticks run.
  // Clears the frame's per-step record first, so the record and simMs describe this call only.
  int update(double dt);

  // The whole game as the saved text: compact JSON, keys in their saved order.
  std::string serialize() const;

  // Runs one command of the command table by name with its arguments (a JSON object). Returns the
  // result as compact JSON text, an object with at least "message". Throws CommandError for an unknown
  // command or bad arguments, before anything changes.
  std::string runCommand(std::string_view name, const JsonValue& args);

  // Checks a command call without running it (scripts are checked whole before a run starts).
  void checkCommand(std::string_view name, const JsonValue& args) const { commands_.check(name, args); }
  // The command table as JSON text, for the page and the developer console.
  std::string describeCommands() const { return commands_.describe(); }

  // The colony in key=value fields for the headless runner's summary line; each component adds its own.
  std::vector<std::pair<std::string, std::string>> summaryFields() const;

  // Moves game time without running steps (developer time controls).
  void seekClock(double elapsed) { clock_.seek(elapsed); }

  double seed() const noexcept { return seed_; }
  double day() const noexcept { return clock_.day(); }
  const SimClock& clock() const noexcept { return clock_; }
  SeededRandom& random() noexcept { return random_; }
  World& world() noexcept { return *world_; }
  const World& world() const noexcept { return *world_; }
  // Walkability and path planning on this game's world (the shared portal graph and the failure memory).
  PathPlanner& pathPlanner() noexcept { return *pathPlanner_; }
  // Everything the page must hear about, in order; drained after every update and every command.
  Outbox& outbox() noexcept { return outbox_; }

  // The current phase uses the winter schedule in winter.
  PhaseRecord getPhase() const noexcept;
  double getDayFraction() const noexcept;
  Season getSeason() const noexcept;
  double getDaysUntilWinter() const noexcept;
  double getSeasonProgress() const noexcept;
  // The time of day mapped onto the standard phase schedule (morning [0, 0.1), day [0.1, 0.7), evening
  // [0.7, 0.8), night [0.8, 1)), so lighting follows the phases in winter too.
  double standardDayFraction() const noexcept;
  // How strongly fires glow: 1 at night, 0 by day, ramps at dusk and dawn.
  double fireGlowDarkness() const noexcept;

  // The colony's muster tile (the home flag's point): the rounded average of the stockpile tiles if that tile
  // is walkable, else the first walkable tile ring by ring out from the map centre, else the centre, when a
  // new game is built; the player moves it (setHome) and it is saved under `homeFlag`.
  Tile homePoint() const { return flag_->point(); }
  // The home flag (its point and the rally), the wolves, the fights and the Crown's newcomers.
  HomeFlag& homeFlag() noexcept { return *flag_; }
  const HomeFlag& homeFlag() const noexcept { return *flag_; }
  WolfPack& pack() noexcept { return *pack_; }
  const WolfPack& pack() const noexcept { return *pack_; }
  Reinforcements& crown() noexcept { return *crown_; }
  const Reinforcements& crown() const noexcept { return *crown_; }
  // Moves the flag (refused for a tile that is not walkable) and asks the page to save.
  bool setHome(double x, double y);
  void startRally();
  void standDown();
  // Developer: a wolf at the tile, or a newcomer now (false when no entry tile exists).
  Wolf& spawnWolfAt(double x, double y);
  bool spawnNewcomer();
  // What a fight reads of a colonist's weapon; the weapon records answer it once they are wired in.
  void setWeaponSource(Combat::WeaponOf weaponOf, Combat::WearWeapon wearWeapon);

  // True once every colonist has died.
  bool gameOver() const noexcept { return health_->gameOver(); }

  // Counts for the performance overlay, for the components that exist, in the overlay's order.
  PerfSizes perfSizes() const;

  // The colony: colonists in list order, the job queue, storage zones and ground piles.
  std::vector<Colonist>& colonists() noexcept { return colonists_; }
  const std::vector<Colonist>& colonists() const noexcept { return colonists_; }
  JobQueue& queue() noexcept { return *queue_; }
  Storage& storage() noexcept { return *storage_; }
  const Storage& storage() const noexcept { return *storage_; }
  GroundPiles& piles() noexcept { return *piles_; }
  // The gathering marks and their standing generators (the page reads mark validity and job targets).
  Gathering& gathering() noexcept { return *gathering_; }
  const Gathering& gathering() const noexcept { return *gathering_; }
  WorkDispatcher& dispatcher() noexcept { return *dispatcher_; }
  bool isNight() const noexcept;

  // Farm plots, in the order they were placed.
  Farming& farming() noexcept { return *farming_; }
  const Farming& farming() const noexcept { return *farming_; }
  // The build tool's test for farm placement: stockpile tiles, fires, beds, racks and blueprints.
  bool blocksFarm(std::int32_t x, std::int32_t y);

  // The ground: wear worn in by walking colonists, and the berry bushes' regrowth sites.
  GroundWear& wear() noexcept { return *wear_; }
  const GroundWear& wear() const noexcept { return *wear_; }
  Foraging& foraging() noexcept { return *foraging_; }
  const Foraging& foraging() const noexcept { return *foraging_; }
  // Staying alive: fires, beds, torches and light, the needs, the night's sleep and fire and torch stocking.
  Fires& fires() noexcept { return *fires_; }
  const Fires& fires() const noexcept { return *fires_; }
  Beds& beds() noexcept { return *beds_; }
  const Beds& beds() const noexcept { return *beds_; }
  Torches& torches() noexcept { return *torches_; }
  const Torches& torches() const noexcept { return *torches_; }
  Light& light() noexcept { return *light_; }
  Health& health() noexcept { return *health_; }
  const Health& health() const noexcept { return *health_; }
  Stocking& stocking() noexcept { return *stocking_; }
  // Material crafting: the player's orders for timber and stone blocks.
  MaterialCrafting& crafting() noexcept { return *crafting_; }
  const MaterialCrafting& crafting() const noexcept { return *crafting_; }
  // Construction: blueprints, crafting stations and weapon racks.
  Building& building() noexcept { return *building_; }
  const Building& building() const noexcept { return *building_; }
  Stations& stations() noexcept { return *stations_; }
  Racks& racks() noexcept { return *racks_; }
  Demolition& demolition() noexcept { return *demolition_; }
  // The road tool's planner (reads only; its plan is remembered between pointer moves).
  RoadPlanner& roadPlanner() noexcept { return *roadPlanner_; }
  // Tiles no building may take: stockpile tiles, farm plots, beds and racks.
  bool isReservedForBuilding(std::int32_t x, std::int32_t y);
  // Removes a bed; a colonist asleep in it sleeps on, on the ground (quality 0.6).
  bool removeBed(double bedId);

  // This frame's figures: ticks run, wall milliseconds in steps, and per-step milliseconds.
  int ticks() const noexcept { return ticks_; }
  double simMs() const noexcept { return simMs_; }
  const StepRunner& steps() const noexcept { return *steps_; }
  // This frame's figures packed for the page; written at the end of every update.
  FrameBlock& frameBlock() noexcept { return frame_; }
  const FrameBlock& frameBlock() const noexcept { return frame_; }

 private:
  // What the first construction row hands the rest: a generated or restored world, the clock's
  // settings and where it stands, and the session generator's seed or saved state.
  struct FirstParts {
    double seed = 0;
    std::unique_ptr<World> world;
    SimClockOptions clockOptions;
    double elapsed = 0;
    std::optional<double> tickCount;
    std::optional<std::int32_t> rngState;
    bool restored = false;
    // The saved records of the components built after the world (restored games only).
    std::shared_ptr<const SnapshotRecords> saved;
  };

  Simulation(FirstParts parts, StepRunner::WallClock wallClock);
  void ownSnapshotKeys();
  std::vector<SimulationStep> assembleSteps();
  void restoreColonists(const SnapshotRecords& saved);
  Tile findHomePoint() const;
  void announceNewcomer(Colonist& c, Tile entry);
  void requestSave(std::string_view reason);
  std::vector<double> livingIds() const;
  void onColonistDeath(Colonist& dead);
  // After a load: a claimed job must be held by the colonist it names, and a colonist's job must be
  // claimed by it; anything else is released.
  void mendJobHolders();
  Job::OnComplete handlerFor(const Job& job);
  double seasonFactor() const noexcept;
  // Flora: one "contentRepaint" record per pass; the first ticks that bring the plants to the calendar
  // (at construction and after a calendar jump); the winter start's cancelling of forage tasks.
  void pushContentRepaint(const std::vector<Tile>& tiles);
  void tickFloraToCalendar();
  void cancelForageTasks();

  double seed_;
  StepRunner::WallClock wallClock_;
  SimClock clock_;
  Outbox outbox_;
  std::unique_ptr<World> world_;
  std::unique_ptr<WorldOutboxLink> worldLink_;
  std::unique_ptr<PathPlanner> pathPlanner_;
  SeededRandom random_;
  std::unique_ptr<GroundWear> wear_;
  std::vector<Colonist> colonists_;
  ColonistIds colonistIds_;
  std::unique_ptr<JobQueue> queue_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<GroundPiles> piles_;
  std::unique_ptr<WorkDispatcher> dispatcher_;
  std::unique_ptr<Gathering> gathering_;
  std::unique_ptr<MaterialCrafting> crafting_;
  std::unique_ptr<Farming> farming_;
  std::unique_ptr<ColonistErrands> errands_;
  // Flora through the year.
  std::unique_ptr<Foraging> foraging_;
  std::unique_ptr<GrassCycle> grass_;
  std::unique_ptr<FlowerCycle> flowers_;
  std::unique_ptr<MushroomCycle> mushrooms_;
  std::unique_ptr<SeasonWatcher> seasonWatcher_;
  std::unique_ptr<HomeFlag> flag_;
  std::unique_ptr<Fires> fires_;
  std::unique_ptr<Beds> beds_;
  std::unique_ptr<Torches> torches_;
  std::unique_ptr<Light> light_;
  std::unique_ptr<SleepRoutine> sleep_;
  std::unique_ptr<Hunger> hunger_;
  std::unique_ptr<Cold> cold_;
  std::unique_ptr<Health> health_;
  std::unique_ptr<Stocking> stocking_;
  std::unique_ptr<Racks> racks_;
  std::unique_ptr<Stations> stations_;
  std::unique_ptr<Demolition> demolition_;
  std::unique_ptr<Building> building_;
  // The colonist card's settings, changed by command.
  std::unique_ptr<ColonistSettings> settings_;
  std::unique_ptr<RoadPlanner> roadPlanner_;
  std::unique_ptr<WolfPack> pack_;
  std::unique_ptr<Combat> combat_;
  std::unique_ptr<Rally> rally_;
  std::unique_ptr<Reinforcements> crown_;
  // Until the weapon records are wired in, nobody holds a weapon and every strike is bare-handed.
  Combat::WeaponOf weaponOf_;
  Combat::WearWeapon wearWeapon_;
  // Rises whenever the colonist list changes (a colonist made, arrived or dead), so the page reads the
  // names again only then.
  double namesVersion_ = 1;
  SnapshotSections snapshot_;
  CommandTable commands_;
  std::unique_ptr<StepRunner> steps_;
  int ticks_ = 0;
  double simMs_ = 0;
  FrameBlock frame_;
};

}  // namespace kelmarn
