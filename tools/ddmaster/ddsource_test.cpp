#include "tools/ddmaster/ddsource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string suite_source() {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/resources/ddmaster.def", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The dictionary's record lines (CR LF cut off), in file order.
std::vector<std::string> lines_of(const ddmaster::compiled_dictionary& d) {
  std::vector<std::string> lines;
  std::istringstream in(d.data);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

std::string line_starting(const ddmaster::compiled_dictionary& d, const std::string& head) {
  for (const std::string& l : lines_of(d)) {
    if (l.rfind(head, 0) == 0) return l;
  }
  return "";
}

// Positions from 1 at the record's letter.
std::string at(const std::string& line, std::size_t from, std::size_t width) {
  return line.size() < from ? std::string() : line.substr(from - 1, width);
}

TEST(DictionarySource, SuiteDictionaryTakesLengthsFromTheCatalogueAndFieldsFromTheApTables) {
  ddmaster::compiled_dictionary d;
  std::string problem;
  ASSERT_TRUE(ddmaster::compile_dictionary(suite_source(), &d, &problem)) << problem;
  // The vendor file: 277-byte records, a keyed file of kind 25, its name
  // with the generation and company placeholders from position 58.
  const std::string f = line_starting(d, "F0010");
  EXPECT_EQ(at(f, 6, 5), "00277");
  EXPECT_EQ(at(f, 11, 2), "25");
  EXPECT_EQ(at(f, 58, 75), "AP__VEND.D\"\"");
  // Its one key: key 1, the vendor ID, 6 characters at 1, in AP__VEND.K"".
  const std::string k = line_starting(d, "K0010");
  EXPECT_EQ(at(k, 10, 2), "01");
  EXPECT_EQ(at(k, 17, 2), "06");
  EXPECT_EQ(at(k, 21, 5), "00001");
  EXPECT_EQ(at(k, 26, 2), "06");
  EXPECT_EQ(at(k, 48, 75), "AP__VEND.K\"\"");
  // The part a key begins with (part type 1) and where it lies (the part
  // value), which the run matches with the fields of links and selections.
  EXPECT_EQ(at(k, 8, 2), "01");
  EXPECT_EQ(at(k, 12, 5), "00001");
  // The balance: the tenth vendor field, an 8-byte double (type 5) at 147
  // with two places; the last check date, the twelfth, a day number (type
  // 16, date code 8) at 163.
  const std::string balance = line_starting(d, "DVENDOR-BALANCE");
  EXPECT_EQ(at(balance, 23, 4), "0010");
  EXPECT_EQ(at(balance, 29, 2), "05");
  EXPECT_EQ(at(balance, 31, 5), "00147");
  EXPECT_EQ(at(balance, 36, 4), "0008");
  EXPECT_EQ(at(balance, 40, 2), "02");
  const std::string date = line_starting(d, "DLAST-CHECK-DATE");
  EXPECT_EQ(at(date, 29, 2), "16");
  EXPECT_EQ(at(date, 31, 5), "00163");
  EXPECT_EQ(at(date, 36, 4), "0002");
  EXPECT_EQ(at(date, 45, 1), "8");
  // The invoice's eight distribution accounts: one field that repeats 8
  // times, 6 characters apart (the element size, the third extra field).
  const std::string accounts = line_starting(d, "DINV-ACCOUNT ");
  EXPECT_EQ(at(accounts, 36, 4), "0006");
  EXPECT_EQ(at(accounts, 43, 2), "08");
  ASSERT_GE(accounts.size(), 13u);
  EXPECT_EQ(accounts.substr(accounts.size() - 13), "999" "00" "0006" "0000");
  EXPECT_EQ(at(line_starting(d, "DINV-COMMENT"), 43, 2), "00") << "a field that does not repeat";
  // The vendor-invoice view: number 3, its four files in order; the
  // invoices linked to the vendors on the vendor code (1.6 both sides).
  const std::string v = line_starting(d, "VAP VENDOR INVOICES");
  EXPECT_EQ(at(v, 33, 4), "0003");
  EXPECT_EQ(at(v, 41, 4), "0004");
  EXPECT_EQ(v.substr(44), "0010001100120001");
  const std::string l = line_starting(d, "L00030010");
  EXPECT_EQ(at(l, 12, 5) + at(l, 17, 2), "0000106");  // child field
  EXPECT_EQ(at(l, 21, 4), "0011");                    // the child file
  EXPECT_EQ(at(l, 28, 1), "1");                       // a linking descriptor
  EXPECT_EQ(at(l, 30, 5) + at(l, 35, 2), "0000106");  // parent field
  EXPECT_EQ(at(l, 39, 5) + at(l, 44, 2), "0000106");  // the child's own value
  EXPECT_EQ(at(l, 19, 2), "00");                      // a text link
  // The detail lines hang under their invoice by the invoice's record
  // position, which every line keeps at 30 (the start of its key 1) and
  // the invoice at 224: a link of data type 3 over 4 bytes.
  const std::string detail = line_starting(d, "L00030011");
  EXPECT_EQ(at(detail, 12, 5) + at(detail, 17, 2) + at(detail, 19, 2), "000300403");
  EXPECT_EQ(at(detail, 21, 4), "0012");
  EXPECT_EQ(at(detail, 30, 5) + at(detail, 35, 2) + at(detail, 37, 2), "002240403");
  EXPECT_EQ(at(detail, 39, 5) + at(detail, 44, 2), "0003004");
  const std::string detail_key = line_starting(d, "K001201");
  EXPECT_EQ(at(detail_key, 8, 4) + at(detail_key, 12, 5), "010100030");
  // The index holds one entry per record, the count first.
  const std::size_t records = lines_of(d).size() - 1;  // the last line is the Ctrl-Z
  ASSERT_GE(d.index.size(), 2u);
  EXPECT_EQ(d.index[0] | (d.index[1] << 8), static_cast<int>(records));
  EXPECT_EQ(d.index.size(), 2 + 10 * records);
  EXPECT_EQ(d.data.back(), '\x1A');
}

// The job-cost files: lengths and the three key orders of the job totals
// from the catalogue, counts and percentages as 2-byte integers, and the
// change order's lines found through the first 12 characters of their key.
TEST(DictionarySource, JobCostFilesAndTheirLinks) {
  ddmaster::compiled_dictionary d;
  std::string problem;
  ASSERT_TRUE(ddmaster::compile_dictionary(suite_source(), &d, &problem)) << problem;
  const std::string totals = line_starting(d, "F0051");
  EXPECT_EQ(at(totals, 6, 5), "00050");
  EXPECT_EQ(at(totals, 58, 12), "JCJOBTOT.D\"\"");
  // Key 2 is phase, cost code, job: its parts lie at 7, 9 and 1.
  std::vector<std::string> key2;
  for (const std::string& l : lines_of(d)) {
    if (l.rfind("K0051", 0) == 0 && at(l, 10, 2) == "02") key2.push_back(at(l, 21, 5) + "." + at(l, 26, 2));
  }
  EXPECT_EQ(key2, (std::vector<std::string>{"00007.02", "00009.06", "00001.06"}));
  const struct {
    const char* field;
    const char* type_start_length;
  } fields[] = {
      {"DJOB-PCT-COMPLETE", "02001350002"},
      {"DJOB-CHANGE-ORDERS", "02001170002"},
      {"DJOB-CLOSE-DATE", "16001370002"},
      {"DJT-ACT-DOLLARS", "05000390008"},
      {"DTC-DATE", "16000010002"},
  };
  for (const auto& f : fields) {
    const std::string line = line_starting(d, f.field);
    EXPECT_EQ(at(line, 29, 11), f.type_start_length) << f.field;
  }
  // View 16: change order (57) to its lines (58) on job + order.
  const std::string link = line_starting(d, "L00160057");
  EXPECT_EQ(at(link, 12, 5) + at(link, 17, 2), "0000112");
  EXPECT_EQ(at(link, 21, 4), "0058");
  EXPECT_EQ(at(link, 30, 5) + at(link, 35, 2), "0000112");
}

TEST(DictionarySource, RefusesWhatWouldDescribeAFileWrongly) {
  const struct {
    const char* source;
    const char* problem;
  } cases[] = {
      {"file 1 NOSUCH.D01\n", "line 1: NOSUCH.D01 is not in the file catalogue"},
      {"file 1 COMP.D@@\n  field TOO-FAR at 750.2 text\n", "line 2: TOO-FAR lies outside the record"},
      {"file 1 AP__VEND.D\"\"\n  field NONE ap 3.40\n", "line 2: no AP field 3.40"},
      {"file 1 COMP.D@@\n  field X at 1.2 packed\n", "line 2: unknown storage packed"},
      {"view 1 V\n  files 7\n", "line 2: no file 7"},
      {"file 1 COMP.D@@\nfile 2 COMP.D@@\nview 1 V\n  files 1\n  link 1 2 1.2 1.2\n",
       "line 5: a link between files of another view"},
      {"file 1 COMP.D@@\nview 1 V\n  files 1\n  link 1 1 1.2 1.2 money\n", "line 4: unknown storage money"},
      {"file 1 COMP.D@@\n  field A-NAME-LONGER-THAN-TWENTY at 1.2 text\n",
       "line 2: a field name holds at most 20 characters"},
      {"file 1 COMP.D@@\n  field ONCE at 1.2 text occurs=1\n", "line 2: occurs wants a count from 2 to 99"},
      {"file 1 COMP.D@@\n  field LINES at 700.10 text occurs=6\n", "line 2: LINES lies outside the record"},
      // The ninth AP field after the eight accounts is the first amount.
      {"file 1 AP__INV.D\"\"\n  field ACCOUNTS ap 6.9 occurs=9\n", "line 2: AP fields 6.9 on are no 9 equal fields"},
  };
  for (const auto& c : cases) {
    ddmaster::compiled_dictionary d;
    std::string problem;
    EXPECT_FALSE(ddmaster::compile_dictionary(c.source, &d, &problem)) << c.source;
    EXPECT_EQ(problem, c.problem) << c.source;
  }
}

}  // namespace
