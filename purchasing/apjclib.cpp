/*
 * Splits an invoice amount over job-cost lines in a screen window and applies the rules to what is
 * typed. DistributeToJobCost builds a Distribution, whose Run loop moves through numbered items;
 * an entered field goes to ValidateJobCostLine by itself, and the whole distribution goes there
 * before the accept question. The rules reach the master files through a lookup function, which
 * here wraps JobCostMasterExists. The window works on the caller's own amount and lines by
 * reference, so edits, padding and filled-in cost codes stay there even when the user abandons.
 */
#include "purchasing/apjclib.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/console/keys.h"
#include "purchasing/po_restart.h"
#include "purchasing/pocommon.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/aplib.h"
#include "shared/aplib_picklist.h"

namespace purchasing {

namespace {

namespace key = console::key;

using shared::FnRound2;

bool Blank(const std::string& s) { return runtime::TrimBlanks(s).empty(); }
// Rounding comes first, so 0.004 counts as nothing, while 0.01 and -0.01 both count as an amount.
bool AtLeastACent(double x) { return std::fabs(FnRound2(x)) >= 0.01; }

// A line with nothing on it: no code and no amount.
bool EmptyLine(const JobCostLines& l, int i) {
  const auto k = static_cast<std::size_t>(i);
  return Blank(l.jobs[k]) && Blank(l.phases[k]) && Blank(l.costs[k]) && !AtLeastACent(l.amounts[k]);
}

JobCostCheck Refuse(const char* code, int line, int field) { return {code, line, field}; }

// Tests one field and relies on the others having their own call: with a blank job the phase and
// cost cases pass, because the job case is the one that refuses a line with something else on it.
// Codes are padded to the key width before the lookup, 6 for job and cost and 2 for phase.
JobCostCheck CheckField(int field, JobCostLines& l, int i, bool interfaced, const JobCostMasterLookup& exists) {
  const auto k = static_cast<std::size_t>(i);
  const bool has_code = !Blank(l.jobs[k]) || !Blank(l.phases[k]) || !Blank(l.costs[k]);
  bool cost_codes = false;
  switch (field) {
    case jc_field::kJob:
      if (Blank(l.jobs[k])) {
        if (has_code || AtLeastACent(l.amounts[k])) return Refuse("081", i, jc_field::kJob);
        return {};
      }
      if (!exists(kJobMasterSlot, runtime::PaddedText(l.jobs[k], 6), cost_codes)) return Refuse("083", i, jc_field::kJob);
      return {};
    case jc_field::kPhase:
      if (Blank(l.jobs[k])) return {};
      if (!exists(kPhaseMasterSlot, runtime::PaddedText(l.phases[k], 2), cost_codes)) {
        return Refuse("084", i, jc_field::kPhase);
      }
      return {};
    case jc_field::kCost: {
      if (Blank(l.jobs[k])) return {};
      // The result is ignored because the phase case reports an unknown phase; the call is made
      // for cost_codes, which the next test needs.
      exists(kPhaseMasterSlot, runtime::PaddedText(l.phases[k], 2), cost_codes);
      // An interfaced but empty phase master leads here too: JobCostMasterExists then returns true
      // with the flag false, so whatever was typed is replaced by ALL.
      if (interfaced && !cost_codes) {
        // A phase not kept by cost code takes all of its costs under "ALL".
        l.costs[k] = runtime::PaddedText("ALL", 6);
        return {};
      }
      const bool all = runtime::TrimBlanks(l.costs[k]) == "ALL";
      if (interfaced && all) return Refuse("085", i, jc_field::kCost);
      if (!exists(kCostMasterSlot, runtime::PaddedText(l.costs[k], 6), cost_codes)) {
        return Refuse("085", i, jc_field::kCost);
      }
      return {};
    }
    case jc_field::kAmount:
      if (has_code && !AtLeastACent(l.amounts[k])) return Refuse("082", i, jc_field::kAmount);
      return {};
    default:
      return {};
  }
}

}  // namespace

double JobCostLines::Total() const {
  double total = 0;
  for (double a : amounts) total += a;
  return total;
}

void JobCostLines::Clear() {
  for (std::size_t k = 0; k < kJobCostLines; ++k) {
    jobs[k].clear();
    phases[k].clear();
    costs[k].clear();
    amounts[k] = 0;
  }
}

JobCostCheck ValidateJobCostLine(int field, JobCostLines& lines, int line, double to_distribute, bool interfaced,
                                 const JobCostMasterLookup& exists) {
  if (field != jc_field::kAll) return CheckField(field, lines, line, interfaced, exists);
  for (int i = 0; i < kJobCostLines; ++i) {
    if (EmptyLine(lines, i)) continue;
    // The order matters: the job comes before the phase and cost cases that look at it, and the
    // phase before the cost that depends on its flag. The first refusal ends the check.
    for (int f = jc_field::kJob; f <= jc_field::kAmount; ++f) {
      const JobCostCheck c = CheckField(f, lines, i, interfaced, exists);
      if (!c.valid()) return c;
    }
  }
  // Reached once no line was refused. 60.00 + 39.99 against 100.00 gives 99.99 and code 015,
  // placed on the first line's amount because the total belongs to no single line.
  if (FnRound2(lines.Total()) != FnRound2(to_distribute)) return Refuse("015", 0, jc_field::kAmount);
  return {};
}

std::string CheckAmountToDistribute(double& to_distribute, double invoice_amount) {
  to_distribute = FnRound2(to_distribute);
  if (!AtLeastACent(to_distribute)) return "091";
  // These two tests also demand the invoice's sign: 10.00 is greater than an invoice of -50.00 and
  // -10.00 is less than one of 50.00, so both give 089, while -40.00 of -50.00 passes.
  if (to_distribute > 0 && to_distribute > FnRound2(invoice_amount)) return "089";
  if (to_distribute < 0 && to_distribute < FnRound2(invoice_amount)) return "089";
  return "";
}

bool JobCostMasterExists(POState& po, bool interfaced, const std::string& key, int slot, bool& has_cost_codes) {
  has_cost_codes = true;
  if (!interfaced) return true;
  runtime::RunTimeShareBlock& rt = po.rt;
  // False from here on unless a found record carries the Y, so an empty master and an unknown key
  // both report no cost codes.
  has_cost_codes = false;
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = 1;
  // A seek with an empty key lands on the first key if there is one, which tells an empty master
  // from one that lacks the wanted key.
  s.SlotKey.clear();
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  const bool any = rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged || rt.StatusWord == runtime::kNotExact;
  rt.StatusWord = 0;
  if (!any) return true;  // an empty master: the codes are not kept
  const std::optional<std::string> record = FindRecord(rt, slot, 1, key);
  rt.StatusWord = 0;
  if (!record) return false;
  // Position 28 counted from 1 is index 27, so the record needs at least 28 bytes before it is
  // read.
  has_cost_codes = record->size() >= 28 && (*record)[27] == 'Y';
  return true;
}

std::string PickJobCostCode(POState& po, int slot, int row) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const char* title = slot == kJobMasterSlot     ? "Select J/C Code"
                      : slot == kPhaseMasterSlot ? "Select J/C Phase Code"
                                                 : "Select J/C Cost Code";
  // Eight codes a page in a window under the line being typed (moved up
  // when that line is low), columns 40 to 70.
  const int top = std::min(row + 1, 11);
  // For row 5, top is 6 and the text becomes 06401570: row 6, column 40 to row 15, column 70. From
  // row 10 on top stays at 11, so the window ends at row 20 at the latest.
  char place[32];
  std::snprintf(place, sizeof place, "%02d40%02d70", top % 100, (top + 9) % 100);
  Slot(rt, slot);
  shared::KeyedPickRequest request;
  request.spec = std::string("04Y00031") + place + "01@@< " + title + " >";
  request.key_part_length = slot == kPhaseMasterSlot ? 2 : 6;
  request.rows = 8;
  std::int16_t result = 0;
  std::string chosen = shared::KeyedPickList(rt, request, result);
  rt.StatusWord = 0;
  return runtime::TrimBlanks(chosen);
}

