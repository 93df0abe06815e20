/*
 * Checks the name functions in three groups: the letter swap in both directions, wildcard matching
 * on plain strings, and the lookups that need real files. The first two are tables whose rows are
 * printed on failure. The last builds a scratch directory, queries it and removes it at the end.
 */
#include "platform/keyfile/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

TEST(NamesTest, IndexAndDataNames) {
  const struct {
    const char* data;
    const char* index;
  } cases[] = {
      {"AP01VEND.D03", "AP01VEND.K03"}, {"COMP.D@@", "COMP.K@@"},     {"/x.y/SIINV.d01", "/x.y/SIINV.k01"},
      {"/d/NODOT", ""},                  {"/d/VEND.X03", ""},          {"/d/VEND.", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IndexNameFor(c.data), c.index) << c.data;
    // Rows with an empty index are names that must be refused, so there is no index name to turn
    // back into a data name.
    if (*c.index) {
      EXPECT_EQ(DataNameFor(c.index), c.data);
    }
  }
}

TEST(NamesTest, DosPatternsIgnoreCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"AP01*.D03", "AP01VEND.D03", true}, {"AP01*.D03", "ap01inv.d03", true},
      {"AP01*.D03", "AP01VEND.K03", false}, {"AP01*.D03", "AP02VEND.D03", false},
      {"SI*.D01", "SIINV.D01", true},       {"??COMP.D??", "APCOMP.D03", true},
      {"??COMP.D??", "APCOMP.D3", false},   {"*", "anything", true},
      {"A*B*C", "AxxBxxC", true},           {"A*B*C", "AxxBxx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(NamesTest, LookupsAndPatternExpansion) {
  const std::string dir = testing::MakeScratchDir("names");
  for (const char* n : {"AP01VEND.D03", "ap01inv.d03", "AP01VEND.K03", "AP02VEND.D03"})
    std::ofstream(dir + "/" + n) << "x";
  EXPECT_EQ(FindIgnoringCase(dir + "/AP01INV.D03"), dir + "/ap01inv.d03");
  EXPECT_EQ(FindIgnoringCase(dir + "/AP01DTL.D03"), "");
  // The lower-case pattern finds both spellings, and the upper-case name is expected first because
  // the sort is by byte.
  EXPECT_EQ(ExpandPattern(dir + "/ap01*.D03"),
            (std::vector<std::string>{dir + "/AP01VEND.D03", dir + "/ap01inv.d03"}));
  // Without a wildcard the result carries the spelling on disk, not the one asked for.
  EXPECT_EQ(ExpandPattern(dir + "/AP02VEND.d03"), (std::vector<std::string>{dir + "/AP02VEND.D03"}));
  EXPECT_TRUE(ExpandPattern(dir + "/GL*.D03").empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keyfile
