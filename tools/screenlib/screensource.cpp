/*
 * Turns screen descriptions in a line-based text language into binary records, and a set of such
 * records into an index and a data file. The parser reads a line at a time, and its mode decides
 * how: outside a screen, among a screen's directives, or inside an image or paint block.
 * Directives gather in a draft, since size, colours and image may come in any order; "end" checks
 * the draft as a whole, draws it on a scratch console screen and encodes that. Sources are parsed
 * one by one into a shared list, and the library is built from the list afterwards.
 */
#include "tools/screenlib/screensource.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "platform/console/cp437.h"
#include "platform/console/screen.h"
#include "reportwriter/foundation/screenarea.h"

namespace {

constexpr int kMaxScreenNumber = 65534;  // the index count is a 16-bit word
// The colour of a screen that has no "colour" line.
constexpr console::Attribute kDefaultColour = 0x17;

// Carriage returns count as blanks, so a source with CR LF line ends reads the same. A line of
// nothing but blanks gives an empty view.
std::string_view trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The words are views into the source text, so what is kept longer, such as option values, is
// copied into strings by the callers.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    const std::size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// The whole word must be a number: "12x" and an empty word give nothing, and so does a value too
// large for a long. A minus sign is accepted, which item values need; the callers check the range.
std::optional<long> decimal(std::string_view s) {
  long v = 0;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

// Takes "1F" and "0x1F" alike, both 31. The prefix is dropped only when something follows it, so a
// bare "0x" is read as it stands, stops at the x and is refused.
std::optional<int> hex_byte(std::string_view s) {
  if (s.size() > 2 && (s.substr(0, 2) == "0x" || s.substr(0, 2) == "0X")) s.remove_prefix(2);
  if (s.empty() || s.size() > 2) return std::nullopt;
  int v = 0;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v, 16);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

// The source's UTF-8 text as CP437 bytes; false (with the reason) for a
// control character, a character CP437 lacks, or bytes that are no UTF-8.
bool to_cp437(std::string_view utf8, std::string& out, std::string& why) {
  out.clear();
  while (!utf8.empty()) {
    const console::Utf8Step step = console::decode_utf8(utf8);
    if (step.status != console::Utf8Step::kOk) {
      why = "the line is not valid UTF-8";
      return false;
    }
    if (step.code < 0x20 || step.code == 0x7F) {
      why = "a control character (a tab?) in the text: only printing characters may be used";
      return false;
    }
    const int b = console::unicode_to_cp437(step.code);
    if (b < 0) {
      why = "a character that code page 437 does not have";
      return false;
    }
    // One byte per character, so a row's size is its width in screen cells: an accented letter of
    // two bytes in the source is one byte here.
    out.push_back(static_cast<char>(b));
    utf8.remove_prefix(static_cast<std::size_t>(step.length));
  }
  return true;
}

// An item together with a note whether its "field" line has come, which check_entry_item asks for.
// The note is dropped when the screen is finished.
struct pending_item {
  screen_item item;
  bool has_field = false;
};

// What has been read of the current screen. Rows and columns of -1 and the empty optionals mean
// "not given", so finish can tell a missing line from one that says 0.
struct screen_draft {
  int number = 0;
  int type = kScreenItemList;
  std::string origin;
  int at_row = 0;
  int at_col = 0;
  int rows = -1;  // from "size", else the image's
  int cols = -1;
  console::Attribute colour = kDefaultColour;
  std::optional<screen_box> box;
  int previous = 0;
  int next = 0;
  std::optional<entry_field> field;
  std::vector<pending_item> items;
  std::vector<std::string> image;  // CP437 rows
  std::vector<std::string> paint;  // letter rows
  std::map<char, console::Attribute> colours;
};

// Serves one source. It keeps a view of the name and a reference to the output list, so both must
// outlive it. Screens finished before an error stay in the list.
class parser {
 public:
  parser(std::string_view name, std::vector<compiled_screen>& out) : name_(name), out_(out) {}

  // Runs until pos has passed the end, so a last line without a newline is read too; after a final
  // newline one more, empty line is read, which is skipped outside a block. A screen still open at
  // the end is reported at its own "screen" line and not at the last line.
  bool run(std::string_view text, std::string& error) {
    std::size_t pos = 0;
    while (pos <= text.size()) {
      std::size_t nl = text.find('\n', pos);
      if (nl == std::string_view::npos) nl = text.size();
      ++line_;
      if (!line(text.substr(pos, nl - pos))) {
        error = error_;
        return false;
      }
      pos = nl + 1;
    }
    if (draft_) {
      error = where(draft_line_) + "screen " + std::to_string(draft_->number) +
              " has no \"end\"";
      return false;
    }
    return true;
  }

 private:
  enum class mode { outside, screen, image, paint };

  std::string where(int l) const { return std::string(name_) + ":" + std::to_string(l) + ": "; }

  // Returns false so that a check can end in "return fail(...)". The message starts with the
  // source's name and the current line.
  bool fail(const std::string& message) {
    error_ = where(line_) + message;
    return false;
  }

  bool line(std::string_view raw) {
    const std::string_view t = trim(raw);
    // Blocks are handled before the test for empty lines and "#". Inside a block neither is
    // skipped, so a forgotten "|" is an error and cannot silently shift the rows below it.
    if (mode_ == mode::image || mode_ == mode::paint) {
      // Leading blanks only indent the block; the row itself starts after
      // its "|" and runs to the end of the line, trailing blanks included.
      std::string_view row = raw;
      if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
      row.remove_prefix(std::min(row.find_first_not_of(" \t"), row.size()));
      // "end" is compared without its blanks, so an indented one closes the block, while a row
      // reading "|end" is text. The raw line "  |AB  " goes on as "|AB  ".
      return t == "end" ? block_line(t) : block_line(row);
    }
    if (t.empty() || t[0] == '#') return true;
    const std::vector<std::string_view> w = words(t);
    if (mode_ == mode::outside) {
      if (w[0] != "screen") return fail("expected \"screen <number> <help|entry|list>\"");
      return begin_screen(w);
    }
    return directive(w);
  }

  bool block_line(std::string_view t) {
    if (t == "end") {
      mode_ = mode::screen;
      return true;
    }
    if (t.empty() || t[0] != '|') {
      return fail("a line of an image or paint block begins with \"|\" (or the block ends with \"end\")");
    }
    std::string bytes;
    std::string why;
    // Only the text after "|" counts, trailing blanks included.
    std::string_view rest = t.substr(1);
    // A lone "|" gives an empty row, which is stored and keeps its place in the image.
    if (!to_cp437(rest, bytes, why)) return fail(why);
    (mode_ == mode::image ? draft_->image : draft_->paint).push_back(bytes);
    return true;
  }

  // Duplicate numbers are not looked for here, since the two screens may come from different
  // sources; build_screen_library finds them with the help of origin.
  bool begin_screen(const std::vector<std::string_view>& w) {
    if (w.size() != 3) return fail("expected \"screen <number> <help|entry|list>\"");
    const auto n = decimal(w[1]);
    if (!n || *n < 0 || *n > kMaxScreenNumber) {
      return fail("a screen number is 0-" + std::to_string(kMaxScreenNumber));
    }
    int type;
    if (w[2] == "help") {
      type = kScreenHelpPage;
    } else if (w[2] == "entry") {
      type = kScreenEntry;
    } else if (w[2] == "list") {
      type = kScreenItemList;
    } else {
      return fail("a screen is a \"help\" page, an \"entry\" screen or a \"list\" screen");
    }
    draft_.emplace();
    draft_->number = static_cast<int>(*n);
    draft_->type = type;
    draft_->origin = std::string(name_) + ":" + std::to_string(line_);
    draft_line_ = line_;
    mode_ = mode::screen;
    return true;
  }

  // "<word> a b c ..." with exactly `count` numbers in the given ranges.
  bool numbers(const std::vector<std::string_view>& w, std::initializer_list<std::pair<long, long>> ranges,
               std::vector<int>& out) {
    if (w.size() != ranges.size() + 1) {
      return fail("\"" + std::string(w[0]) + "\" takes " + std::to_string(ranges.size()) + " numbers");
    }
    out.clear();
    std::size_t i = 1;
    for (const auto& [lo, hi] : ranges) {
      // The message names the range, so "at 25 0" is told that 0-24 is needed.
      const auto v = decimal(w[i]);
      if (!v || *v < lo || *v > hi) {
        return fail("\"" + std::string(w[i]) + "\" in \"" + std::string(w[0]) + "\": a number " +
                    std::to_string(lo) + "-" + std::to_string(hi) + " is needed");
      }
      out.push_back(static_cast<int>(*v));
      ++i;
    }
    return true;
  }

  // key=value options; every key must be one of `allowed`.
  bool options(const std::vector<std::string_view>& w, std::initializer_list<std::string_view> allowed,
               std::map<std::string, std::string>& out) {
    out.clear();
    for (std::size_t i = 1; i < w.size(); ++i) {
      const std::size_t eq = w[i].find('=');
      if (eq == std::string_view::npos || eq == 0) {
        return fail("\"" + std::string(w[i]) + "\": options are written name=value");
      }
      const std::string key(w[i].substr(0, eq));
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        return fail("\"" + std::string(w[0]) + "\" has no option \"" + key + "\"");
      }
      if (out.count(key)) return fail("option \"" + key + "\" given twice");
      // The value is what follows the first "=" and may be empty; the code that reads the option
      // refuses what does not fit.
      out[key] = std::string(w[i].substr(eq + 1));
    }
    return true;
  }

  // Without a fallback the option must be given; a fallback is used as it is, without the range
  // check. The ranges passed in are also what lets the callers narrow v to a byte or a 16-bit
  // field without losing anything.
  bool option_number(const std::map<std::string, std::string>& o, const std::string& key, long lo,
                     long hi, std::optional<long> fallback, long& v) {
    const auto it = o.find(key);
    if (it == o.end()) {
      if (!fallback) return fail("option \"" + key + "\" is needed");
      v = *fallback;
      return true;
    }
    const auto n = decimal(it->second);
    if (!n || *n < lo || *n > hi) {
      return fail("option \"" + key + "\": a number " + std::to_string(lo) + "-" + std::to_string(hi) +
                  " is needed");
    }
    v = *n;
    return true;
  }

  // Handles one line between "screen" and its "end", outside the blocks. Once finish succeeds the
  // draft is gone and d refers to nothing, so "end" has to return at once.
  bool directive(const std::vector<std::string_view>& w) {
    screen_draft& d = *draft_;
    const std::string_view k = w[0];
    std::vector<int> n;
    if (k == "end") {
      if (w.size() != 1) return fail("\"end\" stands alone");
      return finish();
    }
    if (k == "image" || k == "paint") {
      if (w.size() != 1) return fail("\"" + std::string(k) + "\" stands alone; its lines follow");
      std::vector<std::string>& block = k == "image" ? d.image : d.paint;
      if (!block.empty()) return fail("a screen has one " + std::string(k) + " block");
      // From the next line on, line() hands the text to block_line until "end" sets the mode back.
      mode_ = k == "image" ? mode::image : mode::paint;
      return true;
    }
    if (k == "at") {
      if (!numbers(w, {{0, console::kRows - 1}, {0, console::kCols - 1}}, n)) return false;
      d.at_row = n[0];
      d.at_col = n[1];
      return true;
    }
    if (k == "size") {
      if (!numbers(w, {{1, console::kRows}, {1, console::kCols}}, n)) return false;
      d.rows = n[0];
      d.cols = n[1];
      return true;
    }
    if (k == "colour") {
      if (w.size() != 2 || !hex_byte(w[1])) return fail("\"colour\" takes an attribute in hexadecimal (17)");
      d.colour = static_cast<console::Attribute>(*hex_byte(w[1]));
      return true;
    }
    if (k == "colours") {
      if (w.size() < 2) return fail("\"colours\" takes letter=attribute pairs (A=1F)");
      for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string_view p = w[i];
        // The second byte must be "=", so a letter is a single byte. "." and a blank are refused
        // because in a paint row they leave the screen's colour.
        const auto a = p.size() >= 3 && p[1] == '=' ? hex_byte(p.substr(2)) : std::nullopt;
        const char letter = p.empty() ? ' ' : p[0];
        if (!a || letter == '.' || letter == ' ' || letter == '|') {
          return fail("\"" + std::string(p) + "\": colours are letter=attribute pairs (A=1F)");
        }
        // A letter given again takes the later attribute. The letters are looked up when the
        // screen is finished, so this line may also stand after the paint block.
        d.colours[letter] = static_cast<console::Attribute>(*a);
      }
      return true;
    }
    if (k == "box") {
      if (d.type == kScreenHelpPage) return fail("a help page has no box");
      if (!numbers(w, {{0, console::kRows - 1}, {0, console::kCols - 1}, {0, console::kRows - 1},
                       {0, console::kCols - 1}},
                   n)) {
        return false;
      }
      if (n[2] < n[0] || n[3] < n[1]) return fail("the box's second corner lies before its first");
      // The second corner does not lie before the first, so this is the box with all four numbers
      // 0.
      if (n[2] == 0 && n[3] == 0) return fail("a box ending at row 0, column 0 would frame nothing");
      d.box = screen_box{static_cast<std::uint8_t>(n[0]), static_cast<std::uint8_t>(n[1]),
                         static_cast<std::uint8_t>(n[2]), static_cast<std::uint8_t>(n[3])};
      return true;
    }
    if (k == "previous" || k == "next") {
      if (d.type != kScreenHelpPage) return fail("only help pages have a previous and a next page");
      if (!numbers(w, {{0, kMaxScreenNumber}}, n)) return false;
      (k == "previous" ? d.previous : d.next) = n[0];
      return true;
    }
    if (k == "field") return field_line(w);
    if (k == "item") return item_line(w);
    return fail("unknown word \"" + std::string(k) + "\"");
  }

