/*
 * Writes records through the writers into real keyed files and then searches each index for the
 * exact keys expected. Two tests also close the files, rebuild an index from the data file and
 * search again, which ties the key layouts used by the writers to those the rebuild derives. The
 * layout tests cut the records at fixed offsets, so a field of the wrong width shows up in
 * everything after it. Search leaves the slot on the entry it found, and the later position checks
 * and RecordRead calls depend on that.
 */
#include "shared/aplib_writers.h"

#include <gtest/gtest.h>

#include "platform/keyfile/rebuild.h"
#include "runtime/file_table.h"
#include "runtime/value_codec.h"
#include "shared/ap_files_test_util.h"
#include "shared/aplib_detail.h"

namespace shared {
namespace {

using WritersTest = testing::ApFilesTest;
using testing::Pad;

TEST_F(WritersTest, DetailLineGetsItsKeysAndAPaymentAlsoKeyFour) {
  const std::int16_t posted = 9000;  // the day used in keys 1 and 3
  const std::int16_t own = 9005;     // the line's own date, used in key 4
  // Payment and credit share vendor and link and differ in kind, check and code, so every expected
  // key can belong to only one of them.
  const Line payment{"V001", "INV-1", 0x0500, '4', 'A', "1001", own, 100.0, "400000", '1', 0, "01"};
  const Line credit{"V001", "INV-1", 0x0500, '5', 'A', "CM-7", own, 20.0, "510000", '2', 0, "01"};
  WriteDetailRecord(rt, table, kDetailSlot, DetailRecord(payment), "V001", posted, "1001");
  // The position must be saved now, because adding the credit moves the slot to another record.
  const std::int32_t paid_at = rt.Files.slots[kDetailSlot].SlotRecordPos;
  WriteDetailRecord(rt, table, kDetailSlot, DetailRecord(credit), "V001", posted, "CM-7");

  const std::string day = DateKey(runtime::MKI(posted));
  const std::string own_day = DateKey(runtime::MKI(own));
  // If both dates gave the same text, a key built from the wrong one would still be found and the
  // test would prove nothing.
  ASSERT_NE(day, own_day);
  const struct {
    std::int16_t key;
    std::string value;
  } keys[] = {
      {1, runtime::MKL(0x0500) + day},
      {2, "V001  4" + Pad("1001", 8) + "1"},
      {2, "V001  5" + Pad("CM-7", 8) + "2"},
      {3, "V001  " + day + "4" + Pad("1001", 8)},
      {3, "V001  " + day + "5" + Pad("CM-7", 8)},
      {4, "1" + Pad("1001", 8) + "A" + own_day + "V001  "},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(Search(kDetailSlot, k.key, k.value), 0);
  }
  // Status 103 means no entry at or above the searched key. The credit's code is "2", so an entry
  // for it would have sorted here and been found.
  EXPECT_EQ(Search(kDetailSlot, 4, "2"), 103) << "a credit has no key 4 entry";
  // Status 105 means the search stopped on the next greater entry. "1" is only the front of the
  // payment's key 4, so the slot lands on that entry and the position check below proves it points
  // to the payment.
  EXPECT_EQ(Search(kDetailSlot, 4, "1"), 105);
  EXPECT_EQ(rt.Files.slots[kDetailSlot].SlotRecordPos, paid_at);
}

// A rebuilt index must hold the entries the writers made, date keys
// included, or every scan by invoice, vendor and date or check goes wrong
// after a recovery.
TEST_F(WritersTest, RebuiltDetailIndexHoldsTheWritersEntries) {
  const std::int16_t paid = 27467;  // 03/15/25: year, month and day all differ in the key
  const Line payment{"V001", "INV-1", 0x0500, '4', 'A', "1001", paid, -100.0, "400000", '1', 0, "01"};
  const Line credit{"V002", "INV-9", 0x0600, '5', 'A', "CM-7", paid, 20.0, "510000", '2', 0, "01"};
  WriteDetailRecord(rt, table, kDetailSlot, DetailRecord(payment), "V001", paid, "1001");
  WriteDetailRecord(rt, table, kDetailSlot, DetailRecord(credit), "V002", paid, "CM-7");
  const std::string day = DateKey(runtime::MKI(paid));
  // Pins the text itself, since comparing keys that both come from DateKey would not notice a
  // wrong order of year, month and day.
  ASSERT_EQ(day, "250315");
  const struct {
    std::int16_t key;
    std::string value;
  } keys[] = {
      {1, runtime::MKL(0x0500) + day},
      {1, runtime::MKL(0x0600) + day},
      {2, "V001  4" + Pad("1001", 8) + "1"},
      {3, "V001  " + day + "4" + Pad("1001", 8)},
      {3, "V002  " + day + "5" + Pad("CM-7", 8)},
      {4, "1" + Pad("1001", 8) + "A" + day + "V001  "},
  };
  // The rebuild works on the file on disk, so the files are closed first and opened again
  // afterwards; the searches below then read the new index.
  runtime::CloseFiles(rt);
  keyfile::RebuildReport report;
  ASSERT_EQ(keyfile::RebuildIndex(dir_ / "AP/AP01DTL.D01", &report), keyfile::Status::kDone);
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(Search(kDetailSlot, k.key, k.value), 0);
  }
  EXPECT_EQ(Search(kDetailSlot, 4, "2"), 103) << "a credit has no key 4 entry";
}

// The selection key holds exactly the selected invoices, after a rebuild too.
TEST_F(WritersTest, RebuiltInvoiceIndexKeepsTheSelectionToTheSelected) {
  const std::int16_t due = 27480, dated = 27450, selected_on = 27467;
  // A nonzero selection date also sets field 26 to "2", and zero sets it to "0", so the two fields
  // always agree in these test records.
  auto invoice = [&](const std::string& number, std::int16_t selection_date) {
    std::string r;
    InitRecord(table, kInvoiceSlot, r);
    SetField(table, kInvoiceSlot, 1, Pad("V001", 6), r);
    SetField(table, kInvoiceSlot, 2, Pad(number, 23), r);
    SetField(table, kInvoiceSlot, 3, runtime::MKI(dated), r);
    SetField(table, kInvoiceSlot, 4, "1", r);
    SetField(table, kInvoiceSlot, 6, runtime::MKI(due), r);
    SetField(table, kInvoiceSlot, 26, selection_date != 0 ? "2" : "0", r);
    SetField(table, kInvoiceSlot, 27, runtime::MKI(selection_date), r);
    return r;
  };
  // Both invoices have the same vendor, due date and invoice date, so only their numbers and the
  // selection fields tell them apart.
  Add(kInvoiceSlot, Pad("V001", 6) + "1" + Pad("PAID-BY-RUN", 23), invoice("PAID-BY-RUN", selected_on));
  Add(kInvoiceSlot, Pad("V001", 6) + "1" + Pad("LATER", 23), invoice("LATER", 0));
  runtime::CloseFiles(rt);
  keyfile::RebuildReport report;
  ASSERT_EQ(keyfile::RebuildIndex(dir_ / "AP/AP01INV.D01", &report), keyfile::Status::kDone);
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  EXPECT_EQ(Search(kInvoiceSlot, 2, "1" + DateKey(runtime::MKI(due)) + "V001  "), 0);
  EXPECT_EQ(Search(kInvoiceSlot, 3, "V001  " + DateKey(runtime::MKI(dated))), 0);
  EXPECT_EQ(Search(kInvoiceSlot, 4, ""), 105);  // the first entry, greater than the empty key
  EXPECT_EQ(rt.Files.slots[kInvoiceSlot].SlotKey,
            DateKey(runtime::MKI(selected_on)) + "2V001  " + Pad("PAID-BY-RUN", 23));
  // Moves on from the selection entry just found. An end or error status is expected, because a
  // second entry could only come from the invoice whose selection date is 0.
  rt.Files.IsamOpCode = 2;
  runtime::IsamOperation(rt);
  EXPECT_GE(rt.StatusWord, 102) << "the unselected invoice has no selection entry";
}

TEST_F(WritersTest, GLTransferRecordRightAlignsTheAccount) {
  // The cases cover an account shorter than six digits, one that fills the field, and zero, which
  // must still print its digit.
  const struct {
    std::int32_t account;
    std::string first6;
  } cases[] = {{10100, " 10100"}, {101000, "101000"}, {0, "     0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    const std::string r = GLTransferRecord(c.account, "CHK1001", 9000, "Acme Supply", -12.5);
    ASSERT_EQ(r.size(), 50u);
    EXPECT_EQ(r.substr(0, 6), c.first6);
    // The cut covers the fixed "A" and the eight reference characters; "CHK1001" has seven, so one
    // blank has to follow.
    EXPECT_EQ(r.substr(6, 9), "ACHK1001 ");
    EXPECT_EQ(runtime::CVI(r.substr(15, 2)), 9000);
    EXPECT_EQ(r.substr(17, 25), Pad("Acme Supply", 25));
    EXPECT_EQ(runtime::CVD(r.substr(42, 8)), -12.5);
  }

  AddGLTransfer(rt, 10100, "CHK1001", 9000, "Acme Supply", -12.5);
  ASSERT_EQ(Search(kGLTransferSlot, 1, " 10100"), 0);
  // RecordRead fetches the record the search stopped on, so the comparison is with what the file
  // holds and not with what the writer left in the slot.
  runtime::RecordRead(rt);
  EXPECT_EQ(rt.Files.slots[kGLTransferSlot].SlotRecord, GLTransferRecord(10100, "CHK1001", 9000, "Acme Supply", -12.5));
}

TEST_F(WritersTest, JobCostTransferLayoutAndKey) {
  AddJobCostTransfer(rt, "V001", "INV-1", "4", "1001", 0x0500, "JOB01", "P1", "LABOR", 9000, 75.25);
  ASSERT_EQ(Search(kJobCostTransferSlot, 1, "V001  " + Pad("INV-1", 23) + "4" + Pad("1001", 8)), 0);
  runtime::RecordRead(rt);
  const std::string r = rt.Files.slots[kJobCostTransferSlot].SlotRecord;
  ASSERT_EQ(r.size(), 67u);
  EXPECT_EQ(r.substr(0, 29), "V001  " + Pad("INV-1", 23));
  EXPECT_EQ(runtime::CVL(r.substr(29, 4)), 0x0500);
  // Fourteen characters take in job (6), phase (2) and cost code (6). "P1" fills its field, so it
  // runs straight into "LABOR".
  EXPECT_EQ(r.substr(33, 14), "JOB01 P1LABOR ");
  EXPECT_EQ(runtime::CVI(r.substr(47, 2)), 9000);
  EXPECT_EQ(runtime::CVD(r.substr(49, 8)), 75.25);
  EXPECT_EQ(r.substr(57), "A41001    ");
}

TEST_F(WritersTest, UpdateVendorAmountsFullOrBalanceOnly) {
  auto amount = [&](const std::string& r, int f) { return runtime::CVD(GetField(table, 3, f, r)); };
  std::string base = VendorRecord("V001", "Acme");
  // All six amounts start at the same value, so each result below shows its own change directly.
  for (int f : {8, 9, 10, 18, 25, 26}) SetField(table, 3, f, runtime::MKD(100.0), base);

  std::string full = base;
  // 10.004 has a fraction of a cent, so field 8 must come out as 110.00, and field 10 as 107.00
  // from 107.004.
  UpdateVendorAmounts(table, full, 10.004, 3.0, 2.5, 0.5, true);
  EXPECT_DOUBLE_EQ(amount(full, 8), 110.0) << "rounded to cents";
  EXPECT_DOUBLE_EQ(amount(full, 25), 110.0);
  EXPECT_DOUBLE_EQ(amount(full, 9), 102.5);
  EXPECT_DOUBLE_EQ(amount(full, 26), 102.5);
  EXPECT_DOUBLE_EQ(amount(full, 18), 97.5);
  EXPECT_DOUBLE_EQ(amount(full, 10), 107.0);

  std::string partial = base;
  UpdateVendorAmounts(table, partial, 10.0, 3.0, 2.5, 0.5, false);
  EXPECT_DOUBLE_EQ(amount(partial, 10), 107.0);
  // Putting field 10 back to its starting value lets one comparison of the whole record prove that
  // no other byte was touched.
  SetField(table, 3, 10, runtime::MKD(100.0), partial);
  EXPECT_EQ(partial, base) << "only field 10 changes";
}

}  // namespace
}  // namespace shared
