/*
 * Checks two kinds of inventory work: how a receipt is fitted into a set of cost layers, and how
 * the routines built on keyed files change records, keys and messages. The layer cases pass an
 * array to LayersAfterReceipt and compare the result as one line of text. The other cases add
 * records with their keys to slots of the shared runtime, call a routine, and then look at its
 * results, at the index entries on disk or at the screen snapshots. The console has to be started
 * before a routine is called, because messages are found by searching what it showed.
 */
#include "purchasing/poinvrtn.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "purchasing/po_files_test_util.h"
#include "purchasing/po_records.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"

namespace purchasing {
namespace {

using shared::CostLayer;
using Layers = std::array<CostLayer, shared::kCostLayers>;

// ---- The layers after a receipt ---------------------------------------------------------

Layers Stored(std::initializer_list<CostLayer> used) {
  // Value-initialising leaves the layers behind the given ones at their defaults. The list may
  // hold at most kCostLayers entries, since k is not checked against the array's size.
  Layers l{};
  std::size_t k = 0;
  for (const CostLayer& c : used) l[k++] = c;
  return l;
}

// Twelve used layers dated 1-12, 10 units at 1.00 each, but for layers 11
// and 12, which the case gives.
Layers Full(CostLayer eleventh, CostLayer twelfth) {
  Layers l{};
  // k = 0 gives the layer dated 1 and k = 9 the layer dated 10, so in the expected texts a date
  // also tells which stored layer is meant.
  for (int k = 0; k < 10; ++k) l[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(k + 1), 10, 1.0, 'N'};
  l[10] = eleventh;
  l[11] = twelfth;
  return l;
}

// Empty layers add 0, and negative quantities count with their sign: layers of 5 and -5 sum to 0.
double Units(const Layers& l) {
  double q = 0;
  for (const CostLayer& c : l) q += c.Quantity;
  return q;
}

// "date:quantity@cost/flag" of the used layers, in order.
std::string Show(const Layers& l) {
  std::string s;
  for (const CostLayer& c : l) {
    // An empty layer leaves no trace in the text, so leftover figures in it would go unseen. They
    // are therefore checked here, before it is skipped.
    if (c.Empty()) {
      EXPECT_EQ(c.Quantity, 0);
      EXPECT_EQ(c.UnitCost, 0);
      continue;
    }
    char buf[64];
    // %g drops trailing zeros, so 10.0 prints as 10 while 1.75 stays 1.75. The expected texts rely
    // on that.
    std::snprintf(buf, sizeof buf, "%s%d:%g@%g/%c", s.empty() ? "" : " ", c.Date, c.Quantity, c.UnitCost, c.Flag);
    s += buf;
  }
  return s;
}

// A full set has no room for the receipt, so layers 11 and 12 become one, flagged Y and keeping
// layer 11's date. The cost is weighted by quantity: 2 at 3 and 6 at 5 give 36 / 8 = 4.5. With 3
// at 2 and 1 at -2 it is 4 / 4 = 1, although the two costs sum to 0. With 5 and -5 there is
// nothing to divide by, so layer 12's cost of 3 is taken.
TEST(LayersAfterReceipt, OrdersByMethodAndCombinesAFullSetWithoutLosingUnits) {
  struct Case {
    const char* name;
    char method;
    Layers stored;
    std::int16_t date;
    double quantity, cost;
    std::string expected;
  } cases[] = {
      {"FIFO, a later receipt goes behind the three stored layers", 'F',
       Stored({{100, 5, 1.5, 'N'}, {110, 6, 1.75, 'N'}, {120, 7, 2, 'N'}}), 130, 4, 2.5,
       "100:5@1.5/N 110:6@1.75/N 120:7@2/N 130:4@2.5/N"},
      {"LIFO, the receipt comes first", 'L', Stored({{120, 7, 2, 'N'}, {110, 6, 1.75, 'N'}, {100, 5, 1.5, 'N'}}), 130,
       4, 2.5, "130:4@2.5/N 120:7@2/N 110:6@1.75/N 100:5@1.5/N"},
      {"an empty record gets the receipt as layer 1", 'L', Layers{}, 130, 10, 2.5, "130:10@2.5/N"},
      {"LIFO, same day: the receipt goes before the earlier one of its date", 'L',
       Stored({{130, 2, 1, 'N'}, {120, 3, 1, 'N'}}), 130, 4, 2, "130:4@2/N 130:2@1/N 120:3@1/N"},
      {"FIFO, same day: the receipt goes behind the earlier one of its date", 'F',
       Stored({{120, 3, 1, 'N'}, {130, 2, 1, 'N'}}), 130, 4, 2, "120:3@1/N 130:2@1/N 130:4@2/N"},
      {"twelve full, FIFO: layers 11 and 12 at the weighted cost", 'F', Full({11, 2, 3, 'N'}, {12, 6, 5, 'N'}), 20, 1,
       7,
       "1:10@1/N 2:10@1/N 3:10@1/N 4:10@1/N 5:10@1/N 6:10@1/N 7:10@1/N 8:10@1/N 9:10@1/N 10:10@1/N "
       "11:8@4.5/Y 20:1@7/N"},
      {"twelve full, costs adding up to 0 are combined all the same", 'F', Full({11, 3, 2, 'N'}, {12, 1, -2, 'N'}), 20,
       1, 7,
       "1:10@1/N 2:10@1/N 3:10@1/N 4:10@1/N 5:10@1/N 6:10@1/N 7:10@1/N 8:10@1/N 9:10@1/N 10:10@1/N "
       "11:4@1/Y 20:1@7/N"},
      {"twelve full, a combined quantity of 0 takes the later layer's cost", 'F',
       Full({11, 5, 2, 'N'}, {12, -5, 3, 'N'}), 20, 1, 7,
       "1:10@1/N 2:10@1/N 3:10@1/N 4:10@1/N 5:10@1/N 6:10@1/N 7:10@1/N 8:10@1/N 9:10@1/N 10:10@1/N "
       "11:0@3/Y 20:1@7/N"},
  };
  for (const Case& c : cases) {
    const Layers after = LayersAfterReceipt(c.method, c.stored, c.date, c.quantity, c.cost);
    EXPECT_EQ(Show(after), c.expected) << c.name;
    // Checks the sum apart from the text: in the first full case 108 units are stored and 1 is
    // received, so 109 must remain.
    EXPECT_DOUBLE_EQ(Units(after), Units(c.stored) + c.quantity) << c.name << ": every unit is kept";
  }
}

// Under LIFO the oldest layers stand last, so the merged layer ends up at index 11 once the
// receipt has moved the others down by one. 4 at 2 and 4 at 4 give 8 units at 24 / 8 = 3, under
// the date 110 of the newer of the two.
TEST(LayersAfterReceipt, TwelveFullLIFOCombinesTheOldestTwoAndPutsTheReceiptFirst) {
  Layers stored{};
  for (int k = 0; k < 12; ++k) stored[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(120 - k), 1, 1, 'N'};
  stored[10] = {110, 4, 2, 'N'};
  stored[11] = {109, 4, 4, 'N'};
  const Layers after = LayersAfterReceipt('L', stored, 200, 3, 9);
  EXPECT_EQ(after[0].Date, 200);
  EXPECT_EQ(after[0].Quantity, 3);
  EXPECT_EQ(after[11].Date, 110);
  EXPECT_EQ(after[11].Quantity, 8);
  EXPECT_DOUBLE_EQ(after[11].UnitCost, 3);
  EXPECT_EQ(after[11].Flag, 'Y');
}

// ---- The routines on real files ---------------------------------------------------------

constexpr char kItem[] = "PHDWWIDGET         ";  // type P, department HDW, item WIDGET
// Six characters, with the number padded on the left. Joined with kItem it forms the line key that
// PostSerialUnits takes.
constexpr char kOrder[] = "  1001";

class InventoryRoutinesTest : public testing::POFilesTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    OpenPOAndInventoryFiles();
    // Each code gets a text of its own, such as MSG040 for 040, which the tests can search for in
    // the snapshots.
    WriteResource("POERROR.txt",
                  "@040\nMSG040\n@041\nMSG041\n@042\nMSG042\n@043\nMSG043\n@084\nMSG084\n");
    runtime::SetHelpFiles(rt, "POHELP", "POERROR");
    // The date that AddCostLayer is expected to give the new layer.
    po_.RunDate = "03/15/26";
  }

