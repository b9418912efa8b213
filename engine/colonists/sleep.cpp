/*
 * Decides on each tick, colonist by colonist, who wakes, who lies down and who is held. Going to
 * bed can take several ticks: goToSleep either calls fallAsleep at once or starts a "sleep"
 * errand, and while sleptThisNight is still false a later tick runs the same choice again from the
 * tile reached. The flags on the colonist carry the night between ticks, so the order of the
 * checks in tick matters: sleepers are dealt with before the daytime clearing, and the clearing
 * before any bedtime rule.
 */
#include "engine/colonists/sleep.h"

#include <algorithm>
#include <cmath>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/needs.h"
#include "engine/colonists/spots.h"
#include "engine/core/js_math.h"
#include "engine/core/random.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

constexpr std::uint32_t kStaggerSalt = 2654435769u;
constexpr double kStaggerSpan = 10;
constexpr double kInBedQuality = 1.1;
constexpr double kGroundQuality = 0.6;
constexpr double kTendingCold = 30;
constexpr std::int32_t kFiresideReach = 4;
// Chebyshev distance, so sleepers 3 apart have two tiles between them.
constexpr std::int32_t kSleepPeerDistance = 3;
constexpr std::int32_t kHomeFlagReach = 6;

bool farFromAll(Tile t, const std::vector<Tile>& occupied, std::int32_t d) {
  for (const Tile& o : occupied) {
    if (chebyshev(t, o) < d) return false;
  }
  return true;
}

}  // namespace

// The id arrives as a double and is brought to 32 bits before the xor. Id 1 gives seed 2654435768
// and id 2 gives 2654435771, so neighbouring ids start different sequences.
double bedtimeStagger(double colonistId) noexcept {
  SeededRandom generator(static_cast<double>(toUint32(colonistId) ^ kStaggerSalt));
  return generator.next() * kStaggerSpan;
}

// The records, fires, world, planner and beds are held by reference and must outlive the routine.
SleepRoutine::SleepRoutine(std::vector<Colonist>& colonists, std::function<PhaseRecord()> getPhase,
                           std::function<Season()> getSeason, Fires& fires, World& world, PathPlanner& planner,
                           Beds& beds, std::function<Tile()> homeFlag, Hook onSleep, Hook releaseJobForSleep)
    : colonists_(colonists), getPhase_(std::move(getPhase)), getSeason_(std::move(getSeason)), fires_(fires),
      world_(world), planner_(planner), beds_(beds), homeFlag_(std::move(homeFlag)), onSleep_(std::move(onSleep)),
      releaseJobForSleep_(std::move(releaseJobForSleep)) {}

// Holds a colonist that has already slept tonight and is awake. One on the night shift is exempt
// while its tiredness is below 60.
void SleepRoutine::recomputeHold(Colonist& c, bool night) const {
  c.nightHold = night && c.state != ActivityState::Sleeping && c.sleptThisNight &&
                (!c.nightShift || c.tiredness >= kNightWorkLimit);
}

// Releases the bed claim before settling the colonist; a sleeper on the ground may have no claim,
// hence the null check.
void SleepRoutine::wake(Colonist& c) {
  if (Bed* bed = beds_.claimedBedFor(c.id)) beds_.releaseClaim(*bed);
  settleAfterPause(c);
}

// Rest quality depends only on the tile: any bed there gives 1.1, bare ground 0.6. Setting
// sleepElapsed to zero makes the minimum sleep count afresh after each waking.
void SleepRoutine::fallAsleep(Colonist& c) {
  const Tile t = c.tile();
  c.restQuality = beds_.bedAt(t.x, t.y) != nullptr ? kInBedQuality : kGroundQuality;
  c.state = ActivityState::Sleeping;
  c.sleepElapsed = 0;
  c.sleptThisNight = true;
}

bool SleepRoutine::isFiresideSpot(const Colonist& c, Tile t, const Fire& fire) {
  if (!fires_.isWarm(t.x, t.y) || fires_.fireCovering(t.x, t.y) != nullptr) return false;
  // The required distance shrinks with a small fire: a warm radius of 3 asks for 3 tiles, a radius
  // of 6 still asks for only 4.
  if (chebyshev(t, fire.at) < std::min(kFiresideReach, warmRadius(fire.fuel))) return false;
  return farFromAll(t, occupiedTiles(colonists_, &c), kSleepPeerDistance);
}

