// End-to-end tests of the numbered screens: the screenlib tool builds the
// library from the shipped sources (resources/screens) and the test pages
// beside this file, the report writer's DOS file layer finds it in the
// program directory, and the screens are shown on the headless console.
// Each golden file holds the snapshots the console wrote while the screens
// waited for keys; SUITE_UPDATE_GOLDEN=1 writes them from the run instead
// of comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reportwriter/foundation/picklist.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/screenlib.h"
#include "tests/support/rw_screens.h"

namespace {

class NumberedScreens : public ShippedScreensTest {
 protected:
  std::vector<std::string> test_sources() const override {
    return {"tests/rwscreens/helppages.scr"};
  }
  void expect_golden(const std::string& name) { ShippedScreensTest::expect_golden("rwscreens", name); }
};

TEST_F(NumberedScreens, FileErrorScreenWithItsFields) {
  type("");
  show_screen(lib_, 258);
  put_screen_field(lib_, 258, 0, "C:\\HTA\\DATA\\CUSTOMER.DAT");
  put_screen_field(lib_, 258, 1, "   2");
  // The pause after it, as the file-error report waits for a key.
  show_screen(lib_, 40);
  set_cursor(23, 79);
  EXPECT_EQ(read_key_code(), kKeyEscape);  // the script is empty
  expect_golden("file_error");
}

TEST_F(NumberedScreens, MainMenuChoiceWithItsFrameActive) {
  type("{Down}{Down}");
  EXPECT_EQ(ask_on_screen(lib_, 0), kScreenEscape);
  expect_golden("main_menu");
}

TEST_F(NumberedScreens, HelpFramePagedAndTheScreenBelowRestored) {
  // The first page, then (a second run) the second.
  for (const char* keys : {"", "{PgDn}"}) {
    type(keys);
    show_screen(lib_, 0);  // something for the frame to cover
    const std::vector<console::Cell> before(console::screen().cells.begin(),
                                            console::screen().cells.end());
    show_help_pages(lib_, 9001);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), console::screen().cells.begin()));
  }
  expect_golden("help_frame");
}

TEST_F(NumberedScreens, PickListPaged) {
  const char* names[] = {"ACCOUNTS PAYABLE", "ACCOUNTS RECEIVABLE", "ASSETS", "BANK RECONCILE",
                         "CASH RECEIPTS", "CHECKS", "CUSTOMERS", "DEPARTMENTS", "EMPLOYEES",
                         "FIXED ASSETS", "GENERAL LEDGER", "INVENTORY", "INVOICES", "JOB COST",
                         "PAYROLL", "PURCHASE ORDERS", "SALES TAX", "VENDORS"};
  // The view pick's window: rows 10-15 framed, two columns of four rows.
  const pick_window window{11, 14, 6, 44, 38, 32, 59, 58};
  // Page 1; page 2 with an entry marked and the next one current; page 3,
  // where the list ends.
  for (const char* keys : {"", "{PgDn}{Down}{Enter}{Down}", "{PgDn}{PgDn}"}) {
    type(keys);
    clear_screen();
    fill_window(10, 0, 15, 79, 23);
    draw_box(10, 0, 15, 79, 1, 31);
    std::vector<pick_entry> list;
    for (const char* n : names) list.push_back(pick_entry{0, 0, n, false});
    EXPECT_EQ(pick_list(lib_, list, window, 0, kPickMultiple), kPickEscape);
  }
  expect_golden("pick_list");
}

}  // namespace
