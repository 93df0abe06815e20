// Field value extraction: after each composite record the raw bytes of every
// numeric and date field of the query become the field's amount, so that
// selection, totals, sorting and output work on one number form. Text fields
// are used as they stand and are not converted here.
//
// What a caller may rely on:
// - A field whose raw bytes are all blanks, whose file has no record
//   present (a blank child), whose record part is absent, or whose bytes lie
//   outside the record gives 0 (no date for a date).
// - Data types without a conversion (text types, 45-50) give 0; type 11
//   keeps its amount (a running balance).
// - Two-digit years, including those of storage code 'D', are read through
//   the suite's century window (00-49 are 2000-2049).

#ifndef REPORTWRITER_RUN_EXTRACT_H_
#define REPORTWRITER_RUN_EXTRACT_H_

#include <cstdint>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/mainloop.h"

// The configuration's base year, added to the year of a data type 17 date.
int& configured_base_year();

// Every number and date field of the field list.
void extract_record_values(rw_program& p, report_model& m);
void extract_number(rw_program& p, report_model& m, field_node& field);
void extract_date(rw_program& p, report_model& m, field_node& field);

// The numeric storage forms: field.value from raw_length raw bytes of the
// field's data type, read as the file kind's conventions say.
void extract_field_value(field_node& field, const unsigned char* raw, int raw_length,
                         int file_kind);

// The date storage codes: the day number (0 for no date) of raw bytes.
void extract_date_value(field_node& field, const unsigned char* raw, int raw_length,
                        int file_kind);

// Microsoft binary format single (n = 4) or double (n = 8) to an IEEE
// double: the exponent in the last byte (bias 129, 0 is the value 0), the
// sign in bit 7 of the byte before it.
double mbf_to_double(const unsigned char* raw, int n);

// The 6-byte real: exponent byte first (bias 129, 0 is the value 0), the
// mantissa from the next byte up, the sign in bit 7 of the last byte.
double real48_to_double(const unsigned char* raw);

// Hexadecimal floating point of n bytes: sign in bit 7 and a power-of-16
// exponent (bias 64) in bits 0-6 of the first byte, then the fraction.
double hex_float_value(const unsigned char* raw, int n);

// The double as decimal text with `places` places and the configured
// decimal point, at most 18 digits before the point and 20 characters; the
// characters written (no terminator).
// REQUIRES: out has room for 21 characters.
int float_to_decimal_text(double value, int length, int places, char* out);

// Reverses n bytes in place.
void reverse_bytes(unsigned char* raw, int n);

// The `width` bits that follow the top `offset` bits of a 16-bit word.
int word_bit_field(std::uint16_t word, int offset, int width);

#endif  // REPORTWRITER_RUN_EXTRACT_H_
