/*
 * Prints a check form from top to bottom: a stub listing the paid invoices, then the check face
 * with the amount in words and figures. StartCheck opens the form, PrintStubLine adds an invoice
 * and records its payment, PrintStubTotal closes the stub, and PrintCheckFace ends the form and
 * moves on to the next number, so the calls must come in that order. CheckForm carries the state
 * between them: c is the form line to be printed next, left the text beside the stub lines, check
 * and run the totals. Void checks, the mask and the control form reuse these steps with a banner
 * as payee.
 */
#include "payables/apchkprn_form.h"

#include <cmath>

#include "payables/ap_records.h"
#include "payables/apchkprn.h"
#include "payables/apcommon.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/printer_table.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_detail.h"

namespace payables {

namespace {

using runtime::FormatUsing;
using shared::GetField;
namespace dtl = shared::dtl;
namespace inv = shared::inv;

// A PRINT USING text field: two backslashes and the 23 blanks between them. The stub masks open
// with it, which keeps payee, date and check number in one column beside the invoices.
constexpr std::string_view kLeftField = "\\                       \\";  // 25 wide
// Continuous forms are filled with blank lines up to this one, so that the next form starts at its
// proper place.
constexpr int kFormEnd = 40;
constexpr std::string_view kFootnote = "Negative Amounts Are Credits Applied On This Payment";

// The amount-in-words vocabulary, each word led by one blank.
constexpr std::array<std::string_view, 10> kUnits = {"",       " ONE", " TWO",   " THREE", " FOUR",
                                                     " FIVE",  " SIX", " SEVEN", " EIGHT", " NINE"};
constexpr std::array<std::string_view, 10> kTeens = {" TEN",     " ELEVEN",  " TWELVE",    " THIRTEEN", " FOURTEEN",
                                                     " FIFTEEN", " SIXTEEN", " SEVENTEEN", " EIGHTEEN", " NINETEEN"};
constexpr std::array<std::string_view, 10> kTens = {"",       " TEN",   " TWENTY",  " THIRTY", " FORTY",
                                                    " FIFTY", " SIXTY", " SEVENTY", " EIGHTY", " NINETY"};
// One name per group of three digits, lowest group first; four groups cover 12 digits.
constexpr std::array<std::string_view, 4> kScales = {"", " THOUSAND", " MILLION", " BILLION"};


void Line(runtime::RunTimeShareBlock& rt, std::string_view text) { runtime::ReportPrintLine(rt, text); }

// Characters other than digits count as 0, so the result can index the ten-entry word tables, and
// blanks in front of a number read as zeros.
int Digit(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

// A group of digits (blanks and a sign count as 0) is 0.
bool IsZero(std::string_view digits) {
  for (char ch : digits) {
    if (Digit(ch) != 0) return false;
  }
  return true;
}

// The words of three digits h, t, u.
std::string GroupWords(std::string_view group) {
  const int h = Digit(group[0]);
  const int t = Digit(group[1]);
  const int u = Digit(group[2]);
  // A tens digit of 1 takes a single word from kTeens by the units digit; otherwise tens and units
  // are joined, and a 0 adds nothing because its entry is empty. 115 gives ONE HUNDRED FIFTEEN,
  // 040 gives FORTY.
  std::string words = t == 1 ? std::string(kTeens[static_cast<std::size_t>(u)])
                             : std::string(kTens[static_cast<std::size_t>(t)]) +
                                   std::string(kUnits[static_cast<std::size_t>(u)]);
  if (h != 0) words = std::string(kUnits[static_cast<std::size_t>(h)]) + " HUNDRED" + words;
  return words;
}

// The invoice's date as the stub shows it: MM/DD.
std::string ShortDate(std::int16_t day) { return shared::FieldDateText(day).substr(0, 5); }

// The left column text of line c (an empty text past the column).
const std::string& Left(const CheckForm& form, int c) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  return c >= 0 && c <= kLastStubLine ? form.left[static_cast<std::size_t>(c)] : kNone;
}

void AddTotals(CheckTotals& t, double open, double discount, double expected, double paid) {
  t.open += open;
  t.discount += discount;
  t.expected += expected;
  t.paid += paid;
}

// Declared ahead because PrintStubLine has to count the credit lines before it prints; a null form
// means count only.
int CreditLines(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm* form,
                std::int32_t position, std::string_view invoice_date);

}  // namespace

const std::array<std::string_view, 4> kVoidBanner = {"V   V   OO   III  DDD ", "V   V  O  O   I   D  D",
                                                     " V V   O  O   I   D  D", "  V     OO   III  DDD "};

CheckFormats StandardCheckFormats(bool preprinted_stubs) {
  CheckFormats f;
  f.heading = std::string(kLeftField);
  if (!preprinted_stubs) f.heading += "    Invoice No     Date    Amount   Discount Net Amount";
  // The left field takes 25 columns, number and date with their blanks 24, and the three amounts
  // 31, together 80, the report width StartCheck sets. The rule and total masks end in the same
  // column. The number field is 16 wide, which is why PrintStubLine treats longer numbers apart.
  f.stub_line = std::string(kLeftField) + " \\              \\ \\   \\ #######.##-#####.##-#######.##-";
  f.stub_rule = std::string(kLeftField) + std::string(43, ' ') + "------------";
  f.stub_total = std::string(kLeftField) + std::string(28, ' ') + "\\          \\$$#,###,###.##-";
  f.face_top = "       \\                                  \\                   \\      \\";
  f.face_amount = std::string(54, ' ') + "\\      \\  **$#,###,###.##-";
  f.face_text = "       \\                                  \\";
  f.stub_text = std::string(kLeftField) + " \\                       \\ \\                       \\";
  return f;
}

// Wraps to 1 because the files hold 8 digits: CheckNumberText would turn 100000000 into 00000000.
double NextCheckNumber(double number) { return number >= kLastCheckNumber ? 1 : number + 1; }

std::array<std::string, 6> PayeeLines(std::string_view name, const std::array<std::string, 4>& address,
                                      bool joined) {
  std::array<std::string, 6> lines;
  std::size_t n = 1;
  lines[n++] = runtime::TrimRight(name);
  const std::size_t taken = joined ? 3 : 4;
  for (std::size_t i = 0; i < taken; ++i) {
    const std::string text = runtime::TrimRight(address[i]);
    if (!text.empty()) lines[n++] = text;
  }
  if (joined) {
    const std::string fourth = runtime::TrimRight(address[3]);
    if (!fourth.empty()) lines[n - 1] += "  " + fourth;
  }
  return lines;
}

void PrinterSetup(runtime::RunTimeShareBlock& rt, int width) {
  if (rt.PrintDestination == "S") return;
  if (rt.PrintDestination == "D") {
    Line(rt, " ");
    return;
  }
  const std::string& entry = rt.report.entry;
  // An entry of another length is not searched for an init string, but the width is set all the
  // same.
  if (entry.size() == static_cast<std::size_t>(runtime::kPrinterEntryLength)) {
    const std::string init = runtime::EntryInitString(entry);
    if (!init.empty()) runtime::ReportPrintText(rt, init);
  }
  runtime::SetReportWidth(rt, width);
}

void StartCheck(runtime::RunTimeShareBlock& rt, CheckForm& form) {
  // Also removes a footnote that the previous check left in the last line.
  form.left.fill(std::string());
  form.left[7] = form.payee[3];
  form.left[8] = form.payee[4];
  form.left[9] = form.payee[5];
  form.left[10] = form.preprinted_stubs ? " " : std::string(13, ' ') + "DATE";
  form.left[11] = std::string(10, ' ') + runtime::DateToText(form.check_date);
  form.left[12] = " ";
  form.left[13] = form.preprinted_stubs ? " " : std::string(9, ' ') + "CHECK NUMBER";
  form.left[14] = std::string(10, ' ') + CheckNumberText(form.check_number);
  // A single sheet gets one more line at the top. PrintCheckFace makes up for it by leaving out
  // the blank line before the payee, so that, apart from what PrinterSetup prints, the payee
  // stands at the same depth on both kinds of paper.
  if (form.single_sheet) {
    PrinterSetup(rt, 80);
    Line(rt, "");
  } else {
    runtime::SetReportWidth(rt, 80);
  }
  Line(rt, form.company[1]);
  Line(rt, " ");
  Line(rt, FormatUsing(form.formats.heading, {form.payee[1]}));
  Line(rt, form.payee[2]);
  form.c = kFirstStubLine;
}

void PrintStubLine(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                   const StubInvoice& invoice, ContinueCheck continue_check) {
  const std::string& r = invoice.record;
  const bool takes_discount = GetField(table, shared::kInvoiceSlot, inv::kDiscountTaken, r) == "Y";
  const double gross = shared::SumAmountFields(table, r);
  shared::InvoiceDetailTotals totals;
  const double detail = shared::ScanInvoiceDetail(rt, table, invoice.position, form.generation, totals, {}, 0);
  // With a gross of 1000, detail of -200 and a discount of 16, open is 800 and expected 784. An
  // amount of 784 then pays in full, while 500 is a partial payment.
  const double open = gross + detail;
  const double discount =
      takes_discount ? DiscountWithinOpen(AmountField(table, shared::kInvoiceSlot, inv::kDiscount, r), open) : 0.0;
  const double expected = open - discount;
  const double credits_net = totals.credits - totals.credit_discounts;
  const double amount = AmountField(table, shared::kInvoiceSlot, inv::kAmountToPay, r);
  const std::string number = runtime::TrimBlanks(GetField(table, shared::kInvoiceSlot, inv::kNumber, r));
  const std::string comment = runtime::TrimRight(GetField(table, shared::kInvoiceSlot, inv::kComment, r));
  const char type = GetField(table, shared::kInvoiceSlot, inv::kType, r).front();
  const std::int16_t date = DateField(table, shared::kInvoiceSlot, inv::kDate, r);
  const bool long_number = number.size() > 16;
  const bool shows_comment = !comment.empty() && form.comments_on_stub;

  // Invoice lines fill stub lines 7 to 14; the rule and the total take the
  // two lines after the last of them. An invoice's credit lines, printed
  // under a full payment, must fit on the same stub as the invoice, or the
  // stub would run into the check face.
  const bool partial = amount < expected;
  // Counted by the same function that prints them, so the room reserved matches the lines used. A
  // partial payment shows no credit lines.
  const int credit_lines = partial ? 0 : CreditLines(rt, table, nullptr, invoice.position, "");
  const int limit = (long_number || shows_comment ? 14 : 15) - credit_lines;
  if (form.c >= limit) continue_check(rt, table, form);

  auto stub_line = [&](std::string_view shown_number) {
    if (partial) {
      Line(rt, FormatUsing(form.formats.stub_line,
                           {Left(form, form.c), shown_number, ShortDate(date), expected, discount, amount}));
    } else {
      // The invoice line shows the payment before credits, and the credit lines bring the
      // difference. With an amount of 700 and credits_net of -100 it shows 800, and a credit line
      // of -100 takes the net column back to 700.
      Line(rt, FormatUsing(form.formats.stub_line, {Left(form, form.c), shown_number, ShortDate(date),
                                                     gross + totals.payments, discount, amount - credits_net}));
    }
    ++form.c;
    // Line c has been counted by now, so each credit line is printed beside the left text of its
    // own line.
    if (!partial) PrintCreditLine(rt, table, form, invoice.position, ShortDate(date));
  };
  // A number of up to 16 characters fits beside the amounts, with a comment on the line above. A
  // longer one goes into the wider text mask, next to the comment, and the amounts follow below it
  // without a number.
  if (!long_number) {
    if (shows_comment && type != '3') {
      Line(rt, FormatUsing(form.formats.stub_text, {Left(form, form.c), comment}));
      ++form.c;
    }
    stub_line(number);
  } else {
    if (shows_comment && type != '3') {
      Line(rt, FormatUsing(form.formats.stub_text, {Left(form, form.c), number, comment}));
    } else {
      Line(rt, FormatUsing(form.formats.stub_text, {Left(form, form.c), number}));
    }
    ++form.c;
    stub_line("");
  }
  // The footnote is wider than the left field, so it is kept for the last stub line, which
  // PrintStubTotal prints as plain text.
  if (amount < 0 || credits_net < 0) form.left[kLastStubLine] = std::string(kFootnote);

  // A full payment also settles the credits, so their discount shares are recorded with the
  // invoice's own discount; a partial payment records its own discount alone.
  const double recorded_discount = amount >= expected ? discount + totals.credit_discounts : discount;
  PaymentLine line;
  line.vendor = GetField(table, shared::kInvoiceSlot, inv::kVendor, r);
  line.invoice = GetField(table, shared::kInvoiceSlot, inv::kNumber, r);
  line.type = type;
  line.link = invoice.position;
  // Read after continue_check may have run, so the record names the form on which the line was
  // printed.
  line.check_number = form.check_number;
  line.check_date = form.check_date;
  line.amount = amount;
  line.discount = recorded_discount;
  const int ap_code = Digit(GetField(table, shared::kInvoiceSlot, inv::kAPCode, r).front());
  line.ap_account = form.ap_accounts[static_cast<std::size_t>(ap_code)];
  line.cash_code = Digit(GetField(table, shared::kInvoiceSlot, inv::kCashCode, r).front());
  WritePaymentDetail(rt, table, line, form.generation);

  // Added after the record is written: ErrorReport does not return on a failure, so the totals
  // cover recorded payments only.
  ++form.check.invoices;
  AddTotals(form.check, open, recorded_discount, expected, amount);
  AddTotals(form.run, open, recorded_discount, expected, amount);
}

namespace {

// The credit lines of the invoice at `position`: one per key date whose
// credits applied do not sum to 0. Prints them when `form` is given;
// returns how many there are.
int CreditLines(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm* form,
                std::int32_t position, std::string_view invoice_date) {
  runtime::FileSlotEntry& slot = Select(rt, shared::kDetailSlot);
  // Key 1 of the invoice detail begins with the record position of the invoice, so this prefix
  // selects its detail lines.
  const std::string prefix = runtime::MKL(position);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = prefix;
  Operate(rt, 1);
  if (rt.StatusWord == runtime::kEndOfIndex) {
    rt.StatusWord = 0;
    return 0;
  }
  if (rt.StatusWord == runtime::kNotExact) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  int lines = 0;
  // Groups of equal key-1 value: the credits of one key date.
  while (rt.StatusWord == 0 && slot.SlotKey.compare(0, prefix.size(), prefix) == 0) {
    double applied = 0;
    double shares = 0;
    // After a step, status 0 means another entry with the same key. A changed key closes the group
    // and lets the outer loop test the prefix again; other statuses end the scan.
    for (;;) {
      runtime::RecordRead(rt);
      shared::ErrorReport(rt);
      const std::string& d = slot.SlotRecord;
      if (GetField(table, shared::kDetailSlot, dtl::kStatus, d) == "A" &&
          GetField(table, shared::kDetailSlot, dtl::kKind, d) == "5") {
        applied += AmountField(table, shared::kDetailSlot, dtl::kAmount, d);
        shares += AmountField(table, shared::kDetailSlot, dtl::kDiscount, d);
      }
      Operate(rt, 2);
      if (rt.StatusWord != 0) break;
    }
    // Credits of one key date that cancel out, such as -50 and 50, are neither printed nor
    // counted.
    if (applied != 0) {
      ++lines;
      if (form != nullptr) {
        // The date shown is the one the caller passed, not the key date of the group.
        Line(rt, FormatUsing(form->formats.stub_line,
                             {Left(*form, form->c), "", invoice_date, applied, shares, applied - shares}));
        ++form->c;
      }
    }
    if (rt.StatusWord == runtime::kKeyChanged) {
      rt.StatusWord = 0;
      continue;
    }
    break;
  }
  EndScan(rt);
  return lines;
}

}  // namespace

void PrintCreditLine(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                     std::int32_t position, std::string_view invoice_date) {
  CreditLines(rt, table, &form, position, invoice_date);
}

void PrintStubTotal(runtime::RunTimeShareBlock& rt, CheckForm& form, double amount, std::string_view label) {
  Line(rt, FormatUsing(form.formats.stub_rule, {Left(form, form.c)}));
  Line(rt, FormatUsing(form.formats.stub_total, {Left(form, form.c + 1), label, amount}));
  for (int k = form.c + 2; k <= kLastStubLine; ++k) Line(rt, Left(form, k));
  form.c = kLastStubLine + 1;
}

void PrintCheckFace(runtime::RunTimeShareBlock& rt, CheckForm& form, double amount) {
  // Rounded once, so that the words and the figures state the same amount.
  const double check_amount = shared::FnRound2(amount);
  const AmountWords words = AmountInWords(check_amount);
  const std::string& face = form.formats.face_text;
  for (int k = 19; k <= 22; ++k) Line(rt, FormatUsing(face, {" "}));
  Line(rt, FormatUsing(form.formats.face_top, {form.company[1], CheckNumberText(form.check_number)}));
  for (int k : {2, 3, 4, 5, 5}) Line(rt, FormatUsing(face, {form.company[static_cast<std::size_t>(k)]}));
  Line(rt, words.line1);
  Line(rt, words.line2);
  Line(rt, " ");
  Line(rt, FormatUsing(form.formats.face_amount, {runtime::DateToText(form.check_date), check_amount}));
  form.c = 33;
  if (!form.single_sheet) {
    Line(rt, " ");
    ++form.c;
  }
  for (int k = 1; k <= 5; ++k) {
    Line(rt, FormatUsing(face, {form.payee[static_cast<std::size_t>(k)]}));
    ++form.c;
  }
  if (form.single_sheet) {
    runtime::PageEject(rt);
  } else {
    for (; form.c <= kFormEnd; ++form.c) Line(rt, " ");
  }
  // The check's totals start again while the run's go on. From here on check_number belongs to the
  // next form, so records for this one must be written before the face is printed.
  form.check = CheckTotals{};
  form.check_number = NextCheckNumber(form.check_number);
  ++form.faces_printed;
}

void PrintVoidCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                    double amount) {
  // The record comes first because PrintCheckFace advances the number. The amount passed in is
  // only printed; the record holds 0.
  PaymentLine line;
  line.vendor = "";
  line.invoice = "";
  line.type = '1';
  line.link = 0;
  line.deleted = true;
  line.check_number = form.check_number;
  line.check_date = form.check_date;
  line.amount = 0;
  line.discount = 0;
  line.ap_account = form.ap_accounts[1];
  // The run's own cash account: a void record under another account would
  // leave this account's number free for a second check.
  line.cash_code = form.cash_code;
  WritePaymentDetail(rt, table, line, form.generation);
  // This overwrites the payee, which has to be set again before the next real check.
  for (std::size_t k = 0; k < kVoidBanner.size(); ++k) form.payee[k + 1] = std::string(kVoidBanner[k]);
  form.payee[5].clear();
  PrintCheckFace(rt, form, amount);
}

