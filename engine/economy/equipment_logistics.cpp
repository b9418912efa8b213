/*
 * Sends colonists on errands to fetch, swap, store and mend gear, and applies the outcome to the
 * items. The equip, haul and maintain methods go through colonists in id order, skip items claimed
 * by errands or repair orders, and start an errand that names the item by id. The resolvers look
 * that item up again, check that it can still be used, and either change its location or start the
 * next leg, from fetch to deliver. An item's location, the colonist's equipment slot and the
 * rack's slot describe the same fact, so they have to change together.
 */
#include "engine/economy/equipment_logistics.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/colonists/behaviour.h"
#include "engine/economy/work.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

JsonValue num(double v) { return JsonValue::makeNumber(v); }

// Maps a job type to the tool family it calls for. Other job types give an empty name, which
// neededFunctions skips.
std::string_view functionOfJob(std::string_view type) noexcept {
  if (type == "chop" || type == "chop-log") return "axe";
  if (type == "mine" || type == "break-boulder") return "pickaxe";
  return {};
}

bool atStationOrGround(const Item& i) noexcept {
  return i.location.kind == LocationKind::Ground || i.location.kind == LocationKind::Station;
}

}  // namespace

// isNight has to be callable, because the generators call it without a test. wolfActive may be
// left empty, and maintain then carries on as if no wolf were about.
EquipmentLogistics::EquipmentLogistics(Parts p)
    : world_(p.world), planner_(p.planner), colonists_(p.colonists), queue_(p.queue), storage_(p.storage),
      stations_(p.stations), racks_(p.racks), weapons_(p.weapons), tools_(p.tools),
      weaponCrafting_(p.weaponCrafting), toolCrafting_(p.toolCrafting), isNight_(std::move(p.isNight)),
      wolfActive_(std::move(p.wolfActive)) {}

// Claims are not stored anywhere: they are read from the colonists' current errands at each call.
// An errand that ends or is reset therefore releases its item without any clean-up.
EquipmentLogistics::Ids EquipmentLogistics::errandIds(std::string_view kind, std::string_view field) const {
  Ids ids;
  for (const Colonist& c : colonists_) {
    if (!c.errand || c.errand->kind != kind) continue;
    if (const std::optional<double> id = c.errand->number(field)) ids.insert(*id);
  }
  return ids;
}

// Repair claims: items under a repair order plus those named by maintenance errands.
EquipmentLogistics::Ids EquipmentLogistics::repairClaims(ItemKind kind) const {
  const bool weapon = kind == ItemKind::Weapon;
  Ids ids = errandIds(weapon ? "weapon-maintain" : "tool-maintain", weapon ? "weaponId" : "toolId");
  // Once an item is handed in, its errand is over and the repair order alone still names it.
  // Without this, a worn tool waiting at a station would count as spare and be carried off again.
  for (const RepairOrder& r : (weapon ? weaponCrafting_ : toolCrafting_).repairOrders()) ids.insert(r.itemId);
  return ids;
}

// Returns positions in the colonist vector sorted by id, so who chooses first does not depend on
// how the vector is arranged. Ids 7, 2, 5 give positions 1, 2, 0.
std::vector<std::size_t> EquipmentLogistics::idOrder() const {
  std::vector<std::size_t> order(colonists_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return colonists_[a].id < colonists_[b].id; });
  return order;
}

Colonist* EquipmentLogistics::holder(const Item& item) {
  if (item.location.kind != LocationKind::Equipped) return nullptr;
  for (Colonist& c : colonists_) {
    if (c.id == item.location.id) return &c;
  }
  return nullptr;
}

// Where a colonist has to stand to take the item. There is no answer when the station, rack or
// holder is gone, when the station has no access tile, or when the item has no location; callers
// then send nobody.
std::optional<Tile> EquipmentLogistics::pickupTile(const Item& item) {
  switch (item.location.kind) {
    case LocationKind::Ground: return item.location.at;
    case LocationKind::Station: {
      const Station* s = stations_.stationById(item.location.id);
      if (s == nullptr) return std::nullopt;
      return firstAccessTile(world_, s->at.x, s->at.y);
    }
    case LocationKind::Rack: {
      const Rack* r = racks_.rackById(item.location.id);
      if (r == nullptr) return std::nullopt;
      return racks_.rackAccessTile(*r);
    }
    case LocationKind::Equipped: {
      const Colonist* c = holder(item);
      if (c == nullptr) return std::nullopt;
      return c->tile();
    }
    case LocationKind::None: break;
  }
  return std::nullopt;
}

