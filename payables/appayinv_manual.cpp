// Manual checks of the payment selection: a check written by hand is
// reconciled with the invoices it pays, posted straight into the invoice
// detail file with its G/L transfers, and listed on the "Enter Manual Checks
// Control Report". A check that pays more than is marked leaves the excess
// as an open credit of the vendor (the overpayment adjustment).

#include <cmath>

#include "payables/apchkprn.h"
#include "payables/appayinv_task.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"
#include "shared/aplib_writers.h"

namespace payables {

namespace {

namespace key = console::key;
using shared::FnRound2;
using shared::GetField;
using shared::kInvoiceSlot;
using shared::kVendorSlot;
using shared::SetField;
namespace inv = shared::inv;
namespace vend = shared::vend;

constexpr std::string_view kReportTitle = "Enter Manual Checks Control Report";
constexpr std::string_view kOverpaymentComment = "Overpayment Adjustment";
// The check date field starts from this fixed day number (shown blank).
constexpr std::int16_t kInitialCheckDate = static_cast<std::int16_t>(0xB8A9);


void ClearRows(runtime::RunTimeShareBlock& rt, int from, int to) {
  for (int row = from; row <= to; ++row) shared::ShowText(rt, row, 1, "[KL]");
}

// "[M2001KL]ACCEPT (Y/N):" of the check and overpayment windows: 1 yes,
// 0 no, -1 backed out.
int AcceptWindow(runtime::RunTimeShareBlock& rt) {
  std::string answer = "Y";
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt, "[M2001KL]ACCEPT (Y/N):[H]<Y001501>", {&answer});
  shared::ShowText(rt, 20, 1, "[KL]");
  if (BackKey(rt.InputKeyCode)) return -1;
  return answer == "Y" ? 1 : 0;
}

}  // namespace

bool EnterManualCheck(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  ManualCheck& check = task.check;
  runtime::FieldListInput(rt,
                          "[M1123L]\xDA" + std::string(34, '\xC4') + "\xBF[M1223]\xB3 Check Amount :" +
                              std::string(19, ' ') + "\xB3[M1323]\xB3 Check Date...:" + std::string(19, ' ') +
                              "\xB3[M1423]\xB3 Check Number :" + std::string(19, ' ') + "\xB3[M1523]\xC0" +
                              std::string(34, '\xC4') + "\xD9<>",
                          {});
  static constexpr const char* kFields[] = {"Q{!  80}124011228", "D{!  80}134008229", "N{!  80}144008230"};
  runtime::FieldListInput(rt, "[H]<Q124011D134008N144008!", {&check.amount, &check.date, &check.number});
  int field = 1;
  for (;;) {
    rt.FieldCursor = 0;
    const std::string script = "[H]<" + std::string(kFields[field - 1]) + ">";
    if (field == 1) runtime::FieldListInput(rt, script, {&check.amount});
    if (field == 2) runtime::FieldListInput(rt, script, {&check.date});
    if (field == 3) runtime::FieldListInput(rt, script, {&check.number});
    const int left = rt.InputKeyCode;
    if (left == key::function_key(8)) {
      ClearRows(rt, 11, 15);
      return false;
    }
    if (left == key::kF10) {
      const std::string problem = ManualCheckProblem(rt, check, task.run.cash_code, 0);
      if (!problem.empty()) {
        ShowAPMessage(task.ap, "", problem);
        field = problem == "115" ? 1 : 3;
        continue;
      }
      if (check.date < 0) {  // no date typed: a check needs its date
        field = 2;
        continue;
      }
      const int accepted = AcceptWindow(rt);
      if (accepted == 1) {
        ClearRows(rt, 11, 15);
        return true;
      }
      if (accepted == 0) {
        shared::ShowText(rt, 19, 1, "[KL]");
        field = 1;
        continue;
      }
      shared::ShowText(rt, 10, 1, "[KL]");
      ClearRows(rt, 11, 15);
      return false;
    }
    const bool back = BackKey(left);
    const bool forward = left == 0;
    if (!back && !forward) continue;
    if (field != 2) {
      const std::string problem = ManualCheckProblem(rt, check, task.run.cash_code, field);
      if (!problem.empty()) {
        ShowAPMessage(task.ap, "", problem);
        continue;
      }
    } else if (check.date < 0) {
      continue;
    }
    if (back) field = field == 1 ? 3 : field - 1;
    if (forward) field = field == 3 ? 1 : field + 1;
  }
}

