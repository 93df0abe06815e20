/*
 * Tests choosing documents to pay vendor by vendor and recording manual checks against keyed
 * record files. Two tests run plain rule functions over tables of cases; the others share a
 * fixture that fills in vendors, documents and detail lines, and most then load one vendor into
 * the task before marking, skipping or paying. Much is read back from the files, so what was
 * written is checked as well as the running totals in the task. A document has to exist before a
 * detail line refers to it, and a vendor before it is taken up.
 */
#include "payables/appayinv_task.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/file_table.h"
#include "runtime/value_codec.h"
#include "shared/ap_files_test_util.h"
#include "shared/aplib_control.h"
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

// Dates are 16-bit day numbers, so the tests shift them by plain addition. Day 10000 shows as
// 05/19/77 in the check window, and the expected box text near the end depends on it.
constexpr std::int16_t kRunDate = 10000;

// "Ck 99999" is eight characters long, the width at which the G/L reference is compared further
// down. From 100000 on the prefix is dropped, so an eight-digit number such as 12345678 still
// fits.
TEST(ManualCheckRules, GLReferenceIsCkWithTheNumberTextUpToFiveDigits) {
  struct Case {
    double number;
    const char* reference;
  } cases[] = {
      {1, "Ck 1"}, {1500, "Ck 1500"}, {99999, "Ck 99999"}, {100000, "100000"}, {12345678, "12345678"},
  };
  for (const Case& c : cases) EXPECT_EQ(ManualCheckReference(c.number), c.reference) << c.number;
}

// The limit depends on the sign of the document. Paying 100.01 on 100 open gives 045, and a credit
// of -60 or +10 against -50 open gives 044. A credit within its open amount must still be covered
// by what remains: -40 with 30 remaining gives 026. A negative amount on a positive document gives
// 026 too, even with 500 remaining. Zero passes.
TEST(PartialAmounts, TheFirstRuleBrokenGivesItsMessage) {
  struct Case {
    double amount, open;
    char type;
    double remaining;
    const char* problem;
  } cases[] = {
      {50, 100, '1', 0, ""},         {100, 100, '1', 0, ""},      {100.01, 100, '1', 500, "045"},
      {-20, -50, '3', 30, ""},       {-60, -50, '3', 100, "044"}, {10, -50, '3', 100, "044"},
      {-40, -50, '3', 30, "026"},    {0, -50, '3', 0, ""},        {-5, 100, '2', 0, "026"},
      {-5, 100, '1', 500, "026"},    {-0.01, 100, '2', 500, "026"}, {0, 100, '1', 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartialAmountProblem(c.amount, c.open, c.type, c.remaining), c.problem)
        << c.amount << " of " << c.open << " type " << c.type;
  }
}

class SelectionTaskTest : public shared::testing::ApFilesTest {
 protected:
  void SetUp() override {
    ApFilesTest::SetUp();
    // The base class is set up first because these lines already use its field table and files.
    ap.fields = table;
    task.run = DefaultPaymentRun(kRunDate, "01");
    // The index is the one-digit account code. Documents added below carry A/P code 1, so their
    // payments are expected on 200000, while the overpayment test passes code 2 and looks for
    // 201000.
    task.ap_accounts[1] = 200000;
    task.ap_accounts[2] = 201000;
    task.cash_accounts[1] = 100000;
    task.discount_account = 450000;
    // The vendor file's control record, all its totals 0.
    std::string control(static_cast<std::size_t>(shared::RecordLength(table, 3)), ' ');
    // A two-byte integer and 40 zero bytes cover the first 42 bytes. The rest of the record stays
    // blank, but blanks in these bytes would not decode as zero amounts.
    control.replace(0, 42, runtime::MKI(0) + std::string(40, '\0'));
    ASSERT_EQ(shared::WriteControlRecord(rt, control), 0);
    // Starts the console without any keys. A test that needs a script calls console::shutdown()
    // and then Start again with its own keys.
    Start("");
  }

