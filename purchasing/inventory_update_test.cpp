/*
 * Posts received order lines to inventory through PostWaitingLines and checks what the files hold
 * afterwards. Each test seeds orders, items and lines with the fixture's builders, runs the
 * update, then reads the files back through their keys with Entries and its decoding helpers. A
 * line's state letter leads its key 2, so the tests tell waiting, open and posted lines apart by
 * key order alone. The cases cover average, standard, specific-unit and LIFO costing, an item that
 * is not on file, and a cancelled order.
 */
#include "purchasing/inventory_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_files_test_util.h"
#include "runtime/chaining.h"
#include "runtime/file_table.h"

namespace purchasing {
namespace {

// Six characters wide with the number at the right, as it stands after the state letter in key 2:
// "O" + kOrder is the open line's key.
constexpr char kOrder[] = "  1003";

// The update's file set on a scratch company: headers, lines, PO serials,
// item master, costing, units available and sold, transactions.
class InventoryUpdateTest : public testing::POFilesTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    OpenPOAndInventoryFiles();
    // The texts are short marks that Count can find in the screen snapshots, such as MSG018 for an
    // item not on file.
    WriteResource("POERROR.txt", "@018\nMSG018\n@040\nMSG040\n@048\nMSG048\n@084\nMSG084\n");
    runtime::SetHelpFiles(rt, "POHELP", "POERROR");
    po_.RunDate = "03/15/26";
    po_.INGeneration = "01";
    po_.CompanyCode = "01";
    po_.ModulePaths[shared::module::kPO - 1] = "C:\\PO\\";
    Start("");
  }

  void AddOrder(const char* number, char status = po_status::kOpen) {
    POHeader h;
    h.Number = PONumber(number);
    h.Status = status;
    h.VendorId = "BRIGHT";
    Add(3, EncodePOHeader(h), {{1, h.Number}});
  }
  // Ordered equals received, so nothing is left to receive once the line is posted. QuantityPosted
  // and Ratio keep POLine's defaults; a test about conversion sets Ratio itself.
  POLine WaitingLine(const char* order, const std::string& item, double received, double cost) {
    POLine l;
    l.State = line_state::kReceived;
    l.Number = PONumber(order);
    l.Item = item;
    l.Item.resize(19, ' ');
    l.Stocked = 'Y';
    l.QuantityOrdered = received;
    l.QuantityReceived = received;
    l.UnitCost = cost;
    l.ReceiptUnitCost = cost;
    return l;
  }
  void AddLine(const POLine& l) { Add(4, EncodePOLine(l), {{1, l.Key1()}, {2, l.Key2()}, {3, l.Key3()}}); }
  // The valuation follows from the other two figures: 10 on hand at 2.00 gives 20.00. A test that
  // needs them to disagree must overwrite Valuation afterwards.
  shared::ItemMaster Item(const std::string& number, char method, double on_hand, double cost) {
    shared::ItemMaster i;
    i.Department = "HDW";
    i.ItemNumber = number;
    i.Description = "ITEM " + number;
    i.CostingMethod = method;
    i.BeginningQuantity = static_cast<float>(on_hand);
    i.CurrentCost = cost;
    i.Valuation = on_hand * cost;
    return i;
  }
  void AddItem(const shared::ItemMaster& i) { Add(7, shared::EncodeItemMaster(i), {{1, i.Key1()}}); }

