#include "engine/session/simulation.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/session/building_commands.h"
#include "engine/session/colony_commands.h"
#include "engine/session/work_groups.h"
#include "engine/session/crafting_commands.h"
#include "engine/session/equipment_commands.h"
#include "engine/session/farming_commands.h"
#include "engine/session/gathering_commands.h"
#include "engine/session/ground_commands.h"
#include "engine/session/hearth_commands.h"
#include "engine/session/settings_commands.h"
#include "engine/session/threat_commands.h"
#include "engine/session/time_controls.h"
#include "engine/world/generation.h"
#include "engine/world/world_record.h"

namespace kelmarn {
namespace {

constexpr std::uint32_t kSessionRandomSalt = 0x5EED;
constexpr double kNewGameStartSeconds = 60;

// Where morning, day, evening and night start and end on the standard schedule, as day fractions.
constexpr std::array<double, 5> kStandardPhaseBounds = {0, 0.1, 0.7, 0.8, 1};

bool isGroundCover(const ContentRecord* record) noexcept {
  return record != nullptr && (record->type == ContentKind::Grass || record->type == ContentKind::Mushroom ||
                               record->type == ContentKind::Flower);
}

// Restored worlds only: ground cover never stays under a wall, floor, door, palisade or gate.
void clearGroundCoverUnderStructures(World& world) {
  for (const auto& [index, kind] : world.structures()) {
    const std::int32_t x = index % world.width();
    const std::int32_t y = index / world.width();
    if (isGroundCover(world.getContents(x, y))) world.setContents(x, y, std::nullopt);
  }
}

// Berry bushes whose depleted bit is set in their content code (content.h).
double depletedBushCount(const World& world) {
  double count = 0;
  for (const std::uint16_t code : world.contentCodes()) {
    if ((code & 0xF) == static_cast<std::uint16_t>(ContentKind::BerryBush) && (code & (1 << 5)) != 0) ++count;
  }
  return count;
}

double roofedCount(const World& world) {
  double n = 0;
  for (const std::uint8_t flags : world.flags()) n += (flags & kFlagRoofed) != 0 ? 1 : 0;
  return n;
}

double demolishMarks(const JobQueue& queue) {
  double n = 0;
  for (const Job& job : queue.jobs()) n += job.type == "demolish" && job.state != JobState::Done ? 1 : 0;
  return n;
}

// Items that a colonist made (starting gear has no maker), broken ones, and repairs done over a list.
double madeCount(const ItemList& list) {
  double n = 0;
  for (const Item& i : list.items()) n += i.maker ? 1 : 0;
  return n;
}

double repairCount(const ItemList& list) {
  double n = 0;
  for (const Item& i : list.items()) n += i.repairs;
  return n;
}

constexpr double kStartingStaffDurability = 36;

}  // namespace

std::unique_ptr<Simulation> Simulation::newGame(const NewGameOptions& options, StepRunner::WallClock wallClock) {
  FirstParts parts;
  parts.seed = options.seed;
  parts.world = generateWorld({options.width, options.height, options.seed});
  parts.elapsed = kNewGameStartSeconds;
  return std::unique_ptr<Simulation>(new Simulation(std::move(parts), std::move(wallClock)));
}

std::unique_ptr<Simulation> Simulation::restore(std::string_view snapshotText, StepRunner::WallClock wallClock) {
  SnapshotRecords records = readSnapshotText(snapshotText);
  FirstParts parts;
  parts.seed = static_cast<double>(records.world->seed());
  parts.world = std::move(records.world);
  parts.clockOptions.timestep = records.clock.timestep;
  parts.clockOptions.dayDuration = records.clock.dayDuration;
  parts.elapsed = records.clock.elapsed;
  parts.tickCount = records.clock.tickCount;
  parts.rngState = records.rng;
  parts.restored = true;
  parts.saved = std::make_shared<const SnapshotRecords>(std::move(records));
  return std::unique_ptr<Simulation>(new Simulation(std::move(parts), std::move(wallClock)));
}

// The construction order. Each later component may use the earlier ones; a component that does not
// exist yet is a comment at its place, so it lands exactly there.
Simulation::Simulation(FirstParts parts, StepRunner::WallClock wallClock)
    : seed_(parts.seed),
      wallClock_(std::move(wallClock)),
      clock_(parts.clockOptions),
      // 1: the world, generated from the seed or restored from the save.
      world_(std::move(parts.world)),
      // 3: the session generator, shared by every simulation system.
      random_(static_cast<double>(toUint32(parts.seed) ^ kSessionRandomSalt)) {
  // 1 (restored games): the generator continues from its saved position.
  if (parts.rngState) random_.setState(*parts.rngState);
  // 2: restored worlds lose ground cover under structures, before anyone listens to the world.
  if (parts.restored) clearGroundCoverUnderStructures(*world_);
  worldLink_ = std::make_unique<WorldOutboxLink>(*world_, outbox_);
  pathPlanner_ = std::make_unique<PathPlanner>(*world_);
  // 4: ground wear, on the clock's elapsed time; band changes reach the page through the outbox.
  wear_ = std::make_unique<GroundWear>(
      *world_, [this] { return clock_.elapsed(); },
      [this](std::int32_t x, std::int32_t y) { return isWalkable(*world_, x, y); },
      [this](std::int32_t x, std::int32_t y, WearBand band) {
        outbox_.push(OutboxEvent{"wearBand", x, y, {{"band", std::string(kWearBandNames[static_cast<std::size_t>(band)])}}});
      });
  if (parts.saved) wear_->restore(parts.saved->record("wear"));
  // 6: the job queue; a skill-up shows "⬆ " and the tier above the colonist.
  queue_ = std::make_unique<JobQueue>([this](Colonist& c, Skill skill, Tier tier) {
    const Tile at = c.tile();
    outbox_.push(OutboxEvent{"skillUp", at.x, at.y,
                             {{"colonistId", c.id},
                              {"skill", std::string(kSkillKeys[static_cast<std::size_t>(skill)])},
                              {"tier", std::string(kTierKeys[static_cast<std::size_t>(tier)])},
                              {"text", "⬆ " + tierTitle(tier)}}});
  });
  queue_->setReleaseHolder([this](const Job& job) {
    for (Colonist& c : colonists_) {
      if (c.jobId == job.id) releaseColonist(c, *queue_);
    }
  });
  if (parts.saved) {
    queue_->restore(parts.saved->record("queue"), *world_);
    // Grass and mushroom jobs saved without a stand tile get their target's first one when the target
    // is blocked by its contents, so they can be worked from beside it.
    for (Job& job : queue_->jobs()) {
      if ((job.type == "harvest-grass" || job.type == "forage-mushroom") && !job.access &&
          world_->isContentBlocked(job.target.x, job.target.y)) {
        job.access = firstAccessTile(*world_, job.target.x, job.target.y);
      }
    }
  }
  // 8: storage zones and ground piles. A new game places the first stockpile.
  storage_ = std::make_unique<Storage>(*world_, *pathPlanner_, StorageOptions{
      .seasonFactor = [this] { return seasonFactor(); },
      // Armory and scrap slots count the weapons, and the weapons and tools, lying on a tile.
      .weaponsOnTile = [this](std::int32_t x, std::int32_t y) {
        return weapons_ ? static_cast<double>(weapons_->onTile({x, y}).size()) : 0.0;
      },
      .scrapOnTile = [this](std::int32_t x, std::int32_t y) {
        return (weapons_ ? static_cast<double>(weapons_->onTile({x, y}).size()) : 0.0) +
               (tools_ ? static_cast<double>(tools_->onTile({x, y}).size()) : 0.0);
      }});
  piles_ = std::make_unique<GroundPiles>(*world_);
  if (parts.saved) {
    storage_->restore(parts.saved->record("resources"));
  } else {
    storage_->placeStartingZone();
  }
  // 9: the home flag, at the home point unless the save places it.
  flag_ = std::make_unique<HomeFlag>(*world_, colonists_, [this] { return findHomePoint(); });
  if (parts.saved) {
    flag_->restore(parts.saved->record("homeFlag"));
  } else {
    flag_->reset();
  }
  // 10: the queue's output check is the dispatcher's.
  // 12: colonists. A new game has four, drawn from the session generator.
  if (parts.saved) {
    restoreColonists(*parts.saved);
  } else {
    colonists_ = createStartingColonists(*world_, 4, colonistIds_, random_, [this] { return seasonFactor(); });
  }
  // 15: farming, growing by the season's factor; a changed plot and a harvest's loads go to the page, and
  // harvested grain counts as food gathered.
  farming_ = std::make_unique<Farming>(
      *world_, *queue_, random_, [this](std::int32_t x, std::int32_t y) { outbox_.pushTile("plotChanged", x, y); },
      [this](const Colonist& worker, Tile at, Good good, double loaded) {
        if (isFood(good)) storage_->creditGathered(loaded);
        outbox_.push(OutboxEvent{"yield", at.x, at.y,
                                 {{"colonistId", worker.id}, {"good", std::string(goodKey(good))}, {"amount", loaded}}});
      },
      [this] { return seasonGrowthFactor(getSeason()); }, [this] { return getSeason() == Season::Winter; });
  // 16: berry bushes, grass, flowers and mushrooms. Regrowth pauses in winter; grass knows a loaded game.
  {
    const RepaintTiles repaint = [this](std::vector<Tile> tiles) { pushContentRepaint(tiles); };
    const DaySource today = [this] { return clock_.day(); };
    foraging_ = std::make_unique<Foraging>(*world_, [this] { return getSeason() == Season::Winter; }, repaint);
    grass_ = std::make_unique<GrassCycle>(*world_, today, repaint, parts.restored);
    flowers_ = std::make_unique<FlowerCycle>(*world_, today, repaint);
    mushrooms_ = std::make_unique<MushroomCycle>(*world_, today, repaint);
  }
  // 17–18: gathering (forage, fishing, chopping, mining,
  // grass, mushrooms); its fishing spots are saved, its logs rediscovered from the world.
  gathering_ = std::make_unique<Gathering>(
      *world_, *queue_, *storage_, random_, seed_,
      [this](std::int32_t x, std::int32_t y) { return storage_->isStockpileTile(x, y); },
      [this](OutboxEvent event) { outbox_.push(std::move(event)); });
  if (parts.saved) gathering_->restore(parts.saved->record("fishing"));
  gathering_->setOnBushPicked([this](Tile bush) { foraging_->addSite(bush.x, bush.y); });
  // 17: tools. A tool that wears out tells the page; every chop, log, dig or boulder wears the holder's
  // unbroken tool of the job's function.
  tools_ = std::make_unique<ItemList>(ItemKind::Tool, [this](Colonist& c, const Item& tool) {
    const Tile at = c.tile();
    outbox_.push(OutboxEvent{"toolBroken", at.x, at.y,
                             {{"colonistId", c.id}, {"label", colonistLabel(c)}, {"item", std::string(tool.type())},
                              {"toolId", tool.id}}});
  });
  gathering_->setOnToolUse([this](Colonist& c, std::string_view function) {
    Item* tool = tools_->equippedFor(c.id);
    if (tool != nullptr && !isBroken(*tool) && tool->info().family == function) tools_->wear(*tool, c);
  });
  // 17: material crafting, the orders for timber and stone blocks worked at a stockpile (restored with the
  // remaining restores; its handlers are bound by job type below).
  crafting_ = std::make_unique<MaterialCrafting>(*queue_, *storage_, colonists_, random_, nullptr);
  dispatcher_ = std::make_unique<WorkDispatcher>(*world_, *pathPlanner_, colonists_, *queue_, *storage_,
                                                 [this] { return isNight(); });
  dispatcher_->setFarmGroups([this] {
    std::vector<WorkDispatcher::ExtraGroup> groups;
    for (FarmGroup& g : farming_->groups()) groups.push_back({std::move(g.id), std::move(g.jobs)});
    return groups;
  });
  // 20: the clock. A new game starts 60 s into day 1; a restored one where it was saved.
  clock_.seek(parts.elapsed, parts.tickCount);
  // 22: the season watcher. Winter cancels forage tasks and freezes the crops; a restored game's first
  // tick does not cancel the forage orders it was saved with, but freezes again (which changes nothing).
  seasonWatcher_ = std::make_unique<SeasonWatcher>(
      *world_, [this] { return getSeason() == Season::Winter; },
      [this](std::vector<Tile> tiles) { pushContentRepaint(tiles); }, [this] { cancelForageTasks(); },
      [this] { farming_->freezeCrops(); }, parts.restored);
  // 24: fires; stockpile tiles are reserved.
  fires_ = std::make_unique<Fires>(*world_, [this] { return getSeason(); },
                                   [this](std::int32_t x, std::int32_t y) { return storage_->isStockpileTile(x, y); });
  // 25: beds, torches, light, and the night work factor the job rates read.
  beds_ = std::make_unique<Beds>(*world_);
  racks_ = std::make_unique<Racks>(*world_);
  torches_ = std::make_unique<Torches>(*world_, [this] { return getPhase(); });
  light_ = std::make_unique<Light>(*world_, *fires_, *torches_);
  dispatcher_->setNightWorkFactor([this](const Colonist& c) { return light_->workFactorFor(c, true); });
  // 26: crafting stations (the weapon orders they keep come with their issue); demolition.
  stations_ = std::make_unique<Stations>(*world_);
  // 26: weapons, and the weapon and tool orders kept at stations; a repair that leaves an item beyond
  // repair tells the page. A station that goes takes its orders and lays its items on its tile.
  weapons_ = std::make_unique<ItemList>(ItemKind::Weapon);
  const auto beyondRepair = [this](const Item& item, const Station& station) {
    outbox_.push(OutboxEvent{"beyondRepair", station.at.x, station.at.y,
                             {{"item", std::string(item.type())},
                              {"kind", std::string(kItemKindNames[static_cast<std::size_t>(item.kind)])},
                              {"itemId", item.id}, {"stationId", station.id}}});
  };
  weaponCrafting_ = std::make_unique<StationCrafting>(StationCrafting::Parts{
      *world_, *queue_, *storage_, colonists_, random_, *stations_, *weapons_, beyondRepair});
  toolCrafting_ = std::make_unique<StationCrafting>(StationCrafting::Parts{
      *world_, *queue_, *storage_, colonists_, random_, *stations_, *tools_, beyondRepair});
  stations_->setOnRemove([this](const Station& station) {
    weaponCrafting_->removeStation(station);
    // Tools go to the ground at once too, so no errand heads for a station that is gone.
    toolCrafting_->removeStation(station);
  });
  demolition_ = std::make_unique<Demolition>(Demolition::Parts{
      *world_, *queue_, *fires_, *farming_, *beds_, *torches_, *racks_, *stations_, *storage_,
      [this](std::int32_t x, std::int32_t y) { building_->dropUnsupportedRoofs(x, y); },
      [this](double bedId) { removeBed(bedId); }});
  // 27: sleep, the needs and health; deaths and the start of a drain go to the page.
  const auto release = [this](Colonist& c) { releaseColonist(c, *queue_); };
  sleep_ = std::make_unique<SleepRoutine>(
      colonists_, [this] { return getPhase(); }, [this] { return getSeason(); }, *fires_, *world_, *pathPlanner_, *beds_,
      [this] { return flag_->point(); },
      // A fisher sent to sleep on the job releases it and forgets its spot.
      [this](Colonist& c) { gathering_->onSleep(c); }, release);
  hunger_ = std::make_unique<Hunger>(
      colonists_, *storage_, *pathPlanner_,
      [this](Colonist& c) {
        const Tile at = c.tile();
        outbox_.push(OutboxEvent{"eat", at.x, at.y, {{"colonistId", c.id}}});
      },
      release);
  cold_ = std::make_unique<Cold>(colonists_, *fires_, [this] { return getSeason(); }, *world_, *pathPlanner_, release,
                                 *storage_);
  health_ = std::make_unique<Health>(
      colonists_, [this] { return clock_.day(); }, [this](Colonist& dead) { onColonistDeath(dead); },
      [this](Colonist& c, const std::string& cause) {
        const Tile at = c.tile();
        outbox_.push(OutboxEvent{"healthDrain", at.x, at.y,
                                 {{"colonistId", c.id}, {"label", colonistLabel(c)}, {"cause", cause}}});
      },
      [this] {
        outbox_.push(OutboxEvent{"gameOver", -1, -1,
                                 {{"daysSurvived", health_->daysSurvived()},
                                  {"cause", health_->lastDeathCause().value_or("starvation")}}});
      });
  // 28: fire and torch stocking (restock, piles and building dispatch are the storage's and construction's).
  stocking_ = std::make_unique<Stocking>(*world_, *pathPlanner_, colonists_, *storage_, *fires_, *torches_);
  // 28: building: blueprints, their deliveries and their build jobs.
  building_ = std::make_unique<Building>(Building::Parts{
      *world_, *pathPlanner_, colonists_, *storage_, *piles_, *fires_, *beds_, *torches_, *racks_, *stations_, *queue_,
      [this] { return isNight(); }, [this](std::int32_t x, std::int32_t y) { return isReservedForBuilding(x, y); },
      [this](std::int32_t x, std::int32_t y) { return storage_->isStockpileTile(x, y); }});
  roadPlanner_ = std::make_unique<RoadPlanner>(*world_, *pathPlanner_, *building_);
  // 29: wolves; an arrival goes to the feed.
  pack_ = std::make_unique<WolfPack>(WolfPack::Parts{
      *world_, *pathPlanner_, colonists_, &random_, [this] { return clock_.day(); }, [this] { return getPhase(); },
      [this](std::int32_t x, std::int32_t y) { return light_->isFixedLit(x, y); },
      [this](const Wolf& wolf) {
        const Tile at = wolf.tile();
        std::vector<OutboxField> fields{{"wolfId", wolf.id}};
        if (wolf.edge) fields.push_back({"edge", std::string(kDirectionNames[static_cast<std::size_t>(*wolf.edge)])});
        outbox_.push(OutboxEvent{"wolfArrived", at.x, at.y, std::move(fields)});
      }});
  if (parts.saved) pack_->restore(parts.saved->record("wolves"));
  // 30: equipment logistics: tool and weapon equipping, maintenance and hauling; the dispatcher's tool
  // rule asks it for spare tools, and a demolished rack lays its weapons out.
  equipment_ = std::make_unique<EquipmentLogistics>(EquipmentLogistics::Parts{
      *world_, *pathPlanner_, colonists_, *queue_, *storage_, *stations_, *racks_, *weapons_, *tools_,
      *weaponCrafting_, *toolCrafting_, [this] { return isNight(); },
      [this] { return wolfActive(); }});
  dispatcher_->setAvailableToolTiles(
      [this](std::string_view function, const Colonist& c) { return equipment_->availableToolTiles(function, c); });
  racks_->setOnRemove([this](const Rack& rack) { equipment_->onRackRemoved(rack); });
  // 33: hauling and errands, one arrival handler per kind; a hauler eats right after a deposit.
  errands_ = std::make_unique<ColonistErrands>(*world_, *pathPlanner_, colonists_, *storage_, *piles_,
                                               [this] { return isNight(); });
  errands_->setResolver("eat", [this](Colonist& c, const Errand& e) { hunger_->eatResolver(c, e); });
  errands_->setResolver("stock", [this](Colonist& c, const Errand& e) { cold_->stockResolver(c, e); });
  errands_->setResolver("fire-stock", [this](Colonist& c, const Errand& e) { stocking_->arriveFireStock(c, e); });
  errands_->setResolver("torch-stock", [this](Colonist& c, const Errand& e) { stocking_->arriveTorchStock(c, e); });
  errands_->setResolver("build", [this](Colonist& c, const Errand& e) { building_->buildResolver(c, e); });
  errands_->setResolver("tool-equip", [this](Colonist& c, const Errand& e) { equipment_->toolEquipResolver(c, e); });
  errands_->setResolver("equip", [this](Colonist& c, const Errand& e) { equipment_->equipResolver(c, e); });
  errands_->setResolver("tool-maintain", [this](Colonist& c, const Errand& e) { equipment_->toolMaintainResolver(c, e); });
  errands_->setResolver("weapon-maintain",
                        [this](Colonist& c, const Errand& e) { equipment_->weaponMaintainResolver(c, e); });
  errands_->setResolver("weapon-haul", [this](Colonist& c, const Errand& e) { equipment_->weaponHaulResolver(c, e); });
  errands_->setResolver("tool-haul", [this](Colonist& c, const Errand& e) { equipment_->toolHaulResolver(c, e); });
  errands_->setAfterDeposit([this](Colonist& c, StorageZone& zone) { hunger_->eatIfHungry(c, zone); });
  // 34: the remaining restores. Fires put their blocks into the world, so the dispatcher's memo of
  // unreachable jobs is read after them, at the world version the straight game would have.
  if (parts.saved) {
    fires_->restore(parts.saved->record("fires"));
    farming_->restore(parts.saved->record("farming"));
    health_->restore(parts.saved->record("health"));
    crafting_->restore(parts.saved->record("crafting"));
    building_->restore(parts.saved->record("building"));
    beds_->restore(parts.saved->record("beds"), livingIds());
    racks_->restore(parts.saved->record("racks"));
    torches_->restore(parts.saved->record("torches"), livingIds());
    weapons_->restore(parts.saved->record("weapons"), *world_);
    tools_->restore(parts.saved->record("tools"), *world_);
    stations_->restore(parts.saved->record("weaponcraft"));
    weaponCrafting_->restore(parts.saved->record("weaponcraft"), "weaponcraft");
    toolCrafting_->restore(parts.saved->record("toolcraft"), "toolcraft");
    mendItemLocations();
    for (Colonist& c : colonists_) {
      if (c.equipmentLight == "torch" && torches_->carriedTorchFor(c.id) == nullptr) c.equipmentLight.reset();
    }
    dispatcher_->restoreMemo(parts.saved->record("queue").find("unreachable"));
    // Then every queued job gets its completion handler again, and holders are checked.
    queue_->bindHandlers([this](const Job& job) { return handlerFor(job); });
    mendJobHolders();
  }
  // 35: starting equipment: the kit for a new game and for a save from before tools and weapons; orphaned
  // tools go home for every game.
  handOutStartingEquipment(parts.saved != nullptr);
  // 36: carry decay runs on the colonists' carries; build dispatch joins the work dispatcher, after the
  // queue's tasks (the player's group order applies to both); then the ground piles.
  dispatcher_->setBuildGroups([this](int level) {
    std::vector<WorkDispatcher::ExtraGroup> groups;
    for (Building::Group& g : building_->serveGroups(level)) groups.push_back({std::move(g.id), std::move(g.jobs)});
    return groups;
  });
  if (parts.saved) piles_->restore(parts.saved->record("piles"));
  // 37: combat, with the hooks that tell the page of every blow.
  combat_ = std::make_unique<Combat>(Combat::Parts{
      *world_, *pathPlanner_, colonists_, *pack_, *queue_, random_, [this] { return getPhase(); },
      [this](const Colonist& c) { return light_->lightTierFor(c); }, [this] { return flag_->point(); },
      [this](const Colonist& c) { return weaponOf_ ? weaponOf_(c) : heldWeaponOf(c); },
      [this](const Colonist& c, const HeldWeapon& w, double amount) {
        return wearWeapon_ ? wearWeapon_(c, w, amount) : wearHeldWeapon(w, amount);
      },
      CombatHooks{
          .onColonistDamage =
              [this](Colonist& c, double amount) {
                const Tile at = c.tile();
                outbox_.push(OutboxEvent{"colonistDamaged", at.x, at.y, {{"colonistId", c.id}, {"amount", amount}}});
              },
          .onWolfDamage =
              [this](Wolf& wolf, double amount) {
                const Tile at = wolf.tile();
                outbox_.push(OutboxEvent{"wolfDamaged", at.x, at.y, {{"wolfId", wolf.id}, {"amount", amount}}});
              },
          .onAttack =
              [this](Colonist& c, const std::optional<HeldWeapon>& weapon, Wolf& wolf, bool hit, double damage) {
                const Tile at = c.tile();
                const Tile target = wolf.tile();
                outbox_.push(OutboxEvent{"attack", at.x, at.y,
                                         {{"colonistId", c.id},
                                          {"wolfId", wolf.id},
                                          {"wolfX", static_cast<double>(target.x)},
                                          {"wolfY", static_cast<double>(target.y)},
                                          {"weapon", weapon ? weapon->type : std::string("none")},
                                          {"hit", hit},
                                          {"damage", damage},
                                          {"ranged", isRanged(weapon)}}});
              },
          .onWeaponDamage = nullptr,
          .onWeaponBroken =
              [this](Colonist& c, const HeldWeapon& weapon) {
                const Tile at = c.tile();
                outbox_.push(OutboxEvent{"weaponShattered", at.x, at.y,
                                         {{"colonistId", c.id}, {"label", colonistLabel(c)}, {"item", weapon.type},
                                          {"weaponId", weapon.id}}});
              },
          .onColonistAttacked =
              [this](Colonist& c, Wolf& wolf) {
                const Tile at = c.tile();
                outbox_.push(OutboxEvent{"attacked", at.x, at.y,
                                         {{"colonistId", c.id}, {"label", colonistLabel(c)}, {"wolfId", wolf.id}}});
              },
          .onWolfKilled =
              [this](Wolf& wolf, Colonist* killer) {
                const Tile at = wolf.tile();
                std::vector<OutboxField> fields{{"wolfId", wolf.id}};
                if (killer != nullptr) {
                  fields.push_back({"killerId", killer->id});
                  fields.push_back({"label", colonistLabel(*killer)});
                }
                pack_->countKill();
                outbox_.push(OutboxEvent{"wolfKilled", at.x, at.y, std::move(fields)});
              },
      }});
  // 38: the rally and the Crown's newcomers (derived from the day for saves without their record).
  rally_ = std::make_unique<Rally>(colonists_, *flag_, *world_, *pathPlanner_, release);
  crown_ = std::make_unique<Reinforcements>(Reinforcements::Parts{
      *world_, *pathPlanner_, colonists_, colonistIds_, random_, [this] { return clock_.day(); }, *flag_,
      [this] { return seasonFactor(); }, [this](Colonist& c, Tile entry) { announceNewcomer(c, entry); },
      [this] { outbox_.push(OutboxEvent{"noReinforcements", -1, -1, {}}); }});
  if (parts.saved) {
    crown_->restore(parts.saved->record("crown"));
  } else {
    crown_->reset();
  }
  // 34 (its row of the remaining restores): the regrowth sites; a depleted bush saved without one gets one.
  if (parts.saved) {
    foraging_->restore(parts.saved->record("foraging"));
    foraging_->mendDepletedBushes();
  }
  ownSnapshotKeys();
  addTimeCommands(commands_, clock_);
  addColonyCommands(commands_, ColonyParts{*world_, colonists_, *queue_, *storage_, *piles_});
  addGroundCommands(commands_, *world_, *wear_, *foraging_);
  addHearthCommands(commands_, HearthParts{*world_, colonists_, *fires_, *beds_, *torches_, *stocking_});
  addGatheringCommands(commands_, *world_, *gathering_);
  addCraftingCommands(commands_, *crafting_);
  addFarmingCommands(commands_, FarmingParts{*farming_, *queue_,
                                            [this](std::int32_t x, std::int32_t y) { return blocksFarm(x, y); },
                                            [this](std::string_view id) { return cancelBuildGroup(*building_, id); }});
  addBuildingCommands(commands_, *building_, *demolition_, *world_);
  settings_ = std::make_unique<ColonistSettings>(colonists_);
  addSettingsCommands(commands_, *settings_, [this] { namesVersion_ += 1; });
  addThreatCommands(commands_, *this);
  addEquipmentCommands(commands_, EquipmentParts{*world_, colonists_, *weapons_, *tools_, *weaponCrafting_,
                                                 *toolCrafting_, *equipment_, *stations_, *racks_});
  // The colony's totals in the frame block: the storage header (food, stored units, capacity, the
  // materials), the list sizes, and the versions that tell the page when to read zones and tasks again.
  frame_.addCount("food", [this] { return storage_->food(); });
  frame_.addCount("stored", [this] { return storage_->storedUnits(); });
  frame_.addCount("capacity", [this] { return storage_->capacity(); });
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) {
    const Good material = materialAt(i);
    frame_.addCount(goodKey(material), [this, material] { return storage_->amountOf(material); });
  }
  // The HUD's food rows: stored grain, fish and berries (mushrooms have no row).
  for (const Good food : {Good::Grain, Good::Fish, Good::Berries}) {
    frame_.addCount(goodKey(food), [this, food] { return storage_->amountOf(food); });
  }
  frame_.addCount("colonists", [this] { return static_cast<double>(colonists_.size()); });
  frame_.addCount("namesVersion", [this] { return namesVersion_; });
  frame_.addCount("jobs", [this] { return static_cast<double>(queue_->jobs().size()); });
  frame_.addCount("tasks", [this] { return static_cast<double>(queue_->tasks().size()); });
  frame_.addCount("piles", [this] { return static_cast<double>(piles_->piles().size()); });
  frame_.addCount("zonesVersion", [this] { return static_cast<double>(storage_->zonesVersion()); });
  frame_.addCount("queueVersion", [this] { return static_cast<double>(queue_->version()); });
  // The work panel's rows read again when this moves (the queue, the blueprints, the material orders).
  frame_.addCount("groupsVersion", [this] { return workGroupsVersion(*this); });
  // Staying alive: the end of the game, the fires and beds, and the versions of their lists.
  frame_.addCount("gameOver", [this] { return health_->gameOver() ? 1.0 : 0.0; });
  frame_.addCount("daysSurvived", [this] { return health_->daysSurvived(); });
  frame_.addCount("fires", [this] { return static_cast<double>(fires_->fires().size()); });
  frame_.addCount("torches", [this] { return static_cast<double>(torches_->torches().size()); });
  frame_.addCount("firesVersion", [this] { return static_cast<double>(fires_->version()); });
  frame_.addCount("bedsVersion", [this] { return beds_->version(); });
  // Material orders: the page reads them again when this moves.
  frame_.addCount("ordersVersion", [this] { return crafting_->version(); });
  // Farming: the number of plots and of growing ones; the plot rows themselves are a read (farming().rows()).
  frame_.addCount("plots", [this] { return static_cast<double>(farming_->plots().size()); });
  frame_.addCount("plotsGrowing", [this] { return farming_->growingCount(); });
  // Construction: the page reads blueprints, building groups, stations and racks again when these move
  // (demolition marks and build claims follow queueVersion; a group's reach follows the world's version).
  frame_.addCount("blueprints", [this] {
    return static_cast<double>(building_->blueprints().size() + building_->roofBlueprints().size());
  });
  frame_.addCount("blueprintsVersion", [this] { return building_->version(); });
  frame_.addCount("stationsVersion", [this] { return stations_->version(); });
  frame_.addCount("racksVersion", [this] { return racks_->version(); });
  frame_.addCount("worldVersion", [this] { return static_cast<double>(world_->version()); });
  // Wolves and the flag: the wolves about (the rows are a read, threat_reads.h) and the rally's seconds left.
  frame_.addCount("wolves", [this] { return static_cast<double>(pack_->wolves().size()); });
  frame_.addCount("rallyRemaining", [this] { return flag_->rallyRemaining(); });
  // The flag's tile, so the flag on screen is read from the block each frame instead of a record.
  frame_.addCount("homeX", [this] { return static_cast<double>(flag_->point().x); });
  frame_.addCount("homeY", [this] { return static_cast<double>(flag_->point().y); });
  // The tutorial's context, read once a frame: the goal counts and the conditions its tips rise on.
  frame_.addCount("stockpileSections", [this] { return storage_->sectionsPlaced(); });
  frame_.addCount("beds", [this] { return static_cast<double>(beds_->beds().size()); });
  frame_.addCount("stations", [this] { return static_cast<double>(stations_->stations().size()); });
  frame_.addCount("fueledFire", [this] {
    for (const Fire& fire : fires_->fires()) {
      if (fire.burning()) return 1.0;
    }
    return 0.0;
  });
  frame_.addCount("shelteredFireplace", [this] { return fires_->hasShelteredFireplace() ? 1.0 : 0.0; });
  frame_.addCount("hungriest", [this] {
    double most = 0;
    for (const Colonist& colonist : colonists_) most = std::max(most, colonist.hunger);
    return most;
  });
  frame_.addCount("stuckColonists", [this] {
    double stuck = 0;
    for (const Colonist& colonist : colonists_) stuck += colonist.stuck ? 1 : 0;
    return stuck;
  });
  // The game over screen's figures: all food ever gathered, the highest stored total, tasks finished.
  frame_.addCount("foodGathered", [this] { return storage_->gathered(); });
  frame_.addCount("peakFood", [this] { return storage_->peak(); });
  frame_.addCount("tasksCompleted", [this] { return queue_->tasksCompleted(); });
  // Tools and weapons: the page reads items, station orders and racks again when these move.
  frame_.addCount("itemsVersion", [this] { return weapons_->version() + tools_->version(); });
  frame_.addCount("stationOrdersVersion",
                  [this] { return weaponCrafting_->version() + toolCrafting_->version() + stations_->version(); });
  // 39: the simulation steps, assembled and registered on the clock.
  steps_ = std::make_unique<StepRunner>(assembleSteps(), wallClock_);
  clock_.addSystem([this](double dt) {
    steps_->runTick(dt);
    // The peak stockpile rises after every step, so page and headless runs agree whatever the frame rate.
    storage_->raisePeak();
  });
  // 40: the first ticks, so the plants match the calendar before the first frame.
  tickFloraToCalendar();
}

