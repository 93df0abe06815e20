// Rebuilding an index from its data file.
//
// Every live record (first byte not 255), the control record included, gets
// an entry under every key that has record segments and whose conditions it
// meets, built from the header's definitions (a control slot never written,
// all zeros, holds no record); a key held once per value gets one entry per
// value; every deleted slot other than the control slot becomes a
// free slot. When the old index is sound, it says which records were
// written by calls killed before their commit (they are marked deleted and
// freed, never indexed) and which of several records with one unique key
// value an add returned for (it keeps the key). A part record at the end of
// the file is cut off. The new index is written beside the old one and
// renamed into place, so a failed rebuild leaves the old index as it was;
// the new-index files of a killed rebuild are removed by the next one. The
// data file is opened exclusively for the whole rebuild.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyfile/status.h"

namespace keyfile {

struct RebuildReport {
  std::string data_path;
  std::string index_path;
  uint32_t record_length = 0;
  int keys = 0;
  uint64_t records = 0;             // live records indexed, the control record included
  uint64_t entries = 0;             // index entries written
  uint64_t free_slots = 0;          // deleted slots offered for reuse
  uint64_t duplicates_dropped = 0;  // entries of a unique key whose value was taken
  bool torn_tail = false;           // the file ended inside a slot: that part record was cut off
  uint64_t torn_bytes = 0;          // the bytes of that part record
  uint64_t unfinished_freed = 0;    // records of adds killed before their commit, freed
  bool old_index_used = false;      // the old index was sound and was asked which record holds a key
};

// kNotFound, kInUse, kDamaged (header), kDiskFull or kIoError on failure,
// with LastErrorDetail() saying more.
Status RebuildIndex(const std::string& data_path, RebuildReport* report);

}  // namespace keyfile
