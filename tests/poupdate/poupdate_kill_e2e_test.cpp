// The inventory update killed at its writes, from the main menu on the demo
// company, and run again (tests/apkill/writer_kill.h): the all-orders run
// posts lines of every kind of costing, and every copy must end in the
// files of one uninterrupted run, each receipt posted once.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_records.h"
#include "runtime/dates.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/apkill/writer_kill.h"
#include "tests/poupdate/update_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using purchasing::POLine;
namespace ls = purchasing::line_state;

// The update of all orders (A, answered yes), then F10 out of the task.
std::string UpdateAllOrders() { return poupdate_test::ToUpdate() + "A{Enter}{F10}"; }

class POUpdateKill : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }

  fs::path PO(const char* name) const { return dir_ / "CO01/PO" / name; }
  fs::path IN(const char* name) const { return dir_ / "CO01/IN" / name; }

  // Every line of order `number` still under "O" received in full and
  // waiting (`more` receiving units beyond what it already had).
  void Receive(const std::string& number, const std::string& item, double more) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(PO("POLINE.D01").string(), {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{1, purchasing::PONumber(number) + ls::kOpen, 0};
    bool found = false;
    for (keyfile::Status st = keyfile::FindEqual(f, &e); st == keyfile::Status::kDone && !found;
         st = keyfile::Next(f, &e)) {
      if (e.key != purchasing::PONumber(number) + ls::kOpen) break;
      std::string record;
      ASSERT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
      POLine l = purchasing::DecodePOLine(record);
      if (l.Item.rfind(item, 0) != 0) continue;
      found = true;
      const POLine before = l;
      l.State = ls::kReceived;
      l.QuantityOrdered = l.QuantityReceived + more;
      l.QuantityReceived += more;
      l.ReceiptUnitCost = l.UnitCost;
      const std::uint32_t at = e.position;
      ASSERT_EQ(keyfile::WriteRecord(f, at, purchasing::EncodePOLine(l)), keyfile::Status::kDone);
      ASSERT_EQ(keyfile::RemoveKey(f, {1, before.Key1(), at}), keyfile::Status::kDone);
      ASSERT_EQ(keyfile::RemoveKey(f, {2, before.Key2(), at}), keyfile::Status::kDone);
      ASSERT_EQ(keyfile::AddKey(f, {1, l.Key1(), at}), keyfile::Status::kDone);
      ASSERT_EQ(keyfile::AddKey(f, {2, l.Key2(), at}), keyfile::Status::kDone);
    }
    keyfile::Close(f);
    ASSERT_TRUE(found) << number << " " << item;
  }

  void AddPOSerial(const std::string& number, const std::string& item, const std::string& serial, double cost) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(PO("POSERIAL.D01").string(), {}, &f), keyfile::Status::kDone);
    std::string key = item;
    key.resize(shared::kItemKeyLength, ' ');
    const purchasing::POSerial s{key, serial, purchasing::PONumber(number), cost};
    std::uint32_t at = 0;
    ASSERT_EQ(keyfile::AddRecord(f, purchasing::EncodePOSerial(s), 1, s.Key1(), &at), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::AddKey(f, {2, shared::SerialNumberKey(serial), at}), keyfile::Status::kDone);
    keyfile::Close(f);
  }

  // Receipts of 03/15/26 in the transaction register, by item number.
  std::vector<std::string> ReceiptsPosted() {
    std::vector<std::string> out;
    for (const auto& [key, record] : suite_test::Records(IN("IN01TRAN.D01"), 1)) {
      const shared::InventoryTransaction t = shared::DecodeTransaction(record);
      if (t.Code == "RCP" && t.Date == runtime::DateFromText("03/15/26")) out.push_back(runtime::TrimRight(t.ItemNumber));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Waiting besides the demo's paper (average, 1003) and hammers (standard,
// cancelled 1005): 1002's two multimeters with their serial numbers
// (specific units) and six bulbs (average), and on 1004 100 feet more wire
// (LIFO, all twelve layers in use) and 3 more switches (FIFO).
TEST_F(POUpdateKill, KilledAtAnyWriteOfTheRunAndRunAgainEveryReceiptIsPostedOnce) {
  Receive("1002", "PELEMETER-DMM", 2);
  AddPOSerial("1002", "PELEMETER-DMM", "DM-24104", 88.00);
  AddPOSerial("1002", "PELEMETER-DMM", "DM-24105", 90.00);
  Receive("1002", "PELEBULB-60W", 6);
  Receive("1004", "PELEWIRE-12GA", 100);
  Receive("1004", "PELESWITCH-3WAY", 3);
  if (HasFatalFailure()) return;

  apkill_test::KillWindow window;
  window.starts = [](const suite_test::TracedWrite& w) { return w.Kind().starts_with("POUPDATE.J01 "); };
  // The user's second run finds nothing waiting: the reference makes it too.
  window.after_reference = UpdateAllOrders();
  apkill_test::ExpectRepeatable(dir_, "CO01", UpdateAllOrders(), UpdateAllOrders(), 12, window);

  // What the uninterrupted run posts, on the prepared company itself: each
  // waiting line once, nothing left waiting, the meters' units in stock.
  ASSERT_EQ(Hta(UpdateAllOrders()), 0) << stderr_;
  EXPECT_EQ(ReceiptsPosted(), (std::vector<std::string>{"BULB-60W", "COPY-PAPER", "HAMMER-16OZ", "METER-DMM",
                                                        "SWITCH-3WAY", "WIRE-12GA"}));
  for (const auto& [key, record] : suite_test::Records(PO("POLINE.D01"), 2)) EXPECT_NE(key[0], ls::kReceived) << key;
  std::vector<std::string> in_stock;
  for (const auto& [key, record] : suite_test::Records(IN("IN01SERL.D01"), 2)) in_stock.push_back(runtime::TrimRight(key));
  EXPECT_EQ(in_stock, (std::vector<std::string>{"DM-24101", "DM-24102", "DM-24103", "DM-24104", "DM-24105"}));
  EXPECT_TRUE(suite_test::Records(PO("POSERIAL.D01"), 1).empty());
  EXPECT_FALSE(fs::exists(PO("POUPDATE.J01")));
}

}  // namespace
