#pragma once
// Names of a column's sides and corners as the bevel rules speak of them. The mesher works with the
// indexes; the names serve messages, tests and tools, and an unknown name is a programming error.

#include <array>
#include <cstdint>
#include <string_view>

namespace kelmarn {

// Sides: 0 "px", 1 "nx", 2 "pz", 3 "nz".
inline constexpr std::array<std::string_view, 4> kBevelSideNames = {"px", "nx", "pz", "nz"};
// Corners, indexed by their occlusion index (also their place among the top face's corners):
// 0 "nx_nz", 1 "nx_pz", 2 "px_pz", 3 "px_nz".
inline constexpr std::array<std::string_view, 4> kBevelCornerNames = {"nx_nz", "nx_pz", "px_pz", "px_nz"};

// Throw GameError "unknown bevel side: …" / "unknown bevel corner: …".
int bevelSideIndex(std::string_view name);
int bevelCornerIndex(std::string_view name);

struct BevelSide {
  int dx;          // outward direction
  int dz;
  int face;        // voxel face index (1 +z, 2 −z, 3 +x, 4 −x)
  double shade;    // that face's shade
  int lowCorner;   // corner at the low end of the edge
  int highCorner;  // corner at the high end
};

inline constexpr std::array<BevelSide, 4> kBevelSides = {{
    {1, 0, 3, 0.84, 3, 2},
    {-1, 0, 4, 0.84, 0, 1},
    {0, 1, 1, 0.7, 1, 2},
    {0, -1, 2, 0.7, 0, 3},
}};

struct BevelCorner {
  int sx;     // sign along x
  int sz;     // sign along z
  int xSide;  // the corner's x side
  int zSide;  // the corner's z side
};

inline constexpr std::array<BevelCorner, 4> kBevelCorners = {{
    {-1, -1, 1, 3},
    {-1, 1, 1, 2},
    {1, 1, 0, 2},
    {1, -1, 0, 3},
}};

// Low and high corner of a named side (e.g. "px" → "px_nz", "px_pz").
std::array<std::string_view, 2> bevelSideEnds(std::string_view side);

}  // namespace kelmarn
