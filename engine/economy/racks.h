#pragma once
// Weapon racks: six weapon slots on a 1 × 3 footprint (along y for "n" and "s", along x for "e" and "w",
// from the anchor). Owns the rack list and its id counter, saved under `racks`. Racks do not block
// walking. The slots name weapons; a weapon on a rack also says so in its own location, and the two are made
// to agree when a game is restored.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/economy/fires.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

inline constexpr std::size_t kRackSlots = 6;

struct Rack {
  double id = 0;
  Tile at;
  Facing orientation = Facing::North;
  std::array<std::optional<double>, kRackSlots> slots{};
};

class Racks {
 public:
  explicit Racks(const World& world) : world_(world) {}

  static std::vector<Tile> cellsOf(Tile anchor, Facing orientation);
  static std::vector<Tile> cellsOf(const Rack& rack) { return cellsOf(rack.at, rack.orientation); }
  // The middle cell.
  static Tile rackCenter(const Rack& rack) noexcept;

  // Null when the footprint leaves the world or overlaps another rack.
  const Rack* placeRack(std::int32_t x, std::int32_t y, Facing orientation);
  bool removeRack(double id);
  const Rack* rackAt(std::int32_t x, std::int32_t y) const noexcept;
  const Rack* rackById(double id) const noexcept;
  const std::vector<Rack>& racks() const noexcept { return racks_; }
  // Told of a rack just before it goes, so its weapons can be laid out.
  void setOnRemove(std::function<void(const Rack&)> onRemove) { onRemove_ = std::move(onRemove); }

  static bool hasSpace(const Rack& rack) noexcept;
  // Among racks with a free slot, the nearest by Manhattan distance from its centre (lower id on ties).
  const Rack* nearestRackWithSpace(Tile origin) const noexcept;
  // The first walkable cell, else the first access tile of a cell, else the centre.
  Tile rackAccessTile(const Rack& rack) const;
  // The first free slot's index, or −1 (no rack, or full).
  int addToRack(double rackId, double weaponId);
  // The slot the weapon left, or −1.
  int removeFromRack(double weaponId);
  // Restores and repairs only: empties every slot, or sets one.
  void clearSlots();
  bool setSlot(double rackId, std::size_t slot, double weaponId);
  double version() const noexcept { return version_; }

  // {nextId, racks: [{id, x, y, orientation, slots: [6 × weapon id or null]}]}.
  void dump(JsonWriter& writer) const;
  // Checks unique whole ids, the footprint inside the world and clear of other racks, and the slots (a
  // list of at most six weapon ids or nulls; missing entries are empty).
  void restore(const JsonValue& record);

 private:
  const World& world_;
  std::function<void(const Rack&)> onRemove_;
  std::vector<Rack> racks_;
  double nextId_ = 1;
  double version_ = 0;
};

}  // namespace kelmarn
