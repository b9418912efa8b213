#include "engine/world/generation.h"

#include <cmath>
#include <vector>

#include "engine/core/js_math.h"
#include "engine/core/random.h"
#include "engine/core/real_math.h"
#include "engine/world/land_heights.h"

namespace kelmarn {
namespace {

// Salts of the derived seeds: each noise field and generator has its own.
constexpr std::uint32_t kFertilitySalt = 2654435761u;
constexpr std::uint32_t kTreeSalt = 668265263u;
constexpr std::uint32_t kBushSalt = 374761393u;
constexpr std::uint32_t kGrassSalt = 3266489909u;
constexpr std::uint32_t kFlowerSalt = 2146121005u;
constexpr std::uint32_t kTerraceSalt = 625341585u;
constexpr std::uint32_t kTileGeneratorSalt = 2246822507u;
constexpr std::uint32_t kMushroomGeneratorSalt = 458671337u;
constexpr std::uint32_t kMushroomSalt = 1013904242u;
constexpr std::uint32_t kBoulderGeneratorSalt = 2496678331u;
constexpr std::uint32_t kBoulderSalt = 1779033703u;
constexpr double kOceanEdgeSalt = 3306;

constexpr double kElevationFrequency = 0.012;
constexpr double kOceanBand = 0.15;
constexpr double kSeaThreshold = 0.3;
constexpr double kBeachThreshold = 0.36;
constexpr double kRockThreshold = 0.62;

constexpr double kBushPeak = 0.12;
constexpr double kTreePeak = 0.1875;
constexpr double kTallGrassPeak = 0.035;
constexpr double kShortGrassPeak = 0.06;
constexpr double kFlowerPeak = 0.06;
constexpr double kMushroomPeak = 0.1;
constexpr double kBoulderBaseChance = 0.8 / 250;

// A chance that starts at the noise threshold and reaches its peak where the noise would reach 1.
inline double ramp(double n, double threshold, double peak) noexcept {
  if (n <= threshold) return 0;
  return peak * (n - threshold) / (1 - threshold);
}

// A draw at or above this can never fall below ramp(…, peak): the noise stays below 1, so the ramp stays
// at or below its peak. The margin covers the last-bit rounding of the ramp's arithmetic.
inline bool drawCanPass(double draw, double peak) noexcept { return draw < peak * 1.000001; }

inline double seedOf(std::uint32_t bits) noexcept { return static_cast<double>(bits); }

// fractalNoise2 (seed, x × frequency, y × frequency, octaves) for tiles visited row by row, giving exactly
// the same doubles as the core noise: the same hashes, fades and interpolations in the same order. What
// it saves is work: a lattice cell spans many tiles at these frequencies, so each octave keeps the four
// corner hashes of the cell it was last asked about and only hashes again when the tile leaves it.
class NoiseField {
 public:
  static constexpr int kMaxOctaves = 4;

  NoiseField(double seed, double frequency, int octaves) noexcept : frequency_(frequency), octaves_(octaves) {
    double amplitude = 1;
    for (int c = 0; c < octaves; ++c) {
      octave_[c].seedBits = static_cast<std::uint32_t>(toInt32(seed + c * 1013));
      octave_[c].amplitude = amplitude;
      amplitudeSum_ += amplitude;
      amplitude *= 0.5;
    }
  }

  double at(std::int32_t x, std::int32_t y) noexcept {
    double sum = 0;
    double scale = 1;
    const double px = x * frequency_;
    const double py = y * frequency_;
    for (int c = 0; c < octaves_; ++c) {
      sum += octave_[c].amplitude * octave_[c].value(px * scale, py * scale);
      scale *= 2;
    }
    return sum / amplitudeSum_;
  }

 private:
  struct Octave {
    std::uint32_t seedBits = 0;
    double amplitude = 0;
    double cellX = kNaN;
    double cellY = kNaN;
    double a = 0, b = 0, c = 0, d = 0;

    static double hash(std::uint32_t seed, double x, double y) noexcept {
      std::uint32_t h = seed ^ (static_cast<std::uint32_t>(toInt32(x)) * 0x165667B1u) ^
                        (static_cast<std::uint32_t>(toInt32(y)) * 0x27D4EB2Fu);
      h = (h ^ (h >> 13)) * 0x4BF19F61u;
      return static_cast<double>(h ^ (h >> 16)) / 4294967296.0;
    }
    static double fade(double f) noexcept { return f * f * (3 - 2 * f); }
    static double lerp(double p, double q, double t) noexcept { return p + (q - p) * t; }

