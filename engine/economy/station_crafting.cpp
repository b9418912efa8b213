/*
 * Turns craft orders and repair orders into station jobs and applies the results when a worker
 * finishes. An order is tied to its queue task by task id, and jobs and completions find their way
 * back to the order through that id. Each tick looks at the orders first and the repairs second,
 * and places a job only where stored goods plus the load of one colonist can pay for it. A
 * completion looks everything up again, checks the goods again, and only then consumes them.
 * Changes to either list raise the version counter. Restoring needs the queue and the items to be
 * loaded already, because saved task ids are checked against them.
 */
#include "engine/economy/station_crafting.h"

#include <algorithm>
#include <cmath>

#include "engine/colonists/spots.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// Ids and counts are doubles compared with ==. Up to this bound a double holds each whole number
// exactly; past it, adding 1 can give back the same value, so a counter would start to repeat ids.
constexpr double kMaxSafeInteger = 9007199254740991.0;
// Skill points added for one successful craft or one finished repair. A failed craft roll adds
// none.
constexpr double kCraftSkillBonus = 4;

// Maps an absent field to one shared default value, so the restore code can hand a reference to
// the validators without a null test at each field.
const JsonValue& orMissing(const JsonValue* v) {
  static const JsonValue kMissing;
  return v != nullptr ? *v : kMissing;
}

}  // namespace

// Keeps only the filled input slots, in recipe order. A recipe with no filled slot gives an empty
// list, which counts as covered, so its jobs need no goods.
std::vector<RecipeInput> recipeInputs(const ItemRecipe& recipe) {
  std::vector<RecipeInput> out;
  for (const std::optional<RecipeInput>& input : recipe.inputs) {
    if (input) out.push_back(*input);
  }
  return out;
}

Quality rollQuality(double points, SeededRandom& random) {
  // With 1500 points c is 0.5 and each of the three draws above 0.5 adds a tier. The cap of 0.85
  // is reached at 2550 points; more points change nothing.
  const double c = jsMin(0.85, points / 3000);
  // Returns before any draw, so a worker without points leaves the generator where it was. Moving
  // this below the loop would shift the later random results of a session.
  if (c <= 0) return Quality::Crude;
  int tier = 0;
  for (int i = 0; i < 3; ++i) {
    if (random.next() > 1 - c) tier += 1;
  }
  // The tier is between 0 and 3, so the cast relies on Quality listing its values from Crude
  // upward in steps of one.
  return static_cast<Quality>(tier);
}

// Only the callback is moved in; the rest are references, so the world, queue, storage and the
// other parts must outlive this keeper.
StationCrafting::StationCrafting(Parts parts)
    : world_(parts.world), queue_(parts.queue), storage_(parts.storage), colonists_(parts.colonists),
      random_(parts.random), stations_(parts.stations), items_(parts.items),
      onBeyondRepair_(std::move(parts.onBeyondRepair)) {}

const CraftOrder* StationCrafting::addOrder(double stationId, std::string_view type, double count) {
  const Station* station = stations_.stationById(stationId);
  const std::optional<std::size_t> recipe = recipeIndex(kind(), type);
  // A count that is not a number would pass "below 1" and be stored; it is refused like one below 1.
  if (station == nullptr || !recipe || !std::isfinite(count) || count < 1 || count > kMaxSafeInteger) return nullptr;
  const ItemRecipe& info = recipesOf(kind())[*recipe];
  if (info.station != station->type) return nullptr;
  const Task& task = queue_.addTask(std::string(info.jobType), true);
  CraftOrder order;
  order.id = nextOrderId_++;
  order.stationId = stationId;
  order.recipe = *recipe;
  order.requestedOutput = std::floor(count);
  order.remainingOutput = order.requestedOutput;
  order.taskId = task.id;
  orders_.push_back(order);
  changed();
  return &orders_.back();
}

