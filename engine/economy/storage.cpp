/*
 * Holds the colony's goods in zones, each with tiles, a store and an optional filter, and loose
 * building materials in ground piles. Painting joins new cells to touching zones and removing
 * tiles can split a zone; both group tiles with fragments() and then call refreshZone, so that
 * capacity and roof state follow the tiles. Haulers' searches go through nearestBy, which compares
 * zones by planned path cost. Ids and counters are doubles that restore keeps above those found in
 * a save, and zonesVersion_ moves when zones are reshaped, refiltered or restored.
 */
#include "engine/economy/storage.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// 2^53 − 1: up to here a double holds every whole number exactly, so ids kept as doubles stay
// distinct.
constexpr double kMaxSafeInteger = 9007199254740991.0;
// Comes to 2 timber for each tile taken out of a zone.
constexpr double kRefundTimberPerTile = 4 * 0.5;
constexpr double kMaxSavedAmount = 1e12;

// Distance without obstacles; a result of 1 means the two tiles share an edge, which is how
// paintZone finds touching zones.
std::int32_t manhattan(Tile a, Tile b) noexcept { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Gives the default filter a single form, no filter at all, so misplacedGoods can skip such zones
// and dump writes null for them.
std::optional<ZoneFilter> normalised(const ZoneFilter& f) {
  if (f == defaultFilter()) return std::nullopt;
  return f;
}

// Treats an absent key and a JSON null alike, so optional fields of a save may be left out either
// way.
const JsonValue* present(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  return v != nullptr && !v->isNull() ? v : nullptr;
}

}  // namespace

// The braces start every slot at false, so weapons and scrap stay off while the loop turns on each
// ordinary good.
ZoneFilter defaultFilter() noexcept {
  ZoneFilter f{};
  for (std::size_t i = 0; i < kGoodCount; ++i) f[i] = true;
  return f;
}

// Weapons and scrap share the filter array with the goods but are not goods themselves, so their
// names are matched before goodFromKey is asked. An unknown key gives nullopt, which setZoneFilter
// turns into a refusal.
std::optional<std::size_t> filterSlot(std::string_view key) noexcept {
  if (key == "weapons") return kWeaponsSlot;
  if (key == "scrap") return kScrapSlot;
  if (const std::optional<Good> g = goodFromKey(key)) return static_cast<std::size_t>(*g);
  return std::nullopt;
}

// The two special slots are answered before kGoods is indexed. Both dump and restore name filter
// entries through this, so a key changed here no longer matches saves already written.
std::string_view filterKey(std::size_t slot) noexcept {
  if (slot == kWeaponsSlot) return "weapons";
  if (slot == kScrapSlot) return "scrap";
  return kGoods[slot].key;
}

Storage::Storage(World& world, PathPlanner& planner, StorageOptions options)
    : world_(world), planner_(planner), options_(std::move(options)) {
  // The callback captures this, which ties the listener's life to the object's; the destructor has
  // to take it back.
  roofListener_ = world_.onRoofChange([this](std::int32_t x, std::int32_t y) { refreshRoofAt(x, y); });
}

Storage::~Storage() { world_.removeListener(roofListener_); }

// The decay callback keeps a raw pointer to its zone. That holds because zones live on the heap
// behind unique_ptr, so their address stays put when zones_ grows or shifts. It reads roofed on
// each call, so refreshZone need not register it again: a season factor of 1.2 gives 0.6 under a
// full roof and 1.2 otherwise.
std::unique_ptr<StorageZone> Storage::makeZone(double id) {
  auto zone = std::make_unique<StorageZone>(id, nullptr);
  StorageZone* raw = zone.get();
  zone->store.setDecayFactor([this, raw] { return options_.seasonFactor() * (raw->roofed ? 0.5 : 1); });
  return zone;
}

// Has to run after each change to a zone's tiles, since capacity and roofed are derived from them.
// One open tile makes the whole zone unroofed, and a zone without tiles counts as unroofed too.
void Storage::refreshZone(StorageZone& zone) {
  zone.store.setCapacity(static_cast<double>(zone.tiles.size()) * kUnitsPerStockpileTile);
  bool roofed = !zone.tiles.empty();
  for (const ZoneTile& t : zone.tiles) roofed = roofed && world_.isRoofed(t.x, t.y);
  zone.roofed = roofed;
}

void Storage::refreshRoofAt(std::int32_t x, std::int32_t y) {
  if (StorageZone* zone = zoneAt(x, y)) refreshZone(*zone);
}

// Searches outward from the map centre for the lowest corner of a 2×2 block that is walkable,
// level and has a way out, and makes it the only zone. Throws GameError when no ring up to the
// longer map side offers one.
void Storage::placeStartingZone() {
  const std::int32_t cx = world_.width() / 2;
  const std::int32_t cy = world_.height() / 2;
  const std::int32_t maxRadius = world_.width() > world_.height() ? world_.width() : world_.height();
  for (std::int32_t r = 0; r <= maxRadius; ++r) {
    for (const Tile& site : tileRings(cx, cy, r)) {
      // Keeps sites exactly r away from the centre, so nearer sites are settled before farther
      // ones are tried.
      if (chebyshevDistance(site, {cx, cy}) != r) continue;
      const std::array<Tile, 4> cells = {{{site.x, site.y}, {site.x + 1, site.y}, {site.x, site.y + 1}, {site.x + 1, site.y + 1}}};
      bool flat = true;
      for (const Tile& t : cells) flat = flat && isWalkable(world_, t.x, t.y) && heightAt(t) == heightAt(cells[0]);
      if (!flat) continue;
      // A level block closed in on all sides would be a stockpile nobody could walk to, so at
      // least one of its tiles must allow a step outwards.
      bool wayOut = false;
      for (const Tile& t : cells) {
        for (const Offset& o : kCardinalOffsets) {
          const Tile n{t.x + o.dx, t.y + o.dy};
          // A step between two tiles of the block itself is no way out.
          if (n.x >= site.x && n.x <= site.x + 1 && n.y >= site.y && n.y <= site.y + 1) continue;
          wayOut = wayOut || canStep(world_, t.x, t.y, n.x, n.y);
        }
      }
      if (!wayOut) continue;
      // Existing zones are dropped only after a site is found, so the throw below leaves them
      // untouched.
      zones_.clear();
      auto zone = makeZone(nextZoneId_++);
      const double section = allocateSection();
      sectionsPlaced_ += 1;
      for (const Tile& t : cells) zone->tiles.push_back({t.x, t.y, section});
      refreshZone(*zone);
      zones_.push_back(std::move(zone));
      ++zonesVersion_;
      return;
    }
  }
  throw GameError("createStockpile: no walkable 2×2 site found near center");
}

