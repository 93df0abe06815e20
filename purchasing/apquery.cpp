// APQUERY: the vendor query's loop, its vendor screen, the screen listing
// of the vendor's invoices and the printed query.

#include "purchasing/apquery.h"

#include <algorithm>
#include <cmath>

#include "payables/ap_records.h"
#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_entry.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"

namespace purchasing {

namespace {

namespace key = console::key;
namespace inv = shared::inv;
namespace dtl = shared::dtl;
namespace vend = shared::vend;
using runtime::FormatUsing;
using shared::GetField;
using shared::kDetailSlot;
using shared::kInvoiceSlot;
using shared::kVendorSlot;

// Half a cent: an amount smaller than this in either direction counts as zero, which absorbs the
// residue of adding binary fractions.
constexpr double kCent = 0.005;
constexpr int kLastListRow = 17;  // row 18 holds the end lines, 19-20 the prompt

std::string Two(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// 0xC4 is the horizontal line character of code page 437, one byte to a column, so n is the width
// in columns.
std::string Rule(std::size_t n) { return std::string(n, '\xC4'); }

double Amount(const shared::FieldTable& t, int file, int field, std::string_view record) {
  return payables::AmountField(t, file, field, record);
}

// 0 stands for no date: StatusOf reads it as not selected, and the screen lines turn it into
// kNoDate before showing it.
std::int16_t Day(const shared::FieldTable& t, int file, int field, std::string_view record) {
  return payables::DateField(t, file, field, record);
}

// A date of an A/P record as printed: its text, blanks for no date.
std::string DateText(const shared::FieldTable& t, int file, int field, std::string_view record) {
  return shared::FieldDateText(Day(t, file, field, record));
}

std::int32_t Digits(const shared::FieldTable& t, int file, int field, std::string_view record) {
  return static_cast<std::int32_t>(runtime::NumberValue(GetField(t, file, field, record)));
}

bool Ended(runtime::RunTimeShareBlock& rt) { return rt.InputKeyCode != 0; }

// Both from and to are cleared, and the rows go out in one script instead of one call per row.
void ClearRows(runtime::RunTimeShareBlock& rt, int from, int to) {
  std::string script;
  for (int row = from; row <= to; ++row) script += "[M" + Two(row) + "01K]";
  runtime::ShowScript(rt, script + "<>");
}

// ---- Reading ---------------------------------------------------------------------

using payables::Operate;
using payables::Select;

// The statuses that leave the file standing on a key. A seek with just the leading part of a key
// need not match exactly, so kNotExact has to count, or the walks below could end before their
// first record.
bool Walking(std::int16_t status) { return status == 0 || status == runtime::kKeyChanged || status == runtime::kNotExact; }

// The detail lines of the invoice at `position`, in date order (detail
// key 1: the invoice's position, then the date).
std::vector<QueriedDetail> DetailLinesOf(runtime::RunTimeShareBlock& rt, const shared::FieldTable& t,
                                         std::int32_t position) {
  std::vector<QueriedDetail> lines;
  runtime::FileSlotEntry& slot = Select(rt, kDetailSlot);
  // Just the leading bytes of the key are given, so the seek lands on the invoice's first detail
  // line, and the walk runs while the keys still begin with them. Operation 1 seeks the key and 2
  // steps to the next one.
  const std::string link = runtime::MKL(position);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = link;
  Operate(rt, 1);
  if (rt.StatusWord > 105) shared::ErrorReport(rt);
  while (Walking(rt.StatusWord) && slot.SlotKey.compare(0, link.size(), link) == 0) {
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    const std::string& r = slot.SlotRecord;
    const std::string kind = GetField(t, kDetailSlot, dtl::kKind, r);
    const std::string status = GetField(t, kDetailSlot, dtl::kStatus, r);
    // Lines of other kinds are left out, but the walk goes on past them.
    if (kind == "4" || kind == "5") {
      lines.push_back({r, DetailStatusCode(kind.empty() ? ' ' : kind[0], status.empty() ? ' ' : status[0])});
    }
    Operate(rt, 2);
    if (rt.StatusWord > 105) shared::ErrorReport(rt);
  }
  // Running into another invoice's key or the end of the index is the normal way out, so the
  // status is cleared and the next caller does not take it for an error.
  rt.StatusWord = 0;
  return lines;
}

// The status of one invoice from its detail and its selection.
std::string StatusOf(VendorQuery& q, const std::string& record, std::int32_t position) {
  // Gathers the figures on which InvoiceStatusCode decides. The open amount is the sum of the
  // invoice's own amounts plus what ScanInvoiceDetail returns, with both parts rounded to cents
  // before they are added.
  const shared::FieldTable& t = q.fields;
  shared::InvoiceDetailTotals totals;
  const std::string generation = Two(q.current_generation);
  const double detail = shared::ScanInvoiceDetail(q.po.rt, t, position, generation, totals, {}, 0);
  q.po.rt.StatusWord = 0;
  InvoiceStanding s;
  s.open = shared::FnRound2(shared::SumAmountFields(t, record)) + shared::FnRound2(detail);
  // Either count is enough, so an invoice with credit checks alone is also treated as having
  // payments.
  s.has_payments = totals.payment_checks > 0 || totals.credit_checks > 0;
  s.selected = Day(t, kInvoiceSlot, inv::kSelectionDate, record) != 0;
  s.to_pay = Amount(t, kInvoiceSlot, inv::kAmountToPay, record);
  // The discount helps to cover the open amount only when it is marked as taken; the discounts on
  // credits found by the scan are then added to it.
  if (GetField(t, kInvoiceSlot, inv::kDiscountTaken, record) == "Y") {
    s.discount_taken = Amount(t, kInvoiceSlot, inv::kDiscount, record) + totals.credit_discounts;
  }
  return InvoiceStatusCode(s);
}

// The vendor's invoices in date order (invoice key 3: vendor ID + date),
// each with its status and detail lines.
std::vector<QueriedInvoice> InvoicesOf(VendorQuery& q, const std::string& vendor) {
  // Works in two passes: the walk over the invoice index copies the records out, then the copies
  // get their status and detail lines. The vendor must have the full width of the ID in the key,
  // because the test compares leading characters: a bare AB would also match the keys of ABC.
  runtime::RunTimeShareBlock& rt = q.po.rt;
  const shared::FieldTable& t = q.fields;
  std::vector<QueriedInvoice> invoices;
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = 3;
  slot.SlotKey = vendor;
  Operate(rt, 1);
  if (rt.StatusWord > 105) shared::ErrorReport(rt);
  while (Walking(rt.StatusWord) && slot.SlotKey.compare(0, vendor.size(), vendor) == 0) {
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    QueriedInvoice i;
    // Copied at once, because the next read in this slot replaces the record.
    i.record = slot.SlotRecord;
    i.position = slot.SlotRecordPos;
    i.generation = static_cast<int>(runtime::NumberValue(GetField(t, kInvoiceSlot, inv::kGeneration, i.record)));
    invoices.push_back(std::move(i));
    Select(rt, kInvoiceSlot);
    Operate(rt, 2);
    if (rt.StatusWord > 105) shared::ErrorReport(rt);
  }
  rt.StatusWord = 0;
  // The detail scans move slot 7 only; the invoice walk is done.
  for (QueriedInvoice& i : invoices) {
    i.status = StatusOf(q, i.record, i.position);
    i.details = DetailLinesOf(rt, t, i.position);
  }
  return invoices;
}

// The vendor after `vendor` in ID order, the first one after the last.
std::string NextVendor(runtime::RunTimeShareBlock& rt, const std::string& vendor) {
  runtime::FileSlotEntry& slot = Select(rt, kVendorSlot);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = vendor;
  Operate(rt, 1);
  // An exact hit needs one more step to get past the vendor itself. After an inexact one the file
  // already stands on the key that follows, so that key is the answer without a step.
  if (rt.StatusWord == 0) Operate(rt, 2);
  if (rt.StatusWord > runtime::kKeyChanged && rt.StatusWord != runtime::kNotExact) {
    // No key follows, so operation 0 goes round to the first one.
    Operate(rt, 0);
  }
  std::string next = rt.StatusWord <= 105 && rt.StatusWord != runtime::kEndOfIndex ? slot.SlotKey : std::string();
  rt.StatusWord = 0;
  // When no key could be reached, as with an empty vendor file, the result is six blanks.
  next.resize(6, ' ');
  return next;
}

// ---- The screen ------------------------------------------------------------------

constexpr std::string_view kVendorLabels =
    "[M0301KL]Address...............:[M0601L]Postal Code...........:[M0801L]Telephone Number......:"
    "[M0901L]Contact...............:[M1129]Calendar        Fiscal         * * Last Check * *";

// Draws the labels, then has ShowLayoutRecord put the fields beside them from layout 1. The
// positions here and in BuildVendorLayout belong together: YTD Purchases is labelled on row 13,
// and its two amounts go to row 13, columns 25 and 42.
void ShowVendor(VendorQuery& q, const std::string& record) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  // Starts at row 3 so that the vendor ID line on row 2 stays; the layout adds the name to that
  // row at column 32.
  ClearRows(rt, 3, 20);
  runtime::ShowScript(rt, std::string(kVendorLabels) + "[M1225]" + Rule(55) +
                              "[M1301]YTD Purchases.........:[M1360]Number:[M1401]YTD Payments..........:"
                              "[M1460]Date..:[M1560]Amount:[M1601]Current Balance.......:"
                              "[M1701]Pending...............:<>");
  shared::ShowLayoutRecord(rt, q.fields, q.layouts, kVendorSlot, 1, record);
}

// The listing's heading for generation `g` with the heading's top row.
void ShowListingHeading(VendorQuery& q, int top, int g) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  ClearRows(rt, 3, 20);
  // The heading takes four rows, top to top + 3, so the listing begins at top + 4. The first three
  // spell Pay downwards in column 78, above the status codes.
  runtime::ShowScript(rt, "[M0301KLM" + Two(top) +
                              "78]P[R] * * * * Invoice * * * *    Entry  * * * * Due * * * *  * * * Discount * * * a[R]"
                              " Number[S10]Date     Date      Amount     Date      Amount  Tak  Date   y [R]" +
                              Rule(79) + "<>");
  const std::string label = g == q.current_generation ? "Current Generation " : "Generation ";
  // The label goes on row 3 in both arrangements: above the headings when top is 4, and on the
  // same row as the P when top is 3.
  runtime::ShowScript(rt, "[M0301H]" + label + Two(g) + "[L]<>");
}

void ShowInvoiceLine(VendorQuery& q, int row, const QueriedInvoice& i) {
  const shared::FieldTable& t = q.fields;
  const std::string& r = i.record;
  // Cut to the 14 columns of the number field. The values go into locals because FieldListInput
  // takes pointers and the record is const.
  std::string number = GetField(t, kInvoiceSlot, inv::kNumber, r).substr(0, 14);
  auto date = [&](int field) {
    const std::int16_t d = Day(t, kInvoiceSlot, field, r);
    // The record's 0 for no date is exchanged for kNoDate, the value the date fields on the screen
    // are given in that case.
    return d == 0 ? runtime::kNoDate : d;
  };
  std::int16_t invoice_date = date(inv::kDate), entry_date = date(inv::kDate34), due = date(inv::kDueDate),
               discount_date = date(inv::kDiscountDate);
  double gross = Amount(t, kInvoiceSlot, inv::kGross, r), discount = Amount(t, kInvoiceSlot, inv::kDiscount, r);
  // The Y field is given the truth values of BASIC, -1 for yes and 0 for no.
  std::int16_t taken = GetField(t, kInvoiceSlot, inv::kDiscountTaken, r) == "Y" ? -1 : 0;
  std::string status = i.status;
  runtime::FieldListInput(q.po.rt,
                          "[M" + Two(row) + "01K]<A" + Two(row) +
                              "0114D001608D002508Q003312D004608Q005412Y006701D006908A007802!",
                          {&number, &invoice_date, &entry_date, &gross, &due, &discount, &taken, &discount_date,
                           &status});
}

// A detail line: "Chk #" and the check number of a payment, "Cr. #" and
// the reference of a credit; its date, amount and code.
void ShowDetailLine(VendorQuery& q, int row, const QueriedDetail& d) {
  const shared::FieldTable& t = q.fields;
  // DetailLinesOf keeps kinds 4 and 5 alone, so whatever is not a 4 is a credit here.
  const bool payment = GetField(t, kDetailSlot, dtl::kKind, d.record) == "4";
  std::string text = (payment ? "Chk #" : "Cr. #") + GetField(t, kDetailSlot, dtl::kReference, d.record);
  std::int16_t date = Day(t, kDetailSlot, dtl::kDate, d.record);
  if (date == 0) date = runtime::kNoDate;
  double amount = Amount(t, kDetailSlot, dtl::kAmount, d.record);
  std::string status = d.status;
  // Date, amount and code stand in the columns they have on the invoice line, 16, 33 and 78, while
  // the text starts one column further in.
  runtime::FieldListInput(q.po.rt, "[M" + Two(row) + "01K]<A" + Two(row) + "0214D001608Q003312A007802!",
                          {&text, &date, &amount, &status});
}

// An end line on row 18 and the prompt: false when the user left.
bool EndLine(VendorQuery& q, std::string_view text) {
  runtime::ShowScript(q.po.rt, "[M1801KH]" + std::string(text) + "[L]<>");
  return ContinueOrPrint(q.po.rt, false) != 0;
}

// Lists the vendor's invoices of `generations` a screen at a time: false
// when the user left on the way.
bool ListOnScreen(VendorQuery& q, const std::vector<QueriedInvoice>& invoices, const std::vector<int>& generations) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  // With generations offered, row 3 is left to the label and the lines run from row 8 to 17, ten
  // to a screen. Otherwise they start at row 7, which makes eleven.
  const int top = q.generations_offered ? 4 : 3;
  const int first_row = top + 4;
  if (generations.empty()) {
    ClearRows(rt, 3, 20);
    runtime::ShowScript(rt, "[M1105ZL]No Transactions To List...<>");
    return ContinueOrPrint(rt, false) != 0;
  }
  for (std::size_t n = 0; n < generations.size(); ++n) {
    const int g = generations[n];
    ShowListingHeading(q, top, g);
    int row = first_row;
    auto room = [&](int lines_needed) {
      // A request on the first row succeeds whatever its size, so a fresh screen is never followed
      // by another before it has a line on it.
      if (row + lines_needed - 1 <= kLastListRow || row == first_row) return true;
      if (!EndLine(q, "Screen Full...")) return false;
      ShowListingHeading(q, top, g);
      row = first_row;
      return true;
    };
    for (const QueriedInvoice& i : invoices) {
      if (i.generation != g) continue;
      // Keeps an invoice together with its first two detail lines. At row 16 an invoice with three
      // of them asks for rows 16 to 18, beyond 17, and opens a new screen; with one it asks for 16
      // and 17 and stays. Further detail lines may run over to the next screen.
      if (!room(1 + static_cast<int>(std::min<std::size_t>(i.details.size(), 2)))) return false;
      ShowInvoiceLine(q, row++, i);
      for (const QueriedDetail& d : i.details) {
        if (!room(1)) return false;
        ShowDetailLine(q, row++, d);
      }
    }
    const bool last = n + 1 == generations.size();
    // Leaving at the last end line gives false as well, and QueryVendors then stays on this vendor
    // instead of moving to the next.
    if (!EndLine(q, last ? "End Of Invoices..." : "No more for this generation...")) return false;
  }
  return true;
}

