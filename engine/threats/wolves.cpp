/*
 * Drives the wolves through each tick: at most one spawn roll per new day, a countdown to a rolled
 * spawn, then one state-machine step per wolf. A step first settles leaving, old age and an empty
 * colony, then lurking, then roaming when nobody is within sense range, and otherwise picks a
 * target to approach or bite. Movement goes through follow, which walks the path stored in the
 * wolf; the planning methods fill that path from the tile planner or the shared portal graph. The
 * night flag is refreshed at the start of tick, and light checks, sense range and patience all
 * read it, so tick must run before they mean anything. Saving and loading sit at the end, with
 * strict checks on loaded wolves.
 */
#include "engine/threats/wolves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/edge_scan.h"
#include "engine/navigation/tile_search.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"
#include "engine/threats/combat_rules.h"

namespace kelmarn {
namespace {

constexpr double kDailySpawnChance = 0.25;
constexpr double kSpawnDelaySpan = 300;
// Each check may cost one portal search per colonist, so this caps the cost of scanning one edge.
constexpr int kReachChecksPerSearch = 24;
constexpr std::int32_t kDaySense = 16;
constexpr std::int32_t kNightSense = 24;
// Patience limits, in the units of tick's dt, shared by a hunt with no reachable target and by
// roaming with no path.
constexpr double kDayGiveUp = 30;
constexpr double kNightGiveUp = 15;
constexpr double kDayLurk = 300;
constexpr double kNightLurk = 600;
constexpr double kRepathCooldown = 0.5;
constexpr double kLurkRecheck = 2;
// Wider than both sense ranges, which leaves the tile search room for detours around walls.
constexpr std::int32_t kHuntRadius = 48;
constexpr std::int64_t kHuntExpansions = 4000;
constexpr std::size_t kRoamLeg = 16;
constexpr double kRoamWaypoint = 16;
constexpr std::int32_t kRoamRadius = 32;
constexpr std::int64_t kRoamExpansions = 2000;
constexpr std::int32_t kWaypointRings = 4;
constexpr std::int64_t kLeaveExpansions = 50000;

std::int32_t manhattan(Tile a, Tile b) noexcept { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// The index found is cast straight to the enum, so kWolfStateNames must stay in the order of
// WolfState. An unknown name gives nullopt.
std::optional<WolfState> wolfStateFrom(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kWolfStateNames.size(); ++i) {
    if (kWolfStateNames[i] == name) return static_cast<WolfState>(i);
  }
  return std::nullopt;
}

std::optional<Direction> edgeFrom(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kDirectionNames.size(); ++i) {
    if (kDirectionNames[i] == name) return static_cast<Direction>(i);
  }
  return std::nullopt;
}

// Lenient read: a field that is missing, not a number or not finite yields the fallback instead of
// an error.
double numberOr(const JsonValue& record, std::string_view key, double fallback) {
  const JsonValue* v = record.find(key);
  return v != nullptr && v->isNumber() && std::isfinite(v->number()) ? v->number() : fallback;
}

}  // namespace

std::string_view wolfStateName(WolfState state) noexcept { return kWolfStateNames[static_cast<std::size_t>(state)]; }

// With a limit of 16, a route of 20 tiles first loses its goal (19 left) and is then cut to 16. An
// empty route stays empty, and a route of one tile becomes empty.
std::vector<Tile> routeShortOfGoal(const std::vector<Tile>& route, std::optional<std::size_t> limit) {
  std::vector<Tile> out(route.begin(), route.empty() ? route.end() : route.end() - 1);
  if (limit && out.size() > *limit) out.resize(*limit);
  return out;
}

// World, planner and colonists are kept as references and must outlive the pack. The random source
// may be null, in which case there are no daily spawns and no bites land.
WolfPack::WolfPack(Parts parts)
    : world_(parts.world), planner_(parts.planner), colonists_(parts.colonists), random_(parts.random),
      getDay_(std::move(parts.getDay)), getPhase_(std::move(parts.getPhase)), isFixedLit_(std::move(parts.isFixedLit)),
      onWolfSpawn_(std::move(parts.onWolfSpawn)) {}

bool WolfPack::isNight() const { return getPhase_().phase == Phase::Night; }

