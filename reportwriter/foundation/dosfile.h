// The report writer's DOS file layer: handles, opens, reads and writes, byte
// locks, the directory search and the current directory.
//
// Every file the report writer touches goes through here, by its DOS name
// (resolved by the suite's path map, platform/dos/path_map.h). The layer keeps
// DOS's conventions so that the rest of the report writer reads as it was
// written: handles are signed 16-bit numbers, results are -1 with a DOS error
// number in last_dos_error on failure, and the printer is a device name.
//
// What a caller may rely on:
// - A handle from file_open is the Linux descriptor + 20, so it is above 20
//   and any number of files may be open at once. Handles 0-20 are passed to
//   the system as they are (the standard handles; file_dup's duplicates).
// - Every open is deny-none, as in a multi-user installation, yet an
//   application's exclusive open is honoured: opening a file another program
//   holds exclusively fails with DOS error 32 (sharing violation). The share
//   modes and locks are those of doc/dos-names.md, shared with the keyed-file
//   engine.
// - A read of a region another open has locked does not return the locked
//   bytes. DOS's own sharing retries come first (retry.count times, retry.delay
//   units of kSharingDelayUnitMs apart); then, in a multi-user run,
//   lock_wait_prompt is asked: 0 reads again, anything else (or no question
//   plugged in) gives -1 with DOS error 5. A batch run asks the same question (which there only watches for
//   Escape) but gives up after batch_lock_wait_limit rounds with DOS error 33
//   (lock violation), so that an unattended run never waits for ever. A write
//   into a locked region fails with DOS error 33 after the same retries.
// - There is no critical-error handler: device failures come back as results
//   (-1 with DOS error 29 from file_write on a failed printer, -16 from
//   device_status) and disk errors as DOS errors, never as success.
// - call_interrupt_handler never calls anything (-1): a configured interrupt
//   number must not become a way to run arbitrary code.
// - The layer holds no global state: every routine works on the
//   dos_file_layer it is given, which must outlive the handles it gave out.

#ifndef REPORTWRITER_FOUNDATION_DOSFILE_H_
#define REPORTWRITER_FOUNDATION_DOSFILE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_settings.h"
#include "platform/dos/path_map.h"
#include "platform/printer/printer_settings.h"
#include "platform/printer/printer_sink.h"

// file_open modes: the access in bits 0-1, create (an existing file is
// truncated) and the caller's binary flag, which the layer ignores.
inline constexpr int kOpenRead = 0x0000;
inline constexpr int kOpenWrite = 0x0001;
inline constexpr int kOpenReadWrite = 0x0002;
inline constexpr int kOpenAccessMask = 0x0003;
inline constexpr int kOpenCreate = 0x0100;
inline constexpr int kOpenBinary = 0x8000;

inline constexpr int kHandleOffset = 20;

// One unit of the configured sharing-retry delay.
inline constexpr int kSharingDelayUnitMs = 10;

// The DOS disk-transfer-area layout of a directory search: bytes 0-20 are the
// layer's own (which search, which attributes), then the attribute byte, the
// DOS time and date words, the 32-bit size and the 13-byte NUL-terminated
// upper-case name.
struct dos_search_record {
  unsigned char bytes[43];
};
inline constexpr int kSearchAttributeAt = 21;
inline constexpr int kSearchTimeAt = 22;
inline constexpr int kSearchDateAt = 24;
inline constexpr int kSearchSizeAt = 26;
inline constexpr int kSearchNameAt = 30;

// DOS file attributes as the search reports and selects them.
inline constexpr int kAttributeReadOnly = 0x01;
inline constexpr int kAttributeHidden = 0x02;
inline constexpr int kAttributeSystem = 0x04;
inline constexpr int kAttributeVolume = 0x08;
inline constexpr int kAttributeDirectory = 0x10;
inline constexpr int kAttributeArchive = 0x20;

// Asked when a read meets a region another program has locked: 0 to read
// again, anything else to give up. The report writer's lock-wait screen plugs
// in here.
using lock_wait_question = std::function<int()>;

struct sharing_retry {
  int count = 5;  // silent retries before the question
  int delay = 5;  // units of kSharingDelayUnitMs between them
};

// An open file of the layer: a regular file, or a printer device's sink.
struct dos_open_file {
  dos_open_file() = default;
  dos_open_file(const dos_open_file&) = delete;
  dos_open_file& operator=(const dos_open_file&) = delete;
  ~dos_open_file();

  int fd = -1;
  int access = kOpenRead;  // what the program asked for; enforced here
  std::unique_ptr<printer::PrinterSink> sink;
  // Holds of an index file through this open (recordindex.h): nested
  // searches under one hold, and whether a store holds it exclusively.
  int index_holds = 0;
  bool index_held_exclusive = false;
};

