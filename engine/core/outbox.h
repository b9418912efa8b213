#pragma once
// The outbox: everything the engine has to tell the page, as one ordered queue of event records. Engine
// components append (a changed column, a roof, a structure; later floating texts, feed lines, deaths,
// broken tools); the page drains the whole queue after every update and after every command and handles
// the records in the order they were appended. Callbacks between engine components stay direct calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kelmarn {

// One named value of an event record, beyond its type and tile. A list of numbers carries many tiles in
// one record (a repaint pass), flat as x, y, x, y, ….
struct OutboxField {
  std::string name;
  std::variant<double, bool, std::string, std::vector<double>> value;
};

struct OutboxEvent {
  // What happened, in the game's words: "column", "roof", "structure", …
  std::string type;
  // The tile the event is about; events without a tile leave both at -1.
  std::int32_t x = -1;
  std::int32_t y = -1;
  std::vector<OutboxField> fields;
};

class Outbox {
 public:
  void push(OutboxEvent event) { events_.push_back(std::move(event)); }
  // A tile event with no further fields: the common case (changed columns), kept cheap.
  void pushTile(std::string_view type, std::int32_t x, std::int32_t y) {
    events_.push_back(OutboxEvent{std::string(type), x, y, {}});
  }

  // Everything appended since the last drain, oldest first; the outbox is empty afterwards.
  std::vector<OutboxEvent> drain() noexcept;

  std::size_t size() const noexcept { return events_.size(); }
  bool empty() const noexcept { return events_.empty(); }
  const std::vector<OutboxEvent>& pending() const noexcept { return events_; }

 private:
  std::vector<OutboxEvent> events_;
};

}  // namespace kelmarn
