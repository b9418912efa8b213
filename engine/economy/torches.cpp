/*
 * Keeps one list of wall and carried torches, burns their fuel at night and works out how well a
 * colonist is lit. Torches changes the list; Light stores nothing of its own and works each answer
 * out from the fires and that list. Fuel is the link between them: tick() lowers it, stock()
 * raises it, and a torch at 0 stays in the list but gives no light. Pointers handed out point into
 * the list, so adding or removing a torch may leave them dangling.
 */
#include "engine/economy/torches.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/colonists/colonist.h"
#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// 2^53 - 1, the largest whole number up to which a double holds every integer exactly; ids are
// stored as doubles.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Treats a JSON null like an absent field, so optional fields fall back to their defaults either
// way.
const JsonValue* member(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  return v != nullptr && !v->isNull() ? v : nullptr;
}

}  // namespace

Torches::Torches(World& world, std::function<PhaseRecord()> getPhase) : world_(world), getPhase_(std::move(getPhase)) {}

Tile Torches::frontOf(const Torch& torch) noexcept {
  if (torch.mount == TorchMount::Carried) return torch.at;
  const Tile o = facingOffset(torch.face);
  return {torch.at.x + o.x, torch.at.y + o.y};
}

Torch* Torches::placeWallTorch(std::int32_t x, std::int32_t y, Facing face) {
  if (!world_.inBounds(x, y) || world_.getStructure(x, y) != StructureKind::Wall) return nullptr;
  const Tile o = facingOffset(face);
  if (!world_.inBounds(x + o.x, y + o.y)) return nullptr;
  // Only the same side blocks; a wall tile can hold a torch on each of its other sides.
  if (torchAt(x, y, face) != nullptr) return nullptr;
  Torch t;
  t.id = nextId_++;
  t.mount = TorchMount::Wall;
  t.at = {x, y};
  t.face = face;
  torches_.push_back(t);
  return &torches_.back();
}

Torch& Torches::equipTorch(double colonistId, Tile at) {
  // A second call returns the torch already held with its fuel unchanged and ignores the tile
  // passed in.
  if (Torch* held = carriedTorchFor(colonistId)) return *held;
  Torch t;
  t.id = nextId_++;
  t.mount = TorchMount::Carried;
  t.at = at;
  t.owner = colonistId;
  torches_.push_back(t);
  return torches_.back();
}

bool Torches::unequipTorch(double colonistId) {
  const Torch* t = carriedTorchFor(colonistId);
  return t != nullptr && removeTorch(t->id);
}

bool Torches::removeTorch(double id) {
  const auto it = std::find_if(torches_.begin(), torches_.end(), [id](const Torch& t) { return t.id == id; });
  if (it == torches_.end()) return false;
  torches_.erase(it);
  return true;
}