  // Reads the field of an entry screen, or of the list item just before it. The options are
  // checked first, so a misplaced field with a bad number is reported for the number.
  bool field_line(const std::vector<std::string_view>& w) {
    screen_draft& d = *draft_;
    std::map<std::string, std::string> o;
    if (!options(w, {"row", "col", "length", "kind", "prompt", "help"}, o)) return false;
    long row, col, length, prompt, help;
    if (!option_number(o, "row", 0, console::kRows - 1, std::nullopt, row) ||
        !option_number(o, "col", 0, console::kCols - 1, std::nullopt, col) ||
        !option_number(o, "length", 1, console::kCols, std::nullopt, length) ||
        !option_number(o, "prompt", 0, kMaxScreenNumber, 0, prompt) ||
        !option_number(o, "help", 0, kMaxScreenNumber, 0, help)) {
      return false;
    }
    // The sum is one past the last column used: column 70 with length 10 gives 80, ends at column
    // 79 and passes; column 71 is refused.
    if (col + length > console::kCols) return fail("the field runs past column 79");
    int kind = kInputText;
    if (const auto it = o.find("kind"); it != o.end()) {
      if (it->second == "text") {
        kind = kInputText;
      } else if (it->second == "numeric") {
        kind = kInputNumeric;
      } else if (it->second == "either") {
        kind = kInputByEntryMode;
      } else {
        return fail("a field's kind is text, numeric or either");
      }
    }
    entry_field f;
    f.prompt_screen = static_cast<std::uint16_t>(prompt);
    f.row = static_cast<std::uint8_t>(row);
    f.column = static_cast<std::uint8_t>(col);
    f.maximum_length = static_cast<std::uint8_t>(length);
    f.input_kind = static_cast<std::uint8_t>(kind);
    f.help_page = static_cast<std::uint16_t>(help);

    if (d.type == kScreenEntry) {
      if (d.field) return fail("an entry screen has one field");
      d.field = f;
      return true;
    }
    // has_field keeps a second field line after the same item from replacing the first; such a
    // line falls through to the error below.
    if (d.type == kScreenItemList && !d.items.empty() && d.items.back().item.kind == kItemWithEntry &&
        !d.items.back().has_field) {
      d.items.back().item.field = f;
      d.items.back().has_field = true;
      return true;
    }
    return fail("a field belongs to an entry screen, or follows an item of kind=entry");
  }

