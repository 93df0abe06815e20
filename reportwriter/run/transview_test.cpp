/*
 * Checks the transaction view by putting a stored record into a file node's buffer, calling the
 * view and looking at three results: the return code, the rewritten buffer and the field values.
 * The fixture builds a one-file report model and keeps raw pointers to the fields, while the model
 * owns them. Balances are not cleared between records, so a test that loads several records sees
 * their running sum. The last two tests need no model: they check the amount decoding and the day
 * conversion directly.
 */
#include "reportwriter/run/transview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reportwriter/foundation/datetime.h"
#include "tests/support/golden.h"

namespace {

// Joins the magnitude and the sign, which the amount functions give separately, into one signed
// number that tests can compare and print.
long long Value(const amount& a) {
  const long long m = static_cast<long long>(amount_magnitude(a));
  return amount_is_negative(a) ? -m : m;
}

// Encodes a number as the record stores it: adding 2^31 inverts the top bit, and the low byte goes
// first. 321 becomes 0x80000141, so the bytes are 41 01 00 80. This is the reverse of
// biased_amount_from_record.
std::string Biased(long long v) {
  const std::uint32_t u = static_cast<std::uint32_t>(v + 2147483648LL);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

// A transaction view: a long-text field, the three running balances and a
// variant field, with positioned fields where the rebuilt layout puts its
// values.
class TransactionView : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = append_file_node(model_);
    file_->file_id = 1;
    file_->file_kind = 14;
    file_->record_length = 78;
    long_text_ = Add(10, 4, 1);
    long_text_->text_buffer_size = 80;
    // The text is as long as text_buffer_size says; a test that changes one has to change the
    // other with it.
    long_text_->text_value = std::make_shared<std::string>(80, ' ');
    // The balance fields differ only in their record number, 1 to 3, which lands at index 0 to 2
    // of balances_.
    for (int r = 1; r <= 3; ++r) balances_.push_back(Add(11, static_cast<std::int16_t>(r), 0));
    variant_ = Add(0, 3, 40);
    for (int position : {3, 16, 67, 71, 77, 79}) positioned_.push_back(Add(0, 0, position));
  }

  // The model takes ownership and the caller gets a raw pointer. It stays valid as more fields are
  // added, because the list holds pointers and not the fields themselves.
  field_node* Add(int type, std::int16_t record_number, int position) {
    auto f = std::make_unique<field_node>();
    f->owning_file = 1;
    f->data_type = static_cast<std::int16_t>(type);
    f->record_number = record_number;
    f->value_position = position;
    f->value_kind = type == 11 ? kValueNumber : kValueText;
    field_node* raw = f.get();
    model_.field_list.push_back(std::move(f));
    return raw;
  }

  // Puts a stored record (its type letter first) into the record buffer.
  void Load(const std::string& record) {
    // 0xEE is outside the printable range, so a leftover byte shows as a dot in the printed buffer
    // and fails a comparison with blanks.
    file_->record_buffer.assign(80, 0xEE);  // what an earlier record left
    file_->record_buffer[0] = static_cast<unsigned char>(record.size());
    file_->record_buffer[1] = 0;
    // Record byte i goes to buffer offset i + 2, so the type letter is at 2 and the last byte of a
    // 78-byte record at 79. Longer input is cut there.
    for (std::size_t i = 0; i < record.size() && i + 2 < 80; ++i) {
      file_->record_buffer[i + 2] = static_cast<unsigned char>(record[i]);
    }
  }

  std::string Buffer(int from, int to) const {
    return Printable(std::string(file_->record_buffer.begin(), file_->record_buffer.end()), from, to);
  }
  // Both ends count, and a range reaching past the bytes gives a shorter text. A NUL and a real
  // dot look the same in the result.
  static std::string Printable(const std::string& bytes, int from, int to) {
    std::string out;
    for (int i = from; i <= to && i < static_cast<int>(bytes.size()); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
      out += c >= 32 && c < 127 ? static_cast<char>(c) : '.';
    }
    return out;
  }

  rw_program program_;
  report_model model_;
  file_node* file_ = nullptr;
  field_node* long_text_ = nullptr;
  std::vector<field_node*> balances_;
  field_node* variant_ = nullptr;
  std::vector<field_node*> positioned_;
};

