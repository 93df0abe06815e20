/*
 * Tests the printed check form at two levels: the words, number and payee routines are called
 * directly, while masks, control forms and stub lines are printed into a spool file that is then
 * searched as text. CheckFormTest opens the report, fills in the run numbers, runs one print
 * routine and closes the report before the spool is read. Its form object outlives the printing,
 * so counters and totals can be compared afterwards along with the check file's records. Print
 * routines are passed as plain function pointers, so invoices and results travel through static
 * and global variables, which the tests reset before use.
 */
#include "payables/apchkprn_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "payables/apchkprn.h"
#include "runtime/dates.h"
#include "runtime/report_output.h"
#include "runtime/value_codec.h"
#include "shared/ap_files_test_util.h"

namespace payables {
namespace {

// An independent English spelling of a whole number, recursive on the
// place values, each word led by a blank as the check prints them.
std::string Spell(long long n) {
  // Indexed by the value itself, so n must not be negative. The empty first entry only keeps the
  // index equal to the number.
  static const char* const kSmall[] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",    "SIX",
                                       "SEVEN",   "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
                                       "FOURTEEN", "FIFTEEN", "SIXTEEN",  "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
  static const char* const kDecades[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY",
                                         "NINETY"};
  // Zero gives no word, so a round number ends without a stray one: 1000 becomes " ONE THOUSAND".
  // An amount under one dollar therefore needs its ZERO from the caller.
  if (n == 0) return "";
  if (n < 20) return std::string(" ") + kSmall[n];
  if (n < 100) return std::string(" ") + kDecades[n / 10] + Spell(n % 10);
  if (n < 1000) return Spell(n / 100) + " HUNDRED" + Spell(n % 100);
  static const struct {
    long long size;
    const char* name;
  } kScales[] = {{1000000000LL, " BILLION"}, {1000000LL, " MILLION"}, {1000LL, " THOUSAND"}};
  // The largest scale has to be tried first; starting with thousands would turn 1000000 into " ONE
  // THOUSAND THOUSAND". Both quotient and remainder are spelled recursively: 20013 gives
  // Spell(20), " THOUSAND", Spell(13).
  for (const auto& s : kScales) {
    if (n >= s.size) return Spell(n / s.size) + s.name + Spell(n % s.size);
  }
  return "";
}

std::string Expected(double amount) {
  // Rounded rather than truncated, because an amount times 100 can fall just below the whole cent
  // in binary floating point. Dollars and cents are then split in whole numbers.
  const long long cents = std::llround(amount * 100);
  const long long whole = cents / 100;
  std::string c = std::to_string(cents % 100);
  if (c.size() < 2) c.insert(0, "0");
  return (whole == 0 ? std::string(" ZERO") : Spell(whole)) + " &  " + c + "/100 DOLLARS ****";
}

TEST(AmountInWords, SpelledAsAnIndependentSpellerDoes) {
  // Chosen for the branches of the spelling: no whole dollars, teens, tens with and without units,
  // hundreds with and without a remainder, empty places inside a number (20013.40) and cents that
  // need a leading zero.
  const double kAmounts[] = {0.01, 1.00, 15.50, 100.00, 1000000.00, 21.21, 9999999.99,  // the face's largest
                             0.00, 215.07, 1234.56, 110.00, 1000.10, 20013.40};
  for (double amount : kAmounts) {
    const AmountWords w = AmountInWords(amount);
    // Line 2 is right-aligned; a split leaves its blank at the end of line 1.
    const std::string tail = w.line2.substr(w.line2.find_first_not_of(' '));
    EXPECT_EQ(w.line1.empty() ? " " + tail : w.line1 + tail, Expected(amount)) << amount;
    EXPECT_EQ(w.line2.size(), 77u) << amount;
  }
}

TEST(AmountInWords, ShortWordsStandRightAlignedOnTheSecondLine) {
  const AmountWords w = AmountInWords(1234.56);
  EXPECT_EQ(w.line1, "");
  const std::string words = " ONE THOUSAND TWO HUNDRED THIRTY FOUR &  56/100 DOLLARS ****";
  // The words take 60 characters here, leaving 17 blanks in front.
  EXPECT_EQ(w.line2, std::string(77 - words.size(), ' ') + words);
}

TEST(AmountInWords, LongWordsSplitAtABlankKeepingAboutSeventyOnTheSecondLine) {
  const AmountWords w = AmountInWords(9999999.99);
  const std::string words = Expected(9999999.99);
  // Guards the checks below, which make sense only for words that need a split; this amount takes
  // 95 characters.
  ASSERT_GT(words.size(), 76u);
  EXPECT_FALSE(w.line1.empty());
  EXPECT_EQ(w.line1.back(), ' ') << "line 1 ends with the blank it was cut at";
  const std::string tail = w.line2.substr(w.line2.find_first_not_of(' '));
  EXPECT_LE(tail.size(), 71u);
  EXPECT_GE(tail.size(), 60u);
  EXPECT_EQ(w.line1 + tail, words);
}

TEST(CheckNumbers, NextNumberWrapsAfterTheLargest) {
  EXPECT_EQ(NextCheckNumber(1), 2);
  EXPECT_EQ(NextCheckNumber(99999998), 99999999);
  EXPECT_EQ(NextCheckNumber(99999999), 1);
}

TEST(PayeeLines, SeparateAndJoinedForms) {
  const std::array<std::string, 4> address = {"9 Mill Road", "", "Peoria, IL", "61602"};
  const auto separate = PayeeLines("Delta Paper Products     ", address, false);
  EXPECT_EQ(separate[1], "Delta Paper Products");
  EXPECT_EQ(separate[2], "9 Mill Road");
  EXPECT_EQ(separate[3], "Peoria, IL");
  EXPECT_EQ(separate[4], "61602");
  EXPECT_EQ(separate[5], "");
  const auto joined = PayeeLines("Delta Paper Products", address, true);
  EXPECT_EQ(joined[3], "Peoria, IL  61602");
  EXPECT_EQ(joined[4], "");
}

// A form printed to a single-sheet printer's spool file, with the check
// file of the AP test company.
class CheckFormTest : public shared::testing::ApFilesTest {
 protected:
  // Runs one print routine between the opening and closing of a report and returns the spooled
  // text. The parameter is a function pointer, so a lambda passed here cannot capture anything.
  std::string PrintOnSingleSheets(void (*print)(runtime::RunTimeShareBlock&, const shared::FieldTable&,
                                                CheckForm&)) {
    // Written before Start so that the printer table is in place when the report opens. The codes
    // 27 and 64 are ESC and @, which the mask test looks for in the spool.
    runtime::testing::WriteFile(dir_ / "SYS/PRINTTAB.CFG", "printer.1.single_sheet = yes\nprinter.1.init = 27 64\n");
    Start("{Enter}");
    runtime::ReportStart(rt, 5, "1");
    EXPECT_EQ(rt.InputKeyCode, 0);
    form.formats = StandardCheckFormats(false);
    form.single_sheet = true;
    form.check_number = 100;
    form.check_date = 9000;
    // Differs from the form's default of 1, so a record written with a fixed cash code would be
    // noticed.
    form.cash_code = 2;
    form.ap_accounts[1] = 200000;
    form.generation = "01";
    print(rt, table, form);
    // The report is closed and the console shut down before the spool is read, so that the text is
    // complete, including the last sheet's eject.
    runtime::ReportTrailer(rt, 25);
    console::shutdown();
    std::string spool;
    // Keeps the text of the last file visited, which is enough for a single report; with no spool
    // file the result is empty and the searches for text fail.
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "SYS/SPOOL")) {
      spool = runtime::testing::ReadFile(e.path());
    }
    return spool;
  }
  CheckForm form;
};

