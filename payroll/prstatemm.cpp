/*
 * Builds the state wage files on diskette in 128-character records, from the employees'
 * year-to-date amounts and tax slots. A run function fills a plan with two callbacks and hands it
 * to RunMediaWriter. The first callback asks the page prompts and fills an answers object; the
 * second turns each employee into state or New York amounts and passes the list to a function that
 * lays out the records. Both callbacks share the run function's locals and `run` by reference, so
 * the questions must be answered before the records are built. One amount that does not fit its
 * field refuses the whole list.
 */
#include "payroll/prstatemm.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "payroll/prcommon.h"
#include "payroll/prlib.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace payroll {

namespace {

constexpr int kEarnings = 8;  // regular, overtime 1-2, commissions, tips, other earnings 1-3
// Tax records below 5 are not taken for state or local ones; records 2 and 4, for example, hold
// the deduction definitions and the federal values.
constexpr int kFirstStateRecord = 5;

// An amount that CentsOf has no value for counts as 0 here, so it neither stops the sum it belongs
// to nor reaches the field check as an error.
std::int64_t Cents(double dollars) { return CentsOf(dollars).value_or(0); }

// Strips blanks at both ends. For an all-blank string find_last_not_of returns npos, and npos + 1
// wraps to 0, so the first erase already empties it; the second then has nothing to remove.
std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

const std::string kSSAMessage = "*** SSA NUMBER MUST BEGIN WITH '69' - PRESS 'RETURN' ***";
const std::string kOregonMessage = "***ACCOUNT NUMBER MUST USE FORM 'XXXXXX-X' - PRESS 'RETURN'***";

// Starts from the federal layout's defaults and switches parts off, so a new member of
// FederalLayout reaches these state writers with its default value unless it is also set here.
FederalLayout KeptOfThreeRecordWriters() {
  FederalLayout l;
  l.third_w = false;
  l.second_i = false;
  l.plans_and_dependent_care = false;
  l.full_second_t = false;
  return l;
}

FederalLayout KeptOfSecondStateWriter() {
  FederalLayout l;
  l.second_i_dependent_care = false;
  return l;
}

// One row per layout. An empty fixed state means that the caller's state code is used, an empty
// account prompt that no account is asked, and the true/false column says whether the SSA number
// is asked. The first row is also the fallback of StateWriterSpecOf, so its place matters.
const StateWriterSpec kSpecs[] = {
    {StateLayoutWriter::kSingle, "PRSSSMM", "", "", true, KeptOfThreeRecordWriters()},
    {StateLayoutWriter::kSecond, "PRSS2MM", "", "[M0401KL]STATE EMPLOYER ID # :[H]<A002312>", true,
     KeptOfSecondStateWriter()},
    {StateLayoutWriter::kOregon, "PROREMM", "OR", "[M0301KL]OREGON WITHHOLDING ACCOUNT #:[H]<A003108>", false,
     KeptOfThreeRecordWriters()},
    {StateLayoutWriter::kMaryland, "PRMYDMM", "MD", "[M0301KL]MARYLAND STATE EMPLOYER ACCOUNT #:[H]<A003612>", false,
     KeptOfThreeRecordWriters()},
    {StateLayoutWriter::kIdaho, "PRIDMM", "", "[M0401KL]WITH. PERMIT/ACCT. #:[H]<A002312>", true, FederalLayout{}},
};

// Places an amount; false with *error naming it when it does not fit.
bool PutAmount(MediaRecord& r, std::size_t position, std::size_t width, std::int64_t cents, const std::string& who,
               std::string_view field, MediaFieldError* error) {
  // The width is checked before Put, because Put cuts a value that is too long without a word. In
  // 8 positions 99,999,999 cents (999,999.99) still fits, while 100,000,000 is refused and named
  // in *error.
  const std::optional<std::string> text = MediaAmount(cents, width);
  if (!text) {
    if (error != nullptr) *error = MediaFieldError{who, std::string(field), cents};
    return false;
  }
  r.Put(position, width, *text);
  return true;
}

// The state account of 2S 3-14 (3-16 for Maryland).
std::string StateAccountField(const StateWriterSpec& spec, const StateAnswers& a, const std::string& numeric_code) {
  switch (spec.writer) {
    case StateLayoutWriter::kSingle:
      return a.federal.ssa_number;
    case StateLayoutWriter::kSecond:
      // Under numeric code 55 the account ends before its first hyphen: "123456-01" becomes
      // "123456". Without a hyphen, find gives npos and substr keeps the whole account.
      return numeric_code == "55" ? a.account.substr(0, a.account.find('-')) : a.account;
    case StateLayoutWriter::kOregon:
      // Oregon's account has a place of its own at 103, so this field stays blank.
      return "";
    case StateLayoutWriter::kMaryland:
      return a.account;
    case StateLayoutWriter::kIdaho: {
      const std::string digits = DigitsOnly(a.account);
      // Right-aligned in 12 digits with leading zeros: "12-3456" becomes "000000123456". Of more
      // than 12 digits the first 12 are kept; the min keeps the unsigned subtraction from wrapping
      // in that case.
      return std::string(12 - std::min<std::size_t>(12, digits.size()), '0') + digits.substr(0, 12);
    }
  }
  return "";
}

// Fills one employee's 2S record in `r` and returns false at the first amount that does not fit,
// leaving `r` half filled; the caller must then drop it. Which positions are filled depends on the
// writer.
bool StateAmountRecord(const StateWriterSpec& spec, const StateAnswers& a, int tax_year,
                       const std::string& numeric_code, const StateEmployee& e, MediaRecord& r,
                       MediaFieldError* error) {
  const std::string who = e.master.Id();
  const StateAmounts& s = e.state;
  r.Put(1, 2, "2S");
  // Maryland's account field runs to 16; the account is asked 12 long, so
  // 15-18 keep the period.
  r.Put(3, spec.writer == StateLayoutWriter::kMaryland ? 14 : 12, StateAccountField(spec, a, numeric_code));
  r.Put(52, 2, numeric_code);
  // The || stops at the first failure, so *error names the state wages when both amounts are too
  // wide.
  if (!PutAmount(r, 54, 9, s.state_wages, who, "state wages", error) ||
      !PutAmount(r, 63, 8, s.state_tax, who, "state income tax withheld", error)) {
    return false;
  }
  // Idaho's record ends here: account, state code, wages and tax, with the remaining positions
  // left blank.
  if (spec.writer == StateLayoutWriter::kIdaho) return true;
  // Adding 100 before the second remainder keeps the result within 0-99 even for a negative year.
  // Tax year 1991 gives 91 and the period "1291"; 2005 gives 5, padded to "1205".
  const int yy = ((tax_year % 100) + 100) % 100;
  // Must come after the account field, whose blank filling would wipe out the first two characters
  // of the period in Maryland's wider field.
  r.Put(15, 4, std::string("12") + (yy < 10 ? "0" : "") + std::to_string(yy));
  r.Put(19, 9, std::string(9, '0'));
  r.Put(28, 9, std::string(9, '0'));
  // The stored weeks are hundredths and the fraction is dropped: 5250 is written as "52". A value
  // of 10000 gives 100, which needs three digits and refuses the file.
  if (!PutAmount(r, 37, 2, e.amounts.YearWeeks() / 100, who, "weeks worked", error)) return false;
  r.Put(39, 4, MonthYearOf(e.master.HireDate()));
  r.Put(43, 4, MonthYearOf(e.master.TerminationDate()));
  r.Put(47, 5, s.state_name);
  if (spec.writer == StateLayoutWriter::kSingle || spec.writer == StateLayoutWriter::kSecond) {
    r.Put(71, 10, std::string(10, '0'));
  }
  r.Put(82, 5, s.local_name);
  if (!PutAmount(r, 87, 9, s.local_wages, who, "local wages", error) ||
      !PutAmount(r, 96, 7, s.local_tax, who, "local income tax withheld", error)) {
    return false;
  }
  // Eight positions hold the form the prompt asks for exactly: six characters, a hyphen and one
  // more.
  if (spec.writer == StateLayoutWriter::kOregon) r.Put(103, 8, a.account);
  return true;
}

}  // namespace

