// The three bands of an invoice page: the header band at the top of every
// page, the line band for each detail line, and the totals band at the foot
// of a page and at the end of an invoice. Each writes into the page image
// and prints its rows.

#include <algorithm>
#include <cmath>

#include "invoicing/arsilib.h"
#include "invoicing/sicommon.h"
#include "invoicing/siprint2.h"
#include "runtime/dates.h"
#include "runtime/record_bytes.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"

namespace invoicing {
namespace {

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
std::string Fit(std::string_view text, std::size_t length) { return runtime::PaddedText(text, length); }
// Text of n characters or fewer comes back whole.
std::string Last(std::string_view text, std::size_t n) {
  return std::string(text.size() > n ? text.substr(text.size() - n) : text);
}
bool IsOneOf(std::string_view type, std::initializer_list<std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Places `text` under the print switch `flag` of the first format record.
struct Placer {
  // An item switched off leaves its place blank, so nothing else on the page moves.
  InvoicePrint& p;
  void operator()(fmt::Flag flag, int row, std::string_view text, int column) const {
    if (p.format1.On(flag)) PlaceText(p.image, row, text, column);
  }
};

// Prints `n` blank lines (the image rows are blank between bands).
void BlankLines(InvoicePrint& p, int n) {
  // Prints image row 1 each time, so a band may call this only while that row holds no text.
  for (int i = 0; i < n; ++i) PrintImageRows(p, 1);
}

std::string DateText(const InvoicePrint& p, const InvoiceHeader& h, std::int16_t date) {
  return h.DocumentType == 'A' ? std::string("MM/DD/YY") : runtime::DateToText(date);
  (void)p;
}

// The due date of the header's terms code t: the invoice date plus the
// code's second day count for t below 5, else the day-of-month terms. False
// when those day counts cannot be used.
bool DueDate(const InvoicePrint& p, const InvoiceHeader& h, std::int16_t& due) {
  // Anything but a digit counts as code 0.
  const int t = h.TermsCode >= '0' && h.TermsCode <= '9' ? h.TermsCode - '0' : 0;
  // The day counts stand two bytes a code from 192 and 202, read as stored.
  const std::string options = EncodeAROptions(p.si.Options);
  // Both tables are indexed from code 1: code 3 reads its counts at 196 and 206.
  const runtime::RecordReader r(options);
  const std::int16_t days1 = r.Int(static_cast<std::size_t>(192 + 2 * (t - 1)));
  const std::int16_t days2 = r.Int(static_cast<std::size_t>(202 + 2 * (t - 1)));
  if (t < 5) {
    // Without an invoice date there is no due date either. Dates are day numbers, so a count of 30
    // gives the date 30 days later.
    due = h.InvoiceDate == kNoDate ? kNoDate : static_cast<std::int16_t>(h.InvoiceDate + days2);
    return true;
  }
  TermsDays days;
  days.first_day = days1;
  days.first_next = p.si.Options.Print248 == 'Y';
  days.second_day = days2;
  days.second_next = p.si.Options.Print249 == 'Y';
  // TermsDates also gives a first date, which is not used here; only the due date goes on the
  // page.
  std::int16_t first = kNoDate;
  return TermsDates(h.InvoiceDate, days, first, due);
}

// Takes 6 lines whatever is switched on. The box has its top and bottom on rows 1 and 5 from
// column 58, and its sides bulge from columns 57 and 73 to 56 and 74 on row 3, where the title
// stands.
void Block1(InvoicePrint& p, const InvoiceHeader& h) {
  const PrintState& s = p.state;
  const bool c = s.FormatLetter == 'C';
  const bool guide = s.GuideFlag != 0;
  // Format "C" goes by its own box flag. The others go by the full-form option, or in the guide by
  // the company-name option.
  const bool box = c ? p.format1.On(fmt::kBox) : (guide ? s.CompanyNameFlag : s.FullFormFlag) != 0;
  if (box) {
    const std::string one(1, p.format1.BoxCharacter);
    PlaceText(p.image, 1, std::string(15, p.format1.BoxCharacter), 58);
    for (int row : {2, 4}) {
      PlaceText(p.image, row, one, 57);
      PlaceText(p.image, row, one, 73);
    }
    PlaceText(p.image, 3, one, 56);
    PlaceText(p.image, 3, one, 74);
    // Copies the whole of row 1, so it has to come before the company address, whose third line
    // lies on row 5 and would be wiped out.
    p.image[4] = p.image[0];
  }
  std::string title = "I N V O I C E";
  const bool title_flag = p.format1.Flags[fmt::kTitle] == -1;
  if (!guide) {
    if (h.DocumentType == 'C') title = " CREDIT MEMO";
    if (h.DocumentType == 'B') title = "  BACKORDER";
    // Without the full form an ordinary invoice gets no title, while a credit memo or backorder
    // keeps its own. In format "C" the title flag decides for all of them.
    if (c ? !title_flag : s.FullFormFlag == 0 && h.DocumentType != 'C' && h.DocumentType != 'B') title.clear();
  } else if (c ? !title_flag : s.CompanyNameFlag == 0) {
    title.clear();
  }
  PlaceText(p.image, box ? 3 : 5, title, 59);
  if (p.format1.On(fmt::kCompany)) {
    PlaceText(p.image, 2, p.si.CompanyName, 3);
    for (int i = 0; i < 3; ++i) PlaceText(p.image, 3 + i, p.si.CompanyAddress[static_cast<std::size_t>(i)], 3);
  }
  PrintImageRows(p, 5);
  BlankLines(p, 1);
}

// The five blocks take 6, 6, 7, 7 and 2 lines, together the 28 of kHeaderBandLines. A line added
// or dropped in one of them moves everything printed below it.
void Block2(InvoicePrint& p, const InvoiceHeader& h) {
  const Placer put{p};
  const InvoiceFormatRecord1& f = p.format1;
  put(fmt::kInvoiceNumberLabel, 1, Fit(f.InvoiceNumberLabel, 17), 40);
  put(fmt::kInvoiceNumber, 1, Fit(h.Number, 6), 57);
  put(fmt::kDateLabel, 3, Fit(f.DateLabel, 17), 40);
  put(fmt::kInvoiceDate, 3, DateText(p, h, h.InvoiceDate), 57);
  put(fmt::kPageLabel, 5, Fit(f.PageLabel, 17), 40);
  put(fmt::kPageNumber, 5, p.state.GuideFlag ? std::string("*") : PadNumber(p.state.PageNumber, 2, true), 57);
  PrintImageRows(p, 5);
  BlankLines(p, 1);
}

void Block3(InvoicePrint& p, const InvoiceHeader& h) {
  const Placer put{p};
  const InvoiceFormatRecord1& f = p.format1;
  // Both addresses go through the same steps. The members are references into the header and the
  // format record, so nothing is copied.
  struct Side {
    const std::array<std::string, 2>& labels;
    const std::string& name;
    const std::array<std::string, 3>& address;
    const std::string& zip;
    fmt::Flag label_flag, value_flag;
    int label_column, column, zip_column;
  };
  const Side sides[] = {
      {f.SoldToLabel, h.SoldToName, h.SoldToAddress, h.SoldToZip, fmt::kSoldToLabels, fmt::kSoldTo, 1, 8, 23},
      {f.ShipToLabel, h.ShipToName, h.ShipToAddress, h.ShipToZip, fmt::kShipToLabels, fmt::kShipTo, 40, 47, 62},
  };
  for (const Side& side : sides) {
    put(side.label_flag, 1, Fit(side.labels[0], 7), side.label_column);
    put(side.label_flag, 2, Fit(side.labels[1], 7), side.label_column);
    put(side.value_flag, 1, Fit(side.name, 25), side.column);
    for (int i = 0; i < 3; ++i) put(side.value_flag, 2 + i, Fit(side.address[static_cast<std::size_t>(i)], 25), side.column);
    put(side.value_flag, 5, Fit(side.zip, 10), side.zip_column);
  }
  // Columns 8 to 32 and 47 to 71 take in the address and the zip code to its right, so both move
  // up together. With one address line the zip goes from row 5 to row 3. The name on row 1 and the
  // labels stay put.
  CloseUpRows(p.image, 2, 5, 8, 25);
  CloseUpRows(p.image, 2, 5, 47, 25);
  PrintImageRows(p, 5);
  BlankLines(p, 2);
}

void Block4(InvoicePrint& p, const InvoiceHeader& h, std::int16_t due) {
  const Placer put{p};
  const InvoiceFormatRecord1& f1 = p.format1;
  const InvoiceFormatRecord2& f2 = p.format2;
  const PrintState& s = p.state;
  const bool guide = s.GuideFlag != 0;
  // Format "S" puts the customer ID on row 3 at columns 1 and 14, the place of the ship date as
  // well. The ship date is placed later, so it covers the ID when both are switched on.
  if (s.FormatLetter == 'S') {
    put(fmt::kCustomerIdLabel, 3, Fit("  Cust I.D.:", 16), 1);
    put(fmt::kCustomerId, 3, Fit(h.CustomerId, 6), 14);
  } else {
    put(fmt::kCustomerIdLabel, 1, Fit(f2.CustomerIdLabel, 16), 43);
    put(fmt::kCustomerId, 1, Fit(h.CustomerId, 6), 59);
  }
  put(fmt::kShipViaLabel, 2, Fit(f1.ShipViaLabel, 13), 1);
  put(fmt::kShipVia, 2, Fit(h.ShippedVia, 28), 14);
  put(fmt::kPONumberLabel, 2, Fit(f2.PONumberLabel, 16), 43);
  put(fmt::kPONumber, 2, Fit(h.PONumber, 14), 59);
  put(fmt::kShipDateLabel, 3, Fit(f1.ShipDateLabel, 13), 1);
  put(fmt::kShipDate, 3, DateText(p, h, h.ShipDate), 14);
  put(fmt::kPODateLabel, 3, Fit(f2.PODateLabel, 16), 43);
  put(fmt::kPODate, 3, DateText(p, h, h.PODate), 59);
  put(fmt::kDueDateLabel, 4, Fit(f2.DueDateLabel, 13), 1);
  put(fmt::kDueDate, 4, DateText(p, h, due), 14);
  put(fmt::kJobOrderLabel, 4, Fit(f2.JobOrderLabel, 16), 43);
  put(fmt::kJobOrder, 4, Fit(h.JobOrder, 6), 59);
  // A code outside 1 to kTermsCodes prints blanks; the range test also keeps the index t - 1
  // within the descriptions.
  const int t = h.TermsCode - '0';
  const std::string terms = guide ? std::string(11, '*')
                            : t >= 1 && t <= kTermsCodes
                                ? Fit(p.si.Options.TermsDescriptions[static_cast<std::size_t>(t - 1)], 11)
                                : std::string(11, ' ');
  put(fmt::kTermsLabel, 5, Fit(f2.TermsLabel, 13), 1);
  put(fmt::kTerms, 5, terms, 14);
  put(fmt::kSalesmanLabel, 5, Fit(f2.SalesmanLabel, 16), 43);
  put(fmt::kSalesman, 5, Fit(h.Salesman, 8), 59);
  PrintImageRows(p, 5);
  BlankLines(p, 2);
}

void Block5(InvoicePrint& p) {
  const Placer put{p};
  constexpr std::array<int, kColumnHeadings> kColumns = {1, 19, 31, 44, 50, 63, 77};
  // The heading flags stand two apart, so the third heading is under kHeading1 + 4.
  for (std::size_t i = 0; i < kColumnHeadings; ++i) {
    put(static_cast<fmt::Flag>(fmt::kHeading1 + 2 * static_cast<int>(i)), 1,
        Fit(p.format2.Headings[i], kColumnHeadingLengths[i]), kColumns[i]);
  }
  // Assigned directly because PlaceText refuses 80 characters at column 1. Fit keeps the row at
  // the full width the image needs.
  p.image[1] = Fit(p.rule, kImageWidth);
  PrintImageRows(p, 2);
}

// The type names written into the item field of format "C".
std::string TypeName(std::string_view type) {
  // The leading blank is lost again in PrintLineBand, which prints the last 18 of the 19
  // characters. A type not listed gives an empty text, and the line keeps its item ID.
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"FR", " Freight"}, {"CR", " Credit"}, {"AD", " Adjustment"}, {"PA", " Payment"},
      {"MD", " Misc. debit"}, {"MC", " Misc. credit"}, {"SC", " Service Charge"}};
  for (const auto& [t, name] : kNames) {
    if (t == type) return std::string(name);
  }
  return {};
}

// These types have quantities and a unit price, from which the printed amount is worked out; other
// lines print their stored Amount.
bool ItemLine(std::string_view type) { return IsOneOf(type, {"SA", "RE", "SS", "RS", "SN", "RN"}); }

// The amount before discount of an item line.
double Gross(const InvoiceDetail& d) { return ROUND(d.QuantityShipped, 2) * ROUND(d.UnitPrice, 4); }

}  // namespace

