// The line screen of invoice entry on demo company 01, driven from the main
// menu: lines of every kind added, edited, deleted and listed, bad input at
// the line prompts, and the program killed at the writes of its lines.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "invoicing/si_records.h"
#include "platform/console/headless.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/apkill/writer_kill.h"
#include "tests/sientry/sientry_roads.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ScreenWords;
using namespace sientry_test;

class SILinesE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"SIDUTY1.RTM"}; }
  std::string Screen() const { return FirstWait("SIDUTY1.RTM"); }
};

const std::string kToLines = kToAdd + "ACME{Enter}WEST{Enter}" + kHeaderByLists;

std::string E(int n) {
  std::string k;
  for (int i = 0; i < n; ++i) k += "{Enter}";
  return k;
}

// The lines of the road, one key script each: after the type and item,
// Enter takes what is proposed. Sales of stocked and service items take
// the first point-of-sale price break from its list.
const std::string kHammers = "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}2{Enter}" + E(7);
const std::string kServiceCall = "SS{Enter}HDWSERVICE-CALL{Enter}{Enter}1{Enter}{Enter}1{Enter}" + E(7);
const std::string kWidgets = "SN{Enter}MISC-WIDGET{Enter}WIDGET{Enter}1{Enter}EACH{Enter}3{Enter}{Enter}19.99{Enter}10{Enter}" + E(2);
const std::string kMeter = "SA{Enter}ELEMETER-DMM{Enter}{Enter}1{Enter}{Enter}{Enter}" + E(6);
const std::string kReturn = "RE{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}1{Enter}" + E(6);
const std::string kFreight = "FR{Enter}{Enter}12.50{Enter}" + E(2);
const std::string kPayment = "PA{Enter}{Enter}{Enter}100{Enter}{Enter}";
const std::string kComment = "CM{Enter}THANK YOU FOR YOUR ORDER{Enter}{Enter}";
const std::string kHandling = "MD{Enter}{Enter}HANDLING{Enter}5{Enter}" + E(2);
const std::string kAdjustment = "AD{Enter}{Enter}ADJUSTED{Enter}-5{Enter}{Enter}";
const std::string kCredit = "MC{Enter}{Enter}GOODWILL{Enter}2{Enter}" + E(2);
const std::string kStateTax = "ST{Enter}3.10{Enter}{Enter}";
const std::string kTwelveLines = kHammers + kServiceCall + kWidgets + kMeter + kReturn + kFreight + kPayment + kComment +
                                 kHandling + kAdjustment + kCredit + kStateTax;

fs::path Details(const fs::path& root) { return root / "CO01/AR/SIDET.D01"; }

// The detail records of invoice `number` under key 1 `flag` + number, in
// key order.
std::vector<invoicing::InvoiceDetail> LinesOf(const fs::path& root, const std::string& number, char flag = 'C') {
  std::vector<invoicing::InvoiceDetail> out;
  for (const auto& [key, record] : suite_test::Records(Details(root), 1)) {
    if (key == std::string(1, flag) + number) out.push_back(invoicing::DecodeInvoiceDetail(record));
  }
  return out;
}

std::vector<std::string> KeysOf(const fs::path& file, int key_number) {
  std::vector<std::string> out;
  for (const auto& [key, record] : suite_test::Records(file, key_number)) out.push_back(key);
  return out;
}

std::string ItemRecord(const fs::path& root, const std::string& key) {
  for (const auto& [k, record] : suite_test::Records(root / "CO01/IN/IN01MST.D01", 1)) {
    if (k == key) return record;
  }
  ADD_FAILURE() << "no item " << key;
  return {};
}

shared::ItemMaster Item(const fs::path& root, const std::string& key) {
  return shared::DecodeItemMaster(ItemRecord(root, key));
}

char SerialStatus(const fs::path& root, const std::string& serial) {
  for (const auto& [k, record] : suite_test::Records(root / "CO01/IN/IN01SERL.D01", 2)) {
    if (runtime::TrimRight(k) == serial) return shared::DecodeSpecificUnit(record).Status;
  }
  return '?';
}

