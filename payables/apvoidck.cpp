#include "payables/apvoidck.h"

#include <unistd.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "payables/ap_records.h"
#include "payables/ap_restart.h"
#include "payables/apcommon.h"
#include "payables/appayinv.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_entry.h"
#include "shared/aplib_picklist.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"
#include "shared/aplib_writers.h"

namespace payables {

namespace {

using shared::FieldTable;
using shared::GetField;
using shared::kDetailSlot;
using shared::kInvoiceSlot;
using shared::kVendorSlot;
using shared::SetField;
namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;

constexpr std::int16_t kCheckKey = 2;
constexpr std::int16_t kPaymentKey = 4;

std::int32_t LinkOf(const FieldTable& table, const std::string& line) {
  return runtime::CVL(GetField(table, kDetailSlot, dtl::kLink, line));
}

double RoundedGross(const FieldTable& table, const std::string& invoice) {
  return shared::FnRound2(AmountField(table, kInvoiceSlot, inv::kGross, invoice));
}

// The credit memo an overpayment adjustment made beside `adjustment`: the
// vendor's first credit memo of origin "O" whose gross is, to the cent and
// in absolute value, the adjustment's. Position 0 when there is none.
std::int32_t FindOverpaymentCredit(runtime::RunTimeShareBlock& rt, const FieldTable& table,
                                   const std::string& adjustment, std::string& memo) {
  const std::string prefix = Padded(GetField(table, kInvoiceSlot, inv::kVendor, adjustment), 6) + "3";
  const double wanted = std::fabs(RoundedGross(table, adjustment));
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) {
    rt.StatusWord = 0;
    if (slot.SlotKey.compare(0, prefix.size(), prefix) != 0) break;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    if (GetField(table, kInvoiceSlot, inv::kOrigin, slot.SlotRecord) == "O" &&
        std::fabs(RoundedGross(table, slot.SlotRecord)) == wanted) {
      memo = slot.SlotRecord;
      return position;
    }
    Operate(rt, 2);
  }
  EndScan(rt);
  return 0;
}

bool IsOverpaymentAdjustment(const FieldTable& table, const std::string& invoice) {
  return GetField(table, kInvoiceSlot, inv::kOrigin, invoice) == "O" &&
         GetField(table, kInvoiceSlot, inv::kType, invoice) == "1";
}

}  // namespace

// ---- Finding and testing a check ------------------------------------------------------

std::string CheckNumberField(std::string_view typed) {
  const std::size_t first = typed.find_first_not_of(' ');
  std::string digits = first == std::string_view::npos ? "" : std::string(typed.substr(first));
  digits.erase(digits.find_last_not_of(' ') + 1);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits.substr(digits.size() - 8);
}

double CheckOnFile::CheckAmount() const { return shared::FnRound2(-sum_amount); }
// Payment lines hold the amount paid negative and the discount taken
// positive (the update posts discount - amount to the A/P account): the
// check settled its amount and the discount together.
double CheckOnFile::DiscountTaken() const { return shared::FnRound2(sum_discount); }
double CheckOnFile::Total() const { return shared::FnRound2(CheckAmount() + DiscountTaken()); }

std::optional<CheckOnFile> FindCheck(runtime::RunTimeShareBlock& rt, const FieldTable& table,
                                     std::string_view vendor, std::string_view number) {
  const std::string prefix = Padded(vendor, 6) + "4" + std::string(number);
  runtime::FileSlotEntry& slot = Select(rt, kDetailSlot);
  slot.SlotKeyNumber = kCheckKey;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  if (rt.StatusWord == runtime::kEndOfIndex) {
    rt.StatusWord = 0;
    return std::nullopt;
  }
  if (rt.StatusWord == runtime::kNotExact) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  if (slot.SlotKey.compare(0, prefix.size(), prefix) != 0) return std::nullopt;

  CheckOnFile check;
  check.vendor = Padded(vendor, 6);
  check.number = std::string(number);
  const std::string key = slot.SlotKey;
  while (rt.StatusWord == 0 && slot.SlotKey == key) {
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    const std::string& line = slot.SlotRecord;
    if (check.lines.empty()) {
      check.date = DateField(table, kDetailSlot, dtl::kDate, line);
      check.cash_code = GetField(table, kDetailSlot, dtl::kCashCode, line);
      check.reconciled = GetField(table, kDetailSlot, dtl::kReconciled, line) == "Y";
      check.voided = GetField(table, kDetailSlot, dtl::kStatus, line) == "D";
    }
    check.sum_amount += AmountField(table, kDetailSlot, dtl::kAmount, line);
    check.sum_discount += AmountField(table, kDetailSlot, dtl::kDiscount, line);
    check.lines.push_back(position);
    Operate(rt, 2);
  }
  if (rt.StatusWord == runtime::kKeyChanged || rt.StatusWord == runtime::kEndOfIndex) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  return check;
}

