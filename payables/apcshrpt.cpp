/*
 * Prints a register of the invoices found under the selection key, grouped by vendor, and then
 * returns to the menu. PrintPreCheckRegister starts the report, makes sure the selection is not
 * empty, asks for a run date and calls PrintPreCheckLines for each date the user confirms. That
 * function walks the key entry by entry, reads the invoice and its detail, and adds the document
 * to a vendor total and a run total. File work goes through the slots of the shared block, so
 * lookups in other files disturb the scan, which has to be put back before it can go on.
 */
#include "payables/apcshrpt.h"

#include <array>
#include <string>

#include "payables/ap_records.h"
#include "payables/apcommon.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"

namespace payables {

namespace {

using runtime::FormatUsing;
using shared::GetField;
namespace inv = shared::inv;
namespace vend = shared::vend;
namespace key = console::key;

constexpr std::string_view kTitle = "Pre-Check Register";
constexpr int kWidth = 132;
constexpr int kPageLines = 55;

constexpr std::string_view kVendorMask = "  \\    \\ \\                       \\";
// The first amount starts after 44 characters here and in kTotalMask, and an amount takes 14 plus
// a space, so totals stand under their columns. A new width must also go into kTotalMask,
// kColumns, kRules and the rules printed above the totals.
constexpr std::string_view kDetailMask =
    "         \\                       \\ \\      \\ ##,###,###.##- ##,###,###.##- ##,###,###.##- ##,###,###.##- "
    "\\                       \\";
constexpr std::string_view kTotalMask =
    "                               \\ \\ TOTAL:   ##,###,###.##- ##,###,###.##- ##,###,###.##- ##,###,###.##-";
constexpr std::string_view kColumns =
    "    ID       INVOICE NUMBER          DATE     GROSS AMOUNT    DISCOUNT       NET AMOUNT   AMOUNT TO PAY         "
    "COMMENTS";
constexpr std::string_view kRules =
    "  ------ ------------------------- --------  -------------  -------------  -------------  ------------- "
    "-------------------------";

// One report total: a count and four amounts.
struct PreCheckTotals {
  // Zero means that no document was added since the last reset, which is how a vendor total with
  // nothing in it is held back.
  int documents = 0;
  double open = 0;
  double discount = 0;
  double net = 0;
  double to_pay = 0;
};

void Add(PreCheckTotals& t, double open, double discount, double net, double to_pay) {
  ++t.documents;
  t.open += open;
  t.discount += discount;
  t.net += net;
  t.to_pay += to_pay;
}

void PrintTotal(runtime::RunTimeShareBlock& rt, const PreCheckTotals& t, std::string_view label,
                std::string_view rule) {
  runtime::ReportPrintLine(rt, rule);
  runtime::ReportPrintLine(rt, FormatUsing(kTotalMask, {label, t.open, t.discount, t.net, t.to_pay}));
}

void PrintVendorTotal(runtime::RunTimeShareBlock& rt, const PreCheckTotals& t, std::int16_t& line) {
  // The rule belongs under the fourth amount: 44 characters before the first and three amounts of
  // 15 give 89.
  PrintTotal(rt, t, "", std::string(89, ' ') + "--------------");
  runtime::ReportPrintLine(rt, "");
  // Rule, total and blank line make three. The count must follow the printed lines or the page
  // break comes at the wrong place.
  line = static_cast<std::int16_t>(line + 3);
}

// Prints the register of the selection with `report_date` (MM/DD/YY) in the
// page heading; returns false when the user stopped it. REQUIRES: the
// report is open and the selection key holds at least one entry.
bool PrintPreCheckLines(APState& ap, const std::string& report_date) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  const shared::FieldTable& table = ap.fields;
  std::array<double, 11> cash_accounts{};
  std::array<std::string, 11> items;
  shared::ModuleAccountText2(rt, table, cash_accounts, items);
  runtime::SetReportHeadingDate(rt, report_date);

  std::int16_t line = 1;
  std::int16_t page = 0;
  // Forces the first heading, since a line count of 1 would not pass the page test by itself.
  bool page_started = false;
  PreCheckTotals vendor_totals;
  PreCheckTotals run;
  std::string previous_vendor;
  // The vendor line is held back until a page heading that may be due is out, so that it prints
  // below the heading.
  bool vendor_line_due = false;
  std::string vendor_line;

  runtime::FileSlotEntry& slot = Select(rt, shared::kInvoiceSlot);
  slot.SlotKeyNumber = kSelectionKey;
  Operate(rt, 0);
  // A changed key still delivers an entry, so both statuses keep the scan going.
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
    rt.StatusWord = 0;
    // Entry and position are copied because the scan is put back from them at the end of the pass,
    // after other reads have used the slots.
    const std::string entry = slot.SlotKey;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    const std::string record = slot.SlotRecord;
    const std::string vendor = GetField(table, shared::kInvoiceSlot, inv::kVendor, record);
    if (vendor != previous_vendor) {
      // The finished group gets its total before the new vendor is looked up; the count keeps a
      // total from printing ahead of the first vendor.
      if (vendor_totals.documents > 0) PrintVendorTotal(rt, vendor_totals, line);
      vendor_totals = PreCheckTotals{};
      std::string name;
      if (ReadByKey(rt, shared::kVendorSlot, 1, Padded(vendor, 6))) {
        name = GetField(table, shared::kVendorSlot, vend::kName, rt.Files.slots[shared::kVendorSlot].SlotRecord);
      }
      vendor_line = FormatUsing(kVendorMask, {vendor, name});
      vendor_line_due = true;
      previous_vendor = vendor;
    }
    // Tested before a document only. With the count at 55, a new vendor's line and its first
    // document still go on this page, and so does a total that follows.
    if (line > kPageLines || !page_started) {
      ++page;
      line = shared::PrintPageHeading(rt, kWidth, line, page, kTitle);
      // The heading shows the cash code of the invoice that opens the page.
      const int code = runtime::Cint(runtime::NumberValue(GetField(table, shared::kInvoiceSlot, inv::kCashCode, record)));
      // Codes 1 to 9 index the table; another code prints account 0 instead of reading an
      // unrelated element.
      const double account = code >= 1 && code <= 9 ? cash_accounts[static_cast<std::size_t>(code)] : 0.0;
      runtime::ReportPrintLine(rt, "** CASH ACCOUNT: " + std::to_string(code) + runtime::NumberText(account));
      runtime::ReportPrintLine(rt, kColumns);
      runtime::ReportPrintLine(rt, kRules);
      line = static_cast<std::int16_t>(line + 3);
      page_started = true;
    }

