/*
 * Checks the terrain colouring against small hand-built worlds whose colours can be worked out on
 * paper. A typical test builds a snapshot, edits a column, floor or wear value, wraps it in a view
 * and asks a colouring for colours at chosen places. Snow is measured by comparing two colourings
 * of the same world, one at level 0 and one at the level under test. The chunk tests also call
 * prepareChunk, because wear and the noise grids depend on which chunk was prepared last. The
 * remaining tests pin exact weights for seams, corners, occlusion and the helper blends.
 */
#include "engine/terrain/terrain_colouring.h"

#include <gtest/gtest.h>

#include "engine/terrain/terrain_test_world.h"

namespace kelmarn {
namespace {

using terrain_test::flatWorld;
using terrain_test::setColumn;

constexpr std::uint8_t kWaterCode = 0;
constexpr std::uint8_t kSand = 1;
constexpr std::uint8_t kFertile = 2;
constexpr std::uint8_t kPlain = 3;
constexpr std::uint8_t kRock = 4;
constexpr std::uint8_t kOreCode = 6;

// Compares the three channels one by one. Passing a tolerance of 0 asks for equal values, not
// merely close ones.
void expectColour(Rgb actual, Rgb expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

TEST(TerrainColouring, UnknownMaterialIsMagentaOnTopAndSides) {
  const TerrainPalette palette;
  const MeshSnapshot snap = flatWorld(4, 4, 8, kUnknownMaterial);
  const SnapshotView view(snap);
  NoiseMemo colouringMemo;
  TerrainColouring colouring(view, palette, 0, colouringMemo);
  const Rgb magenta = linearFromHex(0xFF00FF);
  expectColour(palette.look(kUnknownMaterial).side, magenta);
  // A code without a look of its own, here 200, must fall back to the same magenta as the unknown
  // material.
  expectColour(palette.look(200).top, magenta);
  const Rgb top = colouring.topColourAt(kUnknownMaterial, 1.3, 2.7);
  // A brightness factor common to the channels leaves zero at zero and equal channels equal, so
  // these checks hold without knowing the factor at (1.3, 2.7).
  EXPECT_EQ(top.g, 0);
  EXPECT_GT(top.r, 0.5);
  EXPECT_EQ(top.r, top.b);
}

TEST(TerrainColouring, SrgbColoursConvertToLinear) {
  expectColour(linearFromHex(0xFFFFFF), {1, 1, 1}, 1e-9);
  expectColour(linearFromHex(0x000000), {0, 0, 0});
  // Mid grey #808080 is about 0.2158 in linear light.
  EXPECT_NEAR(linearFromHex(0x808080).r, 0.21586, 1e-5);
}

// How far a top colour moved from its snowless colour toward the snow colour.
double snowCover(Rgb snowed, Rgb bare, Rgb snow) { return (snowed.g - bare.g) / (snow.g - bare.g); }

TEST(TerrainColouring, SnowCoverFollowsTheSnowLevelThreshold) {
  const TerrainPalette palette;
  MeshSnapshot snap = flatWorld(64, 64, 8);
  const SnapshotView view(snap);
  NoiseMemo bareMemo;
  TerrainColouring bare(view, palette, 0, bareMemo);
  struct Case {
    double level;
    double noiseBare;  // at or below: untouched
    double noiseFull;  // at or above: fully snowed
    double minimumCover;
  };
  // The band from bare to full snow is 0.35 wide in noise. At level 0.4 it runs from 0.325 to
  // 0.675. At 0.8 it is centred on 0 and ends at 0.175, so even the lowest noise gets half cover.
  // A noiseBare of −1 lies below the noise range and turns the untouched check off, while a
  // noiseFull of −1 demands full snow at every sample.
  const Case cases[] = {
      {0.4, 0.325, 0.675, 0},
      {0.8, -1, 0.175, 0.5},
      {1.0, -1, -1, 1},
  };
  for (const Case& c : cases) {
    NoiseMemo snowyMemo;
    TerrainColouring snowy(view, palette, c.level, snowyMemo);
    int checked = 0;
    for (double x = 0.5; x < 60; x += 1.7) {
      for (double z = 0.25; z < 60; z += 2.3) {
        // Frequency 0.05 and salt 31 must match the field the snow threshold reads, or the limits
        // in the table would be held against unrelated noise.
        const double n = bare.valueNoise(x * 0.05, z * 0.05, 31);
        const double cover = snowCover(snowy.topColourAt(kPlain, x, z), bare.topColourAt(kPlain, x, z), palette.snow());
        EXPECT_GE(cover, c.minimumCover - 1e-9) << c.level;
        if (n <= c.noiseBare) {
          EXPECT_NEAR(cover, 0, 1e-12) << c.level << " n=" << n;
        }
        if (n >= c.noiseFull) {
          EXPECT_NEAR(cover, 1, 1e-9) << c.level << " n=" << n;
        }
        ++checked;
      }
    }
    // The steps of 1.7 and 2.3 give roughly 900 samples, so this catches a loop that ends early
    // and would let the checks above pass unseen.
    EXPECT_GT(checked, 500);
  }
}

TEST(TerrainColouring, WaterNeverTakesSnowAndLevelZeroChangesNothing) {
  const TerrainPalette palette;
  const MeshSnapshot snap = flatWorld(16, 16, 3, kWaterCode);
  const SnapshotView view(snap);
  NoiseMemo bareMemo;
  TerrainColouring bare(view, palette, 0, bareMemo);
  NoiseMemo snowyMemo;
  // Level 1 covers land fully in the threshold test, so an unchanged colour here can't come from a
  // low snow level.
  TerrainColouring snowy(view, palette, 1, snowyMemo);
  for (double x = 0; x < 16; x += 0.9) {
    expectColour(snowy.topColourAt(kWaterCode, x, 3.1), bare.topColourAt(kWaterCode, x, 3.1), 0);
  }
}

TEST(TerrainColouring, FloorsFadeTheSnowAroundThem) {
  const TerrainPalette palette;
  MeshSnapshot snap = flatWorld(16, 16, 8);
  // Floors are stored row by row, so 8 * 16 + 8 is tile x = 8, z = 8, whose centre is (8.5, 8.5).
  // The edit comes before the view is built.
  snap.floors[8 * 16 + 8] = 1;
  const SnapshotView view(snap);
  NoiseMemo snowyMemo;
  TerrainColouring snowy(view, palette, 1, snowyMemo);
  snowy.prepareChunk(0, 0, 16, 16);
  NoiseMemo bareMemo;
  TerrainColouring bare(view, palette, 0, bareMemo);
  // On the floored tile no snow; far away full snow.
  EXPECT_NEAR(snowCover(snowy.topColourAt(kPlain, 8.5, 8.5), bare.topColourAt(kPlain, 8.5, 8.5), palette.snow()), 0,
              1e-12);
  EXPECT_NEAR(snowCover(snowy.topColourAt(kPlain, 2.5, 2.5), bare.topColourAt(kPlain, 2.5, 2.5), palette.snow()), 1,
              1e-9);
  // One tile from the floored tile's centre the fade must be partial: some snow, but clearly less
  // than full cover.
  const double near = snowCover(snowy.topColourAt(kPlain, 9.5, 8.5), bare.topColourAt(kPlain, 9.5, 8.5), palette.snow());
  EXPECT_GT(near, 0.05);
  EXPECT_LT(near, 0.6);
}

TEST(TerrainColouring, WornGroundDarkensTopsOnlyWhereTheChunkNeedsIt) {
  const TerrainPalette palette;
  MeshSnapshot snap = flatWorld(40, 40, 8);
  // One factor per tile of the 40 × 40 world, where 1 means no wear. Index 5 * 40 + 6 below is
  // tile x = 6, z = 5.
  snap.wearShades.assign(1600, 1.0);
  snap.wearShades[5 * 40 + 6] = 0.5;
  const SnapshotView view(snap);
  NoiseMemo memo;
  TerrainColouring colouring(view, palette, 0, memo);
  // Taken before any prepareChunk call, so it serves as the unworn reference for the checks that
  // follow.
  const Rgb bare = colouring.topColourAt(kPlain, 6.5, 5.5);
  // The worn tile is within 2 tiles of chunk (0, 0) but not of chunk (2, 2).
  colouring.prepareChunk(32, 32, 40, 40);
  expectColour(colouring.topColourAt(kPlain, 6.5, 5.5), bare);
  colouring.prepareChunk(0, 0, 16, 16);
  // A tile centre carries its own factor; half a tile away the blend is half way.
  expectColour(colouring.topColourAt(kPlain, 6.5, 5.5), bare * 0.5);
  const Rgb edge = colouring.topColourAt(kPlain, 7.0, 5.5);
  const Rgb unworn = TerrainColouring(view, palette, 0, memo).topColourAt(kPlain, 7.0, 5.5);
  // x = 7.0 is midway between the worn centre at 6.5 (factor 0.5) and the unworn one at 7.5
  // (factor 1), so the blend is (0.5 + 1) / 2 = 0.75.
  EXPECT_NEAR(edge.g / unworn.g, 0.75, 1e-12);
}

TEST(TerrainColouring, CornerBlendFavoursTheMajorityMaterial) {
  const TerrainPalette palette;
  struct Case {
    std::uint8_t materials[4];  // tiles (0,0), (1,0), (1,1), (0,1) around corner (1, 1)
    std::int16_t heights[4];
    double grassWeight;
    double sandWeight;
  };
  // Tiles at another height take no part. In the first row three tiles count, two fertile and one
  // sand: 0.7 is shared out by count and the other 0.3 goes to the majority, giving about 0.767
  // and 0.233. In the second row one tile stands against one, so there is no majority and the
  // colours split evenly.
  const Case cases[] = {
      {{kFertile, kFertile, kSand, kRock}, {8, 8, 8, 7}, 0.7 * 2 / 3 + 0.3, 0.7 / 3},
      {{kFertile, kSand, kRock, kRock}, {8, 8, 7, 7}, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    MeshSnapshot snap = flatWorld(2, 2, 8);
    setColumn(snap, 0, 0, c.heights[0], c.materials[0]);
    setColumn(snap, 1, 0, c.heights[1], c.materials[1]);
    setColumn(snap, 1, 1, c.heights[2], c.materials[2]);
    setColumn(snap, 0, 1, c.heights[3], c.materials[3]);
    const SnapshotView view(snap);
    NoiseMemo colouringMemo;
  TerrainColouring colouring(view, palette, 0, colouringMemo);
    const Rgb expected = colouring.topColourAt(kFertile, 1, 1) * c.grassWeight + colouring.topColourAt(kSand, 1, 1) * c.sandWeight;
    expectColour(colouring.cornerTopColour(kFertile, 8, 1, 1), expected);
  }
}

TEST(TerrainColouring, OreSeamsBlendSofterThanOtherSeams) {
  const TerrainPalette palette;
  // Two raised columns side by side along an exposed +x wall: rock at z = 2 and the neighbour at z = 3.
  struct Case {
    std::uint8_t neighbour;
    double strength;
  };
  // The strength is the part of the wall colour that takes the blend; the rest stays the column's
  // own colour. Ore gets 0.42 where sand gets 0.72.
  const Case cases[] = {{kOreCode, 0.42}, {kSand, 0.72}};
  for (const Case& c : cases) {
    MeshSnapshot snap = flatWorld(6, 6, 0, kRock);
    setColumn(snap, 2, 2, 1, kRock);
    setColumn(snap, 2, 3, 1, c.neighbour);
    const SnapshotView view(snap);
    NoiseMemo colouringMemo;
  TerrainColouring colouring(view, palette, 0, colouringMemo);
    // 0.1 tiles from the neighbour's cell: its weight is 1 − smoothstep(1/3).
    const double neighbourWeight = 1 - (1.0 / 9) * (3 - 2.0 / 3);
    // The neighbour's weight is 20/27, about 0.741, against 1 for the column itself, so the shares
    // are 27/47 ≈ 0.574 and 20/47 ≈ 0.426. With ore the neighbour ends up with 0.426 * 0.42 ≈
    // 0.179 of the colour.
    const double ownShare = 1 / (1 + neighbourWeight);
    const double otherShare = neighbourWeight / (1 + neighbourWeight);
    const Rgb expected = palette.look(kRock).side * (ownShare * c.strength + (1 - c.strength)) +
                         palette.look(c.neighbour).side * (otherShare * c.strength);
    // Face 3 of column (2, 2), layer 1: x = 3 is the wall's plane, z = 2.9 is 0.1 short of the
    // neighbour, and 0.5 is half way up the layer.
    expectColour(colouring.wallColour(3, 2, 2, 1, 3, 2.9, 0.5), expected);
  }
}

TEST(TerrainColouring, VertexOcclusionDarkensCornersBesideHigherColumns) {
  const TerrainPalette palette;
  MeshSnapshot snap = flatWorld(5, 5, 8);
  setColumn(snap, 3, 2, 9);
  const SnapshotView view(snap);
  NoiseMemo colouringMemo;
  TerrainColouring colouring(view, palette, 0, colouringMemo);
  // Top face corners of (2, 2): nx_nz, nx_pz, px_pz, px_nz. The +x neighbour is one higher.
  const std::array<double, 4> top = colouring.vertexOcclusion(2, 2, 8, 0);
  EXPECT_EQ(top, (std::array<double, 4>{1, 1, 0.82, 0.82}));
  // Walled in on both sides of a corner: the darkest level.
  setColumn(snap, 2, 3, 9);
  const SnapshotView walled(snap);
  NoiseMemo againMemo;
  TerrainColouring again(walled, palette, 0, againMemo);
  // Index 2 is the +x +z corner, which touches both raised columns, (3, 2) and (2, 3). The
  // diagonal (3, 3) is still at height 8, so the two sides alone must give the darkest level.
  EXPECT_EQ(again.vertexOcclusion(2, 2, 8, 0)[2], 0.45);
}

// The chunk grids of the look fields must give the very bits of the per-call noise, at every tile corner and
// centre of a whole chunk and of a chunk the world's edge clips; places between them must not be read from a
// grid at all.
TEST(TerrainColouring, ChunkGridsGiveTheNoiseBitForBit) {
  const TerrainPalette palette;
  const MeshSnapshot snap = flatWorld(40, 40, 8);
  const SnapshotView view(snap);
  NoiseMemo plainMemo;
  TerrainColouring plain(view, palette, 0, plainMemo);
  // Comparing bit patterns is stricter than comparing doubles: it also tells 0 from −0.
  const auto bits = [](double v) { return __builtin_bit_cast(std::uint64_t, v); };
  struct Chunk {
    std::int32_t x0, z0, x1, z1;
  };
  for (const Chunk chunk : {Chunk{16, 16, 32, 32}, Chunk{32, 32, 40, 40}}) {
    NoiseMemo memo;
    TerrainColouring colouring(view, palette, 0, memo);
    colouring.prepareChunk(chunk.x0, chunk.z0, chunk.x1, chunk.z1);
    struct Place {
      double dx, dz;  // from the chunk's first corner
      int grid;
    };
    std::vector<Place> places;
    // Grid 0 holds 17 × 17 tile corners and grid 1 holds 16 × 16 tile centres. The clipped chunk
    // is only 8 tiles wide, yet the same places are expected on its grids, past the world's edge.
    for (int w = 0; w <= 16; ++w) {
      for (int u = 0; u <= 16; ++u) {
        places.push_back({double(u), double(w), 0});
        if (u < 16 && w < 16) places.push_back({u + 0.5, w + 0.5, 1});
      }
    }
    // These must miss both grids: half steps on one axis only, places outside the chunk, and near
    // misses such as 2 + 1e-9, which a rounding lookup would wrongly accept.
    for (const Place off : {Place{3.25, 4, -1}, Place{3, 4.5, -1}, Place{0.5, 16.5, -1}, Place{17, 2, -1},
                            Place{-1, 0, -1}, Place{2 + 1e-9, 5, -1}, Place{7.5, 7.5000001, -1}}) {
      places.push_back(off);
    }
    for (std::size_t field = 0; field < TerrainColouring::kLookFields; ++field) {
      const TerrainColouring::LookFieldNoise noise = TerrainColouring::kLookFieldNoise[field];
      for (const Place& place : places) {
        const double x = chunk.x0 + place.dx;
        const double z = chunk.z0 + place.dz;
        const TerrainColouring::LookPlace at = colouring.lookPlace(x, z);
        ASSERT_EQ(at.grid, place.grid) << x << ", " << z;
        // The reference colouring is never prepared and has its own memo, so its value can't come
        // from the grids being tested.
        const double expected = plain.valueNoise(x * noise.frequency, z * noise.frequency, noise.salt);
        EXPECT_EQ(bits(colouring.lookNoise(static_cast<TerrainColouring::LookField>(field), at)), bits(expected))
            << "field " << field << " at " << x << ", " << z;
      }
    }
  }
}

TEST(TerrainColouring, BlendHelpers) {
  const Rgb wall = {0.2, 0.2, 0.2};
  const Rgb top = {0.6, 0.6, 0.6};
  expectColour(topCarry(wall, nullptr, 0.9), wall);
  // At the top of the wall the carry is at full strength: lerp(top, wall, 0.45).
  expectColour(topCarry(wall, &top, 1), lerp(top, wall, 0.45));
  expectColour(chamferBlend(top, wall, 0), top);
  // The chamfer's foot and the carried wall top must reach the same mix, here 0.6 + (0.2 − 0.6) *
  // 0.45 = 0.42, or a colour step would show where they meet.
  expectColour(chamferBlend(top, wall, 1), lerp(top, wall, 0.45));
  EXPECT_EQ(depthDarkening(0), 1);
  // At depth 6 the factor is 1 − 0.3 * (1 − 1/e), about 0.810.
  EXPECT_NEAR(depthDarkening(6), 1 - 0.3 * (1 - 0.36787944117144233), 1e-15);
}

}  // namespace
}  // namespace kelmarn
