// The keyed-file engine: keyed data files with their index files, and plain
// relative files.
//
// A keyed data file is a flat file of fixed-length slots. Record positions
// are byte offsets that never change while the record lives; position 0
// names no record. The header sits before the control record, the slot at
// ControlPosition(L), which adds never hand out. A deleted record keeps its
// slot with first byte 255 and the slot is reused by a later add.
//
// The index (same name with "K" for "D") is one LMDB environment holding
// every key of the file in one ordered space: key number, key bytes in
// unsigned order, record position. Keys are maintained by the programs:
// AddRecord adds the record under one key, AddKey / RemoveKey handle single
// entries, and a rewrite never touches keys. Duplicates of a key that allows
// them come back in ascending record position.
//
// The contract of every operation and its statuses is in doc/keyfile.md.
// What a caller may assume:
//   - What is durable after each call, and in what order. Every update
//     writes the data file first (pwrite), then commits its index
//     transaction; nothing is flushed to the disk (no fsync):
//       AddRecord     record in its slot, then one commit: its key entry, the
//                     slot off the free list, the file's new length.
//       AppendRecord  record at the end, then one commit: the new length.
//       WriteRecord   inside the file: a plain write (a deleted slot first
//                     leaves the free list in a commit of its own); at the
//                     end: like AppendRecord.
//       DeleteRecord  byte 255 in the slot, then one commit: the free entry.
//       AddKey / RemoveKey / RemoveKeyAndNext  one commit, no data write.
//     When a call returns 0, its writes are in the operating system's page
//     cache: they survive the death of the process (kill, crash, terminal
//     closed), not a crash of the machine or a power loss. A process killed
//     inside a call leaves either nothing of the call or its record without
//     its key; such a record was never acknowledged, and the next add (or
//     the rebuild) frees its slot. After a machine crash the data file is
//     the truth and REBUILD.EXE makes the index again.
//   - A reader never sees half of an index update nor, in any process, half
//     of a record write. Reads hold no snapshot between calls.
//   - A File is used by one thread at a time. Several Files of the same data
//     file in one process share one LMDB environment and one lock table.
//   - Nothing here waits for another process beyond one read, write or
//     index check of it: conflicting opens and locks give Status::kInUse at
//     once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyfile/definition.h"
#include "platform/keyfile/status.h"

