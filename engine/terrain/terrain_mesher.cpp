/*
 * Turns one chunk of the column world into triangles, with rounded edges, uneven walls and water
 * near by, and plain boxes far off. TerrainMesher::meshChunk checks the snapshot, prepares the
 * colouring for the chunk and passes the tiles one by one to a ChunkBuilder. The builder
 * classifies a column against its neighbours, picks the pieces it needs and sends their triangles
 * through one routine into scratch arrays that are kept between chunks. Its finish step must come
 * last: it shifts the land vertices, recomputes flat normals from the shifted places and writes
 * the output as floats.
 */
#include "engine/terrain/terrain_mesher.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/js_math.h"
#include "engine/core/real_math.h"
#include "engine/core/real_trig.h"
#include "engine/terrain/bevel_names.h"
#include "engine/terrain/terrain_colouring.h"

namespace kelmarn {
namespace {

constexpr double kPi = 3.141592653589793;
// kR is how far a bevel reaches in from the tile edge, and kD is how far the chamfer drops below
// the column top.
constexpr double kR = kBevelRadius;
constexpr double kD = kLipDrop;
constexpr double kCornerShade = 0.77;               // mean of the x and z face shades
// About 0.462, and kPostShade is about 0.616: both are taken from the corner shade, so changing
// that moves them too.
constexpr double kConcaveShade = kCornerShade * 0.6;
constexpr double kPostShade = kCornerShade * 0.8;
// Approximately 1/√2: turns tx + tz into a distance along the diagonal, so round corners have one
// coordinate running along them.
constexpr double kDiagonalAlong = 0.7071;
constexpr double kNotchInset = 0.012;
constexpr double kChamferBulgeAmplitude = 0.025 * 0.55;
constexpr double kWallBulgeAmplitude = 0.025;
// Noise from 0 to 1 becomes a shift of up to 0.075 either way. Two corners one tile (0.25) apart
// can close by at most 0.15, so they can't swap places.
constexpr double kJitter = 0.075;
constexpr int kStripSegments = 5;
// Must stay a power of two, because finish wraps table positions with a bit mask.
constexpr std::size_t kShiftSlots = 1 << 16;
// A table entry holds the chunk's stamp in its upper 16 bits, so this is the largest stamp that
// fits.
constexpr std::uint32_t kLastShiftStamp = 0xFFFF;
constexpr std::size_t kMostShifts = 1 << 16;  // indexes fit the table entries' lower 16 bits

// Quarter circles are drawn at 0°, 30°, 60° and 90°.
constexpr double kHalfRoot3 = 0.86602540378443864676;  // sin 60°
// Index 0 is the flat top and index 3 the sheer side. Both ends are exact, so bevelVertex sees a
// sideways value of exactly 0 or 1 there and adds no bulge.
constexpr std::array<double, 4> kArcSin = {0, 0.5, kHalfRoot3, 1};
constexpr std::array<double, 4> kArcCos = {1, kHalfRoot3, 0.5, 0};

inline Vec3 add(Vec3 a, Vec3 b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub(Vec3 a, Vec3 b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 scale(Vec3 a, double s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) noexcept {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, which avoids a division by zero.
inline Vec3 normalise(Vec3 a) noexcept {
  const double length = std::sqrt(dot(a, a));
  return length > 0 ? scale(a, 1 / length) : a;
}
inline Vec3 lerp3(Vec3 a, Vec3 b, double t) noexcept {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

struct Vertex {
  Vec3 p;
  Vec3 n;
  Rgb c;
};

// Everything the bevel rules need to know about one column and its eight neighbours.
struct Column {
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t h = 0;
  double top = 0;
  std::uint8_t material = 0;
  std::array<std::int32_t, 4> start{};      // per side: exposure start, −1 when not exposed
  std::array<std::int32_t, 4> diagStart{};  // per corner: the diagonal's exposure start
  // Per corner: both sides that meet there are exposed. No corner is both convex and concave,
  // since concave needs both of those neighbours at least as high.
  std::array<bool, 4> convex{};
  // Per corner: both side neighbours are at least as high as this column, but the diagonal one
  // inside the world is lower.
  std::array<bool, 4> concave{};
  std::array<std::int32_t, 4> post{};       // per corner: post start, −1 for none
  std::array<std::array<bool, 2>, 4> lip{};    // per side end (0 low, 1 high): lip continues
  std::array<std::array<bool, 2>, 4> notch{};  // per side end: notch needed
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0;       // tile square, scene units
  // The inner rectangle is drawn in by kR on exposed sides only; on hidden sides it keeps the
  // tile's edge.
  double ix0 = 0, ix1 = 0, iz0 = 0, iz1 = 0;   // inner rectangle
  // In the order nx_nz, nx_pz, px_pz, px_nz, the same as the corner indexes used for convex,
  // concave and post.
  std::array<double, 4> occ{};                 // top face occlusion per corner
  bool exposed(int side) const noexcept { return start[static_cast<std::size_t>(side)] >= 0; }
};

// Gathers the land and water of a single chunk. Tiles are added with meshFull or meshFar, far
// water row by row with farWaterRow, and finish is called once at the end: it shifts the positions
// in place, so a second call would shift them twice. It writes into the caller's scratch, so two
// builders must not use one scratch at the same time.
class ChunkBuilder {
 public:
  ChunkBuilder(const SnapshotView& world, TerrainColouring& colouring, const TerrainPalette& palette, bool colorsBake,
               TerrainMesher::Scratch& scratch)
      : world_(world),
        colouring_(colouring),
        palette_(palette),
        colorsBake_(colorsBake),
        originX_(-world.worldWidth() * kTileWidth / 2),
        originZ_(-world.worldHeight() * kTileWidth / 2),
        pos_(scratch.pos),
        norm_(scratch.norm),
        col_(scratch.col),
        water_(scratch.water),
        scratch_(scratch) {
    if (scratch_.shiftSlots.empty()) scratch_.shiftSlots.assign(kShiftSlots, 0);
    // Raising the stamp empties the shift table without touching its 65536 slots, because entries
    // with another stamp count as free. When the stamp outgrows 16 bits the slots are zeroed and
    // counting restarts at 1; 0 stays reserved for never-used slots.
    if (++scratch_.stamp > kLastShiftStamp) {
      std::fill(scratch_.shiftSlots.begin(), scratch_.shiftSlots.end(), 0);
      scratch_.stamp = 1;
    }
    scratch_.shifts.clear();
    scratch_.shifts.reserve(kShiftSlots / 4);
    water_.clear();
    scratch_.flatFaces.clear();
  }

  void meshFull(std::int32_t x, std::int32_t z) noexcept;
  void meshFar(std::int32_t x, std::int32_t z) noexcept;
  void farWaterRow(std::int32_t z, std::int32_t x0, std::int32_t x1) noexcept;
  void finish(ChunkMesh& out) noexcept;

 private:
  // A tile is a power of two wide, so multiplying by its inverse gives the quotient's exact bits.
  static_assert(kTileWidth == 0.25);
  double tileX(double sceneX) const noexcept { return (sceneX - originX_) * 4; }
  double tileZ(double sceneZ) const noexcept { return (sceneZ - originZ_) * 4; }
  double edgeX(std::int32_t x) const noexcept { return originX_ + kTileWidth * x; }
  double edgeZ(std::int32_t z) const noexcept { return originZ_ + kTileWidth * z; }

  // The lowest layer of a side that shows, or −1 if the neighbour hides it. With h = 8 and a
  // neighbour at 5 the result is 6, so layers 6 to 8 are drawn. Past the world's edge it is 0, so
  // the wall goes all the way down.
  std::int32_t exposureStart(std::int32_t nx, std::int32_t nz, std::int32_t h) const noexcept {
    if (!world_.inBounds(nx, nz)) return 0;
    const std::int32_t nh = world_.height(nx, nz);
    return nh < h ? nh + 1 : -1;
  }
  // Like the two tests after it, this is false outside the world, so a missing neighbour never
  // counts as level with or above the column.
  bool heightIs(std::int32_t x, std::int32_t z, std::int32_t h) const noexcept {
    return world_.inBounds(x, z) && world_.height(x, z) == h;
  }
  bool heightAbove(std::int32_t x, std::int32_t z, std::int32_t h) const noexcept {
    return world_.inBounds(x, z) && world_.height(x, z) > h;
  }
  bool heightAtLeast(std::int32_t x, std::int32_t z, std::int32_t h) const noexcept {
    return world_.inBounds(x, z) && world_.height(x, z) >= h;
  }

  Column classify(std::int32_t x, std::int32_t z) const noexcept;

  // The sideways shift of a land vertex at scene (x, z); tile corners read the chunk's grids.
  void shiftOf(double x, double z, double& dx, double& dz) noexcept {
    const TerrainColouring::LookPlace place = colouring_.lookPlace(tileX(x), tileZ(z));
    // Maps the noise to a signed shift: 0.5 gives none and 0.75 gives (2 * 0.75 − 1) * 0.075 =
    // 0.0375.
    dx = (2 * colouring_.lookNoise(TerrainColouring::LookField::ShiftX, place) - 1) * kJitter;
    dz = (2 * colouring_.lookNoise(TerrainColouring::LookField::ShiftZ, place) - 1) * kJitter;
  }

  void triangle(const Vertex& a, const Vertex& b, const Vertex& c) noexcept;
  // Makes room for at least one more triangle in the land arrays (they keep their size between chunks).
  void growLand() noexcept;
  // The corners must run around the outline, in either direction: the cut goes from a to c, and
  // triangle puts the winding right.
  void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) noexcept {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  void waterQuad(double xa, double xb, double za, double zb) noexcept;

  Vertex bevelVertex(const Column& c, Vec3 p, Vec3 n, double sideShade, double occlusion, PieceKind kind) noexcept;
  Rgb topLayerWall(const Column& c, std::int32_t layer, Rgb wall, double tx, double tz, double v, Rgb& carried,
                   bool& hasCarry) noexcept;

  void flatTop(const Column& c, PieceKind kind) noexcept;
  void fillFloor(const Column& c) noexcept;
  void topFan(const Column& c) noexcept;
  void chamferStrip(const Column& c, int side) noexcept;
  void cornerFacet(const Column& c, int corner) noexcept;
  void cornerPost(const Column& c, int corner) noexcept;
  void concaveFill(const Column& c, int corner) noexcept;
  void notch(const Column& c, int side, int end) noexcept;
  void sideWalls(const Column& c, int side) noexcept;
  void wallPatch(const Column& c, int side, std::int32_t layer, const std::array<Vec3, 4>& corners,
                 const std::array<double, 4>& occ) noexcept;
  void plainWall(const Column& c, int side, std::int32_t layer, const std::array<Vec3, 4>& corners,
                 const std::array<double, 4>& occ) noexcept;
  // topLip: the column top colour leaning toward its side colour, the same for all four sides.
  void farSides(const Column& c, int side, Rgb topLip) noexcept;

  // Along-edge extent of a side's strip after the end rules; low and high in scene units.
  void stripExtent(const Column& c, int side, double& low, double& high) const noexcept;

  const SnapshotView& world_;
  TerrainColouring& colouring_;
  const TerrainPalette& palette_;
  const bool colorsBake_;
  // The world is centred on the scene's origin: 40 tiles of 0.25 put the first tile's edge at −5.
  const double originX_;
  const double originZ_;
  const double oneLayerDown_ = depthDarkening(1);  // the far walls' darkening one layer below the top
  std::vector<double>& pos_;
  std::vector<float>& norm_;
  std::vector<float>& col_;
  std::vector<double>& water_;
  // The arrays are usually longer than this, so their size says nothing about their content:
  // finish reads up to land_ and no further.
  std::size_t land_ = 0;  // numbers written to each of pos_, norm_ and col_
  TerrainMesher::Scratch& scratch_;
};

// Works out once what the bevel pieces need to know, so that they agree on where each one starts
// and stops. The sides come first, because corners and strip ends are derived from the exposure
// starts.
Column ChunkBuilder::classify(std::int32_t x, std::int32_t z) const noexcept {
  Column c;
  c.x = x;
  c.z = z;
  c.h = world_.height(x, z);
  // Layer h fills the space from h to h + 1 layer heights, so the top lies one layer above the
  // column's height number.
  c.top = kLayerHeight * (c.h + 1);
  c.material = world_.surface(x, z);
  for (std::size_t s = 0; s < 4; ++s) {
    const BevelSide& side = kBevelSides[s];
    c.start[s] = exposureStart(x + side.dx, z + side.dz, c.h);
  }
  for (std::size_t k = 0; k < 4; ++k) {
    const BevelCorner& corner = kBevelCorners[k];
    const std::int32_t dxn = x + corner.sx;
    const std::int32_t dzn = z + corner.sz;
    c.diagStart[k] = exposureStart(dxn, dzn, c.h);
    const std::int32_t sxStart = c.start[static_cast<std::size_t>(corner.xSide)];
    const std::int32_t szStart = c.start[static_cast<std::size_t>(corner.zSide)];
    c.convex[k] = sxStart >= 0 && szStart >= 0;
    // The post starts where all three neighbours at the corner have dropped away. Starts of 3 and
    // 5 with a diagonal start of 4 give 5; below that, some neighbour still covers the corner. If
    // the diagonal is not lower there is no post.
    c.post[k] = (c.convex[k] && c.diagStart[k] >= 0) ? std::max({sxStart, szStart, c.diagStart[k]}) : -1;
    c.concave[k] = heightAtLeast(dxn, z, c.h) && heightAtLeast(x, dzn, c.h) && world_.inBounds(dxn, dzn) &&
                   world_.height(dxn, dzn) < c.h;
  }
  for (std::size_t s = 0; s < 4; ++s) {
    if (c.start[s] < 0) continue;
    const BevelSide& side = kBevelSides[s];
    // Along the edge: x sides run along z, z sides along x.
    const std::int32_t ax = side.dx == 0 ? 1 : 0;
    const std::int32_t az = side.dx == 0 ? 0 : 1;
    for (int e = 0; e < 2; ++e) {
      const std::int32_t sign = e == 0 ? -1 : 1;
      const std::int32_t nx = x + ax * sign;
      const std::int32_t nz = z + az * sign;
      const std::int32_t bx = nx + side.dx;
      const std::int32_t bz = nz + side.dz;
      // True when the next column along the edge is level with this one but its own side is
      // covered. That column then has a concave corner here, and its fill reaches kR over the
      // border, so this strip and its wall must stop kR short to make room.
      c.lip[s][static_cast<std::size_t>(e)] = heightIs(nx, nz, c.h) && heightAtLeast(bx, bz, c.h);
      // A higher column at the strip's end shows its own wall only from this column's top upward.
      // The chamfer dips below that, which would leave an opening between its profile and the top;
      // the notch closes it.
      c.notch[s][static_cast<std::size_t>(e)] =
          heightAbove(nx, nz, c.h) || (heightIs(nx, nz, c.h) && heightAbove(bx, bz, c.h));
    }
  }
  c.x0 = edgeX(x);
  c.x1 = edgeX(x + 1);
  c.z0 = edgeZ(z);
  c.z1 = edgeZ(z + 1);
  // Sides 0 to 3 are +x, −x, +z and −z, which is why side 1 moves x0 and side 0 moves x1.
  c.ix0 = c.exposed(1) ? c.x0 + kR : c.x0;
  c.ix1 = c.exposed(0) ? c.x1 - kR : c.x1;
  c.iz0 = c.exposed(3) ? c.z0 + kR : c.z0;
  c.iz1 = c.exposed(2) ? c.z1 - kR : c.z1;
  c.occ = colouring_.vertexOcclusion(x, z, c.h, 0);
  return c;
}

// The one way into the land arrays. It drops collapsed triangles, orders the corners to agree with
// their normals and notes flat faces for finish, so callers need not care about winding.
void ChunkBuilder::triangle(const Vertex& a, const Vertex& b, const Vertex& c) noexcept {
  const Vec3 face = cross(sub(b.p, a.p), sub(c.p, a.p));
  if (face.x == 0 && face.y == 0 && face.z == 0) return;  // a collapsed corner: nothing to draw
  const Vec3 facing = add(add(a.n, b.n), c.n);
  // If the geometric normal points against the sum of the vertex normals, b and c are swapped.
  // Wrong vertex normals would therefore turn the triangle over as well.
  const bool flip = dot(face, facing) < 0;
  const Vertex* order[3] = {&a, flip ? &c : &b, flip ? &b : &c};
  // Only pos_ is checked, which works because growLand keeps the three arrays at one length.
  if (land_ + 9 > pos_.size()) growLand();
  double* p = pos_.data() + land_;
  float* n = norm_.data() + land_;
  float* k = col_.data() + land_;
  for (const Vertex* v : order) {
    *p++ = v->p.x;
    *p++ = v->p.y;
    *p++ = v->p.z;
    *n++ = static_cast<float>(v->n.x);
    *n++ = static_cast<float>(v->n.y);
    *n++ = static_cast<float>(v->n.z);
    *k++ = static_cast<float>(v->c.r);
    *k++ = static_cast<float>(v->c.g);
    *k++ = static_cast<float>(v->c.b);
  }
  // Flat axis-aligned faces take their normal from the shifted positions later (see finish).
  const Vec3 n0 = a.n;
  const Vec3 n1 = order[1]->n;
  const Vec3 n2 = order[2]->n;
  const bool same = n0.x == n1.x && n0.x == n2.x && n0.y == n1.y && n0.y == n2.y && n0.z == n1.z && n0.z == n2.z;
  // A unit normal's absolute components add up to 1 only along an axis; a tilted one such as (0.6,
  // 0.8, 0) gives 1.4 and keeps its smooth shading.
  if (same && !(std::fabs(std::fabs(n0.x) + std::fabs(n0.y) + std::fabs(n0.z) - 1) > 0.0001)) {
    // Must come before land_ moves on: the entry holds the index of this triangle's first number,
    // and finish uses it for positions and normals alike.
    scratch_.flatFaces.push_back({land_, n0.x, n0.y, n0.z});
  }
  land_ += 9;
}

void ChunkBuilder::growLand() noexcept {
  // Starts at 32768 numbers, room for 3640 triangles, and doubles from there, so growing becomes
  // rare once the scratch has seen a large chunk.
  const std::size_t size = std::max<std::size_t>(1 << 15, pos_.size() * 2);
  pos_.resize(size);
  norm_.resize(size);
  col_.resize(size);
}

// Two upward-facing triangles, 18 numbers, with no normals or colours. Water stays out of the land
// arrays, so finish does not shift it.
void ChunkBuilder::waterQuad(double xa, double xb, double za, double zb) noexcept {
  const double y = kWaterSurfaceY;
  water_.insert(water_.end(), {xa, y, za, xa, y, zb, xb, y, zb, xa, y, za, xb, y, zb, xb, y, za});
}

// Makes a vertex of a rounded piece. The normal decides how far it counts as side instead of top,
// and that one value steers colour, shade and bulge. The bulge depends on place and normal alone,
// so pieces that share a point and a normal move it alike.
Vertex ChunkBuilder::bevelVertex(const Column& c, Vec3 p, Vec3 n, double sideShade, double occlusion,
                                 PieceKind kind) noexcept {
  const double tx = tileX(p.x);
  const double tz = tileZ(p.z);
  // 0 for a normal straight up, 1 for one that lies level.
  const double sideways = clamp01(1 - n.y);
  Rgb colour = palette_.key(kind);
  if (!colorsBake_) {
    Rgb top;
    Rgb side;
    colouring_.lipColours(c.material, c.h, tx, tz, top, side);
    // The shade fades in with the tilt: a side shade of 0.77 at half tilt gives 1 − 0.23 * 0.5 =
    // 0.885.
    colour = chamferBlend(top, side, sideways) * (occlusion * (1 + (sideShade - 1) * sideways));
  }
  // The chamfer bulge vanishes where the normal is straight up or straight sideways.
  if (sideways > 0 && sideways < 1) {
    const double offset = colouring_.bulgeNoise(tx, tz, sideways, 13, kChamferBulgeAmplitude) * realSin(kPi * sideways);
    p = add(p, scale(n, offset));
  }
  return {p, n, colour};
}

// Blends the column's top layer toward its lip side colour, reaching it at v = 1 so the wall runs
// into the chamfer. Deeper layers return the wall as it came and leave carried unset, which is why
// callers pass topCarry a null pointer unless hasCarry is true.
Rgb ChunkBuilder::topLayerWall(const Column& c, std::int32_t layer, Rgb wall, double tx, double tz, double v,
                               Rgb& carried, bool& hasCarry) noexcept {
  hasCarry = layer == c.h;
  if (!hasCarry) return wall;
  Rgb side;
  colouring_.lipColours(c.material, c.h, tx, tz, carried, side);
  return lerp(wall, side, smoothstep(v));
}

// The whole tile as one quad, for columns without bevels and for far tiles. Corner colours come
// from cornerTopColour, which blends the materials around the corner, so tiles of equal height run
// into one another.
void ChunkBuilder::flatTop(const Column& c, PieceKind kind) noexcept {
  const Vec3 normal = colouring_.tiltedTopNormal(c.material, c.x + 0.5, c.z + 0.5);
  std::array<Vertex, 4> v;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& bits = kFaceCorners[0][i];
    // bits[0] and bits[2] pick the low or high edge in x and z. The order of i is also the order
    // of c.occ, so each corner gets its own occlusion.
    const std::int32_t cx = c.x + bits[0];
    const std::int32_t cz = c.z + bits[2];
    Rgb colour = palette_.key(kind);
    if (!colorsBake_) colour = colouring_.cornerTopColour(c.material, c.h, cx, cz) * c.occ[i];
    v[i] = {{edgeX(cx), c.top, edgeZ(cz)}, normal, colour};
  }
  quad(v[0], v[1], v[2], v[3]);
}

// A flat quad kR below the top, spanning the inner rectangle beneath the bevelled surface. It
// takes the column's single top colour without blending toward neighbours.
void ChunkBuilder::fillFloor(const Column& c) noexcept {
  double brightness = 1;
  const Rgb base = colouring_.columnTopColour(c.x, c.z, brightness);
  const double y = c.top - kR;
  const double xs[2] = {c.ix0, c.ix1};
  const double zs[2] = {c.iz0, c.iz1};
  std::array<Vertex, 4> v;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& bits = kFaceCorners[0][i];
    const Rgb colour = colorsBake_ ? palette_.key(PieceKind::Fill) : base * (brightness * c.occ[i]);
    v[i] = {{xs[bits[0]], y, zs[bits[2]]}, {0, 1, 0}, colour};
  }
  quad(v[0], v[1], v[2], v[3]);
}

// Draws the bevelled column's flat top as a fan around the outline's mean point. The outline has
// four corners plus one for every concave corner, so eight at most, which sets the array sizes.
void ChunkBuilder::topFan(const Column& c) noexcept {
  // Outline corners in the order nx_nz, nx_pz, px_pz, px_nz; a concave corner is cut back by r along
  // both of its edges.
  const std::array<Vec3, 4> corners = {Vec3{c.ix0, c.top, c.iz0}, Vec3{c.ix0, c.top, c.iz1},
                                       Vec3{c.ix1, c.top, c.iz1}, Vec3{c.ix1, c.top, c.iz0}};
  std::array<Vec3, 8> outline;
  std::array<double, 8> occ{};
  std::size_t count = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    if (!c.concave[k]) {
      outline[count] = corners[k];
      occ[count++] = c.occ[k];
      continue;
    }
    const Vec3 previous = corners[(k + 3) % 4];
    const Vec3 next = corners[(k + 1) % 4];
    // At a concave corner both sides are hidden, so the inner rectangle's corner is the tile's
    // own. Taking the previous direction first and then the next keeps the outline running one way
    // round; both points must match the edge that concaveFill builds.
    outline[count] = add(corners[k], scale(normalise(sub(previous, corners[k])), kR));
    occ[count++] = c.occ[k];
    outline[count] = add(corners[k], scale(normalise(sub(next, corners[k])), kR));
    occ[count++] = c.occ[k];
  }
  Vec3 centre;
  double meanOcc = 0;
  for (std::size_t i = 0; i < count; ++i) {
    centre = add(centre, outline[i]);
    meanOcc += occ[i];
  }
  centre = scale(centre, 1.0 / static_cast<double>(count));
  meanOcc /= static_cast<double>(count);
  // The middle takes the mean occlusion and the rim its corners' own, so the darkening fades
  // evenly toward the centre.
  const auto vertexAt = [&](Vec3 p, double o) {
    Rgb colour = palette_.key(PieceKind::Top);
    if (!colorsBake_) colour = colouring_.lipTopColour(c.material, c.h, tileX(p.x), tileZ(p.z)) * o;
    return Vertex{p, {0, 1, 0}, colour};
  };
  const Vertex middle = vertexAt(centre, meanOcc);
  std::array<Vertex, 8> ring;
  for (std::size_t i = 0; i < count; ++i) ring[i] = vertexAt(outline[i], occ[i]);
  for (std::size_t i = 0; i < count; ++i) triangle(middle, ring[i], ring[(i + 1) % count]);
}

// Used by both chamferStrip and notch, so a notch sits exactly at the end of its strip.
void ChunkBuilder::stripExtent(const Column& c, int side, double& low, double& high) const noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const bool alongZ = s.dx != 0;
  const double edgeLow = alongZ ? c.z0 : c.x0;
  const double edgeHigh = alongZ ? c.z1 : c.x1;
  const auto& lip = c.lip[static_cast<std::size_t>(side)];
  // A convex end stops at the inner rectangle's corner, r in from the edge; a lip that turns away is
  // trimmed back by r; anything else runs to the tile edge.
  low = (c.convex[static_cast<std::size_t>(s.lowCorner)] || lip[0]) ? edgeLow + kR : edgeLow;
  high = (c.convex[static_cast<std::size_t>(s.highCorner)] || lip[1]) ? edgeHigh - kR : edgeHigh;
}

// Sweeps the quarter-circle profile along one exposed side as a grid of 6 places along the edge by
// 4 steps down the curve.
void ChunkBuilder::chamferStrip(const Column& c, int side) noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const bool alongZ = s.dx != 0;
  double low = 0;
  double high = 0;
  stripExtent(c, side, low, high);
  // The side is exposed, so inner and outer are kR apart.
  const double inner = alongZ ? (s.dx > 0 ? c.ix1 : c.ix0) : (s.dz > 0 ? c.iz1 : c.iz0);
  const double outer = alongZ ? (s.dx > 0 ? c.x1 : c.x0) : (s.dz > 0 ? c.z1 : c.z0);
  std::array<std::array<Vertex, 4>, kStripSegments + 1> grid;
  for (int i = 0; i <= kStripSegments; ++i) {
    const double along = low + (high - low) * i / kStripSegments;
    // Places 0 to 2 take the low corner's occlusion and places 3 to 5 the high corner's, so the
    // change falls within the middle segment.
    const double occlusion =
        c.occ[static_cast<std::size_t>(i * 2 < kStripSegments + 1 ? s.lowCorner : s.highCorner)];
    for (std::size_t j = 0; j < 4; ++j) {
      const double across = inner + (outer - inner) * kArcSin[j];
      // The drop runs from 0 at the inner line to kD at the tile edge, while the normal turns from
      // straight up to level.
      const double y = c.top - kD * (1 - kArcCos[j]);
      const Vec3 p = alongZ ? Vec3{across, y, along} : Vec3{along, y, across};
      const Vec3 n = normalise({s.dx * kArcSin[j], kArcCos[j], s.dz * kArcSin[j]});
      grid[static_cast<std::size_t>(i)][j] = bevelVertex(c, p, n, s.shade, occlusion, PieceKind::Chamfer);
    }
  }
  for (std::size_t i = 0; i < kStripSegments; ++i) {
    for (std::size_t j = 0; j < 3; ++j) quad(grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]);
  }
}