// Wages in cents that are subject to the tax of one slot. Earnings of 30,000.00 that count, less a
// deduction of 1,200.00 marked 'N' for the slot, give 2,880,000. Each amount is turned into cents
// before it is added, so the sum is exact integer arithmetic. Nothing stops the result at zero:
// deductions above the earnings make it negative, and PutAmount then refuses the file.
std::int64_t TaxSlotWages(const MediaEmployee& e, const StateTaxRecord& tax, int slot) {
  std::int64_t wages = 0;
  for (int j = 0; j < kEarnings; ++j) {
    // Anything but 'N' counts the earning as taxable, a blank mark included. The index j must mean
    // the same earning in the tax record's marks and in the year-to-date amounts.
    if (tax.EarningMark(j) != 'N') wages += Cents(e.amounts.YearToDate(j));
  }
  for (int d = 1; d <= kDeductionCount; ++d) {
    // The test runs the other way round from the earnings: the deduction lowers the wages where
    // its mark for this slot is 'N', so an unmarked one leaves them as they are. Deductions count
    // from 1, hence the - 1 in the index.
    if (e.marks.Mark(d, slot) == 'N') wages -= Cents(e.amounts.YearToDate(amount::kDeduction1 + d - 1));
  }
  if (tax.AddsAmount6()) wages += Cents(e.amounts.AmountAt(224));
  return wages;
}

namespace {

// Calls `use` with each tax slot the employee has of a state or local record:
// the slot, its record's number and record, and the year's tax withheld.
void ForEachStateSlot(const MediaEmployee& e, const TaxRecordReader& read,
                      const std::function<void(int, int, const StateTaxRecord&, std::int64_t)>& use) {
  // Slots are visited in ascending order, and the callers rely on it: where they keep a single
  // match, the lowest slot wins.
  for (int slot = 1; slot <= kTaxSlots; ++slot) {
    if (!e.master.TaxSlotInUse(slot)) continue;
    const int n = e.master.TaxSlotRecord(slot);
    // Tested before `read`, so that a slot with a low record number costs no read and its contents
    // are not interpreted as a state record.
    if (n < kFirstStateRecord) continue;
    use(slot, n, read(n), Cents(e.amounts.YearToDate(amount::kTaxSlot1 + slot - 1)));
  }
}

}  // namespace

// Picks one state and one local tax for the employee: the first slot whose record is number
// `state_index` and of the state type, and the first slot of the local type, whatever locality
// that is. Further matches are ignored, not added. Without a match the fields keep their initial
// values.
StateAmounts ComputeStateAmounts(const MediaEmployee& e, int state_index, const TaxRecordReader& read) {
  StateAmounts s;
  bool state_found = false, local_found = false;
  ForEachStateSlot(e, read, [&](int slot, int n, const StateTaxRecord& tax, std::int64_t withheld) {
    if (tax.Type() == tax_type::kState && n == state_index && !state_found) {
      state_found = true;
      s.state_tax = withheld;
      // The slot is passed on because the deduction marks differ by slot: the same deduction can
      // lower the state wages and leave the local ones alone.
      s.state_wages = TaxSlotWages(e, tax, slot);
      s.state_name = tax.Name();
      s.state_id = tax.Id();
    } else if (tax.Type() == tax_type::kLocal && !local_found) {
      local_found = true;
      s.local_tax = withheld;
      s.local_wages = TaxSlotWages(e, tax, slot);
      s.local_name = tax.Name();
    }
  });
  return s;
}

