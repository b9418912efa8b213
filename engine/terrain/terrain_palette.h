#pragma once
// The terrain's palette: per-material top and side colours, brightness jitter, top-normal tilt and the
// top-colour gradients, plus the key colours of the "colors" wireframe mode. Colours are authored as sRGB
// and held here converted to the renderer's linear working space; all blending happens on linear values.

#include <array>
#include <cstdint>

namespace kelmarn {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) noexcept { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, double s) noexcept { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb lerp(Rgb a, Rgb b, double t) noexcept {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// One sRGB channel (0..1) in linear light.
double srgbToLinear(double channel) noexcept;
// #RRGGBB as a linear colour.
Rgb linearFromHex(std::uint32_t hex) noexcept;

struct MaterialLook {
  Rgb top;
  Rgb side;
  double jitter = 0;
  double tilt = 0;
  std::array<Rgb, 5> stops{};  // the top-colour gradient, when stopCount > 0
  int stopCount = 0;
  double gradientAmplitude = 0;
};

// The pieces of a chunk mesh, each with its own key colour in the "colors" mode.
enum class PieceKind : std::uint8_t { Top, Wall, Chamfer, Facet, Notch, Concave, Fill, Far };

class TerrainPalette {
 public:
  TerrainPalette() noexcept;

  // Material codes 0..6 are the world's materials; anything else is the magenta "unknown" look.
  const MaterialLook& look(std::uint8_t material) const noexcept {
    return looks_[material < looks_.size() ? material : looks_.size() - 1];
  }
  Rgb key(PieceKind kind) const noexcept { return keys_[static_cast<std::size_t>(kind)]; }
  Rgb snow() const noexcept { return snow_; }

 private:
  std::array<MaterialLook, 8> looks_;
  std::array<Rgb, 8> keys_;
  Rgb snow_;
};

}  // namespace kelmarn
