/*
 * Drives the pick list SkLookupList with scripted keystrokes against an indexed file and checks
 * which record was chosen, what the menu displayed and how the list was left. The tests fill slot
 * kSlot, adjust an SkLookupArguments and call Pick, which runs the list and returns its result.
 * Further effects are read from shared run-time state: the slot's key and position, the message
 * text, the input key code and the menu lines. That state outlasts a Pick, so a test inspects it
 * before the next call replaces it. SkPadKey is tested at the end without the file fixture.
 */
#include "shared/ccsklook.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/error_trap.h"
#include "runtime/share_block.h"
#include "shared/initerr.h"
#include "shared/keyed_list_test_util.h"
#include "tests/support/golden.h"

namespace shared {
namespace {

// Adds to the keyed-file fixture a way to run one lookup and a log of program-switch calls.
// switch_status grows over all Picks of a test and is not emptied between them.
class SkLookupTest : public testing::KeyedListTest {
 protected:
  static constexpr int kSlot = 3;

  // Runs SkLookupList over kSlot with `keys` typed; the menu's result.
  std::int16_t Pick(const std::string& keys, SkLookupArguments a, const std::string& spec = kSpec) {
    // Set before the run, so a lookup that stores no result hands back 77, a value no successful
    // case here expects.
    a.result = kUntouched;
    Run(keys, kSlot, [&] { SkLookupList(rt, RecordSwitch(), a); }, spec);
    return a.result;
  }
  // The returned function captures this, so it must not outlive the fixture. It logs the status
  // and returns instead of changing programs, which lets the test go on after an error.
  ProgramSwitch RecordSwitch() {
    return [this](runtime::RunTimeShareBlock& r) { switch_status.push_back(r.StatusWord); };
  }
  // The key of the record the slot's position points at, read as the
  // caller reads it.
  std::string ChosenRecordKey() {
    // RecordRead takes its file from FileSlot, so the slot must be selected before the read.
    rt.Files.FileSlot = kSlot;
    runtime::RecordRead(rt);
    EXPECT_EQ(rt.StatusWord, 0);
    return Slot(kSlot).SlotRecord.substr(0, kKeyLength);
  }

  // Kept apart from the row numbers 1 to 12 and the exit codes 201, 317 and 388 that the tests
  // expect.
  static constexpr std::int16_t kUntouched = 77;
  std::vector<std::int16_t> switch_status;  // StatusWord at each call of the program switch
};

TEST_F(SkLookupTest, PagesForwardAndBackOverThreePagesAndPastBothEnds) {
  AddItems(kSlot, 30);  // pages ITEM01-12, ITEM13-24, ITEM25-30
  const struct {
    const char* keys;
    const char* chosen;
    std::int16_t result;
  } cases[] = {
      {"{Enter}", "ITEM01  ", 1},
      {"{PgDn}{Enter}", "ITEM13  ", 1},
      {"{PgDn}{PgDn}{Down}{Enter}", "ITEM26  ", 2},
      {"{PgDn}{PgDn}{PgDn}{End}{Enter}", "ITEM30  ", 6},  // at the end: the same page again
      {"{PgDn}{PgDn}{PgUp}{Enter}", "ITEM13  ", 1},
      {"{PgDn}{PgDn}{PgUp}{PgUp}{End}{Enter}", "ITEM12  ", 12},
      {"{PgUp}{Enter}", "ITEM01  ", 1},  // before the first page: the first page
      {"{PgDn}{PgUp}{PgUp}{Down}{Enter}", "ITEM02  ", 2},
      {"{C-PgDn}{Down}{Enter}", "ITEM02  ", 2},  // Ctrl-PgDn is ignored
  };
  // The cases share one file, and each Pick opens the list anew. The result is the row on the
  // page, not the place in the file: two pages down and one row down gives ITEM26 with result 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Pick(c.keys, Arguments(kHighKey)), c.result);
    EXPECT_EQ(Slot(kSlot).SlotKey, c.chosen);
    EXPECT_EQ(rt.InputKeyCode, 0) << "a choice after paging is still a choice";
    // Reads through the slot's position, which shows that paging left the file on the chosen
    // record and not merely the right text in SlotKey.
    EXPECT_EQ(ChosenRecordKey(), c.chosen);
  }
  // One check after the loop covers all the cases, since the log accumulates.
  EXPECT_TRUE(switch_status.empty());

