/*
 * Tests the file table against real files in a scratch directory. The fixture maps a small
 * installation, creates two empty keyed files and fills slots through Name and Add, while the
 * tests call the services and check StatusWord, handles and slot fields. Sharing and locking need
 * a second program, which InOtherProgram supplies by forking a child with its own share block and
 * passing its answer back as an exit status.
 */
#include "runtime/file_table.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/file_services.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

using testing::ScratchDir;
using testing::WriteFile;

// 20-byte records, key 1 = bytes 1-4 unique, key 2 = bytes 5-7 with duplicates.
keyfile::FileDefinition SmallDefinition() {
  keyfile::FileDefinition d;
  d.record_length = 20;
  // The segment starts at byte 1 and covers the 4 bytes that Add takes as the key.
  d.keys.push_back({4, false, 0, {{1, 4}}});
  d.keys.push_back({3, true, 0, {{5, 3}}});
  return d;
}

// An installation in a scratch directory: the system directory SYS (the
// current directory, on drive C) and drive C = the whole scratch directory,
// with the data directory AP below it.
class FileTableTest : public ::testing::Test {
 protected:
  // The directories must exist before the files are created in them. With this map
  // "C:\AP\AP01VEND.D03" leads to AP under the scratch directory, and the bare "COMP.D@@" to SYS.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "SYS");
    std::filesystem::create_directories(dir_ / "AP");
    InstallationResult inst = ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt_.installation = inst.installation;
    ASSERT_EQ(keyfile::Create(dir_ / "AP/AP01VEND.D03", SmallDefinition()), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::Create(dir_ / "SYS/COMP.D@@", SmallDefinition()), keyfile::Status::kDone);
  }

  // Fills in the slot only; nothing opens until OpenNamedFile runs. Child processes pass their own
  // block, other callers leave it null to use the fixture's.
  void Name(int slot, const std::string& name, std::int16_t mode, RunTimeShareBlock* rt = nullptr) {
    FileSlotEntry& s = (rt ? *rt : rt_).Files.slots[slot];
    s.SlotFileName = name;
    s.SlotOpenMode = mode;
  }

  // Adds a record through slot `slot` and returns its position.
  std::int32_t Add(int slot, const std::string& record) {
    // Leaves FileSlot on this slot and the key number at 1, and later keyed calls in the tests
    // build on that.
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot);
    FileSlotEntry& s = rt_.Files.slots[slot];
    s.SlotKeyNumber = 1;
    // RecordAdd takes the key from SlotKey and does not cut it from the record, so the two are
    // kept in step here.
    s.SlotKey = record.substr(0, 4);
    s.SlotRecord = record;
    RecordAdd(rt_);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_EQ(rt_.StatusWord, 0) << LastFileProblem(rt_);
    return s.SlotRecordPos;
  }

  // Runs `check` in a child process with its own share block (another
  // program on the same files) and returns its exit status.
  int InOtherProgram(const std::function<int(RunTimeShareBlock&)>& check) {
    const pid_t pid = fork();
    if (pid == 0) {
      // A fresh block has no handles from the parent, so the child must open its files itself, as
      // a separate program would.
      RunTimeShareBlock other;
      other.installation = rt_.installation;
      // Ends the child at once, without returning into the test or running the fixture's
      // destructors, which are the parent's to run. Only the low 8 bits arrive, so a check must
      // return 0 to 255.
      _exit(check(other));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 99 stands for a child that did not exit normally, and differs from the answers the checks
    // give.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  }

  ScratchDir dir_;
  RunTimeShareBlock rt_;
};

TEST_F(FileTableTest, OpensUpToTheFirstEmptyNameAndReportsTheFailingSlot) {
  Name(1, "COMP.D@@", open_mode::kShared);
  Name(2, "c:\\ap\\ap01vend.d03", open_mode::kKeyed);  // any case, as DOS found it
  Name(3, "C:\\AP\\AP01INV.D03", open_mode::kKeyed);   // not there
  Name(5, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed);  // after the empty slot 4: not opened
  // Slots 1 and 2 open, then slot 3 fails, so both the report and the closing of the earlier slots
  // are exercised.
  OpenResult r = OpenNamedFile(rt_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.failing_slot, 3);
  EXPECT_EQ(rt_.Files.FileSlot, 3);
  EXPECT_EQ(rt_.Files.slots[1].SlotHandle, 0) << "a failed open leaves nothing open";
  EXPECT_EQ(rt_.Files.slots[2].SlotHandle, 0);

  // With its name cleared, slot 3 becomes the end of the list. The same call now succeeds with
  // slots 1 and 2, and slot 5 is still not reached.
  rt_.Files.slots[3].SlotFileName.clear();
  r = OpenNamedFile(rt_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.failing_slot, 0);
  EXPECT_NE(rt_.Files.slots[1].SlotHandle, 0);
  EXPECT_NE(rt_.Files.slots[2].SlotHandle, 0);
  EXPECT_NE(rt_.Files.slots[1].SlotHandle, rt_.Files.slots[2].SlotHandle);
  EXPECT_EQ(rt_.Files.slots[5].SlotHandle, 0);
  CloseFiles(rt_);
  EXPECT_EQ(rt_.Files.slots[1].SlotHandle, 0);
  EXPECT_EQ(rt_.Files.slots[1].SlotFileName, "COMP.D@@") << "names stay for the next open";
}

TEST_F(FileTableTest, NamesOutsideTheInstallationAreNotFoundAndSaySo) {
  // The file really exists, so status 2 for the first name comes from the path map and not from a
  // missing file.
  WriteFile(dir_ / "../outside.D03", "x");
  // Three ways out of the map: climbing above the drive's directory, a path that is not a DOS name
  // under a drive, and a drive letter that is not mapped.
  for (const std::string name : {"C:\\..\\outside.D03", "/etc/passwd", "Q:\\AP01VEND.D03"}) {
    Name(1, name, open_mode::kKeyed);
    const OpenResult r = OpenNamedFile(rt_);
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.failing_slot, 1) << name;
    EXPECT_FALSE(LastFileProblem(rt_).empty()) << name;
  }
  // It lies beside the scratch directory, not in it, so the test removes it itself.
  std::filesystem::remove(dir_ / "../outside.D03");
}