// ---- The printed query -----------------------------------------------------------

// A distribution pair: account and amount, or blanks when unused.
std::string Pair(const shared::FieldTable& t, std::string_view r, int k, std::string_view picture) {
  // Accounts and amounts are two parallel runs of fields, with k = 0 for the first pair. An unused
  // pair gives blanks of the same width, which keeps the columns behind it in line; an account
  // without an amount is still shown.
  const std::int32_t account = Digits(t, kInvoiceSlot, inv::kFirstAccount + k, r);
  const double amount = Amount(t, kInvoiceSlot, inv::kFirstAmount + k, r);
  const std::string shown = FormatUsing(picture, {account, amount});
  if (account == 0 && std::fabs(amount) < kCent) return std::string(shown.size(), ' ');
  return shown;
}

constexpr std::string_view kPair = "######  #####,###.##-";
// For the pair that opens an invoice's second line, where the text in front is two columns
// shorter: 52 columns and 8 digits end the account at column 60, just as 54 and 6 do on the first
// line.
constexpr std::string_view kWidePair = "########  #####,###.##-";

// Prints the vendor and its invoices of `generations`: false when the user
// left the output choice with F10 or Shift-F10 (the query ends).
bool PrintQuery(VendorQuery& q, const std::string& vendor, const std::vector<QueriedInvoice>& invoices,
                const std::vector<int>& generations, bool current_only) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  const TaskReport started = StartTaskReport(q.po, 1);
  if (started == TaskReport::kTaskEnds) return false;
  // Nothing is printed in this case, but the query itself goes on, hence true.
  if (started != TaskReport::kReportOn) return true;
  runtime::ShowScript(rt, "[M2001KH]Printing Query Vendor...[L]<>");
  std::string heading;
  runtime::ReportPageInit(rt, q.ap.CompanyName, heading);
  runtime::ReportScreenView(rt);
  // The last line an invoice may reach, two short of the page length but at least 12 on a very
  // short page.
  const int room = std::max(runtime::ReportPageLength(rt) - 2, 12);
  std::int16_t page = 0, line = 1;
  const std::vector<std::string> vendor_block = PrintedVendorBlock(q.fields, vendor);
  const std::vector<std::string> invoice_headings = PrintedInvoiceHeadings();
  bool stopped = false;
  // Prints one body line, counts it and asks CloseReport whether to stop. Once stopped is set,
  // further calls do nothing, so the loops that print blocks of lines need no test of their own.
  auto print = [&](const std::string& text) {
    if (stopped) return;
    runtime::ReportPrintLine(rt, text);
    ++line;
    std::int16_t stop = 0;
    if (shared::CloseReport(rt, stop) != 0) stopped = true;
  };
  auto start_page = [&](const std::string& title, bool with_vendor) {
    ++page;
    // The count restarts from what PrintPageHeading returns, which makes line relative to the new
    // page.
    line = shared::PrintPageHeading(rt, 132, line, page, title);
    // A screen report the user stopped at its page end prints no more.
    if (rt.PrintDestination == "S" && rt.report.ReportViewFlag == 0) stopped = true;
    if (with_vendor) {
      for (const std::string& l : vendor_block) print(l);
      print("");
    }
    for (const std::string& l : invoice_headings) print(l);
  };
  // One part per generation; the current generation alone is one part
  // even when the vendor has no invoice in it.
  std::vector<int> parts = generations;
  if (current_only && parts.empty()) parts.push_back(q.current_generation);
  for (const int g : parts) {
    if (stopped) break;
    const std::string title =
        q.title + (current_only ? std::string(" for Current Generation") : " for Generation " + Two(g));
    start_page(title, true);
    for (const QueriedInvoice& i : invoices) {
      if (i.generation != g || stopped) continue;
      const std::vector<std::string> lines = PrintedInvoice(q.fields, i, q.cash_accounts);
      // An invoice is not split if it fits on a page: with room at 58 and line at 55, four lines
      // make 59 and start a new page, this time without the vendor block.
      if (line + static_cast<int>(lines.size()) > room) start_page(title, false);
      for (const std::string& l : lines) print(l);
    }
  }
  // Reached when a chosen range holds none of the vendor's invoices. The current generation alone
  // was given a part above, so it prints its headings instead of this message.
  if (parts.empty() && !stopped) {
    start_page(q.title, true);
    print("No Transactions To List...");
  }
  if (!stopped) shared::PrintReportEnd(rt, line, q.title);
  // Runs after a stop as well, since the report was begun by then. The status and key are cleared
  // behind it so that the vendor loop does not act on what printing left.
  runtime::ReportTrailer(rt, 0);
  rt.StatusWord = 0;
  rt.InputKeyCode = 0;
  return true;
}

}  // namespace

