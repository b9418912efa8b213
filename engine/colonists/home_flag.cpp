/*
 * Keeps the colony's flag, sends colonists to it during a rally and brings in yearly newcomers who
 * walk to it. HomeFlag holds the point and the seconds left; Rally::tick counts them down and then
 * steers each colonist by its distance from the flag. Reinforcements::tick moves newcomers that
 * are still walking in and looks once per new day whether another is due. The classes share the
 * colonist list by reference, and spawning appends to it, so references into the list do not
 * outlast a spawn.
 */
#include "engine/colonists/home_flag.h"

#include <cmath>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/edge_scan.h"
#include "engine/navigation/tile_search.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// Two radii keep colonists from pacing at the border: one has arrived at 2 tiles or nearer, but is
// called back only beyond 5. Keep the first below the second.
constexpr std::int32_t kRallyArrived = 2;
constexpr std::int32_t kRallyStay = 5;
constexpr double kReplanCooldown = 0.5;
constexpr std::int64_t kRallyExpansions = 20000;
constexpr std::size_t kArrivalLeg = 16;
// Limits the entry tiles tested, not the searches: each tile may cost one path search per
// colonist.
constexpr int kReachChecks = 24;
constexpr std::array<double, 3> kReinforcementYears = {1, 2, 3};
constexpr double kSilenceYear = 4;

// The flag's tile when it is walkable, else its first stand tile.
std::optional<Tile> flagGoal(const World& world, Tile flag) {
  // The flag may stand on a blocked tile, since restore() checks only the bounds and the ground
  // can change after setHome().
  if (isWalkable(world, flag.x, flag.y)) return flag;
  return firstAccessTile(world, flag.x, flag.y);
}

}  // namespace

// The point is not placed here; reset() or restore() has to run before point() means anything.
HomeFlag::HomeFlag(const World& world, std::vector<Colonist>& colonists, std::function<Tile()> initialPoint)
    : world_(world), colonists_(colonists), initialPoint_(std::move(initialPoint)) {}

bool HomeFlag::setHome(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // Rounds to the nearest tile, so (9.6, 30.2) becomes (10, 30).
  const Tile t{toInt32(jsRound(x)), toInt32(jsRound(y))};
  if (!world_.inBounds(t.x, t.y) || !isWalkable(world_, t.x, t.y)) return false;
  point_ = t;
  // The newcomers' target is the flag itself, so it moves with it.
  for (Colonist& c : colonists_) {
    // The path in hand is kept. The new target counts when walk() plans the next leg, at most 16
    // tiles later.
    if (c.arriveTarget) c.arriveTarget = point_;
  }
  return true;
}

// Stops at 0, so an overshooting last step ends the rally cleanly.
void HomeFlag::advanceRally(double dt) noexcept { rallyRemaining_ = jsMax(0, rallyRemaining_ - dt); }

void HomeFlag::dump(JsonWriter& writer) const {
  writer.beginObject();
  writer.key("x").number(point_.x).key("y").number(point_.y);
  writer.key("rallyRemaining").number(rallyRemaining_);
  writer.endObject();
}

void HomeFlag::restore(const JsonValue& record) {
  // Starting from the defaults means that a null record needs nothing more, and that a refused one
  // leaves the flag at its initial point.
  reset();
  if (record.isNull()) return;
  saved::object(record, "homeFlag");
  static const JsonValue kMissing;
  const JsonValue* x = record.find("x");
  const JsonValue* y = record.find("y");
  // The limits reach half a tile past the outer tile centres, as the value is rounded afterwards:
  // in a world 40 wide, 39.4 is column 39. The upper limit itself would round to 40, hence the
  // bounds check below.
  const double fx = saved::number(x != nullptr ? *x : kMissing, "homeFlag.x", -0.5, world_.width() - 0.5);
  const double fy = saved::number(y != nullptr ? *y : kMissing, "homeFlag.y", -0.5, world_.height() - 0.5);
  const Tile t{toInt32(jsRound(fx)), toInt32(jsRound(fy))};
  if (!world_.inBounds(t.x, t.y)) throw GameError("Invalid save: homeFlag stands outside the world");
  point_ = t;
  if (const JsonValue* rally = record.find("rallyRemaining"); rally != nullptr && rally->isNumber() && std::isfinite(rally->number())) {
    rallyRemaining_ = jsMax(0, rally->number());
  }
}

void HomeFlag::reset() {
  point_ = initialPoint_();
  rallyRemaining_ = 0;
}

Rally::Rally(std::vector<Colonist>& colonists, HomeFlag& flag, const World& world, PathPlanner& planner,
             std::function<void(Colonist&)> release)
    : colonists_(colonists), flag_(flag), world_(world), planner_(planner), release_(std::move(release)) {}

