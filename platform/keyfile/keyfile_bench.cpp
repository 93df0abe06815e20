// The keyed-file engine beside raw LMDB and SQLite, on the same 1,000,000
// records with two keys (a unique 10-byte key and a 6-byte key with
// duplicates), in one run:
//   adds     each record with both keys, one call or transaction each
//            (ours: AddRecord + AddKey; raw LMDB: one transaction with the
//            record and two entries; SQLite: one transaction, three inserts)
//   finds    200,000 finds at or after a random key of key 1
//   scans    a walk of all of key 2 in key order
//   reads    200,000 reads of records at random positions (ours: ReadRecord
//            under its slot guard; raw: a pread of the slot)
//   rebuild  ours: the index rebuilt from the data file; the reference: the
//            same entries extracted from the same data file, sorted, and
//            loaded with MDB_APPEND into a new environment, synced
//   open     the first open of the file in a process: sealed (closed
//            cleanly, meta pages checked) and unsealed (the whole tree read)
// and prints the ratios at the end. The rebuild and the opens are measured
// again on a file of 4,000,000 records.
//
// Durability of what is measured, as it truly is: no engine here makes an
// add durable against a power loss on return. Ours and raw LMDB (MDB_NOSYNC)
// leave each add in the operating system's page cache: it survives the death
// of the process, not a crash of the machine. SQLite in WAL mode with
// synchronous=NORMAL survives the death of the process too; a power loss may
// lose the last transactions (the WAL is synced at checkpoints), never its
// consistency. The rebuilds and the reference load sync what they write.
//
// The record counts can be lowered with KEYFILE_BENCH_RECORDS and
// KEYFILE_BENCH_LARGE for a quick look.
#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/rebuild.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kRecordLength = 64;
constexpr size_t kKey1 = 10, kKey2 = 6;
constexpr int kFinds = 200000;

size_t RecordCount() {
  const char* env = std::getenv("KEYFILE_BENCH_RECORDS");
  return env ? std::strtoul(env, nullptr, 10) : 1000000;
}

struct Data {
  std::string dir;
  std::vector<std::string> records;  // in the order they are added
  std::vector<std::string> targets;  // search keys for the finds
};

Data& D() {
  static Data* d = [] {
    auto* data = new Data;
    const char* base = std::getenv("TMPDIR");
    data->dir = std::string(base ? base : "/tmp") + "/keyfile-bench-XXXXXX";
    if (::mkdtemp(data->dir.data()) == nullptr) std::abort();
    std::mt19937_64 rng(42);
    const size_t n = RecordCount();
    std::vector<uint32_t> ids(n);
    for (size_t i = 0; i < n; ++i) ids[i] = static_cast<uint32_t>(i * 7 + 3);
    std::shuffle(ids.begin(), ids.end(), rng);
    for (size_t i = 0; i < n; ++i) {
      char rec[kRecordLength + 1];
      std::snprintf(rec, sizeof rec, "K%09uG%05u%-48s", ids[i], static_cast<unsigned>(rng() % 1000), "payload");
      data->records.emplace_back(rec, kRecordLength);
    }
    for (int i = 0; i < kFinds; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "K%09u", static_cast<unsigned>(rng() % (n * 7)));
      data->targets.emplace_back(key, kKey1);
    }
    return data;
  }();
  return *d;
}

// Per-item times of each benchmark, for the ratio table.
std::map<std::string, double>& Results() {
  static std::map<std::string, double> r;
  return r;
}

// Keeps the best of the iterations: the short runs (finds, scans) are
// repeated, so that a moment of load on a shared machine does not decide.
void Record(benchmark::State& state, const std::string& name, double seconds, size_t items) {
  state.SetIterationTime(seconds);
  state.SetItemsProcessed(static_cast<int64_t>(items));
  const double ns = seconds * 1e9 / static_cast<double>(items);
  auto [it, fresh] = Results().emplace(name, ns);
  if (!fresh) it->second = std::min(it->second, ns);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", what);
    std::abort();
  }
}

// ---- Ours ------------------------------------------------------------------------

std::string OurPath() { return D().dir + "/BENCH.D01"; }
keyfile::File* g_ours = nullptr;