    // Tile coordinates and frequencies are never negative, so truncation is the floor (and a single
    // instruction on every target, where std::floor may be a library call).
    static double floorOfNonNegative(double v) noexcept { return static_cast<double>(static_cast<std::int64_t>(v)); }

    double value(double x, double y) noexcept {
      const double x0 = floorOfNonNegative(x);
      const double y0 = floorOfNonNegative(y);
      if (x0 != cellX || y0 != cellY) {
        cellX = x0;
        cellY = y0;
        a = hash(seedBits, x0, y0);
        b = hash(seedBits, x0 + 1, y0);
        c = hash(seedBits, x0, y0 + 1);
        d = hash(seedBits, x0 + 1, y0 + 1);
      }
      const double fx = fade(x - x0);
      const double fy = fade(y - y0);
      return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
    }
  };

  double frequency_;
  int octaves_;
  double amplitudeSum_ = 0;
  Octave octave_[kMaxOctaves];
};

struct Fields {
  double elevation, fertility, tree, bush, grass, flower, terrace, mushroom, boulder;
};

class Generator {
 public:
  Generator(World& world, std::uint32_t s)
      : world_(world),
        width_(world.width()),
        height_(world.height()),
        fields_{seedOf(s),
                seedOf(s ^ kFertilitySalt),
                seedOf(s ^ kTreeSalt),
                seedOf(s ^ kBushSalt),
                seedOf(s ^ kGrassSalt),
                seedOf(s ^ kFlowerSalt),
                seedOf(s ^ kTerraceSalt),
                seedOf(s ^ kMushroomSalt),
                seedOf(s ^ kBoulderSalt)},
        tileRandom_(seedOf(s ^ kTileGeneratorSalt)),
        mushroomRandom_(seedOf(s ^ kMushroomGeneratorSalt)),
        boulderRandom_(seedOf(s ^ kBoulderGeneratorSalt)),
        landHeights_(),
        elevationNoise_(fields_.elevation, kElevationFrequency, 4),
        fertilityNoise_(fields_.fertility, 0.025, 2),
        terraceNoise_(fields_.terrace, 0.03, 2),
        bushNoise_(fields_.bush, 0.05, 2),
        treeNoise_(fields_.tree, 0.02, 3),
        tallGrassNoise_(fields_.grass, 0.05, 2),
        shortGrassNoise_(fields_.grass, 0.06, 2),
        flowerNoise_(fields_.flower, 0.06, 2),
        mushroomNoise_(fields_.mushroom, 0.07, 2),
        boulderNoise_(fields_.boulder, 0.02, 2),
        spacing_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {
    const double edgeDraw = hashInts(seedOf(s), {kOceanEdgeSalt});
    edge_ = static_cast<Direction>(static_cast<int>(std::floor(edgeDraw * 4)));
    world_.setSeed(s);
    world_.setOceanEdge(edge_);
  }

  void run() noexcept {
    mainPass();
    mushroomPass();
    boulderPass();
    world_.rebuildContentBlocking();
  }

 private:
  double falloff(std::int32_t x, std::int32_t y) const noexcept {
    double t = 0;
    // A world one tile across the ocean axis is all ocean edge (the ratio would be 0 ÷ 0).
    const bool acrossRows = edge_ == Direction::North || edge_ == Direction::South;
    if ((acrossRows ? height_ : width_) > 1) {
      switch (edge_) {
        case Direction::North: t = y / static_cast<double>(height_ - 1); break;
        case Direction::South: t = 1 - y / static_cast<double>(height_ - 1); break;
        case Direction::West: t = x / static_cast<double>(width_ - 1); break;
        case Direction::East: t = 1 - x / static_cast<double>(width_ - 1); break;
      }
    }
    const double r = jsMin(1, t / kOceanBand);
    return r * r * (3 - 2 * r);
  }

  double elevation(std::int32_t x, std::int32_t y) noexcept {
    return elevationNoise_.at(x, y) * falloff(x, y);
  }

