// Voiding a posted check on a copy of the demo company: after the payment
// cycle, and for a manual check that left an overpayment credit.

#include <cmath>
#include <map>

#include "payables/apcommon.h"
#include "payables/apvoidck.h"
#include "shared/aplib_writers.h"
#include "tests/apupdate/cycle_fixture.h"

namespace apupdate_test {
namespace {

namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;
using payables::Padded;
using shared::SetField;

// Tests voiding posted checks on a fresh copy of the demo company. A check comes either from the
// whole cycle of selection, check file and update, or from documents and a payment line written by
// hand. It is then looked up with FindCheck, classed with TestOverpayment and, where the test goes
// that far, passed to VoidCheck, after which balances, credits, keys and G/L transfers are
// compared with values taken earlier. The helpers work through the slots of rt.Files, so each call
// can move the current slot, key, position and record. OpenSet must run first, because SetUp
// builds the company but opens no files.
class VoidTest : public CycleTest {
 protected:
  std::string VoidJournal() const { return DosDir("") + "AP01VOID.J01"; }
  // Leaves FileSlot and the slot's position on the record just read; MakeOverpayment and the last
  // test rely on this when they rewrite a record.
  std::string ReadAt(int slot, std::int32_t position) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.slots[slot].SlotRecordPos = position;
    runtime::RecordRead(rt);
    EXPECT_EQ(rt.StatusWord, 0);
    return rt.Files.slots[slot].SlotRecord;
  }
  // The position of the first record whose key `key_number` is exactly
  // `key`, or 0.
  std::int32_t Find(int slot, std::int16_t key_number, const std::string& key) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.slots[slot].SlotKeyNumber = key_number;
    rt.Files.slots[slot].SlotKey = key;
    // Operation 1 seeks a key and may stop on a neighbouring entry with kNotExact. Only status 0
    // counts as found, so a partial key is a miss here.
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    const bool found = rt.StatusWord == 0;
    // A miss is an expected answer, so its status is cleared before a later check of StatusWord
    // can trip over it.
    rt.StatusWord = 0;
    return found ? rt.Files.slots[slot].SlotRecordPos : 0;
  }
  // The vendor must exist, since a miss would hand position 0 to ReadAt. Slot 3 stays on the
  // vendor's record afterwards.
  std::string Vendor(const std::string& id) { return ReadAt(3, Find(3, 1, Padded(id, 6))); }
  double VendorAmount(const std::string& id, int field) {
    return runtime::CVD(GetField(table, 3, field, Vendor(id)));
  }

  // Computes the open amount from the document and generation 01 instead of reading a stored
  // field, so it shows the effect of payments and of their voiding.
  double Open(std::int32_t invoice_position) {
    const std::string record = ReadAt(6, invoice_position);
    return payables::ScanOpenDocument(rt, table, record, invoice_position, "01").open;
  }

  // Sum and count of the G/L transfers (of one reference when given).
  double Transfers(const std::string& reference, int& count) {
    double sum = 0;
    count = 0;
    // Snapshot opens the files itself by path, so the set is closed around it and opened again
    // before returning. Callers must not count on a slot's position after this call.
    runtime::CloseFiles(rt);
    for (const std::string& l : Snapshot()) {
      // Snapshot lists a file once for each of its keys; taking key 1 alone counts each transfer
      // once.
      if (l.rfind("TGLT 1 ", 0) != 0) continue;
      const std::string r = l.substr(l.find(" | ") + 3);
      // The reference fills 8 characters from offset 7, so a shorter one has to be padded before
      // it can match.
      if (!reference.empty() && r.substr(7, 8) != Padded(reference, 8)) continue;
      sum += runtime::CVD(r.substr(42, 8));
      ++count;
    }
    OpenSet();
    return sum;
  }

  // An invoice-file document with its keys 1-3 and its own position.
  std::int32_t AddDocument(std::string record) {
    const std::string vendor = GetField(table, 6, inv::kVendor, record);
    const std::string type = GetField(table, 6, inv::kType, record);
    rt.Files.FileSlot = 6;
    runtime::FileSlotEntry& s = rt.Files.slots[6];
    s.SlotKeyNumber = 1;
    // Key 1 is vendor, type and number, 6 + 1 + 23 = 30 characters, the form in which the tests
    // search for the documents later.
    s.SlotKey = vendor + type + GetField(table, 6, inv::kNumber, record);
    s.SlotRecord = record;
    runtime::RecordAdd(rt);
    EXPECT_EQ(rt.StatusWord, 0);
    const std::int32_t position = s.SlotRecordPos;
    runtime::KeyEntryInsert(rt, 2, type + shared::DateKey(GetField(table, 6, inv::kDueDate, record)) + vendor,
                            position);
    runtime::KeyEntryInsert(rt, 3, vendor + shared::DateKey(GetField(table, 6, inv::kDate, record)), position);
    // The record's own position is known only once it has been added, so it is filled in by a
    // second write to the same place.
    SetField(table, 6, inv::kOwnPosition, runtime::MKL(position), record);
    s.SlotRecordPos = position;
    s.SlotRecord = record;
    runtime::RecordRewrite(rt);
    EXPECT_EQ(rt.StatusWord, 0);
    return position;
  }

