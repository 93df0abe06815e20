// A structural check of an index file before LMDB is trusted with it.
//
// LMDB reads its B-tree through a memory map and believes what it finds:
// a damaged page can make it read past the end of the file (a bus error)
// or far outside a page. Before an index is used, every page reachable
// from the meta page of a snapshot is read with ordinary reads and checked:
// page numbers inside the file, node offsets and sizes inside their page,
// no page reached twice, free-page lists that hold what they claim. A file
// that passes can be walked by LMDB without leaving its pages.
//
// The layout checked is LMDB's on-disk format of version 1 (0.9.x) on a
// 64-bit machine.
#pragma once

#include <cstdint>
#include <string>

namespace keyfile {

enum class IndexCheck {
  kSound,
  kDamaged,
  kMoved,  // no meta page has the snapshot's transaction id any more: retry
};

// Checks the index open on fd as of transaction txnid (the id of a read
// transaction the caller holds open, so that its pages stay put).
IndexCheck CheckIndexFile(int fd, uint64_t txnid, std::string* why);

}  // namespace keyfile
