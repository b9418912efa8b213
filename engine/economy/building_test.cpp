/*
 * Takes blueprints through placement, delivery, building and saving in a small simulated colony
 * and checks what comes out. A Site wires the building component to storage, colonists, queue and
 * dispatcher; a test lays out tiles and goods, places blueprints, then advances time in fixed
 * steps until the world shows the result. Some tests skip the simulation: they read verdicts
 * directly, or mark materials as delivered and service a blueprint by hand. The save tests restore
 * records and compare the resulting state, text or refusal message; the last one does so for
 * stations and racks, without any blueprint.
 */
#include "engine/economy/building.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/colonists/behaviour.h"
#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

constexpr double kStep = 1.0 / 30;

// A flat 40 × 40 colony with every component construction hands off to, wired as the session wires them:
// build groups in the dispatcher, "build" errands resolved, carried goods hauled home.
struct Site {
  // The order matters: Parts takes references, so fires, beds, torches, racks and stations must
  // exist before they are dereferenced for Building. The lambdas keep this Site's address, so a
  // Site has to stay where it was constructed.
  Site() : colony(40, 40) {
    fires = std::make_unique<Fires>(*colony.world, [] { return Season::Summer; },
                                    [this](std::int32_t x, std::int32_t y) { return colony.storage->isStockpileTile(x, y); });
    beds = std::make_unique<Beds>(*colony.world);
    torches = std::make_unique<Torches>(*colony.world, [] { return phaseAt(100); });
    racks = std::make_unique<Racks>(*colony.world);
    stations = std::make_unique<Stations>(*colony.world);
    building = std::make_unique<Building>(Building::Parts{
        *colony.world, *colony.planner, colony.colonists, *colony.storage, *colony.piles, *fires, *beds, *torches,
        *racks, *stations, *colony.queue, [] { return false; },
        [this](std::int32_t x, std::int32_t y) {
          // Beds and racks are asked on each call, so a bed placed later in a test counts at once.
          // The `reserved` set lets a test reserve a tile that holds none of these, as (12, 3)
          // below.
          return colony.storage->isStockpileTile(x, y) || beds->bedAt(x, y) != nullptr || racks->rackAt(x, y) != nullptr ||
                 reserved.count({x, y}) > 0;
        },
        [this](std::int32_t x, std::int32_t y) { return colony.storage->isStockpileTile(x, y); }});
    errands = std::make_unique<ColonistErrands>(*colony.world, *colony.planner, colony.colonists, *colony.storage,
                                                *colony.piles, [] { return false; });
    errands->setResolver("build", [this](Colonist& c, const Errand& e) { building->buildResolver(c, e); });
    // Without this hook the dispatcher would not service any blueprint: serveGroups both sends out
    // the errands and returns the open build jobs. The groups are a temporary, so their ids and
    // job lists can be moved out.
    colony.dispatcher->setBuildGroups([this](int level) {
      std::vector<WorkDispatcher::ExtraGroup> groups;
      for (Building::Group& g : building->serveGroups(level)) groups.push_back({std::move(g.id), std::move(g.jobs)});
      return groups;
    });
  }

  // A store of goods in a 2 × 2 zone at (1, 1).
  StorageZone& stock(std::vector<std::pair<Good, double>> goods) {
    // The zone is painted on the first call only; later calls top up the same store, which is how
    // the fireplace test adds its last stone. If a test painted another zone first, the goods
    // would go there.
    if (colony.storage->zones().empty()) colony.paint(1, 1);
    StorageZone& zone = *colony.storage->zones().front();
    for (const auto& [g, n] : goods) zone.store.addMaterial(g, n);
    return zone;
  }

  // Arrivals are resolved after movement, so an errand whose walk ends in this step acts in this
  // step. Finished jobs leave the queue before the levels are ticked, and hauls are triggered
  // last, after the dispatcher has had its turn with each colonist.
  void step() {
    moveColonists(colony.colonists, kStep, colony.planner->surface());
    colony.dispatcher->progress(kStep);
    errands->resolveArrivals();
    colony.queue->removeDone();
    for (int level = 1; level <= 3; ++level) colony.dispatcher->tick(level);
    errands->triggerHauls();
  }
  void run(double seconds) {
    // Adding 1/30 over and over gathers rounding error; the small margin keeps a sum that lands a
    // hair below the limit from causing one extra step. run(60) is meant to be 1800 steps.
    for (double t = 0; t < seconds - 1e-9; t += kStep) step();
  }
  // Runs until the test holds, at most the given seconds; whether it came to hold.
  template <typename Test>
  bool runUntil(double seconds, Test test) {
    // The test is asked before each step, so a condition that already holds costs no time, and
    // once more after the last step, so a result reached right at the limit still counts.
    for (double t = 0; t < seconds; t += kStep) {
      if (test()) return true;
      step();
    }
    return test();
  }

