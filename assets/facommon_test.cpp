/*
 * Checks the menu functions, the page-full test and the file helpers of the fixed-assets tasks
 * against worked values. The menu tests compare text and numbers only, and the page test needs
 * just a share block with two page lengths set. The AssetFile fixture builds a small installation
 * in a scratch directory and opens it, so that ClearSelectionKey and ReadTaxRecord work on actual
 * files.
 */
#include "assets/facommon.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/printer_table.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"


namespace assets {
namespace {

TEST(FaMenu, EveryItemGivesItsGroupTaskAndProgram) {
  struct Case {
    int item;
    int group, task;
    const char* program;
  } cases[] = {
      {1, 1, 1, "FAKEEP.RTM"},   {2, 1, 2, "FAKEEP.RTM"},   {3, 2, 1, "FADUTY.RTM"},   {4, 2, 2, "FADUTY.RTM"},
      {5, 2, 3, "FADUTY.RTM"},   {6, 2, 4, "FADUTY.RTM"},   {7, 3, 1, "FASUMS1.RTM"},  {8, 3, 2, "FASUMS1.RTM"},
      {9, 3, 3, "FASUMS1.RTM"},  {10, 3, 4, "FASUMS1.RTM"}, {11, 4, 5, "FASUMS2.RTM"}, {12, 4, 6, "FASUMS2.RTM"},
  };
  ASSERT_EQ(FaMenuEntries().size(), 12u);
  for (const Case& c : cases) {
    const FaMenuChoice choice = FaMenuChoiceOf(c.item, "FA");
    EXPECT_EQ(choice.group, c.group) << c.item;
    EXPECT_EQ(choice.task, c.task) << c.item;
    EXPECT_EQ(choice.program, c.program) << c.item;
    // The table the menu shows agrees with what a choice writes.
    EXPECT_EQ(FaMenuEntries()[static_cast<std::size_t>(c.item - 1)].group, c.group);
    EXPECT_EQ(FaMenuEntries()[static_cast<std::size_t>(c.item - 1)].task, c.task);
  }
}

TEST(FaMenu, SpecCountsElevenItemsWithoutQryxAndTwelveWith) {
  // The brace is at character 5, so 11 items put 08 over the 20 at character 18 and 11 over the
  // @@; the 8002 between them has to survive.
  const std::string eleven = FaMenuSpec("{  *0}02Y070310101208002@@", 11);
  EXPECT_EQ(eleven, "{  *0}02Y07031010108800211MOQLUTDSIAY<< Fixed Assets Program Selections >");
  // One item more gives 12 / 2 + 3 = 09, the count 12 and the extra hot key 1.
  const std::string twelve = FaMenuSpec("{  *0}02Y070310101208002@@", 12);
  EXPECT_EQ(twelve, "{  *0}02Y07031010109800212MOQLUTDSIAY1<< Fixed Assets Program Selections >");
}

TEST(FaMenu, EntryTitleCentredInThirtySixAndTheTitleLine) {
  EXPECT_EQ(FaEntryTitle(" S - Supporting Schedules <100>"), "Supporting Schedules ");
  EXPECT_EQ(CentredEntryTitle("Supporting Schedules "), "        Supporting Schedules        ");
  EXPECT_EQ(CentredEntryTitle(std::string(40, 'x')), std::string(36, 'x'));
  EXPECT_EQ(FaTitleLine("FADUTY.RTM", "Depreciation Inquiry "),
            "[W06M0101H]FADUTY     [M0012S45M0030]Depreciation Inquiry <>");
}

TEST(FaPageFull, EachDestinationByItsOwnPageLength) {
  runtime::RunTimeShareBlock rt;
  FAState fa(rt);
  rt.report.table.disk_page_length = 20;
  runtime::PrinterEntryFields thirty;
  thirty.page_length = 30;
  // The index has to agree with destination "2" in the cases below, which picks this entry.
  rt.report.table.entries[2] = runtime::MakePrinterEntry(thirty);
  struct Case {
    const char* destination;
    std::int16_t line;
    int needed;
    int full;
  } cases[] = {
      {"D", 13, 1, 0}, {"D", 14, 1, -1}, {"D", 10, 5, -1},  // disk: line + needed reaches 20 - 5
      {"2", 23, 1, 0}, {"2", 24, 1, -1},                    // printer 2: its entry's 30 - 5
      {"S", 21, 9, 0}, {"S", 22, 1, -1},                    // screen: the page itself, whatever is needed
  };
  for (const Case& c : cases) {
    rt.PrintDestination = c.destination;
    // A fresh copy for each case, because FaPageFull sets the line to 1 on a new page.
    std::int16_t line = c.line;
    EXPECT_EQ(FaPageFull(fa, c.needed, line), c.full) << c.destination << " " << c.line;
    EXPECT_EQ(line, c.full ? 1 : c.line) << "a new page starts at its top";
  }
}

class AssetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "SYS");
    std::filesystem::create_directories(dir_ / "FA");
    // Drive C stands for the scratch directory, so the C:\FA names put in the slots reach the
    // files created under FA there.
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt_.installation = inst.installation;
    for (const char* file : {"SYS/COMP.D@@", "FA/FACOMP.D01", "FA/FAASSET.D01"}) {
      ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / file), keyfile::Status::kDone) << file;
    }
    rt_.Files.slots[slot::kCompany] = {"COMP.D@@", "company", runtime::open_mode::kKeyed};
    rt_.Files.slots[slot::kOptions] = {"C:\\FA\\FACOMP.D01", "options", runtime::open_mode::kKeyed};
    rt_.Files.slots[slot::kAssets] = {"C:\\FA\\FAASSET.D01", "assets", runtime::open_mode::kKeyed};
    // The tax file is plain fixed-length records without keys, so it is written directly. The B in
    // the second record shows which one was read and that numbering starts at 1.
    std::string tax(2 * kTaxRecordLength, '\0');
    tax[kTaxRecordLength] = 'B';  // the first byte of record 2
    runtime::testing::WriteFile(dir_ / "FA/FATAX.D01", tax);
    rt_.Files.slots[slot::kTax] = {"C:\\FA\\FATAX.D01", "tax", runtime::open_mode::kPositional};
    // A failed assertion ends SetUp, and GoogleTest then does not run the test body.
    ASSERT_EQ(runtime::OpenNamedFile(rt_).status, 0) << runtime::LastFileProblem(rt_);
  }
  // The keys of key `number`, in order.
  std::vector<std::string> Keys(std::int16_t number) {
    std::vector<std::string> keys;
    rt_.Files.FileSlot = slot::kAssets;
    rt_.Files.slots[slot::kAssets].SlotKeyNumber = number;
    // Operation 0 starts the walk and 2 moves it on. kKeyChanged still counts as a key found;
    // another nonzero status ends the walk.
    rt_.Files.IsamOpCode = 0;
    for (runtime::IsamOperation(rt_); rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged;
         runtime::IsamOperation(rt_)) {
      keys.push_back(rt_.Files.slots[slot::kAssets].SlotKey);
      rt_.Files.IsamOpCode = 2;
    }
    return keys;
  }
  runtime::testing::ScratchDir dir_;
  runtime::RunTimeShareBlock rt_;
  // Declared after rt_ because it keeps a reference to it, and members are built in order of
  // declaration.
  FAState fa_{rt_};
};

