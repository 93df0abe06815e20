#include "runtime/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"
#include "platform/keyfile/rebuild.h"
#include "runtime/open_file_set.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

std::int16_t Done(RunTimeShareBlock& rt, std::int16_t status) {
  rt.StatusWord = status;
  return status;
}

// The DOS error of a refused name, as the programs' statuses number it.
std::int16_t Refusal(const dos::ResolvedPath& where) {
  return static_cast<std::int16_t>(where.dos_error == 0 ? 2 : where.dos_error);
}

bool CopyBytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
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
  const std::string temporary = target.path + ".copying";
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    close(in);
    return Done(rt, NoteProblem(rt, 5, "\"" + std::string(to) + "\" cannot be written"));
  }
  const bool copied = CopyBytes(in, out) && fsync(out) == 0;
  close(in);
  const bool closed = close(out) == 0;
  if (!copied || !closed || std::rename(temporary.c_str(), target.path.c_str()) != 0) {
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
  if (std::rename(source.path.c_str(), target.path.c_str()) != 0) {
    return Done(rt, NoteProblem(rt, 57, "\"" + std::string(from) + "\" could not be renamed"));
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
  return Done(rt, where.dos_error == 2 || where.dos_error == 3 ? 3 : 2);
}

std::int16_t DirectoryCreate(RunTimeShareBlock& rt, std::string_view name) {
  const dos::ResolvedPath where = ResolveName(rt, name, dos::PathUse::kCreate);
  if (!where.ok()) return Done(rt, where.dos_error == 3 ? 3 : 5);
  if (mkdir(where.path.c_str(), 0777) != 0 && errno != EEXIST) {
    return Done(rt, NoteProblem(rt, errno == ENOENT ? 3 : 5, "\"" + std::string(name) + "\" could not be made"));
  }
  return Done(rt, 0);
}

std::int16_t KeyFileRebuild(RunTimeShareBlock& rt, std::string_view data_name) {
  const dos::ResolvedPath where = ResolveName(rt, data_name, dos::PathUse::kExisting);
  if (!where.ok()) return Done(rt, Refusal(where));
  keyfile::RebuildReport report;
  const keyfile::Status s = keyfile::RebuildIndex(where.path, &report);
  if (s != keyfile::Status::kDone) {
    NoteProblem(rt, 0, "\"" + std::string(data_name) + "\" could not be rebuilt: " + keyfile::LastErrorDetail());
  }
  return Done(rt, static_cast<std::int16_t>(keyfile::Code(s)));
}

}  // namespace runtime
