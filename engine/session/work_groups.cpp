/*
 * Builds the list of work groups as JSON and finds the tiles behind one group. Tasks, blueprints
 * and farm plots each yield rows of an id and finished JSON; workGroupsJson joins them and puts
 * them in the queue's group order. The id is the link between the two reads: workGroupTilesJson
 * rebuilds the same id from live state and compares, so a change to an id's format must be made in
 * both places. Nothing is cached here, and workGroupsVersion gives a number to compare between
 * reads.
 */
#include "engine/session/work_groups.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/world/materials.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// The id is kept beside the finished JSON so that rows can be ordered without parsing them again.
struct Row {
  std::string id;
  std::string json;
};

void writeMissing(JsonWriter& w, const std::vector<std::pair<Good, double>>& missing) {
  w.key("missing").beginArray();
  for (const auto& [good, qty] : missing) {
    w.beginObject().key("good").string(goodKey(good)).key("qty").number(qty).endObject();
  }
  w.endArray();
}

std::vector<Row> taskRows(Simulation& sim) {
  std::vector<Row> rows;
  std::map<double, const MaterialOrder*> orders;
  // Indexes the orders by task, so each task below finds its order with one lookup. The pointers
  // refer into the crafting list, which must not change while the rows are built. If two orders
  // shared a task, emplace would keep the first.
  for (const MaterialOrder& order : sim.crafting().orders()) orders.emplace(order.taskId, &order);
  for (const Task& task : sim.queue().tasks()) {
    // A standing task keeps its row even when it is done.
    if (task.done() && !task.standing) continue;
    JsonWriter w;
    const std::string id = formatJsNumber(task.id);
    w.beginObject().key("id").string(id);
    if (const auto found = orders.find(task.id); found != orders.end()) {
      const MaterialOrder& order = *found->second;
      const MaterialRecipeInfo& recipe = recipeInfo(order.recipe);
      w.key("kind").string("material");
      w.key("orderId").number(order.id);
      w.key("recipe").string(recipe.key);
      w.key("requested").number(order.requestedOutput);
      // With 10 requested and 4 remaining, 6 are made; the floor of 0 covers a remainder larger
      // than the request.
      w.key("made").number(jsMax(0, order.requestedOutput - order.remainingOutput));
      std::vector<std::pair<Good, double>> missing;
      const double stored = sim.storage().amountOf(recipe.input);
      // Missing is measured against a single batch, not the whole order: with 3 needed per batch
      // and 1 stored, 2 are reported however many batches are left.
      if (stored < recipe.inputPerBatch) missing.emplace_back(recipe.input, recipe.inputPerBatch - stored);
      writeMissing(w, missing);
    } else {
      w.key("kind").string("task");
      w.key("type").string(task.type);
      w.key("tileCount").number(task.tileCount);
      w.key("remaining").number(task.remaining);
      w.key("unreachable").boolean(sim.dispatcher().taskUnreachable(task.id));
    }
    w.endObject();
    rows.push_back({id, w.take()});
  }
  return rows;
}

// Folds blueprints with the same group id into one row. Groups stand in the order their first
// blueprint is met, ordinary blueprints before roofs, and take structure, grouped and floor
// material from that first blueprint.
std::vector<Row> buildRows(Simulation& sim) {
  struct Group {
    std::string id;
    std::string_view structure;
    bool grouped = false;
    std::string_view floorMaterial;
    double tiles = 0;
    bool building = false;
    bool allUnreachable = true;
    std::vector<std::pair<Good, double>> missing;
  };
  std::vector<Group> groups;
  const Building& building = sim.building();
  const auto add = [&](const Blueprint& b) {
    const std::string id = buildGroupId(b);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == id; });
    if (it == groups.end()) {
      // Filled by position, so these values must follow the field order of Group; the remaining
      // fields keep their defaults.
      groups.push_back({id, kBlueprintKindNames[static_cast<std::size_t>(b.kind)], b.group.has_value(),
                        b.floorMaterial ? floorMaterialName(*b.floorMaterial) : std::string_view()});
      it = groups.end() - 1;
    }
    it->tiles += 1;
    for (const BlueprintMaterial& m : b.materials) {
      if (m.need() <= 0) continue;
      // Needs for the same material add up in one entry: blueprints lacking 2 and 3 of it give 5.
      auto slot = std::find_if(it->missing.begin(), it->missing.end(), [&](const auto& e) { return e.first == m.material; });
      if (slot == it->missing.end()) it->missing.emplace_back(m.material, m.need());
      else slot->second += m.need();
    }
    if (b.jobId) {
      const Job* job = sim.queue().jobById(*b.jobId);
      if (job != nullptr && job->state == JobState::Claimed) it->building = true;
    }
    // Starts true and is cleared by the first reachable blueprint, so a group counts as
    // unreachable only when all its blueprints are. Once cleared, the check is no longer made for
    // that group.
    it->allUnreachable = it->allUnreachable && building.isUnreachable(b);
  };
  for (const Blueprint& b : building.blueprints()) add(b);
  for (const Blueprint& b : building.roofBlueprints()) add(b);
  std::vector<Row> rows;
  for (const Group& g : groups) {
    JsonWriter w;
    w.beginObject().key("id").string(g.id).key("kind").string("build");
    w.key("structure").string(g.structure);
    if (g.floorMaterial.empty()) w.key("floorMaterial").null();
    else w.key("floorMaterial").string(g.floorMaterial);
    w.key("tiles").number(g.tiles);
    w.key("grouped").boolean(g.grouped);
    w.key("building").boolean(g.building);
    writeMissing(w, g.missing);
    w.key("unreachable").boolean(g.allUnreachable);
    w.endObject();
    rows.push_back({g.id, w.take()});
  }
  return rows;
}