  // An overpayment document of ACME01 dated 03/10/26.
  std::string OverpaymentDocument(char type, const std::string& number, double gross) {
    // The caller gives the sign: the credit memo is type 3 with -25.00, the adjustment invoice
    // type 1 with 25.00.
    std::string r;
    shared::InitRecord(table, 6, r);
    SetField(table, 6, inv::kVendor, Padded("ACME01", 6), r);
    SetField(table, 6, inv::kNumber, Padded(number, 23), r);
    SetField(table, 6, inv::kDate, runtime::MKI(Day(2026, 3, 10)), r);
    SetField(table, 6, inv::kDueDate, runtime::MKI(Day(2026, 3, 10)), r);
    SetField(table, 6, inv::kType, std::string(1, type), r);
    SetField(table, 6, inv::kGross, runtime::MKD(gross), r);
    SetField(table, 6, inv::kFirstAmount, runtime::MKD(gross), r);
    SetField(table, 6, inv::kAPCode, "1", r);
    SetField(table, 6, inv::kCashCode, "1", r);
    SetField(table, 6, inv::kComment, Padded("Overpayment Adjustment", 25), r);
    SetField(table, 6, inv::kOverpaymentFlag, "Y", r);
    SetField(table, 6, inv::kOrigin, "O", r);
    return r;
  }

  // A payment line of check `number` (ACME01, 03/10/26, cash code 1)
  // written to the detail file as a posted check's line.
  void AddPayment(std::int32_t link, const std::string& invoice, double number, double amount, char kind = '4') {
    payables::PaymentLine line;
    line.vendor = "ACME01";
    line.invoice = invoice;
    line.link = link;
    line.check_number = number;
    line.check_date = Day(2026, 3, 10);
    line.amount = amount;
    line.ap_account = 200000;
    std::string record = payables::PaymentDetailRecord(table, line, "01");
    // The kind is set after the record is built, so that a test can also write an applied credit
    // (5) in place of a payment (4).
    SetField(table, 7, dtl::kKind, std::string(1, kind), record);
    shared::WriteDetailRecord(rt, table, 7, record, "ACME01", line.check_date, payables::CheckNumberText(number));
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // A manual check 2001 of ACME01 that paid 25.00 more than was due: the
  // adjustment invoice it paid and the open credit memo, created as the
  // selection creates them (the memo's gross added to the vendor's open
  // credit, taken off the control record's available credit).
  struct Overpayment {
    // Both are record positions in the invoice file, used as links by payment lines.
    std::int32_t adjustment = 0;
    std::int32_t memo = 0;
    double open_credit_before = 0;  // vendor field 18 before the memo
    double available_before = 0;
  };
  // Changes the vendor's open credit but not its balance, so the tests see the check's 25.00 come
  // back on top of the balance they started with.
  Overpayment MakeOverpayment() {
    Overpayment o;
    o.open_credit_before = VendorAmount("ACME01", vend::kOpenCredit);
    payables::SelectionControl control = payables::ReadSelectionControl(rt);
    o.available_before = control.available_credit;
    o.memo = AddDocument(OverpaymentDocument('3', "OVP-2001", -25.0));
    o.adjustment = AddDocument(OverpaymentDocument('1', "Ck 00002001", 25.0));
    std::string v = Vendor("ACME01");
    const std::int32_t at = rt.Files.slots[3].SlotRecordPos;
    // The vendor holds open credit as a negative amount: 0 becomes -25.00.
    SetField(table, 3, vend::kOpenCredit, runtime::MKD(payables::ROUND(o.open_credit_before + -25.0, 2)), v);
    rt.Files.slots[3].SlotRecord = v;
    rt.Files.slots[3].SlotRecordPos = at;
    rt.Files.FileSlot = 3;
    runtime::RecordRewrite(rt);
    // The control record holds it with the opposite sign, so subtracting -25.00 raises the
    // available credit by 25.00.
    control.available_credit -= -25.0;
    payables::WriteSelectionControl(rt, control);
    AddPayment(o.adjustment, "Ck 00002001", 2001, 25.0);
    return o;
  }
};

TEST_F(VoidTest, VoidAfterTheUpdateReopensTheInvoicesAndBalancesTheGL) {
  OpenSet();
  const std::vector<WrittenCheck> checks = SelectAndPrint();
  ASSERT_FALSE(checks.empty());
  // The check to void: one that took a discount when there is one.
  WrittenCheck chosen = checks.front();
  // Ends on the last check that has both a discount and more than one line; without one, the first
  // check stays chosen.
  for (const WrittenCheck& c : checks) {
    if (c.discount > 0 && c.lines > 1) chosen = c;
  }
  std::map<std::int32_t, double> open_before;
  {
    // Every invoice the check pays, from the check file's key 1.
    runtime::FileSlotEntry& s = rt.Files.slots[payables::kCheckSlot];
    rt.Files.FileSlot = payables::kCheckSlot;
    s.SlotKeyNumber = 1;
    // The vendor alone is only the start of a key, so the seek normally ends in kNotExact on the
    // vendor's first line. The loop stops when the first 6 characters change. This must come
    // before the update, which empties the check file.
    s.SlotKey = chosen.vendor;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    while ((rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) &&
           s.SlotKey.compare(0, 6, chosen.vendor) == 0) {
      runtime::RecordRead(rt);
      const std::int32_t link = runtime::CVL(GetField(table, 7, dtl::kLink, s.SlotRecord));
      open_before[link] = 0;
      rt.Files.FileSlot = payables::kCheckSlot;
      rt.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt);
    }
    rt.StatusWord = 0;
  }
  // The map is keyed by invoice position, so this also requires that no two lines of the check pay
  // the same document.
  ASSERT_EQ(open_before.size(), static_cast<std::size_t>(chosen.lines));
  // Done after the walk, because Open switches FileSlot to the invoice file.
  for (auto& [link, open] : open_before) open = Open(link);
  const double balance_before = VendorAmount(chosen.vendor, vend::kBalance);

