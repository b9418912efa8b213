// Construction inside the Simulation: the commands and their answers, the saved record refused when
// spoilt, and a room built from blueprints that continues from saves taken mid-delivery and mid-build
// exactly as the game never saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/navigation/world_surface.h"
#include "engine/session/building_reads.h"
#include "engine/session/simulation.h"
#include "engine/session/test_site.h"

namespace kelmarn {
namespace {

// The fixed seed gives every test the same world, and lets two runs be compared byte for byte. At
// 64 by 64 the largest valid coordinate is 63.
std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

// The answer comes back as JSON text that the tests search for fragments, so a fragment spanning
// several fields also pins their order.
std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

// Counts thirty updates of one clock timestep as a second, so advance(sim, 2) makes 60 updates.
void advance(Simulation& sim, int seconds) {
  for (int i = 0; i < seconds * 30; ++i) sim.update(sim.clock().timestep());
}

// One item of the tile lists that the run and roof commands read; callers join items with ";".
std::string tileText(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

using testing::squareSite;

// The steps build on each other: the lone wall placed first blocks one tile of the later run, and
// the last cancel removes it, which is why the blueprint list must be empty before the gate part
// begins.
TEST(BuildingSession, CommandsPlaceCancelAndToggle) {
  const auto sim = smallColony();
  const Tile s = squareSite(*sim, 8);
  // 100 is inside the command's argument range but off the map, so a verdict with a reason is
  // expected, not an exception.
  const std::string water = run(*sim, "place", R"({"kind":"wall","x":100,"y":0})");
  EXPECT_NE(water.find(R"("ok":false,"reason":"outside")"), std::string::npos) << water;
  EXPECT_NE(run(*sim, "place", R"({"kind":"wall","x":)" + std::to_string(s.x) + R"(,"y":)" + std::to_string(s.y) + "}")
                .find(R"("ok":true)"),
            std::string::npos);
  const std::string again =
      run(*sim, "place", R"({"kind":"wall","x":)" + std::to_string(s.x) + R"(,"y":)" + std::to_string(s.y) + "}");
  EXPECT_NE(again.find(R"("reason":"blueprint")"), std::string::npos) << again;
  // "n" is among the parameter's choices, so the throw comes from the handler's own test of
  // orientation against kind.
  EXPECT_THROW(run(*sim, "place", R"({"kind":"door","x":1,"y":1,"orientation":"n"})"), CommandError);
  // The first item is sound and the second is not; the whole command must still throw.
  EXPECT_THROW(run(*sim, "placeRun", R"({"kind":"wall","tiles":"1,2;x"})"), CommandError);

  // The third tile already holds the lone wall, hence 2 placed and 1 blocked. The lone wall took
  // no group number, so the run gets group 1.
  const std::string runText = tileText(s.x + 1, s.y) + ";" + tileText(s.x + 2, s.y) + ";" + tileText(s.x, s.y);
  const std::string placed = run(*sim, "placeRun", R"({"kind":"wall","tiles":")" + runText + R"("})");
  EXPECT_NE(placed.find(R"("group":1,"placed":2,"blocked":1)"), std::string::npos) << placed;
  EXPECT_NE(run(*sim, "cancelGroup", R"({"id":"build:group:1"})").find(R"("ok":true)"), std::string::npos);
  // The id keeps its valid form after the group is gone, so the answer is a plain false.
  EXPECT_NE(run(*sim, "cancelGroup", R"({"id":"build:group:1"})").find(R"("ok":false)"), std::string::npos);
  const std::string single = run(*sim, "cancelGroup", R"({"id":"build:)" + tileText(s.x, s.y) + R"("})");
  EXPECT_NE(single.find(R"("ok":true)"), std::string::npos) << single;
  EXPECT_TRUE(sim->building().blueprints().empty());

  // A gate placed and built by hand; toggled open, a floor on its opening cell is refused with "gate".
  Gate gate;
  gate.anchor = {s.x, s.y + 4};
  gate.orientation = Orientation::EastWest;
  // The opening covers six tiles eastwards from the anchor, so the floor tried at s.x + 2 lands on
  // its third cell.
  for (std::int32_t i = 0; i < 6; ++i) gate.cells.push_back({s.x + i, s.y + 4});
  const std::int32_t id = sim->world().addGate(gate).id;
  EXPECT_NE(run(*sim, "toggleGate", R"({"id":)" + std::to_string(id) + "}").find(R"("open":true)"), std::string::npos);
  const std::string floor =
      run(*sim, "place", R"({"kind":"floor","x":)" + std::to_string(s.x + 2) + R"(,"y":)" + std::to_string(s.y + 4) + "}");
  EXPECT_NE(floor.find(R"("reason":"gate")"), std::string::npos) << floor;
  // 99 is within the id's allowed range, so it is the handler's lookup that refuses it.
  EXPECT_NE(run(*sim, "toggleGate", R"({"id":99})").find(R"("ok":false)"), std::string::npos);
}

// Checks the conflict from both sides: first blueprints that keep a farm plot away, then a plot
// that keeps blueprints away.
TEST(BuildingSession, BuildingsStayOffPlotsAndPlotsOffBlueprints) {
  const auto sim = smallColony();
  const Tile s = squareSite(*sim, 8);
  // The whole 8 by 8 site gets the same fertile ground, so soil makes no difference between the
  // farm placements that follow.
  for (std::int32_t y = s.y; y < s.y + 8; ++y) {
    for (std::int32_t x = s.x; x < s.x + 8; ++x) sim->world().setMaterial(x, y, Material::FertileGrass);
  }
  // Gives the two coordinate fields without braces, so they can be spliced in after other fields
  // or stand alone between braces.
  const auto at = [](std::int32_t x, std::int32_t y) {
    return R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y);
  };
  // Asserted, since the refusal expected next means nothing unless this wall blueprint exists. It
  // stands three columns right and one row below the farm's tile, so the plot has to be tested
  // beyond its own anchor.
  ASSERT_NE(run(*sim, "place", R"({"kind":"wall",)" + at(s.x + 5, s.y + 1) + "}").find(R"("ok":true)"), std::string::npos);
  EXPECT_NE(run(*sim, "placeFarm", "{" + at(s.x + 2, s.y) + "}").find(R"("ok":false)"), std::string::npos);
  ASSERT_NE(run(*sim, "place", R"({"kind":"rack","orientation":"e",)" + at(s.x + 4, s.y + 7) + "}").find(R"("ok":true)"),
            std::string::npos);
  EXPECT_NE(run(*sim, "placeFarm", "{" + at(s.x + 4, s.y + 4) + "}").find(R"("ok":false)"), std::string::npos);
  // This spot is clear of both blueprints and must succeed, or the "reserved" answers below would
  // have no plot behind them.
  ASSERT_NE(run(*sim, "placeFarm", "{" + at(s.x, s.y + 2) + "}").find(R"("ok":true)"), std::string::npos);
  const std::string onPlot = run(*sim, "place", R"({"kind":"wall",)" + at(s.x + 1, s.y + 3) + "}");
  EXPECT_NE(onPlot.find(R"("reason":"reserved")"), std::string::npos) << onPlot;
  const std::string campfire = run(*sim, "place", R"({"kind":"campfire",)" + at(s.x + 3, s.y + 5) + "}");
  EXPECT_NE(campfire.find(R"("reason":"reserved")"), std::string::npos) << campfire;
}

// Edits the text of a sound save so that one blueprint lies outside the world, then expects
// loading to fail with an exact message.
TEST(BuildingSession, AnOffWorldBlueprintRefusesTheSave) {
  const auto sim = smallColony();
  const std::string text = sim->serialize();
  const std::string key = R"("building":{"blueprints":[],"roofBlueprints":[],"nextGroup":1})";
  // The exact text of an empty building record has to be found first; replacing at a position that
  // was not found would throw an exception of its own.
  ASSERT_NE(text.find(key), std::string::npos);
  std::string bad = text;
  // x 70 exceeds 63, the last column of a 64-wide world. The edited record leaves out nextGroup as
  // well, and the expected message shows that the blueprint's x is what gets reported.
  bad.replace(bad.find(key), key.size(),
              R"("building":{"blueprints":[{"x":70,"y":3,"structureType":"wall","material":"timber","qty":1}],"roofBlueprints":[]})");
  try {
    Simulation::restore(bad);
    // Reached when restore returns normally, so a save accepted by mistake fails the test instead
    // of passing unseen.
    ADD_FAILURE() << "restored";
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid save: building.blueprints[0].x must be a whole number from 0 to 63");
  }
}

// A 6 × 6 walled room with a door, roofed, with floors inside: saves taken while the
// timber is being carried and while walls are being built continue to the straight run's bytes.
TEST(BuildingSession, ARoomContinuesFromSavesMidDeliveryAndMidBuild) {
  // A full run is 1500 × 30 = 45000 updates, which must be enough for walls, roofs and the later
  // restocking.
  constexpr int kSeconds = 1500;
  const auto straight = smallColony();
  const Tile s = squareSite(*straight, 6);
  // What the walls, door and floors need, and food; the roofs' goods come with the roofs (the starting zone
  // holds 100 units). No campfire: its stocking would burn the roofs' wood.
  run(*straight, "grantMaterial", R"({"material":"timber","amount":22})");
  run(*straight, "grantFood", R"({"type":"grain","amount":30})");
  std::string walls;
  // Four sides of six tiles make 24 items for 20 distinct tiles, because the corners are listed
  // twice. The repeats do no harm to the ok flag, which asks just whether a group was made.
  for (std::int32_t i = 0; i < 6; ++i) {
    for (const Tile t : {Tile{s.x + i, s.y}, Tile{s.x + i, s.y + 5}, Tile{s.x, s.y + i}, Tile{s.x + 5, s.y + i}}) {
      walls += (walls.empty() ? "" : ";") + tileText(t.x, t.y);
    }
  }
  ASSERT_NE(run(*straight, "placeRun", R"({"kind":"wall","tiles":")" + walls + R"("})").find(R"("ok":true)"),
            std::string::npos);
  // Running north to south from one tile below the corner, the door's four cells fill the west
  // side between the two corners. Those tiles were listed for walls just before, so the door must
  // be accepted over wall blueprints.
  ASSERT_NE(run(*straight, "place", R"({"kind":"door","orientation":"ns","x":)" + std::to_string(s.x) + R"(,"y":)" +
                                        std::to_string(s.y + 1) + "}")
                .find(R"("ok":true)"),
            std::string::npos);
  ASSERT_NE(run(*straight, "placeRun", R"({"kind":"floor","floorMaterial":"timber","tiles":")" + tileText(s.x + 3, s.y + 3) +
                                           ";" + tileText(s.x + 4, s.y + 3) + R"("})")
                .find(R"("ok":true)"),
            std::string::npos);
  // Each save with the second it was taken after; the roofs' command is run at its second on every run.
  std::vector<std::pair<int, std::string>> saves;
  // Stays at -1 until the roofs are placed, and then tells the later runs when to repeat that
  // command.
  int roofSecond = -1;
  std::string roofs;
  for (std::int32_t y = s.y; y < s.y + 6; ++y) {
    for (std::int32_t x = s.x; x < s.x + 6; ++x) roofs += (roofs.empty() ? "" : ";") + tileText(x, y);
  }
  // The command and its goods are kept together so that the straight run and the continued runs
  // get the same input in the same order; a difference here would change the final bytes.
  const auto placeRoofs = [&roofs](Simulation& sim) {
    const std::string answer = run(sim, "placeRoofs", R"({"tiles":")" + roofs + R"("})");
    run(sim, "grantMaterial", R"({"material":"wood","amount":18})");
    run(sim, "grantMaterial", R"({"material":"thatch","amount":18})");
    return answer;
  };
  // The second half of the roofs' goods and more food, a while after the roofs.
  const auto restock = [](Simulation& sim) {
    run(sim, "grantMaterial", R"({"material":"wood","amount":18})");
    run(sim, "grantMaterial", R"({"material":"thatch","amount":18})");
    run(sim, "grantFood", R"({"type":"grain","amount":30})");
  };
  bool sawDelivery = false;
  bool sawBuild = false;
  bool roofsPlaced = false;
  for (int second = 0; second < kSeconds; ++second) {
    advance(*straight, 1);
    bool delivering = false;
    bool building = false;
    for (const Colonist& c : straight->colonists()) {
      delivering = delivering || (c.errand && c.errand->kind == "build");
      building = building || (c.jobId && c.jobPhase == JobPhase::Work);
    }
    // The else below keeps the two saves apart: the second cannot fall in the same second as the
    // first, and it waits until a delivery has been seen.
    if (delivering && !sawDelivery) {
      sawDelivery = true;
      saves.push_back({second, straight->serialize()});
    } else if (building && sawDelivery && !sawBuild) {
      sawBuild = true;
      saves.push_back({second, straight->serialize()});
    }
    if (roofsPlaced && second == roofSecond + 300) restock(*straight);
    // Starts false once the roofs are placed, so the block below runs a single time. Pending
    // floors do not hold it back, because the loop looks for wall and door blueprints.
    bool wallsStand = !roofsPlaced;
    for (const Blueprint& b : straight->building().blueprints()) {
      wallsStand = wallsStand && b.kind != BlueprintKind::Wall && b.kind != BlueprintKind::Door;
    }
    if (wallsStand) {
      // Roofs over the room, its walls and its door once they stand, saved as they are placed.
      EXPECT_NE(placeRoofs(*straight).find(R"("placed":36)"), std::string::npos);
      roofsPlaced = true;
      roofSecond = second;
      // Taken after the roof command and its goods, so this save already contains them and its
      // continued run must not repeat them.
      saves.push_back({second, straight->serialize()});
    }
  }
  // Without these the saves list could be short or empty, and the loop at the end would pass while
  // checking nothing.
  ASSERT_TRUE(sawDelivery);
  ASSERT_TRUE(sawBuild);
  ASSERT_TRUE(roofsPlaced);
  EXPECT_TRUE(straight->building().blueprints().empty());
  EXPECT_EQ(straight->building().roofBlueprints().size(), 0u);
  EXPECT_TRUE(straight->world().isRoofed(s.x + 2, s.y + 3));
  const std::string end = straight->serialize();
  for (std::size_t i = 0; i < saves.size(); ++i) {
    const auto loaded = Simulation::restore(saves[i].second);
    // Reading a save and writing it back at once separates a loading fault from one that appears
    // later while the game runs on.
    EXPECT_EQ(loaded->serialize(), saves[i].second) << "save " << i << " reads back to its own bytes";
    // A save holds the state after its own second, so the run resumes at the next. A save from
    // second 40 replays 41 to 1499, and meets the roof and restock commands if their seconds still
    // lie ahead.
    for (int second = saves[i].first + 1; second < kSeconds; ++second) {
      advance(*loaded, 1);
      if (second == roofSecond) placeRoofs(*loaded);
      if (second == roofSecond + 300) restock(*loaded);
    }
    // Compared inside EXPECT_TRUE so that a failure prints the save's number and second instead of
    // two whole save texts.
    EXPECT_TRUE(loaded->serialize() == end) << "continued from save " << i << " taken after second " << saves[i].first;
  }
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

// The block is written from the simulation before it is read, otherwise the value could date from
// an earlier state. A name's position in names() is also its position in values(); an unknown name
// fails the test and gives -1.
double frameValue(Simulation& sim, std::string_view name) {
  sim.frameBlock().write(sim);
  const std::vector<std::string>& names = sim.frameBlock().names();
  const auto at = std::find(names.begin(), names.end(), name);
  if (at == names.end()) {
    ADD_FAILURE() << "no frame slot " << name;
    return -1;
  }
  return sim.frameBlock().values()[static_cast<std::size_t>(at - names.begin())];
}

// Sets up three walls in a group and one lone door, then checks them in turn through the frame
// counters, the flat rows and the work panel's groups.
TEST(BuildingSession, ThePagesReadsFollowTheBlueprintsBehindTheirCounters) {
  const auto sim = smallColony();
  const Tile s = squareSite(*sim, 8);
  const double before = frameValue(*sim, "blueprintsVersion");
  run(*sim, "grantMaterial", R"({"material":"timber","amount":20})");
  run(*sim, "placeRun", R"({"kind":"wall","tiles":")" + tileText(s.x, s.y) + ";" + tileText(s.x + 1, s.y) + ";" +
                            tileText(s.x + 2, s.y) + R"("})");
  run(*sim, "place", R"({"kind":"door","x":)" + std::to_string(s.x) + R"(,"y":)" + std::to_string(s.y + 3) +
                         R"(,"orientation":"ew","swing":"negative"})");
  // Asks only that the counter grew, not by how much, since several commands ran in between.
  EXPECT_GT(frameValue(*sim, "blueprintsVersion"), before);
  EXPECT_EQ(frameValue(*sim, "blueprints"), 4);

  const BlueprintRows rows = blueprintRows(sim->building(), false);
  const std::size_t stride = kBlueprintRowFields.size();
  // Asserted because the lookups below index into this list: 4 rows of 19 numbers.
  ASSERT_EQ(rows.rows.size(), 4 * stride);
  // Finds a value by row and field name: field(3, "swing") reads 3 × 19 + 4 = 61. The name has to
  // be one of the listed fields, or the index would point outside the row.
  const auto field = [&](std::size_t row, std::string_view name) {
    const auto at = std::find(kBlueprintRowFields.begin(), kBlueprintRowFields.end(), name);
    return rows.rows[row * stride + static_cast<std::size_t>(at - kBlueprintRowFields.begin())];
  };
  EXPECT_EQ(field(0, "group"), 1);
  // Walls list no cells, so although the door is the fourth row, its cells still start at 0.
  EXPECT_EQ(field(0, "cellCount"), 0);
  EXPECT_EQ(field(0, "material0"), static_cast<double>(Good::Timber));
  EXPECT_EQ(field(0, "material1"), -1);
  EXPECT_EQ(field(3, "kind"), static_cast<double>(BlueprintKind::Door));
  EXPECT_EQ(field(3, "orientation"), static_cast<double>(Orientation::EastWest));
  EXPECT_EQ(field(3, "swing"), static_cast<double>(Swing::Negative));
  EXPECT_EQ(field(3, "group"), -1);
  EXPECT_EQ(field(3, "cellStart"), 0);
  // The door's four cells give 8 numbers. Index 6 is the x of the last cell, three tiles east of
  // the anchor because the door runs east to west.
  ASSERT_EQ(rows.cells.size(), 8u);
  EXPECT_EQ(rows.cells[6], s.x + 3);

  std::vector<BuildingGroupRow> groups = buildingGroupRows(sim->building(), sim->queue());
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].id, "build:group:1");
  EXPECT_EQ(groups[0].tileCount, 3);
  ASSERT_EQ(groups[0].needs.size(), 1u);
  // No time has passed and nothing is delivered, so the three walls are short one timber each.
  EXPECT_EQ(groups[0].needs[0], (std::pair<Good, double>{Good::Timber, 3}));
  EXPECT_EQ(groups[1].id, "build:" + tileText(s.x, s.y + 3));
  EXPECT_FALSE(groups[0].claimed || groups[0].unreachable);

  // At work: some build job gets claimed before the walls stand, its wall's timber no longer short.
  bool claimed = false;
  // Up to 600 seconds, stopping at the first claim. The id is compared as well, because the door's
  // row would move to the front once the walls' row is gone.
  for (int i = 0; i < 600 && !claimed; ++i) {
    advance(*sim, 1);
    groups = buildingGroupRows(sim->building(), sim->queue());
    claimed = !groups.empty() && groups[0].id == "build:group:1" && groups[0].claimed;
    // An empty list means nothing is short any more, so it counts as 0.
    if (claimed) EXPECT_LT(groups[0].needs.empty() ? 0 : groups[0].needs[0].second, 3);
  }
  EXPECT_TRUE(claimed);
}