Torch* Torches::torchById(double id) noexcept {
  for (Torch& t : torches_) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Without a face the first torch on any side of the tile matches, in list order; carried torches
// never match.
Torch* Torches::torchAt(std::int32_t x, std::int32_t y, std::optional<Facing> face) noexcept {
  for (Torch& t : torches_) {
    if (t.mount == TorchMount::Wall && t.at.x == x && t.at.y == y && (!face || t.face == *face)) return &t;
  }
  return nullptr;
}

Torch* Torches::carriedTorchFor(double colonistId) noexcept {
  for (Torch& t : torches_) {
    if (t.mount == TorchMount::Carried && t.owner == colonistId) return &t;
  }
  return nullptr;
}

void Torches::freeColonist(double colonistId) {
  torches_.erase(std::remove_if(torches_.begin(), torches_.end(),
                                [colonistId](const Torch& t) {
                                  return t.mount == TorchMount::Carried && t.owner == colonistId;
                                }),
                 torches_.end());
  // Drops the id from the night record as well, so nothing here still refers to the colonist.
  nightHandled_.erase(std::remove(nightHandled_.begin(), nightHandled_.end(), colonistId), nightHandled_.end());
}

Torch* Torches::nearestLowTorch(Tile from) noexcept {
  Torch* best = nullptr;
  std::int32_t bestDistance = 0;
  for (Torch& t : torches_) {
    if (t.mount != TorchMount::Wall || !t.keepStocked || t.fuel > kTorchStockThreshold) continue;
    const std::int32_t d = manhattan(frontOf(t), from);
    // Strictly nearer wins, so of two equally distant torches the earlier in the list is kept.
    if (best == nullptr || d < bestDistance) {
      best = &t;
      bestDistance = d;
    }
  }
  return best;
}

// Only whole units go in. With fuel 5.3 and n 10.7 the room is floor(6.7) = 6, so 6 is added, fuel
// becomes 11.3 and 6 is returned. The negated test also turns away a NaN.
double Torches::stock(Torch& torch, double n) noexcept {
  if (!(n > 0)) return 0;
  const double added = std::max(0.0, std::min(std::floor(n), std::floor(kTorchCapacity - torch.fuel)));
  torch.fuel += added;
  return added;
}

void Torches::tick(double dt) {
  if (!isNight()) return;
  for (Torch& t : torches_) {
    // At 0.1 per second a full torch lasts about 120 seconds of night; the max stops a long step
    // from taking fuel below 0.
    if (t.fuel > 0) t.fuel = std::max(0.0, t.fuel - kTorchBurnPerSecond * dt);
  }
}

void Torches::followOwners(const std::vector<Colonist>& colonists) {
  for (Torch& t : torches_) {
    if (t.mount != TorchMount::Carried) continue;
    for (const Colonist& c : colonists) {
      if (t.owner == c.id) t.at = c.tile();
    }
  }
}

// List order is written as it stands and read back the same way, because torchAt and
// nearestLowTorch settle ties by it.
void Torches::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("nextId").number(nextId_);
  w.key("torches").beginArray();
  for (const Torch& t : torches_) {
    w.beginObject();
    w.key("id").number(t.id);
    w.key("mount").string(t.mount == TorchMount::Wall ? "wall" : "carried");
    w.key("fuel").number(t.fuel);
    w.key("x").number(t.at.x).key("y").number(t.at.y);
    if (t.mount == TorchMount::Wall) {
      w.key("face").string(kFacingNames[static_cast<std::size_t>(t.face)]);
    } else {
      w.key("owner").number(*t.owner);
    }
    w.key("keepStocked").boolean(t.keepStocked);
    w.endObject();
  }
  w.endArray();
  w.key("nightHandled").beginArray();
  for (const double id : nightHandled_) w.number(id);
  w.endArray();
  w.endObject();
}

// Replaces the whole state. Duplicate ids, unknown mounts and bad faces throw, while a carried
// torch without a living owner is left out quietly.
void Torches::restore(const JsonValue& record, const std::vector<double>& livingIds) {
  reset();
  static const JsonValue kMissing;
  saved::object(record, "torches");
  const JsonValue* list = record.find("torches");
  const JsonValue& items = saved::array(list != nullptr ? *list : kMissing, "torches.torches");
  const std::set<double> living(livingIds.begin(), livingIds.end());
  double highest = 0;
  for (std::size_t i = 0; i < items.items().size(); ++i) {
    const std::string at = "torches.torches[" + std::to_string(i) + "]";
    const JsonValue& r = saved::object(items.items()[i], at);
    Torch t;
    const JsonValue* id = r.find("id");
    t.id = saved::wholeNumber(id != nullptr ? *id : kMissing, at + ".id", 1, kMaxSafeInteger);
    for (const Torch& other : torches_) {
      if (other.id == t.id) throw GameError("Invalid save: " + at + ".id must be unique");
    }
    // Counted before a carried torch can be dropped, so nextId_ also stays clear of the ids of
    // torches that are not kept.
    highest = std::max(highest, t.id);
    const JsonValue* mount = member(r, "mount");
    if (mount != nullptr && (!mount->isString() || (mount->string() != "wall" && mount->string() != "carried"))) {
      throw GameError("Invalid save: " + at + ".mount must be \"wall\" or \"carried\"");
    }
    t.mount = mount != nullptr && mount->string() == "carried" ? TorchMount::Carried : TorchMount::Wall;
    const JsonValue* fuel = member(r, "fuel");
    // Missing fuel means empty, not the full 12 of a new torch; a saved 15 becomes 12 and -3
    // becomes 0.
    t.fuel = fuel == nullptr ? 0 : std::clamp(saved::number(*fuel, at + ".fuel", -1e15, 1e15), 0.0, kTorchCapacity);
    const JsonValue* keep = member(r, "keepStocked");
    // Only an explicit false switches stocking off; a missing or non-boolean value counts as true.
    t.keepStocked = keep == nullptr || !keep->isBoolean() || keep->boolean();
    const JsonValue* x = r.find("x");
    const JsonValue* y = r.find("y");
    t.at = {static_cast<std::int32_t>(saved::wholeNumber(x != nullptr ? *x : kMissing, at + ".x", 0, world_.width() - 1)),
            static_cast<std::int32_t>(saved::wholeNumber(y != nullptr ? *y : kMissing, at + ".y", 0, world_.height() - 1))};
    if (t.mount == TorchMount::Wall) {
      const JsonValue* face = r.find("face");
      const std::optional<Facing> f = face != nullptr && face->isString() ? facingFromName(face->string()) : std::nullopt;
      if (!f) throw GameError("Invalid save: " + at + ".face must be one of n, e, s, w");
      t.face = *f;
    } else {
      const JsonValue* owner = member(r, "owner");
      // A carried torch whose owner is gone goes with it.
      if (owner == nullptr || !owner->isNumber() || !living.count(owner->number())) continue;
      bool doubled = false;
      for (const Torch& other : torches_) doubled = doubled || (other.mount == TorchMount::Carried && other.owner == owner->number());
      // The first torch read for an owner wins, keeping the one-per-colonist rule of equipTorch.
      if (doubled) continue;
      t.owner = owner->number();
    }
    torches_.push_back(t);
  }
  const JsonValue* next = member(record, "nextId");
  nextId_ = next != nullptr ? saved::wholeNumber(*next, "torches.nextId", 1, kMaxSafeInteger) : 1;
  // With a highest id of 7 and a saved nextId of 5, the next torch gets 8.
  if (nextId_ <= highest) nextId_ = highest + 1;
  if (const JsonValue* handled = member(record, "nightHandled"); handled != nullptr) {
    const JsonValue& ids = saved::array(*handled, "torches.nightHandled");
    for (const JsonValue& id : ids.items()) {
      if (id.isNumber() && living.count(id.number()) &&
          std::find(nightHandled_.begin(), nightHandled_.end(), id.number()) == nightHandled_.end()) {
        nightHandled_.push_back(id.number());
      }
    }
  }
}

