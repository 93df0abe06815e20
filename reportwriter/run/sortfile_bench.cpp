// The external sort beside two references, on the same records (the view
// load's shape: 38 bytes with a 34-byte key, many equal keys), in one run:
//   ours         sort_put of every record, sort_finish_to_file, the sorted
//                file read back
//   single-file  the same runs, each spill merged into one work file that is
//                rewritten at every spill (the old design this sort replaces)
//   in-memory    std::stable_sort of all records at once (no bound on memory)
// Runs of 5000 records. SORT_BENCH_RECORDS lowers the record count.
#include <benchmark/benchmark.h>
#include <stdlib.h>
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

#include "reportwriter/foundation/bufferedfile.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/run/sortfile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLength = 38;
// The key covers the 20-byte name and the 14 digits after it; the last four digits of a record lie
// outside it and cannot affect the order.
constexpr int kKey = 34;
constexpr int kRun = 5000;

size_t RecordCount() {
  const char* env = std::getenv("SORT_BENCH_RECORDS");
  return env ? std::strtoul(env, nullptr, 10) : 500000;
}

// What the three benchmarks share: one temporary directory, one file layer and one set of records.
// The benchmarks leave the records unchanged, so each sorts the same input order.
struct Data {
  std::string dir;
  std::vector<std::string> records;
  dos_file_layer dos;
};

// Builds the data at the first call and returns the same object afterwards. main calls it before
// any benchmark runs, which keeps the setup out of the measured times.
Data& D() {
  static Data* d = [] {
    auto* data = new Data;
    const char* base = std::getenv("TMPDIR");
    data->dir = std::string(base ? base : "/tmp") + "/sort-bench-XXXXXX";
    // mkdtemp replaces the X characters in place, so from here on dir holds the real name.
    if (::mkdtemp(data->dir.data()) == nullptr) std::abort();
    std::filesystem::create_directories(data->dir + "/c/HTA");
    dos::DosSettings settings;
    settings.system_dir = data->dir + "/c/HTA";
    settings.data_dir = data->dir + "/c";
    settings.program_dir = data->dir + "/c/HTA";
    std::string error;
    if (!dos_files_init(data->dos, settings, &error)) {
      std::fprintf(stderr, "benchmark setup failed: %s\n", error.c_str());
      std::abort();
    }
    // A fixed seed gives the same keys at every start, so results can be compared between runs.
    std::mt19937 rng(7);
    for (size_t i = 0; i < RecordCount(); ++i) {
      char rec[kLength + 1];
      // 20 + 14 + 4 characters make 38, and the NUL fills the 39th byte of rec. With 20000
      // possible keys, 500000 records give about 25 records per key.
      std::snprintf(rec, sizeof rec, "%-20s%014u%04u", "FIELD", static_cast<unsigned>(rng() % 20000),
                    static_cast<unsigned>(i % 10000));
      data->records.emplace_back(rec, kLength);
    }
    return data;
  }();
  return *d;
}

std::map<std::string, double>& Results() {
  static std::map<std::string, double> r;
  return r;
}

// Passes on the time since t0 as the iteration's manual time and keeps it as nanoseconds per
// record for main's summary: 2 seconds over 500000 records are 4000 ns.
void Record(benchmark::State& state, const std::string& name, Clock::time_point t0) {
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  state.SetIterationTime(seconds);
  state.SetItemsProcessed(static_cast<int64_t>(D().records.size()));
  Results()[name] = seconds * 1e9 / static_cast<double>(D().records.size());
}

bool KeyLess(const std::string& a, const std::string& b) {
  return std::memcmp(a.data(), b.data(), kKey) < 0;
}

// Reads a sorted file back and checks its order; the record count.
size_t ReadBack(dos_file_layer& dos, int handle) {
  // Reading starts at the handle's current position, so the caller must have it at the start of
  // the file. A read shorter than a record ends the loop, and the caller closes the handle
  // afterwards.
  buffered_file in;
  buffered_open(in, handle, kSortBufferBytes);
  std::string prev(kLength, '\0'), rec(kLength, '\0');
  size_t n = 0;
  while (buffered_read(dos, in, rec.data(), kLength) == kLength) {
    // Equal neighbours pass; only a key below its predecessor aborts. The first record has no
    // predecessor to compare with.
    if (n > 0 && KeyLess(rec, prev)) std::abort();
    prev.swap(rec);
    ++n;
  }
  buffered_read_close(dos, in);
  return n;
}

