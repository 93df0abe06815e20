/*
 * Checks the control record, the options lists, the space figures and file deletion against keyed
 * files that the fixture creates for each test. Besides return values the tests look at the state
 * left in rt, mainly StatusWord, SlotKey and SlotRecordPos, since callers act on these.
 * OptionsTest adds a helper that stores an options record with chosen accounts.
 */
#include "shared/aplib_control.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "runtime/file_table.h"
#include "shared/ap_files_test_util.h"

namespace shared {
namespace {

using ControlTest = testing::ApFilesTest;
using testing::Pad;

TEST(ControlRecordPosition, FirstRecordBoundaryAtOrAfterByte128) {
  // Lengths below, at and above 128: two records of 75 reach 150, 128 is itself a boundary, and
  // for 277 or 300 the first boundary after the file's start already lies beyond byte 128.
  const struct {
    std::int32_t length, position;
  } cases[] = {{50, 150}, {128, 128}, {277, 277}, {75, 150}, {300, 300}};
  for (const auto& c : cases) EXPECT_EQ(ControlRecordPosition(c.length), c.position) << c.length;
}

TEST_F(ControlTest, ControlRecordRoundTripsAndStaysOutOfTheVendors) {
  // 277 is the vendor file's record length, so the control record also lies at position 277, the
  // place the add below must not take.
  const std::string totals = Pad("TOTALS 000123", 277);
  // Written before there is a vendor, so that the first add meets a control record already in
  // place.
  EXPECT_EQ(WriteControlRecord(rt, totals), 0);
  AddVendor("V001", "Acme Supply");
  EXPECT_NE(rt.Files.slots[3].SlotRecordPos, 277) << "an add never takes the control record";

  EXPECT_EQ(ReadControlRecord(rt), totals);
  EXPECT_EQ(rt.StatusWord, 0);
  UpdateControlRecord(rt, "CHANGED");
  EXPECT_EQ(ReadControlRecord(rt), Pad("CHANGED000123", 277)) << "the packed text replaces only its own length";

  rt.Files.FileSlot = 3;
  rt.Files.slots[3].SlotKeyNumber = 1;
  // Operation 0 lands on the single vendor and operation 2 steps on from it. If the control record
  // were in the index, that step would find it instead of reporting the end, 103.
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  EXPECT_EQ(rt.Files.slots[3].SlotKey, "V001  ");
  rt.Files.IsamOpCode = 2;
  runtime::IsamOperation(rt);
  EXPECT_EQ(rt.StatusWord, 103) << "keyed reads never reach the control record";
}

class OptionsTest : public testing::ApFilesTest {
 protected:
  // The 18 entries stand for fields 17 to 34: entries 0 to 8 are the first account list, 9 to 17
  // the second.
  void AddOptions(const std::array<const char*, 18>& accounts) {
    std::string r;
    InitRecord(table, 2, r);
    SetField(table, 2, 1, "AP", r);
    SetField(table, 2, 14, "000042", r);
    for (int f = 17; f <= 34; ++f) SetField(table, 2, f, accounts[f - 17], r);
    Add(2, "AP", r);
  }
};

TEST_F(OptionsTest, AccountListsBecomeMenuItemsOfTheirDigits) {
  AddOptions({"010100", "000000", "000000", "101000", "000000", "000000", "000000", "000000", "000000",  // 17-25
              "000000", "000000", "020200", "000000", "000000", "000000", "000000", "000000", "000000"}); // 26-34
  std::array<double, 11> values{};
  std::array<std::string, 11> items;
  // Old text in each element shows that the one after the last item is really emptied.
  items.fill("old");
  ModuleAccountText(rt, table, values, items);
  EXPECT_EQ(items[1], " 1 - 10100");
  EXPECT_EQ(items[2], " 4 - 101000");
  EXPECT_EQ(items[3], "");
  EXPECT_EQ(values[0], 3);
  EXPECT_EQ(values[1], 10100);
  EXPECT_EQ(values[4], 101000);
  EXPECT_EQ(values[2], 0);

  items.fill("old");
  // `values` still holds the first list here; the second call overwrites elements 0 to 9. The only
  // account is in field 28, the third of its list, hence " 3 -".
  ModuleAccountText2(rt, table, values, items);
  EXPECT_EQ(items[1], " 3 - 20200");
  EXPECT_EQ(items[2], "");
  EXPECT_EQ(values[0], 2);

  EXPECT_EQ(ModuleRecordNumber(rt, table, 2), 42);
}

TEST_F(OptionsTest, MissingOptionsRecordGivesNoneOfAnotherRecord) {
  Add(2, "AQ", Pad("AQ", 218));  // a record after "AP": the search stops on it
  EXPECT_EQ(ReadModuleRecord(rt, 2), "");
  // The search did stop on "AQ", with 105 for a key that is not exact, yet no text of that record
  // may come back.
  EXPECT_EQ(rt.StatusWord, 105);
}

TEST_F(ControlTest, DataFileSpaceCountsKeyAndDataFilesInWholeBlocks) {
  AddVendor("V001", "Acme Supply");
  auto blocks = [](const std::string& path, std::int32_t block) {
    const auto size = static_cast<std::int32_t>(std::filesystem::file_size(path));
    // Rounds up to whole blocks: 1000 bytes at 512 give 2 blocks, 1024 bytes.
    return (size + block - 1) / block * block;
  };
  const std::int32_t expected = blocks(dir_ / "AP/AP01VEND.K01", 512) + blocks(dir_ / "AP/AP01VEND.D01", 512) +
                                blocks(dir_ / "AP/AP01DTL.K01", 512) + blocks(dir_ / "AP/AP01DTL.D01", 512);
  rt.Files.slots[11].SlotFileName = "ABC";  // too short to name a file pair: passed over
  // The characters are slot numbers 3, 7 and 11, so two file pairs are counted and the short name
  // adds nothing.
  EXPECT_EQ(DataFileSpace(rt, std::string{'\x03', '\x07', '\x0b'}, 512), expected);
  EXPECT_GT(DiskFreeSpace(rt, "C:\\AP", 512), 0);
  EXPECT_GT(DiskFreeSpace(rt, "c", 512), 0) << "a lower-case drive letter names the same drive";
  EXPECT_EQ(DiskFreeSpace(rt, "", 512), 0) << "no drive";
}

// The close measures the directory the user typed, however it is written.
TEST_F(ControlTest, DiskFreeSpaceMeasuresTheDirectoryTyped) {
  // Four spellings of the same AP directory, then a directory that does not exist, a path climbing
  // above the drive's top and a drive that is not mapped.
  const struct {
    const char* where;
    bool has_space;
  } cases[] = {
      {"C:\\AP\\", true}, {"\\AP\\", true}, {"..\\AP\\", true},  {"c:\\ap", true},
      {"C:\\NOSUCH\\", false}, {"C:\\..\\..\\", false}, {"Q:\\AP\\", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DiskFreeSpace(rt, c.where, 512) > 0, c.has_space) << c.where;
  }
}

TEST_F(ControlTest, DeleteFileIfPresent) {
  runtime::testing::WriteFile(dir_ / "AP/WORK.TMP", "x");
  DeleteFileIfPresent(rt, "C:\\AP\\WORK.TMP");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "AP/WORK.TMP"));
  // The file is already gone, and deleting it again must still leave StatusWord at 0.
  DeleteFileIfPresent(rt, "C:\\AP\\WORK.TMP");
  EXPECT_EQ(rt.StatusWord, 0);
}

}  // namespace
}  // namespace shared
