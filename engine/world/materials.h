#pragma once
// The world's fixed enumerations. Their order is the saved index: a saved world stores terrain materials
// as 0 "water" … 6 "ore" and floor materials as 1 "timber" … 3 "flagstone" (0 for none).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelmarn {

enum class Material : std::uint8_t { Water = 0, Sand, FertileGrass, PlainGrass, Rock, Dirt, Ore };
inline constexpr int kMaterialCount = 7;
inline constexpr std::array<std::string_view, kMaterialCount> kMaterialNames = {
    "water", "sand", "fertile_grass", "plain_grass", "rock", "dirt", "ore"};

// Saved as 0 for none; a floor with no stored material counts as timber.
enum class FloorMaterial : std::uint8_t { None = 0, Timber, Gravel, Flagstone };
inline constexpr int kFloorMaterialCount = 4;
inline constexpr std::array<std::string_view, kFloorMaterialCount> kFloorMaterialNames = {
    "", "timber", "gravel", "flagstone"};

inline constexpr std::string_view materialName(Material m) noexcept {
  return kMaterialNames[static_cast<std::size_t>(m)];
}

inline std::optional<Material> materialFromName(std::string_view name) noexcept {
  for (int i = 0; i < kMaterialCount; ++i) {
    if (kMaterialNames[static_cast<std::size_t>(i)] == name) return static_cast<Material>(i);
  }
  return std::nullopt;
}

inline constexpr bool isGrassland(Material m) noexcept {
  return m == Material::FertileGrass || m == Material::PlainGrass;
}

inline constexpr std::string_view floorMaterialName(FloorMaterial m) noexcept {
  return kFloorMaterialNames[static_cast<std::size_t>(m)];
}

inline std::optional<FloorMaterial> floorMaterialFromName(std::string_view name) noexcept {
  for (int i = 1; i < kFloorMaterialCount; ++i) {
    if (kFloorMaterialNames[static_cast<std::size_t>(i)] == name) return static_cast<FloorMaterial>(i);
  }
  return std::nullopt;
}

// Column heights: lowest 0, highest 32; a column below height 6 holds water unless it is dry.
inline constexpr int kMinHeight = 0;
inline constexpr int kMaxHeight = 32;
inline constexpr int kWaterLevel = 6;

}  // namespace kelmarn
