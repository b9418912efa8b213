/*
 * Checks that a world survives being written to its saved text and read back, and that a spoiled
 * record is refused with a message that names the problem. The round trip starts from a generated
 * grid with edits added by hand, and compares both the text and the answers the restored grid
 * gives. The refusals start from one small valid text, change a piece of it by text replacement,
 * and look for a fragment in the GameError message. A short handwritten record covers the values
 * used for absent keys.
 */
#include "engine/world/world_record.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/world/generation.h"

namespace kelmarn {
namespace {

// A small generated world with every kind of saved state added by hand.
std::unique_ptr<World> busyWorld() {
  // The width of 64 matters further down: tile (12, 12) has index 12 × 64 + 12 = 780, the number
  // the round-trip test looks for in the text. Another width means another index there.
  auto world = generateWorld({64, 48, 777});
  world->setStructure(10, 10, StructureKind::Wall);
  world->setStructure(3, 4, StructureKind::Floor, FloorMaterial::Gravel);
  // No material is given here, so the floor takes the default; the round trip expects Timber for
  // it, next to the explicit Gravel at (3, 4).
  world->setStructure(5, 4, StructureKind::Floor);
  world->setRoofed(3, 4, true);
  world->setHeight(20, 20, 3);
  world->floodAfterDig(20, 20);  // an inland pit stays dry
  world->addDoor({{30, 30}, Orientation::NorthSouth, Swing::Positive, {{30, 30}, {30, 31}, {30, 32}, {30, 33}}});
  // An id of 0 asks the world to choose one, and this first gate appears as id 1 in the saved
  // text. The next gate brings its own id 5. The gap from 2 to 4 lets the test tell the highest id
  // from a plain count of gates.
  world->addGate({0, {40, 40}, Orientation::EastWest, Swing::Negative, true,
                  {{40, 40}, {41, 40}, {42, 40}, {43, 40}, {44, 40}, {45, 40}}});
  world->addGate({5, {40, 42}, Orientation::EastWest, Swing::Positive, false, {{40, 42}, {41, 42}}});
  ContentRecord log = ContentRecord::of(ContentKind::Log);
  log.wood = 17;
  // 24.5 and 13.7 put fractions into the text. 13.7 has no exact binary form, so the writer must
  // print digits that read back to the same number, and print them as plain 13.7 to match the
  // expected fragment.
  log.woodMax = 24.5;
  log.species = TreeSpecies::Pine;
  log.size = TreeSize::Large;
  log.fallDir = Direction::West;
  log.lengthTiles = 13.7;
  world->setContents(12, 12, log);
  ContentRecord flower = ContentRecord::of(ContentKind::Flower);
  // Stage 0 and variety 0 are not saved as numbers: the expected text has dormant and null for
  // them. Restoring must map both back to values that are written the same way again.
  flower.stage = 0;
  flower.variety = 0;
  world->setContents(13, 12, flower);
  ContentRecord mushroom = ContentRecord::of(ContentKind::Mushroom);
  mushroom.stage = 2;
  mushroom.variety = 3;
  mushroom.spent = true;
  world->setContents(14, 12, mushroom);
  ContentRecord bush = ContentRecord::of(ContentKind::BerryBush);
  bush.barren = false;
  bush.depleted = true;
  world->setContents(15, 12, bush);
  return world;
}

// Dumps, restores and dumps again. Equal texts show that nothing written is lost on reading, but a
// field the writer left out would be missing from both, so the later checks ask the restored grid
// itself.
TEST(WorldRecord, DumpRestoreDumpIsIdentical) {
  const auto world = busyWorld();
  const std::string text = dumpWorldRecord(*world);
  const auto restored = restoreWorldFromText(text);
  EXPECT_EQ(dumpWorldRecord(*restored), text);
  EXPECT_EQ(restored->version(), 0u);
  EXPECT_TRUE(restored->getColumn(20, 20).dry);
  EXPECT_TRUE(restored->isRoofed(3, 4));
  EXPECT_EQ(restored->getFloorMaterial(3, 4), FloorMaterial::Gravel);
  EXPECT_EQ(restored->getFloorMaterial(5, 4), FloorMaterial::Timber);
  // Of the door's four cells the last, (30, 33), is a post, while the inner cell (30, 31) is not.
  EXPECT_TRUE(restored->isDoorPost(30, 33));
  EXPECT_FALSE(restored->isDoorPost(30, 31));
  // Passable because the gate anchored at (40, 40) was saved open, so its open flag has to come
  // back together with its cells.
  EXPECT_TRUE(restored->isGatePassable(42, 40));
  EXPECT_TRUE(restored->isContentBlocked(12, 12));
  // Gate ids continue after the highest restored id.
  EXPECT_EQ(restored->addGate({0, {0, 0}, Orientation::EastWest, Swing::Positive, false, {{0, 0}}}).id, 6);
  // Matching a literal fragment also fixes the key order and the spelling of the names, which
  // comparing two dumps from the same writer cannot do.
  EXPECT_NE(text.find(R"({"i":780,"type":"log","wood":17,"woodMax":24.5,"species":"pine","size":"large","fallDir":"west","lengthTiles":13.7})"), std::string::npos);
  EXPECT_NE(text.find(R"("type":"flower","stage":"dormant","variety":null})"), std::string::npos);
  EXPECT_NE(text.find(R"("gates":[{"id":1,"anchor":{"x":40,"y":40},"orientation":"ew","swing":"negative","open":true,"cells":[{"x":40,"y":40})"), std::string::npos);
}

// Gives just the sizes, heights and materials. The rest falls back to seed 0, no ocean edge, no
// roofs and empty lists.
TEST(WorldRecord, OptionalListsMayBeMissing) {
  // A run is a value and then its count: [7,6] is height 7 on 6 tiles, the whole 3 × 2 grid, and
  // [3,6] is material 3, PlainGrass, on the same 6.
  const auto world = restoreWorldFromText(R"({"width":3,"height":2,"heights":[7,6],"materials":[3,6]})");
  EXPECT_EQ(world->seed(), 0u);
  EXPECT_EQ(world->oceanEdge(), std::nullopt);
  EXPECT_EQ(world->getHeight(2, 1), 7);
  EXPECT_EQ(world->getMaterial(0, 0), Material::PlainGrass);
  EXPECT_FALSE(world->isRoofed(1, 1));
  // Writing fills the gaps: an absent dry list comes out as the full run [0,6], not as an empty
  // list, so this dump is longer than the text it was restored from.
  EXPECT_EQ(dumpWorldRecord(*world),
            R"({"width":3,"height":2,"seed":0,"oceanEdge":null,"heights":[7,6],"materials":[3,6],"dry":[0,6],)"
            R"("roofed":[0,6],"floorMaterials":[0,6],"contents":[],"structures":[],"doors":[],"gates":[]})");
}

// Makes two passes over one valid text: replaced pieces, matched by message, and then cut-off
// prefixes, where any GameError will do.
TEST(WorldRecord, RefusesBadRecordsWithAClearMessage) {
  // Each case spoils one field of a valid 3 × 2 record; the message must name what is wrong.
  const std::string good =
      R"({"width":3,"height":2,"seed":5,"oceanEdge":"north","heights":[7,6],"materials":[3,6],"dry":[0,6],)"
      R"("roofed":[0,6],"floorMaterials":[0,6],"contents":[{"i":4,"type":"tree","species":"pine","size":"medium"}],)"
      R"("structures":[{"i":1,"type":"wall"}],"doors":[],"gates":[]})";
  // Were the unspoiled text refused, a case below could pass or fail for a reason that is not its
  // own, so ASSERT stops the test here.
  ASSERT_NO_THROW(restoreWorldFromText(good));
  // The first match of from is replaced by to as plain text; message is a part of the expected
  // error, not the whole of it.
  struct Case {
    std::string from, to, message;
  };
  // Some cases keep the total right, so that the sum cannot give them away: -6 + 12 and 2.5 + 3.5
  // both make 6. Others sit just past a limit: 6 tiles have indexes 0 to 5, so 6 is refused, and
  // height 33 is one above 32. Where contents becomes a number, its old items move to the key x,
  // which keeps the text valid JSON so that the check for a list is reached.
  const Case cases[] = {
      {R"("width":3)", R"("width":0)", "World dimensions must be positive integers, got 0x2"},
      {R"("width":3)", R"("width":"3")", "World dimensions must be positive integers, got 3x2"},
      {R"("width":3,)", "", "World dimensions must be positive integers, got undefinedx2"},
      {R"("width":3)", R"("width":1e9)", "World dimensions must be at most 4096"},
      {R"("height":2)", R"("height":2.5)", "World dimensions must be positive integers, got 3x2.5"},
      {R"("seed":5)", R"("seed":-1)", "seed -1 is not an unsigned 32-bit integer"},
      {R"("oceanEdge":"north")", R"("oceanEdge":"up")", "oceanEdge up"},
      {R"("heights":[7,6])", R"("heights":[7,5])", "heights covers 5 tiles, expected 6"},
      {R"("heights":[7,6])", R"("heights":[7,4,6,4])", "heights covers more than the 6 tiles"},
      {R"("heights":[7,6])", R"("heights":[7,99999999])", "heights has a run length of 99999999"},
      {R"("heights":[7,6])", R"("heights":[33,6])", "heights holds 33, expected an integer from 0 to 32"},
      {R"("heights":[7,6])", R"("heights":[7,-6,7,12])", "heights has a run length of -6"},
      {R"("heights":[7,6])", R"("heights":[7,2.5,7,3.5])", "heights has a run length of 2.5"},
      {R"("heights":[7,6])", R"("heights":[7])", "heights has a value without a run length"},
      {R"("heights":[7,6],)", "", "heights must be a run-length list"},
      {R"("materials":[3,6])", R"("materials":[7,6])", "materials holds 7, expected an integer from 0 to 6"},
      {R"("dry":[0,6])", R"("dry":[2,6])", "dry holds 2"},
      {R"("floorMaterials":[0,6])", R"("floorMaterials":[4,6])", "floorMaterials holds 4"},
      {R"("i":4,"type":"tree")", R"("i":6,"type":"tree")", "content tile 6 is outside"},
      {R"("i":4,"type":"tree")", R"("i":-1,"type":"tree")", "content tile -1 is outside"},
      {R"("type":"tree")", R"("type":"dragon")", "Invalid content at tile 4: bad field \"type\""},
      {R"("size":"medium")", R"("size":"huge")", "Invalid content at tile 4: bad field \"size\""},
      // A log's far end divides by woodMax: it holds at least 1, wood stays within it, and the log is not shorter than 0.1.
      {R"({"i":4,"type":"tree","species":"pine","size":"medium"})", R"({"i":4,"type":"log","wood":0,"woodMax":0,"species":"pine","size":"medium","fallDir":"east","lengthTiles":2})", "Invalid content at tile 4: bad field \"woodMax\""},
      {R"({"i":4,"type":"tree","species":"pine","size":"medium"})", R"({"i":4,"type":"log","wood":7,"woodMax":6,"species":"pine","size":"medium","fallDir":"east","lengthTiles":2})", "Invalid content at tile 4: bad field \"wood\""},
      {R"({"i":4,"type":"tree","species":"pine","size":"medium"})", R"({"i":4,"type":"log","wood":-1,"woodMax":6,"species":"pine","size":"medium","fallDir":"east","lengthTiles":2})", "Invalid content at tile 4: bad field \"wood\""},
      {R"({"i":4,"type":"tree","species":"pine","size":"medium"})", R"({"i":4,"type":"log","wood":3,"woodMax":6,"species":"pine","size":"medium","fallDir":"east","lengthTiles":0.05})", "Invalid content at tile 4: bad field \"lengthTiles\""},
      {R"({"i":1,"type":"wall"})", R"({"i":1,"type":"moat"})", "structure kind moat is unknown"},
      {R"({"i":1,"type":"wall"})", R"({"i":60,"type":"wall"})", "structure tile 60 is outside"},
      {R"("doors":[])", R"("doors":[{"anchor":{"x":0,"y":0},"orientation":"ns","swing":"positive","cells":[{"x":0,"y":5}]}])",
       "a door has cell (0, 5) outside the 3x2 world"},
      {R"("doors":[])", R"("doors":[{"anchor":{"x":0,"y":0},"orientation":"up","swing":"positive","cells":[]}])",
       "a door has orientation up"},
      {R"("gates":[])", R"("gates":[{"id":1,"anchor":{"x":0,"y":0},"orientation":"ew","swing":"positive","cells":[{"x":3,"y":0}]}])",
       "a gate has cell (3, 0) outside"},
      {R"("gates":[])", R"("gates":[{"id":-4,"anchor":{"x":0,"y":0},"orientation":"ew","swing":"positive","cells":[]}])",
       "gate id -4 is not a positive integer"},
      // The last id a gate can have, then a gate without one: its id would overflow.
      {R"("gates":[])", R"("gates":[{"id":2147483646,"anchor":{"x":0,"y":0},"orientation":"ew","swing":"positive","cells":[]},)"
                        R"({"anchor":{"x":1,"y":0},"orientation":"ew","swing":"positive","cells":[]}])",
       "a gate without an id comes after gate id 2147483646"},
      {R"("contents":[)", R"("contents":7,"x":[)", "contents must be a list"},
      {R"("gates":[]})", R"("gates":[])", "Malformed JSON"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const auto at = text.find(c.from);
    // A from text that does not occur in the record would spoil nothing, and replacing at npos
    // would throw, so the test ends here and prints the text it missed.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    try {
      restoreWorldFromText(text);
      // Reached when nothing was thrown. ADD_FAILURE notes it and lets the remaining cases run; an
      // exception of another type would pass the catch below and end the test.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  expected: " << c.message;
    }
  }
  // A truncated record is refused, never read past its end.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    // Cuts after 0, 7, 14 and so on characters. Each prefix lacks at least the final brace, so
    // none is complete JSON; cut 0 tries the empty text.
    EXPECT_THROW(restoreWorldFromText(good.substr(0, cut)), GameError) << cut;
  }
}

}  // namespace
}  // namespace kelmarn
