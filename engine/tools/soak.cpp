/*
 * Drives a simulated colony hour by hour with random commands and stops at the first broken rule.
 * runSoak parses the flags, then lets Monkey pick a command each hour, steps the simulation
 * through the hour and hands it to checkColony. Broken rules travel as SoakFailure, a GameError,
 * so a single catch in runSoak turns them and the engine's own errors into the failure report. The
 * last good save and the command log form a pair: the log holds just what was issued since that
 * save, so both must be replaced together or the written script would not fit its save.
 */
#include "engine/tools/soak.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/core/random.h"
#include "engine/navigation/world_surface.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

constexpr double kStepsPerHour = 375;  // 12.5 s of 1/30 s steps
constexpr double kHoursPerDay = 24;
constexpr double kDaysPerYear = 120;
// Mixed into the seed by XOR so that the monkey does not start from the same generator state as
// code seeded with the plain number.
constexpr std::uint32_t kMonkeySalt = 0x4D4F4E4B;
constexpr std::int32_t kNearReach = 12;
constexpr std::int32_t kStandReach = 8;

struct SoakOptions {
  double seed = 0;
  // Length in game days; --years is converted on parsing, so 2 years are stored as 240.
  double days = 0;
  std::optional<std::pair<double, double>> size;
  std::string failSave = "soak-failure-save.json";
  std::string failScript = "soak-failure-script.json";
  // For the tests of the soak itself: at this hour a wall goes up under the first colonist.
  std::optional<double> breakAtHour;
};

class SoakFailure : public GameError {
 public:
  explicit SoakFailure(const std::string& rule) : GameError(rule) {}
};

// Accepts the text only if strtod consumes all of it and the value is finite, so "12x", "inf" and
// an empty string all give nullopt.
std::optional<double> number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Throws GameError on bad flags. runSoak calls it before its try block, so such an error goes to
// the caller and writes no failure files.
SoakOptions parseOptions(const std::vector<std::string>& args) {
  SoakOptions options;
  bool seed = false;
  bool length = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& flag = args[k];
    // Reads ahead without moving k, and throws if the arguments run out. Each branch must advance
    // k itself by the number of values it took, or a value would be read as the next flag.
    const auto value = [&](std::size_t ahead) -> const std::string& {
      if (k + ahead >= args.size()) throw GameError(flag + " needs a value");
      return args[k + ahead];
    };
    if (flag == "--seed") {
      const auto v = number(value(1));
      if (!v) throw GameError("--seed must be a number");
      options.seed = *v;
      seed = true;
      ++k;
    } else if (flag == "--years" || flag == "--days") {
      const auto v = number(value(1));
      if (!v || *v < 0 || *v > 1000) throw GameError(flag + " must be a number from 0 to 1000");
      options.days = flag == "--years" ? *v * kDaysPerYear : *v;
      length = true;
      ++k;
    } else if (flag == "--size") {
      const auto w = number(value(1));
      const auto h = number(value(2));
      if (!w || !h) throw GameError("--size needs a width and a height");
      options.size = {{*w, *h}};
      k += 2;
    } else if (flag == "--break-at-hour") {
      options.breakAtHour = number(value(1));
      if (!options.breakAtHour) throw GameError("--break-at-hour must be a number");
      ++k;
    } else if (flag == "--fail-save") {
      options.failSave = value(1);
      ++k;
    } else if (flag == "--fail-script") {
      options.failScript = value(1);
      ++k;
    } else {
      throw GameError("unknown flag " + flag);
    }
  }
  if (!seed) throw GameError("--seed is required");
  if (!length) throw GameError("--years or --days is required");
  return options;
}

struct LoggedCommand {
  // Simulation clock reading when the command was issued; args below is JSON text, which
  // scriptText pastes in unquoted.
  double t;
  std::string cmd;
  std::string args;
};

// The monkey: its own generator, so the game's draws are the game's alone.
class Monkey {
 public:
  explicit Monkey(double seed) : random_(static_cast<double>(toUint32(seed) ^ kMonkeySalt)) {}

