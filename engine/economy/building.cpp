/*
 * Carries a planned structure from placement to the finished thing in the world: a check admits it
 * as a blueprint, a service pass sends colonists with its materials, and a queue job then builds
 * it. Blueprints lie in two lists, roofs and everything else, each with a map from tile key to
 * list position that has to be rebuilt when an element leaves. Steps that may change a list
 * therefore name a blueprint by roof flag and anchor, not by pointer. Errands hold their state as
 * JSON fields, which buildResolver reads back at the end of each leg. A restore needs the job
 * queue loaded first, since saved job ids are checked against it.
 */
#include "engine/economy/building.h"

#include <algorithm>
#include <cmath>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/needs.h"
#include "engine/colonists/spots.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/economy/work.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// Also the work time restore gives a blueprint whose save has no workDuration.
constexpr double kLongWork = 30;
constexpr double kShortWork = 15;
constexpr std::int32_t kDoorLength = 4;
constexpr std::int32_t kGateLength = 6;
constexpr std::int32_t kStockpileSide = 2;
constexpr double kBuiltFireFuel = 8;
// 2^53 − 1: up to here a double holds each whole number exactly, and ids and group numbers are
// kept as doubles.
constexpr double kMaxSavedId = 9007199254740991.0;
constexpr double kMaxSavedQty = 1e6;

// A verdict without a reason means the placement is allowed; each check ends on it.
constexpr Verdict kOk{};

// One line of a kind's price; makeBlueprint turns it into a material entry with nothing delivered.
struct Cost {
  Good material;
  double qty;
};

// The kinds' materials in their order and work time.
std::vector<Cost> costOf(BlueprintKind kind, FloorMaterial floor) {
  // The order counts: serviceStructure looks at materials in this order, so a gate asks for its 6
  // wood before its 2 timber.
  switch (kind) {
    case BlueprintKind::Wall: return {{Good::Timber, 1}};
    case BlueprintKind::Palisade: return {{Good::Wood, 1}};
    case BlueprintKind::Floor:
      // Floors are the one kind priced by material; whatever is neither gravel nor flagstone costs
      // timber.
      if (floor == FloorMaterial::Gravel) return {{Good::Stone, 1}};
      if (floor == FloorMaterial::Flagstone) return {{Good::StoneBlock, 1}};
      return {{Good::Timber, 1}};
    case BlueprintKind::Door: return {{Good::Timber, 4}};
    case BlueprintKind::Gate: return {{Good::Wood, 6}, {Good::Timber, 2}};
    case BlueprintKind::Roof: return {{Good::Wood, 1}, {Good::Thatch, 1}};
    case BlueprintKind::Campfire: return {{Good::Wood, 8}, {Good::Stone, 6}};
    case BlueprintKind::Fireplace: return {{Good::Stone, 15}, {Good::Wood, 8}};
    case BlueprintKind::Bed: return {{Good::Thatch, 2}};
    case BlueprintKind::Rack: return {{Good::Timber, 4}};
    case BlueprintKind::Torch: return {{Good::Wood, 1}, {Good::Timber, 1}};
    case BlueprintKind::Bench: return {{Good::Timber, 5}};
    case BlueprintKind::Forge: return {{Good::StoneBlock, 6}, {Good::Timber, 3}};
    case BlueprintKind::Stockpile: return {{Good::Timber, 16}};
  }
  // Reached only by a value outside the cases above. The blueprint would then have no materials,
  // which allDelivered counts as complete.
  return {};
}

// A kind not named here gets the long time, so a new kind needs a case only if it is quick to
// build.
double workOf(BlueprintKind kind) noexcept {
  switch (kind) {
    case BlueprintKind::Wall:
    case BlueprintKind::Palisade:
    case BlueprintKind::Floor:
    case BlueprintKind::Roof:
    case BlueprintKind::Torch: return kShortWork;
    default: return kLongWork;
  }
}

// The anchor is the first cell and the line grows towards larger y or larger x: (5,7) north-south
// with n = 4 gives (5,7) to (5,10). Restore compares saved cells with this list in order, so
// another order would refuse existing saves.
std::vector<Tile> lineCells(Tile anchor, Orientation o, std::int32_t n) {
  std::vector<Tile> cells;
  for (std::int32_t i = 0; i < n; ++i) {
    cells.push_back(o == Orientation::NorthSouth ? Tile{anchor.x, anchor.y + i} : Tile{anchor.x + i, anchor.y});
  }
  return cells;
}

// Fills a throwaway bed so that the footprint rule stays in Beds::cellsOf alone; the bed is never
// stored.
std::vector<Tile> bedCells(Tile anchor, Facing f) {
  Bed bed;
  bed.at = anchor;
  bed.orientation = f;
  return Beds::cellsOf(bed);
}

// The anchor is the corner with the least x and y: (3,4) covers (3,4), (4,4), (3,5) and (4,5).
// Restore depends on this order too.
std::vector<Tile> squareCells(Tile anchor) {
  return {anchor, {anchor.x + 1, anchor.y}, {anchor.x, anchor.y + 1}, {anchor.x + 1, anchor.y + 1}};
}

// The growth that a finished structure clears from its tiles; a null record, an empty tile, is not
// small content.
bool isSmallContent(const ContentRecord* r) noexcept {
  return r != nullptr && (r->type == ContentKind::Grass || r->type == ContentKind::Mushroom || r->type == ContentKind::Flower);
}


// The first field of that name, or null. The pointer leads into the errand, so it lasts only as
// long as the errand's fields stay as they are.
const JsonValue* errandField(const Errand& e, std::string_view name) {
  for (const auto& [key, value] : e.fields) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Accepts an object whose x and y are whole numbers, so (3.5, 2) is refused. It does not know the
// world's size; find does the bounds test later.
std::optional<Tile> tileOf(const JsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  const JsonValue* x = v.find("x");
  const JsonValue* y = v.find("y");
  if (x == nullptr || y == nullptr || !x->isNumber() || !y->isNumber()) return std::nullopt;
  const double tx = x->number();
  const double ty = y->number();
  // The size test comes before the cast, since converting a double outside the int32 range is
  // undefined. Written as a negated "less than", it refuses NaN as well.
  if (!(std::abs(tx) < 1e6) || !(std::abs(ty) < 1e6) || std::floor(tx) != tx || std::floor(ty) != ty) return std::nullopt;
  return Tile{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
}

// Entries that are not tiles are skipped, and a missing or malformed list counts as a route
// without further stops.
std::vector<Tile> routeOf(const Errand& e) {
  std::vector<Tile> route;
  const JsonValue* list = errandField(e, "route");
  if (list == nullptr || !list->isArray()) return route;
  for (const JsonValue& item : list->items()) {
    if (const std::optional<Tile> t = tileOf(item)) route.push_back(*t);
  }
  return route;
}

// Saves the route from position `from` on. With i + 1 passed for the stop now being walked to,
// only the later stops remain; a start past the end gives an empty array.
JsonValue routeValue(const std::vector<Tile>& route, std::size_t from) {
  std::vector<JsonValue> items;
  for (std::size_t i = from; i < route.size(); ++i) items.push_back(tileValue(route[i]));
  return JsonValue::makeArray(std::move(items));
}

// Whole units only: 7 of free weight and a unit weight of 2 give 3. The maximum with 0 keeps an
// overloaded colonist from yielding a negative count.
double fits(const Carry& carry, Good g) noexcept {
  return std::floor(std::max(0.0, carry.freeWeight()) / goodInfo(g).unitWeight);
}

// Position of the building priority in a colonist's workPriorities. The lookup has no branch for a
// missing name, so "building" must stay among the work types.
const std::size_t kBuildingWork = *workTypeIndex("building");

}  // namespace

// The position in kBlueprintKindNames is the enum's value, so names and enum must keep the same
// order; saving and loading count on it as well.
std::optional<BlueprintKind> blueprintKindFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kBlueprintKindNames.size(); ++i) {
    if (kBlueprintKindNames[i] == name) return static_cast<BlueprintKind>(i);
  }
  return std::nullopt;
}

// Adds up the entries because a save may list one material twice. An entry with a negative need
// counts as 0, so a surplus in one cannot hide a shortage in another.
double Blueprint::needOf(Good g) const noexcept {
  double need = 0;
  for (const BlueprintMaterial& m : materials) {
    if (m.material == g) need += std::max(0.0, m.need());
  }
  return need;
}

// Compared entry by entry with "less than", since a save may hold more delivered than asked; such
// an entry is complete.
bool Blueprint::allDelivered() const noexcept {
  for (const BlueprintMaterial& m : materials) {
    if (m.delivered < m.qty) return false;
  }
  return true;
}

// The anchor is tested by itself because one-tile kinds leave `cells` empty.
bool Blueprint::occupies(std::int32_t x, std::int32_t y) const noexcept {
  if (anchor.x == x && anchor.y == y) return true;
  for (const Tile& c : cells) {
    if (c.x == x && c.y == y) return true;
  }
  return false;
}

// Group 12 gives "build:group:12". A blueprint without a group is named by its anchor,
// "build:3,4", so a roof and a structure planned singly on one tile share an id.
std::string buildGroupId(const Blueprint& b) {
  if (b.group) return "build:group:" + formatJsNumber(*b.group);
  return "build:" + std::to_string(b.anchor.x) + "," + std::to_string(b.anchor.y);
}

// memoVersion_ is read through p_, so p_ has to be declared before it in the class: members are
// initialised in declaration order.
Building::Building(Parts parts) : p_(std::move(parts)), memoVersion_(p_.world.version()) {}

