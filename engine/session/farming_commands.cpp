/*
 * Registers the farming commands; each handler turns its arguments into a call on Farming or the
 * job queue and reports the outcome as a CommandResult with an "ok" flag. Handlers copy the parts,
 * but farming and queue inside them are references, so both objects must outlive the table.
 * Failures found here come back as ok false with a message rather than as exceptions.
 */
#include "engine/session/farming_commands.h"

#include <string>

#include "engine/core/js_math.h"
#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

CommandResult answer(std::string message, bool ok, std::vector<std::pair<std::string, double>> numbers = {}) {
  return CommandResult{std::move(message), std::move(numbers), {{"ok", ok}}};
}

// The argument is dereferenced without a test, so use this only for required parameters. Optional
// ones, such as growth, are read directly from args.
std::int32_t intArg(const CommandArgs& args, std::string_view name) {
  return static_cast<std::int32_t>(*args.number(name));
}

// "x,y" with whole numbers of at most six digits, or nothing.
std::optional<Tile> parseAnchor(std::string_view text) {
  // The split is at the first comma. A second one lands in the y part and fails the digit test, so
  // "1,2,3" is refused.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits, std::int32_t& out) {
    // Six digits give at most 999999, so the sum below cannot overflow 32 bits. The empty test
    // refuses "5," and ",5".
    if (digits.empty() || digits.size() > 6) return false;
    out = 0;
    for (const char ch : digits) {
      if (ch < '0' || ch > '9') return false;
      out = out * 10 + (ch - '0');
    }
    return true;
  };
  Tile t{0, 0};
  if (!number(text.substr(0, comma), t.x) || !number(text.substr(comma + 1), t.y)) return std::nullopt;
  return t;
}

// Fifteen digits stay below 2^53, so the double holds each accepted id exactly. Empty text is
// refused instead of being read as task 0.
std::optional<double> parseTaskId(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  double id = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    id = id * 10 + (ch - '0');
  }
  return id;
}

}  // namespace

