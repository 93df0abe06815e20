/*
 * Tests the rules of a payment run and the automatic selection built on them. Rule tests use a run
 * held in memory; the file tests build a small company, select its documents, and compare document
 * fields, selection key, vendor totals and run totals, which must agree with one another. Further
 * tests start, resume and clear a run, where control totals have to be read before the start and
 * computed before they are stored. The last ones cover rounding of the totals, the order of the
 * setup fields and the screen rows.
 */
#include "payables/appayinv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/file_table.h"
#include "runtime/value_codec.h"
#include "shared/ap_files_test_util.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_writers.h"

namespace payables {
namespace {

using shared::GetField;
using shared::SetField;
using shared::testing::Pad;
using shared::kDetailSlot;
using shared::kInvoiceSlot;
using shared::kVendorSlot;
namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;

// Dates are 16-bit day numbers, and in the cases below a date of 0 means none is set.
constexpr std::int16_t kRunDate = 10000;

// The discount window runs from day 10000 to 10007 and documents count as due up to day 10000.
// Cash account 2 differs from the 1 that DefaultPaymentRun gives, so a test can tell a resumed
// account from a default one.
PaymentRun WindowRun() {
  PaymentRun run;
  run.cash_code = 2;
  run.selection_date = kRunDate;
  run.beginning_discount_date = kRunDate;
  run.ending_discount_date = kRunDate + 7;
  run.due_date = kRunDate;
  run.generation = "01";
  return run;
}

// Either date is enough: a discount date inside the window, both ends included, or a due date not
// after the run's. A discount date outside the window does not rule out a document that is due, as
// the credit memo with day 10009 shows.
TEST(AutoSelectionRules, WhichDocumentsQualify) {
  const PaymentRun run = WindowRun();
  struct Case {
    char type;
    std::int16_t discount_date, due_date;
    bool qualifies;
  } cases[] = {
      {'1', kRunDate + 3, kRunDate + 30, true},   // discount date inside the window
      {'1', kRunDate + 7, kRunDate + 30, true},   // on the window's last day
      {'1', kRunDate + 8, kRunDate + 30, false},  // after the window, not due
      {'1', kRunDate - 1, kRunDate + 30, false},  // before the window, not due
      {'1', 0, kRunDate, true},                   // no discount date: due by the run's due date
      {'1', 0, kRunDate + 1, false},
      {'3', kRunDate + 9, kRunDate - 5, true},    // credit memos qualify like invoices
      {'2', kRunDate + 3, kRunDate - 5, false},   // never a type 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QualifiesForAutoSelection(c.type, c.discount_date, c.due_date, run), c.qualifies)
        << c.type << " " << c.discount_date << " " << c.due_date;
  }
}

// The end of the window plays no part here; it only helps to decide which documents are picked. A
// document picked because it is due still gets its discount with a discount date 20 days ahead. An
// open amount of 0.004 counts as nothing.
TEST(AutoSelectionRules, WhenTheDiscountIsTaken) {
  const PaymentRun run = WindowRun();
  struct Case {
    double open, discount_available, payment_discounts;
    std::int16_t discount_date;
    bool taken;
  } cases[] = {
      {100, 2, 0, kRunDate, true},
      {100, 2, 0, kRunDate + 20, true},  // after the window: only the beginning date counts
      {100, 2, 0, kRunDate - 1, false},
      {100, 2, 0, 0, false},             // no discount date
      {100, -2, 0, 0, true},             // a negative discount is always taken
      {100, 2, -1.5, kRunDate, false},   // already taken with a partial payment
      {0.004, 2, 0, kRunDate, false},    // nothing open
  };
  for (const Case& c : cases) {
    OpenDocument doc;
    doc.open = c.open;
    doc.discount_available = c.discount_available;
    doc.payment_discounts = c.payment_discounts;
    EXPECT_EQ(AutoTakesDiscount(doc, c.discount_date, run), c.taken) << c.open << " " << c.discount_date;
  }
}

class PaymentSelectionTest : public shared::testing::ApFilesTest {
 protected:
  struct Doc {
    std::string vendor;
    char type;
    std::string number;
    double gross;
    double discount;
    std::int16_t discount_date;
    std::int16_t due_date;
  };

