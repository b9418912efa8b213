#pragma once
// Equipment logistics: the small errand generators that move tools and weapons to where they are useful,
// run inside "workDispatch". Colonists pick up the best tool for the work waiting and the best weapon their
// loadout allows (level 2 only), take worn gear to a station for repair, shelve weapons on racks or in an
// armory zone, and carry scrap to a scrap zone. Items are never carried as goods: an errand walks the
// colonist to the item and then to the destination, and the item's location changes on delivery.
//
// Claims are derived on every pass from the errands under way and the repair orders (never saved), so a
// restored game claims exactly what the saving game did. Colonists are visited in id order.

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/equipment.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/racks.h"
#include "engine/economy/station_crafting.h"
#include "engine/economy/stations.h"
#include "engine/economy/storage.h"

namespace kelmarn {

class PathPlanner;

class EquipmentLogistics {
 public:
  struct Parts {
    World& world;
    PathPlanner& planner;
    std::vector<Colonist>& colonists;
    JobQueue& queue;
    Storage& storage;
    Stations& stations;
    Racks& racks;
    ItemList& weapons;
    ItemList& tools;
    StationCrafting& weaponCrafting;
    StationCrafting& toolCrafting;
    std::function<bool()> isNight;
    // True while a wolf is active and neither leaving nor lurking: maintenance pauses.
    std::function<bool()> wolfActive;
  };

  explicit EquipmentLogistics(Parts parts);

  // Level-2 pass only.
  void equipTools();
  void equipWeapons();
  // Every level.
  void haulWeapons(int level);
  void haulTools(int level);
  void maintainWeapons(int level);
  void maintainTools(int level);

  // The dispatcher's tool rule: tiles of the spare tools of a function the colonist wants (empty if none).
  std::vector<Tile> availableToolTiles(std::string_view function, const Colonist& colonist);

  // Arrival handlers, by errand kind.
  void toolEquipResolver(Colonist& c, const Errand& e);
  void equipResolver(Colonist& c, const Errand& e);
  void toolMaintainResolver(Colonist& c, const Errand& e);
  void weaponMaintainResolver(Colonist& c, const Errand& e);
  void weaponHaulResolver(Colonist& c, const Errand& e);
  void toolHaulResolver(Colonist& c, const Errand& e);

  // A rack going away lays its weapons on its cells, one per cell in turn, walkable cells first.
  void onRackRemoved(const Rack& rack);
  // The card's "Drop": the tool goes to the ground on its holder's tile. False when nobody holds it.
  bool dropTool(double toolId);

 private:
  using Ids = std::set<double>;
  Ids errandIds(std::string_view kind, std::string_view field) const;
  Ids repairClaims(ItemKind kind) const;
  std::vector<std::size_t> idOrder() const;
  Colonist* holder(const Item& item);
  std::optional<Tile> pickupTile(const Item& item);
  bool isFree(const Colonist& c) const;
  bool isHauler(const Colonist& c, int level, bool night) const;
  int priorityOf(const Colonist& c, std::string_view function) const;
  std::set<std::string, std::less<>> neededFunctions() const;
  std::vector<Item*> spareTools(const Ids& repairClaimed, const Ids& equipClaimed);
  bool toolNeeded(const Colonist& c, const Item& tool, const std::set<std::string, std::less<>>& needed) const;
  bool someoneElseHolds(const Colonist& c, std::string_view function) const;
  bool weaponAvailable(const Item& w) ;
  const Station* nearestStationFor(const Item& item, Tile from);
  void maintain(ItemKind kind, int level);
  void maintainResolver(ItemKind kind, Colonist& c, const Errand& e);
  // A weapon's shelving destination seen from a tile, with the rack when it is one.
  struct Destination {
    Tile tile;
    std::optional<double> rackId;
  };
  std::optional<Destination> weaponDestination(const Item& weapon, Tile from);
  void setSlot(Colonist& c, ItemKind kind, bool held);

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  JobQueue& queue_;
  Storage& storage_;
  Stations& stations_;
  Racks& racks_;
  ItemList& weapons_;
  ItemList& tools_;
  StationCrafting& weaponCrafting_;
  StationCrafting& toolCrafting_;
  std::function<bool()> isNight_;
  std::function<bool()> wolfActive_;
};

}  // namespace kelmarn
