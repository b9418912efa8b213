/*
 * Turns marked tiles into queue jobs, runs the effect of each job when it completes, and keeps
 * offering work on known logs and fished spots. A mark is tested by isValid, described by jobFor
 * and queued with a closure from handlerFor, which later calls the matching completion with the
 * job and its worker. Completions check the tile again, because the world can change between
 * marking and finishing, and then alter the world, load the worker's carry and emit events.
 * Felling a tree and fishing a tile fill the log set and spot list, which tickChopping and
 * tickFishing read to queue follow-up jobs.
 */
#include "engine/economy/gathering.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"
#include "engine/economy/work.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// The two salts differ so that one tile gives unrelated hash values for a tree's length and for
// its fallback direction. Changing either alters how trees fall under existing seeds.
constexpr double kFellLengthSalt = 67301;
constexpr double kFellDirectionSalt = 461329;
// Indexed by the numeric value of TreeSize, so the order here must follow that enum; the species
// tables depend on their enum in the same way.
constexpr std::array<double, 3> kBaseWood = {6, 18, 32};        // sapling, medium, large
constexpr std::array<double, 3> kSizeLength = {2.6, 3.8, 4.5};  // sapling, medium, large
// By species: maple, pine, poplar.
constexpr std::array<double, 3> kSpeciesWood = {0.8, 1.25, 1};
// Multiplies kSizeLength: a large pine has a base length of 4.5 * 3.05 = 13.725 tiles before the
// per-tile variation.
constexpr std::array<double, 3> kSpeciesLength = {1, 3.05, 2.35};

// One tile of movement in a direction; y grows towards the south.
Tile step(Direction d) noexcept {
  switch (d) {
    case Direction::North: return {0, -1};
    case Direction::East: return {1, 0};
    case Direction::South: return {0, 1};
    case Direction::West: return {-1, 0};
  }
  return {0, 0};
}

// Preference order of the fall, from the way the tree first leans.
std::array<Direction, 4> fallPreference(Direction d) noexcept {
  using D = Direction;
  // The lean comes first and its opposite last. The order matters because fell keeps the earlier
  // direction when two cost the same.
  switch (d) {
    case D::East: return {D::East, D::North, D::South, D::West};
    case D::West: return {D::West, D::North, D::South, D::East};
    case D::North: return {D::North, D::East, D::West, D::South};
    case D::South: return {D::South, D::East, D::West, D::North};
  }
  return {D::North, D::East, D::South, D::West};
}

// The cheap half of a tile's contents, read from the world's per-tile content code (content.h) so that a
// mark preview over tens of thousands of tiles looks a record up only where the code cannot answer.
ContentKind codeKind(std::uint16_t code) noexcept { return static_cast<ContentKind>(code & 0xF); }
// Grass that is tall (bit 4 clear), dry (bit 5) and not dormant (bit 6 clear).
bool isForageableGrassCode(std::uint16_t code) noexcept { return (code & 0x70) == 0x20; }
// A berry bush neither barren (bit 4) nor depleted (bit 5).
bool isFreshBushCode(std::uint16_t code) noexcept { return (code & 0x30) == 0; }

// Whether a target has any stand tile (accessTiles is not empty), stopping at the first walkable one and
// building no list.
bool hasAnyAccessTile(const World& world, std::int32_t x, std::int32_t y) noexcept {
  // Visits the cardinal neighbours of every tile in the square of radius r around the target and
  // ignores those still inside the square. With r = 0 that leaves the four side neighbours; with r
  // = 1 it leaves the twelve tiles along the edges of the 3 by 3 block. Tiles touching only a
  // corner are never tested.
  const WorldSurface land(world);
  const std::int32_t r = reachRadius(world, x, y);
  for (std::int32_t by = y - r; by <= y + r; ++by) {
    for (std::int32_t bx = x - r; bx <= x + r; ++bx) {
      for (const Offset d : kCardinalOffsets) {
        const std::int32_t nx = bx + d.dx;
        const std::int32_t ny = by + d.dy;
        const std::int32_t ax = nx > x ? nx - x : x - nx;
        const std::int32_t ay = ny > y ? ny - y : y - ny;
        if ((ax > ay ? ax : ay) <= r) continue;
        if (land.isWalkable(nx, ny)) return true;
      }
    }
  }
  return false;
}

