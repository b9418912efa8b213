/*
 * Holds the colony's jobs and the tasks that group them, from creation through claims and
 * completion to saving and loading. A job points to its task by id, and the task counts how many
 * of its jobs are unfinished; adding, completing and removing jobs keep that count in step.
 * Finished jobs stay listed until removeDone sweeps them out. Adding, releasing, completing,
 * removing and reordering raise version_, so a reader can tell that the queue changed. Completion
 * handlers are not saved, so after restore the caller must run bindHandlers before jobs are
 * completed.
 */
#include "engine/economy/job_queue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// This is 2^53 - 1. Ids are stored as doubles, and up to this value each whole number is held
// exactly, so comparing ids with == is sound.
constexpr double kMaxSafeInteger = 9007199254740991.0;
constexpr double kMaxWorkSeconds = 1e9;

using S = Skill;
constexpr std::optional<Good> kNone = std::nullopt;

// The row order is what jobTypeIndex and jobTypeNames report, so inserting a row in the middle
// shifts the index of those after it. restore rejects a type that is not listed, so renaming one
// makes saves that contain it fail to load. An empty attribute trains neither strength nor
// dexterity, and demolish has no skill, so it earns no skill point.
const std::array<JobTypeInfo, 24> kJobTypes = {{
    {"forage", "foraging", S::Foraging, "dexterity", "", {Good::Berries, kNone}},
    {"harvest-grass", "foraging", S::Foraging, "dexterity", "", {Good::Thatch, kNone}},
    {"forage-mushroom", "foraging", S::Foraging, "dexterity", "", {Good::Mushroom, kNone}},
    {"fishing", "fishing", S::Fishing, "dexterity", "", {Good::Fish, kNone}},
    {"chop", "lumberjacking", S::Lumberjacking, "strength", "axe", {Good::Wood, kNone}},
    {"chop-log", "lumberjacking", S::Lumberjacking, "strength", "axe", {Good::Wood, kNone}},
    {"mine", "mining", S::Mining, "strength", "pickaxe", {kNone, kNone}},
    {"break-boulder", "mining", S::Mining, "strength", "pickaxe", {Good::Stone, kNone}},
    {"farm", "farming", S::Farming, "strength", "", {kNone, kNone}},
    {"farm-sow", "farming", S::Farming, "strength", "", {kNone, kNone}},
    {"farm-harvest", "farming", S::Farming, "strength", "", {Good::Grain, kNone}},
    {"farm-clear", "farming", S::Farming, "strength", "", {kNone, kNone}},
    {"craft-timber", "carpentry", S::Carpentry, "dexterity", "", {kNone, kNone}},
    {"craft-block", "masonry", S::Masonry, "dexterity", "", {kNone, kNone}},
    {"craft-weapon-wood", "carpentry", S::Carpentry, "dexterity", "", {kNone, kNone}},
    {"craft-weapon-metal", "smithing", S::Smithing, "dexterity", "", {kNone, kNone}},
    {"craft-tool-stone", "carpentry", S::Carpentry, "", "", {kNone, kNone}},
    {"craft-tool-steel", "smithing", S::Smithing, "", "", {kNone, kNone}},
    {"repair-weapon-wood", "carpentry", S::Carpentry, "", "", {kNone, kNone}},
    {"repair-weapon-metal", "smithing", S::Smithing, "", "", {kNone, kNone}},
    {"repair-tool-stone", "carpentry", S::Carpentry, "", "", {kNone, kNone}},
    {"repair-tool-steel", "smithing", S::Smithing, "", "", {kNone, kNone}},
    {"build", "building", S::Building, "strength", "", {kNone, kNone}},
    {"demolish", "building", std::nullopt, "", "", {kNone, kNone}},
}};

// Treats an explicit null like a missing field, which fits dump, where unset optional fields are
// written as null.
const JsonValue* present(const JsonValue& record, std::string_view name) {
  const JsonValue* v = record.find(name);
  return v != nullptr && !v->isNull() ? v : nullptr;
}

// Lets a missing field go through the same checks as a present one, so the error carries the
// field's path instead of a null pointer being followed. The shared value is static because a
// reference to it is returned.
const JsonValue& orMissing(const JsonValue* v) {
  static const JsonValue kMissing;
  return v != nullptr ? *v : kMissing;
}