bool StationCrafting::cancelOrder(double id) {
  const auto it = std::find_if(orders_.begin(), orders_.end(), [id](const CraftOrder& o) { return o.id == id; });
  if (it == orders_.end()) return false;
  // The id is copied out because the iterator is dead after the erase. The order goes before its
  // task, so anything that runs while the task is removed no longer finds the order.
  const double taskId = it->taskId;
  orders_.erase(it);
  // Removing the task releases every colonist holding one of its jobs first (the queue's release hook).
  queue_.removeTask(taskId);
  changed();
  return true;
}

// Works on queue positions, not on positions in the order list. If the station's tasks sit at
// queue indexes 2, 5 and 9, moving the one at 5 by step 1 sends it to index 9, and by step -1 to
// index 2. Tasks of other stations in between are not counted as steps.
bool StationCrafting::moveOrder(double stationId, double orderId, double step, const StationCrafting* other) {
  if (!std::isfinite(step) || step == 0) return false;
  const auto self = std::find_if(orders_.begin(), orders_.end(), [orderId](const CraftOrder& o) { return o.id == orderId; });
  if (self == orders_.end() || self->stationId != stationId) return false;
  // The station's orders in the order of their tasks in the queue, by task id.
  std::vector<std::pair<std::size_t, double>> ranked;
  const std::vector<Task>& tasks = queue_.tasks();
  const auto rank = [&](const std::vector<CraftOrder>& list) {
    for (const CraftOrder& o : list) {
      if (o.stationId != stationId) continue;
      const auto it = std::find_if(tasks.begin(), tasks.end(), [&o](const Task& t) { return t.id == o.taskId; });
      // Orders whose task is not in the queue get no rank. If the order being moved is one of
      // them, the search further down fails and nothing moves.
      if (it != tasks.end()) ranked.push_back({static_cast<std::size_t>(it - tasks.begin()), o.taskId});
    }
  };
  rank(orders_);
  if (other != nullptr) rank(other->orders());
  // Pairs compare by queue index first, which merges the orders of both keepers into one sequence.
  std::stable_sort(ranked.begin(), ranked.end());
  const double taskId = self->taskId;
  const auto at = std::find_if(ranked.begin(), ranked.end(), [taskId](const auto& r) { return r.second == taskId; });
  if (at == ranked.end()) return false;
  const double target = static_cast<double>(at - ranked.begin()) + step;
  // Stepping past either end is refused rather than clamped. With three ranked orders, step 1 from
  // the last gives target 3, which equals the size.
  if (target < 0 || target >= static_cast<double>(ranked.size())) return false;
  queue_.moveTask(taskId, static_cast<double>(ranked[static_cast<std::size_t>(target)].first));
  changed();
  return true;
}

const RepairOrder* StationCrafting::registerRepairOrder(double itemId, double stationId) {
  const Station* station = stations_.stationById(stationId);
  const Item* item = items_.byId(itemId);
  if (station == nullptr || item == nullptr) return nullptr;
  if (item->location.kind != LocationKind::Station || item->location.id != stationId) return nullptr;
  // The underRepair test keeps one repair order per item, a rule that restore enforces too. An
  // item with nothing to repair is refused here, before a task is made for it.
  if (item->info().station != station->type || underRepair(itemId) || repairFraction(*item) <= 0) return nullptr;
  const Task& task = queue_.addTask(std::string(item->info().repairJobType), true);
  RepairOrder order;
  order.id = nextRepairId_++;
  order.itemId = itemId;
  order.stationId = stationId;
  order.taskId = task.id;
  order.label = "Repair " + std::string(item->type());
  repairs_.push_back(order);
  changed();
  return &repairs_.back();
}

const RepairOrder* StationCrafting::repairOrderForTask(double taskId) const noexcept {
  for (const RepairOrder& r : repairs_) {
    if (r.taskId == taskId) return &r;
  }
  return nullptr;
}

bool StationCrafting::underRepair(double itemId) const noexcept {
  return std::any_of(repairs_.begin(), repairs_.end(), [itemId](const RepairOrder& r) { return r.itemId == itemId; });
}

