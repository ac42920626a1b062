// Resources belong to the page that made them, up to a limit, until it goes.
#include "shell/bridge/resource_table.h"

#include <gtest/gtest.h>

namespace {

using shell::ResourceTable;

// Counts how many of its kind are alive, to see that the table frees them.
struct Counted : shell::Resource {
  explicit Counted(int& alive) : alive(alive) { ++alive; }
  ~Counted() override { --alive; }
  int& alive;
};
struct Other : shell::Resource {};

TEST(ResourceTable, OnlyTheOwningPageReachesAResourceOfTheRightKind) {
  int alive = 0;
  ResourceTable table;
  auto id = table.add("main", std::make_unique<Counted>(alive));
  ASSERT_TRUE(id);
  EXPECT_TRUE(table.find<Counted>("main", *id, "counted"));

  auto elsewhere = table.find<Counted>("other", *id, "counted");
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message, "unknown resource " + std::to_string(*id));
  EXPECT_EQ(table.close("other", *id)->message, "unknown resource " + std::to_string(*id));
  auto wrong_kind = table.find<Other>("main", *id, "another kind");
  ASSERT_FALSE(wrong_kind);
  EXPECT_EQ(wrong_kind.error().message, "resource " + std::to_string(*id) + " is not another kind");
  EXPECT_FALSE(table.find<Counted>("main", *id + 1, "counted"));

  EXPECT_FALSE(table.close("main", *id));
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(table.close("main", *id)->message, "unknown resource " + std::to_string(*id));
  // Ids are never handed out again, so a closed one stays unknown.
  auto next = table.add("main", std::make_unique<Counted>(alive));
  ASSERT_TRUE(next);
  EXPECT_GT(*next, *id);
  EXPECT_FALSE(table.find<Counted>("main", *id, "counted"));
}

TEST(ResourceTable, APageThatGoesTakesItsResourcesOnly) {
  int alive = 0;
  ResourceTable table;
  auto mine = table.add("main", std::make_unique<Counted>(alive));
  ASSERT_TRUE(table.add("main", std::make_unique<Counted>(alive)));
  auto theirs = table.add("other", std::make_unique<Counted>(alive));
  ASSERT_TRUE(mine && theirs);
  table.forget_page("main");
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(table.count("main"), 0u);
  EXPECT_FALSE(table.find<Counted>("main", *mine, "counted"));
  EXPECT_TRUE(table.find<Counted>("other", *theirs, "counted"));
}

TEST(ResourceTable, APageHoldsAtMostTheLimit) {
  int alive = 0;
  ResourceTable table;
  for (std::size_t i = 0; i < ResourceTable::kMaxPerPage; ++i) {
    ASSERT_TRUE(table.add("main", std::make_unique<Counted>(alive)));
  }
  auto over = table.add("main", std::make_unique<Counted>(alive));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "a page may hold at most 1024 resources; close some first");
  EXPECT_EQ(alive, 1024) << "the refused one is not kept";
  // Another page has its own allowance, and closing one makes room again.
  auto other = table.add("other", std::make_unique<Counted>(alive));
  ASSERT_TRUE(other);
  ASSERT_FALSE(table.close("main", 1));
  EXPECT_TRUE(table.add("main", std::make_unique<Counted>(alive)));
}

}  // namespace
