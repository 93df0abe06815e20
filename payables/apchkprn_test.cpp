/*
 * Checks the records that check printing works with: their layout and keys, voiding, renumbering,
 * the test for used numbers and the last number kept in the control record. Line builds a payment
 * with fixed amounts; WritePaymentDetail puts it in the check file, while Post puts the same
 * record into the detail file, so a test chooses which of the two knows a number. Results are read
 * back through the slot state in rt, which each search or read changes for the next call.
 */
#include "payables/apchkprn.h"
#include "payables/apchkprn_form.h"

#include <gtest/gtest.h>

#include "runtime/file_table.h"
#include "runtime/value_codec.h"
#include "shared/ap_files_test_util.h"
#include "shared/aplib_control.h"
#include "shared/aplib_writers.h"

namespace payables {
namespace {

namespace dtl = shared::dtl;
using shared::GetField;
using shared::testing::Pad;

class CheckRecordsTest : public shared::testing::ApFilesTest {
 protected:
  // Amount and discount carry a third decimal so that rounding to cents shows in the stored
  // record: 104.255 becomes 104.26 and 2.004 becomes 2.00. A test that needs a voided check sets
  // deleted on the result.
  PaymentLine Line(const std::string& vendor, const std::string& invoice, double number, int cash_code) {
    PaymentLine l;
    l.vendor = vendor;
    l.invoice = invoice;
    l.type = '1';
    l.link = 512;
    l.check_number = number;
    l.check_date = 9000;
    l.amount = 104.255;
    l.discount = 2.004;
    l.ap_account = 2000;
    l.cash_code = cash_code;
    return l;
  }
  // Posts a check-file record into the detail file as the update does.
  void Post(const PaymentLine& l) {
    // Nothing is written to the check file here, so CheckNumberUsed can find the number in the
    // detail file alone.
    const std::string r = PaymentDetailRecord(table, l, "01");
    shared::WriteDetailRecord(rt, table, shared::kDetailSlot, r, l.vendor, l.check_date,
                              CheckNumberText(l.check_number));
  }
};

// The amount paid is stored negative and the discount positive. Numbers kept as text are
// zero-filled to the width of their field: check 1234 becomes 00001234 and account 2000 becomes
// 002000.
TEST_F(CheckRecordsTest, PaymentRecordCarriesTheCheckInTheDetailLayout) {
  const std::string r = PaymentDetailRecord(table, Line("V1", "INV-7", 1234, 2), "03");
  EXPECT_EQ(GetField(table, 7, dtl::kKind, r), "4");
  EXPECT_EQ(GetField(table, 7, dtl::kStatus, r), "A");
  EXPECT_EQ(GetField(table, 7, dtl::kReference, r), "00001234");
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 7, dtl::kAmount, r)), -104.26);
  EXPECT_DOUBLE_EQ(runtime::CVD(GetField(table, 7, dtl::kDiscount, r)), 2.0);
  EXPECT_EQ(GetField(table, 7, dtl::kAPAccount, r), "002000");
  EXPECT_EQ(GetField(table, 7, dtl::kCashCode, r), "2");
  EXPECT_EQ(GetField(table, 7, dtl::kGeneration, r), "03");
  EXPECT_EQ(runtime::CVL(GetField(table, 7, dtl::kLink, r)), 512);
  EXPECT_EQ(runtime::CVI(GetField(table, 7, dtl::kDate12, r)), 9000);
}

// Key 1 is the vendor padded to 6 and the invoice padded to 23; key 2 is the eight-digit number
// and the padded vendor. Both must lead to the position WritePaymentDetail returned.
TEST_F(CheckRecordsTest, CheckFileKeysAreVendorInvoiceAndCheckVendor) {
  PaymentLine l = Line("V1", "INV-7", 42, 1);
  const std::int32_t pos = WritePaymentDetail(rt, table, l, "01");
  EXPECT_EQ(Search(kCheckSlot, 1, Pad("V1", 6) + Pad("INV-7", 23)), 0);
  EXPECT_EQ(rt.Files.slots[kCheckSlot].SlotRecordPos, pos);
  EXPECT_EQ(Search(kCheckSlot, 2, "00000042" + Pad("V1", 6)), 0);
  EXPECT_EQ(rt.Files.slots[kCheckSlot].SlotRecordPos, pos);
}

// Three records are written and the middle one is voided, so the count goes from 0 to 2.
TEST_F(CheckRecordsTest, ActiveRecordsAreCounted) {
  EXPECT_EQ(CountActiveDetail(rt, table, kCheckSlot), 0);
  WritePaymentDetail(rt, table, Line("V1", "A", 1, 1), "01");
  PaymentLine voided = Line("", "", 2, 1);
  voided.deleted = true;
  WritePaymentDetail(rt, table, voided, "01");
  WritePaymentDetail(rt, table, Line("V2", "B", 3, 1), "01");
  EXPECT_EQ(CountActiveDetail(rt, table, kCheckSlot), 2);
}

