#include "reportwriter/design/syntaxerror.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "reportwriter/design/dictview.h"
#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/rwconsole.h"
#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "platform/console/snapshot.h"
#include "tests/support/golden.h"

namespace {

std::string TwoDigitsForTest(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string Texts(const choice_list& list) {
  std::string out;
  for (const auto& c : list) out += (out.empty() ? "" : " ") + c->text;
  return out;
}

// A view with a text, a number ordered first, a date and a repeating field.
class FieldChoicesTest : public StatementTest {
 protected:
  void SetUp() override {
    StatementTest::SetUp();
    LoadVendorView({Field("VENDOR-NAME", 1, 0), Field("BALANCE", 1, 5, "010", "0003"),
                    Field("PAID-ON", 1, 16)});
  }
  std::string Choices(int mode) {
    choice_list list;
    EXPECT_EQ(build_field_choices(t_, mode, list), 1);
    return Texts(list);
  }
};

TEST_F(FieldChoicesTest, EachModeOffersItsFieldsInTheDictionarysOrder) {
  // A field of the query named with an occurrence is listed once, by name.
  field_node templ;
  ASSERT_EQ(parse_value(t_, "MONTHLY#03", templ), 1);
  EXPECT_EQ(Choices(kFieldsEvery), "BALANCE MONTHLY PAID-ON VENDOR-NAME");
  EXPECT_EQ(Choices(0), "VENDOR-NAME");
  EXPECT_EQ(Choices(1), "BALANCE MONTHLY");
  EXPECT_EQ(Choices(2), "BALANCE MONTHLY PAID-ON");
  EXPECT_EQ(Choices(kFieldsOwnEvery), "MONTHLY") << "the query's own fields only";
  t_.operand_value_class = kOperandDate;
  EXPECT_EQ(Choices(kFieldsSameClass), "PAID-ON");
  t_.operand_value_class = kOperandText;
  EXPECT_EQ(Choices(kFieldsSameClass), "VENDOR-NAME");

  // The caller words: occurrences, the help page, the order key.
  choice_list list;
  build_field_choices(t_, kFieldsEvery, list);
  EXPECT_EQ(list[0]->order_key, 10);
  EXPECT_EQ(list[0]->word2, 403);
  EXPECT_EQ(list[1]->word1, 5);
  EXPECT_EQ(list[1]->order_key, 999);
}

TEST_F(FieldChoicesTest, AnEmptyListSaysSoAndWaitsForAKey) {
  display_->keys.push_back(' ');
  EXPECT_EQ(Choices(kFieldsOwnComputed), "");
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 173"), trace_.end());
  EXPECT_TRUE(display_->keys.empty());
}

TEST_F(FieldChoicesTest, TypeAheadFindsTheFirstEntryWithThePrefix) {
  choice_list list;
  choice_node c;
  for (const char* name : {"ALPHA", "BANK", "BASE"}) ordered_list_insert(list, name, c);
  struct Case {
    const char* prefix;
    const char* found;
  } cases[] = {{"B", "BANK"}, {"BA", "BANK"}, {"BAS", "BASE"}, {"bas", "BASE"}, {"BASX", nullptr}, {"", "ALPHA"}};
  for (const Case& k : cases) {
    const choice_node* found = find_choice_by_prefix(list, k.prefix);
    if (k.found == nullptr) {
      EXPECT_EQ(found, nullptr) << k.prefix;
    } else {
      ASSERT_NE(found, nullptr) << k.prefix;
      EXPECT_EQ(found->text, k.found) << k.prefix;
    }
  }
}

TEST_F(FieldChoicesTest, PickedFieldsAreCollectedInListOrderWhenTheyFit) {
  choice_list list;
  build_field_choices(t_, kFieldsEvery, list);
  for (auto& c : list) c->selected = c->text != "MONTHLY" ? 1 : 0;
  const choice_list numbers = collect_picked_fields(list, 2, -1);
  EXPECT_EQ(Texts(numbers), "BALANCE PAID-ON");
  EXPECT_EQ(numbers[0]->order_key, 0);
  EXPECT_EQ(numbers[1]->order_key, 1);
  EXPECT_EQ(numbers[0]->word2, 403) << "caller words kept";
}

TEST_F(FieldChoicesTest, ASyntaxErrorIsCorrectedOnItsLineWithTheLineLengthOfItsPlace) {
  s_.statement_source_mode = 2;
  struct Case {
    int source_line;
    size_t longest;
  } cases[] = {{1, 70}, {2, 79}};
  for (const Case& c : cases) {
    free_statement_lines(t_);
    append_piece(t_, "PRINT XX", false);
    t_.lines[0].source_line = c.source_line;
    rewind_statement_lines(t_);
    ASSERT_EQ(read_token(t_), 1);
    ASSERT_EQ(read_token(t_), 1);  // XX, the offending token
    // The cursor starts on the token; typing runs to the line's end.
    for (int i = 0; i < 90; ++i) display_->keys.push_back('Z');
    display_->keys.push_back(kKeyEnter);
    ASSERT_EQ(show_syntax_error(t_, 37), 1);
    EXPECT_EQ(t_.lines[0].text, "PRINT " + std::string(c.longest - 6, 'Z')) << c.source_line;
  }
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 37"), trace_.end());
  // Escape leaves the error.
  display_->keys.push_back(kKeyEscape);
  EXPECT_EQ(show_syntax_error(t_, 38), kLeave);
}

// --- The field pick dialog ----------------------------------------------------

using namespace console::rw_key;

class FieldPickTest : public FieldChoicesTest {
 protected:
  // The view's fields (BALANCE MONTHLY PAID-ON VENDOR-NAME) and, when asked,
  // GRID, 4 occurrences of 3 each.
  choice_list Fields(bool with_grid = false) {
    choice_list list;
    EXPECT_EQ(build_field_choices(t_, kFieldsEvery, list), 1);
    if (with_grid) {
      choice_node grid;
      grid.value = 5;
      grid.word1 = 3 * 100 + 4;
      ordered_list_insert(list, "GRID", grid);
    }
    return list;
  }
  void Keys(std::initializer_list<int> keys) { display_->keys.insert(display_->keys.end(), keys); }
  // How often screen n was shown, as a message or as a question's field.
  int Shown(int screen) const {
    const std::string shown = "screen " + std::to_string(screen);
    const std::string asked = "entry " + std::to_string(screen) + " ";
    return static_cast<int>(std::count_if(trace_.begin(), trace_.end(), [&](const std::string& line) {
      return line == shown || line.rfind(asked, 0) == 0;
    }));
  }
  std::string Written() const { return statement_file_text(t_.lines, true); }
};

// A repeating field picked alone: the occurrence is asked until it lies
// between 1 and the field's count; the entry takes the name with it, the
// name is written as a piece and the value class is the field's.
TEST_F(FieldPickTest, ASinglePickAsksTheOccurrenceUntilItIsInRange) {
  choice_list list = Fields();
  console::clear_screen();
  Keys({'M', kKeyEnter, '0', kKeyEnter, ' ', '9', kKeyEnter, ' ', 'x', kKeyEnter, ' ', '0', '3', kKeyEnter});
  ASSERT_EQ(pick_field(t_, list, kPickFieldOneAtOccurrence, 42, true), 1);
  EXPECT_EQ(Shown(kScreenAskOccurrence), 4);
  EXPECT_EQ(Shown(kScreenBadOccurrence), 3) << "0, above 5 and a letter are refused";
  EXPECT_EQ(Texts(list), "BALANCE MONTHLY#03 PAID-ON VENDOR-NAME");
  EXPECT_EQ(list[1]->selected, 1);
  EXPECT_EQ(Written(), "MONTHLY#03.\r\n");
  EXPECT_EQ(t_.operand_value_class, kOperandNumber);
  std::string typed;
  for (const std::string& line : trace_) {
    if (line.rfind("entry ", 0) == 0) typed += line + ";";
  }
  EXPECT_EQ(typed, "entry 247 [0];entry 247 [9];entry 247 [x];entry 247 [03];")
      << "each answer typed in the question's field";
  EXPECT_TRUE(display_->keys.empty());

  // What the user sees when the dialog ends: the list in its frame, the
  // picked entry in reverse.
  const std::string screen = console::render_snapshot(console::screen(), "field pick", true);
  suite_test::ExpectMatchesGolden("picklists/field_pick_occurrence.snap", screen);
}

// Two dimensions: the first index on screen 292, the second on 293, each
// against its own count; Escape on a question goes back to the list.
TEST_F(FieldPickTest, ATwoDimensionalFieldTakesBothIndexes) {
  choice_list list = Fields(true);
  Keys({'G', kKeyEnter, kKeyEscape,                      // back to the list
        kKeyEnter, '4', kKeyEnter, '4', kKeyEnter, ' ',  // 4 of 4, then 4 of 3 refused
        '3', kKeyEnter});
  ASSERT_EQ(pick_field(t_, list, kPickFieldOneAtOccurrence, 42, false), 1);
  EXPECT_EQ(Shown(kScreenAskFirstIndex), 2);
  EXPECT_EQ(Shown(kScreenAskSecondIndex), 2);
  EXPECT_EQ(Shown(kScreenBadOccurrence), 1);
  EXPECT_EQ(list[1]->text, "GRID#04#03");
  EXPECT_EQ(Written(), "") << "nothing written without the write flag";
}

// Several picks: a repeating field may be taken again at another
// occurrence, any other field only once; End finishes; the entries keep
// their texts and are marked.
TEST_F(FieldPickTest, AMultiplePickTakesARepeatingFieldAgainAndEndsWithEnd) {
  choice_list list = Fields();
  Keys({kKeyEnter, kKeyEnter,                                  // BALANCE, then again: ignored
        kDown, kKeyEnter, '1', kKeyEnter, kKeyEnter, '2', kKeyEnter,  // MONTHLY twice
        'v', kKeyEnter, kEnd});
  ASSERT_EQ(pick_field(t_, list, kPickFieldsMany, 42, true), 1);
  EXPECT_EQ(Written(), "BALANCE MONTHLY#01 MONTHLY#02 VENDOR-NAME.\r\n");
  EXPECT_EQ(Texts(list), "BALANCE MONTHLY PAID-ON VENDOR-NAME");
  EXPECT_EQ(Texts(collect_picked_fields(list, kFieldsEvery, -1)), "BALANCE MONTHLY VENDOR-NAME");
  EXPECT_EQ(t_.operand_value_class, -1) << "only a single pick sets the class";
}

// In a selection statement a repeating field may be taken whole: screen
// 250 answered 0 takes it without an occurrence, another answer asks it.
TEST_F(FieldPickTest, ASelectionStatementMayTakeEveryOccurrenceAtOnce) {
  m_.statement_keyword = kKeywordSelect;
  struct Case {
    std::pair<int, int> answer;
    std::initializer_list<int> keys;
    const char* written;
  } cases[] = {{{kScreenChosen, 0}, {kDown, kKeyEnter}, "MONTHLY.\r\n"},
               {{kScreenChosen, 1}, {kDown, kKeyEnter, '5', kKeyEnter}, "MONTHLY#05.\r\n"}};
  for (const Case& c : cases) {
    free_statement_lines(t_);
    choice_list list = Fields();
    display_->choices.push_back(c.answer);
    Keys(c.keys);
    ASSERT_EQ(pick_field(t_, list, kPickFieldOneAtOccurrence, 42, true), 1);
    EXPECT_EQ(Written(), c.written);
  }
  EXPECT_EQ(Shown(kScreenAskOccurrence), 1);
  // Escape on the question returns to the list; Escape there leaves.
  choice_list list = Fields();
  display_->choices.push_back({kScreenEscape, 0});
  Keys({kDown, kKeyEnter, kKeyEscape});
  EXPECT_EQ(pick_field(t_, list, kPickFieldOneAtOccurrence, 42, true), kLeave);
  EXPECT_EQ(list[1]->selected, 0);
}

// Mode '0': one field, no occurrence questions, End ignored; F1 shows the
// entry's help page, or the dialog's for an entry without one.
TEST_F(FieldPickTest, APlainSinglePickIgnoresEndAndAsksNoOccurrence) {
  choice_list list = Fields();
  Keys({kEnd, kF1, kDown, kF1, kKeyEnter});
  ASSERT_EQ(pick_field(t_, list, kPickFieldOne, 42, true), 1);
  EXPECT_EQ(Written(), "MONTHLY.\r\n");
  EXPECT_EQ(Shown(403), 1) << "BALANCE's own help page";
  EXPECT_EQ(Shown(42), 1);
  EXPECT_EQ(Shown(kScreenAskOccurrence), 0);
  EXPECT_EQ(t_.operand_value_class, kOperandNumber);
}

// Type-ahead, the arrows and the pages over a list longer than the window
// (4 rows by 3 columns a page).
TEST_F(FieldPickTest, TypeAheadArrowsAndPagesChooseTheEntry) {
  auto named = [](int n) {
    choice_list list;
    choice_node c;
    c.value = 1;
    for (const char* name : {"ALPHA", "BANK", "BASE"}) ordered_list_insert(list, name, c);
    for (int i = 3; i < n; ++i) ordered_list_insert(list, "F" + TwoDigitsForTest(i), c);
    return list;
  };
  struct Case {
    std::initializer_list<int> keys;
    const char* picked;
  } cases[] = {
      {{'b', kKeyEnter}, "BANK"},
      {{'B', 'A', 'S', 'X', kKeyEnter}, "BASE"},  // X matches nothing and is dropped
      {{'B', 'A', 'S', kKeyBackspace, 'N', kKeyEnter}, "BANK"},  // BAS less S, then BAN
      {{'B', 'A', 'S', kKeyBackspace, kKeyEnter}, "BASE"},       // Backspace moves nothing
      {{kRight, kKeyEnter}, "F04"},
      {{kRight, kLeft, kDown, kKeyEnter}, "BANK"},
      {{kUp, kKeyEnter}, "ALPHA"},  // nothing above the first
      {{kPgDn, kKeyEnter}, "F12"},
      {{kCtrlRight, kPgDn, kPgUp, kKeyEnter}, "F12"},
      {{kPgDn, kPgDn, kPgDn, kKeyEnter}, "F24"},  // no page after the last
      {{'F', '2', '9', kKeyEnter}, "F29"},        // on the third page
  };
  for (const Case& c : cases) {
    choice_list list = named(30);
    Keys(c.keys);
    ASSERT_EQ(pick_field(t_, list, kPickFieldOne, 0, false), 1);
    const auto picked = collect_picked_fields(list, kFieldsEvery, -1);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0]->text, c.picked);
  }
  // An empty list only leaves.
  choice_list none;
  Keys({kKeyEnter, kDown, kKeyEscape});
  EXPECT_EQ(pick_field(t_, none, kPickFieldsMany, 0, false), kLeave);
}

