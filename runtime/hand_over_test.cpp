/*
 * Checks field cutting, the handle bytes, the file round trip with its failures, and the reading
 * of the session paths from the environment. The file tests work in fresh scratch directories
 * given to the code as session_dir, so they do not depend on environment variables or on each
 * other. The last test does change the process environment, and clears both variables again.
 */
#include "runtime/hand_over.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/error_trap.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// A block with every byte value somewhere: 0, 255, CR, LF, Ctrl-Z, the
// code-page characters above 127.
HandOverBlock AllByteValues(int offset) {
  // One block holds 128 consecutive values: offset 0 gives 0 to 127, offset 128 gives 128 to 255,
  // so it takes both to cover every byte. Other offsets just make contents that differ.
  HandOverBlock b;
  for (int i = 0; i < kHandOverBlockSize; ++i) b.bytes[static_cast<std::size_t>(i)] = static_cast<char>(i + offset);
  return b;
}

std::string AsString(const HandOverBlock& b) { return std::string(b.bytes.data(), b.bytes.size()); }

TEST(HandOverFieldsTest, FieldsAreCutAndReplacedByPosition) {
  HandOverBlock b;
  HandOverPut(b, handover::kRunDate, "12/31/99");
  HandOverPut(b, handover::kCompanyCode, "03");
  HandOverPut(b, handover::kGroupAndTask, "0208");
  HandOverPut(b, handover::kDataPath, "C:\\AP\\");
  // Position 1 is still blank, 2-9 hold the date, 10-11 the company, 12-13 are blank, 14-17 hold
  // "0208" and 18 is blank.
  EXPECT_EQ(AsString(b).substr(0, 18), " 12/31/9903  0208 ");
  // kGroupAndTask covers the same four bytes as these two fields, so one put must show up in both.
  EXPECT_EQ(HandOverCut(b, handover::kProgramGroup), "02");
  EXPECT_EQ(HandOverCut(b, handover::kTaskNumber), "08");
  EXPECT_EQ(HandOverCut(b, handover::kDataPath), "C:\\AP\\" + std::string(24, ' '));

  // A shorter text leaves no earlier characters behind; a longer one is cut.
  HandOverPut(b, handover::kDataPath, std::string(30, 'X'));
  HandOverPut(b, handover::kDataPath, "D:\\");
  EXPECT_EQ(HandOverCut(b, handover::kDataPath), "D:\\" + std::string(27, ' '));
  HandOverPut(b, handover::kCompanyCode, "0345");
  // The third character is position 12, the start of the next field; it would be '4' if the text
  // had run over.
  EXPECT_EQ(AsString(b).substr(9, 3), "03 ");
}

TEST(HandOverFieldsTest, HandlesAreTwoBytesLowByteFirst) {
  HandOverBlock b;
  EXPECT_EQ(HandOverHandle(b, handover::kSystemSemaphoreHandle), 8224) << "a blank block holds 0x2020";
  HandOverPutHandle(b, handover::ModuleHandlePosition(2), 300);
  // 300 is 0x012C, so 0x2C comes first; module 2 has position 106, which is index 105 here.
  EXPECT_EQ(AsString(b).substr(105, 2), std::string("\x2C\x01", 2));
  HandOverPutHandle(b, handover::ModuleHandlePosition(9), -1);
  EXPECT_EQ(AsString(b).substr(119, 2), "\xFF\xFF");
  EXPECT_EQ(HandOverHandle(b, 106), 300);
  EXPECT_EQ(HandOverHandle(b, 120), -1);
  EXPECT_EQ(handover::ModuleHandlePosition(1), 104);
  EXPECT_EQ(handover::ModuleHandlePosition(9), 120);
}

TEST(HandOverFieldsTest, PositionsOutsideTheBlockAreRunTimeErrors) {
  HandOverBlock b;
  // In turn: a start below 1, an end at 129, one byte too many from the start, and a negative
  // length.
  for (auto bad : {HandOverField{0, 1}, HandOverField{128, 2}, HandOverField{1, 129}, HandOverField{5, -1}}) {
    try {
      HandOverCut(b, bad);
      ADD_FAILURE() << bad.position << "," << bad.length;
    } catch (const ErrorTrap& e) {
      EXPECT_EQ(e.number(), error::kIllegalFunctionCall);
    }
  }
  EXPECT_THROW(HandOverPutHandle(b, 128, 1), ErrorTrap);
  EXPECT_THROW(handover::ModuleHandlePosition(0), ErrorTrap);
  EXPECT_THROW(handover::ModuleHandlePosition(10), ErrorTrap);
  EXPECT_EQ(b, HandOverBlock{}) << "a refused change changes nothing";
}

TEST(HandOverFileTest, EveryByteSurvivesAWriteAndARead) {
  ScratchDir dir;
  RunTimeShareBlock writer;
  writer.session.session_dir = dir.path();
  // The second round also replaces the block the first one left.
  for (int offset : {0, 128}) {
    writer.HandOver = AllByteValues(offset);
    ASSERT_TRUE(WriteHandOverBlock(writer).ok());
    EXPECT_EQ(writer.StatusWord, 0);
    EXPECT_EQ(ReadFile(dir / "HANDOVER.BLK"), AsString(writer.HandOver));

    // A separate reader, so its bytes can only have come from the file.
    RunTimeShareBlock reader;
    reader.session.session_dir = dir.path();
    const HandOverResult r = ReadHandOverBlock(reader);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(reader.StatusWord, 0);
    EXPECT_EQ(reader.HandOver, writer.HandOver);
  }
}

