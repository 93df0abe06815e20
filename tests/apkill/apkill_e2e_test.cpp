// The payment cycle's multi-file writers killed at their writes, from the
// main menu on the demo company, and run again (writer_kill.h).

#include "tests/apkill/writer_kill.h"
#include "tests/apupdate/cycle_fixture.h"
#include "tests/support/ap_demo.h"

namespace apkill_test {
namespace {

using suite_test::ToAPTask;

constexpr int kUpdateChecks = 11;
constexpr int kVoidChecks = 12;
constexpr int kJournal = 13;
constexpr int kClose = 14;

const std::string kUpdate = ToAPTask(kUpdateChecks) + "Y{Enter}";
// Acme's check voided: no control report, the vendor, the first of its
// checks from the list, "Correct Check" and "Void This Check" answered yes.
const std::string kVoid = ToAPTask(kVoidChecks) + "{Esc}ACME01{Enter}{F2}{Enter}{Enter}{Enter}{Esc}{F10}";
// The G/L journal entries created, listed as they are made.
const std::string kCreateJournal = ToAPTask(kJournal) + "{Enter}{Enter}TY{Enter}";
// The period closed: neither the end of the calendar year nor of the fiscal.
const std::string kClosePeriod = ToAPTask(kClose) + "{Enter}{Enter}";

class WriterKillTest : public apupdate_test::CycleTest {
 protected:
  void SetUp() override {
    CycleTest::SetUp();
    suite_test::InstallAPPrograms(root_);
  }

  // The demo company with a printed check run, and the sessions `keys`
  // run on it from the menu.
  void Prepare(const std::vector<std::string>& sessions) {
    OpenSet();
    SelectAndPrint();
    runtime::CloseFiles(rt);
    for (const std::string& keys : sessions) {
      const suite_test::HtaRun run = suite_test::RunHtaWithTexts(root_, keys);
      ASSERT_EQ(run.status, 0) << run.errors;
    }
  }
};

TEST_F(WriterKillTest, CheckUpdateKilledAtAnyWriteAndRunAgainEndsInTheFilesOfOneUpdate) {
  Prepare({});
  ExpectRepeatable(root_, "CO01", kUpdate, kUpdate, 24);
}

TEST_F(WriterKillTest, VoidKilledAtAnyWriteAndRunAgainEndsInTheFilesOfOneVoid) {
  Prepare({kUpdate});
  ExpectRepeatable(root_, "CO01", kVoid, kVoid, 12);
}

TEST_F(WriterKillTest, JournalCreateKilledAtAnyWriteAndRunAgainEndsInTheFilesOfOneCreate) {
  Prepare({kUpdate});
  ExpectRepeatable(root_, "CO01", kCreateJournal, kCreateJournal, 12);
}

TEST_F(WriterKillTest, PeriodCloseKilledAtAnyWriteAndRunAgainEndsInTheFilesOfOneClose) {
  Prepare({kUpdate, kCreateJournal});
  ExpectRepeatable(root_, "CO01", kClosePeriod, kClosePeriod, 12);
}

}  // namespace
}  // namespace apkill_test
