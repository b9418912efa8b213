/*
 * Copies the colony's state into plain numbers and JSON text. colonistRows and storageHeader give
 * flat lists of doubles whose meaning depends on position, while the other public functions build
 * text with a JsonWriter, where each key is followed by its value and each begin is closed by its
 * end. A colonist's job is found through its jobId in the queue; task records go the other way and
 * scan the queue's jobs by taskId. Nothing is cached here, so a result shows the simulation at the
 * moment of the call.
 */
#include "engine/session/colony_reads.h"

#include <functional>

#include "engine/core/json_writer.h"
#include "engine/session/colonist_activity.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// Gives the position in kErrandKinds, so a haul errand gives 0 and a warm errand 2. Reordering
// that list changes the numbers that readers get. The two negative results keep "no errand" apart
// from a kind the list lacks.
double errandIndex(const Colonist& c) {
  if (!c.errand) return -1;
  for (std::size_t i = 0; i < kErrandKinds.size(); ++i) {
    if (kErrandKinds[i] == c.errand->kind) return static_cast<double>(i);
  }
  return -2;
}

// Writes one object with a key for each good, zeros included. The amount callback picks the
// source, so carried goods, zone stock and spoiling units all come out with the same keys.
void writeGoods(JsonWriter& w, const std::function<double(Good)>& amount) {
  w.beginObject();
  for (const Good g : kAllGoods) w.key(goodKey(g)).number(amount(g));
  w.endObject();
}

}  // namespace

std::vector<double> colonistRows(const Simulation& sim) {
  // queue() and beds() are called through a non-const reference; this function only looks things
  // up with it.
  Simulation& live = const_cast<Simulation&>(sim);
  std::vector<double> rows;
  rows.reserve(sim.colonists().size() * kColonistRowStride);
  for (const Colonist& c : sim.colonists()) {
    // A jobId that the queue does not know gives null, and the colonist then reads as having no
    // job.
    const Job* job = c.jobId ? live.queue().jobById(*c.jobId) : nullptr;
    const Bed* bed = live.beds().claimedBedFor(c.id);
    const Item* weapon = sim.weapons().equippedFor(c.id);
    const Item* tool = sim.tools().equippedFor(c.id);
    rows.insert(rows.end(), {
        c.id, c.x, c.y, static_cast<double>(c.state),
        job != nullptr ? static_cast<double>(jobTypeIndex(job->type)) : -1,
        static_cast<double>(c.jobPhase),
        job != nullptr ? static_cast<double>(job->target.x) : -1, job != nullptr ? static_cast<double>(job->target.y) : -1,
        job != nullptr && job->face ? static_cast<double>(job->face->x) : -1,
        job != nullptr && job->face ? static_cast<double>(job->face->y) : -1,
        errandIndex(c), c.warming ? 1.0 : 0.0, c.carry.weight(), c.hunger, c.cold, c.tiredness, c.health, c.coldJitter,
        c.equipmentLight ? 1.0 : 0.0, c.equipmentWeapon ? 1.0 : 0.0, c.equipmentTool ? 1.0 : 0.0, c.stuck ? 1.0 : 0.0,
        c.nightShift ? 1.0 : 0.0, bed != nullptr ? bed->id : -1.0,
        c.combat ? (c.combat->flee ? 2.0 : 1.0) : 0.0, c.rallying ? 1.0 : 0.0, c.rallyArrived ? 1.0 : 0.0,
        weapon != nullptr ? weapon->id : -1.0, tool != nullptr ? tool->id : -1.0});
    // Takes the job pointer found above, so the activity is judged from the same job as the job
    // columns.
    const ColonistActivity activity = colonistActivity(c, job);
    rows.push_back(static_cast<double>(activity.code));
    // -1 cannot be mistaken for a tier, because tiers serve as indices into kTierKeys.
    rows.push_back(activity.tier ? static_cast<double>(*activity.tier) : -1.0);
  }
  return rows;
}

std::vector<double> storageHeader(const Simulation& sim) {
  const Storage& s = sim.storage();
  std::vector<double> header = {s.food(), s.storedUnits(), s.capacity()};
  // Materials follow the three fixed numbers, so material i stands at index 3 + i.
  for (std::size_t i = 0; i < kGoodMaterialCount; ++i) header.push_back(s.amountOf(materialAt(i)));
  return header;
}