  // The gross is split 75 to 25 over two distribution amounts and the gross field itself is not
  // set. An expected open amount of 100 can therefore only come from adding the distribution
  // amounts.
  std::int32_t AddDocument(const Doc& d) {
    std::string r;
    shared::InitRecord(table, 6, r);
    SetField(table, kInvoiceSlot, inv::kVendor, Pad(d.vendor, 6), r);
    SetField(table, kInvoiceSlot, inv::kNumber, Pad(d.number, 23), r);
    SetField(table, kInvoiceSlot, inv::kType, std::string(1, d.type), r);
    SetField(table, kInvoiceSlot, inv::kDueDate, runtime::MKI(d.due_date), r);
    SetField(table, kInvoiceSlot, inv::kDiscount, runtime::MKD(d.discount), r);
    SetField(table, kInvoiceSlot, inv::kDiscountDate, runtime::MKI(d.discount_date), r);
    SetField(table, kInvoiceSlot, inv::kFirstAmount, runtime::MKD(d.gross * 0.75), r);
    SetField(table, kInvoiceSlot, inv::kFirstAmount + 1, runtime::MKD(d.gross * 0.25), r);
    SetField(table, kInvoiceSlot, inv::kCashCode, "0", r);
    const std::int32_t pos = Add(6, Pad(d.vendor, 6) + d.type + Pad(d.number, 23), r);
    positions[d.number] = pos;
    return pos;
  }

  // The document has to be added first, because the line stores its record position and
  // positions.at throws for an unknown number.
  void AddDetail(const std::string& vendor, const std::string& invoice, char kind, double amount, double discount) {
    Line l{vendor, invoice, positions.at(invoice), kind, 'A', "00001234", kRunDate - 10, amount, "200000", '1',
           discount, "01"};
    shared::WriteDetailRecord(rt, table, shared::kDetailSlot, DetailRecord(l), vendor, l.date, l.check);
  }

  // Reads by the remembered position and not through a key, so it still finds the document when a
  // key entry is wrong or gone.
  std::string Invoice(const std::string& number) {
    std::string r;
    runtime::RecordReadAt(rt, rt.Files.slots[6].SlotHandle, positions.at(number), 0, r);
    EXPECT_EQ(rt.StatusWord, 0);
    return r;
  }
  double Amount(int slot, int field, const std::string& record) {
    return runtime::CVD(GetField(table, slot, field, record));
  }
  std::string Vendor(const std::string& id) {
    Search(3, 1, Pad(id, 6));
    runtime::RecordRead(rt);
    return rt.Files.slots[3].SlotRecord;
  }

  // The selection key's entries: key -> record position.
  std::map<std::string, std::int32_t> SelectionEntries() {
    // A plain map is enough because the vendor and document number in the key keep the entries of
    // these tests apart.
    std::map<std::string, std::int32_t> out;
    rt.Files.FileSlot = 6;
    auto& s = rt.Files.slots[6];
    s.SlotKeyNumber = 4;
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    // Status 101 also delivers an entry. Any status other than 0 and 101 ends the walk, and it is
    // reset afterwards so that later checks of the status do not see it.
    while (rt.StatusWord == 0 || rt.StatusWord == 101) {
      out[s.SlotKey] = s.SlotRecordPos;
      rt.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt);
    }
    rt.StatusWord = 0;
    return out;
  }

  // Date and cash account lead the key, so the selection is ordered by them before vendor and
  // number. The document type is not part of this key, unlike in key 1.
  std::string SelectionKeyOf(const std::string& vendor, const std::string& number, char cash) {
    return shared::DateKey(runtime::MKI(kRunDate)) + cash + Pad(vendor, 6) + Pad(number, 23);
  }