TEST_F(CheckFormTest, AMaskUsesANumberAndRecordsItVoidForTheRunsCashAccount) {
  const std::string spool = PrintOnSingleSheets(PrintMask);
  EXPECT_EQ(form.check_number, 101);
  EXPECT_EQ(form.faces_printed, 1);
  // Each sheet starts with the printer's set-up and ends with its eject.
  EXPECT_EQ(spool.rfind("\x1b@", 0), 0u);
  // The search starts at 2 to step over the set-up found at the very start.
  EXPECT_NE(spool.find("\x1b@", 2), std::string::npos) << "the sheet's own set-up";
  EXPECT_EQ(spool.back(), '\f');
  EXPECT_NE(spool.find("00000100"), std::string::npos);
  EXPECT_NE(spool.find("TOTAL= $9,999,999.99"), std::string::npos);

  // The key is the number as eight digits followed by six blanks, so the void record is found
  // under no vendor. A result of 0 means an exact match.
  ASSERT_EQ(Search(kCheckSlot, 2, "00000100" + shared::testing::Pad("", 6)), 0);
  runtime::RecordRead(rt);
  const std::string& r = rt.Files.slots[kCheckSlot].SlotRecord;
  EXPECT_EQ(shared::GetField(table, 7, shared::dtl::kStatus, r), "D");
  EXPECT_EQ(shared::GetField(table, 7, shared::dtl::kCashCode, r), "2") << "not cash account 1";
  EXPECT_EQ(shared::GetField(table, 7, shared::dtl::kAPAccount, r), "200000");
  EXPECT_EQ(runtime::CVD(shared::GetField(table, 7, shared::dtl::kAmount, r)), 0.0);
  // A void record has to block its number like a payment does, or a later check could be printed
  // with it.
  EXPECT_TRUE(CheckNumberUsed(rt, 2, 100)) << "the mask's number is taken";
}

