/*
 * Sorts fixed-length records by a byte key, holding one run in memory and spilling full runs to
 * work files that are merged. A sort is opened, takes records through sort_put, and then either
 * hands them back one by one through sort_get or leaves one sorted file through
 * sort_finish_to_file. The package owns the one open handle and the record layout that every step
 * reads. Records with equal keys come out in the order of putting, which rests on slot numbers
 * within a run and on the run list staying in that order.
 */
#include "reportwriter/run/sortfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "reportwriter/foundation/filename.h"

namespace {

bool Valid(const sort_package& pkg, const sort_handle* h) {
  // The pointer is compared with the package's own handle before its tag is read, so a pointer
  // left from a closed sort is not followed.
  return h != nullptr && pkg.open && pkg.open.get() == h && h->tag == kSortTag;
}

const unsigned char* Slot(const sort_package& pkg, const sort_handle& h, std::uint32_t slot) {
  // Both factors are widened first, so the product is not cut to 32 bits.
  return h.area.data() + static_cast<size_t>(slot) * static_cast<size_t>(pkg.record_length);
}

int CompareKeys(const sort_package& pkg, const unsigned char* a, const unsigned char* b) {
  // Bytes compare as unsigned values with no regard to case: "Z" (0x5A) sorts before "a" (0x61).
  // sort_open has checked that the key lies in the record.
  return std::memcmp(a + pkg.key_offset, b + pkg.key_offset, static_cast<size_t>(pkg.key_length));
}

// The order of the heapsort: key bytes, then the slot, which is the order
// of putting within the run, so that equal keys keep it.
bool Before(const sort_package& pkg, const sort_handle& h, std::uint32_t a, std::uint32_t b) {
  const int c = CompareKeys(pkg, Slot(pkg, h, a), Slot(pkg, h, b));
  return c != 0 ? c < 0 : a < b;
}

// Restores the heap below root among the first n entries, with the largest on top. Only slot
// numbers move; the records stay where they were put. With n = 4, root 1 has the single child 3,
// as 4 is outside.
void Sift(const sort_package& pkg, sort_handle& h, std::uint32_t* t, size_t root, size_t n) {
  for (;;) {
    size_t child = 2 * root + 1;
    if (child >= n) return;
    // The right child when it is not smaller than the left.
    if (child + 1 < n && !Before(pkg, h, t[child + 1], t[child])) ++child;
    if (!Before(pkg, h, t[root], t[child])) return;
    std::swap(t[root], t[child]);
    root = child;
  }
}

void Heapsort(const sort_package& pkg, sort_handle& h) {
  std::uint32_t* t = h.table.data();
  const size_t n = h.filled;
  // This also protects the second loop: with no records, n - 1 would wrap round to a huge index.
  if (n < 2) return;
  // Counts an unsigned index down through 0: for n = 5 the roots are 1 and 0, and the leaves need
  // no sifting.
  for (size_t i = n / 2; i-- > 0;) Sift(pkg, h, t, i, n);
  for (size_t end = n - 1; end > 0; --end) {
    std::swap(t[0], t[end]);
    Sift(pkg, h, t, 0, end);
  }
}

void ResetRun(sort_handle& h) {
  h.filled = 0;
  h.cursor = 0;
  // The slots must be back in rising order before the next run. sort_put fills table[filled], and
  // Before takes a lower slot as put earlier, so a leftover permutation would mix up equal keys.
  for (std::uint32_t i = 0; i < h.table.size(); ++i) h.table[i] = i;
}

void CloseRun(dos_file_layer& dos, sort_run_file& run) {
  if (run.handle > 0) file_close(dos, run.handle);
  // A handle of 0 means closed, so closing the run again does nothing.
  run.handle = 0;
}

// Deletes a work file of this sort and forgets it among the run's work
// files.
void DeleteRun(dos_file_layer& dos, sort_run_file& run) {
  CloseRun(dos, run);
  // An empty name marks a run already deleted. sort_get deletes a used-up run at once and still
  // goes over the whole list at the end.
  if (run.name.empty()) return;
  file_delete(dos, run.name);
  auto it = std::find(dos.work_files.begin(), dos.work_files.end(), run.name);
  if (it != dos.work_files.end()) dos.work_files.erase(it);
  run.name.clear();
}

void CloseSources(sort_package& pkg, sort_handle& h) {
  for (auto& s : h.sources) {
    // OpenSources may stop halfway, leaving sources whose reader was not opened and has no buffer.
    if (s.reader.buffer) buffered_read_close(*pkg.dos, s.reader);
  }
  h.sources.clear();
}

void DeleteAllRuns(sort_package& pkg, sort_handle& h) {
  // The readers work on the runs' handles, so they go before the files are closed and deleted.
  CloseSources(pkg, h);
  for (sort_run_file& run : h.runs) DeleteRun(*pkg.dos, run);
  h.runs.clear();
}

// A new run file in the directory of the work path.
int CreateRun(sort_package& pkg, sort_run_file* run) {
  run->name = pkg.sort_work_path;
  run->handle = create_unique_file(*pkg.dos, run->name);
  if (run->handle <= 0) {
    // A failed create is stored as 0, the value CloseRun takes as not open.
    run->handle = 0;
    return kSortCreateError;
  }
  return 1;
}

// Opens a reader on each run of [first, last) from its start and reads its
// first record. 1, or kSortReadError.
int OpenSources(sort_package& pkg, sort_handle& h, size_t first, size_t last) {
  const size_t L = static_cast<size_t>(pkg.record_length);
  h.sources.clear();
  h.sources.resize(last - first);
  for (size_t i = first; i < last; ++i) {
    sort_handle::source& s = h.sources[i - first];
    // The run is read through the handle that wrote it, which still stands at the end of the data.
    if (file_seek(*pkg.dos, h.runs[i].handle, 0, 0) != 0) return kSortReadError;
    if (buffered_open(s.reader, h.runs[i].handle, kSortBufferBytes) != 1) return kSortNoMemory;
    s.record.resize(L);
    const int n = buffered_read(*pkg.dos, s.reader, s.record.data(), static_cast<int>(L));
    // Reading 0 bytes is no failure: an empty run counts as used up from the start. With 100-byte
    // records, a count of 40 is a cut-off record and an error.
    if (n != 0 && n != static_cast<int>(L)) return kSortReadError;
    s.has_record = n == static_cast<int>(L);
  }
  return 1;
}

// The next record of a source. 1, or kSortReadError for a piece of a
// record or a failed read.
int Advance(sort_package& pkg, sort_handle::source& s) {
  const int L = pkg.record_length;
  const int n = buffered_read(*pkg.dos, s.reader, s.record.data(), L);
  if (n != 0 && n != L) return kSortReadError;
  s.has_record = n == L;
  return 1;
}

// The source with the smallest key, earlier runs first on equal keys; -1
// when every source is used up.
int SmallestSource(const sort_package& pkg, const sort_handle& h) {
  int best = -1;
  for (size_t i = 0; i < h.sources.size(); ++i) {
    if (!h.sources[i].has_record) continue;
    // Strictly smaller, so on a tie the lower index stays. That keeps equal keys in order, because
    // the sources follow the run list.
    if (best < 0 || CompareKeys(pkg, h.sources[i].record.data(),
                                h.sources[static_cast<size_t>(best)].record.data()) < 0) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Merges the runs [first, last) into one new run file that takes their
// place. 1, or the failure (the runs are then all deleted by the caller).
int MergeRuns(sort_package& pkg, sort_handle& h, size_t first, size_t last) {
  dos_file_layer& dos = *pkg.dos;
  int result = OpenSources(pkg, h, first, last);
  if (result != 1) return result;
  sort_run_file merged;
  merged.level = h.runs[first].level + 1;
  result = CreateRun(pkg, &merged);
  if (result != 1) return result;
  // The list gets a copy; the local one goes on counting records and takes the final place below.
  h.runs.push_back(merged);  // deleted with the others on a failure
  buffered_file out;
  if (buffered_write_open(out, merged.handle, kSortBufferBytes) != 1) return kSortNoMemory;
  for (int s = SmallestSource(pkg, h); s >= 0; s = SmallestSource(pkg, h)) {
    sort_handle::source& from = h.sources[static_cast<size_t>(s)];
    if (buffered_write(dos, out, from.record.data(), pkg.record_length) != pkg.record_length) {
      return kSortWriteError;
    }
    merged.records++;
    if ((result = Advance(pkg, from)) != 1) {
      buffered_write_close(dos, out);
      return result;
    }
  }
  if (buffered_write_close(dos, out) != 1) return kSortWriteError;
  // The readers must be closed before DeleteRun closes the handles beneath them.
  CloseSources(pkg, h);
  // Drops the temporary copy at the end of the list without deleting its file, so that the indices
  // from first to last cover just the merged inputs.
  h.runs.pop_back();
  for (size_t i = first; i < last; ++i) DeleteRun(dos, h.runs[i]);
  h.runs.erase(h.runs.begin() + static_cast<long>(first), h.runs.begin() + static_cast<long>(last));
  // The new run takes the position of its inputs. With runs A B C D merged from index 2, the list
  // becomes A B M, still in order of putting.
  h.runs.insert(h.runs.begin() + static_cast<long>(first), merged);
  return 1;
}

// Merges tail runs of one level while kSortMergeFanIn of them have gathered.
int MergeFullLevels(sort_package& pkg, sort_handle& h) {
  // Works like a carry in counting: a full group of level 0 becomes one run of level 1, which may
  // complete a group of level 1, so the check starts over. This holds down the number of run files
  // open at once.
  for (;;) {
    const size_t n = h.runs.size();
    if (n < static_cast<size_t>(kSortMergeFanIn)) return 1;
    const size_t first = n - kSortMergeFanIn;
    const int level = h.runs[n - 1].level;
    for (size_t i = first; i < n; ++i) {
      if (h.runs[i].level != level) return 1;
    }
    const int result = MergeRuns(pkg, h, first, n);
    if (result != 1) return result;
  }
}

// Merges tail runs until at most `most` are left.
int MergeDownTo(sort_package& pkg, sort_handle& h, size_t most) {
  while (h.runs.size() > most) {
    const size_t n = h.runs.size();
    // Merging g runs lowers the count by g - 1, hence the extra 1: from 9 runs down to 7 takes a
    // group of 3, if the fan-in allows it. The limit must be at least 1; with 0 and one run left,
    // the group would be larger than the list.
    const size_t group = std::min<size_t>(kSortMergeFanIn, n - most + 1);
    const int result = MergeRuns(pkg, h, n - group, n);
    if (result != 1) return result;
  }
  return 1;
}

// Sorts the run in memory and writes it to a run file of its own.
int Spill(sort_package& pkg, sort_handle& h) {
  dos_file_layer& dos = *pkg.dos;
  // A batch run shows progress only when tracing. The result is kept so that the closing call
  // below matches the opening one.
  const bool shown = pkg.progress && (!pkg.batch_flag || pkg.trace_flag) && pkg.show_progress;
  if (shown) pkg.show_progress(true);
  Heapsort(pkg, h);
  sort_run_file run;
  int result = CreateRun(pkg, &run);
  if (result == 1) {
    // Listed before anything is written, so that DeleteAllRuns also finds it after a failure.
    h.runs.push_back(run);
    buffered_file out;
    if (buffered_write_open(out, run.handle, kSortBufferBytes) != 1) {
      result = kSortNoMemory;
    } else {
      for (std::uint32_t i = 0; i < h.filled && result == 1; ++i) {
        if (buffered_write(dos, out, Slot(pkg, h, h.table[i]), pkg.record_length) !=
            pkg.record_length) {
          result = kSortWriteError;
        }
      }
      if (buffered_write_close(dos, out) != 1) result = kSortWriteError;
    }
    if (result == 1) {
      h.runs.back().records = h.filled;
      result = MergeFullLevels(pkg, h);
    }
  }
  // A failure drops the earlier runs too, and the reset below empties memory, so this sort can no
  // longer give a full result.
  if (result != 1) DeleteAllRuns(pkg, h);
  ResetRun(h);
  if (shown) pkg.show_progress(false);
  return result;
}

// Closes the run files but does not delete them; a caller that wants them gone does that first.
// The reset destroys the handle, so h must not be used afterwards.
void Release(sort_package& pkg, sort_handle& h) {
  CloseSources(pkg, h);
  for (sort_run_file& run : h.runs) CloseRun(*pkg.dos, run);
  h.tag = 0;
  pkg.open.reset();
}

// Gets the merge started at the first sort_get.
int StartReturning(sort_package& pkg, sort_handle& h) {
  // The last run is sorted in memory and not spilled; sort_get merges it with the files as the
  // latest records.
  Heapsort(pkg, h);
  h.cursor = 0;
  if (h.runs.empty()) {
    h.state = kSortFromMemory;
    return 1;
  }
  // One below the fan-in, because the run in memory takes part in the merge as well.
  int result = MergeDownTo(pkg, h, kSortMergeFanIn - 1);
  if (result == 1) result = OpenSources(pkg, h, 0, h.runs.size());
  if (result != 1) return result;
  h.state = kSortMerging;
  return 1;
}

}  // namespace

int sort_work_file_name(sort_package& pkg, std::string* problem) {
  std::string directory;
  for (const std::string& arg : pkg.arguments) {
    if (arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] == 'W' || arg[1] == 'w')) {
      // The loop goes on, so the last such argument wins. The directory is joined to the file name
      // as it stands and must bring its own separator: "/WD:\TMP\" gives "D:\TMP\" before the
      // name.
      directory = arg.substr(2);
    }
  }
  const std::string path = directory + kSortWorkName;
  // A path of exactly kSortWorkPathBytes is already too long, one byte being kept back, as the
  // limit in the message shows. The bare work name is then left in the package.
  if (path.size() >= static_cast<size_t>(kSortWorkPathBytes)) {
    *problem = "The sort work path \"" + directory + "\" is too long: at most " +
               std::to_string(kSortWorkPathBytes - 1 - std::string(kSortWorkName).size()) +
               " characters.";
    pkg.sort_work_path = kSortWorkName;
    return 0;
  }
  pkg.sort_work_path = path;
  return 1;
}

