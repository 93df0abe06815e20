#include "reportwriter/run/linewriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/mainloop_test_support.h"

namespace {

// A printer that keeps what it took and answers each call from a script of
// statuses (1 once the script is used up).
struct ScriptedPrinter {
  std::string took;
  std::deque<int> statuses;
  int calls = 0;

  int Next() {
    ++calls;
    if (calls > 1000) throw script_used_up("the printer was retried a thousand times");
    if (statuses.empty()) return 1;
    const int s = statuses.front();
    statuses.pop_front();
    return s;
  }
  printer_port Port() {
    return {[this](char c) {
              const int s = Next();
              if (s == 1) took += c;
              return s;
            },
            [this](const char* text) {
              const int s = Next();
              if (s == 1) took += text;
              return s;
            }};
  }
};

class LineWriter : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    state_.printer = printer_.Port();
    state_.page_length = 7;
    model_.output_destination = kOutputPrinter;
  }

  // The line buffer of a report of `width` characters holding text.
  void Line(const std::string& text, int width = 20) {
    model_.output_line.assign(static_cast<std::size_t>(width) + 1, ' ');
    model_.output_line.replace(0, text.size(), text);
  }

  // Diverts the printed output to a new file of the scratch tree.
  void DivertToFile(int mode = kOpenWrite | kOpenCreate) {
    model_.print_to_file = true;
    model_.print_file_handle = Open("C:\\HTA\\REPORT.PRN", mode);
  }
  std::string Diverted() {
    file_close(dos_, model_.print_file_handle);
    model_.print_file_handle = 0;
    return Read("c/HTA/REPORT.PRN");
  }

  int Device(int control) { return write_line_to_device(p_, model_, state_, control); }

  ScriptedPrinter printer_;
  output_line_state state_;
  report_model model_;
};

// --- Page ends and lines ----------------------------------------------------

TEST_F(LineWriter, PageEndsByLineFeedsUpToThePageLength) {
  struct Case {
    int counter;
    int line_feeds;
    int counter_after;
  };
  // Page length 7; the counter ends one above the larger of it and 7.
  const Case cases[] = {{5, 2, 8}, {0, 7, 8}, {7, 0, 8}, {9, 0, 10}};
  for (const Case& c : cases) {
    state_.form_feed = 0;
    state_.line_counter = static_cast<std::int16_t>(c.counter);
    printer_.took.clear();
    EXPECT_EQ(Device(kEndOfPage), 1);
    EXPECT_EQ(printer_.took, std::string(static_cast<std::size_t>(c.line_feeds), '\n'))
        << "from line " << c.counter;
    EXPECT_EQ(state_.line_counter, c.counter_after) << "from line " << c.counter;
  }
}

TEST_F(LineWriter, FormFeedsEndThePageOnThePrinterAndInTheDivertedFile) {
  state_.line_counter = 3;
  EXPECT_EQ(Device(kEndOfPage), 1);
  EXPECT_EQ(printer_.took, "\f");
  EXPECT_EQ(state_.line_counter, 3);  // the printer's page end leaves it

  DivertToFile();
  EXPECT_EQ(Device(kEndOfPage), 1);
  EXPECT_EQ(state_.line_counter, 7);  // the file's sets it to the page length
  state_.form_feed = 0;
  state_.line_counter = 4;
  EXPECT_EQ(Device(kEndOfPage), 1);
  EXPECT_EQ(Diverted(), "\f\r\n\r\n\r\n");
  EXPECT_EQ(printer_.took, "\f");  // nothing more went to the printer
}

TEST_F(LineWriter, LinesGoTrimmedToThePrinterOrTheDivertedFile) {
  Line("TOTAL   1,234.50   ");
  EXPECT_EQ(Device(kWriteLine), 1);
  EXPECT_EQ(printer_.took, "TOTAL   1,234.50\n");

  DivertToFile();
  EXPECT_EQ(Device(kWriteLine), 1);
  Line("");
  EXPECT_EQ(Device(kWriteLine), 1);  // an empty line is a line end
  EXPECT_EQ(Diverted(), "TOTAL   1,234.50\r\n\r\n");
}

