/*
 * Walks colonists along their paths and carries goods between piles and storage zones by means of
 * errands: a target tile, a kind and a few named fields. startErrand plans the route and sets
 * Walking, moveColonists advances it, and resolveArrivals looks for colonists that are Idle but
 * still hold an errand, then runs the handler registered for its kind. Picking up and delivering
 * are separate errands: the restock and pile-pickup handlers only fill the carry, and triggerHauls
 * later sends an idle carrier to a zone. wander and stepAside deal with colonists that have
 * neither job nor errand.
 */
#include "engine/colonists/behaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/colonists/spots.h"
#include "engine/core/js_math.h"
#include "engine/economy/work.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Caps the search made when a colonist has stopped short of its errand's tile.
constexpr std::int64_t kArrivalReplanExpansions = 20000;
constexpr std::int32_t kWanderReach = 16;
constexpr int kWanderTries = 6;
constexpr std::int32_t kRescueRadius = 8;
constexpr std::int32_t kStepAsideRadius = 4;

std::int32_t manhattan(Tile a, Tile b) noexcept { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

bool isTravellingState(ActivityState s) noexcept {
  return s == ActivityState::Moving || s == ActivityState::Walking || s == ActivityState::Wandering;
}

}  // namespace

// A failed plan clears the errand, including one held before the call, but leaves the state and
// path as they were. The fields travel with the errand so that its handler can read them on
// arrival.
bool startErrand(PathPlanner& planner, Colonist& c, std::string kind, Tile tile,
                 std::vector<std::pair<std::string, JsonValue>> fields) {
  PathResult result = planner.planPath(c.tile(), tile);
  if (!result.found) {
    c.errand.reset();
    return false;
  }
  c.errand = Errand{std::move(kind), tile.x, tile.y, std::move(fields)};
  adoptPath(c, std::move(result.path));
  c.state = ActivityState::Walking;
  return true;
}

// Tries the tiles in list order, so the caller's order is the preference and not the walking
// distance. Kind and fields are copied for each attempt because startErrand consumes its
// arguments. An empty list returns false and leaves the colonist untouched.
bool startErrandToFirst(PathPlanner& planner, Colonist& c, const std::string& kind, const std::vector<Tile>& tiles,
                        const std::vector<std::pair<std::string, JsonValue>>& fields) {
  for (const Tile& t : tiles) {
    if (startErrand(planner, c, kind, t, fields)) return true;
  }
  return false;
}

// Only the errand is dropped, not the path: a colonist with route left walks on as Moving, one
// without becomes Idle. States other than Walking are kept.
void endErrand(Colonist& c) {
  c.errand.reset();
  if (c.state == ActivityState::Walking) c.state = c.path ? ActivityState::Moving : ActivityState::Idle;
}

void moveColonists(std::vector<Colonist>& colonists, double dt, const WalkableSurface& land, WornGround* wear) {
  for (Colonist& c : colonists) {
    if (!isTravellingState(c.state)) continue;
    // A travelling state needs a path; without one the colonist falls back to Idle, where new work
    // can reach it.
    if (!c.path) {
      c.state = ActivityState::Idle;
      continue;
    }
    const double budget = stepBudget(c.speed, dt, c.state == ActivityState::Wandering);
    if (stepAlongPath(c, budget, &land, wear)) c.stop();
  }
}

ColonistErrands::ColonistErrands(World& world, PathPlanner& planner, std::vector<Colonist>& colonists, Storage& storage,
                                 GroundPiles& piles, std::function<bool()> isNight)
    : world_(world), planner_(planner), colonists_(colonists), storage_(storage), piles_(piles),
      isNight_(std::move(isNight)) {
  // The handlers capture this, so they are valid only while the object stays where it was
  // constructed. The keys must match the kinds passed to startErrand, as an errand of an unknown
  // kind simply ends on arrival.
  resolvers_["haul"] = [this](Colonist& c, const Errand& e) { arriveHaul(c, e); };
  resolvers_["restock"] = [this](Colonist& c, const Errand& e) { arriveRestock(c, e); };
  resolvers_["pile-pickup"] = [this](Colonist& c, const Errand& e) { arrivePilePickup(c, e); };
}