// Light matters only at night: by day, or without the callback, every tile counts as dark.
bool WolfPack::isLit(Tile t) const { return night_ && isFixedLit_ && isFixedLit_(t.x, t.y); }

// The callback runs after the wolf is stored, so it sees the id and state the pack holds. The
// returned reference points into the vector and stops being valid once another wolf is added or
// one before it is removed.
Wolf& WolfPack::spawnWolf(double x, double y, std::optional<Direction> edge, WolfState state) {
  Wolf wolf;
  wolf.id = nextId_++;
  wolf.x = x;
  wolf.y = y;
  wolf.edge = edge;
  wolf.state = state;
  wolves_.push_back(std::move(wolf));
  if (onWolfSpawn_) onWolfSpawn_(wolves_.back());
  return wolves_.back();
}

void WolfPack::removeWolf(double id) {
  std::erase_if(wolves_, [id](const Wolf& w) { return w.id == id; });
}

Wolf* WolfPack::wolfById(double id) noexcept {
  for (Wolf& w : wolves_) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

Colonist* WolfPack::colonistById(double id) noexcept {
  for (Colonist& c : colonists_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

bool WolfPack::hasActiveWolf() const noexcept {
  return std::any_of(wolves_.begin(), wolves_.end(), [](const Wolf& w) { return w.state != WolfState::Leaving; });
}

// Builds the warning from the first wolf in the list that is not leaving, and returns nullopt when
// there is none.
std::optional<Threat> WolfPack::threat() const {
  for (const Wolf& w : wolves_) {
    if (w.state == WolfState::Leaving) continue;
    Direction edge = Direction::North;
    if (w.edge) {
      edge = *w.edge;
    } else {
      const Tile t = w.tile();
      // The slots must follow the numeric order of Direction, since the index is cast to it. On a
      // 40 by 40 map, a wolf at (10, 20) gives 20, 29, 19, 10, so the last slot wins; on a tie the
      // earlier slot stays.
      const std::array<std::int32_t, 4> distances = {t.y, world_.width() - 1 - t.x, world_.height() - 1 - t.y, t.x};
      for (std::size_t i = 1; i < distances.size(); ++i) {
        if (distances[i] < distances[static_cast<std::size_t>(edge)]) edge = static_cast<Direction>(i);
      }
    }
    return Threat{edge, "A wolf is prowling from the " + std::string(kDirectionNames[static_cast<std::size_t>(edge)]) + "!"};
  }
  return std::nullopt;
}

void WolfPack::tick(double dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0)) return;
  night_ = isNight();
  const double day = getDay_();
  // The day is marked as rolled before the conditions are tested, so a day on which they fail gets
  // no second roll. Several days passing between ticks still give one roll.
  if (day > lastRollDay_) {
    lastRollDay_ = day;
    if (!pendingSpawn_ && day >= kFirstWolfDay && !colonists_.empty() && !hasActiveWolf() && random_ != nullptr) {
      const double r = random_->next();
      // The second number is drawn only after a success. Draws of 0.2 and 0.5 schedule a spawn 150
      // time units ahead, while a first draw of 0.25 or more schedules nothing.
      if (r < kDailySpawnChance) pendingSpawn_ = random_->next() * kSpawnDelaySpan;
    }
  }
  if (pendingSpawn_) {
    *pendingSpawn_ -= dt;
    if (*pendingSpawn_ <= 0) {
      // Cleared before the attempt, so a spawn that finds no place is dropped and not retried on
      // the next tick.
      pendingSpawn_.reset();
      spawnFromEdge();
    }
  }
  // Removing a wolf shifts the vector, so the loop walks a copy of the ids and looks each wolf up
  // afresh. A wolf spawned just above is included and moves in this same tick.
  std::vector<double> ids;
  ids.reserve(wolves_.size());
  for (const Wolf& w : wolves_) ids.push_back(w.id);
  for (const double id : ids) {
    Wolf* wolf = wolfById(id);
    if (wolf != nullptr && update(*wolf, dt)) removeWolf(id);
  }
}

bool WolfPack::reachesAnyColonist(Tile from) {
  for (const Colonist& c : colonists_) {
    if (planner_.sharedPortalGraph().findPath(from, c.tile()).found) return true;
  }
  return false;
}

// Hands the edge scan the mean position of the colonists. The division needs at least one
// colonist, which spawnFromEdge checks before calling.
std::optional<Tile> WolfPack::searchEdge(Direction edge, bool requireReach) {
  double sx = 0;
  double sy = 0;
  for (const Colonist& c : colonists_) {
    sx += c.x;
    sy += c.y;
  }
  const double n = static_cast<double>(colonists_.size());
  int budget = kReachChecksPerSearch;
  return scanEdge(world_, edge, sx / n, sy / n, [&](Tile t) {
    if (!requireReach) return true;
    // Once the budget is spent, each further tile is refused, so the scan of this edge ends
    // without a spot.
    if (budget <= 0) return false;
    --budget;
    return reachesAnyColonist(t);
  });
}

// Returns null without a random source, without colonists, or while a wolf that is not leaving is
// still around.
Wolf* WolfPack::spawnFromEdge() {
  if (random_ == nullptr || colonists_.empty() || hasActiveWolf()) return nullptr;
  std::vector<Direction> edges;
  for (const Direction d : {Direction::North, Direction::East, Direction::South, Direction::West}) {
    if (world_.oceanEdge() != d) edges.push_back(d);
  }
  // A random edge is tried first and the others follow in circular order. With three edges and a
  // draw of 0.7, floor(2.1) starts at index 2, then come 0 and 1.
  const auto start = static_cast<std::size_t>(std::floor(random_->next() * static_cast<double>(edges.size())));
  // Every edge is first searched for a tile from which a colonist can be reached; only when all of
  // them fail does a second pass accept a tile without that check. A fully walled colony can
  // therefore still get a wolf.
  for (const bool requireReach : {true, false}) {
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const Direction edge = edges[(start + k) % edges.size()];
      if (const std::optional<Tile> spot = searchEdge(edge, requireReach)) {
        return &spawnWolf(spot->x, spot->y, edge, WolfState::Roaming);
      }
    }
  }
  return nullptr;
}

