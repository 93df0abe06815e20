// The accounts payable control record, the options record and its account
// lists, the disk-space test before large rewrites, and deleting a work file.
//
// The control record is the record-sized area at the first record boundary
// at or after byte 128 of the vendor data file (slot 3): ((L + 127) \ L) * L
// for record length L. Keyed searches never return it; the payment cycle
// keeps its totals and the last check number there. The options record is
// the record with key "AP" in the options file (slot 2).

#ifndef HTA_SHARED_APLIB_CONTROL_H_
#define HTA_SHARED_APLIB_CONTROL_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

inline constexpr int kOptionsSlot = 2;

// Where the control record of a file with records of `length` lies.
std::int32_t ControlRecordPosition(std::int32_t length);

// The control record of the vendor file (slot 3), as many characters as its
// record length; StatusWord holds the outcome. `n` is not used (callers pass
// 1).
std::string ReadControlRecord(runtime::RunTimeShareBlock& rt, std::int16_t n = 1);

// Writes `text` back at the control record's place; returns StatusWord.
std::int16_t WriteControlRecord(runtime::RunTimeShareBlock& rt, const std::string& text);

// Reads the control record, lays `packed` (the caller's record variable in
// its stored form) over its first characters, and writes it back. A failure
// of either step goes to ErrorReport.
void UpdateControlRecord(runtime::RunTimeShareBlock& rt, std::string_view packed);

// The options record (key "AP") of slot `file`, read through it: SlotRecord
// afterwards, StatusWord the outcome.
std::string ReadModuleRecord(runtime::RunTimeShareBlock& rt, int file);

// The value of field 14 (6 digits) of the options record of slot `file`.
double ModuleRecordNumber(runtime::RunTimeShareBlock& rt, const FieldTable& table, int file);

// Reads the options record of slot 2; for k = 1 to 9, values[k] := the
// account in field k + 16 (ModuleAccountText2: k + 25). Each non-zero
// account k becomes the next menu item from items[1]: " " + k + " -" + the
// account as a number with its leading blank; the element after the last
// item made is emptied; values[0] := the number of items made + 1.
// REQUIRES: values and items have at least 11 elements (else error 9).
void ModuleAccountText(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::span<double> values,
                       std::span<std::string> items);
void ModuleAccountText2(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::span<double> values,
                        std::span<std::string> items);

// The bytes the key and data files of the slots take, each file rounded up to
// whole blocks. `slots` holds one character per slot, its code the slot
// number. A slot's files are named from its SlotFileName (trailing blanks
// removed) with the third character from the end made "K" or "D"; a name of
// 3 characters or fewer is passed over, as is a file that is missing.
std::int32_t DataFileSpace(runtime::RunTimeShareBlock& rt, std::string_view slots, std::int32_t block_size);

// The free bytes where `where` points: a drive letter ("C", "C:") or a DOS
// directory ("C:\CO01\AP\", measured on the file system that holds it); 0
// when it cannot be asked.
std::int32_t DiskFreeSpace(runtime::RunTimeShareBlock& rt, std::string_view where, std::int32_t block_size);

// Deletes the file `name` (a DOS name) when it exists. `second` is not used.
void DeleteFileIfPresent(runtime::RunTimeShareBlock& rt, std::string_view name, std::int16_t second = 0);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_CONTROL_H_
