#pragma once
// The World grid: the one model of the land that every system reads. A width × height rectangle of
// terrain columns addressed by integer tiles, kept as parallel arrays indexed y × width + x (heights,
// surface materials, dry/roofed flags, floor materials, content codes) so the page can view them without
// copying. Beside the columns: one content record per tile, structures in insertion order, doors and gates,
// counted blocking marks, and a version that rises on every change that can affect walking or drawing.
//
// Checked operations throw RangeError "Column (x, y) out of bounds for WxH world" outside the grid. The
// unchecked queries (isContentBlocked, isStructureBlocked, isDoorPost, isGatePassable, isGateOpeningCell)
// are meant for tiles inside the grid and answer false outside it; they never read outside the arrays.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/world/content.h"
#include "engine/world/materials.h"

namespace kelmarn {

struct Tile {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Tile&) const = default;
};

enum class StructureKind : std::uint8_t { None = 0, Wall, Door, Floor, Palisade, Gate };
inline constexpr std::array<std::string_view, 6> kStructureNames = {"", "wall", "door", "floor", "palisade", "gate"};
std::optional<StructureKind> structureFromName(std::string_view name) noexcept;

enum class Orientation : std::uint8_t { NorthSouth = 0, EastWest };
inline constexpr std::array<std::string_view, 2> kOrientationNames = {"ns", "ew"};
enum class Swing : std::uint8_t { Positive = 0, Negative };
inline constexpr std::array<std::string_view, 2> kSwingNames = {"positive", "negative"};

struct Door {
  Tile anchor;
  Orientation orientation = Orientation::NorthSouth;
  Swing swing = Swing::Positive;
  std::vector<Tile> cells;
  bool operator==(const Door&) const = default;
};

struct Gate {
  // 0 until the grid gives it the next gate id.
  std::int32_t id = 0;
  Tile anchor;
  Orientation orientation = Orientation::NorthSouth;
  Swing swing = Swing::Positive;
  bool open = false;
  std::vector<Tile> cells;
  bool operator==(const Gate&) const = default;
};

// The column of a tile, as a copy of its parallel-array entries.
struct Column {
  int height = 0;
  Material material = Material::Water;
  const ContentRecord* contents = nullptr;
  bool dry = false;
  bool roofed = false;
  FloorMaterial floorMaterial = FloorMaterial::None;
};

// Bits of the per-tile flag array.
inline constexpr std::uint8_t kFlagDry = 1;
inline constexpr std::uint8_t kFlagRoofed = 2;

class World {
 public:
  using Listener = std::function<void(std::int32_t x, std::int32_t y)>;
  using ListenerId = std::uint32_t;

  // Sides up to this many tiles: enough for any world the game makes, small enough that a saved size can
  // never ask for absurd amounts of memory.
  static constexpr double kMaxSide = 4096;

  // Both sides must be positive integers (at most kMaxSide), else GameError
  // "World dimensions must be positive integers, got WxH".
  World(double width, double height);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  std::int32_t width() const noexcept { return width_; }
  std::int32_t height() const noexcept { return height_; }
  std::int32_t tileCount() const noexcept { return width_ * height_; }
  std::uint32_t seed() const noexcept { return seed_; }
  void setSeed(std::uint32_t seed) noexcept { seed_ = seed; }
  std::optional<Direction> oceanEdge() const noexcept { return oceanEdge_; }
  void setOceanEdge(std::optional<Direction> edge) noexcept { oceanEdge_ = edge; }
  std::uint64_t version() const noexcept { return version_; }

