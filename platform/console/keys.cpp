/*
 * Translates key codes to and from their script names and into the report writer's numbers. Both
 * name functions search one table from the front, so its order decides which name a code gets,
 * while any of its names leads back to the code. The report writer's numbers come from a separate
 * list of pairs. The tables do not change once built.
 */
#include "platform/console/keys.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/console/cp437.h"

namespace console {

namespace {

// Scan codes of the letter keys A..Z.
constexpr std::array<int, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The report writer's numbers for the extended keys it knows.
constexpr std::array<std::pair<int, int>, 29> kReportWriterKeys = {{
    {key::kF1 + 0, rw_key::kF1 + 0}, {key::kF1 + 1, rw_key::kF1 + 1},
    {key::kF1 + 2, rw_key::kF1 + 2}, {key::kF1 + 3, rw_key::kF1 + 3},
    {key::kF1 + 4, rw_key::kF1 + 4}, {key::kF1 + 5, rw_key::kF1 + 5},
    {key::kF1 + 6, rw_key::kF1 + 6}, {key::kF1 + 7, rw_key::kF1 + 7},
    {key::kF1 + 8, rw_key::kF1 + 8}, {key::kF1 + 9, rw_key::kF1 + 9},
    {key::kHome, rw_key::kHome},     {key::kUp, rw_key::kUp},
    {key::kPgUp, rw_key::kPgUp},     {key::kLeft, rw_key::kLeft},
    {key::kRight, rw_key::kRight},   {key::kEnd, rw_key::kEnd},
    {key::kDown, rw_key::kDown},     {key::kPgDn, rw_key::kPgDn},
    {key::kIns, rw_key::kIns},       {key::kDel, rw_key::kDel},
    {key::kCtrlLeft, rw_key::kCtrlLeft},
    {key::kCtrlRight, rw_key::kCtrlRight},
    {key::kExtended + 0x31, rw_key::kAltN},
    {key::kExtended + 0x17, rw_key::kAltI},
    {key::kExtended + 0x13, rw_key::kAltR},
    {key::kExtended + 0x21, rw_key::kAltF},
    {key::kExtended + 0x30, rw_key::kAltB},
    {key::kShiftTab, rw_key::kShiftTab},
    {key::kExtended + 0x25, rw_key::kAltK},
}};

struct NamedKey {
  std::string name;
  int code;
};

// Every key-script name. Where a code has two names the first is the one
// key_name() gives.
const std::vector<NamedKey>& named_keys() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<NamedKey> table = [] {
    std::vector<NamedKey> t = {
        {"Enter", key::kEnter},       {"Esc", key::kEscape},
        {"Escape", key::kEscape},     {"Tab", key::kTab},
        {"S-Tab", key::kShiftTab},    {"BS", key::kBackspace},
        {"Backspace", key::kBackspace}, {"Space", ' '},
        {"Up", key::kUp},             {"Down", key::kDown},
        {"Left", key::kLeft},         {"Right", key::kRight},
        {"Home", key::kHome},         {"End", key::kEnd},
        {"PgUp", key::kPgUp},         {"PgDn", key::kPgDn},
        {"Ins", key::kIns},           {"Del", key::kDel},
        {"C-Left", key::kCtrlLeft},   {"C-Right", key::kCtrlRight},
        {"C-Home", key::kCtrlHome},   {"C-End", key::kCtrlEnd},
        {"C-PgUp", key::kCtrlPgUp},   {"C-PgDn", key::kCtrlPgDn},
    };
    for (int n = 1; n <= 10; ++n) {
      const std::string f = "F" + std::to_string(n);
      // F10 is 315 + 10 - 1 = 324; the other three rows count on from their own first key in the
      // same way.
      t.push_back({f, key::kF1 + n - 1});
      t.push_back({"S-" + f, key::kShiftF1 + n - 1});
      t.push_back({"C-" + f, key::kCtrlF1 + n - 1});
      t.push_back({"A-" + f, key::kAltF1 + n - 1});
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
      t.push_back({std::string("A-") + c, key::alt_letter(c)});
      // C-P is 80 - 65 + 1 = 16. C-H, C-I and C-M get 8, 9 and 13, the codes of BS, Tab and Enter;
      // those stand earlier in the table, so key_name keeps giving them.
      t.push_back({std::string("C-") + c, c - 'A' + 1});
    }
    return t;
  }();
  return table;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, which a UTF-8 byte can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int key::alt_letter(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  // Also guards the table index below. For 'n' the index is 13 and the scan code 0x31, which gives
  // 256 + 49 = 305.
  if (upper < 'A' || upper > 'Z') return kNoKey;
  return kExtended + kLetterScanCodes[upper - 'A'];
}

// The two numberings overlap, so a code must be converted just once: 271 is Shift-Tab here and
// becomes 284, but in the report writer's numbers 271 is Right. Shift-F1 (340) is not in the list
// and gives -1, as does 0.
int report_writer_key(int code) {
  if (code >= 1 && code <= 255) return code;
  for (const auto& [ours, theirs] : kReportWriterKeys) {
    if (ours == code) return theirs;
  }
  return -1;
}

std::string key_name(int code) {
  // Printable characters are named by themselves; Space is the exception,
  // being invisible.
  if (code > ' ' && code <= 255) {
    std::string glyph;
    // The code is 33 to 255 here, so the cast loses nothing.
    append_utf8(glyph, cp437_to_unicode(static_cast<std::uint8_t>(code)));
    return glyph;
  }
  for (const NamedKey& k : named_keys()) {
    // The first match wins: 27 gives "Esc", not "Escape".
    if (k.code == code) return k.name;
  }
  // Reached by 28, for example, which gives "#28", and by kNoKey, which gives "#-1".
  return "#" + std::to_string(code);
}

// Not a full inverse of key_name: a glyph such as "q" or a "#28" is not in the table and gives
// nullopt.
std::optional<int> key_from_name(std::string_view name) {
  for (const NamedKey& k : named_keys()) {
    if (same_name(k.name, name)) return k.code;
  }
  return std::nullopt;
}

}  // namespace console
