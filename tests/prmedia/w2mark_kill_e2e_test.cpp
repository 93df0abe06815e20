// The W-2 printed marks, killed: "2 - Print W-2s" on the demo company with
// every prompt as offered saves the box settings and, after the forms, marks
// each employee (the master record, then its key 2 entry). The session is
// killed at writes spread over that run and the W-2s are then printed again
// as a bookkeeper would (no reprint of those already done); every copy must
// end with the payroll files of the uninterrupted run, each employee once in
// key 2 with its mark, so that the federal W-2 file holds every employee.
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinted = '7';

// Company 01, run date 03/15/26, the payroll menu, "2 - Print W-2s" on the
// terminal's printer (the spool, outside the company's files).
const std::string kToW2 = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}2{Enter}";

std::string Enters(std::size_t n) {
  std::string keys;
  for (std::size_t i = 0; i < n; ++i) keys += "{Enter}";
  return keys;
}

// The employees of key 2 of the copy at `root` as the W-2 task counts them:
// how many have an entry without the mark (printed again), and whether any
// entry has it (the reprint question).
struct MarkState {
  std::size_t unmarked = 0;
  bool any_marked = false;
};

MarkState MarksOf(const fs::path& root) {
  std::set<std::string> unmarked;
  MarkState s;
  for (const auto& [key, record] : suite_test::Records(root / "CO01/PR/PR01EMP.D01", 2)) {
    if (key.size() >= 9 && key[8] == kPrinted) {
      s.any_marked = true;
    } else {
      unmarked.insert(key.substr(0, 6));
    }
  }
  s.unmarked = unmarked.size();
  return s;
}

// The W-2 run as the demo's state asks for it: the reprint question when
// some are marked (Enter: no), seven box questions, five form options, then
// tips and ACCEPT per employee still to print, four copies and the Notice 55
// paper; or, with nobody left, the "NO ELIGIBLE EMPLOYEES" message.
std::string W2Run(const MarkState& s) {
  std::string keys = kToW2 + (s.any_marked ? "{Enter}" : "") + Enters(7 + 5);
  if (s.unmarked == 0) return keys + "{Enter}";
  return keys + Enters(2 * s.unmarked + 4 + 1);
}

class W2MarkKillE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PRSUMS1.RTM"}; }
};

TEST_F(W2MarkKillE2E, KilledWhileMarkingAndRunAgainEveryEmployeeIsMarkedOnce) {
  const std::vector<std::pair<std::string, std::string>> env = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  const MarkState fresh = MarksOf(dir_);
  ASSERT_FALSE(fresh.any_marked);
  ASSERT_EQ(fresh.unmarked, 8u);
  const std::string keys = W2Run(fresh);

  const fs::path reference = dir_.string() + "-ref";
  apkill_test::CopyInstallation(dir_, reference);
  const suite_test::TracedRun once = suite_test::RunHtaTraced(reference, {}, keys, env, reference / "CO01");
  ASSERT_EQ(once.run.status, 0) << once.run.errors;
  const MarkState done = MarksOf(reference);
  ASSERT_EQ(done.unmarked, 0u) << once.run.snapshots;
  std::size_t entries = 0;
  for (const auto& [key, record] : suite_test::Records(reference / "CO01/PR/PR01EMP.D01", 2)) entries += key.empty() ? 0 : 1;
  ASSERT_EQ(entries, 8u) << "one key 2 entry per employee";
  const std::map<std::string, std::string> want = apkill_test::FilesOf(reference / "CO01");

  // Kill points from the first write to the employee file on: the box
  // settings, then each employee's master and key entries.
  std::size_t first = 0;
  while (first < once.writes.size() && once.writes[first].path.find("PR01EMP.") == std::string::npos) ++first;
  ASSERT_LT(first, once.writes.size());
  const std::vector<suite_test::TracedWrite> tail(once.writes.begin() + static_cast<std::ptrdiff_t>(first),
                                                  once.writes.end());
  const fs::path copy = dir_.string() + "-kill";
  std::size_t points = 0;
  for (const std::size_t point : suite_test::KillPoints(tail, 16)) {
    const std::size_t at = first + point;
    apkill_test::CopyInstallation(dir_, copy);
    const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, keys, env, copy / "CO01", at);
    EXPECT_TRUE(killed.killed) << "write " << at << " was not reached";
    const suite_test::HtaRun again = suite_test::RunHta(copy, {}, W2Run(MarksOf(copy)), env);
    ++points;
    const std::string difference = apkill_test::FirstDifference(want, apkill_test::FilesOf(copy / "CO01"));
    EXPECT_TRUE(difference.empty()) << "killed at write " << at << " (" << once.writes[at - 1].Kind()
                                    << ") and printed again: " << difference << "\n"
                                    << again.errors;
  }
  std::printf("W-2 mark kill test: %zu writes, %zu kill points\n", once.writes.size(), points);
  std::error_code ec;
  fs::remove_all(copy, ec);
  fs::remove_all(reference, ec);
}

}  // namespace
