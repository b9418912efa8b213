#pragma once
// The night and sleep routine (step "sleep", the first of every simulation step): at bedtime colonists lie
// down in a bed (in winter only a warm one), at the edge of a fire's warmth, near the home flag, or where
// they stand; they wake rested (after at least 40 s), when the day phase begins, once a night from great
// hunger, or from the cold in winter. A colonist that slept and woke during the night is held until
// morning. Keeps no state of its own: every flag lives on the colonist records.
//
// Each colonist's bedtime stagger comes from its own mulberry32 seeded with (id xor 2654435769) as an
// unsigned 32-bit value, never from the session generator, so it is the same every night and every game.

#include <functional>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/calendar.h"
#include "engine/economy/beds.h"
#include "engine/economy/fires.h"

namespace kelmarn {

class PathPlanner;

inline constexpr double kMinimumSleep = 40;
inline constexpr double kNightWorkLimit = 60;

// The colonist's bedtime delay in [0, 10) s.
double bedtimeStagger(double colonistId) noexcept;

class SleepRoutine {
 public:
  using Hook = std::function<void(Colonist&)>;

  SleepRoutine(std::vector<Colonist>& colonists, std::function<PhaseRecord()> getPhase,
               std::function<Season()> getSeason, Fires& fires, World& world, PathPlanner& planner, Beds& beds,
               std::function<Tile()> homeFlag, Hook onSleep, Hook releaseJobForSleep);

  void tick(double dt);
  // Wakes every sleeper and clears the night's records.
  void reset();

 private:
  void recomputeHold(Colonist& c, bool night) const;
  void wake(Colonist& c);
  void fallAsleep(Colonist& c);
  void goToSleep(Colonist& c, bool winter);
  bool isFiresideSpot(const Colonist& c, Tile t, const Fire& fire);
  bool startFiresideErrand(Colonist& c, const Fire& fire);

  std::vector<Colonist>& colonists_;
  std::function<PhaseRecord()> getPhase_;
  std::function<Season()> getSeason_;
  Fires& fires_;
  World& world_;
  PathPlanner& planner_;
  Beds& beds_;
  std::function<Tile()> homeFlag_;
  Hook onSleep_;
  Hook releaseJobForSleep_;
};

}  // namespace kelmarn
