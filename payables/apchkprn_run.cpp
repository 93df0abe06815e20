// The check printing task: set-up screen, vendor passes, stub overflow, the
// control form and the last check number.

#include <array>
#include <cmath>
#include <string>

#include "payables/apchkprn.h"
#include "payables/apchkprn_form.h"
#include "payables/apcommon.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/printer_table.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_entry.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"

namespace payables {

namespace {

using shared::GetField;
namespace inv = shared::inv;
namespace opt = shared::opt;
namespace vend = shared::vend;
namespace key = console::key;

constexpr std::string_view kTitle = "Print Checks";
constexpr std::string_view kLeaveKeys = "{  0*0}";
constexpr int kWorkingRow = 14;

// Thrown where the run must stop at once (a check number already used, a
// user break); the task then keeps the last number printed and goes to the
// menu.
struct RunStopped {};

bool IsLeaveKey(int k) { return k == key::kF10 || k == key::kShiftF10; }
bool IsBackKey(int k) { return k == key::kUp || k == key::kShiftTab; }

void Show(runtime::RunTimeShareBlock& rt, std::string_view script) {
  runtime::FieldListInput(rt, std::string(script) + "<>", {});
}


int Digit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9' ? s[0] - '0' : 0; }

// What the task keeps between its steps.
struct CheckRun {
  CheckForm form;
  bool reprint = false;
  std::string first_entry;  // the first selection-key entry's date and cash code
  std::string options;      // the AP options record
};

// The vendor's name and both forms of its payee lines into the form.
void ReadPayee(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::string_view vendor,
               CheckForm& form) {
  std::string name;
  std::array<std::string, 4> address;
  if (ReadByKey(rt, shared::kVendorSlot, 1, Padded(vendor, 6))) {
    const std::string& r = rt.Files.slots[shared::kVendorSlot].SlotRecord;
    name = GetField(table, shared::kVendorSlot, vend::kName, r);
    for (int i = 0; i < 4; ++i) address[static_cast<std::size_t>(i)] = GetField(table, shared::kVendorSlot, vend::kAddress1 + i, r);
  }
  // The remittance address, when the vendor has one, replaces the vendor's.
  if (ReadByKey(rt, shared::kAddressSlot, 1, Padded(vendor, 6))) {
    const std::string& a = rt.Files.slots[shared::kAddressSlot].SlotRecord;
    for (int i = 0; i < 4; ++i) {
      address[static_cast<std::size_t>(i)] = GetField(table, shared::kAddressSlot, shared::addr::kLine1 + i, a);
    }
  }
  form.vendor = Padded(vendor, 6);
  form.vendor_name = name;
  form.separate_payee = PayeeLines(name, address, false);
  form.joined_payee = PayeeLines(name, address, true);
}

// The message of a check number already used at the vendor's check.
[[noreturn]] void NumberUsedStop(runtime::RunTimeShareBlock& rt, double number, const CheckForm& form) {
  rt.MessageCode.clear();
  rt.MessageText = "Check number" + runtime::NumberText(number) + " to be printed for '" + form.vendor +
                   " - " + runtime::TrimRight(form.vendor_name) +
                   "' has already been used. You must either void the check previously printed or use a "
                   "check number which has not been printed.";
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
  throw RunStopped{};
}

// A check whose stub was printed but whose face cannot be: its payment
// records are voided (no check pays them) and its number counts as used, so
// that the register shows it voided and a re-print pays the vendor again.
void AbandonCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form) {
  if (form.check.invoices == 0) return;
  ReprintVendor(rt, table, form.vendor);
  form.check = CheckTotals{};
  form.check_number = NextCheckNumber(form.check_number);
  ++form.faces_printed;
}

// A full stub: the records written so far move to the next number, the
// current number becomes a VOID check, and the vendor's check continues on
// a fresh form with the following number.
void ContinueOnNextCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form) {
  // The current number was tested when its check was started; the
  // continuation check's number is tested here.
  const double next = NextCheckNumber(form.check_number);
  if (CheckNumberUsed(rt, form.cash_code, next)) {
    AbandonCheck(rt, table, form);
    NumberUsedStop(rt, next, form);
  }
  MoveCheckRecords(rt, table, form.vendor, form.check_number, next);
  const CheckTotals carried = form.check;
  form.payee = form.joined_payee;
  PrintStubTotal(rt, form, form.check.paid, "  SUB TOTAL=");
  PrintVoidCheck(rt, table, form, 0);
  // The continuation check carries every payment record of the vendor.
  form.check = carried;
  form.payee = form.separate_payee;
  StartCheck(rt, form);
}