Simulation::~Simulation() = default;

// Each component writes its own record under its own key; keys of components still to come are written
// with their default records.
void Simulation::ownSnapshotKeys() {
  snapshot_.own("clock", [this](JsonWriter& writer) {
    writer.beginObject();
    writer.key("elapsed").number(clock_.elapsed());
    writer.key("tickCount").number(clock_.tickCount());
    writer.key("dayDuration").number(clock_.dayDuration());
    writer.key("timestep").number(clock_.timestep());
    writer.endObject();
  });
  snapshot_.own("world", [this](JsonWriter& writer) { writeWorldRecord(*world_, writer); });
  snapshot_.own("rng", [this](JsonWriter& writer) { writer.number(random_.getState()); });
  snapshot_.own("resources", [this](JsonWriter& writer) { storage_->dump(writer); });
  snapshot_.own("colonists", [this](JsonWriter& writer) {
    writer.beginArray();
    for (const Colonist& c : colonists_) dumpColonist(writer, c);
    writer.endArray();
  });
  snapshot_.own("colonistIdCounter", [this](JsonWriter& writer) { writer.number(colonistIds_.counter()); });
  snapshot_.own("queue", [this](JsonWriter& writer) {
    queue_->dump(writer, [this](JsonWriter& w) { dispatcher_->dumpMemo(w); });
  });
  snapshot_.own("piles", [this](JsonWriter& writer) { piles_->dump(writer); });
  snapshot_.own("foraging", [this](JsonWriter& writer) { foraging_->dump(writer); });
  snapshot_.own("wear", [this](JsonWriter& writer) { wear_->dump(writer); });
  snapshot_.own("homeFlag", [this](JsonWriter& writer) { flag_->dump(writer); });
  snapshot_.own("wolves", [this](JsonWriter& writer) { pack_->dump(writer); });
  snapshot_.own("crown", [this](JsonWriter& writer) { crown_->dump(writer); });
  snapshot_.own("farming", [this](JsonWriter& writer) { farming_->dump(writer); });
  snapshot_.own("fishing", [this](JsonWriter& writer) { gathering_->dump(writer); });
  snapshot_.own("fires", [this](JsonWriter& writer) { fires_->dump(writer); });
  snapshot_.own("crafting", [this](JsonWriter& writer) { crafting_->dump(writer); });
  snapshot_.own("health", [this](JsonWriter& writer) { health_->dump(writer); });
  snapshot_.own("beds", [this](JsonWriter& writer) { beds_->dump(writer); });
  snapshot_.own("torches", [this](JsonWriter& writer) { torches_->dump(writer); });
  snapshot_.own("building", [this](JsonWriter& writer) { building_->dump(writer); });
  snapshot_.own("weaponcraft", [this](JsonWriter& writer) {
    stations_->dump(
        writer, [this](JsonWriter& w) { weaponCrafting_->dumpCounters(w); },
        [this](JsonWriter& w) { weaponCrafting_->dumpLists(w); });
  });
  snapshot_.own("racks", [this](JsonWriter& writer) { racks_->dump(writer); });
  snapshot_.own("weapons", [this](JsonWriter& writer) { weapons_->dump(writer); });
  snapshot_.own("tools", [this](JsonWriter& writer) { tools_->dump(writer); });
  snapshot_.own("toolcraft", [this](JsonWriter& writer) {
    writer.beginObject();
    toolCrafting_->dumpCounters(writer);
    toolCrafting_->dumpLists(writer);
    writer.endObject();
  });
}

