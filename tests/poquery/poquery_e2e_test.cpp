// PODUTY2.RTM end to end: from MENU.RTM on the demo companies to the PO
// menu, "Q - Query Inventory Items" chained from PODUTY1.RTM, and the item
// query's views; the frame's answers to tasks not yet here and to a task
// number no menu gives.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "tests/support/ap_demo.h"
#include "tests/support/data_files.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/po_direct.h"

namespace {

namespace fs = std::filesystem;

using suite_test::CountOf;
using suite_test::ScreenWords;

// Company 01 (or 02), run date 03/15/26, module PO, entry "A" of PODUTY1
// (PO entry, its function menu left with F10), then the PO menu's "Q",
// which chains to PODUTY2.RTM.
std::string ToQuery(bool company_two = false) {
  // Company 02 is one step below 01 in the list, so it needs one Down before Enter.
  std::string keys = company_two ? "{Down}{Enter}" : "{Enter}";
  // Ctrl-End clears the date field first, so the typed date replaces whatever was proposed there
  // instead of mixing with it.
  keys += "{C-End}03/15/26{Enter}";
  // The number of Downs depends on which modules each company has: 01 reaches PO after six, 02
  // after two (AP to JC to PO). A module added to or dropped from a demo company shifts these
  // counts.
  for (int i = 0; i < (company_two ? 2 : 6); ++i) keys += "{Down}";  // company 02: AP, JC, PO
  // No Enter follows the Q. The keys end as the query starts, so a test can append its own from
  // the item type prompt on.
  return keys + "{Enter}A{F10}Q";
}

// Type P (proposed), department, item number.
std::string Item(const std::string& department, const std::string& number, const std::string& type = "") {
  // An empty type sends a bare Enter, which takes the proposed P. Item("ELE", "WIRE-12GA") becomes
  // {Enter}ELE{Enter}WIRE-12GA{Enter}, leaving the query on the item's master view.
  return (type.empty() ? "{Enter}" : type + "{Enter}") + department + "{Enter}" + number + "{Enter}";
}

// Each Hta call is a new session from the main menu, so a test gets to a deeper view by replaying
// the whole path with more keys, not by going on from the previous call. Results such as
// snapshots_ belong to the latest call and must be read before the next one.
class POQueryE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }
  // The screen on which PODUTY2.RTM first waits with no keys left, reduced to its words so that
  // column spacing does not matter. The golden comparisons take the unreduced FirstWait text
  // instead, because there the layout counts.
  std::string Screen() const { return ScreenWords(FirstWait("PODUTY2.RTM")); }
};

TEST_F(POQueryE2E, TheLIFOItemsMasterActivityAndCostingViews) {
  Hta(ToQuery());
  EXPECT_NE(Screen().find("ITEM TYPE (P/S):"), std::string::npos) << snapshots_ << stderr_;

  Hta(ToQuery() + Item("ELE", "WIRE-12GA"));
  const std::string master = Screen();
  suite_test::ExpectMatchesGolden("poquery/lifo_master.txt", FirstWait("PODUTY2.RTM"));
  for (const char* text : {"ITEM DESCRIPTION..Wire 12 ga, per foot", "COSTING METHOD....LIFO", "VENDOR ID.........BRIGHT",
                           "INVENTORY STATUS", "QUANTITY-ON-HAND.", "PRICE A.........."}) {
    EXPECT_NE(master.find(text), std::string::npos) << text << "\n" << master;
  }

  // Enter: the point-of-sale block of the item's supplement; Enter again:
  // the activity view.
  Hta(ToQuery() + Item("ELE", "WIRE-12GA") + "{Enter}");
  EXPECT_NE(Screen().find("POINT-OF-SALE INFORMATION"), std::string::npos) << snapshots_;
  Hta(ToQuery() + Item("ELE", "WIRE-12GA") + "{Enter}{Enter}");
  const std::string activity = Screen();
  suite_test::ExpectMatchesGolden("poquery/lifo_activity.txt", FirstWait("PODUTY2.RTM"));
  for (const char* text : {"PTD ACTIVITY", "YTLP ACTIVITY", "CURRENT QTY-ON-HAND...:", "# UNITS AVAILABLE.....:",
                           "ITEM VALUATION........:", "UNITS ON ORDER........:", "'C' TO VIEW COSTING DATA"}) {
    EXPECT_NE(activity.find(text), std::string::npos) << text << "\n" << activity;
  }

  // C is the choice the activity view offers for costing data. The screen is kept in a variable
  // because the printing run below replaces the snapshots before the last checks read it.
  Hta(ToQuery() + Item("ELE", "WIRE-12GA") + "{Enter}{Enter}C{Enter}");
  const std::string costing = Screen();
  suite_test::ExpectMatchesGolden("poquery/lifo_costing.txt", FirstWait("PODUTY2.RTM"));

  // "P" prints the costing report on the terminal's printer 1 (Enter takes
  // the proposed printer): the spool file holds it.
  Hta(ToQuery() + Item("ELE", "WIRE-12GA") + "{Enter}{Enter}C{Enter}P{Enter}{Enter}");
  std::vector<std::string> spooled;
  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) spooled.push_back(suite_test::ReadWholeFile(e.path()));
  // This must be an ASSERT: front() on an empty vector is undefined. Exactly one file also makes
  // the directory's iteration order irrelevant.
  ASSERT_EQ(spooled.size(), 1u) << snapshots_;
  suite_test::ExpectMatchesGolden("poquery/lifo_costing_report.txt", spooled.front());
  EXPECT_NE(costing.find("Purchased Unit Cost Amount Remaining"), std::string::npos) << costing;
  // The first and twelfth rows must both be there. The blank before "1." keeps it from matching
  // inside "11.".
  for (const char* line : {" 1.", "12."}) EXPECT_NE(costing.find(line), std::string::npos) << line << costing;
}

