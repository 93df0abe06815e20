// Manual checks of the payment selection: a check written by hand is
// reconciled with the invoices it pays, posted straight into the invoice
// detail file with its G/L transfers, and listed on the "Enter Manual Checks
// Control Report". A check that pays more than is marked leaves the excess
// as an open credit of the vendor (the overpayment adjustment).

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "payables/ap_restart.h"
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


// Both ends are included, so 11 to 15 clears five rows, and a start beyond the end clears nothing.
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
  // The key is tested before the answer because the answer still holds its starting "Y" when the
  // user backs out. Testing the answer first would turn leaving the window into an acceptance.
  if (BackKey(rt.InputKeyCode)) return -1;
  return answer == "Y" ? 1 : 0;
}

}  // namespace

// Fills task.check through three fields taken in a ring: 1 amount, 2 date, 3 number. F10 is the
// way to finish, F8 the way to leave. The typed values stay in task.check in both cases:
// ManualPayment looks at the amount after a refusal, and a later call goes on from the values
// entered before.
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
      // Field 0 checks the amount and the number together. F10 can be pressed from any of the
      // three fields, so the others may not have been checked on leaving them.
      const std::string problem = ManualCheckProblem(rt, check, task.run.cash_code, 0);
      if (!problem.empty()) {
        ShowAPMessage(task.ap, "", problem);
        // "115" is the amount's message. The other two that ManualCheckProblem returns, "075" and
        // "076", concern the number, so the cursor goes to field 3.
        field = problem == "115" ? 1 : 3;
        continue;
      }
      // ManualCheckProblem does not look at the date, so it is tested here. The starting value
      // 0xB8A9 becomes -18263 as a signed 16-bit number, which is why a negative date means that
      // none was entered.
      if (check.date < 0) {  // no date typed: a check needs its date
        field = 2;
        continue;
      }
      const int accepted = AcceptWindow(rt);
      if (accepted == 1) {
        ClearRows(rt, 11, 15);
        return true;
      }
      // Answering "N" keeps what was typed and starts again at the amount. Backing out of the
      // window, handled below, gives up the entry.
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
    // A key that is neither a back key nor code 0 asks for the same field again, without checking
    // it.
    if (!back && !forward) continue;
    // A field is checked in whichever direction it is left, so a bad amount or number cannot be
    // stepped over backwards either. The check gets the field's own number and thus does not
    // complain about a field not reached yet.
    if (field != 2) {
      const std::string problem = ManualCheckProblem(rt, check, task.run.cash_code, field);
      if (!problem.empty()) {
        ShowAPMessage(task.ap, "", problem);
        continue;
      }
    } else if (check.date < 0) {
      continue;
    }
    // The fields wrap round: back from 1 goes to 3, and forward from 3 goes to 1. Backing out of
    // the first field therefore does not leave the window.
    if (back) field = field == 1 ? 3 : field - 1;
    if (forward) field = field == 3 ? 1 : field + 1;
  }
}

// Asks for the number and A/P code under which the excess is kept as open credit. Both are the
// caller's variables and are changed while typing, so after a refusal they keep what was entered
// and are offered again if ManualPayment calls once more.
bool EnterOverpaymentInvoice(SelectionTask& task, std::string& number, std::int16_t& code) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  runtime::FieldListInput(rt,
                          "[M1120L]\xDA" + std::string(46, '\xC4') + "\xBF[M1220]\xB3  Invoice Number...:" +
                              std::string(26, ' ') + "\xB3[M1320]\xB3  A/P Account Code :" + std::string(26, ' ') +
                              "\xB3[M1420]\xC0" + std::string(46, '\xC4') + "\xD9<>",
                          {});
  // The field and the invoice key work with 23 characters, so a shorter number is filled with
  // blanks and a longer one cut.
  number.resize(23, ' ');
  int field = 1;
  // OverpaymentInvoiceProblem returns either a three-character message number or a full sentence.
  // The length tells them apart, so a new sentence there must not be exactly three characters
  // long.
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
    // The list of accounts opens on F2, and also when the code field is left as 0 by another key.
    // In the second case the key is still acted on afterwards, while F2 goes back to the field so
    // that the chosen code can be looked at first.
    if (field == 2 && (left == key::function_key(2) || code == 0)) {
      int in_use = 0;
      // The count starts at 1 because entry 0 is no choosable code, and it stops at the first
      // empty entry. Items behind a gap are not counted.
      for (std::size_t i = 1; i < task.ap_items.size() && !task.ap_items[i].empty(); ++i) ++in_use;
      const int chosen = ChooseAccountCode(rt, task.ap_items, "<A/P Acct.>", in_use > 4 ? 2 : 1);
      // A choice of 0 means nothing was picked and leaves the earlier code in place.
      if (chosen != 0) code = static_cast<std::int16_t>(chosen);
      runtime::FieldListInput(rt, "[H]<N134201!", {&code});
      if (left == key::function_key(2)) continue;
    }
    if (left == key::kF10) {
      const std::string problem = OverpaymentInvoiceProblem(task, number, code);
      if (!problem.empty()) {
        fail(problem);
        // "013" is the account code's message; the other results concern the invoice number.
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
    // A problem holds the user only in the field it belongs to. On leaving the number, code 1 is
    // passed as a filler and a resulting "013" is ignored. On leaving the code, a complaint about
    // the number is ignored here, since F10 checks both again before accepting.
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
  // A block that would end exactly on the page length also moves to the next page. The heading
  // routine returns the new line position, which replaces the old count.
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
    // The two blank lines and three heading lines were printed directly, not through
    // PrintReportLine, so they are counted here.
    r.line = static_cast<std::int16_t>(r.line + 5);
  }
  // The first amount is what the check settles, the last what it is written for. A check of 470.00
  // with discounts of 10.00 prints 480.00, 10.00 and 470.00. The vendor's accumulators must still
  // be filled, so this runs before RecordManualPayment clears them.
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
  // Counts the four lines printed directly above; the two document lines below count themselves.
  task.report.line = static_cast<std::int16_t>(task.report.line + 4);
  constexpr std::string_view kLine = "       \\                       \\      \\        \\     ##,###,###.##-       "
                                     "\\                        \\ \\           \\";
  PrintReportLine(task, runtime::FormatUsing(kLine, {std::string(number), date_text, excess,
                                                     std::string(kOverpaymentComment)}));
  PrintReportLine(task, runtime::FormatUsing(kLine, {"Ck " + number_text + " Overpmt Adj", date_text, excess,
                                                     std::string(kOverpaymentComment)}));
}

