/*
 * Runs the life of a grain plot as a state machine: planned, tilled, growing, mature or withered,
 * then tilled again. Placing a plot queues its till job; from then on tick turns the order
 * standing on a plot into a job, and that job's completion handler moves the plot to its next
 * state. Plots and jobs are tied together only by the anchor tile, so handlers look the plot up
 * again and return quietly when its state no longer fits. Growth happens in tick alone, and each
 * visible change is reported through onPlotChange_.
 */
#include "engine/economy/farming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/economy/resource_store.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

constexpr double kTillSeconds = 30;
constexpr double kSowSeconds = 30;
constexpr double kHarvestSeconds = 10;
constexpr double kClearSeconds = 10;
constexpr double kGrainLow = 12;
constexpr double kGrainHigh = 24;
// Upper bound that restore accepts for a saved harvest or thatch count.
constexpr double kMaxSavedCount = 1e9;

// Thatch ranges by tier: beginner, novice, skilled, master.
constexpr std::array<std::array<double, 2>, 4> kThatchRange = {{{0, 1}, {1, 4}, {2, 6}, {4, 8}}};

// Null is accepted and counts as not small, so a tile without contents is left alone by till.
bool isSmallContent(const ContentRecord* r) noexcept {
  return r != nullptr && (r->type == ContentKind::Grass || r->type == ContentKind::Mushroom || r->type == ContentKind::Flower);
}

// Quarters of growth become stages 0 to 3: 0.5 gives 2 and 0.8 gives 3. The upper clamp matters at
// growth 1, where the floor would be 4. Stage 3 therefore starts at 0.75, while the plot is still
// growing.
double stageOf(double growth) noexcept { return jsMax(0, jsMin(3, std::floor(growth * 4))); }

std::string anchorKey(const Plot& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A plot back to bare tilled ground after its last harvest or its clearing: no crop, no order.
void resetToTilled(Plot& plot) {
  plot.state = PlotState::Tilled;
  plot.growth = 0;
  plot.stage = 0;
  // With the order gone the plot lies idle until a new sow order is set; only till gives one by
  // itself.
  plot.order.reset();
  // An empty pendingHarvest is what tells completeHarvest to roll a new yield, so a leftover value
  // here would carry over into the next crop.
  plot.pendingHarvest.reset();
  plot.harvestTotal.reset();
  plot.pendingThatch.reset();
}

}  // namespace

// Relies on kPlotOrderNames being in the order of the enum's values, since the index found is cast
// straight to a PlotOrder. The match is exact, and an unknown name gives nullopt.
std::optional<PlotOrder> plotOrderFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kPlotOrderNames.size(); ++i) {
    if (kPlotOrderNames[i] == name) return static_cast<PlotOrder>(i);
  }
  return std::nullopt;
}

std::string_view plotOrderJobType(PlotOrder order) noexcept {
  switch (order) {
    case PlotOrder::Sow: return "farm-sow";
    case PlotOrder::Harvest: return "farm-harvest";
    case PlotOrder::Clear: return "farm-clear";
  }
  // Reached only by a value outside the enum; the switch covers the three orders.
  return "farm-sow";
}

// The tier fixes how many draws are made and the points fix how likely each is to count. With 2100
// points c is 0.7, so a draw above 0.3 adds one; a range of 2 to 6 makes four draws and yields 2
// to 6 thatch. The number of draws depends on the tier alone, whatever their outcome, which keeps
// the generator's sequence reproducible.
double rollThatch(SeededRandom& random, double farmingPoints) {
  const auto& range = kThatchRange[static_cast<std::size_t>(tierOf(farmingPoints))];
  const double c = jsMin(0.85, jsMax(0.5, farmingPoints / 3000));
  double thatch = range[0];
  for (double i = range[0]; i < range[1]; ++i) {
    if (random.next() > 1 - c) thatch += 1;
  }
  return thatch;
}

