/*
 * Runs the consolidation, the create and the finishing of an interrupted create on files in a test
 * data directory, then reads those files back to count and add up the entries. Entries are posted
 * through the fixture's open file set, but the tested steps leave the files closed, so a test must
 * call OpenNamedFile before it posts again. The interrupted states are built on disk through a
 * second share block, and the following call has to recover from what it finds there. The
 * remaining tests cover the rewriting of descriptions and the exclusive hold on the module.
 */
#include "payables/apjourn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "payables/ap_task_test_util.h"
#include "payables/ccmodsem.h"
#include "platform/semaphore/semaphore.h"
#include "runtime/dates.h"
#include "runtime/file_moves.h"
#include "runtime/value_codec.h"
#include "shared/aplib_writers.h"

namespace payables {
namespace {

namespace fs = std::filesystem;
using testing::Pad;

// Postings carry March 15 and the task's entry date is March 31, so a test can tell which of the
// two a consolidated entry received.
const std::int16_t kMarch15 = *runtime::DateFromText("03/15/26");
const std::int16_t kMarch31 = *runtime::DateFromText("03/31/26");

class JournalTest : public testing::APTaskTest {
 protected:
  void SetUp() override {
    APTaskTest::SetUp();
    Start("");
    st.entry_date = kMarch31;
  }

  // An entry as a check update posts it.
  void Post(std::int32_t account, const std::string& reference, const std::string& description, double amount) {
    shared::AddGLTransfer(rt, account, reference, kMarch15, description, amount);
    // A failed ASSERT in a helper ends only the helper; the calling test runs on and is reported
    // as failed.
    ASSERT_EQ(rt.StatusWord, 0);
  }

  // A payment cycle's postings of two checks: payments to A/P, cash, a
  // discount taken.
  void PostTwoChecks() {
    // Each check balances: 500.00 - 490.00 - 10.00 = 0 and 250.00 - 250.00 = 0. That makes five
    // entries on three accounts, the counts the create tests rely on.
    Post(200000, "00001001", "ACME01 - Payments", 500.00);
    Post(100000, "00001001", "ACME01 Cash", -490.00);
    Post(450000, "00001001", "ACME01 - Discounts Taken", -10.00);
    Post(200000, "00001002", "CENTRL - Payments", 250.00);
    Post(100000, "00001002", "CENTRL Cash", -250.00);
  }

  std::vector<TransferEntry> Entries(const std::string& dos_name) {
    std::vector<TransferEntry> out;
    for (const std::string& r : Records(dos_name)) out.push_back(CutTransfer(r));
    return out;
  }

  static double Sum(const std::vector<TransferEntry>& entries) {
    double total = 0;
    for (const TransferEntry& e : entries) total += e.amount;
    return total;
  }

