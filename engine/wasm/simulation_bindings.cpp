// The Simulation as the page sees it: made by newGame or restoreGame, advanced once per frame by update,
// read through the packed frame block (one Float64Array view, slot names read once), drained of its
// outbox after every update and command, saved by serialize and driven by runCommand. Arguments are read
// through checked_args.h; the engine's errors (an unrestorable save, a refused command) arrive as Error
// with the engine's message.
//
// The frame block describes the game after the last update, clock seek or command: the calls here that
// move the game without an update rewrite it before returning.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/outbox.h"
#include "engine/session/command_table.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

// The frame block and the colonists' rows, both describing the game as it is now.
void refreshFrame(SimulationHandle& handle) {
  handle.simulation().frameBlock().write(handle.simulation());
  handle.refreshRows();
}

SimulationHandle* handleFor(std::unique_ptr<Simulation> simulation) {
  auto handle = std::make_unique<SimulationHandle>(std::move(simulation));
  refreshFrame(*handle);
  return handle.release();
}

// newGame({seed, width?, height?}): the game's world is 1088 × 1088 unless the options say otherwise
// (the world generator checks the size).
SimulationHandle* newGame(const val& options) {
  return callGuarded([&] {
    const val record = recordArg(options, "newGame: options");
    NewGameOptions parsed;
    parsed.seed = numberField(record, "seed", "newGame: options");
    parsed.width = optionalNumberField(record, "width", "newGame: options").value_or(parsed.width);
    parsed.height = optionalNumberField(record, "height", "newGame: options").value_or(parsed.height);
    return handleFor(Simulation::newGame(parsed));
  });
}

SimulationHandle* restoreGame(const val& text) {
  return callGuarded([&] { return handleFor(Simulation::restore(stringArg(text, "restoreGame: snapshotText"))); });
}

val parsedJson(const std::string& text) { return val::global("JSON").call<val>("parse", text); }

std::string serialize(const SimulationHandle& handle) {
  return callGuarded([&] { return handle.simulation().serialize(); });
}

// runCommand(name, args?): args a plain object of the command's parameters (undefined for none). The
// engine checks them against the command table; the result record comes back parsed. An argument of the
// wrong type is a TypeError, any other refusal an Error, both with the table's message.
val runCommand(SimulationHandle& handle, const val& name, const val& args) {
  return callGuarded([&] {
    const std::string command = stringArg(name, "runCommand: name");
    const std::optional<val> record = optionalRecordArg(args, "runCommand: args");
    const JsonValue parsed =
        record ? parseJson(val::global("JSON").call<std::string>("stringify", *record)) : JsonValue();
    try {
      const std::string result = handle.simulation().runCommand(command, parsed);
      refreshFrame(handle);
      return parsedJson(result);
    } catch (const CommandError& e) {
      if (e.wrongType()) throw TypeError(e.what());
      throw;
    }
  });
}

val describeCommands(const SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(handle.simulation().describeCommands()); });
}

// Counts for the performance overlay, as {name: count} in the engine's order.
val perfSizes(const SimulationHandle& handle) {
  val out = val::object();
  for (const auto& [name, count] : handle.simulation().perfSizes()) out.set(std::string(name), count);
  return out;
}

bool gameOver(const SimulationHandle& handle) { return handle.simulation().gameOver(); }
double fireGlowDarkness(const SimulationHandle& handle) { return handle.simulation().fireGlowDarkness(); }

// update(dt, speed): dt is game seconds already scaled by speed; speed is the multiplier the page ran
// this frame at (0 while paused), kept in the frame block for its readers.
int update(SimulationHandle& handle, const val& dt, const val& speed) {
  return callGuarded([&] {
    const double seconds = numberArg(dt, "update: dt");
    handle.simulation().frameBlock().setSpeed(numberArg(speed, "update: speed"));
    const int ticks = handle.simulation().update(seconds);
    handle.refreshRows();
    return ticks;
  });
}

void seekClock(SimulationHandle& handle, const val& seconds) {
  callGuarded([&] {
    handle.simulation().seekClock(numberArg(seconds, "seekClock: seconds"));
    refreshFrame(handle);
  });
}

double seed(const SimulationHandle& handle) { return handle.simulation().seed(); }

// A view into engine memory: valid until engine memory grows; the facade takes a fresh one when the
// buffer under its view has changed.
val frameValues(const SimulationHandle& handle) {
  const std::span<const double> values = handle.simulation().frameBlock().values();
  return val(emscripten::typed_memory_view(values.size(), values.data()));
}

// The doors to open and the gates' open flags (frame_block.h): a view into engine memory whose length
// follows the doors and gates, so the page takes it afresh every frame.
val frameOpenings(const SimulationHandle& handle) {
  const std::span<const std::uint8_t> openings = handle.simulation().frameBlock().openings();
  return val(emscripten::typed_memory_view(openings.size(), openings.data()));
}

val frameSlots(const SimulationHandle& handle) {
  val names = val::array();
  for (const std::string& name : handle.simulation().frameBlock().names()) names.call<void>("push", name);
  return names;
}

// The steps some component registers, in run order (the others' slots stay 0).
val stepNames(const SimulationHandle& handle) {
  val names = val::array();
  for (const std::string_view name : handle.simulation().steps().names()) names.call<void>("push", std::string(name));
  return names;
}

val fieldValueToJs(const OutboxField& field) {
  if (const double* n = std::get_if<double>(&field.value)) return val(*n);
  if (const bool* b = std::get_if<bool>(&field.value)) return val(*b);
  if (const auto* list = std::get_if<std::vector<double>>(&field.value)) {
    // A copy: the record outlives this call's vector.
    return val(emscripten::typed_memory_view(list->size(), list->data())).call<val>("slice");
  }
  return val(std::get<std::string>(field.value));
}

// Every outbox record since the last drain, oldest first: {type, x, y, …fields}.
val drainEvents(SimulationHandle& handle) {
  const std::vector<OutboxEvent> events = handle.simulation().outbox().drain();
  val out = val::array();
  for (const OutboxEvent& event : events) {
    val record = val::object();
    record.set("type", event.type);
    record.set("x", event.x);
    record.set("y", event.y);
    for (const OutboxField& field : event.fields) record.set(field.name, fieldValueToJs(field));
    out.call<void>("push", record);
  }
  return out;
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_simulation) {
  using namespace emscripten;
  using namespace kelmarn::wasm;

  class_<SimulationHandle>("Simulation")
      .function("update", &update)
      .function("seekClock", &seekClock)
      .property("seed", &seed)
      .function("frameValues", &frameValues)
      .function("frameSlots", &frameSlots)
      .function("frameOpenings", &frameOpenings)
      .function("stepNames", &stepNames)
      .function("drainEvents", &drainEvents)
      .function("serialize", &serialize)
      .function("runCommand", &runCommand)
      .function("describeCommands", &describeCommands)
      .function("perfSizes", &perfSizes)
      .property("gameOver", &gameOver)
      .function("fireGlowDarkness", &fireGlowDarkness);
  function("newGame", &newGame, allow_raw_pointers());
  function("restoreGame", &restoreGame, allow_raw_pointers());
}