  // One command for this hour: name, arguments, and whether it is meant to be refused.
  struct Pick {
    std::string cmd;
    std::string args;
    bool invalid = false;
  };

  // The order and number of draws decide all later picks, so adding or moving one changes what a
  // given seed replays. The colonist draw and the two tile draws are made even for commands that
  // don't use them.
  Pick pick(Simulation& sim) {
    const Tile home = sim.homePoint();
    const auto near = [&](std::int32_t reach) {
      // With reach 12 the draw is scaled to 0 up to 25, floored to 0..24 and shifted to -12..12
      // around home. The tile is not clipped to the world's bounds.
      const std::int32_t x = home.x + static_cast<std::int32_t>(std::floor(random_.next() * (2 * reach + 1))) - reach;
      const std::int32_t y = home.y + static_cast<std::int32_t>(std::floor(random_.next() * (2 * reach + 1))) - reach;
      return Tile{x, y};
    };
    const auto xy = [](Tile t) { return R"("x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y); };
    // Falls back to id 1 when nobody is left, which also avoids indexing an empty list.
    const double colonistId = sim.colonists().empty() ? 1 : sim.colonists()[static_cast<std::size_t>(
        std::floor(random_.next() * static_cast<double>(sim.colonists().size())))].id;
    // One roll selects the command by cumulative thresholds: below 0.15 is a refused one, 0.15 to
    // 0.3 is setHome, and so on, so a roll of 0.65 gives equipTorch.
    const double roll = random_.next();
    if (roll < 0.15) {
      // Refused: a tile beyond the world, or an id nobody has.
      const double kind = random_.next();
      if (kind < 0.5) return {"setHome", R"({"x":)" + std::to_string(sim.world().width() + 3) + R"(,"y":2})", true};
      return {"equipTorch", R"({"colonistId":987654})", true};
    }
    const Tile t = near(kNearReach);
    if (roll < 0.3) return {"setHome", "{" + xy(t) + "}"};
    if (roll < 0.4) return {"startRally", "{}"};
    if (roll < 0.5) return {"standDown", "{}"};
    if (roll < 0.6) return {"placeCampfire", "{" + xy(t) + R"(,"fuel":12})"};
    if (roll < 0.7) return {"equipTorch", R"({"colonistId":)" + formatJsNumber(colonistId) + "}"};
    if (roll < 0.8) return {"grantFood", R"({"type":"grain","amount":10})"};
    if (roll < 0.9) return {"addTestJobs", R"({"type":"forage","yield":1,"tiles":")" + std::to_string(t.x) + "," + std::to_string(t.y) + R"("})"};
    if (roll < 0.95) return {"spawnWolf", "{" + xy(near(20)) + "}"};
    return {"unequipTorch", R"({"colonistId":)" + formatJsNumber(colonistId) + "}"};
  }

 private:
  SeededRandom random_;
};

// Searches the whole square, 17 by 17 tiles for reach 8, including the centre. Bounds are tested
// before isWalkable, so tiles off the map are skipped. It does not ask whether a path leads there.
bool walkableWithin(const World& world, Tile at, std::int32_t reach) {
  for (std::int32_t y = at.y - reach; y <= at.y + reach; ++y) {
    for (std::int32_t x = at.x - reach; x <= at.x + reach; ++x) {
      if (world.inBounds(x, y) && isWalkable(world, x, y)) return true;
    }
  }
  return false;
}