// ---- Posting a manual check ------------------------------------------------------
//
// A manual check is posted the way the check update posts a run
// (doc/check-update.md): everything is decided before the first write and
// kept in a journal beside the AP files; every output is appended into a
// slot the journal names beforehand, every other write puts a decided
// value; a posting stopped at any point is finished from the journal when
// the selection task next starts.

constexpr int kManualJournalFile = 213;       // the language file number the journal is held under
constexpr std::size_t kManualJournalSize = 4096;  // one page: one write, never torn

// What a manual check posts, decided before its first write.
struct ManualJournal {
  std::string vendor;
  double number = 0;
  std::int16_t date = 0;
  double amount = 0;
  std::int16_t cash_code = 1;
  std::int16_t selection_date = 0;
  std::string generation;
  std::int32_t cash_account = 0;
  std::int32_t discount_account = 0;
  // The overpayment adjustment: the open-credit memo at invoice_at, the
  // adjustment invoice (selected, paid by the check) in the slot after it.
  bool overpayment = false;
  std::string memo_number;
  int ap_code = 0;
  std::int32_t ap_account = 0;
  double excess = 0;
  std::int32_t distribution = 0;
  std::int32_t invoice_at = 0;
  // The documents paid, by their positions in selection-key order; `done`
  // of them posted (-1: the overpayment documents not yet written). The
  // next document's amount and discount as the selection left them, and
  // the slots of its payment line and first G/L transfer.
  int done = 0;
  double next_amount = 0;
  double next_discount = 0;
  std::int32_t detail_at = 0;
  std::int32_t transfer_at = 0;
  double discounts_posted = 0;
  std::vector<std::int32_t> documents;
  // The values the vendor and the control record receive.
  std::int32_t vendor_position = 0;  // 0: the vendor is not on file
  double balance = 0;
  double open_credit = 0;
  SelectionControl control;
};

// Writes the journal as words separated by blanks, in the order ParseManualJournal reads them; the
// two must be changed together. Amounts go out in hex form and not as rounded decimals. Texts are
// hex too, so that blanks inside a vendor or invoice number do not split a word, and the padding
// keeps an unset memo number from leaving its place empty.
std::string ManualJournalText(const ManualJournal& j) {
  std::ostringstream out;
  out << "MANUAL CHECK\n"
      << "check " << BytesHex(j.vendor) << " " << Hex(j.number) << " " << j.date << " " << Hex(j.amount) << " "
      << j.cash_code << " " << j.selection_date << " " << BytesHex(Padded(j.generation, 2)) << " " << j.cash_account << " "
      << j.discount_account << "\n"
      << "overpayment " << (j.overpayment ? 1 : 0) << " " << BytesHex(Padded(j.memo_number, 23)) << " " << j.ap_code << " "
      << j.ap_account << " " << Hex(j.excess) << " " << j.distribution << " " << j.invoice_at << "\n"
      << "step " << j.done << " " << Hex(j.next_amount) << " " << Hex(j.next_discount) << " " << j.detail_at << " "
      << j.transfer_at << " " << Hex(j.discounts_posted) << "\n"
      << "vendor " << j.vendor_position << " " << Hex(j.balance) << " " << Hex(j.open_credit) << "\n"
      << "control " << Hex(j.control.available_credit) << " " << Hex(j.control.applied_credit) << " "
      << Hex(j.control.cash_required) << " " << Hex(j.control.discounts) << "\n"
      << "documents " << j.documents.size();
  for (const std::int32_t position : j.documents) out << " " << position;
  // The closing word lets the reader tell a complete text from one that stops early, for example
  // in the middle of the positions.
  out << "\nend\n";
  return out.str();
}

