/*
 * Hands idle colonists errands that carry wood from storage to fires and torches running low, and
 * gives night-shift colonists a torch. The stock passes pick a colonist and the nearest unserved
 * target, then start a "load" leg to a zone with wood or, with wood in hand, go straight to
 * "deliver". The arrive methods act at the end of a leg: loading takes the wood and usually starts
 * the delivery, delivering hands it over. Progress lives in the errand's fields, so each arrival
 * looks its target up again and stops if it is gone.
 */
#include "engine/economy/stocking.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/needs.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Whole units only: with 7 of free weight and wood at 3 a unit, 2 fit. An overloaded carry has no
// room instead of a negative amount.
double woodThatFits(const Carry& carry) noexcept {
  return std::floor(std::max(0.0, carry.freeWeight()) / goodInfo(Good::Wood).unitWeight);
}

}  // namespace

Stocking::Stocking(World& world, PathPlanner& planner, std::vector<Colonist>& colonists, Storage& storage, Fires& fires,
                   Torches& torches)
    : world_(world), planner_(planner), colonists_(colonists), storage_(storage), fires_(fires), torches_(torches) {}

// An errand already given in this step rules a colonist out, so the passes do not replace each
// other's work.
bool Stocking::eligible(const Colonist& c) const {
  return !c.jobId && !c.errand && !c.isHeld() && c.duty == "work" &&
         (c.state == ActivityState::Idle || c.state == ActivityState::Wandering);
}

StorageZone* Stocking::firstZoneHolding(Good good) {
  for (const auto& zone : storage_.zones()) {
    if (zone->store.amountOf(good) >= 1) return zone.get();
  }
  return nullptr;
}

// Adds the leg and the zone to the caller's fields, so those should name only the target. The zone
// id lets loadWood find the same zone on arrival. False when no reachable zone holds wood.
bool Stocking::startLoad(Colonist& c, std::string kind, std::vector<std::pair<std::string, JsonValue>> fields) {
  StorageZone* zone = storage_.nearestZoneWith(c.tile(), Good::Wood);
  if (zone == nullptr) return false;
  const Tile stand = storage_.standTileIn(*zone, occupiedTileKeys(colonists_, &c));
  fields.emplace_back("leg", JsonValue::makeString("load"));
  fields.emplace_back("zoneId", JsonValue::makeNumber(zone->id));
  return startErrand(planner_, c, std::move(kind), stand, std::move(fields));
}

// Takes up to `wanted` wood from the errand's zone (the first zone if it is gone) into the carry.
bool Stocking::loadWood(Colonist& c, const Errand& e, double wanted) {
  StorageZone* zone = nullptr;
  if (const std::optional<double> id = e.number("zoneId")) zone = storage_.zoneById(*id);
  if (zone == nullptr) zone = storage_.firstZone();
  if (zone == nullptr) return false;
  const double amount = std::min(wanted, woodThatFits(c.carry));
  if (!(amount > 0)) return false;
  // The store may hold less than was asked for by now, so the carry gets what was really taken.
  const double taken = zone->store.takeMaterial(Good::Wood, amount);
  if (!(taken > 0)) return false;
  c.carry.addMaterial(Good::Wood, taken);
  return true;
}

