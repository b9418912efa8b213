// Tools and weapons inside the Simulation: station orders and their refusals, craft completions (a failed
// roll, missing inputs, where the item lies), station removal, the equipment errands' edge cases, and the
// saved records' checks and mends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/session/equipment_reads.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

std::string withKey(const std::string& save, std::string_view key, std::string_view raw) {
  const JsonValue parsed = parseJson(save);
  JsonWriter w;
  w.beginObject();
  for (const auto& [name, value] : parsed.members()) {
    w.key(name);
    if (name == key) {
      w.raw(raw);
    } else {
      writeJsonValue(w, value);
    }
  }
  w.endObject();
  return w.take();
}

// A walkable tile with walkable neighbours near the first colonist, for a station facing north.
const Station& benchNear(Simulation& sim, StationType type = StationType::Bench) {
  const Tile at = sim.colonists().front().tile();
  for (std::int32_t d = 3; d < 20; ++d) {
    const Tile t{at.x + d, at.y};
    if (isWalkable(sim.world(), t.x, t.y) && isWalkable(sim.world(), t.x, t.y + 1) && sim.storage().zoneAt(t.x, t.y) == nullptr) {
      return *sim.stations().placeStation(type, t.x, t.y, Facing::North);
    }
  }
  throw std::runtime_error("no site");
}

Job* pendingJob(Simulation& sim, double taskId) {
  for (Job& j : sim.queue().jobs()) {
    if (j.taskId == taskId && j.state != JobState::Done) return &j;
  }
  return nullptr;
}

// Puts the session generator where its next draw is at least `atLeast` (or below `below`).
void steerNextDraw(Simulation& sim, double atLeast, double below) {
  for (double state = 1; state < 1e6; ++state) {
    SeededRandom probe(0);
    probe.setState(state);
    const double draw = probe.next();
    if (draw >= atLeast && draw < below) {
      sim.random().setState(state);
      return;
    }
  }
  FAIL() << "no state found";
}