// Runs the fixture's records through one model and compares the whole report with a golden text,
// so the balances on each line include the records before it.
TEST_F(TransactionView, EveryTypeLetterOfAFixtureFile) {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) +
                       "/reportwriter/run/testdata/transactions/transactions.bin",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream out;
  int record = 0;
  // The fixture file holds a length byte followed directly by that many record bytes; the 0 byte
  // that belongs between them in the buffer is added by Load.
  for (int length; (length = in.get()) != EOF;) {
    std::string stored(static_cast<std::size_t>(length), '\0');
    ASSERT_TRUE(in.read(stored.data(), length));
    Load(stored);
    // Hidden again before each record, so a field printed as shown was made printable by this
    // record and not by an earlier one.
    for (field_node* f : positioned_) f->no_print = 1;
    const int result = transaction_record_view(program_, model_, *file_);
    out << "record " << ++record << " type " << stored[0] << " length " << length << ": "
        << (result == 1 ? "reported" : "skipped") << ", length byte "
        << static_cast<int>(file_->record_buffer[0]) << "\n";
    if (result == 1) {
      out << "  buffer 2-79 |" << Buffer(2, 79) << "|\n";
      out << "  long text   |" << Printable(*long_text_->text_value, 0, 59) << "| "
          << (long_text_->no_print ? "hidden" : "shown") << "\n";
      out << "  variant " << (variant_->no_print ? "hidden" : "shown") << ", positioned";
      for (field_node* f : positioned_) {
        out << " " << f->value_position << (f->no_print ? ":hidden" : ":shown");
      }
      out << "\n";
    }
    // Printed for skipped records too, since a record that only adds to the balances is not
    // reported and would otherwise leave no trace.
    out << "  balances";
    for (field_node* f : balances_) out << " " << Value(f->value);
    out << "\n";
  }
  suite_test::ExpectMatchesGolden("rwtransview/view.txt", out.str());
}

// The record is 40 bytes long but has the letter C, which would be rebuilt at 25 bytes. The length
// therefore decides before the letter does.
TEST_F(TransactionView, ALengthOtherThan78Or25IsReportedUnchanged) {
  const std::string record = "C" + std::string(39, 'x');
  Load(record);
  // The copy includes the filler after the record, so a write anywhere in the buffer would be
  // noticed.
  const std::vector<unsigned char> before = file_->record_buffer;
  EXPECT_EQ(transaction_record_view(program_, model_, *file_), 1);
  EXPECT_EQ(file_->record_buffer, before);
}

// The letter, a blank, 4 amount bytes and 19 fillers make 25 bytes. The amount starts at buffer
// offset 4 and is looked for at 67 afterwards; the decoder adds 2 to its argument, hence the 65
// below.
TEST_F(TransactionView, AShortCreditIsRebuiltUnderItsName) {
  Load("C " + Biased(321) + std::string(19, 'q'));
  EXPECT_EQ(transaction_record_view(program_, model_, *file_), 1);
  // The length byte was 25 and now gives the length of the rebuilt record.
  EXPECT_EQ(file_->record_buffer[0], 78);
  EXPECT_EQ(std::string(file_->record_buffer.begin() + 3, file_->record_buffer.begin() + 16),
            std::string("CREDIT\0      ", 13));
  // The amount moved to offset 67 is added to every accumulating balance.
  EXPECT_EQ(Value(biased_amount_from_record(*file_, 65)), 321);
  EXPECT_EQ(Value(balances_[2]->value), 321);
  // Nothing of what the buffer held before shows past the stored record.
  EXPECT_EQ(Buffer(27, 66), std::string(40, ' '));
}

TEST_F(TransactionView, BalanceRecordsAddByTheirLetterAndAreNotReported) {
  // 1 + 1 + 4 + 72 bytes make the 78 of a long record, with the amount at buffer offsets 4 to 7.
  Load("X" + std::string(1, ' ') + Biased(40) + std::string(72, ' '));
  EXPECT_EQ(transaction_record_view(program_, model_, *file_), -1);
  Load("P" + std::string(1, ' ') + Biased(-3) + std::string(72, ' '));
  EXPECT_EQ(transaction_record_view(program_, model_, *file_), -1);
  EXPECT_EQ(Value(balances_[0]->value), 40);   // X, Y, Z
  EXPECT_EQ(Value(balances_[1]->value), -3);   // P
  EXPECT_EQ(Value(balances_[2]->value), 37);   // every accumulating type
}

