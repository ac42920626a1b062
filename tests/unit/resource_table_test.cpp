// Resources belong to the document that made them, up to a limit, while its web view shows it.
#include "shell/bridge/resource_table.h"

#include <gtest/gtest.h>

namespace {

using shell::ResourceTable;

// Documents "a" and "b" of web view "main", and "c" of web view "other".
const shell::Caller main_a{"main", "main", "https://play.example/", "a"};
const shell::Caller main_b{"main", "main", "https://play.example/", "b"};
const shell::Caller other_c{"other", "other", "https://play.example/", "c"};

// Counts how many of its kind are alive, to see that the table frees them.
struct Counted : shell::Resource {
  explicit Counted(int& alive) : alive(alive) { ++alive; }
  ~Counted() override { --alive; }
  int& alive;
};
struct Other : shell::Resource {};

TEST(ResourceTable, OnlyTheOwningDocumentReachesAResourceOfTheRightKind) {
  int alive = 0;
  ResourceTable table;
  auto id = table.add(main_a, std::make_unique<Counted>(alive));
  ASSERT_TRUE(id);
  EXPECT_TRUE(table.find<Counted>(main_a, *id, "counted"));

  auto elsewhere = table.find<Counted>(other_c, *id, "counted");
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message, "unknown resource " + std::to_string(*id));
  EXPECT_EQ(table.close(other_c, *id)->message, "unknown resource " + std::to_string(*id));
  auto wrong_kind = table.find<Other>(main_a, *id, "another kind");
  ASSERT_FALSE(wrong_kind);
  EXPECT_EQ(wrong_kind.error().message, "resource " + std::to_string(*id) + " is not another kind");
  EXPECT_FALSE(table.find<Counted>(main_a, *id + 1, "counted"));

  EXPECT_FALSE(table.close(main_a, *id));
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(table.close(main_a, *id)->message, "unknown resource " + std::to_string(*id));
  // Ids are never handed out again, so a closed one stays unknown.
  auto next = table.add(main_a, std::make_unique<Counted>(alive));
  ASSERT_TRUE(next);
  EXPECT_GT(*next, *id);
  EXPECT_FALSE(table.find<Counted>(main_a, *id, "counted"));
}

TEST(ResourceTable, ADocumentNoLongerShownTakesItsResourcesOnly) {
  int alive = 0;
  ResourceTable table;
  auto first = table.add(main_a, std::make_unique<Counted>(alive));
  auto second = table.add(main_b, std::make_unique<Counted>(alive));
  auto theirs = table.add(other_c, std::make_unique<Counted>(alive));
  ASSERT_TRUE(first && second && theirs);
  EXPECT_FALSE(table.find<Counted>(main_b, *first, "counted")) << "another document of the same web view";

  table.keep_document_only("main", "b");
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(table.count(main_a), 0u);
  EXPECT_TRUE(table.find<Counted>(main_b, *second, "counted"));
  EXPECT_TRUE(table.find<Counted>(other_c, *theirs, "counted"));

  // An answer that comes late, for a document no longer shown, makes nothing.
  auto late = table.add(main_a, std::make_unique<Counted>(alive));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "the calling document is no longer shown");
  EXPECT_EQ(alive, 2);

  table.forget_web_view("main");
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(table.find<Counted>(main_b, *second, "counted"));
  EXPECT_TRUE(table.find<Counted>(other_c, *theirs, "counted"));
  EXPECT_FALSE(table.add(main_b, std::make_unique<Counted>(alive))) << "the web view shows nothing now";
  EXPECT_EQ(alive, 1);
}

TEST(ResourceTable, APageHoldsAtMostTheLimit) {
  int alive = 0;
  ResourceTable table;
  for (std::size_t i = 0; i < ResourceTable::kMaxPerPage; ++i) {
    ASSERT_TRUE(table.add(main_a, std::make_unique<Counted>(alive)));
  }
  auto over = table.add(main_a, std::make_unique<Counted>(alive));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "a page may hold at most 1024 resources; close some first");
  EXPECT_EQ(alive, 1024) << "the refused one is not kept";
  // Another document has its own allowance, and closing one makes room again.
  auto other = table.add(other_c, std::make_unique<Counted>(alive));
  ASSERT_TRUE(other);
  ASSERT_FALSE(table.close(main_a, 1));
  EXPECT_TRUE(table.add(main_a, std::make_unique<Counted>(alive)));
}

}  // namespace
