// Turns the bytes a terminal sends into key codes (keys.h).
//
// Understands what xterm and its kin (tmux, gnome-terminal, konsole, PuTTY,
// rxvt) and the Linux console send: escape sequences for function, cursor
// and editing keys with their Shift/Ctrl/Alt forms, Escape + letter for
// Alt-letters, UTF-8 text (mapped to CP437). It also reads the alternatives
// for keys that terminals cannot send or that the desktop takes away: the
// prefix keys, by default Ctrl-S (Shift), Ctrl-T (Ctrl) and Ctrl-A (Alt),
// modify the key typed next (Ctrl-S then F10 or 0 = Shift-F10), and Ctrl-F
// then a digit gives F1-F10. Which control keys are the prefixes is a
// setting (PrefixKeys). doc/console.md has the list.
//
// Input that decodes to no key (an unknown sequence, invalid UTF-8, a
// character CP437 lacks) is dropped. The decoder works on bytes only, so it
// is tested without a terminal.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The control keys (codes 1-26, Ctrl-A .. Ctrl-Z) that act as prefixes; all
// four differ. Such a key never reaches a program.
struct PrefixKeys {
  int shift = 'S' - '@';     // then F1..F10 or 1..9, 0, Tab: the Shift forms
  int ctrl = 'T' - '@';      // then F1..F10 or digits, PgUp, PgDn ...: the Ctrl forms
  int alt = 'A' - '@';       // then F1..F10 or digits, a letter: the Alt forms
  int function = 'F' - '@';  // then 1..9, 0: F1..F10

  bool operator==(const PrefixKeys&) const = default;
};

// "^X" or "Ctrl-X" (any case) as the code of Ctrl-X; false for anything
// else and for the control keys that are keys of their own (Ctrl-H
// Backspace, Ctrl-I Tab, Ctrl-J, Ctrl-M Enter).
bool parse_prefix_key(std::string_view text, int* code);
// The key as parse_prefix_key reads it ("^A").
std::string prefix_key_name(int code);

class KeyDecoder {
 public:
  explicit KeyDecoder(PrefixKeys prefixes = {}) : prefixes_(prefixes) {}
  void set_prefix_keys(PrefixKeys prefixes) { prefixes_ = prefixes; }

  // Adds bytes read from the terminal.
  void feed(std::string_view bytes);

  // The next key, or kNoKey when the bytes held make no complete key yet.
  // `pause` says that the terminal has sent nothing more for the escape
  // delay: a held lone Escape is then the Escape key, and a sequence cut off
  // is dropped. A key that needs no more bytes is given without a pause.
  int next(bool pause);

  // True while bytes wait that are not yet a key (the caller then waits at
  // most the escape delay before calling next(true)).
  bool holds_bytes() const { return !pending_.empty(); }

  // What next(pause) would give, leaving the bytes held.
  int peek(bool pause) const;

  // The input taken in but not yet given as a key (a prefix typed, bytes
  // held), as the bytes that give it again: for the program that takes over
  // the keyboard next.
  std::string unread() const;

 private:
  PrefixKeys prefixes_;
  std::string pending_;
  int prefix_ = 0;  // modifier chosen by a prefix key, applied to the next key
};

}  // namespace console