// Node by node at the wolf's own speed, without floor or wear factors. A wolf never steps onto a tile
// that is no longer walkable (a wall finished or a gate closed since it planned): it stops there, drops
// the path and plans again at once.
bool WolfPack::follow(Wolf& wolf, double dt, bool avoidLit) {
  if (!wolf.path) return false;
  // Distance available in this tick: speed 9 with a step of 0.05 gives 0.45 tiles. What is left
  // after reaching one node carries over to the next.
  double budget = wolf.speed * dt;
  const std::vector<Tile>& path = *wolf.path;
  while (budget > 0 && static_cast<std::size_t>(wolf.pathIndex) < path.size()) {
    const Tile next = path[static_cast<std::size_t>(wolf.pathIndex)];
    // A tile the wolf already stands on skips the walkability and light checks, so it can still
    // move off a tile that was blocked or lit beneath it.
    const bool onNext = std::fabs(wolf.x - next.x) <= kPathTolerance && std::fabs(wolf.y - next.y) <= kPathTolerance;
    if (!onNext && !isWalkable(world_, next.x, next.y)) {
      wolf.path.reset();
      wolf.pathIndex = 0;
      wolf.repathCd = 0;
      return true;
    }
    // The wolf waits in front of a lit tile with its path kept. This returns false because nothing
    // was dropped.
    if (avoidLit && !onNext && isLit(next)) return false;
    const double dx = next.x - wolf.x;
    const double dy = next.y - wolf.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= budget + kPathTolerance) {
      wolf.x = next.x;
      wolf.y = next.y;
      ++wolf.pathIndex;
      budget -= distance;
    } else {
      const double share = budget / distance;
      wolf.x = wolf.x + dx * share;
      wolf.y = wolf.y + dy * share;
      budget = 0;
    }
  }
  // At the end the wolf is set exactly on the last tile and the path is dropped, which makes
  // hasPathLeft false and prompts new planning in the callers.
  if (static_cast<std::size_t>(wolf.pathIndex) >= path.size()) {
    if (!path.empty()) {
      wolf.x = path.back().x;
      wolf.y = path.back().y;
    }
    wolf.path.reset();
    wolf.pathIndex = 0;
  }
  return false;
}