OverpaymentState TestOverpayment(runtime::RunTimeShareBlock& rt, const FieldTable& table, const CheckOnFile& check,
                                 std::string_view generation) {
  OverpaymentState state = OverpaymentState::kNone;
  for (std::int32_t position : check.lines) {
    const std::string line = RecordAt(rt, kDetailSlot, position);
    const std::int32_t link = LinkOf(table, line);
    if (link == 0) continue;
    const std::string invoice = RecordAt(rt, kInvoiceSlot, link);
    if (GetField(table, kInvoiceSlot, inv::kOrigin, invoice) != "O") continue;
    std::string memo;
    const std::int32_t memo_position = FindOverpaymentCredit(rt, table, invoice, memo);
    if (memo_position == 0) continue;
    // A selected credit would be paid by the next check run after its
    // adjustment is gone: that refuses whatever else is found.
    if (DateField(table, kInvoiceSlot, inv::kSelectionDate, memo) != 0) return OverpaymentState::kCreditSelected;
    shared::InvoiceDetailTotals totals;
    shared::ScanInvoiceDetail(rt, table, memo_position, generation, totals, std::span<double>(), 0);
    if (totals.payment_checks > 0 || totals.credit_checks > 0) state = OverpaymentState::kCreditUsed;
  }
  return state;
}

// ---- Voiding ----------------------------------------------------------------------------

namespace {

constexpr int kVoidJournalFile = 212;       // the language file number the journal is held under
constexpr std::size_t kVoidJournalSize = 1024;

// What a void is doing, kept in its journal (doc/check-update.md): the
// check, how many of its lines are done and where the next line's G/L
// transfers go, the overpayment documents it removes and the values the
// vendor and the control record receive, all decided before its first
// write.
struct VoidJournal {
  std::string vendor;
  std::string number;
  std::size_t lines_done = 0;
  std::int32_t transfer_at = 0;
  std::int32_t vendor_position = 0;  // 0: the vendor is not on file
  double balance = 0;
  double open_credit = 0;
  bool control = false;  // whether the control record's open credit changes
  double available = 0;
  struct Overpayment {
    std::size_t line = 0;
    std::int32_t adjustment = 0;  // the adjustment invoice the line paid
    std::int32_t memo = 0;        // its credit memo removed with it, or 0
  };
  std::vector<Overpayment> overpayments;
};

std::string VoidJournalText(const VoidJournal& j) {
  std::ostringstream out;
  out << "VOID CHECK\n"
      << "check " << BytesHex(j.vendor) << " " << BytesHex(j.number) << "\n"
      << "line " << j.lines_done << " " << j.transfer_at << "\n"
      << "vendor " << j.vendor_position << " " << Hex(j.balance) << " " << Hex(j.open_credit) << "\n"
      << "control " << (j.control ? 1 : 0) << " " << Hex(j.available) << "\n"
      << "overpayments " << j.overpayments.size();
  for (const VoidJournal::Overpayment& o : j.overpayments) out << " " << o.line << " " << o.adjustment << " " << o.memo;
  out << "\nend\n";
  return out.str();
}

bool ParseVoidJournal(const std::string& text, VoidJournal& j) {
  std::istringstream in(text);
  std::string title, word, vendor, number, balance, open_credit, available;
  int control = 0;
  std::size_t count = 0;
  if (!std::getline(in, title) || title != "VOID CHECK") return false;
  in >> word >> vendor >> number;
  if (word != "check") return false;
  in >> word >> j.lines_done >> j.transfer_at;
  if (word != "line") return false;
  in >> word >> j.vendor_position >> balance >> open_credit;
  if (word != "vendor") return false;
  in >> word >> control >> available;
  if (word != "control") return false;
  in >> word >> count;
  if (word != "overpayments" || count > kVoidJournalSize) return false;
  j.overpayments.assign(count, {});
  for (VoidJournal::Overpayment& o : j.overpayments) in >> o.line >> o.adjustment >> o.memo;
  in >> word;
  if (!in || word != "end") return false;
  j.vendor = BytesFromHex(vendor);
  j.number = BytesFromHex(number);
  j.balance = FromHex(balance);
  j.open_credit = FromHex(open_credit);
  j.control = control != 0;
  j.available = FromHex(available);
  return true;
}

class VoidJournalFile {
 public:
  VoidJournalFile(runtime::RunTimeShareBlock& rt, const std::string& name)
      : file_(rt, name, kVoidJournalFile, kVoidJournalSize, kDetailSlot) {}
  bool Exists() { return file_.Exists(); }
  std::optional<VoidJournal> Load() {
    const std::optional<std::string> text = file_.Load();
    if (!text) return std::nullopt;
    VoidJournal j;
    if (!ParseVoidJournal(*text, j)) file_.Fail(57);
    return j;
  }
  void Save(const VoidJournal& j) { file_.Save(VoidJournalText(j)); }
  void Drop() { file_.Drop(); }

