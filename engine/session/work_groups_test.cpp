// The work panel's rows: one record per work group of each kind, in the player's order, with the counts
// and missing inputs the page words, and the tiles each row highlights.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/session/simulation.h"
#include "engine/session/work_groups.h"

namespace kelmarn {
namespace {

std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

std::string tileText(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

const JsonValue* rowWithId(const JsonValue& rows, std::string_view id) {
  for (const JsonValue& row : rows.items()) {
    if (row.find("id")->string() == id) return &row;
  }
  return nullptr;
}

// A planned plot placed on the first tile near home where one fits.
Tile placePlot(Simulation& sim) {
  const Tile home = sim.homePoint();
  for (std::int32_t r = 4; r < 28; ++r) {
    for (std::int32_t dx = -r; dx <= r; ++dx) {
      const Tile t{home.x + dx, home.y + r};
      if (!sim.world().inBounds(t.x, t.y)) continue;
      const std::string answer = run(sim, "placeFarm", R"({"x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y) + "}");
      if (answer.find(R"("ok":true)") != std::string::npos) return t;
    }
  }
  ADD_FAILURE() << "no plot fits near home";
  return home;
}

TEST(WorkGroups, OneRowOfEachKindInThePlayersOrder) {
  const auto sim = Simulation::newGame({.seed = 12345, .width = 64, .height = 64});
  const Tile home = sim->homePoint();
  const double versionBefore = workGroupsVersion(*sim);

  // A forage task of three tiles.
  const std::string forage = tileText(home.x + 1, home.y - 6) + ";" + tileText(home.x + 2, home.y - 6) + ";" +
                             tileText(home.x + 3, home.y - 6);
  run(*sim, "addTestJobs", R"({"type":"forage","tiles":")" + forage + R"(","yield":1})");
  // A timber order with no wood stored, a wall drag of several tiles, a planned plot, a ripe plot ordered in.
  run(*sim, "addMaterialOrder", R"({"recipe":"TIMBER","count":5})");
  std::string wallTiles;
  for (std::int32_t i = 0; i < 6; ++i) wallTiles += (i ? ";" : "") + tileText(home.x - 3 + i, home.y - 9);
  const std::string walls = run(*sim, "placeRun", R"({"kind":"wall","tiles":")" + wallTiles + R"("})");
  const Tile planned = placePlot(*sim);
  const Tile ripe = placePlot(*sim);
  Plot* plot = sim->farming().plotAt(ripe.x, ripe.y);
  ASSERT_NE(plot, nullptr);
  plot->state = PlotState::Mature;
  run(*sim, "setPlotOrder", R"({"x":)" + std::to_string(ripe.x) + R"(,"y":)" + std::to_string(ripe.y) + R"(,"order":"harvest"})");
  EXPECT_GT(workGroupsVersion(*sim), versionBefore);

  const JsonValue rows = parseJson(workGroupsJson(*sim));
  const JsonValue* task = rowWithId(rows, "1");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->find("kind")->string(), "task");
  EXPECT_EQ(task->find("type")->string(), "forage");
  EXPECT_EQ(task->find("remaining")->number(), 3);
  EXPECT_FALSE(task->find("unreachable")->boolean());

  const JsonValue* timber = rowWithId(rows, "2");
  ASSERT_NE(timber, nullptr);
  EXPECT_EQ(timber->find("kind")->string(), "material");
  EXPECT_EQ(timber->find("recipe")->string(), "TIMBER");
  EXPECT_EQ(timber->find("requested")->number(), 5);
  EXPECT_EQ(timber->find("made")->number(), 0);
  const double wood = sim->storage().amountOf(Good::Wood);
  if (wood < 1) {
    ASSERT_EQ(timber->find("missing")->items().size(), 1u);
    EXPECT_EQ(timber->find("missing")->items()[0].find("good")->string(), "wood");
    EXPECT_EQ(timber->find("missing")->items()[0].find("qty")->number(), 1 - wood);
  }

