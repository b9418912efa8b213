/*
 * Works out colours, shades, normals and occlusion for terrain from a SnapshotView, a palette and
 * value noise. prepareChunk must run before a chunk is coloured: it places the noise grids and
 * kept corners and decides whether wear and floor fading matter there. Top colours pass from
 * gradient through brightness and wear to snow, and the corner and lip functions blend them
 * between columns. Wall colours blend the side colours of nearby blocks, while wall shade is a
 * separate factor. Lattice hashes stay in the NoiseMemo as long as the seed does; kept top and lip
 * colours are retired by a stamp.
 */
#include "engine/terrain/terrain_colouring.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/js_math.h"
#include "engine/core/real_math.h"
#include "engine/core/real_trig.h"

namespace kelmarn {
namespace {

constexpr double kTopCarry = 0.3;
// The strengths passed to majorityBlend are the part of the plain shares that survives: 1 keeps
// them as they are, and smaller values give more to the largest share.
constexpr double kChamferBlendStrength = 0.45;
constexpr double kCornerBlendStrength = 0.7;
// Below half a tile, so a point reaches at most 2 × 2 tiles. The four-entry arrays of the lip
// functions depend on that.
constexpr double kLipFeather = 0.18;
constexpr double kWallFeatherStrength = 0.72;
constexpr double kWallOreStrength = 0.42;
constexpr double kWallAlongFeather = 0.3;
constexpr double kWallVerticalFeather = 0.65;
// Shares that differ by no more than rounding error count as tied.
constexpr double kShareTie = 0.000000001;
constexpr std::uint8_t kWater = 0;
constexpr std::uint8_t kOre = 6;

// The distinct materials of a blend with their final weights, in first-seen order.
struct Blend {
  // One slot for each material code, so merging by material cannot overflow while the codes stay
  // below kTerrainMaterialCodes.
  int count = 0;
  std::array<std::uint8_t, kTerrainMaterialCodes> materials{};
  std::array<double, kTerrainMaterialCodes> weights{};
};

// Majority blend: the largest share, when it belongs to one material alone, gets (1 − strength) on top
// of its scaled share; a tie keeps the plain shares.
Blend majorityBlend(const std::uint8_t* materials, const double* weights, int count, std::uint8_t fallback,
                    double strength) noexcept {
  // Equal materials are merged first, then scaled to a sum of 1. With weights 3 and 1 and strength
  // 0.7, the shares 0.75 and 0.25 become 0.75 × 0.7 + 0.3 = 0.825 and 0.175, which still sum to 1.
  Blend blend;
  for (int e = 0; e < count; ++e) {
    int slot = 0;
    while (slot < blend.count && blend.materials[static_cast<std::size_t>(slot)] != materials[e]) ++slot;
    if (slot == blend.count) {
      blend.materials[static_cast<std::size_t>(slot)] = materials[e];
      blend.weights[static_cast<std::size_t>(slot)] = 0;
      ++blend.count;
    }
    blend.weights[static_cast<std::size_t>(slot)] += weights[e];
  }
  // Without entries the fallback takes the whole weight, so callers get a usable blend even when
  // no tile qualified.
  if (blend.count == 0) {
    blend.count = 1;
    blend.materials[0] = fallback;
    blend.weights[0] = 1;
    return blend;
  }
  if (blend.count == 1) {
    blend.weights[0] = 1;
    return blend;
  }
  double total = 0;
  for (int i = 0; i < blend.count; ++i) total += blend.weights[static_cast<std::size_t>(i)];
  double best = -1;
  for (int i = 0; i < blend.count; ++i) {
    auto& w = blend.weights[static_cast<std::size_t>(i)];
    w = w / total;
    best = jsMax(best, w);
  }
  int winners = 0;
  int winner = 0;
  for (int i = 0; i < blend.count; ++i) {
    if (best - blend.weights[static_cast<std::size_t>(i)] <= kShareTie) {
      ++winners;
      winner = i;
    }
  }
  // With two or more winners, favouring one would depend on the order of the entries, so the
  // shares stay plain.
  if (winners == 1) {
    for (int i = 0; i < blend.count; ++i) {
      auto& w = blend.weights[static_cast<std::size_t>(i)];
      w = w * strength + (i == winner ? 1 - strength : 0);
    }
  }
  return blend;
}

// Distance from a coordinate to the interval [lo, lo + 1].
inline double intervalDistance(double a, double lo) noexcept {
  if (a < lo) return lo - a;
  if (a > lo + 1) return a - (lo + 1);
  return 0;
}

// Floor, not truncation: −0.2 belongs to tile −1, which is out of bounds, and not to tile 0.
inline std::int32_t tileOf(double coordinate) noexcept { return toInt32(std::floor(coordinate)); }

// Each look field owns two grids, one for whole coordinates and one for places half a tile
// further.
static_assert(2 * TerrainColouring::kLookFields == NoiseMemo::kGrids);
// A grid's 17 places at frequency ≤ 0.42 lie in at most 8 cells each way: 9 lattice points.
constexpr bool fieldsFitTheirGrids() {
  for (const TerrainColouring::LookFieldNoise& noise : TerrainColouring::kLookFieldNoise) {
    if (noise.frequency > 0.42) return false;
  }
  return true;
}
static_assert(fieldsFitTheirGrids());

}  // namespace

double clamp01(double t) noexcept { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// Clamps its own input, so callers may pass values outside 0 to 1. The slope is zero at both ends,
// which keeps creases out of the blends built on it.
double smoothstep(double t) noexcept {
  const double c = clamp01(t);
  return c * c * (3 - 2 * c);
}

// Carries some of the top colour down the wall. At v = 1 the result is the wall colour; at v = 0
// the weight is smoothstep(0.3) = 0.216, so the mix of top and wall prevails. Without a top colour
// the wall stays as it is.
Rgb topCarry(Rgb wall, const Rgb* top, double v) noexcept {
  if (top == nullptr) return wall;
  return lerp(wall, lerp(*top, wall, kChamferBlendStrength), smoothstep(v + (1 - v) * kTopCarry));
}

// Even at sideways = 1 the side colour gets a share of just 0.45. At 0.0625 the factor is 0.25 ×
// 0.5 = 0.125 of that.
Rgb chamferBlend(Rgb top, Rgb side, double sideways) noexcept {
  if (sideways <= 0) return top;
  // σ^0.75 = √σ · ⁴√σ: square roots are exactly rounded on every target.
  const double root = std::sqrt(sideways);
  return lerp(top, lerp(top, side, kChamferBlendStrength), root * std::sqrt(root));
}

// Falls from 1 towards 0.7 without reaching beyond it: at depth 6 the factor is about 0.81.
double depthDarkening(double depth) noexcept {
  if (depth <= 0) return 1;
  return 1 - 0.3 * (1 - realExp(-depth / 6));
}

// Lattice values depend on the seed, so a new seed empties the slots and cells, while the same
// seed keeps them for the next chunk. A salt of −1 marks an empty entry, which works as long as no
// noise uses −1 as its salt.
void NoiseMemo::useSeed(double seed) noexcept {
  if (seeded_ && seed == seed_) return;
  for (Slot& s : slots_) s.salt = -1;
  for (Cell& c : cells_) c.salt = -1;
  seed_ = seed;
  seeded_ = true;
}

// Retires the kept top and lip colours by moving the stamp on instead of clearing them. Stamp 0
// stands for empty, so when the counter wraps to 0 the entries are wiped and counting restarts at
// 1.
std::uint32_t NoiseMemo::freshTops() noexcept {
  if (++topStamp_ == 0) {
    for (TopColour& t : tops_) t.stamp = 0;
    for (LipColours& l : lips_) l.stamp = 0;
    topStamp_ = 1;
  }
  return topStamp_;
}

TerrainColouring::TerrainColouring(const SnapshotView& world, const TerrainPalette& palette, double snowLevel,
                                   NoiseMemo& memo) noexcept
    : world_(world), palette_(palette), seed_(world.seed()), snow_(snowLevel), memo_(memo) {
  // The memo may hold entries from another seed, palette or snow level. The seed check deals with
  // the noise, the fresh stamp with the finished colours.
  memo_.useSeed(seed_);
  topStamp_ = memo_.freshTops();
}

void TerrainColouring::prepareChunk(std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1) noexcept {
  wearActive_ = false;
  floorFadeActive_ = false;
  // A chunk of n tiles has n + 1 corners, so its side must be smaller than kCornerSpan for the
  // corners to fit.
  cornersKept_ = x1 - x0 < kCornerSpan && z1 - z0 < kCornerSpan;
  cornerX0_ = x0;
  cornerZ0_ = z0;
  for (CornerColour& corner : corners_) corner.known = false;
  // The grids are laid out from cornerX0_ and cornerZ0_, so moving the origin makes their old
  // contents wrong.
  gridReady_.fill(false);
  // Kept colours also depend on the wear and floor flags decided below, which can change from
  // chunk to chunk.
  topStamp_ = memo_.freshTops();
  const bool wantWear = world_.hasWear();
  const bool wantFloors = snow_ > 0;
  if (!wantWear && !wantFloors) return;
  // floorFade looks two tiles around a point, so a floor just outside the chunk must switch it on
  // too.
  for (std::int32_t z = z0 - 2; z < z1 + 2; ++z) {
    for (std::int32_t x = x0 - 2; x < x1 + 2; ++x) {
      if (!world_.inBounds(x, z)) continue;
      if (wantWear && world_.wearShade(x, z) < 1) wearActive_ = true;
      if (wantFloors && world_.hasFloor(x, z)) floorFadeActive_ = true;
    }
  }
}

// Keeps the fraction of a large sine multiple as a value between 0 and 1. Floor makes this hold
// for negative numbers as well: −2.3 gives 0.7.
double TerrainColouring::hash(double x, double z, double salt) const noexcept {
  const double s = realSin((x + 1) * 12.9898 + (z + 1) * 78.233 + salt * 37.719 + seed_ * 0.013) * 43758.5453;
  return s - std::floor(s);
}

// Different lattice points can land in the same slot. The full comparison turns such a clash into
// a recomputation, not a wrong value; the later point replaces the earlier one.
double TerrainColouring::latticeHash(double i, double j, double salt) noexcept {
  const std::uint32_t key = (toUint32(i) * 0x165667B1u) ^ (toUint32(j) * 0x27D4EB2Fu) ^ (toUint32(salt) * 0x9E3779B1u);
  NoiseMemo::Slot& slot = memo_.slot(key);
  if (slot.salt != salt || slot.i != i || slot.j != j) {
    slot.salt = salt;
    slot.i = i;
    slot.j = j;
    slot.value = hash(i, j, salt);
  }
  return slot.value;
}

// Blends the hashes of the four lattice corners around the point. Two cells are kept per place in
// the memo, the latest in kept[0] and the one before in kept[1], so samples that alternate between
// two cells swap them instead of hashing again.
double TerrainColouring::valueNoise(double x, double z, double salt) noexcept {
  const double i = std::floor(x);
  const double j = std::floor(z);
  NoiseMemo::Cell* kept = memo_.cells(toUint32(salt));
  NoiseMemo::Cell& cell = kept[0];
  if ((cell.salt != salt || cell.i != i || cell.j != j) && kept[1].salt == salt && kept[1].i == i &&
      kept[1].j == j) {
    std::swap(kept[0], kept[1]);
  } else if (cell.salt != salt || cell.i != i || cell.j != j) {
    // Saved before the cell is changed in place below.
    kept[1] = cell;
    // A sweep that steps into the next cell along x or z keeps the two corners both cells share.
    if (cell.salt == salt && cell.j == j && cell.i + 1 == i) {
      // The shared corners must be moved before the new ones are written. Going from i = 3 to 4,
      // the corners at 4 change from right to left and only those at 5 are fetched.
      cell.h00 = cell.h10;
      cell.h01 = cell.h11;
      cell.h10 = latticeHash(i + 1, j, salt);
      cell.h11 = latticeHash(i + 1, j + 1, salt);
    } else if (cell.salt == salt && cell.j == j && cell.i - 1 == i) {
      cell.h10 = cell.h00;
      cell.h11 = cell.h01;
      cell.h00 = latticeHash(i, j, salt);
      cell.h01 = latticeHash(i, j + 1, salt);
    } else if (cell.salt == salt && cell.i == i && cell.j + 1 == j) {
      cell.h00 = cell.h01;
      cell.h10 = cell.h11;
      cell.h01 = latticeHash(i, j + 1, salt);
      cell.h11 = latticeHash(i + 1, j + 1, salt);
    } else if (cell.salt == salt && cell.i == i && cell.j - 1 == j) {
      cell.h01 = cell.h00;
      cell.h11 = cell.h10;
      cell.h00 = latticeHash(i, j, salt);
      cell.h10 = latticeHash(i + 1, j, salt);
    } else {
      // The salt is set in this branch alone because the stepping branches have already found it
      // equal.
      cell.salt = salt;
      cell.h00 = latticeHash(i, j, salt);
      cell.h10 = latticeHash(i + 1, j, salt);
      cell.h01 = latticeHash(i, j + 1, salt);
      cell.h11 = latticeHash(i + 1, j + 1, salt);
    }
    cell.i = i;
    cell.j = j;
  }
  const double fx = smoothstep(x - i);
  const double fz = smoothstep(z - j);
  // near runs along x on the lattice row j and far on row j + 1; the last line blends the two
  // along z.
  const double near = cell.h00 + (cell.h10 - cell.h00) * fx;
  const double far = cell.h01 + (cell.h11 - cell.h01) * fx;
  return near + (far - near) * fz;
}

double TerrainColouring::valueNoiseOnce(double x, double z, double salt) noexcept {
  return valueNoiseOnceAt(noisePlace(x, z), salt);
}

TerrainColouring::NoisePlace TerrainColouring::noisePlace(double x, double z) noexcept {
  NoisePlace place;
  place.i = std::floor(x);
  place.j = std::floor(z);
  place.fx = smoothstep(x - place.i);
  place.fz = smoothstep(z - place.j);
  return place;
}

// Hashes the four corners directly and leaves the memo untouched. The place holds no salt, so one
// place can serve several salts.
double TerrainColouring::valueNoiseOnceAt(const NoisePlace& place, double salt) noexcept {
  const double i = place.i;
  const double j = place.j;
  const double h00 = hash(i, j, salt);
  const double h10 = hash(i + 1, j, salt);
  const double h01 = hash(i, j + 1, salt);
  const double h11 = hash(i + 1, j + 1, salt);
  const double near = h00 + (h10 - h00) * place.fx;
  const double far = h01 + (h11 - h01) * place.fx;
  return near + (far - near) * place.fz;
}

// Fills a grid the first time one of its values is asked for, so fields that go unused in a chunk
// cost nothing. Field 3 on the half-tile grid is index 7.
double TerrainColouring::gridNoise(LookField field, const LookPlace& place) noexcept {
  const auto f = static_cast<std::size_t>(field);
  const std::size_t index = 2 * f + static_cast<std::size_t>(place.grid);
  double* values = memo_.grid(index);
  if (!gridReady_[index]) {
    fillGrid(f, place.grid, values);
    gridReady_[index] = true;
  }
  return values[place.at];
}

// The same arithmetic as valueNoise, place by place, with each column's and row's cell and eased fraction
// worked out once and the lattice hashes of the chunk's few cells fetched once.
void TerrainColouring::fillGrid(std::size_t field, int grid, double* values) noexcept {
  const LookFieldNoise& noise = kLookFieldNoise[field];
  const double offset = grid == 0 ? 0 : 0.5;
  // There is one half-tile place fewer than there are corners, since they lie between them.
  const std::int32_t span = grid == 0 ? kCornerSpan : kCornerSpan - 1;
  std::array<double, kCornerSpan> ci{};
  std::array<double, kCornerSpan> fx{};
  std::array<double, kCornerSpan> cj{};
  std::array<double, kCornerSpan> fz{};
  for (std::int32_t u = 0; u < span; ++u) {
    const double x = (cornerX0_ + u + offset) * noise.frequency;
    const double z = (cornerZ0_ + u + offset) * noise.frequency;
    ci[static_cast<std::size_t>(u)] = std::floor(x);
    cj[static_cast<std::size_t>(u)] = std::floor(z);
    fx[static_cast<std::size_t>(u)] = smoothstep(x - ci[static_cast<std::size_t>(u)]);
    fz[static_cast<std::size_t>(u)] = smoothstep(z - cj[static_cast<std::size_t>(u)]);
  }
  constexpr std::size_t kLattice = 10;
  const double i0 = ci[0];
  const double j0 = cj[0];
  // The cells from first to last need one more lattice point than there are cells: cells 3 to 9
  // are seven and need eight points, which is 9 − 3 + 2.
  const auto ni = static_cast<std::size_t>(ci[static_cast<std::size_t>(span - 1)] - i0) + 2;
  const auto nj = static_cast<std::size_t>(cj[static_cast<std::size_t>(span - 1)] - j0) + 2;
  std::array<double, kLattice * kLattice> hashes{};
  for (std::size_t b = 0; b < nj; ++b) {
    for (std::size_t a = 0; a < ni; ++a) {
      hashes[b * kLattice + a] = latticeHash(i0 + static_cast<double>(a), j0 + static_cast<double>(b), noise.salt);
    }
  }
  std::array<std::size_t, kCornerSpan> cell{};  // each column's lattice cell, counted from the grid's first
  for (std::int32_t u = 0; u < span; ++u) {
    cell[static_cast<std::size_t>(u)] = static_cast<std::size_t>(ci[static_cast<std::size_t>(u)] - i0);
  }
  for (std::int32_t w = 0; w < span; ++w) {
    // The row lies between lattice rows b and b + 1; the extra point counted in nj makes the
    // second one available.
    const auto b = static_cast<std::size_t>(cj[static_cast<std::size_t>(w)] - j0);
    const double* low = &hashes[b * kLattice];
    const double* high = &hashes[(b + 1) * kLattice];
    const double ez = fz[static_cast<std::size_t>(w)];
    for (std::int32_t u = 0; u < span; ++u) {
      const std::size_t a = cell[static_cast<std::size_t>(u)];
      const double ex = fx[static_cast<std::size_t>(u)];
      const double near = low[a] + (low[a + 1] - low[a]) * ex;
      const double far = high[a] + (high[a + 1] - high[a]) * ex;
      // The row stride is kCornerSpan for both grids, so the half-tile grid leaves its last column
      // unwritten.
      values[static_cast<std::size_t>(w * kCornerSpan + u)] = near + (far - near) * ez;
    }
  }
}

// Gives a brightness factor between 1 − amplitude and 1 + amplitude. With n = 0.75 and amplitude
// 0.1 it is 1.05. Zero amplitude skips the noise.
double TerrainColouring::jitterAt(const LookPlace& place, double amplitude) noexcept {
  if (amplitude == 0) return 1;
  const double n = 0.7 * lookNoise(LookField::JitterBroad, place) + 0.3 * lookNoise(LookField::JitterFine, place);
  return 1 + (n * 2 - 1) * amplitude;
}

double TerrainColouring::brightnessJitter(double x, double z, double amplitude) noexcept {
  return jitterAt(lookPlace(x, z), amplitude);
}

Rgb TerrainColouring::gradientAt(std::uint8_t material, const LookPlace& place) noexcept {
  const MaterialLook& look = palette_.look(material);
  if (look.stopCount == 0) return look.top;
  // Noise is centred on 0.5 before scaling, so the amplitude widens or narrows the spread around
  // the middle of the gradient.
  const double t =
      (0.6 * lookNoise(LookField::GradientBroad, place) + 0.4 * lookNoise(LookField::GradientFine, place) - 0.5) *
          look.gradientAmplitude +
      0.5;
  const double s = clamp01(t) * (look.stopCount - 1);
  // Capped at the last segment, because t = 1 would otherwise start at the final stop and read one
  // past it. With four stops t = 1 gives segment 2 and fraction 1; t = 0.5 gives s = 1.5, halfway
  // between stops 1 and 2.
  const int i = static_cast<int>(jsMin(look.stopCount - 2, std::floor(s)));
  return lerp(look.stops[static_cast<std::size_t>(i)], look.stops[static_cast<std::size_t>(i + 1)], s - i);
}

Rgb TerrainColouring::gradientPick(std::uint8_t material, double x, double z) noexcept {
  return gradientAt(material, lookPlace(x, z));
}

Rgb TerrainColouring::topColourAt(std::uint8_t material, double x, double z) noexcept {
  const std::uint64_t xBits = __builtin_bit_cast(std::uint64_t, x);
  const std::uint64_t zBits = __builtin_bit_cast(std::uint64_t, z);
  const std::uint64_t key = placeKey(x, z, material);
  NoiseMemo::TopColour& kept = memo_.top(key);
  // The key only selects an entry; the stamp, the exact coordinate bits and the material decide
  // whether it may be used.
  if (kept.stamp != topStamp_ || kept.xBits != xBits || kept.zBits != zBits || kept.material != material) {
    kept.colour = workOutTopColour(material, x, z);
    kept.xBits = xBits;
    kept.zBits = zBits;
    kept.material = material;
    kept.stamp = topStamp_;
  }
  return kept.colour;
}

// The order matters: brightness and wear scale the ground colour first and snow is laid over the
// result, so snow itself is not darkened by either.
Rgb TerrainColouring::workOutTopColour(std::uint8_t material, double x, double z) noexcept {
  const MaterialLook& look = palette_.look(material);
  const LookPlace place = lookPlace(x, z);
  double factor = jitterAt(place, look.jitter);
  if (wearActive_) factor *= wearFactor(x, z);
  Rgb colour = gradientAt(material, place) * factor;
  if (material != kWater && snow_ > 0) {
    const double n = lookNoise(LookField::Snow, place);
    // Snow covers places whose noise exceeds a threshold that sinks as the level rises, with a
    // soft band 0.35 wide. At level 0.4 the threshold is 0.5, and noise of 0.5 gives half cover;
    // at level 1 it is −0.25, so even noise 0 is fully covered.
    double cover = smoothstep(clamp01((n - (1 - 1.25 * snow_)) / 0.35 + 0.5));
    if (cover > 0 && floorFadeActive_) cover *= floorFade(x, z);
    colour = lerp(colour, palette_.snow(), cover);
  }
  return colour;
}

// Returns the bare gradient colour and hands the brightness out separately; wear and snow are not
// applied here.
Rgb TerrainColouring::columnTopColour(std::int32_t x, std::int32_t z, double& brightness) noexcept {
  const std::uint8_t material = world_.surface(x, z);
  const LookPlace place = lookPlace(x, z);
  brightness = jitterAt(place, palette_.look(material).jitter);
  return gradientAt(material, place);
}

Rgb TerrainColouring::cornerTopColour(std::uint8_t material, std::int32_t layer, double x, double z) noexcept {
  // Only whole coordinates are corners shared by four tiles. Elsewhere the point gets the colour
  // of its own material.
  if (x != std::floor(x) || z != std::floor(z)) return topColourAt(material, x, z);
  const std::int32_t cx = toInt32(x);
  const std::int32_t cz = toInt32(z);
  // Reached when the coordinate does not fit 32 bits and the conversion changed it; such a point
  // bypasses the kept corners.
  if (cx != x || cz != z) return blendCornerTop(material, layer, x, z, cx, cz);
  return cornerTopColour(material, layer, cx, cz);
}

Rgb TerrainColouring::cornerTopColour(std::uint8_t material, std::int32_t layer, std::int32_t cx,
                                      std::int32_t cz) noexcept {
  const std::int32_t u = cx - cornerX0_;
  const std::int32_t w = cz - cornerZ0_;
  if (!cornersKept_ || u < 0 || w < 0 || u >= kCornerSpan || w >= kCornerSpan) {
    return blendCornerTop(material, layer, cx, cz, cx, cz);
  }
  CornerColour& corner = corners_[static_cast<std::size_t>(w * kCornerSpan + u)];
  // A corner keeps one result, so at a cliff, where columns ask for different layers, the latest
  // request replaces the one before.
  if (!corner.known || corner.layer != layer || corner.material != material) {
    corner.colour = blendCornerTop(material, layer, cx, cz, cx, cz);
    corner.layer = layer;
    corner.material = material;
    corner.known = true;
  }
  return corner.colour;
}

// Blends the tops of those tiles around the corner that are exactly as high as the given layer.
// The passed material counts only if none qualifies, so level neighbours get the same colour at
// their common corner and no seam shows. Three tiles of one material and one of another end as
// 0.825 and 0.175.
Rgb TerrainColouring::blendCornerTop(std::uint8_t material, std::int32_t layer, double x, double z, std::int32_t cx,
                                     std::int32_t cz) noexcept {
  const std::int32_t around[4][2] = {{cx - 1, cz - 1}, {cx, cz - 1}, {cx, cz}, {cx - 1, cz}};
  std::uint8_t materials[4];
  double weights[4];
  int count = 0;
  for (const auto& tile : around) {
    if (!world_.inBounds(tile[0], tile[1]) || world_.height(tile[0], tile[1]) != layer) continue;
    // The block at a column's own height is its top material.
    materials[count] = world_.surface(tile[0], tile[1]);
    weights[count] = 1;
    ++count;
  }
  // Most corners lie inside one material's ground: the blend would give it the whole weight.
  bool oneMaterial = count > 0;
  for (int i = 1; i < count; ++i) oneMaterial = oneMaterial && materials[i] == materials[0];
  if (oneMaterial) return topColourAt(materials[0], x, z);
  const Blend blend = majorityBlend(materials, weights, count, material, kCornerBlendStrength);
  if (blend.count == 1) return topColourAt(blend.materials[0], x, z);
  Rgb sum;
  for (int i = 0; i < blend.count; ++i) {
    sum = sum + topColourAt(blend.materials[static_cast<std::size_t>(i)], x, z) * blend.weights[static_cast<std::size_t>(i)];
  }
  return sum;
}

// Sums a weight per distinct material over the columns of this height near the point and returns
// how many materials it found. The weights are not scaled; the caller divides by total. At x =
// 5.1, well inside its tile along z, tile 5 weighs 1 and tile 4, at distance 0.1, about 0.42.
int TerrainColouring::lipShares(std::int32_t layer, double x, double z, std::array<std::uint8_t, 4>& materials,
                                std::array<double, 4>& weights, double& total) const noexcept {
  int count = 0;
  total = 0;
  const std::int32_t i0 = tileOf(x - kLipFeather);
  const std::int32_t i1 = tileOf(x + kLipFeather);
  const std::int32_t j0 = tileOf(z - kLipFeather);
  const std::int32_t j1 = tileOf(z + kLipFeather);
  for (std::int32_t j = j0; j <= j1; ++j) {
    for (std::int32_t i = i0; i <= i1; ++i) {
      if (!world_.inBounds(i, j) || world_.height(i, j) != layer) continue;
      // The larger of the two distances counts, so the feathered zone around a tile is square.
      const double distance = jsMax(intervalDistance(x, i), intervalDistance(z, j));
      const double w = 1 - smoothstep(distance / kLipFeather);
      // Drops tiles at the very edge of the reach, which keeps materials without weight out of the
      // count.
      if (!(w > 0)) continue;
      const std::uint8_t m = world_.surface(i, j);  // the block at the column's own height
      int slot = 0;
      while (slot < count && materials[static_cast<std::size_t>(slot)] != m) ++slot;
      if (slot == count) {
        materials[static_cast<std::size_t>(count)] = m;
        weights[static_cast<std::size_t>(count)] = 0;
        ++count;
      }
      weights[static_cast<std::size_t>(slot)] += w;
      total += w;
    }
  }
  return count;
}

// Uses the plain shares, without the majority boost of the corner blend. If no column of this
// height is near, the passed material stands in.
Rgb TerrainColouring::blendLip(std::uint8_t material, std::int32_t layer, double x, double z, bool top) noexcept {
  // Weight per distinct material: the weighted average of per-column colours, grouped by material.
  std::array<std::uint8_t, 4> materials{};
  std::array<double, 4> weights{};
  double total = 0;
  const int count = lipShares(layer, x, z, materials, weights, total);
  if (count == 0) return top ? topColourAt(material, x, z) : palette_.look(material).side;
  if (count == 1) return top ? topColourAt(materials[0], x, z) : palette_.look(materials[0]).side;
  Rgb sum;
  for (int s = 0; s < count; ++s) {
    const std::uint8_t m = materials[static_cast<std::size_t>(s)];
    const Rgb colour = top ? topColourAt(m, x, z) : palette_.look(m).side;
    sum = sum + colour * (weights[static_cast<std::size_t>(s)] / total);
  }
  return sum;
}

Rgb TerrainColouring::lipTopColour(std::uint8_t material, std::int32_t layer, double x, double z) noexcept {
  return blendLip(material, layer, x, z, true);
}

Rgb TerrainColouring::lipSideColour(std::uint8_t material, std::int32_t layer, double x, double z) noexcept {
  return blendLip(material, layer, x, z, false);
}

void TerrainColouring::lipColours(std::uint8_t material, std::int32_t layer, double x, double z, Rgb& top,
                                  Rgb& side) noexcept {
  const std::uint64_t xBits = __builtin_bit_cast(std::uint64_t, x);
  const std::uint64_t zBits = __builtin_bit_cast(std::uint64_t, z);
  // The layer is shifted clear of the 8-bit material so that the two do not overlap in the key.
  const std::uint64_t key = placeKey(x, z, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(layer)) << 8) ^ material);
  NoiseMemo::LipColours& kept = memo_.lip(key);
  if (kept.stamp != topStamp_ || kept.xBits != xBits || kept.zBits != zBits || kept.layer != layer ||
      kept.material != material) {
    workOutLipColours(material, layer, x, z, kept.top, kept.side);
    kept.xBits = xBits;
    kept.zBits = zBits;
    kept.layer = layer;
    kept.material = material;
    kept.stamp = topStamp_;
  }
  top = kept.top;
  side = kept.side;
}

