// REBUILD.EXE: rebuilds the index file of every keyed data file that matches
// the names given on the command line.
//
//   REBUILD.EXE <data file or pattern> ...
//
// A pattern may use "*" and "?" in its file name ("/data/ap/AP01*.D03"), as
// the utilities pass "AP" + generation + "*.D" + company; names match
// without regard to letter case. Each file's index is rebuilt from its
// records and the key definitions in its header, written beside the old
// index and renamed into place. One line per file tells what was done.
//
// Exit status: 0 when every file was rebuilt; 1 for a bad command line; 2
// when a file could not be rebuilt (damaged header, in use, no such file,
// no space), with the reason on standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/keyfile/names.h"
#include "platform/keyfile/rebuild.h"

namespace {

int RebuildOne(const std::string& path) {
  keyfile::RebuildReport r;
  const keyfile::Status st = keyfile::RebuildIndex(path, &r);
  if (st != keyfile::Status::kDone) {
    std::fprintf(stderr, "REBUILD: %s: not rebuilt: %s\n", path.c_str(), keyfile::LastErrorDetail().c_str());
    return 2;
  }
  std::printf("REBUILD: %s: %llu records of %u bytes (control record included), %d keys, "
              "%llu key entries, %llu free slots\n",
              r.data_path.c_str(), static_cast<unsigned long long>(r.records), r.record_length, r.keys,
              static_cast<unsigned long long>(r.entries), static_cast<unsigned long long>(r.free_slots));
  if (r.duplicates_dropped)
    std::printf("REBUILD: %s: %llu entries left out: their key allows no duplicates (%s)\n", r.data_path.c_str(),
                static_cast<unsigned long long>(r.duplicates_dropped),
                r.old_index_used ? "the record the old index named keeps the key, else the first one"
                                 : "the old index was unreadable: the first record keeps the key");
  if (r.unfinished_freed)
    std::printf("REBUILD: %s: %llu records written by adds that never finished were deleted and their slots freed\n",
                r.data_path.c_str(), static_cast<unsigned long long>(r.unfinished_freed));
  if (r.torn_tail)
    std::printf("REBUILD: %s: the file ended inside a record; the part record at the end (%llu bytes) was dropped\n",
                r.data_path.c_str(), static_cast<unsigned long long>(r.torn_bytes));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: REBUILD.EXE <data file or pattern> ...\n");
    return 1;
  }
  int result = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::string> files = keyfile::ExpandPattern(argv[i]);
    if (files.empty()) {
      std::fprintf(stderr, "REBUILD: no data file matches %s\n", argv[i]);
      result = 2;
      continue;
    }
    for (const std::string& f : files)
      if (RebuildOne(f) != 0) result = 2;
  }
  return result;
}
