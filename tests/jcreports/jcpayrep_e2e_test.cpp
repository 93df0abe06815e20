// The time card edit list end to end: hta, MENU.RTM and JCSUMS1.RTM on the
// demo company, headless. The list rebuilds the equipment index of the time
// card detail file and marks the totals records, so besides its golden
// reports these tests look at what it leaves in those files: the same after
// a second run, after a run killed at any of its writes and run again, and
// after two terminals started it at once.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobcost/jc_records.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/installation.h"
#include "runtime/other_program_test_util.h"
#include "shared/aplib_control.h"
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

// The detail lines and totals of a printed list, checked against each
// other: each employee or equipment total, section total and date total
// is the sum of the detail lines above it (hours at 105, dollars at 119);
// a range total the sum of its run, the report total the sum of all. Returns the first disagreement.
std::string TotalsDisagree(const std::string& report) {
  struct Sum {
    double hours = 0, dollars = 0;
  } group, section, date, run, all;
  std::string range;
  const auto amount = [](const std::string& l, std::size_t at) {
    return l.size() >= at + 13 ? std::strtod(l.substr(at, 14).c_str(), nullptr) : 0.0;
  };
  const auto check = [](const Sum& s, const std::string& l, double h, double d) -> std::string {
    if (std::abs(s.hours - h) > 0.001 || std::abs(s.dollars - d) > 0.001) {
      return "\"" + l + "\" against lines of " + std::to_string(s.hours) + " / " + std::to_string(s.dollars);
    }
    return "";
  };
  std::size_t from = 0;
  while (from < report.size()) {
    std::size_t to = report.find('\n', from);
    if (to == std::string::npos) to = report.size();
    std::string l = report.substr(from, to - from);
    from = to + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() < 118) {
      if (l.starts_with("LABOR ") || l.starts_with("EQUIPMENT ")) section = {};
      const std::size_t at = l.find("DATE RANGE ");
      if (at != std::string::npos && l.substr(at) != range) {
        range = l.substr(at);
        run = {};
      }
      continue;
    }
    const double h = amount(l, 104), d = amount(l, 118);
    const std::string label = l.substr(20, 30);
    std::string bad;
    if (l.size() > 18 && l.substr(0, 12) == std::string(12, ' ') && l[12] != ' ') {
      for (Sum* s : {&group, &section, &date, &run, &all}) {
        s->hours += h;
        s->dollars += d;
      }
      continue;
    }
    if ((label.starts_with("EMPLOYEE ") || label.starts_with("EQUIPMENT ")) && label.find(" TOTAL") != std::string::npos &&
        label.find(" TOTAL") > 10) {
      bad = check(group, l, h, d);
      group = {};
    } else if (label.starts_with("LABOR TOTAL") || label.starts_with("EQUIPMENT TOTAL")) {
      bad = check(section, l, h, d);
    } else if (label.starts_with("TIME CARD DATE")) {
      bad = check(date, l, h, d);
      date = {};
    } else if (label.starts_with("RANGE TOTAL")) {
      bad = check(run, l, h, d);
    } else if (label.starts_with("REPORT TOTAL")) {
      bad = check(all, l, h, d);
    }
    if (!bad.empty()) return bad;
  }
  return "";
}

// Key 2 of the detail file and the totals records with their marks.
std::string IndexAndTotals(const fs::path& jc) {
  std::string out;
  for (const auto& [key, record] : suite_test::Records(jc / "JCTIMDET.D01", 2)) out += "key2 " + key + "\n";
  for (const auto& [key, record] : suite_test::Records(jc / "JCTIMTOT.D01", 1)) {
    const jobcost::TimeTotal t = jobcost::DecodeTimeTotal(record);
    out += "total " + key + " " + std::to_string(t.Hours1) + " " + std::to_string(t.Hours2) + " [" + t.Mark + "]\n";
  }
  return out;
}

