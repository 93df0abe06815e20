/*
 * Computes the W-2 amounts of an employee in whole cents and runs a magnetic-media writer from the
 * drive question to the last diskette. RunMediaWriter asks for the drive, reads settings and tax
 * records, creates the output file, checks that the W-2s were printed, loads the employees and
 * hands them to the plan's build step, whose records WriteRecords then puts out. The plan supplies
 * what differs between writers, and the run carries drive, diskette count, settings and defaults.
 * File slots are shared state: creating the output closes and reopens the whole set, and the
 * finish step restores the company files.
 */
#include "payroll/prmmwriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "payroll/prcommon.h"
#include "payroll/prlib.h"
#include "payroll/prmagmnu.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace payroll {

namespace {

// Indexed by the w2 constants, so the order is fixed. Number 9 has an empty name, the same answer
// W2AmountName gives for a number out of range.
constexpr std::string_view kAmountNames[w2::kCount] = {
    "advance EIC payments",          "federal income tax withheld",      "wages, tips, other compensation",
    "social security tax withheld",  "social security wages",            "social security tips",
    "other wages (224)",             "uncollected employee tax on tips", "allocated tips",
    "",                              "fringe benefits",                  "deferred compensation",
    "dependent care benefits",       "section 457 distributions",        "other nonqualified plan distributions",
    "Medicare wages and tips",       "Medicare tax withheld"};

// An amount that is not a number or is infinite counts as 0 cents.
std::int64_t Cents(double dollars) { return CentsOf(dollars).value_or(0); }

// The whole cents of a dollar amount that has been rounded to two places.
std::int64_t RoundedCents(double dollars) { return Cents(PrRound(dollars, 2)); }

}  // namespace

std::string_view W2AmountName(int n) {
  return n >= 0 && n < w2::kCount ? kAmountNames[static_cast<std::size_t>(n)] : std::string_view{};
}

// Positions count from 123, the first character of the text. The lower bound is tested first
// because the unsigned subtraction would wrap for 122; a position past the end reads as not set.
bool W2Settings::At(std::size_t position) const {
  return position >= 123 && position - 123 < text.size() && text[position - 123] == 'Y';
}

// Rounded to cents because SplitFICA compares withheld amounts with it: a rate of 0.062 on a base
// of 60,000 gives 3,720.00.
double W2TaxSetup::MaximumSocialSecurityTax() const {
  return PrRound(federal.SocialSecurityRate() * federal.SocialSecurityWageBase(), 2);
}
double W2TaxSetup::MaximumMedicareTax() const {
  return PrRound(year.medicare_employee_rate * year.medicare_wage_base, 2);
}

// Divides one FICA total into its two taxes by comparing it with the maximums; in each branch the
// two parts add up to the total. With maximums of 3,720 and 1,885, a base of 60,000 and a rate of
// 0.0145, the middle threshold is 870 + 3,720 = 4,590. A total of 5,000 therefore gives 3,720
// social security and 1,280 Medicare.
FICASplit SplitFICA(double fica, double max_social_security, double max_medicare, double wage_base,
                    double medicare_rate) {
  FICASplit s;
  // With both maximums reached, Medicare is held at its own and the remainder, even above the
  // social security maximum, stays in social security.
  if (fica >= max_social_security + max_medicare) {
    s.medicare = max_medicare;
    s.social_security = fica - max_medicare;
  } else if (fica >= wage_base * medicare_rate + max_social_security) {
    // The threshold is the tax of someone paid exactly the wage base; beyond it social security no
    // longer grows and the rest is Medicare.
    s.social_security = max_social_security;
    s.medicare = fica - max_social_security;
  } else {
    // Only the Medicare part is rounded; social security takes the remainder, so no cent is lost
    // between them.
    s.medicare = PrRound(fica * kMedicareShare, 2);
    s.social_security = fica - s.medicare;
  }
  return s;
}

