/*
 * Checks how menu specs and items are parsed, where a menu is drawn, and which choice and LastKey
 * follow from the keys played. The parser tests need no screen. The Menu tests run on ScreenTest:
 * Start takes the keys, MenuLines is filled, then MenuShow or DrawMenu runs and screen cells are
 * read back. Expected screen rows are the spec's rows plus 4.
 */
#include "runtime/menu.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "runtime/hand_over.h"
#include "runtime/screen_test_util.h"

namespace runtime {
namespace {

using testing::TrapDetail;
namespace key = console::key;

TEST(MenuSpec, ReadsTheSpecsOfThePrograms) {
  // The fields split as 01 Y 01 02 1 03 27 06 54 01 02, then the hot keys CR ended by "<", then
  // the title with its inner blanks kept.
  const MenuSpec a = ParseMenuSpec("01Y01021032706540102CR<< INVOICE OPTIONS >");
  EXPECT_FALSE(a.has_keys);
  EXPECT_EQ(a.window, 1);
  EXPECT_EQ(a.flag, 'Y');
  EXPECT_EQ(a.default_item, 1);
  EXPECT_EQ(a.style, 2);
  EXPECT_EQ(a.spacing, 1);
  // Rows count in the work area: row 03 is screen row 7.
  EXPECT_EQ(a.rect, (ScreenRect{7, 27, 10, 54}));
  EXPECT_EQ(a.columns, 1);
  EXPECT_EQ(a.items, 2);
  EXPECT_EQ(a.hot_keys, "CR");
  EXPECT_EQ(a.title, " INVOICE OPTIONS ");

  const MenuSpec b = ParseMenuSpec("{  0*0}01Y000210114145401" "07< SELECT CUSTOMER ID >");
  EXPECT_TRUE(b.has_keys);
  EXPECT_TRUE(b.keys.contains(key::kF10));
  EXPECT_TRUE(b.keys.contains(key::kShiftF10));
  EXPECT_FALSE(b.keys.contains(key::kF1 + 1));
  EXPECT_EQ(b.after_keys, 7u);
  EXPECT_EQ(b.hot_keys, "");
  EXPECT_EQ(b.title, " SELECT CUSTOMER ID ");

  const MenuSpec c = ParseMenuSpec("{   *0}02Y0803101012080" "0222MTOWEPKHRDUCBZY29FJLX<< Program Selections >");
  EXPECT_EQ(c.columns, 2);
  EXPECT_EQ(c.items, 22);
  EXPECT_EQ(c.hot_keys, "MTOWEPKHRDUCBZY29FJLX");
  // PopUpMenu's computed corners may lie above the screen.
  EXPECT_EQ(ParseMenuSpec("03Y00032-3284752" "0105AB<<x>").rect.top, 1);
}

TEST(MenuSpec, RefusesUnfilledPlaceholdersAndMalformedSpecs) {
  // `says` is a part of the expected detail. The last spec lacks its item count as well as its
  // "}", so the unclosed brace has to be reported first.
  const struct {
    const char* spec;
    const char* says;
  } cases[] = {
      {"01Y000210114145401@@< SELECT CUSTOMER ID >", "the number of items is the placeholder \"@@\""},
      {"{   *0}02Y&&0310101208002" "22<< Program Selections >", "the default item is the placeholder \"&&\""},
      {"01Y0002102251365##02< Select Vendor >", "the number of columns is the placeholder \"##\""},
      {"10Y00021011414540102<x>", "windows are numbered 01 to 09"},
      {"01Y00021011414540102", "title"},
      {"01Y0002x011414540102<x>", "line spacing"},
      {"01Y00021011414540137<x>", "at most 36 items"},
      {"{2 0*01Y000210114145401<x>", "no closing"},
  };
  for (const auto& c : cases) {
    const std::string detail = TrapDetail([&] { ParseMenuSpec(c.spec); });
    EXPECT_NE(detail.find(c.says), std::string::npos) << c.spec << " gave: " << detail;
  }
}

// A help number is taken only from brackets around digits at the item's end, trailing blanks
// aside. The blank before the bracket stays in the text.
TEST(MenuItem, HelpNumberIsNotShown) {
  EXPECT_EQ(ParseMenuItem("A - All Vendors <306>").text, "A - All Vendors ");
  EXPECT_EQ(ParseMenuItem("A - All Vendors <306>").help, 306);
  EXPECT_EQ(ParseMenuItem(" C - Current Invoices").help, -1);
  EXPECT_EQ(ParseMenuItem("<═══ not a help <x>").text, "<═══ not a help <x>");
  // Padded to the menu's width after the help number: still a help number.
  EXPECT_EQ(ParseMenuItem("S - Skip Vendor <307>    ").text, "S - Skip Vendor ");
  EXPECT_EQ(ParseMenuItem("S - Skip Vendor <307>    ").help, 307);
  EXPECT_EQ(ParseMenuItem("     ").help, -1);
}

class Menu : public testing::ScreenTest {
 protected:
  // `keys_in_front` is empty or a whole key set in braces, as it goes directly before the window
  // number. Rows 12 to 20 leave seven lines inside the frame for the seven items.
  void Frequencies(const std::string& keys_in_front = "") {
    rt.MenuLines.fill("");
    rt.MenuLines[0] = keys_in_front + "01Y03021122220450107WTMBQSA<< SELECT FREQUENCY >";
    const char* items[] = {"W - Weekly <101>", "T - Two Weeks", "M - Monthly", "B - Bimonthly",
                           "Q - Quarterly",    "S - Semiannual", "A - Annual"};
    for (int i = 0; i < 7; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = items[i];
  }
};

TEST_F(Menu, ChoicesAndWhatLeaves) {
  // The highlight starts on item 3, so three Ups go to 2, 1 and 7. "q" matches the fifth hot key,
  // Q, while LastKey keeps the lower-case letter. A blank set in braces differs from no braces:
  // F10 is then ignored and Enter chooses.
  const struct {
    const char* keys;
    const char* key_set;  // in front of the spec
    std::int16_t choice;
    int last_key;
  } cases[] = {
      {"{Enter}", "", 3, key::kEnter},                 // the default item
      {"{Down}{Down}{Enter}", "", 5, key::kEnter},
      {"{Up}{Up}{Up}{Enter}", "", 7, key::kEnter},     // wraps round
      {"{Home}{Enter}", "", 1, key::kEnter},
      {"q", "", 5, 'q'},                                // a hot key chooses at once
      {"{Esc}", "", kMenuLeft, key::kEscape},
      {"{PgUp}", "", kMenuPageUp, key::kPgUp},
      {"{PgDn}", "", kMenuPageDown, key::kPgDn},
      {"{C-PgUp}", "", key::kCtrlPgUp, key::kCtrlPgUp},
      {"{F10}", "{  0*0}", key::kF10, key::kF10},
      {"{S-F10}", "{  0*0}", key::kShiftF10, key::kShiftF10},
      {"{F2}{F10}", "{  0*0}", key::kF10, key::kF10},  // F2 is not in the set: ignored
      {"{F10}{Enter}", "{    }", 3, key::kEnter},     // no key leaves
      {"{F5}", "", key::kF1 + 4, key::kF1 + 4},        // no braces: every function key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key_set) + c.keys);
    Start(c.keys);
    Frequencies(c.key_set);
    EXPECT_EQ(MenuShow(rt), c.choice);
    EXPECT_EQ(rt.LastKey, c.last_key);
    std::int16_t result = 0;
    MenuClose(rt, result);
    EXPECT_EQ(result, c.choice);
    console::shutdown();
  }
}

TEST_F(Menu, EscapeGives27WhenTheFlagIsNotY) {
  Start("{Esc}");
  Frequencies();
  // Index 2 is the flag only because this spec has no braces in front; places 0 and 1 hold the
  // window number.
  rt.MenuLines[0][2] = 'N';
  EXPECT_EQ(MenuShow(rt), 27);
}

TEST_F(Menu, DrawsAtTheSpecsPlaceAndCloses) {
  // The first Enter ends MenuShow on item 4, one below the default; the second is left for
  // MenuSelect.
  Start("{Down}{Enter}{Enter}");
  const std::string before = Row(17);
  Frequencies();
  EXPECT_EQ(MenuShow(rt), 4);
  // Rows 12-20 of the work area are screen rows 16-24; columns 22-45.
  EXPECT_EQ(Cells(16, 22, 24), "╔══");  // style 02: double lines
  EXPECT_NE(Row(16).find(" SELECT FREQUENCY "), std::string::npos);
  EXPECT_EQ(Cells(17, 23, 38), "W - Weekly      ");  // help number not shown
  EXPECT_EQ(AttrAt(17, 23), console::kAttrHighlighted);  // the hot key W
  EXPECT_EQ(AttrAt(20, 23), console::kAttrReverse);      // item 4, chosen
  // MenuSelect goes on from the item chosen last.
  EXPECT_EQ(MenuSelect(rt), 4);
  std::int16_t result = 0;
  MenuClose(rt, result);
  EXPECT_EQ(Row(16), "");
  EXPECT_EQ(Row(17), before);
}

TEST_F(Menu, ItemsFillColumnsTopToBottom) {
  // The pop-up menu builder's example: five items, spacing 2, corners
  // computed as top 3, left 28, bottom 15, right 52.
  Start("");
  // Five items with a blank line above each and one below the last need 11 lines, 13 with the
  // frame: screen rows 7 to 19. Item n is on row 7 + 2n.
  rt.MenuLines[0] = "03Y00032032815520105AB<<Menu>";
  for (int i = 1; i <= 5; ++i) rt.MenuLines[static_cast<std::size_t>(i)] = "Item " + std::to_string(i);
  DrawMenu(rt, 1);
  EXPECT_EQ(Cells(7, 28, 28), "┌");
  EXPECT_EQ(Cells(19, 52, 52), "┘");
  EXPECT_EQ(Cells(9, 29, 34), "Item 1");  // a blank line above each item
  EXPECT_EQ(Cells(17, 29, 34), "Item 5");
  EXPECT_EQ(Row(18).substr(27), "│                       │");

  // Columns 12 to 57 are inside the frame, 23 for each item column, so the second starts at 12 +
  // 23 = 35.
  rt.MenuLines[0] = "02Y00031011110580205<<Two>";
  DrawMenu(rt, 1);
  EXPECT_EQ(Cells(6, 12, 17), "Item 1");
  EXPECT_EQ(Cells(8, 12, 17), "Item 3");
  EXPECT_EQ(Cells(6, 35, 40), "Item 4");  // the second column starts after three
}

TEST_F(Menu, UnfilledCountIsAnErrorNotAScreen) {
  Start("");
  rt.MenuLines[0] = "01Y000210114145401@@< SELECT CUSTOMER ID >";
  rt.MenuLines[1] = "C00001";
  // The spec must be refused before anything is drawn or the menu counts as shown; row 6 would
  // have held the first item.
  EXPECT_NE(TrapDetail([&] { MenuShow(rt); }), "");
  EXPECT_EQ(Row(6), "");
  EXPECT_FALSE(rt.screen.menu.shown);
}

TEST_F(Menu, HelpOfTheHighlightedItem) {
  WriteResource("MENU.txt", "@101\nPay every week.\n");
  Start("{F1}");
  rt.HelpFileName = "MENU";
  Frequencies();
  // Highlights item 1, whose help number 101 is the entry written above.
  rt.MenuLines[0].replace(3, 2, "01");
  MenuShow(rt);
  EXPECT_NE(Snapshots().find("Pay every week."), std::string::npos) << Snapshots();
}

TEST(MenuBuildFromFile, DefaultIsTheRunningTasksItem) {
  const struct {
    const char* group;
    const char* task;
    const char* spec_after;
  } cases[] = {
      {"01", "02", "{   *0}02Y020310101208002"},
      {"02", "09", "{   *0}02Y120310101208002"},  // t + 3
      {"03", "04", "{   *0}02Y180310101208002"},  // t + 3 + 11
      {"  ", "00", "{   *0}02Y000310101208002"},
  };
  for (const auto& c : cases) {
    RunTimeShareBlock rt;
    HandOverPut(rt.HandOver, handover::kProgramGroup, c.group);
    HandOverPut(rt.HandOver, handover::kTaskNumber, c.task);
    // The spec stops before its item count and title, so the replacement has to work on an
    // incomplete spec. Task 09 of group 02 gives 9 + 3 = 12.
    rt.MenuLines[0] = "{   *0}02Y&&0310101208002";
    EXPECT_EQ(MenuBuildFromFile(rt, 3, 11), c.spec_after) << c.group << c.task;
    EXPECT_EQ(rt.MenuLines[0], c.spec_after);
  }
}

}  // namespace
}  // namespace runtime