void ColonistErrands::resolveArrivals() {
  for (Colonist& c : colonists_) {
    if (!c.errand || c.state != ActivityState::Idle) continue;
    const Tile target{c.errand->tx, c.errand->ty};
    // Idle away from the target means the walk ended early. A new route puts the colonist back to
    // Walking, and arrival is checked again on a later call; with no route the errand is given up.
    if (!(c.tile() == target)) {
      TileSearchOptions options;
      options.maxExpansions = kArrivalReplanExpansions;
      PathResult result = planner_.findTilePath(c.tile(), target, options);
      if (result.found) {
        adoptPath(c, std::move(result.path));
        c.state = ActivityState::Walking;
      } else {
        endErrand(c);
      }
      continue;
    }
    // The errand is copied and ended before its handler runs. The handler may start another
    // errand, as arrivePilePickup does, and ending the old one afterwards would wipe the new one.
    const Errand errand = *c.errand;
    endErrand(c);
    const auto handler = resolvers_.find(errand.kind);
    if (handler != resolvers_.end()) handler->second(c, errand);
  }
}

void ColonistErrands::arriveHaul(Colonist& c, const Errand& e) {
  StorageZone* zone = nullptr;
  if (const std::optional<double> id = e.number("zoneId")) zone = storage_.zoneById(*id);
  // The zone chosen at departure may be gone by now, so the first remaining zone takes the goods.
  if (zone == nullptr) zone = storage_.firstZone();
  // With every zone gone the goods stay carried.
  if (zone == nullptr) return;
  depositFrom(zone->store, c.carry);
  if (afterDeposit_) afterDeposit_(c, *zone);
}

bool ColonistErrands::someZoneAccepts(Tile from, Good good) {
  return storage_.nearestAcceptingZone(from, good) != nullptr;
}

void ColonistErrands::triggerHauls() {
  // Cleared for everyone first, so the flag tells only what this pass found: an idle carrier whose
  // goods no zone accepts.
  for (Colonist& c : colonists_) c.stuck = false;
  for (Colonist& c : colonists_) {
    if (c.jobId || c.errand || c.isHeld() || c.state != ActivityState::Idle || c.carry.isEmpty()) continue;
    StorageZone* zone = nullptr;
    // The first carried good with an accepting zone decides the destination. With wood and stone
    // in the carry and only stone accepted anywhere, the stone's zone is chosen.
    for (const Good g : kAllGoods) {
      if (zone != nullptr || c.carry.amountOf(g) <= 0) continue;
      zone = storage_.nearestAcceptingZone(c.tile(), g);
    }
    if (zone == nullptr) {
      c.stuck = true;
      continue;
    }
    const Tile stand = storage_.standTileIn(*zone, occupiedTileKeys(colonists_, &c));
    startErrand(planner_, c, "haul", stand, {{"zoneId", JsonValue::makeNumber(zone->id)}});
  }
}

// Sends free haulers with empty hands to fetch goods lying in the wrong zone. The list is read
// once per pass; colonists later in the loop see the errands just given to earlier ones and avoid
// those zones.
void ColonistErrands::restock() {
  const std::vector<MisplacedGoods> misplaced = storage_.misplacedGoods();
  if (misplaced.empty()) return;
  const bool night = isNight_();
  for (Colonist& c : colonists_) {
    if (c.jobId || c.errand || c.isHeld() || c.isOffDuty() || !mayWorkNow(c, night) ||
        c.workPriorities[kHaulingWork] == 0 || c.state != ActivityState::Idle || !c.carry.isEmpty()) {
      continue;
    }
    const TileKeys occupied = occupiedTileKeys(colonists_, &c);
    const MisplacedGoods* best = nullptr;
    Tile bestStand{0, 0};
    for (const MisplacedGoods& m : misplaced) {
      bool served = false;
      for (const Colonist& o : colonists_) {
        // The match is on the zone alone and not on the good, so a zone has one restocker on the
        // way at a time even when it holds several misplaced goods.
        served = served || (o.errand && o.errand->kind == "restock" && o.errand->number("sourceZoneId") == m.zoneId);
      }
      if (served || !someZoneAccepts(c.tile(), m.type)) continue;
      StorageZone* source = storage_.zoneById(m.zoneId);
      if (source == nullptr) continue;
      const Tile stand = storage_.standTileIn(*source, occupied);
      // Nearest stand tile wins, and the lower zone id breaks a tie: at 5 tiles each, zone 3 beats
      // zone 7. Two goods of one zone keep the one listed first.
      if (best == nullptr || manhattan(c.tile(), stand) < manhattan(c.tile(), bestStand) ||
          (manhattan(c.tile(), stand) == manhattan(c.tile(), bestStand) && m.zoneId < best->zoneId)) {
        best = &m;
        bestStand = stand;
      }
    }
    if (best == nullptr) continue;
    startErrand(planner_, c, "restock", bestStand,
                {{"sourceZoneId", JsonValue::makeNumber(best->zoneId)},
                 {"type", JsonValue::makeString(std::string(goodKey(best->type)))}});
  }
}

