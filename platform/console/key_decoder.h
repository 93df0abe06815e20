// Turns the bytes a terminal sends into key codes (keys.h).
//
// Understands what xterm and its kin (tmux, gnome-terminal, konsole, PuTTY,
// rxvt) and the Linux console send: escape sequences for function, cursor
// and editing keys with their Shift/Ctrl/Alt forms, Escape + letter for
// Alt-letters, UTF-8 text (mapped to CP437). It also reads the alternatives
// for keys that terminals cannot send or that the desktop takes away: the
// prefix keys Ctrl-S (Shift), Ctrl-T (Ctrl) and Ctrl-A (Alt) modify the key
// typed next (Ctrl-S then F10 or 0 = Shift-F10). doc/console.md has the list.
//
// Input that decodes to no key (an unknown sequence, invalid UTF-8, a
// character CP437 lacks) is dropped. The decoder works on bytes only, so it
// is tested without a terminal.
#pragma once

#include <string>
#include <string_view>

namespace console {

class KeyDecoder {
 public:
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

 private:
  std::string pending_;
  int prefix_ = 0;  // modifier chosen by a prefix key, applied to the next key
};

}  // namespace console
