// The check printing road end to end: hta -> MENU.RTM -> APDUTY2.RTM on a
// copy of the demo company whose invoices due by 04/30/26 have been
// selected for payment from cash account 2. "H - Print Pre-Check Register"
// lists the selection; "P - Print A/P Checks" prints an alignment mask and
// one check per vendor (Delta Paper's sixteen invoices need continuation
// checks, each full stub a VOID check), then the control form on check
// stock; "K - Print Check Register" lists the check file. The spool files
// are compared with golden files (SUITE_UPDATE_GOLDEN=1 rewrites them; read
// every difference before keeping it), and the check file with the
// selection.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "payables/appayinv.h"
#include "platform/keyfile/keyfile.h"
#include "payables/apchkprn.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/print_using.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib_fields.h"
#include "runtime/report_test_util.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ToAPTask;

constexpr int kPreCheckRegister = 8;
constexpr int kPrintChecks = 9;
constexpr int kSelectedInvoices = 22;
constexpr int kRegisterLines = 27;  // 22 payments and 5 voided forms

using runtime::testing::Visible;  // control bytes shown as <n>, line feeds kept

// One check-file record as the test reads it.
struct CheckRecord {
  std::string vendor, invoice, number;
  char status = ' ';
  char cash_code = ' ';
  double amount = 0;
};

class APChecksE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    SelectForPayment();
  }

  // The company's AP files opened in the slots of the AP programs.
  void OpenFiles(runtime::RunTimeShareBlock& rt, shared::FieldTable& table) {
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = sys\ndrive.C = .\n", dir_.string());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    const char* const names[] = {"GL\\GL01MST.D01", "AP\\APCOMP.D01",   "AP\\AP01VEND.D01", "AP\\AP01ADDR.D01",
                                 "AP\\AP01AUTO.D01", "AP\\AP01INV.D01", "AP\\AP01DTL.D01",  "AP\\AP01JOBC.D01",
                                 "AP\\AP01CHKS.D01", "AP\\AP01TGLT.D01"};
    for (int slot = 1; slot <= 10; ++slot) {
      rt.Files.slots[slot].SlotFileName = std::string("C:\\CO01\\") + names[slot - 1];
      rt.Files.slots[slot].SlotOpenMode = runtime::open_mode::kKeyed;
    }
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    shared::DefineFieldsFile2(rt, table);
    shared::DefineFieldsFile3(rt, table);
    shared::DefineFieldsFile6(rt, table);
    shared::DefineFieldsFile7(rt, table);
  }

  // The selection the payment selection task would make: automatic, due by
  // 04/30/26, cash account 2.
  void SelectForPayment() {
    runtime::RunTimeShareBlock rt;
    shared::FieldTable table;
    OpenFiles(rt, table);
    payables::PaymentRun run = payables::DefaultPaymentRun(*runtime::DateFromText("03/15/26"), "01");
    run.cash_code = 2;
    run.due_date = *runtime::DateFromText("04/30/26");
    run.control = payables::ReadSelectionControl(rt);
    payables::StartPaymentRun(rt, table, run, true, false);
    ASSERT_EQ(rt.StatusWord, 0);
    // What the selection pays, by invoice: the amount to pay of each entry.
    rt.Files.FileSlot = 6;
    rt.Files.slots[6].SlotKeyNumber = 4;
    rt.Files.IsamOpCode = 0;
    for (runtime::IsamOperation(rt); rt.StatusWord == 0 || rt.StatusWord == 101; runtime::IsamOperation(rt)) {
      runtime::RecordRead(rt);
      const std::string& r = rt.Files.slots[6].SlotRecord;
      selected_[shared::GetField(table, 6, 2, r)] = runtime::CVD(shared::GetField(table, 6, 28, r));
      rt.Files.IsamOpCode = 2;
    }
    runtime::CloseFiles(rt);
    ASSERT_GT(selected_.size(), 16u) << "the demo's invoices are selected";
  }

  // A voided check of cash account 2 left in the check file, as a mask of an
  // earlier run leaves one.
  void AddVoidedCheck(double number) {
    runtime::RunTimeShareBlock rt;
    shared::FieldTable table;
    OpenFiles(rt, table);
    payables::PaymentLine line;
    line.deleted = true;
    line.check_number = number;
    line.check_date = *runtime::DateFromText("03/14/26");
    line.cash_code = 2;
    payables::WritePaymentDetail(rt, table, line, "01");
    ASSERT_EQ(rt.StatusWord, 0);
    runtime::CloseFiles(rt);
  }

  double LastCheckNumber() {
    keyfile::File* vendors = nullptr;
    EXPECT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01VEND.D01").string(), {}, &vendors), keyfile::Status::kDone);
    std::string control;
    EXPECT_EQ(keyfile::ReadRecord(vendors, 277, &control), keyfile::Status::kDone);
    keyfile::Close(vendors);
    return control.size() >= 42 ? runtime::CVD(control.substr(34, 8)) : -1;
  }

  // The spool files written since `seen`, in the order they were made.
  std::vector<std::string> NewSpoolFiles(std::set<std::string>& seen) {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    if (fs::exists(dir_ / "sys/SPOOL")) {
      for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) {
        if (seen.insert(e.path().string()).second) found.push_back({e.last_write_time(), e.path().string()});
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(suite_test::ReadWholeFile(f.second));
    return out;
  }

  std::vector<CheckRecord> CheckFile() {
    std::vector<CheckRecord> out;
    keyfile::File* file = nullptr;
    EXPECT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01CHKS.D01").string(), {}, &file), keyfile::Status::kDone);
    if (file == nullptr) return out;
    keyfile::Entry e{2, "", 0};
    for (auto s = keyfile::KeyOperation(file, 0, &e); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
         s = keyfile::KeyOperation(file, 2, &e)) {
      std::string r;
      EXPECT_EQ(keyfile::ReadRecord(file, e.position, &r), keyfile::Status::kDone);
      CheckRecord c;
      c.vendor = r.substr(0, 6);
      c.invoice = r.substr(6, 23);
      c.status = r[34];
      c.number = r.substr(35, 8);
      c.amount = runtime::CVD(r.substr(45, 8));
      c.cash_code = r[59];
      out.push_back(c);
    }
    keyfile::Close(file);
    return out;
  }

  std::map<std::string, double> selected_;
};

