/*
 * Checks the key-script reader at two levels. Tables of whole scripts go through parse_key_script
 * and compare the keys, or the line, column and message of the first error. The last two tests
 * call next_script_step directly, for what the whole-script parser does not show: the length of a
 * step and the request for more text when a chunk ends inside a key.
 */
#include "platform/console/key_script.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"

namespace console {
namespace {

using Keys = std::vector<int>;

TEST(KeyScript, TextAndNamedKeys) {
  const struct {
    std::string_view script;
    Keys keys;
  } cases[] = {
      {"ab", {'a', 'b'}},
      {"Vendor 1{Enter}", {'V', 'e', 'n', 'd', 'o', 'r', ' ', '1', 13}},
      {"{Esc}{Tab}{S-Tab}{BS}{Space}", {27, 9, key::kShiftTab, 8, ' '}},
      {"{F1}{F10}{S-F1}{S-F10}", {315, 324, 340, 349}},
      {"{C-F1}{C-F10}{A-F1}{A-F10}", {350, 359, 360, 369}},
      {"{Up}{Down}{Left}{Right}", {328, 336, 331, 333}},
      {"{Home}{End}{PgUp}{PgDn}{Ins}{Del}", {327, 335, 329, 337, 338, 339}},
      {"{C-PgUp}{C-PgDn}{C-Left}{C-Right}", {388, 374, 371, 372}},
      {"{A-N}{A-i}{C-P}", {key::alt_letter('N'), key::alt_letter('I'), 16}},
      {"{enter}{ESCAPE}{s-f10}", {13, 27, 349}},  // names ignore case
      {"{{}", {'{', '}'}},                         // "{{" is a brace; "}" alone is itself
      {"a}b", {'a', '}', 'b'}},
      {"é½", {0x82, 0xAB}},
      {"one\ntwo\r\n{Enter}\n\n", {'o', 'n', 'e', 't', 'w', 'o', 13}},
      {"", {}},
      {"\n\n", {}},
      {"a{Wait}b{WAIT}", {'a', 'b'}},  // a wait types nothing
  };
  for (const auto& c : cases) {
    const ParsedScript p = parse_key_script(c.script);
    // Stops at the first script refused and prints the parser's message, which tells more than a
    // comparison with the emptied key list would.
    ASSERT_TRUE(p.ok) << c.script << ": " << p.message;
    EXPECT_EQ(p.keys, c.keys) << c.script;
  }
}

TEST(KeyScript, ErrorsGiveLineAndColumn) {
  const struct {
    std::string_view script;
    int line;
    int column;
    // Only a part of the message is compared, so its hints can be reworded freely. A name that is
    // closed, but too far on, also counts as "not closed", as does one broken by a line break.
    std::string_view message_part;
  } cases[] = {
      {"ab\n  {Entr}", 2, 3, "unknown key name \"{Entr}\""},
      {"{F11}", 1, 1, "unknown key name \"{F11}\""},
      {"é{Foo}", 1, 2, "{Foo}"},  // columns count characters, not bytes
      {"ok\r\nok{Enter\n}", 2, 3, "not closed"},
      {"x{", 1, 2, "at the end"},
      {"{ThisNameIsFarTooLongForAnyKey}", 1, 1, "not closed"},
      {"a\tb", 1, 2, "control character"},
      {"5 €", 1, 3, "not a code page 437 character"},
      {"\xFF", 1, 1, "invalid UTF-8"},
      {"ab\xE2\x95", 1, 3, "inside a UTF-8 character"},
      {"◄", 1, 1, "control character"},  // the glyph of code 17 is no typed key
  };
  for (const auto& c : cases) {
    const ParsedScript p = parse_key_script(c.script);
    EXPECT_FALSE(p.ok) << c.script;
    EXPECT_EQ(p.line, c.line) << c.script;
    EXPECT_EQ(p.column, c.column) << c.script;
    EXPECT_NE(p.message.find(c.message_part), std::string::npos) << c.script << ": " << p.message;
    // Holds even where good keys came first: "ab\n  {Entr}" has read four of them before the
    // fault.
    EXPECT_TRUE(p.keys.empty());
  }
}

TEST(KeyScript, StepReadsOneKeyAndSaysHowFarItGot) {
  ScriptStep s = next_script_step("{Enter}abc", true);
  EXPECT_EQ(s.kind, ScriptStep::kKey);
  EXPECT_EQ(s.key, 13);
  // Five letters and two braces; the caller goes on at "abc".
  EXPECT_EQ(s.length, 7u);

  s = next_script_step("\n\r\nx", true);  // line breaks before a key are part of it
  EXPECT_EQ(s.kind, ScriptStep::kKey);
  // Three line-break bytes and the x. A caller that advanced by 1 for the key would read part of
  // this again.
  EXPECT_EQ(s.length, 4u);

  s = next_script_step("\n\n", true);
  EXPECT_EQ(s.kind, ScriptStep::kEnd);
}

TEST(KeyScript, KeyCutOffAtTheEndOfAChunkAsksForMore) {
  // Each text would be an error with `complete` true. "\xC3" is the first byte of a two-byte UTF-8
  // character, the others lack their closing brace or second brace.
  for (std::string_view cut : {"{Ent", "{", "\xC3", "\n\n{S-F"}) {
    const ScriptStep s = next_script_step(cut, false);
    EXPECT_EQ(s.kind, ScriptStep::kNeedMore) << cut;
  }
  const ScriptStep s = next_script_step("\n\n{S-F", false);
  EXPECT_EQ(s.length, 2u);  // the line breaks may be skipped meanwhile
}

}  // namespace
}  // namespace console