void writeTile(JsonWriter& w, const std::optional<Tile>& t) {
  if (t) {
    w.beginObject().key("x").number(t->x).key("y").number(t->y).endObject();
  } else {
    w.null();
  }
}

// For a required tile, saved::object is called on the missing value just to raise its error; the
// caller dereferences the result and relies on that throw. Coordinates must be whole and inside
// the world: a width of 32 allows x from 0 to 31.
std::optional<Tile> readTile(const JsonValue* v, const World& world, const std::string& at, bool required) {
  if (v == nullptr || v->isNull()) {
    if (required) saved::object(orMissing(nullptr), at);
    return std::nullopt;
  }
  saved::object(*v, at);
  const double x = saved::wholeNumber(orMissing(v->find("x")), at + ".x", 0, world.width() - 1);
  const double y = saved::wholeNumber(orMissing(v->find("y")), at + ".y", 0, world.height() - 1);
  return Tile{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

std::string_view stateName(JobState s) noexcept {
  return s == JobState::Open ? "open" : (s == JobState::Claimed ? "claimed" : "done");
}

}  // namespace

// The pointer leads into the static table, so it stays valid for the whole run. An unknown type
// gives null, which callers must check.
const JobTypeInfo* jobTypeInfo(std::string_view type) noexcept {
  for (const JobTypeInfo& info : kJobTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

int jobTypeIndex(std::string_view type) noexcept {
  for (std::size_t i = 0; i < kJobTypes.size(); ++i) {
    if (kJobTypes[i].type == type) return static_cast<int>(i);
  }
  return -1;
}

// The views refer to the static table, so they outlive the returned vector.
std::vector<std::string_view> jobTypeNames() {
  std::vector<std::string_view> names;
  names.reserve(kJobTypes.size());
  for (const JobTypeInfo& info : kJobTypes) names.push_back(info.type);
  return names;
}

bool isFarmJob(std::string_view type) noexcept {
  return type == "farm" || type == "farm-sow" || type == "farm-harvest" || type == "farm-clear";
}

// Keeps the rule that a tile has at most one unfinished job: if one is there, this returns null
// without using up an id or touching a task. Otherwise the job is added even if its task id
// matches no task; ensureStandingTask can later count such jobs.
Job* JobQueue::addJob(NewJob newJob) {
  if (activeJobAt(newJob.target.x, newJob.target.y) != nullptr) return nullptr;
  Job job;
  job.id = nextJobId_++;
  job.type = std::move(newJob.type);
  job.target = newJob.target;
  job.access = newJob.access;
  job.workDuration = newJob.workDuration;
  job.taskId = newJob.taskId;
  job.skill = newJob.skill;
  job.minTier = newJob.minTier;
  job.claimableWhenFull = newJob.claimableWhenFull;
  job.carriedInputs = std::move(newJob.carriedInputs);
  job.requiresTool = std::move(newJob.requiresTool);
  job.face = newJob.face;
  job.onComplete = std::move(newJob.onComplete);
  if (job.taskId) {
    if (Task* task = taskById(*job.taskId)) {
      task->jobIds.push_back(job.id);
      // tileCount counts jobs ever added to the task and is not lowered when one is removed, while
      // remaining goes down as jobs finish or are removed.
      task->tileCount += 1;
      task->remaining += 1;
    }
  }
  jobs_.push_back(std::move(job));
  ++version_;
  return &jobs_.back();
}

// The reference points into a vector, so it can dangle once another task is added or the order
// changes; keep the id instead. A new task starts with no work left, so unless it is standing,
// removeDone drops it if no job is added first.
Task& JobQueue::addTask(std::string type, bool standing) {
  Task task;
  task.id = nextTaskId_++;
  task.type = std::move(type);
  task.standing = standing;
  tasks_.push_back(std::move(task));
  ++version_;
  return tasks_.back();
}

// An existing task keeps its type and is only made standing, which protects it from removeDone.
// Otherwise the task is rebuilt from the jobs that already carry the id: with three jobs, one of
// them done, tileCount becomes 3 and remaining 2.
Task& JobQueue::ensureStandingTask(double id, std::string type) {
  if (Task* task = taskById(id)) {
    task->standing = true;
    return *task;
  }
  Task task;
  task.id = id;
  task.type = std::move(type);
  task.standing = true;
  for (const Job& j : jobs_) {
    if (j.taskId != id) continue;
    task.jobIds.push_back(j.id);
    task.tileCount += 1;
    if (j.state != JobState::Done) task.remaining += 1;
  }
  // Keeps later ids from colliding with this one: if the next id is 12 and 40 is given here, the
  // next becomes 41.
  if (id >= nextTaskId_) nextTaskId_ = id + 1;
  tasks_.push_back(std::move(task));
  ++version_;
  return tasks_.back();
}

Task* JobQueue::taskById(double id) noexcept {
  for (Task& t : tasks_) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

Job* JobQueue::jobById(double id) noexcept {
  for (Job& j : jobs_) {
    if (j.id == id) return &j;
  }
  return nullptr;
}

// Done jobs are passed over, so a tile can take a new job while its finished one still waits for
// removeDone.
Job* JobQueue::activeJobAt(std::int32_t x, std::int32_t y) noexcept {
  for (Job& j : jobs_) {
    if (j.state != JobState::Done && j.target.x == x && j.target.y == y) return &j;
  }
  return nullptr;
}

// Moves the listed tasks to the front in the given order and keeps the rest in their old order
// behind them. With tasks 1, 2, 3, 4 and ids 3, 1 the result is 3, 1, 2, 4. Each match is erased
// once moved, so a repeated id is not found again, and unknown ids are skipped.
void JobQueue::reorderTasks(const std::vector<double>& ids) {
  std::vector<Task> ordered;
  for (const double id : ids) {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; });
    if (it == tasks_.end()) continue;
    ordered.push_back(std::move(*it));
    tasks_.erase(it);
  }
  for (Task& t : tasks_) ordered.push_back(std::move(t));
  tasks_ = std::move(ordered);
  ++version_;
}

bool JobQueue::moveTask(double id, double index) {
  const auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; });
  if (it == tasks_.end()) return false;
  Task task = std::move(*it);
  tasks_.erase(it);
  // The index counts places after the task has been taken out. With four tasks three remain, so an
  // index of 9 becomes 3, the end, and -1 becomes 0.
  const double clamped = jsMax(0, jsMin(index, static_cast<double>(tasks_.size())));
  tasks_.insert(tasks_.begin() + static_cast<std::ptrdiff_t>(clamped), std::move(task));
  ++version_;
  return true;
}

