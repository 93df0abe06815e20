/*
 * Checks how typed G/L account numbers are turned into full ones, keyed, looked up and picked.
 * Conversion and key building are plain value tables that need no files. Lookup and selection run
 * through the GLTest fixture, whose Chart() adds postable accounts mixed with headings and another
 * kind, so each test can tell a found account from a usable one. Tests that show a list script the
 * keys with Start() first and read the outcome from the return value, LastKey and InputKeyCode.
 */
#include "shared/aplib_glaccount.h"

#include <gtest/gtest.h>

#include "shared/ap_files_test_util.h"

namespace shared {
namespace {

using testing::Pad;

// The result and the by-reference variable are checked apart because they differ on failure: 1010
// under '5' returns -1 but stays 1010. On success both hold the new number: 101 becomes 10100
// under '5', and 1010 becomes 101000 under '6'. With a blank option, 7 passes through unchanged.
TEST(ConvertGLAccount, MakesTypedAccountsTheCompanysLength) {
  const struct {
    char option;
    std::int32_t typed, result, variable_after;
  } cases[] = {
      {'5', 101, 10100, 10100},    {'5', 999, 99900, 99900},     {'5', 1010, -1, 1010},
      {'5', 10100, 10100, 10100},  {'5', 99999, 99999, 99999},   {'5', 0, -1, 0},
      {'5', 100000, -1, 100000},   {'6', 1010, 101000, 101000},  {'6', 10100, -1, 10100},
      {'6', 101000, 101000, 101000}, {'6', 999, -1, 999},        {'6', 1000000, -1, 1000000},
      {' ', 7, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.option) + " " + std::to_string(c.typed));
    // Conversion may overwrite its argument, so it gets a copy and the table stays constant.
    std::int32_t account = c.typed;
    EXPECT_EQ(ConvertGLAccount(GLSettings{true, c.option}, account), c.result);
    EXPECT_EQ(account, c.variable_after);
  }
}

TEST(GLAccountKey, RightSixCharactersOfTheDecimalText) {
  EXPECT_EQ(GLAccountKey(10100), " 10100");
  EXPECT_EQ(GLAccountKey(101000), "101000");
  // Zero gives an all-blank key, not a blank-padded "0".
  EXPECT_EQ(GLAccountKey(0), "      ");
}

class GLTest : public testing::ApFilesTest {
 protected:
  // In key order the postable accounts are 10100, 10200, 20100 and 50100; the selection tests
  // count Down keys against this order.
  void Chart() {
    AddAccount(" 10000", "1 ", "ASSETS");  // a heading
    AddAccount(" 10100", "2 ", "Cash in Bank");
    AddAccount(" 10200", "2 ", "Petty Cash");
    AddAccount(" 20000", "1 ", "LIABILITIES");
    AddAccount(" 20100", "2 ", "Accounts Payable");
    AddAccount(" 30000", "3 ", "Retained Earnings");  // another non-postable kind
    AddAccount(" 50100", "2 ", "Purchases");
  }
  GLSettings gl{true, '5'};
};

TEST_F(GLTest, AccountIsValidOnlyWhenFoundAsPostable) {
  Chart();
  // Any slot the lookup switched to and did not restore would show up as a value other than 6.
  rt.Files.FileSlot = 6;
  const struct {
    std::int32_t account;
    std::int16_t valid;
  } cases[] = {
      {10100, -1}, {50100, -1},  // postable
      {10000, 0},  {30000, 0},   // heading, other kind
      {10150, 0},  {99999, 0},   // unknown: between accounts, after the last
      {1010, 0},   {0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    EXPECT_EQ(GLAccountExists(rt, gl, c.account), c.valid);
    EXPECT_EQ(rt.Files.FileSlot, 6) << "the caller's slot is kept";
  }
  // 99999 was refused above, so accepting it here depends on the ledger flag alone.
  EXPECT_EQ(GLAccountExists(rt, GLSettings{false, '5'}, 99999), -1) << "no ledger: every account goes";
}

TEST_F(GLTest, EmptyOrUnreadableChartAcceptsNoAccount) {
  EXPECT_EQ(GLAccountExists(rt, gl, 10100), 0) << "empty chart";
  // With its files closed the lookup must still answer 0, not stop with an error.
  runtime::CloseFiles(rt);
  EXPECT_EQ(GLAccountExists(rt, gl, 10100), 0) << "chart not open";
}

// Two Downs from 10100 pass 10200 and reach 20100, stepping over the heading 20000. A third
// reaches 50100, which shows that 30000 is passed over too.
TEST_F(GLTest, SelectGLAccountListsOnlyPostableAccounts) {
  Chart();
  const struct {
    const char* keys;
    std::int32_t chosen;
  } cases[] = {
      {"{Enter}", 10100},
      {"{Down}{Down}{Enter}", 20100},
      {"{Down}{Down}{Down}{Enter}", 50100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    EXPECT_EQ(SelectGLAccount(rt, gl, 3, 20, 0), c.chosen);
    EXPECT_EQ(rt.InputKeyCode, 0);
    console::shutdown();
  }
  // The list starts at the account typed, and the window lists what is shown.
  Start("");
  // The start account 20000 is itself a heading, so the list opens at 20100. With no keys scripted
  // the list is left, and the caller gets back its own number, not 0.
  EXPECT_EQ(SelectGLAccount(rt, gl, 3, 20, 20000), 20000) << "left: the account passed in";
  EXPECT_EQ(rt.LastKey, 27);
  EXPECT_EQ(rt.InputKeyCode, 2);
  const std::string snap = Snapshots();
  EXPECT_NE(snap.find("20100 - Accounts Payable"), std::string::npos) << snap;
  EXPECT_NE(snap.find("50100 - Purchases"), std::string::npos);
  // Petty Cash is postable, so only the start key can keep it out; the two checks below cover the
  // kind filter.
  EXPECT_EQ(snap.find("Petty Cash"), std::string::npos) << "before the start key";
  EXPECT_EQ(snap.find("Retained"), std::string::npos) << "not postable";
  EXPECT_EQ(snap.find("LIABILITIES"), std::string::npos);
}

TEST_F(GLTest, SelectGLAccountOnAnEmptyChartBacksOut) {
  AddAccount(" 10000", "1 ", "ASSETS");  // headings only
  Start("");
  EXPECT_EQ(SelectGLAccount(rt, gl, 3, 20, 10100), 10100);
  EXPECT_EQ(rt.InputKeyCode, 2);
  EXPECT_NE(Snapshots().find("No selections available."), std::string::npos);
  console::shutdown();
  // The console is already shut down here, so this call has to return before it shows anything.
  EXPECT_EQ(SelectGLAccount(rt, GLSettings{false, '5'}, 3, 20, 12345), 12345) << "no ledger: nothing shown";
}

}  // namespace
}  // namespace shared
