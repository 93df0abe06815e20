/*
 * Checks that typed records come back from a file as they were written, and that broken ones are
 * refused. Records are built as text and either passed to the writer or put into a file by hand.
 * The reader takes them in turn from the handle's position, so a record that leaves the position
 * wrong spoils the next. Part and tail travel apart: the part in the record buffer, the tail in a
 * typed_record_tails block that is filled before a write and inspected after a read. The last test
 * joins a data file with its key index.
 */
#include "reportwriter/design/typedrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reportwriter/foundation/dosfile_test_support.h"
#include "reportwriter/foundation/recordindex.h"

namespace {

// A record buffer from a text: the letter and part, blank-padded.
std::string Record(const std::string& text) {
  // The full size is needed because the writer looks at fixed offsets behind a short text, for an
  // F record up to offset 131. The reader pads with blanks too, so whole buffers can be compared.
  std::string r(kTypedRecordBytes, ' ');
  r.replace(0, text.size(), text);
  return r;
}

std::string Padded(std::string text, size_t n) {
  text.resize(n, ' ');
  return text;
}

// A D record's part up to its two block lengths: name, blank, file 0012,
// record 01, data type 00, position 5, length 30, 2 decimals, scale 1,
// occurrences 1, no date code, no picture.
const std::string kD = "D" + Padded("VENDOR-NAME", 20) + " 0012" + "01" + "00" + "    5" +
                       "  30" + " 2" + "1" + " 1" + " " + "      ";

class TypedRecordTest : public DosLayerTest {
 protected:
  // Writes a file and reads every record from it.
  std::vector<std::string> ReadAllRecords(const std::string& contents, int* last,
                                          typed_record_tails* tails_out = nullptr) {
    Write("c/HTA/DICT.DAT", contents);
    const int h = Open("C:\\HTA\\DICT.DAT", kOpenRead);
    std::vector<std::string> records;
    typed_record_tails tails;
    char record[kTypedRecordBytes];
    // The first result that is not a record ends the loop and stays in *last, which tells a normal
    // end from a refusal.
    while ((*last = typed_record_read(dos_, h, tails, record)) == kTypedRecordRead) {
      records.emplace_back(record, kTypedRecordBytes);
    }
    // Copied after a refusal too, so that a test can see the tails were left alone. The block is
    // new in each call; nothing carries over from an earlier file.
    if (tails_out != nullptr) *tails_out = tails;
    file_close(dos_, h);
    return records;
  }
};

TEST_F(TypedRecordTest, EveryWrittenTypeReadsBackWithItsTail) {
  // The counts inside part must agree with the tails. In the V row 0002 means two units of four
  // bytes, hence 00120013; in the L row 04 means four single bytes.
  struct Case {
    std::string part;  // the record buffer's text
    std::string tail;  // the tail in the tails block
    std::string tail2;
    std::string written;
  } cases[] = {
      {"F0012  128 5A1B2  123412" + std::string(20, '0') + "  12   45 99 01 1AP__VEND.D\"\"",
       "", "",
       "F0012  128 5A1B2  123412" + std::string(20, '0') + "  12   45 99 01 1AP__VEND.D\"\"\r\n"},
      {"R0012   40 1    0 0 11PARTTEXT ", "", "", "R0012   40 1    0 0 11PARTTEXT \r\n"},
      {"K0012010101   1 8 0    1 8" + std::string(20, 'F') + "AP__VEND.K\"\"", "", "",
       "K0012010101   1 8 0    1 8" + std::string(20, 'F') + "AP__VEND.K\"\"\r\n"},
      {"P0012" + Padded("MONTHLY VENDORS", 30) + " Q1226.QRY", "", "",
       "P0012" + Padded("MONTHLY VENDORS", 30) + " Q1226.QRY\r\n"},
      {"X0012" + Padded("OLD", 30) + " Q0101.QRY", "", "",
       "X0012" + Padded("OLD", 30) + " Q0101.QRY\r\n"},
      {"V" + Padded("VENDORS AND INVOICES", 30) + " 0012    0002", "00120013", "",
       "V" + Padded("VENDORS AND INVOICES", 30) + " 0012    0002" + "00120013\r\n"},
      {"L00120012" + std::string(58, '0') + "04", "C1D2", "",
       "L00120012" + std::string(58, '0') + "04C1D2\r\n"},
      {kD + "0303", "A,B", "XXX", kD + "0303A,BXXX" + "0120300400007\r\n"},
  };
  std::string file;
  for (const Case& c : cases) {
    // Guards the rows themselves: with a character missing from a fixed part, the count fields
    // would shift. Text rows are compared with their own size and pass.
    ASSERT_EQ(c.part.size(), static_cast<size_t>(c.part[0] == 'V' ? 44
                                                 : c.part[0] == 'L' ? 69
                                                 : c.part[0] == 'D' ? 55
                                                                    : c.part.size()));
    typed_record_tails tails;
    std::string* tail = c.part[0] == 'V' ? &tails.v_list
                        : c.part[0] == 'L' ? &tails.l_block
                                           : &tails.d_block1;
    *tail = c.tail;
    tails.d_block2 = c.tail2;
    // These differ from the defaults, so extras lost on the way would show. The D row holds them
    // run together as 0120300400007.
    tails.d_extras = {"012", "03", "0040", "0007"};
    int result = 0;
    EXPECT_EQ(typed_record_written_form(tails, Record(c.part).c_str(), &result), c.written);
    EXPECT_EQ(result, kTypedRecordWritten) << c.part;
    file += c.written;
  }
  int last = 0;
  typed_record_tails tails;
  const std::vector<std::string> records = ReadAllRecords(file, &last, &tails);
  EXPECT_EQ(last, kTypedRecordEnd);
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    // Padding is compared too, so a tail that slipped into the record buffer would show.
    EXPECT_EQ(records[i], Record(cases[i].part)) << i;
  }
  // The last D record's blocks and extras stay in the tails block; the V
  // and L tails too.
  EXPECT_EQ(tails.d_block1, "A,B");
  EXPECT_EQ(tails.d_block2, "XXX");
  EXPECT_EQ(tails.d_extras.order_key, "012");
  EXPECT_EQ(tails.d_extras.help_page, "0007");
  EXPECT_EQ(tails.v_list, "00120013");
  EXPECT_EQ(tails.l_block, "C1D2");
}

