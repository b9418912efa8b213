#pragma once
// Ground wear: where colonists walk often the grass thins, the soil darkens and walking gets faster. Each
// step onto a bare, walkable tile adds one unit of wear (up to 160); wear fades by one unit every 100 s of
// game time. A tile's wear falls into one of four bands, and only band changes are reported, so the page
// repaints a tile a handful of times however much it is walked.
//
// Wear is kept as the value at the last touch and the time of that touch, so fading costs nothing until a
// tile is looked at; every answer (wearAt, bandAt, speedFactorAt) uses the wear faded to now. The step
// "wearFade" brings stored bands up to date at most 64 tiles at a time, round robin over the tracked tiles.
//
// Owns: the tracked tiles (saved under `wear`), the per-tile band byte the page reads as a view.
// Reads: the world's floors and the walkability test it is given; listens to column changes.
// Tells: band changes through onWearBand.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/navigation/path_following.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class WearBand : std::uint8_t { Pristine = 0, Trodden, Worn, Hardpacked };
inline constexpr std::array<std::string_view, 4> kWearBandNames = {"pristine", "trodden", "worn", "hardpacked"};

inline constexpr double kWearCap = 160;
inline constexpr double kWearFadePerSecond = 0.01;
inline constexpr std::int32_t kWearTilesPerTick = 64;

WearBand wearBandOf(double wear) noexcept;
// Walking speed on bare ground of the band: pristine is the bare-ground factor 13/18.
double wearSpeedFactor(WearBand band) noexcept;

struct WornTile {
  std::int32_t x = 0;
  std::int32_t y = 0;
  WearBand band = WearBand::Pristine;
};

class GroundWear final : public WornGround {
 public:
  using TimeSource = std::function<double()>;
  using Walkable = std::function<bool(std::int32_t x, std::int32_t y)>;
  using BandReport = std::function<void(std::int32_t x, std::int32_t y, WearBand band)>;

  GroundWear(World& world, TimeSource now, Walkable walkable, BandReport onWearBand);
  ~GroundWear() override;
  GroundWear(const GroundWear&) = delete;
  GroundWear& operator=(const GroundWear&) = delete;

  // A walker stepped onto the tile. Tiles outside the grid, floored or not walkable are ignored.
  void touch(std::int32_t x, std::int32_t y) override;
  // Step "wearFade".
  void tick();

  double wearAt(std::int32_t x, std::int32_t y) const noexcept;
  WearBand bandAt(std::int32_t x, std::int32_t y) const noexcept { return wearBandOf(wearAt(x, y)); }
  double speedFactorAt(std::int32_t x, std::int32_t y) const noexcept override {
    return wearSpeedFactor(bandAt(x, y));
  }
  // Every tracked tile whose current band is not pristine, sorted by y, then x.
  std::vector<WornTile> wornOverlayTiles() const;
  std::size_t trackedCount() const noexcept { return tiles_.size(); }
  // Tiles the last tick looked at (never more than kWearTilesPerTick).
  std::int32_t lastTickEvaluated() const noexcept { return lastTickEvaluated_; }

  // The band last reported for each tile (0–3, indexed y × width + x), for the page's view.
  const std::vector<std::uint8_t>& bands() const noexcept { return bands_; }

  // {"tiles":[{"x","y","value","stamp"}]}: tracked, bare, walkable tiles with current wear above 0, sorted
  // by y, then x, with the stored value and stamp.
  void dump(JsonWriter& writer) const;
  // Replaces everything with the saved tiles. Tiles outside the grid, floored or not walkable are skipped;
  // bands come from the saved values and nothing is reported. Throws GameError "Invalid save: wear.…" for a
  // value that is not a number in (0, 160] or a stamp that is not a finite number.
  void restore(const JsonValue& record);

 private:
  struct Entry {
    double value = 0;
    double stamp = 0;
    WearBand band = WearBand::Pristine;
  };

  double currentWear(const Entry& entry, double now) const noexcept;
  bool isBare(std::int32_t x, std::int32_t y) const;
  void storeBand(std::int32_t index, Entry& entry, WearBand band, bool report);
  void onColumnChanged(std::int32_t x, std::int32_t y);

  World& world_;
  TimeSource now_;
  Walkable walkable_;
  BandReport onWearBand_;
  // By tile index, so dumps and overlay lists come out sorted by y, then x.
  std::map<std::int32_t, Entry> tiles_;
  std::vector<std::uint8_t> bands_;
  std::vector<std::int32_t> round_;
  std::size_t roundAt_ = 0;
  std::int32_t lastTickEvaluated_ = 0;
  World::ListenerId columnListener_;
};

}  // namespace kelmarn