Farming::Farming(World& world, JobQueue& queue, SeededRandom& random, OnPlotChange onPlotChange, OnYield onYield,
                 std::function<double()> growthFactor, std::function<bool()> isWinter)
    : world_(world), queue_(queue), random_(random), onPlotChange_(std::move(onPlotChange)),
      onYield_(std::move(onYield)), growthFactor_(std::move(growthFactor)), isWinter_(std::move(isWinter)) {}

// Plots do not overlap, so the first one covering the tile is the only one. The pointer goes into
// plots_ and must not be kept across adding or removing a plot.
Plot* Farming::plotAt(std::int32_t x, std::int32_t y) noexcept {
  for (Plot& p : plots_) {
    if (p.covers(x, y)) return &p;
  }
  return nullptr;
}

const Plot* Farming::plotAt(std::int32_t x, std::int32_t y) const noexcept {
  for (const Plot& p : plots_) {
    if (p.covers(x, y)) return &p;
  }
  return nullptr;
}

// Matches the anchor tile only, unlike plotAt: another tile of the same plot gives null. Job
// targets are anchors, so the completion handlers use this lookup.
Plot* Farming::plotByAnchor(std::int32_t x, std::int32_t y) noexcept {
  for (Plot& p : plots_) {
    if (p.x == x && p.y == y) return &p;
  }
  return nullptr;
}

double Farming::growingCount() const noexcept {
  double n = 0;
  for (const Plot& p : plots_) n += p.state == PlotState::Growing ? 1 : 0;
  return n;
}

bool Farming::canPlaceFarm(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked) const {
  // Checking two opposite corners is enough for the whole square; it also comes before any world
  // read, so the loop stays in bounds.
  if (!world_.inBounds(x, y) || !world_.inBounds(x + kPlotSpan - 1, y + kPlotSpan - 1)) return false;
  const int height = world_.getHeight(x, y);
  for (std::int32_t ty = y; ty < y + kPlotSpan; ++ty) {
    for (std::int32_t tx = x; tx < x + kPlotSpan; ++tx) {
      if (plotAt(tx, ty) != nullptr) return false;
      // The ground must already be level when a plot is placed; till levels again later because
      // heights may change before the tiller is done.
      if (world_.getHeight(tx, ty) != height) return false;
      if (world_.getMaterial(tx, ty) != Material::FertileGrass) return false;
      // An empty isBlocked means the caller has no further objections.
      if (isBlocked && isBlocked(tx, ty)) return false;
    }
  }
  return true;
}

// The world itself is left untouched until the till job completes. The returned pointer goes into
// plots_ and holds only until the next plot is added or removed.
const Plot* Farming::placeFarm(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked) {
  if (!canPlaceFarm(x, y, isBlocked)) return nullptr;
  Plot plot;
  plot.x = x;
  plot.y = y;
  plots_.push_back(plot);
  NewJob job;
  job.type = "farm";
  job.target = {x, y};
  job.workDuration = kTillSeconds;
  job.skill = Skill::Farming;
  job.onComplete = handlerFor(job.type);
  queue_.addJob(std::move(job));
  changedTiles(x, y, kPlotSpan);
  return &plots_.back();
}

// For a plot at (8, 8) and the tile (9, 10) the distances are left 1, right 2, top 2 and bottom 1.
// Left and bottom tie, left comes first, and the result is (4, 8). The result may lie outside the
// world or on another plot, which is why preview still runs canPlaceFarm on it.
Tile Farming::snapFarmAnchor(std::int32_t x, std::int32_t y) const {
  const Plot* p = plotAt(x, y);
  if (p == nullptr) return {x, y};
  // Distances to the left, right, top and bottom edges; the first smallest wins.
  const std::array<std::int32_t, 4> distance = {x - p->x, p->x + p->span - 1 - x, y - p->y, p->y + p->span - 1 - y};
  const std::array<Tile, 4> across = {Tile{p->x - p->span, p->y}, Tile{p->x + p->span, p->y}, Tile{p->x, p->y - p->span},
                                      Tile{p->x, p->y + p->span}};
  std::size_t best = 0;
  for (std::size_t i = 1; i < distance.size(); ++i) {
    // The strict comparison makes the earlier side win a tie.
    if (distance[i] < distance[best]) best = i;
  }
  return across[best];
}

