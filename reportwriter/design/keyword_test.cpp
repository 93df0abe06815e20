#include "reportwriter/design/keyword.h"

#include <gtest/gtest.h>

#include "reportwriter/foundation/mainloop_test_support.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One keyword line: code, general digit, the six class digits in file order
// (classes 0, 2, 1, 3, 4, 6), the word.
std::string Line(int code, int general, const char* digits, const char* word) {
  char line[40];
  std::snprintf(line, sizeof line, "%4d%d%.6s%-20s\r\n", code, general, digits, word);
  return line;
}

keyword_tree Tree(const std::string& bytes) {
  keyword_tree tree;
  std::string problem;
  EXPECT_EQ(keyword_load_bytes(tree, bytes, &problem), 1) << problem;
  return tree;
}

int Find(keyword_tree& tree, const char* word, bool general, int statement_class,
         int* code = nullptr) {
  keyword_node buffer;
  buffer.general = general ? 1 : 0;
  const int result = keyword_find_or_add(tree, word, buffer, kKeywordLookUp, statement_class);
  if (code != nullptr) *code = result == kKeywordFound ? buffer.code : -1;
  return result;
}

// A small keyword file: two general words of which one begins the other,
// a class-2-only word, fillers.
const std::string kSmallFile = Line(30, 1, "010000", "PRINT") + Line(52, 1, "000001", "PRINTER") +
                               Line(69, 1, "100000", "SELECT") + Line(38, 0, "010004", "BREAK") +
                               Line(17, 0, "140104", "EQ") + Line(0, 0, "100000", "THE") +
                               Line(64, 1, "010000", "TITLE") + Line(65, 0, "110004", "THRU");

TEST(KeywordLookUp, TableOfLookUps) {
  struct Case {
    const char* word;
    bool general;
    int statement_class;
    int result;
    int code;
  } cases[] = {
      {"PRINT", true, kClassNone, kKeywordFound, 30},        // exact, general
      {"PRINTER", true, kClassNone, kKeywordFound, 52},      // exact, the longer one
      {"PRI", true, kClassNone, kKeywordAmbiguous, -1},      // begins two general words
      {"SEL", true, kClassNone, kKeywordFound, 69},          // abbreviated
      {"S", true, kClassOutput, kKeywordFound, 69},          // a general look-up tests no class
      {"SEL", false, kClassSelection, kKeywordNotFound, -1}, // no abbreviation in a class look-up
      {"PRINTX", true, kClassNone, kKeywordNotFound, -1},    // absent
      {"ZED", true, kClassNone, kKeywordNotFound, -1},
      {"BREAK", true, kClassNone, kKeywordNotFound, -1},     // not a general word
      {"BR", true, kClassNone, kKeywordNotFound, -1},        // abbreviates no general word
      {"BREAK", false, kClassOutput, kKeywordFound, 38},     // valid in class 2
      {"BREAK", false, kClassSelection, kKeywordNotFound, -1},
      {"PRINT", false, kClassOutput, kKeywordFound, 30},     // class-2 only word in class 2
      {"PRINT", false, kClassSelection, kKeywordNotFound, -1},
      {"BREAK", false, kClassRun, kKeywordFound, 38},        // classes 5 and 7: no test
      {"EQ", false, kClassLibraryToo, kKeywordFound, 17},
      {"THRU", false, kClassNone, kKeywordFound, 65},
      {"print", true, kClassNone, kKeywordNotFound, -1},     // letter case matters
      {"T", true, kClassNone, kKeywordFound, 64},            // THE and THRU are no general words
  };
  keyword_tree tree = Tree(kSmallFile);
  for (const Case& c : cases) {
    int code = 0;
    EXPECT_EQ(Find(tree, c.word, c.general, c.statement_class, &code), c.result)
        << c.word << " class " << c.statement_class;
    EXPECT_EQ(code, c.code) << c.word;
  }
}

TEST(KeywordLookUp, AbbreviationsDoNotDependOnFileOrder) {
  for (const std::string& file : {Line(1, 1, "000000", "ABC") + Line(2, 1, "000000", "ABCDE"),
                                  Line(2, 1, "000000", "ABCDE") + Line(1, 1, "000000", "ABC")}) {
    keyword_tree tree = Tree(file);
    int code = 0;
    EXPECT_EQ(Find(tree, "AB", true, kClassNone), kKeywordAmbiguous);
    EXPECT_EQ(Find(tree, "ABC", true, kClassNone, &code), kKeywordFound);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Find(tree, "ABCD", true, kClassNone, &code), kKeywordFound);
    EXPECT_EQ(code, 2);
  }
}

