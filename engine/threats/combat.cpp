/*
 * Runs one combat step: the pack moves first, then each colonist is matched with a wolf and falls
 * back to the flag or closes in and strikes, and dead wolves are taken out last. Control passes
 * from tick through chooseWolf and engage into flee or fight; both move a colonist by having the
 * planner give it a path, which later steps check before searching again. The timers carry strike
 * rhythm and search cooldown from step to step until endCombat erases them. Wolf references are
 * held during the colonist loop, so removal has to wait until it is over.
 */
#include "engine/threats/combat.h"

#include "engine/core/js_math.h"
#include "engine/economy/work.h"
#include "engine/navigation/tile_search.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Engagement distances are Chebyshev tiles: up to 12 stance does not matter, from 13 to 24 the
// joining terms in chooseWolf decide.
constexpr std::int32_t kAlwaysEngage = 12;
constexpr std::int32_t kJoinDistance = 24;
constexpr std::int32_t kFleeArrived = 2;
constexpr double kReplanCooldown = 0.5;
constexpr std::int64_t kFleeExpansions = 20000;
constexpr std::int32_t kApproachRadius = 64;
constexpr std::int64_t kApproachExpansions = 4000;
constexpr double kWolfEvasion = 0.1;
constexpr double kTorchPenalty = 0.07;
constexpr double kDarkPenalty = 0.15;
constexpr double kSkillPerHit = 10;

}  // namespace

// The referenced parts must outlive this object. getPhase and homeFlag are called unchecked and
// must be set, while lightTier, weaponOf, wearWeapon and each hook may be empty.
Combat::Combat(Parts parts)
    : world_(parts.world), planner_(parts.planner), colonists_(parts.colonists), pack_(parts.pack), queue_(parts.queue),
      random_(parts.random), getPhase_(std::move(parts.getPhase)), lightTier_(std::move(parts.lightTier)),
      homeFlag_(std::move(parts.homeFlag)), weaponOf_(std::move(parts.weaponOf)),
      wearWeapon_(std::move(parts.wearWeapon)), hooks_(std::move(parts.hooks)) {}

std::optional<HeldWeapon> Combat::weaponOf(const Colonist& c) const {
  return weaponOf_ ? weaponOf_(c) : std::nullopt;
}

void Combat::tick(double dt) {
  // 1: the pack moves and bites; the health each colonist lost is reported after it.
  if (!pack_.wolves().empty()) {
    // Health is copied by index before the pack bites, so the loss is the difference at the same
    // index afterwards; 10 before and 7 after reports 3.
    std::vector<double> before;
    before.reserve(colonists_.size());
    for (const Colonist& c : colonists_) before.push_back(c.health);
    pack_.tick(dt);
    for (std::size_t i = 0; i < colonists_.size() && i < before.size(); ++i) {
      if (colonists_[i].health < before[i] && hooks_.onColonistDamage) {
        hooks_.onColonistDamage(colonists_[i], before[i] - colonists_[i].health);
      }
    }
  } else {
    pack_.tick(dt);
  }
  // A zero, negative or NaN dt ends the step here, after the pack has had its tick, so no timer
  // runs and nobody strikes.
  if (!(dt > 0)) return;
  // 3: the first bite of each wolf on each colonist is announced once while wolves are about.
  for (Wolf& wolf : pack_.wolves()) {
    if (wolf.state != WolfState::Attacking || !wolf.targetId) continue;
    if (!announced_.insert({wolf.id, *wolf.targetId}).second) continue;
    for (Colonist& c : colonists_) {
      if (c.id == *wolf.targetId && hooks_.onColonistAttacked) hooks_.onColonistAttacked(c, wolf);
    }
  }
  // With no active wolf all fights end, and clearing the announced pairs lets the same wolf be
  // announced again later.
  if (!pack_.hasActiveWolf()) {
    announced_.clear();
    lastWounder_.clear();
    for (Colonist& c : colonists_) endCombat(c);
    removeSlain();
    return;
  }
  for (Colonist& c : colonists_) {
    Wolf* wolf = chooseWolf(c);
    // A lurking wolf nobody can strike from where they stand is left alone: work goes on behind the wall.
    if (wolf != nullptr && !(wolf->state == WolfState::Lurking && !canStrike(c.tile(), usableWeapon(weaponOf(c)), wolf->tile(), world_))) {
      engage(c, *wolf, dt);
    } else {
      endCombat(c);
    }
  }
  removeSlain();
}