// A record without a stage counts as not ripe.
bool isMushroomRipe(const ContentRecord& r) noexcept {
  return r.stage && (*r.stage == static_cast<std::uint8_t>(MushroomStage::Mature) ||
                     *r.stage == static_cast<std::uint8_t>(MushroomStage::Decay));
}

double workTimeForTree(const ContentRecord& r) noexcept {
  switch (r.size) {
    case TreeSize::Sapling: return 15;
    case TreeSize::Medium: return 30;
    case TreeSize::Large: return 45;
  }
  return 30;
}

}  // namespace

std::optional<MarkKind> markKindFromName(std::string_view name) noexcept {
  // The index in kMarkKindNames is cast straight to the enum, so names and enumerators must stay
  // in the same order.
  for (std::size_t i = 0; i < kMarkKindNames.size(); ++i) {
    if (kMarkKindNames[i] == name) return static_cast<MarkKind>(i);
  }
  return std::nullopt;
}

// "chop-log" belongs to no family, so a chop stroke in auto or remove mode leaves the standing log
// jobs in place.
bool inMarkFamily(MarkKind kind, std::string_view t) noexcept {
  switch (kind) {
    case MarkKind::Forage: return t == "forage" || t == "harvest-grass" || t == "forage-mushroom";
    case MarkKind::Fishing: return t == "fishing";
    case MarkKind::Chop: return t == "chop";
    case MarkKind::Mine: return t == "mine" || t == "break-boulder";
  }
  return false;
}

Gathering::Gathering(World& world, JobQueue& queue, Storage& storage, SeededRandom& random, double seed,
                     IsStockpile isStockpile, Emit emit)
    : world_(world), queue_(queue), storage_(storage), random_(random), seed_(seed),
      isStockpile_(std::move(isStockpile)), emit_(std::move(emit)) {
  // Logs are not saved by themselves: the world's contents are scanned once, in tile-index order.
  const std::int32_t count = world_.width() * world_.height();
  // The set must be filled here because tickChopping looks only at logs_ and would never offer a
  // log that is missing from it.
  for (std::int32_t i = 0; i < count; ++i) {
    const ContentRecord* r = world_.contentAtIndex(i);
    if (r != nullptr && r->type == ContentKind::Log) logs_.insert(i);
  }
}

bool Gathering::hasAccess(std::int32_t x, std::int32_t y) const {
  return world_.inBounds(x, y) && hasAnyAccessTile(world_, x, y);
}

// Ground cover is worked from its own tile unless its contents block it; then it needs a stand tile.
bool Gathering::blockedOrReachable(std::int32_t x, std::int32_t y) const {
  return !world_.isContentBlocked(x, y) || hasAccess(x, y);
}

// The tool's preview asks this for every tile of a drag on each pointer move, so the cheap tests come
// first: the content code before any record, a water side before walkability, arrays before the stockpile.
bool Gathering::isValid(MarkKind kind, std::int32_t x, std::int32_t y) const {
  // Must come first: the row-major index below is only meaningful for a tile inside the world.
  if (!world_.inBounds(x, y)) return false;
  const std::uint16_t code = world_.contentCodes()[static_cast<std::size_t>(y) * static_cast<std::size_t>(world_.width()) +
                                                   static_cast<std::size_t>(x)];
  const ContentKind type = codeKind(code);
  switch (kind) {
    case MarkKind::Forage:
      if (type == ContentKind::BerryBush) return isFreshBushCode(code) && hasAccess(x, y);
      if (type == ContentKind::Grass) return isForageableGrassCode(code) && blockedOrReachable(x, y);
      if (type == ContentKind::Mushroom) {
        // Ripeness is judged from the record's stage, so mushrooms are the one forage type here
        // that needs a record lookup.
        const ContentRecord* r = world_.getContents(x, y);
        return r != nullptr && isMushroomRipe(*r) && blockedOrReachable(x, y);
      }
      return false;
    case MarkKind::Fishing: {
      static constexpr std::array<Tile, 4> kSides = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
      bool besideWater = false;
      for (const Tile& s : kSides) {
        besideWater = besideWater || (world_.inBounds(x + s.x, y + s.y) && world_.isWater(x + s.x, y + s.y));
      }
      return besideWater && isWalkable(world_, x, y);
    }
    case MarkKind::Chop:
      // Unlike foraging, chopping accepts a bush in any state, including barren or depleted, since
      // completeFell simply clears it.
      return (type == ContentKind::Tree || type == ContentKind::BerryBush) && hasAccess(x, y);
    case MarkKind::Mine:
      // The height test also guarantees that the top block at height - 1, which jobFor reads, is
      // not below zero.
      return world_.getHeight(x, y) > 0 && !world_.isWater(x, y) && hasAccess(x, y) && !isStockpile_(x, y);
  }
  return false;
}

