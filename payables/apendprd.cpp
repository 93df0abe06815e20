/*
 * Runs the dialogue that closes an accounts payable period and starts the building of the next
 * file generation. CloseTask gets exclusive use of the module, turns the close down while checks
 * or a payment selection are pending, and looks for the journal of a close that was stopped.
 * SettleTarget then fixes the directory, PlanClose derives the new names from it, and the year-end
 * answers complete the CloseRun that BuildNextGeneration works from. The journal is written just
 * before the build and dropped after it succeeds, so its presence tells the next run that a close
 * was begun.
 */
#include "payables/apendprd.h"

#include <cmath>
#include <optional>

#include "payables/ap_records.h"
#include "payables/ap_restart.h"
#include "payables/ccmodsem.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_prompts.h"

namespace payables {

namespace {

namespace key = console::key;
// Passed to both the free-space and the file-size call, so that the two figures can be compared.
constexpr std::int32_t kSpaceBlock = 4096;

bool MenuKey(int k) { return k == key::kF10 || k == key::kShiftF10; }

// Leaving the task with F10: the module entered shared again, then the menu.
void LeaveWithF10(APState& ap) {
  ap.rt.InputKeyCode = key::kF10;
  EnterModuleSharedAP(ap, ap.APDataPath, "AP");
  ProgramSwitchAP(ap);
}

// True when the first key-1 entry of `slot` exists.
bool HasRecord(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number = 1) {
  // An empty key with operation 0 asks for the first entry of the index. The slot stays positioned
  // there, and HasActiveChecks starts its walk from that place.
  runtime::FileSlotEntry& s = Select(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey.clear();
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  if (rt.StatusWord > runtime::kNotExact) shared::ErrorReport(rt);
  // An inexact match still counts as a record; a status from kStartOfIndex up means there is none.
  return rt.StatusWord < runtime::kStartOfIndex;
}

// Checks printed and not updated: a check-file record still "A".
bool HasActiveChecks(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  bool at = HasRecord(rt, kCheckSlot);
  while (at) {
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) shared::ErrorReport(rt);
    if (shared::GetField(ap.fields, 7, shared::dtl::kStatus, rt.Files.slots[kCheckSlot].SlotRecord) == "A") {
      return true;
    }
    // Operation 2 steps to the next entry; the walk ends when the index has no more.
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
    if (rt.StatusWord > runtime::kNotExact) shared::ErrorReport(rt);
    at = rt.StatusWord < runtime::kStartOfIndex;
  }
  return false;
}

// kLeft means that the shared entry and the menu call are already done, so the caller must only
// return.
enum class Outcome { kGoOn, kLeft };

// The disk-space test and, when space is short, the new directory.
Outcome SettleTarget(APState& ap, CloseRun& run) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  std::string slots;
  // The slot numbers go in as the character values 3 to 10, not as digits.
  for (char slot = 3; slot <= 10; ++slot) slots.push_back(slot);
  for (;;) {
    const std::int32_t free = shared::DiskFreeSpace(rt, run.target, kSpaceBlock);
    // Half as much again as the present files is asked for: files of 2,000 need 3,000 free.
    const double need = std::round(static_cast<double>(shared::DataFileSpace(rt, slots, kSpaceBlock)) * 1.5);
    // A negative free figure skips the test and lets the close go on.
    if (free < 0 || need <= free) return Outcome::kGoOn;
    if (!MessageBoxYes(rt, "052", "", rt.YesNoPrompt)) {
      MessageBoxYes(rt, "052", "", rt.YesNoPrompt);
      LeaveWithF10(ap);
      return Outcome::kLeft;
    }
    // Asks until a directory is settled. The break then returns to the outer loop, which tests the
    // space again for the new target.
    for (;;) {
      shared::ShowText(rt, 3, 1, "[KL]Current A/P subdirectory path:[H] " + ap.APDataPath);
      std::string answer = ap.APDataPath;
      const std::string label = "New A/P subdirectory path: ";
      rt.FieldNumber = 1;
      rt.InputKeyCode = 0;
      // The label has 27 characters, so the first computed number is 28, one past its end; the
      // second is the length of the current path.
      runtime::FieldListInput(rt,
                              "{  0*0}[M0501ZL]" + label + "<C00" + runtime::ZeroPad(static_cast<std::int16_t>(1 + label.size()), 2) +
                                  runtime::ZeroPad(static_cast<std::int16_t>(ap.APDataPath.size()), 2) + "000>",
                              {&answer});
      if (MenuKey(rt.LastKey)) {
        LeaveWithF10(ap);
        return Outcome::kLeft;
      }
      std::string typed = runtime::TrimRight(answer);
      // File names are appended directly to the target, so it must end in a backslash. The limit
      // of 30 below includes it: 30 characters typed without one become 31 and are refused.
      if (!typed.empty() && typed.back() != '\\') typed += "\\";
      const std::int16_t status = runtime::DirectoryTest(rt, typed);
      if (status == 0 && typed.size() <= 30) {
        run.target = typed;
        break;
      }
      if (status == 2 || typed.size() > 30) {
        ShowAPMessage(ap, "", "053");
        continue;
      }
      // Other statuses offer to create the directory. Declining, or leaving with a back key, asks
      // for the path again.
      if (MessageBoxYes(rt, "054", "", "01KH]Do you wish to create it at this time?<Y004101>") && !BackKey(rt.LastKey)) {
        if (runtime::DirectoryCreate(rt, typed) == 0) {
          run.target = typed;
          break;
        }
        ShowAPMessage(ap, "", "055");
      }
    }
  }
}

}  // namespace