Tile Simulation::findHomePoint() const {
  double sx = 0;
  double sy = 0;
  double n = 0;
  for (const auto& zone : storage_->zones()) {
    for (const ZoneTile& t : zone->tiles) {
      sx += t.x;
      sy += t.y;
      n += 1;
    }
  }
  if (n > 0) {
    const Tile average{static_cast<std::int32_t>(jsRound(sx / n)), static_cast<std::int32_t>(jsRound(sy / n))};
    if (isWalkable(*world_, average.x, average.y)) return average;
  }
  const std::int32_t cx = world_->width() / 2;
  const std::int32_t cy = world_->height() / 2;
  const std::int32_t reach = std::max(world_->width(), world_->height());
  for (std::int32_t r = 0; r <= reach; ++r) {
    for (std::int32_t y = cy - r; y <= cy + r; ++y) {
      for (std::int32_t x = cx - r; x <= cx + r; ++x) {
        if (y != cy - r && y != cy + r && x != cx - r && x != cx + r) continue;
        if (world_->inBounds(x, y) && isWalkable(*world_, x, y)) return {x, y};
      }
    }
  }
  return {cx, cy};
}

std::vector<double> Simulation::livingIds() const {
  std::vector<double> ids;
  for (const Colonist& c : colonists_) ids.push_back(c.id);
  return ids;
}