// Reads the words back by position, with the section names as checkpoints: a missing or extra word
// makes the next name differ and the text is refused. On false, the journal passed in may already
// be partly filled and must not be used.
bool ParseManualJournal(const std::string& text, ManualJournal& j) {
  std::istringstream in(text);
  std::string title, word, vendor, number, amount, generation, memo, excess, next_amount, next_discount, posted,
      balance, open_credit, available, applied, cash, discounts;
  int overpayment = 0;
  std::size_t count = 0;
  if (!std::getline(in, title) || title != "MANUAL CHECK") return false;
  in >> word >> vendor >> number >> j.date >> amount >> j.cash_code >> j.selection_date >> generation >>
      j.cash_account >> j.discount_account;
  if (word != "check") return false;
  in >> word >> overpayment >> memo >> j.ap_code >> j.ap_account >> excess >> j.distribution >> j.invoice_at;
  if (word != "overpayment") return false;
  in >> word >> j.done >> next_amount >> next_discount >> j.detail_at >> j.transfer_at >> posted;
  if (word != "step") return false;
  in >> word >> j.vendor_position >> balance >> open_credit;
  if (word != "vendor") return false;
  in >> word >> available >> applied >> cash >> discounts;
  if (word != "control") return false;
  in >> word >> count;
  // The count is limited before memory is taken for it. A position needs at least two characters,
  // a blank and a digit, so a count above the page size cannot be genuine.
  if (word != "documents" || count > kManualJournalSize) return false;
  j.documents.assign(count, 0);
  for (std::int32_t& position : j.documents) in >> position;
  in >> word;
  // One test covers the reads before it, because a stream that has failed stays failed. The hex
  // words are converted after this point, when the text is known to be complete.
  if (!in || word != "end") return false;
  j.vendor = BytesFromHex(vendor);
  j.number = FromHex(number);
  j.amount = FromHex(amount);
  j.generation = BytesFromHex(generation);
  j.overpayment = overpayment != 0;
  j.memo_number = BytesFromHex(memo);
  j.excess = FromHex(excess);
  j.next_amount = FromHex(next_amount);
  j.next_discount = FromHex(next_discount);
  j.discounts_posted = FromHex(posted);
  j.balance = FromHex(balance);
  j.open_credit = FromHex(open_credit);
  j.control.available_credit = FromHex(available);
  j.control.applied_credit = FromHex(applied);
  j.control.cash_required = FromHex(cash);
  j.control.discounts = FromHex(discounts);
  return true;
}

class ManualJournalFile {
 public:
  ManualJournalFile(runtime::RunTimeShareBlock& rt, const std::string& name)
      : file_(rt, name, kManualJournalFile, kManualJournalSize, kInvoiceSlot) {}
  bool Exists() { return file_.Exists(); }
  std::optional<ManualJournal> Load() {
    const std::optional<std::string> text = file_.Load();
    // No text gives an empty result. Text that is present but cannot be parsed is reported as
    // failure 57 instead of passing for a missing journal.
    if (!text) return std::nullopt;
    ManualJournal j;
    if (!ParseManualJournal(*text, j)) file_.Fail(57);
    return j;
  }
  // A check paying more documents than the page holds is refused before
  // anything is written (Save reports the file error).
  void Save(const ManualJournal& j) { file_.Save(ManualJournalText(j)); }
  void Drop() { file_.Drop(); }

 private:
  JournalFile file_;
};

// The name depends on the data path, generation and company. A stopped check is found again when
// the task starts with the same three, and two companies do not share a journal.
std::string ManualJournalName(const APState& ap) {
  return ap.APDataPath + "AP" + ap.GenerationCode + "MCHK.J" + ap.CompanyCode;
}

// An overpayment document of the check (type "3" the open-credit memo, "1"
// the adjustment invoice, selected to be paid by the check), holding its
// own position.
std::string OverpaymentDocument(const shared::FieldTable& t, const ManualJournal& j, std::string_view number,
                                char type, double amount, std::int32_t position) {
  const std::int16_t date = j.date;
  std::string r;
  shared::InitRecord(t, kInvoiceSlot, r);
  SetField(t, kInvoiceSlot, inv::kVendor, j.vendor, r);
  SetField(t, kInvoiceSlot, inv::kNumber, Padded(number, 23), r);
  SetField(t, kInvoiceSlot, inv::kDate, runtime::MKI(date), r);
  SetField(t, kInvoiceSlot, inv::kType, std::string(1, type), r);
  SetField(t, kInvoiceSlot, inv::kGross, runtime::MKD(amount), r);
  SetField(t, kInvoiceSlot, inv::kDueDate, runtime::MKI(date), r);
  SetField(t, kInvoiceSlot, inv::kDiscount, runtime::MKD(0), r);
  SetField(t, kInvoiceSlot, inv::kDiscountDate, runtime::MKI(date), r);
  SetField(t, kInvoiceSlot, inv::kFirstAccount, shared::ZeroPadNumber(j.distribution, 6), r);
  SetField(t, kInvoiceSlot, inv::kFirstAmount, runtime::MKD(amount), r);
  // The field takes a single digit; the remainder keeps the text to one character.
  SetField(t, kInvoiceSlot, inv::kAPCode, std::to_string(j.ap_code % 10), r);
  SetField(t, kInvoiceSlot, inv::kCashCode, std::to_string(j.cash_code), r);
  // The adjustment invoice gets a selection date and an amount to pay, which makes it one of the
  // documents this check pays. The memo gets zero in both and so stays open for a later payment.
  SetField(t, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(type == '1' ? j.selection_date : 0), r);
  SetField(t, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(type == '1' ? amount : 0), r);
  SetField(t, kInvoiceSlot, inv::kDiscountTaken, "N", r);
  SetField(t, kInvoiceSlot, inv::kComment, Padded(kOverpaymentComment, 25), r);
  SetField(t, kInvoiceSlot, inv::kDate34, runtime::MKI(j.selection_date), r);
  SetField(t, kInvoiceSlot, inv::kGeneration, Padded(j.generation, 2), r);
  SetField(t, kInvoiceSlot, inv::kOverpaymentFlag, "Y", r);
  // PostDocument recognises overpayment documents by this "O" and posts them differently, both now
  // and when the memo is used as a credit by a later manual check.
  SetField(t, kInvoiceSlot, inv::kOrigin, "O", r);
  SetField(t, kInvoiceSlot, inv::kOwnPosition, runtime::MKL(position), r);
  return r;
}