StorageZone* Storage::zoneById(double id) noexcept {
  for (auto& z : zones_) {
    if (z->id == id) return z.get();
  }
  return nullptr;
}

// A tile belongs to one zone at most, because canPaintTile refuses stockpile tiles and restore
// rejects repeats, so the first match is the answer.
StorageZone* Storage::zoneAt(std::int32_t x, std::int32_t y) noexcept {
  for (auto& z : zones_) {
    for (const ZoneTile& t : z->tiles) {
      if (t.x == x && t.y == y) return z.get();
    }
  }
  return nullptr;
}

bool Storage::isStockpileTile(std::int32_t x, std::int32_t y) const noexcept {
  // zoneAt is not const because it hands out a mutable zone, but it changes nothing, so the cast
  // is limited to a read.
  return const_cast<Storage*>(this)->zoneAt(x, y) != nullptr;
}

bool Storage::canPaintTile(std::int32_t x, std::int32_t y) const {
  return isWalkable(world_, x, y) && !isStockpileTile(x, y) && !options_.isReserved(x, y);
}

// The first tile of the first zone in list order; nullopt when there is no zone or that zone has
// no tiles.
std::optional<Tile> Storage::depositTile() const noexcept {
  if (zones_.empty() || zones_.front()->tiles.empty()) return std::nullopt;
  return Tile{zones_.front()->tiles.front().x, zones_.front()->tiles.front().y};
}

double Storage::food() const noexcept {
  double sum = 0;
  for (const auto& z : zones_) sum += z->store.food();
  return sum;
}

double Storage::amountOf(Good g) const noexcept {
  double sum = 0;
  for (const auto& z : zones_) sum += z->store.amountOf(g);
  return sum;
}

double Storage::gathered() const noexcept {
  // gatheredRest_ holds amounts credited while no zone existed or left by the last zone removed,
  // so the total does not drop when zones go.
  double sum = gatheredRest_;
  for (const auto& z : zones_) sum += z->store.gathered();
  return sum;
}

double Storage::storedUnits() const noexcept {
  double sum = 0;
  for (const auto& z : zones_) sum += z->store.storedUnits();
  return sum;
}

double Storage::capacity() const noexcept {
  double sum = 0;
  for (const auto& z : zones_) sum += z->store.capacity().value_or(0);
  return sum;
}

double Storage::remainingCapacity() const noexcept {
  double sum = 0;
  for (const auto& z : zones_) sum += z->store.remainingCapacity();
  return sum;
}

// Puts goods straight into the first zone without asking its filter or its distance. Without a
// zone nothing is stored and the result is 0.
double Storage::addGood(Good g, double n) {
  StorageZone* zone = firstZone();
  if (zone == nullptr) return 0;
  return isFood(g) ? zone->store.addFood(g, n) : zone->store.addMaterial(g, n);
}

void Storage::creditGathered(double n) {
  // Written as a negation so that NaN is turned away along with zero and negative amounts.
  if (!(n > 0)) return;
  if (StorageZone* zone = firstZone()) {
    zone->store.creditGathered(n);
  } else {
    gatheredRest_ += n;
  }
}

void Storage::tick(double dt) {
  for (auto& z : zones_) z->store.tick(dt);
}

// Works on the food total over all zones, so moving food between them does not raise the peak; it
// changes only when the whole stock exceeds the earlier high.
void Storage::raisePeak() noexcept {
  const double total = food();
  if (total > peak_) peak_ = total;
}

// Without an origin the first zone passing the test wins, in list order. With one, each passing
// zone gets one planned path, and the cheapest reachable zone wins. A zone 5 tiles off with a
// detour costing 20 loses to one 9 tiles off with a path costing 9. Null when nothing passes or
// can be reached.
StorageZone* Storage::nearestBy(std::optional<Tile> origin, const std::function<bool(const StorageZone&)>& test) {
  StorageZone* best = nullptr;
  double bestCost = kInfinity;
  for (auto& z : zones_) {
    if (z->tiles.empty() || !test(*z)) continue;
    if (!origin) return z.get();
    // Picks one target tile per zone by straight distance, so that a large zone costs a single
    // path search rather than one per tile.
    Tile nearest{z->tiles.front().x, z->tiles.front().y};
    for (const ZoneTile& t : z->tiles) {
      if (manhattan({t.x, t.y}, *origin) < manhattan(nearest, *origin)) nearest = {t.x, t.y};
    }
    const PathResult result = planner_.planPath(*origin, nearest);
    if (!result.found) continue;
    // Equal costs go to the lower id, so the choice does not depend on the order of zones_.
    if (result.cost < bestCost || (result.cost == bestCost && best != nullptr && z->id < best->id)) {
      best = z.get();
      bestCost = result.cost;
    }
  }
  return best;
}

// Needs room for at least one whole unit; a zone with 0.5 left is treated as full.
StorageZone* Storage::nearestAcceptingZone(std::optional<Tile> origin, Good good) {
  return nearestBy(origin, [good](const StorageZone& z) { return z.accepts(good) && z.store.remainingCapacity() >= 1; });
}

