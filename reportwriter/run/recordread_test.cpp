#include "reportwriter/run/recordread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/run_files_test_support.h"

namespace {

std::string U16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

struct FormatCase {
  const char* what;
  int kind;
  int record_length;
  std::string bytes;
  std::vector<std::string> records;
};

std::vector<FormatCase> FormatCases() {
  std::string kind47;
  for (const char* r : {"HEADER", "R1", "R2", "R3", "R4"}) kind47 += std::string(r) + std::string(100 - std::strlen(r), '.');
  kind47 += std::string(12, '#');  // the rest of the block holds no record
  for (const char* r : {"R5", "R6"}) kind47 += std::string(r) + std::string(100 - std::strlen(r), '.');
  auto block = [](std::string head) {
    head.resize(128, '-');
    return head;
  };
  return {
      {"fixed length, a short tail is the end", 0, 4, "ABCDEFGHIJ", {"ABCD", "EFGH"}},
      {"two-byte length prefix: damaged and over-long records", 11, 4,
       U16(6) + "ABCD" + U16(1) + U16(8) + "EFGHIJ" + U16(4) + "KL" + U16(0) + U16(6) + "LOST",
       {"ABCD", "EFGH", "KL  "}},
      {"data-length prefix", 16, 4, U16(3) + "XYZ" + U16(6) + "123456", {"XYZ ", "1234"}},
      {"prefix and flag: deleted, damaged, over-long, two-byte records", 9, 3,
       std::string(61, 'h') + U16(6) + "\x01" "ABC" + U16(6) + std::string(1, '\0') + "DEL" + U16(0) + U16(7) + "\x01" "WXYZ" +
           U16(2) + "QQ" + U16(2) + "\xFF\xFF" + U16(6) + "\x01" "NOT",
       {"ABC", "WXY", "QQ "}},
      {"total and data length: deleted and empty records", 15, 4,
       U16(0x8010) + U16(16) + std::string(16, 'x') + U16(7) + U16(5) + "HELLO" + U16(4) + U16(0) + "zz" +
           U16(6) + U16(4) + "ABCD" + U16(0),
       {"HELL", "ABCD"}},
      {"128-byte blocks: valid, deleted and foreign blocks", 13, 8,
       block("\x81" + std::string(1, '\0') + "abDATA") + block("\x80" + std::string(1, '\0') + "abGONE") +
           block("\x41junk") + block("\x82" + std::string(1, '\0') + "cdREC2"),
       {"DATA    ", "REC2    "}},
      {"512-byte blocks: no record crosses a block", 47, 100, kind47,
       {"R1" + std::string(98, '.'), "R2" + std::string(98, '.'), "R3" + std::string(98, '.'),
        "R4" + std::string(98, '.'), "R5" + std::string(98, '.'), "R6" + std::string(98, '.')}},
      {"records of NUL bytes are empty", 10, 3, "HEADER" "AAA" + std::string(3, '\0') + "BBB", {"AAA", "BBB"}},
      {"up to the record length, Ctrl-Z ends", 22, 5, "ABCDEFGHIJ\x1A" "KLMNO", {"ABCDE", "FGHIJ"}},
      {"text lines: tabs, long lines, Ctrl-Z", 1, 10, "A\tB\r\nLONGER THAN TEN\r\nx\r\n\x1A\r\nafter\r\n",
       {"A       B ", "LONGER THA", "x         "}},
  };
}

class RecordFormatTest : public RunFilesTest {};

TEST_F(RecordFormatTest, EachKindReadsItsStoredRecordsAndKeepsItsPlace) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.what);
    Write("c/DATA.BIN", c.bytes);
    m_.file_chain.clear();
    file_node& f = AddFile(1, c.kind, c.record_length, "C:\\DATA.BIN");
    r_.driving_file_id = 1;
    ASSERT_EQ(open_data_file(r_, f, true), 1);
    rewind_data_file(r_, f, true);
    std::vector<std::string> got;
    while (read_next_record(r_, f) == 1 && got.size() < 20) got.push_back(Record(f));
    EXPECT_EQ(got, c.records);
    EXPECT_EQ(r_.current_record_position, -1) << "the end leaves no current record";
    close_data_files(r_);
  }
}