bool SleepRoutine::startFiresideErrand(Colonist& c, const Fire& fire) {
  std::vector<Tile> tiles = fires_.warmTilesAround(fire);
  // Outermost tiles come first, and spreadOrder keeps that order within each of its passes, so the
  // edge of the warmth is tried before tiles nearer the flames.
  std::stable_sort(tiles.begin(), tiles.end(),
                   [&fire](Tile a, Tile b) { return chebyshev(a, fire.at) > chebyshev(b, fire.at); });
  const std::vector<Tile> occupied = occupiedTiles(colonists_, &c);
  const std::int32_t centre = std::min(kFiresideReach, warmRadius(fire.fuel));
  for (const Tile& spot : spreadOrder(tiles, fire.at, occupied, centre, kSleepPeerDistance)) {
    if (startErrand(planner_, c, "sleep", spot)) return true;
  }
  return false;
}

void SleepRoutine::goToSleep(Colonist& c, bool winter) {
  const Tile here = c.tile();
  // 1: a bed (its own, else the nearest free one); in winter only a bed with a warm cell counts.
  Bed* bed = beds_.assignedBedFor(c.id);
  // The search for a free bed runs only when none is assigned. An assigned bed that turns out cold
  // in winter is not replaced by another bed; the choice moves on to the fire.
  if (bed == nullptr) bed = beds_.nearestFreeBed(here, c.id);
  if (bed != nullptr && winter) {
    bool warm = false;
    for (const Tile& cell : Beds::cellsOf(*bed)) warm = warm || fires_.isWarm(cell.x, cell.y);
    if (!warm) bed = nullptr;
  }
  if (bed != nullptr) {
    const Tile centre = Beds::bedCenter(*bed);
    if (here == centre) {
      beds_.claimBed(*bed, c.id);
      fallAsleep(c);
      return;
    }
    // The id is kept so that the bed can be looked up again after startErrand instead of relying
    // on the old pointer. The claim follows a successful start, so a bed that cannot be reached is
    // not claimed here.
    const double bedId = bed->id;
    if (startErrand(planner_, c, "sleep", centre)) {
      if (Bed* claimed = beds_.bedById(bedId)) beds_.claimBed(*claimed, c.id);
      return;
    }
  }
  // A colonist that still has a job or errand skips the fire and the flag and falls asleep where
  // it stands.
  const bool busy = c.jobId.has_value() || c.errand.has_value();
  bool stayHere = false;
  // 2: at the edge of the nearest burning fire's warmth.
  if (!busy && !fires_.fires().empty()) {
    if (const Fire* fire = fires_.nearestFueledFire(here)) {
      if (isFiresideSpot(c, here, *fire)) {
        stayHere = true;
      } else if (startFiresideErrand(c, *fire)) {
        return;
      }
    }
  }
  // 3: near the home flag, away from the others.
  if (!busy && !stayHere) {
    const Tile flag = homeFlag_();
    const std::vector<Tile> occupied = occupiedTiles(colonists_, &c);
    // A colonist already within 6 tiles of the flag and 3 clear of the others stays put. Otherwise
    // the 13 by 13 square around the flag is searched, nearest tiles first.
    if (!(chebyshev(here, flag) <= kHomeFlagReach && farFromAll(here, occupied, kSleepPeerDistance))) {
      std::vector<Tile> spots;
      for (std::int32_t y = flag.y - kHomeFlagReach; y <= flag.y + kHomeFlagReach; ++y) {
        for (std::int32_t x = flag.x - kHomeFlagReach; x <= flag.x + kHomeFlagReach; ++x) {
          if (world_.inBounds(x, y) && isWalkable(world_, x, y) && farFromAll({x, y}, occupied, kSleepPeerDistance)) {
            spots.push_back({x, y});
          }
        }
      }
      std::stable_sort(spots.begin(), spots.end(),
                       [&flag](Tile a, Tile b) { return chebyshev(a, flag) < chebyshev(b, flag); });
      for (const Tile& spot : spots) {
        if (startErrand(planner_, c, "sleep", spot)) return;
      }
    }
  }
  // 4: no crafting stations exist yet, so no one stands at one. 5: where it stands.
  fallAsleep(c);
}