TEST(HandOverFileTest, AWriteReplacesTheFileWholeAndLeavesNothingElse) {
  ScratchDir dir;
  const SessionPaths session{dir.path(), "", ""};
  ASSERT_TRUE(WriteHandOverFile(session, AllByteValues(0)).ok());
  // A second name for the first file keeps its inode from being reused.
  ASSERT_EQ(link((dir / "HANDOVER.BLK").c_str(), (dir / "first.link").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat((dir / "first.link").c_str(), &before), 0);
  EXPECT_EQ(before.st_mode & 0777, 0600u) << "the block is the session's own";

  ASSERT_TRUE(WriteHandOverFile(session, AllByteValues(7)).ok());
  struct stat after {};
  ASSERT_EQ(stat((dir / "HANDOVER.BLK").c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file is renamed into place";
  EXPECT_EQ(ReadFile(dir / "first.link"), AsString(AllByteValues(0))) << "the old file is never rewritten";
  // Expected are just HANDOVER.BLK and first.link; a leftover temporary file would make three.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2) << "no temporary file stays behind";
}

TEST(HandOverFileTest, ALinkAtTheBlocksNameIsReplacedNotWrittenThrough) {
  ScratchDir dir;
  ScratchDir elsewhere;
  testing::WriteFile(elsewhere / "victim", "another user's file");
  ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (dir / "HANDOVER.BLK").c_str()), 0);
  // Opening the name for writing would have led through the link into the other directory; the
  // rename swaps the link itself for the new file.
  ASSERT_TRUE(WriteHandOverFile(SessionPaths{dir.path(), "", ""}, AllByteValues(3)).ok());
  EXPECT_EQ(ReadFile(elsewhere / "victim"), "another user's file");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "HANDOVER.BLK"));
  EXPECT_EQ(ReadFile(dir / "HANDOVER.BLK"), AsString(AllByteValues(3)));
}

TEST(HandOverFileTest, ABlockOfTheWrongLengthIsRefusedAndLeavesTheBlockAsItWas) {
  // 127 and 129 sit right beside the limit. 4096 checks that the message gives the file's real
  // size, although the reader stops after 129 bytes.
  for (std::size_t size : {0u, 1u, 127u, 129u, 4096u}) {
    ScratchDir dir;
    WriteFile(dir / "HANDOVER.BLK", std::string(size, 'Z'));
    RunTimeShareBlock rt;
    rt.session.session_dir = dir.path();
    const HandOverResult r = ReadHandOverBlock(rt);
    EXPECT_EQ(r.status, HandOverStatus::kWrongLength) << size;
    EXPECT_NE(r.message.find(std::to_string(size) + " bytes instead of 128"), std::string::npos) << r.message;
    EXPECT_EQ(rt.StatusWord, error::kInputPastEnd);
    EXPECT_EQ(rt.HandOver, HandOverBlock{}) << "still the 128 blanks";
  }
}

TEST(HandOverFileTest, NoSessionNoBlockAndUnusableFilesAreReportedNotFatal) {
  // A new share block has no session directory, which is all this case needs.
  RunTimeShareBlock no_session;
  HandOverResult r = ReadHandOverBlock(no_session);
  EXPECT_EQ(r.status, HandOverStatus::kNoSession);
  EXPECT_NE(r.message.find("HTA_SESSION_DIR"), std::string::npos);
  EXPECT_EQ(no_session.StatusWord, error::kFileNotFound);
  EXPECT_EQ(WriteHandOverBlock(no_session).status, HandOverStatus::kNoSession);

  ScratchDir dir;
  RunTimeShareBlock rt;
  rt.session.session_dir = dir.path();
  r = ReadHandOverBlock(rt);
  EXPECT_EQ(r.status, HandOverStatus::kMissing);
  EXPECT_EQ(rt.StatusWord, error::kFileNotFound);

  // A directory can be opened for reading but not read, so this takes the failure path after open,
  // past the missing-file case.
  std::filesystem::create_directory(dir / "HANDOVER.BLK");
  EXPECT_EQ(ReadHandOverBlock(rt).status, HandOverStatus::kIoError);
  EXPECT_EQ(rt.StatusWord, error::kDeviceIoError);
  EXPECT_EQ(rt.HandOver, HandOverBlock{});

  // With no such directory the temporary file cannot be created; the message names the directory,
  // hence the search for "gone".
  rt.session.session_dir = dir / "gone";
  r = WriteHandOverBlock(rt);
  EXPECT_EQ(r.status, HandOverStatus::kIoError);
  EXPECT_NE(r.message.find("gone"), std::string::npos) << r.message;
}

TEST(SessionTest, OnlyAbsolutePathsAreTakenFromTheEnvironment) {
  ScratchDir dir;
  setenv("HTA_SESSION_DIR", (dir.path() + "//").c_str(), 1);
  setenv("HTA_PROGRAM_DIR", "relative/bin", 1);
  SessionPaths s = SessionFromEnvironment();
  EXPECT_EQ(s.session_dir, dir.path());
  EXPECT_EQ(s.program_dir, ExecutableDirectory()) << "an unusable value falls back to the running program's";
  EXPECT_NE(s.problem.find("HTA_PROGRAM_DIR"), std::string::npos);

  // Now the roles are swapped. A refused session directory has no fallback and comes back empty.
  setenv("HTA_SESSION_DIR", "sessions/1", 1);
  setenv("HTA_PROGRAM_DIR", "/opt/hta/bin", 1);
  s = SessionFromEnvironment();
  EXPECT_EQ(s.session_dir, "");
  EXPECT_EQ(s.program_dir, "/opt/hta/bin");
  // The environment belongs to the whole process, so later tests would otherwise see these values.
  unsetenv("HTA_SESSION_DIR");
  unsetenv("HTA_PROGRAM_DIR");
  EXPECT_FALSE(ExecutableDirectory().empty());
}

}  // namespace
}  // namespace runtime