  // A walled room: walls on the rectangle's border.
  void walls(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t x = x0; x <= x1; ++x) {
      colony.wall(x, y0);
      colony.wall(x, y1);
    }
    for (std::int32_t y = y0; y <= y1; ++y) {
      colony.wall(x0, y);
      colony.wall(x1, y);
    }
  }

  std::string dump() const {
    JsonWriter w;
    building->dump(w);
    return w.text();
  }

  // Members are destroyed in reverse order: errands and building go first, then the components
  // they refer to, and the colony last. Keep the colony at the top, since everything below is
  // built from its world.
  TestColony colony;
  std::set<std::pair<std::int32_t, std::int32_t>> reserved;
  std::unique_ptr<Fires> fires;
  std::unique_ptr<Beds> beds;
  std::unique_ptr<Torches> torches;
  std::unique_ptr<Racks> racks;
  std::unique_ptr<Stations> stations;
  std::unique_ptr<Building> building;
  std::unique_ptr<ColonistErrands> errands;
};

TEST(Building, EachKindNamesTheFirstRuleItBreaks) {
  Site site;
  World& w = *site.colony.world;
  w.setHeight(5, 5, 3);  // water
  site.colony.wall(8, 8);
  site.colony.paint(20, 20);
  site.reserved.insert({12, 3});
  w.setStructure(14, 14, StructureKind::Floor, FloorMaterial::Gravel);
  // One raised tile serves two cases: a rack at (30, 29) facing north covers y = 29 … 31, and a
  // stockpile at (29, 30) covers x = 29 … 30 and y = 30 … 31. Both include (30, 31), so both fail
  // on height.
  w.setHeight(30, 31, 12);
  ASSERT_NE(site.building->placeStructure(10, 10, BlueprintKind::Wall), nullptr);
  ASSERT_NE(site.beds->placeBed(30, 2, Facing::North), nullptr);
  ASSERT_NE(site.racks->placeRack(34, 2, Facing::North), nullptr);
  ASSERT_NE(site.fires->placeFire(25, 10), nullptr);
  // A closed gate along x = 2, y = 30 … 35.
  Gate gate;
  gate.anchor = {2, 30};
  gate.cells = {{2, 30}, {2, 31}, {2, 32}, {2, 33}, {2, 34}, {2, 35}};
  w.addGate(gate);

  // An empty `reason` means the tile must be accepted, as Verdict::ok() reads it.
  struct Case {
    std::string_view what;
    Verdict verdict;
    std::string_view reason;
  };
  Building& b = *site.building;
  // The verdicts are computed while this list is built, all against the same world. Doors are 4
  // cells long and gates 6: a door at (3, 37) reaches y = 40, one past the edge, and a gate at (1,
  // 31) running east covers x = 1 … 6 and so meets the gate at x = 2. The wall blueprint at (10,
  // 10) shows a difference between the two: a door from (10, 9) may lie over it, while a gate from
  // (10, 5), ending on y = 10, may not.
  const std::vector<Case> cases = {
      {"wall outside", b.checkStructure(40, 3, BlueprintKind::Wall), kReasonOutside},
      {"wall on water", b.checkStructure(5, 5, BlueprintKind::Wall), kReasonWater},
      {"wall on a wall", b.checkStructure(8, 8, BlueprintKind::Wall), kReasonStructure},
      {"wall on a gate", b.checkStructure(2, 31, BlueprintKind::Wall), kReasonGate},
      {"wall on a blueprint", b.checkStructure(10, 10, BlueprintKind::Wall), kReasonBlueprint},
      {"wall on a reserved tile", b.checkStructure(12, 3, BlueprintKind::Wall), kReasonReserved},
      {"wall on a stockpile", b.checkStructure(20, 20, BlueprintKind::Palisade), kReasonReserved},
      {"floor on a stockpile", b.checkStructure(20, 20, BlueprintKind::Floor), {}},
      {"same floor again", b.checkStructure(14, 14, BlueprintKind::Floor, FloorMaterial::Gravel), kReasonSameFloor},
      {"another floor over it", b.checkStructure(14, 14, BlueprintKind::Floor, FloorMaterial::Flagstone), {}},
      {"wall on open ground", b.checkStructure(3, 3, BlueprintKind::Wall), {}},
      {"door off the edge", b.checkDoor({3, 37}, Orientation::NorthSouth), kReasonOutside},
      {"door through a wall", b.checkDoor({6, 8}, Orientation::EastWest), kReasonStructure},
      {"door over a wall blueprint", b.checkDoor({10, 9}, Orientation::NorthSouth), {}},
      {"gate over a floor", b.checkGate({12, 14}, Orientation::EastWest), kReasonStructure},
      {"gate over a gate", b.checkGate({1, 31}, Orientation::EastWest), kReasonGate},
      {"gate on a blueprint", b.checkGate({10, 5}, Orientation::NorthSouth), kReasonBlueprint},
      {"roof in the open", b.checkRoof(3, 3), kReasonNotRoofable},
      {"campfire on a fire", b.checkCampfire(25, 10), kReasonFire},
      {"campfire on a blueprint", b.checkCampfire(10, 10), kReasonBlueprint},
      {"fireplace without a wall", b.checkFireplace(3, 3), kReasonNoSite},
      {"bed off the edge", b.checkBed(38, 10, Facing::North), kReasonOutside},
      {"bed on a bed", b.checkBed(31, 4, Facing::North), kReasonBed},
      {"bed across water", b.checkBed(4, 2, Facing::North), kReasonWater},
      {"rack on a rack", b.checkRack(34, 3, Facing::North), kReasonRack},
      {"rack over a step", b.checkRack(30, 29, Facing::North), kReasonHeight},
      {"torch on open ground", b.checkTorch(3, 3, Facing::North), kReasonNoWall},
      {"torch on a wall", b.checkTorch(8, 8, Facing::East), {}},
      {"station on a wall", b.checkStation(8, 8), kReasonNotWalkable},
      {"stockpile on a stockpile", b.checkStockpile(20, 20), kReasonReserved},
      {"stockpile over a step", b.checkStockpile(29, 30), kReasonHeight},
      {"stockpile off the edge", b.checkStockpile(39, 39), kReasonOutside},
  };
  for (const Case& c : cases) EXPECT_EQ(c.verdict.reason, c.reason) << c.what;
}

