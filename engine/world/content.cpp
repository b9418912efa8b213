/*
 * Converts content records between three forms: the record itself, a packed 16-bit code and the
 * fields of a JSON object. Names and numbers meet in the constant name tables, where an enum's
 * value is its index: writing looks the name up by index, reading searches for the name. Reading
 * sends every field through one small reader, so a bad field ends in a GameError instead of a
 * half-filled record. Packing runs one way and loses detail, since unset and false flags share a
 * code, while the JSON form keeps them apart.
 */
#include "engine/world/content.h"

#include <cmath>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

// Linear search returning the index, or nullopt on a miss. Tables whose entry 0 is an empty
// placeholder are searched with from = 1, so an empty string can't match it. The cast to a byte
// relies on tables staying below 257 names.
template <typename Names>
std::optional<std::uint8_t> indexOf(const Names& names, std::string_view value, std::size_t from = 0) noexcept {
  for (std::size_t i = from; i < names.size(); ++i) {
    if (names[i] == value) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// Indexes without a bounds check, so the value must be a real enumerator of the table's enum.
template <typename T>
std::string_view nameOf(const auto& names, T value) noexcept {
  return names[static_cast<std::size_t>(value)];
}

// Keeps only a reference to the entry, which must outlive the reader. The tile index serves the
// error message alone.
class EntryReader {
 public:
  EntryReader(const JsonValue& entry, double tileIndex) : entry_(entry), tileIndex_(tileIndex) {}

  // Being noreturn, this lets callers dereference the pointer or optional right after their check.
  [[noreturn]] void fail(std::string_view field) const {
    throw GameError("Invalid content at tile " + formatJsNumber(tileIndex_) + ": bad field \"" +
                    std::string(field) + "\"");
  }

  template <typename Names>
  std::uint8_t requiredName(std::string_view field, const Names& names) const {
    const JsonValue* v = entry_.find(field);
    if (v == nullptr || !v->isString()) fail(field);
    const auto index = indexOf(names, v->string());
    if (!index) fail(field);
    return *index;
  }

  bool requiredBool(std::string_view field) const {
    const JsonValue* v = entry_.find(field);
    if (v == nullptr || !v->isBoolean()) fail(field);
    return v->boolean();
  }

  // Only a missing member gives nullopt; a member of another type fails.
  std::optional<bool> optionalBool(std::string_view field) const {
    const JsonValue* v = entry_.find(field);
    if (v == nullptr) return std::nullopt;
    if (!v->isBoolean()) fail(field);
    return v->boolean();
  }

  // A stage name from the list, or absent.
  template <typename Names>
  std::optional<std::uint8_t> optionalName(std::string_view field, const Names& names) const {
    const JsonValue* v = entry_.find(field);
    if (v == nullptr) return std::nullopt;
    if (!v->isString()) fail(field);
    const auto index = indexOf(names, v->string());
    if (!index) fail(field);
    return index;
  }

  // A variety: null (saved while dormant) is index 0; absent stays absent.
  template <typename Names>
  std::optional<std::uint8_t> optionalVariety(std::string_view field, const Names& names) const {
    const JsonValue* v = entry_.find(field);
    if (v == nullptr) return std::nullopt;
    if (v->isNull()) return std::uint8_t{0};
    if (!v->isString()) fail(field);
    // Starting at 1 leaves null as the one way to save variety 0; "poppy" gives 1.
    const auto index = indexOf(names, v->string(), 1);
    if (!index) fail(field);
    return index;
  }

  // Rejecting NaN here matters because NaN would pass range checks written as comparisons, such as
  // woodMax < 1.
  double finiteNumber(std::string_view field) const {
    const JsonValue* v = entry_.find(field);
    if (v == nullptr || !v->isNumber() || !std::isfinite(v->number())) fail(field);
    return v->number();
  }

 private:
  const JsonValue& entry_;
  double tileIndex_;
};

}  // namespace

std::optional<ContentKind> contentKindFromName(std::string_view name) noexcept {
  const auto index = indexOf(kContentKindNames, name, 1);
  if (!index) return std::nullopt;
  return static_cast<ContentKind>(*index);
}

int contentFootprint(const ContentRecord* record) noexcept {
  if (record == nullptr) return -1;
  switch (record->type) {
    case ContentKind::None: return -1;
    // Medium and large trees both take the 3 × 3 square.
    case ContentKind::Tree: return record->size == TreeSize::Sapling ? 0 : 1;
    case ContentKind::Grass:
    case ContentKind::Mushroom:
    case ContentKind::Flower: return -1;
    // Berry bushes, logs and boulders block just their own tile.
    default: return 0;
  }
}

std::uint16_t contentCode(const ContentRecord* record) noexcept {
  if (record == nullptr) return 0;
  // Shifts and ORs promote to int, so results are cast back to 16 bits. Nothing is masked: a field
  // wider than its bits would spill into the next one.
  const auto u = [](auto v) { return static_cast<std::uint16_t>(v); };
  std::uint16_t code = u(record->type);
  switch (record->type) {
    case ContentKind::Tree:
      // A large pine packs as 1 + (1 << 4) + (2 << 6) = 145.
      code |= u(u(record->species) << 4 | u(record->size) << 6);
      break;
    case ContentKind::Log:
      code |= u(u(record->species) << 4 | u(record->size) << 6 | u(record->fallDir) << 8);
      break;
    case ContentKind::Grass:
      code |= u((record->variant == GrassVariant::Short ? 1 : 0) << 4 | (record->dry ? 1 : 0) << 5 |
                (record->dormant ? 1 : 0) << 6);
      break;
    case ContentKind::BerryBush:
      code |= u((record->barren.value_or(false) ? 1 : 0) << 4 | (record->depleted.value_or(false) ? 1 : 0) << 5);
      break;
    case ContentKind::Flower:
    case ContentKind::Mushroom: {
      // The added 1 separates an unset stage (0) from dormant (1). A blooming daisy is 6 + (3 <<
      // 4) + (3 << 7) = 438.
      const int stage = record->stage ? *record->stage + 1 : 0;
      const int variety = record->variety.value_or(0);
      code |= u(stage << 4 | variety << 7);
      if (record->spent.value_or(false)) code |= u(1 << 10);
      break;
    }
    default: break;
  }
  return code;
}

void writeContentFields(JsonWriter& w, const ContentRecord& r) {
  w.key("type").string(nameOf(kContentKindNames, r.type));
  switch (r.type) {
    case ContentKind::Tree:
      w.key("species").string(nameOf(kTreeSpeciesNames, r.species));
      w.key("size").string(nameOf(kTreeSizeNames, r.size));
      break;
    case ContentKind::BerryBush:
      // Written whenever set, even when false, so unset and false survive a save and reload as
      // different values.
      if (r.barren) w.key("barren").boolean(*r.barren);
      if (r.depleted) w.key("depleted").boolean(*r.depleted);
      break;
    case ContentKind::Log:
      w.key("wood").number(r.wood);
      w.key("woodMax").number(r.woodMax);
      w.key("species").string(nameOf(kTreeSpeciesNames, r.species));
      w.key("size").string(nameOf(kTreeSizeNames, r.size));
      w.key("fallDir").string(nameOf(kDirectionNames, r.fallDir));
      w.key("lengthTiles").number(r.lengthTiles);
      break;
    case ContentKind::Grass:
      w.key("variant").string(nameOf(kGrassVariantNames, r.variant));
      w.key("dry").boolean(r.dry);
      w.key("dormant").boolean(r.dormant);
      break;
    case ContentKind::Flower:
    case ContentKind::Mushroom: {
      const bool flower = r.type == ContentKind::Flower;
      // The stage indexes the kind's own list unchecked: 4 is valid for a mushroom but past the
      // end for a flower.
      if (r.stage) w.key("stage").string(flower ? kFlowerStageNames[*r.stage] : kMushroomStageNames[*r.stage]);
      if (r.variety) {
        w.key("variety");
        // Null is the form optionalVariety reads back as 0.
        if (*r.variety == 0) {
          w.null();
        } else {
          w.string(flower ? kFlowerVarietyNames[*r.variety] : kMushroomVarietyNames[*r.variety]);
        }
      }
      if (!flower && r.spent) w.key("spent").boolean(*r.spent);
      break;
    }
    default: break;
  }
}

ContentRecord readContentRecord(const JsonValue& entry, double tileIndex) {
  const EntryReader in(entry, tileIndex);
  const JsonValue* type = entry.find("type");
  // This check makes the unchecked dereference on the next statement valid, and it keeps None out,
  // since contentKindFromName never returns it.
  if (type == nullptr || !type->isString() || !contentKindFromName(type->string())) in.fail("type");
  ContentRecord r = ContentRecord::of(*contentKindFromName(type->string()));
  switch (r.type) {
    case ContentKind::Tree:
      r.species = static_cast<TreeSpecies>(in.requiredName("species", kTreeSpeciesNames));
      r.size = static_cast<TreeSize>(in.requiredName("size", kTreeSizeNames));
      break;
    case ContentKind::BerryBush:
      r.barren = in.optionalBool("barren");
      r.depleted = in.optionalBool("depleted");
      break;
    case ContentKind::Log:
      r.wood = in.finiteNumber("wood");
      r.woodMax = in.finiteNumber("woodMax");
      r.species = static_cast<TreeSpecies>(in.requiredName("species", kTreeSpeciesNames));
      r.size = static_cast<TreeSize>(in.requiredName("size", kTreeSizeNames));
      r.fallDir = static_cast<Direction>(in.requiredName("fallDir", kDirectionNames));
      r.lengthTiles = in.finiteNumber("lengthTiles");
      // The log's far end divides by woodMax, and its stand tile lies lengthTiles × wood / woodMax away.
      if (r.woodMax < 1) in.fail("woodMax");
      // With woodMax at least 1 by now, this holds wood / woodMax within 0 to 1: 3 of 4 with
      // lengthTiles 2 gives 1.5 tiles. Zero wood is accepted.
      if (r.wood < 0 || r.wood > r.woodMax) in.fail("wood");
      if (r.lengthTiles < 0.1) in.fail("lengthTiles");
      break;
    case ContentKind::Grass:
      r.variant = static_cast<GrassVariant>(in.requiredName("variant", kGrassVariantNames));
      r.dry = in.requiredBool("dry");
      r.dormant = in.requiredBool("dormant");
      break;
    case ContentKind::Flower:
      r.stage = in.optionalName("stage", kFlowerStageNames);
      r.variety = in.optionalVariety("variety", kFlowerVarietyNames);
      break;
    case ContentKind::Mushroom:
      r.stage = in.optionalName("stage", kMushroomStageNames);
      r.variety = in.optionalVariety("variety", kMushroomVarietyNames);
      r.spent = in.optionalBool("spent");
      break;
    // A boulder has no fields beyond its type.
    default: break;
  }
  return r;
}

}  // namespace kelmarn