FarmPreview Farming::preview(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked) const {
  const Tile anchor = snapFarmAnchor(x, y);
  return {anchor, canPlaceFarm(anchor.x, anchor.y, isBlocked)};
}

// Returns the job whether open or held by a worker; callers that want only open ones test the
// state themselves. The type check keeps a different job on the same tile from being taken for
// this one.
Job* Farming::jobAt(const Plot& plot, std::string_view type) noexcept {
  Job* job = queue_.activeJobAt(plot.x, plot.y);
  return job != nullptr && job->type == type ? job : nullptr;
}

bool Farming::cancelFarm(std::int32_t x, std::int32_t y) {
  Plot* plot = plotByAnchor(x, y);
  if (plot == nullptr || plot->state != PlotState::Planned) return false;
  // Removing the job releases its tiller first (the queue's release hook).
  if (Job* till = jobAt(*plot, "farm")) queue_.removeJob(till->id);
  std::erase_if(plots_, [x, y](const Plot& p) { return p.x == x && p.y == y; });
  changedTiles(x, y, kPlotSpan);
  return true;
}

bool Farming::removeFarm(std::int32_t x, std::int32_t y) {
  const Plot* plot = plotAt(x, y);
  if (plot == nullptr) return false;
  // The copy is needed because the erase below leaves the pointer invalid, while the anchor and
  // span are still used after it.
  const Plot gone = *plot;
  // Only a farm job is removed; any other active job on the anchor tile stays in the queue.
  if (Job* job = queue_.activeJobAt(gone.x, gone.y); job != nullptr && isFarmJob(job->type)) queue_.removeJob(job->id);
  std::erase_if(plots_, [&gone](const Plot& p) { return p.x == gone.x && p.y == gone.y; });
  changedTiles(gone.x, gone.y, gone.span);
  return true;
}

// The order is stored whatever the plot's state, and tick acts on it only in the matching one: sow
// when tilled, harvest when mature, clear when withered. A harvest order given to a growing plot
// thus waits until it is ripe.
bool Farming::setPlotOrder(std::int32_t x, std::int32_t y, PlotOrder order) {
  Plot* plot = plotAt(x, y);
  if (plot == nullptr) return false;
  plot->order = order;
  changed(*plot);
  return true;
}

double Farming::cancelOrders(PlotOrder order) {
  const std::string_view type = plotOrderJobType(order);
  double cleared = 0;
  for (Plot& plot : plots_) {
    if (plot.order != order) continue;
    // A held job's worker is released before the job goes.
    if (Job* job = jobAt(plot, type)) queue_.removeJob(job->id);
    plot.order.reset();
    cleared += 1;
    changed(plot);
  }
  return cleared;
}

void Farming::freezeCrops() {
  for (Plot& plot : plots_) {
    if (plot.state == PlotState::Growing || plot.state == PlotState::Mature) {
      Job* job = queue_.activeJobAt(plot.x, plot.y);
      // A job already held by a worker is left to finish. It does no harm to the withered plot,
      // because completeSow wants a tilled plot and completeHarvest a mature one. Until it ends,
      // ensureJob adds no clear job there.
      if (job != nullptr && job->state == JobState::Open && (job->type == "farm-sow" || job->type == "farm-harvest")) {
        queue_.removeJob(job->id);
      }
      // Growth and stage keep their values, so the withered crop still shows how far it had grown.
      // What was left of a half-carried harvest is lost with the fields below.
      plot.state = PlotState::Withered;
      plot.order.reset();
      plot.pendingHarvest.reset();
      plot.harvestTotal.reset();
      plot.pendingThatch.reset();
      changed(plot);
    } else if (plot.state == PlotState::Tilled) {
      // A late-fall sow job would sow the plot in winter, and a load (which freezes again) would then
      // wither it where the straight game does not: the job goes, held or not; the order waits for spring.
      if (Job* sow = jobAt(plot, "farm-sow")) queue_.removeJob(sow->id);
    }
  }
}

