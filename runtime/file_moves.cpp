/*
 * Carries out whole-file operations for programs that use DOS names and DOS status numbers. Each
 * service resolves its names through the installation's path map first, returns early on a
 * refusal, and then does the disk work. Results leave through Done, which keeps the returned
 * status and the shared StatusWord equal; NoteProblem supplies the explanation on many of the
 * failure paths. Copies go through a temporary file, and deletions claim the whole set of files
 * before removing one. Index files have a lock file beside them that must go when the index is
 * moved or deleted.
 */
#include "runtime/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_search.h"
#include "platform/dos/share_lock.h"
#include "platform/dos/safe_files.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"
#include "platform/keyfile/rebuild.h"
#include "runtime/file_services.h"
#include "runtime/open_file_set.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

// Leaving through here matters even on success: it overwrites a status left by an earlier call.
std::int16_t Done(RunTimeShareBlock& rt, std::int16_t status) {
  rt.StatusWord = status;
  return status;
}

// The DOS error of a refused name, as the programs' statuses number it.
std::int16_t Refusal(const dos::ResolvedPath& where) {
  // A refusal without a DOS error number becomes 2, so it cannot pass for the 0 that means
  // success.
  return static_cast<std::int16_t>(where.dos_error == 0 ? 2 : where.dos_error);
}

// Copies up to end of file. A call interrupted by a signal is repeated, and the caller still owns
// both descriptors afterwards.
bool CopyBytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take less than it was offered: if 40000 of 65536 bytes go out, the next turn
    // offers the remaining 25536 from that offset.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

std::int16_t FileCopy(RunTimeShareBlock& rt, std::string_view from, std::string_view to) {
  const dos::ResolvedPath source = ResolveName(rt, from, dos::PathUse::kExisting);
  if (!source.ok()) return Done(rt, Refusal(source));
  const dos::ResolvedPath target = ResolveName(rt, to, dos::PathUse::kCreate);
  if (!target.ok()) return Done(rt, Refusal(target));
  const int in = open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Done(rt, NoteProblem(rt, 2, "\"" + std::string(from) + "\" cannot be read"));
  // The temporary lies in the target's own directory, so the final rename stays within one file
  // system.
  const std::string temporary = target.path + ".copying";
  const dos::SafeResult opened = dos::OpenForWriting(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened.ok()) {
    close(in);
    return Done(rt, NoteProblem(rt, 5, "\"" + std::string(to) + "\" cannot be written: " + opened.message));
  }
  const int out = opened.fd;
  // fsync comes before the rename, so the new name is not given to data that has yet to reach the
  // disk. It is skipped when the copy has already failed.
  const bool copied = CopyBytes(in, out) && fsync(out) == 0;
  close(in);
  // Closed in a statement of its own so that it happens after a failed copy too; close can also
  // report a late write error.
  const bool closed = close(out) == 0;
  // The order of the tests matters: the target is replaced only after the copy and the close both
  // succeeded. Otherwise it keeps its old content and the temporary is removed.
  if (!copied || !closed || !dos::ReplaceFile(temporary, target.path).ok()) {
    unlink(temporary.c_str());
    return Done(rt, NoteProblem(rt, 57, "\"" + std::string(from) + "\" could not be copied to \"" +
                                            std::string(to) + "\""));
  }
  return Done(rt, 0);
}

std::int16_t FileRename(RunTimeShareBlock& rt, std::string_view from, std::string_view to) {
  const dos::ResolvedPath source = ResolveName(rt, from, dos::PathUse::kExisting);
  if (!source.ok()) return Done(rt, Refusal(source));
  const dos::ResolvedPath target = ResolveName(rt, to, dos::PathUse::kCreate);
  if (!target.ok()) return Done(rt, Refusal(target));
  const dos::SafeResult moved = dos::ReplaceFile(source.path, target.path);
  if (!moved.ok()) {
    return Done(rt, NoteProblem(rt, 57, "\"" + std::string(from) + "\" could not be renamed: " + moved.message));
  }
  // An index moved into another's place: the lock files of both names
  // described the indexes they had; neither is left behind to describe a
  // file that is not there (the engine makes a new one at the next open).
  if (!keyfile::DataNameFor(source.path).empty()) {
    unlink(keyfile::IndexLockNameFor(source.path).c_str());
    unlink(keyfile::IndexLockNameFor(target.path).c_str());
  }
  return Done(rt, 0);
}

