/*
 * Runs the file services on real files in a scratch installation, then checks how installation
 * settings are parsed. The FileServicesTest cases put files in place by host path and ask for them
 * by DOS name, so the path map is tested along with each service. The InstallationTest cases need
 * no directory: they parse settings text, and several write the result out with InstallationText
 * and parse it again to show that nothing is lost.
 */
#include "runtime/file_services.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// A small installation whose drive C: is the scratch directory itself, so C:\AP\X is dir_/AP/X.
// Google Test builds a new fixture for each test, so open files and statuses do not carry over.
class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "SYS");
    std::filesystem::create_directories(dir_ / "AP");
    std::filesystem::create_directories(dir_ / "BIN");
    // Relative values are taken from the base directory given as second argument, which is how "."
    // becomes the scratch directory.
    InstallationResult inst = ParseInstallation("program_dir = BIN\nsystem_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt_.installation = inst.installation;
    // Set apart from the installation because the program lookup is given rt.session, not the path
    // map.
    rt_.session.program_dir = dir_ / "BIN";
  }
  // Declared before rt_, so it is destroyed after it.
  ScratchDir dir_;
  RunTimeShareBlock rt_;
};

TEST_F(FileServicesTest, FileExistsAnswersWithTheSenseItsCallersTest) {
  WriteFile(dir_ / "AP/APCOMP.D03", "x");
  WriteFile(dir_ / "BIN/APDUTY2.RTM", "#!\n");
  chmod((dir_ / "BIN/APDUTY2.RTM").c_str(), 0755);
  WriteFile(dir_ / "SYS/QRYX.EXE", "not the program directory");
  // The first row asks in small letters for a file stored in capitals and must still find it. The
  // next two differ only in what is missing: the file gives 2, its directory 3.
  struct Case {
    const char* name;
    std::int16_t result;
  } cases[] = {
      {"C:\\AP\\apcomp.d03", kFilePresent},
      {"C:\\AP\\APCOMP.D04", kFileMissing},
      {"C:\\NOSUCH\\APCOMP.D03", kPathUnreachable},
      {"Q:\\APCOMP.D03", kPathUnreachable},          // a drive that is not configured
      {"C:\\..\\..\\etc\\passwd", kPathUnreachable},  // outside the installation
      {"APDUTY2.rtm", kFilePresent},                  // a program: its executable
      {"QRYX.EXE", kFileMissing},                     // a file of that name elsewhere does not count
  };
  for (const Case& c : cases) {
    // No service result is -5, so a call that leaves result unset fails the test.
    std::int16_t result = -5;
    FileExists(rt_, c.name, result);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(rt_.StatusWord, c.result) << c.name;
  }
  rt_.FieldText = "C:\\AP\\APCOMP.D03";
  FileExistsShared(rt_);
  // Only zero or not zero is checked, since that is what the callers of this form test.
  EXPECT_NE(rt_.StatusWord, 0);
  rt_.FieldText = "C:\\AP\\APCOMP.K03";
  FileExistsShared(rt_);
  EXPECT_EQ(rt_.StatusWord, 0);
}