bool WolfPack::update(Wolf& wolf, double dt) {
  wolf.lifetime += dt;
  if (wolf.state == WolfState::Leaving) {
    // A way out closed under its feet: it looks for another, and goes at once when there is none.
    if (follow(wolf, dt, false)) return !leave(wolf);
    // No path left means the border tile has been reached, so the wolf is removed.
    return !wolf.hasPathLeft();
  }
  // Applies in every state but Leaving. When leave finds no way out, the negated result removes
  // the wolf in this tick.
  if (wolf.lifetime > kWolfLifetime || colonists_.empty()) return !leave(wolf);
  const std::int32_t sense = night_ ? kNightSense : kDaySense;
  const Tile here = wolf.tile();
  std::vector<Colonist*> inRange;
  for (Colonist& c : colonists_) {
    if (chebyshevDistance(here, c.tile()) <= sense) inRange.push_back(&c);
  }
  // Tested before the sense range: a lurking wolf does not react to colonists coming close, and
  // only lurk itself can return it to hunting.
  if (wolf.state == WolfState::Lurking) {
    lurk(wolf, dt);
    return wolf.state == WolfState::Leaving && !wolf.path;
  }
  if (inRange.empty()) {
    roam(wolf, dt);
    // Leaving without a path means leave failed inside roam, so the wolf goes now instead of
    // lingering for another tick.
    return wolf.state == WolfState::Leaving && !wolf.path;
  }
  Colonist* target = chooseTarget(wolf, dt, inRange);
  // Colonists are near but none can be reached. The wolf stands still and its patience runs out,
  // after more than 30 by day or 15 by night, whereupon it starts to lurk.
  if (target == nullptr) {
    wolf.targetId.reset();
    wolf.path.reset();
    wolf.pathIndex = 0;
    wolf.state = WolfState::Hunting;
    wolf.unreachableTime += dt;
    if (wolf.unreachableTime > (night_ ? kNightGiveUp : kDayGiveUp)) {
      wolf.state = WolfState::Lurking;
      wolf.unreachableTime = 0;
      wolf.lurkTime = 0;
      // At zero, the first lurk update looks for a route at once instead of waiting out the
      // interval.
      wolf.lurkCd = 0;
      wolf.lurkVersion = world_.version();
    }
    return false;
  }
  wolf.unreachableTime = 0;
  const Tile prey = target->tile();
  // This must come before the attack test, since distance 0 would also pass as adjacent. The wolf
  // steps aside first, and neither bites nor runs down its bite cooldown in this tick.
  if (here == prey) {
    // Off the colonist's own tile: the first free cardinal neighbour, else the first walkable one.
    std::optional<Tile> free;
    std::optional<Tile> walkable;
    for (const Tile d : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
      const Tile n{here.x + d.x, here.y + d.y};
      if (!isWalkable(world_, n.x, n.y)) continue;
      if (!walkable) walkable = n;
      bool taken = false;
      for (const Colonist& c : colonists_) taken = taken || (&c != target && c.tile() == n);
      if (!taken && !free) free = n;
    }
    const std::optional<Tile> step = free ? free : walkable;
    if (step) {
      wolf.state = WolfState::Hunting;
      wolf.path.reset();
      wolf.pathIndex = 0;
      const double dx = step->x - wolf.x;
      const double dy = step->y - wolf.y;
      const double distance = std::sqrt(dx * dx + dy * dy);
      const double budget = wolf.speed * dt;
      if (distance <= budget) {
        wolf.x = step->x;
        wolf.y = step->y;
      } else {
        wolf.x = wolf.x + dx * (budget / distance);
        wolf.y = wolf.y + dy * (budget / distance);
      }
    }
    return false;
  }
  // Chebyshev distance, so a diagonal neighbour can be bitten too.
  if (chebyshevDistance(here, prey) <= 1) {
    wolf.state = WolfState::Attacking;
    // The cooldown runs only while the wolf is beside its prey, so a new wolf bites on its first
    // adjacent tick. It is set anew and not added to, so any overshoot is lost: with steps of 0.4,
    // bites come every 1.6 and not every 1.5.
    wolf.attackCooldown -= dt;
    if (wolf.attackCooldown <= 0) {
      wolf.attackCooldown = kBiteInterval;
      bite(*target);
    }
    return false;
  }
  wolf.state = WolfState::Hunting;
  follow(wolf, dt, true);
  return false;
}

