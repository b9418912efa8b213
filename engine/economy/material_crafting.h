#pragma once
// Material crafting: the player's orders for timber and stone blocks, worked at a stockpile rather than
// at a station. Owns the orders and their id counter (saved as {nextOrderId, orders}); each order keeps a
// standing task in the job queue and has at most one job not done at a time, placed on a stand tile of a
// stockpile. Reads and changes the storage zones and the worker's carry; draws from the session generator
// only for timber, one draw per step of the worker's tier range (also when the chance is 0).
//
// Feasibility of one batch: storage alone has no origin (the first zone passing each test); a colonist's
// carry is judged from its tile. With no storage zone at all no job is placed: there is no stand tile.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/core/random.h"
#include "engine/economy/goods.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/storage.h"

namespace kelmarn {

class JsonWriter;

enum class MaterialRecipe : std::uint8_t { Timber = 0, Block };

struct MaterialRecipeInfo {
  // The key the craft menu and saves use.
  std::string_view key;
  std::string_view jobType;
  Good input;
  double inputPerBatch;
  Good output;
  Skill skill;
  // Room a batch needs when no carry is involved: timber's highest roll, one block.
  double batchOutputMax;
};

inline constexpr std::array<MaterialRecipeInfo, 2> kMaterialRecipes = {{
    {"TIMBER", "craft-timber", Good::Wood, 1, Good::Timber, Skill::Carpentry, 4},
    {"BLOCK", "craft-block", Good::Stone, 3, Good::StoneBlock, Skill::Masonry, 1},
}};

constexpr const MaterialRecipeInfo& recipeInfo(MaterialRecipe r) noexcept { return kMaterialRecipes[static_cast<std::size_t>(r)]; }
std::optional<MaterialRecipe> materialRecipeFromKey(std::string_view key) noexcept;

struct MaterialOrder {
  double id = 0;
  MaterialRecipe recipe = MaterialRecipe::Timber;
  double requestedOutput = 0;
  double remainingOutput = 0;
  double taskId = 0;
};

// Timber from one unit of wood by carpentry points: the tier's range [low, high], then one draw per step
// of (high − low), each adding 1 when the draw is strictly above 1 − min(0.85, points / 3000).
double rollTimber(double carpentryPoints, SeededRandom& random);

class MaterialCrafting {
 public:
  using OrderChange = std::function<void()>;

  MaterialCrafting(JobQueue& queue, Storage& storage, std::vector<Colonist>& colonists, SeededRandom& random,
                   OrderChange onOrderChange);

  // Null for an unknown recipe or a count below 1 or not finite; otherwise the order (floored count) with
  // its standing task.
  const MaterialOrder* addOrder(std::string_view recipeKey, double count);
  // Releases the workers, removes the task and forgets the order. False for an unknown id.
  bool cancelOrder(double id);
  // Each step: keeps each order's standing task, refreshes the claim gates of its open job, or places a job
  // when a batch can be fed.
  void tick();
  Job::OnComplete handlerFor(std::string_view type);
  void completeCraft(Job& job, Colonist& worker);

  // Whether one batch can be fed and stored, from a worker's carry at an origin or from storage alone.
  bool batchFeasible(MaterialRecipe recipe, const Carry* carry, std::optional<Tile> origin);

  const std::vector<MaterialOrder>& orders() const noexcept { return orders_; }
  const MaterialOrder* orderById(double id) const noexcept;
  // Rises whenever an order is added, worked, finished or cancelled, so the page reads the orders again.
  double version() const noexcept { return version_; }

  // {nextOrderId, orders: [{id, recipeKey, requestedOutput, remainingOutput, taskId}]}.
  void dump(JsonWriter& writer) const;
  // Checks every order against the restored queue: whole ids and counts, known recipes, a task id handed
  // out by the queue and naming no task of another kind, nothing repeated. A counter below an id in use
  // is raised above it.
  void restore(const JsonValue& record);

 private:
  MaterialOrder* orderForTask(double taskId) noexcept;
  void refreshGates(Job& job, const MaterialRecipeInfo& recipe);
  void placeJob(MaterialOrder& order);
  void changed();

  JobQueue& queue_;
  Storage& storage_;
  std::vector<Colonist>& colonists_;
  SeededRandom& random_;
  OrderChange onOrderChange_;
  std::vector<MaterialOrder> orders_;
  double nextOrderId_ = 1;
  double version_ = 1;
};

}  // namespace kelmarn
