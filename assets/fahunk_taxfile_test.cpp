// The engine's tax records read from the company's tax file.

#include <gtest/gtest.h>

#include <filesystem>

#include "assets/facommon.h"
#include "assets/fahunk.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/screen_test_util.h"

namespace assets {
namespace {

class DepreciationTaxRecords : public runtime::testing::ScreenTest {
 protected:
  // A tax file of `records` records, record k filled with the byte k.
  void Install(int records) {
    std::filesystem::create_directories(dir_ / "FA");
    runtime::InstallationResult inst = runtime::ParseInstallation("drive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string tax;
    for (int k = 1; k <= records; ++k) tax += std::string(kTaxRecordLength, static_cast<char>(k));
    runtime::testing::WriteFile(dir_ / "FA/FATAX.D01", tax);
    // The slots before the tax file's hold other files of the task.
    for (int k = 1; k < slot::kTax; ++k) {
      const std::string name = "OTHER" + std::to_string(k) + ".D01";
      runtime::testing::WriteFile(dir_ / ("FA/" + name), std::string(10, 'x'));
      rt.Files.slots[k] = {"C:\\FA\\" + name, "other", runtime::open_mode::kPositional};
    }
    rt.Files.slots[slot::kTax] = {"C:\\FA\\FATAX.D01", "tax", runtime::open_mode::kPositional};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    runtime::CommonStrings(rt);
  }
  FAState fa_{rt};
};

TEST_F(DepreciationTaxRecords, EveryRecordOfAWholeFileWithoutAMessage) {
  Start("");
  Install(kTaxRecordCount);
  const DepreciationTaxFile tax = LoadDepreciationTaxFile(fa_);
  for (int k = 1; k <= kTaxRecordCount; ++k) {
    EXPECT_EQ(tax.Record(k), std::string(kTaxRecordLength, static_cast<char>(k))) << k;
  }
  EXPECT_EQ(ReadDepreciationTaxTable(fa_, 7), std::string(kTaxRecordLength, '\7'));
  EXPECT_EQ(Snapshots().find("unable to read tax file"), std::string::npos);
}

TEST_F(DepreciationTaxRecords, ARecordThatCannotBeReadIsShownAndComesBackBlank) {
  Start("");
  Install(3);
  EXPECT_EQ(ReadDepreciationTaxTable(fa_, 2), std::string(kTaxRecordLength, '\2'));
  EXPECT_EQ(ReadDepreciationTaxTable(fa_, 4), std::string(kTaxRecordLength, ' '));
  EXPECT_NE(Snapshots().find("unable to read tax file"), std::string::npos) << Snapshots();
  EXPECT_EQ(rt.StatusWord, 0);
}

// Loaded for the engine, a record the file does not hold is an empty one
// (no percentages, no rate), not blanks that would read as 32%.
TEST_F(DepreciationTaxRecords, TheEngineTakesAMissingRecordAsEmpty) {
  std::string keys;
  for (int k = 4; k <= kTaxRecordCount; ++k) keys += "{Enter}";
  Start(keys);
  Install(3);
  const DepreciationTaxFile tax = LoadDepreciationTaxFile(fa_);
  EXPECT_EQ(tax.Record(3), std::string(kTaxRecordLength, '\3'));
  EXPECT_EQ(tax.Record(4), std::string(kTaxRecordLength, '\0'));
  EXPECT_EQ(tax.Byte(21, 17), 0);
}

}  // namespace
}  // namespace assets
