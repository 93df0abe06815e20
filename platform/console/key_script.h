// The key-script language: the keys a headless run types, as text.
//
//   Vendor 100{Enter}{F2}{Down}{Down}{Enter}
//   {S-F10}
//
// Characters stand for themselves (UTF-8, mapped to CP437). A key name in
// braces stands for that key ({Enter}, {Esc}, {F10}, {S-F10}, {A-F1},
// {C-PgUp}, {A-N} ...; keys.h key_from_name, case ignored). "{{" is a
// literal "{"; a "}" outside a key name is an ordinary character. Line
// breaks only lay the script out: they type nothing. Other control
// characters (a tab, say) are errors: write the key by name. "{Wait}"
// types nothing: the typist waits for the program to ask for a key, so a
// program that only looks whether a key is waiting (a report's break check)
// sees none there. doc/console.md has the full list of names.
//
// The reader takes one key at a time from the front of the text, so that a
// script can be consumed from a shared file offset without reading ahead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct ScriptStep {
  enum Kind {
    kKey,       // `key` is the next key; `length` bytes make it up
    kWait,      // "{Wait}": no key until the program asks for one; `length` bytes
    kEnd,       // nothing but line breaks up to the end (`length` of them)
    kNeedMore,  // the text ends inside a key; `length` leading line-break bytes may be skipped
    kError,     // `message` says what is wrong with the key at offset `length`
  };
  Kind kind;
  int key = 0;
  std::size_t length = 0;
  std::string message;
};

// Reads the key at the front of `text`, skipping line breaks before it.
// `complete` says that `text` runs to the end of the script; otherwise a key
// cut off at the end of `text` gives kNeedMore.
ScriptStep next_script_step(std::string_view text, bool complete);

// A whole script, checked.
struct ParsedScript {
  bool ok = true;
  std::vector<int> keys;
  // When !ok: where the faulty key starts (line and column from 1; columns
  // count characters) and what is wrong.
  int line = 0;
  int column = 0;
  std::string message;
};

ParsedScript parse_key_script(std::string_view text);

}  // namespace console
