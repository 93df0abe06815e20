// Prompt and pop-up menu builders: the one-line questions, date prompts,
// texts at a place and pop-up menus of the accounts payable and
// purchase-order invoicing programs, built from row, column and label so
// that their screen-script text is written in one place.
//
// Rows and columns are those of the script's M command (row 00 keeps the
// current row) and are written as two digits with ZeroPad. The routines that
// ask something leave the shared words as the input routines do
// (field_input.h): InputKeyCode at most 1 when the answer was given, larger
// when the user left with that key.

#ifndef HTA_SHARED_APLIB_PROMPTS_H_
#define HTA_SHARED_APLIB_PROMPTS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// One field item of a field list for field `field` of slot `file`: its type
// letter (an L field is edited as "Q"), then "{" + keys without trailing
// blanks + "}" when keys is not empty, then row, column and length as two
// digits each and the help number as three. Neither "<" nor a terminator:
// callers add them. Example: FieldSpec(t, 6, 5, 18, 16, 11, " P80", 205) is
// "Q{ P80}181611205".
std::string FieldSpec(const FieldTable& table, int file, int field, int row, int column, int length,
                      std::string_view keys, int help);

// Asks for a one-character answer: prefix + "[M" + row + column + "ZL]" +
// label + a one-character field at the answer column. An "@" in the label
// marks where the answer is typed, else it goes one blank after the label.
// `help` is used only when it is three characters long. A default of "%"
// makes the field a press-Enter field (I). The question is asked again,
// starting from the last answer, until the answer is one of the characters
// of `valid` (any answer when `valid` is empty) or the user leaves
// (InputKeyCode above 1: the answer so far is returned).
std::string PromptChoice(runtime::RunTimeShareBlock& rt, std::string_view label, int row, int column,
                         std::string_view default_answer, std::string_view valid, std::string_view prefix,
                         std::string_view help);

// Asks for a date the same way (an 8-character date field at the answer
// column), starting from `default_day`, and returns the day number as the
// input left it.
std::int16_t PromptDate(runtime::RunTimeShareBlock& rt, std::string_view label, int row, int column,
                        std::int16_t default_day, std::string_view prefix, std::string_view help);

// Shows `text` at row, column. FieldCursor, LastKey and InputKeyCode are not
// touched.
void ShowText(runtime::RunTimeShareBlock& rt, int row, int column, std::string_view text);

// `text` after (width - length) \ 2 blanks, blank-padded and cut to exactly
// `width` characters; a text longer than the width is cut with no blanks in
// front. Unlike CentreText (screen_script.h) the text keeps its own blanks.
std::string CenterText(std::string_view text, int width);

// The numbers of a pop-up menu. Corners given as 0 are computed, and the
// default is brought down to the item count; the computed values are written
// back here, as the menu routine's by-reference arguments were.
struct PopUpMenuPlace {
  int window = 1;
  bool flag = true;  // "Y" in the menu spec
  int default_item = 1;
  int style = 2;
  int spacing = 1;  // 1 or 2 lines per item
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int columns = 1;
};

// Sizes, places and shows a pop-up menu of `items` (from element 1 up to the
// first empty one; element 0 is not an item) and returns the choice:
//   1..n       an item; LastKey := 13
//   27 or 201  the user left; LastKey and InputKeyCode := 27
//   F10, Shift-F10 (KEY(10), KEY(22))  LastKey and InputKeyCode := the code
// Any other result (a key of the menu's key set other than these, page keys)
// shows the menu again. `tail` holds the optional hot keys and the title
// ("AS<<Select Vendors>"); `prefix` the menu's key set in braces ("{  0*0}")
// or nothing. MenuLines(0) holds the spec built, MenuLines(1..n) the items.
// REQUIRES: the items fit in MenuLines (36), else run-time error 9.
std::int16_t PopUpMenu(runtime::RunTimeShareBlock& rt, PopUpMenuPlace& place, std::span<const std::string> items,
                       std::string_view tail, std::string_view prefix);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_PROMPTS_H_
