// The AP period end on the demo company: after a payment cycle has left its
// postings in the G/L transfer file, task 11 lists them (a golden report),
// creates the journal entries into the period's export file once, and task
// 12 closes the period; APDUTY2 then works on the new generation's files.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "platform/semaphore/semaphore.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib_writers.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ToAPTask;

// MENU.RTM's task menu: 13 "J - Create G/L Journal Entries", 14 "C - Close
// Current Period".
constexpr int kJournal = 13;
constexpr int kClose = 14;

class APPeriodE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    // hta puts the session's semaphores in the system directory; the test
    // takes its claims of another user there too.
    setenv("HTA_SEM_DIR", (dir_ / "sys/SEM").c_str(), 1);
  }
  void TearDown() override {
    for (semaphore::Handle h : claims_) {
      std::int16_t status = 0;
      semaphore::SemaphoreRelease(h, status);
    }
    unsetenv("HTA_SEM_DIR");
    APDemoTest::TearDown();
  }

  struct Posting {
    std::int32_t account;
    const char* check;
    const char* description;
    double amount;
  };

  // `postings` added to the transfer file of generation `gen` as the check
  // update adds them.
  void Post(const std::vector<Posting>& postings, const std::string& gen = "01") {
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = sys\ndrive.C = .\n", dir_.string());
    ASSERT_TRUE(inst.ok) << inst.error;
    runtime::RunTimeShareBlock rt;
    rt.installation = inst.installation;
    const std::string ap = "C:\\CO01\\AP\\AP" + gen;
    const char* bases[] = {"VEND", "ADDR", "AUTO", "INV", "DTL", "JOBC", "CHKS", "TGLT"};
    rt.Files.slots[1].SlotFileName = "C:\\CO01\\AP\\APCOMP.D01";
    rt.Files.slots[2].SlotFileName = "COMP.D@@";
    for (int i = 0; i < 8; ++i) rt.Files.slots[static_cast<std::size_t>(3 + i)].SlotFileName = ap + bases[i] + ".D01";
    for (int s = 1; s <= 10; ++s) rt.Files.slots[static_cast<std::size_t>(s)].SlotOpenMode = 6;
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    const std::int16_t day = *runtime::DateFromText("03/15/26");
    for (const Posting& p : postings) {
      shared::AddGLTransfer(rt, p.account, p.check, day, p.description, p.amount);
      ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
    }
    runtime::CloseFiles(rt);
  }

  // The payment cycle's postings of three checks.
  void PostChecks(const std::string& gen = "01") {
    Post({
             {200000, "00001002", "ACME01 - Payments", 1250.00},
             {100000, "00001002", "ACME01 Cash", -1225.00},
             {450000, "00001002", "ACME01 - Discounts Taken", -25.00},
             {200000, "00001003", "CENTRL - Payments", 480.50},
             {100000, "00001003", "CENTRL Cash", -480.50},
             {201000, "00001004", "DELTAP - Payments", 312.40},
             {101000, "00001004", "DELTAP Cash", -306.15},
             {450000, "00001004", "DELTAP - Discounts Taken", -6.25},
         },
         gen);
  }

  std::size_t Count(const fs::path& data_file) {
    keyfile::File* f = nullptr;
    if (keyfile::Open(data_file.string(), {}, &f) != keyfile::Status::kDone) return 0;
    std::size_t n = 0;
    keyfile::Entry e{1, "", 0};
    for (keyfile::Status s = keyfile::First(f, &e); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
         s = keyfile::Next(f, &e)) {
      ++n;
    }
    keyfile::Close(f);
    return n;
  }

  // The one report the session printed to the spool directory.
  std::string Spooled() const {
    std::vector<fs::path> found;
    if (fs::exists(dir_ / "sys/SPOOL")) {
      for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) found.push_back(e.path());
    }
    return found.size() == 1 ? suite_test::ReadWholeFile(found[0]) : std::string();
  }

  std::vector<semaphore::Handle> claims_;
};

// The runs below end in the AP menu, which takes none of the F10s the
// console types once the script is used up (doc/console.md); their keys
// stop short of it because every key typed while a report prints is taken
// by its break check. What they leave on disk and in the spool is checked.

// One entry of amount 0: a credit of 0.00 in the credit column (columns
// 68-79), then only the blank lines of the account and of the run.
TEST_F(APPeriodE2E, SingleZeroEntryListsAsACreditWithoutTotals) {
  Post({{200000, "00001005", "ACME01 - Payments", 0.0}});
  Hta(ToAPTask(kJournal) + "{Enter}{C-End}03/31/26{Enter}L");
  const std::string report = Spooled();
  ASSERT_FALSE(report.empty()) << snapshots_;
  const std::string detail =
      " 200000 A  00001005  03/15/26 ACME01 - Payments        " + std::string(12, ' ') + "        0.00\r\n";
  const std::size_t at = report.find(detail);
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_EQ(report.substr(at + detail.size()).rfind(" \r\n \r\n", 0), 0u) << report;
  EXPECT_EQ(report.find("Total:"), std::string::npos) << "no account or run total for one entry";
  EXPECT_NE(report.find("*** End of List G/L Transfers ***"), std::string::npos);
}

