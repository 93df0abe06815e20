// The screen-script language, read into commands and a field list.
//
// A script is display text with commands in square brackets and, at its end,
// one field list in angle brackets:
//
//   {2~}[W02M0435HB]Amount:[S02]<Q{2 0}000012Y002001034>
//   |    |              |        | field items         |terminator
//   |    |              |        "<" opens the field list
//   |    commands       text written at the cursor
//   key set for the fields that have none of their own (optional)
//
// Commands: Wnn window, Mrrcc cursor (row or column 00 keeps the current
// one), C clear the window, K and Z erase to the end of the line, L normal,
// H highlighted, B warning (blinking), R next row, Snn nn blanks. Several
// commands run together in one bracket ("[CLM0201]").
//
// A field item: type letter (A C I Y N D B Q V R S O), an optional key set in
// braces, then six digits (row, column, length) or nine (and a help number).
// The list ends with ">" (input), "!" (display only) or is "<>" (no fields).
// Anything after the terminator is not part of the script.
//
// This file only reads the text; screen_script.h draws it and field_input.h
// edits its fields. A caller may assume: ParseScript either returns a whole
// script, with every number in range of its digits, or throws ErrorTrap
// (run-time error 5) whose detail names the fault, its place and the script.
// It never reads outside the text.

#ifndef HTA_RUNTIME_SCRIPT_PARSER_H_
#define HTA_RUNTIME_SCRIPT_PARSER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

enum class ScriptOp {
  kText,       // text: written at the cursor
  kWindow,     // a: window number 0-99 (the drawing refuses numbers above 9)
  kMove,       // a: row, b: column (0 keeps the current one)
  kClear,      // C
  kEraseLine,  // K and Z
  kNormal,     // L
  kHighlight,  // H
  kWarning,    // B
  kNextRow,    // R
  kBlanks,     // a: count
};

struct ScriptCommand {
  ScriptOp op = ScriptOp::kText;
  int a = 0;
  int b = 0;
  std::string text;
};

// The type letters of field items.
inline constexpr std::string_view kFieldTypeLetters = "ACIYNDBQVRSO";

struct FieldItem {
  char type = 'A';
  bool has_keys = false;  // braces written after the letter
  std::string keys;       // the characters between them
  int row = 0;            // 0: the row the text left the cursor on
  int column = 0;         // 0: the column the text left the cursor on
  int length = 0;         // 0: as long as the value handed in
  int help = -1;          // -1: no help number (a six-digit item)
};

enum class FieldListEnd {
  kInput,    // ">": the fields are edited
  kDisplay,  // "!": the values are only shown
  kEmpty,    // "<>": no fields
};

struct ParsedScript {
  bool has_leading_keys = false;  // "{...}" in front of the whole script
  std::string leading_keys;
  std::vector<ScriptCommand> commands;
  std::vector<FieldItem> fields;
  FieldListEnd end = FieldListEnd::kEmpty;
  std::size_t length = 0;  // characters up to and including the terminator
};

// Reads a whole script. Throws ErrorTrap on: an unknown command letter, a
// command without its digits, an unclosed "[" or "{", a field item with a
// type letter not in the table or with other than 6 or 9 digits, a field
// list without its terminator, a script without a field list.
ParsedScript ParseScript(std::string_view script);

}  // namespace runtime

#endif  // HTA_RUNTIME_SCRIPT_PARSER_H_
