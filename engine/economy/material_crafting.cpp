#include "engine/economy/material_crafting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/colonists/spots.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

constexpr double kMaxSafeInteger = 9007199254740991.0;
constexpr double kCraftSeconds = 30;

// Timber rolled per unit of wood, by carpentry tier: beginner, novice, skilled, master.
constexpr std::array<std::array<double, 2>, 4> kTimberRange = {{{1, 2}, {1, 3}, {2, 3}, {3, 4}}};

const JsonValue& orMissing(const JsonValue* v) {
  static const JsonValue kMissing;
  return v != nullptr ? *v : kMissing;
}

double unitWeight(Good g) noexcept { return goodInfo(g).unitWeight; }

}  // namespace

std::optional<MaterialRecipe> materialRecipeFromKey(std::string_view key) noexcept {
  for (std::size_t i = 0; i < kMaterialRecipes.size(); ++i) {
    if (kMaterialRecipes[i].key == key) return static_cast<MaterialRecipe>(i);
  }
  return std::nullopt;
}

double rollTimber(double carpentryPoints, SeededRandom& random) {
  const auto& [low, high] = kTimberRange[static_cast<std::size_t>(tierOf(carpentryPoints))];
  const double chance = jsMin(0.85, carpentryPoints / 3000);
  double out = low;
  for (double step = 0; step < high - low; ++step) {
    if (random.next() > 1 - chance) out += 1;
  }
  return out;
}

MaterialCrafting::MaterialCrafting(JobQueue& queue, Storage& storage, std::vector<Colonist>& colonists,
                                   SeededRandom& random, OrderChange onOrderChange)
    : queue_(queue), storage_(storage), colonists_(colonists), random_(random),
      onOrderChange_(std::move(onOrderChange)) {}

void MaterialCrafting::changed() {
  version_ += 1;
  if (onOrderChange_) onOrderChange_();
}

const MaterialOrder* MaterialCrafting::addOrder(std::string_view recipeKey, double count) {
  const std::optional<MaterialRecipe> recipe = materialRecipeFromKey(recipeKey);
  // A count that is not a number would pass "below 1" and be stored; it is refused like one below 1.
  if (!recipe || !std::isfinite(count) || count < 1 || count > kMaxSafeInteger) return nullptr;
  const Task& task = queue_.addTask(std::string(recipeInfo(*recipe).jobType), true);
  MaterialOrder order;
  order.id = nextOrderId_++;
  order.recipe = *recipe;
  order.requestedOutput = std::floor(count);
  order.remainingOutput = order.requestedOutput;
  order.taskId = task.id;
  orders_.push_back(order);
  changed();
  return &orders_.back();
}

bool MaterialCrafting::cancelOrder(double id) {
  const auto it = std::find_if(orders_.begin(), orders_.end(), [id](const MaterialOrder& o) { return o.id == id; });
  if (it == orders_.end()) return false;
  const double taskId = it->taskId;
  orders_.erase(it);
  // Removing the task releases every colonist holding one of its jobs first (the queue's release hook).
  queue_.removeTask(taskId);
  changed();
  return true;
}

const MaterialOrder* MaterialCrafting::orderById(double id) const noexcept {
  for (const MaterialOrder& o : orders_) {
    if (o.id == id) return &o;
  }
  return nullptr;
}

MaterialOrder* MaterialCrafting::orderForTask(double taskId) noexcept {
  for (MaterialOrder& o : orders_) {
    if (o.taskId == taskId) return &o;
  }
  return nullptr;
}

bool MaterialCrafting::batchFeasible(MaterialRecipe r, const Carry* carry, std::optional<Tile> origin) {
  const MaterialRecipeInfo& recipe = recipeInfo(r);
  const double carried = carry != nullptr ? carry->amountOf(recipe.input) : 0;
  const double stored = storage_.amountOf(recipe.input);
  if (carried + stored < recipe.inputPerBatch) return false;
  const double fromCarry = jsMin(carried, recipe.inputPerBatch);
  const double fromStorage = recipe.inputPerBatch - fromCarry;
  double room = 0;
  if (const StorageZone* zone = storage_.nearestAcceptingZone(origin, recipe.output)) room += zone->store.remainingCapacity();
  if (fromStorage > 0) {
    // Input taken out of a zone that also takes the output frees its units for it.
    const StorageZone* source = storage_.nearestZoneWith(origin, recipe.input);
    if (source != nullptr && source->accepts(recipe.output)) room += fromStorage;
  }
  if (carry != nullptr) {
    room += std::floor((carry->freeWeight() + fromCarry * unitWeight(recipe.input)) / unitWeight(recipe.output));
  }
  return room >= (carry != nullptr ? 1 : recipe.batchOutputMax);
}

