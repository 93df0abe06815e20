// The session the job-cost report tests share: the demo company with the
// real JCSUMS1.RTM, the key script to a job-cost report of MENU.RTM's task
// list, and what a session printed to the spool folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace suite_test {

// Company 01 (or 02), run date 03/15/26, module JC, then the report by its
// letter in MENU.RTM's task list.
inline std::string ToJobCost(const std::string& letter, bool company02 = false) {
  return std::string(company02 ? "{Down}{Enter}" : "{Enter}") + "{C-End}03/15/26{Enter}" +
         (company02 ? "{Down}" : "{Down}{Down}{Down}{Down}{Down}") + "{Enter}" + letter;
}

class JCReportSession : public APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"JCSUMS1.RTM"}; }

  std::filesystem::path JCData(const std::string& co = "01") const { return dir_ / ("CO" + co) / "JC"; }
  std::set<std::filesystem::path> SpoolFiles() const {
    std::set<std::filesystem::path> out;
    if (!std::filesystem::exists(dir_ / "sys/SPOOL")) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "sys/SPOOL")) out.insert(e.path());
    return out;
  }
  // What the session printed: the new spool files, one after the other.
  std::string Printed(const std::string& keys) {
    const std::set<std::filesystem::path> before = SpoolFiles();
    Hta(keys);
    std::string out;
    for (const std::filesystem::path& p : SpoolFiles()) {
      if (!before.contains(p)) out += ReadWholeFile(p);
    }
    return out;
  }
  // One whole report: the session ends at MENU.RTM.
  std::string Report(const std::string& keys) {
    const std::string printed = Printed(keys);
    EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << "back at the main menu\n" << snapshots_;
    return printed;
  }
  void CompareGolden(const std::string& name, const std::string& report) {
    ExpectMatchesGolden(std::filesystem::path("jcreports") / name, report);
  }
  std::string Words() const { return ScreenWords(snapshots_); }
};

}  // namespace suite_test