TEST(KeywordLookUp, AFoundNodeIsCopiedWhole) {
  keyword_tree tree = Tree(kSmallFile);
  keyword_node buffer;
  ASSERT_EQ(keyword_find_or_add(tree, "EQ", buffer, kKeywordLookUp, kClassSelection),
            kKeywordFound);
  EXPECT_STREQ(buffer.word, "EQ");
  EXPECT_EQ(buffer.code, 17);
  const std::uint8_t digits[6] = {1, 4, 0, 1, 0, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer.valid[i], digits[i]) << i;
  ASSERT_NE(keyword_find_by_code(tree, 17), nullptr);
  EXPECT_STREQ(keyword_find_by_code(tree, 17)->word, "EQ");
  EXPECT_EQ(keyword_find_by_code(tree, 999), nullptr);
}

TEST(KeywordLookUp, FillersByClassDigitAndCodeZero) {
  keyword_tree tree = Tree(kSmallFile);
  const keyword_node* eq = keyword_find_by_code(tree, 17);
  const keyword_node* the = keyword_find_by_code(tree, 0);
  ASSERT_NE(eq, nullptr);
  ASSERT_NE(the, nullptr);
  EXPECT_TRUE(keyword_is_filler(*eq, kClassOutput));      // digit 4
  EXPECT_TRUE(keyword_is_filler(*eq, kClassLibrary));
  EXPECT_FALSE(keyword_is_filler(*eq, kClassSelection));  // an ordinary word there
  EXPECT_FALSE(keyword_is_filler(*eq, kClassRun));        // no filler without a digit
  EXPECT_TRUE(keyword_is_filler(*the, kClassSelection));  // code 0 where valid
  EXPECT_FALSE(keyword_is_filler(*the, kClassOutput));    // not valid there
}

TEST(KeywordLoad, BadLinesAreReportedByLineAndWord) {
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {
      {kSmallFile + Line(99, 1, "000000", "BREAK"),
       "qxkwd.dat line 9: the word \"BREAK\" is repeated"},
      {Line(1, 1, "000000", "A") + " X121000000WORD                \r\n",
       "qxkwd.dat line 2: the keyword code is not a number"},
      {Line(1, 1, "00x000", "A"), "qxkwd.dat line 1: a class digit is not a digit"},
      {Line(1, 1, "000000", "A") + "  12", "qxkwd.dat line 2: the line is shorter than a keyword line"},
      {Line(1, 1, "000000", ""), "qxkwd.dat line 1: the word is missing"},
  };
  for (const Case& c : cases) {
    keyword_tree tree;
    std::string problem;
    EXPECT_EQ(keyword_load_bytes(tree, c.file, &problem), 0);
    EXPECT_EQ(problem, c.message);
  }
}

TEST(KeywordLoad, AFinalCtrlZOrLineEndIsTheEnd) {
  keyword_tree tree = Tree(kSmallFile + "\x1a");
  EXPECT_EQ(tree.nodes.size(), 8u);
}

class KeywordFileTest : public FrameTest {};

TEST_F(KeywordFileTest, StartUpStopsOnARepeatedWordNamingIt) {
  Write("c/HTA/qxkwd.dat", Line(30, 1, "010000", "PRINT") + Line(31, 1, "000001", "PRINT"));
  keyword_tree tree;
  EXPECT_EQ(ExitCodeOf([&] { load_keywords(p_, tree); }), 55);
  EXPECT_NE(display_->tty.find("qxkwd.dat line 2: the word \"PRINT\" is repeated"),
            std::string::npos)
      << display_->tty;
}

TEST_F(KeywordFileTest, StartUpLoadsTheFileFromTheSystemDirectory) {
  Write("c/HTA/qxkwd.dat", kSmallFile);
  keyword_tree tree;
  load_keywords(p_, tree);
  EXPECT_EQ(Find(tree, "SEL", true, kClassNone), kKeywordFound);
  EXPECT_TRUE(dos_.open_files.empty());
}

TEST(KeywordLookUp, ByCodeInASubtreeSearchesOnlyThatSubtree) {
  // File order makes PRINT the root, BREAK its smaller side with EQ below
  // it, and SELECT, THE, TITLE and THRU down its greater side.
  keyword_tree tree = Tree(kSmallFile);
  const keyword_node* smaller = tree.root->smaller;
  ASSERT_NE(smaller, nullptr);
  ASSERT_STREQ(smaller->word, "BREAK");
  ASSERT_NE(keyword_find_by_code(17, smaller), nullptr);
  EXPECT_STREQ(keyword_find_by_code(17, smaller)->word, "EQ");
  EXPECT_EQ(keyword_find_by_code(38, smaller), smaller);      // the node itself
  EXPECT_EQ(keyword_find_by_code(65, smaller), nullptr);      // THRU lies on the other side
  EXPECT_STREQ(keyword_find_by_code(65, tree.root)->word, "THRU");
  EXPECT_EQ(keyword_find_by_code(17, nullptr), nullptr);
}