void OursAdd(benchmark::State& state) {
  for (auto _ : state) {
    keyfile::FileDefinition def;
    def.record_length = kRecordLength;
    def.keys.push_back({kKey1, false, 0, {{1, kKey1}}});
    def.keys.push_back({kKey2, true, 0, {{11, kKey2}}});
    Check(keyfile::Create(OurPath(), def) == keyfile::Status::kDone, "create");
    Check(keyfile::Open(OurPath(), {}, &g_ours) == keyfile::Status::kDone, "open");
    const auto t0 = Clock::now();
    for (const std::string& r : D().records) {
      uint32_t pos = 0;
      keyfile::AddRecord(g_ours, r, 1, std::string_view(r).substr(0, kKey1), &pos);
      keyfile::AddKey(g_ours, {2, r.substr(10, kKey2), pos});
    }
    Record(state, "add/ours", std::chrono::duration<double>(Clock::now() - t0).count(), D().records.size());
  }
}

void OursFind(benchmark::State& state) {
  for (auto _ : state) {
    keyfile::Entry e{1, ""};
    size_t found = 0;
    const auto t0 = Clock::now();
    for (const std::string& t : D().targets) {
      e.key_number = 1;
      e.key = t;
      if (keyfile::FindAtOrAfter(g_ours, &e) != keyfile::Status::kEndOfIndex) ++found;
    }
    Record(state, "find/ours", std::chrono::duration<double>(Clock::now() - t0).count(), D().targets.size());
    benchmark::DoNotOptimize(found);
  }
}

void OursScan(benchmark::State& state) {
  for (auto _ : state) {
    keyfile::Entry e{2, ""};
    size_t n = 0;
    const auto t0 = Clock::now();
    for (keyfile::Status st = keyfile::First(g_ours, &e);
         st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged; st = keyfile::Next(g_ours, &e))
      ++n;
    Record(state, "scan/ours", std::chrono::duration<double>(Clock::now() - t0).count(), n);
    Check(n == D().records.size(), "scan count");
  }
}

void OursRebuild(benchmark::State& state) {
  keyfile::Close(g_ours);
  g_ours = nullptr;
  for (auto _ : state) {
    keyfile::RebuildReport report;
    const auto t0 = Clock::now();
    Check(keyfile::RebuildIndex(OurPath(), &report) == keyfile::Status::kDone, "rebuild");
    Record(state, "rebuild/ours", std::chrono::duration<double>(Clock::now() - t0).count(), report.entries);
  }
}

// ---- Raw LMDB --------------------------------------------------------------------

struct Raw {
  MDB_env* env = nullptr;
  MDB_dbi records = 0, keys = 0;
};
Raw g_raw;

void RawOpen(Raw* raw, const std::string& path) {
  Check(mdb_env_create(&raw->env) == 0, "lmdb env");
  mdb_env_set_mapsize(raw->env, size_t{16} << 30);
  mdb_env_set_maxdbs(raw->env, 4);
  Check(mdb_env_open(raw->env, path.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOTLS, 0664) == 0, "lmdb open");
  MDB_txn* txn = nullptr;
  mdb_txn_begin(raw->env, nullptr, 0, &txn);
  mdb_dbi_open(txn, "records", MDB_CREATE, &raw->records);
  mdb_dbi_open(txn, "keys", MDB_CREATE, &raw->keys);
  mdb_txn_commit(txn);
}

void EntryKey(std::string& out, int key_number, std::string_view key, uint32_t pos) {
  out.assign(1, static_cast<char>(key_number));
  out.append(key);
  const char be[4] = {static_cast<char>(pos >> 24), static_cast<char>(pos >> 16), static_cast<char>(pos >> 8),
                      static_cast<char>(pos)};
  out.append(be, 4);
}

void RawAdd(benchmark::State& state) {
  for (auto _ : state) {
    RawOpen(&g_raw, D().dir + "/raw.mdb");
    std::string k1, k2;
    uint32_t pos = 128;
    const auto t0 = Clock::now();
    for (const std::string& r : D().records) {
      MDB_txn* txn = nullptr;
      mdb_txn_begin(g_raw.env, nullptr, 0, &txn);
      pos += kRecordLength;
      const uint32_t be = __builtin_bswap32(pos);
      MDB_val rk{4, const_cast<uint32_t*>(&be)}, rv{r.size(), const_cast<char*>(r.data())};
      mdb_put(txn, g_raw.records, &rk, &rv, 0);
      EntryKey(k1, 1, std::string_view(r).substr(0, kKey1), pos);
      EntryKey(k2, 2, std::string_view(r).substr(10, kKey2), pos);
      MDB_val empty{0, nullptr}, a{k1.size(), k1.data()}, b{k2.size(), k2.data()};
      mdb_put(txn, g_raw.keys, &a, &empty, 0);
      mdb_put(txn, g_raw.keys, &b, &empty, 0);
      mdb_txn_commit(txn);
    }
    Record(state, "add/lmdb", std::chrono::duration<double>(Clock::now() - t0).count(), D().records.size());
  }
}

