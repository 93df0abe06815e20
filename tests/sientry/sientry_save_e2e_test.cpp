// Saving and cancelling invoices from the main menu on demo company 01: an
// invoice of ACME with stocked, serialized and freight lines and a tax line
// of an earlier save, written as a fixture; the save makes its tax anew and
// moves the customer's unposted total by the difference, the cancel voids
// it and gives back the units pending and the serial number; two terminals
// cancelling it at once reverse it once; and the session killed at any
// write of the save or the cancel and run again ends in the files of an
// uninterrupted run.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "invoicing/si_records.h"
#include "invoicing/sicommon.h"
#include "invoicing/sientry.h"
#include "invoicing/sientry_save.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/other_program_test_util.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "shared/suite_conventions.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/sientry/entry_terminal.h"
#include "tests/sientry/sientry_roads.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ScreenWords;

using sientry_test::kToProcessOptions;
using sientry_test::Spooled;
using sientry_test::ToSITask;
// Out of the process options to the main menu.
const std::string kOut = "{Esc}{F10}{F10}{F10}";
// Edit of invoice 001030: "077" answered Yes; then the header accepted, F10
// in List Lines, INVOICE COMPLETE Yes, PRINT INVOICE No.
const std::string kToEdit = ToSITask("E") + kToProcessOptions + "E001030{Enter}{Enter}";
const std::string kSave = kToEdit + "{Enter}{F10}{Enter}{Enter}" + kOut;
// Cancel of invoice 001030, answered Yes.
const std::string kCancel = ToSITask("E") + kToProcessOptions + "C001030{Enter}Y{Enter}" + kOut;

const std::string kHammer = "PHDWHAMMER-16OZ";
const std::string kMeter = "PELEMETER-DMM";
const std::string kSerial = "DM-24102";

fs::path AR(const fs::path& root, const char* name) { return root / "CO01/AR" / name; }
fs::path IN(const fs::path& root, const char* name) { return root / "CO01/IN" / name; }

// Adds `record` with its entries (key number, key) to a keyed file.
void AddRecord(const fs::path& file, const std::string& record, const std::vector<std::pair<int, std::string>>& keys) {
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(file.string(), {}, &f), keyfile::Status::kDone) << file;
  std::uint32_t position = 0;
  ASSERT_EQ(keyfile::AddRecord(f, record, keys[0].first, keys[0].second, &position), keyfile::Status::kDone) << file;
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].second.empty()) continue;
    ASSERT_EQ(keyfile::AddKey(f, {keys[k].first, keys[k].second, position}), keyfile::Status::kDone) << file;
  }
  keyfile::Close(f);
}

invoicing::InvoiceDetail Line(const char* type, const std::string& item, double shipped, double price, double amount,
                              char tax_flag) {
  invoicing::InvoiceDetail d = invoicing::DecodeInvoiceDetail(std::string(invoicing::kInvoiceDetailLength, ' '));
  d.Flag = 'C';
  d.Number = "001030";
  d.DocumentType = 'I';
  d.LineMark = 'L';
  d.LineType = type;
  d.Item = item;
  d.Description = item.empty() ? "FREIGHT" : "FIXTURE LINE";
  d.ProductCode = item.empty() ? ' ' : '1';
  d.Unit = item.empty() ? "" : "EACH";
  d.QuantityOrdered = d.QuantityShipped = shipped;
  d.UnitPrice = price;
  d.Amount = amount;
  d.TaxFlag = tax_flag;
  d.CustomerId = "ACME";
  d.Account1 = "120000";
  d.Account2 = "400100";
  return d;
}