  // Credit memos, type '3', are given with a negative gross. A discount date of 0 stands for no
  // discount date.
  struct Doc {
    std::string number;
    char type;
    double gross;
    double discount;
    std::int16_t discount_date;
  };
  // The whole gross goes into the first distribution amount, so one A/P account carries the
  // document. Positions are remembered by number alone, so two vendors in one test must not use
  // the same number; the pass over three vendors builds its numbers from the vendor id for that
  // reason.
  std::int32_t AddDocument(const std::string& vendor, const Doc& d) {
    std::string r;
    shared::InitRecord(table, 6, r);
    SetField(table, kInvoiceSlot, inv::kVendor, Pad(vendor, 6), r);
    SetField(table, kInvoiceSlot, inv::kNumber, Pad(d.number, 23), r);
    SetField(table, kInvoiceSlot, inv::kType, std::string(1, d.type), r);
    SetField(table, kInvoiceSlot, inv::kGross, runtime::MKD(d.gross), r);
    SetField(table, kInvoiceSlot, inv::kDueDate, runtime::MKI(kRunDate), r);
    SetField(table, kInvoiceSlot, inv::kDiscount, runtime::MKD(d.discount), r);
    SetField(table, kInvoiceSlot, inv::kDiscountDate, runtime::MKI(d.discount_date), r);
    SetField(table, kInvoiceSlot, inv::kFirstAmount, runtime::MKD(d.gross), r);
    SetField(table, kInvoiceSlot, inv::kAPCode, "1", r);
    SetField(table, kInvoiceSlot, inv::kCashCode, "0", r);
    const std::int32_t pos = Add(6, Pad(vendor, 6) + d.type + Pad(d.number, 23), r);
    positions[d.number] = pos;
    return pos;
  }
  // Balance and open credit are stored as given, not summed from documents. The first test stores
  // a balance of 350 although its documents add up to -60, so a test that checks balances has to
  // supply matching figures itself. Open credit is negative here.
  void AddVendorWith(const std::string& id, double balance, double open_credit) {
    std::string r = VendorRecord(id, "Vendor " + id);
    SetField(table, kVendorSlot, vend::kBalance, runtime::MKD(balance), r);
    SetField(table, kVendorSlot, vend::kOpenCredit, runtime::MKD(open_credit), r);
    SetField(table, kVendorSlot, vend::kDistributionAccount, "610000", r);
    Add(3, Pad(id, 6), r);
  }
  // The document must have been added before, since positions.at throws for an unknown number. The
  // line is dated ten days before the run, and code is the cash account the check number belongs
  // to, which the check number test relies on.
  void AddLine(const std::string& vendor, const std::string& invoice, char kind, char code, const std::string& check,
               double amount, double discount) {
    Line l{vendor, invoice, positions.at(invoice), kind, 'A', check, kRunDate - 10, amount, "200000", code,
           discount, "01"};
    shared::WriteDetailRecord(rt, table, shared::kDetailSlot, DetailRecord(l), vendor, l.date, l.check);
  }
  // Loads the stored figures and empties the vendor accumulators, so it has to come before any
  // marking. Calling it afterwards would lose the marked amounts while the run totals kept them.
  void TakeUpVendor(const std::string& id) {
    ASSERT_TRUE(ReadByKey(rt, 3, 1, Pad(id, 6)));
    const std::string& r = rt.Files.slots[3].SlotRecord;
    task.vendor_id = Pad(id, 6);
    task.vendor_name = GetField(table, kVendorSlot, vend::kName, r);
    task.balance = runtime::CVD(GetField(table, kVendorSlot, vend::kBalance, r));
    task.open_credit = runtime::CVD(GetField(table, kVendorSlot, vend::kOpenCredit, r));
    task.vendor = VendorAccumulators{};
  }
  // Besides returning the record, this leaves the slot standing on it. The overpayment test uses
  // that to pick up the record's position straight afterwards.
  std::string InvoiceByKey(const std::string& vendor, char type, const std::string& number) {
    EXPECT_TRUE(ReadByKey(rt, 6, 1, InvoiceKey(vendor, type, number))) << number;
    return rt.Files.slots[6].SlotRecord;
  }
  double Amount(int slot, int field, const std::string& record) {
    return runtime::CVD(GetField(table, slot, field, record));
  }
  // Every entry of key `key_number` of `slot`: key -> position.
  std::multimap<std::string, std::int32_t> Entries(int slot, std::int16_t key_number) {
    // A multimap is needed because entries may share a key: a memo and an adjustment invoice of
    // the same vendor and date are two entries under one key. The walk changes the current slot,
    // its key number and its record position, so a caller must save a position it still needs.
    std::multimap<std::string, std::int32_t> out;
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    auto& s = rt.Files.slots[slot];
    s.SlotKeyNumber = key_number;
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    // Status 101 still comes with an entry and counts like 0. Operation 0 fetches the first entry
    // and 2 the next, until another status ends the walk.
    while (rt.StatusWord == 0 || rt.StatusWord == 101) {
      out.emplace(s.SlotKey, s.SlotRecordPos);
      rt.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt);
    }
    // Running off the end of the key leaves a nonzero status, which must not be taken for a
    // failure by later calls.
    rt.StatusWord = 0;
    return out;
  }
  // Entries finishes its walk before the first record is read, so reading by position cannot
  // disturb the walk. Records come back in the order of key 1.
  std::vector<std::string> Records(int slot) {
    std::vector<std::string> out;
    for (const auto& [key, pos] : Entries(slot, 1)) {
      std::string r;
      runtime::RecordReadAt(rt, rt.Files.slots[slot].SlotHandle, pos, 0, r);
      out.push_back(r);
    }
    return out;
  }
  double Shares(const std::string& number) {
    double shares = 0;
    CreditDiscountShares(rt, table, positions.at(number), shares, 2);
    return shares;
  }

  APState ap{rt};
  // The task is constructed from ap, so ap has to stay declared before it.
  SelectionTask task{ap};
  std::map<std::string, std::int32_t> positions;
};

