// The line screen of invoice entry on demo company 01, driven from the main
// menu: lines of every kind added, edited, deleted and listed, bad input at
// the line prompts, and the program killed at the writes of its lines.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "invoicing/si_records.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/apkill/writer_kill.h"
#include "tests/sientry/sientry_roads.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"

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
      {"Escape at the freight text leaves the line", "FR{Enter}{Esc}", "", "cursor 10,3 "},
      {"a non-saleable component item", "SS{Enter}HDWINSTALL-LABOR{Enter}",
       "This Item is a non-saleable component item. It cannot be invoiced.", ""},
      {"a specific-unit item on a return", "RE{Enter}ELEMETER-DMM{Enter}",
       "Items kept by specific unit cannot be returned on this invoice.", ""},
      {"a serial unit already on an invoice", "SA{Enter}ELEMETER-DMM{Enter}{Enter}1{Enter}{Enter}{Down}{Down}{Enter}",
       "This serial number has already been sold.", ""},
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
  EXPECT_EQ(SerialStatus(dir_, "DM-24103"), 'C');

  // Nails may be sold below zero on hand: 50 of 5 are taken.
  Hta(kToLines + "SA{Enter}HDWNAILS-1LB{Enter}{Enter}1{Enter}{Enter}50{Enter}" + E(7));
  EXPECT_EQ(ScreenWords(Screen()).find("QUANTITY EXCEEDS"), std::string::npos) << snapshots_;
  EXPECT_FLOAT_EQ(Item(dir_, "PHDWNAILS-1LB      ").UnitsPending, 50);
}

// ---- Killed at the writes of its lines ---------------------------------------------------

using Files = std::map<std::string, std::string>;

// The posting journal's writes among `writes` from `from` on (1-based
// places): each line's posting starts with one.
std::vector<std::size_t> PostingStarts(const std::vector<suite_test::TracedWrite>& writes, std::size_t from) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < writes.size(); ++i) {
    if (writes[i].path.ends_with("SIENT07.J01") && writes[i].call.find("write") != std::string::npos) out.push_back(i + 1);
  }
  return out;
}

class SILinesKilled : public SILinesE2E {
 protected:
  const std::vector<std::pair<std::string, std::string>> env_ = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  // Invoice entry opened for Edit and left at the number: what the user
  // does after a stop (it finishes a stopped posting first).
  const std::string again_ = ToSITask("E") + kToProcessOptions + "E{Esc}{F10}{F10}";

  // Installation `from` copied, `keys` run on it and then `again_`: the
  // files of company 01.
  Files Run(const fs::path& from, const std::string& keys, const fs::path& copy) {
    apkill_test::CopyInstallation(from, copy);
    EXPECT_EQ(suite_test::RunHta(copy, {}, keys, env_).status, 0);
    EXPECT_EQ(suite_test::RunHta(copy, {}, again_, env_).status, 0);
    return apkill_test::FilesOf(copy / "CO01");
  }

