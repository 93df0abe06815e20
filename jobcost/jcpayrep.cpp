/*
 * Lists the time cards one date at a time and checks them against the recorded hours. For a date,
 * a labor pass reads the cards by employee, marks each employee's totals record as verified or
 * not, and enters the cards that name equipment in the equipment index; the equipment pass then
 * reads that index, so it must come second. Both passes add to the same set of totals levels,
 * which are cleared as a section, date or range begins. A lock held through the run keeps a second
 * run from rebuilding the index at the same time.
 */
#include "jobcost/jcpayrep.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "jobcost/jcskel.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/print_using.h"
#include "runtime/record_fields.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib_control.h"
#include "shared/aplib_fields.h"
#include "shared/ccmodsm2.h"

namespace jobcost {

namespace {

namespace key = console::key;

constexpr ReportFileRow kFiles[] = {
    {1, 12, 25, "JCTIMTOT", "TIME CARD TOTALS FILE"},   {1, 12, 69, "JCTIMDET", "TIME CARD DETAIL FILE"},
    {2, 10, 69, "JCTIMDET", "TIME CARD DETAIL FILE"},   {1, 6, 53, "JCEMPMAS", "EMPLOYEE MASTER FILE"},
    {1, 4, 57, "JCEQUMAS", "EQUIPMENT MASTER FILE"},    {1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"},
    {1, 14, 50, "JCJOBTOT", "JOB TOTALS FILE"},
};
// The values are positions in kFiles. The detail file has two rows, one for each order it is read
// in: by card and by equipment.
enum Row { kTotalsRow, kCards, kByEquipment, kEmployees, kEquipmentRow, kJobs, kJobTotals };

// The lock group of the run's hold on the detail file.
constexpr int kRunLockGroup = 6;

constexpr const char* kMoney = "##########.##-";
constexpr const char* kRate = "#########.###-";
const char* const kHoursError = "ERROR   - DETAIL HOURS ENTERED DO NOT MATCH TOTAL HOURS";

enum Category { kAll = 0, kLabor = 1, kEquipmentUse = 2 };
enum Section { kNone, kLaborSection, kEquipmentSection };

// Keys are fixed width, so codes are cut or padded before they are joined or compared: "12" in 6
// places is "12" and four blanks.
std::string Fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}
std::string NonZero(const char* mask, double v) {
  return v == 0 ? std::string() : runtime::FormatUsing(mask, {v});
}
std::string Always(double v) { return runtime::FormatUsing(kMoney, {v}); }
// The date part of the detail file's keys: YYMMDD.
std::string DayKey(std::int16_t day) { return shared::DateKey(runtime::MKI(day)); }
// Sums of doubles seldom match exactly: 0.1 + 0.2 does not equal 0.3 until both are rounded to two
// places.
bool SameHours(double a, double b) { return RoundTo(a, 2) == RoundTo(b, 2); }

// hours and dollars are indexed by Category, slot 0 being the sum of the other two. `lines` counts
// printed lines and is raised separately from the amounts.
struct Level {
  std::array<double, 3> hours{}, dollars{};
  int lines = 0;
};

// Carries out the runs and keeps their totals between them. It holds references to the files and
// the report, so both must outlive it, and it owns the run's lock, which its destructor gives back
// at the latest.
class EditList {
 public:
  EditList(JCState& jc, ReportFiles& files, JcReport& r) : jc_(jc), rt_(jc.rt), files_(files), r_(r) {}
  ~EditList() { runtime::ReleaseLockGroup(rt_, kRunLockGroup); }

  // One run over the cards from `begin` to `end` (all without a range).
  // False when there was no card to list.
  bool Run(std::optional<std::int16_t> begin, std::optional<std::int16_t> end);
  // The report total of several ranged runs, printed when leaving.
  void ReportTotal();
  [[noreturn]] void Leave(std::int16_t key_code) {
    runtime::ReleaseLockGroup(rt_, kRunLockGroup);
    r_.Leave(key_code);
    throw ReportLeft{};
  }

  int runs_printed = 0;