TEST_F(SILinesE2E, TwelveLinesOfEveryKindAreAddedThenAnEditAndADeleteMoveExactlyTheirOwnPostings) {
  const float hammer_pending = Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending;
  const float meter_pending = Item(dir_, "PELEMETER-DMM      ").UnitsPending;
  Hta(kToLines + kTwelveLines);
  // The eleventh line started a page of its own.
  const std::string page = Screen();
  EXPECT_NE(page.find("11 MC GOODWILL"), std::string::npos) << snapshots_;
  EXPECT_NE(page.find("12 ST"), std::string::npos);
  EXPECT_EQ(page.find("HAMMER"), std::string::npos) << "the first page is gone\n" << page;

  const auto lines = LinesOf(dir_, "001040");
  ASSERT_EQ(lines.size(), 12u) << snapshots_;
  struct Want {
    const char* type;
    double ordered, shipped, amount;
    char flag;
    const char* account1;
  } const want[] = {
      {"SA", 2, 2, 29.90, 'T', "120000"},  {"SS", 1, 1, 45.00, 'E', "120000"}, {"SN", 3, 3, 53.97, 'T', "120000"},
      {"SA", 1, 1, 139.00, 'T', "120000"}, {"RE", -1, -1, -14.95, 'T', "400100"}, {"FR", 0, 0, 12.50, 'T', "120000"},
      {"PA", 0, 0, -100.00, ' ', "100000"}, {"CM", 0, 0, 0, ' ', "      "},      {"MD", 0, 0, 5.00, 'T', "120000"},
      {"AD", 0, 0, -5.00, ' ', "120000"},  {"MC", 0, 0, -2.00, 'T', "400700"}, {"ST", 0, 0, 3.10, 'E', "120000"},
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(want[k].type);
    EXPECT_EQ(lines[k].LineType, want[k].type);
    EXPECT_DOUBLE_EQ(lines[k].QuantityOrdered, want[k].ordered);
    EXPECT_DOUBLE_EQ(lines[k].QuantityShipped, want[k].shipped);
    EXPECT_NEAR(lines[k].Amount, want[k].amount, 1e-9);
    EXPECT_EQ(lines[k].TaxFlag, want[k].flag);
    EXPECT_EQ(lines[k].Account1, want[k].account1);
  }
  EXPECT_EQ(lines[9].Account2, "400900") << "a negative adjustment has its accounts exchanged";
  EXPECT_EQ(runtime::TrimRight(lines[3].SerialNumber), "DM-24101");
  EXPECT_EQ(runtime::TrimRight(lines[5].Description), "FREIGHT");
  EXPECT_EQ(runtime::TrimRight(lines[7].Description), "THANK YOU FOR YOUR ORDER");
  // Key 2 for the five item lines, units pending for the stocked ones, the
  // meter's unit on the invoice.
  int item_keys = 0;
  for (const std::string& k : KeysOf(Details(dir_), 2)) item_keys += k.substr(20) == "001040";
  EXPECT_EQ(item_keys, 5);
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending, hammer_pending + 1);
  EXPECT_FLOAT_EQ(Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending, 1);
  EXPECT_FLOAT_EQ(Item(dir_, "PELEMETER-DMM      ").UnitsPending, meter_pending + 1);
  EXPECT_EQ(SerialStatus(dir_, "DM-24101"), 'C');

  // Opened again: the state tax line goes; the first line's quantity goes
  // to 3, the service call is deleted; List Lines then shows ten lines.
  const std::string open = ToSITask("E") + kToProcessOptions + "E001040{Enter}{Enter}{Enter}";
  const std::string edit = "{F7}1{Enter}" + E(4) + "3{Enter}" + E(6);
  const std::string remove = "{F8}2{Enter}Y{Enter}";
  Hta(open + edit + remove + "{F5}");
  const std::string listed = ScreenWords(Screen());
  EXPECT_EQ(listed.find("SERVICE-CALL"), std::string::npos) << snapshots_;
  EXPECT_NE(listed.find("1 SA HDWHAMMER-16OZ 1 EACH 3.00 3.00 14.95"), std::string::npos) << listed;
  EXPECT_NE(listed.find("10 MC GOODWILL"), std::string::npos) << listed;
  const auto after = LinesOf(dir_, "001040");
  ASSERT_EQ(after.size(), 10u);
  EXPECT_NEAR(after[0].Amount, 44.85, 1e-9);
  for (const auto& l : after) EXPECT_NE(l.LineType, "ST") << "the tax lines are written again by the save";
  const auto deleted = LinesOf(dir_, "001040", 'V');
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].LineType, "SS");
  EXPECT_EQ(deleted[0].Flag, 'V');
  item_keys = 0;
  for (const std::string& k : KeysOf(Details(dir_), 2)) item_keys += k.substr(20) == "001040";
  EXPECT_EQ(item_keys, 4);
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending, hammer_pending + 2);
  EXPECT_FLOAT_EQ(Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending, 0);
  EXPECT_EQ(SerialStatus(dir_, "DM-24101"), 'C');
}

