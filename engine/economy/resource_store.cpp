/*
 * Holds goods as plain material counters and as food cohorts that share a type, age and stage.
 * addMaterial, addFood and addCohort first cut the amount to the free room, while absorb and
 * restore write past it. Time passes only through tick, which ages perishable cohorts and drops
 * the oldest; takeMeal and discard each draw food down in an order of their own. A carry wraps an
 * unlimited store for food beside its own material counters, and loadIntoCarry and depositFrom
 * fill and unload it. Less may move than was asked, so callers need the returned amounts.
 */
#include "engine/economy/resource_store.h"

#include <algorithm>
#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// Ages count days scaled by the decay factor: at a steady 0.5, food turns after 4 day lengths and
// is gone after 8.
constexpr double kSpoilingAgeDays = 2;
constexpr double kGoneAgeDays = 4;
constexpr double kJoinAgeDays = 1;
// Counts in a save above this are spoilt records, not goods.
constexpr double kMaxSavedCount = 1e12;

std::string quotedKey(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The key of a material fails here just like an unknown key; the operation name only serves the
// message.
Good checkedFood(std::string_view operation, std::string_view type) {
  const std::optional<Good> good = goodFromKey(type);
  if (!good || !isFood(*good)) throw GameError(std::string(operation) + ": unknown food type " + quotedKey(type));
  return *good;
}

// Lenient on purpose of loading: a missing, non-numeric or non-finite value reads as 0 instead of
// throwing, 7.9 becomes 7, and -3 becomes 0.
double savedCount(const JsonValue* value) {
  if (value == nullptr || !value->isNumber() || !std::isfinite(value->number())) return 0;
  const double n = std::floor(value->number());
  return n < 0 ? 0 : (n > kMaxSavedCount ? kMaxSavedCount : n);
}

// The lowest rank is eaten first: perishables before lasting food, and spoiling before fresh
// within each, so food that would be lost goes first.
int mealRank(const FoodCohort& c) noexcept {
  const bool perishable = goodInfo(c.type).perishable;
  if (perishable) return c.stage == FoodStage::Spoiling ? 0 : 1;
  return c.stage == FoodStage::Spoiling ? 2 : 3;
}

}  // namespace

std::string_view foodStageName(FoodStage stage) noexcept { return stage == FoodStage::Spoiling ? "spoiling" : "fresh"; }

double seasonDecayFactor(int seasonIndex) noexcept {
  constexpr std::array<double, 4> factors = {0.7, 1, 0.5, 0};
  return seasonIndex >= 0 && seasonIndex < 4 ? factors[static_cast<std::size_t>(seasonIndex)] : 1;
}

double ResourceStore::room(double n) const noexcept {
  // Written as a negation so that NaN is refused along with zero and negatives.
  if (!(n > 0)) return 0;
  if (!capacity_) return n;
  // Only the free room is floored: with 2.5 units free, a request for 4 gets 2, but one for 1.5
  // passes unchanged.
  const double free = std::floor(remainingCapacity());
  return n < free ? n : free;
}

double ResourceStore::addMaterial(Good m, double n) {
  // Floored before the room is applied, so whole units enter: 3.9 stores at most 3, and 0.9 stores
  // nothing.
  const double stored = room(std::floor(n));
  if (stored <= 0) return 0;
  materials_[materialIndex(m)] += stored;
  return stored;
}

double ResourceStore::takeMaterial(Good m, double n) {
  double& held = materials_[materialIndex(m)];
  // A request below the held amount is floored, so 2.5 out of 5 takes 2; a larger one takes all
  // that is held.
  const double taken = n > 0 ? (n < held ? std::floor(n) : held) : 0;
  held -= taken;
  return taken;
}

double ResourceStore::addFood(std::string_view type, double n) { return addFood(checkedFood("addFood", type), n); }