// Picks the nearest wolf that is not leaving; on equal distance the earlier one in the pack wins.
// At 18 tiles an attacking wolf draws in any colonist who does not flee, but a hunting one holds
// only a colonist already in combat, which keeps a fight from flickering on and off around 12
// tiles.
Wolf* Combat::chooseWolf(const Colonist& c) {
  Wolf* best = nullptr;
  std::int32_t bestDistance = 0;
  const Tile here = c.tile();
  for (Wolf& wolf : pack_.wolves()) {
    if (wolf.state == WolfState::Leaving) continue;
    const std::int32_t d = chebyshevDistance(here, wolf.tile());
    const bool joins = c.stance != "flee" && d <= kJoinDistance &&
                       (wolf.state == WolfState::Attacking || (c.combat.has_value() && wolf.state == WolfState::Hunting));
    if (d > kAlwaysEngage && !joins) continue;
    if (best == nullptr || d < bestDistance) {
      best = &wolf;
      bestDistance = d;
    }
  }
  return best;
}

void Combat::endCombat(Colonist& c) {
  // This runs every step for colonists without a wolf, so the early return is what leaves ordinary
  // work, errands and paths untouched.
  if (!c.combat) return;
  c.combat.reset();
  c.inCombat = false;
  timers_.erase(c.id);
  c.errand.reset();
  c.stop();
}

// Rest and work are dropped before the fight takes over the colonist's movement. The engagement is
// rewritten each step, so it follows a change of wolf or stance.
void Combat::engage(Colonist& c, Wolf& wolf, double dt) {
  if (c.state == ActivityState::Sleeping || c.state == ActivityState::Eating) c.stop();
  if (c.jobId || c.errand) releaseColonist(c, queue_);
  const bool flees = c.stance == "flee";
  c.combat = Colonist::Engagement{wolf.id, flees};
  c.inCombat = true;
  if (flees) {
    flee(c, dt);
  } else {
    fight(c, wolf, dt);
  }
}

void Combat::flee(Colonist& c, double dt) {
  const Tile flag = homeFlag_();
  if (chebyshevDistance(c.tile(), flag) <= kFleeArrived) {
    c.stop();
    return;
  }
  Timers& timers = timers_[c.id];
  // The timer starts at 0, so the first search happens at once; later ones wait out the cooldown
  // even if the last search failed, which bounds the cost of an unreachable flag.
  timers.replan -= dt;
  if (c.path || timers.replan > 0) return;
  std::optional<Tile> goal = flag;
  if (!isWalkable(world_, flag.x, flag.y)) goal = firstAccessTile(world_, flag.x, flag.y);
  if (goal) {
    TileSearchOptions options;
    options.maxExpansions = kFleeExpansions;
    if (planner_.planAndAdopt(c, *goal, options)) c.state = ActivityState::Moving;
  }
  timers.replan = kReplanCooldown;
}

// Scans the square around the wolf, 5 by 5 for a reach of 2, for the free walkable tile nearest
// the colonist. Its own tile counts at distance 0, so a colonist already well placed stays put.
// Other ties go to the lowest y, then the lowest x. Whether the tile can be reached is left to the
// planner.
std::optional<Tile> Combat::strikingTile(const Colonist& c, Tile wolf, std::int32_t distance) const {
  std::vector<Tile> taken;
  for (const Colonist& other : colonists_) {
    if (&other == &c) continue;
    taken.push_back(other.tile());
    // The end of another colonist's path counts as taken too, so two fighters do not head for the
    // same tile.
    if (other.path && !other.path->empty()) taken.push_back(other.path->back());
  }
  const Tile here = c.tile();
  std::optional<Tile> best;
  std::int32_t bestDistance = 0;
  for (std::int32_t y = wolf.y - distance; y <= wolf.y + distance; ++y) {
    for (std::int32_t x = wolf.x - distance; x <= wolf.x + distance; ++x) {
      const Tile t{x, y};
      if (t == wolf || !world_.inBounds(x, y) || !isWalkable(world_, x, y)) continue;
      bool occupied = false;
      for (const Tile& o : taken) occupied = occupied || o == t;
      if (occupied) continue;
      const std::int32_t d = chebyshevDistance(here, t);
      if (!best || d < bestDistance) {
        best = t;
        bestDistance = d;
      }
    }
  }
  return best;
}