TEST_F(LineWriter, OnlyThePrinterAndADiversionFromIt) {
  // The screen, and an output file without the diversion, take nothing here.
  Line("ABC");
  for (int destination : {kOutputScreen, kOutputFile}) {
    model_.output_destination = static_cast<std::int16_t>(destination);
    EXPECT_EQ(Device(kWriteLine), 1);
    EXPECT_EQ(Device(kEndOfPage), 1);
  }
  EXPECT_EQ(printer_.calls, 0);
  // Diverted, the screen still takes nothing; the file destination does.
  DivertToFile();
  model_.output_destination = kOutputScreen;
  EXPECT_EQ(Device(kWriteLine), 1);
  model_.output_destination = kOutputFile;
  EXPECT_EQ(Device(kWriteLine), 1);
  EXPECT_EQ(Diverted(), "ABC\r\n");
}

TEST_F(LineWriter, AFailedWriteToTheDivertedFileIsTheDiskFullReport) {
  Write("c/HTA/REPORT.PRN", "");
  DivertToFile(kOpenRead);  // a handle that takes no bytes
  Line("LOST LINE");
  EXPECT_EQ(ExitCodeOf([&] { Device(kWriteLine); }), 50);
  EXPECT_NE(display_->tty.find("There is not enough disk space available."), std::string::npos);
  EXPECT_NE(display_->tty.find("Code 1: 37"), std::string::npos) << display_->tty;
}

// --- The screen -------------------------------------------------------------

