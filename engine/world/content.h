#pragma once
// What stands on a tile: one content record per tile at most. Records are value types; their saved
// fields keep a fixed order per kind: the fields generation writes come first, then the fields the flora
// cycles and chopping add later (present only once set).
//
//   tree        species, size
//   berry_bush  barren?, depleted?
//   log         wood, woodMax, species, size, fallDir, lengthTiles
//   grass       variant, dry, dormant
//   mushroom    stage?, variety? (null while dormant), spent?
//   flower      stage?, variety? (null while dormant)
//   boulder     —

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelmarn {

class JsonWriter;
class JsonValue;

enum class ContentKind : std::uint8_t { None = 0, Tree, BerryBush, Log, Grass, Mushroom, Flower, Boulder };
inline constexpr std::array<std::string_view, 8> kContentKindNames = {
    "", "tree", "berry_bush", "log", "grass", "mushroom", "flower", "boulder"};

enum class TreeSpecies : std::uint8_t { Maple = 0, Pine, Poplar };
inline constexpr std::array<std::string_view, 3> kTreeSpeciesNames = {"maple", "pine", "poplar"};

enum class TreeSize : std::uint8_t { Sapling = 0, Medium, Large };
inline constexpr std::array<std::string_view, 3> kTreeSizeNames = {"sapling", "medium", "large"};

enum class GrassVariant : std::uint8_t { Tall = 0, Short };
inline constexpr std::array<std::string_view, 2> kGrassVariantNames = {"tall", "short"};

enum class Direction : std::uint8_t { North = 0, East, South, West };
inline constexpr std::array<std::string_view, 4> kDirectionNames = {"north", "east", "south", "west"};

enum class FlowerStage : std::uint8_t { Dormant = 0, Bud, Bloom, Wilt };
inline constexpr std::array<std::string_view, 4> kFlowerStageNames = {"dormant", "bud", "bloom", "wilt"};

// Variety 0 is "none" (saved as null, while the plant is dormant).
inline constexpr std::array<std::string_view, 6> kFlowerVarietyNames = {"",      "poppy",     "cornflower",
                                                                        "daisy", "buttercup", "lupine"};

enum class MushroomStage : std::uint8_t { Dormant = 0, Emerging, Mature, Decay, Spent };
inline constexpr std::array<std::string_view, 5> kMushroomStageNames = {"dormant", "emerging", "mature", "decay",
                                                                        "spent"};
inline constexpr std::array<std::string_view, 5> kMushroomVarietyNames = {"", "red_cap", "brown_button",
                                                                          "chanterelle", "speckled"};

struct ContentRecord {
  ContentKind type = ContentKind::None;
  // Trees and logs.
  TreeSpecies species = TreeSpecies::Maple;
  TreeSize size = TreeSize::Sapling;
  // Grass.
  GrassVariant variant = GrassVariant::Tall;
  bool dry = false;
  bool dormant = false;
  // Berry bushes.
  std::optional<bool> barren;
  std::optional<bool> depleted;
  // Flowers and mushrooms: the stage index of the kind's own stage list; variety 0 is none.
  std::optional<std::uint8_t> stage;
  std::optional<std::uint8_t> variety;
  std::optional<bool> spent;
  // Logs.
  double wood = 0;
  double woodMax = 0;
  Direction fallDir = Direction::North;
  double lengthTiles = 0;

  static ContentRecord tree(TreeSpecies species, TreeSize size) noexcept {
    ContentRecord r;
    r.type = ContentKind::Tree;
    r.species = species;
    r.size = size;
    return r;
  }
  static ContentRecord grass(GrassVariant variant) noexcept {
    ContentRecord r;
    r.type = ContentKind::Grass;
    r.variant = variant;
    return r;
  }
  static ContentRecord of(ContentKind kind) noexcept {
    ContentRecord r;
    r.type = kind;
    return r;
  }

  bool operator==(const ContentRecord&) const = default;
};

// Tiles whose walking the content blocks, by Chebyshev radius around its own tile: -1 for none (ground
// cover: grass, mushrooms, flowers), 0 for its own tile, 1 for the 3 × 3 square of a grown tree.
int contentFootprint(const ContentRecord* record) noexcept;

// The compact per-tile code the page reads through a view. Bits 0–3: the kind (0 none, 1 tree,
// 2 berry_bush, 3 log, 4 grass, 5 mushroom, 6 flower, 7 boulder). Above them, by kind:
//   tree      bits 4–5 species (maple, pine, poplar), bits 6–7 size (sapling, medium, large)
//   log       bits 4–5 species, bits 6–7 size, bits 8–9 fall direction (north, east, south, west)
//   grass     bit 4 short, bit 5 dry, bit 6 dormant
//   berry     bit 4 barren, bit 5 depleted
//   flower    bits 4–6 stage + 1 (0 when not yet set), bits 7–9 variety (0 none)
//   mushroom  bits 4–6 stage + 1 (0 when not yet set), bits 7–9 variety (0 none), bit 10 spent
std::uint16_t contentCode(const ContentRecord* record) noexcept;

// Writes the record's fields ("type" first, then the kind's fields in their order) into an open object.
void writeContentFields(JsonWriter& writer, const ContentRecord& record);

// Reads a saved content entry (an object with "type" and the kind's fields; other members are ignored).
// Throws GameError naming the tile index for an unknown type or a field of the wrong kind.
ContentRecord readContentRecord(const JsonValue& entry, double tileIndex);

std::optional<ContentKind> contentKindFromName(std::string_view name) noexcept;

}  // namespace kelmarn
