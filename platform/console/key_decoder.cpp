#include "platform/console/key_decoder.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/console/cp437.h"
#include "platform/console/keys.h"

namespace console {

namespace {

constexpr char kEsc = 0x1B;

// Modifier bits, as xterm numbers them in "CSI 1;m X" (m = 1 + bits).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;
// Not a modifier: the function-key prefix, which only turns digits into F-keys.
constexpr int kFunctionPrefix = 16;

// A key and the codes the PC keyboard gives for it with Shift, Ctrl and Alt
// (0 where it gives the plain key's code).
struct BaseKey {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

constexpr int x(int scan) { return key::kExtended + scan; }

constexpr BaseKey function_base(int n) {
  return {key::kF1 + n - 1, key::kShiftF1 + n - 1, key::kCtrlF1 + n - 1, key::kAltF1 + n - 1};
}

constexpr BaseKey kHome{key::kHome, 0, key::kCtrlHome, x(0x97)};
constexpr BaseKey kUp{key::kUp, 0, x(0x8D), x(0x98)};
constexpr BaseKey kPgUp{key::kPgUp, 0, key::kCtrlPgUp, x(0x99)};
constexpr BaseKey kLeft{key::kLeft, 0, key::kCtrlLeft, x(0x9B)};
constexpr BaseKey kRight{key::kRight, 0, key::kCtrlRight, x(0x9D)};
constexpr BaseKey kEnd{key::kEnd, 0, key::kCtrlEnd, x(0x9F)};
constexpr BaseKey kDown{key::kDown, 0, x(0x91), x(0xA0)};
constexpr BaseKey kPgDn{key::kPgDn, 0, key::kCtrlPgDn, x(0xA1)};
constexpr BaseKey kIns{key::kIns, 0, x(0x92), x(0xA2)};
constexpr BaseKey kDel{key::kDel, 0, x(0x93), x(0xA3)};
constexpr BaseKey kTabKey{key::kTab, key::kShiftTab, x(0x94), x(0xA5)};

// Every key a prefix key can modify (see KeyDecoder::next).
constexpr std::array<BaseKey, 21> kModifiable = {
    function_base(1), function_base(2), function_base(3), function_base(4), function_base(5),
    function_base(6), function_base(7), function_base(8), function_base(9), function_base(10),
    kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel, kTabKey,
};

// The PC gives Alt before Ctrl before Shift when several are held.
int apply_modifiers(const BaseKey& k, int mods) {
  int code = 0;
  if (mods & (kAlt | kMeta)) {
    code = k.alt;
  } else if (mods & kCtrl) {
    code = k.ctrl;
  } else if (mods & kShift) {
    code = k.shift;
  }
  return code != 0 ? code : k.plain;
}

// Keys named by the final byte of "CSI 1;m X" or "SS3 X".
std::optional<BaseKey> base_for_final(char final_byte) {
  switch (final_byte) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return function_base(1);
    case 'Q': return function_base(2);
    case 'R': return function_base(3);
    case 'S': return function_base(4);
    case 'Z': return BaseKey{key::kShiftTab, 0, 0, 0};  // back-tab: already shifted
    default: return std::nullopt;
  }
}

// Keys named by the number of "CSI n;m ~" (VT220 style; 1/4 and 7/8 are
// the Home/End of the Linux console and rxvt, 11-14 the F1-F4 of PuTTY).
std::optional<BaseKey> base_for_tilde(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return function_base(n - 10);
    case 17: case 18: case 19: case 20: case 21: return function_base(n - 11);
    default: return std::nullopt;
  }
}

// "CSI 23~" .. "CSI 34~" are F11-F20 of the VT220: the Linux console and
// rxvt send them for Shift-F1 .. Shift-F10.
int shifted_function_for_tilde(int n) {
  constexpr std::array<int, 10> kNumbers = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (std::size_t i = 0; i < kNumbers.size(); ++i) {
    if (kNumbers[i] == n) return key::kShiftF1 + static_cast<int>(i);
  }
  return kNoKey;
}

struct Step {
  enum Kind { kKey, kDrop, kNeedMore } kind;
  int code;
  std::size_t length;
};

constexpr std::size_t kLongestSequence = 32;

// Decodes "ESC [ ..." or "ESC O ..." from `s`, the introducer ending at
// s[body]. Grammar: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F,
// one final byte 0x40-0x7E.
Step decode_control(std::string_view s, std::size_t body, bool ss3, bool pause) {
  std::size_t i = body;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t params_end = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i == s.size()) {
    if (pause || s.size() > kLongestSequence) {
      // "ESC O" alone is what Alt-Shift-O sends.
      if (ss3 && s.size() == 2) return {Step::kKey, key::alt_letter('O'), 2};
      return {Step::kDrop, 0, s.size()};
    }
    return {Step::kNeedMore, 0, 0};
  }
  const char final_byte = s[i];
  if (final_byte < 0x40 || final_byte > 0x7E) {
    // Broken off by a byte no sequence holds: drop what came before it and
    // decode that byte anew.
    return {Step::kDrop, 0, i};
  }
  const std::size_t length = i + 1;
  const Step drop{Step::kDrop, 0, length};
  if (params_end != i) return drop;  // intermediates: nothing a key sends