// Without a named good, any food in the store is enough.
StorageZone* Storage::nearestZoneWith(std::optional<Tile> origin, std::optional<Good> good) {
  return nearestBy(origin, [good](const StorageZone& z) {
    return good ? z.store.amountOf(*good) > 0 : z.store.food() > 0;
  });
}

// Tries the zone's own tiles first, then the surroundings of its first tile, for one that is free.
// If all are taken, a walkable but occupied tile is accepted, and as a last resort the zone's
// first tile. A zone without tiles gives {0, 0}, so callers should pass one that has some.
Tile Storage::standTileIn(const StorageZone& zone, const TileKeys& occupied) const {
  if (zone.tiles.empty()) return {0, 0};
  std::vector<Tile> candidates;
  for (const ZoneTile& t : zone.tiles) candidates.push_back({t.x, t.y});
  for (const Tile& t : tileRings(zone.tiles.front().x, zone.tiles.front().y, 2)) candidates.push_back(t);
  if (const std::optional<Tile> free = firstFreeTile(world_, occupied, candidates)) return *free;
  for (const Tile& t : candidates) {
    if (isWalkable(world_, t.x, t.y)) return t;
  }
  return {zone.tiles.front().x, zone.tiles.front().y};
}

std::vector<MisplacedGoods> Storage::misplacedGoods() const {
  std::vector<MisplacedGoods> out;
  for (const auto& z : zones_) {
    // A zone without a filter takes every ordinary good, so nothing in it can be misplaced.
    if (!z->filter) continue;
    for (const Good g : kAllGoods) {
      const double held = z->store.amountOf(g);
      if (!z->accepts(g) && held > 0) out.push_back({z->id, g, held});
    }
  }
  return out;
}

// nullopt means there is no such zone; a zone that has no filter of its own reports the default
// one.
std::optional<ZoneFilter> Storage::zoneFilter(double zoneId) const noexcept {
  for (const auto& z : zones_) {
    if (z->id == zoneId) return z->filter.value_or(defaultFilter());
  }
  return std::nullopt;
}

// Scrap excludes everything else. Turning scrap on clears all goods and weapons; turning it off
// allows all goods again with weapons off, which equals the default and is stored as no filter.
// Allowing a good or weapons turns scrap off and leaves the other slots alone, while forbidding
// one changes just its own slot.
bool Storage::setZoneFilter(double zoneId, std::string_view key, bool allowed) {
  StorageZone* zone = zoneById(zoneId);
  const std::optional<std::size_t> slot = filterSlot(key);
  if (zone == nullptr || !slot) return false;
  ZoneFilter f = zone->filter.value_or(defaultFilter());
  f[*slot] = allowed;
  if (*slot == kScrapSlot) {
    for (std::size_t i = 0; i < kGoodCount; ++i) f[i] = !allowed;
    f[kWeaponsSlot] = false;
  } else if (allowed) {
    f[kScrapSlot] = false;
  }
  zone->filter = normalised(f);
  ++zonesVersion_;
  return true;
}

// nullopt stands for an unknown zone, which keeps it apart from a known zone where nothing was
// discarded.
std::optional<double> Storage::trashGoods(double zoneId, Good good, double count) {
  StorageZone* zone = zoneById(zoneId);
  if (zone == nullptr) return std::nullopt;
  ++zonesVersion_;
  return zone->store.discard(good, count);
}

// Counts one weapon per tile: 6 tiles holding 2 weapons leave room for 4. An unknown zone and one
// that refuses weapons both give 0.
double Storage::armoryRemaining(double zoneId) const {
  for (const auto& z : zones_) {
    if (z->id != zoneId || !z->acceptsWeapons()) continue;
    double used = 0;
    for (const ZoneTile& t : z->tiles) used += options_.weaponsOnTile(t.x, t.y);
    return static_cast<double>(z->tiles.size()) - used;
  }
  return 0;
}

// Counts four pieces of scrap per tile: 3 tiles holding 5 pieces leave 12 − 5 = 7. An unknown zone
// and one not set to scrap both give 0.
double Storage::scrapRemaining(double zoneId) const {
  for (const auto& z : zones_) {
    if (z->id != zoneId || !z->isScrap()) continue;
    double used = 0;
    for (const ZoneTile& t : z->tiles) used += options_.scrapOnTile(t.x, t.y);
    return 4 * static_cast<double>(z->tiles.size()) - used;
  }
  return 0;
}

// withRoom false also finds full armories, for callers that want to reach weapons rather than put
// one down.
StorageZone* Storage::nearestArmoryZone(std::optional<Tile> origin, bool withRoom) {
  return nearestBy(origin, [this, withRoom](const StorageZone& z) {
    return z.acceptsWeapons() && !z.tiles.empty() && (!withRoom || armoryRemaining(z.id) >= 1);
  });
}

std::optional<Tile> Storage::armoryTileFor(std::optional<Tile> origin) {
  const StorageZone* zone = nearestArmoryZone(origin, true);
  if (zone == nullptr) return std::nullopt;
  // The zone is the nearest, but the tile is the first empty one in list order. Room for one more
  // means fewer weapons than tiles, so with whole counts some tile must be empty.
  for (const ZoneTile& t : zone->tiles) {
    if (options_.weaponsOnTile(t.x, t.y) <= 0) return Tile{t.x, t.y};
  }
  return std::nullopt;
}

std::optional<Tile> Storage::scrapTileFor(std::optional<Tile> origin) {
  const StorageZone* zone =
      nearestBy(origin, [this](const StorageZone& z) { return z.isScrap() && !z.tiles.empty() && scrapRemaining(z.id) >= 1; });
  if (zone == nullptr) return std::nullopt;
  // Room for one more means fewer than 4 pieces per tile on average, so with whole counts some
  // tile holds fewer than 4.
  for (const ZoneTile& t : zone->tiles) {
    if (options_.scrapOnTile(t.x, t.y) < 4) return Tile{t.x, t.y};
  }
  return std::nullopt;
}

bool Storage::isArmoryTile(std::int32_t x, std::int32_t y) noexcept {
  const StorageZone* z = zoneAt(x, y);
  return z != nullptr && z->acceptsWeapons();
}

