// The query library: storing a stored query's "P" record into the data
// dictionary and its record index, which several work stations share.
//
// A stored query is a "P" record of the dictionary (typed-record format:
// the letter, the view number in 4 digits, the query's name in 30
// characters, a blank, the statement file's name up to 75 characters,
// trailing blanks dropped, CR LF) filed in the index under "P0" + the view
// number. A deleted one has the letter "X" and keeps its key and its place;
// such a free slot is used again by a later store when the new record fits
// in it. The data file ends with a Ctrl-Z; appends go in front of it.
// doc/querylib.md has the formats.
//
// What a caller may rely on:
// - Two stations storing at once cannot overwrite each other's record or
//   lose each other's index entry: a store takes the lock on the whole index
//   file before it looks for a free slot or the end of the data, re-reads
//   the index under that lock, and holds it until the index is rewritten.
//   While the lock is held by another station the store waits like a read of
//   a locked region (the sharing retries, then lock_wait_prompt of the DOS
//   file layer; a batch run gives up after batch_lock_wait_limit rounds).
// - A record is never written over a shorter free slot: a slot is used only
//   when the new record fits, and the rest of the slot is blank-filled up to
//   its CR LF, so the record that follows is untouched and the file still
//   reads record by record.
// - The data record is written before the index entry that points to it, so
//   an interrupted store leaves at worst a record no entry points to; the
//   next store first brings the index into agreement with the data file's
//   own records (recordindex.h), so that record gets its entry back. No
//   store, however it is stopped, loses an entry stored before.
// - Records are written while their 257 bytes are locked, so a reader never
//   sees half a record.
// - Failures of the files are internal errors (the handler does not return;
//   when it does, a query_library_failure is thrown): (3, result) when the
//   index search fails, (7, kind) when a record or the index cannot be read
//   or written.

#ifndef REPORTWRITER_FOUNDATION_QUERYLIBRARY_H_
#define REPORTWRITER_FOUNDATION_QUERYLIBRARY_H_

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "reportwriter/foundation/dosfile.h"

// The in-memory stored-query record and the region locked around a record.
inline constexpr int kPRecordBytes = 257;
inline constexpr int kRecordLockBytes = 257;
// Offsets within the in-memory P record.
inline constexpr int kPNumberAt = 1;     // 4 digits
inline constexpr int kPNameAt = 5;       // up to 30 characters
inline constexpr int kPNameLength = 30;
inline constexpr int kPFileNameAt = 36;  // up to 75 characters
inline constexpr int kPFileNameLength = 75;

// Places of the library's internal errors.
inline constexpr int kLibrarySearchPlace = 3;
inline constexpr int kLibraryRecordPlace = 7;

// Results of a store.
inline constexpr int kLibraryStored = 1;
inline constexpr int kLibraryGaveUp = -16;  // the lock never came free; nothing written

struct query_library_failure : std::runtime_error {
  query_library_failure(int c1, int c2);
  int code1;
  int code2;
};

// What the library needs of the program: its file layer and its
// internal-error report. Both must outlive the calls.
struct library_access {
  dos_file_layer* dos = nullptr;
  std::function<void(int code1, int code2)> internal_error;
};

// Builds the in-memory P record: blank-filled, "P", the number in 4 digits
// with leading zeros, the first text at byte 5 (30 characters at most), the
// second at byte 36 (75 at most), a NUL after the last non-blank byte within
// the first 256. A text ends at its first byte below 32: such bytes would
// break the record's line.
// REQUIRES: 0 <= number <= 9999; record has room for kPRecordBytes.
void build_p_record(int number, std::string_view text1, std::string_view text2, char* record);

// A P or X record as the typed-record format writes it: the letter, bytes
// 1-110 without trailing blanks (stopping at a NUL), CR LF.
std::string p_record_written_form(const char* record);

// Moves the file to the end of its text: in front of the final run of
// Ctrl-Z bytes found among the last 512 bytes, else to the end of the file.
// The new position, or -1 when the file cannot be read or positioned.
std::int64_t position_before_ctrl_z(dos_file_layer& dos, int handle);

// Stores the P record of a stored query of view `number`: written over the
// first free slot of its key it fits in, else appended with its index entry.
// kLibraryStored, or kLibraryGaveUp when the library stayed locked by
// another station and the user (or the batch limit) stopped waiting.
int library_store_p_record(library_access& lib, int data, int index, int number,
                           std::string_view text1, std::string_view text2);

// Appends a typed record at the end of the data file, then a Ctrl-Z, and
// files `record`'s key with the record's offset in the index, all under the
// index lock. `written` is the record as the typed-record format writes it
// (ending in CR LF); `record` is its in-memory form, for the key.
// kLibraryStored or kLibraryGaveUp.
// REQUIRES: written.size() <= kRecordLockBytes.
int library_append(library_access& lib, int data, int index, const char* record,
                   std::string_view written);

#endif  // REPORTWRITER_FOUNDATION_QUERYLIBRARY_H_