  // Stores a unit on order in slot 6 under both of its keys, so that it can be found by order line
  // and by serial number.
  void AddPOSerial(const std::string& serial, double cost) {
    POSerial p{kItem, serial, kOrder, cost};
    Add(6, EncodePOSerial(p), {{1, p.Key1()}, {2, shared::SerialNumberKey(serial)}});
  }
  void AddInStock(const std::string& serial) {
    shared::SpecificUnit u{kItem, serial, 1.0, 'A'};
    Add(9, shared::EncodeSpecificUnit(u), {{2, shared::SerialNumberKey(serial)}, {1, kItem}});
  }
  // Only the item (the first 19 characters) and the serial number behind it are filled in. Each
  // replace puts in as many characters as it takes out, so the record stays 64 long.
  void AddSold(const std::string& serial) {
    std::string r(64, ' ');
    r.replace(0, 19, kItem);
    r.replace(19, serial.size(), serial);
    Add(10, r, {{2, shared::SerialNumberKey(serial)}, {1, kItem}});
  }

  // Every entry of key `k` of `file` as "key@position", and its live records.
  std::vector<std::string> Keys(const char* file, int k) {
    // Opens the file by its path with a handle of its own, apart from the runtime's slots, and
    // returns the keys in index order. The walk ends at the first status other than kDone or
    // kKeyChanged.
    std::vector<std::string> out;
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open(dir_ / file, {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{k, "", 0};
    for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
         st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(f, &e)) {
      std::string key = e.key;
      // Trailing blanks go, so "S1" can be compared directly. For a key of blanks only, npos + 1
      // is 0 and the whole text is erased.
      key.erase(key.find_last_not_of(' ') + 1);
      out.push_back(key);
    }
    keyfile::Close(f);
    return out;
  }

  // Counts occurrences instead of testing for presence, so a message shown twice fails a test that
  // expects 1.
  int Count(const std::string& text) const {
    const std::string all = Snapshots();
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  POState po_{rt};
};

TEST_F(InventoryRoutinesTest, AddCostLayerRewritesTheRecordAndReturnsLayerOneCost) {
  Start("");
  shared::CostingRecord c;
  c.Department = "HDW";
  c.ItemNumber = "WIDGET";
  c.Method = 'L';
  c.Layers[0] = {9000, 5, 1.25, 'N'};
  Add(8, shared::EncodeCostingRecord(c), {{1, c.Key1()}});
  // Taken right after the Add, while slot 8 still stands on the new record; the stored bytes are
  // read back from this position later.
  const std::int32_t at = rt.Files.slots[8].SlotRecordPos;

  double result = -1;
  ASSERT_TRUE(AddCostLayer(po_, c.Key1(), 10, 2.5, result));
  EXPECT_DOUBLE_EQ(result, 2.5);

  shared::CostingRecord expected = c;
  const std::int16_t run = *runtime::DateFromText("03/15/26");
  expected.Layers[0] = {run, 10, 2.5, 'N'};
  expected.Layers[1] = {9000, 5, 1.25, 'N'};
  std::string stored;
  runtime::RecordReadAt(rt, rt.Files.slots[8].SlotHandle, at, 0, stored);
  // Comparing the whole encoded record also catches a change to a field that AddCostLayer should
  // leave alone.
  EXPECT_EQ(stored, shared::EncodeCostingRecord(expected));
  EXPECT_EQ(Count("MSG040"), 0);
}

TEST_F(InventoryRoutinesTest, AddCostLayerOnAMissingRecordSays040AndChangesNothing) {
  Start("");
  // 7 is a marker: a failed call must leave the caller's variable as it was.
  double result = 7;
  EXPECT_FALSE(AddCostLayer(po_, "HDWWIDGET         F", 1, 2, result));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(Count("MSG040"), 1);
}

// The flag decides whether a number on order counts: ONORDER is kSerialOnOrder with it and
// kSerialFree without. A number in stock is refused either way, and the flag then decides only
// whether the message appears.
TEST_F(InventoryRoutinesTest, SerialNumberFreeTellsWhereTheNumberIs) {
  AddPOSerial("ONORDER", 1);
  AddInStock("INSTOCK");
  AddSold("SOLD");
  struct Case {
    const char* serial;
    bool show;
    std::int16_t expected;
    const char* message;
  } cases[] = {
      {"ONORDER", true, kSerialOnOrder, "MSG041"}, {"ONORDER", false, kSerialFree, nullptr},
      {"INSTOCK", true, kSerialInStock, "MSG042"}, {"INSTOCK", false, kSerialInStock, nullptr},
      {"SOLD", true, kSerialSold, "MSG043"},       {"NOWHERE", true, kSerialFree, nullptr},
      {"INSTOC", true, kSerialFree, nullptr},  // a prefix of a number is another number
  };
  for (const Case& c : cases) {
    // Each case gets its own console, so that Count does not find the messages of the case before.
    Start("");
    EXPECT_EQ(SerialNumberFree(po_, c.serial, c.show), c.expected) << c.serial;
    for (const char* m : {"MSG041", "MSG042", "MSG043"}) {
      EXPECT_EQ(Count(m), c.message && std::string(c.message) == m ? 1 : 0) << c.serial << " " << m;
    }
    console::shutdown();
  }
}

// S1 at 10 and S3 at 30 move, giving a count of 2, a total of 40 and a last cost of 30. S2 is
// already in stock and S4 is sold, so both stay on order, with one 084 between them.
TEST_F(InventoryRoutinesTest, PostSerialUnitsMovesFreeUnitsAndLeavesAUnitInStockWith084Once) {
  Start("");
  AddPOSerial("S1", 10);
  AddPOSerial("S2", 20);
  AddPOSerial("S3", 30);
  AddPOSerial("S4", 40);
  AddInStock("S2");
  AddSold("S4");
  double last = -1, total = -1;
  std::int16_t count = -1;
  PostSerialUnits(po_, std::string(kOrder) + kItem, 4, last, count, total);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(total, 40);
  EXPECT_DOUBLE_EQ(last, 30);
  EXPECT_EQ(Count("MSG084"), 1);
  EXPECT_EQ(Keys("PO/POSERIAL.D01", 2), (std::vector<std::string>{"S2", "S4"}));
  // Both indexes are checked on each side, since a moved unit has to lose two entries in one file
  // and gain two in the other.
  EXPECT_EQ(Keys("PO/POSERIAL.D01", 1).size(), 2u);
  EXPECT_EQ(Keys("IN/IN01SERL.D01", 2), (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_EQ(Keys("IN/IN01SERL.D01", 1).size(), 3u);

  // The moved unit is available at the cost it was received at.
  ASSERT_TRUE(runtime::testing::ScreenTest::rt.Files.slots[9].SlotHandle != 0);
  // FileSlot picks the slot that the next calls work on. The search by serial number must end with
  // status 0 before the record is read.
  rt.Files.FileSlot = 9;
  rt.Files.slots[9].SlotKeyNumber = 2;
  rt.Files.slots[9].SlotKey = shared::SerialNumberKey("S3");
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  ASSERT_EQ(rt.StatusWord, 0);
  runtime::RecordRead(rt);
  EXPECT_EQ(rt.Files.slots[9].SlotRecord, shared::EncodeSpecificUnit({kItem, "S3", 30, 'A'}));
}

// Both calls use the same line key, so only the count separates the lines: the first takes 2 of
// the 5 units, the second the other 3. A total of 3 * 5 = 15 shows that it starts afresh on each
// call.
TEST_F(InventoryRoutinesTest, TwoLinesOfOneOrderWithTheSameItemEachTakeTheirOwnCount) {
  Start("");
  for (const char* s : {"A1", "A2", "A3", "A4", "A5"}) AddPOSerial(s, 5);
  const std::string line = std::string(kOrder) + kItem;
  double last = 0, total = 0;
  std::int16_t count = 0;
  PostSerialUnits(po_, line, 2, last, count, total);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Keys("PO/POSERIAL.D01", 2).size(), 3u);
  PostSerialUnits(po_, line, 3, last, count, total);
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(total, 15);
  EXPECT_TRUE(Keys("PO/POSERIAL.D01", 2).empty());
  EXPECT_TRUE(Keys("PO/POSERIAL.D01", 1).empty());
  EXPECT_EQ(Keys("IN/IN01SERL.D01", 2).size(), 5u);
  EXPECT_EQ(Count("MSG084"), 0);
}

// On hand is 20 + 5 - 7 = 18, less 3 pending is 15, and 12 are on order.
TEST_F(InventoryRoutinesTest, ItemDetailShowsTheFiguresAndClosesOnEnterOnly) {
  shared::ItemMaster item;
  item.Description = "BLUE WIDGET";
  item.VendorId = "ACME01";
  item.BeginningQuantity = 20;
  item.Period.Received = 5;
  item.Period.Sold = 7;
  item.UnitsPending = 3;
  item.UnitsOnOrder = 12;
  // Typed keys and then Escape and F10 from the used-up script: the window
  // stays until the console gives up on the program.
  const pid_t pid = fork();
  // The child reaches _exit(0) only if the window closes, so exit status 3 proves that it stayed
  // open. _exit also keeps the child from running on into the parent's tests.
  if (pid == 0) {
    Start("x{Down}");
    ShowItemDetail(po_, item);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "no key but Enter closes the window";
  const std::string snap = Snapshots();
  for (const char* text : {"INVENTORY ITEM DETAIL", "BLUE WIDGET", "ACME01", "CURRENT QUANTITY-ON-HAND:", "18.00",
                           "15.00", "12.00", "to continue..."}) {
    EXPECT_NE(snap.find(text), std::string::npos) << text;
  }

  // Escape comes first and must be ignored; Enter then closes the window.
  Start("{Esc}{Enter}");
  ShowItemDetail(po_, item);
  EXPECT_EQ(Row(12).find("INVENTORY ITEM DETAIL"), std::string::npos) << "closed and the screen put back";
}

}  // namespace
}  // namespace purchasing