TEST_F(POQueryE2E, WithoutThePointOfSaleRecordNoBlockIsShownAndTheSupplementIsNotOpened) {
  // The supplemental company file without company 01's "PS" record, and no
  // supplement on file: a query that opened it would stop at "not found".
  const fs::path supplemental = dir_ / "sys/SUPPCOMP.DAT";
  ASSERT_TRUE(fs::exists(supplemental));
  std::string record = suite_test::ReadWholeFile(supplemental);
  // Four characters replace four, so the record keeps its length and layout, but its key no longer
  // answers for company 01.
  record.replace(0, 4, "PS09");
  suite_test::WriteWholeFile(supplemental, record);
  // Data and key file both go, and a remove that finds nothing stops the test, so the supplement
  // is known to have been there before.
  for (const char* name : {"CO01/IN/IN01SUP.D01", "CO01/IN/IN01SUP.K01"}) ASSERT_TRUE(fs::remove(dir_ / name)) << name;

  Hta(ToQuery() + Item("ELE", "WIRE-12GA") + "{Enter}");
  const std::string screen = Screen();
  // One Enter is enough here; with the point-of-sale block the same view takes two.
  EXPECT_NE(screen.find("PTD ACTIVITY"), std::string::npos) << "straight from the master to the activity\n" << snapshots_;
  EXPECT_EQ(snapshots_.find("POINT-OF-SALE"), std::string::npos);
  EXPECT_EQ(snapshots_.find("not found"), std::string::npos);
}

TEST_F(POQueryE2E, TheSpecificUnitItemsSerialViewAndExtendedDescription) {
  // U opens the serial view of this specific-unit item, where the LIFO item above used C for its
  // costing.
  Hta(ToQuery() + Item("ELE", "METER-DMM") + "{Enter}{Enter}U{Enter}");
  const std::string serial = Screen();
  EXPECT_NE(serial.find("SERIAL NUMBER"), std::string::npos) << snapshots_;
  EXPECT_NE(serial.find(" 1."), std::string::npos) << serial;

  Hta(ToQuery() + Item("ELE", "METER-DMM") + "{Enter}{Enter}E{Enter}");
  EXPECT_NE(Screen().find("Extended Description"), std::string::npos) << snapshots_;

  // The item printout with its extended description, on printer 1.
  Hta(ToQuery() + Item("ELE", "METER-DMM") + "{Enter}{Enter}P{Enter}Y{Enter}{Enter}");
  std::vector<std::string> spooled;
  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) spooled.push_back(suite_test::ReadWholeFile(e.path()));
  ASSERT_EQ(spooled.size(), 1u) << snapshots_;
  const std::string& report = spooled.front();
  // The spool file is searched as written, so the blanks between the fields and the closing CR LF
  // must match exactly.
  for (const char* text : {"Query Inventory Items Report", "ITEM TYPE: P   DEPARTMENT: ELE   ITEM NUMBER: METER-DMM\r\n",
                           "COSTING METHOD....SPECIFIC UNIT", "CURRENT QTY-ON-HAND...:", "ITEM VALUATION........:",
                           "--------- Extended Description ---------"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  }
}