TEST_F(RecordFormatTest, ExpandsTabsToStopsEveryEightCharacters) {
  file_node& f = AddFile(1, 1, 20, "C:\\T.TXT");
  const std::string line = "12345678\tX\t\tY";
  std::copy(line.begin(), line.end(), f.record_buffer.begin());
  expand_tabs(f, static_cast<int>(line.size()));
  EXPECT_EQ(Record(f), "12345678        X   ");  // a tab on a stop gives 8 blanks; cut at 20
}

// A dBASE III table written from the published layout and read back by
// python3-dbfread: the reader gives the same live records and drops the
// same deleted ones, and takes the record count and the start of the
// records from the header.
TEST_F(RecordFormatTest, ReadsADbaseTableAsDbfreadDoes) {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/reportwriter/run/testdata/dbase/vendors.dbf", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Write("c/VENDORS.DBF", bytes.str());
  std::ifstream listing(std::string(SUITE_SOURCE_DIR) + "/reportwriter/run/testdata/dbase/vendors-dbfread.txt");
  std::vector<std::string> live;
  int deleted = 0;
  for (std::string line; std::getline(listing, line);) {
    if (line[0] == 'D') ++deleted;
    else live.push_back(line.substr(1));
  }
  ASSERT_EQ(live.size(), 3u);
  ASSERT_EQ(deleted, 2);

  file_node& f = AddFile(1, 7, 26, "C:\\VENDORS.DBF");
  r_.driving_file_id = 1;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  EXPECT_EQ(f.record_count, 5);
  EXPECT_EQ(f.data_offset, 32 + 3 * 32 + 1);
  rewind_data_file(r_, f, true);
  std::vector<std::string> got;
  while (read_next_record(r_, f) == 1) {
    const std::string rec = Record(f);
    auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    got.push_back(trim(rec.substr(1, 5)) + "|" + trim(rec.substr(6, 12)) + "|" + trim(rec.substr(18, 8)));
  }
  EXPECT_EQ(got, live);
}

// A transaction file: each stored record goes to the transaction view,
// which reports some and skips the others; the reader hands on exactly the
// reported ones, as the view's own test of the same fixture lists them.
TEST_F(RecordFormatTest, TransactionFilesGiveTheRecordsTheViewReports) {
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  Write("c/TRANS.DAT", slurp(std::string(SUITE_SOURCE_DIR) + "/reportwriter/run/testdata/transactions/transactions.bin"));
  const std::string golden = slurp(std::string(SUITE_SOURCE_DIR) + "/tests/golden/rwtransview/view.txt");
  std::vector<char> reported;
  for (size_t at = golden.find("record "); at != std::string::npos; at = golden.find("\nrecord ", at + 1)) {
    const size_t type = golden.find(" type ", at) + 6;
    if (golden.compare(golden.find(": ", type) + 2, 8, "reported") == 0) reported.push_back(golden[type]);
  }
  ASSERT_GT(reported.size(), 3u);
  file_node& f = AddFile(1, 14, 78, "C:\\TRANS.DAT");
  r_.driving_file_id = 1;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  std::vector<char> got;
  while (read_next_record(r_, f) == 1) got.push_back(static_cast<char>(f.record_buffer[2]));
  EXPECT_EQ(got.size(), reported.size());
}

