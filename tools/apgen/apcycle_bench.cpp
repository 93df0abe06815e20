// apgen_bench: the payment cycle from the main menu on generated companies
// of 1,000, 10,000 and 100,000 invoices (100, 1,000 and 5,000 vendors),
// each task a headless terminal session of its own, timed from the start
// of the session to its end (the better of two runs from the same files). Then, at each size, the check update is killed
// three times part way (when the detail file has taken 10%, 50% and 90% of
// what the whole update adds to it) and run again; each time every file
// must end as after the uninterrupted update.
//
// Fails (exit status 1) when a task costs more than about twelve times as
// much on a company ten times as large, when the update of 100,000 invoices
// takes more than a minute, or when a killed update run again ends
// different. APGEN_BENCH_LARGEST=10000 stops after that size.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runtime/chaining.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/hta_session.h"
#include "tools/apgen/apgen.h"

namespace {

namespace fs = std::filesystem;

// Company 01, run date 03/15/26, module AP, then the AP entry `downs` below
// the first in MENU.RTM's task menu.
std::string ToAPTask(int downs) {
  std::string keys = "{Enter}{C-End}03/15/26{Enter}{Enter}";
  for (int i = 0; i < downs; ++i) keys += "{Down}";
  return keys + "{Enter}";
}

struct Step {
  const char* name;
  std::string keys;
};

// The cycle as a bookkeeper runs it: an automatic selection of everything
// due by 03/31/26, the pre-check register, the checks (one alignment mask),
// the check register, the update, one check voided, the G/L journal
// entries created and the period closed.
std::vector<Step> Cycle() {
  return {
      {"select", ToAPTask(7) + "{Enter}Y{Enter}{Enter}{Enter}03/31/26{Enter}{Enter}{F10}"},
      {"pre-check register", ToAPTask(8) + "{Enter}{Enter}"},
      {"print checks", ToAPTask(9) + "{Enter}{Enter}{Enter}N{Enter}{Enter}"},
      {"check register", ToAPTask(10) + "{Enter}"},
      {"update", ToAPTask(11) + "Y{Enter}"},
      {"void a check", ToAPTask(12) + "{Enter}V00001{Enter}{F2}{Enter}{Enter}{Enter}{Esc}{F10}"},
      {"create journal entries", ToAPTask(13) + "{Enter}{Enter}TY{Enter}"},
      {"close period", ToAPTask(14) + "{Enter}{Enter}"},
  };
}

const std::vector<std::pair<std::string, std::string>>& Texts() {
  static const std::vector<std::pair<std::string, std::string>> env = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  return env;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::uintmax_t SizeOf(const fs::path& p) {
  std::error_code ec;
  const std::uintmax_t n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

// Starts the session `keys` on `root` and kills it (every program of it)
// once `file` has grown to `size` bytes; false when the session ended first.
bool KillWhenGrown(const fs::path& root, const std::string& keys, const fs::path& file, std::uintmax_t size) {
  suite_test::WriteWholeFile(root / "keys", keys);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    suite_test::ExecHta(root, {}, Texts());
  }
  setpgid(pid, pid);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    if (SizeOf(file) >= size) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

}  // namespace

int main() {
  const int largest = std::getenv("APGEN_BENCH_LARGEST") ? std::atoi(std::getenv("APGEN_BENCH_LARGEST")) : 100000;
  const std::vector<apgen::CompanySize> sizes = {{1000, 100}, {10000, 1000}, {100000, 5000}};
  const fs::path base = fs::temp_directory_path() / ("apgen-bench." + std::to_string(getpid()));
  const std::vector<Step> cycle = Cycle();
  std::map<std::string, std::vector<double>> times;
  bool failed = false;

  for (const apgen::CompanySize& size : sizes) {
    if (size.invoices > largest) break;
    const fs::path root = base / std::to_string(size.invoices);
    std::string error;
    const auto made = std::chrono::steady_clock::now();
    if (!apgen::GenerateCompany(root, size, &error)) {
      std::fprintf(stderr, "apgen_bench: %s\n", error.c_str());
      return 2;
    }
    apgen::InstallPrograms(root, SUITE_BIN_DIR, {"APDUTY2.RTM"});
    std::printf("%d invoices, %d vendors: generated in %.1f s\n", size.invoices, size.vendors,
                Seconds(std::chrono::steady_clock::now() - made));
    const fs::path before_update = base / (std::to_string(size.invoices) + "-before-update");
    std::map<std::string, std::string> updated;
    std::uintmax_t updated_size = 0;
    const fs::path detail = fs::path("CO01") / "AP" / "AP01DTL.D01";
    const fs::path before_step = base / (std::to_string(size.invoices) + "-before-step");
    for (const Step& step : cycle) {
      if (std::string(step.name) == "update") apkill_test::CopyInstallation(root, before_update);
      // The better of two runs from the same files: other work on the
      // machine only ever adds time.
      double took = 0;
      suite_test::HtaRun run;
      for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 0) {
          apkill_test::CopyInstallation(root, before_step);
        } else {
          apkill_test::CopyInstallation(before_step, root);
        }
        const auto started = std::chrono::steady_clock::now();
        run = suite_test::RunHta(root, {}, step.keys, Texts());
        const double t = Seconds(std::chrono::steady_clock::now() - started);
        took = attempt == 0 ? t : std::min(took, t);
      }
      times[step.name].push_back(took);
      std::printf("  %-24s %8.2f s\n", step.name, took);
      if (run.status != 0) {
        std::printf("  %s ended with status %d: %s\n", step.name, run.status, run.errors.c_str());
        failed = true;
      }
      if (std::string(step.name) == "update") {
        updated = apkill_test::FilesOf(root / "CO01");
        updated_size = SizeOf(root / detail);
      }
    }

    // The update killed part way by the growth of the detail file, then run
    // again, must end in the files of the uninterrupted update.
    const std::uintmax_t from = SizeOf(before_update / detail);
    const std::uintmax_t grown = updated_size > from ? updated_size - from : 0;
    const fs::path killed = base / (std::to_string(size.invoices) + "-killed");
    for (const double part : {0.1, 0.5, 0.9}) {
      apkill_test::CopyInstallation(before_update, killed);
      const bool stopped = KillWhenGrown(killed, cycle[4].keys, killed / detail,
                                         from + static_cast<std::uintmax_t>(static_cast<double>(grown) * part));
      suite_test::RunHta(killed, {}, cycle[4].keys, Texts());
      const std::string difference = apkill_test::FirstDifference(updated, apkill_test::FilesOf(killed / "CO01"));
      std::printf("  update killed at %2.0f%% of the detail file's growth%s, run again: %s\n", part * 100,
                  stopped ? "" : " (ended first)", difference.empty() ? "the same files" : difference.c_str());
      if (!difference.empty()) failed = true;
    }
    std::error_code ec;
    fs::remove_all(killed, ec);
    fs::remove_all(before_update, ec);
    fs::remove_all(before_step, ec);
  }

  std::printf("\n%-24s", "task");
  for (const apgen::CompanySize& size : sizes) {
    if (size.invoices <= largest) std::printf(" %9d", size.invoices);
  }
  std::printf("   growth per tenfold\n");
  for (const Step& step : cycle) {
    const std::vector<double>& t = times[step.name];
    std::printf("%-24s", step.name);
    for (double s : t) std::printf(" %8.2fs", s);
    std::printf("  ");
    for (std::size_t i = 1; i < t.size(); ++i) {
      const double ratio = t[i] / t[i - 1];
      std::printf(" x%.1f", ratio);
      if (ratio > 12.5) failed = true;
    }
    std::printf("\n");
  }
  if (times["update"].size() == 3 && times["update"][2] > 60) {
    std::printf("the update of 100,000 invoices took more than a minute\n");
    failed = true;
  }
  std::error_code ec;
  if (!failed) fs::remove_all(base, ec);
  std::printf(failed ? "FAILED (files kept in %s)\n" : "passed\n", base.c_str());
  return failed ? 1 : 0;
}
