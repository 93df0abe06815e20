#include "platform/keyfile/rebuild.h"

#include <dirent.h>
#include <fcntl.h>
#include <lmdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/keyfile/created_files.h"
#include "platform/keyfile/definition.h"
#include "platform/keyfile/header.h"
#include "platform/keyfile/index_check.h"
#include "platform/keyfile/index_format.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"

namespace keyfile {
namespace {

namespace fmt = index_format;

constexpr off_t kShareLockOffset = off_t{1} << 40;  // the engine's share-mode byte
constexpr size_t kPutsPerCommit = 1000000;          // keeps each commit's dirty pages bounded

Status Fail(Status s, std::string detail) {
  SetLastErrorDetail(std::move(detail));
  return s;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Entries of one key: fixed-size (key bytes + position) rows in a flat
// buffer, sorted through an index of row numbers.
struct KeyRows {
  size_t width = 0;
  std::vector<char> bytes;
  std::vector<uint32_t> order;
};

class BulkWriter {
 public:
  ~BulkWriter() {
    if (txn_) mdb_txn_abort(txn_);
    if (env_) mdb_env_close(env_);
  }
  int Open(const std::string& path) {
    int rc = mdb_env_create(&env_);
    if (rc == 0) rc = mdb_env_set_mapsize(env_, fmt::kMapSize);
    if (rc == 0 && !PrepareIndexFiles(path, true).empty()) rc = ELOOP;
    if (rc == 0) rc = mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOTLS, 0664);
    if (rc == 0) rc = Begin();
    if (rc == 0) rc = mdb_dbi_open(txn_, nullptr, 0, &dbi_);
    return rc;
  }
  int Put(const std::string& key, const std::string& value) {
    MDB_val k{key.size(), const_cast<char*>(key.data())}, v{value.size(), const_cast<char*>(value.data())};
    int rc = mdb_put(txn_, dbi_, &k, &v, MDB_APPEND);
    if (rc == 0 && ++puts_ % kPutsPerCommit == 0) {
      rc = mdb_txn_commit(txn_);
      txn_ = nullptr;
      if (rc == 0) rc = Begin();
    }
    return rc;
  }
  int Finish() {
    int rc = mdb_txn_commit(txn_);
    txn_ = nullptr;
    if (rc == 0) rc = mdb_env_sync(env_, 1);
    mdb_env_close(env_);
    env_ = nullptr;
    return rc;
  }

 private:
  int Begin() { return mdb_txn_begin(env_, nullptr, 0, &txn_); }
  MDB_env* env_ = nullptr;
  MDB_txn* txn_ = nullptr;
  MDB_dbi dbi_ = 0;
  uint64_t puts_ = 0;
};

bool DiskFull(int rc, const std::string& path) {
  return rc == MDB_MAP_FULL || rc == ENOSPC || rc == EDQUOT || rc == EFBIG || (rc == EIO && FileSystemFull(path));
}

Status LmdbFailure(int rc, const std::string& what, const std::string& path) {
  if (DiskFull(rc, path)) return Fail(Status::kDiskFull, what + ": the disk is full");
  return Fail(Status::kIoError, what + ": " + mdb_strerror(rc));
}

// A rebuild killed before its rename leaves its new index (and its lock
// file) beside the old one, under the name of its process. Nobody else can
// be rebuilding this file (the data file is held exclusively), so every one
// of them is left over.
void RemoveLeftovers(const std::string& index_path) {
  const size_t slash = index_path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : index_path.substr(0, slash);
  const std::string prefix = index_path.substr(slash == std::string::npos ? 0 : slash + 1) + ".rebuild~";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> doomed;
  while (const dirent* e = ::readdir(d))
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) doomed.push_back(dir + "/" + e->d_name);
  ::closedir(d);
  for (const std::string& path : doomed) ::unlink(path.c_str());
}

// What the old index, when it is sound, says about the records: which
// slots were written by calls that never returned, and which record holds
// a unique key value.
class OldIndex {
 public:
  ~OldIndex() { Close(); }
  void Close() {
    if (txn_) mdb_txn_abort(txn_);
    if (env_) mdb_env_close(env_);
    txn_ = nullptr;
    env_ = nullptr;
  }
  // False when there is no index or it is damaged: nothing is known.
  bool Open(const std::string& path, const FileDefinition& def) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<size_t> key_lengths;
    for (const KeyDefinition& k : def.keys) key_lengths.push_back(k.length);
    IndexMeta meta;
    std::string why;
    // Trusted on the same terms as at open: a sealed index needs its meta
    // pages checked only.
    const bool sound = CheckIndexMeta(fd, &meta, &why) == IndexCheck::kSound &&
                       (IndexSealed(fd, meta) || CheckIndexTree(fd, meta, key_lengths, &why) == IndexCheck::kSound);
    ::close(fd);
    if (!sound) return false;
    // The data file is held exclusively: nobody else has the index open.
    if (mdb_env_create(&env_) != 0) return false;
    mdb_env_set_mapsize(env_, fmt::kMapSize);
    if (mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR | MDB_RDONLY | MDB_NOLOCK, 0664) != 0 ||
        mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn_) != 0 || mdb_dbi_open(txn_, nullptr, 0, &dbi_) != 0)
      return false;
    std::string key = fmt::EndKey();
    MDB_val k{key.size(), key.data()}, v;
    knows_end_ = mdb_get(txn_, dbi_, &k, &v) == 0 && fmt::DecodeEnd(v.mv_data, v.mv_size, &end_);
    if (knows_end_) {  // the free list, in position order
      MDB_cursor* c = nullptr;
      if (mdb_cursor_open(txn_, dbi_, &c) != 0) return false;
      fmt::FreeKey(key, 0);
      k = MDB_val{1, key.data()};
      for (int rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE);
           rc == 0 && k.mv_size == 5 && static_cast<const unsigned char*>(k.mv_data)[0] == fmt::kFreeTag;
           rc = mdb_cursor_get(c, &k, &v, MDB_NEXT))
        free_.push_back(fmt::GetPosition(static_cast<const unsigned char*>(k.mv_data) + 1));
      mdb_cursor_close(c);
    }
    return true;
  }
  // Whether the record at pos was written by a call killed before its
  // commit: past the length the index knows, or in a slot still on its
  // free list (only an index that knows the length keeps that rule).
  bool Unfinished(uint32_t pos, uint32_t control) {
    if (!knows_end_ || pos == control) return false;
    return pos >= end_ || std::binary_search(free_.begin(), free_.end(), pos);
  }
  bool Names(int key_number, const char* key_and_position, size_t width) {
    if (!txn_) return false;
    std::string key(1, static_cast<char>(key_number));
    key.append(key_and_position, width);
    MDB_val k{key.size(), key.data()}, v;
    return mdb_get(txn_, dbi_, &k, &v) == 0;
  }

 private:
  MDB_env* env_ = nullptr;
  MDB_txn* txn_ = nullptr;
  MDB_dbi dbi_ = 0;
  bool knows_end_ = false;
  uint64_t end_ = 0;
  std::vector<uint32_t> free_;
};

}  // namespace