TEST_F(TransactionView, BalancesAreJudgedOnTheRecordsOwnValues) {
  // The selection takes amounts above 50, judged on the value the record
  // itself carries.
  long long extracted = 0;
  transaction_selection selection;
  // Offset 2 reads the amount at buffer offsets 4 to 7. Were the selection asked before this ran,
  // each record would be judged on the one before: 40 on 0, 64 on 40 and 30 on 64, leaving a
  // balance of 30 instead of 64.
  selection.extract_values = [&] { extracted = Value(biased_amount_from_record(*file_, 2)); };
  selection.selected = [&] { return extracted > 50; };
  for (long long v : {40, 64, 30}) {
    Load("X " + Biased(v) + std::string(72, ' '));
    EXPECT_EQ(transaction_record_view(program_, model_, *file_, selection), -1);
  }
  EXPECT_EQ(Value(balances_[0]->value), 64);
}

TEST_F(TransactionView, ABalanceKeepsItsTotalItemsValue) {
  auto item = std::make_unique<break_item>();
  auto total = std::make_unique<total_item>();
  total->field = balances_[0];
  // Taken before the item moves into the model, which owns it from then on.
  total_item* kept = total.get();
  item->totals.push_back(std::move(total));
  model_.break_item_list.push_back(std::move(item));
  Load("Y " + Biased(12) + std::string(72, ' '));
  transaction_record_view(program_, model_, *file_);
  // The size is asserted first because the comparison below reads 8 bytes.
  ASSERT_EQ(kept->value_buffer.size(), 8u);
  EXPECT_EQ(std::memcmp(kept->value_buffer.data(), balances_[0]->value.bytes, 8), 0);
}

TEST_F(TransactionView, CopiesStayInsideTheRecordAndTheTextBuffer) {
  // A long-text field smaller than the note, and record buffers shorter than
  // their length byte says.
  long_text_->text_buffer_size = 10;
  long_text_->text_value = std::make_shared<std::string>(10, ' ');
  Load("M" + std::string(77, 'n'));
  EXPECT_EQ(transaction_record_view(program_, model_, *file_), 1);
  EXPECT_EQ(*long_text_->text_value, std::string(10, 'n'));
  // One letter for each way of handling a record: long text, rebuilt layout, shown as it is, and
  // balances only. Each meets a 12-byte buffer whose length byte claims 78.
  for (char letter : {'M', 'A', 'N', 'X'}) {
    file_->record_buffer.assign(12, ' ');
    file_->record_buffer[0] = 78;
    file_->record_buffer[2] = static_cast<unsigned char>(letter);
    transaction_record_view(program_, model_, *file_);
    EXPECT_GE(file_->record_buffer.size(), 12u) << letter;
  }
}

TEST(BiasedAmount, TopBitInverted) {
  file_node f;
  // The amount bytes start at index 4. Read low byte first they are 0x80000064, and with the top
  // bit inverted 0x64, or 100. The second case, 0x7FFFFF9C, becomes 0xFFFFFF9C, or -100.
  f.record_buffer = {78, 0, 'N', ' ', 0x64, 0x00, 0x00, 0x80};
  EXPECT_EQ(Value(biased_amount_from_record(f, 2)), 100);
  f.record_buffer = {78, 0, 'N', ' ', 0x9C, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(Value(biased_amount_from_record(f, 2)), -100);
  // Offset 3 would need bytes 5 to 8, but the buffer ends at 7.
  EXPECT_EQ(Value(biased_amount_from_record(f, 3)), 0);  // past the buffer
}

// Day 59 tells the years apart: it is 1 March in 2023 and 29 February in 2024. The last day of
// each year is tested as well.
TEST(DayOfYear, LeapAware) {
  struct Case {
    int day_of_year, year, month, day;
  } cases[] = {
      {0, 2023, 1, 1},   {31, 2023, 2, 1},  {58, 2023, 2, 28}, {59, 2023, 3, 1},
      {364, 2023, 12, 31}, {59, 2024, 2, 29}, {60, 2024, 3, 1}, {365, 2024, 12, 31},
  };
  for (const Case& c : cases) {
    // day goes in as the day of the year and comes back as the day of the month; month is only a
    // result.
    int month = 0, day = c.day_of_year;
    day_of_year_to_date(month, day, c.year);
    EXPECT_EQ(month, c.month) << c.day_of_year << " of " << c.year;
    EXPECT_EQ(day, c.day) << c.day_of_year << " of " << c.year;
  }
}

}  // namespace