void Stocking::fireStock(int level) {
  if (!(storage_.amountOf(Good::Wood) > 0)) return;
  bool anyLow = false;
  for (const Fire& f : fires_.fires()) anyLow = anyLow || (f.keepStocked && f.fuel < kFireStockThreshold);
  if (!anyLow) return;
  for (Colonist& c : colonists_) {
    // carry.total() counts food, not materials: a colonist with food is passed over, one with
    // leftover wood is not.
    if (!eligible(c) || c.workPriorities[kHaulingWork] != level || c.carry.total() > 0) continue;
    // Rebuilt for each colonist, since an errand started earlier in this loop already serves a
    // fire and must keep the next hauler away from it.
    std::set<std::pair<std::int32_t, std::int32_t>> served;
    for (const Colonist& o : colonists_) {
      if (!o.errand || (o.errand->kind != "fire-stock" && o.errand->kind != "stock")) continue;
      if (const std::optional<Tile> t = errandFireTile(*o.errand)) served.insert({t->x, t->y});
    }
    const Tile from = c.tile();
    const Fire* best = nullptr;
    std::int32_t bestDistance = 0;
    for (const Fire& f : fires_.fires()) {
      if (!f.keepStocked || f.fuel >= kFireStockThreshold || served.count({f.at.x, f.at.y})) continue;
      const std::int32_t d = fires_.distanceTo(f, from);
      if (best == nullptr || d < bestDistance) {
        best = &f;
        bestDistance = d;
      }
    }
    if (best == nullptr) continue;
    if (c.carry.amountOf(Good::Wood) > 0) {
      startErrandToFirst(planner_, c, "fire-stock", accessTiles(world_, best->at.x, best->at.y),
                         {{"fire", tileValue(best->at)}, {"leg", JsonValue::makeString("deliver")}});
    } else {
      startLoad(c, "fire-stock", {{"fire", tileValue(best->at)}});
    }
  }
}

void Stocking::arriveFireStock(Colonist& c, const Errand& e) {
  const std::optional<Tile> at = errandFireTile(e);
  Fire* fire = at ? fires_.fireAt(at->x, at->y) : nullptr;
  if (fire == nullptr) return;
  const Tile fireTile = fire->at;
  const std::optional<std::string> leg = e.text("leg");
  if (leg == "load") {
    // Rounded up: with 5.5 units missing the colonist asks for 6, and what the fire does not
    // accept later stays in the carry.
    if (!loadWood(c, e, std::ceil(kFireCapacity - fire->fuel))) return;
    startErrandToFirst(planner_, c, "fire-stock", accessTiles(world_, fireTile.x, fireTile.y),
                       {{"fire", tileValue(fireTile)}, {"leg", JsonValue::makeString("deliver")}});
    return;
  }
  if (leg != "deliver") return;
  const double added = fires_.stock(*fire, c.carry.amountOf(Good::Wood));
  c.carry.takeMaterial(Good::Wood, added);
  // A fire still below kFireTopUp after a delivery gets another trip by the same colonist, as long
  // as a zone has wood.
  if (fire->keepStocked && fire->fuel < kFireTopUp) startLoad(c, "fire-stock", {{"fire", tileValue(fireTile)}});
}

void Stocking::torchStock(int level) {
  bool anyLow = false;
  // A torch exactly at its threshold counts as low, unlike a fire.
  for (const Torch& t : torches_.torches()) anyLow = anyLow || (t.keepStocked && t.fuel <= kTorchStockThreshold);
  if (!anyLow) return;
  for (Colonist& c : colonists_) {
    if (!eligible(c)) continue;
    Torch* own = torches_.carriedTorchFor(c.id);
    // The colonist's own torch comes first and ignores the hauling priority, but only in the
    // level-2 pass. The colonist then takes no wall torch in this pass, even when food in the
    // carry keeps it from loading.
    if (level == 2 && own != nullptr && own->keepStocked && own->fuel <= kTorchStockThreshold) {
      if (c.carry.amountOf(Good::Wood) > 0) {
        c.carry.takeMaterial(Good::Wood, torches_.stock(*own, c.carry.amountOf(Good::Wood)));
      } else if (!(c.carry.total() > 0)) {
        startLoad(c, "torch-stock", {{"torchId", JsonValue::makeNumber(own->id)}, {"own", JsonValue::makeBoolean(true)}});
      }
      continue;
    }
    if (c.workPriorities[kHaulingWork] != level || c.carry.total() > 0) continue;
    std::set<double> served;
    for (const Colonist& o : colonists_) {
      if (o.errand && o.errand->kind == "torch-stock") {
        if (const std::optional<double> id = o.errand->number("torchId")) served.insert(*id);
      }
    }
    const Tile from = c.tile();
    const Torch* best = nullptr;
    std::int32_t bestDistance = 0;
    for (const Torch& t : torches_.torches()) {
      if (t.mount != TorchMount::Wall || !t.keepStocked || t.fuel > kTorchStockThreshold || served.count(t.id)) continue;
      const std::int32_t d = manhattan(Torches::frontOf(t), from);
      if (best == nullptr || d < bestDistance) {
        best = &t;
        bestDistance = d;
      }
    }
    if (best == nullptr) continue;
    if (c.carry.amountOf(Good::Wood) > 0) {
      startErrand(planner_, c, "torch-stock", Torches::frontOf(*best),
                  {{"torchId", JsonValue::makeNumber(best->id)}, {"leg", JsonValue::makeString("deliver")}});
    } else {
      startLoad(c, "torch-stock", {{"torchId", JsonValue::makeNumber(best->id)}});
    }
  }
}

