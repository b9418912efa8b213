/*
 * Converts each sRGB hex literal to linear light once, in the constructor, so look-ups afterwards
 * only index arrays. Material codes and piece kinds serve directly as indices, so the order of
 * both tables matters.
 */
#include "engine/terrain/terrain_palette.h"

#include "engine/core/real_math.h"

namespace kelmarn {

double srgbToLinear(double channel) noexcept {
  return channel < 0.04045 ? channel * 0.0773993808 : realPow(channel * 0.9478672986 + 0.0521327014, 2.4);
}

Rgb linearFromHex(std::uint32_t hex) noexcept {
  return {srgbToLinear(((hex >> 16) & 0xFF) / 255.0), srgbToLinear(((hex >> 8) & 0xFF) / 255.0),
          srgbToLinear((hex & 0xFF) / 255.0)};
}

namespace {

MaterialLook makeLook(std::uint32_t top, std::uint32_t side, double jitter, double tilt) {
  MaterialLook look;
  look.top = linearFromHex(top);
  look.side = linearFromHex(side);
  look.jitter = jitter;
  look.tilt = tilt;
  return look;
}

// Takes at most five stops, the size of look.stops. Resetting the count first lets a second call
// replace the earlier gradient.
void addGradient(MaterialLook& look, std::initializer_list<std::uint32_t> stops, double amplitude) {
  look.stopCount = 0;
  for (const std::uint32_t stop : stops) look.stops[static_cast<std::size_t>(look.stopCount++)] = linearFromHex(stop);
  look.gradientAmplitude = amplitude;
}

}  // namespace

TerrainPalette::TerrainPalette() noexcept {
  // Order: water, sand, fertile_grass, plain_grass, rock, dirt, ore, then any unknown material.
  looks_[0] = makeLook(0x3F7D80, 0x3F7D80, 0.04, 0);
  looks_[1] = makeLook(0xD2BB86, 0xB99F6C, 0.05, 0.09);
  addGradient(looks_[1], {0xC8AE78, 0xDDC995}, 0.6);
  looks_[2] = makeLook(0x77924D, 0x5E7440, 0.15, 0.16);
  addGradient(looks_[2], {0x5C7438, 0x698340, 0x77924D, 0x879F5B, 0x97AD6B}, 1);
  looks_[3] = makeLook(0x9CA969, 0x77834F, 0.14, 0.14);
  addGradient(looks_[3], {0x7D884D, 0x8D9A5B, 0x9CA969, 0xACB878, 0xBBC789}, 1);
  looks_[4] = makeLook(0x848681, 0x70736D, 0.07, 0.12);
  addGradient(looks_[4], {0x7C7F7B, 0x8A8C86}, 0.5);
  looks_[5] = makeLook(0x6B513A, 0x5F4A34, 0.06, 0.09);
  looks_[6] = makeLook(0xB08D57, 0x9D7B4C, 0.06, 0.08);
  // look() sends every code above 6 here, so this entry must stay last.
  looks_[7] = makeLook(0xFF00FF, 0xFF00FF, 0.06, 0.045);

  // Must follow the order of PieceKind: Fill has value 6 and so gets 0xFF3BD0.
  const std::uint32_t keys[] = {0xE8E4D8, 0xFF8A1E, 0x2F6BFF, 0xFF3B3B, 0x22D36A, 0xFFD21F, 0xFF3BD0, 0xB46BFF};
  for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i] = linearFromHex(keys[i]);
  snow_ = linearFromHex(0xEEF3F7);
}

}  // namespace kelmarn