// ---- lookups -------------------------------------------------------------------------------------------

const Blueprint* Building::blueprintAt(std::int32_t x, std::int32_t y) const noexcept {
  // The key y * width + x is unique only inside the world: at width 100, (-1,1) would give 99,
  // which is the key of (99,0). Hence the bounds test before the lookup.
  if (!p_.world.inBounds(x, y)) return nullptr;
  const auto it = structureCells_.find(y * p_.world.width() + x);
  return it == structureCells_.end() ? nullptr : &structures_[it->second];
}

// Roof plans have their own map, so one tile can hold a structure blueprint and a roof blueprint
// at once.
const Blueprint* Building::roofBlueprintAt(std::int32_t x, std::int32_t y) const noexcept {
  if (!p_.world.inBounds(x, y)) return nullptr;
  const auto it = roofCells_.find(y * p_.world.width() + x);
  return it == roofCells_.end() ? nullptr : &roofs_[it->second];
}

// Answers for the anchor alone, unlike blueprintAt: a door anchored at (5,7) is found there but
// not at (5,8). Jobs, errands and saves name blueprints by anchor, so this is the lookup they go
// through.
Blueprint* Building::find(bool roof, std::int32_t x, std::int32_t y) noexcept {
  if (!p_.world.inBounds(x, y)) return nullptr;
  const std::unordered_map<std::int32_t, std::size_t>& cells = roof ? roofCells_ : structureCells_;
  const auto it = cells.find(y * p_.world.width() + x);
  if (it == cells.end()) return nullptr;
  Blueprint& b = (roof ? roofs_ : structures_)[it->second];
  return b.anchor.x == x && b.anchor.y == y ? &b : nullptr;
}

// Removing an element shifts the positions of those after it, so both maps are built anew and not
// patched.
void Building::reindex() {
  structureCells_.clear();
  roofCells_.clear();
  const std::int32_t w = p_.world.width();
  for (std::size_t i = 0; i < structures_.size(); ++i) {
    const Blueprint& b = structures_[i];
    // Assigned, while the cells below are emplaced: an anchor's key must lead to its own blueprint
    // or find would miss it, whereas a cell leaves a key that is already taken alone.
    structureCells_[b.anchor.y * w + b.anchor.x] = i;
    for (const Tile& c : b.cells) structureCells_.emplace(c.y * w + c.x, i);
  }
  for (std::size_t i = 0; i < roofs_.size(); ++i) roofCells_[roofs_[i].anchor.y * w + roofs_[i].anchor.x] = i;
}

// Adds without any check; the place methods run theirs first. The returned reference, like earlier
// pointers into the list, holds only until the list changes, since push_back may move the
// elements.
Blueprint& Building::store(Blueprint b) {
  std::vector<Blueprint>& list = b.isRoof() ? roofs_ : structures_;
  std::unordered_map<std::int32_t, std::size_t>& cells = b.isRoof() ? roofCells_ : structureCells_;
  const std::int32_t w = p_.world.width();
  // List and map are chosen above this line because b is moved from here; what follows reads the
  // stored copy.
  list.push_back(std::move(b));
  const std::size_t at = list.size() - 1;
  const Blueprint& stored = list.back();
  cells[stored.anchor.y * w + stored.anchor.x] = at;
  for (const Tile& c : stored.cells) cells.emplace(c.y * w + c.x, at);
  version_ += 1;
  return list.back();
}

// Changes nothing, the version included, when no blueprint has this anchor.
void Building::erase(bool roof, Tile anchor) {
  std::vector<Blueprint>& list = roof ? roofs_ : structures_;
  const auto it = std::find_if(list.begin(), list.end(), [anchor](const Blueprint& b) { return b.anchor == anchor; });
  if (it == list.end()) return;
  list.erase(it);
  reindex();
  version_ += 1;
}

// ---- placement checks ----------------------------------------------------------------------------------

bool Building::isSupport(std::int32_t x, std::int32_t y) const {
  // Finished walls and doors alone carry a roof. Gates, palisades and blueprints do not count, and
  // outside the world there is no support.
  if (!p_.world.inBounds(x, y)) return false;
  const std::optional<StructureKind> s = p_.world.getStructure(x, y);
  return s == StructureKind::Wall || s == StructureKind::Door;
}

// Used for each cell of a bed or rack. The order of the tests decides the reason given when
// several apply. Floors and gates are not refused by kind; the walkability test settles those.
Verdict Building::freeCell(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  if (p_.world.isWater(x, y)) return {kReasonWater};
  const std::optional<StructureKind> s = p_.world.getStructure(x, y);
  if (s == StructureKind::Wall || s == StructureKind::Door || s == StructureKind::Palisade) return {kReasonStructure};
  if (!isWalkable(p_.world, x, y)) return {kReasonNotWalkable};
  if (blueprintAt(x, y) != nullptr) return {kReasonBlueprint};
  if (p_.isReserved(x, y)) return {kReasonReserved};
  return kOk;
}

// For walls, palisades and floors. Only an identical floor is refused over a floor, so gravel may
// be planned on timber and a wall on either.
Verdict Building::checkStructure(std::int32_t x, std::int32_t y, BlueprintKind kind,
                                 std::optional<FloorMaterial> floorMaterial) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  if (p_.world.isWater(x, y)) return {kReasonWater};
  const std::optional<StructureKind> s = p_.world.getStructure(x, y);
  if (s == StructureKind::Wall || s == StructureKind::Door || s == StructureKind::Palisade) return {kReasonStructure};
  // A gate's tiles never take another structure: building over an open gate's opening cell would erase
  // the gate's mark on it and leave an opening cell that never opens again.
  if (s == StructureKind::Gate) return {kReasonGate};
  // A request without a material means timber here and in placeStructure, so the two must keep the
  // same default.
  if (kind == BlueprintKind::Floor && s == StructureKind::Floor &&
      p_.world.getFloorMaterial(x, y) == floorMaterial.value_or(FloorMaterial::Timber)) {
    return {kReasonSameFloor};
  }
  if (!isWalkable(p_.world, x, y)) return {kReasonNotWalkable};
  if (blueprintAt(x, y) != nullptr) return {kReasonBlueprint};
  // A reservation blocks the tile with one exception: a floor may be laid under a stockpile.
  if (p_.isReserved(x, y) && !(kind == BlueprintKind::Floor && p_.isStockpileTile(x, y))) return {kReasonReserved};
  return kOk;
}

// Each of the 4 cells has to pass, and the first that fails gives the reason.
Verdict Building::checkDoor(Tile anchor, Orientation orientation) const {
  for (const Tile& c : lineCells(anchor, orientation, kDoorLength)) {
    if (!p_.world.inBounds(c.x, c.y)) return {kReasonOutside};
    if (p_.world.isWater(c.x, c.y)) return {kReasonWater};
    const std::optional<StructureKind> s = p_.world.getStructure(c.x, c.y);
    if (s == StructureKind::Wall || s == StructureKind::Door || s == StructureKind::Palisade) return {kReasonStructure};
    if (s == StructureKind::Gate) return {kReasonGate};
    if (!isWalkable(p_.world, c.x, c.y)) return {kReasonNotWalkable};
    if (p_.isReserved(c.x, c.y)) return {kReasonReserved};
    const Blueprint* b = blueprintAt(c.x, c.y);
    // Wall blueprints are let through because placeDoor cancels them; a blueprint of another kind
    // blocks the door.
    if (b != nullptr && b->kind != BlueprintKind::Wall) return {kReasonBlueprint};
  }
  return kOk;
}

Verdict Building::checkGate(Tile anchor, Orientation orientation) const {
  for (const Tile& c : lineCells(anchor, orientation, kGateLength)) {
    if (!p_.world.inBounds(c.x, c.y)) return {kReasonOutside};
    if (p_.world.isWater(c.x, c.y)) return {kReasonWater};
    const std::optional<StructureKind> s = p_.world.getStructure(c.x, c.y);
    if (s == StructureKind::Gate) return {kReasonGate};
    // Any structure left at this point refuses, floors included. The gate test before it only
    // gives the more exact reason.
    if (s) return {kReasonStructure};
    if (!isWalkable(p_.world, c.x, c.y)) return {kReasonNotWalkable};
    if (blueprintAt(c.x, c.y) != nullptr) return {kReasonBlueprint};
    if (p_.isReserved(c.x, c.y)) return {kReasonReserved};
  }
  return kOk;
}

// Support is read from finished walls and doors, so a roof cannot be planned over walls that are
// still blueprints.
Verdict Building::checkRoof(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  if (roofBlueprintAt(x, y) != nullptr) return {kReasonBlueprint};
  if (p_.world.isRoofed(x, y) || !isRoofable(x, y)) return {kReasonNotRoofable};
  return kOk;
}

// The fire test comes before walkability, so a tile covered by a fire reports the fire as its
// reason.
Verdict Building::checkCampfire(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  if (p_.fires.fireCovering(x, y) != nullptr) return {kReasonFire};
  if (!isWalkable(p_.world, x, y)) return {kReasonNotWalkable};
  if (p_.isReserved(x, y)) return {kReasonReserved};
  if (blueprintAt(x, y) != nullptr) return {kReasonBlueprint};
  return kOk;
}

// resolveFireplace decides whether the tile has a site at all; what remains here is to keep its
// cells off other blueprints.
Verdict Building::checkFireplace(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  const std::optional<FireplaceSite> site = p_.fires.resolveFireplace({x, y});
  if (!site) return {kReasonNoSite};
  for (const Tile& c : site->cells) {
    if (blueprintAt(c.x, c.y) != nullptr) return {kReasonBlueprint};
  }
  return kOk;
}

