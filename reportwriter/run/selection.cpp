/*
 * Decides whether a record meets a report's selection conditions, and turns conditions on key
 * fields into a low and a high key bound. On the first path evaluate_selection walks the condition
 * tree, evaluate_condition spreads repeating fields over their occurrences, and apply_comparison
 * turns a three-way result into yes or no. On the second, derive_key_range picks a key and has the
 * bounds built, which key_in_range later tests. The two ends of that path share the model's
 * key_range members, so the range must be derived before keys are tested against it.
 */
#include "reportwriter/run/selection.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "reportwriter/design/selectstmt.h"
#include "reportwriter/run/extract.h"
#include "reportwriter/run/fieldlocate.h"
#include "reportwriter/foundation/textutil.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// An occurrence index of 0 means that no single occurrence has been chosen. AtOccurrence sets it
// to 1 or more, so its copy no longer counts as repeating.
bool Repeating(const field_node& f) { return f.occurrences > 0 && f.occurrence_index == 0; }

bool IsNumberKind(int kind) { return kind == kValueNumber || kind == kValueComputed || kind == kValueNumberLiteral; }
bool IsDateKind(int kind) { return kind == kValueDate || kind == kValueRunDate; }
bool IsTextKind(int kind) { return kind == kValueText || kind == kValueTextLiteral; }

// A text operand's characters, trailing blanks (and NULs) removed.
std::string OperandText(rw_program& p, report_model& m, const field_node& f, bool keep_blank) {
  std::string text;
  if (f.value_kind == kValueTextLiteral) {
    if (f.text_value) text = *f.text_value;
  } else {
    field_value_text(p, m, f, text);
    // Pads a short value to the field's length, so that an all-blank field can be returned below
    // as its whole width in blanks; a longer text is not cut.
    text.resize(std::max<size_t>(text.size(), static_cast<size_t>(std::max<int>(f.length, 0))), ' ');
  }
  const size_t nul = text.find('\0');
  if (f.value_kind == kValueTextLiteral && nul != std::string::npos) text.resize(nul);
  // The length 2 is needed: without it the string would end at its NUL and only blanks would be
  // trimmed.
  size_t end = text.find_last_not_of(std::string(" \0", 2));
  if (end == std::string::npos) {
    if (!keep_blank) return {};
    return text;  // nothing but blanks: the whole length in blanks
  }
  text.resize(end + 1);
  return text;
}

// A leading star lets the match start at any position; without one only position 0 is tried. A
// star elsewhere is a wildcard only as the last character. "*son*" finds "Johnsons": from position
// 4 three characters agree, and the remaining pattern is the closing star.
bool PatternMatches(const std::string& left, const std::string& pattern) {
  const int l = static_cast<int>(left.size());
  const int r = static_cast<int>(pattern.size());
  if (r == 0) return false;  // an empty right side matches no text
  if (r == 1 && pattern[0] == '*') return true;
  const bool leading = pattern[0] == '*';
  // At least one pass is made even for an empty left side, so that "**" still matches it.
  for (int s = 0; s < std::max(l, 1); ++s) {
    int i = s, j = leading ? 1 : 0;
    while (i < l && j < r && pattern_char_compare(left[static_cast<size_t>(i)], pattern[static_cast<size_t>(j)]) == 0) {
      ++i;
      ++j;
    }
    if (j >= r && i >= l) return true;
    if (j == r - 1 && pattern[static_cast<size_t>(j)] == '*') return true;
    if (!leading) return false;
  }
  return false;
}

// A text bound's key characters: everything before the terminating NUL.
std::string BoundKey(const std::string& bound) {
  return bound.empty() ? std::string() : bound.substr(0, bound.size() - 1);
}

// The high bound made to cover every case form of its letters: a key that
// compares at or below it without case lies at or below it byte by byte.
// A letter becomes its lower-case form; a character between "Z" and "a"
// lies above the upper-case letters yet below the lower-case ones, so from
// there on every byte must be the top.
std::string CaseCoveringHigh(const std::string& key) {
  std::string out = key;
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      // "A1" becomes "a1", while "A_1" becomes "a" followed by two 0xFF bytes, because "_" lies
      // between the two letter ranges.
      out[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c > 'Z' && c < 'a') {
      for (size_t j = i; j < out.size(); ++j) out[j] = static_cast<char>(0xFF);
      break;
    }
  }
  return out;
}

}  // namespace

