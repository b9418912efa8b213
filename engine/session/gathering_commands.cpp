/*
 * Registers commands that check tiles for marking, mark a list of them as one task, and apply
 * single tiles of a paint stroke. Tile lists arrive as text and are parsed in full before the
 * gathering object is called, so a bad item throws before any tile is marked. The handlers hold
 * the world and the gathering object by reference, and both must outlive the table.
 */
#include "engine/session/gathering_commands.h"

#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/session/tile_list.h"

namespace kelmarn {
namespace {

// A drag covers at most a 256 × 256 rectangle.
constexpr std::size_t kMaxMarkTiles = 65536;

// "x,y;x,y;…": whole tiles; tiles outside the world are kept (they are never valid) as long as their
// numbers are small, anything else is a CommandError before anything changes.
std::vector<Tile> parseMarkTiles(std::string_view command, std::string_view text) {
  std::vector<Tile> tiles;
  // Empty text is an empty list, not an error, and never reaches the item parser.
  if (text.empty()) return tiles;
  // An item that cannot be read arrives as an empty optional together with its text, which the
  // error quotes.
  forEachTileItem(text, [&](std::optional<Tile> tile, std::string_view item) {
    if (!tile) {
      throw CommandError(std::string(command) + ": tiles must be \"x,y;x,y…\" with whole tiles, not \"" +
                         std::string(item) + "\"");
    }
    tiles.push_back(*tile);
    // Tested after each push, so 65536 tiles pass and the next one throws at once, without reading
    // the rest of the text.
    if (tiles.size() > kMaxMarkTiles) throw CommandError(std::string(command) + ": at most 65536 tiles");
  });
  return tiles;
}

// Dereferenced untested, so every kind offered in a command's choices, including those written out
// as literals below, must be a name markKindFromName knows.
MarkKind kindArg(const CommandArgs& args) { return *markKindFromName(*args.text("kind")); }

}  // namespace

void addGatheringCommands(CommandTable& table, const World& world, Gathering& gathering) {
  const std::vector<std::string_view> allKinds(kMarkKindNames.begin(), kMarkKindNames.end());
  const CommandParam tiles{.name = "tiles", .kind = ParamKind::String};
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};

  table.add({"markValidity", "whether each tile \"x,y;x,y…\" may carry a mark of a kind: \"valid\" holds 1 or 0 per tile",
             {{.name = "kind", .kind = ParamKind::String, .choices = allKinds}, tiles}},
            [&world, &gathering](const CommandArgs& args) {
              const MarkKind kind = kindArg(args);
              const std::vector<Tile> list = parseMarkTiles("markValidity", *args.text("tiles"));
              std::string flags;
              flags.reserve(list.size());
              double valid = 0;
              for (const Tile& t : list) {
                // The bounds test comes first, so isValid is not asked about a tile outside the
                // world. Flags keep the order of the input: three tiles with only the middle one
                // invalid give "101" and a count of 2. A tile listed twice is counted twice.
                const bool ok = world.inBounds(t.x, t.y) && gathering.isValid(kind, t.x, t.y);
                flags.push_back(ok ? '1' : '0');
                valid += ok ? 1 : 0;
              }
              return CommandResult{formatJsNumber(valid) + " of " + formatJsNumber(static_cast<double>(list.size())) +
                                       " tiles valid",
                                   {{"count", valid}}, {}, {{"valid", flags}}};
            });
  table.add({"mark", "mark tiles \"x,y;x,y…\" for foraging or fishing: one new task, one job per valid tile",
             {{.name = "kind", .kind = ParamKind::String, .choices = {"forage", "fishing"}}, tiles}},
            [&gathering](const CommandArgs& args) {
              const MarkKind kind = kindArg(args);
              const double taskId = gathering.mark(kind, parseMarkTiles("mark", *args.text("tiles")));
              return CommandResult{"marked for " + *args.text("kind"), {{"taskId", taskId}}, {{"ok", true}}};
            });
  table.add({"markStroke", "one tile of a chop or mine paint stroke; mode auto removes a marked tile, else adds",
             {{.name = "kind", .kind = ParamKind::String, .choices = {"chop", "mine"}}, x, y,
              {.name = "taskId", .kind = ParamKind::Integer, .required = false, .min = 0, .max = 9007199254740991.0},
              {.name = "mode", .kind = ParamKind::String, .required = false, .choices = {"auto", "add", "remove"}}}},
            [&gathering](const CommandArgs& args) {
              const MarkKind kind = kindArg(args);
              // The mode is optional, and leaving it out is the same as sending "auto".
              const std::string modeName = args.text("mode").value_or("auto");
              StrokeMode mode = StrokeMode::Auto;
              for (std::size_t i = 0; i < kStrokeModeNames.size(); ++i) {
                // The index becomes the enum value, so kStrokeModeNames must follow the order of
                // StrokeMode. The reply below uses the same table the other way round.
                if (kStrokeModeNames[i] == modeName) mode = static_cast<StrokeMode>(i);
              }
              const std::optional<double> taskId = args.number("taskId");
              // A taskId of 0 passes the table's range but is handed on as nothing, just like one
              // left out; only a positive id reaches markStroke.
              const StrokeResult r = gathering.markStroke(
                  kind, {static_cast<std::int32_t>(*args.number("x")), static_cast<std::int32_t>(*args.number("y"))},
                  taskId && *taskId > 0 ? taskId : std::nullopt, mode);
              // The reply carries the mode found in the result, not the one requested. The message
              // looks at changed first, so a stroke that altered nothing reads "unchanged"
              // whatever its mode.
              const std::string_view name = kStrokeModeNames[static_cast<std::size_t>(r.mode)];
              return CommandResult{r.changed ? (r.mode == StrokeMode::Add ? "marked" : "unmarked") : "unchanged",
                                   {{"taskId", r.taskId}},
                                   {{"changed", r.changed}},
                                   {{"mode", std::string(name)}}};
            });
}

}  // namespace kelmarn
