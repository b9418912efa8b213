#pragma once
// The saved game's envelope: one JSON object with a `version` and one key per component, written whole
// on every save. This unit owns the version and the compatibility floor, the migration chain, the list
// of top-level keys in their written order with the record each key defaults to, and the first part of
// restoring (world, clock, session generator and the records that come out of the reader). Each
// component writes and reads its own record; the Simulation builds the components and hands each its key.
//
// A save is outside input. Everything read here is checked before it reaches a conversion, an index or a
// size: a bad save is refused with a GameError whose message names the field, never a crash.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

inline constexpr double kSnapshotVersion = 46;
// The oldest version that still loads.
inline constexpr double kSnapshotCompatFloor = 29;

// A top-level key: whether a save must carry it, and the record written for a component that does not
// exist yet and read in place of a missing key (compact JSON; empty for required keys).
struct SnapshotKey {
  std::string_view name;
  bool required;
  std::string_view defaultRecord;
};

// Every key in the order a save writes them. Required keys without a component of their own today
// (resources, colonists, colonistIdCounter, queue) are written as the empty records of a colony that
// has none yet; the components that own them read those records like any other save.
inline constexpr std::array<SnapshotKey, 27> kSnapshotKeys = {{
    {"version", true, ""},
    {"clock", true, ""},
    {"world", true, ""},
    {"resources", true, R"({"peak":0})"},
    {"rng", true, ""},
    {"colonists", true, "[]"},
    {"colonistIdCounter", true, "1"},
    {"queue", true, R"({"jobs":[],"tasks":[],"nextJobId":1,"nextTaskId":1})"},
    {"farming", false, R"({"plots":[]})"},
    {"foraging", false, R"({"sites":[]})"},
    {"fishing", false, R"({"spots":[]})"},
    {"health", false, R"({"gameOver":false,"daysSurvived":0})"},
    {"fires", false, R"({"nextId":1,"fires":[]})"},
    {"crafting", false, R"({"nextOrderId":1,"orders":[]})"},
    {"building", false, R"({"blueprints":[]})"},
    {"beds", false, R"({"nextId":1,"beds":[]})"},
    {"torches", false, R"({"nextId":1,"torches":[]})"},
    {"weapons", false, R"({"nextId":1,"weapons":[]})"},
    {"tools", false, R"({"nextId":1,"tools":[]})"},
    {"weaponcraft", false,
     R"({"nextStationId":1,"nextOrderId":1,"nextRepairOrderId":1,"stations":[],"orders":[],"repairOrders":[]})"},
    {"toolcraft", false, R"({"nextOrderId":1,"nextRepairOrderId":1,"orders":[],"repairOrders":[]})"},
    {"wolves", false, R"({"nextId":1,"lastRollDay":0,"wolves":[]})"},
    {"piles", false, R"({"nextId":1,"piles":[]})"},
    {"crown", false, "null"},
    {"racks", false, R"({"nextId":1,"racks":[]})"},
    {"homeFlag", false, "null"},
    {"wear", false, R"({"tiles":[]})"},
}};

// The key's entry, or null for a name that is not a top-level key.
const SnapshotKey* findSnapshotKey(std::string_view name) noexcept;

// Brings a parsed save to the current version, or throws GameError with one of:
//   "Not a valid save snapshot (no version)"            not an object, or `version` not a number
//   "Save is from a newer version (47 > 46); this build can't load it"
//   "Save version 28 is older than the compat floor 29; can't migrate"
// Versions 29 to 45 pass through the step registered for each version (none yet: records that older
// saves lack take their defaults on load) and come out as a copy with `version` 46.
JsonValue migrateSnapshot(JsonValue snapshot);

// What migration would do to a save, for the check-save tool: {version, action} or the refusal.
struct MigrationReport {
  std::optional<double> version;
  bool loadable = false;
  std::string message;  // "current", "migrates 31 → 46", or the refusal
};
MigrationReport describeMigration(const JsonValue& snapshot);

// The saved clock, checked: finite, whole where it must be, in range.
struct SavedClock {
  double elapsed = 0;
  std::optional<double> tickCount;
  std::optional<double> dayDuration;
  std::optional<double> timestep;
};

// The first part of restoring: migration, then the records that come out of the reader. Records of
// components are looked up by key with the key's default filled in.
class SnapshotRecords {
 public:
  std::unique_ptr<World> world;
  SavedClock clock;
  std::int32_t rng = 0;
  double peakFood = 0;

  // The saved record under a top-level key, or the key's default; `health` falls back to the `hunger`
  // key of older saves. Throws GameError for a name that is not a top-level key (a programming error).
  const JsonValue& record(std::string_view key) const;

 private:
  friend SnapshotRecords readSnapshot(JsonValue snapshot);
  JsonValue migrated_;
  std::vector<std::pair<std::string_view, JsonValue>> defaults_;
};

// Takes the parsed save by value: pass it with std::move when it is not needed afterwards, so a whole
// world's tree is not copied.
SnapshotRecords readSnapshot(JsonValue snapshot);

// The save's text as a whole: parsing refuses malformed JSON with "Malformed JSON at byte N: …".
SnapshotRecords readSnapshotText(std::string_view text);

// The writers of one save: each component owns its key and writes its record; keys without a component
// are written with their default record.
class SnapshotSections {
 public:
  using Write = std::function<void(JsonWriter&)>;

  // Throws GameError for an unknown key or a key owned twice (programming errors in the session).
  void own(std::string_view key, Write write);

  // The whole save as compact JSON text, `version` first, then every key in order.
  std::string serialize() const;

 private:
  std::array<Write, kSnapshotKeys.size()> writers_;
};

// Writes a parsed value back as compact JSON (numbers as JavaScript prints them).
void writeJsonValue(JsonWriter& writer, const JsonValue& value);

// Checked reads of saved values. Each throws GameError "Invalid save: <path> must be …".
namespace saved {
const JsonValue& object(const JsonValue& value, std::string_view path);
const JsonValue& array(const JsonValue& value, std::string_view path);
double number(const JsonValue& value, std::string_view path, double min, double max);
double wholeNumber(const JsonValue& value, std::string_view path, double min, double max);
}  // namespace saved

}  // namespace kelmarn
