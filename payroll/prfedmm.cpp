/*
 * Builds the records of a federal W-2 wage file and asks the user for the answers its headers
 * need. RunFederalWriter gives RunMediaWriter a plan with two callbacks: ask fills one
 * FederalAnswers from the defaults and the prompt pages, and build computes the amounts and passes
 * them on with those answers. FederalLayoutRecords then drives a FederalBuilder, which appends
 * headers, employee records and totals to one list. An amount that does not fit stops the builder,
 * and the caller gets an empty list instead of a partial one.
 */
#include "payroll/prfedmm.h"

#include <string_view>

#include <cctype>

#include "payroll/prcommon.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace payroll {

namespace {

// One amount of a record: where, how wide, which amount.
struct AmountField {
  // Columns count from 1: the record code takes 1 and 2, so the first free column is 3.
  std::size_t position;
  std::size_t width;
  int amount;
};

// The gaps are filled elsewhere: Employee puts the control number in 63-69, between the field
// ending at 62 and the one starting at 70, and the plan marks in 108 and 110. A changed width must
// not run into them.
constexpr AmountField k2W[] = {{3, 7, w2::kSocialSecurityWages}, {11, 7, w2::kSocialSecurityTips},
                               {19, 9, w2::kWages},                {29, 6, w2::kSocialSecurityTax},
                               {35, 9, w2::kIncomeTaxWithheld},    {44, 9, w2::kSection457},
                               {54, 9, w2::kNonqualifiedPlan},     {70, 7, w2::kAmount224},
                               {77, 7, w2::kUncollectedTipTax},    {84, 7, w2::kAdvanceEIC},
                               {91, 7, w2::kAllocatedTips},        {98, 9, w2::kFringeBenefits},
                               {112, 9, w2::kDeferredCompensation}, {122, 7, w2::kDependentCare}};
constexpr AmountField k3W[] = {{3, 8, w2::kMedicareWages}, {12, 6, w2::kMedicareTax}};
// Columns 57-63 are left out because Intermediate puts the control number there: 47 plus 10 ends
// at 56, and the next amount starts at 64.
constexpr AmountField k1I[] = {{3, 10, w2::kSocialSecurityWages}, {14, 10, w2::kSocialSecurityTips},
                               {25, 10, w2::kWages},                {36, 10, w2::kSocialSecurityTax},
                               {47, 10, w2::kIncomeTaxWithheld},    {64, 10, w2::kAmount224},
                               {74, 10, w2::kUncollectedTipTax},    {84, 11, w2::kAdvanceEIC},
                               {95, 10, w2::kAllocatedTips},        {105, 10, w2::kFringeBenefits},
                               {116, 10, w2::kDeferredCompensation}};
constexpr AmountField k2I[] = {{3, 10, w2::kDependentCare},   {14, 10, w2::kSection457}, {25, 10, w2::kNonqualifiedPlan},
                               {36, 11, w2::kMedicareWages},  {48, 10, w2::kMedicareTax}};
// Starts at column 10 because Count fills 3-9 with the number of employees; k1F does the same.
constexpr AmountField k1T[] = {{10, 13, w2::kSocialSecurityWages}, {24, 12, w2::kSocialSecurityTips},
                               {36, 13, w2::kWages},                {50, 12, w2::kSocialSecurityTax},
                               {63, 12, w2::kIncomeTaxWithheld},    {75, 12, w2::kAmount224},
                               {87, 12, w2::kUncollectedTipTax},    {99, 12, w2::kAdvanceEIC},
                               {111, 12, w2::kAllocatedTips}};
constexpr AmountField k2T[] = {{3, 12, w2::kFringeBenefits}, {16, 13, w2::kDeferredCompensation},
                               {30, 12, w2::kDependentCare}, {43, 13, w2::kSection457},
                               {57, 13, w2::kNonqualifiedPlan}, {71, 13, w2::kMedicareWages},
                               {85, 12, w2::kMedicareTax}};
constexpr AmountField k1F[] = {{10, 16, w2::kSocialSecurityWages}, {27, 16, w2::kSocialSecurityTips},
                               {44, 16, w2::kWages},                {61, 16, w2::kSocialSecurityTax},
                               {78, 16, w2::kIncomeTaxWithheld},    {95, 16, w2::kAdvanceEIC}};

// Builds the records; the first field that cannot hold its value stops it.
class FederalBuilder {
 public:
  FederalBuilder(const FederalAnswers& a, int tax_year, const FederalLayout& layout, MediaFieldError* error)
      : a_(a), year_(std::to_string(tax_year)), layout_(layout), error_(error) {}

