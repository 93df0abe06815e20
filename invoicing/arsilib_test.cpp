/*
 * Checks the receivables and invoicing helpers against worked values: first as plain functions
 * (rounding, terms dates, codes, menus), then on real keyed files with scripted keys, and last on
 * a printer page. The tests mostly walk a table of cases. ARFilesTest creates and opens three
 * empty files and points the slot numbers of its SIState at them, so a test adds just the records
 * it needs. Where one test runs several key scripts, the console is shut down between two Start
 * calls.
 */
#include "invoicing/arsilib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "invoicing/arsilib_switch.h"
#include "invoicing/sicommon.h"
#include "platform/keyfile/catalogue.h"
#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/report_test_util.h"
#include "runtime/screen_test_util.h"

namespace invoicing {
namespace {

std::int16_t Day(int y, int m, int d) { return *runtime::CivilToDayNumber({y, m, d}); }

// ---- Rounding ----------------------------------------------------------------------------

TEST(SIRounding, BothRulesRoundHalvesAwayFromZeroAndDifferOnTheBinaryHalf) {
  // 1.005 is the one row where the two rules part. 2.675 also lies just under its half in binary,
  // but 2.675 * 100 comes out as exactly 267.5 in double arithmetic, and both rules must give
  // 2.68. 2.125 and 0.125 are exact in binary and test a true half.
  struct Case {
    double x;
    std::int16_t n;
    double round;     // ROUND: the whole part from the printed digits
    double round_to;  // RoundTo: the binary value
  } cases[] = {
      // 1.005 is 1.00499999999999989... in binary: its printed digits round
      // up, its binary value down.
      {1.005, 2, 1.01, 1.00},
      {2.675, 2, 2.68, 2.68},
      {2.125, 2, 2.13, 2.13},
      {-2.125, 2, -2.13, -2.13},
      {12.3449, 2, 12.34, 12.34},
      {0.125, 2, 0.13, 0.13},
      {-0.5, 0, -1, -1},
      // Far beyond the digits a number prints without an exponent.
      {1e20, 2, 1e20, 1e20},
      {-3.5e18, 0, -3.5e18, -3.5e18},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ROUND(c.x, c.n), c.round) << c.x << " to " << c.n;
    EXPECT_DOUBLE_EQ(RoundTo(c.x, c.n), c.round_to) << c.x << " to " << c.n;
  }
  // -0.0 compares equal to 0.0, so only the sign bit shows whether a tiny negative amount leaves a
  // zero that would print with a minus.
  EXPECT_FALSE(std::signbit(ROUND(-0.001, 2)));
}

TEST(SIRounding, ChargeRateTextCutsTwoPlaces) {
  EXPECT_EQ(ChargeRateText(1.5F), "      1.50");
  EXPECT_EQ(ChargeRateText(18.0F), "     18.00");
  EXPECT_EQ(ChargeRateText(0.0F), "      0.00");
  EXPECT_EQ(ChargeRateText(-2.0F), "      0.00");
}

// ---- Dates of a terms code -------------------------------------------------------------------

TEST(SITermsDates, FebruaryAndTheNextMonthFollowTheCalendar) {
  using namespace std::chrono;
  // Each January 15 is moved one month on with day 30 asked for, which February never has, so the
  // result must be its last day: 1951 gives the 28th, 1952 and 2000 the 29th.
  for (int y = 1950; y <= 2038; ++y) {
    std::int16_t d = Day(y, 1, 15);
    ASSERT_TRUE(SetDayOfMonth(d, 30, true)) << y;
    const year_month_day_last feb{year(y) / February / last};
    EXPECT_EQ(runtime::DayNumberToCivil(d), (runtime::CivilDate{y, 2, static_cast<int>(unsigned(feb.day()))})) << y;
  }
  // Day 0 keeps the day of the date passed in. December 31 must also carry into the next year.
  std::int16_t december = Day(1999, 12, 31);
  ASSERT_TRUE(SetDayOfMonth(december, 0, true));
  EXPECT_EQ(runtime::DayNumberToCivil(december), (runtime::CivilDate{2000, 1, 31}));
  std::int16_t january = Day(2001, 1, 31);
  ASSERT_TRUE(SetDayOfMonth(january, 0, true)) << "the 31st kept into February ends at its last day";
  EXPECT_EQ(runtime::DayNumberToCivil(january), (runtime::CivilDate{2001, 2, 28}));
}

// In each row the first date is the next such day after the base. The second date shares its month
// when its day comes later (10 and 29 in 2024) and falls one month after it when the days are
// equal (15 and 15 give January 15 and February 15).
TEST(SITermsDates, TheTwoDatesOfATermsCode) {
  struct Case {
    runtime::CivilDate base;
    TermsDays days;
    bool ok;
    runtime::CivilDate first, second;
  } cases[] = {
      // Discount by the 10th, due by the 30th: both in the next month, the
      // due date on the last of February.
      {{1995, 1, 25}, {10, false, 30, false}, true, {1995, 2, 10}, {1995, 2, 28}},
      // Before the 10th: the discount date is this month's.
      {{1995, 1, 5}, {10, false, 30, false}, true, {1995, 1, 10}, {1995, 1, 30}},
      {{2024, 1, 20}, {10, true, 29, true}, true, {2024, 2, 10}, {2024, 2, 29}},
      {{1996, 12, 20}, {15, true, 15, true}, true, {1997, 1, 15}, {1997, 2, 15}},
  };
  for (const Case& c : cases) {
    std::int16_t first = 0, second = 0;
    const std::int16_t base = *runtime::CivilToDayNumber(c.base);
    EXPECT_EQ(TermsDates(base, c.days, first, second), c.ok);
    EXPECT_EQ(runtime::DayNumberToCivil(first), c.first) << c.base.month << "/" << c.base.day;
    EXPECT_EQ(runtime::DayNumberToCivil(second), c.second) << c.base.month << "/" << c.base.day;
  }
  // One bad day voids both dates, even where the other day alone would do. The rows cover a day of
  // 31, a negative day, and 0 in either place.
  const TermsDays invalid[] = {{31, false, 5, false}, {-1, false, 5, false}, {5, false, 0, false},
                               {0, true, 5, false},   {0, false, 0, true}};
  for (const TermsDays& t : invalid) {
    std::int16_t first = 1, second = 1;
    EXPECT_FALSE(TermsDates(Day(1995, 1, 25), t, first, second)) << t.first_day << "/" << t.second_day;
    EXPECT_EQ(first, kNoDate);
    EXPECT_EQ(second, kNoDate);
  }
}

// ---- Codes and tables --------------------------------------------------------------------------

TEST(SICodes, CodeInListTakesWholePiecesOnly) {
  // With a width of 2 the list reads SA, SS, RE. AS does occur in the text, at offset 1, but only
  // offsets that are multiples of the width count.
  EXPECT_TRUE(CodeInList("SS", 2, "SASSRE"));
  EXPECT_FALSE(CodeInList("AS", 2, "SASSRE")) << "a code across two pieces is no piece";
  EXPECT_FALSE(CodeInList("SA", 2, "SASSR")) << "a list of broken pieces";
  EXPECT_FALSE(CodeInList("SA", 0, ""));
}

TEST(SICodes, TaskTableWithAndWithoutPointOfSaleAndImport) {
  const std::vector<std::int16_t> plain = BuildTaskTable(false, false);
  ASSERT_EQ(plain.size(), 23u);
  EXPECT_EQ(plain, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, -1}));
  const std::vector<std::int16_t> both = BuildTaskTable(true, true);
  // Index 13 turns from 0 into 8, the task the menu gives the import item; index 5 turns from 6
  // into 7 and index 22 from -1 into 6.
  EXPECT_EQ(both[5], 7);
  EXPECT_EQ(both[13], 8);
  EXPECT_EQ(both[22], 6);
}