Status RebuildIndex(const std::string& data_path, RebuildReport* report) {
  *report = RebuildReport{};
  const std::string found = FindIgnoringCase(data_path);
  if (found.empty()) return Fail(Status::kNotFound, data_path + " not found");
  report->data_path = found;
  const std::string index_name = IndexNameFor(found);
  if (index_name.empty()) return Fail(Status::kBadArgument, found + " is not a data file name");
  const std::string existing_index = FindIgnoringCase(index_name);
  const std::string index_path = existing_index.empty() ? index_name : existing_index;
  report->index_path = index_path;

  Fd data;
  std::string problem;
  data.fd = OpenEngineFile(found, O_RDWR, &problem);
  if (data.fd < 0) return Fail(Status::kIoError, problem);
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kShareLockOffset;
  fl.l_len = 1;
  if (::fcntl(data.fd, F_OFD_SETLK, &fl) != 0)
    return Fail(Status::kInUse, found + " is in use by another program");

  std::string head(16384, '\0');
  const ssize_t got = ::pread(data.fd, head.data(), head.size(), 0);
  if (got < 0) return Fail(Status::kIoError, found + ": " + std::strerror(errno));
  head.resize(static_cast<size_t>(got));
  FileDefinition def;
  std::string why;
  if (!DecodeHeader(head, &def, &why)) return Fail(Status::kDamaged, found + ": damaged header: " + why);
  const uint32_t L = def.record_length;
  const uint32_t control = ControlPosition(L);
  report->record_length = L;
  report->keys = static_cast<int>(def.keys.size());

  struct stat st;
  if (::fstat(data.fd, &st) != 0) return Fail(Status::kIoError, found + ": " + std::strerror(errno));
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > UINT32_MAX) return Fail(Status::kDamaged, found + TooLargeForPositions());
  const uint64_t whole_end = size < control ? control : control + (size - control) / L * L;
  report->torn_tail = size > control && whole_end != size;
  report->torn_bytes = report->torn_tail ? size - whole_end : 0;

  RemoveLeftovers(index_path);
  OldIndex old;
  report->old_index_used = !existing_index.empty() && old.Open(index_path, def);
  std::vector<uint32_t> unfinished;

  std::vector<KeyRows> rows(def.keys.size());
  for (size_t k = 0; k < def.keys.size(); ++k) rows[k].width = def.keys[k].length + 4u;
  std::vector<uint32_t> free_slots;

  // Read the slots in large chunks of whole records.
  const size_t chunk_records = std::max<size_t>(1, (size_t{1} << 20) / L);
  std::vector<char> chunk(chunk_records * L);
  std::string record(L, '\0');
  for (uint64_t at = control; at < whole_end;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), whole_end - at));
    size_t have = 0;
    while (have < want) {
      const ssize_t r = ::pread(data.fd, chunk.data() + have, want - have, static_cast<off_t>(at + have));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Fail(Status::kIoError, found + ": " + std::strerror(errno));
      if (r == 0) break;
      have += static_cast<size_t>(r);
    }
    if (have < want) return Fail(Status::kIoError, found + " shrank during the rebuild");
    for (size_t off = 0; off < want; off += L) {
      const uint32_t pos = static_cast<uint32_t>(at + off);
      const char* rec = chunk.data() + off;
      if (static_cast<unsigned char>(rec[0]) == 0xFF) {
        if (pos != control) free_slots.push_back(pos);
        continue;
      }
      // A control slot that was never written (the file got records
      // before any control record) reads as zeros: there is no record.
      if (pos == control && std::all_of(rec, rec + L, [](char ch) { return ch == 0; })) continue;
      if (old.Unfinished(pos, control)) {
        unfinished.push_back(pos);
        free_slots.push_back(pos);
        continue;
      }
      report->records++;
      record.assign(rec, L);
      for (size_t k = 0; k < def.keys.size(); ++k) {
        if (!KeyApplies(def.keys[k], record)) continue;
        const std::string key = KeyFromRecord(def.keys[k], record);
        KeyRows& kr = rows[k];
        const size_t row = kr.bytes.size() / kr.width;
        kr.bytes.insert(kr.bytes.end(), key.begin(), key.end());
        std::string p;
        fmt::PutPosition(p, pos);
        kr.bytes.insert(kr.bytes.end(), p.begin(), p.end());
        kr.order.push_back(static_cast<uint32_t>(row));
      }
    }
    at += want;
  }

  // Sort each key (the position, last in a row, orders the duplicates) and
  // drop the later duplicates of a key that allows none.
  for (size_t k = 0; k < rows.size(); ++k) {
    KeyRows& kr = rows[k];
    const char* base = kr.bytes.data();
    const size_t w = kr.width;
    auto row = [&](uint32_t i) { return base + size_t{i} * w; };
    const bool sorted = std::is_sorted(kr.order.begin(), kr.order.end(), [&](uint32_t a, uint32_t b) {
      return std::memcmp(row(a), row(b), w) < 0;
    });
    if (!sorted) {
      // Sorted on the rows' first 8 bytes held beside the row number (one
      // integer compare settles most pairs, without touching the rows).
      struct Sortable {
        uint64_t prefix;
        uint32_t row;
      };
      std::vector<Sortable> by(kr.order.size());
      const size_t lead = std::min<size_t>(w, 8);
      for (size_t i = 0; i < by.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(row(kr.order[i]));
        uint64_t prefix = 0;
        for (size_t b = 0; b < 8; ++b) prefix = (prefix << 8) | (b < lead ? p[b] : 0);
        by[i] = {prefix, kr.order[i]};
      }
      std::sort(by.begin(), by.end(), [&](const Sortable& a, const Sortable& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return w > 8 && std::memcmp(row(a.row) + 8, row(b.row) + 8, w - 8) < 0;
      });
      for (size_t i = 0; i < by.size(); ++i) kr.order[i] = by[i].row;
    }
    // A key held once per value (the programs add it only for a value not
    // yet there) keeps one entry per value like a unique key; the others
    // are no damage, so they are not counted.
    const bool first_only = FirstOnly(def.keys[k]);
    if (!def.keys[k].duplicates || first_only) {
      // Of several records with one value, the one the old index names
      // keeps the key (an add that returned); else the lowest position.
      const size_t klen = w - 4;
      size_t out = 0;
      for (size_t i = 0; i < kr.order.size();) {
        size_t j = i + 1;
        while (j < kr.order.size() && std::memcmp(row(kr.order[i]), row(kr.order[j]), klen) == 0) ++j;
        size_t keep = i;
        for (size_t c = i; j - i > 1 && c < j; ++c)
          if (old.Names(static_cast<int>(k + 1), row(kr.order[c]), w)) {
            keep = c;
            break;
          }
        if (!first_only) report->duplicates_dropped += j - i - 1;
        kr.order[out++] = kr.order[keep];
        i = j;
      }
      kr.order.resize(out);
    }
  }

  // The data first: records of calls that never returned are marked
  // deleted, a part record at the end is cut off, and that is on disk
  // before the new index says so.
  const unsigned char mark = 0xFF;
  for (uint32_t pos : unfinished)
    if (::pwrite(data.fd, &mark, 1, pos) != 1) return Fail(Status::kIoError, found + ": " + std::strerror(errno));
  report->unfinished_freed = unfinished.size();
  std::sort(free_slots.begin(), free_slots.end());
  if (report->torn_tail && ::ftruncate(data.fd, static_cast<off_t>(whole_end)) != 0)
    return Fail(Status::kIoError, found + ": " + std::strerror(errno));
  if ((report->torn_tail || !unfinished.empty()) && ::fdatasync(data.fd) != 0)
    return Fail(Status::kIoError, found + ": " + std::strerror(errno));
  old.Close();

  const std::string tmp = index_path + ".rebuild~" + std::to_string(::getpid());
  {
    BulkWriter out;
    int rc = out.Open(tmp);
    const std::string meta = fmt::MetaKey();
    const std::string header = EncodeHeader(def);
    if (rc == 0) rc = out.Put(meta, header);
    if (rc == 0) rc = out.Put(fmt::EndKey(), fmt::EncodeEnd(whole_end));
    std::string key;
    for (size_t k = 0; k < rows.size() && rc == 0; ++k) {
      const KeyRows& kr = rows[k];
      for (uint32_t i : kr.order) {
        key.assign(1, static_cast<char>(k + 1));
        key.append(kr.bytes.data() + size_t{i} * kr.width, kr.width);
        rc = out.Put(key, std::string());
        if (rc != 0) break;
        report->entries++;
      }
    }
    for (uint32_t pos : free_slots) {
      if (rc != 0) break;
      fmt::FreeKey(key, pos);
      rc = out.Put(key, std::string());
      report->free_slots++;
    }
    if (rc == 0) rc = out.Finish();
    if (rc != 0) {
      ::unlink(tmp.c_str());
      ::unlink((tmp + "-lock").c_str());
      return LmdbFailure(rc, "writing " + tmp, tmp);
    }
  }
  ::unlink((tmp + "-lock").c_str());
  // The old lock file describes the old index; openers of the new one make
  // a fresh one. Nobody has the file open: we hold it exclusively.
  ::unlink((index_path + "-lock").c_str());
  if (RenameEngineFile(tmp, index_path, &problem) != 0) {
    ::unlink(tmp.c_str());
    return Fail(Status::kIoError, "renaming " + tmp + ": " + problem);
  }
  const int fd = ::open(index_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    SealIndex(fd);  // synced above: the next open need not read it all
    ::close(fd);
  }
  return Status::kDone;
}

}  // namespace keyfile