sort_handle* sort_open(sort_package& pkg, int run, int record_length, int key_offset,
                       int key_length, bool show_progress) {
  pkg.problem.clear();
  // A package holds one sort at a time; opening another ends the first and makes its handle
  // invalid.
  if (pkg.open) Release(pkg, *pkg.open);
  if (record_length <= 0 || key_offset < 0 || key_length <= 0 ||
      key_offset + key_length > record_length) {
    pkg.problem = "The sort key does not lie in the record.";
    return nullptr;
  }
  if (sort_work_file_name(pkg, &pkg.problem) != 1) return nullptr;
  pkg.run_size = run > 0 ? run : kDefaultSortRun;
  pkg.record_length = record_length;
  pkg.key_offset = key_offset;
  pkg.key_length = key_length;
  pkg.progress = show_progress;
  pkg.exhausted = false;
  try {
    auto h = std::make_unique<sort_handle>();
    // The whole run is allocated here: 1000 records of 80 bytes take 80,000 bytes. The handle
    // reaches the package after all allocations, so a failure leaves no sort open.
    h->area.resize(static_cast<size_t>(pkg.run_size) * static_cast<size_t>(record_length));
    h->table.resize(static_cast<size_t>(pkg.run_size));
    ResetRun(*h);
    pkg.open = std::move(h);
  } catch (const std::bad_alloc&) {
    pkg.problem = "No memory for a sort run.";
    return nullptr;
  }
  return pkg.open.get();
}