namespace {

std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The lines' window: the amount to distribute, the four lines and their
// total.
class Distribution {
 public:
  Distribution(POState& po, bool interfaced, int row, double invoice_amount, double& to_distribute,
               JobCostLines& lines)
      : po_(po), rt_(po.rt), interfaced_(interfaced), row_(row), invoice_(invoice_amount), amount_(to_distribute),
        lines_(lines) {}

  std::int16_t Run(bool distributed) {
    ShowAll();
    const bool shown_only = distributed && AtLeastACent(lines_.Total());
    // Item 7 is the second line's cost code: (7 - 1) / 4 = 1 and (7 - 1) % 4 + 1 = 3. The fields
    // end at item 16, and a higher item means the accept question. Lines already distributed for a
    // cent or more start the cursor on the first job, with the amount shown but not asked for.
    int item = shown_only ? 1 : 0;  // 0 the amount to distribute, then line i field f at 1 + 4i + f - 1
    bool finished_lines = false;
    for (;;) {
      if (item == 0) {
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "<Q{!  80}" + Two(row_) + "3511505>", {&amount_});
        if (Abandoning()) return 2;
        const std::string code = CheckAmountToDistribute(amount_, invoice_);
        ShowAmount();
        if (!code.empty()) {
          ShowPOMessage(po_, "", code);
          continue;
        }
        if (Back()) continue;
        item = 1;
        continue;
      }
      if (item > 4 * kJobCostLines || rt_.InputKeyCode == key::kF10) {
        const std::int16_t answer = Accept();
        if (answer == 2) return 2;
        // F10 does not set finished_lines, so an earlier distribution accepted straight away gives
        // 0, and one walked through to its end gives -1.
        if (answer == -1) return shown_only && !finished_lines ? 0 : -1;
        item = answer;  // back into the lines
        finished_lines = false;
        continue;
      }
      const int line = (item - 1) / 4;
      const int field = (item - 1) % 4 + 1;
      const auto k = static_cast<std::size_t>(line);
      // Tested on the job field, so it happens on entering a line and not halfway through it. With
      // 60.00 and 40.00 on two lines of 100.00, the third job is not asked for.
      if (field == jc_field::kJob && EmptyLine(lines_, line) &&
          FnRound2(lines_.Total()) == FnRound2(amount_)) {
        item = 4 * kJobCostLines + 1;  // nothing more to distribute: the rest of the lines are passed
        finished_lines = true;
        continue;
      }
      // Offers the remainder as a starting value: with 60.00 of 100.00 already on the lines, the
      // field opens with 40.00.
      if (field == jc_field::kAmount && !AtLeastACent(lines_.amounts[k]) && lines_.Total() < amount_) {
        lines_.amounts[k] = FnRound2(amount_ - lines_.Total());
      }
      Input(line, field);
      if (Abandoning()) return 2;
      // kF1 + 1 is F2. The same item is asked again afterwards, so a picked code still goes
      // through the check when it is entered.
      if (rt_.InputKeyCode == key::kF1 + 1 && interfaced_ && field != jc_field::kAmount) {
        const int slot = field == jc_field::kJob ? kJobMasterSlot : field == jc_field::kPhase ? kPhaseMasterSlot
                                                                                              : kCostMasterSlot;
        const std::string chosen = PickJobCostCode(po_, slot, row_ + 2 + line);
        if (!chosen.empty()) Code(line, field) = chosen;
        ShowLines();
        continue;
      }
      // The field is not checked here, because Accept begins by checking the whole distribution.
      if (rt_.InputKeyCode == key::kF10) {
        item = 4 * kJobCostLines + 1;
        continue;
      }
      if (Back()) {
        item = item == 1 ? (shown_only ? 1 : 0) : item - 1;
        continue;
      }
      const JobCostCheck c = ValidateJobCostLine(field, lines_, line, amount_, interfaced_, Lookup());
      ShowLines();
      if (!c.valid()) {
        ShowPOMessage(po_, "", c.code);
        item = 1 + 4 * c.line + c.field - 1;
        continue;
      }
      ++item;
      if (item > 4 * kJobCostLines) finished_lines = true;  // the question checks the whole distribution
    }
  }