 private:
  JournalFile file_;
};

// Removes an invoice that a stopped void may have removed already: its keys
// 1 to 3, then the record.
void DeleteInvoiceOnce(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::int32_t position) {
  const std::string invoice = RecordAt(rt, kInvoiceSlot, position);
  if (!invoice.empty() && static_cast<unsigned char>(invoice[0]) == 255) return;
  const std::string type = GetField(table, kInvoiceSlot, inv::kType, invoice);
  const std::string keys[] = {
      InvoiceKey(GetField(table, kInvoiceSlot, inv::kVendor, invoice), type.empty() ? ' ' : type[0],
                 GetField(table, kInvoiceSlot, inv::kNumber, invoice)),
      InvoiceDueKey(table, invoice), InvoiceDateKey(table, invoice)};
  for (std::int16_t k = 1; k <= 3; ++k) RemoveKeyIfPresent(rt, kInvoiceSlot, k, keys[k - 1], position);
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  runtime::RecordDeleteAt(rt, slot.SlotHandle, position);
  shared::ErrorReport(rt);
}

// Everything the void will do, decided from the files before it writes.
VoidJournal PlanVoid(runtime::RunTimeShareBlock& rt, const FieldTable& table, const CheckOnFile& check,
                     bool keep_used_credit, Appender& transfers) {
  VoidJournal j;
  j.vendor = check.vendor;
  j.number = check.number;
  double adjustment = 0;
  double open_credit_returned = 0;  // gross of removed credit memos (negative)
  double credit_reopened = 0;       // open credit the check applied (its lines of 0 or more)
  for (std::size_t i = 0; i < check.lines.size(); ++i) {
    const std::string line = RecordAt(rt, kDetailSlot, check.lines[i]);
    // The update (or the manual check) took the credit memos the check
    // applied off the vendor's open credit and the available open credit;
    // voided, they are open credit again.
    const double amount = AmountField(table, kDetailSlot, dtl::kAmount, line);
    if (amount >= 0) credit_reopened += amount;
    const std::int32_t link = LinkOf(table, line);
    if (link == 0) continue;
    const std::string invoice = RecordAt(rt, kInvoiceSlot, link);
    if (!IsOverpaymentAdjustment(table, invoice)) continue;
    VoidJournal::Overpayment o;
    o.line = i;
    o.adjustment = link;
    std::string memo;
    const std::int32_t memo_position = FindOverpaymentCredit(rt, table, invoice, memo);
    if (memo_position != 0) {
      const double gross = AmountField(table, kInvoiceSlot, inv::kGross, memo);
      if (keep_used_credit) {
        adjustment += gross;
      } else {
        o.memo = memo_position;
        open_credit_returned += gross;
      }
    }
    j.overpayments.push_back(o);
  }
  // The vendor gets back what the check took, discount included.
  if (ReadByKey(rt, kVendorSlot, 1, check.vendor)) {
    const std::string& vendor = rt.Files.slots[kVendorSlot].SlotRecord;
    j.vendor_position = rt.Files.slots[kVendorSlot].SlotRecordPos;
    j.balance = shared::FnRound2(AmountField(table, kVendorSlot, vend::kBalance, vendor) + adjustment -
                                 check.sum_amount + check.sum_discount);
    j.open_credit = AmountField(table, kVendorSlot, vend::kOpenCredit, vendor);
    if (open_credit_returned != 0 || credit_reopened != 0) {
      j.open_credit = ROUND(j.open_credit - open_credit_returned - credit_reopened, 2);
    }
  }
  if (open_credit_returned != 0 || credit_reopened != 0) {
    j.control = true;
    j.available = shared::FnRound2(ReadSelectionControl(rt).available_credit + open_credit_returned + credit_reopened);
  }
  j.transfer_at = transfers.Next();
  return j;
}

// Carries out the void the journal describes, from the first line not done.
// Each step can be done again after a stop: a line already "D" keeps its
// payment key, a document already removed stays removed, and a G/L transfer
// found in its slot only gets its entry.
void RunVoid(runtime::RunTimeShareBlock& rt, const FieldTable& table, const PostingAccounts& accounts,
             const CheckOnFile& check, VoidJournal& j, VoidJournalFile& file, Appender& transfers) {
  const std::string reference = CheckReference(runtime::NumberValue(check.number));
  for (std::size_t i = j.lines_done; i < check.lines.size(); ++i) {
    const std::int32_t position = check.lines[i];
    // 1. The line becomes "D", its payment key following its status.
    std::string line = RecordAt(rt, kDetailSlot, position);
    const std::string vendor = GetField(table, kDetailSlot, dtl::kVendor, line);
    const std::int16_t date = DateField(table, kDetailSlot, dtl::kDate, line);
    const std::string number = GetField(table, kDetailSlot, dtl::kReference, line);
    if (GetField(table, kDetailSlot, dtl::kStatus, line) == "D") SetField(table, kDetailSlot, dtl::kStatus, "A", line);
    const std::string old_key = shared::DetailRecordKeys(table, line, vendor, date, number)[3];
    RemoveKeyIfPresent(rt, kDetailSlot, kPaymentKey, old_key, position);
    SetField(table, kDetailSlot, dtl::kStatus, "D", line);
    Select(rt, kDetailSlot);
    runtime::KeyEntryInsert(rt, kPaymentKey, shared::DetailRecordKeys(table, line, vendor, date, number)[3],
                            position);
    shared::ErrorReport(rt);
    RewriteAt(rt, kDetailSlot, position, line);

    // 2. An overpayment adjustment the check paid goes, with its credit memo
    // unless the user keeps a memo already used.
    for (const VoidJournal::Overpayment& o : j.overpayments) {
      if (o.line != i) continue;
      DeleteInvoiceOnce(rt, table, o.adjustment);
      if (o.memo != 0) DeleteInvoiceOnce(rt, table, o.memo);
    }

    // 3. The reversing G/L transfers, under the check's own reference, in
    // the slots the journal names.
    const double amount = AmountField(table, kDetailSlot, dtl::kAmount, line);
    const double discount = AmountField(table, kDetailSlot, dtl::kDiscount, line);
    std::vector<Transfer> out;
    // (The A/P side also for a line its discount settled whole, as the
    // update posted it.)
    if (std::fabs(amount) >= kCent || std::fabs(discount) >= kCent) {
      const auto ap_account =
          static_cast<std::int32_t>(runtime::NumberValue(GetField(table, kDetailSlot, dtl::kAPAccount, line)));
      out.push_back({ap_account, "Payments Void Check", amount - discount});
    }
    if (std::fabs(amount) >= kCent) {
      out.push_back({accounts.Cash(GetField(table, kDetailSlot, dtl::kCashCode, line)), "Cash Void Check", -amount});
    }
    if (std::fabs(discount) >= kCent) out.push_back({accounts.discounts, "Discounts Taken Void Check", discount});
    std::int32_t at = j.transfer_at;
    for (const Transfer& t : out) {
      const std::string record = shared::GLTransferRecord(t.account, reference, check.date, t.description, t.amount);
      const std::string key = record.substr(0, 6);
      PutOutput(rt, transfers, shared::kGLTransferSlot, record, std::span<const std::string>(&key, 1), at);
      at += static_cast<std::int32_t>(record.size());
    }
    j.lines_done = i + 1;
    j.transfer_at = transfers.Next();
    file.Save(j);
  }

  // The vendor's and the control record's values, as decided.
  if (j.vendor_position != 0) {
    std::string vendor = RecordAt(rt, kVendorSlot, j.vendor_position);
    SetField(table, kVendorSlot, vend::kBalance, runtime::MKD(j.balance), vendor);
    SetField(table, kVendorSlot, vend::kOpenCredit, runtime::MKD(j.open_credit), vendor);
    RewriteAt(rt, kVendorSlot, j.vendor_position, vendor);
  }
  if (j.control) {
    SelectionControl control = ReadSelectionControl(rt);
    control.available_credit = j.available;
    WriteSelectionControl(rt, control);
  }
}

}  // namespace