  // The session `roads.back()` killed at writes spread over its line
  // postings (from the write after `from` on), then `again_`: the files are
  // those of the uninterrupted road that stops after the postings done or
  // begun before the kill (roads[k] stops after k postings).
  void KillAndCompare(const fs::path& base, const std::vector<std::string>& roads,
                      const std::function<std::size_t(const std::vector<suite_test::TracedWrite>&)>& from) {
    std::vector<Files> want;
    for (std::size_t k = 0; k < roads.size(); ++k) want.push_back(Run(base, roads[k], dir_ / "want"));
    const fs::path once = dir_ / "once";
    apkill_test::CopyInstallation(base, once);
    const suite_test::TracedRun clean = suite_test::RunHtaTraced(once, {}, roads.back(), env_, once / "CO01");
    ASSERT_EQ(clean.run.status, 0) << clean.run.errors;
    const std::size_t first = from(clean.writes);
    const std::vector<std::size_t> starts = PostingStarts(clean.writes, first);
    ASSERT_EQ(starts.size(), roads.size() - 1) << "one journal write for each line posted";
    const std::vector<suite_test::TracedWrite> tail(clean.writes.begin() + static_cast<std::ptrdiff_t>(first),
                                                    clean.writes.end());
    std::size_t tried = 0;
    for (const std::size_t point : suite_test::KillPoints(tail, 24)) {
      const std::size_t at = first + point;
      const fs::path copy = dir_ / "kill";
      apkill_test::CopyInstallation(base, copy);
      const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, roads.back(), env_, copy / "CO01", at);
      ASSERT_TRUE(killed.killed) << at;
      EXPECT_EQ(suite_test::RunHta(copy, {}, again_, env_).status, 0);
      std::size_t begun = 0;
      while (begun < starts.size() && starts[begun] < at) ++begun;
      EXPECT_EQ(apkill_test::FirstDifference(want[begun], apkill_test::FilesOf(copy / "CO01")), "")
          << "killed at write " << at << " (" << clean.writes[at - 1].Kind() << "), " << begun << " postings begun";
      ++tried;
    }
    std::printf("kill test: %zu writes, %zu kill points\n", clean.writes.size(), tried);
    fs::remove_all(dir_ / "kill");
    fs::remove_all(dir_ / "want");
  }

  fs::path Base() {
    const fs::path base = dir_ / "base";
    fs::create_directories(base);
    for (const char* part : {"CO01", "CO02", "sys", "bin", "tmp", "hta.cfg"}) {
      if (fs::exists(dir_ / part)) {
        fs::copy(dir_ / part, base / part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      }
    }
    return base;
  }
};

// Lines added: a stocked sale (key 2, units pending), a serialized sale
// (its unit to "C"), a payment.
TEST_F(SILinesKilled, KilledWhileLinesAreAddedAndRunAgainEveryLineIsPostedOnce) {
  suite_test::EditKeyedRecord(dir_ / "CO01/AR/ARCOMP.D01", "AR", [](std::string& r) {
    invoicing::AROptions o = invoicing::DecodeAROptions(r);
    o.AutomaticNumbers = 'N';
    r = invoicing::EncodeAROptions(o);
  });
  const fs::path base = Base();
  const std::string header = kToAdd + "005000{Enter}ACME{Enter}WEST{Enter}" + kHeaderByLists;
  const std::string leave = "{F10}{F10}{F10}";
  const std::vector<std::string> roads = {header + leave, header + kHammers + leave, header + kHammers + kMeter + leave,
                                          header + kHammers + kMeter + kPayment + leave};
  // Kill points from the write after the accepted header's rewrite on.
  KillAndCompare(base, roads, [](const std::vector<suite_test::TracedWrite>& writes) {
    std::size_t header_writes = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      if (writes[i].path.ends_with("SIINV.D01") && ++header_writes == 2) return i + 1;
    }
    return writes.size();
  });
}

// Lines edited and deleted: the sale's quantity changed (its detail and
// units pending), the serialized sale deleted (its detail flagged "V" under
// a "V" key, key 2 gone, units pending and its unit back).
TEST_F(SILinesKilled, KilledWhileLinesAreEditedAndDeletedAndRunAgainEachChangeIsPostedOnce) {
  suite_test::EditKeyedRecord(dir_ / "CO01/AR/ARCOMP.D01", "AR", [](std::string& r) {
    invoicing::AROptions o = invoicing::DecodeAROptions(r);
    o.AutomaticNumbers = 'N';
    r = invoicing::EncodeAROptions(o);
  });
  ASSERT_EQ(Hta(kToAdd + "005000{Enter}ACME{Enter}WEST{Enter}" + kHeaderByLists + kHammers + kMeter + kPayment +
                "{F10}{F10}{F10}"),
            0)
      << stderr_;
  ASSERT_EQ(LinesOf(dir_, "005000").size(), 3u);
  const fs::path base = Base();
  const std::string open = ToSITask("E") + kToProcessOptions + "E005000{Enter}{Enter}{Enter}";
  const std::string edit = "{F7}1{Enter}" + E(4) + "3{Enter}" + E(6);
  const std::string remove = "{F8}2{Enter}Y{Enter}";
  const std::string leave = "{F10}{Esc}{F10}{F10}";  // the line screen, then the number field
  const std::vector<std::string> roads = {open + leave, open + edit + leave, open + edit + remove + leave};
  KillAndCompare(base, roads, [](const std::vector<suite_test::TracedWrite>&) { return std::size_t{0}; });
}

}  // namespace