TEST_F(FileTableTest, KeyedOperationsWorkOnTheCurrentSlot) {
  Name(1, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed);
  ASSERT_EQ(OpenNamedFile(rt_).status, 0);
  const std::int32_t a = Add(1, "AAAAx11 first");
  const std::int32_t b = Add(1, "BBBBx22 second");
  EXPECT_GT(b, a);
  EXPECT_EQ(rt_.Files.slots[1].SlotRecord.size(), 20u) << "a short record is blank-padded";

  // A reference to the live slot: what is set here is what the next service call reads, and its
  // results show up here.
  FileSlotEntry& s = rt_.Files.slots[1];
  // SlotKey is still "BBBB" from the last Add, and that is the duplicate. The text of the record
  // plays no part in it.
  s.SlotRecord = "AAAA";
  RecordAdd(rt_);
  EXPECT_EQ(rt_.StatusWord, 125) << "duplicate unique key";
  // One byte over the length of 20, so FitRecord refuses it before the engine is asked.
  s.SlotRecord = std::string(21, 'Z');
  RecordAdd(rt_);
  EXPECT_EQ(rt_.StatusWord, 106) << "a record longer than the file's is refused, not cut";

  struct Case {
    std::int16_t op;
    std::string key;
    std::int16_t status;
    std::string found;
  } cases[] = {
      {1, "BBBB", 0, "BBBB"},  // equal over the full key
      {1, "AA", 105, "AAAA"},  // a prefix positions but is not equal
      {1, "ZZZZ", 103, ""},    // nothing at or after
      {0, "", 0, "AAAA"},      // first
  };
  // The order of the rows matters: the last one leaves the file positioned at AAAA, where the
  // "next" below starts.
  for (const Case& c : cases) {
    s.SlotKey = c.key;
    // Cleared so that each search starts from its key alone.
    s.SlotRecordPos = 0;
    rt_.Files.IsamOpCode = c.op;
    IsamOperation(rt_);
    EXPECT_EQ(rt_.StatusWord, c.status) << c.op << " " << c.key;
    // Status 103 finds no entry, so there is no key to compare.
    if (!c.found.empty()) {
      EXPECT_EQ(s.SlotKey, c.found) << c.op << " " << c.key;
    }
  }
  rt_.Files.IsamOpCode = 2;  // next after AAAA: BBBB, a different key
  IsamOperation(rt_);
  EXPECT_EQ(rt_.StatusWord, 101);
  EXPECT_EQ(s.SlotRecordPos, b);
  RecordRead(rt_);
  EXPECT_EQ(s.SlotRecord.substr(0, 14), "BBBBx22 second");

  s.SlotRecord = "BBBBx22 changed";
  RecordRewrite(rt_);
  // Add made an entry under key 1 only and the rewrite changes no keys, so the entry for key 2 is
  // added by hand. SlotRecordPos still holds b.
  s.SlotKeyNumber = 2;
  s.SlotKey = "x22";
  KeyEntryAdd(rt_);
  EXPECT_EQ(rt_.StatusWord, 0);
  // Again a prefix: "x2" is not equal to "x22", so the search gives 105 but still lands on b's
  // entry.
  s.SlotKey = "x2";
  rt_.Files.IsamOpCode = 1;
  IsamOperation(rt_);
  EXPECT_EQ(rt_.StatusWord, 105);
  EXPECT_EQ(s.SlotRecordPos, b);
  RecordRead(rt_);
  EXPECT_EQ(s.SlotRecord.substr(0, 15), "BBBBx22 changed");
  // Removal needs the full key as it was added, together with key number 2 and position b.
  s.SlotKey = "x22";
  CurrentKeyDelete(rt_);
  EXPECT_EQ(rt_.StatusWord, 0);
  rt_.Files.IsamOpCode = 0;
  IsamOperation(rt_);
  EXPECT_EQ(rt_.StatusWord, 103) << "key 2 is empty again";

  rt_.Files.FileSlot = 2;  // not open
  IsamOperation(rt_);
  EXPECT_EQ(rt_.StatusWord, 106);
}

