// How the engine creates and opens its files for writing: through the suite's
// one routine (platform/dos/safe_files.h), so that a link planted at a data,
// index or "-lock" name is never written through and what the engine makes
// gets the installation's modes.

#ifndef PLATFORM_KEYFILE_CREATED_FILES_H_
#define PLATFORM_KEYFILE_CREATED_FILES_H_

#include <string>

namespace keyfile {

// Opens `path` with `flags` for writing. Returns the descriptor, or -1 with
// errno set and *problem saying why (a link, not a regular file ...).
int OpenEngineFile(const std::string& path, int flags, std::string* problem);

// LMDB opens the index and its "-lock" file by name, following links and
// creating with the umask. Before it does, the engine opens both itself
// (creating the lock file, and the index when `create_index`): each must be a
// regular file at its name, never a link. Returns "" or what is wrong; a file
// this user may only read is left to LMDB's read-only open.
std::string PrepareIndexFiles(const std::string& index_path, bool create_index);

// Renames a finished temporary into place; a link at `to` is replaced, not
// followed. 0 or errno, with *problem set.
int RenameEngineFile(const std::string& from, const std::string& to, std::string* problem);

// Record positions are 32-bit byte offsets: a data file longer than 4 GiB
// holds records no position can name. The text that refuses one.
inline std::string TooLargeForPositions() {
  return " is larger than 4 GiB; record positions are 32-bit, so it cannot be used as a data file";
}

}  // namespace keyfile

#endif  // PLATFORM_KEYFILE_CREATED_FILES_H_