// The colonist is already out of the list: its job goes back to the queue, its bed and carried torch are
// freed, and the page hears of it with the label it had.
void Simulation::onColonistDeath(Colonist& dead) {
  const Tile at = dead.tile();
  outbox_.push(OutboxEvent{"death", at.x, at.y,
                           {{"colonistId", dead.id}, {"label", colonistLabel(dead)},
                            {"cause", dead.deathCause.value_or("starvation")}}});
  releaseColonist(dead, *queue_);
  beds_->freeColonist(dead.id);
  torches_->freeColonist(dead.id);
  // Everything it held drops on its tile.
  weapons_->freeColonist(dead.id, at);
  tools_->freeColonist(dead.id, at);
  namesVersion_ += 1;
}

void Simulation::armUnarmedColonists() {
  for (Colonist& c : colonists_) {
    if (weapons_->equippedFor(c.id) != nullptr) continue;
    weapons_->spawn("quarterstaff", Quality::Crude, kStartingStaffDurability, 0, std::nullopt, ItemLocation::equipped(c.id));
    c.equipmentWeapon = "weapon";
  }
}

// The starting kit (a crude quarterstaff to each colonist without a weapon; with no tools at all, two stone
// axes and two stone pickaxes at the home point) goes to a new game, and to a restored one only when its save
// has never held a tool or weapon (both id counters still at 1: a save from before items existed). A game
// that has had items plays on as it was saved: a colonist whose weapon is at a station for repair, or who
// gave it up, would otherwise get a fresh staff on every load, and the loaded game would part from the one
// that went on without a save.
void Simulation::handOutStartingEquipment(bool restored) {
  const bool kit = !restored || (weapons_->nextId() == 1 && tools_->nextId() == 1);
  if (kit) armUnarmedColonists();
  const auto living = [this](double id) {
    return std::any_of(colonists_.begin(), colonists_.end(), [id](const Colonist& c) { return c.id == id; });
  };
  for (Item& t : tools_->items()) {
    const bool orphan = (t.location.kind == LocationKind::Equipped && !living(t.location.id)) ||
                        (t.location.kind == LocationKind::Station && stations_->stationById(t.location.id) == nullptr);
    if (orphan) t.location = ItemLocation::ground(flag_->point());
  }
  if (kit && tools_->items().empty()) {
    for (const std::string_view type : {"stone-axe", "stone-axe", "stone-pickaxe", "stone-pickaxe"}) {
      tools_->spawn(type, Quality::Sturdy, std::nullopt, 0, std::nullopt, ItemLocation::ground(flag_->point()));
    }
  }
  tools_->noteChanged();
  weapons_->noteChanged();
}