int sort_put(sort_package& pkg, sort_handle* h, const void* record) {
  if (!Valid(pkg, h)) return kSortBadHandle;
  if (h->state != kSortTaking) return kSortNotTaking;
  // A full run is spilled when the next record arrives, not when it fills. A sort of exactly
  // run_size records read back through sort_get thus needs no run file.
  if (h->filled == h->table.size()) {
    const int result = Spill(pkg, *h);
    if (result <= 0) return result;
  }
  std::memcpy(h->area.data() + static_cast<size_t>(h->table[h->filled]) *
                                   static_cast<size_t>(pkg.record_length),
              record, static_cast<size_t>(pkg.record_length));
  h->filled++;
  return 1;
}

int sort_get(sort_package& pkg, sort_handle* h, void* buffer) {
  if (!Valid(pkg, h)) return kSortBadHandle;
  if (h->state == kSortTaking) {
    const int result = StartReturning(pkg, *h);
    if (result != 1) return result;
  }
  const int L = pkg.record_length;
  const bool memory_left = h->cursor < h->filled;
  const int s = SmallestSource(pkg, *h);
  if (!memory_left && s < 0) {
    // At the end the handle is destroyed, so another call with it gives kSortBadHandle; the flag
    // in the package still tells that the records ran out.
    pkg.exhausted = true;
    for (sort_run_file& run : h->runs) DeleteRun(*pkg.dos, run);
    h->runs.clear();
    Release(pkg, *h);
    return kSortEnd;
  }
  // On equal keys the run files go first: they hold the records put
  // earlier.
  const unsigned char* memory = memory_left ? Slot(pkg, *h, h->table[h->cursor]) : nullptr;
  if (s >= 0 && (memory == nullptr ||
                 CompareKeys(pkg, h->sources[static_cast<size_t>(s)].record.data(), memory) <= 0)) {
    sort_handle::source& from = h->sources[static_cast<size_t>(s)];
    std::memcpy(buffer, from.record.data(), static_cast<size_t>(L));
    const int result = Advance(pkg, from);
    if (result != 1) return result;
    if (!from.has_record) {
      // A used-up run file is closed and deleted at once.
      buffered_read_close(*pkg.dos, from.reader);
      // The run is emptied but stays in the list, because source s and run s share an index and
      // erasing it would shift the later ones.
      DeleteRun(*pkg.dos, h->runs[static_cast<size_t>(s)]);
    }
  } else {
    std::memcpy(buffer, memory, static_cast<size_t>(L));
    h->cursor++;
  }
  const bool files_left = SmallestSource(pkg, *h) >= 0;
  const bool more_memory = h->cursor < h->filled;
  // The next record is chosen from the sources and the cursor, not from this state. What matters
  // to later calls is that it is no longer kSortTaking, so the merge is not started twice and
  // sort_put refuses more records.
  h->state = files_left ? (more_memory ? kSortMerging : kSortFromFiles) : kSortFromMemory;
  return L;
}