TEST_F(JCPayRepE2E, EveryCardByDateWithTheEquipmentSectionOnlyWhereEquipmentWasUsed) {
  const std::string report = Printed(kAllCards);
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_EQ(TotalsDisagree(report), "");
  EXPECT_NE(report.find("DATE RANGE ALL TO END"), std::string::npos);
  // 04/07 used equipment: the one EQUIPMENT section, after its LABOR total.
  EXPECT_EQ(CountOf(report, "\r\nEQUIPMENT    "), 1u);
  EXPECT_EQ(CountOf(report, "LABOR TOTAL"), 1u) << "a day without equipment goes straight to its date total";
  EXPECT_LT(report.find("TIME CARD DATE 04/06/26 TOTAL"), report.find("\r\nEQUIPMENT    "));
  EXPECT_GT(report.find("TIME CARD DATE 04/07/26 TOTAL"), report.find("EQUIPMENT TOTAL"));
  // The equipment-only entry is listed once, in the EQUIPMENT section, and
  // counts there alone: 35 labor hours are the employees' cards.
  EXPECT_EQ(CountOf(report, "EQPT    05"), 1u);
  EXPECT_NE(report.find("RANGE TOTAL      ERRORS:     0     WARNINGS:     3"), std::string::npos) << report;
  // Shift 2 at 10 percent: 27.50 on a base of 25.00 passes the rate check.
  EXPECT_NE(report.find("BH01   05  ALL     2         25.000              27.500          8.00        220.00"),
            std::string::npos);
  EXPECT_EQ(report.find("EARNINGS DO NOT MATCH"), std::string::npos);
  EXPECT_EQ(CountOf(report, "*** END OF TIME CARD EDIT LIST ***"), 1u);
  EXPECT_NE(ScreenWords(snapshots_).find("Job Cost Program Selections"), std::string::npos);
  suite_test::ExpectMatchesGolden(fs::path("jcreports") / "edit_list_all.txt", report);
}

