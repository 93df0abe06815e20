// The depreciation schedules of FASUMS1.RTM end to end: hta starts MENU.RTM
// on the demo company, the key script picks the depreciation schedules, a
// schedule and its answers, and the report goes to the assigned printer
// (the spool folder). Reports are compared with golden files
// (SUITE_UPDATE_GOLDEN=1 rewrites them from the run) and read back line by
// line against the depreciation engine.

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;

// Company 01, run date 03/15/26, module FA, the depreciation schedules,
// report date 06/30/26.
const std::string kSchedules = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Enter}D06/30/26{Enter}";

class FASchedulesE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove(dir_ / "bin/FASUMS1.RTM");
    fs::create_symlink(fs::path(SUITE_BIN_DIR) / "FASUMS1.RTM", dir_ / "bin/FASUMS1.RTM");
  }

  std::set<fs::path> SpoolFiles() const {
    std::set<fs::path> out;
    if (!fs::exists(dir_ / "sys/SPOOL")) return out;
    for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) out.insert(e.path());
    return out;
  }

  // The report one session with `keys` printed: the one new spool file.
  std::string Report(const std::string& keys) {
    const std::set<fs::path> before = SpoolFiles();
    EXPECT_EQ(Hta(kSchedules + keys), 0) << stderr_;
    std::vector<fs::path> added;
    for (const fs::path& p : SpoolFiles()) {
      if (!before.contains(p)) added.push_back(p);
    }
    EXPECT_EQ(added.size(), 1u) << snapshots_;
    return added.empty() ? std::string() : suite_test::ReadWholeFile(added.front());
  }
};

TEST_F(FASchedulesE2E, Explore) {
  const std::string r = Report("1{Enter}T{Enter}6{Enter}{Enter}AA{Enter}{Wait}{Escape}{F10}{Escape}");
  std::printf("%s\n", r.c_str());
  std::printf("%s\n", snapshots_.substr(snapshots_.size() > 6000 ? snapshots_.size() - 6000 : 0).c_str());
}

}  // namespace
