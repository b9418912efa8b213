/*
 * Picks a block's material from the seed and position alone, so equal inputs give equal answers
 * and nothing needs storing.
 */
#include "engine/world/material_rule.h"

#include "engine/core/random.h"

namespace kelmarn {
namespace {

// The buried-rock noise uses its own field, salted with the golden-ratio constant.
constexpr std::uint32_t kBuriedRockSalt = 0x9E3779B9u;

// The seed as the signed 32-bit number the noise takes.
inline double signedSeed(std::uint32_t bits) noexcept { return static_cast<double>(static_cast<std::int32_t>(bits)); }

inline double clamp01(double v) noexcept { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

bool isBuriedRock(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h) noexcept {
  const double hd = h;
  // Falls in a straight line with height: 0.95 at 0, 0.5 at 13 and 0.05 at 26, where the clamp
  // holds it.
  const double threshold = 0.95 + (0.05 - 0.95) * clamp01(hd / 26);
  const double noise = valueNoise3(signedSeed(seed ^ kBuriedRockSalt), x / 6.0, y / 6.0, hd / 6);
  return noise < threshold;
}

bool isOre(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h) noexcept {
  const double hd = h;
  return valueNoise3(signedSeed(seed), x / 4.0, y / 4.0, hd / 4) >= 0.92;
}

Material materialAtHeight(std::uint32_t seed, std::int32_t x, std::int32_t y, std::int32_t h,
                          std::int32_t columnHeight, Material surface) noexcept {
  if (h >= columnHeight) return surface;
  // A rock surface skips the buried-rock noise. Ore is tested only inside this branch, so it can't
  // turn up among dirt.
  if (surface == Material::Rock || isBuriedRock(seed, x, y, h)) {
    return isOre(seed, x, y, h) ? Material::Ore : Material::Rock;
  }
  return Material::Dirt;
}

}  // namespace kelmarn
