/*
 * Keeps the list of fires, burns and refills their fuel, and answers which tiles they warm. A
 * placement first checks its site, then add() numbers the fire and blocks its cells in the world;
 * removal, reset and restore go through the same blocks, so the list and the blocks have to change
 * together. Warmth is a ring sized by fuel or, for a fireplace, the room a flood fill finds around
 * it. Rooms are flooded on first request and cached by fire id until a column or roof change near
 * the fire drops them.
 */
#include "engine/economy/fires.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// 2^53 − 1: ids are stored as doubles, and up to here every whole number has an exact double of
// its own.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Neighbour order of the room flood: east, west, south, north.
constexpr std::array<Tile, 4> kNeighbours = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// What closes a room without needing a roof. Palisades and gates are not in the list, so the flood
// treats them like open floor and asks for a roof over them.
bool bounds(StructureKind kind) noexcept { return kind == StructureKind::Wall || kind == StructureKind::Door; }

// An explicit null counts as absent, so optional fields have one "not given" case.
const JsonValue* member(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  return v != nullptr && !v->isNull() ? v : nullptr;
}

// Reads x and y straight from the given object, so a whole fire record can be passed as well as a
// plain {x, y}. The world must already have its final size, because its width and height are the
// limits.
Tile savedTile(const JsonValue* value, const World& world, const std::string& path) {
  static const JsonValue kMissing;
  if (value == nullptr || !value->isObject()) throw GameError("Invalid save: " + path + " must be a tile {x, y}");
  const JsonValue* x = value->find("x");
  const JsonValue* y = value->find("y");
  const double tx = saved::wholeNumber(x != nullptr ? *x : kMissing, path + ".x", 0, world.width() - 1);
  const double ty = saved::wholeNumber(y != nullptr ? *y : kMissing, path + ".y", 0, world.height() - 1);
  return Tile{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
}

}  // namespace

// The index of a name in kFacingNames is the enum value, so the two must stay in the same order.
// The match is exact: "N" or "north" gives nullopt.
std::optional<Facing> facingFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kFacingNames.size(); ++i) {
    if (kFacingNames[i] == name) return static_cast<Facing>(i);
  }
  return std::nullopt;
}

// One step towards a side; y grows to the south, so north is −1.
Tile facingOffset(Facing facing) noexcept {
  switch (facing) {
    case Facing::North: return {0, -1};
    case Facing::East: return {1, 0};
    case Facing::South: return {0, 1};
    case Facing::West: return {-1, 0};
  }
  return {0, 0};
}

std::int32_t warmRadius(double fuel) noexcept {
  // Written as a negated test so that NaN ends here too, along with zero and negative fuel.
  if (!(fuel > 0)) return 0;
  // For example 20 / 24 = 0.83 gives radius 4, 12 / 24 = 0.5 gives 3, and 5 / 24 = 0.21 gives 2.
  const double share = fuel / kFireCapacity;
  if (share > 0.66) return 4;
  if (share > 0.33) return 3;
  return 2;
}

