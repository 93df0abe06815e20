// Plain files: files without header or index, read and written by record
// number with a length the caller gives on every call.
//
// The programs keep a few system files this way (SUPPCOMP.DAT with 34-byte
// records, the tax tables with 192-byte records, the utilities' list files)
// and open them in the file table with open mode 0 or 1. Record n of length L
// lies at byte (n - 1) * L. Several lengths may be used on one open file, as
// the programs do when a file holds records of more than one kind.
//
// A caller may assume: an open holds a deny-none share mode through
// platform/dos/share_lock.h, so an exclusive open of the same file by any
// program of the suite (a rebuild, a mode-15 open) refuses it and is refused
// by it; reads never return part of a record (a record that the file ends
// inside is "past the end").

#ifndef HTA_RUNTIME_PLAIN_FILE_H_
#define HTA_RUNTIME_PLAIN_FILE_H_

#include <cstdint>
#include <string>

namespace runtime {

struct PlainFile {
  int fd = -1;
  bool writable = false;
  std::string path;
};

// Outcomes, in the run-time's status numbers.
inline constexpr std::int16_t kPlainDone = 0;
inline constexpr std::int16_t kPlainNotFound = 2;
inline constexpr std::int16_t kPlainInUse = 5;
inline constexpr std::int16_t kPlainPastEnd = 103;
inline constexpr std::int16_t kPlainBadArgument = 106;
inline constexpr std::int16_t kPlainIoError = 122;
// A write that found no room on the device (or under the file-size limit).
inline constexpr std::int16_t kPlainDiskFull = 126;

// Opens an existing file for reading and, where the file allows it, writing.
std::int16_t OpenPlainFile(const std::string& path, PlainFile* file);
void ClosePlainFile(PlainFile* file);

// Record `number` (from 1) of `length` bytes. kPlainPastEnd when the file
// does not hold the whole record; kPlainBadArgument for number or length 0.
std::int16_t ReadPlainRecord(const PlainFile& file, std::int32_t number, std::int32_t length,
                             std::string* record);

// Writes `record` as record `number` of record.size() bytes: an existing
// record or the one just after the last whole record.
std::int16_t WritePlainRecord(const PlainFile& file, std::int32_t number, const std::string& record);

// Writes `record` after the last whole record of its length and gives its
// number.
std::int16_t AppendPlainRecord(const PlainFile& file, const std::string& record, std::int32_t* number);

// Marks record `number` of `length` bytes deleted (first byte 255).
std::int16_t DeletePlainRecord(const PlainFile& file, std::int32_t number, std::int32_t length);

}  // namespace runtime

#endif  // HTA_RUNTIME_PLAIN_FILE_H_