// Order ids are gathered first because cancelOrder erases from the list that would otherwise be
// walked. Items are put on the ground after the repairs are dropped, so no repair order of this
// station is left naming a moved item.
void StationCrafting::removeStation(const Station& station) {
  std::vector<double> ids;
  for (const CraftOrder& o : orders_) {
    if (o.stationId == station.id) ids.push_back(o.id);
  }
  for (const double id : ids) cancelOrder(id);
  // Walks backward so that an erase shifts only entries already visited. With three repairs the
  // indexes are 2, 1, 0, and an empty list skips the loop.
  for (std::size_t i = repairs_.size(); i-- > 0;) {
    if (repairs_[i].stationId == station.id) dropRepair(i);
  }
  for (Item* item : items_.atStation(station.id)) item->location = ItemLocation::ground(station.at);
  items_.noteChanged();
}

// Takes an index, which must be valid. Later repairs move down by one, so a caller walking forward
// must stay on the same index afterwards.
void StationCrafting::dropRepair(std::size_t index) {
  const double taskId = repairs_[index].taskId;
  repairs_.erase(repairs_.begin() + static_cast<std::ptrdiff_t>(index));
  queue_.removeTask(taskId);
  changed();
}

// Each input is tested by itself against the total stored amount plus the given load; a null carry
// counts as zero. With 3 stored and 2 carried, a need of 5 is met and a need of 6 is not.
bool StationCrafting::covered(const std::vector<RecipeInput>& inputs, const Carry* carry) const {
  for (const RecipeInput& in : inputs) {
    const double carried = carry != nullptr ? carry->amountOf(in.good) : 0;
    if (storage_.amountOf(in.good) + carried < in.qty) return false;
  }
  return true;
}

// Loads of different colonists are not added together. If 5 are needed, 3 are stored and two
// colonists carry 1 each, the answer is false, because one worker has to finish the job alone.
bool StationCrafting::anyoneCovers(const std::vector<RecipeInput>& inputs) const {
  if (covered(inputs, nullptr)) return true;
  return std::any_of(colonists_.begin(), colonists_.end(), [&](const Colonist& c) { return covered(inputs, &c.carry); });
}

// Takes from the worker's load first, then from storage zones, nearest to the worker's tile first.
// For a need of 5 with 2 carried, a near zone holding 1 supplies that and the next zone supplies
// the other 2. Callers check covered beforehand, since this method reports no shortage and would
// take a part of the goods.
void StationCrafting::consume(const std::vector<RecipeInput>& inputs, Colonist& worker) {
  const Tile origin = worker.tile();
  for (const RecipeInput& in : inputs) {
    double needed = in.qty - worker.carry.takeMaterial(in.good, in.qty);
    while (needed > 0) {
      StorageZone* zone = storage_.nearestZoneWith(origin, in.good);
      if (zone == nullptr) break;
      const double took = zone->store.takeMaterial(in.good, needed);
      // A zone that yields nothing ends the search for this good. Without this exit the same zone
      // could be returned again and the loop would not finish.
      if (took <= 0) break;
      needed -= took;
    }
  }
}

// Records what storage cannot supply, as the amount a worker would have to carry. A need of 5 with
// 3 stored lists 2. When storage covers everything the list is reset, so an earlier shortage does
// not linger on the job.
void StationCrafting::refreshGates(Job& job, const std::vector<RecipeInput>& inputs) const {
  job.claimableWhenFull = true;
  std::vector<CarriedInput> shortfall;
  for (const RecipeInput& in : inputs) {
    const double stored = storage_.amountOf(in.good);
    if (stored < in.qty) shortfall.push_back({in.good, in.qty - stored});
  }
  if (shortfall.empty()) {
    job.carriedInputs.reset();
  } else {
    job.carriedInputs = std::move(shortfall);
  }
}

// Done jobs are passed over, so a finished job still in the queue does not stop tick from placing
// the next one for the same task.
Job* StationCrafting::pendingJob(double taskId) {
  for (Job& j : queue_.jobs()) {
    if (j.taskId == taskId && j.state != JobState::Done) return &j;
  }
  return nullptr;
}

