#pragma once
// A resource store: material counters and food kept in cohorts by age, with a capacity in units (a
// storage zone's tiles × 25) or none (the food inside a colonist's carry). Food spoils by age: the
// perishable foods turn "spoiling" at 2 days and are gone at 4, aged at the store's decay factor (the
// season's, halved under a roof, 0 in winter). Grain never ages.
//
// The carry is the colonist's load: its own material counters and an unlimited store for food, limited
// by weight only through loadIntoCarry (25 weight, full with less than 3 free).

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/economy/goods.h"

namespace kelmarn {

class JsonWriter;

enum class FoodStage : std::uint8_t { Fresh = 0, Spoiling };
std::string_view foodStageName(FoodStage stage) noexcept;

struct FoodCohort {
  Good type = Good::Berries;
  double amount = 0;
  double ageDays = 0;
  FoodStage stage = FoodStage::Fresh;
};

struct FoodBreakdown {
  double total = 0;
  double fresh = 0;
  double spoiling = 0;
};

inline constexpr double kDefaultDayLength = 300;
inline constexpr double kUnitsPerStockpileTile = 25;

class ResourceStore {
 public:
  using DecayFactor = std::function<double()>;

  // capacity: nullopt for unlimited.
  ResourceStore(DecayFactor decay, std::optional<double> capacity, double dayLength = kDefaultDayLength)
      : decay_(std::move(decay)), capacity_(capacity), dayLength_(dayLength) {}

  double addMaterial(Good material, double n);
  double takeMaterial(Good material, double n);
  double material(Good material) const noexcept { return materials_[materialIndex(material)]; }
  // Throws GameError "addFood: unknown food type \"…\"" for a non-food.
  double addFood(Good type, double n);
  double addFood(std::string_view type, double n);
  double addCohort(Good type, double amount, double ageDays = 0, FoodStage stage = FoodStage::Fresh);
  double addCohort(std::string_view type, double amount, double ageDays = 0, FoodStage stage = FoodStage::Fresh);
  // Food: spoiling before fresh, then oldest first. Materials: simply taken. n is floored.
  double discard(Good type, double n);
  void creditGathered(double n) noexcept {
    if (n > 0) gathered_ += n;
  }
  // The stage of the unit eaten, or nullopt when there is no food.
  std::optional<FoodStage> takeMeal();
  void tick(double dt);

  double food() const noexcept;
  double foodOf(Good type) const noexcept;
  double amountOf(Good g) const noexcept { return isFood(g) ? foodOf(g) : material(g); }
  double gathered() const noexcept { return gathered_; }
  FoodBreakdown breakdown(Good type) const noexcept;
  const std::vector<FoodCohort>& foodCohorts() const noexcept { return cohorts_; }
  double totalWeight() const noexcept;
  double storedUnits() const noexcept;
  std::optional<double> capacity() const noexcept { return capacity_; }
  void setCapacity(std::optional<double> capacity) noexcept { capacity_ = capacity; }
  double remainingCapacity() const noexcept;
  void setDecayFactor(DecayFactor decay) { decay_ = std::move(decay); }

  // Moves everything from another store in (a merge of zones): cohorts, materials and gathered, whatever
  // the room.
  void absorb(const ResourceStore& other);

  void reset();
  // The store's record {gathered, wood, stone, ore, timber, stoneBlock, thatch, cohorts}; extraMaterials
  // replaces the material counters (a carry writes its own counts).
  void dump(JsonWriter& writer, const std::array<double, kGoodMaterialCount>* materials = nullptr) const;
  // Checks the record (a GameError naming `path` on a bad value); floors and clamps counts at 0.
  void restore(const JsonValue& record, std::string_view path);

  std::array<double, kGoodMaterialCount>& materialsForCarry() noexcept { return materials_; }
  std::vector<FoodCohort>& cohortsForDeposit() noexcept { return cohorts_; }

 private:
  double room(double n) const noexcept;

  DecayFactor decay_;
  std::optional<double> capacity_;
  double dayLength_;
  double gathered_ = 0;
  std::array<double, kGoodMaterialCount> materials_{};
  std::vector<FoodCohort> cohorts_;
};

// A colonist's load: material counters of its own and a food store without limit.
class Carry {
 public:
  explicit Carry(ResourceStore::DecayFactor decay) : food_(std::move(decay), std::nullopt) {}

  double addMaterial(Good material, double n) noexcept;
  double takeMaterial(Good material, double n) noexcept;
  double material(Good material) const noexcept { return materials_[materialIndex(material)]; }
  double addFood(Good type, double n) { return food_.addFood(type, n); }
  std::optional<FoodStage> takeMeal() { return food_.takeMeal(); }
  void empty();
  void tick(double dt) { food_.tick(dt); }

  // Food units carried (materials not counted).
  double total() const noexcept { return food_.food(); }
  double amountOf(Good g) const noexcept { return isFood(g) ? food_.foodOf(g) : material(g); }
  double weight() const noexcept;
  double freeWeight() const noexcept { return kCarryWeightLimit - weight(); }
  bool isFull() const noexcept { return freeWeight() < kHeaviestFoodUnit; }
  bool isEmpty() const noexcept { return weight() <= 0; }

  ResourceStore& food() noexcept { return food_; }
  const ResourceStore& food() const noexcept { return food_; }
  std::array<double, kGoodMaterialCount>& materials() noexcept { return materials_; }

  void dump(JsonWriter& writer) const { food_.dump(writer, &materials_); }
  void restore(const JsonValue& record, std::string_view path);

 private:
  ResourceStore food_;
  std::array<double, kGoodMaterialCount> materials_{};
};

// Loads up to n units of a good into a carry: min(n, floor(free weight / unit weight)), never negative.
// Food enters as fresh. Returns the units loaded.
double loadIntoCarry(Carry& carry, Good good, double n);

// Moves a carry into a store: every carried cohort in order (age and stage kept), then the materials in
// canonical order, each limited by the room left. Leftovers stay in the carry. Returns the units moved.
double depositFrom(ResourceStore& store, Carry& carry);

// The season's spoilage speed: spring 0.7, summer 1, fall 0.5, winter 0.
double seasonDecayFactor(int seasonIndex) noexcept;

}  // namespace kelmarn