std::string VoidJournalName(std::string_view data_path, std::string_view generation, std::string_view company) {
  return std::string(data_path) + "AP" + std::string(generation) + "VOID.J" + std::string(company);
}

void VoidCheck(runtime::RunTimeShareBlock& rt, const FieldTable& table, const PostingAccounts& accounts,
               const CheckOnFile& check, bool keep_used_credit, const std::string& journal) {
  VoidJournalFile file(rt, journal);
  Appender transfers(rt, shared::kGLTransferSlot);
  VoidJournal j = PlanVoid(rt, table, check, keep_used_credit, transfers);
  file.Save(j);  // before the first write
  RunVoid(rt, table, accounts, check, j, file, transfers);
  file.Drop();
}

void FinishStoppedVoid(runtime::RunTimeShareBlock& rt, const FieldTable& table, const PostingAccounts& accounts,
                       const std::string& journal) {
  VoidJournalFile file(rt, journal);
  if (!file.Exists()) return;
  const std::optional<VoidJournal> left = file.Load();
  if (left) {
    VoidJournal j = *left;
    const std::optional<CheckOnFile> check = FindCheck(rt, table, j.vendor, j.number);
    if (check) {
      Appender transfers(rt, shared::kGLTransferSlot);
      RunVoid(rt, table, accounts, *check, j, file, transfers);
    }
  }
  file.Drop();
}

