#pragma once
// Construction: everything the player builds starts as a blueprint. The building component keeps the
// blueprints (two maps in placement order: structures, and roofs, so a roof may be planned over a wall
// blueprint; a structure blueprint is also found by any of its cells), checks where each kind may go,
// sends colonists to carry materials from storage ("build" errands), offers one "build" job once every
// material is delivered, and turns the blueprint into the real thing when that job completes: world
// structures, doors, gates and roofs; fires with 8 fuel, beds and wall torches; stations and racks; a
// stockpile's storage tiles.
//
// Each placement check answers the first rule that fails as a short reason code (kReason…), for the
// console and tests; the player sees only how many tiles were blocked.
//
// Blueprints placed by one call of placeStructures or placeRoofs share a building group number; the
// dispatcher serves one work group per group number or lone anchor ("build:group:N", "build:x,y").

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/core/json_reader.h"
#include "engine/economy/beds.h"
#include "engine/economy/fires.h"
#include "engine/economy/goods.h"
#include "engine/economy/job_queue.h"
#include "engine/economy/racks.h"
#include "engine/economy/stations.h"
#include "engine/economy/storage.h"
#include "engine/economy/torches.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;
class PathPlanner;

enum class BlueprintKind : std::uint8_t {
  Wall = 0, Palisade, Floor, Door, Gate, Roof, Campfire, Fireplace, Bed, Rack, Torch, Bench, Forge, Stockpile
};
inline constexpr std::array<std::string_view, 14> kBlueprintKindNames = {
    "wall", "palisade", "floor", "door", "gate", "roof", "campfire", "fireplace",
    "bed",  "rack",     "torch", "bench", "forge", "stockpile"};
std::optional<BlueprintKind> blueprintKindFromName(std::string_view name) noexcept;

// Why a placement is refused: the first failing rule. Empty text means placeable.
inline constexpr std::string_view kReasonOutside = "outside";
inline constexpr std::string_view kReasonWater = "water";
inline constexpr std::string_view kReasonStructure = "structure";
inline constexpr std::string_view kReasonGate = "gate";
inline constexpr std::string_view kReasonNotWalkable = "not-walkable";
inline constexpr std::string_view kReasonBlueprint = "blueprint";
inline constexpr std::string_view kReasonReserved = "reserved";
inline constexpr std::string_view kReasonSameFloor = "same-floor";
inline constexpr std::string_view kReasonHeight = "height";
inline constexpr std::string_view kReasonBed = "bed";
inline constexpr std::string_view kReasonRack = "rack";
inline constexpr std::string_view kReasonNotRoofable = "not-roofable";
inline constexpr std::string_view kReasonNoWall = "no-wall";
inline constexpr std::string_view kReasonFire = "fire";
inline constexpr std::string_view kReasonNoSite = "no-site";

struct Verdict {
  std::string_view reason;
  bool ok() const noexcept { return reason.empty(); }
};

// The farthest a roof reaches between two supports, and how far a removed support can strip roofs.
inline constexpr std::int32_t kRoofSpan = 20;

struct BlueprintMaterial {
  Good material = Good::Timber;
  double qty = 0;
  double delivered = 0;
  double need() const noexcept { return qty - delivered; }
};

struct Blueprint {
  Tile anchor;
  BlueprintKind kind = BlueprintKind::Wall;
  double workDuration = 30;
  std::optional<double> jobId;
  // One entry is saved in the single-material form, more in the `materials` form.
  std::vector<BlueprintMaterial> materials;
  std::optional<double> group;
  // `data`: doors and gates "ns"/"ew" with a swing; beds, racks, stations and fireplaces a facing.
  std::optional<Orientation> lineOrientation;
  std::optional<Swing> swing;
  std::optional<Facing> facing;
  std::vector<Tile> cells;
  std::optional<FloorMaterial> floorMaterial;
  std::optional<Facing> face;

  bool isRoof() const noexcept { return kind == BlueprintKind::Roof; }
  double needOf(Good g) const noexcept;
  bool allDelivered() const noexcept;
  // The anchor and every cell.
  bool occupies(std::int32_t x, std::int32_t y) const noexcept;
};

// The building work group of a blueprint: "build:group:N" or "build:x,y".
std::string buildGroupId(const Blueprint& blueprint);

struct TorchSpot {
  Tile wall;
  Facing face = Facing::North;
  bool ok = false;
};

// A placement's options as a kind reads them: doors and gates their line and swing, beds, racks and
// stations their facing, a torch its wall face (none: the pointer is resolved), a floor its material.
struct PlacementOptions {
  Orientation line = Orientation::NorthSouth;
  Swing swing = Swing::Positive;
  Facing facing = Facing::North;
  std::optional<Facing> face;
  std::optional<FloorMaterial> floorMaterial;
};

