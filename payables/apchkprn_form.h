// APCHKPRN, the printed check: how one check form is laid out and filled.
//
// A form is a stub (payee block, date and number labels in the left column,
// one line per invoice paid, the stub total) above a check face (company
// block, check number, amount in words, date and protected amount, payee
// address). The same face marked VOID serves voided checks, alignment masks
// and the control form. The stub line counter `c` of CheckForm drives the
// form: the printed lines follow it, so every form has the same height and
// the faces line up on continuous check stock.
//
// Lines go to the open report (report_output.h) through PRINT USING
// pictures (print_using.h). Every face printed advances the check number
// (back to 1 after 99999999) and writes nothing by itself; the payment and
// void records of the check file are written by PrintStubLine and
// PrintVoidCheck.
//
// A stub that is full continues on the next check: its face is printed VOID
// and the vendor's running totals carry over, so the last check's face pays
// every payment record moved to its number. Credit lines take stub lines as
// invoice lines do, so no stub runs into its face.
//
// A caller may assume: StartCheck must come before the stub routines of a
// form, and the face routines end it; a report is open throughout.

#ifndef HTA_PAYABLES_APCHKPRN_FORM_H_
#define HTA_PAYABLES_APCHKPRN_FORM_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payables {

// The pictures of the form's lines.
struct CheckFormats {
  std::string heading;     // payee line 1, with the stub column headings unless the stubs are pre-printed
  std::string stub_line;   // left column, invoice, date, amount, discount, net
  std::string stub_rule;   // left column and the rule over the total
  std::string stub_total;  // left column, label, amount
  std::string face_top;    // company line 1, check number
  std::string face_amount; // check date, protected amount
  std::string face_text;   // one text at column 8
  std::string stub_text;   // three texts: left column, invoice number, comment
};

// The formats of a run; `preprinted_stubs` (options field 12 "Y") drops the
// stub column headings.
CheckFormats StandardCheckFormats(bool preprinted_stubs);

// What a check (or the whole run) adds up.
struct CheckTotals {
  int invoices = 0;
  double open = 0;
  double discount = 0;
  double expected = 0;
  double paid = 0;
};

// The four lines of the VOID banner (22 characters each); the fifth payee
// line beside them is empty.
extern const std::array<std::string_view, 4> kVoidBanner;

inline constexpr double kLastCheckNumber = 99999999;
inline constexpr int kFirstStubLine = 7;
inline constexpr int kLastStubLine = 18;

// The check number after `number`: 1 after 99999999.
double NextCheckNumber(double number);

// One form being printed and the numbers of the run it belongs to.
struct CheckForm {
  CheckFormats formats;
  // Left column texts by stub line number (7 to 18 used).
  std::array<std::string, kLastStubLine + 1> left;
  std::array<std::string, 6> payee;    // payee lines 1-5
  std::array<std::string, 6> company;  // company lines 1-5 (5 stays empty)
  int c = 1;                           // stub line counter

  // Options and printer.
  bool preprinted_stubs = false;  // options field 12 "Y"
  bool comments_on_stub = false;  // options field 37 "Y"
  bool single_sheet = false;      // the printer entry's form flag "S"

  // Run numbers.
  double check_number = 1;       // the number the next face gets
  std::int16_t check_date = 0;
  int faces_printed = 0;
  int cash_code = 1;             // the run's cash account code
  std::array<std::int32_t, 10> ap_accounts{};  // G/L numbers of A/P account codes 1-9
  std::string generation;
  std::string vendor;            // the vendor being paid
  std::string vendor_name;
  std::array<std::string, 6> separate_payee;  // its payee lines for the stub
  std::array<std::string, 6> joined_payee;    // and for the face

  CheckTotals check;
  CheckTotals run;
};


// The payee lines of a vendor (name, then address lines without the empty
// ones). `address` holds the three address lines and the fourth, short
// address field. Separate form: the lines as they are. Joined form: only the
// first three address lines, and two blanks and the fourth field appended to
// the last line that is not empty.
std::array<std::string, 6> PayeeLines(std::string_view name, const std::array<std::string, 4>& address,
                                      bool joined);

// Starts a form: the left column, the top of the stub (company line 1,
// payee lines 1 and 2 under the heading); c := 7.
void StartCheck(runtime::RunTimeShareBlock& rt, CheckForm& form);

// What PrintStubLine reads of the selected invoice in slot 6.
struct StubInvoice {
  std::string record;         // the invoice record
  std::int32_t position = 0;  // its record position
};

// How the run continues a check on the next number when the stub is full
// (the run's routine, which calls back into the form).
using ContinueCheck = void (*)(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form);

// Prints the stub line(s) of one invoice, writes its payment record to the
// check file and adds it to the check and run totals. When the stub has no
// room left, `continue_check` moves the check on to the next number first.
void PrintStubLine(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                   const StubInvoice& invoice, ContinueCheck continue_check);

// One stub line per key date of the credits applied to the invoice at
// `position`, with the invoice's date text (MM/DD); groups whose credits
// sum to 0 print nothing.
void PrintCreditLine(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                     std::int32_t position, std::string_view invoice_date);

// The rule and the total line (`label`, `amount`), then the left column
// texts still to print; c := 19.
void PrintStubTotal(runtime::RunTimeShareBlock& rt, CheckForm& form, double amount, std::string_view label);

// The face with `amount` (rounded to cents) in figures and in words; ends the
// form: check totals := 0, the number advances, faces printed += 1.
void PrintCheckFace(runtime::RunTimeShareBlock& rt, CheckForm& form, double amount);

// Writes a void record for the current number (cash code of the run) and
// prints the face with the VOID banner as payee.
void PrintVoidCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                    double amount);

// An alignment mask: a full stub of X's and 9's and a VOID face.
void PrintMask(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form);

// The control form: the number of checks written and the run's total. On
// blank paper no number is recorded; on check stock a void record is.
void PrintControlForm(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, CheckForm& form,
                      bool blank_paper);

// Printer set-up of a single-sheet form: a printer gets its initialisation
// string and the width code; a disk file gets " "; the screen nothing.
void PrinterSetup(runtime::RunTimeShareBlock& rt, int width);

// The amount in words, "... &  nn/100 DOLLARS ****", in one or two lines;
// line 2 is right-aligned to 77 columns, line 1 empty when it all fits.
struct AmountWords {
  std::string line1;
  std::string line2;
};
AmountWords AmountInWords(double amount);

}  // namespace payables

#endif  // HTA_PAYABLES_APCHKPRN_FORM_H_