std::optional<NewJob> Gathering::jobFor(MarkKind kind, Tile t, std::optional<double> taskId) {
  // Besides refusing bad tiles, this lets the forage and chop cases use r without a null check, as
  // isValid has already matched the content type there. Mining accepts bare ground, so that case
  // still tests r.
  if (!isValid(kind, t.x, t.y)) return std::nullopt;
  const ContentRecord* r = world_.getContents(t.x, t.y);
  NewJob job;
  job.target = t;
  job.taskId = taskId;
  switch (kind) {
    case MarkKind::Forage:
      if (r->type == ContentKind::Grass || r->type == ContentKind::Mushroom) {
        job.type = r->type == ContentKind::Grass ? "harvest-grass" : "forage-mushroom";
        job.workDuration = r->type == ContentKind::Grass ? 20 : 18;
        // Access is set only when the contents block the tile; otherwise the job carries no stand
        // tile and is worked from the target itself.
        if (world_.isContentBlocked(t.x, t.y)) job.access = firstAccessTile(world_, t.x, t.y);
      } else {
        job.type = "forage";
        job.workDuration = 10;
        job.access = firstAccessTile(world_, t.x, t.y);
      }
      break;
    case MarkKind::Fishing:
      job.type = "fishing";
      job.workDuration = 30;
      break;
    case MarkKind::Chop:
      job.type = "chop";
      if (r->type == ContentKind::BerryBush) {
        job.workDuration = 15;
      } else {
        job.workDuration = workTimeForTree(*r);
        // Saplings and berry bushes can be cut by hand; medium and large trees need the axe.
        if (r->size != TreeSize::Sapling) job.requiresTool = "axe";
      }
      job.access = firstAccessTile(world_, t.x, t.y);
      break;
    case MarkKind::Mine:
      job.workDuration = 30;
      if (r != nullptr && r->type == ContentKind::Boulder) {
        job.type = "break-boulder";
      } else {
        job.type = "mine";
        // Blocks count from 0, so a column of height 3 has its top block at 2. Only rock and ore
        // on top call for a pickaxe.
        const Material top = world_.materialAtHeight(t.x, t.y, world_.getHeight(t.x, t.y) - 1);
        if (top == Material::Rock || top == Material::Ore) job.requiresTool = "pickaxe";
      }
      job.access = firstAccessTile(world_, t.x, t.y);
      break;
  }
  // Both the skill and the handler are looked up by job.type, so they have to follow the switch
  // that sets it.
  if (const JobTypeInfo* info = jobTypeInfo(job.type)) job.skill = info->skill;
  job.onComplete = handlerFor(job.type);
  return job;
}

double Gathering::mark(MarkKind kind, const std::vector<Tile>& tiles) {
  const double taskId = queue_.addTask(std::string(kMarkKindNames[static_cast<std::size_t>(kind)])).id;
  double added = 0;
  for (const Tile& t : tiles) {
    std::optional<NewJob> job = jobFor(kind, t, taskId);
    // A null result means the queue did not take the job, so that tile is left out of the count.
    if (job && queue_.addJob(std::move(*job)) != nullptr) added += 1;
  }
  // The task is looked up again by id once the jobs are in, and its count is set outright to the
  // number accepted.
  if (Task* task = queue_.taskById(taskId)) task->tileCount = added;
  return taskId;
}