// Credits are cut to what the invoices leave to pay, so the invoices have to be counted first. The
// key of vendor, type and number sorts type 1 ahead of type 3, which gives that order.
TEST_F(SelectionTaskTest, MarkAllKeepsEarlierSelectionsAndStopsAtACreditWithNothingLeft) {
  AddVendorWith("V1", 350, -210);
  AddDocument("V1", {"I-1", '1', 100, 0, 0});
  AddDocument("V1", {"I-2", '1', 50, 2, kRunDate});
  AddDocument("V1", {"CM-1", '3', -200, 0, 0});
  AddDocument("V1", {"CM-2", '3', -10, 0, 0});
  TakeUpVendor("V1");

  // I-1 already chosen in part.
  std::string i1 = InvoiceByKey("V1", '1', "I-1");
  // WriteSelection takes an old selection out of the totals but does not add the new amount. The
  // caller does that, here by setting the vendor's and the run's total to 60 by hand.
  task.vendor.marked = 60;
  task.run.marked_total = 60;
  SetField(table, kInvoiceSlot, inv::kCashCode, "1", i1);
  SetField(table, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(kRunDate), i1);
  SetField(table, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(60), i1);
  WriteSelection(rt, table, task.run, task.vendor, task.vendor_id, Pad("I-1", 23), i1);

  MarkAllInvoices(task, "V1", true);
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, InvoiceByKey("V1", '1', "I-1")), 60, 1e-9) << "an earlier selection stays";
  const std::string i2 = InvoiceByKey("V1", '1', "I-2");
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, i2), 48, 1e-9);
  EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kDiscountTaken, i2), "Y");
  // Marked 60 + 50, discounts 2: 108 left, the first credit is cut to it,
  // and the second is not taken up.
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, InvoiceByKey("V1", '3', "CM-1")), -108, 1e-9);
  EXPECT_EQ(runtime::CVI(GetField(table, kInvoiceSlot, inv::kSelectionDate, InvoiceByKey("V1", '3', "CM-2"))), 0);
  EXPECT_NEAR(task.vendor.marked, 110, 1e-9);
  EXPECT_NEAR(task.vendor.discounts, 2, 1e-9);
  EXPECT_NEAR(task.vendor.credit_applied, 108, 1e-9);
  EXPECT_NEAR(task.run.control.applied_credit, 108, 1e-9);
  EXPECT_EQ(Entries(6, kSelectionKey).size(), 3u);

  VendorTotals t = ComputeVendorTotals(task);
  EXPECT_NEAR(t.current_debits, 560, 1e-9);  // balance less the (negative) open credit
  // Cash is 110 marked less 2 discount less 108 credit, which is 0. Of the -210 open credit, -108
  // is applied and -102 remains.
  EXPECT_NEAR(t.cash_allocated, 0, 1e-9);
  EXPECT_NEAR(t.applied_credit, -108, 1e-9);
  EXPECT_NEAR(t.remaining_credit, -102, 1e-9);

  // Unmarking also takes out the 60 chosen by hand before the mark-all, so the totals come back to
  // 0 and not to 60.
  MarkAllInvoices(task, "V1", false);
  EXPECT_TRUE(Entries(6, kSelectionKey).empty());
  EXPECT_NEAR(task.vendor.marked, 0, 1e-9);
  EXPECT_NEAR(task.vendor.discounts, 0, 1e-9);
  EXPECT_NEAR(task.vendor.credit_applied, 0, 1e-9);
  EXPECT_NEAR(task.run.marked_total, 0, 1e-9);
  EXPECT_NEAR(task.run.control.discounts, 0, 1e-9);
}

