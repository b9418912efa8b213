#pragma once
// Orders and repairs worked at crafting stations, one keeper per item kind: the weapon orders and weapon
// repairs (saved inside `weaponcraft`, beside the stations) and the tool orders and tool repairs (saved
// under `toolcraft`). Each order keeps a standing task and has at most one job not done at a time, placed
// on a stand tile of its station (the working face first) facing the station.
//
// A craft completion draws from the session generator: the success draw first (success below the chance),
// then, only on success and only when c = min(0.85, points / 3000) is above 0, three quality draws. Repairs
// draw nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/core/random.h"
#include "engine/economy/equipment.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/stations.h"
#include "engine/economy/storage.h"

namespace kelmarn {

class JsonWriter;

struct CraftOrder {
  double id = 0;
  double stationId = 0;
  std::size_t recipe = 0;
  double requestedOutput = 0;
  double remainingOutput = 0;
  double taskId = 0;
};

struct RepairOrder {
  double id = 0;
  double itemId = 0;
  double stationId = 0;
  double taskId = 0;
  std::string label;
};

// The quality a crafter with these points makes: crude plus one tier per draw above 1 − c.
Quality rollQuality(double points, SeededRandom& random);

class StationCrafting {
 public:
  using OnBeyondRepair = std::function<void(const Item&, const Station&)>;

  struct Parts {
    World& world;
    JobQueue& queue;
    Storage& storage;
    std::vector<Colonist>& colonists;
    SeededRandom& random;
    Stations& stations;
    ItemList& items;
    OnBeyondRepair onBeyondRepair;
  };

  explicit StationCrafting(Parts parts);
  StationCrafting(const StationCrafting&) = delete;
  StationCrafting& operator=(const StationCrafting&) = delete;

  ItemKind kind() const noexcept { return items_.kind(); }
  // Null when the station is missing, the type unknown for this kind, the station type differs, or the
  // count is not a finite number of at least 1; otherwise the order (floored count) and its standing task.
  const CraftOrder* addOrder(double stationId, std::string_view type, double count);
  // Releases the workers, removes the task and forgets the order. False for an unknown id.
  bool cancelOrder(double id);
  // Moves the order's task to the queue index of the task of the station's order `step` places away
  // (the station's orders of this keeper and of `other`, the other kind's, in queue-task order, as the
  // station window lists them). False when there is no such order or neighbour.
  bool moveOrder(double stationId, double orderId, double step, const StationCrafting* other = nullptr);
  // Called when an item is delivered to a station: refused unless the station exists, the item lies at
  // it, the station makes it, no repair order names it, and its repair fraction is above 0.
  const RepairOrder* registerRepairOrder(double itemId, double stationId);
  const RepairOrder* repairOrderForTask(double taskId) const noexcept;
  bool underRepair(double itemId) const noexcept;
  // A station going away: its orders and repairs of this kind are cancelled (workers released) and every
  // item of this kind lying at it goes to the ground on the station's tile.
  void removeStation(const Station& station);
  // The steps "weaponcraft" and "toolcraft".
  void tick();
  Job::OnComplete handlerFor(std::string_view type);
  void completeCraft(Job& job, Colonist& worker);
  void completeRepair(Job& job, Colonist& worker);

  const std::vector<CraftOrder>& orders() const noexcept { return orders_; }
  const std::vector<RepairOrder>& repairOrders() const noexcept { return repairs_; }
  double version() const noexcept { return version_; }

  // The order fields into an object already open: the counters (nextOrderId, nextRepairOrderId) and the
  // lists (orders, repairOrders), apart so the station record keeps its field order.
  void dumpCounters(JsonWriter& writer) const;
  void dumpLists(JsonWriter& writer) const;
  // Reads the same fields from `record` (null: nothing), checked against the restored queue, stations and
  // items: whole ids and counts ≥ 1, known types, task ids naming no task of another kind. Orders and
  // repairs whose station or item is gone are kept and dropped by the next tick, as a straight game does.
  void restore(const JsonValue& record, std::string_view key);

 private:
  std::string typeKey() const { return kind() == ItemKind::Weapon ? "weaponType" : "toolType"; }
  std::string itemKey() const { return kind() == ItemKind::Weapon ? "weaponId" : "toolId"; }
  bool covered(const std::vector<RecipeInput>& inputs, const Carry* carry) const;
  bool anyoneCovers(const std::vector<RecipeInput>& inputs) const;
  void consume(const std::vector<RecipeInput>& inputs, Colonist& worker);
  void refreshGates(Job& job, const std::vector<RecipeInput>& inputs) const;
  Job* pendingJob(double taskId);
  bool placeJob(const Station& station, std::string_view jobType, double taskId, double workTime, Skill skill,
                const std::vector<RecipeInput>& inputs, TileKeys& occupied);
  Tile dropTile(const Station& station, const Colonist& worker) const;
  void dropRepair(std::size_t index);
  void changed() noexcept { version_ += 1; }

  World& world_;
  JobQueue& queue_;
  Storage& storage_;
  std::vector<Colonist>& colonists_;
  SeededRandom& random_;
  Stations& stations_;
  ItemList& items_;
  OnBeyondRepair onBeyondRepair_;
  std::vector<CraftOrder> orders_;
  std::vector<RepairOrder> repairs_;
  double nextOrderId_ = 1;
  double nextRepairId_ = 1;
  double version_ = 1;
};

// The recipe inputs of a craft order as a list.
std::vector<RecipeInput> recipeInputs(const ItemRecipe& recipe);

}  // namespace kelmarn
