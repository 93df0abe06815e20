/*
 * Translates the programs' one- and two-character key tokens into console key codes. ParseKeySet
 * walks the text and asks ReadKeyToken at each place, which the key bar also uses for its items,
 * so both read tokens alike.
 */
#include "runtime/key_set.h"

#include <algorithm>
#include <string>

#include "platform/console/keys.h"
#include "runtime/error_trap.h"

namespace runtime {

namespace {

// Relies on each bank of ten keys having consecutive codes. Digit "0" counts as 10, so with F1 at
// 315 it gives 315 + 10 - 1 = 324.
int FunctionKeyOfDigit(int base, char digit) {
  const int n = digit == '0' ? 10 : digit - '0';
  return base + n - 1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool KeySet::contains(int key) const { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

KeyToken ReadKeyToken(std::string_view text) {
  if (text.empty()) return {};
  const char c = text[0];
  if (IsDigit(c)) return {FunctionKeyOfDigit(console::key::kF1, c), 1};
  if (text.size() < 2 || !IsDigit(text[1])) return {};
  switch (c) {
    case '*':
      return {FunctionKeyOfDigit(console::key::kShiftF1, text[1]), 2};
    case '@':
      return {FunctionKeyOfDigit(console::key::kAltF1, text[1]), 2};
    case '#':
      return {FunctionKeyOfDigit(console::key::kCtrlF1, text[1]), 2};
    default:
      return {};
  }
}

KeySet ParseKeySet(std::string_view chars) {
  KeySet set;
  std::size_t i = 0;
  while (i < chars.size()) {
    const KeyToken token = ReadKeyToken(chars.substr(i));
    if (token.length > 0) {
      set.keys.push_back(token.code);
      i += static_cast<std::size_t>(token.length);
      continue;
    }
    const char c = chars[i];
    // Tokens were tried first, so "#8" has already been taken as Ctrl-F8 and only a "#" without a
    // digit arrives here.
    if (c == ' ' || c == '!' || c == '~' || c == '#') {
      ++i;
      continue;
    }
    // The place in the message counts from 1.
    RaiseError(error::kIllegalFunctionCall,
               "key set {" + std::string(chars) + "}: \"" + std::string(1, c) + "\" at place " +
                   std::to_string(i + 1) + " is not a key (a digit, * or @ and a digit, or a blank)");
  }
  return set;
}

bool IsFunctionKey(int key) {
  using namespace console::key;
  return (key >= kF1 && key <= kF10) || (key >= kShiftF1 && key <= kShiftF1 + 9) ||
         (key >= kCtrlF1 && key <= kCtrlF1 + 9) || (key >= kAltF1 && key <= kAltF1 + 9);
}

}  // namespace runtime