bool EquipmentLogistics::isFree(const Colonist& c) const { return isAvailable(c); }

bool EquipmentLogistics::isHauler(const Colonist& c, int level, bool night) const {
  // The level has to match the colonist's hauling priority exactly, so a pass for level 2 leaves
  // out those set to 1 or 3. Hands must be empty as well.
  return isAvailable(c) && mayWorkNow(c, night) && c.workPriorities[kHaulingWork] == level && c.carry.isEmpty();
}

int EquipmentLogistics::priorityOf(const Colonist& c, std::string_view function) const {
  const std::optional<std::size_t> work = workTypeIndex(toolWorkType(function));
  // 0 means the colonist does not do this work, and a function without a work type counts the
  // same. Among the other values a lower number comes first.
  return work ? c.workPriorities[*work] : 0;
}

std::set<std::string, std::less<>> EquipmentLogistics::neededFunctions() const {
  std::set<std::string, std::less<>> needed;
  for (const Job& j : queue_.jobs()) {
    if (j.state != JobState::Open) continue;
    const std::string_view f = functionOfJob(j.type);
    if (!f.empty()) needed.insert(std::string(f));
    // functionOfJob knows two families, so once both are found the rest of the queue cannot add
    // anything.
    if (needed.size() == 2) break;
  }
  return needed;
}

std::vector<Item*> EquipmentLogistics::spareTools(const Ids& repairClaimed, const Ids& equipClaimed) {
  std::vector<Item*> spare;
  for (Item& t : tools_.items()) {
    // Worn tools still count as spare; broken ones do not. Tools in a colonist's hands are left
    // out by their location.
    if (atStationOrGround(t) && !isBroken(t) && !equipClaimed.count(t.id) && !repairClaimed.count(t.id)) spare.push_back(&t);
  }
  return spare;
}

bool EquipmentLogistics::toolNeeded(const Colonist& c, const Item& tool,
                                    const std::set<std::string, std::less<>>& needed) const {
  const std::string_view f = tool.info().family;
  // A held tool is worth keeping when an open job calls for its family and the holder's priority
  // for that work is not 0.
  return needed.count(f) > 0 && priorityOf(c, f) != 0;
}

bool EquipmentLogistics::someoneElseHolds(const Colonist& c, std::string_view function) const {
  for (const Colonist& other : colonists_) {
    // Only free colonists count as covering a function: one who is busy, or whose priority for the
    // work is 0, does not stop somebody else from switching to it.
    if (other.id == c.id || !isFree(other) || priorityOf(other, function) == 0) continue;
    const Item* t = tools_.equippedFor(other.id);
    if (t != nullptr && !isBroken(*t) && t->info().family == function) return true;
  }
  return false;
}

// Updates just the colonist's side, storing the kind name "weapon" or "tool". The item's location
// is set separately by the caller.
void EquipmentLogistics::setSlot(Colonist& c, ItemKind kind, bool held) {
  std::optional<std::string>& slot = kind == ItemKind::Weapon ? c.equipmentWeapon : c.equipmentTool;
  if (held) {
    slot = std::string(kItemKindNames[static_cast<std::size_t>(kind)]);
  } else {
    slot.reset();
  }
}

