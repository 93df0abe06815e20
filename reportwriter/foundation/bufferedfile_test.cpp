/*
 * Checks the buffered routines against real files in the DOS layer's test directory, looking at
 * the file itself as well as at the answers. The cases cover round trips, the moment a full buffer
 * reaches the file, line-feed expansion, the file position after a read close, and failed flushes.
 * Each opens a handle first and then attaches a block to it.
 */
#include "reportwriter/foundation/bufferedfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reportwriter/foundation/dosfile_test_support.h"

namespace {

using BufferedFileTest = DosLayerTest;

// Since 7 is odd, the bytes repeat only after 256 steps, and i / 256 shifts each such run by one:
// byte 0 is 0 and byte 256 is 1. A block lost or written twice therefore shows up.
std::string Pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

TEST_F(BufferedFileTest, WritesAndReadsBackEveryByteWhateverTheBufferSize) {
  const std::string data = Pattern(10000);
  // Size 1 flushes on every byte, 7 does not divide the 10000 bytes evenly, and 20000 holds them
  // all until the close.
  for (int size : {1, 7, 512, 4096, 20000}) {
    int h = Open("SORT.TMP", kOpenBinary | kOpenCreate | kOpenReadWrite);
    buffered_file out;
    ASSERT_EQ(buffered_write_open(out, h, size), 1);
    int at = 0;
    for (int piece : {1, 999, 3000, 6000}) {
      ASSERT_EQ(buffered_write(dos_, out, data.data() + at, piece), piece);
      at += piece;
    }
    ASSERT_EQ(buffered_write_close(dos_, out), 1);
    EXPECT_EQ(Read("c/HTA/SORT.TMP"), data) << size;

    // The same handle is read next, so it must go back from the end of what was written.
    ASSERT_EQ(file_seek(dos_, h, 0, 0), 0);
    buffered_file in;
    ASSERT_EQ(buffered_open(in, h, size), 1);
    std::string back(12000, '\0');
    EXPECT_EQ(buffered_read(dos_, in, back.data(), 4321), 4321);
    EXPECT_EQ(buffered_read(dos_, in, back.data() + 4321, 8000), 10000 - 4321);
    back.resize(10000);
    EXPECT_EQ(back, data) << size;
    EXPECT_EQ(buffered_read(dos_, in, back.data(), 10), 0);
    buffered_read_close(dos_, in);
    file_close(dos_, h);
  }
}

TEST_F(BufferedFileTest, AFullBufferIsWrittenAtOnceAndTheCloseAddsNothing) {
  int h = Open("OUT.TMP", kOpenBinary | kOpenCreate | kOpenReadWrite);
  buffered_file out;
  ASSERT_EQ(buffered_write_open(out, h, 64), 1);
  ASSERT_EQ(buffered_write(dos_, out, Pattern(63).data(), 63), 63);
  // One byte short of full, so nothing has reached the file yet.
  EXPECT_EQ(std::filesystem::file_size(Path("c/HTA/OUT.TMP")), 0u);
  ASSERT_EQ(buffered_put_char(dos_, out, 'z'), 1);
  EXPECT_EQ(std::filesystem::file_size(Path("c/HTA/OUT.TMP")), 64u);
  ASSERT_EQ(buffered_write_close(dos_, out), 1);
  EXPECT_EQ(std::filesystem::file_size(Path("c/HTA/OUT.TMP")), 64u);
  EXPECT_EQ(buffered_write_close(dos_, out), 1);  // no buffer: nothing to do
}

TEST_F(BufferedFileTest, PutCharWritesALineFeedAsCrLf) {
  int h = Open("LINES.TXT", kOpenBinary | kOpenCreate | kOpenReadWrite);
  buffered_file out;
  // With three bytes the buffer goes out as a CR LF, then CR LF b, and the close writes the last
  // CR, which stays alone.
  ASSERT_EQ(buffered_write_open(out, h, 3), 1);
  for (char c : std::string("a\n\nb\r")) ASSERT_EQ(buffered_put_char(dos_, out, c), 1);
  ASSERT_EQ(buffered_write_close(dos_, out), 1);
  EXPECT_EQ(Read("c/HTA/LINES.TXT"), "a\r\n\r\nb\r");
}

TEST_F(BufferedFileTest, ClosingAReadPutsThePositionBackOverTheReadAhead) {
  Write("c/HTA/DATA.DAT", Pattern(100));
  int h = Open("DATA.DAT", kOpenRead);
  buffered_file in;
  ASSERT_EQ(buffered_open(in, h, 64), 1);
  char buf[3];
  ASSERT_EQ(buffered_read(dos_, in, buf, 3), 3);
  // The first read took a whole buffer of 64 bytes; the close then seeks back over the 61 not
  // delivered, to 3.
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 64);
  buffered_read_close(dos_, in);
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 3);
  EXPECT_FALSE(in.buffer);
}

TEST_F(BufferedFileTest, AFailingFlushReleasesTheBufferAndIsReported) {
  Write("c/HTA/PRINTERS.CFG", "printer.1 = device /dev/full\n");
  Restart();
  int h = Open("LPT1", kOpenWrite);
  buffered_file out;
  ASSERT_EQ(buffered_write_open(out, h, 16), 1);
  EXPECT_EQ(buffered_write(dos_, out, Pattern(10).data(), 10), 10);  // still buffered
  // Six more bytes fill the buffer of 16, and the flush to the full device fails.
  EXPECT_EQ(buffered_write(dos_, out, Pattern(10).data(), 10), -16);
  EXPECT_FALSE(out.buffer);
  EXPECT_EQ(buffered_write(dos_, out, "x", 1), -16);
  EXPECT_EQ(buffered_put_char(dos_, out, 'x'), -3);

  buffered_file late;  // a failure seen only by the final flush
  ASSERT_EQ(buffered_write_open(late, h, 16), 1);
  ASSERT_EQ(buffered_write(dos_, late, "abc", 3), 3);
  EXPECT_EQ(buffered_write_close(dos_, late), -16);

  buffered_file none;
  EXPECT_EQ(buffered_open(none, h, 0), -16);
  EXPECT_FALSE(none.buffer);
}

}  // namespace
