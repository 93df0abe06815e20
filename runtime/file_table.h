// The file table: the numbered file slots a program shares with the
// run-time's file services, and those services.
//
// A program names the files of a task slot by slot (name, title for its
// messages, open mode) and has the run-time open them all in one call, from
// slot 1 up to the first slot with an empty name. Keyed operations work on
// the current slot (FileSlot) with its key number, key and record; every
// service leaves its outcome in the share block's StatusWord: 0 done, 5 in
// use, 101-105 not found or end, 125 duplicate key, and the keyed-file
// engine's error statuses above 105 (doc/keyfile.md).
//
// File names are DOS names as the programs build them (data path + prefix +
// generation + base name + ".D" + company, "COMP.D@@"); they resolve through
// the installation's path map (installation.h, doc/dos-names.md) and never
// outside its directories. A name the map refuses opens as "not found".
//
// Open modes (SlotOpenMode), as the programs use them:
//   0, 1   plain file, records by number (plain_file.h); shared
//   6      keyed file, shared update: the programs' normal open
//   14     keyed file, shared: company and options files; the same sharing
//          as 6 (the locked clean-ups rewrite the company record through it)
//   7, 15  keyed file, exclusive: no other open of the file, in this program
//          or another, while it is held; refused (5) while any other is
//   any other number: keyed, shared update, as 6
// Record locks (RecordLockRequest, RecordInUseCheck) are exclusive locks on
// the record's slot, held by this process, in numbered groups.

#ifndef HTA_RUNTIME_FILE_TABLE_H_
#define HTA_RUNTIME_FILE_TABLE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/keyfile/definition.h"
#include "platform/keyfile/status.h"

namespace runtime {

// Slots are numbered 1 to kFileSlotCount. The largest set the programs open
// holds 17 files and its empty terminator; room is left above that.
inline constexpr int kFileSlotCount = 20;

// One file slot, the members named as the programs name them.
struct FileSlotEntry {
  std::string SlotFileName;       // DOS-style name; empty ends the open list
  std::string SlotTitle;          // used in the programs' messages
  std::int16_t SlotOpenMode = 0;  // 0 positional, 1 plain, 6 keyed update, 14, 15 ...
  std::int16_t SlotKeyNumber = 1;
  std::string SlotKey;             // the key searched for, then the key found
  std::string SlotRecord;          // the record buffer
  std::int32_t SlotRecordPos = 0;  // byte position of the record in its file; 0 = none
  std::int32_t SlotHandle = 0;     // non-zero while the slot is open
};

// The open files behind the slots' handles (file_table.cpp).
struct OpenFileSet;

// A file to create (CreateDataFile, CreateFileShared): its DOS name and its
// definition (record length, file value, keys).
struct NewFileDefinition {
  std::string name;
  keyfile::FileDefinition definition;
};

struct FileTable {
  // slots[0] is never used: the programs number their slots from 1.
  std::array<FileSlotEntry, kFileSlotCount + 1> slots;
  std::int16_t FileSlot = 1;    // the current slot of keyed operations
  std::int16_t IsamOpCode = 0;  // the keyed operation IsamOperation performs
  NewFileDefinition NewFile;    // what the create services create

