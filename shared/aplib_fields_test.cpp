/*
 * Checks the field table, the record accessors, the number padding and the date keys against fixed
 * expected values. The fixture loads all six layouts into a fresh run-time block and table for
 * each test, so a test may overwrite entries or switch the table reader without affecting another.
 * Most record tests use slot 3 or slot 6, whose 39 fields fill the table to its last field number
 * and cover every type letter the codec treats differently. Expected errors are turned into
 * numbers by a small helper so they can be compared like other results.
 */
#include "shared/aplib_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace shared {
namespace {

// Run-time error number raised by `f`, or 0.
template <typename F>
int ErrorOf(F&& f) {
  // Only run-time errors are turned into a number. Any other exception passes through and fails
  // the test that called this.
  try {
    f();
  } catch (const runtime::ErrorTrap& trap) {
    return trap.number();
  }
  return 0;
}

// A program's start-up: all six layouts loaded in slot order.
class FieldTableTest : public ::testing::Test {
 protected:
  // The order is not essential, since each call writes only its own slot and restores the reader.
  void SetUp() override {
    DefineFieldsFile2(rt, table);
    DefineFieldsFile3(rt, table);
    DefineFieldsFile4(rt, table);
    DefineFieldsFile5(rt, table);
    DefineFieldsFile6(rt, table);
    DefineFieldsFile7(rt, table);
  }
  runtime::RunTimeShareBlock rt;
  FieldTable table;
};

TEST_F(FieldTableTest, EachSlotHoldsItsFileCountAndRecordLength) {
  struct Case {
    int slot, fields, length;
  };
  // These figures are written out by hand instead of being derived from the layout text, so a
  // changed length or a lost line in a layout shows up here.
  for (const Case c : {Case{2, 38, 218}, Case{3, 29, 277}, Case{4, 5, 91}, Case{5, 33, 295}, Case{6, 39, 237},
                       Case{7, 16, 75}}) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(table.at(c.slot, 0).start, c.fields);
    EXPECT_EQ(table.at(c.slot, 0).length, c.length);
    EXPECT_EQ(RecordLength(table, c.slot), c.length);
    // Fields follow each other without gaps and end at the record's end.
    const FieldEntry& last = table.at(c.slot, c.fields);
    // For slot 4 the last field starts at 6 + 3 * 25 + 1 = 82 and is 10 long, so it ends at 82 +
    // 10 - 1 = 91.
    EXPECT_EQ(last.start + last.length - 1, c.length);
    // The comparison starts at field 2 because the entry before field 1 is the summary, not a
    // field.
    for (int f = 2; f <= c.fields; ++f) {
      EXPECT_EQ(table.at(c.slot, f).start, table.at(c.slot, f - 1).start + table.at(c.slot, f - 1).length) << f;
    }
  }
}

TEST_F(FieldTableTest, VendorEntriesAfterStartUp) {
  struct Case {
    int field, start, length;
    char type;
  };
  // The starts are the running sums of the lengths before them. Field 8 follows 6 + 4 * 25 + 10 +
  // 14 = 130 characters and therefore starts at 131.
  for (const Case c : {Case{1, 1, 6, 'A'}, Case{2, 7, 25, 'A'}, Case{8, 131, 8, 'Q'}, Case{11, 155, 8, 'N'},
                       Case{12, 163, 2, 'D'}, Case{19, 207, 1, 'Y'}, Case{24, 246, 6, 'N'}, Case{28, 269, 8, 'Q'},
                       Case{29, 277, 1, 'C'}}) {
    SCOPED_TRACE(c.field);
    const FieldEntry& e = table.at(3, c.field);
    EXPECT_EQ(e.start, c.start);
    EXPECT_EQ(e.length, c.length);
    EXPECT_EQ(e.type, c.type);
  }
  // Field 30 is a legal subscript, so the lookup succeeds and shows an entry still at its default.
  EXPECT_EQ(table.at(3, 30).start, 0) << "nothing past the vendor's last field";
}

TEST_F(FieldTableTest, TransferFilesHaveFixedLengthsWhateverTheTableHolds) {
  // No layout is loaded for slot 8, so the 999 is planted to prove that the table is not
  // consulted.
  table.at(8, 0).length = 999;
  EXPECT_EQ(RecordLength(table, 8), 67);
  EXPECT_EQ(RecordLength(table, 10), 50);
}