  // Vendor V1: a discounted invoice, one due without discount, one not due,
  // a credit memo larger than what is left, and a type 2 document last.
  // Vendor V2: only a credit memo. Vendor V3: a partly paid invoice whose
  // discount was taken with the payment.
  void BuildCompany() {
    AddVendor("V1", "First Vendor");
    AddVendor("V2", "Second Vendor");
    AddVendor("V3", "Third Vendor");
    AddDocument({"V1", '1', "A-100", 100.00, 2.00, kRunDate + 3, kRunDate + 30});
    AddDocument({"V1", '1', "A-200", 50.00, 1.00, kRunDate - 2, kRunDate - 1});
    AddDocument({"V1", '1', "A-300", 80.00, 0, 0, kRunDate + 5});
    AddDocument({"V1", '3', "CM-1", -500.00, 0, 0, kRunDate - 3});
    AddDocument({"V1", '2', "T2-1", 40.00, 0, 0, kRunDate - 3});
    AddDocument({"V2", '3', "CM-2", -25.00, 0, 0, kRunDate - 3});
    AddDocument({"V3", '1', "C-1", 200.00, 4.00, kRunDate + 1, kRunDate + 30});
    // The payment of 98 and its discount of 2 leave 100 of the 200 open. Because a discount was
    // already taken with it, the rest is paid without another one.
    AddDetail("V3", "C-1", '4', -98.00, 2.00);
  }

  std::map<std::string, std::int32_t> positions;
};

// A-100 is inside the window and pays 100 - 2 = 98. A-200 is past its discount date but due, so it
// pays the full 50. That leaves 148 for V1, and the credit of 500 is cut to it. CM-2 stays out
// because V2 has no invoice to apply it to, and C-1 pays its open 100.
TEST_F(PaymentSelectionTest, AutoSelectionSelectsDueDocumentsWithTheirDiscounts) {
  BuildCompany();
  PaymentRun run = WindowRun();
  AutoSelectInvoices(rt, table, run);
  ASSERT_EQ(rt.StatusWord, 0);

  struct Expect {
    std::string number;
    bool selected;
    double amount;
    const char* flag;
  } expects[] = {
      {"A-100", true, 98.00, "Y"},  {"A-200", true, 50.00, "N"}, {"A-300", false, 0, "N"},
      {"CM-1", true, -148.00, "N"}, {"T2-1", false, 0, "N"},      {"CM-2", false, 0, "N"},
      {"C-1", true, 100.00, "N"},
  };
  for (const Expect& e : expects) {
    const std::string r = Invoice(e.number);
    SCOPED_TRACE(e.number);
    EXPECT_EQ(runtime::CVI(GetField(table, kInvoiceSlot, inv::kSelectionDate, r)), e.selected ? kRunDate : 0);
    EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kCashCode, r), e.selected ? "2" : "0");
    EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, r), e.amount, 1e-9);
    EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kDiscountTaken, r), e.flag);
  }

  // Positions are compared along with the keys, so an entry that has the right key but points to
  // another record fails too.
  const std::map<std::string, std::int32_t> want = {
      {SelectionKeyOf("V1", "A-100", '2'), positions["A-100"]},
      {SelectionKeyOf("V1", "A-200", '2'), positions["A-200"]},
      {SelectionKeyOf("V1", "CM-1", '2'), positions["CM-1"]},
      {SelectionKeyOf("V3", "C-1", '2'), positions["C-1"]},
  };
  EXPECT_EQ(SelectionEntries(), want);

  // Run totals: marked 100 + 50 + 100, discounts 2, credit applied 148.
  EXPECT_NEAR(run.marked_total, 250.00, 1e-9);
  EXPECT_NEAR(run.control.discounts, 2.00, 1e-9);
  EXPECT_NEAR(run.control.applied_credit, 148.00, 1e-9);

  // Vendor totals, written also for V1 whose last document is a type 2.
  struct VendorExpect {
    std::string id;
    double marked, discounts, credit;
  } vendors[] = {{"V1", 150.00, 2.00, 148.00}, {"V2", 0, 0, 0}, {"V3", 100.00, 0, 0}};
  for (const VendorExpect& v : vendors) {
    SCOPED_TRACE(v.id);
    const std::string r = Vendor(v.id);
    EXPECT_NEAR(Amount(kVendorSlot, vend::kMarked, r), v.marked, 1e-9);
    EXPECT_NEAR(Amount(kVendorSlot, vend::kSelectionDiscounts, r), v.discounts, 1e-9);
    EXPECT_NEAR(Amount(kVendorSlot, vend::kCreditApplied, r), v.credit, 1e-9);
  }
}