// Month and two-digit year as four digits: March 1991 gives "0391". A missing date gives zeros
// instead of blanks, so the field is numeric either way.
std::string MonthYearOf(std::int16_t day_number) {
  if (day_number == runtime::kNoDate) return "0000";
  const runtime::CivilDate d = runtime::DayNumberToCivil(day_number);
  const int yy = d.year % 100;
  return std::string(d.month < 10 ? "0" : "") + std::to_string(d.month) + (yy < 10 ? "0" : "") + std::to_string(yy);
}

// The result refers to the static table, so it stays valid for as long as a caller keeps it.
const StateWriterSpec& StateWriterSpecOf(StateLayoutWriter w) {
  for (const StateWriterSpec& s : kSpecs) {
    if (s.writer == w) return s;
  }
  return kSpecs[0];
}

// Accepts a blank account, so the question can be left unanswered. Otherwise the trimmed text
// needs a hyphen as its seventh character: "123456-7" passes and "12345-67" is refused. The size
// test comes first to keep a[6] within the string.
bool ValidOregonAccount(const std::string& account) {
  const std::string a = Trimmed(account);
  return a.empty() || (a.size() >= 7 && a[6] == '-');
}

// Lets FederalLayoutRecords write the file and adds the two state records of each employee through
// its after_employee hook. `federal` is filled in the order of `employees`, so the index given to
// the hook finds the same person in both lists.
std::vector<std::string> StateLayoutRecords(const StateWriterSpec& spec, const StateAnswers& answers, int tax_year,
                                            const std::string& numeric_code,
                                            const std::vector<StateEmployee>& employees, MediaFieldError* error) {
  std::vector<FederalEmployee> federal;
  federal.reserve(employees.size());
  for (const StateEmployee& e : employees) federal.push_back({e.master, e.w2});
  FederalLayout layout = spec.layout;
  // The same pair of conditions that cuts the account at its hyphen; a change to one of them
  // probably concerns the other.
  layout.upper_case = spec.writer == StateLayoutWriter::kSecond && numeric_code == "55";
  // The hook holds references to this function's parameters, so `layout` must not be kept beyond
  // this call.
  layout.after_employee = [&](std::size_t i, std::vector<std::string>& out, MediaFieldError* err) {
    const StateEmployee& e = employees[i];
    MediaRecord r1s = EmployeeNameRecord(e.master, "1S", false);
    r1s.Put(125, 2, numeric_code);
    MediaRecord r2s;
    // The 2S record is finished before either one is added, so a refused amount cannot leave a 1S
    // record without its partner.
    if (!StateAmountRecord(spec, answers, tax_year, numeric_code, e, r2s, err)) return false;
    out.push_back(r1s.text);
    out.push_back(r2s.text);
    return true;
  };
  FederalAnswers headers = answers.federal;
  // Works on a copy, so the caller's answers keep their values. A writer that does not ask the SSA
  // number gets nine blanks there, whatever the defaults held.
  headers.prior_ein.clear();
  if (!spec.asks_ssa_number) headers.ssa_number = std::string(9, ' ');
  return FederalLayoutRecords(headers, tax_year, federal, 0, layout, error);
}

// ---- The writers' prompts and run ----------------------------------------------------------

namespace {

// The prompts hold pointers into `a`, which therefore has to stay in place until AskMediaPages
// returns. A refuse function returns an empty string to accept an answer, or the message to show.
// Returns false when the user left.
bool AskState(PRState& pr, const StateWriterSpec& spec, StateAnswers& a) {
  std::vector<MediaPrompt> page1;
  if (spec.asks_ssa_number) {
    page1.push_back({"[M0301KL]STATE/LOCAL SSA NO. :[H]<A002309>", &a.federal.ssa_number, "",
                     [](const std::string& v) { return ValidStateSSANumber(v) ? std::string() : kSSAMessage; }});
  }
  if (!spec.account_prompt.empty()) {
    MediaPrompt account{spec.account_prompt, &a.account, "", {}};
    if (spec.writer == StateLayoutWriter::kOregon) {
      account.refuse = [](const std::string& v) { return ValidOregonAccount(v) ? std::string() : kOregonMessage; };
    }
    page1.push_back(std::move(account));
  }
  for (MediaPrompt& p : EmployerAndTransmitterPrompts(a.federal, false)) page1.push_back(std::move(p));
  std::vector<MediaPrompt> page2 = ReturnAddressPrompts(a.federal);
  for (MediaPrompt& p : NameCodeAndEmploymentPrompts(a.federal)) page2.push_back(std::move(p));
  return AskMediaPages(pr, page1, page2);
}

}  // namespace

// Runs the layout writers that differ by their row in kSpecs.
void RunStateLayoutWriter(PRState& pr, StateLayoutWriter w, std::string_view state_code, std::string_view file_name,
                          MediaRun& run) {
  const StateWriterSpec& spec = StateWriterSpecOf(w);
  // A state fixed in the table wins over the caller's code.
  const std::string state(spec.fixed_state.empty() ? state_code : spec.fixed_state);
  // This record number decides which tax slot supplies the state amounts; the numeric code derived
  // from it is what the records show.
  const int index = StateTaxRecordNumber(state);
  const std::string numeric = NumericStateCode(index);
  StateAnswers answers;
  MediaWriterPlan plan;
  plan.file_name = file_name.empty() ? std::string("W2REPORT") : std::string(file_name);
  plan.federal = false;
  plan.numbered_diskettes = w == StateLayoutWriter::kIdaho;
  // Runs inside RunMediaWriter, after `run` has received its values; run.defaults cannot be used
  // any earlier. The answers are reset first, so asking again starts from the defaults and not
  // from what was typed before.
  plan.ask = [&](PRState& p) {
    answers = StateAnswers{};
    answers.federal = FederalDefaults(run.defaults);
    return AskState(p, spec, answers);
  };
  plan.build = [&](PRState& p, const std::vector<MediaEmployee>& employees, MediaFieldError* error) {
    // Each call reads from the tax file through PrReadTaxRecord, so the amounts are computed here
    // in full and the layout functions work from memory alone.
    const TaxRecordReader read = [&p](int n) { return StateTaxRecord{PrReadTaxRecord(p, n)}; };
    std::vector<StateEmployee> list;
    list.reserve(employees.size());
    for (const MediaEmployee& e : employees) {
      list.push_back({e.master, e.amounts, ComputeW2Amounts(e.master, e.amounts, run.settings, run.tax),
                      ComputeStateAmounts(e, index, read)});
    }
    return StateLayoutRecords(spec, answers, run.tax_year, numeric, list, error);
  };
  RunMediaWriter(pr, plan, run);
}

