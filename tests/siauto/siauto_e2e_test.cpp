// Repeating invoices on demo company 01, from the main menu: SIDUTY1.RTM,
// Yes to "PROCESS REPEATING INVOICES", the control report to the printer
// and the invoice date 03/15/26; the company's files read back afterwards.
// Also the list of the repeating invoices, and the processing killed at
// writes spread over the whole run and run again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "invoicing/si_records.h"
#include "runtime/dates.h"
#include "shared/in_records.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
using invoicing::InvoiceDetail;
using invoicing::InvoiceHeader;

// Company 01, run date 03/15/26, module SI, " E - Enter Invoices".
const std::string kToSIDuty1 = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Enter}E";
// Yes to the processing, the assigned printer, the run date, accepted,
// and Enter after the counts.
const std::string kProcess = kToSIDuty1 + "Y{Enter}{Enter}{Enter}{Enter}{Enter}";
// From the invoice options back through the program selections to the
// end of the session.
const std::string kLeave = "{F10}{F10}{F10}{F10}{F10}";

std::string Trim(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

class RepeatingInvoices : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"SIDUTY1.RTM"}; }

  void SetUp() override {
    APDemoTest::SetUp();
    // Printer 1 prints 20 lines a page, so that the control report breaks.
    suite_test::WriteWholeFile(dir_ / "sys/PRINTTAB.CFG", "printer.1.page_length = 20\n");
  }

  fs::path AR() const { return dir_ / "CO01/AR"; }

  // The printed reports, oldest first.
  std::string Spooled() const {
    std::vector<fs::path> files;
    if (fs::exists(dir_ / "sys/SPOOL")) {
      for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::string out;
    for (const fs::path& f : files) out += suite_test::ReadWholeFile(f);
    return out;
  }

  // Current invoice headers by number.
  std::map<std::string, InvoiceHeader> Invoices() const {
    std::map<std::string, InvoiceHeader> out;
    for (const auto& [key, record] : suite_test::Records(AR() / "SIINV.D01", 1)) {
      const InvoiceHeader h = invoicing::DecodeInvoiceHeader(record);
      out[h.Number] = h;
    }
    return out;
  }
  std::vector<InvoiceDetail> Lines(const std::string& number) const {
    std::vector<InvoiceDetail> out;
    for (const auto& [key, record] : suite_test::Records(AR() / "SIDET.D01", 1)) {
      if (key == "C" + number) out.push_back(invoicing::DecodeInvoiceDetail(record));
    }
    return out;
  }
  std::map<std::string, InvoiceHeader> Templates() const {
    std::map<std::string, InvoiceHeader> out;
    for (const auto& [key, record] : suite_test::Records(AR() / "SIRINV.D01", 1)) {
      const InvoiceHeader h = invoicing::DecodeInvoiceHeader(record);
      out[Trim(h.Number)] = h;
    }
    return out;
  }
  std::map<std::string, invoicing::Customer> Customers() const {
    std::map<std::string, invoicing::Customer> out;
    for (const auto& [key, record] : suite_test::Records(AR() / "AR01CUST.D01", 1)) {
      const invoicing::Customer c = invoicing::DecodeCustomer(record);
      out[Trim(c.Id)] = c;
    }
    return out;
  }
  invoicing::AROptions Options() const {
    for (const auto& [key, record] : suite_test::Records(AR() / "ARCOMP.D01", 1)) {
      if (key == "AR") return invoicing::DecodeAROptions(record);
    }
    return {};
  }
  shared::ItemMaster Item(const std::string& key) const {
    for (const auto& [k, record] : suite_test::Records(dir_ / "CO01/IN/IN01MST.D01", 1)) {
      if (Trim(k) == key) return shared::DecodeItemMaster(record);
    }
    return {};
  }
};

// The invoices a run made: the headers not in `before`.
std::map<std::string, InvoiceHeader> Made(const std::map<std::string, InvoiceHeader>& before,
                                          const std::map<std::string, InvoiceHeader>& after) {
  std::map<std::string, InvoiceHeader> out;
  for (const auto& [number, h] : after) {
    if (!before.count(number)) out[number] = h;
  }
  return out;
}

