/*
 * Runs the point-of-sale test against small company files written to a scratch directory that
 * stands in for the system directory. One table of cases covers a missing file, an empty one,
 * records that do not match, repeated matches and a cut-off last record, and each case checks the
 * answer, the directory and that slot 1 is closed.
 */
#include "shared/ccispos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"

namespace shared {
namespace {

using runtime::testing::ScratchDir;
using runtime::testing::WriteFile;

// Pads to the full 34 characters, so records can be joined and still start where the reader
// expects them.
std::string Record(const std::string& module, const std::string& company, const std::string& dir) {
  std::string r = module + company + dir;
  r.resize(kSupplementalCompanyRecordLength, ' ');
  return r;
}

TEST(PointOfSaleInstalled, TheFirstRecordOfTheModuleAndCompanyCounts) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "SYS");
  runtime::RunTimeShareBlock rt;
  runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir.path());
  ASSERT_TRUE(inst.ok) << inst.error;
  rt.installation = inst.installation;

  struct Case {
    const char* what;
    bool file;
    std::string bytes;
    std::int16_t installed;
    std::string directory;
  } cases[] = {
      {"no file", false, "", 0, "(kept)"},
      {"another company's record", true, Record("PS", "02", "C:\\CO02\\PS\\"), 0, "(kept)"},
      {"another module of the company", true, Record("GX", "01", "C:\\CO01\\GX\\"), 0, "(kept)"},
      {"the company's record after others", true,
       Record("PS", "02", "C:\\CO02\\PS\\") + Record("GX", "01", "X") + Record("PS", "01", "  C:\\CO01\\PS\\  "), -1,
       "C:\\CO01\\PS\\"},
      {"first match wins", true, Record("PS", "01", "C:\\FIRST\\") + Record("PS", "01", "C:\\SECOND\\"), -1,
       "C:\\FIRST\\"},
      {"a short last record is not read", true, Record("PS", "02", "D") + "PS01C:\\SHORT\\", 0, "(kept)"},
      {"an empty file", true, "", 0, "(kept)"},
  };
  for (const Case& c : cases) {
    // The file of the case before must go, or the "no file" case would depend on its place in the
    // table.
    std::filesystem::remove(dir / "SYS/SUPPCOMP.DAT");
    if (c.file) WriteFile(dir / "SYS/SUPPCOMP.DAT", c.bytes);
    // The marker shows whether the directory was written at all.
    std::string found = "(kept)";
    EXPECT_EQ(PointOfSaleInstalled(rt, "01", &found), c.installed) << c.what;
    EXPECT_EQ(found, c.directory) << c.what;
    EXPECT_EQ(rt.Files.slots[1].SlotHandle, 0) << c.what << ": the files are closed after the test";
  }
}

}  // namespace
}  // namespace shared