bool StationCrafting::placeJob(const Station& station, std::string_view jobType, double taskId, double workTime,
                               Skill skill, const std::vector<RecipeInput>& inputs, TileKeys& occupied) {
  std::vector<Tile> stands = accessTiles(world_, station.at.x, station.at.y);
  const Tile face = stationWorkingFace(station);
  // Moves the working face to the front and keeps the others in order: A, B, F, C becomes F, A, B,
  // C when F is the face. A face that is not among the access tiles changes nothing.
  if (const auto it = std::find(stands.begin(), stands.end(), face); it != stands.end()) std::rotate(stands.begin(), it, it + 1);
  if (stands.empty()) return false;
  // The first stand is the fallback when each stand is blocked or occupied, so the job is still
  // placed and may share a tile.
  Tile tile = stands.front();
  for (const Tile& t : stands) {
    if (isWalkable(world_, t.x, t.y) && !occupied.count({t.x, t.y})) {
      tile = t;
      break;
    }
  }
  // Marks the tile for the rest of this tick, so that jobs placed after this one prefer other
  // stands.
  occupied.insert({tile.x, tile.y});
  NewJob job;
  job.type = std::string(jobType);
  job.target = tile;
  job.face = station.at;
  job.workDuration = workTime;
  job.taskId = taskId;
  job.skill = skill;
  job.minTier = Tier::Beginner;
  job.claimableWhenFull = true;
  job.onComplete = handlerFor(jobType);
  Job* added = queue_.addJob(std::move(job));
  // The gates are set on the job inside the queue, through the pointer addJob returned, because
  // the local one has been moved away.
  if (added != nullptr) refreshGates(*added, inputs);
  return added != nullptr;
}

void StationCrafting::tick() {
  // One set serves both loops. Craft orders come first and so get first choice of the free stand
  // tiles, ahead of repairs.
  TileKeys occupied = occupiedTileKeys(colonists_, nullptr);
  for (std::size_t i = 0; i < orders_.size();) {
    CraftOrder& order = orders_[i];
    if (order.remainingOutput <= 0) {
      ++i;
      continue;
    }
    const Station* station = stations_.stationById(order.stationId);
    if (station == nullptr) {
      // Weapon orders are cancelled with their station; a tool order is dropped here.
      if (kind() == ItemKind::Tool) {
        cancelOrder(order.id);
        // No increment here: the erase has moved the next order into this index, and stepping on
        // would skip it.
        continue;
      }
      ++i;
      continue;
    }
    const ItemRecipe& recipe = recipesOf(kind())[order.recipe];
    queue_.ensureStandingTask(order.taskId, std::string(recipe.jobType));
    const std::vector<RecipeInput> inputs = recipeInputs(recipe);
    if (Job* pending = pendingJob(order.taskId)) {
      // Stock changes between ticks, so an open job has its shortfall worked out again. In other
      // states the job keeps the gates it already has.
      if (pending->state == JobState::Open) refreshGates(*pending, inputs);
      ++i;
      continue;
    }
    if (anyoneCovers(inputs)) placeJob(*station, recipe.jobType, order.taskId, recipe.craftTime, recipe.skill, inputs, occupied);
    ++i;
  }
  for (std::size_t i = 0; i < repairs_.size();) {
    const RepairOrder& order = repairs_[i];
    const Station* station = stations_.stationById(order.stationId);
    const Item* item = items_.byId(order.itemId);
    // A repair holds only while its item lies at the ordered station. If the item was moved or is
    // gone, the order and its task are dropped and the index stays put for the next entry.
    if (station == nullptr || item == nullptr || item->location.kind != LocationKind::Station ||
        item->location.id != order.stationId) {
      dropRepair(i);
      continue;
    }
    const ItemRecipe& recipe = item->info();
    queue_.ensureStandingTask(order.taskId, std::string(recipe.repairJobType));
    const std::vector<RecipeInput> inputs = repairInputs(*item);
    if (Job* pending = pendingJob(order.taskId)) {
      if (pending->state == JobState::Open) refreshGates(*pending, inputs);
      ++i;
      continue;
    }
    if (anyoneCovers(inputs)) {
      placeJob(*station, recipe.repairJobType, order.taskId, repairTime(*item), recipe.skill, inputs, occupied);
    }
    ++i;
  }
}