TEST_F(FieldTableTest, DefiningFieldsKeepsTheProgramsOwnTableReadPosition) {
  static constexpr runtime::DataTable kOwn[] = {{"Own", "1,2,3\n"}};
  runtime::UseDataTables(rt, kOwn);
  EXPECT_EQ(runtime::ReadDataInteger(rt), 1);
  // Runs between two reads of the same line. Without the restore, the next read would continue in
  // the library's tables and not return 2.
  DefineFieldsFile4(rt, table);
  EXPECT_EQ(runtime::ReadDataInteger(rt), 2);
}

TEST_F(FieldTableTest, ReadsALayoutFromTheProgramsTable) {
  static constexpr runtime::DataTable kOwn[] = {{"Mine", "  4,C\n 10,A\n  0,0\n"}};
  runtime::UseDataTables(rt, kOwn);
  runtime::RestoreData(rt, "Mine");
  // Slot 1 has no layout of its own in the library, so the entries found there can only come from
  // this read.
  ReadFieldLayout(rt, table, 1);
  EXPECT_EQ(table.at(1, 0).start, 2);
  EXPECT_EQ(table.at(1, 0).length, 14);
  EXPECT_EQ(table.at(1, 2).start, 5);
  EXPECT_EQ(table.at(1, 2).type, 'A');
}

TEST_F(FieldTableTest, GetFieldCutsAndStopsAtTheRecordsEnd) {
  const std::string record = "V100  ACME";  // 10 characters of a vendor record
  // Field 1 takes characters 1-6. Field 2 starts at 7 and finds 4 of its 25 characters, and field
  // 3 would start at 32.
  EXPECT_EQ(GetField(table, 3, 1, record), "V100  ");
  EXPECT_EQ(GetField(table, 3, 2, record), "ACME") << "only the characters present";
  EXPECT_EQ(GetField(table, 3, 3, record), "") << "the record ends before the field";
}

TEST_F(FieldTableTest, SetFieldWritesAtMostTheFieldAndOnlyWhatIsGiven) {
  std::string record;
  InitRecord(table, 3, record);
  SetField(table, 3, 1, "ABCDEF", record);
  // Written over the six letters of the line before, so the three that remain show that a short
  // value is not padded.
  SetField(table, 3, 1, "XYZ", record);
  EXPECT_EQ(GetField(table, 3, 1, record), "XYZDEF") << "a short value changes its own characters only";
  // The value is longer than the 10-character field. The check of field 7 right after it would
  // catch any spill.
  SetField(table, 3, 6, "0123456789TOO LONG", record);
  EXPECT_EQ(GetField(table, 3, 6, record), "0123456789");
  EXPECT_EQ(GetField(table, 3, 7, record), std::string(14, ' ')) << "the next field is untouched";
  EXPECT_EQ(record.size(), 277u);
}

TEST_F(FieldTableTest, FieldsOutsideTheTableOrTheRecordAreErrors) {
  std::string record(10, ' ');
  // Field 2 covers characters 7-31, so part of the value would fit in this 10-character record.
  // The write is still refused as a whole.
  EXPECT_EQ(ErrorOf([&] { SetField(table, 3, 2, "ACME", record); }), runtime::error::kIllegalFunctionCall);
  EXPECT_EQ(record, std::string(10, ' ')) << "nothing written";
  // Field 30 is within the table's limits but not loaded, which is a different error from file 9
  // and field 40 below, which are outside them.
  EXPECT_EQ(ErrorOf([&] { GetField(table, 3, 30, record); }), runtime::error::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { GetField(table, 9, 1, record); }), runtime::error::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { GetField(table, 3, 40, record); }), runtime::error::kSubscriptOutOfRange);
}

TEST_F(FieldTableTest, NewInvoiceRecordByTypeLetter) {
  std::string record;
  InitRecord(table, 6, record);
  // Stops the test on a wrong length, since the field comparisons below mean little on a record
  // that is cut short.
  ASSERT_EQ(record.size(), 237u);
  struct Case {
    int field;
    std::string value;
  };
  // A new L field is four blanks, not the encoding of 0, whereas D and Q fields hold an encoded
  // zero.
  for (const Case& c : {Case{1, std::string(6, ' ')}, Case{3, runtime::MKI(0)}, Case{5, runtime::MKD(0.0)},
                        Case{9, "000000"}, Case{25, "0"}, Case{27, runtime::MKI(0)}, Case{29, "N"}, Case{32, "N"},
                        Case{33, "00000000"}, Case{36, "    "}, Case{38, " "}}) {
    EXPECT_EQ(GetField(table, 6, c.field, record), c.value) << "field " << c.field;
  }
}