std::int32_t chebyshev(Tile a, Tile b) noexcept { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
std::int32_t manhattan(Tile a, Tile b) noexcept { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

bool hasLineOfSight(const World& world, Tile a, Tile b) {
  const std::int32_t nx = std::abs(b.x - a.x);
  const std::int32_t ny = std::abs(b.y - a.y);
  const std::int32_t sx = b.x > a.x ? 1 : -1;
  const std::int32_t sy = b.y > a.y ? 1 : -1;
  std::int64_t i = 0;
  std::int64_t j = 0;
  Tile at = a;
  while (i < nx || j < ny) {
    // Tells which tile border the line from centre to centre crosses next: negative for the x
    // border, positive for the y border, 0 for a corner. It compares (i + ½) / nx with (j + ½) /
    // ny, multiplied out to stay in whole numbers. From (0, 0) to (3, 1) the values are −2, 0 and
    // −4, so the walk visits (1, 0), (2, 1) and (3, 1).
    const std::int64_t error = (1 + 2 * i) * ny - (1 + 2 * j) * nx;
    if (error == 0) {
      at.x += sx;
      at.y += sy;
      ++i;
      ++j;
    } else if (error < 0) {
      at.x += sx;
      ++i;
    } else {
      at.y += sy;
      ++j;
    }
    // Leaves before the tile tests, so what stands on b never blocks the line. The start is never
    // tested either, as the walk steps before it looks; with a equal to b the loop does not run at
    // all.
    if (at == b) break;
    if (!world.inBounds(at.x, at.y)) return false;
    const std::optional<StructureKind> s = world.getStructure(at.x, at.y);
    if (s == StructureKind::Wall || s == StructureKind::Palisade) return false;
    if (s == StructureKind::Gate && !world.isGatePassable(at.x, at.y)) return false;
  }
  return true;
}

Fires::Fires(World& world, std::function<Season()> getSeason, IsReserved isReserved)
    : world_(world), getSeason_(std::move(getSeason)), isReserved_(std::move(isReserved)) {
  // Walls and doors shape a room as much as its roof does, so both kinds of change have to
  // invalidate the cache.
  columnListener_ = world_.onColumnChange([this](std::int32_t x, std::int32_t y) { dropRoomsNear(x, y); });
  roofListener_ = world_.onRoofChange([this](std::int32_t x, std::int32_t y) { dropRoomsNear(x, y); });
}

// The listeners capture this, so they must be gone before the object is; the world has to outlive
// it.
Fires::~Fires() {
  world_.removeListener(columnListener_);
  world_.removeListener(roofListener_);
}

// Distance is taken from the fire's cells, not from the room's tiles, so a change that does not
// touch the room can drop it as well. That costs only another flood on the next request. Cached
// "no room" answers are dropped the same way, which is how a room that has just been closed gets
// noticed.
void Fires::dropRoomsNear(std::int32_t x, std::int32_t y) {
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    const Fire* fire = fireById(it->first);
    // An entry whose fire is no longer in the list is dropped whatever the distance.
    bool near = fire == nullptr;
    if (fire != nullptr) {
      for (const Tile& c : fire->cells) near = near || chebyshev(c, {x, y}) <= kRoomCacheReach;
    }
    if (near) {
      it = rooms_.erase(it);
      ++version_;
    } else {
      ++it;
    }
  }
}

// The bounds test comes first, so the walkability and reservation checks see only tiles inside the
// world.
bool Fires::siteFree(std::int32_t x, std::int32_t y) const {
  if (!world_.inBounds(x, y) || !isWalkable(world_, x, y) || isReserved_(x, y)) return false;
  for (const Fire& f : fires_) {
    for (const Tile& c : f.cells) {
      if (c.x == x && c.y == y) return false;
    }
  }
  return true;
}

// Takes the next id and blocks the cells; the caller has already checked the site. The result
// points into the fires_ vector, so a later placement or removal can leave it dangling. Keep the
// id for longer use and look it up with fireById.
Fire& Fires::add(Fire fire) {
  fire.id = nextId_++;
  fires_.push_back(std::move(fire));
  Fire& added = fires_.back();
  const double id = added.id;
  // Copied, and the fire looked up again at the end, so that no reference into fires_ is relied on
  // across the calls into the world.
  const std::vector<Tile> cells = added.cells;
  for (const Tile& c : cells) world_.addStructureBlock(c.x, c.y);
  ++version_;
  return *fireById(id);
}

Fire* Fires::placeFire(std::int32_t x, std::int32_t y, double fuel) {
  if (!siteFree(x, y)) return nullptr;
  Fire fire;
  fire.kind = FireKind::Campfire;
  fire.at = {x, y};
  fire.cells = {{x, y}};
  // Whole units only, within the capacity: 20.7 becomes 20, 90 becomes 24 and −3 becomes 0.
  fire.fuel = std::clamp(std::floor(fuel), 0.0, kFireCapacity);
  return &add(std::move(fire));
}

// Tries the sides in the order n, e, s, w and takes the first that fits, so where several walls
// are in reach north wins. p is the middle cell of the row along the wall.
std::optional<FireplaceSite> Fires::resolveFireplace(Tile p) const {
  for (std::size_t d = 0; d < kFacingNames.size(); ++d) {
    const Facing facing = static_cast<Facing>(d);
    const Tile o = facingOffset(facing);
    // The row along the wall runs across the direction: along x for n and s, along y for e and w.
    const Tile along = o.x == 0 ? Tile{1, 0} : Tile{0, 1};
    std::vector<Tile> cells;
    for (int row = 0; row < 2; ++row) {
      // For p = (8, 5) and north, o is (0, −1): row 0 gives (7, 5), (8, 5), (9, 5), and row 1, one
      // step away from the wall, gives (7, 6), (8, 6), (9, 6).
      for (int k = -1; k <= 1; ++k) {
        cells.push_back({p.x + along.x * k - o.x * row, p.y + along.y * k - o.y * row});
      }
    }
    bool ok = true;
    // Cells 0 to 2 are the row along the wall, and each needs a wall directly behind it; a door
    // there does not do. This relies on the push order above.
    for (std::size_t k = 0; k < 3 && ok; ++k) {
      const Tile behind{cells[k].x + o.x, cells[k].y + o.y};
      ok = world_.inBounds(behind.x, behind.y) && world_.getStructure(behind.x, behind.y) == StructureKind::Wall;
    }
    for (const Tile& c : cells) ok = ok && siteFree(c.x, c.y);
    if (ok) return FireplaceSite{facing, cells, {p.x - o.x, p.y - o.y}};
  }
  return std::nullopt;
}

// Fuel keeps its default of 0, so a new fireplace warms nothing until it is stocked.
Fire* Fires::placeFireplace(Tile pointer) {
  const std::optional<FireplaceSite> site = resolveFireplace(pointer);
  if (!site) return nullptr;
  Fire fire;
  fire.kind = FireKind::Fireplace;
  fire.at = site->at;
  fire.anchor = pointer;
  fire.orientation = site->orientation;
  fire.cells = site->cells;
  return &add(std::move(fire));
}

bool Fires::removeFire(double id) {
  for (auto it = fires_.begin(); it != fires_.end(); ++it) {
    if (it->id != id) continue;
    // Erasing destroys the fire, so its cells are copied first for unblocking. The list and the
    // cache have let go of it before the world is called.
    const std::vector<Tile> cells = it->cells;
    fires_.erase(it);
    rooms_.erase(id);
    for (const Tile& c : cells) world_.removeStructureBlock(c.x, c.y);
    ++version_;
    return true;
  }
  return false;
}

Fire* Fires::fireById(double id) noexcept {
  for (Fire& f : fires_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

Fire* Fires::fireAt(std::int32_t x, std::int32_t y) noexcept {
  for (Fire& f : fires_) {
    if (f.at.x == x && f.at.y == y) return &f;
  }
  return nullptr;
}

Fire* Fires::fireCovering(std::int32_t x, std::int32_t y) noexcept {
  for (Fire& f : fires_) {
    for (const Tile& c : f.cells) {
      if (c.x == x && c.y == y) return &f;
    }
  }
  return nullptr;
}

// Measured to the closest cell, so a fireplace is as near as its nearest edge. A fire without
// cells would be INT32_MAX away.
std::int32_t Fires::distanceTo(const Fire& fire, Tile from) const noexcept {
  std::int32_t best = INT32_MAX;
  for (const Tile& c : fire.cells) best = std::min(best, manhattan(c, from));
  return best;
}

Fire* Fires::nearestFueledFire(Tile from) noexcept {
  Fire* best = nullptr;
  std::int32_t bestDistance = 0;
  for (Fire& f : fires_) {
    if (!f.burning()) continue;
    const std::int32_t d = distanceTo(f, from);
    if (best == nullptr || d < bestDistance) {
      best = &f;
      bestDistance = d;
    }
  }
  return best;
}

Fire* Fires::nearestKeptFire(Tile from) noexcept {
  Fire* best = nullptr;
  std::int32_t bestDistance = 0;
  for (Fire& f : fires_) {
    if (!f.keepStocked) continue;
    const std::int32_t d = distanceTo(f, from);
    if (best == nullptr || d < bestDistance) {
      best = &f;
      bestDistance = d;
    }
  }
  return best;
}

// Both the offer and the free space are rounded down: at fuel 22.5 an offer of 5 adds floor(1.5) =
// 1 and leaves 23.5. The caller should take only the returned amount from its supply. Zero,
// negative and NaN offers add nothing.
double Fires::stock(Fire& fire, double n) noexcept {
  if (!(n > 0)) return 0;
  const double room = std::floor(kFireCapacity - fire.fuel);
  const double added = std::max(0.0, std::min(std::floor(n), room));
  if (added > 0) {
    // Must be tested before the fuel is added, while the fire can still be seen to be out.
    if (!fire.burning()) ++version_;
    fire.fuel += added;
  }
  return added;
}

// Raises the version on each call, even when the flag already had this value.
void Fires::setKeepStocked(Fire& fire, bool on) noexcept {
  fire.keepStocked = on;
  ++version_;
}

// Breadth-first flood from the tiles around the fireplace. One failing reach() settles the answer:
// the Room returned early still has exists false and no tiles, whatever was visited before.
Fires::Room Fires::floodRoom(const Fire& fire) const {
  Room room;
  std::unordered_set<std::int32_t> seen;
  std::deque<Tile> queue;
  std::vector<Tile> visited;
  const auto key = [this](Tile t) { return t.y * world_.width() + t.x; };
  // Reaching the world's edge, an unroofed tile or more than the search limit: no room.
  const auto reach = [&](Tile t) {
    // Has to come before key(), which is unique only for tiles inside the world.
    if (!world_.inBounds(t.x, t.y)) return false;
    if (seen.count(key(t))) return true;
    const std::optional<StructureKind> s = world_.getStructure(t.x, t.y);
    if (s && bounds(*s)) return true;
    if (!world_.isRoofed(t.x, t.y)) return false;
    seen.insert(key(t));
    visited.push_back(t);
    queue.push_back(t);
    // The tile is already counted here, so 1024 tiles still make a room and the 1025th ends the
    // search.
    return visited.size() <= kRoomSearchLimit;
  };
  for (const Tile& c : fire.cells) {
    for (const Tile& n : kNeighbours) {
      const Tile t{c.x + n.x, c.y + n.y};
      bool own = false;
      for (const Tile& other : fire.cells) own = own || other == t;
      // The fire's own cells are no starting points, but the loop below may enter them from the
      // side. They then count as room tiles and need a roof like the others.
      if (!own && !reach(t)) return room;
    }
  }
  while (!queue.empty()) {
    const Tile t = queue.front();
    queue.pop_front();
    for (const Tile& n : kNeighbours) {
      if (!reach({t.x + n.x, t.y + n.y})) return room;
    }
  }
  room.exists = true;
  // Visiting order goes by walking steps from the fireplace, so the cut keeps the nearest tiles.
  // It comes after the flood because the whole space must prove closed first.
  if (visited.size() > kRoomWarmLimit) visited.resize(kRoomWarmLimit);
  room.tiles = std::move(visited);
  for (const Tile& t : room.tiles) room.index.insert(key(t));
  return room;
}

// Floods at most once per cached entry, and keeps a negative answer as well, so an open room is
// not searched again on each query. Map entries do not move when others are added; the reference
// lasts until this fire's own entry is erased.
const Fires::Room& Fires::room(const Fire& fire) {
  static const Room kNone;
  if (fire.kind != FireKind::Fireplace) return kNone;
  auto it = rooms_.find(fire.id);
  if (it == rooms_.end()) it = rooms_.emplace(fire.id, floodRoom(fire)).first;
  return it->second;
}

// The pointer leads into the cache, so it must not be kept across a change to the world or to the
// fire list.
const std::vector<Tile>* Fires::roomOf(const Fire& fire) {
  const Room& r = room(fire);
  return r.exists ? &r.tiles : nullptr;
}

bool Fires::isWarm(std::int32_t x, std::int32_t y) {
  const bool isWinter = winter();
  for (const Fire& f : fires_) {
    if (!f.burning()) continue;
    if (isWinter && f.kind == FireKind::Fireplace) {
      const Room& r = room(f);
      if (r.exists) {
        if (r.index.count(y * world_.width() + x)) return true;
        // A fireplace with a room warms that room and nothing else, so its ring is skipped even
        // for tiles close by.
        continue;
      }
    }
    const std::int32_t radius = warmRadius(f.fuel);
    for (const Tile& c : f.cells) {
      // Distance alone decides: the ring passes through walls, and its corners count.
      if (chebyshev(c, {x, y}) <= radius) return true;
    }
  }
  return false;
}

std::vector<Tile> Fires::warmTilesAround(const Fire& fire) {
  std::vector<Tile> tiles;
  const std::int32_t radius = warmRadius(fire.fuel);
  // Radius 0 means no fuel, so an unlit fireplace returns nothing even when it has a room.
  if (radius == 0) return tiles;
  if (winter() && fire.kind == FireKind::Fireplace) {
    if (const std::vector<Tile>* r = roomOf(fire)) {
      for (const Tile& t : *r) {
        if (isWalkable(world_, t.x, t.y)) tiles.push_back(t);
      }
      return tiles;
    }
  }
  // Row by row from the north-west over the cells' box grown by the radius: every walkable tile 1 … radius
  // from its nearest cell, once.
  std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const Tile& c : fire.cells) {
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x);
    y1 = std::max(y1, c.y);
  }
  for (std::int32_t y = y0 - radius; y <= y1 + radius; ++y) {
    for (std::int32_t x = x0 - radius; x <= x1 + radius; ++x) {
      std::int32_t d = INT32_MAX;
      for (const Tile& c : fire.cells) d = std::min(d, chebyshev(c, {x, y}));
      // d ≥ 1 leaves out the fire's own cells. A 3 × 2 fireplace with radius 2 scans 7 × 6 = 42
      // tiles and offers at most 36.
      if (d >= 1 && d <= radius && world_.inBounds(x, y) && isWalkable(world_, x, y)) tiles.push_back({x, y});
    }
  }
  return tiles;
}

// Tiles are appended fire by fire without merging, so two burning fireplaces in one room list its
// tiles twice.
std::vector<Tile> Fires::warmFloorTiles() {
  std::vector<Tile> tiles;
  if (!winter()) return tiles;
  for (const Fire& f : fires_) {
    if (!f.burning() || f.kind != FireKind::Fireplace) continue;
    if (const std::vector<Tile>* r = roomOf(f)) tiles.insert(tiles.end(), r->begin(), r->end());
  }
  return tiles;
}

std::vector<WarmthTile> Fires::warmthOverlayTiles() {
  std::vector<WarmthTile> out;
  // Maps a tile's key to its position in out, so overlapping fires yield one entry per tile. An
  // index stays right when out grows, which a pointer would not.
  std::map<std::int32_t, std::size_t> at;
  const auto own = [](const Fire& f, Tile t) {
    for (const Tile& c : f.cells) {
      if (c == t) return true;
    }
    return false;
  };
  const auto put = [&](Tile t, bool isRoom) {
    const std::int32_t k = t.y * world_.width() + t.x;
    const auto it = at.find(k);
    if (it == at.end()) {
      at.emplace(k, out.size());
      out.push_back({t, isRoom});
    } else if (isRoom) {
      // Room wins over ring whichever fire comes first; a later ring never turns the mark back.
      out[it->second].room = true;
    }
  };
  for (const Fire& f : fires_) {
    if (!f.burning()) continue;
    if (f.kind == FireKind::Fireplace) {
      if (const std::vector<Tile>* r = roomOf(f)) {
        for (const Tile& t : *r) {
          if (!own(f, t)) put(t, true);
        }
        continue;
      }
    }
    const std::int32_t radius = warmRadius(f.fuel);
    for (const Tile& c : f.cells) {
      for (std::int32_t y = c.y - radius; y <= c.y + radius; ++y) {
        for (std::int32_t x = c.x - radius; x <= c.x + radius; ++x) {
          if (world_.inBounds(x, y) && !own(f, {x, y})) put({x, y}, false);
        }
      }
    }
  }
  return out;
}

// Fuel plays no part. A room tile must have a door beside it, so a space closed by walls alone
// does not count.
bool Fires::hasShelteredFireplace() {
  for (const Fire& f : fires_) {
    if (f.kind != FireKind::Fireplace) continue;
    const std::vector<Tile>* r = roomOf(f);
    if (r == nullptr) continue;
    for (const Tile& t : *r) {
      for (const Tile& n : kNeighbours) {
        const Tile m{t.x + n.x, t.y + n.y};
        if (world_.inBounds(m.x, m.y) && world_.getStructure(m.x, m.y) == StructureKind::Door) return true;
      }
    }
  }
  return false;
}

void Fires::tick(double dt) noexcept {
  for (Fire& f : fires_) {
    if (!f.burning()) continue;
    // Fuel 1 with dt 100 would lose 6 and stops at 0. A full fire of 24 lasts 24 / 0.06 = 400
    // seconds.
    f.fuel = std::max(0.0, f.fuel - kFireBurnPerSecond * dt);
    if (!f.burning()) ++version_;
  }
}

// Writes the fields restore() reads back. Campfires leave out their cells, because restore()
// rebuilds the single cell from x and y.
void Fires::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("nextId").number(nextId_);
  w.key("fires").beginArray();
  for (const Fire& f : fires_) {
    w.beginObject();
    w.key("id").number(f.id);
    w.key("kind").string(kFireKindNames[static_cast<std::size_t>(f.kind)]);
    w.key("x").number(f.at.x).key("y").number(f.at.y);
    w.key("fuel").number(f.fuel);
    w.key("keepStocked").boolean(f.keepStocked);
    if (f.kind == FireKind::Fireplace) {
      w.key("anchor").beginObject().key("x").number(f.anchor ? f.anchor->x : f.at.x).key("y").number(f.anchor ? f.anchor->y : f.at.y).endObject();
      w.key("orientation").string(kFacingNames[static_cast<std::size_t>(f.orientation)]);
      w.key("cells").beginArray();
      for (const Tile& c : f.cells) w.beginObject().key("x").number(c.x).key("y").number(c.y).endObject();
      w.endArray();
    }
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void Fires::restore(const JsonValue& record) {
  // Frees the old cells first. If a check below throws, the object is left with no fires, since
  // the records gather in a local list until all have passed.
  reset();
  saved::object(record, "fires");
  static const JsonValue kMissing;
  const JsonValue* list = record.find("fires");
  const JsonValue& items = saved::array(list != nullptr ? *list : kMissing, "fires.fires");
  std::vector<Fire> restored;
  double highest = 0;
  for (std::size_t i = 0; i < items.items().size(); ++i) {
    const std::string at = "fires.fires[" + std::to_string(i) + "]";
    const JsonValue& r = saved::object(items.items()[i], at);
    Fire f;
    const JsonValue* id = r.find("id");
    f.id = saved::wholeNumber(id != nullptr ? *id : kMissing, at + ".id", 1, kMaxSafeInteger);
    const JsonValue* kind = r.find("kind");
    if (kind == nullptr || !kind->isString() || (kind->string() != "campfire" && kind->string() != "fireplace")) {
      throw GameError("Invalid save: " + at + ".kind must be \"campfire\" or \"fireplace\"");
    }
    f.kind = kind->string() == "campfire" ? FireKind::Campfire : FireKind::Fireplace;
    f.at = savedTile(&r, world_, at);
    const JsonValue* fuel = member(r, "fuel");
    // Amounts outside the capacity are accepted and clamped: −2000 loads as 0 and 90 as 24. An
    // absent or null fuel is 0.
    f.fuel = fuel == nullptr ? 0 : std::clamp(saved::number(*fuel, at + ".fuel", -1e15, 1e15), 0.0, kFireCapacity);
    const JsonValue* keep = member(r, "keepStocked");
    // Only an explicit false turns stocking off; an absent, null or non-boolean value leaves it
    // on.
    f.keepStocked = keep == nullptr || !keep->isBoolean() || keep->boolean();
    if (f.kind == FireKind::Campfire) {
      f.cells = {f.at};
    } else {
      const JsonValue* orientation = r.find("orientation");
      const std::optional<Facing> facing =
          orientation != nullptr && orientation->isString() ? facingFromName(orientation->string()) : std::nullopt;
      if (!facing) throw GameError("Invalid save: " + at + ".orientation must be one of n, e, s, w");
      f.orientation = *facing;
      f.anchor = member(r, "anchor") != nullptr ? savedTile(r.find("anchor"), world_, at + ".anchor") : f.at;
      const JsonValue* cells = r.find("cells");
      const JsonValue& cellList = saved::array(cells != nullptr ? *cells : kMissing, at + ".cells");
      if (cellList.items().size() != 6) throw GameError("Invalid save: " + at + ".cells must hold 6 tiles");
      for (std::size_t k = 0; k < 6; ++k) {
        f.cells.push_back(savedTile(&cellList.items()[k], world_, at + ".cells[" + std::to_string(k) + "]"));
      }
      bool covers = false;
      for (const Tile& c : f.cells) covers = covers || c == f.at;
      if (!covers) throw GameError("Invalid save: " + at + " must lie on one of its cells");
    }
    for (const Fire& other : restored) {
      if (other.id == f.id) throw GameError("Invalid save: " + at + ".id must be unique");
      for (const Tile& a : other.cells) {
        for (const Tile& b : f.cells) {
          if (a == b) throw GameError("Invalid save: " + at + " overlaps another fire");
        }
      }
    }
    highest = std::max(highest, f.id);
    restored.push_back(std::move(f));
  }
  const JsonValue* next = member(record, "nextId");
  nextId_ = next != nullptr ? saved::wholeNumber(*next, "fires.nextId", 1, kMaxSafeInteger) : 1;
  // Keeps new ids clear of the loaded ones: with a highest id of 5 and a saved nextId of 2, the
  // next fire gets 6.
  if (nextId_ <= highest) nextId_ = highest + 1;
  fires_ = std::move(restored);
  for (const Fire& f : fires_) {
    for (const Tile& c : f.cells) world_.addStructureBlock(c.x, c.y);
  }
  ++version_;
}

// The blocks are freed from the cells in fires_, so that loop has to run before the list is
// cleared.
void Fires::reset() {
  for (const Fire& f : fires_) {
    for (const Tile& c : f.cells) world_.removeStructureBlock(c.x, c.y);
  }
  fires_.clear();
  // Ids start again at 1, so an entry left here would hand an old room to a new fire.
  rooms_.clear();
  nextId_ = 1;
  ++version_;
}

}  // namespace kelmarn