// Rounds a convex corner like an eighth of a ball, squashed if kD differs from kR. p tilts away
// from the top and q turns from the x side to the z side. Its first and last columns of points lie
// on the ends of the two neighbouring strips, so no gap is left.
void ChunkBuilder::cornerFacet(const Column& c, int corner) noexcept {
  const BevelCorner& k = kBevelCorners[static_cast<std::size_t>(corner)];
  const double occlusion = c.occ[static_cast<std::size_t>(corner)];
  const Vec3 inner = {k.sx > 0 ? c.ix1 : c.ix0, c.top, k.sz > 0 ? c.iz1 : c.iz0};
  const Vertex apex = bevelVertex(c, inner, {0, 1, 0}, kCornerShade, occlusion, PieceKind::Facet);
  std::array<std::array<Vertex, 4>, 3> rings;
  for (std::size_t p = 1; p <= 3; ++p) {
    for (std::size_t q = 0; q < 4; ++q) {
      const Vec3 offset = {k.sx * kR * kArcSin[p] * kArcCos[q], -kD * (1 - kArcCos[p]), k.sz * kR * kArcSin[p] * kArcSin[q]};
      const Vec3 n = normalise({k.sx * kArcSin[p] * kArcCos[q], kArcCos[p], k.sz * kArcSin[p] * kArcSin[q]});
      rings[p - 1][q] = bevelVertex(c, add(inner, offset), n, kCornerShade, occlusion, PieceKind::Facet);
    }
  }
  for (std::size_t q = 0; q < 3; ++q) triangle(apex, rings[0][q], rings[0][q + 1]);
  for (std::size_t p = 0; p < 2; ++p) {
    for (std::size_t q = 0; q < 3; ++q) quad(rings[p][q], rings[p][q + 1], rings[p + 1][q + 1], rings[p + 1][q]);
  }
}

