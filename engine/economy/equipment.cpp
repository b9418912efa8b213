/*
 * Holds the recipe tables, derives an item's condition from its recipe, quality and repair count,
 * and keeps the item list that is saved and loaded. An item stores a few raw numbers; maxima,
 * wear, scrap state, repair cost and scores are worked out from them at each call, so they cannot
 * go stale. An ItemList hands out pointers into its own vector, which hold until an item is added,
 * removed or restored. Its changing methods raise a version counter, and code that writes an
 * item's location directly has to call noteChanged itself.
 */
#include "engine/economy/equipment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/core/real_math.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// 2^53 − 1: up to here neighbouring whole numbers are distinct doubles, so two ids cannot collapse
// into one, and highest + 1 in restore is still exact.
constexpr double kMaxSavedId = 9007199254740991.0;

// 0.85 ** n as JavaScript evaluates it for n = 0 … 8 (the shortest texts round to exactly these doubles).
constexpr std::array<double, 9> kWearPowers = {
    1, 0.85, 0.7224999999999999, 0.6141249999999999, 0.5220062499999999, 0.44370531249999995,
    0.37714951562499993, 0.32057708828125, 0.27249052503906246};

// Gives absent fields a shared default value, so restore can pass the result straight to its type
// checks instead of testing for a null pointer each time.
const JsonValue& field(const JsonValue& item, std::string_view name) {
  static const JsonValue kMissing;
  const JsonValue* v = item.find(name);
  return v != nullptr ? *v : kMissing;
}

constexpr RecipeInput in(Good g, double q) { return {g, q}; }

}  // namespace

// Rows are filled by position. After the inputs come craft time, base success and base durability,
// then damage, reach, range, attack interval and work bonus: the bow takes 35 to craft at 0.95,
// starts from 50 durability and has 8 damage, 1 reach, 20 range and a 1.5 interval. Items keep a
// row index in memory but saves hold the type name, so row order is not part of the save format.
const std::array<ItemRecipe, kRecipesPerKind> kWeaponRecipes = {{
    {"quarterstaff", ItemKind::Weapon, "polearm", StationType::Bench, Skill::Carpentry, "craft-weapon-wood",
     "repair-weapon-wood", {in(Good::Timber, 3), std::nullopt}, 25, 0.99, 60, 6, 1, 0, 1.2, 0},
    {"bow", ItemKind::Weapon, "ranged", StationType::Bench, Skill::Carpentry, "craft-weapon-wood",
     "repair-weapon-wood", {in(Good::Timber, 4), std::nullopt}, 35, 0.95, 50, 8, 1, 20, 1.5, 0},
    {"spear", ItemKind::Weapon, "polearm", StationType::Forge, Skill::Smithing, "craft-weapon-metal",
     "repair-weapon-metal", {in(Good::Ore, 6), in(Good::Timber, 2)}, 40, 0.92, 80, 9, 2, 0, 1.6, 0},
    {"shortsword", ItemKind::Weapon, "bladed", StationType::Forge, Skill::Smithing, "craft-weapon-metal",
     "repair-weapon-metal", {in(Good::Ore, 10), in(Good::Timber, 1)}, 45, 0.95, 100, 12, 1, 0, 1, 0},
}};

// The axe and pickaxe of one material differ in type and family alone; keep their costs and
// numbers in step when changing one. The four weapon numbers stay 0 and the last column is the
// work bonus.
const std::array<ItemRecipe, kRecipesPerKind> kToolRecipes = {{
    {"stone-axe", ItemKind::Tool, "axe", StationType::Bench, Skill::Carpentry, "craft-tool-stone", "repair-tool-stone",
     {in(Good::Timber, 2), in(Good::Stone, 3)}, 25, 0.95, 40, 0, 0, 0, 0, 1},
    {"stone-pickaxe", ItemKind::Tool, "pickaxe", StationType::Bench, Skill::Carpentry, "craft-tool-stone",
     "repair-tool-stone", {in(Good::Timber, 2), in(Good::Stone, 3)}, 25, 0.95, 40, 0, 0, 0, 0, 1},
    {"steel-axe", ItemKind::Tool, "axe", StationType::Forge, Skill::Smithing, "craft-tool-steel", "repair-tool-steel",
     {in(Good::Ore, 5), in(Good::Timber, 2)}, 35, 0.92, 120, 0, 0, 0, 0, 1.2},
    {"steel-pickaxe", ItemKind::Tool, "pickaxe", StationType::Forge, Skill::Smithing, "craft-tool-steel",
     "repair-tool-steel", {in(Good::Ore, 5), in(Good::Timber, 2)}, 35, 0.92, 120, 0, 0, 0, 0, 1.2},
}};

