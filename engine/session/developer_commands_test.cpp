// The developer's placement and grant commands: things built at once (a wall, a door, a rack, a tilled or
// grown plot), roofs taken off, weapons stowed on a rack and staged for repair; and a game holding them
// continues from a save exactly as the straight run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/session/simulation.h"
#include "engine/session/test_site.h"

namespace kelmarn {
namespace {

// The seed and size are fixed, so a test that finds a site or counts things starts from the same
// arguments on each run.
std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

// Parses the text and sends it through the same command path as other callers. A call that fails
// the table's checks leaves here as a CommandError, while a refusal by the command itself comes
// back as an answer with "ok":false.
std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

// A plain text search that relies on the answers being compact JSON, with no space after the
// colon. An answer without the flag counts as not ok.
bool ok(const std::string& answer) { return answer.find(R"("ok":true)") != std::string::npos; }

// Gives the two members without braces, so callers can put others before or after them: tile (3,
// 4) becomes "x":3,"y":4.
std::string at(Tile t) { return R"("x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y); }

// Counts thirty updates to a second, so 20 seconds are 600 updates of one timestep each.
void advance(Simulation& sim, int seconds) {
  for (int i = 0; i < seconds * 30; ++i) sim.update(sim.clock().timestep());
}

using testing::squareSite;

TEST(DeveloperCommands, FinishBlueprintsBuildAtOnceAndRoofsComeOff) {
  const auto sim = smallColony();
  const Tile s = squareSite(*sim, 8);
  ASSERT_TRUE(ok(run(*sim, "place", R"({"kind":"wall",)" + at(s) + "}")));
  EXPECT_TRUE(ok(run(*sim, "finishBlueprint", "{" + at(s) + "}")));
  EXPECT_EQ(sim->world().getStructure(s.x, s.y), StructureKind::Wall);
  EXPECT_TRUE(sim->building().blueprints().empty());
  // The first call used up the blueprint, so the same tile now has nothing to finish; that is an
  // answer, not a throw.
  EXPECT_FALSE(ok(run(*sim, "finishBlueprint", "{" + at(s) + "}")));

  const Tile door{s.x + 2, s.y + 2};
  ASSERT_TRUE(ok(run(*sim, "place", R"({"kind":"door","orientation":"ew",)" + at(door) + "}")));
  // Any cell of the door's line finds its blueprint.
  EXPECT_TRUE(ok(run(*sim, "finishBlueprint", "{" + at({door.x + 1, door.y}) + "}")));
  ASSERT_EQ(sim->world().doors().size(), 1u);
  EXPECT_EQ(sim->world().doors()[0].cells.size(), 4u);

  const Tile roofed{s.x + 5, s.y + 5};
  // The roof is set straight on the world, so clearRoof is tested without building one. The second
  // call below finds no roof left and answers not ok.
  sim->world().setRoofed(roofed.x, roofed.y, true);
  EXPECT_TRUE(ok(run(*sim, "clearRoof", "{" + at(roofed) + "}")));
  EXPECT_FALSE(sim->world().isRoofed(roofed.x, roofed.y));
  EXPECT_FALSE(ok(run(*sim, "clearRoof", "{" + at(roofed) + "}")));
}

// The nearest tile to home where a plot fits with that tile as its corner.
Tile farmSite(Simulation& sim) {
  const Tile home = sim.homePoint();
  for (std::int32_t r = 2; r < 30; ++r) {
    for (std::int32_t dy = -r; dy <= r; ++dy) {
      for (std::int32_t dx = -r; dx <= r; ++dx) {
        const Tile t{home.x + dx, home.y + dy};
        // Keeps only the outline of the square at distance r, since the tiles inside it belong to
        // smaller rings: at r = 3 the offset (1, 2) is skipped, having been tried at r = 2. Tiles
        // outside the world never reach the command.
        if (std::max(std::abs(dx), std::abs(dy)) != r || !sim.world().inBounds(t.x, t.y)) continue;
        const std::string preview = run(sim, "farmPreview", "{" + at(t) + "}");
        // An ok answer is not enough: the preview must also name this tile's own x and y, because
        // the tests later look the plot up by the tile returned here.
        if (ok(preview) && preview.find(R"("x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y)) != std::string::npos) {
          return t;
        }
      }
    }
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so a tile must still be returned.
  ADD_FAILURE() << "no room for a plot near home";
  return home;
}

TEST(DeveloperCommands, TilledPlotsTakeTheirGrowthOrWither) {
  const auto sim = smallColony();
  // Each text begins with a comma because it is joined on after the coordinates; the empty one
  // leaves the optional arguments out.
  const std::vector<std::pair<std::string, PlotState>> cases = {
      {"", PlotState::Tilled},
      {R"(,"growth":0.6)", PlotState::Growing},
      {R"(,"growth":1)", PlotState::Mature},
      {R"(,"withered":true)", PlotState::Withered},
  };
  std::vector<Tile> sites;
  for (const auto& [extra, state] : cases) {
    // Searched again in each round, as the plots placed before have taken up ground.
    const Tile t = farmSite(*sim);
    ASSERT_TRUE(ok(run(*sim, "placeTilledFarm", "{" + at(t) + extra + "}"))) << extra;
    EXPECT_EQ(sim->farming().plotAt(t.x, t.y)->state, state) << extra;
    sites.push_back(t);
  }
  EXPECT_EQ(sim->farming().plotAt(sites[1].x, sites[1].y)->stage, 2);
  // One tile in from the first plot's corner the ground is taken, which the command answers. The
  // growth of 1.5 below is out of the declared range, so the table throws before the command runs.
  EXPECT_FALSE(ok(run(*sim, "placeTilledFarm", "{" + at({sites[0].x + 1, sites[0].y + 1}) + "}")));
  EXPECT_THROW(run(*sim, "placeTilledFarm", "{" + at(sites[0]) + R"(,"growth":1.5})"), CommandError);
  // No plot waits for a tiller.
  for (const Job& job : sim->queue().jobs()) EXPECT_NE(job.type, "farm");
}

TEST(DeveloperCommands, RackStowsAndRepairsAndTheGameContinuesFromASave) {
  const auto straight = smallColony();
  const Tile s = squareSite(*straight, 8);
  ASSERT_TRUE(ok(run(*straight, "place", R"({"kind":"rack","orientation":"n",)" + at(s) + "}")));
  ASSERT_TRUE(ok(run(*straight, "finishBlueprint", "{" + at(s) + "}")));
  ASSERT_EQ(straight->racks().racks().size(), 1u);
  const std::string rackId = std::to_string(static_cast<int>(straight->racks().racks()[0].id));
  // Six spears fill the rack, so the seventh call must give the full-rack answer word for word.
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(ok(run(*straight, "stowWeapon", R"({"type":"spear","repairs":2,"rackId":)" + rackId + "}")));
  }
  EXPECT_EQ(run(*straight, "stowWeapon", R"({"type":"spear","rackId":)" + rackId + "}"),
            R"({"message":"the rack is full","ok":false})");
  EXPECT_FALSE(ok(run(*straight, "stowWeapon", R"({"type":"bow","rackId":99})")));
  // The rack id is within its declared range, so it is the type that throws: stowWeapon's choices
  // hold weapon types only.
  EXPECT_THROW(run(*straight, "stowWeapon", R"({"type":"stone-axe","rackId":1})"), CommandError);
  // The refused calls above return before an item is made, so the last item is still the sixth
  // spear.
  const Item& stowed = straight->weapons().items().back();
  EXPECT_EQ(stowed.repairs, 2);
  EXPECT_EQ(stowed.location.kind, LocationKind::Rack);