// Works in cents throughout except for the FICA split in step 7. The steps depend on their order:
// deductions come out before the limits are applied, and tips fill only the room that wages leave
// below a limit.
W2Amounts ComputeW2Amounts(const EmployeeMaster& master, const EmployeeAmounts& amounts, const W2Settings& settings,
                           const W2TaxSetup& tax) {
  W2Amounts w;
  auto& a = w.cents;
  const auto ytd = [&](int j) { return Cents(amounts.YearToDate(j)); };
  // Deductions and other earnings are numbered from 1, so deduction(1) is the amount at
  // kDeduction1 itself.
  const auto deduction = [&](int i) { return ytd(amount::kDeduction1 + i - 1); };
  const auto misc_income = [&](int i) { return ytd(amount::kOtherEarnings1 + i - 1); };
  // Adds value(i) for each flag that is set in a run of positions: with first 129 and count 6, a Y
  // at position 131 adds value(3).
  const auto sum_flags = [&](std::size_t first, int count, const auto& value) {
    std::int64_t sum = 0;
    for (int i = 1; i <= count; ++i) {
      if (settings.At(first + static_cast<std::size_t>(i - 1))) sum += value(i);
    }
    return sum;
  };

  a[w2::kAdvanceEIC] = ytd(amount::kEIC);
  a[w2::kIncomeTaxWithheld] = ytd(amount::kFederalWithholding);
  a[w2::kAmount224] = Cents(amounts.AmountAt(224));
  a[w2::kAllocatedTips] = Cents(amounts.AllocatedTips());

  // Step 1: the earnings.
  std::int64_t regular = ytd(amount::kRegular) + ytd(amount::kOvertime1) + ytd(amount::kOvertime2) +
                         ytd(amount::kCommissions);
  // Kept apart from the regular earnings because tips count as taxable only when mark 0 says so,
  // and meet the wage limits separately in step 6.
  const std::int64_t tips = ytd(amount::kTips);

  // Step 2: the boxes.
  const bool section457 = settings.At(126) || settings.At(127) || settings.At(128);
  // A flag in 126-128 moves the whole choice to that group and to the section 457 amount;
  // otherwise flags 123-125 select for the nonqualified plan. At most one of the two amounts is
  // therefore filled.
  const std::int64_t box16 = sum_flags(section457 ? 126 : 123, 3, misc_income);
  a[w2::kSection457] = section457 ? box16 : 0;
  a[w2::kNonqualifiedPlan] = section457 ? 0 : box16;
  a[w2::kFringeBenefits] = sum_flags(144, 3, misc_income);
  // The deductions are consulted only when the other earnings gave 0, so the two sources are never
  // added together. Dependent care below does the same with the sources in reverse order.
  if (a[w2::kFringeBenefits] == 0) a[w2::kFringeBenefits] = sum_flags(138, 6, deduction);
  a[w2::kDependentCare] = sum_flags(129, 6, deduction);
  if (a[w2::kDependentCare] == 0) a[w2::kDependentCare] = sum_flags(135, 3, misc_income);
  if (master.DeferredCompensation()) {
    for (int c = 4; c <= 8; ++c) {
      for (int r = 1; r <= kDeductionCount; ++r) {
        // Added once for each of the columns 4 to 8 in which deduction r is coded; the sum relies
        // on the amounts starting at zero.
        if (settings.Coded(c, r)) a[w2::kDeferredCompensation] += deduction(r);
      }
    }
  }

  // Step 3: what is subject to federal income tax and to FICA.
  const bool liable = master.LiableToFICA();
  // Mark 0 of the federal record governs the tips, and marks 1 to 3 the three other earnings.
  std::int64_t taxable_extra = tax.federal.IncomeTaxMark(0) == "Y" ? tips : 0;
  std::int64_t ss_wages = liable ? regular : 0;
  for (int i = 1; i <= 3; ++i) {
    if (tax.federal.IncomeTaxMark(i) == "Y") taxable_extra += misc_income(i);
    if (liable && tax.federal.FICAMark(i) == "Y") ss_wages += misc_income(i);
  }
  // Step 4: the deductions taken out of either wage.
  for (int i = 1; i <= kDeductionCount; ++i) {
    // A deduction lowers a wage when it is not subject to that tax, and the two tests are
    // independent. The FICA wages were copied from regular in step 3, so lowering regular here for
    // income tax leaves them alone.
    if (!tax.deductions.SubjectToFICA(i)) ss_wages -= deduction(i);
    if (!tax.deductions.SubjectToFederalIncomeTax(i)) regular -= deduction(i);
  }
  // Step 5.
  ss_wages += a[w2::kAmount224];

  // Step 6: the wage limits.
  const std::int64_t base = Cents(tax.SocialSecurityWageBase());
  const std::int64_t medicare_base = Cents(tax.year.medicare_wage_base);
  // Wages of 140,000 with a Medicare limit of 130,000 and a social security limit of 60,000 give
  // boxes of 130,000 and 60,000.
  const std::int64_t x = std::min(ss_wages, medicare_base);
  a[w2::kMedicareWages] = liable ? x : 0;
  a[w2::kSocialSecurityWages] = liable ? std::min(x, base) : 0;
  if (tips > 0 && x < medicare_base) {
    // With a limit of 60,000, wages of 58,000 and tips of 5,000, only 2,000 of the tips fit under
    // social security, while Medicare takes all 5,000 if its limit allows. The 0 covers wages
    // already above the social security limit, where the room is negative.
    a[w2::kSocialSecurityTips] = std::max<std::int64_t>(0, std::min(tips, base - x));
    a[w2::kMedicareWages] += std::min(tips, medicare_base - x);
  }

  // Step 7: the FICA split, in dollars.
  const double max_ss = tax.MaximumSocialSecurityTax();
  const double max_medicare = tax.MaximumMedicareTax();
  const FICASplit fica = SplitFICA(amounts.YearToDate(amount::kFICA), max_ss, max_medicare,
                                   tax.SocialSecurityWageBase(), tax.year.medicare_employee_rate);
  FICASplit uncollected = SplitFICA(amounts.UncollectedTipTax(), max_ss, max_medicare, tax.SocialSecurityWageBase(),
                                    tax.year.medicare_employee_rate);
  // Uncollected tax may only fill what the withheld tax leaves below each maximum: 3,600 withheld
  // of 3,720 leaves 120. The 0 is needed because SplitFICA can return a social security part above
  // the maximum.
  uncollected.social_security = std::max(0.0, std::min(uncollected.social_security, max_ss - fica.social_security));
  uncollected.medicare = std::max(0.0, std::min(uncollected.medicare, max_medicare - fica.medicare));
  // The parts come from subtracting doubles, so they are rounded to two places before they become
  // cents.
  a[w2::kSocialSecurityTax] = RoundedCents(fica.social_security);
  a[w2::kMedicareTax] = RoundedCents(fica.medicare);
  a[w2::kUncollectedTipTax] = RoundedCents(uncollected.social_security) + RoundedCents(uncollected.medicare);

  // Step 8.
  a[w2::kWages] = std::max<std::int64_t>(0, regular + taxable_extra + a[w2::kAmount224]);
  return w;
}

