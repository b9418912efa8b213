/*
 * Pins the combat rules to exact figures, mostly by calling the plain-value functions with
 * hand-made weapons. Only the last test needs a world, because line of sight depends on walls.
 * Sums that may round differently are compared within a small tolerance, the rest as equal
 * doubles.
 */
#include "engine/threats/combat_rules.h"

#include <gtest/gtest.h>

#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

// Durability comes before full durability, so (50, 100) is half worn and (0, 90) is broken.
HeldWeapon weapon(std::string type, std::string quality, double durability, double full) {
  return HeldWeapon{1, std::move(type), std::move(quality), durability, full};
}

// Each row varies other factors of the product. The bare-handed row shows strength still counts, 2
// × 1.5 = 3, and the broken spear drops to 2 despite its fine quality.
TEST(CombatRules, DamageMultipliesBaseQualityTierAttributeAndCondition) {
  struct Case {
    const char* what;
    std::optional<HeldWeapon> weapon;
    Tier tier;
    double strength;
    double dexterity;
    double expected;
  };
  const std::vector<Case> cases = {
      {"sturdy shortsword, beginner", weapon("shortsword", "sturdy", 100, 100), Tier::Beginner, 1, 1, 12},
      {"fine bow, master, dexterity 1.3", weapon("bow", "fine", 80, 80), Tier::Master, 1, 1.3, 8 * 1.15 * 1.5 * 1.3},
      {"bare hands", std::nullopt, Tier::Beginner, 1.5, 1, 3},
      {"a broken spear is bare hands", weapon("spear", "fine", 0, 90), Tier::Beginner, 1, 1, 2},
      {"half worn shortsword", weapon("shortsword", "sturdy", 50, 100), Tier::Beginner, 1, 1, 12 * 0.8},
      {"crude quarterstaff, novice, strength 1.2", weapon("quarterstaff", "crude", 40, 40), Tier::Novice, 1.2, 1,
       6 * 0.85 * 1.15 * 1.2},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(strikeDamage(c.weapon, c.tier, c.strength, c.dexterity), c.expected) << c.what;
  }
  // The table writes its expectation as a product, so this checks the same bow against a plain
  // number: 8 × 1.15 × 1.5 × 1.3 = 17.94.
  EXPECT_NEAR(strikeDamage(weapon("bow", "fine", 80, 80), Tier::Master, 1, 1.3), 17.94, 1e-9);
}

// Half wear gives s = 0.25 × 2 = 0.5, hence 0.6 + 0.2 = 0.8. The last case has no full durability
// to divide by and gets the floor.
TEST(CombatRules, ConditionFollowsTheSmoothstepOfWear) {
  EXPECT_DOUBLE_EQ(conditionMultiplier(100, 100), 1);
  EXPECT_DOUBLE_EQ(conditionMultiplier(50, 100), 0.8);
  EXPECT_DOUBLE_EQ(conditionMultiplier(25, 100), 0.6 + 0.4 * (0.25 * 0.25 * (3 - 2 * 0.25)));
  EXPECT_DOUBLE_EQ(conditionMultiplier(150, 100), 1);  // clamped
  EXPECT_DOUBLE_EQ(conditionMultiplier(10, 0), 0.6);
}

TEST(CombatRules, HitChanceAddsTierAndDexterityAndTakesEvasionAndDarkness) {
  EXPECT_DOUBLE_EQ(hitChanceFor(Tier::Beginner, 1, 0.1, 0), 0.4);
  // 0.5 + 0.3 + 0.06 − 0.1 = 0.76, and darkness takes another 0.15 in the next case.
  EXPECT_NEAR(hitChanceFor(Tier::Master, 1.3, 0.1, 0), 0.76, 1e-12);
  EXPECT_NEAR(hitChanceFor(Tier::Master, 1.3, 0.1, 0.15), 0.61, 1e-12);
  EXPECT_DOUBLE_EQ(hitChanceFor(Tier::Master, 2, 0, 0), 0.95);
  EXPECT_DOUBLE_EQ(hitChanceFor(Tier::Beginner, 0, 0.1, 0.15), 0.05);
}

// Dexterity 2 takes 0.2 off the bite chance, while 0.5 would give −0.1 and is held at 0, so
// clumsiness never helps the wolf.
TEST(CombatRules, DodgeAndTheBiteChance) {
  EXPECT_DOUBLE_EQ(0.65 - dodgeFor(1), 0.65);
  EXPECT_NEAR(0.65 - dodgeFor(2), 0.45, 1e-12);
  EXPECT_DOUBLE_EQ(dodgeFor(0.5), 0);
}

// One point of durability is enough for a weapon to keep its own row.
TEST(CombatRules, DistanceIntervalAndSkillByWeapon) {
  EXPECT_EQ(strikingDistance(std::nullopt), 1);
  EXPECT_EQ(strikingDistance(weapon("spear", "sturdy", 1, 1)), 2);
  EXPECT_EQ(strikingDistance(weapon("bow", "sturdy", 1, 1)), 20);
  EXPECT_EQ(strikingDistance(weapon("bow", "sturdy", 0, 1)), 1);  // a broken bow is bare hands
  EXPECT_DOUBLE_EQ(strikeInterval(weapon("shortsword", "sturdy", 1, 1)), 1);
  EXPECT_DOUBLE_EQ(strikeInterval(weapon("quarterstaff", "sturdy", 1, 1)), 1.2);
  EXPECT_DOUBLE_EQ(strikeInterval(weapon("spear", "sturdy", 1, 1)), 1.6);
  EXPECT_DOUBLE_EQ(strikeInterval(std::nullopt), 1.5);
  EXPECT_EQ(weaponRules(weapon("bow", "fine", 1, 1)).skill, Skill::Archery);
  EXPECT_EQ(weaponRules(weapon("nonsense", "fine", 1, 1)).skill, Skill::Unarmed);
}

// The bow shoots 15 tiles, fails at 21 for range, then fails at 15 once the wall stands between,
// so the clear shot has to be checked first. The spear's target is 2 across and 1 down, a
// Chebyshev distance of 2, which bare hands cannot reach.
TEST(CombatRules, ABowNeedsSightAndMeleeOnlyReach) {
  testing::TestColony colony(32, 8);
  const auto bow = weapon("bow", "sturdy", 10, 10);
  EXPECT_TRUE(canStrike({2, 3}, bow, {17, 3}, *colony.world));
  EXPECT_FALSE(canStrike({2, 3}, bow, {23, 3}, *colony.world));  // beyond 20
  colony.wall(10, 3);
  EXPECT_FALSE(canStrike({2, 3}, bow, {17, 3}, *colony.world));
  EXPECT_TRUE(canStrike({2, 3}, weapon("spear", "sturdy", 10, 10), {4, 4}, *colony.world));
  EXPECT_FALSE(canStrike({2, 3}, std::nullopt, {4, 4}, *colony.world));
}

}  // namespace
}  // namespace kelmarn