std::string NextGenerationCode(std::string_view generation) {
  const int g = static_cast<int>(runtime::NumberValue(generation)) + 1;
  // 99 is followed by 00 and not 01, so 00 is a generation like the others.
  return runtime::ZeroPad(static_cast<std::int16_t>(g > 99 ? 0 : g), 2);
}

std::string NextPeriod(std::string_view period, int gl_periods) {
  int p = static_cast<int>(runtime::NumberValue(period)) + 1;
  // With 12 periods, 12 gives 13 and goes back to 01; with 13 periods it stays 13.
  if (p > gl_periods) p = 1;
  return runtime::ZeroPad(static_cast<std::int16_t>(p), 2);
}

std::string NextGenerationName(std::string_view old_name, std::string_view data_path, std::string_view target,
                               std::string_view next) {
  // The path is cut off by its length, without comparing it; the minimum keeps substr from
  // throwing when the name is shorter. With path "C:\AP\" and next "02", "C:\AP\AP01X.DAT" leaves
  // "AP01X.DAT", which becomes "AP02X.DAT" behind the target.
  std::string tail(old_name.substr(std::min(data_path.size(), old_name.size())));
  if (tail.size() >= 4) tail.replace(2, 2, next);
  return std::string(target) + tail;
}

// Needs the final run.target, so it must follow SettleTarget. Elements 0 to 2 of the name arrays
// are not filled.
void PlanClose(APState& ap, CloseRun& run) {
  run.next_generation = NextGenerationCode(ap.GenerationCode);
  run.next_period = NextPeriod(ap.CurrentPeriod, ap.GLPeriods);
  for (int slot = 3; slot <= 10; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    run.old_names[i] = ap.rt.Files.slots[i].SlotFileName;
    run.new_names[i] = NextGenerationName(run.old_names[i], ap.APDataPath, run.target, run.next_generation);
  }
}

