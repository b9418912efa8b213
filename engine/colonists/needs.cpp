/*
 * Moves each colonist's hunger, cold, tiredness and health on by a time step and sends the hungry
 * or cold ones off on errands. The ticks of Hunger and Cold raise a meter and, past a threshold,
 * start an errand through the planner; the matching resolver does the work on arrival, and a stock
 * errand may then start a second leg. Between the two, the errand's fields carry the zone id, fire
 * tile and leg. Health reads the meters the other steps write and erases the dead from the shared
 * vector, so a reference to a colonist must not be kept across its tick.
 */
#include "engine/colonists/needs.h"

#include <algorithm>
#include <cmath>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/spots.h"
#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

constexpr double kHungerPerSecond = 1;
// At 1 hunger per second the next meal is due 60 s after a spoiling one, against 100 s after a
// fresh one.
constexpr double kSpoilingMealHunger = 40;
constexpr double kColdRise = 1;
// Twice the rise, so a minute out in the cold takes half a minute by a fire to undo.
constexpr double kColdFall = 2;
// Cold shifts this by the colonist's coldJitter when it decides who seeks a fire; Health uses it
// unshifted as the limit below which health recovers.
constexpr double kSeeksWarmth = 30;
constexpr double kLeavesJob = 60;
constexpr double kFreezing = 250;
constexpr double kExhausted = 90;
constexpr std::int32_t kWarmCentreDistance = 3;
constexpr std::int32_t kWarmPeerDistance = 2;

// Errands a very hungry colonist drops in order to eat. Kinds not listed, such as "warm" and
// "stock", are left to run their course.
const std::set<std::string> kHaulingKinds = {"haul", "build", "restock", "fire-stock", "torch-stock"};

bool idleOrWandering(const Colonist& c) noexcept {
  return c.state == ActivityState::Idle || c.state == ActivityState::Wandering;
}

// The wood that fits in a carry, never below 0 (a carry loaded past its limit has no room).
double woodThatFits(const Carry& carry) noexcept {
  // A free weight of -2 counts as 0 and gives 0 wood; the floor keeps part units out of the load.
  return std::floor(std::max(0.0, carry.freeWeight()) / goodInfo(Good::Wood).unitWeight);
}

}  // namespace

// The caller must already have taken the meal out of its store. Hunger is set, not reduced, so 180
// and 300 both end at the same value. The hook runs while the colonist still has its former state,
// and path and errand are left alone so that settleAfterPause can pick them up again.
void eatMeal(Colonist& c, FoodStage stage, const ColonistHook& onEat) {
  c.hunger = stage == FoodStage::Spoiling ? kSpoilingMealHunger : 0;
  if (onEat) onEat(c);
  c.state = ActivityState::Eating;
  c.eatRemaining = kMealSeconds;
}

void settleAfterPause(Colonist& c) {
  c.state = c.path ? (c.errand ? ActivityState::Walking : ActivityState::Moving) : ActivityState::Idle;
}