std::int16_t DirectoryTest(RunTimeShareBlock& rt, std::string_view name) {
  const dos::ResolvedPath where = ResolveName(rt, name, dos::PathUse::kDirectory);
  if (where.ok()) return Done(rt, 0);
  // The map's "not found" answers, 2 and 3, mean a possible directory that is absent and become 3.
  // Any other refusal, such as 5, becomes 2.
  return Done(rt, where.dos_error == 2 || where.dos_error == 3 ? 3 : 2);
}

std::int16_t DirectoryCreate(RunTimeShareBlock& rt, std::string_view name) {
  const dos::ResolvedPath where = ResolveName(rt, name, dos::PathUse::kCreate);
  // Only a missing path keeps its own number; the other refusals of the map are all reported as 5.
  if (!where.ok()) return Done(rt, where.dos_error == 3 ? 3 : 5);
  const dos::SafeResult made = dos::MakeDirectory(where.path);
  if (!made.ok()) {
    // ENOENT from making a directory means that its parent is missing, hence the same 3 as above.
    return Done(rt, NoteProblem(rt, made.error == ENOENT ? 3 : 5,
                                "\"" + std::string(name) + "\" could not be made: " + made.message));
  }
  return Done(rt, 0);
}

// The result reaches the caller twice, in status and in StatusWord.
void CopyFileByName(RunTimeShareBlock& rt, std::string_view source, std::string_view destination,
                    std::int16_t& status) {
  status = FileCopy(rt, source, destination);
}