// Scans the list for the id and returns at the first match. The tiers are worked out here from the
// skill points, under the same keys as the points themselves.
std::string colonistJson(Simulation& sim, double id) {
  for (const Colonist& c : sim.colonists()) {
    if (c.id != id) continue;
    JsonWriter w;
    w.beginObject();
    w.key("id").number(c.id);
    w.key("name");
    // A nameless colonist gets null here, but its label still has text, such as "Colonist 1".
    if (c.name) {
      w.string(*c.name);
    } else {
      w.null();
    }
    w.key("label").string(colonistLabel(c));
    w.key("x").number(c.x).key("y").number(c.y);
    w.key("state").string(kActivityStateNames[static_cast<std::size_t>(c.state)]);
    w.key("skills").beginObject();
    for (std::size_t i = 0; i < kSkillKeys.size(); ++i) w.key(kSkillKeys[i]).number(c.skills[i]);
    w.endObject();
    w.key("tiers").beginObject();
    for (std::size_t i = 0; i < kSkillKeys.size(); ++i) w.key(kSkillKeys[i]).string(kTierKeys[static_cast<std::size_t>(tierOf(c.skills[i]))]);
    w.endObject();
    w.key("attributes").beginObject().key("strength").number(c.attributes.strength).key("dexterity").number(c.attributes.dexterity).endObject();
    w.key("workPriorities").beginObject();
    for (std::size_t i = 0; i < kWorkTypes.size(); ++i) w.key(kWorkTypes[i]).number(c.workPriorities[i]);
    w.endObject();
    w.key("carry").beginObject();
    w.key("weight").number(c.carry.weight()).key("total").number(c.carry.total());
    w.key("goods");
    writeGoods(w, [&c](Good g) { return c.carry.amountOf(g); });
    w.endObject();
    w.key("jobId");
    if (c.jobId) {
      w.number(*c.jobId);
    } else {
      w.null();
    }
    // jobId comes from the colonist and jobType from the queue, so an id the queue does not know
    // shows as a number beside a null type.
    const Job* job = c.jobId ? sim.queue().jobById(*c.jobId) : nullptr;
    w.key("jobType");
    if (job != nullptr) {
      w.string(job->type);
    } else {
      w.null();
    }
    w.key("errand");
    if (c.errand) {
      w.string(c.errand->kind);
    } else {
      w.null();
    }
    w.key("stuck").boolean(c.stuck);
    w.key("sleepRecoveryRate").number(c.sleepRecoveryRate);
    w.endObject();
    return w.take();
  }
  return "null";
}

// Takes a const Simulation, as it needs nothing from the queue. The colony test compares the whole
// text, so the order of the keys counts.
std::string colonistSettingsJson(const Simulation& sim, double id) {
  for (const Colonist& c : sim.colonists()) {
    if (c.id != id) continue;
    JsonWriter w;
    w.beginObject();
    w.key("id").number(c.id);
    w.key("name");
    if (c.name) {
      w.string(*c.name);
    } else {
      w.null();
    }
    w.key("label").string(colonistLabel(c));
    w.key("loadout").string(c.loadout);
    w.key("stance").string(c.stance);
    w.key("duty").string(c.duty);
    w.key("nightShift").boolean(c.nightShift);
    w.key("workPriorities").beginObject();
    for (std::size_t i = 0; i < kWorkTypes.size(); ++i) w.key(kWorkTypes[i]).number(c.workPriorities[i]);
    w.endObject();
    w.endObject();
    return w.take();
  }
  return "null";
}

std::string zonesJson(Simulation& sim) {
  JsonWriter w;
  w.beginArray();
  for (const auto& zone : sim.storage().zones()) {
    w.beginObject();
    w.key("id").number(zone->id);
    w.key("tiles").beginArray();
    for (const ZoneTile& t : zone->tiles) w.beginArray().number(t.x).number(t.y).number(t.section).endArray();
    w.endArray();
    // A zone without a filter of its own shows the default one, so the reader gets a full set of
    // flags either way.
    const ZoneFilter filter = zone->filter.value_or(defaultFilter());
    w.key("filter").beginObject();
    for (std::size_t i = 0; i < filter.size(); ++i) w.key(filterKey(i)).boolean(filter[i]);
    w.endObject();
    w.key("roofed").boolean(zone->roofed);
    // A store with no capacity set reads as 0.
    w.key("capacity").number(zone->store.capacity().value_or(0));
    w.key("stored").number(zone->store.storedUnits());
    w.key("goods");
    writeGoods(w, [&zone](Good g) { return zone->store.amountOf(g); });
    // The units of each food already spoiling (0 for materials and grain), trashed before the fresh ones.
    w.key("spoiling");
    // breakdown is asked for food only; for other goods the 0 is written without a call.
    writeGoods(w, [&zone](Good g) { return isFood(g) ? zone->store.breakdown(g).spoiling : 0.0; });
    w.endObject();
  }
  w.endArray();
  return w.take();
}

// Goes through all jobs once per task, so the cost is tasks times jobs. The counts are gathered
// while the holders array is being written, and so can only be written after it. A task with one
// open job, one claimed by colonist 2 and one done gives holders [2], open 1 and claimed 1.
std::string tasksJson(Simulation& sim) {
  JsonWriter w;
  w.beginArray();
  for (const Task& task : sim.queue().tasks()) {
    double open = 0;
    double claimed = 0;
    w.beginObject();
    w.key("id").number(task.id);
    w.key("type").string(task.type);
    w.key("tileCount").number(task.tileCount);
    w.key("remaining").number(task.remaining);
    w.key("standing").boolean(task.standing);
    w.key("holders").beginArray();
    for (const Job& job : sim.queue().jobs()) {
      if (job.taskId != task.id) continue;
      if (job.state == JobState::Open) open += 1;
      if (job.state == JobState::Claimed) {
        claimed += 1;
        // A claimed job without an assignee is counted but adds no holder, so claimed can exceed
        // the length of holders.
        if (job.assignedTo) w.number(*job.assignedTo);
      }
    }
    w.endArray();
    w.key("open").number(open);
    w.key("claimed").number(claimed);
    w.key("unreachable").boolean(sim.dispatcher().taskUnreachable(task.id));
    w.endObject();
  }
  w.endArray();
  return w.take();
}

// Open and claimed jobs are both listed. An id that no job carries gives an empty list, not
// "null".
std::string taskJobTargetsJson(Simulation& sim, double taskId) {
  JsonWriter w;
  w.beginArray();
  for (const Job& job : sim.queue().jobs()) {
    if (job.taskId == taskId && job.state != JobState::Done) w.beginArray().number(job.target.x).number(job.target.y).endArray();
  }
  w.endArray();
  return w.take();
}

}  // namespace kelmarn