// The discount date has passed but the document is due, so it is selected without discount. The
// open amount is 100 - 30 = 70, and the 0.60 that the applied credit carried as its part of the
// discount has to go as well.
TEST_F(PaymentSelectionTest, NoDiscountResetsTheDiscountSharesOfAppliedCredits) {
  AddVendor("V1", "First Vendor");
  AddDocument({"V1", '1', "A-1", 100.00, 1.00, kRunDate - 1, kRunDate});
  AddDetail("V1", "A-1", '5', -30.00, 0.60);
  PaymentRun run = WindowRun();

  double shares = 0;
  CreditDiscountShares(rt, table, positions["A-1"], shares, 2);
  EXPECT_NEAR(shares, 0.60, 1e-9);

  AutoSelectInvoices(rt, table, run);
  ASSERT_EQ(rt.StatusWord, 0);
  const std::string r = Invoice("A-1");
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, r), 70.00, 1e-9);
  EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kDiscountTaken, r), "N");
  // Set back to 0 so that the 0.60 of the first call cannot carry over into this result.
  shares = 0;
  CreditDiscountShares(rt, table, positions["A-1"], shares, 2);
  EXPECT_EQ(shares, 0);
}

TEST_F(PaymentSelectionTest, ClearingTheSelectionEmptiesKeyDocumentsAndVendorTotals) {
  BuildCompany();
  PaymentRun run = WindowRun();
  AutoSelectInvoices(rt, table, run);
  ASSERT_FALSE(SelectionEntries().empty());

  // This call gets no run, so it works from the files alone. Totals held in a PaymentRun stay as
  // they were and are the caller's to reset.
  ClearEarlierSelection(rt, table);
  ASSERT_EQ(rt.StatusWord, 0);
  EXPECT_TRUE(SelectionEntries().empty());
  for (const char* number : {"A-100", "CM-1", "C-1"}) {
    SCOPED_TRACE(number);
    const std::string r = Invoice(number);
    EXPECT_EQ(runtime::CVI(GetField(table, kInvoiceSlot, inv::kSelectionDate, r)), 0);
    EXPECT_EQ(Amount(kInvoiceSlot, inv::kAmountToPay, r), 0);
    EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kDiscountTaken, r), "N");
    EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kCashCode, r), "2");  // the cash code stays
  }
  for (const char* id : {"V1", "V3"}) {
    const std::string r = Vendor(id);
    EXPECT_EQ(Amount(kVendorSlot, vend::kMarked, r), 0) << id;
    EXPECT_EQ(Amount(kVendorSlot, vend::kSelectionDiscounts, r), 0) << id;
    EXPECT_EQ(Amount(kVendorSlot, vend::kCreditApplied, r), 0) << id;
  }
}