std::string ScreenRow(int row, int to = console::kCols - 1) {
  std::string s;
  for (int c = 0; c <= to; ++c) s.push_back(static_cast<char>(console::cell_at(row, c).ch));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(LineWriter, ScreenLinesAreWrittenAtTheLineCounterAndCounted) {
  console::clear_screen();
  model_.output_destination = kOutputScreen;
  Line("FIRST LINE");
  EXPECT_EQ(emit_output_line(p_, model_, state_), 1);
  EXPECT_EQ(model_.output_line, std::string(21, ' '));  // blank-filled for the next
  EXPECT_EQ(emit_output_line(p_, model_, state_), 1);   // empty: counted, not written
  Line("THIRD");
  EXPECT_EQ(emit_output_line(p_, model_, state_), 1);
  EXPECT_EQ(state_.line_counter, 3);
  EXPECT_EQ(ScreenRow(0), "FIRST LINE");
  EXPECT_EQ(ScreenRow(1), "");
  EXPECT_EQ(ScreenRow(2), "THIRD");
  EXPECT_EQ(console::cell_at(0, 0).attr, 7);
  EXPECT_EQ(printer_.calls, 0);
}

TEST_F(LineWriter, AReportLayoutRunKeepsItsRowsForThePreview) {
  console::clear_screen();
  model_.output_destination = kOutputScreen;
  model_.output_statement_code = kLayoutStatement;
  state_.screen_column_limit = 10;
  for (int row = 0; row < kPreviewRows; ++row) {
    state_.preview_table[static_cast<std::size_t>(row)].assign(41, ' ');
  }
  for (int row = 0; row < 120; ++row) {
    Line("ROW " + std::to_string(row) + " OF THE LAYOUT PREVIEW", 40);
    emit_output_line(p_, model_, state_);
  }
  EXPECT_EQ(ScreenRow(0), "ROW 0 OF T");  // clipped at the column limit
  EXPECT_EQ(ScreenRow(22), "ROW 22 OF");
  EXPECT_EQ(ScreenRow(23), "");  // row 23 on is kept, not shown
  EXPECT_EQ(state_.preview_table[23].substr(0, 29), "ROW 23 OF THE LAYOUT PREVIEW ");
  EXPECT_EQ(state_.preview_table[99].substr(0, 6), "ROW 99");
  EXPECT_EQ(state_.line_counter, 120);  // lines past 100 are counted, kept nowhere

  // A shorter line blanks the rest of the row up to the limit.
  state_.line_counter = 0;
  Line("X", 40);
  emit_output_line(p_, model_, state_);
  EXPECT_EQ(ScreenRow(0), "X");

  // An empty line blanks the preview row it falls on.
  state_.line_counter = 5;
  Line("");
  emit_output_line(p_, model_, state_);
  EXPECT_EQ(state_.preview_table[5], std::string(41, ' '));
}

// --- Printer prompts ----------------------------------------------------------

TEST_F(LineWriter, EachKnownStatusHasItsPromptAndTryAgainRetries) {
  struct Case {
    int status;
    int screen;
  };
  for (const Case& c : {Case{kPrinterNotReady, 207}, Case{kPrinterFailed, 206},
                        Case{kPrinterBusy, 297}}) {
    trace_.clear();
    display_->choices = {{kScreenChosen, 0}};  // try again
    EXPECT_EQ(printer_error_prompt(p_, c.status), 1);
    const std::string n = std::to_string(c.screen);
    EXPECT_EQ(trace_, (Trace{"rect " + n, "save 640", "screen " + n, "discard", "choice " + n,
                             "restore 1 saved"}))
        << c.status;
  }
  // Stop printing, and Escape, both stop.
  display_->choices = {{kScreenChosen, 1}, {kLeave, 0}};
  EXPECT_EQ(printer_error_prompt(p_, kPrinterBusy), kLeave);
  EXPECT_EQ(printer_error_prompt(p_, kPrinterBusy), kLeave);
}

TEST_F(LineWriter, AnUnknownPrinterStatusIsShownAndAskedAndEscapeLeaves) {
  // The printer answers a status of its own for ever; only the user ends it.
  printer_.statuses.assign(1000, 5);
  display_->choices = {{kScreenChosen, 0}, {kLeave, 0}};  // try again, then Escape
  Line("A LINE THAT NEVER PRINTS");
  EXPECT_EQ(Device(kWriteLine), kLeave);
  EXPECT_EQ(printer_.took, "");
  // Two prompts, each showing the status; the first retry sent the set-up
  // first, which failed again and was asked about in turn.
  int prompts = 0;
  for (const std::string& t : trace_) {
    if (t == "choice 295") ++prompts;
  }
  EXPECT_EQ(prompts, 2);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "field 198/0 [5]"), trace_.end());
  EXPECT_EQ(printer_.calls, 2);
}

TEST_F(LineWriter, ARetryResendsTheSetUpAndThenTheLineOnce) {
  model_.printer.init_string = "\x1b@";
  model_.printer.normal_string = "\x12";
  printer_.statuses = {1, kPrinterFailed};  // the line goes, its line feed fails
  display_->choices = {{kScreenChosen, 0}};
  Line("PAGE 1");
  EXPECT_EQ(Device(kWriteLine), 1);
  EXPECT_EQ(printer_.took, "PAGE 1\x1b@\x12\n");
}

TEST_F(LineWriter, ABatchRunStopsAtAPrinterPromptWithoutWaiting) {
  p_.batch_flag = true;
  printer_.statuses = {kPrinterNotReady};
  Line("BATCH LINE");
  EXPECT_EQ(Device(kWriteLine), kLeave);  // no choice scripted: none was asked
  EXPECT_EQ(trace_, (Trace{"screen 207"}));
}