  const JsonValue* build = rowWithId(rows, "build:group:1");
  ASSERT_NE(build, nullptr) << walls;
  EXPECT_EQ(build->find("structure")->string(), "wall");
  EXPECT_TRUE(build->find("grouped")->boolean());
  EXPECT_GE(build->find("tiles")->number(), 1);
  ASSERT_FALSE(build->find("missing")->items().empty());
  EXPECT_GT(build->find("missing")->items()[0].find("qty")->number(), 0);
  EXPECT_FALSE(build->find("building")->boolean());

  const JsonValue* till = rowWithId(rows, "farm:" + tileText(planned.x, planned.y));
  ASSERT_NE(till, nullptr);
  EXPECT_EQ(till->find("kind")->string(), "plot");
  EXPECT_FALSE(till->find("tilling")->boolean());
  const JsonValue* harvest = rowWithId(rows, "harvest:all");
  ASSERT_NE(harvest, nullptr);
  EXPECT_EQ(harvest->find("plots")->number(), 1);

  // Built order: tasks, then building groups, then plots and farm orders. The player's order comes first.
  EXPECT_EQ(rows.items().front().find("id")->string(), "1");
  run(*sim, "setGroupOrder", R"({"ids":"harvest:all,build:group:1,2"})");
  const JsonValue ordered = parseJson(workGroupsJson(*sim));
  ASSERT_EQ(ordered.items().size(), rows.items().size());
  EXPECT_EQ(ordered.items()[0].find("id")->string(), "harvest:all");
  EXPECT_EQ(ordered.items()[1].find("id")->string(), "build:group:1");
  EXPECT_EQ(ordered.items()[2].find("id")->string(), "2");
  EXPECT_EQ(ordered.items()[3].find("id")->string(), "1");

  // The tiles each row highlights.
  EXPECT_EQ(parseJson(workGroupTilesJson(*sim, "1")).items().size(), 3u);
  EXPECT_EQ(parseJson(workGroupTilesJson(*sim, "harvest:all")).items().size(), 16u);
  EXPECT_EQ(parseJson(workGroupTilesJson(*sim, "build:group:1")).items().size(),
            static_cast<std::size_t>(build->find("tiles")->number()));
  EXPECT_TRUE(parseJson(workGroupTilesJson(*sim, "build:group:99")).items().empty());

  // Cancelling the timber order by its order id takes its row away for good; a done task leaves no row.
  run(*sim, "cancelMaterialOrder", R"({"id":)" + formatJsNumber(timber->find("orderId")->number()) + "}");
  for (int i = 0; i < 30; ++i) sim->update(sim->clock().timestep());
  EXPECT_EQ(rowWithId(parseJson(workGroupsJson(*sim)), "2"), nullptr);
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

TEST(WorkGroups, ATaskWalledOffIsUnreachableUntilTheWorldChanges) {
  const auto sim = Simulation::newGame({.seed = 12345, .width = 64, .height = 64});
  const Tile home = sim->homePoint();
  // A tall pillar: its top is a tile nobody can climb to.
  const Tile top{home.x + 5, home.y + 5};
  const auto ground = sim->world().getHeight(top.x, top.y);
  sim->world().setHeight(top.x, top.y, ground + 12);
  run(*sim, "addTestJobs", R"({"type":"forage","tiles":")" + tileText(top.x, top.y) + R"(","yield":1})");
  for (int i = 0; i < 60; ++i) sim->update(sim->clock().timestep());
  const JsonValue rows = parseJson(workGroupsJson(*sim));
  const JsonValue* task = rowWithId(rows, "1");
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->find("unreachable")->boolean());
  // The world changes: the memo no longer holds.
  sim->world().setHeight(top.x, top.y, ground);
  EXPECT_FALSE(rowWithId(parseJson(workGroupsJson(*sim)), "1")->find("unreachable")->boolean());
}

}  // namespace
}  // namespace kelmarn
