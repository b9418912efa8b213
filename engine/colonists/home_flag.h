#pragma once
// The home flag, the rally and the Crown's newcomers. The flag is the colony's muster point: fleeing
// colonists run to it, colonists with nowhere better to sleep lie down near it, newcomers walk to it, and
// a rally calls everyone to it for 45 s. In the springs of the second, third and fourth years the Crown
// sends one newcomer; in the fifth spring a message says none came.
//
// HomeFlag owns the point and the rally's seconds (saved as `homeFlag`); Rally runs the step "rally";
// Reinforcements owns the record saved as `crown` and runs the step "crown" with the newcomers' walk.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/core/random.h"
#include "engine/navigation/path_planner.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

inline constexpr double kRallySeconds = 45;
inline constexpr double kNewcomerGrain = 12;
inline constexpr std::uint32_t kArrivalDaySalt = 1668444023u;

class HomeFlag {
 public:
  // `initialPoint` places a flag that a save does not carry.
  HomeFlag(const World& world, std::vector<Colonist>& colonists, std::function<Tile()> initialPoint);

  Tile point() const noexcept { return point_; }
  // Rounds the values; refuses (answers false) a tile outside the world or not walkable. Colonists still
  // walking in follow the flag to its new place.
  bool setHome(double x, double y);
  void startRally() noexcept { rallyRemaining_ = kRallySeconds; }
  void standDown() noexcept { rallyRemaining_ = 0; }
  bool isRallying() const noexcept { return rallyRemaining_ > 0; }
  double rallyRemaining() const noexcept { return rallyRemaining_; }
  void advanceRally(double dt) noexcept;

  void dump(JsonWriter& writer) const;
  // A missing record places the flag by the rule with no rally; a flag outside the world is refused.
  void restore(const JsonValue& record);
  void reset();

 private:
  const World& world_;
  std::vector<Colonist>& colonists_;
  std::function<Tile()> initialPoint_;
  Tile point_;
  double rallyRemaining_ = 0;
};

class Rally {
 public:
  Rally(std::vector<Colonist>& colonists, HomeFlag& flag, const World& world, PathPlanner& planner,
        std::function<void(Colonist&)> release);
  void tick(double dt);

 private:
  std::vector<Colonist>& colonists_;
  HomeFlag& flag_;
  const World& world_;
  PathPlanner& planner_;
  std::function<void(Colonist&)> release_;
  std::map<double, double> replan_;
};

// The spring day (10 … 25) from which newcomers are due in this world.
double arrivalDay(double worldSeed) noexcept;
// A spring day at or after the arrival day, or any day of another season.
bool isDueDay(double day, double arrival) noexcept;

struct Newcomer {
  std::size_t index;  // in the colonist list
  Tile tile;
};

// One newcomer now, at the entry edge opposite the ocean (north without one), walking to the flag with
// 12 grain; none when the edge has no walkable tile within reach.
std::optional<Newcomer> spawnReinforcement(World& world, PathPlanner& planner, std::vector<Colonist>& colonists,
                                           ColonistIds& ids, SeededRandom& random,
                                           const ResourceStore::DecayFactor& decay, Tile flag);

class Reinforcements {
 public:
  struct Parts {
    World& world;
    PathPlanner& planner;
    std::vector<Colonist>& colonists;
    ColonistIds& ids;
    SeededRandom& random;
    std::function<double()> getDay;
    HomeFlag& flag;
    ResourceStore::DecayFactor decay;
    std::function<void(Colonist&, Tile)> onArrival;
    std::function<void()> onSilence;
  };
  explicit Reinforcements(Parts parts);

  void tick(double dt);
  double lastSpawnedYear() const noexcept { return lastSpawnedYear_; }
  bool silenceAnnounced() const noexcept { return silenceAnnounced_; }
  double lastChecked() const noexcept { return lastChecked_; }
  // Newcomers that came in this game, the developer's too; saved beside the record (as `arrivals`, once
  // there is one) so a loaded game keeps counting.
  double arrivals() const noexcept { return arrivals_; }
  void countArrival() noexcept { arrivals_ += 1; }

  void dump(JsonWriter& writer) const;
  // Without a record (older saves) the fields are derived from the current day.
  void restore(const JsonValue& record);
  void reset();

 private:
  void walk(Colonist& c, double dt);
  void examine(double day);

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  ColonistIds& ids_;
  SeededRandom& random_;
  std::function<double()> getDay_;
  HomeFlag& flag_;
  ResourceStore::DecayFactor decay_;
  std::function<void(Colonist&, Tile)> onArrival_;
  std::function<void()> onSilence_;
  double arrival_;
  double lastSpawnedYear_ = 0;
  bool silenceAnnounced_ = false;
  double lastChecked_ = 0;
  double arrivals_ = 0;
};

}  // namespace kelmarn