// ---- Pure parts ----------------------------------------------------------------------

std::string InvoiceStatusCode(const InvoiceStanding& s) {
  // Under half a cent open, the selection is not looked at: the code is PD with payments and NN
  // without. NN also goes to an open invoice that has neither payments nor a selection.
  const bool settled = std::fabs(s.open) < kCent;
  if (settled) return s.has_payments ? "PD" : "NN";
  if (!s.selected) return s.has_payments ? "PP" : "NN";
  // Absolute values on both sides let credits follow the same path. Open 100.00 with 98.00 to pay
  // and 2.00 discount gives SS, 50.00 to pay without discount gives SP, and -50.00 to pay of
  // -50.00 open gives SS.
  const double covered = std::fabs(s.to_pay + s.discount_taken);
  // Selected, yet with nothing to pay and no discount. This is tested ahead of the comparison
  // below, which would otherwise give SP.
  if (covered < kCent) return "??";
  return covered >= std::fabs(s.open) - kCent ? "SS" : "SP";
}

// Status D marks a voided line, whose code begins with V. Kinds other than 4 and 5 give two
// blanks, which keeps the width of the code.
std::string DetailStatusCode(char kind, char status) {
  const bool voided = status == 'D';
  if (kind == '4') return voided ? "VC" : "CK";
  if (kind == '5') return voided ? "VR" : "CR";
  return "  ";
}

