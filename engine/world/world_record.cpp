/*
 * Turns a world into one JSON record and builds a world back from such a record. Writing walks the
 * grid in index order and packs the per-tile bytes into run-length lists, while contents,
 * structures, doors and gates follow as lists of entries. Reading creates the world from its
 * dimensions first, because later checks need its tile count and bounds, then fills tiles, then
 * entries, and finishes with the rebuild and version reset. Bad input throws GameError. The
 * checksum hashes the written text, so key order and number format are part of its result.
 */
#include "engine/world/world_record.h"

#include <cmath>
#include <limits>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

// Writes a flat list of value, length pairs: 10 10 10 2 becomes [10,3,2,1], and no values give [].
// Runs are compared after valueOf, so flag bytes that differ only in another bit still share a
// run.
template <typename Value>
void writeRuns(JsonWriter& w, const std::vector<std::uint8_t>& values, Value valueOf) {
  w.beginArray();
  std::size_t i = 0;
  const std::size_t n = values.size();
  while (i < n) {
    const int v = valueOf(values[i]);
    // Starting one past i makes each run at least 1 long, so the outer loop always moves on.
    std::size_t j = i + 1;
    while (j < n && valueOf(values[j]) == v) ++j;
    w.number(v).number(static_cast<double>(j - i));
    i = j;
  }
  w.endArray();
}

void writeTile(JsonWriter& w, const Tile& t) { w.beginObject().key("x").number(t.x).key("y").number(t.y).endObject(); }

void writeCells(JsonWriter& w, const std::vector<Tile>& cells) {
  w.beginArray();
  for (const Tile& c : cells) writeTile(w, c);
  w.endArray();
}

// How a saved value reads in an error message.
std::string describe(const JsonValue* v) {
  // Callers pass the result of find unchecked, so a missing field reads "undefined" and stays
  // distinct from a stored null.
  if (v == nullptr) return "undefined";
  switch (v->kind()) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Boolean: return v->boolean() ? "true" : "false";
    case JsonValue::Kind::Number: return formatJsNumber(v->number());
    case JsonValue::Kind::String: return v->string();
    case JsonValue::Kind::Array: return "an array";
    case JsonValue::Kind::Object: return "an object";
  }
  return "?";
}

// Being noreturn matters: callers dereference a pointer right after refusing null, and readName
// ends in a refusal without returning a value.
[[noreturn]] void refuse(const std::string& what) { throw GameError("Invalid world record: " + what); }

// Both limits are inclusive and a null pointer is simply false. NaN fails the floor comparison and
// infinity fails a finite limit, so a value that passes can be cast to an integer type that holds
// lo to hi.
bool isIntegerIn(const JsonValue* v, double lo, double hi) {
  return v != nullptr && v->isNumber() && std::floor(v->number()) == v->number() && v->number() >= lo &&
         v->number() <= hi;
}

// Decodes one run-length list into values in [0, maxValue], exactly width × height of them.
void readRuns(const JsonValue* list, std::string_view name, std::size_t tileCount, int maxValue,
              std::vector<std::uint8_t>& out) {
  if (list == nullptr || !list->isArray()) refuse(std::string(name) + " must be a run-length list");
  const auto& items = list->items();
  // Checked before the loop, which reads items in pairs and would otherwise run past the end on an
  // odd list.
  if (items.size() % 2 != 0) refuse(std::string(name) + " has a value without a run length");
  out.clear();
  out.reserve(tileCount);
  for (std::size_t k = 0; k < items.size(); k += 2) {
    if (!isIntegerIn(&items[k], 0, maxValue)) {
      refuse(std::string(name) + " holds " + describe(&items[k]) + ", expected an integer from 0 to " +
             std::to_string(maxValue));
    }
    // A zero length is refused, and the upper limit is tested before the cast, so the sum below
    // can't overflow.
    if (!isIntegerIn(&items[k + 1], 1, static_cast<double>(tileCount))) {
      refuse(std::string(name) + " has a run length of " + describe(&items[k + 1]) +
             ", expected a positive integer");
    }
    const auto count = static_cast<std::size_t>(items[k + 1].number());
    // Tested before inserting, so a list that is too long never grows the output past the tile
    // count. With 144 tiles, 140 already read and a run of 5 is refused.
    if (out.size() + count > tileCount) {
      refuse(std::string(name) + " covers more than the " + std::to_string(tileCount) + " tiles of the world");
    }
    out.insert(out.end(), count, static_cast<std::uint8_t>(items[k].number()));
  }
  // Catches lists that stop early; callers can then index the output by any tile.
  if (out.size() != tileCount) {
    refuse(std::string(name) + " covers " + std::to_string(out.size()) + " tiles, expected " +
           std::to_string(tileCount));
  }
}