// Stands a quarter cylinder under the facet, layer by layer, from the post's start upward.
// sideWalls trims the adjoining walls by kR from the same layer, which is the space the post
// fills.
void ChunkBuilder::cornerPost(const Column& c, int corner) noexcept {
  const BevelCorner& k = kBevelCorners[static_cast<std::size_t>(corner)];
  const std::int32_t first = c.post[static_cast<std::size_t>(corner)];
  const Vec3 inner = {k.sx > 0 ? c.ix1 : c.ix0, 0, k.sz > 0 ? c.iz1 : c.iz0};
  const int xFace = kBevelSides[static_cast<std::size_t>(k.xSide)].face;
  const int zFace = kBevelSides[static_cast<std::size_t>(k.zSide)].face;
  std::array<Vec3, 4> ring;
  std::array<Vec3, 4> normals;
  for (std::size_t q = 0; q < 4; ++q) {
    // The ring holds only x and z; the y of 0 is replaced by each layer's bottom and top.
    ring[q] = {inner.x + k.sx * kR * kArcCos[q], 0, inner.z + k.sz * kR * kArcSin[q]};
    normals[q] = {k.sx * kArcCos[q], 0, k.sz * kArcSin[q]};
  }
  for (std::int32_t layer = first; layer <= c.h; ++layer) {
    const double yb = kLayerHeight * layer;
    // The top layer stops at the facet's lower rim, kD below the top.
    const double yt = layer == c.h ? c.top - kD : kLayerHeight * (layer + 1);
    const auto colourAt = [&](Vec3 p) {
      if (colorsBake_) return palette_.key(PieceKind::Chamfer);
      const double tx = tileX(p.x);
      const double tz = tileZ(p.z);
      const double v = (p.y - kLayerHeight * layer) / kLayerHeight;
      Rgb carried;
      bool hasCarry = false;
      const Rgb wall = topLayerWall(c, layer, colouring_.cornerWallColour(xFace, zFace, c.x, c.z, layer, tx, tz, v),
                                    tx, tz, v, carried, hasCarry);
      // Flat walls pass their face index as the first argument; posts pass 9 and concave corners
      // 11 instead, and both measure along the diagonal.
      const double shade = colouring_.wallShade(9, c.h, layer, (tx + tz) * kDiagonalAlong, p.y, v);
      return topCarry(wall, hasCarry ? &carried : nullptr, v) * (kPostShade * shade);
    };
    std::array<Rgb, 4> bottom;
    std::array<Rgb, 4> upper;
    for (std::size_t q = 0; q < 4; ++q) {
      bottom[q] = colourAt({ring[q].x, yb, ring[q].z});
      upper[q] = colourAt({ring[q].x, yt, ring[q].z});
    }
    for (std::size_t q = 0; q < 3; ++q) {
      // One normal per segment, midway between its two arc directions, so the first is at 15°. It
      // is not along an axis, so finish leaves it alone.
      const Vec3 n = normalise(add(normals[q], normals[q + 1]));
      quad({{ring[q].x, yb, ring[q].z}, n, bottom[q]}, {{ring[q + 1].x, yb, ring[q + 1].z}, n, bottom[q + 1]},
           {{ring[q + 1].x, yt, ring[q + 1].z}, n, upper[q + 1]}, {{ring[q].x, yt, ring[q].z}, n, upper[q]});
    }
  }
  // Foot cap: the flat bit between the post's quarter circle and the tile's outer corner.
  double brightness = 1;
  const Rgb base = colouring_.columnTopColour(c.x, c.z, brightness);
  const Rgb colour =
      colorsBake_ ? palette_.key(PieceKind::Fill) : base * (brightness * c.occ[static_cast<std::size_t>(corner)]);
  // Below this layer the walls run to the tile's true corner, but from here up they are cut back,
  // so a ledge remains at this height that needs a cover.
  const double y = kLayerHeight * first;
  const Vertex outer = {{k.sx > 0 ? c.x1 : c.x0, y, k.sz > 0 ? c.z1 : c.z0}, {0, 1, 0}, colour};
  for (std::size_t q = 0; q < 3; ++q) {
    triangle(outer, {{ring[q].x, y, ring[q].z}, {0, 1, 0}, colour}, {{ring[q + 1].x, y, ring[q + 1].z}, {0, 1, 0}, colour});
  }
}