Verdict Building::checkBed(std::int32_t x, std::int32_t y, Facing orientation) const {
  const std::vector<Tile> cells = bedCells({x, y}, orientation);
  // Bounds are tested for the whole footprint first, so a bed reaching over the edge reports that
  // even when an earlier cell is blocked.
  for (const Tile& c : cells) {
    if (!p_.world.inBounds(c.x, c.y)) return {kReasonOutside};
  }
  for (const Tile& c : cells) {
    if (p_.beds.bedAt(c.x, c.y) != nullptr) return {kReasonBed};
    if (const Verdict v = freeCell(c.x, c.y); !v.ok()) return v;
  }
  return kOk;
}

Verdict Building::checkRack(std::int32_t x, std::int32_t y, Facing orientation) const {
  const std::vector<Tile> cells = Racks::cellsOf({x, y}, orientation);
  for (const Tile& c : cells) {
    if (!p_.world.inBounds(c.x, c.y)) return {kReasonOutside};
  }
  // The footprint has to be level: each cell is compared with the height at the anchor. The read
  // comes after the bounds loop.
  const int height = p_.world.getHeight(x, y);
  for (const Tile& c : cells) {
    if (p_.beds.bedAt(c.x, c.y) != nullptr) return {kReasonBed};
    if (p_.racks.rackAt(c.x, c.y) != nullptr) return {kReasonRack};
    if (const Verdict v = freeCell(c.x, c.y); !v.ok()) return v;
    if (p_.world.getHeight(c.x, c.y) != height) return {kReasonHeight};
  }
  return kOk;
}

// (x, y) is the wall that holds the torch and `face` the side it hangs on. The tile in front of
// that side must lie in the world, be dry and be walkable.
Verdict Building::checkTorch(std::int32_t x, std::int32_t y, Facing face) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  if (p_.world.getStructure(x, y) != StructureKind::Wall) return {kReasonNoWall};
  const Tile o = facingOffset(face);
  const Tile front{x + o.x, y + o.y};
  if (!p_.world.inBounds(front.x, front.y)) return {kReasonOutside};
  if (p_.world.isWater(front.x, front.y)) return {kReasonWater};
  if (!isWalkable(p_.world, front.x, front.y)) return {kReasonNotWalkable};
  if (p_.torches.torchAt(x, y, face) != nullptr) return {kReasonStructure};
  // A standing torch blocks only its own face, but a blueprint is indexed by the wall tile. While
  // one torch is planned on a wall tile, its other faces are refused too.
  if (blueprintAt(x, y) != nullptr) return {kReasonBlueprint};
  return kOk;
}

Verdict Building::checkStation(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return {kReasonOutside};
  if (!isWalkable(p_.world, x, y)) return {kReasonNotWalkable};
  if (p_.isReserved(x, y)) return {kReasonReserved};
  if (blueprintAt(x, y) != nullptr) return {kReasonBlueprint};
  return kOk;
}

// Four cells, on one level, each free of blueprints and walkable.
Verdict Building::checkStockpile(std::int32_t x, std::int32_t y) const {
  const std::vector<Tile> cells = squareCells({x, y});
  for (const Tile& c : cells) {
    if (!p_.world.inBounds(c.x, c.y)) return {kReasonOutside};
  }
  const int height = p_.world.getHeight(x, y);
  for (const Tile& c : cells) {
    if (blueprintAt(c.x, c.y) != nullptr) return {kReasonBlueprint};
    if (!isWalkable(p_.world, c.x, c.y)) return {kReasonNotWalkable};
    // Asks the storage and not isReserved, because a finished stockpile is painted as a zone on
    // these same tiles.
    if (!p_.storage.canPaintTile(c.x, c.y)) return {kReasonReserved};
    if (p_.world.getHeight(c.x, c.y) != height) return {kReasonHeight};
  }
  return kOk;
}

// Finds wall and face for a pointer tile. On a wall, the faces with an open front are tried;
// elsewhere the pointer tile is taken as the front and the walls beside it are tried. The first
// spot that passes checkTorch wins. If none passes, the first blocked one is returned with its
// flag false, so that a preview still has something to show.
std::optional<TorchSpot> Building::resolveTorch(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return std::nullopt;
  const auto frontOpen = [this](std::int32_t wx, std::int32_t wy, Facing f) {
    const Tile o = facingOffset(f);
    const Tile front{wx + o.x, wy + o.y};
    return p_.world.inBounds(front.x, front.y) && !p_.world.isWater(front.x, front.y) &&
           isWalkable(p_.world, front.x, front.y);
  };
  if (p_.world.getStructure(x, y) == StructureKind::Wall) {
    std::optional<TorchSpot> first;
    for (std::size_t i = 0; i < kFacingNames.size(); ++i) {
      const Facing f = static_cast<Facing>(i);
      if (!frontOpen(x, y, f)) continue;
      if (checkTorch(x, y, f).ok()) return TorchSpot{{x, y}, f, true};
      if (!first) first = TorchSpot{{x, y}, f, false};
    }
    return first;
  }
  std::optional<TorchSpot> first;
  for (std::size_t i = 0; i < kFacingNames.size(); ++i) {
    const Facing f = static_cast<Facing>(i);
    const Tile o = facingOffset(f);
    // The wall lies one step back against the facing: with offset (1,0) and the pointer at (8,3)
    // it is (7,3), whose front is (8,3) again.
    const Tile wall{x - o.x, y - o.y};
    if (!p_.world.inBounds(wall.x, wall.y) || p_.world.getStructure(wall.x, wall.y) != StructureKind::Wall) continue;
    if (checkTorch(wall.x, wall.y, f).ok()) return TorchSpot{wall, f, true};
    if (!first) first = TorchSpot{wall, f, false};
  }
  return first;
}

// These are the kinds whose `cells` are filled on placement. Keep the list in step with preview
// and with the footprints in restore.
bool isMultiTileKind(BlueprintKind kind) noexcept {
  switch (kind) {
    case BlueprintKind::Door:
    case BlueprintKind::Gate:
    case BlueprintKind::Fireplace:
    case BlueprintKind::Bed:
    case BlueprintKind::Rack:
    case BlueprintKind::Stockpile:
      return true;
    default:
      return false;
  }
}

// Runs the same checks as the place methods, so a preview and the placement after it agree while
// the world stays unchanged. It alters nothing. Kinds of one tile leave `cells` empty.
PlacementPreview Building::preview(BlueprintKind kind, Tile at, const PlacementOptions& o) const {
  PlacementPreview out;
  switch (kind) {
    case BlueprintKind::Wall:
    case BlueprintKind::Palisade:
    case BlueprintKind::Floor:
      out.verdict = checkStructure(at.x, at.y, kind, o.floorMaterial);
      break;
    case BlueprintKind::Door:
      out.verdict = checkDoor(at, o.line);
      out.cells = lineCells(at, o.line, kDoorLength);
      break;
    case BlueprintKind::Gate:
      out.verdict = checkGate(at, o.line);
      out.cells = lineCells(at, o.line, kGateLength);
      break;
    case BlueprintKind::Roof:
      out.verdict = checkRoof(at.x, at.y);
      break;
    case BlueprintKind::Campfire:
      out.verdict = checkCampfire(at.x, at.y);
      break;
    case BlueprintKind::Fireplace: {
      out.verdict = checkFireplace(at.x, at.y);
      const std::optional<FireplaceSite> site =
          p_.world.inBounds(at.x, at.y) ? p_.fires.resolveFireplace(at) : std::nullopt;
      if (site) {
        out.facing = site->orientation;
        out.cells = site->cells;
      } else {
        // The blocked ghost faces north: the row along x through the pointer and the row south of it.
        out.facing = Facing::North;
        for (std::int32_t row = 0; row < 2; ++row) {
          for (std::int32_t k = -1; k <= 1; ++k) out.cells.push_back({at.x + k, at.y + row});
        }
      }
      break;
    }
    case BlueprintKind::Bed:
      out.verdict = checkBed(at.x, at.y, o.facing);
      out.cells = bedCells(at, o.facing);
      break;
    case BlueprintKind::Rack:
      out.verdict = checkRack(at.x, at.y, o.facing);
      out.cells = Racks::cellsOf(at, o.facing);
      break;
    case BlueprintKind::Torch: {
      Tile wall = at;
      std::optional<Facing> face = o.face;
      // With a face given, the pointer tile is itself the wall; without one, resolveTorch picks
      // both.
      if (!face) {
        const std::optional<TorchSpot> spot = resolveTorch(at.x, at.y);
        if (!spot) {
          out.verdict = {p_.world.inBounds(at.x, at.y) ? kReasonNoWall : kReasonOutside};
          break;
        }
        wall = spot->wall;
        face = spot->face;
      }
      // Run for resolved spots too, because a blocked spot carries only a flag and this gives the
      // reason.
      out.verdict = checkTorch(wall.x, wall.y, *face);
      out.wall = wall;
      out.facing = face;
      break;
    }
    case BlueprintKind::Bench:
    case BlueprintKind::Forge:
      out.verdict = checkStation(at.x, at.y);
      break;
    case BlueprintKind::Stockpile:
      out.verdict = checkStockpile(at.x, at.y);
      out.cells = squareCells(at);
      break;
  }
  return out;
}

// ---- roofs ---------------------------------------------------------------------------------------------