namespace keyfile {

// Share modes of an open: shared update and shared read coexist with each
// other; exclusive coexists with no other open of the file, in this process
// or another.
enum class OpenMode { kSharedUpdate, kSharedRead, kExclusive };

struct OpenOptions {
  OpenMode mode = OpenMode::kSharedUpdate;
  uint32_t expected_record_length = 0;  // 0: accept the file's own
  bool with_index = true;               // false: records only (no index needed)
};

struct File;

// One index entry: key number (from 1), key bytes, record position.
struct Entry {
  int key_number = 1;
  std::string key;
  uint32_t position = 0;
};

// ---- Files ---------------------------------------------------------------

// Creates an empty data file (header only) and its empty index, replacing
// any existing pair. REQUIRES: the name has "D" after its first ".".
Status Create(const std::string& data_path, const FileDefinition& def);

// Opens a keyed data file and (unless options say otherwise) its index.
// kNotFound when either is missing, kInUse on a conflicting open,
// kWrongRecordLength when expected_record_length differs from the file's,
// kDamaged for a damaged header, a data file that is not its header plus
// whole slots or is shorter than its index knows, or an index that is
// damaged or does not belong to it (run the rebuild).
Status Open(const std::string& data_path, const OpenOptions& options, File** out);

// Closes the file and releases every record lock taken through it.
void Close(File* file);

const FileDefinition& Definition(const File* file);
uint32_t RecordLength(const File* file);
const std::string& DataPath(const File* file);

// ---- Records of a keyed file -----------------------------------------------

// Reads the slot at pos (the control record included). kBadArgument for a
// position that is not a slot, kEndOfIndex past the end of the file. A
// deleted record is returned as it is (first byte 255).
Status ReadRecord(File* file, uint32_t pos, std::string* record);

// Adds a record in a free slot (a deleted one, else a new one at the end;
// never the control slot) with its entry under key_number, and returns the
// position. kDuplicate (nothing written) when the key allows no duplicates
// and the key exists. The key is blank-padded to the key length; a longer
// key is kBadArgument. The record must have the record length and must not
// begin with byte 255.
Status AddRecord(File* file, const std::string& record, int key_number, std::string_view key,
                 uint32_t* pos);

// Writes the record over the slot at pos (an existing slot, or the next one
// at the end of the file). Keys are not touched. Record locks of this file
// at pos taken with release_on_rewrite are released.
Status WriteRecord(File* file, uint32_t pos, const std::string& record);

// Writes the record in a new slot at the end of the file (never a reused
// one) without any key entry.
Status AppendRecord(File* file, const std::string& record, uint32_t* pos);

// Marks the record at pos deleted (first byte 255) and frees its slot for
// reuse. Key entries are not touched. The control record cannot be deleted.
Status DeleteRecord(File* file, uint32_t pos);

// ---- Keys --------------------------------------------------------------------
// Every search sets *entry to the entry found (key number, key, position).
// Searches stay within entry->key_number: running past its last entry gives
// the end status, never an entry of another key.

Status First(File* file, Entry* entry);  // 0, or kEndOfIndex when empty
Status Last(File* file, Entry* entry);   // 0, or kEndOfIndex when empty

// The first entry at or after entry->key: 0 only when its key equals the
// search key over the full key length; kNotExact when positioned on another
// (greater) key, prefix matches included; kEndOfIndex when nothing is at or
// after. A search key longer than the key is kBadArgument.
Status FindAtOrAfter(File* file, Entry* entry);

// The first entry whose key equals entry->key (blank-padded to the key
// length): 0, or kNotExact when there is none (*entry unchanged).
Status FindEqual(File* file, Entry* entry);

// The entry after / before *entry (which need not exist any more): 0 when
// its key equals the previous one, kKeyChanged when it differs, kEndOfIndex
// after the last entry, kStartOfIndex before the first.
Status Next(File* file, Entry* entry);
Status Previous(File* file, Entry* entry);

// The entry (key_number, key, position) itself: 0 when it exists, else
// kEndOfIndex.
Status Refind(File* file, Entry* entry);

// The run-time's keyed operation codes, as doc/keyfile.md settles them.
enum class KeyOp : int {
  kFirst = 0,
  kAtOrAfter = 1,
  kNext = 2,
  kNextAlt = 3,      // the same as kNext
  kRefind = 4,
  kPrevious = 5,
  kLast = 6,
  kPreviousAlt = 7,  // the same as kPrevious
};
// Runs the operation; an unknown code is kBadArgument.
Status KeyOperation(File* file, int op_code, Entry* entry);

// Adds one entry for an existing record. kDuplicate when the key allows no
// duplicates and its value exists; kBadArgument for a bad key number, a key
// longer than the key length or position 0. The key is blank-padded. An
// entry for a slot past the length the index knows (a record whose append was
// killed before its commit, found in place by the writer that named its slot)
// acknowledges that record in the same commit: it is no orphan from then on.
Status AddKey(File* file, const Entry& entry);

// Removes one entry (key number, key blank-padded, position): 0, or
// kEndOfIndex when there is no such entry.
Status RemoveKey(File* file, const Entry& entry);

// Removes *entry and moves to the entry after it, with the statuses of Next.
Status RemoveKeyAndNext(File* file, Entry* entry);

// ---- Record locks ----------------------------------------------------------------
// A record lock is an exclusive lock on the record's slot in the data file,
// taken without waiting: kInUse at once when another process holds it.
// Locks are per process: taking a lock this process already holds (through
// any File, in any group) succeeds. A lock lasts until its group is
// released, its File is closed, the process ends, or (when taken with
// release_on_rewrite) the record is rewritten through the same File.

Status LockRecord(File* file, uint32_t pos, int group, bool release_on_rewrite = false);

// Whether another process holds a lock on the record (kInUse) or not (0);
// takes nothing.
Status TestRecordLock(File* file, uint32_t pos);

// Releases every record lock of the group, in every file of the process.
void ReleaseLockGroup(int group);

// ---- Plain relative files --------------------------------------------------------
// Record n (from 1) at byte (n - 1) * record_length; no header, no index.

// Opens (create: creating it empty when missing) a relative file.
Status OpenRelative(const std::string& path, uint32_t record_length, OpenMode mode,
                    bool create, File** out);

// kEndOfIndex past the last record, kBadArgument for record 0.
Status ReadNumbered(File* file, uint32_t number, std::string* record);
// Writes record n, 1 <= n <= count + 1.
Status WriteNumbered(File* file, uint32_t number, const std::string& record);
Status AppendNumbered(File* file, const std::string& record, uint32_t* number);
Status DeleteNumbered(File* file, uint32_t number);  // first byte 255
uint32_t NumberedCount(File* file);

}  // namespace keyfile