  // Puts text only, so nothing here can be refused and the result is true in every case.
  bool Headers() {
    MediaRecord r1a = Begin("1A");
    r1a.Put(3, 4, year_);
    r1a.Put(7, 9, DigitsOnly(a_.transmitter_ein));
    r1a.Put(25, 50, a_.transmitter_name);
    r1a.Put(75, 40, a_.transmitter_address);
    MediaRecord r2a = Begin("2A");
    r2a.Put(3, 25, a_.transmitter_city);
    r2a.Put(28, 2, a_.transmitter_state);
    // The hyphen and a four-digit extension fill columns 38-42, ahead of the ZIP itself in 43-47.
    // The hyphen is put even when the extension is empty.
    r2a.Put(38, 5, "-" + a_.transmitter_zip_extension);
    r2a.Put(43, 5, a_.transmitter_zip);
    MediaRecord r1b = Begin("1B");
    r1b.Put(3, 4, year_);
    r1b.Put(7, 9, DigitsOnly(a_.transmitter_ein));
    r1b.Put(16, 8, "IBM COMP");
    MediaRecord r2b = Begin("2B");
    r2b.Put(17, 44, a_.return_name);
    r2b.Put(61, 35, a_.return_address);
    r2b.Put(96, 20, a_.return_city);
    r2b.Put(116, 2, a_.return_state);
    r2b.Put(118, 5, "-" + a_.return_zip_extension);
    r2b.Put(123, 5, a_.return_zip);
    MediaRecord r1e = Begin("1E");
    r1e.Put(3, 4, year_);
    r1e.Put(7, 9, DigitsOnly(a_.employer_ein));
    r1e.Put(16, 9, a_.ssa_number);
    r1e.Put(25, 50, a_.employer_name);
    r1e.Put(75, 40, a_.employer_address);
    MediaRecord r2e = Begin("2E");
    r2e.Put(3, 25, a_.employer_city);
    r2e.Put(28, 2, a_.employer_state);
    r2e.Put(38, 5, "-" + a_.employer_zip_extension);
    r2e.Put(43, 5, a_.employer_zip);
    r2e.Put(48, 1, a_.name_code);
    r2e.Put(49, 1, a_.employment_type);
    r2e.Put(58, 9, DigitsOnly(a_.prior_ein));
    for (MediaRecord* r : {&r1a, &r2a, &r1b, &r2b, &r1e, &r2e}) records.push_back(r->text);
    return true;
  }

  // Appends 1W, 2W and, if the layout has it, 3W. When 3W is refused the first two are already in
  // the list, so after a false result the caller must drop the list, as FederalLayoutRecords does.
  bool Employee(const FederalEmployee& e, std::int32_t control) {
    const EmployeeMaster& m = e.master;
    // Set before any amount is tried, so that a refusal names this employee.
    who_ = m.Id();
    MediaRecord r1w = EmployeeNameRecord(m, "1W", true);
    MediaRecord r2w = Begin("2W");
    // A field left out here is not converted either, so a value too large for it cannot refuse the
    // file.
    const auto kept_2w = [&](const AmountField& f) {
      return layout_.plans_and_dependent_care ||
             (f.amount != w2::kSection457 && f.amount != w2::kNonqualifiedPlan && f.amount != w2::kDependentCare);
    };
    if (!Amounts(r2w, k2W, e.amounts, kept_2w)) return false;
    r2w.Put(63, 7, *MediaAmount(control, 7));
    if (m.PensionPlan()) r2w.Put(108, 1, "P");
    if (m.DeferredCompensation()) r2w.Put(110, 1, "D");
    records.push_back(r1w.text);
    records.push_back(r2w.text);
    if (layout_.third_w) {
      MediaRecord r3w = Begin("3W");
      if (!Amounts(r3w, k3W, e.amounts)) return false;
      records.push_back(r3w.text);
    }
    return true;
  }

  // Writes the totals of one block under the control number of that block's last employee.
  bool Intermediate(const W2Amounts& block, std::int32_t control) {
    // A total belongs to no single employee, so a refusal here must not carry the last one's name.
    who_.clear();
    MediaRecord r1i = Begin("1I");
    if (!Amounts(r1i, k1I, block)) return false;
    r1i.Put(57, 7, *MediaAmount(control, 7));
    records.push_back(r1i.text);
    if (!layout_.second_i) return true;
    MediaRecord r2i = Begin("2I");
    const auto kept = [&](const AmountField& f) {
      return layout_.second_i_dependent_care || f.amount != w2::kDependentCare;
    };
    if (!Amounts(r2i, k2I, block, kept)) return false;
    records.push_back(r2i.text);
    return true;
  }