std::vector<Row> farmRows(Simulation& sim) {
  std::vector<Row> rows;
  const std::vector<Plot>& plots = sim.farming().plots();
  for (const Plot& plot : plots) {
    // Only planned plots get a row of their own; plots with an order are counted below, one row
    // per order.
    if (plot.state != PlotState::Planned) continue;
    bool tilling = false;
    for (const Job& job : sim.queue().jobs()) {
      if (job.type == "farm" && job.state == JobState::Claimed && plot.covers(job.target.x, job.target.y)) tilling = true;
    }
    const std::string id = "farm:" + std::to_string(plot.x) + "," + std::to_string(plot.y);
    JsonWriter w;
    w.beginObject().key("id").string(id).key("kind").string("plot");
    w.key("x").number(plot.x).key("y").number(plot.y).key("tilling").boolean(tilling);
    w.endObject();
    rows.push_back({id, w.take()});
  }
  for (std::size_t o = 0; o < kPlotOrderNames.size(); ++o) {
    double count = 0;
    for (const Plot& plot : plots) {
      // An empty order never equals a value, so plots without one are not counted.
      if (plot.order == static_cast<PlotOrder>(o)) count += 1;
    }
    if (count == 0) continue;
    const std::string id = std::string(kPlotOrderNames[o]) + ":all";
    JsonWriter w;
    w.beginObject().key("id").string(id).key("kind").string("farmOrder");
    w.key("order").string(kPlotOrderNames[o]).key("plots").number(count);
    w.endObject();
    rows.push_back({id, w.take()});
  }
  return rows;
}

}  // namespace

std::string workGroupsJson(Simulation& sim) {
  std::vector<Row> built = taskRows(sim);
  for (Row& r : buildRows(sim)) built.push_back(std::move(r));
  for (Row& r : farmRows(sim)) built.push_back(std::move(r));
  // Marks rows already written, so an id that appears twice in the group order still gives its row
  // once.
  std::vector<bool> placed(built.size(), false);
  std::string out = "[";
  const auto emit = [&](std::size_t i) {
    if (placed[i]) return;
    placed[i] = true;
    if (out.size() > 1) out += ",";
    out += built[i].json;
  };
  for (const std::string& id : sim.queue().groupOrder()) {
    for (std::size_t i = 0; i < built.size(); ++i) {
      if (built[i].id == id) emit(i);
    }
  }
  // Rows the group order doesn't name follow in build order: rows A, B, C with the order C, A come
  // out as C, A, B. Ids in the order that have no row are passed over.
  for (std::size_t i = 0; i < built.size(); ++i) emit(i);
  out += "]";
  return out;
}

// The form of the id picks the source: a build or farm prefix, an ending of ":all", and otherwise
// a task id. An id that matches nothing gives an empty array.
std::string workGroupTilesJson(Simulation& sim, std::string_view id) {
  JsonWriter w;
  w.beginArray();
  const auto tile = [&](std::int32_t x, std::int32_t y) { w.beginArray().number(x).number(y).endArray(); };
  const auto plotTiles = [&](const Plot& plot) {
    // The plot's x and y are its lowest corner: a span of 3 at (10, 20) covers x 10 to 12 and y 20
    // to 22, row by row.
    for (std::int32_t y = plot.y; y < plot.y + plot.span; ++y) {
      for (std::int32_t x = plot.x; x < plot.x + plot.span; ++x) tile(x, y);
    }
  };
  if (id.rfind("build:", 0) == 0) {
    for (const auto* list : {&sim.building().blueprints(), &sim.building().roofBlueprints()}) {
      for (const Blueprint& b : *list) {
        if (buildGroupId(b) == id) tile(b.anchor.x, b.anchor.y);
      }
    }
  } else if (id.rfind("farm:", 0) == 0) {
    for (const Plot& plot : sim.farming().plots()) {
      if (plot.state == PlotState::Planned && "farm:" + std::to_string(plot.x) + "," + std::to_string(plot.y) == id) {
        plotTiles(plot);
      }
    }
  } else if (id.size() > 4 && id.substr(id.size() - 4) == ":all") {
    for (const Plot& plot : sim.farming().plots()) {
      if (plot.order && id == std::string(kPlotOrderNames[static_cast<std::size_t>(*plot.order)]) + ":all") {
        plotTiles(plot);
      }
    }
  } else {
    for (const Job& job : sim.queue().jobs()) {
      // Compares the number as text, formatted just as taskRows writes it. Finished jobs are left
      // out, so the tiles shrink as the task proceeds.
      if (job.taskId && job.state != JobState::Done && formatJsNumber(*job.taskId) == id) tile(job.target.x, job.target.y);
    }
  }
  w.endArray();
  return w.take();
}

// Adds three version numbers, so a change in one of them alone changes the sum. The cast serves
// only to reach the queue through a non-const simulation and read its version.
double workGroupsVersion(const Simulation& sim) {
  Simulation& live = const_cast<Simulation&>(sim);
  return static_cast<double>(live.queue().version()) + sim.building().version() + sim.crafting().version();
}

}  // namespace kelmarn