// The handler captures this keeper but no order; the order is found by task id when the job
// completes. The keeper must therefore outlive the jobs. A type that no recipe of this kind uses
// gives an empty handler.
Job::OnComplete StationCrafting::handlerFor(std::string_view type) {
  for (const ItemRecipe& r : recipesOf(kind())) {
    if (r.jobType == type) return [this](Job& job, Colonist& worker) { completeCraft(job, worker); };
    if (r.repairJobType == type) return [this](Job& job, Colonist& worker) { completeRepair(job, worker); };
  }
  return nullptr;
}

Tile StationCrafting::dropTile(const Station& station, const Colonist& worker) const {
  const Tile face = stationWorkingFace(station);
  // Bounds are tested before walkability, since the face of a station at the map's edge can lie
  // outside the map. The worker's own tile is the fallback.
  if (world_.inBounds(face.x, face.y) && isWalkable(world_, face.x, face.y)) return face;
  return worker.tile();
}

// Goods are spent before the success roll, and the roll and the quality both use the skill points
// as they were before the bonus. An order for 3 goes to 2, 1 and 0 over three successes, and is
// erased at 0.
void StationCrafting::completeCraft(Job& job, Colonist& worker) {
  if (!job.taskId) return;
  const auto it = std::find_if(orders_.begin(), orders_.end(), [&job](const CraftOrder& o) { return o.taskId == *job.taskId; });
  if (it == orders_.end() || it->remainingOutput <= 0) return;
  const Station* station = stations_.stationById(it->stationId);
  const ItemRecipe& recipe = recipesOf(kind())[it->recipe];
  const std::vector<RecipeInput> inputs = recipeInputs(recipe);
  // Goods seen when the job was placed may have been used since. Returning here spends nothing and
  // leaves the order as it was, so a later tick can place a new job.
  if (station == nullptr || !covered(inputs, &worker.carry)) return;
  consume(inputs, worker);
  double& points = worker.skills[static_cast<std::size_t>(recipe.skill)];
  // A failed roll loses the inputs; the order keeps its count and a new job follows.
  if (!(random_.next() < craftSuccessChance(recipe, tierOf(points)))) {
    changed();
    return;
  }
  const Quality quality = rollQuality(points, random_);
  items_.spawn(recipe.type, quality, std::nullopt, 0, worker.id, ItemLocation::ground(dropTile(*station, worker)));
  // The crafting bonus raises no skill-up notice.
  points += kCraftSkillBonus;
  it->remainingOutput -= 1;
  if (it->remainingOutput <= 0) {
    // The job being completed belongs to the task: it stops standing and "removeDone" drops it.
    if (Task* task = queue_.taskById(it->taskId)) task->standing = false;
    orders_.erase(it);
  }
  changed();
}

void StationCrafting::completeRepair(Job& job, Colonist& worker) {
  if (!job.taskId) return;
  const auto it = std::find_if(repairs_.begin(), repairs_.end(), [&job](const RepairOrder& o) { return o.taskId == *job.taskId; });
  if (it == repairs_.end()) return;
  const Station* station = stations_.stationById(it->stationId);
  Item* item = items_.byId(it->itemId);
  if (station == nullptr || item == nullptr || item->location.kind != LocationKind::Station ||
      item->location.id != station->id) {
    return;
  }
  // The inputs are worked out before the item changes, so the price is that of the item as it was
  // delivered, the same basis tick used for the job.
  const std::vector<RecipeInput> inputs = repairInputs(*item);
  if (!covered(inputs, &worker.carry)) return;
  consume(inputs, worker);
  // Must be read before the repair count rises; it is compared with the state afterwards, so the
  // callback fires only on the repair that crosses the limit.
  const bool wasRepairable = !isBeyondRepair(*item);
  item->repairs += 1;
  // Comes after the count is raised, so that the new durability is computed from an item that
  // already includes this repair.
  item->durability = currentMaximum(*item);
  item->location = ItemLocation::ground(dropTile(*station, worker));
  items_.noteChanged();
  worker.skills[static_cast<std::size_t>(item->info().skill)] += kCraftSkillBonus;
  if (Task* task = queue_.taskById(it->taskId)) task->standing = false;
  repairs_.erase(it);
  changed();
  // Runs last, when the item is on the ground and its repair order is gone, so the callback meets
  // a keeper that has finished its changes.
  if (wasRepairable && isBeyondRepair(*item) && onBeyondRepair_) onBeyondRepair_(*item, *station);
}

