/*
 * Builds a binary search tree of keywords from fixed-width lines and answers look-ups by word, by
 * abbreviation and by numeric code. load_keywords reads the file into memory, keyword_load_bytes
 * turns each line into a template node, and keyword_find_or_add inserts it; look-ups later use the
 * same descent, so both agree on the word order. The buffer node passed in gives the code and
 * digits on an insert; on a look-up its general digit picks the kind of search and it receives the
 * node found. The tree must be loaded first, since an empty one finds nothing.
 */
#include "reportwriter/design/keyword.h"

#include <cstring>
#include <string>

#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/prompts.h"

namespace {

// Compares a word with a node's word over n bytes as unsigned values; the
// node's word is NUL-terminated, `word` is not, so a byte past its end
// reads as NUL.
int CompareOver(std::string_view word, const char* node_word, size_t n) {
  // The length n picks the kind of match: "PRI" against "PRINT" is equal over 3 bytes, but over 4
  // the end of "PRI" reads as 0, sorts below 'N' and gives -1.
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = i < word.size() ? static_cast<unsigned char>(word[i]) : 0;
    const unsigned char b = static_cast<unsigned char>(node_word[i]);
    if (a != b) return a < b ? -1 : 1;
    if (b == 0) return 0;
  }
  return 0;
}

bool BeginsWith(const char* node_word, std::string_view prefix) {
  return std::strncmp(node_word, prefix.data(), prefix.size()) == 0 &&
         std::strlen(node_word) >= prefix.size();
}

// The general words of a subtree that begin with the prefix, counted up to
// two (more are not needed to call an abbreviation ambiguous); the first one
// met is kept in *first.
void CountGeneralPrefixed(const keyword_node* node, std::string_view prefix, int* count,
                          const keyword_node** first) {
  if (node == nullptr || *count >= 2) return;
  // A node that fails the test does not end the walk, because general words can still lie below
  // it.
  if (node->general != 0 && BeginsWith(node->word, prefix)) {
    if (*count == 0) *first = node;
    ++*count;
  }
  CountGeneralPrefixed(node->smaller, prefix, count, first);
  CountGeneralPrefixed(node->greater, prefix, count, first);
}

// Step 4 of a look-up: the match found is accepted or refused.
int Accept(const keyword_node& node, keyword_node& buffer, int mode, int statement_class) {
  // An insert that meets its own word is refused here, which is how the loader learns of a
  // repeated word.
  if (mode == kKeywordInsert) return kKeywordNotFound;
  if (buffer.general != 0) {
    // The class digits are not consulted in a general look-up.
    if (node.general == 0) return kKeywordNotFound;
  } else if (keyword_class_digit(node, statement_class) == 0) {
    // Only 0 refuses the word; the -1 of a class without digits passes, so such a class accepts
    // any exact match.
    return kKeywordNotFound;
  }
  // This overwrites buffer.general too, so a caller that reuses the buffer must set it again
  // before the next look-up.
  buffer = node;
  return kKeywordFound;
}