TEST_F(FileServicesTest, SizesAreWholeBlocksAndFreeSpaceIsTheDrivesFileSystem) {
  // 1025 is two blocks of 512 plus one byte, so rounding down would give 2 instead of the 3
  // expected below.
  WriteFile(dir_ / "AP/TEN.D03", std::string(1025, 'x'));
  std::int32_t blocks = 0;
  std::int16_t status = -1;
  FileSizeQuery(rt_, "C:\\AP\\TEN.D03", 512, blocks, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(blocks, 3);
  FileSizeQuery(rt_, "C:\\AP\\NONE.D03", 512, blocks, status);
  EXPECT_EQ(status, kFileMissing);

  std::int32_t free_blocks = 0;
  // A unit above 0 must come back unchanged. Drive 3 is C:, which the fixture maps.
  std::int32_t block_size = 1024;
  DiskFreeQuery(rt_, 3, free_blocks, block_size, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(block_size, 1024);
  // Needs at least one free kilobyte on the disk that holds the scratch directory.
  EXPECT_GT(free_blocks, 0);
  // The first number past Z:, which is 26.
  DiskFreeQuery(rt_, 27, free_blocks, block_size, status);
  EXPECT_EQ(status, 15);
}

// The order matters: the file is created, opened and given a record, and stays open while a child
// process tries to create it again. Only then is the record looked up once more.
TEST_F(FileServicesTest, CreatesFromTheCatalogueAndLeavesAFileInUseAlone) {
  rt_.Files.NewFile.name = "C:\\AP\\APCOMP.D03";  // record length 0: the catalogue's definition
  CreateDataFile(rt_);
  ASSERT_EQ(rt_.StatusWord, 0) << LastFileProblem(rt_);
  rt_.Files.slots[1].SlotFileName = "C:\\AP\\APCOMP.D03";
  rt_.Files.slots[1].SlotOpenMode = open_mode::kKeyed;
  ASSERT_EQ(OpenNamedFile(rt_).status, 0);
  // No length was given in NewFile, so 218 can only have come from the catalogue.
  EXPECT_EQ(RecordLengthQuery(rt_, rt_.Files.slots[1].SlotHandle), 218);
  rt_.Files.FileSlot = 1;
  rt_.Files.slots[1].SlotKey = "AP";
  rt_.Files.slots[1].SlotRecord = "AP";
  RecordAdd(rt_);
  ASSERT_EQ(rt_.StatusWord, 0);

  // Another program (this one's open counts as one) may not have it replaced.
  const pid_t pid = fork();
  // The child fills a share block of its own, with just the installation copied, and so acts as a
  // separate program.
  if (pid == 0) {
    RunTimeShareBlock other;
    other.installation = rt_.installation;
    other.Files.NewFile.name = "C:\\AP\\APCOMP.D03";
    CreateFileShared(other);
    // The status travels as the exit code, which holds only 0 to 255; the expected 5 fits. _exit
    // also skips the exit handlers and stdio buffers copied from the parent.
    _exit(other.StatusWord);
  }
  int status = 0;
  // Waiting makes sure the child's attempt is over before its status and the record are checked.
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 5);
  rt_.Files.IsamOpCode = 1;
  rt_.Files.slots[1].SlotKey = "AP";
  IsamOperation(rt_);
  EXPECT_EQ(rt_.StatusWord, 0) << "the record is still there";

  CloseFiles(rt_);
  // The record length in NewFile is still 0, so the catalogue is asked again, this time for a name
  // it does not list.
  rt_.Files.NewFile.name = "C:\\AP\\NOTLISTED.D03";
  CreateDataFile(rt_);
  EXPECT_EQ(rt_.StatusWord, 106) << "no definition given and none in the catalogue";
  // The catalogue knows this file name, but the missing directory is found first, so the status is
  // 2 and not 106.
  rt_.Files.NewFile.name = "C:\\NODIR\\APCOMP.D03";
  CreateDataFile(rt_);
  EXPECT_EQ(rt_.StatusWord, 2);
}

TEST_F(FileServicesTest, CloseFileListClosesTheListedNumberedFilesOrAllOfThem) {
  // Number 1 is for the call with a list; 2 and 6 stay open for the call with an empty one.
  for (int n : {1, 2, 6}) {
    OpenNumberedFile(rt_, n, "C:\\AP\\PRINT" + std::to_string(n) + ".TXT", 'O');
    ASSERT_EQ(rt_.StatusWord, 0);
    std::fputs("line\r\n", NumberedFile(rt_, n));
  }
  // The number is refused before the name is resolved, so OTHER.TXT is not made.
  OpenNumberedFile(rt_, 2, "C:\\AP\\OTHER.TXT", 'O');
  EXPECT_EQ(rt_.StatusWord, 55) << "number in use";
  OpenNumberedFile(rt_, 3, "C:\\AP\\NONE.TXT", 'I');
  EXPECT_EQ(rt_.StatusWord, 53);

  // A named array, because a span cannot be built from the braced list {1}. The {} used further
  // down does work and gives the empty span that closes everything.
  const int print_file[] = {1};
  CloseFileList(rt_, print_file);
  EXPECT_EQ(NumberedFile(rt_, 1), nullptr);
  EXPECT_NE(NumberedFile(rt_, 2), nullptr);
  // The text may sit in the stream's buffer until fclose, so finding it on disk shows the file was
  // really closed.
  EXPECT_EQ(ReadFile(dir_ / "AP/PRINT1.TXT"), "line\r\n");
  CloseFileList(rt_, {});
  EXPECT_EQ(NumberedFile(rt_, 2), nullptr);
  EXPECT_EQ(NumberedFile(rt_, 6), nullptr);
  EXPECT_EQ(ReadFile(dir_ / "AP/PRINT6.TXT"), "line\r\n");
}

TEST(InstallationTest, SettingsParseWithDefaultsAndRoundTripThroughTheSessionFile) {
  // Only the terminal is given: 7 is padded to 07, and the system directory and drive C: fall back
  // to the base directory.
  InstallationResult r = ParseInstallation("terminal = 7\n", "/srv/hta");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.installation.terminal_id, "07");
  EXPECT_TRUE(r.installation.multi_user);
  EXPECT_EQ(r.installation.path_map.settings.system_dir, "/srv/hta");
  EXPECT_EQ(r.installation.path_map.settings.drives.at('C'), "/srv/hta");

  r = ParseInstallation("system_dir = sys\ndata_dir = /data\ndrive.C = .\ndrive.D = /mnt/d\nmulti_user = no\nterminal = T3\n",
                        "/srv/hta");
  ASSERT_TRUE(r.ok) << r.error;
  // Parsed with another base on purpose: had the text kept "sys" as a relative path, it would now
  // come out as /elsewhere/sys.
  const InstallationResult again = ParseInstallation(InstallationText(r.installation), "/elsewhere");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.installation.path_map.settings.system_dir, "/srv/hta/sys");
  EXPECT_EQ(again.installation.path_map.settings.data_dir, "/data");
  EXPECT_EQ(again.installation.path_map.settings.drives.at('D'), "/mnt/d");
  EXPECT_EQ(again.installation.terminal_id, "T3");
  EXPECT_FALSE(again.installation.multi_user);

  // Each text is parsed alone, so one refusal cannot hide another that is wrongly accepted.
  for (const char* bad : {"terminal = 123\n", "terminal = 1 2\n", "multi_user = maybe\n", "printer = 1\n",
                          "terminal = 1\nterminal = 2\n", "no equals sign\n"}) {
    EXPECT_FALSE(ParseInstallation(bad, "/srv/hta").ok) << bad;
  }
}

