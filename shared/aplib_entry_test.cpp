/*
 * Drives the vendor and invoice prompts with scripted keystrokes over small test files. A test
 * fills the files, calls Start with the keys, runs the prompt, then checks the returned status,
 * the fields left in `rt` and, in some tests, the screen text from Snapshots. The Enter helpers
 * end the console after the call, so one test can run several scripts in turn. ListWindow is also
 * tested directly, with specs that break its limits.
 */
#include "shared/aplib_entry.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "shared/ap_files_test_util.h"
#include "shared/ccexlook.h"

namespace shared {
namespace {

using testing::Pad;

class VendorEntryTest : public testing::ApFilesTest {
 protected:
  // Vendors V001 to V030 named "Vendor 1" ... "Vendor 30".
  void Vendors(int n = 30) {
    for (int i = 1; i <= n; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "V%03d", i);
      AddVendor(id, "Vendor " + std::to_string(i));
    }
  }
  // An options record with field 36 set, the one that switches the vendor list between its narrow
  // and wide form.
  std::string Options(bool wide) {
    std::string r;
    InitRecord(table, 2, r);
    SetField(table, 2, 36, wide ? "Y" : "N", r);
    return r;
  }
  // One complete run of the vendor field at row 5, column 10. `rt` keeps InputKeyCode, LastKey and
  // the slot afterwards, so the caller can still check them.
  std::int16_t Enter(const std::string& keys, std::string& vendor, bool wide = false) {
    Start(keys);
    const std::int16_t status = EnterVendorId(rt, table, Options(wide), vendor, 5, 10, "Vendor ID: ", "");
    console::shutdown();
    return status;
  }
};

// A page holds 12 vendors, so the pages begin at V001, V013 and V025. In most cases the first
// {Enter} leaves the field blank and so opens the list, and the last one picks. Paging up from a
// list that began at V020 goes back 12 vendors, to V008.
TEST_F(VendorEntryTest, VendorListPagesForwardAndBack) {
  Vendors();
  const struct {
    const char* keys;
    const char* chosen;
  } cases[] = {
      {"{Enter}{Enter}", "V001  "},
      {"{Enter}{PgDn}{Enter}", "V013  "},
      {"{Enter}{PgDn}{Down}{Enter}", "V014  "},
      {"{Enter}{PgDn}{PgDn}{Enter}", "V025  "},
      {"{Enter}{PgDn}{PgDn}{PgDn}{Enter}", "V025  "},  // past the last page: it stays
      {"{Enter}{PgDn}{PgUp}{Enter}", "V001  "},
      {"{Enter}{PgDn}{PgDn}{PgUp}{Down}{Enter}", "V014  "},
      {"{Enter}{PgUp}{Enter}", "V001  "},  // before the first page: it stays
      {"V020{F2}{Enter}", "V020  "},  // F2 lists from the typed ID
      {"V02{F2}{PgUp}{Enter}", "V008  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new, empty ID for each case; a kept one would be the field's default, and {Enter} would
    // search it instead of opening the list.
    std::string vendor;
    EXPECT_EQ(Enter(c.keys, vendor), 0);
    EXPECT_EQ(vendor, c.chosen);
    EXPECT_EQ(rt.InputKeyCode, 0);
    EXPECT_EQ(rt.Files.slots[3].SlotRecord.substr(0, 6), c.chosen) << "the chosen vendor is read";
  }
}

TEST_F(VendorEntryTest, PageOnShowListsTwelveVendorsInTheNarrowWindow) {
  Vendors();
  std::string vendor;
  // The keys run out while the second page is up, so the snapshot shows V013 to V024 and neither
  // V012 nor V025.
  Start("{Enter}{PgDn}");
  EnterVendorId(rt, table, Options(false), vendor, 5, 10, "Vendor ID: ", "");
  // The eight digits are top, left, bottom and right. Bottom 15 is top 2 plus the 12 rows plus 1.
  EXPECT_EQ(rt.MenuLines[0].substr(8, 8), "02161553") << "rows 2-15, columns 16-53";
  const std::string snap = Snapshots();
  EXPECT_NE(snap.find("V013   - Vendor 13"), std::string::npos) << snap;
  EXPECT_NE(snap.find("V024   - Vendor 24"), std::string::npos);
  EXPECT_EQ(snap.find("V025"), std::string::npos);
  EXPECT_EQ(snap.find("V012 "), std::string::npos);
}

TEST_F(VendorEntryTest, WideListShowsAddressAndTelephone) {
  Vendors(3);
  std::string vendor;
  Start("{Enter}");
  EnterVendorId(rt, table, Options(true), vendor, 5, 10, "Vendor ID: ", "");
  // With three vendors the window shrinks: its bottom is 2 + 3 + 1 = 6, not 15.
  EXPECT_EQ(rt.MenuLines[0].substr(8, 8), "02010680") << "rows 2-6, columns 1-80";
  EXPECT_NE(Snapshots().find("V001   - Vendor 1                   1 Main Street            555-0100"), std::string::npos)
      << Snapshots();
}

TEST_F(VendorEntryTest, LeavingOrAnEmptyListBacksOutWithABlankId) {
  // Three characters are not a full ID, so EnterVendorId blanks the field, and {Enter} asks for
  // the list.
  std::string vendor = "OLD";
  EXPECT_EQ(Enter("{Enter}", vendor), kListLeft) << "no vendors: the message waits, then Escape";
  EXPECT_NE(Snapshots().find("No selections available."), std::string::npos);
  EXPECT_EQ(vendor, "      ");
  EXPECT_EQ(rt.InputKeyCode, 2);
  EXPECT_EQ(rt.LastKey, 27);

  Vendors(3);
  vendor = "V002";
  EXPECT_EQ(Enter("{F2}{Esc}", vendor), kListLeft);
  EXPECT_EQ(vendor, "      ");
  EXPECT_EQ(rt.InputKeyCode, 2);
  // After leaving, the slot has no current record, so no vendor can be taken as chosen.
  EXPECT_EQ(rt.Files.slots[3].SlotRecordPos, 0);
}

TEST_F(VendorEntryTest, TypedIdIsSearched) {
  Vendors(3);
  // The last two cases return 0 just as the found V002 does, and InputKeyCode alone tells them
  // apart. The two failed searches keep InputKeyCode at 0, since the user did give an ID.
  const struct {
    const char* keys;
    std::int16_t status;
    std::int16_t input_key;
  } cases[] = {
      {"V002{Enter}", 0, 0},
      {"V009{Enter}", 103, 0},   // after the last vendor
      {"V001X{Enter}", 105, 0},  // between vendors
      {"V002{Esc}", 0, 27},      // left: nothing searched
      {"{Up}", 0, 328},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string vendor;
    EXPECT_EQ(Enter(c.keys, vendor), c.status);
    EXPECT_EQ(rt.InputKeyCode, c.input_key);
  }
}

TEST_F(VendorEntryTest, ListWindowChecksItsSpecButStillLists) {
  Vendors(20);
  // A valid spec to start from: a case changes one value of a fresh copy, so its result comes from
  // that change.
  const auto base = [] {
    ListSpec s;
    s.column_start = {1, 7, 0, 0, 0, 0};
    s.column_length = {6, 25, 0, 0, 0, 0};
    s.key_length = 6;
    s.top = 2;
    s.left = 16;
    s.rows = 12;
    s.file_slot = 3;
    return s;
  };
  const struct {
    const char* what;
    void (*change)(ListSpec&);
    std::int16_t result;
  } cases[] = {
      {"valid", [](ListSpec&) {}, 0},
      {"16 rows", [](ListSpec& s) { s.rows = 16; }, -2},
      {"top 19", [](ListSpec& s) { s.top = 19; }, -3},
      {"left 0", [](ListSpec& s) { s.left = 0; }, -4},
      {"left 79: too wide as well, the last check counts", [](ListSpec& s) { s.left = 79; }, -5},
      {"too wide", [](ListSpec& s) { s.column_length[1] = 70; }, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListSpec spec = base();
    c.change(spec);
    Start("{End}{Enter}");
    // ListWindow has to overwrite the 99, also with 0 for a valid spec.
    std::int16_t result = 99;
    ListWindow(rt, spec, "", "", "\xFF", "Select Vendor", result);
    console::shutdown();
    EXPECT_EQ(result, c.result);
    // {End} goes to the last row of the page, which shows that the list still works after a
    // negative result: 12 rows end at V012, 16 rows at V016.
    EXPECT_EQ(rt.Files.slots[3].SlotKey, spec.rows == 16 ? "V016  " : "V012  ") << "the page's last vendor";
  }
}

TEST_F(VendorEntryTest, RangeOfVendors) {
  Vendors(9);
  // R picks the range from the menu, and the rest is typed into the two prompts. The lone {Enter}
  // after a refused entry answers its message box; the next ID is then typed at the starting
  // prompt.
  const struct {
    const char* keys;
    const char* start;
    const char* end;
  } cases[] = {
      {"RV003{Enter}V007{Enter}", "V003  ", "V007  "},
      // Ending before starting: refused, then asked again from the start.
      {"RV007{Enter}V003{Enter}{Enter}V002{Enter}V004{Enter}", "V002  ", "V004  "},
      // A vendor not on file is refused with a message.
      {"RV00X{Enter}{Enter}V005{Enter}V006{Enter}", "V005  ", "V006  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string start, end;
    Start(c.keys);
    SelectVendorRange(rt, table, Options(false), start, end, 10, "");
    console::shutdown();
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(rt.InputKeyCode, 0);
  }

  std::string start, end;
  // With all vendors chosen no prompt follows, so the one key is the whole script.
  Start("A");
  SelectVendorRange(rt, table, Options(false), start, end, 10, "");
  EXPECT_EQ(start, "V001  ");
  EXPECT_EQ(end, std::string(6, '\xFF')) << "as many highest characters as the first key has";
}

TEST_F(VendorEntryTest, BackingOutOfTheRange) {
  Vendors(3);
  // The marks "S" and "E" show that Escape at the starting prompt leaves both ends unwritten.
  std::string vendor = "V001  ", start = "S", end = "E";
  Start("{Esc}");
  EXPECT_EQ(EnterVendorRange(rt, table, Options(false), vendor, start, end, 10, ""), 0);
  EXPECT_EQ(start, "S");
  EXPECT_EQ(end, "E");
  console::shutdown();

  Start("{Esc}");
  SelectVendorRange(rt, table, Options(false), start, end, 10, "");
  // The menu reports leaving through LastKey, as SelectVendorRange returns no value.
  EXPECT_EQ(rt.LastKey, 27);
  EXPECT_EQ(start, "S");
}

class InvoiceEntryTest : public VendorEntryTest {
 protected:
  // The base SetUp comes first because the invoices are added to the files it prepares. Kind 2
  // stays without an invoice, so a search through "123" has to pass over a miss.
  void SetUp() override {
    VendorEntryTest::SetUp();
    AddInvoice("V001", '1', "INV-A");
    AddInvoice("V001", '3', "INV-B");
    AddInvoice("V001", '4', "INV-X");  // a kind not asked for
    AddInvoice("V002", '1', "INV-C");
  }
  // Hides the vendor helper of the same name. The kinds are fixed at "123", and an empty title
  // turns the pick list off.
  void Enter(const std::string& keys, std::string& invoice, std::string& record, bool must_be_new,
             const std::string& title = "Select Invoice") {
    Start(keys);
    EnterInvoiceId(rt, table, 6, 10, "Invoice: ", "V001  ", invoice, record, must_be_new, "123", title);
    console::shutdown();
  }
};

TEST_F(InvoiceEntryTest, PickListOffersTheVendorsInvoicesOfTheKinds) {
  const struct {
    const char* keys;
    // F2 and a blank {Enter} open the same list. {End} lands on INV-B, since the kind 4 invoice
    // after it lies beyond the last kind asked for.
    const char* chosen;
  } cases[] = {{"{F2}{Enter}", "INV-A"}, {"{F2}{Down}{Enter}", "INV-B"}, {"{Enter}{End}{Enter}", "INV-B"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string invoice, record;
    Enter(c.keys, invoice, record, false);
    EXPECT_EQ(invoice, Pad(c.chosen, 23));
    EXPECT_EQ(GetField(table, 6, 2, record), Pad(c.chosen, 23)) << "the invoice is read";
    EXPECT_EQ(rt.InputKeyCode, 0);
  }
  // A second run without a pick, to look at the list itself.
  std::string invoice, record;
  Start("{F2}");
  EnterInvoiceId(rt, table, 6, 10, "Invoice: ", "V001  ", invoice, record, false, "123", "Select Invoice");
  const std::string snap = Snapshots();
  EXPECT_NE(snap.find(" INV-A"), std::string::npos) << snap;
  EXPECT_EQ(snap.find("INV-X"), std::string::npos) << "kind 4 is past the bound";
  EXPECT_EQ(snap.find("INV-C"), std::string::npos) << "another vendor's";
  EXPECT_EQ(rt.InputKeyCode, 2) << "the list was left";
}

TEST_F(InvoiceEntryTest, TypedNumberIsLookedUpUnderEachKind) {
  std::string invoice, record;
  // The searches under kinds 1 and 2 miss before kind 3 finds the number.
  Enter("INV-B{Enter}", invoice, record, false);
  EXPECT_EQ(GetField(table, 6, 2, record), Pad("INV-B", 23)) << "found under kind 3";
  EXPECT_EQ(rt.InputKeyCode, 0);

  // Unknown: message 020, asked again; then backed out.
  invoice.clear();
  // A refused number must not touch `record`, and the mark would show it. The second {Enter}
  // answers message 020, and Escape then ends the prompt with InputKeyCode 2, not 27 as in the
  // vendor field.
  record = "unchanged";
  Enter("INV-Z{Enter}{Enter}{Esc}", invoice, record, false);
  EXPECT_EQ(rt.InputKeyCode, 2);
  EXPECT_EQ(record, "unchanged");
  EXPECT_EQ(rt.MessageCode, "020");
}

TEST_F(InvoiceEntryTest, NewInvoiceMustNotExist) {
  std::string invoice, record;
  // For a new invoice not being found is the success: the prompt returns with 0 and reads no
  // record.
  Enter("INV-NEW{Enter}", invoice, record, true);
  EXPECT_EQ(invoice, Pad("INV-NEW", 23));
  EXPECT_EQ(rt.InputKeyCode, 0);

  invoice.clear();
  // The second {Enter} answers the message, after which the same field is asked again and takes
  // the new number.
  Enter("INV-A{Enter}{Enter}{C-End}INV-NEW2{Enter}", invoice, record, true);
  EXPECT_EQ(invoice, Pad("INV-NEW2", 23)) << "an existing number is refused (message 023)";
  EXPECT_EQ(rt.InputKeyCode, 0);

  // Without a title there is no list: a blank number is asked again.
  invoice.clear();
  // The blank {Enter} brings neither list nor message, so Escape is the next key the field gets.
  Enter("{Enter}{Esc}", invoice, record, true, "");
  EXPECT_EQ(rt.InputKeyCode, 2);
}

}  // namespace
}  // namespace shared