// Fills the inside corner where two equal or higher neighbours meet above a lower diagonal. The
// pieces are built around a point kR beyond the tile's corner, so they reach onto both neighbours,
// whose strips and walls are cut back by kR there because of their lip flags.
void ChunkBuilder::concaveFill(const Column& c, int corner) noexcept {
  const BevelCorner& k = kBevelCorners[static_cast<std::size_t>(corner)];
  const double occlusion = c.occ[static_cast<std::size_t>(corner)];
  const double cornerX = k.sx > 0 ? c.x1 : c.x0;
  const double cornerZ = k.sz > 0 ? c.z1 : c.z0;
  const Vec3 centre = {cornerX + k.sx * kR, c.top, cornerZ + k.sz * kR};
  // (a) the rounded patch, facing up and toward the centre.
  std::array<std::array<Vertex, 4>, 4> patch;
  for (std::size_t p = 0; p < 4; ++p) {
    for (std::size_t q = 0; q < 4; ++q) {
      // The radius shrinks from 2 kR at the top to kR at the foot, so the surface curves down
      // toward the centre instead of away from it.
      const double reach = kR * (2 - kArcSin[p]);
      const Vec3 point = {centre.x - reach * k.sx * kArcCos[q], c.top - kD * (1 - kArcCos[p]),
                          centre.z - reach * k.sz * kArcSin[q]};
      const Vec3 n = normalise({k.sx * kArcSin[p] * kArcCos[q], kArcCos[p], k.sz * kArcSin[p] * kArcSin[q]});
      patch[p][q] = bevelVertex(c, point, n, kConcaveShade, occlusion, PieceKind::Concave);
    }
  }
  for (std::size_t p = 0; p < 3; ++p) {
    for (std::size_t q = 0; q < 3; ++q) quad(patch[p][q], patch[p][q + 1], patch[p + 1][q + 1], patch[p + 1][q]);
  }
  // (b) the flat fill between the patch's upper arc and the column's cut-back top.
  std::array<Vertex, 4> arc;
  std::array<Vertex, 4> edge;
  for (std::size_t q = 0; q < 4; ++q) {
    // The first and last arc points fall on the matching edge points, so the outer two quads
    // narrow to triangles.
    const Vec3 a = {centre.x - 2 * kR * k.sx * kArcCos[q], c.top, centre.z - 2 * kR * k.sz * kArcSin[q]};
    Vec3 b;
    if (q == 0) {
      b = {cornerX - k.sx * kR, c.top, a.z};
    } else if (q == 3) {
      b = {a.x, c.top, cornerZ - k.sz * kR};
    } else {
      // Picks an end of the cut line: q = 1 is the point on the tile's z edge and q = 2 the one on
      // its x edge. These are the two points topFan leaves at a concave corner, so both surfaces
      // share that line.
      const double t = (q == 1) ? 0.0 : 1.0;  // (azimuth − 30°) ÷ 30°
      b = lerp3({cornerX - k.sx * kR, c.top, cornerZ}, {cornerX, c.top, cornerZ - k.sz * kR}, t);
    }
    arc[q] = bevelVertex(c, a, {0, 1, 0}, kConcaveShade, occlusion, PieceKind::Concave);
    edge[q] = bevelVertex(c, b, {0, 1, 0}, kConcaveShade, occlusion, PieceKind::Concave);
  }
  for (std::size_t q = 0; q < 3; ++q) quad(arc[q], edge[q], edge[q + 1], arc[q + 1]);
  // (c) concave quarter-cylinders down the lower diagonal's exposed layers.
  const std::int32_t first = c.diagStart[static_cast<std::size_t>(corner)];
  std::array<Vec3, 4> ring;
  std::array<Vec3, 4> normals;
  for (std::size_t e = 0; e < 4; ++e) {
    // Radius kR matches the patch's lower rim, so the cylinder carries straight on down from it.
    ring[e] = {centre.x - kR * k.sx * kArcCos[e], 0, centre.z - kR * k.sz * kArcSin[e]};
    normals[e] = {k.sx * kArcCos[e], 0, k.sz * kArcSin[e]};
  }
  // The lower diagonal is also what exposes the neighbours' sides here, so their trimmed walls
  // start at the same layer as this cylinder.
  for (std::int32_t layer = std::max(0, first); layer <= c.h; ++layer) {
    const double yb = kLayerHeight * layer;
    const double yt = layer == c.h ? c.top - kD : kLayerHeight * (layer + 1);
    const auto colourAt = [&](Vec3 p) {
      if (colorsBake_) return palette_.key(PieceKind::Concave);
      const double tx = tileX(p.x);
      const double tz = tileZ(p.z);
      const double v = (p.y - kLayerHeight * layer) / kLayerHeight;
      Rgb carried;
      bool hasCarry = false;
      const Rgb wall =
          topLayerWall(c, layer, colouring_.verticalWallColour(c.x, c.z, layer, v), tx, tz, v, carried, hasCarry);
      const double shade = colouring_.wallShade(11, c.h, layer, (tx + tz) * kDiagonalAlong, p.y, v);
      return topCarry(wall, hasCarry ? &carried : nullptr, v) * (kConcaveShade * shade);
    };
    for (std::size_t e = 0; e < 3; ++e) {
      const Vec3 n = normalise(add(normals[e], normals[e + 1]));
      const Vec3 b0 = {ring[e].x, yb, ring[e].z};
      const Vec3 b1 = {ring[e + 1].x, yb, ring[e + 1].z};
      const Vec3 t1 = {ring[e + 1].x, yt, ring[e + 1].z};
      const Vec3 t0 = {ring[e].x, yt, ring[e].z};
      quad({b0, n, colourAt(b0)}, {b1, n, colourAt(b1)}, {t1, n, colourAt(t1)}, {t0, n, colourAt(t0)});
    }
  }
}