TEST(BuildingSession, PreviewsResolveTorchesFireplacesAndFootprints) {
  const auto sim = smallColony();
  const Tile s = squareSite(*sim, 8);
  Building& b = sim->building();
  // With no wall near, the preview is refused but still returns a facing and six cells, so there
  // is something to draw.
  const PlacementPreview loose = b.preview(BlueprintKind::Fireplace, s, {});
  EXPECT_EQ(loose.verdict.reason, kReasonNoSite);
  EXPECT_EQ(loose.facing, Facing::North);
  EXPECT_EQ(loose.cells.size(), 6u);
  EXPECT_EQ(b.preview(BlueprintKind::Torch, s, {}).verdict.reason, kReasonNoWall);
  EXPECT_EQ(b.preview(BlueprintKind::Bed, s, {.facing = Facing::East}).cells.size(), 15u);

  // Standing walls are put straight into the world, three tiles along the top row; the previews
  // below point at the tile under the middle one.
  for (std::int32_t x = s.x; x < s.x + 3; ++x) sim->world().setStructure(x, s.y, StructureKind::Wall);
  const PlacementPreview fireplace = b.preview(BlueprintKind::Fireplace, {s.x + 1, s.y + 1}, {});
  EXPECT_TRUE(fireplace.verdict.ok()) << fireplace.verdict.reason;
  EXPECT_EQ(fireplace.facing, Facing::North);
  // Beside the wall, the torch goes on the wall behind the pointer, facing the pointer.
  const PlacementPreview torch = b.preview(BlueprintKind::Torch, {s.x + 1, s.y + 1}, {});
  EXPECT_TRUE(torch.verdict.ok()) << torch.verdict.reason;
  EXPECT_EQ(torch.wall, (Tile{s.x + 1, s.y}));
  EXPECT_EQ(torch.facing, Facing::South);
  // The preview says what place then does.
  EXPECT_NE(run(*sim, "place", R"({"kind":"torch","x":)" + std::to_string(s.x + 1) + R"(,"y":)" +
                                   std::to_string(s.y + 1) + "}")
                .find(R"("ok":true)"),
            std::string::npos);
  // The same question after placing is now refused, which shows that the preview reads the current
  // blueprints.
  EXPECT_EQ(b.preview(BlueprintKind::Torch, {s.x + 1, s.y + 1}, {}).verdict.reason, kReasonBlueprint);
}

