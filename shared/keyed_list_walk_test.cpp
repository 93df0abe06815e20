/*
 * Checks that paging through a keyed list carries on when entries it depends on are deleted
 * through a second share block. Nine entries are shown three at a time, and the two that go are
 * the first of the page on show and the one the next page would begin with. Each step positions
 * the walk with Search, PageForward or PageBack, and Fill then collects the page from there.
 */
#include "shared/keyed_list_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "shared/keyed_list_test_util.h"

namespace shared {
namespace {

class KeyedListWalkTest : public testing::KeyedListTest {
 protected:
  static constexpr int kSlot = 2;
  void SetUp() override {
    KeyedListTest::SetUp();
    rules.start_key = "ITEM";
    rules.bound = "ITEM";
    rules.item_text = [](const std::string& key, const std::string&) { return key; };
  }
  static std::vector<std::string> Keys(const std::vector<KeyedListItem>& page) {
    std::vector<std::string> keys;
    // Six characters are enough to tell the items apart and leave out the blanks that pad a key
    // such as "ITEM04  ".
    for (const KeyedListItem& item : page) keys.push_back(item.key.substr(0, 6));
    return keys;
  }
  KeyedListRules rules;
};

TEST_F(KeyedListWalkTest, AnEntryRemovedByAnotherUserWhileItsPageIsOnShowDoesNotStopThePaging) {
  AddItems(kSlot, 9);
  rt.Files.FileSlot = kSlot;
  KeyedListWalk walk(rt, rules);
  std::vector<KeyedListItem> page;
  ASSERT_TRUE(walk.Search(rules.start_key, 1));
  ASSERT_TRUE(walk.Fill(page, 3));
  ASSERT_EQ(Keys(page), (std::vector<std::string>{"ITEM01", "ITEM02", "ITEM03"}));
  // A copy, because the later Fill calls replace the page while the PageBack at the end still
  // needs this item.
  const KeyedListItem first = page.front();

  // Another terminal removes ITEM04, where the next page would start, and ITEM01.
  runtime::RunTimeShareBlock other;
  other.installation = rt.installation;
  other.Files.slots[1] = rt.Files.slots[kSlot];
  // The copied entry brings along the handle rt is using; it is cleared before the open so that
  // the second block does not go on with it.
  other.Files.slots[1].SlotHandle = 0;
  ASSERT_EQ(runtime::OpenNamedFile(other).status, 0);
  other.Files.FileSlot = 1;
  for (const char* gone : {"ITEM04  ", "ITEM01  "}) {
    other.Files.slots[1].SlotKeyNumber = 1;
    other.Files.slots[1].SlotKey = gone;
    // The search must come before CurrentKeyDelete, which is given no key and works from where the
    // slot stands.
    other.Files.IsamOpCode = 1;
    runtime::IsamOperation(other);
    ASSERT_EQ(other.StatusWord, 0);
    runtime::CurrentKeyDelete(other);
    ASSERT_EQ(other.StatusWord, 0);
  }
  runtime::CloseFiles(other);

  ASSERT_TRUE(walk.PageForward(first));
  ASSERT_TRUE(walk.Fill(page, 3));
  EXPECT_EQ(Keys(page), (std::vector<std::string>{"ITEM05", "ITEM06", "ITEM07"}));
  ASSERT_TRUE(walk.PageForward(page.front()));
  ASSERT_TRUE(walk.Fill(page, 3));
  EXPECT_EQ(Keys(page), (std::vector<std::string>{"ITEM08", "ITEM09"}));
  ASSERT_TRUE(walk.PageBack(first, 3));  // the old first page's start is gone too
  ASSERT_TRUE(walk.Fill(page, 3));
  // With ITEM01 and ITEM04 gone, three entries from the start reach as far as ITEM05.
  EXPECT_EQ(Keys(page), (std::vector<std::string>{"ITEM02", "ITEM03", "ITEM05"}));
}

}  // namespace
}  // namespace shared
