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
// A name holding a control character (a newline, an escape) is refused:
// the names come from programs and become file names and log lines. Started
// in a session of the suite (HTA_SESSION_DIR), it writes only inside the
// installation's directories, as every program of the session does.
//
// Exit status: 0 when every file was rebuilt; 1 for a bad command line; 2
// when a file could not be rebuilt (damaged header, in use, no such file,
// no space), with the reason on standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/keyfile/names.h"
#include "platform/keyfile/rebuild.h"
#include "runtime/installation.h"
#include "runtime/session.h"
#include "runtime/share_block.h"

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

bool HoldsControlBytes(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The name with every control character shown as '?', fit for a message.
std::string Shown(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

// Inside a session, the installation's directories and modes bind this
// program too. False, with a message, when the session's settings are bad.
bool TakeSessionSettings() {
  runtime::RunTimeShareBlock rt;
  rt.session = runtime::SessionFromEnvironment();
  if (rt.session.session_dir.empty()) return true;
  std::string problem;
  if (!runtime::LoadSessionInstallation(rt, &problem)) {
    std::fprintf(stderr, "REBUILD: %s\n", problem.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: REBUILD.EXE <data file or pattern> ...\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    if (HoldsControlBytes(argv[i])) {
      std::fprintf(stderr, "REBUILD: the name \"%s\" holds a control character; it is refused\n",
                   Shown(argv[i]).c_str());
      return 1;
    }
  }
  if (!TakeSessionSettings()) return 1;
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
