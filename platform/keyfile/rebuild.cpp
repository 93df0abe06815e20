#include "platform/keyfile/rebuild.h"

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

Status LmdbFailure(int rc, const std::string& what) {
  const Status s = (rc == MDB_MAP_FULL || rc == ENOSPC || rc == EDQUOT || rc == EFBIG) ? Status::kDiskFull : Status::kIoError;
  return Fail(s, what + ": " + mdb_strerror(rc));
}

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
    if (!sorted)
      std::sort(kr.order.begin(), kr.order.end(),
                [&](uint32_t a, uint32_t b) { return std::memcmp(row(a), row(b), w) < 0; });
    if (!def.keys[k].duplicates) {
      const size_t klen = w - 4;
      auto last = std::unique(kr.order.begin(), kr.order.end(),
                              [&](uint32_t a, uint32_t b) { return std::memcmp(row(a), row(b), klen) == 0; });
      report->duplicates_dropped += static_cast<uint64_t>(kr.order.end() - last);
      kr.order.erase(last, kr.order.end());
    }
  }

  const std::string tmp = index_path + ".rebuild~" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  ::unlink((tmp + "-lock").c_str());
  {
    BulkWriter out;
    int rc = out.Open(tmp);
    const std::string meta = fmt::MetaKey();
    const std::string header = EncodeHeader(def);
    if (rc == 0) rc = out.Put(meta, header);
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
      return LmdbFailure(rc, "writing " + tmp);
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
  return Status::kDone;
}

}  // namespace keyfile