double ResourceStore::addFood(Good type, double n) {
  if (!isFood(type)) throw GameError("addFood: unknown food type " + quotedKey(goodKey(type)));
  const double stored = room(n);
  if (stored <= 0) return 0;
  // Counts what was stored, not what was offered. addCohort leaves this total alone, so food moved
  // between stores is not counted as gathered again.
  gathered_ += stored;
  for (FoodCohort& c : cohorts_) {
    // New units take on the age of the cohort they join: 3 added to 5 at age 0.6 make 8 at 0.6.
    // From age 1 on, a new cohort is started instead.
    if (c.type == type && c.stage == FoodStage::Fresh && c.ageDays < kJoinAgeDays) {
      c.amount += stored;
      return stored;
    }
  }
  cohorts_.push_back(FoodCohort{type, stored, 0, FoodStage::Fresh});
  return stored;
}

double ResourceStore::addCohort(std::string_view type, double amount, double ageDays, FoodStage stage) {
  return addCohort(checkedFood("addCohort", type), amount, ageDays, stage);
}

double ResourceStore::addCohort(Good type, double amount, double ageDays, FoodStage stage) {
  if (!isFood(type)) throw GameError("addCohort: unknown food type " + quotedKey(goodKey(type)));
  const double stored = room(amount);
  if (stored <= 0) return 0;
  for (FoodCohort& c : cohorts_) {
    // Joins only on an exactly equal age and stage, so no unit grows older or younger by being
    // moved.
    if (c.type == type && c.stage == stage && c.ageDays == ageDays) {
      c.amount += stored;
      return stored;
    }
  }
  cohorts_.push_back(FoodCohort{type, stored, ageDays, stage});
  return stored;
}

double ResourceStore::discard(Good type, double n) {
  const double wanted = std::floor(n);
  if (!(wanted > 0)) return 0;
  if (!isFood(type)) return takeMaterial(type, wanted);
  // Spoiling before fresh, then oldest first; a stable order over the cohorts' indices.
  std::vector<std::size_t> order;
  // Only indices are sorted, so the cohorts keep their own order, which settles ties in takeMeal.
  for (std::size_t i = 0; i < cohorts_.size(); ++i) {
    if (cohorts_[i].type == type) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    const FoodCohort& ca = cohorts_[a];
    const FoodCohort& cb = cohorts_[b];
    if (ca.stage != cb.stage) return ca.stage == FoodStage::Spoiling;
    return ca.ageDays > cb.ageDays;
  });
  double removed = 0;
  for (const std::size_t i : order) {
    if (removed >= wanted) break;
    // Wanting 5 from 2 spoiling and 4 fresh takes 2, then 3, and leaves 1 fresh.
    const double take = cohorts_[i].amount < wanted - removed ? cohorts_[i].amount : wanted - removed;
    cohorts_[i].amount -= take;
    removed += take;
  }
  // Emptied cohorts go only after the loop, since erasing earlier would shift the indices held in
  // order.
  std::erase_if(cohorts_, [](const FoodCohort& c) { return c.amount <= 0; });
  return removed;
}

std::optional<FoodStage> ResourceStore::takeMeal() {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < cohorts_.size(); ++i) {
    // A restored cohort may hold 0 units, so it has to be passed over here.
    if (cohorts_[i].amount <= 0) continue;
    // The strict comparison keeps the earliest cohort among those of equal rank; age plays no
    // part.
    if (!best || mealRank(cohorts_[i]) < mealRank(cohorts_[*best])) best = i;
  }
  if (!best) return std::nullopt;
  // Copied first, because the erase below may remove this cohort.
  const FoodStage stage = cohorts_[*best].stage;
  cohorts_[*best].amount -= 1;
  if (cohorts_[*best].amount <= 0) cohorts_.erase(cohorts_.begin() + static_cast<std::ptrdiff_t>(*best));
  return stage;
}

void ResourceStore::tick(double dt) {
  if (cohorts_.empty()) return;
  // dt is in the same unit as the day length: with 300 to a day, a dt of 30 at factor 0.5 adds
  // 0.05 days. An unset decay function counts as 1.
  const double step = dt / dayLength_ * (decay_ ? decay_() : 1);
  // At factor 0 the removal below is skipped too, so even a cohort past the age limit stays until
  // a tick with a positive step.
  if (!(step > 0)) return;
  for (FoodCohort& c : cohorts_) {
    if (!goodInfo(c.type).perishable) continue;
    c.ageDays += step;
    // The stage only moves towards spoiling, so a cohort added as spoiling at a low age stays that
    // way.
    if (c.stage == FoodStage::Fresh && c.ageDays >= kSpoilingAgeDays) c.stage = FoodStage::Spoiling;
  }
  std::erase_if(cohorts_, [](const FoodCohort& c) { return goodInfo(c.type).perishable && c.ageDays >= kGoneAgeDays; });
}

