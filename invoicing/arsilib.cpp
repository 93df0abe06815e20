/*
 * Shared routines for the invoicing programs: keyed look-ups, yes/no questions, set-up checks,
 * rounding, due dates and the walk through an invoice's history. Most of them work on the SIState
 * passed in and its runtime block, whose current slot, operation, status and answer fields are
 * shared by the callers. The simple look-ups report through RecordFoundFlag, -1 for found and 0
 * for missing. Routines that visit another file in passing use KeepCurrentSlot to give the
 * caller's slot back.
 */
#include "invoicing/arsilib.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/record_bytes.h"
#include "runtime/report_output.h"
#include "runtime/screen_window.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace invoicing {

namespace {

// Shows `text` (or the numbered message `code`) with the press-Enter prompt.
void Tell(SIState& si, std::string_view code, std::string_view text = {}, std::string_view prompt = {}) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  // An empty prompt falls back to the standard Enter prompt of the runtime block.
  rt.MessagePrompt = prompt.empty() ? rt.EnterPrompt : std::string(prompt);
  runtime::ShowMessageBox(rt);
  // Cleared afterwards so that a later box with its own text does not pick up this number.
  rt.MessageCode.clear();
}

// The keyed look-up of the library: RecordFoundFlag from the result; the
// numbered message when missing and wanted.
void LookUp(SIState& si, int slot, std::string_view key, bool message, std::string_view code) {
  si.RecordFoundFlag = -1;
  std::string record;
  // Slot 0 is treated as a missing record, so callers need no separate test for a file that is not
  // there. The record text itself is not handed back.
  if (slot == 0 || shared::ReadRecordByKey(si.rt, slot, key, record) != 0) {
    si.RecordFoundFlag = 0;
    if (message) Tell(si, code);
  }
}

// The slot and operation of the caller, given back when a routine that
// moves through another slot ends.
class KeepCurrentSlot {
 public:
  explicit KeepCurrentSlot(runtime::RunTimeShareBlock& rt)
      : rt_(rt), slot_(rt.Files.FileSlot), op_(rt.Files.IsamOpCode) {}
  // Runs on early returns too. It restores just the slot number and the operation; the key and
  // position of the slot that was visited stay where the routine left them.
  ~KeepCurrentSlot() {
    rt_.Files.FileSlot = slot_;
    rt_.Files.IsamOpCode = op_;
  }
  KeepCurrentSlot(const KeepCurrentSlot&) = delete;
  KeepCurrentSlot& operator=(const KeepCurrentSlot&) = delete;

 private:
  runtime::RunTimeShareBlock& rt_;
  std::int16_t slot_;
  std::int16_t op_;
};

// Gives exactly length characters, cutting longer text and filling shorter text with blanks, as
// the fixed-width keys need: "AB" at 6 becomes "AB" and four blanks.
std::string Pad(std::string_view text, std::size_t length) {
  std::string s(text.substr(0, std::min(text.size(), length)));
  s.resize(length, ' ');
  return s;
}

bool IsLeap(int year) { return std::chrono::year(year).is_leap(); }

}  // namespace

// ---- Look-ups --------------------------------------------------------------------------

void ReadCustomer(SIState& si, bool message) {
  LookUp(si, si.slot.Customers, Pad(si.CurrentCustomerId, 6), message, "006");
}

void ReadCustomerLocked(SIState& si, bool message, int group, bool* in_use) {
  *in_use = false;
  ReadCustomer(si, message);
  // A missing customer is reported through RecordFoundFlag alone; in_use stays false and no lock
  // is tried.
  if (si.RecordFoundFlag == 0) return;
  // The in-use check works on the current slot, so the customer file is selected first. Its result
  // is inverted for in_use.
  si.rt.Files.FileSlot = static_cast<std::int16_t>(si.slot.Customers);
  *in_use = !runtime::RecordInUseCheck(si.rt, group);
}

void ReadShipTo(SIState& si, bool message) {
  // The key is twelve characters, customer then ship-to. Padding the customer keeps a short ID
  // from running into the ship-to part.
  LookUp(si, si.slot.ShipTo, Pad(si.CurrentCustomerId, 6) + Pad(si.CurrentShipToId, 6), message, "009");
}

void ReadDistribution(SIState& si) {
  LookUp(si, si.slot.Distribution, Pad(si.CurrentTransactionType, 2) + Pad(si.CurrentProductCode, 1), true, "008");
}

bool InvoiceOnFile(SIState& si, int slot, std::string_view number, std::string_view customer) {
  if (slot == 0) return false;
  const KeepCurrentSlot keep(si.rt);
  std::string record;
  if (shared::ReadRecordByKey(si.rt, slot, "C" + Pad(number, 6), record) != 0) return false;
  // The number alone is not enough: the record must also belong to the customer. Both sides are
  // padded to six, so trailing blanks make no difference.
  return Pad(runtime::RecordReader(record).Text(12, 6), 6) == Pad(customer, 6);
}

