// The demo's purchase orders and inventory, read back from the files the
// builder wrote: the orders' amounts agree with their lines, the vendors'
// amounts and the items' quantities on order with the open orders, and the
// rebuild makes exactly the entries the demo (as the programs) made.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"
#include "platform/keyfile/rebuild.h"
#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"
#include "runtime/installation.h"
#include "runtime/record_bytes.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/in_records.h"
#include "tools/demo/demo_company.h"

namespace demo {
namespace {

namespace fs = std::filesystem;
using purchasing::POHeader;
using purchasing::POLine;

struct Indexed {
  std::string record;
  uint32_t position;
};

// Every record of a file in key-1 order (every record has a key-1 entry).
std::vector<Indexed> Records(const std::string& path) {
  std::vector<Indexed> out;
  keyfile::File* f = nullptr;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value; after a failed open the caller gets an empty list.
  EXPECT_EQ(keyfile::Open(path, {keyfile::OpenMode::kSharedRead}, &f), keyfile::Status::kDone) << path;
  if (f == nullptr) return out;
  keyfile::Entry e{1, ""};
  // kKeyChanged still delivers an entry, so it is taken like kDone; another status, such as the
  // one at the end of the file, ends the walk.
  for (auto st = keyfile::First(f, &e); st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged;
       st = keyfile::Next(f, &e)) {
    std::string r;
    EXPECT_EQ(keyfile::ReadRecord(f, e.position, &r), keyfile::Status::kDone);
    out.push_back({r, e.position});
  }
  keyfile::Close(f);
  return out;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// The entries of each key in that key's order, with the positions of the records they point to.
// Comparing two results therefore also shows an entry that leads to the wrong record.
std::vector<Entries> AllKeys(const std::string& path) {
  std::vector<Entries> out;
  keyfile::File* f = nullptr;
  EXPECT_EQ(keyfile::Open(path, {keyfile::OpenMode::kSharedRead}, &f), keyfile::Status::kDone) << path;
  if (f == nullptr) return out;
  // Keys are numbered from 1 and the result from 0, so key 3 is at index 2.
  for (std::size_t k = 1; k <= keyfile::Definition(f).keys.size(); ++k) {
    Entries entries;
    keyfile::Entry e{static_cast<int>(k), ""};
    for (auto st = keyfile::First(f, &e); st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged;
         st = keyfile::Next(f, &e))
      entries.emplace_back(e.key, e.position);
    out.push_back(entries);
  }
  keyfile::Close(f);
  return out;
}

// Googletest makes a new fixture for each test, so each one builds the whole demo in a scratch
// directory of its own and may change the files, as the rebuild test does when it removes an
// index.
class PurchasingDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "sys");
    runtime::InstallationResult inst =
        runtime::ParseInstallation("system_dir = sys\ndrive.C = .\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    std::string why;
    // A fatal failure in SetUp keeps the test's body from running on a half-built demo.
    ASSERT_TRUE(BuildDemo(inst.installation, &why)) << why;
  }
  // The company number ends the file name as well as the directory name: ("01", "IN", "IN01MST.D")
  // gives CO01/IN/IN01MST.D01.
  std::string File(const char* company, const char* module, const std::string& name) const {
    return dir_ / (std::string("CO") + company + "/" + module + "/" + name + company);
  }