StrokeResult Gathering::markStroke(MarkKind kind, Tile t, std::optional<double> taskId, StrokeMode mode) {
  StrokeResult result;
  // Any active job on the tile is fetched here, whatever its family; the family decides only
  // whether the stroke may remove it.
  Job* existing = world_.inBounds(t.x, t.y) ? queue_.activeJobAt(t.x, t.y) : nullptr;
  const bool inFamily = existing != nullptr && inMarkFamily(kind, existing->type);
  // Auto is settled on this tile and returned in the result, so a caller that passes the mode back
  // keeps adding or removing for the rest of the stroke.
  if (mode == StrokeMode::Auto) mode = inFamily ? StrokeMode::Remove : StrokeMode::Add;
  result.mode = mode;
  Task* task = taskId ? queue_.taskById(*taskId) : nullptr;
  // A task of another kind is treated as absent, so a chop stroke never adds its jobs to a forage
  // task.
  if (task != nullptr && task->type != kMarkKindNames[static_cast<std::size_t>(kind)]) task = nullptr;
  if (mode == StrokeMode::Remove) {
    if (inFamily) {
      // Removing a job releases its holder first (the queue's release hook).
      queue_.removeJob(existing->id);
      result.changed = true;
    }
    // A taskId of 0 tells the caller that the stroke has no usable task.
    result.taskId = task != nullptr ? task->id : 0;
    return result;
  }
  // A tile with any active job is left unchanged in add mode, even if that job is of another
  // family. Validity is tested before a task is made, so dragging over unsuitable tiles creates no
  // empty tasks.
  if (existing == nullptr && isValid(kind, t.x, t.y)) {
    if (task == nullptr) task = &queue_.addTask(std::string(kMarkKindNames[static_cast<std::size_t>(kind)]));
    const double id = task->id;
    std::optional<NewJob> job = jobFor(kind, t, id);
    // The queue counts the job into its task's tiles.
    if (job && queue_.addJob(std::move(*job)) != nullptr) result.changed = true;
    result.taskId = id;
    return result;
  }
  result.taskId = task != nullptr ? task->id : 0;
  return result;
}

Job::OnComplete Gathering::handlerFor(std::string_view type) {
  using Member = void (Gathering::*)(Job&, Colonist&);
  // The chain maps each job type to its completion; a type not listed leaves the pointer null and
  // gets no handler.
  Member member = nullptr;
  if (type == "forage") member = &Gathering::completeForage;
  else if (type == "fishing") member = &Gathering::completeFish;
  else if (type == "chop") member = &Gathering::completeFell;
  else if (type == "chop-log") member = &Gathering::completeChopLog;
  else if (type == "mine") member = &Gathering::completeMine;
  else if (type == "break-boulder") member = &Gathering::completeBreakBoulder;
  else if (type == "harvest-grass") member = &Gathering::completeGrassHarvest;
  else if (type == "forage-mushroom") member = &Gathering::completeMushroomForage;
  if (member == nullptr) return nullptr;
  // These views point at string literals, so the closure can hold them for as long as it lives.
  const std::string_view function = type == "chop" || type == "chop-log" ? "axe"
                                    : type == "mine" || type == "break-boulder" ? "pickaxe"
                                                                               : "";
  // The closure captures this, so the Gathering must outlive every job that holds it. The tool
  // hook runs after the completion even when that returned early.
  return [this, member, function](Job& job, Colonist& worker) {
    (this->*member)(job, worker);
    if (!function.empty() && onToolUse_) onToolUse_(worker, function);
  };
}

// The page's repaint record lists its tiles flat (x, y, …) and has no tile of its own, as the flora's do.
void Gathering::repaint(Tile tile) {
  emit_(OutboxEvent{"contentRepaint", -1, -1, {{"tiles", std::vector<double>{static_cast<double>(tile.x), static_cast<double>(tile.y)}}}});
}