  // The three records are filled first and appended together, so a refusal in any of them appends
  // none. The chain of tests stops at the first refusal, which is the one the error keeps.
  bool Closing(const W2Amounts& file, std::int64_t employees) {
    who_.clear();
    MediaRecord r1t = Begin("1T");
    MediaRecord r2t = Begin("2T");
    MediaRecord r1f = Begin("1F");
    // Without full_second_t just the fields at 3-14 and 16-28 are put.
    const auto kept_2t = [&](const AmountField& f) {
      return layout_.full_second_t || f.amount == w2::kFringeBenefits || f.amount == w2::kDeferredCompensation;
    };
    if (!Count(r1t, employees) || !Amounts(r1t, k1T, file) || !Amounts(r2t, k2T, file, kept_2t) ||
        !Count(r1f, employees) ||
        !Amounts(r1f, k1F, file)) {
      return false;
    }
    for (MediaRecord* r : {&r1t, &r2t, &r1f}) records.push_back(r->text);
    return true;
  }

  std::vector<std::string> records;

 private:
  static MediaRecord Begin(std::string_view code) {
    MediaRecord r;
    r.Put(1, 2, code);
    return r;
  }

  static bool Every(const AmountField&) { return true; }

  // A default argument takes no part in template deduction, so Keep needs its own default type for
  // calls that pass no filter.
  template <std::size_t N, typename Keep = bool (*)(const AmountField&)>
  bool Amounts(MediaRecord& r, const AmountField (&fields)[N], const W2Amounts& amounts, Keep keep = &Every) {
    for (const AmountField& f : fields) {
      if (!keep(f)) continue;
      // The amount's number is the index into the totals, so one table serves an employee, a block
      // or the whole file.
      const std::optional<std::string> text = MediaAmount(amounts[f.amount], f.width);
      if (!text) return Refuse(std::string(W2AmountName(f.amount)), amounts[f.amount]);
      r.Put(f.position, f.width, *text);
    }
    return true;
  }

  bool Count(MediaRecord& r, std::int64_t employees) {
    const std::optional<std::string> text = MediaAmount(employees, 7);
    if (!text) return Refuse("number of employees", employees);
    r.Put(3, 7, *text);
    return true;
  }

  // Returns false so that a caller can report and stop in one statement. With a null error the
  // details are lost but the build still stops.
  bool Refuse(std::string field, std::int64_t value) {
    if (error_ != nullptr) *error_ = MediaFieldError{who_, std::move(field), value};
    return false;
  }

  const FederalAnswers& a_;
  std::string year_;
  const FederalLayout& layout_;
  MediaFieldError* error_;
  // The employee being built, or empty while totals are built.
  std::string who_;
};

}  // namespace

// The three addresses are separate copies: changing the employer's at the prompts later leaves the
// transmitter's and return address as they were. The prior EIN stays empty, and the name code and
// employment type keep their initial "S" and "R".
FederalAnswers FederalDefaults(const MediaDefaults& d) {
  FederalAnswers a;
  a.ssa_number = std::string(9, ' ');
  a.employer_name = a.transmitter_name = a.return_name = d.employer_name;
  a.employer_address = a.transmitter_address = a.return_address = d.employer_address;
  a.employer_city = a.transmitter_city = a.return_city = d.employer_place.city;
  a.employer_state = a.transmitter_state = a.return_state = d.employer_place.state;
  a.employer_zip = a.transmitter_zip = a.return_zip = d.employer_place.zip;
  a.employer_zip_extension = a.transmitter_zip_extension = a.return_zip_extension = d.employer_place.zip_extension;
  a.employer_ein = a.transmitter_ein = d.employer_ein;
  return a;
}

bool ValidStateSSANumber(const std::string& number) {
  // An empty string counts as blank, since it has no character other than a blank. Otherwise the
  // first two characters decide, so "691234567" passes and " 69123456" does not.
  return number.find_first_not_of(' ') == std::string::npos || number.starts_with("69");
}

// Needs no error argument because the headers hold no amount that could be refused.
std::vector<std::string> FederalHeaderRecords(const FederalAnswers& answers, int tax_year) {
  FederalBuilder b(answers, tax_year, FederalLayout{}, nullptr);
  b.Headers();
  // The list is a member of b, not a local variable, so without the move it would be copied.
  return std::move(b.records);
}

