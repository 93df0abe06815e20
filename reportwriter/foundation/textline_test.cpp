/*
 * Checks the line reader and its helpers against small files written through the fixture. The
 * cases gather around the places where a line end, a Ctrl-Z or the end of the file meets the edge
 * of the buffer. File positions are checked as well as results, because the next read starts
 * wherever the last one left the file.
 */
#include "reportwriter/foundation/textline.h"

#include <gtest/gtest.h>

#include "reportwriter/foundation/dosfile_test_support.h"

namespace {

using TextLineTest = DosLayerTest;

struct Line {
  int result;
  std::string buffer;  // the whole buffer after the call, when result > 0
};

TEST_F(TextLineTest, ReadsCrLfLinesIntoBlankPaddedBuffers) {
  struct Case {
    const char* what;
    std::string contents;
    int size;
    std::vector<Line> lines;  // then 0
  } cases[] = {
      {"plain lines", "abc\r\ndef\r\n", 6, {{3, "abc   "}, {3, "def   "}}},
      {"empty line", "\r\nx\r\n", 4, {{1, "    "}, {1, "x   "}}},
      {"size - 1 characters", "abcd\r\nz\r\n", 5, {{5, "abcd "}, {1, "z    "}}},
      {"exactly size characters", "abcde\r\nz", 5, {{5, "abcde"}, {1, "z    "}}},
      {"longer than the buffer", "abcdefgh\r\nij\r\n", 5, {{5, "abcde"}, {3, "fgh  "}, {2, "ij   "}}},
      {"Ctrl-Z after the last line", "abc\r\n\x1a", 8, {{3, "abc     "}}},
      {"Ctrl-Z inside a line", "abc\x1a" "def\r\n", 8, {{3, "abc     "}}},
      {"last line without CR LF", "abc\r\nlast\x1a", 8, {{3, "abc     "}, {4, "last    "}}},
      {"no end at all", "abc", 8, {{3, "abc     "}}},
      {"bytes kept as they are", "\xb3\t\xcd\x01\r\n", 6, {{4, "\xb3\t\xcd\x01  "}}},
      {"empty file", "", 4, {}},
  };
  for (const Case& c : cases) {
    Write("c/HTA/TEXT.DAT", c.contents);
    int h = Open("TEXT.DAT", kOpenRead);
    // The '#' filling shows up in the comparison if the first call fails to blank the rest of the
    // buffer.
    std::string buffer(static_cast<size_t>(c.size), '#');
    for (const Line& want : c.lines) {
      EXPECT_EQ(read_text_line(dos_, h, buffer.data(), c.size), want.result) << c.what;
      EXPECT_EQ(buffer, want.buffer) << c.what;
    }
    // Asked twice, since the end of the text must be reported again and not be read past.
    EXPECT_EQ(read_text_line(dos_, h, buffer.data(), c.size), 0) << c.what;
    EXPECT_EQ(read_text_line(dos_, h, buffer.data(), c.size), 0) << c.what;
    file_close(dos_, h);
  }
}

TEST_F(TextLineTest, LeavesTheFileAtTheNextLineOrOnTheCtrlZ) {
  Write("c/HTA/TEXT.DAT", "abcd\r\nnext\r\n\x1a");
  int h = Open("TEXT.DAT", kOpenRead);
  char buffer[5];
  ASSERT_EQ(read_text_line(dos_, h, buffer, 5), 5);
  // A seek of 0 from the current position reports where the file stands. Five bytes were read,
  // "abcd" and the CR, and the LF was stepped over, which makes 6.
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 6);
  ASSERT_EQ(read_text_line(dos_, h, buffer, 5), 5);  // size - 1 characters: the CR counts
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 12);
  ASSERT_EQ(read_text_line(dos_, h, buffer, 5), 0);
  // The second line ends at 12, where the Ctrl-Z stands; the read that met it has stepped back.
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 12);
}

TEST_F(TextLineTest, WrittenLinesReadBackUnchanged) {
  int h = Open("OUT.TXT", kOpenBinary | kOpenCreate | kOpenReadWrite);
  const std::string text = "SELECT ALL\nTOTAL \xcd\xcd BY STATE\n\nEND";
  for (char c : text) ASSERT_EQ(write_char_crlf(dos_, h, c), 1);
  // The Ctrl-Z goes out as a plain byte, and the reader below stops on it.
  ASSERT_EQ(write_char_crlf(dos_, h, kEndOfText), 1);
  EXPECT_EQ(Read("c/HTA/OUT.TXT"),
            "SELECT ALL\r\nTOTAL \xcd\xcd BY STATE\r\n\r\nEND\x1a");
  ASSERT_EQ(file_seek(dos_, h, 0, 0), 0);
  std::vector<std::string> lines;
  char buffer[40];
  int n;
  while ((n = read_text_line(dos_, h, buffer, sizeof buffer)) > 0) lines.emplace_back(buffer, n);
  // The empty line comes back as one blank, because its length is reported as 1 and that one byte
  // is padding.
  EXPECT_EQ(lines, (std::vector<std::string>{"SELECT ALL", "TOTAL \xcd\xcd BY STATE", " ", "END"}));
}

TEST_F(TextLineTest, SkipRestOfLineAndTheErrorResults) {
  Write("c/HTA/TEXT.DAT", "rest of line\r\nnext\r\nab\x1a");
  int h = Open("TEXT.DAT", kOpenRead);
  char buffer[4];
  // Takes "rest"; the blank looked at after it is put back, so the skip starts inside the same
  // line.
  ASSERT_EQ(read_text_line(dos_, h, buffer, 4), 4);
  EXPECT_EQ(skip_rest_of_line(dos_, h), 1);
  ASSERT_EQ(read_text_line(dos_, h, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "next");  // its CR LF is taken with it
  EXPECT_EQ(skip_rest_of_line(dos_, h), 1);   // "ab" up to the Ctrl-Z
  // skip_rest_of_line consumes the Ctrl-Z, unlike read_text_line, so nothing is left to read here.
  EXPECT_EQ(skip_rest_of_line(dos_, h), -2);  // the end of the file

  EXPECT_EQ(read_text_line(dos_, h, buffer, 0), -16);
  int writer = Open("TEXT.DAT", kOpenWrite);
  EXPECT_EQ(read_text_line(dos_, writer, buffer, 4), -2);
  EXPECT_EQ(skip_rest_of_line(dos_, writer), -2);
  EXPECT_EQ(write_char_crlf(dos_, h, 'x'), -3);
  // The line feed fails at its CR already, so the LF is not tried.
  EXPECT_EQ(write_char_crlf(dos_, h, '\n'), -3);
}

// Length 4 cuts "abc", CR, LF between the two end bytes, so there is no match and the length comes
// back; length 5 takes in both and gives 3.
TEST(FindBytesTest, FindsThePatternWhollyInsideTheLength) {
  struct Case {
    const char* buffer;
    int length;
    const char* pattern;
    int index;
  } cases[] = {
      {"abc\r\ndef", 8, "\r\n", 3}, {"abc\r\ndef", 4, "\r\n", 4}, {"abc\r\ndef", 5, "\r\n", 3},
      {"\r\n", 2, "\r\n", 0},       {"aaab", 4, "ab", 2},          {"abc", 3, "x", 3},
      {"abc", 0, "a", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_bytes(c.buffer, c.length, c.pattern), c.index) << c.buffer << "/" << c.length;
  }
}

}  // namespace
