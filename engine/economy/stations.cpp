/*
 * Keeps the list of placed stations, at most one to a tile, and a structure block in the world
 * under each of them. Placing, removing and restoring change the list and the blocks together, so
 * the two stay in step. Lookups by tile or id are linear scans that return pointers into the list,
 * good only until it next changes. Saving writes the stations into one object that also has room
 * for order data supplied by callbacks.
 */
#include "engine/economy/stations.h"

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

constexpr double kMaxSavedId = 9007199254740991.0;

// Gives an absent field a shared default value, so the validators and type tests below can take a
// reference.
const JsonValue& field(const JsonValue& item, std::string_view name) {
  static const JsonValue kMissing;
  const JsonValue* v = item.find(name);
  return v != nullptr ? *v : kMissing;
}

}  // namespace

// A name's position in the table is the enum value, so the table and StationType must keep the
// same order.
std::optional<StationType> stationTypeFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kStationTypeNames.size(); ++i) {
    if (kStationTypeNames[i] == name) return static_cast<StationType>(i);
  }
  return std::nullopt;
}

// For a station at (4, 7), North gives (4, 8) and East gives (3, 7). The map bounds are not
// checked, so callers must do that before using the tile.
Tile stationWorkingFace(const Station& s) noexcept {
  switch (s.orientation) {
    case Facing::North: return {s.at.x, s.at.y + 1};
    case Facing::East: return {s.at.x - 1, s.at.y};
    case Facing::South: return {s.at.x, s.at.y - 1};
    case Facing::West: return {s.at.x + 1, s.at.y};
  }
  return s.at;
}

const Station* Stations::placeStation(StationType type, std::int32_t x, std::int32_t y, Facing orientation) {
  // Refusal comes before the id is taken, so a failed placement uses up no id.
  if (!world_.inBounds(x, y) || stationAt(x, y) != nullptr) return nullptr;
  stations_.push_back(Station{nextId_++, type, {x, y}, orientation});
  world_.addStructureBlock(x, y);
  version_ += 1;
  return &stations_.back();
}

bool Stations::removeStation(double id) {
  const auto it = std::find_if(stations_.begin(), stations_.end(), [id](const Station& s) { return s.id == id; });
  if (it == stations_.end()) return false;
  if (onRemove_) {
    // The callback gets a copy and runs while the station is still in the list and can be looked
    // up by id. The iterator is used again afterwards, so the callback must not add or remove
    // stations.
    const Station gone = *it;
    onRemove_(gone);
  }
  // The tile is saved before the erase, since the block has to be lifted after the iterator is no
  // longer valid.
  const Tile at = it->at;
  stations_.erase(it);
  world_.removeStructureBlock(at.x, at.y);
  version_ += 1;
  return true;
}

const Station* Stations::stationAt(std::int32_t x, std::int32_t y) const noexcept {
  for (const Station& s : stations_) {
    if (s.at.x == x && s.at.y == y) return &s;
  }
  return nullptr;
}

const Station* Stations::stationById(double id) const noexcept {
  for (const Station& s : stations_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

// The callbacks write their fields straight into the open object. Without them, counters of 1 and
// empty lists are written, so the record has the same keys in the same order for stations alone.
void Stations::dump(JsonWriter& w, const std::function<void(JsonWriter&)>& counters,
                    const std::function<void(JsonWriter&)>& lists) const {
  w.beginObject();
  w.key("nextStationId").number(nextId_);
  if (counters) {
    counters(w);
  } else {
    w.key("nextOrderId").number(1);
    w.key("nextRepairOrderId").number(1);
  }
  w.key("stations").beginArray();
  for (const Station& s : stations_) {
    w.beginObject();
    w.key("id").number(s.id);
    w.key("type").string(kStationTypeNames[static_cast<std::size_t>(s.type)]);
    w.key("x").number(s.at.x).key("y").number(s.at.y);
    w.key("orientation").string(kFacingNames[static_cast<std::size_t>(s.orientation)]);
    w.endObject();
  }
  w.endArray();
  if (lists) {
    lists(w);
  } else {
    w.key("orders").beginArray().endArray();
    w.key("repairOrders").beginArray().endArray();
  }
  w.endObject();
}

void Stations::restore(const JsonValue& record) {
  // Blocks of the old stations are lifted while their tiles are still known; clearing the list
  // first would leave them in the world.
  for (const Station& s : stations_) world_.removeStructureBlock(s.at.x, s.at.y);
  stations_.clear();
  nextId_ = 1;
  if (record.isNull()) return;
  saved::object(record, "weaponcraft");
  // Entries gather here and replace the member list only after all have passed. If one throws, the
  // list stays empty and no block has been added.
  std::vector<Station> restored;
  double highest = 0;
  if (const JsonValue* list = record.find("stations"); list != nullptr) {
    const std::vector<JsonValue>& items = saved::array(*list, "weaponcraft.stations").items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string at = "weaponcraft.stations[" + std::to_string(i) + "]";
      const JsonValue& item = saved::object(items[i], at);
      Station s;
      s.id = saved::wholeNumber(field(item, "id"), at + ".id", 1, kMaxSavedId);
      const JsonValue& type = field(item, "type");
      const std::optional<StationType> kind = type.isString() ? stationTypeFromName(type.string()) : std::nullopt;
      if (!kind) throw GameError("Invalid save: " + at + ".type must be one of bench, forge");
      s.type = *kind;
      // The upper limit is the width minus one, so the narrowing cast gets a whole number inside
      // the map.
      s.at.x = static_cast<std::int32_t>(saved::wholeNumber(field(item, "x"), at + ".x", 0, world_.width() - 1));
      s.at.y = static_cast<std::int32_t>(saved::wholeNumber(field(item, "y"), at + ".y", 0, world_.height() - 1));
      const JsonValue& facing = field(item, "orientation");
      // A null orientation keeps the default of Station; any other value must be a known facing
      // name.
      if (!facing.isNull()) {
        const std::optional<Facing> f = facing.isString() ? facingFromName(facing.string()) : std::nullopt;
        if (!f) throw GameError("Invalid save: " + at + ".orientation must be one of n, e, s, w");
        s.orientation = *f;
      }
      for (const Station& other : restored) {
        if (other.id == s.id) throw GameError("Invalid save: " + at + ".id must be unique");
        if (other.at == s.at) throw GameError("Invalid save: " + at + " must not share its tile with another station");
      }
      highest = std::max(highest, s.id);
      restored.push_back(s);
    }
  }
  // With a highest id of 6, a saved counter of 4 is raised to 7 and one of 10 is kept, so new ids
  // do not collide with restored ones.
  double next = highest + 1;
  if (const JsonValue* counter = record.find("nextStationId"); counter != nullptr && !counter->isNull()) {
    next = std::max(next, saved::wholeNumber(*counter, "weaponcraft.nextStationId", 1, kMaxSavedId));
  }
  stations_ = std::move(restored);
  nextId_ = next;
  for (const Station& s : stations_) world_.addStructureBlock(s.at.x, s.at.y);
  version_ += 1;
}

}  // namespace kelmarn