  // The run-time's own: the open files behind the handles. Copies of a table
  // share them.
  std::shared_ptr<OpenFileSet> open_files;
};

struct RunTimeShareBlock;

// The open modes the programs use.
// The statuses the keyed operations leave in StatusWord that scans test for,
// as the engine numbers them (doc/keyfile.md).
inline constexpr std::int16_t kKeyChanged = static_cast<std::int16_t>(keyfile::Status::kKeyChanged);
inline constexpr std::int16_t kStartOfIndex = static_cast<std::int16_t>(keyfile::Status::kStartOfIndex);
inline constexpr std::int16_t kEndOfIndex = static_cast<std::int16_t>(keyfile::Status::kEndOfIndex);
inline constexpr std::int16_t kNotExact = static_cast<std::int16_t>(keyfile::Status::kNotExact);

namespace open_mode {
inline constexpr std::int16_t kPositional = 0;
inline constexpr std::int16_t kPlain = 1;
inline constexpr std::int16_t kKeyed = 6;
inline constexpr std::int16_t kOutput = 7;
inline constexpr std::int16_t kShared = 14;
inline constexpr std::int16_t kExclusive = 15;
}  // namespace open_mode

// The lock group RecordLockRequest uses; its locks end when the record is
// rewritten through the same slot, or with ReleaseLockGroup(kLockRequestGroup).
inline constexpr int kLockRequestGroup = 0;

// ---- Opening and closing --------------------------------------------------

struct OpenResult {
  std::int16_t status = 0;        // also in StatusWord
  std::int16_t failing_slot = 0;  // 0 when every slot opened
};

// Opens slots 1, 2, ... up to the first slot with an empty name (a slot that
// is open already is closed and opened again). On the first failure every
// slot this call opened is closed again and the result names the slot;
// FileSlot := that slot. Status: 0 opened, 5 in use by another program, 2 not
// found (also: refused by the path map, or no installation loaded), or the
// engine's status for a damaged file.
OpenResult OpenNamedFile(RunTimeShareBlock& rt);

// Closes every slot; record locks taken through them end.
void CloseFiles(RunTimeShareBlock& rt);

// The message for the last failure of a file service (the DOS name, the
// path map's refusal, the engine's detail), for a program's error report.
const std::string& LastFileProblem(const RunTimeShareBlock& rt);

// ---- Keyed operations on the current slot ---------------------------------
// REQUIRES for all: FileSlot names an open keyed slot, else StatusWord 106.

// IsamOpCode: 0 first, 1 at or after SlotKey, 2/3 next, 4 re-find, 5/7
// previous, 6 last (doc/keyfile.md). Sets SlotKey and SlotRecordPos to the
// entry found (SlotKeyNumber stays) and StatusWord to the engine's status.
void IsamOperation(RunTimeShareBlock& rt);

// SlotRecord := the record at SlotRecordPos.
void RecordRead(RunTimeShareBlock& rt);

// Adds SlotRecord with its entry SlotKey under SlotKeyNumber; SlotRecordPos
// := the new position. 125 (nothing written) for a duplicate unique key.
void RecordAdd(RunTimeShareBlock& rt);

// Writes SlotRecord over the record at SlotRecordPos; keys are untouched.
// Ends a RecordLockRequest lock on that record.
void RecordRewrite(RunTimeShareBlock& rt);

// Removes the entry (SlotKeyNumber, SlotKey, SlotRecordPos).
void CurrentKeyDelete(RunTimeShareBlock& rt);

// Adds the entry (SlotKeyNumber, SlotKey, SlotRecordPos).
void KeyEntryAdd(RunTimeShareBlock& rt);

// Adds / removes one explicit entry of the current slot's file.
void KeyEntryInsert(RunTimeShareBlock& rt, std::int16_t key_number, std::string_view key,
                    std::int32_t position);
void KeyEntryRemove(RunTimeShareBlock& rt, std::int16_t key_number, std::string_view key,
                    std::int32_t position);

// ---- Records by position, through a slot's handle --------------------------
// Keyed files: `position` is the record's byte position (the control record
// at ((L + 127) \ L) * L included) and records have the file's length L.
// Plain files: `position` is the record number from 1 and `length` the
// record length. A handle that is no open slot gives StatusWord 106.

void RecordReadAt(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position,
                  std::int32_t length, std::string& record);
// Keyed: `record` is cut or blank-padded to L.
void RecordWriteAt(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position,
                   const std::string& record);
// Keyed: a new slot at the end of the file (the control record of a new
// file). Plain: after the last record of that length. *position := where.
void RecordAppend(RunTimeShareBlock& rt, std::int32_t handle, const std::string& record,
                  std::int32_t* position);
void RecordDeleteAt(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position,
                    std::int32_t length = 0);
// The record length of a keyed file (0 for a plain file or a bad handle).
std::int32_t RecordLengthQuery(RunTimeShareBlock& rt, std::int32_t handle);

// The key length of key `key_number` (from 1) of a keyed file, as its
// index was made; 0 for a plain file, a bad handle or a key it does not have.
std::int32_t KeyLengthQuery(RunTimeShareBlock& rt, std::int32_t handle, int key_number);

// The records a keyed file holds: its record slots after the control record
// that are not deleted, whatever entries its keys have (a report that reads
// every record by a key compares its count with this); 0 for a plain file
// or a bad handle.
std::int32_t RecordCountQuery(RunTimeShareBlock& rt, std::int32_t handle);

// ---- Record locks -----------------------------------------------------------

// Locks the record at `position` of the handle's file; released by its
// rewrite. StatusWord and result: 0 granted (also when this program holds it
// already), 5 held by another program. `count` is the programs' record count
// (always 1).
std::int16_t RecordLockRequest(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position,
                               std::int16_t count = 1);

// Takes the record just read (SlotRecordPos of FileSlot) into lock group
// `group`: true when this program now holds it, false when another program
// does (StatusWord 5).
bool RecordInUseCheck(RunTimeShareBlock& rt, int group);

// Frees every record held under `group`, in every file.
void ReleaseLockGroup(RunTimeShareBlock& rt, int group);

// ---- Status numbers ----------------------------------------------------------

// The number an error report shows for a status above 100: the language's
// error number for the same kind of failure (62 input past end for the
// not-found and end statuses, 57 device error for a damaged file, 61 disk
// full ...); statuses it does not know, and those up to 100, stay as they are.
std::int16_t StatusCodeConvert(std::int16_t status);

}  // namespace runtime

#endif  // HTA_RUNTIME_FILE_TABLE_H_
