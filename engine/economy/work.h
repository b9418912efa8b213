#pragma once
// Handing out and doing work: the dispatcher gives open jobs to available colonists once per priority
// level each step, and work progress moves holders to their work tile and accumulates work until the
// queue completes the job. Owns the memo of jobs found unreachable from a region at a world version (it
// decides which candidates are tried, so it is saved), and the claim contexts of one tick (a cache).
//
// A colonist's usable tool is its `tool` field (refreshed each step); spare tools come from the equipment
// logistics' `availableToolTiles`. The night's light comes from the session's light component.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/calendar.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/storage.h"

namespace kelmarn {

class PathPlanner;

// The product cold × skill × health × tiredness × tool × light, in that order; light is the night work
// factor of the colonist's light (1 by day).
double workRate(const Colonist& colonist, const Job& job, double light) noexcept;

// A colonist may take work: no job or errand, not busy or held, on work duty, idle or wandering.
bool isAvailable(const Colonist& c) noexcept;
// At night only a night-shift colonist with tiredness below 60.
bool mayWorkNow(const Colonist& c, bool night) noexcept;

// Clears the colonist's errand, job and phase, stops it, and reopens the job. The one release every
// interruption uses.
void releaseColonist(Colonist& colonist, JobQueue& queue);

class WorkDispatcher {
 public:
  WorkDispatcher(World& world, PathPlanner& planner, std::vector<Colonist>& colonists, JobQueue& queue,
                 Storage& storage, std::function<bool()> isNight);

  // The night work factor of a colonist's light (1, 0.75 or 0.4); until light exists, 0.4 for everyone.
  void setNightWorkFactor(std::function<double(const Colonist&)> factor) { nightWorkFactor_ = std::move(factor); }

  // A work group served after the queue's tasks: its id in the player's group order and its open jobs.
  struct ExtraGroup {
    std::string id;
    std::vector<Job*> jobs;
  };
  // The farm groups (planned plots, then the plot orders), listed afresh at every pass. Their jobs go to
  // the first colonist in list order that may take farm work at the level, without the distance sort or
  // the skill, tool and output filters.
  void setFarmGroups(std::function<std::vector<ExtraGroup>()> groups) { farmGroups_ = std::move(groups); }
  // The building groups, after the queue's tasks and before the farm groups: listed (and their blueprints
  // served, which may send colonists on deliveries) once per pass at the pass's level. Their jobs are
  // offered like a task's.
  void setBuildGroups(std::function<std::vector<ExtraGroup>(int)> groups) { buildGroups_ = std::move(groups); }

  // The tiles of spare tools of a function the colonist would fetch (empty: none wanted or none spare).
  using ToolTiles = std::function<std::vector<Tile>(std::string_view, const Colonist&)>;
  void setAvailableToolTiles(ToolTiles tiles) { availableToolTiles_ = std::move(tiles); }

  // One dispatch pass at a priority level (1, 2, 3): a colonist is offered only jobs whose work type it
  // holds at exactly that level. Any other level serves nothing, so priority 0 is never served.
  void tick(int level);
  // The step "jobs": travel to the work tile, then work; completion through the queue.
  void progress(double dt);

  // Whether every open job of a task carries the unreachable memo at the current world version.
  bool taskUnreachable(double taskId);

  // The memo's saved form, written inside the queue record as `unreachable`: [[jobId, "chunk:component"], …].
  void dumpMemo(JsonWriter& writer) const;
  void restoreMemo(const JsonValue* record);

 private:
  struct Context {
    bool built = false;
    Tile tile{0, 0};
    std::string region;
    bool full = false;
    std::map<std::string, bool> outputs;
    // Whether a spare tool of the function is reachable, per function.
    std::map<std::string, bool> spareTools;
  };
  Context& contextFor(std::size_t index);
  bool canStoreOutput(Context& ctx, const Job& job);
  bool passesToolRule(std::size_t index, const Job& job);
  bool spareToolReachable(std::size_t index, const std::string& function);
  bool passesCarryRule(const Colonist& c, const Job& job, bool full) const;
  bool chooseJob(std::size_t index, const std::vector<Job*>& jobs, int level);
  void offer(const std::vector<Job*>& jobs, int level);
  void offerFarm(const std::vector<Job*>& jobs, int level);
  bool claimThrough(std::size_t index, Job& job);
  bool hasWorkAt(const Colonist& c, int level) const noexcept;
  std::string regionOf(Tile t);
  void syncMemo();

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  JobQueue& queue_;
  Storage& storage_;
  std::function<bool()> isNight_;
  std::function<double(const Colonist&)> nightWorkFactor_ = [](const Colonist&) { return 0.4; };
  std::function<std::vector<ExtraGroup>()> farmGroups_;
  std::function<std::vector<ExtraGroup>(int)> buildGroups_;
  ToolTiles availableToolTiles_;
  std::vector<Context> contexts_;
  std::set<std::pair<double, std::string>> unreachable_;
  std::uint64_t memoVersion_ = 0;
};

}  // namespace kelmarn