std::string AdjustmentNumber(const ManualJournal& j) { return "Ck " + CheckNumberText(j.number); }

// Sorting, writing and removing the selection key go through this one function, so that a key
// removed after payment is built from the same parts as the one written.
std::string SelectionKeyOf(const ManualJournal& j, std::string_view number) {
  return SelectionKey(runtime::MKI(j.selection_date), std::to_string(j.cash_code), j.vendor, number);
}

// Writes the memo and the adjustment invoice into their slots with their
// keys (the adjustment also under the selection key).
void PutOverpaymentDocuments(runtime::RunTimeShareBlock& rt, const shared::FieldTable& t, const ManualJournal& j,
                             Appender& invoices) {
  const std::string number = AdjustmentNumber(j);
  // The adjustment lies one record length behind the memo. With a memo at 10000 and records of 300
  // bytes it goes to 10300. RecordManualPayment works out the same position for its list of
  // documents, so both sums must stay alike.
  const std::int32_t adjustment_at = j.invoice_at + runtime::RecordLengthQuery(rt, Select(rt, kInvoiceSlot).SlotHandle);
  struct Document {
    std::string number;
    char type;
    double amount;
    std::int32_t at;
  } documents[] = {{j.memo_number, '3', -j.excess, j.invoice_at}, {number, '1', j.excess, adjustment_at}};
  for (const Document& d : documents) {
    const std::string record = OverpaymentDocument(t, j, d.number, d.type, d.amount, d.at);
    const std::string keys[] = {InvoiceKey(j.vendor, d.type, d.number), InvoiceDueKey(t, record),
                                InvoiceDateKey(t, record), d.type == '1' ? SelectionKeyOf(j, d.number) : ""};
    PutOutput(rt, invoices, kInvoiceSlot, record, keys, d.at);
  }
}

// The amount and discount a selected document is paid with.
void SelectedAmounts(const shared::FieldTable& t, const std::string& record, double& amount, double& discount) {
  // The amount to pay is already without the discount, so amount plus discount is what the payment
  // settles: 98.00 and 2.00 settle 100.00. A discount on the record counts only when its taken
  // flag is "Y".
  amount = AmountField(t, kInvoiceSlot, inv::kAmountToPay, record);
  discount = GetField(t, kInvoiceSlot, inv::kDiscountTaken, record) == "Y"
                 ? AmountField(t, kInvoiceSlot, inv::kDiscount, record)
                 : 0.0;
}

