#pragma once
// Tells the page about world changes through the outbox: every column, roof and structure change becomes a
// tile event ("column", "roof", "structure") in the order the grid reported it. The page drains the outbox
// after each update and command and may merge repeated column events of one drain.

#include "engine/core/outbox.h"
#include "engine/world/grid.h"

namespace kelmarn {

class WorldOutboxLink {
 public:
  WorldOutboxLink(World& world, Outbox& outbox);
  ~WorldOutboxLink();
  WorldOutboxLink(const WorldOutboxLink&) = delete;
  WorldOutboxLink& operator=(const WorldOutboxLink&) = delete;

 private:
  World& world_;
  World::ListenerId column_;
  World::ListenerId roof_;
  World::ListenerId structure_;
};

}  // namespace kelmarn
