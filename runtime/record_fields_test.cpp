/*
 * Tests packing and unpacking through one layout with a field of each type letter and one sample
 * record of awkward values. The layout counts positions from 1 while SampleRecord fills by 0-based
 * offset, so the two must be changed together. Filler characters in the bytes that no field covers
 * reveal a stray write.
 */
#include "runtime/record_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/value_codec.h"

namespace runtime {
namespace {

// One field of every kind, with a gap between some so that the bytes no
// field covers show whether a pack strays.
constexpr RecordField kLayout[] = {
    {1, 6, 'A'},   {7, 3, 'C'},   {10, 2, 'I'},  {12, 1, 'Y'}, {13, 1, 'Y'}, {14, 2, 'D'},
    {16, 2, 'D'},  {18, 4, 'N'},  {22, 8, 'N'},  {30, 8, 'Q'}, {38, 8, 'Q'}, {46, 4, 'L'},
    {52, 4, 'L'},  // 50-51 belong to no field
};
// The last field ends at position 55, so five uncovered bytes follow it, besides the gap at 50-51.
constexpr std::size_t kRecordLength = 60;

std::string SampleRecord() {
  std::string r(kRecordLength, '#');
  r.replace(0, 6, "ACME01");
  // A byte above 127 and a trailing blank: text has to come back untouched, neither converted nor
  // trimmed.
  r.replace(6, 3, "x\xff ");
  r.replace(9, 2, "AB");
  r.replace(11, 2, "YN");
  r.replace(13, 2, MKI(*DateFromText("03/15/26")));
  r.replace(15, 2, MKI(0));
  r.replace(17, 4, "0042");
  r.replace(21, 8, "00123456");
  r.replace(29, 8, MKD(-1234.565));
  // The smallest positive double is lost by any conversion that rounds or flushes to zero, so it
  // shows that the bits are kept.
  r.replace(37, 8, MKD(std::numeric_limits<double>::denorm_min()));
  r.replace(45, 4, MKL(2147483647));
  r.replace(51, 4, MKL(-296));
  return r;
}

TEST(RecordFields, UnpackThenPackGivesBackEveryByte) {
  const std::string record = SampleRecord();
  const std::vector<FieldValue> values = RecordUnpack(kLayout, record);
  ASSERT_EQ(values.size(), std::size(kLayout));
  // Filled with the sample's own filler, so that the whole records can be compared, gaps included.
  std::string rebuilt(kRecordLength, '#');
  RecordPack(kLayout, values, rebuilt);
  EXPECT_EQ(rebuilt, record);

  // Into a record of other bytes: only the fields change.
  std::string other(kRecordLength, '.');
  RecordPack(kLayout, values, other);
  EXPECT_EQ(other.substr(49, 2), "..");
  EXPECT_EQ(other.substr(55), ".....");
  EXPECT_EQ(other.substr(0, 49), record.substr(0, 49));
}

TEST(RecordFields, ValuesByKind) {
  const std::vector<FieldValue> v = RecordUnpack(kLayout, SampleRecord());
  EXPECT_EQ(v[0].text, "ACME01");
  EXPECT_EQ(v[1].text, "x\xff ");
  EXPECT_EQ(v[3].integer, -1);
  EXPECT_EQ(v[4].integer, 0);
  EXPECT_EQ(v[5].text, "03/15/26");
  EXPECT_EQ(v[5].integer, *DateFromText("03/15/26"));
  EXPECT_EQ(v[6].text, std::string(8, ' ')) << "day 0 is the empty date";
  EXPECT_EQ(v[7].integer, 42);
  // Eight digits, so the value is in `number`, while the four-digit field before it is in
  // `integer`.
  EXPECT_EQ(v[8].number, 123456);
  EXPECT_EQ(v[9].number, -1234.565);
  EXPECT_EQ(v[11].number, 2147483647);
  EXPECT_EQ(v[12].number, -296);
}

TEST(RecordFields, NewFieldsAndShortValues) {
  std::string fresh;
  // The fields are joined without gaps. The layout has none before position 50, so up to there the
  // offsets match those in a record.
  for (const RecordField& f : kLayout) fresh += NewFieldBytes(f);
  EXPECT_EQ(fresh.substr(0, 11), std::string(11, ' '));
  EXPECT_EQ(fresh.substr(11, 2), "NN");
  EXPECT_EQ(fresh.substr(13, 2), MKI(0));
  EXPECT_EQ(fresh.substr(17, 4), "0000");
  EXPECT_EQ(fresh.substr(29, 8), MKD(0.0));
  // Text is blank-padded or cut to its field; a yes is "Y" whatever its value.
  EXPECT_EQ(EncodeField({1, 6, 'A'}, FieldValue{"AB", 0, 0}), "AB    ");
  EXPECT_EQ(EncodeField({1, 3, 'A'}, FieldValue{"ABCDE", 0, 0}), "ABC");
  EXPECT_EQ(EncodeField({1, 1, 'Y'}, FieldValue{"", 0, 5}), "Y");
}

TEST(RecordFields, AFieldOutsideTheRecordIsRefusedAndNothingIsWritten) {
  const std::vector<FieldValue> values = RecordUnpack(kLayout, SampleRecord());
  // The first ten fields would fit in 40 bytes and the eleventh, at 38-45, would not. Unchanged
  // dots therefore prove that all places are checked before the first write.
  std::string short_record(40, '.');
  EXPECT_THROW(RecordPack(kLayout, values, short_record), ErrorTrap);
  EXPECT_EQ(short_record, std::string(40, '.'));
  EXPECT_THROW(RecordUnpack(kLayout, short_record), ErrorTrap);
  std::string record = SampleRecord();
  // Three values for thirteen fields: the count is refused before any field is touched.
  EXPECT_THROW(RecordPack(kLayout, std::span(values).first(3), record), ErrorTrap);
  EXPECT_EQ(record, SampleRecord());
}

}  // namespace
}  // namespace runtime