void RawFind(benchmark::State& state) {
  for (auto _ : state) {
    MDB_txn* txn = nullptr;
    MDB_cursor* cur = nullptr;
    mdb_txn_begin(g_raw.env, nullptr, MDB_RDONLY, &txn);
    mdb_cursor_open(txn, g_raw.keys, &cur);
    std::string probe, found;
    size_t hits = 0;
    uint32_t pos = 0;
    const auto t0 = Clock::now();
    for (const std::string& t : D().targets) {
      probe.assign(1, '\1');
      probe.append(t);
      MDB_val k{probe.size(), probe.data()}, v;
      // The same work as a find: the key and position found, and whether
      // the key is the one asked for.
      if (mdb_cursor_get(cur, &k, &v, MDB_SET_RANGE) == 0 && static_cast<char*>(k.mv_data)[0] == 1) {
        found.assign(static_cast<char*>(k.mv_data) + 1, kKey1);
        pos = __builtin_bswap32(*reinterpret_cast<const uint32_t*>(static_cast<char*>(k.mv_data) + 1 + kKey1));
        hits += found == t;
      }
    }
    Record(state, "find/lmdb", std::chrono::duration<double>(Clock::now() - t0).count(), D().targets.size());
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(pos);
    mdb_cursor_close(cur);
    mdb_txn_abort(txn);
  }
}

void RawScan(benchmark::State& state) {
  for (auto _ : state) {
    MDB_txn* txn = nullptr;
    MDB_cursor* cur = nullptr;
    mdb_txn_begin(g_raw.env, nullptr, MDB_RDONLY, &txn);
    mdb_cursor_open(txn, g_raw.keys, &cur);
    std::string probe(1, '\2'), found, previous;
    MDB_val k{probe.size(), probe.data()}, v;
    size_t n = 0, changes = 0;
    uint32_t pos = 0;
    const auto t0 = Clock::now();
    // The same work as a Next: the key and position of each entry, and
    // whether the key value changed from the entry before.
    for (int rc = mdb_cursor_get(cur, &k, &v, MDB_SET_RANGE); rc == 0 && static_cast<char*>(k.mv_data)[0] == 2;
         rc = mdb_cursor_get(cur, &k, &v, MDB_NEXT)) {
      found.assign(static_cast<char*>(k.mv_data) + 1, kKey2);
      pos = __builtin_bswap32(*reinterpret_cast<const uint32_t*>(static_cast<char*>(k.mv_data) + 1 + kKey2));
      if (found != previous) {
        ++changes;
        previous = found;
      }
      ++n;
    }
    benchmark::DoNotOptimize(pos);
    benchmark::DoNotOptimize(changes);
    Record(state, "scan/lmdb", std::chrono::duration<double>(Clock::now() - t0).count(), n);
    mdb_cursor_close(cur);
    mdb_txn_abort(txn);
  }
}

// The reference for the rebuild: the entries of the same data file read,
// extracted, sorted and loaded with MDB_APPEND into a new environment in
// one transaction, synced: the plainest way to make the same index.
double ExtractSortAppend(const std::string& data_path) {
  const std::string path = D().dir + "/reference.mdb";
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-lock");
  const auto t0 = Clock::now();
  const int fd = ::open(data_path.c_str(), O_RDONLY);
  Check(fd >= 0, "reference: data file");
  const uint32_t control = ((kRecordLength + 127) / kRecordLength) * kRecordLength;
  std::vector<std::string> entries;
  std::vector<char> chunk(kRecordLength * 16384);
  std::string k;
  for (off_t at = control;;) {
    const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
    if (got <= 0) break;
    for (ssize_t off = 0; off + static_cast<ssize_t>(kRecordLength) <= got; off += kRecordLength) {
      const uint32_t pos = static_cast<uint32_t>(at + off);
      const std::string_view r(chunk.data() + off, kRecordLength);
      if (static_cast<unsigned char>(r[0]) == 0xFF || (pos == control && r[0] == 0)) continue;
      EntryKey(k, 1, r.substr(0, kKey1), pos);
      entries.push_back(k);
      EntryKey(k, 2, r.substr(10, kKey2), pos);
      entries.push_back(k);
    }
    at += got;
  }
  ::close(fd);
  std::sort(entries.begin(), entries.end());
  MDB_env* env = nullptr;
  mdb_env_create(&env);
  mdb_env_set_mapsize(env, size_t{16} << 30);
  mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOTLS, 0664);
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;
  mdb_txn_begin(env, nullptr, 0, &txn);
  mdb_dbi_open(txn, nullptr, 0, &dbi);
  for (const std::string& e : entries) {
    MDB_val key{e.size(), const_cast<char*>(e.data())}, v{0, nullptr};
    Check(mdb_put(txn, dbi, &key, &v, MDB_APPEND) == 0, "reference: append");
  }
  mdb_txn_commit(txn);
  mdb_env_sync(env, 1);
  mdb_env_close(env);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void ReferenceRebuild(benchmark::State& state) {
  for (auto _ : state) Record(state, "rebuild/lmdb", ExtractSortAppend(OurPath()), 2 * D().records.size());
}