// The record passed in already holds the new 60, so the old amount has to come from the stored
// one. What is backed out is the amount before discount, 98 + 2 = 100, together with the discount
// of 2.
TEST_F(PaymentSelectionTest, WritingASelectionAgainBacksTheOldOneOut) {
  AddVendor("V1", "First Vendor");
  AddDocument({"V1", '1', "A-1", 100.00, 2.00, kRunDate, kRunDate});
  PaymentRun run = WindowRun();
  AutoSelectInvoices(rt, table, run);
  ASSERT_NEAR(run.marked_total, 100.00, 1e-9);

  // These are marked, discounts and applied credit as the automatic selection left them for this
  // vendor. Starting from zeros, backing out would end at -100 and -2.
  VendorAccumulators vendor{100.00, 2.00, 0};
  std::string r = Invoice("A-1");
  SetField(table, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(60.00), r);
  SetField(table, kInvoiceSlot, inv::kDiscountTaken, "N", r);
  WriteSelection(rt, table, run, vendor, "V1", "A-1", r);
  ASSERT_EQ(rt.StatusWord, 0);
  // The old 98 + 2 left every total; the caller adds the new amount.
  EXPECT_NEAR(run.marked_total, 0, 1e-9);
  EXPECT_NEAR(run.control.discounts, 0, 1e-9);
  EXPECT_NEAR(vendor.marked, 0, 1e-9);
  EXPECT_NEAR(vendor.discounts, 0, 1e-9);
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, Invoice("A-1")), 60.00, 1e-9);
  // Writing again must replace the key entry, not add a second one for the same document.
  EXPECT_EQ(SelectionEntries().size(), 1u);
}

// The control record is shared: bytes 34 to 41 hold the last check number next to the selection
// totals. Storing the totals must keep those bytes, or check numbering would lose its place.
TEST_F(PaymentSelectionTest, ControlTotalsLeaveTheLastCheckNumberAlone) {
  std::string control = shared::ReadControlRecord(rt, 1);
  ASSERT_GE(control.size(), 42u);
  control.replace(34, 8, runtime::MKD(4711));
  ASSERT_EQ(shared::WriteControlRecord(rt, control), 0);

  SelectionControl c;
  c.available_credit = -300;
  c.applied_credit = 12.5;
  c.cash_required = 99.25;
  c.discounts = 3;
  WriteSelectionControl(rt, c);
  const SelectionControl back = ReadSelectionControl(rt);
  // Exact comparison works because the amounts are stored as doubles and read back without any
  // arithmetic.
  EXPECT_EQ(back.available_credit, -300);
  EXPECT_EQ(back.applied_credit, 12.5);
  EXPECT_EQ(back.cash_required, 99.25);
  EXPECT_EQ(back.discounts, 3);
  EXPECT_EQ(runtime::CVD(shared::ReadControlRecord(rt, 1).substr(34, 8)), 4711);
}


// The checks are tried on three states of the files: no documents, documents alone, and documents
// with check records. Status 'D' on a check record is passed over, while a single 'A' blocks the
// start.
TEST_F(PaymentSelectionTest, StartIsRefusedWithoutDocumentsOrWhilePrintedChecksWait) {
  EXPECT_EQ(SelectionStartCheck(rt, table), SelectionRefusal::kNoInvoices);

  BuildCompany();
  EXPECT_EQ(SelectionStartCheck(rt, table), SelectionRefusal::kNone);

  // A voided check record does not hold the selection back; an active one does.
  Line voided{"V1", "A-100", positions["A-100"], '4', 'D', "00000077", kRunDate, 0, "200000", '2', 0, "01"};
  Add(kCheckSlot, Pad("V1", 6) + Pad("A-100", 23), DetailRecord(voided));
  EXPECT_EQ(SelectionStartCheck(rt, table), SelectionRefusal::kNone);
  Line active{"V3", "C-1", positions["C-1"], '4', 'A', "00000078", kRunDate, -100, "200000", '2', 0, "01"};
  Add(kCheckSlot, Pad("V3", 6) + Pad("C-1", 23), DetailRecord(active));
  EXPECT_EQ(SelectionStartCheck(rt, table), SelectionRefusal::kChecksWaiting);
  // The search through the check file must not leave its end status behind, or the next file
  // operation could be taken for a failure.
  EXPECT_EQ(rt.StatusWord, 0);
}

