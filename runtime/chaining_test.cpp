/*
 * Tests the name table, the two ways of starting a program and the help file names against real
 * processes and scratch directories. A probe program is linked under suite names; it leaves what
 * it received as files in the session directory, and the tests read those files afterwards. Tests
 * of a successful chain fork first, because the program started takes the place of its process.
 * Failing RunProgram calls are made in the test process itself, which works only as long as
 * nothing is started.
 */
#include "runtime/chaining.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// The chain-test program, built beside the suite's programs.
const std::string kProbe = std::string(SUITE_BIN_DIR) + "/handoverprobe";

// A session and a program directory of the test's own, with the probe
// standing in for some of the suite's programs.
struct Suite {
  ScratchDir session;
  ScratchDir programs;
  ScratchDir data;  // drive C, with the system directory HTA and the AP data
  RunTimeShareBlock rt;

  // Each listed name becomes a symbolic link to the probe, so it passes ProgramExists, which
  // follows links. A name left out is simply not installed, and an empty list gives an empty
  // program directory.
  explicit Suite(std::initializer_list<const char*> probe_names) {
    for (const char* name : probe_names) std::filesystem::create_symlink(kProbe, programs / name);
    rt.session = SessionPaths{session.path(), programs.path(), ""};
    std::filesystem::create_directories(data / "HTA");
    // Both directories must exist, since a path into a directory that is not there is refused, as
    // the NOSUCH row further down expects.
    std::filesystem::create_directories(data / "AP");
    InstallationResult inst =
        ParseInstallation("system_dir = " + (data / "HTA") + "\ndrive.C = " + data.path() + "\n", "/");
    rt.installation = inst.installation;
  }
};