const std::array<ItemRecipe, kRecipesPerKind>& recipesOf(ItemKind kind) noexcept {
  return kind == ItemKind::Weapon ? kWeaponRecipes : kToolRecipes;
}

std::optional<std::size_t> recipeIndex(ItemKind kind, std::string_view type) noexcept {
  const auto& table = recipesOf(kind);
  // A linear scan is enough for four rows. The same name looked up under the other kind gives no
  // result, so a tool type cannot enter the weapon list.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].type == type) return i;
  }
  return std::nullopt;
}

std::optional<Quality> qualityFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kQualityNames.size(); ++i) {
    if (kQualityNames[i] == name) return static_cast<Quality>(i);
  }
  return std::nullopt;
}

double wearPower(double repairs) noexcept {
  // The table covers whole counts from 0 to 8; fractions, negatives and larger counts go to
  // realPow. The floor test comes before the cast because casting would silently turn 2.5 into 2.
  if (repairs >= 0 && repairs < static_cast<double>(kWearPowers.size()) && repairs == std::floor(repairs)) {
    return kWearPowers[static_cast<std::size_t>(repairs)];
  }
  return realPow(0.85, repairs);
}

double qualityMaximum(const ItemRecipe& recipe, Quality quality) noexcept {
  // Quality scales the recipe's base: a shortsword (100) has a maximum of 60 when crude, 100 when
  // sturdy and 250 as a masterwork.
  return recipe.baseDurability * kQualityNumbers[static_cast<std::size_t>(quality)].durability;
}
double qualityMaximum(const Item& item) noexcept { return qualityMaximum(item.info(), item.quality); }
double currentMaximum(const Item& item) noexcept { return qualityMaximum(item) * wearPower(item.repairs); }
bool isBroken(const Item& item) noexcept { return item.durability <= 0; }
// The quality maximum cancels out, so the repair count alone decides. Five repairs leave 0.4437 of
// the maximum and the item can still be mended; six leave 0.3771, below 0.4, and it cannot.
bool isBeyondRepair(const Item& item) noexcept { return currentMaximum(item) < 0.4 * qualityMaximum(item); }
// Worn is measured against the reduced maximum: a sturdy shortsword is worn below 25 when new, but
// after one repair (maximum 85) below 21.25. A broken item does not count as worn, so the two
// states exclude each other.
bool isWorn(const Item& item) noexcept { return !isBroken(item) && item.durability < 0.25 * currentMaximum(item); }
bool needsRepair(const Item& item) noexcept { return isBroken(item) || isWorn(item); }
// Both conditions are needed: an item past its sixth repair stays in use until it breaks, and a
// broken one with fewer repairs can still be mended.
bool isScrap(const Item& item) noexcept { return isBroken(item) && isBeyondRepair(item); }

double repairFraction(const Item& item) noexcept {
  // Uses the maximum the item will have after this repair, hence repairs + 1. A sturdy shortsword
  // at 10 durability with no repairs aims for 85, so the fraction is 75 / 85, about 0.88. At 85 or
  // more there is nothing to restore and the fraction is 0.
  const double next = qualityMaximum(item) * wearPower(item.repairs + 1);
  // With a huge repair count, which restore accepts up to a million, the power underflows to 0;
  // this keeps the division below from running on it.
  if (next <= 0) return 0;
  return jsMin(next, jsMax(0, next - item.durability)) / next;
}

std::vector<RecipeInput> repairInputs(const Item& item) {
  const double fraction = repairFraction(item);
  std::vector<RecipeInput> out;
  for (const std::optional<RecipeInput>& input : item.info().inputs) {
    if (!input) continue;
    // Rounding up makes any real repair cost at least one of each input. At a fraction of 0.88 a
    // shortsword needs 10 × 0.2 × 0.88 = 1.76, so 2 ore, and 0.18, so 1 timber.
    const double qty = std::ceil(input->qty * 0.2 * fraction);
    if (qty > 0) out.push_back({input->good, qty});
  }
  return out;
}