  // Trees keep their distance: a grown tree (class 2) reaches 3 tiles, a sapling (class 1) 2.
  bool spacingAllows(std::int32_t x, std::int32_t y, std::uint8_t cls) const noexcept {
    const int reach = cls == 2 ? 3 : 2;
    for (std::int32_t dy = -2; dy <= 2; ++dy) {
      const std::int32_t ny = y + dy;
      if (ny < 0 || ny >= height_) continue;
      for (std::int32_t dx = -2; dx <= 2; ++dx) {
        const std::int32_t nx = x + dx;
        if ((dx == 0 && dy == 0) || nx < 0 || nx >= width_) continue;
        const std::uint8_t other = spacing_[static_cast<std::size_t>(ny * width_ + nx)];
        if (other == 0) continue;
        const int otherReach = other == 2 ? 3 : 2;
        const int distance = std::max(std::abs(dx), std::abs(dy));
        if (distance < std::max(reach, otherReach)) return false;
      }
    }
    return true;
  }

  bool treeNearby(std::int32_t x, std::int32_t y) const noexcept {
    for (std::int32_t dy = -2; dy <= 2; ++dy) {
      const std::int32_t ny = y + dy;
      if (ny < 0 || ny >= height_) continue;
      for (std::int32_t dx = -2; dx <= 2; ++dx) {
        const std::int32_t nx = x + dx;
        if (nx < 0 || nx >= width_) continue;
        if (spacing_[static_cast<std::size_t>(ny * width_ + nx)] != 0) return true;
      }
    }
    return false;
  }

  // Each pass runs a row at a time through a function of its own. A browser first runs new WebAssembly
  // through a quick baseline compiler and swaps in optimised code only on a function's next call: were a
  // pass one call, a new game's whole world would be made by the slow code. Rows give it ~1000 calls.
  void mainPass() noexcept {
    for (std::int32_t y = 0; y < height_; ++y) mainRow(y);
  }

  void mushroomPass() noexcept {
    for (std::int32_t y = 0; y < height_; ++y) mushroomRow(y);
  }

  void boulderPass() noexcept {
    for (std::int32_t y = 0; y < height_; ++y) boulderRow(y);
  }

  [[gnu::noinline]] void mainRow(std::int32_t y) noexcept {
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::int32_t index = y * width_ + x;
      const double v = elevation(x, y);
      int height = 0;
      Material material = Material::Sand;
      if (v < kSeaThreshold) {
        height = static_cast<int>(std::floor((v / kSeaThreshold) * 5));
      } else {
        height = landHeights_.height((v - kSeaThreshold) / 0.7, terraceNoise_.at(x, y) >= 0.5);
        if (v < kBeachThreshold) {
          material = Material::Sand;
        } else if (v >= kRockThreshold) {
          material = Material::Rock;
        } else {
          material = fertilityNoise_.at(x, y) > 0.52 ? Material::FertileGrass : Material::PlainGrass;
        }
      }
      world_.fillColumn(index, height, material);

      const double bushDraw = tileRandom_.next();
      const double treeDraw = tileRandom_.next();
      const double sizeDraw = tileRandom_.next();
      const double speciesDraw = tileRandom_.next();
      const double grassDraw = tileRandom_.next();
      const double flowerDraw = tileRandom_.next();
      if (!isGrassland(material)) continue;

      bool placed = false;
      if (drawCanPass(bushDraw, kBushPeak) &&
          bushDraw < ramp(bushNoise_.at(x, y), 0.63, kBushPeak)) {
        world_.fillContents(index, ContentRecord::of(ContentKind::BerryBush));
        placed = true;
      } else if (drawCanPass(treeDraw, kTreePeak) &&
                 treeDraw < ramp(treeNoise_.at(x, y), 0.5, kTreePeak)) {
        const TreeSize size = sizeDraw < 0.3 ? TreeSize::Sapling : (sizeDraw < 0.85 ? TreeSize::Medium : TreeSize::Large);
        const std::uint8_t cls = size == TreeSize::Sapling ? 1 : 2;
        if (spacingAllows(x, y, cls)) {
          const double q = (v - kBeachThreshold) / (kRockThreshold - kBeachThreshold) + (speciesDraw - 0.5) * 0.25;
          const TreeSpecies species = q >= 0.62 ? TreeSpecies::Pine : (q < 0.38 ? TreeSpecies::Maple : TreeSpecies::Poplar);
          world_.fillContents(index, ContentRecord::tree(species, size));
          spacing_[static_cast<std::size_t>(index)] = cls;
          placed = true;
        }
      }
      if (placed) continue;
      if (material == Material::PlainGrass) {
        if (drawCanPass(grassDraw, kTallGrassPeak) &&
            grassDraw < ramp(tallGrassNoise_.at(x, y), 0.45, kTallGrassPeak)) {
          world_.fillContents(index, ContentRecord::grass(GrassVariant::Tall));
        }
      } else if (drawCanPass(grassDraw, kShortGrassPeak) &&
                 grassDraw < ramp(shortGrassNoise_.at(x, y), 0.4, kShortGrassPeak)) {
        world_.fillContents(index, ContentRecord::grass(GrassVariant::Short));
      } else if (drawCanPass(flowerDraw, kFlowerPeak) &&
                 flowerDraw < ramp(flowerNoise_.at(x, y), 0.55, kFlowerPeak)) {
        world_.fillContents(index, ContentRecord::of(ContentKind::Flower));
      }
    }
  }