void PrintMask(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form) {
  for (std::size_t k = 0; k < kVoidBanner.size(); ++k) form.payee[k + 1] = std::string(kVoidBanner[k]);
  form.payee[5].clear();
  StartCheck(rt, form);
  while (form.c <= 15) {
    Line(rt, FormatUsing(form.formats.stub_line,
                         {Left(form, form.c), std::string(23, 'X'), "99/99", 999999.99, 9999.99, 999999.99}));
    ++form.c;
  }
  PrintStubTotal(rt, form, 9999999.99, "      TOTAL=");
  PrintVoidCheck(rt, table, form, 9999999.99);
}

void PrintControlForm(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                      bool blank_paper) {
  const CheckFormats kept = form.formats;
  const std::string company1 = form.company[1];
  form.company[1].clear();
  form.formats.heading = std::string(kLeftField);
  form.payee.fill(std::string());
  StartCheck(rt, form);
  form.check.paid = form.run.paid;
  // The count takes the place of the rule. The underscores make the mask print two plain asterisks
  // instead of opening a fill field, and 1 is added because this form's own face is not yet
  // printed.
  form.formats.stub_rule =
      std::string(kLeftField) + " _*_* Number Of Checks Written =" + runtime::NumberText(form.faces_printed + 1);
  // The label has 13 characters, one more than the standard total mask has room for.
  form.formats.stub_total = std::string(kLeftField) + "                 \\           \\ $$#,###,###.##-";
  // Set after StartCheck, so the left column of the stub stays free of the banner.
  for (std::size_t k = 0; k < kVoidBanner.size(); ++k) form.payee[k + 1] = std::string(kVoidBanner[k]);
  form.payee[5].clear();
  PrintStubTotal(rt, form, form.run.paid, "Total Amount=");
  // On blank paper the face shows the run total and no check-file record is written. Otherwise the
  // form uses up a numbered check, which is recorded as void.
  if (blank_paper) {
    PrintCheckFace(rt, form, form.run.paid);
  } else {
    PrintVoidCheck(rt, table, form, 0);
  }
  form.formats = kept;
  form.company[1] = company1;
}

