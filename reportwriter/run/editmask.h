// Edit masks: how a report shows a text field through its text mask and an
// amount through its number mask, and the plain decimal text of an amount
// that the exports and the data-file output write.
//
// What a caller may rely on:
// - Positions a mask leaves unchanged keep what the destination held (the
//   line buffer is blank-filled before a line is formatted).
// - Nothing is ever written at or past `room` positions from the
//   destination's start: a number that needs more (a value wider than its
//   mask, or the "-" of a negative value just right of the output) is moved
//   left within the room so that its last digit and its sign stay on the
//   line; what falls off is the output's left end.
// - The configured decimal point and digit group characters
//   (configured_number_format) are the ones the masks recognise.

#ifndef REPORTWRITER_RUN_EDITMASK_H_
#define REPORTWRITER_RUN_EDITMASK_H_

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/amount.h"

// Writes one destination position per mask character (no terminator). The
// source is `source_length` characters; past its end it reads as blanks.
//   A a  the source character when it is a letter, else unchanged; advances
//   X x  the source character; advances
//   9    the source character when it is a digit, else unchanged; advances
//   $    "0" followed by "0" gives a blank, "0" followed by another
//        character gives "$", any other character is copied; advances
//   else the mask character itself; the source stays
// REQUIRES: destination has room for strlen(mask) characters.
void format_text_by_mask(const char* source, int source_length, char* destination,
                         const char* mask);

// Writes the amount through the item's mask, else the field's own mask,
// else as plain digits with the field's decimal places over its display
// width. The output starts at the destination and is the mask's length (the
// display width without a mask), widened to the right when the number has
// more digits than the mask has positions; a negative value gets "-" just
// right of it. Returns the positions used from the destination's start,
// the sign included, at most room.
int format_number_by_mask(const amount& value, const field_node& field, const char* item_mask,
                          char* destination, int room);

// The amount as plain decimal text with `places` places, right-aligned in
// `width` positions or as many more as the digits, the point and the sign
// need; no group characters, no terminator. Returns the positions written.
// REQUIRES: destination has room for max(width, 22) characters.
int amount_to_decimal_text(const amount& value, int places, char* destination, int width);

#endif  // REPORTWRITER_RUN_EDITMASK_H_
