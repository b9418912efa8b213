/*
 * Stores the land in flat per-tile arrays with hash maps for sparse data, and keeps derived marks
 * (content block counts, door posts, gate openings) in step with their sources. A typical edit
 * turns coordinates into a checked index, writes the arrays, raises the version and then calls
 * listeners synchronously, so a listener can re-enter the grid in the middle of a door or gate
 * operation. The fill functions write without version or listeners; after filling contents,
 * rebuildContentBlocking must run before blocking queries are right.
 */
#include "engine/world/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/core/js_math.h"
#include "engine/world/material_rule.h"

namespace kelmarn {
namespace {

// Bits of doorGateMarks_, which can be combined on one tile. An inner cell of a closed gate holds
// 2, and that of an open gate 2 | 4 = 6.
constexpr std::uint8_t kMarkDoorPost = 1;
constexpr std::uint8_t kMarkGateOpening = 2;
constexpr std::uint8_t kMarkGatePassable = 4;

bool isPositiveInteger(double v) noexcept { return std::isfinite(v) && v > 0 && std::floor(v) == v; }

// Rounds down and limits the result to the allowed range. The comparisons run on the double, so
// huge or infinite values never reach the cast to int. NaN would pass both comparisons, so callers
// must refuse it first.
int clampHeight(double h) noexcept {
  const double f = std::floor(h);
  if (f < kMinHeight) return kMinHeight;
  if (f > kMaxHeight) return kMaxHeight;
  return static_cast<int>(f);
}

}  // namespace

std::optional<StructureKind> structureFromName(std::string_view name) noexcept {
  // Starts at 1 because entry 0 stands for None, so no name can be parsed as "no structure".
  for (std::size_t i = 1; i < kStructureNames.size(); ++i) {
    if (kStructureNames[i] == name) return static_cast<StructureKind>(i);
  }
  return std::nullopt;
}

// The sides stay 0 until both checks pass, so a bad double is never cast. With kMaxSide at 4096
// there are at most 16,777,216 tiles, which fits the 32-bit tile index. Every tile starts at
// height 0 with a water surface, no flags and nothing on it.
World::World(double width, double height) : width_(0), height_(0) {
  if (!isPositiveInteger(width) || !isPositiveInteger(height)) {
    throw GameError("World dimensions must be positive integers, got " + formatJsNumber(width) + "x" +
                    formatJsNumber(height));
  }
  if (width > kMaxSide || height > kMaxSide) {
    throw GameError("World dimensions must be at most " + formatJsNumber(kMaxSide) + ", got " +
                    formatJsNumber(width) + "x" + formatJsNumber(height));
  }
  width_ = static_cast<std::int32_t>(width);
  height_ = static_cast<std::int32_t>(height);
  const auto n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  heights_.assign(n, 0);
  materials_.assign(n, static_cast<std::uint8_t>(Material::Water));
  flags_.assign(n, 0);
  floorMaterials_.assign(n, 0);
  structureKinds_.assign(n, 0);
  contentCodes_.assign(n, 0);
  contentBlockCounts_.assign(n, 0);
  doorGateMarks_.assign(n, 0);
}

bool World::inBounds(double x, double y) const noexcept {
  // NaN fails the first comparison because it never equals itself, fractions fail the floor test,
  // and infinity fails against the sides.
  return std::floor(x) == x && std::floor(y) == y && x >= 0 && y >= 0 && x < width_ && y < height_;
}

void World::throwOutOfBounds(double x, double y) const {
  throw RangeError("Column (" + formatJsNumber(x) + ", " + formatJsNumber(y) + ") out of bounds for " +
                   std::to_string(width_) + "x" + std::to_string(height_) + " world");
}

std::int32_t World::indexOf(double x, double y) const {
  if (!inBounds(x, y)) throwOutOfBounds(x, y);
  // Rows follow one another: in a world 160 wide, tile (3, 2) has index 2 * 160 + 3 = 323.
  return static_cast<std::int32_t>(y) * width_ + static_cast<std::int32_t>(x);
}

std::int32_t World::indexOf(std::int32_t x, std::int32_t y) const {
  if (!inBounds(x, y)) throwOutOfBounds(x, y);
  return y * width_ + x;
}

// The values are copies, but contents points at the live record, so it must not be kept past the
// removal of that content.
Column World::getColumn(std::int32_t x, std::int32_t y) const {
  const std::size_t i = at(indexOf(x, y));
  return Column{heights_[i],
                static_cast<Material>(materials_[i]),
                contentAtIndex(static_cast<std::int32_t>(i)),
                (flags_[i] & kFlagDry) != 0,
                (flags_[i] & kFlagRoofed) != 0,
                static_cast<FloorMaterial>(floorMaterials_[i])};
}

int World::getHeight(std::int32_t x, std::int32_t y) const { return heights_[at(indexOf(x, y))]; }

bool World::isWater(std::int32_t x, std::int32_t y) const {
  const std::size_t i = at(indexOf(x, y));
  // Low ground alone is not water: a dug pit that no water has reached carries the dry flag.
  return heights_[i] < kWaterLevel && (flags_[i] & kFlagDry) == 0;
}

// Returns the height actually stored, after rounding down and clamping. The version rises and
// listeners run even when that equals the old height. The surface material and the dry flag stay
// as they were.
int World::setHeight(std::int32_t x, std::int32_t y, double h) {
  const std::size_t i = at(indexOf(x, y));
  // A height that is not a number would leave the column undefined; it is refused instead.
  if (h != h) throw RangeError("Invalid height: NaN");
  const int stored = clampHeight(h);
  heights_[i] = static_cast<std::uint8_t>(stored);
  ++version_;
  notifyColumn(x, y);
  return stored;
}

int World::deformColumn(std::int32_t x, std::int32_t y, double delta) {
  const std::size_t i = at(indexOf(x, y));
  if (delta != delta) throw RangeError("Invalid height: NaN");
  // Rounds towards zero so that raising and lowering are symmetric: 1.7 becomes 1 and -1.7 becomes
  // -1, where floor alone would give -2.
  const double truncated = delta < 0 ? std::ceil(delta) : std::floor(delta);
  return setHeight(x, y, heights_[i] + truncated);
}

Material World::getMaterial(std::int32_t x, std::int32_t y) const {
  return static_cast<Material>(materials_[at(indexOf(x, y))]);
}

void World::setMaterial(std::int32_t x, std::int32_t y, Material material) {
  const std::size_t i = at(indexOf(x, y));
  materials_[i] = static_cast<std::uint8_t>(material);
  ++version_;
  notifyColumn(x, y);
}

void World::setMaterial(std::int32_t x, std::int32_t y, std::string_view material) {
  const auto m = materialFromName(material);
  if (!m) throw GameError("Invalid material: " + std::string(material));
  setMaterial(x, y, *m);
}

Material World::materialAtHeight(std::int32_t x, std::int32_t y, std::int32_t h) const {
  const std::size_t i = at(indexOf(x, y));
  const int columnHeight = heights_[i];
  const bool water = columnHeight < kWaterLevel && (flags_[i] & kFlagDry) == 0;
  // A water column's surface reads as water whatever lies under it.
  const Material surface = water ? Material::Water : static_cast<Material>(materials_[i]);
  if (h >= columnHeight) return surface;
  // Below the surface the answer is worked out from the seed and position, using the stored
  // material even under water. The kelmarn:: prefix is needed because this member hides the free
  // function of the same name.
  return kelmarn::materialAtHeight(seed_, x, y, h, columnHeight, static_cast<Material>(materials_[i]));
}

// Settles whether a column whose height has already been changed is dry or flooded. Returns the
// tiles that turned to water, the given tile first, or an empty list if the column is not below
// water level or no side neighbour is water. For example, with water at (3, 5) and dry pits at (5,
// 5) and (6, 5), digging out (4, 5) returns (4, 5), (5, 5), (6, 5).
std::vector<Tile> World::floodAfterDig(std::int32_t x, std::int32_t y) {
  const std::size_t i = at(indexOf(x, y));
  ++version_;
  notifyColumn(x, y);
  if (heights_[i] >= kWaterLevel) {
    flags_[i] &= static_cast<std::uint8_t>(~kFlagDry);
    return {};
  }
  flags_[i] |= kFlagDry;
  static constexpr std::int32_t kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  bool touchesWater = false;
  for (const auto& s : kSteps) {
    const std::int32_t nx = x + s[0], ny = y + s[1];
    if (inBounds(nx, ny) && isWater(nx, ny)) {
      touchesWater = true;
      break;
    }
  }
  if (!touchesWater) return {};
  flags_[i] &= static_cast<std::uint8_t>(~kFlagDry);
  std::vector<Tile> result{{x, y}};
  std::vector<Tile> stack{{x, y}};
  // Spreads through side neighbours that are low and dry. A tile loses its dry flag before it is
  // pushed, so it enters the stack only once and the loop ends.
  while (!stack.empty()) {
    const Tile t = stack.back();
    stack.pop_back();
    for (const auto& s : kSteps) {
      const std::int32_t nx = t.x + s[0], ny = t.y + s[1];
      if (!inBounds(nx, ny)) continue;
      const std::size_t n = at(ny * width_ + nx);
      if (heights_[n] < kWaterLevel && (flags_[n] & kFlagDry) != 0) {
        flags_[n] &= static_cast<std::uint8_t>(~kFlagDry);
        result.push_back({nx, ny});
        notifyColumn(nx, ny);
        stack.push_back({nx, ny});
      }
    }
  }
  return result;
}

const ContentRecord* World::contentAtIndex(std::int32_t index) const noexcept {
  if (index < 0 || index >= tileCount()) return nullptr;
  // The code array answers for empty tiles without a hash lookup, which keeps whole-map passes
  // cheap.
  if (contentCodes_[at(index)] == 0) return nullptr;
  const auto it = contents_.find(index);
  return it == contents_.end() ? nullptr : &it->second;
}

const ContentRecord* World::getContents(std::int32_t x, std::int32_t y) const {
  return contentAtIndex(indexOf(x, y));
}

// Adds or removes one blocking count on the square of side 2 * radius + 1 around a tile, cut off
// at the grid edge; radius 1 covers nine tiles. A negative radius means the content blocks
// nothing. Counts let footprints overlap: removing one leaves a shared tile blocked by the other.
void World::changeFootprint(std::int32_t x, std::int32_t y, int radius, int delta) noexcept {
  if (radius < 0) return;
  for (std::int32_t dy = -radius; dy <= radius; ++dy) {
    for (std::int32_t dx = -radius; dx <= radius; ++dx) {
      if (!inBounds(x + dx, y + dy)) continue;
      auto& count = contentBlockCounts_[at((y + dy) * width_ + x + dx)];
      if (delta > 0) {
        ++count;
      } else if (count > 0) {
        --count;
      }
    }
  }
}

// Stores a record and its code together, so that the two always agree on whether the tile is
// empty. Block counts are not touched: the caller must adjust them, rebuild them or know that the
// footprint is unchanged.
void World::fillContents(std::int32_t index, const ContentRecord& record) {
  if (record.type == ContentKind::None) {
    contents_.erase(index);
    contentCodes_[at(index)] = 0;
    return;
  }
  ContentRecord& stored = contents_[index];
  stored = record;
  contentCodes_[at(index)] = contentCode(&stored);
}

void World::rebuildContentBlocking() noexcept {
  // Counting starts from zero, so running this again gives the same counts instead of doubling
  // them.
  std::fill(contentBlockCounts_.begin(), contentBlockCounts_.end(), 0);
  for (std::int32_t y = 0; y < height_; ++y) {
    for (std::int32_t x = 0; x < width_; ++x) {
      const ContentRecord* record = contentAtIndex(y * width_ + x);
      if (record != nullptr) changeFootprint(x, y, contentFootprint(record), +1);
    }
  }
}

void World::setContents(std::int32_t x, std::int32_t y, std::optional<ContentRecord> record) {
  const std::int32_t index = indexOf(x, y);
  if (record && record->type == ContentKind::None) record.reset();
  // The old radius has to be read now, because the old record is overwritten or erased below and
  // its footprint could then no longer be taken back.
  const int oldRadius = contentFootprint(contentAtIndex(index));
  const int newRadius = contentFootprint(record ? &*record : nullptr);
  changeFootprint(x, y, oldRadius, -1);
  if (record) {
    fillContents(index, *record);
  } else {
    contents_.erase(index);
    contentCodes_[at(index)] = 0;
  }
  changeFootprint(x, y, newRadius, +1);
  ++version_;
  // Tiles the old content blocked may have become free, so the larger footprint is notified. Going
  // from radius 1 to none still reports nine tiles. The 0 makes sure the tile itself is reported
  // when neither content blocks.
  const int r = std::max({0, oldRadius, newRadius});
  for (std::int32_t dy = -r; dy <= r; ++dy) {
    for (std::int32_t dx = -r; dx <= r; ++dx) {
      if (inBounds(x + dx, y + dy)) notifyColumn(x + dx, y + dy);
    }
  }
}

void World::updateContentsInPlace(std::int32_t x, std::int32_t y, const ContentRecord& record) {
  const std::int32_t index = indexOf(x, y);
  const ContentRecord* old = contentAtIndex(index);
  // Block counts are not updated on this path, so a changed footprint would leave them wrong.
  if (old == nullptr || old->type != record.type || contentFootprint(old) != contentFootprint(&record)) {
    throwContentChangeInPlace(index);
  }
  fillContents(index, record);
}

void World::throwContentChangeInPlace(std::int32_t index) const {
  throw GameError("Content at (" + std::to_string(index % width_) + ", " + std::to_string(index / width_) +
                  ") can change in place only when its kind and footprint stay the same");
}

bool World::isContentBlocked(std::int32_t x, std::int32_t y) const noexcept {
  return inBounds(x, y) && contentBlockCounts_[at(y * width_ + x)] > 0;
}

// Blocks are counted, so a tile blocked twice stays blocked until it has been released twice.
void World::addStructureBlock(std::int32_t x, std::int32_t y) {
  const std::int32_t index = indexOf(x, y);
  ++structureBlockCounts_[index];
  ++version_;
  notifyColumn(x, y);
}

void World::removeStructureBlock(std::int32_t x, std::int32_t y) {
  const std::int32_t index = indexOf(x, y);
  const auto it = structureBlockCounts_.find(index);
  // The entry goes when its count reaches 0, since isStructureBlocked tests only whether an entry
  // exists. Releasing a tile with no block leaves the counts alone.
  if (it != structureBlockCounts_.end() && --it->second == 0) structureBlockCounts_.erase(it);
  ++version_;
  notifyColumn(x, y);
}

bool World::isStructureBlocked(std::int32_t x, std::int32_t y) const noexcept {
  return inBounds(x, y) && structureBlockCounts_.count(y * width_ + x) != 0;
}

std::optional<StructureKind> World::getStructure(std::int32_t x, std::int32_t y) const {
  const auto kind = static_cast<StructureKind>(structureKinds_[at(indexOf(x, y))]);
  if (kind == StructureKind::None) return std::nullopt;
  return kind;
}

// Only an empty tile gets a new order number. Turning a wall into a door keeps the tile's place in
// structures(), while removing it and building again moves it to the end.
void World::putStructure(std::int32_t index, StructureKind kind) {
  std::uint8_t& stored = structureKinds_[at(index)];
  if (kind == StructureKind::None) {
    structureOrder_.erase(index);
  } else if (stored == 0) {
    structureOrder_[index] = nextStructureOrder_++;
  }
  stored = static_cast<std::uint8_t>(kind);
}

void World::fillStructure(std::int32_t index, StructureKind kind) { putStructure(index, kind); }

void World::setStructure(std::int32_t x, std::int32_t y, std::optional<StructureKind> kind,
                         std::optional<FloorMaterial> floorMaterial) {
  const std::int32_t index = indexOf(x, y);
  const StructureKind k = kind.value_or(StructureKind::None);
  putStructure(index, k);
  // A floor set without a material leaves the stored one alone, so setting a floor over an
  // oak-like choice already made does not reset it.
  if (k == StructureKind::Floor) {
    if (floorMaterial && *floorMaterial != FloorMaterial::None) {
      floorMaterials_[at(index)] = static_cast<std::uint8_t>(*floorMaterial);
    }
  } else {
    // A floor's material goes with the floor, so a later floor without one counts as timber.
    floorMaterials_[at(index)] = 0;
  }
  ++version_;
  notifyColumn(x, y);
  notify(structureListeners_, x, y);
}

void World::setStructure(std::int32_t x, std::int32_t y, std::optional<std::string_view> kind,
                         std::optional<std::string_view> floorMaterial) {
  // Called only for its bounds check, so a bad position is reported before a bad name. Both names
  // are parsed before anything is written, and a material name is ignored unless the structure is
  // a floor.
  indexOf(x, y);
  std::optional<StructureKind> k;
  if (kind) {
    k = structureFromName(*kind);
    if (!k) throw GameError("Invalid structure: " + std::string(*kind));
  }
  std::optional<FloorMaterial> m;
  if (k == StructureKind::Floor && floorMaterial) {
    m = floorMaterialFromName(*floorMaterial);
    if (!m) throw GameError("Invalid floor material: " + std::string(*floorMaterial));
  }
  setStructure(x, y, k, m);
}

std::optional<FloorMaterial> World::getFloorMaterial(std::int32_t x, std::int32_t y) const {
  const std::size_t i = at(indexOf(x, y));
  if (structureKinds_[i] != static_cast<std::uint8_t>(StructureKind::Floor)) return std::nullopt;
  const auto m = static_cast<FloorMaterial>(floorMaterials_[i]);
  // A floor stored without a material reads as timber, so callers never receive None.
  return m == FloorMaterial::None ? FloorMaterial::Timber : m;
}

bool World::setFloorMaterial(std::int32_t x, std::int32_t y, std::string_view material) {
  const auto m = floorMaterialFromName(material);
  if (!m) throw GameError("Invalid floor material: " + std::string(material));
  return setFloorMaterial(x, y, *m);
}

bool World::setFloorMaterial(std::int32_t x, std::int32_t y, FloorMaterial material) {
  const std::size_t i = at(indexOf(x, y));
  if (material == FloorMaterial::None) throw GameError("Invalid floor material: null");
  if (structureKinds_[i] != static_cast<std::uint8_t>(StructureKind::Floor)) {
    throw GameError("No floor at (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") to set a floor material on");
  }
  // Compares with the material as read, not as stored: choosing timber for a floor with none
  // recorded counts as no change and returns false.
  if (*getFloorMaterial(x, y) == material) return false;
  floorMaterials_[i] = static_cast<std::uint8_t>(material);
  ++version_;
  notifyColumn(x, y);
  notify(structureListeners_, x, y);
  return true;
}

bool World::isRoofed(std::int32_t x, std::int32_t y) const { return (flags_[at(indexOf(x, y))] & kFlagRoofed) != 0; }

// Setting the state a tile already has does nothing. A real change reaches only the roof listeners
// and does not raise the version.
void World::setRoofed(std::int32_t x, std::int32_t y, bool roofed) {
  const std::size_t i = at(indexOf(x, y));
  if (((flags_[i] & kFlagRoofed) != 0) == roofed) return;
  if (roofed) {
    flags_[i] |= kFlagRoofed;
  } else {
    flags_[i] &= static_cast<std::uint8_t>(~kFlagRoofed);
  }
  notify(roofListeners_, x, y);
}

std::vector<std::pair<std::int32_t, StructureKind>> World::structures() const {
  std::vector<std::pair<std::uint64_t, std::int32_t>> ordered;
  ordered.reserve(structureOrder_.size());
  for (const auto& [index, order] : structureOrder_) ordered.emplace_back(order, index);
  // The hash map has no useful order, so the entries are sorted by their order numbers, which are
  // unique.
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::pair<std::int32_t, StructureKind>> out;
  out.reserve(ordered.size());
  for (const auto& [order, index] : ordered) {
    out.emplace_back(index, static_cast<StructureKind>(structureKinds_[at(index)]));
  }
  return out;
}

void World::checkCellsInBounds(const World& world, const std::vector<Tile>& cells) {
  // The index is discarded; the call is made because it throws for a cell outside the grid.
  for (const Tile& c : cells) world.indexOf(c.x, c.y);
}

void World::markDoorPosts(const Door& door) {
  const auto mark = [&](const Tile& t) {
    if (!inBounds(t.x, t.y)) return;
    const std::int32_t i = t.y * width_ + t.x;
    doorGateMarks_[at(i)] |= kMarkDoorPost;
    doorPostIndexes_.push_back(i);
  };
  // A door of one or two cells consists wholly of posts. A longer one has posts only at its ends,
  // so of three cells the first and last are marked.
  if (door.cells.size() <= 2) {
    for (const Tile& c : door.cells) mark(c);
  } else if (!door.cells.empty()) {
    mark(door.cells.front());
    mark(door.cells.back());
  }
}

// Clears every post and marks them again from the door list. The mark is one bit and not a count,
// so clearing only a removed door's posts would also unmark a tile it shared with another door.
void World::recomputeDoorPosts() {
  for (const std::int32_t i : doorPostIndexes_) doorGateMarks_[at(i)] &= static_cast<std::uint8_t>(~kMarkDoorPost);
  doorPostIndexes_.clear();
  for (const Door& door : doors_) markDoorPosts(door);
}

const Door& World::addDoor(Door door) {
  // Every cell is checked before anything changes, so a door reaching outside the grid changes nothing.
  checkCellsInBounds(*this, door.cells);
  doors_.push_back(std::move(door));
  const std::size_t added = doors_.size() - 1;
  // setStructure runs listeners, which may add doors and so move the vector's storage. The loop
  // therefore walks a copy of the cells and finds the door by index. The returned reference
  // likewise lasts only until the door list changes.
  for (const Tile& c : std::vector<Tile>(doors_[added].cells)) setStructure(c.x, c.y, StructureKind::Door);
  recomputeDoorPosts();
  return doors_[added];
}

// Writes no structures and calls no listeners. Marking just the new door is enough, since adding
// one cannot take away another's posts.
void World::restoreDoor(Door door) {
  checkCellsInBounds(*this, door.cells);
  doors_.push_back(std::move(door));
  markDoorPosts(doors_.back());
}

// Gives a gate without an id the next free one and keeps the next id above every id in use. Ids are
// whole numbers from 1 to 2^31 - 2; only a crafted save can use them up, and then no further gate fits.
void World::settleGateId(Gate& gate) {
  constexpr std::int32_t kNoIdLeft = std::numeric_limits<std::int32_t>::max();
  // The largest int32 is refused as an id because the next id, one higher, would overflow. The
  // check comes before any change, so a refused gate leaves the counter as it was.
  if (gate.id >= kNoIdLeft || (gate.id <= 0 && nextGateId_ >= kNoIdLeft)) {
    throw GameError("No gate id is left for another gate");
  }
  if (gate.id <= 0) {
    gate.id = nextGateId_++;
  } else if (nextGateId_ < gate.id + 1) {
    // Keeps later ids unique: restoring gate 7 while the next id is 3 moves the next id to 8.
    nextGateId_ = gate.id + 1;
  }
}

void World::restoreGate(Gate gate) {
  checkCellsInBounds(*this, gate.cells);
  settleGateId(gate);
  gates_.push_back(std::move(gate));
  markGate(gates_.back(), true);
}

// Finds the door by comparing all its fields. The argument may refer into doors_ itself, so it is
// not read after the erase, and the cells are copied beforehand.
bool World::removeDoor(const Door& door) {
  const auto it = std::find(doors_.begin(), doors_.end(), door);
  if (it == doors_.end()) return false;
  const std::vector<Tile> cells = it->cells;
  doors_.erase(it);
  recomputeDoorPosts();
  for (const Tile& c : cells) {
    // A tile that has since been given another kind of structure keeps it.
    if (getStructure(c.x, c.y) == StructureKind::Door) setStructure(c.x, c.y, std::nullopt);
  }
  return true;
}

bool World::isDoorPost(std::int32_t x, std::int32_t y) const noexcept {
  return inBounds(x, y) && (doorGateMarks_[at(y * width_ + x)] & kMarkDoorPost) != 0;
}

const Door* World::doorAt(std::int32_t x, std::int32_t y) const noexcept {
  for (const Door& door : doors_) {
    for (const Tile& c : door.cells) {
      if (c.x == x && c.y == y) return &door;
    }
  }
  return nullptr;
}

void World::markGate(const Gate& gate, bool mark) {
  // Only the cells between the two ends form the opening: of four cells the second and third are
  // marked, and of two or fewer none. Writing k + 1 < size avoids the unsigned underflow that size
  // - 1 would cause on an empty list.
  for (std::size_t k = 1; k + 1 < gate.cells.size(); ++k) {
    const Tile& c = gate.cells[k];
    if (!inBounds(c.x, c.y)) continue;
    std::uint8_t& m = doorGateMarks_[at(c.y * width_ + c.x)];
    if (mark) {
      m |= kMarkGateOpening;
      if (gate.open) m |= kMarkGatePassable;
    } else {
      m &= static_cast<std::uint8_t>(~(kMarkGateOpening | kMarkGatePassable));
    }
  }
}

const Gate& World::addGate(Gate gate) {
  checkCellsInBounds(*this, gate.cells);
  settleGateId(gate);
  gates_.push_back(std::move(gate));
  const std::size_t added = gates_.size() - 1;
  for (const Tile& c : std::vector<Tile>(gates_[added].cells)) setStructure(c.x, c.y, StructureKind::Gate);
  markGate(gates_[added], true);
  return gates_[added];
}

bool World::removeGate(std::int32_t gateId) {
  const auto it = std::find_if(gates_.begin(), gates_.end(), [&](const Gate& g) { return g.id == gateId; });
  if (it == gates_.end()) return false;
  // Copied because the erase destroys the original while its cells are still needed. The marks are
  // cleared before the structures, so listeners no longer see an opening here.
  const Gate gate = *it;
  gates_.erase(it);
  markGate(gate, false);
  for (const Tile& c : gate.cells) {
    if (getStructure(c.x, c.y) == StructureKind::Gate) setStructure(c.x, c.y, std::nullopt);
  }
  return true;
}

// Returns true only if the state changed; an unknown id or a gate already in that state gives
// false, with no version change.
bool World::setGateOpen(std::int32_t gateId, bool open) {
  const auto it = std::find_if(gates_.begin(), gates_.end(), [&](const Gate& g) { return g.id == gateId; });
  if (it == gates_.end() || it->open == open) return false;
  it->open = open;
  const std::vector<Tile> cells = it->cells;
  for (std::size_t k = 1; k + 1 < cells.size(); ++k) {
    const Tile& c = cells[k];
    if (!inBounds(c.x, c.y)) continue;
    std::uint8_t& m = doorGateMarks_[at(c.y * width_ + c.x)];
    if (open) {
      m |= kMarkGatePassable;
    } else {
      m &= static_cast<std::uint8_t>(~kMarkGatePassable);
    }
  }
  ++version_;
  // A second loop, so that listeners see the whole opening in its new state and not half of it.
  // The end cells do not change and are not reported.
  for (std::size_t k = 1; k + 1 < cells.size(); ++k) notifyColumn(cells[k].x, cells[k].y);
  return true;
}

bool World::toggleGate(std::int32_t gateId) {
  const Gate* gate = gateById(gateId);
  if (gate == nullptr) return false;
  // Worked out before the call because listeners run inside setGateOpen and may change the gate
  // list, which would leave the pointer dangling.
  const bool open = !gate->open;
  setGateOpen(gateId, open);
  return open;
}

bool World::isGatePassable(std::int32_t x, std::int32_t y) const noexcept {
  return inBounds(x, y) && (doorGateMarks_[at(y * width_ + x)] & kMarkGatePassable) != 0;
}

bool World::isGateOpeningCell(std::int32_t x, std::int32_t y) const noexcept {
  return inBounds(x, y) && (doorGateMarks_[at(y * width_ + x)] & kMarkGateOpening) != 0;
}

const Gate* World::gateAt(std::int32_t x, std::int32_t y) const noexcept {
  for (const Gate& gate : gates_) {
    for (const Tile& c : gate.cells) {
      if (c.x == x && c.y == y) return &gate;
    }
  }
  return nullptr;
}

const Gate* World::gateById(std::int32_t gateId) const noexcept {
  for (const Gate& gate : gates_) {
    if (gate.id == gateId) return &gate;
  }
  return nullptr;
}

World::ListenerId World::subscribe(std::vector<ListenerEntry>& list, Listener listener) {
  // One counter serves all three lists, so an id alone identifies a listener for removal.
  const ListenerId id = nextListenerId_++;
  list.push_back({id, std::make_shared<const Listener>(std::move(listener))});
  return id;
}

void World::removeListener(ListenerId id) noexcept {
  for (auto* list : {&columnListeners_, &roofListeners_, &structureListeners_}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if (it->id != id) continue;
      // Erasing during a notification would shift the entries that a running loop addresses by
      // index. The callback is emptied instead, which stops further calls at once, and the entry
      // is erased later.
      if (notifyDepth_ > 0) {
        it->callback.reset();
        listenersNeedCompacting_ = true;
      } else {
        list->erase(it);
      }
      return;
    }
  }
}

