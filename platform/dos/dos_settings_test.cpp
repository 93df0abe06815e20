/*
 * Tests settings at three levels: parsed text with a given base directory, a real file in a
 * temporary tree, and the splitting of a value into arguments. The text tests feed the parser's
 * result straight into the settings reader, so line numbers and messages from both stages are
 * checked together.
 */
#include "platform/dos/dos_settings.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_test_tree.h"

namespace dos {
namespace {

TEST(DosSettingsTest, ReadsDirectoriesAndDrivesTakingRelativeOnesFromTheFile) {
  // Mixes CRLF and LF endings, a comment, a blank line and uneven blanks around '=', none of which
  // may reach the values.
  SettingsText text = ParseSettingsText(
      "# the suite's settings\r\n"
      "program_dir = /opt/hta/bin/\r\n"
      "\r\n"
      "   system_dir=company/../sys\n"
      "data_dir = data\n"
      "drive.c = /srv/hta\n"
      "drive.D = archive\n"
      "terminal_id = 07\n");
  DosSettingsResult r = DosSettingsFromText(text, "/home/hta");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.settings.program_dir, "/opt/hta/bin");
  // "company/../sys" is joined to the base and reduced to "/home/hta/sys". The company directory
  // need not exist.
  EXPECT_EQ(r.settings.system_dir, "/home/hta/sys");
  EXPECT_EQ(r.settings.data_dir, "/home/hta/data");
  EXPECT_EQ(r.settings.drives.size(), 2u);
  // Written as drive.c in the text, but stored under the upper case letter.
  EXPECT_EQ(r.settings.drives.at('C'), "/srv/hta");
  EXPECT_EQ(r.settings.drives.at('D'), "/home/hta/archive");
  // An unknown key is reported here and doesn't make the result fail.
  EXPECT_EQ(r.ignored_keys, std::vector<std::string>{"terminal_id"});
}

TEST(DosSettingsTest, ReportsTheLineOfABadSetting) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"system_dir = /a\nthis line has no equals sign\n", "line 2: expected key = value"},
      {"= /a\n", "line 1: expected key = value"},
      {"drive.C = /a\n\ndrive.c = /b\n", "line 3: drive.C is already given on line 1"},
      {"drive.CD = /a\n", "line 1: \"drive.CD\" is not a drive letter"},
      {"drive.1 = /a\n", "line 1: \"drive.1\" is not a drive letter"},
      {"data_dir =\n", "line 1: data_dir needs a directory"},
  };
  for (const Case& c : cases) {
    DosSettingsResult r = DosSettingsFromText(ParseSettingsText(c.text), "/base");
    EXPECT_FALSE(r.ok) << c.text;
    // Looks for a part of the message, since some go on after it, such as the drive error with its
    // "(drive.A to drive.Z)".
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(DosSettingsTest, LoadsAFileAndNamesItInErrors) {
  DosTestTree tree;
  // The file is in etc, so "../sys" must lead to sys beside etc, wherever the test is run from. No
  // sys directory is made, because loading doesn't check that it exists.
  tree.File("etc/hta.cfg", "system_dir = ../sys\n");
  DosSettingsResult r = LoadDosSettings(tree.Path("etc/hta.cfg"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.settings.system_dir, tree.Path("sys"));

  DosSettingsResult missing = LoadDosSettings(tree.Path("etc/none.cfg"));
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("none.cfg"), std::string::npos);

  // The missing '=' is a parser error, so this shows that the file name is put before errors from
  // that stage too.
  tree.File("etc/bad.cfg", "drive.C /srv\n");
  DosSettingsResult bad = LoadDosSettings(tree.Path("etc/bad.cfg"));
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("bad.cfg: line 1"), std::string::npos) << bad.error;
}

// Quotes keep blanks inside an argument and may start in the middle of one: x"y z" is the single
// argument "xy z". A quoted empty string is one empty argument, while an empty value gives none.
TEST(SettingsTextTest, SplitsArgumentsKeepingQuotedBlanks) {
  struct Case {
    const char* value;
    std::vector<std::string> args;
  } cases[] = {
      {"lpr -P \"Office Laser\"", {"lpr", "-P", "Office Laser"}},
      {"  a\t b  ", {"a", "b"}},
      {"\"\"", {""}},
      {"x\"y z\"", {"xy z"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::string error;
    EXPECT_TRUE(SplitArguments(c.value, &args, &error)) << c.value;
    EXPECT_EQ(args, c.args) << c.value;
  }
  std::vector<std::string> args;
  std::string error;
  // A quote left open is refused, not closed at the end of the value.
  EXPECT_FALSE(SplitArguments("lpr \"open", &args, &error));
  EXPECT_EQ(error, "unterminated quote");
}

}  // namespace
}  // namespace dos