  // Generation 01, period 03 and company 01, put together as TransferFileName and ExportFileName
  // do.
  const std::string kTransfer = "C:\\AP\\AP01TGLT.D01";
  const std::string kExport = "C:\\AP\\AP03X.D01";
  JournalState st;
};

TEST_F(JournalTest, ConsolidationLeavesOneNetEntryPerAccount) {
  Post(4000, "INV-1", "first", 100.00);
  Post(4000, "INV-2", "second", -30.00);
  Post(5000, "INV-3", "third", 25.00);

  ConsolidateTransfers(*ap, st, false);
  ASSERT_EQ(rt.StatusWord, 0);

  const std::vector<TransferEntry> entries = Entries(kTransfer);
  // Account 4000 nets to 100.00 - 30.00 = 70.00, and account 5000 keeps its 25.00.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].account, "  4000");
  EXPECT_DOUBLE_EQ(entries[0].amount, 70.00);
  EXPECT_EQ(entries[1].account, "  5000");
  EXPECT_DOUBLE_EQ(entries[1].amount, 25.00);
  // Account 5000 had a single entry, yet it is rewritten too: its reference INV-3, its description
  // and its March 15 date are gone.
  for (const TransferEntry& e : entries) {
    EXPECT_EQ(e.source, "A");
    EXPECT_EQ(e.reference, std::string(8, ' '));
    EXPECT_EQ(e.description, std::string(25, ' '));
    EXPECT_EQ(e.date, kMarch31) << "dated with the entry date";
  }
  EXPECT_FALSE(fs::exists(Path("AP/APWORK.D01"))) << "the work file took the transfer file's place";
}

TEST_F(JournalTest, CreateExportsEveryEntryOnceAndEmptiesTheTransferFile) {
  PostTwoChecks();
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  std::vector<TransferEntry> exported = Entries(kExport);
  ASSERT_EQ(exported.size(), 5u);
  EXPECT_NEAR(Sum(exported), 0.0, 0.005) << "the postings of a check balance";
  EXPECT_TRUE(Entries(kTransfer).empty());

  // A second create finds nothing to export.
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  EXPECT_EQ(Entries(kExport).size(), 5u);

  // The next postings of the period are added to the same export file.
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  Post(200000, "00001003", "DELTAP - Payments", 75.00);
  Post(100000, "00001003", "DELTAP Cash", -75.00);
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  exported = Entries(kExport);
  // Five entries from the first create and two from this one; the empty create in between added
  // none.
  EXPECT_EQ(exported.size(), 7u);
  EXPECT_NEAR(Sum(exported), 0.0, 0.005);
  EXPECT_FALSE(fs::exists(Path("AP/AP03XS.D01"))) << "no staging copy is left behind";
}

TEST_F(JournalTest, WithoutTheLedgerInterfaceCreateOnlyEmptiesTheTransferFile) {
  // Without the interface the five entries are dropped: the create still returns true, but no
  // export file comes into being.
  ap->APUsesGL = "N";
  PostTwoChecks();
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  EXPECT_TRUE(Entries(kTransfer).empty());
  EXPECT_FALSE(fs::exists(Path("AP/AP03X.D01")));
}

TEST_F(JournalTest, ExportWithoutItsIndexIsRebuiltNotEmptied) {
  PostTwoChecks();
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  ASSERT_TRUE(fs::remove(Path("AP/AP03X.K01")));

  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  // One new entry tells the outcomes apart: a rebuilt export holds 5 + 1 = 6 entries, an emptied
  // one would hold 1.
  Post(200000, "00001003", "DELTAP - Payments", 75.00);
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  const std::vector<TransferEntry> exported = Entries(kExport);
  EXPECT_EQ(exported.size(), 6u) << "the five entries exported before are still there";
}

// The states an interrupted create can leave behind, made as it leaves
// them: the staging copy of the export (export + the entries), the mark in
// the transfer file's control record, and the steps of putting the copy in
// the export's place done or not.
class InterruptedCreateTest : public JournalTest {
 protected:
  // The transfer file holds the two checks; the export already holds one
  // entry of an earlier create.
  void SetUp() override {
    JournalTest::SetUp();
    Post(630000, "00000999", "BRIGHT - Payments", 12.00);
    // A real create makes the export and its index, which Stage needs as the base of its staging
    // copy.
    ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
    PostTwoChecks();
  }