// Gives nothing unless both coordinates are whole numbers below a million in size, so x = 3.5 is
// refused. The comparisons are written negated so that NaN fails them too, and the bound keeps the
// casts to 32 bits within range.
std::optional<Tile> errandFireTile(const Errand& e) {
  for (const auto& [key, value] : e.fields) {
    if (key != "fire" || !value.isObject()) continue;
    const JsonValue* x = value.find("x");
    const JsonValue* y = value.find("y");
    if (x == nullptr || y == nullptr || !x->isNumber() || !y->isNumber()) return std::nullopt;
    const double tx = x->number();
    const double ty = y->number();
    if (!(std::abs(tx) < 1e6) || !(std::abs(ty) < 1e6) || std::floor(tx) != tx || std::floor(ty) != ty) return std::nullopt;
    return Tile{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
  }
  return std::nullopt;
}

// Must write the same "x" and "y" keys that errandFireTile reads back.
JsonValue tileValue(Tile t) {
  return JsonValue::makeObject({{"x", JsonValue::makeNumber(t.x)}, {"y", JsonValue::makeNumber(t.y)}});
}

Hunger::Hunger(std::vector<Colonist>& colonists, Storage& storage, PathPlanner& planner, ColonistHook onEat,
               ColonistHook releaseJobForEat)
    : colonists_(colonists), storage_(storage), planner_(planner), onEat_(std::move(onEat)),
      releaseJobForEat_(std::move(releaseJobForEat)) {}

void Hunger::tick(double dt) {
  for (std::size_t i = colonists_.size(); i-- > 0;) {
    Colonist& c = colonists_[i];
    // Hunger grows during sleep and meals as well, so a colonist gets up from a fresh 3 s meal at
    // a hunger of about 3.
    c.hunger += kHungerPerSecond * dt;
    if (c.state == ActivityState::Sleeping) continue;
    if (c.state == ActivityState::Eating) {
      c.eatRemaining -= dt;
      if (c.eatRemaining <= 0) {
        c.eatRemaining = 0;
        settleAfterPause(c);
      }
      continue;
    }
    if (c.hunger < kHungry) continue;
    if (c.carry.total() > 0) {
      // Carried food comes first and is eaten on the spot, whatever job, errand or fight the
      // colonist is in; only the walk to storage below depends on those.
      if (const std::optional<FoodStage> stage = c.carry.takeMeal()) {
        eatMeal(c, *stage, onEat_);
        continue;
      }
    }
    if (c.inCombat || !(storage_.food() > 0) || (c.errand && c.errand->kind == "eat")) continue;
    // Between 100 and 200 a busy colonist carries on. From 200 it gives up its job or hauling
    // errand, and since the check below reads both afresh, it can set out for food in the same
    // tick.
    if (c.hunger >= kVeryHungry) {
      if (c.jobId) {
        releaseJobForEat_(c);
      } else if (c.errand && kHaulingKinds.count(c.errand->kind)) {
        c.errand.reset();
        c.stop();
      }
    }
    if (c.jobId || c.errand || !idleOrWandering(c)) continue;
    StorageZone* zone = storage_.nearestZoneWith(c.tile(), std::nullopt);
    if (zone == nullptr) continue;
    const Tile stand = storage_.standTileIn(*zone, occupiedTileKeys(colonists_, &c));
    // The errand holds the zone's id, not the pointer, because the zone may be gone by the time
    // the colonist arrives.
    startErrand(planner_, c, "eat", stand, {{"zoneId", JsonValue::makeNumber(zone->id)}});
  }
}

// If the last meal went while the colonist was walking, takeMeal gives nothing and hunger and
// state stay as they were.
void Hunger::eatResolver(Colonist& c, const Errand& e) {
  StorageZone* zone = nullptr;
  if (const std::optional<double> id = e.number("zoneId")) zone = storage_.zoneById(*id);
  if (zone == nullptr) zone = storage_.firstZone();
  if (zone == nullptr) return;
  if (const std::optional<FoodStage> stage = zone->store.takeMeal()) eatMeal(c, *stage, onEat_);
}

void Hunger::eatIfHungry(Colonist& c, StorageZone& zone) {
  if (c.hunger < kHungry) return;
  if (const std::optional<FoodStage> stage = zone.store.takeMeal()) eatMeal(c, *stage, onEat_);
}

Cold::Cold(std::vector<Colonist>& colonists, Fires& fires, std::function<Season()> getSeason, World& world,
           PathPlanner& planner, ColonistHook releaseJobForWarm, Storage& storage)
    : colonists_(colonists), fires_(fires), getSeason_(std::move(getSeason)), world_(world), planner_(planner),
      releaseJobForWarm_(std::move(releaseJobForWarm)), storage_(storage) {}

void Cold::tick(double dt) {
  const bool winter = getSeason_() == Season::Winter;
  // Fires that some errand already names, whatever its kind. It is filled before the walk and
  // added to by startStock, so two cold colonists in one tick don't both set out to stock the same
  // fire.
  std::set<std::pair<std::int32_t, std::int32_t>> serviced;
  bool anyKept = false;
  if (winter) {
    for (const Colonist& c : colonists_) {
      if (!c.errand) continue;
      if (const std::optional<Tile> t = errandFireTile(*c.errand)) serviced.insert({t->x, t->y});
    }
    for (const Fire& f : fires_.fires()) anyKept = anyKept || f.keepStocked;
  }
  const bool woodStored = winter && storage_.amountOf(Good::Wood) > 0;
  for (std::size_t i = colonists_.size(); i-- > 0;) {
    Colonist& c = colonists_[i];
    if (!winter) {
      // Outside winter cold falls everywhere, fire or not: 60 is gone after 30 s.
      c.cold = std::max(0.0, c.cold - kColdFall * dt);
      c.warming = false;
      continue;
    }
    const Tile t = c.tile();
    const bool warm = fires_.isWarm(t.x, t.y);
    if (!warm) {
      c.cold += kColdRise * dt;
    } else {
      c.cold = std::max(0.0, c.cold - kColdFall * dt);
    }
    // Warmth is within reach if a fire burns, or if one marked to be kept could be stocked from
    // stored wood. Wood in a colonist's own carry doesn't count here.
    const bool available = fires_.nearestFueledFire(t) != nullptr || (woodStored && anyKept);
    // Stands before the early exits below, so sleepers, eaters and walkers lose the flag too.
    if (c.cold == 0 || !available) c.warming = false;
    if (c.inCombat || c.state == ActivityState::Sleeping || c.state == ActivityState::Eating ||
        c.state == ActivityState::Walking || (c.errand && (c.errand->kind == "warm" || c.errand->kind == "stock")) ||
        c.cold < kSeeksWarmth + c.coldJitter) {
      continue;
    }
    if (warm || !available) continue;
    // A worker holds out longer than an idler: with a jitter of 5 an idler seeks warmth at 35 and
    // a worker leaves its job at 65. The job is tested again after the hook, so the search starts
    // only if it was really released.
    if (c.jobId) {
      if (c.cold < kLeavesJob + c.coldJitter) continue;
      releaseJobForWarm_(c);
    }
    if (!c.jobId && !c.errand && idleOrWandering(c)) seekWarmth(c, serviced);
  }
}

// Prefers a well-fuelled nearest fire, then stocking the nearest kept fire, which may be a
// different one, and falls back on the low fire when stocking can't start.
void Cold::seekWarmth(Colonist& c, std::set<std::pair<std::int32_t, std::int32_t>>& serviced) {
  const Tile t = c.tile();
  const Fire* nearest = fires_.nearestFueledFire(t);
  if (nearest != nullptr && nearest->fuel >= kFireStockThreshold) {
    goWarm(c, *nearest);
    return;
  }
  const Fire* kept = fires_.nearestKeptFire(t);
  if (kept != nullptr && startStock(c, *kept, serviced)) return;
  if (nearest != nullptr) goWarm(c, *nearest);
}

bool Cold::goWarm(Colonist& c, const Fire& fire) {
  std::vector<Tile> tiles = fires_.warmTilesAround(fire);
  // Outermost tiles come first, and the stable sort keeps equally distant ones in the order they
  // were given, so the same situation yields the same choice. The loop below then tries spots
  // until the planner accepts one.
  std::stable_sort(tiles.begin(), tiles.end(),
                   [&fire](Tile a, Tile b) { return chebyshev(a, fire.at) > chebyshev(b, fire.at); });
  const std::vector<Tile> occupied = occupiedTiles(colonists_, &c);
  for (const Tile& spot : spreadOrder(tiles, fire.at, occupied, kWarmCentreDistance, kWarmPeerDistance)) {
    if (startErrand(planner_, c, "warm", spot)) {
      c.warming = true;
      return true;
    }
  }
  return false;
}

// With wood in the carry a single "deliver" leg is enough; otherwise a "load" leg goes to a zone
// first and stockResolver starts the delivery from there.
bool Cold::startStock(Colonist& c, const Fire& fire, std::set<std::pair<std::int32_t, std::int32_t>>& serviced) {
  if (serviced.count({fire.at.x, fire.at.y})) return false;
  bool started = false;
  if (c.carry.amountOf(Good::Wood) > 0) {
    started = startErrandToFirst(planner_, c, "stock", accessTiles(world_, fire.at.x, fire.at.y),
                                 {{"fire", tileValue(fire.at)}, {"leg", JsonValue::makeString("deliver")}});
  } else {
    StorageZone* zone = storage_.nearestZoneWith(c.tile(), Good::Wood);
    if (zone == nullptr) return false;
    const Tile stand = storage_.standTileIn(*zone, occupiedTileKeys(colonists_, &c));
    started = startErrand(planner_, c, "stock", stand,
                          {{"fire", tileValue(fire.at)}, {"leg", JsonValue::makeString("load")},
                           {"zoneId", JsonValue::makeNumber(zone->id)}});
  }
  // Marked only on success, so a colonist that can't get there doesn't keep the next one from
  // trying.
  if (started) serviced.insert({fire.at.x, fire.at.y});
  return started;
}

void Cold::stockResolver(Colonist& c, const Errand& e) {
  const std::optional<Tile> at = errandFireTile(e);
  Fire* fire = at ? fires_.fireAt(at->x, at->y) : nullptr;
  if (fire == nullptr) return;
  const std::optional<std::string> leg = e.text("leg");
  if (leg == "deliver") {
    const double added = fires_.stock(*fire, c.carry.amountOf(Good::Wood));
    // Only what the fire took leaves the carry; any surplus wood stays with the colonist.
    c.carry.takeMaterial(Good::Wood, added);
    if (c.cold > 0) c.warming = true;
    return;
  }
  if (leg != "load") return;
  StorageZone* zone = nullptr;
  if (const std::optional<double> id = e.number("zoneId")) zone = storage_.zoneById(*id);
  if (zone == nullptr) zone = storage_.firstZone();
  if (zone == nullptr) return;
  // Rounded up to whole wood: a fire with room for 9.3 asks for 10, and then the carry's own room
  // sets the limit.
  const double amount = std::min(std::ceil(kFireCapacity - fire->fuel), woodThatFits(c.carry));
  if (!(amount > 0)) return;
  const double taken = zone->store.takeMaterial(Good::Wood, amount);
  if (!(taken > 0)) return;
  c.carry.addMaterial(Good::Wood, taken);
  // If no delivery can start, the wood stays in the carry, and a later startStock goes straight to
  // the "deliver" leg.
  startErrandToFirst(planner_, c, "stock", accessTiles(world_, fire->at.x, fire->at.y),
                     {{"fire", tileValue(fire->at)}, {"leg", JsonValue::makeString("deliver")}});
}

void Cold::reset() {
  for (Colonist& c : colonists_) c.cold = 0;
}

void tickTiredness(std::vector<Colonist>& colonists, double dt) {
  for (std::size_t i = colonists.size(); i-- > 0;) {
    Colonist& c = colonists[i];
    if (c.state == ActivityState::Sleeping) {
      // At rate 1 and quality 0.6 this takes off 0.66 per second, so 60 tiredness needs about 91
      // s.
      c.tiredness -= 1.1 * dt * c.sleepRecoveryRate * c.restQuality;
    } else if (!c.jobId && !c.errand) {
      c.tiredness -= 0.1 * dt * c.sleepRecoveryRate;
    } else {
      c.tiredness += 0.4 * dt;
    }
    c.tiredness = std::clamp(c.tiredness, 0.0, 100.0);
    // The clamp lands on exactly 0, which is what makes this equality test work.
    if (c.duty == "rest-until-rested" && c.tiredness == 0) c.duty = "work";
  }
}

void resetTiredness(std::vector<Colonist>& colonists) {
  for (Colonist& c : colonists) c.tiredness = 0;
}

// Exhaustion is named only when it drains alone: 0.1 from hunger with 0.05 from tiredness is
// "starvation". The last return also names a death at zero health when no drain is running and no
// cause was set.
std::string drainCause(double s, double f, double e) {
  if (s > 0 && f > 0) return "exposure";
  if (f > 0) return "cold";
  if (s > 0) return "starvation";
  if (e > 0) return "exhaustion";
  return "starvation";
}

Health::Health(std::vector<Colonist>& colonists, std::function<double()> getDay, DeathHook onColonistDeath,
               DrainHook onHealthDrainStart, GameOverHook onGameOver)
    : colonists_(colonists), getDay_(std::move(getDay)), onColonistDeath_(std::move(onColonistDeath)),
      onHealthDrainStart_(std::move(onHealthDrainStart)), onGameOver_(std::move(onGameOver)) {}

void Health::tick(double dt) {
  if (gameOver_) return;
  for (std::size_t i = colonists_.size(); i-- > 0;) {
    Colonist& c = colonists_[i];
    // The drains add up: all three together take 0.55 per second, so full health lasts about 182
    // s. Hunger does no harm during sleep.
    const double s = c.hunger >= kStarving && c.state != ActivityState::Sleeping ? 0.1 : 0;
    const double f = c.cold >= kFreezing + c.coldJitter ? 0.4 : 0;
    const double e = c.tiredness >= kExhausted ? 0.05 : 0;
    const std::string cause = drainCause(s, f, e);
    // Without this branch a fed and warm victim would recover a little above 0 and survive.
    if (c.deathCause) {
      // Killed outright: health stays where the blow left it.
    } else if (s + f + e > 0) {
      // The hook fires once per crisis. The flag falls only in the recovery branch, so a colonist
      // that eases to hunger 150 and starves again gives no second warning.
      if (!c.crisisActive) {
        c.crisisActive = true;
        onHealthDrainStart_(c, cause);
      }
      c.health = std::max(0.0, c.health - (s + f + e) * dt);
    } else if (c.hunger < kHungry && c.cold < kSeeksWarmth) {
      c.crisisActive = false;
      // Recovery is faster the worse the health: 0.07 per second near 100, 0.14 at 50 and close to
      // 0.21 near 0.
      const double recovery = 0.07 * (1 + 2 * (1 - c.health / 100));
      c.health = std::min(100.0, c.health + recovery * dt);
    }
    if (c.duty == "rest-until-healed" && c.health == 100) c.duty = "work";
    if (c.health <= 0) {
      const std::string death = c.deathCause ? *c.deathCause : cause;
      c.deathCause = death;
      lastDeathCause_ = death;
      deaths_[death] += 1;
      // The record is moved out and erased before the hook runs, so the hook sees a list without
      // the dead. After the erase c no longer means this colonist and must not be used; the
      // entries that shifted down were already visited.
      Colonist dead = std::move(c);
      colonists_.erase(colonists_.begin() + static_cast<std::ptrdiff_t>(i));
      onColonistDeath_(dead);
    }
  }
  // Flag and day are set before the hook so that it can read them, and the flag stops later ticks,
  // so the hook runs once per game.
  if (colonists_.empty()) {
    gameOver_ = true;
    daysSurvived_ = getDay_();
    onGameOver_();
  }
}

void Health::reset() {
  gameOver_ = false;
  daysSurvived_ = 0;
  lastDeathCause_.reset();
  deaths_.clear();
}

void Health::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("gameOver").boolean(gameOver_);
  w.key("daysSurvived").number(daysSurvived_);
  w.key("lastDeathCause");
  if (lastDeathCause_) {
    w.string(*lastDeathCause_);
  } else {
    w.null();
  }
  // The tally is left out while empty; restore takes a missing one as no deaths.
  if (!deaths_.empty()) {
    w.key("deaths").beginObject();
    for (const auto& [cause, count] : deaths_) w.key(cause).number(count);
    w.endObject();
  }
  w.endObject();
}

