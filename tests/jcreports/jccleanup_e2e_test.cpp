// The clean-up of an unfinished job-cost installation: JCSUMS1.RTM finds
// job cost "C" in the company record, and the program selections take the
// installation back under the record's lock (module 8 "N", its data path
// blank, the job-cost options files deleted when they are there). The main
// menu does not offer a module whose installation is under way, so the
// program is started in a session the menu made for the summary report
// (kept), after the record was changed, as a chain from the menu starts
// it. The clean-up killed between its writes is tests/cleanupkill's.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/installation.h"
#include "runtime/other_program_test_util.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;
using suite_test::CountOf;

constexpr std::size_t kStatus = 109;             // 0-based start of the module statuses
constexpr std::size_t kJCStatus = kStatus + 7;   // module 8
constexpr std::size_t kJCPath = 129 + 30 * 7;    // path slot 8

// To the summary report of company 01 from the main menu.
const std::string kToSummary = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Enter}F";
// In JCSUMS1.RTM: Escape at the output question leaves the report, and the
// selections clean up.
const std::string kLeave = "{Esc}";

class JCCleanUpE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"JCSUMS1.RTM"}; }
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    Hta(kToSummary, {"--keep-session"});
    session_ = KeptSession();
    ASSERT_FALSE(session_.empty()) << stderr_;
    SetJobCostStatus(dir_, 'C');
  }
  // JCSUMS1.RTM started in the kept session with `keys`.
  void Run(const std::string& keys) {
    const suite_test::HtaRun run = suite_test::RunProgramInSession(dir_, session_, "JCSUMS1.RTM", keys);
    snapshots_ = run.snapshots;
    stderr_ = run.errors;
  }
  fs::path session_;
  static void SetJobCostStatus(const fs::path& root, char status) {
    suite_test::EditKeyedRecord(root / "sys/COMP.D@@", "01", [&](std::string& r) { r[kJCStatus] = status; });
  }
  static std::string CompanyRecord(const fs::path& root) {
    for (const auto& [key, record] : suite_test::Records(root / "sys/COMP.D@@", 1)) {
      if (key.substr(0, 2) == "01") return record;
    }
    return {};
  }
};

TEST_F(JCCleanUpE2E, TheCleanUpChangesOnlyModuleEightAndDeletesTheOptionsFiles) {
  const std::string before = CompanyRecord(dir_);
  Run(kLeave);
  const std::string after = CompanyRecord(dir_);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[kJCStatus], 'N') << snapshots_;
  EXPECT_EQ(after.substr(kJCPath, 30), std::string(30, ' '));
  std::string expected = before;
  expected[kJCStatus] = 'N';
  expected.replace(kJCPath, 30, std::string(30, ' '));
  EXPECT_EQ(after, expected) << "every other byte as it was";
  EXPECT_FALSE(fs::exists(dir_ / "CO01/JC/JCCOMP.D01"));
  EXPECT_FALSE(fs::exists(dir_ / "CO01/JC/JCCOMP.K01"));
  EXPECT_TRUE(fs::exists(dir_ / "CO01/JC/JCJOBMAS.D01")) << "only the options files go";
  // The selections then find no options file and hand back to the menu.
  EXPECT_NE(suite_test::ScreenWords(snapshots_).find("Job Cost Options file for 01 not found."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << "handed back to the main menu";
}

TEST_F(JCCleanUpE2E, OnlyTheOptionsFilesThatAreThereAreDeleted) {
  fs::remove(dir_ / "CO01/JC/JCCOMP.K01");
  Run(kLeave + "{Enter}");
  EXPECT_EQ(CompanyRecord(dir_)[kJCStatus], 'N') << snapshots_;
  EXPECT_FALSE(fs::exists(dir_ / "CO01/JC/JCCOMP.D01"));
}

TEST_F(JCCleanUpE2E, AHeldCompanyRecordAsksToRetry) {
  const fs::path company_file = dir_ / "sys/COMP.D@@";
  runtime::testing::OtherProgram holder(runtime::Installation{}, [&](runtime::RunTimeShareBlock&) {
    keyfile::File* f = nullptr;
    keyfile::Entry e{1, "01", 0};
    return keyfile::Open(company_file.string(), {}, &f) == keyfile::Status::kDone &&
           keyfile::FindEqual(f, &e) == keyfile::Status::kDone &&
           keyfile::LockRecord(f, e.position, 1) == keyfile::Status::kDone;
  });
  Run(kLeave);
  const std::string asked = suite_test::ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(asked.find("Company File record for Company 01 is in use by another program. This record must be "
                       "available before installation can continue."),
            std::string::npos)
      << asked;
  EXPECT_NE(asked.find("RETRY - Y/N"), std::string::npos);
  // No: the installation stays unfinished, nothing deleted, home.
  Run(kLeave + "N");
  EXPECT_EQ(CompanyRecord(dir_)[kJCStatus], 'C');
  EXPECT_TRUE(fs::exists(dir_ / "CO01/JC/JCCOMP.D01"));
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << snapshots_;
  // Released, Yes finishes it.
  Run(kLeave + "Y");
  EXPECT_EQ(CompanyRecord(dir_)[kJCStatus], 'C') << "still held when asked again";
  holder.Release();
  Run(kLeave + "{Enter}");
  EXPECT_EQ(CompanyRecord(dir_)[kJCStatus], 'N') << snapshots_;
}

}  // namespace