// The yield event carries the amount as rolled; the carry takes what fits.
void Gathering::yieldTo(Colonist& worker, const Job& job, Good good, double rolled) {
  // A zero roll leaves carry and totals alone and emits no event.
  if (rolled <= 0) return;
  // If 5 is rolled and only 3 fit, 3 is credited as gathered food, while gathered_ and the event
  // both take 5.
  const double loaded = loadIntoCarry(worker.carry, good, rolled);
  if (isFood(good)) storage_.creditGathered(loaded);
  gathered_ += rolled;
  emit_(OutboxEvent{"yield", job.target.x, job.target.y,
                    {{"colonistId", worker.id}, {"good", std::string(goodKey(good))}, {"amount", rolled}}});
}

void Gathering::completeForage(Job& job, Colonist& worker) {
  const ContentRecord* r = world_.getContents(job.target.x, job.target.y);
  // Returning before the draw matters: a bush that no longer qualifies must not advance the shared
  // generator, or later rolls would shift.
  if (r == nullptr || r->type != ContentKind::BerryBush || r->depleted.value_or(false) || r->barren.value_or(false)) return;
  const double n = randomInt(random_, 2, 5);
  // The world hands out a const record, so the change is made on a copy and written back.
  ContentRecord picked = *r;
  picked.depleted = true;
  world_.updateContentsInPlace(job.target.x, job.target.y, picked);
  if (onBushPicked_) onBushPicked_(job.target);
  repaint(job.target);
  yieldTo(worker, job, Good::Berries, n);
}

void Gathering::completeFish(Job& job, Colonist& worker) {
  const double n = randomInt(random_, 0, 3);
  // The spot is remembered whether or not anything was caught. The search keeps the list free of
  // duplicates, which restore insists on.
  const bool known = std::any_of(spots_.begin(), spots_.end(), [&](const Tile& s) { return s == job.target; });
  if (!known) spots_.push_back(job.target);
  if (n > 0) {
    yieldTo(worker, job, Good::Fish, n);
  } else {
    emit_(OutboxEvent{"catchNone", job.target.x, job.target.y, {{"colonistId", worker.id}}});
  }
}

Felling Gathering::fell(std::int32_t x, std::int32_t y, const ContentRecord& tree,
                        std::optional<std::pair<double, double>> feller, double r) const {
  const auto size = static_cast<std::size_t>(tree.size);
  const auto species = static_cast<std::size_t>(tree.species);
  Felling out;
  // The roll r is a percentage: a medium pine with r = 10 gives 18 * 1.25 * 1.1 = 24.75, rounded
  // to 25. The result is never below 1.
  out.wood = jsMax(1, jsRound(kBaseWood[size] * kSpeciesWood[species] * (1 + r / 100)));
  // Length comes from a hash of seed and tile, not from the session generator, so the same tree on
  // the same tile has the same length whenever it is felled.
  const double h = hashInts(seed_, {static_cast<double>(x), static_cast<double>(y), kFellLengthSalt});
  // The hash maps to a factor around 1, with 0.5 meaning no change. For a medium pine, 3.8 * 3.05
  // = 11.59 tiles; h = 0.75 gives a factor of 1.05 and about 12.17 tiles.
  out.lengthTiles = jsMax(0.1, jsMax(0.1, kSizeLength[size] * kSpeciesLength[species]) * (1 + (2 * h - 1) * 0.10));
  std::optional<Direction> lean;
  if (feller) {
    const double dx = x - feller->first;
    const double dy = y - feller->second;
    // The tree leans away from the feller along the larger offset, with ties going to the x axis.
    // A feller at (4, 7) and a tree at (5, 7) give dx = 1, so it leans east. Offsets of 0.0001 or
    // less on both axes give no lean.
    if (std::fabs(dx) >= std::fabs(dy) && std::fabs(dx) > 0.0001) {
      lean = dx > 0 ? Direction::East : Direction::West;
    } else if (std::fabs(dy) > 0.0001) {
      lean = dy > 0 ? Direction::South : Direction::North;
    }
  }
  if (!lean) {
    const double hd = hashInts(seed_, {static_cast<double>(x), static_cast<double>(y), kFellDirectionSalt});
    static constexpr std::array<Direction, 4> kByHash = {Direction::North, Direction::East, Direction::South,
                                                         Direction::West};
    // The cap at 3 keeps the index inside the table should the hash reach 1, where floor(hd * 4)
    // would be 4.
    lean = kByHash[static_cast<std::size_t>(std::min(3.0, std::floor(hd * 4)))];
  }
  const std::int32_t run = static_cast<std::int32_t>(jsMax(1, jsRound(out.lengthTiles)));
  const int treeHeight = world_.getHeight(x, y);
  double best = 0;
  bool first = true;
  // Each direction is priced over the tiles the trunk would cover: 2 for each tile of water or
  // beyond the edge, and 3 per level above the tree's own ground. One tile two levels higher
  // therefore costs 6, while lower ground adds nothing.
  for (const Direction d : fallPreference(*lean)) {
    const Tile s = step(d);
    double cost = 0;
    for (std::int32_t i = 1; i <= run; ++i) {
      const std::int32_t tx = x + s.x * i;
      const std::int32_t ty = y + s.y * i;
      if (!world_.inBounds(tx, ty)) {
        cost += 2;
        // Skips the water and height lookups, which would otherwise be asked about a tile outside
        // the world.
        continue;
      }
      if (world_.isWater(tx, ty)) cost += 2;
      cost += 3 * std::max(0, world_.getHeight(tx, ty) - treeHeight);
    }
    // The strict comparison keeps the earlier direction on a tie, so on open flat ground the tree
    // falls the way it leans.
    if (first || cost < best) {
      best = cost;
      out.fallDir = d;
      first = false;
    }
  }
  return out;
}

