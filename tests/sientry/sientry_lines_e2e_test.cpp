// The line screen of invoice entry on demo company 01, driven from the main
// menu: lines of every kind added, edited, deleted and listed, bad input at
// the line prompts, and the program killed at the writes of its lines.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "invoicing/si_records.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/sientry/sientry_roads.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ScreenWords;
using namespace sientry_test;

class SILinesE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"SIDUTY1.RTM"}; }
  std::string Screen() const { return FirstWait("SIDUTY1.RTM"); }
};

const std::string kToLines = kToAdd + "ACME{Enter}WEST{Enter}" + kHeaderByLists;

std::string E(int n) {
  std::string k;
  for (int i = 0; i < n; ++i) k += "{Enter}";
  return k;
}

// The lines of the road, one key script each: after the type and item,
// Enter takes what is proposed. Sales of stocked and service items take
// the first point-of-sale price break from its list.
const std::string kHammers = "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}2{Enter}" + E(7);
const std::string kServiceCall = "SS{Enter}HDWSERVICE-CALL{Enter}{Enter}1{Enter}{Enter}1{Enter}" + E(7);
const std::string kWidgets = "SN{Enter}MISC-WIDGET{Enter}WIDGET{Enter}1{Enter}EACH{Enter}3{Enter}{Enter}19.99{Enter}10{Enter}" + E(2);
const std::string kMeter = "SA{Enter}ELEMETER-DMM{Enter}{Enter}1{Enter}{Enter}{Enter}" + E(6);
const std::string kReturn = "RE{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}1{Enter}" + E(6);
const std::string kFreight = "FR{Enter}{Enter}12.50{Enter}" + E(2);
const std::string kPayment = "PA{Enter}{Enter}{Enter}100{Enter}{Enter}";
const std::string kComment = "CM{Enter}THANK YOU FOR YOUR ORDER{Enter}{Enter}";
const std::string kHandling = "MD{Enter}{Enter}HANDLING{Enter}5{Enter}" + E(2);
const std::string kAdjustment = "AD{Enter}{Enter}ADJUSTED{Enter}-5{Enter}{Enter}";
const std::string kCredit = "MC{Enter}{Enter}GOODWILL{Enter}2{Enter}" + E(2);
const std::string kStateTax = "ST{Enter}3.10{Enter}{Enter}";
const std::string kTwelveLines = kHammers + kServiceCall + kWidgets + kMeter + kReturn + kFreight + kPayment + kComment +
                                 kHandling + kAdjustment + kCredit + kStateTax;

fs::path Details(const fs::path& root) { return root / "CO01/AR/SIDET.D01"; }

// The detail records of invoice `number` under key 1 `flag` + number, in
// key order.
std::vector<invoicing::InvoiceDetail> LinesOf(const fs::path& root, const std::string& number, char flag = 'C') {
  std::vector<invoicing::InvoiceDetail> out;
  for (const auto& [key, record] : suite_test::Records(Details(root), 1)) {
    if (key == std::string(1, flag) + number) out.push_back(invoicing::DecodeInvoiceDetail(record));
  }
  return out;
}

std::vector<std::string> KeysOf(const fs::path& file, int key_number) {
  std::vector<std::string> out;
  for (const auto& [key, record] : suite_test::Records(file, key_number)) out.push_back(key);
  return out;
}

std::string ItemRecord(const fs::path& root, const std::string& key) {
  for (const auto& [k, record] : suite_test::Records(root / "CO01/IN/IN01MST.D01", 1)) {
    if (k == key) return record;
  }
  ADD_FAILURE() << "no item " << key;
  return {};
}

shared::ItemMaster Item(const fs::path& root, const std::string& key) {
  return shared::DecodeItemMaster(ItemRecord(root, key));
}

char SerialStatus(const fs::path& root, const std::string& serial) {
  for (const auto& [k, record] : suite_test::Records(root / "CO01/IN/IN01SERL.D01", 2)) {
    if (runtime::TrimRight(k) == serial) return shared::DecodeSpecificUnit(record).Status;
  }
  return '?';
}