double repairTime(const Item& item) noexcept { return item.info().craftTime * repairFraction(item); }

double toolWorkFactor(const Item& tool) noexcept {
  return tool.info().workBonus * kQualityNumbers[static_cast<std::size_t>(tool.quality)].work;
}

double weaponConditionFactor(const Item* weapon) noexcept {
  if (weapon == nullptr) return 1;
  const double max = currentMaximum(*weapon);
  if (max <= 0) return 0.6;
  // A smooth curve from 0.6 at zero durability to 1 at full. At half durability t² × (3 − 2t) is
  // 0.5 and the factor 0.8. The clamp covers durability above the current maximum, which spawn and
  // restore both allow.
  const double t = std::clamp(weapon->durability / max, 0.0, 1.0);
  return 0.6 + 0.4 * t * t * (3 - 2 * t);
}

double weaponScore(const Item* weapon) noexcept {
  if (weapon == nullptr || isBroken(*weapon)) return -std::numeric_limits<double>::infinity();
  const ItemRecipe& r = weapon->info();
  // Durability weighs so little that it mainly separates similar weapons. New and sturdy, a
  // shortsword scores 12 + 0.5 + 0.1 = 12.6 and a bow 8 + 0.5 + 4 + 0.05 = 12.55.
  return r.damage * kQualityNumbers[static_cast<std::size_t>(weapon->quality)].damage + r.reach * 0.5 + r.range * 0.2 +
         weapon->durability * 0.001;
}

double craftSuccessChance(const ItemRecipe& recipe, Tier tier) noexcept {
  constexpr std::array<double, 4> kTierShare = {0, 1.0 / 3, 2.0 / 3, 1};
  // The tier closes part of the gap to 0.99. A spear (0.92) at the third tier reaches 0.92 + 0.07
  // × 2/3, about 0.967; a quarterstaff starts at 0.99 and gains nothing.
  const double k = kTierShare[static_cast<std::size_t>(tier)];
  return recipe.baseSuccess + (jsMax(0.99, recipe.baseSuccess) - recipe.baseSuccess) * k;
}

std::string_view toolWorkType(std::string_view function) noexcept {
  if (function == "axe") return "lumberjacking";
  if (function == "pickaxe") return "mining";
  return {};
}

Item* ItemList::spawn(std::string_view type, Quality quality, std::optional<double> durability, double repairs,
                      std::optional<double> maker, ItemLocation location) {
  const std::optional<std::size_t> recipe = recipeIndex(kind_, type);
  // Returning before the counter moves means an unknown type uses up no id.
  if (!recipe) return nullptr;
  Item item;
  item.id = nextId_++;
  item.kind = kind_;
  item.recipe = *recipe;
  item.quality = quality;
  item.repairs = repairs;
  // currentMaximum reads kind, recipe, quality and repairs, so this has to follow those four. An
  // explicit 0 is kept and makes a broken item; only an absent value means full durability.
  item.durability = durability ? *durability : currentMaximum(item);
  item.maker = maker;
  item.location = location;
  items_.push_back(item);
  noteChanged();
  return &items_.back();
}

bool ItemList::remove(double id) {
  const std::size_t before = items_.size();
  // Erasing shifts later items down, so an Item pointer taken earlier may afterwards refer to a
  // different item. Keep the id across a removal, not the pointer.
  std::erase_if(items_, [id](const Item& i) { return i.id == id; });
  if (items_.size() == before) return false;
  noteChanged();
  return true;
}

Item* ItemList::byId(double id) noexcept {
  for (Item& i : items_) {
    if (i.id == id) return &i;
  }
  return nullptr;
}

const Item* ItemList::byId(double id) const noexcept {
  for (const Item& i : items_) {
    if (i.id == id) return &i;
  }
  return nullptr;
}

std::vector<Item*> ItemList::atStation(double stationId) {
  std::vector<Item*> out;
  for (Item& i : items_) {
    if (i.location.kind == LocationKind::Station && i.location.id == stationId) out.push_back(&i);
  }
  return out;
}

