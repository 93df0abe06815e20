/*
 * Checks the file-name functions with tables of names and, where files are involved, against the
 * scratch tree of DosLayerTest. Each result is compared with both the returned string and what is
 * really on disk, because several functions change the name they are given and create or delete
 * files. The tests build up state as they go, such as replaced search directories and a growing
 * work_files list, so the order of the steps matters.
 */
#include "reportwriter/foundation/filename.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "reportwriter/foundation/dosfile_test_support.h"

namespace {

using FileNameTest = DosLayerTest;

TEST_F(FileNameTest, OpenOnPathLooksInTheCurrentThenTheConfiguredDirectoriesOnly) {
  Write("bin/QXTEXT.DAT", "shipped text");
  Write("c/HTA/QXCONFIG.DAT", "local settings");
  // The file lies only in bin, the program directory, so it is found through the search
  // directories, and in another letter case. QXCONFIG.DAT lies in the current directory.
  int h = open_on_path(dos_, "qxtext.dat", kOpenBinary | kOpenRead);
  ASSERT_GT(h, kHandleOffset);
  EXPECT_EQ(ReadAll(h), "shipped text");
  h = open_on_path(dos_, "QXCONFIG.DAT", kOpenBinary | kOpenRead);
  ASSERT_GT(h, kHandleOffset);
  EXPECT_EQ(ReadAll(h), "local settings");

  // Present only in the second of two search directories.
  Write("c/TWO/QXKWD.DAT", "keywords");
  std::filesystem::create_directories(Path("c/ONE"));
  // One entry is a host path without a closing separator, the other a DOS path with one; both
  // forms must join properly. ONE is empty, so the search has to go on after a failed open.
  dos_.search_directories = {Path("c/ONE"), "C:\\TWO\\"};
  h = open_on_path(dos_, "QXKWD.DAT", kOpenRead);
  ASSERT_GT(h, kHandleOffset);
  EXPECT_EQ(ReadAll(h), "keywords");

  // A file planted along the user's PATH is never taken.
  Write("elsewhere/QXHELP.DAT", "planted");
  const char* old_path = std::getenv("PATH");
  // Copied at once, because the setenv below may invalidate the pointer from getenv.
  std::string saved = old_path ? old_path : "";
  ::setenv("PATH", Path("elsewhere").c_str(), 1);
  EXPECT_EQ(open_on_path(dos_, "QXHELP.DAT", kOpenRead), -16);
  ::setenv("PATH", saved.c_str(), 1);
  // QXTEXT.DAT was found at the start of the test. With the list empty it is not, which shows that
  // the search directories alone led to it.
  dos_.search_directories.clear();
  EXPECT_EQ(open_on_path(dos_, "QXTEXT.DAT", kOpenRead), -16);
}

// A plain TEST without the fixture: these two functions work on strings and touch no file.
TEST(PathNamesTest, CutAndJoinNames) {
  // The rows with mixed separators show the precedence: a "\" decides first, then "/", then the
  // first ":", so "A:B:C" leaves "B:C".
  struct Cut {
    const char* path;
    const char* name;
  } cuts[] = {
      {"C:\\QX\\SALES.QRY", "SALES.QRY"}, {"C:/QX/SALES.QRY", "SALES.QRY"},
      {"C:\\QX/SUB\\A.B", "A.B"},          {"QX/SUB\\A.B", "A.B"},
      {"C:SALES.QRY", "SALES.QRY"},       {"SALES.QRY", "SALES.QRY"},
      {"C:\\QX\\", ""},                    {"A:B:C", "B:C"},
  };
  for (const Cut& c : cuts) EXPECT_EQ(path_file_name(c.path), c.name) << c.path;

  struct Join {
    const char* name;
    const char* directory;
    const char* joined;
  } joins[] = {
      {"C:QXTEXT.DAT", "\\HTA", "C:\\HTA\\QXTEXT.DAT"},
      {"REPORT.PRT", "C:\\OUT\\", "C:\\OUT\\REPORT.PRT"},
      {"REPORT.PRT", "out/", "out/REPORT.PRT"},
      {"REPORT.PRT", "A:", "A:REPORT.PRT"},
      {"c:X", "D", "D\\c:X"},  // only an upper-case drive letter counts
      {"X", "", "\\X"},
  };
  for (const Join& j : joins) {
    std::string name = j.name;
    join_directory_to_name(name, j.directory);
    EXPECT_EQ(name, j.joined) << j.name << " + " << j.directory;
  }
}

TEST_F(FileNameTest, UniqueNamesAreNewFilesKeptForTheRun) {
  std::string first = "qxflds.1";
  ASSERT_EQ(make_unique_file_name(dos_, first), 0);
  EXPECT_TRUE(std::regex_match(first, std::regex(R"(\.\\[0-9A-Z]{8})"))) << first;
  // substr(2) drops the ".\" to get the plain name in the current directory.
  EXPECT_TRUE(std::filesystem::exists(Path("c/HTA/" + first.substr(2))));
  EXPECT_EQ(std::filesystem::file_size(Path("c/HTA/" + first.substr(2))), 0u);

  std::filesystem::create_directories(Path("c/WORK"));
  std::string second = "C:\\WORK\\qxhold.1";
  ASSERT_EQ(make_unique_file_name(dos_, second), 0);
  EXPECT_TRUE(std::regex_match(second, std::regex(R"(C:\\WORK\\[0-9A-Z]{8})"))) << second;
  std::string third = "C:/WORK/qxsort.1";
  ASSERT_EQ(make_unique_file_name(dos_, third), 0);
  // This directory part ends in "/" and not "\", so ".\" is put between it and the new name.
  EXPECT_TRUE(std::regex_match(third, std::regex(R"(C:/WORK/\.\\[0-9A-Z]{8})"))) << third;
  // Compares the bare names: "C:\WORK\" is 8 characters long and "C:/WORK/.\" is 10.
  EXPECT_NE(second.substr(8), third.substr(10));
  // The list holds the names as they were handed back, in the order of creation.
  EXPECT_EQ(dos_.work_files, (std::vector<std::string>{first, second, third}));

  std::string nowhere = "C:\\NONE\\qxflds.1";
  EXPECT_EQ(make_unique_file_name(dos_, nowhere), -1);
  // The failed call must leave the name alone, and the next call relies on that to try the same
  // missing directory.
  EXPECT_EQ(nowhere, "C:\\NONE\\qxflds.1");
  EXPECT_EQ(create_unique_file(dos_, nowhere), -1);

  std::string sort = "C:\\WORK\\qxsort.1";
  // The handle comes from the creation itself and allows both writing and reading, so no second
  // open is needed.
  int h = create_unique_file(dos_, sort);
  ASSERT_GT(h, kHandleOffset);
  ASSERT_EQ(file_write(dos_, h, "records", 7), 7);
  ASSERT_EQ(file_seek(dos_, h, 0, 0), 0);
  EXPECT_EQ(ReadAll(h), "records");
  EXPECT_EQ(file_close(dos_, h), 0);
  EXPECT_EQ(Read("c/WORK/" + sort.substr(8)), "records");
  EXPECT_EQ(dos_.work_files.back(), sort);
}

TEST_F(FileNameTest, CheckNewFileNameTestsTheNameTheUserTyped) {
  Write("c/HTA/TAKEN.WKS", "someone's worksheet");
  // "becomes" is checked for refused names too: "a*b" already has its extension when the "*" is
  // found. The last two rows sit on either side of the limit of 12 characters.
  struct Case {
    const char* typed;
    const char* extension;
    int size;
    int result;
    const char* becomes;
  } cases[] = {
      {"my rep", ".wks", 76, 1, "my-rep.wks"},
      {"abc", ".wks", 7, 1, "abc"},  // no room for the extension
      {"abc", nullptr, 76, 1, "abc"},
      {"taken", ".WKS", 76, -17, "taken.WKS"},
      {"a*b", ".wks", 76, -1, "a*b.wks"},
      {"a?b.prt", nullptr, 76, -1, "a?b.prt"},
      {"abcdefghijklm", nullptr, 76, -1, "abcdefghijklm"},
      {"C:\\OUT\\abcdefgh.wks", nullptr, 76, -1, "C:\\OUT\\abcdefgh.wks"},  // no such directory
      {"C:\\..\\..\\escape.wks", nullptr, 76, -1, "C:\\..\\..\\escape.wks"},
      {"{x}%.1", nullptr, 76, 1, "{x}%.1"},
      {"(x)&$#@!_-.1", nullptr, 76, 1, "(x)&$#@!_-.1"},
      {"(x)&$#@!_-.12", nullptr, 76, -1, "(x)&$#@!_-.12"},  // 13 characters
  };
  for (const Case& c : cases) {
    std::string name = c.typed;
    EXPECT_EQ(check_new_file_name(dos_, name, c.extension, c.size), c.result)
        << c.typed << ": DOS error " << dos_.last_dos_error;
    EXPECT_EQ(name, c.becomes) << c.typed;
  }
  EXPECT_EQ(Read("c/HTA/TAKEN.WKS"), "someone's worksheet");
  // The usable names were created as a trial, so finding TAKEN.WKS alone proves that each trial
  // file was deleted again.
  for (const auto& entry : std::filesystem::directory_iterator(Path("c/HTA"))) {
    EXPECT_EQ(entry.path().filename(), "TAKEN.WKS") << "left behind";
  }
}

}  // namespace