void FinishCheck(runtime::RunTimeShareBlock& rt, CheckForm& form, std::string_view label) {
  form.payee = form.joined_payee;
  PrintStubTotal(rt, form, form.check.paid, label);
  PrintCheckFace(rt, form, form.check.paid);
}

// One pass over the selection for the vendors start to end. Returns whether
// an invoice was printed.
bool PrintPass(APState& ap, CheckRun& run, const std::string& start, const std::string& end) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  const shared::FieldTable& table = ap.fields;
  CheckForm& form = run.form;
  Show(rt, "[M" + runtime::ZeroPad(kWorkingRow, 2) + "18KL]Working On:");
  runtime::FileSlotEntry& slot = Select(rt, shared::kInvoiceSlot);
  slot.SlotKeyNumber = kSelectionKey;
  slot.SlotKey = run.first_entry + start;
  Operate(rt, 1);
  bool printed = false;
  bool first = true;
  std::string previous;
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) {
    rt.StatusWord = 0;
    const std::string entry = slot.SlotKey;
    const std::string vendor = entry.substr(7, 6);
    if (vendor < start || vendor > end) {
      Select(rt, shared::kInvoiceSlot);
      Operate(rt, 2);
      continue;
    }
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    StubInvoice invoice{slot.SlotRecord, slot.SlotRecordPos};
    if (first || vendor != previous) {
      if (form.check.invoices > 0) FinishCheck(rt, form, "   TOTAL =");
      ReadPayee(rt, table, vendor, form);
      const int cash_code = Digit(GetField(table, shared::kInvoiceSlot, inv::kCashCode, invoice.record));
      if (CheckNumberUsed(rt, cash_code, form.check_number)) NumberUsedStop(rt, form.check_number, form);
      if (run.reprint) ReprintVendor(rt, table, vendor);
      form.payee = form.separate_payee;
      StartCheck(rt, form);
      previous = vendor;
      first = false;
    }
    Show(rt, "[M" + runtime::ZeroPad(kWorkingRow, 2) + "30HZ]" + vendor + " - " + form.vendor_name);
    // A full stub (line 15 reached, 14 for an invoice of two lines) goes on
    // to the next check inside PrintStubLine.
    PrintStubLine(rt, table, form, invoice, ContinueOnNextCheck);
    printed = true;
    std::int16_t stop = 0;
    if (shared::CloseReport(rt, stop) != 0) {
      AbandonCheck(rt, table, form);
      throw RunStopped{};
    }
    // The invoice's selection entry again, for the next one.
    Select(rt, shared::kInvoiceSlot);
    slot.SlotKeyNumber = kSelectionKey;
    slot.SlotKey = entry;
    slot.SlotRecordPos = invoice.position;
    Operate(rt, 4);
    shared::ErrorReport(rt);
    Operate(rt, 2);
  }
  EndScan(rt);
  if (form.check.invoices > 0) FinishCheck(rt, form, "    TOTAL=");
  return printed;
}

enum class SetupResult { kStart, kLeave };