 private:
  JobCostMasterLookup Lookup() {
    return [this](int slot, const std::string& k, bool& flag) {
      return JobCostMasterExists(po_, interfaced_, k, slot, flag);
    };
  }

  bool Abandoning() const { return rt_.InputKeyCode == key::kF1 + 7 || rt_.InputKeyCode == key::kEscape; }
  bool Back() const { return rt_.InputKeyCode == key::kUp || rt_.InputKeyCode == key::kShiftTab; }

  std::string& Code(int line, int field) {
    const auto k = static_cast<std::size_t>(line);
    return field == jc_field::kJob ? lines_.jobs[k] : field == jc_field::kPhase ? lines_.phases[k] : lines_.costs[k];
  }

  // The whole distribution; a refusal shows its message and puts the cursor
  // on the field it names (`refused_at_`).
  bool CheckAll() {
    const JobCostCheck c = ValidateJobCostLine(jc_field::kAll, lines_, 0, amount_, interfaced_, Lookup());
    ShowLines();
    if (c.valid()) return true;
    ShowPOMessage(po_, "", c.code);
    refused_at_ = 1 + 4 * c.line + c.field - 1;
    return false;
  }

  // "Accept (Y/N):": -1 yes; 2 abandoned; otherwise the item to go back to.
  std::int16_t Accept() {
    if (!CheckAll()) {
      // An F10 that led here would still be in InputKeyCode, and Run tests for it before it looks
      // at the item, so the next pass would come straight back.
      rt_.InputKeyCode = 0;
      return static_cast<std::int16_t>(refused_at_);
    }
    std::string answer = "Y";
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[M2001L]Accept (Y/N):<Y{  8}201501000>", {&answer});
      const std::int16_t k = rt_.InputKeyCode;
      runtime::ShowScript(rt_, "[M2001K]<>");
      if (k == key::kF1 + 7 || k == key::kEscape || k == key::kShiftTab || k == key::kUp) return 2;
      if (k != 0) continue;
      if (answer == "Y") return -1;
      if (answer == "N") {
        rt_.InputKeyCode = 0;
        return 1;
      }
    }
  }

  void Input(int line, int field) {
    const auto k = static_cast<std::size_t>(line);
    const std::string row = Two(row_ + 2 + line);
    // The 2 is in the mask only with the interface, which matches Run acting on F2 only in that
    // case.
    const std::string codes = interfaced_ ? "{!2 80}" : "{!  80}";
    rt_.FieldCursor = 0;
    switch (field) {
      case jc_field::kJob:
        runtime::FieldListInput(rt_, "<C" + codes + row + "1806500>", {&lines_.jobs[k]});
        break;
      case jc_field::kPhase:
        runtime::FieldListInput(rt_, "<C" + codes + row + "3302501>", {&lines_.phases[k]});
        break;
      case jc_field::kCost:
        runtime::FieldListInput(rt_, "<C" + codes + row + "4406502>", {&lines_.costs[k]});
        break;
      default:
        runtime::FieldListInput(rt_, "<Q{!  80}" + row + "5511503>", {&lines_.amounts[k]});
    }
  }

  void ShowAmount() { runtime::FieldListInput(rt_, "[H]<Q" + Two(row_) + "3511!", {&amount_}); }

  void ShowLines() {
    for (int i = 0; i < kJobCostLines; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const std::string row = Two(row_ + 2 + i);
      // Padding in place gives the caller full-width codes as well. Blank trims, so a padded empty
      // code still counts as empty.
      lines_.jobs[k] = runtime::PaddedText(lines_.jobs[k], 6);
      lines_.phases[k] = runtime::PaddedText(lines_.phases[k], 2);
      lines_.costs[k] = runtime::PaddedText(lines_.costs[k], 6);
      runtime::FieldListInput(rt_, "[H]<C" + row + "1806C" + row + "3302C" + row + "4406Q" + row + "5511!",
                              {&lines_.jobs[k], &lines_.phases[k], &lines_.costs[k], &lines_.amounts[k]});
    }
    double total = lines_.Total();
    runtime::FieldListInput(rt_, "[H]<Q" + Two(row_ + 6) + "5511!", {&total});
  }

  void ShowAll() {
    // The window takes seven rows: row_ for the amount, the next for the headings, row_ + 2 to
    // row_ + 5 for the lines and row_ + 6 for the total.
    for (int r = row_; r <= row_ + 6; ++r) runtime::ShowScript(rt_, "[M" + Two(r) + "01K]<>");
    runtime::ShowScript(rt_, "[M" + Two(row_) + "01]Amount To Distribute To Job Cost: [M" + Two(row_ + 1) +
                                 "01][S15]Job Number   Phase Code   Cost Code     Amount[R][M" + Two(row_ + 6) +
                                 "52]===============<>");
    ShowAmount();
    ShowLines();
  }

  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  bool interfaced_;
  int row_;
  double invoice_;
  double& amount_;
  JobCostLines& lines_;
  int refused_at_ = 1;
};

}  // namespace

std::int16_t DistributeToJobCost(POState& po, bool interfaced, int first_row, double invoice_amount,
                                 double& to_distribute, JobCostLines& lines, bool distributed) {
  Distribution d(po, interfaced, first_row, invoice_amount, to_distribute, lines);
  return d.Run(distributed);
}

}  // namespace purchasing
