// Record index files: the sorted key-to-offset files that sit beside the
// report writer's typed-record files (the data dictionary with its stored
// queries, the dictionaries of data-file exports), and the in-memory
// directory list an index is rewritten from.
//
// An index file is a 16-bit little-endian entry count, then that many
// entries in ascending key order (bytes compared as unsigned), each a key of
// the file's key length (6 for the dictionary and the query library) and the
// 32-bit little-endian offset of its record in the data file. Equal keys
// stand next to each other. Bytes after the last counted entry are ignored.
// doc/querylib.md has the format with an example.
//
// What a caller may rely on:
// - index_find leaves the index file just after the entry it returned, so a
//   following mode-2 call steps to the next entry. It never reports an entry
//   beyond the count, also when stale bytes follow the counted entries.
// - index_load and library_index_save read and write the whole file through
//   the DOS file layer; neither takes a lock (the query library does that,
//   querylibrary.h).
// - A directory list is always in ascending key order; an inserted entry goes
//   after the entries with an equal key, so the records of one key keep the
//   order they were added in.

#ifndef REPORTWRITER_FOUNDATION_RECORDINDEX_H_
#define REPORTWRITER_FOUNDATION_RECORDINDEX_H_

#include <cstdint>
#include <vector>

#include "reportwriter/foundation/dosfile.h"

// Key length of the dictionary's and the query library's index entries.
inline constexpr int kRecordKeyLength = 6;
// The count in front of the entries.
inline constexpr int kIndexCountBytes = 2;
// One entry of a 6-character index: key and offset.
inline constexpr int kLibraryIndexEntryBytes = kRecordKeyLength + 4;

// Search modes of index_find.
inline constexpr int kIndexExact = 0;  // the entry whose trimmed key is the key
inline constexpr int kIndexFirst = 1;  // the first entry that begins with the key
inline constexpr int kIndexNext = 2;   // the entry after the last one returned
inline constexpr int kIndexStart = 3;  // the first entry of the file

// Results.
inline constexpr int kIndexFound = 1;
inline constexpr int kIndexNotFound = -16;
inline constexpr int kIndexReadError = -2;

// Searches an index file for a NUL-terminated key of n characters. Every
// entry key is cut to compare_length characters and trimmed of trailing
// blanks, then compared bytewise with the key over n bytes: a key matches
// every entry that begins with it. kIndexExact compares n + 1 bytes (the
// key's NUL too), so only an entry equal to the key after trimming matches.
// kIndexNext and kIndexStart accept their entry only when it begins with the
// key (any entry for an empty key).
// Returns kIndexFound with *offset set, kIndexNotFound, or kIndexReadError
// when the count or a probed entry cannot be read.
// REQUIRES: 0 < compare_length <= key_length; offset is not null.
int index_find(dos_file_layer& dos, int handle, const char* key, int compare_length,
               int key_length, int mode, std::uint32_t* offset);

// The 6-character index key of a typed record (type letter in byte 0):
//   F R K L P   the letter, "0", bytes 1-4
//   X           "P", "0", bytes 1-4 (a deleted P record keeps its key)
//   D           "D", "0", bytes 22-25
//   V           "V", "0", bytes 32-35
//   U           "U", bytes 21-25
//   other       the letter, "0"; key bytes 2-5 are left as they were
// REQUIRES: record holds at least 36 bytes; key has room for 6 (no NUL).
void typed_record_key(const char* record, char* key);

// One entry of the in-memory directory of an index.
struct library_dir_node {
  char key[kRecordKeyLength];
  std::uint32_t offset;
};

// The in-memory directory of an index, in ascending key order.
struct library_dir {
  std::vector<library_dir_node> nodes;
};

// Inserts the record's key (typed_record_key) with the offset, after any
// entries with an equal key. 1, or -10 when no memory is left.
int library_dir_insert(library_dir& list, const char* record, std::uint32_t offset);

// Empties the list. Always 1.
int library_dir_free(library_dir& list);

// Reads a 6-character index into list (appended in file order): the count,
// then entries until the count is used up or a read comes up short.
// 1; -1 when the count cannot be read or a read fails; -10 when no memory
// is left.
int index_load(dos_file_layer& dos, int handle, library_dir& list);

// Rewrites a 6-character index from the list: a count of 0 first, then the
// entries, then the real count, so that a rewrite cut short leaves an index
// that reads as empty rather than one that counts entries it does not hold.
// 1, or -3 on a short write (also, before anything is written, for a list
// too long for the 16-bit count).
int library_index_save(dos_file_layer& dos, int handle, const library_dir& list);

#endif  // REPORTWRITER_FOUNDATION_RECORDINDEX_H_