// Gives the digits filled with zeros on the left: 12345 in width 8 is 00012345. A negative or too
// long amount gives nothing instead of being cut, so the caller can name the field.
std::optional<std::string> MediaAmount(std::int64_t cents, std::size_t width) {
  if (cents < 0) return std::nullopt;
  std::string digits = std::to_string(cents);
  if (digits.size() > width) return std::nullopt;
  return std::string(width - digits.size(), '0') + digits;
}

std::string DigitsOnly(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

// Reads from the right, each part shortening what is left: "Detroit, MI 48226-1234" gives ZIP
// 48226, extension 1234, state MI and city Detroit. A part that is not found stays empty and its
// text remains with the city.
ParsedAddress ParseAddress(std::string_view text) {
  ParsedAddress p;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  // The ZIP code: the last groups of digits, joined by a hyphen or blank.
  std::size_t start = end;
  // A blank is accepted only between two digits, so "48226 1234" is taken whole while the blank
  // after "MI" ends the search.
  while (start > 0 && (is_digit(text[start - 1]) || text[start - 1] == '-' ||
                       (text[start - 1] == ' ' && start >= 2 && is_digit(text[start - 2]) && start < end &&
                        is_digit(text[start])))) {
    --start;
  }
  while (start < end && !is_digit(text[start])) ++start;  // a hyphen that begins no ZIP code
  std::string digits = DigitsOnly(text.substr(start, end - start));
  if (!digits.empty()) {
    // Five digits for the ZIP, up to four for the extension; further digits are dropped. The end
    // moves left only when digits were found.
    p.zip = digits.substr(0, 5);
    if (digits.size() > 5) p.zip_extension = digits.substr(5, 4);
    end = start;
  }
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == ',')) --end;
  // The state: a two-letter word before it.
  if (end >= 2 && is_letter(text[end - 1]) && is_letter(text[end - 2]) &&
      (end == 2 || text[end - 3] == ' ' || text[end - 3] == ',')) {
    // The character before the two letters had to be a blank, a comma or the start of the text, so
    // the end of "Reno" is not taken for a state.
    p.state = std::string(text.substr(end - 2, 2));
    for (char& c : p.state) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    end -= 2;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == ',')) --end;
  }
  std::size_t first = 0;
  while (first < end && text[first] == ' ') ++first;
  p.city = std::string(text.substr(first, end - first));
  return p;
}

