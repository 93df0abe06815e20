// The worksheet reader on hand-assembled worksheets (testdata/worksheets),
// checked against how Gnumeric's importer reads the same files.
#include "reportwriter/run/worksheetsource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reportwriter/run/extract.h"
#include "reportwriter/run/fieldlocate.h"

namespace {

// A missing fixture fails the test by name but still returns, with an empty string. Binary mode
// keeps the bytes from being translated.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/reportwriter/run/testdata/worksheets/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads from a string in place of a file. The function holds its own copy of the bytes, so a
// temporary such as a cut-off substring may be passed.
worksheet_reader MemoryReader(const std::string& bytes) {
  worksheet_reader r;
  r.read_at = [bytes](std::int64_t position, void* buffer, int count) {
    // A position at or past the end gives 0, the reader's sign for the end of the file; a request
    // crossing the end gets the bytes that are left.
    if (position < 0 || position >= static_cast<std::int64_t>(bytes.size())) return 0;
    const int n = std::min<int>(count, static_cast<int>(bytes.size() - position));
    std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
    return n;
  };
  return r;
}

// Starts with one empty cell, so "a,,b" gives three cells and a trailing comma gives an empty last
// one. Quotes have no special meaning here.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

long long Value(const amount& a) {
  const long long m = static_cast<long long>(amount_magnitude(a));
  return amount_is_negative(a) ? -m : m;
}

// A view of one worksheet file with a text field in column A and number
// fields (2 places) in columns B to D.
class Worksheet : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = append_file_node(model_);
    file_->file_id = 1;
    file_->file_kind = 4;
    file_->record_present = 1;
    for (int column = 1; column <= 4; ++column) {
      auto f = std::make_unique<field_node>();
      f->owning_file = 1;
      // Index i of fields_ is the field at position i + 1, so fields_[0] is column A.
      f->value_position = column;
      f->value_kind = column == 1 ? kValueText : kValueNumber;
      f->decimal_places = column == 1 ? 0 : 2;
      f->length = 10;
      f->display_width = 10;
      fields_.push_back(f.get());
      model_.field_list.push_back(std::move(f));
    }
  }

  // The row just read as the texts Gnumeric's CSV shows for it.
  std::vector<std::string> Row() {
    // Reading a row only stores the cells' raw bytes in the fields; the values used below exist
    // after this call.
    extract_record_values(program_, model_);
    std::vector<std::string> out;
    std::string name;
    field_value_text(program_, model_, *fields_[0], name);
    // For a blank text nothing is found, npos + 1 wraps to 0 and the whole text is erased, as an
    // empty CSV cell would read.
    name.erase(name.find_last_not_of(' ') + 1);
    out.push_back(name);
    // Numbers are written as whole hundredths, the form Expected gives them.
    for (int i = 1; i < 4; ++i) out.push_back(std::to_string(Value(fields_[i]->value)));
    return out;
  }

  // The rows of a worksheet after its heading row.
  std::vector<std::vector<std::string>> ReadAll(const std::string& bytes) {
    // A new reader for each call, so the cell index starts empty and the heading is the first row
    // passed over.
    worksheet_reader r = MemoryReader(bytes);
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(skip_worksheet_row(r), 1);
    while (read_worksheet_row(model_, *file_, r) == 1) {
      rows.push_back(Row());
      // Stops a reader that does not come to an end, so the test fails on the comparison instead
      // of hanging.
      if (rows.size() > 100) break;
    }
    return rows;
  }

  // Gnumeric's reading of the same file, numbers scaled to 2 places and
  // text cells in number columns as 0.
  std::vector<std::vector<std::string>> Expected(const std::string& csv_name) {
    std::istringstream in(Fixture(csv_name));
    std::string line;
    std::getline(in, line);  // headings
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
      std::vector<std::string> cells = SplitCsv(line);
      // A line with fewer cells is filled up with empty ones, so the loop below can index four.
      cells.resize(4);
      std::vector<std::string> row = {cells[0]};
      for (int i = 1; i < 4; ++i) {
        char* end = nullptr;
        const double v = std::strtod(cells[i].c_str(), &end);
        // The whole cell must be a number: "12abc" stops early and counts as 0. An empty cell
        // stops at its end too, hence the separate test.
        const bool number = !cells[i].empty() && end != nullptr && *end == '\0';
        // Rounded because the product may fall just short: 0.29 * 100 is slightly below 29 and
        // would be cut to 28.
        row.push_back(std::to_string(number ? std::llround(v * 100) : 0));
      }
      rows.push_back(row);
    }
    return rows;
  }

  rw_program program_;
  report_model model_;
  file_node* file_ = nullptr;
  std::vector<field_node*> fields_;
};