TEST_F(PaymentSelectionTest, AnEarlierSelectionGivesItsDateAndOnResumeItsCashAccount) {
  EXPECT_FALSE(FindEarlierSelection(rt).exists);
  BuildCompany();
  PaymentRun first = WindowRun();  // cash account 2, selected on kRunDate
  AutoSelectInvoices(rt, table, first);

  const EarlierSelection earlier = FindEarlierSelection(rt);
  ASSERT_TRUE(earlier.exists);
  EXPECT_EQ(earlier.date, kRunDate);
  EXPECT_EQ(earlier.cash_code, 2);

  // The selection date is taken over in both cases, the cash account only on resume: without it
  // the default 1 stays, with it the earlier 2 is used. The discount window keeps following the
  // new run date, days 10020 to 10027.
  struct Case {
    bool resume;
    std::int16_t cash_code;
  } cases[] = {{false, 1}, {true, 2}};
  for (const Case& c : cases) {
    PaymentRun run = DefaultPaymentRun(kRunDate + 20, "01");
    EXPECT_EQ(TakeEarlierSelection(run, earlier, c.resume), c.resume);
    EXPECT_EQ(run.selection_date, kRunDate) << c.resume;  // also when not resuming
    EXPECT_EQ(run.cash_code, c.cash_code) << c.resume;
    EXPECT_EQ(run.beginning_discount_date, kRunDate + 20);
    EXPECT_EQ(run.ending_discount_date, kRunDate + 27);
  }
}

// The last two arguments are automatic selection and resume. The three starts use the same files
// one after the other, so each depends on what the previous one stored.
TEST_F(PaymentSelectionTest, StartingARunResumesOrClearsTheEarlierSelection) {
  BuildCompany();
  PaymentRun first = WindowRun();
  first.control = ReadSelectionControl(rt);
  StartPaymentRun(rt, table, first, true, false);
  // ComputeRunTotals also puts cash_required into the run's control. Storing the control without
  // this step would leave that total out of date for the resumed run.
  ComputeRunTotals(first);
  WriteSelectionControl(rt, first.control);
  ASSERT_EQ(SelectionEntries().size(), 4u);

  // Resuming without automatic selection keeps the selection and its totals.
  PaymentRun resumed = WindowRun();
  resumed.control = ReadSelectionControl(rt);
  StartPaymentRun(rt, table, resumed, false, true);
  EXPECT_EQ(SelectionEntries().size(), 4u);
  // The marked total belongs to the run and is not among the control totals read back, so resuming
  // has to restore it: 100 cash + 2 discount + 148 credit = 250.
  EXPECT_NEAR(resumed.marked_total, 250.00, 1e-9);
  EXPECT_NEAR(ComputeRunTotals(resumed).cash_required, 100.00, 1e-9);

  // Starting over empties the selection and its control totals.
  PaymentRun fresh = WindowRun();
  fresh.control = ReadSelectionControl(rt);
  StartPaymentRun(rt, table, fresh, false, false);
  EXPECT_TRUE(SelectionEntries().empty());
  EXPECT_EQ(fresh.marked_total, 0);
  // Read from the file and not from the run, because starting over has to store the emptied totals
  // itself, without a separate write by the caller.
  const SelectionControl stored = ReadSelectionControl(rt);
  EXPECT_EQ(stored.applied_credit, 0);
  EXPECT_EQ(stored.cash_required, 0);
  EXPECT_EQ(stored.discounts, 0);
}

