/*
 * Makes new colonists, writes each one as a JSON object and builds it again from such an object,
 * beside small lookups for skills, tiers, work types and errand fields. dumpColonist and
 * restoreColonist are a pair: each key the first writes is read by the second under the same name,
 * so a change to one needs the same change in the other. Reading is strict where a wrong value
 * would do lasting harm (id, position, needs and timers stop the load with an error) and lenient
 * elsewhere, where a default takes the place of a malformed value. Creation draws from the shared
 * generator in a fixed order, on which the result for a given seed depends.
 */
#include "engine/colonists/colonist.h"

#include <cmath>
#include <set>
#include <span>

#include "engine/colonists/name_lists.h"
#include "engine/colonists/settings.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"
#include "engine/world/grid.h"

namespace kelmarn {
namespace {

// 2^53 - 1: up to here a double holds every whole number exactly, so two different ids cannot
// merge into one.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Treats a key that is absent and a key set to null alike, so callers test for one case only.
const JsonValue* member(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  return v != nullptr && !v->isNull() ? v : nullptr;
}

// The lenient reader: a wrong type, NaN or infinity silently becomes the fallback, where needOr
// would refuse the last two.
double finiteOr(const JsonValue& record, std::string_view name, double fallback) {
  const JsonValue* v = member(record, name);
  return v != nullptr && v->isNumber() && std::isfinite(v->number()) ? v->number() : fallback;
}

// NaN would pass through, as both comparisons are false for it; callers therefore hand in values
// already checked by needOr or finiteOr.
double clampTo(double v, double lo, double hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

// A need or timer: a non-number takes the default; a number that is not finite is refused, since every
// rule built on it (drains, recovery, warmth) would carry the NaN or infinity on.
double needOr(const JsonValue& record, std::string_view name, double fallback, const std::string& at) {
  const JsonValue* v = member(record, name);
  if (v == nullptr || !v->isNumber()) return fallback;
  if (!std::isfinite(v->number())) {
    throw GameError("Invalid save: " + at + "." + std::string(name) + " must be a finite number");
  }
  return v->number();
}

bool boolOr(const JsonValue& record, std::string_view name, bool fallback) {
  const JsonValue* v = member(record, name);
  return v != nullptr && v->isBoolean() ? v->boolean() : fallback;
}

// Matches exactly, case included, and answers the fallback for anything outside the allowed list,
// so the result is always one of those words or the fallback.
std::string textOr(const JsonValue& record, std::string_view name, std::string_view fallback,
                   std::span<const std::string_view> allowed) {
  const JsonValue* v = member(record, name);
  if (v == nullptr || !v->isString()) return std::string(fallback);
  for (const std::string_view a : allowed) {
    if (a == v->string()) return v->string();
  }
  return std::string(fallback);
}

// A whole tile inside the world, or nothing.
std::optional<Tile> savedTile(const JsonValue* v, const World& world, std::string_view xKey = "x",
                              std::string_view yKey = "y") {
  if (v == nullptr || !v->isObject()) return std::nullopt;
  const JsonValue* x = v->find(xKey);
  const JsonValue* y = v->find(yKey);
  if (x == nullptr || y == nullptr || !x->isNumber() || !y->isNumber()) return std::nullopt;
  const double tx = x->number();
  const double ty = y->number();
  // Fractions are refused, not rounded: 3.5 gives no tile. The finite test is needed as well,
  // since infinity equals its own floor.
  if (!std::isfinite(tx) || !std::isfinite(ty) || std::floor(tx) != tx || std::floor(ty) != ty) return std::nullopt;
  // Must come before the casts below, because converting a double outside the range of int32 is
  // undefined. A world 64 wide accepts x from 0 to 63.
  if (tx < 0 || ty < 0 || tx >= world.width() || ty >= world.height()) return std::nullopt;
  return Tile{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)};
}

// An empty slot is saved as null, which is not an object and so reads back as no marker.
std::optional<std::string> savedMarker(const JsonValue* slot) {
  if (slot == nullptr || !slot->isObject()) return std::nullopt;
  const JsonValue* kind = slot->find("kind");
  if (kind == nullptr || !kind->isString()) return std::nullopt;
  if (kind->string() != "torch" && kind->string() != "weapon" && kind->string() != "tool") return std::nullopt;
  return kind->string();
}

// Writes null for an empty slot instead of leaving the key out, so the saved object has the same
// keys for every colonist.
void writeMarker(JsonWriter& w, std::string_view name, const std::optional<std::string>& marker) {
  w.key(name);
  if (marker) {
    w.beginObject().key("kind").string(*marker).endObject();
  } else {
    w.null();
  }
}

}  // namespace

// The position in kSkillKeys is cast straight to Skill, so the list and the enum must keep the
// same order.
std::optional<Skill> skillFromKey(std::string_view key) noexcept {
  for (std::size_t i = 0; i < kSkillKeys.size(); ++i) {
    if (kSkillKeys[i] == key) return static_cast<Skill>(i);
  }
  return std::nullopt;
}

// Tested from the highest threshold down, each one inclusive: 1000 points are Novice, 999.9 still
// Beginner. Negative points and NaN fail every test and end as Beginner.
Tier tierOf(double points) noexcept {
  if (points >= 3000) return Tier::Master;
  if (points >= 2000) return Tier::Skilled;
  if (points >= 1000) return Tier::Novice;
  return Tier::Beginner;
}

double tierSpeed(Tier tier) noexcept {
  switch (tier) {
    case Tier::Beginner: return 1;
    case Tier::Novice: return 1 / 0.85;
    case Tier::Skilled: return 1 / 0.7;
    case Tier::Master: return 1 / 0.55;
  }
  // Reached only by a value outside the enum, which then works at the Beginner rate.
  return 1;
}

std::string tierTitle(Tier tier) {
  std::string title(kTierKeys[static_cast<std::size_t>(tier)]);
  // Shifts one lower-case ASCII letter to upper case ('n' 110 - 97 + 65 = 78, 'N'), so each tier
  // key must be non-empty and start with a to z.
  title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title;
}

// The index found here is also the place of that work type in Colonist::workPriorities.
std::optional<std::size_t> workTypeIndex(std::string_view key) noexcept {
  for (std::size_t i = 0; i < kWorkTypes.size(); ++i) {
    if (kWorkTypes[i] == key) return i;
  }
  return std::nullopt;
}

void gainAttribute(double& attribute, double amount) noexcept {
  // Repairs a broken value before adding, as NaN plus any amount would stay NaN for good.
  const double current = std::isfinite(attribute) ? attribute : 1;
  const double raised = current + amount;
  // Only the top is limited: 1.999 + 0.002 is stored as 2.
  attribute = raised > 2 ? 2 : raised;
}

// A field of the right name but another type counts as absent, so the caller handles one empty
// result for both.
std::optional<double> Errand::number(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name && value.isNumber()) return value.number();
  }
  return std::nullopt;
}

