/*
 * Runs the path map against real files in a scratch tree, so that letter case and missing entries
 * are tested on disk. The fixture lays out two drives and a program directory, builds the map once
 * per test, and the tests resolve names through it or change its current directories. Tables pair
 * names with the expected path or DOS error, and a generator joins name pieces at random to check
 * that results stay inside the roots. The setup tests build maps from settings alone and need no
 * files, because MakeDosPathMap does not read the disk.
 */
#include "platform/dos/path_map.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_test_tree.h"

namespace dos {
namespace {

// Drive C holds the system directory HTA and the AP data; drive D an archive.
class PathMapTest : public ::testing::Test {
 protected:
  // The files mix upper and lower case on purpose, and drive 'd' is given in lower case to test
  // that letters are folded. "bin" is a root but lies on no drive. Since system_dir is c/HTA,
  // tests start on drive C in "HTA".
  void SetUp() override {
    tree_.File("c/HTA/COMP.D@@");
    tree_.File("c/AP/ap01vend.d03");
    tree_.File("c/AP/AP01INV.D03");
    tree_.Dir("c/AP/Sub");
    tree_.File("d/ARCH/OLD.DAT");
    tree_.File("bin/qxtext.dat");
    DosSettings s;
    s.program_dir = tree_.Path("bin");
    s.system_dir = tree_.Path("c/HTA");
    s.data_dir = tree_.Path("c");
    s.drives['C'] = tree_.Path("c");
    s.drives['d'] = tree_.Path("d");
    PathMapResult made = MakeDosPathMap(s);
    ASSERT_TRUE(made.ok) << made.error;
    map_ = made.map;
  }