TEST(InstallationTest, PrefixKeysAreSetAndRoundTripThroughTheSessionFile) {
  InstallationResult r = ParseInstallation("", "/srv/hta");
  ASSERT_TRUE(r.ok) << r.error;
  // With no settings the keys equal a default-built PrefixKeys.
  EXPECT_EQ(r.installation.prefix_keys, console::PrefixKeys{});

  // A GNU screen user takes Ctrl-B for Alt; Ctrl-A is then free for screen.
  r = ParseInstallation("alt_prefix = ^B\nfunction_prefix = Ctrl-G\n", "/srv/hta");
  ASSERT_TRUE(r.ok) << r.error;
  const InstallationResult again = ParseInstallation(InstallationText(r.installation), "/elsewhere");
  ASSERT_TRUE(again.ok) << again.error;
  // A control key is stored as its letter's place in the alphabet: B is 2 and G is 7. Shift and
  // ctrl were not set, so their defaults 19 (^S) and 20 (^T) must survive the round trip.
  EXPECT_EQ(again.installation.prefix_keys.alt, 2);
  EXPECT_EQ(again.installation.prefix_keys.function, 7);
  EXPECT_EQ(again.installation.prefix_keys.shift, 19);
  EXPECT_EQ(again.installation.prefix_keys.ctrl, 20);

  // The last row sets only alt_prefix, yet it is refused because ^S is already the default for
  // shift. Clashes are therefore judged on the final keys, not just on those in the text.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"alt_prefix = ^M\n", "line 1: alt_prefix must be a control key"},
      {"shift_prefix = F1\n", "line 1: shift_prefix must be a control key"},
      {"ctrl_prefix = ^B\nctrl_prefix = ^C\n", "line 2: \"ctrl_prefix\" is given twice"},
      {"alt_prefix = ^S\n", "shift_prefix and alt_prefix are both ^S"},
  };
  for (const auto& c : bad) {
    const InstallationResult b = ParseInstallation(c.text, "/srv/hta");
    EXPECT_FALSE(b.ok) << c.text;
    // Looks for the message as a part of the error, so other text around it does not matter.
    EXPECT_NE(b.error.find(c.message), std::string::npos) << c.text << ": " << b.error;
  }
}