  struct Order {
    POHeader header;
    std::vector<POLine> lines;  // every line record of the order, copies included
  };
  // Joins headers and lines by the order number without its blanks, so "1001" finds an order
  // whatever the width of the fields. Headers must be read first: a line whose number is not yet
  // in the map is reported as an orphan. operator[] then creates the order, so that the reading
  // can go on.
  std::map<std::string, Order> Orders(const char* company) const {
    std::map<std::string, Order> orders;
    for (const Indexed& r : Records(File(company, "PO", "POHEADER.D"))) {
      const POHeader h = purchasing::DecodePOHeader(r.record);
      orders[runtime::TrimBlanks(h.Number)].header = h;
    }
    for (const Indexed& r : Records(File(company, "PO", "POLINE.D"))) {
      const POLine l = purchasing::DecodePOLine(r.record);
      EXPECT_TRUE(orders.contains(runtime::TrimBlanks(l.Number))) << "a line of an order that is not there: " << l.Number;
      orders[runtime::TrimBlanks(l.Number)].lines.push_back(l);
    }
    return orders;
  }
  // Keyed by the six characters of the vendor ID as stored, blanks included. The amount is decoded
  // straight from the record, 8 bytes from offset 268.
  std::map<std::string, double> VendorsOnOrder(const char* company) const {
    std::map<std::string, double> out;
    for (const Indexed& r : Records(File(company, "AP", "AP01VEND.D")))
      out[r.record.substr(0, 6)] = runtime::CVD(std::string_view(r.record).substr(268, 8));
    return out;
  }