int sort_finish_to_file(sort_package& pkg, sort_handle* h) {
  if (!Valid(pkg, h)) return kSortBadHandle;
  int result = 1;
  if (h->state == kSortTaking) {
    // Spills even when nothing was put, so an empty sort yields an empty file and the list has a
    // front element below.
    result = Spill(pkg, *h);
    if (result == 1) result = MergeDownTo(pkg, *h, 1);
  } else {
    result = kSortNotTaking;
  }
  if (result != 1) {
    DeleteAllRuns(pkg, *h);
    Release(pkg, *h);
    // A positive return means a file handle, so a failure is reported as 0 or below.
    return result > 0 ? 0 : result;
  }
  sort_run_file sorted = h->runs.front();
  // The list is emptied first, because Release closes every run in it and would close the handle
  // being returned.
  h->runs.clear();
  Release(pkg, *h);
  // The sorted file outlives the sort: it goes to disk before it is handed
  // over.
  file_commit(*pkg.dos, &sorted.handle);
  file_seek(*pkg.dos, sorted.handle, 0, 0);
  // The caller learns the file's name from here; the next sort_open sets the path anew.
  pkg.sort_work_path = sorted.name;
  return sorted.handle;
}

int sort_close(sort_package& pkg, sort_handle* h) {
  if (!Valid(pkg, h)) return kSortBadHandle;
  // Ends the sort at whatever stage it is; a second close with the same handle gives
  // kSortBadHandle.
  Release(pkg, *h);
  return 1;
}