double ResourceStore::food() const noexcept {
  double sum = 0;
  for (const FoodCohort& c : cohorts_) sum += c.amount;
  return sum;
}

double ResourceStore::foodOf(Good type) const noexcept {
  double sum = 0;
  for (const FoodCohort& c : cohorts_) {
    if (c.type == type) sum += c.amount;
  }
  return sum;
}

FoodBreakdown ResourceStore::breakdown(Good type) const noexcept {
  FoodBreakdown b;
  for (const FoodCohort& c : cohorts_) {
    if (c.type != type) continue;
    b.total += c.amount;
    (c.stage == FoodStage::Fresh ? b.fresh : b.spoiling) += c.amount;
  }
  return b;
}

double ResourceStore::totalWeight() const noexcept {
  double w = 0;
  for (const FoodCohort& c : cohorts_) w += c.amount * goodInfo(c.type).unitWeight;
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) w += materials_[i] * goodInfo(materialAt(i)).unitWeight;
  return w;
}

// Capacity is measured against this count, in which a unit of any good takes the same room
// whatever it weighs.
double ResourceStore::storedUnits() const noexcept {
  double units = food();
  for (const double m : materials_) units += m;
  return units;
}

double ResourceStore::remainingCapacity() const noexcept {
  if (!capacity_) return kInfinity;
  const double left = *capacity_ - storedUnits();
  // absorb, restore or a lowered capacity can leave the store overfull; that reads as no room, not
  // as a negative amount.
  return left > 0 ? left : 0;
}

void ResourceStore::absorb(const ResourceStore& other) {
  // Cohorts are appended without joining equal ones. The other store keeps its contents, so the
  // caller must discard it or the goods exist twice, and it must not be this same store, as the
  // loop would grow the vector it walks.
  for (const FoodCohort& c : other.cohorts_) cohorts_.push_back(c);
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) materials_[i] += other.materials_[i];
  gathered_ += other.gathered_;
}

void ResourceStore::reset() {
  gathered_ = 0;
  materials_ = {};
  cohorts_.clear();
}

void ResourceStore::dump(JsonWriter& writer, const std::array<double, kGoodMaterialCount>* materials) const {
  // A carry passes its own counters here, because those of its inner store are kept at zero.
  const std::array<double, kGoodMaterialCount>& counts = materials != nullptr ? *materials : materials_;
  writer.key("gathered").number(gathered_);
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) writer.key(goodInfo(materialAt(i)).savedField).number(counts[i]);
  writer.key("cohorts").beginArray();
  for (const FoodCohort& c : cohorts_) {
    writer.beginObject();
    writer.key("type").string(goodKey(c.type));
    writer.key("amount").number(c.amount);
    writer.key("ageDays").number(c.ageDays);
    writer.key("stage").string(foodStageName(c.stage));
    writer.endObject();
  }
  writer.endArray();
}

