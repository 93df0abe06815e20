/*
 * Feeds byte strings to KeyDecoder and checks the key codes that come out, largely from tables of
 * bytes and expected keys. The tables run through decode_all, which treats the end of the bytes as
 * a pause, so they do not show when a key becomes ready. Tests that drive a decoder by hand cover
 * that: they alternate feed and next(false), and use next(true) where the pause itself matters.
 * The last test sends random bytes through a single decoder and checks which codes may come out.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/console/keys.h"

namespace console {
namespace {

// All keys the bytes give, the terminal having paused after them.
std::vector<int> decode_all(std::string_view bytes) {
  // next(true) is called until it has no key left. Dropped input leaves no trace in the result,
  // nor does a prefix with no key after it, so an empty vector is a valid outcome.
  KeyDecoder d;
  d.feed(bytes);
  std::vector<int> keys;
  for (int k; (k = d.next(true)) != kNoKey;) keys.push_back(k);
  return keys;
}

struct Case {
  const char* what;
  // A literal such as "\x1b" "f" is written in two pieces because a hex escape takes in every hex
  // digit after it: "\x1bf" would be one escape of value 0x1BF, not Escape and f.
  std::string_view bytes;
  int code;
};

// What xterm (and tmux, gnome-terminal, konsole) send.
const Case kXterm[] = {
    {"F1", "\x1bOP", 315},
    {"F2", "\x1bOQ", 316},
    {"F4", "\x1bOS", 318},
    {"F5", "\x1b[15~", 319},
    {"F6", "\x1b[17~", 320},
    {"F9", "\x1b[20~", 323},
    {"F10", "\x1b[21~", 324},
    {"Shift-F1", "\x1b[1;2P", 340},
    {"Shift-F2", "\x1b[1;2Q", 341},
    {"Shift-F5", "\x1b[15;2~", 344},
    {"Shift-F10", "\x1b[21;2~", 349},
    {"Ctrl-F1", "\x1b[1;5P", 350},
    {"Ctrl-F10", "\x1b[21;5~", 359},
    {"Alt-F1", "\x1b[1;3P", 360},
    {"Alt-F10", "\x1b[21;3~", 369},
    {"Ctrl-Shift-F1 counts as Ctrl-F1", "\x1b[1;6P", 350},
    {"Up", "\x1b[A", 328},
    {"Down", "\x1b[B", 336},
    {"Right", "\x1b[C", 333},
    {"Left", "\x1b[D", 331},
    {"Up, cursor-key mode", "\x1bOA", 328},
    {"Left, cursor-key mode", "\x1bOD", 331},
    {"Home", "\x1b[H", 327},
    {"End", "\x1b[F", 335},
    {"Home, cursor-key mode", "\x1bOH", 327},
    {"End, cursor-key mode", "\x1bOF", 335},
    {"Ins", "\x1b[2~", 338},
    {"Del", "\x1b[3~", 339},
    {"PgUp", "\x1b[5~", 329},
    {"PgDn", "\x1b[6~", 337},
    {"Ctrl-PgUp", "\x1b[5;5~", 388},
    {"Ctrl-PgDn", "\x1b[6;5~", 374},
    {"Ctrl-Left", "\x1b[1;5D", 371},
    {"Ctrl-Right", "\x1b[1;5C", 372},
    {"Ctrl-Home", "\x1b[1;5H", 375},
    {"Shift-Up is Up", "\x1b[1;2A", 328},
    {"Shift-Tab", "\x1b[Z", 271},
    {"Alt-n", "\x1bn", 305},
    {"Alt-N", "\x1bN", 305},
    {"Alt-i", "\x1bi", 279},
    {"Alt-r", "\x1br", 275},
    {"Alt-f", "\x1b" "f", 289},
    {"Alt-b", "\x1b" "b", 304},
    {"Alt-k", "\x1bk", 293},
    {"F1 of PuTTY / VT100", "\x1b[11~", 315},
    {"F4 of PuTTY / VT100", "\x1b[14~", 318},
    {"Home of rxvt", "\x1b[7~", 327},
    {"End of rxvt", "\x1b[8~", 335},
    {"Enter", "\r", 13},
    {"Tab", "\t", 9},
    {"Backspace (DEL byte)", "\x7f", 8},
    {"Backspace (BS byte)", "\x08", 8},
    {"Ctrl-P", "\x10", 16},
    {"letter", "q", 'q'},
    {"é in UTF-8", "\xC3\xA9", 0x82},
    {"½ in UTF-8", "\xC2\xBD", 0xAB},
};

// What the Linux console sends.
const Case kLinuxConsole[] = {
    {"F1", "\x1b[[A", 315},
    {"F3", "\x1b[[C", 317},
    {"F5", "\x1b[[E", 319},
    {"F6", "\x1b[17~", 320},
    {"F10", "\x1b[21~", 324},
    {"Shift-F1", "\x1b[23~", 340},
    {"Shift-F2", "\x1b[24~", 341},
    {"Shift-F3", "\x1b[25~", 342},
    {"Shift-F4", "\x1b[26~", 343},
    {"Shift-F5", "\x1b[28~", 344},
    {"Shift-F6", "\x1b[29~", 345},
    {"Shift-F7", "\x1b[31~", 346},
    {"Shift-F8", "\x1b[32~", 347},
    {"Shift-F9", "\x1b[33~", 348},
    {"Shift-F10", "\x1b[34~", 349},
    {"Home", "\x1b[1~", 327},
    {"End", "\x1b[4~", 335},
    {"Ins", "\x1b[2~", 338},
    {"Del", "\x1b[3~", 339},
    {"PgUp", "\x1b[5~", 329},
    {"PgDn", "\x1b[6~", 337},
    {"Up", "\x1b[A", 328},
    {"Alt-x", "\x1bx", 301},
    {"Meta-Tab as Shift-Tab", "\x1b\t", 271},
};

// Each case gets its own decoder through decode_all, so no prefix or half sequence leaks into the
// next. Comparing whole vectors also catches surplus keys, such as Escape, [ and A given for Up.
void expect_cases(const char* terminal, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(decode_all(c->bytes), std::vector<int>{c->code}) << terminal << ": " << c->what;
  }
}

TEST(KeyDecoder, XtermSequences) { expect_cases("xterm", std::begin(kXterm), std::end(kXterm)); }

TEST(KeyDecoder, LinuxConsoleSequences) {
  expect_cases("linux", std::begin(kLinuxConsole), std::end(kLinuxConsole));
}

TEST(KeyDecoder, CompleteSequencesNeedNoPause) {
  // A full sequence, a character and a UTF-8 character are keys at once; only
  // a lone Escape waits for the pause.
  for (std::string_view bytes : {"\x1b[21;2~", "\x1bOP", "a", "\xC3\xA9", "\x1b[[A"}) {
    KeyDecoder d;
    d.feed(bytes);
    EXPECT_NE(d.next(false), kNoKey) << testing::PrintToString(bytes);
    // A leftover byte would make the caller wait out the escape delay for nothing.
    EXPECT_FALSE(d.holds_bytes());
  }
}

TEST(KeyDecoder, LoneEscapeIsToldFromASequenceByThePause) {
  KeyDecoder d;
  // The reads "\x1b", "[1" and ";2P" join to the sequence for Shift-F1 (340). Passing true in the
  // first call would give the Escape key, in the second it would drop the sequence.
  d.feed("\x1b");
  EXPECT_EQ(d.next(false), kNoKey);  // may still become a sequence
  EXPECT_TRUE(d.holds_bytes());
  d.feed("[1");
  EXPECT_EQ(d.next(false), kNoKey);
  d.feed(";2P");
  EXPECT_EQ(d.next(false), key::kShiftF1);

  d.feed("\x1b");
  EXPECT_EQ(d.next(false), kNoKey);
  EXPECT_EQ(d.next(true), key::kEscape);  // nothing followed: the Escape key
  EXPECT_FALSE(d.holds_bytes());
}

TEST(KeyDecoder, EscapeTypedTwiceOrBeforeAKey) {
  // Escape followed at once by a key that starts no sequence gives both
  // keys; only a letter makes Escape + letter one Alt key.
  const struct {
    const char* what;
    // The NUL case passes its length: a string_view made from a plain literal ends at the first
    // zero byte, so the case would pass while testing a lone Escape.
    std::string_view bytes;
    std::vector<int> keys;
  } cases[] = {
      {"Escape twice", "\x1b\x1b", {27, 27}},
      {"Escape, then Up", "\x1b\x1b[A", {27, key::kUp}},
      {"Escape last", "ab\x1b", {'a', 'b', 27}},
      {"Escape, Enter", "\x1b\r", {27, key::kEnter}},
      {"Escape, 1", "\x1b" "1", {27, '1'}},
      {"Escape, 0", "\x1b" "0", {27, '0'}},
      {"Escape, Space", "\x1b ", {27, ' '}},
      {"Escape, punctuation", "\x1b.", {27, '.'}},
      {"Escape, Backspace", "\x1b\x7f", {27, key::kBackspace}},
      {"Escape, Ctrl-P", "\x1b\x10", {27, 16}},
      {"Escape, é", "\x1b\xC3\xA9", {27, 0x82}},
      {"Escape, NUL", std::string_view("\x1b\0", 2), {27}},
      {"Escape, a prefix and a digit", "\x1b\x01" "1", {27, key::kAltF1}},
      {"Escape, letter is still Alt + letter", "\x1bq", {key::alt_letter('Q')}},
      {"Escape, Tab is still Shift-Tab", "\x1b\t", {key::kShiftTab}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << c.what;

  // Escape then Enter needs no pause: both keys are there at once.
  KeyDecoder d;
  d.feed("\x1b\r");
  EXPECT_EQ(d.next(false), key::kEscape);
  EXPECT_EQ(d.next(false), key::kEnter);
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  // Keys of different lengths stand side by side, so each has to take exactly its own bytes; one
  // too many or too few would spoil its neighbour.
  EXPECT_EQ(decode_all("x\x1b[A\x1bOP\r\x1b[5;5~\xC3\xA9"),
            (std::vector<int>{'x', key::kUp, key::kF1, key::kEnter, key::kCtrlPgUp, 0x82}));
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  const std::string_view seq = "\x1b[21;2~";
  // Cuts the seven bytes at each inner place, 1 to 6. At cut 1 a lone Escape is held, at cut 6 all
  // but the final ~, and next(false) has to wait in both.
  for (std::size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d;
    d.feed(seq.substr(0, cut));
    EXPECT_EQ(d.next(false), kNoKey) << cut;
    d.feed(seq.substr(cut));
    EXPECT_EQ(d.next(false), key::kShiftF10) << cut;
  }
}

// A letter after the bad bytes marks where the dropped input ends: taking a byte too many loses
// the letter, stopping early adds keys in front of it.
TEST(KeyDecoder, UndecodableInputIsDropped) {
  const struct {
    const char* what;
    std::string_view bytes;
    std::vector<int> keys;
  } cases[] = {
      {"unknown CSI final", "\x1b[99x" "a", {'a'}},
      {"unknown tilde number", "\x1b[99~" "b", {'b'}},
      {"private CSI (mouse, focus)", "\x1b[?1;2c" "c", {'c'}},
      {"intermediate byte", "\x1b[1 q" "d", {'d'}},
      {"modified Shift-F1 of the VT220 row", "\x1b[23;5~" "e", {'e'}},
      {"unknown SS3", "\x1bOx" "f", {'f'}},
      {"unknown Linux F-key", "\x1b[[Z" "g", {'g'}},
      {"invalid UTF-8 byte", "\xFF" "i", {'i'}},
      {"continuation byte alone", "\x80" "j", {'j'}},
      {"character outside CP437", "\xE2\x82\xAC" "k", {'k'}},        // €
      {"graphic form of a control code", "\xE2\x97\x84" "l", {'l'}},  // ◄ typed
      {"NUL", std::string_view("\0m", 2), {'m'}},
      {"sequence cut off before the pause", "\x1b[1;", {}},
      {"UTF-8 cut off before the pause", "\xE2\x95", {}},
      {"control byte inside a sequence", "\x1b[1\rn", {key::kEnter, 'n'}},
      {"endless parameters", "\x1b[111111111111111111111111111111111111111", {}},
      {"huge parameter", "\x1b[99999999999~o", {'o'}},
  };
  // In "\x1b[1\rn" the sequence is given up but the Enter that broke it is kept. The huge
  // parameter 99999999999 does not fit a 32-bit int; its sequence still has to be dropped whole,
  // with o as the next key.
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, PrefixKeysGiveTheKeysTerminalsCannotSend) {
  const struct {
    const char* what;
    std::string_view bytes;
    // A digit stands for the function key of that number and 0 for F10, so Ctrl-S 0 is 340 + 9 =
    // 349 and Ctrl-A 0 is 360 + 9 = 369.
    int code;
  } cases[] = {
      {"Ctrl-S F10", "\x13\x1b[21~", key::kShiftF10},
      {"Ctrl-S 0", "\x13" "0", key::kShiftF10},
      {"Ctrl-S 1", "\x13" "1", key::kShiftF1},
      {"Ctrl-S Tab", "\x13\t", key::kShiftTab},
      {"Ctrl-T F1", "\x14\x1bOP", key::kCtrlF1},
      {"Ctrl-T 1", "\x14" "1", key::kCtrlF1},
      {"Ctrl-T PgUp", "\x14\x1b[5~", key::kCtrlPgUp},
      {"Ctrl-T PgDn", "\x14\x1b[6~", key::kCtrlPgDn},
      {"Ctrl-T Left", "\x14\x1b[D", key::kCtrlLeft},
      {"Ctrl-T Right", "\x14\x1b[C", key::kCtrlRight},
      {"Ctrl-A F1", "\x01\x1bOP", key::kAltF1},
      {"Ctrl-A 0", "\x01" "0", key::kAltF1 + 9},
      {"Ctrl-A n", "\x01n", key::alt_letter('N')},
      {"Ctrl-A K", "\x01K", key::alt_letter('K')},
      {"Ctrl-S before a plain letter leaves it alone", "\x13q", 'q'},
      {"Ctrl-T before Enter leaves it alone", "\x14\r", key::kEnter},
      {"the later of two prefixes counts", "\x13\x01" "1", key::kAltF1},
      {"Ctrl-F 1", "\x06" "1", key::kF1},
      {"Ctrl-F 0", "\x06" "0", key::kF10},
      {"Ctrl-F 5", "\x06" "5", key::function_key(5)},
      {"Ctrl-F before a letter leaves it alone", "\x06x", 'x'},
      {"Ctrl-F before F2 leaves it alone", "\x06\x1bOQ", key::function_key(2)},
      {"Ctrl-S after Ctrl-F counts", "\x06\x13" "0", key::kShiftF10},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), std::vector<int>{c.code}) << c.what;

  // The prefix waits for the next key however long it takes.
  KeyDecoder d;
  d.feed("\x13");
  // The pause settles a held Escape but not a prefix: kNoKey here means no key yet, and the F10
  // (324) fed afterwards still becomes Shift-F10 (349).
  EXPECT_EQ(d.next(true), kNoKey);
  d.feed("\x1b[21~");
  EXPECT_EQ(d.next(false), key::kShiftF10);
}

TEST(KeyDecoder, PrefixKeysAreASetting) {
  // A GNU screen user moves the Alt prefix from Ctrl-A (screen's own) to
  // Ctrl-B: Ctrl-B then acts as Ctrl-A did, and Ctrl-A is an ordinary key.
  PrefixKeys p;
  // 'B' - '@' is 66 - 64 = 2, the code of Ctrl-B. The other three prefixes keep their defaults, so
  // Ctrl-S still works below.
  p.alt = 'B' - '@';
  KeyDecoder d(p);
  // Ctrl-B 1, Ctrl-B n, Ctrl-A alone, then Ctrl-S 0. Ctrl-A stands right before another prefix:
  // were it still one itself, the code 1 would be missing from the result.
  d.feed("\x02" "1" "\x02n" "\x01" "\x13" "0");
  std::vector<int> keys;
  for (int k; (k = d.next(true)) != kNoKey;) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int>{key::kAltF1, key::alt_letter('N'), 1, key::kShiftF10}));
}

TEST(KeyDecoder, PrefixKeyNamesInTheSettings) {
  const struct {
    const char* text;
    int code;  // 0: refused
  } cases[] = {
      {"^A", 1},  {"^b", 2},      {"Ctrl-X", 24}, {"ctrl-o", 15}, {"^Z", 26},
      {"^H", 0},  {"^I", 0},      {"^J", 0},      {"^M", 0},      {"^1", 0},
      {"A", 0},   {"Ctrl-", 0},   {"^AB", 0},     {"", 0},        {"Alt-A", 0},
  };
  for (const auto& c : cases) {
    int code = 0;
    EXPECT_EQ(parse_prefix_key(c.text, &code), c.code != 0) << c.text;
    if (c.code != 0) {
      EXPECT_EQ(code, c.code) << c.text;
      int again = 0;
      // The name has to read back as the same code. `again` starts at 0, so a parse that returns
      // true without storing a code fails too.
      EXPECT_TRUE(parse_prefix_key(prefix_key_name(code), &again) && again == code) << c.text;
    }
  }
}

TEST(KeyDecoder, PeekLeavesTheKeyAndUnreadGivesTheHeldInputBack) {
  KeyDecoder d;
  // A complete F10, a plain x and the Alt prefix; the steps below take them off one by one and
  // check what unread gives in between.
  d.feed("\x1b[21~x\x01");
  EXPECT_EQ(d.peek(false), key::kF10);
  EXPECT_EQ(d.peek(false), key::kF10);
  EXPECT_EQ(d.next(false), key::kF10);
  EXPECT_EQ(d.unread(), "x\x01");
  EXPECT_EQ(d.next(false), 'x');
  EXPECT_EQ(d.next(false), kNoKey);  // the prefix waits for its key
  EXPECT_EQ(d.unread(), "\x01");     // and goes on to the next program as typed
  d.feed("\x1b[");
  // The prefix has to come before the sequence it modifies, or it would no longer apply to it.
  EXPECT_EQ(d.unread(), "\x01\x1b[");

  // Handed on, the held input gives the same keys.
  KeyDecoder next;
  // This decoder gets \x01\x1b[ and then A, the Alt prefix and the sequence for Up. Alt-Up is 256
  // + 0x98 = 408; a plain Up (328) would mean that the prefix was lost on the way.
  next.feed(d.unread());
  next.feed("A");
  EXPECT_EQ(next.next(false), key::kExtended + 0x98);  // Alt-Up
}

TEST(KeyDecoder, ArbitraryBytesGiveOnlyValidKeys) {
  // The fixed seed lets a failure be repeated with the same standard library.
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> len(1, 12);
  // One decoder serves all rounds, so a sequence or prefix left open by one chunk meets the bytes
  // of the next.
  KeyDecoder d;
  std::size_t produced = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string chunk;
    for (int n = len(rng); n > 0; --n) {
      // Bias towards the bytes that start and fill sequences.
      const int r = byte(rng);
      // Of the 256 values of r, 64 give Escape, 32 give [ and 32 give ;, while the other half draw
      // a fresh byte. Evenly drawn bytes would seldom form Escape + [.
      chunk += static_cast<char>(r < 64 ? 0x1b : r < 96 ? '[' : r < 128 ? ';' : byte(rng));
    }
    d.feed(chunk);
    const bool pause = (round % 3) == 0;
    // The loop ends only if next uses up its input; a decoder stuck on one byte and giving keys
    // for it would hang here.
    for (int k; (k = d.next(pause)) != kNoKey;) {
      ++produced;
      // 0 and 256 are refused as well: 256 would be an extended key with scan code 0.
      ASSERT_TRUE((k >= 1 && k <= 255) || (k > 256 && k < 512)) << k;
      // The prefix keys themselves never come out.
      ASSERT_TRUE(k != 1 && k != 6 && k != 19 && k != 20) << k;
    }
  }
  // The checks above run once per key, so without this a decoder that gave no keys would pass.
  EXPECT_GT(produced, 0u);
}

}  // namespace
}  // namespace console
