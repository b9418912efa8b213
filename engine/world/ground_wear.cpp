/*
 * Tracks how worn each bare tile is: every touch adds a point, time takes wear away, and the
 * result is sorted into bands. Only tiles with wear have an entry in tiles_, which keeps a value
 * and the time it was valid; fading is worked out from the elapsed time whenever it is needed.
 * bands_ holds the last stored band for every tile, and tick() brings those up to date a few tiles
 * per call, reporting changes. A column change that leaves a tile no longer bare drops its wear,
 * and restore() replaces the whole state from a save.
 */
#include "engine/world/ground_wear.h"

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

const JsonValue& fieldOf(const JsonValue& object, std::string_view name) {
  // Static, so that the returned reference stays valid after the call.
  static const JsonValue kMissing;
  const JsonValue* value = object.find(name);
  return value != nullptr ? *value : kMissing;
}

// Saved coordinates are read as whole numbers in this range and then skipped when outside the grid.
constexpr double kSavedCoordinateLimit = 1e9;
// Saved stamps are game seconds, within the clock's own saved range.
constexpr double kSavedStampLimit = 1e12;

}  // namespace

WearBand wearBandOf(double wear) noexcept {
  // Limits are inclusive and tested from the top: 30 is Worn, 29.9 still Trodden.
  if (wear >= 80) return WearBand::Hardpacked;
  if (wear >= 30) return WearBand::Worn;
  if (wear >= 8) return WearBand::Trodden;
  return WearBand::Pristine;
}

double wearSpeedFactor(WearBand band) noexcept {
  switch (band) {
    case WearBand::Trodden: return 0.77;
    case WearBand::Worn: return 0.81;
    case WearBand::Hardpacked: return 0.85;
    // About 0.72, the slowest factor; it covers Pristine ground.
    default: return 13.0 / 18.0;
  }
}

GroundWear::GroundWear(World& world, TimeSource now, Walkable walkable, BandReport onWearBand)
    : world_(world),
      now_(std::move(now)),
      walkable_(std::move(walkable)),
      onWearBand_(std::move(onWearBand)),
      bands_(static_cast<std::size_t>(world.tileCount()), 0),
      columnListener_(world.onColumnChange([this](std::int32_t x, std::int32_t y) { onColumnChanged(x, y); })) {}

// The listener holds this object's address, so it must be gone before the object is. The world has
// to outlive it.
GroundWear::~GroundWear() { world_.removeListener(columnListener_); }

double GroundWear::currentWear(const Entry& entry, double now) const noexcept {
  // A clock at or behind the stamp, as may happen after a load, leaves the value unfaded instead
  // of letting it grow.
  if (!(now > entry.stamp)) return entry.value;
  return jsMax(0, entry.value - kWearFadePerSecond * (now - entry.stamp));
}

bool GroundWear::isBare(std::int32_t x, std::int32_t y) const {
  // The bounds test comes first so that the other two are asked only about tiles on the grid.
  return world_.inBounds(x, y) && !world_.getFloorMaterial(x, y) && walkable_(x, y);
}

void GroundWear::storeBand(std::int32_t index, Entry& entry, WearBand band, bool report) {
  // Keeps reports to real band changes: going from 8 to 9 stays in Trodden and says nothing.
  if (entry.band == band) return;
  entry.band = band;
  bands_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(band);
  if (report && onWearBand_) onWearBand_(index % world_.width(), index / world_.width(), band);
}

void GroundWear::touch(std::int32_t x, std::int32_t y) {
  if (!isBare(x, y)) return;
  const double now = now_();
  const std::int32_t index = y * world_.width() + x;
  const auto it = tiles_.find(index);
  if (it == tiles_.end()) {
    // One point is still Pristine, which matches the zero bands_ starts with, so nothing is stored
    // or reported.
    tiles_.emplace(index, Entry{1, now, wearBandOf(1)});
    return;
  }
  Entry& entry = it->second;
  // Fading is applied before the new point: 30 faded to 10 becomes 11. The stamp then moves to
  // now, or the same time would be taken off again.
  entry.value = jsMin(kWearCap, currentWear(entry, now) + 1);
  entry.stamp = now;
  storeBand(index, entry, wearBandOf(entry.value), true);
}