  runtime::testing::ScratchDir dir_;
};

// The lines an order's amounts stand for: the order's own lines, or the
// copies a cancellation kept.
std::vector<POLine> LinesOf(const POHeader& h, const std::vector<POLine>& lines) {
  std::vector<POLine> out;
  for (const POLine& l : lines) {
    const bool counted = h.Status == purchasing::po_status::kCancelled ? l.State == purchasing::line_state::kCancelled
                                                                       : l.Current();
    if (counted) out.push_back(l);
  }
  return out;
}

TEST_F(PurchasingDemoTest, EveryOrdersAmountsAreTheSumsOverItsLines) {
  for (const char* company : {"01", "02"}) {
    const auto orders = Orders(company);
    ASSERT_FALSE(orders.empty()) << company;
    for (const auto& [number, o] : orders) {
      double ordered = 0, received = 0, back_ordered = 0;
      for (const POLine& l : LinesOf(o.header, o.lines)) {
        // Rounded line by line to cents: 7 at 0.333 adds 2.33 and not 2.331. The two sums below
        // are not rounded and are held to the header within half a cent.
        ordered += purchasing::ROUND(l.QuantityOrdered * l.UnitCost, 2);
        received += l.QuantityReceived * l.UnitCost;
        // With 10 ordered and 4 received at 2.00, the sums are 20.00 ordered, 8.00 received and
        // 12.00 back-ordered; with none received the 20.00 counted here is reset to 0 below.
        back_ordered += (l.QuantityOrdered - l.QuantityReceived) * l.UnitCost;
      }
      if (received == 0) back_ordered = 0;  // nothing is back-ordered before the first receipt
      const std::string which = std::string(company) + "/" + number;
      EXPECT_NEAR(o.header.AmountOrdered, ordered, 0.005) << which;
      EXPECT_NEAR(o.header.AmountReceived, received, 0.005) << which;
      EXPECT_NEAR(o.header.AmountBackOrdered, back_ordered, 0.005) << which;
      // An upper limit and not an equality: part of what was received may already be settled.
      EXPECT_LE(o.header.AmountUnsettled, o.header.AmountReceived + 0.005) << which;
      for (int k = 0; k < purchasing::kMiscCosts; ++k)
        EXPECT_LE(o.header.CostsApplied[k] + o.header.CostsPosted[k], o.header.CostAmounts[k] + 0.005) << which;
    }
  }
}

TEST_F(PurchasingDemoTest, VendorsAndItemsHoldWhatTheOpenOrdersHaveOnOrder) {
  for (const char* company : {"01", "02"}) {
    std::map<std::string, double> vendors;
    std::map<std::string, double> items;
    for (const auto& [number, o] : Orders(company)) {
      // Padded to six so that the key equals the one VendorsOnOrder cuts from the record; a
      // trimmed ID would be another key, and its vendor would be compared with 0.
      vendors[runtime::PaddedText(o.header.VendorId, 6)] += o.header.VendorOnOrder();
      // Every line record goes in, without LinesOf: ItemOnOrder is told whether the order is live
      // and decides what the line still has on order.
      for (const POLine& l : o.lines) items[l.Item] += l.ItemOnOrder(o.header.Live());
    }
    // A vendor that no order names gets 0 from operator[], so its amount in the file has to be 0.
    for (const auto& [vendor, amount] : VendorsOnOrder(company))
      EXPECT_NEAR(amount, vendors[vendor], 0.005) << company << " vendor " << vendor;
    if (std::string(company) == "02") continue;
    const auto masters = Records(File(company, "IN", "IN01MST.D"));
    ASSERT_EQ(masters.size(), 10u);
    for (const Indexed& r : masters) {
      const shared::ItemMaster m = shared::DecodeItemMaster(r.record);
      EXPECT_NEAR(m.UnitsOnOrder, items[m.Key1()], 0.0005) << m.Key1();
    }
  }
}

// Reads the item master first and then checks the other inventory files against it through by_key.
// at() throws where a key has no master record, so such a record fails the test.
TEST_F(PurchasingDemoTest, TheItemsCoverEveryCostingMethodAndTheirFilesAgree) {
  std::map<char, int> methods;
  std::map<std::string, shared::ItemMaster> by_key;
  for (const Indexed& r : Records(File("01", "IN", "IN01MST.D"))) {
    const shared::ItemMaster m = shared::DecodeItemMaster(r.record);
    methods[m.CostingMethod]++;
    by_key[m.Key1()] = m;
  }
  for (char method : std::string("SALFU")) EXPECT_GT(methods[method], 0) << method;
  // The keys are 19 characters long and must be written with their padding: a letter, three
  // characters of the department and fifteen of the item number.
  const shared::ItemMaster& paper = by_key.at("PPAPCOPY-PAPER     ");
  EXPECT_EQ(paper.ConversionFactor, 12);
  EXPECT_EQ(paper.ReceivingUnit, "CASE");
  EXPECT_EQ(by_key.at("SHDWINSTALL-LABOR  ").TaxStatus, 'E');

  // Two of BRIGHT's items at or below their reorder level; the bulbs at 10
  // and 25 with 4 on hand and 6 on order.
  int low = 0;
  // The quantity on order is left out of this comparison, so an item with 4 on hand against a
  // level of 10 is low even with 6 more coming.
  for (const auto& [key, m] : by_key)
    if (runtime::TrimRight(m.VendorId) == "BRIGHT" && m.QuantityOnHand() <= m.ReorderLevel) ++low;
  EXPECT_EQ(low, 2);
  const shared::ItemMaster& bulb = by_key.at("PELEBULB-60W       ");
  EXPECT_EQ(bulb.ReorderLevel, 10);
  EXPECT_EQ(bulb.ReorderQuantity, 25);
  EXPECT_EQ(bulb.QuantityOnHand(), 4);
  EXPECT_EQ(bulb.UnitsOnOrder, 6);

  // The layers hold what is on hand: twelve for LIFO, three for FIFO.
  std::map<char, int> layer_counts;
  for (const Indexed& r : Records(File("01", "IN", "IN01COST.D"))) {
    const shared::CostingRecord c = shared::DecodeCostingRecord(r.record);
    const shared::ItemMaster& m = by_key.at(shared::ItemKey('P', c.Department, c.ItemNumber));
    EXPECT_EQ(c.Method, m.CostingMethod);
    double quantity = 0, value = 0;
    for (const shared::CostLayer& l : c.Layers) {
      quantity += l.Quantity;
      // Layers of 5 at 2.00 and 3 at 2.50 would hold 8 units worth 17.50, and the master's
      // quantity and valuation would have to say the same.
      value += l.Quantity * l.UnitCost;
    }
    EXPECT_NEAR(quantity, m.QuantityOnHand(), 0.0005) << c.Key1();
    EXPECT_NEAR(value, m.Valuation, 0.005) << c.Key1();
    EXPECT_NEAR(m.CurrentCost, c.Layers[0].UnitCost, 1e-9) << "the cost of the layer consumed first";
    // One count per method: a later record of the same method replaces the earlier one.
    layer_counts[c.Method] = c.UsedLayers();
  }
  EXPECT_EQ(layer_counts['L'], 12);
  EXPECT_EQ(layer_counts['F'], 3);

  // The specific-unit item: a unit in stock for every one on hand, none of
  // them the serial number sold; each point-of-sale record for a component
  // item; the extended description where the item says so.
  const auto units = Records(File("01", "IN", "IN01SERL.D"));
  const auto sold = Records(File("01", "IN", "IN01TRK.D"));
  ASSERT_EQ(sold.size(), 1u);
  const shared::ItemMaster& meter = by_key.at("PELEMETER-DMM      ");
  EXPECT_EQ(static_cast<double>(units.size()), meter.QuantityOnHand());
  for (const Indexed& u : units) {
    const shared::SpecificUnit unit = shared::DecodeSpecificUnit(u.record);
    EXPECT_EQ(unit.ItemKey, meter.Key1());
    // In the sold record the serial number is the 25 characters after the 19 of the item key.
    EXPECT_NE(unit.SerialNumber, sold[0].record.substr(19, 25));
  }
  std::vector<std::string> supplements, extended;
  for (const Indexed& r : Records(File("01", "IN", "IN01SUP.D"))) supplements.push_back(r.record.substr(0, 19));
  for (const Indexed& r : Records(File("01", "IN", "IN01EXD.D"))) extended.push_back(r.record.substr(0, 19));
  std::vector<std::string> components, flagged;
  for (const auto& [key, m] : by_key) {
    if (m.ComponentItem != 'N') components.push_back(key);
    if (m.ExtendedDescription == 'Y') flagged.push_back(key);
  }
  // The lists are compared without sorting, because the map runs by key and the files are read in
  // key-1 order. Equality also rules out a second record for an item.
  EXPECT_EQ(supplements, components);
  EXPECT_EQ(extended, flagged);
  // Two empty lists would be equal too, so the comparison above needs at least one flagged item.
  EXPECT_FALSE(extended.empty());
}

// Finds each order of company 01 by its number and checks what marks its step: the header's status
// or print mark, the states of its lines, or its amounts.
TEST_F(PurchasingDemoTest, TheOrdersStandAtEveryStepOfTheirLife) {
  auto orders = Orders("01");
  auto count = [](const std::vector<POLine>& lines, char state) {
    return std::count_if(lines.begin(), lines.end(), [state](const POLine& l) { return l.State == state; });
  };
  ASSERT_EQ(orders.size(), 7u);
  const Order& o1 = orders.at("1001");
  EXPECT_EQ(o1.header.Status, 'N');
  EXPECT_EQ(o1.header.PrintMark, ' ');
  ASSERT_EQ(o1.lines.size(), 3u);
  EXPECT_EQ(std::count_if(o1.lines.begin(), o1.lines.end(), [](const POLine& l) { return l.Stocked == 'Y'; }), 2);
  EXPECT_EQ(orders.at("1002").header.PrintMark, 'P');
  // One line in each of the two states and an amount back-ordered, as after a first receipt that
  // left something open.
  const Order& o3 = orders.at("1003");
  EXPECT_EQ(count(o3.lines, 'I'), 1);
  EXPECT_EQ(count(o3.lines, 'O'), 1);
  EXPECT_GT(o3.header.AmountBackOrdered, 0);
  const Order& o4 = orders.at("1004");
  EXPECT_EQ(count(o4.lines, 'P'), 2);
  EXPECT_EQ(count(o4.lines, 'I'), 0);
  EXPECT_GT(o4.header.AmountUnsettled, 0) << "goods to post to A/P";
  EXPECT_GT(o4.header.CostsApplied[0], 0) << "the freight applied";
  EXPECT_EQ(runtime::TrimRight(o4.header.CostDescriptions[0]), "FREIGHT");
  const Order& o5 = orders.at("1005");
  EXPECT_EQ(o5.header.Status, 'V');
  EXPECT_EQ(count(o5.lines, 'Z'), 2);
  EXPECT_EQ(count(o5.lines, 'I'), 1);
  EXPECT_EQ(count(o5.lines, 'O'), 0);
  EXPECT_EQ(orders.at("1006").header.Status, 'C');
  EXPECT_EQ(orders.at("1007").header.Status, 'X');
  const auto options = Records(File("01", "PO", "POCOMP.D"));
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(runtime::CVL(std::string_view(options[0].record).substr(32, 4)), 1008) << "the next number";

  bool serial_line = false;
  for (const POLine& l : orders.at("1002").lines) serial_line |= runtime::TrimRight(l.Item) == "PELEMETER-DMM";
  EXPECT_TRUE(serial_line);

  const auto two = Orders("02");
  ASSERT_EQ(two.size(), 2u);
  for (const auto& [number, o] : two)
    for (const POLine& l : o.lines) EXPECT_EQ(l.Stocked, 'N') << number;
}

// The rebuild makes the item master's and transaction register's entries
// as the demo, adding them as the programs do, made them: key 3 once per
// department and once per generation. A key 3 without that condition
// would take an entry for every record.
TEST_F(PurchasingDemoTest, TheRebuildMakesExactlyTheProgramsEntries) {
  for (const char* name : {"IN01MST.D", "IN01TRAN.D"}) {
    const std::string path = File("01", "IN", name);
    // Read before the first rebuild, so these are the entries the demo itself made.
    const std::vector<Entries> made = AllKeys(path);
    ASSERT_EQ(made.size(), 3u) << name;
    keyfile::RebuildReport report;
    // With the index to ask, and then from the records alone.
    for (const bool with_index : {true, false}) {
      // The order of the passes matters: the first needs the old index, the second removes the one
      // just rebuilt and leaves a new one, through which Records reads the file below.
      if (!with_index) fs::remove(keyfile::IndexNameFor(path));
      ASSERT_EQ(keyfile::RebuildIndex(path, &report), keyfile::Status::kDone) << keyfile::LastErrorDetail();
      EXPECT_EQ(report.old_index_used, with_index) << name;
      EXPECT_EQ(AllKeys(path), made) << name << (with_index ? " with its index" : " from its records");
      EXPECT_EQ(report.duplicates_dropped, 0u) << name;
    }

    // The same records under the plain key.
    const keyfile::CatalogueEntry* entry = keyfile::FindInCatalogue(path);
    ASSERT_NE(entry, nullptr);
    keyfile::FileDefinition plain = entry->definition;
    // keys[2] is key 3. It loses its first-only segments and keeps the others; the definition is a
    // copy, so the catalogue keeps its condition.
    std::erase_if(plain.keys[2].segments,
                  [](const keyfile::KeySegment& s) { return s.form == keyfile::SegmentForm::kFirstOnly; });
    const std::string copy = dir_ / (std::string("PLAIN") + name + "01");
    ASSERT_EQ(keyfile::Create(copy, plain), keyfile::Status::kDone);
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(copy, {}, &f), keyfile::Status::kDone);
    for (const Indexed& r : Records(path)) {
      uint32_t at = 0;
      ASSERT_EQ(keyfile::AppendRecord(f, r.record, &at), keyfile::Status::kDone);
    }
    keyfile::Close(f);
    ASSERT_EQ(keyfile::RebuildIndex(copy, &report), keyfile::Status::kDone) << keyfile::LastErrorDetail();
    const std::vector<Entries> plain_entries = AllKeys(copy);
    // Shows that the condition, and not the demo's data, keeps entries out. With equal sizes the
    // comparisons above would prove nothing about it.
    EXPECT_GT(plain_entries.at(2).size(), made[2].size()) << name << ": the plain key takes every record";
  }
}

}  // namespace
}  // namespace demo