// Invoice 001030 of ACME as an earlier save left it: two hammers, the
// meter of serial DM-24102, freight, all taxable (146.75), and a state tax
// line of 8.00 (the total 154.75); the items' units pending, the serial's
// status and ACME's unposted total count it.
void WriteFixtureInvoice(const fs::path& root) {
  std::string header;
  suite_test::EditKeyedRecord(AR(root, "SIINV.D01"), "C001001", [&](std::string& r) { header = r; });
  invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(header);
  h.Number = "001030";
  h.PONumber = "PO-001030";
  h.Taxable = 146.75;
  h.Exempt = 0;
  h.Payments = 0;
  h.Net = 146.75;
  h.Total = 154.75;
  AddRecord(AR(root, "SIINV.D01"), invoicing::EncodeInvoiceHeader(h), {{1, h.Key1()}, {2, h.Key2()}});
  std::vector<invoicing::InvoiceDetail> lines = {Line("SA", kHammer, 2, 8.50, 17.00, 'T'),
                                                 Line("SA", kMeter, 1, 120.00, 120.00, 'T'),
                                                 Line("FR", "", 0, 0, 9.75, 'T'), Line("ST", "", 0, 0, 8.00, 'E')};
  lines[1].SerialNumber = kSerial;
  for (const invoicing::InvoiceDetail& d : lines) {
    AddRecord(AR(root, "SIDET.D01"), invoicing::EncodeInvoiceDetail(d),
              {{1, d.Key1()}, {2, d.HasItemKey() ? d.Key2() : std::string()}});
  }
  for (const auto& [item, pending] : {std::pair{kHammer, 2.0F}, std::pair{kMeter, 1.0F}}) {
    suite_test::EditKeyedRecord(IN(root, "IN01MST.D01"), item, [&, p = pending](std::string& r) {
      shared::ItemMaster m = shared::DecodeItemMaster(r);
      m.UnitsPending += p;
      r = shared::EncodeItemMaster(m);
    });
  }
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(IN(root, "IN01SERL.D01").string(), {}, &f), keyfile::Status::kDone);
  keyfile::Entry e{2, shared::SerialNumberKey(kSerial), 0};
  std::string unit;
  ASSERT_EQ(keyfile::FindEqual(f, &e), keyfile::Status::kDone);
  ASSERT_EQ(keyfile::ReadRecord(f, e.position, &unit), keyfile::Status::kDone);
  shared::SpecificUnit u = shared::DecodeSpecificUnit(unit);
  u.Status = 'C';
  ASSERT_EQ(keyfile::WriteRecord(f, e.position, shared::EncodeSpecificUnit(u)), keyfile::Status::kDone);
  keyfile::Close(f);
  suite_test::EditKeyedRecord(AR(root, "AR01CUST.D01"), "ACME", [](std::string& r) {
    invoicing::Customer c = invoicing::DecodeCustomer(r);
    c.Unposted += 154.75;
    r = invoicing::EncodeCustomer(c);
  });
}

std::string Record(const fs::path& file, int key_number, const std::string& key) {
  for (const auto& [k, record] : suite_test::Records(file, key_number)) {
    if (k == key) return record;
  }
  return {};
}

std::vector<invoicing::InvoiceDetail> LinesUnder(const fs::path& root, const std::string& key) {
  std::vector<invoicing::InvoiceDetail> out;
  for (const auto& [k, record] : suite_test::Records(AR(root, "SIDET.D01"), 1)) {
    if (k == key) out.push_back(invoicing::DecodeInvoiceDetail(record));
  }
  return out;
}

double Unposted(const fs::path& root) {
  return invoicing::DecodeCustomer(Record(AR(root, "AR01CUST.D01"), 1, "ACME  ")).Unposted;
}
float Pending(const fs::path& root, const std::string& item) {
  return shared::DecodeItemMaster(Record(IN(root, "IN01MST.D01"), 1, runtime::PaddedText(item, 19))).UnitsPending;
}
char SerialStatus(const fs::path& root) {
  return shared::DecodeSpecificUnit(Record(IN(root, "IN01SERL.D01"), 2, shared::SerialNumberKey(kSerial))).Status;
}

class SISaveE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    WriteFixtureInvoice(dir_);
    unposted_ = Unposted(dir_);
    hammer_ = Pending(dir_, kHammer);
    meter_ = Pending(dir_, kMeter);
  }
  std::vector<std::string> AlsoReal() const override { return {"SIDUTY1.RTM"}; }
  std::string Screen() const { return FirstWait("SIDUTY1.RTM"); }
  double unposted_ = 0;
  float hammer_ = 0, meter_ = 0;
};

