// Stored number forms: the conversions between amounts and the binary and
// decimal forms numbers take in data files and in keys that must be searched
// in their stored form, and the binary search over a file of sorted fixed
// records.
//
// What a caller may rely on:
// - Every conversion reads and writes only the bytes it is given a count
//   for; a count out of range leaves the output as it was (or writes
//   nothing) instead of reading past the data.
// - Keys encoded here sort, as unsigned bytes, in the order of the values
//   for the forms 0 (non-negative values), 64, 65 and the '1' dates of a
//   year-first picture.

#ifndef REPORTWRITER_RUN_STOREDFORMS_H_
#define REPORTWRITER_RUN_STOREDFORMS_H_

#include <cstdint>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/dosfile.h"

// How a date key is stored: '1' digit text by the picture (no separator),
// 'C' day byte, month byte, 16-bit little-endian full year, 'B' the suite's
// own 16-bit day count (0 = 1 January 1950, little-endian; 0x8000 for no
// date). The key-range derivation sets it from the key part's storage.
struct key_date_form {
  char code = '1';
  char picture[6] = {'M', '2', 'D', '2', 'Y', '2'};
};

// Key forms of encode_key_value.
inline constexpr int kKeyDigits = 0;
inline constexpr int kKeyInt16 = 2;
inline constexpr int kKeyInt32 = 3;
inline constexpr int kKeyDate = 16;
inline constexpr int kKeySortable16 = 64;
inline constexpr int kKeySortable32 = 65;

// The day number (1 = 1 January 1900) of day 0 of the suite's own count.
inline constexpr int kSuiteDayBase = 18263;

// Writes the amount in a key's stored form:
//   0   the magnitude as zero-filled digits over `width`
//   2   16-bit little-endian (the low bits)      3   32-bit little-endian
//   64  16-bit big-endian, top bit inverted      65  32-bit the same way
//   16  a date (the amount a day number) by `date`
// Returns the bytes written. Any other form writes nothing.
// REQUIRES: destination has room for max(width, 4) bytes (the picture's
// widths for a '1' date).
int encode_key_value(const amount& value, unsigned char* destination, int width, int form,
                     const key_date_form& date = key_date_form());

// Byte i of the source to position n - 1 - i of the destination, then the
// top bit of the destination's first byte inverted: two's-complement
// numbers then sort as unsigned big-endian keys.
void reverse_and_flip_sign(const unsigned char* source, unsigned char* destination, int n);

// value := value x 256 + byte for n bytes (n up to 4 keep all of them).
std::uint32_t big_endian_to_long(const unsigned char* bytes, int n);

// Packed decimal of `digits` digits: digits / 2 + 1 bytes, never more than
// `available`. Nibbles 0-9 are digits, high nibble first; a low nibble 0xD
// makes the value negative and ends it; other nibbles are skipped.
void packed_decimal_to_amount(const unsigned char* bytes, int available, int digits,
                              amount& out);

// Little-endian two's-complement binary of n bytes (1-8); other n leave out
// unchanged.
void twos_complement_to_amount(const unsigned char* bytes, int n, amount& out);

// Binary search of a file of sorted fixed records (the file's record count,
// record length and data offset; the key at the first key part's position,
// 1-based, else 1) for k bytes equal to key. 1 with the file positioned at
// the found record's start, else -16.
int search_sorted_records(dos_file_layer& dos, const file_node& file, const unsigned char* key,
                          int k);

#endif  // REPORTWRITER_RUN_STOREDFORMS_H_
