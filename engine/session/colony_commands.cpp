/*
 * Registers the player's storage and work-panel commands and the developer's controls, each as a
 * name, its parameter rules and a closure that acts on the colony's components. The closures read
 * required arguments without testing for absence, so they depend on the table having held the
 * arguments to the declared kinds, ranges and choices first. A refusal by a component becomes an
 * answer with ok false; an unreadable tile list throws. Test jobs take their duration, good and
 * completion handler from the three public functions, which work from the job type and yield
 * alone.
 */
#include "engine/session/colony_commands.h"

#include <cmath>
#include <string>

#include "engine/core/json_writer.h"
#include "engine/economy/work.h"
#include "engine/navigation/world_surface.h"
#include "engine/session/tile_list.h"

namespace kelmarn {
namespace {

// Side of a crate in tiles, used for snapping. The four cells listed in paintStockpile must be
// changed along with it.
constexpr double kStockpileCrate = 2;

// Keys come in the order of kGoods. Foods and the remaining goods are chosen separately: (true,
// false) gives foods alone, (false, true) everything else.
std::vector<std::string_view> goodKeys(bool foods, bool materials) {
  std::vector<std::string_view> keys;
  for (const GoodInfo& g : kGoods) {
    if ((g.food && foods) || (!g.food && materials)) keys.push_back(g.key);
  }
  return keys;
}

// Everything a zone's filter can be asked about: all goods, then two keys added by hand.
std::vector<std::string_view> filterKeys() {
  std::vector<std::string_view> keys = goodKeys(true, true);
  keys.push_back("weapons");
  keys.push_back("scrap");
  return keys;
}

// The types addTestJobs accepts. A type added here without a line in testJobDuration gets 30, and
// one without a listed output loads stone.
const std::vector<std::string_view> kTestJobTypes = {"forage", "harvest-grass", "fishing", "chop", "chop-log",
                                                      "mine", "break-boulder"};

// The ok flag is the one flag in these answers; numbers stay empty unless the caller has something
// to report.
CommandResult answer(std::string message, bool ok, std::vector<std::pair<std::string, double>> numbers = {}) {
  return CommandResult{std::move(message), std::move(numbers), {{"ok", ok}}};
}

// For required parameters alone, since an absent one would be dereferenced. The tile bounds of 0
// to 4095 fit the narrower type; ids can be far larger and are read as doubles instead.
std::int32_t intArg(const CommandArgs& args, std::string_view name) {
  return static_cast<std::int32_t>(*args.number(name));
}

// "x,y;x,y;…": whole tiles inside the world, or a CommandError before anything changes.
std::vector<Tile> parseTiles(std::string_view text, const World& world) {
  std::vector<Tile> tiles;
  forEachTileItem(text, [&](std::optional<Tile> tile, std::string_view item) {
    // An item that is not a tile arrives empty, so that is tested before its coordinates are read.
    // Throwing from the callback abandons the list gathered so far.
    if (!tile || !world.inBounds(tile->x, tile->y)) {
      throw CommandError("addTestJobs: tiles must be \"x,y;x,y…\" with tiles inside the world, not \"" +
                         std::string(item) + "\"");
    }
    tiles.push_back(*tile);
    // Tested after the push, so 4096 tiles pass and the 4097th throws. Repeated tiles are kept and
    // count towards the limit.
    if (tiles.size() > 4096) throw CommandError("addTestJobs: at most 4096 tiles");
  });
  return tiles;
}

}  // namespace

double testJobDuration(std::string_view type) noexcept {
  if (type == "forage") return 10;
  if (type == "harvest-grass" || type == "chop-log") return 20;
  if (type == "chop") return 15;
  // Fishing, mine and break-boulder end here, and so does a type this function does not know.
  return 30;
}

Good testJobGood(std::string_view type) noexcept {
  // Just the first output counts, even for a type with several. An unknown type or one without a
  // first output falls back to stone.
  const JobTypeInfo* info = jobTypeInfo(type);
  if (info != nullptr && info->outputs[0]) return *info->outputs[0];
  return Good::Stone;
}

Job::OnComplete testJobHandler(Storage& storage, std::string type, double yield) {
  // The good is settled when the handler is made, not when the job completes. The storage is held
  // by reference and must outlive each job that carries the handler.
  const Good good = testJobGood(type);
  return [&storage, good, yield](Job&, Colonist& worker) {
    // The colony is credited with the amount loaded, not the yield: if a yield of 25 meets room
    // for 10, 10 is counted.
    const double loaded = loadIntoCarry(worker.carry, good, yield);
    if (isFood(good)) storage.creditGathered(loaded);
  };
}

// Each closure copies the parts, but these are references, so the world, colonists, queue, storage
// and piles must outlive the table.
void addColonyCommands(CommandTable& table, ColonyParts p) {
  // The upper bound limits the argument, not the world: a tile can pass it and still lie outside a
  // smaller world, which is left to the component called.
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  // The limit is 2^53 − 1, up to which a double holds each whole number exactly, so comparing ids
  // for equality is reliable.
  const CommandParam zoneId{.name = "zoneId", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0};
  const CommandParam id{.name = "id", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0};

  table.add({"paintStockpile", "paint a 2 × 2 stockpile crate at a tile, snapped to a zone it touches", {x, y}},
            [p](const CommandArgs& args) {
              const Tile anchor = p.storage.snapStockpileAnchor(intArg(args, "x"), intArg(args, "y"), kStockpileCrate);
              // The crate grows right and down from the snapped anchor: (10, 7) covers (10, 7),
              // (11, 7), (10, 8) and (11, 8). The answer gives this anchor, which can differ from
              // the tile asked for.
              const std::vector<Tile> cells = {{anchor.x, anchor.y}, {anchor.x + 1, anchor.y},
                                               {anchor.x, anchor.y + 1}, {anchor.x + 1, anchor.y + 1}};
              const std::vector<double> zones = p.storage.paintZone(cells);
              if (zones.empty()) return answer("nothing to paint there", false);
              return answer("stockpile painted", true, {{"zoneId", zones.front()}, {"x", anchor.x}, {"y", anchor.y}});
            });
  table.add({"removeStockpileSection", "remove the stockpile crate at a tile (its whole section)", {x, y}},
            [p](const CommandArgs& args) {
              const RemoveTilesResult r = p.storage.removeSection(intArg(args, "x"), intArg(args, "y"));
              return answer(r.ok ? "ok" : r.reason, r.ok, {{"zones", static_cast<double>(r.zones.size())}});
            });
  table.add({"setZoneFilter", "let a storage zone accept or refuse a good, weapons or scrap",
             {zoneId, {.name = "key", .kind = ParamKind::String, .choices = filterKeys()},
              {.name = "allowed", .kind = ParamKind::Boolean}}},
            [p](const CommandArgs& args) {
              const bool ok = p.storage.setZoneFilter(*args.number("zoneId"), *args.text("key"), *args.flag("allowed"));
              return answer(ok ? "filter set" : "no such zone", ok);
            });
  table.add({"trashGoods", "throw away goods from a storage zone",
             {zoneId, {.name = "type", .kind = ParamKind::String, .choices = goodKeys(true, true)},
              {.name = "count", .kind = ParamKind::Integer, .min = 0, .max = 1e9}}},
            [p](const CommandArgs& args) {
              // An empty result means there is no such zone. A zone that had none of the good is
              // still a success, with 0 removed.
              const std::optional<double> removed =
                  p.storage.trashGoods(*args.number("zoneId"), *goodFromKey(*args.text("type")), *args.number("count"));
              if (!removed) return answer("no such zone", false);
              return answer("trashed " + formatJsNumber(*removed), true, {{"removed", *removed}});
            });
  table.add({"cancelTask", "cancel a task and its jobs, freeing the colonists holding them", {id}},
            [p](const CommandArgs& args) {
              const bool ok = p.queue.removeTask(*args.number("id"));
              return answer(ok ? "task cancelled" : "no such task", ok);
            });
  table.add({"setGroupOrder", "the work panel's order of groups, ids separated by commas (task ids first come first)",
             {{.name = "ids", .kind = ParamKind::String}}},
            [p](const CommandArgs& args) {
              const std::string text = *args.text("ids");
              std::vector<std::string> ids;
              std::size_t start = 0;
              // Takes at most 1024 ids and ignores the rest. Empty pieces and ids longer than 64
              // characters are skipped without an error, so "3,,7" gives 3 and 7, and an empty
              // text sets an empty order.
              while (start < text.size() && ids.size() < 1024) {
                // Past the last comma find returns npos; min turns that into the end of the text,
                // so the last id is read and the loop then stops.
                const std::size_t end = std::min(text.find(',', start), text.size());
                if (end > start && end - start <= 64) ids.push_back(text.substr(start, end - start));
                start = end + 1;
              }
              p.queue.setGroupOrder(std::move(ids));
              return answer("group order set", true);
            });
  table.add({"moveTask", "move a task to a place in the work panel",
             {id, {.name = "index", .kind = ParamKind::Integer, .min = 0, .max = 1e6}}},
            [p](const CommandArgs& args) {
              const bool ok = p.queue.moveTask(*args.number("id"), *args.number("index"));
              return answer(ok ? "task moved" : "no such task", ok);
            });
  table.add({"grantFood", "developer: put food into the first storage zone",
             {{.name = "type", .kind = ParamKind::String, .required = false, .choices = goodKeys(true, false)},
              {.name = "amount", .kind = ParamKind::Integer, .min = 0, .max = 1e9}}},
            [p](const CommandArgs& args) {
              // The type may be left out and then means berries. The choices allow foods alone, so
              // the key always names a good.
              const Good type = *goodFromKey(args.text("type").value_or("berries"));
              const double stored = p.storage.addGood(type, *args.number("amount"));
              // Success means that something was stored: a partly fitting amount is ok, while an
              // amount of 0 or a store that takes nothing answers false.
              return answer("stored " + formatJsNumber(stored) + " " + std::string(goodKey(type)), stored > 0,
                            {{"stored", stored}});
            });
  table.add({"grantMaterial", "developer: put a material into the first storage zone",
             {{.name = "material", .kind = ParamKind::String, .choices = goodKeys(false, true)},
              {.name = "amount", .kind = ParamKind::Integer, .min = 0, .max = 1e9}}},
            [p](const CommandArgs& args) {
              const Good material = *goodFromKey(*args.text("material"));
              const double stored = p.storage.addGood(material, *args.number("amount"));
              return answer("stored " + formatJsNumber(stored) + " " + std::string(goodKey(material)), stored > 0,
                            {{"stored", stored}});
            });
  table.add({"carryBerries", "developer: load berries into a colonist's carry",
             {id, {.name = "n", .kind = ParamKind::Integer, .min = 0, .max = 1000}}},
            [p](const CommandArgs& args) {
              for (Colonist& c : p.colonists) {
                if (c.id != *args.number("id")) continue;
                // A colonist that is found counts as success even if nothing could be loaded, so
                // callers should look at "loaded".
                const double loaded = loadIntoCarry(c.carry, Good::Berries, *args.number("n"));
                return answer("loaded " + formatJsNumber(loaded) + " berries", true, {{"loaded", loaded}});
              }
              return answer("no such colonist", false);
            });
  table.add({"dropPile", "developer: drop a pile of a material on the ground",
             {{.name = "material", .kind = ParamKind::String, .choices = goodKeys(false, true)}, x, y,
              {.name = "qty", .kind = ParamKind::Integer, .min = 0, .max = 1e6}}},
            [p](const CommandArgs& args) {
              // The answer reports the pile's own position, not the arguments, so a pile that
              // ended up elsewhere is shown where it lies.
              const GroundPile* pile = p.piles.dropPile(intArg(args, "x"), intArg(args, "y"),
                                                        *goodFromKey(*args.text("material")), *args.number("qty"));
              if (pile == nullptr) return answer("no pile dropped", false);
              return answer("pile dropped", true, {{"pileId", pile->id}, {"x", pile->x}, {"y", pile->y}});
            });
  table.add({"addTestJobs", "developer: one task of jobs on the given tiles \"x,y;x,y…\"; each completion loads the "
                            "yield of the type's good into the worker's carry",
             {{.name = "type", .kind = ParamKind::String, .choices = kTestJobTypes},
              {.name = "tiles", .kind = ParamKind::String},
              {.name = "yield", .kind = ParamKind::Integer, .min = 0, .max = 25}}},
            [p](const CommandArgs& args) {
              const std::string type = *args.text("type");
              // Read before the task is added, so a bad tile list leaves no task behind.
              const std::vector<Tile> tiles = parseTiles(*args.text("tiles"), p.world);
              const double yield = *args.number("yield");
              Task& task = p.queue.addTask(type);
              // The yield is kept on the task beside its type, which together are enough to make
              // the same handler again.
              task.testYield = yield;
              // Copied out so that the loop and the answer do not go back through the task
              // reference while jobs are being added.
              const double taskId = task.id;
              double added = 0;
              for (const Tile& t : tiles) {
                NewJob newJob;
                newJob.type = type;
                newJob.target = t;
                // A target that cannot be walked on needs a tile to work it from. For a walkable
                // one access stays unset.
                if (!isWalkable(p.world, t.x, t.y)) newJob.access = firstAccessTile(p.world, t.x, t.y);
                newJob.workDuration = testJobDuration(type);
                newJob.taskId = taskId;
                newJob.onComplete = testJobHandler(p.storage, type, yield);
                // The queue can refuse a job by returning null, and only accepted ones are
                // counted: three tiles with one refused report 2.
                if (p.queue.addJob(std::move(newJob)) != nullptr) added += 1;
              }
              return answer("added " + formatJsNumber(added) + " " + type + " jobs", added > 0,
                            {{"taskId", taskId}, {"jobs", added}});
            });
}

}  // namespace kelmarn