TEST_F(SISaveE2E, ASavedInvoiceGetsItsTaxAnewAndTheCustomerTheDifference) {
  Hta(kToEdit + "{Enter}{F10}");
  // 146.75 at 6 percent is 8.805: the tax shown and stored is 8.81.
  const std::string totals = ScreenWords(Screen());
  for (const char* shown : {"NET AMOUNT: 146.75", "TAX: 8.81", "PAYMENTS: 0.00", "TOTAL: 155.56",
                            "INVOICE COMPLETE (Y/N): Y"}) {
    EXPECT_NE(totals.find(shown), std::string::npos) << shown << "\n" << Screen();
  }
  ASSERT_EQ(Hta(kSave), 0) << stderr_;
  const invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(Record(AR(dir_, "SIINV.D01"), 1, "C001030"));
  EXPECT_EQ(h.Status, 'A');
  EXPECT_DOUBLE_EQ(h.Taxable, 146.75);
  EXPECT_DOUBLE_EQ(h.Net, 146.75);
  EXPECT_DOUBLE_EQ(h.Total, 155.56);
  // The old tax line is gone, one state tax line of 8.81 in its place; the
  // header total is what the lines add up to.
  double sum = 0;
  std::vector<std::string> types;
  for (const invoicing::InvoiceDetail& d : LinesUnder(dir_, "C001030")) {
    types.push_back(d.LineType);
    sum += d.Amount;
    if (d.LineType == "ST") {
      EXPECT_DOUBLE_EQ(d.Amount, 8.81);
      EXPECT_EQ(d.TaxFlag, 'E');
      EXPECT_EQ(d.Account1 + d.Account2, "120000230100");  // the "ST " distribution record
    }
  }
  EXPECT_EQ(types, (std::vector<std::string>{"SA", "SA", "FR", "ST"}));
  EXPECT_NEAR(sum, h.Total, 1e-9);
  // ACME's unposted total moves by the difference, 0.81; the lines' units
  // pending and serial stay as they were.
  EXPECT_NEAR(Unposted(dir_), unposted_ + 0.81, 1e-9);
  EXPECT_EQ(Pending(dir_, kHammer), hammer_);
  EXPECT_EQ(SerialStatus(dir_), 'C');
  EXPECT_FALSE(fs::exists(AR(dir_, "SIENT07.J01")));
  // Saved again unchanged: the total stays, the tax line is made anew.
  ASSERT_EQ(Hta(kSave), 0) << stderr_;
  EXPECT_NEAR(Unposted(dir_), unposted_ + 0.81, 1e-9);
  EXPECT_EQ(LinesUnder(dir_, "C001030").size(), 4u);
}