  bool item_line(const std::vector<std::string_view>& w) {
    screen_draft& d = *draft_;
    if (d.type != kScreenItemList) return fail("only list screens have items");
    if (d.items.size() == 255) return fail("a screen has at most 255 items");
    std::map<std::string, std::string> o;
    if (!options(w, {"row", "col", "length", "value", "kind", "help"}, o)) return false;
    long row, col, length, value, help;
    if (!option_number(o, "row", 0, console::kRows - 1, std::nullopt, row) ||
        !option_number(o, "col", 0, console::kCols - 1, std::nullopt, col) ||
        !option_number(o, "length", 0, console::kCols, std::nullopt, length) ||
        !option_number(o, "value", -32768, 32767, std::nullopt, value) ||
        !option_number(o, "help", 0, kMaxScreenNumber, 0, help)) {
      return false;
    }
    if (col + length > console::kCols) return fail("the item runs past column 79");
    pending_item p;
    if (const auto it = o.find("kind"); it != o.end()) {
      if (it->second == "plain") {
        p.item.kind = kItemPlain;
      } else if (it->second == "entry") {
        p.item.kind = kItemWithEntry;
      } else if (it->second == "finish") {
        p.item.kind = kItemFinish;
      } else {
        return fail("an item's kind is plain, entry or finish");
      }
    }
    p.item.row = static_cast<std::uint8_t>(row);
    p.item.column = static_cast<std::uint8_t>(col);
    p.item.length = static_cast<std::uint8_t>(length);
    p.item.value = static_cast<std::int16_t>(value);
    p.item.help_page = static_cast<std::uint16_t>(help);
    // Looks at the last item stored, so it must run before push_back; afterwards it would test the
    // new item, whose field line cannot have come yet.
    if (!check_entry_item()) return false;
    d.items.push_back(p);
    return true;
  }