TEST_F(POQueryE2E, PickListsOfTheDepartmentsAndOfTheirItems) {
  // Enter takes the proposed type, then F2 at the department opens its list.
  Hta(ToQuery() + "{Enter}{F2}");
  const std::string departments = Screen();
  EXPECT_NE(departments.find("SELECT DEPARTMENT"), std::string::npos) << snapshots_;
  for (const char* d : {"ELE", "HDW", "PAP"}) EXPECT_NE(departments.find(d), std::string::npos) << d << departments;

  // ELE picked (the first entry), then the item list of ELE only.
  Hta(ToQuery() + "{Enter}{F2}{Enter}{Enter}{F2}");
  const std::string items = Screen();
  EXPECT_NE(items.find("SELECT INVENTORY ITEM"), std::string::npos) << snapshots_;
  EXPECT_NE(items.find("WIRE-12GA"), std::string::npos) << items;
  // HAMMER-16OZ missing from the list is what proves the filter; finding WIRE-12GA alone would
  // also pass on an unfiltered list.
  EXPECT_EQ(items.find("HAMMER-16OZ"), std::string::npos) << "an item of another department";

  // The picked item is queried.
  Hta(ToQuery() + "{Enter}ELE{Enter}{F2}{Enter}{Enter}");
  EXPECT_NE(Screen().find("COSTING METHOD...."), std::string::npos) << snapshots_;
}

TEST_F(POQueryE2E, DepartmentAndItemNotOnFile) {
  // The keys stop at the refused entry, so the message is still on the screen when it is read.
  Hta(ToQuery() + "{Enter}XYZ{Enter}");
  EXPECT_NE(Screen().find("DEPARTMENT 'XYZ' IS NOT ON FILE."), std::string::npos) << snapshots_;
  Hta(ToQuery() + Item("ELE", "NO-SUCH-ITEM"));
  EXPECT_NE(Screen().find("Inventory item not on file."), std::string::npos) << snapshots_;
}

TEST_F(POQueryE2E, ARunOfTheQueryChangesNoDataFile) {
  const auto before = suite_test::DataFiles(dir_);
  // With no files found, the comparison below would pass without checking anything.
  ASSERT_FALSE(before.empty());
  // One session goes through the views of both items and leaves with F10, so files are compared
  // after a normal end.
  ASSERT_EQ(Hta(ToQuery() + Item("ELE", "WIRE-12GA") + "{Enter}{Enter}C{Enter}{Enter}" + Item("ELE", "METER-DMM") +
                "{Enter}{Enter}U{Enter}{Enter}E{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  const auto after = suite_test::DataFiles(dir_);
  ASSERT_EQ(after.size(), before.size());
  // Equal counts plus every old name found mean the same set of files; at() throws if one is gone.
  // Comparing inside EXPECT_TRUE reports the name only, not the file's bytes.
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
}

TEST_F(POQueryE2E, CompanyTwoWithoutInventoryEndsAtOnceInThePOMenu) {
  Hta(ToQuery(true));
  EXPECT_NE(Screen().find("The Purchase Order module is not interfaced to Inventory."), std::string::npos) << snapshots_;
  // Enter answers the message, and the PO menu must follow without an item type prompt.
  Hta(ToQuery(true) + "{Enter}");
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
}

TEST_F(POQueryE2E, AMissingPrinterAssignmentShowsItsMessageOnceAndThePOMenu) {
  suite_test::RemoveKeyedRecord(dir_ / "sys/MODPTR.D@@", "07PO");
  // PODUTY1 shows the same message for task 1 first: Enter takes it to its menu.
  const std::string text = "Purchase Orders Printer Assignments Record For Terminal 07 not found.";
  Hta(ToQuery());
  EXPECT_NE(FirstWait("PODUTY2.RTM").find(text), std::string::npos) << snapshots_;
  ASSERT_EQ(Hta(ToQuery() + "{Enter}"), 0) << stderr_;
  const std::string after = FirstWait("PODUTY2.RTM");
  EXPECT_NE(after.find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(CountOf(after, text), 0u) << "the message does not come back by itself";
}

// Starts PODUTY2.RTM directly on a prepared block, which allows task numbers that no menu would
// send.
class PODuty2Direct : public suite_test::PODirectTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }
};

TEST_F(PODuty2Direct, ATaskNumberNoMenuGivesShowsOneMessageAndTheMenu) {
  // No keys are given, so the run stops at the message itself.
  RunPOProgram("PODUTY2.RTM", POBlockFor("0209"), "");
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Program not implemented"), std::string::npos) << snapshots_ << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "Program not implemented"), 1u);

  ASSERT_EQ(RunPOProgram("PODUTY2.RTM", POBlockFor("0209"), "{Enter}"), 0) << stderr_;
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
  // Enter has answered the first message, so the text could be found here only if it were shown
  // again.
  EXPECT_EQ(CountOf(snapshots_, "Program not implemented"), 0u) << "not repeated without a new choice";
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << "Escape from the PO menu handed back";
}

TEST_F(PODuty2Direct, TheQueryStartedOnItsOwnBlockReachesTheItemType) {
  // Task 0205 must reach the same prompt as the menu's Q, though PODUTY1.RTM has not run before
  // it.
  RunPOProgram("PODUTY2.RTM", POBlockFor("0205"), "");
  EXPECT_NE(ScreenWords(FirstWait("PODUTY2.RTM")).find("ITEM TYPE (P/S):"), std::string::npos) << snapshots_ << stderr_;
}

}  // namespace
