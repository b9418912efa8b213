#include "engine/session/simulation.h"

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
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
  // 4 ground wear, 6 job queue, 8 resource store and storage zones, 9 home point and flag, 10 the job
  // queue's output check, 12 colonists, 15–18 farming, flora, gathering and the completion router:
  // each is built here, in this order, as it arrives, and owns its snapshot key below.
  // 20: the clock. A new game starts 60 s into day 1; a restored one where it was saved.
  clock_.seek(parts.elapsed, parts.tickCount);
  // 22–38: season watcher, fires, beds, torches, crafting, needs, storage dispatch, wolves, equipment,
  // combat and reinforcements.
  ownSnapshotKeys();
  addTimeCommands(commands_, clock_);
  // 39: the simulation steps, assembled and registered on the clock.
  steps_ = std::make_unique<StepRunner>(assembleSteps(), wallClock_);
  clock_.addSystem([this](double dt) { steps_->runTick(dt); });
  // 40: the first ticks of the season watcher, grass, flowers and mushrooms come with flora.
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
}

// Each component contributes its step here once it exists; the runner orders them by the step table.
std::vector<SimulationStep> Simulation::assembleSteps() { return {}; }

int Simulation::update(double dt) {
  steps_->clearFrame();
  const double start = wallClock_();
  ticks_ = clock_.update(dt);
  simMs_ = wallClock_() - start;
  frame_.write(*this);
  return ticks_;
}

std::string Simulation::serialize() const { return snapshot_.serialize(); }

std::string Simulation::runCommand(std::string_view name, const JsonValue& args) { return commands_.run(name, args); }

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

Tile Simulation::homePoint() const { return Tile{world_->width() / 2, world_->height() / 2}; }

std::vector<std::pair<std::string, std::string>> Simulation::summaryFields() const {
  const double today = clock_.day();
  return {
      {"seed", formatJsNumber(seed_)},
      {"season", std::string(seasonName(seasonOf(today)))},
      {"dayInSeason", formatJsNumber(dayInSeason(today))},
      {"phase", std::string(phaseName(getPhase().phase))},
      {"structures", formatJsNumber(static_cast<double>(world_->structures().size()))},
      {"doors", formatJsNumber(static_cast<double>(world_->doors().size()))},
  };
}

PerfSizes Simulation::perfSizes() const {
  return {
      {"structures", static_cast<double>(world_->structures().size())},
      {"doors", static_cast<double>(world_->doors().size())},
  };
}

}  // namespace kelmarn
