/*
 * Registers reads of ground wear and berry regrowth, and two developer commands that change the
 * ground. The handlers hold the world, wear and foraging by reference, so all three must outlive
 * the table. treadWear gets its tiles from lineTiles and touches each one, while setColumnHeight
 * edits a single column of the world.
 */
#include "engine/session/ground_commands.h"

#include <cstdlib>
#include <string>

#include "engine/core/json_writer.h"
#include "engine/world/materials.h"

namespace kelmarn {
namespace {

// Taps per tile of one treadWear call: enough to take any tile from bare to hard-packed and beyond.
constexpr double kMaxTreads = 1000;

// Only for required parameters, since the value is dereferenced untested; the optional "times" is
// read with a default instead.
std::int32_t intArg(const CommandArgs& args, std::string_view name) {
  return static_cast<std::int32_t>(*args.number(name));
}

}  // namespace

// Steps with whole numbers only, keeping the drift from the true line in err. Both ends are
// included, and equal ends give one tile. From (0,0) to (3,1), err starts at 3 - 1 = 2 and the
// tiles are (0,0), (1,0), (2,1), (3,1).
std::vector<Tile> lineTiles(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  std::vector<Tile> tiles;
  const std::int32_t dx = std::abs(x2 - x1);
  // Held negative so that a single err can serve both axes; the two comparisons in the loop depend
  // on this sign.
  const std::int32_t dy = -std::abs(y2 - y1);
  const std::int32_t sx = x1 < x2 ? 1 : -1;
  const std::int32_t sy = y1 < y2 ? 1 : -1;
  std::int32_t err = dx + dy;
  std::int32_t x = x1;
  std::int32_t y = y1;
  while (true) {
    tiles.push_back(Tile{x, y});
    if (x == x2 && y == y2) break;
    // Taken once, before either update, so both tests judge the same error. Both may pass in one
    // round, which gives a diagonal step: in the example, e2 is 2 at (1,0), between -1 and 3, and
    // the line moves to (2,1).
    const std::int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return tiles;
}

void addGroundCommands(CommandTable& table, World& world, GroundWear& wear, const Foraging& foraging) {
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  table.add({"wearAt", "the ground wear of a tile, faded to now (0 when untouched)", {x, y}},
            [&wear](const CommandArgs& args) {
              const double value = wear.wearAt(intArg(args, "x"), intArg(args, "y"));
              return CommandResult{"wear " + formatJsNumber(value), {{"wear", value}}};
            });
  table.add({"bandAt", "the wear band of a tile: pristine, trodden, worn or hardpacked", {x, y}},
            [&wear](const CommandArgs& args) {
              const WearBand band = wear.bandAt(intArg(args, "x"), intArg(args, "y"));
              // The band indexes the name table, so the names must stay in enum order. The message
              // is the bare name, which lets it be reused as the "band" text below.
              CommandResult result{std::string(kWearBandNames[static_cast<std::size_t>(band)])};
              result.numbers = {{"speedFactor", wear.speedFactorAt(intArg(args, "x"), intArg(args, "y"))}};
              result.texts = {{"band", result.message}};
              return result;
            });
  table.add({"siteAt", "the berry regrowth site at a tile: seconds of regrowth left", {x, y}},
            [&foraging](const CommandArgs& args) {
              const RegrowthSite* site = foraging.siteAt(intArg(args, "x"), intArg(args, "y"));
              // A tile without a site gives ok false and no "regrow" number, so a caller should
              // check the flag before reading the figure.
              if (site == nullptr) return CommandResult{"no regrowth site", {}, {{"ok", false}}};
              return CommandResult{"regrowing, " + formatJsNumber(site->regrow) + " s left", {{"regrow", site->regrow}},
                                   {{"ok", true}}, {{"state", "depleted"}}};
            });
  table.add({"treadWear", "tread every tile of a straight line (from the first end) that many times",
             {{.name = "x1", .kind = ParamKind::Integer, .min = 0, .max = 4095},
              {.name = "y1", .kind = ParamKind::Integer, .min = 0, .max = 4095},
              {.name = "x2", .kind = ParamKind::Integer, .min = 0, .max = 4095},
              {.name = "y2", .kind = ParamKind::Integer, .min = 0, .max = 4095},
              {.name = "times", .kind = ParamKind::Integer, .required = false, .min = 1, .max = kMaxTreads}}},
            [&wear](const CommandArgs& args) {
              // Ten treads when left out. At the limits, a line of 4096 tiles with 1000 treads
              // makes 4,096,000 touch calls in one command.
              const auto times = static_cast<std::int32_t>(args.number("times").value_or(10));
              const std::vector<Tile> line =
                  lineTiles(intArg(args, "x1"), intArg(args, "y1"), intArg(args, "x2"), intArg(args, "y2"));
              for (const Tile& t : line) {
                for (std::int32_t i = 0; i < times; ++i) wear.touch(t.x, t.y);
              }
              // The count is the tiles of the line, not the touches made: the line from (0,0) to
              // (3,1) at the default reports 4 tiles × 10.
              return CommandResult{"trod " + formatJsNumber(static_cast<double>(line.size())) + " tiles × " +
                                       formatJsNumber(times),
                                   {{"tiles", static_cast<double>(line.size())}}};
            });
  // The column edit goes through the world's own operation, so every listener (paths, the terrain's
  // chunks, the outbox) hears it as it hears a colonist's dig; the height is whole and within the world's
  // range, and a tile off the map is refused before anything changes.
  table.add({"setColumnHeight", "developer: set one column to a whole height (the console's dig)",
             {x, y, {.name = "height", .kind = ParamKind::Integer, .min = kMinHeight, .max = kMaxHeight}}},
            [&world](const CommandArgs& args) {
              const std::int32_t tx = intArg(args, "x");
              const std::int32_t ty = intArg(args, "y");
              // The parameter range reaches 4095 whatever the map's size, so x 100 in a world 64
              // wide passes that range and is stopped here.
              if (!world.inBounds(tx, ty)) {
                throw CommandError("setColumnHeight: (" + std::to_string(tx) + "," + std::to_string(ty) +
                                   ") is outside the world");
              }
              const double stored = world.setHeight(tx, ty, *args.number("height"));
              // The reply reports the height that setHeight returned, not the one requested.
              return CommandResult{"height " + formatJsNumber(stored), {{"height", stored}}, {{"ok", true}}};
            });
}

}  // namespace kelmarn