// Keeps the current target while its path and cooldown last, and otherwise plans afresh. Returns
// null when nobody in range can be reached.
Colonist* WolfPack::chooseTarget(Wolf& wolf, double dt, const std::vector<Colonist*>& inRange) {
  wolf.repathCd -= dt;
  if (wolf.targetId) {
    // All three conditions are needed: a vanished target, a finished path or an expired cooldown
    // each force a new choice. The kept target is looked up among all colonists, so it may have
    // just left sense range.
    if (Colonist* current = colonistById(*wolf.targetId); current != nullptr && wolf.hasPathLeft() && wolf.repathCd > 0) {
      return current;
    }
  }
  const Tile here = wolf.tile();
  std::vector<Colonist*> order = inRange;
  // Colonists on dark tiles come before those on lit ones, whatever the distance; within each
  // group the nearer comes first. The stable sort keeps the colonists' list order on ties.
  std::stable_sort(order.begin(), order.end(), [&](const Colonist* a, const Colonist* b) {
    const bool litA = isLit(a->tile());
    const bool litB = isLit(b->tile());
    if (litA != litB) return !litA;
    return manhattan(here, a->tile()) < manhattan(here, b->tile());
  });
  TileSearchOptions options;
  options.maxRadius = kHuntRadius;
  options.maxExpansions = kHuntExpansions;
  // The first colonist in this order with a route wins, even if a later one has a shorter walk.
  // The portal graph is asked only when the bounded tile search fails.
  for (Colonist* c : order) {
    PathResult route = planner_.findTilePath(here, c->tile(), options);
    if (!route.found) route = planner_.sharedPortalGraph().findPath(here, c->tile());
    if (!route.found) continue;
    wolf.targetId = c->id;
    adoptPath(wolf, routeShortOfGoal(route.path));
    wolf.repathCd = kRepathCooldown;
    return c;
  }
  return nullptr;
}

void WolfPack::roam(Wolf& wolf, double dt) {
  wolf.state = WolfState::Roaming;
  wolf.targetId.reset();
  // A wolf halted before a lit tile still has its path, so its patience is reset here and it does
  // not give up while it waits.
  if (wolf.hasPathLeft()) {
    wolf.unreachableTime = 0;
    follow(wolf, dt, true);
    return;
  }
  wolf.repathCd -= dt;
  // Limits planning to one attempt per cooldown, since a failed attempt can cost both a portal
  // search and a tile search.
  if (wolf.repathCd <= 0) {
    wolf.repathCd = kRepathCooldown;
    if (planRoamLeg(wolf)) {
      wolf.unreachableTime = 0;
      follow(wolf, dt, true);
      return;
    }
  }
  wolf.unreachableTime += dt;
  // The order matters: leave runs only once patience is spent, and a successful call has already
  // set the state and the way out.
  if (wolf.unreachableTime > (night_ ? kNightGiveUp : kDayGiveUp) && !leave(wolf)) {
    wolf.state = WolfState::Leaving;
    wolf.path.reset();
  }
}

