#pragma once
// The colonist record: one plain record per colonist in the session's ordered list, read and written
// directly by every colonist system (movement, errands, wandering, work). This unit owns the record and
// its defaults, creation with the session generator (name, cold jitter, recovery rate, strength and
// dexterity, in that draw order), skills and tiers, attributes, and the saved form.
//
// A colonist refers to the job it holds by id; the job queue owns the job itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/random.h"
#include "engine/economy/resource_store.h"
#include "engine/navigation/path_following.h"

namespace kelmarn {

class JsonWriter;
class World;

enum class Skill : std::uint8_t {
  Farming = 0, Foraging, Fishing, Lumberjacking, Mining, Carpentry, Masonry, Smithing, Building,
  Swordsmanship, Spearmanship, Archery, Unarmed
};
inline constexpr std::array<std::string_view, 13> kSkillKeys = {
    "farming", "foraging", "fishing", "lumberjacking", "mining", "carpentry", "masonry",
    "smithing", "building", "swordsmanship", "spearmanship", "archery", "unarmed"};
std::optional<Skill> skillFromKey(std::string_view key) noexcept;

enum class Tier : std::uint8_t { Beginner = 0, Novice, Skilled, Master };
inline constexpr std::array<std::string_view, 4> kTierKeys = {"beginner", "novice", "skilled", "master"};
Tier tierOf(double points) noexcept;
// The work-rate multiplier of a tier: 1, 1/0.85, 1/0.7, 1/0.55.
double tierSpeed(Tier tier) noexcept;
// "Novice" for novice: the name shown in the skill-up text.
std::string tierTitle(Tier tier);

// The work types a colonist's priorities are kept for, in this order.
inline constexpr std::array<std::string_view, 10> kWorkTypes = {
    "farming", "foraging", "fishing", "lumberjacking", "mining", "carpentry", "masonry", "smithing", "building",
    "hauling"};
inline constexpr std::size_t kHaulingWork = 9;
std::optional<std::size_t> workTypeIndex(std::string_view key) noexcept;

enum class ActivityState : std::uint8_t { Idle = 0, Moving, Walking, Wandering, Eating, Sleeping, Arriving };
inline constexpr std::array<std::string_view, 7> kActivityStateNames = {
    "idle", "moving", "walking", "wandering", "eating", "sleeping", "arriving"};

enum class JobPhase : std::uint8_t { None = 0, Travel, Work };

struct Attributes {
  double strength = 1;
  double dexterity = 1;
};
// Raises an attribute by amount, capped at 2; a missing or non-finite value counts as 1.
void gainAttribute(double& attribute, double amount = 0.002) noexcept;

// An errand: kind and target tile, plus the fields its owner sets (zoneId, sourceZoneId, type, pileId …),
// kept in their written order and saved as they are.
struct Errand {
  std::string kind;
  std::int32_t tx = 0;
  std::int32_t ty = 0;
  std::vector<std::pair<std::string, JsonValue>> fields;

  std::optional<double> number(std::string_view name) const;
  std::optional<std::string> text(std::string_view name) const;
  void set(std::string name, JsonValue value);
};

struct Colonist : PathWalker {
  Colonist(double id, double x, double y, ResourceStore::DecayFactor decay);

  double id;
  std::optional<std::string> name;
  ActivityState state = ActivityState::Idle;
  double speed = 10;
  std::optional<double> jobId;
  JobPhase jobPhase = JobPhase::None;
  std::optional<Errand> errand;
  double hunger = 0;
  double cold = 0;
  double coldJitter = 0;
  bool warming = false;
  double tiredness = 0;
  double sleepRecoveryRate = 1;
  double restQuality = 0.6;
  double health = 100;
  std::array<double, kSkillKeys.size()> skills{};
  Attributes attributes;
  std::array<int, kWorkTypes.size()> workPriorities{2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  Carry carry;
  // Held-item markers: the kind ("torch", "weapon", "tool") or none.
  std::optional<std::string> equipmentLight;
  std::optional<std::string> equipmentWeapon;
  std::optional<std::string> equipmentTool;
  std::string loadout = "auto";
  std::string stance = "fight";
  std::string duty = "work";
  bool nightShift = false;
  double sleepElapsed = 0;
  bool sleptThisNight = false;
  bool sleepTending = false;
  bool hungerRoused = false;
  bool nightHold = false;
  double eatRemaining = 0;
  double wanderPause = 0;
  std::optional<Tile> arriveTarget;
  bool rallying = false;
  bool rallyArrived = false;
  // In combat (not saved: engagements form again in the first combat step after a load). `combat` names
  // the wolf and whether the colonist fights or flees; `inCombat` is true exactly while it is set.
  struct Engagement {
    double wolfId = 0;
    bool flee = false;
  };
  std::optional<Engagement> combat;
  bool inCombat = false;
  // This step's haul trigger found no zone accepting any carried good (shown as "Can't store goods").
  bool stuck = false;
  // Set when a health drain starts and cleared only when the colonist recovers, so a drain that pauses
  // and resumes warns once (not saved: a loaded drain warns again).
  bool crisisActive = false;
  // Set by whatever killed the colonist outright (a wolf's bite: "mauled"); health's own causes otherwise.
  std::optional<std::string> deathCause;

  Tile tile() const noexcept { return walkerTile(x, y); }
  bool isBusy() const noexcept { return warming || inCombat || hungerRoused || rallying; }
  bool isHeld() const noexcept { return isBusy() || nightHold; }
  bool isOffDuty() const noexcept { return duty != "work"; }
  bool isTravelling() const noexcept {
    return path.has_value() &&
           (state == ActivityState::Moving || state == ActivityState::Walking || state == ActivityState::Wandering);
  }
  // Path null, index 0, "idle"; job and errand kept.
  void stop() noexcept;
};

// The name, or "Colonist " and the id.
std::string colonistLabel(const Colonist& c);

// The colonist id counter (from 1), saved as colonistIdCounter.
class ColonistIds {
 public:
  double next() noexcept { return counter_++; }
  double counter() const noexcept { return counter_; }
  void set(double value) noexcept { counter_ = value; }
  // After a load: above the highest id in use.
  void raiseAbove(double id) noexcept {
    if (counter_ <= id) counter_ = id + 1;
  }

 private:
  double counter_ = 1;
};

// A colonist with the initial values; with a generator, the name and traits are drawn (given name,
// surname, cold jitter, recovery rate, strength, dexterity).
Colonist createColonist(double x, double y, double id, SeededRandom* random, ResourceStore::DecayFactor decay);

// The first `count` walkable tiles spiralling out from the map centre (rings of growing Chebyshev radius,
// each row by row from its north row, west to east), one colonist on each, all drawing from `random`.
std::vector<Colonist> createStartingColonists(const World& world, int count, ColonistIds& ids, SeededRandom& random,
                                              const ResourceStore::DecayFactor& decay);

void dumpColonist(JsonWriter& writer, const Colonist& c);
// A saved record, checked as outside input: position finite and inside the world, path tiles and errand
// targets whole tiles inside it (else dropped), every other field defaulted when missing or malformed.
// Throws GameError "Invalid save: <path>.x must be …" for a position that cannot be placed.
Colonist restoreColonist(const JsonValue& record, std::string_view path, const World& world,
                         ResourceStore::DecayFactor decay);

}  // namespace kelmarn