void EquipmentLogistics::equipTools() {
  const Ids repairClaimed = repairClaims(ItemKind::Tool);
  for (Colonist& c : colonists_) {
    Item* held = tools_.equippedFor(c.id);
    // Runs before the early returns below, so scrap is dropped even when no job needs a tool. Once
    // on the ground it can be picked up by haulTools, which ignores held tools.
    if (held != nullptr && isScrap(*held) && !repairClaimed.count(held->id)) {
      held->location = ItemLocation::ground(c.tile());
      tools_.noteChanged();
      setSlot(c, ItemKind::Tool, false);
    }
  }
  const std::set<std::string, std::less<>> needed = neededFunctions();
  if (needed.empty()) return;
  std::vector<Item*> spare = spareTools(repairClaimed, errandIds("tool-equip", "toolId"));
  if (spare.empty()) return;
  // Best for a colonist: lower priority number, higher work factor, higher durability, lower id.
  const auto pick = [&](const Colonist& c, const std::function<bool(const Item&)>& allowed) {
    auto best = spare.end();
    for (auto it = spare.begin(); it != spare.end(); ++it) {
      const Item& t = **it;
      const std::string_view f = t.info().family;
      if (!needed.count(f) || priorityOf(c, f) == 0 || !allowed(t)) continue;
      if (best == spare.end()) {
        best = it;
        continue;
      }
      const Item& b = **best;
      const int pt = priorityOf(c, f);
      const int pb = priorityOf(c, b.info().family);
      // Priority outranks the tool itself: with axes at 1 and pickaxes at 2, a stone axe beats a
      // steel pickaxe. At equal priority a fine stone axe (1 × 1.1 = 1.1) beats a crude steel one
      // (1.2 × 0.9 = 1.08).
      const double wt = toolWorkFactor(t);
      const double wb = toolWorkFactor(b);
      if (pt != pb ? pt < pb : wt != wb ? wt > wb : t.durability != b.durability ? t.durability > b.durability : t.id < b.id) {
        best = it;
      }
    }
    return best;
  };
  const auto send = [&](Colonist& c, std::vector<Item*>::iterator chosen) {
    // Take the reference before erasing, since erase invalidates the iterator; the item itself
    // lives in tools_ and stays put. The tool leaves the spare list even if it has no pickup tile,
    // so later colonists do not choose it again.
    Item& tool = **chosen;
    spare.erase(chosen);
    if (const std::optional<Tile> tile = pickupTile(tool)) {
      startErrand(planner_, c, "tool-equip", *tile, {{"toolId", num(tool.id)}});
    }
  };
  const std::vector<std::size_t> order = idOrder();
  // First pass: colonists with no tool or a broken one choose before anyone swaps, so a swap
  // cannot take the last spare from somebody empty-handed.
  for (const std::size_t i : order) {
    Colonist& c = colonists_[i];
    if (!isFree(c) || spare.empty()) continue;
    const Item* held = tools_.equippedFor(c.id);
    if (held != nullptr && !isBroken(*held)) continue;
    const auto chosen = pick(c, [](const Item&) { return true; });
    if (chosen != spare.end()) send(c, chosen);
  }
  // Second pass: colonists whose sound tool no open job calls for, or whose work does not include
  // it. Nobody sent in the first pass qualifies, because this pass requires an unbroken tool in
  // hand.
  for (const std::size_t i : order) {
    Colonist& c = colonists_[i];
    if (!isFree(c) || spare.empty()) continue;
    const Item* held = tools_.equippedFor(c.id);
    if (held == nullptr || isBroken(*held) || toolNeeded(c, *held, needed)) continue;
    const std::string_view own = held->info().family;
    const auto chosen = pick(c, [&](const Item& t) {
      // Without the second test several free colonists could drop their tools for a function one
      // of them already covers.
      return t.info().family != own && !someoneElseHolds(c, t.info().family);
    });
    if (chosen != spare.end()) send(c, chosen);
  }
}

std::vector<Tile> EquipmentLogistics::availableToolTiles(std::string_view function, const Colonist& c) {
  if (priorityOf(c, function) == 0) return {};
  const Item* held = tools_.equippedFor(c.id);
  // Follows the swap rules of equipTools: a colonist with a sound tool of another family gets no
  // tiles while that tool is needed or another free colonist covers this function. A tool of the
  // same family in hand does not prevent an answer.
  if (held != nullptr && !isBroken(*held) && held->info().family != function) {
    if (toolNeeded(c, *held, neededFunctions()) || someoneElseHolds(c, function)) return {};
  }
  std::vector<Tile> tiles;
  for (Item* t : spareTools(repairClaims(ItemKind::Tool), errandIds("tool-equip", "toolId"))) {
    if (t->info().family != function) continue;
    if (const std::optional<Tile> tile = pickupTile(*t)) tiles.push_back(*tile);
  }
  return tiles;
}

void EquipmentLogistics::toolEquipResolver(Colonist& c, const Errand& e) {
  const std::optional<double> id = e.number("toolId");
  Item* tool = id ? tools_.byId(*id) : nullptr;
  // Checked again because the tool may have been taken, broken or claimed for repair since the
  // errand began. Returning here leaves the colonist's present tool in hand.
  if (tool == nullptr || !atStationOrGround(*tool) || isBroken(*tool) || repairClaims(ItemKind::Tool).count(tool->id)) return;
  if (Item* current = tools_.equippedFor(c.id); current != nullptr && current != tool) {
    // The old tool goes down before the new one is equipped; otherwise two tools would name this
    // colonist and equippedFor would return whichever comes first in the list. The equip call
    // below raises the version for both moves.
    current->location = ItemLocation::ground(c.tile());
  }
  tools_.equip(*tool, c.id);
  setSlot(c, ItemKind::Tool, true);
}

