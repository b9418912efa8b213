#include "engine/navigation/open_heap.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelmarn {
namespace {

struct HeapCase {
  const char* name;
  std::vector<std::int32_t> pushedF;  // tile i is pushed i-th with this f
  std::vector<std::int32_t> popped;   // tiles in the order they come out
};

// Orders worked out by hand from the push and pop rules; equal f values come out in the order the heap's
// shape dictates, not in push order.
TEST(OpenHeap, PopsInTheOrderTheTieDisciplineGives) {
  const std::vector<HeapCase> cases = {
      {"all equal: the last entry moved to the root stays above an equal child", {5, 5, 5}, {0, 2, 1}},
      {"a smaller late push climbs past equal parents", {1, 1, 1, 0}, {3, 1, 2, 0}},
      {"left child wins a tie between children", {0, 4, 4, 9}, {0, 1, 2, 3}},
      {"distinct values sort", {3, 1, 1, 2}, {1, 2, 3, 0}},
      {"single entry", {7}, {0}},
  };
  for (const HeapCase& c : cases) {
    OpenHeap heap;
    for (std::size_t i = 0; i < c.pushedF.size(); ++i) heap.push({static_cast<std::int32_t>(i), c.pushedF[i]});
    std::vector<std::int32_t> order;
    while (!heap.empty()) order.push_back(heap.pop().tile);
    EXPECT_EQ(order, c.popped) << c.name;
  }
}

TEST(OpenHeap, PushStopsAtAnEqualParent) {
  OpenHeap heap;
  heap.push({0, 2});
  heap.push({1, 2});
  ASSERT_EQ(heap.entries().size(), 2u);
  EXPECT_EQ(heap.entries()[0].tile, 0);
  EXPECT_EQ(heap.entries()[1].tile, 1);
}

}  // namespace
}  // namespace kelmarn