  // An item of kind=entry must have been given its field before the next
  // item or the end of the screen.
  bool check_entry_item() {
    const screen_draft& d = *draft_;
    if (!d.items.empty() && d.items.back().item.kind == kItemWithEntry && !d.items.back().has_field) {
      return fail("the item of kind=entry before this line has no \"field\" line after it");
    }
    return true;
  }

  // Checks what could not be judged line by line, then draws and encodes the screen. An error
  // leaves the draft as it is, but run stops there.
  bool finish() {
    screen_draft& d = *draft_;
    if (!check_entry_item()) return false;
    if (d.type == kScreenEntry && !d.field) return fail("an entry screen needs a \"field\" line");
    if (d.image.empty() && d.rows < 0) return fail("a screen needs an image or a \"size\"");

    // Starts at 1 so that an image of empty rows still makes a screen one column wide.
    std::size_t widest = 1;
    for (const std::string& r : d.image) widest = std::max(widest, r.size());
    // "size" sets both numbers, so they come either both from it or both from the image: the rows
    // "AB" and "ABCD" alone give 2 rows and 4 columns.
    const int rows = d.rows >= 0 ? d.rows : static_cast<int>(d.image.size());
    const int cols = d.cols >= 0 ? d.cols : static_cast<int>(widest);
    if (d.rows >= 0 && (static_cast<int>(d.image.size()) > rows || static_cast<int>(widest) > cols)) {
      return fail("the image is larger than the screen's \"size\"");
    }
    if (static_cast<int>(d.paint.size()) > rows) return fail("the paint block has more rows than the screen");
    for (const std::string& p : d.paint) {
      if (static_cast<int>(p.size()) > cols) return fail("the paint block is wider than the screen");
    }
    // The corners are inclusive, hence the -1: 2 rows and 4 columns at row 5, column 10 end at row
    // 6, column 13. Five rows from row 20 end at 24 and fit; six would reach 25 and be refused.
    const screen_area rect{d.at_row, d.at_col, d.at_row + rows - 1, d.at_col + cols - 1};
    if (rect.row2 >= console::kRows || rect.col2 >= console::kCols) {
      return fail("screen " + std::to_string(d.number) + " runs off the 80 x 25 screen (rows " +
                  std::to_string(rect.row1) + "-" + std::to_string(rect.row2) + ", columns " +
                  std::to_string(rect.col1) + "-" + std::to_string(rect.col2) + ")");
    }

    // Cells beyond the image's text become blanks in the screen's colour, and the paint block may
    // colour those as well.
    console::Screen s;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const std::string* text = r < static_cast<int>(d.image.size()) ? &d.image[r] : nullptr;
        const std::string* paint = r < static_cast<int>(d.paint.size()) ? &d.paint[r] : nullptr;
        console::Cell cell{' ', d.colour};
        if (text && c < static_cast<int>(text->size())) cell.ch = static_cast<std::uint8_t>((*text)[c]);
        if (paint && c < static_cast<int>(paint->size())) {
          const char letter = (*paint)[c];
          if (letter != '.' && letter != ' ') {
            const auto it = d.colours.find(letter);
            if (it == d.colours.end()) {
              return fail("the paint block uses \"" + std::string(1, letter) +
                          "\", which no \"colours\" line gives an attribute");
            }
            cell.attr = it->second;
          }
        }
        s.at(rect.row1 + r, rect.col1 + c) = cell;
      }
    }

    compiled_screen out;
    out.number = d.number;
    out.origin = d.origin;
    screen_record& rec = out.record;
    rec.type = static_cast<std::uint8_t>(d.type);
    rec.rect = rect;
    rec.image.resize(screen_area_bound(rect));
    // The buffer was made as long as screen_area_bound says; this cuts it to the length the
    // encoder returns.
    rec.image.resize(encode_screen_area(s, rect, rec.image.data(), rec.image.size()));
    rec.previous_page = static_cast<std::uint16_t>(d.previous);
    rec.next_page = static_cast<std::uint16_t>(d.next);
    if (d.box) rec.box = *d.box;
    if (d.field) rec.field = *d.field;
    for (const pending_item& p : d.items) rec.items.push_back(p.item);
    // Appended only after the checks above, so a screen with an error leaves no half-made record
    // in the list.
    out_.push_back(std::move(out));
    draft_.reset();
    mode_ = mode::outside;
    return true;
  }

  std::string_view name_;
  std::vector<compiled_screen>& out_;
  int line_ = 0;
  int draft_line_ = 0;
  mode mode_ = mode::outside;
  std::optional<screen_draft> draft_;
  std::string error_;
};

}  // namespace

