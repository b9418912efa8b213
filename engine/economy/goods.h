#pragma once
// The colony's goods: four foods and six materials, in the canonical order every filter and every scan of
// misplaced goods follows (fish, grain, berries, mushroom, wood, stone, ore, timber, stone-block, thatch).
// Their keys are the names used in saves, commands and job tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelmarn {

enum class Good : std::uint8_t { Fish = 0, Grain, Berries, Mushroom, Wood, Stone, Ore, Timber, StoneBlock, Thatch };

inline constexpr std::size_t kGoodCount = 10;
inline constexpr std::size_t kFoodCount = 4;
inline constexpr std::size_t kGoodMaterialCount = 6;

struct GoodInfo {
  std::string_view key;
  // The field a store saves a material under (foods are saved in cohorts).
  std::string_view savedField;
  double unitWeight;
  bool food;
  bool perishable;
};

inline constexpr std::array<GoodInfo, kGoodCount> kGoods = {{
    {"fish", "", 3, true, true},
    {"grain", "", 2, true, false},
    {"berries", "", 1, true, true},
    {"mushroom", "", 1, true, true},
    {"wood", "wood", 3, false, false},
    {"stone", "stone", 3, false, false},
    {"ore", "ore", 3, false, false},
    {"timber", "timber", 3, false, false},
    {"stone-block", "stoneBlock", 3, false, false},
    {"thatch", "thatch", 2, false, false},
}};

inline constexpr std::array<Good, kGoodCount> kAllGoods = {Good::Fish,  Good::Grain,  Good::Berries, Good::Mushroom,
                                                          Good::Wood,  Good::Stone,  Good::Ore,     Good::Timber,
                                                          Good::StoneBlock, Good::Thatch};

// A carry may hold at most this much weight; with less than the heaviest food unit free it counts as full.
inline constexpr double kCarryWeightLimit = 25;
inline constexpr double kHeaviestFoodUnit = 3;

constexpr const GoodInfo& goodInfo(Good g) noexcept { return kGoods[static_cast<std::size_t>(g)]; }
constexpr std::string_view goodKey(Good g) noexcept { return goodInfo(g).key; }
constexpr bool isFood(Good g) noexcept { return goodInfo(g).food; }
// Materials are indexed 0 … 5 in canonical order (wood first).
constexpr std::size_t materialIndex(Good g) noexcept { return static_cast<std::size_t>(g) - kFoodCount; }
constexpr Good materialAt(std::size_t i) noexcept { return kAllGoods[i + kFoodCount]; }

inline std::optional<Good> goodFromKey(std::string_view key) noexcept {
  for (std::size_t i = 0; i < kGoodCount; ++i) {
    if (kGoods[i].key == key) return kAllGoods[i];
  }
  return std::nullopt;
}

}  // namespace kelmarn