// A "~" in the pattern also matches a star in the data, which gives a way to look for a real star.
// Bytes are compared unsigned, so those above 127 sort after the letters.
int pattern_char_compare(char data, char pattern) {
  if (pattern == '~' && data == '*') return 0;
  const unsigned char d = static_cast<unsigned char>(Upper(data));
  const unsigned char q = static_cast<unsigned char>(Upper(pattern));
  if (d == q || pattern == '?') return 0;
  return d > q ? 1 : -1;
}

int compare_text_operands(rw_program& p, report_model& m, const field_node& left,
                          const field_node& right, int code) {
  // The result 2 means the operands cannot be compared. apply_comparison answers 0 to it for each
  // code, so even "not equal" (36) fails.
  if (!IsTextKind(right.value_kind) && right.data_type != 12) return 2;
  const std::string l = OperandText(p, m, left, true);
  const std::string r = OperandText(p, m, right, right.value_kind == kValueTextLiteral);
  // A failed pattern gives -1 without meaning "less": code 17 then answers no and code 36 yes,
  // which is all these codes need.
  if (code == 17 || code == 36 || code == kCompareList) return PatternMatches(l, r) ? 0 : -1;
  const bool wild = right.value_kind == kValueTextLiteral || right.data_type == 12;
  const size_t n = std::min(l.size(), r.size());
  for (size_t i = 0; i < n; ++i) {
    const char a = Upper(l[i]);
    const char b = Upper(r[i]);
    if (a == b || (wild && r[i] == '?')) continue;
    return static_cast<unsigned char>(a) > static_cast<unsigned char>(b) ? 1 : -1;
  }
  // A left side that goes on after the right one ends counts as equal: "SMITHSON" against "SMITH"
  // gives 0, the reverse -1. An upper limit of "SMITH" therefore takes in "SMITHSON", in step with
  // the 0xFF fill of a high key bound.
  return l.size() < r.size() ? -1 : 0;
}

int compare_operands(rw_program& p, report_model& m, const field_node& left,
                     const field_node& right, int code) {
  if (IsNumberKind(left.value_kind)) {
    if (!IsNumberKind(right.value_kind)) return 2;
    amount a = left.value, b = right.value;
    // Brings both amounts to the same number of decimals before comparing: 15 with one decimal
    // becomes 150 to meet 150 with two. At most one of the loops runs, and it works on copies, so
    // the fields keep their values.
    for (int d = left.decimal_places; d < right.decimal_places; ++d) amount_mul10(a);
    for (int d = right.decimal_places; d < left.decimal_places; ++d) amount_mul10(b);
    return amount_cmp(a, b);
  }
  if (IsDateKind(left.value_kind)) {
    if (!IsDateKind(right.value_kind) && right.value_kind != kValueNumberLiteral) return 2;
    return amount_cmp(left.value, right.value);
  }
  if (left.value_kind == kValueText || left.value_kind == kValueTextLiteral)
    return compare_text_operands(p, m, left, right, code);
  return 2;
}

int apply_comparison(rw_program& p, report_model& m, const expression_node& n,
                     const field_node& left, const field_node& right) {
  const int c = compare_operands(p, m, left, right, n.code);
  if (n.code == kCompareList) {
    if (c == 0) return 1;
    for (const field_node* more : n.more_operands)
      if (more != nullptr && compare_operands(p, m, left, *more, kCompareList) == 0) return 1;
    return 0;
  }
  if (n.code == kCompareRange) {
    // The left side must be at or above the first operand and at or below the second; incomparable
    // operands or a missing second one fail. With texts, an upper end of "C" still admits
    // "CARTER", by the prefix rule of compare_text_operands.
    if (c != 0 && c != 1) return 0;
    if (n.more_operands.empty() || n.more_operands[0] == nullptr) return 0;
    const int c2 = compare_operands(p, m, left, *n.more_operands[0], kCompareRange);
    return c2 == 0 || c2 == -1 ? 1 : 0;
  }
  // Read across the cases, 17 and 92 are equal, 20 at or above, 21 above, 26 at or below, 33 below
  // and 36 not equal.
  switch (c) {
    case 0: return n.code == 17 || n.code == 20 || n.code == 26 || n.code == 92;
    case -1: return n.code == 26 || n.code == 33 || n.code == 36;
    case 1: return n.code == 20 || n.code == 21 || n.code == 36;
    default: return 0;
  }
}