bool EquipmentLogistics::weaponAvailable(const Item& w) {
  const ItemLocation& at = w.location;
  if (at.kind != LocationKind::Station && at.kind != LocationKind::Ground && at.kind != LocationKind::Rack) return false;
  if (needsRepair(w)) return false;
  // Weapons lying in an armory zone are not handed out, while those in a rack are.
  return !(at.kind == LocationKind::Ground && storage_.isArmoryTile(at.at.x, at.at.y));
}

void EquipmentLogistics::equipWeapons() {
  const Ids repairClaimed = repairClaims(ItemKind::Weapon);
  const Ids equipClaimed = errandIds("equip", "weaponId");
  std::vector<Item*> available;
  for (Item& w : weapons_.items()) {
    if (!equipClaimed.count(w.id) && !repairClaimed.count(w.id) && weaponAvailable(w)) available.push_back(&w);
  }
  const bool night = isNight_();
  for (const std::size_t i : idOrder()) {
    Colonist& c = colonists_[i];
    if (!isFree(c) || !mayWorkNow(c, night)) continue;
    Item* held = weapons_.equippedFor(c.id);
    // Unarmed colonists lay their weapon at their feet and are done. Any other loadout is "auto",
    // which accepts every type, or the name of one weapon type, which limits the choice to it.
    if (c.loadout == "unarmed") {
      if (held != nullptr) {
        held->location = ItemLocation::ground(c.tile());
        weapons_.noteChanged();
        setSlot(c, ItemKind::Weapon, false);
      }
      continue;
    }
    const bool pinned = c.loadout != "auto";
    auto best = available.end();
    for (auto it = available.begin(); it != available.end(); ++it) {
      if (pinned && (*it)->type() != c.loadout) continue;
      if (best == available.end()) {
        best = it;
        continue;
      }
      const double s = weaponScore(*it);
      const double b = weaponScore(*best);
      // Equal scores go to the lower id, so the choice does not depend on list order.
      if (s > b || (s == b && (*it)->id < (*best)->id)) best = it;
    }
    if (best == available.end()) continue;
    // A pinned type overrides the score: someone set to "bow" gives up a shortsword (12.6) for a
    // bow (12.55). Otherwise the new weapon must score strictly higher, so two equal weapons are
    // not swapped back and forth.
    const bool take = held == nullptr || (pinned && held->type() != c.loadout) || needsRepair(*held) ||
                      weaponScore(held) < weaponScore(*best);
    if (!take) continue;
    // As with tools, the reference is taken before the erase, and the weapon is withdrawn from
    // this pass even if it turns out to have no pickup tile.
    Item& weapon = **best;
    available.erase(best);
    if (const std::optional<Tile> tile = pickupTile(weapon)) {
      startErrand(planner_, c, "equip", *tile, {{"weaponId", num(weapon.id)}});
    }
  }
}

void EquipmentLogistics::equipResolver(Colonist& c, const Errand& e) {
  const std::optional<double> id = e.number("weaponId");
  Item* weapon = id ? weapons_.byId(*id) : nullptr;
  if (weapon == nullptr || !weaponAvailable(*weapon) || repairClaims(ItemKind::Weapon).count(weapon->id)) return;
  // Found before equip runs, because afterwards both weapons would name this colonist.
  Item* previous = weapons_.equippedFor(c.id);
  if (weapon->location.kind == LocationKind::Rack) {
    const double rackId = weapon->location.id;
    const int slot = racks_.removeFromRack(weapon->id);
    // The previous weapon takes the freed slot.
    if (previous != nullptr && slot >= 0 && racks_.setSlot(rackId, static_cast<std::size_t>(slot), previous->id)) {
      previous->location = ItemLocation::rack(rackId, slot);
    } else if (previous != nullptr) {
      previous->location = ItemLocation::ground(c.tile());
    }
  } else if (previous != nullptr) {
    previous->location = ItemLocation::ground(c.tile());
  }
  weapons_.equip(*weapon, c.id);
  setSlot(c, ItemKind::Weapon, true);
}

const Station* EquipmentLogistics::nearestStationFor(const Item& item, Tile from) {
  const Station* best = nullptr;
  std::int32_t bestDistance = 0;
  for (const Station& s : stations_.stations()) {
    // Matches the station type in the item's recipe and skips stations nobody can stand beside.
    // Distance runs to the station's own tile, and on a tie the earlier station in the list stays.
    if (s.type != item.info().station || !firstAccessTile(world_, s.at.x, s.at.y)) continue;
    const std::int32_t d = manhattan(from, s.at);
    if (best == nullptr || d < bestDistance) {
      best = &s;
      bestDistance = d;
    }
  }
  return best;
}