TEST_F(APChecksE2E, PreCheckRegisterListsTheSelection) {
  std::set<std::string> seen;
  ASSERT_EQ(Hta(ToAPTask(kPreCheckRegister) + "{Enter}{Enter}"), 0) << stderr_;
  const std::vector<std::string> spool = NewSpoolFiles(seen);
  ASSERT_EQ(spool.size(), 1u) << snapshots_;
  EXPECT_NE(spool[0].find("Pre-Check Register"), std::string::npos);
  suite_test::ExpectMatchesGolden(fs::path("apchecks") / "precheck_register.txt", Visible(spool[0]));
}

TEST_F(APChecksE2E, ChecksArePrintedAndTheRegisterListsThem) {
  std::set<std::string> seen;
  // Printer 1 for the checks; date and starting number as offered (1002);
  // one mask, then no more masks; the control form on check stock; then
  // the check register from the AP menu, also to printer 1.
  const std::string checks_keys = "{Enter}" "{Enter}{Enter}{Enter}" "N{Enter}" "{Enter}";
  const std::string register_keys = "K{Enter}";
  ASSERT_EQ(Hta(ToAPTask(kPrintChecks) + checks_keys + register_keys),
            0)
      << stderr_;
  const std::vector<std::string> spool = NewSpoolFiles(seen);
  ASSERT_EQ(spool.size(), 2u) << snapshots_;
  const std::string& checks = spool[0];
  const std::string& reg = spool[1];
  EXPECT_NE(checks.find("V   V   OO   III  DDD"), std::string::npos) << "VOID faces";
  EXPECT_NE(checks.find("  SUB TOTAL="), std::string::npos) << "a full stub continues on the next check";
  EXPECT_NE(checks.find("XXXXXXXXXXXXXXXX"), std::string::npos) << "the mask";
  EXPECT_NE(reg.find("Check Register"), std::string::npos);
  suite_test::ExpectMatchesGolden(fs::path("apchecks") / "check_run.txt", Visible(checks));
  suite_test::ExpectMatchesGolden(fs::path("apchecks") / "check_register.txt", Visible(reg));

  // Every payment record is one selected invoice with its amount to pay, all
  // of the run's cash account; voided records (mask, full stubs, control
  // form) carry that account too.
  const std::vector<CheckRecord> records = CheckFile();
  std::map<std::string, double> paid;
  std::set<std::string> numbers_voided;
  std::map<std::string, std::set<std::string>> vendors_of_number;
  double total = 0;
  for (const CheckRecord& c : records) {
    EXPECT_EQ(c.cash_code, '2') << c.number << " " << c.invoice;
    if (c.status == 'D') {
      numbers_voided.insert(c.number);
      EXPECT_EQ(c.amount, 0.0);
      continue;
    }
    EXPECT_EQ(c.status, 'A');
    paid[c.invoice.substr(0, c.invoice.find_last_not_of(' ') + 1)] += -c.amount;
    vendors_of_number[c.number].insert(c.vendor);
    total += -c.amount;
  }
  ASSERT_EQ(paid.size(), selected_.size());
  double selected_total = 0;
  for (const auto& [invoice, amount] : selected_) {
    const std::string number = invoice.substr(0, invoice.find_last_not_of(' ') + 1);
    EXPECT_NEAR(paid[number], amount, 0.005) << number;
    selected_total += amount;
  }
  EXPECT_NEAR(total, selected_total, 0.005) << "the checks pay what was selected";
  for (const auto& [number, vendors] : vendors_of_number) {
    EXPECT_EQ(vendors.size(), 1u) << "one vendor per check number " << number;
    EXPECT_EQ(numbers_voided.count(number), 0u) << "a number is either a check or a voided form " << number;
  }
  EXPECT_NE(reg.find(runtime::FormatUsing("###,###,###.##-", {selected_total})), std::string::npos)
      << "the register's run total is the selection's";

  // The last check number kept is the control form's, the last one printed.
  std::string highest;
  for (const CheckRecord& c : records) highest = std::max(highest, c.number);
  EXPECT_DOUBLE_EQ(LastCheckNumber(), std::stod(highest));
}

