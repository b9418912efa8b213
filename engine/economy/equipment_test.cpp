// Tool and weapon numbers: the wear power, maxima after repairs, repair costs and times, success chances,
// the quality roll, and wear reporting a break once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/economy/equipment.h"
#include "engine/economy/station_crafting.h"

namespace kelmarn {
namespace {

Item item(ItemKind kind, std::string_view type, Quality quality, double durability, double repairs = 0) {
  Item i;
  i.kind = kind;
  i.recipe = *recipeIndex(kind, type);
  i.quality = quality;
  i.durability = durability;
  i.repairs = repairs;
  return i;
}

// Repaired durability is saved, so 0.85 ** n must be JavaScript's bits: a running product drifts from n = 5
// and the C library's power at n = 7. Expected values printed by node.
TEST(EquipmentNumbers, WearPowerMatchesJavaScript) {
  const double node[] = {1, 0.85, 0.7224999999999999, 0.6141249999999999, 0.5220062499999999, 0.44370531249999995,
                         0.37714951562499993, 0.32057708828125, 0.27249052503906246};
  double product = 1;
  bool drifted = false;
  for (int n = 0; n <= 8; ++n) {
    EXPECT_EQ(wearPower(n), node[n]) << n;
    drifted = drifted || product != node[n];
    product *= 0.85;
  }
  EXPECT_TRUE(drifted);
  EXPECT_NEAR(wearPower(12), 0.14224175713617207, 1e-15);
}

TEST(EquipmentNumbers, MaximaRepairsAndCosts) {
  // A sturdy stone axe: 40, then 34 after one repair, 15.08 after six, below 16: beyond repair.
  Item axe = item(ItemKind::Tool, "stone-axe", Quality::Sturdy, 40);
  EXPECT_EQ(currentMaximum(axe), 40);
  axe.repairs = 1;
  EXPECT_EQ(currentMaximum(axe), 34);
  axe.repairs = 5;
  EXPECT_FALSE(isBeyondRepair(axe));
  axe.repairs = 6;
  EXPECT_NEAR(currentMaximum(axe), 15.086, 0.001);
  EXPECT_TRUE(isBeyondRepair(axe));
  axe.durability = 0;
  EXPECT_TRUE(isScrap(axe));

  // A half-worn sturdy bow: 1 timber and about 14.4 s.
  const Item bow = item(ItemKind::Weapon, "bow", Quality::Sturdy, 25);
  const std::vector<RecipeInput> inputs = repairInputs(bow);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].good, Good::Timber);
  EXPECT_EQ(inputs[0].qty, 1);
  EXPECT_NEAR(repairTime(bow), 14.41, 0.01);
  // Undamaged beyond the next maximum: nothing to repair.
  EXPECT_EQ(repairFraction(item(ItemKind::Weapon, "bow", Quality::Sturdy, 50)), 0);

  // A crude shortsword: 60 at most, worn below 15, and no longer the better choice than a sound staff.
  const Item sword = item(ItemKind::Weapon, "shortsword", Quality::Crude, 14);
  EXPECT_EQ(qualityMaximum(sword), 60);
  EXPECT_TRUE(isWorn(sword));
  EXPECT_TRUE(needsRepair(sword));
  EXPECT_EQ(weaponScore(nullptr), -INFINITY);
  EXPECT_EQ(weaponConditionFactor(nullptr), 1);
  EXPECT_NEAR(weaponConditionFactor(&sword), 0.6 + 0.4 * (14.0 / 60) * (14.0 / 60) * (3 - 2 * 14.0 / 60), 1e-12);

  // A fine steel axe works at 1.2 × 1.1.
  EXPECT_NEAR(toolWorkFactor(item(ItemKind::Tool, "steel-axe", Quality::Fine, 180)), 1.32, 1e-12);
}

TEST(EquipmentNumbers, SuccessChancesAndQuality) {
  const ItemRecipe& sword = kWeaponRecipes[*recipeIndex(ItemKind::Weapon, "shortsword")];
  const ItemRecipe& spear = kWeaponRecipes[*recipeIndex(ItemKind::Weapon, "spear")];
  EXPECT_EQ(craftSuccessChance(sword, Tier::Beginner), 0.95);
  EXPECT_NEAR(craftSuccessChance(sword, Tier::Master), 0.99, 1e-12);
  EXPECT_EQ(craftSuccessChance(spear, Tier::Beginner), 0.92);
  EXPECT_NEAR(craftSuccessChance(spear, Tier::Skilled), 0.92 + 0.07 * 2 / 3, 1e-12);
  EXPECT_NEAR(craftSuccessChance(spear, Tier::Master), 0.99, 1e-12);

  // No points: crude, without a draw.
  SeededRandom random(7);
  const std::int32_t before = random.getState();
  EXPECT_EQ(rollQuality(0, random), Quality::Crude);
  EXPECT_EQ(random.getState(), before);
  // A master: masterwork about 0.85³ ≈ 0.614 of the time.
  double masterwork = 0;
  const int rolls = 20000;
  for (int i = 0; i < rolls; ++i) masterwork += rollQuality(3000, random) == Quality::Masterwork ? 1 : 0;
  EXPECT_NEAR(masterwork / rolls, 0.614, 0.015);
}

// A repaired tool is fractional (28.9 …) and never lands on 0 exactly: the break is the crossing, reported
// once, and the durability held at 0.
TEST(EquipmentNumbers, WearReportsABreakOnceAndHoldsAtZero) {
  int breaks = 0;
  ItemList tools(ItemKind::Tool, [&breaks](Colonist&, const Item&) { ++breaks; });
  Item* axe = tools.spawn("stone-axe", Quality::Sturdy, 1.5, 2, std::nullopt, ItemLocation::equipped(1));
  ASSERT_NE(axe, nullptr);
  Colonist holder = createColonist(1, 1, 1, nullptr, [] { return 1.0; });
  tools.wear(*axe, holder);
  EXPECT_EQ(axe->durability, 0.5);
  tools.wear(*axe, holder);
  EXPECT_EQ(axe->durability, 0);
  EXPECT_EQ(breaks, 1);
  tools.wear(*axe, holder);
  EXPECT_EQ(axe->durability, 0);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(tools.spawn("spear", Quality::Sturdy, std::nullopt, 0, std::nullopt, {}), nullptr);
}

}  // namespace
}  // namespace kelmarn