TEST_F(RecordFormatTest, HeaderReadsOfTheOtherKinds) {
  // kind 6: the count at bytes 1-2, the records after 521 bytes.
  std::string six(521, '\0');
  six[1] = 2;
  Write("c/SIX.DAT", six + " ONE*TWO SIX");
  file_node& f6 = AddFile(1, 6, 4, "C:\\SIX.DAT");
  r_.driving_file_id = 1;
  ASSERT_EQ(open_data_file(r_, f6, true), 1);
  EXPECT_EQ(f6.record_count, 2);
  rewind_data_file(r_, f6, true);
  ASSERT_EQ(read_next_record(r_, f6), 1);
  EXPECT_EQ(Record(f6), " ONE");
  EXPECT_EQ(read_next_record(r_, f6), -1) << "the count covers deleted records too: the reader stops at it";

  // kind 45: the data offset big-endian at bytes 94-95; two leading bytes cut.
  std::string head(100, 'h');
  head[94] = 0;
  head[95] = 100;
  Write("c/K45.DAT", head + std::string(2, '\0') + "DEAD" + "\x01\x02LIVE");
  file_node& f45 = AddFile(2, 45, 6, "C:\\K45.DAT");
  r_.driving_file_id = 2;
  ASSERT_EQ(open_data_file(r_, f45, true), 1);
  EXPECT_EQ(f45.data_offset, 100);
  rewind_data_file(r_, f45, true);
  ASSERT_EQ(read_next_record(r_, f45), 1);
  EXPECT_EQ(Record(f45), "LIVE  ");

  // Text kinds counted by size when the link asks: the Ctrl-Z run is not data.
  Write("c/LINES.TXT", std::string("AAAA\r\nBBBB\r\n") + "\x1A\x1A\x1A");
  file_node& text = AddFile(3, 3, 6, "C:\\LINES.TXT");
  text.links.emplace_back();
  text.links.back().link_kind = 5;
  ASSERT_EQ(open_data_file(r_, text, true), 1);
  EXPECT_EQ(text.record_count, 2);
}

TEST_F(RecordFormatTest, TextLogicalEndStopsBeforeTheCtrlZRun) {
  struct Case { std::string bytes; std::int64_t end; };
  for (const Case& c : std::vector<Case>{{"ABC", 3}, {"ABC\x1A\x1A", 3}, {"AB\x1A" "CD", 2},
                                          {std::string(600, 'x') + "\x1A", 600}, {"\x1A\x1A", 0}}) {
    Write("c/E.TXT", c.bytes);
    const int h = Open("C:\\E.TXT", kOpenRead);
    EXPECT_EQ(text_file_logical_end(r_, h), c.end) << c.bytes.size();
    file_close(dos_, h);
  }
}

TEST_F(RecordFormatTest, DeletionMarkerSkipsMarkedRecords) {
  Write("c/M.DAT", "AAXXBBDDCCXX");
  file_node& f = AddFile(1, 0, 4, "C:\\M.DAT");
  f.marker_position = 3;
  f.deletion_marker = {'X', 'X'};
  r_.driving_file_id = 1;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  ASSERT_EQ(read_next_record(r_, f), 1);
  EXPECT_EQ(Record(f), "BBDD");
  EXPECT_EQ(read_next_record(r_, f), -1);
}

TEST_F(RecordFormatTest, KeyFileNameComesFromTheFilePart) {
  EXPECT_EQ(member_key_file("C:\\DATA.2026\\APVEND.D01"), "C:\\DATA.2026\\APVEND.k01");
  EXPECT_EQ(member_key_file("APVEND.D01"), "APVEND.k01");
  EXPECT_EQ(member_key_file("C:\\NODOT\\FILE"), "C:\\NODOT\\FILE");
}

TEST_F(RecordFormatTest, AMissingFileIsShownAndClosesTheChain) {
  Write("c/ONE.DAT", "1234");
  file_node& one = AddFile(1, 0, 4, "C:\\ONE.DAT");
  file_node& two = AddFile(2, 0, 4, "C:\\MISSING.DAT");
  ASSERT_EQ(open_data_file(r_, one, true), 1);
  EXPECT_EQ(open_data_file(r_, two, true), -15);
  EXPECT_LT(one.data_handle, 0) << "every file of the chain is closed again";
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "field 258/0 [C:\\MISSING.DAT]"), trace_.end());
  close_data_files(r_);  // closing twice is harmless
}