TEST(Building, AGateRefusesEveryStructureOnItsCellsOpenOrClosed) {
  Site site;
  Gate gate;
  gate.anchor = {5, 10};
  gate.orientation = Orientation::EastWest;
  // The cells are x = 5 … 10 on y = 10. They are filled in by hand because the gate goes straight
  // into the world, without a blueprint.
  for (std::int32_t i = 0; i < 6; ++i) gate.cells.push_back({5 + i, 10});
  const std::int32_t id = site.colony.world->addGate(gate).id;
  site.colony.world->setGateOpen(id, true);
  // An open gate's opening cell is walkable: only the gate rule keeps a floor off it.
  EXPECT_EQ(site.building->checkStructure(7, 10, BlueprintKind::Floor).reason, kReasonGate);
  EXPECT_EQ(site.building->checkStructure(5, 10, BlueprintKind::Wall).reason, kReasonGate);
  // The door would cover y = 8 … 11 at x = 8, so only its third cell, (8, 10), touches the gate.
  // One such cell is enough to refuse the whole door.
  EXPECT_EQ(site.building->checkDoor({8, 8}, Orientation::NorthSouth).reason, kReasonGate);
  EXPECT_EQ(site.building->placeStructure(7, 10, BlueprintKind::Floor), nullptr);
  EXPECT_TRUE(site.building->blueprints().empty());
}

TEST(Building, ARunOverWaterPlacesTheRestInOneGroupAndTheCounterMovesOnlyWhenSomethingWasPlaced) {
  Site site;
  site.colony.world->setHeight(13, 4, 2);
  site.colony.world->setHeight(16, 4, 2);
  std::vector<Tile> run;
  for (std::int32_t x = 10; x < 20; ++x) run.push_back({x, 4});
  const std::optional<double> group = site.building->placeStructures(run, BlueprintKind::Wall);
  ASSERT_EQ(group, 1);
  // The run has ten tiles, x = 10 … 19, and two of them, 13 and 16, are water: eight walls remain.
  // A blocked tile is skipped and does not stop the run.
  EXPECT_EQ(site.building->blueprints().size(), 8u);
  for (const Blueprint& b : site.building->blueprints()) {
    EXPECT_EQ(b.group, 1);
    EXPECT_EQ(buildGroupId(b), "build:group:1");
  }
  // Both tiles are water, so nothing is placed and no number is used up; the palisade that follows
  // therefore gets group 2, not 3.
  EXPECT_EQ(site.building->placeStructures({{13, 4}, {16, 4}}, BlueprintKind::Wall), std::nullopt);
  EXPECT_EQ(site.building->placeStructures({{10, 6}}, BlueprintKind::Palisade), 2);
  // A lone blueprint has no group and its own work group.
  const Blueprint* lone = site.building->placeStructure(3, 3, BlueprintKind::Floor, FloorMaterial::Flagstone);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(buildGroupId(*lone), "build:3,3");
  EXPECT_EQ(lone->materials[0].material, Good::StoneBlock);
}