void Rally::tick(double dt) {
  flag_.advanceRally(dt);
  if (!flag_.isRallying()) {
    // Marks are cleared on each tick without a rally, so standDown() need not touch the colonists.
    // Paths already planned are left to run out.
    for (Colonist& c : colonists_) {
      c.rallying = false;
      c.rallyArrived = false;
    }
    replan_.clear();
    return;
  }
  const Tile flag = flag_.point();
  for (Colonist& c : colonists_) {
    // Fighting, warming and arriving colonists are exempt, even when the rally had already claimed
    // them.
    if (c.inCombat || c.warming || c.arriveTarget) {
      c.rallying = false;
      c.rallyArrived = false;
      continue;
    }
    c.rallying = true;
    // A sleeper counts as called but keeps its job and stays put until it wakes.
    if (c.state == ActivityState::Sleeping) continue;
    // Runs on each tick, so work handed out during the rally is dropped again.
    if (c.jobId || c.errand) release_(c);
    const std::int32_t d = chebyshevDistance(c.tile(), flag);
    if (c.rallyArrived) {
      if (d <= kRallyStay) continue;
      c.rallyArrived = false;
    }
    if (d <= kRallyArrived) {
      c.rallyArrived = true;
      continue;
    }
    // A new entry starts at 0, so the first tick plans at once. The timer also runs down during
    // the walk, which lets a colonist whose path has ended replan without waiting.
    double& timer = replan_[c.id];
    timer -= dt;
    // A wanderer's path does not lead to the flag, so it is replaced; other paths are finished
    // first.
    if ((c.path && c.state != ActivityState::Wandering) || timer > 0) continue;
    if (const std::optional<Tile> goal = flagGoal(world_, flag)) {
      TileSearchOptions options;
      options.maxExpansions = kRallyExpansions;
      if (planner_.planAndAdopt(c, *goal, options)) c.state = ActivityState::Moving;
    }
    // Set after a failed search too, so an unreachable flag costs one search per half second and
    // colonist, not one per tick.
    timer = kReplanCooldown;
  }
}

double arrivalDay(double worldSeed) noexcept {
  // A hash of 0.45 gives floor(7.2) = 7 and so day 17. The same seed gives the same day.
  return 10 + std::floor(hashInts(worldSeed, {static_cast<double>(kArrivalDaySalt)}) * 16);
}

bool isDueDay(double day, double arrival) noexcept {
  return seasonOf(day) != Season::Spring || dayInSeason(day) >= arrival;
}

std::optional<Newcomer> spawnReinforcement(World& world, PathPlanner& planner, std::vector<Colonist>& colonists,
                                           ColonistIds& ids, SeededRandom& random,
                                           const ResourceStore::DecayFactor& decay, Tile flag) {
  const Direction edge = world.oceanEdge() ? oppositeEdge(*world.oceanEdge()) : Direction::North;
  int budget = kReachChecks;
  // The first pass wants a tile from which some colonist can be reached. Once the budget is spent
  // the remaining tiles are turned down without a search, and the second pass takes whatever tile
  // the scan offers first.
  std::optional<Tile> tile = scanEdge(world, edge, flag.x, flag.y, [&](Tile t) {
    if (budget <= 0) return false;
    --budget;
    for (const Colonist& c : colonists) {
      if (planner.sharedPortalGraph().findPath(t, c.tile()).found) return true;
    }
    return false;
  });
  if (!tile) tile = scanEdge(world, edge, flag.x, flag.y, [](Tile) { return true; });
  if (!tile) return std::nullopt;
  // The id and the random draws are taken only once a tile is found, so a failed attempt uses up
  // neither.
  Colonist c = createColonist(tile->x, tile->y, ids.next(), &random, decay);
  loadIntoCarry(c.carry, Good::Grain, kNewcomerGrain);
  c.state = ActivityState::Arriving;
  c.arriveTarget = flag;
  colonists.push_back(std::move(c));
  // An index is returned because push_back may move the list.
  return Newcomer{colonists.size() - 1, *tile};
}

Reinforcements::Reinforcements(Parts parts)
    : world_(parts.world), planner_(parts.planner), colonists_(parts.colonists), ids_(parts.ids),
      random_(parts.random), getDay_(std::move(parts.getDay)), flag_(parts.flag), decay_(std::move(parts.decay)),
      onArrival_(std::move(parts.onArrival)), onSilence_(std::move(parts.onSilence)),
      arrival_(arrivalDay(static_cast<double>(parts.world.seed()))) {}

