// kelmarn-sim: the headless world tool and game runner.
//
//   kelmarn-sim world --seed N [--size W H] [--png FILE]
//   kelmarn-sim run (--seed N | --load FILE) --days D [--size W H] [--script FILE.json] [--save FILE]
//   kelmarn-sim check-save FILE
//   kelmarn-sim soak --seed N (--years Y | --days D) …
//
// run, check-save and soak are the runner core shared with the engine module (engine/tools/headless_runner.h).
//
// Generates the world of a seed and prints one line
//   seed=N edge=<edge> checksum=<16 hex digits> ms=<whole milliseconds>
// where the checksum is the 64-bit FNV-1a of the world record's text as a saved game stores it, so the
// native and WebAssembly builds (and any other implementation of the game's rules) can be compared.
// With --png it also writes a top-down map of the world for a person to look at.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

#include "engine/core/json_writer.h"
#include "engine/tools/headless_runner.h"
#include "engine/tools/world_map.h"
#include "engine/world/generation.h"
#include "engine/world/world_record.h"

namespace {

int usage() {
  std::fputs("usage: kelmarn-sim world --seed N [--size W H] [--png FILE]\n"
             "       kelmarn-sim run (--seed N | --load FILE) --days D [--size W H] [--script FILE.json] [--save FILE]\n"
             "       kelmarn-sim check-save FILE\n"
             "       kelmarn-sim soak --seed N (--years Y | --days D) [--size W H] [--fail-save FILE] [--fail-script FILE]\n",
             stderr);
  return 2;
}

bool parseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

int runWorld(const std::vector<std::string_view>& args) {
  kelmarn::WorldOptions options;
  std::string pngPath;
  bool haveSeed = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--seed" && k + 1 < args.size()) {
      if (!parseNumber(args[++k].data(), options.seed)) return usage();
      haveSeed = true;
    } else if (args[k] == "--size" && k + 2 < args.size()) {
      if (!parseNumber(args[k + 1].data(), options.width) || !parseNumber(args[k + 2].data(), options.height)) {
        return usage();
      }
      k += 2;
    } else if (args[k] == "--png" && k + 1 < args.size()) {
      pngPath = args[++k];
    } else {
      return usage();
    }
  }
  if (!haveSeed) return usage();

  const auto start = std::chrono::steady_clock::now();
  const auto world = kelmarn::generateWorld(options);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  const std::string checksum = kelmarn::worldChecksum(*world);
  const auto edge = world->oceanEdge();
  std::printf("seed=%u edge=%s checksum=%s ms=%lld\n", world->seed(),
              edge ? std::string(kelmarn::kDirectionNames[static_cast<std::size_t>(*edge)]).c_str() : "none",
              checksum.c_str(), ms);
  if (!pngPath.empty()) {
    const std::string error = kelmarn::writeWorldMapPng(*world, pngPath);
    if (!error.empty()) {
      std::fprintf(stderr, "kelmarn-sim: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

// Files and the wall clock of this machine. A save is written beside its target and renamed over it, so
// an interrupted run never leaves half a save.
kelmarn::RunnerHost nativeHost() {
  kelmarn::RunnerHost host;
  host.readFile = [](const std::string& path, std::string& error) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "no such file or not readable";
      return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  host.writeFile = [](const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << text;
      out.flush();
      if (!out) {
        error = "write failed";
        return false;
      }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) error = code.message();
    return !code;
  };
  host.nowMs = [] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  return host;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] == "world") return runWorld({args.begin() + 1, args.end()});
    if (args[0] == "run" || args[0] == "check-save" || args[0] == "soak") {
      const kelmarn::RunnerResult result = kelmarn::runHeadless({args.begin(), args.end()}, nativeHost());
      std::fputs(result.out.c_str(), stdout);
      std::fputs(result.err.c_str(), stderr);
      return result.code;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelmarn-sim: %s\n", e.what());
    return 1;
  }
  return usage();
}
