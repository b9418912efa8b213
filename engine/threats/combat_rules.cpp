/*
 * Turns a held weapon and a colonist's skill and attributes into the figures of a fight. Nearly
 * everything goes through weaponRules, which picks one table row, so a missing, broken or unknown
 * weapon becomes bare hands in damage, skill, distance and interval alike. The functions keep no
 * state, and the Colonist overloads only look up the tier and attributes before calling the
 * plain-value ones.
 */
#include "engine/threats/combat_rules.h"

#include <array>

#include "engine/core/js_math.h"
#include "engine/economy/fires.h"
#include "engine/navigation/tile_search.h"

namespace kelmarn {
namespace {

// Columns are type, skill, damage, reach, range and interval. A row with a range uses it in place
// of its reach, so the bow's 1 plays no part in its striking distance.
constexpr std::array<WeaponRules, 4> kWeaponRules = {{
    {"quarterstaff", Skill::Spearmanship, 6, 1, std::nullopt, 1.2},
    {"spear", Skill::Spearmanship, 9, 2, std::nullopt, 1.6},
    {"shortsword", Skill::Swordsmanship, 12, 1, std::nullopt, 1},
    {"bow", Skill::Archery, 8, 1, 20, 1.5},
}};

constexpr double kBaseHitChance = 0.5;
constexpr double kDexterityHitStep = 0.2;
constexpr double kLowestHitChance = 0.05;
constexpr double kHighestHitChance = 0.95;
constexpr double kWornFloor = 0.6;
constexpr double kWornSpan = 0.4;

}  // namespace

// The negated comparison makes a NaN durability count as broken too.
bool isBroken(const HeldWeapon& weapon) noexcept { return !(weapon.durability > 0); }

const WeaponRules& weaponRules(const std::optional<HeldWeapon>& weapon) noexcept {
  if (!weapon || isBroken(*weapon)) return kBareHands;
  for (const WeaponRules& rules : kWeaponRules) {
    if (rules.type == weapon->type) return rules;
  }
  return kBareHands;
}

std::optional<HeldWeapon> usableWeapon(const std::optional<HeldWeapon>& weapon) {
  // Comparing addresses works because kBareHands is one inline object and weaponRules returns a
  // reference to it. An unknown type is dropped here as well.
  if (!weapon || &weaponRules(weapon) == &kBareHands) return std::nullopt;
  return weapon;
}

double tierDamageMultiplier(Tier tier) noexcept {
  constexpr std::array<double, 4> kMultipliers = {1, 1.15, 1.3, 1.5};
  // The tier's numeric value is the index, so a new tier needs an entry here and in tierHitBonus.
  return kMultipliers[static_cast<std::size_t>(tier)];
}

double tierHitBonus(Tier tier) noexcept {
  constexpr std::array<double, 4> kBonuses = {0, 0.1, 0.2, 0.3};
  return kBonuses[static_cast<std::size_t>(tier)];
}

double qualityDamageMultiplier(std::string_view quality) noexcept {
  if (quality == "crude") return 0.85;
  if (quality == "fine") return 1.15;
  if (quality == "masterwork") return 1.35;
  return 1;
}

double conditionMultiplier(double durability, double fullDurability) noexcept {
  if (!(fullDurability > 0)) return kWornFloor;
  const double u = jsMin(1, jsMax(0, durability / fullDurability));
  const double s = u * u * (3 - 2 * u);
  return kWornFloor + kWornSpan * s;
}

double dodgeFor(double dexterity) noexcept { return jsMax(0, (dexterity - 1) * kDexterityHitStep); }

// The weapon is dereferenced only when armed, since bare hands may come with no weapon at all. A
// fine spear at half wear, novice tier and strength 1.2 deals 9 × 1.15 × 1.15 × 1.2 × 0.8 ≈ 11.43.
double strikeDamage(const std::optional<HeldWeapon>& weapon, Tier tier, double strength, double dexterity) noexcept {
  const WeaponRules& rules = weaponRules(weapon);
  const bool armed = &rules != &kBareHands;
  const double quality = armed ? qualityDamageMultiplier(weapon->quality) : 1;
  const double attribute = rules.range ? dexterity : strength;
  const double condition = armed ? conditionMultiplier(weapon->durability, weapon->fullDurability) : 1;
  return rules.damage * quality * tierDamageMultiplier(tier) * attribute * condition;
}

double damage(const Colonist& c, const std::optional<HeldWeapon>& weapon) noexcept {
  return strikeDamage(weapon, weaponTier(c, weapon), c.attributes.strength, c.attributes.dexterity);
}

// The clamp keeps every blow uncertain: a master of dexterity 2 with no penalties sums to 1.0 and
// gets 0.95.
double hitChanceFor(Tier tier, double dexterity, double evasion, double lightPenalty) noexcept {
  const double chance = kBaseHitChance + tierHitBonus(tier) + (dexterity - 1) * kDexterityHitStep - evasion - lightPenalty;
  return jsMin(kHighestHitChance, jsMax(kLowestHitChance, chance));
}

double hitChance(const Colonist& c, const std::optional<HeldWeapon>& weapon, double evasion, double lightPenalty) noexcept {
  return hitChanceFor(weaponTier(c, weapon), c.attributes.dexterity, evasion, lightPenalty);
}

std::int32_t strikingDistance(const std::optional<HeldWeapon>& weapon) noexcept {
  const WeaponRules& rules = weaponRules(weapon);
  return rules.range ? *rules.range : rules.reach;
}

double strikeInterval(const std::optional<HeldWeapon>& weapon) noexcept { return weaponRules(weapon).interval; }

bool isRanged(const std::optional<HeldWeapon>& weapon) noexcept { return weaponRules(weapon).range.has_value(); }

bool canStrike(Tile colonist, const std::optional<HeldWeapon>& weapon, Tile wolf, const World& world) {
  if (chebyshevDistance(colonist, wolf) > strikingDistance(weapon)) return false;
  // Distance is tested first, so sight is traced only for a ranged weapon already in range.
  return !isRanged(weapon) || hasLineOfSight(world, colonist, wolf);
}

// A broken sword reads the unarmed skill, not swordsmanship.
Tier weaponTier(const Colonist& c, const std::optional<HeldWeapon>& weapon) noexcept {
  return tierOf(c.skills[static_cast<std::size_t>(weaponRules(weapon).skill)]);
}

}  // namespace kelmarn