TEST_F(CheckFormTest, ControlFormOnBlankPaperRecordsNothing) {
  const std::string spool = PrintOnSingleSheets([](runtime::RunTimeShareBlock& r, const shared::FieldTable& t,
                                                   CheckForm& f) {
    // The printed count is one higher than this, 5 for 4 faces.
    f.faces_printed = 4;
    f.run.paid = 1234.56;
    PrintControlForm(r, t, f, true);
  });
  EXPECT_NE(spool.find("** Number Of Checks Written = 5"), std::string::npos) << spool;
  EXPECT_NE(spool.find("Total Amount=      $1,234.56"), std::string::npos) << spool;
  EXPECT_NE(spool.find("ONE THOUSAND TWO HUNDRED THIRTY FOUR &  56/100 DOLLARS ****"), std::string::npos);
  EXPECT_EQ(CountActiveDetail(rt, table, kCheckSlot), 0);
  // Looks for the number directly, so a void record would be found even if the count above passed
  // over it.
  EXPECT_NE(Search(kCheckSlot, 2, "00000100"), 0) << "no record on blank paper";
}

// An invoice of 500.00 with credits applied under two key dates (100 and
// 25, the second with a 0.50 discount share) and a third date whose credits
// cancel out, paid in full: its open amount as the detail scan sums it
// (625.00).
class StubLineTest : public CheckFormTest {
 protected:
  std::int16_t Day(const char* text) { return *runtime::DateFromText(text); }
  void AddCredit(std::int32_t link, const char* date, double amount, double share) {
    Line l{"V1", "INV-1", link, '5', 'A', "CM-1", Day(date), amount, "200000", '1', share, "01"};
    // The key is the invoice's position followed by the date, so credits of one invoice and one
    // date lie together and can be summed as a group.
    Add(7, runtime::MKL(link) + shared::DateKey(runtime::MKI(Day(date))), DetailRecord(l));
  }
  void SetUp() override {
    CheckFormTest::SetUp();
    invoice.position = AddInvoice("V1", '1', "INV-1");
    std::string& r = invoice.record;
    // A copy: the fields set below change only the record handed to PrintStubLine, while the
    // credits are found in the file through the invoice's position.
    r = rt.Files.slots[6].SlotRecord;
    shared::SetField(table, 6, shared::inv::kDate, runtime::MKI(Day("03/01/26")), r);
    shared::SetField(table, 6, shared::inv::kType, "1", r);
    shared::SetField(table, 6, shared::inv::kFirstAmount, runtime::MKD(500), r);
    // 500 plus the credits of 100 and 25; the two of 40 cancel.
    shared::SetField(table, 6, shared::inv::kAmountToPay, runtime::MKD(625), r);
    shared::SetField(table, 6, shared::inv::kAPCode, "1", r);
    shared::SetField(table, 6, shared::inv::kCashCode, "2", r);
    AddCredit(invoice.position, "03/02/26", 100, 0);
    AddCredit(invoice.position, "03/05/26", 25, 0.5);
    AddCredit(invoice.position, "03/07/26", 40, 0);
    AddCredit(invoice.position, "03/07/26", -40, 0);
  }
  StubInvoice invoice;
};