TEST_F(SelectionTaskTest, PassOverAllVendorsGoesOnAfterSkipAndStopsOnEscape) {
  for (const char* id : {"V1", "V2", "V3"}) {
    AddVendorWith(id, 100, 0);
    AddDocument(id, {std::string("I-") + id, '1', 100, 0, 0});
  }
  // V1 skipped; V2 marked all to pay, then left with Escape, which ends the
  // pass before V3.
  console::shutdown();
  Start("SA{Esc}");
  AllVendors(task);
  // Reads the vendor file and not the task, because the totals must have reached the record when
  // the pass moved on or ended.
  auto marked = [&](const std::string& id) {
    EXPECT_TRUE(ReadByKey(rt, 3, 1, Pad(id, 6)));
    return Amount(kVendorSlot, vend::kMarked, rt.Files.slots[3].SlotRecord);
  };
  EXPECT_EQ(marked("V1"), 0);
  EXPECT_NEAR(marked("V2"), 100, 1e-9) << "the vendor's totals are written when it is left";
  EXPECT_EQ(marked("V3"), 0);
  EXPECT_EQ(Entries(6, kSelectionKey).size(), 1u);
  EXPECT_NEAR(ReadSelectionControl(rt).cash_required, 100, 1e-9);
}

// An amount of 0.004 is less than half a cent and counts as no amount. Check 1234 matches the
// stored text "00001234", but only for cash account 1; the same number is still free for account
// 2.
TEST_F(SelectionTaskTest, CheckFieldsNeedAnAmountAndANumberNotUsedForTheCashAccount) {
  AddVendorWith("V1", 100, 0);
  AddDocument("V1", {"I-1", '1', 100, 0, 0});
  AddLine("V1", "I-1", '4', '1', "00001234", -40, 0);
  struct Case {
    double amount, number;
    int cash_code;
    const char* problem;
  } cases[] = {
      {0.004, 1, 1, "115"}, {10, 0, 1, "075"}, {10, 1234, 1, "076"}, {10, 1234, 2, ""}, {10, 1235, 1, ""},
  };
  for (const Case& c : cases) {
    const ManualCheck check{c.amount, kRunDate, c.number};
    EXPECT_EQ(ManualCheckProblem(rt, check, c.cash_code, 0), c.problem) << c.amount << " " << c.number;
  }
}