// Starts again at 1 after the last number, so 0 is never given out for a count that is not
// negative.
std::int32_t NextControlNumber(std::int32_t last) { return last >= kLastControlNumber ? 1 : last + 1; }

// Positions count from 1. REQUIRES: the field lies wholly inside the text; then as many characters
// go in as come out and the record keeps its length.
void MediaRecord::Put(std::size_t position, std::size_t length, std::string_view value) {
  std::string field(value.substr(0, std::min(value.size(), length)));
  field.resize(length, ' ');
  text.replace(position - 1, length, field);
}

MediaDefaults MediaDefaultsOf(const PRState& pr, const FederalTaxRecord& federal) {
  MediaDefaults d;
  d.employer_name = pr.CompanyName;
  // An empty string counts as blank as well, since no character other than a blank is found in it.
  const auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
  d.employer_address = blank(pr.CompanyAddress1) ? pr.CompanyAddress2 : pr.CompanyAddress1;
  d.employer_place = ParseAddress(pr.CompanyAddress3);
  d.employer_ein = DigitsOnly(federal.EmployerId());
  return d;
}

}  // namespace payroll

// ---- The run of a writer -------------------------------------------------------------

namespace payroll {

namespace {

namespace key = console::key;

constexpr std::string_view kDriveScript = "[M0701KL]W-2 REPORT FILE DRIVE:[H]<C002401211>";
constexpr std::string_view kDrives = "ABCDEFGHIJKLMNOP";
constexpr std::string_view kBuilding = "[M0301KL]BUILDING MAGNETIC MEDIA DISK...<>";
constexpr std::string_view kNoEligible = "*** NO ELIGIBLE EMPLOYEES ***";

// What the caller does next: go on, ask for the drive again, or end the run.
enum class Step { kDone, kDriveAgain, kLeave };

// The message box with the Enter prompt; true when the user pressed Enter.
bool MessageEnter(PRState& pr, const std::string& text) {
  ShowPRMessage(pr, text);
  return pr.rt.InputKeyCode == 0;
}

// Asks for the drive until it is one of A-P, then for the blank diskette.
// False when the user left.
bool AskDrive(PRState& pr, const MediaWriterPlan& plan, MediaRun& run) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  for (;;) {
    // Offers the drive chosen earlier in the run, or A the first time.
    std::string drive = run.drive.empty() ? "A" : run.drive;
    runtime::FieldListInput(rt, kDriveScript, {&drive});
    if (rt.InputKeyCode != 0) return false;
    if (!drive.empty()) drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    // The length is tested before the first character is looked up, so an empty answer simply
    // repeats the question.
    if (drive.size() != 1 || kDrives.find(drive[0]) == std::string_view::npos) continue;
    run.drive = drive;
    const std::string insert = plan.federal ? "Insert a blank formatted disk into drive (" + drive + ")"
                                            : "INSERT BLANK FORMATTED DISK INTO DRIVE (" + drive + ")";
    // Leaving this box returns to the drive question; only a key at the question itself ends
    // AskDrive with false.
    if (MessageEnter(pr, insert)) return true;
  }
}

// The file name of the diskette in the drive.
std::string DisketteFileName(const MediaWriterPlan& plan, const MediaRun& run) {
  if (!plan.numbered_diskettes) return plan.file_name;
  // The count is of diskettes already filled, so 0 gives .D01 and 9 gives .D10.
  const int n = run.diskettes + 1;
  return plan.file_name + ".D" + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string OutputName(const MediaWriterPlan& plan, const MediaRun& run) {
  return run.drive + ":" + DisketteFileName(plan, run);
}

// An earlier file of `shown` name on the drive: the caution, and erased on
// Yes.
Step EraseAfterCaution(PRState& pr, const MediaRun& run, const std::string& shown) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  const std::string name = run.drive + ":" + shown;
  const std::int16_t exists = MediaFileExists(pr, name);
  if (exists == runtime::kPathUnreachable) return Step::kDriveAgain;
  if (exists != runtime::kFilePresent) return Step::kDone;
  rt.MessageCode.clear();
  rt.MessageText = "*** CAUTION ***\rThe file '" + shown + "' on drive (" + run.drive + ") will be erased.";
  rt.MessagePrompt = "01KH]CONTINUE (Y/N):[H]<Y001801>";
  // Set to -1 beforehand so that a 0 found afterwards is a No given in this box.
  rt.YesNoAnswer = -1;
  runtime::ShowMessageBox(rt);
  // A key that leaves the box leads back to the drive question, whereas an answered No ends the
  // run; the file is kept in both cases.
  if (rt.InputKeyCode != 0) return Step::kDriveAgain;
  if (rt.YesNoAnswer == 0) return Step::kLeave;
  runtime::KillFile(rt, name);
  return Step::kDone;
}

// Creates the output file on the diskette in the drive and opens it in slot
// 5 beside the report file set.
Step CreateOutput(PRState& pr, const MediaWriterPlan& plan, const MediaRun& run) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  const std::string name = OutputName(plan, run);
  // A numbered run also clears a file under the plain name, with its own caution, before it looks
  // at the numbered one.
  if (plan.numbered_diskettes) {
    const Step plain = EraseAfterCaution(pr, run, plan.file_name);
    if (plain != Step::kDone) return plain;
  }
  const Step earlier = EraseAfterCaution(pr, run, DisketteFileName(plan, run));
  if (earlier != Step::kDone) return earlier;
  std::int16_t status = 0;
  PrCreateEmptyFile(pr, name, status);
  if (status != 0) {
    ShowPRMessage(pr, name + rt.NotFoundText);
    return Step::kLeave;
  }
  // The set is closed before slot 5 is overwritten, because the entry holds the handle of the file
  // from the previous diskette.
  runtime::CloseFiles(rt);
  runtime::FileSlotEntry& out = rt.Files.slots[kMediaSlot];
  out = runtime::FileSlotEntry{};
  out.SlotFileName = name;
  out.SlotTitle = "Federal W-2 Report File For " + pr.CompanyCode;
  out.SlotOpenMode = runtime::open_mode::kPlain;
  // Emptied so that no entry of an earlier set follows the output file when the set is opened.
  rt.Files.slots[kMediaSlot + 1] = runtime::FileSlotEntry{};
  // Opens the report files again together with the output, since the employee records are read
  // after this.
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    ShowPRMessage(pr, OpenFailureText(rt, opened.status, opened.failing_slot));
    return Step::kLeave;
  }
  return Step::kDone;
}

