#include "engine/persistence/snapshot.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/world/world_record.h"

namespace kelmarn {
namespace {

// One migration step per source version: a save of version v becomes one of version v + 1. None are
// registered yet; a later change to a record that cannot be defaulted adds the step for the version it
// leaves.
using MigrationStep = std::function<JsonValue(JsonValue)>;
const std::map<int, MigrationStep>& migrationSteps() {
  static const std::map<int, MigrationStep> steps;
  return steps;
}

std::string versionText(double v) { return formatJsNumber(v); }

[[noreturn]] void invalid(std::string_view path, std::string_view what) {
  throw GameError("Invalid save: " + std::string(path) + " must be " + std::string(what));
}

std::string rangeText(double min, double max) { return "from " + formatJsNumber(min) + " to " + formatJsNumber(max); }

// Largest whole number a double holds exactly: counters and tick counts stay below it.
constexpr double kMaxSafeInteger = 9007199254740991.0;
// A century of play is about 10^10 game seconds; anything beyond 10^12 is a spoilt save.
constexpr double kMaxElapsedSeconds = 1e12;

JsonValue withVersion(const JsonValue& snapshot, double version) {
  std::vector<std::pair<std::string, JsonValue>> members;
  members.reserve(snapshot.members().size());
  bool replaced = false;
  for (const auto& [name, value] : snapshot.members()) {
    if (name == "version") {
      if (replaced) continue;
      members.emplace_back(name, JsonValue::makeNumber(version));
      replaced = true;
    } else {
      members.emplace_back(name, value);
    }
  }
  return JsonValue::makeObject(std::move(members));
}

void readClock(const JsonValue& record, SavedClock& clock) {
  saved::object(record, "clock");
  const JsonValue* elapsed = record.find("elapsed");
  if (elapsed == nullptr) invalid("clock.elapsed", "a number");
  clock.elapsed = saved::number(*elapsed, "clock.elapsed", -kMaxElapsedSeconds, kMaxElapsedSeconds);
  // A missing or non-numeric tick count is worked out from the elapsed time, as seeking the clock does.
  if (const JsonValue* ticks = record.find("tickCount"); ticks != nullptr && ticks->isNumber()) {
    clock.tickCount = saved::wholeNumber(*ticks, "clock.tickCount", 0, kMaxSafeInteger);
  }
  // The game always writes 300 s days and 1/30 s steps; other values load when they are plausible.
  if (const JsonValue* day = record.find("dayDuration"); day != nullptr && !day->isNull()) {
    clock.dayDuration = saved::number(*day, "clock.dayDuration", 1, 1e6);
  }
  if (const JsonValue* step = record.find("timestep"); step != nullptr && !step->isNull()) {
    clock.timestep = saved::number(*step, "clock.timestep", 1e-6, 1);
    if (!(*clock.timestep > 0)) invalid("clock.timestep", "greater than 0");
  }
  // Without a saved tick count the clock works one out from the elapsed time; that count is written on
  // the next save and must load again, so it has to stay a whole number a save can hold.
  if (!clock.tickCount && jsRound(jsMax(0, clock.elapsed) / clock.timestep.value_or(DEFAULT_TIMESTEP)) > kMaxSafeInteger) {
    invalid("clock.elapsed", "at most " + formatJsNumber(kMaxSafeInteger) + " steps of clock.timestep");
  }
}

}  // namespace

const SnapshotKey* findSnapshotKey(std::string_view name) noexcept {
  for (const SnapshotKey& key : kSnapshotKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

JsonValue migrateSnapshot(JsonValue snapshot) {
  const JsonValue* versionValue = snapshot.isObject() ? snapshot.find("version") : nullptr;
  if (versionValue == nullptr || !versionValue->isNumber()) {
    throw GameError("Not a valid save snapshot (no version)");
  }
  const double version = versionValue->number();
  if (version == kSnapshotVersion) return snapshot;
  if (version > kSnapshotVersion) {
    throw GameError("Save is from a newer version (" + versionText(version) + " > " + versionText(kSnapshotVersion) +
                    "); this build can't load it");
  }
  // NaN cannot come out of a JSON text; anything else below the floor (fractions included) is refused.
  if (!(version >= kSnapshotCompatFloor)) {
    throw GameError("Save version " + versionText(version) + " is older than the compat floor " +
                    versionText(kSnapshotCompatFloor) + "; can't migrate");
  }
  JsonValue current = std::move(snapshot);
  // Steps are keyed by whole versions; a fractional version runs the steps of the versions above it.
  for (int v = static_cast<int>(std::ceil(version)); v < static_cast<int>(kSnapshotVersion); ++v) {
    const auto step = migrationSteps().find(v);
    if (step != migrationSteps().end()) current = step->second(std::move(current));
  }
  return withVersion(current, kSnapshotVersion);
}

MigrationReport describeMigration(const JsonValue& snapshot) {
  MigrationReport report;
  const JsonValue* versionValue = snapshot.isObject() ? snapshot.find("version") : nullptr;
  if (versionValue != nullptr && versionValue->isNumber()) report.version = versionValue->number();
  try {
    migrateSnapshot(snapshot);
  } catch (const GameError& e) {
    report.message = e.what();
    return report;
  }
  report.loadable = true;
  report.message = *report.version == kSnapshotVersion
                       ? "current"
                       : "migrates " + versionText(*report.version) + " → " + versionText(kSnapshotVersion);
  return report;
}

const JsonValue& SnapshotRecords::record(std::string_view key) const {
  const SnapshotKey* entry = findSnapshotKey(key);
  if (entry == nullptr) throw GameError("Unknown snapshot key: " + std::string(key));
  if (const JsonValue* saved = migrated_.find(key)) return *saved;
  if (key == "health") {
    if (const JsonValue* hunger = migrated_.find("hunger")) return *hunger;
  }
  for (const auto& [name, value] : defaults_) {
    if (name == key) return value;
  }
  throw GameError("Invalid save: " + std::string(key) + " is missing");
}

SnapshotRecords readSnapshot(JsonValue snapshot) {
  SnapshotRecords records;
  records.migrated_ = migrateSnapshot(std::move(snapshot));
  const JsonValue& save = records.migrated_;
  for (const SnapshotKey& key : kSnapshotKeys) {
    if (key.required && save.find(key.name) == nullptr) throw GameError("Invalid save: " + std::string(key.name) + " is missing");
    if (!key.defaultRecord.empty()) records.defaults_.emplace_back(key.name, parseJson(key.defaultRecord));
  }

  records.world = restoreWorld(*save.find("world"));
  records.rng = static_cast<std::int32_t>(saved::wholeNumber(*save.find("rng"), "rng", -2147483648.0, 2147483647.0));
  readClock(*save.find("clock"), records.clock);

  // Records whose components come with later builds are read tolerantly here; their shape is checked so a
  // spoilt save is refused today rather than by the component that first reads it.
  saved::object(records.record("resources"), "resources");
  saved::array(records.record("colonists"), "colonists");
  saved::wholeNumber(records.record("colonistIdCounter"), "colonistIdCounter", 1, kMaxSafeInteger);
  saved::object(records.record("queue"), "queue");
  if (const JsonValue* peak = records.record("resources").find("peak"); peak != nullptr && !peak->isNull()) {
    records.peakFood = saved::number(*peak, "resources.peak", 0, kMaxSafeInteger);
  }
  const JsonValue& health = records.record("health");
  if (!health.isNull()) saved::object(health, "health");
  return records;
}

SnapshotRecords readSnapshotText(std::string_view text) { return readSnapshot(parseJson(text)); }

void SnapshotSections::own(std::string_view key, Write write) {
  for (std::size_t i = 0; i < kSnapshotKeys.size(); ++i) {
    if (kSnapshotKeys[i].name != key) continue;
    if (key == "version") break;
    if (writers_[i]) throw GameError("Snapshot key owned twice: " + std::string(key));
    writers_[i] = std::move(write);
    return;
  }
  throw GameError("Unknown snapshot key: " + std::string(key));
}

std::string SnapshotSections::serialize() const {
  JsonWriter writer;
  writer.beginObject();
  writer.key("version").number(kSnapshotVersion);
  for (std::size_t i = 1; i < kSnapshotKeys.size(); ++i) {
    const SnapshotKey& entry = kSnapshotKeys[i];
    writer.key(entry.name);
    if (writers_[i]) {
      writers_[i](writer);
    } else if (!entry.defaultRecord.empty()) {
      writer.raw(entry.defaultRecord);
    } else {
      throw GameError("Snapshot key has no writer: " + std::string(entry.name));
    }
  }
  writer.endObject();
  return writer.take();
}

void writeJsonValue(JsonWriter& writer, const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      writer.null();
      break;
    case JsonValue::Kind::Boolean:
      writer.boolean(value.boolean());
      break;
    case JsonValue::Kind::Number:
      writer.number(value.number());
      break;
    case JsonValue::Kind::String:
      writer.string(value.string());
      break;
    case JsonValue::Kind::Array:
      writer.beginArray();
      for (const JsonValue& item : value.items()) writeJsonValue(writer, item);
      writer.endArray();
      break;
    case JsonValue::Kind::Object:
      writer.beginObject();
      for (const auto& [name, member] : value.members()) {
        writer.key(name);
        writeJsonValue(writer, member);
      }
      writer.endObject();
      break;
  }
}

namespace saved {

const JsonValue& object(const JsonValue& value, std::string_view path) {
  if (!value.isObject()) invalid(path, "an object");
  return value;
}

const JsonValue& array(const JsonValue& value, std::string_view path) {
  if (!value.isArray()) invalid(path, "a list");
  return value;
}

double number(const JsonValue& value, std::string_view path, double min, double max) {
  if (!value.isNumber() || !std::isfinite(value.number()) || value.number() < min || value.number() > max) {
    invalid(path, "a number " + rangeText(min, max));
  }
  return value.number();
}

double wholeNumber(const JsonValue& value, std::string_view path, double min, double max) {
  if (!value.isNumber() || !std::isfinite(value.number()) || std::floor(value.number()) != value.number() ||
      value.number() < min || value.number() > max) {
    invalid(path, "a whole number " + rangeText(min, max));
  }
  return value.number();
}

}  // namespace saved
}  // namespace kelmarn
