// Field input: the field list of a script shown and edited, and the
// single-field routines built on it.
//
// FieldListInput(rt, script, values) draws `script` (screen_script.h), shows
// every field of its field list with its value, and for an input list (">")
// lets the user edit the fields in order, each value passed by reference
// (field_value.h says which kind suits which type letter). It keeps the
// meaning of the language's FieldListInput(cursor, last key, script, result
// code, value 1 ... value n, n) with the shared words of the share block:
//
//   rt.FieldCursor   in: 0 to start at the first field, or the number of the
//                    field to resume at (a larger number: the last field);
//                    out: the number of the field on which input ended
//   rt.LastKey       out: the key that ended input
//   rt.InputKeyCode  out: 0 when input ended normally (Enter, Tab or Down on
//                    the last field); otherwise the code of the key that
//                    left: 27 Escape, 328 Up arrow or 271 Shift-Tab on the
//                    first field, or a function key of the field's key set
//   n                the size of `values`; it must equal the number of
//                    fields (FieldNumber is not read)
//
// A display list ("!") or a script without fields ("<>") only shows; the
// three words are then left as they were.
//
// Keys while a field is edited: characters type into it (the first one,
// before any cursor or editing key, replaces the proposed value: a new
// entry in text, number and date fields alike); Left, Right, Home,
// End, Backspace, Del and Ins (insert/overwrite, large cursor when
// inserting) edit text; Ctrl-End clears to the end. Enter, Tab and Down go
// to the next field, Up and Shift-Tab to the previous one. Escape always
// leaves (the field's unfinished edit is dropped). A function key leaves
// when it is in the field's key set (its own braces, else the braces in
// front of the script); a field without any key set lets every function key
// leave. F1, unless the key set names it, shows the field's help entry
// (message_box.h) and goes on editing. A value that cannot be stored (a date
// that does not exist, letters in a number, a choice not offered) keeps the
// cursor in the field with a message on the bottom row; the caller's
// variable keeps its old value. Every other value is stored when the cursor
// leaves its field, so the variables of fields left before an Escape hold
// what was typed there.
//
// Malformed scripts, a value count that differs from the field count and
// values of the wrong kind are run-time errors (ErrorTrap 5 or 13) before
// anything is drawn or changed.

#ifndef HTA_RUNTIME_FIELD_INPUT_H_
#define HTA_RUNTIME_FIELD_INPUT_H_

#include <initializer_list>
#include <span>
#include <string_view>

#include "runtime/field_value.h"

namespace runtime {

struct RunTimeShareBlock;

void FieldListInput(RunTimeShareBlock& rt, std::string_view script, std::span<const FieldRef> values);
void FieldListInput(RunTimeShareBlock& rt, std::string_view script, std::initializer_list<FieldRef> values);

// The same, with the script starting in window `window` instead of the work
// area: the run-time's own boxes (message box, help) use it for their
// prompts. REQUIRES: 0 <= window < kWindowSlots.
void FieldListInputInWindow(RunTimeShareBlock& rt, int window, std::string_view script,
                            std::span<const FieldRef> values);

// The single-field routines read their script from ScreenScriptVar as
// ShowScreenScript does (from ScreenOption on); it must end in a list of
// exactly one field. The caller presets the value as the default; the
// shared words are set as for FieldListInput (FieldCursor is then 1).
//
// InputTextField edits FieldText. When FieldChoiceCheck is 1 every
// character of the answer must be one of the characters of FieldChoices
// (" PE": blank, P or E); others are refused as they are typed.
void InputTextField(RunTimeShareBlock& rt);
void InputAmountField(RunTimeShareBlock& rt);      // FieldAmount
void InputDateNumberField(RunTimeShareBlock& rt);  // FieldValue (a day number for D and B fields)
void InputYesNoField(RunTimeShareBlock& rt);       // YesNoAnswer: -1 yes, 0 no

// A DOS path or file name in FieldText: letters become capitals, and only
// the characters of DOS names, "\" and ":" may be typed (no blanks inside).
void PathField(RunTimeShareBlock& rt);

// Opens the window `spec` names (PopupWindowOpen), asks the yes/no question
// of ScreenScriptVar there (InputYesNoField) and closes the window again.
void YesNoWindow(RunTimeShareBlock& rt, std::string_view spec);

}  // namespace runtime

#endif  // HTA_RUNTIME_FIELD_INPUT_H_