void MaterialCrafting::refreshGates(Job& job, const MaterialRecipeInfo& recipe) {
  job.claimableWhenFull = true;
  const double stored = storage_.amountOf(recipe.input);
  if (stored < recipe.inputPerBatch) {
    job.carriedInputs = std::vector<CarriedInput>{{recipe.input, recipe.inputPerBatch - stored}};
  } else {
    job.carriedInputs.reset();
  }
}

void MaterialCrafting::placeJob(MaterialOrder& order) {
  const MaterialRecipeInfo& recipe = recipeInfo(order.recipe);
  const auto& zones = storage_.zones();
  // No stockpile left (the player destroyed them all): there is no stand tile, so no job.
  if (zones.empty() || zones.front()->tiles.empty()) return;
  const StorageZone* site = nullptr;
  for (const auto& z : zones) {
    if (!z->tiles.empty() && z->accepts(recipe.output) && z->store.remainingCapacity() >= 1) {
      site = z.get();
      break;
    }
  }
  for (const auto& z : zones) {
    if (site != nullptr) break;
    if (!z->tiles.empty() && z->store.amountOf(recipe.input) > 0) site = z.get();
  }
  if (site == nullptr) site = zones.front().get();
  // Besides the tiles other colonists stand on or walk to, tiles that already carry a job are avoided: the
  // queue keeps one active job per tile, so an order whose job nobody can claim would otherwise hold the
  // stand tile every other order picks, and none of them would ever get a job.
  TileKeys occupied = occupiedTileKeys(colonists_, nullptr);
  for (const Job& j : queue_.jobs()) {
    if (j.state != JobState::Done) occupied.insert({j.target.x, j.target.y});
  }
  NewJob job;
  job.type = std::string(recipe.jobType);
  job.target = storage_.standTileIn(*site, occupied);
  job.workDuration = kCraftSeconds;
  job.taskId = order.taskId;
  job.skill = recipe.skill;
  job.claimableWhenFull = true;
  job.onComplete = handlerFor(recipe.jobType);
  if (Job* added = queue_.addJob(std::move(job))) refreshGates(*added, recipe);
}

void MaterialCrafting::tick() {
  for (MaterialOrder& order : orders_) {
    if (order.remainingOutput <= 0) continue;
    const MaterialRecipeInfo& recipe = recipeInfo(order.recipe);
    queue_.ensureStandingTask(order.taskId, std::string(recipe.jobType));
    Job* pending = nullptr;
    for (Job& j : queue_.jobs()) {
      if (j.taskId == order.taskId && j.state != JobState::Done) {
        pending = &j;
        break;
      }
    }
    if (pending != nullptr) {
      if (pending->state == JobState::Open) refreshGates(*pending, recipe);
      continue;
    }
    bool feasible = batchFeasible(order.recipe, nullptr, std::nullopt);
    for (const Colonist& c : colonists_) {
      if (feasible) break;
      feasible = batchFeasible(order.recipe, &c.carry, c.tile());
    }
    if (feasible) placeJob(order);
  }
}

Job::OnComplete MaterialCrafting::handlerFor(std::string_view type) {
  for (const MaterialRecipeInfo& recipe : kMaterialRecipes) {
    if (recipe.jobType == type) return [this](Job& job, Colonist& worker) { completeCraft(job, worker); };
  }
  return nullptr;
}