// Bit 1 stands for ST, 2 for CO and 4 for CI, so 5 = 1 + 4 names state and city. The last two
// names are joined by "and" without a comma, and each list ends in a blank because the tail
// follows directly.
TEST(SICodes, MissingSalesTaxRecordsAreNamedInOrder) {
  const std::string tail = "tax codes have not been set up in the G/L Accounts Distribution File in A/R.\r\r"
                           "Use the Maintain G/L Accounts Dist File program on the A/R Maintenance Menu to add them.";
  const struct {
    int mask;
    const char* list;
  } cases[] = {{1, "ST (State) "},
               {2, "CO (County) "},
               {4, "CI (City) "},
               {3, "ST (State) and CO (County) "},
               {6, "CO (County) and CI (City) "},
               {5, "ST (State) and CI (City) "},
               {7, "ST (State) CO (County) and CI (City) "}};
  for (const auto& c : cases) EXPECT_EQ(MissingSalesTaxText(c.mask), "The " + std::string(c.list) + tail) << c.mask;
}

// ---- The menus ------------------------------------------------------------------------------

TEST(SIMenu, InvoicingMenuTenItemsOrElevenWithTheReportWriter) {
  for (const bool qryx : {false, true}) {
    const ARMenu menu = BuildARMenu(ARModule::kInvoicing, {false, false, qryx});
    ASSERT_EQ(menu.items.size(), qryx ? 11u : 10u);
    const std::string spec = ARMenuSpec("{   *0}02Y010310101208002@@", menu);
    // From the "}": the bottom row at 13-14, the item count at 19-20 (the
    // "@@" of the template), then the hot keys and the title.
    EXPECT_EQ(spec.substr(19, 2), "08") << "bottom row";
    EXPECT_EQ(spec.substr(25, 2), qryx ? "11" : "10");
    EXPECT_EQ(spec.substr(27), std::string(qryx ? "ZOQIEVPRBA1" : "ZOQIEVPRBA") +
                                                    "<< Invoicing Program Selections >");
    for (const std::string& item : menu.items) EXPECT_EQ(item.substr(item.size() - 6), " <100>") << item;
  }
}