// Both ends of the range count, and generations without an invoice do not appear: 1, 3 and 5
// present with a range of 2 to 5 gives 3 and 5. The order of the set makes the list ascending.
std::vector<int> GenerationsToList(const std::set<int>& present, GenerationRange range) {
  std::vector<int> out;
  for (auto it = present.lower_bound(range.first); it != present.end() && *it <= range.last; ++it) out.push_back(*it);
  return out;
}

// The pictures follow PRINT USING: two backslashes with four blanks between them take the six
// characters of the ID, and # signs take digits. The values have to come in the order of the
// picture's fields. The blanks between fields place the columns under the headings, so changing
// one width shifts what stands to its right.
std::vector<std::string> PrintedVendorBlock(const shared::FieldTable& t, std::string_view v) {
  auto text = [&](int field) { return GetField(t, kVendorSlot, field, v); };
  auto amount = [&](int field) { return Amount(t, kVendorSlot, field, v); };
  std::vector<std::string> lines = {
      " VENDOR",
      "   ID         NAME / ADDRESS            PHONE                  AMOUNTS     CALENDAR       FISCAL                "
      "      LAST CHECK",
      " ------  -------------------------  --------------            ---------------------------------------            "
      "------------------",
      FormatUsing(" \\    \\  \\                       \\  \\            \\           YTD Purch: ######,###.##- "
                  "######,###.##-            No. :   ########",
                  {text(vend::kId), text(vend::kName), text(7), amount(vend::kCalendarPurchases),
                   amount(vend::kFiscalPurchases), Digits(t, kVendorSlot, vend::kLastCheckNumber, v)}),
      FormatUsing("         \\                       \\                           YTD Paymt: ######,###.##- "
                  "######,###.##-            Amt.:######,###.##-",
                  {text(vend::kAddress1), amount(vend::kCalendarPayments), amount(vend::kFiscalPayments),
                   amount(vend::kLastCheckAmount)}),
      FormatUsing("         \\                       \\                           Curr. Bal: ######,###.##-        "
                  "                   Date:  \\      \\",
                  {text(vend::kAddress1 + 1), amount(vend::kBalance),
                   DateText(t, kVendorSlot, vend::kLastCheckDate, v)}),
      FormatUsing("         \\                       \\                         Net Pending: ######,###.##-",
                  {text(vend::kAddress1 + 2), amount(28)}),
      FormatUsing("         \\                       \\", {text(6)}),
  };
  // Pictures fill fields out with blanks; trimming the right end drops them without moving a
  // column.
  for (std::string& l : lines) l = runtime::TrimRight(l);
  return lines;
}