// Claimed jobs are reported to releaseHolder_ before anything is erased, while the job can still
// be read. The callback runs inside a loop over jobs_, so it must not add or remove jobs. Removal
// doesn't count as completing the task.
bool JobQueue::removeTask(double id) {
  if (taskById(id) == nullptr) return false;
  for (const Job& j : jobs_) {
    if (j.taskId == id && j.state == JobState::Claimed && releaseHolder_) releaseHolder_(j);
  }
  std::erase_if(jobs_, [id](const Job& j) { return j.taskId == id; });
  std::erase_if(tasks_, [id](const Task& t) { return t.id == id; });
  ++version_;
  return true;
}

void JobQueue::removeJob(double id) {
  Job* job = jobById(id);
  if (job == nullptr) return;
  if (job->state == JobState::Claimed && releaseHolder_) releaseHolder_(*job);
  // completeJob has already lowered remaining for a done job, so lowering it here again would
  // count that job twice.
  if (job->taskId && job->state != JobState::Done) {
    if (Task* task = taskById(*job->taskId)) task->remaining = jsMax(0, task->remaining - 1);
  }
  std::erase_if(jobs_, [id](const Job& j) { return j.id == id; });
  ++version_;
}

// Work done so far is lost: the next worker starts from zero. The colonist's own jobId is not
// touched here, so the caller must clear it. A done job is left alone, so it can't be reopened.
void JobQueue::releaseJob(Job& job) noexcept {
  if (job.state == JobState::Done) return;
  job.state = JobState::Open;
  job.assignedTo.reset();
  job.workElapsed = 0;
  ++version_;
}