bool EnterOverpaymentInvoice(SelectionTask& task, std::string& number, std::int16_t& code) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  runtime::FieldListInput(rt,
                          "[M1120L]\xDA" + std::string(46, '\xC4') + "\xBF[M1220]\xB3  Invoice Number...:" +
                              std::string(26, ' ') + "\xB3[M1320]\xB3  A/P Account Code :" + std::string(26, ' ') +
                              "\xB3[M1420]\xC0" + std::string(46, '\xC4') + "\xD9<>",
                          {});
  number.resize(23, ' ');
  int field = 1;
  auto fail = [&](const std::string& problem) {
    if (problem.size() == 3) {
      ShowAPMessage(task.ap, "", problem);
    } else {
      ShowAPMessage(task.ap, problem);
    }
  };
  for (;;) {
    rt.FieldCursor = 0;
    if (field == 1) runtime::FieldListInput(rt, "[H]<A{!   0}124223200>", {&number});
    if (field == 2) runtime::FieldListInput(rt, "[H]<N{!2  0}134201227>", {&code});
    const int left = rt.InputKeyCode;
    if (field == 2 && (left == key::function_key(2) || code == 0)) {
      int in_use = 0;
      for (std::size_t i = 1; i < task.ap_items.size() && !task.ap_items[i].empty(); ++i) ++in_use;
      const int chosen = ChooseAccountCode(rt, task.ap_items, "<A/P Acct.>", in_use > 4 ? 2 : 1);
      if (chosen != 0) code = static_cast<std::int16_t>(chosen);
      runtime::FieldListInput(rt, "[H]<N134201!", {&code});
      if (left == key::function_key(2)) continue;
    }
    if (left == key::kF10) {
      const std::string problem = OverpaymentInvoiceProblem(task, number, code);
      if (!problem.empty()) {
        fail(problem);
        field = problem == "013" ? 2 : 1;
        continue;
      }
      const int accepted = AcceptWindow(rt);
      if (accepted == 1) {
        ClearRows(rt, 11, 14);
        return true;
      }
      if (accepted == 0) {
        field = 1;
        continue;
      }
      ClearRows(rt, 11, 14);
      return false;
    }
    if (BackKey(left)) {
      if (field == 1) {
        ClearRows(rt, 11, 14);
        return false;
      }
      field = 1;
      continue;
    }
    if (left != 0) continue;
    // Each field is checked as it is left.
    const std::string problem = field == 1 ? OverpaymentInvoiceProblem(task, number, 1) : OverpaymentInvoiceProblem(task, number, code);
    const bool own_field = field == 1 ? problem != "013" : problem == "013";
    if (!problem.empty() && own_field) {
      fail(problem);
      continue;
    }
    field = field == 1 ? 2 : 1;
  }
}