TEST(SIMenu, ReceivablesMenuWithEveryOptionalItem) {
  // The three options add one item to each group, which makes 7 + 8 + 8 = 23 items against 20
  // without them. Item 14 lies past the 7 of group 1, so it is task 14 - 7 = 7 of group 2; item 23
  // lies past 15 and is task 8 of group 3.
  const ARMenuOptions all{true, true, true};
  const ARMenu menu = BuildARMenu(ARModule::kReceivables, all);
  ASSERT_EQ(menu.items.size(), 23u);
  const std::string spec = ARMenuSpec("{   *0}02Y010310101208002@@", menu);
  EXPECT_EQ(spec.substr(19, 2), "14");
  EXPECT_EQ(spec.substr(25, 2), "23");
  struct Case {
    int item;
    const char* title;
    int group, task;
    const char* program;
  } cases[] = {
      {6, "File Setup for Point of Sale", 1, 6, "ARKEEP1.RTM"},
      {7, "Maintain A/R Options", 1, 7, "ARKEEP2.RTM"},
      {15, "Import From Additional Modules", 2, 8, "IMPORT.RTM"},
      {14, "Close Current Period", 2, 7, "ARDUTY.RTM"},
      {23, "Run QRYX Stored Procedures", 3, 8, "ARSUMS.RTM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AREntryTitle(menu.items[static_cast<std::size_t>(c.item - 1)]), c.title);
    const ARChoice choice = ChoiceOfItem(ARModule::kReceivables, menu, all, c.item);
    EXPECT_EQ(choice.group, c.group) << c.item;
    EXPECT_EQ(choice.task, c.task) << c.item;
    EXPECT_EQ(choice.program, c.program) << c.item;
  }
  // Without point of sale the options entry is item 6, task 6.
  const ARMenuOptions none{};
  const ARMenu plain = BuildARMenu(ARModule::kReceivables, none);
  EXPECT_EQ(plain.items.size(), 20u);
  EXPECT_EQ(ChoiceOfItem(ARModule::kReceivables, plain, none, 6).program, "ARKEEP2.RTM");
}

TEST(SIMenu, StayInTheProgramOrChain) {
  const ARMenuOptions options{};
  const ARMenu menu = BuildARMenu(ARModule::kInvoicing, options);
  struct Case {
    int item;
    std::int16_t status;
    const char* group_task;
    const char* program;
    bool stays;
  } cases[] = {
      {6, 0, "0204", "SIDUTY2.RTM", true},    // V - Post Invoices: the driver starts its program
      {3, 0, "0201", "SIDUTY2.RTM", true},    // Q - Query Customer Accounts
      {5, 0, "0203", "SIDUTY1.RTM", true},    // E - Enter Invoices again
      {7, 0, "0301", "SISUMS.RTM", false},    // P - Print Invoices: another group
      {1, 0, "0101", "SIKEEP.RTM", false},
      {6, 62, "0204", "SIDUTY2.RTM", false},  // after an error: always chain
  };
  for (const Case& c : cases) {
    const ARChoice choice = ChoiceOfItem(ARModule::kInvoicing, menu, options, c.item);
    char written[5];
    std::snprintf(written, sizeof written, "%02d%02d", choice.group, choice.task);
    EXPECT_EQ(std::string(written), c.group_task) << c.item;
    EXPECT_EQ(choice.program, c.program) << c.item;
    // Group 2, task 3 is what ran before. Items 6 and 3 belong to SIDUTY2.RTM and still stay,
    // since for invoicing the group decides and not the program name; item 6 with status 62 shows
    // that an error overrides that.
    EXPECT_EQ(ChoiceStays(ARModule::kInvoicing, 2, 3, choice, c.status), c.stays) << c.item;
  }
  // A/R group 1: another maintenance task chains, the same one stays.
  const ARMenu ar = BuildARMenu(ARModule::kReceivables, options);
  EXPECT_FALSE(ChoiceStays(ARModule::kReceivables, 1, 1, ChoiceOfItem(ARModule::kReceivables, ar, options, 2), 0));
  EXPECT_TRUE(ChoiceStays(ARModule::kReceivables, 1, 2, ChoiceOfItem(ARModule::kReceivables, ar, options, 2), 0));
}

// ---- On real files ---------------------------------------------------------------------------

class ARFilesTest : public runtime::testing::ScreenTest {
 protected:
  // The order matters: the base class sets up first, the installation then maps drive C to the
  // test's directory, and the files must exist before OpenNamedFile opens the slots filled in
  // here. A slot name beginning with C:\AR thus reaches the AR directory under dir_.
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "AR"}) std::filesystem::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AR/AR01DIST.D01"), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AR/AR01TRAN.D01"), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AR/AR01SHIP.D01"), keyfile::Status::kDone);
    rt.Files.slots[1] = {"C:\\AR\\AR01DIST.D01", "Distribution", 6};
    rt.Files.slots[2] = {"C:\\AR\\AR01TRAN.D01", "Transactions", 6};
    rt.Files.slots[3] = {"C:\\AR\\AR01SHIP.D01", "Ship-to addresses", 6};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    si.slot.Distribution = 1;
    si.slot.Transactions = 2;
    si.slot.ShipTo = 3;
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }
  // RecordAdd takes its slot, key and record from the file table, so all of them are set before
  // the call. A failing ASSERT here ends only this helper; the calling test goes on with the
  // failure recorded.
  void Add(int slot, const std::string& key, const std::string& record) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
    s.SlotKeyNumber = 1;
    s.SlotKey = key;
    s.SlotRecord = record;
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0) << key;
  }
  // key needs three characters, two for the transaction type and one for the product code: "SA1"
  // is type SA, product 1, and "ST " has a blank product code.
  void AddDistribution(const std::string& key, const std::string& first, const std::string& second) {
    Distribution d;
    d.TransactionType = key.substr(0, 2);
    d.ProductCode = key[2];
    d.Account1 = first;
    d.Account2 = second;
    Add(1, d.Key(), EncodeDistribution(d));
  }
  // rest is split after its second character: "010001" gives KeyRest "01" and Number "0001". The
  // customer and the invoice take six characters each in front of it, which makes the first key
  // the history test expects.
  void AddTransaction(const std::string& customer, const std::string& invoice, const std::string& rest,
                      std::int16_t sequence, double amount, const std::string& reference, char flag) {
    ARTransaction t;
    t.CustomerId = customer;
    t.InvoiceNumber = invoice;
    t.KeyRest = rest.substr(0, 2);
    t.Number = rest.substr(2);
    t.Sequence = sequence;
    t.Amount = amount;
    t.Reference = reference;
    t.Flag = flag;
    Add(2, t.Key1(), EncodeARTransaction(t));
  }
  SIState si{rt};
};