// Closes the open end of a chamfer strip beside a higher column with a small upright fan between
// the curved profile and the corner at the tile's edge.
void ChunkBuilder::notch(const Column& c, int side, int end) noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const bool alongZ = s.dx != 0;
  double low = 0;
  double high = 0;
  stripExtent(c, side, low, high);
  const double along = end == 0 ? low : high;
  const double inner = alongZ ? (s.dx > 0 ? c.ix1 : c.ix0) : (s.dz > 0 ? c.iz1 : c.iz0);
  const double outer = alongZ ? (s.dx > 0 ? c.x1 : c.x0) : (s.dz > 0 ? c.z1 : c.z0);
  const double outwardSign = alongZ ? s.dx : s.dz;
  const double occlusion = c.occ[static_cast<std::size_t>(end == 0 ? s.lowCorner : s.highCorner)];
  // Faces back along the edge, into the tile.
  const double inward = end == 0 ? 1 : -1;
  // The normal is level, so bevelVertex gives these points the full side colour and shade and no
  // bulge.
  const Vec3 n = alongZ ? Vec3{0, 0, inward} : Vec3{inward, 0, 0};
  const auto at = [&](double across, double y) { return alongZ ? Vec3{across, y, along} : Vec3{along, y, across}; };
  const Vertex corner = bevelVertex(c, at(outer, c.top), n, kCornerShade, occlusion, PieceKind::Notch);
  std::array<Vertex, 4> profile;
  for (std::size_t j = 0; j < 4; ++j) {
    // The first point goes kNotchInset past the strip's inner line, so the notch overlaps the flat
    // top a little instead of ending right at the seam.
    const double across = j == 0 ? inner - outwardSign * kNotchInset : inner + (outer - inner) * kArcSin[j];
    const double y = c.top - kD * (1 - kArcCos[j]);
    profile[j] = bevelVertex(c, at(across, y), n, kCornerShade, occlusion, PieceKind::Notch);
  }
  for (std::size_t j = 0; j < 3; ++j) triangle(corner, profile[j], profile[j + 1]);
}