void Health::restore(const JsonValue& record) {
  // Clearing first means that an absent record, or any key that is missing or of the wrong type,
  // leaves the starting value.
  reset();
  if (record.isNull()) return;
  saved::object(record, "health");
  const JsonValue* over = record.find("gameOver");
  gameOver_ = over != nullptr && over->isBoolean() && over->boolean();
  if (const JsonValue* days = record.find("daysSurvived"); days != nullptr && days->isNumber()) {
    daysSurvived_ = saved::number(*days, "health.daysSurvived", 0, 1e9);
  }
  // The four causes drainCause can give, plus "mauled", which arrives through a colonist's
  // deathCause. A new cause must be added here too, or its tally is dropped on loading.
  static const std::set<std::string> kCauses = {"starvation", "cold", "exposure", "exhaustion", "mauled"};
  if (const JsonValue* cause = record.find("lastDeathCause"); cause != nullptr && cause->isString()) {
    if (cause->string().size() <= 40) lastDeathCause_ = cause->string();
  }
  if (const JsonValue* deaths = record.find("deaths"); deaths != nullptr && deaths->isObject()) {
    for (const auto& [cause, count] : deaths->members()) {
      if (!kCauses.count(cause) || !count.isNumber()) continue;
      deaths_[cause] = saved::wholeNumber(count, "health.deaths." + cause, 0, 1e9);
    }
  }
}

}  // namespace kelmarn
