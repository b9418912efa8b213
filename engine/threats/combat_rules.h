#pragma once
// The rules of a fight as plain functions of plain values: what a weapon does in a colonist's hands
// (damage, hit chance, reach and rhythm), how well a colonist dodges a bite, and whether a strike can
// land from where the colonist stands. The combat step and the wolves' bites use them; tests hold them
// to the game's figures.
//
// A weapon is read through HeldWeapon, a copy of the few fields a fight needs. Whatever keeps the weapon
// records answers it; a colonist without one, or with a broken one (durability 0 or less), fights
// bare-handed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/colonists/colonist.h"
#include "engine/navigation/step_rules.h"

namespace kelmarn {

class World;

// The weapon a colonist holds, as a fight reads it. `fullDurability` is the weapon's base durability ×
// its quality's durability factor × 0.85 per repair, worked out by the weapon records.
struct HeldWeapon {
  double id = 0;
  std::string type;     // "quarterstaff", "spear", "shortsword", "bow"
  std::string quality;  // "crude", "sturdy", "fine", "masterwork"
  double durability = 0;
  double fullDurability = 0;
};

// How one weapon type fights; the bare hands are a row of their own.
struct WeaponRules {
  std::string_view type;
  Skill skill;
  double damage;
  std::int32_t reach;
  std::optional<std::int32_t> range;
  double interval;
};

inline constexpr WeaponRules kBareHands{"none", Skill::Unarmed, 2, 1, std::nullopt, 1.5};

// Broken means durability 0 or less.
bool isBroken(const HeldWeapon& weapon) noexcept;
// The weapon's row, or the bare hands for no weapon, a broken one or an unknown type.
const WeaponRules& weaponRules(const std::optional<HeldWeapon>& weapon) noexcept;
// The weapon still usable in a fight (none when missing or broken).
std::optional<HeldWeapon> usableWeapon(const std::optional<HeldWeapon>& weapon);

// 1, 1.15, 1.3, 1.5 by tier.
double tierDamageMultiplier(Tier tier) noexcept;
// 0, 0.1, 0.2, 0.3 by tier.
double tierHitBonus(Tier tier) noexcept;
// 0.85, 1, 1.15, 1.35 by quality; 1 for an unknown one.
double qualityDamageMultiplier(std::string_view quality) noexcept;
// 0.6 + 0.4 × s with s the smoothstep of durability / full durability; 0.6 when the full durability is 0.
double conditionMultiplier(double durability, double fullDurability) noexcept;

// The wolf's bite misses more often against a nimble colonist: max(0, (dexterity − 1) × 0.2).
double dodgeFor(double dexterity) noexcept;
inline double dodge(const Colonist& c) noexcept { return dodgeFor(c.attributes.dexterity); }

// One hit's damage: base × quality × tier × attribute × condition, multiplied in that order. The attribute is
// dexterity for a ranged weapon and strength otherwise.
double strikeDamage(const std::optional<HeldWeapon>& weapon, Tier tier, double strength, double dexterity) noexcept;
double damage(const Colonist& c, const std::optional<HeldWeapon>& weapon) noexcept;

// 0.5 + tier bonus + (dexterity − 1) × 0.2 − evasion − light penalty, clamped to 0.05 … 0.95.
double hitChanceFor(Tier tier, double dexterity, double evasion, double lightPenalty) noexcept;
double hitChance(const Colonist& c, const std::optional<HeldWeapon>& weapon, double evasion, double lightPenalty) noexcept;

// The range of a ranged weapon, else its reach (1 bare-handed).
std::int32_t strikingDistance(const std::optional<HeldWeapon>& weapon) noexcept;
double strikeInterval(const std::optional<HeldWeapon>& weapon) noexcept;
bool isRanged(const std::optional<HeldWeapon>& weapon) noexcept;

// Within striking distance (Chebyshev between the rounded positions), and with a clear line of sight for
// a ranged weapon.
bool canStrike(Tile colonist, const std::optional<HeldWeapon>& weapon, Tile wolf, const World& world);

// The tier of the skill the weapon trains.
Tier weaponTier(const Colonist& c, const std::optional<HeldWeapon>& weapon) noexcept;

}  // namespace kelmarn
