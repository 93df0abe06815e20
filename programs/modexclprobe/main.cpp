// The module-exclusion tests' program. Started by MENU.RTM (or a sibling) as
// a program of a module, it reads the hand-over block and carries out one
// line of the plan file named by MODEXCL_PLAN (an absolute path): the first
// program of the session the first line, the next program the second, and so
// on (the line count is kept in <plan>.step). A line is words:
//   shared           EnterModuleShared for the block's module and data path
//   exclusive        RequestModuleExclusive for the same
//   signal:NAME      make the file NAME beside the plan
//   wait:NAME        wait (at most 30 s) until the file NAME beside the plan exists
//   pid:NAME         write this process's id into the file NAME beside the plan
//   chain:PROGRAM    write the block and start PROGRAM
// What it did goes to <plan>.log, one line per word, so a test can read
// which operation returned with which result and handle. A line that does
// not chain hands back to MENU.RTM as the module menus do.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "programs/menu/menu_support.h"
#include "runtime/chaining.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"
#include "shared/ccmodsm2.h"
#include "shared/suite_conventions.h"
#include "tests/support/probe_plan.h"

namespace {

namespace handover = runtime::handover;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void Log(const std::string& plan, const std::string& line) { suite_test::PlanLog(plan, line); }

}  // namespace

int main(int /*argc*/, char** argv) {
  static runtime::RunTimeShareBlock rt;
  const std::string self = suite_test::ProbeName(argv[0]);
  const std::string plan = suite_test::PlanFromEnvironment("MODEXCL_PLAN");
  const std::string dir = std::filesystem::path(plan).parent_path();

  menu::StartProgram(rt, "MENU", "MENUERR");
  if (!runtime::ReadHandOverBlock(rt).ok()) {
    Log(plan, self + " no block");
    menu::EndOfProgram(rt, 2);
  }
  const std::string code = runtime::HandOverCut(rt.HandOver, handover::kModulePrefix);
  const std::string path = Trim(runtime::HandOverCut(rt.HandOver, handover::kDataPath));
  std::string name;
  int position = 0;
  shared::ModuleName(code, name, position);
  const auto program_switch = [&](runtime::RunTimeShareBlock& r) {
    Log(plan, self + " program switch, status " + std::to_string(r.StatusWord));
  };
  const auto handle = [&] {
    return position == 0 ? std::string("none") : std::to_string(runtime::HandOverHandle(rt.HandOver, position));
  };

  std::istringstream words(suite_test::NextPlanLine(plan));
  std::string word;
  while (words >> word) {
    const std::string arg = word.find(':') == std::string::npos ? "" : word.substr(word.find(':') + 1);
    if (word == "shared") {
      Log(plan, self + " shared " + code + " ...");
      shared::EnterModuleShared(rt, program_switch, path, code);
      Log(plan, self + " shared " + code + " granted, handle " + handle());
    } else if (word == "exclusive") {
      Log(plan, self + " exclusive " + code + " ...");
      std::int16_t result = 0;
      shared::RequestModuleExclusive(rt, program_switch, path, result, code);
      Log(plan, self + " exclusive " + code + " result " + std::to_string(result) + ", handle " + handle());
    } else if (word.rfind("signal:", 0) == 0) {
      std::ofstream(dir + "/" + arg) << "\n";
    } else if (word.rfind("pid:", 0) == 0) {
      std::ofstream(dir + "/" + arg + ".tmp") << getpid() << "\n";
      std::filesystem::rename(dir + "/" + arg + ".tmp", dir + "/" + arg);
    } else if (word.rfind("wait:", 0) == 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!std::filesystem::exists(dir + "/" + arg)) {
        if (std::chrono::steady_clock::now() > until) {
          Log(plan, self + " gave up waiting for " + arg);
          menu::EndOfProgram(rt, 3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else if (word.rfind("chain:", 0) == 0) {
      Log(plan, self + " chains to " + arg);
      if (!runtime::WriteHandOverBlock(rt).ok()) menu::EndOfProgram(rt, 4);
      shared::ChainToProgram(rt, arg);
    } else {
      Log(plan, self + " does not know " + word);
      menu::EndOfProgram(rt, 5);
    }
  }
  suite_test::ProbeHandsBack(rt, plan, self);
}