void Simulation::mendItemLocations() {
  const auto living = [this](double id) {
    return std::any_of(colonists_.begin(), colonists_.end(), [id](const Colonist& c) { return c.id == id; });
  };
  racks_->clearSlots();
  for (ItemList* list : {weapons_.get(), tools_.get()}) {
    std::vector<double> holders;
    for (Item& item : list->items()) {
      ItemLocation& at = item.location;
      bool lost = at.kind == LocationKind::None;
      if (at.kind == LocationKind::Station) lost = stations_->stationById(at.id) == nullptr;
      if (at.kind == LocationKind::Equipped) {
        // One item of a kind a hand.
        lost = !living(at.id) || std::find(holders.begin(), holders.end(), at.id) != holders.end();
        if (!lost) holders.push_back(at.id);
      }
      if (at.kind == LocationKind::Rack) lost = !racks_->setSlot(at.id, static_cast<std::size_t>(at.slot), item.id);
      if (lost) at = ItemLocation::ground(flag_->point());
    }
  }
  for (Colonist& c : colonists_) {
    c.equipmentWeapon = weapons_->equippedFor(c.id) != nullptr ? std::optional<std::string>("weapon") : std::nullopt;
    c.equipmentTool = tools_->equippedFor(c.id) != nullptr ? std::optional<std::string>("tool") : std::nullopt;
  }
}