TEST(ProgramNameTest, NamesMapWithoutRegardToCaseAndOnlyFromTheTable) {
  // The refused rows are near misses: a number outside the table, a missing extension, a path in
  // front, text behind. "MENU.RTM\n" is refused because only blanks are trimmed, while " QRYX.EXE
  // " passes.
  const struct {
    const char* name;
    const char* canonical;  // nullptr: refused
  } cases[] = {
      {"APDUTY2.rtm", "APDUTY2.RTM"},
      {"MENU.rtm", "MENU.RTM"},
      {"poduty1.RTM", "PODUTY1.RTM"},
      {" QRYX.EXE  ", "QRYX.EXE"},
      {"REBUILD.EXE", "REBUILD.EXE"},
      {"ARKEEP2.RTM", "ARKEEP2.RTM"},
      {"JCROLL.RTM", "JCROLL.RTM"},
      {"UTTASK2.RTM", "UTTASK2.RTM"},
      {"IMPORT.RTM", "IMPORT.RTM"},
      {"APDUTY3.RTM", nullptr},
      {"MENU", nullptr},
      {"../MENU.RTM", nullptr},
      {"bin/MENU.RTM", nullptr},
      {"/bin/sh", nullptr},
      {"MENU.RTM;sh", nullptr},
      {"MENU.RTM\n", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto canonical = CanonicalProgramName(c.name);
    if (c.canonical == nullptr) {
      EXPECT_FALSE(canonical.has_value()) << '"' << c.name << '"';
      EXPECT_FALSE(IsProgramName(c.name));
    } else {
      // Comparing the optional itself makes a missing name a plain test failure; nothing is
      // dereferenced.
      EXPECT_EQ(canonical, std::string_view(c.canonical)) << c.name;
    }
  }
  // The length of 10 takes in the NUL and the "x". Read as a C string, the name would end after 8
  // characters and match MENU.RTM.
  EXPECT_FALSE(IsProgramName(std::string_view("MENU.RTM\0x", 10)));
}

// Each file here fails exactly one condition of ProgramExists, so dropping any one of the tests
// there would show up.
TEST(ProgramNameTest, ExistenceLooksAtTheMappedExecutable) {
  Suite suite({"APDUTY2.RTM"});
  WriteFile(suite.programs / "APSUMS.RTM", "not executable");
  WriteFile(suite.programs / "evil.rtm", "#!/bin/sh\n");
  // Made executable so that its absence from the table is the one reason left to refuse it.
  chmod((suite.programs / "evil.rtm").c_str(), 0755);
  // A new directory normally has search permission, which access reports as executable; the
  // regular-file test has to turn it down.
  std::filesystem::create_directory(suite.programs / "APKEEP.RTM");

  EXPECT_TRUE(ProgramExists(suite.rt.session, "APDUTY2.RTM"));
  EXPECT_TRUE(ProgramExists(suite.rt.session, "apduty2.rtm"));
  EXPECT_FALSE(ProgramExists(suite.rt.session, "APSUMS.RTM")) << "present but not executable";
  EXPECT_FALSE(ProgramExists(suite.rt.session, "APKEEP.RTM")) << "a directory";
  EXPECT_FALSE(ProgramExists(suite.rt.session, "MENU.RTM")) << "not installed";
  EXPECT_FALSE(ProgramExists(suite.rt.session, "evil.rtm")) << "present, but not a program of the suite";
  // QRYX.EXE is not installed here: mapping gives the path without looking at the disk.
  EXPECT_EQ(MappedProgramPath(suite.rt.session, "qryx.exe"), suite.programs / "QRYX.EXE");
}

TEST(RunProgramTest, ProgramsThatCannotBeStartedAreReportedAndNothingIsStarted) {
  Suite suite({});
  // Executable, but with neither a program header nor a "#!" line. It passes ProgramExists and
  // then fails in execve, which is how the kExecFailed row is reached.
  WriteFile(suite.programs / "PODUTY2.RTM", "neither a program nor a script");
  chmod((suite.programs / "PODUTY2.RTM").c_str(), 0755);
  int before = 0;
  int after = 0;
  suite.rt.chain_hooks.before_exec = [&] { ++before; };
  suite.rt.chain_hooks.after_failed_exec = [&] { ++after; };

  const struct {
    const char* name;
    ChainStatus status;
    std::int16_t status_word;
    // 0 where a check refuses the name before the screen and hooks are touched, 1 where the exec
    // itself was tried and failed.
    int hooks;  // calls of each hook
  } cases[] = {
      {"", ChainStatus::kNothingToRun, 0, 0},
      {"NOSUCH.RTM", ChainStatus::kNotInTable, 53, 0},
      {"../../bin/sh", ChainStatus::kNotInTable, 53, 0},
      {"MENU.RTM", ChainStatus::kMissing, 53, 0},
      {"PODUTY2.RTM", ChainStatus::kExecFailed, 53, 1},
  };
  for (const auto& c : cases) {
    before = after = 0;
    // Each row has to fail: a successful start would replace the test process and end the whole
    // run.
    const ChainResult r = RunProgram(suite.rt, c.name);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(suite.rt.StatusWord, c.status_word) << c.name;
    EXPECT_EQ(before, c.hooks) << c.name;
    EXPECT_EQ(after, c.hooks) << c.name;
    if (c.status != ChainStatus::kNothingToRun) {
      EXPECT_FALSE(r.message.empty()) << c.name;
    }
  }
  const ChainResult refused = RunProgram(suite.rt, "NOSUCH.RTM");
  EXPECT_EQ(refused.message, "Program NOSUCH.RTM is not a program of this system; it was not started.");

  // Cleared last because the rows above need the directory. MENU.RTM is in the table, so the call
  // gets past the name check and stops at the missing directory.
  suite.rt.session.program_dir.clear();
  EXPECT_EQ(RunProgram(suite.rt, "MENU.RTM").status, ChainStatus::kNoProgramDir);
}

// Starts `first` from the program directory as the launcher would, and
// returns its exit status.
int RunChain(Suite& suite, const char* first, const char* next) {
  const std::string path = suite.programs / first;
  const std::string session = suite.session.path();
  const std::string programs = suite.programs.path();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HTA_SESSION_DIR", session.c_str(), 1);
    setenv("HTA_PROGRAM_DIR", programs.c_str(), 1);
    if (next != nullptr)
      setenv("HTA_PROBE_NEXT", next, 1);
    else
      unsetenv("HTA_PROBE_NEXT");
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    execl(path.c_str(), first, static_cast<char*>(nullptr));
    // Reached only when the exec fails. 126 differs from the statuses 0, 2 and 3 that the tests
    // expect from the probe, so a failed start is not mistaken for one of them.
    _exit(126);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 stands for an end by signal; no exit status is negative, so it cannot be confused with one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ChainTest, EveryPositionOfTheBlockArrivesUntouchedThroughAChain) {
  Suite suite({"APDUTY2.RTM", "PODUTY1.RTM"});
  // Every byte value, the unused positions included: the fields of a real
  // block (run date, company, task, data path) and binary handles at the
  // handle positions, bytes 0-255 everywhere else.
  HandOverBlock block;
  // Index i gets the byte 2i + 1: index 0 holds 1, index 10 holds 21, index 127 holds 255.
  // Neighbours differ, so a block shifted by one byte would not compare equal.
  for (int i = 0; i < kHandOverBlockSize; ++i) block.bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 2 + 1);
  HandOverPut(block, handover::kRunDate, "12/31/99");
  HandOverPut(block, handover::kCompanyCode, "03");
  HandOverPutHandle(block, handover::kSystemSemaphoreHandle, 0);
  HandOverPutHandle(block, handover::ModuleHandlePosition(2), -1);
  // The two bytes of this handle are carriage return and line feed, which any text-mode
  // translation on the way would change.
  HandOverPutHandle(block, handover::ModuleHandlePosition(6), 0x0D0A);
  block.bytes[58] = '\0';  // position 59: not used
  // 0x1A marks the end of a text file under DOS, and 0xFF read into a signed char equals EOF. Code
  // that treats the block as text would stop at one of them.
  block.bytes[126] = '\x1A';
  block.bytes[127] = '\xFF';
  ASSERT_TRUE(WriteHandOverFile(suite.rt.session, block).ok());
  // Built with an explicit length, since the block contains NUL bytes at which a C string would
  // end.
  const std::string sent(block.bytes.data(), block.bytes.size());
  // A second name for the file written now keeps its inode from being reused.
  ASSERT_EQ(link((suite.session / "HANDOVER.BLK").c_str(), (suite.session / "sent.link").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat((suite.session / "sent.link").c_str(), &before), 0);

  // APDUTY2.RTM reads the block and starts "poduty1.rtm" (any case), which
  // reads it and writes it back.
  ASSERT_EQ(RunChain(suite, "APDUTY2.RTM", "poduty1.rtm"), 0);

  EXPECT_EQ(ReadFile(suite.session / "received.1"), sent) << "what the first program read";
  EXPECT_EQ(ReadFile(suite.session / "received.2"), sent) << "what the started program read";
  EXPECT_FALSE(std::filesystem::exists(suite.session / "received.3")) << "the chain ended there";
  EXPECT_EQ(ReadFile(suite.session / "HANDOVER.BLK"), sent) << "what the last program wrote back";
  struct stat after {};
  ASSERT_EQ(stat((suite.session / "HANDOVER.BLK").c_str(), &after), 0);
  // Equal contents alone could not tell a rewritten block from one left in place; a different
  // inode shows that a new file took over the name.
  EXPECT_NE(before.st_ino, after.st_ino) << "the block was written again, not left alone";
}

TEST(ChainTest, AProgramGivenABlockOfTheWrongLengthStopsWithAMessage) {
  Suite suite({"APDUTY2.RTM", "PODUTY1.RTM"});
  WriteFile(suite.session / "HANDOVER.BLK", std::string(100, 'x'));
  // Status 2 sets this stop apart from 0, a completed chain, and from 3, where RunProgram
  // returned. The missing received.1 shows that the program stopped before recording a block.
  EXPECT_EQ(RunChain(suite, "APDUTY2.RTM", "PODUTY1.RTM"), 2);
  EXPECT_FALSE(std::filesystem::exists(suite.session / "received.1"));
  EXPECT_EQ(ReadFile(suite.session / "HANDOVER.BLK"), std::string(100, 'x')) << "left for the user to see";
}

TEST(ChainTest, ANameNotInTheTableEndsTheChainWithoutStartingAnything) {
  Suite suite({"APDUTY2.RTM"});
  WriteFile(suite.programs / "NOTOURS.RTM", "#!/bin/sh\ntouch started\n");
  // Present and executable, so nothing but the table can keep it from being started.
  chmod((suite.programs / "NOTOURS.RTM").c_str(), 0755);
  // The first program needs a block of the right length, or it would stop with status 2 before it
  // tried to chain.
  ASSERT_TRUE(WriteHandOverFile(suite.rt.session, HandOverBlock{}).ok());
  EXPECT_EQ(RunChain(suite, "APDUTY2.RTM", "NOTOURS.RTM"), 3) << "RunProgram returned to the caller";
  EXPECT_TRUE(std::filesystem::exists(suite.session / "received.1"));
  EXPECT_FALSE(std::filesystem::exists(suite.programs / "started"));
}

TEST(RunRebuildTest, RunsRebuildOnTheNamedFileAndWaitsForIt) {
  Suite suite({"REBUILD.EXE"});
  // Shell characters pass as part of the one argument and mean nothing.
  const std::string pattern = "C:\\AP\\AP01*.D03; touch pwned $(id) 'q'";
  const RebuildResult r = RunRebuild(suite.rt, pattern);
  EXPECT_EQ(r.result, kRebuildDone) << r.message;
  EXPECT_EQ(suite.rt.StatusWord, kRebuildDone);
  // The last separator in the pattern is the one after AP, so all the text behind it, blanks and
  // quotes included, counts as the file name and is handed over unchanged.
  const std::string mapped = suite.data / "AP/AP01*.D03; touch pwned $(id) 'q'";
  EXPECT_EQ(ReadFile(suite.session / "rebuild.args"), mapped) << "the directory mapped, the pattern as built";
  EXPECT_FALSE(std::filesystem::exists(suite.session / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(suite.programs / "pwned"));
  const std::string log = ReadFile(suite.session / "REBUILD.LOG");
  // The heading is written by RunRebuild before the fork, the "rebuilt" line by the child; finding
  // both shows that they share one log.
  EXPECT_NE(log.find("== REBUILD.EXE " + mapped), std::string::npos) << log;
  EXPECT_NE(log.find("rebuilt " + mapped), std::string::npos) << "its report goes to the log, not the screen";
}

TEST(RunRebuildTest, OnlyNamesMappedIntoTheInstallationReachRebuild) {
  Suite suite({"REBUILD.EXE"});
  // A name without a directory is taken from HTA, so "AP01*.D03" lands there and "..\AP\" climbs
  // from HTA to AP. For "c:\ap\ap01vend.d03" the directory is found as AP, while the file name
  // keeps its lower case. "C:\AP\" is refused because no name follows the last separator.
  const struct {
    const char* name;
    const char* handed_over;  // below the data directory; nullptr: refused, REBUILD.EXE not started
  } cases[] = {
      {"C:\\AP\\AP01*.D03", "/AP/AP01*.D03"},
      {"c:\\ap\\ap01vend.d03", "/AP/ap01vend.d03"},
      {"AP01*.D03", "/HTA/AP01*.D03"},
      {"..\\AP\\AP01*.D03", "/AP/AP01*.D03"},
      {"C:\\..\\..\\AP01*.D03", nullptr},
      {"../../../../tmp/AP01*.D03", nullptr},
      {"/tmp/AP01*.D03", nullptr},
      {"/etc/*.D03", nullptr},
      {"C:\\NOSUCH\\AP01*.D03", nullptr},
      {"Q:\\AP\\AP01*.D03", nullptr},
      {"C:\\AP\\AP01\nX.D03", nullptr},
      {"C:\\AP\\AP01\x1b[2J.D03", nullptr},
      {"C:\\AP\\", nullptr},
  };
  for (const auto& c : cases) {
    // Removes the record of the previous row; otherwise a refused row would find an old file and
    // look as if REBUILD.EXE had run.
    std::filesystem::remove(suite.session / "rebuild.args");
    const RebuildResult r = RunRebuild(suite.rt, c.name);
    if (c.handed_over == nullptr) {
      EXPECT_EQ(r.result, kRebuildNotStarted) << c.name;
      EXPECT_NE(r.message.find("was not started"), std::string::npos) << r.message;
      EXPECT_FALSE(std::filesystem::exists(suite.session / "rebuild.args")) << c.name;
    } else {
      EXPECT_EQ(r.result, kRebuildDone) << c.name << ": " << r.message;
      EXPECT_EQ(ReadFile(suite.session / "rebuild.args"), suite.data.path() + c.handed_over) << c.name;
    }
  }
}

TEST(RunRebuildTest, TheChildGetsNoTerminalInputAndNoDescriptorOfThisProgram) {
  Suite suite({"REBUILD.EXE"});
  // Stands for a semaphore claim: open on purpose across exec.
  const int claim = open((suite.session / "claim").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(claim, 0);
  ASSERT_EQ(RunRebuild(suite.rt, "PR01EMP.D01").result, kRebuildDone);
  close(claim);
  // An empty list after "above2:" means that no descriptor beyond the standard three was open. It
  // also covers the exec-error pipe at descriptor 3, which the exec closes.
  EXPECT_EQ(ReadFile(suite.session / "rebuild.fds"), "above2:\nstdin:/dev/null\n");
}

TEST(RunRebuildTest, AFailedOrImpossibleRebuildIsNeverReportedAsDone) {
  Suite suite({"REBUILD.EXE"});
  // Set in the test process because RunRebuild copies the current environment for the child. It is
  // removed right after the run so that later rebuilds do not fail with it.
  setenv("HTA_PROBE_EXIT", "3", 1);
  RebuildResult r = RunRebuild(suite.rt, "GL01*.D01");
  unsetenv("HTA_PROBE_EXIT");
  EXPECT_EQ(r.result, kRebuildFailed);
  EXPECT_NE(r.message.find("status 3"), std::string::npos) << r.message;
  EXPECT_EQ(suite.rt.StatusWord, kRebuildFailed);

  // Three blanks trim to an empty pattern, which is refused before the program is looked for.
  r = RunRebuild(suite.rt, "   ");
  EXPECT_EQ(r.result, kRebuildNotStarted);

  // The same kind of name with no REBUILD.EXE installed: the result is kRebuildNotStarted, not
  // kRebuildFailed, since nothing ran.
  Suite without({});
  r = RunRebuild(without.rt, "GL01*.D01");
  EXPECT_EQ(r.result, kRebuildNotStarted);
  EXPECT_NE(r.message.find("REBUILD.EXE not found"), std::string::npos) << r.message;
}

TEST(SetHelpFilesTest, NamesTheFilesTheHelpKeyAndMessageBoxUse) {
  RunTimeShareBlock rt;
  // Set beforehand because the two-argument form takes the error file from the block and leaves it
  // unchanged.
  rt.ErrorFileName = "APERROR";
  SetHelpFiles(rt, "APHELP");
  EXPECT_EQ(rt.help_files.help, "APHELP");
  EXPECT_EQ(rt.help_files.error, "APERROR");
  // Both names change in one call. The last check would still find "APERROR" if help_files were
  // filled before ErrorFileName was set.
  SetHelpFiles(rt, "MENU", "MENUERR");
  EXPECT_EQ(rt.HelpFileName, "MENU");
  EXPECT_EQ(rt.ErrorFileName, "MENUERR");
  EXPECT_EQ(rt.help_files.error, "MENUERR");
}

}  // namespace
}  // namespace runtime