// Gives the same two colours as lipTopColour and lipSideColour but gathers the shares once for
// both.
void TerrainColouring::workOutLipColours(std::uint8_t material, std::int32_t layer, double x, double z, Rgb& top,
                                         Rgb& side) noexcept {
  std::array<std::uint8_t, 4> materials{};
  std::array<double, 4> weights{};
  double total = 0;
  const int count = lipShares(layer, x, z, materials, weights, total);
  if (count == 0) {
    top = topColourAt(material, x, z);
    side = palette_.look(material).side;
    return;
  }
  if (count == 1) {
    top = topColourAt(materials[0], x, z);
    side = palette_.look(materials[0]).side;
    return;
  }
  // top and side refer to a memo entry that may still hold older colours, so they are zeroed
  // before summing.
  top = Rgb{};
  side = Rgb{};
  for (int s = 0; s < count; ++s) {
    const std::uint8_t m = materials[static_cast<std::size_t>(s)];
    const double share = weights[static_cast<std::size_t>(s)] / total;
    top = top + topColourAt(m, x, z) * share;
    side = side + palette_.look(m).side * share;
  }
}

// Chooses how sharply materials separate on a wall. For shares 0.6 and 0.4 the larger one becomes
// 0.712 at the usual strength, 0.832 when ore is present and stays 0.6 at a seam between layers.
Rgb TerrainColouring::blendWallEntries(const std::uint8_t* materials, const std::int32_t* layers,
                                       const double* weights, int count, std::uint8_t ownMaterial,
                                       std::int32_t ownLayer) noexcept {
  double strength = kWallFeatherStrength;
  bool anyOre = false;
  bool crossLayerSeam = false;
  for (int e = 0; e < count; ++e) {
    if (materials[e] == kOre) anyOre = true;
    if (layers[e] != ownLayer && materials[e] != ownMaterial) crossLayerSeam = true;
  }
  if (anyOre) strength = kWallOreStrength;
  // Tested after ore so that a seam wins when both apply: a different material in another layer is
  // blended by its plain share.
  if (crossLayerSeam) strength = 1;
  // Most of a wall is one material: the blend would give it the whole weight.
  bool oneMaterial = count > 0;
  for (int e = 1; e < count; ++e) oneMaterial = oneMaterial && materials[e] == materials[0];
  if (oneMaterial) return palette_.look(materials[0]).side;
  const Blend blend = majorityBlend(materials, weights, count, ownMaterial, strength);
  if (blend.count == 1) return palette_.look(blend.materials[0]).side;
  Rgb sum;
  for (int i = 0; i < blend.count; ++i) {
    sum = sum + palette_.look(blend.materials[static_cast<std::size_t>(i)]).side * blend.weights[static_cast<std::size_t>(i)];
  }
  return sum;
}

