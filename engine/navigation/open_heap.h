#pragma once
// The open list of the tile search: a binary min-heap on f with one exact tie discipline. Among tiles of
// equal f the heap alone decides which is expanded first, and so which of several equally cheap paths a
// search returns; the discipline below is part of the game's behaviour, not a detail.
//
// Push appends and sifts up while the parent's f is greater than the child's (stops at equal). Pop takes
// the root, moves the last entry to the root and sifts down towards the smallest f, preferring the left
// child over the right and the entry itself over either child when they tie.

#include <cstdint>
#include <vector>

namespace kelmarn {

struct OpenEntry {
  std::int32_t tile;  // the searcher's own index of the tile
  std::int32_t f;
};

class OpenHeap {
 public:
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  void clear() noexcept { entries_.clear(); }
  // Keeps the storage, so a searcher that reuses its heap allocates only while it grows.
  void reserve(std::size_t n) { entries_.reserve(n); }

  void push(OpenEntry entry) {
    entries_.push_back(entry);
    std::size_t i = entries_.size() - 1;
    while (i > 0) {
      const std::size_t parent = (i - 1) / 2;
      if (!(entries_[parent].f > entries_[i].f)) break;
      const OpenEntry held = entries_[parent];
      entries_[parent] = entries_[i];
      entries_[i] = held;
      i = parent;
    }
  }

  // Precondition: not empty.
  OpenEntry pop() noexcept {
    const OpenEntry top = entries_.front();
    const OpenEntry last = entries_.back();
    entries_.pop_back();
    if (entries_.empty()) return top;
    entries_.front() = last;
    const std::size_t n = entries_.size();
    std::size_t i = 0;
    for (;;) {
      const std::size_t left = 2 * i + 1;
      const std::size_t right = left + 1;
      std::size_t smallest = i;
      if (left < n && entries_[left].f < entries_[smallest].f) smallest = left;
      if (right < n && entries_[right].f < entries_[smallest].f) smallest = right;
      if (smallest == i) break;
      const OpenEntry held = entries_[smallest];
      entries_[smallest] = entries_[i];
      entries_[i] = held;
      i = smallest;
    }
    return top;
  }

  // The entries in heap order, for tests of the discipline.
  const std::vector<OpenEntry>& entries() const noexcept { return entries_; }

 private:
  std::vector<OpenEntry> entries_;
};

}  // namespace kelmarn
