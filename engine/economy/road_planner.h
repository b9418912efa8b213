#pragma once
// The road tool's plan: the walkable route between two clicked tiles, stamped with a square brush of the
// road's width, kept where a floor of the chosen material may go. Tiles holding a gate are left out, but a
// gate the route passes through adds its opening cells (every cell but the two end posts) as they are, so
// the preview runs through it; placing checks every tile again and skips those. Reads only: the plan is
// remembered for the same start, end, width, material and world and blueprint versions, since the tool
// plans again on every pointer move.

#include <array>
#include <cstdint>
#include <string_view>
#include <optional>
#include <vector>

#include "engine/economy/building.h"
#include "engine/world/grid.h"

namespace kelmarn {

class PathPlanner;

enum class RoadStatus : std::uint8_t { Ok = 0, NoRoute, Nothing };
inline constexpr std::array<std::string_view, 3> kRoadStatusNames = {"ok", "no-route", "nothing"};

struct RoadPlan {
  RoadStatus status = RoadStatus::NoRoute;
  // In route order: each route tile's brush square row by row, then a passed gate's opening cells.
  std::vector<Tile> tiles;
};

class RoadPlanner {
 public:
  // The search stays in the box of both points widened by this much (clamped to the world).
  static constexpr std::int32_t kSearchMargin = 64;
  static constexpr std::int64_t kMaxExpansions = 20000;
  static constexpr std::int32_t kMinWidth = 1;
  static constexpr std::int32_t kMaxWidth = 6;

  RoadPlanner(const World& world, PathPlanner& planner, const Building& building)
      : world_(world), planner_(planner), building_(building) {}

  // A width outside 1 … 6 is taken as the nearest of them.
  const RoadPlan& plan(Tile start, Tile end, std::int32_t width, FloorMaterial floor);

 private:
  struct Key {
    Tile start;
    Tile end;
    std::int32_t width = 0;
    FloorMaterial floor = FloorMaterial::Timber;
    std::uint64_t worldVersion = 0;
    double blueprintsVersion = 0;
    bool operator==(const Key&) const = default;
  };
  RoadPlan compute(const Key& key);

  const World& world_;
  PathPlanner& planner_;
  const Building& building_;
  std::optional<Key> cachedKey_;
  RoadPlan cached_;
};

}  // namespace kelmarn