void MaterialCrafting::completeCraft(Job& job, Colonist& worker) {
  MaterialOrder* order = job.taskId ? orderForTask(*job.taskId) : nullptr;
  if (order == nullptr || order->remainingOutput <= 0) return;
  const MaterialRecipeInfo& recipe = recipeInfo(order->recipe);
  const Tile origin = worker.tile();
  Carry& carry = worker.carry;
  // An empty carry holds 8 wood or stone: up to 8 timber batches, or 2 batches of 3 stone.
  const double batchLimit =
      std::floor((carry.amountOf(recipe.input) + std::floor(carry.freeWeight() / unitWeight(recipe.input))) /
                 recipe.inputPerBatch);
  double produced = 0;
  for (double batches = 0; batches < batchLimit && produced < order->remainingOutput &&
                           batchFeasible(order->recipe, &carry, origin);
       ++batches) {
    double needed = recipe.inputPerBatch - carry.takeMaterial(recipe.input, recipe.inputPerBatch);
    while (needed > 0) {
      StorageZone* source = storage_.nearestZoneWith(origin, recipe.input);
      if (source == nullptr) break;
      needed -= source->store.takeMaterial(recipe.input, needed);
    }
    if (needed > 0) {
      // The rest of the input lies out of reach: what was taken stays with the worker, and the batch is off.
      carry.addMaterial(recipe.input, recipe.inputPerBatch - needed);
      break;
    }
    double left = order->recipe == MaterialRecipe::Timber ? rollTimber(worker.skills[static_cast<std::size_t>(recipe.skill)], random_) : 1;
    produced += left;
    while (left > 0) {
      StorageZone* zone = storage_.nearestAcceptingZone(origin, recipe.output);
      if (zone == nullptr) break;
      const double stored = zone->store.addMaterial(recipe.output, left);
      if (stored <= 0) break;
      left -= stored;
    }
    left -= loadIntoCarry(carry, recipe.output, left);
    // Nothing made is lost: what no zone and no free weight takes is carried regardless.
    if (left > 0) carry.addMaterial(recipe.output, left);
  }
  order->remainingOutput -= produced;
  if (order->remainingOutput <= 0) {
    // The job being completed belongs to the task, so the task is not removed under it: it stops standing
    // and the step's "removeDone" drops it with its done job, before anyone can see it.
    if (Task* task = queue_.taskById(order->taskId)) task->standing = false;
    const double id = order->id;
    std::erase_if(orders_, [id](const MaterialOrder& o) { return o.id == id; });
  }
  changed();
}

void MaterialCrafting::dump(JsonWriter& writer) const {
  writer.beginObject();
  writer.key("nextOrderId").number(nextOrderId_);
  writer.key("orders").beginArray();
  for (const MaterialOrder& o : orders_) {
    writer.beginObject();
    writer.key("id").number(o.id);
    writer.key("recipeKey").string(recipeInfo(o.recipe).key);
    writer.key("requestedOutput").number(o.requestedOutput);
    writer.key("remainingOutput").number(o.remainingOutput);
    writer.key("taskId").number(o.taskId);
    writer.endObject();
  }
  writer.endArray();
  writer.endObject();
}

void MaterialCrafting::restore(const JsonValue& record) {
  orders_.clear();
  nextOrderId_ = 1;
  if (record.isNull()) return;
  saved::object(record, "crafting");
  std::vector<MaterialOrder> orders;
  if (const JsonValue* list = record.find("orders"); list != nullptr && !list->isNull()) {
    const JsonValue& items = saved::array(*list, "crafting.orders");
    for (std::size_t i = 0; i < items.items().size(); ++i) {
      const std::string at = "crafting.orders[" + std::to_string(i) + "]";
      const JsonValue& item = saved::object(items.items()[i], at);
      MaterialOrder o;
      o.id = saved::wholeNumber(orMissing(item.find("id")), at + ".id", 1, kMaxSafeInteger);
      const JsonValue& key = orMissing(item.find("recipeKey"));
      const std::optional<MaterialRecipe> recipe =
          key.isString() ? materialRecipeFromKey(key.string()) : std::nullopt;
      if (!recipe) throw GameError("Invalid save: " + at + ".recipeKey must be \"TIMBER\" or \"BLOCK\"");
      o.recipe = *recipe;
      o.requestedOutput = saved::wholeNumber(orMissing(item.find("requestedOutput")), at + ".requestedOutput", 1, kMaxSafeInteger);
      o.remainingOutput =
          saved::wholeNumber(orMissing(item.find("remainingOutput")), at + ".remainingOutput", 1, o.requestedOutput);
      o.taskId = saved::wholeNumber(orMissing(item.find("taskId")), at + ".taskId", 1, queue_.nextTaskId() - 1);
      const std::string_view jobType = recipeInfo(o.recipe).jobType;
      if (const Task* task = queue_.taskById(o.taskId); task != nullptr && task->type != jobType) {
        throw GameError("Invalid save: " + at + ".taskId names a task of another kind (" + task->type + ")");
      }
      for (const MaterialOrder& other : orders) {
        if (other.id == o.id) throw GameError("Invalid save: " + at + ".id repeats order " + formatJsNumber(o.id));
        if (other.taskId == o.taskId) throw GameError("Invalid save: " + at + ".taskId repeats task " + formatJsNumber(o.taskId));
      }
      orders.push_back(o);
    }
  }
  double next = 1;
  for (const MaterialOrder& o : orders) next = jsMax(next, o.id + 1);
  // A counter at or below an order id in use is raised above it, as the queue's counters are.
  if (const JsonValue* counter = record.find("nextOrderId"); counter != nullptr && !counter->isNull()) {
    next = jsMax(next, saved::wholeNumber(*counter, "crafting.nextOrderId", 1, kMaxSafeInteger));
  }
  orders_ = std::move(orders);
  nextOrderId_ = next;
}

}  // namespace kelmarn
