// The checks of an index file made before LMDB is trusted with it.
//
// LMDB reads its B-tree through a memory map and believes what it finds: a
// damaged meta page can make it divide by zero or map past the end of the
// file, and a damaged page can make it read far outside a page. So an index
// is checked with ordinary reads before LMDB maps it:
//   - the meta pages (always, at every first open in a process): both pages
//     well formed, the page size sound, the newer one's trees inside the file;
//   - the whole tree (when the index was not sealed at a clean close, see
//     doc/keyfile.md): every page reachable from the newer meta page, page
//     numbers inside the file, nodes inside their page, no page reached
//     twice, free-page lists that hold what they claim, and the entries in
//     strict key order within the bounds their branch pages give, each one
//     the size its key number needs.
//
// The layout checked is LMDB's on-disk format of version 1 (0.9.x) on a
// 64-bit machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keyfile {

enum class IndexCheck { kSound, kDamaged };

// What the meta page LMDB will use says.
struct IndexMeta {
  uint64_t page_size = 0;
  uint64_t txnid = 0;
  uint64_t last_page = 0;
  char raw[152] = {};  // the meta page's first bytes, trees included
};

// Checks both meta pages of the index open on fd and fills *meta from the
// newer one.
IndexCheck CheckIndexMeta(int fd, IndexMeta* meta, std::string* why);

// Walks the whole tree of the meta page *meta describes. key_lengths[k - 1]
// is the length of key k: its entries are k, the key bytes and a 4-byte
// position, with no value; tag 0 names the file's own records, 0xFF free
// slots (a 4-byte position).
// REQUIRES: CheckIndexMeta(fd, &meta) was kSound and nobody writes the file
// meanwhile.
IndexCheck CheckIndexTree(int fd, const IndexMeta& meta, const std::vector<size_t>& key_lengths,
                          std::string* why);

}  // namespace keyfile

namespace keyfile {

// The seal of an index: set (an extended attribute of the file) by the last
// process to close it, after syncing it, and by the rebuild. It holds the
// meta page's transaction id and the file's inode, length and modification
// time: any later write, by LMDB or anything else, leaves it stale. A sealed
// index needs only its meta pages checked at open.
void SealIndex(int fd);

// Whether the seal is there and still matches the file and its meta page.
bool IndexSealed(int fd, const IndexMeta& meta);

}  // namespace keyfile
