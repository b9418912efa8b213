/*
 * Hands the queued events over by swapping vectors, copying no record.
 */
#include "engine/core/outbox.h"

namespace kelmarn {

std::vector<OutboxEvent> Outbox::drain() noexcept {
  std::vector<OutboxEvent> out;
  out.swap(events_);
  return out;
}

}  // namespace kelmarn