// ---- A whole invoice ------------------------------------------------------------------------

double Unposted(const fs::path& root) {
  for (const auto& [k, record] : suite_test::Records(root / "CO01/AR/AR01CUST.D01", 1)) {
    if (k == "ACME  ") return invoicing::DecodeCustomer(record).Unposted;
  }
  ADD_FAILURE() << "no customer ACME";
  return 0;
}

invoicing::InvoiceHeader Header(const fs::path& root, const std::string& number) {
  for (const auto& [k, record] : suite_test::Records(root / "CO01/AR/SIINV.D01", 1)) {
    if (k == "C" + number) return invoicing::DecodeInvoiceHeader(record);
  }
  ADD_FAILURE() << "no invoice " << number;
  return {};
}


// The header's totals are those of its lines on file, and its total what
// the lines add up to (the tax lines included).
void ExpectHeaderIsItsLines(const fs::path& root, const std::string& number) {
  const invoicing::InvoiceHeader h = Header(root, number);
  double taxable = 0, exempt = 0, payments = 0, net = 0, total = 0;
  for (const auto& l : LinesOf(root, number)) {
    total += l.Amount;
    if (l.LineType == "ST" || l.LineType == "CO" || l.LineType == "CI" || l.LineType == "CM") continue;
    if (l.LineType == "PA") {
      payments += l.Amount;
      continue;
    }
    net += l.Amount;
    if (l.LineType == "AD" || l.LineType == "CR") continue;
    (l.TaxFlag == 'T' ? taxable : exempt) += l.Amount;
  }
  EXPECT_NEAR(h.Taxable, taxable, 1e-9);
  EXPECT_NEAR(h.Exempt, exempt, 1e-9);
  EXPECT_NEAR(h.Payments, payments, 1e-9);
  EXPECT_NEAR(h.Net, net, 1e-9);
  EXPECT_NEAR(h.Total, total, 1e-6);
}