// The outputs of document `k` (its payment line, G/L transfers, the
// document unselected): each step can be done again.
void PostDocument(runtime::RunTimeShareBlock& rt, const shared::FieldTable& t,
                  const std::array<std::int32_t, 10>& ap_accounts, ManualJournal& j, Appender& detail,
                  Appender& transfers) {
  // Posts the document that j.done points to and leaves advancing it to RunManualCheck. The caller
  // must have loaded the next amounts and slots into the journal beforehand.
  const std::int32_t position = j.documents[static_cast<std::size_t>(j.done)];
  std::string record = RecordAt(rt, kInvoiceSlot, position);
  const std::string number = GetField(t, kInvoiceSlot, inv::kNumber, record);
  const char type = GetField(t, kInvoiceSlot, inv::kType, record).front();
  const int code = static_cast<int>(runtime::NumberValue(GetField(t, kInvoiceSlot, inv::kAPCode, record)));
  // A code outside 1 to 9 gives account 0 instead of reading beyond the table.
  const std::int32_t ap_account = code >= 1 && code <= 9 ? ap_accounts[static_cast<std::size_t>(code)] : 0;
  const bool from_overpayment = GetField(t, kInvoiceSlot, inv::kOrigin, record) == "O";
  // The amounts come from the journal and not from the record just read. The last steps below
  // clear the record's selection fields, so when a stopped posting is repeated the record may no
  // longer hold them.
  const double amount = j.next_amount;
  const double discount = j.next_discount;
  const std::string number_text = CheckNumberText(j.number);
  const std::string reference = ManualCheckReference(j.number);

  PaymentLine line;
  line.vendor = j.vendor;
  line.invoice = number;
  line.type = type;
  line.link = position;
  line.check_number = j.number;
  line.check_date = j.date;
  line.amount = amount;
  line.discount = discount;
  line.ap_account = ap_account;
  line.cash_code = j.cash_code;
  const std::string payment = PaymentDetailRecord(t, line, j.generation);
  const std::array<std::string, 4> keys = shared::DetailRecordKeys(t, payment, j.vendor, j.date, number_text);
  // The slot was fixed in the saved journal, so a repeat writes the same line to the same place
  // and adds no second payment line.
  PutOutput(rt, detail, shared::kDetailSlot, payment, keys, j.detail_at);

  struct Transfer {
    std::int32_t account;
    std::string description;
    double amount;
  };
  std::vector<Transfer> out;
  // The absolute value lets credits through, whose amounts are negative. A document below a cent
  // still gets its payment line above but no transfers.
  if (std::fabs(amount) >= kCent) {
    // Every payment line posts its A/P side, so that the check's
    // transfers balance whatever the document's own gross field holds.
    if (!from_overpayment) {
      // For an invoice paid with 98.00 and a discount of 2.00 this posts 100.00 to A/P and -98.00
      // to cash. The missing -2.00 is collected in discounts_posted and posted once for the whole
      // check. The adjustment invoice posts only its cash side here; its other side is the excess
      // transfer at the end of RunManualCheck.
      out.push_back({ap_account, j.vendor + " - Payments", FnRound2(amount + discount)});
      // The sum grows in memory and reaches the journal together with the advanced document count.
      // If posting stops before that save, the repeat starts from the old sum and does not count
      // this discount twice.
      j.discounts_posted += FnRound2(discount);
    } else if (type == '3') {
      out.push_back({ap_account, "Overpayment Open Credit", FnRound2(amount + discount)});
      j.discounts_posted += FnRound2(discount);
    }
    out.push_back({j.cash_account, j.vendor + " Cash", -FnRound2(amount)});
  }
  std::int32_t at = j.transfer_at;
  for (const Transfer& x : out) {
    const std::string transfer = shared::GLTransferRecord(x.account, reference, j.date, x.description, x.amount);
    // The first six characters of a transfer record serve as its key.
    const std::string key = transfer.substr(0, 6);
    PutOutput(rt, transfers, shared::kGLTransferSlot, transfer, std::span<const std::string>(&key, 1), at);
    at += static_cast<std::int32_t>(transfer.size());
  }

  // The document is released last, after its outputs are written. The record is rewritten before
  // its selection key is removed, and the removal accepts a key that is already gone, as a
  // repeated run may find it.
  SetField(t, kInvoiceSlot, inv::kCashCode, "0", record);
  ClearSelectionFields(t, record);
  RewriteAt(rt, kInvoiceSlot, position, record);
  RemoveKeyIfPresent(rt, kInvoiceSlot, kSelectionKey, SelectionKeyOf(j, number), position);
}

// Posts what the journal decided, from where it stands; then the vendor's
// and the control record's values.
void RunManualCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& t,
                    const std::array<std::int32_t, 10>& ap_accounts, ManualJournal& j, ManualJournalFile& file) {
  Appender detail(rt, shared::kDetailSlot);
  Appender transfers(rt, shared::kGLTransferSlot);
  Appender invoices(rt, kInvoiceSlot);
  // Prepares the step after the current one, so that the journal names its amounts and slots
  // before anything of it is written. Behind the last document there are no amounts to load, but
  // the transfer slot is still needed for the closing transfers.
  const auto load_next = [&] {
    if (j.done < static_cast<int>(j.documents.size())) {
      SelectedAmounts(t, RecordAt(rt, kInvoiceSlot, j.documents[static_cast<std::size_t>(j.done)]), j.next_amount,
                      j.next_discount);
    }
    j.detail_at = detail.Next();
    j.transfer_at = transfers.Next();
  };
  // The overpayment documents must be on file before load_next runs, because the adjustment may
  // sort first among the documents paid and its amounts are read from its record.
  if (j.done < 0) {
    PutOverpaymentDocuments(rt, t, j, invoices);
    j.done = 0;
    load_next();
    file.Save(j);
  }
  while (j.done < static_cast<int>(j.documents.size())) {
    PostDocument(rt, t, ap_accounts, j, detail, transfers);
    ++j.done;
    load_next();
    // This save is what marks a document as finished. A stop before it repeats the same document
    // with the amounts and slots of the previous save; a stop after it goes on with the next one.
    file.Save(j);
  }
  // The discounts side is the sum of the discounts the payment lines carry;
  // then the excess to the A/P account the overpayment names.
  const std::string reference = ManualCheckReference(j.number);
  // These closing transfers have no step of their own in the journal. They start at the transfer
  // slot saved with the last document, so a repeat puts them in the same place.
  std::vector<std::string> last;
  if (std::fabs(j.discounts_posted) >= kCent) {
    last.push_back(shared::GLTransferRecord(j.discount_account, reference, j.date, j.vendor + " - Discounts Taken",
                                            -FnRound2(j.discounts_posted)));
  }
  if (j.overpayment) {
    // Completes the balance for the adjustment invoice: with an excess of 30.00 its payment posted
    // -30.00 to cash, and this posts 30.00 to A/P.
    last.push_back(
        shared::GLTransferRecord(j.ap_account, reference, j.date, std::string(kOverpaymentComment), FnRound2(j.excess)));
  }
  std::int32_t at = j.transfer_at;
  for (const std::string& transfer : last) {
    const std::string key = transfer.substr(0, 6);
    PutOutput(rt, transfers, shared::kGLTransferSlot, transfer, std::span<const std::string>(&key, 1), at);
    at += static_cast<std::int32_t>(transfer.size());
  }

  if (j.vendor_position != 0) {
    std::string r = RecordAt(rt, kVendorSlot, j.vendor_position);
    // The balance is put as a finished value and not reduced by the check here, so doing this
    // again after a stop gives the same record. The fields set to zero take the vendor's marks out
    // of the selection.
    SetField(t, kVendorSlot, vend::kBalance, runtime::MKD(j.balance), r);
    SetField(t, kVendorSlot, vend::kLastCheckNumber, CheckNumberText(j.number), r);
    SetField(t, kVendorSlot, vend::kLastCheckDate, runtime::MKI(j.date), r);
    SetField(t, kVendorSlot, vend::kLastCheckAmount, runtime::MKD(j.amount), r);
    SetField(t, kVendorSlot, vend::kPaymentDate, runtime::MKI(0), r);
    SetField(t, kVendorSlot, vend::kSelectionDiscounts, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kMarked, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kCreditApplied, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kOpenCredit, runtime::MKD(j.open_credit), r);
    RewriteAt(rt, kVendorSlot, j.vendor_position, r);
  }
  // The record is read again so that its other fields keep their present contents; the four
  // decided amounts replace the old ones.
  SelectionControl control = ReadSelectionControl(rt);
  control.available_credit = j.control.available_credit;
  control.applied_credit = j.control.applied_credit;
  control.cash_required = j.control.cash_required;
  control.discounts = j.control.discounts;
  WriteSelectionControl(rt, control);
}