TEST_F(FieldTableTest, UnpackSpreadsFieldsByTypeLetter) {
  std::string record;
  InitRecord(table, 6, record);
  const std::int16_t day = *runtime::DateFromText("03/15/26");
  SetField(table, 6, 1, "V100  ", record);
  SetField(table, 6, 3, runtime::MKI(day), record);
  SetField(table, 6, 5, runtime::MKD(1234.5), record);
  SetField(table, 6, 9, "012345", record);
  SetField(table, 6, 25, "7", record);
  SetField(table, 6, 29, "Y", record);
  SetField(table, 6, 36, runtime::MKL(4321), record);
  // 40 elements serve fields 1-39 plus the unused element 0. The fill values differ from what the
  // fields should produce, so an element that was wrongly written or wrongly skipped can be told
  // apart.
  std::vector<std::string> texts(40, "?");
  std::vector<double> numbers(40, -1);
  std::vector<std::int16_t> integers(40, -9);
  EXPECT_EQ(UnpackRecordFields(table, 6, record, texts, numbers, integers), 39);
  EXPECT_EQ(texts[1], "V100  ");
  EXPECT_EQ(integers[3], day);
  EXPECT_EQ(texts[3], "03/15/26");
  EXPECT_EQ(integers[27], 0);
  EXPECT_EQ(texts[27], "        ") << "day 0 is no date: an unselected invoice shows no selection date";
  EXPECT_EQ(numbers[5], 1234.5);
  EXPECT_EQ(numbers[9], 12345) << "six digits go to the numbers";
  EXPECT_EQ(integers[9], -9);
  EXPECT_EQ(integers[25], 7) << "one digit goes to the integers";
  EXPECT_EQ(integers[29], -1);
  EXPECT_EQ(integers[32], 0);
  EXPECT_EQ(numbers[36], 4321);
  EXPECT_EQ(texts[0], "?") << "element 0 is not a field";

  // One element too few. Field 39 is a text field, so the error comes only at the very last field.
  std::vector<std::string> short_texts(39);
  EXPECT_EQ(ErrorOf([&] { UnpackRecordFields(table, 6, record, short_texts, numbers, integers); }),
            runtime::error::kSubscriptOutOfRange);
}

TEST(NumberFields, ZeroPadKeepsTheLastDigits) {
  struct Case {
    int n, width;
    const char* text;
  };
  // Digits are lost from the left when the width is too small, and a minus sign counts as a
  // character, so -5 in width 4 gets its zeros in front of the sign.
  for (const Case c : {Case{7, 2, "07"}, Case{123, 2, "23"}, Case{-5, 4, "00-5"}, Case{0, 3, "000"},
                       Case{12345, 6, "012345"}}) {
    EXPECT_EQ(ZeroPad(static_cast<std::int16_t>(c.n), c.width), c.text) << c.n << " " << c.width;
  }
  EXPECT_EQ(ZeroPadNumber(12.5, 6), "0012.5");
  EXPECT_EQ(ZeroPadNumber(123456789.0, 8), "23456789");
}

TEST(RecordPositions, SwapSingleLongReadsTheSinglesBytesAsAPosition) {
  // An L field's 4 bytes read into a single and taken back as the position.
  for (std::int32_t position : {277, 554, 1 << 20, 0x7fff0000}) {
    // The first three positions are denormal singles and the last is a NaN pattern, so equality
    // holds only if the bytes travel unchanged in both directions.
    const float carried = runtime::CVS(runtime::MKL(position));
    EXPECT_EQ(SwapSingleLong(carried), position);
  }
}

TEST(DateKeys, SortAsYearMonthDay) {
  // The two dates lie on either side of a year's end. As "MM/DD/YY" text the December date would
  // sort last, but as keys "251231" comes before "260102".
  EXPECT_EQ(DateKey(runtime::MKI(*runtime::DateFromText("12/31/25"))), "251231");
  EXPECT_EQ(DateKey(runtime::MKI(*runtime::DateFromText("01/02/26"))), "260102");
  EXPECT_EQ(DateKey(runtime::MKI(runtime::kNoDate)), "      ");
}

// The keyed-file engine builds the same date keys when it rebuilds an index
// from the records: every day number gives the programs' key.
TEST(DateKeys, TheRebuildsDateKeysAreTheProgramsOwn) {
  // The counter is an int because a 16-bit one could not go past 32767 to end the loop.
  for (int d = -32768; d <= 32767; ++d) {
    const auto day = static_cast<std::int16_t>(d);
    // ASSERT stops at the first difference, which avoids tens of thousands of repeated failures.
    ASSERT_EQ(keyfile::DateKeyText(day), DateKey(runtime::MKI(day))) << d;
  }
}

}  // namespace
}  // namespace shared