  const payables::CheckUpdateSetup setup = Setup();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, setup));
  OpenSet();
  const std::string reference = payables::CheckReference(chosen.number);
  int posted = 0;
  EXPECT_NEAR(Transfers(reference, posted), 0, 0.001);
  for (const auto& [link, open] : open_before) {
    // Absolute values let one test serve invoices and credit memos, whose open amounts are
    // negative: both must move towards zero.
    EXPECT_LT(std::fabs(Open(link)), std::fabs(open)) << "paid by the update";
  }

  // The cast to int gives the text "1001"; a double would give "1001.000000".
  const std::optional<payables::CheckOnFile> check =
      payables::FindCheck(rt, table, chosen.vendor, payables::CheckNumberField(std::to_string(static_cast<int>(chosen.number))));
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->lines.size(), static_cast<std::size_t>(chosen.lines));
  EXPECT_NEAR(check->CheckAmount(), chosen.paid, 0.001);
  EXPECT_NEAR(check->DiscountTaken(), chosen.discount, 0.001);
  EXPECT_NEAR(check->Total(), chosen.paid + chosen.discount, 0.001) << "what the check settled";
  EXPECT_FALSE(check->voided);
  EXPECT_EQ(payables::TestOverpayment(rt, table, *check, "01"), payables::OverpaymentState::kNone);

  payables::VoidCheck(rt, table, setup.accounts, *check, false, VoidJournal());

  // Every invoice is open again with its balance before the check; the
  // vendor owes what it owed before (the discount included).
  for (const auto& [link, open] : open_before) EXPECT_NEAR(Open(link), open, 0.001) << "invoice at " << link;
  EXPECT_NEAR(VendorAmount(chosen.vendor, vend::kBalance), balance_before, 0.001);
  int after_void = 0;
  EXPECT_NEAR(Transfers(reference, after_void), 0, 0.001) << "reversals under the check's reference";
  // A zero sum would also hold if nothing had been reversed. The count proves it: the original
  // transfers stay and each gets a reversal, so 3 posted become 6.
  EXPECT_EQ(after_void, 2 * posted);
  int all = 0;
  EXPECT_NEAR(Transfers("", all), 0, 0.001) << "the whole G/L transfer file balances";

  // The lines now carry "D", under key 4 too; a second look says voided.
  const std::optional<payables::CheckOnFile> again = payables::FindCheck(rt, table, chosen.vendor, check->number);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->voided);
  EXPECT_NE(Find(7, 4, std::string("1") + check->number + "D" + shared::DateKey(runtime::MKI(check->date)) +
                           chosen.vendor),
            0);
  // The entry with "A" must be gone, or the check would stand under key 4 both as posted and as
  // voided.
  EXPECT_EQ(Find(7, 4, std::string("1") + check->number + "A" + shared::DateKey(runtime::MKI(check->date)) +
                           chosen.vendor),
            0);
}