namespace {

std::string NumberWithoutBlank(double number) {
  std::string text = runtime::NumberText(number);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Starts a new page of the control report when `needed` lines do not fit.
void MakeRoom(SelectionTask& task, int needed) {
  ManualCheckReport& r = task.report;
  if (r.line + needed >= ManualCheckReport::kPageLength) {
    r.line = shared::PrintPageHeading(task.ap.rt, ManualCheckReport::kWidth, r.line, r.page, kReportTitle);
  }
}

void PrintReportLine(SelectionTask& task, std::string_view text) {
  runtime::ReportPrintLine(task.ap.rt, text);
  ++task.report.line;
}

void PrintCheckLine(SelectionTask& task, const std::string& number_text, const std::string& date_text) {
  ManualCheckReport& r = task.report;
  if (r.line == 5 || r.last_excess > 0.005) {
    MakeRoom(task, 5);
    runtime::ReportPrintLine(task.ap.rt, "");
    runtime::ReportPrintLine(task.ap.rt, "");
    runtime::ReportPrintLine(task.ap.rt,
                             "--------------VENDOR------------      -----CHECK-------                              "
                             "DISCOUNT");
    runtime::ReportPrintLine(task.ap.rt,
                             "  ID           NAME                    NUMBER    DATE               AMOUNT            "
                             "AMOUNT           CHECK AMOUNT");
    runtime::ReportPrintLine(task.ap.rt,
                             "------ -------------------------      -------- --------         --------------    "
                             "--------------      -------------");
    r.line = static_cast<std::int16_t>(r.line + 5);
  }
  const double discounts = task.vendor.discounts;
  PrintReportLine(task, runtime::FormatUsing("\\    \\ \\                        \\     \\      \\ \\      \\          "
                                             "##,###,###.##-    ##,###,###.##-     ##,###,###.##-",
                                             {task.vendor_id, task.vendor_name, number_text, date_text,
                                              task.check.amount + discounts, discounts, task.check.amount}));
}

void PrintOverpaymentLines(SelectionTask& task, std::string_view number, const std::string& number_text,
                           const std::string& date_text, double excess) {
  MakeRoom(task, 5);
  runtime::ReportPrintLine(task.ap.rt, "");
  runtime::ReportPrintLine(task.ap.rt, "");
  runtime::ReportPrintLine(task.ap.rt,
                           "          INVOICE/CREDIT NO.            DATE            AMOUNT                     COMMENT ");
  runtime::ReportPrintLine(task.ap.rt,
                           "       -------------------------      --------      --------------        "
                           "-------------------------");
  task.report.line = static_cast<std::int16_t>(task.report.line + 4);
  constexpr std::string_view kLine = "       \\                       \\      \\        \\     ##,###,###.##-       "
                                     "\\                        \\ \\           \\";
  PrintReportLine(task, runtime::FormatUsing(kLine, {std::string(number), date_text, excess,
                                                     std::string(kOverpaymentComment)}));
  PrintReportLine(task, runtime::FormatUsing(kLine, {"Ck " + number_text + " Overpmt Adj", date_text, excess,
                                                     std::string(kOverpaymentComment)}));
}

// Adds an invoice record under its three keys and stores its own position.
std::int32_t AddInvoiceDocument(SelectionTask& task, std::string& record, std::string_view number, char type) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = InvoiceKey(task.vendor_id, type, number);
  slot.SlotRecord = record;
  runtime::RecordAdd(rt);
  shared::ErrorReport(rt);
  const std::int32_t position = slot.SlotRecordPos;
  runtime::KeyEntryInsert(rt, 2, InvoiceDueKey(task.ap.fields, record), position);
  shared::ErrorReport(rt);
  // Vendor first, as every other document's key 3, so that the vendor's
  // documents by date include it.
  runtime::KeyEntryInsert(rt, 3, InvoiceDateKey(task.ap.fields, record), position);
  shared::ErrorReport(rt);
  SetField(task.ap.fields, kInvoiceSlot, inv::kOwnPosition, runtime::MKL(position), record);
  slot.SlotRecord = record;
  slot.SlotRecordPos = position;
  Rewrite(rt, kInvoiceSlot);
  return position;
}

std::string OverpaymentDocument(SelectionTask& task, std::string_view number, char type, double amount,
                                int ap_code, std::int32_t distribution_account) {
  const shared::FieldTable& t = task.ap.fields;
  const std::int16_t date = task.check.date;
  std::string r;
  shared::InitRecord(t, kInvoiceSlot, r);
  SetField(t, kInvoiceSlot, inv::kVendor, task.vendor_id, r);
  SetField(t, kInvoiceSlot, inv::kNumber, Padded(number, 23), r);
  SetField(t, kInvoiceSlot, inv::kDate, runtime::MKI(date), r);
  SetField(t, kInvoiceSlot, inv::kType, std::string(1, type), r);
  SetField(t, kInvoiceSlot, inv::kGross, runtime::MKD(amount), r);
  SetField(t, kInvoiceSlot, inv::kDueDate, runtime::MKI(date), r);
  SetField(t, kInvoiceSlot, inv::kDiscount, runtime::MKD(0), r);
  SetField(t, kInvoiceSlot, inv::kDiscountDate, runtime::MKI(date), r);
  SetField(t, kInvoiceSlot, inv::kFirstAccount, shared::ZeroPadNumber(distribution_account, 6), r);
  SetField(t, kInvoiceSlot, inv::kFirstAmount, runtime::MKD(amount), r);
  SetField(t, kInvoiceSlot, inv::kAPCode, std::to_string(ap_code % 10), r);
  SetField(t, kInvoiceSlot, inv::kCashCode, std::to_string(task.run.cash_code), r);
  SetField(t, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(type == '1' ? task.run.selection_date : 0), r);
  SetField(t, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(type == '1' ? amount : 0), r);
  SetField(t, kInvoiceSlot, inv::kDiscountTaken, "N", r);
  SetField(t, kInvoiceSlot, inv::kComment, Padded(kOverpaymentComment, 25), r);
  SetField(t, kInvoiceSlot, inv::kDate34, runtime::MKI(task.run.selection_date), r);
  SetField(t, kInvoiceSlot, inv::kGeneration, Padded(task.run.generation, 2), r);
  SetField(t, kInvoiceSlot, inv::kOverpaymentFlag, "Y", r);
  SetField(t, kInvoiceSlot, inv::kOrigin, "O", r);
  return r;
}

// Moves a payment line from the check file into the invoice detail file.
void PostPaymentLine(SelectionTask& task, const PaymentLine& line) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  const std::int32_t position = WritePaymentDetail(rt, t, line, task.run.generation);
  // The check-file record already carries the data generation.
  const std::string record = PaymentDetailRecord(t, line, task.run.generation);
  runtime::FileSlotEntry& checks = Select(rt, kCheckSlot);
  const std::string number_text = CheckNumberText(line.check_number);
  shared::WriteDetailRecord(rt, t, shared::kDetailSlot, record, line.vendor, line.check_date, number_text);
  Select(rt, kCheckSlot);
  runtime::KeyEntryRemove(rt, 2, number_text + Padded(line.vendor, 6), position);
  shared::ErrorReport(rt);
  runtime::KeyEntryRemove(rt, 1, Padded(line.vendor, 6) + Padded(line.invoice, 23), position);
  shared::ErrorReport(rt);
  runtime::RecordDeleteAt(rt, checks.SlotHandle, position);
  shared::ErrorReport(rt);
}

}  // namespace

