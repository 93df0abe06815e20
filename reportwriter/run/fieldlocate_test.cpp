/*
 * Checks where field values are found and how they read as text, as amounts and as saved values.
 * The fixture holds one file with id 1; Record fills its read buffer, Field adds a field of that
 * file to the model, and Text sends the field through field_value_text. The numeric cases go
 * through extract_number, so they also cover the zero given for values that cannot be read whole.
 * Cases change the file's kind, parts and flags step by step, so the order of the statements
 * inside a test matters.
 */
#include "reportwriter/run/fieldlocate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reportwriter/foundation/mainloop_test_support.h"
#include "reportwriter/run/extract.h"

namespace {

long long Value(const amount& a) {
  const long long m = static_cast<long long>(amount_magnitude(a));
  return amount_is_negative(a) ? -m : m;
}

TEST(DigitWidths, TheSmallestBytesThatHoldEveryNumberOfThatManyDigits) {
  for (int digits = 1; digits <= 18; ++digits) {
    unsigned long long largest = 1;
    for (int i = 0; i < digits; ++i) largest *= 10;
    largest -= 1;
    // The width is worked out anew by shifting instead of being copied from the tables: 999 >> 8
    // is 3, so 3 digits need a second byte. The limit of 8 keeps the shift below 64 bits, where it
    // would be undefined.
    int unsigned_bytes = 1;
    while (unsigned_bytes < 8 && largest >> (8 * unsigned_bytes) != 0) ++unsigned_bytes;
    // One bit less per width, for the sign: 9,999,999 >> 23 is 1, so 7 digits move on from 3 bytes
    // to 4.
    int signed_bytes = 1;
    while (signed_bytes < 8 && largest >> (8 * signed_bytes - 1) != 0) ++signed_bytes;
    EXPECT_EQ(unsigned_digit_width(digits), unsigned_bytes) << digits;
    EXPECT_EQ(signed_digit_width(digits), signed_bytes) << digits;
  }
  EXPECT_EQ(unsigned_digit_width(0), 0);
  EXPECT_EQ(signed_digit_width(19), 0);
  field_node packed;
  packed.data_type = 8;
  packed.length = 5;
  EXPECT_EQ(field_type_width(packed), 3);
  packed.length = 6;
  EXPECT_EQ(field_type_width(packed), 4);
}

// One data file (id 1) whose record buffer the tests fill, and its fields.
class FieldLocation : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    file_ = append_file_node(model_);
    file_->file_id = 1;
    file_->file_kind = 25;
    // Without a record present, extract_number would give 0 whatever the buffer holds.
    file_->record_present = 1;
  }

  // Length and buffer are set together because the delimited kinds take the line's length from
  // record_length. The composed buffer is left as it is, and while it is empty the read buffer
  // serves.
  void Record(const std::string& bytes) {
    file_->record_length = static_cast<std::int16_t>(bytes.size());
    file_->record_buffer.assign(bytes.begin(), bytes.end());
  }

  field_node& Field(int type, int position, int length, int kind = kValueText) {
    auto f = std::make_unique<field_node>();
    f->owning_file = 1;
    f->data_type = static_cast<std::int16_t>(type);
    f->value_position = position;
    f->length = static_cast<std::int16_t>(length);
    f->value_kind = static_cast<std::int16_t>(kind);
    // The list holds pointers, so a reference returned earlier stays good when more fields are
    // added.
    model_.field_list.push_back(std::move(f));
    return *model_.field_list.back();
  }

  std::string Text(const field_node& f) {
    std::string out;
    field_value_text(p_, model_, f, out);
    return out;
  }

  report_model model_;
  file_node* file_ = nullptr;
};

TEST_F(FieldLocation, TextHexAndDelimitedNumbers) {
  // The length is given because the bytes contain a NUL, at which a plain literal would end.
  Record(std::string("AB\0CD\x1F\xA0xyz", 10));
  EXPECT_EQ(Text(Field(0, 1, 5)), "AB   ");
  EXPECT_EQ(Text(Field(20, 6, 4)), "1FA0");
  file_->file_kind = 1;
  file_->kind_parameters[0] = ',';
  Record("ACME,42,\"Smith, J\"");
  EXPECT_EQ(Text(Field(16, 2, 6)), "000042");
  // The comma inside the quotes does not split the field and the quotes are not part of the value.
  // Its 8 characters are filled up to 10 with blanks.
  EXPECT_EQ(Text(Field(0, 3, 10)), "Smith, J  ");
  EXPECT_EQ(Text(Field(0, 1, 3)), "ACM");
  // A field the line does not have reads as blanks.
  EXPECT_EQ(Text(Field(0, 7, 4)), "    ");
}

TEST_F(FieldLocation, OccurrencesWithinTheirCount) {
  Record("aaaaabbbbbcccccdddddeeeee");
  field_node& f = Field(0, 1, 5);
  f.occurrences = 4;
  f.element_size = 5;
  f.occurrence_index = 3;
  EXPECT_EQ(Text(f), "ccccc");  // 10 bytes after the first occurrence
  f.occurrence_index = 0;       // named without an occurrence: the first
  EXPECT_EQ(Text(f), "aaaaa");
  // Occurrence 5 would still lie inside the 25 bytes, so its blank result shows that the count of
  // 4 decides, not the buffer.
  for (int out_of_range : {-1, 5, 40}) {
    f.occurrence_index = static_cast<std::int16_t>(out_of_range);
    EXPECT_EQ(Text(f), "     ") << out_of_range;
  }
  // Two dimensions: 2 x 2 elements of 5 bytes; [2][1] is the third.
  f.occurrences = 2;
  f.second_count = 2;
  f.occurrence_index = 2;
  f.second_occurrence_index = 1;
  EXPECT_EQ(Text(f), "ccccc");
  f.second_occurrence_index = 3;
  EXPECT_EQ(Text(f), "     ");
}