bool Storage::isScrapTile(std::int32_t x, std::int32_t y) noexcept {
  const StorageZone* z = zoneAt(x, y);
  return z != nullptr && z->isScrap();
}

bool Storage::hasArmoryZone() const noexcept {
  return std::any_of(zones_.begin(), zones_.end(), [](const auto& z) { return z->acceptsWeapons() && !z->tiles.empty(); });
}

bool Storage::hasScrapZone() const noexcept {
  return std::any_of(zones_.begin(), zones_.end(), [](const auto& z) { return z->isScrap() && !z->tiles.empty(); });
}

// 4-connected groups of tiles at one height, each in the order its tiles were reached from its first
// tile in list order; the groups in the order of their first tiles.
std::vector<std::vector<Tile>> Storage::fragments(std::span<const Tile> tiles) const {
  // Maps each tile to whether a group has already reached it, so a tile listed twice still ends up
  // in one group.
  std::map<std::pair<std::int32_t, std::int32_t>, bool> pool;
  for (const Tile& t : tiles) pool[{t.x, t.y}] = false;
  std::vector<std::vector<Tile>> groups;
  for (const Tile& start : tiles) {
    if (pool[{start.x, start.y}]) continue;
    std::vector<Tile> group{start};
    pool[{start.x, start.y}] = true;
    // Breadth-first fill in which the group is its own queue: it grows while being walked, so the
    // loop goes by index.
    for (std::size_t i = 0; i < group.size(); ++i) {
      // Copied, not referenced, because push_back below can move the group's storage.
      const Tile t = group[i];
      for (const Offset& o : kCardinalOffsets) {
        const Tile n{t.x + o.dx, t.y + o.dy};
        const auto it = pool.find({n.x, n.y});
        if (it == pool.end() || it->second || heightAt(n) != heightAt(t)) continue;
        it->second = true;
        group.push_back(n);
      }
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

// Frees the zone together with its store, so pointers to it die here. Whatever is still needed
// must be read first, as removeTiles does with the id and the gathered total.
void Storage::removeZone(double id) {
  std::erase_if(zones_, [id](const std::unique_ptr<StorageZone>& z) { return z->id == id; });
}

// Drops repeated and unpaintable cells, then groups the rest with the zones they touch. Each group
// becomes a new zone, extends one zone, or merges several. Returns the ids of zones created or
// grown, and nothing when no cell could be painted.
std::vector<double> Storage::paintZone(std::span<const Tile> cells, std::optional<double> section) {
  std::vector<Tile> fresh;
  for (const Tile& c : cells) {
    if (std::find(fresh.begin(), fresh.end(), c) != fresh.end()) continue;
    if (!canPaintTile(c.x, c.y)) continue;
    fresh.push_back(c);
  }
  if (fresh.empty()) return {};
  sectionsPlaced_ += 1;
  // A caller can pass the same section for several strokes, so that removeSection later takes them
  // out together where they share a zone.
  const double sectionId = section ? *section : allocateSection();

  std::vector<StorageZone*> touched;
  for (auto& z : zones_) {
    bool touches = false;
    for (const ZoneTile& t : z->tiles) {
      for (const Tile& c : fresh) {
        // Sharing an edge is not enough: tiles at different heights do not join, the same rule
        // fragments() uses.
        touches = touches || (manhattan({t.x, t.y}, c) == 1 && heightAt({t.x, t.y}) == heightAt(c));
      }
    }
    if (touches) touched.push_back(z.get());
  }
  // Whole touched zones go into the pool, so one new cell between two zones links them into one
  // group.
  std::vector<Tile> pool = fresh;
  for (StorageZone* z : touched) {
    for (const ZoneTile& t : z->tiles) pool.push_back({t.x, t.y});
  }
  std::vector<double> changed;
  std::vector<double> mergedAway;
  for (const std::vector<Tile>& group : fragments(pool)) {
    const auto inGroup = [&group](std::int32_t x, std::int32_t y) {
      return std::find(group.begin(), group.end(), Tile{x, y}) != group.end();
    };
    std::vector<StorageZone*> owners;
    for (StorageZone* z : touched) {
      // The first tile stands for the whole zone. This relies on zones being connected and level,
      // as painting and removing leave them.
      if (!z->tiles.empty() && inGroup(z->tiles.front().x, z->tiles.front().y)) owners.push_back(z);
    }
    std::vector<ZoneTile> newTiles;
    for (const Tile& c : fresh) {
      if (inGroup(c.x, c.y)) newTiles.push_back({c.x, c.y, sectionId});
    }
    if (owners.empty()) {
      auto zone = makeZone(nextZoneId_++);
      zone->tiles = std::move(newTiles);
      refreshZone(*zone);
      changed.push_back(zone->id);
      zones_.push_back(std::move(zone));
      continue;
    }
    StorageZone* keeper = owners.front();
    for (StorageZone* z : owners) {
      // The zone with the most tiles survives a merge and keeps its id; on equal size the lower id
      // does. Of zone 3 with 4 tiles and zone 5 with 6, zone 5 stays.
      if (z->tiles.size() > keeper->tiles.size() || (z->tiles.size() == keeper->tiles.size() && z->id < keeper->id)) keeper = z;
    }
    // A merged zone accepts each good, and weapons, if any owner did, but stays a scrap zone only
    // if all were. A scrap zone joined to a default zone thus takes all goods and no scrap, which
    // is the default again.
    ZoneFilter merged = keeper->filter.value_or(defaultFilter());
    for (StorageZone* z : owners) {
      if (z == keeper) continue;
      const ZoneFilter other = z->filter.value_or(defaultFilter());
      for (std::size_t i = 0; i < kGoodCount; ++i) merged[i] = merged[i] || other[i];
      merged[kWeaponsSlot] = merged[kWeaponsSlot] || other[kWeaponsSlot];
      merged[kScrapSlot] = merged[kScrapSlot] && other[kScrapSlot];
    }
    for (StorageZone* z : owners) {
      if (z == keeper) continue;
      keeper->store.absorb(z->store);
      for (const ZoneTile& t : z->tiles) keeper->tiles.push_back(t);
    }
    for (const ZoneTile& t : newTiles) keeper->tiles.push_back(t);
    keeper->filter = normalised(merged);
    // Runs after all tiles have been joined, so that capacity covers the absorbed zones and the
    // new cells.
    refreshZone(*keeper);
    changed.push_back(keeper->id);
    for (StorageZone* z : owners) {
      if (z != keeper) mergedAway.push_back(z->id);
    }
  }
  // Removed only now: a later group still reads every touched zone, and a removed zone is freed.
  for (const double id : mergedAway) removeZone(id);
  ++zonesVersion_;
  return changed;
}

// Works in two passes. The first plans every affected zone and can refuse with "over-capacity"
// while nothing has changed yet; the second applies the plans. The result lists the ids of zones
// shrunk, removed or split off.
RemoveTilesResult Storage::removeTiles(std::span<const Tile> tiles) {
  std::vector<Tile> removed;
  for (const Tile& t : tiles) {
    if (isStockpileTile(t.x, t.y) && std::find(removed.begin(), removed.end(), t) == removed.end()) removed.push_back(t);
  }
  if (removed.empty()) return {};
  const auto isRemoved = [&removed](const ZoneTile& t) {
    return std::find(removed.begin(), removed.end(), Tile{t.x, t.y}) != removed.end();
  };
  struct Plan {
    StorageZone* zone;
    std::vector<std::vector<Tile>> parts;
    std::size_t largest;
  };
  std::vector<Plan> plans;
  for (auto& z : zones_) {
    std::vector<Tile> left;
    bool loses = false;
    for (const ZoneTile& t : z->tiles) {
      if (isRemoved(t)) {
        loses = true;
      } else {
        left.push_back({t.x, t.y});
      }
    }
    if (!loses) continue;
    Plan plan{z.get(), fragments(left), 0};
    std::size_t largestSize = 0;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
      // Strictly greater, so among equal parts the first found counts as largest. Taking the
      // middle out of a strip of 5 leaves two parts of 2, and the earlier one keeps the id.
      if (plan.parts[i].size() > largestSize) {
        largestSize = plan.parts[i].size();
        plan.largest = i;
      }
    }
    // The stock stays with the largest part, so it must fit there alone. For that strip of 5 the
    // limit is 2 × kUnitsPerStockpileTile, not 4. If no tile is left the limit is 0, so a zone
    // that still holds goods cannot be removed entirely.
    if (z->store.storedUnits() > kUnitsPerStockpileTile * static_cast<double>(largestSize)) {
      return RemoveTilesResult{false, "over-capacity", {}};
    }
    plans.push_back(std::move(plan));
  }
  RemoveTilesResult result;
  for (Plan& plan : plans) {
    StorageZone& zone = *plan.zone;
    // A copy, because zone.tiles is replaced below while the split-off parts still look up their
    // sections in the old list.
    const std::vector<ZoneTile> oldTiles = zone.tiles;
    if (plan.parts.empty()) {
      // Both are read before removeZone frees the zone they belong to.
      const double gathered = zone.store.gathered();
      const double id = zone.id;
      removeZone(id);
      // The gathered total passes to the remaining zone with the lowest id, or to gatheredRest_
      // when none remains, so gathered() does not change.
      StorageZone* heir = nullptr;
      for (auto& z : zones_) {
        if (heir == nullptr || z->id < heir->id) heir = z.get();
      }
      if (heir != nullptr) {
        heir->store.creditGathered(gathered);
      } else {
        gatheredRest_ += gathered;
      }
      result.zones.push_back(id);
      continue;
    }
    std::vector<ZoneTile> kept;
    for (const ZoneTile& t : zone.tiles) {
      const auto& part = plan.parts[plan.largest];
      if (std::find(part.begin(), part.end(), Tile{t.x, t.y}) != part.end()) kept.push_back(t);
    }
    zone.tiles = std::move(kept);
    refreshZone(zone);
    result.zones.push_back(zone.id);
    // Every other part becomes a zone with a new id and an empty store. Adding to zones_ here is
    // fine for the remaining plans, since they point at the zones and not into the list.
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
      if (i == plan.largest) continue;
      auto fragment = makeZone(nextZoneId_++);
      for (const Tile& t : plan.parts[i]) {
        double section = 0;
        for (const ZoneTile& old : oldTiles) {
          if (old.x == t.x && old.y == t.y) section = old.section;
        }
        fragment->tiles.push_back({t.x, t.y, section});
      }
      refreshZone(*fragment);
      result.zones.push_back(fragment->id);
      zones_.push_back(std::move(fragment));
    }
  }
  // Only whole timber is paid and the rest waits for the next removal. With 0.5 carried over, 3
  // tiles give 6.5: 6 are paid and 0.5 is kept.
  refundFraction_ += static_cast<double>(removed.size()) * kRefundTimberPerTile;
  const double whole = std::floor(refundFraction_);
  refundFraction_ -= whole;
  if (whole > 0) {
    // Looked up after the reshaping, so the search sees the zones' new tiles and capacities.
    if (StorageZone* zone = nearestAcceptingZone(removed.front(), Good::Timber)) zone->store.addMaterial(Good::Timber, whole);
  }
  ++zonesVersion_;
  return result;
}

// Collects tiles within one zone only; a section that a split spread over two zones is returned
// just for the zone at x, y.
std::vector<Tile> Storage::sectionTilesAt(std::int32_t x, std::int32_t y) const {
  for (const auto& z : zones_) {
    for (const ZoneTile& t : z->tiles) {
      if (t.x != x || t.y != y) continue;
      std::vector<Tile> out;
      for (const ZoneTile& s : z->tiles) {
        if (s.section == t.section) out.push_back({s.x, s.y});
      }
      return out;
    }
  }
  return {};
}

// A tile outside any zone gives an empty list, for which removeTiles changes nothing and returns
// its default result.
RemoveTilesResult Storage::removeSection(std::int32_t x, std::int32_t y) {
  const std::vector<Tile> tiles = sectionTilesAt(x, y);
  return removeTiles(tiles);
}

// Lines up a size × size block, given by its lowest corner, with a stockpile. An anchor beside a
// zone snaps to the grid counted from that zone's lowest corner; one inside a zone is pushed out
// past the nearest side; one touching no zone is returned as it is. size must be at least 1, since
// it is a divisor.
Tile Storage::snapStockpileAnchor(std::int32_t x, std::int32_t y, std::int32_t size) const {
  const auto crate = [size](Tile a) {
    std::vector<Tile> tiles;
    for (std::int32_t dy = 0; dy < size; ++dy) {
      for (std::int32_t dx = 0; dx < size; ++dx) tiles.push_back({a.x + dx, a.y + dy});
    }
    return tiles;
  };
  const auto zoneOf = [this](Tile t) -> const StorageZone* {
    return const_cast<Storage*>(this)->zoneAt(t.x, t.y);
  };
  // True when the block overlaps the zone or shares an edge with it at the same height.
  const auto touches = [&](Tile anchor, const StorageZone& zone) {
    for (const Tile& t : crate(anchor)) {
      if (zoneOf(t) == &zone) return true;
      if (!world_.inBounds(t.x, t.y)) continue;
      for (const Offset& o : kCardinalOffsets) {
        const Tile n{t.x + o.dx, t.y + o.dy};
        if (zoneOf(n) == &zone && heightAt(n) == heightAt(t)) return true;
      }
    }
    return false;
  };
  const Tile anchor{x, y};
  const StorageZone* onZone = zoneOf(anchor);
  if (onZone == nullptr) {
    const StorageZone* zone = nullptr;
    for (const auto& z : zones_) {
      if (zone == nullptr && touches(anchor, *z)) zone = z.get();
    }
    if (zone == nullptr) return anchor;
    std::int32_t ox = zone->tiles.front().x;
    std::int32_t oy = zone->tiles.front().y;
    for (const ZoneTile& t : zone->tiles) {
      ox = std::min(ox, t.x);
      oy = std::min(oy, t.y);
    }
    // Gives the grid lines on either side of v, or v alone when it is on one. With origin 10 and
    // size 2, 13 gives 12 and 14. Flooring matters left of the origin: 7 gives 6 and 8, where
    // rounding towards zero would give 8 and 10.
    const auto axis = [size](std::int32_t v, std::int32_t origin) {
      const std::int32_t below = origin + floorDivInt(v - origin, size) * size;
      return below == v ? std::vector<std::int32_t>{v} : std::vector<std::int32_t>{below, below + size};
    };
    std::vector<Tile> candidates;
    for (const std::int32_t cy : axis(y, oy)) {
      for (const std::int32_t cx : axis(x, ox)) candidates.push_back({cx, cy});
    }
    // Smallest shift from the anchor first, then lower y, then lower x, so equal shifts always
    // resolve the same way.
    std::stable_sort(candidates.begin(), candidates.end(), [&](Tile a, Tile b) {
      if (manhattan(a, anchor) != manhattan(b, anchor)) return manhattan(a, anchor) < manhattan(b, anchor);
      if (a.y != b.y) return a.y < b.y;
      return a.x < b.x;
    });
    // Takes the first position that still touches the zone and can be painted whole on one level.
    // An anchor already on the grid is returned at once, and the anchor is also the answer when no
    // position fits.
    for (const Tile& c : candidates) {
      if (c == anchor) return c;
      if (!touches(c, *zone)) continue;
      bool paintable = true;
      const std::vector<Tile> tiles = crate(c);
      for (const Tile& t : tiles) {
        paintable = paintable && world_.inBounds(t.x, t.y) && canPaintTile(t.x, t.y) && heightAt(t) == heightAt(tiles[0]);
      }
      if (paintable) return c;
    }
    return anchor;
  }
  std::int32_t minX = x, maxX = x, minY = y, maxY = y;
  for (const ZoneTile& t : onZone->tiles) {
    minX = std::min(minX, t.x);
    maxX = std::max(maxX, t.x);
    minY = std::min(minY, t.y);
    maxY = std::max(maxY, t.y);
  }
  const std::int32_t ox = minX;
  const std::int32_t oy = minY;
  // Snaps to the zone's grid, then keeps the block within the side's span. For a span of 10 to 13
  // and size 3, v = 13 snaps to 13 and is pulled back to 11. If the span is shorter than the
  // block, lo wins.
  const auto gridClamp = [size](std::int32_t v, std::int32_t origin, std::int32_t lo, std::int32_t hi) {
    const std::int32_t snapped = origin + floorDivInt(v - origin, size) * size;
    return std::max(lo, std::min(snapped, hi - size + 1));
  };
  // Distances to the low x, high x, low y and high y sides; a tie goes to the earlier one. For a
  // zone x 10–13, y 5–6 and size 2, anchor (12, 5) gives 2, 1, 0, 1, so the block goes to (12, 3).
  const std::array<std::int32_t, 4> distances = {x - minX, maxX - x, y - minY, maxY - y};
  std::size_t side = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    if (distances[i] < distances[side]) side = i;
  }
  switch (side) {
    case 0: return {minX - size, gridClamp(y, oy, minY, maxY)};
    case 1: return {maxX + 1, gridClamp(y, oy, minY, maxY)};
    case 2: return {gridClamp(x, ox, minX, maxX), minY - size};
    default: return {gridClamp(x, ox, minX, maxX), maxY + 1};
  }
}