 private:
  runtime::FileSlotEntry& SlotOf(int row) { return rt_.Files.slots[static_cast<std::size_t>(files_.Slot(row))]; }
  [[noreturn]] void Fail(std::int16_t status) {
    runtime::ReleaseLockGroup(rt_, kRunLockGroup);
    r_.Fail(status);
  }
  bool TakeRunLock();
  void ClearEquipmentIndex(std::optional<std::int16_t> begin, std::optional<std::int16_t> end);
  void LaborPass(const std::string& day, std::int16_t& status);
  void EquipmentPass(const std::string& day, std::int16_t date);
  void CloseEmployee(std::int16_t date);
  bool Verify(std::int16_t date, const std::string& code, double hours);
  bool EstimateMissing(const std::string& job, const std::string& phase, const std::string& cost);
  void Add(Category c, double hours, double dollars);
  void Clear(int level) { levels_[static_cast<std::size_t>(level)] = Level{}; }
  void Warning(const char* text);
  void Error(const char* text);
  std::vector<std::string> OwnHeading(Section s) const;
  void Head(Section s) {
    section_ = s;
    r_.Heading(OwnHeading(s));
  }
  void NeedLines(int lines) {
    if (r_.Needs(lines)) Head(section_);
  }
  void PrintAmounts(std::string l, int level, Category c) {
    PlaceAt(l, 105, Always(levels_[static_cast<std::size_t>(level)].hours[c]));
    PlaceAt(l, 119, Always(levels_[static_cast<std::size_t>(level)].dollars[c]));
    r_.Print(l);
  }
  void Rule(char c) {
    std::string l;
    PlaceAt(l, 105, std::string(13, c));
    PlaceAt(l, 119, std::string(13, c));
    r_.Print(l);
  }
  void GroupTotal(const std::string& label, bool verified);
  void SectionTotal(const char* name);
  void TotalsPage(int level, const std::string& label, bool counts);
  const Level& At(int level) const { return levels_[static_cast<std::size_t>(level)]; }

  JCState& jc_;
  runtime::RunTimeShareBlock& rt_;
  ReportFiles& files_;
  JcReport& r_;
  std::array<Level, 6> levels_{};  // 1 report, 2 range, 3 date, 4 section, 5 employee or equipment
  // Slot 0 is unused here and in levels_, so that the level numbers serve as indexes.
  std::array<int, 3> errors_{}, warnings_{};  // 1 report, 2 range
  Section section_ = kNone;
  std::string range_text_ = "DATE RANGE ALL TO END";