TEST_F(SILinesE2E, TwelveLinesOfEveryKindAreAddedThenAnEditAndADeleteMoveExactlyTheirOwnPostings) {
  const float hammer_pending = Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending;
  const float meter_pending = Item(dir_, "PELEMETER-DMM      ").UnitsPending;
  Hta(kToLines + kTwelveLines);
  // The eleventh line started a page of its own.
  const std::string page = Screen();
  EXPECT_NE(page.find("11 MC GOODWILL"), std::string::npos) << snapshots_;
  EXPECT_NE(page.find("12 ST"), std::string::npos);
  EXPECT_EQ(page.find("HAMMER"), std::string::npos) << "the first page is gone\n" << page;

  const auto lines = LinesOf(dir_, "001040");
  ASSERT_EQ(lines.size(), 12u) << snapshots_;
  struct Want {
    const char* type;
    double ordered, shipped, amount;
    char flag;
    const char* account1;
  } const want[] = {
      {"SA", 2, 2, 29.90, 'T', "120000"},  {"SS", 1, 1, 45.00, 'E', "120000"}, {"SN", 3, 3, 53.97, 'T', "120000"},
      {"SA", 1, 1, 139.00, 'T', "120000"}, {"RE", -1, -1, -14.95, 'T', "400100"}, {"FR", 0, 0, 12.50, 'T', "120000"},
      {"PA", 0, 0, -100.00, ' ', "100000"}, {"CM", 0, 0, 0, ' ', "      "},      {"MD", 0, 0, 5.00, 'T', "120000"},
      {"AD", 0, 0, -5.00, ' ', "120000"},  {"MC", 0, 0, -2.00, 'T', "400700"}, {"ST", 0, 0, 3.10, 'E', "120000"},
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(want[k].type);
    EXPECT_EQ(lines[k].LineType, want[k].type);
    EXPECT_DOUBLE_EQ(lines[k].QuantityOrdered, want[k].ordered);
    EXPECT_DOUBLE_EQ(lines[k].QuantityShipped, want[k].shipped);
    EXPECT_NEAR(lines[k].Amount, want[k].amount, 1e-9);
    EXPECT_EQ(lines[k].TaxFlag, want[k].flag);
    EXPECT_EQ(lines[k].Account1, want[k].account1);
  }
  EXPECT_EQ(lines[9].Account2, "400900") << "a negative adjustment has its accounts exchanged";
  EXPECT_EQ(runtime::TrimRight(lines[3].SerialNumber), "DM-24101");
  EXPECT_EQ(runtime::TrimRight(lines[5].Description), "FREIGHT");
  EXPECT_EQ(runtime::TrimRight(lines[7].Description), "THANK YOU FOR YOUR ORDER");
  // Key 2 for the five item lines, units pending for the stocked ones, the
  // meter's unit on the invoice.
  int item_keys = 0;
  for (const std::string& k : KeysOf(Details(dir_), 2)) item_keys += k.substr(20) == "001040";
  EXPECT_EQ(item_keys, 5);
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending, hammer_pending + 1);
  EXPECT_FLOAT_EQ(Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending, 1);
  EXPECT_FLOAT_EQ(Item(dir_, "PELEMETER-DMM      ").UnitsPending, meter_pending + 1);
  EXPECT_EQ(SerialStatus(dir_, "DM-24101"), 'C');

  // Opened again: the state tax line goes; the first line's quantity goes
  // to 3, the service call is deleted; List Lines then shows ten lines.
  const std::string open = ToSITask("E") + kToProcessOptions + "E001040{Enter}{Enter}{Enter}";
  const std::string edit = "{F7}1{Enter}" + E(4) + "3{Enter}" + E(6);
  const std::string remove = "{F8}2{Enter}Y{Enter}";
  Hta(open + edit + remove + "{F5}");
  const std::string listed = ScreenWords(Screen());
  EXPECT_EQ(listed.find("SERVICE-CALL"), std::string::npos) << snapshots_;
  EXPECT_NE(listed.find("1 SA HDWHAMMER-16OZ 1 EACH 3.00 3.00 14.95"), std::string::npos) << listed;
  EXPECT_NE(listed.find("10 MC GOODWILL"), std::string::npos) << listed;
  const auto after = LinesOf(dir_, "001040");
  ASSERT_EQ(after.size(), 10u);
  EXPECT_NEAR(after[0].Amount, 44.85, 1e-9);
  for (const auto& l : after) EXPECT_NE(l.LineType, "ST") << "the tax lines are written again by the save";
  const auto deleted = LinesOf(dir_, "001040", 'V');
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].LineType, "SS");
  EXPECT_EQ(deleted[0].Flag, 'V');
  item_keys = 0;
  for (const std::string& k : KeysOf(Details(dir_), 2)) item_keys += k.substr(20) == "001040";
  EXPECT_EQ(item_keys, 4);
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWHAMMER-16OZ    ").UnitsPending, hammer_pending + 2);
  EXPECT_FLOAT_EQ(Item(dir_, "SHDWSERVICE-CALL   ").UnitsPending, 0);
  EXPECT_EQ(SerialStatus(dir_, "DM-24101"), 'C');
}