// Writes the records from record 1, continuing on a new diskette when one
// is full. False when the user left at a new diskette.
bool WriteRecords(PRState& pr, const MediaWriterPlan& plan, MediaRun& run, const std::vector<std::string>& records) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::int32_t number = 1;
  // The index moves only after a successful write, while number counts within the diskette. If
  // records[499] finds the disk full, it becomes record 1 of the next one.
  for (std::size_t i = 0; i < records.size();) {
    const std::int16_t status = WriteMediaRecord(pr, records[i], number);
    if (status == 0) {
      ++number;
      ++i;
      continue;
    }
    if (status != kMediaDiskFull) PrFileErrorReport(pr);  // leaves through the selections
    // The diskette is full: the record is kept for the next one.
    runtime::CloseFiles(rt);
    const std::string full = plan.federal ? "*** Disk (" + run.drive + ") is full! ***" : "*** DISK (" + run.drive + ") IS FULL! ***";
    for (;;) {
      // Only Enter ends this box; another key shows it again.
      while (!MessageEnter(pr, full + "\rInsert another blank formatted disk.")) {
      }
      // Raised before CreateOutput, which derives the new file's number from it.
      ++run.diskettes;
      if (run.diskette_changed) run.diskette_changed(run.diskettes);
      const Step made = CreateOutput(pr, plan, run);
      if (made == Step::kDone) break;
      if (made == Step::kLeave) return false;
    }
    runtime::ShowScript(rt, kBuilding);
    number = 1;
  }
  return true;
}

}  // namespace