TEST_F(TypedRecordTest, WritingGoesThroughTheFileAndReleasesTheTail) {
  const int h = Open("C:\\HTA\\OUT.DAT", kOpenReadWrite | kOpenCreate);
  typed_record_tails tails;
  tails.v_list = "0007";
  const std::string v = "V" + Padded("ONE FILE", 30) + " 0003    0001";
  EXPECT_EQ(typed_record_write(dos_, h, tails, Record(v).c_str()), kTypedRecordWritten);
  EXPECT_TRUE(tails.v_list.empty());
  // Writing it again without its tail is refused, and nothing is written.
  EXPECT_EQ(typed_record_write(dos_, h, tails, Record(v).c_str()), kTypedRecordDamaged);
  // U and Q give the same result for different reasons: U is a known type that is not writable, Q
  // is no type at all.
  EXPECT_EQ(typed_record_write(dos_, h, tails, Record("U").c_str()), kTypedRecordUnknown);
  EXPECT_EQ(typed_record_write(dos_, h, tails, Record("Q").c_str()), kTypedRecordUnknown);
  file_close(dos_, h);
  EXPECT_EQ(Read("c/HTA/OUT.DAT"), v + "0007\r\n");
}

TEST_F(TypedRecordTest, ADRecordWithoutExtrasReadsTheDefaults) {
  const std::string d = kD + "0000";
  // A D record with extras first, so that the defaults are seen to replace
  // what the earlier record left.
  int last = 0;
  typed_record_tails tails;
  // The thirteen characters after the first record split into 123, 45, 0000 and 0000. The second
  // record ends at its CR, and since the reader starts from new extras, 999 and 00 replace 123 and
  // 45.
  const auto records =
      ReadAllRecords(d + "1234500000000\r\n" + d + "\r\n", &last, &tails);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(tails.d_extras.order_key, "999");
  EXPECT_EQ(tails.d_extras.second_count, "00");
  EXPECT_EQ(tails.d_extras.element_size, "0000");
  EXPECT_EQ(tails.d_extras.help_page, "0000");
  // Also at the very end of the file, and before a Ctrl-Z.
  ReadAllRecords(d, &last, &tails);
  EXPECT_EQ(last, kTypedRecordEnd);
  EXPECT_EQ(tails.d_extras.order_key, "999");
  const auto before_z = ReadAllRecords(d + "\x1a", &last, &tails);
  EXPECT_EQ(before_z.size(), 1u);
}

