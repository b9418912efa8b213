/*
 * Finds what stands on a tile, queues one job to take it down, and on completion removes it and
 * stores its refund. One fixed order of lookups decides which of several things sharing a tile is
 * meant: fittings such as fires, beds, racks, torches and stations come before doors, gates and
 * plain structures, and farm plots come last. Marking and describing both reduce the clicked tile
 * to the target's anchor, and the queue's jobs are the only record of a mark. Completion looks the
 * target up again from the job's tile, so it acts on what stands there at that moment.
 */
#include "engine/economy/demolition.h"

#include "engine/core/js_math.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Stone refunds are fixed amounts; the fuel left in a fire changes only a campfire's wood.
constexpr double kFireplaceStone = 7;
constexpr double kCampfireStone = 3;

}  // namespace

// Door and gate lookups must precede getStructure, which would answer with the clicked cell
// instead of the anchor. A door on (8, 6) to (8, 9) clicked at (8, 8) gives (8, 6), so a click on
// any of its cells leads to the same mark.
std::optional<Tile> Demolition::targetAt(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return std::nullopt;
  if (const Fire* fire = p_.fires.fireCovering(x, y)) return fire->anchor.value_or(fire->at);
  if (const Bed* bed = p_.beds.bedAt(x, y)) return bed->at;
  if (const Rack* rack = p_.racks.rackAt(x, y)) return rack->at;
  if (p_.torches.torchAt(x, y) != nullptr) return Tile{x, y};
  if (p_.stations.stationAt(x, y) != nullptr) return Tile{x, y};
  if (const Door* door = p_.world.doorAt(x, y)) return door->anchor;
  if (const Gate* gate = p_.world.gateAt(x, y)) return gate->anchor;
  if (p_.world.getStructure(x, y)) return Tile{x, y};
  if (const Plot* plot = p_.farming.plotAt(x, y)) return plot->anchor();
  return std::nullopt;
}

std::optional<DemolitionTarget> Demolition::describeAt(std::int32_t x, std::int32_t y) const {
  if (!p_.world.inBounds(x, y)) return std::nullopt;
  // The mark is looked up at the anchor, not at the clicked tile, since jobs target anchors.
  const auto described = [this](std::string_view kind, Tile anchor, std::vector<Tile> tiles) {
    return DemolitionTarget{kind, anchor, std::move(tiles), isMarkedAt(anchor.x, anchor.y)};
  };
  if (const Fire* fire = p_.fires.fireCovering(x, y)) {
    const Tile anchor = fire->anchor.value_or(fire->at);
    if (fire->kind == FireKind::Campfire) return described("campfire", anchor, {fire->at});
    return described("fireplace", anchor, fire->cells);
  }
  if (const Bed* bed = p_.beds.bedAt(x, y)) return described("bed", bed->at, Beds::cellsOf(*bed));
  if (const Rack* rack = p_.racks.rackAt(x, y)) return described("rack", rack->at, Racks::cellsOf(*rack));
  if (p_.torches.torchAt(x, y) != nullptr) return described("torch", {x, y}, {{x, y}});
  if (const Station* station = p_.stations.stationAt(x, y)) {
    return described(station->type == StationType::Forge ? "forge" : "bench", {x, y}, {{x, y}});
  }
  if (const Door* door = p_.world.doorAt(x, y)) return described("door", door->anchor, door->cells);
  if (const Gate* gate = p_.world.gateAt(x, y)) return described("gate", gate->anchor, gate->cells);
  if (const std::optional<StructureKind> s = p_.world.getStructure(x, y)) {
    return described(kStructureNames[static_cast<std::size_t>(*s)], {x, y}, {{x, y}});
  }
  if (const Plot* plot = p_.farming.plotAt(x, y)) {
    std::vector<Tile> tiles;
    // A plot is a square of span by span tiles growing from its anchor towards higher x and y:
    // span 4 at (16, 16) ends at (19, 19).
    for (std::int32_t dy = 0; dy < plot->span; ++dy) {
      for (std::int32_t dx = 0; dx < plot->span; ++dx) tiles.push_back({plot->x + dx, plot->y + dy});
    }
    return described("plot", plot->anchor(), std::move(tiles));
  }
  return std::nullopt;
}

Job* Demolition::markAt(std::int32_t x, std::int32_t y) {
  const std::optional<Tile> target = targetAt(x, y);
  if (!target) return nullptr;
  Job* active = p_.queue.activeJobAt(target->x, target->y);
  if (active != nullptr && active->type == "demolish") return nullptr;
  const Plot* plot = p_.farming.plotAt(x, y);
  // A matching anchor alone does not prove the plot is the target: something standing on the
  // plot's anchor tile gives the same coordinates, and then the farm work must not be removed.
  const bool isPlot = plot != nullptr && plot->anchor() == *target && !p_.world.getStructure(x, y) &&
                      p_.fires.fireCovering(x, y) == nullptr && p_.beds.bedAt(x, y) == nullptr &&
                      p_.racks.rackAt(x, y) == nullptr;
  if (isPlot && active != nullptr) {
    // The plot's own work gives way; any other job there (its clearing) keeps the plot from the mark.
    if (active->type != "farm" && active->type != "farm-sow" && active->type != "farm-harvest") return nullptr;
    p_.queue.removeJob(active->id);
  }
  Task& task = p_.queue.addTask("demolish");
  // The id is kept so that the task can be taken back below if the queue refuses the job.
  const double taskId = task.id;
  NewJob job;
  job.type = "demolish";
  job.target = *target;
  job.workDuration = kDemolishSeconds;
  job.taskId = taskId;
  // A blocked target gets a tile beside it to work from; a walkable one needs none.
  if (!isWalkable(p_.world, target->x, target->y)) job.access = firstAccessTile(p_.world, target->x, target->y);
  // The handler captures this object, which must therefore outlive the queued job.
  job.onComplete = [this](Job& j, Colonist&) { completeDemolish(j); };
  Job* added = p_.queue.addJob(std::move(job));
  // Without this, a refused job would leave a task with nothing to do.
  if (added == nullptr) p_.queue.removeTask(taskId);
  return added;
}

