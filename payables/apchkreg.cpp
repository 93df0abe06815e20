/*
 * Prints the checks of the check file, grouped by number and vendor, with a total per check and
 * for the run. PrintCheckRegister opens the report and makes sure there is a record to print, then
 * PrintCheckRegisterLines walks the file by key 2 and looks up vendor and invoice data for each
 * line. These lookups select other files, so the walk saves its key and position and returns to
 * them before it steps on. Both functions report through the shared rt, whose StatusWord steers
 * the loop and whose InputKeyCode is set before the return to the menu.
 */
#include "payables/apchkreg.h"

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
#include "shared/aplib_report.h"

namespace payables {

namespace {

using runtime::FormatUsing;
using shared::GetField;
namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;
namespace key = console::key;

constexpr std::string_view kTitle = "Check Register";
constexpr int kWidth = 132;
constexpr int kPageLines = 55;
// Key 2 is the check number followed by the vendor. It brings the records of one check next to
// each other, and the grouping below depends on that.
constexpr std::int16_t kCheckKey = 2;

constexpr std::string_view kHeadings[] = {
    "-----CHECK-------  --------------VENDOR------------                             INVOICE                  "
    "DISCOUNT",
    " NUMBER    DATE      ID           NAME                   INVOICE NUMBER           DATE       AMOUNT       "
    "AMOUNT   AMOUNT PAID",
    "-------- --------  ------ -------------------------   ------------------------- -------- -------------- "
    "---------- --------------",
};
// The nine fields match the argument order in PrintCheckRegisterLines: number, check date, vendor,
// name, invoice, invoice date, gross, discount, paid. A change here needs the same change in the
// headings and the arguments.
constexpr std::string_view kDetailMask =
    "\\      \\ \\      \\  \\    \\ \\                       \\   \\                       \\ \\      \\ "
    "##,###,###.##- ##,###.##- ##,###,###.##-";
constexpr std::string_view kCheckTotalMask =
    "                                                                                               Total Check "
    "Amount:###,###,###.##-";
constexpr std::string_view kRunTotalMask =
    "                                                           Number Of Checks Written: ####    Total Checks "
    "Written:###,###,###.##-";


// The check being printed.
struct Check {
  std::string number;
  std::string vendor;
  // Counts printed lines, not records: zero means the next line shows the check's number, date and
  // vendor, and more than one brings a total.
  int lines = 0;
  double paid = 0;
  bool voided_shown = false;
};

// The "Total Check Amount" of a check of more than one line.
void PrintCheckTotal(runtime::RunTimeShareBlock& rt, const Check& check, std::int16_t& line) {
  // On a check of one line the total would only repeat the amount paid. The caller's line count
  // grows by two, for the rule and the total.
  if (check.lines > 1) {
    runtime::ReportPrintLine(rt, std::string(116, ' ') + "-------------");
    runtime::ReportPrintLine(rt, FormatUsing(kCheckTotalMask, {check.paid}));
    line = static_cast<std::int16_t>(line + 2);
  }
}

// What the register adds up for the run.
struct RunTotals {
  int checks = 0;
  double paid = 0;
};

// Prints the register body and totals; returns false when the user stopped
// it. REQUIRES: the report is open and the check file is not empty.
bool PrintCheckRegisterLines(APState& ap) {
  RunTotals run;
  runtime::RunTimeShareBlock& rt = ap.rt;
  const shared::FieldTable& table = ap.fields;
  // The cash code is used directly as the index, so accounts 1 to 9 stand in elements 1 to 9.
  std::array<double, 11> cash_accounts{};
  std::array<std::string, 11> items;
  shared::ModuleAccountText2(rt, table, cash_accounts, items);

  std::int16_t line = 1;
  std::int16_t page = 0;
  bool page_started = false;
  bool first = true;
  Check check;
  std::string vendor_name;

  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = kCheckKey;
  Operate(rt, 0);
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
    // A changed key still delivers a record. Its status is cleared so that it is not left standing
    // when ErrorReport runs after the read.
    rt.StatusWord = 0;
    // Key, position and record are copied because the slot is reused before the loop is done with
    // them; the first two bring the walk back to this entry.
    const std::string key2 = slot.SlotKey;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    const std::string record = slot.SlotRecord;
    const std::string vendor = GetField(table, shared::kDetailSlot, dtl::kVendor, record);
    const std::string number = GetField(table, shared::kDetailSlot, dtl::kReference, record);
    const bool voided = GetField(table, shared::kDetailSlot, dtl::kStatus, record) == "D";
    // A check is one check number for one vendor.
    const bool new_check = first || number != check.number || vendor != check.vendor;
    // A voided check shows once, however many records it had.
    const bool passed_over = !new_check && voided && check.voided_shown;
    if (new_check) {
      if (!first) {
        // Counts the check that has just ended, voided ones included; the last check has no
        // successor and is counted after the loop.
        ++run.checks;
        PrintCheckTotal(rt, check, line);
        runtime::ReportPrintLine(rt, "");  // between checks; the run total follows the last one at once
        ++line;
      }
      check = Check{number, vendor, 0, 0, false};
      // Without this a vendor that is not on file would be printed with the name of the one
      // before.
      vendor_name.clear();
      if (ReadByKey(rt, shared::kVendorSlot, 1, Padded(vendor, 6))) {
        vendor_name = GetField(table, shared::kVendorSlot, vend::kName, rt.Files.slots[shared::kVendorSlot].SlotRecord);
      }
      first = false;
    }
    // A record passed over still reaches the repositioning below; otherwise the loop would meet
    // the same entry again.
    if (!passed_over) {
      if (line > kPageLines || !page_started) {
        ++page;
        line = shared::PrintPageHeading(rt, kWidth, line, page, kTitle);
        // The heading takes the cash code of the record that opens the page; a code outside 1 to 9
        // shows account 0.
        const std::string code = GetField(table, shared::kDetailSlot, dtl::kCashCode, record);
        const int k = runtime::Cint(runtime::NumberValue(code));
        const double account = k >= 1 && k <= 9 ? cash_accounts[static_cast<std::size_t>(k)] : 0.0;
        runtime::ReportPrintLine(rt, "** CASH ACCOUNT: " + code + runtime::NumberText(account));
        for (std::string_view h : kHeadings) runtime::ReportPrintLine(rt, h);
        // One cash account line and three heading lines.
        line = static_cast<std::int16_t>(line + 4);
        page_started = true;
      }
      const std::int16_t check_date = DateField(table, shared::kDetailSlot, dtl::kDate, record);
      const double amount = voided ? 0.0 : AmountField(table, shared::kDetailSlot, dtl::kAmount, record);
      const double discount = voided ? 0.0 : AmountField(table, shared::kDetailSlot, dtl::kDiscount, record);
      const std::string invoice = GetField(table, shared::kDetailSlot, dtl::kInvoice, record);
      // The check date stands in when the document has no type or is not in the invoice file.
      std::int16_t invoice_date = check_date;
      const std::string type = GetField(table, shared::kDetailSlot, dtl::kInvoiceType, record);
      // The test for an empty type must come first, since front() needs at least one character.
      if (!type.empty() && ReadByKey(rt, shared::kInvoiceSlot, 1, InvoiceKey(vendor, type.front(), invoice))) {
        invoice_date = DateField(table, shared::kInvoiceSlot, inv::kDate, rt.Files.slots[shared::kInvoiceSlot].SlotRecord);
      }
      const bool first_line = check.lines == 0;
      const std::string check_date_text = first_line ? shared::FieldDateText(check_date) : std::string();
      // The file holds payments as negative amounts, so the signs are turned for print: amount
      // -104.26 with discount 2.00 gives gross 2.00 + 104.26 = 106.26, discount 2.00 and paid
      // 104.26.
      runtime::ReportPrintLine(
          rt, FormatUsing(kDetailMask, {first_line ? number : std::string(), check_date_text,
                                        first_line ? vendor : std::string(), first_line ? vendor_name : std::string(),
                                        voided ? std::string("*** VOIDED ***") : invoice, shared::FieldDateText(invoice_date),
                                        discount - amount, discount, -amount}));
      ++line;
      ++check.lines;
      if (voided) {
        // A voided check's line stands apart from what follows.
        runtime::ReportPrintLine(rt, "");
        ++line;
        check.voided_shown = true;
      } else {
        check.paid += -amount;
        run.paid += -amount;
      }
      std::int16_t stop = 0;
      // A stop leaves at once, before the totals and the closing lines.
      if (shared::CloseReport(rt, stop) != 0) return false;
    }
    // The lookups above may have selected another file. Operation 4 finds the saved entry again
    // and operation 2 moves to the next one; its status must come last, as the loop condition
    // tests it.
    Select(rt, kCheckSlot);
    slot.SlotKeyNumber = kCheckKey;
    slot.SlotKey = key2;
    slot.SlotRecordPos = position;
    Operate(rt, 4);
    shared::ErrorReport(rt);
    Operate(rt, 2);
  }
  EndScan(rt);
  if (!first) {
    ++run.checks;
    PrintCheckTotal(rt, check, line);
    // For a single check the run total would repeat what is already printed.
    if (run.checks > 1) {
      runtime::ReportPrintLine(rt, std::string(116, ' ') + "=============");
      runtime::ReportPrintLine(rt, FormatUsing(kRunTotalMask, {static_cast<std::int32_t>(run.checks), run.paid}));
      line = static_cast<std::int16_t>(line + 2);
    }
  }
  shared::PrintReportEnd(rt, line, kTitle);
  return true;
}

}  // namespace

