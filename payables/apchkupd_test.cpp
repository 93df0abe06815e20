/*
 * Runs the check update end to end against real keyed files and reads back what it left. The
 * fixture adds an options record, one vendor and the selection control; Print then queues payment
 * lines in the check file, RunCheckUpdate posts them, and Transfers and VendorNow fetch the
 * results. Because the update closes every file at its end, a test has to call OpenNamedFile again
 * before it reads anything back. Two plain tests at the top cover the text helpers for references
 * and journal names.
 */
#include "payables/apchkupd.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "payables/apchkprn.h"
#include "payables/appayinv.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/value_codec.h"
#include "shared/ap_files_test_util.h"
#include "shared/aplib_control.h"

namespace payables {
namespace {

namespace dtl = shared::dtl;
namespace vend = shared::vend;
using shared::GetField;
using shared::SetField;
using shared::testing::Pad;

// The limit falls between five and six digits because the leading blank counts: " 12345" has six
// characters and gets "Ck", " 123456" has seven and stands alone.
TEST(CheckReferenceTest, ShortNumbersGetCkLongOnesStandAlone) {
  struct Case {
    double number;
    const char* reference;
  } cases[] = {{1234, "Ck 1234"}, {12345, "Ck 12345"}, {123456, "123456"}, {12345678, "12345678"}, {1, "Ck 1"}};
  for (const Case& c : cases) EXPECT_EQ(CheckReference(c.number), c.reference) << c.number;
}

// The second name carries trailing blanks; they must not survive into the journal's name, nor hide
// the extension whose "D" is exchanged.
TEST(JournalNameTest, LiesBesideTheCheckFile) {
  EXPECT_EQ(JournalName("C:\\AP\\AP01CHKS.D01"), "C:\\AP\\AP01CHKS.J01");
  EXPECT_EQ(JournalName("C:\\AP\\AP01CHKS.D01   "), "C:\\AP\\AP01CHKS.J01");
}

class CheckUpdateTest : public shared::testing::ApFilesTest {
 protected:
  // The expected figures of the tests start from the numbers set here: balance 500, marked 300,
  // available credit -80 and applied credit 20.
  void SetUp() override {
    ApFilesTest::SetUp();
    std::string options;
    shared::InitRecord(table, 2, options);
    SetField(table, 2, 1, "AP", options);
    SetField(table, 2, shared::opt::kDiscountAccount, "450000", options);
    SetField(table, 2, shared::opt::kFirstAPAccount, "200000", options);
    SetField(table, 2, shared::opt::kFirstCashAccount, "100000", options);
    SetField(table, 2, shared::opt::kFirstCashAccount + 1, "101000", options);
    Add(2, "AP", options);
    vendor_at_ = AddVendor("V1", "First Vendor");
    std::string v = VendorRecord("V1", "First Vendor");
    SetField(table, 3, vend::kBalance, runtime::MKD(500.0), v);
    SetField(table, 3, vend::kMarked, runtime::MKD(300.0), v);
    Rewrite(3, vendor_at_, v);
    SelectionControl control;
    control.available_credit = -80;
    control.applied_credit = 20;
    control.cash_required = 278;
    control.discounts = 2;
    WriteSelectionControl(rt, control);
    setup_.generation = "01";
    setup_.check_file_name = "C:\\AP\\AP01CHKS.D01";
    setup_.check_file_title = "Accounts Payable Temp Check File 03/15/26";
    // Has to follow the Add of the options record, since the accounts are read from slot 2.
    setup_.accounts = ReadPostingAccounts(rt, table);
  }

