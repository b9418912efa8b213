#include "engine/tools/headless_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kelmarn {
namespace {

// Files in memory and a clock that never moves, so whole outputs compare.
struct MemoryHost {
  std::map<std::string, std::string> files;

  RunnerHost host() {
    RunnerHost h;
    h.readFile = [this](const std::string& path, std::string& error) -> std::optional<std::string> {
      const auto it = files.find(path);
      if (it == files.end()) {
        error = "missing";
        return std::nullopt;
      }
      return it->second;
    };
    h.writeFile = [this](const std::string& path, const std::string& text, std::string&) {
      files[path] = text;
      return true;
    };
    h.nowMs = [] { return 0.0; };
    return h;
  }

  RunnerResult run(const std::vector<std::string>& args) { return runHeadless(args, host()); }
};

// Jumps on both sides of the chaining point. From 60 s: evening's middle (225 s); at 300 s the next
// morning's middle (315 s); the first run saves at 390 s; the second run jumps to summer day 3 at 500 s
// and to day 9 of summer five seconds later.
constexpr const char* kScript = R"([
  {"t": 60, "cmd": "time", "args": {"phase": "evening"}},
  {"t": 300, "cmd": "time", "args": {"phase": "morning"}},
  {"t": 500, "cmd": "season", "args": {"season": "summer", "dayInSeason": 3}},
  {"t": 9805, "cmd": "day", "args": {"day": 9}}
])";

std::string formatRest(double days) {
  std::ostringstream text;
  text << days;
  return text.str();
}

std::string firstLine(const std::string& out) { return out.substr(0, out.find('\n')); }

TEST(HeadlessRunner, ChainedRunsEqualTheStraightRun) {
  MemoryHost files;
  files.files["script.json"] = kScript;
  const RunnerResult straight = files.run({"run", "--seed", "12345", "--size", "40", "40", "--days", "0.9", "--script", "script.json"});
  ASSERT_EQ(straight.code, 0) << straight.err;
  const RunnerResult first = files.run(
      {"run", "--seed", "12345", "--size", "40", "40", "--days", "0.5", "--script", "script.json", "--save", "a.json"});
  ASSERT_EQ(first.code, 0) << first.err;
  const RunnerResult second = files.run({"run", "--load", "a.json", "--days", "0.4", "--script", "script.json"});
  ASSERT_EQ(second.code, 0) << second.err;
  // Same clock, same save: only the step count of the run itself differs.
  EXPECT_EQ(firstLine(straight.out), firstLine(second.out).replace(firstLine(second.out).find("steps=3600"), 10, "steps=8100"));
  EXPECT_EQ(straight.out.substr(straight.out.find('\n')), second.out.substr(second.out.find('\n')));
  EXPECT_NE(straight.out.find("season=summer dayInSeason=9"), std::string::npos) << straight.out;
  EXPECT_EQ(straight.out.rfind("day=39 steps=8100 snapshot=", 0), 0u) << straight.out;
}