// The job is marked done before its handler runs, so activeJobAt no longer sees it and the handler
// can post a follow-up job on the same tile. A second call on a done job returns at once, so the
// handler and the rewards run once per job.
void JobQueue::completeJob(Job& job, Colonist& colonist) {
  if (job.state == JobState::Done) return;
  job.state = JobState::Done;
  job.assignedTo.reset();
  jobsDone_ += 1;
  ++version_;
  if (job.taskId) {
    if (Task* task = taskById(*job.taskId)) {
      // A task counts as completed only when this job takes remaining from above zero to zero. One
      // whose count was already zero, for example after a load, is not counted again.
      const bool wasOpen = task->remaining > 0;
      task->remaining = jsMax(0, task->remaining - 1);
      if (wasOpen && task->remaining == 0 && task->tileCount >= 1) tasksCompleted_ += 1;
    }
  }
  if (job.onComplete) job.onComplete(job, colonist);
  const JobTypeInfo* info = jobTypeInfo(job.type);
  // The point goes to the skill of the job's type in the table, not to job.skill. Tiers are
  // compared before and after the point, so onSkillUp_ is called only when this point crosses into
  // another tier.
  if (info != nullptr && info->skill) {
    double& points = colonist.skills[static_cast<std::size_t>(*info->skill)];
    const Tier before = tierOf(points);
    points += 1;
    const Tier after = tierOf(points);
    if (after != before && onSkillUp_) onSkillUp_(colonist, *info->skill, after);
  }
  if (info != nullptr && info->attribute == "strength") gainAttribute(colonist.attributes.strength);
  if (info != nullptr && info->attribute == "dexterity") gainAttribute(colonist.attributes.dexterity);
}

// Tasks go by their remaining count, so one left empty by removals is dropped as well, while
// standing tasks stay even at zero. The version rises only if something was removed, so calling
// this often doesn't signal false changes.
void JobQueue::removeDone() {
  const std::size_t jobsBefore = jobs_.size();
  const std::size_t tasksBefore = tasks_.size();
  std::erase_if(jobs_, [](const Job& j) { return j.state == JobState::Done; });
  std::erase_if(tasks_, [](const Task& t) { return !t.standing && t.remaining <= 0; });
  if (jobs_.size() != jobsBefore || tasks_.size() != tasksBefore) ++version_;
}

// The full list is stored, but only entries made of digits are taken as task ids. The list "12",
// "farming", "3" puts task 12 first and task 3 second, and "farming" has no effect on the task
// order. Once a character is not a digit, numeric stays false for that entry.
void JobQueue::setGroupOrder(std::vector<std::string> order) {
  groupOrder_ = std::move(order);
  std::vector<double> taskIds;
  for (const std::string& id : groupOrder_) {
    double value = 0;
    bool numeric = !id.empty();
    for (const char ch : id) {
      numeric = numeric && ch >= '0' && ch <= '9';
      if (numeric) value = value * 10 + (ch - '0');
    }
    if (numeric && value <= kMaxSafeInteger) taskIds.push_back(value);
  }
  reorderTasks(taskIds);
}

void JobQueue::dump(JsonWriter& w, const std::function<void(JsonWriter&)>& extra) const {
  w.beginObject();
  w.key("jobs").beginArray();
  for (const Job& j : jobs_) {
    w.beginObject();
    w.key("id").number(j.id);
    w.key("type").string(j.type);
    w.key("target");
    writeTile(w, j.target);
    w.key("access");
    writeTile(w, j.access);
    w.key("workDuration").number(j.workDuration);
    w.key("workElapsed").number(j.workElapsed);
    w.key("taskId");
    if (j.taskId) {
      w.number(*j.taskId);
    } else {
      w.null();
    }
    w.key("skill");
    if (j.skill) {
      w.string(kSkillKeys[static_cast<std::size_t>(*j.skill)]);
    } else {
      w.null();
    }
    w.key("minTier");
    if (j.minTier) {
      w.string(kTierKeys[static_cast<std::size_t>(*j.minTier)]);
    } else {
      w.null();
    }
    w.key("claimableWhenFull").boolean(j.claimableWhenFull);
    w.key("carriedInputs");
    if (j.carriedInputs) {
      w.beginArray();
      for (const CarriedInput& in : *j.carriedInputs) w.beginObject().key("type").string(goodKey(in.type)).key("qty").number(in.qty).endObject();
      w.endArray();
    } else {
      w.null();
    }
    w.key("requiresTool");
    if (j.requiresTool) {
      w.string(*j.requiresTool);
    } else {
      w.null();
    }
    w.key("face");
    writeTile(w, j.face);
    w.key("state").string(stateName(j.state));
    w.key("assignedTo");
    if (j.assignedTo) {
      w.number(*j.assignedTo);
    } else {
      w.null();
    }
    w.endObject();
  }
  w.endArray();
  w.key("tasks").beginArray();
  for (const Task& t : tasks_) {
    w.beginObject();
    w.key("id").number(t.id);
    w.key("type").string(t.type);
    w.key("tileCount").number(t.tileCount);
    w.key("jobIds").beginArray();
    for (const double id : t.jobIds) w.number(id);
    w.endArray();
    w.key("remaining").number(t.remaining);
    w.key("standing").boolean(t.standing);
    if (t.testYield) w.key("testYield").number(*t.testYield);
    w.endObject();
  }
  w.endArray();
  w.key("nextJobId").number(nextJobId_);
  w.key("nextTaskId").number(nextTaskId_);
  w.key("tasksCompleted").number(tasksCompleted_);
  w.key("jobsDone").number(jobsDone_);
  w.key("groupOrder").beginArray();
  for (const std::string& id : groupOrder_) w.string(id);
  w.endArray();
  // The callback writes into the still open queue object, so it must add whole key and value pairs
  // whose names are not used above.
  if (extra) extra(w);
  w.endObject();
}

