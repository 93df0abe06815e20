// The inventory update from MENU.RTM on the demo company 01: order 1003's
// waiting paper posted by itself, then every order (1005's waiting hammers
// on a cancelled order).
//
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_records.h"
#include "runtime/dates.h"
#include "runtime/other_program_test_util.h"
#include "shared/in_records.h"
#include "tests/poupdate/update_keys.h"
#include "tests/support/golden.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;

using poupdate_test::ToUpdate;

class POUpdateE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }

  // Every record of `file` under key `k`, by key (keys repeat for copies).
  std::multimap<std::string, std::string> Records(const fs::path& file, int k) {
    std::multimap<std::string, std::string> out;
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open(file.string(), {}, &f), keyfile::Status::kDone) << file;
    if (f == nullptr) return out;
    keyfile::Entry e{k, "", 0};
    for (keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
         st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(f, &e)) {
      std::string record;
      EXPECT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
      out.emplace(e.key, record);
    }
    keyfile::Close(f);
    return out;
  }
  fs::path PO(const char* name) const { return dir_ / "CO01/PO" / name; }
  fs::path IN(const char* name) const { return dir_ / "CO01/IN" / name; }

  shared::ItemMaster Item(const std::string& key) {
    auto items = Records(IN("IN01MST.D01"), 1);
    std::string padded = key;
    padded.resize(shared::kItemKeyLength, ' ');
    const auto it = items.find(padded);
    EXPECT_NE(it, items.end()) << key;
    return it == items.end() ? shared::ItemMaster{} : shared::DecodeItemMaster(it->second);
  }
  // The lines of order `order` under key 2 as "state:item received/posted".
  std::vector<purchasing::POLine> Lines(const std::string& order) {
    std::vector<purchasing::POLine> out;
    for (const auto& [key, record] : Records(PO("POLINE.D01"), 2)) {
      if (key.substr(1, 6) == purchasing::PONumber(order)) out.push_back(purchasing::DecodePOLine(record));
    }
    return out;
  }
  std::vector<shared::InventoryTransaction> Receipts() {
    std::vector<shared::InventoryTransaction> out;
    for (const auto& [key, record] : Records(IN("IN01TRAN.D01"), 1)) {
      const shared::InventoryTransaction t = shared::DecodeTransaction(record);
      if (t.Code == "RCP" && t.Date == runtime::DateFromText("03/15/26")) out.push_back(t);
    }
    return out;
  }
};

TEST_F(POUpdateE2E, OneOrderPostsItsPaperAtTheAverageCostAndTheLineIsOpenAgain) {
  const shared::ItemMaster before = Item("PPAPCOPY-PAPER");
  // A session that ends at the question (Escape, then F10s) posts nothing.
  Hta(ToUpdate() + "S1003{Enter}");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find("to Inventory for Purchase Order #1003."),
            std::string::npos)
      << snapshots_;
  EXPECT_EQ(Item("PPAPCOPY-PAPER").QuantityOnHand(), before.QuantityOnHand());

  ASSERT_EQ(Hta(ToUpdate() + "S1003{Enter}{Enter}{F10}"), 0) << stderr_;

  // 3 cases of 12 reams at 45.00 a case: 36 reams at 3.75.
  const shared::ItemMaster paper = Item("PPAPCOPY-PAPER");
  EXPECT_EQ(paper.QuantityOnHand(), before.QuantityOnHand() + 36);
  EXPECT_DOUBLE_EQ(paper.CurrentCost, 3.75);
  EXPECT_DOUBLE_EQ(paper.Valuation, before.Valuation + 135);
  EXPECT_EQ(paper.UnitsOnOrder, before.UnitsOnOrder - 36);
  EXPECT_EQ(paper.LastCost, 3.75);

  const std::vector<shared::InventoryTransaction> rcp = Receipts();
  ASSERT_EQ(rcp.size(), 1U);
  EXPECT_EQ(rcp[0].ItemNumber.substr(0, 10), "COPY-PAPER");
  EXPECT_EQ(rcp[0].Quantity, 36);
  EXPECT_EQ(rcp[0].UnitCost, 3.75);

  std::string states;
  for (const purchasing::POLine& l : Lines("1003")) states += l.State;
  EXPECT_EQ(states, "OOP") << "the paper open again, the envelopes as they were, one history copy";
  for (const purchasing::POLine& l : Lines("1003")) {
    if (l.Item.rfind("PPAPCOPY", 0) == 0) {
      EXPECT_EQ(l.QuantityPosted, 3) << l.State;
    }
  }
  // 1005's hammers still wait: only 1003 was asked for.
  EXPECT_EQ(Item("PHDWHAMMER-16OZ").QuantityOnHand(), 14);
}

TEST_F(POUpdateE2E, AllOrdersPostEveryWaitingLineOnceAndTheCancelledOrdersLineGoes) {
  ASSERT_EQ(Hta(ToUpdate() + "A{Enter}A{Enter}{F10}"), 0) << stderr_;
  EXPECT_EQ(Receipts().size(), 2U) << "the second run finds nothing waiting";
  EXPECT_EQ(Item("PHDWHAMMER-16OZ").QuantityOnHand(), 16);
  EXPECT_EQ(Item("PHDWHAMMER-16OZ").UnitsOnOrder, 6);
  std::string states;
  for (const purchasing::POLine& l : Lines("1005")) states += l.State;
  EXPECT_EQ(states, "PZZ") << "no key leads to the posted line; its copy stays";
  for (const auto& [key, record] : Records(PO("POLINE.D01"), 2)) EXPECT_NE(key[0], 'I') << key;
}