std::string scenarioText(const std::string& name) {
  const std::string file = __FILE__;
  std::ifstream in(file.substr(0, file.rfind('/')) + "/scenarios/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string snapshotHex(const std::string& out) {
  const std::size_t at = out.find("snapshot=");
  return at == std::string::npos ? std::string() : out.substr(at + 9, 16);
}

// Colonists chop, mine and fish by the player's marks and cut stone into blocks; saves at several points
// each continue to the straight run's bytes.
TEST(HeadlessRunner, GatheringScenarioContinuesFromAnySave) {
  MemoryHost files;
  files.files["gather.json"] = scenarioText("gather.json");
  ASSERT_FALSE(files.files["gather.json"].empty());
  const RunnerResult straight =
      files.run({"run", "--seed", "12345", "--days", "2", "--script", "gather.json", "--save", "end.json"});
  ASSERT_EQ(straight.code, 0) << straight.err;
  EXPECT_NE(straight.out.find(" gathered="), std::string::npos) << straight.out;
  const auto field = [&](const std::string& key) {
    const std::size_t at = straight.out.find(" " + key + "=");
    return std::stod(straight.out.substr(at + key.size() + 2));
  };
  EXPECT_GT(field("gathered"), 0) << straight.out;
  EXPECT_GT(field("jobsDone"), 4) << straight.out;
  // The two stone blocks ordered from granted stone are made and stored.
  EXPECT_EQ(field("blocks"), 2) << straight.out;
  // The plot placed on the first morning is tilled and sown by day 2 (the crafting orders share the
  // colonists' time; the starting axes and pickaxes speed the chopping and digging).
  EXPECT_NE(straight.out.find(" plots=1/1 "), std::string::npos) << straight.out;
  EXPECT_NE(files.files["end.json"].find(R"("plots":[{"x":527,"y":552,"span":4,"state":"growing")"), std::string::npos);
  // Every starting tool was picked up and has worn by use.
  EXPECT_NE(straight.out.find(" tools=4 "), std::string::npos) << straight.out;
  EXPECT_EQ(files.files["end.json"].find(R"("location":{"kind":"ground")"), std::string::npos);
  for (const char* firstDays : {"0.3", "1", "1.6"}) {
    const RunnerResult first =
        files.run({"run", "--seed", "12345", "--days", firstDays, "--script", "gather.json", "--save", "mid.json"});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string rest = formatRest(2 - std::stod(firstDays));
    const RunnerResult second = files.run({"run", "--load", "mid.json", "--days", rest, "--script", "gather.json"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(snapshotHex(second.out), snapshotHex(straight.out)) << "saved after " << firstDays << " days";
  }
}

// A roofed room with a door, campfire, bed, stockpile, floors and a gate, then a palisade run cancelled and
// the gate demolished: every blueprint is built by the sixth day, and saves taken while timber is carried,
// while walls go up and while the roofs are being laid continue to the straight run's bytes.
TEST(HeadlessRunner, BuildingScenarioEndsBuiltAndContinuesFromAnySave) {
  MemoryHost files;
  files.files["build.json"] = scenarioText("build.json");
  ASSERT_FALSE(files.files["build.json"].empty());
  const RunnerResult straight = files.run({"run", "--seed", "12345", "--days", "6", "--script", "build.json"});
  ASSERT_EQ(straight.code, 0) << straight.err;
  EXPECT_NE(straight.out.find(" blueprints=0 roofed=72 marks=0 "), std::string::npos) << straight.out;
  // 26 walls, 4 door cells and 4 floors; the gate's 6 cells went with its demolition.
  EXPECT_NE(straight.out.find(" structures=34 doors=1 "), std::string::npos) << straight.out;
  for (const char* firstDays : {"0.1", "0.5", "2.5", "4.5"}) {
    const RunnerResult first =
        files.run({"run", "--seed", "12345", "--days", firstDays, "--script", "build.json", "--save", "mid.json"});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string rest = formatRest(6 - std::stod(firstDays));
    const RunnerResult second = files.run({"run", "--load", "mid.json", "--days", rest, "--script", "build.json"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(snapshotHex(second.out), snapshotHex(straight.out)) << "saved after " << firstDays << " days";
  }
}

// A bench, a forge and a rack; two nearly worn fine axes break on the first trees and go to the bench once
// it stands, a stone axe and a bow are made there (a spear at the bench is refused), a steel axe (moved to
// the front of the forge's orders) and a spear at the forge, and the staffs given up for the bow and the
// spear are shelved on the rack. Saves along the way continue to the straight run's bytes.
TEST(HeadlessRunner, ToolsScenarioBreaksRepairsAndContinuesFromAnySave) {
  MemoryHost files;
  files.files["tools.json"] = scenarioText("tools.json");
  ASSERT_FALSE(files.files["tools.json"].empty());
  const RunnerResult straight =
      files.run({"run", "--seed", "12345", "--days", "12", "--script", "tools.json", "--save", "end.json"});
  ASSERT_EQ(straight.code, 0) << straight.err;
  EXPECT_NE(straight.out.find(" tools=8 toolsMade=2 weapons=6 broken=2 repairs=2 "), std::string::npos) << straight.out;
  const std::string& end = files.files["end.json"];
  EXPECT_NE(end.find(R"("type":"stone-axe","quality":"fine","durability":51,"repairs":1)"), std::string::npos);
  EXPECT_NE(end.find(R"("slots":[4,3,null,null,null,null])"), std::string::npos);
  EXPECT_NE(end.find(R"("type":"steel-axe","quality":"crude","durability":72,"repairs":0,"maker":2)"), std::string::npos);
  for (const char* firstDays : {"0.5", "3", "8"}) {
    const RunnerResult first =
        files.run({"run", "--seed", "12345", "--days", firstDays, "--script", "tools.json", "--save", "mid.json"});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string rest = formatRest(12 - std::stod(firstDays));
    const RunnerResult second = files.run({"run", "--load", "mid.json", "--days", rest, "--script", "tools.json"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(snapshotHex(second.out), snapshotHex(straight.out)) << "saved after " << firstDays << " days";
  }
}

TEST(HeadlessRunner, RefusesBadInputWithItsReason) {
  MemoryHost files;
  files.files["bad-command.json"] = R"([{"t": 0, "cmd": "time"}, {"t": 5, "cmd": "season", "args": {"season": "monsoon"}}])";
  files.files["backwards.json"] = R"([{"t": 50, "cmd": "time"}, {"t": 5, "cmd": "time"}])";
  files.files["not-a-list.json"] = R"({"t": 0})";
  files.files["no-time.json"] = R"([{"cmd": "time"}])";
  files.files["extra.json"] = R"([{"t": 1, "cmd": "time", "when": 3}])";
  files.files["broken-save.json"] = R"({"version":46,"clock":)";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;
  };
  const std::vector<std::string> seed = {"run", "--seed", "1", "--size", "16", "16", "--days", "0.01"};
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = seed;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const Case cases[] = {
      {{}, 2, "usage: kelmarn-sim run"},
      {{"walk"}, 2, "usage: kelmarn-sim run"},
      {{"run", "--days", "1"}, 1, "kelmarn-sim: --seed is required unless --load is given"},
      {{"run", "--seed", "1"}, 1, "kelmarn-sim: --days is required"},
      {{"run", "--seed", "x", "--days", "1"}, 1, "kelmarn-sim: --seed must be a number"},
      {{"run", "--seed", "1", "--days", "-2"}, 1, "kelmarn-sim: --days must be a number"},
      {{"run", "--load", "a.json", "--seed", "1", "--days", "1"}, 1, "kelmarn-sim: --seed and --load cannot be combined"},
      {{"run", "--load", "none.json", "--days", "1"}, 1, "kelmarn-sim: cannot read save none.json: missing"},
      {{"run", "--load", "broken-save.json", "--days", "1"}, 1, "kelmarn-sim: broken-save.json: Malformed JSON"},
      {with({"--script", "bad-command.json"}), 1, "kelmarn-sim: script line 1: season: season must be one of"},
      {with({"--script", "backwards.json"}), 1, "kelmarn-sim: script line 1: t must not be earlier"},
      {with({"--script", "not-a-list.json"}), 1, "kelmarn-sim: script: must be a list"},
      {with({"--script", "no-time.json"}), 1, "kelmarn-sim: script line 0: t must be a number"},
      {with({"--script", "extra.json"}), 1, "kelmarn-sim: script line 0: unknown field \"when\""},
      {with({"--frobnicate"}), 1, "kelmarn-sim: unknown flag --frobnicate"},
  };
  for (const Case& c : cases) {
    const RunnerResult result = files.run(c.args);
    EXPECT_EQ(result.code, c.code) << c.err;
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << "got: " << result.err;
    EXPECT_EQ(result.out, "") << c.err;
  }
}

TEST(HeadlessRunner, CheckSaveTellsWhatLoadingWouldDo) {
  MemoryHost files;
  ASSERT_EQ(files.run({"run", "--seed", "3", "--size", "16", "16", "--days", "0", "--save", "s.json"}).code, 0);
  std::string older = files.files["s.json"];
  older.replace(older.find("\"version\":46"), 12, "\"version\":31");
  files.files["older.json"] = older;
  files.files["newer.json"] = R"({"version":50})";
  files.files["spoilt.json"] = R"({"version":46,"clock":{"elapsed":60},"world":{},"rng":1,"resources":{},"colonists":[],"colonistIdCounter":1,"queue":{}})";
  const std::pair<const char*, const char*> cases[] = {
      {"s.json", "version=46 current\n"},
      {"older.json", "version=31 migrates 31 → 46\n"},
      {"newer.json", "version=50 refused: Save is from a newer version (50 > 46); this build can't load it\n"},
      {"spoilt.json", "version=46 refused: World dimensions must be positive integers, got undefinedxundefined\n"},
  };
  for (const auto& [file, out] : cases) {
    const std::string before = files.files[file];
    EXPECT_EQ(files.run({"check-save", file}).out, out) << file;
    EXPECT_EQ(files.files[file], before) << "check-save changed " << file;
  }
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

// Ten days of the monkey on a small world: no rule broken, and the invalid commands were refused unchanged.
TEST(Soak, TenDaysOfTheMonkeyBreakNoRule) {
  MemoryHost files;
  const RunnerResult soak = files.run({"soak", "--seed", "1", "--days", "10", "--size", "128", "128"});
  EXPECT_EQ(soak.code, 0) << soak.err;
  EXPECT_NE(soak.out.find("soak seed=1 days=10 failures=0 "), std::string::npos) << soak.out;
  EXPECT_EQ(soak.out.find("refusals=0\n"), std::string::npos) << soak.out;
}

// A rule broken on purpose: the failure names seed, time and rule, and the last good save with the commands
// since replays through `run`.
TEST(Soak, ABrokenRuleIsReportedAndReplaysFromTheWrittenScript) {
  MemoryHost files;
  const RunnerResult soak = files.run({"soak", "--seed", "3", "--days", "3", "--size", "96", "96", "--break-at-hour", "30",
                                       "--fail-save", "last.json", "--fail-script", "since.json"});
  EXPECT_EQ(soak.code, 1);
  EXPECT_NE(soak.err.find("soak failed: seed=3 elapsed="), std::string::npos) << soak.err;
  EXPECT_NE(soak.err.find("stands on an unwalkable tile"), std::string::npos) << soak.err;
  ASSERT_EQ(files.files.count("last.json"), 1u);
  ASSERT_EQ(files.files.count("since.json"), 1u);
  EXPECT_NE(files.files["since.json"].find(R"("cmd": ")"), std::string::npos) << files.files["since.json"];
  const RunnerResult replay = files.run({"run", "--load", "last.json", "--days", "0.5", "--script", "since.json"});
  EXPECT_EQ(replay.code, 0) << replay.err;
}

}  // namespace
}  // namespace kelmarn
