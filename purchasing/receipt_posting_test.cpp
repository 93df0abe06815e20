/*
 * Runs receipts against key files on disk for a scratch company and checks what they leave there.
 * The tests add order lines, let DecideReceipt work out the whole outcome, pass that step to
 * PostReceipt, then read the files back by position or as text. DecideReceipt also changes the
 * amounts in the shared header_, so the order of decisions within a test matters. The last two
 * tests post one step twice, and break a slot's handle so that FinishStoppedReceipt has to
 * complete the receipt from its journal.
 */
#include "purchasing/receipt_posting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_files_test_util.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "shared/in_records.h"

namespace purchasing {
namespace {

// The receipt's file set on a scratch company: headers, lines, PO serials.
class ReceiptPostingTest : public testing::POFilesTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    OpenFiles({{3, "PO/POHEADER.D01"}, {4, "PO/POLINE.D01"}, {6, "PO/POSERIAL.D01"}});
    po_.CompanyCode = "01";
    po_.ModulePaths[shared::module::kPO - 1] = "C:\\PO\\";
    po_.POOptions.resize(40, 'N');
    po_.POOptions[28] = 'Y';  // inventory interfaced

    header_.Number = PONumber("1003");
    header_.Status = po_status::kOpen;
    // The amounts match the one line OpenLine builds: 10 units at 10 make 100.
    header_.AmountOrdered = header_.AmountBackOrdered = 100;
    header_at_ = Add(3, EncodePOHeader(header_), {{1, header_.Number}});
  }

  std::int32_t AddLine(const POLine& l) {
    return Add(4, EncodePOLine(l), {{1, l.Key1()}, {2, l.Key2()}, {3, l.Key3()}});
  }
  // With Ratio 1 a receiving unit is one selling unit, so a quantity of 2 goes with two serial
  // numbers.
  POLine OpenLine(char stocked) {
    POLine l;
    l.State = line_state::kOpen;
    l.Number = header_.Number;
    l.Item = "PHDWDRILL";
    l.Item.resize(19, ' ');
    l.Stocked = stocked;
    l.Ratio = 1;
    l.QuantityOrdered = 10;
    l.UnitCost = 10;
    return l;
  }

  // A file's bytes and every key's entries with their positions.
  std::string FileState(const char* name) {
    // Each entry carries its record's position, so a record written a second time into another
    // slot changes the text even when its contents are the same. The file is opened by path, apart
    // from the task's own slots.
    std::string out;
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open(dir_ / name, {}, &f), keyfile::Status::kDone);
    for (int k = 1; k <= 3; ++k) {
      keyfile::Entry e{k, "", 0};
      // The empty start key need not match an entry exactly, so kKeyChanged counts as a hit; a
      // status other than these two ends the walk of that key.
      for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
           st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(f, &e)) {
        std::string record;
        keyfile::ReadRecord(f, e.position, &record);
        out += std::to_string(k) + " " + e.key + " @" + std::to_string(e.position) + " " + record + "\n";
      }
    }
    keyfile::Close(f);
    return out;
  }
  std::vector<std::string> Keys2() {
    std::vector<std::string> out;
    for (const std::string& l : Split(FileState("PO/POLINE.D01"))) {
      // Takes the 7 characters after the key number: the state letter and the 6-character order
      // number, which is 1003 behind two blanks.
      if (l.rfind("2 ", 0) == 0) out.push_back(l.substr(2, 7));
    }
    return out;
  }
  static std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
    return out;
  }

  POState po_{rt};
  POHeader header_;
  std::int32_t header_at_ = 0;
};

TEST_F(ReceiptPostingTest, AStockedLineWaitsFromItsFirstReceiptAndASecondKeepsItThereWithoutACopy) {
  const POLine line = OpenLine('Y');
  const std::int32_t at = AddLine(line);
  AcceptedReceipt first{4, 9.50, "first load", {}, true};
  PostReceipt(po_, DecideReceipt(po_, at, line, header_, header_at_, first));
  EXPECT_EQ(Keys2(), (std::vector<std::string>{"I  1003"}));
  // Received and unsettled rise by the cost at receipt, 4 x 9.50 = 38, while the back-order falls
  // by the line's own cost, 4 x 10, from 100 to 60.
  EXPECT_DOUBLE_EQ(header_.AmountReceived, 38);
  EXPECT_DOUBLE_EQ(header_.AmountBackOrdered, 60);
  EXPECT_DOUBLE_EQ(header_.AmountUnsettled, 38);

  std::string record;
  // The second receipt must start from the line as the first left it; the local copy is still open
  // with nothing received.
  runtime::RecordReadAt(rt, rt.Files.slots[4].SlotHandle, at, 0, record);
  const POLine waiting = DecodePOLine(record);
  AcceptedReceipt second{2, 10, "", {}, true};
  PostReceipt(po_, DecideReceipt(po_, at, waiting, header_, header_at_, second));
  EXPECT_EQ(Keys2(), (std::vector<std::string>{"I  1003"}));
  runtime::RecordReadAt(rt, rt.Files.slots[4].SlotHandle, at, 0, record);
  EXPECT_EQ(DecodePOLine(record).State, line_state::kReceived);
  EXPECT_EQ(DecodePOLine(record).QuantityReceived, 6);
  // The header on file holds the amounts of both receipts.
  runtime::RecordReadAt(rt, rt.Files.slots[3].SlotHandle, header_at_, 0, record);
  // 38 from the first receipt plus 2 x 10 from the second.
  EXPECT_DOUBLE_EQ(DecodePOHeader(record).AmountReceived, 58);
  EXPECT_FALSE(FinishStoppedReceipt(po_)) << "a finished receipt leaves no journal";
}

