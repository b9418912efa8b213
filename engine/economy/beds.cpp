/*
 * Keeps the beds in one flat list and answers by linear scan which bed stands on a tile, belongs
 * to a colonist or is the nearest one free. cellsOf turns an anchor and a facing into a footprint;
 * placeBed and restore test it against bedAt, which keeps footprints from overlapping. The bed
 * pointers handed out point into the list, so they hold only until a bed is placed or removed or
 * the list is reset or restored; the id is the lasting handle.
 */
#include "engine/economy/beds.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// 2^53 − 1: up to here a double holds each whole number exactly, which ids stored as doubles need
// to stay distinct.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Treats a field holding null like a missing one, so callers need a single test for both.
const JsonValue* member(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  return v != nullptr && !v->isNull() ? v : nullptr;
}

bool alongX(Facing f) noexcept { return f == Facing::East || f == Facing::West; }

}  // namespace

// Row by row from the anchor, the corner with the smallest x and y. Facing east at (10, 20) covers
// x 10 to 14 and y 20 to 22, 15 tiles. bedAt and bedCenter repeat the same 5 by 3 choice, so the
// three must change together.
std::vector<Tile> Beds::cellsOf(const Bed& bed) {
  const std::int32_t w = alongX(bed.orientation) ? 5 : 3;
  const std::int32_t h = alongX(bed.orientation) ? 3 : 5;
  std::vector<Tile> cells;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) cells.push_back({bed.at.x + x, bed.at.y + y});
  }
  return cells;
}

Tile Beds::bedCenter(const Bed& bed) noexcept {
  return alongX(bed.orientation) ? Tile{bed.at.x + 2, bed.at.y + 1} : Tile{bed.at.x + 1, bed.at.y + 2};
}

Bed* Beds::placeBed(std::int32_t x, std::int32_t y, Facing orientation) {
  Bed bed;
  bed.at = {x, y};
  bed.orientation = orientation;
  const std::vector<Tile> cells = cellsOf(bed);
  for (const Tile& c : cells) {
    // Each tile is tested before an id is drawn, so a refusal leaves the list, nextId_ and
    // version_ untouched.
    if (!world_.inBounds(c.x, c.y) || bedAt(c.x, c.y) != nullptr) return nullptr;
  }
  bed.id = nextId_++;
  beds_.push_back(bed);
  ++version_;
  return &beds_.back();
}

std::optional<double> Beds::removeBed(double id) {
  const auto it = std::find_if(beds_.begin(), beds_.end(), [id](const Bed& b) { return b.id == id; });
  if (it == beds_.end()) return std::nullopt;
  // Read before the erase, which invalidates the iterator.
  const std::optional<double> claimant = it->claimedBy;
  beds_.erase(it);
  ++version_;
  return claimant;
}