void Reinforcements::tick(double dt) {
  // Written this way round to turn away NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  // Walking comes before the daily check, so the list does not grow during this loop and a
  // newcomer takes its first step on the next tick.
  for (Colonist& c : colonists_) {
    if (c.arriveTarget && !c.inCombat) walk(c, dt);
  }
  const double day = std::floor(getDay_());
  if (day > lastChecked_) {
    lastChecked_ = day;
    examine(day);
  }
}

// The newcomer's own walk: legs of up to 16 tiles over the shared portal graph, floors' speed only and
// no wear on the ground.
void Reinforcements::walk(Colonist& c, double dt) {
  const Tile target = *c.arriveTarget;
  const double dx = c.x - target.x;
  const double dy = c.y - target.y;
  // Straight-line distance: a diagonal neighbour, at about 1.41, is not there yet.
  if (std::sqrt(dx * dx + dy * dy) <= 1) {
    c.arriveTarget.reset();
    c.stop();
    return;
  }
  c.state = ActivityState::Arriving;
  if (!c.path || static_cast<std::size_t>(c.pathIndex) >= c.path->size()) {
    PathResult route = planner_.sharedPortalGraph().findPath(c.tile(), target);
    // The target stays set, so the next tick searches again.
    if (!route.found || route.path.empty()) {
      c.path.reset();
      c.pathIndex = 0;
      return;
    }
    if (route.path.size() > kArrivalLeg) route.path.resize(kArrivalLeg);
    const Tile first = route.path.front();
    // When the colonist already stands on the route's first tile, that tile is skipped.
    c.pathIndex = (std::fabs(c.x - first.x) <= kPathTolerance && std::fabs(c.y - first.y) <= kPathTolerance) ? 1 : 0;
    c.path = std::move(route.path);
  }
  stepAlongPath(c, c.speed * dt, &planner_.surface(), nullptr);
}

void Reinforcements::examine(double day) {
  if (colonists_.empty()) return;
  const double year = yearIndex(day);
  const bool due = isDueDay(day, arrival_);
  const bool sendYear = year >= kReinforcementYears.front() && year <= kReinforcementYears.back();
  // A year is served once. One that passes without an entry tile is not made up for, as the next
  // success records only its own year.
  if (sendYear && year > lastSpawnedYear_ && due) {
    // No entry tile today: nothing is recorded, so the next due day tries again.
    const std::optional<Newcomer> newcomer =
        spawnReinforcement(world_, planner_, colonists_, ids_, random_, decay_, flag_.point());
    if (!newcomer) return;
    lastSpawnedYear_ = year;
    if (onArrival_) onArrival_(colonists_[newcomer->index], newcomer->tile);
  } else if (year >= kSilenceYear && !silenceAnnounced_ && due) {
    silenceAnnounced_ = true;
    if (onSilence_) onSilence_();
  }
}

void Reinforcements::dump(JsonWriter& writer) const {
  writer.beginObject();
  writer.key("lastSpawnedYear").number(lastSpawnedYear_);
  writer.key("silenceAnnounced").boolean(silenceAnnounced_);
  writer.key("lastChecked").number(lastChecked_);
  // Written only above 0; restore() reads a missing key as 0.
  if (arrivals_ > 0) writer.key("arrivals").number(arrivals_);
  writer.endObject();
}

void Reinforcements::restore(const JsonValue& record) {
  reset();
  if (record.isObject()) {
    const auto numberOf = [&record](std::string_view key) {
      // Missing, non-numeric and non-finite values all become 0, the state of a new game.
      const JsonValue* v = record.find(key);
      return v != nullptr && v->isNumber() && std::isfinite(v->number()) ? v->number() : 0.0;
    };
    lastSpawnedYear_ = numberOf("lastSpawnedYear");
    const JsonValue* silence = record.find("silenceAnnounced");
    silenceAnnounced_ = silence != nullptr && silence->isBoolean() && silence->boolean();
    lastChecked_ = numberOf("lastChecked");
    arrivals_ = jsMax(0, numberOf("arrivals"));
    return;
  }
  // Older saves: what the days gone by would have brought.
  const double today = std::floor(getDay_());
  const double year = yearIndex(today);
  const bool due = isDueDay(today, arrival_);
  for (const double y : kReinforcementYears) {
    // Years ascend, so the last match wins: on day 300, year index 2 and past spring, the result
    // is 2.
    if (y < year || (y == year && due)) lastSpawnedYear_ = y;
  }
  silenceAnnounced_ = year > kSilenceYear || (year == kSilenceYear && due);
  // Today counts as checked, so loading such a save brings nobody on the same day.
  lastChecked_ = today;
}

void Reinforcements::reset() {
  lastSpawnedYear_ = 0;
  silenceAnnounced_ = false;
  lastChecked_ = 0;
  arrivals_ = 0;
}

}  // namespace kelmarn