// Blends the side colours of exposed blocks around a point on a wall, weighting each by its
// distance along the wall and in height. On an x face the wall runs along z, so the neighbouring
// columns differ in z while cx stays fixed; on a z face it is the reverse.
Rgb TerrainColouring::wallColour(int face, std::int32_t cx, std::int32_t cz, std::int32_t layer, double x, double z,
                                 double v) noexcept {
  const bool xFace = face >= 3;
  const Vec3 normal = kFaceNormals[static_cast<std::size_t>(face)];
  const double a = xFace ? z : x;
  const double b = layer + clamp01(v);
  std::uint8_t materials[16];
  std::int32_t layers[16];
  double weights[16];
  int count = 0;
  const std::int32_t c0 = tileOf(a - kWallAlongFeather);
  const std::int32_t c1 = tileOf(a + kWallAlongFeather);
  // There are no layers below 0.
  const std::int32_t l0 = std::max<std::int32_t>(0, tileOf(b - kWallVerticalFeather));
  const std::int32_t l1 = tileOf(b + kWallVerticalFeather);
  for (std::int32_t c = c0; c <= c1; ++c) {
    const double wa = 1 - smoothstep(intervalDistance(a, c) / kWallAlongFeather);
    if (!(wa > 0)) continue;
    const std::int32_t tx = xFace ? cx : c;
    const std::int32_t tz = xFace ? c : cz;
    if (!world_.inBounds(tx, tz)) continue;
    const std::int32_t columnHeight = world_.height(tx, tz);
    const std::int32_t ox = tx + static_cast<std::int32_t>(normal.x);
    const std::int32_t oz = tz + static_cast<std::int32_t>(normal.z);
    const bool outwardInWorld = world_.inBounds(ox, oz);
    const std::int32_t outwardHeight = outwardInWorld ? world_.height(ox, oz) : 0;
    for (std::int32_t l = l0; l <= l1 && l <= columnHeight; ++l) {
      const double wb = 1 - smoothstep(intervalDistance(b, l) / kWallVerticalFeather);
      if (!(wb > 0)) continue;
      // A block covered by the column in front of it is no part of the visible wall, so it must
      // not tint it. Beyond the world's edge there is no such column and the block counts as
      // exposed.
      if (outwardInWorld && outwardHeight >= l) continue;
      if (count == 16) break;
      materials[count] = world_.materialAtHeight(tx, tz, l);
      layers[count] = l;
      weights[count] = wa * wb;
      ++count;
    }
  }
  // The wall's own block is the fallback when no sample qualified.
  return blendWallEntries(materials, layers, weights, count, world_.materialAtHeight(cx, cz, layer), layer);
}