// A group is listed even when its job list is empty, for example while the only job is held by a
// worker. The pointers belong to the queue and are good only as long as their jobs stay in it.
std::vector<FarmGroup> Farming::groups() {
  std::vector<FarmGroup> out;
  for (const Plot& plot : plots_) {
    if (plot.state != PlotState::Planned) continue;
    FarmGroup group{"farm:" + anchorKey(plot), {}};
    Job* till = jobAt(plot, "farm");
    if (till != nullptr && till->state == JobState::Open) group.jobs.push_back(till);
    out.push_back(std::move(group));
  }
  for (std::size_t o = 0; o < kPlotOrderNames.size(); ++o) {
    const auto order = static_cast<PlotOrder>(o);
    bool present = false;
    FarmGroup group{std::string(kPlotOrderNames[o]) + ":all", {}};
    for (const Plot& plot : plots_) {
      if (plot.order != order) continue;
      // Set before looking for a job, so the group appears as soon as one plot carries the order,
      // even if no job exists yet.
      present = true;
      Job* job = jobAt(plot, plotOrderJobType(order));
      if (job != nullptr && job->state == JobState::Open) group.jobs.push_back(job);
    }
    if (present) out.push_back(std::move(group));
  }
  return out;
}

Job::OnComplete Farming::handlerFor(std::string_view type) {
  using Member = void (Farming::*)(Job&, Colonist&);
  Member member = nullptr;
  if (type == "farm") member = &Farming::completeTill;
  else if (type == "farm-sow") member = &Farming::completeSow;
  else if (type == "farm-harvest") member = &Farming::completeHarvest;
  else if (type == "farm-clear") member = &Farming::completeClear;
  if (member == nullptr) return nullptr;
  // The handler captures this, so the Farming object must stay at its address and outlive the jobs
  // that hold one.
  return [this, member](Job& job, Colonist& worker) { (this->*member)(job, worker); };
}

void Farming::completeTill(Job& job, Colonist&) {
  const Tile anchor = job.target;
  Plot* plot = plotByAnchor(anchor.x, anchor.y);
  // A plot past the planned state is left alone; tilling it again would wipe its crop and set a
  // new sow order.
  if (plot != nullptr && plot->state != PlotState::Planned) return;
  if (plot == nullptr) {
    // A till job whose plot went missing makes the plot again, where the square still fits.
    if (!world_.inBounds(anchor.x, anchor.y) || !world_.inBounds(anchor.x + kPlotSpan - 1, anchor.y + kPlotSpan - 1)) return;
    // Only overlap is tested here, not material, height or the caller's blocked tiles; till then
    // levels the square.
    for (std::int32_t ty = anchor.y; ty < anchor.y + kPlotSpan; ++ty) {
      for (std::int32_t tx = anchor.x; tx < anchor.x + kPlotSpan; ++tx) {
        if (plotAt(tx, ty) != nullptr) return;
      }
    }
    Plot made;
    made.x = anchor.x;
    made.y = anchor.y;
    plots_.push_back(made);
    plot = &plots_.back();
  }
  till(*plot);
}

void Farming::till(Plot& plot) {
  // Read before the loop, so all tiles are levelled to one value and the anchor tile itself does
  // not change.
  const int height = world_.getHeight(plot.x, plot.y);
  for (std::int32_t ty = plot.y; ty < plot.y + plot.span; ++ty) {
    for (std::int32_t tx = plot.x; tx < plot.x + plot.span; ++tx) {
      if (world_.getHeight(tx, ty) != height) world_.setHeight(tx, ty, height);
      // Only grass, mushrooms and flowers are removed; other contents stay on the tile.
      if (isSmallContent(world_.getContents(tx, ty))) world_.setContents(tx, ty, std::nullopt);
    }
  }
  plot.state = PlotState::Tilled;
  plot.growth = 0;
  plot.stage = 0;
  // A freshly tilled plot asks to be sown at once.
  plot.order = PlotOrder::Sow;
  changedTiles(plot.x, plot.y, plot.span);
}