void ResourceStore::restore(const JsonValue& record, std::string_view path) {
  saved::object(record, path);
  // Comes after the object check, so a throw there keeps the old contents, while a later one
  // leaves the store partly filled.
  reset();
  const std::string base(path);
  if (const JsonValue* g = record.find("gathered"); g != nullptr && !g->isNull()) {
    gathered_ = saved::number(*g, base + ".gathered", 0, kMaxSavedCount);
  }
  // Bad material counts quietly become 0, whereas a bad cohort below stops the load.
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) materials_[i] = savedCount(record.find(goodInfo(materialAt(i)).savedField));
  const JsonValue* cohorts = record.find("cohorts");
  if (cohorts == nullptr || cohorts->isNull()) return;
  saved::array(*cohorts, base + ".cohorts");
  for (std::size_t i = 0; i < cohorts->items().size(); ++i) {
    const JsonValue& c = cohorts->items()[i];
    const std::string at = base + ".cohorts[" + std::to_string(i) + "]";
    saved::object(c, at);
    const JsonValue* type = c.find("type");
    const std::optional<Good> good = type != nullptr && type->isString() ? goodFromKey(type->string()) : std::nullopt;
    if (!good || !isFood(*good)) throw GameError("Invalid save: " + at + ".type must be a food type");
    FoodCohort cohort;
    cohort.type = *good;
    const JsonValue* amount = c.find("amount");
    // The range admits negatives so that the next line can turn them into 0 instead of the load
    // failing.
    cohort.amount = amount != nullptr ? saved::number(*amount, at + ".amount", -kMaxSavedCount, kMaxSavedCount) : 0;
    if (cohort.amount < 0) cohort.amount = 0;
    if (const JsonValue* age = c.find("ageDays"); age != nullptr && !age->isNull()) {
      cohort.ageDays = saved::number(*age, at + ".ageDays", 0, kMaxSavedCount);
    }
    // Any other stage value is read as fresh, and the next tick that ages perishable food corrects
    // it by age.
    if (const JsonValue* stage = c.find("stage"); stage != nullptr && stage->isString() && stage->string() == "spoiling") {
      cohort.stage = FoodStage::Spoiling;
    }
    cohorts_.push_back(cohort);
  }
}

// Returns the amount held afterwards, not the amount added as the store's addMaterial does, and
// neither floors nor limits it.
double Carry::addMaterial(Good m, double n) noexcept {
  double& held = materials_[materialIndex(m)];
  if (n > 0) held += n;
  return held;
}

double Carry::takeMaterial(Good m, double n) noexcept {
  double& held = materials_[materialIndex(m)];
  // Fractions are allowed here, unlike in the store: taking 1.5 out of 4 takes 1.5.
  const double taken = n > 0 ? (n < held ? n : held) : 0;
  held -= taken;
  return taken;
}

void Carry::empty() {
  // Also sets the inner store's gathered total back to 0.
  food_.reset();
  materials_ = {};
}

double Carry::weight() const noexcept {
  double w = 0;
  for (const FoodCohort& c : food_.foodCohorts()) w += c.amount * goodInfo(c.type).unitWeight;
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) w += materials_[i] * goodInfo(materialAt(i)).unitWeight;
  return w;
}

void Carry::restore(const JsonValue& record, std::string_view path) {
  food_.restore(record, path);
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) materials_[i] = savedCount(record.find(goodInfo(materialAt(i)).savedField));
  // The inner store has just read the same material fields, so its copy is cleared after the
  // restore to keep one set of counters.
  food_.materialsForCarry() = {};
}

double loadIntoCarry(Carry& carry, Good good, double n) {
  // With 10 weight free and a unit weight of 3, 3 units fit, so a request for 5.8 loads 3.
  const double fits = std::floor(carry.freeWeight() / goodInfo(good).unitWeight);
  double load = std::floor(n) < fits ? std::floor(n) : fits;
  // An overloaded carry makes fits negative, which ends here as well.
  if (!(load > 0)) return 0;
  if (isFood(good)) {
    carry.addFood(good, load);
  } else {
    carry.addMaterial(good, load);
  }
  return load;
}

double depositFrom(ResourceStore& store, Carry& carry) {
  double moved = 0;
  std::vector<FoodCohort> left;
  for (const FoodCohort& c : carry.food().foodCohorts()) {
    const double stored = store.addCohort(c.type, c.amount, c.ageDays, c.stage);
    moved += stored;
    // With 8 units carried and room for 5, the other 3 stay behind with their age and stage.
    if (stored < c.amount) left.push_back(FoodCohort{c.type, c.amount - stored, c.ageDays, c.stage});
  }
  // Replaced only after the loop, which walks this same vector.
  carry.food().cohortsForDeposit() = std::move(left);
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) {
    const double held = carry.materials()[i];
    if (held <= 0) continue;
    const double stored = store.addMaterial(materialAt(i), held);
    // The store takes whole units, so a held 2.5 moves at most 2 and the rest stays in the carry.
    carry.materials()[i] -= stored;
    moved += stored;
  }
  // Once no weight is left, this also clears the carry's gathered total.
  if (carry.isEmpty()) carry.empty();
  return moved;
}

}  // namespace kelmarn
