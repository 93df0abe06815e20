/*
 * Prints a range of stored invoices, or one sample invoice made of stars, and holds the page-image
 * and number helpers the bands share. An InvoicePrint carries format records, counters and totals
 * from band to band; a band places text into the five-row image, and PrintImageRows sends rows out
 * and blanks them. For an invoice, PrintInvoices locks and reads the header, prints the header
 * band, zeroes the totals, lets PrintDetails feed the lines, prints the totals band and rewrites
 * the header with its mark. Record calls act on the slot named in rt.Files.FileSlot, so it has to
 * be set again after other file work.
 */
#include "invoicing/siprint2.h"

#include <algorithm>
#include <cmath>

#include "invoicing/sicommon.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/printer_table.h"
#include "runtime/record_bytes.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace invoicing {
namespace {

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The message box with an empty message code.
void Tell(SIState& si, std::string text, std::string_view prompt) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode.clear();
  rt.MessageText = std::move(text);
  rt.MessagePrompt = std::string(prompt);
  runtime::ShowMessageBox(rt);
}

// The wait window on row 19.
void ShowWait(SIState& si, std::string_view text) {
  runtime::ShowScript(si.rt, "[M1901KL]" + std::string(text) + "<>");
}

// Puts the status back to 0, so the caller does not see a break or an end-of-index status left by
// the run. PrintInvoices releases the lock group here; the alignment guide holds no header and
// passes false.
void Finish(SIState& si, bool release) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.StatusWord = 0;
  if (release) runtime::ReleaseLockGroup(rt, kPrintLockGroup);
  runtime::ShowScript(rt, "[M1901KL]<>");
}

// The page length of the chosen printer: the destination's number, or
// printer 1 for the screen and disk.
int PrinterPageLength(const runtime::RunTimeShareBlock& rt) {
  // Only a one-character destination from "1" to "9" names a printer: "3" takes entry 3, while "S"
  // or a longer text falls back to entry 1.
  const std::string& d = rt.PrintDestination;
  const int number = d.size() == 1 && d[0] >= '1' && d[0] <= '9' ? d[0] - '0' : 1;
  return runtime::EntryPageLength(runtime::PrinterEntryFor(rt.report.table, number));
}

// Flags are -1 for on and 0 for off. PageNumber starts at 0 because PrintHeaderBand counts it up
// before printing. PageLength and MessageFlag are left to the callers.
void StartState(InvoicePrint& p, char format_letter, bool guide) {
  const AROptions& o = p.si.Options;
  p.image = BlankImage();
  p.state.FormatLetter = format_letter;
  p.state.GuideFlag = guide ? -1 : 0;
  p.state.CompanyNameFlag = o.Print238 == 'Y' ? -1 : 0;
  p.state.FullFormFlag = o.Print239 == 'Y' ? -1 : 0;
  p.state.LineNumber = 1;
  p.state.PageNumber = 0;
}

// Runs one index operation on key 1 of a slot. The key is copied only for operation 1, the lookup;
// operation 2 steps on from the slot's present position, and operation 0 starts PrintInvoices at
// the first header.
std::int16_t Keyed(runtime::RunTimeShareBlock& rt, int slot, std::int16_t op, std::string_view key = {}) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& e = rt.Files.slots[static_cast<std::size_t>(slot)];
  e.SlotKeyNumber = 1;
  if (op == 1) e.SlotKey = std::string(key);
  rt.Files.IsamOpCode = op;
  runtime::IsamOperation(rt);
  return rt.StatusWord;
}

// The reference is to the live slot, so its key and record change with the next operation on that
// file.
const runtime::FileSlotEntry& Entry(const runtime::RunTimeShareBlock& rt, int slot) {
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// Any kind but "C" and "B" counts as posted, just as PrintInvoices filters by document type for
// those two only.
std::string KindWord(char kind) {
  return kind == 'C' ? "Current" : kind == 'B' ? "Backorder" : "Previously Posted";
}

// Takes the header just found into the print lock group: true when held,
// false when the user gives up on a header another program holds (or, on
// the screen, at once).
bool LockHeader(SIState& si, const std::string& key) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // Each turn first drops what the group holds, which also frees the header of the invoice before.
  // A false result makes PrintInvoices go on to the next header, leaving this one unprinted and
  // unmarked.
  for (;;) {
    runtime::ReleaseLockGroup(rt, kPrintLockGroup);
    rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Headers);
    if (runtime::RecordInUseCheck(rt, kPrintLockGroup)) return true;
    if (rt.PrintDestination == "S") return false;
    // Preset so that a "no" left from an earlier question does not end the retries.
    rt.YesNoAnswer = -1;
    Tell(si,
         "Invoice # " + key.substr(1) +
             " is being updated by another program.  An invoice cannot be printed while it is being updated.",
         "03K][H]RETRY - Y/N:<Y001601>");
    if (rt.InputKeyCode > 1 || rt.YesNoAnswer == 0) return false;
  }
}