// The vendor's documents selected in this run, in selection-key order:
// their positions, and their amounts and discounts summed as the marked
// total counts them.
std::vector<std::int32_t> SelectedDocuments(SelectionTask& task, double& marked) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  // The key is built with an empty number and cut to the 13 characters in front of it, which this
  // vendor's documents in the run share.
  const std::string prefix =
      SelectionKey(runtime::MKI(task.run.selection_date), std::to_string(task.run.cash_code), task.vendor_id, "")
          .substr(0, 13);
  std::vector<std::int32_t> positions;
  marked = 0;
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = kSelectionKey;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  // The prefix is shorter than a full key, so an inexact match is a normal start, and a changed
  // key is normal when stepping on. The loop ends when a key no longer begins with the prefix or
  // another status comes back.
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) {
    rt.StatusWord = 0;
    if (slot.SlotKey.compare(0, prefix.size(), prefix) != 0) break;
    positions.push_back(slot.SlotRecordPos);
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    double amount = 0, discount = 0;
    SelectedAmounts(t, slot.SlotRecord, amount, discount);
    // Type "2" documents are paid and listed like the others, but their amounts stay out of the
    // marked total.
    if (GetField(t, kInvoiceSlot, inv::kType, slot.SlotRecord).front() != '2') marked += amount + discount;
    Operate(rt, 2);
  }
  EndScan(rt);
  return positions;
}

}  // namespace

bool AskYesNo(runtime::RunTimeShareBlock& rt, std::string_view text, std::string_view prompt) {
  // A yes counts only if the box was left with a key code of 0 or 1, so leaving it by another key
  // is taken as no.
  return MessageBoxYes(rt, "", text, prompt) && rt.InputKeyCode <= 1;
}

// Returns a message number, or an empty text when all is well. Field 0 checks everything, 1 the
// amount and 3 the number. An amount under half a cent is refused, which covers zero and negative
// amounts, and a number must be unused for the given cash code.
std::string ManualCheckProblem(runtime::RunTimeShareBlock& rt, const ManualCheck& check, int cash_code, int field) {
  if ((field == 0 || field == 1) && check.amount < 0.005) return "115";
  if (field == 0 || field == 3) {
    if (check.number == 0) return "075";
    if (CheckNumberUsed(rt, cash_code, check.number)) return "076";
  }
  return {};
}

// "Ck" is put in front as long as the reference stays within eight characters. If the number's
// text starts with a blank, 12345 takes six characters and gives "Ck 12345", while 123456 takes
// seven and is used alone without the blank.
std::string ManualCheckReference(double number) {
  const std::string text = runtime::NumberText(number);
  return text.size() <= 6 ? "Ck" + text : NumberWithoutBlank(number);
}

// The number is checked before the code, and callers depend on that order: "013" tells them that
// the number itself was accepted. A number already on file for this vendor under type 1, 2 or 3 is
// refused, because the excess creates a new document with it.
std::string OverpaymentInvoiceProblem(SelectionTask& task, std::string_view number, int ap_code) {
  if (number.find_first_not_of(' ') == std::string_view::npos) return "Invoice Number must be entered.";
  for (const char type : std::string_view("123")) {
    if (ReadByKey(task.ap.rt, kInvoiceSlot, 1, InvoiceKey(task.vendor_id, type, number))) return "023";
  }
  if (ap_code < 1 || ap_code > 9 || task.ap_accounts[static_cast<std::size_t>(ap_code)] == 0) return "013";
  return {};
}

