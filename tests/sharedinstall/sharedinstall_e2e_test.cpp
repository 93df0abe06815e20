// An installation shared by the users of one group, probed from outside:
// another user plants links in the data, system and session directories
// before this user's session runs, and the session must leave the links'
// targets untouched and say why; what a demo run makes carries the
// installation's modes whatever the umask; the launcher and REBUILD.EXE
// take only safe names.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ToAPTask;

// MENU.RTM's task menu: 13 "J - Create G/L Journal Entries".
constexpr int kJournal = 13;

// The journal list of the demo company, its report sent to the printer.
const std::string kJournalToPrinter = ToAPTask(kJournal) + "{Enter}{C-End}03/31/26{Enter}L";
// The same report sent to disk as JRNL.
const std::string kJournalToDisk = ToAPTask(kJournal) + "D{Enter}JRNL{Enter}{C-End}03/31/26{Enter}L";

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class SharedInstallE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    old_umask_ = umask(022);  // an office's usual umask: without the suite's modes, all readable
    APDemoTest::SetUp();
    std::string pattern = std::string(SUITE_TEST_TMP) + "/outside.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    outside_ = pattern;
    victim_ = outside_ / "victim";
    suite_test::WriteWholeFile(victim_, "another user's file");
    chmod(victim_.c_str(), 0600);
    fs::create_directories(outside_ / "theirs");
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(outside_, ec);
    umask(old_umask_);
    APDemoTest::TearDown();
  }
  void Plant(const fs::path& at, const fs::path& target) {
    std::error_code ec;
    fs::remove_all(at, ec);
    fs::create_symlink(target, at);
  }
  std::string Victim() const { return suite_test::ReadWholeFile(victim_); }
  fs::path SessionParent() const { return dir_ / "tmp" / ("hta-" + std::to_string(geteuid())); }

  mode_t old_umask_ = 0;
  fs::path outside_;
  fs::path victim_;
};

TEST_F(SharedInstallE2E, ADiskReportIsWrittenToTheModulesDataPath) {
  Hta(kJournalToDisk);
  EXPECT_TRUE(fs::exists(APData() / "APJRNL.$01")) << snapshots_;
  EXPECT_FALSE(fs::exists(dir_ / "sys/APJRNL.$01")) << "not the system directory";
}