TEST(Building, ADoorOverPlannedWallsReplacesThemAndDropsTheirTimber) {
  Site site;
  std::vector<Tile> run;
  for (std::int32_t y = 5; y < 12; ++y) run.push_back({8, y});
  ASSERT_TRUE(site.building->placeStructures(run, BlueprintKind::Wall));
  // Blueprints are handed out as const, so the test casts that away to fake a delivery without
  // running a hauler. The elements themselves are not const, which makes the write legal.
  const_cast<Blueprint*>(site.building->blueprintAt(8, 7))->materials[0].delivered = 1;
  const_cast<Blueprint*>(site.building->blueprintAt(8, 8))->materials[0].delivered = 1;
  // The door covers y = 6 … 9 and so replaces four of the seven planned walls. The one timber
  // delivered to each of (8, 7) and (8, 8) must end up as a pile on its own wall's tile, not on
  // the door's anchor. The returned pointer leads into the blueprint vector, so use it before the
  // next placement, which may move the elements.
  const Blueprint* door = site.building->placeDoor({8, 6}, Orientation::NorthSouth, Swing::Negative);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(site.building->blueprintAt(8, 9), door);
  EXPECT_EQ(site.building->blueprints().size(), 4u);  // walls at 5, 10, 11 and the door
  EXPECT_EQ(site.colony.piles->piles().size(), 2u);
  EXPECT_NE(site.colony.piles->pileAt(8, 7, Good::Timber), nullptr);
  EXPECT_NE(site.colony.piles->pileAt(8, 8, Good::Timber), nullptr);
  // A door cannot replace anything but wall blueprints, nor a built wall.
  ASSERT_NE(site.building->placeCampfire(20, 20), nullptr);
  // The door would cover y = 18 … 21 and meet the campfire blueprint at (20, 20).
  EXPECT_EQ(site.building->checkDoor({20, 18}, Orientation::NorthSouth).reason, kReasonBlueprint);
}

TEST(Building, RoofsSpanTwentyTilesBetweenWallsAndFallWithTheirWall) {
  Site site;
  // Walls at x = 1 and x = 22: 20 open tiles between them. Walls at y = 30 and x 1, 23: 21 between.
  for (std::int32_t y = 2; y <= 6; ++y) {
    site.colony.wall(1, y);
    site.colony.wall(22, y);
  }
  for (std::int32_t x = 1; x <= 22; ++x) EXPECT_TRUE(site.building->isRoofable(x, 4)) << x;
  EXPECT_FALSE(site.building->isRoofable(23, 4));
  site.colony.wall(1, 20);
  site.colony.wall(23, 20);
  // Walls at x = 1 and x = 23 leave x = 2 … 22 open, 21 tiles, one more than kRoofSpan. Neither
  // the middle nor the tile right beside a wall can then be roofed.
  EXPECT_FALSE(site.building->isRoofable(12, 20));
  EXPECT_FALSE(site.building->isRoofable(2, 20));

  std::vector<Tile> area;
  for (std::int32_t x = 1; x <= 22; ++x) area.push_back({x, 4});
  // This tile is not roofable, so 23 tiles go in and 22 blueprints come out.
  area.push_back({12, 20});
  ASSERT_EQ(site.building->placeRoofs(area), 1);
  EXPECT_EQ(site.building->roofBlueprints().size(), 22u);
  // The roofs are set in the world directly, and the blueprints stay behind. That is why checkRoof
  // still answers "blueprint" on the next line.
  for (const Blueprint& b : site.building->roofBlueprints()) site.colony.world->setRoofed(b.anchor.x, b.anchor.y, true);
  EXPECT_EQ(site.building->checkRoof(5, 4).reason, kReasonBlueprint);

  // Without the east wall the middle loses its support, up to 20 tiles away: the west wall's roof, 21
  // tiles off, stays though nothing holds it now.
  site.colony.world->setStructure(22, 4, std::nullopt);
  site.building->dropUnsupportedRoofs(22, 4);
  for (std::int32_t x = 2; x <= 21; ++x) EXPECT_FALSE(site.colony.world->isRoofed(x, 4)) << x;
  EXPECT_TRUE(site.colony.world->isRoofed(1, 4));
}