// Draws an exposed side one layer at a time, from its exposure start to the top, leaving out the
// width that round corners take over.
void ChunkBuilder::sideWalls(const Column& c, int side) noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const std::size_t si = static_cast<std::size_t>(side);
  const bool alongZ = s.dx != 0;
  // Finds the layer from which one end of the wall must give way. With a wall start of 3 and a
  // post start of 5, layers 3 and 4 keep full width and 5 and up lose kR. A lip trims from the
  // first layer on; an end with neither keeps a limit far above real layers.
  const auto trimFrom = [&](int cornerIndex, bool lip) {
    std::int32_t from = 1 << 20;  // never
    const std::size_t k = static_cast<std::size_t>(cornerIndex);
    if (c.convex[k] && c.post[k] >= 0) from = std::min(from, c.post[k]);
    if (lip) from = std::min(from, c.start[si]);
    return from;
  };
  const std::int32_t trimLow = trimFrom(s.lowCorner, c.lip[si][0]);
  const std::int32_t trimHigh = trimFrom(s.highCorner, c.lip[si][1]);
  const double plane = alongZ ? (s.dx > 0 ? c.x1 : c.x0) : (s.dz > 0 ? c.z1 : c.z0);
  for (std::int32_t layer = c.start[si]; layer <= c.h; ++layer) {
    const double yb = kLayerHeight * layer;
    const double yt = layer == c.h ? c.top - kR : kLayerHeight * (layer + 1);
    const double low = (alongZ ? c.z0 : c.x0) + (layer >= trimLow ? kR : 0);
    const double high = (alongZ ? c.z1 : c.x1) - (layer >= trimHigh ? kR : 0);
    std::array<Vec3, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& bits = kFaceCorners[static_cast<std::size_t>(s.face)][i];
      const double y = bits[1] ? yt : yb;
      corners[i] = alongZ ? Vec3{plane, y, bits[2] ? high : low} : Vec3{bits[0] ? high : low, y, plane};
    }
    const std::array<double, 4> occ = colouring_.vertexOcclusion(c.x, c.z, layer, s.face);
    // The two highest layers get the uneven patch; deeper ones cost a single quad.
    if (layer >= c.h - 1) {
      wallPatch(c, side, layer, corners, occ);
    } else {
      plainWall(c, side, layer, corners, occ);
    }
  }
}

// One flat quad for a layer at least two below the top, so it needs neither the lip blend nor the
// carried top colour that wallPatch applies.
void ChunkBuilder::plainWall(const Column& c, int side, std::int32_t layer, const std::array<Vec3, 4>& corners,
                             const std::array<double, 4>& occ) noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const Vec3 n = kFaceNormals[static_cast<std::size_t>(s.face)];
  std::array<Vertex, 4> v;
  for (std::size_t i = 0; i < 4; ++i) {
    Rgb colour = palette_.key(PieceKind::Wall);
    if (!colorsBake_) {
      const double tx = tileX(corners[i].x);
      const double tz = tileZ(corners[i].z);
      const double fraction = (corners[i].y - kLayerHeight * layer) / kLayerHeight;
      const double along = s.dx != 0 ? tz : tx;
      colour = colouring_.wallColour(s.face, c.x, c.z, layer, tx, tz, fraction) *
               (colouring_.wallShade(s.face, c.h, layer, along, corners[i].y, fraction) * s.shade * occ[i]);
    }
    v[i] = {corners[i], n, colour};
  }
  quad(v[0], v[1], v[2], v[3]);
}

// Breaks one wall layer into an irregular grid with a gentle bulge. The choices are noise drawn
// from column, layer and face, so meshing the chunk again gives the same wall. Points on the
// patch's border are never bulged, which keeps them in line with the pieces around it.
void ChunkBuilder::wallPatch(const Column& c, int side, std::int32_t layer, const std::array<Vec3, 4>& corners,
                             const std::array<double, 4>& occ) noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const int f = s.face;
  const Vec3 n = kFaceNormals[static_cast<std::size_t>(f)];
  const double hx = c.x * 1.17 + layer * 3.31 + f * 0.73;
  const double hz = c.z * 1.43 + layer * 2.17 - f * 0.41;
  // Every draw of the patch is at one place: its noise cell and fractions are shared.
  const TerrainColouring::NoisePlace drawPlace = TerrainColouring::noisePlace(hx, hz);
  const auto hash = [&](double salt) { return colouring_.valueNoiseOnceAt(drawPlace, 500 + 19 * salt + 37 * f); };
  // Draws below 1 give 2 to 5 cells across and 2 to 4 up; a draw of 0.6 gives 2 + 2 = 4 across.
  // These maxima size the edge arrays and the 6 × 5 grid, so raising the factors means enlarging
  // those too.
  const int cellsAcross = 2 + static_cast<int>(std::floor(hash(1) * 4));
  const int cellsUp = 2 + static_cast<int>(std::floor(hash(2) * 3));
  std::array<double, 6> us{};
  std::array<double, 6> vs{};
  // Gives the cells uneven widths, with weights from 0.65 to 1.55, and turns them into running
  // fractions. Weights of 1, 0.8 and 1.2 become edges at 0.333, 0.6 and 1.
  const auto split = [&](auto& edges, int cells, double salt) {
    double total = 0;
    for (int i = 0; i < cells; ++i) {
      const double w = 0.65 + 0.9 * hash(salt + 11 * i);
      edges[static_cast<std::size_t>(i + 1)] = w;
      total += w;
    }
    edges[0] = 0;
    double running = 0;
    for (int i = 1; i <= cells; ++i) {
      running += edges[static_cast<std::size_t>(i)];
      edges[static_cast<std::size_t>(i)] = running / total;
    }
    // Set outright, because rounding could leave the last edge just below 1 and the border test in
    // vertexAt would then treat it as an inner point.
    edges[static_cast<std::size_t>(cells)] = 1;
  };
  // The salts are spaced so draws don't repeat: columns use 20 to 64, rows 80 to 113 and the cells
  // 150 and up.
  split(us, cellsAcross, 20);
  split(vs, cellsUp, 80);

  // The bulge's weight sin(πu)·sin(πv)·e^(−depth/2.4) and the depth darkening repeat along the grid's
  // columns and rows: each factor is worked out once per column or row (or per middle point).
  const auto bulgeDepth = [&](double v) { return c.h - layer + (1 - v); };
  const auto sinPi = [](double t) { return realSin(kPi * t); };
  const auto depthFade = [](double depth) { return realExp(-depth / 2.4); };
  std::array<double, 6> sinU{};
  std::array<double, 6> sinV{};
  std::array<double, 6> fadeV{};
  // The outer entries stay 0, so the bulge weight is zero on the border without computing a sine
  // there.
  for (int i = 1; i < cellsAcross; ++i) sinU[static_cast<std::size_t>(i)] = sinPi(us[static_cast<std::size_t>(i)]);
  for (int j = 1; j < cellsUp; ++j) {
    const double v = vs[static_cast<std::size_t>(j)];
    sinV[static_cast<std::size_t>(j)] = sinPi(v);
    fadeV[static_cast<std::size_t>(j)] = depthFade(bulgeDepth(v));
  }
  double darkenedFraction = -1;  // the fraction the kept darkening belongs to (never a real fraction)
  double darkening = 1;

  const auto vertexAt = [&](double u, double v, double su, double sv, double fade) {
    // Corners 0 and 1 form the bottom edge and 3 and 2 the top, so v rises with height; the
    // occlusion is blended in the same pattern.
    const Vec3 p = lerp3(lerp3(corners[0], corners[1], u), lerp3(corners[3], corners[2], u), v);
    const double o = (occ[0] + (occ[1] - occ[0]) * u) + ((occ[3] + (occ[2] - occ[3]) * u) - (occ[0] + (occ[1] - occ[0]) * u)) * v;
    const double tx = tileX(p.x);
    const double tz = tileZ(p.z);
    Vec3 moved = p;
    double bright = 1;
    if (u > 0 && u < 1 && v > 0 && v < 1) {
      const double depth = bulgeDepth(v);
      const double weight = su * sv * fade;
      if (weight > 0) {
        const double offset = colouring_.bulgeNoise(tx, tz, depth, f, kWallBulgeAmplitude) * weight;
        moved = add(p, scale(n, offset));
        // Parts that stand out are lit a little more: an offset of half the amplitude gives 1.03,
        // and the clamp holds the factor within 0.9 to 1.1.
        bright = std::clamp(1 + offset / kWallBulgeAmplitude * 0.06, 0.9, 1.1);
      }
    }
    Rgb colour = palette_.key(PieceKind::Wall);
    if (!colorsBake_) {
      const double fraction = (p.y - kLayerHeight * layer) / kLayerHeight;
      const double shadeDepth = c.h - layer + (1 - fraction);
      // Points of one grid row share their height, so the darkening is usually worked out once per
      // row.
      if (fraction != darkenedFraction) {
        darkenedFraction = fraction;
        darkening = depthDarkening(shadeDepth);
      }
      Rgb carried;
      bool hasCarry = false;
      const Rgb wall = topLayerWall(c, layer, colouring_.wallColour(f, c.x, c.z, layer, tx, tz, fraction), tx, tz,
                                    fraction, carried, hasCarry);
      const double along = s.dx != 0 ? tz : tx;
      // Colour is taken at the unmoved point p; the bulge reaches it through bright alone.
      colour = topCarry(wall, hasCarry ? &carried : nullptr, fraction) *
               (s.shade * o * bright * colouring_.wallShadeAtDepth(f, shadeDepth, darkening, along, p.y));
    }
    return Vertex{moved, n, colour};
  };

  std::array<Vertex, 6 * 5> grid;
  // Rows are always 6 apart, even when the patch has fewer columns; the spare entries are never
  // read.
  const auto at = [&](int i, int j) -> Vertex& { return grid[static_cast<std::size_t>(j * 6 + i)]; };
  for (int j = 0; j <= cellsUp; ++j) {
    for (int i = 0; i <= cellsAcross; ++i) {
      const auto iu = static_cast<std::size_t>(i);
      const auto jv = static_cast<std::size_t>(j);
      at(i, j) = vertexAt(us[iu], vs[jv], sinU[iu], sinV[jv], fadeV[jv]);
    }
  }
  for (int j = 0; j < cellsUp; ++j) {
    for (int i = 0; i < cellsAcross; ++i) {
      const double salt = 150 + 29 * i + 47 * j;
      const Vertex& a = at(i, j);
      const Vertex& b = at(i + 1, j);
      const Vertex& d = at(i + 1, j + 1);
      const Vertex& e = at(i, j + 1);
      // Above 0.38 the cell becomes four triangles around an off-centre point, which lies between
      // 0.36 and 0.64 of its width and 0.34 and 0.66 of its height. Otherwise a second draw picks
      // which diagonal splits it in two.
      if (hash(salt) > 0.38) {
        const double u0 = us[static_cast<std::size_t>(i)];
        const double u1 = us[static_cast<std::size_t>(i + 1)];
        const double v0 = vs[static_cast<std::size_t>(j)];
        const double v1 = vs[static_cast<std::size_t>(j + 1)];
        const double u = u0 + (u1 - u0) * (0.36 + 0.28 * hash(salt + 2));
        const double v = v0 + (v1 - v0) * (0.34 + 0.32 * hash(salt + 3));
        // This point is off the grid lines, so its sines and fade can't come from the tables and
        // are computed here.
        const Vertex middle = vertexAt(u, v, sinPi(u), sinPi(v), depthFade(bulgeDepth(v)));
        triangle(a, b, middle);
        triangle(b, d, middle);
        triangle(d, e, middle);
        triangle(e, a, middle);
      } else if (hash(salt + 1) > 0.5) {
        triangle(a, b, e);
        triangle(b, d, e);
      } else {
        triangle(a, b, d);
        triangle(a, d, e);
      }
    }
  }
}