// Feathers in height within a single column and, unlike wallColour, does not test whether the
// blocks are exposed. The vertical reach touches at most three layers, so four entries are enough.
Rgb TerrainColouring::verticalWallColour(std::int32_t cx, std::int32_t cz, std::int32_t layer, double v) noexcept {
  const double b = layer + clamp01(v);
  std::uint8_t materials[4];
  std::int32_t layers[4];
  double weights[4];
  int count = 0;
  const std::int32_t columnHeight = world_.height(cx, cz);
  const std::int32_t l0 = std::max<std::int32_t>(0, tileOf(b - kWallVerticalFeather));
  const std::int32_t l1 = tileOf(b + kWallVerticalFeather);
  for (std::int32_t l = l0; l <= l1 && l <= columnHeight && count < 4; ++l) {
    const double wb = 1 - smoothstep(intervalDistance(b, l) / kWallVerticalFeather);
    if (!(wb > 0)) continue;
    materials[count] = world_.materialAtHeight(cx, cz, l);
    layers[count] = l;
    weights[count] = wb;
    ++count;
  }
  return blendWallEntries(materials, layers, weights, count, world_.materialAtHeight(cx, cz, layer), layer);
}

// Averages both walls that meet at the edge and the column's own vertical blend, so the result
// does not favour either face.
Rgb TerrainColouring::cornerWallColour(int xFace, int zFace, std::int32_t cx, std::int32_t cz, std::int32_t layer,
                                       double x, double z, double v) noexcept {
  const Rgb sum = wallColour(xFace, cx, cz, layer, x, z, v) + wallColour(zFace, cx, cz, layer, x, z, v) +
                  verticalWallColour(cx, cz, layer, v);
  return sum * (1.0 / 3.0);
}

