/*
 * Flattens the building's blueprints into plain numbers for the page and gathers them into the
 * work panel's rows. blueprintRows writes one fixed-length run of doubles per blueprint and puts
 * the cells in a second list, which a row refers to by start and count. buildingGroupRows walks
 * the structures and then the roofs, merges blueprints that share a group id, and adds claim state
 * from the job queue. Both build their result afresh from const inputs and keep nothing between
 * calls.
 */
#include "engine/session/building_reads.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kelmarn {
namespace {

// Enum values go through an unsigned type and so are never negative, which keeps -1 free to mean
// none.
template <typename E>
double indexOr(const std::optional<E>& value) {
  return value ? static_cast<double>(static_cast<std::size_t>(*value)) : -1;
}

}  // namespace

BlueprintRows blueprintRows(const Building& building, bool roof) {
  BlueprintRows out;
  const std::vector<Blueprint>& list = roof ? building.roofBlueprints() : building.blueprints();
  out.rows.reserve(list.size() * kBlueprintRowFields.size());
  for (const Blueprint& b : list) {
    // Counted in cells, not in numbers: the list holds x and y separately, so 8 numbers already
    // written mean the next blueprint starts at cell 4.
    const double cellStart = static_cast<double>(out.cells.size() / 2);
    for (const Tile& c : b.cells) {
      out.cells.push_back(c.x);
      out.cells.push_back(c.y);
    }
    // The order must match the first 13 names of kBlueprintRowFields. With two material slots of
    // three numbers each, a row comes to 13 + 6 = 19, the stride the reader counts by.
    const std::array<double, 13> head = {static_cast<double>(static_cast<std::size_t>(b.kind)),
                                         static_cast<double>(b.anchor.x),
                                         static_cast<double>(b.anchor.y),
                                         indexOr(b.lineOrientation),
                                         indexOr(b.swing),
                                         indexOr(b.facing),
                                         indexOr(b.face),
                                         indexOr(b.floorMaterial),
                                         b.group.value_or(-1),
                                         b.jobId.value_or(-1),
                                         b.workDuration,
                                         cellStart,
                                         static_cast<double>(b.cells.size())};
    out.rows.insert(out.rows.end(), head.begin(), head.end());
    for (std::size_t m = 0; m < kBlueprintMaterialSlots; ++m) {
      if (m < b.materials.size()) {
        const BlueprintMaterial& material = b.materials[m];
        out.rows.push_back(static_cast<double>(static_cast<std::size_t>(material.material)));
        out.rows.push_back(material.qty);
        out.rows.push_back(material.delivered);
      } else {
        // An unused slot is still written, as no good and zero amounts, or the rows after it would
        // shift.
        out.rows.insert(out.rows.end(), {-1.0, 0.0, 0.0});
      }
    }
  }
  return out;
}

std::vector<BuildingGroupRow> buildingGroupRows(const Building& building, const JobQueue& queue) {
  // Collected once up front, so that a blueprint's claim is a set lookup instead of a scan through
  // the queue.
  std::unordered_set<double> claimedBuilds;
  for (const Job& job : queue.jobs()) {
    if (job.type == "build" && job.state == JobState::Claimed) claimedBuilds.insert(job.id);
  }
  std::vector<BuildingGroupRow> rows;
  std::unordered_map<std::string, std::size_t> index;
  // A row is unreachable when every blueprint in it is; reachable blueprints clear the flag.
  std::vector<bool> anyReachable;
  const auto collect = [&](const std::vector<Blueprint>& list) {
    for (const Blueprint& b : list) {
      std::string id = buildGroupId(b);
      // The stored value is the position a new row would take; for an id already known, emplace
      // leaves the old position alone. The map holds its own copy of the id, so moving the string
      // into the row below is fine.
      const auto [it, added] = index.emplace(id, rows.size());
      if (added) {
        BuildingGroupRow row;
        row.id = std::move(id);
        row.group = b.group;
        row.kind = b.kind;
        row.anchor = b.anchor;
        row.roof = b.isRoof();
        rows.push_back(std::move(row));
        anyReachable.push_back(false);
      }
      // The reference is taken after the push above, which may move the rows in memory.
      BuildingGroupRow& row = rows[it->second];
      row.tileCount += 1;
      for (const BlueprintMaterial& m : b.materials) {
        const double need = m.need();
        // Written as a negation so that a value that is not a number is skipped too.
        if (!(need > 0)) continue;
        auto entry = std::find_if(row.needs.begin(), row.needs.end(), [&](const auto& n) { return n.first == m.material; });
        if (entry == row.needs.end()) {
          row.needs.push_back({m.material, need});
        } else {
          entry->second += need;
        }
      }
      if (b.jobId && claimedBuilds.count(*b.jobId) > 0) row.claimed = true;
      if (!building.isUnreachable(b)) anyReachable[it->second] = true;
    }
  };
  // Both passes share the index and the rows, and their order puts structures ahead of roofs.
  collect(building.blueprints());
  collect(building.roofBlueprints());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].unreachable = !anyReachable[i];
  return rows;
}

}  // namespace kelmarn