// sectionsPlaced_, capacity and roof state are not written as fields of the zone list, because
// restore works them out from the tiles.
void Storage::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("zones").beginArray();
  for (const auto& z : zones_) {
    w.beginObject();
    w.key("id").number(z->id);
    w.key("tiles").beginArray();
    for (const ZoneTile& t : z->tiles) w.beginObject().key("x").number(t.x).key("y").number(t.y).key("section").number(t.section).endObject();
    w.endArray();
    w.key("store").beginObject();
    z->store.dump(w);
    w.endObject();
    w.key("filter");
    if (z->filter) {
      w.beginObject();
      for (std::size_t i = 0; i < z->filter->size(); ++i) w.key(filterKey(i)).boolean((*z->filter)[i]);
      w.endObject();
    } else {
      // Null records that the zone uses the default filter, and restore reads it back as no
      // filter.
      w.null();
    }
    w.endObject();
  }
  w.endArray();
  w.key("nextZoneId").number(nextZoneId_);
  w.key("nextSectionId").number(nextSectionId_);
  w.key("gatheredRest").number(gatheredRest_);
  w.key("refundFraction").number(refundFraction_);
  w.key("peak").number(peak_);
  w.endObject();
}

void Storage::restore(const JsonValue& record) {
  saved::object(record, "resources");
  if (const JsonValue* peak = present(record, "peak")) peak_ = saved::number(*peak, "resources.peak", 0, kMaxSafeInteger);
  if (const JsonValue* rest = present(record, "gatheredRest")) gatheredRest_ = saved::number(*rest, "resources.gatheredRest", 0, kMaxSavedAmount);
  // Kept below 1, because removeTiles pays out every whole unit at once and leaves only a
  // fraction.
  if (const JsonValue* f = present(record, "refundFraction")) refundFraction_ = saved::number(*f, "resources.refundFraction", 0, 0.999999);
  const JsonValue* zonesRecord = present(record, "zones");
  if (zonesRecord == nullptr) {
    // An older save: one store record, restored into the starting zone the game always has.
    if (zones_.empty()) placeStartingZone();
    zones_.front()->store.restore(record, "resources");
    ++zonesVersion_;
    return;
  }
  saved::array(*zonesRecord, "resources.zones");
  zones_.clear();
  // Tiles claimed by any zone so far; zoneAt and the painting rules depend on one zone a tile.
  std::map<std::pair<std::int32_t, std::int32_t>, bool> taken;
  double highestId = 0;
  double highestSection = 0;
  std::vector<double> distinctSections;
  double unsectioned = 0;
  // One entry per zone, in step with zones_, marking the tiles whose section has to be filled in
  // once the highest saved section is known.
  std::vector<std::vector<bool>> missingSection;
  for (std::size_t i = 0; i < zonesRecord->items().size(); ++i) {
    const JsonValue& zr = zonesRecord->items()[i];
    const std::string at = "resources.zones[" + std::to_string(i) + "]";
    saved::object(zr, at);
    const JsonValue* idValue = zr.find("id");
    // Stands in for an absent field, so the check is still made and can name the field's path
    // instead of a null pointer being followed.
    static const JsonValue kMissing;
    const double id = saved::wholeNumber(idValue != nullptr ? *idValue : kMissing, at + ".id", 1, kMaxSafeInteger);
    if (zoneById(id) != nullptr) throw GameError("Invalid save: " + at + ".id must be unique, " + formatJsNumber(id) + " repeats");
    highestId = std::max(highestId, id);
    auto zone = makeZone(id);
    const JsonValue* tiles = zr.find("tiles");
    // The loop below follows the tiles pointer unchecked, so this check has to stop an absent
    // list.
    saved::array(tiles != nullptr ? *tiles : kMissing, at + ".tiles");
    std::vector<bool> missing;
    for (std::size_t k = 0; k < tiles->items().size(); ++k) {
      const JsonValue& tr = tiles->items()[k];
      const std::string tileAt = at + ".tiles[" + std::to_string(k) + "]";
      saved::object(tr, tileAt);
      const JsonValue* tx = tr.find("x");
      const JsonValue* ty = tr.find("y");
      const double x = saved::wholeNumber(tx != nullptr ? *tx : kMissing, tileAt + ".x", 0, world_.width() - 1);
      const double y = saved::wholeNumber(ty != nullptr ? *ty : kMissing, tileAt + ".y", 0, world_.height() - 1);
      const std::pair<std::int32_t, std::int32_t> key{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      if (taken.count(key)) throw GameError("Invalid save: " + tileAt + " must belong to one zone only");
      taken[key] = true;
      ZoneTile tile{key.first, key.second, 0};
      const JsonValue* section = present(tr, "section");
      if (section != nullptr) {
        tile.section = saved::wholeNumber(*section, tileAt + ".section", 1, kMaxSafeInteger);
        highestSection = std::max(highestSection, tile.section);
        if (std::find(distinctSections.begin(), distinctSections.end(), tile.section) == distinctSections.end()) {
          distinctSections.push_back(tile.section);
        }
      } else {
        unsectioned += 1;
      }
      missing.push_back(section == nullptr);
      zone->tiles.push_back(tile);
    }
    missingSection.push_back(std::move(missing));
    if (const JsonValue* store = present(zr, "store")) zone->store.restore(*store, at + ".store");
    if (const JsonValue* filter = present(zr, "filter"); filter != nullptr && filter->isObject()) {
      // Starting from the default means a key absent from the save, or one that is not a boolean,
      // keeps its default setting.
      ZoneFilter f = defaultFilter();
      for (std::size_t s = 0; s < f.size(); ++s) {
        const JsonValue* v = filter->find(filterKey(s));
        if (v != nullptr && v->isBoolean()) f[s] = v->boolean();
      }
      zone->filter = normalised(f);
    }
    // Comes after the store is read, so the capacity set from the tiles has the last word.
    refreshZone(*zone);
    zones_.push_back(std::move(zone));
  }
  // Tiles without a section get one new section per zone, numbered after the highest found.
  double nextFree = highestSection + 1;
  // With 7 as the highest saved section, the first zone with gaps gets 8 for all its gaps and the
  // next such zone gets 9. Zones without gaps use up no number.
  for (std::size_t i = 0; i < zones_.size(); ++i) {
    bool used = false;
    for (std::size_t k = 0; k < zones_[i]->tiles.size(); ++k) {
      if (!missingSection[i][k]) continue;
      zones_[i]->tiles[k].section = nextFree;
      used = true;
    }
    if (used) {
      highestSection = nextFree;
      nextFree += 1;
    }
  }
  nextZoneId_ = highestId + 1;
  if (const JsonValue* next = present(record, "nextZoneId")) {
    // A saved counter can raise the next id but not lower it. With 6 as the highest id, a saved 4
    // gives 7 and a saved 12 gives 12, so new zones cannot repeat an id in use.
    nextZoneId_ = std::max(nextZoneId_, saved::wholeNumber(*next, "resources.nextZoneId", 1, kMaxSafeInteger));
  }
  nextSectionId_ = highestSection + 1;
  if (const JsonValue* next = present(record, "nextSectionId")) {
    nextSectionId_ = std::max(nextSectionId_, saved::wholeNumber(*next, "resources.nextSectionId", 1, kMaxSafeInteger));
  }
  // Counts each distinct saved section once and each tile saved without one separately: sections
  // 3, 3 and 5 plus two bare tiles give 4.
  sectionsPlaced_ = static_cast<double>(distinctSections.size()) + unsectioned;
  ++zonesVersion_;
}

// Tile and material together identify a pile, so different materials can lie on the same tile.
GroundPile* GroundPiles::pileAt(std::int32_t x, std::int32_t y, Good material) noexcept {
  for (GroundPile& p : piles_) {
    if (p.x == x && p.y == y && p.material == material) return &p;
  }
  return nullptr;
}

GroundPile* GroundPiles::pileById(double id) noexcept {
  for (GroundPile& p : piles_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Drops whole units of a non-food good. If the tile cannot be walked on, the pile goes to an
// access tile beside it, and a pile of the same material there is topped up. Null when less than
// one unit is left after rounding down, the good is food, the tile is outside the world, or there
// is no access. Use the pointer before piles are next added or removed.
GroundPile* GroundPiles::dropPile(std::int32_t x, std::int32_t y, Good material, double qty) {
  const double amount = std::floor(qty);
  if (!(amount > 0) || isFood(material) || !world_.inBounds(x, y)) return nullptr;
  Tile at{x, y};
  if (!isWalkable(world_, x, y)) {
    const std::optional<Tile> access = firstAccessTile(world_, x, y);
    if (!access) return nullptr;
    at = *access;
  }
  if (GroundPile* existing = pileAt(at.x, at.y, material)) {
    existing->qty += amount;
    return existing;
  }
  piles_.push_back(GroundPile{nextId_++, at.x, at.y, material, amount});
  return &piles_.back();
}

// Takes whole units unless the request covers the pile. From 7, asking 2.5 takes 2 and leaves 5;
// asking 9 takes 7 and removes the pile, which ends any pointer to it. An unknown id or a request
// that is not positive takes 0.
double GroundPiles::takeFromPile(double id, double qty) {
  GroundPile* pile = pileById(id);
  if (pile == nullptr || !(qty > 0)) return 0;
  const double taken = qty < pile->qty ? std::floor(qty) : pile->qty;
  pile->qty -= taken;
  if (pile->qty <= 0) removePile(id);
  return taken;
}

void GroundPiles::removePile(double id) {
  std::erase_if(piles_, [id](const GroundPile& p) { return p.id == id; });
}

void GroundPiles::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("nextId").number(nextId_);
  w.key("piles").beginArray();
  for (const GroundPile& p : piles_) {
    w.beginObject();
    w.key("id").number(p.id).key("x").number(p.x).key("y").number(p.y);
    w.key("material").string(goodKey(p.material)).key("qty").number(p.qty);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void GroundPiles::restore(const JsonValue& record) {
  saved::object(record, "piles");
  piles_.clear();
  static const JsonValue kMissing;
  double highest = 0;
  if (const JsonValue* list = present(record, "piles")) {
    saved::array(*list, "piles.piles");
    for (std::size_t i = 0; i < list->items().size(); ++i) {
      const JsonValue& pr = list->items()[i];
      const std::string at = "piles.piles[" + std::to_string(i) + "]";
      saved::object(pr, at);
      const auto field = [&pr](std::string_view name) -> const JsonValue& {
        const JsonValue* v = pr.find(name);
        return v != nullptr ? *v : kMissing;
      };
      GroundPile p;
      p.id = saved::wholeNumber(field("id"), at + ".id", 1, kMaxSafeInteger);
      p.x = static_cast<std::int32_t>(saved::wholeNumber(field("x"), at + ".x", 0, world_.width() - 1));
      p.y = static_cast<std::int32_t>(saved::wholeNumber(field("y"), at + ".y", 0, world_.height() - 1));
      const JsonValue& material = field("material");
      const std::optional<Good> good = material.isString() ? goodFromKey(material.string()) : std::nullopt;
      // Food is refused here just as dropPile refuses it, so piles hold materials only.
      if (!good || isFood(*good)) throw GameError("Invalid save: " + at + ".material must be a material");
      p.material = *good;
      p.qty = std::floor(saved::number(field("qty"), at + ".qty", 0, kMaxSavedAmount));
      // Empty piles and repeated ids are skipped without an error; of two piles with one id the
      // first is kept.
      if (p.qty <= 0 || pileById(p.id) != nullptr) continue;
      highest = std::max(highest, p.id);
      piles_.push_back(p);
    }
  }
  // Starts above the highest id kept, and a saved counter can only move it further up, so new
  // piles get unused ids.
  nextId_ = highest + 1;
  if (const JsonValue* next = present(record, "nextId")) {
    nextId_ = std::max(nextId_, saved::wholeNumber(*next, "piles.nextId", 1, kMaxSafeInteger));
  }
}

}  // namespace kelmarn
