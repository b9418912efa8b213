#include "engine/terrain/terrain_mesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/real_trig.h"
#include "engine/terrain/bench_chunks.h"
#include "engine/terrain/bevel_names.h"
#include "engine/terrain/terrain_test_world.h"

namespace kelmarn {
namespace {

using terrain_test::flatWorld;
using terrain_test::setColumn;

struct Tri {
  std::array<float, 9> p;
  std::array<float, 9> n;
  std::array<float, 3> c;  // colour of the first vertex
};

std::vector<Tri> triangles(const ChunkMesh& mesh) {
  std::vector<Tri> out;
  for (std::size_t t = 0; t + 9 <= mesh.pos.size(); t += 9) {
    Tri tri{};
    for (std::size_t i = 0; i < 9; ++i) {
      tri.p[i] = mesh.pos[t + i];
      tri.n[i] = mesh.norm[t + i];
    }
    for (std::size_t i = 0; i < 3; ++i) tri.c[i] = mesh.col[t + i];
    out.push_back(tri);
  }
  return out;
}

// Triangles per piece, told apart by the key colours of the "colors" mode.
std::map<PieceKind, int> countPieces(const ChunkMesh& mesh) {
  const TerrainPalette palette;
  std::map<PieceKind, int> counts;
  for (const Tri& t : triangles(mesh)) {
    bool known = false;
    for (int k = 0; k < 8; ++k) {
      const Rgb key = palette.key(static_cast<PieceKind>(k));
      if (t.c[0] == static_cast<float>(key.r) && t.c[1] == static_cast<float>(key.g) &&
          t.c[2] == static_cast<float>(key.b)) {
        ++counts[static_cast<PieceKind>(k)];
        known = true;
      }
    }
    EXPECT_TRUE(known);
  }
  return counts;
}

ChunkMesh mesh(const MeshSnapshot& snap, int col, int row, MeshDetail detail = MeshDetail::Full,
               bool colorsBake = true) {
  TerrainMesher mesher;
  MeshSettings settings;
  settings.detail = detail;
  settings.colorsBake = colorsBake;
  return mesher.meshChunk(snap, col, row, settings);
}

const TerrainPalette& testPalette() {
  static const TerrainPalette palette;
  return palette;
}

bool isPiece(const Tri& t, PieceKind kind) {
  const Rgb key = testPalette().key(kind);
  return t.c[0] == static_cast<float>(key.r) && t.c[1] == static_cast<float>(key.g) &&
         t.c[2] == static_cast<float>(key.b);
}

bool allHorizontal(const Tri& t) { return t.n[1] == 0 && t.n[4] == 0 && t.n[7] == 0; }

TEST(TerrainMesher, PiecesOfHandBuiltColumns) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> raised;  // x, z, height on flat ground of height 8
    std::map<PieceKind, int> pieces;         // expected triangle counts per piece (walls checked apart)
  };
  const Case cases[] = {
      // 256 flat interior columns, two top triangles each.
      {"flat", {}, {{PieceKind::Top, 512}}},
      // One column up: fill floor 2 + 4 foot caps of 3; fan of 4; 4 strips of 5 × 3 quads and 4 one-layer
      // posts of 3 quads; 4 facets of 3 + 12 triangles; 255 flat neighbours.
      {"single raised",
       {{24, 24, 9}},
       {{PieceKind::Top, 255 * 2 + 4}, {PieceKind::Fill, 2 + 12}, {PieceKind::Chamfer, 120 + 24}, {PieceKind::Facet, 60}}},
      // An L of three raised columns around a lower diagonal: the corner column's "px_pz" corner is concave
      // (patch 18, flat fill 4 once the collapsed corners drop out, one wall layer 6).
      {"concave px_pz",
       {{24, 24, 9}, {25, 24, 9}, {24, 25, 9}},
       {{PieceKind::Concave, 28}}},
  };
  for (const Case& c : cases) {
    MeshSnapshot snap = flatWorld(48, 48, 8);
    for (const auto& r : c.raised) setColumn(snap, r[0], r[1], static_cast<std::int16_t>(r[2]));
    const ChunkMesh m = mesh(snap, 1, 1);
    const std::map<PieceKind, int> counts = countPieces(m);
    for (const auto& [kind, expected] : c.pieces) {
      EXPECT_EQ(counts.count(kind) ? counts.at(kind) : 0, expected) << c.name << " piece " << static_cast<int>(kind);
    }
    EXPECT_TRUE(m.water.empty()) << c.name;
    if (c.raised.empty()) {
      EXPECT_EQ(counts.size(), 1u);
    }
  }
}

