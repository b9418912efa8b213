/*
 * Runs the game simulation from a command line and reports the outcome as text and an exit code. A
 * run reads its flags, creates or restores a simulation, checks the whole script against it, then
 * alternates due commands with fixed time steps before it serializes the result. Files and the
 * wall clock are reached through the host passed in, so the same code works over a disk or over
 * memory. Refusals travel as GameError and become code 1 with a message at the entry point, except
 * that check-save prints its verdict on a readable file as normal output.
 */
#include "engine/tools/headless_runner.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"
#include "engine/session/simulation.h"
#include "engine/tools/soak.h"

namespace kelmarn {
namespace {

constexpr std::string_view kUsage =
    "usage: kelmarn-sim run (--seed N | --load FILE) --days D [--size W H] [--script FILE.json] [--save FILE]\n"
    "       kelmarn-sim check-save FILE\n"
    "       kelmarn-sim soak --seed N (--years Y | --days D) [--size W H] [--fail-save FILE] [--fail-script FILE]\n";

// Refused input: the message goes to the error output and the run ends with code 1.
class RunRefused : public GameError {
 public:
  explicit RunRefused(const std::string& message) : GameError(message) {}
};

// An empty path stands for a flag that was not given. Days need their own marker, because 0 is a
// valid length: such a run makes no steps but still runs due script lines and can save.
struct RunOptions {
  std::optional<double> seed;
  double days = 0;
  bool haveDays = false;
  std::optional<std::pair<double, double>> size;
  std::string scriptPath;
  std::string savePath;
  std::string loadPath;
};

// A number written the way the flags take them: decimal text, nothing after it.
std::optional<double> parseNumber(const std::string& text) {
  // strtod reads nothing from an empty text and leaves end at its start, which is also its end, so
  // without this line the empty text would pass as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Text left over, as in "12x", is refused, and so are "inf", "nan" and numbers too large for a
  // double, such as 1e999.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct ScriptLine {
  double t;
  std::string cmd;
  JsonValue args;
};

std::string readOrRefuse(const RunnerHost& host, const std::string& path, std::string_view what) {
  std::string error;
  std::optional<std::string> text = host.readFile(path, error);
  if (!text) throw RunRefused("cannot read " + std::string(what) + " " + path + ": " + error);
  return std::move(*text);
}

// Every line is checked before the run starts: its time, its command and its arguments.
std::vector<ScriptLine> readScript(const std::string& text, const Simulation& checker) {
  JsonValue parsed;
  try {
    parsed = parseJson(text);
  } catch (const GameError& e) {
    throw RunRefused(std::string("script: ") + e.what());
  }
  if (!parsed.isArray()) throw RunRefused("script: must be a list of {t, cmd, args} lines");
  std::vector<ScriptLine> lines;
  // Lets the first line have any finite time. Later lines may share a time with the one before and
  // then run in file order.
  double previous = -kInfinity;
  for (std::size_t i = 0; i < parsed.items().size(); ++i) {
    const std::string where = "script line " + std::to_string(i) + ": ";
    const JsonValue& line = parsed.items()[i];
    if (!line.isObject()) throw RunRefused(where + "must be an object {t, cmd, args}");
    // An unknown field is refused rather than ignored, so a misspelt "args" cannot quietly run a
    // command without its arguments.
    for (const auto& [key, value] : line.members()) {
      if (key != "t" && key != "cmd" && key != "args") throw RunRefused(where + "unknown field \"" + key + "\"");
    }
    const JsonValue* t = line.find("t");
    const JsonValue* cmd = line.find("cmd");
    const JsonValue* args = line.find("args");
    if (t == nullptr || !t->isNumber() || !std::isfinite(t->number())) throw RunRefused(where + "t must be a number of game seconds");
    if (t->number() < previous) throw RunRefused(where + "t must not be earlier than the line before");
    if (cmd == nullptr || !cmd->isString()) throw RunRefused(where + "cmd must be a command name");
    if (args != nullptr && !args->isObject() && !args->isNull()) throw RunRefused(where + "args must be an object");
    const JsonValue given = args != nullptr ? *args : JsonValue::makeObject({});
    try {
      // The checker is const, so this tries the command without running it. The check sees the
      // simulation as it is at the start, so a command can still be refused later when it runs.
      checker.checkCommand(cmd->string(), given);
    } catch (const GameError& e) {
      throw RunRefused(where + e.what());
    }
    previous = t->number();
    lines.push_back({t->number(), cmd->string(), given});
  }
  return lines;
}

RunOptions parseRunOptions(const std::vector<std::string>& args) {
  RunOptions options;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& flag = args[k];
    // Reads relative to the current k, so a branch must fetch its values before it moves k on.
    // Whatever follows the flag is taken as its value, even if it looks like another flag.
    const auto value = [&](std::size_t ahead) -> const std::string& {
      if (k + ahead >= args.size()) throw RunRefused(flag + " needs a value");
      return args[k + ahead];
    };
    if (flag == "--seed") {
      options.seed = parseNumber(value(1));
      if (!options.seed) throw RunRefused("--seed must be a number");
      ++k;
    } else if (flag == "--days") {
      const auto days = parseNumber(value(1));
      if (!days || *days < 0 || *days > 1e6) throw RunRefused("--days must be a number from 0 to 1000000");
      options.days = *days;
      options.haveDays = true;
      ++k;
    } else if (flag == "--size") {
      const auto w = parseNumber(value(1));
      const auto h = parseNumber(value(2));
      if (!w || !h) throw RunRefused("--size needs a width and a height");
      options.size = {{*w, *h}};
      // Skips both values; the loop's own step then moves past the flag itself.
      k += 2;
    } else if (flag == "--script") {
      options.scriptPath = value(1);
      ++k;
    } else if (flag == "--save") {
      options.savePath = value(1);
      ++k;
    } else if (flag == "--load") {
      options.loadPath = value(1);
      ++k;
    } else {
      throw RunRefused("unknown flag " + flag);
    }
  }
  // Rules between flags are checked only after all flags are read, so their order on the command
  // line does not matter.
  if (!options.haveDays) throw RunRefused("--days is required");
  if (options.loadPath.empty() && !options.seed) throw RunRefused("--seed is required unless --load is given");
  if (!options.loadPath.empty() && options.seed) throw RunRefused("--seed and --load cannot be combined: a save carries its own seed");
  if (!options.loadPath.empty() && options.size) throw RunRefused("--size and --load cannot be combined: a save carries its own world");
  return options;
}

RunnerResult run(const std::vector<std::string>& args, const RunnerHost& host) {
  const RunOptions options = parseRunOptions(args);
  std::unique_ptr<Simulation> simulation;
  if (!options.loadPath.empty()) {
    const std::string save = readOrRefuse(host, options.loadPath, "save");
    try {
      simulation = Simulation::restore(save, host.nowMs);
    } catch (const GameError& e) {
      throw RunRefused(options.loadPath + ": " + e.what());
    }
  } else {
    // The seed is present here: the option check has already refused a run with neither a seed nor
    // a save.
    NewGameOptions game{.seed = *options.seed};
    if (options.size) {
      game.width = options.size->first;
      game.height = options.size->second;
    }
    simulation = Simulation::newGame(game, host.nowMs);
  }

  std::vector<ScriptLine> script;
  if (!options.scriptPath.empty()) script = readScript(readOrRefuse(host, options.scriptPath, "script"), *simulation);
  // A chained run never repeats a command: lines already due at the loaded clock ran in the run that saved.
  std::size_t next = 0;
  if (!options.loadPath.empty()) {
    while (next < script.size() && script[next].t <= simulation->clock().elapsed()) ++next;
  }
  const auto runDueLines = [&] {
    // Several lines can fall due within one step and run in file order. The index moves on only
    // after a command succeeds, so a refusal names the line that failed.
    while (next < script.size() && simulation->clock().elapsed() >= script[next].t) {
      const ScriptLine& line = script[next];
      try {
        simulation->runCommand(line.cmd, line.args);
      } catch (const GameError& e) {
        throw RunRefused("script line " + std::to_string(next) + " at t=" + formatJsNumber(line.t) + ": " + e.what());
      }
      ++next;
    }
    // Nothing reads the page's events here; they would only pile up.
    simulation->outbox().drain();
  };

  // Rounded to whole steps, so 0.4 days make 3600. The count is a double because a million days
  // make 9e9 steps, too many for a 32-bit integer but still exact in a double.
  const double steps = jsRound(options.days * kStepsPerDay);
  const double timestep = simulation->clock().timestep();
  const double start = host.nowMs();
  for (double step = 0; step < steps; ++step) {
    // Commands run before the step, so a line due at the current clock already affects the update
    // that follows.
    runDueLines();
    simulation->update(timestep);
  }
  // Runs what fell due with the last step before the save is taken. A run continued from that save
  // skips lines whose time is at or before its clock, so without this call they would run in
  // neither.
  runDueLines();
  const double ms = host.nowMs() - start;

  // Serialized even when no save was asked for, because the printed hash is taken from this text.
  // The file gets the same text, so hash and file belong together.
  const std::string save = simulation->serialize();
  if (!options.savePath.empty()) {
    std::string error;
    if (!host.writeFile(options.savePath, save, error)) throw RunRefused("cannot write save " + options.savePath + ": " + error);
  }

  RunnerResult result;
  result.out = "day=" + formatJsNumber(simulation->day()) + " steps=" + formatJsNumber(steps) +
               " snapshot=" + fnv1a64Hex(save) + " ms=" + formatJsNumber(std::floor(ms)) + "\n";
  std::string summary;
  for (const auto& [key, value] : simulation->summaryFields()) {
    if (!summary.empty()) summary += ' ';
    summary += key + "=" + value;
  }
  result.out += summary + "\n";
  return result;
}

RunnerResult checkSave(const std::vector<std::string>& args, const RunnerHost& host) {
  if (args.size() != 1) throw RunRefused("check-save needs one file");
  const std::string text = readOrRefuse(host, args[0], "save");
  RunnerResult result;
  JsonValue parsed;
  try {
    parsed = parseJson(text);
  } catch (const GameError& e) {
    // Broken JSON is an answer to the question asked, so it goes to the normal output with code 1.
    // A file that cannot be read throws instead and ends up on the error output.
    result.code = 1;
    result.out = std::string("refused: ") + e.what() + "\n";
    return result;
  }
  const MigrationReport report = describeMigration(parsed);
  const std::string version = report.version ? formatJsNumber(*report.version) : "none";
  if (!report.loadable) {
    result.code = 1;
    result.out = "version=" + version + " refused: " + report.message + "\n";
    return result;
  }
  // Migration alone would accept a save whose records are spoilt; restoring it whole tells.
  try {
    // The restored simulation is dropped at once; all that counts is whether building it throws.
    Simulation::restore(text, host.nowMs);
  } catch (const GameError& e) {
    result.code = 1;
    result.out = "version=" + version + " refused: " + e.what() + "\n";
    return result;
  }
  result.out = "version=" + version + " " + report.message + "\n";
  return result;
}

}  // namespace

RunnerResult runHeadless(const std::vector<std::string>& args, const RunnerHost& host) {
  RunnerResult result;
  // A missing or unknown command gets the usage text and code 2, apart from the code 1 of refused
  // input.
  if (args.empty() || (args[0] != "run" && args[0] != "check-save" && args[0] != "soak")) {
    result.code = 2;
    result.err = std::string(kUsage);
    return result;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (args[0] == "soak") return runSoak(rest, host);
    return args[0] == "run" ? run(rest, host) : checkSave(rest, host);
  } catch (const GameError& e) {
    // Catches refusals from this file as well as any GameError the simulation or the soak lets
    // through. Other exceptions pass on to the caller.
    result.code = 1;
    result.err = "kelmarn-sim: " + std::string(e.what()) + "\n";
    return result;
  }
}

}  // namespace kelmarn