void ColonistErrands::arriveRestock(Colonist& c, const Errand& e) {
  const std::optional<double> zoneId = e.number("sourceZoneId");
  const std::optional<std::string> type = e.text("type");
  StorageZone* source = zoneId ? storage_.zoneById(*zoneId) : nullptr;
  const std::optional<Good> good = type ? goodFromKey(*type) : std::nullopt;
  // Nothing was reserved during the walk, so the zone and its stock are looked up anew here.
  if (source == nullptr || !good) return;
  // Whole units only: 25 of free weight at 10 a unit gives 2.
  const double fits = std::floor(c.carry.freeWeight() / goodInfo(*good).unitWeight);
  const double held = source->store.amountOf(*good);
  const double wanted = fits < held ? fits : held;
  if (!(wanted > 0)) return;
  // Only what the store really gave up enters the carry, so the total amount stays the same.
  const double taken = source->store.discard(*good, wanted);
  // Food leaves the zone spoiling and oldest first, and enters the carry as fresh.
  if (isFood(*good)) {
    c.carry.food().addCohort(*good, taken);
  } else {
    c.carry.addMaterial(*good, taken);
  }
}

// Tries just the best pile: when it cannot be reached the result is false, and no second choice is
// planned.
bool ColonistErrands::sendToNextPile(Colonist& c) {
  const Tile from = c.tile();
  const GroundPile* best = nullptr;
  for (const GroundPile& p : piles_.piles()) {
    // A pile is skipped when not even one unit of it would fit.
    if (p.qty <= 0 || goodInfo(p.material).unitWeight > c.carry.freeWeight()) continue;
    bool targeted = false;
    for (const Colonist& o : colonists_) {
      targeted = targeted || (&o != &c && o.errand && o.errand->kind == "pile-pickup" && o.errand->number("pileId") == p.id);
    }
    if (targeted) continue;
    // With no zones at all, piles are still gathered and the goods stay carried. Once a zone
    // exists, one must accept the material.
    if (!storage_.zones().empty() && !someZoneAccepts(from, p.material)) continue;
    const Tile at{p.x, p.y};
    if (best == nullptr || manhattan(from, at) < manhattan(from, {best->x, best->y}) ||
        (manhattan(from, at) == manhattan(from, {best->x, best->y}) && p.id < best->id)) {
      best = &p;
    }
  }
  if (best == nullptr) return false;
  return startErrand(planner_, c, "pile-pickup", {best->x, best->y}, {{"pileId", JsonValue::makeNumber(best->id)}});
}

// Serves only colonists whose hauling priority equals the given level. Unlike restock, it also
// takes those who are wandering, since the new path replaces their stroll.
void ColonistErrands::pilePickup(int level) {
  if (piles_.piles().empty()) return;
  const bool night = isNight_();
  for (Colonist& c : colonists_) {
    if (c.jobId || c.errand || c.isBusy() || c.isOffDuty() || !mayWorkNow(c, night) ||
        c.workPriorities[kHaulingWork] != level ||
        (c.state != ActivityState::Idle && c.state != ActivityState::Wandering) || !c.carry.isEmpty()) {
      continue;
    }
    sendToNextPile(c);
  }
}

void ColonistErrands::arrivePilePickup(Colonist& c, const Errand& e) {
  const std::optional<double> id = e.number("pileId");
  GroundPile* pile = id ? piles_.pileById(*id) : nullptr;
  if (pile == nullptr) return;
  const Good material = pile->material;
  const double loaded = loadIntoCarry(c.carry, material, pile->qty);
  piles_.takeFromPile(*id, loaded);
  // With room left, the colonist goes on to another pile before delivering, so one carry can hold
  // several materials.
  if (!c.carry.isFull()) sendToNextPile(c);
}