  const std::string station = run(*straight, "placeStation", R"({"type":"forge",)" + at({s.x + 4, s.y}) + "}");
  ASSERT_TRUE(ok(station)) << station;
  const std::string stationId = std::to_string(static_cast<int>(straight->stations().stations().back().id));
  EXPECT_TRUE(ok(run(*straight, "stageRepair", R"({"type":"shortsword","stationId":)" + stationId + "}")));
  EXPECT_EQ(straight->weaponCrafting().repairOrders().size(), 1u);
  // A forge does not mend a bow; the item made for it goes again.
  const std::size_t weapons = straight->weapons().items().size();
  EXPECT_FALSE(ok(run(*straight, "stageRepair", R"({"type":"bow","stationId":)" + stationId + "}")));
  EXPECT_EQ(straight->weapons().items().size(), weapons);
  EXPECT_FALSE(ok(run(*straight, "stageRepair", R"({"type":"bow","stationId":999})")));
  EXPECT_TRUE(ok(run(*straight, "grantStationItem", R"({"type":"steel-axe","stationId":)" + stationId + "}")));
  EXPECT_EQ(straight->tools().items().back().location.kind, LocationKind::Station);

  run(*straight, "grantMaterial", R"({"material":"ore","amount":20})");
  run(*straight, "grantMaterial", R"({"material":"timber","amount":20})");
  // Lets the game run for a while first, so the save is taken in the middle of play. Both games
  // then run the same 120 seconds and must give identical text, which compares their whole saved
  // state.
  advance(*straight, 20);
  const auto restored = Simulation::restore(straight->serialize());
  advance(*straight, 120);
  advance(*restored, 120);
  EXPECT_EQ(restored->serialize(), straight->serialize());
}

}  // namespace
}  // namespace kelmarn