// The occurrence questions as the user sees them: the shipped screen
// library on the console, keys from a script. Every screen the dialog waits
// on with a key of its own is kept (a message's key, not the keys typed
// into a question's field).
class ShippedScreensPickTest : public FieldPickTest {
 protected:
  class KeptScreens : public rw_display {
   public:
    KeptScreens(std::unique_ptr<rw_display> inner, std::vector<std::string>& kept)
        : inner_(std::move(inner)), kept_(kept) {}
    void show_screen(int n) override { inner_->show_screen(n); }
    int screen_choice_from(int n, int start, bool repaint) override {
      return inner_->screen_choice_from(n, start, repaint);
    }
    int screen_entry(int n, std::string* text) override { return inner_->screen_entry(n, text); }
    int answer_word() override { return inner_->answer_word(); }
    void put_screen_field(int n, int value, std::string_view text) override {
      inner_->put_screen_field(n, value, text);
    }
    screen_rect_block screen_rect(int n) override { return inner_->screen_rect(n); }
    int save_rect(const screen_rect_block& r, std::uint8_t* b, int c) override { return inner_->save_rect(r, b, c); }
    void restore_rect(const screen_rect_block& r, const std::uint8_t* b, int l) override {
      inner_->restore_rect(r, b, l);
    }
    void discard_keys() override { inner_->discard_keys(); }
    int read_key() override {
      kept_.push_back(console::render_snapshot(console::screen(), "waiting for a key", true));
      return inner_->read_key();
    }
    int key_if_ready() override { return inner_->key_if_ready(); }
    void set_cursor(int row, int col) override { inner_->set_cursor(row, col); }
    void tty_write(std::string_view text) override { inner_->tty_write(text); }
    void clear_screen() override { inner_->clear_screen(); }
    void console_stop(bool keep) override { inner_->console_stop(keep); }