char LouisianaStatusDigit(char marker) {
  if (marker == 'A' || marker == 'I') return '1';
  if (marker == 'J') return '2';
  return '0';
}

// Writes four header records and then a 1S and 2S pair for each employee, with no total records
// after them. An empty result means either no employees or a refused amount; in the second case
// *error says which.
std::vector<std::string> LouisianaRecords(const FederalAnswers& answers, int tax_year, const std::string& numeric_code,
                                          const std::vector<StateEmployee>& employees, MediaFieldError* error) {
  if (employees.empty()) return {};
  FederalAnswers headers = answers;
  headers.prior_ein.clear();
  const std::vector<std::string> federal = FederalHeaderRecords(headers, tax_year);
  // Keeps records 0, 1, 4 and 5 of the federal headers. The choice goes by position, so a change
  // in the order of FederalHeaderRecords has to be followed here and in CaliforniaRecords.
  std::vector<std::string> out = {federal[0], federal[1], federal[4], federal[5]};
  MediaRecord r2e{out[3]};
  // An empty value blanks positions 48-49, because Put fills up to the length.
  r2e.Put(48, 2, "");
  out[3] = r2e.text;
  for (const StateEmployee& e : employees) {
    const std::string who = e.master.Id();
    MediaRecord r1s = EmployeeNameRecord(e.master, "1S", false);
    MediaRecord r2s;
    r2s.Put(1, 2, "2S");
    r2s.Put(3, 12, answers.ssa_number);
    r2s.Put(52, 2, numeric_code);
    if (!PutAmount(r2s, 54, 9, e.state.state_wages, who, "state wages", error) ||
        !PutAmount(r2s, 63, 8, e.state.state_tax, who, "state income tax withheld", error)) {
      return {};
    }
    // The marker is that of slot 1, whichever slot the state amounts were taken from.
    r2s.Put(110, 1, std::string(1, LouisianaStatusDigit(e.master.TaxSlotMarker(1))));
    out.push_back(r1s.text);
    out.push_back(r2s.text);
  }
  return out;
}

void RunLouisianaWriter(PRState& pr, MediaRun& run) {
  const int index = StateTaxRecordNumber("LA");
  const std::string numeric = NumericStateCode(index);
  FederalAnswers answers;
  MediaWriterPlan plan;
  plan.file_name = "W2REPORT";
  plan.federal = false;
  plan.ask = [&](PRState& p) {
    answers = FederalDefaults(run.defaults);
    std::vector<MediaPrompt> page1 = {
        {"[M0301KL]STATE/LOCAL SSA NO. :[H]<A002309>", &answers.ssa_number, "",
         [](const std::string& v) { return ValidStateSSANumber(v) ? std::string() : kSSAMessage; }}};
    for (MediaPrompt& prompt : EmployerAndTransmitterPrompts(answers, false)) page1.push_back(std::move(prompt));
    return AskMediaPages(p, page1, ReturnAddressPrompts(answers));
  };
  plan.build = [&](PRState& p, const std::vector<MediaEmployee>& employees, MediaFieldError* error) {
    const TaxRecordReader read = [&p](int n) { return StateTaxRecord{PrReadTaxRecord(p, n)}; };
    std::vector<StateEmployee> list;
    list.reserve(employees.size());
    for (const MediaEmployee& e : employees) {
      // The W-2 amounts are left empty: LouisianaRecords does not read them, so computing them
      // would be wasted work.
      list.push_back({e.master, e.amounts, {}, ComputeStateAmounts(e, index, read)});
    }
    return LouisianaRecords(answers, run.tax_year, numeric, list, error);
  };
  RunMediaWriter(pr, plan, run);
}

// The deduction number from 1 to 6, or 0 for no voluntary insurance. "Y" with "3" gives 3; "7",
// "12" or a blank gives 0. The comparison of a single character holds as long as kDeductionCount
// is below 10.
int CaliforniaDisabilityDeduction(const CaliforniaAnswers& a) {
  if (a.disability != "Y") return 0;
  const std::string d = Trimmed(a.deduction);
  return d.size() == 1 && d[0] >= '1' && d[0] <= '0' + kDeductionCount ? d[0] - '0' : 0;
}

bool UsableSDITaxRecord(int n, const StateTaxRecord& record) {
  // The length is tested before Type is read: QuietTaxRecord returns an empty record after a
  // failed read, and that has to end here.
  if (n < kFirstStateRecord || record.record.size() < kTaxRecordLength) return false;
  const char t = record.Type();
  return t == tax_type::kState || t == tax_type::kLocal || t == tax_type::kOtherWithholding;
}

