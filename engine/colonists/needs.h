#pragma once
// Needs and vital signs: hunger (and eating), cold (and warming up at a fire or stocking one), tiredness,
// and health (drains, recovery, deaths and the end of the game). Four steps, "hunger", "cold",
// "tiredness" and "health"; each walks the colonist list from its last entry to its first, so health may
// remove a colonist while walking. Hunger, cold and tiredness keep no state of their own beyond the
// colonist records; health owns `gameOver`, `daysSurvived`, `lastDeathCause` and the tally of deaths by
// cause (saved under `health`).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/calendar.h"
#include "engine/core/json_reader.h"
#include "engine/economy/fires.h"
#include "engine/economy/storage.h"

namespace kelmarn {

class JsonWriter;
class PathPlanner;

using ColonistHook = std::function<void(Colonist&)>;

inline constexpr double kHungry = 100;
inline constexpr double kVeryHungry = 200;
inline constexpr double kStarving = 250;
inline constexpr double kMealSeconds = 3;

// Hunger 0 after a fresh unit, 40 after a spoiling one; "eating" for 3 s.
void eatMeal(Colonist& colonist, FoodStage stage, const ColonistHook& onEat);
// "walking" with a path and an errand, "moving" with a path only, else "idle".
void settleAfterPause(Colonist& colonist);

// The fire tile an errand names ("fire": {x, y}), and the value written for it.
std::optional<Tile> errandFireTile(const Errand& errand);
JsonValue tileValue(Tile tile);

class Hunger {
 public:
  Hunger(std::vector<Colonist>& colonists, Storage& storage, PathPlanner& planner, ColonistHook onEat,
         ColonistHook releaseJobForEat);
  void tick(double dt);
  // Arrival of an "eat" errand: a meal from its zone (the first zone if that one is gone; nothing without
  // zones).
  void eatResolver(Colonist& colonist, const Errand& errand);
  // Right after a haul deposit: a hungry hauler eats from the zone it just filled.
  void eatIfHungry(Colonist& colonist, StorageZone& zone);

 private:
  std::vector<Colonist>& colonists_;
  Storage& storage_;
  PathPlanner& planner_;
  ColonistHook onEat_;
  ColonistHook releaseJobForEat_;
};

class Cold {
 public:
  Cold(std::vector<Colonist>& colonists, Fires& fires, std::function<Season()> getSeason, World& world,
       PathPlanner& planner, ColonistHook releaseJobForWarm, Storage& storage);
  void tick(double dt);
  // Arrival of a "stock" errand: load wood at a zone, or put the carried wood into the fire.
  void stockResolver(Colonist& colonist, const Errand& errand);
  void reset();

 private:
  void seekWarmth(Colonist& c, std::set<std::pair<std::int32_t, std::int32_t>>& serviced);
  bool goWarm(Colonist& c, const Fire& fire);
  bool startStock(Colonist& c, const Fire& fire, std::set<std::pair<std::int32_t, std::int32_t>>& serviced);

  std::vector<Colonist>& colonists_;
  Fires& fires_;
  std::function<Season()> getSeason_;
  World& world_;
  PathPlanner& planner_;
  ColonistHook releaseJobForWarm_;
  Storage& storage_;
};

// The step "tiredness": asleep −1.1 × rate × quality per s, idle −0.1 × rate, busy +0.4; 0 … 100.
void tickTiredness(std::vector<Colonist>& colonists, double dt);
void resetTiredness(std::vector<Colonist>& colonists);

// The cause of a drain (s, f, e): both s and f → "exposure", f → "cold", s → "starvation", e →
// "exhaustion", none → "starvation".
std::string drainCause(double starvation, double freezing, double exhaustion);

class Health {
 public:
  using DeathHook = std::function<void(Colonist& dead)>;
  using DrainHook = std::function<void(Colonist&, const std::string& cause)>;
  using GameOverHook = std::function<void()>;

  Health(std::vector<Colonist>& colonists, std::function<double()> getDay, DeathHook onColonistDeath,
         DrainHook onHealthDrainStart, GameOverHook onGameOver);
  void tick(double dt);

  bool gameOver() const noexcept { return gameOver_; }
  double daysSurvived() const noexcept { return daysSurvived_; }
  const std::optional<std::string>& lastDeathCause() const noexcept { return lastDeathCause_; }
  // Deaths by cause, in the order of the causes' names.
  const std::map<std::string, double>& deaths() const noexcept { return deaths_; }

  void reset();
  void dump(JsonWriter& writer) const;
  void restore(const JsonValue& record);

 private:
  std::vector<Colonist>& colonists_;
  std::function<double()> getDay_;
  DeathHook onColonistDeath_;
  DrainHook onHealthDrainStart_;
  GameOverHook onGameOver_;
  bool gameOver_ = false;
  double daysSurvived_ = 0;
  std::optional<std::string> lastDeathCause_;
  std::map<std::string, double> deaths_;
};

}  // namespace kelmarn