// The old jobs, tasks and group order are dropped before the record is read, so an error partway
// through leaves the queue partly loaded. A job's id, type, target, duration and state are
// required, and a bad one throws. Missing lists are read as empty.
void JobQueue::restore(const JsonValue& record, const World& world) {
  saved::object(record, "queue");
  jobs_.clear();
  tasks_.clear();
  groupOrder_.clear();
  double highestJob = 0;
  double highestTask = 0;
  if (const JsonValue* list = present(record, "jobs")) {
    saved::array(*list, "queue.jobs");
    for (std::size_t i = 0; i < list->items().size(); ++i) {
      const JsonValue& jr = list->items()[i];
      const std::string at = "queue.jobs[" + std::to_string(i) + "]";
      saved::object(jr, at);
      Job job;
      job.id = saved::wholeNumber(orMissing(jr.find("id")), at + ".id", 1, kMaxSafeInteger);
      if (jobById(job.id) != nullptr) throw GameError("Invalid save: " + at + ".id must be unique, " + formatJsNumber(job.id) + " repeats");
      const JsonValue& type = orMissing(jr.find("type"));
      if (!type.isString() || jobTypeInfo(type.string()) == nullptr) throw GameError("Invalid save: " + at + ".type must be a known job type");
      job.type = type.string();
      job.target = *readTile(jr.find("target"), world, at + ".target", true);
      job.access = readTile(present(jr, "access"), world, at + ".access", false);
      job.face = readTile(present(jr, "face"), world, at + ".face", false);
      job.workDuration = saved::number(orMissing(jr.find("workDuration")), at + ".workDuration", 0, kMaxWorkSeconds);
      if (const JsonValue* e = present(jr, "workElapsed")) job.workElapsed = saved::number(*e, at + ".workElapsed", 0, kMaxWorkSeconds);
      if (const JsonValue* t = present(jr, "taskId")) job.taskId = saved::wholeNumber(*t, at + ".taskId", 1, kMaxSafeInteger);
      // From here some optional fields are lenient: a skill, tier, flag or tool of the wrong kind
      // is ignored and the job keeps its default, instead of the load failing.
      if (const JsonValue* s = present(jr, "skill"); s != nullptr && s->isString()) job.skill = skillFromKey(s->string());
      if (const JsonValue* m = present(jr, "minTier"); m != nullptr && m->isString()) {
        for (std::size_t k = 0; k < kTierKeys.size(); ++k) {
          if (kTierKeys[k] == m->string()) job.minTier = static_cast<Tier>(k);
        }
      }
      if (const JsonValue* f = present(jr, "claimableWhenFull"); f != nullptr && f->isBoolean()) job.claimableWhenFull = f->boolean();
      if (const JsonValue* c = present(jr, "carriedInputs"); c != nullptr && c->isArray()) {
        std::vector<CarriedInput> inputs;
        for (const JsonValue& in : c->items()) {
          const JsonValue* t = in.find("type");
          const std::optional<Good> g = t != nullptr && t->isString() ? goodFromKey(t->string()) : std::nullopt;
          if (!g) throw GameError("Invalid save: " + at + ".carriedInputs must name goods");
          inputs.push_back({*g, saved::number(orMissing(in.find("qty")), at + ".carriedInputs.qty", 0, 1e6)});
        }
        job.carriedInputs = std::move(inputs);
      }
      if (const JsonValue* r = present(jr, "requiresTool"); r != nullptr && r->isString() &&
                                                           (r->string() == "axe" || r->string() == "pickaxe")) {
        job.requiresTool = r->string();
      }
      const JsonValue& state = orMissing(jr.find("state"));
      if (!state.isString() || (state.string() != "open" && state.string() != "claimed" && state.string() != "done")) {
        throw GameError("Invalid save: " + at + ".state must be open, claimed or done");
      }
      job.state = state.string() == "open" ? JobState::Open : (state.string() == "claimed" ? JobState::Claimed : JobState::Done);
      if (const JsonValue* a = present(jr, "assignedTo")) job.assignedTo = saved::wholeNumber(*a, at + ".assignedTo", 1, kMaxSafeInteger);
      highestJob = jsMax(highestJob, job.id);
      jobs_.push_back(std::move(job));
    }
  }
  if (const JsonValue* list = present(record, "tasks")) {
    saved::array(*list, "queue.tasks");
    for (std::size_t i = 0; i < list->items().size(); ++i) {
      const JsonValue& tr = list->items()[i];
      const std::string at = "queue.tasks[" + std::to_string(i) + "]";
      saved::object(tr, at);
      Task task;
      task.id = saved::wholeNumber(orMissing(tr.find("id")), at + ".id", 1, kMaxSafeInteger);
      if (taskById(task.id) != nullptr) throw GameError("Invalid save: " + at + ".id must be unique, " + formatJsNumber(task.id) + " repeats");
      const JsonValue& type = orMissing(tr.find("type"));
      if (!type.isString()) throw GameError("Invalid save: " + at + ".type must be a text");
      task.type = type.string();
      if (const JsonValue* c = present(tr, "tileCount")) task.tileCount = saved::wholeNumber(*c, at + ".tileCount", 0, kMaxSafeInteger);
      if (const JsonValue* r = present(tr, "remaining")) task.remaining = saved::wholeNumber(*r, at + ".remaining", 0, kMaxSafeInteger);
      if (const JsonValue* s = present(tr, "standing"); s != nullptr && s->isBoolean()) task.standing = s->boolean();
      if (const JsonValue* y = present(tr, "testYield")) task.testYield = saved::wholeNumber(*y, at + ".testYield", 0, 1e6);
      if (const JsonValue* ids = present(tr, "jobIds"); ids != nullptr && ids->isArray()) {
        // Entries that are not finite numbers are dropped. The others are kept without looking
        // them up among the loaded jobs.
        for (const JsonValue& id : ids->items()) {
          if (id.isNumber() && std::isfinite(id.number())) task.jobIds.push_back(id.number());
        }
      }
      highestTask = jsMax(highestTask, task.id);
      tasks_.push_back(std::move(task));
    }
  }
  // The next id must be above each loaded one, so the larger value wins. With a highest job of 9,
  // a saved counter of 5 gives 10, while a saved 20 stays 20, so ids of jobs removed before the
  // save are not handed out again.
  nextJobId_ = highestJob + 1;
  if (const JsonValue* n = present(record, "nextJobId")) nextJobId_ = jsMax(nextJobId_, saved::wholeNumber(*n, "queue.nextJobId", 1, kMaxSafeInteger));
  nextTaskId_ = highestTask + 1;
  if (const JsonValue* n = present(record, "nextTaskId")) nextTaskId_ = jsMax(nextTaskId_, saved::wholeNumber(*n, "queue.nextTaskId", 1, kMaxSafeInteger));
  if (const JsonValue* n = present(record, "tasksCompleted")) tasksCompleted_ = saved::wholeNumber(*n, "queue.tasksCompleted", 0, kMaxSafeInteger);
  if (const JsonValue* n = present(record, "jobsDone")) jobsDone_ = saved::wholeNumber(*n, "queue.jobsDone", 0, kMaxSafeInteger);
  // The tasks were saved in their current order, so the group order is only stored here and not
  // applied again. Entries longer than 64 bytes are left out.
  if (const JsonValue* order = present(record, "groupOrder"); order != nullptr && order->isArray()) {
    for (const JsonValue& id : order->items()) {
      if (id.isString() && id.string().size() <= 64) groupOrder_.push_back(id.string());
    }
  }
  ++version_;
}

// Replaces the handler of every job, including any set earlier. If the binder returns an empty
// one, completeJob skips it and still gives the rewards.
void JobQueue::bindHandlers(const std::function<Job::OnComplete(const Job&)>& binder) {
  for (Job& j : jobs_) j.onComplete = binder(j);
}

}  // namespace kelmarn
