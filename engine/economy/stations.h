#pragma once
// Crafting stations: carpentry benches and forges, each on one tile that it blocks for walking (a
// structure block in the world, set again when a save is restored). Owns the station list and its id
// counter, saved under `weaponcraft` together with the weapon orders and repair orders the stations keep;
// those lists stay empty until weapon crafting exists, and are written as such.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/economy/fires.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class StationType : std::uint8_t { Bench = 0, Forge };
inline constexpr std::array<std::string_view, 2> kStationTypeNames = {"bench", "forge"};
std::optional<StationType> stationTypeFromName(std::string_view name) noexcept;

struct Station {
  double id = 0;
  StationType type = StationType::Bench;
  Tile at;
  Facing orientation = Facing::North;
};

// The tile a worker faces the station from: "n" (x, y+1), "e" (x−1, y), "s" (x, y−1), "w" (x+1, y).
Tile stationWorkingFace(const Station& station) noexcept;

class Stations {
 public:
  explicit Stations(World& world) : world_(world) {}
  Stations(const Stations&) = delete;
  Stations& operator=(const Stations&) = delete;

  // Null when the tile is outside the world or already carries a station.
  // Told of a station just before it goes (its orders, repairs and items are the crafting keepers').
  void setOnRemove(std::function<void(const Station&)> onRemove) { onRemove_ = std::move(onRemove); }
  const Station* placeStation(StationType type, std::int32_t x, std::int32_t y, Facing orientation);
  bool removeStation(double id);
  const Station* stationAt(std::int32_t x, std::int32_t y) const noexcept;
  const Station* stationById(double id) const noexcept;
  const std::vector<Station>& stations() const noexcept { return stations_; }
  // Moves whenever a station is placed or removed.
  double version() const noexcept { return version_; }

  // {nextStationId, nextOrderId, nextRepairOrderId, stations: [{id, type, x, y, orientation}], orders,
  // repairOrders}.
  // The weapon orders write their counters and lists through the two callbacks (defaults when absent).
  void dump(JsonWriter& writer, const std::function<void(JsonWriter&)>& counters = {},
            const std::function<void(JsonWriter&)>& lists = {}) const;
  // Checks every station (unique whole ids below the counter, known type, tile inside the world, one
  // station a tile) and puts its block back into the world.
  void restore(const JsonValue& record);

 private:
  World& world_;
  std::function<void(const Station&)> onRemove_;
  std::vector<Station> stations_;
  double nextId_ = 1;
  double version_ = 0;
};

}  // namespace kelmarn