MediaRecord EmployeeNameRecord(const EmployeeMaster& m, std::string_view code, bool marks) {
  MediaRecord r;
  r.Put(1, 2, code);
  r.Put(3, 9, DigitsOnly(m.SocialSecurityNumber()));
  r.Put(12, 24, m.Name());
  // The mark covers 34-38 and the name field 12-35, so they share columns 34 and 35. The order of
  // the two Puts therefore matters for a name that fills its field.
  if (marks && m.Deceased()) r.Put(34, 5, " DECD");
  r.Put(39, 40, m.Address1() + m.Address2());
  // City, state and ZIP are joined into one line so that ParseAddress can split them into the
  // separate fields below.
  const ParsedAddress place = ParseAddress(m.CityState() + " " + m.Zip());
  r.Put(79, 25, place.city);
  r.Put(104, 10, place.state);
  r.Put(114, 5, "-" + place.zip_extension);
  r.Put(119, 5, place.zip);
  if (marks && m.Statutory()) r.Put(124, 1, "S");
  return r;
}

std::vector<std::string> FederalW2Records(const FederalAnswers& answers, int tax_year,
                                          const std::vector<FederalEmployee>& employees, std::int32_t last_control,
                                          MediaFieldError* error) {
  // A default layout has every part switched on and no extra records, which makes this the full
  // federal file.
  return FederalLayoutRecords(answers, tax_year, employees, last_control, FederalLayout{}, error);
}