// The check of 130 pays the 100 of I-1 and leaves 30. That excess becomes a memo OP-1 of -30 and
// an adjustment invoice of +30, and the check pays the adjustment invoice together with I-1. The
// document total is unchanged by the pair, while the vendor keeps 30 as credit.
TEST_F(SelectionTaskTest, OverpaidManualCheckLeavesTheExcessAsOpenCreditOnce) {
  AddVendorWith("V1", 100, -20);
  AddDocument("V1", {"I-1", '1', 100, 0, 0});
  TakeUpVendor("V1");
  task.in_manual = true;
  MarkAllInvoices(task, "V1", true);
  ASSERT_NEAR(task.vendor.marked, 100, 1e-9);
  // The check is dated a day after the run so that the keys read below show which date was used:
  // the new documents must be filed under the check's date.
  task.check = ManualCheck{130, kRunDate + 1, 2001};
  // The control holds available credit as a positive 20 where the vendor record holds -20. The
  // excess of 30 therefore raises one to 50 and lowers the other to -50.
  task.run.control.available_credit = 20;
  const double available_before = task.run.control.available_credit;

  RecordManualPayment(task, "OP-1", 2, true);
  LeaveManualPaymentVendor(task);

  // The open-credit memo: not selected, keyed by vendor + entry date.
  const std::string memo = InvoiceByKey("V1", '3', "OP-1");
  // Saved at once, because the next key walk moves the slot to other records. The memo must hold
  // this same position in its own field.
  const std::int32_t memo_pos = rt.Files.slots[6].SlotRecordPos;
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kGross, memo), -30, 1e-9);
  EXPECT_EQ(runtime::CVI(GetField(table, kInvoiceSlot, inv::kSelectionDate, memo)), 0);
  EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kComment, memo).substr(0, 22), "Overpayment Adjustment");
  EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kOrigin, memo), "O");
  EXPECT_EQ(runtime::CVL(GetField(table, kInvoiceSlot, inv::kOwnPosition, memo)), memo_pos);
  const std::string date_key = shared::DateKey(runtime::MKI(kRunDate + 1));
  // Key 3 puts the vendor before the date and key 2 puts type and date before the vendor. An entry
  // built in the wrong order would be missed by a lookup, so the reversed form is checked to be
  // absent.
  const auto key3 = Entries(6, 3);
  ASSERT_EQ(key3.count(Pad("V1", 6) + date_key), 2u) << "memo and adjustment invoice, vendor first";
  EXPECT_EQ(key3.count(date_key + Pad("V1", 6)), 0u);
  EXPECT_EQ(Entries(6, 2).count("3" + date_key + Pad("V1", 6)), 1u);

  // The adjustment invoice was paid by the check with I-1; nothing stays
  // selected.
  const std::string adjustment = InvoiceByKey("V1", '1', "Ck 00002001");
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kGross, adjustment), 30, 1e-9);
  EXPECT_EQ(runtime::CVI(GetField(table, kInvoiceSlot, inv::kSelectionDate, adjustment)), 0);
  EXPECT_TRUE(Entries(6, kSelectionKey).empty());
  std::map<std::string, double> paid;
  for (const std::string& line : Records(7)) {
    EXPECT_EQ(GetField(table, kDetailSlot, dtl::kReference, line), "00002001");
    // Amounts are summed by the first 11 characters of the number, enough for "Ck 00002001". That
    // is why I-1 is looked up padded with blanks to the same length.
    paid[GetField(table, kDetailSlot, dtl::kInvoice, line).substr(0, 11)] += Amount(kDetailSlot, dtl::kAmount, line);
  }
  EXPECT_NEAR(paid["I-1        "], -100, 1e-9);
  EXPECT_NEAR(paid["Ck 00002001"], -30, 1e-9);
  // A manual check goes straight to the detail lines. An active record in the check file would
  // hold back the next start of a selection.
  EXPECT_TRUE(Records(kCheckSlot).empty());

  // G/L: payments, cash and the adjustment balance to the cent.
  double sum = 0;
  bool adjustment_posted = false;
  for (const std::string& t : Records(shared::kGLTransferSlot)) {
    // G/L records carry the short reference "Ck 2001 ", while the detail lines carry the number as
    // eight digits, "00002001".
    EXPECT_EQ(t.substr(7, 8), "Ck 2001 ");
    const double amount = runtime::CVD(t.substr(42, 8));
    sum += amount;
    if (t.substr(17, 22) == "Overpayment Adjustment") {
      adjustment_posted = true;
      EXPECT_EQ(t.substr(0, 6), "201000");
      EXPECT_NEAR(amount, 30, 1e-9);
    }
  }
  EXPECT_TRUE(adjustment_posted);
  EXPECT_NEAR(sum, 0, 1e-9);

  // The vendor: balance down by the check, the memo in its open credit once;
  // the control's available credit up by the excess, so that voiding the
  // memo (field 18 - gross, available + gross) gives the amounts back.
  ASSERT_TRUE(ReadByKey(rt, 3, 1, Pad("V1", 6)));
  const std::string vendor = rt.Files.slots[3].SlotRecord;
  // 100 less the check of 130. The adjustment invoice and the memo cancel each other in the
  // balance.
  EXPECT_NEAR(Amount(kVendorSlot, vend::kBalance, vendor), -30, 1e-9);
  EXPECT_NEAR(Amount(kVendorSlot, vend::kOpenCredit, vendor), -50, 1e-9);
  EXPECT_NEAR(Amount(kVendorSlot, vend::kLastCheckAmount, vendor), 130, 1e-9);
  EXPECT_EQ(GetField(table, kVendorSlot, vend::kLastCheckNumber, vendor), "00002001");
  for (int field : {vend::kSelectionDiscounts, vend::kMarked, vend::kCreditApplied}) EXPECT_EQ(Amount(kVendorSlot, field, vendor), 0) << field;
  const SelectionControl control = ReadSelectionControl(rt);
  EXPECT_NEAR(control.available_credit, available_before + 30, 1e-9);
  EXPECT_NEAR(Amount(kVendorSlot, vend::kOpenCredit, vendor) - Amount(kInvoiceSlot, inv::kGross, memo), -20, 1e-9);
  EXPECT_NEAR(control.available_credit + Amount(kInvoiceSlot, inv::kGross, memo), available_before, 1e-9);
  EXPECT_NEAR(task.run.marked_total, 0, 1e-9);
}

