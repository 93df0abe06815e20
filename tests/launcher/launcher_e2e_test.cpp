// The launcher end to end: hta starts MENU.RTM on a demo installation made
// by the demo builder, a key script picks company, date, module and task,
// the chosen program (the hand-over probe in the task's place) receives the
// block and chains back, and a stand-in hands back to MENU.RTM. Screens are
// compared with golden snapshots (SUITE_UPDATE_GOLDEN=1 rewrites them from
// the run instead of comparing). Bad input reaching the programs (a block of
// the wrong length, a task number that is no number, a missing program, a
// data path outside the installation) must end in a message and MENU.RTM.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "programs/menu/menu_entries.h"
#include "runtime/chaining.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;

using suite_test::CountOf;

std::string ReadFile(const fs::path& p) { return suite_test::ReadWholeFile(p); }
void WriteFile(const fs::path& p, const std::string& s) { suite_test::WriteWholeFile(p, s); }

// The programs of the suite this test puts in its own program directory:
// MENU.RTM and the stand-ins as built, the task under test replaced by the
// probe.
const char* const kProgramNames[] = {
    "APKEEP.RTM",  "APDUTY1.RTM", "APDUTY2.RTM", "APSUMS.RTM",  "ARKEEP1.RTM", "ARKEEP2.RTM", "ARDUTY.RTM",
    "ARSUMS.RTM",  "SIKEEP.RTM",  "SIDUTY1.RTM", "SIDUTY2.RTM", "SISUMS.RTM",  "POKEEP.RTM",  "PODUTY1.RTM",
    "PODUTY2.RTM", "POSUMS.RTM",  "PRKEEP.RTM",  "PRDUTY1.RTM", "PRDUTY2.RTM", "PRSUMS1.RTM", "PRSUMS2.RTM",
    "FAKEEP.RTM",  "FADUTY.RTM",  "FASUMS1.RTM", "FASUMS2.RTM", "JCKEEP.RTM",  "JCDUTY1.RTM", "JCDUTY2.RTM",
    "JCSUMS1.RTM", "JCSUMS2.RTM", "JCROLL.RTM",  "UTTASK2.RTM", "IMPORT.RTM"};

class LauncherE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(SUITE_TEST_TMP);
    std::string pattern = std::string(SUITE_TEST_TMP) + "/launcher.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fs::path bin = SUITE_BIN_DIR;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "tmp");
    fs::create_symlink(bin / "MENU.RTM", dir_ / "bin/MENU.RTM");
    for (const char* name : kProgramNames) {
      fs::create_symlink(std::string(name) == "APDUTY2.RTM" ? bin / "handoverprobe" : bin / "STANDIN",
                         dir_ / "bin" / name);
    }
    WriteFile(dir_ / "hta.cfg", "program_dir = bin\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n");
    ASSERT_EQ(Hta({"--make-demo-if-absent"}, "{F10}"), 0) << stderr_;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs hta headless with `keys`; returns its exit status.
  int Hta(std::vector<std::string> args, const std::string& keys) {
    const suite_test::HtaRun run = suite_test::RunHta(dir_, args, keys, {{"HTA_PROBE_NEXT", "MENU.RTM"}});
    stderr_ = run.errors;
    snapshots_ = run.snapshots;
    return run.status;
  }

  // The session directory hta kept (it says so on stderr).
  fs::path KeptSession() const { return suite_test::KeptSession(stderr_); }

  void CompareGolden(const std::string& name) {
    suite_test::ExpectMatchesGolden(fs::path("launcher") / name, snapshots_);
  }

  fs::path dir_;
  std::string stderr_;
  std::string snapshots_;
};