TEST_F(KeywordFileTest, KeywordTextGivesTheWordOfACodeAndStopsOnAnUnknownCode) {
  keyword_tree tree = Tree(kSmallFile);
  EXPECT_EQ(keyword_text(p_, tree, 69), "SELECT");
  EXPECT_EQ(keyword_text(p_, tree, 0), "THE");
  EXPECT_EQ(ExitCodeOf([&] { keyword_text(p_, tree, 123); }), 55);
  EXPECT_NE(display_->tty.find("Code 1: 6,  Code 2: 123"), std::string::npos) << display_->tty;
}

// --- The shipped keyword file ---------------------------------------------

std::string ShippedFile() {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/resources/qxkwd.dat", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the statement parsers need of the keyword file: each code with a
// word, general where the statement start looks it up, and valid (digit
// 1-3) or a filler (digit 4) in the classes its parsers read it in.
struct Need {
  int code;
  bool general;
  std::vector<int> valid;
  std::vector<int> filler;
};

const std::vector<Need>& Needs() {
  static const std::vector<Need> needs = [] {
    std::vector<Need> n;
    const auto statement = [&](std::vector<int> codes, std::vector<int> classes) {
      for (int c : codes) n.push_back({c, true, classes, {}});
    };
    const auto inner = [&](std::vector<int> codes, std::vector<int> classes) {
      for (int c : codes) n.push_back({c, false, classes, {}});
    };
    statement({1, 15, 34, 35, 60, 91, 111, 122}, {1});
    statement({14, 30, 51, 94, 46, 6, 64, 75, 76, 77, 40, 113}, {2});
    statement({56, 107}, {3});
    statement({67, 7, 32, 23}, {4, 2});  // also total kinds of the layout and graphs
    statement({52, 31, 100, 101, 106, 57, 58, 49, 78}, {6});
    statement({69}, {0});
    statement({18, 25, 47, 99, 116}, {});
    inner({3, 39, 33, 21, 26, 20, 36, 92}, {0, 1});  // conditions, also of IF
    n.push_back({17, false, {0, 1}, {2, 6}});
    n.push_back({65, false, {0, 1, 2}, {6}});
    n.push_back({105, false, {}, {0}});
    n.push_back({38, false, {2}, {6}});
    n.push_back({45, false, {}, {6}});
    inner({10, 117}, {0, 1, 2});
    inner({28, 66, 63, 8, 74, 53, 50, 68, 123, 124}, {1});
    inner({9, 59, 97, 98, 80, 132, 95, 82, 81, 130, 84, 13, 131, 85, 88, 89, 90, 93, 42, 27,
           70, 114, 22, 126, 12, 125, 109, 110, 62, 41, 55, 37, 102, 104, 127, 61, 118, 73,
           121, 103, 29, 48, 79},
          {2});
    inner({5, 11, 115}, {3});
    inner({44, 54, 108, 43}, {6});
    return n;
  }();
  return needs;
}

TEST(ShippedKeywordFile, LoadsAndEveryLineIs33Bytes) {
  const std::string bytes = ShippedFile();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.size() % kKeywordLineBytes, 0u);
  keyword_tree tree = Tree(bytes);
  EXPECT_EQ(tree.nodes.size(), bytes.size() / kKeywordLineBytes);
}

TEST(ShippedKeywordFile, EveryCodeAParserUsesHasItsWordAndClasses) {
  keyword_tree tree = Tree(ShippedFile());
  for (const Need& need : Needs()) {
    const keyword_node* node = keyword_find_by_code(tree, need.code);
    ASSERT_NE(node, nullptr) << "no word for code " << need.code;
    // Every word of the code must be findable the way its parsers look.
    for (const keyword_node& n : tree.nodes) {
      if (n.code != need.code) continue;
      if (need.general) {
        EXPECT_EQ(Find(tree, n.word, true, kClassNone), kKeywordFound) << n.word;
      }
      for (int c : need.valid) {
        const int digit = keyword_class_digit(n, c);
        EXPECT_TRUE(digit >= 1 && digit <= 3) << n.word << " in class " << c;
      }
      for (int c : need.filler) EXPECT_TRUE(keyword_is_filler(n, c)) << n.word << " " << c;
    }
  }
}

}  // namespace