  // The staging copy as a run leaves it after its engine pass; `mark`
  // writes the mark as the run does once the copy is complete.
  void Stage(bool complete, bool mark) {
    runtime::CloseFiles(rt);
    ASSERT_EQ(runtime::FileCopy(rt, kExport, "C:\\AP\\AP03XS.D01"), 0);
    ASSERT_EQ(runtime::FileCopy(rt, "C:\\AP\\AP03X.K01", "C:\\AP\\AP03XS.K01"), 0);
    const std::vector<std::string> pending = Records(kTransfer);
    // A second block plays the interrupted run, so the fixture's own block keeps its slots for the
    // create that follows.
    runtime::RunTimeShareBlock other;
    other.installation = rt.installation;
    other.Files.slots[1].SlotFileName = "C:\\AP\\AP03XS.D01";
    other.Files.slots[1].SlotOpenMode = 6;
    other.Files.slots[2].SlotFileName = kTransfer;
    other.Files.slots[2].SlotOpenMode = 6;
    ASSERT_EQ(runtime::OpenNamedFile(other).status, 0);
    // An incomplete copy gets two of the five entries, so it holds 1 + 2 = 3 with the earlier one;
    // a complete copy holds 6.
    const std::size_t n = complete ? pending.size() : 2;
    for (std::size_t i = 0; i < n; ++i) {
      other.Files.FileSlot = 1;
      other.Files.slots[1].SlotKeyNumber = 1;
      other.Files.slots[1].SlotKey = pending[i].substr(0, 6);
      other.Files.slots[1].SlotRecord = pending[i];
      runtime::RecordAdd(other);
      ASSERT_EQ(other.StatusWord, 0);
    }
    if (mark) {
      // The highest record position among the five entries of the transfer
      // file: its records lie at 200, 250, ... after the control record at
      // 150 (50-character slots).
      const std::string text = "EXPORTED03" + runtime::MKL(200 + 4 * 50);
      // Written over the control record at 150, so the entries themselves stay as they are. The
      // position in the mark is 200 + 4 * 50 = 400, that of the last entry the copy contains.
      runtime::RecordWriteAt(other, other.Files.slots[2].SlotHandle, 150, text);
      ASSERT_EQ(other.StatusWord, 0);
    }
    runtime::CloseFiles(other);
  }

  // The count is what reveals a double export: the five entries add up to zero, so copying them
  // twice would still give 12.00, but with 11 entries instead of 6.
  void ExpectExportedOnce() {
    const std::vector<TransferEntry> exported = Entries(kExport);
    EXPECT_EQ(exported.size(), 6u) << "the earlier entry and the five of this create, once each";
    EXPECT_NEAR(Sum(exported), 12.00, 0.005);
    EXPECT_FALSE(fs::exists(Path("AP/AP03XS.D01")));
    EXPECT_FALSE(fs::exists(Path("AP/AP03XS.K01")));
  }
};

TEST_F(InterruptedCreateTest, CopyBrokenOffBeforeTheMarkIsStartedAgain) {
  // The partial copy has to be thrown away; adding all five entries to its three would give 8.
  Stage(false, false);
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  ExpectExportedOnce();
  EXPECT_TRUE(Entries(kTransfer).empty());
}

TEST_F(InterruptedCreateTest, CompleteCopyWithItsMarkIsFinishedNotExportedAgain) {
  // The create must finish the marked copy first and then find nothing left to export; exporting
  // again would give 11 entries.
  Stage(true, true);
  EXPECT_EQ(Entries(kExport).size(), 1u) << "the export itself is untouched until the copy is complete";
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  ExpectExportedOnce();
  EXPECT_TRUE(Entries(kTransfer).empty());
}

TEST_F(InterruptedCreateTest, FinishesAReplacementStoppedHalfway) {
  Stage(true, true);
  // The old index removed and the data file renamed: only the copy's index
  // is left to move.
  fs::remove(Path("AP/AP03X.K01"));
  // The rename replaces the old export data, so the export now has its new data but no index,
  // while the copy's index still has its staging name.
  fs::rename(Path("AP/AP03XS.D01"), Path("AP/AP03X.D01"));
  ASSERT_TRUE(FinishInterruptedCreate(*ap));
  ExpectExportedOnce();
  EXPECT_TRUE(Entries(kTransfer).empty());
}

TEST_F(InterruptedCreateTest, EntriesPostedAfterTheInterruptionStayForTheNextCreate) {
  Stage(true, true);
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0);
  Post(200000, "00001004", "ACME01 - Payments", 40.00);
  // The transfer file now holds six entries, five covered by the mark and one posted later.
  // Emptying it outright would lose the later one, so only the five may go.
  ASSERT_TRUE(FinishInterruptedCreate(*ap));
  ExpectExportedOnce();
  const std::vector<TransferEntry> left = Entries(kTransfer);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].reference, "00001004");

  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  EXPECT_EQ(Entries(kExport).size(), 7u);
}

