/*
 * Runs two nested menus, one for the federal or state choice and one for the state, and starts the
 * chosen writer. ChooseFrom draws either menu and returns a 1-based choice or a key code; LeftWith
 * turns F10 and Shift-F10 into a program switch, after which both loops end. Other keys show the
 * menu again, as does the return from a writer. The record and file-test services at the end keep
 * no state of their own and work on the share block's output slot.
 */
#include "payroll/prmagmnu.h"

#include "payroll/prcommon.h"
#include "payroll/prfedmm.h"
#include "payroll/prmmwriter.h"
#include "payroll/prstatemm.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace payroll {

namespace {

// StateMenu indexes this table with choice - 1, and the run 123456789IMCW in kStateMenuSpec lists
// the selection characters in the same order. A state added or moved here has to be changed there
// too.
constexpr StateMediaChoice kStates[] = {
    {" 1 - California <212>", "PRCALMM", "", ""},       {" 2 - Michigan ", "PRSSSMM", "MI", "W2REPORT"},
    {" 3 - Minnesota ", "PRSSSMM", "MN", "W2REPORT"},   {" 4 - Oklahoma ", "PRSSSMM", "OK", "W2REPORT"},
    {" 5 - Oregon ", "PROREMM", "", ""},                {" 6 - Maine ", "PRSSSMM", "ME", "METAX"},
    {" 7 - Maryland ", "PRMYDMM", "", ""},              {" 8 - Louisiana ", "PRLOUMM", "", ""},
    {" 9 - New York ", "PRNYSMM", "NY", "IT2102.RPT"},  {" I - Idaho ", "PRIDMM", "ID", "W2REPORT"},
    {" M - Mississippi ", "PRSSSMM", "MS", "W2REPORT"}, {" C - Colorado ", "PRSS2MM", "CO", "W2REPORT"},
    {" W - Wisconsin ", "PRSS2MM", "WI", "STATREPT"},
};

constexpr std::string_view kMediaItems[] = {" F - Federal Magnetic Media <224>", " S - State Magnetic Media "};

// The menu on show: the prompt lines and the screen cleared, its key bar,
// the choice; the standard key bar again.
std::int16_t ChooseFrom(PRState& pr, std::string_view spec, std::span<const std::string_view> items) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::ShowScript(rt, "[M0301K] [M2301] <>");
  runtime::ShowScript(rt, "[C]<>");
  std::int16_t status = 0;
  runtime::SetKeyBar(rt, "0 F10 - Menu ", status);
  rt.MenuLines.fill("");
  rt.MenuLines[0] = std::string(spec);
  for (std::size_t i = 0; i < items.size(); ++i) rt.MenuLines[i + 1] = std::string(items[i]);
  const std::int16_t choice = runtime::MenuShow(rt);
  runtime::SetKeyBar(rt, rt.KeyBarLegend, status);
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  return choice;
}

// F10 or Shift-F10 in either menu: the program selections. True when the
// menus end.
bool LeftWith(PRState& pr, std::int16_t choice) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Any key other than these two returns false with nothing changed, and the caller shows its menu
  // again.
  if (choice != rt.KeyCodeTable[10] && choice != rt.KeyCodeTable[22]) return false;
  if (choice == rt.KeyCodeTable[22]) rt.InputKeyCode = choice;
  else rt.InputKeyCode = rt.KeyCodeTable[10];
  // The key and a zero status are set before the switch, since ProgramSwitchPR receives no
  // argument but pr.
  rt.StatusWord = 0;
  ProgramSwitchPR(pr);
  return true;
}

// Starts the writer of a state choice with its arguments; false for a
// writer this system does not have.
bool StartStateWriter(PRState& pr, const StateMediaChoice& state) {
  // The writer is found by its name, so an entry added to kStates needs a branch here; without one
  // the result is false and StateMenu shows its message.
  const std::string_view w = state.writer;
  if (w == "PRSSSMM") PRSSSMM(pr, state.state_code, state.file_name);
  else if (w == "PRSS2MM") PRSS2MM(pr, state.state_code, state.file_name);
  else if (w == "PROREMM") PROREMM(pr);
  else if (w == "PRMYDMM") PRMYDMM(pr);
  else if (w == "PRIDMM") PRIDMM(pr, state.state_code, state.file_name);
  else if (w == "PRLOUMM") PRLOUMM(pr);
  else if (w == "PRCALMM") PRCALMM(pr);
  else if (w == "PRNYSMM") PRNYSMM(pr, state.state_code, state.file_name);
  else return false;
  return true;
}

// The state menu; true when it was left for the program selections.
bool StateMenu(PRState& pr) {
  std::string_view items[std::size(kStates)];
  for (std::size_t i = 0; i < std::size(kStates); ++i) items[i] = kStates[i].item;
  for (;;) {
    const std::int16_t choice = ChooseFrom(pr, kStateMenuSpec, items);
    // The range is tested before 1 is subtracted, which keeps key codes outside it from being used
    // as an index.
    if (choice >= 1 && choice <= static_cast<std::int16_t>(std::size(kStates))) {
      const StateMediaChoice& state = kStates[static_cast<std::size_t>(choice - 1)];
      if (!StartStateWriter(pr, state)) {
        // The writers not in this system yet say so.
        std::string name = runtime::ParseMenuItem(state.item).text.substr(5);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // For " 5 - Oregon " the first five characters are dropped and the trailing blank removed,
        // which leaves "Oregon".
        ShowPRMessage(pr, "The " + name + " W-2 file (" + std::string(state.writer) + ") is not yet in this system.");
      }
      // Clears the key that the writer or the message box left behind before the menu is shown
      // again.
      pr.rt.InputKeyCode = 0;
      continue;
    }
    if (LeftWith(pr, choice)) return true;
  }
}

}  // namespace

std::span<const StateMediaChoice> StateMediaChoices() { return kStates; }

// StateMenu returns only after LeftWith has switched the program, so its result tells nothing more
// here.
void SelectStateMedia(PRState& pr) { StateMenu(pr); }

void MagneticMediaMenu(PRState& pr) {
  // Stands before the loop so that coming back from a writer does not show the message again.
  ShowPRMessage(pr, "", "061");
  for (;;) {
    const std::int16_t choice = ChooseFrom(pr, kMediaMenuSpec, kMediaItems);
    if (choice == 1) {
      PRFEDMM(pr);
    } else if (choice == 2) {
      // True means the state menu has already made the program switch, so this menu ends without
      // calling LeftWith a second time.
      if (StateMenu(pr)) return;
    } else if (LeftWith(pr, choice)) {
      return;
    }
  }
}

std::int16_t WriteMediaRecord(PRState& pr, const std::string& record, std::int32_t number) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Cut first and then padded, so exactly 128 characters are written: a record of 100 gets 28
  // blanks, and one of 130 loses its last 2.
  std::string fitted = record.substr(0, kMediaRecordLength);
  fitted.resize(kMediaRecordLength, ' ');
  runtime::RecordWriteAt(rt, rt.Files.slots[kMediaSlot].SlotHandle, number, fitted);
  return rt.StatusWord;
}

std::int16_t MediaFileExists(PRState& pr, std::string_view name) {
  std::int16_t result = 0;
  runtime::FileExists(pr.rt, name, result);
  return result;
}

}  // namespace payroll