void World::notify(std::vector<ListenerEntry>& list, std::int32_t x, std::int32_t y) {
  if (list.empty()) return;
  ++notifyDepth_;
  try {
    // The count is taken before the first call, so a listener subscribed during this round is
    // first called in the next one.
    const std::size_t count = list.size();
    for (std::size_t k = 0; k < count && k < list.size(); ++k) {
      // Holding a shared copy keeps the function alive if it removes itself, or if a new
      // subscription moves the list's storage, while it runs.
      const std::shared_ptr<const Listener> callback = list[k].callback;
      if (callback) (*callback)(x, y);
    }
  } catch (...) {
    // Without this, one throwing listener would leave the depth above 0 for good and removed
    // entries would never be erased.
    --notifyDepth_;
    throw;
  }
  --notifyDepth_;
  // Only the outermost notification may erase, because nested ones finish while an outer loop is
  // still indexing a list. All three lists are swept, since the removed listener may belong to a
  // different one.
  if (notifyDepth_ == 0 && listenersNeedCompacting_) {
    listenersNeedCompacting_ = false;
    for (auto* l : {&columnListeners_, &roofListeners_, &structureListeners_}) {
      l->erase(std::remove_if(l->begin(), l->end(), [](const ListenerEntry& e) { return !e.callback; }), l->end());
    }
  }
}

}  // namespace kelmarn