// ---- The control report ------------------------------------------------------------------

std::vector<std::string> VoidReportHeadingLines() {
  return {"",
          "                                    --------CHECK------      ------------AMOUNT-----------"
          "                                    CASH",
          "VENDOR     VENDOR NAME               NUMBER      DATE            GROSS         DISCOUNT"
          "                   NET                 ACCT",
          "------ -------------------------    --------   --------      -------------- --------------"
          "           --------------           ----"};
}

std::string VoidReportVendorLine(std::string_view vendor, std::string_view name) {
  return runtime::FormatUsing("\\    \\ \\                       \\", {vendor, name});
}

std::string VoidReportCheckLine(const CheckOnFile& check) {
  // The check's figures stand under their headings, right of the vendor
  // columns.
  return std::string(33, ' ') + runtime::FormatUsing(
      "   ########   \\      \\      ##,###,###.##- ##,###,###.##-           ##,###,###.##-            \\\\ ",
      {runtime::NumberValue(check.number), runtime::DateToText(check.date), check.CheckAmount(),
       check.DiscountTaken(), check.Total(), check.cash_code});
}

std::string VoidReportTotalLine(int count, double gross, double discount, double net) {
  return runtime::FormatUsing(
      "                    TOTAL CHECKS VOIDED: #####               ##,###,###.##- ##,###,###.##-"
      "           ##,###,###.##-",
      {static_cast<std::int32_t>(count), gross, discount, net});
}

// ---- Task 10 ----------------------------------------------------------------------------