TEST_F(LauncherE2E, PicksCompanyAndTaskChainsToTheTaskAndBackToTheMenu) {
  // Company 01, run date 03/15/26, module AP, "K - Print Check Register"
  // (the probe, which chains back to MENU.RTM); then "M - Maintain Vendors",
  // a stand-in, whose message box the script leaves open: the console then
  // gives Escape (the box closes, the stand-in hands back) and F10 (MENU.RTM
  // leaves the suite).
  const std::string keys =
      "{Enter}{C-End}03/15/26{Enter}"
      "{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"
      "{Enter}{Home}{Enter}";
  ASSERT_EQ(Hta({"--keep-session"}, keys), 0) << stderr_;
  const fs::path session = KeptSession();
  ASSERT_FALSE(session.empty()) << stderr_;

  std::string expected(128, ' ');
  auto put = [&](int position, const std::string& text) { expected.replace(position - 1, text.size(), text); };
  put(1, "1");
  put(2, "03/15/26");
  put(10, "01");
  put(12, "AP");
  put(14, "0208");
  put(18, "N");
  put(19, "        Print Check Register        ");
  put(56, "07");
  put(58, "M");
  put(61, "C:\\CO01\\AP\\");
  put(128, "0");
  EXPECT_EQ(ReadFile(session / "received.1"), expected) << "the block the task received, every position";
  EXPECT_FALSE(fs::exists(session / "received.2"));

  // The stand-in handed back as the module menus do.
  const std::string last = ReadFile(session / "HANDOVER.BLK");
  ASSERT_EQ(last.size(), 128u);
  EXPECT_EQ(last.substr(0, 1), "0");
  EXPECT_EQ(last.substr(13, 4), "0100") << "group 01, task 00";
  EXPECT_EQ(last.substr(9, 4), "01AP");

  EXPECT_EQ(CountOf(snapshots_, "=== APKEEP.RTM: waiting for a key, none left ==="), 1u);
  EXPECT_NE(snapshots_.find("Program APKEEP.RTM is not part of this system."), std::string::npos);
  CompareGolden("chain.snap");
}

TEST_F(LauncherE2E, TheSessionDirectoryIsRemovedWhenTheSessionEnds) {
  ASSERT_EQ(Hta({}, "{Enter}{Enter}{F10}"), 0) << stderr_;  // company 01, today's date, F10
  // The user's own parent of the session directories stays, empty.
  const fs::path parent = dir_ / "tmp" / ("hta-" + std::to_string(geteuid()));
  EXPECT_TRUE(fs::is_empty(parent)) << "no session directory left behind";
  EXPECT_NE(snapshots_.find("=== MENU.RTM: end ==="), std::string::npos);
}

// An installation of 60 companies (codes have two characters: such a
// company file is valid): the list comes a page at a time and any company
// can be chosen.
// Escape at the run date goes one step back, to the companies, also when
// a program handed back with a company and a date in the block.
TEST_F(LauncherE2E, EscapeAtTheRunDateGoesBackToTheCompanies) {
  // Company 01, 03/15/26, AP, "M - Maintain Vendors" (a stand-in, which
  // hands back); Escape in the modules, company 01 again, Escape at its date.
  ASSERT_EQ(Hta({}, "{Enter}{C-End}03/15/26{Enter}{Enter}{Enter}{Enter}{Escape}{Enter}{Escape}"), 0) << stderr_;
  const std::string screen = suite_test::FirstWaitIn(snapshots_, "MENU.RTM");
  EXPECT_NE(screen.find("Select Company"), std::string::npos) << snapshots_;
  EXPECT_EQ(screen.find("Select Module"), std::string::npos) << screen;
}