TEST_F(RepeatingInvoices, TheDueTemplatesBecomeCurrentInvoicesOnTheirDate) {
  const std::map<std::string, InvoiceHeader> before = Invoices();
  const std::map<std::string, invoicing::Customer> customers_before = Customers();
  const std::map<std::string, InvoiceHeader> templates_before = Templates();
  const char* items[] = {"PELEBULB-60W", "PHDWHAMMER-16OZ", "PHDWTAPE-25FT", "SHDWINSTALL-LABOR"};
  std::map<std::string, float> pending_before;
  for (const char* item : items) pending_before[item] = Item(item).UnitsPending;
  EXPECT_EQ(Hta(kProcess + kLeave), 0) << stderr_;

  // The due templates in key order (customer, then ID), numbered from the
  // options' 001040 on, 001041 being in use.
  const std::map<std::string, InvoiceHeader> made = Made(before, Invoices());
  const std::map<std::string, std::string> want = {
      {"001040", "ACME"}, {"001042", "ACME"}, {"001043", "BALFWD"}, {"001044", "NEARLM"}, {"001045", "NOPRNT"}};
  ASSERT_EQ(made.size(), want.size()) << snapshots_;
  for (const auto& [number, customer] : want) {
    ASSERT_TRUE(made.count(number)) << number;
    const InvoiceHeader& h = made.at(number);
    EXPECT_EQ(Trim(h.CustomerId), customer) << number;
    EXPECT_EQ(h.InvoiceDate, runtime::DateFromText("03/15/26")) << number;
    EXPECT_EQ(h.Periods, 0) << number;
    EXPECT_EQ(h.LastInvoiceDate, 0) << number;
    EXPECT_EQ(Trim(h.Field343), "") << number;
  }
  EXPECT_EQ(Options().NextNumber, "001046");

  // The low-stock line ships the 4 bulbs there are; the missing item none.
  const std::vector<InvoiceDetail> bulbs = Lines("001045");
  ASSERT_EQ(bulbs.size(), 2u);
  EXPECT_EQ(bulbs[0].QuantityOrdered, 10);
  EXPECT_EQ(bulbs[0].QuantityShipped, 4);
  EXPECT_DOUBLE_EQ(bulbs[0].Amount, 19.96);
  EXPECT_EQ(bulbs[1].LineType, "ST");
  EXPECT_DOUBLE_EQ(bulbs[1].Amount, 1.20);
  EXPECT_DOUBLE_EQ(made.at("001045").Total, 21.16);
  const std::vector<InvoiceDetail> missing = Lines("001040");
  ASSERT_FALSE(missing.empty());
  EXPECT_EQ(missing[0].QuantityShipped, 0) << "the screwdriver set is not in inventory";
  EXPECT_EQ(Item("PELEBULB-60W").UnitsPending, pending_before["PELEBULB-60W"] + 4);
  EXPECT_EQ(Item("PHDWHAMMER-16OZ").UnitsPending, pending_before["PHDWHAMMER-16OZ"] + 2);
  EXPECT_EQ(Item("PHDWTAPE-25FT").UnitsPending, pending_before["PHDWTAPE-25FT"] + 2);
  EXPECT_EQ(Item("SHDWINSTALL-LABOR").UnitsPending, pending_before["SHDWINSTALL-LABOR"] + 1);

  // Each customer's unposted total rose by its invoices' totals.
  std::map<std::string, double> invoiced;
  for (const auto& [number, h] : made) invoiced[Trim(h.CustomerId)] += h.Total - h.Payments;
  const std::map<std::string, invoicing::Customer> customers = Customers();
  for (const auto& [id, c] : customers) {
    EXPECT_NEAR(c.Unposted, customers_before.at(id).Unposted + invoiced[id], 0.001) << id;
  }

  // The templates invoiced moved on; the others are as they were.
  const std::map<std::string, InvoiceHeader> templates = Templates();
  for (const char* id : {"GONE01", "MON001", "WEEK01", "OVER01", "BULB01"}) {
    const InvoiceHeader& t = templates.at(id);
    EXPECT_EQ(t.Periods, templates_before.at(id).Periods - 1) << id;
    EXPECT_EQ(t.LastInvoiceDate, runtime::DateFromText("03/15/26")) << id;
  }
  EXPECT_EQ(templates.at("MON001").Field343, "001042");
  for (const char* id : {"DONE01", "HOLD01", "LATE01"}) {
    EXPECT_EQ(templates.at(id).raw, templates_before.at(id).raw) << id;
  }

  // The control report: each invoice with its amount, as the files hold it.
  const std::string report = Spooled();
  for (const auto& [number, h] : made) {
    const std::size_t at = report.find(number + " ");
    ASSERT_NE(at, std::string::npos) << number;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", h.Total - h.Payments);
    EXPECT_NE(report.find(amount, at), std::string::npos) << number << " " << amount;
  }
  suite_test::ExpectMatchesGolden(fs::path("siauto") / "control_report.txt", report);
}