// Each kind of file a session creates or truncates, with a link planted at
// its name (or at its directory) by another user of the group.
TEST_F(SharedInstallE2E, APlantedLinkAtEveryKindOfFileLeavesItsTargetUntouched) {
  const struct {
    const char* what;
    fs::path planted;
    bool at_directory;  // the link stands for a directory (points at outside_/theirs)
    std::string keys;
  } cases[] = {
      // Each run stops soon after the file is made, so that what the program
      // says about it is left on a screen waiting for a key.
      {"the disk report", APData() / "APJRNL.$01", false, ToAPTask(kJournal) + "D{Enter}JRNL{Enter}"},
      {"an index's lock file", APData() / "AP01TGLT.K01-lock", false, kJournalToPrinter},
      {"the AP options' index lock", APData() / "APCOMP.K01-lock", false, ToAPTask(kJournal)},
      {"the spool directory", dir_ / "sys/SPOOL", true, ToAPTask(kJournal) + "{Enter}"},
      {"the semaphore directory", dir_ / "sys/SEM", true, kJournalToPrinter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Plant(c.planted, c.at_directory ? outside_ / "theirs" : victim_);
    Hta(c.keys);
    EXPECT_TRUE(Victim() == "another user's file") << "the victim was written to";
    EXPECT_TRUE(fs::is_empty(outside_ / "theirs"));
    EXPECT_NE(suite_test::ScreenWords(snapshots_ + stderr_).find("is a symbolic link"), std::string::npos) << snapshots_ << stderr_;
    fs::remove(c.planted);
  }
}

TEST_F(SharedInstallE2E, ASessionDirectoryParentSomeoneElseMadeIsRefused) {
  // A link planted where this user's session directories are made.
  fs::remove_all(SessionParent());
  Plant(SessionParent(), outside_ / "theirs");
  EXPECT_EQ(Hta("{F10}"), 2);
  EXPECT_NE(stderr_.find("symbolic link"), std::string::npos) << stderr_;
  EXPECT_TRUE(fs::is_empty(outside_ / "theirs")) << "no SETTINGS written through it";
  fs::remove(SessionParent());

  // A directory open to the group or to everyone.
  fs::create_directory(SessionParent());
  chmod(SessionParent().c_str(), 0777);
  EXPECT_EQ(Hta("{F10}"), 2);
  EXPECT_NE(stderr_.find("open to other users"), std::string::npos) << stderr_;
  EXPECT_TRUE(fs::is_empty(SessionParent()));

  // A directory of another owner (needs a second user: root can make one).
  if (geteuid() != 0) GTEST_SKIP() << "not root: no directory of another owner can be made";
  chmod(SessionParent().c_str(), 0700);
  ASSERT_EQ(chown(SessionParent().c_str(), 65534, 65534), 0);
  EXPECT_EQ(Hta("{F10}"), 2);
  EXPECT_NE(stderr_.find("belongs to another user"), std::string::npos) << stderr_;
  EXPECT_TRUE(fs::is_empty(SessionParent()));
}

TEST_F(SharedInstallE2E, EveryFileAndDirectoryOfADemoRunHasTheInstallationsMode) {
  // A run that prints to the spool and to disk, takes the AP semaphore and
  // opens (and so locks) the AP files; the session kept to look into.
  Hta(kJournalToPrinter);
  Hta(kJournalToDisk, {"--keep-session"});
  const fs::path session = KeptSession();
  ASSERT_FALSE(session.empty()) << stderr_;
  std::size_t files = 0;
  std::size_t directories = 0;
  std::set<std::string> kinds;
  for (const fs::path& top : {dir_ / "sys", dir_ / "CO01", dir_ / "CO02"}) {
    EXPECT_EQ(ModeOf(top), 02770u) << top;
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      const std::string name = e.path().filename().string();
      if (e.is_directory()) {
        ++directories;
        EXPECT_EQ(ModeOf(e.path()), 02770u) << e.path();
      } else {
        ++files;
        EXPECT_EQ(ModeOf(e.path()), 0660u) << e.path();
        const std::string kind = name.ends_with("-lock")    ? "index lock"
                                 : name.ends_with(".PRN")   ? "spool file"
                                 : name.ends_with(".$01")   ? "disk report"
                                 : name.ends_with(".LCK")   ? "semaphore file"
                                 : name.find(".K") != std::string::npos ? "index"
                                                                         : "data";
        kinds.insert(kind);
      }
    }
  }
  EXPECT_GT(directories, 10u);
  EXPECT_GT(files, 20u);
  for (const char* kind : {"index lock", "spool file", "disk report", "index", "data"}) {
    EXPECT_EQ(kinds.count(kind), 1u) << "the run made no " << kind;
  }
  EXPECT_EQ(ModeOf(SessionParent()), 0700u);
  EXPECT_EQ(ModeOf(session), 0700u);
}

// Two more users: one in the installation's group, one outside it. Ids of
// no account: the kernel needs none to run a process as them.
constexpr gid_t kOfficeGroup = 47011;
constexpr suite_test::OtherUser kColleague{47012, kOfficeGroup};
constexpr suite_test::OtherUser kOutsider{47013, 47013};

TEST_F(SharedInstallE2E, AColleagueInTheGroupWorksAndAUserOutsideItCannotOpenAFile) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: the test cannot run sessions as two other users";
  // The installation handed to the office group, as doc/settings.md says.
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    if (!e.is_symlink()) {
      ASSERT_EQ(lchown(e.path().c_str(), 0, kOfficeGroup), 0) << e.path();
    }
  }
  ASSERT_EQ(chown(dir_.c_str(), 0, kOfficeGroup), 0);
  chmod(dir_.c_str(), 02770);
  chmod((dir_ / "tmp").c_str(), 01777);  // as /tmp: each user makes a private directory in it
  fs::remove(dir_ / "stderr");  // the colleague's session writes its own

  const suite_test::HtaRun colleague = suite_test::RunHta(
      dir_, {}, kJournalToPrinter,
      {{"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}}, &kColleague);
  // The journal list printed (the run ends in the AP menu, its keys used up).
  EXPECT_EQ(colleague.snapshots.find("cannot"), std::string::npos) << colleague.snapshots << colleague.errors;
  EXPECT_EQ(colleague.snapshots.find("in use"), std::string::npos) << colleague.snapshots;
  std::size_t spooled = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) {
    struct stat st {};
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kColleague.uid);
    EXPECT_EQ(st.st_gid, kOfficeGroup) << "the group's, from the directory";
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    ++spooled;
  }
  EXPECT_EQ(spooled, 1u);

  // The outsider reaches nothing of it: no data file to read or lock, no
  // semaphore file to hold.
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(1, &kOutsider.gid) != 0 || setgid(kOutsider.gid) != 0 || setuid(kOutsider.uid) != 0) _exit(97);
    const bool refused = open((APData() / "APCOMP.D01").c_str(), O_RDONLY) < 0 && errno == EACCES;
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the outsider opened the AP options";
}

