/*
 * Creates, opens and renames files by walking to the parent directory one component at a time and
 * then working relative to its descriptor. WalkToDirectory follows links down to a configured root
 * and takes none below it; OpenParentDirectory wraps it for callers that need the last name kept
 * apart. The roots and the modes for new entries live in one process-wide policy, which
 * SetCreationPolicy should fill before other calls, since an empty list of roots means no
 * confinement. Results separate a refusal by these rules from a plain system error.
 */
#include "platform/dos/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/dos_settings.h"

namespace dos {

namespace {

// Built on first use, so it is ready even if called while other static objects are being set up.
// Nothing here locks it.
CreationPolicy& Policy() {
  static CreationPolicy policy;
  return policy;
}

SafeResult Failure(int error, std::string message) {
  SafeResult r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

// Sets refused so that a caller can tell a rule of this module from an error reported by the
// system, even where the error number is the same.
SafeResult Refusal(int error, std::string message) {
  SafeResult r = Failure(error, std::move(message));
  r.refused = true;
  return r;
}

SafeResult SystemFailure(const std::string& path, const char* what, int err) {
  return Failure(err, path + ": " + what + ": " + std::strerror(err));
}

// Strict: a root is not below itself. WalkToDirectory depends on this to follow a link at the
// root's own name but none under it.
bool Below(const std::string& path, const std::string& root) {
  if (root == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// The longest root that holds `path` (or is it); "" when none does.
std::string RootOf(const std::string& path) {
  std::string best;
  for (const std::string& root : Policy().roots) {
    if ((path == root || Below(path, root)) && root.size() > best.size()) best = root;
  }
  return best;
}

// Opens the directory `dir` (absolute, lexically normal) as a path
// descriptor: through links down to its root, through none below it. With
// `create`, missing directories are made on the way with the policy's mode.
SafeResult WalkToDirectory(const std::string& dir, bool create, int* fd_out) {
  const std::string root = RootOf(dir);
  if (root.empty() && !Policy().roots.empty()) {
    return Refusal(EACCES, dir + " lies outside the configured directories");
  }
  // Each step opens one name relative to the directory already held. Renaming or replacing a
  // parent during the walk therefore cannot send the later steps elsewhere.
  int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemFailure("/", "cannot be opened", errno);
  // Starts after the leading '/'. For "/" itself the loop does not run and the descriptor just
  // opened is the result.
  std::size_t start = 1;
  while (start < dir.size()) {
    std::size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    const std::string part = dir.substr(start, end - start);
    const std::string so_far = dir.substr(0, end);
    // Below the root no link is taken; the root itself and what leads to it
    // are the administrator's.
    const bool trusted = root.empty() || !Below(so_far, root);
    // With the root "/srv/c", links are followed at "/srv" and "/srv/c"; from "/srv/c/AP" on,
    // O_NOFOLLOW applies.
    const int follow = trusted ? 0 : O_NOFOLLOW;
    int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | follow);
    if (next < 0 && errno == ENOENT && create) {
      // Made private first and given its mode afterwards by fchmod, because the umask would cut a
      // mode passed to mkdirat. fchmod does not work on an O_PATH descriptor, hence O_RDONLY in
      // the open that follows.
      if (mkdirat(fd, part.c_str(), 0700) == 0) {
        next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (next >= 0) fchmod(next, Policy().directory_mode);
      } else if (errno == EEXIST) {
        next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | follow);
      }
    }
    if (next < 0) {
      // errno is saved before fstatat and close can change it. The entry is examined because the
      // error from the open does not reliably tell a link from an ordinary file in the way.
      const int err = errno;
      struct stat st {};
      const bool link = fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      close(fd);
      if (link) {
        return Refusal(ELOOP, so_far + " is a symbolic link inside " + root +
                                  "; the suite does not write through it");
      }
      return SystemFailure(so_far, "cannot be reached", err);
    }
    close(fd);
    fd = next;
    start = end + 1;
  }
  *fd_out = fd;
  return {};
}

}  // namespace

void SetCreationPolicy(CreationPolicy policy) {
  // Roots are compared with normalised paths as text, so a trailing '/' or a "." left in one would
  // keep it from matching.
  for (std::string& root : policy.roots) root = LexicallyNormal(root);
  Policy() = std::move(policy);
}

const CreationPolicy& CurrentCreationPolicy() { return Policy(); }

void AddCreationRoot(const std::string& directory) {
  // A process without roots is not confined; one more trusted directory
  // must not start confining it.
  if (directory.empty() || directory[0] != '/' || Policy().roots.empty()) return;
  // A directory inside a root stays under that root's rule: a link planted
  // at its name or above it is not followed.
  const std::string normal = LexicallyNormal(directory);
  if (!RootOf(normal).empty()) return;
  Policy().roots.push_back(normal);
}

// The last component is split off but not opened, so whether it exists, or is a link, is left to
// the caller. On success the caller owns dir_fd and must close it; on failure there is nothing to
// close.
SafeResult OpenParentDirectory(const std::string& path, int* dir_fd, std::string* name) {
  if (path.empty() || path[0] != '/') return Failure(EINVAL, "\"" + path + "\" is not an absolute path");
  if (path.find('\0') != std::string::npos) return Refusal(EINVAL, "a file name holds a NUL byte");
  const std::string normal = LexicallyNormal(path);
  const std::size_t slash = normal.rfind('/');
  *name = normal.substr(slash + 1);
  if (name->empty()) return Failure(EISDIR, path + " names no file");
  const std::string dir = slash == 0 ? "/" : normal.substr(0, slash);
  return WalkToDirectory(dir, false, dir_fd);
}

// O_TRUNC is held back from the open and done by ftruncate at the end, so nothing is emptied
// before it is known to be a regular file.
SafeResult OpenForWriting(const std::string& path, int flags) {
  int dir = -1;
  std::string name;
  SafeResult r = OpenParentDirectory(path, &dir, &name);
  if (!r.ok()) return r;
  const bool truncate = (flags & O_TRUNC) != 0;
  // A FIFO at the name must not hang the open; O_NONBLOCK is dropped again
  // once the file is known to be a regular one.
  const int base = (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = -1;
  bool created = false;
  // An exclusive create comes first, as its success proves the file is new. If the name exists, it
  // is opened without O_CREAT; if it vanished between the two calls, the loop starts again, for
  // four rounds at the most.
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    if ((base & O_CREAT) != 0) {
      fd = openat(dir, name.c_str(), base | O_EXCL, 0600);
      if (fd >= 0) {
        created = true;
        break;
      }
      // When the caller asked for O_EXCL itself, an existing file is the final answer and must not
      // be opened.
      if (errno != EEXIST || (base & O_EXCL) != 0) break;
    }
    fd = openat(dir, name.c_str(), base & ~(O_CREAT | O_EXCL));
    if (fd < 0 && !(errno == ENOENT && (base & O_CREAT) != 0)) break;
  }
  const int err = errno;
  struct stat st {};
  const bool link = fd < 0 && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  close(dir);
  if (fd < 0) {
    if (link || err == ELOOP) return Refusal(ELOOP, path + " is a symbolic link; the suite does not write through it");
    // A non-blocking open for writing gives ENXIO on a FIFO that has no reader.
    if (err == ENXIO) return Refusal(EINVAL, path + " is not a regular file");
    return SystemFailure(path, "cannot be opened for writing", err);
  }
  // Asks the open descriptor and not the name, so the answer is about the very file that will be
  // written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Refusal(EINVAL, path + " is not a regular file");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // An existing file keeps its mode; a new one was made with 0600 and gets the policy's mode here,
  // unaffected by the umask.
  if (created) fchmod(fd, Policy().file_mode);
  if (truncate && st.st_size != 0 && ftruncate(fd, 0) != 0) {
    const int terr = errno;
    close(fd);
    return SystemFailure(path, "cannot be emptied", terr);
  }
  r.fd = fd;
  r.created = created;
  return r;
}

SafeResult MakeDirectory(const std::string& path, bool must_be_new) {
  // For a root itself the usual way would fail, because its parent lies outside the roots and
  // OpenParentDirectory would refuse it.
  if (!must_be_new && !path.empty() && path[0] == '/' && RootOf(LexicallyNormal(path)) == LexicallyNormal(path)) {
    return MakeDirectories(path);  // a root and the way to it are the administrator's
  }
  int dir = -1;
  std::string name;
  SafeResult r = OpenParentDirectory(path, &dir, &name);
  if (!r.ok()) return r;
  if (mkdirat(dir, name.c_str(), 0700) == 0) {
    const int made = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made >= 0) {
      fchmod(made, Policy().directory_mode);
      close(made);
    }
    close(dir);
    r.created = true;
    return r;
  }
  const int err = errno;
  struct stat st {};
  const bool seen = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  close(dir);
  if (err == EEXIST && seen && S_ISLNK(st.st_mode)) {
    return Refusal(ELOOP, path + " is a symbolic link; the suite does not make a directory through it");
  }
  if (err == EEXIST && seen && !S_ISDIR(st.st_mode)) return Refusal(ENOTDIR, path + " exists and is not a directory");
  // An existing directory counts as success unless must_be_new is set; created then stays false,
  // which tells the caller that it was already there.
  if (err == EEXIST) return must_be_new ? Failure(EEXIST, path + " already exists") : r;
  return SystemFailure(path, "cannot be made", err);
}

// Makes the missing directories along the whole path and succeeds if they exist already. The
// descriptor from the walk is not needed, so it is closed.
SafeResult MakeDirectories(const std::string& path) {
  if (path.empty() || path[0] != '/') return Failure(EINVAL, "\"" + path + "\" is not an absolute path");
  int fd = -1;
  SafeResult r = WalkToDirectory(LexicallyNormal(path), true, &fd);
  if (fd >= 0) close(fd);
  return r;
}

// Both parents are opened under the link rules before the rename. renameat swaps the name in one
// step and replaces a link found at the target instead of following it; the two paths must be on
// the same file system.
SafeResult ReplaceFile(const std::string& from, const std::string& to) {
  int from_dir = -1;
  int to_dir = -1;
  std::string from_name;
  std::string to_name;
  SafeResult r = OpenParentDirectory(from, &from_dir, &from_name);
  if (!r.ok()) return r;
  r = OpenParentDirectory(to, &to_dir, &to_name);
  if (!r.ok()) {
    close(from_dir);
    return r;
  }
  const int rc = renameat(from_dir, from_name.c_str(), to_dir, to_name.c_str());
  const int err = errno;
  close(from_dir);
  close(to_dir);
  if (rc != 0) return SystemFailure(to, "cannot be put in place", err);
  return r;
}

// Uses lstat, so a link as the last component is seen as a link. With private_to_user the
// directory must belong to this user with no group or other bits: 0700 passes, while 0750 leaves
// 050 after the mask and is refused as "mode 750".
SafeResult CheckDirectoryForUse(const std::string& path, bool private_to_user) {
  SafeResult r;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return SystemFailure(path, "cannot be used", errno);
  if (S_ISLNK(st.st_mode)) return Refusal(ELOOP, path + " is a symbolic link; the suite does not use it");
  if (!S_ISDIR(st.st_mode)) return Refusal(ENOTDIR, path + " is not a directory");
  if (private_to_user) {
    if (st.st_uid != geteuid()) return Refusal(EPERM, path + " belongs to another user");
    if ((st.st_mode & 077) != 0) return Refusal(EPERM, path + " is open to other users (mode " +
                                                           std::to_string((st.st_mode >> 6) & 7) +
                                                           std::to_string((st.st_mode >> 3) & 7) +
                                                           std::to_string(st.st_mode & 7) + ")");
    return r;
  }
  // For shared use, ownership by the user or by one of the user's groups is enough. The effective
  // group is tested separately because getgroups need not list it; if getgroups fails, n is -1,
  // the loop is skipped and the directory is refused.
  bool ours = st.st_uid == geteuid() || st.st_gid == getegid();
  if (!ours) {
    gid_t groups[256];
    const int n = getgroups(256, groups);
    for (int i = 0; i < n && !ours; ++i) ours = groups[i] == st.st_gid;
  }
  if (!ours) return Refusal(EPERM, path + " belongs to neither this user nor one of this user's groups");
  // Group write access is accepted here, so 0775 passes and 0777 does not.
  if ((st.st_mode & S_IWOTH) != 0) return Refusal(EPERM, path + " is writable by every user");
  return r;
}

}  // namespace dos