// The first open of a file in a process, sealed and unsealed (the seal
// taken off the index by hand), in milliseconds.
std::pair<double, double> OpenTimes(const std::string& data_path, const std::string& index_path) {
  auto once = [&] {
    keyfile::File* f = nullptr;
    const auto t0 = Clock::now();
    Check(keyfile::Open(data_path, {}, &f) == keyfile::Status::kDone, "open");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    keyfile::Close(f);  // the last close seals it again
    return ms;
  };
  once();  // closed by this process: sealed now
  const double sealed = once();
  ::removexattr(index_path.c_str(), "user.hta.index-sealed");
  const double unsealed = once();
  return {sealed, unsealed};
}

std::map<std::string, double>& Opens() {
  static std::map<std::string, double> o;
  return o;
}

void OursOpen(benchmark::State& state) {
  for (auto _ : state) {
    const auto [sealed, unsealed] = OpenTimes(OurPath(), D().dir + "/BENCH.K01");
    Opens()[std::to_string(D().records.size()) + " records, sealed"] = sealed;
    Opens()[std::to_string(D().records.size()) + " records, unsealed"] = unsealed;
    state.SetIterationTime(sealed / 1000);
  }
}

void OursRead(benchmark::State& state) {
  std::mt19937 rng(9);
  const uint32_t control = ((kRecordLength + 127) / kRecordLength) * kRecordLength;
  std::vector<uint32_t> at(kFinds);
  for (uint32_t& p : at) p = control + kRecordLength * (1 + static_cast<uint32_t>(rng() % D().records.size()));
  for (auto _ : state) {
    std::string rec;
    auto t0 = Clock::now();
    for (uint32_t p : at) keyfile::ReadRecord(g_ours, p, &rec);
    Record(state, "read/ours", std::chrono::duration<double>(Clock::now() - t0).count(), at.size());
    const int fd = ::open(OurPath().c_str(), O_RDONLY);
    t0 = Clock::now();
    for (uint32_t p : at) Check(::pread(fd, rec.data(), kRecordLength, p) == kRecordLength, "pread");
    Record(state, "read/lmdb", std::chrono::duration<double>(Clock::now() - t0).count(), at.size());
    ::close(fd);
  }
}

