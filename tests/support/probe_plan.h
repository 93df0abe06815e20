// What the test probes (programs/modexclprobe, programs/chainprobe) share:
// the plan file a test writes, one line for each start of a probe in the
// session, and the log beside it that the test reads back.
//
// A caller may assume: NextPlanLine gives the first start the first line,
// the next start the second and so on (the count is kept in <plan>.step),
// and an empty line once the plan is used up.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "programs/menu/menu_support.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace suite_test {

// The plan named by the environment variable `variable`, which must hold an
// absolute path; otherwise the probe says so and ends with status 2.
inline std::string PlanFromEnvironment(const char* variable) {
  const char* plan = std::getenv(variable);
  if (plan == nullptr || plan[0] != '/') {
    std::fprintf(stderr, "%s must name the plan file by an absolute path\n", variable);
    std::exit(2);
  }
  return plan;
}

// The name the probe was started under ("APDUTY2.RTM").
inline std::string ProbeName(const char* argv0) {
  std::string self = argv0 != nullptr ? argv0 : "";
  return self.substr(self.rfind('/') == std::string::npos ? 0 : self.rfind('/') + 1);
}

inline void PlanLog(const std::string& plan, const std::string& line) {
  std::ofstream(plan + ".log", std::ios::app) << line << "\n";
}

// The line of the plan for this start, and the count moved on.
inline std::string NextPlanLine(const std::string& plan) {
  int step = 0;
  std::ifstream(plan + ".step") >> step;
  std::ofstream(plan + ".step", std::ios::trunc) << step + 1;
  std::ifstream in(plan);
  std::string line;
  for (int i = 0; i <= step; ++i) {
    if (!std::getline(in, line)) return {};
  }
  return line;
}

// A probe whose line did not chain hands back to MENU.RTM as the module
// menus do: MenuLevel "0", TaskNumber "00", the block written.
[[noreturn]] inline void ProbeHandsBack(runtime::RunTimeShareBlock& rt, const std::string& plan,
                                        const std::string& self) {
  PlanLog(plan, self + " hands back to MENU.RTM");
  runtime::HandOverPut(rt.HandOver, runtime::handover::kMenuLevel, "0");
  runtime::HandOverPut(rt.HandOver, runtime::handover::kTaskNumber, "00");
  if (!runtime::WriteHandOverBlock(rt).ok()) menu::EndOfProgram(rt, 4);
  shared::ChainToProgram(rt, "MENU.RTM");
}

}  // namespace suite_test