void EquipmentLogistics::maintainWeapons(int level) { maintain(ItemKind::Weapon, level); }
void EquipmentLogistics::maintainTools(int level) { maintain(ItemKind::Tool, level); }

void EquipmentLogistics::maintain(ItemKind kind, int level) {
  // No new maintenance errands start while the wolf is active; errands already under way are left
  // alone.
  if (wolfActive_ && wolfActive_()) return;
  const bool weapon = kind == ItemKind::Weapon;
  ItemList& items = weapon ? weapons_ : tools_;
  if (items.items().empty() || stations_.stations().empty()) return;
  const std::string errandKind = weapon ? "weapon-maintain" : "tool-maintain";
  const std::string idField = weapon ? "weaponId" : "toolId";
  // Equip and haul errands are added to the repair claims, so an item somebody is already coming
  // for is not sent to a station as well.
  Ids claimed = repairClaims(kind);
  for (const double id : errandIds(weapon ? "equip" : "tool-equip", idField)) claimed.insert(id);
  for (const double id : errandIds(weapon ? "weapon-haul" : "tool-haul", idField)) claimed.insert(id);
  // Broken or below a quarter of its current maximum, with at most five repairs behind it: after
  // the sixth the item counts as beyond repair and is left to hauling.
  const auto mendable = [&](const Item& i) { return needsRepair(i) && !isBeyondRepair(i) && !claimed.count(i.id); };
  const bool night = isNight_();
  // Which station types exist with an access tile.
  std::array<bool, kStationTypeNames.size()> makers{};
  for (const Station& st : stations_.stations()) {
    if (firstAccessTile(world_, st.at.x, st.at.y)) makers[static_cast<std::size_t>(st.type)] = true;
  }
  std::optional<std::vector<std::pair<const Item*, Tile>>> candidates;
  for (const std::size_t index : idOrder()) {
    Colonist& c = colonists_[index];
    if (!isFree(c)) continue;
    const Tile from = c.tile();
    // Gear in hand is handled in the level 2 pass for any free colonist, whatever their hauling
    // priority and by night too. The item is already with them, so the errand starts at the
    // deliver leg.
    if (level == 2) {
      const Item* held = items.equippedFor(c.id);
      if (held != nullptr && mendable(*held)) {
        if (const Station* s = nearestStationFor(*held, from)) {
          const std::optional<Tile> access = firstAccessTile(world_, s->at.x, s->at.y);
          if (access && startErrand(planner_, c, errandKind, *access,
                                    {{idField, num(held->id)}, {"stationId", num(s->id)}, {"leg", JsonValue::makeString("deliver")}})) {
            claimed.insert(held->id);
          }
          // Applies even if the errand did not start, so this colonist is not used as a hauler in
          // the same pass. With no suitable station the code goes on to the hauler check instead.
          continue;
        }
      }
    }
    if (!isHauler(c, level, night)) continue;
    // Built when the first hauler turns up, so a pass without haulers skips the item search.
    if (!candidates) {
      // Items to fetch, found once per pass: mendable, lying outside an armory zone (weapons also racked),
      // with a station that makes them.
      candidates.emplace();
      for (const Item& i : items.items()) {
        const bool onGround = i.location.kind == LocationKind::Ground && !storage_.isArmoryTile(i.location.at.x, i.location.at.y);
        const bool racked = weapon && i.location.kind == LocationKind::Rack;
        if (!(onGround || racked) || !mendable(i) || !makers[static_cast<std::size_t>(i.info().station)]) continue;
        if (const std::optional<Tile> tile = pickupTile(i)) candidates->push_back({&i, *tile});
      }
    }
    auto best = candidates->end();
    for (auto it = candidates->begin(); it != candidates->end(); ++it) {
      if (claimed.count(it->first->id)) continue;
      if (best == candidates->end() || manhattan(from, it->second) < manhattan(from, best->second)) best = it;
    }
    if (best == candidates->end()) continue;
    // Copy out the item and tile before erasing the entry they come from. The entry goes whether
    // or not the errand starts, so each item is tried at most once per pass.
    const Item& item = *best->first;
    const Tile tile = best->second;
    candidates->erase(best);
    // Measured from where the item lies, as that is where the second leg begins.
    const Station* s = nearestStationFor(item, tile);
    if (s != nullptr && startErrand(planner_, c, errandKind, tile,
                                    {{idField, num(item.id)}, {"stationId", num(s->id)}, {"leg", JsonValue::makeString("fetch")}})) {
      claimed.insert(item.id);
    }
  }
}

