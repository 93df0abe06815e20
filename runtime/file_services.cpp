/*
 * Answers questions about files and disk space, creates data files and keeps the numbered streams.
 * A caller's DOS name goes through ResolveName before the file system sees it, except that
 * ExistenceOf hands program names to ProgramExists. The services leave their outcome in
 * rt.StatusWord, and those with a result or status parameter put the same value there. Numbered
 * streams live in the set FilesOf(rt) returns: the two open functions add an entry, NumberedFile
 * lends its stream out, and CloseFileList closes and erases it, after which the number can be used
 * again.
 */
#include "runtime/file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/dos/safe_files.h"
#include "platform/dos/share_lock.h"
#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/open_file_set.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

std::int16_t ExistenceOf(RunTimeShareBlock& rt, std::string_view name) {
  if (IsProgramName(name)) return ProgramExists(rt.session, name) ? kFilePresent : kFileMissing;
  // Resolving with kExisting already fails for a missing file, so ok() alone means present. Just
  // DOS error 2 counts as missing; other refusals become unreachable.
  const dos::ResolvedPath where = ResolveName(rt, name, dos::PathUse::kExisting);
  if (where.ok()) return kFilePresent;
  return where.dos_error == 2 ? kFileMissing : kPathUnreachable;
}

}  // namespace

void FileExists(RunTimeShareBlock& rt, std::string_view name, std::int16_t& result) {
  result = ExistenceOf(rt, name);
  rt.StatusWord = result;
}

void FileExistsShared(RunTimeShareBlock& rt) {
  // The sense is the reverse of FileExists, where 0 means present. An unreachable path gives 0
  // here, the same as a missing file.
  rt.StatusWord = ExistenceOf(rt, rt.FieldText) == kFilePresent ? -1 : 0;
}

void FileSizeQuery(RunTimeShareBlock& rt, std::string_view name, std::int32_t block_size, std::int32_t& blocks,
                   std::int16_t& status) {
  // Cleared first, so the error returns below leave 0 and not the caller's old count.
  blocks = 0;
  if (block_size < 1) {
    status = rt.StatusWord = NoteProblem(rt, 5, "block size " + std::to_string(block_size) + " is not usable");
    return;
  }
  const dos::ResolvedPath where = ResolveName(rt, name, dos::PathUse::kExisting);
  struct stat st {};
  if (!where.ok() || stat(where.path.c_str(), &st) != 0) {
    // If the name resolved but stat failed, the file counts as missing.
    status = rt.StatusWord = where.ok() || where.dos_error == 2 ? kFileMissing : kPathUnreachable;
    return;
  }
  // Rounds up: 1025 bytes in blocks of 512 give (1025 + 511) / 512 = 3, and an empty file gives 0.
  // Widening to 64 bits comes before the addition, so a large file does not overflow.
  const long long count = (static_cast<long long>(st.st_size) + block_size - 1) / block_size;
  blocks = count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
  status = rt.StatusWord = 0;
}

namespace {
// Declared ahead because both callers come before the definition. The unnamed namespace there is
// the same one, so this is one function local to the file.
void FreeSpaceOf(RunTimeShareBlock& rt, const std::string& dir, std::int32_t& free_blocks, std::int32_t& block_size,
                 std::int16_t& status);
}  // namespace

void DiskFreeQuery(RunTimeShareBlock& rt, std::int16_t drive, std::int32_t& free_blocks, std::int32_t& block_size,
                   std::int16_t& status) {
  free_blocks = 0;
  if (drive < 1 || drive > 26) {
    status = rt.StatusWord = NoteProblem(rt, 15, "drive number " + std::to_string(drive) + " is not a drive");
    return;
  }
  if (!rt.installation.loaded) {
    status = rt.StatusWord = NoteProblem(rt, error::kDeviceIoError, "no installation settings are loaded");
    return;
  }
  const dos::DosSettings& dirs = rt.installation.path_map.settings;
  // The map is keyed by capital letters: drive 3 gives 'A' + 2 = 'C'. A drive without an entry is
  // measured on data_dir and is no error.
  const auto mapped = dirs.drives.find(static_cast<char>('A' + drive - 1));
  FreeSpaceOf(rt, mapped != dirs.drives.end() ? mapped->second : dirs.data_dir, free_blocks, block_size, status);
}