// ---- Questions -------------------------------------------------------------------------

void NotFoundAddQuestion(SIState& si, std::string_view word) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[W02M0102LB]" + std::string(word) + " NOT FOUND[RR] ADD (Y/N):[H]<Y001301029>";
  rt.ScreenOption = 0;
  // Starts at -1, which is yes. The routine returns nothing, so the caller reads the answer from
  // YesNoAnswer.
  rt.YesNoAnswer = -1;
  runtime::YesNoWindow(rt, "020306401065<>");
}

bool CustomerNotFoundAdd(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  std::int16_t opened = 0;
  runtime::PopupWindowOpen(rt, "010308261154<>", opened);
  runtime::ShowScript(rt, "[W01M0104HB]CUSTOMER NOT FOUND.<>");
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[W01M0204H]   ADD? (Y/N): <Y000001>";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = 0;
  runtime::InputYesNoField(rt);
  // Taken before the window closes. A key other than 0 or 13 counts as a refusal, even if the
  // answer field says yes.
  const bool special = rt.InputKeyCode != 0 && rt.InputKeyCode != 13;
  runtime::PopupWindowClose(rt, 1);
  return !special && rt.YesNoAnswer != 0;
}

bool LowerCaseIdCheck(SIState& si, std::string_view id) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.YesNoAnswer = 0;
  std::string upper(id);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for characters above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == id) return false;
  rt.YesNoAnswer = -1;
  Tell(si, "",
       "This Customer ID contains lower case letters.  This may cause problems in the Point of Sale program.",
       "03]Do you wish to re-enter the Customer ID? (Y/N): <Y000001>");
  // Key code 2 is turned into a no, so the ID is kept as typed. True therefore means that the user
  // wants to enter it again.
  if (rt.InputKeyCode == 2) rt.YesNoAnswer = 0;
  return rt.YesNoAnswer != 0;
}

// ---- Checks ------------------------------------------------------------------------------

std::string MissingSalesTaxText(int mask) {
  static constexpr const char* kNames[] = {"ST (State) ", "CO (County) ", "CI (City) "};
  std::vector<std::string> missing;
  // Bit 0 is ST, bit 1 CO and bit 2 CI, in the same order as the kinds in
  // CheckSalesTaxDistribution. A mask of 5 gives "ST (State) and CI (City) "; the names carry
  // their own trailing blank, so no other separator is added.
  for (int k = 0; k < 3; ++k) {
    if (mask & (1 << k)) missing.emplace_back(kNames[k]);
  }
  std::string list;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0 && i + 1 == missing.size()) list += "and ";
    list += missing[i];
  }
  return "The " + list + "tax codes have not been set up in the G/L Accounts Distribution File in A/R." +
         std::string(2, '\r') + "Use the Maintain G/L Accounts Dist File program on the A/R Maintenance Menu to add them.";
}

bool CheckSalesTaxDistribution(SIState& si) {
  static constexpr const char* kKinds[] = {"ST", "CO", "CI"};
  si.CurrentProductCode = " ";
  int mask = 0;
  for (int k = 0; k < 3; ++k) {
    std::string record;
    if (si.slot.Distribution == 0 ||
        shared::ReadRecordByKey(si.rt, si.slot.Distribution, std::string(kKinds[k]) + " ", record) != 0) {
      mask |= 1 << k;
      // The loop goes on after a missing kind so that one message can name all of them.
      continue;
    }
    // Accounts are stored only while nothing is missing: without CO, those of ST are set and those
    // of CI are not. Use SalesTaxAccounts only after a true result.
    if (mask == 0) {
      const Distribution d = DecodeDistribution(record);
      si.SalesTaxAccounts[static_cast<std::size_t>(k)] = {d.Account1, d.Account2};
    }
  }
  if (mask == 0) return true;
  Tell(si, "", MissingSalesTaxText(mask));
  return false;
}

bool CodeInList(std::string_view code, std::size_t width, std::string_view list) {
  // The list is a run of codes of equal width, and a length that does not divide evenly is
  // refused. Stepping by width keeps matches on code borders: "0203" at width 2 holds 02 and 03
  // but not 20.
  if (width == 0 || list.size() % width != 0) return false;
  for (std::size_t at = 0; at < list.size(); at += width) {
    if (list.substr(at, width) == code) return true;
  }
  return false;
}