// The rebuild, its reference and the opens on a larger file, whose records
// are written straight into a new data file (the rebuild reads only that).
void Large(benchmark::State& state) {
  const char* env = std::getenv("KEYFILE_BENCH_LARGE");
  const size_t n = env ? std::strtoul(env, nullptr, 10) : 4000000;
  const std::string path = D().dir + "/LARGE.D01";
  for (auto _ : state) {
    keyfile::FileDefinition def;
    def.record_length = kRecordLength;
    def.keys.push_back({kKey1, false, 0, {{1, kKey1}}});
    def.keys.push_back({kKey2, true, 0, {{11, kKey2}}});
    Check(keyfile::Create(path, def) == keyfile::Status::kDone, "create large");
    const int fd = ::open(path.c_str(), O_WRONLY);
    const uint32_t control = ((kRecordLength + 127) / kRecordLength) * kRecordLength;
    std::mt19937_64 rng(4);
    std::string block;
    off_t at = control + kRecordLength;
    for (size_t i = 0; i < n; ++i) {
      char rec[kRecordLength + 1];
      std::snprintf(rec, sizeof rec, "K%09zuG%05u%-48s", (i * 2654435761u) % 4000000007u,
                    static_cast<unsigned>(rng() % 1000), "payload");
      block.append(rec, kRecordLength);
      if (block.size() >= (1u << 20) || i + 1 == n) {
        Check(::pwrite(fd, block.data(), block.size(), at) == static_cast<ssize_t>(block.size()), "write large");
        at += static_cast<off_t>(block.size());
        block.clear();
      }
    }
    ::close(fd);
    keyfile::RebuildReport report;
    Check(keyfile::RebuildIndex(path, &report) == keyfile::Status::kDone, "first rebuild");
    const auto t0 = Clock::now();
    Check(keyfile::RebuildIndex(path, &report) == keyfile::Status::kDone, "rebuild large");
    Results()["rebuild-4M/ours"] = std::chrono::duration<double>(Clock::now() - t0).count() * 1e9 / report.entries;
    Results()["rebuild-4M/lmdb"] = ExtractSortAppend(path) * 1e9 / report.entries;
    const auto [sealed, unsealed] = OpenTimes(path, D().dir + "/LARGE.K01");
    Opens()[std::to_string(n) + " records, sealed"] = sealed;
    Opens()[std::to_string(n) + " records, unsealed"] = unsealed;
    state.SetIterationTime(sealed / 1000);
  }
  std::filesystem::remove(path);
}

// ---- SQLite ---------------------------------------------------------------------------

sqlite3* g_db = nullptr;

void Exec(const char* sql) { Check(sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

sqlite3_stmt* Prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(g_db, sql, -1, &s, nullptr) == SQLITE_OK, sql);
  return s;
}