// The first rule: supports within kRoofSpan on both sides along one axis, with at most kRoofSpan tiles
// between them (s + r − 1).
bool Building::roofableOpen(std::int32_t x, std::int32_t y) const {
  // Distance to the nearest support in one direction, or 0 when there is none within kRoofSpan. A
  // neighbour counts 1, so 0 cannot be mistaken for a distance.
  const auto distance = [this, x, y](std::int32_t dx, std::int32_t dy) -> std::int32_t {
    for (std::int32_t d = 1; d <= kRoofSpan; ++d) {
      if (isSupport(x + dx * d, y + dy * d)) return d;
    }
    return 0;
  };
  const std::int32_t east = distance(1, 0);
  // The opposite side is searched only when the first side has a support, since without both the
  // axis fails anyway.
  const std::int32_t west = east > 0 ? distance(-1, 0) : 0;
  // Supports 3 to the east and 2 to the west have 3 + 2 − 1 = 4 tiles between them, this one
  // included. The sum has to be tested because each distance alone may be within the span while
  // the gap is wider.
  if (east > 0 && west > 0 && east + west - 1 <= kRoofSpan) return true;
  const std::int32_t south = distance(0, 1);
  const std::int32_t north = south > 0 ? distance(0, -1) : 0;
  return south > 0 && north > 0 && south + north - 1 <= kRoofSpan;
}

// An open tile follows the span rule. A support tile is roofable if it is a corner or junction, or
// if a tile beside it is open and roofable, so a roof also covers the walls that carry it.
bool Building::isRoofable(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return false;
  if (!isSupport(x, y)) return roofableOpen(x, y);
  // A room's corner touches the inside only diagonally, and the neighbour loop below does not look
  // there. Supports along both axes therefore settle it here.
  const bool horizontal = isSupport(x - 1, y) || isSupport(x + 1, y);
  const bool vertical = isSupport(x, y - 1) || isSupport(x, y + 1);
  if (horizontal && vertical) return true;
  constexpr std::array<Tile, 4> kNeighbours = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  for (const Tile& d : kNeighbours) {
    const Tile n{x + d.x, y + d.y};
    // Neighbours that are supports themselves are skipped, so a wall needs a roofable open tile
    // directly beside it and cannot borrow the answer from the next wall.
    if (p_.world.inBounds(n.x, n.y) && !isSupport(n.x, n.y) && roofableOpen(n.x, n.y)) return true;
  }
  return false;
}

// Looks at the square reaching kRoofSpan tiles each way around (x, y) and takes off roofs that
// have lost their support. It reads the world as it stands, so a removed wall must be gone before
// the call. Roof blueprints are left alone.
void Building::dropUnsupportedRoofs(std::int32_t x, std::int32_t y) {
  for (std::int32_t ty = y - kRoofSpan; ty <= y + kRoofSpan; ++ty) {
    for (std::int32_t tx = x - kRoofSpan; tx <= x + kRoofSpan; ++tx) {
      if (!p_.world.inBounds(tx, ty) || !p_.world.isRoofed(tx, ty)) continue;
      // isRoofable reads supports and not roofs, so taking one roof off does not change the answer
      // for the next and the scan order does not matter.
      if (!isRoofable(tx, ty)) p_.world.setRoofed(tx, ty, false);
    }
  }
}

// ---- placement -----------------------------------------------------------------------------------------

namespace {

// Fills what follows from the kind: price, work time and zero deliveries. Cells, directions, group
// and floor material are left to the caller.
Blueprint makeBlueprint(Tile anchor, BlueprintKind kind, FloorMaterial floor = FloorMaterial::Timber) {
  Blueprint b;
  b.anchor = anchor;
  b.kind = kind;
  b.workDuration = workOf(kind);
  for (const Cost& c : costOf(kind, floor)) b.materials.push_back({c.material, c.qty, 0});
  return b;
}

// The kinds placeStructure accepts; it refuses others, which have place methods of their own.
bool isRunKind(BlueprintKind kind) noexcept {
  return kind == BlueprintKind::Wall || kind == BlueprintKind::Palisade || kind == BlueprintKind::Floor;
}

}  // namespace

// Null when refused. The pointer is good only until the next blueprint is stored or erased.
const Blueprint* Building::placeStructure(std::int32_t x, std::int32_t y, BlueprintKind kind,
                                          std::optional<FloorMaterial> floorMaterial) {
  if (!isRunKind(kind) || !checkStructure(x, y, kind, floorMaterial).ok()) return nullptr;
  const FloorMaterial floor = floorMaterial.value_or(FloorMaterial::Timber);
  Blueprint b = makeBlueprint({x, y}, kind, floor);
  if (kind == BlueprintKind::Floor) b.floorMaterial = floor;
  return &store(std::move(b));
}

// Refused tiles are skipped, so with 5 tiles and 2 of them blocked, 3 blueprints share the group.
// A tile listed twice is refused the second time, as its own blueprint is already there. The
// number is used up only if something was placed.
std::optional<double> Building::placeStructures(const std::vector<Tile>& tiles, BlueprintKind kind,
                                                std::optional<FloorMaterial> floorMaterial) {
  const double group = nextGroup_;
  bool placed = false;
  for (const Tile& t : tiles) {
    const Blueprint* b = placeStructure(t.x, t.y, kind, floorMaterial);
    if (b == nullptr) continue;
    // placeStructure hands out a const pointer, so the blueprint is looked up again to be changed.
    // Its version rise has already happened in store.
    find(false, t.x, t.y)->group = group;
    placed = true;
  }
  if (!placed) return std::nullopt;
  nextGroup_ += 1;
  return group;
}

const Blueprint* Building::placeDoor(Tile anchor, Orientation orientation, Swing swing) {
  if (!checkDoor(anchor, orientation).ok()) return nullptr;
  const std::vector<Tile> cells = lineCells(anchor, orientation, kDoorLength);
  // The door replaces the wall blueprints planned on its cells.
  for (const Tile& c : cells) {
    // Goes through cancel so that delivered timber is dropped and the wall's job leaves the queue.
    // It must come before store, whose emplace would leave these cells pointing at the walls.
    if (const Blueprint* wall = blueprintAt(c.x, c.y)) cancel(false, wall->anchor);
  }
  Blueprint b = makeBlueprint(anchor, BlueprintKind::Door);
  b.lineOrientation = orientation;
  b.swing = swing;
  b.cells = cells;
  return &store(std::move(b));
}

const Blueprint* Building::placeGate(Tile anchor, Orientation orientation, Swing swing) {
  if (!checkGate(anchor, orientation).ok()) return nullptr;
  Blueprint b = makeBlueprint(anchor, BlueprintKind::Gate);
  b.lineOrientation = orientation;
  b.swing = swing;
  b.cells = lineCells(anchor, orientation, kGateLength);
  return &store(std::move(b));
}

const Blueprint* Building::placeRoof(std::int32_t x, std::int32_t y) {
  if (!checkRoof(x, y).ok()) return nullptr;
  return &store(makeBlueprint({x, y}, BlueprintKind::Roof));
}

// Shares its counter with placeStructures, so a roof run and a structure run get different
// numbers; cancelStructureGroup searches both lists for a number.
std::optional<double> Building::placeRoofs(const std::vector<Tile>& tiles) {
  const double group = nextGroup_;
  bool placed = false;
  for (const Tile& t : tiles) {
    if (placeRoof(t.x, t.y) == nullptr) continue;
    find(true, t.x, t.y)->group = group;
    placed = true;
  }
  if (!placed) return std::nullopt;
  nextGroup_ += 1;
  return group;
}

const Blueprint* Building::placeCampfire(std::int32_t x, std::int32_t y) {
  if (!checkCampfire(x, y).ok()) return nullptr;
  return &store(makeBlueprint({x, y}, BlueprintKind::Campfire));
}

const Blueprint* Building::placeFireplace(std::int32_t x, std::int32_t y) {
  if (!checkFireplace(x, y).ok()) return nullptr;
  // Resolved again because the check returns only a verdict. It has just succeeded for the same
  // tile in an unchanged world, so `site` is set.
  const std::optional<FireplaceSite> site = p_.fires.resolveFireplace({x, y});
  Blueprint b = makeBlueprint({x, y}, BlueprintKind::Fireplace);
  b.facing = site->orientation;
  b.cells = site->cells;
  return &store(std::move(b));
}

const Blueprint* Building::placeBed(std::int32_t x, std::int32_t y, Facing orientation) {
  if (!checkBed(x, y, orientation).ok()) return nullptr;
  Blueprint b = makeBlueprint({x, y}, BlueprintKind::Bed);
  b.facing = orientation;
  b.cells = bedCells({x, y}, orientation);
  return &store(std::move(b));
}

const Blueprint* Building::placeRack(std::int32_t x, std::int32_t y, Facing orientation) {
  if (!checkRack(x, y, orientation).ok()) return nullptr;
  Blueprint b = makeBlueprint({x, y}, BlueprintKind::Rack);
  b.facing = orientation;
  b.cells = Racks::cellsOf({x, y}, orientation);
  return &store(std::move(b));
}

// The blueprint's anchor is the wall tile and not the open tile in front of it.
const Blueprint* Building::placeTorch(std::int32_t x, std::int32_t y, Facing face) {
  if (!checkTorch(x, y, face).ok()) return nullptr;
  Blueprint b = makeBlueprint({x, y}, BlueprintKind::Torch);
  b.face = face;
  return &store(std::move(b));
}

