// Gathering as the page reads it: the mark tools' preview (which tiles of a list may carry a mark of a
// kind, one call per pointer move for a whole drag) and the targets of a kind's family of jobs not yet done
// (the tool's highlight, re-read by the page when the queue's version moves). Both cross as typed arrays:
// a drag re-checks up to 60000 tiles per pointer move, so nothing per tile becomes a JavaScript value.
// Marking itself (mark, markStroke) is a player command and goes through Simulation.runCommand.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/economy/gathering.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

// As many tiles as one mark command takes (a 256 × 256 drag); the rectangle tool's take-all box is at
// most 60000 tiles.
constexpr std::size_t kMaxTiles = 65536;

MarkKind kindArg(const val& value, std::string_view call) {
  const std::string name = stringArg(value, std::string(call) + ": kind");
  const std::optional<MarkKind> kind = markKindFromName(name);
  if (!kind) throw RangeError(std::string(call) + ": kind must be forage, fishing, chop or mine, not \"" + name + "\"");
  return *kind;
}

// An Int32Array of x, y pairs copied into engine memory in one crossing.
std::vector<std::int32_t> tilePairsArg(const val& value, std::string_view call) {
  if (!value.instanceof(val::global("Int32Array"))) {
    throw TypeError(std::string(call) + ": tiles must be an Int32Array of x, y pairs");
  }
  const auto length = value["length"].as<std::size_t>();
  if (length % 2 != 0) throw RangeError(std::string(call) + ": tiles must hold whole x, y pairs");
  if (length / 2 > kMaxTiles) throw RangeError(std::string(call) + ": at most 65536 tiles");
  std::vector<std::int32_t> pairs(length);
  if (length > 0) val(emscripten::typed_memory_view(pairs.size(), pairs.data())).call<void>("set", value);
  return pairs;
}

// 1 where a tile may carry a mark of the kind, 0 elsewhere (tiles outside the world included).
val markValidity(SimulationHandle& handle, const val& kind, const val& tiles) {
  return callGuarded([&] {
    const MarkKind k = kindArg(kind, "markValidity");
    const std::vector<std::int32_t> pairs = tilePairsArg(tiles, "markValidity");
    const Gathering& gathering = handle.simulation().gathering();
    std::vector<std::uint8_t> mask(pairs.size() / 2, 0);
    for (std::size_t i = 0; i < mask.size(); ++i) {
      mask[i] = gathering.isValid(k, pairs[2 * i], pairs[2 * i + 1]) ? 1 : 0;
    }
    return val(emscripten::typed_memory_view(mask.size(), mask.data())).call<val>("slice");
  });
}

// x, y of every job of the kind's family not yet done, in queue order.
val markTargets(SimulationHandle& handle, const val& kind) {
  return callGuarded([&] {
    const MarkKind k = kindArg(kind, "markTargets");
    std::vector<std::int32_t> pairs;
    for (const Job& job : handle.simulation().queue().jobs()) {
      if (job.state == JobState::Done || !inMarkFamily(k, job.type)) continue;
      pairs.push_back(job.target.x);
      pairs.push_back(job.target.y);
    }
    return val(emscripten::typed_memory_view(pairs.size(), pairs.data())).call<val>("slice");
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_gathering) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("markValidity", &markValidity);
  function("markTargets", &markTargets);
}
