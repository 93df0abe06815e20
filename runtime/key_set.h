// Key sets and key tokens: which function keys may end a field or leave a
// menu, and which key a key-bar item is about.
//
// The programs write keys as tokens: a digit k is Fk ("0" is F10), "*" + digit
// the shifted key ("*0" Shift-F10), "@" + digit the Alt key ("@1" Alt-F1) and
// "#" + digit the Ctrl key ("#1" Ctrl-F1). A key set is the text between "{"
// and "}" in a script or menu spec: tokens run together, with blanks keeping
// the places of keys switched off ("{2 0*0}" is F2, F10 and Shift-F10).
// Three further characters occur in key sets and stand for no key: "!"
// (Escape leaves, which it always does), "~" (a place the program fills in
// before use; left unfilled it is a switched-off key) and a "#" not followed
// by a digit.
//
// A caller may assume: a parsed key set holds only codes of keys.h
// (315-324, 340-349, 350-359, 360-369); anything else in the text is refused
// with run-time error 5 naming the text.

#ifndef HTA_RUNTIME_KEY_SET_H_
#define HTA_RUNTIME_KEY_SET_H_

#include <string_view>
#include <vector>

namespace runtime {

struct KeySet {
  std::vector<int> keys;  // key codes, in the order written

  bool contains(int key) const;
};

// The keys of `chars`, the text between the braces. Throws ErrorTrap
// (run-time error 5) on a character that is not part of a token, or on "*"
// or "@" without a digit after it.
KeySet ParseKeySet(std::string_view chars);

// A token at the front of `text`: its key code and how many characters it
// takes; code 0 and length 0 when `text` does not start with a token.
struct KeyToken {
  int code = 0;
  int length = 0;
};
KeyToken ReadKeyToken(std::string_view text);

// True for the keys a key set can name: F1-F10 plain, shifted, Ctrl, Alt.
bool IsFunctionKey(int key);

}  // namespace runtime

#endif  // HTA_RUNTIME_KEY_SET_H_
