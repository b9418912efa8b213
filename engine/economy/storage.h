#pragma once
// The colony's storage: storage zones (groups of stockpile tiles, each with one resource store holding 25
// units per tile and a filter of what it accepts), and the ground piles haulers pick up. Owns zones,
// sections and their counters, the running refund fraction, the gathered remainder of deleted zones and
// the peak stockpile. Reads the world (walkability, heights, roofs) and plans paths for "nearest zone".
//
// All zones may be deleted. Every "first zone" operation then does nothing (it answers 0 or no tile):
// goods stay carried, and a worker-less yield is lost.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/colonists/spots.h"
#include "engine/core/json_reader.h"
#include "engine/economy/resource_store.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;
class PathPlanner;

// Filter slots: the ten goods in canonical order, then "weapons" and "scrap".
inline constexpr std::size_t kWeaponsSlot = kGoodCount;
inline constexpr std::size_t kScrapSlot = kGoodCount + 1;
using ZoneFilter = std::array<bool, kGoodCount + 2>;
// Every good accepted, no weapons, no scrap.
ZoneFilter defaultFilter() noexcept;
std::optional<std::size_t> filterSlot(std::string_view key) noexcept;
std::string_view filterKey(std::size_t slot) noexcept;

struct ZoneTile {
  std::int32_t x = 0;
  std::int32_t y = 0;
  double section = 0;
};

struct StorageZone {
  StorageZone(double zoneId, ResourceStore::DecayFactor decay) : id(zoneId), store(std::move(decay), 0) {}
  double id;
  std::vector<ZoneTile> tiles;
  // Null whenever it equals the default.
  std::optional<ZoneFilter> filter;
  ResourceStore store;
  bool roofed = false;

  bool accepts(Good g) const noexcept { return !filter || (*filter)[static_cast<std::size_t>(g)]; }
  bool acceptsWeapons() const noexcept { return filter && (*filter)[kWeaponsSlot]; }
  bool isScrap() const noexcept { return filter && (*filter)[kScrapSlot]; }
};

struct MisplacedGoods {
  double zoneId;
  Good type;
  double amount;
};

struct RemoveTilesResult {
  bool ok = true;
  std::string reason;  // "over-capacity" when refused
  std::vector<double> zones;
};

struct StorageOptions {
  // The season's spoilage factor (a zone halves it under a roof).
  std::function<double()> seasonFactor = [] { return 1.0; };
  double dayLength = kDefaultDayLength;
  std::function<bool(std::int32_t, std::int32_t)> isReserved = [](std::int32_t, std::int32_t) { return false; };
  // Weapons lying on a tile; weapons plus tools (scrap) on a tile. None exist yet.
  std::function<double(std::int32_t, std::int32_t)> weaponsOnTile = [](std::int32_t, std::int32_t) { return 0.0; };
  std::function<double(std::int32_t, std::int32_t)> scrapOnTile = [](std::int32_t, std::int32_t) { return 0.0; };
};

class Storage {
 public:
  Storage(World& world, PathPlanner& planner, StorageOptions options);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // The first stockpile of a game: zone 1, section 1, on the first flat walkable 2 × 2 site spiralling out
  // from the centre with a way out. Throws GameError "createStockpile: no walkable 2×2 site found near
  // center".
  void placeStartingZone();

  const std::vector<std::unique_ptr<StorageZone>>& zones() const noexcept { return zones_; }
  StorageZone* zoneById(double id) noexcept;
  StorageZone* zoneAt(std::int32_t x, std::int32_t y) noexcept;
  StorageZone* firstZone() noexcept { return zones_.empty() ? nullptr : zones_.front().get(); }
  bool isStockpileTile(std::int32_t x, std::int32_t y) const noexcept;
  bool canPaintTile(std::int32_t x, std::int32_t y) const;
  std::optional<Tile> depositTile() const noexcept;

  // Sums over all zones (gathered includes what deleted zones had gathered).
  double food() const noexcept;
  double amountOf(Good g) const noexcept;
  double gathered() const noexcept;
  double storedUnits() const noexcept;
  double capacity() const noexcept;
  double remainingCapacity() const noexcept;

  // The first zone's store; nothing when there are no zones (a credit then goes to the remainder).
  double addGood(Good g, double n);
  void creditGathered(double n);

  void tick(double dt);

  // Among zones accepting the good with at least 1 unit of room: the one with the cheapest path from the
  // origin to its tile nearest the origin (ties to the lower id); without an origin the first in order.
  StorageZone* nearestAcceptingZone(std::optional<Tile> origin, Good good);
  // Among zones holding some of the good (any food when none is given).
  StorageZone* nearestZoneWith(std::optional<Tile> origin, std::optional<Good> good);
  // The tile a colonist walks to in order to use a zone.
  Tile standTileIn(const StorageZone& zone, const TileKeys& occupied) const;