TEST(EquipmentSession, OrdersAreRefusedForTheWrongStationABadCountOrAMissingStation) {
  const auto sim = smallColony();
  const Station& bench = benchNear(*sim);
  const std::string id = formatJsNumber(bench.id);
  EXPECT_EQ(run(*sim, "addStationOrder", R"({"stationId":)" + id + R"(,"kind":"weapon","type":"spear","count":1})"),
            R"({"message":"not queued: no such station, another station's recipe, or a count below 1","ok":false})");
  EXPECT_THROW(run(*sim, "addStationOrder", R"({"stationId":)" + id + R"(,"kind":"weapon","type":"bow","count":null})"),
               CommandError);
  EXPECT_THROW(run(*sim, "addStationOrder", R"({"stationId":)" + id + R"(,"kind":"tool","type":"hammer","count":1})"),
               CommandError);
  EXPECT_EQ(sim->toolCrafting().addOrder(bench.id, "stone-axe", std::nan("")), nullptr);
  EXPECT_EQ(sim->toolCrafting().addOrder(bench.id, "stone-axe", 0.5), nullptr);
  EXPECT_EQ(sim->toolCrafting().addOrder(99, "stone-axe", 1), nullptr);
  // A tool type asked of the weapon keeper is not its recipe.
  EXPECT_EQ(sim->weaponCrafting().addOrder(bench.id, "stone-axe", 1), nullptr);
  EXPECT_TRUE(sim->queue().tasks().empty());
  EXPECT_EQ(run(*sim, "addStationOrder", R"({"stationId":)" + id + R"(,"kind":"tool","type":"stone-axe","count":2.7})"),
            R"({"message":"queued 2 stone-axe","orderId":1,"taskId":1,"ok":true})");
  EXPECT_EQ(run(*sim, "addStationOrder", R"({"stationId":)" + id + R"(,"kind":"tool","type":"stone-pickaxe","count":1})"),
            R"({"message":"queued 1 stone-pickaxe","orderId":2,"taskId":2,"ok":true})");
  // Moving the second order up puts its task before the first's.
  EXPECT_EQ(run(*sim, "moveStationOrder", R"({"stationId":)" + id + R"(,"kind":"tool","orderId":2,"step":-1})"),
            R"({"message":"order moved","ok":true})");
  EXPECT_EQ(sim->queue().tasks().front().id, 2);
  EXPECT_EQ(run(*sim, "moveStationOrder", R"({"stationId":)" + id + R"(,"kind":"tool","orderId":2,"step":-1})"),
            R"({"message":"no such order or neighbour","ok":false})");
  EXPECT_EQ(run(*sim, "cancelStationOrder", R"({"kind":"tool","id":1})"), R"({"message":"order cancelled","ok":true})");
  EXPECT_EQ(sim->queue().tasks().size(), 1u);
}

TEST(EquipmentSession, CraftCompletions) {
  const auto sim = smallColony();
  const Station& bench = benchNear(*sim);
  const Tile face = stationWorkingFace(bench);
  Colonist& worker = sim->colonists().front();
  const CraftOrder* order = sim->weaponCrafting().addOrder(bench.id, "quarterstaff", 2);
  ASSERT_NE(order, nullptr);
  const double taskId = order->taskId;
  // No timber: no job, and a completion makes and takes nothing.
  sim->weaponCrafting().tick();
  EXPECT_EQ(pendingJob(*sim, taskId), nullptr);
  run(*sim, "grantMaterial", R"({"material":"timber","amount":6})");
  sim->weaponCrafting().tick();
  Job* job = pendingJob(*sim, taskId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->target, face);
  EXPECT_EQ(job->face, std::optional<Tile>(bench.at));
  EXPECT_EQ(job->workDuration, 25);
  run(*sim, "trashGoods", R"({"zoneId":1,"type":"timber","count":4})");
  const std::size_t weaponsBefore = sim->weapons().items().size();
  sim->weaponCrafting().completeCraft(*job, worker);
  EXPECT_EQ(sim->storage().amountOf(Good::Timber), 2);
  EXPECT_EQ(sim->weapons().items().size(), weaponsBefore);

  // A failed roll (a draw at or above 0.99) loses the inputs and keeps the count.
  run(*sim, "grantMaterial", R"({"material":"timber","amount":4})");
  steerNextDraw(*sim, 0.995, 1);
  sim->weaponCrafting().completeCraft(*job, worker);
  EXPECT_EQ(sim->storage().amountOf(Good::Timber), 3);
  EXPECT_EQ(sim->weapons().items().size(), weaponsBefore);
  EXPECT_EQ(sim->weaponCrafting().orders().front().remainingOutput, 2);

  // Success: a crude staff (no carpentry points) with full durability at the working face, made by the
  // worker, who gains 4 points without a skill-up notice.
  steerNextDraw(*sim, 0, 0.5);
  const double points = worker.skills[static_cast<std::size_t>(Skill::Carpentry)];
  sim->outbox().drain();
  sim->weaponCrafting().completeCraft(*job, worker);
  ASSERT_EQ(sim->weapons().items().size(), weaponsBefore + 1);
  const Item& staff = sim->weapons().items().back();
  EXPECT_EQ(staff.type(), "quarterstaff");
  EXPECT_EQ(staff.quality, Quality::Crude);
  EXPECT_EQ(staff.durability, 36);
  EXPECT_EQ(staff.maker, std::optional<double>(worker.id));
  EXPECT_TRUE(staff.location.isGroundAt(face));
  EXPECT_EQ(worker.skills[static_cast<std::size_t>(Skill::Carpentry)], points + 4);
  EXPECT_TRUE(sim->outbox().empty());
  EXPECT_EQ(sim->weaponCrafting().orders().front().remainingOutput, 1);
}

// A repair takes the item back to its new maximum beside the station; the sixth repair of a stone axe
// says "beyond repair" once.
TEST(EquipmentSession, RepairsAndTheBeyondRepairNotice) {
  const auto sim = smallColony();
  const Station& bench = benchNear(*sim);
  Colonist& worker = sim->colonists().front();
  run(*sim, "grantMaterial", R"({"material":"timber","amount":20})");
  run(*sim, "grantMaterial", R"({"material":"stone","amount":20})");
  Item& axe = sim->tools().items().front();
  axe.repairs = 5;
  axe.durability = 0;
  axe.location = ItemLocation::station(bench.id);
  const RepairOrder* repair = sim->toolCrafting().registerRepairOrder(axe.id, bench.id);
  ASSERT_NE(repair, nullptr);
  EXPECT_EQ(repair->label, "Repair stone-axe");
  // The page reads what the repair takes: a fifth of the recipe at full wear, rounded up.
  const JsonValue stations = parseJson(equipmentStationsJson(*sim));
  std::string inputs;
  for (const JsonValue& st : stations.items()) {
    for (const JsonValue& r : st.find("repairs")->items()) {
      for (const JsonValue& in : r.find("inputs")->items()) {
        inputs += in.find("good")->string() + ":" + formatJsNumber(in.find("qty")->number()) + " ";
      }
    }
  }
  EXPECT_EQ(inputs, "timber:1 stone:1 ");
  EXPECT_EQ(sim->toolCrafting().registerRepairOrder(axe.id, bench.id), nullptr);
  const double taskId = repair->taskId;
  sim->toolCrafting().tick();
  Job* job = pendingJob(*sim, taskId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->type, "repair-tool-stone");
  EXPECT_NEAR(job->workDuration, 25, 1e-9);
  sim->outbox().drain();
  const std::int32_t drawsBefore = sim->random().getState();
  sim->toolCrafting().completeRepair(*job, worker);
  EXPECT_EQ(sim->random().getState(), drawsBefore);
  EXPECT_EQ(axe.repairs, 6);
  EXPECT_EQ(axe.durability, currentMaximum(axe));
  EXPECT_TRUE(axe.location.isGroundAt(stationWorkingFace(bench)));
  const std::vector<OutboxEvent> events = sim->outbox().drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "beyondRepair");
  EXPECT_EQ(events[0].x, bench.at.x);
  EXPECT_TRUE(sim->toolCrafting().repairOrders().empty());
  // Undamaged: refused.
  axe.location = ItemLocation::station(bench.id);
  EXPECT_EQ(sim->toolCrafting().registerRepairOrder(axe.id, bench.id), nullptr);
}