// Builds a near tile. A column with an exposed side or a concave corner gets the bevelled top and
// its matching pieces; one with neither gets a plain quad. Walls and water are added in either
// case.
void ChunkBuilder::meshFull(std::int32_t x, std::int32_t z) noexcept {
  const Column c = classify(x, z);
  bool bevelled = false;
  for (std::size_t i = 0; i < 4; ++i) bevelled = bevelled || c.start[i] >= 0 || c.concave[i];
  if (bevelled) {
    fillFloor(c);
    topFan(c);
    for (int s = 0; s < 4; ++s) {
      if (c.exposed(s)) chamferStrip(c, s);
    }
    for (int k = 0; k < 4; ++k) {
      if (c.convex[static_cast<std::size_t>(k)]) cornerFacet(c, k);
    }
    for (int k = 0; k < 4; ++k) {
      // A convex corner whose diagonal neighbour is as high as the column gets a facet but no
      // post, and its walls keep their full width there.
      if (c.convex[static_cast<std::size_t>(k)] && c.post[static_cast<std::size_t>(k)] >= 0) cornerPost(c, k);
    }
    for (int k = 0; k < 4; ++k) {
      if (c.concave[static_cast<std::size_t>(k)]) concaveFill(c, k);
    }
    for (int s = 0; s < 4; ++s) {
      if (!c.exposed(s)) continue;
      for (int e = 0; e < 2; ++e) {
        if (c.notch[static_cast<std::size_t>(s)][static_cast<std::size_t>(e)]) notch(c, s, e);
      }
    }
  } else {
    flatTop(c, PieceKind::Top);
  }
  for (int s = 0; s < 4; ++s) {
    if (c.exposed(s)) sideWalls(c, s);
  }
  if (world_.isWater(x, z)) waterQuad(c.x0, c.x1, c.z0, c.z1);
}

// Draws a far side with at most two quads: one for the top layer, shading up to the lip colour,
// and one for everything beneath it.
void ChunkBuilder::farSides(const Column& c, int side, Rgb topLip) noexcept {
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(side)];
  const std::int32_t first = c.start[static_cast<std::size_t>(side)];
  const Vec3 n = kFaceNormals[static_cast<std::size_t>(s.face)];
  const auto band = [&](double yb, double yt, Rgb lower, Rgb upper) {
    std::array<Vertex, 4> v;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& bits = kFaceCorners[static_cast<std::size_t>(s.face)][i];
      const Vec3 p = {bits[0] ? c.x1 : c.x0, bits[1] ? yt : yb, bits[2] ? c.z1 : c.z0};
      v[i] = {p, n, bits[1] ? upper : lower};
    }
    quad(v[0], v[1], v[2], v[3]);
  };
  if (colorsBake_) {
    const Rgb key = palette_.key(PieceKind::Far);
    band(kLayerHeight * first, c.top, key, key);
    return;
  }
  const Rgb sideColour = palette_.look(c.material).side;
  band(kLayerHeight * c.h, c.top, sideColour * s.shade, topLip * s.shade);
  // False when only the top layer shows. With h = 8 and first = 5 the second band spans layers 5
  // to 7, shaded for depth 1 at its upper edge and depth 4 at its foot, with colours blended
  // between the materials at those two heights.
  if (first < c.h) {
    const Rgb upper = palette_.look(world_.materialAtHeight(c.x, c.z, c.h - 1)).side * (oneLayerDown_ * s.shade);
    const Rgb lower =
        palette_.look(world_.materialAtHeight(c.x, c.z, first)).side * (depthDarkening(c.h - first + 1) * s.shade);
    band(kLayerHeight * first, kLayerHeight * c.h, lower, upper);
  }
}

void ChunkBuilder::meshFar(std::int32_t x, std::int32_t z) noexcept {
  // Filled by hand with just what flatTop and farSides read; the bevel fields keep their defaults,
  // so the bevel pieces must not be given this column.
  Column c;
  c.x = x;
  c.z = z;
  c.h = world_.height(x, z);
  c.top = kLayerHeight * (c.h + 1);
  c.material = world_.surface(x, z);
  c.x0 = edgeX(x);
  c.x1 = edgeX(x + 1);
  c.z0 = edgeZ(z);
  c.z1 = edgeZ(z + 1);
  for (std::size_t s = 0; s < 4; ++s) {
    c.start[s] = exposureStart(x + kBevelSides[s].dx, z + kBevelSides[s].dz, c.h);
  }
  c.occ = colouring_.vertexOcclusion(x, z, c.h, 0);
  flatTop(c, PieceKind::Far);
  bool anyExposed = false;
  for (int s = 0; s < 4; ++s) anyExposed = anyExposed || c.exposed(s);
  if (!anyExposed) return;
  Rgb topLip;
  if (!colorsBake_) {
    // The same 0.45 mix the chamfer ends in, so far walls resemble bevelled ones without the extra
    // triangles.
    topLip = lerp(colouring_.topColourAt(c.material, c.x + 0.5, c.z + 0.5), palette_.look(c.material).side, 0.45);
  }
  for (int s = 0; s < 4; ++s) {
    if (c.exposed(s)) farSides(c, s, topLip);
  }
}

