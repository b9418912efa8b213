#pragma once
// Fires: campfires and fireplaces, their fuel, the warmth they give (a ring around a campfire, a whole room
// around a fireplace built against a wall of a closed, roofed room in winter), and line of sight for the
// light they cast. Owns the fire list and its id counter, and a cache of each fireplace's room; reads the
// world (walls, doors, roofs, walkability) and the season. A fire occupies its cells as structure blocks.
//
// Fuel lies within 0 … 24 and never below: a fire burns exactly while its fuel is above 0, and a fire
// without fuel gives neither warmth nor light but stays in place.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/json_reader.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

// The four sides, in the order fireplaces try them: n (0, −1), e (1, 0), s (0, 1), w (−1, 0).
enum class Facing : std::uint8_t { North = 0, East, South, West };
inline constexpr std::array<std::string_view, 4> kFacingNames = {"n", "e", "s", "w"};
std::optional<Facing> facingFromName(std::string_view name) noexcept;
Tile facingOffset(Facing facing) noexcept;

enum class FireKind : std::uint8_t { Campfire = 0, Fireplace };
inline constexpr std::array<std::string_view, 2> kFireKindNames = {"campfire", "fireplace"};

inline constexpr double kFireCapacity = 24;
inline constexpr double kFireBurnPerSecond = 0.06;
// Stocking keeps fires above half full, and a feeder tops a fire up to 22 before it stops.
inline constexpr double kFireStockThreshold = 12;
inline constexpr double kFireTopUp = 22;
inline constexpr std::int32_t kFireLightRadius = 5;
// A room is searched over at most 1024 tiles and warms at most 400.
inline constexpr std::size_t kRoomSearchLimit = 1024;
inline constexpr std::size_t kRoomWarmLimit = 400;
inline constexpr std::int32_t kRoomCacheReach = 1024;

struct Fire {
  double id = 0;
  FireKind kind = FireKind::Campfire;
  // A campfire's tile; a fireplace's middle cell of the row away from the wall.
  Tile at;
  double fuel = 0;
  bool keepStocked = true;
  // Fireplaces: the tile the player pointed at, the side the wall is on, and the six cells (the row along
  // the wall first, then the row away from it, each by increasing x or y). A campfire's one cell is its tile.
  std::optional<Tile> anchor;
  Facing orientation = Facing::North;
  std::vector<Tile> cells;

  bool burning() const noexcept { return fuel > 0; }
};

// The warm ring of a fire by its fuel: 0 without fuel, 4 above two thirds full, 3 above a third, else 2.
std::int32_t warmRadius(double fuel) noexcept;

// Walks the grid from a to b (diagonal steps when the error term is 0); blocked by any tile between the
// two ends that is outside the world, a wall, a palisade, or a gate tile that is not passable.
bool hasLineOfSight(const World& world, Tile a, Tile b);

std::int32_t chebyshev(Tile a, Tile b) noexcept;
std::int32_t manhattan(Tile a, Tile b) noexcept;

struct FireplaceSite {
  Facing orientation = Facing::North;
  std::vector<Tile> cells;
  Tile at;
};

struct WarmthTile {
  Tile at;
  bool room = false;
};

class Fires {
 public:
  using IsReserved = std::function<bool(std::int32_t, std::int32_t)>;

  Fires(World& world, std::function<Season()> getSeason, IsReserved isReserved);
  ~Fires();
  Fires(const Fires&) = delete;
  Fires& operator=(const Fires&) = delete;

  // A campfire on a walkable, unreserved tile without a fire; fuel 0, kept stocked. Null when refused.
  Fire* placeFire(std::int32_t x, std::int32_t y, double fuel = 0);
  std::optional<FireplaceSite> resolveFireplace(Tile pointer) const;
  bool canPlaceFireplace(Tile pointer) const { return resolveFireplace(pointer).has_value(); }
  Fire* placeFireplace(Tile pointer);
  bool removeFire(double id);

  const std::vector<Fire>& fires() const noexcept { return fires_; }
  Fire* fireById(double id) noexcept;
  // The fire positioned at a tile; the fire with a cell on a tile.
  Fire* fireAt(std::int32_t x, std::int32_t y) noexcept;
  Fire* fireCovering(std::int32_t x, std::int32_t y) noexcept;
  // Fuel above 0, least Manhattan distance to one of its cells (ties to the earlier fire).
  Fire* nearestFueledFire(Tile from) noexcept;
  // Kept stocked, any fuel, nearest the same way.
  Fire* nearestKeptFire(Tile from) noexcept;
  std::int32_t distanceTo(const Fire& fire, Tile from) const noexcept;

  // Adds floor(n), never more than floor(24 − fuel); the fuel added.
  double stock(Fire& fire, double n) noexcept;
  void setKeepStocked(Fire& fire, bool on) noexcept;

  bool isWarm(std::int32_t x, std::int32_t y);
  std::vector<Tile> warmTilesAround(const Fire& fire);
  std::vector<Tile> warmFloorTiles();
  std::vector<WarmthTile> warmthOverlayTiles();
  bool hasShelteredFireplace();
  // A fireplace's room in visiting order (at most 400 tiles), or null when it has none.
  const std::vector<Tile>* roomOf(const Fire& fire);

  void tick(double dt) noexcept;
  // Rises on every change of the fire list, a fire's fuel crossing 0, or a room dropped from the cache.
  std::uint64_t version() const noexcept { return version_; }

  void dump(JsonWriter& writer) const;
  // Checks every record: kinds, whole tiles inside the world, a fireplace's six cells; fuel clamped to
  // 0 … 24. A fire whose cells are gone from the world or overlap another fire is refused.
  void restore(const JsonValue& record);
  void reset();

 private:
  struct Room {
    bool exists = false;
    std::vector<Tile> tiles;
    std::unordered_set<std::int32_t> index;
  };
  Fire& add(Fire fire);
  bool siteFree(std::int32_t x, std::int32_t y) const;
  const Room& room(const Fire& fire);
  Room floodRoom(const Fire& fire) const;
  void dropRoomsNear(std::int32_t x, std::int32_t y);
  bool winter() const { return getSeason_() == Season::Winter; }

  World& world_;
  std::function<Season()> getSeason_;
  IsReserved isReserved_;
  World::ListenerId columnListener_;
  World::ListenerId roofListener_;
  std::vector<Fire> fires_;
  double nextId_ = 1;
  std::map<double, Room> rooms_;
  std::uint64_t version_ = 1;
};

}  // namespace kelmarn