// Tools at a removed station go to the ground at once, like its weapons; its weapon orders go with it.
TEST(EquipmentSession, RemovingAStationDropsItsItemsAndOrders) {
  const auto sim = smallColony();
  const Station& bench = benchNear(*sim);
  const double benchId = bench.id;
  const Tile at = bench.at;
  ASSERT_NE(sim->weaponCrafting().addOrder(benchId, "bow", 1), nullptr);
  Item& axe = sim->tools().items().front();
  axe.durability = 5;
  axe.location = ItemLocation::station(benchId);
  ASSERT_NE(sim->toolCrafting().registerRepairOrder(axe.id, benchId), nullptr);
  Item* staff = sim->weapons().spawn("quarterstaff", Quality::Sturdy, 10, 0, std::nullopt, ItemLocation::station(benchId));
  ASSERT_TRUE(sim->stations().removeStation(benchId));
  EXPECT_TRUE(axe.location.isGroundAt(at));
  EXPECT_TRUE(staff->location.isGroundAt(at));
  EXPECT_TRUE(sim->weaponCrafting().orders().empty());
  EXPECT_TRUE(sim->toolCrafting().repairOrders().empty());
  EXPECT_TRUE(sim->queue().tasks().empty());
}

// The errand generators' edge cases, each from a fresh colony: the other colonists are off duty unless a
// case uses them.
TEST(EquipmentSession, EquippingAndMaintenanceEdgeCases) {
  const auto setUp = [](Simulation& sim) {
    for (std::size_t i = 1; i < sim.colonists().size(); ++i) sim.colonists()[i].duty = "rest";
    // The starting staffs and kit: every colonist holds a staff; two axes and two pickaxes at home.
  };
  const auto hold = [](Simulation& sim, ItemList& list, double itemId, Colonist& c) {
    list.equip(*list.byId(itemId), c.id);
    (list.kind() == ItemKind::Tool ? c.equipmentTool : c.equipmentWeapon) = list.kind() == ItemKind::Tool ? "tool" : "weapon";
    (void)sim;
  };
  const auto openJob = [](Simulation& sim, std::string type) {
    NewJob job;
    job.type = std::move(type);
    job.target = {1, 1};
    job.workDuration = 10;
    sim.queue().addJob(std::move(job));
  };
  const auto errandItem = [](const Colonist& c, std::string_view kind, std::string_view field) -> double {
    return c.errand && c.errand->kind == kind ? c.errand->number(field).value_or(-1) : -1;
  };
  {
    // Boulders and no trees: the axe holder goes for a pickaxe …
    const auto sim = smallColony();
    setUp(*sim);
    Colonist& c = sim->colonists()[0];
    hold(*sim, sim->tools(), 1, c);
    openJob(*sim, "break-boulder");
    sim->equipment().equipTools();
    EXPECT_EQ(errandItem(c, "tool-equip", "toolId"), 3);
  }
  {
    // … unless another free colonist already holds a working pickaxe.
    const auto sim = smallColony();
    setUp(*sim);
    Colonist& c = sim->colonists()[0];
    Colonist& other = sim->colonists()[1];
    other.duty = "work";
    hold(*sim, sim->tools(), 1, c);
    hold(*sim, sim->tools(), 3, other);
    openJob(*sim, "break-boulder");
    sim->equipment().equipTools();
    EXPECT_FALSE(c.errand.has_value());
    // The spare pickaxe is then no tile the dispatcher would send it to either.
    EXPECT_TRUE(sim->equipment().availableToolTiles("pickaxe", c).empty());
  }
  {
    // Mining at priority 0: never a pickaxe.
    const auto sim = smallColony();
    setUp(*sim);
    Colonist& c = sim->colonists()[0];
    c.workPriorities[*workTypeIndex("mining")] = 0;
    openJob(*sim, "mine");
    sim->equipment().equipTools();
    EXPECT_FALSE(c.errand.has_value());
    EXPECT_TRUE(sim->equipment().availableToolTiles("pickaxe", c).empty());
    c.workPriorities[*workTypeIndex("mining")] = 2;
    EXPECT_EQ(sim->equipment().availableToolTiles("pickaxe", c).size(), 2u);
  }
  {
    // Loadout "bow": the staff stays until a sound bow is available; a bow from a rack leaves the staff in
    // the freed slot.
    const auto sim = smallColony();
    setUp(*sim);
    Colonist& c = sim->colonists()[0];
    c.loadout = "bow";
    const Rack* rack = sim->racks().placeRack(c.tile().x + 2, c.tile().y, Facing::North);
    ASSERT_NE(rack, nullptr);
    const double rackId = rack->id;
    Item* worn = sim->weapons().spawn("bow", Quality::Sturdy, 5, 0, std::nullopt, ItemLocation::ground(c.tile()));
    sim->equipment().equipWeapons();
    EXPECT_FALSE(c.errand.has_value()) << "a worn bow is not taken";
    worn->durability = 0;
    Item* bow = sim->weapons().spawn("bow", Quality::Sturdy, std::nullopt, 0, std::nullopt, {});
    const double bowId = bow->id;
    sim->racks().setSlot(rackId, 2, bowId);
    bow->location = ItemLocation::rack(rackId, 2);
    sim->equipment().equipWeapons();
    ASSERT_EQ(errandItem(c, "equip", "weaponId"), bowId);
    const double staffId = sim->weapons().equippedFor(c.id)->id;
    const Errand errand = *c.errand;
    c.errand.reset();
    sim->equipment().equipResolver(c, errand);
    EXPECT_EQ(sim->weapons().equippedFor(c.id)->id, bowId);
    EXPECT_EQ(sim->racks().rackById(rackId)->slots[2], std::optional<double>(staffId));
    EXPECT_EQ(sim->weapons().byId(staffId)->location.kind, LocationKind::Rack);
  }
  {
    // A weapon lying in an armory zone is never equipped, hauled or fetched for repair.
    const auto sim = smallColony();
    setUp(*sim);
    Colonist& c = sim->colonists()[0];
    c.loadout = "spear";
    const Tile t{c.tile().x + 2, c.tile().y + 2};
    const std::vector<Tile> cells = {t, {t.x + 1, t.y}, {t.x, t.y + 1}, {t.x + 1, t.y + 1}};
    const std::vector<double> zones = sim->storage().paintZone(cells);
    ASSERT_FALSE(zones.empty());
    ASSERT_TRUE(sim->storage().setZoneFilter(zones.front(), "weapons", true));
    sim->weapons().spawn("spear", Quality::Sturdy, std::nullopt, 0, std::nullopt, ItemLocation::ground(t));
    sim->weapons().spawn("spear", Quality::Sturdy, 10, 0, std::nullopt, ItemLocation::ground({t.x + 1, t.y}));
    sim->stations().placeStation(StationType::Forge, t.x + 4, t.y, Facing::North);
    c.workPriorities[kHaulingWork] = 2;
    sim->equipment().equipWeapons();
    sim->equipment().haulWeapons(2);
    sim->equipment().maintainWeapons(2);
    EXPECT_FALSE(c.errand.has_value());
  }
  {
    // A worn spear on a rack is fetched to a forge by a hauler.
    const auto sim = smallColony();
    setUp(*sim);
    Colonist& c = sim->colonists()[0];
    const Rack* rack = sim->racks().placeRack(c.tile().x + 2, c.tile().y, Facing::North);
    const double rackId = rack->id;
    const Station* forge = sim->stations().placeStation(StationType::Forge, c.tile().x + 5, c.tile().y, Facing::North);
    const double forgeId = forge->id;
    Item* spear = sim->weapons().spawn("spear", Quality::Sturdy, 10, 0, std::nullopt, ItemLocation::rack(rackId, 0));
    sim->racks().setSlot(rackId, 0, spear->id);
    sim->equipment().maintainWeapons(2);
    ASSERT_EQ(errandItem(c, "weapon-maintain", "weaponId"), spear->id);
    EXPECT_EQ(c.errand->text("leg"), std::optional<std::string>("fetch"));
    Errand errand = *c.errand;
    c.errand.reset();
    sim->equipment().weaponMaintainResolver(c, errand);
    ASSERT_TRUE(c.errand.has_value());
    EXPECT_EQ(c.errand->text("leg"), std::optional<std::string>("deliver"));
    errand = *c.errand;
    c.errand.reset();
    sim->equipment().weaponMaintainResolver(c, errand);
    EXPECT_EQ(spear->location.kind, LocationKind::Station);
    EXPECT_EQ(spear->location.id, forgeId);
    EXPECT_FALSE(sim->racks().rackById(rackId)->slots[0].has_value());
    EXPECT_EQ(sim->weaponCrafting().repairOrders().size(), 1u);
  }
}