void Gathering::completeFell(Job& job, Colonist& worker) {
  const Tile t = job.target;
  const ContentRecord* r = world_.getContents(t.x, t.y);
  if (r == nullptr) return;
  if (r->type == ContentKind::BerryBush) {
    // A cut bush is removed with no yield and no random draw.
    world_.setContents(t.x, t.y, std::nullopt);
    return;
  }
  if (r->type != ContentKind::Tree) return;
  const ContentRecord tree = *r;
  const double roll = randomInt(random_, -10, 10);
  // The worker's position at completion decides the lean, not the access tile chosen when the job
  // was made.
  const Felling f = fell(t.x, t.y, tree, std::make_pair(worker.x, worker.y), roll);
  ContentRecord log = ContentRecord::of(ContentKind::Log);
  log.species = tree.species;
  log.size = tree.size;
  // wood and woodMax start equal; wood then shrinks as the log is chopped, and logStandTile uses
  // their ratio to find how much length is left.
  log.wood = f.wood;
  log.woodMax = f.wood;
  log.fallDir = f.fallDir;
  log.lengthTiles = f.lengthTiles;
  world_.setContents(t.x, t.y, log);
  // The log takes over the tree's tile, and this entry is what makes tickChopping offer it for
  // chopping.
  logs_.insert(world_.indexOf(t.x, t.y));
}

std::optional<Tile> Gathering::logStandTile(std::int32_t x, std::int32_t y, const ContentRecord& log) const {
  // Length left is proportional to wood left: 12 tiles with 10 of 25 wood gives 4.8, rounded to 5,
  // so the far end draws back towards the stump as chopping proceeds. A woodMax of zero counts as
  // nothing left.
  const double remaining = log.woodMax > 0 ? jsRound(log.lengthTiles * log.wood / log.woodMax) : 0;
  if (remaining <= 0) return firstAccessTile(world_, x, y);
  const Tile d = step(log.fallDir);
  const auto n = static_cast<std::int32_t>(remaining);
  const Tile end{x + d.x * n, y + d.y * n};
  // The sides in neighbour order: east before west, south before north.
  const bool alongX = d.x != 0;
  const Tile sideA = alongX ? Tile{end.x, end.y + 1} : Tile{end.x + 1, end.y};
  const Tile sideB = alongX ? Tile{end.x, end.y - 1} : Tile{end.x - 1, end.y};
  // Tried in order: just past the end, the two sides, the end tile itself, then one tile back. If
  // none is walkable, any access tile of the log's own tile will do.
  for (const Tile& c : {Tile{end.x + d.x, end.y + d.y}, sideA, sideB, end, Tile{end.x - d.x, end.y - d.y}}) {
    if (world_.inBounds(c.x, c.y) && isWalkable(world_, c.x, c.y)) return c;
  }
  return firstAccessTile(world_, x, y);
}