  // Writes a record back in place at a known position without touching a key entry. A failed
  // ASSERT leaves only this helper; the calling test runs on.
  void Rewrite(int slot, std::int32_t position, const std::string& record) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.slots[slot].SlotRecordPos = position;
    rt.Files.slots[slot].SlotRecord = record;
    runtime::RecordRewrite(rt);
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // Vendor and check number are fixed, so several calls in one test make several lines of a single
  // check, number 1234.
  void Print(const std::string& invoice, double amount, double discount, int cash_code = 1) {
    PaymentLine line;
    line.vendor = "V1";
    line.invoice = invoice;
    line.link = 4242;
    line.check_number = 1234;
    line.check_date = 9500;
    line.amount = amount;
    line.discount = discount;
    line.ap_account = 200000;
    line.cash_code = cash_code;
    WritePaymentDetail(rt, table, line, "01");
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // Every G/L transfer: account, reference, description, amount.
  struct GL {
    std::string account, reference, description;
    double amount;
  };
  std::vector<GL> Transfers() {
    std::vector<GL> out;
    // The empty key need not match exactly, so 101 and kNotExact also count as standing on a
    // record. Operation 2 steps to the next entry, and a status outside these three ends the walk.
    for (std::int16_t s = Search(10, 1, ""); s == 0 || s == 101 || s == runtime::kNotExact;
         rt.Files.IsamOpCode = 2, runtime::IsamOperation(rt), s = rt.StatusWord) {
      runtime::RecordRead(rt);
      const std::string& r = rt.Files.slots[10].SlotRecord;
      // The fields are cut by 0-based offset. The reference is 8 characters wide, so "Ck 1234"
      // comes back with a trailing blank, and the amount is the 8-byte double at offset 42.
      out.push_back({r.substr(0, 6), r.substr(7, 8), r.substr(17, 25), runtime::CVD(r.substr(42, 8))});
    }
    return out;
  }

  std::string VendorNow() {
    rt.Files.FileSlot = 3;
    rt.Files.slots[3].SlotRecordPos = vendor_at_;
    runtime::RecordRead(rt);
    return rt.Files.slots[3].SlotRecord;
  }

  // Position of V1's record, kept so that Rewrite and VendorNow reach it without a key search.
  std::int32_t vendor_at_ = 0;
  CheckUpdateSetup setup_;
};

TEST_F(CheckUpdateTest, OneCheckOfTwoInvoicesPostsDetailTransfersVendorAndControl) {
  Print("INV-1", 100.0, 2.0);
  Print("INV-2", 180.0, 0.0);
  Print("CM-1", -20.0, 0.0);  // an open credit applied: a positive line
  ASSERT_TRUE(RunCheckUpdate(rt, table, setup_));
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);

  // Three payment lines, generation 01.
  int lines = 0;
  // The key begins with the vendor padded to six characters and a "4". The walk has no stop at
  // another vendor, so the count holds only while no other detail lines follow.
  for (std::int16_t s = Search(7, 2, "V1    4"); s == 0 || s == 101 || s == runtime::kNotExact;
       rt.Files.IsamOpCode = 2, runtime::IsamOperation(rt), s = rt.StatusWord) {
    runtime::RecordRead(rt);
    EXPECT_EQ(GetField(table, 7, dtl::kGeneration, rt.Files.slots[7].SlotRecord), "01");
    EXPECT_EQ(GetField(table, 7, dtl::kStatus, rt.Files.slots[7].SlotRecord), "A");
    ++lines;
  }
  EXPECT_EQ(lines, 3);

  // Two transfers per line with an amount, one for the discount; they sum to 0.
  const std::vector<GL> gl = Transfers();
  // 3 x 2 + 1. INV-1, for instance, gives 2 - 100 = -98 to A/P, 100 to cash and -2 to discounts,
  // which sum to 0.
  ASSERT_EQ(gl.size(), 7u);
  double sum = 0;
  int discounts = 0;
  for (const GL& t : gl) {
    sum += t.amount;
    EXPECT_EQ(t.reference, "Ck 1234 ");
    if (t.description.rfind("V1     - Discounts Taken", 0) == 0) {
      ++discounts;
      EXPECT_EQ(t.account, "450000");
      EXPECT_DOUBLE_EQ(t.amount, -2.0);
    }
  }
  EXPECT_EQ(discounts, 1);
  EXPECT_NEAR(sum, 0, 1e-9);

