#pragma once
// Every rule that turns a place on the land into a vertex colour, a brightness factor, an occlusion value
// or a tilted normal. Pure functions of the snapshot, the world seed, the snow level and the wear shades,
// so the mesh worker and the main thread compute the same colours. Coordinates are tile coordinates
// (x across, z down the map); layers count from 0.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/terrain/mesh_snapshot.h"
#include "engine/terrain/terrain_palette.h"

namespace kelmarn {

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Faces of a voxel: 0 top, 1 +z, 2 −z, 3 +x, 4 −x.
inline constexpr std::array<Vec3, 5> kFaceNormals = {
    Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{-1, 0, 0}};
inline constexpr std::array<double, 5> kFaceShades = {1, 0.7, 0.7, 0.84, 0.84};
// Corner order of each face as (x, y, z) bits, 0 = low edge, 1 = high edge.
inline constexpr std::array<std::array<std::array<int, 3>, 4>, 5> kFaceCorners = {{
    {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
    {{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
    {{{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
    {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
}};

inline constexpr std::array<double, 4> kOcclusionValues = {0.45, 0.62, 0.82, 1};

double smoothstep(double t) noexcept;
double clamp01(double t) noexcept;

// topCarry: how the top colour reaches down the top wall layer (`top` null: none).
Rgb topCarry(Rgb wall, const Rgb* top, double v) noexcept;
// Top colour pulled toward the side colour on sloped bevel vertices, σ = sideways part of the normal.
Rgb chamferBlend(Rgb top, Rgb side, double sideways) noexcept;
double depthDarkening(double depth) noexcept;

// A table key from the exact bits of a place (x, z) and a small extra (material, layer). Places on tile
// corners and quarter tiles have long runs of zero low bits, so the mix carries every input bit into the
// low bits that pick a table slot.
inline std::uint64_t placeKey(double x, double z, std::uint64_t extra) noexcept {
  std::uint64_t h = __builtin_bit_cast(std::uint64_t, x) ^
                    (__builtin_bit_cast(std::uint64_t, z) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) ^
                    (extra * 0xD6E8FEB86659FD93ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// Lattice hashes of the look noise already computed, direct-mapped by (salt, i, j). They depend only on
// the world seed, so a mesher keeps one memo across chunks and starts it afresh when the seed changes.
class NoiseMemo {
 public:
  struct Slot {
    double salt = -1;
    double i = 0;
    double j = 0;
    double value = 0;
  };

  // A salt's last two lattice cells with their four corner hashes: sweeps over neighbouring vertices mostly
  // stay in one cell or go back and forth across one cell edge (a tile's two rows of corners). The look's
  // own salts are all below kCells, so each keeps cells of its own.
  struct Cell {
    double salt = -1;
    double i = 0;
    double j = 0;
    double h00 = 0, h10 = 0, h01 = 0, h11 = 0;
  };

  // A top colour already worked out, by the exact bits of its place; counts only under its stamp.
  struct TopColour {
    std::uint64_t xBits = 0;
    std::uint64_t zBits = 0;
    std::uint32_t stamp = 0;
    std::uint8_t material = 0;
    Rgb colour;
  };

  // Both lip colours of a place, by its exact bits, the column's layer and fallback material.
  struct LipColours {
    std::uint64_t xBits = 0;
    std::uint64_t zBits = 0;
    std::int32_t layer = 0;
    std::uint32_t stamp = 0;
    std::uint8_t material = 0;
    Rgb top;
    Rgb side;
  };

  // Values of one look field over one chunk's tile corners (17 × 17) or tile centres (16 × 16 of it).
  static constexpr std::size_t kGridValues = 17 * 17;

  NoiseMemo() : slots_(kSlots), cells_(2 * kCells), tops_(kTops), lips_(kTops), grids_(kGrids * kGridValues) {}
  void useSeed(double seed) noexcept;
  Slot& slot(std::uint32_t key) noexcept { return slots_[(key ^ (key >> 15)) & (kSlots - 1)]; }
  // The salt's two cells: [0] the last one used, [1] the one before.
  Cell* cells(std::uint32_t salt) noexcept { return &cells_[2 * (salt & (kCells - 1))]; }
  // key: a placeKey.
  TopColour& top(std::uint64_t key) noexcept { return tops_[key & (kTops - 1)]; }
  LipColours& lip(std::uint64_t key) noexcept { return lips_[key & (kTops - 1)]; }
  // Storage of the chunk grids of the look fields (TerrainColouring::LookField), two per field.
  double* grid(std::size_t index) noexcept { return grids_.data() + index * kGridValues; }
  static constexpr std::size_t kGrids = 18;
  // A new stamp for the top and lip colours: the ones kept so far belonged to other ground, wear or snow.
  std::uint32_t freshTops() noexcept;

 private:
  // Nearly every reuse is between neighbouring vertices of one piece or one column, so small tables keep
  // almost all the hits, and a probe stays in the processor's nearer caches: tables 8 to 16 times larger
  // saved under 1.5% of the work but cost 4–15% of the time on a busy machine.
  static constexpr std::size_t kSlots = 2048;
  static constexpr std::size_t kCells = 1024;
  static constexpr std::size_t kTops = 1024;
  std::vector<Slot> slots_;
  std::vector<Cell> cells_;
  std::vector<TopColour> tops_;
  std::vector<LipColours> lips_;
  std::vector<double> grids_;
  std::uint32_t topStamp_ = 0;
  double seed_ = 0;
  bool seeded_ = false;
};

class TerrainColouring {
 public:
  TerrainColouring(const SnapshotView& world, const TerrainPalette& palette, double snowLevel, NoiseMemo& memo) noexcept;

  // Turns the wear and floor-fade look-ups on for a chunk's tile range [x0, x1) × [z0, z1) when its
  // neighbourhood (2 tiles around) needs them.
  void prepareChunk(std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1) noexcept;

  double hash(double x, double z, double salt) const noexcept;
  double valueNoise(double x, double z, double salt) noexcept;
  // The same noise without keeping the cell or the lattice hashes: for salts drawn once or twice (a wall
  // patch's own draws), which would only push the look's cells and hashes out.
  double valueNoiseOnce(double x, double z, double salt) noexcept;

  // A place's noise cell with its eased fractions: many salts drawn at one place share them.
  struct NoisePlace {
    double i = 0;
    double j = 0;
    double fx = 0;
    double fz = 0;
  };
  static NoisePlace noisePlace(double x, double z) noexcept;
  // Equal to valueNoiseOnce(x, z, salt) at the place's (x, z).
  double valueNoiseOnceAt(const NoisePlace& place, double salt) noexcept;

  // The look's broad noise fields, each value noise of one salt at one frequency of the tile coordinates.
  enum class LookField : std::uint8_t {
    GradientBroad,  // salt 13 × 0.14
    GradientFine,   // salt 23 × 0.252
    JitterBroad,    // salt 0 × 0.16
    JitterFine,     // salt 7 × 0.368
    Snow,           // salt 31 × 0.05
    TiltX,          // salt 101 × 0.42
    TiltZ,          // salt 109 × 0.42
    ShiftX,         // salt 101 × 0.16, the mesher's sideways shift
    ShiftZ,         // salt 202 × 0.16
  };
  static constexpr std::size_t kLookFields = 9;

  // A place asked about the look fields. Most such places are the prepared chunk's tile corners and tile
  // centres; there a field is read from a grid worked out for the whole chunk on first use (a few lattice
  // hashes and one blend per place instead of a cell look-up per call). Elsewhere it is worked out alone.
  struct LookPlace {
    double x = 0;
    double z = 0;
    int grid = -1;       // 0 corners, 1 centres, −1 off the grids
    std::size_t at = 0;  // index on the grid, row × 17 + column
  };
  LookPlace lookPlace(double x, double z) const noexcept {
    LookPlace place;
    place.x = x;
    place.z = z;
    const double u = x - cornerX0_;
    const double w = z - cornerZ0_;
    if (!cornersKept_ || !(u >= 0 && w >= 0 && u <= kCornerSpan - 1 && w <= kCornerSpan - 1)) return place;
    const auto iu = static_cast<std::int32_t>(u);
    const auto iw = static_cast<std::int32_t>(w);
    // The grids are worked out at exactly these coordinates, so only an exact match reads them.
    const double gx = cornerX0_ + iu;
    const double gz = cornerZ0_ + iw;
    if (gx == x && gz == z) {
      place.grid = 0;
    } else if (gx + 0.5 == x && gz + 0.5 == z && iu < kCornerSpan - 1 && iw < kCornerSpan - 1) {
      place.grid = 1;
    } else {
      return place;
    }
    place.at = static_cast<std::size_t>(iw * kCornerSpan + iu);
    return place;
  }
  struct LookFieldNoise {
    double salt;
    double frequency;
  };
  // In the order of LookField.
  static constexpr std::array<LookFieldNoise, kLookFields> kLookFieldNoise = {{
      {13, 0.14}, {23, 0.252}, {0, 0.16}, {7, 0.368}, {31, 0.05}, {101, 0.42}, {109, 0.42}, {101, 0.16}, {202, 0.16}}};

  // Equal to valueNoise(x·f, z·f, salt) of the field at the place, bit for bit.
  double lookNoise(LookField field, const LookPlace& place) noexcept {
    if (place.grid >= 0) return gridNoise(field, place);
    const LookFieldNoise& noise = kLookFieldNoise[static_cast<std::size_t>(field)];
    return valueNoise(place.x * noise.frequency, place.z * noise.frequency, noise.salt);
  }

  double brightnessJitter(double x, double z, double amplitude) noexcept;
  Rgb gradientPick(std::uint8_t material, double x, double z) noexcept;
  // Remembered by exact place until the next prepareChunk: bevels and wall tops meet at shared points.
  Rgb topColourAt(std::uint8_t material, double x, double z) noexcept;
  // Column top colour at the tile's integer corner, without jitter, wear or snow; brightness beside it.
  Rgb columnTopColour(std::int32_t x, std::int32_t z, double& brightness) noexcept;
  // Remembered per integer corner of the prepared chunk, as up to four columns share each corner.
  Rgb cornerTopColour(std::uint8_t material, std::int32_t layer, double x, double z) noexcept;
  Rgb cornerTopColour(std::uint8_t material, std::int32_t layer, std::int32_t cx, std::int32_t cz) noexcept;
  Rgb lipTopColour(std::uint8_t material, std::int32_t layer, double x, double z) noexcept;
  Rgb lipSideColour(std::uint8_t material, std::int32_t layer, double x, double z) noexcept;
  // Both lip colours from one look at the neighbourhood; equal to the two calls above. Remembered by exact
  // place until the next prepareChunk, like the top colours.
  void lipColours(std::uint8_t material, std::int32_t layer, double x, double z, Rgb& top, Rgb& side) noexcept;
  // face: a side face index 1..4 of column (cx, cz).
  Rgb wallColour(int face, std::int32_t cx, std::int32_t cz, std::int32_t layer, double x, double z, double v) noexcept;
  Rgb verticalWallColour(std::int32_t cx, std::int32_t cz, std::int32_t layer, double v) noexcept;
  Rgb cornerWallColour(int xFace, int zFace, std::int32_t cx, std::int32_t cz, std::int32_t layer, double x, double z,
                       double v) noexcept;
  double wallNoise(double a, double b, double depth, double salt) noexcept;
  // Depth darkening × wall noise; `along` is the tile coordinate along the wall, y in scene units.
  double wallShade(double salt, std::int32_t top, std::int32_t layer, double along, double y, double v) noexcept;
  // The same with the depth (top − layer + 1 − v) and its darkening already worked out, as a wall patch
  // shares them along each row of points.
  double wallShadeAtDepth(double salt, double depth, double darkening, double along, double y) noexcept;
  Vec3 tiltedTopNormal(std::uint8_t material, double x, double z) noexcept;
  double bulgeNoise(double x, double z, double depth, double salt, double amplitude) noexcept;
  std::array<double, 4> vertexOcclusion(std::int32_t x, std::int32_t z, std::int32_t layer, int face) const noexcept;

  double snowLevel() const noexcept { return snow_; }
  const TerrainPalette& palette() const noexcept { return palette_; }

 private:
  double latticeHash(double i, double j, double salt) noexcept;
  double gridNoise(LookField field, const LookPlace& place) noexcept;
  void fillGrid(std::size_t field, int grid, double* values) noexcept;
  double jitterAt(const LookPlace& place, double amplitude) noexcept;
  Rgb gradientAt(std::uint8_t material, const LookPlace& place) noexcept;

  // A corner's blended top colour as last worked out for one layer and fallback material.
  struct CornerColour {
    std::int32_t layer = 0;
    std::uint8_t material = 0;
    bool known = false;
    Rgb colour;
  };
  static constexpr std::int32_t kCornerSpan = 17;  // corners along a 16-tile chunk

  Rgb blendCornerTop(std::uint8_t material, std::int32_t layer, double x, double z, std::int32_t cx,
                     std::int32_t cz) noexcept;
  Rgb workOutTopColour(std::uint8_t material, double x, double z) noexcept;
  void workOutLipColours(std::uint8_t material, std::int32_t layer, double x, double z, Rgb& top, Rgb& side) noexcept;
  bool solid(std::int32_t x, std::int32_t layer, std::int32_t z) const noexcept;
  double wearFactor(double x, double z) const noexcept;
  double floorFade(double x, double z) const noexcept;
  // The distinct materials of the lip feather around (x, z) with their weights; returns their count.
  int lipShares(std::int32_t layer, double x, double z, std::array<std::uint8_t, 4>& materials,
                std::array<double, 4>& weights, double& total) const noexcept;
  Rgb blendLip(std::uint8_t material, std::int32_t layer, double x, double z, bool top) noexcept;
  Rgb blendWallEntries(const std::uint8_t* materials, const std::int32_t* layers, const double* weights, int count,
                       std::uint8_t ownMaterial, std::int32_t ownLayer) noexcept;

  const SnapshotView& world_;
  const TerrainPalette& palette_;
  double seed_;
  double snow_;
  bool wearActive_ = false;
  bool floorFadeActive_ = false;
  NoiseMemo& memo_;
  std::uint32_t topStamp_ = 0;
  bool cornersKept_ = false;
  std::int32_t cornerX0_ = 0;
  std::int32_t cornerZ0_ = 0;
  std::array<CornerColour, kCornerSpan * kCornerSpan> corners_{};
  std::array<bool, 2 * kLookFields> gridReady_{};  // per field and grid, for the prepared chunk
};

}  // namespace kelmarn
