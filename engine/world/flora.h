#pragma once
// Plants through the year: grass greens, dries and goes dormant; flowers bud, bloom and wilt in spring on
// a different 60 % of their tiles each year; mushrooms come up under the trees in fall and rot early in
// winter; berry bushes bear nothing in winter. These cycles are pure functions of the day, the world seed
// and the tile, so each component only remembers the last stage (or year and stage) it applied and, when
// the calendar moves past it, brings every affected tile up to date in one pass over the map.
//
// Owns: the last applied stage of each cycle (not saved; the first tick after loading recomputes it).
// Writes: the flora fields of the world's content records, in place (no version change, no column event).
// Tells: the tiles a pass changed, once per pass, through the repaint callback.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/world/grid.h"

namespace kelmarn {

enum class GrassStage : std::uint8_t { Green = 0, Dry, Dormant };

// The stages of a day (any day number; it is floored first).
GrassStage grassStageOf(double day) noexcept;
FlowerStage flowerStageOf(double day) noexcept;
MushroomStage mushroomStageOf(double day) noexcept;

// A flower's or mushroom's stage and variety (0: none) on a day.
struct PlantState {
  std::uint8_t stage = 0;
  std::uint8_t variety = 0;
  bool operator==(const PlantState&) const = default;
};
PlantState flowerStateAt(double seed, std::int32_t x, std::int32_t y, double day) noexcept;
PlantState mushroomStateAt(double seed, std::int32_t x, std::int32_t y, double day, bool spent) noexcept;

// Flowers show in bud, bloom and wilt; mushrooms while emerging, mature, decaying and spent.
bool flowerStageVisible(std::uint8_t stage) noexcept;
bool mushroomStageVisible(std::uint8_t stage) noexcept;

using DaySource = std::function<double()>;
// The tiles one pass changed, in map order (rows, then columns); called only when there are some.
using RepaintTiles = std::function<void(std::vector<Tile>)>;

// Step "grass". A restored game takes the stage of its first tick as applied without touching a tile, so
// harvested grass saved dormant out of season stays so until the stage next changes.
class GrassCycle {
 public:
  GrassCycle(World& world, DaySource day, RepaintTiles repaint, bool loaded);
  void tick();
  void reset() noexcept { applied_.reset(); }

 private:
  World& world_;
  DaySource day_;
  RepaintTiles repaint_;
  bool loaded_;
  std::optional<GrassStage> applied_;
};

// Step "flowers": keyed by year and stage, so each spring draws its blooming tiles and varieties afresh.
class FlowerCycle {
 public:
  FlowerCycle(World& world, DaySource day, RepaintTiles repaint);
  void tick();
  void reset() noexcept { applied_.reset(); }

 private:
  World& world_;
  DaySource day_;
  RepaintTiles repaint_;
  std::optional<std::pair<double, FlowerStage>> applied_;
};

// Step "mushrooms": the pass into "emerging" first clears every mushroom's spent flag.
class MushroomCycle {
 public:
  MushroomCycle(World& world, DaySource day, RepaintTiles repaint);
  void tick();
  void reset() noexcept { applied_.reset(); }

 private:
  World& world_;
  DaySource day_;
  RepaintTiles repaint_;
  std::optional<std::pair<double, MushroomStage>> applied_;
};

// Step "season": bushes are barren exactly in winter. Entering winter calls onWinterStart (the session
// cancels forage tasks) and then onWinterFreeze (crops freeze). A restored game's first tick sets the
// bushes and runs the freeze (both idempotent) but not the winter start: the forage orders saved in winter
// (decaying mushrooms may be foraged on winter days 1 to 10) survive save and load.
class SeasonWatcher {
 public:
  SeasonWatcher(World& world, std::function<bool()> isWinter, RepaintTiles repaint, std::function<void()> onWinterStart,
                std::function<void()> onWinterFreeze, bool loaded);
  void tick();
  void reset() noexcept { seen_.reset(); }

 private:
  World& world_;
  std::function<bool()> isWinter_;
  RepaintTiles repaint_;
  std::function<void()> onWinterStart_;
  std::function<void()> onWinterFreeze_;
  // Cleared by the first tick: only that tick can be the load's.
  bool loaded_;
  std::optional<bool> seen_;
};

}  // namespace kelmarn
