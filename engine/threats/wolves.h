#pragma once
// The wolf pack: the colony's only enemy. It owns the wolves, the daily spawn roll and the pending spawn,
// each wolf's movement (roaming towards the colony, hunting the nearest reachable colonist, lurking
// outside walls, leaving by the nearest border tile) and its bites. It reads the colonists (positions,
// dexterity) and writes only their health and death cause when bitten. Fights that colonists put up are
// the combat step's (combat.h), which runs the pack's tick.
//
// Wolves share the colonists' walkability: walls, palisades and closed gates keep them out, doors do not.
// At night they sense farther and give up sooner, but shun tiles lit by fires and wall torches.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/calendar.h"
#include "engine/core/json_reader.h"
#include "engine/core/random.h"
#include "engine/navigation/path_following.h"
#include "engine/navigation/path_planner.h"
#include "engine/world/content.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class WolfState : std::uint8_t { Roaming = 0, Hunting, Attacking, Lurking, Leaving };
inline constexpr std::array<std::string_view, 5> kWolfStateNames = {"roaming", "hunting", "attacking", "lurking",
                                                                   "leaving"};

inline constexpr double kWolfHealth = 40;
inline constexpr double kWolfSpeed = 9;
inline constexpr double kFirstWolfDay = 4;
inline constexpr double kWolfLifetime = 750;
inline constexpr double kBiteInterval = 1.5;
inline constexpr double kBiteHitChance = 0.65;
inline constexpr double kBiteDamage = 8;

struct Wolf : PathWalker {
  double id = 0;
  double hp = kWolfHealth;
  double maxHp = kWolfHealth;
  double speed = kWolfSpeed;
  WolfState state = WolfState::Roaming;
  std::optional<Direction> edge;
  std::optional<double> targetId;
  double attackCooldown = 0;
  double unreachableTime = 0;
  double lurkTime = 0;
  double lifetime = 0;
  // Not saved: a new or loaded wolf plans at once.
  double repathCd = 0;
  double lurkCd = 0;
  std::optional<std::uint64_t> lurkVersion;

  Tile tile() const noexcept { return walkerTile(x, y); }
  bool hasPathLeft() const noexcept { return path && static_cast<std::size_t>(pathIndex) < path->size(); }
};

std::string_view wolfStateName(WolfState state) noexcept;

struct Threat {
  Direction edge;
  std::string message;
};

class WolfPack {
 public:
  struct Parts {
    World& world;
    // The shared portal graph (kept current by the world's column notifications) and the tile planner.
    PathPlanner& planner;
    std::vector<Colonist>& colonists;
    SeededRandom* random;
    std::function<double()> getDay;
    std::function<PhaseRecord()> getPhase;
    std::function<bool(std::int32_t, std::int32_t)> isFixedLit;
    std::function<void(const Wolf&)> onWolfSpawn;
  };

  explicit WolfPack(Parts parts);

  std::vector<Wolf>& wolves() noexcept { return wolves_; }
  const std::vector<Wolf>& wolves() const noexcept { return wolves_; }
  double nextId() const noexcept { return nextId_; }
  double lastRollDay() const noexcept { return lastRollDay_; }
  std::optional<double> pendingSpawn() const noexcept { return pendingSpawn_; }
  // Wolves slain in this game; saved beside the pack (as `killed`, once there is one) so a loaded game
  // keeps counting.
  double killed() const noexcept { return killed_; }
  void countKill() noexcept { killed_ += 1; }

  // Appends a wolf at the tile and announces it.
  Wolf& spawnWolf(double x, double y, std::optional<Direction> edge = std::nullopt,
                  WolfState state = WolfState::Hunting);
  void removeWolf(double id);
  // Developer: every wolf gone at once and a rolled spawn forgotten (today's roll stays made).
  void sendAway() noexcept {
    wolves_.clear();
    pendingSpawn_.reset();
  }
  Wolf* wolfById(double id) noexcept;
  // True while any wolf is not leaving.
  bool hasActiveWolf() const noexcept;
  // The first wolf that is not leaving: its edge (recorded, else the nearest one) and the banner text.
  std::optional<Threat> threat() const;

  void tick(double dt);
  // A wolf from the daily roll: an entry tile on a land edge near the colony, or none.
  Wolf* spawnFromEdge();

  void dump(JsonWriter& writer) const;
  // Throws GameError "Invalid save: wolves…" for wolves off the grid, unknown states or edges, path tiles
  // that are not whole tiles inside the grid, a path index outside its path, or repeated ids.
  void restore(const JsonValue& record);
  void reset();

 private:
  bool isNight() const;
  bool isLit(Tile t) const;
  // Returns true when the wolf is gone.
  bool update(Wolf& wolf, double dt);
  // Returns true when the next tile was no longer walkable and the path was dropped.
  bool follow(Wolf& wolf, double dt, bool avoidLit);
  Colonist* colonistById(double id) noexcept;
  Colonist* chooseTarget(Wolf& wolf, double dt, const std::vector<Colonist*>& inRange);
  void roam(Wolf& wolf, double dt);
  bool planRoamLeg(Wolf& wolf);
  void lurk(Wolf& wolf, double dt);
  // Returns false when the wolf must go at once (no border tile, no route).
  bool leave(Wolf& wolf);
  void bite(Colonist& c);
  bool reachesAnyColonist(Tile from);
  std::optional<Tile> searchEdge(Direction edge, bool requireReach);

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  SeededRandom* random_;
  std::function<double()> getDay_;
  std::function<PhaseRecord()> getPhase_;
  std::function<bool(std::int32_t, std::int32_t)> isFixedLit_;
  std::function<void(const Wolf&)> onWolfSpawn_;
  std::vector<Wolf> wolves_;
  double nextId_ = 1;
  double lastRollDay_ = 0;
  std::optional<double> pendingSpawn_;
  double killed_ = 0;
  bool night_ = false;
};

// The route without its last tile (the colonist's own), cut to `limit` tiles when given.
std::vector<Tile> routeShortOfGoal(const std::vector<Tile>& route, std::optional<std::size_t> limit = std::nullopt);

}  // namespace kelmarn