TEST_F(TypedRecordTest, StrayLineEndsAreSkippedAndCtrlZEndsTheFile) {
  const std::string r = "R0001   10 1    0 0 11          ";
  int last = 0;
  const auto records = ReadAllRecords("\r\n\n\r" + r + "\r\n\r\n\n" + r + "\r\n\n" + r +
                                          "\r\n\x1a" + r + "\r\n",
                                      &last);
  EXPECT_EQ(records.size(), 3u);  // the record after the Ctrl-Z is not read
  // A deleted query's name is line feeds: they stay inside its record.
  const std::string x = "X0012" + Padded("GONE", 30) + " \n\n\n\n ";
  // Line feeds are skipped only before a letter. Inside a text record they are data, and the next
  // record is found after the CR LF.
  const auto deleted = ReadAllRecords(x + "\r\n" + r + "\r\n", &last);
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].substr(0, x.size()), x);
  EXPECT_EQ(deleted[1].substr(0, 5), "R0001");
  EXPECT_EQ(last, kTypedRecordEnd);
}

TEST_F(TypedRecordTest, AVRecordWithoutFilesEmptiesTheList) {
  int last = 0;
  typed_record_tails tails;
  const std::string v2 = "V" + Padded("TWO", 30) + " 0001    0002";
  const std::string v0 = "V" + Padded("NONE", 30) + " 0002    0000";
  // A count of 0000 gives an empty tail that replaces the eight characters of the first view;
  // otherwise the second view would seem to have files.
  ReadAllRecords(v2 + "00010002\r\n" + v0 + "\r\n", &last, &tails);
  EXPECT_EQ(last, kTypedRecordEnd);
  EXPECT_TRUE(tails.v_list.empty());
}

TEST_F(TypedRecordTest, ALongTextLineIsCutAndTheNextRecordStillFound) {
  int last = 0;
  // An R part has 30 characters, so offsets 0 to 30 are filled and the other x's are read and
  // dropped. Left in the file, the next x would be taken for a record letter.
  const auto records =
      ReadAllRecords("R0001" + std::string(200, 'x') + "\r\nR0002\r\n", &last);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(0, 5), "R0001");
  EXPECT_EQ(records[0].substr(31), std::string(kTypedRecordBytes - 31, ' '));
  EXPECT_EQ(records[1].substr(0, 5), "R0002");
}

TEST_F(TypedRecordTest, ShortOrDamagedRecordsAreRefusedNotReadPast) {
  const std::string v = "V" + Padded("VIEW", 30) + " 0001    0002";
  const std::string d = kD + "0303";
  // In the tail rows 0002 asks for eight bytes and four are there; a reader that only counted
  // bytes would take the line end as part of the tail. In the last row 12 begins the
  // three-character order key: an extra field may be absent, but not half there.
  struct Case {
    const char* what;
    std::string contents;
  } cases[] = {
      {"fixed part cut by the end", v.substr(0, 20)},
      {"fixed part cut by a line end", v.substr(0, 20) + "\r\n" + v + "00010002\r\n"},
      {"tail cut by the end", v + "0001"},
      {"tail cut by a line end", v + "0001\r\n0002\r\n"},
      {"count not a number", "V" + Padded("VIEW", 30) + " 0001    00X2" + "\r\n"},
      {"second D block cut", d + "A,BXX\r\n"},
      {"D extra field cut", d + "A,BXXX12\r\n"},
  };
  for (const Case& c : cases) {
    int last = 0;
    typed_record_tails tails;
    const auto records = ReadAllRecords(c.contents, &last, &tails);
    EXPECT_TRUE(records.empty()) << c.what;
    EXPECT_EQ(last, kTypedRecordDamaged) << c.what;
    // In the last two rows A,B was already read when the record failed. The empty d_block1 shows
    // that tails are stored only once the whole record has been accepted.
    EXPECT_TRUE(tails.v_list.empty() && tails.d_block1.empty()) << c.what;
  }
}

