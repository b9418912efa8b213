#pragma once
// The one shared job queue: every unit of work done at a place is a job, grouped into tasks (the rows the
// player sees, reorders and cancels). Owns jobs, tasks, their id counters, the player's group order, and
// the counts of jobs done and of finished tasks. Completing a job credits the worker with a skill point
// (raising a skill-up notice when the tier changes) and an attribute gain.
//
// Colonists refer to jobs by id. Removing a job or a task first releases any colonist holding one of its
// jobs (through the release hook the session sets), so no colonist keeps a job that is gone.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/economy/goods.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

enum class JobState : std::uint8_t { Open = 0, Claimed, Done };

// What the job-type table says about a type.
struct JobTypeInfo {
  std::string_view type;
  // The work type (its priority gates the claim) and the skill credited; "demolish" has the work type
  // "building" and no skill.
  std::string_view workType;
  std::optional<Skill> skill;
  // "strength", "dexterity" or empty.
  std::string_view attribute;
  // The tool function that speeds the work ("axe", "pickaxe") or empty.
  std::string_view tool;
  // Goods that need an accepting zone within reach before a claim.
  std::array<std::optional<Good>, 2> outputs;
};

const JobTypeInfo* jobTypeInfo(std::string_view type) noexcept;
// The type's place in the job-type table (the per-frame rows carry it), or -1.
int jobTypeIndex(std::string_view type) noexcept;
// Every type of the job-type table in its order (the names behind jobTypeIndex).
std::vector<std::string_view> jobTypeNames();
bool isFarmJob(std::string_view type) noexcept;

struct CarriedInput {
  Good type;
  double qty;
};

struct Job {
  using OnComplete = std::function<void(Job&, Colonist&)>;
  double id = 0;
  std::string type;
  Tile target;
  std::optional<Tile> access;
  double workDuration = 0;
  double workElapsed = 0;
  std::optional<double> taskId;
  std::optional<Skill> skill;
  std::optional<Tier> minTier;
  bool claimableWhenFull = false;
  std::optional<std::vector<CarriedInput>> carriedInputs;
  std::optional<std::string> requiresTool;
  std::optional<Tile> face;
  JobState state = JobState::Open;
  std::optional<double> assignedTo;
  OnComplete onComplete;

  Tile workTile() const noexcept { return access ? *access : target; }
};

struct NewJob {
  std::string type;
  Tile target;
  std::optional<Tile> access;
  double workDuration = 0;
  std::optional<double> taskId;
  std::optional<Skill> skill;
  std::optional<Tier> minTier;
  bool claimableWhenFull = false;
  std::optional<std::vector<CarriedInput>> carriedInputs;
  std::optional<std::string> requiresTool;
  std::optional<Tile> face;
  Job::OnComplete onComplete;
};

struct Task {
  double id = 0;
  std::string type;
  double tileCount = 0;
  std::vector<double> jobIds;
  double remaining = 0;
  bool standing = false;
  // Developer test tasks: units of the type's good each completed job loads into the worker's carry.
  std::optional<double> testYield;
  bool done() const noexcept { return remaining <= 0; }
};

class JobQueue {
 public:
  using SkillUp = std::function<void(Colonist&, Skill, Tier)>;
  using ReleaseHolder = std::function<void(const Job&)>;

  explicit JobQueue(SkillUp onSkillUp) : onSkillUp_(std::move(onSkillUp)) {}
  // Called for a job about to be removed while a colonist holds it.
  void setReleaseHolder(ReleaseHolder release) { releaseHolder_ = std::move(release); }

  const std::vector<Job>& jobs() const noexcept { return jobs_; }
  std::vector<Job>& jobs() noexcept { return jobs_; }
  const std::vector<Task>& tasks() const noexcept { return tasks_; }

  // Null (nothing added) when an active job already targets the tile.
  Job* addJob(NewJob newJob);
  Task& addTask(std::string type, bool standing = false);
  // Marks a task standing; a task that is gone (cancelled in the work panel) comes back under the same id,
  // standing, with every job still carrying that id attached again (counting the ones not done).
  Task& ensureStandingTask(double id, std::string type);
  Task* taskById(double id) noexcept;
  Job* jobById(double id) noexcept;
  Job* activeJobAt(std::int32_t x, std::int32_t y) noexcept;

  void reorderTasks(const std::vector<double>& ids);
  bool moveTask(double id, double index);
  // Releases the holders, then removes every job of the task and the task. False for an unknown id.
  bool removeTask(double id);
  void removeJob(double id);
  void releaseJob(Job& job) noexcept;
  void completeJob(Job& job, Colonist& colonist);
  void removeDone();

  // The player's order of work groups (task ids as text, and the ids of later group kinds).
  const std::vector<std::string>& groupOrder() const noexcept { return groupOrder_; }
  void setGroupOrder(std::vector<std::string> order);

  double jobsDone() const noexcept { return jobsDone_; }
  // The id the next task gets; every task id ever handed out lies below it.
  double nextTaskId() const noexcept { return nextTaskId_; }
  double nextJobId() const noexcept { return nextJobId_; }
  // Tasks with at least one job whose last job completed.
  double tasksCompleted() const noexcept { return tasksCompleted_; }
  // Moves whenever what the work panel shows changes: tasks and jobs added, moved or removed, and jobs
  // claimed, released or found out of reach (noteChanged, from the dispatcher).
  std::uint64_t version() const noexcept { return version_; }
  void noteChanged() noexcept { ++version_; }

  // {jobs, tasks, nextJobId, nextTaskId, tasksCompleted, jobsDone, groupOrder, …extra}.
  void dump(JsonWriter& writer, const std::function<void(JsonWriter&)>& extra = {}) const;
  // Checks every job (known type and state, target inside the world) and task.
  void restore(const JsonValue& record, const World& world);
  // Gives each job the handler the binder finds for it (after a load).
  void bindHandlers(const std::function<Job::OnComplete(const Job&)>& binder);

 private:
  SkillUp onSkillUp_;
  ReleaseHolder releaseHolder_;
  std::vector<Job> jobs_;
  std::vector<Task> tasks_;
  std::vector<std::string> groupOrder_;
  double nextJobId_ = 1;
  double nextTaskId_ = 1;
  double jobsDone_ = 0;
  double tasksCompleted_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace kelmarn