TEST(RunTotalsValues, CreditOfManualChecksIsShownApart) {
  PaymentRun run;
  run.marked_total = 1000.004;
  run.manual_credit_applied = 50.005;
  run.control.discounts = 20;
  run.control.applied_credit = 150;
  run.control.available_credit = 400;
  const RunTotals t = ComputeRunTotals(run);
  EXPECT_NEAR(t.marked, 1000.00 - 50.01, 1e-9);
  EXPECT_EQ(t.discounts, 20);
  EXPECT_NEAR(t.applied_credit, 150 - 50.01, 1e-9);
  EXPECT_NEAR(t.cash_required, 830.00, 1e-9);
  EXPECT_NEAR(run.control.cash_required, 830.00, 1e-9);
  EXPECT_EQ(t.available_credit, 400);
  EXPECT_NEAR(t.unused_credit, 400 - (150 - 50.01), 1e-9);

  const HeaderTotals h = ComputeHeaderTotals(run);
  EXPECT_NEAR(h.cash_required, 830.00, 1e-9);
  // The header subtracts the whole applied credit, 400 - 150 = 250, while the run totals leave
  // manual credit out and show 300.01.
  EXPECT_NEAR(h.unused_credit, 250.00, 1e-9);
}

// The fields form a ring from 1 to 5. Without automatic selection 4 and 5 drop out, and on resume
// 1 drops out, so with both only 2 and 3 are left and lead to each other. Going forward from 5 on
// a resumed automatic run skips 1 and lands on 2.
TEST(SetupCursor, FieldOrderFollowsAutoSelectAndResume) {
  struct Case {
    int field;
    bool forward, auto_select, resume;
    int next;
  } cases[] = {
      {1, true, true, false, 2},   {5, true, true, false, 1},   {1, false, true, false, 5},
      {3, true, false, false, 1},  // ending date and due date passed over
      {1, false, false, false, 3}, {5, true, true, true, 2},    // a resumed run keeps its cash account
      {2, false, true, true, 5},   {2, false, false, true, 3},  {3, true, false, true, 2},
      {4, false, true, false, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextSetupField(c.field, c.forward, c.auto_select, c.resume), c.next)
        << c.field << (c.forward ? " forward" : " backward") << " auto " << c.auto_select << " resume " << c.resume;
  }
}

// Needs the screen but no files, since the figures come from a PaymentRun filled in by the test.
class TotalsScreenTest : public runtime::testing::ScreenTest {};

TEST_F(TotalsScreenTest, RunTotalsAndVendorHeaderShowTheirValuesBesideTheLabels) {
  Start("");
  PaymentRun run;
  run.cash_code = 2;
  run.marked_total = 250;
  run.control.discounts = 2;
  run.control.applied_credit = 148;
  run.control.available_credit = 500;
  ShowRunTotals(rt, run, 101000);
  EXPECT_EQ(Row(5), "Cash Account: 2 - 101000");
  std::string rule;
  // The line character takes several bytes, so the rule is built by repeating it 80 times, once
  // for each screen column.
  for (int i = 0; i < 80; ++i) rule += "─";
  EXPECT_EQ(Row(6), rule);
  // Left values end in column 35, right labels start in column 43.
  EXPECT_EQ(Row(7), "Invoices Marked To Pay:      250.00");
  EXPECT_EQ(Row(8), "Discounts Taken.......:        2.00       Available Open Credit:      500.00");
  EXPECT_EQ(Row(9), "Applied Open Credits..:      148.00       Applied Open Credit..:      148.00");
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Row(11), "Cash Requirements.....:      100.00       Unused Open Credit...:      352.00");
  // Showing the totals also updates the run: 250 - 2 - 148 = 100 is stored as cash_required, not
  // just displayed.
  EXPECT_EQ(run.control.cash_required, 100);

  run.marked_total = 300;
  // The header reuses rows 5 to 7 of the totals screen, with the rule one row lower. The cash
  // figure is computed afresh from the changed marked total, 300 - 2 - 148 = 150, and not taken
  // from the stored 100.
  ShowVendorHeader(rt, run, 101000);
  EXPECT_EQ(Row(5), "Cash Account: 2 - 101000");
  EXPECT_EQ(Row(6), "Cash Requirements.....:      150.00       Unused Open Credit...:      352.00");
  EXPECT_EQ(Row(7), rule);
  EXPECT_EQ(run.control.cash_required, 150);
}

}  // namespace
}  // namespace payables