void DirectoryFreeQuery(RunTimeShareBlock& rt, std::string_view dos_dir, std::int32_t& free_blocks,
                        std::int32_t& block_size, std::int16_t& status) {
  free_blocks = 0;
  const dos::ResolvedPath where = ResolveName(rt, dos_dir, dos::PathUse::kDirectory);
  if (!where.ok()) {
    // The DOS error is passed on as it is, without a NoteProblem text.
    status = rt.StatusWord = static_cast<std::int16_t>(where.dos_error);
    return;
  }
  FreeSpaceOf(rt, where.path, free_blocks, block_size, status);
}

namespace {

// block_size goes both ways: a value above 0 is the caller's unit and is kept, anything lower is
// replaced. It stays untouched when statvfs fails.
void FreeSpaceOf(RunTimeShareBlock& rt, const std::string& dir, std::int32_t& free_blocks, std::int32_t& block_size,
                 std::int16_t& status) {
  struct statvfs fs {};
  if (statvfs(dir.c_str(), &fs) != 0) {
    status = rt.StatusWord = NoteProblem(rt, error::kDeviceIoError, dir + ": the free space cannot be read");
    return;
  }
  if (block_size < 1) block_size = static_cast<std::int32_t>(fs.f_frsize > 0 ? fs.f_frsize : 512);
  // f_bavail counts what an unprivileged process may use, in units of f_frsize and not f_bsize.
  // With 1000 units of 4096 bytes and a block_size of 1024 the result is 4000; a part block left
  // over is dropped.
  const unsigned long long free_bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  const unsigned long long count = free_bytes / static_cast<unsigned long long>(block_size);
  free_blocks = count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
  status = rt.StatusWord = 0;
}

}  // namespace

void CreateDataFile(RunTimeShareBlock& rt) {
  const NewFileDefinition& wanted = rt.Files.NewFile;
  const dos::ResolvedPath where = ResolveName(rt, wanted.name, dos::PathUse::kCreate);
  if (!where.ok()) {
    // Every refusal by ResolveName becomes 2 here, whatever its DOS error was.
    rt.StatusWord = 2;
    return;
  }
  // Works on a copy, so a definition taken from the catalogue does not change rt.Files.NewFile.
  keyfile::FileDefinition definition = wanted.definition;
  if (definition.record_length == 0) {
    const keyfile::CatalogueEntry* entry = keyfile::FindInCatalogue(where.path);
    if (entry == nullptr) {
      rt.StatusWord = NoteProblem(rt, 106, "\"" + wanted.name + "\" has no definition to create it from");
      return;
    }
    definition = entry->definition;
  }
  // A file another program has open is left alone: replacing it would pull
  // the records from under that program.
  struct stat st {};
  // The probe is needed only when something already has that name. It asks for an exclusive open,
  // which another program's open turns down.
  if (stat(where.path.c_str(), &st) == 0) {
    keyfile::File* existing = nullptr;
    keyfile::OpenOptions options;
    options.mode = keyfile::OpenMode::kExclusive;
    options.with_index = false;
    const keyfile::Status probe = keyfile::Open(where.path, options, &existing);
    if (existing != nullptr) keyfile::Close(existing);
    // Only kInUse stops the work. A file that fails to open for another reason, such as damaged
    // contents, goes on to Create.
    if (probe == keyfile::Status::kInUse) {
      rt.StatusWord = NoteProblem(rt, 5, "\"" + wanted.name + "\" is in use by another program");
      return;
    }
  }
  const keyfile::Status s = keyfile::Create(where.path, definition);
  if (s != keyfile::Status::kDone) {
    // The call only records the text; StatusWord comes from the engine's own code below, on
    // success as well as on failure.
    NoteProblem(rt, 0, "\"" + wanted.name + "\" could not be created: " + keyfile::LastErrorDetail());
  }
  rt.StatusWord = static_cast<std::int16_t>(keyfile::Code(s));
}