TEST(EquipmentSession, DroppingATool) {
  const auto sim = smallColony();
  Colonist& c = sim->colonists()[0];
  sim->tools().equip(*sim->tools().byId(1), c.id);
  c.equipmentTool = "tool";
  EXPECT_EQ(run(*sim, "dropTool", R"({"id":2})"), R"({"message":"nobody holds that tool","ok":false})");
  EXPECT_EQ(run(*sim, "dropTool", R"({"id":1})"), R"({"message":"tool dropped","ok":true})");
  EXPECT_TRUE(sim->tools().byId(1)->location.isGroundAt(c.tile()));
  EXPECT_FALSE(c.equipmentTool.has_value());
}

TEST(EquipmentSession, SavedItemsAreCheckedAndTheirPlacesMended) {
  const auto sim = smallColony();
  const Station& bench = benchNear(*sim);
  const Tile home = sim->homePoint();
  const std::string save = sim->serialize();
  const double colonist = sim->colonists()[0].id;
  const auto tools = [](const std::string& item) { return R"({"nextId":9,"tools":[)" + item + "]}"; };
  const auto tool = [](const std::string& fields) {
    return R"({"id":1,"kind":"tool","type":"stone-axe","quality":"sturdy",)" + fields + "}";
  };
  struct Refused {
    std::string record;
    const char* message;
  };
  const std::vector<Refused> refused = {
      {tools(tool(R"("durability":"x","repairs":0,"maker":null,"location":null)")), "Invalid save: tools.tools[0].durability"},
      {tools(R"({"id":1,"type":"stone-axe","quality":"shiny","durability":3})"), "Invalid save: tools.tools[0].quality"},
      {tools(R"({"id":1,"type":"bow","quality":"crude","durability":3})"), "Invalid save: tools.tools[0].type"},
      {tools(tool(R"("durability":3,"location":{"kind":"rack","id":1,"slot":0})")), "Invalid save: tools.tools[0].location.kind"},
      {tools(tool(R"("durability":3,"repairs":-2)")), "Invalid save: tools.tools[0].repairs"},
  };
  for (const Refused& r : refused) {
    try {
      Simulation::restore(withKey(save, "tools", r.record));
      ADD_FAILURE() << r.record;
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.message, 0), 0u) << e.what();
    }
  }
  // Repairs that are not numbers read as 0, durability below 0 as 0; an item at a missing station, on a
  // missing rack or held by nobody lies at the home point; one held by a colonist shows in its marker.
  const std::string mended = withKey(
      save, "tools",
      tools(tool(R"("durability":-4,"repairs":"many","maker":null,"location":{"kind":"station","id":99})") + "," +
            R"({"id":2,"kind":"tool","type":"stone-pickaxe","quality":"fine","durability":7.5,"repairs":2,"maker":3,"location":{"kind":"equipped","colonist":)" +
            formatJsNumber(colonist) + "}}," +
            R"({"id":3,"kind":"tool","type":"steel-axe","quality":"crude","durability":9,"repairs":0,"maker":null,"location":{"kind":"equipped","colonist":777}})" +
            "," + R"({"id":4,"kind":"tool","type":"steel-axe","quality":"crude","durability":9,"repairs":0,"maker":null,"location":{"kind":"station","id":)" +
            formatJsNumber(bench.id) + "}}"));
  const auto restored = Simulation::restore(withKey(
      mended, "weapons",
      R"({"nextId":3,"weapons":[{"id":1,"type":"bow","quality":"sturdy","durability":20,"location":{"kind":"rack","id":5,"slot":1}}]})"));
  const ItemList& list = restored->tools();
  ASSERT_EQ(list.items().size(), 4u);
  EXPECT_EQ(list.byId(1)->durability, 0);
  EXPECT_EQ(list.byId(1)->repairs, 0);
  EXPECT_TRUE(list.byId(1)->location.isGroundAt(home));
  EXPECT_EQ(list.byId(2)->location.kind, LocationKind::Equipped);
  EXPECT_EQ(restored->colonists()[0].equipmentTool, std::optional<std::string>("tool"));
  EXPECT_TRUE(list.byId(3)->location.isGroundAt(home));
  EXPECT_EQ(list.byId(4)->location.kind, LocationKind::Station);
  EXPECT_TRUE(restored->weapons().byId(1)->location.isGroundAt(home));
  // The save has held items, so nobody is handed a staff on loading: the game goes on as it was saved.
  EXPECT_EQ(restored->weapons().items().size(), 1u);
  EXPECT_EQ(restored->weapons().nextId(), 3);
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