bool AskYesNo(runtime::RunTimeShareBlock& rt, std::string_view text, std::string_view prompt) {
  return MessageBoxYes(rt, "", text, prompt) && rt.InputKeyCode <= 1;
}

std::string ManualCheckProblem(runtime::RunTimeShareBlock& rt, const ManualCheck& check, int cash_code, int field) {
  if ((field == 0 || field == 1) && check.amount < 0.005) return "115";
  if (field == 0 || field == 3) {
    if (check.number == 0) return "075";
    if (CheckNumberUsed(rt, cash_code, check.number)) return "076";
  }
  return {};
}

std::string ManualCheckReference(double number) {
  const std::string text = runtime::NumberText(number);
  return text.size() <= 6 ? "Ck" + text : NumberWithoutBlank(number);
}

std::string OverpaymentInvoiceProblem(SelectionTask& task, std::string_view number, int ap_code) {
  if (number.find_first_not_of(' ') == std::string_view::npos) return "Invoice Number must be entered.";
  for (const char type : std::string_view("123")) {
    if (ReadByKey(task.ap.rt, kInvoiceSlot, 1, InvoiceKey(task.vendor_id, type, number))) return "023";
  }
  if (ap_code < 1 || ap_code > 9 || task.ap_accounts[static_cast<std::size_t>(ap_code)] == 0) return "013";
  return {};
}

