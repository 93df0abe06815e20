// JCSUMS1.RTM: the job cost reports program. Started by
// MENU.RTM or a sibling program with the hand-over block written; it takes
// no arguments.

#include <cstdio>
#include <cstdlib>

#include "jobcost/jcsums1.h"
#include "platform/console/console.h"
#include "runtime/error_trap.h"
#include "runtime/installation.h"
#include "runtime/screen_script.h"
#include "runtime/session.h"
#include "runtime/share_block.h"

int main() {
  static runtime::RunTimeShareBlock rt;
  rt.session = runtime::SessionFromEnvironment();
  std::string problem;
  if (!runtime::LoadSessionInstallation(rt, &problem)) {
    std::fprintf(stderr, "JCSUMS1.RTM: %s\n", problem.c_str());
    return 2;
  }
  rt.chain_hooks.before_exec = [] { console::shutdown(console::Leave::kClearScreen); };
  rt.chain_hooks.after_failed_exec = [] { runtime::ScreenInit(rt); };
  static jobcost::JCState jc(rt);
  try {
    jobcost::JcSums1StartUp(jc);
    jobcost::JcSums1MainLoop(jc);
  } catch (const runtime::ErrorTrap& trap) {
    // Only the start-up runs outside the driver's trap.
    console::shutdown(console::Leave::kKeepScreen);
    std::fprintf(stderr, "JCSUMS1.RTM: %s\n", runtime::UntrappedErrorText(trap).c_str());
    return 1;
  }
}