TEST_F(APChecksE2E, AUsedNumberStopsTheRunAndKeepsTheLastNumberPrinted) {
  // Check 1005 of cash account 2 was voided and waits in the check file; the
  // invoice detail does not know it. The run from 1002 prints Acme, Bright
  // and Central (1002-1004) and stops at Delta Paper.
  AddVoidedCheck(1005);
  // The script ends on the message, so that it is snapshot; the AP menu
  // after it takes no F10, so the session ends when the keys run out.
  Hta(ToAPTask(kPrintChecks) + "{Enter}" "{Enter}{Enter}" "N{Enter}");
  EXPECT_NE(snapshots_.find("Check number 1005 to be printed for"), std::string::npos) << snapshots_;
  EXPECT_NE(snapshots_.find("'DELTAP - Delta Paper Products'"), std::string::npos) << snapshots_;
  EXPECT_NE(snapshots_.find("already been used. You must either void the check previously printed"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(LastCheckNumber(), 1004);
  std::set<std::string> vendors;
  for (const CheckRecord& c : CheckFile()) {
    if (c.status == 'A') vendors.insert(c.vendor);
    EXPECT_LE(c.number, "00001005");
  }
  EXPECT_EQ(vendors, (std::set<std::string>{"ACME01", "BRIGHT", "CENTRL"}));
}

TEST_F(APChecksE2E, AUsedNumberForAContinuationCheckVoidsTheUnfinishedCheck) {
  // Delta Paper's check starts on 1005; its stub is full after four
  // invoices and the continuation would be 1006, which is used: the stub's
  // payment records are voided (no face pays them) and 1005 is kept as
  // the last number.
  AddVoidedCheck(1006);
  Hta(ToAPTask(kPrintChecks) + "{Enter}" "{Enter}{Enter}" "N{Enter}");
  EXPECT_NE(snapshots_.find("Check number 1006 to be printed for"), std::string::npos) << snapshots_;
  EXPECT_DOUBLE_EQ(LastCheckNumber(), 1005);
  int delta = 0;
  for (const CheckRecord& c : CheckFile()) {
    if (c.vendor != "DELTAP") continue;
    ++delta;
    EXPECT_EQ(c.status, 'D') << c.invoice;
    EXPECT_EQ(c.number, "00001005");
    EXPECT_EQ(c.amount, 0.0);
  }
  EXPECT_EQ(delta, 4);
}

TEST_F(APChecksE2E, ARePrintedVendorGetsANewCheckAndItsOldOneShowsVoided) {
  std::set<std::string> seen;
  // The run, its control form on blank paper (it takes no number): checks
  // 1002-1008 (Delta Paper's on 1005-1008), the last number kept 1008.
  ASSERT_EQ(Hta(ToAPTask(kPrintChecks) + "{Enter}" "{Enter}{Enter}" "N{Enter}"
                "Y{Enter}" "{Enter}"),
            0)
      << stderr_;
  EXPECT_DOUBLE_EQ(LastCheckNumber(), 1008);
  NewSpoolFiles(seen);

  // Re-print Central Illinois Freight twice: its check 1004 is voided, then
  // 1009 printed and voided again, and 1010 printed; then the register.
  const std::string range = "RCENTRL{Enter}CENTRL{Enter}";
  ASSERT_EQ(Hta(ToAPTask(kPrintChecks) + "{Enter}" "{Enter}" "{Enter}{Enter}" "N{Enter}" + range + range +
                "{Wait}{F10}" "Y{Enter}" "{Enter}" "K{Enter}"),
            0)
      << stderr_;
  EXPECT_DOUBLE_EQ(LastCheckNumber(), 1010);
  const std::vector<std::string> spool = NewSpoolFiles(seen);
  ASSERT_EQ(spool.size(), 3u) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("apchecks") / "reprint_register.txt", Visible(spool[2]));
  std::map<std::string, std::string> central;  // number -> statuses
  for (const CheckRecord& c : CheckFile()) {
    if (c.vendor == "CENTRL") central[c.number] += c.status;
  }
  EXPECT_EQ(central, (std::map<std::string, std::string>{{"00001004", "D"}, {"00001009", "D"}, {"00001010", "A"}}));
}

}  // namespace
