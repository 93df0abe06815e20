#include "runtime/file_moves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

class FileMovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "SYS");
    fs::create_directories(dir_ / "AP");
    InstallationResult inst = ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
  }
  testing::ScratchDir dir_;
  RunTimeShareBlock rt;
};

TEST_F(FileMovesTest, CopyReplacesTheTargetWholeAndRenameMoves) {
  WriteFile(dir_ / "AP/A.D01", "new bytes");
  WriteFile(dir_ / "AP/B.D01", "old");
  EXPECT_EQ(FileCopy(rt, "C:\\AP\\A.D01", "C:\\AP\\B.D01"), 0);
  EXPECT_EQ(ReadFile(dir_ / "AP/B.D01"), "new bytes");
  EXPECT_EQ(FileRename(rt, "C:\\AP\\B.D01", "C:\\AP\\C.D01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/B.D01"));
  EXPECT_EQ(ReadFile(dir_ / "AP/C.D01"), "new bytes");
  EXPECT_EQ(FileCopy(rt, "C:\\AP\\NONE.D01", "C:\\AP\\D.D01"), 2);
  EXPECT_EQ(rt.StatusWord, 2);
}

// A staged index put in the export's place: its keys open under the new
// name and no lock file of either name stays behind.
TEST_F(FileMovesTest, AnIndexRenamedTakesNoLockFileAlongNorLeavesOne) {
  const std::string staged = dir_ / "AP/AP04TGLT.D01";
  ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AP/AP03TGLT.D01"), keyfile::Status::kDone);
  ASSERT_EQ(keyfile::CreateFromCatalogue(staged), keyfile::Status::kDone);
  for (const std::string& data : {std::string(dir_ / "AP/AP03TGLT.D01"), staged}) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(data, {}, &f), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  ASSERT_TRUE(fs::exists(dir_ / "AP/AP04TGLT.K01-lock")) << "the engine keeps one while the index is used";
  EXPECT_EQ(FileRename(rt, "C:\\AP\\AP04TGLT.D01", "C:\\AP\\AP03TGLT.D01"), 0);
  EXPECT_EQ(FileRename(rt, "C:\\AP\\AP04TGLT.K01", "C:\\AP\\AP03TGLT.K01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP04TGLT.K01-lock"));
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP04TGLT.K01"));
  keyfile::File* f = nullptr;
  EXPECT_EQ(keyfile::Open(dir_ / "AP/AP03TGLT.D01", {}, &f), keyfile::Status::kDone);
  if (f) keyfile::Close(f);
}

TEST_F(FileMovesTest, FailedCopyLeavesNoPartOfItBehind) {
  WriteFile(dir_ / "AP/A.D01", "bytes");
  WriteFile(dir_ / "AP/B.D01", "kept");
  fs::create_directories(dir_ / "AP/B.D01.copying");  // the copy cannot be written
  EXPECT_NE(FileCopy(rt, "C:\\AP\\A.D01", "C:\\AP\\B.D01"), 0);
  EXPECT_EQ(ReadFile(dir_ / "AP/B.D01"), "kept");
}

TEST_F(FileMovesTest, NamesOutsideTheInstallationAreRefused) {
  WriteFile(dir_ / "AP/A.D01", "bytes");
  EXPECT_NE(FileCopy(rt, "C:\\AP\\A.D01", "C:\\..\\OUT.D01"), 0);
  EXPECT_NE(FileRename(rt, "C:\\AP\\A.D01", "C:\\..\\OUT.D01"), 0);
  EXPECT_FALSE(fs::exists(fs::path(dir_.path()).parent_path() / "OUT.D01"));
  EXPECT_EQ(DirectoryTest(rt, "C:\\..\\"), 2);
  EXPECT_NE(DirectoryCreate(rt, "C:\\..\\NEWDIR\\"), 0);
  EXPECT_EQ(DirectoryTest(rt, "C:\\NEWDIR\\"), 3);
  EXPECT_EQ(DirectoryCreate(rt, "C:\\NEWDIR\\"), 0);
  EXPECT_EQ(DirectoryTest(rt, "C:\\NEWDIR\\"), 0);
}

TEST_F(FileMovesTest, RebuildGivesALostIndexBackFromTheRecords) {
  const std::string data = dir_ / "AP/AP01TGLT.D01";
  ASSERT_EQ(keyfile::CreateFromCatalogue(data), keyfile::Status::kDone);
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(data, {}, &f), keyfile::Status::kDone);
  std::uint32_t pos = 0;
  ASSERT_EQ(keyfile::AddRecord(f, " 4000A" + std::string(44, ' '), 1, " 4000", &pos), keyfile::Status::kDone);
  keyfile::Close(f);
  fs::remove(dir_ / "AP/AP01TGLT.K01");
  EXPECT_EQ(KeyFileRebuild(rt, "C:\\AP\\AP01TGLT.D01"), 0);
  ASSERT_EQ(keyfile::Open(data, {}, &f), keyfile::Status::kDone);
  keyfile::Entry e{1, "", 0};
  EXPECT_EQ(keyfile::First(f, &e), keyfile::Status::kDone);
  EXPECT_EQ(e.position, pos);
  keyfile::Close(f);
}

}  // namespace
}  // namespace runtime
