#pragma once
// Gathering: the player's marks (forage, fishing, chop, mine) turned into jobs, what each gathering job
// does when it completes, and the two standing generators that keep offering work without new marks
// (felled logs and fished spots). Owns the remembered fishing spots (saved as {spots}) and the list of
// known logs (rediscovered from the world on load, kept in tile-index order so chop-log jobs come out
// alike after a load); reads and changes the world; draws from the session generator only when a
// completion qualifies, one randomInt per amount, in the order the completion lists them.
//
// Yields go into the worker's carry (food also counts as gathered by the colony); what does not fit is
// lost, except a log keeps the wood its chopper could not carry. Tool wear is the session's hook
// (`setOnToolUse`). Regrowth sites of picked bushes are the flora's; until it lands a picked bush
// simply stays depleted.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/core/outbox.h"
#include "engine/core/random.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/storage.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class MarkKind : std::uint8_t { Forage = 0, Fishing, Chop, Mine };
inline constexpr std::array<std::string_view, 4> kMarkKindNames = {"forage", "fishing", "chop", "mine"};
std::optional<MarkKind> markKindFromName(std::string_view name) noexcept;
// Whether a job type belongs to a mark kind's family (a tile carries at most one job of a family).
bool inMarkFamily(MarkKind kind, std::string_view jobType) noexcept;

enum class StrokeMode : std::uint8_t { Auto = 0, Add, Remove };
inline constexpr std::array<std::string_view, 3> kStrokeModeNames = {"auto", "add", "remove"};

struct StrokeResult {
  double taskId = 0;
  // The mode the page repeats through the stroke: "add" or "remove" once "auto" has decided.
  StrokeMode mode = StrokeMode::Add;
  bool changed = false;
};

// The wood and length of a felled tree, and the way it falls.
struct Felling {
  double wood = 0;
  double lengthTiles = 0;
  Direction fallDir = Direction::North;
};

class Gathering {
 public:
  using Emit = std::function<void(OutboxEvent)>;
  // Whether a tile belongs to a stockpile (mining there is refused).
  using IsStockpile = std::function<bool(std::int32_t, std::int32_t)>;

  Gathering(World& world, JobQueue& queue, Storage& storage, SeededRandom& random, double seed, IsStockpile isStockpile,
            Emit emit);
  // A picked berry bush starts its regrowth here (the flora's regrowth sites).
  void setOnBushPicked(std::function<void(Tile)> onBushPicked) { onBushPicked_ = std::move(onBushPicked); }
  // Called after every completed "chop", "chop-log", "mine" and "break-boulder", yield or not, with the
  // tool function the job uses: the holder's tool wears.
  void setOnToolUse(std::function<void(Colonist&, std::string_view)> onToolUse) { onToolUse_ = std::move(onToolUse); }

  bool isValid(MarkKind kind, std::int32_t x, std::int32_t y) const;
  // The job a valid tile gets (type, work time, access, tool), or nothing for an invalid tile.
  std::optional<NewJob> jobFor(MarkKind kind, Tile tile, std::optional<double> taskId);

  // A rectangle or tile list for "forage" or "fishing": one new task of the kind, one job per valid tile
  // (tiles already holding an active job are skipped). The task is made even when nothing is valid; an
  // empty task goes at the next "removeDone".
  double mark(MarkKind kind, const std::vector<Tile>& tiles);
  // One tile of a paint stroke: "auto" removes when the tile carries a job of the kind's family, else adds;
  // the stroke's task is reused while it exists.
  StrokeResult markStroke(MarkKind kind, Tile tile, std::optional<double> taskId, StrokeMode mode);

  // The completion handler of a gathering job type, or null for other types.
  Job::OnComplete handlerFor(std::string_view type);

  // The standing generators, each step.
  void tickFishing();
  void tickChopping();
  // A colonist sent to sleep while holding a fishing job: the job is released, its spot forgotten.
  void onSleep(Colonist& colonist);

  // Pure rule of felling, for a feller at a position (or none).
  Felling fell(std::int32_t x, std::int32_t y, const ContentRecord& tree, std::optional<std::pair<double, double>> feller,
               double r) const;
  // The stand tile at a log's current far end.
  std::optional<Tile> logStandTile(std::int32_t x, std::int32_t y, const ContentRecord& log) const;

  const std::vector<Tile>& spots() const noexcept { return spots_; }
  std::size_t logCount() const noexcept { return logs_.size(); }
  double gathered() const noexcept { return gathered_; }

  // {"spots": [{x, y}, …]}; a spot must be a whole tile inside the world, each once.
  void dump(JsonWriter& writer) const;
  void restore(const JsonValue& record);

 private:
  void yieldTo(Colonist& worker, const Job& job, Good good, double rolled);
  void repaint(Tile tile);
  bool hasAccess(std::int32_t x, std::int32_t y) const;
  bool blockedOrReachable(std::int32_t x, std::int32_t y) const;
  void completeForage(Job& job, Colonist& worker);
  void completeFish(Job& job, Colonist& worker);
  void completeFell(Job& job, Colonist& worker);
  void completeChopLog(Job& job, Colonist& worker);
  void completeMine(Job& job, Colonist& worker);
  void completeBreakBoulder(Job& job, Colonist& worker);
  void completeGrassHarvest(Job& job, Colonist& worker);
  void completeMushroomForage(Job& job, Colonist& worker);

  World& world_;
  JobQueue& queue_;
  Storage& storage_;
  SeededRandom& random_;
  double seed_;
  IsStockpile isStockpile_;
  Emit emit_;
  std::function<void(Tile)> onBushPicked_;
  std::function<void(Colonist&, std::string_view)> onToolUse_;
  std::vector<Tile> spots_;
  // Tile indices of known logs, ascending.
  std::set<std::int32_t> logs_;
  double gathered_ = 0;
};

}  // namespace kelmarn