namespace {

// The field at one occurrence, its value taken again from the record.
field_node AtOccurrence(rw_program& p, report_model& m, const field_node& f, int i, int j) {
  field_node copy = f;
  copy.occurrence_index = static_cast<std::int16_t>(i);
  copy.second_occurrence_index = static_cast<std::int16_t>(j);
  // Numbers and dates are compared by their stored value, so it has to be taken again for the new
  // index. Text needs no such step, as OperandText fetches it at comparison time.
  if (copy.value_kind == kValueNumber) extract_number(p, m, copy);
  if (copy.value_kind == kValueDate) extract_date(p, m, copy);
  return copy;
}

// Stops at the first occurrence that satisfies the visitor. Three occurrences with a second count
// of 2 give up to six visits, (1,1) to (3,2); without a second count the second index is 0.
template <typename Visit>
bool AnyOccurrence(rw_program& p, report_model& m, const field_node& f, Visit visit) {
  for (int i = 1; i <= f.occurrences; ++i) {
    const int seconds = f.second_count > 0 ? f.second_count : 0;
    for (int j = seconds > 0 ? 1 : 0; j <= seconds; ++j)
      if (visit(AtOccurrence(p, m, f, i, j))) return true;
  }
  return false;
}

}  // namespace

// One fitting occurrence is enough, for "not equal" too: occurrences A and B against A satisfy
// code 36 through B. When both sides repeat, pairs are tried until one fits. A missing operand
// makes the condition fail.
int evaluate_condition(rw_program& p, report_model& m, const expression_node& n) {
  if (n.left == nullptr || n.right == nullptr) return 0;
  const field_node& l = *n.left;
  const field_node& r = *n.right;
  if (Repeating(l)) {
    return AnyOccurrence(p, m, l, [&](const field_node& lo) {
      if (Repeating(r))
        return AnyOccurrence(p, m, r, [&](const field_node& ro) { return apply_comparison(p, m, n, lo, ro) == 1; });
      return apply_comparison(p, m, n, lo, r) == 1;
    }) ? 1 : 0;
  }
  if (Repeating(r))
    return AnyOccurrence(p, m, r, [&](const field_node& ro) { return apply_comparison(p, m, n, l, ro) == 1; }) ? 1 : 0;
  return apply_comparison(p, m, n, l, r);
}

int evaluate_selection(rw_program& p, report_model& m, const expression_node* n, int connector) {
  // Walks the chain of a level iteratively, so that a long chain of
  // conditions cannot exhaust the stack.
  while (n != nullptr) {
    if (n->kind == 0) {
      const int r = evaluate_condition(p, m, *n);
      // Earlier conditions in the chain did not settle the outcome, so the last one's result is
      // the answer.
      if (n->rest == nullptr) return r;
      if (connector == kConnectorAnd && r == 0) return 0;
      if (connector == kConnectorOr && r == 1) return 1;
      if (connector != kConnectorAnd && connector != kConnectorOr) return 0;
      n = n->rest.get();
      continue;
    }
    if (n->code == -1) {
      if (n->first_group) return evaluate_selection(p, m, n->first_group.get(), -1);
      if (!n->rest) return 1;
      n = n->rest.get();
      connector = -1;
      continue;
    }
    const int c = n->code;
    const expression_node* first = n->first_group.get();
    const expression_node* rest = n->rest.get();
    // Either order gives the same and/or result, so the side with the lower count goes first and
    // may spare the other. Counts of 2 and 9 take the first group; equal counts take the rest.
    const bool first_cheaper = n->count_first < n->count_rest;
    const expression_node* cheap = first_cheaper ? first : rest;
    const expression_node* other = first_cheaper ? rest : first;
    if (cheap == nullptr) std::swap(cheap, other);
    if (cheap == nullptr) return 1;
    const int r = evaluate_selection(p, m, cheap, c);
    if (c == kConnectorOr && r == 1) return 1;
    if (c == kConnectorAnd && r == 0) return 0;
    if (other == nullptr) return r;
    // The second side continues in this loop instead of a call, carrying its connector along;
    // recursion is left to the side tried first.
    n = other;
    connector = c;
  }
  // An empty tree selects the record.
  return 1;
}

// --- Key ranges --------------------------------------------------------------