bool parse_screen_source(std::string_view text, std::string_view name,
                         std::vector<compiled_screen>& out, std::string& error) {
  parser p(name, out);
  return p.run(text, error);
}

bool build_screen_library(const std::vector<compiled_screen>& screens,
                          std::vector<std::uint8_t>& index, std::vector<std::uint8_t>& data,
                          std::string& error) {
  if (screens.empty()) {
    error = "no screens to build a library from";
    return false;
  }
  // Sorted by number whatever the order in the sources, so the records are written in that order
  // and the last entry gives the size of the index. The pointers stay good because screens is not
  // changed here.
  std::map<int, const compiled_screen*> by_number;
  for (const compiled_screen& s : screens) {
    const auto [it, fresh] = by_number.emplace(s.number, &s);
    // emplace leaves the first definition in place, so the message can name both places.
    if (!fresh) {
      error = s.origin + ": screen " + std::to_string(s.number) + " is already defined at " +
              it->second->origin;
      return false;
    }
  }
  // One slot for each number from 0 to the highest, gaps marked kNoScreenOffset. Screens 3 and 5
  // make six slots: slot 3 holds 0, slot 5 the length of screen 3's record, the others the mark.
  // The highest number allowed, 65534, makes 65535 slots, which a 16-bit count can still hold.
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(by_number.rbegin()->first) + 1,
                                     kNoScreenOffset);
  // The two outputs are first touched here, after the duplicate check, so an error leaves them as
  // they were.
  data.clear();
  for (const auto& [number, s] : by_number) {
    // Taken before the record is appended, so it is where the record begins.
    offsets[static_cast<std::size_t>(number)] = static_cast<std::uint32_t>(data.size());
    const std::vector<std::uint8_t> bytes = serialize_screen_record(s->record);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  index = serialize_screen_index(offsets);
  return true;
}