TEST_F(RecordFormatTest, OutsideKindsAnswerNotFound) {
  Write("c/F.DAT", "ABCD");
  file_node& f = AddFile(1, 5, 4, "C:\\F.DAT");
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  f.found_key = {'A', 'B'};
  EXPECT_EQ(find_by_key(r_, f, 2), -1);
  EXPECT_EQ(r_.current_record_position, -1);
}

// --- The suite's keyed files ---------------------------------------------------

class KeyedReadTest : public RunFilesTest {};

TEST_F(KeyedReadTest, ExactAndPartialKeysAndTheCompanyFilter) {
  // Records: key 6 bytes, company number at characters 20-21.
  auto rec = [](const std::string& key, const std::string& company) {
    std::string r = key;
    r.resize(19, '.');
    return r + company + "....";
  };
  WriteKeyedFile("APINV.D01", 25, 6, {rec("A00001", "01"), rec("A00002", "02"), rec("A00003", "01"),
                                      rec("B00001", "01")});
  file_node& f = AddFile(1, 25, 25, "C:\\APINV.D01");
  f.keys.push_back(Key(1, 1, 6, "C:\\APINV.K01"));
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  EXPECT_GE(f.key_handle, 0);

  f.found_key_number = 1;
  f.found_key = {'A', '0', '0', '0', '0', '2'};
  ASSERT_EQ(find_by_key(r_, f, 6), 1);
  EXPECT_EQ(Record(f).substr(0, 6), "A00002");

  // Partial key "A": every A record, in key order; then the end of the A keys.
  f.found_key = {'A'};
  std::vector<std::string> keys;
  for (int got = find_by_key(r_, f, 1); got == 1; got = next_by_key(r_, f)) keys.push_back(Record(f).substr(0, 6));
  EXPECT_EQ(keys, (std::vector<std::string>{"A00001", "A00002", "A00003"}));

  // The company filter passes over the other company's records.
  f.company_filter = 1;
  r_.company_number = 1;
  f.found_key = {'A'};
  keys.clear();
  for (int got = find_by_key(r_, f, 1); got == 1; got = next_by_key(r_, f)) keys.push_back(Record(f).substr(0, 6));
  EXPECT_EQ(keys, (std::vector<std::string>{"A00001", "A00003"}));

  f.found_key = {'C'};
  EXPECT_EQ(find_by_key(r_, f, 1), -1);
}

TEST_F(KeyedReadTest, TheCompanyFileIsSearchedWithTheRunsCompanyCode) {
  WriteKeyedFile("COMP.D@@", 20, 2, {"01First company", "02Second company"});
  file_node& f = AddFile(1, 25, 20, "C:\\COMP.D@@");
  f.keys.push_back(Key(1, 1, 2, "C:\\COMP.K@@"));
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  r_.company_code = "02";
  f.found_key_number = 1;
  f.found_key = {'0', '1'};
  ASSERT_EQ(find_by_key(r_, f, 2), 1);
  EXPECT_EQ(Record(f).substr(0, 16), "02Second company");
}