const Plot* Farming::placeTilledFarm(std::int32_t x, std::int32_t y, const IsBlocked& isBlocked,
                                     std::optional<double> growth, bool withered) {
  const Plot* placed = placeFarm(x, y, isBlocked);
  if (placed == nullptr) return nullptr;
  Plot* plot = plotByAnchor(placed->x, placed->y);
  // placeFarm has queued a till job that is no longer needed. It must go before the plot moves on,
  // or it would occupy the anchor and ensureJob would not add the sow job.
  if (Job* job = jobAt(*plot, "farm")) queue_.removeJob(job->id);
  till(*plot);
  // Without a growth or a withered flag the plot stays as till left it, with its sow order.
  if (!growth && !withered) return plot;
  // Growth is clamped to 0 … 1, and a withered plot without a given growth gets 0. A growth of 0.6
  // makes a growing plot at stage 2, and 1 makes a mature one.
  const double g = jsMax(0, jsMin(1, growth.value_or(0)));
  plot->order.reset();
  plot->growth = g;
  plot->state = withered ? PlotState::Withered : g >= 1 ? PlotState::Mature : PlotState::Growing;
  plot->stage = plot->state == PlotState::Mature ? 3 : stageOf(g);
  changed(*plot);
  return plot;
}

void Farming::completeSow(Job& job, Colonist&) {
  Plot* plot = plotByAnchor(job.target.x, job.target.y);
  if (plot == nullptr || plot->state != PlotState::Tilled) return;
  plot->state = PlotState::Growing;
  plot->growth = 0;
  plot->stage = 0;
  // The order is fulfilled; left in place it would keep the growing plot listed under "sow:all".
  plot->order.reset();
  changed(*plot);
}

// One harvest may take several trips. If 20 grain is rolled and the worker can load 12, 8 stays
// pending, harvestTotal remains 20, and the plot stays mature with its order. A later tick then
// adds another harvest job, and only the trip that empties both goods returns the plot to tilled.
void Farming::completeHarvest(Job& job, Colonist& worker) {
  Plot* plot = plotByAnchor(job.target.x, job.target.y);
  if (plot == nullptr || plot->state != PlotState::Mature) return;
  const Tile anchor = plot->anchor();
  // The yield is rolled on the first trip only, so later trips share out the same amount, and the
  // thatch depends on the first harvester's points. Grain is drawn before thatch; swapping them
  // would change the results for a given seed.
  if (!plot->pendingHarvest) {
    const double grain = randomInt(random_, kGrainLow, kGrainHigh);
    plot->pendingHarvest = grain;
    plot->harvestTotal = grain;
    plot->pendingThatch = rollThatch(random_, worker.skills[static_cast<std::size_t>(Skill::Farming)]);
  }
  const double thatch = loadIntoCarry(worker.carry, Good::Thatch, plot->pendingThatch.value_or(0));
  // Also turns a missing thatch count into a number, as with a restored plot that has pending
  // grain but null thatch, so the test below can read it.
  plot->pendingThatch = plot->pendingThatch.value_or(0) - thatch;
  if (thatch > 0 && onYield_) onYield_(worker, anchor, Good::Thatch, thatch);
  const double grain = loadIntoCarry(worker.carry, Good::Grain, *plot->pendingHarvest);
  plot->pendingHarvest = *plot->pendingHarvest - grain;
  if (grain > 0 && onYield_) onYield_(worker, anchor, Good::Grain, grain);
  if (*plot->pendingHarvest <= 0 && *plot->pendingThatch <= 0) {
    resetToTilled(*plot);
  }
  changed(*plot);
}

void Farming::completeClear(Job& job, Colonist&) {
  Plot* plot = plotByAnchor(job.target.x, job.target.y);
  if (plot == nullptr || plot->state != PlotState::Withered) return;
  resetToTilled(*plot);
  changed(*plot);
}

