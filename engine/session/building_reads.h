#pragma once
// Construction as the page reads it when a change counter moves: the blueprint rows of either map (fixed
// stride, cells apart), the work panel's building groups, stations and racks. Nothing here runs per frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/economy/building.h"
#include "engine/economy/job_queue.h"

namespace kelmarn {

// Per blueprint: the kind (index into kBlueprintKindNames), anchor, the line (index into
// kOrientationNames) and swing of doors and gates, the facing and a torch's face (kFacingNames), the floor
// material (kFloorMaterialNames), group, build job and work time, where its cells start in the cell list and
// how many there are, then per material slot the good (index into kGoods), quantity and delivered amount.
// −1 stands for none.
inline constexpr std::size_t kBlueprintMaterialSlots = 2;
inline constexpr std::array<std::string_view, 19> kBlueprintRowFields = {
    "kind",      "x",         "y",          "orientation", "swing",     "facing",    "face",
    "floorMaterial", "group", "jobId",      "workDuration", "cellStart", "cellCount", "material0",
    "qty0",      "delivered0", "material1", "qty1",        "delivered1"};

struct BlueprintRows {
  std::vector<double> rows;
  // x, y pairs of every row's cells, in row order.
  std::vector<std::int32_t> cells;
};
BlueprintRows blueprintRows(const Building& building, bool roof);

// One work panel row of construction: a building group or a lone blueprint, in the dispatcher's order
// (first appearance over the structures, then the roofs).
struct BuildingGroupRow {
  std::string id;
  std::optional<double> group;
  BlueprintKind kind = BlueprintKind::Wall;
  Tile anchor;
  bool roof = false;
  double tileCount = 0;
  // Summed need per good still short, in the order first met.
  std::vector<std::pair<Good, double>> needs;
  bool claimed = false;
  bool unreachable = false;
};
std::vector<BuildingGroupRow> buildingGroupRows(const Building& building, const JobQueue& queue);

}  // namespace kelmarn