// The employee file's records of one employee by key 1; a failed read is a
// file error.
std::string ReadEmployeeRecord(PRState& pr, const std::string& id, char digit) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::FileSlotEntry& s = rt.Files.slots[slot::kEmployees];
  rt.Files.FileSlot = slot::kEmployees;
  s.SlotKeyNumber = 1;
  s.SlotKey = EmployeeKey(id, digit);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // The lookup can succeed on a different entry, so the key found is compared with the key asked
  // for and a difference is made an error.
  if (rt.StatusWord == 0 && s.SlotKey != EmployeeKey(id, digit)) rt.StatusWord = runtime::kNotExact;
  if (rt.StatusWord == 0) runtime::RecordRead(rt);
  // Called without a test because it does nothing for status 0. The record is returned as a copy,
  // so the next read into the slot does not change it.
  PrFileErrorReport(pr);
  return s.SlotRecord;
}

// The entries of key 2 in order.
std::vector<std::string> EmployeeSecondKeys(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::FileSlotEntry& s = rt.Files.slots[slot::kEmployees];
  std::vector<std::string> keys;
  rt.Files.FileSlot = slot::kEmployees;
  s.SlotKeyNumber = 2;
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  // A changed key is still an entry and is collected; any other non-zero status ends the list.
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
    keys.push_back(s.SlotKey);
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  // The status that ended the loop is cleared and key 1 selected again, as the reads by employee
  // number use that key.
  rt.StatusWord = 0;
  s.SlotKeyNumber = 1;
  return keys;
}