void StationCrafting::dumpCounters(JsonWriter& w) const {
  w.key("nextOrderId").number(nextOrderId_);
  w.key("nextRepairOrderId").number(nextRepairId_);
}

void StationCrafting::dumpLists(JsonWriter& w) const {
  w.key("orders").beginArray();
  for (const CraftOrder& o : orders_) {
    w.beginObject();
    w.key("id").number(o.id);
    w.key("stationId").number(o.stationId);
    // The recipe is saved by type name, not by its index, so a save does not depend on the order
    // of the recipe table.
    w.key(typeKey()).string(recipesOf(kind())[o.recipe].type);
    w.key("requestedOutput").number(o.requestedOutput);
    w.key("remainingOutput").number(o.remainingOutput);
    w.key("taskId").number(o.taskId);
    w.endObject();
  }
  w.endArray();
  w.key("repairOrders").beginArray();
  for (const RepairOrder& r : repairs_) {
    w.beginObject();
    w.key("id").number(r.id);
    w.key(itemKey()).number(r.itemId);
    w.key("stationId").number(r.stationId);
    w.key("taskId").number(r.taskId);
    w.key("label").string(r.label);
    w.endObject();
  }
  w.endArray();
}

// Starts from empty lists and counters of 1, which is also the result for a null record. Each
// entry is range checked and compared with the ones already read before it is added, and a
// violation throws GameError naming the entry's path.
void StationCrafting::restore(const JsonValue& record, std::string_view key) {
  orders_.clear();
  repairs_.clear();
  nextOrderId_ = 1;
  nextRepairId_ = 1;
  changed();
  if (record.isNull()) return;
  const std::string base(key);
  saved::object(record, base);
  // Highest task id the restored queue has given out. Saved orders may not name a task above it,
  // as that id could later go to an unrelated task.
  const double lastTask = queue_.nextTaskId() - 1;
  const auto checkTask = [this](double taskId, std::string_view jobType, const std::string& at) {
    // A task id that is not in the queue passes; only an existing task of another type is an
    // error.
    if (const Task* task = queue_.taskById(taskId); task != nullptr && task->type != jobType) {
      throw GameError("Invalid save: " + at + ".taskId names a task of another kind (" + task->type + ")");
    }
  };
  // Shared by both lists, so an order and a repair cannot claim the same task either.
  std::vector<double> taskIds;
  const auto claimTask = [&taskIds](double taskId, const std::string& at) {
    if (std::find(taskIds.begin(), taskIds.end(), taskId) != taskIds.end()) {
      throw GameError("Invalid save: " + at + ".taskId repeats task " + formatJsNumber(taskId));
    }
    taskIds.push_back(taskId);
  };
  double nextOrder = 1;
  if (const JsonValue* list = record.find("orders"); list != nullptr && !list->isNull()) {
    const std::vector<JsonValue>& entries = saved::array(*list, base + ".orders").items();
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const std::string at = base + ".orders[" + std::to_string(n) + "]";
      const JsonValue& entry = saved::object(entries[n], at);
      CraftOrder o;
      o.id = saved::wholeNumber(orMissing(entry.find("id")), at + ".id", 1, kMaxSafeInteger);
      o.stationId = saved::wholeNumber(orMissing(entry.find("stationId")), at + ".stationId", 1, kMaxSafeInteger);
      const JsonValue& type = orMissing(entry.find(typeKey()));
      const std::optional<std::size_t> recipe = type.isString() ? recipeIndex(kind(), type.string()) : std::nullopt;
      if (!recipe) throw GameError("Invalid save: " + at + "." + typeKey() + " must be a known recipe");
      o.recipe = *recipe;
      o.requestedOutput = saved::wholeNumber(orMissing(entry.find("requestedOutput")), at + ".requestedOutput", 1, kMaxSafeInteger);
      // At least 1, because completeCraft erases an order when it reaches 0, and at most the
      // requested output.
      o.remainingOutput = saved::wholeNumber(orMissing(entry.find("remainingOutput")), at + ".remainingOutput", 1, o.requestedOutput);
      o.taskId = saved::wholeNumber(orMissing(entry.find("taskId")), at + ".taskId", 1, lastTask);
      checkTask(o.taskId, recipesOf(kind())[o.recipe].jobType, at);
      claimTask(o.taskId, at);
      for (const CraftOrder& other : orders_) {
        if (other.id == o.id) throw GameError("Invalid save: " + at + ".id repeats order " + formatJsNumber(o.id));
      }
      nextOrder = jsMax(nextOrder, o.id + 1);
      orders_.push_back(o);
    }
  }
  double nextRepair = 1;
  if (const JsonValue* list = record.find("repairOrders"); list != nullptr && !list->isNull()) {
    const std::vector<JsonValue>& entries = saved::array(*list, base + ".repairOrders").items();
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const std::string at = base + ".repairOrders[" + std::to_string(n) + "]";
      const JsonValue& entry = saved::object(entries[n], at);
      RepairOrder r;
      r.id = saved::wholeNumber(orMissing(entry.find("id")), at + ".id", 1, kMaxSafeInteger);
      r.itemId = saved::wholeNumber(orMissing(entry.find(itemKey())), at + "." + itemKey(), 1, kMaxSafeInteger);
      r.stationId = saved::wholeNumber(orMissing(entry.find("stationId")), at + ".stationId", 1, kMaxSafeInteger);
      r.taskId = saved::wholeNumber(orMissing(entry.find("taskId")), at + ".taskId", 1, lastTask);
      const Item* item = items_.byId(r.itemId);
      // The expected job type comes from the item, so the check is skipped when the item no longer
      // exists.
      if (item != nullptr) checkTask(r.taskId, item->info().repairJobType, at);
      claimTask(r.taskId, at);
      const JsonValue& label = orMissing(entry.find("label"));
      // A label is cut to 64 bytes; a missing one, or one that is not a string, gets a general
      // text by kind.
      r.label = label.isString() ? label.string().substr(0, 64)
                                 : std::string(kind() == ItemKind::Weapon ? "Repair weapon" : "Repair tool");
      for (const RepairOrder& other : repairs_) {
        if (other.id == r.id) throw GameError("Invalid save: " + at + ".id repeats repair order " + formatJsNumber(r.id));
        if (other.itemId == r.itemId) throw GameError("Invalid save: " + at + " repeats a repair of the same item");
      }
      nextRepair = jsMax(nextRepair, r.id + 1);
      repairs_.push_back(r);
    }
  }
  if (const JsonValue* c = record.find("nextOrderId"); c != nullptr && !c->isNull()) {
    // The larger value wins. With order ids 3 and 7 and a saved counter of 5 the next id is 8, so
    // a counter that is too low cannot hand out an id in use.
    nextOrder = jsMax(nextOrder, saved::wholeNumber(*c, base + ".nextOrderId", 1, kMaxSafeInteger));
  }
  if (const JsonValue* c = record.find("nextRepairOrderId"); c != nullptr && !c->isNull()) {
    nextRepair = jsMax(nextRepair, saved::wholeNumber(*c, base + ".nextRepairOrderId", 1, kMaxSafeInteger));
  }
  nextOrderId_ = nextOrder;
  nextRepairId_ = nextRepair;
}

}  // namespace kelmarn
