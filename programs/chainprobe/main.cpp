// The chaining tests' program. Started by MENU.RTM (or by itself under
// another name) as a module's program, it logs the hand-over block it was
// given and carries out one line of the plan file named by CHAINPROBE_PLAN
// (an absolute path): the first program of the session the first line, the
// next program the second, and so on (the count is kept in <plan>.step).
// A line is words:
//   mark             puts bytes of every value (0, 255, CR, LF, blanks) into
//                    positions of the block no program uses, and logs the block
//   chain:PROGRAM    writes the block and chains to PROGRAM (the loading text
//                    of every program)
//   chainjc:PROGRAM  the same with the job-cost program's loading text
//   remove:PROGRAM   deletes PROGRAM from the program directory
// The log <plan>.log gets one line per start and per word: the program's
// name and what it did, blocks as 256 hex digits. A line that does not
// chain hands back to MENU.RTM.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "programs/menu/menu_support.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"
#include "tests/support/probe_plan.h"

namespace {

namespace handover = runtime::handover;

void Log(const std::string& plan, const std::string& line) { suite_test::PlanLog(plan, line); }

std::string Hex(const runtime::HandOverBlock& block) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : block.bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  static runtime::RunTimeShareBlock rt;
  const std::string self = suite_test::ProbeName(argv[0]);
  const std::string plan = suite_test::PlanFromEnvironment("CHAINPROBE_PLAN");

  menu::StartProgram(rt, "MENU", "MENUERR");
  if (!runtime::ReadHandOverBlock(rt).ok()) {
    Log(plan, self + " no block");
    menu::EndOfProgram(rt, 2);
  }
  Log(plan, self + " read " + Hex(rt.HandOver));

  std::istringstream words(suite_test::NextPlanLine(plan));
  std::string word;
  while (words >> word) {
    const std::string arg = word.find(':') == std::string::npos ? "" : word.substr(word.find(':') + 1);
    if (word == "mark") {
      // Positions 59-60, 91-93, 98-103 and 122-127 belong to no field.
      const auto put = [](std::string_view bytes, int position) {
        for (std::size_t i = 0; i < bytes.size(); ++i) rt.HandOver.bytes[static_cast<std::size_t>(position - 1) + i] = bytes[i];
      };
      put(std::string_view("\x00\xff", 2), 59);
      put("\r\n ", 91);
      put(std::string_view("\x01\x80\x7f\xfe\x00\x1a", 6), 98);
      put(std::string_view("\xff\x00\xff\x00  ", 6), 122);
      Log(plan, self + " marked " + Hex(rt.HandOver));
    } else if (word.rfind("remove:", 0) == 0) {
      const std::string path = rt.session.program_dir + "/" + arg;
      Log(plan, self + " removes " + arg + (unlink(path.c_str()) == 0 ? "" : " (failed)"));
    } else if (word.rfind("chain:", 0) == 0 || word.rfind("chainjc:", 0) == 0) {
      Log(plan, self + " chains to " + arg + " with " + Hex(rt.HandOver));
      if (!runtime::WriteHandOverBlock(rt).ok()) menu::EndOfProgram(rt, 4);
      shared::ChainToProgram(rt, arg,
                             word.rfind("chainjc:", 0) == 0 ? shared::LoadingText::kJobCost : shared::LoadingText::kStandard);
    } else {
      Log(plan, self + " does not know " + word);
      menu::EndOfProgram(rt, 5);
    }
  }
  suite_test::ProbeHandsBack(rt, plan, self);
}