// Gives a brightness factor that is exactly 1 at depth 0, so the wall meets its lip without a
// jump. The noise reaches its full ±0.055 at depth 0.8. The second noise changes far more slowly
// in b than in a, which draws it out into vertical streaks.
double TerrainColouring::wallNoise(double a, double b, double depth, double salt) noexcept {
  const double r = jsMax(0, depth);
  const double fade = smoothstep(clamp01(r / 0.8));
  const double n =
      1 + ((0.4 * valueNoise(a * 0.55, b * 0.6, 191 + 17 * salt) + 0.6 * valueNoise(a * 1.2, b * 0.16, 251 + 19 * salt)) *
               2 -
           1) *
              0.055 * fade;
  // A faint shadow of at most 2 % below the lip: it builds up to depth 1.25, starts to fade at 1.1
  // and is gone at 2.9.
  const double lipShadow =
      0.02 * smoothstep(clamp01(r / 1.25)) * jsMax(0, 1 - smoothstep(clamp01((r - 1.1) / 1.8)));
  return n * (1 - lipShadow);
}

double TerrainColouring::wallShade(double salt, std::int32_t top, std::int32_t layer, double along, double y,
                                   double v) noexcept {
  // Depth counts layers down from the upper edge of the top block: top 5, layer 3 and v = 0.25
  // give 2 + 0.75 = 2.75.
  const double depth = top - layer + (1 - v);
  return wallShadeAtDepth(salt, depth, depthDarkening(depth), along, y);
}