TEST(Building, TorchesResolveOnAndBesideAWallAndKeepTheirFaceThroughASave) {
  Site site;
  site.colony.wall(10, 10);
  site.colony.wall(10, 11);
  // On the wall: north is open, so n comes first; with a torch there, the next face.
  std::optional<TorchSpot> spot = site.building->resolveTorch(10, 10);
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->face, Facing::North);
  EXPECT_TRUE(spot->ok);
  site.torches->placeWallTorch(10, 10, Facing::North);
  spot = site.building->resolveTorch(10, 10);
  EXPECT_EQ(spot->face, Facing::East);
  // Beside it, west of the wall: the wall lies east, so the torch hangs on its west face.
  spot = site.building->resolveTorch(9, 11);
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->wall, (Tile{10, 11}));
  EXPECT_EQ(spot->face, Facing::West);
  EXPECT_FALSE(site.building->resolveTorch(3, 3));

  ASSERT_NE(site.building->placeTorch(10, 11, Facing::West), nullptr);
  const std::string saved = site.dump();
  Site loaded;
  // A building dump holds blueprints, not the world's walls, so the second Site needs the same
  // walls before the torch can be mounted there.
  loaded.colony.wall(10, 10);
  loaded.colony.wall(10, 11);
  loaded.building->restore(parseJson(saved));
  // Dumping the restored state must give the same text again, which catches any field that is
  // written but not read back.
  EXPECT_EQ(loaded.dump(), saved);
  ASSERT_NE(loaded.building->blueprintAt(10, 11), nullptr);
  EXPECT_EQ(loaded.building->blueprintAt(10, 11)->face, Facing::West);
  // Built, it mounts on the planned side.
  loaded.stock({{Good::Wood, 5}, {Good::Timber, 5}});
  loaded.colony.addColonist(5, 5);
  ASSERT_TRUE(loaded.runUntil(200, [&] { return !loaded.torches->torches().empty(); }));
  EXPECT_EQ(loaded.torches->torches().front().face, Facing::West);
  EXPECT_EQ(loaded.torches->torches().front().at, (Tile{10, 11}));
}

TEST(Building, AFireplaceWaitsForFifteenStoneBeforeStoneIsHauled) {
  Site site;
  for (std::int32_t x = 8; x <= 12; ++x) site.colony.wall(x, 9);
  ASSERT_NE(site.building->placeFireplace(10, 10), nullptr);
  site.stock({{Good::Stone, 14}, {Good::Wood, 8}});
  site.colony.addColonist(3, 8);
  site.run(60);
  const Blueprint* b = site.building->blueprintAt(10, 10);
  ASSERT_NE(b, nullptr);
  // The eight wood arrived while the stone was left alone: 14 in store cannot cover the 15 needed,
  // so not even a part load sets out. The stone must still be in the zone, not in a colonist's
  // hands.
  EXPECT_EQ(b->needOf(Good::Wood), 0);
  EXPECT_EQ(b->needOf(Good::Stone), 15);
  EXPECT_EQ(site.colony.storage->amountOf(Good::Stone), 14);
  site.stock({{Good::Stone, 1}});
  ASSERT_TRUE(site.runUntil(400, [&] { return !site.fires->fires().empty(); }));
  EXPECT_EQ(site.fires->fires().front().kind, FireKind::Fireplace);
  EXPECT_EQ(site.fires->fires().front().fuel, 8);
  EXPECT_TRUE(site.building->blueprints().empty());
}

TEST(Building, OneHaulerCarryingEightTimberServesEightWallsNearestFirst) {
  Site site;
  site.stock({{Good::Timber, 20}});
  // Walls in an order unlike their distance from the first one; the route goes nearest by nearest.
  ASSERT_TRUE(site.building->placeStructures(
      {{20, 10}, {30, 10}, {21, 10}, {25, 10}, {22, 10}, {29, 10}, {23, 10}, {24, 10}, {35, 10}}, BlueprintKind::Wall));
  Colonist& hauler = site.colony.addColonist(4, 4);
  // A single step is enough for the dispatcher to hand out the errand, which starts with the walk
  // to the store.
  site.step();
  ASSERT_TRUE(hauler.errand);
  EXPECT_EQ(hauler.errand->kind, "build");
  EXPECT_EQ(hauler.errand->text("leg"), "load");
  std::vector<std::int32_t> visits;
  for (double t = 0; t < 300 && visits.size() < 8; t += kStep) {
    site.step();
    const Blueprint* at = nullptr;
    for (const Blueprint& b : site.building->blueprints()) {
      // All the walls lie on y = 10, so x alone identifies one. A wall counts as visited when its
      // single timber is first seen delivered, and the search through `visits` keeps it from being
      // recorded again on later steps.
      if (b.materials[0].delivered == 1 && std::find(visits.begin(), visits.end(), b.anchor.x) == visits.end()) at = &b;
    }
    if (at != nullptr) visits.push_back(at->anchor.x);
  }
  EXPECT_EQ(visits, (std::vector<std::int32_t>{20, 21, 22, 23, 24, 25, 29, 30}));
  // One load of 8 left the store: 20 - 8 = 12. A second trip begun early would show here as a
  // lower amount.
  EXPECT_EQ(site.colony.storage->amountOf(Good::Timber), 12);
  // The ninth wall was left for another trip.
  EXPECT_EQ(site.building->blueprintAt(35, 10)->materials[0].delivered, 0);
}