TEST_F(ARFilesTest, SalesTaxDistributionPerSetOfMissingRecords) {
  // Each case adds the records it has; the check says which are missing.
  struct Case {
    const char* have;  // of "SCI": ST, CO, CI
    bool ok;
  } cases[] = {{"SCI", true}, {"SC", false}, {"I", false}, {"", false}};
  int run = 0;
  for (const Case& c : cases) {
    // The file is built anew for each case, since records of the case before would hide a missing
    // one. It is closed before its data file and its key file are removed.
    runtime::CloseFiles(rt);
    std::filesystem::remove(dir_ / "AR/AR01DIST.D01");
    std::filesystem::remove(dir_ / "AR/AR01DIST.K01");
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AR/AR01DIST.D01"), keyfile::Status::kDone);
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
    const std::string have = c.have;
    if (have.find('S') != std::string::npos) AddDistribution("ST ", "400100", "200100");
    if (have.find('C') != std::string::npos) AddDistribution("CO ", "400200", "200200");
    if (have.find('I') != std::string::npos) AddDistribution("CI ", "400300", "200300");
    AddDistribution("SA1", "500000", "100000");
    if (run++ > 0) console::shutdown();
    Start("\r");
    si.SalesTaxAccounts = {};
    rt.MessageText.clear();
    EXPECT_EQ(CheckSalesTaxDistribution(si), c.ok) << c.have;
    if (c.ok) {
      // The first index is the tax record in the order ST, CO, CI, the second its account: [1][0]
      // is the first account of CO, [2][1] the second of CI.
      EXPECT_EQ(si.SalesTaxAccounts[1][0], "400200");
      EXPECT_EQ(si.SalesTaxAccounts[2][1], "200300");
      EXPECT_EQ(rt.MessageText, "");
    } else {
      const int mask = (have.find('S') == std::string::npos ? 1 : 0) | (have.find('C') == std::string::npos ? 2 : 0) |
                       (have.find('I') == std::string::npos ? 4 : 0);
      EXPECT_EQ(rt.MessageText, MissingSalesTaxText(mask)) << c.have;
    }
  }
}

