// The stand-in for the sibling programs of the suite that are not part of
// this delivery (the modules' maintenance, processing and report programs,
// IMPORT.RTM, SIDUTY2.RTM ...). One executable serves them all: the program
// directory holds it under each of their names (doc/handover.md), and it
// reads which one it is from the name it was started by.
//
// It says in a message box that the program is not part of this system and
// hands back to MENU.RTM the way the modules' menus do: MenuLevel "0" and
// TaskNumber "00" in the hand-over block, the block written, MENU.RTM
// started. A block it cannot use (missing, the wrong length) or a task
// number that is no number is said in the same box; it hands back all the
// same.

#include <algorithm>
#include <string>

#include "programs/menu/menu_support.h"
#include "runtime/chaining.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/suite_conventions.h"

namespace {

namespace handover = runtime::handover;

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int main(int /*argc*/, char** argv) {
  static runtime::RunTimeShareBlock rt;
  std::string self = argv[0] != nullptr ? argv[0] : "";
  self = self.substr(self.rfind('/') == std::string::npos ? 0 : self.rfind('/') + 1);
  const std::string name(runtime::CanonicalProgramName(self).value_or(self));

  menu::StartProgram(rt, "MENU", "MENUERR");
  std::string text = "Program " + name + " is not part of this system.";
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  if (!read.ok()) {
    rt.HandOver = runtime::HandOverBlock();
    text += "  " + read.message;
  } else {
    const std::string group = runtime::TrimBlanks(runtime::HandOverCut(rt.HandOver, handover::kProgramGroup));
    const std::string task = runtime::TrimBlanks(runtime::HandOverCut(rt.HandOver, handover::kTaskNumber));
    const std::string title = runtime::TrimBlanks(runtime::HandOverCut(rt.HandOver, handover::kEntryTitle));
    if (!IsNumber(task)) {
      text += "  The task number it was given (\"" + task + "\") is not a number.";
    } else if (!title.empty()) {
      text += "  It was asked for \"" + title + "\" (group " + group + ", task " + task + ").";
    }
  }
  menu::ShowMessage(rt, text);

  runtime::HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
  runtime::HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
  const runtime::HandOverResult written = runtime::WriteHandOverBlock(rt);
  if (!written.ok()) menu::ShowMessage(rt, written.message);
  shared::ChainToProgram(rt, "MENU.RTM");
}
