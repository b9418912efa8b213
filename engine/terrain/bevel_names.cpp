/*
 * Finds names by a linear search of the four-entry tables, so a returned index also fits
 * kBevelSides or kBevelCorners, and a name without a match throws instead of giving a sentinel.
 */
#include "engine/terrain/bevel_names.h"

#include <string>

#include "engine/core/errors.h"

namespace kelmarn {

int bevelSideIndex(std::string_view name) {
  for (std::size_t i = 0; i < kBevelSideNames.size(); ++i) {
    if (kBevelSideNames[i] == name) return static_cast<int>(i);
  }
  throw GameError("unknown bevel side: " + std::string(name));
}

int bevelCornerIndex(std::string_view name) {
  for (std::size_t i = 0; i < kBevelCornerNames.size(); ++i) {
    if (kBevelCornerNames[i] == name) return static_cast<int>(i);
  }
  throw GameError("unknown bevel corner: " + std::string(name));
}

std::array<std::string_view, 2> bevelSideEnds(std::string_view side) {
  // An unknown side throws before the table is indexed.
  const BevelSide& s = kBevelSides[static_cast<std::size_t>(bevelSideIndex(side))];
  return {kBevelCornerNames[static_cast<std::size_t>(s.lowCorner)],
          kBevelCornerNames[static_cast<std::size_t>(s.highCorner)]};
}

}  // namespace kelmarn