const Blueprint* Building::placeStation(StationType type, std::int32_t x, std::int32_t y, Facing orientation) {
  if (!checkStation(x, y).ok()) return nullptr;
  Blueprint b = makeBlueprint({x, y}, type == StationType::Forge ? BlueprintKind::Forge : BlueprintKind::Bench);
  b.facing = orientation;
  return &store(std::move(b));
}

const Blueprint* Building::placeStockpile(std::int32_t x, std::int32_t y) {
  if (!checkStockpile(x, y).ok()) return nullptr;
  Blueprint b = makeBlueprint({x, y}, BlueprintKind::Stockpile);
  b.cells = squareCells({x, y});
  return &store(std::move(b));
}

// ---- cancelling ----------------------------------------------------------------------------------------

void Building::dropDelivered(const Blueprint& b) {
  // Each delivered material falls as a pile at the anchor; an entry with less than one unit leaves
  // nothing.
  for (const BlueprintMaterial& m : b.materials) {
    if (m.delivered >= 1) p_.piles.dropPile(b.anchor.x, b.anchor.y, m.material, m.delivered);
  }
}

// Takes the blueprint out, returns its materials to the ground and removes its job. An anchor
// without a blueprint is ignored, and so is a job that has already left the queue.
void Building::cancel(bool roof, Tile anchor) {
  Blueprint* b = find(roof, anchor.x, anchor.y);
  if (b == nullptr) return;
  // A copy, because erase destroys the element b points to while the materials and the job id are
  // still needed.
  const Blueprint gone = *b;
  erase(roof, anchor);
  dropDelivered(gone);
  if (gone.jobId && p_.queue.jobById(*gone.jobId) != nullptr) p_.queue.removeJob(*gone.jobId);
}

// Any covered cell will do, not just the anchor. Roof blueprints are not touched; clearRoof deals
// with those.
bool Building::cancelBlueprint(std::int32_t x, std::int32_t y) {
  const Blueprint* b = blueprintAt(x, y);
  if (b == nullptr) return false;
  cancel(false, b->anchor);
  return true;
}

// The members are listed before the first cancel, since cancelling erases from the lists being
// walked. Blueprints without a group never match. Returns how many were cancelled.
double Building::cancelStructureGroup(double group) {
  std::vector<std::pair<bool, Tile>> doomed;
  for (const Blueprint& b : structures_) {
    if (b.group == group) doomed.push_back({false, b.anchor});
  }
  for (const Blueprint& b : roofs_) {
    if (b.group == group) doomed.push_back({true, b.anchor});
  }
  for (const auto& [roof, anchor] : doomed) cancel(roof, anchor);
  return static_cast<double>(doomed.size());
}

// Builds at once, whatever has been delivered; delivered materials are used up and not dropped.
// `built` is taken by value because callers pass an element of the list that erase is about to
// destroy.
void Building::finishNow(bool roof, const Blueprint built) {
  erase(roof, built.anchor);
  if (built.jobId && p_.queue.jobById(*built.jobId) != nullptr) p_.queue.removeJob(*built.jobId);
  apply(built);
}

bool Building::finishBlueprint(bool roof, std::int32_t x, std::int32_t y) {
  const Blueprint* b = roof ? roofBlueprintAt(x, y) : blueprintAt(x, y);
  if (b == nullptr) return false;
  finishNow(roof, *b);
  return true;
}

// Removes both the planned and the finished roof of the tile, and returns true if there was
// either.
bool Building::clearRoof(std::int32_t x, std::int32_t y) {
  if (!p_.world.inBounds(x, y)) return false;
  bool had = false;
  if (const Blueprint* b = roofBlueprintAt(x, y)) {
    cancel(true, b->anchor);
    had = true;
  }
  if (p_.world.isRoofed(x, y)) {
    p_.world.setRoofed(x, y, false);
    had = true;
  }
  return had;
}

double Building::finishAll() {
  double count = 0;
  // Roofs after the structures: a roof blueprint's supports may themselves still be blueprints.
  for (const bool roof : {false, true}) {
    std::vector<Blueprint>& list = roof ? roofs_ : structures_;
    // finishNow erases the front element, so the list shrinks by one each round and the loop ends.
    while (!list.empty()) {
      finishNow(roof, list.front());
      count += 1;
    }
  }
  return count;
}

// ---- deliveries ----------------------------------------------------------------------------------------

std::vector<Tile> Building::standTiles(const Blueprint& b) const { return accessTiles(p_.world, b.anchor.x, b.anchor.y); }

// Names the connected area a tile lies in, such as "12:3" for chunk 12 and component 3. A tile
// without a component gets a key of its own, so failures there are not shared with other tiles.
std::string Building::regionOf(Tile t) const {
  const std::optional<RegionKey> key = p_.planner.sharedPortalGraph().componentOf(t.x, t.y);
  if (!key) return "none:" + std::to_string(t.x) + "," + std::to_string(t.y);
  return std::to_string(key->chunk) + ":" + std::to_string(key->component);
}

// A memo made for an older world version counts as empty; rememberUnreachable clears it later.
// Colonists in the same region share the entry, so one failed search spares the others theirs.
bool Building::memoUnreachable(const Blueprint& b, const Colonist& c) const {
  if (p_.world.version() != memoVersion_) return false;
  return unreachable_.count({b.isRoof(), b.anchor.x, b.anchor.y, regionOf(c.tile())}) > 0;
}

void Building::rememberUnreachable(const Blueprint& b, const Colonist& c) {
  // Any change to the world may have opened a way, so the first failure under a new version throws
  // the whole memo away.
  if (p_.world.version() != memoVersion_) {
    unreachable_.clear();
    memoVersion_ = p_.world.version();
  }
  // A new memo can turn a group unreachable in the work panel, which reads again when the version moves.
  if (unreachable_.insert({b.isRoof(), b.anchor.x, b.anchor.y, regionOf(c.tile())}).second) version_ += 1;
}

// The set is ordered by roof flag, x, y and then region, and a default region sorts before the
// texts regionOf makes. lower_bound thus lands on the blueprint's first entry, if it has one. One
// region that failed is enough for true.
bool Building::isUnreachable(const Blueprint& b) const {
  if (p_.world.version() != memoVersion_) return false;
  const auto from = unreachable_.lower_bound({b.isRoof(), b.anchor.x, b.anchor.y, std::string()});
  return from != unreachable_.end() && std::get<0>(*from) == b.isRoof() && std::get<1>(*from) == b.anchor.x &&
         std::get<2>(*from) == b.anchor.y;
}

// One stand tile with a path is enough. When none has one the failure is remembered, and the next
// call from that region returns without a search.
bool Building::reachable(const Colonist& c, const Blueprint& b) {
  if (memoUnreachable(b, c)) return false;
  for (const Tile& stand : standTiles(b)) {
    if (p_.planner.planPath(c.tile(), stand).found) return true;
  }
  rememberUnreachable(b, c);
  return false;
}

// Picks further blueprints to serve with what the hauler can carry beyond b's own need, always
// going to the one nearest the last stop. Returns their anchors in walking order, without b.
std::vector<Tile> Building::planRoute(const Blueprint& b, Good material, const Colonist& c,
                                      const ServedSet& served) const {
  std::vector<Tile> route;
  const double capacity = fits(c.carry, material);
  // The load is limited by the colonist and by the stock: room for 10, 7 in storage and a need of
  // 3 leave 4 to spare.
  double spare = std::min(capacity, p_.storage.amountOf(material)) - b.needOf(material);
  if (spare <= 0) return route;
  std::vector<const Blueprint*> others;
  // Stops come from b's own list because an errand has a single roof flag for its site and its
  // whole route.
  for (const Blueprint& o : b.isRoof() ? roofs_ : structures_) {
    if (&o == &b || o.jobId || served.count({o.isRoof(), o.anchor.x, o.anchor.y}) || !(o.needOf(material) > 0)) continue;
    others.push_back(&o);
  }
  // Sorting by x and then y fixes the choice between equally near stops: the search below replaces
  // its best only on a strictly smaller distance, so the earlier one wins.
  std::stable_sort(others.begin(), others.end(), [](const Blueprint* l, const Blueprint* r) {
    return l->anchor.x != r->anchor.x ? l->anchor.x < r->anchor.x : l->anchor.y < r->anchor.y;
  });
  Tile last = b.anchor;
  while (spare > 0 && !others.empty()) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < others.size(); ++i) {
      if (manhattan(last, others[i]->anchor) < manhattan(last, others[best]->anchor)) best = i;
    }
    const Blueprint* pick = others[best];
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(best));
    const double need = pick->needOf(material);
    // A stop is served in full or left out, and one left out does not move the starting point.
    // With 4 to spare and needs of 3, 2 and 1 from near to far, the 3 and the 1 are taken.
    if (need <= spare) {
      route.push_back(pick->anchor);
      spare -= need;
      last = pick->anchor;
    }
  }
  return route;
}

// Read afresh from the running errands, so a site is open again on the next pass once its errand
// has ended and nothing has to be released by hand.
ServedSet Building::collectServiced() const {
  ServedSet served;
  for (const Colonist& c : p_.colonists) {
    if (!c.errand || c.errand->kind != "build") continue;
    const JsonValue* site = errandField(*c.errand, "site");
    const JsonValue* roof = errandField(*c.errand, "roof");
    const bool isRoof = roof != nullptr && roof->isBoolean() && roof->boolean();
    if (site != nullptr) {
      if (const std::optional<Tile> t = tileOf(*site)) served.insert({isRoof, t->x, t->y});
    }
    for (const Tile& t : routeOf(*c.errand)) served.insert({isRoof, t.x, t.y});
  }
  return served;
}