TEST_F(LineWriter, TheSetUpSendsTheWidePrintStringForLinesWiderThanThePage) {
  model_.printer.init_string = "I";
  model_.printer.normal_string = "N";
  model_.printer.wide_string = "W";
  struct Case {
    int report_width;
    const char* sent;
  };
  for (const Case& c : {Case{80, "IN"}, Case{81, "IW"}, Case{132, "IW"}}) {
    printer_.took.clear();
    Line("", c.report_width);
    EXPECT_EQ(send_printer_setup(p_, model_, state_), 1);
    EXPECT_EQ(printer_.took, c.sent) << c.report_width;
  }
  model_.printer.init_string.clear();  // none: not sent
  printer_.took.clear();
  printer_.calls = 0;
  EXPECT_EQ(send_printer_setup(p_, model_, state_), 1);
  EXPECT_EQ(printer_.took, "W");
  EXPECT_EQ(printer_.calls, 1);

  // A failing string is asked about and sent again; Escape stops.
  printer_.statuses = {kPrinterFailed, kPrinterFailed};
  display_->choices = {{kScreenChosen, 0}, {kLeave, 0}};
  EXPECT_EQ(send_printer_setup(p_, model_, state_), kLeave);
}

// --- Value texts --------------------------------------------------------------

// A category text with guard bytes behind it, so that a write past its end
// shows.
struct Guarded {
  value_text text;
  char guard[8];
};

std::string AmountBytes(std::int32_t n) {
  amount a{};
  amount_from_long(n, a);
  return std::string(reinterpret_cast<const char*>(a.bytes), 8);
}

std::string Format(int mode, int places, const std::string& value, int position) {
  Guarded g;
  std::memset(&g, '#', sizeof g);
  format_value_text(mode, places, value, g.text, position);
  EXPECT_EQ(std::string(g.guard, 8), std::string(8, '#')) << "written past the text";
  const int at = std::clamp(position, 0, kValueTextLength);
  EXPECT_LE(std::strlen(g.text + at) + static_cast<std::size_t>(at),
            static_cast<std::size_t>(kValueTextLength));
  return std::string(g.text + at);
}

TEST(ValueTexts, CategoryValuesStayWithinTwentyCharacters) {
  const std::string nineteen = "ABCDEFGHIJKLMNOPQRS";
  amount day{};
  date_to_day_number(1, 15, 2005, day);
  const std::string date(reinterpret_cast<const char*>(day.bytes), 8);
  struct Case {
    int mode;
    int places;
    std::string value;
    int position;
    std::string text;
  } cases[] = {
      {kValueModeText, 0, nineteen + std::string(1, '\0'), 0, nineteen},
      {kValueModeText, 0, nineteen + std::string(1, '\0'), 5, nineteen.substr(0, 15)},
      {kValueModeText, 0, std::string(30, 'X'), 0, std::string(20, 'X')},  // no terminator
      {kValueModeText, 0, "LONG", 20, ""},
      {kValueModeText, 0, "LONG", 40, ""},  // past the text: nothing, never beyond it
      {kValueModeDate, 0, date, 0, "01/15/05"},
      {kValueModeDate, 0, date, 15, "01/15"},
      {1, 2, AmountBytes(12345), 0, "123.45"},
      {1, 2, AmountBytes(5), 0, "0.05"},
      {1, 0, AmountBytes(0), 0, "0"},
      {1, 0, AmountBytes(-42), 0, "-42"},
      {1, 2, AmountBytes(-5), 0, "-0.05"},
      {1, 0, AmountBytes(1234567), 15, "4567"},  // cut: the low digits kept
      {1, 0, AmountBytes(-1234567), 15, "-567"},
      {1, 0, AmountBytes(1234567), 19, ""},
      {1, 0, AmountBytes(1234567), 30, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.mode, c.places, c.value, c.position), c.text)
        << "mode " << c.mode << " at " << c.position;
  }
}

TEST(ValueTexts, TheConfiguredDecimalPointIsUsed) {
  NumberFormat saved = configured_number_format();
  configured_number_format().decimal_point = ',';
  EXPECT_EQ(Format(1, 2, AmountBytes(12345), 0), "123,45");
  configured_number_format() = saved;
}

