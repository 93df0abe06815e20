/*
 * Checks invoice printing from single numbers and page rows up to whole runs and the box that asks
 * how to print. The first tests call the layout helpers directly. The later ones use a fixture
 * that writes options, formats, messages, customers and invoices to real keyed files, feeds
 * keystrokes to the prompts, and compares the spooled pages, the screens and the stored printed
 * flag with what is expected. The open files, the run-time block and the session state in si are
 * shared by the steps of a test, so a flag or record changed by one run is still changed for the
 * next.
 */
#include "invoicing/siprint2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "invoicing/sifmtbox.h"
#include "invoicing/siprint2_test_util.h"
#include "platform/console/console.h"
#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/other_program_test_util.h"
#include "runtime/record_bytes.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/report_output.h"
#include "runtime/report_test_util.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace invoicing {
namespace {

// The result is one character longer than the width, because the sign has a column of its own:
// -1234.5 in width 12 gives 12 characters and then "-", and a positive number ends in a blank.
// With right set to false the sign column comes first. Rounding carries 0.125 to 0.13.
// 999999999.99 just fills 12 columns, so 1000000000 with two decimals needs 13 and yields the
// overflow text instead of a shortened amount.
TEST(SIPrintNumbers, FormatNumber) {
  struct Case {
    double value;
    int width, decimals;
    bool right, guide;
    std::string out;
  } cases[] = {
      {-1234.5, 12, 2, true, false, "     1234.50-"},
      {5, 11, 0, true, false, "          5 "},
      {0.125, 12, 2, true, false, "        0.13 "},
      {999999999.99, 12, 2, true, false, "999999999.99 "},
      {1000000000, 12, 2, true, false, "*OVERFLOW*"},
      // A large negative amount is too wide as well; it must not lose its
      // leading digits.
      {-1000000000, 12, 2, true, false, "*OVERFLOW*"},
      {-999999999.99, 12, 2, true, false, "999999999.99-"},
      {-3, 11, 0, false, false, "-          3"},
      {0, 11, 2, true, false, "       0.00 "},
      {7, 12, 4, true, false, "      7.0000 "},
      // The guide keeps the digits as they are, cut to the decimals.
      {99999999.994, 11, 2, true, true, "99999999.99 "},
      {99999999.994, 11, 2, true, false, "99999999.99 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals, c.right, c.guide), c.out) << c.value << "/" << c.width;
  }
}

// Rows and columns count from 1, so row 1, column 70 is image[0] from index 69. Text is placed
// whole or left out: start column plus length may reach 80 but not pass it, which is why ten
// characters at column 70 appear and the same ten at column 71 do not.
TEST(SIPrintImage, PlaceTextNeverCutsAndCloseUpRowsLeavesNoGap) {
  PageImage image = BlankImage();
  PlaceText(image, 1, "0123456789", 70);
  EXPECT_EQ(image[0].substr(69), "0123456789 ") << "70 + 10 = 80 fits";
  PlaceText(image, 2, "0123456789", 71);
  PlaceText(image, 0, "x", 1);
  PlaceText(image, 6, "x", 1);
  PlaceText(image, 3, "x", 0);
  // The loop starts at the second row because the first one holds the text that fitted. The texts
  // at row 2, column 71, at row 6 and at column 0 must leave these rows blank.
  for (const std::string& row : std::vector<std::string>(image.begin() + 1, image.end())) {
    EXPECT_EQ(row, std::string(80, ' ')) << "nothing placed";
  }

  struct Case {
    const char* what;
    std::array<const char*, 4> rows;  // rows 2-5 of the block, from column 8
    std::array<const char*, 4> closed;
  } cases[] = {
      {"address line 1 blank, ZIP moves up", {"", "Line 2", "City, ST", "               12345"},
       {"Line 2", "City, ST", "               12345", ""}},
      {"two blank lines", {"", "", "City, ST", "               12345"},
       {"City, ST", "               12345", "", ""}},
      {"a blank between", {"Line 1", "", "City, ST", ""}, {"Line 1", "City, ST", "", ""}},
      {"nothing blank", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
  };
  for (const Case& c : cases) {
    image = BlankImage();
    PlaceText(image, 1, "Name", 8);
    PlaceText(image, 2, "Other side", 47);
    // Row 2 already carries "Other side" at column 47, so a row with an empty address line is not
    // blank across its full width. CloseUpRows has to judge and move just the 25 columns from
    // column 8.
    for (int r = 0; r < 4; ++r) PlaceText(image, r + 2, runtime::PaddedText(c.rows[static_cast<std::size_t>(r)], 25), 8);
    CloseUpRows(image, 2, 5, 8, 25);
    // The name sits in row 1, just above the range 2 to 5 given to CloseUpRows, and must stay
    // where it is even when row 2 is empty.
    EXPECT_EQ(image[0].substr(7, 25), runtime::PaddedText("Name", 25)) << c.what;
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(image[static_cast<std::size_t>(r + 1)].substr(7, 25),
                runtime::PaddedText(c.closed[static_cast<std::size_t>(r)], 25))
          << c.what << " row " << r + 2;
    }
    EXPECT_EQ(image[1].substr(46, 10), "Other side") << "the other block stays";
  }
  // The length 3 is passed explicitly because a string built from the bare literal would end at
  // the null character and lose the "b".
  EXPECT_EQ(BlankNulls(std::string("a\0b", 3)), "a b");
}

// Builds a detail line from an empty record. The amount is passed separately from quantity and
// price, so a caller can create a discount by giving less than shipped times price. The
// description is padded to 160 characters, which the print code breaks into pieces of 40.
InvoiceDetail Line(const char* type, double ordered, double shipped, double price, double amount,
                   std::string text = "Widget") {
  InvoiceDetail d = DecodeInvoiceDetail("");
  d.Number = "000100";
  d.LineType = type;
  d.Item = " WIDGET-1";
  d.Description = runtime::PaddedText(text, 160);
  d.Unit = "EA";
  d.QuantityOrdered = ordered;
  d.QuantityShipped = shipped;
  d.UnitPrice = price;
  d.Amount = amount;
  d.TaxFlag = 'T';
  d.SerialNumber = std::string(25, ' ');
  return d;
}

// With spacing 1 an ordinary line with one description piece counts 3. A second piece (41
// characters), a discount, a backorder or a serial number adds one line, the last three only when
// the format gives them a column. The discount is found from the amounts: 3 x 9.99 = 29.97 against
// 26.97. A backorder is ordered less shipped, 10 - 7 = 3, while 7.005 - 7 = 0.005 is too small to
// count. A comment takes its one piece plus the spacing of 7, giving 8.
TEST(SIPrintLines, TheLineEstimateCountsEveryRowALineNeeds) {
  runtime::RunTimeShareBlock rt;
  SIState si(rt);
  InvoicePrint p(si);
  p.format2 = DecodeFormatRecord2(testing::FormatRecord2('I'));
  p.format2.LineSpacing = 1;
  p.format2.CommentSpacing = 7;
  struct Case {
    const char* what;
    InvoiceDetail line;
    std::int16_t discount_column, backorder_column, serial_column;
    int lines;
  } cases[] = {
      {"one piece, spacing 1", Line("SA", 1, 1, 2, 2), 0, 0, 0, 3},
      {"two pieces", Line("SA", 1, 1, 2, 2, std::string(40, 'a') + "b"), 0, 0, 0, 4},
      {"discount counted only with a discount column", Line("SA", 3, 3, 9.99, 26.97), 0, 0, 0, 3},
      {"discount line", Line("SA", 3, 3, 9.99, 26.97), 20, 0, 0, 4},
      {"backorder line", Line("SA", 10, 7, 1, 7), 0, 10, 0, 4},
      {"backorder under 0.009 is none", Line("SA", 7.005, 7, 1, 7), 0, 10, 0, 3},
      {"comment spacing counted in full", Line("CM", 0, 0, 0, 0, "Note"), 20, 10, 0, 8},
      {"freight has no discount line", Line("FR", 0, 0, 0, 5), 20, 0, 0, 3},
  };
  cases[2].line.SerialNumber = runtime::PaddedText("SN1", 25);  // no serial column: not counted
  cases[3].line.SerialNumber = runtime::PaddedText("SN1", 25);
  cases[3].serial_column = 0;
  for (Case& c : cases) {
    p.format2.DiscountColumn = c.discount_column;
    p.format2.BackorderColumn = c.backorder_column;
    p.format2.SerialColumn = c.serial_column;
    EXPECT_EQ(LineBandLines(p, c.line), c.lines) << c.what;
  }
  // The counterpart to the cases above that carry a serial number without a column: the same
  // number now adds one line to the 3 of a plain line.
  InvoiceDetail serial = Line("SA", 1, 1, 2, 2);
  serial.SerialNumber = runtime::PaddedText("SN1", 25);
  p.format2.SerialColumn = 3;
  EXPECT_EQ(LineBandLines(p, serial), 4) << "a serial line with a serial column";
}

// A small company with its A/R options, customers and current invoices, and
// a printer of 50 lines a page that spools.
class SIPrintTest : public runtime::testing::ReportTest {
 protected:
  // The files must exist before OpenNamedFile can open them, and the slot numbers in si.slot must
  // match the order of the names in files, since later reads and writes go by slot. The options
  // are completed in memory before they are encoded, so that si.Options and the stored record
  // agree at the start of a test.
  void SetUp() override {
    ReportTest::SetUp();
    Settings("", "printer.1.page_length = 50\n");
    std::filesystem::create_directories(dir_ / "data/AR");
    const char* files[] = {"ARCOMP.D01", "AR01CUST.D01", "SIINV.D01", "SIDET.D01"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(keyfile::CreateFromCatalogue(std::filesystem::path(dir_ / "data/AR") / files[i]), keyfile::Status::kDone);
      rt.Files.slots[static_cast<std::size_t>(i + 1)] = {std::string("C:\\AR\\") + files[i], files[i], 6};
    }
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    si.slot.Options = 1;
    si.slot.Customers = 2;
    si.slot.Headers = 3;
    si.slot.Details = 4;
    si.CompanyName = "Demo Company";
    si.CompanyAddress = {"100 Main Street", "Suite 4", "Springfield, IL 62701"};
    si.Options = DecodeAROptions("AR");
    si.Options.Print238 = 'Y';
    si.Options.Print239 = 'Y';
    si.Options.TermsDescriptions = {"Net 30", "Net 10", "2% 10 Net 30", "COD", "Prox 10"};
    si.Options.TermsDays2 = {30, 10, 30, 0, 40};  // code 5: not a day of the month
    si.Options.TermsDays1 = {0, 0, 10, 0, 10};
    Add(1, EncodeAROptions(si.Options), 2);
    // The options file holds several kinds of record side by side, told apart by their first two
    // characters: the options, two format records for each letter, and the messages.
    for (char letter : {'I', 'S', 'C'}) {
      Add(1, testing::FormatRecord1(letter), 2);
      Add(1, testing::FormatRecord2(letter), 2);
    }
    InvoiceMessageRecord m = DecodeMessageRecord("M1");
    m.Lines = {"Thank you for your business.", "", "", "Questions? Call 555-0100."};
    Add(1, EncodeMessageRecord(m), 2);
    // The two customers differ in their print flag, which decides whether a range run includes
    // their invoices.
    for (const auto& [id, flag] : {std::pair{"ACME01", 'Y'}, std::pair{"NOPRNT", 'N'}}) {
      Customer c = DecodeCustomer("");
      c.Id = id;
      c.Name = "Customer " + std::string(id);
      c.PrintInvoices = flag;
      Add(2, EncodeCustomer(c), 6);
    }
  }
  // The files are closed while the fixture is still intact, before the base class takes down its
  // part.
  void TearDown() override {
    runtime::CloseFiles(rt);
    ReportTest::TearDown();
  }

  // Adds a record whose key is its own first characters, so the key length must suit the file: 2
  // for options, 6 for customers, 7 for headers and details. FileSlot selects the file and has to
  // be set before RecordAdd. The assertion leaves only this helper when it fails; the calling test
  // is marked failed but runs on.
  void Add(int slot, const std::string& record, std::size_t key) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotKeyNumber = 1;
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotKey = record.substr(0, key);
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotRecord = record;
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // An invoice that is ready to print: current, status A and not yet printed. The sold-to address
  // lacks its first line and the ship-to address its second, so both blocks have a gap to close on
  // the page.
  InvoiceHeader Header(const char* number, char type = 'I', const char* customer = "ACME01") {
    InvoiceHeader h = DecodeInvoiceHeader("");
    h.Flag = 'C';
    h.Number = number;
    h.DocumentType = type;
    h.Printed = 'N';
    h.InvoiceDate = *runtime::DateFromText("12/15/26");
    h.CustomerId = customer;
    h.SoldToName = "Acme Hardware";
    h.SoldToAddress = {"", "Unit 7", "Springfield, IL"};
    h.SoldToZip = "62701";
    h.ShipToName = "Acme Warehouse";
    h.ShipToAddress = {"12 Dock Road", "", "Decatur, IL"};
    h.ShipToZip = "62521";
    h.PONumber = "PO-4471";
    h.PODate = *runtime::DateFromText("12/10/26");
    h.ShipDate = *runtime::DateFromText("12/14/26");
    h.ShippedVia = "UPS Ground";
    h.Salesman = "JONES";
    h.TermsCode = '1';
    h.JobOrder = "J100";
    h.Status = 'A';
    return h;
  }
  // Copies the header's number, type and customer into the lines, so callers need to fill in only
  // what differs. The lines of one invoice share the same seven-character key, the flag C followed
  // by the number, so the detail file has to accept duplicates.
  void AddInvoice(const InvoiceHeader& h, std::vector<InvoiceDetail> lines) {
    Add(3, EncodeInvoiceHeader(h), 7);
    int n = 0;
    for (InvoiceDetail& d : lines) {
      d.Flag = 'C';
      d.Number = h.Number;
      d.DocumentType = h.DocumentType;
      d.CustomerId = h.CustomerId;
      std::string r = EncodeInvoiceDetail(d);
      (void)n++;
      Add(4, r, 7);
    }
  }
  // A mix that brings out the optional rows: 10 ordered and 7 shipped leaves a backorder of 3, 10
  // percent off 29.97 leaves 26.97, and one description runs over three rows of 40. The last three
  // lines carry an amount without quantities, the payment a negative one.
  std::vector<InvoiceDetail> OrdinaryLines() {
    InvoiceDetail discounted = Line("SA", 3, 3, 9.99, 26.97, "Hammer, claw");
    discounted.DiscountPercent = 10;
    return {Line("SA", 10, 7, 12.5, 87.5, "Widget, large"), discounted,
            Line("SS", 0, 2, 40, 80, std::string(40, 'L') + std::string(40, 'M') + "Labour, third row"),
            Line("FR", 0, 0, 0, 12.4, "Freight"), Line("ST", 0, 0, 0, 14.41, ""),
            Line("PA", 0, 0, 0, -50, "Payment, thank you")};
  }

  // Reads the header back from the file through its key, "C" and the number, so the answer shows
  // what a run stored and not what is in memory. Position 8 of the raw record is the flag that
  // Header sets to N and printing turns to Y.
  char Printed(const char* number) {
    std::string record;
    rt.Files.FileSlot = 3;
    rt.Files.slots[3].SlotKeyNumber = 1;
    rt.Files.slots[3].SlotKey = std::string("C") + number;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    runtime::RecordRead(rt);
    return rt.Files.slots[3].SlotRecord[8];
  }

  // What a run printed on printer 1, with the keys for the prompts after
  // the destination.
  template <typename F>
  std::string Print(F&& run, const std::string& keys = "", const char* destination = "1") {
    // Clears the spool of earlier runs first, so that the file read at the end belongs to this
    // run. The leading Enter answers the destination prompt of ReportStart; the caller's keys are
    // left for the questions that run itself asks.
    std::filesystem::remove_all(sys() + "/SPOOL");
    Start("{Enter}" + keys);
    runtime::ReportStart(rt, 2, destination);
    run();
    // The trailer ends the report before the spool file is read, and the console is shut down
    // before its snapshots are collected. The snapshots replace those of the previous run, so a
    // check that a message is absent is not misled by an earlier one.
    runtime::ReportTrailer(rt, 0);
    console::shutdown();
    snapshots_ = Snapshots();
    return runtime::testing::ReadFile(SpoolFile());
  }
  std::string PrintRange(const char* from, const char* to, char kind, char letter, const std::string& keys = "") {
    return Print([&] { PrintInvoices(si, from, to, 'C', kind, letter, true); }, keys);
  }
  // Loads both format records of the letter and passes them on as they were read. No invoice has
  // to be on file for the guide.
  std::string Guide(char letter) {
    std::string r1, r2;
    LoadInvoiceFormat(si, FormatNumberOf(letter), r1, r2, false);
    return Print([&] { PrintAlignmentGuide(si, r1, r2, letter); });
  }
  // Searching on from the next character counts overlapping matches too. Counting form feeds this
  // way gives the number of pages.
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static std::vector<std::string> Lines(const std::string& page) {
    return suite_test::ReportLines(page);
  }

  std::string Words() const { return suite_test::ScreenWords(snapshots_); }

  SIState si{rt};
  std::string snapshots_;
};

TEST_F(SIPrintTest, OnePageInvoiceOfEachFormat) {
  // A longer page than the 50 lines of SetUp, so that the whole invoice fits on one. Clearing
  // table_loaded makes the new printer setting take effect in place of a table already read.
  Settings("", "printer.1.page_length = 66\n");
  rt.report.table_loaded = false;
  AddInvoice(Header("000100"), OrdinaryLines());
  for (char letter : {'I', 'S', 'C'}) {
    // The same invoice is printed for each letter in turn. Its printed flag is Y after the first
    // pass, and that does not keep it from being printed again.
    const std::string page = PrintRange("000100", "000100", 'C', letter);
    suite_test::ExpectMatchesGolden(std::string("siprint/one-page-") + letter + ".txt", runtime::testing::Visible(page));
    EXPECT_EQ(Count(page, "\f"), 1) << letter << ": one page";
    EXPECT_NE(page.find("Thank you for your business."), std::string::npos) << "the messages";
    for (const std::string& line : Lines(page)) EXPECT_LE(line.size(), 80u) << letter;
    EXPECT_EQ(Printed("000100"), 'Y');
  }
  const std::vector<std::string> c = Lines(PrintRange("000100", "000100", 'C', 'C'));
  // The checks inside the loop run only on lines that are found, so these two flags make the test
  // fail if the discount or the backorder row is missing altogether.
  bool discount = false, backorder = false;
  for (const std::string& line : c) {
    // Index 19 is column 20. The discount is 29.97 - 26.97 = 3.00, shown with the minus in its
    // trailing sign column.
    if (line.find("Discount On Above") == 19) {
      discount = true;
      EXPECT_EQ(line.substr(64, 13), "        3.00-") << line;
    }
    if (line.find("**** Quantity Backordered:") == 19) {
      backorder = true;
      // The label is 26 characters long and starts at index 19, so the quantity field begins at 19
      // + 26 = 45.
      EXPECT_EQ(line.substr(45, 17), std::string(11, ' ') + "3 ****") << line;
    }
  }
  EXPECT_TRUE(discount);
  EXPECT_TRUE(backorder);
}

TEST_F(SIPrintTest, TwoPagesWithContinuedTotalsFixedAndFloatingFooter) {
  std::vector<InvoiceDetail> lines;
  // Eight lines of 10.00 do not fit on a page of 50 lines. Five go on the first page, for a net
  // amount so far of 50.00, and the remaining three bring it to 80.00 on the second.
  for (int i = 1; i <= 8; ++i) lines.push_back(Line("SA", 1, 1, 10, 10, "Part " + std::to_string(i)));
  AddInvoice(Header("000200"), lines);
  const std::string fixed = PrintRange("000200", "000200", 'C', 'I');
  suite_test::ExpectMatchesGolden("siprint/two-pages-fixed-I.txt", runtime::testing::Visible(fixed));
  const std::vector<std::string> page = Lines(fixed);
  // Page 1 ends after its one totals row on line 42; page 2 after the
  // totals and four blank lines on line 49.
  ASSERT_EQ(page.size(), 42u + 49u);
  EXPECT_NE(page[41].find("Net Amount:"), std::string::npos) << "the totals begin on line 50 - 8";
  EXPECT_NE(page[41].find("50.00"), std::string::npos) << "the net amount so far: five lines";
  EXPECT_EQ(page[42].find("Sales Tax:"), std::string::npos) << "a continued page prints only the net amount";
  EXPECT_EQ(page[42 + 10].substr(56, 2), " 2") << "page 2";
  EXPECT_NE(page[42 + 41].find("80.00"), std::string::npos) << page[42 + 41];
  EXPECT_NE(page[42 + 43].find("Total:"), std::string::npos) << page[42 + 43];

  // Stores a floating-footer version of the second format record over the one from SetUp, so the
  // run below reads it from the file. The invoice itself is unchanged.
  std::string floating = testing::FormatRecord2('I', true);
  FormatRecordIO(si, floating, true);
  const std::string out = PrintRange("000200", "000200", 'C', 'I');
  suite_test::ExpectMatchesGolden("siprint/two-pages-floating-I.txt", runtime::testing::Visible(out));
  const std::vector<std::string> second = Lines(out);
  // Each page is filled to line 49; on page 1 the continued total follows
  // the fifth line after two blank lines, on page 2 the totals the eighth.
  ASSERT_EQ(second.size(), 49u + 49u);
  // The positions add up the same way on both pages: 28 rows come before the first line, a line
  // takes two rows, and two blank rows precede the totals. That is 28 + 5 x 2 + 2 on page 1 and 28
  // + 3 x 2 + 2 on page 2, after the 49 rows of the first page.
  EXPECT_NE(second[28 + 10 + 2].find("Net Amount:"), std::string::npos) << second[28 + 10 + 2];
  EXPECT_NE(second[49 + 28 + 6 + 2].find("Net Amount:"), std::string::npos) << second[49 + 28 + 6 + 2];
}

TEST_F(SIPrintTest, CreditMemoOnPreprintedForms) {
  // Changed in memory only, after SetUp stored the options. The run follows si.Options, so labels,
  // boxes and rules disappear without rewriting the record.
  si.Options.Print239 = 'N';
  AddInvoice(Header("000300", 'C'), {Line("RE", 0, 2, 12.5, -25, "Returned widget")});
  const std::string page = PrintRange("000300", "000300", 'C', 'I');
  suite_test::ExpectMatchesGolden("siprint/credit-memo-preprinted-I.txt", runtime::testing::Visible(page));
  const std::vector<std::string> lines = Lines(page);
  // Stops the test here if the page is too short, since the next line reads the fifth row.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4].substr(58, 12), " CREDIT MEMO");
  EXPECT_EQ(page.find("Invoice Number:"), std::string::npos) << "no labels";
  EXPECT_EQ(page.find("***************"), std::string::npos) << "no box";
  EXPECT_EQ(page.find("-----"), std::string::npos) << "no rule";
  EXPECT_NE(page.find("0.00 "), std::string::npos) << "payments printed even at 0.00";
}

// Format C has the larger guide: four sample lines instead of two, one of them with a second
// comment row, and one more of the widest amounts.
TEST_F(SIPrintTest, AlignmentGuideOfEachFormat) {
  for (const auto& [letter, samples] : {std::pair{'I', 2}, std::pair{'S', 2}, std::pair{'C', 4}}) {
    const std::string page = Guide(letter);
    suite_test::ExpectMatchesGolden(std::string("siprint/guide-") + letter + ".txt", runtime::testing::Visible(page));
    EXPECT_EQ(Count(page, "999999999.99"), letter == 'C' ? 3 : 2) << letter;
    EXPECT_EQ(Count(page, "MM/DD/YY"), 4) << letter;
    EXPECT_EQ(Count(page, "Comment 2-Line 2"), samples == 4 ? 1 : 0) << letter;
  }
}

// Of the five documents, kind C takes the invoice and the credit memo. The void one, the backorder
// and the one for the customer whose flag is N are passed over, and their printed flags stay N,
// hence YNNNY.
TEST_F(SIPrintTest, ARangeSkipsVoidBackorderAndCustomersWhoWantNoInvoices) {
  AddInvoice(Header("000401"), {Line("SA", 1, 1, 5, 5)});
  InvoiceHeader void_one = Header("000402");
  void_one.Status = 'V';
  AddInvoice(void_one, {Line("SA", 1, 1, 5, 5)});
  AddInvoice(Header("000403", 'B'), {Line("SA", 4, 0, 5, 0)});
  AddInvoice(Header("000404", 'I', "NOPRNT"), {Line("SA", 1, 1, 5, 5)});
  AddInvoice(Header("000405", 'C'), {Line("RE", 0, 1, 5, -5)});
  const std::string out = PrintRange("000401", "000405", 'C', 'I');
  EXPECT_EQ(Count(out, "\f"), 2) << "two invoices printed";
  EXPECT_EQ(si.InvoicePrintedFlag, -1);
  const std::string printed = {Printed("000401"), Printed("000402"), Printed("000403"), Printed("000404"),
                               Printed("000405")};
  EXPECT_EQ(printed, "YNNNY");

  // From and to are the same number, which makes this a request for one particular invoice, and
  // the customer's flag then no longer matters.
  PrintRange("000404", "000404", 'C', 'I');
  EXPECT_EQ(Printed("000404"), 'Y') << "a single invoice is printed whatever the customer's flag";
  // Six blanks sort before the digits, so the range covers the whole file. Kind B picks out 000403
  // alone.
  const std::string backorders = PrintRange("      ", "999999", 'B', 'I');
  EXPECT_EQ(Count(backorders, "\f"), 1);
  EXPECT_NE(backorders.find("  BACKORDER"), std::string::npos);

  // The last message of a run is the one on the screen when the keys run
  // out.
  const std::string none = PrintRange("000900", "000999", 'C', 'I');
  EXPECT_EQ(Count(none, "\f"), 0);
  EXPECT_NE(Words().find("There are no Current Invoices in the Invoice File."), std::string::npos);
  const std::string skipped = PrintRange("000402", "000403", 'C', 'I');
  EXPECT_EQ(Count(skipped, "\f"), 0);
  EXPECT_NE(Words().find("There are no Current invoices to be printed."), std::string::npos);
}

TEST_F(SIPrintTest, TermsWhoseDayCountsCannotBeUsedStopTheRunWithAMessage) {
  AddInvoice(Header("000501"), {Line("SA", 1, 1, 5, 5)});
  InvoiceHeader bad = Header("000502");
  // Terms code 5 has the day count 40 from SetUp, which is no day of a month.
  bad.TermsCode = '5';
  AddInvoice(bad, {Line("SA", 1, 1, 5, 5)});
  AddInvoice(Header("000503"), {Line("SA", 1, 1, 5, 5)});
  const std::string out = PrintRange("000501", "000503", 'C', 'I');
  EXPECT_NE(Words().find("Invoice # 000502 cannot be printed: the day counts of terms code 5 cannot be used."),
            std::string::npos)
      << Words();
  EXPECT_EQ(Count(out, "\f"), 2) << "the first invoice and the ejected page of the second";
  // The flag is stored invoice by invoice: 000501 keeps its Y although the run stops later. 000503
  // has usable terms but comes after the stop and stays N.
  EXPECT_EQ(std::string({Printed("000501"), Printed("000502"), Printed("000503")}), "YNN");
}

TEST_F(SIPrintTest, AHeaderAnotherProgramHoldsIsAskedAboutOnPaperAndSkippedOnScreen) {
  AddInvoice(Header("000601"), {Line("SA", 1, 1, 5, 5)});
  AddInvoice(Header("000602"), {Line("SA", 1, 1, 5, 5)});
  // A second program opens the same header file, finds 000601 by its key and keeps hold of that
  // record until Release. 000602 stays free, so the run can show that it goes on after giving up
  // on the first.
  auto holder = std::make_unique<runtime::testing::OtherProgram>(rt.installation, [](runtime::RunTimeShareBlock& o) {
    o.Files.slots[1] = {"C:\\AR\\SIINV.D01", "headers", 6};
    if (runtime::OpenNamedFile(o).status != 0) return false;
    o.Files.FileSlot = 1;
    o.Files.slots[1].SlotKeyNumber = 1;
    o.Files.slots[1].SlotKey = "C000601";
    o.Files.IsamOpCode = 1;
    runtime::IsamOperation(o);
    return o.StatusWord == 0 && runtime::RecordInUseCheck(o, 1);
  });
  // Yes asks again while it is held; leaving the question gives up on it.
  const std::string out = PrintRange("000601", "000602", 'C', 'I', "{Wait}y{Enter}");
  EXPECT_NE(Words().find("Invoice # 000601 is being updated by another program."), std::string::npos) << Words();
  EXPECT_NE(snapshots_.find("RETRY - Y/N"), std::string::npos);
  EXPECT_EQ(std::string({Printed("000601"), Printed("000602")}), "NY");

  // Runs straight through Print because PrintRange has no way to name the screen as destination.
  // The check of PrintDestination confirms that the run did go there, so the missing question is
  // due to the screen.
  Print([&] { PrintInvoices(si, "000601", "000601", 'C', 'C', 'I', false); }, "", "S");
  EXPECT_EQ(rt.PrintDestination, "S");
  EXPECT_EQ(snapshots_.find("RETRY"), std::string::npos) << "on the screen the invoice is skipped unasked";
  EXPECT_EQ(Printed("000601"), 'N');

  holder->Release();
  holder.reset();
  // The same invoice prints as soon as the holder is gone, which shows that the lock alone had
  // kept it back.
  PrintRange("000601", "000601", 'C', 'I');
  EXPECT_EQ(Printed("000601"), 'Y') << "printed once the lock is freed";
}

}  // namespace
}  // namespace invoicing