// Plans one short leg towards the nearest colonist, so the next leg can aim afresh at wherever the
// colonists are by then. Without a through route it heads for a walkable tile in that direction.
// Returns false when neither works.
bool WolfPack::planRoamLeg(Wolf& wolf) {
  const Tile here = wolf.tile();
  const Colonist* nearest = nullptr;
  for (const Colonist& c : colonists_) {
    if (nearest == nullptr || manhattan(here, c.tile()) < manhattan(here, nearest->tile())) nearest = &c;
  }
  if (nearest == nullptr) return false;
  const Tile goal = nearest->tile();
  if (const PathResult route = planner_.sharedPortalGraph().findPath(here, goal); route.found) {
    return adoptPath(wolf, routeShortOfGoal(route.path, kRoamLeg));
  }
  const double dx = goal.x - here.x;
  const double dy = goal.y - here.y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  if (distance < 1) return false;
  Tile aim = goal;
  if (distance >= kRoamWaypoint) {
    // A point 16 tiles along the straight line to the goal. From (0, 0) towards (30, 40) the
    // distance is 50, so the offsets 9.6 and 12.8 round to (10, 13).
    aim = {toInt32(jsRound(here.x + dx / distance * kRoamWaypoint)), toInt32(jsRound(here.y + dy / distance * kRoamWaypoint))};
  }
  std::optional<Tile> waypoint;
  // Searches square rings outward from the aim, so a tile on a nearer ring always wins; ring 0 is
  // the aim itself and ring 4 the last.
  for (std::int32_t r = 0; r <= kWaypointRings && !waypoint; ++r) {
    for (std::int32_t y = aim.y - r; y <= aim.y + r && !waypoint; ++y) {
      for (std::int32_t x = aim.x - r; x <= aim.x + r; ++x) {
        // Skips the inside of the square, which the smaller rings have already covered.
        if (y != aim.y - r && y != aim.y + r && x != aim.x - r && x != aim.x + r) continue;
        const Tile t{x, y};
        if (t != here && world_.inBounds(x, y) && isWalkable(world_, x, y)) {
          waypoint = t;
          break;
        }
      }
    }
  }
  if (!waypoint) return false;
  TileSearchOptions options;
  options.maxRadius = kRoamRadius;
  options.maxExpansions = kRoamExpansions;
  PathResult route = planner_.findTilePath(here, *waypoint, options);
  if (!route.found) return false;
  if (route.path.size() > kRoamLeg) route.path.resize(kRoamLeg);
  return adoptPath(wolf, std::move(route.path));
}

// Waits for a way in to open and leaves when the time is up. On success the wolf turns to hunting
// with its path already set.
void WolfPack::lurk(Wolf& wolf, double dt) {
  wolf.lurkTime += dt;
  if (wolf.lurkTime > (night_ ? kNightLurk : kDayLurk)) {
    if (!leave(wolf)) {
      wolf.state = WolfState::Leaving;
      wolf.path.reset();
    }
    return;
  }
  wolf.lurkCd -= dt;
  // Looks again every 2 time units, or immediately when the world's version has changed, so a
  // newly opened way in is noticed on the next update.
  if (wolf.lurkCd > 0 && wolf.lurkVersion == world_.version()) return;
  wolf.lurkCd = kLurkRecheck;
  wolf.lurkVersion = world_.version();
  const Tile here = wolf.tile();
  std::vector<Colonist*> order;
  for (Colonist& c : colonists_) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [&](const Colonist* a, const Colonist* b) {
    return manhattan(here, a->tile()) < manhattan(here, b->tile());
  });
  // Considers every colonist at any distance, nearest first and regardless of light, and takes the
  // first with a route.
  for (Colonist* c : order) {
    const PathResult route = planner_.sharedPortalGraph().findPath(here, c->tile());
    if (!route.found) continue;
    wolf.state = WolfState::Hunting;
    wolf.targetId = c->id;
    wolf.lurkTime = 0;
    adoptPath(wolf, routeShortOfGoal(route.path));
    wolf.repathCd = kRepathCooldown;
    return;
  }
}

// Sends the wolf to the closest walkable border tile by Manhattan distance. The state becomes
// Leaving even when this returns false, and callers rely on that to remove the wolf.
bool WolfPack::leave(Wolf& wolf) {
  wolf.state = WolfState::Leaving;
  wolf.targetId.reset();
  wolf.unreachableTime = 0;
  const Tile here = wolf.tile();
  const std::int32_t w = world_.width();
  const std::int32_t h = world_.height();
  std::optional<Tile> best;
  const auto consider = [&](Tile t) {
    if (!isWalkable(world_, t.x, t.y)) return;
    if (!best || manhattan(here, t) < manhattan(here, *best)) best = t;
  };
  for (std::int32_t x = 0; x < w; ++x) {
    consider({x, 0});
    consider({x, h - 1});
  }
  for (std::int32_t y = 0; y < h; ++y) {
    consider({0, y});
    consider({w - 1, y});
  }
  wolf.path.reset();
  wolf.pathIndex = 0;
  // Only the one best tile is tried; if it has no route, no other border tile is considered.
  if (!best) return false;
  TileSearchOptions options;
  options.maxExpansions = kLeaveExpansions;
  PathResult route = planner_.findTilePath(here, *best, options);
  if (!route.found) return false;
  return adoptPath(wolf, std::move(route.path));
}

