// prsumm_bench: the payroll summary from the main menu on the demo company
// with its employee file grown to 1,000, 10,000 and 100,000 employees (in
// twenty departments), each report a headless terminal session of its own
// timed from its start to its end (the better of two runs): the grand
// totals and the department totals of all departments at every size, the
// employee detail (one page each) up to 10,000 employees.
//
// Fails (exit status 1) when a report costs more than about twelve times
// as much on a file ten times as large, when the grand totals of 100,000
// employees take more than a minute, or when a session ends abnormally.
// PRSUMM_BENCH_LARGEST=10000 stops after that size.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "payroll/pr_records.h"
#include "platform/keyfile/definition.h"
#include "platform/keyfile/keyfile.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tools/apgen/apgen.h"

namespace {

namespace fs = std::filesystem;

// Company 01, run date 03/15/26, module PR, "Y - Payroll Summary", the
// assigned printer, the report date as offered, then the option and "A".
std::string Summary(char option) {
  return std::string("{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}Y{Enter}{Enter}") + option + "A";
}

// Adds `count` employees to the demo's employee file: copies of employee
// 100010's three records under IDs from 200000, in departments 01-20.
bool GrowEmployees(const fs::path& file, int count, std::string* error) {
  keyfile::File* f = nullptr;
  keyfile::OpenOptions options;
  options.mode = keyfile::OpenMode::kExclusive;
  if (keyfile::Open(file.string(), options, &f) != keyfile::Status::kDone) {
    *error = "opening " + file.string() + ": " + keyfile::LastErrorDetail();
    return false;
  }
  const keyfile::FileDefinition def = keyfile::Definition(f);
  std::vector<std::string> model;
  for (char digit : {payroll::kMasterRecord, payroll::kDeductionMarksRecord, payroll::kAmountsRecord}) {
    keyfile::Entry e{1, payroll::EmployeeKey("100010", digit), 0};
    std::string record;
    if (keyfile::FindEqual(f, &e) != keyfile::Status::kDone || keyfile::ReadRecord(f, e.position, &record) != keyfile::Status::kDone) {
      *error = "no employee 100010 in " + file.string();
      keyfile::Close(f);
      return false;
    }
    model.push_back(record);
  }
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    const std::string id = std::to_string(200000 + i);
    char department[3];
    std::snprintf(department, sizeof department, "%02d", 1 + i % 20);
    for (std::string record : model) {
      payroll::PutField(record, 1, 6, id);
      if (payroll::RecordDigitOf(record) == payroll::kMasterRecord) payroll::PutField(record, 175, 2, department);
      std::uint32_t position = 0;
      ok = keyfile::AddRecord(f, record, 1, keyfile::KeyFromRecord(def.keys[0], record), &position) == keyfile::Status::kDone;
      for (std::size_t k = 1; ok && k < def.keys.size(); ++k) {
        if (!keyfile::KeyApplies(def.keys[k], record)) continue;
        ok = keyfile::AddKey(f, {static_cast<int>(k + 1), keyfile::KeyFromRecord(def.keys[k], record), position}) ==
             keyfile::Status::kDone;
      }
      if (!ok) break;
    }
  }
  if (!ok) *error = "adding to " + file.string() + ": " + keyfile::LastErrorDetail();
  keyfile::Close(f);
  return ok;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  const int largest = std::getenv("PRSUMM_BENCH_LARGEST") ? std::atoi(std::getenv("PRSUMM_BENCH_LARGEST")) : 100000;
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  const fs::path base = fs::temp_directory_path() / ("prsumm-bench." + std::to_string(getpid()));
  struct Report {
    const char* name;
    char option;
    int up_to;  // the largest file it is timed on
  };
  const Report reports[] = {{"grand totals", 'G', 100000}, {"department totals", 'D', 100000}, {"employee detail", 'E', 10000}};
  std::map<std::string, std::vector<double>> times;
  bool failed = false;
  for (const int size : {1000, 10000, 100000}) {
    if (size > largest) break;
    const fs::path root = base / std::to_string(size);
    std::string error;
    const auto made = std::chrono::steady_clock::now();
    if (!apgen::GenerateCompany(root, {1000, 100}, &error) ||
        !GrowEmployees(root / "CO01" / "PR" / "PR01EMP.D01", size, &error)) {
      std::fprintf(stderr, "prsumm_bench: %s\n", error.c_str());
      return 2;
    }
    apgen::InstallPrograms(root, SUITE_BIN_DIR, {"PRSUMS1.RTM"});
    std::printf("%d employees: generated in %.1f s\n", size, Seconds(std::chrono::steady_clock::now() - made));
    for (const Report& r : reports) {
      if (size > r.up_to) continue;
      double took = 0;
      for (int attempt = 0; attempt < 2; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        const suite_test::HtaRun run = suite_test::RunHta(root, {}, Summary(r.option), texts);
        const double t = Seconds(std::chrono::steady_clock::now() - started);
        took = attempt == 0 ? t : std::min(took, t);
        if (run.status != 0) {
          std::printf("  %s ended with status %d: %s\n", r.name, run.status, run.errors.c_str());
          failed = true;
        }
        // The report printed counts every employee: the grown ones and the
        // demo's eight.
        const std::string grand = "GRAND TOTALS - EMPLOYEES:  " + std::to_string(size + 8) + "\r\n";
        bool counted = false;
        std::uintmax_t bytes = 0;
        if (fs::exists(root / "sys" / "SPOOL")) {
          for (const auto& e : fs::directory_iterator(root / "sys" / "SPOOL")) {
            bytes += e.file_size();
            if (suite_test::ReadWholeFile(e.path()).find(grand) != std::string::npos) counted = true;
          }
        }
        if (!counted) {
          std::printf("  %s: no report with \"%s\" printed\n", r.name, grand.substr(0, grand.size() - 2).c_str());
          failed = true;
        }
        if (attempt == 1) std::printf("  %-20s %10ju bytes printed\n", r.name, bytes);
        fs::remove_all(root / "sys" / "SPOOL");
      }
      times[r.name].push_back(took);
      std::printf("  %-20s %8.2f s\n", r.name, took);
    }
  }
  for (const auto& [name, t] : times) {
    for (std::size_t i = 1; i < t.size(); ++i) {
      // Below about a second the start of the programs is most of the time.
      if (t[i] > 12 * std::max(t[i - 1], 0.5)) {
        std::printf("%s: %.2f s after %.2f s on a file ten times smaller\n", name.c_str(), t[i], t[i - 1]);
        failed = true;
      }
    }
  }
  if (times["grand totals"].size() == 3 && times["grand totals"][2] > 60) {
    std::printf("grand totals of 100,000 employees: %.1f s, more than a minute\n", times["grand totals"][2]);
    failed = true;
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  std::printf(failed ? "prsumm_bench: FAILED\n" : "prsumm_bench: passed\n");
  return failed ? 1 : 0;
}