  bool inBounds(std::int32_t x, std::int32_t y) const noexcept {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  bool inBounds(double x, double y) const noexcept;
  // The checked tile index; throws RangeError outside the grid or for non-integer coordinates.
  std::int32_t indexOf(double x, double y) const;
  std::int32_t indexOf(std::int32_t x, std::int32_t y) const;

  Column getColumn(std::int32_t x, std::int32_t y) const;

  // Terrain.
  int getHeight(std::int32_t x, std::int32_t y) const;
  bool isWater(std::int32_t x, std::int32_t y) const;
  int setHeight(std::int32_t x, std::int32_t y, double h);
  int deformColumn(std::int32_t x, std::int32_t y, double delta = 1);
  int raiseColumn(std::int32_t x, std::int32_t y) { return deformColumn(x, y, 1); }
  int lowerColumn(std::int32_t x, std::int32_t y) { return deformColumn(x, y, -1); }
  Material getMaterial(std::int32_t x, std::int32_t y) const;
  void setMaterial(std::int32_t x, std::int32_t y, Material material);
  // By name, as saved and as the page sends it: GameError "Invalid material: …" for anything else.
  void setMaterial(std::int32_t x, std::int32_t y, std::string_view material);
  Material materialAtHeight(std::int32_t x, std::int32_t y, std::int32_t h) const;
  std::vector<Tile> floodAfterDig(std::int32_t x, std::int32_t y);

  // Contents. getContents gives the live record or null.
  const ContentRecord* getContents(std::int32_t x, std::int32_t y) const;
  void setContents(std::int32_t x, std::int32_t y, std::optional<ContentRecord> record);
  // Changes fields of the record in place without a version change or notification: allowed only when
  // neither the kind nor the footprint changes (a bush turning barren, grass drying). The caller repaints.
  void updateContentsInPlace(std::int32_t x, std::int32_t y, const ContentRecord& record);
  // The same change for a whole-map pass, with one lookup per tile: `edit` gets a copy of the record at a
  // tile index and answers whether it changed it; a changed copy is stored under the same rule as above.
  // Does nothing at a tile without contents.
  template <typename Edit>
  void editContentsInPlaceAtIndex(std::int32_t index, Edit&& edit);
  bool isContentBlocked(std::int32_t x, std::int32_t y) const noexcept;

  // Structures, floors and roofs.
  void addStructureBlock(std::int32_t x, std::int32_t y);
  void removeStructureBlock(std::int32_t x, std::int32_t y);
  bool isStructureBlocked(std::int32_t x, std::int32_t y) const noexcept;
  std::optional<StructureKind> getStructure(std::int32_t x, std::int32_t y) const;
  void setStructure(std::int32_t x, std::int32_t y, std::optional<StructureKind> kind,
                    std::optional<FloorMaterial> floorMaterial = std::nullopt);
  // By name: GameError "Invalid structure: …" / "Invalid floor material: …".
  void setStructure(std::int32_t x, std::int32_t y, std::optional<std::string_view> kind,
                    std::optional<std::string_view> floorMaterial);
  std::optional<FloorMaterial> getFloorMaterial(std::int32_t x, std::int32_t y) const;
  bool setFloorMaterial(std::int32_t x, std::int32_t y, std::string_view material);
  bool setFloorMaterial(std::int32_t x, std::int32_t y, FloorMaterial material);
  bool isRoofed(std::int32_t x, std::int32_t y) const;
  void setRoofed(std::int32_t x, std::int32_t y, bool roofed);
  // Every structure as (tile index, kind), in the order the tiles first received one.
  std::vector<std::pair<std::int32_t, StructureKind>> structures() const;

  // Doors and gates.
  const Door& addDoor(Door door);
  bool removeDoor(const Door& door);
  bool isDoorPost(std::int32_t x, std::int32_t y) const noexcept;
  const Door* doorAt(std::int32_t x, std::int32_t y) const noexcept;
  const std::vector<Door>& doors() const noexcept { return doors_; }
  const Gate& addGate(Gate gate);
  bool removeGate(std::int32_t gateId);
  bool setGateOpen(std::int32_t gateId, bool open);
  // The new open state; false when there is no such gate.
  bool toggleGate(std::int32_t gateId);
  bool isGatePassable(std::int32_t x, std::int32_t y) const noexcept;
  bool isGateOpeningCell(std::int32_t x, std::int32_t y) const noexcept;
  const Gate* gateAt(std::int32_t x, std::int32_t y) const noexcept;
  const Gate* gateById(std::int32_t gateId) const noexcept;
  const std::vector<Gate>& gates() const noexcept { return gates_; }
  std::int32_t nextGateId() const noexcept { return nextGateId_; }

  // Listeners run synchronously, in subscription order, after each change.
  ListenerId onColumnChange(Listener listener) { return subscribe(columnListeners_, std::move(listener)); }
  ListenerId onRoofChange(Listener listener) { return subscribe(roofListeners_, std::move(listener)); }
  ListenerId onStructureChange(Listener listener) { return subscribe(structureListeners_, std::move(listener)); }
  // Removes a listener of any of the three kinds; removing twice does nothing.
  void removeListener(ListenerId id) noexcept;

  // The column arrays themselves, for views and the saved form.
  const std::vector<std::uint8_t>& heights() const noexcept { return heights_; }
  const std::vector<std::uint8_t>& materials() const noexcept { return materials_; }
  const std::vector<std::uint8_t>& flags() const noexcept { return flags_; }
  const std::vector<std::uint8_t>& floorMaterials() const noexcept { return floorMaterials_; }
  const std::vector<std::uint8_t>& structureKinds() const noexcept { return structureKinds_; }
  const std::vector<std::uint16_t>& contentCodes() const noexcept { return contentCodes_; }
  const ContentRecord* contentAtIndex(std::int32_t index) const noexcept;

  // Bulk filling for generation and restore: no version change, no notification, no checks beyond the
  // index. Only before anything listens.
  void fillColumn(std::int32_t index, int height, Material material) noexcept {
    heights_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(height);
    materials_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(material);
  }
  void fillFlags(std::int32_t index, std::uint8_t flags) noexcept { flags_[static_cast<std::size_t>(index)] = flags; }
  void fillFloorMaterial(std::int32_t index, FloorMaterial m) noexcept {
    floorMaterials_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(m);
  }
  void fillContents(std::int32_t index, const ContentRecord& record);
  void fillStructure(std::int32_t index, StructureKind kind);
  void resetVersion() noexcept { version_ = 0; }
  // A saved door or gate: appended with its marks, leaving the saved structures as they are.
  void restoreDoor(Door door);
  void restoreGate(Gate gate);
  // Counts every content footprint afresh, after bulk filling.
  void rebuildContentBlocking() noexcept;

 private:
  void settleGateId(Gate& gate);
  struct ListenerEntry {
    ListenerId id;
    // Shared so a listener that subscribes or removes listeners while being called stays alive.
    std::shared_ptr<const Listener> callback;
  };

  ListenerId subscribe(std::vector<ListenerEntry>& list, Listener listener);
  void notify(std::vector<ListenerEntry>& list, std::int32_t x, std::int32_t y);
  void notifyColumn(std::int32_t x, std::int32_t y) { notify(columnListeners_, x, y); }

  std::size_t at(std::int32_t index) const noexcept { return static_cast<std::size_t>(index); }
  [[noreturn]] void throwContentChangeInPlace(std::int32_t index) const;
  [[noreturn]] void throwOutOfBounds(double x, double y) const;
  void changeFootprint(std::int32_t x, std::int32_t y, int radius, int delta) noexcept;
  void putStructure(std::int32_t index, StructureKind kind);
  void recomputeDoorPosts();
  void markDoorPosts(const Door& door);
  void markGate(const Gate& gate, bool mark);
  static void checkCellsInBounds(const World& world, const std::vector<Tile>& cells);

  std::int32_t width_;
  std::int32_t height_;
  std::uint32_t seed_ = 0;
  std::optional<Direction> oceanEdge_;
  std::uint64_t version_ = 0;

  std::vector<std::uint8_t> heights_;
  std::vector<std::uint8_t> materials_;
  std::vector<std::uint8_t> flags_;
  std::vector<std::uint8_t> floorMaterials_;
  std::vector<std::uint8_t> structureKinds_;
  std::vector<std::uint16_t> contentCodes_;
  // The content records by tile index (a tile has one exactly when its content code is not 0). Records
  // keep their address until their tile's content is replaced or removed.
  std::unordered_map<std::int32_t, ContentRecord> contents_;
  std::vector<std::uint8_t> contentBlockCounts_;
  std::unordered_map<std::int32_t, std::uint32_t> structureBlockCounts_;
  // When each structured tile first received its structure: orders the saved structure list.
  std::unordered_map<std::int32_t, std::uint64_t> structureOrder_;
  std::uint64_t nextStructureOrder_ = 0;

  std::vector<Door> doors_;
  std::vector<Gate> gates_;
  std::int32_t nextGateId_ = 1;
  // Per-tile marks for door posts and gate cells.
  std::vector<std::uint8_t> doorGateMarks_;
  std::vector<std::int32_t> doorPostIndexes_;

  std::vector<ListenerEntry> columnListeners_;
  std::vector<ListenerEntry> roofListeners_;
  std::vector<ListenerEntry> structureListeners_;
  ListenerId nextListenerId_ = 1;
  // Listeners removed while a notification runs are emptied at once and erased afterwards.
  int notifyDepth_ = 0;
  bool listenersNeedCompacting_ = false;
};

template <typename Edit>
void World::editContentsInPlaceAtIndex(std::int32_t index, Edit&& edit) {
  if (contentCodes_[at(index)] == 0) return;
  const auto it = contents_.find(index);
  if (it == contents_.end()) return;
  ContentRecord record = it->second;
  if (!edit(record)) return;
  if (record.type != it->second.type || contentFootprint(&record) != contentFootprint(&it->second)) {
    throwContentChangeInPlace(index);
  }
  it->second = record;
  contentCodes_[at(index)] = contentCode(&it->second);
}

}  // namespace kelmarn