TEST(ValueTexts, RangeLabelsJoinTheBoundsAndNeverOverrun) {
  graph_item numbers;
  numbers.low_value = AmountBytes(100);
  numbers.high_value = AmountBytes(199);
  format_range_text(1, 0, numbers);
  EXPECT_STREQ(numbers.label, "100 - 199");

  graph_item single;
  single.high_value = AmountBytes(7);
  format_range_text(1, 1, single);
  EXPECT_STREQ(single.label, "0.7");

  amount from{}, to{};
  date_to_day_number(1, 15, 2005, from);
  date_to_day_number(12, 31, 1999, to);
  graph_item dates;
  dates.low_value.assign(reinterpret_cast<const char*>(from.bytes), 8);
  dates.high_value.assign(reinterpret_cast<const char*>(to.bytes), 8);
  format_range_text(kValueModeDate, 0, dates);
  EXPECT_STREQ(dates.label, "01/15/05-12/31/99");

  // Long texts fill the label and stop at its end.
  graph_item text_item;
  text_item.low_value = "ACCOUNTS PAYABLE CHECKS";
  text_item.high_value = "ZONE";
  format_range_text(kValueModeText, 0, text_item);
  EXPECT_STREQ(text_item.label, "ACCOUNTS PAYABLE CHE");
  text_item.low_value = "ACCOUNTS PAYABLE";
  text_item.high_value = "ZONE NINETEEN";
  format_range_text(kValueModeText, 0, text_item);
  EXPECT_STREQ(text_item.label, "ACCOUNTS PAYABLE - Z");
  graph_item wide;
  wide.low_value = AmountBytes(123456789);
  wide.high_value = AmountBytes(987654321);
  format_range_text(1, 2, wide);
  EXPECT_STREQ(wide.label, "1234567.89 - 543.21");  // the high bound keeps its low digits
}

// --- The record-manager output ------------------------------------------------

// A record manager that writes down its calls and answers from a script.
struct FakeRecordManager {
  struct Call {
    int operation;
    std::vector<unsigned char> data;
    std::string name;
    int key_number;
  };
  std::vector<Call> calls;
  std::deque<int> answers;

  record_manager_entry Entry() {
    return [this](int operation, void*, void* data, int length, void* key, int key_number,
                  std::int16_t& status) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      calls.push_back({operation, std::vector<unsigned char>(bytes, bytes + length),
                       static_cast<const char*>(key), key_number});
      if (!answers.empty()) {
        status = static_cast<std::int16_t>(answers.front());
        answers.pop_front();
      } else {
        status = 0;
      }
    };
  }
};

int Word(const std::vector<unsigned char>& b, int at) {
  return b[static_cast<std::size_t>(at)] | (b[static_cast<std::size_t>(at) + 1] << 8);
}

class RecordManagerOutput : public ::testing::Test {
 protected:
  field_node* Field(int data_type, int length, int value_kind = kValueText) {
    model_.field_list.push_back(std::make_unique<field_node>());
    field_node* f = model_.field_list.back().get();
    f->data_type = static_cast<std::int16_t>(data_type);
    f->length = static_cast<std::int16_t>(length);
    f->value_kind = static_cast<std::int16_t>(value_kind);
    return f;
  }
  void Column(field_node* f, bool key) {
    model_.column_list.push_back(std::make_unique<column_node>());
    model_.column_list.back()->field = f;
    model_.column_list.back()->key = key ? 1 : 0;
  }
  report_model model_;
  record_manager_file file_;
  FakeRecordManager manager_;
};

TEST(RecordManagerBlockSize, TheBlockThatWastesLeastPerRecord) {
  struct Case {
    int record_length;
    int keys;
    int block;
  };
  // slot = record + 8 per key. 37: 512 wastes 31/13 = 2 a record, 1024
  // 25/27 = 0. 512 exactly: both waste nothing, the tie keeps 512. 600:
  // 1024 holds one (424 wasted), 1536 two (168 each).
  const Case cases[] = {{29, 1, 1024}, {504, 1, 512}, {592, 1, 1536}, {100, 0, 512}};
  for (const Case& c : cases) {
    EXPECT_EQ(record_manager_block_size(c.record_length, c.keys), c.block) << c.record_length;
  }
}