void PrintCheckRegister(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  ShowKeyBar(rt, kMenuKeyBar);
  // The printer is the fourth character of the assignments, so the string must be at least that
  // long.
  shared::StartReport(rt, ap.PrinterAssignments.substr(3, 1), 3);
  if (rt.InputKeyCode > 1) {
    ProgramSwitchAP(ap);
    return;
  }
  runtime::FieldListInput(rt, "[M0101KM0901L]Report Printing...<>", {});
  runtime::FileSlotEntry& slot = Select(rt, kCheckSlot);
  slot.SlotKeyNumber = kCheckKey;
  Operate(rt, 0);
  // The lines function needs a first record, so an empty file ends here with a message. The report
  // is already open, hence the trailer before the menu.
  if (rt.StatusWord != 0) {
    rt.StatusWord = 0;
    ShowAPMessage(ap, "", "018");
    runtime::ReportTrailer(rt, 25);
    rt.InputKeyCode = key::kF10;
    ProgramSwitchAP(ap);
    return;
  }
  // A stopped report goes back to the menu as if F10 had been pressed; the trailer is written
  // either way.
  if (!PrintCheckRegisterLines(ap)) rt.InputKeyCode = key::kF10;
  runtime::ReportTrailer(rt, 25);
  ProgramSwitchAP(ap);
}

}  // namespace payables
