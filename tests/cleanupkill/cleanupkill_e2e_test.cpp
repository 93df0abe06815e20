// The clean-up of an unfinished installation, killed: a report program of
// job cost, fixed assets or payroll finds its module "C" in the company
// record and takes the installation back (the module "N", its data path
// blank, the set-up files deleted). The main menu does not offer a module
// whose installation is under way, so each program is started in a session
// the menu made for one of its reports (kept), after the record was
// changed, as a chain from the menu starts it. Killed at each write of the
// run and started again the same way, every run must end with the company
// file and the module's data directory of an uninterrupted clean-up: a
// record rewritten before the files went would leave them for ever.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStatus = 109;  // 0-based start of the module statuses
constexpr std::size_t kPaths = 129;   // and of the 30-character data paths

struct Module {
  const char* name;
  const char* program;
  int index;              // module number of the company record
  const char* data;       // the module's data directory of company 01
  std::string to_report;  // from the main menu to one of the program's reports
  std::string run;        // the keys of the run that cleans up
  std::vector<const char*> set_up_files;  // deleted by the clean-up
  std::size_t status() const { return kStatus + static_cast<std::size_t>(index - 1); }
  std::size_t path() const { return kPaths + 30 * static_cast<std::size_t>(index - 1); }
};

const std::string kCompany01 = "{Enter}{C-End}03/15/26{Enter}";

const std::vector<Module>& Modules() {
  static const std::vector<Module> modules = {
      {"job cost", "JCSUMS1.RTM", 8, "CO01/JC", kCompany01 + "{Down}{Down}{Down}{Down}{Down}{Enter}F", "{Esc}{Enter}",
       {"JCCOMP.D01", "JCCOMP.K01"}},
      {"fixed assets", "FASUMS1.RTM", 7, "CO01/FA", kCompany01 + "{Down}{Down}{Down}{Down}{Enter}D", "{Esc}{Esc}",
       {"FACOMP.D01", "FACOMP.K01", "FACLS.D01", "FATAX.D01"}},
      {"payroll", "PRSUMS1.RTM", 6, "CO01/PR", kCompany01 + "{Down}{Down}{Down}{Enter}Y", "{Esc}{Esc}",
       {"PRCOMP.D01", "PRCOMP.K01", "PRTAX.D01"}},
  };
  return modules;
}

class CleanUpKillE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"JCSUMS1.RTM", "FASUMS1.RTM", "PRSUMS1.RTM"}; }

  static void SetStatus(const fs::path& root, const Module& m, char status) {
    suite_test::EditKeyedRecord(root / "sys/COMP.D@@", "01", [&](std::string& r) { r[m.status()] = status; });
  }
  static std::string CompanyRecord(const fs::path& root) {
    for (const auto& [key, record] : suite_test::Records(root / "sys/COMP.D@@", 1)) {
      if (key.substr(0, 2) == "01") return record;
    }
    return {};
  }
  // The company file and the module's data directory, as the comparison
  // reads them (keyed files with the entries of every key).
  static std::map<std::string, std::string> CleanUpFiles(const fs::path& root, const Module& m) {
    std::map<std::string, std::string> out;
    for (const auto& [name, content] : apkill_test::FilesOf(root / "sys")) {
      if (name.starts_with("COMP.")) out["sys/" + name] = content;
    }
    for (const auto& [name, content] : apkill_test::FilesOf(root / m.data)) out["data/" + name] = content;
    return out;
  }
  // A copy of the installation with a session of its own (a kept session
  // names its installation), the module then made unfinished.
  fs::path Prepare(const fs::path& root, const Module& m) {
    apkill_test::CopyInstallation(dir_, root);
    const suite_test::HtaRun made = suite_test::RunHta(root, {"--keep-session"}, m.to_report, Env(root));
    const fs::path session = suite_test::KeptSession(made.errors);
    EXPECT_FALSE(session.empty()) << m.name << ": " << made.errors;
    SetStatus(root, m, 'C');
    return session;
  }
  static std::vector<std::pair<std::string, std::string>> Env(const fs::path& root) {
    return {{"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()},
            {"HTA_SEM_DIR", (root / "sys/SEM").string()}};
  }
  static suite_test::TracedRun Traced(const fs::path& root, const fs::path& session, const Module& m,
                                      std::size_t kill_at) {
    suite_test::WriteWholeFile(root / "keys", m.run);
    fs::remove(root / "snap");
    return suite_test::RunTraced(root, kill_at, [&] {
      std::vector<std::pair<std::string, std::string>> env = Env(root);
      env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
      suite_test::ExecProgramInSession(root, session, m.program, env);
    });
  }
};

TEST_F(CleanUpKillE2E, KilledBetweenItsWritesAndRunAgainItEndsAsAnUninterruptedCleanUp) {
  for (const Module& m : Modules()) {
    SCOPED_TRACE(m.name);
    const fs::path reference = dir_.string() + "-ref";
    const std::string before = CompanyRecord(dir_);
    const suite_test::TracedRun once = Traced(reference, Prepare(reference, m), m, 0);
    // The uninterrupted clean-up: only the module's status and path changed,
    // only the set-up files gone.
    std::string record = before;
    record[m.status()] = 'N';
    record.replace(m.path(), 30, std::string(30, ' '));
    ASSERT_EQ(CompanyRecord(reference), record)
        << suite_test::ReadWholeFile(reference / "stderr") << suite_test::ReadWholeFile(reference / "snap");
    for (const char* file : m.set_up_files) EXPECT_FALSE(fs::exists(reference / m.data / file)) << file;
    const std::map<std::string, std::string> want = CleanUpFiles(reference, m);

    std::size_t clean_up_writes = 0;
    for (const suite_test::TracedWrite& w : once.writes) {
      if (w.path.find("/" + std::string(m.data) + "/") != std::string::npos ||
          w.path.find("/sys/COMP.") != std::string::npos) {
        ++clean_up_writes;
      }
    }
    EXPECT_EQ(clean_up_writes, m.set_up_files.size() + 1) << "the deletes and the record";

    // Every write of the run: the deletes and the record's rewrite, and the
    // session's own writes around them (the hand-over block, the chain).
    const fs::path copy = dir_.string() + "-kill";
    for (std::size_t point = 1; point <= once.writes.size(); ++point) {
      const fs::path session = Prepare(copy, m);
      const suite_test::TracedRun killed = Traced(copy, session, m, point);
      EXPECT_TRUE(killed.killed) << "write " << point << " was not reached";
      // The user starts the program again; once the module is no longer
      // being installed there is nothing left to take back.
      if (CompanyRecord(copy)[m.status()] == 'C') {
        suite_test::RunProgramInSession(copy, session, m.program, m.run, Env(copy));
      }
      const std::string difference = apkill_test::FirstDifference(want, CleanUpFiles(copy, m));
      EXPECT_TRUE(difference.empty()) << "killed at write " << point << " (" << once.writes[point - 1].Kind()
                                      << ") and run again: " << difference;
    }
    std::printf("%s clean-up kill test: %zu writes, %zu kill points\n", m.name, once.writes.size(),
                once.writes.size());
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::remove_all(reference, ec);
  }
}

}  // namespace
