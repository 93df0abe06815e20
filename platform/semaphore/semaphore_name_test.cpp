/*
 * Checks the naming rules without touching the file system: tables of spellings go through
 * NormaliseSemaphoreName, and its results go on into LockFileName. Sameness is tested against a
 * written-out normal form, difference by putting results in a set and counting them. Two names
 * merged by mistake would make unrelated programs refuse each other, and one name split in two
 * would let both programs hold it at once.
 */
#include "platform/semaphore/semaphore_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace semaphore {
namespace {

TEST(NormaliseSemaphoreName, SpellingsOfOneNameMeetInOneForm) {
  struct Case {
    std::string name;
    std::string normal;
  };
  // In data\..\..\APUTMU.S01 the first .. cancels DATA; the second finds nothing before it in a
  // relative name and stays, giving ..\APUTMU.S01. In \..\AR\ARUTMU.S01 the .. stands at the root
  // and is dropped instead.
  const Case cases[] = {
      {"C:\\AR\\ARUTMU.S01", "\\AR\\ARUTMU.S01"},
      {"c:/ar/arutmu.s01", "\\AR\\ARUTMU.S01"},
      {"D:\\AR\\ARUTMU.S01", "\\AR\\ARUTMU.S01"},
      {"  C:\\\\AR//.\\ARUTMU.S01  ", "\\AR\\ARUTMU.S01"},
      {"C:\\X\\Y\\..\\..\\AR\\ARUTMU.S01", "\\AR\\ARUTMU.S01"},
      {"\\..\\AR\\ARUTMU.S01", "\\AR\\ARUTMU.S01"},
      {"system.sem", "SYSTEM.SEM"},
      {"C:GLCONS.SEM", "GLCONS.SEM"},
      {"APUTMU.S01", "APUTMU.S01"},
      {"data\\..\\..\\APUTMU.S01", "..\\APUTMU.S01"},
      {"/home/Ann/data/apUTMU.S01", "\\HOME\\ANN\\DATA\\APUTMU.S01"},
      {"AR\\ARUTMU.S01\\", "AR\\ARUTMU.S01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseSemaphoreName(c.name), c.normal) << c.name;
    EXPECT_EQ(NormaliseSemaphoreName(c.normal), c.normal) << "not stable: " << c.normal;
  }
}

TEST(NormaliseSemaphoreName, NamesThatStayApart) {
  // Relative and rooted names, other companies and non-ASCII bytes are
  // different semaphores; only ASCII letters fold.
  const std::string names[] = {"\\AR\\ARUTMU.S01", "AR\\ARUTMU.S01", "\\AR\\ARUTMU.S02",
                               "..\\ARUTMU.S01",   "ARUTMU.S01",    "\x81SEM",
                               "\x9aSEM",          "A B.SEM",       "AB.SEM"};
  std::set<std::string> forms;
  for (const std::string& name : names) forms.insert(NormaliseSemaphoreName(name));
  EXPECT_EQ(forms.size(), std::size(names));
}

TEST(NormaliseSemaphoreName, NothingLeftNamesNoSemaphore) {
  for (const char* name : {"", "    ", "C:", "c:\\", "\\", "//", ".", ".\\.", "\\..", "A\\.."}) {
    EXPECT_EQ(NormaliseSemaphoreName(name), "") << '"' << name << '"';
  }
}

TEST(LockFileName, StaysOneSafeDirectoryEntry) {
  const std::string long_tail(1000, 'Q');
  // A\B is written A#B in the file name, so a literal # needs another form or the name A#B would
  // land on the same lock file. The three long names share their first 1001 characters, so cutting
  // them short without a hash of the whole would merge them.
  const std::string names[] = {
      "..\\..\\..\\ETC\\PASSWD",
      "..",
      "\\ETC\\PASSWD",
      "A%2F..%2FB",
      "A#B",
      "A\\B",
      "A%5CB",
      "A~B",
      std::string("NUL\0BYTE", 8),
      "LINE\nBREAK",
      "\xff\xfe\x80",
      "\\" + long_tail + "1",
      "\\" + long_tail + "2",
      "\\" + long_tail,
  };
  std::set<std::string> files;
  for (const std::string& name : names) {
    const std::string normal = NormaliseSemaphoreName(name);
    ASSERT_FALSE(normal.empty()) << name;
    const std::string file = LockFileName(normal);
    EXPECT_EQ(file.find('/'), std::string::npos) << file;
    EXPECT_EQ(file.find('\0'), std::string::npos) << file;
    EXPECT_NE(file, ".");
    EXPECT_NE(file, "..");
    EXPECT_LE(file.size(), 255u) << name.size();
    EXPECT_EQ(file.substr(file.size() - kLockFileSuffix.size()), kLockFileSuffix);
    files.insert(file);
  }
  EXPECT_EQ(files.size(), std::size(names)) << "two names share one lock file";
}

TEST(LockFileName, ReadableForOrdinaryNames) {
  EXPECT_EQ(LockFileName("\\AR\\ARUTMU.S01"), "#AR#ARUTMU.S01.lck");
  EXPECT_EQ(LockFileName("SYSTEM.SEM"), "SYSTEM.SEM.lck");
}

}  // namespace
}  // namespace semaphore
