/*
 * Registers the commands for the home flag, the rally, wolves and newcomers in the command table.
 * Each handler acts on the captured simulation at once and replies through answer, which joins a
 * message, named numbers and the ok flag. Map and walkability checks wait until a handler runs,
 * because the declared parameter ranges are fixed and know nothing of the current map.
 */
#include "engine/session/threat_commands.h"

#include "engine/navigation/world_surface.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

CommandResult answer(std::string message, bool ok, std::vector<std::pair<std::string, double>> numbers = {}) {
  return CommandResult{std::move(message), std::move(numbers), {{"ok", ok}}};
}

}  // namespace

// The handlers hold sim by reference, so the simulation must still exist whenever one of these
// commands is run.
void addThreatCommands(CommandTable& table, Simulation& sim) {
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam optionalX{.name = "x", .kind = ParamKind::Integer, .required = false, .min = 0, .max = 4095};
  const CommandParam optionalY{.name = "y", .kind = ParamKind::Integer, .required = false, .min = 0, .max = 4095};

  table.add({"setHome", "move the home flag to a walkable tile", {x, y}}, [&sim](const CommandArgs& args) {
    if (!sim.setHome(*args.number("x"), *args.number("y"))) return answer("the flag needs a walkable tile", false);
    const Tile at = sim.homePoint();
    return answer("flag moved", true, {{"x", at.x}, {"y", at.y}});
  });
  table.add({"startRally", "call every colonist to the home flag for 45 s", {}}, [&sim](const CommandArgs&) {
    sim.startRally();
    return answer("rally called", true, {{"rallyRemaining", sim.homeFlag().rallyRemaining()}});
  });
  table.add({"standDown", "end the rally", {}}, [&sim](const CommandArgs&) {
    sim.standDown();
    return answer("stood down", true);
  });
  table.add({"spawnWolf", "developer: a hunting wolf on a walkable tile (the first colonist's without one)",
             {optionalX, optionalY}},
            [&sim](const CommandArgs& args) {
              Tile at{};
              // A tile counts as given only when both coordinates are present; with just one, the
              // first colonist's tile is used instead.
              if (args.number("x") && args.number("y")) {
                at = {static_cast<std::int32_t>(*args.number("x")), static_cast<std::int32_t>(*args.number("y"))};
              } else if (!sim.colonists().empty()) {
                at = sim.colonists().front().tile();
              } else {
                return answer("no tile and no colonist to start from", false);
              }
              // The parameter range reaches 4095 whatever the map's size: on a 64 × 64 map x = 200
              // gets this far and is refused here. Bounds come first, so isWalkable is asked only
              // about tiles on the map.
              if (!sim.world().inBounds(at.x, at.y) || !isWalkable(sim.world(), at.x, at.y)) {
                return answer("a wolf needs a walkable tile", false);
              }
              const Wolf& wolf = sim.spawnWolfAt(at.x, at.y);
              return answer("wolf spawned", true, {{"wolfId", wolf.id}});
            });
  table.add({"clearWolves", "developer: send every wolf away and forget a rolled spawn", {}}, [&sim](const CommandArgs&) {
    // Counted before sendAway, so the answer gives the wolves present when the command arrived.
    const double count = static_cast<double>(sim.pack().wolves().size());
    sim.pack().sendAway();
    return answer("wolves sent away", true, {{"count", count}});
  });
  table.add({"spawnReinforcement", "developer: a newcomer from the Crown, now", {}}, [&sim](const CommandArgs&) {
    if (!sim.spawnNewcomer()) return answer("no entry tile on the edge", false);
    // Reads the id from the end of the list, which relies on spawnNewcomer appending the newcomer
    // there.
    return answer("a newcomer is on the way", true, {{"colonistId", sim.colonists().back().id}});
  });
}

}  // namespace kelmarn
