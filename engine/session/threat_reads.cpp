/*
 * Turns the simulation's wolves into a flat list of numbers, and its current threat and home flag
 * into JSON text, reading the live state on each call.
 */
#include "engine/session/threat_reads.h"

#include "engine/core/json_writer.h"
#include "engine/session/simulation.h"

namespace kelmarn {

std::vector<double> wolfRows(const Simulation& sim) {
  std::vector<double> rows;
  rows.reserve(sim.pack().wolves().size() * kWolfRowFields.size());
  for (const Wolf& w : sim.pack().wolves()) {
    // Seven values in the order of kWolfRowFields; readers split the flat list by that stride, so
    // both must change together.
    rows.insert(rows.end(), {w.id, w.x, w.y, static_cast<double>(w.state), w.hp, w.maxHp, w.targetId.value_or(-1)});
  }
  return rows;
}

std::string threatJson(const Simulation& sim) {
  const std::optional<Threat> threat = sim.pack().threat();
  if (!threat) return "null";
  JsonWriter w;
  w.beginObject();
  w.key("active").boolean(true);
  w.key("edge").string(kDirectionNames[static_cast<std::size_t>(threat->edge)]);
  w.key("message").string(threat->message);
  w.endObject();
  return w.take();
}

std::string homeFlagJson(const Simulation& sim) {
  JsonWriter w;
  sim.homeFlag().dump(w);
  return w.take();
}

}  // namespace kelmarn