void CreateFileShared(RunTimeShareBlock& rt) { CreateDataFile(rt); }

void ModuleFilesCheck(RunTimeShareBlock& rt) {
  if (!rt.installation.loaded) {
    rt.StatusWord = NoteProblem(rt, error::kFileNotFound, "no installation settings are loaded");
    return;
  }
  struct stat st {};
  const std::string& system_dir = rt.installation.path_map.settings.system_dir;
  // stat follows symbolic links, so a link to a directory passes, while a plain file of that name
  // does not.
  if (stat(system_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    rt.StatusWord = NoteProblem(rt, error::kFileNotFound, "the system directory " + system_dir + " is missing");
    return;
  }
  rt.StatusWord = 0;
}

void OpenNumberedFile(RunTimeShareBlock& rt, int number, std::string_view name, char mode) {
  OpenFileSet& set = FilesOf(rt);
  // Turns the mode letter into a stdio mode. Letters are case-sensitive, and null marks one that
  // is not accepted.
  const char* how = mode == 'I' ? "rb" : mode == 'O' ? "wb" : mode == 'A' ? "ab" : mode == 'R' ? "r+b" : nullptr;
  if (number < 1 || number > 255 || how == nullptr) {
    rt.StatusWord = NoteProblem(rt, error::kBadFileName, "file number " + std::to_string(number) + " or mode " +
                                                             std::string(1, mode) + " is not usable");
    return;
  }
  // Tested before the path is touched, so an 'O' open on a number in use cannot empty the file it
  // names.
  if (set.numbered.count(number) != 0) {
    rt.StatusWord = NoteProblem(rt, 55, "file number " + std::to_string(number) + " is already open");
    return;
  }
  const dos::ResolvedPath where =
      ResolveName(rt, name, mode == 'I' ? dos::PathUse::kExisting : dos::PathUse::kCreate);
  if (!where.ok()) {
    rt.StatusWord = where.dos_error == 2 ? error::kFileNotFound
                    : where.dos_error == 5 ? error::kPermissionDenied
                                           : error::kPathNotFound;
    return;
  }
  std::FILE* stream = nullptr;
  std::string why = " could not be opened";
  if (mode == 'I') {
    stream = std::fopen(where.path.c_str(), how);
  } else {
    // Creating and emptying must be asked for here, because fdopen does neither, even with "wb".
    // For 'R' this also makes a missing file, which fopen with "r+b" would refuse.
    const int flags = mode == 'O' ? O_WRONLY | O_CREAT | O_TRUNC
                      : mode == 'A' ? O_WRONLY | O_CREAT | O_APPEND
                                    : O_RDWR | O_CREAT;
    const dos::SafeResult opened = dos::OpenForWriting(where.path, flags);
    if (opened.ok()) {
      stream = fdopen(opened.fd, how);
      // A failed fdopen does not take over the descriptor, so it is closed here.
      if (stream == nullptr) close(opened.fd);
    } else {
      // Puts the error where fopen would leave it, so both ways of opening share the failure
      // branch below.
      errno = opened.error;
      why = ": " + opened.message;
    }
  }
  if (stream == nullptr) {
    // Saved at once, since building the message may change errno.
    const int err = errno;
    rt.StatusWord = NoteProblem(rt, err == ENOENT ? error::kFileNotFound : error::kPermissionDenied,
                                where.path + why);
    return;
  }
  // From here the set owns the stream. The path is kept for the message CloseFileList gives when
  // closing fails.
  set.numbered[number] = NumberedFileEntry{stream, mode, where.path};
  rt.StatusWord = 0;
}

void OpenNumberedFileShared(RunTimeShareBlock& rt, int number, std::string_view name, ShareForm form) {
  OpenFileSet& set = FilesOf(rt);
  if (number < 1 || number > 255) {
    rt.StatusWord = NoteProblem(rt, error::kBadFileName, "file number " + std::to_string(number) + " is not usable");
    return;
  }
  if (set.numbered.count(number) != 0) {
    rt.StatusWord = NoteProblem(rt, 55, "file number " + std::to_string(number) + " is already open");
    return;
  }
  const dos::ResolvedPath where = ResolveName(rt, name, dos::PathUse::kExisting);
  if (!where.ok()) {
    rt.StatusWord = where.dos_error == 2 ? error::kFileNotFound
                    : where.dos_error == 5 ? error::kPermissionDenied
                                           : error::kPathNotFound;
    return;
  }
  // An existing file only: O_CREAT is left out, so nothing is made here.
  const dos::SafeResult opened = dos::OpenForWriting(where.path, O_RDWR);
  if (!opened.ok()) {
    rt.StatusWord = NoteProblem(rt, opened.error == ENOENT ? error::kFileNotFound : error::kPermissionDenied,
                                where.path + ": " + opened.message);
    return;
  }
  // The share mode is taken on the bare descriptor before a stream exists, so a refusal needs only
  // close(). The stream then takes over that same descriptor, and the share mode lasts until
  // CloseFileList closes it.
  const dos::LockResult share = dos::AcquireShareMode(
      opened.fd, dos::ShareAccess::kReadWrite, form == ShareForm::kDenyWrite ? dos::ShareDeny::kWrite : dos::ShareDeny::kNone);
  if (!share.granted()) {
    close(opened.fd);
    rt.StatusWord = NoteProblem(rt, error::kPermissionDenied, where.path + " is in use by another program");
    return;
  }
  std::FILE* stream = fdopen(opened.fd, "r+b");
  if (stream == nullptr) {
    close(opened.fd);
    rt.StatusWord = NoteProblem(rt, error::kPermissionDenied, where.path + " could not be opened");
    return;
  }
  // Stored as 'R', so lookup and closing treat it like a file from OpenNumberedFile.
  set.numbered[number] = NumberedFileEntry{stream, 'R', where.path};
  rt.StatusWord = 0;
}

// The stream is only lent: callers must not fclose it, and the pointer is dead once CloseFileList
// has closed that number. find is used because operator[] would add an entry and make the number
// look open.
std::FILE* NumberedFile(RunTimeShareBlock& rt, int number) {
  OpenFileSet& set = FilesOf(rt);
  auto it = set.numbered.find(number);
  return it == set.numbered.end() ? nullptr : it->second.stream;
}

void CloseFileList(RunTimeShareBlock& rt, std::span<const int> numbers) {
  OpenFileSet& set = FilesOf(rt);
  bool failed = false;
  // fclose writes out buffered data, so a write error may first show here. The entry is erased
  // even then, because the stream is gone after fclose either way. Returns the entry that follows.
  auto close_one = [&](std::map<int, NumberedFileEntry>::iterator it) {
    if (std::fclose(it->second.stream) != 0) {
      failed = true;
      NoteProblem(rt, error::kDeviceIoError, it->second.path + " could not be written out");
    }
    return set.numbered.erase(it);
  };
  if (numbers.empty()) {
    // Erasing invalidates the iterator, so the loop continues from the one close_one returns.
    for (auto it = set.numbered.begin(); it != set.numbered.end();) it = close_one(it);
  } else {
    for (int number : numbers) {
      auto it = set.numbered.find(number);
      // A number listed twice is closed the first time and passed over the second.
      if (it != set.numbered.end()) close_one(it);
    }
  }
  // One failure does not stop the rest from being closed; it only decides the final status.
  rt.StatusWord = failed ? error::kDeviceIoError : 0;
}

}  // namespace runtime
