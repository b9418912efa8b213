// The openings the frame block carries: which doors the colonists are about to walk through, and the
// gates' open flags, in the world's order.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/session/frame_block.h"
#include "engine/world/grid.h"

namespace kelmarn {
namespace {

const ResourceStore::DecayFactor kNoDecay = [] { return 1.0; };

std::vector<Tile> row(std::int32_t x0, std::int32_t y, std::int32_t n) {
  std::vector<Tile> cells;
  for (std::int32_t i = 0; i < n; ++i) cells.push_back({x0 + i, y});
  return cells;
}

Colonist walker(double x, double y, std::vector<Tile> path, std::int32_t index) {
  Colonist c = createColonist(x, y, 1, nullptr, kNoDecay);
  c.path = std::move(path);
  c.pathIndex = index;
  return c;
}

TEST(FrameOpenings, DoorsOpenForColonistsOnThemOrWithinFourStepsAndGatesReportTheirFlag) {
  World world(16, 16);
  world.addDoor({{2, 5}, Orientation::EastWest, Swing::Positive, row(2, 5, 4)});
  world.addDoor({{2, 8}, Orientation::EastWest, Swing::Negative, row(2, 8, 4)});
  world.addGate({0, {8, 12}, Orientation::EastWest, Swing::Positive, true, row(8, 12, 6)});
  world.addGate({0, {0, 14}, Orientation::EastWest, Swing::Positive, false, row(0, 14, 6)});
  std::vector<std::uint8_t> out;

  // Nobody about: both doors shut; the gates as flagged.
  writeOpenings(world, {}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 1, 0}));

  // Walking south down x = 3 through the first door (row 5).
  std::vector<Tile> south;
  for (std::int32_t y = 0; y < 8; ++y) south.push_back({3, y});
  writeOpenings(world, {walker(3, 0, south, 1)}, out);
  EXPECT_EQ(out[0], 0) << "the door is the fifth step ahead";
  writeOpenings(world, {walker(3, 1, south, 2)}, out);
  EXPECT_EQ(out[0], 1) << "the door is the fourth step ahead";
  writeOpenings(world, {walker(3, 5.4, south, 6)}, out);
  EXPECT_EQ(out[0], 1) << "standing on a door cell (position rounded)";
  writeOpenings(world, {walker(3, 6.6, south, 7)}, out);
  EXPECT_EQ(out[0], 0) << "past the door, its cells behind";

  // Standing still on the second door, no path.
  Colonist idle = createColonist(5, 8, 2, nullptr, kNoDecay);
  writeOpenings(world, {idle}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 1, 1, 0}));
}

TEST(FrameOpenings, APathIndexPastItsEndOpensNothing) {
  World world(8, 8);
  world.addDoor({{0, 2}, Orientation::EastWest, Swing::Positive, row(0, 2, 4)});
  std::vector<std::uint8_t> out;
  writeOpenings(world, {walker(6, 6, {{1, 2}, {6, 6}}, 7)}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0}));
}

}  // namespace
}  // namespace kelmarn