// Does at most one thing per call: adds the job if the materials are complete, or sends one
// colonist on an errand. Sites it covers go into `served`, which keeps later blueprints of the
// same pass from getting a second carrier.
void Building::serviceStructure(bool roof, Tile anchor, ServedSet& served, int level) {
  Blueprint* found = find(roof, anchor.x, anchor.y);
  if (found == nullptr || found->jobId) return;
  Blueprint& b = *found;
  if (b.allDelivered()) {
    NewJob job;
    job.type = "build";
    job.target = b.anchor;
    job.access = firstAccessTile(p_.world, b.anchor.x, b.anchor.y);
    job.workDuration = b.workDuration;
    job.onComplete = [this](Job& j, Colonist& c) { completeBuild(j, c); };
    // A refused job (another active job on the anchor: a roof over a wall blueprint, a mark) leaves the
    // blueprint without one; the next service tries again.
    if (Job* added = p_.queue.addJob(std::move(job))) {
      b.jobId = added->id;
      version_ += 1;
    }
    return;
  }
  const ServedKey key{roof, anchor.x, anchor.y};
  if (served.count(key)) return;
  const bool night = p_.isNight();
  // The priority must equal the level being served, so a colonist at another level is left for
  // that level's pass.
  const auto mayServe = [&](const Colonist& c) {
    return isAvailable(c) && c.workPriorities[kBuildingWork] == level && mayWorkNow(c, night);
  };
  const std::vector<Tile> stands = standTiles(b);
  for (const BlueprintMaterial& m : b.materials) {
    const double need = m.need();
    if (!(need > 0)) continue;
    const std::string materialKey(goodKey(m.material));
    for (Colonist& c : p_.colonists) {
      // First choice is a colonist already carrying the whole missing amount, which saves the trip
      // to storage; a part of it is not enough.
      if (!mayServe(c) || c.carry.amountOf(m.material) < need || memoUnreachable(b, c)) continue;
      if (startErrandToFirst(p_.planner, c, "build", stands,
                             {{"site", tileValue(anchor)}, {"roof", JsonValue::makeBoolean(roof)},
                              {"leg", JsonValue::makeString("deliver")},
                              {"material", JsonValue::makeString(materialKey)},
                              {"route", JsonValue::makeArray({})}})) {
        served.insert(key);
        return;
      }
      // No stand tile could be reached, so later passes skip this pairing of site and region until
      // the world changes.
      rememberUnreachable(b, c);
    }
    // Stock must cover the entire shortage. A gate lacking 6 wood with 5 in storage goes on to its
    // timber.
    if (p_.storage.amountOf(m.material) >= need) {
      Colonist* hauler = nullptr;
      // The first colonist in list order who has room, not the nearest.
      for (Colonist& c : p_.colonists) {
        if (mayServe(c) && !c.carry.isFull()) {
          hauler = &c;
          break;
        }
      }
      if (hauler == nullptr || !reachable(*hauler, b)) return;
      StorageZone* zone = p_.storage.nearestZoneWith(hauler->tile(), m.material);
      if (zone == nullptr) return;
      // Planned while `served` holds the earlier sites only, so the extra stops avoid places where
      // somebody is already going.
      const std::vector<Tile> route = planRoute(b, m.material, *hauler, served);
      const Tile stand = p_.storage.standTileIn(*zone, occupiedTileKeys(p_.colonists, hauler));
      if (!startErrand(p_.planner, *hauler, "build", stand,
                       {{"site", tileValue(anchor)}, {"roof", JsonValue::makeBoolean(roof)},
                        {"leg", JsonValue::makeString("load")}, {"zoneId", JsonValue::makeNumber(zone->id)},
                        {"material", JsonValue::makeString(materialKey)}, {"route", routeValue(route, 0)}})) {
        return;
      }
      served.insert(key);
      // The extra stops count as served at once; otherwise their own turn in this pass would send
      // another hauler.
      for (const Tile& t : route) served.insert({roof, t.x, t.y});
      return;
    }
  }
}

// Serves each blueprint at the given priority level and returns the groups with their open jobs.
// Groups keep the order in which they are first met, structures before roofs. Members are kept as
// roof flag and anchor, so no pointer into the lists is held while they are being served.
std::vector<Building::Group> Building::serveGroups(int level) {
  ServedSet served = collectServiced();
  struct Member {
    bool roof;
    Tile anchor;
  };
  std::vector<std::pair<std::string, std::vector<Member>>> groups;
  std::unordered_map<std::string, std::size_t> groupIndex;
  const auto collect = [&groups, &groupIndex](const std::vector<Blueprint>& list) {
    for (const Blueprint& b : list) {
      std::string id = buildGroupId(b);
      // A new id gets the position its group is about to take; a known id returns the position
      // stored earlier. emplace copies the id, which is why it can be moved on the next line.
      const auto [it, added] = groupIndex.emplace(id, groups.size());
      if (added) groups.push_back({std::move(id), {}});
      groups[it->second].second.push_back({b.isRoof(), b.anchor});
    }
  };
  collect(structures_);
  collect(roofs_);
  for (const auto& [id, members] : groups) {
    for (const Member& m : members) serviceStructure(m.roof, m.anchor, served, level);
  }
  // Job pointers only once every job of this pass is added (adding may move the queue's jobs).
  std::vector<Group> out;
  for (auto& [id, members] : groups) {
    Group group{id, {}};
    for (const Member& m : members) {
      const Blueprint* b = find(m.roof, m.anchor.x, m.anchor.y);
      // A member still waiting for materials adds no job, but its group stays in the result even
      // if it has none.
      if (b == nullptr || !b->jobId) continue;
      Job* job = p_.queue.jobById(*b->jobId);
      if (job != nullptr && job->state == JobState::Open) group.jobs.push_back(job);
    }
    out.push_back(std::move(group));
  }
  return out;
}

// Ends one leg of a build errand and starts the next. "load" takes material from a zone and sends
// the colonist to the site; "deliver" hands it over and goes on to the next stop. The blueprint
// may have vanished on the way, so it is looked up anew.
void Building::buildResolver(Colonist& c, const Errand& e) {
  const JsonValue* site = errandField(e, "site");
  const JsonValue* roofField = errandField(e, "roof");
  const std::optional<Tile> anchor = site != nullptr ? tileOf(*site) : std::nullopt;
  if (!anchor) return;
  const bool roof = roofField != nullptr && roofField->isBoolean() && roofField->boolean();
  const std::optional<std::string> materialKey = e.text("material");
  const std::optional<Good> errandMaterial = materialKey ? goodFromKey(*materialKey) : std::nullopt;
  const std::vector<Tile> route = routeOf(e);
  const std::optional<std::string> leg = e.text("leg");
  Blueprint* b = find(roof, anchor->x, anchor->y);

  if (leg == "load") {
    if (b == nullptr) return;
    std::optional<Good> material;
    // The errand's material is kept if the site still lacks it; otherwise the first missing one is
    // loaded instead.
    if (errandMaterial && b->needOf(*errandMaterial) > 0) material = errandMaterial;
    for (const BlueprintMaterial& m : b->materials) {
      if (!material && m.need() > 0) material = m.material;
    }
    if (!material) return;
    // Needs are read again because they may have changed during the walk. A site lacking 2 and
    // stops lacking 1 and 3 ask for 6; with room for 5 and 4 in the zone, 4 are taken.
    double wanted = b->needOf(*material);
    for (const Tile& t : route) {
      if (const Blueprint* o = find(roof, t.x, t.y)) wanted += o->needOf(*material);
    }
    StorageZone* zone = nullptr;
    if (const std::optional<double> id = e.number("zoneId")) zone = p_.storage.zoneById(*id);
    if (zone == nullptr) return;
    const double amount = std::min({wanted, fits(c.carry, *material), zone->store.amountOf(*material)});
    if (!(amount >= 1)) return;
    const double taken = zone->store.takeMaterial(*material, std::floor(amount));
    if (!(taken > 0)) return;
    c.carry.addMaterial(*material, taken);
    // If no stand tile can be reached the colonist keeps the load, and a later service pass can
    // use it as carried material.
    startErrandToFirst(p_.planner, c, "build", standTiles(*b),
                       {{"site", tileValue(*anchor)}, {"roof", JsonValue::makeBoolean(roof)},
                        {"leg", JsonValue::makeString("deliver")},
                        {"material", JsonValue::makeString(std::string(goodKey(*material)))},
                        {"route", routeValue(route, 0)}});
    return;
  }
  if (leg != "deliver") return;
  // A blueprint with a job already has its materials, so nothing more is handed over.
  if (b != nullptr && !b->jobId) {
    for (BlueprintMaterial& m : b->materials) {
      // Goes through all entries, so other goods the colonist happens to carry are used as well.
      // Whole units only: a need of 4 met by 2.5 carried moves 2.
      const double move = std::min(std::max(0.0, m.need()), std::floor(c.carry.amountOf(m.material)));
      if (!(move > 0)) continue;
      c.carry.takeMaterial(m.material, move);
      m.delivered += move;
      version_ += 1;
    }
  }
  if (!errandMaterial) return;
  // Stops that have gone, have a job or lack nothing are passed over, and so are those out of
  // reach. The new errand keeps only the stops after the chosen one.
  for (std::size_t i = 0; i < route.size(); ++i) {
    const Blueprint* next = find(roof, route[i].x, route[i].y);
    if (next == nullptr || next->jobId || !(next->needOf(*errandMaterial) > 0)) continue;
    if (startErrandToFirst(p_.planner, c, "build", standTiles(*next),
                           {{"site", tileValue(next->anchor)}, {"roof", JsonValue::makeBoolean(roof)},
                            {"leg", JsonValue::makeString("deliver")},
                            {"material", JsonValue::makeString(std::string(goodKey(*errandMaterial)))},
                            {"route", routeValue(route, i + 1)}})) {
      return;
    }
  }
}