void wander(std::vector<Colonist>& colonists, double dt, PathPlanner& planner, const World& world,
            SeededRandom& random) {
  for (Colonist& c : colonists) {
    if (c.jobId || c.errand || c.isHeld() || c.state != ActivityState::Idle || !c.carry.isEmpty()) continue;
    if (c.wanderPause > 0) {
      // Stops at 0: a save reads a negative pause back as 0, so one left below 0 would not survive a reload
      // byte for byte (the pause ends the same either way).
      c.wanderPause = jsMax(0, c.wanderPause - dt);
      continue;
    }
    bool moved = false;
    const Tile from = c.tile();
    for (int attempt = 0; attempt < kWanderTries && !moved; ++attempt) {
      const auto dx = static_cast<std::int32_t>(randomInt(random, -kWanderReach, kWanderReach));
      const auto dy = static_cast<std::int32_t>(randomInt(random, -kWanderReach, kWanderReach));
      const Tile to{from.x + dx, from.y + dy};
      // A zero offset or a blocked tile still uses up one of the six tries.
      if ((dx == 0 && dy == 0) || !isWalkable(world, to.x, to.y)) continue;
      TileSearchOptions options;
      // The radius is twice the reach, 32 tiles, which leaves room for detours around obstacles.
      options.maxRadius = 2 * kWanderReach;
      options.maxExpansions = 800;
      PathResult result = planner.findTilePath(from, to, options);
      if (!result.found) continue;
      adoptPath(c, std::move(result.path));
      c.state = ActivityState::Wandering;
      moved = true;
    }
    // The pause is set as the walk begins but runs down only once the colonist is Idle again.
    // After six failed tries it is 1, so the searches are not repeated on every step.
    c.wanderPause = moved ? randomInt(random, 3, 9) : 1;
  }
}

// Works in two passes: colonists on tiles that cannot be walked are first put straight onto a
// walkable one, then idle colonists sharing a tile are spread out on foot.
void stepAside(std::vector<Colonist>& colonists, PathPlanner& planner, const World& world) {
  TileKeys rescued;
  for (Colonist& c : colonists) {
    const Tile here = c.tile();
    if (isWalkable(world, here.x, here.y)) continue;
    std::optional<Tile> free;
    std::optional<Tile> any;
    for (const Tile& t : tileRings(here.x, here.y, kRescueRadius)) {
      if (t == here || !isWalkable(world, t.x, t.y)) continue;
      // Kept as a fallback: when every walkable tile in range has already received a rescued
      // colonist, sharing one is better than staying stuck.
      if (!any) any = t;
      if (!rescued.count({t.x, t.y})) {
        free = t;
        break;
      }
    }
    const std::optional<Tile> to = free ? free : any;
    if (!to) continue;
    c.x = to->x;
    c.y = to->y;
    rescued.insert({to->x, to->y});
    c.stop();
    c.errand.reset();
  }
  const auto settled = [](const Colonist& c) {
    return c.state == ActivityState::Idle && !c.jobId && !c.errand && !c.path;
  };
  TileKeys claimed;
  for (const Colonist& c : colonists) {
    // Travellers claim their destination and not the tile they are passing over; busy colonists
    // standing still claim their own.
    if (!c.isTravelling() && !settled(c)) claimed.insert({c.tile().x, c.tile().y});
    if (c.errand) {
      claimed.insert({c.errand->tx, c.errand->ty});
    } else if (c.path && !c.path->empty()) {
      claimed.insert({c.path->back().x, c.path->back().y});
    }
  }
  for (Colonist& c : colonists) {
    if (!settled(c)) continue;
    const Tile here = c.tile();
    // The first settled colonist in list order keeps an unclaimed tile. Of two idle on the same
    // tile, the second is the one that walks off.
    if (!claimed.count({here.x, here.y})) {
      claimed.insert({here.x, here.y});
      continue;
    }
    bool moved = false;
    for (const Tile& t : tileRings(here.x, here.y, kStepAsideRadius)) {
      if (t == here || claimed.count({t.x, t.y}) || !isWalkable(world, t.x, t.y)) continue;
      TileSearchOptions options;
      options.maxRadius = kStepAsideRadius;
      options.maxExpansions = 256;
      PathResult result = planner.findTilePath(here, t, options);
      if (!result.found) continue;
      adoptPath(c, std::move(result.path));
      c.state = ActivityState::Moving;
      // Claimed at once, so the next colonist in this loop does not pick the same tile.
      claimed.insert({t.x, t.y});
      moved = true;
      break;
    }
    if (!moved) claimed.insert({here.x, here.y});
  }
}

}  // namespace kelmarn
