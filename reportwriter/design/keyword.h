// The keyword tree: the words of the query language, loaded once at start-up
// from the keyword file qxkwd.dat and looked up by every statement parser.
//
// Every word of a statement is either a keyword, known to the program only
// by its numeric code, or a field name, value or text. The words themselves
// live in the keyword file (doc/qxkwd.md); each keyword carries one validity
// digit per statement class, so a parser finds only the words of its class.
//
// What a caller may rely on:
// - The tree is an unbalanced binary search tree built in file order; words
//   are compared as unsigned bytes, letter case included. It is never
//   rebalanced and lives as long as the keyword_tree that holds it; node and
//   word addresses never change while it lives.
// - A general look-up (template's general digit non-zero) finds only general
//   words, in any class, and also finds a word by an abbreviation that no
//   other general word shares. Any other look-up finds only the exact word,
//   and only when it is valid in the statement class passed in.
// - A repeated word in the keyword file is reported as a repeated word, with
//   the word and its line; start-up stops on it.

#ifndef REPORTWRITER_DESIGN_KEYWORD_H_
#define REPORTWRITER_DESIGN_KEYWORD_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "reportwriter/foundation/mainloop.h"

inline constexpr const char* kKeywordFileName = "qxkwd.dat";
// One line of the keyword file: code (4), general digit, six class digits,
// the word (20), CR LF.
inline constexpr int kKeywordLineBytes = 33;
inline constexpr int kKeywordWordAt = 11;
inline constexpr int kKeywordWordLength = 20;

// Statement classes: the main-menu item being worked on. Classes 5 and 7 and
// "no class" test no validity digit.
inline constexpr int kClassNone = -1;
inline constexpr int kClassSelection = 0;
inline constexpr int kClassComputed = 1;
inline constexpr int kClassOutput = 2;
inline constexpr int kClassSort = 3;
inline constexpr int kClassSummary = 4;
inline constexpr int kClassRun = 5;
inline constexpr int kClassLibrary = 6;
inline constexpr int kClassLibraryToo = 7;

// The validity digits stand in the file (and in the node) in this class
// order.
inline constexpr int kKeywordClassOrder[6] = {0, 2, 1, 3, 4, 6};
// A digit of 4 marks a filler word of that class.
inline constexpr std::uint8_t kFillerDigit = 4;

// Keyword codes with a fixed meaning outside any one statement parser.
inline constexpr int kKeywordFiller = 0;
inline constexpr int kKeywordLeave = 18;
inline constexpr int kKeywordTrace = 25;
inline constexpr int kKeywordClearQuery = 47;
inline constexpr int kKeywordRunQuery = 99;
inline constexpr int kKeywordBuildOptions = 116;
inline constexpr int kKeywordSelect = 69;
inline constexpr int kKeywordLoadQuery = 106;
inline constexpr int kKeywordRunDate = 10;
inline constexpr int kKeywordRunDateToo = 117;
// Output statements: a new one replaces any older one in the query text.
inline constexpr int kOutputStatementCodes[6] = {14, 30, 46, 75, 76, 77};

// Look-up modes and results.
inline constexpr int kKeywordInsert = 0;
inline constexpr int kKeywordLookUp = 1;
inline constexpr int kKeywordFound = 1;
inline constexpr int kKeywordNotFound = -16;
inline constexpr int kKeywordAmbiguous = -17;

struct keyword_node {
  std::int16_t code = 0;
  std::uint8_t general = 0;
  std::uint8_t valid[6] = {0, 0, 0, 0, 0, 0};  // in kKeywordClassOrder
  keyword_node* smaller = nullptr;
  keyword_node* greater = nullptr;
  const char* word = nullptr;  // NUL-terminated, owned by the tree
};

struct keyword_tree {
  keyword_node* root = nullptr;
  // The storage of the nodes and their words (stable addresses).
  std::deque<keyword_node> nodes;
  std::deque<std::string> words;
};

// The validity digit of a node for a statement class; -1 for the classes
// that have none (5, 7 and no class).
int keyword_class_digit(const keyword_node& node, int statement_class);

// True when the word is a filler word of the class: its digit there is 4, or
// its code is 0 and it is valid there. No word is a filler in the classes
// without a digit.
bool keyword_is_filler(const keyword_node& node, int statement_class);

// A new node: a copy of the template with its own copy of the word and both
// links empty. Never null: the tree's storage grows as needed.
keyword_node* keyword_node_new(keyword_tree& tree, std::string_view word,
                               const keyword_node& templ);

// Inserts (mode kKeywordInsert: the template gives code and digits) or looks
// up (kKeywordLookUp: the template's general digit chooses a general look-up)
// a NUL-free word. kKeywordFound (on a find the whole node is copied into
// buffer), kKeywordNotFound (absent, not valid in the class, or an insert of
// a word already present) or kKeywordAmbiguous (an abbreviation that two or
// more general words begin with).
int keyword_find_or_add(keyword_tree& tree, std::string_view word, keyword_node& buffer,
                        int mode, int statement_class);

// The node of a code in the subtree under `node` (the node itself, then its
// smaller subtree, then its greater subtree), or null; null for a null node.
const keyword_node* keyword_find_by_code(int code, const keyword_node* node);
// The same search over the whole tree.
const keyword_node* keyword_find_by_code(const keyword_tree& tree, int code);

// The word of a keyword code, for the statement texts the design side writes
// back (a keyword's code -> its word as the keyword file spells it):
//   std::string word = keyword_text(p, tree, kKeywordSelect);
// A code the tree does not hold is internal error (6, code): every code the
// program writes back is one it parsed, so a missing one is a damaged
// keyword file or a fault of the program.
std::string keyword_text(rw_program& p, const keyword_tree& tree, int code);
inline constexpr int kPlaceKeywordText = 6;

// Builds the tree from the keyword file's bytes. 1, or 0 with *problem
// telling what is wrong and on which line (a repeated word, a line that is
// not a keyword line); the tree then holds the lines before it.
int keyword_load_bytes(keyword_tree& tree, std::string_view bytes, std::string* problem);

// Internal-error place and kinds of the keyword load.
inline constexpr int kPlaceKeywordLoad = 5;
inline constexpr int kKeywordFileUnreadable = -4;
inline constexpr int kKeywordFileBad = -17;

// Start-up's load: finds qxkwd.dat like the other shipped files, reads it and
// builds the tree. A file that cannot be opened: the file-error screen with
// its name, then internal error (25, -4). A bad line: its message at row 23,
// then internal error (5, -17).
void load_keywords(rw_program& p, keyword_tree& tree);

#endif  // REPORTWRITER_DESIGN_KEYWORD_H_