TEST(TerrainMesher, SingleRaisedColumnHasFourPostsAndWallsOnFourSides) {
  MeshSnapshot snap = flatWorld(48, 48, 8);
  setColumn(snap, 24, 24, 9);
  const ChunkMesh m = mesh(snap, 1, 1);
  int posts = 0;
  std::set<std::pair<int, int>> wallFacing;
  for (const Tri& t : triangles(m)) {
    if (isPiece(t, PieceKind::Chamfer) && allHorizontal(t)) ++posts;
    if (isPiece(t, PieceKind::Wall)) {
      wallFacing.insert({static_cast<int>(std::lround(t.n[0])), static_cast<int>(std::lround(t.n[2]))});
      // Only layer 9 is exposed: its wall stops r under the top.
      for (int v = 0; v < 3; ++v) {
        EXPECT_GE(t.p[static_cast<std::size_t>(v * 3 + 1)], 2.25f);
        EXPECT_LE(t.p[static_cast<std::size_t>(v * 3 + 1)], 2.5f - 0.065f + 1e-6f);
      }
    }
  }
  EXPECT_EQ(posts, 4 * 3 * 2);
  EXPECT_EQ(wallFacing, (std::set<std::pair<int, int>>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
}

TEST(TerrainMesher, ConcaveCornerCutsTheTopOutlineBack) {
  // The corner column's fan gets five outline points (one corner split in two), its two raised neighbours four.
  MeshSnapshot snap = flatWorld(48, 48, 8);
  for (const auto& r : std::vector<std::array<int, 2>>{{24, 24}, {25, 24}, {24, 25}}) setColumn(snap, r[0], r[1], 9);
  int fanTriangles = 0;
  for (const Tri& t : triangles(mesh(snap, 1, 1))) {
    const bool atTop = t.p[1] == 2.5f && t.p[4] == 2.5f && t.p[7] == 2.5f;
    if (atTop && isPiece(t, PieceKind::Top)) ++fanTriangles;
  }
  EXPECT_EQ(fanTriangles, 5 + 4 + 4);
}

TEST(TerrainMesher, EdgeColumnIsExposedDownToLayerZero) {
  const MeshSnapshot snap = flatWorld(16, 16, 8);
  const double left = -16 * 0.25 / 2;
  std::set<float> layerBottoms;
  for (const Tri& t : triangles(mesh(snap, 0, 0))) {
    if (!isPiece(t, PieceKind::Wall) || t.n[0] > -0.9f) continue;
    for (int v = 0; v < 3; ++v) {
      EXPECT_LT(std::fabs(t.p[static_cast<std::size_t>(v * 3)] - left), 0.08);
      const float y = t.p[static_cast<std::size_t>(v * 3 + 1)];
      if (std::fmod(y, 0.25f) == 0) layerBottoms.insert(y);
    }
  }
  for (int layer = 0; layer <= 8; ++layer) EXPECT_TRUE(layerBottoms.count(0.25f * layer)) << layer;
}

TEST(TerrainMesher, FarLevelQuadCounts) {
  struct Case {
    int raise;       // height of the single raised column (flat ground at 8)
    bool colorsBake;
    int triangles;
  };
  const Case cases[] = {
      {8, false, 512},
      {9, false, 512 + 4 * 2},      // top band only
      {11, false, 512 + 4 * 2 * 2},  // top band and one quad below it
      {11, true, 512 + 4 * 2},       // one quad per side in the colours mode
  };
  for (const Case& c : cases) {
    MeshSnapshot snap = flatWorld(48, 48, 8);
    setColumn(snap, 20, 20, static_cast<std::int16_t>(c.raise));
    const ChunkMesh m = mesh(snap, 1, 1, MeshDetail::Far, c.colorsBake);
    EXPECT_EQ(m.pos.size() / 9, static_cast<std::size_t>(c.triangles)) << c.raise << " " << c.colorsBake;
  }
}

TEST(TerrainMesher, WaterOnlyWhereWaterAndFarRunsMerge) {
  MeshSnapshot snap = flatWorld(16, 16, 8);
  // Row 3: water at x 2..5 and 9..10; x 7 is below water level but dry.
  for (int x : {2, 3, 4, 5, 9, 10}) setColumn(snap, x, 3, 4, 0);
  setColumn(snap, 7, 3, 4, 5);
  snap.dry[3 * 16 + 7] = 1;
  const ChunkMesh full = mesh(snap, 0, 0, MeshDetail::Full, false);
  const ChunkMesh far = mesh(snap, 0, 0, MeshDetail::Far, false);
  EXPECT_EQ(full.water.size(), 6u * 18);
  EXPECT_EQ(far.water.size(), 2u * 18);
  const float originX = -2.0f;
  std::set<float> xs;
  for (std::size_t i = 0; i < far.water.size(); i += 3) {
    EXPECT_FLOAT_EQ(far.water[i + 1], 1.55f);
    xs.insert(far.water[i]);
  }
  // Water is never jittered: run edges sit on tile edges.
  EXPECT_EQ(xs, (std::set<float>{originX + 0.5f, originX + 1.5f, originX + 2.25f, originX + 2.75f}));
}

TEST(TerrainMesher, JitterMovesLandSidewaysOnly) {
  const MeshSnapshot snap = flatWorld(48, 48, 8);
  const ChunkMesh m = mesh(snap, 1, 1, MeshDetail::Full, false);
  int moved = 0;
  for (std::size_t i = 0; i < m.pos.size(); i += 3) {
    EXPECT_EQ(m.pos[i + 1], 2.25f);
    // Each vertex sits within 0.075 of a tile corner.
    for (std::size_t axis : {std::size_t{0}, std::size_t{2}}) {
      const double lattice = std::round(m.pos[i + axis] / 0.25) * 0.25;
      EXPECT_LE(std::fabs(m.pos[i + axis] - lattice), 0.075 + 1e-6);
      if (std::fabs(m.pos[i + axis] - lattice) > 1e-4) ++moved;
    }
  }
  EXPECT_GT(moved, static_cast<int>(m.pos.size() / 3));
}

// A hilly, terraced world with a lake, for the tests that need every kind of piece.
MeshSnapshot hillyWorld() {
  MeshSnapshot snap = flatWorld(48, 48, 8);
  for (int z = 0; z < 48; ++z) {
    for (int x = 0; x < 48; ++x) {
      const double wave = 3 * realSin(x * 0.45) + 2.5 * realCos(z * 0.37) + ((x * 7 + z * 13) % 5 == 0 ? 1 : 0);
      const int h = 8 + static_cast<int>(std::floor(wave));
      const std::uint8_t material = h < 6 ? 0 : (h > 10 ? 4 : (h > 8 ? 2 : 1));
      setColumn(snap, x, z, static_cast<std::int16_t>(h), material);
    }
  }
  return snap;
}

bool coversPoint(const Tri& t, double x, double z, double& y) {
  const double ax = t.p[0], az = t.p[2], bx = t.p[3], bz = t.p[5], cx = t.p[6], cz = t.p[8];
  const double det = (bz - cz) * (ax - cx) + (cx - bx) * (az - cz);
  if (std::fabs(det) < 1e-12) return false;
  const double l1 = ((bz - cz) * (x - cx) + (cx - bx) * (z - cz)) / det;
  const double l2 = ((cz - az) * (x - cx) + (ax - cx) * (z - cz)) / det;
  const double l3 = 1 - l1 - l2;
  if (l1 < 0 || l2 < 0 || l3 < 0) return false;
  y = l1 * t.p[1] + l2 * t.p[4] + l3 * t.p[7];
  return true;
}

TEST(TerrainMesher, MagentaFillFloorIsHiddenUnderTheSurfaces) {
  const MeshSnapshot snap = hillyWorld();
  for (const auto& chunk : std::vector<std::array<int, 2>>{{1, 1}, {0, 2}}) {
    const std::vector<Tri> tris = triangles(mesh(snap, chunk[0], chunk[1]));
    // Triangles by the scene cells (a quarter unit) their footprint touches, so each look-up is local.
    std::map<std::pair<int, int>, std::vector<std::size_t>> cells;
    const auto cellOf = [](double v) { return static_cast<int>(std::floor(v * 4)); };
    for (std::size_t i = 0; i < tris.size(); ++i) {
      const Tri& t = tris[i];
      const float x0 = std::min({t.p[0], t.p[3], t.p[6]}), x1 = std::max({t.p[0], t.p[3], t.p[6]});
      const float z0 = std::min({t.p[2], t.p[5], t.p[8]}), z1 = std::max({t.p[2], t.p[5], t.p[8]});
      for (int cx = cellOf(x0); cx <= cellOf(x1); ++cx) {
        for (int cz = cellOf(z0); cz <= cellOf(z1); ++cz) cells[{cx, cz}].push_back(i);
      }
    }
    int floors = 0;
    for (const Tri& t : tris) {
      // The fill floor sits r under a column top; foot caps lie on layer boundaries and are ground.
      if (!isPiece(t, PieceKind::Fill) || std::fmod(t.p[1] + 0.065f, 0.25f) > 1e-4f) continue;
      ++floors;
      const double x = (t.p[0] + t.p[3] + t.p[6]) / 3;
      const double z = (t.p[2] + t.p[5] + t.p[8]) / 3;
      const double floorY = (t.p[1] + t.p[4] + t.p[7]) / 3;
      bool covered = false;
      for (const std::size_t i : cells[{cellOf(x), cellOf(z)}]) {
        const Tri& other = tris[i];
        double y = 0;
        if (&other != &t && !isPiece(other, PieceKind::Fill) && coversPoint(other, x, z, y) && y > floorY) {
          covered = true;
          break;
        }
      }
      EXPECT_TRUE(covered) << "fill floor seen from above at " << x << ", " << z;
    }
    EXPECT_GT(floors, 20);
  }
}

TEST(TerrainMesher, SnowZeroLeavesColoursAndSameInputGivesSameBytes) {
  const MeshSnapshot snap = hillyWorld();
  TerrainMesher mesher;
  MeshSettings plain;
  MeshSettings noSnow;
  noSnow.snowAccum = 0;
  const ChunkMesh a = mesher.meshChunk(snap, 1, 1, plain);
  const ChunkMesh b = mesher.meshChunk(snap, 1, 1, noSnow);
  EXPECT_EQ(a.col, b.col);
  EXPECT_EQ(a.pos, b.pos);
  MeshSettings snowy;
  snowy.snowAccum = 0.9;
  const ChunkMesh c = mesher.meshChunk(snap, 1, 1, snowy);
  EXPECT_EQ(a.pos, c.pos);
  EXPECT_NE(a.col, c.col);
  EXPECT_EQ(mesher.snowAccumulation(), 0.9);
  EXPECT_FALSE(mesher.setSnowAccumulation(0.9));
  EXPECT_TRUE(mesher.setSnowAccumulation(0.2));
  EXPECT_FALSE(mesher.setSnowAccumulation(std::nan("")) && mesher.snowAccumulation() != 0);
}

// The worker keeps one mesher for every chunk it meshes. What it keeps between chunks (noise and colour
// tables, the vertex shifts table whose entries are stamped per chunk and wrap around after 65,535 chunks)
// must never leak into another chunk: a long-used mesher gives the bytes of a fresh one, also for a world
// of another seed meshed right where its stamps came round again.
TEST(TerrainMesher, LongUsedMesherGivesTheBytesOfAFreshOne) {
  const MeshSnapshot first = hillyWorld();
  MeshSnapshot reseeded = hillyWorld();
  reseeded.seed = 99;
  const MeshSnapshot tiny = flatWorld(1, 1, 0);
  MeshSettings settings;
  MeshSettings far;
  far.detail = MeshDetail::Far;
  TerrainMesher kept;
  kept.meshChunk(first, 1, 1, settings);  // stamp 1
  ChunkMesh scratch;
  for (int i = 0; i < 65534; ++i) kept.meshChunk(tiny, 0, 0, far, scratch);  // stamps 2 … 65535
  const ChunkMesh again = kept.meshChunk(reseeded, 1, 1, settings);  // stamp 1 once more
  const ChunkMesh fresh = TerrainMesher().meshChunk(reseeded, 1, 1, settings);
  EXPECT_EQ(again.pos, fresh.pos);
  EXPECT_EQ(again.norm, fresh.norm);
  EXPECT_EQ(again.col, fresh.col);
  EXPECT_EQ(again.water, fresh.water);
  EXPECT_EQ(kept.meshChunk(first, 1, 1, settings).pos, TerrainMesher().meshChunk(first, 1, 1, settings).pos);
}

TEST(TerrainMesher, AxisAlignedFlatFacesTakeNormalsFromShiftedPositions) {
  const MeshSnapshot snap = hillyWorld();
  const ChunkMesh m = mesh(snap, 1, 1, MeshDetail::Far, false);
  int tilted = 0;
  for (std::size_t t = 0; t < m.norm.size(); t += 9) {
    const float len = std::sqrt(m.norm[t] * m.norm[t] + m.norm[t + 1] * m.norm[t + 1] + m.norm[t + 2] * m.norm[t + 2]);
    EXPECT_NEAR(len, 1, 1e-5);
    // Walls were axis-aligned before the shift; after it most lean a little.
    if (std::fabs(m.norm[t + 1]) < 0.5 && std::fabs(m.norm[t]) > 1e-4 && std::fabs(m.norm[t + 2]) > 1e-4) ++tilted;
  }
  EXPECT_GT(tilted, 10);
}

TEST(TerrainMesher, SnapshotProblemsAreReportedExactly) {
  MeshSnapshot snap = flatWorld(64, 64, 8);
  // Cut the snapshot to chunk (1, 1) with a margin of 2 instead of 3.
  MeshSnapshot small;
  small.gx0 = 14;
  small.gy0 = 14;
  small.w = 20;
  small.h = 20;
  small.worldWidth = 64;
  small.worldHeight = 64;
  small.heights.assign(400, 8);
  small.materials.assign(400, 3);
  small.floors.assign(400, 0);
  small.dry.assign(400, 0);
  TerrainMesher mesher;
  try {
    mesher.meshChunk(small, 1, 1, {});
    FAIL() << "expected the margin error";
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(),
                 "mesh snapshot margin too small: getHeight(13, 13) is outside the snapshotted region [14..34) × [14..34)");
  }
  // Clipped at the world's edge a margin is not needed.
  small.gx0 = 0;
  small.gy0 = 0;
  small.w = 19;
  small.h = 19;
  small.heights.assign(361, 8);
  small.materials.assign(361, 3);
  small.floors.assign(361, 0);
  small.dry.assign(361, 0);
  EXPECT_NO_THROW(mesher.meshChunk(small, 0, 0, {}));
  // Arrays that do not match the region are refused before anything is read.
  small.heights.pop_back();
  EXPECT_THROW(mesher.meshChunk(small, 0, 0, {}), RangeError);
  snap.w = 65;
  EXPECT_THROW(mesher.meshChunk(snap, 0, 0, {}), RangeError);
}

TEST(TerrainMesher, UnknownSideAndCornerNames) {
  EXPECT_EQ(bevelSideEnds("px"), (std::array<std::string_view, 2>{"px_nz", "px_pz"}));
  EXPECT_EQ(bevelCornerIndex("px_nz"), 3);
  const std::pair<const char*, const char*> cases[] = {{"corner", "unknown bevel corner: pz_px"},
                                                       {"side", "unknown bevel side: up"}};
  for (const auto& [kind, message] : cases) {
    try {
      if (std::string(kind) == "corner") {
        bevelCornerIndex("pz_px");
      } else {
        bevelSideIndex("up");
      }
      FAIL() << kind;
    } catch (const GameError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

// The bench chunks' bytes, recorded from this build; client/render/worker/mesher-module.test.ts checks the
// WebAssembly module against the same file, so the two builds must agree bit for bit. Each row also names
// the chunk the picking rule chose, so a change of world generation shows as moved chunks, not as a
// mesher fault.
TEST(TerrainMesher, BenchChunksMatchTheRecordedBytes) {
  const std::string file = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) +
                           "/testdata/bench_chunk_digests.txt";
  std::ifstream in(file);
  ASSERT_TRUE(in.good()) << file;
  const std::vector<bench_chunks::BenchChunk> chunks = bench_chunks::benchChunks();
  ASSERT_EQ(chunks.size(), 4u);
  std::string line;
  int rows = 0;
  TerrainMesher mesher;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int kind = 0, col = 0, row = 0, lod = 0, colorsBake = 0;
    double snow = 0;
    std::uint32_t digest = 0;
    std::size_t tris = 0, water = 0;
    fields >> kind >> col >> row >> lod >> colorsBake >> snow >> digest >> tris >> water;
    ASSERT_TRUE(kind >= 0 && kind < 4) << line;
    const bench_chunks::BenchChunk& chunk = chunks[static_cast<std::size_t>(kind)];
    ASSERT_EQ(chunk.place.col, col) << line;
    ASSERT_EQ(chunk.place.row, row) << line;
    MeshSettings settings;
    settings.detail = lod == 1 ? MeshDetail::Far : MeshDetail::Full;
    settings.colorsBake = colorsBake != 0;
    settings.snowAccum = snow;
    const ChunkMesh m = mesher.meshChunk(chunk.snap, col, row, settings);
    EXPECT_EQ(m.pos.size() / 9, tris) << line;
    EXPECT_EQ(m.water.size() / 18, water) << line;
    EXPECT_EQ(bench_chunks::digest(m), digest) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 24);
}

}  // namespace
}  // namespace kelmarn