void WolfPack::bite(Colonist& c) {
  if (random_ == nullptr) return;
  const double r = random_->next();
  // Dodge lowers the hit chance directly: with a dodge of 0.15 the chance is 0.5, so a draw of 0.6
  // misses. The draw is made before the outcome is known, so a miss uses up a random number too.
  if (r >= kBiteHitChance - dodge(c)) return;
  // Health stops at 0, and the death cause is written only when this bite brings it there.
  // Removing the dead is not done here.
  c.health = jsMax(0, c.health - kBiteDamage);
  if (c.health <= 0) c.deathCause = "mauled";
}

// The keys must match those restore reads. Speed is not written, so a loaded wolf has the default
// speed.
void WolfPack::dump(JsonWriter& writer) const {
  writer.beginObject();
  writer.key("nextId").number(nextId_);
  writer.key("lastRollDay").number(lastRollDay_);
  writer.key("pendingSpawn").numberOrNull(pendingSpawn_);
  writer.key("wolves").beginArray();
  for (const Wolf& w : wolves_) {
    writer.beginObject();
    writer.key("id").number(w.id);
    writer.key("x").number(w.x).key("y").number(w.y);
    writer.key("hp").number(w.hp).key("maxHp").number(w.maxHp);
    writer.key("state").string(wolfStateName(w.state));
    writer.key("edge");
    if (w.edge) {
      writer.string(kDirectionNames[static_cast<std::size_t>(*w.edge)]);
    } else {
      writer.null();
    }
    writer.key("targetId").numberOrNull(w.targetId);
    writer.key("path");
    if (w.path) {
      writer.beginArray();
      for (const Tile& t : *w.path) writer.beginObject().key("x").number(t.x).key("y").number(t.y).endObject();
      writer.endArray();
    } else {
      writer.null();
    }
    writer.key("pathIndex").number(w.pathIndex);
    writer.key("attackCooldown").number(w.attackCooldown);
    writer.key("unreachableTime").number(w.unreachableTime);
    writer.key("lurkTime").number(w.lurkTime);
    writer.key("lifetime").number(w.lifetime);
    writer.endObject();
  }
  writer.endArray();
  if (killed_ > 0) writer.key("killed").number(killed_);
  writer.endObject();
}