void EquipmentLogistics::toolMaintainResolver(Colonist& c, const Errand& e) { maintainResolver(ItemKind::Tool, c, e); }
void EquipmentLogistics::weaponMaintainResolver(Colonist& c, const Errand& e) { maintainResolver(ItemKind::Weapon, c, e); }

void EquipmentLogistics::maintainResolver(ItemKind kind, Colonist& c, const Errand& e) {
  const bool weapon = kind == ItemKind::Weapon;
  ItemList& items = weapon ? weapons_ : tools_;
  const std::string idField = weapon ? "weaponId" : "toolId";
  const std::optional<double> id = e.number(idField);
  Item* item = id ? items.byId(*id) : nullptr;
  if (item == nullptr) return;
  const std::optional<std::string> leg = e.text("leg");
  // The fetch leg does not move the item: its location stays on the ground or in the rack until
  // delivery, so an errand cut short in between leaves it where it was. The station is chosen
  // afresh from here, and the one named in the errand is not used.
  if (leg == std::optional<std::string>("fetch")) {
    const bool here = item->location.isGroundAt(c.tile()) || (weapon && item->location.kind == LocationKind::Rack);
    if (!here) return;
    const Station* s = nearestStationFor(*item, c.tile());
    if (s == nullptr) return;
    if (const std::optional<Tile> access = firstAccessTile(world_, s->at.x, s->at.y)) {
      startErrand(planner_, c, e.kind, *access,
                  {{idField, num(item->id)}, {"stationId", num(s->id)}, {"leg", JsonValue::makeString("deliver")}});
    }
    return;
  }
  const std::optional<double> stationId = e.number("stationId");
  const Station* s = stationId ? stations_.stationById(*stationId) : nullptr;
  if (s == nullptr || s->type != item->info().station) return;
  // Kept so that a refused order can put the item back exactly as it was.
  const ItemLocation before = item->location;
  const bool held = before.kind == LocationKind::Equipped && before.id == c.id;
  if (!(held || before.kind == LocationKind::Ground || (weapon && before.kind == LocationKind::Rack))) return;
  item->location = ItemLocation::station(s->id);
  StationCrafting& crafting = weapon ? weaponCrafting_ : toolCrafting_;
  // The location is set first and undone if no order results. The colonist's slot and the rack are
  // touched only after success; clearing them earlier would leave them out of step with the
  // restored location.
  if (crafting.registerRepairOrder(item->id, s->id) == nullptr) {
    item->location = before;
    return;
  }
  items.noteChanged();
  if (held) setSlot(c, kind, false);
  if (before.kind == LocationKind::Rack) racks_.removeFromRack(item->id);
}

// Decides where a weapon belongs, or gives nothing if it should stay. Scrap goes to a scrap zone;
// others go to a rack with space, then to an armory tile. Weapons already racked, held or in an
// armory zone stay unless they are scrap, and held scrap stays too.
std::optional<EquipmentLogistics::Destination> EquipmentLogistics::weaponDestination(const Item& w, Tile from) {
  const ItemLocation& at = w.location;
  if (isScrap(w)) {
    if (at.kind == LocationKind::Equipped) return std::nullopt;
    if (at.kind == LocationKind::Ground && storage_.isScrapTile(at.at.x, at.at.y)) return std::nullopt;
    if (const std::optional<Tile> tile = storage_.scrapTileFor(from)) return Destination{*tile, std::nullopt};
    return std::nullopt;
  }
  if (at.kind == LocationKind::Rack || at.kind == LocationKind::Equipped) return std::nullopt;
  if (at.kind == LocationKind::Ground && storage_.isArmoryTile(at.at.x, at.at.y)) return std::nullopt;
  if (const Rack* rack = racks_.nearestRackWithSpace(from)) return Destination{racks_.rackAccessTile(*rack), rack->id};
  if (const std::optional<Tile> tile = storage_.armoryTileFor(from)) return Destination{*tile, std::nullopt};
  // From here on only weapons at a station matter: they have to clear it even when storage is
  // full, while one on the ground can stay where it is.
  if (at.kind != LocationKind::Station) return std::nullopt;
  // A full armory: the walkable tile around its edge nearest the weapon, free of weapons if possible.
  const StorageZone* zone = storage_.nearestArmoryZone(from, false);
  if (zone == nullptr) return std::nullopt;
  std::optional<Tile> best;
  bool bestFree = false;
  std::int32_t bestDistance = 0;
  for (const ZoneTile& t : zone->tiles) {
    for (const Tile& d : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
      const Tile n{t.x + d.x, t.y + d.y};
      if (!world_.inBounds(n.x, n.y) || !isWalkable(world_, n.x, n.y)) continue;
      // Tiles of the zone itself are skipped; the search wants the ring just outside it.
      if (std::any_of(zone->tiles.begin(), zone->tiles.end(), [&n](const ZoneTile& z) { return z.x == n.x && z.y == n.y; })) continue;
      const bool free = weapons_.at(n) == nullptr;
      const std::int32_t dist = manhattan(from, n);
      // A tile without a weapon wins at any distance: a free one 4 away beats an occupied one 1
      // away. Then the nearer tile wins, then smaller x, then smaller y, so the result does not
      // depend on the order of the zone's tiles.
      const bool better = !best || (free != bestFree ? free
                                    : dist != bestDistance ? dist < bestDistance
                                    : n.x != best->x       ? n.x < best->x
                                                           : n.y < best->y);
      if (better) {
        best = n;
        bestFree = free;
        bestDistance = dist;
      }
    }
  }
  if (!best) return std::nullopt;
  return Destination{*best, std::nullopt};
}