void GroundWear::tick() {
  lastTickEvaluated_ = 0;
  if (tiles_.empty()) return;
  const double now = now_();
  const std::int32_t budget = static_cast<std::int32_t>(std::min<std::size_t>(kWearTilesPerTick, tiles_.size()));
  while (lastTickEvaluated_ < budget) {
    // A round is a copy of the indexes, so entries can be erased while it is under way. Tiles
    // first worn during a round wait for the next one.
    if (roundAt_ >= round_.size()) {
      round_.clear();
      for (const auto& [index, entry] : tiles_) round_.push_back(index);
      roundAt_ = 0;
      if (round_.empty()) break;
    }
    const std::int32_t index = round_[roundAt_++];
    ++lastTickEvaluated_;
    const auto it = tiles_.find(index);
    // The entry went away after the round was copied; it still uses up one step of the budget.
    if (it == tiles_.end()) continue;
    const double wear = currentWear(it->second, now);
    // Only the band is stored. Value and stamp stay, so the fade is still measured from the last
    // touch.
    storeBand(index, it->second, wearBandOf(wear), true);
    if (wear <= 0) tiles_.erase(it);
  }
}

double GroundWear::wearAt(std::int32_t x, std::int32_t y) const noexcept {
  if (!world_.inBounds(x, y)) return 0;
  const auto it = tiles_.find(y * world_.width() + x);
  return it == tiles_.end() ? 0 : currentWear(it->second, now_());
}

std::vector<WornTile> GroundWear::wornOverlayTiles() const {
  std::vector<WornTile> out;
  const double now = now_();
  for (const auto& [index, entry] : tiles_) {
    // Uses the wear as of now, since the stored band may lag until tick() reaches the tile.
    const WearBand band = wearBandOf(currentWear(entry, now));
    if (band != WearBand::Pristine) out.push_back(WornTile{index % world_.width(), index / world_.width(), band});
  }
  return out;
}

void GroundWear::onColumnChanged(std::int32_t x, std::int32_t y) {
  if (!world_.inBounds(x, y)) return;
  const std::int32_t index = y * world_.width() + x;
  const auto it = tiles_.find(index);
  // A changed column that is still bare, such as one only dug lower but still walkable, keeps its
  // wear.
  if (it == tiles_.end() || isBare(x, y)) return;
  storeBand(index, it->second, WearBand::Pristine, true);
  tiles_.erase(it);
}

void GroundWear::dump(JsonWriter& w) const {
  const double now = now_();
  w.beginObject();
  w.key("tiles").beginArray();
  for (const auto& [index, entry] : tiles_) {
    const std::int32_t x = index % world_.width();
    const std::int32_t y = index / world_.width();
    if (!(currentWear(entry, now) > 0) || !isBare(x, y)) continue;
    w.beginObject();
    w.key("x").number(x);
    w.key("y").number(y);
    // Value and stamp are saved as a pair, unfaded, so that fading carries on from the same point
    // after loading.
    w.key("value").number(entry.value);
    w.key("stamp").number(entry.stamp);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void GroundWear::restore(const JsonValue& record) {
  saved::object(record, "wear");
  const JsonValue& list = saved::array(fieldOf(record, "tiles"), "wear.tiles");
  // Filled on the side, so a bad entry that throws leaves the current wear untouched.
  std::map<std::int32_t, Entry> tiles;
  for (std::size_t i = 0; i < list.items().size(); ++i) {
    const JsonValue& entry = list.items()[i];
    const std::string at = "wear.tiles[" + std::to_string(i) + "]";
    saved::object(entry, at);
    const double x = saved::wholeNumber(fieldOf(entry, "x"), at + ".x", -kSavedCoordinateLimit, kSavedCoordinateLimit);
    const double y = saved::wholeNumber(fieldOf(entry, "y"), at + ".y", -kSavedCoordinateLimit, kSavedCoordinateLimit);
    const JsonValue& value = fieldOf(entry, "value");
    // Written as a negated range so that NaN is refused as well.
    if (!value.isNumber() || !(value.number() > 0 && value.number() <= kWearCap)) {
      throw GameError("Invalid save: " + at + ".value must be a number in (0, 160]");
    }
    const double stamp = saved::number(fieldOf(entry, "stamp"), at + ".stamp", -kSavedStampLimit, kSavedStampLimit);
    const auto tx = static_cast<std::int32_t>(x);
    const auto ty = static_cast<std::int32_t>(y);
    // Tiles off the grid or no longer bare are skipped without an error. If a tile is listed
    // twice, the later entry wins.
    if (!isBare(tx, ty)) continue;
    tiles[ty * world_.width() + tx] = Entry{value.number(), stamp, wearBandOf(value.number())};
  }
  tiles_ = std::move(tiles);
  std::fill(bands_.begin(), bands_.end(), 0);
  // Bands are written directly, so loading reports no band changes.
  for (const auto& [index, entry] : tiles_) bands_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(entry.band);
  // The old round lists tiles of the replaced map, so the next tick starts a new one.
  round_.clear();
  roundAt_ = 0;
}

}  // namespace kelmarn