TEST_F(AssetFile, ClearSelectionKeyEmptiesThisTerminalsEntriesOfKeyFourAndNothingElse) {
  fa_.TerminalId = "07";
  std::vector<std::string> others;
  for (const char* code : {"E00001", "E00002", "E00003"}) {
    AssetRecord a;
    a.AssetCode = code;
    a.ClassCode = "EQUIP";
    rt_.Files.FileSlot = slot::kAssets;
    runtime::FileSlotEntry& s = rt_.Files.slots[slot::kAssets];
    s.SlotKeyNumber = 1;
    s.SlotKey = a.Key1();
    s.SlotRecord = EncodeAsset(a);
    runtime::RecordAdd(rt_);
    ASSERT_EQ(rt_.StatusWord, 0);
    // The entries point to the record just added through the position in SlotRecordPos. Each
    // record gets four entries under key 4, two of them terminal 07's.
    runtime::KeyEntryInsert(rt_, 2, a.Key2(), s.SlotRecordPos);
    runtime::KeyEntryInsert(rt_, 4, "07S" + a.Key2(), s.SlotRecordPos);
    runtime::KeyEntryInsert(rt_, 4, "07A" + a.Key2(), s.SlotRecordPos);
    // Another terminal's, before and after this one's in key order.
    runtime::KeyEntryInsert(rt_, 4, "01B" + a.Key2(), s.SlotRecordPos);
    runtime::KeyEntryInsert(rt_, 4, "08S" + a.Key2(), s.SlotRecordPos);
    others.push_back("01B" + a.Key2());
    others.push_back("08S" + a.Key2());
  }
  // Three records with four entries each make 12; clearing removes the six that begin with 07 and
  // leaves six.
  ASSERT_EQ(Keys(4).size(), 12u);
  ClearSelectionKey(fa_);
  EXPECT_EQ(rt_.StatusWord, 0);
  // Keys returns key order, while the loop above added the 01B and 08S entries by turns.
  std::sort(others.begin(), others.end());
  EXPECT_EQ(Keys(4), others);
  // Three entries left under keys 1 and 2 show that clearing took out key 4 entries and not the
  // assets' other keys.
  EXPECT_EQ(Keys(1).size(), 3u);
  EXPECT_EQ(Keys(2).size(), 3u);
  ClearSelectionKey(fa_);  // nothing of this terminal's left is no failure
  EXPECT_EQ(rt_.StatusWord, 0);
  EXPECT_EQ(Keys(4).size(), 6u);
}

TEST_F(AssetFile, TaxRecordsByNumber) {
  std::string record;
  ASSERT_TRUE(ReadTaxRecord(fa_, 2, record));
  EXPECT_EQ(record.size(), 192u);
  EXPECT_EQ(record[0], 'B');
  ASSERT_TRUE(ReadTaxRecord(fa_, 1, record));
  EXPECT_EQ(record[0], '\0');
  // 0 lies before the first record, 3 just past the last and 24 far beyond it.
  for (int past : {0, 3, 24}) {
    EXPECT_FALSE(ReadTaxRecord(fa_, past, record)) << past;
    EXPECT_EQ(record, std::string(192, ' '));
    EXPECT_EQ(rt_.StatusWord, 0);
  }
}

}  // namespace
}  // namespace assets