  std::vector<MisplacedGoods> misplacedGoods() const;
  std::optional<ZoneFilter> zoneFilter(double zoneId) const noexcept;
  // False for an unknown zone or key.
  bool setZoneFilter(double zoneId, std::string_view key, bool allowed);
  // Takes up to count of a good out of a zone (food spoiling and oldest first); the units removed.
  std::optional<double> trashGoods(double zoneId, Good good, double count);

  // Armory and scrap slots: one weapon a tile in an armory zone, four items a tile in a scrap zone,
  // counted through the options' item counts.
  double armoryRemaining(double zoneId) const;
  double scrapRemaining(double zoneId) const;
  // The nearest armory zone (with a free slot when asked), its first tile holding no weapon, and the
  // first tile of the nearest scrap zone with room that holds fewer than four items.
  StorageZone* nearestArmoryZone(std::optional<Tile> origin, bool withRoom);
  std::optional<Tile> armoryTileFor(std::optional<Tile> origin);
  std::optional<Tile> scrapTileFor(std::optional<Tile> origin);
  bool isArmoryTile(std::int32_t x, std::int32_t y) noexcept;
  bool isScrapTile(std::int32_t x, std::int32_t y) noexcept;
  bool hasArmoryZone() const noexcept;
  bool hasScrapZone() const noexcept;

  // Painting and removing stockpile tiles; ids of the zones changed.
  std::vector<double> paintZone(std::span<const Tile> cells, std::optional<double> section = std::nullopt);
  RemoveTilesResult removeTiles(std::span<const Tile> tiles);
  RemoveTilesResult removeSection(std::int32_t x, std::int32_t y);
  std::vector<Tile> sectionTilesAt(std::int32_t x, std::int32_t y) const;
  double allocateSection() noexcept { return nextSectionId_++; }
  double sectionsPlaced() const noexcept { return sectionsPlaced_; }
  // Where a size × size crate placed at the anchor goes, aligned to a zone it touches.
  Tile snapStockpileAnchor(std::int32_t x, std::int32_t y, std::int32_t size) const;

  // The highest stored food total seen; raised after every simulation step.
  void raisePeak() noexcept;
  double peak() const noexcept { return peak_; }

  // Zones and versions of the zones list for readers.
  std::uint64_t zonesVersion() const noexcept { return zonesVersion_; }

  void dump(JsonWriter& writer) const;
  // A record with a `zones` list replaces the zones; an older record holding one store record restores
  // into the starting zone (placed first if there is none).
  void restore(const JsonValue& record);

 private:
  std::unique_ptr<StorageZone> makeZone(double id);
  void refreshZone(StorageZone& zone);
  void refreshRoofAt(std::int32_t x, std::int32_t y);
  std::vector<std::vector<Tile>> fragments(std::span<const Tile> tiles) const;
  StorageZone* nearestBy(std::optional<Tile> origin, const std::function<bool(const StorageZone&)>& test);
  void removeZone(double id);
  std::int32_t heightAt(Tile t) const { return world_.getHeight(t.x, t.y); }

  World& world_;
  PathPlanner& planner_;
  StorageOptions options_;
  World::ListenerId roofListener_;
  std::vector<std::unique_ptr<StorageZone>> zones_;
  double nextZoneId_ = 1;
  double nextSectionId_ = 1;
  double sectionsPlaced_ = 0;
  double refundFraction_ = 0;
  double gatheredRest_ = 0;
  double peak_ = 0;
  std::uint64_t zonesVersion_ = 0;
};

struct GroundPile {
  double id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  Good material = Good::Wood;
  double qty = 0;
};

// Goods dropped on the ground, one pile per tile and material.
class GroundPiles {
 public:
  explicit GroundPiles(const World& world) : world_(world) {}
  // Floors qty, ignores qty ≤ 0; an unwalkable tile moves the pile to its access tile (or drops it when
  // there is none); a pile of the material on the tile grows. The pile, or null.
  GroundPile* dropPile(std::int32_t x, std::int32_t y, Good material, double qty);
  GroundPile* pileAt(std::int32_t x, std::int32_t y, Good material) noexcept;
  GroundPile* pileById(double id) noexcept;
  double takeFromPile(double id, double qty);
  void removePile(double id);
  const std::vector<GroundPile>& piles() const noexcept { return piles_; }
  void dump(JsonWriter& writer) const;
  void restore(const JsonValue& record);

 private:
  const World& world_;
  double nextId_ = 1;
  std::vector<GroundPile> piles_;
};

}  // namespace kelmarn