// Takes the darkening ready-made, so a caller with several points at one depth can compute it
// once.
double TerrainColouring::wallShadeAtDepth(double salt, double depth, double darkening, double along,
                                          double y) noexcept {
  return darkening * wallNoise(along, y / 0.25, depth, salt);
}

// Leans the upward normal by up to the material's tilt along x and z and scales it back to length
// 1. The y part stays positive, so a top cannot face down.
Vec3 TerrainColouring::tiltedTopNormal(std::uint8_t material, double x, double z) noexcept {
  const double s = palette_.look(material).tilt;
  if (s <= 0) return {0, 1, 0};
  const LookPlace place = lookPlace(x, z);
  const double a = (2 * lookNoise(LookField::TiltX, place) - 1) * s;
  const double c = (2 * lookNoise(LookField::TiltZ, place) - 1) * s;
  const double length = std::sqrt(a * a + 1 + c * c);
  return {a / length, 1 / length, c / length};
}

double TerrainColouring::bulgeNoise(double x, double z, double depth, double salt, double amplitude) noexcept {
  const double c = jsMax(0, depth);
  const double n1 = valueNoise(x * 1.35, z * 1.35 + 0.31 * c, 300 + 41 * salt);
  const double n2 = valueNoise(x * 2.97 + 0.17 * c, z * 2.97, 317 + 41 * salt);
  // The range is lopsided: noise from 0 to 1 becomes −0.35 to 1 times the amplitude. Depth shifts
  // the samples above, so the pattern changes down the wall.
  return ((0.7 * n1 + 0.3 * n2) * 1.35 - 0.35) * amplitude;
}