// Kinds covering more than their anchor: one verdict for the whole footprint.
bool isMultiTileKind(BlueprintKind kind) noexcept;

// One tile's (or one footprint's) verdict with what the check resolved: the footprint's cells (multi-tile
// kinds), a fireplace's facing, a torch's wall and face.
struct PlacementPreview {
  Verdict verdict;
  std::vector<Tile> cells;
  std::optional<Facing> facing;
  std::optional<Tile> wall;
};

// A blueprint a "build" errand serves: which map and which anchor.
using ServedKey = std::tuple<bool, std::int32_t, std::int32_t>;
using ServedSet = std::set<ServedKey>;

class Building {
 public:
  using TileTest = std::function<bool(std::int32_t, std::int32_t)>;

  struct Parts {
    World& world;
    PathPlanner& planner;
    std::vector<Colonist>& colonists;
    Storage& storage;
    GroundPiles& piles;
    Fires& fires;
    Beds& beds;
    Torches& torches;
    Racks& racks;
    Stations& stations;
    JobQueue& queue;
    std::function<bool()> isNight;
    // Stockpile, farm plot, bed and rack tiles.
    TileTest isReserved;
    TileTest isStockpileTile;
  };

  explicit Building(Parts parts);
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;

  // Placement checks.
  Verdict checkStructure(std::int32_t x, std::int32_t y, BlueprintKind kind,
                         std::optional<FloorMaterial> floorMaterial = std::nullopt) const;
  Verdict checkDoor(Tile anchor, Orientation orientation) const;
  Verdict checkGate(Tile anchor, Orientation orientation) const;
  Verdict checkRoof(std::int32_t x, std::int32_t y) const;
  Verdict checkCampfire(std::int32_t x, std::int32_t y) const;
  Verdict checkFireplace(std::int32_t x, std::int32_t y) const;
  Verdict checkBed(std::int32_t x, std::int32_t y, Facing orientation) const;
  Verdict checkRack(std::int32_t x, std::int32_t y, Facing orientation) const;
  Verdict checkTorch(std::int32_t x, std::int32_t y, Facing face) const;
  Verdict checkStation(std::int32_t x, std::int32_t y) const;
  Verdict checkStockpile(std::int32_t x, std::int32_t y) const;
  // The wall face a torch placed from a pointer goes on (faces n, e, s, w), or nothing.
  std::optional<TorchSpot> resolveTorch(std::int32_t x, std::int32_t y) const;
  // The check of any kind at an anchor, as the place command would run it: a torch without a face goes on
  // the resolved wall face ("no-wall" when there is none); a fireplace's cells are the resolved footprint,
  // else the north-facing one the blocked ghost shows.
  PlacementPreview preview(BlueprintKind kind, Tile anchor, const PlacementOptions& options) const;

  // Roofs: rule of supports within kRoofSpan along one axis, corners, and walls beside roofable tiles.
  bool isRoofable(std::int32_t x, std::int32_t y) const;
  // After a wall or door at (x, y) went: roofed tiles within kRoofSpan (Chebyshev) that lost their
  // support lose their roof.
  void dropUnsupportedRoofs(std::int32_t x, std::int32_t y);

  // Placement. Each returns the blueprint (or true) when something was placed, null (false) otherwise.
  const Blueprint* placeStructure(std::int32_t x, std::int32_t y, BlueprintKind kind,
                                  std::optional<FloorMaterial> floorMaterial = std::nullopt);
  // A run: the tiles that pass, one group; the group number or nothing when none passed.
  std::optional<double> placeStructures(const std::vector<Tile>& tiles, BlueprintKind kind,
                                        std::optional<FloorMaterial> floorMaterial = std::nullopt);
  const Blueprint* placeDoor(Tile anchor, Orientation orientation, Swing swing);
  const Blueprint* placeGate(Tile anchor, Orientation orientation, Swing swing);
  const Blueprint* placeRoof(std::int32_t x, std::int32_t y);
  std::optional<double> placeRoofs(const std::vector<Tile>& tiles);
  const Blueprint* placeCampfire(std::int32_t x, std::int32_t y);
  const Blueprint* placeFireplace(std::int32_t x, std::int32_t y);
  const Blueprint* placeBed(std::int32_t x, std::int32_t y, Facing orientation);
  const Blueprint* placeRack(std::int32_t x, std::int32_t y, Facing orientation);
  const Blueprint* placeTorch(std::int32_t x, std::int32_t y, Facing face);
  const Blueprint* placeStation(StationType type, std::int32_t x, std::int32_t y, Facing orientation);
  const Blueprint* placeStockpile(std::int32_t x, std::int32_t y);