TEST_F(FileTableTest, ControlRecordAndPlainFilesGoByPosition) {
  Name(1, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed);
  std::string supp;
  // Each text is 12 characters, so 22 blanks make a 34-byte record, and the file holds two of
  // them.
  for (const char* r : {"PS01/srv/one", "PS02/srv/two"}) supp += std::string(r) + std::string(34 - 12, ' ');
  WriteFile(dir_ / "SYS/SUPPCOMP.DAT", supp);
  Name(2, "SUPPCOMP.DAT", open_mode::kPositional);
  ASSERT_EQ(OpenNamedFile(rt_).status, 0) << LastFileProblem(rt_);
  const std::int32_t keyed = rt_.Files.slots[1].SlotHandle;
  const std::int32_t plain = rt_.Files.slots[2].SlotHandle;

  const std::int32_t length = RecordLengthQuery(rt_, keyed);
  ASSERT_EQ(length, 20);
  // For length 20 this is 147 / 20 = 7 in whole numbers, times 20, which gives 140.
  const std::int32_t control = ((length + 127) / length) * length;
  std::int32_t at = 0;
  RecordAppend(rt_, keyed, "CONTROL", &at);  // a new file's first append is its control record
  EXPECT_EQ(at, control);
  // The text has 17 characters, so the read below expects three blanks after it.
  RecordWriteAt(rt_, keyed, control, "NEXT CHECK 001234");
  std::string record;
  RecordReadAt(rt_, keyed, control, length, record);
  EXPECT_EQ(rt_.StatusWord, 0);
  EXPECT_EQ(record, "NEXT CHECK 001234   ");

  // For the plain file 2 is a record number and 34 the record length, not a byte position.
  RecordReadAt(rt_, plain, 2, 34, record);
  EXPECT_EQ(rt_.StatusWord, 0);
  EXPECT_EQ(record.substr(0, 12), "PS02/srv/two");
  RecordReadAt(rt_, plain, 3, 34, record);
  EXPECT_EQ(rt_.StatusWord, 103) << "the read past the last record fails, ending the callers' loop";
  RecordAppend(rt_, plain, std::string(34, 'n'), &at);
  EXPECT_EQ(at, 3);
  // A deleted plain record keeps its place and is marked with 255 in its first byte, so record 1
  // can still be read.
  RecordDeleteAt(rt_, plain, 1, 34);
  RecordReadAt(rt_, plain, 1, 34, record);
  EXPECT_EQ(static_cast<unsigned char>(record[0]), 255);
  RecordReadAt(rt_, 999, 1, 34, record);
  EXPECT_EQ(rt_.StatusWord, 106) << "a handle that is no open slot";
}

TEST_F(FileTableTest, ExclusiveOpensAreRefusedBetweenPrograms) {
  struct Case {
    std::int16_t mine;
    std::int16_t theirs;
    int their_status;
  } cases[] = {
      {open_mode::kExclusive, open_mode::kKeyed, 5},
      {open_mode::kKeyed, open_mode::kExclusive, 5},
      {open_mode::kOutput, open_mode::kShared, 5},
      {open_mode::kShared, open_mode::kKeyed, 0},
      {open_mode::kKeyed, open_mode::kShared, 0},
  };
  for (const Case& c : cases) {
    // Slot 1 is shared by both programs and should open in either, so a refusal has to name slot
    // 2.
    Name(1, "COMP.D@@", open_mode::kKeyed);
    Name(2, "C:\\AP\\AP01VEND.D03", c.mine);
    ASSERT_EQ(OpenNamedFile(rt_).status, 0);
    const int seen = InOtherProgram([&](RunTimeShareBlock& other) {
      Name(1, "COMP.D@@", open_mode::kKeyed, &other);
      Name(2, "C:\\AP\\AP01VEND.D03", c.theirs, &other);
      const OpenResult r = OpenNamedFile(other);
      // Packs both results into one exit status: status 5 at slot 2 arrives as 52, and a full
      // success as 0.
      return r.status * 10 + r.failing_slot;
    });
    EXPECT_EQ(seen, c.their_status == 0 ? 0 : c.their_status * 10 + 2) << c.mine << " then " << c.theirs;
    CloseFiles(rt_);
  }
}