std::optional<std::string> Errand::text(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name && value.isString()) return value.string();
  }
  return std::nullopt;
}

// Replaces in place, so a changed field keeps its position in the saved order; only a new name
// goes to the end. This also keeps names unique, which the lookups above and the JSON object
// written later rely on.
void Errand::set(std::string name, JsonValue value) {
  for (auto& [key, existing] : fields) {
    if (key == name) {
      existing = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::move(name), std::move(value));
}

Colonist::Colonist(double colonistId, double px, double py, ResourceStore::DecayFactor decay)
    : id(colonistId), carry(std::move(decay)) {
  // x and y belong to the base PathWalker, so they cannot stand in the initialiser list above.
  x = px;
  y = py;
}

void Colonist::stop() noexcept {
  path.reset();
  pathIndex = 0;
  state = ActivityState::Idle;
}

std::string colonistLabel(const Colonist& c) {
  return c.name ? *c.name : "Colonist " + formatJsNumber(c.id);
}

Colonist createColonist(double x, double y, double id, SeededRandom* random, ResourceStore::DecayFactor decay) {
  Colonist c(id, x, y, std::move(decay));
  // Without a generator nothing is drawn: the colonist has no name and keeps the neutral traits.
  if (random == nullptr) {
    c.attributes = {1, 1};
    return c;
  }
  // Scales a draw to a list index; this needs next() to stay below 1, as a draw of exactly 1 would
  // index one past the end. Each draw has its own statement because the order of evaluation inside
  // one expression is not fixed, and another order would give other colonists for the same seed.
  const auto given = static_cast<std::size_t>(std::floor(random->next() * static_cast<double>(kGivenNameCount)));
  const auto surname = static_cast<std::size_t>(std::floor(random->next() * static_cast<double>(kSurnameCount)));
  c.name = std::string(kGivenNames[given]) + " " + std::string(kSurnames[surname]);
  c.coldJitter = randomInt(*random, -10, 10);
  // Spreads the rate evenly around 1, from 0.85 to 1.15; a draw of 0.5 gives 1. The two attributes
  // below run from 0.7 to 1.3 in the same way.
  c.sleepRecoveryRate = 0.85 + random->next() * 0.3;
  c.attributes.strength = 0.7 + random->next() * 0.6;
  c.attributes.dexterity = 0.7 + random->next() * 0.6;
  return c;
}

std::vector<Colonist> createStartingColonists(const World& world, int count, ColonistIds& ids, SeededRandom& random,
                                              const ResourceStore::DecayFactor& decay) {
  std::vector<Colonist> colonists;
  const std::int32_t cx = world.width() / 2;
  const std::int32_t cy = world.height() / 2;
  // The longer side is enough for the rings to cover the whole map from its centre, and it ends
  // the search when there are fewer walkable tiles than colonists wanted; the result is then
  // shorter than count.
  const std::int32_t maxRadius = world.width() > world.height() ? world.width() : world.height();
  for (std::int32_t r = 0; r <= maxRadius && static_cast<int>(colonists.size()) < count; ++r) {
    for (std::int32_t y = cy - r; y <= cy + r && static_cast<int>(colonists.size()) < count; ++y) {
      for (std::int32_t x = cx - r; x <= cx + r && static_cast<int>(colonists.size()) < count; ++x) {
        // Keeps only the border of the square, since its inside was visited by smaller rings. At r
        // = 1 this skips the centre and leaves 8 tiles, so no tile is used twice.
        if (y != cy - r && y != cy + r && x != cx - r && x != cx + r) continue;
        if (!isWalkable(world, x, y)) continue;
        // The id and the random draws are taken only once a tile is accepted, so blocked tiles
        // leave both sequences untouched.
        colonists.push_back(createColonist(x, y, ids.next(), &random, decay));
      }
    }
  }
  return colonists;
}

void dumpColonist(JsonWriter& w, const Colonist& c) {
  w.beginObject();
  w.key("id").number(c.id);
  w.key("name");
  if (c.name) {
    w.string(*c.name);
  } else {
    w.null();
  }
  w.key("x").number(c.x);
  w.key("y").number(c.y);
  // Saved by name, through the enum value as index, so kActivityStateNames must follow the order
  // of ActivityState.
  w.key("state").string(kActivityStateNames[static_cast<std::size_t>(c.state)]);
  w.key("speed").number(c.speed);
  w.key("path");
  if (c.path) {
    w.beginArray();
    for (const Tile& t : *c.path) w.beginObject().key("x").number(t.x).key("y").number(t.y).endObject();
    w.endArray();
  } else {
    w.null();
  }
  w.key("pathIndex").number(c.pathIndex);
  w.key("jobPhase");
  if (c.jobPhase == JobPhase::None) {
    w.null();
  } else {
    w.string(c.jobPhase == JobPhase::Travel ? "travel" : "work");
  }
  w.key("jobId");
  if (c.jobId) {
    w.number(*c.jobId);
  } else {
    w.null();
  }
  w.key("hunger").number(c.hunger);
  w.key("cold").number(c.cold);
  w.key("coldJitter").number(c.coldJitter);
  w.key("warming").boolean(c.warming);
  w.key("tiredness").number(c.tiredness);
  w.key("sleepRecoveryRate").number(c.sleepRecoveryRate);
  w.key("restQuality").number(c.restQuality);
  w.key("health").number(c.health);
  w.key("sleepTending").boolean(c.sleepTending);
  w.key("carry").beginObject();
  // The store writes its own members into the object opened here, and the caller closes it.
  c.carry.dump(w);
  w.endObject();
  w.key("skills").beginObject();
  for (std::size_t i = 0; i < kSkillKeys.size(); ++i) w.key(kSkillKeys[i]).number(c.skills[i]);
  w.endObject();
  w.key("attributes").beginObject();
  // A non-finite attribute is written as 1, the value gainAttribute would also start from, because
  // JSON has no form for NaN or infinity.
  w.key("strength").number(std::isfinite(c.attributes.strength) ? c.attributes.strength : 1);
  w.key("dexterity").number(std::isfinite(c.attributes.dexterity) ? c.attributes.dexterity : 1);
  w.endObject();
  w.key("equipment").beginObject();
  writeMarker(w, "light", c.equipmentLight);
  writeMarker(w, "weapon", c.equipmentWeapon);
  writeMarker(w, "tool", c.equipmentTool);
  w.endObject();
  w.key("loadout").string(c.loadout);
  w.key("stance").string(c.stance);
  w.key("duty").string(c.duty);
  w.key("nightShift").boolean(c.nightShift);
  w.key("workPriorities").beginObject();
  for (std::size_t i = 0; i < kWorkTypes.size(); ++i) w.key(kWorkTypes[i]).number(c.workPriorities[i]);
  w.endObject();
  w.key("errand");
  if (c.errand) {
    w.beginObject();
    w.key("kind").string(c.errand->kind);
    w.key("tx").number(c.errand->tx);
    w.key("ty").number(c.errand->ty);
    // The extra fields lie flat beside kind, tx and ty, and restoring takes every other key as a
    // field. A field must therefore not use one of these three names.
    for (const auto& [key, value] : c.errand->fields) {
      w.key(key);
      writeJsonValue(w, value);
    }
    w.endObject();
  } else {
    w.null();
  }
  w.key("sleepElapsed").number(c.sleepElapsed);
  w.key("sleptThisNight").boolean(c.sleptThisNight);
  w.key("eatRemaining").number(c.eatRemaining);
  w.key("wanderPause").number(c.wanderPause);
  w.key("arriveTarget");
  if (c.arriveTarget) {
    w.beginObject().key("x").number(c.arriveTarget->x).key("y").number(c.arriveTarget->y).endObject();
  } else {
    w.null();
  }
  // Saved last so a save at night that resumes does not let hunger wake a sleeper twice.
  w.key("hungerRoused").boolean(c.hungerRoused);
  w.endObject();
}

Colonist restoreColonist(const JsonValue& record, std::string_view path, const World& world,
                         ResourceStore::DecayFactor decay) {
  const std::string at(path);
  saved::object(record, at);
  const JsonValue* idValue = record.find("id");
  if (idValue == nullptr) throw GameError("Invalid save: " + at + ".id must be a whole number from 1 to " + formatJsNumber(kMaxSafeInteger));
  const double id = saved::wholeNumber(*idValue, at + ".id", 1, kMaxSafeInteger);
  const JsonValue* xValue = record.find("x");
  const JsonValue* yValue = record.find("y");
  // Stands in for an absent coordinate, so that it goes through the same check, with the same kind
  // of message, as a malformed one.
  static const JsonValue kMissing;
  const double x = saved::number(xValue != nullptr ? *xValue : kMissing, at + ".x", 0, world.width() - 1);
  const double y = saved::number(yValue != nullptr ? *yValue : kMissing, at + ".y", 0, world.height() - 1);

  Colonist c(id, x, y, std::move(decay));
  // A saved name is held to what rename allows (trimmed, at most 24 characters, whole characters); the
  // generated names already are.
  if (const JsonValue* name = member(record, "name"); name != nullptr && name->isString()) c.name = cleanedName(name->string());
  // Stays in force when the saved name matches no known state.
  c.state = ActivityState::Idle;
  if (const JsonValue* state = member(record, "state"); state != nullptr && state->isString()) {
    for (std::size_t i = 0; i < kActivityStateNames.size(); ++i) {
      if (kActivityStateNames[i] == state->string()) c.state = static_cast<ActivityState>(i);
    }
  }
  const double speed = finiteOr(record, "speed", 10);
  // A speed out of range is replaced, not clamped: 0, -3 and 1001 all become 10, while 1000 is
  // kept.
  c.speed = speed > 0 && speed <= 1000 ? speed : 10;
  if (const JsonValue* p = member(record, "path"); p != nullptr && p->isArray()) {
    std::vector<Tile> tiles;
    bool ok = true;
    for (const JsonValue& t : p->items()) {
      const std::optional<Tile> tile = savedTile(&t, world);
      if (!tile) {
        // One bad tile drops the whole path, as leaving it out would join two tiles that need not
        // be neighbours. The state read above is not changed by this, but isTravelling() also asks
        // for a path and so answers false.
        ok = false;
        break;
      }
      tiles.push_back(*tile);
    }
    if (ok && !tiles.empty()) c.path = std::move(tiles);
  }
  const double pathIndex = finiteOr(record, "pathIndex", 0);
  // The index must name an existing tile: with 5 tiles, 0 to 4 are accepted and 5 is ignored.
  if (c.path && std::floor(pathIndex) == pathIndex && pathIndex >= 0 &&
      pathIndex < static_cast<double>(c.path->size())) {
    c.pathIndex = static_cast<std::int32_t>(pathIndex);
  }
  if (!c.path) c.pathIndex = 0;
  static constexpr std::array<std::string_view, 2> kSavedPhases = {"travel", "work"};
  // The empty fallback matches neither phase and becomes None below.
  const std::string phase = textOr(record, "jobPhase", "", kSavedPhases);
  c.jobPhase = phase == "travel" ? JobPhase::Travel : (phase == "work" ? JobPhase::Work : JobPhase::None);
  if (const JsonValue* job = member(record, "jobId");
      job != nullptr && job->isNumber() && std::isfinite(job->number()) && job->number() >= 1 &&
      std::floor(job->number()) == job->number() && job->number() <= kMaxSafeInteger) {
    c.jobId = job->number();
  }
  // A phase has meaning only with a job, so it is cleared when the id was missing or refused.
  if (!c.jobId) c.jobPhase = JobPhase::None;
  // Negative values rise to 0, but hunger and cold get no upper limit here, unlike tiredness and
  // health.
  c.hunger = jsMax(0, needOr(record, "hunger", 0, at));
  c.cold = jsMax(0, needOr(record, "cold", 0, at));
  // Rounds down before clamping, so the result is whole and in the range creation draws from: 3.7
  // becomes 3, and -10.5 becomes -11, then -10.
  c.coldJitter = clampTo(std::floor(needOr(record, "coldJitter", 0, at)), -10, 10);
  c.warming = boolOr(record, "warming", false);
  c.tiredness = clampTo(needOr(record, "tiredness", 0, at), 0, 100);
  const double rate = needOr(record, "sleepRecoveryRate", 1, at);
  // Zero or a negative rate would stop or reverse recovery, so both become 1.
  c.sleepRecoveryRate = rate > 0 ? rate : 1;
  // Only two qualities exist here; any number but exactly 1.1, such as 0.9, reads as 0.6.
  c.restQuality = needOr(record, "restQuality", 0.6, at) == 1.1 ? 1.1 : 0.6;
  c.health = clampTo(needOr(record, "health", 100, at), 0, 100);
  c.sleepTending = boolOr(record, "sleepTending", false);
  if (const JsonValue* carry = member(record, "carry"); carry != nullptr) c.carry.restore(*carry, at + ".carry");
  if (const JsonValue* skills = member(record, "skills"); skills != nullptr && skills->isObject()) {
    // Skills are read by key, so a save lacking one of them gives 0 for that skill and leaves the
    // others right.
    for (std::size_t i = 0; i < kSkillKeys.size(); ++i) c.skills[i] = clampTo(finiteOr(*skills, kSkillKeys[i], 0), 0, 1e12);
  }
  if (const JsonValue* attributes = member(record, "attributes"); attributes != nullptr && attributes->isObject()) {
    c.attributes.strength = finiteOr(*attributes, "strength", 1);
    c.attributes.dexterity = finiteOr(*attributes, "dexterity", 1);
  }
  if (const JsonValue* equipment = member(record, "equipment"); equipment != nullptr && equipment->isObject()) {
    c.equipmentLight = savedMarker(equipment->find("light"));
    c.equipmentWeapon = savedMarker(equipment->find("weapon"));
    c.equipmentTool = savedMarker(equipment->find("tool"));
  }
  c.loadout = textOr(record, "loadout", "auto", kLoadouts);
  c.stance = textOr(record, "stance", "fight", kStances);
  c.duty = textOr(record, "duty", "work", kDuties);
  c.nightShift = boolOr(record, "nightShift", false);
  if (const JsonValue* priorities = member(record, "workPriorities"); priorities != nullptr && priorities->isObject()) {
    for (std::size_t i = 0; i < kWorkTypes.size(); ++i) {
      // A missing or malformed entry counts as 2, the same priority a new colonist has for every
      // work type.
      const double v = finiteOr(*priorities, kWorkTypes[i], 2);
      c.workPriorities[i] = normalisedPriority(v);
    }
  }
  if (const JsonValue* errand = member(record, "errand"); errand != nullptr && errand->isObject()) {
    const JsonValue* kind = errand->find("kind");
    const std::optional<Tile> target = savedTile(errand, world, "tx", "ty");
    // Kind and target are both required: an errand with no valid tile to go to is dropped whole,
    // with its extra fields.
    if (kind != nullptr && kind->isString() && target) {
      Errand e;
      e.kind = kind->string();
      e.tx = target->x;
      e.ty = target->y;
      for (const auto& [key, value] : errand->members()) {
        // The three fixed keys already have members of their own; kept as fields too, they would
        // be written twice in the next save.
        if (key != "kind" && key != "tx" && key != "ty") e.set(key, value);
      }
      c.errand = std::move(e);
    }
  }
  c.sleepElapsed = jsMax(0, needOr(record, "sleepElapsed", 0, at));
  c.sleptThisNight = boolOr(record, "sleptThisNight", false);
  c.eatRemaining = jsMax(0, needOr(record, "eatRemaining", 0, at));
  c.wanderPause = jsMax(0, needOr(record, "wanderPause", 0, at));
  c.arriveTarget = savedTile(member(record, "arriveTarget"), world);
  c.hungerRoused = boolOr(record, "hungerRoused", false);
  // State that is not saved, such as combat, rallying, nightHold and stuck, leaves here with its
  // initial value.
  return c;
}

}  // namespace kelmarn