// Two ranges in one report: each run with its own heading and no range
// total for a single date; leaving prints the report total over both.
TEST_F(JCPayRepE2E, DateRangesOneAfterTheOtherEndWithTheReportTotal) {
  const std::string report = Printed(kToEditList + "Y{Enter}{C-End}04/06/26{Enter}{C-End}04/06/26{Enter}{Wait}" +
                                     "{C-End}04/07/26{Enter}{C-End}04/08/26{Enter}{Wait}{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_EQ(TotalsDisagree(report), "");
  EXPECT_NE(report.find("DATE RANGE 04/06/26 TO 04/06/26"), std::string::npos);
  EXPECT_NE(report.find("DATE RANGE 04/07/26 TO 04/08/26"), std::string::npos);
  EXPECT_EQ(CountOf(report, "RANGE TOTAL "), 1u) << "only the run of two dates";
  EXPECT_NE(report.find("REPORT TOTAL     ERRORS:     0     WARNINGS:     3"), std::string::npos) << report;
  EXPECT_EQ(CountOf(report, "*** END OF TIME CARD EDIT LIST ***"), 1u);
  suite_test::ExpectMatchesGolden(fs::path("jcreports") / "edit_list_ranges.txt", report);
}

TEST_F(JCPayRepE2E, AnEndingDateBeforeTheBeginningIsRefused) {
  Hta(kToEditList + "Y{Enter}{C-End}04/07/26{Enter}{C-End}04/06/26{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("The ending date may not come before the beginning date."),
            std::string::npos)
      << snapshots_;
}

TEST_F(JCPayRepE2E, ARangeWithoutCardsSaysSo) {
  const std::string report = Printed(kToEditList + "Y{Enter}{C-End}05/01/26{Enter}{C-End}05/02/26{Enter}{Wait}");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("No time cards were printed."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(report.find("TOTAL"), std::string::npos);
}

// The index is cleared before it is built: a stale entry goes, and a
// second run leaves the files exactly as the first.
TEST_F(JCPayRepE2E, RunningTheListTwiceLeavesTheSameIndexAndTotals) {
  {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open((JCData() / "JCTIMDET.D01").string(), {}, &f), keyfile::Status::kDone);
    keyfile::Entry first{1, "", 0};
    ASSERT_EQ(keyfile::First(f, &first), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::AddKey(f, keyfile::Entry{2, "260406ZZZZ", first.position}), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  Printed(kAllCards);
  const std::string once = IndexAndTotals(JCData());
  EXPECT_EQ(once.find("ZZZZ"), std::string::npos) << once;
  EXPECT_EQ(CountOf(once, "key2 "), 3u) << once;
  EXPECT_EQ(CountOf(once, "key2 260407BH01"), 2u) << once;
  EXPECT_EQ(CountOf(once, "[V]"), CountOf(once, "total ")) << "the demo's hours all agree\n" << once;
  const std::map<std::string, std::string> files = apkill_test::FilesOf(JCData());
  Printed(kAllCards);
  EXPECT_EQ(IndexAndTotals(JCData()), once);
  EXPECT_EQ(apkill_test::FirstDifference(files, apkill_test::FilesOf(JCData())), "");
}

// A run over a range rebuilds the index of its own dates only: the
// equipment entries of 04/07 stay when 04/08 alone is listed, and listing
// 04/07 again makes them once, not twice.
TEST_F(JCPayRepE2E, ARangeKeepsTheEquipmentIndexOfTheOtherDates) {
  Printed(kAllCards);
  const std::string whole = IndexAndTotals(JCData());
  ASSERT_EQ(CountOf(whole, "key2 260407"), 3u) << whole;
  const std::map<std::string, std::string> files = apkill_test::FilesOf(JCData());
  for (const char* day : {"04/08/26", "04/07/26", "04/06/26"}) {
    Printed(kToEditList + "Y{Enter}{C-End}" + day + "{Enter}{C-End}" + day + "{Enter}{Wait}{F10}{Wait}");
    EXPECT_EQ(IndexAndTotals(JCData()), whole) << "after the list of " << day;
  }
  Printed(kToEditList + "Y{Enter}{C-End}04/06/26{Enter}{C-End}04/08/26{Enter}{Wait}{F10}{Wait}");
  EXPECT_EQ(apkill_test::FirstDifference(files, apkill_test::FilesOf(JCData())), "");
}

// An employee with no totals record gets one with no hours and the hours
// error; a record whose hours differ loses its "V"; earnings off the rate
// are warned.
TEST_F(JCPayRepE2E, TotalsRecordsAreAddedAndMarkedOnlyWhereTheHoursAgree) {
  suite_test::RemoveKeyedRecord(JCData() / "JCTIMTOT.D01", "260406100020");
  suite_test::EditKeyedRecord(JCData() / "JCTIMTOT.D01", "260408100010", [](std::string& r) {
    jobcost::TimeTotal t = jobcost::DecodeTimeTotal(r);
    t.Hours2 = 7;
    t.Mark = 'V';
    r = jobcost::EncodeTimeTotal(t);
  });
  suite_test::EditKeyedRecord(JCData() / "JCTIMDET.D01", "260406100010", [](std::string& r) {
    jobcost::TimeDetail d = jobcost::DecodeTimeDetail(r);
    d.Earnings = 210;
    r = jobcost::EncodeTimeDetail(d);
  });
  const std::string report = Printed(kAllCards);
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_EQ(TotalsDisagree(report), "");
  const std::string files = IndexAndTotals(JCData());
  EXPECT_NE(files.find("total 260406100020 0.000000 0.000000 [ ]"), std::string::npos) << files;
  EXPECT_NE(files.find("total 260408100010 8.000000 7.000000 [ ]"), std::string::npos) << files;
  EXPECT_NE(files.find("total 260406100010 8.000000 8.000000 [V]"), std::string::npos) << files;
  const std::size_t dunn = report.find("EMPLOYEE 100020 TOTAL");
  ASSERT_NE(dunn, std::string::npos);
  EXPECT_EQ(report.find("ERROR   - DETAIL HOURS ENTERED DO NOT MATCH TOTAL HOURS", dunn), report.find("\r\n", dunn) + 2 + 20)
      << report;
  EXPECT_EQ(CountOf(report, "ERROR   - DETAIL HOURS ENTERED DO NOT MATCH TOTAL HOURS"), 2u);
  EXPECT_EQ(CountOf(report, "WARNING - EARNINGS DO NOT MATCH SUPPORTING RATE, SHIFT OR HOURS TYPE"), 1u);
  EXPECT_NE(report.find("RANGE TOTAL      ERRORS:     2     WARNINGS:     4"), std::string::npos) << report;
}

// A list running at another terminal holds the detail file's control
// record: the second is told at once, writes nothing and returns to the
// selections; the other job-cost reports are not held up.
TEST_F(JCPayRepE2E, ASecondTerminalIsToldAndReturnsWithoutWriting) {
  const fs::path details = JCData() / "JCTIMDET.D01";
  const std::map<std::string, std::string> before = apkill_test::FilesOf(JCData());
  runtime::testing::OtherProgram first(runtime::Installation{}, [&](runtime::RunTimeShareBlock&) {
    keyfile::File* f = nullptr;
    return keyfile::Open(details.string(), {}, &f) == keyfile::Status::kDone &&
           keyfile::LockRecord(f, static_cast<std::uint32_t>(shared::ControlRecordPosition(69)), 1) ==
               keyfile::Status::kDone;
  });
  Printed(kAllCards);
  const std::string words = ScreenWords(snapshots_);
  EXPECT_NE(words.find("The time card edit list is being run at another terminal."), std::string::npos) << snapshots_;
  EXPECT_NE(words.find("Job Cost Program Selections"), std::string::npos);
  EXPECT_EQ(apkill_test::FirstDifference(before, apkill_test::FilesOf(JCData())), "");
  // The summary report reads the job file meanwhile.
  const std::string summary =
      Printed("{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}F{Enter}{Enter}A{Enter}{Wait}");
  EXPECT_NE(summary.find("NUMBER OF JOBS      63"), std::string::npos) << snapshots_;
  first.Release();
  Printed(kAllCards);
  EXPECT_EQ(IndexAndTotals(JCData()).find("[ ]"), std::string::npos) << "run once the other has ended";
}

// The list killed from the menu at writes of every kind (key-2 deletes and
// adds, a totals record added, marks rewritten), then run again: the
// detail file with its keys and the totals file are those of a run that
// was not interrupted. Both roads: every card (the whole equipment index
// rebuilt) and a range of dates (only those dates' entries rebuilt).
TEST_F(JCPayRepE2E, KilledAtItsWritesAndRunAgainItEndsAsAnUninterruptedRun) {
  // A missing totals record (an add) and a stale mark (a rewrite that changes it).
  suite_test::RemoveKeyedRecord(JCData() / "JCTIMTOT.D01", "260406100020");
  suite_test::EditKeyedRecord(JCData() / "JCTIMTOT.D01", "260408100010", [](std::string& r) { r[24] = ' '; });
  const std::vector<std::pair<std::string, std::string>> env = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  const auto timecards = [](const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& [name, content] : apkill_test::FilesOf(root / "CO01/JC")) {
      if (name.starts_with("JCTIM")) out[name] = content;
    }
    return out;
  };
  const struct {
    const char* what;
    std::string keys;
    std::size_t at_least;  // writes the run must make
  } roads[] = {
      {"every card", kAllCards, 13},  // three key-2 deletes and adds, an add, six marks
      {"04/07/26 to 04/08/26",
       kToEditList + "Y{Enter}{C-End}04/07/26{Enter}{C-End}04/08/26{Enter}{Wait}{F10}{Wait}", 6},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    const fs::path reference = dir_.string() + "-ref";
    std::error_code ec;
    fs::remove_all(reference, ec);
    apkill_test::CopyInstallation(dir_, reference);
    const suite_test::TracedRun once = suite_test::RunHtaTraced(reference, {}, road.keys, env, reference / "CO01/JC");
    ASSERT_NE(suite_test::ReadWholeFile(reference / "snap").find("Job Cost Program Selections"), std::string::npos)
        << once.run.errors;
    const std::map<std::string, std::string> want = timecards(reference);
    // The run's writes are few: it is killed at each of them.
    std::set<std::string> kinds;
    for (const suite_test::TracedWrite& w : once.writes) kinds.insert(w.Kind());
    ASSERT_GE(once.writes.size(), road.at_least);
    const fs::path copy = dir_.string() + "-kill";
    for (std::size_t point = 1; point <= once.writes.size(); ++point) {
      fs::remove_all(copy, ec);
      apkill_test::CopyInstallation(dir_, copy);
      const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, road.keys, env, copy / "CO01/JC", point);
      EXPECT_TRUE(killed.killed) << "write " << point << " was not reached";
      // The user starts the list again.
      suite_test::RunHta(copy, {}, road.keys, env);
      const std::string difference = apkill_test::FirstDifference(want, timecards(copy));
      EXPECT_TRUE(difference.empty()) << "killed at write " << point << " (" << once.writes[point - 1].Kind()
                                      << ") and run again: " << difference;
    }
    std::string kind_list;
    for (const std::string& k : kinds) kind_list += " " + k;
    std::printf("edit list kill test, %s: %zu writes of %zu kinds (%s), %zu kill points\n", road.what,
                once.writes.size(), kinds.size(), kind_list.c_str(), once.writes.size());
    fs::remove_all(copy, ec);
    fs::remove_all(reference, ec);
  }
}

}  // namespace