std::vector<std::string> FederalLayoutRecords(const FederalAnswers& answers, int tax_year,
                                              const std::vector<FederalEmployee>& employees,
                                              std::int32_t last_control, const FederalLayout& layout,
                                              MediaFieldError* error) {
  // Without this, a file of headers and totals with no employee between them would be built.
  if (employees.empty()) return {};
  FederalBuilder b(answers, tax_year, layout, error);
  b.Headers();
  // Each employee is added to both: block starts over after every intermediate total, file runs to
  // the end for Closing.
  W2Amounts block, file;
  int in_block = 0;
  std::int32_t control = last_control;
  for (std::size_t i = 0; i < employees.size(); ++i) {
    const FederalEmployee& e = employees[i];
    // Tested before an employee is added, not after, so a full block is closed only once another
    // employee follows. With 41 employees the loop writes no totals and the call after it writes
    // one set; with 42 the loop writes one and the call after it covers the last employee alone.
    if (in_block == kFederalBlock) {
      // The totals of the full block carry its last employee's number; the
      // next block's totals start from nothing after the last intermediate
      // record written (1I alone where a layout has no 2I).
      if (!b.Intermediate(block, control)) return {};
      block = W2Amounts{};
      in_block = 0;
    }
    control = NextControlNumber(control);
    if (!b.Employee(e, control)) return {};
    // The callback gets the list itself, so what it appends lands right behind this employee's
    // federal records and before any block totals.
    if (layout.after_employee && !layout.after_employee(i, b.records, error)) return {};
    block.Add(e.amounts);
    file.Add(e.amounts);
    ++in_block;
  }
  // The last block is never empty here: there is at least one employee, and each block reset is
  // followed by an employee.
  if (!b.Intermediate(block, control) || !b.Closing(file, static_cast<std::int64_t>(employees.size()))) return {};
  // Done last so that records added by after_employee are capitalised too.
  if (layout.upper_case) {
    for (std::string& r : b.records) {
      // toupper is undefined for negative values, which a plain char above 127 can be, hence the
      // cast to unsigned char.
      for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return std::move(b.records);
}

}  // namespace payroll

// ---- The writer's prompts and run ----------------------------------------------------------

namespace payroll {

namespace {

// The prompts hold pointers into a, so answers are stored there as they are typed, even if the
// user then leaves the pages. Page 1 comes to 16 fields and page 2 to 8.
bool AskFederal(PRState& pr, FederalAnswers& a) {
  std::vector<MediaPrompt> page1 = {{"[M0301KL]STATE/LOCAL SSA NO. :[H]<A002309>", &a.ssa_number, "",
                                     [](const std::string& v) {
                                       // An empty string means accepted; any other text is shown
                                       // and the field is asked again.
                                       return ValidStateSSANumber(v) ? std::string()
                                                                     : "*** SSA Number must begin with '69' ***";
                                     }}};
  for (MediaPrompt& p : EmployerAndTransmitterPrompts(a, true)) page1.push_back(std::move(p));
  std::vector<MediaPrompt> page2 = ReturnAddressPrompts(a);
  for (MediaPrompt& p : NameCodeAndEmploymentPrompts(a)) page2.push_back(std::move(p));
  return AskMediaPages(pr, page1, page2);
}

}  // namespace

// Walks the prompts with i, where i equal to the size stands for the ACCEPT question. Moving
// forward past an asked field requires its checks to pass, so ACCEPT is reached only with checked
// answers.
bool AskMediaPage(PRState& pr, const std::vector<MediaPrompt>& prompts) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::size_t i = 0;
  bool back = false;
  // Returns false on the first field, which tells the caller to leave the page. It also records
  // the direction, which the passed-over prompts below depend on.
  const auto go_back = [&]() {
    back = true;
    if (i == 0) return false;
    --i;
    return true;
  };
  for (;;) {
    if (i == prompts.size()) {
      std::string accept = "Y";
      runtime::FieldListInput(rt, "[M2001KL]ACCEPT (Y/N):[H]<Y001501>", {&accept});
      if (rt.InputKeyCode != 0) {
        // The result can be ignored on a page with prompts: i is then above 0, so this steps to
        // the last field.
        go_back();
      } else if (accept == "Y") {
        return true;
      } else {
        // The page starts over, but the answers already given stay in the caller's strings.
        i = 0;
        back = false;
      }
      continue;
    }
    const MediaPrompt& p = prompts[i];
    if (p.asked && !p.asked()) {
      // A prompt an earlier answer made pointless is passed over both ways.
      if (back) {
        if (!go_back()) return false;
      } else {
        ++i;
      }
      continue;
    }
    if (p.number != nullptr) {
      runtime::FieldListInput(rt, p.script, {p.number});
    } else {
      runtime::FieldListInput(rt, p.script, {p.value});
    }
    if (rt.InputKeyCode != 0) {
      // The answer is not checked on the way back; that happens when the field is next passed
      // going forward.
      if (!go_back()) return false;
      continue;
    }
    // Cleared before the checks, because a refused answer repeats this field and the walk then
    // continues forward.
    back = false;
    // A prompt with no place for an answer has nothing to check.
    if (p.value == nullptr && p.number == nullptr) {
      ++i;
      continue;
    }
    if (p.value != nullptr && !p.choices.empty()) {
      std::string& v = *p.value;
      // The capital is stored in the answer itself, so "s" matches "FS" and is written to the file
      // as "S".
      if (!v.empty()) v[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      // An empty or longer answer, or a letter not offered, asks the same field again without a
      // message.
      if (v.size() != 1 || p.choices.find(v[0]) == std::string_view::npos) continue;
    }
    if (p.refuse) {
      // A number is checked as text, so one kind of check serves both sorts of field.
      const std::string why = p.refuse(p.number != nullptr ? std::to_string(*p.number) : *p.value);
      if (!why.empty()) {
        ShowPRMessage(pr, why);
        continue;
      }
    }
    ++i;
  }
}

// Going back out of page 2 repeats the loop from page 1, with the earlier answers still in place.
bool AskMediaPages(PRState& pr, const std::vector<MediaPrompt>& page1, const std::vector<MediaPrompt>& page2) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  for (;;) {
    runtime::ShowScript(rt, kPromptClear);
    if (!AskMediaPage(pr, page1)) return false;
    // The two pages share screen positions, such as M0301, so the first page's prompts must go
    // before the second is drawn.
    runtime::ShowScript(rt, kPromptClear);
    if (AskMediaPage(pr, page2)) break;
  }
  runtime::ShowScript(rt, kPromptClear);
  return true;
}

// The prompts point into a, which must outlive the returned list.
std::vector<MediaPrompt> EmployerAndTransmitterPrompts(FederalAnswers& a, bool prior_ein) {
  std::vector<MediaPrompt> p = {
      {"[M0501KL]EMPLOYER NAME.......:[H]<A002350>", &a.employer_name, "", {}},
      {"[M0601KL]EMPLOYER ADDRESS....:[H]<A002340>", &a.employer_address, "", {}},
      {"[M0701KL]EMPLOYER CITY.......:[H]<A002325>", &a.employer_city, "", {}},
      {"[M0801KL]EMPLOYER STATE......:[H]<A002302>", &a.employer_state, "", {}},
      {"[M0901KL]EMPLOYER ZIP........:[H]<A002305>", &a.employer_zip, "", {}},
      {"[M0928KL]-[H]<A002904>", &a.employer_zip_extension, "", {}},
      {"[M1001KL]EMPLOYER FEDERAL EIN:[H]<A002309>", &a.employer_ein, "", {}},
  };
  if (prior_ein) p.push_back({"[M1101KL]PRIOR REPORTED EIN  :[H]<A002309>", &a.prior_ein, "", {}});
  // Kept as a second list so that the optional prior EIN falls between the employer's and the
  // transmitter's prompts.
  const std::vector<MediaPrompt> transmitter = {
      {"[M1301KL]TRANSMITTER NAME.......:[H]<A002650>", &a.transmitter_name, "", {}},
      {"[M1401KL]TRANSMITTER ADDRESS....:[H]<A002640>", &a.transmitter_address, "", {}},
      {"[M1501KL]TRANSMITTER CITY.......:[H]<A002625>", &a.transmitter_city, "", {}},
      {"[M1601KL]TRANSMITTER STATE......:[H]<A002602>", &a.transmitter_state, "", {}},
      {"[M1701KL]TRANSMITTER ZIP........:[H]<A002605>", &a.transmitter_zip, "", {}},
      {"[M1731KL]-[H]<A003204>", &a.transmitter_zip_extension, "", {}},
      {"[M1801KL]TRANSMITTER FEDERAL EIN:[H]<A002609>", &a.transmitter_ein, "", {}},
  };
  p.insert(p.end(), transmitter.begin(), transmitter.end());
  return p;
}

std::vector<MediaPrompt> ReturnAddressPrompts(FederalAnswers& a) {
  return {
      {"[M0301KL]FILE RETURN NAME.......:[H]<A002650>", &a.return_name, "", {}},
      {"[M0401KL]FILE RETURN ADDRESS....:[H]<A002640>", &a.return_address, "", {}},
      {"[M0501KL]FILE RETURN CITY.......:[H]<A002625>", &a.return_city, "", {}},
      {"[M0601KL]FILE RETURN STATE......:[H]<A002602>", &a.return_state, "", {}},
      {"[M0701KL]FILE RETURN ZIP........:[H]<A002605>", &a.return_zip, "", {}},
      {"[M0731KL]-[H]<A003204>", &a.return_zip_extension, "", {}},
  };
}

// The letters beside each answer make AskMediaPage capitalise it and accept exactly one of them.
std::vector<MediaPrompt> NameCodeAndEmploymentPrompts(FederalAnswers& a) {
  return {
      {"[M0901KL]NAME CODE (S - LAST NAME FIRST, F - FIRST NAME FIRST):[H]<C005701>", &a.name_code, "FS", {}},
      {"[M1101KL]TYPE OF EMPLOYMENT (R - REGULAR, A - AGRICULTURE, H - HOUSEHOLD, M - MILITARY,[R]Q - MEDICARE "
       "QUALIFIED GOVERMENT EMPLOYMENT, X - RAILROAD):[H]<C006101>",
       &a.employment_type, "RAHMQX", {}},
  };
}

void PRFEDMM(PRState& pr) {
  MediaRun run;
  RunFederalWriter(pr, run);
}

// Both callbacks refer to the local answers and to run, so they are valid only until this function
// returns. The build callback uses what the ask callback stored, so asking has to come first.
void RunFederalWriter(PRState& pr, MediaRun& run) {
  FederalAnswers answers;
  MediaWriterPlan plan;
  plan.file_name = "W2REPORT";
  plan.federal = true;
  plan.ask = [&](PRState& p) {
    // Read when the prompts are asked, not when the plan is made, so run.defaults must be filled
    // by then. Asking again would start from the defaults and drop earlier changes.
    answers = FederalDefaults(run.defaults);
    return AskFederal(p, answers);
  };
  plan.build = [&](PRState&, const std::vector<MediaEmployee>& employees, MediaFieldError* error) {
    std::vector<FederalEmployee> list;
    list.reserve(employees.size());
    for (const MediaEmployee& e : employees) {
      // Amounts are computed at build time from the run's settings and tax setup, in the order the
      // employees arrive.
      list.push_back({e.master, ComputeW2Amounts(e.master, e.amounts, run.settings, run.tax)});
    }
    return FederalW2Records(answers, run.tax_year, list, 0, error);
  };
  RunMediaWriter(pr, plan, run);
}

}  // namespace payroll