void WolfPack::restore(const JsonValue& record) {
  // The old pack is cleared before any check, so a throw below leaves it empty or partly filled. A
  // null record simply means no wolves.
  reset();
  if (record.isNull()) return;
  saved::object(record, "wolves");
  nextId_ = numberOr(record, "nextId", 1);
  // The upper bound is the largest whole number up to which a double holds every integer exactly;
  // beyond it, counting up by one could repeat an id. The negated test also catches NaN.
  if (!(nextId_ >= 1) || nextId_ > 9007199254740991.0) throw GameError("Invalid save: wolves.nextId must be a whole number of at least 1");
  nextId_ = std::floor(nextId_);
  lastRollDay_ = numberOr(record, "lastRollDay", 0);
  killed_ = jsMax(0, numberOr(record, "killed", 0));
  if (const JsonValue* pending = record.find("pendingSpawn"); pending != nullptr && pending->isNumber() && std::isfinite(pending->number())) {
    pendingSpawn_ = pending->number();
  }
  const JsonValue* list = record.find("wolves");
  if (list == nullptr || list->isNull()) return;
  saved::array(*list, "wolves.wolves");
  for (std::size_t i = 0; i < list->items().size(); ++i) {
    const std::string at = "wolves.wolves[" + std::to_string(i) + "]";
    const JsonValue& item = saved::object(list->items()[i], at);
    Wolf w;
    const JsonValue* id = item.find("id");
    if (id == nullptr) throw GameError("Invalid save: " + at + ".id is missing");
    w.id = saved::wholeNumber(*id, at + ".id", 1, 9007199254740991.0);
    for (const Wolf& other : wolves_) {
      if (other.id == w.id) throw GameError("Invalid save: " + at + ".id must be unique, " + formatJsNumber(w.id) + " repeats");
    }
    static const JsonValue kMissing;
    const JsonValue* x = item.find("x");
    const JsonValue* y = item.find("y");
    // Tile centres lie on whole coordinates, so a tile reaches half a unit to each side. In a
    // world 40 wide, 39.5 passes this range, and the tile check below then rejects it if rounding
    // carries it off the grid.
    w.x = saved::number(x != nullptr ? *x : kMissing, at + ".x", -0.5, world_.width() - 0.5);
    w.y = saved::number(y != nullptr ? *y : kMissing, at + ".y", -0.5, world_.height() - 0.5);
    if (!world_.inBounds(w.tile().x, w.tile().y)) throw GameError("Invalid save: " + at + " stands outside the world");
    w.hp = numberOr(item, "hp", kWolfHealth);
    w.maxHp = numberOr(item, "maxHp", kWolfHealth);
    // A wolf saved without a state is taken to be hunting.
    w.state = WolfState::Hunting;
    if (const JsonValue* state = item.find("state"); state != nullptr && !state->isNull()) {
      const std::optional<WolfState> known = state->isString() ? wolfStateFrom(state->string()) : std::nullopt;
      if (!known) throw GameError("Invalid save: " + at + ".state must be one of roaming, hunting, attacking, lurking, leaving");
      w.state = *known;
    }
    if (const JsonValue* edge = item.find("edge"); edge != nullptr && !edge->isNull()) {
      const std::optional<Direction> known = edge->isString() ? edgeFrom(edge->string()) : std::nullopt;
      if (!known) throw GameError("Invalid save: " + at + ".edge must be north, east, south, west or null");
      w.edge = known;
    }
    // A target naming nobody is kept: the wolf replaces a vanished target in its next update.
    if (const JsonValue* target = item.find("targetId"); target != nullptr && target->isNumber() && std::isfinite(target->number())) {
      w.targetId = target->number();
    }
    if (const JsonValue* path = item.find("path"); path != nullptr && !path->isNull()) {
      saved::array(*path, at + ".path");
      std::vector<Tile> tiles;
      for (std::size_t k = 0; k < path->items().size(); ++k) {
        const std::string tileAt = at + ".path[" + std::to_string(k) + "]";
        const JsonValue& t = saved::object(path->items()[k], tileAt);
        const JsonValue* tx = t.find("x");
        const JsonValue* ty = t.find("y");
        tiles.push_back({static_cast<std::int32_t>(saved::wholeNumber(tx != nullptr ? *tx : kMissing, tileAt + ".x", 0, world_.width() - 1)),
                         static_cast<std::int32_t>(saved::wholeNumber(ty != nullptr ? *ty : kMissing, tileAt + ".y", 0, world_.height() - 1))});
      }
      w.path = std::move(tiles);
    }
    const double pathIndex = numberOr(item, "pathIndex", 0);
    // An empty path counts as no path, so its index is neither checked nor used.
    if (w.path && w.path->empty()) w.path.reset();
    if (w.path) {
      // With a path of 3 tiles only 0, 1 and 2 pass. An index equal to the size is refused, since
      // follow drops a path as soon as it is finished.
      if (std::floor(pathIndex) != pathIndex || pathIndex < 0 || pathIndex >= static_cast<double>(w.path->size())) {
        throw GameError("Invalid save: " + at + ".pathIndex must be a whole number inside its path");
      }
      w.pathIndex = static_cast<std::int32_t>(pathIndex);
    }
    w.attackCooldown = numberOr(item, "attackCooldown", 0);
    w.unreachableTime = numberOr(item, "unreachableTime", 0);
    w.lurkTime = numberOr(item, "lurkTime", 0);
    w.lifetime = numberOr(item, "lifetime", 0);
    // The counter stays above every restored wolf, so a new wolf never takes a live wolf's id.
    if (nextId_ <= w.id) nextId_ = w.id + 1;
    wolves_.push_back(std::move(w));
  }
}

// Returns every saved field to its starting value. The night flag is left alone because the next
// tick sets it.
void WolfPack::reset() {
  wolves_.clear();
  nextId_ = 1;
  lastRollDay_ = 0;
  pendingSpawn_.reset();
  killed_ = 0;
}

}  // namespace kelmarn
