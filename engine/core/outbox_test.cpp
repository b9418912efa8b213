/*
 * Checks that events from both push calls come out in one shared order and that the queue can be
 * refilled after a drain.
 */
#include "engine/core/outbox.h"

#include <gtest/gtest.h>

namespace kelmarn {
namespace {

TEST(Outbox, DrainsEverythingInOrderAndEmpties) {
  Outbox outbox;
  outbox.pushTile("column", 1, 2);
  outbox.push(OutboxEvent{"feed", -1, -1, {{"text", std::string("A wolf!")}, {"tone", std::string("danger")}}});
  outbox.pushTile("roof", 3, 4);
  const auto first = outbox.drain();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].type, "column");
  EXPECT_EQ(first[0].x, 1);
  EXPECT_EQ(first[1].type, "feed");
  EXPECT_EQ(std::get<std::string>(first[1].fields[0].value), "A wolf!");
  EXPECT_EQ(first[2].type, "roof");
  EXPECT_TRUE(outbox.empty());
  outbox.pushTile("column", 5, 5);
  // Size 1 shows that nothing of the first batch came back.
  EXPECT_EQ(outbox.drain().size(), 1u);
}

}  // namespace
}  // namespace kelmarn