TEST_F(LauncherE2E, ManyCompaniesArePickedPageByPage) {
  {
    keyfile::File* file = nullptr;
    ASSERT_EQ(keyfile::Open((dir_ / "sys/COMP.D@@").string(), {}, &file), keyfile::Status::kDone);
    keyfile::Entry entry{1, "01", 0};
    std::string model;
    ASSERT_EQ(keyfile::FindEqual(file, &entry), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::ReadRecord(file, entry.position, &model), keyfile::Status::kDone);
    for (int n = 3; n <= 60; ++n) {
      char code[3];
      std::snprintf(code, sizeof code, "%02d", n);
      std::string record = model;
      std::string name = std::string("Company Number ") + code;
      name.resize(25, ' ');
      record.replace(0, 2, code);
      record.replace(2, 25, name);
      std::uint32_t position = 0;
      ASSERT_EQ(keyfile::AddRecord(file, record, 1, code, &position), keyfile::Status::kDone) << code;
    }
    keyfile::Close(file);
  }
  auto menu_wait = [&] { return suite_test::FirstWaitIn(snapshots_, "MENU.RTM"); };

  ASSERT_EQ(Hta({}, ""), 0) << stderr_;
  std::string screen = menu_wait();
  EXPECT_NE(screen.find("Select Company (page 1 of 2)"), std::string::npos) << snapshots_;
  EXPECT_NE(screen.find(" 01 - Halvorick Demo Company"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 32 - Company Number 32"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" 33 - "), std::string::npos) << screen;

  // PgDn: the rest; PgDn again stays on the last page; End and Enter take
  // the last company, whose date is asked next.
  ASSERT_EQ(Hta({}, "{PgDn}"), 0) << stderr_;
  screen = menu_wait();
  EXPECT_NE(screen.find("Select Company (page 2 of 2)"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 33 - Company Number 33"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 60 - Company Number 60"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" 01 - "), std::string::npos) << screen;
  ASSERT_EQ(Hta({}, "{PgDn}{PgDn}{End}{Enter}"), 0) << stderr_;
  EXPECT_NE(menu_wait().find("Company 60  Company Number 60"), std::string::npos) << menu_wait();

  // PgUp and Ctrl-PgUp go back to the first page.
  for (const char* keys : {"{PgDn}{PgUp}", "{C-PgDn}{C-PgUp}"}) {
    ASSERT_EQ(Hta({}, keys), 0) << keys << stderr_;
    EXPECT_NE(menu_wait().find("Select Company (page 1 of 2)"), std::string::npos) << keys << menu_wait();
  }
}

TEST_F(LauncherE2E, BadInputEndsInAMessageAndTheMenu) {
  // A data path that leaves the installation: company 02's AP path.
  suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "02", [](std::string& record) {
    record.replace(159, 30, std::string("C:\\..\\..\\ETC\\") + std::string(17, ' '));
  });
  fs::remove(dir_ / "bin/APSUMS.RTM");  // a program that is not installed

  // Each script ends where the message is on show; the console then gives
  // Escape (the box closes) and F10s (MENU.RTM leaves the suite).
  struct Case {
    std::string keys;
    std::string said;
  } cases[] = {
      // company 02, AP, "Q - Query Vendors": its AP path leaves drive C:
      {"{Down}{Enter}{C-End}03/15/26{Enter}{Enter}{Down}{Down}{Down}{Enter}", "leaves the directory of drive C:"},
      // company 01, AP, "* - Other Group and Task", task "AB"
      {"{Enter}{C-End}03/15/26{Enter}{Enter}{End}{Enter}02{Enter}AB{Enter}", "The task number \"AB\" is not a number."},
      // company 01, AP, group 3 task 1: APSUMS.RTM, not installed
      {"{Enter}{C-End}03/15/26{Enter}{Enter}{End}{Enter}03{Enter}01{Enter}", "Program APSUMS.RTM not found.  Returning to Main Menu."},
  };
  std::string all_snapshots;
  for (const Case& c : cases) {
    ASSERT_EQ(Hta({"--keep-session"}, c.keys), 0) << c.said << "\n" << stderr_;
    EXPECT_NE(snapshots_.find(c.said), std::string::npos) << c.said << "\n" << snapshots_;
    EXPECT_NE(snapshots_.find("=== MENU.RTM: end ==="), std::string::npos) << "back in MENU.RTM: " << c.said;
    all_snapshots += snapshots_;
  }
  snapshots_ = all_snapshots;
  CompareGolden("bad_input.snap");

  // A block of the wrong length and a task number that is no number, as a
  // stand-in receives them: each said in its box, then MENU.RTM.
  const fs::path session = KeptSession();
  ASSERT_FALSE(session.empty());
  const Case blocks[] = {
      // (the box breaks its lines between words: the texts are parts of a line)
      {std::string(100, ' '), "100 bytes"},
      {" 03/15/2601AP01AB" + std::string(111, ' '), "(\"AB\") is not a number."},
  };
  for (const Case& c : blocks) {
    const std::string& block = c.keys;
    WriteFile(session / "HANDOVER.BLK", block);
    fs::remove(dir_ / "snap");
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("HTA_SESSION_DIR", session.c_str(), 1);
      setenv("HTA_PROGRAM_DIR", (dir_ / "bin").c_str(), 1);
      setenv("HTA_KEYSCRIPT", (dir_ / "keys").c_str(), 1);
      setenv("HTA_SNAPSHOT", (dir_ / "snap").c_str(), 1);
      unsetenv("HTA_KEYSCRIPT_FD");
      unsetenv("HTA_KEYSCRIPT_SPENT");
      WriteFile(dir_ / "keys", "");  // the box stays on show: Escape closes it
      if (chdir((dir_ / "sys").c_str()) != 0) _exit(97);
      const std::string program = (dir_ / "bin/APKEEP.RTM").string();
      execl(program.c_str(), "APKEEP.RTM", static_cast<char*>(nullptr));
      _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.said;
    const std::string snaps = ReadFile(dir_ / "snap");
    EXPECT_NE(suite_test::ScreenWords(snaps).find(c.said), std::string::npos) << c.said << "\n" << snaps;
    EXPECT_NE(snaps.find("=== MENU.RTM: end ==="), std::string::npos) << "handed back to MENU.RTM";
  }
}

// The first start on a fresh installation makes the demo companies; the
// launcher killed while it makes them (the user interrupts the first
// `make run`) and started again as before ends with exactly the files of a
// making never stopped, not with the half-made ones taken for the demo.
TEST_F(LauncherE2E, ADemoKilledWhileItIsMadeIsMadeWholeOnTheNextStart) {
  auto fresh = [&](const fs::path& where) {
    fs::remove_all(where);
    fs::create_directories(where / "tmp");
    fs::permissions(where / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    WriteFile(where / "hta.cfg",
              "program_dir = " + (dir_ / "bin").string() + "\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n");
  };
  // Every file of the installation but the session's and the test's own.
  auto files = [](const fs::path& where) {
    std::map<std::string, std::string> all = apkill_test::FilesOf(where);
    std::erase_if(all, [](const auto& entry) {
      const std::string& name = entry.first;
      return name.starts_with("tmp/") || name == "keys" || name == "snap" || name == "stderr" || name == "hta.cfg";
    });
    return all;
  };
  const std::vector<std::string> make_demo = {"--make-demo-if-absent"};
  const fs::path reference = dir_ / "reference";
  fresh(reference);
  const suite_test::TracedRun once = suite_test::RunHtaTraced(reference, make_demo, "{F10}", {}, reference);
  ASSERT_EQ(once.run.status, 0) << once.run.errors;
  const std::map<std::string, std::string> want = files(reference);
  ASSERT_TRUE(want.contains("sys/COMP.D@@"));
  const std::size_t writes = once.writes.size();
  ASSERT_GT(writes, 20u);

  // Kill points spread evenly over the making, the very first write among them.
  std::vector<std::size_t> points = {1};
  for (std::size_t k = 1; k <= 12; ++k) points.push_back(std::max<std::size_t>(2, k * writes / 13));
  const fs::path copy = dir_ / "killed";
  for (std::size_t point : points) {
    fresh(copy);
    const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, make_demo, "{F10}", {}, copy, point);
    ASSERT_TRUE(killed.killed) << "write " << point << " was not reached";
    const suite_test::HtaRun again = suite_test::RunHta(copy, make_demo, "{F10}");
    EXPECT_EQ(again.status, 0) << "killed at write " << point << " (" << once.writes[point - 1].Kind() << ")\n"
                               << again.errors;
    const std::string difference = apkill_test::FirstDifference(want, files(copy));
    EXPECT_TRUE(difference.empty()) << "killed at write " << point << " (" << once.writes[point - 1].Kind()
                                    << ") and started again: " << difference;
  }

  // Started without making the demo, a half-made one is said, not used.
  fresh(copy);
  ASSERT_TRUE(suite_test::RunHtaTraced(copy, make_demo, "{F10}", {}, copy, writes / 2).killed);
  const suite_test::HtaRun plain = suite_test::RunHta(copy, {}, "{F10}");
  EXPECT_EQ(plain.status, 2);
  EXPECT_NE(plain.errors.find("were not finished"), std::string::npos) << plain.errors;
}

TEST(MenuEntriesTest, EveryEntryStartsAProgramOfTheSuiteAndNamesItsTaskOnce) {
  for (const menu::MenuEntry& e : menu::Entries()) {
    const std::string what = std::string(e.module) + " " + std::to_string(e.group) + "/" + std::to_string(e.task);
    EXPECT_TRUE(runtime::IsProgramName(e.program)) << what << ": " << e.program;
    EXPECT_NE(menu::FindModule(e.module), nullptr) << what;
    EXPECT_EQ(menu::FindEntry(e.module, e.group, e.task), &e) << what << " is listed twice";
    EXPECT_GT(e.title.size(), 5u) << what;
    EXPECT_EQ(e.title[2], ' ') << what << ": the hot key stands second, then \" - \"";
  }
  for (const menu::ModuleInfo& m : menu::Modules()) {
    EXPECT_NE(menu::FindEntry(m.prefix, 1, m.prefix == "UT" ? 5 : 1), nullptr) << m.prefix << " has no first task";
  }
}

}  // namespace