// Another terminal holding a file open as its task does, for the refusals
// of the update beside other programs.
class Holder {
 public:
  explicit Holder(const fs::path& file)
      : program_(runtime::Installation{}, [file](runtime::RunTimeShareBlock&) {
          keyfile::File* f = nullptr;
          return keyfile::Open(file.string(), {}, &f) == keyfile::Status::kDone;
        }) {}

 private:
  runtime::testing::OtherProgram program_;
};

// Another terminal in PO entry or receipts shares the PO options: one order
// is still posted, but every order needs them alone and is refused with
// "090" before anything is posted; once the other terminal leaves, it runs.
TEST_F(POUpdateE2E, TheRunForAllOrdersWaitsForOtherTerminalsToLeaveThePOOptions) {
  {
    const Holder other(PO("POCOMP.D01"));
    Hta(ToUpdate() + "A");
    EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM"))
                  .find("The Purchase Order options file is in use by another program."),
              std::string::npos)
        << snapshots_;
    EXPECT_TRUE(Receipts().empty());
    EXPECT_EQ(Item("PHDWHAMMER-16OZ").QuantityOnHand(), 14);

    ASSERT_EQ(Hta(ToUpdate() + "S1003{Enter}{Enter}{F10}"), 0) << stderr_;
    ASSERT_EQ(Receipts().size(), 1U) << "one order relies on its header's in-use check";
  }
  ASSERT_EQ(Hta(ToUpdate() + "A{Enter}{F10}"), 0) << stderr_;
  EXPECT_EQ(Receipts().size(), 2U);
  EXPECT_EQ(Item("PHDWHAMMER-16OZ").QuantityOnHand(), 16);
}

// A terminal holding the inventory options (in receipts, or at the
// inventory options form) keeps the update out altogether: "092".
TEST_F(POUpdateE2E, TheUpdateIsRefusedWhileAnotherTerminalHoldsTheInventoryOptions) {
  const Holder other(IN("INCOMP.D01"));
  const std::string to_update = ToUpdate();
  Hta(to_update.substr(0, to_update.size() - std::string("{Esc}").size()));
  EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM"))
                .find("The Inventory options file is in use by another program."),
            std::string::npos)
      << snapshots_;
  EXPECT_TRUE(Receipts().empty());
}

// The control report to the disk file UPDT: 1003's paper and 55 more
// single cases of it received on the order, then 1005's hammers, so the
// report turns a page inside an order and starts another order.
TEST_F(POUpdateE2E, TheControlReportListsEveryPostedLineByOrderAcrossPages) {
  const std::vector<purchasing::POLine> lines = Lines("1003");
  purchasing::POLine paper;
  for (const purchasing::POLine& l : lines) {
    if (l.Item.rfind("PPAPCOPY", 0) == 0 && l.State == purchasing::line_state::kReceived) paper = l;
  }
  ASSERT_EQ(paper.State, purchasing::line_state::kReceived);
  paper.QuantityOrdered = paper.QuantityReceived = 1;
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(PO("POLINE.D01").string(), {}, &f), keyfile::Status::kDone);
  for (int i = 0; i < 55; ++i) {
    std::uint32_t at = 0;
    ASSERT_EQ(keyfile::AddRecord(f, purchasing::EncodePOLine(paper), 1, paper.Key1(), &at), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::AddKey(f, {2, paper.Key2(), at}), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::AddKey(f, {3, paper.Key3(), at}), keyfile::Status::kDone);
  }
  keyfile::Close(f);

  const std::string to_update = ToUpdate();
  ASSERT_EQ(Hta(to_update.substr(0, to_update.size() - std::string("{Esc}").size()) +
                "D{Enter}UPDT{Enter}A{Enter}{F10}"),
            0)
      << stderr_;
  EXPECT_EQ(Receipts().size(), 57U);
  const fs::path report = dir_ / "sys/POUPDT.$01";  // where the frame puts its disk reports
  ASSERT_TRUE(fs::exists(report)) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("poupdate") / "update_report.txt", suite_test::ReadWholeFile(report));
}

// A control report to the screen shows what each run posted before the
// menu comes back over it: the one-order run of 1003 waits with the paper's
// line on show, and the run of all orders after it with the hammers of the
// cancelled 1005.
TEST_F(POUpdateE2E, AReportToTheScreenShowsEachRunsLinesBeforeTheMenu) {
  const std::string to_update = ToUpdate();
  const std::string on_screen = to_update.substr(0, to_update.size() - std::string("{Esc}").size()) + "S{Enter}";
  Hta(on_screen + "S1003{Enter}{Enter}");
  std::string shown = suite_test::ScreenWords(FirstWait("PODUTY1.RTM"));
  EXPECT_NE(shown.find("PPAPCOPY-PAPER Copy paper, letter 36.00 3.75"), std::string::npos) << snapshots_;
  EXPECT_EQ(shown.find("SELECT ITEMS TO POST"), std::string::npos) << snapshots_;

  Hta(on_screen + "A{Enter}");
  shown = suite_test::ScreenWords(FirstWait("PODUTY1.RTM"));
  EXPECT_NE(shown.find("PHDWHAMMER-16OZ Claw hammer 16 oz 2.00"), std::string::npos) << snapshots_;
  EXPECT_EQ(shown.find("SELECT ITEMS TO POST"), std::string::npos) << snapshots_;
  EXPECT_EQ(Receipts().size(), 2U);
}

}  // namespace
