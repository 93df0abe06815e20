/*
 * Tests the message file parser, the word wrap, the start-up strings and the message box. The
 * first three need no screen. The box tests run on ScreenTest with a small error file in place:
 * they set the code, text and prompt in the share block, call ShowMessageBox, then look at the
 * snapshots, screen rows or answer fields. Snapshots serve where the box may already be gone.
 */
#include "runtime/message_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/keys.h"
#include "runtime/message_file.h"
#include "runtime/screen_test_util.h"
#include "runtime/field_input.h"

namespace runtime {
namespace {

using testing::TrapDetail;
namespace key = console::key;

TEST(MessageFile, ReadsEntriesAndReportsFaults) {
  std::vector<std::string> problems;
  // The sample mixes sound entries with three faults. The blank line after entry 016 does not
  // become part of it, "@17" ends in CR LF and is read the same way, and "lost" is dropped with
  // its bad header without a report of its own.
  const MessageFile f = ParseMessageFile(
      "# comment\n"
      "stray text\n"
      "@016\n"
      "No invoices are selected.\n"
      "Select some first.\n"
      "\n"
      "@17\r\n"
      "Crème\r\n"
      "@016\n"
      "second 16\n"
      "@abc\n"
      "lost\n",
      &problems);
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries.at(16), (std::vector<std::string>{"No invoices are selected.", "Select some first."}));
  EXPECT_EQ(f.entries.at(17), (std::vector<std::string>{"Cr\x8Ame"}));  // UTF-8 in the file, CP437 out
  EXPECT_EQ(problems, (std::vector<std::string>{"line 2: text before the first entry",
                                                "line 9: entry 016 is given twice; the first is kept",
                                                "line 11: \"@abc\" is not \"@\" and a number"}));
}

TEST(MessageFile, ResourceFilesOfTheSuiteAreWellFormed) {
  const std::filesystem::path dir = std::filesystem::path(SUITE_SOURCE_DIR) / "resources";
  // Counted so that a directory without message files fails instead of passing with nothing
  // checked.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    const MessageFile f = ParseMessageFile(text.str(), &problems);
    EXPECT_TRUE(problems.empty()) << entry.path() << ": " << (problems.empty() ? "" : problems[0]);
    EXPECT_FALSE(f.entries.empty()) << entry.path();
    for (const auto& [number, lines] : f.entries) {
      EXPECT_FALSE(lines.empty()) << entry.path() << " entry " << number << " is empty";
    }
  }
  EXPECT_GT(files, 0) << "no message files in " << dir;
}

TEST(WrapText, BreaksBetweenWordsAndAtLineEnds) {
  // The last blank within reach of width 9 is at index 7, giving "one two". The rest, "three
  // four", has 10 characters and is split again.
  EXPECT_EQ(WrapText("one two three four", 9), (std::vector<std::string>{"one two", "three", "four"}));
  EXPECT_EQ(WrapText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_EQ(WrapText("LENGTHS:  OLD - 5\rMUST MATCH!", 40),
            (std::vector<std::string>{"LENGTHS:  OLD - 5", "MUST MATCH!"}));
  EXPECT_EQ(WrapText("a\r\nb", 40), (std::vector<std::string>{"a", "b"}));
}

TEST(CommonStrings, SetsTheStartUpStrings) {
  RunTimeShareBlock rt;
  // Filled with other bytes first, so the comparison shows that CommonStrings really resets the
  // block.
  rt.HandOver.bytes.fill('x');
  CommonStrings(rt);
  EXPECT_EQ(rt.HandOver, HandOverBlock());
  EXPECT_EQ(rt.NotFoundText, " not found. ");
  EXPECT_EQ(rt.InUseText, " in use by another program.");
  EXPECT_EQ(rt.EnterPrompt, "03K][H]PRESS \x11\xC4\xC4\xD9 TO CONTINUE<I003601>");
  EXPECT_EQ(rt.EnterPromptOpen, "03K][H]PRESS \x11\xC4\xC4\xD9 TO CONTINUE<I003601");
  EXPECT_EQ(rt.YesNoPrompt, "03K][H]CONTINUE - Y/N:<Y001901>");
  EXPECT_EQ(rt.YesNoPromptOpen, "03K][H]CONTINUE - Y/N:<Y001901");
  EXPECT_EQ(rt.KeyBarLegend,
            "2 F2 - Lookup|5 F5 - List|6 F6 - Add|7 F7 - Edit|8 F8 - Undo|*0Shft F10 - Home|0 F10 - Done|"
            "@1Alt F1-Hot Keys");
}

class MessageBox : public testing::ScreenTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, since WriteResource and the share block come from it.
    ScreenTest::SetUp();
    WriteResource("APERROR.txt", "@016\nThere are no invoices selected for payment.\n");
    rt.ErrorFileName = "APERROR";
    CommonStrings(rt);
  }
};

