/*
 * Keeps the racks in one flat list and answers lookups by id, tile or distance by scanning it. The
 * cells a rack covers are worked out from its anchor and orientation when needed, so no tile map
 * has to be kept in step. Changes to the list or the slots raise a version number that readers can
 * compare to notice them. Saving writes the list in order; restoring builds and checks a separate
 * list before it becomes the live one.
 */
#include "engine/economy/racks.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// Two to the 53rd less one: up to here a double holds each whole number exactly, so comparing ids
// with == cannot confuse two neighbours.
constexpr double kMaxSavedId = 9007199254740991.0;

// The fallback is static so that the returned reference stays valid after the call when the name
// is absent.
const JsonValue& field(const JsonValue& item, std::string_view name) {
  static const JsonValue kMissing;
  const JsonValue* v = item.find(name);
  return v != nullptr ? *v : kMissing;
}

bool alongX(Facing f) noexcept { return f == Facing::East || f == Facing::West; }

}  // namespace

// The anchor is the cell with the lowest x and y whichever way the rack faces: anchor (4, 7)
// covers x 4 to 6 facing east or west, and y 7 to 9 facing north or south. rackAt, rackCenter and
// the spans in restore rely on the same length of three, so they must change together.
std::vector<Tile> Racks::cellsOf(Tile anchor, Facing orientation) {
  std::vector<Tile> cells;
  for (std::int32_t i = 0; i < 3; ++i) {
    cells.push_back(alongX(orientation) ? Tile{anchor.x + i, anchor.y} : Tile{anchor.x, anchor.y + i});
  }
  return cells;
}

Tile Racks::rackCenter(const Rack& rack) noexcept {
  return alongX(rack.orientation) ? Tile{rack.at.x + 1, rack.at.y} : Tile{rack.at.x, rack.at.y + 1};
}

// All three cells are checked before an id is taken, so a refusal changes nothing. The result
// points into the vector: placing, removing or restoring racks can invalidate it, so keep the id
// for longer use.
const Rack* Racks::placeRack(std::int32_t x, std::int32_t y, Facing orientation) {
  for (const Tile& c : cellsOf({x, y}, orientation)) {
    if (!world_.inBounds(c.x, c.y) || rackAt(c.x, c.y) != nullptr) return nullptr;
  }
  Rack rack;
  rack.id = nextId_++;
  rack.at = {x, y};
  rack.orientation = orientation;
  racks_.push_back(rack);
  version_ += 1;
  return &racks_.back();
}

bool Racks::removeRack(double id) {
  const auto it = std::find_if(racks_.begin(), racks_.end(), [id](const Rack& r) { return r.id == id; });
  if (it == racks_.end()) return false;
  if (onRemove_) {
    // The callback gets a copy, since it may call back into this object and empty slots or move
    // the list's elements.
    const Rack gone = *it;
    onRemove_(gone);
  }
  // Searched afresh because a callback that changed the list would have left the first iterator
  // stale.
  racks_.erase(std::find_if(racks_.begin(), racks_.end(), [id](const Rack& r) { return r.id == id; }));
  version_ += 1;
  return true;
}

const Rack* Racks::rackAt(std::int32_t x, std::int32_t y) const noexcept {
  for (const Rack& r : racks_) {
    const bool across = alongX(r.orientation);
    if (across ? (y == r.at.y && x >= r.at.x && x < r.at.x + 3) : (x == r.at.x && y >= r.at.y && y < r.at.y + 3)) {
      return &r;
    }
  }
  return nullptr;
}

