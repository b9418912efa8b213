#include "engine/world/flora.h"

#include <cmath>
#include <cstring>

#include "engine/core/calendar.h"
#include "engine/core/random.h"

namespace kelmarn {
namespace {

// Out of 1: the share of flower tiles that flower in a year, and of mushroom tiles that fruit.
constexpr double kFlowerShare = 0.6;
constexpr double kMushroomShare = 0.55;
// Hash salts of the yearly draws.
constexpr double kFlowerShowSalt = 101;
constexpr double kFlowerVarietySalt = 102;
constexpr double kMushroomShowSalt = 201;
constexpr double kMushroomVarietySalt = 202;
constexpr double kFlowerVarieties = 5;
constexpr double kMushroomVarieties = 4;

constexpr std::uint16_t kKindMask = 0xF;

// What a pass's visitor did to its copy of a record: whether the copy is stored, whether the tile repaints.
struct Change {
  bool store = false;
  bool repaint = false;
};

// Calls `visit(index)` for every tile index whose content code is of the kind, in index order. The scan
// over every tile is most of a pass's cost, so it reads four 16-bit codes at a time and skips a group
// none of whose codes is of the kind: each code's kind nibble is XORed with the wanted kind, and adding
// 0x7FFF sets a lane's top bit exactly when its nibble differs (a nibble is at most 15, so no lane carries
// into the next).
template <typename Visit>
void forEachTileOfKind(const std::vector<std::uint16_t>& codes, ContentKind kind, Visit visit) {
  constexpr std::uint64_t kNibbles = 0x000F000F000F000FULL;
  constexpr std::uint64_t kLaneOnes = 0x0001000100010001ULL;
  constexpr std::uint64_t kTopBits = 0x8000800080008000ULL;
  const auto wanted = static_cast<std::uint16_t>(kind);
  const std::uint64_t wantedLanes = kLaneOnes * wanted;
  const std::size_t count = codes.size();
  const std::uint16_t* const data = codes.data();
  std::size_t index = 0;
  for (; index + 4 <= count; index += 4) {
    std::uint64_t group = 0;
    std::memcpy(&group, data + index, sizeof group);
    if (((((group & kNibbles) ^ wantedLanes) + 0x7FFF7FFF7FFF7FFFULL) & kTopBits) == kTopBits) continue;
    for (std::size_t lane = index; lane < index + 4; ++lane) {
      if ((data[lane] & kKindMask) == wanted) visit(static_cast<std::int32_t>(lane));
    }
  }
  for (; index < count; ++index) {
    if ((data[index] & kKindMask) == wanted) visit(static_cast<std::int32_t>(index));
  }
}

// Visits every tile holding the kind, rows then columns, with a copy of its record; the visitor answers
// whether it changed the copy (which is then stored) and whether the tile is to be repainted.
template <typename Visit>
void passOver(World& world, ContentKind kind, const RepaintTiles& repaint, Visit visit) {
  const std::int32_t width = world.width();
  std::vector<Tile> changed;
  forEachTileOfKind(world.contentCodes(), kind, [&](std::int32_t index) {
    const Tile tile{index % width, index / width};
    Change change;
    world.editContentsInPlaceAtIndex(index, [&](ContentRecord& record) {
      change = visit(record, tile.x, tile.y);
      return change.store;
    });
    if (change.repaint) changed.push_back(tile);
  });
  if (!changed.empty() && repaint) repaint(std::move(changed));
}

}  // namespace

GrassStage grassStageOf(double day) noexcept {
  const double d = dayOfYear(day);
  if (d <= 48) return GrassStage::Green;
  if (d <= 88) return GrassStage::Dry;
  return GrassStage::Dormant;
}

FlowerStage flowerStageOf(double day) noexcept {
  const double d = dayOfYear(day);
  if (d <= 6) return FlowerStage::Bud;
  if (d <= 22) return FlowerStage::Bloom;
  if (d <= 29) return FlowerStage::Wilt;
  return FlowerStage::Dormant;
}

MushroomStage mushroomStageOf(double day) noexcept {
  const double d = dayOfYear(day);
  if (d < 60) return MushroomStage::Dormant;
  if (d <= 66) return MushroomStage::Emerging;
  if (d <= 89) return MushroomStage::Mature;
  if (d <= 99) return MushroomStage::Decay;
  return MushroomStage::Dormant;
}

PlantState flowerStateAt(double seed, std::int32_t x, std::int32_t y, double day) noexcept {
  const FlowerStage stage = flowerStageOf(day);
  if (stage == FlowerStage::Dormant) return {};
  const double year = yearIndex(day);
  if (hashInts(seed, {static_cast<double>(x), static_cast<double>(y), year, kFlowerShowSalt}) >= kFlowerShare) {
    return {};
  }
  const double pick = std::floor(
      hashInts(seed, {static_cast<double>(x), static_cast<double>(y), year, kFlowerVarietySalt}) * kFlowerVarieties);
  return {static_cast<std::uint8_t>(stage), static_cast<std::uint8_t>(pick + 1)};
}

PlantState mushroomStateAt(double seed, std::int32_t x, std::int32_t y, double day, bool spent) noexcept {
  const MushroomStage stage = mushroomStageOf(day);
  if (stage == MushroomStage::Dormant) return {};
  const double year = yearIndex(day);
  if (hashInts(seed, {static_cast<double>(x), static_cast<double>(y), year, kMushroomShowSalt}) >= kMushroomShare) {
    return {};
  }
  const double pick = std::floor(
      hashInts(seed, {static_cast<double>(x), static_cast<double>(y), year, kMushroomVarietySalt}) * kMushroomVarieties);
  const MushroomStage shown = spent ? MushroomStage::Spent : stage;
  return {static_cast<std::uint8_t>(shown), static_cast<std::uint8_t>(pick + 1)};
}

bool flowerStageVisible(std::uint8_t stage) noexcept { return stage != static_cast<std::uint8_t>(FlowerStage::Dormant); }

bool mushroomStageVisible(std::uint8_t stage) noexcept {
  return stage != static_cast<std::uint8_t>(MushroomStage::Dormant);
}

GrassCycle::GrassCycle(World& world, DaySource day, RepaintTiles repaint, bool loaded)
    : world_(world), day_(std::move(day)), repaint_(std::move(repaint)), loaded_(loaded) {}

void GrassCycle::tick() {
  const GrassStage stage = grassStageOf(day_());
  if (!applied_ && loaded_) {
    applied_ = stage;
    return;
  }
  if (applied_ == stage) return;
  const bool dry = stage == GrassStage::Dry;
  const bool dormant = stage == GrassStage::Dormant;
  passOver(world_, ContentKind::Grass, repaint_, [dry, dormant](ContentRecord& r, std::int32_t, std::int32_t) {
    if (r.dry == dry && r.dormant == dormant) return Change{};
    r.dry = dry;
    r.dormant = dormant;
    return Change{true, true};
  });
  applied_ = stage;
}

FlowerCycle::FlowerCycle(World& world, DaySource day, RepaintTiles repaint)
    : world_(world), day_(std::move(day)), repaint_(std::move(repaint)) {}

void FlowerCycle::tick() {
  const double day = day_();
  const std::pair<double, FlowerStage> key{yearIndex(day), flowerStageOf(day)};
  if (applied_ == key) return;
  const double seed = world_.seed();
  passOver(world_, ContentKind::Flower, repaint_, [seed, day](ContentRecord& r, std::int32_t x, std::int32_t y) {
    const PlantState now = flowerStateAt(seed, x, y, day);
    const std::uint8_t oldStage = r.stage.value_or(0);
    if (r.stage == now.stage && r.variety == now.variety) return Change{};
    r.stage = now.stage;
    r.variety = now.variety;
    return Change{true, flowerStageVisible(oldStage) || flowerStageVisible(now.stage)};
  });
  applied_ = key;
}

MushroomCycle::MushroomCycle(World& world, DaySource day, RepaintTiles repaint)
    : world_(world), day_(std::move(day)), repaint_(std::move(repaint)) {}

void MushroomCycle::tick() {
  const double day = day_();
  const std::pair<double, MushroomStage> key{yearIndex(day), mushroomStageOf(day)};
  if (applied_ == key) return;
  const double seed = world_.seed();
  const bool emerging = key.second == MushroomStage::Emerging;
  passOver(world_, ContentKind::Mushroom, repaint_, [seed, day, emerging](ContentRecord& r, std::int32_t x, std::int32_t y) {
    bool store = false;
    if (emerging && r.spent.value_or(false)) {
      r.spent = false;
      store = true;
    }
    const PlantState now = mushroomStateAt(seed, x, y, day, r.spent.value_or(false));
    const std::uint8_t oldStage = r.stage.value_or(0);
    if (r.stage == now.stage && r.variety == now.variety) return Change{store, false};
    r.stage = now.stage;
    r.variety = now.variety;
    return Change{true, mushroomStageVisible(oldStage) || mushroomStageVisible(now.stage)};
  });
  applied_ = key;
}

SeasonWatcher::SeasonWatcher(World& world, std::function<bool()> isWinter, RepaintTiles repaint,
                             std::function<void()> onWinterStart, std::function<void()> onWinterFreeze, bool loaded)
    : world_(world),
      isWinter_(std::move(isWinter)),
      repaint_(std::move(repaint)),
      onWinterStart_(std::move(onWinterStart)),
      onWinterFreeze_(std::move(onWinterFreeze)),
      loaded_(loaded) {}

void SeasonWatcher::tick() {
  const bool winter = isWinter_();
  const bool firstAfterLoad = loaded_;
  loaded_ = false;
  if (seen_ == winter) return;
  passOver(world_, ContentKind::BerryBush, repaint_, [winter](ContentRecord& r, std::int32_t, std::int32_t) {
    if (r.barren.value_or(false) == winter && r.barren) return Change{};
    const bool flagChanged = r.barren.value_or(false) != winter;
    r.barren = winter;
    return Change{true, flagChanged};
  });
  seen_ = winter;
  if (!winter) return;
  if (!firstAfterLoad && onWinterStart_) onWinterStart_();
  if (onWinterFreeze_) onWinterFreeze_();
}

}  // namespace kelmarn