TEST_F(ReceiptPostingTest, ANonStockedLineStaysOpenWithACopyPerReceipt) {
  const POLine line = OpenLine('N');
  const std::int32_t at = AddLine(line);
  PostReceipt(po_, DecideReceipt(po_, at, line, header_, header_at_, {3, 10, "", {}, true}));
  std::string record;
  runtime::RecordReadAt(rt, rt.Files.slots[4].SlotHandle, at, 0, record);
  PostReceipt(po_, DecideReceipt(po_, at, DecodePOLine(record), header_, header_at_, {2, 10, "", {}, true}));
  // Keys come in ascending order, so the open line stands before its two copies.
  EXPECT_EQ(Keys2(), (std::vector<std::string>{"O  1003", "P  1003", "P  1003"}));
}

// Written again from its journal after a stop at any point, a receipt
// gives the files of one receipt: every write of it can be done twice.
TEST_F(ReceiptPostingTest, AReceiptWrittenAgainEndsInTheFilesOfOneWithItsSerialNumbers) {
  POLine line = OpenLine('Y');
  line.State = line_state::kOpen;
  const std::int32_t at = AddLine(line);
  POLine other = OpenLine('N');
  const std::int32_t other_at = AddLine(other);
  const AcceptedReceipt serials{2, 11, "", {{"SN-1", 11}, {"SN-2", 12}}, true};
  // Decided once and posted twice, as a journal replay would do it; deciding again would add the
  // amounts to header_ a second time.
  const ReceiptStep step = DecideReceipt(po_, at, line, header_, header_at_, serials);
  PostReceipt(po_, step);
  const std::string lines = FileState("PO/POLINE.D01"), units = FileState("PO/POSERIAL.D01"),
                    headers = FileState("PO/POHEADER.D01");
  EXPECT_NE(units.find("2 SN-1"), std::string::npos) << units;
  EXPECT_NE(units.find("2 SN-2"), std::string::npos);

  PostReceipt(po_, step);
  EXPECT_EQ(FileState("PO/POLINE.D01"), lines);
  EXPECT_EQ(FileState("PO/POSERIAL.D01"), units);
  EXPECT_EQ(FileState("PO/POHEADER.D01"), headers);

  // The copy of a non-stocked line too, after the serial records.
  const ReceiptStep copied = DecideReceipt(po_, other_at, other, header_, header_at_, {1, 10, "", {}, true});
  PostReceipt(po_, copied);
  const std::string with_copy = FileState("PO/POLINE.D01");
  PostReceipt(po_, copied);
  EXPECT_EQ(FileState("PO/POLINE.D01"), with_copy);
}

// A receipt stopped by a failing write after its serial records went in
// (the line file out of reach) is finished from its journal when the task
// next starts: the line waits, each unit and the amounts are there once.
TEST_F(ReceiptPostingTest, AReceiptStoppedPartWayIsFinishedFromItsJournal) {
  const POLine line = OpenLine('Y');
  const std::int32_t at = AddLine(line);
  const AcceptedReceipt serials{2, 11, "", {{"SN-1", 11}, {"SN-2", 12}}, true};
  const ReceiptStep step = DecideReceipt(po_, at, line, header_, header_at_, serials);
  const std::int32_t handle = rt.Files.slots[4].SlotHandle;
  // The handle is broken only after the decision, so it is the writing that fails: the serial
  // records go in, then the line write throws with the journal still in place.
  rt.Files.slots[4].SlotHandle = -1;
  EXPECT_THROW(PostReceipt(po_, step), runtime::ErrorTrap);
  rt.Files.slots[4].SlotHandle = handle;
  EXPECT_EQ(Split(FileState("PO/POSERIAL.D01")).size(), 4U) << "two units, two keys each, before the stop";
  EXPECT_EQ(Keys2(), (std::vector<std::string>{"O  1003"}));

  EXPECT_TRUE(FinishStoppedReceipt(po_));
  EXPECT_EQ(Keys2(), (std::vector<std::string>{"I  1003"}));
  EXPECT_EQ(Split(FileState("PO/POSERIAL.D01")).size(), 4U);
  std::string record;
  runtime::RecordReadAt(rt, rt.Files.slots[3].SlotHandle, header_at_, 0, record);
  // The cost of the receipt counts, 2 x 11 = 22, not the units' 11 + 12. It is read from the file
  // because header_ had it from the decision, before anything was written.
  EXPECT_DOUBLE_EQ(DecodePOHeader(record).AmountReceived, 22);
  EXPECT_FALSE(FinishStoppedReceipt(po_));
}

}  // namespace
}  // namespace purchasing