Bed* Beds::bedById(double id) noexcept {
  for (Bed& b : beds_) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

Bed* Beds::bedAt(std::int32_t x, std::int32_t y) noexcept {
  for (Bed& b : beds_) {
    const std::int32_t w = alongX(b.orientation) ? 5 : 3;
    const std::int32_t h = alongX(b.orientation) ? 3 : 5;
    if (x >= b.at.x && x < b.at.x + w && y >= b.at.y && y < b.at.y + h) return &b;
  }
  return nullptr;
}

void Beds::assign(Bed& bed, double colonistId) {
  // Clearing the colonist's other beds keeps ownership to one bed per colonist, which lets
  // assignedBedFor stop at its first match. Claims are left alone.
  for (Bed& other : beds_) {
    if (&other != &bed && other.owner == colonistId) other.owner.reset();
  }
  bed.owner = colonistId;
  ++version_;
}

void Beds::unassign(Bed& bed) {
  bed.owner.reset();
  ++version_;
}

Bed* Beds::assignedBedFor(double colonistId) noexcept {
  for (Bed& b : beds_) {
    if (b.owner == colonistId) return &b;
  }
  return nullptr;
}

void Beds::claimBed(Bed& bed, double colonistId) {
  bed.claimedBy = colonistId;
  ++version_;
}

Bed* Beds::claimedBedFor(double colonistId) noexcept {
  for (Bed& b : beds_) {
    if (b.claimedBy == colonistId) return &b;
  }
  return nullptr;
}

Bed* Beds::nearestFreeBed(Tile origin, double colonistId) noexcept {
  Bed* best = nullptr;
  std::int32_t bestDistance = 0;
  for (Bed& b : beds_) {
    if ((b.owner && *b.owner != colonistId) || (b.claimedBy && *b.claimedBy != colonistId)) continue;
    const std::int32_t d = manhattan(bedCenter(b), origin);
    if (best == nullptr || d < bestDistance) {
      best = &b;
      bestDistance = d;
    }
  }
  return best;
}

// Drops both ties of the colonist, ownership and claim, on whichever beds hold them. The version
// rises even when nothing matched.
void Beds::freeColonist(double colonistId) {
  for (Bed& b : beds_) {
    if (b.owner == colonistId) b.owner.reset();
    if (b.claimedBy == colonistId) b.claimedBy.reset();
  }
  ++version_;
}

void writeBedFields(JsonWriter& w, const Bed& bed) {
  w.key("id").number(bed.id);
  w.key("x").number(bed.at.x).key("y").number(bed.at.y);
  w.key("orientation").string(kFacingNames[static_cast<std::size_t>(bed.orientation)]);
  w.key("owner").numberOrNull(bed.owner);
  w.key("claimedBy").numberOrNull(bed.claimedBy);
}

void Beds::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("nextId").number(nextId_);
  w.key("beds").beginArray();
  for (const Bed& b : beds_) {
    w.beginObject();
    writeBedFields(w, b);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void Beds::restore(const JsonValue& record, const std::vector<double>& livingIds) {
  reset();
  static const JsonValue kMissing;
  saved::object(record, "beds");
  const JsonValue* list = record.find("beds");
  const JsonValue& items = saved::array(list != nullptr ? *list : kMissing, "beds.beds");
  const std::set<double> living(livingIds.begin(), livingIds.end());
  double highest = 0;
  for (std::size_t i = 0; i < items.items().size(); ++i) {
    const std::string at = "beds.beds[" + std::to_string(i) + "]";
    const JsonValue& r = saved::object(items.items()[i], at);
    Bed b;
    const JsonValue* id = r.find("id");
    b.id = saved::wholeNumber(id != nullptr ? *id : kMissing, at + ".id", 1, kMaxSafeInteger);
    if (bedById(b.id) != nullptr) throw GameError("Invalid save: " + at + ".id must be unique");
    const JsonValue* x = r.find("x");
    const JsonValue* y = r.find("y");
    b.at = {static_cast<std::int32_t>(saved::wholeNumber(x != nullptr ? *x : kMissing, at + ".x", 0, world_.width() - 1)),
            static_cast<std::int32_t>(saved::wholeNumber(y != nullptr ? *y : kMissing, at + ".y", 0, world_.height() - 1))};
    const JsonValue* orientation = member(r, "orientation");
    const std::optional<Facing> facing =
        orientation == nullptr ? std::optional<Facing>(Facing::North)
                               : (orientation->isString() ? facingFromName(orientation->string()) : std::nullopt);
    if (!facing) throw GameError("Invalid save: " + at + ".orientation must be one of n, e, s, w");
    b.orientation = *facing;
    // The new bed is not in the list yet, so bedAt can only find beds read before it and never the
    // bed itself.
    for (const Tile& c : cellsOf(b)) {
      if (!world_.inBounds(c.x, c.y) || bedAt(c.x, c.y) != nullptr) {
        throw GameError("Invalid save: " + at + " must lie inside the world, clear of other beds");
      }
    }
    const auto living_ = [&living](const JsonValue* v) -> std::optional<double> {
      if (v == nullptr || !v->isNumber() || !living.count(v->number())) return std::nullopt;
      return v->number();
    };
    b.owner = living_(member(r, "owner"));
    b.claimedBy = living_(member(r, "claimedBy"));
    // When two saved beds name the same owner or claimant, the earlier one keeps the colonist and
    // the later one is cleared instead of the save being refused.
    for (const Bed& other : beds_) {
      if (b.owner && other.owner == b.owner) b.owner.reset();
      if (b.claimedBy && other.claimedBy == b.claimedBy) b.claimedBy.reset();
    }
    highest = std::max(highest, b.id);
    beds_.push_back(b);
  }
  const JsonValue* next = member(record, "nextId");
  nextId_ = next != nullptr ? saved::wholeNumber(*next, "beds.nextId", 1, kMaxSafeInteger) : 1;
  // Ids must not be handed out twice: with a highest id of 7, a saved counter of 5 becomes 8, a
  // missing one goes from 1 to 8, and a saved 12 stays 12.
  if (nextId_ <= highest) nextId_ = highest + 1;
  ++version_;
}

void Beds::reset() {
  beds_.clear();
  nextId_ = 1;
  ++version_;
}

}  // namespace kelmarn