std::vector<Item*> ItemList::onTile(Tile t) {
  std::vector<Item*> out;
  for (Item& i : items_) {
    if (i.location.isGroundAt(t)) out.push_back(&i);
  }
  return out;
}

Item* ItemList::at(Tile t) noexcept {
  for (Item& i : items_) {
    if (i.location.isGroundAt(t)) return &i;
  }
  return nullptr;
}

void ItemList::equip(Item& item, double colonistId) {
  // Does not look for an item the colonist already holds. The caller lays that one down first,
  // because equippedFor returns just the first match.
  item.location = ItemLocation::equipped(colonistId);
  noteChanged();
}

Item* ItemList::equippedFor(double colonistId) noexcept {
  for (Item& i : items_) {
    if (i.location.kind == LocationKind::Equipped && i.location.id == colonistId) return &i;
  }
  return nullptr;
}

const Item* ItemList::equippedFor(double colonistId) const noexcept {
  for (const Item& i : items_) {
    if (i.location.kind == LocationKind::Equipped && i.location.id == colonistId) return &i;
  }
  return nullptr;
}

void ItemList::freeColonist(double colonistId, Tile at) {
  for (Item& i : items_) {
    if (i.location.kind == LocationKind::Equipped && i.location.id == colonistId) {
      i.location = ItemLocation::ground(at);
      noteChanged();
    }
  }
}

// A repaired item's durability is fractional (34, 28.9 …), so "reaching 0" means crossing it; the break
// is reported once and the durability held at 0, as blows do for weapons.
void ItemList::wear(Item& item, Colonist& holder) {
  const bool wasWhole = item.durability > 0;
  item.durability -= 1;
  // Held at 0 before the break test below. An item already at 0 still raises the version but
  // leaves through the wasWhole test, so it is neither counted nor reported twice.
  if (item.durability <= 0) item.durability = 0;
  noteChanged();
  if (!wasWhole || item.durability > 0) return;
  breaks_ += 1;
  // Called last, so the hook sees the item already at 0 and the break counted. The hook is
  // optional.
  if (onBroken_) onBroken_(holder, item);
}

