// Farming inside the Simulation: the commands, the outbox records, the saved record, and a plot waiting
// to be sown when winter comes that continues from a save exactly as the game never saved.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/errors.h"
#include "engine/navigation/world_surface.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

std::string at(Tile t) { return R"("x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y); }

// Whole seconds of steps, counted in steps, so a split run takes exactly the steps of a straight one.
void advance(Simulation& sim, int seconds) {
  for (int i = 0; i < seconds * 30; ++i) sim.update(sim.clock().timestep());
}

// The anchor nearest the home point (ring by ring) where a plot fits and whose tiles can be walked to;
// where the small world has none, a flat walkable square near home is made fertile.
Tile plotSpot(Simulation& sim) {
  const Tile home = sim.homePoint();
  for (std::int32_t r = 3; r < 30; ++r) {
    for (std::int32_t y = home.y - r; y <= home.y + r; ++y) {
      for (std::int32_t x = home.x - r; x <= home.x + r; ++x) {
        if (std::max(std::abs(x - home.x), std::abs(y - home.y)) != r || !sim.world().inBounds(x, y)) continue;
        if (!isWalkable(sim.world(), x, y)) continue;
        if (sim.farming().canPlaceFarm(x, y, [&sim](std::int32_t tx, std::int32_t ty) { return sim.blocksFarm(tx, ty); })) {
          return {x, y};
        }
      }
    }
  }
  for (std::int32_t r = 3; r < 30; ++r) {
    const Tile t{home.x + r, home.y};
    bool flat = sim.world().inBounds(t.x + 3, t.y + 3);
    for (std::int32_t y = t.y; flat && y < t.y + 4; ++y) {
      for (std::int32_t x = t.x; flat && x < t.x + 4; ++x) {
        flat = isWalkable(sim.world(), x, y) && sim.world().getHeight(x, y) == sim.world().getHeight(t.x, t.y) &&
               !sim.blocksFarm(x, y);
      }
    }
    if (!flat) continue;
    for (std::int32_t y = t.y; y < t.y + 4; ++y) {
      for (std::int32_t x = t.x; x < t.x + 4; ++x) sim.world().setMaterial(x, y, Material::FertileGrass);
    }
    return t;
  }
  ADD_FAILURE() << "no room for a plot near home";
  return home;
}

TEST(FarmingSession, CommandsPlaceOrderAndCancel) {
  const auto sim = smallColony();
  const Tile spot = plotSpot(*sim);
  EXPECT_NE(run(*sim, "farmPreview", "{" + at(spot) + "}").find(R"("ok":true)"), std::string::npos);
  sim->outbox().drain();
  EXPECT_NE(run(*sim, "placeFarm", "{" + at(spot) + "}").find(R"("ok":true)"), std::string::npos);
  const std::vector<OutboxEvent> events = sim->outbox().drain();
  ASSERT_EQ(events.size(), 16U);
  EXPECT_EQ(events[0].type, "plotChanged");
  // Inside the new plot the preview snaps across its nearest edge (the left one at the anchor).
  const std::string inside = run(*sim, "farmPreview", "{" + at(spot) + "}");
  EXPECT_NE(inside.find(R"("x":)" + std::to_string(spot.x - 4) + R"(,"y":)" + std::to_string(spot.y)), std::string::npos)
      << inside;
  EXPECT_THROW(run(*sim, "setPlotOrder", "{" + at(spot) + R"(,"order":"plough"})"), CommandError);
  EXPECT_NE(run(*sim, "setPlotOrder", R"({"x":0,"y":0,"order":"sow"})").find(R"("ok":false)"), std::string::npos);
  EXPECT_NE(run(*sim, "cancelGroup", R"({"id":"farm:0,0"})").find(R"("ok":false)"), std::string::npos);
  EXPECT_NE(run(*sim, "cancelGroup", R"({"id":"farm:9999999,1"})").find(R"("ok":false)"), std::string::npos);
  EXPECT_NE(run(*sim, "cancelGroup", R"({"id":"farm:)" + std::to_string(spot.x) + "," + std::to_string(spot.y) + R"("})")
                .find(R"("ok":true)"),
            std::string::npos);
  EXPECT_TRUE(sim->farming().plots().empty());
  EXPECT_TRUE(sim->queue().jobs().empty());
}

TEST(FarmingSession, ASpoiltPlotRecordRefusesTheSave) {
  const auto sim = smallColony();
  const std::string text = sim->serialize();
  const std::string key = R"("farming":{"plots":[]})";
  ASSERT_NE(text.find(key), std::string::npos);
  std::string bad = text;
  bad.replace(bad.find(key), key.size(), R"("farming":{"plots":[{"x":0,"y":0,"state":"growing","growth":2,"stage":0}]})");
  try {
    Simulation::restore(bad);
    ADD_FAILURE() << "restored";
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid save: farming.plots[0].growth must be a number from 0 to 1");
  }
}

// A plot tilled on the last day of fall asks to be sown; winter comes before it is. Saves taken before
// and after the winter start continue to the same bytes as the game never saved, and the plot waits,
// tilled, with no sow job, for spring.
TEST(FarmingSession, APlotWaitingToBeSownContinuesAcrossWinterStart) {
  const auto straight = smallColony();
  run(*straight, "season", R"({"season":"fall","dayInSeason":30})");
  const Tile spot = plotSpot(*straight);
  ASSERT_NE(run(*straight, "placeFarm", "{" + at(spot) + "}").find(R"("ok":true)"), std::string::npos);
  double waited = 0;
  while (straight->farming().plots()[0].state == PlotState::Planned && waited < 200) {
    advance(*straight, 1);
    waited += 1;
  }
  ASSERT_EQ(straight->farming().plots()[0].state, PlotState::Tilled);
  advance(*straight, 1);
  ASSERT_NE(straight->queue().activeJobAt(spot.x, spot.y), nullptr);
  // To the middle of the night, about 30 s before winter; saved before the winter start and again on the
  // first winter day, when colonists are back at work.
  run(*straight, "time", R"({"phase":"night"})");
  ASSERT_EQ(straight->getSeason(), Season::Fall);
  // A wolf about at a save would re-plan at once after the load (its cooldowns are not saved), so the
  // wolves are sent off at both save points, in the straight run and the continued one alike.
  advance(*straight, 20);
  straight->pack().wolves().clear();
  const std::string beforeWinter = straight->serialize();
  advance(*straight, 20);
  ASSERT_EQ(straight->getSeason(), Season::Winter);
  advance(*straight, 250);
  straight->pack().wolves().clear();
  const std::string inWinter = straight->serialize();
  advance(*straight, 100);

  const Plot& plot = straight->farming().plots()[0];
  EXPECT_EQ(plot.state, PlotState::Tilled);
  EXPECT_EQ(plot.order, PlotOrder::Sow);
  EXPECT_EQ(straight->queue().activeJobAt(spot.x, spot.y), nullptr);

  const auto early = Simulation::restore(beforeWinter);
  advance(*early, 20);
  advance(*early, 250);
  early->pack().wolves().clear();
  advance(*early, 100);
  EXPECT_TRUE(early->serialize() == straight->serialize()) << "continued from before the winter start";
  const auto late = Simulation::restore(inWinter);
  advance(*late, 100);
  EXPECT_TRUE(late->serialize() == straight->serialize()) << "continued from a winter day";
}

}  // namespace
}  // namespace kelmarn
