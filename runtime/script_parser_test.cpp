/*
 * Checks ParseScript on accepted scripts, on malformed ones and on the trap it throws. Accepted
 * scripts are flattened by Describe and compared as one string, so a wrong order, number or
 * terminator shows in the failure output. Malformed ones need only contain a given phrase, which
 * leaves the rest of the message free to change. Both sets are tables, and a new case is one more
 * row.
 */
#include "runtime/script_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/error_trap.h"
#include "runtime/screen_test_util.h"

namespace runtime {
namespace {

using testing::TrapDetail;

// A parsed script written out compactly, so that cases read as one line.
std::string Describe(const ParsedScript& p) {
  std::string out;
  if (p.has_leading_keys) out += "keys{" + p.leading_keys + "} ";
  for (const ScriptCommand& c : p.commands) {
    switch (c.op) {
      case ScriptOp::kText: out += "'" + c.text + "' "; break;
      case ScriptOp::kWindow: out += "W" + std::to_string(c.a) + " "; break;
      case ScriptOp::kMove: out += "M" + std::to_string(c.a) + "," + std::to_string(c.b) + " "; break;
      case ScriptOp::kClear: out += "C "; break;
      // K and Z are the same operation after parsing, so a script written with Z also shows K
      // here.
      case ScriptOp::kEraseLine: out += "K "; break;
      case ScriptOp::kNormal: out += "L "; break;
      case ScriptOp::kHighlight: out += "H "; break;
      case ScriptOp::kWarning: out += "B "; break;
      case ScriptOp::kNextRow: out += "R "; break;
      case ScriptOp::kBlanks: out += "S" + std::to_string(c.a) + " "; break;
    }
  }
  out += "<";
  for (const FieldItem& f : p.fields) {
    out += std::string(1, f.type);
    if (f.has_keys) out += "{" + f.keys + "}";
    out += std::to_string(f.row) + "," + std::to_string(f.column) + "," + std::to_string(f.length);
    // Leaves a six-digit item, whose help is -1, without an "h", while a written help number 000
    // would show as "h0".
    if (f.help >= 0) out += "h" + std::to_string(f.help);
    out += " ";
  }
  // The "<" is written even without fields, so an empty list reads "<(empty)" and cannot be taken
  // for an input or display list.
  out += p.end == FieldListEnd::kInput ? ">" : p.end == FieldListEnd::kDisplay ? "!" : "(empty)";
  return out;
}

TEST(ScriptParser, ReadsTheScriptsOfThePrograms) {
  // The expected numbers have lost their leading zeros: M0201 reads "M2,1". Adjacent string
  // literals join into one script.
  const struct {
    const char* script;
    const char* parsed;
  } cases[] = {
      {"[CLM0201]Program Loading...Please Wait<>", "C L M2,1 'Program Loading...Please Wait' <(empty)"},
      {"[W02M0435ZM0535ZM0635ZM0735Z]<>", "W2 M4,35 K M5,35 K M6,35 K M7,35 K <(empty)"},
      {"[M0012S45M0022]Title<>", "M0,12 S45 M0,22 'Title' <(empty)"},
      {"[W01M0104HB]CUSTOMER NOT FOUND.<>", "W1 M1,4 H B 'CUSTOMER NOT FOUND.' <(empty)"},
      {"[S15]Check Date...:[R]<>", "S15 'Check Date...:' R <(empty)"},
      {"[RRM0002]Name:<>", "R R M0,2 'Name:' <(empty)"},
      // Six digits: no help number; nine: with one; the next letter starts the next item.
      {"<A022025034>", "<A2,20,25h34 >"},
      {"<A{2}032406026Q092012!", "<A{2}3,24,6h26 Q9,20,12 !"},
      {"[H]<Y{  8}000001>", "H <Y{  8}0,0,1 >"},
      {"[H]<N{!2 0}042001301Y{!  0}062001302D{!  0}082608303>",
       "H <N{!2 0}4,20,1h301 Y{!  0}6,20,1h302 D{!  0}8,26,8h303 >"},
      // A key set in front of the whole script.
      {"{2~}[H]<Q105211075>", "keys{2~} H <Q10,52,11h75 >"},
      {"{   0}[H]<A055025009C{!2  0}114503161>", "keys{   0} H <A5,50,25h9 C{!2  0}11,45,3h161 >"},
      // The open prompt with a help number and ">" appended by the caller.
      {"[M0503K][H]PRESS X TO CONTINUE<I003601" "123>", "M5,3 K H 'PRESS X TO CONTINUE' <I0,36,1h123 >"},
      // Every type letter.
      {"<A010101C010101I010101Y010101N010101D010108B010108Q010112V010114R010106S010112O010104!",
       "<A1,1,1 C1,1,1 I1,1,1 Y1,1,1 N1,1,1 D1,1,8 B1,1,8 Q1,1,12 V1,1,14 R1,1,6 S1,1,12 O1,1,4 !"},
      // Text after the terminator is not part of the script; "!" and "]" in text are text.
      {"Hello! [H]x]<>stale text", "'Hello! ' H 'x]' <(empty)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(ParseScript(c.script)), c.parsed) << c.script;
  }
  // Describe leaves out `length`, so it is checked here: "ab<>" is four characters and "junk" is
  // not counted.
  EXPECT_EQ(ParseScript("ab<>junk").length, 4u);
}

TEST(ScriptParser, RefusesMalformedScriptsWithAClearText) {
  // Some rows depend on which check comes first. "[H<>" is refused for its "<" as a command
  // letter, not for the missing "]", and "<A022025?" has a complete item, so the "?" is judged as
  // the next type letter.
  const struct {
    const char* script;
    const char* says;
  } cases[] = {
      {"[X]Text<>", "unknown command letter \"X\""},
      {"[m0101]<>", "unknown command letter \"m\""},
      {"[M0012S45M00@@]<>", "a placeholder was not filled in"},
      {"[W1]<>", "W (window) needs 2 digits"},
      {"[HL", "\"[\" has no closing \"]\""},
      {"[H<>", "unknown command letter \"<\""},
      {"[H]Text", "no field list"},
      {"<A0220250>", "has 7 digits; it needs 6"},
      {"<A02202503>", "has 8 digits"},
      {"<X022025>", "\"X\" is not a field type letter"},
      {"<A{2022025>", "field key set has no closing \"}\""},
      {"{2[H]<A010101>", "key set in front of the script has no closing"},
      {"<A022025", "no terminator"},
      {"<A022025?", "\"?\" is not a field type letter"},
      {"<!", "an empty field list is written \"<>\""},
  };
  // Scripts in this table must stay within the 120 characters that Fail quotes, because the second
  // check looks for the whole script in the detail.
  for (const auto& c : cases) {
    const std::string detail = TrapDetail([&] { ParseScript(c.script); });
    EXPECT_NE(detail.find(c.says), std::string::npos) << c.script << " gave: " << detail;
    // The text names the script it is about.
    EXPECT_NE(detail.find(c.script), std::string::npos) << detail;
  }
}

TEST(ScriptParser, FaultIsErrorTrapFive) {
  try {
    // Q is a field type letter but not a command letter, so it is refused inside square brackets.
    ParseScript("[Q]<>");
    // Reached only when nothing was thrown; without it the test would pass in that case.
    FAIL() << "no error";
  } catch (const ErrorTrap& trap) {
    EXPECT_EQ(trap.number(), error::kIllegalFunctionCall);
    // The Q is at index 1, and messages count from 1.
    EXPECT_NE(trap.detail().find("at character 2"), std::string::npos) << trap.detail();
  }
}

}  // namespace
}  // namespace runtime