void Simulation::refreshToolMarkers() {
  for (Colonist& c : colonists_) {
    const Item* tool = tools_->equippedFor(c.id);
    if (tool != nullptr && !isBroken(*tool)) {
      if (!c.tool || c.tool->function != tool->info().family) c.tool = HeldTool{std::string(tool->info().family), 0};
      c.tool->workFactor = toolWorkFactor(*tool);
    } else {
      c.tool.reset();
    }
  }
}

bool Simulation::removeBed(double bedId) {
  if (beds_->bedById(bedId) == nullptr) return false;
  const std::optional<double> claimant = beds_->removeBed(bedId);
  for (Colonist& c : colonists_) {
    if (claimant && c.id == *claimant && c.state == ActivityState::Sleeping) c.restQuality = 0.6;
  }
  return true;
}

void Simulation::restoreColonists(const SnapshotRecords& saved) {
  const JsonValue& counter = saved.record("colonistIdCounter");
  colonistIds_.set(saved::wholeNumber(counter, "colonistIdCounter", 1, 9007199254740991.0));
  const JsonValue& list = saved::array(saved.record("colonists"), "colonists");
  for (std::size_t i = 0; i < list.items().size(); ++i) {
    const std::string at = "colonists[" + std::to_string(i) + "]";
    Colonist c = restoreColonist(list.items()[i], at, *world_, [this] { return seasonFactor(); });
    for (const Colonist& other : colonists_) {
      if (other.id == c.id) throw GameError("Invalid save: " + at + ".id must be unique, " + formatJsNumber(c.id) + " repeats");
    }
    colonistIds_.raiseAbove(c.id);
    colonists_.push_back(std::move(c));
  }
}

void Simulation::mendJobHolders() {
  for (Colonist& c : colonists_) {
    if (!c.jobId) continue;
    const Job* job = queue_->jobById(*c.jobId);
    if (job == nullptr || job->state != JobState::Claimed || job->assignedTo != c.id) {
      c.jobId.reset();
      c.jobPhase = JobPhase::None;
    }
  }
  for (Job& job : queue_->jobs()) {
    if (job.state != JobState::Claimed) continue;
    bool held = false;
    for (const Colonist& c : colonists_) held = held || (job.assignedTo == c.id && c.jobId == job.id);
    if (!held) queue_->releaseJob(job);
  }
}