// PrintQuery repeats these three lines on every page it starts. Their columns follow the pictures
// in PrintedInvoice, so the two have to be changed together.
std::vector<std::string> PrintedInvoiceHeadings() {
  return {
      "       INVOICE         AMOUNT DUE        DISCOUNT                                                              "
      "           DISC.",
      "    NUMBER / DATE      / DATE DUE      AMOUNT / DATE    ACCOUNT - AMOUNT     ACCOUNT - AMOUNT     ACCOUNT - AMOUN"
      "T        TAKEN PAY",
      "  ----------------    -------------   -------------    -------------------------------------------------------------"
      "---   ----- ---",
  };
}

std::vector<std::string> PrintedInvoice(const shared::FieldTable& t, const QueriedInvoice& i,
                                        const std::array<std::int32_t, 10>& cash_accounts) {
  const std::string& r = i.record;
  const bool taken = GetField(t, kInvoiceSlot, inv::kDiscountTaken, r) == "Y";
  std::vector<std::string> lines;
  // The eight distribution pairs go out as three, three and two: pairs 0 to 2 on this line, 3 to 5
  // on the second, and 6 and 7 on a third.
  lines.push_back(FormatUsing("  \\              \\  #######,###.##- #######,###.##-   ",
                              {GetField(t, kInvoiceSlot, inv::kNumber, r), Amount(t, kInvoiceSlot, inv::kGross, r),
                               Amount(t, kInvoiceSlot, inv::kDiscount, r)}) +
                  Pair(t, r, 0, kPair) + " " + Pair(t, r, 1, kPair) + " " + Pair(t, r, 2, kPair) +
                  FormatUsing("     \\ \\ \\ \\", {taken ? "Yes" : "No", i.status}));
  lines.push_back(FormatUsing("    \\      \\               \\      \\        \\      \\ ",
                              {DateText(t, kInvoiceSlot, inv::kDate, r), DateText(t, kInvoiceSlot, inv::kDueDate, r),
                               DateText(t, kInvoiceSlot, inv::kDiscountDate, r)}) +
                  Pair(t, r, 3, kWidePair) + " " + Pair(t, r, 4, kPair) + " " + Pair(t, r, 5, kPair));
  // 54 blanks bring these pairs under those of the first line. If both are unused the text is
  // blank throughout and the line is dropped, so an invoice takes two or three lines before its
  // details.
  const std::string third = std::string(54, ' ') + Pair(t, r, 6, kPair) + " " + Pair(t, r, 7, kPair);
  if (third.find_first_not_of(' ') != std::string::npos) lines.push_back(third);
  for (auto& l : lines) l = runtime::TrimRight(l);
  for (const QueriedDetail& d : i.details) {
    const std::string& dr = d.record;
    const bool payment = GetField(t, kDetailSlot, dtl::kKind, dr) == "4";
    std::string account;
    if (payment) {
      const int code = static_cast<int>(runtime::NumberValue(GetField(t, kDetailSlot, dtl::kCashCode, dr)));
      // Codes 1 to 9 index the table directly, which leaves entry 0 unused. Any other code prints
      // account 0 instead of reading outside the ten entries.
      const std::int32_t cash = code >= 1 && code <= 9 ? cash_accounts[static_cast<std::size_t>(code)] : 0;
      // In a PRINT USING picture the underscore makes the next character literal, so the first #
      // is printed as it stands and the six after it take the number.
      account = FormatUsing("CASH ACCOUNT _# ######", {cash});
    } else {
      account = FormatUsing(" A/P ACCOUNT _# ######", {Digits(t, kDetailSlot, dtl::kAPAccount, dr)});
    }
    lines.push_back(std::string(60, ' ') + account +
                    FormatUsing("  \\           \\  \\      \\ #######,###.##-  \\\\",
                                {(payment ? "Chk #" : "Cr. #") + runtime::TrimRight(GetField(t, kDetailSlot,
                                                                                                dtl::kReference, dr)),
                                 DateText(t, kDetailSlot, dtl::kDate, dr), Amount(t, kDetailSlot, dtl::kAmount, dr),
                                 d.status}));
  }
  return lines;
}