// The terminal id names the session directory and keys the printer
// assignments: letters and digits only.
TEST(InstallationTest, TheTerminalIdIsOneOrTwoLettersOrDigits) {
  // One character is padded with a leading 0, and small letters stay small. The row "\xc3\xa9" is
  // a single accented letter in UTF-8 but two bytes long, so a length test alone would let it
  // through.
  const struct {
    const char* value;
    const char* id;  // nullptr: refused
  } cases[] = {
      {"7", "07"},   {"07", "07"},  {"T3", "T3"},  {"ab", "ab"}, {"Z", "0Z"},
      {"/", nullptr}, {"a/", nullptr}, {"..", nullptr}, {".", nullptr}, {"-1", nullptr},
      {"1*", nullptr}, {"?", nullptr}, {"\\", nullptr}, {"1\x7f", nullptr}, {"\xc3\xa9", nullptr},
      {"123", nullptr},
  };
  for (const auto& c : cases) {
    const InstallationResult r = ParseInstallation(std::string("terminal = ") + c.value + "\n", "/srv/hta");
    if (c.id == nullptr) {
      EXPECT_FALSE(r.ok) << c.value;
      // The value that is too long, 123, must give this same message.
      EXPECT_NE(r.error.find("letters or digits"), std::string::npos) << r.error;
    } else {
      ASSERT_TRUE(r.ok) << c.value << ": " << r.error;
      EXPECT_EQ(r.installation.terminal_id, c.id);
    }
  }
}

TEST(InstallationTest, TheModesOfWhatTheSuiteMakesAreSettingsAndReachTheSession) {
  InstallationResult r = ParseInstallation("", "/srv/hta");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.installation.file_mode, 0660u);
  // The leading 2 is the set-group-ID bit, which on Linux makes new entries take the directory's
  // group.
  EXPECT_EQ(r.installation.directory_mode, 02770u);
  // 750 has no leading zero but is still read as octal, as the check for 0750 below shows.
  r = ParseInstallation("file_mode = 0640\ndirectory_mode = 750\n", "/srv/hta");
  ASSERT_TRUE(r.ok) << r.error;
  const InstallationResult again = ParseInstallation(InstallationText(r.installation), "/srv/hta");
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.installation.file_mode, 0640u);
  EXPECT_EQ(again.installation.directory_mode, 0750u);
  // These fail in different ways: 8 is no octal digit, rw is no number, 12770 goes beyond the mode
  // bits (at most 07777), one key is given twice, and one value is empty.
  for (const char* bad : {"file_mode = 0668\n", "file_mode = rw\n", "directory_mode = 12770\n",
                          "file_mode = 660\nfile_mode = 640\n", "file_mode =\n"}) {
    EXPECT_FALSE(ParseInstallation(bad, "/srv/hta").ok) << bad;
  }
}

}  // namespace
}  // namespace runtime