// While a wolf is active no gear is taken to a station: neither a colonist's own worn tool nor a hauler's
// fetch.
TEST(EquipmentSession, MaintenancePausesWhileAWolfIsActive) {
  const auto sim = smallColony();
  const Station& bench = benchNear(*sim);
  (void)bench;
  Colonist& c = sim->colonists()[0];
  Item& axe = *sim->tools().byId(1);
  axe.durability = 3;
  sim->tools().equip(axe, c.id);
  c.equipmentTool = "tool";
  sim->tools().byId(2)->durability = 2;
  bool wolf = true;
  EquipmentLogistics guarded(EquipmentLogistics::Parts{
      sim->world(), sim->pathPlanner(), sim->colonists(), sim->queue(), sim->storage(), sim->stations(), sim->racks(),
      sim->weapons(), sim->tools(), sim->weaponCrafting(), sim->toolCrafting(), [] { return false; }, [&wolf] { return wolf; }});
  for (int level = 1; level <= 3; ++level) guarded.maintainTools(level);
  for (const Colonist& other : sim->colonists()) EXPECT_FALSE(other.errand.has_value());
  wolf = false;
  guarded.maintainTools(2);
  ASSERT_TRUE(c.errand.has_value());
  EXPECT_EQ(c.errand->kind, "tool-maintain");
  EXPECT_EQ(c.errand->text("leg"), std::optional<std::string>("deliver"));
}