    // The document: its open amount from its distribution and its detail.
    const double gross = shared::SumAmountFields(table, record);
    shared::InvoiceDetailTotals totals;
    // Fills `totals` besides returning the detail sum. The discount below uses
    // totals.credit_discounts, so this call has to come first.
    const double detail = shared::ScanInvoiceDetail(rt, table, position, ap.GenerationCode, totals, {}, 0);
    // Only "N" refuses the discount; a blank field counts as taking it.
    const bool takes_discount = GetField(table, shared::kInvoiceSlot, inv::kDiscountTaken, record) != "N";
    const double discount =
        takes_discount ? AmountField(table, shared::kInvoiceSlot, inv::kDiscount, record) + totals.credit_discounts : 0.0;
    const double open = shared::FnRound2(gross) + shared::FnRound2(detail);
    // With gross 500.00, detail -100.00 and discount 8.00, open is 400.00 and net 392.00. The
    // amount to pay is read from the record, not derived, so it can differ from net.
    const double net = open - shared::FnRound2(discount);
    const double to_pay = AmountField(table, shared::kInvoiceSlot, inv::kAmountToPay, record);
    if (vendor_line_due) {
      runtime::ReportPrintLine(rt, vendor_line);
      ++line;
      vendor_line_due = false;
    }
    const std::int16_t day = DateField(table, shared::kInvoiceSlot, inv::kDate, record);
    runtime::ReportPrintLine(
        rt, FormatUsing(kDetailMask, {GetField(table, shared::kInvoiceSlot, inv::kNumber, record),
                                      shared::FieldDateText(day), open, discount, net, to_pay,
                                      GetField(table, shared::kInvoiceSlot, inv::kComment, record)}));
    ++line;
    Add(vendor_totals, gross + detail, discount, net, to_pay);
    Add(run, gross + detail, discount, net, to_pay);
    std::int16_t stop = 0;
    // Asked after each document; a stop leaves at once, without the totals or the report end.
    if (shared::CloseReport(rt, stop) != 0) return false;

    // The vendor and detail reads may have left another slot selected and the scan elsewhere. Key
    // and record position together find this very entry again, even among equal keys, before the
    // step to the next one.
    Select(rt, shared::kInvoiceSlot);
    slot.SlotKeyNumber = kSelectionKey;
    slot.SlotKey = entry;
    slot.SlotRecordPos = position;
    Operate(rt, 4);
    shared::ErrorReport(rt);
    Operate(rt, 2);
  }
  EndScan(rt);
  if (vendor_totals.documents > 0) PrintVendorTotal(rt, vendor_totals, line);
  PrintTotal(rt, run, "RUN", std::string(90, ' ') + "=============");
  line = static_cast<std::int16_t>(line + 2);
  shared::PrintReportEnd(rt, line, kTitle);
  return true;
}

}  // namespace

void PrintPreCheckRegister(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  ShowKeyBar(rt, kMenuKeyBar);
  // The second character of the assignments selects the printer for this report.
  shared::StartReport(rt, ap.PrinterAssignments.substr(1, 1), 3);
  if (rt.InputKeyCode > 1) {
    ProgramSwitchAP(ap);
    return;
  }
  runtime::FieldListInput(rt, "[M0101KL]<>", {});
  runtime::FileSlotEntry& slot = Select(rt, shared::kInvoiceSlot);
  slot.SlotKeyNumber = kSelectionKey;
  Operate(rt, 0);
  // An empty selection ends here, which gives PrintPreCheckLines the entry it requires.
  if (rt.StatusWord != 0) {
    rt.StatusWord = 0;
    ShowAPMessage(ap, "", "016");
    runtime::ReportTrailer(rt, 25);
    rt.InputKeyCode = key::kF10;
    ProgramSwitchAP(ap);
    return;
  }
  for (;;) {
    const std::int16_t date = shared::PromptDate(rt, "Run Date:", 5, 1, ap.RunDateNumber, "{  0*0}", "404");
    if (rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10) break;
    // Kept now because the printing below may change LastKey, and the test at the end of the loop
    // needs the key that left the date field.
    const std::int16_t left_with = rt.LastKey;
    // Enter, Tab or Down print the report; Escape, Down or Shift-Tab then
    // ask for another date, any other key goes to the menu.
    if (rt.InputKeyCode <= 1) {
      runtime::FieldListInput(rt, "[M0101KM0901L]Report Printing...<>", {});
      if (!PrintPreCheckLines(ap, date == runtime::kNoDate ? std::string() : runtime::DateToText(date))) {
        rt.InputKeyCode = key::kF10;
        break;
      }
    }
    if (left_with != key::kEscape && left_with != key::kDown && left_with != key::kShiftTab) break;
  }
  runtime::ReportTrailer(rt, 25);
  ProgramSwitchAP(ap);
}

}  // namespace payables
