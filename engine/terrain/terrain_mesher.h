#pragma once
// The chunk mesher: one 16 × 16 chunk of a snapshot becomes a triangle soup of land (positions, normals,
// linear vertex colours, three numbers per vertex, no index) plus the flat quads of the water surface.
// Full detail rolls every cliff lip into a chamfer with rounded corners, posts, concave fills and bulging
// wall facets; far detail keeps flat tops and square walls. The same code meshes in the worker and on the
// main thread, so identical snapshots give identical bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/terrain/mesh_snapshot.h"
#include "engine/terrain/terrain_colouring.h"
#include "engine/terrain/terrain_palette.h"

namespace kelmarn {

inline constexpr std::int32_t kChunkSize = 16;
inline constexpr double kTileWidth = 0.25;
inline constexpr double kLayerHeight = 0.25;
inline constexpr double kWaterSurfaceY = 6 * 0.25 + 0.25 * 0.2;
inline constexpr double kBevelRadius = 0.065;
inline constexpr double kLipDrop = kBevelRadius + 0.006;

enum class MeshDetail : std::uint8_t { Full = 0, Far = 1 };

struct MeshSettings {
  MeshDetail detail = MeshDetail::Full;
  bool colorsBake = false;           // paint every piece with its key colour (the "colors" wireframe mode)
  std::optional<double> snowAccum;   // replaces the mesher's snow level when given
};

struct ChunkMesh {
  std::vector<float> pos;
  std::vector<float> norm;
  std::vector<float> col;
  std::vector<float> water;  // six vertices per quad
};

class TerrainMesher {
 public:
  TerrainMesher() = default;

  // Sets the snow level (clamped to [0, 1], NaN counts as 0); true when it changed.
  bool setSnowAccumulation(double level) noexcept;
  double snowAccumulation() const noexcept { return snow_; }

  // Throws RangeError for a malformed snapshot and GameError "mesh snapshot margin too small: …" when the
  // snapshot does not reach far enough around the chunk. A chunk outside the world meshes to nothing.
  ChunkMesh meshChunk(const MeshSnapshot& snap, std::int32_t col, std::int32_t row, const MeshSettings& settings);
  // The same, into arrays the caller keeps between chunks (their capacity is reused).
  void meshChunk(const MeshSnapshot& snap, std::int32_t col, std::int32_t row, const MeshSettings& settings,
                 ChunkMesh& out);

  // Working arrays of one chunk, kept between chunks so meshing does not allocate. Positions stay in
  // double precision until they are shifted; normals and colours are final when written, except the
  // normals of flat axis-aligned faces, which are worked out again from the shifted positions. pos, norm
  // and col keep their size; a chunk writes their front part and counts what it wrote.
  struct Scratch {
    std::vector<double> pos;
    std::vector<float> norm;
    std::vector<float> col;
    std::vector<double> water;
    // A flat axis-aligned triangle: where its numbers start in pos and norm, and its normal as drawn.
    struct FlatFace {
      std::size_t at = 0;
      double nx = 0;
      double ny = 0;
      double nz = 0;
    };
    std::vector<FlatFace> flatFaces;
    // Sideways shifts already worked out for this chunk's vertex positions (triangles share corners), in
    // the order first met, and a table from a position's bits to them: an entry holds the chunk's stamp
    // in its upper 16 bits and the shift's index in the lower 16, and counts only under the chunk's stamp.
    struct Shift {
      double x = 0;
      double z = 0;
      double dx = 0;
      double dz = 0;
    };
    std::vector<Shift> shifts;
    std::vector<std::uint32_t> shiftSlots;
    std::uint32_t stamp = 0;  // 1 … 0xFFFF once meshing started
    BuriedMaterialCache buried;
  };

 private:
  TerrainPalette palette_;
  double snow_ = 0;
  NoiseMemo memo_;
  Scratch scratch_;
};

}  // namespace kelmarn
