#pragma once
// Sites for session tests: where near home a square of walls can be laid on level ground.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/session/simulation.h"

namespace kelmarn::testing {

// The corner of a side × side square near home where every tile takes a wall and stands at one height.
inline Tile squareSite(Simulation& sim, std::int32_t side) {
  const Tile home = sim.homePoint();
  for (std::int32_t r = 3; r < 28; ++r) {
    for (std::int32_t dy = -r; dy <= r; ++dy) {
      for (std::int32_t dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const Tile t{home.x + dx, home.y + dy};
        bool fits = sim.world().inBounds(t.x + side - 1, t.y + side - 1) && sim.world().inBounds(t.x, t.y);
        for (std::int32_t y = t.y; fits && y < t.y + side; ++y) {
          for (std::int32_t x = t.x; fits && x < t.x + side; ++x) {
            fits = sim.building().checkStructure(x, y, BlueprintKind::Wall).ok() &&
                   sim.world().getHeight(x, y) == sim.world().getHeight(t.x, t.y);
          }
        }
        if (fits) return t;
      }
    }
  }
  ADD_FAILURE() << "no flat square near home";
  return home;
}

}  // namespace kelmarn::testing