int open_key_bound(std::string& bound, size_t size, int fill, const field_node& operand) {
  if (operand.value_kind == kValueNumberLiteral) {
    amount a = make_amount(fill == 0, std::numeric_limits<std::uint64_t>::max() >> 1);
    bound.assign(reinterpret_cast<const char*>(a.bytes), sizeof a.bytes);
    return 1;
  }
  // The size includes the closing NUL: 9 gives eight fill bytes and the NUL, the form BoundKey
  // expects.
  bound.assign(size > 0 ? size - 1 : 0, static_cast<char>(fill));
  bound.push_back('\0');
  return 1;
}

int build_key_bound(std::string& bound, const field_node& operand, const k_node& key, int fill) {
  if (operand.value_kind == kValueNumberLiteral) {
    bound.assign(reinterpret_cast<const char*>(operand.value.bytes), sizeof operand.value.bytes);
    return 1;
  }
  const std::string text = operand.text_value ? *operand.text_value : std::string();
  // Room for the key part plus a NUL, or for the operand's buffer if that is larger. For width 6
  // and the text "AB*", the low bound is "AB" and four zero bytes, the high one "ab" and four 0xFF
  // bytes, each with a closing NUL.
  const size_t n = std::max<size_t>(static_cast<size_t>(std::max<int>(key.part_width, 0)) + 1,
                                    static_cast<size_t>(std::max<int>(operand.text_buffer_size, 0)));
  const size_t nul = text.find('\0');
  size_t m = std::min(nul == std::string::npos ? text.size() : nul, n - 1);
  if (operand.text_buffer_size > 0) m = std::min(m, static_cast<size_t>(operand.text_buffer_size - 1));
  std::string out(n, static_cast<char>(fill));
  bool star = false;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (star || i >= m) continue;
    char c = Upper(text[i]);
    // A "?" leaves the fill byte in its place, so the low bound has the lowest byte there and the
    // high bound the highest.
    if (c == '?') continue;
    if (c == '*') {
      star = true;
      continue;
    }
    // Only the low bound needs the real star: "~" sorts above "*", so left as it is it still
    // covers a star in the high bound.
    if (c == '~' && fill == 0) c = '*';
    out[i] = c;
  }
  out[n - 1] = '\0';
  if (fill == 255) out = CaseCoveringHigh(out.substr(0, n - 1)) + '\0';
  if (bound.empty() || key.part_type == 1) {
    bound = out;
  } else {
    // A later key part is joined on after the earlier bound's NUL is dropped, so the bound keeps a
    // single closing NUL.
    bound = BoundKey(bound) + out;
  }
  return 1;
}

int set_key_bounds(report_model& m, const expression_node& n, const k_node& key) {
  if (n.right == nullptr) return 1;
  const field_node& r = *n.right;
  switch (n.code) {
    case 17: case 92:
      build_key_bound(m.key_range_low, r, key, 0);
      build_key_bound(m.key_range_high, r, key, 255);
      break;
    // Codes 26 and 33 give the same inclusive bound, as 20 and 21 do below, so the range may hold
    // keys that the condition itself rejects. The opposite bound is opened only if empty, which
    // keeps one set by an earlier condition.
    case 26: case 33:
      build_key_bound(m.key_range_high, r, key, 255);
      if (m.key_range_low.empty()) open_key_bound(m.key_range_low, m.key_range_high.size(), 0, r);
      break;
    case 20: case 21:
      build_key_bound(m.key_range_low, r, key, 0);
      if (m.key_range_high.empty()) open_key_bound(m.key_range_high, m.key_range_low.size(), 255, r);
      break;
    case kCompareRange:
      if (!n.more_operands.empty() && n.more_operands[0] != nullptr) {
        build_key_bound(m.key_range_low, r, key, 0);
        build_key_bound(m.key_range_high, *n.more_operands[0], key, 255);
      }
      break;
    default:
      break;
  }
  return 1;
}

namespace {

file_node* FileById(report_model& m, int id) {
  for (auto& f : m.file_chain)
    if (f->file_id == id) return f.get();
  return nullptr;
}

bool PromptLiteral(report_model& m, const field_node* f, prompt_node** prompt) {
  for (auto& pr : m.prompt_list)
    if (pr->literal == f) {
      *prompt = pr.get();
      return true;
    }
  return false;
}

}  // namespace