// ---- completion ----------------------------------------------------------------------------------------

Job::OnComplete Building::handlerFor(std::string_view type) {
  // Gives the completion serviceStructure attaches, for a caller that has only the job's type;
  // null for other types.
  if (type != "build") return nullptr;
  return [this](Job& job, Colonist& c) { completeBuild(job, c); };
}

// Takes the blueprint out of its list and builds it. Unlike finishNow it leaves the job alone. A
// target without a blueprint is ignored.
void Building::completeBuild(Job& job, Colonist&) {
  Blueprint* structure = find(false, job.target.x, job.target.y);
  Blueprint* roof = find(true, job.target.x, job.target.y);
  Blueprint* b = structure;
  // The job holds only a tile, which may carry a structure and a roof plan. The structure is taken
  // unless the roof's job id is this job's.
  if (structure == nullptr || (roof != nullptr && roof->jobId == job.id)) b = roof;
  if (b == nullptr) return;
  const Blueprint built = *b;
  erase(built.isRoof(), built.anchor);
  apply(built);
}

// Puts the finished thing into the world. Both callers have erased the blueprint by now and pass a
// copy. Placement is not checked again here.
void Building::apply(const Blueprint& b) {
  World& world = p_.world;
  const std::int32_t x = b.anchor.x;
  const std::int32_t y = b.anchor.y;
  // Grass, mushrooms and flowers give way; other contents of the tile stay.
  const auto clearSmall = [&world](const Tile& t) {
    if (isSmallContent(world.getContents(t.x, t.y))) world.setContents(t.x, t.y, std::nullopt);
  };
  switch (b.kind) {
    case BlueprintKind::Wall:
    case BlueprintKind::Palisade:
      world.setStructure(x, y, b.kind == BlueprintKind::Wall ? StructureKind::Wall : StructureKind::Palisade);
      clearSmall(b.anchor);
      break;
    case BlueprintKind::Floor:
      world.setStructure(x, y, StructureKind::Floor, b.floorMaterial.value_or(FloorMaterial::Timber));
      clearSmall(b.anchor);
      break;
    case BlueprintKind::Door: {
      Door door{b.anchor, b.lineOrientation.value_or(Orientation::NorthSouth), b.swing.value_or(Swing::Positive), b.cells};
      world.addDoor(std::move(door));
      for (const Tile& t : b.cells) clearSmall(t);
      break;
    }
    case BlueprintKind::Gate: {
      Gate gate;
      gate.anchor = b.anchor;
      gate.orientation = b.lineOrientation.value_or(Orientation::NorthSouth);
      gate.swing = b.swing.value_or(Swing::Positive);
      // A new gate starts closed.
      gate.open = false;
      gate.cells = b.cells;
      world.addGate(std::move(gate));
      for (const Tile& t : b.cells) clearSmall(t);
      break;
    }
    case BlueprintKind::Roof: world.setRoofed(x, y, true); break;
    case BlueprintKind::Campfire: p_.fires.placeFire(x, y, kBuiltFireFuel); break;
    case BlueprintKind::Fireplace:
      // Fuel is added in a second step, and only if the fireplace could be placed.
      if (Fire* fire = p_.fires.placeFireplace(b.anchor)) p_.fires.stock(*fire, kBuiltFireFuel);
      break;
    case BlueprintKind::Bed: p_.beds.placeBed(x, y, b.facing.value_or(Facing::North)); break;
    case BlueprintKind::Rack: p_.racks.placeRack(x, y, b.facing.value_or(Facing::North)); break;
    case BlueprintKind::Torch: p_.torches.placeWallTorch(x, y, b.face.value_or(Facing::North)); break;
    case BlueprintKind::Bench:
    case BlueprintKind::Forge:
      p_.stations.placeStation(b.kind == BlueprintKind::Forge ? StationType::Forge : StationType::Bench, x, y,
                               b.facing.value_or(Facing::North));
      break;
    case BlueprintKind::Stockpile: p_.storage.paintZone(b.cells); break;
  }
}

// ---- saved form ----------------------------------------------------------------------------------------

namespace {

// Settings a kind does not use are written as null, so the data object has the same keys for each
// blueprint.
void dumpBlueprint(JsonWriter& w, const Blueprint& b) {
  w.beginObject();
  w.key("x").number(b.anchor.x).key("y").number(b.anchor.y);
  w.key("structureType").string(kBlueprintKindNames[static_cast<std::size_t>(b.kind)]);
  w.key("workDuration").number(b.workDuration);
  w.key("jobId");
  if (b.jobId) {
    w.number(*b.jobId);
  } else {
    w.null();
  }
  // A single material is written flat, as for a wall, and several as a list, as for a gate.
  // Restore reads both forms, so a change here has to be made there too.
  if (b.materials.size() == 1) {
    w.key("material").string(goodKey(b.materials[0].material));
    w.key("qty").number(b.materials[0].qty);
    w.key("delivered").number(b.materials[0].delivered);
  } else {
    w.key("materials").beginArray();
    for (const BlueprintMaterial& m : b.materials) {
      w.beginObject().key("material").string(goodKey(m.material)).key("qty").number(m.qty);
      w.key("delivered").number(m.delivered).endObject();
    }
    w.endArray();
  }
  if (b.group) w.key("group").number(*b.group);
  w.key("data").beginObject();
  // One key serves both the line of a door or gate and the facing of a bed or station; the kind
  // tells the reader which set of names applies.
  w.key("orientation");
  if (b.lineOrientation) {
    w.string(kOrientationNames[static_cast<std::size_t>(*b.lineOrientation)]);
  } else if (b.facing) {
    w.string(kFacingNames[static_cast<std::size_t>(*b.facing)]);
  } else {
    w.null();
  }
  w.key("swing");
  if (b.swing) {
    w.string(kSwingNames[static_cast<std::size_t>(*b.swing)]);
  } else {
    w.null();
  }
  w.key("cells").beginArray();
  for (const Tile& c : b.cells) w.beginObject().key("x").number(c.x).key("y").number(c.y).endObject();
  w.endArray();
  w.key("floorMaterial");
  if (b.floorMaterial) {
    w.string(floorMaterialName(*b.floorMaterial));
  } else {
    w.null();
  }
  w.key("face");
  if (b.face) {
    w.string(kFacingNames[static_cast<std::size_t>(*b.face)]);
  } else {
    w.null();
  }
  w.endObject();
  w.endObject();
}

// A missing key reads as a default value, so callers treat absent and null alike with one isNull
// test. It is static because a reference to it is returned.
const JsonValue& field(const JsonValue& item, std::string_view name) {
  static const JsonValue kMissing;
  const JsonValue* v = item.find(name);
  return v != nullptr ? *v : kMissing;
}

// Returns the position of the name, which callers cast to the enum, so each name array must follow
// its enum's order. A value that is not a string, or not in the list, throws with the permitted
// names.
template <std::size_t N>
std::size_t nameIndex(const JsonValue& v, const std::string& at, const std::array<std::string_view, N>& names) {
  if (v.isString()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == v.string()) return i;
    }
  }
  std::string list;
  for (const std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  throw GameError("Invalid save: " + at + " must be one of " + list);
}

// These two decide how a saved "orientation" is read. A torch is in neither, as its side is saved
// under "face".
bool usesLine(BlueprintKind k) noexcept { return k == BlueprintKind::Door || k == BlueprintKind::Gate; }
bool usesFacing(BlueprintKind k) noexcept {
  return k == BlueprintKind::Bed || k == BlueprintKind::Rack || k == BlueprintKind::Bench || k == BlueprintKind::Forge ||
         k == BlueprintKind::Fireplace;
}

// Reads one entry, whether from the list or from the flat form. Food is refused because blueprints
// take materials only; `at` serves the messages.
BlueprintMaterial readMaterial(const JsonValue& item, const std::string& at) {
  BlueprintMaterial m;
  const JsonValue& key = field(item, "material");
  const std::optional<Good> good = key.isString() ? goodFromKey(key.string()) : std::nullopt;
  if (!good || isFood(*good)) {
    throw GameError("Invalid save: " + at + ".material must be one of wood, stone, ore, timber, stone-block, thatch");
  }
  m.material = *good;
  m.qty = saved::wholeNumber(field(item, "qty"), at + ".qty", 1, kMaxSavedQty);
  const JsonValue& delivered = field(item, "delivered");
  // A missing count means nothing delivered, and fractions are cut off. The value is not held to
  // qty; allDelivered copes with more.
  m.delivered = delivered.isNull() ? 0 : std::floor(saved::number(delivered, at + ".delivered", 0, kMaxSavedQty));
  return m;
}

}  // namespace

// Jobs appear by id alone. The lists keep their order, so a loaded game serves its blueprints in
// the order the saved one did.
void Building::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("blueprints").beginArray();
  for (const Blueprint& b : structures_) dumpBlueprint(w, b);
  w.endArray();
  w.key("roofBlueprints").beginArray();
  for (const Blueprint& b : roofs_) dumpBlueprint(w, b);
  w.endArray();
  // The counter itself: restarting it above the highest group still planned would hand out numbers of
  // groups already built, and a loaded game would number its next group unlike the game that saved.
  w.key("nextGroup").number(nextGroup_);
  w.endObject();
}