TEST_F(FileTableTest, RecordLocksHoldOtherProgramsOffUntilTheirGroupIsReleased) {
  Name(1, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed);
  ASSERT_EQ(OpenNamedFile(rt_).status, 0);
  const std::int32_t a = Add(1, "AAAA");
  const std::int32_t b = Add(1, "BBBB");
  const std::int32_t handle = rt_.Files.slots[1].SlotHandle;

  // Add left the slot at b, so it is set back to a before the lock is taken.
  rt_.Files.slots[1].SlotRecordPos = a;
  ASSERT_TRUE(RecordInUseCheck(rt_, 1));
  ASSERT_TRUE(RecordInUseCheck(rt_, 1)) << "taking a record this program holds succeeds";
  // The second record goes into another group, so that releasing group 1 can be seen to leave it
  // held.
  rt_.Files.slots[1].SlotRecordPos = b;
  ASSERT_TRUE(RecordInUseCheck(rt_, 2));

  // The other program's view of records a and b: 1 = it could take it.
  auto other_takes = [&](std::int32_t pos) {
    // Each probe is a process of its own, and a lock it gains ends with that process, so one probe
    // does not disturb the next. 9 means the open failed, 8 a refusal other than "in use".
    return InOtherProgram([&](RunTimeShareBlock& other) {
      Name(1, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed, &other);
      if (OpenNamedFile(other).status != 0) return 9;
      other.Files.FileSlot = 1;
      other.Files.slots[1].SlotRecordPos = pos;
      const bool taken = RecordInUseCheck(other, 1);
      return taken ? 1 : (other.StatusWord == 5 ? 0 : 8);
    });
  };
  EXPECT_EQ(other_takes(a), 0);
  EXPECT_EQ(other_takes(b), 0);
  ReleaseLockGroup(rt_, 1);
  EXPECT_EQ(other_takes(a), 1) << "group 1 released";
  EXPECT_EQ(other_takes(b), 0) << "group 2 still held";

  // A lock request ends with the rewrite of its record.
  ReleaseLockGroup(rt_, 2);
  // Group 2 was released just before, so from here only the lock request can be holding b.
  EXPECT_EQ(RecordLockRequest(rt_, handle, b), 0);
  EXPECT_EQ(other_takes(b), 0);
  rt_.Files.slots[1].SlotRecordPos = b;
  rt_.Files.slots[1].SlotRecord = "BBBB rewritten";
  // The rewrite goes through the slot whose handle took the lock, at the same position, and that
  // is what ends it.
  RecordRewrite(rt_);
  EXPECT_EQ(other_takes(b), 1);

  // A record held by another program refuses a lock request.
  const int refused = InOtherProgram([&](RunTimeShareBlock& other) {
    Name(1, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed, &other);
    if (OpenNamedFile(other).status != 0) return 9;
    other.Files.FileSlot = 1;
    other.Files.slots[1].SlotRecordPos = a;
    // Record a is free again since group 1 was released, so this child can take it.
    if (!RecordInUseCheck(other, 3)) return 8;
    // While this program holds the record, a third one asks for it.
    const pid_t pid = fork();
    // Locks belong to a process, and one that already holds a record is granted it again. The
    // refusal therefore has to be seen from yet another process.
    if (pid == 0) {
      RunTimeShareBlock third;
      third.installation = other.installation;
      Name(1, "C:\\AP\\AP01VEND.D03", open_mode::kKeyed, &third);
      if (OpenNamedFile(third).status != 0) _exit(9);
      _exit(RecordLockRequest(third, third.Files.slots[1].SlotHandle, a));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  });
  // The third process exits with its status 5 and the child hands it on. 8, 9 or 99 here would
  // mean that the setup failed, not the lock.
  EXPECT_EQ(refused, 5);
}

// 0 and 5 are below the converted range and 199 has no row in the table, so these three must come
// back unchanged.
TEST_F(FileTableTest, StatusCodesShowAsTheLanguagesErrorNumbers) {
  struct Case {
    std::int16_t status;
    std::int16_t shown;
  } cases[] = {{0, 0}, {5, 5}, {103, 62}, {105, 62}, {114, 57}, {121, 61}, {125, 58}, {199, 199}};
  for (const Case& c : cases) EXPECT_EQ(StatusCodeConvert(c.status), c.shown) << c.status;
}

}  // namespace
}  // namespace runtime