// A column's height is the index of its top block, so that layer is solid too. Outside the world
// all is empty.
bool TerrainColouring::solid(std::int32_t x, std::int32_t layer, std::int32_t z) const noexcept {
  return layer >= 0 && world_.inBounds(x, z) && layer <= world_.height(x, z);
}

// Darkens each corner of a face by the blocks that touch it in the layer in front of the face. Two
// edge blocks close the corner completely, whatever the diagonal; otherwise each block lowers the
// level by one, so one edge and the diagonal give level 1.
std::array<double, 4> TerrainColouring::vertexOcclusion(std::int32_t x, std::int32_t z, std::int32_t layer,
                                                        int face) const noexcept {
  if (face == 0) {
    // Every column asks for its top face: its eight neighbours, each read once.
    const std::int32_t above = layer + 1;
    bool around[3][3] = {};
    for (std::int32_t dz = -1; dz <= 1; ++dz) {
      for (std::int32_t dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dz != 0) around[dz + 1][dx + 1] = solid(x + dx, above, z + dz);
      }
    }
    std::array<double, 4> values{};
    for (std::size_t c = 0; c < 4; ++c) {
      const auto& bits = kFaceCorners[0][c];
      // Corner bits are 0 or 1 and become the directions −1 and +1.
      const std::int32_t dx = bits[0] * 2 - 1;
      const std::int32_t dz = bits[2] * 2 - 1;
      const bool edge1 = around[1][dx + 1];
      const bool edge2 = around[dz + 1][1];
      const bool diagonal = around[dz + 1][dx + 1];
      const int level = (edge1 && edge2) ? 0 : 3 - (int(edge1) + int(edge2) + int(diagonal));
      values[c] = kOcclusionValues[static_cast<std::size_t>(level)];
    }
    return values;
  }
  const Vec3 n = kFaceNormals[static_cast<std::size_t>(face)];
  // Steps to the cell in front of the face; its neighbours, not those of the block itself, shade
  // the corners.
  const std::int32_t vx = x + static_cast<std::int32_t>(n.x);
  const std::int32_t vy = layer + static_cast<std::int32_t>(n.y);
  const std::int32_t vz = z + static_cast<std::int32_t>(n.z);
  std::array<double, 4> values{};
  for (std::size_t c = 0; c < 4; ++c) {
    const auto& bits = kFaceCorners[static_cast<std::size_t>(face)][c];
    const std::int32_t dx = bits[0] * 2 - 1;
    const std::int32_t dy = bits[1] * 2 - 1;
    const std::int32_t dz = bits[2] * 2 - 1;
    bool edge1 = false;
    bool edge2 = false;
    bool diagonal = false;
    if (face == 0) {
      edge1 = solid(vx + dx, vy, vz);
      edge2 = solid(vx, vy, vz + dz);
      diagonal = solid(vx + dx, vy, vz + dz);
    } else if (face >= 3) {
      // The neighbours of an x face lie in the plane of y and z, those of a z face in the plane of
      // x and y.
      edge1 = solid(vx, vy + dy, vz);
      edge2 = solid(vx, vy, vz + dz);
      diagonal = solid(vx, vy + dy, vz + dz);
    } else {
      edge1 = solid(vx + dx, vy, vz);
      edge2 = solid(vx, vy + dy, vz);
      diagonal = solid(vx + dx, vy + dy, vz);
    }
    const int level = (edge1 && edge2) ? 0 : 3 - (int(edge1) + int(edge2) + int(diagonal));
    values[c] = kOcclusionValues[static_cast<std::size_t>(level)];
  }
  return values;
}