// Like the Louisiana file in its headers and pairs, with the weeks worked, the disability
// deduction and the SDI tax added to each 2S record.
std::vector<std::string> CaliforniaRecords(const CaliforniaAnswers& answers, int tax_year,
                                           const std::string& numeric_code,
                                           const std::vector<StateEmployee>& employees, MediaFieldError* error) {
  if (employees.empty()) return {};
  FederalAnswers headers = answers.federal;
  headers.prior_ein.clear();
  headers.ssa_number.clear();
  const std::vector<std::string> federal = FederalHeaderRecords(headers, tax_year);
  std::vector<std::string> out = {federal[0], federal[1], federal[4], federal[5]};
  const int deduction = CaliforniaDisabilityDeduction(answers);
  const int sdi_record = std::atoi(Trimmed(answers.sdi_code).c_str());
  const int yy = ((tax_year % 100) + 100) % 100;
  for (const StateEmployee& e : employees) {
    const std::string who = e.master.Id();
    MediaRecord r1s = EmployeeNameRecord(e.master, "1S", false);
    r1s.Put(125, 2, numeric_code);
    std::int64_t disability = 0, sdi = 0;
    // Without the test, deduction 0 would read the amount just before the first deduction.
    if (deduction != 0) disability = Cents(e.amounts.YearToDate(amount::kDeduction1 + deduction - 1));
    // Searched apart from ForEachStateSlot, since the SDI record may be of the other-withholding
    // type and its number alone identifies it. The first slot in use with that number supplies the
    // amount.
    for (int slot = 1; slot <= kTaxSlots; ++slot) {
      if (e.master.TaxSlotInUse(slot) && e.master.TaxSlotRecord(slot) == sdi_record) {
        sdi = Cents(e.amounts.YearToDate(amount::kTaxSlot1 + slot - 1));
        break;
      }
    }
    MediaRecord r2s;
    r2s.Put(1, 2, "2S");
    r2s.Put(3, 12, answers.account);
    r2s.Put(15, 4, std::string("12") + (yy < 10 ? "0" : "") + std::to_string(yy));
    r2s.Put(19, 18, std::string(18, '0'));
    r2s.Put(52, 2, numeric_code);
    // The disability and SDI fields have five digits, so 999.99 is the most they hold; 1,000.00 is
    // 100,000 cents and refuses the whole file.
    if (!PutAmount(r2s, 37, 2, e.amounts.YearWeeks() / 100, who, "weeks worked", error) ||
        !PutAmount(r2s, 54, 9, e.state.state_wages, who, "state wages", error) ||
        !PutAmount(r2s, 63, 8, e.state.state_tax, who, "state income tax withheld", error) ||
        !PutAmount(r2s, 71, 5, disability, who, "voluntary disability insurance", error) ||
        !PutAmount(r2s, 76, 5, sdi, who, "SDI withheld", error)) {
      return {};
    }
    out.push_back(r1s.text);
    out.push_back(r2s.text);
  }
  return out;
}

namespace {

const std::string kInvalidTaxCode = "INVALID TAX CODE - PRESS 'RETURN'";

// Tax record n read without a file-error report: a number past the end of
// the tax file is an answer to refuse, not a failure of the run.
StateTaxRecord QuietTaxRecord(PRState& pr, int n) {
  // The tax file is selected before the read. After a failure the record is emptied, which marks
  // the number as unusable for the caller, and the status word is cleared so that later steps do
  // not take a mistyped number for a file error. A number below 1 is not read at all.
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::string record;
  if (n >= 1) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot::kTaxes);
    runtime::RecordReadAt(rt, rt.Files.slots[slot::kTaxes].SlotHandle, n,
                          static_cast<std::int32_t>(kTaxRecordLength), record);
    if (rt.StatusWord != 0) record.clear();
    rt.StatusWord = 0;
  }
  return StateTaxRecord{record};
}

}  // namespace

