/*
 * Passes the engine's opens for writing and its renames to the dos routines and turns each
 * SafeResult into what the caller expects: a descriptor with errno, an error number or a text.
 */
#include "platform/keyfile/created_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/safe_files.h"

namespace keyfile {

int OpenEngineFile(const std::string& path, int flags, std::string* problem) {
  const dos::SafeResult r = dos::OpenForWriting(path, flags);
  if (r.ok()) return r.fd;
  *problem = r.message;
  // Set last, because assigning the message may allocate and change errno.
  errno = r.error;
  return -1;
}

std::string PrepareIndexFiles(const std::string& index_path, bool create_index) {
  // The index comes first, so that a missing one returns before the lock's turn, which uses
  // O_CREAT whatever create_index says.
  for (const std::string& path : {index_path, index_path + "-lock"}) {
    const bool create = create_index || path != index_path;
    const dos::SafeResult r = dos::OpenForWriting(path, O_RDWR | (create ? O_CREAT : 0));
    if (r.ok()) {
      close(r.fd);
    } else if (r.refused) {
      return r.message;
    } else if (path == index_path && r.error == ENOENT) {
      return {};  // no index: LMDB says so, and no lock file is left behind
    }
  }
  return {};
}

int RenameEngineFile(const std::string& from, const std::string& to, std::string* problem) {
  const dos::SafeResult r = dos::ReplaceFile(from, to);
  if (r.ok()) return 0;
  *problem = r.message;
  return r.error;
}

}  // namespace keyfile