  // Vendor: balance 500 - 280 + 20 - 2, the check's number, date and net.
  const std::string v = VendorNow();
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 3, vend::kBalance, v)), 238.0);
  EXPECT_EQ(GetField(table, 3, vend::kLastCheckNumber, v), "00001234");
  EXPECT_EQ(runtime::CVI(GetField(table, 3, vend::kLastCheckDate, v)), 9500);
  // 100 + 180 - 20: the discount lowers the balance but is not part of the check's amount.
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 3, vend::kLastCheckAmount, v)), 260.0);
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 3, vend::kMarked, v)), 0.0);

  // Control: the credit applied comes off the available credit; the
  // selection totals are 0.
  const SelectionControl control = ReadSelectionControl(rt);
  // -80 - 20, both from SetUp.
  EXPECT_DOUBLE_EQ(control.available_credit, -100.0);
  EXPECT_DOUBLE_EQ(control.applied_credit, 0.0);
  EXPECT_DOUBLE_EQ(control.cash_required, 0.0);
  EXPECT_DOUBLE_EQ(control.discounts, 0.0);

  // The check file is new and empty, with its definition; a second update
  // finds nothing.
  EXPECT_FALSE(CheckFileHasRecords(rt));
  // The file set is closed first because the test now opens the check file directly through
  // keyfile, to see its definition.
  runtime::CloseFiles(rt);
  keyfile::File* file = nullptr;
  ASSERT_EQ(keyfile::Open(dir_ / "AP/AP01CHKS.D01", {}, &file), keyfile::Status::kDone);
  const keyfile::FileDefinition& def = keyfile::Definition(file);
  EXPECT_EQ(def.record_length, 75u);
  EXPECT_EQ(def.file_value, 110);
  ASSERT_EQ(def.keys.size(), 2u);
  EXPECT_EQ(def.keys[0].length, 29);
  EXPECT_EQ(def.keys[1].length, 14);
  EXPECT_TRUE(def.keys[0].duplicates && def.keys[1].duplicates);
  keyfile::Close(file);
  // A journal still there would tell the next update that this one is unfinished.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "AP/AP01CHKS.J01"));
}

// Both amounts lie below the 0.01 from which a transfer is written, yet the payment line must
// still reach the detail file.
TEST_F(CheckUpdateTest, ALineWithoutAmountsMovesButPostsNoTransfer) {
  Print("INV-0", 0.0, 0.0);
  ASSERT_TRUE(RunCheckUpdate(rt, table, setup_));
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  EXPECT_EQ(Search(7, 2, "V1    400001234"), runtime::kNotExact);  // found by prefix (cash code follows)
  EXPECT_TRUE(Transfers().empty());
}

TEST_F(CheckUpdateTest, RecordsMarkedUpdatedAreNotPostedAgain) {
  // A check file left by an update whose new check file could not be made.
  Print("INV-1", 100.0, 0.0);
  Search(9, 1, "V1");
  runtime::RecordRead(rt);
  std::string r = rt.Files.slots[9].SlotRecord;
  // A check-file record has the layout of a payment line, so the slot 7 field table is used on a
  // slot 9 record. Status "U" makes the update pass it over, and the balance stays at 500.
  SetField(table, 7, dtl::kStatus, "U", r);
  Rewrite(9, rt.Files.slots[9].SlotRecordPos, r);
  ASSERT_TRUE(RunCheckUpdate(rt, table, setup_));
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  EXPECT_TRUE(Transfers().empty());
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 3, vend::kBalance, VendorNow())), 500.0);
}

TEST_F(CheckUpdateTest, TheSelectionIsClearedFromEveryInvoice) {
  std::string invoice;
  shared::InitRecord(table, 6, invoice);
  SetField(table, 6, 1, Pad("V1", 6), invoice);
  SetField(table, 6, 2, Pad("INV-1", 23), invoice);
  SetField(table, 6, shared::inv::kSelectionDate, runtime::MKI(9500), invoice);
  SetField(table, 6, shared::inv::kAmountToPay, runtime::MKD(100.0), invoice);
  SetField(table, 6, shared::inv::kDiscountTaken, "Y", invoice);
  const std::int32_t at = Add(6, Pad("V1", 6) + "1" + Pad("INV-1", 23), invoice);
  // A selected invoice also has an entry in key 4, built from the same selection date as in the
  // record. The update has to remove this entry as well as reset the fields.
  runtime::KeyEntryInsert(rt, 4, SelectionKey(runtime::MKI(9500), "1", "V1", "INV-1"), at);
  Print("INV-1", 100.0, 0.0);
  ASSERT_TRUE(RunCheckUpdate(rt, table, setup_));
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  // End of index on an empty search key means that key 4 holds no entry at all.
  EXPECT_EQ(Search(6, 4, ""), runtime::kEndOfIndex);
  // The invoice is read by its saved position, as the selection key no longer leads to it.
  rt.Files.slots[6].SlotRecordPos = at;
  rt.Files.FileSlot = 6;
  runtime::RecordRead(rt);
  const std::string& now = rt.Files.slots[6].SlotRecord;
  EXPECT_EQ(runtime::CVI(GetField(table, 6, shared::inv::kSelectionDate, now)), 0);
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 6, shared::inv::kAmountToPay, now)), 0.0);
  EXPECT_EQ(GetField(table, 6, shared::inv::kDiscountTaken, now), "N");
}

}  // namespace
}  // namespace payables