  // The employee (or "EQPT  " group) being listed in the LABOR pass.
  std::string employee_;
  bool employee_open_ = false;
  bool check_rate_ = false;
  double employee_hours_ = 0;
  bool equipment_used_ = false;
  bool equipment_only_failed_ = false;
  // The last job looked up, so that neighbouring cards of one job share a single read. Run empties
  // it for each date, and no padded code equals an empty string, so the first card looks its job
  // up.
  std::string job_, job_description_;
};

std::vector<std::string> EditList::OwnHeading(Section s) const {
  std::string first;
  PlaceAt(first, 1, s == kLaborSection ? "LABOR" : s == kEquipmentSection ? "EQUIPMENT" : "");
  // Centres the range text: at a width of 132 the 21 characters of DATE RANGE ALL TO END start at
  // (132 - 21) / 2 + 1 = 56.
  PlaceAt(first, (r_.width - static_cast<int>(range_text_.size())) / 2 + 1, range_text_);
  std::vector<std::string> h = {first, "", ""};
  if (s == kLaborSection) {
    h.push_back(
        "TIME CARD ------------EMPLOYEE/JOB-----------   EQPT  PHASE COST  SH- ----BASE----- HOURS ---COMPUTED-- "
        "------------- -------------");
    h.push_back(
        "  DATE     NUMBER          DESCRIPTION          CODE  CODE  CODE  IFT     RATE      TYPE       RATE         "
        "HOURS        EARNINGS");
    h.push_back(
        "--------  --------  -------------------------  ------  --  ------  -  -------------   -   ------------- "
        "------------- -------------");
  } else if (s == kEquipmentSection) {
    h.push_back(
        "TIME CARD -----------EQUIPMENT/JOB-----------   EMPL  PHASE COST                          ----HOURLY--- "
        "------------- -------------");
    h.push_back(
        "  DATE     NUMBER          DESCRIPTION          CODE  CODE  CODE                               RATE         "
        "HOURS        EXTENDED");
    h.push_back(
        "--------  --------  -------------------------  ------  --  ------                         ------------- "
        "------------- -------------");
  } else {
    const std::string rule = std::string(104, ' ') + "------------- -------------";
    h.push_back(rule);
    h.push_back(std::string(108, ' ') + "HOURS        DOLLARS");
    h.push_back(rule);
  }
  h.push_back("");
  return h;
}

// One call feeds the levels from report to group, each in the overall slot and in the category's,
// so passing kAll would add twice. Rounding after each addition keeps binary fractions from
// building up over many cards.
void EditList::Add(Category c, double hours, double dollars) {
  for (int l = 1; l <= 5; ++l) {
    Level& v = levels_[static_cast<std::size_t>(l)];
    for (const Category k : {kAll, c}) {
      v.hours[k] = RoundTo(v.hours[k] + hours, 2);
      v.dollars[k] = RoundTo(v.dollars[k] + dollars, 2);
    }
  }
}

void EditList::Warning(const char* text) {
  NeedLines(1);
  std::string l;
  PlaceAt(l, 21, text);
  r_.Print(l);
  ++warnings_[1];
  ++warnings_[2];
}

void EditList::Error(const char* text) {
  NeedLines(1);
  std::string l;
  PlaceAt(l, 21, text);
  r_.Print(l);
  ++errors_[1];
  ++errors_[2];
}

// The hold on the detail file: its control record locked for the run.
bool EditList::TakeRunLock() {
  runtime::FileSlotEntry& slot = SlotOf(kCards);
  rt_.Files.FileSlot = static_cast<std::int16_t>(files_.Slot(kCards));
  slot.SlotRecordPos = shared::ControlRecordPosition(runtime::RecordLengthQuery(rt_, slot.SlotHandle));
  // True means that the hold was obtained. The file slot and record position are set first because
  // the check is not given a record as an argument.
  return runtime::RecordInUseCheck(rt_, kRunLockGroup);
}

// The entries of key 2 of the run's dates go (every entry without a
// range); the LABOR passes make them again from the cards of those dates.
// The cards of other dates keep theirs, so that the index stays whole
// after a run over a range.
void EditList::ClearEquipmentIndex(std::optional<std::int16_t> begin, std::optional<std::int16_t> end) {
  const std::string last = end ? DayKey(*end) : std::string();
  for (;;) {
    // Each deletion is followed by a fresh search from the beginning date, so the loop stands on
    // the first entry left and needs no step forward. It ends at the first entry past the last
    // date or at the end of the index.
    const std::int16_t status = begin ? files_.Find(kByEquipment, DayKey(*begin)) : files_.First(kByEquipment);
    if (status == runtime::kStartOfIndex || status == runtime::kEndOfIndex) return;
    if (end && files_.LastKey(kByEquipment).substr(0, 6) > last) return;
    runtime::CurrentKeyDelete(rt_);
    if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
  }
}

// Whether row r holds `wanted` exactly.
bool Holds(ReportFiles& files, int r, const std::string& wanted) {
  const std::int16_t status = files.Find(r, wanted);
  // A search can land on the next higher key, so the found key is compared as well. Just the
  // length of `wanted` counts, which lets a shorter key match on its leading part.
  return (status == 0 || status == runtime::kNotExact) && files.LastKey(r).substr(0, wanted.size()) == wanted;
}

// The key is job, phase and cost code padded to 6 + 2 + 6 = 14 characters; an unpadded part would
// shift the rest.
bool EditList::EstimateMissing(const std::string& job, const std::string& phase, const std::string& cost) {
  return !Holds(files_, kJobTotals, Fit(job, 6) + Fit(phase, 2) + Fit(cost, 6));
}

// The totals record of the date and code: added with no hours when
// missing, its mark set to "V" when its hours agree with the cards and
// written back under the record's lock.
bool EditList::Verify(std::int16_t date, const std::string& code, double hours) {
  const std::string wanted = DayKey(date) + Fit(code, 6);
  const std::string title = runtime::TrimRight(SlotOf(kTotalsRow).SlotTitle);
  runtime::FileSlotEntry& slot = SlotOf(kTotalsRow);
  std::int32_t position = 0;
  if (Holds(files_, kTotalsRow, wanted)) {
    position = files_.LastPosition(kTotalsRow);
  } else {
    TimeTotal fresh;
    fresh.Date = date;
    fresh.Employee = Fit(code, 6);
    rt_.Files.FileSlot = static_cast<std::int16_t>(files_.Slot(kTotalsRow));
    slot.SlotKeyNumber = 1;
    slot.SlotKey = wanted;
    slot.SlotRecord = EncodeTimeTotal(fresh);
    runtime::RecordAdd(rt_);
    const std::int16_t status = rt_.StatusWord;
    // This status still counts as added: the user is warned and the work goes on, with the new
    // record's position taken below.
    if (status == runtime::kStartOfIndex) {
      ShowTextMessage(jc_, "WARNING - APPROACHING END OF " + title);
    } else if (status == keyfile::Code(keyfile::Status::kDiskFull)) {
      // With no room for the record the group counts as unverified. The status is cleared so that
      // the list can continue.
      ShowTextMessage(jc_, "*** " + title + " IS FULL - NO ADDITIONS ***");
      rt_.StatusWord = 0;
      return false;
    } else if (status != 0) {
      Fail(status);
    }
    position = slot.SlotRecordPos;
  }
  // A record held elsewhere is reported and left as it is, and the group counts as not verified.
  if (runtime::RecordLockRequest(rt_, slot.SlotHandle, position) != 0) {
    ShowTextMessage(jc_, title + " record " + wanted + rt_.InUseText);
    rt_.StatusWord = 0;
    return false;
  }
  // Read again under the lock: the record as it is now.
  std::string record;
  runtime::RecordReadAt(rt_, slot.SlotHandle, position, runtime::RecordLengthQuery(rt_, slot.SlotHandle), record);
  if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
  TimeTotal total = DecodeTimeTotal(record);
  // Both hours fields must agree with the cards: 40 and 40 against cards of 40 give V, 40 and 38
  // do not. A record just added has no hours, so it agrees only with cards that sum to 0.
  const bool verified = SameHours(total.Hours1, hours) && SameHours(total.Hours2, hours);
  total.Mark = verified ? 'V' : ' ';
  rt_.Files.FileSlot = static_cast<std::int16_t>(files_.Slot(kTotalsRow));
  slot.SlotRecord = EncodeTimeTotal(total);
  slot.SlotRecordPos = position;
  runtime::RecordRewrite(rt_);
  if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
  return verified;
}

void EditList::GroupTotal(const std::string& label, bool verified) {
  // Four lines cover the rule, the total, a possible error and the blank, so that they stay on one
  // page.
  NeedLines(4);
  Rule('-');
  std::string l;
  PlaceAt(l, 21, label);
  PrintAmounts(l, 5, kAll);
  if (!verified) Error(kHoursError);
  r_.Blank();
}

void EditList::SectionTotal(const char* name) {
  if (At(4).lines == 0) return;
  NeedLines(3);
  Rule('=');
  std::string l;
  PlaceAt(l, 21, std::string(name) + " TOTAL");
  PrintAmounts(l, 4, kAll);
  r_.Blank();
}

// A totals page of `level`: its LABOR and EQUIPMENT lines, then the total.
void EditList::TotalsPage(int level, const std::string& label, bool counts) {
  Head(kNone);
  std::string l;
  PlaceAt(l, 21, "LABOR");
  PrintAmounts(l, level, kLabor);
  l.clear();
  PlaceAt(l, 21, "EQUIPMENT");
  PrintAmounts(l, level, kEquipmentUse);
  Rule('=');
  l.clear();
  PlaceAt(l, 21, label);
  // Error and warning counts exist for levels 1 and 2, so a date page, level 3, must pass false.
  if (counts) {
    const auto count = [](int n) { return runtime::FormatUsing("#####", {static_cast<double>(n)}); };
    PlaceAt(l, 38, "ERRORS:");
    PlaceAt(l, 46, count(errors_[static_cast<std::size_t>(level)]));
    PlaceAt(l, 56, "WARNINGS:");
    PlaceAt(l, 66, count(warnings_[static_cast<std::size_t>(level)]));
  }
  PrintAmounts(l, level, kAll);
  r_.Blank();
}

// An employee, or the "EQPT  " group, ends in the LABOR pass.
void EditList::CloseEmployee(std::int16_t date) {
  employee_open_ = false;
  const bool verified = Verify(date, employee_, employee_hours_);
  if (employee_ == kEquipmentOnly) {
    // Equipment-only entries are listed and counted in the EQUIPMENT pass
    // alone: their amounts come out of the LABOR totals again.
    equipment_only_failed_ = !verified;
    const Level five = At(5);
    // Level 5 is left as it is; LaborPass clears it when the next group starts. If the date stood
    // at 43 hours with 3 of them equipment-only, it goes back to 40.
    for (int l = 1; l <= 4; ++l) {
      Level& v = levels_[static_cast<std::size_t>(l)];
      for (const Category k : {kAll, kLabor}) {
        v.hours[k] = RoundTo(v.hours[k] - five.hours[k], 2);
        v.dollars[k] = RoundTo(v.dollars[k] - five.dollars[k], 2);
      }
    }
    return;
  }
  if (At(5).lines > 0) GroupTotal("EMPLOYEE " + employee_ + " TOTAL", verified);
}

// `status` comes in as the result of the search that found the day's first card and goes out as
// that of the step past its last, so the caller goes on from there.
void EditList::LaborPass(const std::string& day, std::int16_t& status) {
  std::int16_t date = 0;
  while ((status == 0 || status == runtime::kNotExact) && files_.LastKey(kCards).substr(0, 6) == day) {
    const std::int32_t position = files_.LastPosition(kCards);
    const TimeDetail card = DecodeTimeDetail(files_.Read(kCards));
    date = card.Date;
    const std::string code = Fit(card.Employee, 6);
    // Cards of one employee must lie together in the file order; an employee who came up twice
    // would be verified twice, each time with part of the hours.
    if (!employee_open_ || code != employee_) {
      if (employee_open_) CloseEmployee(date);
      employee_ = code;
      employee_open_ = true;
      employee_hours_ = 0;
      Clear(5);
      check_rate_ = false;
      if (code != kEquipmentOnly) {
        const Employee e = DecodeEmployee(files_.Lookup(kEmployees, LookupKind::kEmployee, code));
        check_rate_ = e.CheckEarnings == 'N';
        NeedLines(4);
        std::string l;
        PlaceAt(l, 1, runtime::DateToText(card.Date));
        PlaceAt(l, 11, code);
        PlaceAt(l, 21, Fit(e.Name, 25));
        r_.Print(l);
      }
    }
    if (!runtime::TrimBlanks(card.Equipment).empty()) {
      equipment_used_ = true;
      rt_.Files.FileSlot = static_cast<std::int16_t>(files_.Slot(kCards));
      // The entry's key is the date and the equipment code, 6 + 4 = 10 characters, and it points
      // at the card read above. ClearEquipmentIndex has removed the earlier entries of these
      // dates, so a rerun does not leave doubles.
      runtime::KeyEntryInsert(rt_, 2, day + Fit(card.Equipment, 4), position);
      if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
    }
    employee_hours_ += card.Hours;
    if (code != kEquipmentOnly) {
      if (Fit(card.Job, 6) != job_) {
        job_ = Fit(card.Job, 6);
        job_description_ = DecodeJob(files_.Lookup(kJobs, LookupKind::kJob, job_)).Description;
      }
      const bool missing = EstimateMissing(card.Job, card.Phase, card.CostCode);
      // Three lines hold the card and both warnings that can follow it.
      NeedLines(3);
      std::string l;
      PlaceAt(l, 13, job_);
      PlaceAt(l, 21, Fit(job_description_, 25));
      PlaceAt(l, 49, Fit(card.Equipment, 4));
      PlaceAt(l, 56, Fit(card.Phase, 2));
      PlaceAt(l, 60, Fit(card.CostCode, 6));
      PlaceAt(l, 68, std::string(1, card.Shift));
      PlaceAt(l, 71, NonZero(kRate, card.BaseRate));
      PlaceAt(l, 87, std::string(1, card.HoursType));
      PlaceAt(l, 91, NonZero(kRate, card.Rate));
      PlaceAt(l, 105, NonZero(kMoney, card.Hours));
      PlaceAt(l, 119, NonZero(kMoney, card.Earnings));
      r_.Print(l);
      ++levels_[5].lines;
      ++levels_[4].lines;
      // The cent of tolerance lets rounded earnings pass: 8 hours at 20 come to 160, so 160.02 is
      // warned about.
      if (check_rate_ && std::fabs(card.Earnings - SupportingRate(card, jc_.Options) * card.Hours) > 0.01) {
        Warning("WARNING - EARNINGS DO NOT MATCH SUPPORTING RATE, SHIFT OR HOURS TYPE");
      }
      if (missing) Warning("WARNING - ESTIMATE DOES NOT EXIST FOR THIS ENTRY");
    }
    // Equipment-only cards are added as labor too; CloseEmployee takes them out again.
    Add(kLabor, card.Hours, card.Earnings);
    if (r_.BreakCheck()) Leave(key::kF10);
    status = files_.Next(kCards);
  }
  // The loop closes a group when the next one starts, so the day's last group is closed here.
  if (employee_open_) CloseEmployee(date);
}

void EditList::EquipmentPass(const std::string& day, std::int16_t date) {
  Clear(4);
  Head(kEquipmentSection);
  // The equipment-only group was checked in the labor pass, where it prints nothing, so its error
  // appears here.
  if (equipment_only_failed_) {
    std::string l;
    PlaceAt(l, 31, "FOR EQUIPMENT ONLY TYPE TRANSACTIONS ('EQPT')");
    r_.Print(l);
    Error(kHoursError);
  }
  std::string equipment;
  bool open = false;
  Equipment e;
  std::int16_t status = files_.Find(kByEquipment, day);
  while ((status == 0 || status == runtime::kNotExact) && files_.LastKey(kByEquipment).substr(0, 6) == day) {
    const TimeDetail card = DecodeTimeDetail(files_.Read(kByEquipment));
    const std::string code = Fit(card.Equipment, 4);
    if (!open || code != equipment) {
      if (open && At(5).lines > 0) GroupTotal("EQUIPMENT " + equipment + " TOTAL", true);
      equipment = code;
      open = true;
      Clear(5);
      e = DecodeEquipment(files_.Lookup(kEquipmentRow, LookupKind::kEquipment, code));
      NeedLines(4);
      std::string l;
      PlaceAt(l, 1, runtime::DateToText(date));
      PlaceAt(l, 11, code);
      PlaceAt(l, 21, Fit(e.Description, 25));
      r_.Print(l);
    }
    // An equipment-only card brings its own phase, cost code, rate and amount. Any other card is
    // an employee's, so those come from the equipment record: 2.5 hours at 45.333 make 113.33.
    // Such a card's hours count in both sections.
    const bool only = Fit(card.Employee, 6) == kEquipmentOnly;
    const std::string phase = only ? card.Phase : e.Phase;
    const std::string cost = only ? card.CostCode : e.CostCode;
    const double rate = only ? card.Rate : e.HourlyRate;
    const double amount = only ? card.Earnings : RoundTo(e.HourlyRate * card.Hours, 2);
    if (Fit(card.Job, 6) != job_) {
      job_ = Fit(card.Job, 6);
      job_description_ = DecodeJob(files_.Lookup(kJobs, LookupKind::kJob, job_)).Description;
    }
    const bool missing = EstimateMissing(card.Job, phase, cost);
    NeedLines(3);
    std::string l;
    PlaceAt(l, 13, job_);
    PlaceAt(l, 21, Fit(job_description_, 25));
    PlaceAt(l, 48, Fit(card.Employee, 6));
    PlaceAt(l, 56, Fit(phase, 2));
    PlaceAt(l, 60, Fit(cost, 6));
    PlaceAt(l, 91, NonZero(kRate, rate));
    PlaceAt(l, 105, NonZero(kMoney, card.Hours));
    PlaceAt(l, 119, NonZero(kMoney, amount));
    r_.Print(l);
    ++levels_[5].lines;
    ++levels_[4].lines;
    if (missing) Warning("WARNING - ESTIMATE DOES NOT EXIST FOR THIS ENTRY");
    Add(kEquipmentUse, card.Hours, amount);
    if (r_.BreakCheck()) Leave(key::kF10);
    status = files_.Next(kByEquipment);
  }
  if (open && At(5).lines > 0) GroupTotal("EQUIPMENT " + equipment + " TOTAL", true);
  SectionTotal("EQUIPMENT");
}

bool EditList::Run(std::optional<std::int16_t> begin, std::optional<std::int16_t> end) {
  // Both dates must be given or neither, because `end` is read whenever `begin` is set.
  range_text_ = begin ? "DATE RANGE " + runtime::DateToText(*begin) + " TO " + runtime::DateToText(*end)
                      : "DATE RANGE ALL TO END";
  // The hold comes before anything is deleted or counted; a run refused here has not touched the
  // index.
  if (!TakeRunLock()) {
    ShowTextMessage(jc_, "The time card edit list is being run at another terminal. Please run it again when "
                         "that run has ended.");
    Leave(rt_.InputKeyCode == 0 ? static_cast<std::int16_t>(key::kF10) : rt_.InputKeyCode);
  }
  ClearEquipmentIndex(begin, end);
  // Level 1 is not cleared, because it adds up over several ranges for the report total.
  Clear(2);
  errors_[2] = warnings_[2] = 0;
  const std::string last = end ? DayKey(*end) : std::string();
  std::int16_t status = begin ? files_.Find(kCards, DayKey(*begin)) : files_.First(kCards);
  int dates = 0;
  while (status == 0 || status == runtime::kNotExact) {
    const std::string day = files_.LastKey(kCards).substr(0, 6);
    if (end && day > last) break;
    // This read does not move on, so LaborPass starts with the same card.
    const std::int16_t date = DecodeTimeDetail(files_.Read(kCards)).Date;
    ++dates;
    Clear(3);
    Clear(4);
    equipment_used_ = false;
    equipment_only_failed_ = false;
    employee_open_ = false;
    job_.clear();
    Head(kLaborSection);
    // Moves the card file on to the next date, which is why this loop has no step of its own.
    LaborPass(day, status);
    if (equipment_used_) {
      SectionTotal("LABOR");
      EquipmentPass(day, date);
    }
    TotalsPage(3, "TIME CARD DATE " + runtime::DateToText(date) + " TOTAL", false);
  }
  // Given back before the range total and the prompts, so another terminal can run the list while
  // this user decides on the next dates.
  runtime::ReleaseLockGroup(rt_, kRunLockGroup);
  if (dates == 0) {
    ShowNumberedMessage(jc_, "731");
    return false;
  }
  if (dates > 1) TotalsPage(2, "RANGE TOTAL", true);
  ++runs_printed;
  return true;
}

void EditList::ReportTotal() {
  // One run is already covered by its own pages, so a report total needs at least two.
  if (runs_printed > 1) TotalsPage(1, "REPORT TOTAL", true);
}

enum class Step { kAskRange, kBegin, kEnd, kPrint };

}  // namespace

// The shift differential goes on first and the hours type factor multiplies the result. From a
// base of 20, a differential of 1.50 as an amount ('A') and a factor of 1.5 give 21.5 x 1.5 =
// 32.25; a differential of 10 percent ('P') gives 22 x 1.5 = 33. Other shifts and types leave the
// rate as it is.
double SupportingRate(const TimeDetail& card, const JcOptions& options) {
  double rate = card.BaseRate;
  const auto differential = [&](double amount) {
    if (options.ShiftKind == 'A') rate += amount;
    if (options.ShiftKind == 'P') rate *= (amount + 100) / 100;
  };
  if (card.Shift == '2') differential(options.Shift2Differential);
  if (card.Shift == '3') differential(options.Shift3Differential);
  if (card.HoursType == '1') rate *= options.HoursType1Factor;
  if (card.HoursType == '2') rate *= options.HoursType2Factor;
  return rate;
}

void TimeCardEditList(JCState& jc) {
  RunReport([&] {
    runtime::RunTimeShareBlock& rt = jc.rt;
    // The list writes the job-cost files: a utility that holds job cost to
    // itself keeps it out.
    shared::EnterModuleShared(rt, [&](runtime::RunTimeShareBlock&) { ProgramSwitchJC(jc); }, jc.JCPath, "JC");
    ReportFiles files(jc);
    if (!files.Open(kFiles)) return;
    JcReport r(jc, "TIME CARD EDIT LIST", "DATE", 6);
    if (!r.SetUpOutput()) {
      rt.StatusWord = 0;
      ProgramSwitchJC(jc);
      return;
    }
    SetKeyBarMenu(jc);
    // Declared after the files and the report, so it is destroyed first and gives back its lock
    // while they still exist.
    EditList list(jc, files, r);
    char ranged = 'N';
    // Both dates start as the run date, or as no date when its text cannot be read.
    std::int16_t begin = runtime::DateFromText(jc.RunDate).value_or(kNoDate);
    std::int16_t end = begin;
    const auto leave = [&](std::int16_t key_code) {
      list.ReportTotal();
      list.Leave(key_code);
    };
    Step step = Step::kAskRange;
    for (;;) {
      switch (step) {
        case Step::kAskRange: {
          r.prompt_row = 5;
          runtime::ShowScript(rt, "[C]<>");
          if (r.OneLetter("DATE RANGE (Y/N): ", true, ranged, "YN", "511") == Answer::kLeave) leave(rt.InputKeyCode);
          step = ranged == 'Y' ? Step::kBegin : Step::kPrint;
          break;
        }
        case Step::kBegin:
        case Step::kEnd: {
          const bool is_begin = step == Step::kBegin;
          const int row = is_begin ? 7 : 8;
          rt.ScreenScriptVar.fill("");
          rt.ScreenScriptVar[0] = CursorScript(row, 1) + "[K][L]" +
                                  (is_begin ? "BEGINNING DATE..: " : "ENDING DATE.....: ") + "[H]<D000008" +
                                  (is_begin ? "512" : "513") + ">";
          rt.ScreenOption = 0;
          rt.FieldValue = is_begin ? begin : end;
          runtime::InputDateNumberField(rt);
          if (rt.InputKeyCode >= 3 && rt.InputKeyCode <= 9) r.InputFailure();
          if (rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10) leave(rt.InputKeyCode);
          if (rt.InputKeyCode == key::kEscape) {
            step = is_begin ? Step::kAskRange : Step::kBegin;
            break;
          }
          if (rt.InputKeyCode != 0) break;
          if (is_begin) {
            begin = rt.FieldValue;
            // The ending date follows the beginning date, so the next question offers a one-day
            // range.
            end = begin;
            step = Step::kEnd;
          } else if (rt.FieldValue < begin) {
            ShowNumberedMessage(jc, "513");
          } else {
            end = rt.FieldValue;
            step = Step::kPrint;
          }
          break;
        }
        case Step::kPrint: {
          r.ShowPrinting();
          runtime::ReportScreenView(rt);
          if (ranged == 'Y') {
            list.Run(begin, end);
            // A ranged run goes back for another range, whether or not it found cards; a full run
            // leaves once it has printed and asks again if there were none.
            step = Step::kBegin;
          } else {
            if (list.Run(std::nullopt, std::nullopt)) leave(key::kF10);
            step = Step::kAskRange;
          }
          break;
        }
      }
    }
  });
}

}  // namespace jobcost