// The details of one invoice: tax lines counted, the others through the line
// band. False when a band stopped the run.
bool PrintDetails(InvoicePrint& p, const InvoiceHeader& header) {
  // Detail keys begin with the header's flag and number, so a lookup of that prefix and steps
  // forward reach the invoice's lines until the prefix changes. A failed read also gives false,
  // and the run then stops before the totals and the mark.
  SIState& si = p.si;
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::string key = std::string(1, header.Flag) + header.Number;
  std::int16_t status = Keyed(rt, si.slot.Details, 1, key);
  while (status != runtime::kStartOfIndex && status != runtime::kEndOfIndex && status != runtime::kNotExact &&
         Entry(rt, si.slot.Details).SlotKey.substr(0, key.size()) == key) {
    rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Details);
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) return false;
    InvoiceDetail detail = DecodeInvoiceDetail(Entry(rt, si.slot.Details).SlotRecord);
    const std::string& type = detail.LineType;
    // Tax lines print no row of their own; their sum appears in the totals band. PrintLineBand
    // adds the other lines to the net or payment total itself.
    if (type == "ST" || type == "CO" || type == "CI") {
      p.state.TaxTotal += detail.Amount;
    } else if (!PrintLineBand(p, detail, header)) {
      return false;
    }
    status = Keyed(rt, si.slot.Details, 2);
  }
  return true;
}

// The decimal text of a non-negative number without exponent, to 15
// significant digits: enough for every amount and quantity of an invoice,
// and few enough that the binary noise of a double (99999999.99 is stored as
// 99999999.9899999946...) never reaches the printed digits.
std::string PlainDigits(double a) {
  // The point is counted from the left of the digits: "125" with point 2 gives "12.5", "12" with
  // point 4 gives "1200", and "5" with point -1 gives ".05". FormatNumber supplies the zero before
  // a bare point.
  const runtime::DecimalDigits d = runtime::ToDecimalDigits(a, 15);
  if (d.digits.empty()) return "0";
  const int n = static_cast<int>(d.digits.size());
  if (d.point <= 0) return "." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  if (d.point >= n) return d.digits + std::string(static_cast<std::size_t>(d.point - n), '0');
  return d.digits.substr(0, static_cast<std::size_t>(d.point)) + "." + d.digits.substr(static_cast<std::size_t>(d.point));
}

}  // namespace

// Every row is 80 characters long. PlaceText and CloseUpRows replace pieces by others of equal
// length and rely on this.
PageImage BlankImage() {
  PageImage image;
  image.fill(std::string(kImageWidth, ' '));
  return image;
}