   private:
    std::unique_ptr<rw_display> inner_;
    std::vector<std::string>& kept_;
  };

  void SetUp() override {
    FieldPickTest::SetUp();
    auto bytes = [](const char* name) {
      std::ifstream in(std::string(SUITE_BIN_DIR) + "/" + name, std::ios::binary);
      return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(screen_library_from_bytes(lib_, bytes("qxtran.idx"), bytes("qxtran.dat")));
  }
  void TearDown() override {
    StopConsole();
    FieldPickTest::TearDown();
  }

  // The console ends and forgets its script (the script's descriptor is
  // kept open for a program started next; here there is none).
  void StopConsole() {
    console::shutdown();
    if (const char* fd = std::getenv(console::kEnvKeyScriptFd)) ::close(std::atoi(fd));
    for (const char* v : {console::kEnvKeyScript, console::kEnvKeyScriptFd, console::kEnvKeysSpent}) {
      unsetenv(v);
    }
  }

  // The console on this key script, the shipped screens on it.
  void Type(const std::string& script) {
    Write("keys", script);
    setenv(console::kEnvKeyScript, Path("keys").c_str(), 1);
    console_start("field pick");
    p_.display = std::make_unique<KeptScreens>(make_console_display(lib_), kept_);
    display_ = nullptr;  // the scripted double is gone
  }

  screen_library lib_;
  std::vector<std::string> kept_;
};

// MONTHLY repeats 5 times: 9 is refused with the message, 3 is taken and
// written into the statement.
TEST_F(ShippedScreensPickTest, TheOccurrenceQuestionAndItsMessage) {
  choice_list list = Fields();
  Type("m{Enter}9{Enter} 3{Enter}");
  ASSERT_EQ(pick_field(t_, list, kPickFieldOneAtOccurrence, 42, true), 1);
  EXPECT_EQ(Written(), "MONTHLY#03.\r\n");
  EXPECT_FALSE(console::key_ready()) << "every key of the script was taken";
  std::string refused;
  for (const std::string& screen : kept_) {
    if (screen.find("no such occurrence") != std::string::npos) refused = screen;
  }
  ASSERT_NE(refused, "") << "the message for 9 waits for its key";
  suite_test::ExpectMatchesGolden("picklists/field_pick_refused_occurrence.snap",
                                  refused + console::render_snapshot(console::screen(), "picked", true));
}

// In a selection the shipped question 250 offers the field whole (the
// first item) or at one occurrence (Right, the second), which is then
// asked; the question's area is given back to the list afterwards.
TEST_F(ShippedScreensPickTest, ASelectionTakesTheFieldWholeOrAtOneOccurrence) {
  m_.statement_keyword = kKeywordSelect;
  const struct {
    const char* keys;
    const char* written;
  } cases[] = {{"m{Enter}{Enter}", "MONTHLY.\r\n"}, {"m{Enter}{Right}{Enter}4{Enter}", "MONTHLY#04.\r\n"}};
  for (const auto& c : cases) {
    free_statement_lines(t_);
    choice_list list = Fields();
    Type(c.keys);
    ASSERT_EQ(pick_field(t_, list, kPickFieldOneAtOccurrence, 42, true), 1) << c.keys;
    EXPECT_EQ(Written(), c.written) << c.keys;
    EXPECT_FALSE(console::key_ready()) << c.keys;
    StopConsole();
  }
}

}  // namespace