void Gathering::completeChopLog(Job& job, Colonist& worker) {
  const Tile t = job.target;
  const ContentRecord* r = world_.getContents(t.x, t.y);
  if (r == nullptr || r->type != ContentKind::Log || r->wood <= 0) return;
  ContentRecord log = *r;
  // Only what fits is taken, and the remainder stays in the log. That is why this method counts
  // and reports the taken amount itself instead of going through yieldTo.
  const double taken = loadIntoCarry(worker.carry, Good::Wood, log.wood);
  log.wood -= taken;
  if (taken > 0) {
    gathered_ += taken;
    emit_(OutboxEvent{"yield", t.x, t.y, {{"colonistId", worker.id}, {"good", std::string("wood")}, {"amount", taken}}});
  }
  // An emptied log leaves the world and logs_ together. With a full carry nothing is taken, so
  // neither branch runs and the log stays unchanged for a later job.
  if (log.wood <= 0) {
    world_.setContents(t.x, t.y, std::nullopt);
    logs_.erase(world_.indexOf(t.x, t.y));
  } else if (taken > 0) {
    world_.updateContentsInPlace(t.x, t.y, log);
    repaint(t);
  }
}

void Gathering::completeMine(Job& job, Colonist& worker) {
  const Tile t = job.target;
  const int h = world_.getHeight(t.x, t.y);
  if (h <= 0) return;
  // The top material must be read before the column is lowered, because lowering removes that
  // block.
  const Material top = world_.materialAtHeight(t.x, t.y, h - 1);
  world_.lowerColumn(t.x, t.y);
  // Other materials are dug away with no yield and no draw from the generator.
  if (top == Material::Ore || top == Material::Rock) {
    yieldTo(worker, job, top == Material::Ore ? Good::Ore : Good::Stone, randomInt(random_, 2, 5));
  }
  // Flooded columns reach the page as the grid's column events.
  world_.floodAfterDig(t.x, t.y);
}

void Gathering::completeBreakBoulder(Job& job, Colonist& worker) {
  const ContentRecord* r = world_.getContents(job.target.x, job.target.y);
  if (r == nullptr || r->type != ContentKind::Boulder) return;
  world_.setContents(job.target.x, job.target.y, std::nullopt);
  yieldTo(worker, job, Good::Stone, randomInt(random_, 2, 4));
}

void Gathering::completeGrassHarvest(Job& job, Colonist& worker) {
  const ContentRecord* r = world_.getContents(job.target.x, job.target.y);
  // Tests the record for the same state that isForageableGrassCode reads from the tile code.
  // Setting dormant below stops the grass from being marked again straight away.
  if (r == nullptr || r->type != ContentKind::Grass || !r->dry || r->dormant) return;
  const double n = randomInt(random_, 1, 3);
  ContentRecord cut = *r;
  cut.dry = false;
  cut.dormant = true;
  world_.updateContentsInPlace(job.target.x, job.target.y, cut);
  repaint(job.target);
  yieldTo(worker, job, Good::Thatch, n);
}

void Gathering::completeMushroomForage(Job& job, Colonist& worker) {
  const ContentRecord* r = world_.getContents(job.target.x, job.target.y);
  if (r == nullptr || r->type != ContentKind::Mushroom || !isMushroomRipe(*r) || r->spent.value_or(false)) return;
  const double n = randomInt(random_, 1, 3);
  ContentRecord spent = *r;
  spent.spent = true;
  // The stage has to change along with the flag: isValid judges mushrooms by stage alone and would
  // otherwise still accept this one.
  spent.stage = static_cast<std::uint8_t>(MushroomStage::Spent);
  world_.updateContentsInPlace(job.target.x, job.target.y, spent);
  repaint(job.target);
  yieldTo(worker, job, Good::Mushroom, n);
}