TEST_F(FieldLocation, ValuesPastTheRecordReadAsBlankOrZero) {
  Record("12345678");
  EXPECT_EQ(Text(Field(0, 7, 5)), "78   ");  // cut at the record's end
  EXPECT_EQ(Text(Field(0, 30, 5)), "     ");
  field_node& number = Field(1, 30, 5, kValueNumber);
  // Starting from 99 shows that a field without bytes is set to 0 and not merely left alone.
  number.value = make_amount(false, 99);
  extract_number(p_, model_, number);
  EXPECT_EQ(Value(number.value), 0);
  field_node& wide = Field(5, 5, 8, kValueNumber);  // a double reaching past the end
  extract_number(p_, model_, wide);
  EXPECT_EQ(Value(wide.value), 0);
  field_node& fine = Field(1, 1, 4, kValueNumber);
  extract_number(p_, model_, fine);
  EXPECT_EQ(Value(fine.value), 1234);
  // A blank child (no record present) gives 0.
  file_->record_present = 0;
  extract_number(p_, model_, fine);
  EXPECT_EQ(Value(fine.value), 0);
}

TEST_F(FieldLocation, RecordPartsMoveTheFieldOn) {
  Record("HEADER....DETAIL0042");
  file_->composed_buffer = file_->record_buffer;
  file_->records.resize(2);
  file_->records[0].record_number = 1;
  file_->records[0].offset = 0;
  file_->records[0].present = 1;
  file_->records[1].record_number = 2;
  file_->records[1].offset = 10;
  // Position 7 in the part at offset 10 is byte 10 + 6 = 16, where "0042" begins.
  field_node& detail = Field(1, 7, 4, kValueNumber);
  detail.record_number = 2;
  extract_number(p_, model_, detail);
  EXPECT_EQ(Value(detail.value), 0);  // its record part is not present
  file_->records[1].present = 1;
  extract_number(p_, model_, detail);
  EXPECT_EQ(Value(detail.value), 42);
  // The default part serves a field without a record number.
  file_->work_area_size = 20;
  // With the default part at offset 10, position 1 reads "DETAIL" and not "HEADER".
  file_->records[1].flag2 = 1;
  EXPECT_EQ(Text(Field(0, 1, 6)), "DETAIL");
  // A record number the file has no part for ends the run.
  field_node& stray = Field(0, 1, 4);
  stray.record_number = 7;
  // The lookup ends the run, so the call is made inside a function whose exit code is caught; that
  // code is formed from the record number 7.
  EXPECT_EQ(ExitCodeOf([&] { Text(stray); }), internal_error_exit_code(7));
}

TEST_F(FieldLocation, SortRecordPathAndOwnValues) {
  Record("record");
  file_->data_path = "C:\\HTA\\DATA\\APVEND.D01";
  field_node& path = Field(23, 1, 6);
  EXPECT_EQ(Text(path), "C:\\HTA");
  path.start_character = 1;  // the file-name part only
  EXPECT_EQ(Text(path), "APVEND");
  // Length-byte text of kind 20.
  file_->file_kind = 20;
  // The literal is split after the length byte, as a hexadecimal escape would otherwise take in
  // the letters a to f.
  Record(std::string("\x03" "abcdef", 7));
  EXPECT_EQ(Text(Field(0, 1, 6)), "abc   ");
  // Values from the run's sort record.
  model_.complex_view_flag = 1;
  model_.sorted_file_valid = 1;
  model_.sort_record.assign({'x', 'x', 's', 'o', 'r', 't'});
  field_node& sorted = Field(0, 1, 4);
  // Counted from 0: offset 2 skips the two x bytes.
  sorted.sort_offset = 2;
  EXPECT_EQ(Text(sorted), "sort");
  sorted.sort_offset = 5;
  EXPECT_EQ(Text(sorted), "t   ");
}

TEST_F(FieldLocation, SavedValuesCompareWithoutCase) {
  Record("Smith     ");
  field_node& name = Field(0, 1, 10);
  std::string saved;
  save_field_value(p_, model_, name, saved);
  // The trailing blanks are not saved, so the comparisons below run over 5 characters, or 6 with
  // the terminator.
  EXPECT_EQ(saved, "Smith");
  Record("SMITH     ");
  EXPECT_EQ(compare_with_saved_value(p_, model_, name, saved, true), 0);
  Record("SMITHSON  ");
  EXPECT_EQ(compare_with_saved_value(p_, model_, name, saved, false), 0);
  EXPECT_EQ(compare_with_saved_value(p_, model_, name, saved, true), 1);
  Record("Smit      ");
  // The shorter "Smit" is filled with NUL, which sorts below the saved h.
  EXPECT_EQ(compare_with_saved_value(p_, model_, name, saved, true), -1);
  field_node& number = Field(1, 1, 4, kValueNumber);
  number.value = make_amount(false, 5);
  save_field_value(p_, model_, number, saved);
  // The value becomes -2 and is compared with the saved 5 as an amount, not as text.
  number.value = make_amount(true, 2);
  EXPECT_EQ(compare_with_saved_value(p_, model_, number, saved, false), -1);
}

}  // namespace
