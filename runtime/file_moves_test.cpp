/*
 * Exercises the file services on real files in a scratch directory that is mapped as drive C.
 * Tests prepare files under AP or SYS by their host paths, call a service with the DOS name, and
 * then check both the status and what is left on disk. Many of them also check that a refused or
 * failed call changed nothing. The index tests create, open and close keyed files through the
 * engine first, because its lock files appear that way.
 */
#include "runtime/file_moves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/dos/safe_files.h"
#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// Each test gets a fresh fixture, so neither files nor StatusWord carry over from one test to the
// next.
class FileMovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "SYS");
    fs::create_directories(dir_ / "AP");
    // Drive C is the scratch directory itself, so "C:\AP\A.D01" is the file AP/A.D01 below it.
    InstallationResult inst = ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    // A fatal assertion: without a parsed installation no DOS name in the test could be resolved.
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
  }
  void TearDown() override { dos::SetCreationPolicy({}); }  // the next test sets its own
  testing::ScratchDir dir_;
  RunTimeShareBlock rt;
};

TEST_F(FileMovesTest, CopyReplacesTheTargetWholeAndRenameMoves) {
  WriteFile(dir_ / "AP/A.D01", "new bytes");
  WriteFile(dir_ / "AP/B.D01", "old");
  // The new content is longer than the old one and must replace it entirely, not be merged with
  // it.
  EXPECT_EQ(FileCopy(rt, "C:\\AP\\A.D01", "C:\\AP\\B.D01"), 0);
  EXPECT_EQ(ReadFile(dir_ / "AP/B.D01"), "new bytes");
  EXPECT_EQ(FileRename(rt, "C:\\AP\\B.D01", "C:\\AP\\C.D01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/B.D01"));
  EXPECT_EQ(ReadFile(dir_ / "AP/C.D01"), "new bytes");
  EXPECT_EQ(FileCopy(rt, "C:\\AP\\NONE.D01", "C:\\AP\\D.D01"), 2);
  // The same number must be found in StatusWord, where programs look for it, as in the return
  // value.
  EXPECT_EQ(rt.StatusWord, 2);
}

// A staged index put in the export's place: its keys open under the new
// name and no lock file of either name stays behind.
TEST_F(FileMovesTest, AnIndexRenamedTakesNoLockFileAlongNorLeavesOne) {
  const std::string staged = dir_ / "AP/AP04TGLT.D01";
  ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AP/AP03TGLT.D01"), keyfile::Status::kDone);
  ASSERT_EQ(keyfile::CreateFromCatalogue(staged), keyfile::Status::kDone);
  // Opening and closing both files makes the engine create their lock files, so the renames have
  // something to clear away.
  for (const std::string& data : {std::string(dir_ / "AP/AP03TGLT.D01"), staged}) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(data, {}, &f), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  // Guards the test's own premise: if no lock file existed here, its absence after the rename
  // would prove nothing.
  ASSERT_TRUE(fs::exists(dir_ / "AP/AP04TGLT.K01-lock")) << "the engine keeps one while the index is used";
  // The data file goes first and its index second; the lock files are dealt with in the second
  // call, since only that source is an index.
  EXPECT_EQ(FileRename(rt, "C:\\AP\\AP04TGLT.D01", "C:\\AP\\AP03TGLT.D01"), 0);
  EXPECT_EQ(FileRename(rt, "C:\\AP\\AP04TGLT.K01", "C:\\AP\\AP03TGLT.K01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP04TGLT.K01-lock"));
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP04TGLT.K01"));
  keyfile::File* f = nullptr;
  // Opening under the new name shows that the moved data and index still belong together.
  EXPECT_EQ(keyfile::Open(dir_ / "AP/AP03TGLT.D01", {}, &f), keyfile::Status::kDone);
  if (f) keyfile::Close(f);
}

TEST_F(FileMovesTest, FailedCopyLeavesNoPartOfItBehind) {
  WriteFile(dir_ / "AP/A.D01", "bytes");
  WriteFile(dir_ / "AP/B.D01", "kept");
  // A directory already has the temporary's name, so opening it for writing fails before the
  // target is touched.
  fs::create_directories(dir_ / "AP/B.D01.copying");  // the copy cannot be written
  EXPECT_NE(FileCopy(rt, "C:\\AP\\A.D01", "C:\\AP\\B.D01"), 0);
  EXPECT_EQ(ReadFile(dir_ / "AP/B.D01"), "kept");
}