void RunCaliforniaWriter(PRState& pr, MediaRun& run) {
  const int index = StateTaxRecordNumber("CA");
  const std::string numeric = NumericStateCode(index);
  CaliforniaAnswers answers;
  // The numeric prompts store into these two variables; they are turned into the text fields of
  // `answers` once both pages are complete.
  std::int16_t sdi = 0, deduction = 0;
  MediaWriterPlan plan;
  plan.file_name = "W2REPORT";
  plan.federal = false;
  plan.ask = [&](PRState& p) {
    answers = CaliforniaAnswers{};
    answers.federal = FederalDefaults(run.defaults);
    sdi = 0;
    deduction = 0;
    std::vector<MediaPrompt> page1 = {{"[M0301KL]STATE EMPLOYER ACCT.:[H]<A002312>", &answers.account, "", {}}};
    for (MediaPrompt& prompt : EmployerAndTransmitterPrompts(answers.federal, false)) page1.push_back(std::move(prompt));
    const DeductionDefinitions names{PrReadTaxRecord(p, kDeductionsTaxRecord)};
    std::string list;
    for (int d = 1; d <= kDeductionCount; ++d) {
      // Deductions 1-6 are listed on rows 09-14. The leading zero is needed for the first alone,
      // as the script takes two-digit rows.
      list += "[M" + std::string(d + 8 < 10 ? "0" : "") + std::to_string(d + 8) + "10]MISC. DED. #" +
              std::to_string(d) + ": " + names.Name(d) + "<>";
    }
    // The second of the shared prompts, the type of employment, is reused under a new position.
    // The replacement covers the six characters "[M", row and column, so the rest of the script
    // stays as it was.
    MediaPrompt type = NameCodeAndEmploymentPrompts(answers.federal)[1];
    std::string type_script(type.script);
    type_script.replace(0, 6, "[M1801");
    // The disability question must come before the deduction number, whose condition looks at that
    // answer when its turn comes: after an "N" it is skipped and `deduction` stays 0.
    const std::vector<MediaPrompt> page2 = {
        {"[M0301KL]NAME CODE (S - LAST NAME FIRST, F - FIRST NAME FIRST):[H]<C005701>", &answers.federal.name_code,
         "FS", {}},
        {"[M0501KL]SDI TAX CODE:[H]<N001502>", nullptr, "",
         [&p](const std::string& v) {
           const int n = std::atoi(v.c_str());
           return UsableSDITaxRecord(n, QuietTaxRecord(p, n)) ? std::string() : kInvalidTaxCode;
         },
         &sdi},
        {"[M0701KL]DO YOU HAVE CALIFORNIA VOLUNTARY DISABILITY INSURANCE? (Y/N):[H]<Y006401>", &answers.disability,
         "YN", {}},
        {list + "[M1601KL]ENTER DEDUCTION # FOR CALIFORNIA VOLUNTARY DISABILITY INSURANCE:[H]<N006701>", nullptr, "",
         [](const std::string& v) {
           const int d = std::atoi(v.c_str());
           return d >= 1 && d <= kDeductionCount ? std::string()
                                                 : std::string("ENTER A DEDUCTION # FROM 1 TO 6 - PRESS 'RETURN'");
         },
         &deduction, [&]() { return answers.disability == "Y"; }},
        {type_script, &answers.federal.employment_type, "RAHMQX", {}},
    };
    // When the user leaves, the numbers are not carried over to `answers`.
    if (!AskMediaPages(p, page1, page2)) return false;
    answers.sdi_code = std::to_string(sdi);
    answers.deduction = std::to_string(deduction);
    return true;
  };
  plan.build = [&](PRState& p, const std::vector<MediaEmployee>& employees, MediaFieldError* error) {
    const TaxRecordReader read = [&p](int n) { return StateTaxRecord{PrReadTaxRecord(p, n)}; };
    std::vector<StateEmployee> list;
    list.reserve(employees.size());
    for (const MediaEmployee& e : employees) {
      list.push_back({e.master, e.amounts, {}, ComputeStateAmounts(e, index, read)});
    }
    return CaliforniaRecords(answers, run.tax_year, numeric, list, error);
  };
  RunMediaWriter(pr, plan, run);
}

// Each entry point starts with a fresh MediaRun, so neither the drive nor the defaults carry over
// from an earlier writer.
void PRCALMM(PRState& pr) {
  MediaRun run;
  RunCaliforniaWriter(pr, run);
}