// Merges neighbouring water tiles of a row into one quad: water at x = 3 to 6 becomes a single
// quad from edge 3 to edge 7.
void ChunkBuilder::farWaterRow(std::int32_t z, std::int32_t x0, std::int32_t x1) noexcept {
  std::int32_t run = -1;
  // Runs one step past the end so that a run reaching the chunk's border is closed too; the x < x1
  // test keeps that step from reading a tile.
  for (std::int32_t x = x0; x <= x1; ++x) {
    const bool water = x < x1 && world_.isWater(x, z);
    if (water && run < 0) run = x;
    if (!water && run >= 0) {
      waterQuad(edgeX(run), edgeX(x), edgeZ(z), edgeZ(z + 1));
      run = -1;
    }
  }
}

void ChunkBuilder::finish(ChunkMesh& out) noexcept {
  // Shift every land vertex sideways by a smooth field of the world position, so the grid disappears while
  // neighbouring columns and chunks stay seamless. The table uses a front part about twice the vertex
  // count, so a small (far) chunk stays within a few cache lines' reach.
  std::size_t slots = 1024;
  while (slots < kShiftSlots && slots < 2 * (land_ / 3)) slots *= 2;
  const std::size_t mask = slots - 1;
  // The shift depends on x and z but not on height, so points above one another move together and
  // walls stay upright.
  for (std::size_t i = 0; i < land_; i += 3) {
    const double x = pos_[i];
    const double z = pos_[i + 2];
    const std::uint64_t key = placeKey(x, z, 0);
    const TerrainMesher::Scratch::Shift* found = nullptr;
    for (std::size_t probe = 0; probe < 8; ++probe) {
      std::uint32_t& slot = scratch_.shiftSlots[(key + probe) & mask];
      // Entries are not removed while a chunk is finished, so the first slot with an old stamp
      // proves this place is new and can take it.
      if ((slot >> 16) != scratch_.stamp) {
        // The index must fit 16 bits; once the list is full, new places are computed without being
        // kept.
        if (scratch_.shifts.size() >= kMostShifts) break;
        double dx = 0;
        double dz = 0;
        shiftOf(x, z, dx, dz);
        slot = (scratch_.stamp << 16) | static_cast<std::uint32_t>(scratch_.shifts.size());
        scratch_.shifts.push_back({x, z, dx, dz});
        // This pointer is used before the next push_back, so a list that grows later can't leave
        // it dangling.
        found = &scratch_.shifts.back();
        break;
      }
      const TerrainMesher::Scratch::Shift& kept = scratch_.shifts[slot & 0xFFFF];
      // The key merely picks where to look; comparing the coordinates keeps two places with
      // colliding keys from sharing a shift.
      if (kept.x == x && kept.z == z) {
        found = &kept;
        break;
      }
    }
    if (found != nullptr) {
      pos_[i] = x + found->dx;
      pos_[i + 2] = z + found->dz;
    } else {
      // Reached after eight occupied slots or with a full list. It gives the same shift, only
      // without the saving.
      double dx = 0;
      double dz = 0;
      shiftOf(x, z, dx, dz);
      pos_[i] = x + dx;
      pos_[i + 2] = z + dz;
    }
  }
  // Flat axis-aligned faces take their normal from the shifted positions; smooth and tilted normals stay.
  for (const TerrainMesher::Scratch::FlatFace& flat : scratch_.flatFaces) {
    const std::size_t t = flat.at;
    const Vec3 a = {pos_[t], pos_[t + 1], pos_[t + 2]};
    const Vec3 b = {pos_[t + 3], pos_[t + 4], pos_[t + 5]};
    const Vec3 d = {pos_[t + 6], pos_[t + 7], pos_[t + 8]};
    Vec3 face = cross(sub(b, a), sub(d, a));
    // If the shift flattened the triangle to nothing, the stored normal is kept.
    if (face.x == 0 && face.y == 0 && face.z == 0) continue;
    face = normalise(face);
    // Keeps the new normal on the side the piece was meant to face.
    if (dot(face, {flat.nx, flat.ny, flat.nz}) < 0) face = scale(face, -1);
    for (std::size_t k = 0; k < 3; ++k) {
      norm_[t + 3 * k] = static_cast<float>(face.x);
      norm_[t + 3 * k + 1] = static_cast<float>(face.y);
      norm_[t + 3 * k + 2] = static_cast<float>(face.z);
    }
  }
  // Converts straight into the kept arrays (no zero fill first).
  const auto toFloats = [](const auto& from, std::size_t count, std::vector<float>& to) {
    to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
  };
  // Positions stay doubles up to here, so lookups and normals work at full precision and rounding
  // to float happens once.
  toFloats(pos_, land_, out.pos);
  toFloats(norm_, land_, out.norm);
  toFloats(col_, land_, out.col);
  toFloats(water_, water_.size(), out.water);
}

}  // namespace

// NaN counts as 0 and other levels are clamped, so 1.5 is stored as 1. Returns whether the stored
// level changed: setting 1.5 when it is already 1 gives false.
bool TerrainMesher::setSnowAccumulation(double level) noexcept {
  const double next = level == level ? clamp01(level) : 0;
  const bool changed = next != snow_;
  snow_ = next;
  return changed;
}

ChunkMesh TerrainMesher::meshChunk(const MeshSnapshot& snap, std::int32_t col, std::int32_t row,
                                   const MeshSettings& settings) {
  ChunkMesh out;
  meshChunk(snap, col, row, settings, out);
  return out;
}

// Meshes into a caller-owned result, so its arrays can be reused between calls. One mesher must
// not run two chunks at once, because the scratch and memo are shared.
void TerrainMesher::meshChunk(const MeshSnapshot& snap, std::int32_t col, std::int32_t row,
                              const MeshSettings& settings, ChunkMesh& out) {
  // Both checks come before out or the snow level is touched, so if either throws, both are left
  // as they were.
  validateMeshSnapshot(snap);
  checkSnapshotCoversChunk(snap, col, row);
  // The level given here is stored, so later chunks without one of their own use it too.
  if (settings.snowAccum) setSnowAccumulation(*settings.snowAccum);
  out.pos.clear();
  out.norm.clear();
  out.col.clear();
  out.water.clear();
  // A chunk outside the world yields an empty mesh, with out already cleared of older content.
  if (col < 0 || row < 0 || col * kChunkSize >= snap.worldWidth || row * kChunkSize >= snap.worldHeight) return;
  const std::int32_t x0 = col * kChunkSize;
  const std::int32_t z0 = row * kChunkSize;
  // Chunks at the far edge are cut to the world: with 40 tiles and chunks of 16, the third covers
  // tiles 32 to 39.
  const std::int32_t x1 = std::min(snap.worldWidth, x0 + kChunkSize);
  const std::int32_t z1 = std::min(snap.worldHeight, z0 + kChunkSize);
  const SnapshotView view(snap, &scratch_.buried);
  TerrainColouring colouring(view, palette_, snow_, memo_);
  // Has to run before any tile is meshed, because the colours and shifts read what it prepares for
  // this chunk.
  colouring.prepareChunk(x0, z0, x1, z1);
  ChunkBuilder builder(view, colouring, palette_, settings.colorsBake, scratch_);
  for (std::int32_t z = z0; z < z1; ++z) {
    for (std::int32_t x = x0; x < x1; ++x) {
      if (settings.detail == MeshDetail::Far) {
        builder.meshFar(x, z);
      } else {
        builder.meshFull(x, z);
      }
    }
    // Far water is added once per finished row so its tiles can be merged, whereas meshFull adds
    // water tile by tile.
    if (settings.detail == MeshDetail::Far) builder.farWaterRow(z, x0, x1);
  }
  builder.finish(out);
}

}  // namespace kelmarn
