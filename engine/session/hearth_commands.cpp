/*
 * Registers the commands for fires, torches, beds and colonist meters. A handler looks up the
 * object its id names, lets the system that owns it do the work, and wraps the outcome with
 * answer. Placement commands pass the tile straight on and read a null pointer as a refusal. The
 * handlers dereference required arguments unchecked, so a parameter's declaration and the code
 * that reads it must change together. They keep no state of their own.
 */
#include "engine/session/hearth_commands.h"

#include <algorithm>
#include <string>

#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

// Builds every reply in this file, so that each carries an ok flag beside its message. Numbers are
// optional and come out between the two, as in "campfire placed", fireId 1, fuel 24, ok true.
CommandResult answer(std::string message, bool ok, std::vector<std::pair<std::string, double>> numbers = {}) {
  return CommandResult{std::move(message), std::move(numbers), {{"ok", ok}}};
}

std::int32_t intArg(const CommandArgs& args, std::string_view name) {
  return static_cast<std::int32_t>(*args.number(name));
}

// A linear search that returns a pointer into the vector, or null for an unknown id. The pointer
// holds only until the vector grows or loses an element, so the handlers use it at once and don't
// store it.
Colonist* colonistById(std::vector<Colonist>& colonists, double id) {
  for (Colonist& c : colonists) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Shared by the facing and face parameters. Each name must be one that facingFromName knows,
// because the handlers dereference its result without a check.
const std::vector<std::string_view> kSides = {"n", "e", "s", "w"};

}  // namespace

