// The external sort: fixed-length records sorted on a contiguous range of
// key bytes with bounded memory. A query run sorts its sort records with it,
// and a view load its fields work file.
//
// Records are put into an in-memory run; a full run is sorted and written to
// a work file of its own (a run file). Reading merges the sorted runs on the
// fly, or sort_finish_to_file merges them all into one work file, which it
// hands over as the sorted file. Runs are merged k ways at a time: when
// kSortMergeFanIn run files of one size have gathered, they become one run
// file, so the records are rewritten only a logarithmic number of times
// however many runs there are.
//
// What a caller may rely on:
// - Records come out in ascending order of their key bytes compared as
//   unsigned values; records with equal keys come out in the order in which
//   they were put, across runs as well.
// - Memory is bounded by the run size, whatever the number of records: the
//   record area holds run-size records, and at most kSortMergeFanIn run files
//   are open (each with one 2048-byte buffer) at any time.
// - Only one sort is open at a time per sort_package.
// - Run files are unique work files in the directory of sort_work_path; they
//   are listed among the run's work files (dos.work_files), so shutdown
//   deletes any that are left. sort_get deletes each as it is used up.
// - A failed spill gives its result and deletes every run file of the sort;
//   the records put so far are lost, the handle stays valid for sort_close.
// - sort_close closes the run files and keeps them on disk; the caller (or
//   shutdown) deletes them.

#ifndef REPORTWRITER_RUN_SORTFILE_H_
#define REPORTWRITER_RUN_SORTFILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reportwriter/foundation/bufferedfile.h"
#include "reportwriter/foundation/dosfile.h"

inline constexpr std::uint16_t kSortTag = 0x5344;
inline constexpr int kDefaultSortRun = 5000;
inline constexpr int kSortBufferBytes = 2048;
inline constexpr int kSortMergeFanIn = 16;
// The work path holds 76 bytes: 75 characters and a NUL.
inline constexpr int kSortWorkPathBytes = 76;
inline constexpr const char* kSortWorkName = "qxsort.1";

// Results.
inline constexpr int kSortEnd = -1;
inline constexpr int kSortReadError = -2;
inline constexpr int kSortWriteError = -3;
inline constexpr int kSortCreateError = -5;
inline constexpr int kSortNoMemory = -10;
inline constexpr int kSortBadHandle = -22;
inline constexpr int kSortNotTaking = -26;

// The screen shown while a run is sorted and spilled.
inline constexpr int kScreenSorting = 84;

// States of a handle.
inline constexpr int kSortTaking = 0;
inline constexpr int kSortFromMemory = 1;
inline constexpr int kSortFromFiles = 2;
inline constexpr int kSortMerging = 3;

struct sort_run_file {
  std::string name;
  int handle = 0;
  int level = 0;            // merged from kSortMergeFanIn^level runs
  std::int64_t records = 0;
};

struct sort_handle {
  std::uint16_t tag = kSortTag;
  int state = kSortTaking;
  // The in-memory run: the record area and the table of slot numbers a
  // heapsort orders; slot i was put i-th in this run.
  std::vector<unsigned char> area;
  std::vector<std::uint32_t> table;
  std::uint32_t filled = 0;   // slots taken
  std::uint32_t cursor = 0;   // the next table entry to return
  std::vector<sort_run_file> runs;  // in the order they were written
  // While returning: a reader per run file and its current record.
  struct source {
    buffered_file reader;
    std::vector<unsigned char> record;
    bool has_record = false;
  };
  std::vector<source> sources;
};

// The package's settings, shared by its one open sort.
struct sort_package {
  dos_file_layer* dos = nullptr;
  std::vector<std::string> arguments;   // the command line (/W or -W)
  bool batch_flag = false;
  bool trace_flag = false;
  // Shows (true) or clears (false) the sorting screen; may be empty.
  std::function<void(bool)> show_progress;

  int run_size = 0;
  int record_length = 0;
  int key_offset = 0;
  int key_length = 0;
  bool progress = false;
  bool exhausted = false;      // sort_exhausted_flag
  std::string sort_work_path;  // the work files' path; the sorted file's name
  std::string problem;         // why the last sort_open gave none
  std::unique_ptr<sort_handle> open;  // the one open sort
};

// Fills sort_work_path from the command line: the rest of the last argument
// that begins "/W" or "-W" (either case), then "qxsort.1". 1, or 0 with
// *problem set when the path would not fit the 76-byte work path (the path
// is then "qxsort.1" alone and must not be used).
int sort_work_file_name(sort_package& pkg, std::string* problem);

// Opens a sort of records of record_length bytes keyed on key_length bytes
// at key_offset, with runs of `run` records (5000 when 0 or less). None
// (null, with pkg.problem set) when the key does not lie in the record, the
// work path is refused, or the run cannot be allocated.
sort_handle* sort_open(sort_package& pkg, int run, int record_length, int key_offset,
                       int key_length, bool show_progress);

// 1; kSortBadHandle; kSortNotTaking after the first sort_get; or the failure
// of a spill (-3 disk full or write error, -5 no run file could be made).
int sort_put(sort_package& pkg, sort_handle* h, const void* record);

// The next record in key order into buffer: the record length; kSortEnd
// after the last one (the handle is then released); kSortReadError when a
// run file cannot be read; kSortBadHandle.
int sort_get(sort_package& pkg, sort_handle* h, void* buffer);

// Spills the last run (an empty one too) and merges every run into one work
// file: its DOS handle, positioned at its start, named by sort_work_path;
// the caller owns it. Or the failure (0 or below) with no work file left;
// kSortBadHandle. The handle is released in every case but kSortBadHandle.
int sort_finish_to_file(sort_package& pkg, sort_handle* h);

// Closes the run files without deleting them and releases the handle. 1, or
// kSortBadHandle for no handle or an invalid one.
int sort_close(sort_package& pkg, sort_handle* h);

#endif  // REPORTWRITER_RUN_SORTFILE_H_