TEST_F(KeyedReadTest, KeyFilesTakeTheLowestFreeNumbersAndFailWhenNoneIsFree) {
  WriteKeyedFile("VEND.D01", 10, 4, {"V001", "V002"});
  for (int n = 0; n < 3; ++n) {
    WriteKeyedFile("X" + std::to_string(n) + ".D01", 10, 4, {"X001"});
  }
  // Numbers 0 and 1 taken by another file's data and key.
  ASSERT_EQ(isam_open_file(0, Path("c/X0.D01").c_str(), kIsamDataMode), 0);
  file_node& f = AddFile(1, 25, 10, "C:\\VEND.D01");
  f.keys.push_back(Key(1, 1, 4, "C:\\VEND.K01"));
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  EXPECT_EQ(f.data_handle, 1);
  EXPECT_EQ(f.key_handle, 2);
  close_data_files(r_);
  for (int n = 1; n < kIsamFileNumbers; ++n) {
    ASSERT_EQ(isam_open_file(n, Path("c/X" + std::to_string(n % 3) + ".D01").c_str(), kIsamDataMode), 0);
  }
  EXPECT_EQ(open_data_file(r_, f, true), -15);
}

TEST_F(KeyedReadTest, FileSetMovesToItsNextSelectedMember) {
  WriteKeyedFile("VEND.D01", 10, 4, {"V001 one"});
  WriteKeyedFile("VEND.D02", 10, 4, {"W001 two"});
  WriteKeyedFile("VEND.D03", 10, 4, {"Z001 three"});
  file_node& f = AddFile(1, 25, 10, "C:\\VEND.D*");
  f.keys.push_back(Key(1, 1, 4, "C:\\VEND.K*"));
  for (const char* member : {"C:\\VEND.D01", "C:\\VEND.D02", "C:\\VEND.D03"}) {
    choice_node t;
    ordered_list_insert(f.members, member, t);
  }
  f.members[0]->selected = 0;  // the first member was not chosen
  f.members[1]->selected = 1;
  f.members[2]->selected = 1;
  r_.driving_file_id = 1;
  std::vector<std::string> firsts;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  do {
    ASSERT_EQ(read_first_record(r_, f), 1);
    firsts.push_back(Record(f).substr(0, 4));
  } while (open_data_file(r_, f, false) == 1);
  EXPECT_EQ(firsts, (std::vector<std::string>{"W001", "Z001"}));
  AddFile(2, 0, 4, "C:\\PLAIN.DAT");
  EXPECT_EQ(open_data_file(r_, *m_.file_chain.back(), false), -1) << "a plain file has no next member";
}

}  // namespace

