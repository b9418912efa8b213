/*
 * Gives open jobs to free colonists and carries claimed jobs through to completion. A call to tick
 * serves one priority level: it gathers jobs without a task, then grouped jobs, and lets colonists
 * claim them through a path search that links job and colonist to each other. Calls to progress
 * then take each link from travel to work to completion, or drop it when the job or the path is
 * lost. Facts about a colonist are cached for one tick, while jobs found out of reach stay marked
 * until the world's version changes.
 */
#include "engine/economy/work.h"

#include <algorithm>
#include <cmath>

#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Limits the jobs one colonist tries per offer, since every try costs at least one path search and
// a job with several stand tiles may cost more.
constexpr std::size_t kMaxCandidates = 8;
constexpr double kNightShiftTirednessLimit = 60;
constexpr double kNoToolFactor = 0.4;

std::int32_t manhattan(Tile a, Tile b) noexcept { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

double clampTo(double v, double lo, double hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

// The job's own demand goes before the tool of its type; an empty string means that no tool
// matters.
std::string toolFunctionFor(const Job& job) {
  if (job.requiresTool) return *job.requiresTool;
  const JobTypeInfo* info = jobTypeInfo(job.type);
  return info != nullptr ? std::string(info->tool) : std::string();
}

}  // namespace

// Speed as a product of independent factors, where 1 is full speed. With health 10 (0.4 + 0.6 × 10
// / 25 = 0.64) and tiredness 80 (1 − 0.5 × 20 / 40 = 0.75), and the rest at 1, the rate is 0.48.
double workRate(const Colonist& c, const Job& job, double light) noexcept {
  const double cold = c.cold >= 100 + c.coldJitter ? 0.66 : 1;
  const JobTypeInfo* info = jobTypeInfo(job.type);
  const double skill = info != nullptr && info->skill ? tierSpeed(tierOf(c.skills[static_cast<std::size_t>(*info->skill)])) : 1;
  // Health of 25 or more gives full speed; the lower bound keeps even the weakest colonist at 0.4.
  const double health = clampTo(0.4 + 0.6 * c.health / 25, 0.4, 1);
  const double tiredness = clampTo(1 - 0.5 * (c.tiredness - 60) / 40, 0.5, 1);
  // No colonist holds a tool yet: the tool-sped types work at 0.4.
  const double tool = info != nullptr && !info->tool.empty() ? kNoToolFactor : 1;
  return cold * skill * health * tiredness * tool * light;
}

// A claim sets jobId, so a colonist served by one group is passed over by the later groups of the
// same tick.
bool isAvailable(const Colonist& c) noexcept {
  return !c.jobId && !c.errand && !c.arriveTarget && !c.warming && !c.inCombat && !c.hungerRoused && !c.rallying && !c.nightHold &&
         c.duty == "work" && (c.state == ActivityState::Idle || c.state == ActivityState::Wandering);
}

// Nobody is refused by day. At night it takes the night shift and tiredness below 60; exactly 60
// is too tired.
bool mayWorkNow(const Colonist& c, bool night) noexcept {
  return !night || (c.nightShift && c.tiredness < kNightShiftTirednessLimit);
}

void releaseColonist(Colonist& colonist, JobQueue& queue) {
  colonist.errand.reset();
  // Copied before the link is cleared, because the id is still needed to find the job. The job may
  // have left the queue, and then there is nothing to release.
  const std::optional<double> jobId = colonist.jobId;
  colonist.jobId.reset();
  colonist.jobPhase = JobPhase::None;
  colonist.stop();
  if (jobId) {
    if (Job* job = queue.jobById(*jobId)) queue.releaseJob(*job);
  }
}

WorkDispatcher::WorkDispatcher(World& world, PathPlanner& planner, std::vector<Colonist>& colonists, JobQueue& queue,
                               Storage& storage, std::function<bool()> isNight)
    : world_(world), planner_(planner), colonists_(colonists), queue_(queue), storage_(storage),
      isNight_(std::move(isNight)), memoVersion_(world.version()) {}

// Names the connected region of a tile, such as "12:3" for chunk 12, component 3. A failed path
// can then be remembered for everyone in that region. A tile in no component gets a key of its
// own, such as "none:4,7", so its failures do not spread to other tiles.
std::string WorkDispatcher::regionOf(Tile t) {
  const std::optional<RegionKey> key = planner_.sharedPortalGraph().componentOf(t.x, t.y);
  if (!key) return "none:" + std::to_string(t.x) + "," + std::to_string(t.y);
  return std::to_string(key->chunk) + ":" + std::to_string(key->component);
}

// Any change of the world may open a way, so the whole memo is dropped. Must run before the marks
// are read.
void WorkDispatcher::syncMemo() {
  if (world_.version() != memoVersion_) {
    unreachable_.clear();
    memoVersion_ = world_.version();
  }
}

bool WorkDispatcher::hasWorkAt(const Colonist& c, int level) const noexcept {
  for (const int p : c.workPriorities) {
    if (p == level) return true;
  }
  return false;
}

// Filled on first use, so colonists who are never considered cost no region lookup. The index is
// the colonist's place in the list, and tick must have sized the contexts to match.
WorkDispatcher::Context& WorkDispatcher::contextFor(std::size_t index) {
  Context& ctx = contexts_[index];
  if (!ctx.built) {
    const Colonist& c = colonists_[index];
    ctx.built = true;
    ctx.tile = c.tile();
    ctx.region = regionOf(ctx.tile);
    ctx.full = c.carry.isFull();
  }
  return ctx;
}

// One storable output is enough. Jobs without outputs pass, and so does everything when there are
// no zones. The answer is cached by job type because looking for a zone may plan paths.
bool WorkDispatcher::canStoreOutput(Context& ctx, const Job& job) {
  const JobTypeInfo* info = jobTypeInfo(job.type);
  if (info == nullptr || !info->outputs[0] || storage_.zones().empty()) return true;
  const auto cached = ctx.outputs.find(job.type);
  if (cached != ctx.outputs.end()) return cached->second;
  bool ok = false;
  for (const std::optional<Good>& g : info->outputs) {
    if (g && !ok) ok = storage_.nearestAcceptingZone(ctx.tile, *g) != nullptr;
  }
  ctx.outputs[job.type] = ok;
  return ok;
}

// A tool that only the job type names does not block a claim; workRate slows the work instead.
bool WorkDispatcher::passesToolRule(const Colonist& c, const Job& job) const {
  const std::string function = toolFunctionFor(job);
  if (function.empty()) return true;
  if (c.equipmentTool) return true;
  // No tool registry yet: no colonist holds a working tool and no spare one is ever reachable, so only
  // jobs that demand the tool are refused.
  return !job.requiresTool.has_value();
}

bool WorkDispatcher::passesCarryRule(const Colonist& c, const Job& job, bool full) const {
  if (full && !job.claimableWhenFull) return false;
  if (job.carriedInputs) {
    for (const CarriedInput& in : *job.carriedInputs) {
      // Each input must be carried in full: 2 of a needed 3 fails, exactly 3 passes.
      if (c.carry.amountOf(in.type) < in.qty) return false;
    }
  }
  return true;
}

bool WorkDispatcher::chooseJob(std::size_t index, const std::vector<Job*>& jobs, int level) {
  Colonist& c = colonists_[index];
  if (!mayWorkNow(c, isNight_())) return false;
  Context& ctx = contextFor(index);
  std::vector<Job*> candidates;
  for (Job* job : jobs) {
    // The list is shared by all colonists in the offer, so an earlier one may have claimed this
    // job already.
    if (job->state != JobState::Open) continue;
    if (unreachable_.count({job->id, ctx.region})) continue;
    const JobTypeInfo* info = jobTypeInfo(job->type);
    if (info == nullptr) continue;
    const std::optional<std::size_t> work = workTypeIndex(info->workType);
    // The priority must equal the level: work at priority 1 is not offered again in pass 2.
    if (!work || c.workPriorities[*work] != level) continue;
    if (job->skill && job->minTier && tierOf(c.skills[static_cast<std::size_t>(*job->skill)]) < *job->minTier) continue;
    if (!passesToolRule(c, *job)) continue;
    if (!passesCarryRule(c, *job, ctx.full)) continue;
    // Kept last because it is the check that may search for paths.
    if (!canStoreOutput(ctx, *job)) continue;
    candidates.push_back(job);
  }
  // Straight distance only ranks the jobs; the real path is planned on claiming. The stable sort
  // keeps the given order among equal distances, so the choice is repeatable.
  std::stable_sort(candidates.begin(), candidates.end(), [&ctx](const Job* a, const Job* b) {
    return manhattan(ctx.tile, a->workTile()) < manhattan(ctx.tile, b->workTile());
  });
  const std::size_t tries = std::min(candidates.size(), kMaxCandidates);
  // Of 12 candidates the nearest 8 are tried. Those that fail are marked, so on the next tick, in
  // the same region and world version, the other 4 get their turn.
  for (std::size_t i = 0; i < tries; ++i) {
    if (claimThrough(index, *candidates[i])) return true;
  }
  return false;
}

// One claim attempt: a path to the job's stand tile (its access tile first, then the target's other
// stand tiles), or to the target itself. A job with no path is remembered as out of reach from the
// colonist's region at this world version.
bool WorkDispatcher::claimThrough(std::size_t index, Job& job) {
  Colonist& c = colonists_[index];
  Context& ctx = contextFor(index);
  std::vector<Tile> stands;
  if (job.access) {
    stands.push_back(*job.access);
    for (const Tile& t : accessTiles(world_, job.target.x, job.target.y)) {
      if (!(t == *job.access)) stands.push_back(t);
    }
  } else {
    stands.push_back(job.target);
  }
  for (const Tile& stand : stands) {
    PathResult result = planner_.planPath(ctx.tile, stand);
    if (!result.found) continue;
    adoptPath(c, std::move(result.path));
    c.state = ActivityState::Moving;
    // The stand that has a path may not be the one the job came with.
    if (job.access) job.access = stand;
    job.state = JobState::Claimed;
    job.assignedTo = c.id;
    // Work starts from zero on a new claim, whatever an earlier worker had done.
    job.workElapsed = 0;
    c.jobId = job.id;
    c.jobPhase = JobPhase::Travel;
    queue_.noteChanged();
    return true;
  }
  // Reports a change only when the mark is new, not on repeated failures.
  if (unreachable_.insert({job.id, ctx.region}).second) queue_.noteChanged();
  return false;
}

void WorkDispatcher::offer(const std::vector<Job*>& jobs, int level) {
  if (jobs.empty()) return;
  // Earlier colonists choose first, and each takes at most one job here.
  for (std::size_t i = 0; i < colonists_.size(); ++i) {
    const Colonist& c = colonists_[i];
    if (!isAvailable(c) || !hasWorkAt(c, level)) continue;
    chooseJob(i, jobs, level);
  }
}

// Each open farm job goes to the first colonist in list order that may take farm work at this level: one
// that is available, carries no full load, may work at this hour and has farming at exactly the level.
// A colonist with no path to it leaves it to the next one.
void WorkDispatcher::offerFarm(const std::vector<Job*>& jobs, int level) {
  const bool night = isNight_();
  const std::size_t farming = *workTypeIndex("farming");
  for (Job* job : jobs) {
    for (std::size_t i = 0; i < colonists_.size() && job->state == JobState::Open; ++i) {
      const Colonist& c = colonists_[i];
      if (!isAvailable(c) || c.workPriorities[farming] != level || !mayWorkNow(c, night)) continue;
      Context& ctx = contextFor(i);
      if (ctx.full || unreachable_.count({job->id, ctx.region})) continue;
      if (claimThrough(i, *job)) break;
    }
  }
}

void WorkDispatcher::tick(int level) {
  // The passes are levels 1, 2 and 3; priority 0 means never, so no pass serves it.
  if (level < 1 || level > 3) return;
  syncMemo();
  bool anyone = false;
  // With nobody free for this level, the group callbacks and all searching are skipped.
  for (const Colonist& c : colonists_) anyone = anyone || (isAvailable(c) && hasWorkAt(c, level));
  if (!anyone) return;
  // Colonists have moved since the last tick, so their cached tiles and regions are thrown away.
  contexts_.assign(colonists_.size(), Context{});

  std::vector<Job*> loose;
  for (Job& job : queue_.jobs()) {
    if (job.state == JobState::Open && !job.taskId && job.type != "build" && !isFarmJob(job.type)) loose.push_back(&job);
  }
  // Has to come before the building service, which may move the jobs these pointers refer to.
  offer(loose, level);

  // The building groups are served first: their service adds build jobs, which may move the queue's jobs,
  // so the task groups' job pointers are taken after it. Serving changes nothing the task groups hold.
  std::vector<ExtraGroup> buildGroups;
  if (buildGroups_) buildGroups = buildGroups_(level);

  struct Group {
    std::string id;
    std::vector<Job*> jobs;
    // Farm groups are offered by list order, not by distance (offerFarm).
    bool farm = false;
  };
  std::vector<Group> groups;
  for (const Task& task : queue_.tasks()) {
    // Formatted as text to match the ids in the queue's group order.
    Group group{formatJsNumber(task.id), {}};
    for (Job& job : queue_.jobs()) {
      if (job.state == JobState::Open && job.taskId == task.id) group.jobs.push_back(&job);
    }
    if (!group.jobs.empty()) groups.push_back(std::move(group));
  }
  // Then the building groups, the planned plots and the farm orders.
  for (ExtraGroup& build : buildGroups) groups.push_back(Group{std::move(build.id), std::move(build.jobs), false});
  if (farmGroups_) {
    for (ExtraGroup& farm : farmGroups_()) groups.push_back(Group{std::move(farm.id), std::move(farm.jobs), true});
  }
  std::vector<const Group*> ordered;
  // Groups named in the order come first, each once even if its id is repeated; the rest follow as
  // gathered. Groups 1, 2, 5 with the order 5, 1 are served as 5, 1, 2.
  for (const std::string& id : queue_.groupOrder()) {
    for (const Group& g : groups) {
      if (g.id == id && std::find(ordered.begin(), ordered.end(), &g) == ordered.end()) ordered.push_back(&g);
    }
  }
  for (const Group& g : groups) {
    if (std::find(ordered.begin(), ordered.end(), &g) == ordered.end()) ordered.push_back(&g);
  }
  for (const Group* g : ordered) {
    if (g->farm) {
      offerFarm(g->jobs, level);
    } else {
      offer(g->jobs, level);
    }
  }
}

void WorkDispatcher::progress(double dt) {
  const bool night = isNight_();
  for (Colonist& c : colonists_) {
    // Sleep and meals pause the work; the job stays claimed and its elapsed work is kept.
    if (!c.jobId || c.state == ActivityState::Sleeping || c.state == ActivityState::Eating) continue;
    Job* job = queue_.jobById(*c.jobId);
    // The queue no longer holds this claim, so only the colonist's side is cleared.
    if (job == nullptr || job->state != JobState::Claimed) {
      c.jobId.reset();
      c.jobPhase = JobPhase::None;
      continue;
    }
    if (c.jobPhase == JobPhase::Travel || c.jobPhase == JobPhase::None) {
      // Still on the way or busy otherwise; being idle is the sign that the walk has ended.
      if (c.state != ActivityState::Idle) continue;
      const Tile work = job->workTile();
      if (c.tile() == work) {
        c.jobPhase = JobPhase::Work;
        job->workElapsed = 0;
        continue;
      }
      // Idle away from the work tile means the walk was cut short, so a new path is planned from
      // here. Without one the job goes back to the queue for others.
      PathResult result = planner_.planPath(c.tile(), work);
      if (!result.found) {
        queue_.releaseJob(*job);
        c.jobId.reset();
        c.jobPhase = JobPhase::None;
        continue;
      }
      adoptPath(c, std::move(result.path));
      c.state = ActivityState::Moving;
      c.jobPhase = JobPhase::Travel;
      continue;
    }
    // At tiredness 100 with all else at 1 the rate is 0.5, so a duration of 4 takes 8 steps of dt
    // 1.
    job->workElapsed += dt * workRate(c, *job, night ? nightWorkFactor_(c) : 1);
    if (job->workElapsed >= job->workDuration) {
      queue_.completeJob(*job, c);
      c.jobId.reset();
      c.jobPhase = JobPhase::None;
    }
  }
}

// True when the task has open jobs and every one is marked from at least one region. Claimed jobs
// are ignored, and a task without open jobs answers false.
bool WorkDispatcher::taskUnreachable(double taskId) {
  syncMemo();
  bool any = false;
  for (const Job& job : queue_.jobs()) {
    if (job.taskId != taskId || job.state != JobState::Open) continue;
    any = true;
    bool marked = false;
    for (const auto& [id, region] : unreachable_) marked = marked || id == job.id;
    if (!marked) return false;
  }
  return any;
}

void WorkDispatcher::dumpMemo(JsonWriter& w) const {
  w.key("unreachable").beginArray();
  for (const auto& [id, region] : unreachable_) w.beginArray().number(id).string(region).endArray();
  w.endArray();
}

void WorkDispatcher::restoreMemo(const JsonValue* record) {
  unreachable_.clear();
  // Ties the restored marks to the present world version; otherwise the next syncMemo could
  // discard them.
  memoVersion_ = world_.version();
  if (record == nullptr || !record->isArray()) return;
  for (const JsonValue& entry : record->items()) {
    // Malformed entries are skipped, not refused: a lost mark costs only another path search.
    if (!entry.isArray() || entry.items().size() != 2) continue;
    const JsonValue& id = entry.items()[0];
    const JsonValue& region = entry.items()[1];
    if (!id.isNumber() || !std::isfinite(id.number()) || !region.isString() || region.string().size() > 40) continue;
    unreachable_.insert({id.number(), region.string()});
  }
}

}  // namespace kelmarn