TEST_F(ARFilesTest, InvoiceHistoryCountsTheTransactionsOfOneInvoice) {
  // Amounts round one by one before they are summed: 100.00 - 40.01 - 10.00 = 49.99, while the raw
  // sum 49.999 would round to 50.00. The highest sequence number, 3, is on the second record, so
  // latest has to be a maximum and not the last one read.
  AddTransaction("ACME  ", "001040", "010001", 1, 100.004, "INVOICE", ' ');
  AddTransaction("ACME  ", "001040", "020001", 3, -40.005, "~FORCED~", 'C');
  AddTransaction("ACME  ", "001040", "030002", 2, -10.0, "~UNFORCED~", 'C');
  // These two follow the wanted records in key order, so a walk that misses the change of invoice
  // or customer would add 999.00 and a sequence of 9.
  AddTransaction("ACME  ", "001041", "010001", 9, 999.0, "OTHER", ' ');  // another invoice
  AddTransaction("ACMF  ", "001040", "010001", 9, 999.0, "OTHER", ' ');  // another customer
  InvoiceHistoryRecord h;
  h.invoice_number = "001040";
  h.customer_id = "ACME";
  h.generation = "01";
  h.slot = 2;
  rt.Files.FileSlot = 1;
  const double total = InvoiceHistory(si, h);
  EXPECT_DOUBLE_EQ(total, 100.0 - 40.01 - 10.0);
  EXPECT_EQ(si.RecordFoundFlag, -1);
  EXPECT_EQ(h.latest, 3);
  EXPECT_EQ(h.other_count, 1);
  EXPECT_EQ(h.c_count, 2);
  EXPECT_DOUBLE_EQ(h.c_amount, -50.01);
  EXPECT_EQ(h.current_count, 2) << "the two of generation 0001";
  EXPECT_EQ(h.forced_count, 1);
  EXPECT_EQ(h.unforced_count, 1);
  EXPECT_DOUBLE_EQ(h.forced_amount, -50.01);
  EXPECT_EQ(h.first_key, "ACME  001040010001");
  EXPECT_EQ(rt.Files.FileSlot, 1) << "the caller's slot is kept";

  // h is reused with its counts still filled, so zeros show that the call clears them itself.
  h.invoice_number = "009999";
  EXPECT_DOUBLE_EQ(InvoiceHistory(si, h), 0.0);
  EXPECT_EQ(si.RecordFoundFlag, 0);
  EXPECT_EQ(h.c_count + h.other_count, 0);
}