TEST_F(Worksheet, RowMajorFileReadsAsGnumericReadsIt) {
  const auto rows = ReadAll(Fixture("rowmajor.wk1"));
  EXPECT_EQ(rows, Expected("gnumeric-rowmajor.csv"));
  // Asserted, since the next check indexes the first row.
  ASSERT_EQ(rows.size(), 3u);
  // An INTEGER cell carries no places of its own: 12 is 12.00.
  EXPECT_EQ(rows[0][1], "1200");
}

// The cells of one row are scattered over such a file, so the rows match only if the index gathers
// them before the first one is delivered.
TEST_F(Worksheet, ColumnMajorFileGivesOneRecordPerRow) {
  EXPECT_EQ(ReadAll(Fixture("colmajor.wk1")), Expected("gnumeric-colmajor.csv"));
}

TEST_F(Worksheet, AFieldWithoutACellInTheRowHasNoValue) {
  worksheet_reader r = MemoryReader(Fixture("rowmajor.wk1"));
  ASSERT_EQ(skip_worksheet_row(r), 1);
  ASSERT_EQ(read_worksheet_row(model_, *file_, r), 1);
  ASSERT_EQ(read_worksheet_row(model_, *file_, r), 1);
  // Column B has an INTEGER in the row before, so the 0 expected after the next read shows that
  // the field was cleared and not merely unused.
  EXPECT_EQ(fields_[1]->data_type, 2);
  ASSERT_EQ(read_worksheet_row(model_, *file_, r), 1);
  // Row 3 has no cell in column B, and a label in the number column C.
  EXPECT_EQ(fields_[1]->data_type, 0);
  EXPECT_FALSE(fields_[1]->text_value);
  // A label also has data type 0; what matters is that its text counts as 0 in a number field.
  EXPECT_EQ(fields_[2]->data_type, 0);
  extract_record_values(program_, model_);
  EXPECT_EQ(Value(fields_[1]->value), 0);
  EXPECT_EQ(Value(fields_[2]->value), 0);
  std::string text;
  EXPECT_EQ(field_value_text(program_, model_, *fields_[1], text), 0);
  EXPECT_EQ(text, std::string(10, ' '));
  EXPECT_EQ(read_worksheet_row(model_, *file_, r), -1);
}

TEST_F(Worksheet, CellBytesOfFEDoNotEndTheFile) {
  worksheet_reader r = MemoryReader(Fixture("markers.wk1"));
  // No row is skipped first, as this fixture's first row is itself under test. The expected text
  // is given with its length because it holds a NUL.
  ASSERT_EQ(read_worksheet_row(model_, *file_, r), 1);
  EXPECT_EQ(*fields_[0]->text_value, std::string("\xFE\xFE\xFE\0", 4));
  ASSERT_EQ(read_worksheet_row(model_, *file_, r), 1);
  EXPECT_EQ(Row(), (std::vector<std::string>{"after", "500", "0", "0"}));
  EXPECT_EQ(read_worksheet_row(model_, *file_, r), -1);
}

