#pragma once
// The fights colonists put up against wolves, run as the simulation step "combat". Each step it advances
// the wolf pack (which bites), reports the health the bites took, decides for every colonist whether a
// wolf engages it and whether it fights or falls back to the home flag (by its stance), moves and strikes
// for it, and removes slain wolves with their killer named.
//
// It owns, for this session only (never saved), each colonist's strike and re-plan timers, the
// (wolf, colonist) pairs already announced and each wolf's last wounder. It writes the colonists'
// `combat`, `inCombat`, position, path, state, skills and attributes, the wolves' health, and the held
// weapon's durability through `wearWeapon`.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/calendar.h"
#include "engine/core/random.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/torches.h"
#include "engine/navigation/path_planner.h"
#include "engine/threats/combat_rules.h"
#include "engine/threats/wolves.h"

namespace kelmarn {

// What a fight tells the rest of the session, in the order it happens.
struct CombatHooks {
  std::function<void(Colonist&, double amount)> onColonistDamage;
  std::function<void(Wolf&, double amount)> onWolfDamage;
  std::function<void(Colonist&, const std::optional<HeldWeapon>&, Wolf&, bool hit, double damage)> onAttack;
  std::function<void(Colonist&, const HeldWeapon&, double amount)> onWeaponDamage;
  std::function<void(Colonist&, const HeldWeapon&)> onWeaponBroken;
  std::function<void(Colonist&, Wolf&)> onColonistAttacked;
  std::function<void(Wolf&, Colonist*)> onWolfKilled;
};

class Combat {
 public:
  // The weapon a colonist holds (none when it holds none); the session answers it from the weapon records.
  using WeaponOf = std::function<std::optional<HeldWeapon>(const Colonist&)>;
  // Lowers the held weapon's durability by the amount (not below 0); answers the durability left.
  using WearWeapon = std::function<double(const Colonist&, const HeldWeapon&, double amount)>;

  struct Parts {
    World& world;
    PathPlanner& planner;
    std::vector<Colonist>& colonists;
    WolfPack& pack;
    JobQueue& queue;
    SeededRandom& random;
    std::function<PhaseRecord()> getPhase;
    std::function<LightTier(const Colonist&)> lightTier;
    std::function<Tile()> homeFlag;
    WeaponOf weaponOf;
    WearWeapon wearWeapon;
    CombatHooks hooks;
  };

  explicit Combat(Parts parts);

  void tick(double dt);

  // The wolf a colonist should face now, or none.
  Wolf* chooseWolf(const Colonist& c);

 private:
  struct Timers {
    double strike = 0;
    double replan = 0;
  };

  void endCombat(Colonist& c);
  void engage(Colonist& c, Wolf& wolf, double dt);
  void flee(Colonist& c, double dt);
  void fight(Colonist& c, Wolf& wolf, double dt);
  void approach(Colonist& c, Tile target, double dt);
  void strike(Colonist& c, const std::optional<HeldWeapon>& weapon, Wolf& wolf, double dt);
  std::optional<Tile> strikingTile(const Colonist& c, Tile wolf, std::int32_t distance) const;
  std::optional<HeldWeapon> weaponOf(const Colonist& c) const;
  void removeSlain();

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  WolfPack& pack_;
  JobQueue& queue_;
  SeededRandom& random_;
  std::function<PhaseRecord()> getPhase_;
  std::function<LightTier(const Colonist&)> lightTier_;
  std::function<Tile()> homeFlag_;
  WeaponOf weaponOf_;
  WearWeapon wearWeapon_;
  CombatHooks hooks_;
  std::map<double, Timers> timers_;
  std::set<std::pair<double, double>> announced_;
  std::map<double, double> lastWounder_;
};

}  // namespace kelmarn
