// The file table: the numbered file slots a program shares with the
// run-time's file services.
//
// A program names the files of a task slot by slot (name, title for its
// messages, open mode) and has the run-time open them all in one call, from
// slot 1 up to the first slot with an empty name. Keyed operations work on
// the current slot (FileSlot) with its key number, key and record; every
// service leaves its outcome in the share block's StatusWord.
//
// This header holds the table as the programs see it. The services that open,
// read and write through it (OpenNamedFile, IsamOperation, RecordRead ...)
// live beside it in the file-table module built over the keyed-file engine;
// the engine's own open-file state belongs there too, not in these structs.

#ifndef HTA_RUNTIME_FILE_TABLE_H_
#define HTA_RUNTIME_FILE_TABLE_H_

#include <array>
#include <cstdint>
#include <string>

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

struct FileTable {
  // slots[0] is never used: the programs number their slots from 1.
  std::array<FileSlotEntry, kFileSlotCount + 1> slots;
  std::int16_t FileSlot = 1;    // the current slot of keyed operations
  std::int16_t IsamOpCode = 0;  // the keyed operation IsamOperation performs
};

}  // namespace runtime

#endif  // HTA_RUNTIME_FILE_TABLE_H_