  DosTestTree tree_;
  DosPathMap map_;
};

// Relative names start in C:\HTA, so "..\AP\AP01INV.D03" steps out of HTA before entering AP.
// Drive D starts at its top, which is why "d:arch\old.dat" finds d/ARCH/OLD.DAT.
TEST_F(PathMapTest, ResolvesDosNamesToConfiguredDirectories) {
  struct Case {
    const char* name;
    PathUse use;
    const char* expected;  // below the tree root
  } cases[] = {
      {"COMP.D@@", PathUse::kExisting, "c/HTA/COMP.D@@"},
      {"comp.d@@", PathUse::kExisting, "c/HTA/COMP.D@@"},
      {"COMP.D@@   ", PathUse::kExisting, "c/HTA/COMP.D@@"},
      {"C:\\AP\\AP01VEND.D03", PathUse::kExisting, "c/AP/ap01vend.d03"},
      {"c:/ap/Ap01Vend.D03", PathUse::kExisting, "c/AP/ap01vend.d03"},
      {"C:\\AP\\\\.\\AP01INV.D03", PathUse::kExisting, "c/AP/AP01INV.D03"},
      {"\\AP\\AP01INV.D03", PathUse::kExisting, "c/AP/AP01INV.D03"},
      {"..\\AP\\AP01INV.D03", PathUse::kExisting, "c/AP/AP01INV.D03"},
      {"C:\\AP\\SUB\\..\\AP01INV.D03", PathUse::kExisting, "c/AP/AP01INV.D03"},
      {"D:\\ARCH\\OLD.DAT", PathUse::kExisting, "d/ARCH/OLD.DAT"},
      {"d:arch\\old.dat", PathUse::kExisting, "d/ARCH/OLD.DAT"},
      {"C:\\AP\\", PathUse::kDirectory, "c/AP"},
      {"c:\\ap\\sub", PathUse::kDirectory, "c/AP/Sub"},
      {"C:\\", PathUse::kDirectory, "c"},
      // A new file keeps the name as the program built it; its directory is
      // found whatever the case; an existing file in another case is reused.
      {"C:\\AP\\AP02VEND.D03", PathUse::kCreate, "c/AP/AP02VEND.D03"},
      {"c:\\ap\\new.d03", PathUse::kCreate, "c/AP/new.d03"},
      {"C:\\AP\\AP01VEND.D03", PathUse::kCreate, "c/AP/ap01vend.d03"},
  };
  for (const Case& c : cases) {
    ResolvedPath r = ResolveDosPath(map_, c.name, c.use);
    EXPECT_TRUE(r.ok()) << c.name << ": " << r.message;
    EXPECT_EQ(r.path, tree_.Path(c.expected)) << c.name;
  }
}

TEST_F(PathMapTest, AcceptsLinuxPathsInsideTheRootsOnly) {
  // No drive leads to "bin", so this file can be reached by its Linux path alone. The last part is
  // still matched without regard to case.
  ResolvedPath inside = ResolveDosPath(map_, tree_.Path("bin/QXTEXT.DAT"), PathUse::kExisting);
  EXPECT_TRUE(inside.ok()) << inside.message;
  EXPECT_EQ(inside.path, tree_.Path("bin/qxtext.dat"));
  // A configured Linux directory with a DOS name joined on by "\".
  ResolvedPath joined = ResolveDosPath(map_, tree_.Path("bin") + "\\qxtext.DAT", PathUse::kExisting);
  EXPECT_TRUE(joined.ok()) << joined.message;
  EXPECT_EQ(joined.path, tree_.Path("bin/qxtext.dat"));

  // The second name looks as if it were below c but normalises to a file beside it; the third
  // shares the text "c" with a root without being inside it. kCreate is used so that a missing
  // file cannot be the reason for the refusal.
  for (std::string name : {std::string("/etc/passwd"), tree_.Path("c/../outside.dat"),
                           tree_.root() + "/cx/file"}) {
    ResolvedPath r = ResolveDosPath(map_, name, PathUse::kCreate);
    EXPECT_EQ(r.dos_error, kDosAccessDenied) << name;
    EXPECT_NE(r.message.find("outside the configured directories"), std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find(name), std::string::npos) << r.message;
  }
}

TEST_F(PathMapTest, RefusesBadNamesWithTheirDosError) {
  struct Case {
    // A std::string and not a char pointer, because one case holds a NUL; its length of 8 is
    // passed explicitly, or the name would end after "AB".
    std::string name;
    PathUse use;
    int dos_error;
  } cases[] = {
      {"C:\\..\\etc\\passwd", PathUse::kExisting, kDosAccessDenied},
      {"..\\..\\x.dat", PathUse::kCreate, kDosAccessDenied},
      {"\\..\\HTA\\COMP.D@@", PathUse::kExisting, kDosAccessDenied},
      {"D:..\\c\\HTA\\COMP.D@@", PathUse::kExisting, kDosAccessDenied},
      {"E:\\X.DAT", PathUse::kCreate, kDosInvalidDrive},
      {"C:\\NOAP\\X.D03", PathUse::kCreate, kDosPathNotFound},
      {"C:\\AP\\AP01INV.D03\\X", PathUse::kCreate, kDosPathNotFound},
      {"C:\\AP\\MISSING.D03", PathUse::kExisting, kDosFileNotFound},
      {"C:\\AP\\AP01INV.D03", PathUse::kDirectory, kDosPathNotFound},
      {"C:\\", PathUse::kExisting, kDosFileNotFound},
      {"", PathUse::kExisting, kDosPathNotFound},
      {std::string("AB\0C.DAT", 8), PathUse::kCreate, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    ResolvedPath r = ResolveDosPath(map_, c.name, c.use);
    EXPECT_EQ(r.dos_error, c.dos_error) << c.name << " gave " << r.path;
    EXPECT_FALSE(r.message.empty()) << c.name;
  }
  // Leaving a drive and lying outside the roots share one error code, so the message is checked to
  // tell which rule refused the name.
  EXPECT_NE(ResolveDosPath(map_, "C:\\..\\X", PathUse::kCreate).message.find("leaves"),
            std::string::npos);
}

// Names built from pieces that try to climb out: whatever resolves must lie
// inside the configured directories, and whatever is refused says why.
TEST_F(PathMapTest, NoNameResolvesOutsideTheRoots) {
  tree_.File("outside.dat");  // beside the drives, inside no root
  const std::vector<std::string> pieces = {
      "..", ".", "\\", "/", "C:", "d:", "AP", "ap", "HTA", "Sub", "OUTSIDE.DAT",
      "x.dat", "..\\..", tree_.root(), tree_.Path("c"), "/etc", " ", "\\\\"};
  // A fixed seed gives the same names on each run, so a failure can be repeated.
  std::mt19937 random(20240601);
  int resolved = 0;
  for (int i = 0; i < 2500; ++i) {
    std::string name;
    // Between one and six pieces per name, tried under the three uses: 2500 names make 7500
    // lookups.
    int n = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < n; ++k) name += pieces[random() % pieces.size()];
    for (PathUse use : {PathUse::kExisting, PathUse::kCreate, PathUse::kDirectory}) {
      ResolvedPath r = ResolveDosPath(map_, name, use);
      if (r.ok()) {
        ++resolved;
        EXPECT_TRUE(IsInsideRoots(map_, r.path)) << name << " -> " << r.path;
        // A leftover "." or ".." would change under normalising. This matters because
        // IsInsideRoots compares text and would accept "<root>/../x".
        EXPECT_EQ(r.path, LexicallyNormal(r.path)) << name;
        EXPECT_NE(r.path, tree_.Path("outside.dat")) << name;
      } else {
        EXPECT_FALSE(r.message.empty()) << name;
      }
    }
  }
  // Without this the test would also pass if every name were refused.
  EXPECT_GT(resolved, 100);  // the pieces do reach real files too
}

// The steps build on one another: each change of directory starts from the state the previous one
// left in map_.
TEST_F(PathMapTest, ChangingDirectoryMovesRelativeNamesOfThatDriveOnly) {
  EXPECT_EQ(DosCurrentDirectory(map_, 'C'), "HTA");
  std::string message;
  ASSERT_EQ(ChangeDosDirectory(map_, "c:\\ap", &message), kDosOk) << message;
  EXPECT_EQ(DosCurrentDirectory(map_, 'C'), "AP");
  EXPECT_EQ(ResolveDosPath(map_, "AP01VEND.D03", PathUse::kExisting).path,
            tree_.Path("c/AP/ap01vend.d03"));

  // Moving on drive D must leave both the current drive and the directory of C alone; the next
  // lookups check one name on each drive.
  ASSERT_EQ(ChangeDosDirectory(map_, "D:\\ARCH", &message), kDosOk) << message;
  EXPECT_EQ(map_.current_drive, 'C');
  EXPECT_EQ(ResolveDosPath(map_, "D:OLD.DAT", PathUse::kExisting).path,
            tree_.Path("d/ARCH/OLD.DAT"));
  EXPECT_EQ(ResolveDosPath(map_, "AP01INV.D03", PathUse::kExisting).path,
            tree_.Path("c/AP/AP01INV.D03"));

  // "SUB" has no drive, so it is looked up below C's "AP", and the stored name takes the spelling
  // on disk.
  ASSERT_EQ(ChangeDosDirectory(map_, "SUB", &message), kDosOk) << message;
  EXPECT_EQ(DosCurrentDirectory(map_, 'C'), "AP\\Sub");
  ASSERT_EQ(ChangeDosDirectory(map_, tree_.Path("c/HTA"), &message), kDosOk) << message;
  EXPECT_EQ(DosCurrentDirectory(map_, 'C'), "HTA");

  // Both failures must leave the directory at "HTA". The second steps out of HTA to the top of C,
  // and its next ".." has nothing left to remove.
  EXPECT_EQ(ChangeDosDirectory(map_, "C:\\NOWHERE", &message), kDosPathNotFound);
  EXPECT_EQ(ChangeDosDirectory(map_, "..\\..", &message), kDosAccessDenied);
  EXPECT_EQ(DosCurrentDirectory(map_, 'C'), "HTA");
}

TEST(PathMapSetupTest, FillsDefaultsAndRefusesUnusableSettings) {
  DosSettings only_data;
  // The "." and the trailing '/' must be gone from the stored directories. system_dir and drive C
  // both take their value from data_dir here.
  only_data.data_dir = "/srv/hta/./data/";
  PathMapResult made = MakeDosPathMap(only_data);
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(made.map.settings.system_dir, "/srv/hta/data");
  EXPECT_EQ(made.map.settings.drives.at('C'), "/srv/hta/data");
  EXPECT_EQ(made.map.current_drive, 'C');
  EXPECT_EQ(DosCurrentDirectory(made.map, 'C'), "");

  DosSettings nothing;
  EXPECT_FALSE(MakeDosPathMap(nothing).ok);

  DosSettings relative;
  relative.system_dir = "hta";
  EXPECT_NE(MakeDosPathMap(relative).error.find("not an absolute"), std::string::npos);

  // With no drives given, C becomes /srv/data, which does not hold /srv/system, so there is no
  // drive to make current.
  DosSettings off_drive;
  off_drive.system_dir = "/srv/system";
  off_drive.data_dir = "/srv/data";
  EXPECT_NE(MakeDosPathMap(off_drive).error.find("not on any drive"), std::string::npos);

  // Both drives hold /srv/hta/sys; F wins because "/srv/hta" is longer than "/srv", leaving "sys"
  // as its current directory.
  DosSettings nested;  // the closest drive holds the system directory
  nested.system_dir = "/srv/hta/sys";
  nested.drives['C'] = "/srv";
  nested.drives['F'] = "/srv/hta";
  made = MakeDosPathMap(nested);
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(made.map.current_drive, 'F');
  EXPECT_EQ(DosCurrentDirectory(made.map, 'F'), "sys");
}

// The near misses matter as much as the hits: "LPT10" has five characters, "LPT0" is outside 1 to
// 9, and in "REPORT.PRN" the device name is just the extension.
TEST(PrinterDeviceTest, RecognisesPrinterNamesAnywhere) {
  struct Case {
    const char* name;
    int printer;
  } cases[] = {
      {"LPT1", 1}, {"lpt2", 2}, {"LPT3:", 3}, {"PRN", 1}, {"prn.txt", 1},
      {"C:\\REPORTS\\LPT1", 1}, {"LPT1  ", 1}, {"LPT0", 0}, {"LPT10", 0},
      {"LPT", 0}, {"REPORT.PRN", 0}, {"PRNX", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DosPrinterDeviceNumber(c.name), c.printer) << c.name;
}

}  // namespace
}  // namespace dos