// The parts come by value, and each lambda captures its own copy of that bundle of references. The
// copy outlives this call, but the world, colonists and systems behind it must outlive the table.
void addHearthCommands(CommandTable& table, HearthParts p) {
  const CommandParam x{.name = "x", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  const CommandParam y{.name = "y", .kind = ParamKind::Integer, .min = 0, .max = 4095};
  // The upper bound is 2^53 - 1: up to there a double holds each whole number exactly, so
  // comparing ids with == is reliable.
  const CommandParam id{.name = "id", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0};
  const CommandParam colonistId{.name = "colonistId", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0};
  const CommandParam bedId{.name = "bedId", .kind = ParamKind::Integer, .min = 0, .max = 9007199254740991.0};

  table.add({"setKeepStocked", "let haulers keep a fire or a wall torch stocked with wood, or not",
             {{.name = "kind", .kind = ParamKind::String, .choices = {"fire", "torch"}}, id,
              {.name = "on", .kind = ParamKind::Boolean}}},
            [p](const CommandArgs& args) {
              const bool on = *args.flag("on");
              // The declared choices are fire and torch, so the else branch can only mean torch. A
              // third kind would need its own branch here.
              if (*args.text("kind") == "fire") {
                Fire* fire = p.fires.fireById(*args.number("id"));
                if (fire == nullptr) return answer("no such fire", false);
                p.fires.setKeepStocked(*fire, on);
              } else {
                Torch* torch = p.torches.torchById(*args.number("id"));
                if (torch == nullptr) return answer("no such torch", false);
                p.torches.setKeepStocked(*torch, on);
              }
              return answer(on ? "kept stocked" : "not kept stocked", true);
            });
  table.add({"equipTorch", "give a colonist a torch to carry (1 wood and 1 timber from storage)", {colonistId}},
            [p](const CommandArgs& args) {
              Colonist* c = colonistById(p.colonists, *args.number("colonistId"));
              if (c == nullptr) return answer("no such colonist", false);
              if (!p.stocking.equipTorch(*c)) return answer("a torch needs 1 wood and 1 timber in storage", false);
              // The carried torch is looked up again just to report its id; the dereference relies
              // on equipTorch having succeeded on the line before.
              return answer("torch equipped", true, {{"torchId", p.torches.carriedTorchFor(c->id)->id}});
            });
  table.add({"unequipTorch", "take a colonist's torch away", {colonistId}}, [p](const CommandArgs& args) {
    Colonist* c = colonistById(p.colonists, *args.number("colonistId"));
    if (c == nullptr) return answer("no such colonist", false);
    p.stocking.unequipTorch(*c);
    // Answers ok for any known colonist, whether or not a torch was in hand.
    return answer("torch put away", true);
  });
  table.add({"assignBed", "make a bed a colonist's own", {bedId, colonistId}}, [p](const CommandArgs& args) {
    Bed* bed = p.beds.bedById(*args.number("bedId"));
    if (bed == nullptr) return answer("no such bed", false);
    // Both ids are checked before assign runs, so an unknown colonist leaves the bed's present
    // owner in place.
    if (colonistById(p.colonists, *args.number("colonistId")) == nullptr) return answer("no such colonist", false);
    p.beds.assign(*bed, *args.number("colonistId"));
    return answer("bed assigned", true);
  });
  table.add({"unassignBed", "make a bed nobody's own", {bedId}}, [p](const CommandArgs& args) {
    Bed* bed = p.beds.bedById(*args.number("bedId"));
    if (bed == nullptr) return answer("no such bed", false);
    p.beds.unassign(*bed);
    return answer("bed unassigned", true);
  });
  table.add({"placeCampfire", "developer: a finished campfire on a walkable tile",
             {x, y, {.name = "fuel", .kind = ParamKind::Number, .required = false, .min = 0, .max = kFireCapacity}}},
            [p](const CommandArgs& args) {
              // Without a fuel argument the fire starts full, at kFireCapacity.
              const Fire* fire = p.fires.placeFire(intArg(args, "x"), intArg(args, "y"), args.number("fuel").value_or(kFireCapacity));
              if (fire == nullptr) return answer("no campfire fits there", false);
              return answer("campfire placed", true, {{"fireId", fire->id}, {"fuel", fire->fuel}});
            });
  table.add({"placeFireplace", "developer: a finished fireplace against a wall at a tile", {x, y}},
            [p](const CommandArgs& args) {
              const Fire* fire = p.fires.placeFireplace({intArg(args, "x"), intArg(args, "y")});
              if (fire == nullptr) return answer("no fireplace fits there", false);
              // Reports the tile stored in the placed fire, not the arguments.
              return answer("fireplace placed", true, {{"fireId", fire->id}, {"x", fire->at.x}, {"y", fire->at.y}});
            });
  table.add({"placeBed", "developer: a finished bed from its corner tile",
             {x, y, {.name = "facing", .kind = ParamKind::String, .required = false, .choices = kSides}}},
            [p](const CommandArgs& args) {
              // A missing facing means north. The declared choices keep other words from reaching
              // the dereference.
              const Facing facing = *facingFromName(args.text("facing").value_or("n"));
              const Bed* bed = p.beds.placeBed(intArg(args, "x"), intArg(args, "y"), facing);
              if (bed == nullptr) return answer("no bed fits there", false);
              return answer("bed placed", true, {{"bedId", bed->id}});
            });
  table.add({"placeWallTorch", "developer: a wall torch on a wall tile, facing a side",
             {x, y, {.name = "face", .kind = ParamKind::String, .choices = kSides}}},
            [p](const CommandArgs& args) {
              const Torch* torch = p.torches.placeWallTorch(intArg(args, "x"), intArg(args, "y"), *facingFromName(*args.text("face")));
              if (torch == nullptr) return answer("no wall torch fits there", false);
              return answer("wall torch placed", true, {{"torchId", torch->id}});
            });
  table.add({"setStat", "developer: set a colonist's hunger, cold, tiredness or health",
             {id, {.name = "stat", .kind = ParamKind::String, .choices = {"hunger", "cold", "tiredness", "health"}},
              {.name = "n", .kind = ParamKind::Number, .min = -1e9, .max = 1e9}}},
            [p](const CommandArgs& args) {
              Colonist* c = colonistById(p.colonists, *args.number("id"));
              if (c == nullptr) return answer("no such colonist", false);
              const std::string stat = *args.text("stat");
              const double n = *args.number("n");
              // Hunger and cold have no top; tiredness and health lie within 0 … 100.
              double& meter = stat == "hunger" ? c->hunger : stat == "cold" ? c->cold : stat == "tiredness" ? c->tiredness : c->health;
              // The meter is a reference into the colonist, so this assignment is the change
              // itself. Hunger -4 is stored as 0 and health 250 as 100, and the answer gives the
              // stored value, not the one asked for.
              meter = stat == "hunger" || stat == "cold" ? std::max(0.0, n) : std::clamp(n, 0.0, 100.0);
              return answer(stat + " set to " + formatJsNumber(meter), true, {{"value", meter}});
            });
}

}  // namespace kelmarn