bool Demolition::isMarkedAt(std::int32_t x, std::int32_t y) const {
  for (const Job& job : p_.queue.jobs()) {
    // Finished jobs can still be in the list, so the state is checked too. Only the exact target
    // tile matches; callers pass an anchor.
    if (job.type == "demolish" && job.state != JobState::Done && job.target.x == x && job.target.y == y) return true;
  }
  return false;
}

std::vector<Tile> Demolition::markedTiles() const {
  std::vector<Tile> tiles;
  for (const Job& job : p_.queue.jobs()) {
    if (job.type == "demolish" && job.state != JobState::Done) tiles.push_back(job.target);
  }
  return tiles;
}

void Demolition::refund(Tile from, Good good, double qty) {
  // Written as a negation so that NaN is turned away along with amounts below one, such as the 0
  // that 0.4 fuel rounds to.
  if (!(qty >= 1)) return;
  StorageZone* zone = p_.storage.nearestAcceptingZone(from, good);
  if (zone != nullptr) zone->store.addMaterial(good, qty);
}

void Demolition::completeDemolish(const Job& job) {
  const Tile t = job.target;
  World& world = p_.world;
  if (!world.inBounds(t.x, t.y)) return;
  for (const Fire& fire : p_.fires.fires()) {
    // A fire matches by its anchor or by covering the tile, as a fireplace's anchor may differ
    // from its own tile.
    if (!(fire.anchor.value_or(fire.at) == t) && p_.fires.fireCovering(t.x, t.y) != &fire) continue;
    const bool fireplace = fire.kind == FireKind::Fireplace;
    // Read before removeFire, after which the reference must not be used.
    const double wood = jsRound(fire.fuel);
    p_.fires.removeFire(fire.id);
    if (fireplace) {
      refund(t, Good::Stone, kFireplaceStone);
    } else {
      refund(t, Good::Wood, wood);
      refund(t, Good::Stone, kCampfireStone);
    }
    return;
  }
  if (const Bed* bed = p_.beds.bedAt(t.x, t.y)) {
    p_.removeBed(bed->id);
    return;
  }
  if (const Rack* rack = p_.racks.rackAt(t.x, t.y)) {
    // Racks hold no weapons yet; when they do, they are laid on the rack's cells here.
    p_.racks.removeRack(rack->id);
    refund(t, Good::Timber, 2);
    return;
  }
  const auto removeTorchesOn = [this](Tile wall) {
    // Takes torches one by one until the wall has none. Fuel and front tile are read before the
    // removal, and the search for a zone starts in front of the wall.
    while (Torch* torch = p_.torches.torchAt(wall.x, wall.y)) {
      const double wood = jsRound(torch->fuel);
      const Tile front = Torches::frontOf(*torch);
      p_.torches.removeTorch(torch->id);
      refund(front, Good::Wood, wood);
    }
  };
  // A copy of the kind, still readable for the roof check after the tile has been cleared.
  const std::optional<StructureKind> structure = world.getStructure(t.x, t.y);
  // A wall carrying torches loses its torches to the first mark and itself to a second one.
  if (p_.torches.torchAt(t.x, t.y) != nullptr) {
    removeTorchesOn(t);
    return;
  }
  if (const Station* station = p_.stations.stationAt(t.x, t.y)) {
    const bool forge = station->type == StationType::Forge;
    p_.stations.removeStation(station->id);
    if (forge) {
      refund(t, Good::StoneBlock, 3);
      refund(t, Good::Timber, 1);
    } else {
      refund(t, Good::Timber, 2);
    }
    return;
  }
  if (const Gate* gate = world.gateAt(t.x, t.y)) {
    world.removeGate(gate->id);
    refund(t, Good::Wood, 3);
    refund(t, Good::Timber, 1);
    return;
  }
  if (structure) {
    removeTorchesOn(t);
    if (const Door* door = world.doorAt(t.x, t.y)) {
      const Door gone = *door;
      world.removeDoor(gone);
      refund(t, Good::Timber, 2);
    } else {
      world.setStructure(t.x, t.y, std::nullopt);
    }
    // Runs after the removal, so the roof check no longer counts this tile as a support. Palisades
    // and floors skip it.
    if (structure == StructureKind::Wall || structure == StructureKind::Door) p_.dropUnsupportedRoofs(t.x, t.y);
    return;
  }
  if (p_.farming.plotAt(t.x, t.y) != nullptr) p_.farming.removeFarm(t.x, t.y);
}

// Supplies the same completion as markAt, chosen by job type alone; null tells the caller the type
// belongs elsewhere.
Job::OnComplete Demolition::handlerFor(std::string_view type) {
  if (type != "demolish") return nullptr;
  return [this](Job& job, Colonist&) { completeDemolish(job); };
}

}  // namespace kelmarn
