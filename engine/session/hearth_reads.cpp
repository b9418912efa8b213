/*
 * Turns the state of fires, torches, beds and overlays into what the page reads. Fires and torches
 * become flat lists of numbers, one fixed-length row after another, while beds and overlay tiles
 * become JSON text. Each function builds its result afresh from the simulation and keeps nothing
 * between calls.
 */
#include "engine/session/hearth_reads.h"

#include "engine/core/json_writer.h"
#include "engine/session/simulation.h"

namespace kelmarn {

std::vector<double> fireRows(Simulation& sim) {
  std::vector<double> rows;
  for (const Fire& f : sim.fires().fires()) {
    // Eight values per fire, in the order of kFireRowFields. The reader finds fields by position,
    // so the two must change together.
    rows.insert(rows.end(), {f.id, static_cast<double>(f.kind), static_cast<double>(f.at.x), static_cast<double>(f.at.y),
                             f.kind == FireKind::Fireplace ? static_cast<double>(f.orientation) : -1.0, f.fuel,
                             f.keepStocked ? 1.0 : 0.0, f.burning() ? 1.0 : 0.0});
  }
  return rows;
}

std::vector<double> torchRows(Simulation& sim) {
  Torches& torches = sim.torches();
  // Runs before the loop, so the rows show the torches as this call leaves them.
  torches.followOwners(sim.colonists());
  std::vector<double> rows;
  for (const Torch& t : torches.torches()) {
    const bool carried = t.mount == TorchMount::Carried;
    // Nine values, in the order of kTorchRowFields. The owner is read only for a carried torch,
    // and a wall torch gives -1.
    rows.insert(rows.end(), {t.id, carried ? 1.0 : 0.0, static_cast<double>(t.at.x), static_cast<double>(t.at.y),
                             carried ? -1.0 : static_cast<double>(t.face), carried ? *t.owner : -1.0, t.fuel,
                             torches.isLit(t) ? 1.0 : 0.0, t.keepStocked ? 1.0 : 0.0});
  }
  return rows;
}

std::string bedsJson(const Simulation& sim) {
  JsonWriter w;
  w.beginArray();
  for (const Bed& b : sim.beds().beds()) {
    const Tile centre = Beds::bedCenter(b);
    w.beginObject();
    writeBedFields(w, b);
    w.key("centerX").number(centre.x).key("centerY").number(centre.y);
    w.endObject();
  }
  w.endArray();
  return w.take();
}

std::string warmthOverlayJson(Simulation& sim) {
  JsonWriter w;
  w.beginArray();
  for (const WarmthTile& t : sim.fires().warmthOverlayTiles()) {
    w.beginArray().number(t.at.x).number(t.at.y).number(t.room ? 1 : 0).endArray();
  }
  w.endArray();
  return w.take();
}

std::string lightOverlayJson(Simulation& sim) {
  JsonWriter w;
  w.beginArray();
  for (const Tile& t : sim.light().litOverlayTiles()) w.beginArray().number(t.x).number(t.y).endArray();
  w.endArray();
  return w.take();
}

}  // namespace kelmarn