double TerrainColouring::wearFactor(double x, double z) const noexcept {
  // A tile's shade belongs to its centre, hence the half-tile shift. At x = 3.5 tile 3 counts
  // alone, at x = 4 tiles 3 and 4 count half each. Tiles outside the world count as unworn.
  const double u = x - 0.5;
  const double v = z - 0.5;
  const double fi = std::floor(u);
  const double fj = std::floor(v);
  const std::int32_t i = toInt32(fi);
  const std::int32_t j = toInt32(fj);
  const auto factor = [this](std::int32_t tx, std::int32_t tz) {
    return world_.inBounds(tx, tz) ? world_.wearShade(tx, tz) : 1.0;
  };
  const double fu = smoothstep(u - fi);
  const double fv = smoothstep(v - fj);
  const double near = factor(i, j) + (factor(i + 1, j) - factor(i, j)) * fu;
  const double far = factor(i, j + 1) + (factor(i + 1, j + 1) - factor(i, j + 1)) * fu;
  return near + (far - near) * fv;
}

double TerrainColouring::floorFade(double x, double z) const noexcept {
  constexpr double kReach = 1.75;
  // A point on the world's far edge would fall into a tile past the last one, so it is drawn back
  // inside.
  const std::int32_t tx = std::clamp(tileOf(x), 0, world_.worldWidth() - 1);
  const std::int32_t tz = std::clamp(tileOf(z), 0, world_.worldHeight() - 1);
  if (world_.hasFloor(tx, tz)) return 0;
  const std::int32_t own = world_.height(tx, tz);
  // Starting at the full reach means that without a floor nearby the result is 1. Tiles three away
  // are at least 2 from the point, beyond 1.75, so scanning two out is enough.
  double best = kReach;
  for (std::int32_t j = tz - 2; j <= tz + 2; ++j) {
    for (std::int32_t i = tx - 2; i <= tx + 2; ++i) {
      if (!world_.inBounds(i, j) || !world_.hasFloor(i, j)) continue;
      const std::int32_t diff = world_.height(i, j) - own;
      // Floors more than one layer above or below do not thin the snow here.
      if (diff > 1 || diff < -1) continue;
      const double dx = intervalDistance(x, i);
      const double dz = intervalDistance(z, j);
      best = jsMin(best, std::sqrt(dx * dx + dz * dz));
    }
  }
  // Snow returns smoothly with distance from the floor: at 0.875 tiles, half the reach, the factor
  // is 0.5.
  return smoothstep(best / kReach);
}

}  // namespace kelmarn