const Rack* Racks::rackById(double id) const noexcept {
  for (const Rack& r : racks_) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

bool Racks::hasSpace(const Rack& rack) noexcept {
  return std::any_of(rack.slots.begin(), rack.slots.end(), [](const std::optional<double>& s) { return !s; });
}

const Rack* Racks::nearestRackWithSpace(Tile origin) const noexcept {
  const Rack* best = nullptr;
  std::int32_t bestDistance = 0;
  for (const Rack& r : racks_) {
    if (!hasSpace(r)) continue;
    const Tile c = rackCenter(r);
    const std::int32_t d = std::abs(c.x - origin.x) + std::abs(c.y - origin.y);
    // The strict comparison keeps the earlier list entry on a tie. Racks placed in play are
    // appended with rising ids, so among them that is the lower id.
    if (best == nullptr || d < bestDistance) {
      best = &r;
      bestDistance = d;
    }
  }
  return best;
}

// The first pass tries all three cells before the second starts, so a walkable third cell wins
// over an access tile of the first. The final fallback is returned without a walkability check.
Tile Racks::rackAccessTile(const Rack& rack) const {
  const std::vector<Tile> cells = cellsOf(rack);
  for (const Tile& c : cells) {
    if (world_.inBounds(c.x, c.y) && isWalkable(world_, c.x, c.y)) return c;
  }
  for (const Tile& c : cells) {
    if (const std::optional<Tile> t = firstAccessTile(world_, c.x, c.y)) return *t;
  }
  return rackCenter(rack);
}

int Racks::addToRack(double rackId, double weaponId) {
  for (Rack& r : racks_) {
    if (r.id != rackId) continue;
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
      if (!r.slots[i]) {
        r.slots[i] = weaponId;
        version_ += 1;
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  return -1;
}

int Racks::removeFromRack(double weaponId) {
  for (Rack& r : racks_) {
    for (std::size_t i = 0; i < r.slots.size(); ++i) {
      if (r.slots[i] && *r.slots[i] == weaponId) {
        r.slots[i].reset();
        version_ += 1;
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

void Racks::clearSlots() {
  for (Rack& r : racks_) r.slots.fill(std::nullopt);
  version_ += 1;
}

bool Racks::setSlot(double rackId, std::size_t slot, double weaponId) {
  for (Rack& r : racks_) {
    // A taken slot is refused rather than overwritten, so of two weapons claiming one slot the
    // first keeps it.
    if (r.id != rackId || slot >= r.slots.size() || r.slots[slot]) continue;
    r.slots[slot] = weaponId;
    version_ += 1;
    return true;
  }
  return false;
}

void Racks::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("nextId").number(nextId_);
  w.key("racks").beginArray();
  for (const Rack& r : racks_) {
    w.beginObject();
    w.key("id").number(r.id);
    w.key("x").number(r.at.x).key("y").number(r.at.y);
    // The enum value is the index, so kFacingNames must list the names in the order of Facing.
    w.key("orientation").string(kFacingNames[static_cast<std::size_t>(r.orientation)]);
    w.key("slots").beginArray();
    for (const std::optional<double>& slot : r.slots) {
      if (slot) {
        w.number(*slot);
      } else {
        // Empty slots are written out so that an entry's position in the list stays its slot index
        // on restore.
        w.null();
      }
    }
    w.endArray();
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

// The old racks go first and without calling onRemove_. If a check then throws, the object is left
// with no racks and the counter at 1, not with half a list.
void Racks::restore(const JsonValue& record) {
  racks_.clear();
  nextId_ = 1;
  version_ += 1;
  if (record.isNull()) return;
  saved::object(record, "racks");
  std::vector<Rack> restored;
  double highest = 0;
  if (const JsonValue* list = record.find("racks"); list != nullptr) {
    const std::vector<JsonValue>& items = saved::array(*list, "racks.racks").items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string at = "racks.racks[" + std::to_string(i) + "]";
      const JsonValue& item = saved::object(items[i], at);
      Rack r;
      r.id = saved::wholeNumber(field(item, "id"), at + ".id", 1, kMaxSavedId);
      const JsonValue& facing = field(item, "orientation");
      // A null orientation keeps the default of Rack, which is North.
      if (!facing.isNull()) {
        const std::optional<Facing> f = facing.isString() ? facingFromName(facing.string()) : std::nullopt;
        if (!f) throw GameError("Invalid save: " + at + ".orientation must be one of n, e, s, w");
        r.orientation = *f;
      }
      // The whole footprint lies inside the world: the far cell is checked through the anchor's range.
      const std::int32_t spanX = alongX(r.orientation) ? 2 : 0;
      const std::int32_t spanY = alongX(r.orientation) ? 0 : 2;
      // The orientation has to be read before this, as it sets the span. In a world 48 wide an
      // east-facing rack may have x from 0 to 45, and 45 covers 45, 46 and 47.
      r.at.x = static_cast<std::int32_t>(saved::wholeNumber(field(item, "x"), at + ".x", 0, world_.width() - 1 - spanX));
      r.at.y = static_cast<std::int32_t>(saved::wholeNumber(field(item, "y"), at + ".y", 0, world_.height() - 1 - spanY));
      const JsonValue& slots = field(item, "slots");
      if (!slots.isNull()) {
        const std::vector<JsonValue>& entries = saved::array(slots, at + ".slots").items();
        if (entries.size() > kRackSlots) throw GameError("Invalid save: " + at + ".slots must hold at most 6 entries");
        for (std::size_t s = 0; s < entries.size(); ++s) {
          if (entries[s].isNull()) continue;
          r.slots[s] = saved::wholeNumber(entries[s], at + ".slots[" + std::to_string(s) + "]", 1, kMaxSavedId);
        }
      }
      // Compares with the racks already accepted, so the error names the later of two that clash.
      for (const Rack& other : restored) {
        if (other.id == r.id) throw GameError("Invalid save: " + at + ".id must be unique");
        for (const Tile& c : cellsOf(r)) {
          for (const Tile& o : cellsOf(other)) {
            if (c == o) throw GameError("Invalid save: " + at + " must not overlap another rack");
          }
        }
      }
      highest = std::max(highest, r.id);
      restored.push_back(r);
    }
  }
  double next = highest + 1;
  if (const JsonValue* counter = record.find("nextId"); counter != nullptr && !counter->isNull()) {
    // The counter never falls to an id in use: with racks 3 and 7, a saved nextId of 5 becomes 8,
    // while 12 stays 12.
    next = std::max(next, saved::wholeNumber(*counter, "racks.nextId", 1, kMaxSavedId));
  }
  racks_ = std::move(restored);
  nextId_ = next;
}

}  // namespace kelmarn