void ItemList::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("nextId").number(nextId_);
  // Written only once something broke, so saves from before the count load and write back unchanged.
  if (breaks_ > 0) w.key("breaks").number(breaks_);
  w.key(kind_ == ItemKind::Weapon ? "weapons" : "tools").beginArray();
  for (const Item& i : items_) {
    w.beginObject();
    w.key("id").number(i.id);
    w.key("kind").string(kItemKindNames[static_cast<std::size_t>(i.kind)]);
    w.key("type").string(i.type());
    w.key("quality").string(kQualityNames[static_cast<std::size_t>(i.quality)]);
    w.key("durability").number(i.durability);
    w.key("repairs").number(i.repairs);
    w.key("maker").numberOrNull(i.maker);
    w.key("location");
    // Each kind writes just the fields restore reads back for it; a new location kind needs a
    // branch in both places.
    switch (i.location.kind) {
      case LocationKind::None: w.null(); break;
      case LocationKind::Station:
        w.beginObject().key("kind").string("station").key("id").number(i.location.id).endObject();
        break;
      case LocationKind::Ground:
        w.beginObject().key("kind").string("ground").key("x").number(i.location.at.x).key("y").number(i.location.at.y);
        w.endObject();
        break;
      case LocationKind::Equipped:
        w.beginObject().key("kind").string("equipped").key("colonist").number(i.location.id).endObject();
        break;
      case LocationKind::Rack:
        w.beginObject().key("kind").string("rack").key("id").number(i.location.id).key("slot").number(i.location.slot);
        w.endObject();
        break;
    }
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void ItemList::restore(const JsonValue& record, const World& world) {
  // Cleared before anything is checked: a null record gives an empty list with ids from 1, and a
  // record that throws leaves the same, since items are collected aside and moved in at the end.
  items_.clear();
  nextId_ = 1;
  breaks_ = 0;
  noteChanged();
  if (record.isNull()) return;
  const std::string key = kind_ == ItemKind::Weapon ? "weapons" : "tools";
  saved::object(record, key);
  std::vector<Item> restored;
  double highest = 0;
  if (const JsonValue* list = record.find(key); list != nullptr && !list->isNull()) {
    const std::vector<JsonValue>& entries = saved::array(*list, key + "." + key).items();
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const std::string at = key + "." + key + "[" + std::to_string(n) + "]";
      const JsonValue& entry = saved::object(entries[n], at);
      Item item;
      // The kind comes from the list being restored; the saved "kind" text is not consulted.
      item.kind = kind_;
      item.id = saved::wholeNumber(field(entry, "id"), at + ".id", 1, kMaxSavedId);
      const JsonValue& type = field(entry, "type");
      const std::optional<std::size_t> recipe = type.isString() ? recipeIndex(kind_, type.string()) : std::nullopt;
      if (!recipe) throw GameError("Invalid save: " + at + ".type must be a " + std::string(kItemKindNames[static_cast<std::size_t>(kind_)]) + " type");
      item.recipe = *recipe;
      const JsonValue& quality = field(entry, "quality");
      const std::optional<Quality> q = quality.isString() ? qualityFromName(quality.string()) : std::nullopt;
      if (!q) throw GameError("Invalid save: " + at + ".quality must be one of crude, sturdy, fine, masterwork");
      item.quality = *q;
      const JsonValue& repairs = field(entry, "repairs");
      item.repairs = repairs.isNumber() ? saved::wholeNumber(repairs, at + ".repairs", 0, 1e6) : 0;
      item.durability = jsMax(0, saved::number(field(entry, "durability"), at + ".durability", -1e12, 1e12));
      const JsonValue& maker = field(entry, "maker");
      if (!maker.isNull()) item.maker = saved::wholeNumber(maker, at + ".maker", 1, kMaxSavedId);
      const JsonValue& location = field(entry, "location");
      if (!location.isNull()) {
        const std::string lat = at + ".location";
        saved::object(location, lat);
        const JsonValue& kind = field(location, "kind");
        const std::string k = kind.isString() ? kind.string() : std::string();
        if (k == "station") {
          item.location = ItemLocation::station(saved::wholeNumber(field(location, "id"), lat + ".id", 1, kMaxSavedId));
        } else if (k == "ground") {
          item.location = ItemLocation::ground(
              {static_cast<std::int32_t>(saved::wholeNumber(field(location, "x"), lat + ".x", 0, world.width() - 1)),
               static_cast<std::int32_t>(saved::wholeNumber(field(location, "y"), lat + ".y", 0, world.height() - 1))});
        } else if (k == "equipped") {
          item.location = ItemLocation::equipped(saved::wholeNumber(field(location, "colonist"), lat + ".colonist", 1, kMaxSavedId));
        } else if (k == "rack" && kind_ == ItemKind::Weapon) {
          item.location = ItemLocation::rack(saved::wholeNumber(field(location, "id"), lat + ".id", 1, kMaxSavedId),
                                             saved::wholeNumber(field(location, "slot"), lat + ".slot", 0, 5));
        } else {
          throw GameError("Invalid save: " + lat + ".kind must be one of station, ground, equipped" +
                          (kind_ == ItemKind::Weapon ? ", rack" : ""));
        }
      }
      // Ids need not be in order in the save, so each one is compared with all those accepted
      // before it.
      for (const Item& other : restored) {
        if (other.id == item.id) throw GameError("Invalid save: " + at + ".id must be unique");
      }
      highest = std::max(highest, item.id);
      restored.push_back(item);
    }
  }
  double next = highest + 1;
  if (const JsonValue* counter = record.find("nextId"); counter != nullptr && !counter->isNull()) {
    // The counter may run ahead of the ids but not behind them. With a highest id of 7, a saved
    // nextId of 12 is kept, while 3 is raised to 8, so a new item cannot repeat an existing id.
    next = std::max(next, saved::wholeNumber(*counter, key + ".nextId", 1, kMaxSavedId));
  }
  if (const JsonValue* breaks = record.find("breaks"); breaks != nullptr && !breaks->isNull()) {
    breaks_ = saved::wholeNumber(*breaks, key + ".breaks", 0, kMaxSavedId);
  }
  items_ = std::move(restored);
  nextId_ = next;
}

}  // namespace kelmarn
