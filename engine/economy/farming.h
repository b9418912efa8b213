#pragma once
// Farming: 4 × 4 plots of fertile grass that grow grain. The player places a plot; a colonist tills it;
// standing plot orders (sow, harvest, clear) become jobs each step; crops grow with the season, stop in
// winter and wither when winter arrives. Owns the plots, kept in the order they were placed (the order
// the dispatcher offers their jobs in and the order they are saved in). Reads and levels the world under
// a plot when it is tilled; draws from the session generator only for a crop's first harvest job (grain
// 12 … 24, then one draw per step of the harvester's thatch range).
//
// Farm jobs carry the plot's anchor as target and no task; the dispatcher offers them through the farm
// groups ("farm:x,y" for a planned plot, "sow:all", "harvest:all", "clear:all") this component lists.
// Completion handlers never add or remove jobs (the queue is calling them); the next tick does.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/core/random.h"
#include "engine/economy/goods.h"
#include "engine/economy/job_queue.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class PlotState : std::uint8_t { Planned = 0, Tilled, Growing, Mature, Withered };
inline constexpr std::array<std::string_view, 5> kPlotStateNames = {"planned", "tilled", "growing", "mature",
                                                                    "withered"};
enum class PlotOrder : std::uint8_t { Sow = 0, Harvest, Clear };
inline constexpr std::array<std::string_view, 3> kPlotOrderNames = {"sow", "harvest", "clear"};
std::optional<PlotOrder> plotOrderFromName(std::string_view name) noexcept;
// The job type an order leads to: "farm-sow", "farm-harvest", "farm-clear".
std::string_view plotOrderJobType(PlotOrder order) noexcept;

// Growth time at factor 1: ten days of 300 s.
inline constexpr double kGrowthSeconds = 3000;
inline constexpr std::int32_t kPlotSpan = 4;

struct Plot {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t span = kPlotSpan;
  PlotState state = PlotState::Planned;
  double growth = 0;
  double stage = 0;
  std::optional<PlotOrder> order;
  std::optional<double> pendingHarvest;
  std::optional<double> harvestTotal;
  std::optional<double> pendingThatch;

  Tile anchor() const noexcept { return {x, y}; }
  bool covers(std::int32_t tx, std::int32_t ty) const noexcept {
    return tx >= x && ty >= y && tx < x + span && ty < y + span;
  }
};

// The fields of a plot's per-frame row, in order.
inline constexpr std::array<std::string_view, 7> kPlotRowFields = {"x",      "y",           "state",       "stage",
                                                                   "growth", "pendingHarvest", "harvestTotal"};

// The placement preview: the snapped anchor and whether a plot may be placed there.
struct FarmPreview {
  Tile anchor;
  bool ok = false;
};

// A work group of farm jobs, as the dispatcher serves it: its id and its open jobs in plot order.
struct FarmGroup {
  std::string id;
  std::vector<Job*> jobs;
};

// The thatch a harvester of a tier and farming points gets: the tier's low end plus one for each of the
// (high − low) draws above 1 − c, c = min(0.85, max(0.5, points / 3000)).
double rollThatch(SeededRandom& random, double farmingPoints);

class Farming {
 public:
  // Tells the page that a tile's farm look changed (a plot placed, tilled, grown, harvested or removed).
  using OnPlotChange = std::function<void(std::int32_t, std::int32_t)>;
  // A harvest loaded this much of a good into the worker's carry (thatch, then grain), at the anchor.
  using OnYield = std::function<void(const Colonist&, Tile, Good, double)>;
  // The caller's placement test per tile (stockpile tiles, fires, beds).
  using IsBlocked = std::function<bool(std::int32_t, std::int32_t)>;

  Farming(World& world, JobQueue& queue, SeededRandom& random, OnPlotChange onPlotChange, OnYield onYield,
          std::function<double()> growthFactor, std::function<bool()> isWinter);