namespace {

// Compared with a word in upper case and without periods, so entries must be written that way:
// "Ph.D." is found as "PHD".
constexpr std::string_view kNameSuffixes[] = {
    "III", "IV",  "AB",  "AM",  "BA",  "BBA", "BBS",   "BD",  "BL",  "BS",  "CE",  "CPA", "DCL", "DD",  "DDS", "DO",
    "DPA", "DPH", "DVM", "EDD", "EE",  "ESQ", "FRS",   "HC",  "JD",  "JP",  "JR",  "LHD", "LITTD", "LLB", "LLD",
    "MA",  "MC",  "MD",  "ME",  "MP",  "MS",  "OD",    "PHB", "PHD", "PHG", "RN",  "SB",  "SM",  "SR",  "STB", "VP"};

std::string Without(std::string s, std::string_view chars) {
  std::erase_if(s, [&](char c) { return chars.find(c) != std::string_view::npos; });
  return s;
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for characters beyond ASCII.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Puts the last name first in at most 24 characters. Under any code but "F" the stored name is
// taken to be in that order and just loses its commas. Under "F", "JOHN Q. PUBLIC, JR." loses its
// punctuation, splits into four words, gives up JR as the suffix and becomes "PUBLIC JOHN Q JR".
std::string NewYorkName(const std::string& stored, const std::string& name_code) {
  if (name_code != "F") return Without(stored, ",").substr(0, 24);
  std::vector<std::string> words;
  std::string word;
  // The added blank ends the last word, which the loop would otherwise not store.
  for (const char c : Without(Trimmed(stored), ",.") + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (words.empty()) return "";
  std::string suffix;
  // A name of one word is not tested for a suffix, so at least one word remains for words.back()
  // below.
  if (words.size() > 1) {
    const std::string last = Upper(words.back());
    for (const std::string_view s : kNameSuffixes) {
      if (last == s) {
        suffix = words.back();
        words.pop_back();
        break;
      }
    }
  }
  std::string name = words.back();
  for (std::size_t i = 0; i + 1 < words.size(); ++i) name += " " + words[i];
  if (!suffix.empty()) name += " " + suffix;
  // The suffix stands at the end, so it is the first thing a long name loses.
  return name.substr(0, 24);
}

NewYorkAmounts ComputeNewYorkAmounts(const MediaEmployee& e, int state_index, const NewYorkAnswers& a,
                                     const TaxRecordReader& read) {
  NewYorkAmounts ny;
  bool state_found = false;
  ForEachStateSlot(e, read, [&](int slot, int n, const StateTaxRecord& tax, std::int64_t withheld) {
    if (tax.Type() == tax_type::kState && n == state_index && !state_found) {
      state_found = true;
      ny.state_tax = withheld;
      ny.state_wages = TaxSlotWages(e, tax, slot);
    } else if (tax.Type() == tax_type::kLocal) {
      (n == a.yonkers_resident || n == a.yonkers_nonresident ? ny.yonkers_tax : ny.local_tax) += withheld;
    }
  });
  return ny;
}

// Writes 1A and 1E, a 1W and 2W pair for each employee, then the totals in 1T and the closing 1F.
// As in the other layouts, the list comes back empty when an amount is refused.
std::vector<std::string> NewYorkRecords(const NewYorkAnswers& answers, int tax_year,
                                        const std::vector<NewYorkEmployee>& employees, MediaFieldError* error) {
  if (employees.empty()) return {};
  const FederalAnswers& f = answers.federal;
  const std::string year = std::to_string(tax_year);
  MediaRecord r1a;
  r1a.Put(1, 2, "1A");
  r1a.Put(3, 4, year);
  r1a.Put(7, 11, answers.transmitter_id);
  r1a.Put(19, 40, f.transmitter_name);
  r1a.Put(59, 30, f.transmitter_address);
  r1a.Put(90, 25, f.transmitter_city);
  r1a.Put(115, 2, f.transmitter_state);
  // ZIP code and extension share nine positions: "10701" and "2231" fill them, and without an
  // extension the last four stay blank.
  r1a.Put(117, 9, f.transmitter_zip + f.transmitter_zip_extension);
  MediaRecord r1e;
  r1e.Put(1, 2, "1E");
  r1e.Put(3, 4, year);
  r1e.Put(7, 11, answers.employer_id);
  r1e.Put(19, 40, f.employer_name);
  r1e.Put(60, 30, f.employer_address);
  r1e.Put(90, 25, f.employer_city);
  r1e.Put(115, 2, f.employer_state);
  r1e.Put(117, 9, f.employer_zip + f.employer_zip_extension);
  r1e.Put(127, 1, f.employment_type);
  std::vector<std::string> out = {r1a.text, r1e.text};
  NewYorkAmounts total;
  for (const NewYorkEmployee& e : employees) {
    const EmployeeMaster& m = e.master;
    const std::string who = m.Id();
    const std::string ssn = DigitsOnly(m.SocialSecurityNumber());
    MediaRecord r1w;
    r1w.Put(1, 2, "1W");
    r1w.Put(3, 9, ssn);
    r1w.Put(12, 24, NewYorkName(m.Name(), f.name_code));
    r1w.Put(42, 40, m.Address1() + m.Address2());
    // Joined with a blank so that the ZIP code stands last, where ParseAddress looks for it; a
    // state typed without its comma is found as well.
    const ParsedAddress place = ParseAddress(m.CityState() + " " + m.Zip());
    r1w.Put(82, 25, place.city);
    r1w.Put(107, 10, place.state);
    r1w.Put(117, 9, place.zip + place.zip_extension);
    if (m.Statutory()) r1w.Put(127, 1, "S");
    MediaRecord r2w;
    r2w.Put(1, 2, "2W");
    r2w.Put(3, 9, ssn);
    if (!PutAmount(r2w, 13, 9, e.ny.state_tax, who, "state income tax withheld", error) ||
        !PutAmount(r2w, 23, 9, e.ny.local_tax, who, "local income tax withheld", error) ||
        !PutAmount(r2w, 33, 9, e.ny.yonkers_tax, who, "Yonkers tax withheld", error) ||
        !PutAmount(r2w, 43, 11, e.ny.state_wages, who, "state wages", error) ||
        !PutAmount(r2w, 55, 9, e.w2.cents[w2::kAllocatedTips], who, "allocated tips", error) ||
        !PutAmount(r2w, 65, 11, e.w2.cents[w2::kFringeBenefits], who, "fringe benefits", error)) {
      return {};
    }
    r2w.Put(77, 9, std::string(9, '0'));
    // Added after all of the employee's fields were accepted, so the totals cover exactly the
    // records written.
    total.state_tax += e.ny.state_tax;
    total.local_tax += e.ny.local_tax;
    total.yonkers_tax += e.ny.yonkers_tax;
    total.state_wages += e.ny.state_wages;
    out.push_back(r1w.text);
    out.push_back(r2w.text);
  }
  const auto count = static_cast<std::int64_t>(employees.size());
  MediaRecord r1t;
  r1t.Put(1, 2, "1T");
  // The count goes through the same field check as the amounts: 12 employees become "0000012". The
  // empty ID marks an error as belonging to a total.
  if (!PutAmount(r1t, 3, 7, count, "", "number of employees", error) ||
      !PutAmount(r1t, 11, 15, total.state_tax, "", "total state tax withheld", error) ||
      !PutAmount(r1t, 27, 15, total.local_tax, "", "total local tax withheld", error) ||
      !PutAmount(r1t, 43, 15, total.yonkers_tax, "", "total Yonkers tax withheld", error) ||
      !PutAmount(r1t, 59, 15, total.state_wages, "", "total state wages", error)) {
    return {};
  }
  MediaRecord r1f;
  r1f.Put(1, 2, "1F");
  // Takes the count from positions 3-9 of the 1T record (offset 2), so the two records cannot
  // disagree.
  r1f.Put(3, 7, r1t.text.substr(2, 7));
  out.push_back(r1t.text);
  out.push_back(r1f.text);
  return out;
}

// Uses New York's record when no state code is given, and a file name of its own as the default.
void RunNewYorkWriter(PRState& pr, std::string_view state_code, std::string_view file_name, MediaRun& run) {
  const int index = StateTaxRecordNumber(state_code.empty() ? "NY" : state_code);
  NewYorkAnswers answers;
  std::int16_t resident = 0, nonresident = 0;
  MediaWriterPlan plan;
  plan.file_name = file_name.empty() ? std::string("IT2102.RPT") : std::string(file_name);
  plan.federal = false;
  plan.ask = [&](PRState& p) {
    answers = NewYorkAnswers{};
    answers.federal = FederalDefaults(run.defaults);
    // The ID numbers start from the federal ones but are separate fields, so editing them on the
    // page leaves the employer and transmitter EIN as they were.
    answers.employer_id = answers.federal.employer_ein;
    answers.transmitter_id = answers.federal.transmitter_ein;
    resident = 0;
    nonresident = 0;
    FederalAnswers& f = answers.federal;
    const std::vector<MediaPrompt> page1 = {
        {"[M0301KL]EMPLOYER NAME.......:[H]<A002350>", &f.employer_name, "", {}},
        {"[M0401KL]EMPLOYER ADDRESS....:[H]<A002340>", &f.employer_address, "", {}},
        {"[M0501KL]EMPLOYER CITY.......:[H]<A002325>", &f.employer_city, "", {}},
        {"[M0601KL]EMPLOYER STATE......:[H]<A002302>", &f.employer_state, "", {}},
        {"[M0701KL]EMPLOYER ZIP........:[H]<A002305>", &f.employer_zip, "", {}},
        {"[M0728KL]-[H]<A002904>", &f.employer_zip_extension, "", {}},
        {"[M0801KL]EMPLOYER ID NUMBER:[H]<A002111>", &answers.employer_id, "", {}},
        {"[M1001KL]TRANSMITTER NAME.......:[H]<A002650>", &f.transmitter_name, "", {}},
        {"[M1101KL]TRANSMITTER ADDRESS....:[H]<A002640>", &f.transmitter_address, "", {}},
        {"[M1201KL]TRANSMITTER CITY.......:[H]<A002625>", &f.transmitter_city, "", {}},
        {"[M1301KL]TRANSMITTER STATE......:[H]<A002602>", &f.transmitter_state, "", {}},
        {"[M1401KL]TRANSMITTER ZIP........:[H]<A002605>", &f.transmitter_zip, "", {}},
        {"[M1431KL]-[H]<A003204>", &f.transmitter_zip_extension, "", {}},
        {"[M1501KL]TRANSMITTER ID NUMBER:[H]<A002411>", &answers.transmitter_id, "", {}},
    };
    const auto local_code = [&p](const std::string& v) {
      // 0: the company withholds no Yonkers tax of that kind.
      const int n = std::atoi(v.c_str());
      if (n == 0) return std::string();
      const StateTaxRecord tax = QuietTaxRecord(p, n);
      // The number and the length are tested before the type, because a failed read leaves an
      // empty record.
      return n >= kFirstStateRecord && tax.record.size() >= kTaxRecordLength && tax.Type() == tax_type::kLocal
                 ? std::string()
                 : kInvalidTaxCode;
    };
    std::vector<MediaPrompt> page2 = ReturnAddressPrompts(f);
    // The return address holds rows 3-7 of the page: the Yonkers codes
    // follow it, the name code and type of employment below them.
    page2.push_back({"[M0801KL]YONKERS RESIDENT TAX CODE:[H]<N002802>", nullptr, "", local_code, &resident});
    page2.push_back({"[M0901KL]YONKERS NON-RESIDENT TAX CODE:[H]<N003202>", nullptr, "", local_code, &nonresident});
    page2.push_back({"[M1101KL]NAMES ARE ENTERED (S - LAST NAME FIRST, F - FIRST NAME FIRST):[H]<C006401>", &f.name_code,
                     "FS", {}});
    page2.push_back({"[M1301KL]TYPE OF EMPLOYMENT (R - REGULAR, A - AGRICULTURE, H - HOUSEHOLD, M - MILITARY,[R]Q - "
                     "MEDICARE QUALIFIED GOVERMENT EMPLOYMENT, X - RAILROAD, P - PENSION):[H]<C007401>",
                     &f.employment_type, "RAHMQXP", {}});
    if (!AskMediaPages(p, page1, page2)) return false;
    // Copied once both pages are done; ComputeNewYorkAmounts needs the codes to tell Yonkers tax
    // from other local tax.
    answers.yonkers_resident = resident;
    answers.yonkers_nonresident = nonresident;
    return true;
  };
  plan.build = [&](PRState& p, const std::vector<MediaEmployee>& employees, MediaFieldError* error) {
    const TaxRecordReader read = [&p](int n) { return StateTaxRecord{PrReadTaxRecord(p, n)}; };
    std::vector<NewYorkEmployee> list;
    list.reserve(employees.size());
    for (const MediaEmployee& e : employees) {
      list.push_back({e.master, ComputeW2Amounts(e.master, e.amounts, run.settings, run.tax),
                      ComputeNewYorkAmounts(e, index, answers, read)});
    }
    return NewYorkRecords(answers, run.tax_year, list, error);
  };
  RunMediaWriter(pr, plan, run);
}

void PRNYSMM(PRState& pr, std::string_view state_code, std::string_view file_name) {
  MediaRun run;
  RunNewYorkWriter(pr, state_code, file_name, run);
}

void PRLOUMM(PRState& pr) {
  MediaRun run;
  RunLouisianaWriter(pr, run);
}

void PRSSSMM(PRState& pr, std::string_view state_code, std::string_view file_name) {
  MediaRun run;
  RunStateLayoutWriter(pr, StateLayoutWriter::kSingle, state_code, file_name, run);
}
void PRSS2MM(PRState& pr, std::string_view state_code, std::string_view file_name) {
  MediaRun run;
  RunStateLayoutWriter(pr, StateLayoutWriter::kSecond, state_code, file_name, run);
}
// Oregon's code is also fixed in kSpecs, which decides. The empty file name selects the default
// W2REPORT.
void PROREMM(PRState& pr) {
  MediaRun run;
  RunStateLayoutWriter(pr, StateLayoutWriter::kOregon, "OR", "", run);
}
void PRMYDMM(PRState& pr) {
  MediaRun run;
  RunStateLayoutWriter(pr, StateLayoutWriter::kMaryland, "MD", "", run);
}
// No state is fixed for this layout, so the caller's code decides which tax record and numeric
// code are used. It is the one layout run here with a numbered file for each diskette.
void PRIDMM(PRState& pr, std::string_view state_code, std::string_view file_name) {
  MediaRun run;
  RunStateLayoutWriter(pr, StateLayoutWriter::kIdaho, state_code, file_name, run);
}

}  // namespace payroll