void CreateOverpaymentAdjustment(SelectionTask& task, std::string_view number, double excess, int ap_code) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  std::int32_t distribution = 0;
  if (ReadByKey(rt, kVendorSlot, 1, task.vendor_id)) {
    distribution = static_cast<std::int32_t>(
        runtime::NumberValue(GetField(t, kVendorSlot, vend::kDistributionAccount, rt.Files.slots[kVendorSlot].SlotRecord)));
  }
  const double gross = -excess;
  std::string memo = OverpaymentDocument(task, number, '3', gross, ap_code, distribution);
  AddInvoiceDocument(task, memo, number, '3');

  // The memo is open credit from now on: the vendor's and the run's.
  task.open_credit = FnRound2(task.open_credit + gross);
  if (ReadByKey(rt, kVendorSlot, 1, task.vendor_id)) {
    std::string& v = rt.Files.slots[kVendorSlot].SlotRecord;
    const double field18 = AmountField(t, kVendorSlot, vend::kOpenCredit, v);
    SetField(t, kVendorSlot, vend::kOpenCredit, runtime::MKD(FnRound2(field18 + gross)), v);
    Rewrite(rt, kVendorSlot);
  }
  task.run.control.available_credit -= gross;
  WriteSelectionControl(rt, task.run.control);

  const std::string adjustment_number = "Ck " + CheckNumberText(task.check.number);
  std::string adjustment = OverpaymentDocument(task, adjustment_number, '1', excess, ap_code, distribution);
  AddInvoiceDocument(task, adjustment, adjustment_number, '1');
  WriteSelection(rt, t, task.run, task.vendor, task.vendor_id, adjustment_number, adjustment);
}