// Replaces all blueprints with the saved ones; a null record leaves none. An entry that breaks a
// rule throws GameError naming its place in the save.
void Building::restore(const JsonValue& record) {
  structures_.clear();
  roofs_.clear();
  reindex();
  nextGroup_ = 1;
  version_ += 1;
  if (record.isNull()) return;
  saved::object(record, "building");
  double highestGroup = 0;
  const auto readList = [&](std::string_view key, bool roofList) {
    const JsonValue* list = record.find(key);
    if (list == nullptr || list->isNull()) return;
    const std::string base = "building." + std::string(key);
    const std::vector<JsonValue>& items = saved::array(*list, base).items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string at = base + "[" + std::to_string(i) + "]";
      const JsonValue& item = saved::object(items[i], at);
      Blueprint b;
      b.anchor.x = static_cast<std::int32_t>(saved::wholeNumber(field(item, "x"), at + ".x", 0, p_.world.width() - 1));
      b.anchor.y = static_cast<std::int32_t>(saved::wholeNumber(field(item, "y"), at + ".y", 0, p_.world.height() - 1));
      b.kind = static_cast<BlueprintKind>(nameIndex(field(item, "structureType"), at + ".structureType", kBlueprintKindNames));
      // Kind and list must agree, since find and erase choose the list by the roof flag and would
      // miss a blueprint filed in the other.
      if (b.isRoof() != roofList) {
        throw GameError("Invalid save: " + at + ".structureType must " + (roofList ? "be roof" : "not be roof"));
      }
      const JsonValue& work = field(item, "workDuration");
      b.workDuration = work.isNull() ? kLongWork : saved::number(work, at + ".workDuration", 0, 1e6);
      const JsonValue& jobId = field(item, "jobId");
      if (!jobId.isNull()) b.jobId = saved::wholeNumber(jobId, at + ".jobId", 1, kMaxSavedId);
      const JsonValue& materials = field(item, "materials");
      if (!materials.isNull()) {
        const std::vector<JsonValue>& entries = saved::array(materials, at + ".materials").items();
        // An empty list is refused because a blueprint without materials would count as fully
        // delivered.
        if (entries.empty() || entries.size() > kGoodMaterialCount) {
          throw GameError("Invalid save: " + at + ".materials must hold 1 to 6 entries");
        }
        for (std::size_t m = 0; m < entries.size(); ++m) {
          const std::string mat = at + ".materials[" + std::to_string(m) + "]";
          b.materials.push_back(readMaterial(saved::object(entries[m], mat), mat));
        }
      } else {
        b.materials.push_back(readMaterial(item, at));
      }
      const JsonValue& group = field(item, "group");
      if (!group.isNull()) {
        b.group = saved::wholeNumber(group, at + ".group", 1, kMaxSavedId);
        highestGroup = std::max(highestGroup, *b.group);
      }
      const JsonValue& data = field(item, "data");
      std::vector<Tile> savedCells;
      // Tells a list left out from an empty one. A door without the list gets its footprint worked
      // out; a door with an empty list is refused.
      bool cellsGiven = false;
      if (!data.isNull()) {
        saved::object(data, at + ".data");
        const JsonValue& orientation = field(data, "orientation");
        if (usesLine(b.kind)) {
          b.lineOrientation = orientation.isNull()
                                  ? Orientation::NorthSouth
                                  : static_cast<Orientation>(nameIndex(orientation, at + ".data.orientation", kOrientationNames));
          const JsonValue& swing = field(data, "swing");
          b.swing = swing.isNull() ? Swing::Positive
                                   : static_cast<Swing>(nameIndex(swing, at + ".data.swing", kSwingNames));
        } else if (usesFacing(b.kind)) {
          b.facing = orientation.isNull() ? Facing::North
                                          : static_cast<Facing>(nameIndex(orientation, at + ".data.orientation", kFacingNames));
        }
        if (b.kind == BlueprintKind::Floor) {
          const JsonValue& floor = field(data, "floorMaterial");
          b.floorMaterial = FloorMaterial::Timber;
          if (!floor.isNull()) {
            const std::optional<FloorMaterial> m = floor.isString() ? floorMaterialFromName(floor.string()) : std::nullopt;
            if (!m || *m == FloorMaterial::None) {
              throw GameError("Invalid save: " + at + ".data.floorMaterial must be one of timber, gravel, flagstone");
            }
            b.floorMaterial = *m;
          }
        }
        if (b.kind == BlueprintKind::Torch) {
          const JsonValue& face = field(data, "face");
          b.face = face.isNull() ? Facing::North : static_cast<Facing>(nameIndex(face, at + ".data.face", kFacingNames));
        }
        const JsonValue& cells = field(data, "cells");
        if (!cells.isNull()) {
          cellsGiven = true;
          const std::vector<JsonValue>& entries = saved::array(cells, at + ".data.cells").items();
          // 15 is what a bed covers, 3 by 5 tiles.
          if (entries.size() > 15) throw GameError("Invalid save: " + at + ".data.cells must hold at most 15 tiles");
          for (std::size_t c = 0; c < entries.size(); ++c) {
            const std::string cell = at + ".data.cells[" + std::to_string(c) + "]";
            const JsonValue& e = saved::object(entries[c], cell);
            savedCells.push_back(
                {static_cast<std::int32_t>(saved::wholeNumber(field(e, "x"), cell + ".x", 0, p_.world.width() - 1)),
                 static_cast<std::int32_t>(saved::wholeNumber(field(e, "y"), cell + ".y", 0, p_.world.height() - 1))});
          }
        }
      } else {
        // The same defaults as for null fields, so later code may rely on the settings its kind
        // needs.
        if (usesLine(b.kind)) {
          b.lineOrientation = Orientation::NorthSouth;
          b.swing = Swing::Positive;
        }
        if (usesFacing(b.kind)) b.facing = Facing::North;
        if (b.kind == BlueprintKind::Floor) b.floorMaterial = FloorMaterial::Timber;
        if (b.kind == BlueprintKind::Torch) b.face = Facing::North;
      }
      // The cells a kind covers follow from its anchor and orientation; a saved list must be exactly
      // that footprint, inside the world (a fireplace's six cells must hold its anchor).
      std::vector<Tile> expected;
      switch (b.kind) {
        case BlueprintKind::Door: expected = lineCells(b.anchor, *b.lineOrientation, kDoorLength); break;
        case BlueprintKind::Gate: expected = lineCells(b.anchor, *b.lineOrientation, kGateLength); break;
        case BlueprintKind::Bed: expected = bedCells(b.anchor, *b.facing); break;
        case BlueprintKind::Rack: expected = Racks::cellsOf(b.anchor, *b.facing); break;
        case BlueprintKind::Stockpile: expected = squareCells(b.anchor); break;
        // The footprint depends on the site found when it was placed and cannot be worked out from
        // the anchor here, so the saved cells are taken and the test below checks them.
        case BlueprintKind::Fireplace: expected = savedCells; break;
        default: break;
      }
      // A fireplace saved without cells fails here as well, since its list is then empty.
      if (b.kind == BlueprintKind::Fireplace &&
          (savedCells.size() != 6 || std::find(savedCells.begin(), savedCells.end(), b.anchor) == savedCells.end())) {
        throw GameError("Invalid save: " + at + ".data.cells must be the fireplace's 6 tiles");
      }
      // The comparison goes by order as well as content, so the same tiles in another sequence are
      // refused.
      if (cellsGiven && !(savedCells == expected)) {
        throw GameError("Invalid save: " + at + ".data.cells must match the " +
                        std::string(kBlueprintKindNames[static_cast<std::size_t>(b.kind)]) + "'s footprint");
      }
      // Needed for cells that were worked out and not read: in a world 100 wide, a door along x
      // from 98 would reach 101.
      for (const Tile& c : expected) {
        if (!p_.world.inBounds(c.x, c.y)) throw GameError("Invalid save: " + at + " must lie inside the world");
      }
      b.cells = expected;
      std::vector<Blueprint>& list = roofList ? roofs_ : structures_;
      // Compared with entries read earlier from the same list only, so a roof may lie over a
      // structure. The anchor is tested apart from the cells because one-tile kinds have none.
      for (const Blueprint& other : list) {
        bool overlap = false;
        for (const Tile& c : b.cells) overlap = overlap || other.occupies(c.x, c.y);
        if (other.occupies(b.anchor.x, b.anchor.y) || overlap) {
          throw GameError("Invalid save: " + at + " must not overlap another blueprint");
        }
      }
      // A job id naming no active "build" job at the anchor is dropped, so the blueprint gets a job again.
      if (b.jobId) {
        const Job* job = p_.queue.jobById(*b.jobId);
        if (job == nullptr || job->type != "build" || job->state == JobState::Done || !(job->target == b.anchor)) {
          b.jobId.reset();
        }
      }
      list.push_back(std::move(b));
    }
  };
  readList("blueprints", false);
  readList("roofBlueprints", true);
  // Entries were appended without touching the maps, so both are built once here.
  reindex();
  nextGroup_ = highestGroup + 1;
  if (const JsonValue* counter = record.find("nextGroup"); counter != nullptr && !counter->isNull()) {
    // The larger value wins, so no loaded group's number is handed out again: with a highest group
    // of 9, a saved counter of 3 still continues at 10, while a counter of 20 stays 20.
    nextGroup_ = std::max(nextGroup_, saved::wholeNumber(*counter, "building.nextGroup", 1, kMaxSavedId));
  }
}

}  // namespace kelmarn