// Works in two passes: the first opens and claims each matching file, the second deletes them
// while the claims are still held.
std::int16_t KillFile(RunTimeShareBlock& rt, std::string_view name) {
  const dos::DosSearchResult found = dos::FindDosMatches(rt.installation.path_map, name);
  if (found.dos_error != 0) {
    return Done(rt, NoteProblem(rt, static_cast<std::int16_t>(found.dos_error), found.message));
  }
  // Every file is first taken alone, as an exclusive open would take it:
  // a file another program has open is not pulled from under it, and then
  // none of the pattern's files is deleted.
  std::vector<std::pair<int, const dos::DosDirEntry*>> held;
  const auto release = [&held] {
    for (const auto& [fd, entry] : held) close(fd);
    held.clear();
  };
  for (const dos::DosDirEntry& e : found.entries) {
    if (e.directory) continue;
    // O_NOFOLLOW makes a symbolic link fail to open, which ends the call with 5 before anything is
    // deleted.
    const int fd = open(e.path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // Recorded before the share claim is tried, so that release also closes a descriptor whose
    // claim was refused.
    if (fd >= 0) held.emplace_back(fd, &e);
    if (fd < 0 || !dos::AcquireShareMode(fd, dos::ShareAccess::kReadWrite, dos::ShareDeny::kAll).granted()) {
      release();
      return Done(rt, NoteProblem(rt, 5, "\"" + e.name + "\" is in use by another program or may not be deleted"));
    }
  }
  // Directories were skipped above, so a pattern that matches nothing but directories ends here as
  // well.
  if (held.empty()) return Done(rt, NoteProblem(rt, 53, "no file matches \"" + std::string(name) + "\""));
  for (const auto& [fd, entry] : held) {
    if (unlink(entry->path.c_str()) != 0) {
      release();
      return Done(rt, NoteProblem(rt, 5, "\"" + entry->name + "\" could not be deleted"));
    }
    // A deleted index takes the lock file that described it along (the
    // engine makes a new one at the next open), as a renamed one does.
    if (!keyfile::DataNameFor(entry->path).empty()) unlink(keyfile::IndexLockNameFor(entry->path).c_str());
  }
  release();
  return Done(rt, 0);
}

void ListDataFiles(RunTimeShareBlock& rt, std::string_view data_path, std::string_view list_file,
                   std::string_view module_spec, std::int16_t& status) {
  // "AP/03,01": code, company, generation.
  const std::size_t slash = module_spec.find('/');
  const std::size_t comma = module_spec.find(',');
  // Fixes the whole shape by three numbers: in "AP/03,01" the slash is at 2, the comma at 5 and
  // the size is 8. The substr calls below rely on it.
  if (slash != 2 || comma != 5 || module_spec.size() != 8) {
    status = Done(rt, NoteProblem(rt, 5, "\"" + std::string(module_spec) + "\" is no module spec (code/company,generation)"));
    return;
  }
  const std::string code(module_spec.substr(0, 2));
  const std::string company(module_spec.substr(3, 2));
  std::string generation(module_spec.substr(6, 2));
  if (generation == "  ") generation.clear();
  // For data path "C:\AP\" and "AP/03,01" this gives "C:\AP\AP01*.?03". The path is joined as it
  // stands, so it must bring its own final backslash.
  const std::string pattern = std::string(data_path) + code + generation + "*.?" + company;
  const dos::DosSearchResult found = dos::FindDosMatches(rt.installation.path_map, pattern);
  if (found.dos_error != 0) {
    status = Done(rt, NoteProblem(rt, static_cast<std::int16_t>(found.dos_error), found.message));
    return;
  }
  std::string listing;
  for (const dos::DosDirEntry& e : found.entries) {
    const std::size_t dot = e.name.rfind('.');
    // Clearing bit 0x20 makes a small letter a capital, so ".d03" counts like ".D03". A name
    // without an extension gets a blank, which the next test drops.
    const char part = dot == std::string::npos || dot + 1 >= e.name.size() ? ' ' : static_cast<char>(e.name[dot + 1] & ~0x20);
    if (!e.directory && (part == 'D' || part == 'K')) listing += e.name + "\r\n";
  }
  // Returns before the list file is opened, so an earlier list stays as it was.
  if (listing.empty()) {
    status = Done(rt, 10);
    return;
  }
  // The list goes through the numbered files, as every file the programs write.
  int number = 255;
  while (number > 0 && NumberedFile(rt, number) != nullptr) --number;
  OpenNumberedFile(rt, number, list_file, 'O');
  // The open reports through StatusWord, so that is read before asking for the stream.
  std::FILE* out = rt.StatusWord == 0 ? NumberedFile(rt, number) : nullptr;
  if (out == nullptr) {
    status = Done(rt, 5);
    return;
  }
  const bool written = std::fwrite(listing.data(), 1, listing.size(), out) == listing.size();
  const int list[] = {number};
  CloseFileList(rt, list);
  // StatusWord must be read after CloseFileList, because buffered text may fail to be written only
  // at the close. The argument is evaluated before Done overwrites it.
  status = Done(rt, written && rt.StatusWord == 0 ? 0 : 5);
}

std::int16_t KeyFileRebuild(RunTimeShareBlock& rt, std::string_view data_name) {
  const dos::ResolvedPath where = ResolveName(rt, data_name, dos::PathUse::kExisting);
  if (!where.ok()) return Done(rt, Refusal(where));
  keyfile::RebuildReport report;
  const keyfile::Status s = keyfile::RebuildIndex(where.path, &report);
  if (s != keyfile::Status::kDone) {
    // Called for its message alone; the status returned below is the engine's own code.
    NoteProblem(rt, 0, "\"" + std::string(data_name) + "\" could not be rebuilt: " + keyfile::LastErrorDetail());
  }
  return Done(rt, static_cast<std::int16_t>(keyfile::Code(s)));
}

}  // namespace runtime