TEST_F(SISaveE2E, ACancelVoidsTheInvoiceAndGivesBackUnitsSerialAndTotal) {
  Hta(ToSITask("E") + kToProcessOptions + "C001030{Enter}");
  const std::string question = ScreenWords(Screen());
  EXPECT_NE(question.find("Total Invoice Amount..: 154.75"), std::string::npos) << Screen();
  EXPECT_NE(question.find("CANCEL THIS INVOICE (Y/N): N"), std::string::npos) << Screen();
  // No (the default) writes nothing.
  const auto before = apkill_test::FilesOf(dir_ / "CO01");
  ASSERT_EQ(Hta(ToSITask("E") + kToProcessOptions + "C001030{Enter}{Enter}" + kOut), 0) << stderr_;
  EXPECT_EQ(apkill_test::FirstDifference(before, apkill_test::FilesOf(dir_ / "CO01")), "");

  ASSERT_EQ(Hta(kCancel), 0) << stderr_;
  const invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(Record(AR(dir_, "SIINV.D01"), 1, "C001030"));
  EXPECT_EQ(h.Status, 'V');
  EXPECT_EQ(h.DocumentType, 'I');
  EXPECT_TRUE(LinesUnder(dir_, "C001030").empty());
  const std::vector<invoicing::InvoiceDetail> voided = LinesUnder(dir_, "V001030");
  ASSERT_EQ(voided.size(), 4u);
  for (const invoicing::InvoiceDetail& d : voided) EXPECT_EQ(d.Flag, 'V') << d.LineType;
  for (const auto& [key, record] : suite_test::Records(AR(dir_, "SIDET.D01"), 2)) {
    EXPECT_NE(key.substr(20, 6), "001030") << "key 2 left: " << key;
  }
  EXPECT_EQ(Pending(dir_, kHammer), hammer_ - 2);
  EXPECT_EQ(Pending(dir_, kMeter), meter_ - 1);
  EXPECT_EQ(SerialStatus(dir_), 'A');
  EXPECT_NEAR(Unposted(dir_), unposted_ - 154.75, 1e-9);
  // A void invoice cannot be cancelled again ("015"): nothing moves.
  const auto cancelled = apkill_test::FilesOf(dir_ / "CO01");
  Hta(ToSITask("E") + kToProcessOptions + "C001030{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("This invoice has been voided and cannot be changed."), std::string::npos)
      << Screen();
  ASSERT_EQ(Hta(kCancel), 0) << stderr_;
  EXPECT_EQ(apkill_test::FirstDifference(cancelled, apkill_test::FilesOf(dir_ / "CO01")), "");
}

TEST_F(SISaveE2E, AnInvoiceWithoutLinesIsGivenUpOnYes) {
  // An invoice whose lines were all deleted after a save of 25.00: its
  // totals are 0, the header and ACME's unposted total still hold 25.00.
  std::string header;
  suite_test::EditKeyedRecord(AR(dir_, "SIINV.D01"), "C001030", [&](std::string& r) { header = r; });
  invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(header);
  h.Number = "001031";
  h.Taxable = h.Net = 0;
  h.Total = 25.00;
  AddRecord(AR(dir_, "SIINV.D01"), invoicing::EncodeInvoiceHeader(h), {{1, h.Key1()}, {2, h.Key2()}});
  const std::string to_question = ToSITask("E") + kToProcessOptions + "E001031{Enter}{Enter}{Enter}{F10}{Enter}";
  Hta(to_question);
  EXPECT_NE(ScreenWords(Screen()).find("INVOICE HAS NO DETAIL LINES - CANCEL (Y/N):Y"), std::string::npos)
      << Screen();
  ASSERT_EQ(Hta(to_question + "{Enter}" + kOut), 0) << stderr_;
  const invoicing::InvoiceHeader voided =
      invoicing::DecodeInvoiceHeader(Record(AR(dir_, "SIINV.D01"), 1, "C001031"));
  EXPECT_EQ(voided.Status, 'V');
  EXPECT_NEAR(Unposted(dir_), unposted_ - 25.00, 1e-9);

  // A new invoice without lines: Yes gives its number back.
  const std::string next = invoicing::DecodeAROptions(Record(AR(dir_, "ARCOMP.D01"), 1, "AR")).NextNumber;
  const std::string add = ToSITask("E") + kToProcessOptions + "AACME{Enter}WEST{Enter}{F10}{Enter}{F10}{Enter}{Enter}";
  ASSERT_EQ(Hta(add + kOut), 0) << stderr_;
  EXPECT_EQ(invoicing::DecodeAROptions(Record(AR(dir_, "ARCOMP.D01"), 1, "AR")).NextNumber, next);
  EXPECT_TRUE(Record(AR(dir_, "SIINV.D01"), 1, "C" + next).empty());
  EXPECT_NEAR(Unposted(dir_), unposted_ - 25.00, 1e-9);
}

// ---- Printed at once ---------------------------------------------------------------------------


TEST_F(SISaveE2E, ASavedInvoicePrintedAtOnceIsMarkedAndAskedAboutWhenPrintedAgain) {
  // PRINT INVOICE Yes, the assigned printer, no message, the standard format.
  const std::string to_print = kToEdit + "{Enter}{F10}{Enter}Y{Enter}";
  // No keys typed ahead: the print run takes a key waiting as a break.
  Hta(to_print + "{Enter}{Enter}{Enter}");
  const std::vector<std::string> printed = Spooled(dir_);
  ASSERT_EQ(printed.size(), 1u) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("sientry") / "print_invoice_001030.prn", printed[0]);
  EXPECT_EQ(invoicing::DecodeInvoiceHeader(Record(AR(dir_, "SIINV.D01"), 1, "C001030")).Printed, 'Y');
  EXPECT_EQ(invoicing::DecodeAROptions(Record(AR(dir_, "ARCOMP.D01"), 1, "AR")).Printed, 'Y');
  // Printed again: "017" first; No (the default) prints nothing.
  Hta(to_print);
  EXPECT_NE(ScreenWords(Screen()).find("This invoice has already been printed."), std::string::npos) << Screen();
  ASSERT_EQ(Hta(to_print + "{Enter}" + kOut), 0) << stderr_;
  EXPECT_EQ(Spooled(dir_).size(), 1u);
}