int derive_key_range(report_model& m, const expression_node& n) {
  // The flag is 2 while no key is chosen, 1 once one is, and 0 when no range is to be used. "Not
  // equal" is skipped because it does not describe one unbroken stretch of keys.
  if (m.key_range_flag == 0 || n.code == 36 || n.left == nullptr || n.right == nullptr) return 1;
  const field_node& l = *n.left;
  if (l.owning_file == 0 || l.value_kind == kValueComputed) return 1;
  file_node* f = FileById(m, l.owning_file);
  if (f == nullptr) return 1;
  for (const k_node& k : f->keys) {
    if (k.part_value != l.value_position || k.part_flag != l.data_type || l.record_number != 0) continue;
    const field_node& r = *n.right;
    if (m.key_range_flag == 2) {
      // A range can start only at a key's leading part, since keys are ordered by that part first.
      if (k.part_type != 1) continue;
      if (n.code == kCompareList) return 1;
      // Only texts give a key range here: the suite's keyed files hold their
      // keys as text, and the number forms of the outside kinds are not read.
      const bool qualifies = r.value_kind == kValueTextLiteral || r.data_type == 12;
      if (!qualifies || k.part_flag != 0) return 1;
    } else {
      if (n.code == kCompareList) {
        m.key_range_flag = 0;
        return 1;
      }
      if (l.owning_file != m.key_range_file || k.key_number != m.key_range_key) return 1;
      // A later condition on the same key only narrows the range when it is
      // of the same text form; anything else leaves the range as it is.
      if (r.value_kind != kValueTextLiteral && r.data_type != 12) return 1;
    }
    prompt_node* prompt = nullptr;
    if (PromptLiteral(m, n.right, &prompt)) {
      // The answer is not known yet: the range stays open until the run's
      // prompts are answered.
      prompt->key_range_links[0] = const_cast<k_node*>(&k);
      prompt->key_range_links[1] = const_cast<expression_node*>(&n);
    } else {
      set_key_bounds(m, n, k);
    }
    m.key_range_file = l.owning_file;
    m.key_range_key = k.key_number;
    m.key_range_flag = 1;
    return 1;
  }
  return 1;
}

int key_in_range(rw_program& p, report_model& m, const file_node& file) {
  const k_node* first = nullptr;
  for (const k_node& k : file.keys)
    if (k.key_number == m.key_range_key) {
      first = &k;
      break;
    }
  // A file without the chosen key is not limited by the range.
  if (first == nullptr) return 1;
  std::string key;
  if (file.file_kind == 25 || file.file_kind == 26) {
    key.assign(file.found_key.begin(), file.found_key.end());
  } else {
    bool in = false;
    for (const k_node& k : file.keys) {
      if (&k == first) in = true;
      if (!in) continue;
      // The parts of the key must stand next to each other in the list: the first entry with
      // another key number ends the assembly.
      if (k.key_number != m.key_range_key) break;
      field_node part;
      part.owning_file = file.file_id;
      part.value_position = k.part_value;
      part.length = k.part_width;
      const located_field at = locate_field(p, m, part, kReadBuffer);
      if (at.data != nullptr) key.append(reinterpret_cast<const char*>(at.data), static_cast<size_t>(at.length));
    }
  }
  // Byte order, as the keyed files keep their keys: the bounds already
  // cover both cases of their letters.
  const std::string low = BoundKey(m.key_range_low);
  const std::string high = BoundKey(m.key_range_high);
  // Only the length that key and bound share is compared, so an empty bound excludes nothing.
  // memcmp compares unsigned bytes, which the 0xFF fill relies on.
  const size_t nl = std::min(low.size(), key.size());
  if (std::memcmp(key.data(), low.data(), nl) < 0) return 0;
  const size_t nh = std::min(high.size(), key.size());
  if (std::memcmp(key.data(), high.data(), nh) > 0) return 0;
  return 1;
}

int record_matches_key(rw_program& p, report_model& m, const file_node& file, const char* key,
                       int key_number, int n) {
  int used = 0;
  for (const k_node& k : file.keys) {
    if (k.key_number != key_number) continue;
    if (used >= n) break;
    field_node part;
    part.owning_file = file.file_id;
    part.value_position = k.part_value;
    part.length = k.part_width;
    const located_field at = locate_field(p, m, part, kReadBuffer);
    // The last part is cut to what remains of n: parts of 4 and 6 bytes with n = 7 compare 4
    // bytes, then 3.
    const int take = std::min(at.data ? at.length : 0, n - used);
    if (take > 0 && compare_text_nocase(reinterpret_cast<const char*>(at.data), key + used, take) != 0) return 0;
    used += take;
    // A part that yields no bytes ends the check, and what was compared so far counts as a match.
    if (take == 0) break;
  }
  return 1;
}
