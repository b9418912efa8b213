#pragma once
// The headless runner's core: runs the real Simulation without a page, from a seed or a save, for a number
// of game days, with an optional script of timed commands, and prints what a person or a test compares.
// The same core is built into the native tool (build/native/kelmarn-sim) and into the engine module
// (node engine/tools/kelmarn-sim.mjs), so both take the same flags and print the same lines.
//
//   run --seed N --days D [--size W H] [--script FILE.json] [--save FILE] [--load FILE]
//   check-save FILE
//   soak --seed N (--years Y | --days D) …   (soak.h)
//
// `run` prints "day=<d> steps=<n> snapshot=<16 hex> ms=<int>" (the hex is the 64-bit FNV-1a of the save
// text) and one line of key=value fields describing the colony.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelmarn {

// What the runner needs of its host: files by path and a wall clock.
struct RunnerHost {
  // The file's text, or nothing (with the reason in `error`) when it cannot be read.
  std::function<std::optional<std::string>(const std::string& path, std::string& error)> readFile;
  // Replaces the file whole; false (with the reason) when that failed.
  std::function<bool(const std::string& path, const std::string& text, std::string& error)> writeFile;
  std::function<double()> nowMs;
};

struct RunnerResult {
  int code = 0;
  std::string out;
  std::string err;
};

// One command line without the program name. Exit codes: 0 done, 1 refused input or a failed run, 2 usage.
RunnerResult runHeadless(const std::vector<std::string>& args, const RunnerHost& host);

// Steps in one game day at the standard clock: 300 s of 1/30 s steps.
inline constexpr double kStepsPerDay = 9000;

}  // namespace kelmarn