namespace {

constexpr std::string_view kReportTitle = "Void Checks Control Report";

struct VoidTask {
  APState& ap;
  PostingAccounts accounts;
  std::string options;
  bool report = false;
  std::int16_t line = 1;
  std::int16_t page = 0;
  std::string printed_vendor;
  int count = 0;
  double gross = 0, discount = 0, net = 0;
};

void PrintOnReport(VoidTask& t, const CheckOnFile& check, std::string_view name) {
  runtime::RunTimeShareBlock& rt = t.ap.rt;
  if (t.page == 0 || t.line > 55) {
    t.line = shared::PrintPageHeading(rt, 132, t.line, t.page, kReportTitle);
    for (const std::string& heading : VoidReportHeadingLines()) {
      runtime::ReportPrintLine(rt, heading);
      ++t.line;
    }
  }
  if (t.printed_vendor != check.vendor) {
    runtime::ReportPrintLine(rt, VoidReportVendorLine(check.vendor, name));
    ++t.line;
    t.printed_vendor = check.vendor;
  }
  runtime::ReportPrintLine(rt, "");
  runtime::ReportPrintLine(rt, VoidReportCheckLine(check));
  t.line = static_cast<std::int16_t>(t.line + 2);
  ++t.count;
  t.gross += check.CheckAmount();
  t.discount += check.DiscountTaken();
  t.net += check.Total();
}

void EndTask(VoidTask& t, std::int16_t key) {
  runtime::RunTimeShareBlock& rt = t.ap.rt;
  if (t.report && t.page > 0) {
    runtime::ReportPrintLine(rt, VoidReportTotalLine(t.count, t.gross, t.discount, t.net));
    ++t.line;
    shared::PrintReportEnd(rt, t.line, kReportTitle);
  }
  ShowKeyBar(rt, runtime::kStandardKeyBar);
  rt.InputKeyCode = key;
  ProgramSwitchAP(t.ap);
}

// Shows the check at rows 5-11; whether it may be voided and the user says
// it is the right one.
bool ShowCheck(VoidTask& t, const CheckOnFile& check) {
  runtime::RunTimeShareBlock& rt = t.ap.rt;
  if (check.reconciled) {
    ShowAPMessage(t.ap, "", "088");
    return false;
  }
  runtime::ShowScript(rt, "[M0501KL]<>");
  shared::ShowText(rt, 6, 1, "Check Date...:");
  shared::ShowText(rt, 7, 1, "Cash Code....:");
  shared::ShowText(rt, 8, 1, "Check Amount.:");
  shared::ShowText(rt, 9, 1, "Disc. Taken..:");
  shared::ShowText(rt, 10, 31, "===========");
  shared::ShowText(rt, 11, 1, "Total.....:");
  shared::ShowText(rt, 6, 31, runtime::DateToText(check.date));
  shared::ShowText(rt, 7, 31, check.cash_code);
  shared::ShowText(rt, 7, 32, runtime::NumberText(t.accounts.Cash(check.cash_code)));
  shared::ShowText(rt, 8, 31, runtime::FormatUsing("########.##", {check.CheckAmount()}));
  shared::ShowText(rt, 9, 31, runtime::FormatUsing("########.##", {check.DiscountTaken()}));
  shared::ShowText(rt, 11, 31, runtime::FormatUsing("########.##", {check.Total()}));
  // A check that may not be voided says why through the one-character
  // prompt ("@" marks where it waits for Enter); the notice goes once seen.
  const auto refuse = [&rt](std::string_view notice) {
    shared::PromptChoice(rt, notice, 20, 1, "%", "", "", "");
    runtime::ShowScript(rt, "[M2001KL]<>");
    return false;
  };
  if (t.ap.OptionsField5 != "Y") return refuse("Changes/Deletions Not Allowed: @ [B]");
  if (check.voided) return refuse("Check has already been voided: @ [B]");
  const std::string answer = shared::PromptChoice(rt, "Correct Check (Y/N):", 20, 1, "Y", "YN", "", "");
  return !BackKey(rt.InputKeyCode) && answer == "Y";
}

// The check loop of one vendor; returns to the vendor prompt.
// The company's voids share one journal, so a void is decided, journalled
// and run while this terminal holds the A/P options record in a lock group
// of its own: a second terminal waits for it (a void takes a moment), and a
// journal found under the hold was left by a void that was stopped. Held
// for the life of the object; false from held() when the user gave up.
constexpr int kVoidLockGroup = 5;

class VoidHold {
 public:
  explicit VoidHold(APState& ap) : rt_(ap.rt) {
    for (int tries = 0;; ++tries) {
      shared::ReadModuleRecord(rt_, shared::kOptionsSlot);
      if (rt_.StatusWord != 0) {
        rt_.StatusWord = 0;
        held_ = true;  // no options record to hold: nothing to wait for
        return;
      }
      if (runtime::RecordInUseCheck(rt_, kVoidLockGroup)) {
        held_ = true;
        return;
      }
      rt_.StatusWord = 0;
      if (tries < 20) {
        usleep(100 * 1000);  // another terminal's void ends in a moment
        continue;
      }
      const bool retry = MessageBoxYes(rt_, "", "Accounts Payable Options record" + rt_.InUseText,
                                       "03K][H]RETRY - Y/N:<Y001601>", true);
      // No, or a special key (Escape, F10), gives the void up.
      if (!retry || (rt_.InputKeyCode != 0 && rt_.InputKeyCode != 13)) return;
      tries = 0;
    }
  }
  ~VoidHold() {
    if (held_) runtime::ReleaseLockGroup(rt_, kVoidLockGroup);
  }
  VoidHold(const VoidHold&) = delete;
  VoidHold& operator=(const VoidHold&) = delete;
  bool held() const { return held_; }

