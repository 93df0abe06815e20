/*
 * Runs KeyedPickList over thirty vendors with scripted keys and checks the chosen key, the menu
 * lines and the state left behind. Request() builds a list of 12 rows between two keys, and Pick()
 * runs one complete console session with it. Because Pick() shuts the console down before
 * returning, the tests inspect rt afterwards.
 */
#include "shared/aplib_picklist.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/share_block.h"
#include "shared/ap_files_test_util.h"

namespace shared {
namespace {

class PickListTest : public testing::ApFilesTest {
 protected:
  void SetUp() override {
    ApFilesTest::SetUp();
    for (int i = 1; i <= 30; ++i) {
      // Zero-padded numbers make the key order match the counting order, V001 to V030.
      char id[16];
      std::snprintf(id, sizeof id, "V%03d", i);
      AddVendor(id, "Vendor " + std::to_string(i));
    }
  }
  KeyedPickRequest Request(const std::string& start, const std::string& bound) {
    KeyedPickRequest r;
    // Characters 9-10 put the top row at 03. The first "@@" is the bottom row and the second the
    // item count, both filled in for each page.
    r.spec = "01Y000210316@@5401@@< Vendors >";
    r.start_key = start;
    r.bound = bound;
    r.key_part_start = 1;
    r.key_part_length = 4;
    r.text_start = 7;
    // Ten characters leave one blank after "Vendor 15", hence the gap before "<000>" in the
    // expected items.
    r.text_length = 10;
    r.rows = 12;
    return r;
  }
  std::string Pick(const std::string& keys, const KeyedPickRequest& request) {
    Start(keys);
    // Slot 3 holds the vendors. Both key words are cleared as well, so what the tests read
    // afterwards comes from this run.
    rt.Files.FileSlot = 3;
    rt.InputKeyCode = 0;
    rt.LastKey = 0;
    std::int16_t result = 0;
    const std::string chosen = KeyedPickList(rt, request, result);
    console::shutdown();
    return chosen;
  }
};

// The range V003 to V024 has 22 keys, a page of 12 and a page of 10. That is why PgDn lands on
// V015 and End on the second page gives V024.
TEST_F(PickListTest, PagesWithinTheBound) {
  const struct {
    const char* keys;
    const char* chosen;
  } cases[] = {
      {"{Enter}", "V003"},
      {"{PgDn}{Enter}", "V015"},
      {"{PgDn}{PgDn}{Enter}", "V015"},        // V025 and on pass the bound: the page stays
      {"{PgDn}{PgUp}{Down}{Enter}", "V004"},
      {"{PgUp}{Enter}", "V003"},              // never before the start key
      {"{PgDn}{C-PgUp}{Enter}", "V003"},
      {"{PgDn}{End}{Enter}", "V024"},
      {"{F5}{Enter}", "V003"},                // any other key: the same page again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Pick(c.keys, Request("V003", "V024")), c.chosen);
    EXPECT_EQ(rt.LastKey, 0);
    EXPECT_EQ(rt.InputKeyCode, 0);
    // Shows that the record was really read, not just its key returned.
    EXPECT_EQ(rt.Files.slots[3].SlotRecord.substr(0, 4), c.chosen);
  }
}

TEST_F(PickListTest, ItemsAndPageSpec) {
  Pick("{PgDn}", Request("V003", "V024"));
  // The window shrinks with the page: top row 3 plus 10 items plus 1 gives bottom row 14.
  EXPECT_EQ(rt.MenuLines[0], "01Y00021031614540110< Vendors >") << "rows 3 to 14 for 10 items";
  EXPECT_EQ(rt.MenuLines[1], " V015 - Vendor 15 <000>");
  EXPECT_EQ(rt.MenuLines[10], " V024 - Vendor 24 <000>");
  // The first page had V013 on this line, so it must have been cleared.
  EXPECT_EQ(rt.MenuLines[11], "");
}

// In the last case only the first three characters are compared with the bound: "V01" passes
// "V00", so even the first key is out of range.
TEST_F(PickListTest, LeavingOrNothingInRangeBacksOut) {
  const struct {
    const char* what;
    const char* keys;
    const char* start;
    const char* bound;
    bool message;
  } cases[] = {
      {"Escape", "{Esc}", "V001", "V030", false},
      {"start after the last key", "{Enter}", "W", "Z", true},  // the message is answered with Enter
      {"first key past the bound", "{Enter}", "V010", "V00", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pick(c.keys, Request(c.start, c.bound)), "");
    EXPECT_EQ(rt.LastKey, 27);
    EXPECT_EQ(rt.InputKeyCode, 2);
    EXPECT_EQ(rt.MessageText == "No selections available.", c.message);
    // Keeps one case's message from being counted for the next.
    rt.MessageText.clear();
  }
}

}  // namespace
}  // namespace shared