void Farming::ensureJob(const Plot& plot, PlotOrder order) {
  // Any active job on the anchor blocks a new one, open or held and of whatever type. This makes
  // it fine to call every step: a standing order leads to one job at a time.
  if (queue_.activeJobAt(plot.x, plot.y) != nullptr) return;
  NewJob job;
  job.type = std::string(plotOrderJobType(order));
  job.target = plot.anchor();
  job.skill = Skill::Farming;
  switch (order) {
    case PlotOrder::Sow: job.workDuration = kSowSeconds; break;
    case PlotOrder::Harvest:
      job.workDuration = kHarvestSeconds;
      job.access = firstAccessTile(world_, plot.x, plot.y);
      break;
    case PlotOrder::Clear: job.workDuration = kClearSeconds; break;
  }
  job.onComplete = handlerFor(job.type);
  queue_.addJob(std::move(job));
}

// Each plot takes one branch per step, so a plot that ripens now gets its harvest job in the next
// step at the earliest.
void Farming::tick(double dt) {
  const bool winter = isWinter_();
  // Plots are visited by index: ensuring a job never adds or removes a plot.
  for (Plot& plot : plots_) {
    switch (plot.state) {
      // The till job was queued when the plot was placed, so there is nothing to add here.
      case PlotState::Planned: break;
      case PlotState::Tilled:
        // In winter the sow order stays on the plot and leads to a job once the season has
        // changed.
        if (plot.order == PlotOrder::Sow && !winter) ensureJob(plot, PlotOrder::Sow);
        break;
      case PlotState::Growing: {
        // At factor 1 a step of 30 s adds 30 / 3000 = 0.01. The cap at 1 keeps growth within the
        // range restore accepts.
        plot.growth = jsMin(1, plot.growth + dt / kGrowthSeconds * growthFactor_());
        if (plot.growth >= 1) {
          plot.state = PlotState::Mature;
          plot.stage = 3;
          changed(plot);
        } else if (stageOf(plot.growth) != plot.stage) {
          // The change is reported only when a quarter is crossed, at 0.25, 0.5 and 0.75, and not
          // for the small growth of each step.
          plot.stage = stageOf(plot.growth);
          changed(plot);
        }
        break;
      }
      case PlotState::Mature:
        if (plot.order == PlotOrder::Harvest) ensureJob(plot, PlotOrder::Harvest);
        break;
      case PlotState::Withered:
        if (plot.order == PlotOrder::Clear) ensureJob(plot, PlotOrder::Clear);
        break;
    }
  }
}

// Reports the anchor tile alone, for changes of the crop or order; changedTiles reports the whole
// square when plots appear, are tilled or go.
void Farming::changed(const Plot& plot) {
  if (onPlotChange_) onPlotChange_(plot.x, plot.y);
}

void Farming::changedTiles(std::int32_t x, std::int32_t y, std::int32_t span) {
  if (!onPlotChange_) return;
  for (std::int32_t ty = y; ty < y + span; ++ty) {
    for (std::int32_t tx = x; tx < x + span; ++tx) onPlotChange_(tx, ty);
  }
}

std::vector<double> Farming::rows() const {
  std::vector<double> out;
  out.reserve(plots_.size() * kPlotRowFields.size());
  for (const Plot& p : plots_) {
    // The values must stay in the order of kPlotRowFields. −1 cannot be mistaken for a count,
    // since pending and total harvest do not go below 0.
    out.insert(out.end(), {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.state), p.stage,
                           p.growth, p.pendingHarvest.value_or(-1), p.harvestTotal.value_or(-1)});
  }
  return out;
}