void PostManualCheck(SelectionTask& task, std::string_view overpayment_number, int ap_code, bool overpayment) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  const ManualCheck& check = task.check;
  const std::string number_text = CheckNumberText(check.number);
  const std::string date_text = runtime::DateToText(check.date);
  if (task.report.started) PrintCheckLine(task, number_text, date_text);

  const VendorAccumulators& v = task.vendor;
  const double excess = FnRound2(check.amount - (v.marked - v.credit_applied) + v.discounts);
  const std::string reference = ManualCheckReference(check.number);
  const std::int32_t cash_account = task.CashAccount();

  // The vendor's documents selected in this run, by the selection key.
  const std::string prefix =
      SelectionKey(runtime::MKI(task.run.selection_date), std::to_string(task.run.cash_code), task.vendor_id, "")
          .substr(0, 13);
  double discounts_posted = 0;
  for (;;) {
    runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
    slot.SlotKeyNumber = kSelectionKey;
    slot.SlotKey = prefix;
    Operate(rt, 1);
    if (rt.StatusWord == runtime::kEndOfIndex || slot.SlotKey.compare(0, prefix.size(), prefix) != 0) break;
    if (rt.StatusWord != 0 && rt.StatusWord != runtime::kNotExact) shared::ErrorReport(rt);
    rt.StatusWord = 0;
    const std::string selection_key = slot.SlotKey;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    std::string record = slot.SlotRecord;
    const std::string number = GetField(t, kInvoiceSlot, inv::kNumber, record);
    const char type = GetField(t, kInvoiceSlot, inv::kType, record).front();
    const int code = static_cast<int>(runtime::NumberValue(GetField(t, kInvoiceSlot, inv::kAPCode, record)));
    const std::int32_t ap_account = code >= 1 && code <= 9 ? task.ap_accounts[static_cast<std::size_t>(code)] : 0;
    const double amount = AmountField(t, kInvoiceSlot, inv::kAmountToPay, record);
    const double discount = GetField(t, kInvoiceSlot, inv::kDiscountTaken, record) == "Y"
                                ? AmountField(t, kInvoiceSlot, inv::kDiscount, record)
                                : 0.0;
    const bool from_overpayment = GetField(t, kInvoiceSlot, inv::kOrigin, record) == "O";
    if (type != '2') task.run.marked_total -= amount + discount;

    PaymentLine line;
    line.vendor = task.vendor_id;
    line.invoice = number;
    line.type = type;
    line.link = position;
    line.check_number = check.number;
    line.check_date = check.date;
    line.amount = amount;
    line.discount = discount;
    line.ap_account = ap_account;
    line.cash_code = task.run.cash_code;
    PostPaymentLine(task, line);

    if (std::fabs(amount) >= kCent) {
      // Every payment line posts its A/P side, so that the check's
      // transfers balance whatever the document's own gross field holds.
      if (!from_overpayment) {
        shared::AddGLTransfer(rt, ap_account, reference, check.date, task.vendor_id + " - Payments",
                              FnRound2(amount + discount));
        discounts_posted += FnRound2(discount);
      } else if (type == '3') {
        shared::AddGLTransfer(rt, ap_account, reference, check.date, "Overpayment Open Credit",
                              FnRound2(amount + discount));
        discounts_posted += FnRound2(discount);
      }
      shared::AddGLTransfer(rt, cash_account, reference, check.date, task.vendor_id + " Cash", -FnRound2(amount));
    }

    SetField(t, kInvoiceSlot, inv::kCashCode, "0", record);
    ClearSelectionFields(t, record);
    Select(rt, kInvoiceSlot);
    slot.SlotRecord = record;
    slot.SlotRecordPos = position;
    Rewrite(rt, kInvoiceSlot);
    runtime::KeyEntryRemove(rt, kSelectionKey, selection_key, position);
    shared::ErrorReport(rt);
  }
  rt.StatusWord = 0;
  // The discounts side is the sum of the discounts the payment lines carry.
  if (std::fabs(discounts_posted) >= kCent) {
    shared::AddGLTransfer(rt, task.discount_account, reference, check.date, task.vendor_id + " - Discounts Taken",
                          -FnRound2(discounts_posted));
  }
  task.run.marked_total += excess;
  if (overpayment) {
    const int code = ap_code >= 1 && ap_code <= 9 ? ap_code : 0;
    shared::AddGLTransfer(rt, task.ap_accounts[static_cast<std::size_t>(code)], reference, check.date,
                          std::string(kOverpaymentComment), excess);
    if (task.report.started) PrintOverpaymentLines(task, overpayment_number, number_text, date_text, excess);
  }
  task.report.last_excess = excess;
}

void LeaveManualPaymentVendor(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  const double paid = task.check.amount + task.check_discounts;
  task.run.manual_credit_applied += task.vendor.credit_applied;
  task.run.control.available_credit -= task.vendor.credit_applied;
  if (ReadByKey(rt, kVendorSlot, 1, task.vendor_id)) {
    std::string& r = rt.Files.slots[kVendorSlot].SlotRecord;
    shared::UpdateVendorAmounts(t, r, 0, paid, 0, task.check_discounts, false);
    SetField(t, kVendorSlot, vend::kLastCheckNumber, CheckNumberText(task.check.number), r);
    SetField(t, kVendorSlot, vend::kLastCheckDate, runtime::MKI(task.check.date), r);
    SetField(t, kVendorSlot, vend::kLastCheckAmount, runtime::MKD(task.check.amount), r);
    SetField(t, kVendorSlot, vend::kPaymentDate, runtime::MKI(0), r);
    SetField(t, kVendorSlot, vend::kSelectionDiscounts, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kMarked, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kCreditApplied, runtime::MKD(0), r);
    // task.open_credit already holds an overpayment memo of this visit.
    SetField(t, kVendorSlot, vend::kOpenCredit, runtime::MKD(FnRound2(task.open_credit + task.vendor.credit_applied)), r);
    Rewrite(rt, kVendorSlot);
  }
  ComputeHeaderTotals(task.run);
  WriteSelectionControl(rt, task.run.control);
}