// ---- Prompts ---------------------------------------------------------------------------

int ContinueOrPrint(runtime::RunTimeShareBlock& rt, bool printing_allowed) {
  // Gives 0 when a special key ended the input, 1 when a copy is wanted and -1 to go on. P counts
  // only when printing is allowed; otherwise it goes on like any other answer.
  static constexpr auto kEnter = console::cp437("◄──┘");
  std::string answer = " ";
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt,
                          "[M1901K]" + Rule(79) + "[M2001KL]Press " + std::string(kEnter.view()) +
                              " to continue.  " + (printing_allowed ? "'P' to print a copy. " : "") + "<C000001>",
                          {&answer});
  runtime::ShowScript(rt, "[M1901K][M2001K]<>");
  if (Ended(rt)) return 0;
  return printing_allowed && (answer == "P" || answer == "p") ? 1 : -1;
}

bool AskGenerationRange(VendorQuery& q, GenerationRange& range, int row) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  // Both start at the current generation and keep what was typed when the question comes again.
  // The caller's range is not touched until an entry passes.
  std::int16_t first = static_cast<std::int16_t>(q.current_generation);
  std::int16_t last = first;
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt,
                            "[M" + Two(row) + "01K]Query by Range of Generations[M" + Two(row + 2) +
                                "01K]Beginning Generation: [M" + Two(row + 3) + "01K]Ending Generation...: <N" +
                                Two(row + 2) + "2302232N" + Two(row + 3) + "2302233>",
                            {&first, &last});
    const int left = rt.InputKeyCode;
    if (left == key::kEscape || left == key::kShiftTab || left == key::kUp) {
      ClearRows(rt, row, row + 3);
      return false;
    }
    if (left != 0) continue;
    // Together the three tests put both ends within 0 to 99: 5 to 3 is refused with the message, 5
    // to 5 passes.
    if (first < 0 || last > 99 || first > last) {
      ShowPOMessage(q.po, "", "078");
      continue;
    }
    ClearRows(rt, row, row + 3);
    range = {first, last};
    return true;
  }
}