  // Every live record of `file` under key `k`, as "key=record".
  std::vector<std::pair<std::string, std::string>> Entries(const char* file, int k) {
    std::vector<std::pair<std::string, std::string>> out;
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open(dir_ / file, {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{k, "", 0};
    // The walk starts from an empty key of number k. kKeyChanged also comes with a usable entry,
    // so both statuses go on and any other ends the list.
    for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
         st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(f, &e)) {
      std::string record;
      EXPECT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
      out.emplace_back(e.key, record);
    }
    keyfile::Close(f);
    return out;
  }
  // The result keeps key order. Under key 2 the state letter comes first, so "I" lines precede "O"
  // lines and those precede "P" lines; the tests index the result on that basis.
  std::vector<POLine> LinesUnder(int k) {
    std::vector<POLine> out;
    for (const auto& [key, record] : Entries("PO/POLINE.D01", k)) out.push_back(DecodePOLine(record));
    return out;
  }
  std::vector<std::string> LineKeys2() {
    std::vector<std::string> out;
    for (const auto& [key, record] : Entries("PO/POLINE.D01", 2)) out.push_back(key);
    return out;
  }
  // A prefix match is not enough: "WIDGET2" also begins with "WIDGET", so the length without
  // trailing blanks (7 against 6) must agree too. When nothing matches, the test is marked failed
  // and an empty item returned, so the later checks still run.
  shared::ItemMaster ItemOnFile(const std::string& number) {
    for (const auto& [key, record] : Entries("IN/IN01MST.D01", 1)) {
      const shared::ItemMaster i = shared::DecodeItemMaster(record);
      if (i.ItemNumber.rfind(number, 0) == 0 && i.ItemNumber.find_last_not_of(' ') + 1 == number.size()) return i;
    }
    ADD_FAILURE() << number;
    return {};
  }
  int Count(const std::string& text) const {
    const std::string all = Snapshots();
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  POState po_{rt};
};

// Ten at 2.00 and ten received at 3.00 make 50.00 over 20 units, an average of 2.50. Units on
// order fall from 12 to 2, by the quantity received.
TEST_F(InventoryUpdateTest, AverageItemTakesTheReceiptAndTheLineIsOpenAgainOnce) {
  AddOrder("1003");
  shared::ItemMaster widget = Item("WIDGET", shared::costing::kAverage, 10, 2.00);
  widget.UnitsOnOrder = 12;
  AddItem(widget);
  AddLine(WaitingLine("1003", widget.Key1(), 10, 3.00));

  std::vector<PostedLineReport> report;
  EXPECT_EQ(PostWaitingLines(po_, "1003", false, [&](const PostedLineReport& r) { report.push_back(r); }), 1);

  const shared::ItemMaster after = ItemOnFile("WIDGET");
  EXPECT_DOUBLE_EQ(after.CurrentCost, 2.50);
  EXPECT_DOUBLE_EQ(after.Valuation, 50);
  EXPECT_EQ(after.QuantityOnHand(), 20);
  EXPECT_EQ(after.LastCost, 3);
  EXPECT_EQ(after.UnitsOnOrder, 2);

  const auto transactions = Entries("IN/IN01TRAN.D01", 1);
  ASSERT_EQ(transactions.size(), 1U);
  const shared::InventoryTransaction t = shared::DecodeTransaction(transactions[0].second);
  EXPECT_EQ(t.Code, "RCP");
  EXPECT_EQ(t.Quantity, 10);
  EXPECT_EQ(t.UnitCost, 3);
  // The single transaction must also be reachable through keys 2 and 3, without a second entry
  // under either.
  EXPECT_EQ(Entries("IN/IN01TRAN.D01", 2).size(), 1U);
  EXPECT_EQ(Entries("IN/IN01TRAN.D01", 3).size(), 1U);

  // No "I" key is left: the waiting line has become open again, and a posted copy stands beside it
  // as history.
  EXPECT_EQ(LineKeys2(), (std::vector<std::string>{std::string("O") + kOrder, std::string("P") + kOrder}));
  const std::vector<POLine> lines = LinesUnder(2);
  EXPECT_EQ(lines[0].State, line_state::kOpen);
  EXPECT_EQ(lines[0].QuantityPosted, 10);
  // The receipt cost belongs to the receipt just posted, so the open line must not carry it into
  // the next one.
  EXPECT_EQ(lines[0].ReceiptUnitCost, 0);
  EXPECT_EQ(lines[1].State, line_state::kPosted);
  EXPECT_EQ(lines[1].QuantityPosted, 10);
  ASSERT_EQ(report.size(), 1U);
  EXPECT_EQ(report[0].description, "ITEM WIDGET         ");
  EXPECT_EQ(report[0].quantity, 10);

  // Run again: nothing is waiting, nothing is posted twice.
  EXPECT_EQ(PostWaitingLines(po_, "", false), 0);
  EXPECT_EQ(ItemOnFile("WIDGET").QuantityOnHand(), 20);
  EXPECT_EQ(Entries("IN/IN01TRAN.D01", 1).size(), 1U);
}

// A seek for "WIDGET" with its blanks lands on "WIDGET2", the next key in order. Taking that near
// hit would post four units to the wrong item.
TEST_F(InventoryUpdateTest, AMissingItemIsMetOnceAndWaitsAgainWhileTheOthersPost) {
  AddOrder("1003");
  AddOrder("1005");
  // "WIDGET2" is on file, "WIDGET" is not: the near key is another item.
  const shared::ItemMaster near = Item("WIDGET2", shared::costing::kStandard, 0, 1.00);
  AddItem(near);
  const shared::ItemMaster missing = Item("WIDGET", shared::costing::kStandard, 0, 1.00);
  AddLine(WaitingLine("1003", missing.Key1(), 4, 1.00));
  AddLine(WaitingLine("1005", near.Key1(), 2, 1.00));

  // The result is 2 although one line posts: the line whose item is not on file counts as well.
  EXPECT_EQ(PostWaitingLines(po_, "", false), 2);
  // One message shows that the line put back to wait is not picked up again within the same run.
  EXPECT_EQ(Count("MSG018"), 1);
  EXPECT_EQ(ItemOnFile("WIDGET2").QuantityOnHand(), 2);
  // The missing item's line waits again with no history copy; 1005's is posted.
  EXPECT_EQ(LineKeys2(), (std::vector<std::string>{std::string("I") + kOrder, "O  1005", "P  1005"}));
  EXPECT_EQ(LinesUnder(2)[0].QuantityPosted, 0);
}

// Three units are received but two serials are on file, so two units post. Their own costs count,
// not the line's 50: 48 + 52 = 100 in value, and the current cost ends at 52.
TEST_F(InventoryUpdateTest, SerialUnitsShortOfTheCountPostWhatIsThereAndTheLineWaits) {
  AddOrder("1002");
  AddItem(Item("DRILL", shared::costing::kSpecificUnit, 0, 0));
  POLine l = WaitingLine("1002", Item("DRILL", 'U', 0, 0).Key1(), 3, 50);
  AddLine(l);
  for (const auto& [serial, cost] : {std::pair{"SN1", 48.0}, std::pair{"SN2", 52.0}}) {
    POSerial p{l.Item, serial, l.Number, cost};
    // Key 2 is built from the serial number alone, whatever the item or order.
    Add(6, EncodePOSerial(p), {{1, p.Key1()}, {2, shared::SerialNumberKey(serial)}});
  }

  EXPECT_EQ(PostWaitingLines(po_, "1002", false), 1);
  const shared::ItemMaster drill = ItemOnFile("DRILL");
  EXPECT_EQ(drill.QuantityOnHand(), 2);
  EXPECT_DOUBLE_EQ(drill.Valuation, 100);
  EXPECT_EQ(drill.CurrentCost, 52);
  EXPECT_EQ(Entries("IN/IN01SERL.D01", 2).size(), 2U);
  EXPECT_EQ(LineKeys2(), (std::vector<std::string>{"I  1002", "P  1002"}));
  const POLine waiting = LinesUnder(2)[0];
  EXPECT_EQ(waiting.State, line_state::kReceived);
  // This count is what separates the units done from the one still owed; the next run must add one
  // unit, not three.
  EXPECT_EQ(waiting.QuantityPosted, 2);

  // The third unit's number comes later: the next run posts it.
  POSerial third{l.Item, "SN3", l.Number, 50};
  Add(6, EncodePOSerial(third), {{1, third.Key1()}, {2, shared::SerialNumberKey("SN3")}});
  EXPECT_EQ(PostWaitingLines(po_, "1002", false), 1);
  EXPECT_EQ(ItemOnFile("DRILL").QuantityOnHand(), 3);
  EXPECT_EQ(LinesUnder(2)[0].State, line_state::kOpen);
  // Two posted copies may now exist, but "O" sorts before "P", so the first entry is still the
  // live line.
  EXPECT_EQ(LinesUnder(2)[0].QuantityPosted, 3);
}

// Two boxes of 12 at 24.00 a box are 24 units at 2.00 each. Four of them cover the negative stock,
// which leaves a layer of 20.
TEST_F(InventoryUpdateTest, LIFOAddsALayerFactorTurnsReceivingIntoStockUnits) {
  AddOrder("1004");
  shared::ItemMaster bolts = Item("BOLTS", shared::costing::kLIFO, -4, 1.00);
  bolts.BeginningQuantity = -4;
  // Item would have valued -4 units at -4.00; the test starts from no value instead.
  bolts.Valuation = 0;
  AddItem(bolts);
  shared::CostingRecord costing;
  costing.Department = "HDW";
  costing.ItemNumber = "BOLTS";
  costing.Method = 'L';
  Add(8, shared::EncodeCostingRecord(costing), {{1, costing.Key1()}});
  POLine l = WaitingLine("1004", bolts.Key1(), 2, 24);  // 2 boxes of 12 at 24.00 a box
  l.Ratio = 12;
  AddLine(l);

  PostWaitingLines(po_, "1004", false);
  const auto layers = Entries("IN/IN01COST.D01", 1);
  ASSERT_EQ(layers.size(), 1U);
  const shared::CostingRecord after = shared::DecodeCostingRecord(layers[0].second);
  EXPECT_EQ(after.UsedLayers(), 1);
  EXPECT_EQ(after.Layers[0].Quantity, 20);  // 24 in, 4 made good
  EXPECT_EQ(after.Layers[0].UnitCost, 2);
  const shared::ItemMaster item = ItemOnFile("BOLTS");
  EXPECT_EQ(item.QuantityOnHand(), 20);
  EXPECT_EQ(item.CurrentCost, 2);
  // The line counts in receiving units, so 2 boxes are posted here, not 24 pieces.
  EXPECT_EQ(LinesUnder(2)[0].QuantityPosted, 2);
}

// On an open order the line would be opened again; here the live line is removed after posting,
// and the posted copy is the one entry left under each of the three keys. The stock still rises by
// 5.
TEST_F(InventoryUpdateTest, APostedLineOfACancelledOrderIsGoneItsHistoryStays) {
  AddOrder("1006", po_status::kCancelled);
  const shared::ItemMaster nuts = Item("NUTS", shared::costing::kStandard, 0, 1.00);
  AddItem(nuts);
  AddLine(WaitingLine("1006", nuts.Key1(), 5, 1.00));

  EXPECT_EQ(PostWaitingLines(po_, "", false), 1);
  EXPECT_EQ(ItemOnFile("NUTS").QuantityOnHand(), 5);
  for (int k = 1; k <= 2; ++k) {
    const std::vector<POLine> lines = LinesUnder(k);
    ASSERT_EQ(lines.size(), 1U) << k;
    EXPECT_EQ(lines[0].State, line_state::kPosted);
  }
  EXPECT_EQ(Entries("PO/POLINE.D01", 3).size(), 1U);
}

}  // namespace
}  // namespace purchasing