  std::vector<int> params;
  int value = 0;
  bool have_digit = false;
  for (std::size_t j = body; j < params_end; ++j) {
    const char c = s[j];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      have_digit = true;
      if (value > 9999) return drop;
    } else if (c == ';') {
      params.push_back(have_digit ? value : 1);
      value = 0;
      have_digit = false;
    } else {
      return drop;  // private markers (< = > ?) and ':' sub-parameters
    }
  }
  if (have_digit || !params.empty()) params.push_back(have_digit ? value : 1);

  if (ss3 && final_byte == 'M') return {Step::kKey, key::kEnter, length};  // keypad Enter

  int modifier = 1;
  std::optional<BaseKey> base;
  if (final_byte == '~' && !ss3) {
    if (params.empty()) return drop;
    if (params.size() > 1) modifier = params[1];
    if (params.size() == 1) {
      const int shifted_f = shifted_function_for_tilde(params[0]);
      if (shifted_f != kNoKey) return {Step::kKey, shifted_f, length};
    }
    base = base_for_tilde(params[0]);
  } else {
    base = base_for_final(final_byte);
    // "CSI 1;5A"; older terminals put the modifier alone after SS3: "SS3 5P".
    if (!ss3 && params.size() > 1) modifier = params[1];
    if (ss3 && !params.empty()) modifier = params.back();
  }
  if (!base || modifier < 1 || modifier > 16) return drop;
  return {Step::kKey, apply_modifiers(*base, modifier - 1), length};
}

Step decode_front(std::string_view s, bool pause) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 == kEsc) {
    if (s.size() == 1) {
      return pause ? Step{Step::kKey, key::kEscape, 1} : Step{Step::kNeedMore, 0, 0};
    }
    const char b1 = s[1];
    if (b1 == '[') {
      // The Linux console's F1-F5: "ESC [ [ A" .. "ESC [ [ E".
      if (s.size() >= 3 && s[2] == '[') {
        if (s.size() == 3) {
          return pause ? Step{Step::kDrop, 0, 3} : Step{Step::kNeedMore, 0, 0};
        }
        if (s[3] >= 'A' && s[3] <= 'E') return {Step::kKey, key::kF1 + (s[3] - 'A'), 4};
        return {Step::kDrop, 0, 4};
      }
      return decode_control(s, 2, false, pause);
    }
    if (b1 == 'O') return decode_control(s, 2, true, pause);
    if (b1 == '\t') return {Step::kKey, key::kShiftTab, 2};  // the Linux console's Meta-Tab
    const int alt = key::alt_letter(b1);  // Alt-letter sent as Escape + letter
    if (alt != kNoKey) return {Step::kKey, alt, 2};
    // Escape typed quickly before a key that starts no sequence (Enter, a
    // digit, Space, another Escape): the Escape key, then that key.
    return {Step::kKey, key::kEscape, 1};
  }
  if (b0 < 0x80) {
    if (b0 == 0x7F) return {Step::kKey, key::kBackspace, 1};  // what most terminals send for it
    if (b0 == 0) return {Step::kDrop, 0, 1};
    return {Step::kKey, b0, 1};
  }
  const Utf8Step u = decode_utf8(s);
  if (u.status == Utf8Step::kIncomplete) {
    return pause ? Step{Step::kDrop, 0, s.size()} : Step{Step::kNeedMore, 0, 0};
  }
  if (u.status == Utf8Step::kInvalid) return {Step::kDrop, 0, 1};
  const int byte = unicode_to_cp437(u.code);
  // Typed text gives printable characters only: the graphic forms of the
  // control codes (☺ = 1 ...) would otherwise pose as Ctrl keys.
  if (byte < 0x80) return {Step::kDrop, 0, static_cast<std::size_t>(u.length)};
  return {Step::kKey, byte, static_cast<std::size_t>(u.length)};
}