// Hooks called from here must not add or remove colonists, since that would invalidate the loop
// over the vector.
void SleepRoutine::tick(double dt) {
  const PhaseRecord phase = getPhase_();
  const bool night = phase.phase == Phase::Night;
  const bool winter = getSeason_() == Season::Winter;
  for (Colonist& c : colonists_) {
    recomputeHold(c, night);
    if (c.inCombat) continue;
    if (c.rallying) {
      if (c.state == ActivityState::Sleeping) wake(c);
      continue;
    }
    if (c.state == ActivityState::Sleeping) {
      const Tile t = c.tile();
      // hungerRoused stops hunger from waking the same sleeper again tonight. The hold was
      // computed while it was asleep, and so was false, which is why each waking below computes it
      // again.
      if (c.hunger >= kVeryHungry && !c.hungerRoused) {
        wake(c);
        if (c.tiredness > 0) c.hungerRoused = true;
        recomputeHold(c, night);
      } else if (winter && c.cold >= kTendingCold + c.coldJitter && !fires_.isWarm(t.x, t.y)) {
        wake(c);
        c.sleepTending = true;
        recomputeHold(c, night);
      } else {
        c.sleepElapsed += dt;
        // Being rested is not enough before 40 s: with tiredness gone at 25 s, sleep goes on for
        // 15 s more. Morning alone wakes no one, but the day phase does.
        if ((c.tiredness == 0 && c.sleepElapsed >= kMinimumSleep) || phase.phase == Phase::Day) {
          wake(c);
          c.hungerRoused = false;
          recomputeHold(c, night);
        }
      }
      continue;
    }
    if (!night) {
      c.sleptThisNight = false;
      c.sleepTending = false;
      c.hungerRoused = false;
      // Covers a colonist that claimed a bed but was still awake when the night ended.
      if (Bed* bed = beds_.claimedBedFor(c.id)) beds_.releaseClaim(*bed);
      continue;
    }
    if (c.state == ActivityState::Arriving || (c.errand && c.errand->kind == "sleep")) continue;
    const bool free = !c.jobId && !c.errand && c.state == ActivityState::Idle;
    if (winter && c.sleepTending && free) {
      const Tile t = c.tile();
      if (const Fire* fire = fires_.nearestFueledFire(t)) {
        if (isFiresideSpot(c, t, *fire)) {
          c.sleepTending = false;
          fallAsleep(c);
          continue;
        }
        // Someone woken by cold looks for a fireside spot only once its own tile is warm. Until
        // then sleepTending also bars the ordinary return to sleep below.
        if (fires_.isWarm(t.x, t.y) && startFiresideErrand(c, *fire)) continue;
      }
    }
    // Lets a colonist still tired after waking sleep again; one on the night shift may do so only
    // if hunger woke it.
    if (c.sleptThisNight && !c.sleepTending && (!c.nightShift || c.hungerRoused) && c.tiredness > 0 && free) {
      goToSleep(c, winter);
      continue;
    }
    if (!c.sleptThisNight) {
      if (c.nightShift && c.tiredness < kNightWorkLimit) continue;
      if (phase.elapsedInPhase < bedtimeStagger(c.id)) continue;
      if (c.jobId || c.errand) {
        // onSleep_ runs before the release, while the job is still on the record. It may be empty,
        // but releaseJobForSleep_ must be set, because calling an empty std::function throws.
        if (c.jobId && onSleep_) onSleep_(c);
        releaseJobForSleep_(c);
      }
      goToSleep(c, winter);
    }
  }
}

// nightHold is left as it is; the next tick computes it anew.
void SleepRoutine::reset() {
  for (Colonist& c : colonists_) {
    if (c.state == ActivityState::Sleeping) wake(c);
    c.sleepElapsed = 0;
    c.sleptThisNight = false;
    c.sleepTending = false;
    c.hungerRoused = false;
  }
}

}  // namespace kelmarn