TEST_F(SISaveE2E, APostedInvoiceIsNotCancelled) {
  suite_test::EditKeyedRecord(AR(dir_, "SIINV.D01"), "C001030", [](std::string& r) {
    invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader(r);
    h.Status = 'C';
    r = invoicing::EncodeInvoiceHeader(h);
  });
  const auto before = apkill_test::FilesOf(dir_ / "CO01");
  Hta(ToSITask("E") + kToProcessOptions + "C001030{Enter}");
  EXPECT_NE(ScreenWords(Screen()).find("This invoice is complete and cannot be cancelled."), std::string::npos)
      << Screen();
  ASSERT_EQ(Hta(kCancel), 0) << stderr_;
  EXPECT_EQ(apkill_test::FirstDifference(before, apkill_test::FilesOf(dir_ / "CO01")), "");
}

TEST_F(SISaveE2E, ACancelledRepeatingInvoiceIsDeletedAndItsLinesVoided) {
  const std::string key = "CACME  HOLD01";
  ASSERT_FALSE(Record(AR(dir_, "SIRINV.D01"), 1, key).empty());
  const auto lines = [&](const std::string& k) {
    std::size_t n = 0;
    for (const auto& [found, record] : suite_test::Records(AR(dir_, "SIRDET.D01"), 1)) n += found == k;
    return n;
  };
  const std::size_t live = lines(key);
  ASSERT_GT(live, 0u);
  const std::string to_cancel = ToSITask("E") + "N{Enter}RE" + "I{Enter}{Enter}{Enter}C" + "ACME{Enter}HOLD01{Enter}";
  ASSERT_EQ(Hta(to_cancel + "Y{Enter}{Esc}{F10}{F10}{F10}{F10}"), 0) << stderr_;
  EXPECT_TRUE(Record(AR(dir_, "SIRINV.D01"), 1, key).empty()) << snapshots_;
  EXPECT_EQ(lines(key), 0u);
  EXPECT_EQ(lines("VACME  HOLD01"), live);
  EXPECT_NEAR(Unposted(dir_), unposted_, 1e-9) << "a template is no invoice of the customer";
  EXPECT_FALSE(fs::exists(AR(dir_, "SIENT07R.J01")));
}

// ---- Two terminals ----------------------------------------------------------------------------


// Invoice 001030 as invoice entry shows it for a cancel: read, its place
// kept; `lock` takes it into the header's lock group.
bool OpenInvoice(invoicing::SIState& si, invoicing::EntryValues& v, bool lock) {
  std::string record;
  if (shared::ReadRecordByKey(si.rt, si.slot.Headers, "C001030", record) != 0) return false;
  v.EntryMode = "Cancel";
  v.header = invoicing::DecodeInvoiceHeader(record);
  v.header_position = si.rt.Files.slots[static_cast<std::size_t>(si.slot.Headers)].SlotRecordPos;
  if (!lock) return true;
  si.rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Headers);
  return runtime::RecordInUseCheck(si.rt, v.HeaderLockGroup);
}

// The cancel's writes as invoice entry makes them on Yes, the customer
// taken in its lock group first: whether anything was reversed.
bool CancelOpened(invoicing::SIState& si, invoicing::EntryValues& v) {
  std::string customer;
  if (shared::ReadRecordByKey(si.rt, si.slot.Customers, "ACME  ", customer) != 0) return false;
  si.rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Customers);
  if (!runtime::RecordInUseCheck(si.rt, v.CustomerLockGroup)) return false;
  invoicing::CancelDecision d;
  if (!invoicing::DecideCancel(si, v, d)) return false;
  invoicing::PostCancel(si, d, false);
  return true;
}

