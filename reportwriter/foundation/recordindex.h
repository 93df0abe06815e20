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
// - index_find and index_load work under a shared hold of the index file
//   for the whole search or load, so that no store rewrites it between the
//   count and the entries. A caller that steps through entries with several
//   calls (mode 1, then mode 2) holds the index itself (index_read_hold) for
//   the whole walk. Under a store's exclusive hold (querylibrary.h) nothing
//   more is taken.
// - library_index_save changes an index into the list's by single steps that
//   each leave a readable index holding every entry it held before and every
//   entry already added: a writer stopped between any two of its writes (a
//   kill, a full disk) loses no entry; at worst one entry stands twice.
// - A directory list is always in ascending key order; an inserted entry goes
//   after the entries with an equal key, so the records of one key keep the
//   order they were added in.

#ifndef REPORTWRITER_FOUNDATION_RECORDINDEX_H_
#define REPORTWRITER_FOUNDATION_RECORDINDEX_H_

#include <cstdint>
#include <functional>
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

// Makes a 6-character index hold the list: the entries the index holds and
// the list does not are taken out, the list's missing entries put in, one at
// a time, each by writes ordered so that the index reads whole between any
// two of them (doc/querylib.md). An index whose count cannot be read is
// taken as empty. 1, or -3 on a short write (also, before anything is
// written, for a list too long for the 16-bit count).
int library_index_save(dos_file_layer& dos, int handle, const library_dir& list);

// The directory a data file's own records give: every record's key
// (typed_record_key of its line) and offset, in key order, equal keys in
// file order. A record runs from its type letter to its CR LF; CR and LF
// before a record are skipped, a line that begins with no record letter is
// passed over, and a Ctrl-Z, the end of the file or a record without its
// CR LF ends it. 1, or -2 when it cannot be read.
int library_dir_from_data(dos_file_layer& dos, int data, library_dir& list);

// Brings the index into agreement with the data file's records when they
// disagree (an entry missing or pointing where no record starts). 1 when the
// two agree (afterwards), -2 when the data or the index cannot be read, -3
// when the index cannot be written.
// REQUIRES: the caller holds the index exclusively (a store).
int library_index_reconcile(dos_file_layer& dos, int data, int index);

// Waits for a lock that take() tries to have (1 when taken), as a read of a
// locked region waits: the sharing retries, then the lock-wait question,
// which a batch run asks a bounded number of times. 1 when taken, -16 when
// the user (or the batch limit) stopped waiting, -1 when the lock failed for
// another reason than another open holding it.
int wait_for_lock(dos_file_layer& dos, const std::function<int()>& take);

// Holds an index file shared (nested holds count; under an exclusive hold
// nothing is taken). 1, or -2 when the hold could not be had.
int index_hold_shared(dos_file_layer& dos, int handle);
void index_release_shared(dos_file_layer& dos, int handle);

// A shared hold for the life of the object.
class index_read_hold {
 public:
  index_read_hold(dos_file_layer& dos, int handle)
      : dos_(dos), handle_(handle), result_(index_hold_shared(dos, handle)) {}
  ~index_read_hold() {
    if (result_ == 1) index_release_shared(dos_, handle_);
  }
  index_read_hold(const index_read_hold&) = delete;
  index_read_hold& operator=(const index_read_hold&) = delete;
  int result() const { return result_; }

 private:
  dos_file_layer& dos_;
  int handle_;
  int result_;
};

#endif  // REPORTWRITER_FOUNDATION_RECORDINDEX_H_