void SqliteAdd(benchmark::State& state) {
  for (auto _ : state) {
    Check(sqlite3_open((D().dir + "/bench.sqlite").c_str(), &g_db) == SQLITE_OK, "sqlite open");
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("CREATE TABLE records(pos INTEGER PRIMARY KEY, data BLOB)");
    Exec("CREATE TABLE key1(k BLOB, pos INTEGER, PRIMARY KEY(k, pos)) WITHOUT ROWID");
    Exec("CREATE TABLE key2(k BLOB, pos INTEGER, PRIMARY KEY(k, pos)) WITHOUT ROWID");
    sqlite3_stmt* begin = Prepare("BEGIN");
    sqlite3_stmt* commit = Prepare("COMMIT");
    sqlite3_stmt* rec = Prepare("INSERT INTO records VALUES(?, ?)");
    sqlite3_stmt* k1 = Prepare("INSERT INTO key1 VALUES(?, ?)");
    sqlite3_stmt* k2 = Prepare("INSERT INTO key2 VALUES(?, ?)");
    int64_t pos = 128;
    const auto t0 = Clock::now();
    for (const std::string& r : D().records) {
      pos += kRecordLength;
      sqlite3_step(begin);
      sqlite3_reset(begin);
      sqlite3_bind_int64(rec, 1, pos);
      sqlite3_bind_blob(rec, 2, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
      sqlite3_step(rec);
      sqlite3_reset(rec);
      sqlite3_bind_blob(k1, 1, r.data(), kKey1, SQLITE_STATIC);
      sqlite3_bind_int64(k1, 2, pos);
      sqlite3_step(k1);
      sqlite3_reset(k1);
      sqlite3_bind_blob(k2, 1, r.data() + 10, kKey2, SQLITE_STATIC);
      sqlite3_bind_int64(k2, 2, pos);
      sqlite3_step(k2);
      sqlite3_reset(k2);
      sqlite3_step(commit);
      sqlite3_reset(commit);
    }
    Record(state, "add/sqlite", std::chrono::duration<double>(Clock::now() - t0).count(), D().records.size());
    for (sqlite3_stmt* s : {begin, commit, rec, k1, k2}) sqlite3_finalize(s);
  }
}

void SqliteFind(benchmark::State& state) {
  sqlite3_stmt* q = Prepare("SELECT k, pos FROM key1 WHERE k >= ? ORDER BY k, pos LIMIT 1");
  for (auto _ : state) {
    std::string found;
    size_t hits = 0;
    const auto t0 = Clock::now();
    for (const std::string& t : D().targets) {
      sqlite3_bind_blob(q, 1, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      if (sqlite3_step(q) == SQLITE_ROW) {
        found.assign(static_cast<const char*>(sqlite3_column_blob(q, 0)), kKey1);
        hits += found == t && sqlite3_column_int64(q, 1) > 0;
      }
      sqlite3_reset(q);
    }
    Record(state, "find/sqlite", std::chrono::duration<double>(Clock::now() - t0).count(), D().targets.size());
    benchmark::DoNotOptimize(hits);
  }
  sqlite3_finalize(q);
}

void SqliteScan(benchmark::State& state) {
  sqlite3_stmt* q = Prepare("SELECT k, pos FROM key2 ORDER BY k, pos");
  for (auto _ : state) {
    std::string found;
    size_t n = 0;
    const auto t0 = Clock::now();
    std::string previous;
    int64_t pos = 0;
    size_t changes = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      found.assign(static_cast<const char*>(sqlite3_column_blob(q, 0)), kKey2);
      pos = sqlite3_column_int64(q, 1);
      if (found != previous) {
        ++changes;
        previous = found;
      }
      ++n;
    }
    benchmark::DoNotOptimize(pos);
    benchmark::DoNotOptimize(changes);
    sqlite3_reset(q);
    Record(state, "scan/sqlite", std::chrono::duration<double>(Clock::now() - t0).count(), n);
  }
  sqlite3_finalize(q);
}

void PrintRatios() {
  auto& r = Results();
  auto ratio = [&](const std::string& a, const std::string& b) {
    return (r.count(a) && r.count(b) && r[b] > 0) ? r[a] / r[b] : 0.0;
  };
  std::printf("\nkeyed-file engine on %zu records (ns per item; ratios: lower than the target is good)\n",
              D().records.size());
  std::printf("  %-8s %12s %12s %12s   %-22s %-22s\n", "work", "ours", "raw LMDB", "SQLite", "ours/LMDB (target)",
              "SQLite/ours (target)");
  const struct {
    const char* work;
    const char* lmdb_target;
    const char* sqlite_target;
  } rows[] = {{"find", "<= 1.5", ">= 3"}, {"scan", "<= 1.5", ">= 3"}, {"add", "<= 2", "-"},
              {"read", "-", "-"},         {"rebuild", "<= 2", "-"}, {"rebuild-4M", "<= 2", "-"}};
  // rebuild-4M: the larger file (KEYFILE_BENCH_LARGE records).
  for (const auto& row : rows) {
    const std::string w = row.work;
    std::printf("  %-8s %12.1f %12.1f %12.1f   %6.2f (%s)%*s %6.2f (%s)\n", row.work, r["" + w + "/ours"],
                r[w + "/lmdb"], r.count(w + "/sqlite") ? r[w + "/sqlite"] : 0.0, ratio(w + "/ours", w + "/lmdb"),
                row.lmdb_target, 6, "", ratio(w + "/sqlite", w + "/ours"), row.sqlite_target);
  }
  std::printf("  (the raw column of read is a plain pread of the slot; of rebuild, extract + sort + MDB_APPEND)\n");
  for (const auto& [what, ms] : Opens()) std::printf("  first open, %-28s %8.2f ms\n", what.c_str(), ms);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  D();
  auto once = [](benchmark::internal::Benchmark* b) { b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); };
  once(benchmark::RegisterBenchmark("add/ours", OursAdd));
  once(benchmark::RegisterBenchmark("add/lmdb", RawAdd));
  once(benchmark::RegisterBenchmark("add/sqlite", SqliteAdd));
  auto best_of_five = [](benchmark::internal::Benchmark* b) {
    b->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  best_of_five(benchmark::RegisterBenchmark("find/ours", OursFind));
  best_of_five(benchmark::RegisterBenchmark("find/lmdb", RawFind));
  best_of_five(benchmark::RegisterBenchmark("find/sqlite", SqliteFind));
  best_of_five(benchmark::RegisterBenchmark("scan/ours", OursScan));
  best_of_five(benchmark::RegisterBenchmark("scan/lmdb", RawScan));
  best_of_five(benchmark::RegisterBenchmark("scan/sqlite", SqliteScan));
  once(benchmark::RegisterBenchmark("read/ours", OursRead));
  once(benchmark::RegisterBenchmark("rebuild/ours", OursRebuild));
  once(benchmark::RegisterBenchmark("rebuild/lmdb", ReferenceRebuild));
  once(benchmark::RegisterBenchmark("open/ours", OursOpen));
  once(benchmark::RegisterBenchmark("large/4M", Large));
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios();
  if (g_db) sqlite3_close(g_db);
  if (g_raw.env) mdb_env_close(g_raw.env);
  std::filesystem::remove_all(D().dir);
  benchmark::Shutdown();
  return 0;
}