int g_continued = 0;
// Takes the place of the run's continuation: it counts the call and puts the counter back to the
// first stub line, as starting a new form would. It prints no void face and moves no records.
void CountContinuation(runtime::RunTimeShareBlock&, const shared::FieldTable&, CheckForm& f) {
  ++g_continued;
  f.c = kFirstStubLine;
}

TEST_F(StubLineTest, CreditsPrintOneLinePerKeyDateAndTheRecordTakesTheirShares) {
  // Static, because a lambda without captures can still reach it; set anew for the current
  // fixture's invoice on the next line.
  static StubInvoice* current = nullptr;
  current = &invoice;
  g_continued = 0;
  const std::string spool = PrintOnSingleSheets([](runtime::RunTimeShareBlock& r, const shared::FieldTable& t,
                                                   CheckForm& f) {
    f.c = kFirstStubLine;
    PrintStubLine(r, t, f, *current, CountContinuation);
  });
  EXPECT_EQ(g_continued, 0);
  EXPECT_EQ(form.c, kFirstStubLine + 3) << "the invoice and two credit lines";
  // The three nets add up to the amount paid: 500.50 + 100.00 + 24.50 = 625.00. The first line's
  // net thus makes up for the 0.50 discount shown on the second credit line.
  EXPECT_NE(spool.find("INV-1            03/01     500.00     0.00     500.50"), std::string::npos) << spool;
  EXPECT_NE(spool.find("                 03/01     100.00     0.00     100.00"), std::string::npos) << spool;
  EXPECT_NE(spool.find("                 03/01      25.00     0.50      24.50"), std::string::npos) << spool;
  EXPECT_EQ(spool.find("40.00"), std::string::npos) << "credits that cancel out print nothing";
  EXPECT_EQ(form.check.invoices, 1);
  EXPECT_DOUBLE_EQ(form.check.paid, 625);
  ASSERT_EQ(Search(kCheckSlot, 1, shared::testing::Pad("V1", 6) + shared::testing::Pad("INV-1", 23)), 0);
  runtime::RecordRead(rt);
  const std::string& rec = rt.Files.slots[kCheckSlot].SlotRecord;
  // Payments are stored with the opposite sign, so they offset the invoice when the detail is
  // summed.
  EXPECT_DOUBLE_EQ(runtime::CVD(shared::GetField(table, 7, shared::dtl::kAmount, rec)), -625);
  EXPECT_DOUBLE_EQ(runtime::CVD(shared::GetField(table, 7, shared::dtl::kDiscount, rec)), 0.5)
      << "a full payment records the credits' discount shares";
  EXPECT_EQ(shared::GetField(table, 7, shared::dtl::kCashCode, rec), "2");
}

TEST_F(StubLineTest, AnInvoiceWhoseCreditLinesWouldPassTheStubStartsTheNextCheck) {
  static StubInvoice* current = nullptr;
  current = &invoice;
  g_continued = 0;
  PrintOnSingleSheets([](runtime::RunTimeShareBlock& r, const shared::FieldTable& t, CheckForm& f) {
    // The invoice and its two credit groups need three lines. The whole need has to be known
    // before the first line prints, because the check moves on ahead of the invoice.
    f.c = 13;  // room for one line and one credit line, not two
    PrintStubLine(r, t, f, *current, CountContinuation);
  });
  EXPECT_EQ(g_continued, 1);
}