bool MandatoryFilesCheck(SIState& si, std::array<bool, 10>& must_hold) {
  runtime::RunTimeShareBlock& rt = si.rt;
  bool ok = true;
  for (std::size_t i = 0; i < must_hold.size() && ok; ++i) {
    if (!must_hold[i]) continue;
    // Entry i stands for file slot i + 1, since slot numbers start at 1. The loop stops at the
    // first file that fails, so one message is shown at most.
    const int slot = static_cast<int>(i) + 1;
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotKeyNumber = 1;
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0) {
      runtime::ShowScript(rt, "[C]<>");
      Tell(si, "",
           rt.Files.slots[static_cast<std::size_t>(slot)].SlotTitle +
               " is empty.  You must set up this file before you can run this program.");
      ok = false;
    }
  }
  // The requests are used up by the call, whatever the result; a caller has to set them again
  // before the next check.
  must_hold.fill(false);
  return ok;
}

bool PageFullCheck(SIState& si, std::int16_t& line, int limit) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const int length = runtime::ReportPageLength(rt);
  const int full = rt.PrintDestination == "S" ? length : length - limit;
  if (line < full) return false;
  runtime::PageEject(rt, line);
  return true;
}

// ---- Numbers and dates ----------------------------------------------------------------------

double RoundTo(double x, std::int16_t n) {
  // The power goes through a 32-bit integer, which drops the fraction of the float result and
  // limits n to 9.
  const auto p = static_cast<double>(static_cast<std::int32_t>(std::pow(10.0F, static_cast<float>(n))));
  // Rounds halves away from zero by working on the absolute value: -2.5 at 0 places becomes -3. A
  // result of 0 is returned separately so that a small negative amount does not become minus zero.
  const double whole = std::floor(std::fabs(x) * p + 0.5);
  if (whole == 0) return 0.0;
  return (x < 0 ? -whole : whole) / p;
}

std::string ChargeRateText(float x) {
  // Written as a negation so that a value that is not a number also takes this branch.
  if (!(x > 0)) return "      0.00";
  // The digits after the second are cut, not rounded, so the small addition keeps a float just
  // below its value from losing a cent: 1.5 becomes 1.501 and is cut to 1.50.
  std::string text = runtime::NumberText(x + 0.001F);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    text = runtime::TrimRight(text) + ".00";
  } else {
    text = text.substr(0, point + 3);
    while (text.size() < point + 3) text += '0';
  }
  text = runtime::TrimBlanks(text);
  if (text.size() >= 10) return text.substr(text.size() - 10);
  return std::string(10 - text.size(), ' ') + text;
}

bool SetDayOfMonth(std::int16_t& date, int day, bool next) {
  if (date == kNoDate) return false;
  runtime::CivilDate d = runtime::DayNumberToCivil(date);
  // The month moves before the day is set, so the limits below apply to the new month. December
  // rolls over into January of the next year.
  if (next && ++d.month == 13) {
    d.month = 1;
    ++d.year;
  }
  // Day 0 keeps the day of the date: 31 January moved on one month becomes 28 February, or 29 in a
  // leap year.
  if (day != 0) d.day = day;
  // February holds 28 days, 29 in a leap year; a day kept from a longer
  // month ends at the new month's last.
  const unsigned last = static_cast<unsigned>(
      std::chrono::year_month_day_last(std::chrono::year(d.year) / std::chrono::month(static_cast<unsigned>(d.month)) /
                                       std::chrono::last)
          .day());
  if (d.month == 2 && day > 28) d.day = IsLeap(d.year) ? 29 : 28;
  if (static_cast<unsigned>(d.day) > last) d.day = static_cast<int>(last);
  // The result may not fit a day number. In that case the function returns false and date keeps
  // its old value.
  const std::optional<std::int16_t> moved = runtime::CivilToDayNumber(d);
  if (!moved) return false;
  date = *moved;
  return true;
}

bool TermsDates(std::int16_t base, const TermsDays& t, std::int16_t& first, std::int16_t& second) {
  const int d1 = t.first_day, d2 = t.second_day;
  // Days must lie between 0 and 30, a first day needs a second one, and a next-month flag needs
  // its day. Otherwise both dates are set to kNoDate.
  if (d1 > 30 || d1 < 0 || d2 > 30 || d2 < 0 || (d2 == 0 && d1 != 0) || (d1 == 0 && t.first_next) ||
      (d2 == 0 && t.second_next)) {
    first = second = kNoDate;
    return false;
  }
  first = base;
  // Tries the day in the base month first. With a base of 15 March, day 20 stays in March, while
  // day 10 is not after the base and moves to 10 April.
  if (d1 != 0) SetDayOfMonth(first, d1, false);
  if (t.first_next) {
    SetDayOfMonth(first, d1, true);
  } else if (d1 != 0 && base >= first) {
    SetDayOfMonth(first, d1, true);
  }
  second = base;
  if (d2 != 0) SetDayOfMonth(second, d2, false);
  if (t.second_next) SetDayOfMonth(second, d2, true);
  if (d2 != 0) {
    // At most a year ahead: a date that cannot move on ends the search.
    for (int guard = 0; guard < 24 && first >= second; ++guard) {
      if (!SetDayOfMonth(second, d2, true)) break;
    }
  }
  return true;
}

