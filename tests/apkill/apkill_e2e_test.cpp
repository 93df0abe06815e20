// The payment cycle's multi-file writers killed at their writes, from the
// main menu on the demo company, and run again (writer_kill.h).

#include "tests/apkill/writer_kill.h"
#include "tests/apupdate/cycle_fixture.h"
#include "tests/support/ap_demo.h"

namespace apkill_test {
namespace {

using suite_test::ToAPTask;

constexpr int kSelectInvoices = 7;
constexpr int kUpdateChecks = 11;
constexpr int kVoidChecks = 12;
constexpr int kJournal = 13;
constexpr int kClose = 14;

const std::string kUpdate = ToAPTask(kUpdateChecks) + "Y{Enter}";
// Acme's check voided: the control report to the assigned printer (spooled
// outside the company's files), the vendor, the first of its
// checks from the list, "Correct Check" and "Void This Check" answered yes.
const std::string kVoid = ToAPTask(kVoidChecks) + "{Enter}ACME01{Enter}{F2}{Enter}{Enter}{Enter}{Esc}{F10}";
// The G/L journal entries created, listed as they are made.
const std::string kCreateJournal = ToAPTask(kJournal) + "{Enter}{Enter}TY{Enter}";
// The period closed: neither the end of the calendar year nor of the fiscal.
const std::string kClosePeriod = ToAPTask(kClose) + "{Enter}{Enter}";

// The automatic selection (cash account 1, due by 03/31/26, discounts dated
// 03/15/26 to 03/22/26), then a manual check for CENTRL: 440.25, dated
// 03/15/26, number 1500, paying CIF-880213 chosen by hand; the control
// report to printer 1 (spooled outside the company's files). F10 at the
// vendor choice, Escape in the AP menu, F10 in MENU.RTM.
const std::string kLeaveSelection = "{F10}{Esc}{F10}";
const std::string kManualCheck = ToAPTask(kSelectInvoices) +
                                 "{Enter}Y{Enter}{Enter}{Enter}03/31/26{Enter}{Enter}"
                                 "SCENTRL{Enter}M{Enter}440.25{Enter}03/15/26{Enter}1500{F10}{Enter}{Enter}M{Esc}"
                                 "Y{Enter}{Esc}{Esc}" + kLeaveSelection;
// The selection task entered again, working from the selection made, and
// left: what the user does after a stop.
const std::string kSelectionAgain = ToAPTask(kSelectInvoices) + "Y{Enter}{F10}{Enter}" + kLeaveSelection;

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

// The posting of a manual check: its payment line, G/L transfers, the paid
// document unselected, the vendor and the control record. Killed at any of
// its writes (from its first output on, the decision made), the next visit
// of the selection task finishes it: the files are those of a check posted
// once and the same visit after it.
TEST_F(WriterKillTest, ManualCheckKilledAtAnyWriteIsFinishedByTheNextSelectionAsIfPostedOnce) {
  KillWindow window;
  window.starts = [](const suite_test::TracedWrite& w) {
    const std::string kind = w.Kind();
    return kind.starts_with("AP01DTL.D01 ") || kind.starts_with("AP01TGLT.D01 ") || kind.starts_with("AP01CHKS.D01 ");
  };
  window.after_reference = kSelectionAgain;
  ExpectRepeatable(root_, "CO01", kManualCheck, kSelectionAgain, 12, window);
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