// "Acme Supply Company" is exactly 19 characters, so with " - PAY" it fills the 25. A shorter name
// is not padded before the code: "ACME01 - PAY" gets its blanks at the end.
TEST(VendorNameDescription, ReplacesTheEndingWithItsCode) {
  const std::vector<JournalSuffix> all(JournalSuffixes().begin(), JournalSuffixes().end());
  struct Case {
    std::string name;
    std::string description;
    std::string expected;
  } cases[] = {
      {"Acme Supply Company Incorporated", "ACME01 - Payments", "Acme Supply Company - PAY"},
      {"Acme Supply Company Incorporated", "ACME01 Cash", "Acme Supply Company - CSH"},
      {"Acme Supply Company Incorporated", "ACME01 adjustment", "Acme Supply Company Incorp"},
      {"ACME01", "ACME01 - Payments", "ACME01 - PAY"},
      // A description cut at 25 characters still ends with 18 of its suffix.
      {"Delta Paper", "DELTAP - Deleted Discount", "Delta Paper - DDN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VendorNameDescription(c.name, c.description, all), Pad(c.expected, 25)) << c.description;
  }
}

TEST_F(JournalTest, VendorNameOptionRewritesExportedDescriptionsOnly) {
  AddVendor("ACME01", "Acme Supply Company Incorporated");
  Post(200000, "00001001", "ACME01 - Payments", 500.00);
  Post(100000, "00001001", "ZZZZZZ Cash", -500.00);
  // CreateJournalEntries is called without the task entry here, so the test sets the option and
  // the suffixes in the state itself.
  st.vendor_names = true;
  st.suffixes.assign(JournalSuffixes().begin(), JournalSuffixes().end());
  ASSERT_TRUE(CreateJournalEntries(*ap, st, false));
  const std::vector<TransferEntry> exported = Entries(kExport);
  ASSERT_EQ(exported.size(), 2u);
  // Account 100000 comes first although it was posted second, because the engine copies in account
  // order.
  EXPECT_EQ(exported[0].description, Pad("ZZZZZZ Cash", 25)) << "no such vendor: kept";
  EXPECT_EQ(exported[1].description, Pad("Acme Supply Company - PAY", 25));
}

TEST_F(JournalTest, ExclusiveRequestIsRefusedWhileAnotherSessionUsesTheModule) {
  semaphore::Handle other = semaphore::kNoHandle;
  std::int16_t status = 0;
  semaphore::SemaphoreShared("C:\\AP\\APUTMU.S01", other, status);
  ASSERT_EQ(status, semaphore::kGranted);

  // 7 is neither of the results expected below, so reading 0 afterwards proves that the request
  // set it.
  std::int16_t granted = 7;
  RequestModuleExclusive(*ap, ap->APDataPath, granted, "AP");
  EXPECT_EQ(granted, 0);
  EXPECT_NE(Snapshots().find("Other users are currently running programs"), std::string::npos)
      << Snapshots();

  semaphore::SemaphoreRelease(other, status);
  RequestModuleExclusive(*ap, ap->APDataPath, granted, "AP");
  EXPECT_EQ(granted, -1) << "granted once the other session has left";
  // The claim travels in the block: another request is refused by it.
  semaphore::SemaphoreShared("C:\\AP\\APUTMU.S01", other, status);
  // Even a shared request is turned down while the exclusive hold stands.
  EXPECT_NE(status, semaphore::kGranted);
}

}  // namespace
}  // namespace payables