// The check date, starting number and masks.
SetupResult CheckRunSetup(APState& ap, CheckRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  const shared::FieldTable& table = ap.fields;
  CheckForm& form = run.form;
  form.check_date = ap.RunDateNumber;
  form.check_number = DefaultStartingNumber(ReadLastCheckNumber(rt));
  run.options = shared::ReadModuleRecord(rt, shared::kOptionsSlot);
  shared::ErrorReport(rt);
  form.preprinted_stubs = GetField(table, shared::kOptionsSlot, opt::kPreprintedStubs, run.options) == "Y";
  if (GetField(table, shared::kOptionsSlot, opt::kCompanyOnCheck, run.options) == "Y") {
    form.company = {"", ap.CompanyName, ap.CompanyAddress1, ap.CompanyAddress2, ap.CompanyAddress3, ""};
  }
  for (int k = 1; k <= 9; ++k) {
    form.ap_accounts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(
        runtime::NumberValue(GetField(table, shared::kOptionsSlot, opt::kFirstAPAccount + k - 1, run.options)));
  }
  form.formats = StandardCheckFormats(form.preprinted_stubs);
  form.generation = ap.GenerationCode;

  runtime::FileSlotEntry& slot = Select(rt, shared::kInvoiceSlot);
  slot.SlotKeyNumber = kSelectionKey;
  Operate(rt, 0);
  if (rt.StatusWord != 0) {
    rt.StatusWord = 0;
    ShowAPMessage(ap, "", "016");
    return SetupResult::kLeave;
  }
  run.first_entry = slot.SlotKey.substr(0, 7);
  form.cash_code = Digit(run.first_entry.substr(6, 1));

  if (CountActiveDetail(rt, table, kCheckSlot) > 0) {
    if (!MessageBoxYes(rt, "017", "", "01KH]Re-Print (Y/N):<Y001701>", true) || rt.InputKeyCode > 1) {
      rt.InputKeyCode = key::kF10;
      return SetupResult::kLeave;
    }
    run.reprint = true;
  }

  ShowKeyBar(rt, kMenuKeyBar);
  shared::StartReport(rt, ap.PrinterAssignments.substr(2, 1), 5);
  if (rt.InputKeyCode > 1) return SetupResult::kLeave;
  form.single_sheet = rt.PrintDestination != "D" && rt.PrintDestination != "S" &&
                      rt.report.entry.size() == static_cast<std::size_t>(runtime::kPrinterEntryLength) &&
                      runtime::EntrySingleSheet(rt.report.entry);

  Show(rt, "[M0401KL]Check Printed Date:[M0601KL]Starting Check Number:[M0801KL]Print Check Mask (Y/N):");
  std::string mask = "Y";
  int field = 1;
  for (;;) {
    std::int16_t date = form.check_date;
    double number = form.check_number;
    // Every field on show, then the one being edited.
    runtime::FieldListInput(rt, "[H]<D042108310N062408311Y082501312!", {&date, &number, &mask});
    if (field == 1) {
      ShowKeyBar(rt, kMenuKeyBar);
      runtime::FieldListInput(rt, "[H]<D{!  0*0}042108310>", {&date});
      ShowKeyBar(rt, runtime::kStandardKeyBar);
      if (IsLeaveKey(rt.LastKey) && rt.InputKeyCode > 1) return SetupResult::kLeave;
      if (date == runtime::kNoDate || date == 0) continue;
      form.check_date = date;
      if (rt.InputKeyCode == 0) field = 2;
      else if (IsBackKey(rt.InputKeyCode)) field = 3;
      continue;
    }
    if (field == 2) {
      runtime::FieldListInput(rt, "[H]<N{!}062408311>", {&number});
      const bool back = rt.InputKeyCode > 1;
      if (number < 1 || number > kLastCheckNumber) number = form.check_number;
      form.check_number = std::floor(number);
      if (CheckNumberUsed(rt, form.cash_code, form.check_number)) {
        ShowAPMessage(ap, "", "076");
        continue;
      }
      field = back ? 1 : 3;
      continue;
    }
    runtime::FieldListInput(rt, "[H]<Y{!}082501312>", {&mask});
    if (rt.InputKeyCode > 1) {
      field = 2;
      continue;
    }
    if (CheckNumberUsed(rt, form.cash_code, form.check_number)) {
      ShowAPMessage(ap, "", "076");
      field = 2;
      continue;
    }
    if (mask == "Y") {
      PrintMask(rt, table, form);
      continue;
    }
    return SetupResult::kStart;
  }
}