// From the main menu: a new invoice of twelve lines of every kind (the page
// turns at the eleventh), F10, the totals, INVOICE COMPLETE, the save and
// PRINT INVOICE; the invoice opened again, a quantity changed and a line
// deleted, saved; then cancelled. Printing ends a session (a key typed
// ahead would break the print run), so the road is three sessions.
TEST_F(SILinesE2E, AWholeInvoiceIsEnteredSavedPrintedEditedAndCancelled) {
  const double unposted = Unposted(dir_);
  const float hammer_pending = Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending;
  const float meter_pending = Item(dir_, "PELEMETER-DMM      ").UnitsPending;
  const float service_pending = Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending;
  const char serial_before = SerialStatus(dir_, "DM-24101");

  // F10 at the thirteenth line: the totals and INVOICE COMPLETE, Yes; then
  // PRINT INVOICE Yes, the assigned printer, no message, the standard
  // format (the printed invoice shows the totals).
  Hta(kToLines + kTwelveLines + "{F10}{Enter}Y{Enter}{Enter}{Enter}{Enter}");
  const std::vector<std::string> printed = Spooled(dir_);
  ASSERT_EQ(printed.size(), 1u) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("sientry") / "print_invoice_001040.prn", printed[0]);
  invoicing::InvoiceHeader saved = Header(dir_, "001040");
  EXPECT_EQ(saved.Status, 'A');
  EXPECT_EQ(saved.DocumentType, 'I');
  EXPECT_EQ(saved.Printed, 'Y');
  EXPECT_NEAR(saved.Taxable, 223.42, 1e-9);
  EXPECT_NEAR(saved.Exempt, 45.00, 1e-9);
  EXPECT_NEAR(saved.Net, 263.42, 1e-9);
  EXPECT_NEAR(saved.Payments, -100.00, 1e-9);
  ExpectHeaderIsItsLines(dir_, "001040");
  // One state tax line, the level's tax with the 3.10 entered by hand.
  const auto lines = LinesOf(dir_, "001040");
  int tax_lines = 0;
  for (const auto& l : lines) tax_lines += l.LineType == "ST" || l.LineType == "CO" || l.LineType == "CI";
  EXPECT_GE(tax_lines, 1);
  EXPECT_NEAR(Unposted(dir_), unposted + saved.Total, 1e-6);

  // Opened again: the hammers' quantity 2 -> 3, the service call deleted,
  // F10, INVOICE COMPLETE Yes, PRINT INVOICE No.
  const std::string open = ToSITask("E") + kToProcessOptions + "E001040{Enter}{Enter}{Enter}";
  const std::string edit = "{F7}1{Enter}" + E(4) + "3{Enter}" + E(6);
  const std::string remove = "{F8}2{Enter}Y{Enter}";
  const std::string out = "{Esc}{F10}{F10}{F10}";
  ASSERT_EQ(Hta(open + edit + remove + "{F10}{Enter}{Enter}" + out), 0) << stderr_ << snapshots_;
  const invoicing::InvoiceHeader edited = Header(dir_, "001040");
  EXPECT_NEAR(edited.Taxable, 223.42 + 14.95, 1e-9);
  EXPECT_NEAR(edited.Exempt, 0, 1e-9);
  EXPECT_NEAR(edited.Net, 263.42 + 14.95 - 45.00, 1e-9);
  ExpectHeaderIsItsLines(dir_, "001040");
  EXPECT_NEAR(Unposted(dir_), unposted + edited.Total, 1e-6) << "moved by the difference of the totals";
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending, hammer_pending + 2);
  EXPECT_FLOAT_EQ(Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending, service_pending);

  // Cancelled: the header void, every line "V" out of key 2, ACME, the
  // items and the meter's unit as before the invoice.
  const std::size_t live = LinesOf(dir_, "001040").size();
  ASSERT_EQ(Hta(ToSITask("E") + kToProcessOptions + "C001040{Enter}Y{Enter}" + out), 0) << stderr_ << snapshots_;
  EXPECT_EQ(Header(dir_, "001040").Status, 'V');
  EXPECT_TRUE(LinesOf(dir_, "001040").empty());
  EXPECT_EQ(LinesOf(dir_, "001040", 'V').size(), live + 1) << "the live lines and the one deleted";
  for (const std::string& k : KeysOf(Details(dir_), 2)) EXPECT_NE(k.substr(20), "001040") << k;
  EXPECT_NEAR(Unposted(dir_), unposted, 1e-6);
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending, hammer_pending);
  EXPECT_FLOAT_EQ(Item(dir_, "PELEMETER-DMM      ").UnitsPending, meter_pending);
  EXPECT_FLOAT_EQ(Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending, service_pending);
  EXPECT_EQ(SerialStatus(dir_, "DM-24101"), serial_before);
  EXPECT_FALSE(fs::exists(dir_ / "CO01/AR/SIENT07.J01"));
}

