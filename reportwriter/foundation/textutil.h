// Small text and number conversions and comparisons used throughout the
// report writer.
//
// Texts are either NUL-terminated or fixed-length fields given with a length;
// fixed-length fields are blank-padded and carry no terminator. Only the ASCII
// letters a-z and A-Z count as letters: the other bytes of the PC character
// set keep their case. Numbers are converted without overflow checks: a value
// too large for its type keeps its low digits or wraps, as the callers expect.
// Amount conversions are in amount.h.
#ifndef REPORTWRITER_FOUNDATION_TEXTUTIL_H_
#define REPORTWRITER_FOUNDATION_TEXTUTIL_H_

#include <cstdint>

// Exactly `width` characters, no terminator: the decimal digits right-aligned
// (only the low `width` digits when there are more), `fill` to their left.
// REQUIRES: dst has room for width characters.
void unsigned_to_padded_text(std::uint16_t value, char* dst, int width,
                             char fill);
void long_to_padded_text(std::uint32_t value, char* dst, int width, char fill);

// Left-aligned digits, at most `maximum_length` and at most 6 (the low digits
// kept), then a NUL.
// REQUIRES: dst has room for min(maximum_length, 6) + 1 bytes.
void unsigned_to_text(std::uint16_t value, char* dst, int maximum_length);

// Left-aligned digits, at most `width` and at most 7 (the low digits kept),
// after a "-" when value is negative, then a NUL.
// REQUIRES: dst has room for min(width, 7) + 2 bytes.
void int_to_text(std::int16_t value, char* dst, int width);

// A decimal from at most `length` characters: leading blanks and tabs
// skipped, one optional "-" or "+", digits up to the first non-digit. 0 for
// a length of 0 or less or when there are no digits. Wraps on overflow.
std::int16_t text_to_int(const char* text, int length);
std::int32_t text_to_long(const char* text, int length);

// Pairs of hexadecimal digits (either case) become bytes, up to the first
// character that is not a hexadecimal digit; a digit without its partner is
// dropped. out is NUL-terminated. Returns the number of bytes made, since a
// byte 00 among them hides the rest from a reader that stops at the NUL.
// REQUIRES: out has room for strlen(text) / 2 + 1 bytes.
int hex_text_to_bytes(const char* text, unsigned char* out);

// Ends a fixed-length field of `length` characters after its last non-blank
// character. A NUL met first while scanning back leaves the text unchanged;
// all blanks give an empty text. A length of 0 or less does nothing.
// REQUIRES: text has room for length + 1 bytes (the NUL may land just past
// the field).
void trim_trailing_blanks(char* text, int length);

// 1, -1 or 0 by the first of n bytes that differ, compared as unsigned.
int compare_bytes(const char* a, const char* b, int n);

// The same with lower-case letters compared as upper case. NUL bytes are
// compared like any other: the comparison always covers n bytes.
int compare_text_nocase(const char* a, const char* b, int n);

// Upper-cases a NUL-terminated text in place.
void text_to_upper(char* text);

// The upper-case form of c; only a-z change.
char char_to_upper(char c);

// 1 when any of the n characters of text differs from c, else 0.
int has_other_char(const char* text, int n, char c);

// The last occurrence of c among the characters of a NUL-terminated text, or
// null (also for c = NUL: the terminator is not one of the characters).
const char* find_last_char(const char* text, char c);
char* find_last_char(char* text, char c);

void swap_ints(std::int16_t& a, std::int16_t& b);

// Field `field_number` (from 1) of a delimited line of `length` characters.
// The separator is the first character of `separator` (a comma when it is
// null or empty). A double quote opens and closes a stretch in which
// separators do not count; the quotes are not part of the value. Carriage
// returns, line feeds and, unless the separator is a comma, commas are
// skipped in front of the field.
// On return *line points at the field's first character and the field's
// length is stored in *field_length and returned; the length is 0 when the
// line has fewer fields.
int delimited_field(const char** line, const char* separator, int length,
                    int field_number, int* field_length);

// 1 when a field of the query takes its value from a data file's record: it
// has an owning file and its value kind is 1, or 2 with a date storage code
// other than '4', or 0 with a data type other than 12; else 0. The arguments
// are the words of the design side's field node that the rule reads.
int field_is_file_field(int owning_file, int value_kind,
                        char date_storage_code, int data_type);

#endif  // REPORTWRITER_FOUNDATION_TEXTUTIL_H_
