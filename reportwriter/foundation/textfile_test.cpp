#include "reportwriter/foundation/textfile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reportwriter/foundation/mainloop_test_support.h"

namespace {

using TextFileTest = FrameTest;

std::string Line(rw_program& p, int n) {
  char out[kTextLineLength + 1];
  std::memset(out, '#', sizeof out);
  get_text_file_line(p, n, out);
  return out;
}

TEST_F(TextFileTest, ReadsNumberedLines) {
  const std::string long_line = std::string(99, 'L') + "  X" + std::string(50, 'Y');  // 152
  Write("c/HTA/qxtext.dat",
        "first\r\n"
        "trailing blanks   \r\n"
        "\r\n" +
            std::string(101, 'a') + "\r\n" + long_line + "\r\n" + "after the long line\r\n\x1a");
  open_text_file(p_);
  ASSERT_GT(p_.text_file_handle, 0);
  struct {
    int n;
    std::string text;
  } cases[] = {
      {0, "first"},
      {1, "trailing blanks"},
      {2, ""},
      {3, std::string(100, 'a')},  // cut at 100
      {4, std::string(99, 'L')},   // cut at 100: the blank there goes with the trailing blanks
      {5, std::string(50, 'Y')},   // the rest of the long line counts as a line
      {6, "after the long line"},
      {7, ""},                     // beyond the end
      {400, ""},
      {1, "trailing blanks"},      // read from the start each time
  };
  for (const auto& c : cases) EXPECT_EQ(Line(p_, c.n), c.text) << c.n;
  close_text_file(p_);
  EXPECT_EQ(p_.text_file_handle, 0);
  EXPECT_TRUE(dos_.open_files.empty());
  EXPECT_EQ(Line(p_, 0), "");  // closed
}

TEST_F(TextFileTest, IsFoundInTheProgramDirectory) {
  Write("bin/qxtext.dat", "from the program directory\r\n");
  open_text_file(p_);
  EXPECT_EQ(Line(p_, 0), "from the program directory");
}

TEST_F(TextFileTest, AMissingFileIsAnInternalError) {
  display_->keys = {13};
  EXPECT_EQ(ExitCodeOf([&] { open_text_file(p_); }), 55);
  EXPECT_EQ(Trace(trace_.begin(), trace_.begin() + 3),
            (Trace{"screen 258", "field 258/0 [qxtext.dat]", "field 258/1 [2]"}));
  EXPECT_NE(display_->tty.find("Code 1: 25,  Code 2: -4"), std::string::npos);
}

// The file the programs ship: CR LF lines of at most 100 characters, holding
// every line the report writer shows, the prompt lines beginning with the
// row and column they are written at.
TEST_F(TextFileTest, TheShippedFileHoldsEveryLine) {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/resources/qxtext.dat", std::ios::binary);
  ASSERT_TRUE(in) << "resources/qxtext.dat";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  ASSERT_FALSE(text.empty());
  size_t at = 0;
  int lines = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "line " << lines << " has no CR LF";
    const std::string line = text.substr(at, end - at);
    EXPECT_LE(line.size(), 100u) << "line " << lines;
    EXPECT_EQ(line.find_first_of("\r\n\x1a"), std::string::npos) << "line " << lines;
    at = end + 2;
    ++lines;
  }
  EXPECT_GE(lines, 27);

  Write("bin/qxtext.dat", text);
  open_text_file(p_);
  for (int n = 0; n <= 26; ++n) {
    if (n == 25) continue;  // not used
    EXPECT_NE(Line(p_, n), "") << "line " << n;
  }
  for (int n : {22, 24}) {
    const std::string prompt = Line(p_, n);
    ASSERT_GT(prompt.size(), 4u) << "line " << n;
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(prompt[i]))) << n;
    }
    const int row = std::stoi(prompt.substr(0, 2));
    const int col = std::stoi(prompt.substr(2, 2));
    EXPECT_TRUE((row == 0 && col == 0) || (row >= 1 && row <= 25 && col >= 1 && col <= 80)) << n;
  }
}

}  // namespace