// An SA line with LineSpacing 1, one description piece, a serial number and a discount needs 2 + 1
// + 1 + 1 = 5 lines. The count can exceed what is printed, as a piece after a blank one is counted
// although printing stops at the blank.
int LineBandLines(const InvoicePrint& p, const InvoiceDetail& d) {
  const InvoiceFormatRecord2& f = p.format2;
  const std::string text = BlankNulls(Fit(d.Description, 160));
  int n = d.LineType == "CM" ? f.CommentSpacing : f.LineSpacing + 1;
  for (std::size_t i = 0; i < 4; ++i) n += Blank(text.substr(i * 40, 40)) ? 0 : 1;
  if (!Blank(d.SerialNumber) && f.SerialColumn > 0) ++n;
  if (IsOneOf(d.LineType, {"SA", "RE", "SN", "RN", "SS", "RS"}) && std::fabs(Gross(d) - d.Amount) >= 0.01 &&
      f.DiscountColumn != 0) {
    ++n;
  }
  // The bound lies under 0.01 because a difference of one hundredth can fall just short in binary:
  // 10.01 - 10 gives 0.00999999....
  if (d.QuantityOrdered - d.QuantityShipped >= 0.009 && f.BackorderColumn > 0) ++n;
  return n;
}

// Opens the first page of an invoice and, called from PrintLineBand, each further one.
// FirstLineFlag makes the next detail line skip its leading blank lines. The invoice totals are
// not touched.
bool PrintHeaderBand(InvoicePrint& p, const InvoiceHeader& h) {
  PrintState& s = p.state;
  p.image = BlankImage();
  s.LineNumber = 1;
  ++s.PageNumber;
  s.FirstLineFlag = -1;
  runtime::SetReportWidth(p.si.rt, kImageWidth);
  ApplyPrintOptions(p);
  std::int16_t due = kNoDate;
  bool terms_ok = true;
  // The outcome is only acted on after the blocks are printed. The guide's type "A" skips the
  // calculation and so cannot be refused.
  if (h.DocumentType != 'A') terms_ok = DueDate(p, h, due);
  Block1(p, h);
  Block2(p, h);
  Block3(p, h);
  Block4(p, h, due);
  Block5(p);
  // The header is on the paper by now; false makes PrintInvoices stop, eject this page and show
  // the message.
  if (!terms_ok) {
    p.terms_rejected = true;
    p.terms_message = "Invoice # " + h.Number + " cannot be printed: the day counts of terms code " +
                      std::string(1, h.TermsCode) + " cannot be used. It is not marked printed, and no" +
                      " later invoice was printed.";
    return false;
  }
  return BreakCheck(p);
}

