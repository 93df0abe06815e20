/*
 * Checks the table reader through its public calls, with two realistic layout tables for the
 * normal path and small made-up tables for item syntax and errors. Every test builds its own share
 * block and registers its tables first, so no read position leaks from one test to another. Inside
 * a test the order of the reads matters, because each one moves the position that the next starts
 * from.
 */
#include "runtime/data_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/share_block.h"

namespace runtime {
namespace {

// The vendor file's layout table, as the programs keep it: 6A, 25A x4, 10A,
// 14A, 8Q x3, 8N, 2D, 8Q, 2D, 8Q x4, 1Y, 1C x2, 11C, 25A, 6N, 8Q x2, 1Y, 8Q, 1C.
constexpr std::string_view kVendorLayout =
    "  6,A\n 25,A\n 25,A\n 25,A\n 25,A\n 10,A\n 14,A\n  8,Q\n  8,Q\n  8,Q\n  8,N\n  2,D\n  8,Q\n  2,D\n"
    "  8,Q\n  8,Q\n  8,Q\n  8,Q\n  1,Y\n  1,C\n  1,C\n 11,C\n 25,A\n  6,N\n  8,Q\n  8,Q\n  1,Y\n  8,Q\n"
    "  1,C\n  0,0\n";
constexpr std::string_view kAddressLayout = "  6,A\n 25,A\n 25,A\n 25,A\n 10,A\n  0,0\n";

// The order counts: reading past the vendor table has to arrive at the address table.
const std::array<DataTable, 2> kTables{{{"VENDLAYOUT", kVendorLayout}, {"ADDRLAYOUT", kAddressLayout}}};

struct Field {
  int start;
  int length;
  char type;
};

// Gives 0 when nothing is thrown, so a call that wrongly succeeds differs from every error number
// expected here.
int ErrorOf(auto call) {
  try {
    call();
  } catch (const ErrorTrap& e) {
    return e.number();
  }
  return 0;
}

TEST(DataTablesTest, ALayoutTableReadsAsItsFields) {
  RunTimeShareBlock rt;
  UseDataTables(rt, kTables);
  RestoreData(rt, "VENDLAYOUT");
  // The field-layout reader's loop: pairs until a length of 0.
  std::vector<Field> fields;
  int position = 1;
  // The loop stops after the first 0 of the closing "0,0" pair, which leaves the second 0 for the
  // last check of this test.
  for (std::int16_t length = ReadDataInteger(rt); length > 0; length = ReadDataInteger(rt)) {
    const std::string type = ReadDataString(rt);
    fields.push_back({position, length, type[0]});
    position += length;
  }
  ASSERT_EQ(fields.size(), 29u);
  // Positions count from 1, so after the loop the position is one past the record's end, 278 for
  // 277 bytes.
  EXPECT_EQ(position - 1, 277);
  EXPECT_EQ(fields[28].start, 277);
  EXPECT_EQ(fields[28].length, 1);
  EXPECT_EQ(fields[28].type, 'C');
  EXPECT_EQ(fields[11].start, 163);  // the first date field
  EXPECT_EQ(fields[11].type, 'D');
  EXPECT_EQ(ReadDataString(rt), "0") << "the terminating pair's second item";
}

TEST(DataTablesTest, ReadingGoesOnIntoTheNextTableAndRestoreGoesBack) {
  RunTimeShareBlock rt;
  UseDataTables(rt, kTables);
  RestoreData(rt, "VENDLAYOUT");
  // The table has 29 field pairs and the closing pair, 30 times 2 items.
  for (int i = 0; i < 60; ++i) ReadDataString(rt);  // the whole vendor table
  EXPECT_EQ(ReadDataInteger(rt), 6);
  EXPECT_EQ(ReadDataString(rt), "A");
  RestoreData(rt, "ADDRLAYOUT");
  EXPECT_EQ(ReadDataInteger(rt), 6);
  RestoreData(rt, "VENDLAYOUT");
  EXPECT_EQ(ReadDataInteger(rt), 6);
  EXPECT_EQ(ReadDataString(rt), "A");
  EXPECT_EQ(ReadDataInteger(rt), 25);
}

TEST(DataTablesTest, ItemsBlanksQuotesAndEmptyItems) {
  // The run of line ends and blanks after the quoted item adds nothing; the next item is the empty
  // one in front of ",7".
  const std::array<DataTable, 1> tables{{{"WORDS", "ONE, two words ,\"  padded, with comma \"\r\n\n  \n,7,\n 12\n"}}};
  RunTimeShareBlock rt;
  UseDataTables(rt, tables);
  EXPECT_EQ(ReadDataString(rt), "ONE");
  EXPECT_EQ(ReadDataString(rt), "two words");
  EXPECT_EQ(ReadDataString(rt), "  padded, with comma ");
  EXPECT_EQ(ReadDataString(rt), "") << "nothing before the first comma";
  EXPECT_EQ(ReadDataInteger(rt), 7);
  EXPECT_EQ(ReadDataInteger(rt), 0) << "the empty item after the last comma";
  EXPECT_EQ(ReadDataInteger(rt), 12);
}

TEST(DataTablesTest, BadReadsAreRunTimeErrors) {
  const std::array<DataTable, 1> tables{{{"T", "A,40000,-32768,1.5\n"}}};
  RunTimeShareBlock rt;
  UseDataTables(rt, tables);
  EXPECT_EQ(ErrorOf([&] { ReadDataInteger(rt); }), error::kSyntaxError);
  // The rejected "A" was consumed by the read before, so this one meets 40000, which is a number
  // but does not fit 16 bits.
  EXPECT_EQ(ErrorOf([&] { ReadDataInteger(rt); }), error::kOverflow);
  EXPECT_EQ(ReadDataInteger(rt), -32768);
  EXPECT_EQ(ReadDataInteger(rt), 2) << "1.5 rounds to the even 2";
  EXPECT_EQ(ErrorOf([&] { ReadDataString(rt); }), error::kOutOfData);
  EXPECT_EQ(ErrorOf([&] { RestoreData(rt, "NOSUCHLABEL"); }), error::kIllegalFunctionCall);

  RunTimeShareBlock none;
  EXPECT_EQ(ErrorOf([&] { ReadDataInteger(none); }), error::kOutOfData);
}

}  // namespace
}  // namespace runtime