// The passes over the vendors; returns whether the last pass printed.
bool VendorPasses(APState& ap, CheckRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  if (!run.reprint) return PrintPass(ap, run, std::string(6, ' '), std::string(6, '\xff'));
  bool last_printed = false;
  bool first = true;
  for (;;) {
    if (!first && !last_printed) ShowAPMessage(ap, "", "077");
    std::string start(6, ' ');
    std::string end(6, '\xff');
    ShowKeyBar(rt, kMenuKeyBar);
    shared::SelectVendorRange(rt, ap.fields, run.options, start, end, 10, kLeaveKeys);
    if (rt.InputKeyCode != 0) {
      if (IsLeaveKey(rt.LastKey) || IsLeaveKey(rt.InputKeyCode)) return !first && last_printed;
      continue;
    }
    start = Padded(start, 6);
    end = Padded(end, 6);
    Show(rt, end == std::string(6, '\xff') ? "[M1001KL]All Vendors Selected."
                                           : "[M1001KL]Vendors " + start + " Thru " + end + " Selected.");
    last_printed = PrintPass(ap, run, start, end);
    first = false;
  }
}

// The check number before `number`: 99999999 before 1.
double PreviousCheckNumber(double number) { return number <= 1 ? kLastCheckNumber : number - 1; }

// The control form, on blank paper through its own output or on the check
// stock.
void ControlForm(APState& ap, CheckRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  CheckForm& form = run.form;
  for (;;) {
    const std::string answer =
        shared::PromptChoice(rt, "Print control report on blank paper (Y/N):", 10, 1, "N", "YN", "", "313");
    if (answer == "Y") {
      runtime::ReportTrailer(rt, 25);
      shared::StartReport(rt, ap.PrinterAssignments.substr(0, 1), 2);
      if (rt.InputKeyCode > 1) continue;
      if (form.single_sheet) runtime::PageEject(rt);
      PrintControlForm(rt, ap.fields, form, true);
      std::int16_t line = 2;
      shared::PrintReportEnd(rt, line, kTitle);
      // The control form took no number.
      form.check_number = PreviousCheckNumber(form.check_number);
      return;
    }
    // On check stock the form is a voided check: its number must be free.
    if (CheckNumberUsed(rt, form.cash_code, form.check_number)) {
      ShowAPMessage(ap, "", "076");
      continue;
    }
    PrintControlForm(rt, ap.fields, form, false);
    if (form.single_sheet) runtime::PageEject(rt);
    return;
  }
}

// The control record keeps the number of the last form printed.
void KeepLastNumber(runtime::RunTimeShareBlock& rt, const CheckForm& form) {
  if (form.faces_printed > 0) WriteLastCheckNumber(rt, PreviousCheckNumber(form.check_number));
}

}  // namespace

void PrintCheckRun(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  CheckRun run;
  try {
    if (CheckRunSetup(ap, run) == SetupResult::kLeave) {
      KeepLastNumber(rt, run.form);
      if (rt.report.kind != runtime::ReportKind::kNone) runtime::ReportTrailer(rt, 25);
      ProgramSwitchAP(ap);
      return;
    }
    run.form.comments_on_stub = GetField(ap.fields, shared::kOptionsSlot, opt::kCommentsOnStub, run.options) == "Y";
    const bool printed = VendorPasses(ap, run);
    Show(rt, "[M" + runtime::ZeroPad(kWorkingRow, 2) + "01KL]");
    if (printed) ControlForm(ap, run);
    KeepLastNumber(rt, run.form);
  } catch (const RunStopped&) {
    KeepLastNumber(rt, run.form);
  } catch (...) {
    // A file error on the way: the checks printed so far are recorded, so
    // their numbers are kept before the error goes to the menu.
    KeepLastNumber(rt, run.form);
    throw;
  }
  if (rt.report.kind != runtime::ReportKind::kNone) runtime::ReportTrailer(rt, 25);
  ProgramSwitchAP(ap);
}

}  // namespace payables