TEST(Building, CancellingMidDeliverySendsTheGoodsHomeAndMidBuildFreesTheBuilder) {
  Site site;
  StorageZone& zone = site.stock({{Good::Timber, 4}});
  ASSERT_NE(site.building->placeStructure(30, 30, BlueprintKind::Wall), nullptr);
  Colonist& c = site.colony.addColonist(2, 4);
  // This stops while the timber is in hand and nothing has been delivered. The cancelled blueprint
  // therefore has nothing to drop, and the unit must come back by hauling, which brings the store
  // to 4 again with no pile left over.
  ASSERT_TRUE(site.runUntil(60, [&] { return c.carry.amountOf(Good::Timber) == 1; }));
  EXPECT_TRUE(site.building->cancelBlueprint(30, 30));
  ASSERT_TRUE(site.runUntil(200, [&] { return c.carry.isEmpty() && !c.errand; }));
  EXPECT_EQ(zone.store.amountOf(Good::Timber), 4);
  EXPECT_TRUE(site.colony.piles->piles().empty());

  ASSERT_NE(site.building->placeStructure(20, 20, BlueprintKind::Wall), nullptr);
  ASSERT_TRUE(site.runUntil(200, [&] { return c.jobId && c.jobPhase == JobPhase::Work; }));
  EXPECT_TRUE(site.building->cancelBlueprint(20, 20));
  // No step runs between the cancel and these checks: the builder is released and the job removed
  // inside cancelBlueprint itself, and the delivered timber is already a pile on the anchor.
  EXPECT_FALSE(c.jobId);
  EXPECT_TRUE(site.colony.queue->jobs().empty());
  ASSERT_NE(site.colony.piles->pileAt(20, 20, Good::Timber), nullptr);
  EXPECT_EQ(site.colony.piles->pileAt(20, 20, Good::Timber)->qty, 1);
  EXPECT_EQ(site.colony.world->getStructure(20, 20), std::nullopt);
}

TEST(Building, ARoofOverAWallBlueprintGetsItsJobAfterTheWalls) {
  Site site;
  site.colony.wall(9, 10);
  site.colony.wall(11, 10);
  site.colony.wall(10, 9);
  ASSERT_NE(site.building->placeStructure(10, 10, BlueprintKind::Wall), nullptr);
  // Roofable as a corner only once the wall stands; before that, by the span between its neighbours.
  ASSERT_NE(site.building->placeRoof(10, 10), nullptr);
  // The references are taken only after both placements, because a placement may move the elements
  // of its vector. Roofs and structures are kept apart, which is why two blueprints can share the
  // tile (10, 10).
  Blueprint& roof = const_cast<Blueprint&>(site.building->roofBlueprints().front());
  for (BlueprintMaterial& m : roof.materials) m.delivered = m.qty;
  Blueprint& wall = const_cast<Blueprint&>(site.building->blueprints().front());
  wall.materials[0].delivered = 1;
  ServedSet served;
  // The wall is serviced first so that its job takes the tile. With everything already delivered,
  // both calls go straight to offering a job and no errand is needed.
  site.building->serviceStructure(false, {10, 10}, served, 2);
  site.building->serviceStructure(true, {10, 10}, served, 2);
  ASSERT_TRUE(site.building->blueprints().front().jobId);
  // The queue refuses a second job on the tile: the roof keeps no job id and asks again later.
  EXPECT_FALSE(site.building->roofBlueprints().front().jobId);
  site.colony.addColonist(5, 5);
  ASSERT_TRUE(site.runUntil(200, [&] { return site.building->blueprints().empty(); }));
  EXPECT_EQ(site.colony.world->getStructure(10, 10), StructureKind::Wall);
  // Once the wall is done its job leaves the queue, and a later dispatcher pass can offer the
  // roof's job on the same tile.
  ASSERT_TRUE(site.runUntil(200, [&] { return site.building->roofBlueprints().empty(); }));
  EXPECT_TRUE(site.colony.world->isRoofed(10, 10));
}

