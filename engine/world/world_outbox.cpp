/*
 * Subscribes to the world for as long as the link lives and passes each change on as an outbox
 * event. Both world and outbox must outlive the link, since it keeps references to them.
 */
#include "engine/world/world_outbox.h"

namespace kelmarn {

WorldOutboxLink::WorldOutboxLink(World& world, Outbox& outbox)
    : world_(world),
      column_(world.onColumnChange([&outbox](std::int32_t x, std::int32_t y) { outbox.pushTile("column", x, y); })),
      roof_(world.onRoofChange([&outbox](std::int32_t x, std::int32_t y) { outbox.pushTile("roof", x, y); })),
      structure_(world.onStructureChange(
          [&outbox](std::int32_t x, std::int32_t y) { outbox.pushTile("structure", x, y); })) {}

WorldOutboxLink::~WorldOutboxLink() {
  world_.removeListener(column_);
  world_.removeListener(roof_);
  world_.removeListener(structure_);
}

}  // namespace kelmarn