void RecordManualPayment(SelectionTask& task, std::string_view overpayment_number, int ap_code, bool overpayment) {
  VendorAccumulators& v = task.vendor;
  if (overpayment) {
    const double excess = task.check.amount - (v.marked - v.discounts - v.credit_applied);
    CreateOverpaymentAdjustment(task, overpayment_number, excess, ap_code);
  }
  PostManualCheck(task, overpayment_number, ap_code, overpayment);
  task.balance = task.balance - task.check.amount - v.discounts;
  v.marked = 0;
  task.run.control.discounts -= v.discounts;
  task.check_discounts = v.discounts;
  v.discounts = 0;
  task.manual_paid = true;
}

void ManualPayment(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  task.check = ManualCheck{0, kInitialCheckDate, 0};
  if (!task.report.started) {
    shared::ShowText(rt, 18, 1, std::string(79, '\xC4'));
    shared::StartReport(rt, std::string(1, task.ap.PrinterAssignments[0]), 2);
    if (rt.InputKeyCode > 1) {  // declined (400) or left
      shared::ShowText(rt, 18, 1, "[KL]");
      rt.InputKeyCode = 0;
      return;
    }
    task.report.started = true;
    task.report.line = 1;
  }
  bool first = true;
  for (;;) {
    task.in_manual = false;
    if (!EnterManualCheck(task)) {
      if (task.vendor.marked > 0.005 && task.check.amount != 0) MarkAllInvoices(task, task.vendor_id, false);
      return;
    }
    if (task.report.page == 0) {
      task.report.line = shared::PrintPageHeading(rt, ManualCheckReport::kWidth, task.report.line, task.report.page,
                                                  kReportTitle);
    }
    if (first) {
      first = false;
      if (task.vendor.marked > 0.005) MarkAllInvoices(task, task.vendor_id, false);
    }
    task.in_manual = true;
    if (!SelectIndividually(task, task.vendor_id, 5)) {
      task.in_manual = false;
      return;
    }

    bool overpayment = false;
    std::string overpayment_number(23, ' ');
    std::int16_t ap_code = 0;
    bool back_to_check = false;
    for (;;) {
      const VendorAccumulators& v = task.vendor;
      const double marked = FnRound2(v.marked - v.discounts - v.credit_applied);
      const double amount = FnRound2(task.check.amount);
      if (marked == amount) break;
      if (marked < amount) {
        const bool go_on = AskYesNo(rt,
                                    "This Check Amount is greater than the Invoices Marked to Pay for this "
                                    "vendor.  If you continue you will be required to enter an Invoice "
                                    "Number and an A/P Account Code so Overpayment Adjustments can be "
                                    "created.  If you don't continue you will return to the check "
                                    "information prompts to reexamine and/or make the necessary changes.",
                                    kContinuePrompt);
        if (!go_on) {
          back_to_check = true;
          break;
        }
        if (EnterOverpaymentInvoice(task, overpayment_number, ap_code)) {
          overpayment = true;
          break;
        }
        continue;
      }
      const bool go_on = AskYesNo(rt,
                                  "The Check Amount is less than the invoice(s) Marked for Payment for "
                                  "this vendor.  If you continue you will be able to re-examine the "
                                  "check and/or invoice information to make the necessary corrections.  If "
                                  "you don't continue you will return to the Select Action prompt with no "
                                  "action taken.",
                                  kContinuePrompt);
      if (go_on) {
        back_to_check = true;
        break;
      }
      MarkAllInvoices(task, task.vendor_id, false);
      task.in_manual = false;
      return;
    }
    if (back_to_check) continue;

    const bool pay = AskYesNo(rt,
                              "The Invoices marked to pay for this vendor are about to be paid "
                              "and Check Number " +
                                  NumberWithoutBlank(task.check.number) + " created.",
                              rt.YesNoPrompt);
    if (!pay) {
      MarkAllInvoices(task, task.vendor_id, false);
      task.in_manual = false;
      return;
    }
    RecordManualPayment(task, overpayment_number, ap_code, overpayment);
    task.in_manual = false;
    return;
  }
}

}  // namespace payables
