#pragma once
// The commands' tile lists: "x,y;x,y;…" of whole tiles, as the page and the runner's scripts send them.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/world/grid.h"

namespace kelmarn {

// Hands each item of the list to `onItem(tile, item)` in order; `tile` is empty when the item is not two
// whole numbers of at most six digits joined by a comma. An empty text is one empty item: callers that
// allow an empty list check for it first. Bounds and counts are the caller's, with its own messages.
template <typename OnItem>
void forEachTileItem(std::string_view text, OnItem&& onItem) {
  const auto number = [](std::string_view digits, std::int32_t& out) {
    if (digits.empty() || digits.size() > 6) return false;
    out = 0;
    for (const char ch : digits) {
      if (ch < '0' || ch > '9') return false;
      out = out * 10 + (ch - '0');
    }
    return true;
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view item = text.substr(start, end - start);
    const std::size_t comma = item.find(',');
    Tile tile{0, 0};
    const bool whole = comma != std::string_view::npos && number(item.substr(0, comma), tile.x) &&
                       number(item.substr(comma + 1), tile.y);
    onItem(whole ? std::optional<Tile>(tile) : std::nullopt, item);
    start = end + 1;
  }
}

}  // namespace kelmarn