void PlaceText(PageImage& image, int row, std::string_view text, int column) {
  if (row < 1 || row > kImageRows || column < 1) return;
  // The sum may reach 80, so column 79 is the last one written: one character at 79 fits, 80
  // characters at column 1 do not.
  if (column + static_cast<int>(text.size()) > kImageWidth) return;
  image[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

// Take rows 2 to 5 holding street, blank, city and zip: row 3 is blank, so city and zip move to
// rows 3 and 4 and row 5 is blanked. Only the given columns move; labels beside them stay.
void CloseUpRows(PageImage& image, int first, int last, int column, int width) {
  if (first < 1 || last > kImageRows || column < 1 || width < 1 || column - 1 + width > kImageWidth) return;
  const auto col = static_cast<std::size_t>(column - 1);
  const auto w = static_cast<std::size_t>(width);
  auto piece = [&](int r) -> std::string { return image[static_cast<std::size_t>(r - 1)].substr(col, w); };
  int r = first;
  while (r < last) {
    if (!Blank(piece(r))) {
      ++r;
      continue;
    }
    // The row is tested again after a shift, so neighbouring blank rows close one by one. When
    // nothing below held text the loop has to end here, or it would shift blanks forever.
    bool moved = false;
    for (int k = r; k < last; ++k) {
      const std::string below = piece(k + 1);
      moved = moved || !Blank(below);
      image[static_cast<std::size_t>(k - 1)].replace(col, w, below);
    }
    image[static_cast<std::size_t>(last - 1)].replace(col, w, std::string(w, ' '));
    if (!moved) break;
  }
}

// The result is width + 1 characters, the extra one being the sign; the overflow mark comes back
// bare. With 12.5, width 6, 2 decimals and the sign on the right, ".5" is filled to ".50", the
// text is " 12.50" and a blank follows.
std::string FormatNumber(double value, int width, int decimals, bool sign_right, bool guide) {
  double a = std::fabs(value);
  // Rounding comes before the size test: 99999999.996 with 2 decimals becomes 100000000, which
  // reaches the limit of a field of width 11 and is marked.
  if (!guide) a = ROUND(a, static_cast<std::int16_t>(std::clamp(decimals, 0, 9)));
  // The mark of a number too wide for its field. The test is made on the
  // size of the number, so a large negative amount is caught too.
  const double limit = std::pow(10.0, width - decimals - 1);
  if (a >= limit) return "*OVERFLOW*";
  const std::string t = PlainDigits(a);
  const std::size_t point = t.find('.');
  std::string whole = point == std::string::npos ? t : t.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : t.substr(point);
  if (decimals > 0 && fraction.empty()) fraction = ".";
  // The point is counted too, so 2 decimals make 3 characters. The guide cuts a longer fraction to
  // this length instead of rounding it.
  const auto places = static_cast<std::size_t>(std::max(decimals, 0) + 1);
  if (guide && fraction.size() > places) fraction.resize(places);
  if (decimals > 0) {
    fraction.resize(std::max(fraction.size(), places), '0');
  } else {
    fraction.clear();
  }
  if (whole.empty()) whole = "0";
  const std::string digits = std::string(static_cast<std::size_t>(std::max(width, 0)), ' ') + whole + fraction;
  const std::string text = digits.substr(digits.size() - static_cast<std::size_t>(std::max(width, 0)));
  const std::string sign = value < 0 ? "-" : " ";
  return sign_right ? text + sign : sign + text;
}

std::string BlankNulls(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}

// Blanking each printed row is what lets the next band start from an empty image. A count of 0
// prints nothing.
void PrintImageRows(InvoicePrint& p, int n) {
  for (int r = 0; r < std::min(n, kImageRows); ++r) {
    std::string& row = p.image[static_cast<std::size_t>(r)];
    runtime::ReportPrintLine(p.si.rt, row);
    row.assign(kImageWidth, ' ');
    ++p.state.LineNumber;
  }
}

bool BreakCheck(InvoicePrint& p) {
  runtime::ReportBreakCheck(p.si.rt);
  return p.si.rt.StatusWord == 0;
}

// Runs again at the top of every page, which changes nothing more because it only clears flags.
// Formats other than "I" and "S" keep their own flags and get the rule of dashes.
void ApplyPrintOptions(InvoicePrint& p) {
  p.rule = std::string(kImageWidth - 1, '-') + " ";
  if (p.state.FormatLetter != 'I' && p.state.FormatLetter != 'S') return;
  auto& flags = p.format1.Flags;
  if (p.state.FullFormFlag == 0) {
    // The step of 2 clears the label flags and passes over the value flags between them, so values
    // still print without labels. The rule becomes blanks, not an empty text, and keeps its line.
    for (int f = fmt::kBox; f <= fmt::kTotalLabel; f += 2) flags[static_cast<std::size_t>(f)] = 0;
    p.rule = std::string(kImageWidth, ' ');
  }
  if (p.state.CompanyNameFlag == 0) flags[fmt::kCompany] = 0;
  if (p.state.FullFormFlag == 0) flags[fmt::kBox] = flags[fmt::kTitle] = 0;
}

// On false `record` is untouched. PrintInvoices then prints the invoice, since no customer record
// asks it not to.
bool ReadCustomerRecord(SIState& si, std::string& record) {
  std::string id = record.substr(0, std::min<std::size_t>(record.size(), 6));
  id.resize(6, ' ');
  std::string found;
  if (si.slot.Customers == 0 || shared::ReadRecordByKey(si.rt, si.slot.Customers, id, found) != 0) return false;
  record = found;
  return true;
}

void PrintInvoices(SIState& si, std::string_view from, std::string_view to, char record_flag, char kind,
                   char format_letter, bool messages) {
  runtime::RunTimeShareBlock& rt = si.rt;
  InvoicePrint p(si);
  StartState(p, format_letter, false);
  p.state.MessageFlag = messages ? -1 : 0;
  si.InvoicePrintedFlag = 0;
  ShowWait(si, "Please Wait...Printing Invoices");
  std::string r1, r2;
  LoadInvoiceFormat(si, FormatNumberOf(format_letter), r1, r2, false);
  p.format1 = DecodeFormatRecord1(r1);
  p.format2 = DecodeFormatRecord2(r2);
  runtime::ReportScreenView(rt);
  p.state.PageLength = PrinterPageLength(rt);

  const std::string flag(1, record_flag);
  const int headers = si.slot.Headers;
  // A lookup that finds no exact key does not end the run, since only the two index ends do; the
  // test of flag and number in the loop decides whether the header reached belongs to the range.
  std::int16_t status = from == "      " && record_flag == 'C' ? Keyed(rt, headers, 0)
                                                               : Keyed(rt, headers, 1, flag + std::string(from));
  if (status == runtime::kEndOfIndex) {
    Tell(si, "There are no " + KindWord(kind) + " Invoices in the Invoice File.", rt.EnterPrompt);
    Finish(si, true);
    return;
  }
  bool stopped = false;
  for (; status != runtime::kStartOfIndex && status != runtime::kEndOfIndex; status = Keyed(rt, headers, 2)) {
    const std::string key = Entry(rt, headers).SlotKey;
    if (key.substr(0, 1) != flag || key.substr(1, to.size()) > to) break;
    p.state.PageNumber = 0;
    // Locking before reading means that the record printed, and rewritten at the end, is the one
    // being held.
    if (!LockHeader(si, key)) continue;
    rt.Files.FileSlot = static_cast<std::int16_t>(headers);
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) break;
    InvoiceHeader header = DecodeInvoiceHeader(Entry(rt, headers).SlotRecord);
    if (header.Status == 'V') continue;
    if (kind == 'C' && header.DocumentType == 'B') continue;
    if (kind == 'B' && header.DocumentType != 'B') continue;
    // A customer's "N" counts only for a range. When `from` equals `to`, the one invoice asked for
    // is printed regardless.
    if (from != to) {
      std::string customer = header.CustomerId;
      if (ReadCustomerRecord(si, customer) && DecodeCustomer(customer).PrintInvoices == 'N') continue;
    }
    if (!PrintHeaderBand(p, header)) {
      stopped = true;
      break;
    }
    // Zeroed once per invoice and not per page, so an invoice that runs over a page break goes on
    // adding.
    p.state.NetTotal = p.state.PaymentTotal = p.state.TaxTotal = 0;
    si.InvoicePrintedFlag = -1;
    if (!PrintDetails(p, header)) {
      stopped = true;
      break;
    }
    // Payments are added, so only a negative amount lowers the total: 100.00 net, 8.25 tax and
    // -50.00 paid give 58.25.
    p.state.TotalDue = ROUND(p.state.NetTotal, 2) + ROUND(p.state.TaxTotal, 3) + p.state.PaymentTotal;
    // A page break in PrintLineBand leaves this flag at -1; without the reset the last page would
    // show the net total alone.
    p.state.ContinuedFlag = 0;
    if (!PrintTotalsBand(p)) {
      stopped = true;
      break;
    }
    // Printed: the mark goes on the header still held under the print lock.
    runtime::FileSlotEntry& e = rt.Files.slots[static_cast<std::size_t>(headers)];
    rt.Files.FileSlot = static_cast<std::int16_t>(headers);
    // Position 9 is offset 8, and the padding makes sure it exists. The stored bytes are changed
    // in place, so the rest of the record stays as read.
    e.SlotRecord.resize(std::max(e.SlotRecord.size(), kInvoiceHeaderLength), ' ');
    e.SlotRecord[8] = 'Y';
    runtime::RecordRewrite(rt);
    if (rt.StatusWord != 0) {
      stopped = true;
      break;
    }
  }
  if (p.terms_rejected) {
    // The form is not left mid-page: the page of the invoice that cannot be
    // finished is ejected before the message.
    runtime::PageEject(rt);
    Tell(si, p.terms_message, rt.EnterPrompt);
  }
  if (!stopped && si.InvoicePrintedFlag == 0) {
    Tell(si, "There are no " + KindWord(kind) + " invoices to be printed.", rt.EnterPrompt);
  }
  Finish(si, true);
}

// Sends made-up records through the same three bands as a real run, so the stars land where real
// data will. The format records come from the caller, and MessageFlag stays 0, so no message lines
// appear.
void PrintAlignmentGuide(SIState& si, const std::string& record1, const std::string& record2, char format_letter) {
  runtime::RunTimeShareBlock& rt = si.rt;
  InvoicePrint p(si);
  StartState(p, format_letter, true);
  p.format1 = DecodeFormatRecord1(record1);
  p.format2 = DecodeFormatRecord2(record2);
  p.state.PageLength = PrinterPageLength(rt);
  ShowWait(si, "Please Wait...Printing Alignment Guide");
  rt.ScreenScriptVar[0] = "[M2001KL]";
  runtime::ReportScreenView(rt);

  InvoiceHeader header = DecodeInvoiceHeader("");
  const auto stars = [](std::size_t n) { return std::string(n, '*'); };
  header.Number = stars(6);
  // Type "A" makes the bands print "MM/DD/YY" for dates and skip the due-date calculation.
  header.DocumentType = 'A';
  header.CustomerId = stars(6);
  header.SoldToName = header.ShipToName = stars(25);
  for (std::size_t i = 0; i < 3; ++i) header.SoldToAddress[i] = header.ShipToAddress[i] = stars(25);
  header.SoldToZip = header.ShipToZip = stars(10);
  header.PONumber = stars(14);
  header.ShippedVia = stars(28);
  header.Salesman = stars(8);
  header.JobOrder = stars(6);
  if (!PrintHeaderBand(p, header)) return Finish(si, false);

  InvoiceDetail line = DecodeInvoiceDetail("");
  line.Number = stars(6);
  line.DocumentType = 'A';
  line.LineType = "SA";
  line.Item = stars(19);
  line.Description = runtime::PaddedText(stars(20), 160);
  line.ProductCode = '*';
  line.Unit = stars(4);
  // Equal quantities, no discount and a blank serial number keep this line free of extra rows;
  // format "C" changes the second line to show all three.
  line.QuantityOrdered = line.QuantityShipped = 99999999.99;
  line.UnitCost = 99999999.9999;
  line.UnitPrice = 9999999.9999;
  line.Amount = 9999999.99;
  line.DiscountPercent = 0;
  line.TaxFlag = '*';
  line.SerialNumber = std::string(25, ' ');
  line.CustomerId = stars(6);
  std::vector<InvoiceDetail> lines = {line, line};
  if (format_letter == 'C') {
    lines[1].SerialNumber = stars(25);
    lines[1].DiscountPercent = static_cast<double>(99.99F);
    // Only 0.004 above the quantity shipped: enough for the guide's backorder test, which starts
    // at 0.0009.
    lines[1].QuantityOrdered = 99999999.994;
    InvoiceDetail comment = line;
    comment.LineType = "CM";
    // Each part is 40 characters, the length PrintLineBand cuts a description into, so the comment
    // fills two rows.
    comment.Description = runtime::PaddedText(
        std::string("*********** Comment 1-Line 1 ***********") + "*********** Comment 1-Line 2 ***********", 160);
    lines.push_back(comment);
    comment.Description = runtime::PaddedText(
        std::string("*********** Comment 2-Line 1 ***********") + "*********** Comment 2-Line 2 ***********", 160);
    lines.push_back(comment);
  }
  p.state.NetTotal = p.state.PaymentTotal = p.state.TaxTotal = 0;
  for (InvoiceDetail& l : lines) {
    if (!PrintLineBand(p, l, header)) return Finish(si, false);
  }
  // The largest amount the 11-character totals fields hold with 2 decimals, in place of what the
  // sample lines added up to.
  p.state.NetTotal = p.state.TaxTotal = p.state.PaymentTotal = p.state.TotalDue = 99999999.99;
  p.state.ContinuedFlag = 0;
  PrintTotalsBand(p);
  Finish(si, false);
}

}  // namespace invoicing