TEST(Building, KindsCompleteIntoTheirOwners) {
  Site site;
  // Exactly what the seven need, within the zone's 100 units.
  site.stock({{Good::Timber, 29}, {Good::Wood, 14}, {Good::Stone, 6}, {Good::StoneBlock, 6}, {Good::Thatch, 2}});
  Building& b = *site.building;
  ASSERT_NE(b.placeCampfire(20, 5), nullptr);
  ASSERT_NE(b.placeBed(25, 20, Facing::East), nullptr);
  ASSERT_NE(b.placeRack(10, 25, Facing::North), nullptr);
  ASSERT_NE(b.placeStation(StationType::Forge, 15, 15, Facing::South), nullptr);
  ASSERT_NE(b.placeStockpile(30, 30), nullptr);
  ASSERT_NE(b.placeGate({5, 15}, Orientation::EastWest, Swing::Positive), nullptr);
  ASSERT_NE(b.placeDoor({5, 20}, Orientation::NorthSouth, Swing::Negative), nullptr);
  site.colony.addColonist(8, 8);
  site.colony.addColonist(9, 8);
  const bool built = site.runUntil(1500, [&] { return b.blueprints().empty(); });
  // Lists what is left if the time ran out, before the assertion ends the test. Job 0 stands for
  // no job, and the shortage shown is that of the first material only. The name lookup relies on
  // kBlueprintKindNames following the order of the enum.
  for (const Blueprint& left : b.blueprints()) {
    ADD_FAILURE() << kBlueprintKindNames[static_cast<std::size_t>(left.kind)] << " at " << left.anchor.x << ","
                  << left.anchor.y << " job " << left.jobId.value_or(0) << " short " << left.materials[0].need();
  }
  ASSERT_TRUE(built);
  ASSERT_EQ(site.fires->fires().size(), 1u);
  EXPECT_EQ(site.fires->fires().front().fuel, 8);
  ASSERT_EQ(site.beds->beds().size(), 1u);
  EXPECT_EQ(site.beds->beds().front().orientation, Facing::East);
  // The far end is checked, not the anchor: a rack at (10, 25) facing north covers y = 25 … 27. In
  // the same way (31, 31) below is the far corner of the stockpile anchored at (30, 30).
  ASSERT_NE(site.racks->rackAt(10, 27), nullptr);
  ASSERT_NE(site.stations->stationAt(15, 15), nullptr);
  EXPECT_EQ(site.stations->stationAt(15, 15)->type, StationType::Forge);
  EXPECT_TRUE(site.colony.world->isStructureBlocked(15, 15));
  EXPECT_TRUE(site.colony.storage->isStockpileTile(31, 31));
  ASSERT_EQ(site.colony.world->gates().size(), 1u);
  EXPECT_FALSE(site.colony.world->gates().front().open);
  ASSERT_EQ(site.colony.world->doors().size(), 1u);
  EXPECT_EQ(site.colony.world->doors().front().swing, Swing::Negative);
}