// A colonist who dies drops what it held on its tile.
TEST(EquipmentSession, ADeathDropsWhatWasHeld) {
  const auto sim = smallColony();
  Colonist& c = sim->colonists()[0];
  const double id = c.id;
  sim->tools().equip(*sim->tools().byId(1), id);
  c.equipmentTool = "tool";
  const Item* staff = sim->weapons().equippedFor(id);
  ASSERT_NE(staff, nullptr);
  const double staffId = staff->id;
  run(*sim, "setStat", R"({"id":)" + formatJsNumber(id) + R"(,"stat":"hunger","n":1000})");
  run(*sim, "setStat", R"({"id":)" + formatJsNumber(id) + R"(,"stat":"health","n":0})");
  const Tile at = c.tile();
  sim->update(0.1);
  ASSERT_EQ(sim->colonists().size(), 3u);
  EXPECT_TRUE(sim->tools().byId(1)->location.isGroundAt(at));
  EXPECT_TRUE(sim->weapons().byId(staffId)->location.isGroundAt(at));
}

// A colonist without a weapon in a save of a game that has had items (its staff laid down here, as when a
// weapon is at a station for repair or given up) loads without a new staff: the loaded game writes back the
// bytes it was saved with and goes on as the game that was never saved. A save from before items existed
// still gets the starting kit.
TEST(EquipmentSession, ALoadedGameKeepsItsUnarmedColonistsAndItsTools) {
  auto sim = smallColony();
  const double id = sim->colonists().front().id;
  Item* staff = sim->weapons().equippedFor(id);
  ASSERT_NE(staff, nullptr);
  staff->location = ItemLocation::ground(sim->homePoint());
  sim->colonists().front().equipmentWeapon.reset();
  const std::string saved = sim->serialize();
  const auto restored = Simulation::restore(saved);
  EXPECT_EQ(restored->serialize(), saved);
  EXPECT_EQ(restored->weapons().equippedFor(id), nullptr);
  for (int step = 0; step < 300; ++step) {
    sim->update(sim->clock().timestep());
    restored->update(restored->clock().timestep());
  }
  EXPECT_EQ(restored->serialize(), sim->serialize());

  const std::string beforeItems = withKey(withKey(saved, "weapons", R"({"nextId":1,"weapons":[]})"), "tools",
                                          R"({"nextId":1,"tools":[]})");
  const auto legacy = Simulation::restore(beforeItems);
  EXPECT_EQ(legacy->weapons().items().size(), legacy->colonists().size());
  EXPECT_EQ(legacy->tools().items().size(), 4u);
}

}  // namespace
}  // namespace kelmarn
