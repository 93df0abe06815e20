// Receipts killed at their writes, from the main menu on the demo company,
// and entered again (tests/apkill/writer_kill.h): every copy must end in
// the files of one uninterrupted run, the receipt written once.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "purchasing/po_records.h"
#include "tests/apkill/writer_kill.h"
#include "tests/poreceipts/receipt_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using poreceipts_test::ToReceipts;

// After a kill the user goes into receipts again and leaves: the stopped
// receipt is finished before anything is offered.
std::string EnterAndLeave() { return ToReceipts() + "{F10}"; }

class POReceiptsKill : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }

  // The receipt session killed at writes spread over the receipt's writes,
  // each copy entered again; the uninterrupted run then made on the company.
  void ExpectWrittenOnce(const std::string& session) {
    apkill_test::KillWindow window;
    // Until its journal is whole the receipt is not decided: a stop there
    // leaves the files untouched and the user types it again. From its
    // first record write on, entering the task again must finish it.
    window.starts = [](const suite_test::TracedWrite& w) {
      return w.Kind().starts_with("POLINE.D01 ") || w.Kind().starts_with("POSERIAL.D01 ");
    };
    window.after_reference = EnterAndLeave();
    apkill_test::ExpectRepeatable(dir_, "CO01", session, EnterAndLeave(), 12, window);
    ASSERT_EQ(Hta(session), 0) << stderr_;
    EXPECT_FALSE(fs::exists(dir_ / "CO01/PO/PORECV.J01"));
  }
  std::string States(const std::string& item) {
    std::string states;
    for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/PO/POLINE.D01", 2)) {
      if (purchasing::DecodePOLine(record).Item.rfind(item, 0) == 0) states += key[0];
    }
    return states;
  }
};

// 1003's envelopes, not stocked: the line rewritten, its history copy
// added with three keys, the order's amounts.
TEST_F(POReceiptsKill, AReceiptWithAHistoryCopyKilledAtAnyWriteIsWrittenOnce) {
  ExpectWrittenOnce(poreceipts_test::EnvelopesReceived());
  EXPECT_EQ(States("POFFENVELOPE"), "OP");
}

// 1002's bulbs, stocked: the line rewritten and its status keys moved to
// waiting, the order's amounts.
TEST_F(POReceiptsKill, AReceiptThatMovesALineToWaitingKilledAtAnyWriteIsWrittenOnce) {
  ExpectWrittenOnce(ToReceipts() + "1002{Enter}P{Down}{Enter}4{Enter}2.35{Enter}{Enter}{Enter}{Esc}{F10}");
  EXPECT_EQ(States("PELEBULB"), "I");
}

// Four tape measures added to 1003 at receipt time (the receipt of the new
// line then left): the line appended with its three keys, the tape's units
// on order, DELTAP's amount on order, the header rewritten and its status
// key moved to "M".
TEST_F(POReceiptsKill, ALineAddedAtReceiptKilledAtAnyWriteIsAddedOnce) {
  ExpectWrittenOnce(ToReceipts() + "1003{Enter}P{F6}P{Enter}HDWTAPE-25FT{Enter}{Enter}{Enter}4{Enter}{Enter}{Enter}"
                                   "{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}{F10}");
  std::string added;
  for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/PO/POLINE.D01", 2)) {
    const purchasing::POLine l = purchasing::DecodePOLine(record);
    if (l.Number == purchasing::PONumber("1003") && l.Item.starts_with("PHDWTAPE")) added += key[0];
  }
  EXPECT_EQ(added, "O") << "one line added, waiting for its receipt";
  for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "CO01/PO")) {
    EXPECT_FALSE(e.path().filename().string().starts_with("POENT")) << e.path().filename() << " left behind";
  }
}

// 1002's meters received with DM-24104 and DM-24105, then DM-24104 taken
// back through F7: both its keys and its record removed, the line and the
// order rewritten with one unit less.
TEST_F(POReceiptsKill, ASerialNumberTakenBackKilledAtAnyWriteIsTakenBackOnce) {
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}F{Enter}{Enter}DM-24104{Enter}{Enter}DM-24105{Enter}90{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  ExpectWrittenOnce(ToReceipts() + "1002{Enter}P{Enter}{F7}{Enter}{F8}Y{Enter}{Esc}{Esc}{Esc}{F10}");
  EXPECT_EQ(suite_test::Records(dir_ / "CO01/PO/POSERIAL.D01", 2).size(), 1u);
}

// DM-24104 renumbered DM-24110: the record rewritten, the new number's key
// added and the old one's removed.
TEST_F(POReceiptsKill, ASerialNumberRenumberedKilledAtAnyWriteKeepsOneKeyForTheUnit) {
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}F{Enter}{Enter}DM-24104{Enter}{Enter}DM-24105{Enter}90{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  ExpectWrittenOnce(ToReceipts() + "1002{Enter}P{Enter}{F7}{Enter}{C-End}DM-24110{Enter}{Enter}{Esc}{Esc}{Esc}{F10}");
  std::vector<std::string> numbers;
  for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/PO/POSERIAL.D01", 2)) numbers.push_back(key);
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_TRUE(numbers[1].starts_with("DM-24110")) << numbers[1];
}

}  // namespace