TEST(Building, ASpoiltSavedRecordIsRefusedWithItsPath) {
  struct Case {
    std::string record;
    std::string message;
  };
  // A piece of a record without its braces, to be spliced in after the coordinates, so that a case
  // built from it differs from a valid wall only in the part under test.
  const std::string wall = R"("structureType":"wall","workDuration":15,"jobId":null,"material":"timber","qty":1,"delivered":0)";
  // The messages are beginnings only, since the check below searches for them inside the full
  // text. In the footprint case the door lists one cell where four belong; the door at y = 38
  // would run to y = 41 in a world that ends at 39. When two blueprints overlap, the second one,
  // index 1, is blamed.
  const std::vector<Case> cases = {
      {R"({"blueprints":[{"x":40,"y":3,)" + wall + "}]}", "building.blueprints[0].x must be"},
      {R"({"blueprints":[{"x":4,"y":3,"structureType":"tower","material":"timber","qty":1}]})",
       "building.blueprints[0].structureType must be one of"},
      {R"({"blueprints":[{"x":4,"y":3,"structureType":"wall","material":"fish","qty":1}]})",
       "building.blueprints[0].material must be one of"},
      {R"({"blueprints":[{"x":4,"y":3,"structureType":"wall","material":"timber","qty":0}]})",
       "building.blueprints[0].qty must be a whole number"},
      {R"({"blueprints":[{"x":4,"y":3,"structureType":"wall","material":"timber","qty":1,"delivered":-1}]})",
       "building.blueprints[0].delivered must be a number"},
      {R"({"blueprints":[{"x":4,"y":3,"structureType":"door","material":"timber","qty":4,"data":{"orientation":"ns","cells":[{"x":4,"y":3}]}}]})",
       "building.blueprints[0].data.cells must match the door's footprint"},
      {R"({"blueprints":[{"x":4,"y":38,"structureType":"door","material":"timber","qty":4}]})",
       "building.blueprints[0] must lie inside the world"},
      {R"({"blueprints":[{"x":4,"y":3,"structureType":"bed","material":"thatch","qty":2,"data":{"orientation":"up"}}]})",
       "building.blueprints[0].data.orientation must be one of n, e, s, w"},
      {R"({"blueprints":[{"x":4,"y":3,)" + wall + R"(,"group":1.5}]})", "building.blueprints[0].group must be a whole number"},
      {R"({"roofBlueprints":[{"x":4,"y":3,)" + wall + "}]}", "building.roofBlueprints[0].structureType must be roof"},
      {R"({"blueprints":[{"x":4,"y":3,)" + wall + R"(},{"x":4,"y":3,)" + wall + "}]}",
       "building.blueprints[1] must not overlap another blueprint"},
  };
  for (const Case& c : cases) {
    // Each record gets its own Site, so nothing restored by one case can affect the next.
    Site site;
    try {
      site.building->restore(parseJson(c.record));
      ADD_FAILURE() << "accepted: " << c.record;
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid save: " + c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Building, RestoreFillsDefaultsDropsStaleJobIdsAndContinuesTheGroupCounter) {
  Site site;
  site.building->restore(parseJson(
      R"({"blueprints":[{"x":4,"y":3,"structureType":"wall","jobId":7,"material":"timber","qty":1,"delivered":0.9,"group":4}],)"
      R"("roofBlueprints":[]})"));
  // The reference is valid only until the next placement or restore, so its checks come first. Job
  // 7 is not in the empty queue and is dropped, the missing duration becomes 30, and a delivered
  // amount of 0.9 counts as 0 whole units.
  const Blueprint& b = site.building->blueprints().front();
  EXPECT_EQ(b.workDuration, 30);
  EXPECT_FALSE(b.jobId);
  EXPECT_EQ(b.materials[0].delivered, 0);
  // The record has no `nextGroup`, so the counter goes on from the highest group found, 4, to 5.
  EXPECT_EQ(site.building->placeStructures({{8, 8}}, BlueprintKind::Wall), 5);
  // A saved counter holds even when the groups below it are all built.
  site.building->restore(parseJson(R"({"blueprints":[],"roofBlueprints":[],"nextGroup":9})"));
  // The second restore cleared the wall from (8, 8), but the tile is in the open and cannot be
  // roofed. The failed roof run leaves the counter alone, so the wall run after it still gets 9.
  EXPECT_EQ(site.building->placeRoofs({{8, 8}}), std::nullopt);
  EXPECT_EQ(site.building->placeStructures({{8, 8}}, BlueprintKind::Wall), 9);
}

TEST(Stations, SavedStationsAndRacksComeBackCheckedWithTheirBlocks) {
  Site site;
  ASSERT_NE(site.stations->placeStation(StationType::Bench, 3, 3, Facing::West), nullptr);
  ASSERT_NE(site.racks->placeRack(6, 6, Facing::East), nullptr);
  EXPECT_EQ(site.racks->rackAt(8, 6)->id, 1);
  // Facing east, the rack covers x = 6 … 8 on y = 6, so its centre is (7, 6).
  EXPECT_EQ(Racks::rackCenter(*site.racks->rackAt(6, 6)), (Tile{7, 6}));
  JsonWriter stations;
  site.stations->dump(stations);
  JsonWriter racks;
  site.racks->dump(racks);
  // The text is compared whole, so the order of the fields and the empty lists count as part of
  // the save format. Each next id is 2 after one placement.
  EXPECT_EQ(stations.text(),
            R"({"nextStationId":2,"nextOrderId":1,"nextRepairOrderId":1,"stations":[{"id":1,"type":"bench","x":3,"y":3,"orientation":"w"}],"orders":[],"repairOrders":[]})");
  EXPECT_EQ(racks.text(),
            R"({"nextId":2,"racks":[{"id":1,"x":6,"y":6,"orientation":"e","slots":[null,null,null,null,null,null]}]})");
  Site loaded;
  loaded.stations->restore(parseJson(stations.text()));
  loaded.racks->restore(parseJson(racks.text()));
  // The test never sets this block in the loaded world: restore has to put it back, and
  // removeStation has to clear it again.
  EXPECT_TRUE(loaded.colony.world->isStructureBlocked(3, 3));
  EXPECT_EQ(stationWorkingFace(*loaded.stations->stationAt(3, 3)), (Tile{4, 3}));
  EXPECT_TRUE(loaded.stations->removeStation(1));
  EXPECT_FALSE(loaded.colony.world->isStructureBlocked(3, 3));

  // The rack at x = 38 facing east would need x = 40, outside the world, and the last record has
  // seven slots where a rack takes six.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {R"({"stations":[{"id":1,"type":"anvil","x":1,"y":1}]})", "weaponcraft.stations[0].type must be one of bench, forge"},
      {R"({"stations":[{"id":1,"type":"bench","x":1,"y":1},{"id":1,"type":"forge","x":2,"y":1}]})",
       "weaponcraft.stations[1].id must be unique"},
      {R"({"stations":[{"id":1,"type":"bench","x":1,"y":40}]})", "weaponcraft.stations[0].y must be"},
      {R"({"racks":[{"id":1,"x":38,"y":1,"orientation":"e"}]})", "racks.racks[0].x must be"},
      {R"({"racks":[{"id":1,"x":1,"y":1,"slots":[null,null,null,null,null,null,null]}]})",
       "racks.racks[0].slots must hold at most 6 entries"},
  };
  for (const auto& [record, message] : bad) {
    Site site2;
    try {
      // The record's own text decides which component reads it; the rack records do not contain
      // the word "stations".
      if (record.find("stations") != std::string::npos) {
        site2.stations->restore(parseJson(record));
      } else {
        site2.racks->restore(parseJson(record));
      }
      ADD_FAILURE() << "accepted: " << record;
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid save: " + message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kelmarn