// The vendor's balance matches its documents: 200 + 150 - 50 = 300. The discount date five days
// after the run still allows the 4, so the check is 350 - 4 - 50 = 296.
TEST_F(SelectionTaskTest, ManualCheckWithDiscountsAndCreditBalances) {
  AddVendorWith("V1", 300, -50);
  AddDocument("V1", {"I-1", '1', 200, 4, kRunDate + 5});
  AddDocument("V1", {"I-2", '1', 150, 0, 0});
  AddDocument("V1", {"CM-1", '3', -50, 0, 0});
  TakeUpVendor("V1");
  task.in_manual = true;
  MarkAllInvoices(task, "V1", true);
  // 350 marked, 4 discount, 50 credit: a check of 296 pays it exactly.
  task.check = ManualCheck{296, kRunDate, 77};
  // With no excess there is no memo to create, so the invoice number is empty and the A/P code 0.
  RecordManualPayment(task, "", 0, false);
  LeaveManualPaymentVendor(task);

  double sum = 0;
  std::map<std::string, double> by_account;
  for (const std::string& t : Records(shared::kGLTransferSlot)) {
    sum += runtime::CVD(t.substr(42, 8));
    by_account[t.substr(0, 6)] += runtime::CVD(t.substr(42, 8));
  }
  EXPECT_NEAR(sum, 0, 1e-9);
  EXPECT_NEAR(by_account["100000"], -296, 1e-9);
  EXPECT_NEAR(by_account["450000"], -4, 1e-9);
  // 350 of invoices less the 50 credit memo clear 300 of payables, met by 296 of cash and 4 of
  // discount.
  EXPECT_NEAR(by_account["200000"], 300, 1e-9);
  ASSERT_TRUE(ReadByKey(rt, 3, 1, Pad("V1", 6)));
  const std::string vendor = rt.Files.slots[3].SlotRecord;
  EXPECT_NEAR(Amount(kVendorSlot, vend::kBalance, vendor), 0, 1e-9);   // 300 less check and discount
  EXPECT_NEAR(Amount(kVendorSlot, vend::kOpenCredit, vendor), 0, 1e-9);   // the credit used up
  EXPECT_NEAR(task.run.manual_credit_applied, 50, 1e-9);
}