void RunMediaWriter(PRState& pr, MediaWriterPlan& plan, MediaRun& run) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::ShowScript(rt, "[M0301K][M0501K][M0701K][M0901K][M1101K][M1301K][M1501K][M1701K][M2001K]<>");
  // Becomes true only once the output file is open, so the finish step cannot delete a file this
  // run did not make.
  bool created = false;
  // The files are closed before the deletion, and slot 5 is emptied before the company files are
  // opened again.
  const auto finish = [&](bool remove_output) {
    runtime::CloseFiles(rt);
    if (remove_output && created) {
      // A file the run did not finish must not be taken for a report.
      runtime::KillFile(rt, OutputName(plan, run));
      ShowPRMessage(pr, "The file '" + plan.file_name + "' on drive (" + run.drive +
                            ") was not finished and has been deleted.");
    }
    rt.Files.slots[kMediaSlot] = runtime::FileSlotEntry{};
    OpenCompanyFilesPR(pr);
  };
  for (;;) {
    // Returning without the finish step is enough here: CreateOutput asks for another drive only
    // before it closes the set, so the files are still open.
    if (!AskDrive(pr, plan, run)) return;
    rt.Files.FileSlot = slot::kEmployees;
    rt.Files.slots[slot::kEmployees].SlotKeyNumber = 1;
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    // An end-of-index status passes, so an index without entries goes on to the message for no
    // eligible employees.
    if (rt.StatusWord > runtime::kEndOfIndex) {
      ShowPRMessage(pr, rt.Files.slots[slot::kEmployees].SlotTitle + rt.NotFoundText);
      return;
    }
    rt.Files.FileSlot = slot::kEmployees;
    const EmployeeControl control{PrReadControlRecord(pr)};
    run.settings = W2Settings{control.W2Settings()};
    // Two-digit years from 50 up belong to the 1900s: 97 becomes 1997 and 4 becomes 2004.
    const int two_digit = static_cast<int>(runtime::CVI(FieldAt(control.record, 120, 2))) % 100;
    run.tax_year = two_digit + (two_digit >= 50 ? 1900 : 2000);
    run.tax = W2TaxSetup{FederalTaxRecord{PrReadTaxRecord(pr, kFederalTaxRecord)},
                         DeductionDefinitions{PrReadTaxRecord(pr, kDeductionsTaxRecord)},
                         PayrollYearValues(run.tax_year)};
    const Step made = CreateOutput(pr, plan, run);
    if (made == Step::kLeave) {
      finish(false);
      return;
    }
    if (made == Step::kDone) break;
  }
  created = true;
  // Filled before the plan's questions are asked, so the defaults are available to them.
  run.defaults = MediaDefaultsOf(pr, run.tax.federal);

  // Every employee's W-2 must have been printed.
  const std::vector<std::string> keys = EmployeeSecondKeys(pr);
  for (const std::string& k : keys) {
    // The ninth character of the key must be the printed mark; a shorter key counts as not
    // printed. One such employee ends the run and removes the output.
    if (k.size() < 9 || k[8] != kW2Printed) {
      ShowPRMessage(pr, "", "022");
      finish(true);
      return;
    }
  }
  if (!plan.ask(pr)) {
    finish(true);
    return;
  }
  runtime::ShowScript(rt, kBuilding);
  std::vector<MediaEmployee> employees;
  employees.reserve(keys.size());
  for (const std::string& k : keys) {
    // The entry of key 2 begins with the six-character employee number, which the three reads by
    // key 1 need.
    const std::string id = k.substr(0, 6);
    EmployeeMaster master{ReadEmployeeRecord(pr, id, kMasterRecord)};
    EmployeeDeductionMarks marks{ReadEmployeeRecord(pr, id, kDeductionMarksRecord)};
    EmployeeAmounts amounts{ReadEmployeeRecord(pr, id, kAmountsRecord)};
    employees.push_back(MediaEmployee{std::move(master), std::move(amounts), std::move(marks)});
  }
  // Tested before the build step, whose empty result would otherwise be reported as an amount that
  // does not fit.
  if (employees.empty()) {
    ShowPRMessage(pr, std::string(kNoEligible));
    finish(false);
    return;
  }
  MediaFieldError error;
  // An empty result means an amount was refused; an error without an employee number refers to the
  // totals.
  const std::vector<std::string> records = plan.build(pr, employees, &error);
  if (records.empty()) {
    ShowPRMessage(pr, (error.employee.empty() ? "The totals" : "Employee " + error.employee) + ": the " + error.field +
                          " (" + std::to_string(error.cents) + " cents) does not fit the W-2 file.");
    finish(true);
    return;
  }
  if (!WriteRecords(pr, plan, run, records)) {
    // Left at a new diskette: what is there is not this run's file, and the
    // diskettes written so far hold only a part of it.
    finish(false);
    ShowPRMessage(pr, "The W-2 report is not complete: the diskettes written so far do not hold the whole file.");
    return;
  }
  // Keeps the finished output, closes it and brings back the company files.
  finish(false);
}

}  // namespace payroll
