// libFuzzer target over restoring a saved game: the bytes are a save's text handed to
// Simulation::restore, which checks it as outside input. A GameError is the expected refusal of a bad
// save; anything else (a crash, a sanitizer report, another exception type, a leak) is a finding.
// A save that restores is written again, and that text must restore and write back the same bytes:
// what the game writes it must read back whole.
//
// Built only by the `fuzz` preset (clang 14 with -fsanitize=fuzzer,address,undefined); run by
// `make fuzz-smoke` and the bench's fuzz suite with the seed corpus and dictionary beside it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/errors.h"
#include "engine/session/simulation.h"

namespace {

// Wall time plays no part in restoring; a fixed clock keeps runs reproducible.
double stillClock() { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    written = kelmarn::Simulation::restore(text, stillClock)->serialize();
  } catch (const kelmarn::GameError&) {
    return 0;
  }
  // Any exception from here on escapes and aborts the run: a save the game wrote must load.
  const std::string again = kelmarn::Simulation::restore(written, stillClock)->serialize();
  if (again != written) {
    std::fputs("snapshot_fuzz: a written save did not restore to the same text\n", stderr);
    std::abort();
  }
  return 0;
}