// Links another user of the installation planted in the AP directory, all
// pointing at a file and a directory outside it: copies, renames and a new
// directory leave them as they were and say why.
TEST_F(FileMovesTest, PlantedLinksAreNeitherWrittenThroughNorMadeThrough) {
  // Puts the installation's creation policy in force for the checks on links; TearDown resets it,
  // as it outlasts the fixture.
  ApplyCreationPolicy(rt.installation, "");
  testing::ScratchDir outside;
  WriteFile(outside / "victim", "another user's file");
  fs::create_directories(outside / "theirs");
  WriteFile(dir_ / "AP/A.D01", "bytes");
  // Three places for a link: the copy's temporary name, the name of a directory to be made, and a
  // directory in the middle of a path.
  fs::create_symlink(outside / "victim", dir_ / "AP/B.D01.copying");
  fs::create_symlink(outside / "theirs", dir_ / "AP/NEWDIR");
  fs::create_symlink(outside / "theirs", dir_ / "AP/SUB");

  EXPECT_NE(FileCopy(rt, "C:\\AP\\A.D01", "C:\\AP\\B.D01"), 0) << "the copy's temporary is a link";
  // The message is checked too, so that a failure for some unrelated reason does not pass for the
  // refusal of the link.
  EXPECT_NE(LastFileProblem(rt).find("symbolic link"), std::string::npos) << LastFileProblem(rt);
  EXPECT_NE(FileCopy(rt, "C:\\AP\\A.D01", "C:\\AP\\SUB\\X.D01"), 0) << "through a directory link";
  EXPECT_NE(FileRename(rt, "C:\\AP\\A.D01", "C:\\AP\\SUB\\X.D01"), 0);
  EXPECT_NE(DirectoryCreate(rt, "C:\\AP\\NEWDIR\\"), 0) << "a link where the directory is to be";
  EXPECT_NE(LastFileProblem(rt).find("symbolic link"), std::string::npos) << LastFileProblem(rt);
  EXPECT_NE(DirectoryCreate(rt, "C:\\AP\\SUB\\NEW\\"), 0) << "a new directory below a link";

  // The statuses alone would not show a write that happened before the error, so the link targets
  // and the source are inspected as well.
  EXPECT_EQ(ReadFile(outside / "victim"), "another user's file");
  EXPECT_TRUE(fs::is_empty(outside / "theirs"));
  EXPECT_EQ(ReadFile(dir_ / "AP/A.D01"), "bytes");
  EXPECT_FALSE(fs::exists(dir_ / "AP/B.D01"));
}