TEST_F(Worksheet, ALinkedChildGetsTheColumnAsItsKey) {
  file_node* child = append_file_node(model_);
  child->file_id = 2;
  child->parent = file_;
  child->links.emplace_back();
  // The link names column A by its position, counted from 1 like a field's.
  child->links.front().parent_position = 1;
  // The size set here is the limit for the key; the reader does not enlarge the buffer.
  child->key_buffer.assign(4, 0);
  worksheet_reader r = MemoryReader(Fixture("rowmajor.wk1"));
  ASSERT_EQ(skip_worksheet_row(r), 1);
  ASSERT_EQ(read_worksheet_row(model_, *file_, r), 1);
  // "Bolts" without its NUL, cut to the key buffer's 4 bytes.
  EXPECT_EQ(child->key_buffer_length, 4);
  EXPECT_EQ(std::string(child->key_buffer.begin(), child->key_buffer.end()), "Bolt");
}

TEST(WorksheetBufferedRead, DeliversEveryByteAcrossRefills) {
  std::string bytes;
  // Every seventh byte is 0xFE, the value that also fills unused buffer space, so the end cannot
  // be told from the bytes themselves.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i % 7 == 0 ? 0xFE : i % 251);
  worksheet_reader r = MemoryReader(bytes);
  std::string got;
  // 37 does not divide 1024, so requests cross the end of the buffer: the 28th starts at 999 and
  // needs bytes up to 1035.
  unsigned char chunk[37];
  for (int n; (n = worksheet_buffered_read(r, chunk, sizeof chunk)) > 0;) {
    got.append(reinterpret_cast<char*>(chunk), static_cast<std::size_t>(n));
    // Bounds the loop should the reader go on delivering bytes past the 3000 there are.
    ASSERT_LT(got.size(), 4000u);
  }
  EXPECT_EQ(got, bytes);
}

TEST(WorksheetRecords, DamagedFilesEndTheReadingCleanly) {
  const std::string whole = Fixture("rowmajor.wk1");
  report_model m;
  file_node* f = append_file_node(m);
  f->file_id = 1;
  f->file_kind = 4;
  auto field = std::make_unique<field_node>();
  field->owning_file = 1;
  field->value_position = 1;
  m.field_list.push_back(std::move(field));
  // Cut anywhere, or a cell's length claiming less than its kind needs.
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    worksheet_reader r = MemoryReader(whole.substr(0, cut));
    int rows = 0;
    while (read_worksheet_row(m, *f, r) == 1) ASSERT_LT(++rows, 10) << cut;
  }
  // Opcode 14 with 6 data bytes: 5 come before the value, which leaves 1 of the 8 a NUMBER has.
  std::string short_number("\x0E\x00\x06\x00\x82\x01\x00\x01\x00\x40", 10);
  worksheet_reader r = MemoryReader(short_number);
  // A NUMBER cell of one byte of value: read, and its value cut to that byte.
  ASSERT_EQ(read_worksheet_row(m, *f, r), 1);
  EXPECT_EQ(read_worksheet_row(m, *f, r), -1);
  // Opcode 15 with 5 data bytes: enough for the row number, so the cell is indexed and makes a
  // row, but the text would start at byte 6 and its size becomes 0.
  std::string short_label("\x0F\x00\x05\x00\xFF\x00\x00\x01\x00", 9);
  worksheet_reader l = MemoryReader(short_label);
  ASSERT_EQ(read_worksheet_row(m, *f, l), 1);
  EXPECT_EQ(m.field_list[0]->text_buffer_size, 0);
}

TEST(WorksheetCellSize, ByOpcode) {
  int size, type, offset;
  worksheet_cell_size(kWorksheetLabel, 9, &size, &type, &offset);
  EXPECT_EQ(size, 3);  // two characters and the NUL
  EXPECT_EQ(type, 0);
  EXPECT_EQ(offset, 6);
  worksheet_cell_size(kWorksheetInteger, 7, &size, &type, &offset);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(type, 2);
  // A formula record goes on after its value; only the 8 bytes of the result count.
  worksheet_cell_size(kWorksheetFormula, 25, &size, &type, &offset);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(type, 5);
  // 9 data bytes less the 5 before the value leave 4.
  worksheet_cell_size(kWorksheetNumber, 9, &size, &type, &offset);
  EXPECT_EQ(size, 4);  // only what the record holds
}

}  // namespace
