// The file services around the file table: existence and size tests, free
// disk space, creating data files, the run-time's start-up check, and the
// language's numbered files (the print file #1, random files ...).
//
// Names are DOS names resolved through the installation's path map
// (installation.h); a name the map refuses counts as unreachable, never as a
// file of some other place. Program names (".RTM", ".EXE" names of the
// suite's program table) are tested on the executable they map to
// (chaining.h), so a menu offers exactly the programs that can be started.

#ifndef HTA_RUNTIME_FILE_SERVICES_H_
#define HTA_RUNTIME_FILE_SERVICES_H_

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;

// FileExists results.
inline constexpr std::int16_t kFilePresent = 0;
inline constexpr std::int16_t kFileMissing = 2;
inline constexpr std::int16_t kPathUnreachable = 3;  // no such drive or directory, or outside the installation

// result := 0 when the file exists, 2 when it does not, 3 when its drive or
// directory cannot be reached. StatusWord := result.
void FileExists(RunTimeShareBlock& rt, std::string_view name, std::int16_t& result);

// The file named in FieldText: StatusWord := -1 when it exists, else 0 (the
// callers delete the file when the status is not 0).
void FileExistsShared(RunTimeShareBlock& rt);

// blocks := the file's size in blocks of block_size bytes, rounded up.
// status (and StatusWord): 0, or 2 when the file is missing, 3 unreachable,
// 5 for a block size below 1.
void FileSizeQuery(RunTimeShareBlock& rt, std::string_view name, std::int32_t block_size,
                   std::int32_t& blocks, std::int16_t& status);

// Free space of drive number `drive` (1 = A: ... 26 = Z:): the drive's
// directory when the drive is mapped, else the data directory. block_size
// above 0 is the unit asked for; otherwise it is set to the file system's.
// free_blocks is at most 2^31 - 1. status: 0, or 15 for a drive number
// outside 1-26, 57 when the file system cannot be asked.
void DiskFreeQuery(RunTimeShareBlock& rt, std::int16_t drive, std::int32_t& free_blocks,
                   std::int32_t& block_size, std::int16_t& status);

// Free space of the file system that holds the DOS directory `dos_dir`
// ("C:\CO01\AP\"), as DiskFreeQuery reports it; status is the DOS error of
// a directory that cannot be resolved (3 when it is missing).
void DirectoryFreeQuery(RunTimeShareBlock& rt, std::string_view dos_dir, std::int32_t& free_blocks,
                        std::int32_t& block_size, std::int16_t& status);

// Creates rt.Files.NewFile (name and definition) empty, replacing an
// existing file of that name. A definition with record length 0 is taken
// from the catalogue of the suite's files by the name. StatusWord: 0 made;
// 5 another program has the existing file open; 2 the directory is missing
// or the name is refused; 106 no definition; the engine's status otherwise.
void CreateDataFile(RunTimeShareBlock& rt);

// The same service under the name the accounts payable programs call.
void CreateFileShared(RunTimeShareBlock& rt);

// The start-up check of every program before it opens its files: 0 when the
// installation is loaded and its system directory is there, else 53 (the
// reason in LastFileProblem).
void ModuleFilesCheck(RunTimeShareBlock& rt);

// ---- The language's numbered files ------------------------------------------

// Opens `name` as file number `number` (1-255): 'I' input (must exist), 'O'
// output (made or emptied), 'A' append (made when missing), 'R' random
// (read and write, made when missing). StatusWord: 0, 52 bad number or mode,
// 55 the number is in use, 53 not found, 76 path not found, 70 refused.
void OpenNumberedFile(RunTimeShareBlock& rt, int number, std::string_view name, char mode);

// How an existing file opened for random access shares itself with other
// opens, as the programs' plain "lock" opens ask for it: deny-none (others
// may read and write) or deny-write (others may only read). Both take the
// file for reading and writing, so a deny-write open is refused while any
// other open has the file for update (a keyed open in any mode, another
// shared open), and both are refused by, and refuse, an exclusive keyed
// open (mode 7, 15).
enum class ShareForm { kDenyNone, kDenyWrite };

// Opens the existing file `name` as numbered file `number` for random
// access in `form`. StatusWord: 0; 70 another open of the file conflicts
// with the form (nothing is kept open); 53 not found; 52, 55, 76 as
// OpenNumberedFile. The share mode lasts until the file is closed.
void OpenNumberedFileShared(RunTimeShareBlock& rt, int number, std::string_view name, ShareForm form);

// The stream of an open numbered file, or null.
std::FILE* NumberedFile(RunTimeShareBlock& rt, int number);

// Closes the numbered files of the list; an empty list closes all of them.
// Numbers that are not open are passed over. StatusWord := 0, or 57 when a
// file could not be written out.
void CloseFileList(RunTimeShareBlock& rt, std::span<const int> numbers);

}  // namespace runtime

#endif  // HTA_RUNTIME_FILE_SERVICES_H_
