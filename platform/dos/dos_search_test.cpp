/*
 * Checks the wildcard rules and the 8.3 name test with tables of cases, then runs whole searches
 * over a temporary tree. The search test builds its files first, makes a path map from them and
 * passes DOS patterns through it, so it covers path resolution, filtering, sorting and error codes
 * together.
 */
#include "platform/dos/dos_search.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_test_tree.h"

namespace dos {
namespace {

TEST(DosWildcardTest, MatchesAsTheDosDirectorySearchDid) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "ABC.TXT", true},     {"*.*", "ABC", true},
      {"*", "ABC", true},           {"*", "ABC.TXT", false},
      {"*.", "NOEXT", true},        {"*.", "A.B", false},
      {"*.TXT", "abc.txt", true},   {"*.TXT", "abc.txt2", false},
      {"A?C.*", "abc.d", true},     {"A?C", "AC", false},
      {"AB??", "AB", true},         {"AB??", "ABCD", true},
      {"AB??", "ABCDE", false},     {"AB*CD", "ABXYZ", true},
      {"*.D0?", "AP01VEND.D03", true}, {"*.D0?", "X.D1", false},
      {"AP01*.D03", "ap01inv.d03", true}, {"AP01*.D03", "AP02INV.D03", false},
      {"????????.???", "QXFLDS.1", true}, {"?????", "AB.C", false},
      {"COMP.D@@", "comp.d@@", true}, {"COMP.D@@", "COMP.D01", false},
  };
  for (const Case& c : cases) {
    // The pattern and name are printed because all cases share this line, and EXPECT lets the rest
    // run after a failure.
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

// The refused names each break a limit: nine characters without a dot, a four-character extension,
// a second dot, nothing before or after the dot, a blank, a wildcard.
TEST(DosWildcardTest, KnowsShortNames) {
  struct Case {
    const char* name;
    bool short_name;
  } cases[] = {
      {"COMP.D@@", true},  {"AP01VEND.D03", true}, {"QXFLDS.1", true}, {"README", true},
      {"ABCDEFGHI", false}, {"A.BCDE", false},     {"A.B.C", false},  {".PROFILE", false},
      {"A B.TXT", false},   {"A*.TXT", false},     {"", false},       {"..", false},
      {"ABCDEFGH.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDosShortName(c.name), c.short_name) << c.name;
}

TEST(DosSearchTest, ListsMatchingEntriesSortedThroughThePathMap) {
  DosTestTree tree;
  tree.File("c/HTA/COMP.D@@");
  tree.File("c/AP/ap01vend.d03", "12345");
  tree.File("c/AP/AP01INV.D03");
  tree.File("c/AP/AP02INV.D03");
  tree.File("c/AP/notes");
  tree.Dir("c/AP/Sub.D03");
  DosSettings s;
  s.system_dir = tree.Path("c/HTA");
  s.data_dir = tree.Path("c");
  PathMapResult made = MakeDosPathMap(s);
  ASSERT_TRUE(made.ok) << made.error;

  DosSearchResult r = FindDosMatches(made.map, "c:\\ap\\AP01*.D03");
  ASSERT_EQ(r.dos_error, 0) << r.message;
  // ASSERT, not EXPECT: the lines below index the entries and must not run on a shorter list.
  ASSERT_EQ(r.entries.size(), 2u);
  // The order ignores case: AP01INV comes before ap01vend because 'I' sorts before 'V'. A plain
  // byte sort would give the same order here.
  EXPECT_EQ(r.entries[0].name, "AP01INV.D03");
  EXPECT_EQ(r.entries[1].name, "ap01vend.d03");
  EXPECT_EQ(r.entries[1].size, 5u);
  EXPECT_EQ(r.entries[1].path, tree.Path("c/AP/ap01vend.d03"));
  EXPECT_FALSE(r.entries[1].directory);

  // Without a drive letter the same AP directory is reached. Three files and the directory Sub.D03
  // match; "notes" has no extension and drops out.
  r = FindDosMatches(made.map, "\\AP\\*.D03");
  ASSERT_EQ(r.entries.size(), 4u);
  EXPECT_EQ(r.entries[3].name, "Sub.D03");
  EXPECT_TRUE(r.entries[3].directory);

  // No separator, so the search runs in system_dir, where COMP.D@@ was created.
  r = FindDosMatches(made.map, "COMP.*");  // the current directory
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].name, "COMP.D@@");

  EXPECT_TRUE(FindDosMatches(made.map, "C:\\AP\\*.XYZ").entries.empty());
  // A pattern that matches nothing is no error, but a missing directory is, and climbing above the
  // drive's root gives a different code from a missing one.
  EXPECT_EQ(FindDosMatches(made.map, "C:\\NONE\\*.*").dos_error, kDosPathNotFound);
  EXPECT_EQ(FindDosMatches(made.map, "C:\\..\\*.*").dos_error, kDosAccessDenied);
}

}  // namespace
}  // namespace dos