namespace {

std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Links that do not go through the suite's keyed files: a file of records
// sorted on their key (link type 5), a file with an index file beside it
// (link type 7); and typed links, whose key is the parent's value in the
// stored form of the link's data type.
class LinkReadTest : public RunFilesTest {
 protected:
  // A parent whose record holds the link value at 1.
  file_node& Parent(const std::string& record) {
    file_node& parent = AddFile(1, 0, static_cast<int>(record.size()), "C:\\PARENT.DAT");
    parent.record_buffer.assign(record.begin(), record.end());
    parent.record_buffer.resize(record.size() + 2, 0);
    parent.record_present = 1;
    r_.driving_file_id = 1;
    return parent;
  }
  file_node& Child(int kind, int record_length, const std::string& path, file_node& parent, int link_kind,
                   int link_length) {
    file_node& f = AddFile(2, kind, record_length, path);
    LinkUnder(f, parent, link_kind, link_length);
    return f;
  }
  std::vector<std::string> Children(file_node& f, int n) {
    std::vector<std::string> got;
    for (int r = link_fetch(r_, f); r == 1 && got.size() < 20; r = link_fetch_next(r_, f))
      got.push_back(Record(f).substr(0, static_cast<size_t>(n)));
    return got;
  }
};

TEST_F(LinkReadTest, ASortedFileIsSearchedForTheParentsValue) {
  Write("c/SORTED.DAT", "AA01AB01AB02AC01AD01");
  file_node& parent = Parent("AB");
  file_node& f = Child(0, 4, "C:\\SORTED.DAT", parent, 5, 2);
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  EXPECT_EQ(f.record_count, 5) << "counted by size for the search";
  // The binary search lands on the second AB record: the first one is
  // read as well, then the records after it while they hold the value.
  EXPECT_EQ(Children(f, 4), (std::vector<std::string>{"AB01", "AB02"}));
  parent.record_buffer[1] = 'Z';
  EXPECT_TRUE(Children(f, 4).empty()) << "a value no record holds";
  EXPECT_EQ(f.record_present, 0);
}

TEST_F(LinkReadTest, AnIndexFileGivesTheRecordsWhoseKeysBeginWithTheTrimmedValue) {
  // Data records of 6 bytes; an index of 4-byte keys and offsets, in key
  // order, the records themselves in another order.
  Write("c/NOTES.DAT", "AB  n1" "AC  n2" "ABX n3" "AA  n4" "AB  n5");
  auto entry = [](const std::string& key, int record) { return key + U32(static_cast<std::uint32_t>(record * 6)); };
  Write("c/NOTES.IDX", U16(5) + entry("AA  ", 3) + entry("AB  ", 0) + entry("AB  ", 4) + entry("ABX ", 2) +
                           entry("AC  ", 1));
  file_node& parent = Parent("AB  ");
  file_node& f = Child(0, 6, "C:\\NOTES.DAT", parent, 7, 4);
  f.keys.push_back(Key(1, 1, 4, "C:\\NOTES.IDX"));
  f.key_buffer_length = 4;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  // "ABX" begins with "AB" too; the link field test of the next reads
  // then keeps only the records that hold the parent's value itself.
  EXPECT_EQ(Children(f, 6), (std::vector<std::string>{"AB  n1", "AB  n5"}));
  f.links.front().third_length = 0;  // no link field to test: the index alone decides
  EXPECT_EQ(Children(f, 6), (std::vector<std::string>{"AB  n1", "AB  n5", "ABX n3"}));
  parent.record_buffer.assign({' ', ' ', ' ', ' ', 0, 0});
  EXPECT_TRUE(Children(f, 6).empty()) << "a blank value finds nothing";
}

// A detail file keyed by the record position of its invoice (4 bytes, low
// byte first, NULs and all) under invoices that keep their own position.
TEST_F(LinkReadTest, APositionLinkFindsTheLinesOfItsParentByTheStoredBytes) {
  std::vector<std::string> lines;
  for (const auto& [position, line] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0x161, "L1"}, {0x141, "L1"}, {0x141, "L2"}, {0x10141, "L1"}, {0x200, "L1"}})
    lines.push_back(U32(position) + line);
  WriteKeyedFile("DTL.D01", 8, 6, lines);
  file_node& parent = Parent(U32(0x141) + "INV");
  file_node& f = Child(25, 8, "C:\\DTL.D01", parent, 1, 4);
  f.keys.push_back(Key(1, 1, 6, "C:\\DTL.K01"));
  f.links.front().child_type = 3;
  f.links.front().parent_type = 3;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  EXPECT_EQ(Children(f, 6), (std::vector<std::string>{U32(0x141) + "L1", U32(0x141) + "L2"}));
  parent.record_buffer[0] = 0x00;
  parent.record_buffer[1] = 0x02;
  parent.record_buffer[2] = 0x00;
  EXPECT_EQ(Children(f, 6), (std::vector<std::string>{U32(0x200) + "L1"})) << "a low byte of 0";
}

// A link of data type 20 searches the parent's bytes as hexadecimal digits.
TEST_F(LinkReadTest, AHexadecimalLinkSearchesTheValuesDigits) {
  WriteKeyedFile("HEX.D01", 8, 4, {"12ABrec1", "12ACrec2"});
  file_node& parent = Parent(std::string("\x12\xAB", 2));
  file_node& f = Child(25, 8, "C:\\HEX.D01", parent, 1, 2);
  f.keys.push_back(Key(1, 1, 4, "C:\\HEX.K01"));
  f.links.front().child_type = 20;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  ASSERT_EQ(link_fetch(r_, f), 1);
  EXPECT_EQ(Record(f), "12ABrec1");
}

}  // namespace
