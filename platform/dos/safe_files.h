// Files and directories the suite creates, truncates, replaces or writes.
//
// An installation is shared by the users of one group: its data, system,
// spool and semaphore directories are writable by every member, so any of
// them could leave a symbolic link (or a FIFO) at a name another user's
// program is about to write. Every write-open, directory made and file
// replaced in the suite goes through this one routine, which
//  - never follows a link at the final name (O_NOFOLLOW; a directory is made
//    with mkdirat, which never follows one either) and writes only regular
//    files;
//  - reaches the file's directory from a trusted directory (a root: the
//    directories of the settings, the session and spool directories) one
//    part at a time without following a link below it, so that the real path
//    lies inside that root; links at or above a root are the administrator's
//    and are followed;
//  - gives what it creates the installation's modes explicitly (files 0660,
//    directories 2770 unless the settings say otherwise), whatever the umask.
//
// A caller may assume: on success the descriptor is open close-on-exec on a
// regular file that is what the name held (or what it made), inside a root
// when roots are set. On failure nothing on disk was changed and the result
// holds errno and a message naming the path and the reason.
//
// Roots and modes are process-wide: a program sets them once at start-up
// from its installation (SetCreationPolicy); with no roots set, only the
// final name is checked (tools and unit tests that work in a scratch
// directory).

#ifndef PLATFORM_DOS_SAFE_FILES_H_
#define PLATFORM_DOS_SAFE_FILES_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace dos {

inline constexpr mode_t kDefaultFileMode = 0660;
inline constexpr mode_t kDefaultDirectoryMode = 02770;

struct CreationPolicy {
  std::vector<std::string> roots;  // absolute, lexically normal
  mode_t file_mode = kDefaultFileMode;
  mode_t directory_mode = kDefaultDirectoryMode;
};

void SetCreationPolicy(CreationPolicy policy);
const CreationPolicy& CurrentCreationPolicy();
// One more trusted directory (the semaphore or spool directory as the
// administrator set it) for a process that is confined to roots. A process
// without roots stays so; a directory inside a root adds nothing (links
// planted at it are still refused).
void AddCreationRoot(const std::string& directory);

struct SafeResult {
  int fd = -1;          // the open file, for the opens
  int error = 0;        // errno of what failed; 0 on success
  bool created = false; // the open made the file
  bool refused = false; // the routine itself refused the name (a link, not a
                        // regular file, outside the roots, not private)
  std::string message;  // names the path and the reason when error != 0
  bool ok() const { return error == 0; }
};

// Opens `path` with `flags` (the access mode plus any of O_CREAT, O_EXCL,
// O_TRUNC, O_APPEND). A link or anything but a regular file at the name is
// refused with ELOOP or EINVAL before the file is truncated. A file it
// creates gets the policy's file mode.
SafeResult OpenForWriting(const std::string& path, int flags);

// Makes the directory `path` with the policy's directory mode. A directory
// already there is success with created false (reported by error EEXIST when
// `must_be_new`); a link or a file at the name is refused.
SafeResult MakeDirectory(const std::string& path, bool must_be_new = false);

// Makes every missing directory of `path` below its root (all of it when no
// root holds it), each as MakeDirectory does.
SafeResult MakeDirectories(const std::string& path);

// Renames `from` to `to` (both checked as above); a link at `to` is replaced
// by the file, never followed.
SafeResult ReplaceFile(const std::string& from, const std::string& to);

// Checks a directory before the suite keeps files in it, wherever it lies
// (roots are not consulted): a real directory, no link at its name. When `private_to_user` (a
// session directory, the per-user semaphore directory in /tmp) it must be
// owned by this user and open to nobody else; otherwise (the installation's
// semaphore directory) owned by this user or one of this user's groups and
// not writable by users outside its group.
SafeResult CheckDirectoryForUse(const std::string& path, bool private_to_user);

// A descriptor of the directory that holds `path`, reached as described
// above, and the last part of the name. For callers that must create through
// a library (openat-style). The caller closes *dir_fd.
SafeResult OpenParentDirectory(const std::string& path, int* dir_fd, std::string* name);

}  // namespace dos

#endif  // PLATFORM_DOS_SAFE_FILES_H_