// Order matters here: the page-break test comes first, then the totals, the spacing, the main
// rows, and last the serial number, discount and backorder rows. The caller's detail is changed:
// its description is padded to 160 characters, so that four pieces of 40 can be cut from it.
bool PrintLineBand(InvoicePrint& p, InvoiceDetail& d, const InvoiceHeader& h) {
  PrintState& s = p.state;
  const InvoiceFormatRecord2& f = p.format2;
  const bool guide = s.GuideFlag != 0;
  const bool c = s.FormatLetter == 'C';
  const std::string& type = d.LineType;
  const bool comment = type == "CM";
  d.Description = BlankNulls(Fit(d.Description, 160));
  std::array<std::string, 4> pieces;
  for (std::size_t i = 0; i < 4; ++i) pieces[i] = d.Description.substr(i * 40, 40);

  const int needed = LineBandLines(p, d);
  // With a page of 66 lines the limit is 57, so a line needing 4 moves to a new page once
  // LineNumber is 53 or more. The old page gets its totals band first, then the new one its
  // header.
  if (s.LineNumber + needed + 1 > s.PageLength - kFooterLines) {
    s.ContinuedFlag = -1;
    if (!PrintTotalsBand(p)) return false;
    if (!PrintHeaderBand(p, h)) return false;
  }
  // Added after the page break, so the net total at the foot of the page just closed covers only
  // the lines printed before this one.
  if (type == "PA") {
    s.PaymentTotal += d.Amount;
  } else if (type != "ST" && type != "CO" && type != "CI") {
    s.NetTotal += d.Amount;
  }
  if (!s.FirstLineFlag) BlankLines(p, std::clamp<int>(comment ? f.CommentSpacing : f.LineSpacing, 0, kImageRows));

  const Placer put{p};
  std::string item = Fit(d.Item, 19);
  if ((type == "SA" || type == "RE") && p.si.Options.Print251 == 'N' && p.si.Options.Interfaced == 'Y') {
    // Drops the first four characters: "ABCDEFG" becomes " EFG", and printing the last 18
    // characters then starts with "EFG" in column 1.
    item = Fit(" " + item.substr(4), 19);
  }
  // Row and column are where the description starts. It goes to row 2 when an item is printed
  // above it, otherwise to row 1.
  int row = 1;
  int column = 1;
  if (comment) {
    if (c) column = f.CommentColumn;
  } else if (c) {
    column = f.DescriptionColumn;
    const std::string name = TypeName(type);
    if (!name.empty()) item = Fit(name, 19);
    put(fmt::kItemId, 1, Last(item, 18), 1);
    row = 2;
  } else if (IsOneOf(type, {"SA", "RE", "SN", "RN"})) {
    PlaceText(p.image, 1, Last(item, 18), 1);
    column = 3;
    row = 2;
  }

  if (ItemLine(type)) {
    const std::string ordered = FormatNumber(d.QuantityOrdered, 11, f.OrderedDecimals, true, guide);
    const std::string shipped = FormatNumber(d.QuantityShipped, 11, f.ShippedDecimals, true, guide);
    const std::string price = FormatNumber(d.UnitPrice, 12, f.PriceDecimals, true, guide);
    // Outside format "C" only SA and SN lines show the quantity ordered. In format "I" the SS and
    // RS lines show no quantity or price at all.
    if (c || type == "SA" || type == "SN") put(fmt::kQuantityOrdered, 1, ordered, 20);
    if (s.FormatLetter == 'I') {
      if (IsOneOf(type, {"SA", "RE", "SN", "RN"})) {
        PlaceText(p.image, 1, shipped, 33);
        PlaceText(p.image, 1, Fit(d.Unit, 4), 46);
        PlaceText(p.image, 1, price, 51);
      }
    } else {
      put(fmt::kQuantityShipped, 1, shipped, 33);
      put(fmt::kUnit, 1, Fit(d.Unit, 4), 46);
      put(fmt::kUnitPrice, 1, price, 51);
    }
  }

  int last = 0;
  if (column != 0) {
    int placed = 0;
    for (const std::string& piece : pieces) {
      // The first blank piece ends the description, even when a later one has text.
      if (Blank(piece)) break;
      PlaceText(p.image, row + placed, piece, column);
      ++placed;
    }
    // At least one row, since the amount needs one even without a description. Two pieces from row
    // 2 give 3, and four give 5, the whole image.
    last = std::max(1, row + placed - 1);
  } else {
    // Column 0 leaves the description out: an item line keeps its first row and a comment prints
    // none.
    last = row - 1;
  }

  if (!comment) {
    // SS and RS lines outside format "C" carry the amount beside the last description row.
    const int amount_row = !c && (type == "SS" || type == "RS") ? last : 1;
    // An item line shows its amount before discount, as the discount gets a row below, while
    // NetTotal has already taken the discounted Amount. For 3 units at 10.00 with Amount 27.00 the
    // page shows 30.00 and 3.00-.
    const double amount = guide ? 999999999.99 : ItemLine(type) ? ROUND(ROUND(d.UnitPrice, 4) * ROUND(d.QuantityShipped, 2), 2)
                                                                : d.Amount;
    put(fmt::kAmount, amount_row, FormatNumber(amount, 12, 2, true, guide), 65);
    put(fmt::kTaxable, amount_row, std::string(1, d.TaxFlag), 79);
  }
  PrintImageRows(p, last);

  // The rows from here on each use image row 1, which the print before has blanked.
  if (!Blank(d.SerialNumber) && f.SerialColumn > 0) {
    PlaceText(p.image, 1, "Serial Number:  " + Fit(d.SerialNumber, 25), f.SerialColumn);
    PrintImageRows(p, 1);
  }
  if (ItemLine(type)) {
    const double discount = guide ? (d.DiscountPercent != 0 ? 999999999.99 : 0) : Gross(d) - d.Amount;
    if (std::fabs(discount) >= 0.01 && f.DiscountColumn != 0) {
      PlaceText(p.image, 1, "Discount On Above", f.DiscountColumn);
      // The sign is turned round, so a discount prints with a minus after it.
      PlaceText(p.image, 1, FormatNumber(-discount, 12, 2, true, guide), 65);
      PrintImageRows(p, 1);
    }
  }
  double backordered = d.QuantityOrdered - d.QuantityShipped;
  // The guide's sample differs by only 0.004, so it is raised to a full-width figure before the
  // common test.
  if (guide && backordered >= 0.0009) backordered = 99999999.99;
  if (backordered >= 0.009 && f.BackorderColumn > 0) {
    // The text is 43 characters with a number that fits, so a BackorderColumn above 37 leaves it
    // out, and the row prints blank.
    PlaceText(p.image, 1,
              "**** Quantity Backordered:" + FormatNumber(backordered, 12, f.OrderedDecimals, true, guide) + "****",
              f.BackorderColumn);
    PrintImageRows(p, 1);
  }
  const bool go_on = BreakCheck(p);
  s.FirstLineFlag = 0;
  return go_on;
}