void EquipmentLogistics::haulWeapons(int level) {
  if (weapons_.items().empty()) return;
  const bool rackSpace = std::any_of(racks_.racks().begin(), racks_.racks().end(), [](const Rack& r) { return Racks::hasSpace(r); });
  // Without rack space, an armory zone or a scrap zone, weaponDestination would have nothing to
  // offer, so the pass ends before any search.
  if (!rackSpace && !storage_.hasArmoryZone() && !storage_.hasScrapZone()) return;
  const bool night = isNight_();
  // Haulers are gathered first because finding destinations for all weapons costs far more than
  // this check.
  std::vector<std::size_t> haulers;
  for (const std::size_t i : idOrder()) {
    if (isHauler(colonists_[i], level, night)) haulers.push_back(i);
  }
  if (haulers.empty()) return;
  Ids claimed = repairClaims(ItemKind::Weapon);
  for (const double id : errandIds("equip", "weaponId")) claimed.insert(id);
  for (const double id : errandIds("weapon-haul", "weaponId")) claimed.insert(id);
  // Weapons with somewhere to go, seen from where they lie; worn but mendable ones are maintenance's.
  std::vector<std::pair<Item*, Tile>> candidates;
  for (Item& w : weapons_.items()) {
    // A weapon that is worn but beyond repair passes this test and is stored like a sound one
    // until it breaks.
    if (claimed.count(w.id) || (needsRepair(w) && !isBeyondRepair(w))) continue;
    const std::optional<Tile> tile = pickupTile(w);
    // The destination only proves that one exists; nothing is reserved. The resolver works it out
    // again when the weapon is fetched.
    if (tile && weaponDestination(w, *tile)) candidates.push_back({&w, *tile});
  }
  for (const std::size_t i : haulers) {
    if (candidates.empty()) return;
    Colonist& c = colonists_[i];
    const Tile from = c.tile();
    auto best = candidates.begin();
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      if (manhattan(from, it->second) < manhattan(from, best->second)) best = it;
    }
    const Item& w = *best->first;
    const Tile tile = best->second;
    candidates.erase(best);
    startErrand(planner_, c, "weapon-haul", tile, {{"weaponId", num(w.id)}, {"leg", JsonValue::makeString("fetch")}});
  }
}

void EquipmentLogistics::weaponHaulResolver(Colonist& c, const Errand& e) {
  const std::optional<double> id = e.number("weaponId");
  Item* w = id ? weapons_.byId(*id) : nullptr;
  if (w == nullptr || w->location.kind == LocationKind::Equipped) return;
  if (e.text("leg") == std::optional<std::string>("fetch")) {
    // Worked out from the colonist's tile at this moment, as racks and zones may have filled up
    // since the errand started. With nowhere left to go the errand ends and the weapon stays put.
    const std::optional<Destination> dest = weaponDestination(*w, c.tile());
    if (!dest) return;
    std::vector<std::pair<std::string, JsonValue>> fields = {
        {"weaponId", num(w->id)},
        {"leg", JsonValue::makeString("deliver")},
        {"dest", JsonValue::makeObject({{"x", num(dest->tile.x)}, {"y", num(dest->tile.y)}})},
        {"rackId", dest->rackId ? num(*dest->rackId) : JsonValue()}};
    startErrand(planner_, c, "weapon-haul", dest->tile, std::move(fields));
    return;
  }
  const Tile dest{e.tx, e.ty};
  const std::optional<double> rackId = e.number("rackId");
  const Rack* rack = rackId ? racks_.rackById(*rackId) : nullptr;
  // Comes before the space check, so a weapon's old slot is free again and no rack goes on listing
  // a weapon that has left it.
  if (w->location.kind == LocationKind::Rack) racks_.removeFromRack(w->id);
  // Several haulers may be heading for the same last slot. Whoever finds the rack full or gone
  // lays the weapon on the errand's target tile.
  if (rack != nullptr && Racks::hasSpace(*rack)) {
    const int slot = racks_.addToRack(rack->id, w->id);
    w->location = ItemLocation::rack(rack->id, slot);
  } else {
    w->location = ItemLocation::ground(dest);
  }
  weapons_.noteChanged();
}