// The hourly rules. Throws SoakFailure naming the first one broken.
void checkColony(Simulation& sim) {
  // Serializing serves purely as a test here: the text is dropped, and a GameError from it is
  // reported as the finite-number rule.
  try {
    (void)sim.serialize();
  } catch (const GameError& e) {
    throw SoakFailure(std::string("numbers must be finite: ") + e.what());
  }
  for (const Good good : kAllGoods) {
    if (sim.storage().amountOf(good) < 0) throw SoakFailure("stock of " + std::string(goodKey(good)) + " below 0");
  }
  std::set<double> ids;
  for (const Colonist& c : sim.colonists()) {
    for (const Good good : kAllGoods) {
      if (c.carry.amountOf(good) < 0) throw SoakFailure("carry below 0 for colonist " + formatJsNumber(c.id));
    }
    if (!ids.insert(c.id).second) throw SoakFailure("colonist id " + formatJsNumber(c.id) + " repeats");
    const Tile at = c.tile();
    // Being off the map always fails. An unwalkable tile fails only if a walkable one lies within
    // reach, so a colonist with nowhere to stand is tolerated.
    if (!sim.world().inBounds(at.x, at.y) ||
        (!isWalkable(sim.world(), at.x, at.y) && walkableWithin(sim.world(), at, kStandReach))) {
      throw SoakFailure("colonist " + formatJsNumber(c.id) + " stands on an unwalkable tile");
    }
    // Checks the link from colonist to job; the loop over jobs below checks the other way, which
    // catches a claimed job that no colonist holds.
    if (c.jobId) {
      const Job* job = sim.queue().jobById(*c.jobId);
      if (job == nullptr || job->state != JobState::Claimed || job->assignedTo != c.id) {
        throw SoakFailure("colonist " + formatJsNumber(c.id) + " holds a job not claimed by it");
      }
    }
  }
  std::set<double> jobIds;
  for (const Job& job : sim.queue().jobs()) {
    // An id equal to the counter fails too: with nextJobId at 7, the highest id allowed is below
    // 7.
    if (!jobIds.insert(job.id).second || job.id >= sim.queue().nextJobId()) throw SoakFailure("job id " + formatJsNumber(job.id) + " repeats or is not below its counter");
    if (job.state != JobState::Claimed) continue;
    int holders = 0;
    for (const Colonist& c : sim.colonists()) holders += (c.jobId == job.id && job.assignedTo == c.id) ? 1 : 0;
    if (holders != 1) throw SoakFailure("claimed job " + formatJsNumber(job.id) + " is not held by exactly its colonist");
  }
  std::set<double> wolfIds;
  for (const Wolf& w : sim.pack().wolves()) {
    if (!wolfIds.insert(w.id).second || w.id >= sim.pack().nextId()) throw SoakFailure("wolf id " + formatJsNumber(w.id) + " repeats or is not below its counter");
  }
}

// Writes one object per line with a comma after each but the last; an empty log still gives a
// valid empty array.
std::string scriptText(const std::vector<LoggedCommand>& log) {
  std::string text = "[\n";
  for (std::size_t i = 0; i < log.size(); ++i) {
    text += R"(  {"t": )" + formatJsNumber(log[i].t) + R"(, "cmd": ")" + log[i].cmd + R"(", "args": )" + log[i].args + "}";
    text += i + 1 < log.size() ? ",\n" : "\n";
  }
  return text + "]\n";
}

// Takes the seed apart from the options because a restarted colony uses a derived one, while the
// size stays as requested.
std::unique_ptr<Simulation> newSoakGame(double seed, const SoakOptions& options, const RunnerHost& host) {
  NewGameOptions game;
  game.seed = seed;
  if (options.size) {
    game.width = options.size->first;
    game.height = options.size->second;
  }
  return Simulation::newGame(game, host.nowMs);
}

}  // namespace