// The modifier a prefix key stands for; 0 for any other key.
int prefix_modifier(int code, const PrefixKeys& p) {
  if (code == p.shift) return kShift;
  if (code == p.ctrl) return kCtrl;
  if (code == p.alt) return kAlt;
  if (code == p.function) return kFunctionPrefix;
  return 0;
}

int prefix_key_of(int mods, const PrefixKeys& p) {
  switch (mods) {
    case kShift: return p.shift;
    case kCtrl: return p.ctrl;
    case kAlt: return p.alt;
    case kFunctionPrefix: return p.function;
    default: return 0;
  }
}

int modify_by_prefix(int code, int mods) {
  // Digits stand for the function keys: 1 = F1 ... 9 = F9, 0 = F10.
  if (code >= '0' && code <= '9') code = key::function_key(code == '0' ? 10 : code - '0');
  if (mods == kFunctionPrefix) return code;
  if (mods == kAlt) {
    const int alt = key::alt_letter(static_cast<char>(code));
    if (code < 128 && alt != kNoKey) return alt;
  }
  for (const BaseKey& k : kModifiable) {
    if (k.plain == code) return apply_modifiers(k, mods);
  }
  return code;
}

}  // namespace

bool parse_prefix_key(std::string_view text, int* code) {
  std::string_view letter;
  if (text.size() == 2 && text[0] == '^') {
    letter = text.substr(1);
  } else if (text.size() == 6 && (text.substr(0, 5) == "Ctrl-" || text.substr(0, 5) == "ctrl-" ||
                                  text.substr(0, 5) == "CTRL-")) {
    letter = text.substr(5);
  } else {
    return false;
  }
  char c = letter[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z' || c == 'H' || c == 'I' || c == 'J' || c == 'M') return false;
  *code = c - '@';
  return true;
}

std::string prefix_key_name(int code) { return std::string("^") + static_cast<char>('@' + code); }

void KeyDecoder::feed(std::string_view bytes) { pending_.append(bytes); }

int KeyDecoder::peek(bool pause) const {
  KeyDecoder copy = *this;
  return copy.next(pause);
}

std::string KeyDecoder::unread() const {
  std::string bytes;
  if (const int p = prefix_key_of(prefix_, prefixes_); p != 0) bytes += static_cast<char>(p);
  return bytes + pending_;
}

int KeyDecoder::next(bool pause) {
  while (!pending_.empty()) {
    const Step step = decode_front(pending_, pause);
    if (step.kind == Step::kNeedMore) return kNoKey;
    pending_.erase(0, step.length);
    if (step.kind == Step::kDrop) continue;
    if (const int mods = prefix_modifier(step.code, prefixes_); mods != 0) {
      prefix_ = mods;
      continue;
    }
    if (prefix_ != 0) {
      const int code = modify_by_prefix(step.code, prefix_);
      prefix_ = 0;
      return code;
    }
    return step.code;
  }
  return kNoKey;
}

}  // namespace console