TEST_F(SISaveE2E, TwoTerminalsCancellingOneInvoiceReverseItOnce) {
  // This terminal has shown the invoice (live, total 154.75) when the
  // other terminal cancels it and is still writing: this one cannot take
  // the invoice meanwhile.
  runtime::RunTimeShareBlock rt;
  invoicing::SIState si(rt);
  ASSERT_EQ(sientry_test::OpenCompanyOne(dir_, si, "07", invoicing::invoice_kind::kCurrent, 3), "");
  invoicing::EntryValues mine;
  ASSERT_TRUE(OpenInvoice(si, mine, false));
  ASSERT_EQ(mine.header.Status, 'A');
  {
    runtime::testing::OtherProgram other(runtime::Installation{}, [&](runtime::RunTimeShareBlock& other_rt) {
      invoicing::SIState other_si(other_rt);
      invoicing::EntryValues v;
      const std::string failed = sientry_test::OpenCompanyOne(dir_, other_si, "01", invoicing::invoice_kind::kCurrent, 3);
      if (!failed.empty()) std::fprintf(stderr, "other terminal: %s\n", failed.c_str());
      return failed.empty() && OpenInvoice(other_si, v, true) && CancelOpened(other_si, v);
    });
    rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Headers);
    rt.Files.slots[static_cast<std::size_t>(si.slot.Headers)].SlotRecordPos = mine.header_position;
    EXPECT_FALSE(runtime::RecordInUseCheck(rt, mine.HeaderLockGroup)) << "the header is held by the other cancel";
  }
  // Once the other is done, this terminal's Yes finds the invoice void
  // under its lock and reverses nothing.
  rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Headers);
  ASSERT_TRUE(runtime::RecordInUseCheck(rt, mine.HeaderLockGroup));
  EXPECT_FALSE(CancelOpened(si, mine));
  runtime::CloseFiles(rt);
  EXPECT_EQ(Pending(dir_, kHammer), hammer_ - 2);
  EXPECT_EQ(Pending(dir_, kMeter), meter_ - 1);
  EXPECT_NEAR(Unposted(dir_), unposted_ - 154.75, 1e-9);
  EXPECT_EQ(LinesUnder(dir_, "V001030").size(), 4u);
}

// ---- Killed at its writes ----------------------------------------------------------------------

// The save and the cancel killed at writes spread over every kind (the
// journal, the tax lines deleted and added, the header, the customer; the
// lines voided with their keys, the items, the serial), then the invoice
// opened and saved (or cancelled) again: every file as after an
// uninterrupted run followed by the same.
TEST_F(SISaveE2E, KilledAtAnyWriteOfASaveOrCancelAndStartedAgainEndsAsOneRun) {
  for (const std::string* road : {&kSave, &kCancel}) {
    // The writer's first write after its journal holds the decision: a
    // stop before it leaves nothing of the save, which is typed again. The
    // opened invoice's old tax line is removed by the line screen first,
    // under a journal of its own (its kill points are the line tests').
    apkill_test::KillWindow window;
    const int journal_before = road == &kSave ? 2 : 1;
    window.starts = [journals = 0, journal_before](const suite_test::TracedWrite& w) mutable {
      if (journals == journal_before) return true;
      if (w.path.ends_with("SIENT07.J01") && w.call == "write") ++journals;
      return false;
    };
    // After the stop the user opens the invoice and saves (or cancels) it
    // again; the uninterrupted run is followed by the same.
    window.after_reference = *road;
    const fs::path prepared = dir_ / (road == &kSave ? "prepared-save" : "prepared-cancel");
    fs::create_directories(prepared);
    for (const char* part : {"CO01", "CO02", "sys", "bin", "tmp", "hta.cfg"}) {
      if (fs::exists(dir_ / part)) {
        fs::copy(dir_ / part, prepared / part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      }
    }
    const apkill_test::KillFigures figures = apkill_test::ExpectRepeatable(prepared, "CO01", *road, *road, 12, window);
    EXPECT_GE(figures.points, 6u) << (road == &kSave ? "save" : "cancel");
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(prepared, ec);
  }
}

}  // namespace