// Generators bind their handlers here in the fixed order (farming, foraging, fishing, chopping, mining,
// grass, mushrooms, crafting, weapon crafting, tool crafting, demolition, building) as they arrive; the
// developer test tasks keep their own handler.
Job::OnComplete Simulation::handlerFor(const Job& job) {
  const Task* task = job.taskId ? queue_->taskById(*job.taskId) : nullptr;
  if (task != nullptr && task->testYield) return testJobHandler(*storage_, job.type, *task->testYield);
  if (Job::OnComplete farm = farming_->handlerFor(job.type)) return farm;
  if (Job::OnComplete handler = gathering_->handlerFor(job.type)) return handler;
  if (Job::OnComplete handler = crafting_->handlerFor(job.type)) return handler;
  if (Job::OnComplete handler = weaponCrafting_->handlerFor(job.type)) return handler;
  if (Job::OnComplete handler = toolCrafting_->handlerFor(job.type)) return handler;
  if (Job::OnComplete handler = demolition_->handlerFor(job.type)) return handler;
  return building_->handlerFor(job.type);
}

bool Simulation::blocksFarm(std::int32_t x, std::int32_t y) {
  return storage_->isStockpileTile(x, y) || fires_->fireAt(x, y) != nullptr || beds_->bedAt(x, y) != nullptr ||
         racks_->rackAt(x, y) != nullptr || building_->blueprintAt(x, y) != nullptr;
}

bool Simulation::isReservedForBuilding(std::int32_t x, std::int32_t y) {
  return storage_->isStockpileTile(x, y) || farming_->isColumnReserved(x, y) || beds_->bedAt(x, y) != nullptr ||
         racks_->rackAt(x, y) != nullptr;
}

void Simulation::pushContentRepaint(const std::vector<Tile>& tiles) {
  std::vector<double> flat;
  flat.reserve(tiles.size() * 2);
  for (const Tile& t : tiles) {
    flat.push_back(t.x);
    flat.push_back(t.y);
  }
  outbox_.push(OutboxEvent{"contentRepaint", -1, -1, {{"tiles", std::move(flat)}}});
}

void Simulation::tickFloraToCalendar() {
  seasonWatcher_->tick();
  grass_->tick();
  flowers_->tick();
  mushrooms_->tick();
}

// Every task of type "forage" goes with its jobs (berries, mushrooms and grass marked together), after
// its workers are released.
void Simulation::cancelForageTasks() {
  std::vector<double> ids;
  for (const Task& task : queue_->tasks()) {
    if (task.type == "forage") ids.push_back(task.id);
  }
  for (const double id : ids) queue_->removeTask(id);
}

bool Simulation::setHome(double x, double y) {
  if (!flag_->setHome(x, y)) return false;
  requestSave("setHome");
  return true;
}

void Simulation::startRally() {
  flag_->startRally();
  requestSave("startRally");
}

void Simulation::standDown() {
  flag_->standDown();
  requestSave("standDown");
}

Wolf& Simulation::spawnWolfAt(double x, double y) { return pack_->spawnWolf(x, y); }

bool Simulation::spawnNewcomer() {
  const std::optional<Newcomer> newcomer =
      spawnReinforcement(*world_, *pathPlanner_, colonists_, colonistIds_, random_, [this] { return seasonFactor(); },
                         flag_->point());
  if (!newcomer) return false;
  announceNewcomer(colonists_[newcomer->index], newcomer->tile);
  return true;
}

// The weapon a colonist fights with, as combat reads it: the equipped weapon's record with its current
// maximum (the quality's durability worn down by its repairs).
std::optional<HeldWeapon> Simulation::heldWeaponOf(const Colonist& c) const {
  const Item* weapon = weapons_->equippedFor(c.id);
  if (weapon == nullptr) return std::nullopt;
  return HeldWeapon{weapon->id, std::string(weapon->type()),
                    std::string(kQualityNames[static_cast<std::size_t>(weapon->quality)]), weapon->durability,
                    currentMaximum(*weapon)};
}

// A blow's wear on the weapon that struck: durability never goes below 0 (a weapon at 0 is broken).
double Simulation::wearHeldWeapon(const HeldWeapon& held, double amount) {
  Item* weapon = weapons_->byId(held.id);
  if (weapon == nullptr) return jsMax(0, held.durability - amount);
  weapon->durability = jsMax(0, weapon->durability - amount);
  weapons_->noteChanged();
  return weapon->durability;
}

// Maintenance waits while a wolf is about: one hunting, attacking or roaming, not one lurking or leaving.
bool Simulation::wolfActive() const {
  return std::any_of(pack_->wolves().begin(), pack_->wolves().end(), [](const Wolf& w) {
    return w.state != WolfState::Leaving && w.state != WolfState::Lurking;
  });
}

void Simulation::setWeaponSource(Combat::WeaponOf weaponOf, Combat::WearWeapon wearWeapon) {
  weaponOf_ = std::move(weaponOf);
  wearWeapon_ = std::move(wearWeapon);
}

// A newcomer is in the list and walking to the flag, armed with a crude quarterstaff like everyone
// without a weapon: the feed hears of it at the entry tile and the game is saved.
void Simulation::announceNewcomer(Colonist& c, Tile entry) {
  armUnarmedColonists();
  crown_->countArrival();
  namesVersion_ += 1;
  outbox_.push(OutboxEvent{"reinforcements", entry.x, entry.y, {{"colonistId", c.id}, {"label", colonistLabel(c)}}});
  requestSave("reinforcements");
}

void Simulation::requestSave(std::string_view reason) {
  outbox_.push(OutboxEvent{"saveRequested", -1, -1, {{"reason", std::string(reason)}}});
}

double Simulation::seasonFactor() const noexcept { return seasonDecayFactor(static_cast<int>(getSeason())); }

bool Simulation::isNight() const noexcept { return getPhase().phase == Phase::Night; }

// Each component contributes its step here once it exists; the runner orders them by the step table.
std::vector<SimulationStep> Simulation::assembleSteps() {
  return {
      {"sleep", [this](double dt) { sleep_->tick(dt); }},
      {"colonists", [this](double dt) { moveColonists(colonists_, dt, pathPlanner_->surface(), wear_.get()); }},
      {"toolMarkers", [this](double) { refreshToolMarkers(); }},
      {"jobs", [this](double dt) { dispatcher_->progress(dt); }},
      {"restock", [this](double) { errands_->restock(); }},
      {"errands", [this](double) { errands_->resolveArrivals(); }},
      {"combat", [this](double dt) { combat_->tick(dt); }},
      {"rally", [this](double dt) { rally_->tick(dt); }},
      {"crown", [this](double dt) { crown_->tick(dt); }},
      {"wander", [this](double dt) { wander(colonists_, dt, *pathPlanner_, *world_, random_); }},
      {"season", [this](double) { seasonWatcher_->tick(); }},
      {"grass", [this](double) { grass_->tick(); }},
      {"wearFade", [this](double) { wear_->tick(); }},
      {"flowers", [this](double) { flowers_->tick(); }},
      {"mushrooms", [this](double) { mushrooms_->tick(); }},
      {"farming", [this](double dt) { farming_->tick(dt); }},
      {"foraging", [this](double dt) { foraging_->tick(dt); }},
      {"fishing", [this](double) { gathering_->tickFishing(); }},
      {"chopping", [this](double) { gathering_->tickChopping(); }},
      {"crafting", [this](double) { crafting_->tick(); }},
      {"weaponcraft", [this](double) { weaponCrafting_->tick(); }},
      {"toolcraft", [this](double) { toolCrafting_->tick(); }},
      {"removeDone", [this](double) { queue_->removeDone(); }},
      {"fire", [this](double dt) { fires_->tick(dt); }},
      {"torch",
       [this](double dt) {
         torches_->followOwners(colonists_);
         torches_->tick(dt);
       }},
      {"cold", [this](double dt) { cold_->tick(dt); }},
      {"workDispatch",
       [this](double) {
         for (int level = 1; level <= 3; ++level) {
           dispatcher_->tick(level);
           stocking_->fireStock(level);
           stocking_->torchStock(level);
           errands_->pilePickup(level);
           if (level == 2) {
             stocking_->equipTorches();
             equipment_->equipTools();
             equipment_->equipWeapons();
           }
           equipment_->haulWeapons(level);
           equipment_->haulTools(level);
           equipment_->maintainWeapons(level);
           equipment_->maintainTools(level);
         }
       }},
      {"haulTrigger", [this](double) { errands_->triggerHauls(); }},
      {"foodDecay", [this](double dt) { storage_->tick(dt); }},
      {"carryDecay",
       [this](double dt) {
         for (Colonist& c : colonists_) c.carry.tick(dt);
       }},
      {"hunger", [this](double dt) { hunger_->tick(dt); }},
      {"tiredness", [this](double dt) { tickTiredness(colonists_, dt); }},
      {"deoverlap", [this](double) { stepAside(colonists_, *pathPlanner_, *world_); }},
      {"health", [this](double dt) { health_->tick(dt); }},
  };
}