// Ranged fighters strike from wherever they have range and sight, and otherwise head for the wolf;
// melee fighters each claim a tile around it. With no free tile, melee falls back to the ranged
// scheme. Zeroing the strike timer while walking makes the first blow fall on arrival.
void Combat::fight(Colonist& c, Wolf& wolf, double dt) {
  const std::optional<HeldWeapon> weapon = usableWeapon(weaponOf(c));
  Timers& timers = timers_[c.id];
  const Tile wolfTile = wolf.tile();
  const auto strikeOrApproach = [&] {
    if (canStrike(c.tile(), weapon, wolfTile, world_)) {
      c.stop();
      strike(c, weapon, wolf, dt);
    } else {
      timers.strike = 0;
      approach(c, wolfTile, dt);
    }
  };
  if (isRanged(weapon)) {
    strikeOrApproach();
    return;
  }
  const std::optional<Tile> spot = strikingTile(c, wolfTile, strikingDistance(weapon));
  if (!spot) {
    strikeOrApproach();
    return;
  }
  if (c.tile() == *spot) {
    c.stop();
    timers.replan = 0;
    strike(c, weapon, wolf, dt);
    return;
  }
  timers.strike = 0;
  approach(c, *spot, dt);
}

void Combat::approach(Colonist& c, Tile target, double dt) {
  Timers& timers = timers_[c.id];
  timers.replan -= dt;
  // A moving wolf changes the target, so the old path is followed until the cooldown allows a new
  // search.
  const bool onCourse = c.path && !c.path->empty() && c.path->back() == target;
  if (onCourse || timers.replan > 0) return;
  TileSearchOptions options;
  options.maxRadius = kApproachRadius;
  options.maxExpansions = kApproachExpansions;
  if (planner_.planAndAdopt(c, target, options)) c.state = ActivityState::Moving;
  timers.replan = kReplanCooldown;
}

// Strikes once the timer runs out, then waits a full interval; time overshot is not carried over.
// Night lowers the chance by light: a beginner of dexterity 1 in the dark has 0.5 − 0.1 − 0.15 =
// 0.25.
void Combat::strike(Colonist& c, const std::optional<HeldWeapon>& weapon, Wolf& wolf, double dt) {
  Timers& timers = timers_[c.id];
  timers.strike -= dt;
  if (timers.strike > 0) return;
  double penalty = 0;
  if (getPhase_().phase == Phase::Night) {
    const LightTier tier = lightTier_ ? lightTier_(c) : LightTier::Dark;
    penalty = tier == LightTier::Fixed ? 0 : (tier == LightTier::Torch ? kTorchPenalty : kDarkPenalty);
  }
  const double chance = hitChance(c, weapon, kWolfEvasion, penalty);
  const bool hit = random_.next() < chance;
  double dealt = 0;
  if (hit) {
    // Damage is worked out before the skill and attribute grow, so a hit never profits from its
    // own training. The amount reported is not cut to the health left: 12 against 3 health still
    // reports 12.
    dealt = damage(c, weapon);
    wolf.hp = jsMax(0, wolf.hp - dealt);
    c.skills[static_cast<std::size_t>(weaponRules(weapon).skill)] += kSkillPerHit;
    gainAttribute(isRanged(weapon) ? c.attributes.dexterity : c.attributes.strength);
  }
  timers.strike = strikeInterval(weapon);
  if (hooks_.onAttack) hooks_.onAttack(c, weapon, wolf, hit, dealt);
  if (hit && dealt > 0) {
    if (hooks_.onWolfDamage) hooks_.onWolfDamage(wolf, dealt);
    lastWounder_[wolf.id] = c.id;
  }
  // Only hits wear the weapon. Once it breaks, usableWeapon yields none on the next step and the
  // colonist fights bare-handed.
  if (hit && weapon && wearWeapon_) {
    const double left = wearWeapon_(c, *weapon, 1);
    if (hooks_.onWeaponDamage) hooks_.onWeaponDamage(c, *weapon, 1);
    if (!(left > 0) && hooks_.onWeaponBroken) hooks_.onWeaponBroken(c, *weapon);
  }
}

// Ids are gathered first because removal changes the list being walked. The hook runs before
// removal, while the wolf still exists, and gets a null killer when no wounder is on record.
void Combat::removeSlain() {
  std::vector<double> slain;
  for (const Wolf& wolf : pack_.wolves()) {
    if (wolf.hp <= 0) slain.push_back(wolf.id);
  }
  for (const double id : slain) {
    Wolf* wolf = pack_.wolfById(id);
    Colonist* killer = nullptr;
    if (const auto credit = lastWounder_.find(id); credit != lastWounder_.end()) {
      for (Colonist& c : colonists_) {
        if (c.id == credit->second) killer = &c;
      }
    }
    if (wolf != nullptr && hooks_.onWolfKilled) hooks_.onWolfKilled(*wolf, killer);
    lastWounder_.erase(id);
    std::erase_if(announced_, [id](const auto& pair) { return pair.first == id; });
    pack_.removeWolf(id);
  }
}

}  // namespace kelmarn
