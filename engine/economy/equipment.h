#pragma once
// Tools and weapons: the item records, their recipes and numbers, and the two item lists (weapons and
// tools, each with its own id counter from 1, saved under `weapons` and `tools` as {nextId, <list>}).
//
// Every item is somewhere: on a station (waiting for or under repair), on the ground, held by a colonist,
// or (weapons only) in a rack slot. The lists only keep the location; moving items around is the
// equipment errands' work, and the crafting orders make and mend them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/economy/goods.h"
#include "engine/economy/stations.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class ItemKind : std::uint8_t { Weapon = 0, Tool };
inline constexpr std::array<std::string_view, 2> kItemKindNames = {"weapon", "tool"};

enum class Quality : std::uint8_t { Crude = 0, Sturdy, Fine, Masterwork };
inline constexpr std::array<std::string_view, 4> kQualityNames = {"crude", "sturdy", "fine", "masterwork"};
std::optional<Quality> qualityFromName(std::string_view name) noexcept;

struct QualityNumbers {
  double durability;
  double damage;
  double work;
};
inline constexpr std::array<QualityNumbers, 4> kQualityNumbers = {{
    {0.6, 0.85, 0.9}, {1, 1, 1}, {1.5, 1.15, 1.1}, {2.5, 1.35, 1.25}}};

struct RecipeInput {
  Good good;
  double qty;
};

// One row of the weapon or tool recipe tables. `family` is the weapon class ("polearm", "ranged",
// "bladed") or the tool function ("axe", "pickaxe").
struct ItemRecipe {
  std::string_view type;
  ItemKind kind;
  std::string_view family;
  StationType station;
  Skill skill;
  std::string_view jobType;
  std::string_view repairJobType;
  std::array<std::optional<RecipeInput>, 2> inputs;
  double craftTime;
  double baseSuccess;
  double baseDurability;
  // Weapons.
  double damage = 0;
  double reach = 0;
  double range = 0;
  double attackInterval = 0;
  // Tools.
  double workBonus = 0;
};

inline constexpr std::size_t kRecipesPerKind = 4;
extern const std::array<ItemRecipe, kRecipesPerKind> kWeaponRecipes;
extern const std::array<ItemRecipe, kRecipesPerKind> kToolRecipes;
const std::array<ItemRecipe, kRecipesPerKind>& recipesOf(ItemKind kind) noexcept;
// The recipe's index in its kind's table.
std::optional<std::size_t> recipeIndex(ItemKind kind, std::string_view type) noexcept;

enum class LocationKind : std::uint8_t { None = 0, Station, Ground, Equipped, Rack };

struct ItemLocation {
  LocationKind kind = LocationKind::None;
  // Station or rack id, or the holder's colonist id.
  double id = 0;
  double slot = 0;
  Tile at;

  static ItemLocation ground(Tile t) { return {LocationKind::Ground, 0, 0, t}; }
  static ItemLocation station(double stationId) { return {LocationKind::Station, stationId, 0, {}}; }
  static ItemLocation equipped(double colonistId) { return {LocationKind::Equipped, colonistId, 0, {}}; }
  static ItemLocation rack(double rackId, double slot) { return {LocationKind::Rack, rackId, slot, {}}; }
  bool isGroundAt(Tile t) const noexcept { return kind == LocationKind::Ground && at == t; }
};

struct Item {
  double id = 0;
  ItemKind kind = ItemKind::Tool;
  std::size_t recipe = 0;
  Quality quality = Quality::Sturdy;
  double durability = 0;
  double repairs = 0;
  std::optional<double> maker;
  ItemLocation location;

  const ItemRecipe& info() const noexcept { return recipesOf(kind)[recipe]; }
  std::string_view type() const noexcept { return info().type; }
};

// 0.85 raised to a whole number of repairs, as the game's arithmetic gives it: 0 … 8 from a table (a
// running product drifts from n = 5 on), the real power beyond.
double wearPower(double repairs) noexcept;