void EquipmentLogistics::haulTools(int level) {
  if (tools_.items().empty() || !storage_.hasScrapZone()) return;
  const bool night = isNight_();
  Ids claimed = repairClaims(ItemKind::Tool);
  for (const double id : errandIds("tool-equip", "toolId")) claimed.insert(id);
  for (const double id : errandIds("tool-haul", "toolId")) claimed.insert(id);
  std::vector<Item*> candidates;
  for (Item& t : tools_.items()) {
    // Tools have no storage of their own, so this moves scrap alone, and only from the ground.
    // Held scrap is first dropped by equipTools.
    if (claimed.count(t.id) || !isScrap(t) || t.location.kind != LocationKind::Ground) continue;
    if (storage_.isScrapTile(t.location.at.x, t.location.at.y) || !storage_.scrapTileFor(t.location.at)) continue;
    candidates.push_back(&t);
  }
  for (const std::size_t i : idOrder()) {
    if (candidates.empty()) return;
    Colonist& c = colonists_[i];
    if (!isHauler(c, level, night)) continue;
    const Tile from = c.tile();
    auto best = candidates.begin();
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      // The strict comparison keeps the earlier item when two are equally near.
      if (manhattan(from, (*it)->location.at) < manhattan(from, (*best)->location.at)) best = it;
    }
    const Item& t = **best;
    candidates.erase(best);
    startErrand(planner_, c, "tool-haul", t.location.at, {{"toolId", num(t.id)}, {"leg", JsonValue::makeString("fetch")}});
  }
}

void EquipmentLogistics::toolHaulResolver(Colonist& c, const Errand& e) {
  const std::optional<double> id = e.number("toolId");
  Item* t = id ? tools_.byId(*id) : nullptr;
  if (t == nullptr || t->location.kind != LocationKind::Ground) return;
  if (e.text("leg") == std::optional<std::string>("fetch")) {
    // The tool has to lie where the colonist stands; if it was moved in the meantime the errand
    // ends without effect. As with weapons, its location changes on delivery and not here.
    if (!t->location.isGroundAt(c.tile())) return;
    const std::optional<Tile> dest = storage_.scrapTileFor(c.tile());
    if (!dest) return;
    startErrand(planner_, c, "tool-haul", *dest,
                {{"toolId", num(t->id)}, {"leg", JsonValue::makeString("deliver")},
                 {"dest", JsonValue::makeObject({{"x", num(dest->x)}, {"y", num(dest->y)}})}});
    return;
  }
  t->location = ItemLocation::ground({e.tx, e.ty});
  tools_.noteChanged();
}

void EquipmentLogistics::onRackRemoved(const Rack& rack) {
  std::vector<Tile> cells = Racks::cellsOf(rack);
  // Brings the walkable cells to the front and keeps their order otherwise, so weapons land on
  // reachable cells first.
  std::stable_partition(cells.begin(), cells.end(),
                        [this](const Tile& t) { return world_.inBounds(t.x, t.y) && isWalkable(world_, t.x, t.y); });
  std::size_t next = 0;
  for (const std::optional<double>& slot : rack.slots) {
    if (!slot) continue;
    if (Item* w = weapons_.byId(*slot)) {
      // Cells are reused in turn when there are more weapons than cells: with two cells, a third
      // weapon goes back to the first. Slots whose weapon no longer exists use up no cell.
      w->location = ItemLocation::ground(cells[next % cells.size()]);
      ++next;
    }
  }
  weapons_.noteChanged();
}

bool EquipmentLogistics::dropTool(double toolId) {
  // Returns false without changing anything if the id is unknown, the tool is not held, or its
  // holder is no longer among the colonists.
  Item* tool = tools_.byId(toolId);
  if (tool == nullptr) return false;
  Colonist* c = holder(*tool);
  if (c == nullptr) return false;
  tool->location = ItemLocation::ground(c->tile());
  tools_.noteChanged();
  setSlot(*c, ItemKind::Tool, false);
  return true;
}

}  // namespace kelmarn
