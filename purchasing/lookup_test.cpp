/*
 * Drives the PO pick list with keystrokes and compares it with the general keyed pick list where
 * their policies differ. Pick runs either list over one slot; the tests then read the chosen key
 * from the slot and the shown rows from rt.MenuLines.
 */
#include "purchasing/lookup.h"

#include <gtest/gtest.h>

#include "purchasing/pocommon.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"
#include "shared/initerr.h"
#include "shared/keyed_list_test_util.h"

namespace purchasing {
namespace {

using shared::SkLookupArguments;

class POLookupTest : public shared::testing::KeyedListTest {
 protected:
  void SetUp() override {
    KeyedListTest::SetUp();
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "PO");
  }
  // Runs the PO lookup (or, with `sk`, SkLookupList) over `slot`; the result.
  std::int16_t Pick(const std::string& keys, int slot, SkLookupArguments a, bool sk = false) {
    // Cleared first, so a result left in the arguments cannot pass for the list's own.
    a.result = 0;
    Run(keys, slot, [&] {
      if (sk) {
        shared::SkLookupList(rt, {}, a);
      } else {
        POState po(rt);
        LookupList(po, a);
      }
    });
    return a.result;
  }
  // The two digits in the list's top line that give the number of entries, such as "04".
  std::string Count() const { return rt.MenuLines[0].substr(24, 2); }
};

TEST_F(POLookupTest, NeverListsABlankKeyNorOneBelowBlanks) {
  constexpr int kSlot = 3;
  Add(kSlot, Record("", "Blank key", ""));
  // The literal is split because C is a hex digit: in one piece, the escape would swallow it.
  Add(kSlot, Record("\x01" "CTRL", "Below blanks", ""));
  Add(kSlot, Record(std::string(kKeyLength, '\0'), "All code 0", ""));
  Add(kSlot, Record("!FIRST", "First listed", ""));
  AddItems(kSlot, 3);
  const struct {
    bool sk;
    const char* first;
    // Four are !FIRST and the three items; six adds the \x01 key and the blank one.
    const char* count;
  } cases[] = {
      {false, "!FIRST  ", "04"},
      {true, "\x01" "CTRL   ", "06"},  // the keyed pick list skips only keys below code 0s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sk ? "SkLookupList" : "PO lookup");
    EXPECT_EQ(Pick("{Enter}", kSlot, Arguments(shared::kHighKey), c.sk), 1);
    EXPECT_EQ(Slot(kSlot).SlotKey, c.first);
    EXPECT_EQ(Count(), c.count);
  }
}

TEST_F(POLookupTest, OnlyBlankKeysAreNothingToList) {
  constexpr int kSlot = 3;
  Add(kSlot, Record("", "Blank key", ""));
  // Emptied so that the text checked below must come from this call.
  rt.MessageText.clear();
  EXPECT_EQ(Pick("{Enter}", kSlot, Arguments(shared::kHighKey)), 0);
  EXPECT_EQ(rt.MessageText, "No selections available.");
  EXPECT_EQ(rt.InputKeyCode, 2);
}

TEST_F(POLookupTest, TrailingCode0IsShownAsItIs) {
  constexpr int kSlot = 3;
  Add(kSlot, Record(std::string("AB\0\0\0\0\0\0", 8), "Item AB", ""));
  SkLookupArguments a = Arguments(shared::kHighKey);
  a.first_description_length = 7;
  Pick("{Esc}", kSlot, a);
  // The length 24 is given because the text holds characters of code 0, where a plain literal
  // would end.
  EXPECT_EQ(rt.MenuLines[1], std::string(" AB\0\0\0\0\0\0 - Item AB<000>", 24));
  Pick("{Esc}", kSlot, a, /*sk=*/true);
  EXPECT_EQ(rt.MenuLines[1], " AB       - Item AB<000>");
}

// By its start text ITEM2 the list would begin at ITEM20. The first row meets all three conditions
// and begins at the slot's ITEM13; each other row changes one condition and falls back to ITEM20.
TEST_F(POLookupTest, OverSlot4ByKey2AProgramStartsAtTheSlotsKey) {
  AddItems(3, 30);
  AddItems(4, 30);
  const struct {
    const char* what;
    const char* prefix;
    int slot;
    std::int16_t key_number;
    const char* first;
  } cases[] = {
      {"PO, slot 4, key 2", "PO", 4, 2, "ITEM13  "},
      {"another module's prefix", "AP", 4, 2, "ITEM20  "},
      {"another slot", "PO", 3, 2, "ITEM20  "},
      {"another key", "PO", 4, 1, "ITEM20  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, c.prefix);
    rt.Files.slots[c.slot].SlotKey = "ITEM13";
    SkLookupArguments a = Arguments("ITEM2");  // the start text still ends the list
    a.key_number = c.key_number;
    EXPECT_EQ(Pick("{Enter}", c.slot, a), 1);
    EXPECT_EQ(Slot(c.slot).SlotKey, c.first);
  }
  rt.Files.slots[4].SlotKey = "ITEM13";
  SkLookupArguments a = Arguments("ITEM2");
  a.key_number = 2;
  EXPECT_EQ(Pick("{PgDn}{End}{Enter}", 4, a), 5);
  EXPECT_EQ(Slot(4).SlotKey, "ITEM29  ") << "ITEM13 to ITEM29: the start text ends the list";
}

}  // namespace
}  // namespace purchasing