TEST_F(MessageBox, NumberedMessageWithTheEnterPrompt) {
  Start("");
  rt.MessageCode = "016";
  rt.MessageText = "";
  rt.MessagePrompt = rt.EnterPrompt;
  ShowMessageBox(rt);
  const std::string snaps = Snapshots();
  EXPECT_NE(snaps.find("There are no invoices selected for payment."), std::string::npos) << snaps;
  EXPECT_NE(snaps.find("PRESS ◄──┘ TO CONTINUE"), std::string::npos) << snaps;
}

TEST_F(MessageBox, AnswersAndRestoresTheScreen) {
  // A yes is stored as -1. Enter alone keeps the starting value 0, and so does Escape, which
  // differs in LastKey and InputKeyCode.
  const struct {
    const char* keys;
    std::int16_t answer;
    int last_key;
    int input_key_code;
  } cases[] = {
      {"y{Enter}", -1, key::kEnter, 0},
      {"{Enter}", 0, key::kEnter, 0},
      {"{Esc}", 0, key::kEscape, key::kEscape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    // Work-area row 18 is screen row 22. The one-line message makes a box on rows 19 to 23 with
    // its prompt on row 22, so this text is covered and must come back.
    rt.ScreenScriptVar[0] = "[M1801]under the box<>";
    rt.ScreenOption = 0;
    ShowScreenScript(rt);
    rt.FieldCursor = 4;
    rt.YesNoAnswer = 0;
    rt.MessageCode = "";
    rt.MessageText = "Company File record for Company 01 is in use by another program.";
    rt.MessagePrompt = "03K][H]RETRY - Y/N:<Y001601>";
    ShowMessageBox(rt);
    EXPECT_EQ(rt.YesNoAnswer, c.answer);
    EXPECT_EQ(rt.LastKey, c.last_key);
    EXPECT_EQ(rt.InputKeyCode, c.input_key_code);
    EXPECT_EQ(rt.FieldCursor, 4);  // a program resuming its field list is not thrown back
    EXPECT_EQ(Row(22), "under the box");
    console::shutdown();
  }
}

TEST_F(MessageBox, TextsThatCannotBeFound) {
  Start("");
  // The code is shown as written, "099", while the reason names the entry by its value, 99. A
  // failed lookup does not suppress MessageText.
  rt.MessageCode = "099";
  rt.MessageText = "Shown with it.";
  rt.MessagePrompt = "";
  ShowMessageBox(rt);
  const std::string snaps = Snapshots();
  EXPECT_NE(snaps.find("Message 099 cannot be shown: entry 99 is not in APERROR."), std::string::npos) << snaps;
  EXPECT_NE(snaps.find("Shown with it."), std::string::npos);
  EXPECT_NE(snaps.find("PRESS ◄──┘ TO CONTINUE"), std::string::npos);  // an empty prompt is the Enter prompt
}

TEST_F(MessageBox, PromptWithAnotherFieldIsRefused) {
  Start("");
  rt.MessageText = "x";
  rt.MessagePrompt = "03K]Amount:<Q001012>";
  EXPECT_NE(TrapDetail([&] { ShowMessageBox(rt); }).find("must end in one I or Y field"), std::string::npos);
  // Row 22 would have held the prompt; it is blank because the prompt is checked before the box is
  // drawn.
  EXPECT_EQ(Row(22), "");
}

TEST_F(MessageBox, BoxWithoutAQuestionStays) {
  Start("");
  rt.MessageText = "Please wait...closing Purchase Order.";
  // An empty field list asks nothing, so ShowMessageBox returns without putting the screen back.
  // The text is on row 20, just under the top frame on row 19.
  rt.MessagePrompt = "03K]<>";
  ShowMessageBox(rt);
  EXPECT_NE(Row(20).find("Please wait...closing Purchase Order."), std::string::npos) << Row(20);
}

}  // namespace
}  // namespace runtime