  SkLookupArguments other_next = Arguments(kHighKey);
  // Walking with operation 3 must give the same pages: forward to ITEM25, back to ITEM13, down one
  // row to ITEM14, result 2.
  other_next.next_operation = 3;  // pages back with operation 7
  EXPECT_EQ(Pick("{PgDn}{PgDn}{PgUp}{Down}{Enter}", other_next), 2);
  EXPECT_EQ(Slot(kSlot).SlotKey, "ITEM14  ");
}

TEST_F(SkLookupTest, ListsOnlyKeysThatBeginWithTheStartTextAndPagesBackNoFurther) {
  AddItems(kSlot, 30);
  SkLookupArguments a = Arguments("ITEM1");  // ITEM10 to ITEM19
  // Ten keys match, so the pages are ITEM10-13, ITEM14-17 and ITEM18-19. End on the last page
  // therefore gives row 2.
  a.page_size = 4;
  const struct {
    const char* keys;
    const char* chosen;
    std::int16_t result;
  } cases[] = {
      {"{Enter}", "ITEM10  ", 1},
      {"{PgDn}{PgDn}{End}{Enter}", "ITEM19  ", 2},
      {"{PgDn}{PgDn}{PgDn}{End}{Enter}", "ITEM19  ", 2},
      {"{PgDn}{PgUp}{PgUp}{Enter}", "ITEM10  ", 1},  // ITEM09 lies before the start text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Pick(c.keys, a), c.result);
    EXPECT_EQ(Slot(kSlot).SlotKey, c.chosen);
  }
  // No Enter is typed, and the result is ignored: the menu lines keep the last page displayed.
  // Offset 24 is where the spec has its @@, which the item count replaces.
  Pick("{PgDn}{PgDn}", a);
  EXPECT_EQ(rt.MenuLines[0].substr(24, 2), "02") << "the last page holds ITEM18 and ITEM19";
  EXPECT_EQ(rt.MenuLines[2], " ITEM19   - Item 19             <000>");
}

TEST_F(SkLookupTest, ElevenItemsOnAPageOfTwelve) {
  AddItems(kSlot, 11);
  // All 11 items fit on the first page, so PgDn finds nothing further and End still reaches row
  // 11.
  EXPECT_EQ(Pick("{PgDn}{End}{Enter}", Arguments(kHighKey)), 11) << "page forward shows the same page";
  EXPECT_EQ(Slot(kSlot).SlotKey, "ITEM11  ");
  // Top row 02: 11 rows of items, the bottom row 02 + 11 + 1.
  EXPECT_EQ(rt.MenuLines[0], "{    }01Y000210210146001" "11" "< Select Item >");
  EXPECT_EQ(rt.MenuLines[11], " ITEM11   - Item 11             <000>");
  EXPECT_EQ(rt.MenuLines[12], "");
}

TEST_F(SkLookupTest, TheWindowHasRowsForTheItemsInItsColumns) {
  AddItems(kSlot, 30);
  SkLookupArguments a = Arguments(kHighKey);
  a.first_description_length = 0;
  // The spec passed in has 13 as its bottom row; the menu must get 09 in its place, worked out
  // from the items and columns.
  Pick("{Enter}", a, "{    }01Y000210225136502@@< Select Purchase Order >");
  // 12 items in 2 columns: 6 rows, bottom row 02 + 6 + 1.
  EXPECT_EQ(rt.MenuLines[0], "{    }01Y000210225096502" "12" "< Select Purchase Order >");
  EXPECT_EQ(rt.MenuLines[1], " ITEM01  <000>");
}

// The start texts miss in three ways. ITEM0X sorts after ITEM09 and before ITEM10, so a search
// does land on a key, but one that must be rejected because it does not begin with the start text.
TEST_F(SkLookupTest, NothingToListBacksOutAndLeavesTheResult) {
  AddItems(kSlot, 30);
  const struct {
    const char* what;
    const char* start;
  } cases[] = {
      {"past the last key", "ZZ"},
      {"between keys: the next key begins otherwise", "ITEM0X"},
      {"before the first key, which begins otherwise", "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the message of the previous case would satisfy the check even if the current
    // one gave none.
    rt.MessageText.clear();
    EXPECT_EQ(Pick("{Enter}", Arguments(c.start)), kUntouched);
    EXPECT_EQ(rt.MessageText, "No selections available.");
    EXPECT_EQ(rt.InputKeyCode, 2);
  }
}

TEST_F(SkLookupTest, TheCode255StartListsTheWholeKeyFromItsFirstEntry) {
  AddItems(kSlot, 30);
  Add(kSlot, Record("!FIRST", "Sorts first", ""));
  // The explicit count builds a key of eight zero bytes, which sorts before !FIRST and must stay
  // out of the list.
  Add(kSlot, Record(std::string(kKeyLength, '\0'), "All code 0", ""));  // below 26 of code 0
  EXPECT_EQ(Pick("{Enter}", Arguments(kHighKey)), 1);
  EXPECT_EQ(Slot(kSlot).SlotKey, "!FIRST  ");
  EXPECT_EQ(rt.FieldText, "!FIRST  ") << "the key part of the page's first key";
  // With !FIRST the list has 31 entries, in pages of 12, 12 and 7, so End gives row 7. Had the
  // code 0 record been listed too, it would be row 8.
  EXPECT_EQ(Pick("{PgDn}{PgDn}{End}{Enter}", Arguments(kHighKey)), 7);
  EXPECT_EQ(Slot(kSlot).SlotKey, "ITEM30  ") << "the list runs to the last key";
}

TEST_F(SkLookupTest, ItemsShowTheKeyPartAndDescriptionsWithTrailingCode0AsBlanks) {
  // The explicit lengths keep the zero bytes; built from the literal alone, the key would stop
  // after AB. The description is 14 characters of text and 6 zero bytes.
  Add(kSlot, Record(std::string("AB\0\0\0\0\0\0", 8), std::string("Ends in code 0\0\0\0\0\0\0", 20), "Bin 7"));
  const struct {
    int key_length, first_length, second_length;
    const char* item;
  } cases[] = {
      {8, 20, 12, " AB       - Ends in code 0       - Bin 7       <000>"},
      {8, 0, 12, " AB       - Bin 7       <000>"},
      {8, 0, 0, " AB      <000>"},
      {0, 14, 5, "Ends in code 0 - Bin 7<000>"},
  };
  for (const auto& c : cases) {
    SkLookupArguments a = Arguments(kHighKey);
    a.key_part_length = static_cast<std::int16_t>(c.key_length);
    a.first_description_length = static_cast<std::int16_t>(c.first_length);
    // Positions count from 1: the key fills 1-8 and the first description 9-28, so the second
    // starts at 29.
    a.second_description_start = 29;
    a.second_description_length = static_cast<std::int16_t>(c.second_length);
    // Esc is enough, because the items are built before a key is read. A part of length 0 drops
    // out together with its separator.
    Pick("{Esc}", a);
    EXPECT_EQ(rt.MenuLines[1], c.item) << c.key_length << "/" << c.first_length << "/" << c.second_length;
  }
}

TEST_F(SkLookupTest, TheChosenKeyGivesItsResultPartToTheSlot) {
  AddItems(kSlot, 3);
  SkLookupArguments a = Arguments(kHighKey);
  // Positions 5-6 of ITEM02 are "02". Only this part goes to SlotKey, while the record read
  // afterwards still shows the full key.
  a.result_start = 5;
  a.result_length = 2;
  EXPECT_EQ(Pick("{Down}{Enter}", a), 2);
  EXPECT_EQ(Slot(kSlot).SlotKey, "02");
  EXPECT_EQ(Slot(kSlot).SlotKeyNumber, 1);
  EXPECT_EQ(ChosenRecordKey(), "ITEM02  ");
}

// Codes for leaving lie far above the row numbers, so one result field carries both. Esc also sets
// the input key code to 2; a key handed back leaves it at 0.
TEST_F(SkLookupTest, LeavingAndFunctionKeys) {
  AddItems(kSlot, 3);
  const struct {
    const char* keys;
    const char* spec;
    std::int16_t result;
    std::int16_t input_key_code;
  } cases[] = {
      {"{Esc}", kSpec, 201, 2},
      {"{F3}", "{3   }01Y000210210136001@@< Select Item >", 317, 0},  // a key of the key set: handed back
      {"{C-PgUp}", kSpec, 388, 0},                                     // above 316 too
      {"{F3}{Enter}", kSpec, 1, 0},                                    // not in the key set: no effect
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Pick(c.keys, Arguments(kHighKey), c.spec), c.result);
    EXPECT_EQ(rt.InputKeyCode, c.input_key_code);
    EXPECT_FALSE(rt.screen.menu.shown) << "the list is closed";
  }
}

TEST_F(SkLookupTest, AFailingSearchEndsTheListWithItsStatus) {
  AddItems(kSlot, 3);
  // A start text longer than the key: the engine refuses the search.
  EXPECT_EQ(Pick("{Enter}", Arguments("ITEM01XYZ")), kUntouched);
  EXPECT_GT(rt.StatusWord, 105);
  EXPECT_EQ(rt.InputKeyCode, 2);
  EXPECT_TRUE(switch_status.empty());
}

TEST_F(SkLookupTest, ARunTimeErrorLeavesThroughTheProgramSwitch) {
  AddItems(kSlot, 3);
  SkLookupArguments bad_page = Arguments(kHighKey);
  // A page size of 37 is refused with error 5, just as the short spec below is, so the log must
  // hold exactly one 5 for each run.
  bad_page.page_size = 37;
  EXPECT_EQ(Pick("{Enter}", bad_page), kUntouched);
  const std::string short_spec = "{    }01Y0002102";  // too short to be a menu spec
  EXPECT_EQ(Pick("{Enter}", Arguments(kHighKey), short_spec), kUntouched);
  EXPECT_EQ(switch_status, (std::vector<std::int16_t>{5, 5})) << "illegal function call, by way of the switch";
  EXPECT_EQ(rt.error_trap.number, 0) << "the error state is cleared";

  SkLookupArguments a = Arguments(kHighKey);
  // An empty ProgramSwitch leaves nowhere to go, so the same error reaches the caller as an
  // exception.
  EXPECT_THROW(Run("{Enter}", kSlot, [&] { SkLookupList(rt, ProgramSwitch(), a); }, short_spec), runtime::ErrorTrap)
      << "no switch: the caller's trap";
}

TEST_F(SkLookupTest, GoldenSecondPageInTwoColumns) {
  AddItems(kSlot, 30);
  SkLookupArguments a = Arguments(kHighKey);
  a.key_part_length = 6;
  a.first_description_length = 8;
  Pick("{PgDn}", a, "{    }01Y000210225136502@@< Select Item >");
  std::string snap = Snapshots();
  // Searching from offset 1 passes over the heading that opens the text and finds the next one,
  // where the first snapshot ends.
  const std::size_t second = snap.find("\n===", 1);
  // Must stop the test here: npos + 1 wraps to 0, and the resize below would leave an empty
  // snapshot to compare.
  ASSERT_NE(second, std::string::npos) << "the list did not wait for a key:\n" << snap;
  snap.resize(second + 1);
  suite_test::ExpectMatchesGolden(std::filesystem::path("picklists") / "sklookup_second_page.snap", snap);
}

TEST(SkPadKey, ReplacesTheTrailingRunOnly) {
  const struct {
    // Strings, not char pointers, so that the zero bytes inside the cases survive.
    std::string text, find, replace, expected;
  } cases[] = {
      {std::string("AB\0C\0\0", 6), std::string(1, '\0'), " ", std::string("AB\0C  ", 6)},
      {"A--", "-", "*", "A**"},
      {"---", "-", "*", "***"},
      {"ABC", "-", "*", "ABC"},
      {"", "-", "*", ""},
      {"A--", "", "*", "A--"},
  };
  // The text keeps its length. In the first case the zero byte before C stays, as C ends the
  // trailing run; an empty find text changes nothing.
  for (const auto& c : cases) EXPECT_EQ(SkPadKey(c.text, c.find, c.replace), c.expected);
}

}  // namespace
}  // namespace shared