// The applied credit of 30 carries a discount share of 0.60, leaving 70 open. Giving up the
// discount also clears that share, but this may happen only once the document is marked, not when
// it is merely shown.
TEST_F(SelectionTaskTest, ShowingADocumentChangesNothingUntilItIsChosen) {
  AddVendorWith("V1", 100, 0);
  // Its discount date lies before the discount window: no discount.
  AddDocument("V1", {"A-1", '1', 100, 1.00, kRunDate - 1});
  AddLine("V1", "A-1", '5', '1', "CM-9", -30, 0.60);
  TakeUpVendor("V1");
  BuildSelectionLayouts(task.layouts);

  // Shown, then skipped.
  console::shutdown();
  Start("{Enter}S{Esc}");
  SelectIndividually(task, "V1", 4);
  EXPECT_NEAR(Shares("A-1"), 0.60, 1e-9) << "a skipped document keeps the credits' discount shares";
  EXPECT_TRUE(Entries(6, kSelectionKey).empty());

  // Shown and marked to pay: the discount not taken takes the shares along.
  console::shutdown();
  Start("{Enter}M{Esc}");
  SelectIndividually(task, "V1", 4);
  const std::string r = InvoiceByKey("V1", '1', "A-1");
  EXPECT_NEAR(Amount(kInvoiceSlot, inv::kAmountToPay, r), 70, 1e-9);
  EXPECT_EQ(GetField(table, kInvoiceSlot, inv::kDiscountTaken, r), "N");
  EXPECT_EQ(Shares("A-1"), 0);
  EXPECT_NEAR(task.vendor.marked, 70, 1e-9);
  EXPECT_EQ(Entries(6, kSelectionKey).size(), 1u);
}

TEST_F(SelectionTaskTest, CheckAndOverpaymentWindowsAreClosedBoxes) {
  AddVendorWith("V1", 0, 0);
  TakeUpVendor("V1");
  const std::string check_box[] = {
      "┌──────────────────────────────────┐",
      "│ Check Amount : 5.00              │",  // with the check's values in it
      "│ Check Date...: 05/19/77          │",
      "│ Check Number :        7          │",
      "└──────────────────────────────────┘",
  };
  const std::string overpayment_box[] = {
      "┌──────────────────────────────────────────────┐",
      "│  Invoice Number...:                          │",
      "│  A/P Account Code :                          │",
      "└──────────────────────────────────────────────┘",
  };

  // Each window as it waits for its first key (the script is empty: the
  // keys after its end are Escape, then F10).
  // A valid check: Escape goes back to its number, F10 accepts it.
  console::shutdown();
  Start("");
  task.check = ManualCheck{5, kRunDate, 7};
  EXPECT_TRUE(EnterManualCheck(task));
  // The window is gone by the time the call returns, so the box is searched for in the screens
  // captured while it waited for keys. The row check afterwards covers the clearing.
  std::string screens = Snapshots();
  for (const std::string& line : check_box) EXPECT_NE(screens.find(line), std::string::npos) << line;
  EXPECT_EQ(Row(12), "") << "the window is cleared when it closes";

  // Escape on the invoice number cancels the overpayment window.
  console::shutdown();
  Start("");
  std::string number;
  std::int16_t code = 0;
  // Here the first key past the end of the script, Escape, already cancels, so the F10 that
  // accepted the check window has no effect.
  EXPECT_FALSE(EnterOverpaymentInvoice(task, number, code));
  screens = Snapshots();
  for (const std::string& line : overpayment_box) EXPECT_NE(screens.find(line), std::string::npos) << line;
  EXPECT_EQ(Row(12), "") << "the window is cleared when it closes";
}

}  // namespace
}  // namespace payables