  [[gnu::noinline]] void mushroomRow(std::int32_t y) noexcept {
    const auto& materials = world_.materials();
    const auto& codes = world_.contentCodes();
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::int32_t index = y * width_ + x;
      const double draw = mushroomRandom_.next();
      if (!isGrassland(static_cast<Material>(materials[static_cast<std::size_t>(index)]))) continue;
      if (codes[static_cast<std::size_t>(index)] != 0) continue;
      if (!drawCanPass(draw, kMushroomPeak)) continue;
      if (!treeNearby(x, y)) continue;
      if (draw < ramp(mushroomNoise_.at(x, y), 0.5, kMushroomPeak)) {
        world_.fillContents(index, ContentRecord::of(ContentKind::Mushroom));
      }
    }
  }

  [[gnu::noinline]] void boulderRow(std::int32_t y) noexcept {
    const auto& heights = world_.heights();
    const auto& codes = world_.contentCodes();
    // The highest chance the formula can give: base × 1.85 × 1.5.
    const double highestChance = kBoulderBaseChance * 1.85 * 1.5;
    for (std::int32_t x = 0; x < width_; ++x) {
      const std::int32_t index = y * width_ + x;
      const double draw = boulderRandom_.next();
      // Generated columns are never dry, so water is simply below the water level.
      if (heights[static_cast<std::size_t>(index)] < kWaterLevel) continue;
      if (codes[static_cast<std::size_t>(index)] != 0) continue;
      if (!drawCanPass(draw, highestChance)) continue;
      const double v = elevation(x, y);
      const double e0 = (v - kSeaThreshold) / 0.7;
      const double e = e0 < 0 ? 0 : (e0 > 1 ? 1 : e0);
      const double cluster = 0.15 + 1.7 * boulderNoise_.at(x, y);
      const double chance = kBoulderBaseChance * cluster * (1 + 0.5 * (2 * e - 1));
      if (draw < chance) world_.fillContents(index, ContentRecord::of(ContentKind::Boulder));
    }
  }

  World& world_;
  const std::int32_t width_;
  const std::int32_t height_;
  const Fields fields_;
  Direction edge_ = Direction::North;
  SeededRandom tileRandom_;
  SeededRandom mushroomRandom_;
  SeededRandom boulderRandom_;
  const LandHeights landHeights_;
  NoiseField elevationNoise_;
  NoiseField fertilityNoise_;
  NoiseField terraceNoise_;
  NoiseField bushNoise_;
  NoiseField treeNoise_;
  NoiseField tallGrassNoise_;
  NoiseField shortGrassNoise_;
  NoiseField flowerNoise_;
  NoiseField mushroomNoise_;
  NoiseField boulderNoise_;
  // Per tile: 0 no tree, 1 a sapling, 2 a medium or large tree.
  std::vector<std::uint8_t> spacing_;
};

}  // namespace

std::uint32_t normaliseWorldSeed(double seed) noexcept {
  const std::uint32_t s = toUint32(std::floor(seed));
  return s == 0 ? 1 : s;
}

std::unique_ptr<World> generateWorld(const WorldOptions& options) {
  auto world = std::make_unique<World>(options.width, options.height);
  Generator(*world, normaliseWorldSeed(options.seed)).run();
  world->resetVersion();
  return world;
}

}  // namespace kelmarn