// Bad input at the line prompts: the message (or the warning) and the same
// prompt again, and nothing written.
TEST_F(SILinesE2E, AStockedItemProposesItsOwnProductCode) {
  // The hammer's product code (1) stands in the code field; Enter takes it
  // and the unit is asked next.
  Hta(kToLines + "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}");
  EXPECT_NE(Screen().find(" 1 SA HDWHAMMER-16OZ     1"), std::string::npos) << Screen();
  Hta(kToLines + "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}{Enter}");
  EXPECT_NE(Screen().find("cursor 10,27 "), std::string::npos) << Screen();
}

TEST_F(SILinesE2E, BadInputAtEachLinePromptIsAskedAgainAndNothingIsWritten) {
  const std::size_t details = KeysOf(Details(dir_), 1).size();
  const std::string hammer = ItemRecord(dir_, "PHDWHAMMER-16OZ    ");
  struct Case {
    const char* what;
    std::string keys;
    const char* shown;  // screen words, or "" for none
    const char* cursor;  // where the prompt asks again
  } const cases[] = {
      {"an unknown type restarts the line", "ZZ{Enter}", "", "cursor 10,3 "},
      {"Escape at the freight text leaves the line", "FR{Enter}{Esc}", "", "cursor 10,3 "},
      {"a non-saleable component item", "SS{Enter}HDWINSTALL-LABOR{Enter}",
       "This Item is a non-saleable component item. It cannot be invoiced.", ""},
      {"a specific-unit item on a return", "RE{Enter}ELEMETER-DMM{Enter}",
       "Items kept by specific unit cannot be returned on this invoice.", ""},
      {"a serial unit already on an invoice", "SA{Enter}ELEMETER-DMM{Enter}{Enter}1{Enter}{Enter}{Down}{Down}{Enter}",
       "This serial number has already been sold.", ""},
      {"a negative quantity ordered", "SN{Enter}W{Enter}{Enter}1{Enter}{Enter}-3{Enter}", "", "cursor 10,36 "},
      {"a quantity above the available balance", "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}50{Enter}{Enter}",
       "QUANTITY EXCEEDS AVAILABLE BALANCE CURRENT BALANCE IS 14.00", ""},
      {"the balance message then the same quantity shipped again",
       "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}50{Enter}{Enter}{Enter}", "", "cursor 10,50 "},
      {"a negative price", "SN{Enter}W{Enter}{Enter}1{Enter}{Enter}3{Enter}{Enter}-1{Enter}", "", "cursor 10,62 "},
      {"a discount of 100 percent", "SN{Enter}W{Enter}{Enter}1{Enter}{Enter}3{Enter}{Enter}2{Enter}100{Enter}", "",
       "cursor 10,75 "},
      {"a negative payment", "PA{Enter}{Enter}{Enter}-5{Enter}", "", "cursor 10,64 "},
      {"a product code without a distribution record says so", "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}7{Enter}",
       "No G/L distribution for this type and product code.", ""},
      {"a product code without a distribution record", "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}7{Enter}{Enter}", "",
       "cursor 10,25 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hta(kToLines + c.keys);
    const std::string screen = Screen();
    if (*c.shown != '\0') {
      EXPECT_NE(ScreenWords(screen).find(c.shown), std::string::npos) << screen;
    }
    if (*c.cursor != '\0') {
      EXPECT_NE(screen.find(c.cursor), std::string::npos) << screen;
    }
  }
  EXPECT_EQ(KeysOf(Details(dir_), 1).size(), details) << "no line was written";
  EXPECT_EQ(ItemRecord(dir_, "PHDWHAMMER-16OZ    "), hammer);
  EXPECT_EQ(SerialStatus(dir_, "DM-24103"), 'C');

  // Nails may be sold below zero on hand: 50 of 5 are taken.
  Hta(kToLines + "SA{Enter}HDWNAILS-1LB{Enter}{Enter}1{Enter}{Enter}50{Enter}" + E(7));
  EXPECT_EQ(ScreenWords(Screen()).find("QUANTITY EXCEEDS"), std::string::npos) << snapshots_;
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWNAILS-1LB      ").UnitsPending, 50);
}

// ---- Killed at the writes of its lines ---------------------------------------------------

using Files = std::map<std::string, std::string>;

// The posting journal's writes among `writes` from `from` on (1-based
// places): each line's posting starts with one.
std::vector<std::size_t> PostingStarts(const std::vector<suite_test::TracedWrite>& writes, std::size_t from) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < writes.size(); ++i) {
    if (writes[i].path.ends_with("SIENT07.J01") && writes[i].call.find("write") != std::string::npos) out.push_back(i + 1);
  }
  return out;
}

