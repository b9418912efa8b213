#pragma once
// Demolition: the destroy mark and what each demolished thing gives back. A mark is a "demolish" task
// with one 20 s job on the target (a fire's or bed's or rack's anchor, a wall torch's tile, a station,
// a door's or gate's anchor, another structure's tile, a farm plot's anchor). Completing it removes the
// target first and then refunds from the cleared tile into the nearest zone that accepts the good and
// has room; what does not fit is lost. Owns nothing: its jobs live in the queue.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/economy/beds.h"
#include "engine/economy/farming.h"
#include "engine/economy/fires.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/racks.h"
#include "engine/economy/stations.h"
#include "engine/economy/storage.h"
#include "engine/economy/torches.h"
#include "engine/world/grid.h"

namespace kelmarn {

inline constexpr double kDemolishSeconds = 20;

// What a destroy click at a tile would mark, for the tool's hover highlight.
struct DemolitionTarget {
  // "campfire", "fireplace", "bed", "rack", "torch", "bench", "forge", "door", "gate", "wall", "palisade",
  // "floor" or "plot".
  std::string_view kind;
  Tile anchor;
  // Every tile the target covers.
  std::vector<Tile> tiles;
  bool marked = false;
};

class Demolition {
 public:
  struct Parts {
    World& world;
    JobQueue& queue;
    Fires& fires;
    Farming& farming;
    Beds& beds;
    Torches& torches;
    Racks& racks;
    Stations& stations;
    Storage& storage;
    // After a wall or door went: roofs that lost their support go too (the building component's rule).
    std::function<void(std::int32_t, std::int32_t)> dropUnsupportedRoofs;
    // Removes a bed, the owner losing it (a sleeper sleeps on, on the ground).
    std::function<void(double)> removeBed;
  };

  explicit Demolition(Parts parts) : p_(std::move(parts)) {}

  // The tile a mark at (x, y) would go on, or nothing to demolish there.
  std::optional<Tile> targetAt(std::int32_t x, std::int32_t y) const;
  // The target at (x, y) with its kind and tiles, in the same order as targetAt.
  std::optional<DemolitionTarget> describeAt(std::int32_t x, std::int32_t y) const;
  // The mark's job, or null: nothing there, already marked, or a job at the target that must not be
  // taken away (a plot's clear job). A plot's till, sow or harvest job is released and removed first.
  Job* markAt(std::int32_t x, std::int32_t y);
  bool isMarkedAt(std::int32_t x, std::int32_t y) const;
  // Targets of the active demolish jobs, for the preview overlay.
  std::vector<Tile> markedTiles() const;

  void completeDemolish(const Job& job);
  Job::OnComplete handlerFor(std::string_view type);

 private:
  void refund(Tile from, Good good, double qty);

  Parts p_;
};

}  // namespace kelmarn