  const std::vector<Plot>& plots() const noexcept { return plots_; }
  Plot* plotAt(std::int32_t x, std::int32_t y) noexcept;
  const Plot* plotAt(std::int32_t x, std::int32_t y) const noexcept;
  bool isColumnReserved(std::int32_t x, std::int32_t y) const noexcept { return plotAt(x, y) != nullptr; }
  double growingCount() const noexcept;

  bool canPlaceFarm(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked) const;
  // A planned plot with its till job, or null (nothing made) where the check fails.
  const Plot* placeFarm(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked);
  // Outside every plot the tile itself; inside one, its anchor moved one span across the nearest edge
  // (left, right, top, bottom on ties), so new plots tile edge to edge.
  Tile snapFarmAnchor(std::int32_t x, std::int32_t y) const;
  FarmPreview preview(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked) const;

  // Developer: a plot tilled at once (a fresh tilled plot asks to be sown); with a growth 0 … 1 already
  // sown and grown that far (mature at 1); withered, a crop lost to frost. Null where the plot does not fit.
  const Plot* placeTilledFarm(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked, std::optional<double> growth,
                              bool withered);
  // Only a planned plot whose anchor is (x, y): its till job goes (its tiller is released) and the plot.
  bool cancelFarm(std::int32_t x, std::int32_t y);
  // The plot covering the tile, in any state, with its jobs; every tile of it is re-rendered.
  bool removeFarm(std::int32_t x, std::int32_t y);
  bool setPlotOrder(std::int32_t x, std::int32_t y, PlotOrder order);
  // The work panel's cancel of an order's group: holders of that order's jobs on plots carrying it are
  // released and the jobs removed, then the order is cleared from every plot. The number of plots cleared.
  double cancelOrders(PlotOrder order);
  // The winter freeze: growing and mature plots lose their open sow and harvest jobs and wither (order and
  // pending harvest cleared); tilled plots lose their sow jobs, open or claimed, so no plot is sown in
  // winter and the freeze run again after a load changes nothing.
  void freezeCrops();

  // The farm work groups in the dispatcher's order: one per planned plot, then one per order present.
  std::vector<FarmGroup> groups();
  // The completion handler of a farm job type, or null for other types.
  Job::OnComplete handlerFor(std::string_view type);

  // The step "farming".
  void tick(double dt);

  // Per-plot rows for the page, flat, kPlotRowFields.size() numbers a plot in plot order: the state as its
  // index into kPlotStateNames, pending and total harvest −1 for none.
  std::vector<double> rows() const;

  // {"plots": [{x, y, span, state, growth, stage, order, pendingHarvest, harvestTotal, pendingThatch}, …]}.
  void dump(JsonWriter& writer) const;
  // Checks every field: anchors whole tiles with the plot inside the world and overlapping no other,
  // known state and order, growth finite 0 … 1, pending counts whole numbers ≥ 0 or null.
  void restore(const JsonValue& record);

 private:
  void completeTill(Job& job, Colonist& worker);
  // The tilling itself: the square levelled to its anchor's height, small contents cleared, a sow order.
  void till(Plot& plot);
  void completeSow(Job& job, Colonist& worker);
  void completeHarvest(Job& job, Colonist& worker);
  void completeClear(Job& job, Colonist& worker);
  void ensureJob(const Plot& plot, PlotOrder order);
  void changed(const Plot& plot);
  void changedTiles(std::int32_t x, std::int32_t y, std::int32_t span);
  // The not-done job of a type at a plot's anchor.
  Job* jobAt(const Plot& plot, std::string_view type) noexcept;
  Plot* plotByAnchor(std::int32_t x, std::int32_t y) noexcept;

  World& world_;
  JobQueue& queue_;
  SeededRandom& random_;
  OnPlotChange onPlotChange_;
  OnYield onYield_;
  std::function<double()> growthFactor_;
  std::function<bool()> isWinter_;
  std::vector<Plot> plots_;
};

}  // namespace kelmarn