// Returns the position of the name in the table, which callers cast to the enum, so table and enum
// must keep the same order. Empty table entries never match. A missing field, a value that is not
// a string and an unknown name all end in the same refusal.
template <typename Names>
std::uint8_t readName(const JsonValue& object, std::string_view field, const Names& names, std::string_view what) {
  const JsonValue* v = object.find(field);
  if (v != nullptr && v->isString()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!names[i].empty() && names[i] == v->string()) return static_cast<std::uint8_t>(i);
    }
  }
  refuse(std::string(what) + " has " + std::string(field) + " " + describe(v));
}

// Checks only that both coordinates are integers that fit 32 bits. Whether the tile lies in the
// grid is not asked here; readCells does that for cells.
Tile readTile(const JsonValue* v, std::string_view what) {
  if (v == nullptr || !v->isObject()) refuse(std::string(what) + " needs a tile {x, y}");
  const JsonValue* x = v->find("x");
  const JsonValue* y = v->find("y");
  constexpr double kLimit = 2147483647;
  if (!isIntegerIn(x, -kLimit, kLimit) || !isIntegerIn(y, -kLimit, kLimit)) {
    refuse(std::string(what) + " has a tile that is not two integers");
  }
  return Tile{static_cast<std::int32_t>(x->number()), static_cast<std::int32_t>(y->number())};
}

// Keeps the saved order and accepts an empty list. The world must already have its size, because
// each cell is tested against its bounds.
std::vector<Tile> readCells(const World& world, const JsonValue& object, std::string_view what) {
  const JsonValue* cells = object.find("cells");
  if (cells == nullptr || !cells->isArray()) refuse(std::string(what) + " needs a list of cells");
  std::vector<Tile> out;
  for (const JsonValue& c : cells->items()) {
    const Tile t = readTile(&c, what);
    if (!world.inBounds(t.x, t.y)) {
      refuse(std::string(what) + " has cell (" + std::to_string(t.x) + ", " + std::to_string(t.y) +
             ") outside the " + std::to_string(world.width()) + "x" + std::to_string(world.height()) + " world");
    }
    out.push_back(t);
  }
  return out;
}

// A missing list and a stored null both give nullptr, so the caller skips that section; anything
// else that is not a list is refused.
const JsonValue* optionalList(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  if (v == nullptr || v->isNull()) return nullptr;
  if (!v->isArray()) refuse(std::string(name) + " must be a list");
  return v;
}

}  // namespace