int DigitAt(std::string_view line, int at) {
  const char c = line[static_cast<size_t>(at)];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

int keyword_class_digit(const keyword_node& node, int statement_class) {
  for (int i = 0; i < 6; ++i) {
    if (kKeywordClassOrder[i] == statement_class) return node.valid[i];
  }
  return -1;
}

bool keyword_is_filler(const keyword_node& node, int statement_class) {
  const int digit = keyword_class_digit(node, statement_class);
  // Covers both 0 (not valid in the class) and -1 (no digit for it), so code 0 alone does not make
  // a filler.
  if (digit <= 0) return false;
  return digit == kFillerDigit || node.code == kKeywordFiller;
}

keyword_node* keyword_node_new(keyword_tree& tree, std::string_view word,
                               const keyword_node& templ) {
  // Growing a deque at its end does not move its elements, so the word pointers and links already
  // handed out stay good.
  tree.words.emplace_back(word);
  keyword_node& node = tree.nodes.emplace_back(templ);
  node.smaller = nullptr;
  node.greater = nullptr;
  node.word = tree.words.back().c_str();
  return &node;
}

int keyword_find_or_add(keyword_tree& tree, std::string_view word, keyword_node& buffer,
                        int mode, int statement_class) {
  if (tree.root == nullptr) {
    if (mode != kKeywordInsert) return kKeywordNotFound;
    tree.root = keyword_node_new(tree, word, buffer);
    return kKeywordFound;
  }
  // Exact search: over the word and its NUL, so only whole words match.
  keyword_node** link = &tree.root;
  // link addresses the pointer that led to the current node, so when the loop ends it is the empty
  // slot where a new word belongs, the root's included.
  while (*link != nullptr) {
    const int c = CompareOver(word, (*link)->word, word.size() + 1);
    // A whole-word match is final even when refused: a general look-up of a non-general word does
    // not go on to try it as an abbreviation.
    if (c == 0) return Accept(**link, buffer, mode, statement_class);
    link = c < 0 ? &(*link)->smaller : &(*link)->greater;
  }
  if (mode == kKeywordInsert) {
    *link = keyword_node_new(tree, word, buffer);
    return kKeywordFound;
  }
  // An empty word would compare equal to every node over zero bytes.
  if (buffer.general == 0 || word.empty()) return kKeywordNotFound;

  // Abbreviation search: the words that begin with the word lie together in
  // the subtree of the first node on the path that begins with it. Only
  // general words count: two or more are ambiguous.
  const keyword_node* node = tree.root;
  while (node != nullptr) {
    const int c = CompareOver(word, node->word, word.size());
    if (c == 0) break;
    node = c < 0 ? node->smaller : node->greater;
  }
  if (node == nullptr) return kKeywordNotFound;
  int count = 0;
  const keyword_node* first = nullptr;
  // With the tests' small file, "T" stops at THE, which is not general; below it TITLE counts and
  // THRU does not, so the count is 1 and TITLE is the match.
  CountGeneralPrefixed(node, word, &count, &first);
  if (count >= 2) return kKeywordAmbiguous;
  if (count == 0) return kKeywordNotFound;
  return Accept(*first, buffer, mode, statement_class);
}

const keyword_node* keyword_find_by_code(int code, const keyword_node* subtree) {
  // Depth-first without recursion limits: an unbalanced tree can be deep.
  std::deque<const keyword_node*> stack;
  if (subtree != nullptr) stack.push_back(subtree);
  while (!stack.empty()) {
    const keyword_node* node = stack.back();
    stack.pop_back();
    if (node->code == code) return node;
    // The greater side is pushed first so that the smaller side is popped first; when several
    // words share a code, this order decides which one is returned.
    if (node->greater != nullptr) stack.push_back(node->greater);
    if (node->smaller != nullptr) stack.push_back(node->smaller);
  }
  return nullptr;
}

const keyword_node* keyword_find_by_code(const keyword_tree& tree, int code) {
  return keyword_find_by_code(code, tree.root);
}

std::string keyword_text(rw_program& p, const keyword_tree& tree, int code) {
  const keyword_node* node = keyword_find_by_code(tree, code);
  // The next line reads through node, so this relies on internal_error not returning.
  if (node == nullptr) internal_error(p, kPlaceKeywordText, code);
  return node->word;
}

int keyword_load_bytes(keyword_tree& tree, std::string_view bytes, std::string* problem) {
  int line_number = 0;
  for (size_t at = 0; at < bytes.size(); at += kKeywordLineBytes) {
    ++line_number;
    std::string_view line = bytes.substr(at, kKeywordLineBytes);
    // A final Ctrl-Z or line end after the last line ends the file.
    if (line.find_first_not_of("\r\n\x1a") == std::string_view::npos) break;
    const auto bad = [&](const std::string& what) {
      *problem = std::string(kKeywordFileName) + " line " + std::to_string(line_number) + ": " +
                 what;
      return 0;
    };
    // The last line may lack its CR LF, so 31 bytes are enough; only a full 33-byte line has its
    // ending checked.
    if (line.size() < kKeywordWordAt + 1 || line.size() < kKeywordLineBytes - 2) {
      return bad("the line is shorter than a keyword line");
    }
    if (line.size() == kKeywordLineBytes && line.substr(kKeywordLineBytes - 2) != "\r\n") {
      return bad("the line does not end with CR LF after 31 characters");
    }
    int code = 0;
    bool digits_seen = false;
    for (int i = 0; i < 4; ++i) {
      const char c = line[static_cast<size_t>(i)];
      // Blanks may only lead: "  30" gives 30, while a blank after a digit is refused. Four digits
      // give at most 9999, which fits the 16-bit code.
      if (c == ' ' && !digits_seen) continue;
      if (c < '0' || c > '9') return bad("the keyword code is not a number");
      digits_seen = true;
      code = code * 10 + (c - '0');
    }
    if (!digits_seen) return bad("the keyword code is missing");
    keyword_node templ;
    templ.code = static_cast<std::int16_t>(code);
    const int general = DigitAt(line, 4);
    if (general < 0) return bad("the general-word digit is not a digit");
    templ.general = static_cast<std::uint8_t>(general);
    for (int i = 0; i < 6; ++i) {
      const int digit = DigitAt(line, 5 + i);
      if (digit < 0) return bad("a class digit is not a digit");
      // Digits stay in file order: in "140104" the second digit, 4, belongs to class 2, not class
      // 1, and keyword_class_digit does the mapping.
      templ.valid[i] = static_cast<std::uint8_t>(digit);
    }
    std::string_view word = line.substr(kKeywordWordAt, kKeywordWordLength);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    if (word.empty()) return bad("the word is missing");
    // The explicit length 4 is needed because the set starts with NUL, which would otherwise end
    // it at once. Refusing NUL also keeps the look-up's rule that words are NUL-free.
    if (word.find_first_of(std::string_view("\0\r\n\x1a", 4)) != std::string_view::npos) {
      return bad("the word holds a control character");
    }
    if (keyword_find_or_add(tree, word, templ, kKeywordInsert, kClassNone) != kKeywordFound) {
      return bad("the word \"" + std::string(word) + "\" is repeated");
    }
  }
  return 1;
}

void load_keywords(rw_program& p, keyword_tree& tree) {
  dos_file_layer& dos = *p.dos;
  const int handle = open_on_path(dos, kKeywordFileName, kOpenRead | kOpenBinary);
  if (handle < 0) {
    show_file_error(p, kKeywordFileName, dos.last_dos_error);
    internal_error(p, kPlaceTextFile, kKeywordFileUnreadable);
  }
  std::string bytes;
  char chunk[4096];
  int n;
  while ((n = file_read(dos, handle, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
  file_close(dos, handle);
  // The read loop ends on 0 at the end of the file and on a negative value for a failure; the
  // handle is closed in both cases before this test.
  if (n < 0) {
    show_file_error(p, kKeywordFileName, dos.last_dos_error);
    internal_error(p, kPlaceTextFile, kKeywordFileUnreadable);
  }
  std::string problem;
  if (keyword_load_bytes(tree, bytes, &problem) != 1) {
    // The message is written before internal_error, which itself is given only the place and kind,
    // not the line or word.
    p.display->set_cursor(23, 0);
    p.display->tty_write(problem);
    internal_error(p, kPlaceKeywordLoad, kKeywordFileBad);
  }
}
