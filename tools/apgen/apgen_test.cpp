/*
 * Checks that a generated company's key files hold what a rebuild from the records produces. The
 * test generates 200 invoices for 7 vendors in a fresh directory, lists each file's entries,
 * rebuilds the index in place and lists them again. Entries gives both listings in key order with
 * record positions, so a wrong order or position shows up as well as a missing entry.
 */
#include "tools/apgen/apgen.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyfile/definition.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/rebuild.h"

namespace apgen {
namespace {

namespace fs = std::filesystem;

// Every entry of every key of `path` that belongs to a generated record
// (its vendor ID, in every key, is "V" and digits): "k key @position".
std::vector<std::string> Entries(const fs::path& path) {
  std::vector<std::string> out;
  keyfile::File* file = nullptr;
  keyfile::OpenOptions options;
  options.mode = keyfile::OpenMode::kSharedRead;
  EXPECT_EQ(keyfile::Open(path.string(), options, &file), keyfile::Status::kDone) << path;
  if (file == nullptr) return out;
  // The control position is no data record, so entries pointing there are left out below.
  const std::uint32_t control = keyfile::ControlPosition(keyfile::RecordLength(file));
  for (std::size_t k = 1; k <= keyfile::Definition(file).keys.size(); ++k) {
    keyfile::Entry e;
    e.key_number = static_cast<int>(k);
    // Passing on to a different key value is reported as kKeyChanged and continues the walk; any
    // other status ends it.
    for (keyfile::Status s = keyfile::First(file, &e); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
         s = keyfile::Next(file, &e)) {
      if (e.position != control && e.key.find("V0") != std::string::npos) out.push_back(std::to_string(k) + " " + e.key + " @" + std::to_string(e.position));
    }
  }
  keyfile::Close(file);
  return out;
}

TEST(GenerateCompany, WritesTheEntriesTheRebuildMakesForEveryRecord) {
  fs::create_directories(SUITE_TEST_TMP);
  std::string pattern = std::string(SUITE_TEST_TMP) + "/apgen.XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real directory name
  // afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::string error;
  ASSERT_TRUE(GenerateCompany(root, {200, 7}, &error)) << error;

  const fs::path ap = root / "CO01" / "AP";
  for (const char* name : {"AP01INV.D01", "AP01VEND.D01"}) {
    // Must be read before RebuildIndex, which works on the same file.
    const std::vector<std::string> written = Entries(ap / name);
    keyfile::RebuildReport report;
    ASSERT_EQ(keyfile::RebuildIndex((ap / name).string(), &report), keyfile::Status::kDone) << name;
    const std::vector<std::string> rebuilt = Entries(ap / name);
    // A difference in count is reported without stopping, so the loop can still name the first
    // entry that differs.
    EXPECT_EQ(rebuilt.size(), written.size()) << name;
    for (std::size_t i = 0; i < rebuilt.size() && i < written.size(); ++i) {
      ASSERT_EQ(rebuilt[i], written[i]) << name << ", entry " << i;
    }
  }
  // 88% of the generated invoices are due in March.
  EXPECT_EQ(Entries(ap / "AP01VEND.D01").size(), 7u);
  std::size_t march = 0, invoices = 0;
  for (const std::string& e : Entries(ap / "AP01INV.D01")) {
    if (e.rfind("1 V", 0) == 0) ++invoices;
    // Picks key 2 entries with the March 2026 due date prefix. Invoices 0 to 87 and 100 to 187 are
    // due then, which makes 176.
    if (e.rfind("2 12603", 0) == 0 && e.find("V0000") != std::string::npos) ++march;
  }
  EXPECT_EQ(invoices, 200u);
  EXPECT_EQ(march, 176u);
  fs::remove_all(root);
}

}  // namespace
}  // namespace apgen
