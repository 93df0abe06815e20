#include "platform/keyfile/keyfile.h"

#include <fcntl.h>
#include <lmdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/keyfile/created_files.h"
#include "platform/keyfile/header.h"
#include "platform/keyfile/index_check.h"
#include "platform/keyfile/index_format.h"
#include "platform/keyfile/names.h"

namespace keyfile {
namespace {

namespace fmt = index_format;

// Share modes are locks on one byte far past any data (positions are 32-bit,
// so no record reaches it); appends to relative files serialise on the next.
constexpr off_t kShareLockOffset = off_t{1} << 40;
constexpr off_t kAppendLockOffset = kShareLockOffset + 16;
// The index's users: every process with the index open holds a read lock
// on this byte of the data file, and a process checks or seals the index
// only under a write lock on the gate byte, so that no other process writes
// the index while it is read with plain reads.
constexpr off_t kIndexUsersOffset = kShareLockOffset + 32;
constexpr off_t kIndexGateOffset = kShareLockOffset + 33;
// Every slot has a guard range at kSlotGuardOffset + its position: a write
// of the slot holds a write lock on it and a read a read lock, each for the
// one pwrite or pread only, so that no reader in another process sees half
// a rewritten record. The range lies apart from the record locks', so a
// user's long-held record lock never holds up a read.
constexpr off_t kSlotGuardOffset = off_t{1} << 41;
constexpr unsigned char kDeletedByte = 0xFF;

Status Fail(Status s, std::string detail) {
  SetLastErrorDetail(std::move(detail));
  return s;
}

Status FromErrno(int err, const std::string& what) {
  const Status s = (err == ENOSPC || err == EDQUOT || err == EFBIG) ? Status::kDiskFull : Status::kIoError;
  return Fail(s, what + ": " + std::strerror(err));
}

// A create or write-open refused by the suite's file routine (a planted
// link ...) or by the system; `problem` names the file and the reason.
Status FromCreateError(int err, const std::string& what, const std::string& problem) {
  const Status s = (err == ENOSPC || err == EDQUOT || err == EFBIG) ? Status::kDiskFull : Status::kIoError;
  return Fail(s, what + ": " + problem);
}

Status FromLmdb(int rc, const std::string& what) {
  switch (rc) {
    case MDB_MAP_FULL:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fail(Status::kDiskFull, what + ": " + mdb_strerror(rc));
    case MDB_CORRUPTED:
    case MDB_PAGE_NOTFOUND:
    case MDB_INVALID:
    case MDB_VERSION_MISMATCH:
    case MDB_BAD_TXN:
    case MDB_BAD_VALSIZE:
      return Fail(Status::kDamaged, what + ": " + mdb_strerror(rc) + " (rebuild the index)");
    default:
      return Fail(Status::kIoError, what + ": " + mdb_strerror(rc));
  }
}

struct LockHolder {
  File* file;
  int group;
  bool on_rewrite;
};

// What the Files of one data file share inside one process: the LMDB
// environment (LMDB allows one per file per process), the descriptor that
// carries this process's record locks (so that the process never conflicts
// with itself), and the table of those locks.
struct Shared {
  dev_t dev = 0;
  ino_t ino = 0;
  int refs = 0;
  int lock_fd = -1;
  MDB_env* env = nullptr;
  MDB_dbi dbi = 0;
  std::string index_path;
  // The two meta pages' transaction ids inside LMDB's map, found from a
  // page the map returned (index_check.h describes the layout); null until
  // found, and then the cheap way to see whether a snapshot is current.
  const uint64_t* meta_txnid[2] = {nullptr, nullptr};
  bool meta_probed = false;
  std::vector<File*> files;
  std::map<uint32_t, std::vector<LockHolder>> locks;
};

struct Registry {
  std::mutex mu;
  pid_t pid = 0;
  std::vector<Shared*> list;
};

Registry& Reg() {
  static Registry* r = new Registry;  // never destroyed: Files may outlive statics
  return *r;
}

// A child made by fork() must not touch its parent's environments or lock
// descriptors; it forgets them (their memory stays, unused) and starts anew.
void ForgetParentState(Registry& r) {
  const pid_t me = ::getpid();
  if (r.pid != me) {
    r.list.clear();
    r.pid = me;
  }
}

bool SetLock(int fd, short type, off_t start, off_t len, bool wait) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

bool ReadFully(int fd, void* buf, size_t n, off_t at, size_t* got) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, at + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return false;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return true;
}

bool WriteFully(int fd, const void* buf, size_t n, off_t at) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(fd, static_cast<const char*>(buf) + done, n - done, at + static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// Holds the guard of one slot for one read or write (see kSlotGuardOffset).
// A file system without locks reads and writes unguarded.
class SlotGuard {
 public:
  SlotGuard(int fd, uint64_t pos, uint32_t length, bool write)
      : fd_(fd), at_(kSlotGuardOffset + static_cast<off_t>(pos)), length_(length) {
    held_ = SetLock(fd_, write ? F_WRLCK : F_RDLCK, at_, length_, true);
  }
  ~SlotGuard() {
    if (held_) SetLock(fd_, F_UNLCK, at_, length_, false);
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  int fd_;
  off_t at_, length_;
  bool held_ = false;
};

}  // namespace

struct File {
  Shared* shared = nullptr;
  int fd = -1;  // this open's own description: carries its share-mode lock
  OpenMode mode = OpenMode::kSharedUpdate;
  bool relative = false;
  bool writable = false;
  FileDefinition def;
  uint32_t length = 0;   // record length
  uint32_t control = 0;  // control-record position (0 for relative files)
  std::string data_path;
  std::string index_path;
  // The read transaction. It holds a snapshot only inside one call: a
  // program idle at a menu pins no pages, so writers in other processes
  // reuse the pages their commits free.
  MDB_txn* rtxn = nullptr;
  MDB_cursor* rcur = nullptr;
  bool snapshot_live = false;
  uint64_t snapshot_id = 0;  // transaction id of the snapshot of the call
  // Entries of one key read ahead in one snapshot (rows of key bytes and
  // big-endian position), handed to the following next and previous calls
  // while nobody in any process has committed since: a scan then costs one
  // copy per entry instead of a search.
  struct Run {
    int key = 0;
    size_t width = 0;
    std::vector<char> rows;
    size_t count = 0, at = 0;
    uint64_t txnid = 0;
    bool starts_key = false;  // nothing of the key before the first row
    bool ends_key = false;    // nothing of the key after the last row
    size_t span = 0;          // how many entries the last read-ahead took
  } run;
  std::string probe;  // scratch buffers for entry keys
  std::string probe2;
};

namespace {

// ---- Registry ------------------------------------------------------------------

// Whether a process other than this one holds the byte at `at` of the data
// file.
bool OthersHold(int lock_fd, off_t at) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return ::fcntl(lock_fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Checks the index with plain reads before LMDB maps it: the meta pages
// always; the whole tree unless another process has it open (it was checked
// when that one opened it, and since then only LMDB wrote it) or it is
// sealed as its last user closed it.
Status CheckBeforeMapping(int lock_fd, const std::string& index_path, const std::vector<size_t>& key_lengths) {
  const int fd = ::open(index_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Fail(Status::kNotFound, "index " + index_path + " not found");
    return FromErrno(errno, "index " + index_path);
  }
  IndexMeta meta;
  std::string why;
  IndexCheck check = CheckIndexMeta(fd, &meta, &why);
  if (check == IndexCheck::kSound && !OthersHold(lock_fd, kIndexUsersOffset) && !IndexSealed(fd, meta))
    check = CheckIndexTree(fd, meta, key_lengths, &why);
  ::close(fd);
  if (check != IndexCheck::kSound)
    return Fail(Status::kDamaged, "index " + index_path + " is damaged: " + why + " (rebuild it)");
  return Status::kDone;
}

Status OpenEnv(Shared* sh, const std::string& index_path, bool writable, const std::string& header,
               const std::vector<size_t>& key_lengths) {
  // Held until this process is one of the index's users (or has given up).
  SetLock(sh->lock_fd, F_WRLCK, kIndexGateOffset, 1, true);
  struct Ungate {
    int fd;
    ~Ungate() { SetLock(fd, F_UNLCK, kIndexGateOffset, 1, false); }
  } ungate{sh->lock_fd};
  // A link planted at the index or its lock file is refused before either
  // is read or written.
  if (const std::string planted = PrepareIndexFiles(index_path, false); !planted.empty())
    return Fail(Status::kIoError, planted);
  Status st = CheckBeforeMapping(sh->lock_fd, index_path, key_lengths);
  if (st != Status::kDone) return st;
  MDB_env* env = nullptr;
  int rc = mdb_env_create(&env);
  if (rc != 0) return FromLmdb(rc, "index " + index_path);
  mdb_env_set_mapsize(env, fmt::kMapSize);
  mdb_env_set_maxreaders(env, fmt::kMaxReaders);
  unsigned flags = MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOTLS;
  if (!writable) flags |= MDB_RDONLY;
  rc = mdb_env_open(env, index_path.c_str(), flags, 0664);
  if (rc == EACCES && writable) rc = mdb_env_open(env, index_path.c_str(), flags | MDB_RDONLY, 0664);
  if (rc != 0) {
    mdb_env_close(env);
    if (rc == ENOENT) return Fail(Status::kNotFound, "index " + index_path + " not found");
    return FromLmdb(rc, "index " + index_path);
  }
  int dead = 0;
  mdb_reader_check(env, &dead);
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;
  rc = mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
  if (rc == 0) rc = mdb_dbi_open(txn, nullptr, 0, &dbi);
  std::string meta_key = fmt::MetaKey();
  MDB_val k{meta_key.size(), meta_key.data()}, v{0, nullptr};
  if (rc == 0) rc = mdb_get(txn, dbi, &k, &v);
  if (rc == MDB_NOTFOUND ||
      (rc == 0 && (v.mv_size != header.size() || std::memcmp(v.mv_data, header.data(), header.size()) != 0)))
    st = Fail(Status::kDamaged, "index " + index_path + " does not belong to its data file (rebuild it)");
  else if (rc != 0)
    st = FromLmdb(rc, "index " + index_path);
  if (txn) mdb_txn_abort(txn);
  if (st != Status::kDone) {
    mdb_env_close(env);
    return st;
  }
  SetLock(sh->lock_fd, F_RDLCK, kIndexUsersOffset, 1, false);
  sh->env = env;
  sh->dbi = dbi;
  sh->index_path = index_path;
  return Status::kDone;
}

// The last process to close an index syncs and seals it, so that the next
// first open need not read all of it.
void CloseEnv(Shared* sh) {
  SetLock(sh->lock_fd, F_WRLCK, kIndexGateOffset, 1, true);
  const bool last = SetLock(sh->lock_fd, F_WRLCK, kIndexUsersOffset, 1, false);
  if (last) mdb_env_sync(sh->env, 1);
  mdb_env_close(sh->env);
  sh->env = nullptr;
  if (last) {
    const int fd = ::open(sh->index_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      SealIndex(fd);
      ::close(fd);
    }
  }
  SetLock(sh->lock_fd, F_UNLCK, kIndexUsersOffset, 1, false);
  SetLock(sh->lock_fd, F_UNLCK, kIndexGateOffset, 1, false);
}

// REQUIRES: Reg().mu held.
Shared* FindShared(const struct stat& st) {
  for (Shared* s : Reg().list)
    if (s->dev == st.st_dev && s->ino == st.st_ino) return s;
  return nullptr;
}

void Unlock(Shared* sh, uint32_t pos, uint32_t length) {
  SetLock(sh->lock_fd, F_UNLCK, pos, length, false);
}

// REQUIRES: Reg().mu held.
void DropHolders(Shared* sh, uint32_t length, bool (*match)(const LockHolder&, const void*), const void* arg) {
  for (auto it = sh->locks.begin(); it != sh->locks.end();) {
    auto& holders = it->second;
    holders.erase(std::remove_if(holders.begin(), holders.end(),
                                 [&](const LockHolder& h) { return match(h, arg); }),
                  holders.end());
    if (holders.empty()) {
      Unlock(sh, it->first, length);
      it = sh->locks.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- Snapshots and transactions ----------------------------------------------------

void EndRead(File* f) {
  if (f->snapshot_live) mdb_txn_reset(f->rtxn);
  f->snapshot_live = false;
}

// Another process grew the map: take its size (LMDB may map anew, so the
// meta pointers are found again).
void Remap(Shared* sh) {
  mdb_env_set_mapsize(sh->env, 0);
  sh->meta_txnid[0] = sh->meta_txnid[1] = nullptr;
  sh->meta_probed = false;
}

// Locates the meta pages in the map from a key LMDB returned: pages are
// aligned to the page size and begin with their page number.
void ProbeMeta(Shared* sh, const void* key_in_map) {
  sh->meta_probed = true;
  MDB_stat stat;
  MDB_txn* txn = nullptr;
  if (mdb_txn_begin(sh->env, nullptr, MDB_RDONLY, &txn) != 0) return;
  const int rc = mdb_stat(txn, sh->dbi, &stat);
  mdb_txn_abort(txn);
  const uintptr_t psize = rc == 0 ? stat.ms_psize : 0;
  if (psize < 512 || (psize & (psize - 1)) != 0) return;
  const uintptr_t page = reinterpret_cast<uintptr_t>(key_in_map) & ~(psize - 1);
  uint64_t pgno;
  std::memcpy(&pgno, reinterpret_cast<const void*>(page), sizeof pgno);
  const uintptr_t base = page - static_cast<uintptr_t>(pgno) * psize;
  uint32_t magic0, magic1;
  std::memcpy(&magic0, reinterpret_cast<const void*>(base + 16), 4);
  std::memcpy(&magic1, reinterpret_cast<const void*>(base + psize + 16), 4);
  if (magic0 != 0xBEEFC0DE || magic1 != 0xBEEFC0DE) return;
  sh->meta_txnid[0] = reinterpret_cast<const uint64_t*>(base + 144);
  sh->meta_txnid[1] = reinterpret_cast<const uint64_t*>(base + psize + 144);
}

// Whether nobody (in any process) has committed since transaction txnid:
// the newest meta page, read where LMDB keeps it, without a transaction.
inline bool IndexUnchangedSince(const File* f, uint64_t txnid) {
  const Shared* sh = f->shared;
  if (sh->meta_txnid[0]) {
    const uint64_t a = __atomic_load_n(sh->meta_txnid[0], __ATOMIC_ACQUIRE);
    const uint64_t b = __atomic_load_n(sh->meta_txnid[1], __ATOMIC_ACQUIRE);
    return (a > b ? a : b) == txnid;
  }
  MDB_envinfo info;
  mdb_env_info(sh->env, &info);
  return info.me_last_txnid == txnid;
}

// A fresh snapshot for one call; EndRead (through ReadCall) lets it go
// before the call returns.
Status BeginRead(File* f) {
  if (f->shared->env == nullptr) return Fail(Status::kBadArgument, "file opened without its index");
  MDB_env* env = f->shared->env;
  EndRead(f);
  int rc;
  if (f->rtxn == nullptr) {
    rc = mdb_txn_begin(env, nullptr, MDB_RDONLY, &f->rtxn);
    if (rc == MDB_MAP_RESIZED) {
      Remap(f->shared);
      rc = mdb_txn_begin(env, nullptr, MDB_RDONLY, &f->rtxn);
    }
    if (rc != 0) {
      f->rtxn = nullptr;
      return FromLmdb(rc, "reading index");
    }
    rc = mdb_cursor_open(f->rtxn, f->shared->dbi, &f->rcur);
    if (rc != 0) {
      mdb_txn_abort(f->rtxn);
      f->rtxn = nullptr;
      return FromLmdb(rc, "reading index");
    }
  } else {
    rc = mdb_txn_renew(f->rtxn);
    if (rc == MDB_MAP_RESIZED) {
      Remap(f->shared);
      rc = mdb_txn_renew(f->rtxn);
    }
    if (rc == 0) rc = mdb_cursor_renew(f->rtxn, f->rcur);
    if (rc != 0) return FromLmdb(rc, "reading index");
  }
  f->snapshot_live = true;
  f->snapshot_id = mdb_txn_id(f->rtxn);
  return Status::kDone;
}

// Ends the call's snapshot however the call leaves.
struct ReadCall {
  File* f;
  explicit ReadCall(File* file) : f(file) {}
  ~ReadCall() { EndRead(f); }
  ReadCall(const ReadCall&) = delete;
  ReadCall& operator=(const ReadCall&) = delete;
};

// Write transactions serialise every writer of the file across processes
// (LMDB's writer lock), which also serialises the choice of free slots.
struct Writer {
  File* f;
  MDB_txn* txn = nullptr;
  explicit Writer(File* file) : f(file) {}
  ~Writer() {
    if (txn) mdb_txn_abort(txn);
  }
  Status Begin() {
    if (!f->writable) return Fail(Status::kReadOnly, f->data_path + " is open for reading only");
    if (f->shared->env == nullptr) return Fail(Status::kBadArgument, "file opened without its index");
    int rc = mdb_txn_begin(f->shared->env, nullptr, 0, &txn);
    if (rc == MDB_MAP_RESIZED) {
      Remap(f->shared);
      rc = mdb_txn_begin(f->shared->env, nullptr, 0, &txn);
    }
    if (rc != 0) {
      txn = nullptr;
      return FromLmdb(rc, "updating index");
    }
    return Status::kDone;
  }
  Status Commit() {
    const int rc = mdb_txn_commit(txn);
    txn = nullptr;
    if (rc == EIO && FileSystemFull(f->index_path))
      return Fail(Status::kDiskFull, "updating index " + f->index_path + ": the disk is full");
    return rc == 0 ? Status::kDone : FromLmdb(rc, "updating index");
  }
};

// ---- Entries -------------------------------------------------------------------

// Equality of short byte strings without a library call: keys are a few
// bytes and this sits on the path of every step of a scan.
inline bool SameBytes(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  while (n >= 8) {
    uint64_t u, v;
    std::memcpy(&u, x, 8);
    std::memcpy(&v, y, 8);
    if (u != v) return false;
    x += 8;
    y += 8;
    n -= 8;
  }
  while (n > 0) {
    if (*x++ != *y++) return false;
    --n;
  }
  return true;
}

bool KeyNumberOk(const File* f, int key_number) {
  return key_number >= 1 && key_number <= static_cast<int>(f->def.keys.size());
}

size_t KeyLength(const File* f, int key_number) { return f->def.keys[key_number - 1].length; }

bool InKey(const MDB_val& k, int key_number, size_t len) {
  return k.mv_size == len + 5 && static_cast<const unsigned char*>(k.mv_data)[0] == key_number;
}

void ToEntry(const MDB_val& k, size_t len, Entry* e) {
  const auto* p = static_cast<const unsigned char*>(k.mv_data);
  e->key_number = p[0];
  if (e->key.size() == len)
    std::memcpy(e->key.data(), p + 1, len);
  else
    e->key.assign(reinterpret_cast<const char*>(p + 1), len);
  e->position = fmt::GetPosition(p + 1 + len);
}

bool SameKeyBytes(const MDB_val& k, std::string_view key) {
  return SameBytes(static_cast<const char*>(k.mv_data) + 1, key.data(), key.size());
}

bool EqualsProbe(const MDB_val& k, const std::string& probe) {
  return k.mv_size == probe.size() && std::memcmp(k.mv_data, probe.data(), probe.size()) == 0;
}

Status CheckEntry(const File* f, const Entry& e, std::string* padded) {
  if (f->relative || !KeyNumberOk(f, e.key_number))
    return Fail(Status::kBadArgument, "no key number " + std::to_string(e.key_number));
  const size_t len = KeyLength(f, e.key_number);
  if (e.key.size() > len)
    return Fail(Status::kBadArgument, "key of " + std::to_string(e.key.size()) + " bytes for key " +
                                          std::to_string(e.key_number) + " of " + std::to_string(len));
  padded->assign(e.key);
  padded->resize(len, ' ');
  return Status::kDone;
}

// Whether an entry with this key value exists (any position).
int KeyValueExists(MDB_txn* txn, MDB_dbi dbi, int key_number, const std::string& padded, bool* exists) {
  std::string probe(1, static_cast<char>(key_number));
  probe.append(padded);
  MDB_cursor* c = nullptr;
  int rc = mdb_cursor_open(txn, dbi, &c);
  if (rc != 0) return rc;
  MDB_val k{probe.size(), probe.data()}, v;
  rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
  *exists = rc == 0 && k.mv_size == padded.size() + 5 && std::memcmp(k.mv_data, probe.data(), probe.size()) == 0;
  mdb_cursor_close(c);
  return (rc == 0 || rc == MDB_NOTFOUND) ? 0 : rc;
}

// ---- Slots ---------------------------------------------------------------------

Status CheckSlot(const File* f, uint32_t pos) {
  if (pos == 0 || pos % f->length != 0 || pos < f->control)
    return Fail(Status::kBadArgument, "position " + std::to_string(pos) + " names no record");
  return Status::kDone;
}

Status FileSize(const File* f, uint64_t* size) {
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return FromErrno(errno, f->data_path);
  *size = static_cast<uint64_t>(st.st_size);
  return Status::kDone;
}

// A keyed data file is its header and whole slots. One that ends inside a
// slot (a write cut short, a copy cut off) is damaged until the rebuild has
// dropped the part record: adds never hand out a part slot, and the records
// after the cut are gone, so the index would name slots that new adds fill.
Status CheckWhole(const File* f, uint64_t size) {
  if (size < f->control || (size - f->control) % f->length != 0)
    return Fail(Status::kDamaged, f->data_path + " ends inside a record (" + std::to_string(size) +
                                      " bytes): run the rebuild");
  return Status::kDone;
}

// The slot at the end of a whole file, never before `lowest`.
Status EndSlot(const File* f, uint64_t size, uint32_t lowest, uint32_t* pos) {
  const uint64_t at = std::max<uint64_t>(size, lowest);
  if (at + f->length > UINT32_MAX) return Fail(Status::kDiskFull, f->data_path + " has reached 4 GiB");
  *pos = static_cast<uint32_t>(at);
  return Status::kDone;
}

Status CheckRecord(const File* f, const std::string& record) {
  if (record.size() != f->length)
    return Fail(Status::kBadArgument, "record of " + std::to_string(record.size()) + " bytes for a file of " +
                                          std::to_string(f->length));
  return Status::kDone;
}

Status WriteSlot(File* f, uint32_t pos, const std::string& record) {
  SlotGuard guard(f->fd, pos, f->length, true);
  if (!WriteFully(f->fd, record.data(), record.size(), pos)) return FromErrno(errno, f->data_path);
  return Status::kDone;
}

// Reads a whole slot under its guard; *got says how much was there.
Status ReadSlot(File* f, uint64_t pos, std::string* record, size_t* got) {
  record->resize(f->length);
  SlotGuard guard(f->fd, pos, f->length, false);
  if (!ReadFully(f->fd, record->data(), f->length, static_cast<off_t>(pos), got)) return FromErrno(errno, f->data_path);
  return Status::kDone;
}

Status PutEnd(File* f, MDB_txn* txn, uint64_t end) {
  std::string key = fmt::EndKey(), value = fmt::EncodeEnd(end);
  MDB_val k{key.size(), key.data()}, v{value.size(), value.data()};
  const int rc = mdb_put(txn, f->shared->dbi, &k, &v, 0);
  return rc == 0 ? Status::kDone : FromLmdb(rc, "updating index");
}

// The data file's length as the index knows it; *known false for an index
// of the older engine, which kept none.
Status KnownEnd(File* f, MDB_txn* txn, bool* known, uint64_t* end) {
  std::string key = fmt::EndKey();
  MDB_val k{key.size(), key.data()}, v;
  const int rc = mdb_get(txn, f->shared->dbi, &k, &v);
  *known = rc == 0;
  if (rc == MDB_NOTFOUND) return Status::kDone;
  if (rc != 0) return FromLmdb(rc, "reading index");
  if (!fmt::DecodeEnd(v.mv_data, v.mv_size, end))
    return Fail(Status::kDamaged, "index of " + f->data_path + " is damaged: bad file length (rebuild it)");
  return Status::kDone;
}

// Marks the slots in [from, to) deleted and frees them: records written by
// calls killed before their commit, which never returned.
Status FreeOrphans(File* f, MDB_txn* txn, uint64_t from, uint64_t to) {
  const unsigned char mark = kDeletedByte;
  for (uint64_t p = std::max<uint64_t>(from, f->control); p < to; p += f->length) {
    if (p == f->control) continue;  // never handed out by an add; kept as it is
    {
      SlotGuard guard(f->fd, p, f->length, true);
      if (!WriteFully(f->fd, &mark, 1, static_cast<off_t>(p))) return FromErrno(errno, f->data_path);
    }
    fmt::FreeKey(f->probe2, static_cast<uint32_t>(p));
    MDB_val k{f->probe2.size(), f->probe2.data()}, v{0, nullptr};
    const int rc = mdb_put(txn, f->shared->dbi, &k, &v, 0);
    if (rc != 0) return FromLmdb(rc, "updating index");
  }
  return Status::kDone;
}

// Under the writer lock, before a call that may extend the data file.
// Slots past the length the index knows were written by calls killed before
// their commit, which never returned: they are marked deleted and freed, so
// that the next add reuses them and no rebuild ever indexes them. A file
// shorter than the index knows lost records (it was cut). An index of the
// older engine learns the length here, after dropping the free entries of
// slots rewritten since they were freed (that engine allowed it; from now on
// a free slot that holds a record is one a killed add wrote).
Status SettleEnd(File* f, MDB_txn* txn, uint64_t* size) {
  Status st = FileSize(f, size);
  if (st == Status::kDone) st = CheckWhole(f, *size);
  bool known = false;
  uint64_t end = 0;
  if (st == Status::kDone) st = KnownEnd(f, txn, &known, &end);
  if (st != Status::kDone) return st;
  const MDB_dbi dbi = f->shared->dbi;
  if (!known) {
    MDB_cursor* c = nullptr;
    int rc = mdb_cursor_open(txn, dbi, &c);
    if (rc != 0) return FromLmdb(rc, "reading index");
    fmt::FreeKey(f->probe2, 0);
    MDB_val k{1, f->probe2.data()}, v;
    rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
    while (rc == 0 && k.mv_size == 5 && static_cast<const unsigned char*>(k.mv_data)[0] == fmt::kFreeTag) {
      const uint32_t p = fmt::GetPosition(static_cast<const unsigned char*>(k.mv_data) + 1);
      unsigned char first = 0;
      size_t got = 0;
      if (ReadFully(f->fd, &first, 1, p, &got) && got == 1 && first == kDeletedByte) {
        rc = mdb_cursor_get(c, &k, &v, MDB_NEXT);
      } else {
        rc = mdb_cursor_del(c, 0);
        if (rc == 0) rc = mdb_cursor_get(c, &k, &v, MDB_NEXT);  // after a delete: the following entry
      }
    }
    mdb_cursor_close(c);
    if (rc != 0 && rc != MDB_NOTFOUND) return FromLmdb(rc, "reading index");
    return PutEnd(f, txn, *size);
  }
  if (*size < end)
    return Fail(Status::kDamaged, f->data_path + " is shorter than its index says (" + std::to_string(*size) +
                                      " bytes, not " + std::to_string(end) + "): records were cut off; run the rebuild");
  if (*size == end) return Status::kDone;
  st = FreeOrphans(f, txn, end, *size);
  return st == Status::kDone ? PutEnd(f, txn, *size) : st;
}

// A key entry naming a slot past the length the index knows acknowledges the
// record there: a writer that named the slot before writing it and, after a
// stop, found its record in place gives it its keys. The index then knows
// the file up to that slot; slots before it that no call committed are
// orphans, freed as SettleEnd frees them.
Status AcknowledgeSlot(File* f, MDB_txn* txn, uint32_t pos) {
  bool known = false;
  uint64_t end = 0;
  Status st = KnownEnd(f, txn, &known, &end);
  const uint64_t upto = uint64_t{pos} + f->length;
  if (st != Status::kDone || !known || upto <= end) return st;
  uint64_t size = 0;
  st = FileSize(f, &size);
  if (st != Status::kDone || upto > size) return st;
  st = FreeOrphans(f, txn, end, pos);
  return st == Status::kDone ? PutEnd(f, txn, upto) : st;
}

void UndoAppend(File* f, uint64_t old_size) {
  if (::ftruncate(f->fd, static_cast<off_t>(old_size)) != 0) {
    // Nothing else to do: the slot then holds a record no key names, which
    // the rebuild would find; the caller is told the add failed.
  }
}

}  // namespace

// ---- Files ---------------------------------------------------------------------

Status Create(const std::string& data_path, const FileDefinition& def) {
  const std::string problem = CheckDefinition(def);
  if (!problem.empty()) return Fail(Status::kBadArgument, problem);
  const std::string header = EncodeHeader(def);
  if (header.empty()) return Fail(Status::kBadArgument, "key definitions do not fit in the file header");
  const std::string index_path = IndexNameFor(data_path);
  if (index_path.empty()) return Fail(Status::kBadArgument, data_path + " is not a data file name");

  const std::string suffix = ".new~" + std::to_string(::getpid());
  const std::string data_tmp = data_path + suffix;
  const std::string index_tmp = index_path + suffix;
  ::unlink(data_tmp.c_str());
  ::unlink(index_tmp.c_str());
  ::unlink((index_tmp + "-lock").c_str());

  std::string refused;
  const int fd = OpenEngineFile(data_tmp, O_CREAT | O_EXCL | O_WRONLY, &refused);
  if (fd < 0) return FromCreateError(errno, "creating " + data_path, refused);
  const bool wrote = WriteFully(fd, header.data(), header.size(), 0);
  const int err = errno;
  ::close(fd);
  if (!wrote) {
    ::unlink(data_tmp.c_str());
    return FromErrno(err, "creating " + data_path);
  }

  MDB_env* env = nullptr;
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;
  int rc = mdb_env_create(&env);
  if (rc == 0) rc = mdb_env_set_mapsize(env, fmt::kMapSize);
  refused = PrepareIndexFiles(index_tmp, true);
  if (!refused.empty()) {
    if (env) mdb_env_close(env);
    ::unlink(data_tmp.c_str());
    return Fail(Status::kIoError, "creating " + index_path + ": " + refused);
  }
  if (rc == 0) rc = mdb_env_open(env, index_tmp.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOTLS, 0664);
  if (rc == 0) rc = mdb_txn_begin(env, nullptr, 0, &txn);
  if (rc == 0) rc = mdb_dbi_open(txn, nullptr, 0, &dbi);
  std::string meta_key = fmt::MetaKey();
  MDB_val k{meta_key.size(), meta_key.data()};
  MDB_val v{header.size(), const_cast<char*>(header.data())};
  if (rc == 0) rc = mdb_put(txn, dbi, &k, &v, 0);
  if (rc == 0) {
    rc = mdb_txn_commit(txn);
    txn = nullptr;
  }
  if (txn) mdb_txn_abort(txn);
  if (env) mdb_env_close(env);
  ::unlink((index_tmp + "-lock").c_str());
  if (rc != 0) {
    ::unlink(data_tmp.c_str());
    ::unlink(index_tmp.c_str());
    return FromLmdb(rc, "creating " + index_path);
  }

  // Old copies in another letter case would shadow the new pair.
  for (const std::string& path : {data_path, index_path}) {
    const std::string old = FindIgnoringCase(path);
    if (!old.empty() && old != path) {
      ::unlink(old.c_str());
      ::unlink((old + "-lock").c_str());
    }
  }
  // The index first: a crash between the renames leaves the old records
  // beside an empty index, which the rebuild repairs; never old keys beside
  // new records. The old index's lock file describes the old index only.
  ::unlink((index_path + "-lock").c_str());
  if (int e = RenameEngineFile(index_tmp, index_path, &refused); e != 0 ||
      (e = RenameEngineFile(data_tmp, data_path, &refused)) != 0) {
    ::unlink(data_tmp.c_str());
    ::unlink(index_tmp.c_str());
    return FromCreateError(e, "creating " + data_path, refused);
  }
  return Status::kDone;
}

namespace {

// The share-mode bytes of the plain opens (platform/dos/share_lock.h): an
// open for update marks the "open for writing" byte and is refused while
// another open denies writing, so that a plain deny-write open (a module's
// "no one else updates now" lock) and the keyed opens for update exclude
// each other as DOS share modes did.
constexpr off_t kOpenWriteByte = kShareLockOffset + 2;
constexpr off_t kDenyWriteByte = kShareLockOffset + 4;

bool ClaimUpdateAccess(int fd) {
  if (!SetLock(fd, F_RDLCK, kOpenWriteByte, 1, false)) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kDenyWriteByte;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type == F_UNLCK;
}

// Opens the data file, takes the share-mode lock and joins the process's
// shared state for the file. On success *f owns a reference.
Status OpenCommon(const std::string& path, OpenMode mode, File* f) {
  const std::string found = FindIgnoringCase(path);
  if (found.empty()) return Fail(Status::kNotFound, path + " not found");
  f->data_path = found;
  f->mode = mode;
  f->writable = mode != OpenMode::kSharedRead;
  std::string problem;
  f->fd = f->writable ? OpenEngineFile(found, O_RDWR, &problem) : ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
  if (f->fd < 0) {
    if (errno == ENOENT) return Fail(Status::kNotFound, path + " not found");
    if (!problem.empty()) return Fail(Status::kIoError, problem);
    return FromErrno(errno, "opening " + found);
  }
  if (!SetLock(f->fd, mode == OpenMode::kExclusive ? F_WRLCK : F_RDLCK, kShareLockOffset, 1, false)) {
    const int err = errno;
    ::close(f->fd);
    f->fd = -1;
    if (err == EAGAIN || err == EACCES) return Fail(Status::kInUse, found + " is in use by another program");
    return FromErrno(err, "opening " + found);
  }
  if (f->writable && mode != OpenMode::kExclusive && !ClaimUpdateAccess(f->fd)) {
    ::close(f->fd);
    f->fd = -1;
    return Fail(Status::kInUse, found + " is in use by another program");
  }
  return Status::kDone;
}

Status JoinShared(File* f, bool want_index, const std::string& header) {
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return FromErrno(errno, f->data_path);
  Registry& r = Reg();
  std::lock_guard<std::mutex> hold(r.mu);
  ForgetParentState(r);
  Shared* sh = FindShared(st);
  const bool fresh = sh == nullptr;
  if (fresh) {
    sh = new Shared;
    sh->dev = st.st_dev;
    sh->ino = st.st_ino;
    std::string problem;
    sh->lock_fd = OpenEngineFile(f->data_path, O_RDWR, &problem);
    if (sh->lock_fd < 0) sh->lock_fd = ::open(f->data_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (sh->lock_fd < 0) {
      const int err = errno;
      delete sh;
      return FromErrno(err, "opening " + f->data_path);
    }
  }
  if (want_index && sh->env == nullptr) {
    std::vector<size_t> key_lengths;
    for (const KeyDefinition& k : f->def.keys) key_lengths.push_back(k.length);
    const Status s = OpenEnv(sh, f->index_path, true, header, key_lengths);
    if (s != Status::kDone) {
      if (fresh) {
        ::close(sh->lock_fd);
        delete sh;
      }
      return s;
    }
  }
  if (fresh) r.list.push_back(sh);
  sh->refs++;
  sh->files.push_back(f);
  f->shared = sh;
  return Status::kDone;
}

// A keyed file opens only whole (CheckWhole) and no shorter than its index
// knows. A part slot at the end may be a write in flight in another
// process: its guard is waited for before the length is judged.
Status CheckDataLength(File* f) {
  uint64_t size = 0;
  Status st = FileSize(f, &size);
  if (st != Status::kDone) return st;
  if (size > f->control && (size - f->control) % f->length != 0) {
    { SlotGuard wait_for_writer(f->fd, size - (size - f->control) % f->length, f->length, false); }
    st = FileSize(f, &size);
    if (st != Status::kDone) return st;
  }
  st = CheckWhole(f, size);
  if (st != Status::kDone || f->shared->env == nullptr) return st;
  ReadCall call(f);
  st = BeginRead(f);
  bool known = false;
  uint64_t end = 0;
  if (st == Status::kDone) st = KnownEnd(f, f->rtxn, &known, &end);
  if (st == Status::kDone && known && size < end)
    st = Fail(Status::kDamaged, f->data_path + " is shorter than its index says (" + std::to_string(size) +
                                    " bytes, not " + std::to_string(end) + "): records were cut off; run the rebuild");
  return st;
}

void CloseFile(File* f) {
  if (f->rcur) mdb_cursor_close(f->rcur);
  if (f->rtxn) mdb_txn_abort(f->rtxn);
  f->rcur = nullptr;
  f->rtxn = nullptr;
  if (f->shared) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> hold(r.mu);
    Shared* sh = f->shared;
    DropHolders(sh, f->length, [](const LockHolder& h, const void* arg) { return h.file == arg; }, f);
    sh->files.erase(std::remove(sh->files.begin(), sh->files.end(), f), sh->files.end());
    if (--sh->refs == 0) {
      if (sh->env) CloseEnv(sh);
      ::close(sh->lock_fd);
      r.list.erase(std::remove(r.list.begin(), r.list.end(), sh), r.list.end());
      delete sh;
    }
  }
  if (f->fd >= 0) ::close(f->fd);
  delete f;
}

}  // namespace

Status Open(const std::string& data_path, const OpenOptions& options, File** out) {
  *out = nullptr;
  File* f = new File;
  Status st = OpenCommon(data_path, options.mode, f);
  if (st != Status::kDone) {
    CloseFile(f);
    return st;
  }
  std::string head(16384, '\0');
  size_t got = 0;
  if (!ReadFully(f->fd, head.data(), head.size(), 0, &got)) {
    st = FromErrno(errno, "reading " + f->data_path);
    CloseFile(f);
    return st;
  }
  head.resize(got);
  std::string why;
  if (!DecodeHeader(head, &f->def, &why)) {
    CloseFile(f);
    return Fail(Status::kDamaged, data_path + ": " + why);
  }
  f->length = f->def.record_length;
  f->control = ControlPosition(f->length);
  struct stat size_check {};
  if (::fstat(f->fd, &size_check) == 0 && static_cast<uint64_t>(size_check.st_size) > UINT32_MAX) {
    CloseFile(f);
    return Fail(Status::kDamaged, data_path + TooLargeForPositions());
  }
  if (options.expected_record_length != 0 && options.expected_record_length != f->length) {
    const std::string why_not = data_path + " has records of " + std::to_string(f->length) + " bytes, not " +
                                std::to_string(options.expected_record_length);
    CloseFile(f);
    return Fail(Status::kWrongRecordLength, why_not);
  }
  if (options.with_index) {
    f->index_path = FindIgnoringCase(IndexNameFor(f->data_path));
    if (f->index_path.empty()) {
      CloseFile(f);
      return Fail(Status::kNotFound, "index of " + data_path + " not found");
    }
  }
  st = JoinShared(f, options.with_index, EncodeHeader(f->def));
  if (st == Status::kDone) st = CheckDataLength(f);
  if (st != Status::kDone) {
    CloseFile(f);
    return st;
  }
  *out = f;
  return Status::kDone;
}

void Close(File* file) {
  if (file) CloseFile(file);
}

const FileDefinition& Definition(const File* file) { return file->def; }
uint32_t RecordLength(const File* file) { return file->length; }
const std::string& DataPath(const File* file) { return file->data_path; }

// ---- Records ---------------------------------------------------------------------

Status ReadRecord(File* f, uint32_t pos, std::string* record) {
  Status st = CheckSlot(f, pos);
  if (st != Status::kDone) return st;
  size_t got = 0;
  st = ReadSlot(f, pos, record, &got);
  if (st != Status::kDone) return st;
  if (got < f->length) return Fail(Status::kEndOfIndex, "position " + std::to_string(pos) + " is past the end");
  return Status::kDone;
}

Status AddRecord(File* f, const std::string& record, int key_number, std::string_view key, uint32_t* pos) {
  Status st = CheckRecord(f, record);
  if (st != Status::kDone) return st;
  if (static_cast<unsigned char>(record[0]) == kDeletedByte)
    return Fail(Status::kBadArgument, "a record may not begin with the deleted mark (byte 255)");
  Entry e;
  e.key_number = key_number;
  e.key.assign(key);
  std::string padded;
  st = CheckEntry(f, e, &padded);
  if (st != Status::kDone) return st;

  Writer w(f);
  st = w.Begin();
  if (st != Status::kDone) return st;
  MDB_dbi dbi = f->shared->dbi;
  if (!f->def.keys[key_number - 1].duplicates) {
    bool exists = false;
    const int rc = KeyValueExists(w.txn, dbi, key_number, padded, &exists);
    if (rc != 0) return FromLmdb(rc, "reading index");
    if (exists) return Fail(Status::kDuplicate, "duplicate key");
  }

  uint64_t size = 0;
  st = SettleEnd(f, w.txn, &size);
  if (st != Status::kDone) return st;
  // A free slot. One whose first byte is not 255 holds the record of an add
  // killed before its commit (a rewrite takes a slot off the free list):
  // nothing names it, and it is reused like the others.
  uint32_t at = 0;
  bool reused = false;
  std::string& free_key = f->probe2;
  {
    MDB_cursor* c = nullptr;
    int rc = mdb_cursor_open(w.txn, dbi, &c);
    if (rc != 0) return FromLmdb(rc, "reading index");
    fmt::FreeKey(free_key, 0);
    MDB_val k{1, free_key.data()}, v;
    rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
    while (rc == 0 && k.mv_size == 5 && static_cast<const unsigned char*>(k.mv_data)[0] == fmt::kFreeTag) {
      const uint32_t p = fmt::GetPosition(static_cast<const unsigned char*>(k.mv_data) + 1);
      if (p % f->length == 0 && p > f->control && p + uint64_t{f->length} <= size) {
        at = p;
        reused = true;
        break;
      }
      rc = mdb_cursor_del(c, 0);  // names no slot of the file
      if (rc == 0) rc = mdb_cursor_get(c, &k, &v, MDB_NEXT);  // after a delete: the following entry
    }
    mdb_cursor_close(c);
    if (rc != 0 && rc != MDB_NOTFOUND) return FromLmdb(rc, "reading index");
  }
  std::string old_slot;
  if (reused) {
    size_t got = 0;
    st = ReadSlot(f, at, &old_slot, &got);
    if (st != Status::kDone) return st;
  } else {
    st = EndSlot(f, size, f->control + f->length, &at);
    if (st != Status::kDone) return st;
  }
  st = WriteSlot(f, at, record);
  if (st != Status::kDone) {
    if (!reused) UndoAppend(f, size);
    return st;
  }
  fmt::EntryKey(f->probe, key_number, padded, at);
  MDB_val k{f->probe.size(), f->probe.data()}, v{0, nullptr};
  int rc = mdb_put(w.txn, dbi, &k, &v, 0);
  if (rc == 0 && reused) {
    fmt::FreeKey(free_key, at);
    MDB_val fk{free_key.size(), free_key.data()};
    rc = mdb_del(w.txn, dbi, &fk, nullptr);
  }
  st = rc == 0 ? (reused ? Status::kDone : PutEnd(f, w.txn, at + uint64_t{f->length})) : FromLmdb(rc, "updating index");
  if (st == Status::kDone) st = w.Commit();
  if (st != Status::kDone) {
    // Never a record without its key: the slot as it was.
    if (reused)
      WriteSlot(f, at, old_slot);
    else
      UndoAppend(f, size);
    return st;
  }
  *pos = at;
  return Status::kDone;
}

Status WriteRecord(File* f, uint32_t pos, const std::string& record) {
  Status st = CheckRecord(f, record);
  if (st == Status::kDone) st = CheckSlot(f, pos);
  if (st != Status::kDone) return st;
  if (!f->writable) return Fail(Status::kReadOnly, f->data_path + " is open for reading only");
  uint64_t size = 0;
  st = FileSize(f, &size);
  if (st != Status::kDone) return st;
  if (pos + uint64_t{f->length} <= size) {
    // A deleted slot rewritten leaves the free list first (committed before
    // the record is written): a free slot holding a record is then always
    // one a killed add wrote.
    unsigned char first = 0;
    size_t got = 0;
    if (ReadFully(f->fd, &first, 1, pos, &got) && got == 1 && first == kDeletedByte && f->shared->env) {
      Writer w(f);
      st = w.Begin();
      if (st != Status::kDone) return st;
      fmt::FreeKey(f->probe2, pos);
      MDB_val k{f->probe2.size(), f->probe2.data()};
      const int rc = mdb_del(w.txn, f->shared->dbi, &k, nullptr);
      if (rc != 0 && rc != MDB_NOTFOUND) return FromLmdb(rc, "updating index");
      st = w.Commit();
      if (st != Status::kDone) return st;
    }
    st = WriteSlot(f, pos, record);
  } else {
    // Writing the slot at the end extends the file: serialise with adds.
    Writer w(f);
    st = w.Begin();
    if (st == Status::kDone) st = SettleEnd(f, w.txn, &size);
    uint32_t end = 0;
    if (st == Status::kDone) st = EndSlot(f, size, f->control, &end);
    if (st == Status::kDone && pos != end)
      st = Fail(Status::kEndOfIndex, "position " + std::to_string(pos) + " is past the end");
    if (st == Status::kDone) st = WriteSlot(f, pos, record);
    if (st == Status::kDone) st = PutEnd(f, w.txn, pos + uint64_t{f->length});
    if (st == Status::kDone) st = w.Commit();
    if (st != Status::kDone) {
      if (pos == end) UndoAppend(f, size);
      return st;
    }
  }
  if (st != Status::kDone) return st;
  Registry& r = Reg();
  std::lock_guard<std::mutex> hold(r.mu);
  auto it = f->shared->locks.find(pos);
  if (it != f->shared->locks.end()) {
    auto& holders = it->second;
    holders.erase(std::remove_if(holders.begin(), holders.end(),
                                 [f](const LockHolder& h) { return h.file == f && h.on_rewrite; }),
                  holders.end());
    if (holders.empty()) {
      Unlock(f->shared, pos, f->length);
      f->shared->locks.erase(it);
    }
  }
  return Status::kDone;
}

Status AppendRecord(File* f, const std::string& record, uint32_t* pos) {
  Status st = CheckRecord(f, record);
  if (st != Status::kDone) return st;
  Writer w(f);
  st = w.Begin();
  if (st != Status::kDone) return st;
  uint32_t at = 0;
  uint64_t size = 0;
  st = SettleEnd(f, w.txn, &size);
  if (st == Status::kDone) st = EndSlot(f, size, f->control, &at);
  if (st != Status::kDone) return st;
  st = WriteSlot(f, at, record);
  if (st == Status::kDone) st = PutEnd(f, w.txn, at + uint64_t{f->length});
  if (st == Status::kDone) st = w.Commit();
  if (st != Status::kDone) {
    UndoAppend(f, size);
    return st;
  }
  *pos = at;
  return Status::kDone;
}

Status DeleteRecord(File* f, uint32_t pos) {
  Status st = CheckSlot(f, pos);
  if (st != Status::kDone) return st;
  if (pos == f->control) return Fail(Status::kBadArgument, "the control record cannot be deleted");
  Writer w(f);
  st = w.Begin();
  if (st != Status::kDone) return st;
  uint64_t size = 0;
  st = FileSize(f, &size);
  if (st != Status::kDone) return st;
  if (pos + uint64_t{f->length} > size) return Fail(Status::kEndOfIndex, "position past the end");
  const unsigned char mark = kDeletedByte;
  if (!WriteFully(f->fd, &mark, 1, pos)) return FromErrno(errno, f->data_path);
  fmt::FreeKey(f->probe, pos);
  MDB_val k{f->probe.size(), f->probe.data()}, v{0, nullptr};
  const int rc = mdb_put(w.txn, f->shared->dbi, &k, &v, 0);
  // The record is deleted either way; a lost free entry only keeps the slot
  // from being reused until the next rebuild.
  return rc == 0 ? w.Commit() : FromLmdb(rc, "updating index");
}

// ---- Keys ----------------------------------------------------------------------------

namespace {

// Positions the read cursor at the first entry >= probe.
int SeekAtOrAfter(File* f, const std::string& probe, MDB_val* k) {
  MDB_val v;
  k->mv_size = probe.size();
  k->mv_data = const_cast<char*>(probe.data());
  return mdb_cursor_get(f->rcur, k, &v, MDB_SET_RANGE);
}

int Step(File* f, MDB_val* k, MDB_cursor_op op) {
  MDB_val v;
  return mdb_cursor_get(f->rcur, k, &v, op);
}

// Read-ahead of a scan: the first after a search is short (a lookup steps
// once or twice), and it doubles while the caller keeps stepping.
constexpr size_t kFirstSpan = 8, kLongestSpan = 4096;

inline const char* RunRow(const File::Run& r, size_t i) { return r.rows.data() + i * r.width; }

void ClearRun(File* f) { f->run.count = 0; }

// Whether the caller's entry is the run's current row.
bool OnRun(const File* f, const Entry& e) {
  const File::Run& r = f->run;
  if (r.count == 0 || r.key != e.key_number || e.key.size() + 4 != r.width) return false;
  const char* row = RunRow(r, r.at);
  return fmt::GetPosition(reinterpret_cast<const unsigned char*>(row) + e.key.size()) == e.position &&
         SameBytes(row, e.key.data(), e.key.size());
}

// Starts a run at k, the entry a search just found, and reads on from it
// (forward or backward) up to span entries of the same key.
void FillRun(File* f, MDB_val k, int key_number, bool forward, size_t span) {
  File::Run& r = f->run;
  r.key = key_number;
  r.width = k.mv_size - 1;
  r.txnid = f->snapshot_id;
  r.span = span;
  r.starts_key = r.ends_key = false;
  r.rows.resize(span * r.width);
  std::memcpy(r.rows.data(), static_cast<const char*>(k.mv_data) + 1, r.width);
  r.count = 1;
  const size_t len = r.width - 4;
  while (r.count < span) {
    const int rc = Step(f, &k, forward ? MDB_NEXT : MDB_PREV);
    if (rc != 0 || !InKey(k, key_number, len)) {
      if (rc == 0 || rc == MDB_NOTFOUND) (forward ? r.ends_key : r.starts_key) = true;
      break;
    }
    std::memcpy(r.rows.data() + r.count * r.width, static_cast<const char*>(k.mv_data) + 1, r.width);
    ++r.count;
  }
  r.at = 0;
  if (!forward) {  // rows are kept in key order
    for (size_t i = 0, j = r.count - 1; i < j; ++i, --j)
      std::swap_ranges(r.rows.begin() + static_cast<long>(i * r.width),
                       r.rows.begin() + static_cast<long>((i + 1) * r.width),
                       r.rows.begin() + static_cast<long>(j * r.width));
    r.at = r.count - 1;
  }
}

Status Settle(File* f, int rc, const MDB_val& k, int key_number, Entry* e, Status at_end) {
  const size_t len = KeyLength(f, key_number);
  if (rc == MDB_NOTFOUND || (rc == 0 && !InKey(k, key_number, len))) {
    ClearRun(f);
    return at_end;
  }
  if (rc != 0) {
    ClearRun(f);
    return FromLmdb(rc, "reading index");
  }
  ToEntry(k, len, e);
  if (!f->shared->meta_probed) ProbeMeta(f->shared, k.mv_data);
  FillRun(f, k, key_number, true, 1);
  return Status::kDone;
}

Status ReadyKey(File* f, int key_number) {
  if (f->relative || !KeyNumberOk(f, key_number))
    return Fail(Status::kBadArgument, "no key number " + std::to_string(key_number));
  return BeginRead(f);
}

Status StepFrom(File* f, Entry* e, bool forward) {
  const Status at_end = forward ? Status::kEndOfIndex : Status::kStartOfIndex;
  const int key_number = e->key_number;
  File::Run& r = f->run;
  size_t span = kFirstSpan;
  // The common case of a scan, kept free of calls but the look at the meta
  // page: the caller holds the run's current entry and nobody has committed
  // since the run was read, so the next row is the next entry.
  if (OnRun(f, *e) && IndexUnchangedSince(f, r.txnid)) {
    if (forward ? r.at + 1 < r.count : r.at > 0) {
      const size_t len = r.width - 4;
      const char* before = RunRow(r, r.at);
      r.at = forward ? r.at + 1 : r.at - 1;
      const char* now = RunRow(r, r.at);
      const bool same = SameBytes(now, before, len);
      if (!same) std::memcpy(e->key.data(), now, len);  // only a new key is copied
      e->position = fmt::GetPosition(reinterpret_cast<const unsigned char*>(now) + len);
      return same ? Status::kDone : Status::kKeyChanged;
    }
    if (forward ? r.ends_key : r.starts_key) return at_end;
    span = std::min(r.span * 2, kLongestSpan);
    span = std::max(span, kFirstSpan);
  }
  ReadCall call(f);
  Status st = BeginRead(f);
  if (st != Status::kDone) return st;
  std::string padded;
  st = CheckEntry(f, *e, &padded);
  if (st != Status::kDone) return st;
  MDB_val k;
  fmt::EntryKey(f->probe, key_number, padded, e->position);
  int rc = SeekAtOrAfter(f, f->probe, &k);
  if (forward) {
    if (rc == 0 && EqualsProbe(k, f->probe)) rc = Step(f, &k, MDB_NEXT);
  } else {
    rc = rc == 0 ? Step(f, &k, MDB_PREV) : (rc == MDB_NOTFOUND ? Step(f, &k, MDB_LAST) : rc);
  }
  if (rc == MDB_NOTFOUND || (rc == 0 && !InKey(k, key_number, padded.size()))) {
    ClearRun(f);
    return at_end;
  }
  if (rc != 0) {
    ClearRun(f);
    return FromLmdb(rc, "reading index");
  }
  const bool same = SameKeyBytes(k, padded);
  ToEntry(k, padded.size(), e);
  if (!f->shared->meta_probed) ProbeMeta(f->shared, k.mv_data);
  FillRun(f, k, key_number, forward, span);
  return same ? Status::kDone : Status::kKeyChanged;
}

}  // namespace

Status First(File* f, Entry* e) {
  ReadCall call(f);
  Status st = ReadyKey(f, e->key_number);
  if (st != Status::kDone) return st;
  f->probe.assign(1, static_cast<char>(e->key_number));
  MDB_val k;
  const int rc = SeekAtOrAfter(f, f->probe, &k);
  return Settle(f, rc, k, e->key_number, e, Status::kEndOfIndex);
}

Status Last(File* f, Entry* e) {
  ReadCall call(f);
  Status st = ReadyKey(f, e->key_number);
  if (st != Status::kDone) return st;
  f->probe.assign(1, static_cast<char>(e->key_number + 1));
  MDB_val k;
  int rc = SeekAtOrAfter(f, f->probe, &k);
  rc = rc == 0 ? Step(f, &k, MDB_PREV) : (rc == MDB_NOTFOUND ? Step(f, &k, MDB_LAST) : rc);
  return Settle(f, rc, k, e->key_number, e, Status::kEndOfIndex);
}

Status FindAtOrAfter(File* f, Entry* e) {
  ReadCall call(f);
  Status st = ReadyKey(f, e->key_number);
  if (st != Status::kDone) return st;
  const size_t len = KeyLength(f, e->key_number);
  if (e->key.size() > len) return Fail(Status::kBadArgument, "search key longer than the key");
  f->probe.assign(1, static_cast<char>(e->key_number));
  f->probe.append(e->key);
  MDB_val k;
  const int rc = SeekAtOrAfter(f, f->probe, &k);
  const bool exact = rc == 0 && e->key.size() == len && InKey(k, e->key_number, len) && SameKeyBytes(k, e->key);
  st = Settle(f, rc, k, e->key_number, e, Status::kEndOfIndex);
  if (st != Status::kDone) return st;
  return exact ? Status::kDone : Status::kNotExact;
}

Status FindEqual(File* f, Entry* e) {
  ReadCall call(f);
  std::string padded;
  Status st = CheckEntry(f, *e, &padded);
  if (st == Status::kDone) st = BeginRead(f);
  if (st != Status::kDone) return st;
  f->probe.assign(1, static_cast<char>(e->key_number));
  f->probe.append(padded);
  MDB_val k;
  const int rc = SeekAtOrAfter(f, f->probe, &k);
  if (rc == 0 && InKey(k, e->key_number, padded.size()) && SameKeyBytes(k, padded))
    return Settle(f, rc, k, e->key_number, e, Status::kNotExact);
  ClearRun(f);
  if (rc != 0 && rc != MDB_NOTFOUND) return FromLmdb(rc, "reading index");
  return Status::kNotExact;
}

Status Next(File* f, Entry* e) { return StepFrom(f, e, true); }
Status Previous(File* f, Entry* e) { return StepFrom(f, e, false); }

Status Refind(File* f, Entry* e) {
  ReadCall call(f);
  std::string padded;
  Status st = CheckEntry(f, *e, &padded);
  if (st == Status::kDone) st = BeginRead(f);
  if (st != Status::kDone) return st;
  fmt::EntryKey(f->probe, e->key_number, padded, e->position);
  MDB_val k;
  const int rc = SeekAtOrAfter(f, f->probe, &k);
  if (rc == 0 && EqualsProbe(k, f->probe)) return Settle(f, rc, k, e->key_number, e, Status::kEndOfIndex);
  ClearRun(f);
  if (rc != 0 && rc != MDB_NOTFOUND) return FromLmdb(rc, "reading index");
  return Status::kEndOfIndex;
}

Status KeyOperation(File* f, int op_code, Entry* e) {
  switch (static_cast<KeyOp>(op_code)) {
    case KeyOp::kFirst: return First(f, e);
    case KeyOp::kAtOrAfter: return FindAtOrAfter(f, e);
    case KeyOp::kNext:
    case KeyOp::kNextAlt: return Next(f, e);
    case KeyOp::kRefind: return Refind(f, e);
    case KeyOp::kPrevious:
    case KeyOp::kPreviousAlt: return Previous(f, e);
    case KeyOp::kLast: return Last(f, e);
  }
  return Fail(Status::kBadArgument, "unknown key operation " + std::to_string(op_code));
}

Status AddKey(File* f, const Entry& e) {
  std::string padded;
  Status st = CheckEntry(f, e, &padded);
  if (st != Status::kDone) return st;
  if (e.position == 0) return Fail(Status::kBadArgument, "position 0 names no record");
  Writer w(f);
  st = w.Begin();
  if (st != Status::kDone) return st;
  if (!f->def.keys[e.key_number - 1].duplicates) {
    bool exists = false;
    const int rc = KeyValueExists(w.txn, f->shared->dbi, e.key_number, padded, &exists);
    if (rc != 0) return FromLmdb(rc, "reading index");
    if (exists) return Fail(Status::kDuplicate, "duplicate key");
  }
  st = AcknowledgeSlot(f, w.txn, e.position);
  if (st != Status::kDone) return st;
  fmt::EntryKey(f->probe, e.key_number, padded, e.position);
  MDB_val k{f->probe.size(), f->probe.data()}, v{0, nullptr};
  const int rc = mdb_put(w.txn, f->shared->dbi, &k, &v, 0);
  return rc == 0 ? w.Commit() : FromLmdb(rc, "updating index");
}

Status RemoveKey(File* f, const Entry& e) {
  std::string padded;
  Status st = CheckEntry(f, e, &padded);
  if (st != Status::kDone) return st;
  Writer w(f);
  st = w.Begin();
  if (st != Status::kDone) return st;
  fmt::EntryKey(f->probe, e.key_number, padded, e.position);
  MDB_val k{f->probe.size(), f->probe.data()};
  const int rc = mdb_del(w.txn, f->shared->dbi, &k, nullptr);
  if (rc == MDB_NOTFOUND) return Fail(Status::kEndOfIndex, "no such key entry");
  return rc == 0 ? w.Commit() : FromLmdb(rc, "updating index");
}

Status RemoveKeyAndNext(File* f, Entry* e) {
  std::string padded;
  Status st = CheckEntry(f, *e, &padded);
  if (st != Status::kDone) return st;
  Writer w(f);
  st = w.Begin();
  if (st != Status::kDone) return st;
  fmt::EntryKey(f->probe, e->key_number, padded, e->position);
  MDB_val k{f->probe.size(), f->probe.data()}, v;
  int rc = mdb_del(w.txn, f->shared->dbi, &k, nullptr);
  if (rc != 0 && rc != MDB_NOTFOUND) return FromLmdb(rc, "updating index");
  MDB_cursor* c = nullptr;
  rc = mdb_cursor_open(w.txn, f->shared->dbi, &c);
  if (rc != 0) return FromLmdb(rc, "reading index");
  k = MDB_val{f->probe.size(), f->probe.data()};
  rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
  const int key_number = e->key_number;
  Status result;
  if (rc == 0 && InKey(k, key_number, padded.size())) {
    const bool same = SameKeyBytes(k, padded);
    ToEntry(k, padded.size(), e);
    result = same ? Status::kDone : Status::kKeyChanged;
  } else if (rc == 0 || rc == MDB_NOTFOUND) {
    result = Status::kEndOfIndex;
  } else {
    mdb_cursor_close(c);
    return FromLmdb(rc, "reading index");
  }
  mdb_cursor_close(c);
  st = w.Commit();
  return st == Status::kDone ? result : st;
}

// ---- Record locks --------------------------------------------------------------------

Status LockRecord(File* f, uint32_t pos, int group, bool release_on_rewrite) {
  if (pos % f->length != 0 || (!f->relative && (pos == 0 || pos < f->control)))
    return Fail(Status::kBadArgument, "position " + std::to_string(pos) + " names no record");
  Registry& r = Reg();
  std::lock_guard<std::mutex> hold(r.mu);
  auto& holders = f->shared->locks[pos];
  if (holders.empty() && !SetLock(f->shared->lock_fd, F_WRLCK, pos, f->length, false)) {
    const int err = errno;
    f->shared->locks.erase(pos);
    if (err == EAGAIN || err == EACCES) return Fail(Status::kInUse, "record in use by another program");
    if (err == EBADF) return Fail(Status::kReadOnly, f->data_path + " cannot be locked: read-only file");
    return FromErrno(err, "locking a record of " + f->data_path);
  }
  holders.push_back({f, group, release_on_rewrite});
  return Status::kDone;
}

Status TestRecordLock(File* f, uint32_t pos) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = pos;
  fl.l_len = f->length;
  if (::fcntl(f->shared->lock_fd, F_OFD_GETLK, &fl) != 0) return FromErrno(errno, f->data_path);
  return fl.l_type == F_UNLCK ? Status::kDone : Status::kInUse;
}

void ReleaseLockGroup(int group) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> hold(r.mu);
  ForgetParentState(r);
  for (Shared* sh : r.list) {
    if (sh->locks.empty() || sh->files.empty()) continue;
    DropHolders(sh, sh->files.front()->length,
                [](const LockHolder& h, const void* arg) { return h.group == *static_cast<const int*>(arg); },
                &group);
  }
}

// ---- Relative files --------------------------------------------------------------------

Status OpenRelative(const std::string& path, uint32_t record_length, OpenMode mode, bool create, File** out) {
  *out = nullptr;
  if (record_length < 1 || record_length > kMaxRecordLength)
    return Fail(Status::kBadArgument, "bad record length " + std::to_string(record_length));
  if (create && FindIgnoringCase(path).empty()) {
    std::string problem;
    const int fd = OpenEngineFile(path, O_CREAT | O_WRONLY, &problem);
    if (fd < 0) return FromCreateError(errno, "creating " + path, problem);
    ::close(fd);
  }
  File* f = new File;
  f->relative = true;
  f->length = record_length;
  f->def.record_length = record_length;
  Status st = OpenCommon(path, mode, f);
  if (st == Status::kDone) st = JoinShared(f, false, std::string());
  if (st != Status::kDone) {
    CloseFile(f);
    return st;
  }
  *out = f;
  return Status::kDone;
}

Status ReadNumbered(File* f, uint32_t number, std::string* record) {
  if (number == 0) return Fail(Status::kBadArgument, "record numbers start at 1");
  const uint64_t at = uint64_t{number - 1} * f->length;
  size_t got = 0;
  const Status st = ReadSlot(f, at, record, &got);
  if (st != Status::kDone) return st;
  if (got < f->length) return Fail(Status::kEndOfIndex, "record " + std::to_string(number) + " is past the end");
  return Status::kDone;
}

uint32_t NumberedCount(File* f) {
  uint64_t size = 0;
  if (FileSize(f, &size) != Status::kDone) return 0;
  return static_cast<uint32_t>(size / f->length);
}

Status WriteNumbered(File* f, uint32_t number, const std::string& record) {
  Status st = CheckRecord(f, record);
  if (st != Status::kDone) return st;
  if (!f->writable) return Fail(Status::kReadOnly, f->data_path + " is open for reading only");
  if (number == 0) return Fail(Status::kBadArgument, "record numbers start at 1");
  if (number > NumberedCount(f) + 1)
    return Fail(Status::kEndOfIndex, "record " + std::to_string(number) + " is past the end");
  return WriteSlot(f, (number - 1) * f->length, record);
}

Status AppendNumbered(File* f, const std::string& record, uint32_t* number) {
  Status st = CheckRecord(f, record);
  if (st != Status::kDone) return st;
  if (!f->writable) return Fail(Status::kReadOnly, f->data_path + " is open for reading only");
  if (!SetLock(f->fd, F_WRLCK, kAppendLockOffset, 1, true)) return FromErrno(errno, f->data_path);
  const uint32_t n = NumberedCount(f) + 1;
  st = WriteSlot(f, (n - 1) * f->length, record);
  SetLock(f->fd, F_UNLCK, kAppendLockOffset, 1, false);
  if (st == Status::kDone) *number = n;
  return st;
}

Status DeleteNumbered(File* f, uint32_t number) {
  if (!f->writable) return Fail(Status::kReadOnly, f->data_path + " is open for reading only");
  if (number == 0 || number > NumberedCount(f)) return Fail(Status::kEndOfIndex, "no record " + std::to_string(number));
  const unsigned char mark = kDeletedByte;
  if (!WriteFully(f->fd, &mark, 1, uint64_t{number - 1} * f->length)) return FromErrno(errno, f->data_path);
  return Status::kDone;
}

}  // namespace keyfile