// Closes a page. After a page break it prints the net total alone, and at the end of an invoice
// all the totals and, if asked for, the message lines. The image has to be blank on entry, so
// PrintLineBand calls it before placing anything.
bool PrintTotalsBand(InvoicePrint& p) {
  PrintState& s = p.state;
  const InvoiceFormatRecord1& f1 = p.format1;
  const InvoiceFormatRecord2& f2 = p.format2;
  const bool continued = s.ContinuedFlag != 0;
  const bool messages = s.MessageFlag != 0 && !continued;
  const bool floating = f2.FloatingFooter != 0;
  if (floating) {
    for (int i = 0; i < 2; ++i) {
      BlankLines(p, 1);
      if (!BreakCheck(p)) return false;
    }
  } else {
    while (s.LineNumber <= s.PageLength - kFooterLines) {
      BlankLines(p, 1);
      if (!BreakCheck(p)) return false;
    }
  }
  InvoiceMessageRecord message = DecodeMessageRecord("M1");
  // The message record is read only when its lines will be printed.
  if (messages && !s.GuideFlag) {
    std::string record = "M1";
    MessageRecordIO(p.si, record, false);
    message = DecodeMessageRecord(record);
  }
  struct Pair {
    fmt::Flag label_flag;
    const std::string& label;
    double value;
    bool shown;
  };
  // On such a page the payments row is dropped and the total moves up a row. With the full form
  // off it stays, even at zero, so the total keeps its row.
  const bool plain_paper_no_payments =
      (s.FormatLetter == 'I' || s.FormatLetter == 'S') && s.FullFormFlag != 0 && std::fabs(s.PaymentTotal) < 0.01;
  const Pair pairs[] = {
      {fmt::kNetLabel, f2.NetLabel, s.NetTotal, true},
      {fmt::kTaxLabel, f2.TaxLabel, s.TaxTotal, !continued},
      {fmt::kPaymentsLabel, f2.PaymentsLabel, s.PaymentTotal, !continued && !plain_paper_no_payments},
      {fmt::kTotalLabel, f2.TotalLabel, s.TotalDue, !continued},
  };
  int row = 1;
  for (const Pair& pair : pairs) {
    const auto value_flag = static_cast<fmt::Flag>(pair.label_flag + 1);
    // A row is taken when either the label or the value is switched on. Otherwise `row` stays, and
    // the next pair moves up.
    if (!pair.shown || (!f1.On(pair.label_flag) && !f1.On(value_flag))) continue;
    if (f1.On(pair.label_flag)) PlaceText(p.image, row, Fit(pair.label, 17), 48);
    // Ends in column 77 with its sign, as the line amounts do, so the decimals stand in one
    // column.
    if (f1.On(value_flag)) PlaceText(p.image, row, FormatNumber(pair.value, 11, 2, true, s.GuideFlag != 0), 66);
    ++row;
  }
  if (messages) {
    for (int i = 0; i < kMessageLines; ++i) {
      PlaceText(p.image, i + 1, Fit(message.Lines[static_cast<std::size_t>(i)], kMessageLineLength), 1);
    }
  }
  // On a continued page only the net total was placed, on row 1, so one row empties the image.
  if (continued) {
    PrintImageRows(p, 1);
  } else {
    PrintImageRows(p, 4);
    BlankLines(p, 4);
  }
  if (floating) {
    while (s.LineNumber <= s.PageLength - 1) BlankLines(p, 1);
  }
  // The guide does not eject, so LineNumber stays where the footer ended.
  if (!s.GuideFlag) {
    runtime::PageEject(p.si.rt);
    s.LineNumber = 1;
  }
  return BreakCheck(p);
}

}  // namespace invoicing