void addFarmingCommands(CommandTable& table, FarmingParts p) {
  // The range bounds the argument only, not the map: a world 64 tiles wide still gets x values up
  // to 4095 here.
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  // Built from the table that cancelGroup and plotAt also use, so the accepted order names cannot
  // drift from the reported ones.
  const std::vector<std::string_view> orders(kPlotOrderNames.begin(), kPlotOrderNames.end());

  table.add({"farmPreview", "the anchor a plot placed at a tile snaps to, and whether it may be placed there", {x, y}},
            [p](const CommandArgs& args) {
              const FarmPreview preview = p.farming.preview(intArg(args, "x"), intArg(args, "y"), p.isBlocked);
              // The anchor is returned whether or not the plot fits, and may differ from the tile
              // asked for: at the anchor of an existing plot with x 20 it snaps to x 16.
              return answer(preview.ok ? "plot fits" : "plot does not fit", preview.ok,
                            {{"x", preview.anchor.x}, {"y", preview.anchor.y}});
            });
  table.add({"placeFarm", "place a 4 × 4 farm plot with its top-left tile at a tile; a colonist tills it", {x, y}},
            [p](const CommandArgs& args) {
              const Plot* plot = p.farming.placeFarm(intArg(args, "x"), intArg(args, "y"), p.isBlocked);
              return answer(plot != nullptr ? "plot placed" : "plot does not fit", plot != nullptr);
            });
  table.add({"placeTilledFarm",
             "developer: a 4 × 4 plot tilled at once with its top-left tile at a tile; with growth 0 … 1 sown and "
             "grown that far, with withered a crop lost to frost",
             {x, y, {.name = "growth", .kind = ParamKind::Number, .required = false, .min = 0, .max = 1},
              {.name = "withered", .kind = ParamKind::Boolean, .required = false}}},
            [p](const CommandArgs& args) {
              // Growth is passed on as an optional because a missing value differs from 0: without
              // it the plot is only tilled, with 0 it is sown but has not grown.
              const Plot* plot = p.farming.placeTilledFarm(intArg(args, "x"), intArg(args, "y"), p.isBlocked,
                                                           args.number("growth"), args.flag("withered").value_or(false));
              return answer(plot != nullptr ? "plot tilled" : "plot does not fit", plot != nullptr);
            });
  table.add({"setPlotOrder", "give the plot covering a tile a standing order: sow, harvest or clear",
             {x, y, {.name = "order", .kind = ParamKind::String, .choices = orders}}},
            [p](const CommandArgs& args) {
              // Dereferencing the parsed order relies on the choices list above, which has names
              // such as "plough" refused with a CommandError.
              const bool ok =
                  p.farming.setPlotOrder(intArg(args, "x"), intArg(args, "y"), *plotOrderFromName(*args.text("order")));
              return answer(ok ? "order given" : "no plot there", ok);
            });
  table.add({"cancelGroup",
             "cancel a work group: a planned plot \"farm:x,y\", a farm order \"sow:all\", \"harvest:all\", "
             "\"clear:all\", a building group \"build:x,y\" or \"build:group:N\", or a task id",
             {{.name = "id", .kind = ParamKind::String}}},
            [p](const CommandArgs& args) {
              const std::string id = *args.text("id");
              // Every id with this prefix is answered in this branch. A malformed anchor such as
              // "farm:9999999,1" therefore reports no planned plot and never reaches the later
              // forms.
              if (id.rfind("farm:", 0) == 0) {
                const std::optional<Tile> anchor = parseAnchor(std::string_view(id).substr(5));
                const bool ok = anchor && p.farming.cancelFarm(anchor->x, anchor->y);
                return answer(ok ? "plot cancelled" : "no planned plot there", ok);
              }
              // The index is cast to PlotOrder, so kPlotOrderNames must keep the order of the
              // enum.
              for (std::size_t i = 0; i < kPlotOrderNames.size(); ++i) {
                if (id == std::string(kPlotOrderNames[i]) + ":all") {
                  const double cleared = p.farming.cancelOrders(static_cast<PlotOrder>(i));
                  // A known order that no plot carries still ends the search here, with cleared 0
                  // and ok false.
                  return answer("orders cancelled on " + formatJsNumber(cleared) + " plots", cleared > 0,
                                {{"cleared", cleared}});
                }
              }
              // The function may be unset, and calling an empty std::function throws. An empty
              // result means the id is not a building group and falls through to the task id;
              // false means it is one, but nothing was cancelled.
              if (p.cancelOther) {
                if (const std::optional<bool> other = p.cancelOther(id)) {
                  return answer(*other ? "blueprints cancelled" : "no such building group", *other);
                }
              }
              const std::optional<double> taskId = parseTaskId(id);
              const bool ok = taskId && p.queue.removeTask(*taskId);
              return answer(ok ? "task cancelled" : "no such group", ok);
            });
  table.add({"plotAt", "the farm plot covering a tile: anchor, state, stage, growth, order and harvest", {x, y}},
            [p](const CommandArgs& args) {
              const Plot* plot = p.farming.plotAt(intArg(args, "x"), intArg(args, "y"));
              if (plot == nullptr) return answer("no plot there", false);
              // Success needs text fields as well, so the result is built here instead of through
              // answer. The numbers cannot be empty, so -1 marks a missing harvest or thatch
              // figure and keeps it apart from a real 0.
              CommandResult r{std::string(kPlotStateNames[static_cast<std::size_t>(plot->state)]),
                              {{"x", plot->x},
                               {"y", plot->y},
                               {"stage", plot->stage},
                               {"growth", plot->growth},
                               {"pendingHarvest", plot->pendingHarvest.value_or(-1)},
                               {"harvestTotal", plot->harvestTotal.value_or(-1)},
                               {"pendingThatch", plot->pendingThatch.value_or(-1)}},
                              {{"ok", true}},
                              {{"state", std::string(kPlotStateNames[static_cast<std::size_t>(plot->state)])},
                               {"order", plot->order ? std::string(kPlotOrderNames[static_cast<std::size_t>(*plot->order)])
                                                     : std::string()}}};
              return r;
            });
}

}  // namespace kelmarn