class SILinesKilled : public SILinesE2E {
 protected:
  const std::vector<std::pair<std::string, std::string>> env_ = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  // Invoice entry opened for Edit and left at the number: what the user
  // does after a stop (it finishes a stopped posting first).
  const std::string again_ = ToSITask("E") + kToProcessOptions + "E{Esc}{F10}{F10}";

  // Installation `from` copied, `keys` run on it and then `again_`: the
  // files of company 01. A road that stops among its lines ends when its
  // keys are used up (the line screen is left only through the totals).
  Files Run(const fs::path& from, const std::string& keys, const fs::path& copy) {
    apkill_test::CopyInstallation(from, copy);
    const int status = suite_test::RunHta(copy, {}, keys, env_).status;
    EXPECT_TRUE(status == 0 || status == console::kExitScriptUsedUp) << status;
    EXPECT_EQ(suite_test::RunHta(copy, {}, again_, env_).status, 0);
    return apkill_test::FilesOf(copy / "CO01");
  }

  // The session `roads.back()` killed at writes spread over its line
  // postings and its save (from the write after `from` on), then `again_`:
  // the files are those of the uninterrupted road that stops after the
  // postings done or begun before the kill (roads[k] stops after k
  // postings; the save is the last).
  void KillAndCompare(const fs::path& base, const std::vector<std::string>& roads,
                      const std::function<std::size_t(const std::vector<suite_test::TracedWrite>&)>& from) {
    std::vector<Files> want;
    for (std::size_t k = 0; k < roads.size(); ++k) want.push_back(Run(base, roads[k], dir_ / "want"));
    const fs::path once = dir_ / "once";
    apkill_test::CopyInstallation(base, once);
    const suite_test::TracedRun clean = suite_test::RunHtaTraced(once, {}, roads.back(), env_, once / "CO01");
    ASSERT_EQ(clean.run.status, 0) << clean.run.errors;
    const std::size_t first = from(clean.writes);
    const std::vector<std::size_t> starts = PostingStarts(clean.writes, first);
    ASSERT_EQ(starts.size(), roads.size() - 1) << "one journal write for each line posted and the save";
    const std::vector<suite_test::TracedWrite> tail(clean.writes.begin() + static_cast<std::ptrdiff_t>(first),
                                                    clean.writes.end());
    std::size_t tried = 0;
    for (const std::size_t point : suite_test::KillPoints(tail, 24)) {
      const std::size_t at = first + point;
      const fs::path copy = dir_ / "kill";
      apkill_test::CopyInstallation(base, copy);
      const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, roads.back(), env_, copy / "CO01", at);
      ASSERT_TRUE(killed.killed) << at;
      EXPECT_EQ(suite_test::RunHta(copy, {}, again_, env_).status, 0);
      std::size_t begun = 0;
      while (begun < starts.size() && starts[begun] < at) ++begun;
      EXPECT_EQ(apkill_test::FirstDifference(want[begun], apkill_test::FilesOf(copy / "CO01")), "")
          << "killed at write " << at << " (" << clean.writes[at - 1].Kind() << "), " << begun << " postings begun";
      ++tried;
    }
    std::printf("kill test: %zu writes, %zu kill points\n", clean.writes.size(), tried);
    fs::remove_all(dir_ / "kill");
    fs::remove_all(dir_ / "want");
  }

  fs::path Base() {
    const fs::path base = dir_ / "base";
    fs::create_directories(base);
    for (const char* part : {"CO01", "CO02", "sys", "bin", "tmp", "hta.cfg"}) {
      if (fs::exists(dir_ / part)) {
        fs::copy(dir_ / part, base / part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      }
    }
    return base;
  }
};