// The developer's finishing command builds what a builder would: walls, a door and a floor at once, their
// jobs gone; then roofs on the walls it built.
TEST(BuildingSession, FinishBlueprintsBuildsAtOnce) {
  const auto sim = smallColony();
  const Tile s = squareSite(*sim, 8);
  std::string ring;
  for (std::int32_t y = s.y; y < s.y + 8; ++y) {
    for (std::int32_t x = s.x; x < s.x + 8; ++x) {
      // The edge of an 8 by 8 square has 28 tiles. Leaving out the four of the doorway gives 24
      // walls, and with one door and one floor that makes the 26 blueprints expected below.
      const bool edge = x == s.x || x == s.x + 7 || y == s.y || y == s.y + 7;
      const bool doorway = y == s.y + 7 && x >= s.x + 2 && x < s.x + 6;
      if (edge && !doorway) ring += (ring.empty() ? "" : ";") + tileText(x, y);
    }
  }
  run(*sim, "placeRun", R"({"kind":"wall","tiles":")" + ring + R"("})");
  run(*sim, "place", R"({"kind":"door","orientation":"ew","x":)" + std::to_string(s.x + 2) + R"(,"y":)" +
                         std::to_string(s.y + 7) + "}");
  run(*sim, "place", R"({"kind":"floor","floorMaterial":"flagstone","x":)" + std::to_string(s.x + 2) + R"(,"y":)" +
                         std::to_string(s.y + 2) + "}");
  // Lets the simulation run with the blueprints for 60 updates first; the count after it shows
  // that none has been finished by then.
  advance(*sim, 2);
  const std::size_t placed = sim->building().blueprints().size();
  ASSERT_EQ(placed, 26u);
  const std::string answer = run(*sim, "finishBlueprints", "{}");
  EXPECT_NE(answer.find(R"("built":)" + std::to_string(placed)), std::string::npos) << answer;
  EXPECT_TRUE(sim->building().blueprints().empty());
  EXPECT_EQ(sim->world().getStructure(s.x, s.y), StructureKind::Wall);
  EXPECT_EQ(sim->world().getStructure(s.x + 2, s.y + 2), StructureKind::Floor);
  EXPECT_EQ(sim->world().doors().size(), 1u);
  // The 6 by 6 interior gives 36 roofs. They are placed after the first finish, so they rest on
  // walls that already stand.
  std::string inside;
  for (std::int32_t y = s.y + 1; y < s.y + 7; ++y) {
    for (std::int32_t x = s.x + 1; x < s.x + 7; ++x) inside += (inside.empty() ? "" : ";") + tileText(x, y);
  }
  run(*sim, "placeRoofs", R"({"tiles":")" + inside + R"("})");
  ASSERT_EQ(sim->building().roofBlueprints().size(), 36u);
  run(*sim, "finishBlueprints", "{}");
  EXPECT_TRUE(sim->building().roofBlueprints().empty());
  EXPECT_TRUE(sim->world().isRoofed(s.x + 2, s.y + 2));
  // Nothing left: the command says so.
  EXPECT_NE(run(*sim, "finishBlueprints", "{}").find(R"("ok":false)"), std::string::npos);
  // The game must also run on for a while after blueprints and their jobs have been taken away all
  // at once.
  advance(*sim, 2);
}

}  // namespace
}  // namespace kelmarn