TEST_F(TypedRecordTest, AnUnknownLetterIsReportedWithTheLetter) {
  Write("c/HTA/DICT.DAT", "R0001\r\nQ0001\r\n");
  const int h = Open("C:\\HTA\\DICT.DAT", kOpenRead);
  typed_record_tails tails;
  char record[kTypedRecordBytes];
  int letter = 0;
  EXPECT_EQ(typed_record_read(dos_, h, tails, record, &letter), kTypedRecordRead);
  EXPECT_EQ(typed_record_read(dos_, h, tails, record, &letter), kTypedRecordUnknown);
  EXPECT_EQ(letter, 'Q');
  file_close(dos_, h);
}

// A dictionary pair as a writer builds it: records appended, each key filed
// in the directory, the index rewritten; then searched like the loader and
// the query library do.
TEST_F(TypedRecordTest, ARecordIndexWithEqualKeysFindsEveryRecordInOrder) {
  const int data = Open("C:\\HTA\\DDM.DAT", kOpenReadWrite | kOpenCreate);
  const int index = Open("C:\\HTA\\DDM.IDX", kOpenReadWrite | kOpenCreate);
  typed_record_tails tails;
  library_dir dir;
  // The P0012 queries are neither sorted by name nor side by side, so the order found below
  // reflects the order of insertion.
  const std::vector<std::string> parts = {
      "P0012" + Padded("SECOND VIEW QUERY", 30) + " Q2.QRY",
      "V" + Padded("VIEW", 30) + " 0012    0000",
      "P0011" + Padded("OTHER VIEW", 30) + " Q3.QRY",
      "P0012" + Padded("FIRST", 30) + " Q1.QRY",
      "P0012" + Padded("THIRD", 30) + " Q4.QRY",
  };
  for (const std::string& part : parts) {
    const std::string r = Record(part);
    // The end of the file before the write is where the record will start; taken afterwards, the
    // offset would point behind it.
    const std::int64_t at = file_seek(dos_, data, 0, 2);
    ASSERT_EQ(typed_record_write(dos_, data, tails, r.c_str()), kTypedRecordWritten);
    ASSERT_EQ(library_dir_insert(dir, r.c_str(), static_cast<std::uint32_t>(at)), 1);
  }
  // The directory is built in memory, while index_find works on the index handle, so saving must
  // come before searching.
  ASSERT_EQ(library_index_save(dos_, index, dir), 1);

  // The first P0012 and then, entry by entry, the others in the order put.
  std::vector<std::string> names;
  std::uint32_t offset = 0;
  int mode = kIndexFirst;
  // The key has five digits where the record text has four: P0012 is found as P00012. The P0011
  // query must not turn up.
  while (index_find(dos_, index, "P00012", 6, kRecordKeyLength, mode, &offset) == kIndexFound) {
    char record[kTypedRecordBytes];
    file_seek(dos_, data, offset, 0);
    ASSERT_EQ(typed_record_read(dos_, data, tails, record), kTypedRecordRead);
    names.emplace_back(record + 5, 5);
    // Without this step the search would find the first entry again and the loop would not end.
    mode = kIndexNext;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"SECON", "FIRST", "THIRD"}));
  EXPECT_EQ(index_find(dos_, index, "V00012", 6, kRecordKeyLength, kIndexExact, &offset),
            kIndexFound);
  // The first line has 5 + 30 + 7 = 42 characters, and CR LF makes it 44.
  EXPECT_EQ(offset, 44u);  // after the first record and its CR LF
  file_close(dos_, data);
  file_close(dos_, index);
}

}  // namespace
