/*
 * Turns a failed file status into a message on the screen and then into a raised trap, and holds
 * two value rules, cents rounding and the yes/no letter. ErrorReport takes its text from
 * FileErrorText.
 */
#include "shared/aplib.h"

#include <cmath>

#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"

namespace shared {

std::string FileErrorText(std::int16_t status, std::int16_t slot) {
  const std::int16_t shown = status > 100 ? runtime::StatusCodeConvert(status) : status;
  return "Error Number " + runtime::NumberText(std::int32_t{status}) + runtime::NumberText(std::int32_t{shown}) +
         " occurred! file " + runtime::NumberText(std::int32_t{slot});
}

void ErrorReport(runtime::RunTimeShareBlock& rt) {
  if (rt.StatusWord == 0) return;
  // Kept in a local so that the box, which works on the same rt, cannot change what the trap
  // carries.
  const std::int16_t saved = rt.StatusWord;
  rt.MessageCode.clear();
  rt.MessagePrompt = rt.EnterPrompt;
  rt.MessageText = FileErrorText(saved, rt.Files.FileSlot);
  runtime::ShowMessageBox(rt);
  rt.StatusWord = saved;
  // The file layer's own explanation goes into the trap only; the box has already been shown
  // without it.
  std::string detail = rt.MessageText;
  if (const std::string& problem = runtime::LastFileProblem(rt); !problem.empty()) detail += ": " + problem;
  throw runtime::ErrorTrap(saved, detail);
}

double FnRound2(double x) {
  // Working on the magnitude treats both signs alike: 1.005 * 100 is 100.49999999999999, the
  // constant lifts it just past 101, and the result is 1.01, or -1.01 for -1.005.
  const double cents = std::trunc(std::fabs(x * 100) + 0.50000000001);
  return (x < 0 ? -cents : x > 0 ? cents : 0.0) / 100;
}

std::string FnYesNo(std::int16_t flag) {
  if (flag == -1) return "Y";
  if (flag == 0) return "N";
  runtime::RaiseError(runtime::error::kIllegalFunctionCall, "a yes/no flag of " + std::to_string(flag));
}

}  // namespace shared