AmountWords AmountInWords(double amount) {
  std::string t = AmountText(amount);
  std::string words = "/100 DOLLARS";
  // An amount in exponent form is dropped, which leaves ZERO & NO/100 DOLLARS.
  if (t.find('D') != std::string::npos) t.clear();
  const std::size_t point = t.find('.');
  if (point != std::string::npos) {
    std::string cents = t.substr(point + 1, 2);
    // The text 1234.5 has 5 behind the point, which is filled up to 50 cents.
    cents.resize(2, '0');
    t.resize(point);
    words = " " + cents + words;
  } else {
    words = " NO" + words;
  }
  words = " & " + words;
  // Takes three digits at a time from the right and puts their words in front. A blank followed by
  // 1234 gives 234, then 1 with THOUSAND, then blanks, which end the loop. In 1000000 the zero
  // groups add no words but do not end it, because a digit is still left.
  for (std::size_t scale = 0; scale < kScales.size(); ++scale) {
    std::string group = t.size() >= 3 ? t.substr(t.size() - 3) : std::string(3 - t.size(), ' ') + t;
    // What is left of the text keeps at least its first character.
    t = t.size() > 3 ? t.substr(0, t.size() - 3) : t.substr(0, std::min<std::size_t>(t.size(), 1));
    // The text must begin with a blank or a sign: that character is what remains at the end and
    // counts as 0. A digit in its place would be taken again for the next scale.
    if (IsZero(group) && IsZero(t)) {
      if (scale == 0) words = " ZERO" + words;
      break;
    }
    if (!IsZero(group)) words = GroupWords(group) + std::string(kScales[scale]) + words;
  }
  words += " ****";
  AmountWords out;
  if (words.size() <= 76) {
    out.line2 = words;
  } else {
    std::size_t cut = words.find(' ', words.size() - 70 - 1);
    if (cut == std::string::npos) cut = words.size() - 1;
    out.line1 = words.substr(0, cut + 1);
    out.line2 = words.substr(cut + 1);
  }
  // Filled from the left to 77 characters, so the words end in the same column on each check: 66
  // characters get 11 blanks.
  if (out.line2.size() < 77) out.line2.insert(0, 77 - out.line2.size(), ' ');
  return out;
}

}  // namespace payables