TEST_F(VoidTest, AChecksLinesAreFoundByVendorAndNumberWithoutTheCashCode) {
  OpenSet();
  // Link 0 and the invoice "ANY" are enough, as only the lookup is tested. Each of the two misses
  // below changes one part, the number or the vendor.
  AddPayment(0, "ANY", 12345, 10.0);
  EXPECT_TRUE(payables::FindCheck(rt, table, "ACME01", "00012345").has_value());
  EXPECT_FALSE(payables::FindCheck(rt, table, "ACME01", "00012346").has_value());
  EXPECT_FALSE(payables::FindCheck(rt, table, "BRIGHT", "00012345").has_value());
}

TEST_F(VoidTest, VoidingAnOverpaymentCheckUndoesTheAdjustmentAndItsCredit) {
  OpenSet();
  const double balance_before = VendorAmount("ACME01", vend::kBalance);
  const Overpayment o = MakeOverpayment();
  const std::optional<payables::CheckOnFile> check = payables::FindCheck(rt, table, "ACME01", "00002001");
  ASSERT_TRUE(check.has_value());
  // kNone is also the answer for a memo that is neither used nor selected, so the void may remove
  // it.
  ASSERT_EQ(payables::TestOverpayment(rt, table, *check, "01"), payables::OverpaymentState::kNone);

  payables::VoidCheck(rt, table, Setup().accounts, *check, false, VoidJournal());

  EXPECT_EQ(Find(6, 1, Padded("ACME01", 6) + "1" + Padded("Ck 00002001", 23)), 0) << "adjustment removed";
  EXPECT_EQ(Find(6, 1, Padded("ACME01", 6) + "3" + Padded("OVP-2001", 23)), 0) << "credit memo removed";
  EXPECT_NEAR(VendorAmount("ACME01", vend::kOpenCredit), o.open_credit_before, 0.001);
  EXPECT_NEAR(payables::ReadSelectionControl(rt).available_credit, o.available_before, 0.001);
  EXPECT_NEAR(VendorAmount("ACME01", vend::kBalance), balance_before + 25.0, 0.001)
      << "the check's amount comes back onto the balance";
}

TEST_F(VoidTest, AUsedOverpaymentCreditIsKeptAndBalancesTheVendor) {
  OpenSet();
  const double balance_before = VendorAmount("ACME01", vend::kBalance);
  const Overpayment o = MakeOverpayment();
  const double open_credit_with_memo = VendorAmount("ACME01", vend::kOpenCredit);
  // Using 10.00 of the 25.00 is enough to make the state kCreditUsed.
  AddPayment(o.memo, "OVP-2001", 2002, -10.0, '5');  // the memo applied on a later check
  const std::optional<payables::CheckOnFile> check = payables::FindCheck(rt, table, "ACME01", "00002001");
  ASSERT_TRUE(check.has_value());
  ASSERT_EQ(payables::TestOverpayment(rt, table, *check, "01"), payables::OverpaymentState::kCreditUsed);

  // With true the memo is kept, where false in the test above removes it.
  payables::VoidCheck(rt, table, Setup().accounts, *check, true, VoidJournal());

  EXPECT_EQ(Find(6, 1, Padded("ACME01", 6) + "1" + Padded("Ck 00002001", 23)), 0);
  EXPECT_NE(Find(6, 1, Padded("ACME01", 6) + "3" + Padded("OVP-2001", 23)), 0) << "the memo stays";
  EXPECT_NEAR(VendorAmount("ACME01", vend::kOpenCredit), open_credit_with_memo, 0.001);
  // The check's 25.00 comes back and the memo's -25.00 is set against it, so the balance ends
  // where it began.
  EXPECT_NEAR(VendorAmount("ACME01", vend::kBalance), balance_before + 25.0 - 25.0, 0.001)
      << "the kept memo's gross offsets the check";
}

TEST_F(VoidTest, ASelectedOverpaymentCreditRefusesTheVoid) {
  OpenSet();
  const Overpayment o = MakeOverpayment();
  std::string memo = ReadAt(6, o.memo);
  // A selection date on the memo is what marks it as selected for payment.
  SetField(table, 6, inv::kSelectionDate, runtime::MKI(Day(2026, 3, 15)), memo);
  rt.Files.slots[6].SlotRecord = memo;
  rt.Files.slots[6].SlotRecordPos = o.memo;
  // Writes to the invoice file because ReadAt left FileSlot at 6.
  runtime::RecordRewrite(rt);
  const std::optional<payables::CheckOnFile> check = payables::FindCheck(rt, table, "ACME01", "00002001");
  ASSERT_TRUE(check.has_value());
  // The refusal is tested by the state alone; VoidCheck is not called.
  EXPECT_EQ(payables::TestOverpayment(rt, table, *check, "01"), payables::OverpaymentState::kCreditSelected);
}

}  // namespace
}  // namespace apupdate_test