// F10 at the line screen, the totals passed, INVOICE COMPLETE Yes, PRINT
// INVOICE No, then out from the next invoice's number to the menu.
const std::string kSaveAndLeave = "{F10}{Enter}{Enter}{Enter}{F10}{F10}{F10}";

// Lines added and the invoice saved: a stocked sale (key 2, units
// pending), a serialized sale (its unit to "C"), a payment; the save's tax
// lines, header totals and the customer's unposted total.
TEST_F(SILinesKilled, KilledWhileLinesAreAddedAndTheInvoiceSavedAndRunAgainEverythingIsPostedOnce) {
  suite_test::EditKeyedRecord(dir_ / "CO01/AR/ARCOMP.D01", "AR", [](std::string& r) {
    invoicing::AROptions o = invoicing::DecodeAROptions(r);
    o.AutomaticNumbers = 'N';
    r = invoicing::EncodeAROptions(o);
  });
  const fs::path base = Base();
  const std::string header = kToAdd + "005000{Enter}ACME{Enter}WEST{Enter}" + kHeaderByLists;
  const std::vector<std::string> roads = {header, header + kHammers, header + kHammers + kMeter,
                                          header + kHammers + kMeter + kPayment,
                                          header + kHammers + kMeter + kPayment + kSaveAndLeave};
  // Kill points from the write after the accepted header's rewrite on.
  KillAndCompare(base, roads, [](const std::vector<suite_test::TracedWrite>& writes) {
    std::size_t header_writes = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      if (writes[i].path.ends_with("SIINV.D01") && ++header_writes == 2) return i + 1;
    }
    return writes.size();
  });
}

// An invoice opened again (its tax line removed), lines edited and deleted
// and the invoice saved: the sale's quantity changed (its detail and units
// pending), the serialized sale deleted (its detail flagged "V" under a "V"
// key, key 2 gone, units pending and its unit back), the tax made anew.
TEST_F(SILinesKilled, KilledWhileLinesAreEditedAndDeletedAndRunAgainEachChangeIsPostedOnce) {
  suite_test::EditKeyedRecord(dir_ / "CO01/AR/ARCOMP.D01", "AR", [](std::string& r) {
    invoicing::AROptions o = invoicing::DecodeAROptions(r);
    o.AutomaticNumbers = 'N';
    r = invoicing::EncodeAROptions(o);
  });
  // The header by the lists with the first tax code (the state's alone).
  std::string header = kHeaderByLists;
  header.replace(header.find("{F2}{Down}{Down}{Enter}"), 23, "{F2}{Enter}");
  ASSERT_EQ(Hta(kToAdd + "005000{Enter}ACME{Enter}WEST{Enter}" + header + kHammers + kMeter + kPayment + kSaveAndLeave),
            0)
      << stderr_ << snapshots_;
  // The three lines and the state tax line of the save.
  ASSERT_EQ(LinesOf(dir_, "005000").size(), 4u) << snapshots_;
  const fs::path base = Base();
  const std::string open = ToSITask("E") + kToProcessOptions + "E005000{Enter}{Enter}{Enter}";
  const std::string edit = "{F7}1{Enter}" + E(4) + "3{Enter}" + E(6);
  const std::string remove = "{F8}2{Enter}Y{Enter}";
  // Opened: the state tax line goes first (a posting of its own); then the
  // edit, the delete and the save.
  const std::string save = "{F10}{Enter}{Enter}{Esc}{F10}{F10}";
  const std::vector<std::string> roads = {again_, open, open + edit, open + edit + remove, open + edit + remove + save};
  KillAndCompare(base, roads, [](const std::vector<suite_test::TracedWrite>&) { return std::size_t{0}; });
}

}  // namespace