void Ours(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    sort_package pkg;
    pkg.dos = &D().dos;
    sort_handle* h = sort_open(pkg, kRun, kLength, 0, kKey, false);
    for (const std::string& r : D().records) sort_put(pkg, h, r.data());
    const int file = sort_finish_to_file(pkg, h);
    // The order check cannot notice lost records, so the count is compared too.
    if (ReadBack(D().dos, file) != D().records.size()) std::abort();
    file_close(D().dos, file);
    file_delete(D().dos, pkg.sort_work_path);
    Record(state, "ours", t0);
  }
}

// Every spill merges the sorted run with the one work file into a new file.
void SingleFile(benchmark::State& state) {
  dos_file_layer& dos = D().dos;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::string work;
    int work_handle = 0;
    // Pointers into the shared records, so that a run costs no copying of record bytes.
    std::vector<const std::string*> run;
    const auto spill = [&] {
      std::stable_sort(run.begin(), run.end(), [](auto* a, auto* b) { return KeyLess(*a, *b); });
      std::string name = "qxsort.1";
      const int out_handle = create_unique_file(dos, name);
      buffered_file out;
      buffered_write_open(out, out_handle, kSortBufferBytes);
      size_t i = 0;
      // The first spill has no earlier file to merge; its run is written by the loop after this
      // block.
      if (work_handle > 0) {
        file_seek(dos, work_handle, 0, 0);
        buffered_file in;
        buffered_open(in, work_handle, kSortBufferBytes);
        std::string rec(kLength, '\0');
        bool have = buffered_read(dos, in, rec.data(), kLength) == kLength;
        while (have || i < run.size()) {
          // On equal keys the record from the file goes first, because it was put before
          // everything in the current run. Testing KeyLess(rec, *run[i]) instead would let the
          // later record overtake it.
          if (have && (i == run.size() || !KeyLess(*run[i], rec))) {
            buffered_write(dos, out, rec.data(), kLength);
            have = buffered_read(dos, in, rec.data(), kLength) == kLength;
          } else {
            buffered_write(dos, out, run[i++]->data(), kLength);
          }
        }
        buffered_read_close(dos, in);
        file_close(dos, work_handle);
        file_delete(dos, work);
      }
      for (; i < run.size(); ++i) buffered_write(dos, out, run[i]->data(), kLength);
      buffered_write_close(dos, out);
      work = name;
      work_handle = out_handle;
      run.clear();
    };
    for (const std::string& r : D().records) {
      // Spilling before the push leaves the last run for the final spill: 500000 records give 99
      // spills here and one below, and those 100 spills write 5000 * (1 + ... + 100) = 25,250,000
      // records.
      if (run.size() == static_cast<size_t>(kRun)) spill();
      run.push_back(&r);
    }
    spill();
    // Writing left the handle at the end of the file, and ReadBack reads from where it stands.
    file_seek(dos, work_handle, 0, 0);
    if (ReadBack(dos, work_handle) != D().records.size()) std::abort();
    file_close(dos, work_handle);
    file_delete(dos, work);
    Record(state, "single-file", t0);
  }
}

void InMemory(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Sorting a copy keeps the shared records in put order; the copy is part of the measured time.
    std::vector<std::string> all = D().records;
    std::stable_sort(all.begin(), all.end(), KeyLess);
    benchmark::DoNotOptimize(all.data());
    Record(state, "in-memory", t0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  D();
  auto once = [](benchmark::internal::Benchmark* b) {
    // One iteration each, timed by the value Record sets rather than by the library's own clock.
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  once(benchmark::RegisterBenchmark("sort/ours", Ours));
  once(benchmark::RegisterBenchmark("sort/single-file", SingleFile));
  once(benchmark::RegisterBenchmark("sort/in-memory", InMemory));
  benchmark::RunSpecifiedBenchmarks();
  auto& r = Results();
  std::printf("\nExternal sort of %zu records of %d bytes, runs of %d (ns per record):\n",
              D().records.size(), kLength, kRun);
  std::printf("  ours %.1f   single-file %.1f   in-memory %.1f\n", r["ours"], r["single-file"],
              r["in-memory"]);
  // The first ratio is above 1 when ours is faster: 2000 ns against 400 ns prints 5.00.
  std::printf("  single-file / ours: %.2f (ours should be faster)   ours / in-memory: %.2f\n",
              r["single-file"] / r["ours"], r["ours"] / r["in-memory"]);
  std::filesystem::remove_all(D().dir);
  benchmark::Shutdown();
  return 0;
}