TEST_F(CheckRecordsTest, CheckNumberIsUsedPerCashAccount) {
  Post(Line("V1", "A", 1234, 2));
  struct Case {
    int cash;
    double number;
    bool used;
  } cases[] = {
      {2, 1234, true},
      {1, 1234, false},   // the same number under another cash account
      {2, 1235, false},
      {2, 123, false},    // a prefix of the digits is another number
      {3, 1234, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckNumberUsed(rt, c.cash, c.number), c.used) << c.cash << " " << c.number;
  // The last case looks for a number that is not there; the miss must not leave its status behind
  // for the next file operation.
  EXPECT_EQ(rt.StatusWord, 0);
}

TEST_F(CheckRecordsTest, NumbersInTheCheckFileAreUsedForTheirCashAccount) {
  // Printed, voided and updated records of the check file all hold their
  // numbers; the invoice detail does not know them yet.
  PaymentLine printed = Line("V1", "A", 2001, 2);
  WritePaymentDetail(rt, table, printed, "01");
  PaymentLine voided = Line("", "", 2002, 2);
  // A voided record still carries its number and cash account, which is why 2002 is used under
  // account 2 and free under account 1.
  voided.deleted = true;
  WritePaymentDetail(rt, table, voided, "01");
  struct Case {
    int cash;
    double number;
    bool used;
  } cases[] = {{2, 2001, true}, {2, 2002, true}, {1, 2001, false}, {1, 2002, false}, {2, 2003, false}};
  for (const Case& c : cases) EXPECT_EQ(CheckNumberUsed(rt, c.cash, c.number), c.used) << c.cash << " " << c.number;
  EXPECT_EQ(rt.StatusWord, 0);
}

TEST_F(CheckRecordsTest, ReprintVoidsOnlyTheVendorsActiveRecords) {
  WritePaymentDetail(rt, table, Line("V1", "A", 10, 1), "01");
  WritePaymentDetail(rt, table, Line("V1", "B", 10, 1), "01");
  WritePaymentDetail(rt, table, Line("V2", "C", 11, 1), "01");
  ReprintVendor(rt, table, "V1");
  // Both V1 records share check 10 and are voided together; V2's check 11 is the one left active.
  EXPECT_EQ(CountActiveDetail(rt, table, kCheckSlot), 1);
  // Key 1 still finds the voided record, so voiding changes its content and not this key. A miss
  // must end the test, because the read below takes the record the search found.
  ASSERT_EQ(Search(kCheckSlot, 1, Pad("V1", 6) + Pad("B", 23)), 0);
  runtime::RecordRead(rt);
  const std::string& r = rt.Files.slots[kCheckSlot].SlotRecord;
  EXPECT_EQ(GetField(table, 7, dtl::kStatus, r), "D");
  EXPECT_EQ(runtime::CVD(GetField(table, 7, dtl::kAmount, r)), 0.0);
  EXPECT_EQ(runtime::CVD(GetField(table, 7, dtl::kDiscount, r)), 0.0);
  EXPECT_EQ(GetField(table, 7, dtl::kReference, r), "00000010") << "the voided record keeps its number";
}

TEST_F(CheckRecordsTest, MovedRecordsChangeNumberAndKeyAcrossTheWrap) {
  WritePaymentDetail(rt, table, Line("V1", "A", 99999999, 1), "01");
  WritePaymentDetail(rt, table, Line("V1", "B", 99999999, 1), "01");
  WritePaymentDetail(rt, table, Line("V2", "C", 99999999, 1), "01");  // another vendor's stays
  // The number after 99999999 is 1, so V1's two records move to the key that starts with 00000001.
  MoveCheckRecords(rt, table, "V1", 99999999, NextCheckNumber(99999999));
  EXPECT_NE(Search(kCheckSlot, 2, "99999999" + Pad("V1", 6)), 0);
  EXPECT_EQ(Search(kCheckSlot, 2, "99999999" + Pad("V2", 6)), 0);
  int moved = 0;
  // Both moved records have the same key 2, so the loop steps through the entries with operation 2
  // and stops when the key shows another number or vendor.
  for (std::int16_t s = Search(kCheckSlot, 2, "00000001" + Pad("V1", 6)); (s == 0 || s == 101) &&
                                                                          rt.Files.slots[kCheckSlot].SlotKey == "00000001" + Pad("V1", 6);
       rt.Files.IsamOpCode = 2, runtime::IsamOperation(rt), s = rt.StatusWord) {
    runtime::RecordRead(rt);
    EXPECT_EQ(GetField(table, 7, dtl::kReference, rt.Files.slots[kCheckSlot].SlotRecord), "00000001");
    ++moved;
  }
  EXPECT_EQ(moved, 2);
}

TEST_F(CheckRecordsTest, LastCheckNumberIsTheControlRecordsFifthAmount) {
  AddVendor("V1", "Vendor One");  // the vendor file exists with its control slot
  // The leading integer and the four selection amounts before it stay.
  shared::UpdateControlRecord(rt, runtime::MKI(7) + runtime::MKD(1.5) + runtime::MKD(2.5) + runtime::MKD(3.5) +
                                      runtime::MKD(4.5) + runtime::MKD(0));
  WriteLastCheckNumber(rt, 4711);
  const std::string control = shared::ReadControlRecord(rt, 1);
  // A 2-byte integer and five 8-byte doubles make 42 bytes; the fifth double starts at 2 + 8 * 4 =
  // 34.
  ASSERT_GE(control.size(), 42u);
  EXPECT_EQ(runtime::CVI(control.substr(0, 2)), 7);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(runtime::CVD(control.substr(2 + 8 * k, 8)), 1.5 + k) << k;
  EXPECT_EQ(runtime::CVD(control.substr(34, 8)), 4711);
  EXPECT_EQ(ReadLastCheckNumber(rt), 4711);
  EXPECT_EQ(DefaultStartingNumber(4711), 4712);
  EXPECT_EQ(DefaultStartingNumber(99999999), 1);
}

// The fixed width makes the text sort in number order, which matters because key 2 begins with it.
TEST(CheckNumberText, EightDigitsWithLeadingZeros) {
  EXPECT_EQ(CheckNumberText(1), "00000001");
  EXPECT_EQ(CheckNumberText(99999999), "99999999");
  EXPECT_EQ(CheckNumberText(123456), "00123456");
}

}  // namespace
}  // namespace payables