// The stub's last lines: an invoice that needs two lines (a number longer
// than 16 characters, or a comment shown on the stub) may start up to line
// 13, one line up to line 14; later the check goes on to the next number.
struct StubRoomCase {
  const char* number;
  const char* comment;
  bool comments_on_stub;
  int c;           // the stub line the invoice starts on
  bool continued;  // the check went on to the next number first
  int lines;       // lines the invoice printed
};
// Each limit is tried from both sides: 14 and 15 for one line, 13 and 14 for two.
const StubRoomCase kStubRoomCases[] = {
    {"SHORT-1", "", true, 14, false, 1},
    {"SHORT-1", "", true, 15, true, 1},
    {"SHORT-1", "SECOND DELIVERY", true, 13, false, 2},
    {"SHORT-1", "SECOND DELIVERY", true, 14, true, 2},
    {"SHORT-1", "SECOND DELIVERY", false, 14, false, 1},  // comments not on the stub
    {"NUMBER-OF-21-CHARACTER", "", false, 13, false, 2},
    {"NUMBER-OF-21-CHARACTER", "", false, 14, true, 2},
};
std::vector<std::pair<int, int>> g_stub_room;  // continuations, c after the invoice

// The invoice has no credits, so only its number and comment decide how many lines it takes.
class StubRoomTest : public CheckFormTest {
 protected:
  void SetUp() override {
    CheckFormTest::SetUp();
    invoice.position = AddInvoice("V2", '1', "SHORT-1");
    std::string& r = invoice.record;
    r = rt.Files.slots[6].SlotRecord;
    shared::SetField(table, 6, shared::inv::kType, "1", r);
    shared::SetField(table, 6, shared::inv::kFirstAmount, runtime::MKD(80), r);
    shared::SetField(table, 6, shared::inv::kAmountToPay, runtime::MKD(80), r);
    shared::SetField(table, 6, shared::inv::kAPCode, "1", r);
    shared::SetField(table, 6, shared::inv::kCashCode, "2", r);
  }
  StubInvoice invoice;
};

TEST_F(StubRoomTest, AnInvoiceOfTwoLinesNeedsOneLineMoreRoom) {
  static StubInvoice* current = nullptr;
  current = &invoice;
  g_stub_room.clear();
  PrintOnSingleSheets([](runtime::RunTimeShareBlock& r, const shared::FieldTable& t, CheckForm& f) {
    for (const StubRoomCase& k : kStubRoomCases) {
      // A fresh copy for each case, so no number or comment is left over from the case before.
      StubInvoice inv = *current;
      shared::SetField(t, 6, shared::inv::kNumber, shared::testing::Pad(k.number, 23), inv.record);
      shared::SetField(t, 6, shared::inv::kComment, shared::testing::Pad(k.comment, 25), inv.record);
      f.comments_on_stub = k.comments_on_stub;
      f.c = k.c;
      // Reset per case, so that the value stored below tells whether this invoice caused a
      // continuation.
      g_continued = 0;
      PrintStubLine(r, t, f, inv, CountContinuation);
      g_stub_room.emplace_back(g_continued, f.c);
    }
  });
  // Stops the test before the loop pairs results with cases by index.
  ASSERT_EQ(g_stub_room.size(), std::size(kStubRoomCases));
  for (std::size_t i = 0; i < g_stub_room.size(); ++i) {
    const StubRoomCase& k = kStubRoomCases[i];
    EXPECT_EQ(g_stub_room[i].first, k.continued ? 1 : 0) << k.number << " at " << k.c;
    EXPECT_EQ(g_stub_room[i].second, (k.continued ? kFirstStubLine : k.c) + k.lines) << k.number << " at " << k.c;
  }
}

}  // namespace
}  // namespace payables