RunnerResult runSoak(const std::vector<std::string>& args, const RunnerHost& host) {
  const SoakOptions options = parseOptions(args);
  double seed = options.seed;
  auto sim = newSoakGame(seed, options, host);
  // Created once and kept across restarts, so its sequence of picks runs on instead of repeating
  // for each new colony.
  Monkey monkey(options.seed);
  std::string lastGood = sim->serialize();
  std::vector<LoggedCommand> log;
  double restarts = 0;
  double refusals = 0;
  // Rounded to whole hours: 0.5 days are 12 hours, and 0.01 days round to 0, so the loop never
  // runs.
  const double hours = std::round(options.days * kHoursPerDay);
  RunnerResult result;
  // Declared outside the try so that the catch can still report how far the soak got.
  double hour = 0;
  try {
    for (; hour < hours; ++hour) {
      // One step into the hour, so a command never shares its time with the day's save: a run loaded from
      // that save (which skips lines due at its clock) replays it too.
      sim->update(sim->clock().timestep());
      sim->outbox().drain();
      Monkey::Pick pick = monkey.pick(*sim);
      const JsonValue args = parseJson(pick.args);
      if (pick.invalid) {
        // A refusal may come as an "ok":false answer or as a GameError. Either way the serialized
        // game must match this snapshot byte for byte, and since nothing changed, the command is
        // not logged for replay.
        const std::string before = sim->serialize();
        bool refused = false;
        try {
          const std::string answer = sim->runCommand(pick.cmd, args);
          refused = answer.find(R"("ok":false)") != std::string::npos;
        } catch (const GameError&) {
          refused = true;
        }
        sim->outbox().drain();
        if (!refused) throw SoakFailure(pick.cmd + " " + pick.args + " was not refused");
        if (sim->serialize() != before) throw SoakFailure(pick.cmd + " " + pick.args + " was refused but changed the game");
        refusals += 1;
      } else {
        // Logged before it runs, so a command that throws is still in the failure script. The
        // answer to a valid pick is ignored; only an exception ends the soak.
        log.push_back({sim->clock().elapsed(), pick.cmd, pick.args});
        sim->runCommand(pick.cmd, args);
      }
      // Starts at 1 because one step was already taken before the command, leaving 374 to complete
      // the hour.
      for (double step = 1; step < kStepsPerHour; ++step) {
        sim->update(sim->clock().timestep());
        sim->outbox().drain();
      }
      // Placed before checkColony so the same hour's check sees the wall. The hour counts from 0
      // and must match exactly, so 2.5 never triggers; an unset option never equals an hour.
      if (options.breakAtHour == hour && !sim->colonists().empty()) {
        const Tile at = sim->colonists().front().tile();
        sim->world().setStructure(at.x, at.y, StructureKind::Wall);
      }
      checkColony(*sim);
      // True after hours 23, 47 and so on. Coming after checkColony, it only saves states that
      // passed the rules.
      if (std::fmod(hour + 1, kHoursPerDay) == 0) {
        const std::string saved = sim->serialize();
        auto restored = Simulation::restore(saved, host.nowMs);
        // Compared before sim is replaced, so on a mismatch the report still reads the original
        // game and lastGood remains the earlier save.
        if (restored->serialize() != saved) throw SoakFailure("save, restore, save gave different bytes");
        sim = std::move(restored);
        lastGood = saved;
        log.clear();
      }
      if (sim->gameOver()) {
        restarts += 1;
        // For seed 42 the first restart uses 42 * 7919 + 1 = 332599 and the second 332600. The
        // hour count is not reset, so the requested length covers all colonies together.
        seed = std::floor(options.seed * 7919 + restarts);
        sim = newSoakGame(seed, options, host);
        lastGood = sim->serialize();
        log.clear();
      }
    }
  } catch (const GameError& e) {
    const double days = hour / kHoursPerDay;
    result.code = 1;
    // Names the current colony's seed, which differs from the requested one after a restart; the
    // summary line below prints the requested seed.
    result.err = "soak failed: seed=" + formatJsNumber(seed) + " elapsed=" + formatJsNumber(sim->clock().elapsed()) +
                 " day=" + formatJsNumber(sim->day()) + " rule: " + e.what() + "\n";
    std::string error;
    // If the save cannot be written, the script is not attempted. The result code stays 1 in both
    // cases.
    if (!host.writeFile(options.failSave, lastGood, error) || !host.writeFile(options.failScript, scriptText(log), error)) {
      result.err += "cannot write the failure files: " + error + "\n";
    }
    result.out = "soak seed=" + formatJsNumber(options.seed) + " days=" + formatJsNumber(days) + " failures=1 restarts=" +
                 formatJsNumber(restarts) + " refusals=" + formatJsNumber(refusals) + "\n";
    return result;
  }
  result.out = "soak seed=" + formatJsNumber(options.seed) + " days=" + formatJsNumber(hours / kHoursPerDay) +
               " failures=0 restarts=" + formatJsNumber(restarts) + " refusals=" + formatJsNumber(refusals) + "\n";
  return result;
}

}  // namespace kelmarn
