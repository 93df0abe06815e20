// Typed-record files: the format of the data dictionary (ddmaster.dat), the
// stored queries kept in it and the dictionaries that a data-file output
// writes. Each record is a type letter and the letter's part; some types
// carry a tail of variable length. Records are found through a record index
// (reportwriter/foundation/recordindex.h) keyed by typed_record_key.
//
// Record parts by letter (positions from 1 at the letter):
//   F R K P X   a text line of 132, 30, 122 and 111 characters, blank-padded
//   V           43 bytes, then n x 4 characters (n at positions 41-44)
//   L           68 bytes, then n characters (n at positions 68-69)
//   D           54 bytes, then block 1 (length at 52-53), block 2 (54-55)
//               and four extra fields of 3, 2, 4 and 4 characters
//   U           30 bytes, then n x 4 characters (n at positions 28-31);
//               read only
// doc/querylib.md gives the formats of both files.
//
// What a caller may rely on:
// - Reading skips CR and LF before a letter; a Ctrl-Z or the end of the
//   file ends the file. After a record the reader stands at the start of the
//   next line. Writing ends every record with CR LF, in one write.
// - The tails do not go into the record buffer: the last tail read of each
//   type stays in the typed_record_tails block (replacing the one before),
//   and the writer writes the block's tail of the record's type.
// - A D record without its extra fields (an older writer's) reads with the
//   defaults "999", "00", "0000" and "0000"; the writer always writes all four.
// - A record is never read past: a fixed part, a tail or an extra field cut
//   short by the end of the file or by a line end, or a count that is not a
//   number, is refused as damaged (kTypedRecordDamaged) and the tails keep
//   what they held before. A letter that is no record type gives
//   kTypedRecordUnknown with the letter.

#ifndef REPORTWRITER_DESIGN_TYPEDRECORD_H_
#define REPORTWRITER_DESIGN_TYPEDRECORD_H_

#include <string>

#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/mainloop.h"

// The record buffer holds the longest part: the F record's 133 bytes.
inline constexpr int kTypedRecordBytes = 133;

// Results.
inline constexpr int kTypedRecordRead = 1;
inline constexpr int kTypedRecordWritten = 1;
inline constexpr int kTypedRecordEnd = -1;
inline constexpr int kTypedRecordDamaged = -2;
inline constexpr int kTypedRecordShortWrite = -3;
inline constexpr int kTypedRecordUnknown = -8;

// Internal-error places of the typed-record routines.
inline constexpr int kPlaceTypedRecordFile = 7;
inline constexpr int kPlaceTypedRecordType = 8;

// The D record's extra fields as read (or to be written).
struct d_record_extras {
  std::string order_key = "999";     // order of the field pick lists
  std::string second_count = "00";   // second-dimension count
  std::string element_size = "0000";
  std::string help_page = "0000";    // help page 400 + n of the field; 0 none
};

// The tails of the last record read of each type: the V file list, the L
// constant block, the D value list (block 1) and edit mask (block 2), the U
// list, and the D extras.
struct typed_record_tails {
  std::string v_list;
  std::string l_block;
  std::string d_block1;
  std::string d_block2;
  std::string u_list;
  d_record_extras d_extras;
};

// Reads the next record at the handle's position into record (letter first,
// the part blank-padded; kTypedRecordBytes bytes are written).
// kTypedRecordRead, kTypedRecordEnd, kTypedRecordDamaged (also on a read
// error), or kTypedRecordUnknown with *letter set.
// REQUIRES: record holds kTypedRecordBytes.
int typed_record_read(dos_file_layer& dos, int handle, typed_record_tails& tails, char* record,
                      int* letter = nullptr);

// Writes the record (its letter and part as the format writes them), the
// tail of its type from tails, and CR LF at the handle's position; the
// written tail is then released from tails. kTypedRecordWritten,
// kTypedRecordShortWrite, kTypedRecordDamaged (the record's counts are not
// numbers or ask for more tail than tails holds: nothing is written), or
// kTypedRecordUnknown (U and letters of no type: nothing is written).
int typed_record_write(dos_file_layer& dos, int handle, typed_record_tails& tails,
                       const char* record);

// The bytes typed_record_write writes for a record, or an empty text with
// the refusal in *result.
std::string typed_record_written_form(const typed_record_tails& tails, const char* record,
                                      int* result);

// The program's read and write: a refusal ends the program with the
// internal error of the format: (7, -2) damaged or unreadable, (7, -3) a
// short write, (8, the letter) a letter of no record type.
int typed_record_read_or_stop(rw_program& p, int handle, typed_record_tails& tails,
                              char* record);
void typed_record_write_or_stop(rw_program& p, int handle, typed_record_tails& tails,
                                const char* record);

#endif  // REPORTWRITER_DESIGN_TYPEDRECORD_H_