// The item numbers (tools and weapons alike).
double qualityMaximum(const ItemRecipe& recipe, Quality quality) noexcept;
double qualityMaximum(const Item& item) noexcept;
double currentMaximum(const Item& item) noexcept;
bool isBroken(const Item& item) noexcept;
bool isBeyondRepair(const Item& item) noexcept;
bool isWorn(const Item& item) noexcept;
bool needsRepair(const Item& item) noexcept;
bool isScrap(const Item& item) noexcept;
double repairFraction(const Item& item) noexcept;
// Every input × 0.2 × the repair fraction, rounded up; inputs of 0 left out.
std::vector<RecipeInput> repairInputs(const Item& item);
double repairTime(const Item& item) noexcept;
double toolWorkFactor(const Item& tool) noexcept;
// 1 without a weapon; 0.6 + 0.4 × t² × (3 − 2t) with t the share of the current maximum left.
double weaponConditionFactor(const Item* weapon) noexcept;
// Minus infinity for none or broken; better weapons score higher.
double weaponScore(const Item* weapon) noexcept;
// base + (max(0.99, base) − base) × k, k by tier 0, 1/3, 2/3, 1.
double craftSuccessChance(const ItemRecipe& recipe, Tier tier) noexcept;
// The tool function's work type: "axe" → "lumberjacking", "pickaxe" → "mining".
std::string_view toolWorkType(std::string_view function) noexcept;

// One kind's items in creation order. Tools are built with `onToolBroken`, called by wear when a tool's
// durability goes from above 0 to 0 or below (it is then held at 0).
class ItemList {
 public:
  using OnBroken = std::function<void(Colonist&, const Item&)>;

  explicit ItemList(ItemKind kind, OnBroken onBroken = nullptr) : kind_(kind), onBroken_(std::move(onBroken)) {}
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  ItemKind kind() const noexcept { return kind_; }
  // Null for a type its kind does not know.
  Item* spawn(std::string_view type, Quality quality, std::optional<double> durability, double repairs,
              std::optional<double> maker, ItemLocation location);
  bool remove(double id);
  Item* byId(double id) noexcept;
  const Item* byId(double id) const noexcept;
  std::vector<Item*> atStation(double stationId);
  std::vector<Item*> onTile(Tile t);
  // The first item lying on the ground at the tile.
  Item* at(Tile t) noexcept;
  // Moves the item into the colonist's hand (its previous location is simply left).
  void equip(Item& item, double colonistId);
  Item* equippedFor(double colonistId) noexcept;
  const Item* equippedFor(double colonistId) const noexcept;
  // Lays every item the colonist holds on the tile.
  void freeColonist(double colonistId, Tile at);
  // −1 durability on use; fires the broken hook on crossing to 0 or below and holds it at 0.
  void wear(Item& item, Colonist& holder);

  std::vector<Item>& items() noexcept { return items_; }
  const std::vector<Item>& items() const noexcept { return items_; }
  double nextId() const noexcept { return nextId_; }
  // How many times an item of this list has broken in use, over the whole game (the runner's `broken=`).
  double breaks() const noexcept { return breaks_; }
  double version() const noexcept { return version_; }
  void noteChanged() noexcept { version_ += 1; }

  // {nextId, breaks (only once above 0), weapons|tools: [{id, kind, type, quality, durability, repairs,
  // maker, location}]}.
  void dump(JsonWriter& writer) const;
  // Checks every item (whole unique ids, a known type of this kind, a quality, a finite durability with
  // below 0 read as 0, repairs a whole number ≥ 0 or 0 when not a number, maker a number or null, a location
  // of a known kind with its fields). Referents are checked by the session once everything is restored.
  void restore(const JsonValue& record, const World& world);

 private:
  ItemKind kind_;
  OnBroken onBroken_;
  std::vector<Item> items_;
  double nextId_ = 1;
  double breaks_ = 0;
  double version_ = 0;
};

}  // namespace kelmarn