namespace invoicing {
namespace {

// The format box of invoice entry (group 2, task 3) on the same company.
class SIFormatBoxTest : public SIPrintTest {
 protected:
  struct Outcome {
    std::int16_t result, print_anyway, messages;
    char letter;
    bool report_open;
  };
  // Runs the box once and collects what it returns and sets. The outputs start at 7 and "?",
  // values the expected answers do not use, so an output the box left untouched can be recognised.
  Outcome Box(const std::string& keys, const char* customer = "ACME01") {
    si.ProgramGroup = 2;
    si.TaskNumber = 3;
    si.PrinterFlags = std::string(11, ' ') + "1" + std::string(8, ' ');
    Outcome o{0, 7, 7, '?', false};
    Start(keys);
    o.result = FormatBox(si, o.print_anyway, customer, o.messages, o.letter, 0);
    // The box starts the report itself once an output is chosen. Whether one is open has to be
    // noted before the trailer ends it, and it is ended here so that the next call does not begin
    // with a report still open.
    o.report_open = rt.report.kind != runtime::ReportKind::kNone;
    if (o.report_open) runtime::ReportTrailer(rt, 0);
    console::shutdown();
    snapshots_ = Snapshots();
    return o;
  }
  // Reads the stored message record, blanks its lines and writes it back. The box then treats the
  // messages as not set up and leaves out its question about them.
  void NoMessages() {
    std::string record = "M1";
    MessageRecordIO(si, record, false);
    InvoiceMessageRecord m = DecodeMessageRecord(record);
    m.Lines.fill("");
    record = EncodeMessageRecord(m);
    MessageRecordIO(si, record, true);
  }
};

// Result 1 means the output was declined and 4 that the box was completed; yes is -1 and no is 0.
// In the fourth case N is answered, Esc leaves the format menu, and Y then replaces the N, so
// messages ends as -1. A format letter needs no Enter.
TEST_F(SIFormatBoxTest, ForwardAndBackThroughTheSteps) {
  struct Case {
    const char* what;
    bool messages_set_up;
    std::string keys;
    std::int16_t result, messages;
    char letter;
  } cases[] = {
      {"declining the output ends the box", true, "{Esc}", 1, 7, '?'},
      {"output, messages Yes, format S", true, "{Enter}{Wait}Y{Enter}S", 4, -1, 'S'},
      {"backing out of the messages asks for the output again", true, "{Enter}{Wait}{Esc}{Wait}{Esc}", 1, 0, '?'},
      {"backing out of the format menu returns to the messages", true, "{Enter}{Wait}N{Enter}{Esc}Y{Enter}C", 4, -1,
       'C'},
      {"without messages, backing out of the menu returns to the output", false, "{Enter}{Wait}{Esc}{Wait}{Esc}", 1,
       0, ' '},
      {"without messages the question is not asked", false, "{Enter}{Wait}I", 4, 0, 'I'},
  };
  for (const Case& c : cases) {
    // Nothing restores the messages afterwards, so the cases without them have to stay at the end
    // of the table.
    if (!c.messages_set_up) NoMessages();
    const Outcome o = Box(c.keys);
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(o.print_anyway, -1) << c.what;
    EXPECT_EQ(o.messages, c.messages) << c.what;
    EXPECT_EQ(o.letter, c.letter) << c.what;
  }
}

TEST_F(SIFormatBoxTest, ACustomerWhoWantsNoInvoicesIsAskedFirst) {
  // Without keys the box is left at its first question, which is the screen that Words then shows.
  Outcome o = Box("", "NOPRNT");
  EXPECT_NE(Words().find("This customer's Print Invoices flag is set to N (no)."), std::string::npos) << Words();
  EXPECT_EQ(o.print_anyway, 0) << "leaving the question prints nothing";
  o = Box("N{Enter}", "NOPRNT");
  // Result 4 comes back here too, so the result alone does not say that there is something to
  // print; print_anyway has to be looked at as well.
  EXPECT_EQ(o.result, 4);
  EXPECT_EQ(o.print_anyway, 0) << "nothing to print";
  EXPECT_FALSE(o.report_open) << "the output is not asked for";
  // The first Y and Enter answer the question about the customer. The keys after it are the usual
  // ones for output, messages and format.
  o = Box("Y{Enter}{Enter}{Wait}N{Enter}I", "NOPRNT");
  EXPECT_EQ(o.result, 4);
  EXPECT_EQ(o.print_anyway, -1);
  EXPECT_EQ(o.letter, 'I');
  o = Box("{Enter}{Wait}N{Enter}S", "NOSUCH");
  EXPECT_EQ(o.print_anyway, -1) << "a customer not on file is printed without the question";
  EXPECT_EQ(o.letter, 'S');
}

}  // namespace
}  // namespace invoicing