bool SelectTransactions(VendorQuery& q, GenerationRange& range, int row) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  for (;;) {
    shared::PopUpMenuPlace place;
    place.window = 3;
    place.style = 3;
    place.spacing = 2;
    // The choice that comes back is an index into this array, so the entries and the cases below
    // have to stay in step; the first and last entries are empty.
    const std::string items[] = {"", "C - Current Transactions<231>", "A - All Transactions", "R - Range Of Generations",
                                 ""};
    const std::int16_t choice = shared::PopUpMenu(rt, place, items, "CAR<<Select Transactions>", "");
    // The key that closed the menu is cleared, and the choice alone decides from here on.
    rt.InputKeyCode = 0;
    switch (choice) {
      case 1:
        range = {q.current_generation, q.current_generation};
        return true;
      case 2:
        // The widest range AskGenerationRange would accept, so no generation it could name is left
        // out.
        range = {0, 99};
        return true;
      case 3:
        if (AskGenerationRange(q, range, row)) return true;
        // Continues the loop around the switch, so backing out of the range question brings the
        // menu up again.
        continue;
      default:
        return false;
    }
  }
}

void BuildVendorLayout(shared::ScreenLayoutTable& layouts) {
  struct Place {
    std::int16_t field, row, column, width;
  };
  static constexpr Place kVendorScreen[] = {
      {vend::kName, 2, 32, 25},
      {vend::kAddress1, 3, 32, 25},
      {vend::kAddress1 + 1, 4, 32, 25},
      {vend::kAddress1 + 2, 5, 32, 25},
      {6, 6, 32, 10},   // postal code
      {7, 8, 25, 14},   // telephone number
      {23, 9, 25, 25},  // contact
      {vend::kCalendarPurchases, 13, 25, 13},
      {vend::kFiscalPurchases, 13, 42, 13},
      {vend::kCalendarPayments, 14, 25, 13},
      {vend::kFiscalPayments, 14, 42, 13},
      {vend::kBalance, 16, 25, 13},
      {vend::kLastCheckNumber, 13, 68, 8},
      {vend::kLastCheckDate, 14, 68, 8},
      {vend::kLastCheckAmount, 15, 68, 11},
      {28, 17, 25, 13},  // pending: the amount on order
  };
  int item = 0;
  for (const Place& p : kVendorScreen) {
    shared::LayoutItem& it = layouts.at(1, ++item);
    it.field = p.field;
    // Row and column are packed into one number: row 13, column 42 becomes 1342.
    it.position = static_cast<std::int16_t>(p.row * 100 + p.column);
    it.width = p.width;
  }
  // Entry 0 holds the number of entries, 16 with this table, which is why the fields themselves
  // start at 1.
  layouts.at(1, 0).field = static_cast<std::int16_t>(item);
}