TEST_F(SharedInstallE2E, ATerminalIdThatIsNoLettersOrDigitsStopsTheLauncher) {
  for (const char* terminal : {"a/", "/", "..", "*"}) {
    suite_test::WriteWholeFile(dir_ / "hta.cfg", std::string("program_dir = bin\nsystem_dir = sys\ndrive.C = .\nterminal = ") +
                                                     terminal + "\n");
    EXPECT_EQ(Hta("{F10}"), 2) << terminal;
    EXPECT_NE(stderr_.find("letters or digits"), std::string::npos) << stderr_;
    EXPECT_TRUE(!fs::exists(SessionParent()) || fs::is_empty(SessionParent())) << terminal;
  }
}

TEST_F(SharedInstallE2E, ADamagedDataFileIsReportedAsDamagedNotAsMissing) {
  // The transfer file's header overwritten.
  const fs::path file = APData() / "AP01TGLT.D01";
  const int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "garbage!garbage!", 16, 0), 16);
  close(fd);
  Hta(kJournalToPrinter);
  EXPECT_NE(snapshots_.find("is damaged"), std::string::npos) << snapshots_;
  EXPECT_EQ(snapshots_.find("not found"), std::string::npos) << snapshots_;
}

// REBUILD.EXE run by hand with `args`, in the session `session` when given.
int Rebuild(const std::vector<std::string>& args, const fs::path& session, std::string* errors) {
  const fs::path err = fs::path(SUITE_TEST_TMP) / ("rebuild.err." + std::to_string(getpid()));
  const pid_t pid = fork();
  if (pid == 0) {
    if (session.empty()) {
      unsetenv("HTA_SESSION_DIR");
    } else {
      setenv("HTA_SESSION_DIR", session.c_str(), 1);
    }
    if (!freopen(err.c_str(), "w", stderr)) _exit(98);
    std::vector<std::string> all = {std::string(SUITE_BIN_DIR) + "/REBUILD.EXE"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  *errors = suite_test::ReadWholeFile(err);
  fs::remove(err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SharedInstallE2E, RebuildRefusesControlCharactersAndWritesOnlyInsideTheInstallation) {
  std::string errors;
  const std::string vendors = (APData() / "AP01VEND.D01").string();
  for (const std::string& bad : {vendors + "\n", APData().string() + "/AP01\x1b[2J*.D01", std::string("\t")}) {
    EXPECT_EQ(Rebuild({bad}, {}, &errors), 1) << bad;
    EXPECT_NE(errors.find("control character"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\x1b'), std::string::npos) << "the name is not echoed raw";
  }

  // A data file outside the installation, its index lost.
  const std::string stray = (outside_ / "AP01VEND.D01").string();
  fs::copy_file(vendors, stray);
  Hta("{F10}", {"--keep-session"});
  const fs::path session = KeptSession();
  ASSERT_FALSE(session.empty()) << stderr_;
  EXPECT_EQ(Rebuild({stray}, session, &errors), 2) << errors;
  EXPECT_FALSE(fs::exists(keyfile::IndexNameFor(stray))) << "no index made outside the installation";
  EXPECT_NE(errors.find("outside the configured directories"), std::string::npos) << errors;
  // Inside it, in the same session, the rebuild works.
  fs::remove(keyfile::IndexNameFor(vendors));
  EXPECT_EQ(Rebuild({vendors}, session, &errors), 0) << errors;
  EXPECT_TRUE(fs::exists(keyfile::IndexNameFor(vendors)));
}

}  // namespace