struct dos_search_slot {
  std::string directory;  // Linux path
  std::string pattern;    // the name part, with its wildcards
};

struct dos_file_layer {
  dos::DosPathMap paths;
  printer::PrinterSettings printers;
  // Where open_on_path looks after the current directory, in place of the
  // PATH variable: the program directory and the system directory.
  std::vector<std::string> search_directories;

  int multi_user_flag = 0;  // bit 0: multi-user (set_multi_user)
  int last_dos_error = 0;   // DOS error of the last failing call, or a device code
  int run_time_error = 0;   // the same, and also set by a failing delete or rename

  sharing_retry retry;
  bool batch_run = false;
  int batch_lock_wait_limit = 120;  // rounds of retries before a batch read gives up
  lock_wait_question lock_wait_prompt;
  // Sleeps between sharing retries; tests replace it to count the waits.
  std::function<void(int milliseconds)> pause;
  // Called before (after = false) and after every write to a file; the
  // crash tests end the process here to stop a writer between its writes.
  std::function<void(int handle, bool after)> write_probe;

  std::map<int, dos_open_file> open_files;  // by handle
  bool critical_error_installed = false;
  std::map<std::uint16_t, dos_search_slot> searches;
  std::uint16_t last_search_id = 0;
  // Unique work files made in this run (make_unique_file_name,
  // create_unique_file), by DOS name.
  std::vector<std::string> work_files;

  // The printer routines' state (printer.h).
  int printer_handle = 0;
  std::string printer_device = "LPT1";
};

// Sets the layer up over the suite's directories: the path map, the printer
// settings of the system directory, the search directories. Returns false
// with a message when the settings cannot be used.
bool dos_files_init(dos_file_layer& dos, const dos::DosSettings& settings,
                    std::string* error);

int file_open(dos_file_layer& dos, std::string_view path, int mode);
int file_close(dos_file_layer& dos, int handle);
// A plain handle (0-20, not shifted) for the same open, or -1 (DOS error 4
// when it would not be 20 or below).
int file_dup(dos_file_layer& dos, int handle);
// origin 0 start, 1 current, 2 end. The new position, or -1.
std::int64_t file_seek(dos_file_layer& dos, int handle, std::int64_t offset,
                       int origin);
// REQUIRES: 0 <= count, buffer holds count bytes.
int file_read(dos_file_layer& dos, int handle, void* buffer, int count);
// Fewer bytes than count when the disk is full, -1 on another failure.
int file_write(dos_file_layer& dos, int handle, const void* buffer, int count);
// operation 1 locks [position, position + length), any other value unlocks.
int file_lock_region(dos_file_layer& dos, int handle, int operation,
                     std::uint32_t length);
// last_dos_error after looking at the device: -16 when a printer sink has
// failed, otherwise as the caller set it.
int device_status(dos_file_layer& dos, int handle);
int file_delete(dos_file_layer& dos, std::string_view path);
// Refused (DOS error 5) when the new name exists.
int file_rename(dos_file_layer& dos, std::string_view old_path,
                std::string_view new_path);
// length 0: the whole file from its start plus extra bytes (the file position
// is left at 0); else length bytes from the position. 1, or -16.
int lock_file_range(dos_file_layer& dos, int handle, std::uint32_t length,
                    std::uint32_t extra);
// length 0: the whole current file from its start. 1, or -16.
int unlock_file_range(dos_file_layer& dos, int handle, std::uint32_t length);
// A shared lock on the whole file (every byte below the share-mode bytes):
// other opens may read and hold it shared too, none may lock it
// exclusively or write it. Does not wait: 1, or -16 (DOS error 33 when
// another open holds a conflicting lock).
int lock_file_shared(dos_file_layer& dos, int handle);
int unlock_file_shared(dos_file_layer& dos, int handle);
// Makes the file's data and size durable while it stays open.
void file_commit(dos_file_layer& dos, const int* handle);
void critical_error_install(dos_file_layer& dos);
void critical_error_remove(dos_file_layer& dos);
// 1 found (the record filled in), -1 none (DOS error 18, or the path error).
// Only names that fit DOS's 8.3 form are found; directories only when the
// attribute asks for them.
int find_first_file(dos_file_layer& dos, dos_search_record* record,
                    std::string_view pattern, int attribute);
int find_next_file(dos_file_layer& dos, dos_search_record* record);
int call_interrupt_handler(dos_file_layer& dos, int number, int ax,
                           const void* ds_dx, int cx);
// name_field receives 15 bytes: blanks, the drive prefix, the bare file name
// and a NUL. -1 also for a file name that would not fit there.
int change_to_file_directory(dos_file_layer& dos, std::string_view path,
                             std::string* saved_directory, char name_field[15]);
int change_directory(dos_file_layer& dos, std::string_view path);

#endif  // REPORTWRITER_FOUNDATION_DOSFILE_H_