TEST_F(ARFilesTest, ProductCodeFromTheKeyboardOrTheDistributionList) {
  AddDistribution("SA1", "120000", "400100");
  AddDistribution("SA2", "120000", "400200");
  AddDistribution("SS1", "120000", "400400");
  si.CurrentTransactionType = "SA";
  const struct {
    const char* keys;
    std::int16_t key_code;
    const char* code;
  } cases[] = {
      {"a{Enter}1{Enter}", 0, "1"},          // a lower-case letter is refused, the field asked again
      {"{F2}{Down}{Enter}", 0, "2"},  // the second code of the sales lines
      {"{F2}{Esc}{Enter}", 0, "9"},          // a list left: the previous value back
      {"{F10}", 3, "9"},                     // leaving stores nothing
  };
  int run = 0;
  for (const auto& c : cases) {
    if (run++ > 0) console::shutdown();
    Start(c.keys);
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] = "[M0101]PRODUCT CODE:[H]<A{20}011501>";
    rt.ScreenOption = 0;
    // The value 9 goes into both the field and the state, so a run that stores nothing ends with 9
    // and not with a blank.
    rt.FieldText = "9";
    si.CurrentProductCode = "9";
    EnterProductCode(si);
    EXPECT_EQ(rt.InputKeyCode, c.key_code) << c.keys;
    EXPECT_EQ(si.CurrentProductCode, c.code) << c.keys;
  }
}

TEST_F(ARFilesTest, ShipToIdFromTheKeyboardOrTheCustomersList) {
  // The customer has an address under its own ID, which comes before WEST in the list. That gives
  // the refusal case a record that exists and makes one step down reach WEST.
  for (const char* id : {"ACME", "WEST"}) {
    ShipTo s;
    s.CustomerId = "ACME";
    s.ShipToId = id;
    s.Name = std::string("ACME ") + id;
    Add(3, s.Key(), EncodeShipTo(s));
  }
  si.CurrentCustomerId = "ACME";
  const struct {
    const char* keys;
    bool allow_own;
    const char* id;
    const char* message;
  } cases[] = {
      {"WEST{Enter}", false, "WEST  ", ""},
      // The customer's own ID refused where it may not be the ship-to ID.
      {"ACME{Enter}{Enter}WEST{Enter}", false, "WEST  ", "The Shipping ID cannot be the same as the Customer ID."},
      {"ACME{Enter}", true, "ACME  ", ""},
      {"{F2}{Down}{Enter}", false, "WEST  ", ""},  // the second of ACME's list
      {"{Enter}{Esc}WEST{Enter}", false, "WEST  ", ""},  // empty: the list; left: asked again
  };
  int run = 0;
  for (const auto& c : cases) {
    if (run++ > 0) console::shutdown();
    Start(c.keys);
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] = "[M0101]SHIP-TO ID:[H]<A{20}011306>";
    rt.ScreenOption = 0;
    rt.FieldText.clear();
    rt.MessageText.clear();
    si.CurrentShipToId.clear();
    EnterShipToId(si, c.allow_own);
    EXPECT_EQ(rt.InputKeyCode, 0) << c.keys;
    EXPECT_EQ(si.CurrentShipToId, c.id) << c.keys;
    EXPECT_EQ(rt.MessageText, c.message) << c.keys;
  }
}

}  // namespace
}  // namespace invoicing

namespace invoicing {
namespace {

class ARReportTest : public runtime::testing::ReportTest {};

TEST_F(ARReportTest, APrinterPageIsFullItsLimitBeforeItsLength) {
  Settings("", runtime::testing::kTwentyLinePrinterTable);
  Start("1{Enter}");
  runtime::ReportStart(rt, 3, "1");
  ASSERT_EQ(rt.InputKeyCode, 0);
  SIState si(rt);
  // The printer table in use has pages of twenty lines, and a page is full once line + limit
  // reaches 20: 14 + 6 does, 13 + 6 stops at 19. With a limit of 0 the line alone must reach 20.
  const struct {
    std::int16_t line;
    int limit;
    bool full;
  } cases[] = {{14, 6, true}, {13, 6, false}, {19, 0, false}, {20, 0, true}};
  for (const auto& c : cases) {
    std::int16_t line = c.line;
    EXPECT_EQ(PageFullCheck(si, line, c.limit), c.full) << c.line << " less " << c.limit;
    EXPECT_EQ(line, c.full ? 1 : c.line) << "a new page starts at its first line";
  }
  runtime::ReportPrintLine(rt, "end");
  runtime::ReportTrailer(rt, 0);
}

}  // namespace
}  // namespace invoicing