// Bad input at the line prompts: the message (or the warning) and the same
// prompt again, and nothing written.
TEST_F(SILinesE2E, BadInputAtEachLinePromptIsAskedAgainAndNothingIsWritten) {
  const std::size_t details = KeysOf(Details(dir_), 1).size();
  const std::string hammer = ItemRecord(dir_, "PHDWHAMMER-16OZ    ");
  struct Case {
    const char* what;
    std::string keys;
    const char* shown;  // screen words, or "" for none
    const char* cursor;  // where the prompt asks again
  } const cases[] = {
      {"an unknown type restarts the line", "ZZ{Enter}", "", "cursor 10,3 "},
      {"a non-saleable component item", "SS{Enter}HDWINSTALL-LABOR{Enter}",
       "This Item is a non-saleable component item. It cannot be invoiced.", ""},
      {"a specific-unit item on a return", "RE{Enter}ELEMETER-DMM{Enter}",
       "Items kept by specific unit cannot be returned on this invoice.", ""},
      {"a negative quantity ordered", "SN{Enter}W{Enter}{Enter}1{Enter}{Enter}-3{Enter}", "", "cursor 10,36 "},
      {"a quantity above the available balance", "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}50{Enter}{Enter}",
       "QUANTITY EXCEEDS AVAILABLE BALANCE CURRENT BALANCE IS 14.00", ""},
      {"the balance message then the same quantity shipped again",
       "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}1{Enter}{Enter}50{Enter}{Enter}{Enter}", "", "cursor 10,50 "},
      {"a negative price", "SN{Enter}W{Enter}{Enter}1{Enter}{Enter}3{Enter}{Enter}-1{Enter}", "", "cursor 10,62 "},
      {"a discount of 100 percent", "SN{Enter}W{Enter}{Enter}1{Enter}{Enter}3{Enter}{Enter}2{Enter}100{Enter}", "",
       "cursor 10,75 "},
      {"a negative payment", "PA{Enter}{Enter}{Enter}-5{Enter}", "", "cursor 10,64 "},
      {"a product code without a distribution record", "SA{Enter}HDWHAMMER-16OZ{Enter}{Enter}7{Enter}{Enter}", "",
       "cursor 10,25 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hta(kToLines + c.keys);
    const std::string screen = Screen();
    if (*c.shown != '\0') {
      EXPECT_NE(ScreenWords(screen).find(c.shown), std::string::npos) << screen;
    }
    if (*c.cursor != '\0') {
      EXPECT_NE(screen.find(c.cursor), std::string::npos) << screen;
    }
  }
  EXPECT_EQ(KeysOf(Details(dir_), 1).size(), details) << "no line was written";
  EXPECT_EQ(ItemRecord(dir_, "PHDWHAMMER-16OZ    "), hammer);
}

}  // namespace