  const std::vector<Blueprint>& blueprints() const noexcept { return structures_; }
  const std::vector<Blueprint>& roofBlueprints() const noexcept { return roofs_; }
  // The structure blueprint anchored at the tile, else the one whose cells include it.
  const Blueprint* blueprintAt(std::int32_t x, std::int32_t y) const noexcept;
  const Blueprint* roofBlueprintAt(std::int32_t x, std::int32_t y) const noexcept;
  // Moves whenever a blueprint is placed, changed, built or cancelled, and when a blueprint is newly found
  // out of reach (the work panel shows that).
  double version() const noexcept { return version_; }
  // Found out of reach from some colonist's region at the current world version.
  bool isUnreachable(const Blueprint& blueprint) const;

  // Structure map only; delivered goods become piles on the anchor, the build job goes.
  bool cancelBlueprint(std::int32_t x, std::int32_t y);
  // Both maps; the number cancelled.
  double cancelStructureGroup(double group);
  // Developer: the blueprint covering the tile (the roof map with `roof`) is built at once, as its
  // builder would finish it; its build job goes. False when there is none.
  bool finishBlueprint(bool roof, std::int32_t x, std::int32_t y);
  // Developer: the tile loses its roof and any roof blueprint on it. False when it had neither.
  bool clearRoof(std::int32_t x, std::int32_t y);
  // Developer: builds every blueprint at once as its builder would, structures first, then roofs; their
  // build jobs go and delivered goods are used up. The number built.
  double finishAll();

  // The building work groups in the dispatcher's order, after serving every blueprint of each at the
  // level: ids and their open build jobs. Called once per dispatcher pass.
  struct Group {
    std::string id;
    std::vector<Job*> jobs;
  };
  std::vector<Group> serveGroups(int level);
  // One blueprint's service at a level; `served` grows as errands go out.
  void serviceStructure(bool roof, Tile anchor, ServedSet& served, int level);
  // Sites and routes of the "build" errands under way.
  ServedSet collectServiced() const;

  // The arrival handler of errand kind "build".
  void buildResolver(Colonist& colonist, const Errand& errand);
  // The completion handler of "build" jobs, or null for other types.
  Job::OnComplete handlerFor(std::string_view type);

  // {blueprints: […], roofBlueprints: […], nextGroup}.
  void dump(JsonWriter& writer) const;
  // Checks kinds, materials, quantities, cells and enums; a jobId naming no active "build" job at the
  // anchor becomes null, so the blueprint is offered a job again. The group counter continues from the
  // saved `nextGroup`, and never below the highest group found (saves without it).
  void restore(const JsonValue& record);

 private:
  Blueprint* find(bool roof, std::int32_t x, std::int32_t y) noexcept;
  Verdict freeCell(std::int32_t x, std::int32_t y) const;
  bool roofableOpen(std::int32_t x, std::int32_t y) const;
  bool isSupport(std::int32_t x, std::int32_t y) const;
  Blueprint& store(Blueprint blueprint);
  void reindex();
  void erase(bool roof, Tile anchor);
  // A blueprint built at once, as its builder would finish it (the developer commands): off its map, its
  // build job gone, the structure or roof applied.
  void finishNow(bool roof, Blueprint built);
  void dropDelivered(const Blueprint& blueprint);
  void cancel(bool roof, Tile anchor);
  void completeBuild(Job& job, Colonist& worker);
  void apply(const Blueprint& blueprint);
  std::vector<Tile> standTiles(const Blueprint& blueprint) const;
  bool reachable(const Colonist& colonist, const Blueprint& blueprint);
  std::string regionOf(Tile tile) const;
  std::vector<Tile> planRoute(const Blueprint& blueprint, Good material, const Colonist& colonist,
                              const ServedSet& served) const;
  bool memoUnreachable(const Blueprint& blueprint, const Colonist& colonist) const;
  void rememberUnreachable(const Blueprint& blueprint, const Colonist& colonist);

  Parts p_;
  std::vector<Blueprint> structures_;
  std::vector<Blueprint> roofs_;
  // Tile index → position in structures_ for every anchor and cell; tile index → position in roofs_.
  std::unordered_map<std::int32_t, std::size_t> structureCells_;
  std::unordered_map<std::int32_t, std::size_t> roofCells_;
  double nextGroup_ = 1;
  // Blueprints found out of reach from a colonist's region at the memo's world version. Not saved: it
  // only spares repeated path searches whose answer would be the same.
  std::set<std::tuple<bool, std::int32_t, std::int32_t, std::string>> unreachable_;
  std::uint64_t memoVersion_ = 0;
  double version_ = 0;
};

}  // namespace kelmarn