TEST_F(RecordManagerOutput, TheRecordHoldsEveryColumnAndTheKeyTheKeyColumns) {
  Column(Field(1, 10), false);                // text, 10 bytes
  Column(Field(2, 4), true);                  // 2-byte integer key: binary
  Column(Field(5, 8, kValueComputed), false);  // a computed column: 17
  Column(Field(1, 6), true);                  // text key
  manager_.answers = {0, 0};
  ASSERT_EQ(create_record_manager_output(model_, "C:\\OUT\\VENDORS.BTR", file_, manager_.Entry()),
            0);
  ASSERT_EQ(manager_.calls.size(), 2u);
  const auto& create = manager_.calls[0];
  EXPECT_EQ(create.operation, kRecordManagerCreate);
  EXPECT_EQ(create.name, "C:\\OUT\\VENDORS.BTR");
  ASSERT_EQ(create.data.size(), 16u + 2 * 16);
  EXPECT_EQ(Word(create.data, 0), 35);    // 10 + 2 + 17 + 6
  EXPECT_EQ(Word(create.data, 2), 512);  // slot 51: 512 and 1024 both waste 0 a record
  EXPECT_EQ(Word(create.data, 4), 2);
  EXPECT_EQ(Word(create.data, 6), 0);
  const int first[] = {11, 2, 7};  // starts at 11, 2 bytes, flags 3 + binary 4
  const int second[] = {30, 6, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Word(create.data, 16 + 2 * i), first[i]);
    EXPECT_EQ(Word(create.data, 32 + 2 * i), second[i]);
  }
  EXPECT_EQ(manager_.calls[1].operation, kRecordManagerOpen);
  EXPECT_EQ(manager_.calls[1].key_number, 1);
  EXPECT_EQ(file_.position_block.size(), 128u);
  EXPECT_EQ(file_.record.size(), 35u);
  EXPECT_EQ(file_.key.size(), 2u);
  EXPECT_TRUE(model_.record_manager_output);
}

TEST_F(RecordManagerOutput, ARefusedBlockSizeIsTriedOnceSmaller) {
  Column(Field(1, 29), true);  // slot 37: 1024
  manager_.answers = {kRecordManagerBlockSizeRefused, kRecordManagerBlockSizeRefused};
  EXPECT_EQ(create_record_manager_output(model_, "OUT", file_, manager_.Entry()),
            kRecordManagerBlockSizeRefused);
  ASSERT_EQ(manager_.calls.size(), 2u);
  EXPECT_EQ(Word(manager_.calls[0].data, 2), 1024);
  EXPECT_EQ(Word(manager_.calls[1].data, 2), 512);
  EXPECT_FALSE(model_.record_manager_output);
  EXPECT_TRUE(file_.record.empty());
}

TEST_F(RecordManagerOutput, NoKeyColumnOrNoRecordManagerCreatesNothing) {
  Column(Field(1, 10), false);
  EXPECT_EQ(create_record_manager_output(model_, "OUT", file_, manager_.Entry()), kLeave);
  EXPECT_TRUE(manager_.calls.empty());
  // This system has no record manager: its answer is never a success.
  Column(Field(1, 4), true);
  EXPECT_EQ(create_record_manager_output(model_, "OUT", file_), kRecordManagerInactive);
  EXPECT_FALSE(model_.record_manager_output);
  // A failing open after the create is the result too.
  manager_.answers = {0, 12};
  EXPECT_EQ(create_record_manager_output(model_, "OUT", file_, manager_.Entry()), 12);
  EXPECT_FALSE(model_.record_manager_output);
}

}  // namespace
