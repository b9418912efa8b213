#pragma once
// The saved form of the World grid: the world record inside the snapshot. Column arrays are run-length
// lists (value, count, value, count, … over the tiles in index order); contents, structures, doors and
// gates are lists of records. Keys in this order: width, height, seed, oceanEdge, heights, materials, dry,
// roofed, floorMaterials, contents, structures, doors, gates.
//
// A saved record is outside input, so restoring checks everything that could otherwise write outside the
// grid or leave a column undefined, and refuses a bad record with a GameError that names the field:
// sizes positive integers up to 4096; run lengths positive integers adding up to width × height; heights
// 0–32; material, flag and floor indexes in range; content tiles inside the grid and content types known;
// structure kinds known and their tiles, door cells and gate cells inside the grid.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;
class JsonValue;

// Writes the world record as one JSON value.
void writeWorldRecord(const World& world, JsonWriter& writer);
// The world record's compact JSON text.
std::string dumpWorldRecord(const World& world);
// The 64-bit FNV-1a of that text, as 16 lowercase hex digits.
std::string worldChecksum(const World& world);

// A new grid from a saved record: version 0, no listeners, no structure blocking marks.
std::unique_ptr<World> restoreWorld(const JsonValue& record);
std::unique_ptr<World> restoreWorldFromText(std::string_view text);

}  // namespace kelmarn