void Torches::reset() {
  torches_.clear();
  nightHandled_.clear();
  nextId_ = 1;
}

// Looks at fuel but not at the hour, which is left to the caller, and passes over carried torches.
// The distance test comes first, so line of sight is traced only for sources in range.
bool Light::isFixedLit(std::int32_t x, std::int32_t y) const {
  const Tile here{x, y};
  for (const Fire& f : fires_.fires()) {
    if (f.burning() && chebyshev(f.at, here) <= kFireLightRadius && hasLineOfSight(world_, f.at, here)) return true;
  }
  for (const Torch& t : torches_.torches()) {
    if (t.mount != TorchMount::Wall || !(t.fuel > 0)) continue;
    const Tile front = Torches::frontOf(t);
    if (chebyshev(front, here) <= kTorchLightRadius && hasLineOfSight(world_, front, here)) return true;
  }
  return false;
}

LightTier Light::lightTierFor(const Colonist& c) {
  const Tile at = c.tile();
  if (isFixedLit(at.x, at.y)) return LightTier::Fixed;
  // Only the colonist's own torch counts; one carried by a neighbour does not help.
  const Torch* own = torches_.carriedTorchFor(c.id);
  if (own != nullptr && own->fuel > 0) return LightTier::Torch;
  return LightTier::Dark;
}

double Light::workFactorFor(const Colonist& c, bool night) {
  if (!night) return 1;
  switch (lightTierFor(c)) {
    case LightTier::Fixed: return 1;
    case LightTier::Torch: return 0.75;
    case LightTier::Dark: return 0.4;
  }
  return 0.4;
}

std::vector<Tile> Light::litOverlayTiles() const {
  std::vector<Tile> out;
  std::set<std::pair<std::int32_t, std::int32_t>> seen;
  // The square of side 2r + 1 is exactly the Chebyshev range isFixedLit uses: radius 4 gives 9 by
  // 9, or 81 tiles. A tile hidden from one source is not marked as seen, so a later source can
  // still light it.
  const auto scan = [&](Tile from, std::int32_t r) {
    for (std::int32_t y = from.y - r; y <= from.y + r; ++y) {
      for (std::int32_t x = from.x - r; x <= from.x + r; ++x) {
        if (!world_.inBounds(x, y) || seen.count({x, y})) continue;
        if (hasLineOfSight(world_, from, {x, y})) {
          seen.insert({x, y});
          out.push_back({x, y});
        }
      }
    }
  };
  for (const Fire& f : fires_.fires()) {
    if (f.burning()) scan(f.at, kFireLightRadius);
  }
  for (const Torch& t : torches_.torches()) {
    if (t.mount == TorchMount::Wall && t.fuel > 0) scan(Torches::frontOf(t), kTorchLightRadius);
  }
  return out;
}

}  // namespace kelmarn