void Gathering::tickFishing() {
  for (const Tile& s : spots_) {
    // Any active job on the tile holds the spot back, so repeated steps do not pile up jobs there.
    if (queue_.activeJobAt(s.x, s.y) != nullptr) continue;
    // Standing jobs are made without a task id, as they come from no player mark.
    NewJob job;
    job.type = "fishing";
    job.target = s;
    job.workDuration = 30;
    if (const JobTypeInfo* info = jobTypeInfo(job.type)) job.skill = info->skill;
    job.onComplete = handlerFor(job.type);
    queue_.addJob(std::move(job));
  }
}

void Gathering::tickChopping() {
  for (auto it = logs_.begin(); it != logs_.end();) {
    // Reverses the row-major index: in a world 100 wide, index 305 is x = 5, y = 3.
    const std::int32_t x = *it % world_.width();
    const std::int32_t y = *it / world_.width();
    const ContentRecord* r = world_.getContents(x, y);
    // Entries whose log has gone or has no wood are dropped here, so other code may clear a log
    // without telling this class. erase returns the next iterator, which keeps the loop valid.
    if (r == nullptr || r->type != ContentKind::Log || r->wood <= 0) {
      it = logs_.erase(it);
      continue;
    }
    // The iterator moves on before the remaining exits, so a log that already has a job cannot
    // stall the loop.
    ++it;
    if (queue_.activeJobAt(x, y) != nullptr) continue;
    NewJob job;
    job.type = "chop-log";
    job.target = {x, y};
    job.workDuration = 20;
    if (r->size != TreeSize::Sapling) job.requiresTool = "axe";
    // Worked out afresh for each job, because the far end moves as the log loses wood.
    job.access = logStandTile(x, y, *r);
    if (const JobTypeInfo* info = jobTypeInfo(job.type)) job.skill = info->skill;
    job.onComplete = handlerFor(job.type);
    queue_.addJob(std::move(job));
  }
}

void Gathering::onSleep(Colonist& colonist) {
  if (!colonist.jobId) return;
  const Job* job = queue_.jobById(*colonist.jobId);
  if (job == nullptr || job->type != "fishing") return;
  // The tile is copied before the release, so nothing after it depends on the job still existing.
  // Dropping the spot stops tickFishing from offering it again until someone fishes there.
  const Tile spot = job->target;
  releaseColonist(colonist, queue_);
  spots_.erase(std::remove(spots_.begin(), spots_.end(), spot), spots_.end());
}

void Gathering::dump(JsonWriter& writer) const {
  writer.beginObject();
  writer.key("spots").beginArray();
  // Written in list order and read back in the same order, so tickFishing queues its jobs in the
  // same sequence after a load.
  for (const Tile& s : spots_) {
    writer.beginObject();
    writer.key("x").number(s.x).key("y").number(s.y);
    writer.endObject();
  }
  writer.endArray();
  writer.endObject();
}

void Gathering::restore(const JsonValue& record) {
  // Cleared before anything is read, so a null record or one without "spots" leaves no spots from
  // the previous state.
  spots_.clear();
  if (record.isNull()) return;
  saved::object(record, "fishing");
  const JsonValue* list = record.find("spots");
  if (list == nullptr) return;
  const JsonValue& spots = saved::array(*list, "fishing.spots");
  // Stands in for an absent coordinate, so that it passes through the same check as a present one,
  // under a path such as fishing.spots[2].x.
  static const JsonValue kMissing;
  for (std::size_t i = 0; i < spots.items().size(); ++i) {
    const std::string at = "fishing.spots[" + std::to_string(i) + "]";
    const JsonValue& item = saved::object(spots.items()[i], at);
    const JsonValue* x = item.find("x");
    const JsonValue* y = item.find("y");
    // Each coordinate is checked against the world's size before the cast, so tickFishing can use
    // the stored tiles without a bounds test.
    const Tile t{static_cast<std::int32_t>(saved::wholeNumber(x != nullptr ? *x : kMissing, at + ".x", 0, world_.width() - 1)),
                 static_cast<std::int32_t>(saved::wholeNumber(y != nullptr ? *y : kMissing, at + ".y", 0, world_.height() - 1))};
    if (std::find(spots_.begin(), spots_.end(), t) != spots_.end()) {
      throw GameError("Invalid save: " + at + " repeats a fishing spot");
    }
    spots_.push_back(t);
  }
}

}  // namespace kelmarn