void Stocking::arriveTorchStock(Colonist& c, const Errand& e) {
  const std::optional<double> id = e.number("torchId");
  Torch* torch = id ? torches_.torchById(*id) : nullptr;
  if (torch == nullptr) return;
  const std::optional<std::string> leg = e.text("leg");
  const bool own = torch->mount == TorchMount::Carried && torch->owner == c.id;
  if (leg == "load") {
    // Rounded down, unlike for fires: with 5.5 missing the colonist asks for 5.
    if (!loadWood(c, e, std::floor(kTorchCapacity - torch->fuel))) return;
    // A carried torch is with the colonist at the zone, so it is fed on the spot without a
    // delivery leg.
    if (own) {
      c.carry.takeMaterial(Good::Wood, torches_.stock(*torch, c.carry.amountOf(Good::Wood)));
    } else if (torch->mount == TorchMount::Wall) {
      startErrand(planner_, c, "torch-stock", Torches::frontOf(*torch),
                  {{"torchId", JsonValue::makeNumber(torch->id)}, {"leg", JsonValue::makeString("deliver")}});
    }
    return;
  }
  if (leg == "deliver") c.carry.takeMaterial(Good::Wood, torches_.stock(*torch, c.carry.amountOf(Good::Wood)));
}

bool Stocking::equipTorch(Colonist& c) {
  // A colonist that has a torch only gets its light label set again; no wood or timber is spent.
  if (torches_.carriedTorchFor(c.id) != nullptr) {
    c.equipmentLight = "torch";
    return true;
  }
  if (storage_.amountOf(Good::Wood) < 1 || storage_.amountOf(Good::Timber) < 1) return false;
  // The totals add up several zones, so a whole unit in a single zone is checked apart. Both zones
  // are found before anything is taken, so a failure costs nothing.
  StorageZone* woodZone = firstZoneHolding(Good::Wood);
  StorageZone* timberZone = firstZoneHolding(Good::Timber);
  if (woodZone == nullptr || timberZone == nullptr) return false;
  woodZone->store.takeMaterial(Good::Wood, 1);
  timberZone->store.takeMaterial(Good::Timber, 1);
  torches_.equipTorch(c.id, c.tile());
  c.equipmentLight = "torch";
  return true;
}

void Stocking::unequipTorch(Colonist& c) {
  torches_.unequipTorch(c.id);
  c.equipmentLight.reset();
}

void Stocking::equipTorches() {
  std::vector<double>& handled = torches_.nightHandled();
  if (!torches_.isNight()) {
    handled.clear();
    return;
  }
  for (Colonist& c : colonists_) {
    if (!c.nightShift || std::find(handled.begin(), handled.end(), c.id) != handled.end()) continue;
    // Noted before the attempt: a colonist that gets no torch for lack of goods, or takes it off
    // later, is not tried again tonight.
    handled.push_back(c.id);
    if (torches_.carriedTorchFor(c.id) == nullptr) equipTorch(c);
  }
}

}  // namespace kelmarn