 private:
  runtime::RunTimeShareBlock& rt_;
  bool held_ = false;
};

void CheckLoop(VoidTask& t, const std::string& vendor, const std::string& name) {
  runtime::RunTimeShareBlock& rt = t.ap.rt;
  const shared::FieldTable& table = t.ap.fields;
  for (;;) {
    std::string number(8, ' ');
    rt.FieldNumber = 1;
    rt.FieldCursor = 0;
    rt.InputKeyCode = 0;
    runtime::FieldListInput(
        rt, "[M0301ZL]Check Number.: <" + shared::FieldSpec(table, kDetailSlot, dtl::kReference, 3, 16, 8, "2", 314) + ">",
        {&number});
    if (BackKey(rt.InputKeyCode)) return;
    if (rt.InputKeyCode == console::key::kF1 + 1 || number.find_first_not_of(' ') == std::string::npos) {
      shared::KeyedPickRequest request;
      // The list window below the field, the check numbers of the key.
      request.spec = "01Y00021" "04" "16" "15" "56" "01@@< Select Check >";
      request.start_key = Padded(vendor, 6) + "4";
      request.bound = request.start_key;
      request.key_part_start = 8;
      request.key_part_length = 8;
      request.rows = 12;
      request.key_number = kCheckKey;
      Select(rt, kDetailSlot);
      std::int16_t result = 0;
      const std::string chosen = shared::KeyedPickList(rt, request, result);
      if (result == 27 || result == shared::kListLeft || rt.InputKeyCode == 2 || chosen.empty()) continue;
      number = chosen.substr(0, 8);
    }
    const std::optional<CheckOnFile> check = FindCheck(rt, table, vendor, CheckNumberField(number));
    if (!check) {
      ShowAPMessage(t.ap, "", "036");
      continue;
    }
    if (!ShowCheck(t, *check)) continue;
    const std::string answer = shared::PromptChoice(rt, "Void This Check (Y/N):", 20, 1, "Y", "YN", "", "");
    if (BackKey(rt.InputKeyCode) || answer != "Y") continue;

    bool keep = false;
    switch (TestOverpayment(rt, table, *check, t.ap.GenerationCode)) {
      case OverpaymentState::kCreditSelected:
        ShowAPMessage(t.ap,
                      "The Overpayment Credit Adjustment created with this Manual Check No. "
                      "has been Selected to Pay.  In order to void this check you will need to "
                      "unselect the Credit.");
        return;
      case OverpaymentState::kCreditUsed: {
        const bool go_on = MessageBoxYes(
            rt, "",
            "The Overpayment Credit Adjustment created with this Manual Check No. "
            "has been paid or partially paid.  If you continue, you will need to enter "
            "a Beginning Balance invoice equal to the full amount of the credit "
            "to adjust this vendor's account balance.  If you don't continue, you "
            "will return to the Vendor ID prompt with the check not voided.",
            "03]Do you wish to continue? (Y/N): <Y000001>", true);
        rt.MessagePrompt.clear();
        if (!go_on || BackKey(rt.InputKeyCode)) return;
        keep = true;
        break;
      }
      case OverpaymentState::kNone:
        break;
    }
    // One void at a time in the company: under the hold a journal left is
    // a stopped void, finished first; the check is then read again, since
    // that void may have been this very check.
    VoidHold hold(t.ap);
    if (!hold.held()) return;
    const std::string journal = VoidJournalName(t.ap.APDataPath, t.ap.GenerationCode, t.ap.CompanyCode);
    FinishStoppedVoid(rt, table, t.accounts, journal);
    const std::optional<CheckOnFile> now = FindCheck(rt, table, vendor, check->number);
    if (!now || now->voided) {
      ShowAPMessage(t.ap, "This check has just been voided by another program.");
      continue;
    }
    if (t.report) PrintOnReport(t, *now, name);
    VoidCheck(rt, table, t.accounts, *now, keep, journal);
  }
}

}  // namespace