// The checksum is taken over this text, so adding, renaming or reordering a key changes the
// checksum of each world.
void writeWorldRecord(const World& world, JsonWriter& w) {
  w.beginObject();
  w.key("width").number(world.width());
  w.key("height").number(world.height());
  w.key("seed").number(world.seed());
  w.key("oceanEdge");
  if (const auto edge = world.oceanEdge()) {
    w.string(kDirectionNames[static_cast<std::size_t>(*edge)]);
  } else {
    w.null();
  }
  w.key("heights");
  writeRuns(w, world.heights(), [](std::uint8_t v) { return static_cast<int>(v); });
  w.key("materials");
  writeRuns(w, world.materials(), [](std::uint8_t v) { return static_cast<int>(v); });
  w.key("dry");
  // The two flag bits share a byte in the world but are saved as separate lists of 0 and 1. A tile
  // that is dry and roofed gives a 1 in both.
  writeRuns(w, world.flags(), [](std::uint8_t v) { return (v & kFlagDry) != 0 ? 1 : 0; });
  w.key("roofed");
  writeRuns(w, world.flags(), [](std::uint8_t v) { return (v & kFlagRoofed) != 0 ? 1 : 0; });
  w.key("floorMaterials");
  writeRuns(w, world.floorMaterials(), [](std::uint8_t v) { return static_cast<int>(v); });

  w.key("contents").beginArray();
  const auto& codes = world.contentCodes();
  for (std::int32_t i = 0; i < world.tileCount(); ++i) {
    // Code 0 marks a tile with nothing on it. Skipping it keeps the list short and means the
    // dereference below is reached only for a tile with a content code.
    if (codes[static_cast<std::size_t>(i)] == 0) continue;
    w.beginObject().key("i").number(i);
    writeContentFields(w, *world.contentAtIndex(i));
    w.endObject();
  }
  w.endArray();

  w.key("structures").beginArray();
  for (const auto& [index, kind] : world.structures()) {
    w.beginObject().key("i").number(index).key("type").string(kStructureNames[static_cast<std::size_t>(kind)]).endObject();
  }
  w.endArray();

  w.key("doors").beginArray();
  for (const Door& d : world.doors()) {
    w.beginObject().key("anchor");
    writeTile(w, d.anchor);
    w.key("orientation").string(kOrientationNames[static_cast<std::size_t>(d.orientation)]);
    w.key("swing").string(kSwingNames[static_cast<std::size_t>(d.swing)]);
    w.key("cells");
    writeCells(w, d.cells);
    w.endObject();
  }
  w.endArray();

  w.key("gates").beginArray();
  for (const Gate& g : world.gates()) {
    w.beginObject().key("id").number(g.id).key("anchor");
    writeTile(w, g.anchor);
    w.key("orientation").string(kOrientationNames[static_cast<std::size_t>(g.orientation)]);
    w.key("swing").string(kSwingNames[static_cast<std::size_t>(g.swing)]);
    w.key("open").boolean(g.open);
    w.key("cells");
    writeCells(w, g.cells);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

std::string dumpWorldRecord(const World& world) {
  JsonWriter w;
  // Only a starting capacity, to save regrowing the buffer; the length of the text doesn't depend
  // on it.
  w.reserve(static_cast<std::size_t>(world.tileCount()) + 4096);
  writeWorldRecord(world, w);
  return w.take();
}

// Two worlds get the same checksum when their records are the same text, so state that is not
// written does not count.
std::string worldChecksum(const World& world) { return fnv1a64Hex(dumpWorldRecord(world)); }

// Fills a new world section by section and hands it over only when all of them were accepted. On a
// throw the unique_ptr frees the half-built world, so the caller never sees it.
std::unique_ptr<World> restoreWorld(const JsonValue& record) {
  if (!record.isObject()) refuse("not an object");
  const JsonValue* width = record.find("width");
  const JsonValue* height = record.find("height");
  if (width == nullptr || height == nullptr || !width->isNumber() || !height->isNumber()) {
    // Thrown directly rather than through refuse, so it lacks the "Invalid world record" prefix. A
    // missing width with height 12 reads "got undefinedx12".
    throw GameError("World dimensions must be positive integers, got " + describe(width) + "x" + describe(height));
  }
  auto world = std::make_unique<World>(width->number(), height->number());
  const auto tileCount = static_cast<std::size_t>(world->tileCount());

  const JsonValue* seed = record.find("seed");
  if (seed != nullptr && !seed->isNull()) {
    // The upper limit is the largest unsigned 32-bit value, so the cast below loses nothing.
    // Without a seed, or with null, the new world keeps the one it started with.
    if (!isIntegerIn(seed, 0, 4294967295.0)) refuse("seed " + describe(seed) + " is not an unsigned 32-bit integer");
    world->setSeed(static_cast<std::uint32_t>(seed->number()));
  }
  const JsonValue* edge = record.find("oceanEdge");
  if (edge != nullptr && !edge->isNull()) {
    world->setOceanEdge(static_cast<Direction>(readName(record, "oceanEdge", kDirectionNames, "the world")));
  }

  std::vector<std::uint8_t> heights, materials, dry, roofed, floors;
  // Heights and materials are required: a missing list reaches readRuns as null and is refused
  // there.
  readRuns(record.find("heights"), "heights", tileCount, kMaxHeight, heights);
  readRuns(record.find("materials"), "materials", tileCount, kMaterialCount - 1, materials);
  const JsonValue* dryList = record.find("dry");
  const JsonValue* roofedList = record.find("roofed");
  const JsonValue* floorList = record.find("floorMaterials");
  // The next three lists may be left out. A stored null is not the same as leaving one out: it is
  // passed on and refused as not being a list.
  if (dryList != nullptr) readRuns(dryList, "dry", tileCount, 1, dry);
  if (roofedList != nullptr) readRuns(roofedList, "roofed", tileCount, 1, roofed);
  if (floorList != nullptr) readRuns(floorList, "floorMaterials", tileCount, kFloorMaterialCount - 1, floors);
  // By now each list that was read holds exactly tileCount values, so an empty vector here means
  // the list was absent.
  for (std::size_t i = 0; i < tileCount; ++i) {
    const auto index = static_cast<std::int32_t>(i);
    world->fillColumn(index, heights[i], static_cast<Material>(materials[i]));
    // A missing list leaves its bit clear: dry 1 with no roofed list gives kFlagDry alone.
    const std::uint8_t flags = static_cast<std::uint8_t>((dry.empty() || dry[i] == 0 ? 0 : kFlagDry) |
                                                         (roofed.empty() || roofed[i] == 0 ? 0 : kFlagRoofed));
    world->fillFlags(index, flags);
    if (!floors.empty()) world->fillFloorMaterial(index, static_cast<FloorMaterial>(floors[i]));
  }

  if (const JsonValue* contents = optionalList(record, "contents")) {
    for (const JsonValue& entry : contents->items()) {
      if (!entry.isObject()) refuse("a content entry is not an object");
      const JsonValue* i = entry.find("i");
      // The last valid index is tileCount − 1, so 144 tiles accept 0 to 143. An entry without an
      // index fails here too.
      if (!isIntegerIn(i, 0, static_cast<double>(tileCount) - 1)) {
        refuse("content tile " + describe(i) + " is outside the " + std::to_string(tileCount) + " tiles of the world");
      }
      world->fillContents(static_cast<std::int32_t>(i->number()), readContentRecord(entry, i->number()));
    }
  }

  if (const JsonValue* structures = optionalList(record, "structures")) {
    for (const JsonValue& entry : structures->items()) {
      if (!entry.isObject()) refuse("a structure entry is not an object");
      const JsonValue* i = entry.find("i");
      if (!isIntegerIn(i, 0, static_cast<double>(tileCount) - 1)) {
        refuse("structure tile " + describe(i) + " is outside the " + std::to_string(tileCount) + " tiles of the world");
      }
      const JsonValue* type = entry.find("type");
      // A missing or non-string type becomes nullopt, just like an unknown name, so the one check
      // below covers all three.
      const auto kind = type != nullptr && type->isString() ? structureFromName(type->string()) : std::nullopt;
      if (!kind) refuse("structure kind " + describe(type) + " is unknown");
      world->fillStructure(static_cast<std::int32_t>(i->number()), *kind);
    }
  }

  if (const JsonValue* doors = optionalList(record, "doors")) {
    for (const JsonValue& entry : doors->items()) {
      if (!entry.isObject()) refuse("a door is not an object");
      Door door;
      door.anchor = readTile(entry.find("anchor"), "a door");
      door.orientation = static_cast<Orientation>(readName(entry, "orientation", kOrientationNames, "a door"));
      door.swing = static_cast<Swing>(readName(entry, "swing", kSwingNames, "a door"));
      // The cells are tested against the grid, so this relies on the world having been created
      // from the saved dimensions.
      door.cells = readCells(*world, entry, "a door");
      world->restoreDoor(std::move(door));
    }
  }

  if (const JsonValue* gates = optionalList(record, "gates")) {
    for (const JsonValue& entry : gates->items()) {
      if (!entry.isObject()) refuse("a gate is not an object");
      Gate gate;
      const JsonValue* id = entry.find("id");
      if (id != nullptr && !id->isNull()) {
        // The limit is one below the 32-bit maximum, 2147483646, so the id following the highest
        // gate still fits.
        if (!isIntegerIn(id, 1, std::numeric_limits<std::int32_t>::max() - 1)) {
          refuse("gate id " + describe(id) + " is not a positive integer");
        }
        gate.id = static_cast<std::int32_t>(id->number());
      } else if (world->nextGateId() == std::numeric_limits<std::int32_t>::max()) {
        // Reached when a gate without an id follows one with id 2147483646: no number is left to
        // give it. The order of gates in the list therefore matters.
        refuse("a gate without an id comes after gate id " + std::to_string(world->nextGateId() - 1) +
               ", the last id a gate can have");
      }
      gate.anchor = readTile(entry.find("anchor"), "a gate");
      gate.orientation = static_cast<Orientation>(readName(entry, "orientation", kOrientationNames, "a gate"));
      gate.swing = static_cast<Swing>(readName(entry, "swing", kSwingNames, "a gate"));
      const JsonValue* open = entry.find("open");
      // A missing or null value leaves the gate with its default state; any other non-boolean is
      // refused.
      if (open != nullptr && !open->isNull()) {
        if (!open->isBoolean()) refuse("a gate has open " + describe(open));
        gate.open = open->boolean();
      }
      gate.cells = readCells(*world, entry, "a gate");
      world->restoreGate(std::move(gate));
    }
  }

  // Both calls stay at the end: the rebuild has to see the finished contents, and the version
  // reset has to come after the last change made while loading.
  world->rebuildContentBlocking();
  world->resetVersion();
  return world;
}

// The parsed value is a temporary that lives until restoreWorld returns, so the world must not
// keep pointers or views into it.
std::unique_ptr<World> restoreWorldFromText(std::string_view text) { return restoreWorld(parseJson(text)); }

}  // namespace kelmarn
