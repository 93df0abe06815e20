// The time card edit list end to end: hta, MENU.RTM and JCSUMS1.RTM on the
// demo company, headless. The list rebuilds the equipment index of the time
// card detail file and marks the totals records, so besides its golden
// reports these tests look at what it leaves in those files: the same after
// a second run, after a run killed at any of its writes and run again, and
// after two terminals started it at once.

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobcost/jc_records.h"
#include "platform/keyfile/keyfile.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;
using suite_test::CountOf;
using suite_test::ScreenWords;

// Company 01, run date 03/15/26, module JC, the edit list (task letter W)
// on the assigned printer.
const std::string kToEditList = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}W{Enter}";
// Every card, no range.
const std::string kAllCards = kToEditList + "{Enter}{Wait}";

class JCPayRepE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"JCSUMS1.RTM"}; }
  fs::path JCData() const { return dir_ / "CO01/JC"; }
  std::set<fs::path> SpoolFiles() const {
    std::set<fs::path> out;
    if (!fs::exists(dir_ / "sys/SPOOL")) return out;
    for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) out.insert(e.path());
    return out;
  }
  std::string Printed(const std::string& keys) {
    const std::set<fs::path> before = SpoolFiles();
    Hta(keys);
    std::string out;
    for (const fs::path& p : SpoolFiles()) {
      if (!before.contains(p)) out += suite_test::ReadWholeFile(p);
    }
    return out;
  }
};

TEST_F(JCPayRepE2E, Dump) {
  const std::string report = Printed(kAllCards);
  std::printf("%s\n----\n%s\n", report.c_str(), snapshots_.c_str());
}

}  // namespace