void APVOIDCK(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  if (ap.OptionsField5 == "N") {
    ShowAPMessage(ap, "", "070");
    rt.InputKeyCode = console::key::kF10;
    ProgramSwitchAP(ap);
    return;
  }
  shared::ReadControlRecord(rt, 1);
  shared::ErrorReport(rt);
  VoidTask t{ap, ReadPostingAccounts(rt, ap.fields), shared::ReadModuleRecord(rt, shared::kOptionsSlot)};
  // A void stopped part way (its journal left) is finished first, under
  // the hold, so that it is never run beside the live void of another
  // terminal.
  {
    VoidHold hold(ap);
    if (!hold.held()) {
      EndTask(t, console::key::kF10);
      return;
    }
    FinishStoppedVoid(rt, ap.fields, t.accounts, VoidJournalName(ap.APDataPath, ap.GenerationCode, ap.CompanyCode));
  }
  runtime::ShowScript(rt, "[M0101KL]<>");
  // The control report's output comes first: Escape, Up or Shift-Tab there
  // leave the task for the AP menu, F10 or Shift-F10 as everywhere. An
  // output that cannot be opened (already said on screen) leaves the task
  // running without the report.
  shared::StartReport(rt, ap.PrinterAssignments.substr(0, 1), 2);
  if (rt.InputKeyCode == console::key::kF10 || rt.InputKeyCode == console::key::kShiftF10) {
    EndTask(t, rt.InputKeyCode);
    return;
  }
  if (rt.InputKeyCode == runtime::kReportDeclined && rt.StatusWord == 0) {
    EndTask(t, rt.InputKeyCode);
    return;
  }
  t.report = rt.InputKeyCode != runtime::kReportDeclined;
  rt.StatusWord = 0;
  rt.InputKeyCode = 0;
  for (;;) {
    ShowKeyBar(rt, kMenuKeyBar);
    runtime::ShowScript(rt, "[M0201KL]<>");
    std::string vendor(6, ' ');
    const std::int16_t found =
        shared::EnterVendorId(rt, ap.fields, t.options, vendor, 2, 1, "Vendor ID....: ", "{2 0*0}");
    const std::int16_t key = rt.InputKeyCode;
    if (key == console::key::kF10 || key == console::key::kShiftF10) {
      EndTask(t, key);
      return;
    }
    if (BackKey(key) || found == shared::kListLeft || vendor.find_first_not_of(' ') == std::string::npos) continue;
    if (found != 0) {
      ShowAPMessage(ap, "", "019");
      continue;
    }
    runtime::FileSlotEntry& slot = Select(rt, kVendorSlot);
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    if (!runtime::RecordInUseCheck(rt, 1)) continue;
    if (!slot.SlotRecord.empty() && static_cast<unsigned char>(slot.SlotRecord[0]) == 255) {
      ShowAPMessage(ap, "Vendor record has just been deleted.");
      continue;
    }
    const std::string name = GetField(ap.fields, kVendorSlot, vend::kName, slot.SlotRecord);
    shared::ShowText(rt, 2, 36, name);
    CheckLoop(t, vendor, name);
    runtime::ReleaseLockGroup(rt, 1);
  }
}

}  // namespace payables