// The restart number of the range is tested like any other: with the
// next number at the end of the range and the restart number in use, the
// numbers in use after it are skipped too, and no line lands on an invoice
// that was there before.
TEST_F(RepeatingInvoices, ARestartNumberInUseIsSkipped) {
  suite_test::EditKeyedRecord(AR() / "ARCOMP.D01", "AR", [](std::string& r) {
    r.replace(212, 6, "001999");  // next number
    r.replace(224, 6, "001003");  // restart number, in use
  });
  const std::map<std::string, InvoiceHeader> before = Invoices();
  const std::vector<InvoiceDetail> lines_of_1003 = Lines("001003");
  EXPECT_EQ(Hta(kProcess + kLeave), 0) << stderr_;
  const std::map<std::string, InvoiceHeader> made = Made(before, Invoices());
  std::vector<std::string> numbers;
  for (const auto& [number, h] : made) numbers.push_back(number);
  EXPECT_EQ(numbers, (std::vector<std::string>{"001008", "001009", "001010", "001011", "001999"}));
  EXPECT_EQ(Invoices().at("001003").raw, before.at("001003").raw);
  EXPECT_EQ(Lines("001003").size(), lines_of_1003.size());
  EXPECT_EQ(Options().NextNumber, "001012");
}

// An item whose units pending exceed what is on hand has a negative
// quantity available: the sale ships nothing, never a negative quantity.
TEST_F(RepeatingInvoices, AnItemWithNegativeAvailabilityShipsNothing) {
  suite_test::EditKeyedRecord(dir_ / "CO01/IN/IN01MST.D01", "PELEBULB-60W       ", [](std::string& r) {
    shared::ItemMaster m = shared::DecodeItemMaster(r);
    m.UnitsPending = 20;  // 4 on hand
    r = shared::EncodeItemMaster(m);
  });
  EXPECT_EQ(Hta(kProcess + kLeave), 0) << stderr_;
  const std::vector<InvoiceDetail> bulbs = Lines("001045");
  ASSERT_FALSE(bulbs.empty()) << snapshots_;
  EXPECT_EQ(bulbs[0].QuantityShipped, 0);
  EXPECT_EQ(bulbs[0].Amount, 0);
  EXPECT_EQ(Item("PELEBULB-60W").UnitsPending, 20);
}

// The processing killed from the menu at writes spread over the whole run
// (journal, invoice headers and lines with their keys, items, templates,
// customers, the options) and run again as the user would: every file ends
// as after one uninterrupted run, each due template invoiced once.
TEST_F(RepeatingInvoices, KilledAtAnyWriteAndRunAgainEndsInTheFilesOfOneRun) {
  apkill_test::KillWindow window;
  window.starts = [](const suite_test::TracedWrite& w) { return w.path.find("SIAUTO.J") != std::string::npos; };
  const apkill_test::KillFigures figures =
      apkill_test::ExpectRepeatable(dir_, "CO01", kProcess + kLeave, kProcess + kLeave, 6, window);
  EXPECT_GT(figures.points, 10u);
  EXPECT_EQ(figures.differing, 0u);
}

// The list of the active templates (the inactive one left out) with their
// count, from the repeating invoice options.
TEST_F(RepeatingInvoices, TheListShowsTheActiveTemplatesWithTheirCount) {
  EXPECT_EQ(Hta(kToSIDuty1 + "N{Enter}RL{Enter}{Wait}" + kLeave + "{F10}"), 0) << stderr_;
  const std::string list = Spooled();
  EXPECT_EQ(suite_test::CountOf(list, "HOLD01"), 0u);
  EXPECT_NE(list.find("Total Repeating Invoices =  7"), std::string::npos) << list;
  suite_test::ExpectMatchesGolden(fs::path("siauto") / "repeating_list.txt", list);
}

// Leaving the processing before it starts (the output declined, Escape at
// the invoice date) and a company without templates: the message, and
// every file as it was.
TEST_F(RepeatingInvoices, LeavingBeforeTheRunOrNoTemplatesChangesNoFile) {
  struct Case {
    const char* what;
    std::string keys;
    const char* words;
  } cases[] = {
      {"output declined", kToSIDuty1 + "Y{Enter}{Esc}", "INVOICE OPTIONS"},
      {"Escape at the date", kToSIDuty1 + "Y{Enter}{Enter}{Esc}", "INVOICE OPTIONS"},
      {"no templates", kToSIDuty1 + "Y{Enter}", "No Repeating Invoices have been set up."},
  };
  for (const Case& c : cases) {
    if (std::string_view(c.what) == "no templates") {
      for (const auto& [key, record] : suite_test::Records(AR() / "SIRINV.D01", 1)) {
        suite_test::RemoveKeyedRecord(AR() / "SIRINV.D01", key);
      }
    }
    const auto before = apkill_test::FilesOf(dir_ / "CO01");
    Hta(c.keys);
    EXPECT_NE(suite_test::ScreenWords(snapshots_).find(c.words), std::string::npos) << c.what << "\n" << snapshots_;
    EXPECT_EQ(apkill_test::FirstDifference(before, apkill_test::FilesOf(dir_ / "CO01")), "") << c.what;
  }
}

}  // namespace
