// The end-to-end fixture of the accounts payable tests: a scratch
// installation with MENU.RTM and APDUTY2.RTM as built and a stand-in for
// every other program (no report writer, so the AP menu has its 24
// entries), the demo companies made in it, and hta sessions run headless on
// them with the message and help texts of the source tree.
//
// REQUIRES: SUITE_BIN_DIR, SUITE_SOURCE_DIR and SUITE_TEST_TMP defined (the
// end-to-end test targets define them).
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/chaining.h"
#include "tests/support/hta_session.h"

namespace suite_test {

// Links MENU.RTM and APDUTY2.RTM as built and the stand-in under every other
// program name into root/bin, makes root/tmp for the sessions and writes
// root/hta.cfg (programs in bin, system files in sys, drive C the root).
// `also_real` names further programs to link as built (PODUTY1.RTM).
inline void InstallAPPrograms(const std::filesystem::path& root, const std::vector<std::string>& also_real = {}) {
  namespace fs = std::filesystem;
  const fs::path bin = SUITE_BIN_DIR;
  fs::create_directories(root / "bin");
  fs::create_directories(root / "tmp");
  for (std::string_view name : runtime::ProgramNameTable()) {
    const std::string n(name);
    if (n == "QRYX.EXE" || n == "REBUILD.EXE") continue;
    const bool real = n == "MENU.RTM" || n == "APDUTY2.RTM" ||
                      std::find(also_real.begin(), also_real.end(), n) != also_real.end();
    fs::create_symlink(real ? bin / n : bin / "STANDIN", root / "bin" / n);
  }
  WriteWholeFile(root / "hta.cfg", "program_dir = bin\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n");
}

// The first snapshot `program` took waiting for a key with none left, or
// empty.
inline std::string FirstWaitIn(const std::string& snapshots, const std::string& program = "APDUTY2.RTM") {
  const std::size_t at = snapshots.find("=== " + program + ": waiting for a key, none left ===");
  if (at == std::string::npos) return {};
  const std::size_t end = snapshots.find("=== ", at + 4);
  return snapshots.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// hta run on `root` with the message and help texts of the source tree.
inline HtaRun RunHtaWithTexts(const std::filesystem::path& root, const std::string& keys,
                              const std::vector<std::string>& args = {}) {
  return RunHta(root, args, keys,
                {{"HTA_RESOURCE_DIR", (std::filesystem::path(SUITE_SOURCE_DIR) / "resources").string()}});
}

class APDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(SUITE_TEST_TMP);
    std::string pattern = std::string(SUITE_TEST_TMP) + "/apdemo.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    InstallAPPrograms(dir_, AlsoReal());
    ASSERT_EQ(Hta("{F10}", {"--make-demo-if-absent"}), 0) << stderr_;
  }
  void TearDown() override {
    // A failed test keeps its installation to look at.
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(dir_, ec);
  }

  // Further programs a fixture runs as built (the rest are stand-ins).
  virtual std::vector<std::string> AlsoReal() const { return {}; }

  // One session with `keys` as its key script; its exit status.
  int Hta(const std::string& keys, const std::vector<std::string>& args = {}) {
    const HtaRun run = RunHtaWithTexts(dir_, keys, args);
    stderr_ = run.errors;
    snapshots_ = run.snapshots;
    return run.status;
  }

  // The first snapshot `program` took waiting for a key with none left, or
  // empty.
  std::string FirstWait(const std::string& program = "APDUTY2.RTM") const { return FirstWaitIn(snapshots_, program); }

  std::filesystem::path KeptSession() const { return suite_test::KeptSession(stderr_); }

  // The AP data directory of demo company 01.
  std::filesystem::path APData() const { return dir_ / "CO01/AP"; }

  std::filesystem::path dir_;
  std::string stderr_;
  std::string snapshots_;
};

// Company 01, run date 03/15/26, module AP; then the AP entry `downs` below
// the first in MENU.RTM's task menu ("S - Select Invoices For Payment" is 7).
inline std::string ToAPTask(int downs) {
  std::string keys = "{Enter}{C-End}03/15/26{Enter}{Enter}";
  for (int i = 0; i < downs; ++i) keys += "{Down}";
  return keys + "{Enter}";
}

// Every record of a keyed data file in the order of key `key_number`, with
// its key.
inline std::vector<std::pair<std::string, std::string>> Records(const std::filesystem::path& file, int key_number) {
  std::vector<std::pair<std::string, std::string>> out;
  keyfile::File* f = nullptr;
  if (keyfile::Open(file.string(), {}, &f) != keyfile::Status::kDone) return out;
  keyfile::Entry e{key_number, "", 0};
  keyfile::Status st = keyfile::KeyOperation(f, 0, &e);
  while (st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged) {
    std::string record;
    if (keyfile::ReadRecord(f, e.position, &record) != keyfile::Status::kDone) break;
    out.emplace_back(e.key, record);
    st = keyfile::Next(f, &e);
  }
  keyfile::Close(f);
  return out;
}

}  // namespace suite_test