// Works out the results in a journal and a copy of the run, saves the journal, posts from it, then
// hands the new totals to the task. The vendor's marks must be complete and agree with the check,
// apart from an excess covered by the overpayment, since nothing is compared here again.
void RecordManualPayment(SelectionTask& task, std::string_view overpayment_number, int ap_code, bool overpayment) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  VendorAccumulators& v = task.vendor;
  const std::string number_text = CheckNumberText(task.check.number);
  const std::string date_text = runtime::DateToText(task.check.date);
  if (task.report.started) PrintCheckLine(task, number_text, date_text);

  // Everything decided before the first write.
  ManualJournal j;
  j.vendor = task.vendor_id;
  j.number = task.check.number;
  j.date = task.check.date;
  j.amount = task.check.amount;
  j.cash_code = task.run.cash_code;
  j.selection_date = task.run.selection_date;
  j.generation = task.run.generation;
  j.cash_account = task.CashAccount();
  j.discount_account = task.discount_account;
  // The marked total includes discounts and is before credits. With 480.00 marked, 10.00 discounts
  // and no credit, 470.00 is due, so a check of 500.00 leaves an excess of 30.00. A credit of
  // 50.00 applied as well would raise it to 80.00.
  const double excess = FnRound2(task.check.amount - (v.marked - v.credit_applied) + v.discounts);
  // The totals are changed in a copy; task.run keeps the old ones until the posting is through.
  PaymentRun run = task.run;
  double open_credit = task.open_credit;
  std::string vendor_record;
  if (ReadByKey(rt, kVendorSlot, 1, task.vendor_id)) {
    vendor_record = rt.Files.slots[kVendorSlot].SlotRecord;
    j.vendor_position = rt.Files.slots[kVendorSlot].SlotRecordPos;
    j.distribution = static_cast<std::int32_t>(
        runtime::NumberValue(GetField(t, kVendorSlot, vend::kDistributionAccount, vendor_record)));
  }
  Appender invoices(rt, kInvoiceSlot);
  double marked = 0;
  std::vector<std::int32_t> documents = SelectedDocuments(task, marked);
  if (overpayment) {
    // The memo is open credit from now on: the vendor's and the run's. The
    // adjustment invoice takes its place among the documents paid.
    j.overpayment = true;
    // A code out of range becomes 0, which keeps the table access on the next line within bounds.
    j.ap_code = ap_code >= 1 && ap_code <= 9 ? ap_code : 0;
    j.ap_account = task.ap_accounts[static_cast<std::size_t>(j.ap_code)];
    j.memo_number = Padded(overpayment_number, 23);
    j.excess = task.check.amount - (v.marked - v.discounts - v.credit_applied);
    j.invoice_at = invoices.Peek();
    // Tells RunManualCheck to write the two overpayment documents first. Their amounts are
    // therefore loaded there and not before the first save.
    j.done = -1;
    // The vendor's open credit is held as a negative amount and the run's available credit as a
    // positive one. An excess of 30.00 moves -50.00 to -80.00 for the vendor and raises the run's
    // figure by 30.00.
    open_credit = FnRound2(open_credit - j.excess);
    run.control.available_credit += j.excess;
    const std::int32_t adjustment_at = j.invoice_at + runtime::RecordLengthQuery(rt, Select(rt, kInvoiceSlot).SlotHandle);
    const std::string key = SelectionKeyOf(j, Padded(AdjustmentNumber(j), 23));
    std::vector<std::pair<std::string, std::int32_t>> ordered;
    for (const std::int32_t position : documents) {
      const std::string record = RecordAt(rt, kInvoiceSlot, position);
      ordered.emplace_back(SelectionKeyOf(j, GetField(t, kInvoiceSlot, inv::kNumber, record)), position);
    }
    // The scan could not find the adjustment, which is not on file yet, so it is added with the
    // key and position it will have.
    ordered.emplace_back(key, adjustment_at);
    std::stable_sort(ordered.begin(), ordered.end());
    documents.clear();
    for (const auto& [k, position] : ordered) documents.push_back(position);
    marked += j.excess;
  }
  j.documents = documents;
  // The adjustment was added to the marked amount above, and adding the excess back cancels it.
  // With 480.00 marked and 30.00 excess the run total changes by -510.00 + 30.00, which is the
  // 480.00 it contained for this vendor.
  run.marked_total -= marked;
  run.marked_total += excess;
  run.control.discounts -= v.discounts;
  run.manual_credit_applied += v.credit_applied;
  run.control.available_credit -= v.credit_applied;
  ComputeHeaderTotals(run);
  j.control = run.control;
  j.open_credit = FnRound2(open_credit + v.credit_applied);
  if (j.vendor_position != 0) {
    // Applied to the copy in memory, just to obtain the new balance for the journal. The vendor's
    // record on file is written at the end of RunManualCheck.
    shared::UpdateVendorAmounts(t, vendor_record, 0, task.check.amount + v.discounts, 0, v.discounts, false);
    j.balance = AmountField(t, kVendorSlot, vend::kBalance, vendor_record);
  }
  Appender detail(rt, shared::kDetailSlot);
  Appender transfers(rt, shared::kGLTransferSlot);
  j.detail_at = detail.Peek();
  j.transfer_at = transfers.Peek();
  if (j.done == 0 && !j.documents.empty()) {
    SelectedAmounts(t, RecordAt(rt, kInvoiceSlot, j.documents.front()), j.next_amount, j.next_discount);
  }

  ManualJournalFile file(rt, ManualJournalName(task.ap));
  file.Save(j);  // before the first write
  RunManualCheck(rt, t, task.ap_accounts, j, file);
  // Dropped after the last write, because a journal left behind would be posted again at the next
  // start.
  file.Drop();

  if (overpayment && task.report.started) {
    PrintOverpaymentLines(task, overpayment_number, number_text, date_text, excess);
  }
  task.report.last_excess = excess;
  // What the screens go on with: the check is in the vendor's record and the
  // control record already.
  task.run = run;
  task.open_credit = j.open_credit;
  // The balance falls by what the check settled, discounts included: 470.00 and 10.00 lower it by
  // 480.00.
  task.balance = task.balance - task.check.amount - v.discounts;
  task.check_discounts = v.discounts;
  // Cleared because their amounts are now posted. LeaveManualPaymentVendor adds the credit found
  // here to the run, so credit left over from the check would count twice.
  v = VendorAccumulators{};
  task.manual_paid = true;
}

