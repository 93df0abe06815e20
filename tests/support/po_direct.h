// A PO program started straight on a hand-over block of the test, in a
// session like the launcher's (its settings copied from a kept session):
// the road to blocks no menu writes (a task number no menu gives, a module
// marked not usable).
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace suite_test {

class PODirectTest : public APDemoTest {
 protected:
  int RunPOProgram(const std::string& program, const std::string& block, const std::string& keys) {
    if (settings_.empty()) {
      Hta("{F10}", {"--keep-session"});
      settings_ = ReadWholeFile(KeptSession() / "SETTINGS");
    }
    const std::filesystem::path session = dir_ / "tmp/direct";
    std::filesystem::create_directories(session);
    WriteWholeFile(session / "SETTINGS", settings_);
    WriteWholeFile(session / "HANDOVER.BLK", block);
    const HtaRun run = RunProgramInSession(dir_, session, program, keys, {}, dir_ / "sys");
    snapshots_ = run.snapshots;
    stderr_ = run.errors;
    return run.status;
  }

  // Company 01, run date 03/15/26, module PO, `group_task` ("0209"), menu
  // return "N", terminal 07, multi-user, the PO data path.
  static std::string POBlockFor(const std::string& group_task) {
    std::string b(128, ' ');
    b.replace(0, 1, "1");
    b.replace(1, 8, "03/15/26");
    b.replace(9, 2, "01");
    b.replace(11, 2, "PO");
    b.replace(13, 4, group_task);
    b.replace(17, 1, "N");
    b.replace(55, 2, "07");
    b.replace(57, 1, "M");
    b.replace(60, 11, "C:\\CO01\\PO\\");
    return b;
  }

 private:
  std::string settings_;
};

}  // namespace suite_test