// Takes one vendor at a time until F10 or Shift-F10, at the ID or at the output choice, leads to
// ProgramSwitchPO. The variable vendor carries the ID offered at the next question: it stays when
// the user leaves a screen early, and moves to the next vendor after a listing seen to its end or
// a return from the printed query.
void QueryVendors(VendorQuery& q) {
  runtime::RunTimeShareBlock& rt = q.po.rt;
  q.title = q.po.ModulePrefix == "PO" ? "Purchase Order Query Vendor" : "Query Vendor";
  BuildVendorLayout(q.layouts);
  std::string vendor(6, ' ');
  for (;;) {
    ClearRows(rt, 1, 20);
    std::int16_t bar = 0;
    runtime::SetKeyBar(rt, "0 F10 - Menu ", bar);
    const std::int16_t found =
        shared::EnterVendorId(rt, q.fields, q.options, vendor, 2, 1, "Vendor ID.............: ", "{2 0*0}");
    // Kept in a local before further calls can change the shared key code.
    const std::int16_t left = rt.InputKeyCode;
    if (left == key::kF10 || left == key::kShiftF10) {
      ProgramSwitchPO(q.po);
      return;
    }
    if (found == shared::kListLeft || left > 1) continue;
    if (found != 0) {
      ShowPOMessage(q.po, "", "019");
      // The next question offers the key left in the vendor slot instead of the ID that was not
      // found, padded or cut to six characters.
      vendor = rt.Files.slots[kVendorSlot].SlotKey;
      vendor.resize(6, ' ');
      continue;
    }
    runtime::FileSlotEntry& slot = Select(rt, kVendorSlot);
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    const std::string record = slot.SlotRecord;
    // Taken from the record and not from the typing, so the invoice search gets the ID as it is
    // stored.
    vendor = GetField(q.fields, kVendorSlot, vend::kId, record);
    ShowVendor(q, record);

    const int answer = ContinueOrPrint(rt, true);
    if (answer == 0) continue;
    GenerationRange range{q.current_generation, q.current_generation};
    // Without the generation menu the range stays on the current generation, so the flag starts
    // true. A typed range of just that generation counts the same and gets the same title.
    bool current_only = true;
    if (q.generations_offered) {
      ClearRows(rt, 3, 20);
      if (!SelectTransactions(q, range, 5)) continue;
      current_only = range.first == q.current_generation && range.last == q.current_generation;
    }
    ClearRows(rt, 3, 20);
    runtime::ShowScript(rt, "[M1101KL]Please wait, searching Transaction File...<>");
    const std::vector<QueriedInvoice> invoices = InvoicesOf(q, vendor);
    // Several invoices can share a generation; the set reduces them to one entry apiece, in the
    // ascending order GenerationsToList relies on.
    std::set<int> present;
    for (const QueriedInvoice& i : invoices) present.insert(i.generation);
    const std::vector<int> generations = GenerationsToList(present, range);
    if (answer == 1) {
      if (!PrintQuery(q, record, invoices, generations, current_only)) {
        ProgramSwitchPO(q.po);
        return;
      }
    } else if (!ListOnScreen(q, invoices, generations)) {
      continue;
    }
    vendor = NextVendor(rt, vendor);
  }
}

}  // namespace purchasing