TEST_F(APPeriodE2E, CreatingTwiceExportsTheEntriesOnce) {
  PostChecks();
  const fs::path exported = dir_ / "CO01/AP/AP03X.D01";
  // T, then Yes to listing them while they are created.
  Hta(ToAPTask(kJournal) + "{Enter}{Enter}TY{Enter}");
  EXPECT_EQ(Count(exported), 8u) << snapshots_;
  EXPECT_EQ(Count(dir_ / "CO01/AP/AP01TGLT.D01"), 0u);
  for (const auto& e : fs::directory_iterator(dir_ / "CO01/AP")) {
    EXPECT_EQ(e.path().filename().string().find("XS."), std::string::npos) << "staging file left: " << e.path();
  }

  Hta(ToAPTask(kJournal) + "{Enter}{Enter}TY{Enter}");
  EXPECT_NE(snapshots_.find("There are no G/L transfer entries."), std::string::npos) << snapshots_;
  EXPECT_EQ(Count(exported), 8u) << "nothing exported twice";
}

TEST_F(APPeriodE2E, CreateBeforeListingAsksAndNoChangesNothing) {
  PostChecks();
  Hta(ToAPTask(kJournal) + "{Enter}{Enter}TN");
  EXPECT_NE(snapshots_.find("The G/L transfer entries have not been listed yet."), std::string::npos) << snapshots_;
  EXPECT_NE(snapshots_.find("TRANSFER OPTIONS"), std::string::npos) << "the options again";
  EXPECT_EQ(Count(dir_ / "CO01/AP/AP01TGLT.D01"), 8u);
  EXPECT_FALSE(fs::exists(dir_ / "CO01/AP/AP03X.D01"));
}

TEST_F(APPeriodE2E, ExclusiveTasksAreRefusedWhileAnotherSessionUsesAP) {
  semaphore::Handle other = semaphore::kNoHandle;
  std::int16_t status = 0;
  semaphore::SemaphoreShared("C:\\CO01\\AP\\APUTMU.S01", other, status);
  ASSERT_EQ(status, semaphore::kGranted);
  claims_.push_back(other);
  PostChecks();

  Hta(ToAPTask(kClose));
  EXPECT_NE(snapshots_.find("Other users are currently running programs which affect Accounts Payable's"),
            std::string::npos)
      << snapshots_;
  EXPECT_FALSE(fs::exists(dir_ / "CO01/AP/AP02VEND.D01"));

  Hta(ToAPTask(kJournal) + "{Enter}{Enter}TY{Enter}");
  EXPECT_NE(snapshots_.find("Other users are currently running programs which affect Accounts Payable's"),
            std::string::npos)
      << snapshots_;
  EXPECT_EQ(Count(dir_ / "CO01/AP/AP01TGLT.D01"), 8u) << "nothing changed";
}

// A payment selection open (invoices selected, no checks printed): the
// close is refused before anything is made, and the selection stays whole.
TEST_F(APPeriodE2E, TheCloseIsRefusedWhileInvoicesAreSelected) {
  const std::string select = ToAPTask(7) + "{Enter}Y{Enter}{Enter}{Enter}03/31/26{Enter}{Enter}{F10}{Wait}{Esc}";
  ASSERT_EQ(Hta(select), 0) << stderr_;
  const auto selection = suite_test::Records(dir_ / "CO01/AP/AP01INV.D01", 4);
  ASSERT_FALSE(selection.empty()) << snapshots_;
  const auto vendors = suite_test::Records(dir_ / "CO01/AP/AP01VEND.D01", 1);

  Hta(ToAPTask(kClose));
  EXPECT_NE(FirstWait().find("Invoices are selected for payment."), std::string::npos) << snapshots_;
  Hta(ToAPTask(kClose) + "{Enter}");
  EXPECT_NE(FirstWait().find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_FALSE(fs::exists(dir_ / "CO01/AP/AP02VEND.D01"));
  EXPECT_FALSE(fs::exists(dir_ / "CO01/AP/AP02INV.D01"));
  std::string options;
  suite_test::EditKeyedRecord(dir_ / "CO01/AP/APCOMP.D01", "AP", [&](std::string& r) { options = r; });
  EXPECT_EQ(options.substr(22, 2), "01") << "the generation stays";
  EXPECT_EQ(suite_test::Records(dir_ / "CO01/AP/AP01INV.D01", 4), selection);
  EXPECT_EQ(suite_test::Records(dir_ / "CO01/AP/AP01VEND.D01", 1), vendors);
}

TEST_F(APPeriodE2E, AfterTheCloseAPDUTY2WorksOnTheNewGeneration) {
  PostChecks();
  // Yes to closing with entries in the transfer file; not the end of the
  // calendar year, nor of the fiscal year.
  Hta(ToAPTask(kClose) + "Y{Enter}{Enter}{Enter}");
  ASSERT_TRUE(fs::exists(dir_ / "CO01/AP/AP02VEND.D01")) << snapshots_;
  std::string options;
  suite_test::EditKeyedRecord(dir_ / "CO01/AP/APCOMP.D01", "AP", [&](std::string& r) { options = r; });
  EXPECT_EQ(options.substr(22, 2), "02") << "generation";
  EXPECT_EQ(Count(dir_ / "CO01/AP/AP02VEND.D01"), Count(dir_ / "CO01/AP/AP01VEND.D01"));
  EXPECT_EQ(Count(dir_ / "CO01/AP/AP02TGLT.D01"), 8u) << "the transfer file copied whole";

  // The old generation gone: the next task can only be working on the new.
  for (const auto& e : fs::directory_iterator(dir_ / "CO01/AP")) {
    if (e.path().filename().string().rfind("AP01", 0) == 0) fs::remove(e.path());
  }
  Hta(ToAPTask(kJournal) + "{Enter}{Enter}L");
  EXPECT_EQ(snapshots_.find("not found"), std::string::npos) << snapshots_;
  const std::string report = Spooled();
  EXPECT_NE(report.find("CENTRL - Payments"), std::string::npos) << snapshots_;
}
}  // namespace