// ---- The A/R history of an invoice ------------------------------------------------------------

double InvoiceHistory(SIState& si, InvoiceHistoryRecord& h) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // The results are cleared before the slot test, so a missing history file leaves zeros and not
  // the values of an earlier call.
  h.latest = h.other_count = h.c_count = h.current_count = h.forced_count = h.unforced_count = 0;
  h.c_amount = h.forced_amount = 0;
  h.first_key.clear();
  h.first_position = 0;
  si.RecordFoundFlag = 0;
  if (h.slot == 0) return 0.0;
  const KeepCurrentSlot keep(rt);
  const std::string prefix = Pad(h.customer_id, 6) + Pad(h.invoice_number, 6);
  const double generation = runtime::NumberValue(h.generation);
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(h.slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(h.slot);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = prefix;
  // Operation 1 looks for the twelve-character prefix. Full keys have 18 characters, so the usual
  // landing place is the next greater key, which positioned() accepts.
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  double total = 0;
  std::string last_key;
  std::int32_t last_position = 0;
  // Positioned: the exact key, a greater one, or the next of another value.
  auto positioned = [&rt] {
    return rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged || rt.StatusWord == runtime::kNotExact;
  };
  // Keys with the same customer and invoice stand together, so the first one with another prefix
  // ends the walk.
  while (positioned() && slot.SlotKey.size() == 18 && slot.SlotKey.compare(0, 12, prefix) == 0) {
    if (si.RecordFoundFlag == 0) {
      h.first_key = slot.SlotKey;
      h.first_position = slot.SlotRecordPos;
      si.RecordFoundFlag = -1;
    }
    // Noted before the read, so the return to the last key also works when that read fails.
    last_key = slot.SlotKey;
    last_position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) break;
    const ARTransaction t = DecodeARTransaction(slot.SlotRecord);
    // Each amount is rounded before it is added, which keeps fractions of a cent from building up
    // over many transactions.
    const double amount = RoundTo(t.Amount, 2);
    total += amount;
    h.latest = std::max(h.latest, t.Sequence);
    const std::string reference = runtime::TrimRight(t.Reference);
    if (reference == "~FORCED~") {
      ++h.forced_count;
      h.forced_amount += amount;
    } else if (reference == "~UNFORCED~") {
      ++h.unforced_count;
      // Both markers add to the same amount, so forced_amount is the net of the two while their
      // counts stay apart.
      h.forced_amount += amount;
    }
    if (t.Flag == 'C') {
      ++h.c_count;
      h.c_amount += amount;
    } else {
      ++h.other_count;
    }
    // Compared as numbers, so differences in padding or leading zeros do not matter: "01" equals
    // "1".
    if (runtime::NumberValue(t.Number) == generation) ++h.current_count;
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  if (!last_key.empty()) {
    // Back on the last transaction read, as a caller walking on expects.
    slot.SlotKey = last_key;
    slot.SlotRecordPos = last_position;
    rt.Files.IsamOpCode = 4;
    runtime::IsamOperation(rt);
  }
  // Clears the status that ended the walk, which would otherwise look like an error to the caller.
  rt.StatusWord = 0;
  h.c_amount = RoundTo(h.c_amount, 2);
  return RoundTo(total, 2);
}

// ---- For the program selections ------------------------------------------------------------

semaphore::Handle KeptHandle(SIState& si, semaphore::Handle value) {
  // The value -2 only asks for the kept handle; other values, including other negative ones,
  // replace it first.
  if (value != -2) si.KeptSemaphore = value;
  return si.KeptSemaphore;
}

std::vector<std::int16_t> BuildTaskTable(bool point_of_sale, bool import) {
  std::vector<std::int16_t> table;
  for (std::int16_t t = 1; t <= 6; ++t) table.push_back(t);
  for (std::int16_t t = 1; t <= 7; ++t) table.push_back(t);
  // Index 13, after the groups of six and seven. The place is filled even without import, so the
  // later entries keep their index.
  table.push_back(import ? 8 : 0);
  for (std::int16_t t = 1; t <= 8; ++t) table.push_back(t);
  table.push_back(point_of_sale ? 6 : -1);
  // Point of sale changes two of the 23 entries: the last becomes 6 instead of -1, and index 5,
  // the end of the first group, becomes 7 instead of 6.
  if (point_of_sale) table[5] = 7;
  return table;
}

}  // namespace invoicing