namespace {

constexpr int kCloseJournalFile = 213;  // the language file number the journal is held under
// The journal text with a two-digit generation takes 16 characters, so it fits.
constexpr std::size_t kCloseJournalSize = 64;

// The close's journal lies in the AP data directory under a name without the
// generation, so that the close finds it before and after the switch.
std::string CloseJournalName(const APState& ap) { return ap.APDataPath + "APCLOSE.J" + ap.CompanyCode; }

// The journal's text: the generation being closed.
std::string CloseJournalText(const std::string& generation) { return "PERIOD CLOSE " + generation + "\n"; }

// Each way out enters the module shared again before calling the menu, directly or through
// LeaveWithF10. A new early return must do the same, or the exclusive hold stays behind.
void CloseTask(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  rt.ScreenOption = 0;
  rt.InputKeyCode = 0;
  rt.FieldNumber = 0;
  shared::ShowText(rt, 1, 1, "[KL]");
  std::int16_t granted = 0;
  // The checks below hold only while no other user can change the files, so exclusive use comes
  // first.
  RequestModuleExclusive(ap, ap.APDataPath, granted, "AP");
  if (granted == 0) {
    EnterModuleSharedAP(ap, ap.APDataPath, "AP");
    ProgramSwitchAP(ap);
    return;
  }
  if (!HasRecord(rt, shared::kVendorSlot)) {
    ShowAPMessage(ap, "", "038");
    LeaveWithF10(ap);
    return;
  }
  if (!HasRecord(rt, shared::kInvoiceSlot)) {
    ShowAPMessage(ap, "", "041");
    LeaveWithF10(ap);
    return;
  }
  if (HasActiveChecks(ap)) {
    ShowAPMessage(ap, "", "050");
    EnterModuleSharedAP(ap, ap.APDataPath, "AP");
    ProgramSwitchAP(ap);
    return;
  }
  // A payment selection lives in the invoices, their selection key and the
  // vendor and control totals; the new generation would carry the fields
  // without the key. The selection is finished (checks printed and
  // updated) or cleared first.
  if (HasRecord(rt, shared::kInvoiceSlot, kSelectionKey)) {
    ShowAPMessage(ap,
                  "Invoices are selected for payment.  Print and update the checks, or clear the "
                  "selection, before closing the period.");
    EnterModuleSharedAP(ap, ap.APDataPath, "AP");
    ProgramSwitchAP(ap);
    return;
  }
  // The question appears only when the transfer file has entries; any answer but yes leaves the
  // period open.
  if (HasRecord(rt, shared::kGLTransferSlot) && !MessageBoxYes(rt, "051", "", rt.YesNoPrompt)) {
    LeaveWithF10(ap);
    return;
  }
  // A close stopped part way left its journal: before the switch to the new
  // period its new-generation files are its own, made again without asking;
  // after it, the close had finished but for removing the journal.
  JournalFile journal(rt, CloseJournalName(ap), kCloseJournalFile, kCloseJournalSize, shared::kOptionsSlot);
  bool resumed = false;
  if (journal.Exists()) {
    const std::optional<std::string> text = journal.Load();
    // Tests whether the text begins with the current generation. A journal for 01 read while 01 is
    // current means the build was cut short; read when 02 is current, it means the switch was
    // made.
    if (text && text->rfind(CloseJournalText(ap.GenerationCode), 0) != 0) {
      journal.Drop();
      ShowAPMessage(ap, "The period close that was stopped had already begun the new period.");
      LeaveWithF10(ap);
      return;
    }
    // A journal that yields no text does not count as a resumed close, so the warnings about
    // existing files are still given.
    resumed = text.has_value();
  }
  CloseRun run;
  run.options_record = shared::ReadModuleRecord(rt, shared::kOptionsSlot);
  if (rt.StatusWord != 0) shared::ErrorReport(rt);
  run.keep_history = shared::GetField(ap.fields, 2, shared::opt::kKeepHistory, run.options_record) == "Y";
  run.target = ap.APDataPath;
  if (SettleTarget(ap, run) == Outcome::kLeft) return;
  PlanClose(ap, run);
  for (int slot = 3; slot <= 10; ++slot) {
    const std::string& name = run.new_names[static_cast<std::size_t>(slot)];
    std::int16_t exists = 0;
    runtime::FileExists(rt, runtime::TrimRight(name), exists);
    // Files left by a stopped close are replaced without asking. Otherwise one refusal ends the
    // task before the journal or a new file is written.
    if (exists != runtime::kFilePresent || resumed) continue;
    const bool yes = MessageBoxYes(rt, "", "Warning, if you continue you will erase the " + runtime::TrimRight(name) + " file.",
                            rt.YesNoPrompt);
    if (!yes || BackKey(rt.LastKey)) {
      LeaveWithF10(ap);
      return;
    }
  }
  for (;;) {
    ShowKeyBar(rt, kMenuKeyBar);
    std::string calendar;
    do {
      calendar = shared::PromptChoice(rt, "Is this the end of the calendar year (Y/N)?", 3, 1, "N", "YN", "{  0*0}", "");
    } while (rt.InputKeyCode > 1 && BackKey(rt.LastKey));
    ShowKeyBar(rt, runtime::kStandardKeyBar);
    if (MenuKey(rt.LastKey)) {
      rt.InputKeyCode = rt.LastKey;
      EnterModuleSharedAP(ap, ap.APDataPath, "AP");
      ProgramSwitchAP(ap);
      return;
    }
    const std::string fiscal = shared::PromptChoice(rt, "Is this the end of the fiscal year (Y/N)?", 5, 1, "N", "YN", "", "");
    // Back from the second question returns to the first; neither flag is set until both are
    // answered.
    if (rt.InputKeyCode > 1 && BackKey(rt.LastKey)) continue;
    if (MenuKey(rt.LastKey)) {
      LeaveWithF10(ap);
      return;
    }
    run.calendar_year_end = calendar == "Y";
    run.fiscal_year_end = fiscal == "Y";
    break;
  }
  // Saved after the last question, so a close the user turns down writes no journal, while one
  // stopped during the build can be recognised.
  journal.Save(CloseJournalText(ap.GenerationCode));  // before the first new file
  journal.Close();
  if (!BuildNextGeneration(ap, run)) {
    // The journal is not dropped here, so the next run can take up the same generation.
    LeaveWithF10(ap);
    return;
  }
  journal.Drop();
  // Clears the keys left from the questions before the menu is called.
  rt.InputKeyCode = 0;
  rt.LastKey = 0;
  EnterModuleSharedAP(ap, ap.APDataPath, "AP");
  ProgramSwitchAP(ap);
}

}  // namespace

void CloseCurrentPeriod(APState& ap) { RunExclusiveTask(ap, CloseTask); }

}  // namespace payables