void Farming::dump(JsonWriter& w) const {
  const auto optional = [&w](std::string_view key, const std::optional<double>& v) {
    w.key(key);
    if (v) {
      w.number(*v);
    } else {
      w.null();
    }
  };
  w.beginObject();
  w.key("plots").beginArray();
  for (const Plot& p : plots_) {
    w.beginObject();
    w.key("x").number(p.x).key("y").number(p.y).key("span").number(p.span);
    // State and order are written by name, and restore looks the same names up again, so renaming
    // one makes older saves unreadable.
    w.key("state").string(kPlotStateNames[static_cast<std::size_t>(p.state)]);
    w.key("growth").number(p.growth).key("stage").number(p.stage);
    w.key("order");
    if (p.order) {
      w.string(kPlotOrderNames[static_cast<std::size_t>(*p.order)]);
    } else {
      w.null();
    }
    optional("pendingHarvest", p.pendingHarvest);
    optional("harvestTotal", p.harvestTotal);
    optional("pendingThatch", p.pendingThatch);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void Farming::restore(const JsonValue& record) {
  // The old plots go first, so a null record, one without "plots" or one that fails a check leaves
  // the farm empty.
  plots_.clear();
  if (record.isNull()) return;
  saved::object(record, "farming");
  const JsonValue* list = record.find("plots");
  if (list == nullptr) return;
  const std::vector<JsonValue>& items = saved::array(*list, "farming.plots").items();
  // Static so that the reference returned by field stays valid; an absent field then reads the
  // same as null.
  static const JsonValue kMissing;
  const auto field = [](const JsonValue& item, std::string_view name) -> const JsonValue& {
    const JsonValue* v = item.find(name);
    return v != nullptr ? *v : kMissing;
  };
  // The index found is cast to the enum by the callers, so each name table must follow its enum's
  // order. A value that is not a string fails just like an unknown name, and the error lists the
  // allowed ones.
  const auto name = [](const JsonValue& v, const std::string& at, const auto& names) -> std::size_t {
    if (v.isString()) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == v.string()) return i;
      }
    }
    std::string list;
    for (const std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    throw GameError("Invalid save: " + at + " must be one of " + list);
  };
  const auto count = [&field](const JsonValue& item, std::string_view key, const std::string& at) -> std::optional<double> {
    const JsonValue& v = field(item, key);
    // Null is kept apart from 0: with no count the next harvest rolls a yield, while 0 means it
    // was rolled and has been carried off.
    if (v.isNull()) return std::nullopt;
    return saved::wholeNumber(v, at + "." + std::string(key), 0, kMaxSavedCount);
  };
  std::vector<Plot> plots;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string at = "farming.plots[" + std::to_string(i) + "]";
    const JsonValue& item = saved::object(items[i], at);
    Plot p;
    const JsonValue& span = field(item, "span");
    // An absent span is accepted and leaves the default of 4; any other value is refused.
    if (!span.isNull() && !(span.isNumber() && span.number() == kPlotSpan)) {
      throw GameError("Invalid save: " + at + ".span must be 4");
    }
    // The upper limit keeps the far edge inside: in a world 64 wide the last anchor is 60,
    // covering 60 to 63.
    p.x = static_cast<std::int32_t>(saved::wholeNumber(field(item, "x"), at + ".x", 0, world_.width() - kPlotSpan));
    p.y = static_cast<std::int32_t>(saved::wholeNumber(field(item, "y"), at + ".y", 0, world_.height() - kPlotSpan));
    p.state = static_cast<PlotState>(name(field(item, "state"), at + ".state", kPlotStateNames));
    p.growth = saved::number(field(item, "growth"), at + ".growth", 0, 1);
    p.stage = saved::wholeNumber(field(item, "stage"), at + ".stage", 0, 3);
    const JsonValue& order = field(item, "order");
    if (!order.isNull()) p.order = static_cast<PlotOrder>(name(order, at + ".order", kPlotOrderNames));
    p.pendingHarvest = count(item, "pendingHarvest", at);
    p.harvestTotal = count(item, "harvestTotal", at);
    p.pendingThatch = count(item, "pendingThatch", at);
    for (const Plot& other : plots) {
      // Two squares of 4 overlap exactly when their anchors differ by less than 4 on both axes:
      // (0, 0) and (3, 3) overlap, while (0, 0) and (4, 0) only touch.
      if (std::abs(other.x - p.x) < kPlotSpan && std::abs(other.y - p.y) < kPlotSpan) {
        throw GameError("Invalid save: " + at + " must not overlap another plot");
      }
    }
    plots.push_back(p);
  }
  // The list is taken over only after each record has passed, so a failing save never leaves half
  // of its plots behind. No jobs are added and no change is reported here.
  plots_ = std::move(plots);
}

}  // namespace kelmarn