void LeaveManualPaymentVendor(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  // The check itself was posted with the vendor's balance and last check;
  // what the user did after it leaves the vendor as a manual check does.
  task.run.manual_credit_applied += task.vendor.credit_applied;
  task.run.control.available_credit -= task.vendor.credit_applied;
  if (ReadByKey(rt, kVendorSlot, 1, task.vendor_id)) {
    // This refers to the slot's own buffer, so the fields set below are what Rewrite puts on file.
    // The balance and last check fields are left alone.
    std::string& r = rt.Files.slots[kVendorSlot].SlotRecord;
    SetField(t, kVendorSlot, vend::kPaymentDate, runtime::MKI(0), r);
    SetField(t, kVendorSlot, vend::kSelectionDiscounts, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kMarked, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kCreditApplied, runtime::MKD(0), r);
    SetField(t, kVendorSlot, vend::kOpenCredit, runtime::MKD(FnRound2(task.open_credit + task.vendor.credit_applied)), r);
    Rewrite(rt, kVendorSlot);
  }
  ComputeHeaderTotals(task.run);
  WriteSelectionControl(rt, task.run.control);
}

void FinishStoppedManualCheck(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  ManualJournalFile file(rt, ManualJournalName(task.ap));
  if (!file.Exists()) return;
  if (std::optional<ManualJournal> left = file.Load()) {
    // Posting needs the A/P account table, which the journal does not contain, so the tables are
    // loaded first. The remaining values come from the journal.
    LoadSelectionTables(task);
    RunManualCheck(rt, task.ap.fields, task.ap_accounts, *left, file);
  }
  file.Drop();
}

// Runs one manual check for the current vendor: the check window, marking its invoices, comparing
// both amounts, then posting. The outer loop returns to the check window when the amounts disagree
// and the user wants to correct them; the other ways out end the action. Where it is cancelled
// after marking because of a mismatch or a final no, the marks are removed.
void ManualPayment(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  task.check = ManualCheck{0, kInitialCheckDate, 0};
  // The report is started once and then shared by later checks of the task. Declining it ends the
  // action before a check is asked for, and the key code is reset so that the caller does not act
  // on it.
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
      // Marks are removed only if an amount had been entered. Leaving an untouched window keeps
      // what was marked before.
      if (task.vendor.marked > 0.005 && task.check.amount != 0) MarkAllInvoices(task, task.vendor_id, false);
      return;
    }
    // The first heading waits until a check has been accepted, so starting the report and then
    // leaving prints no heading.
    if (task.report.page == 0) {
      task.report.line = shared::PrintPageHeading(rt, ManualCheckReport::kWidth, task.report.line, task.report.page,
                                                  kReportTitle);
    }
    // Marks made before the manual check are removed once, when the first entry is accepted. On a
    // return from a mismatch they stay, so the user corrects the selection without starting over.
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
      // Both sides are rounded to cents before the exact comparison below; otherwise tiny
      // remainders of the sums could make equal amounts differ.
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
        // Leaving the overpayment window asks the question again, so the user can still choose to
        // return to the check.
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
    // The check's values and the marks are both kept for the next round, while the overpayment
    // number and code start blank again.
    if (back_to_check) continue;

    const bool pay = AskYesNo(rt,
                              "The Invoices marked to pay for this vendor are about to be paid "
                              "and Check Number " +
                                  NumberWithoutBlank(task.check.number) + " created.",
                              rt.YesNoPrompt);
    // This is the last point at which nothing has been posted. After a yes, RecordManualPayment
    // saves the journal and the check is carried through, even across a restart.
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