TEST_F(FileMovesTest, ANewDirectoryAndACopyGetTheInstallationsModes) {
  ApplyCreationPolicy(rt.installation, "");
  // A umask of 022 would normally take away group write permission, so the modes expected below
  // show that the policy decides and not the umask.
  const mode_t old = umask(022);
  WriteFile(dir_ / "AP/A.D01", "bytes");
  EXPECT_EQ(DirectoryCreate(rt, "C:\\NEWAP\\"), 0);
  EXPECT_EQ(FileCopy(rt, "C:\\AP\\A.D01", "C:\\NEWAP\\A.D01"), 0);
  // Restored before the checks, since the umask belongs to the whole test process.
  umask(old);
  // This is mode 2770; the set-group-ID bit makes files created inside take the directory's group.
  // The copied file below is expected to have 0660.
  EXPECT_EQ(fs::status(dir_ / "NEWAP").permissions(),
            fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  EXPECT_EQ(fs::status(dir_ / "NEWAP/A.D01").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
}

TEST_F(FileMovesTest, NamesOutsideTheInstallationAreRefused) {
  WriteFile(dir_ / "AP/A.D01", "bytes");
  EXPECT_NE(FileCopy(rt, "C:\\AP\\A.D01", "C:\\..\\OUT.D01"), 0);
  EXPECT_NE(FileRename(rt, "C:\\AP\\A.D01", "C:\\..\\OUT.D01"), 0);
  EXPECT_FALSE(fs::exists(fs::path(dir_.path()).parent_path() / "OUT.D01"));
  // Shows the two negative answers side by side: 2 for a name above the drive, 3 for a permitted
  // name that does not exist yet, then 0 once it has been made.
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
  // The record is 50 characters long: six of data and 44 blanks. Its position is kept to compare
  // with what the rebuilt index returns.
  ASSERT_EQ(keyfile::AddRecord(f, " 4000A" + std::string(44, ' '), 1, " 4000", &pos), keyfile::Status::kDone);
  keyfile::Close(f);
  // Removing the index leaves the record in the data file as the sole source for the rebuild.
  fs::remove(dir_ / "AP/AP01TGLT.K01");
  EXPECT_EQ(KeyFileRebuild(rt, "C:\\AP\\AP01TGLT.D01"), 0);
  ASSERT_EQ(keyfile::Open(data, {}, &f), keyfile::Status::kDone);
  keyfile::Entry e{1, "", 0};
  EXPECT_EQ(keyfile::First(f, &e), keyfile::Status::kDone);
  // Finding some entry is not enough; it must lead to the place where the record was written.
  EXPECT_EQ(e.position, pos);
  keyfile::Close(f);
}

TEST_F(FileMovesTest, KillDeletesTheFilesItsPatternNames) {
  WriteFile(dir_ / "AP/PRCOMP.D01", "d");
  // Small letters on disk check that the pattern matches without regard to case, as DOS names do.
  WriteFile(dir_ / "AP/prcomp.k01", "k");
  WriteFile(dir_ / "AP/PRCOMP.D02", "other company");
  WriteFile(dir_ / "AP/PRTAX.D01", "other file");
  // "?" stands for one character, so D01 and K01 match while D02 fails on its last digit; PRTAX
  // fails on the name.
  EXPECT_EQ(KillFile(rt, "C:\\AP\\PRCOMP.?01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/PRCOMP.D01"));
  EXPECT_FALSE(fs::exists(dir_ / "AP/prcomp.k01"));
  EXPECT_TRUE(fs::exists(dir_ / "AP/PRCOMP.D02"));
  EXPECT_TRUE(fs::exists(dir_ / "AP/PRTAX.D01"));
  EXPECT_EQ(KillFile(rt, "C:\\AP\\PRCOMP.?01"), 53) << "nothing left to delete";
  EXPECT_EQ(rt.StatusWord, 53);
  fs::create_directories(dir_ / "AP/SUB.D01");
  // The directory's name matches exactly, yet the answer is that no file was found.
  EXPECT_EQ(KillFile(rt, "C:\\AP\\SUB.D01"), 53) << "a directory is never deleted";
  EXPECT_TRUE(fs::is_directory(dir_ / "AP/SUB.D01"));
}

// A work file deleted after its run leaves no lock file of its index behind;
// another file's lock file stays.
TEST_F(FileMovesTest, KillTakesTheLockFileOfADeletedIndexAlong) {
  // Two companies' files are made so that the pattern ".?01" has a neighbour with a lock file it
  // must spare.
  for (const char* name : {"AP/AP03TGLT.D01", "AP/AP03TGLT.D02"}) {
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / name), keyfile::Status::kDone);
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(dir_ / name, {}, &f), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  ASSERT_TRUE(fs::exists(dir_ / "AP/AP03TGLT.K01-lock"));
  EXPECT_EQ(KillFile(rt, "C:\\AP\\AP03TGLT.?01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP03TGLT.D01"));
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP03TGLT.K01"));
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP03TGLT.K01-lock"));
  EXPECT_TRUE(fs::exists(dir_ / "AP/AP03TGLT.K02-lock"));
}

TEST_F(FileMovesTest, KillLeavesAFileAnotherProgramHasOpen) {
  ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AP/AP01VEND.D01"), keyfile::Status::kDone);
  WriteFile(dir_ / "AP/AP01INV.D01", "x");
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(dir_ / "AP/AP01VEND.D01", keyfile::OpenOptions{}, &f), keyfile::Status::kDone);
  // The pattern matches an open file and a free one. The claim on the open file fails, so the call
  // ends before its deleting pass.
  EXPECT_EQ(KillFile(rt, "C:\\AP\\AP01*.D01"), 5);
  EXPECT_TRUE(fs::exists(dir_ / "AP/AP01VEND.D01"));
  EXPECT_TRUE(fs::exists(dir_ / "AP/AP01INV.D01")) << "none of the pattern's files goes";
  keyfile::Close(f);
  // The same call succeeds once the file is closed, which shows that the open file was what
  // stopped it.
  EXPECT_EQ(KillFile(rt, "C:\\AP\\AP01*.D01"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP01VEND.D01"));
  EXPECT_FALSE(fs::exists(dir_ / "AP/AP01INV.D01"));
}

TEST_F(FileMovesTest, KillRefusesANameOutsideTheRootsAndLeavesTheFile) {
  // The file lies beside the scratch directory and is named after it, so it is outside drive C and
  // unlikely to meet another test's file.
  const fs::path outside = fs::path(dir_.path()).parent_path() / (fs::path(dir_.path()).filename().string() + ".OUT");
  WriteFile(outside, "not ours");
  const std::string leaf = outside.filename().string();
  // Tries three ways out: a DOS name through "..", a plain host path, and a wildcard below "..".
  EXPECT_NE(KillFile(rt, "C:\\..\\" + leaf), 0);
  EXPECT_NE(KillFile(rt, outside.string()), 0);
  EXPECT_NE(KillFile(rt, "C:\\..\\*.OUT"), 0);
  EXPECT_TRUE(fs::exists(outside));
  // Removed by hand, because it lies outside the scratch directory.
  fs::remove(outside);
}

TEST_F(FileMovesTest, ListDataFilesWritesTheModulesFilesOfTheCompanyAndGeneration) {
  // Three names fit company 03 and generation 01. The others each miss one part: generation 02,
  // company 04, no generation at all, or another extension.
  for (const char* name : {"AP01VEND.D03", "AP01VEND.K03", "AP01INV.D03", "AP02VEND.D03", "AP01VEND.D04",
                           "APCOMP.D03", "AP01NOTE.TXT"}) {
    WriteFile(dir_ / ("AP/" + std::string(name)), "x");
  }
  // Starts at a value the service does not return here, so a status left unset would be noticed.
  std::int16_t status = -1;
  ListDataFiles(rt, "C:\\AP\\", "C:\\SYS\\ARCH.LST", "AP/03,01", status);
  EXPECT_EQ(status, 0);
  // INV was written after VEND but comes first, which checks the name order; each line ends in
  // carriage return and line feed.
  EXPECT_EQ(ReadFile(dir_ / "SYS/ARCH.LST"), "AP01INV.D03\r\nAP01VEND.D03\r\nAP01VEND.K03\r\n");

  ListDataFiles(rt, "C:\\AP\\", "C:\\SYS\\ARCH.LST", "AP/07,01", status);
  EXPECT_EQ(status, 10) << "no file of company 07";
  // Without the slash the comma also moves from its place, and the spec is refused before any
  // directory is searched.
  ListDataFiles(rt, "C:\\AP\\", "C:\\SYS\\ARCH.LST", "AP03,01", status);
  EXPECT_EQ(status, 5) << "not a module spec";
  ListDataFiles(rt, "C:\\..\\", "C:\\SYS\\ARCH.LST", "AP/03,01", status);
  EXPECT_NE(status, 0);
  // A refused path must not look like 10, which would tell the caller that the directory was
  // searched and held no such files.
  EXPECT_NE(status, 10);
}

TEST_F(FileMovesTest, CopyFileByNameReportsFailureAboveZero) {
  WriteFile(dir_ / "SYS/APCOMP.D@@", "defaults");
  std::int16_t status = -1;
  CopyFileByName(rt, "C:\\SYS\\APCOMP.D@@", "C:\\AP\\APCOMP.D03", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir_ / "AP/APCOMP.D03"), "defaults");
  CopyFileByName(rt, "C:\\SYS\\NONE.D@@", "C:\\AP\\APCOMP.D03", status);
  EXPECT_GT(status, 0);
  // The second call names a missing source, so the target must still hold what the first call put
  // there.
  EXPECT_EQ(ReadFile(dir_ / "AP/APCOMP.D03"), "defaults");
}

}  // namespace
}  // namespace runtime