int Simulation::update(double dt) {
  steps_->clearFrame();
  const double start = wallClock_();
  ticks_ = clock_.update(dt);
  simMs_ = wallClock_() - start;
  frame_.write(*this);
  return ticks_;
}

std::string Simulation::serialize() const { return snapshot_.serialize(); }

std::string Simulation::runCommand(std::string_view name, const JsonValue& args) {
  std::string result = commands_.run(name, args);
  // A calendar jump brings the plants to the new day at once, as the first ticks do, so a paused game
  // shows them too; a jump into winter runs the whole winter start.
  if (name == "season" || name == "day" || name == "time") tickFloraToCalendar();
  return result;
}

PhaseRecord Simulation::getPhase() const noexcept {
  return phaseAt(clock_.secondsIntoDay(), phaseScheduleFor(getSeason()));
}

double Simulation::getDayFraction() const noexcept { return clock_.secondsIntoDay() / clock_.dayDuration(); }

Season Simulation::getSeason() const noexcept { return seasonOf(clock_.day()); }

double Simulation::getDaysUntilWinter() const noexcept { return daysUntilSeason(clock_.day(), Season::Winter); }

double Simulation::getSeasonProgress() const noexcept { return (dayInSeason(clock_.day()) - 1) / kSeasonDays; }

double Simulation::standardDayFraction() const noexcept {
  const PhaseRecord phase = getPhase();
  const double length = phase.elapsedInPhase + phase.remainingInPhase;
  const double progress = length > 0 ? jsMin(1, jsMax(0, phase.elapsedInPhase / length)) : 0;
  const auto i = static_cast<std::size_t>(phase.index < 0 ? 0 : (phase.index > 3 ? 3 : phase.index));
  return kStandardPhaseBounds[i] + (kStandardPhaseBounds[i + 1] - kStandardPhaseBounds[i]) * progress;
}

double Simulation::fireGlowDarkness() const noexcept {
  const double f = standardDayFraction();
  if (f >= 0.9 || f <= 0.02) return 1;
  if (f >= 0.78) return (f - 0.78) / 0.12;
  if (f > 0.02 && f <= 0.16) return 1 - (f - 0.02) / 0.14;
  return 0;
}


std::vector<std::pair<std::string, std::string>> Simulation::summaryFields() const {
  const double today = clock_.day();
  std::size_t burning = 0;
  for (const Fire& f : fires_->fires()) burning += f.burning() ? 1 : 0;
  // Deaths by cause as cause:count pairs joined by commas, or "-".
  const auto deathsText = [this] {
    std::string text;
    for (const auto& [cause, count] : health_->deaths()) {
      if (!text.empty()) text += ',';
      text += cause + ":" + formatJsNumber(count);
    }
    return text.empty() ? std::string("-") : text;
  };
  return {
      {"seed", formatJsNumber(seed_)},
      {"season", std::string(seasonName(seasonOf(today)))},
      {"dayInSeason", formatJsNumber(dayInSeason(today))},
      {"phase", std::string(phaseName(getPhase().phase))},
      {"structures", formatJsNumber(static_cast<double>(world_->structures().size()))},
      {"doors", formatJsNumber(static_cast<double>(world_->doors().size()))},
      {"colonists", formatJsNumber(static_cast<double>(colonists_.size()))},
      {"jobsDone", formatJsNumber(queue_->jobsDone())},
      {"tasksCompleted", formatJsNumber(queue_->tasksCompleted())},
      {"food", formatJsNumber(storage_->food())},
      {"stored", formatJsNumber(storage_->storedUnits()) + "/" + formatJsNumber(storage_->capacity())},
      {"piles", formatJsNumber(static_cast<double>(piles_->piles().size()))},
      {"worn", formatJsNumber(static_cast<double>(wear_->wornOverlayTiles().size()))},
      {"depletedBushes", formatJsNumber(depletedBushCount(*world_))},
      {"alive", formatJsNumber(static_cast<double>(colonists_.size()))},
      {"deaths", deathsText()},
      {"gameOver", health_->gameOver() ? "1" : "0"},
      {"daysSurvived", formatJsNumber(health_->daysSurvived())},
      {"fires", formatJsNumber(static_cast<double>(fires_->fires().size()))},
      {"burning", formatJsNumber(static_cast<double>(burning))},
      {"gathered", formatJsNumber(gathering_->gathered())},
      {"logs", formatJsNumber(static_cast<double>(gathering_->logCount()))},
      {"spots", formatJsNumber(static_cast<double>(gathering_->spots().size()))},
      {"plots", formatJsNumber(farming_->growingCount()) + "/" + formatJsNumber(static_cast<double>(farming_->plots().size()))},
      {"timber", formatJsNumber(storage_->amountOf(Good::Timber))},
      {"blocks", formatJsNumber(storage_->amountOf(Good::StoneBlock))},
      {"blueprints", formatJsNumber(static_cast<double>(building_->blueprints().size() + building_->roofBlueprints().size()))},
      {"roofed", formatJsNumber(roofedCount(*world_))},
      {"marks", formatJsNumber(demolishMarks(*queue_))},
      {"tools", formatJsNumber(static_cast<double>(tools_->items().size()))},
      {"toolsMade", formatJsNumber(madeCount(*tools_))},
      {"weapons", formatJsNumber(static_cast<double>(weapons_->items().size()))},
      {"broken", formatJsNumber(tools_->breaks())},
      {"repairs", formatJsNumber(repairCount(*tools_) + repairCount(*weapons_))},
      {"wolves", formatJsNumber(static_cast<double>(pack_->wolves().size()))},
      {"wolvesKilled", formatJsNumber(pack_->killed())},
      {"newcomers", formatJsNumber(crown_->arrivals())},
  };
}

PerfSizes Simulation::perfSizes() const {
  return {
      {"jobs", static_cast<double>(queue_->jobs().size())},
      {"tasks", static_cast<double>(queue_->tasks().size())},
      {"structures", static_cast<double>(world_->structures().size())},
      {"doors", static_cast<double>(world_->doors().size())},
      {"plots", static_cast<double>(farming_->plots().size())},
  };
}

}  // namespace kelmarn
