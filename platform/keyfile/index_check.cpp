/*
 * Judges an LMDB index file through plain reads, so that damage is found before the file is
 * mapped. CheckIndexMeta must come first: it picks the meta page with the higher transaction id
 * and copies its leading bytes into IndexMeta. CheckIndexTree takes the roots, depths and totals
 * of both trees from that copy and sends one Walker down each tree from its root, stopping at the
 * first failure with its reason in *why. SealIndex records the file's state as an extended
 * attribute, and IndexSealed compares it later, which lets a caller skip the tree walk.
 */
#include "platform/keyfile/index_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace keyfile {
namespace {

// LMDB 0.9 on-disk layout (64-bit).
constexpr size_t kPageHeader = 16;  // pgno 8, pad 2, flags 2, lower 2, upper 2
constexpr size_t kNodeHeader = 8;   // lo 2, hi 2, flags 2, ksize 2
// Page kinds are compared for equality, not tested bit by bit, so a page with any further flag set
// is refused too.
constexpr uint16_t kBranch = 0x01, kLeaf = 0x02, kOverflow = 0x04, kMeta = 0x08;
constexpr uint16_t kBigData = 0x01;
constexpr uint32_t kMagic = 0xBEEFC0DE;
constexpr uint32_t kDataVersion = 1;
// All bits set is the root of a tree that has no pages; its depth must then be 0.
constexpr uint64_t kNoPage = ~uint64_t{0};
// Bounds the recursion of Walker::Page, since CheckIndexMeta refuses a record with a greater
// depth.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxKey = 511;
// Meta fields, from the start of the meta page.
constexpr size_t kMetaMagic = 16, kMetaVersion = 20, kMetaDbs = 40, kDbSize = 48;
constexpr size_t kMetaLastPage = kMetaDbs + 2 * kDbSize, kMetaTxnid = kMetaLastPage + 8;
// The offsets come to 40 + 2 * 48 = 136 for the last page, 144 for the transaction id and 152 in
// all. That must stay the size of IndexMeta::raw, which is filled by one copy out of a buffer of
// this length.
constexpr size_t kMetaBytes = kMetaTxnid + 8;
// Fields of a database record (the free-page tree is 0, the main tree 1).
constexpr size_t kDbPad = 0, kDbFlags = 4, kDbDepth = 6, kDbRoot = 40;
constexpr uint16_t kIntegerKey = 0x08;  // the free-page tree's keys are transaction ids
// Tags of the engine's entries (index_format.h).
constexpr unsigned char kOwnTag = 0x00, kFreeTag = 0xFF;

// Copies the bytes because a node may start at an offset that does not suit T's alignment. There
// is no bounds check here: the caller must know that at + sizeof(T) lies inside the buffer.
template <typename T>
T Load(const char* p, size_t at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// All n bytes or false: reaching the end of the file early counts as a failure, so a short file
// cannot leave part of the buffer unset and still pass.
bool ReadAt(int fd, char* buf, size_t n, uint64_t at) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

IndexCheck Damaged(std::string* why, const char* text) {
  *why = text;
  return IndexCheck::kDamaged;
}

// LMDB's orders: bytes then length for the main tree, unsigned 64-bit
// integers for the free-page tree.
int Compare(std::string_view a, std::string_view b, bool integer) {
  // Both keys must be 8 bytes long here, which Entry and the branch key check see to beforehand.
  // Plain byte order would be wrong on a little-endian machine: 256 is stored as 00 01 ... and
  // would sort before 1, stored as 01 00 ...
  if (integer) {
    uint64_t x, y;
    std::memcpy(&x, a.data(), 8);
    std::memcpy(&y, b.data(), 8);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // memcmp compares unsigned bytes; when one key is a prefix of the other the shorter comes first,
  // so "ab" sorts before "abc".
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Walks a tree depth first, left to right. One Walker serves both trees of an index because seen_
// carries over from one Tree call to the next: a page claimed by both trees is then caught like
// one reached twice in the same tree.
class Walker {
 public:
  Walker(int fd, uint64_t psize, uint64_t pages, const std::vector<size_t>& key_lengths)
      : fd_(fd), psize_(psize), pages_(pages), seen_(pages, false), key_lengths_(key_lengths) {}

  bool Tree(uint64_t root, int depth_limit, bool free_tree, std::string* why) {
    if (root == kNoPage) return depth_limit == 0 || Fail(why, "a tree without a root has a depth");
    free_tree_ = free_tree;
    have_last_ = false;
    counts_ = Counts{};
    return Page(root, 1, depth_limit, nullptr, nullptr, why);
  }

  // What the walk of the last tree found, to hold against its record.
  struct Counts {
    // Entries are counted on leaf pages only; overflow counts pages, not runs of pages.
    uint64_t branch = 0, leaf = 0, overflow = 0, entries = 0;
  };
  const Counts& Found() const { return counts_; }

 private:
  static bool Fail(std::string* why, const char* text) {
    *why = text;
    return false;
  }

  bool ReadPages(uint64_t pgno, uint64_t count, std::vector<char>* out) {
    out->resize(count * psize_);
    return ReadAt(fd_, out->data(), out->size(), pgno * psize_);
  }

  // One page and what hangs below it; every key must lie in [lo, hi) (a
  // null bound is open).
  bool Page(uint64_t pgno, int depth, int depth_limit, const std::string* lo, const std::string* hi,
            std::string* why) {
    // Pages 0 and 1 are the meta pages and belong to no tree. This test must come before seen_ is
    // indexed, as seen_ has just pages_ elements.
    if (pgno < 2 || pgno >= pages_) return Fail(why, "page number outside the file");
    if (seen_[pgno]) return Fail(why, "a page is reached twice");
    // Marked before descending, so a child pointer leading back to an ancestor ends the walk
    // instead of looping.
    seen_[pgno] = true;
    if (depth > depth_limit) return Fail(why, "tree deeper than its record says");
    std::vector<char> buf;
    if (!ReadPages(pgno, 1, &buf)) return Fail(why, "page cut short");
    const char* page = buf.data();
    if (Load<uint64_t>(page, 0) != pgno) return Fail(why, "page holds another page number");
    const uint16_t flags = Load<uint16_t>(page, 10);
    const uint16_t lower = Load<uint16_t>(page, 12), upper = Load<uint16_t>(page, 14);
    const bool branch = flags == kBranch;
    if (!branch && flags != kLeaf) return Fail(why, "unexpected page kind");
    // Fails in both directions: with a depth limit of 3, a branch page at depth 3 is refused, and
    // so is a leaf page at depth 2.
    if (branch == (depth == depth_limit)) return Fail(why, "leaf pages not all at the tree's depth");
    // The 2-byte node offsets fill the page from byte 16 up to lower, and the nodes lie from upper
    // to the page's end. With lower = 22 there are (22 - 16) / 2 = 3 nodes.
    if (lower < kPageHeader || lower > upper || upper > psize_ || (lower - kPageHeader) % 2 != 0)
      return Fail(why, "page bounds out of range");
    const size_t nodes = (lower - kPageHeader) / 2;
    // Only a leaf page that is itself the root may be empty.
    if (nodes == 0 && (branch || depth > 1)) return Fail(why, "empty page inside a tree");
    (branch ? counts_.branch : counts_.leaf)++;
    if (!branch) counts_.entries += nodes;
    std::vector<std::string> keys(nodes);
    std::vector<uint64_t> children;
    for (size_t i = 0; i < nodes; ++i) {
      const uint16_t at = Load<uint16_t>(page, kPageHeader + 2 * i);
      // Starting at or after upper keeps a node clear of the offset array; its header must fit
      // before its fields are loaded.
      if (at < upper || at + kNodeHeader > psize_) return Fail(why, "node outside its page");
      // The same header fields serve two purposes. On a leaf they give the data size; on a branch
      // they form a 48-bit child page number with the flags as its top 16 bits, so lo 5, hi 1 and
      // flags 0 name page 65541.
      const uint64_t lo16 = Load<uint16_t>(page, at), hi16 = Load<uint16_t>(page, at + 2);
      const uint16_t nflags = Load<uint16_t>(page, at + 4), ksize = Load<uint16_t>(page, at + 6);
      if (ksize > kMaxKey || at + kNodeHeader + ksize > psize_) return Fail(why, "key runs out of its page");
      keys[i].assign(page + at + kNodeHeader, ksize);
      if (branch) {
        // The first node of a branch carries no key, because its child starts at the page's own
        // lower bound; every later node needs one as separator.
        if ((i == 0) != (ksize == 0)) return Fail(why, "bad branch key");
        if (i > 0 && free_tree_ && ksize != 8) return Fail(why, "bad key in the free-page tree");
        children.push_back(lo16 | (hi16 << 16) | (uint64_t{nflags} << 32));
        continue;
      }
      const uint64_t dsize = lo16 | (hi16 << 16);
      const size_t data_at = at + kNodeHeader + ksize;
      // Must run before InOrder: in the free-page tree it is what ensures the 8 bytes that the
      // integer comparison reads.
      if (!Entry(keys[i], nflags, dsize, why)) return false;
      if (!InOrder(keys[i], lo, hi, why)) return false;
      std::vector<char> data;
      // The node then holds an 8-byte page number in place of the data. The data itself is fetched
      // only for the free-page tree, whose lists are examined further.
      if (nflags == kBigData) {
        if (data_at + 8 > psize_) return Fail(why, "node outside its page");
        if (!Overflow(Load<uint64_t>(page, data_at), dsize, free_tree_ ? &data : nullptr, why)) return false;
      } else {
        if (data_at + dsize > psize_) return Fail(why, "data runs out of its page");
        if (free_tree_) data.assign(page + data_at, page + data_at + dsize);
      }
      if (free_tree_ && !PageList(data, why)) return false;
    }
    if (!branch) return true;
    // Separators in order inside the page's own bounds; each child below
    // its separator and the next one.
    for (size_t i = 1; i < nodes; ++i) {
      if ((lo && Compare(keys[i], *lo, free_tree_) < 0) || (hi && Compare(keys[i], *hi, free_tree_) >= 0) ||
          (i > 1 && Compare(keys[i - 1], keys[i], free_tree_) >= 0))
        return Fail(why, "branch keys out of order");
    }
    // Children are visited only after all separators have passed. In a page bounded by [c, t) with
    // separators g and p, the three children get [c, g), [g, p) and [p, t). The bounds point into
    // keys, which stays alive until the recursion returns.
    for (size_t i = 0; i < nodes; ++i) {
      const std::string* child_lo = i == 0 ? lo : &keys[i];
      const std::string* child_hi = i + 1 < nodes ? &keys[i + 1] : hi;
      if (!Page(children[i], depth + 1, depth_limit, child_lo, child_hi, why)) return false;
    }
    return true;
  }

  // The entry's shape: what its key number needs.
  bool Entry(const std::string& key, uint16_t nflags, uint64_t dsize, std::string* why) {
    if (nflags != 0 && nflags != kBigData) return Fail(why, "unexpected node kind");
    if (free_tree_) return key.size() == 8 || Fail(why, "bad key in the free-page tree");
    if (key.empty()) return Fail(why, "empty key");
    // Unsigned, since a plain char of 0xFF may be negative and would then not equal kFreeTag.
    const unsigned char tag = static_cast<unsigned char>(key[0]);
    if (tag == kOwnTag) return true;  // the definition and the file length
    // Tested before the key number, which would refuse tag 255 as an unknown key. The 5 bytes are
    // the tag and a 4-byte position.
    if (tag == kFreeTag) return (key.size() == 5 && dsize == 0) || Fail(why, "bad free-slot entry");
    if (tag > key_lengths_.size()) return Fail(why, "entry of a key number the file has not");
    // Tags count from 1, hence the - 1. The 5 extra bytes are the tag and the position: a 10-byte
    // key has 15-byte entries.
    if (key.size() != key_lengths_[tag - 1] + 5 || dsize != 0)
      return Fail(why, "entry of the wrong length for its key");
    return true;
  }

  bool InOrder(const std::string& key, const std::string* lo, const std::string* hi, std::string* why) {
    if ((lo && Compare(key, *lo, free_tree_) < 0) || (hi && Compare(key, *hi, free_tree_) >= 0))
      return Fail(why, "entry outside the range of its branch");
    // last_ survives from one leaf page to the next, so the order is checked across page borders
    // as well; an equal key fails too.
    if (have_last_ && Compare(last_, key, free_tree_) >= 0) return Fail(why, "entries out of key order");
    last_ = key;
    have_last_ = true;
    return true;
  }

  // Checks a run of consecutive pages holding one large value and marks them as seen. A null data
  // means the contents are not wanted.
  bool Overflow(uint64_t pgno, uint64_t dsize, std::vector<char>* data, std::string* why) {
    if (pgno < 2 || pgno >= pages_) return Fail(why, "overflow page outside the file");
    std::vector<char> first;
    if (!ReadPages(pgno, 1, &first)) return Fail(why, "page cut short");
    // An overflow page keeps its page count in the 4 bytes where other pages hold lower and upper.
    // Only the first page has a header, so 5000 bytes of data on 4096-byte pages need 5016 bytes,
    // that is 2 pages.
    const uint64_t count = Load<uint32_t>(first.data(), 12);
    if (Load<uint64_t>(first.data(), 0) != pgno || Load<uint16_t>(first.data(), 10) != kOverflow || count == 0 ||
        pgno + count > pages_ || dsize + kPageHeader > count * psize_)
      return Fail(why, "bad overflow pages");
    for (uint64_t p = pgno; p < pgno + count; ++p) {
      if (seen_[p]) return Fail(why, "a page is reached twice");
      seen_[p] = true;
    }
    counts_.overflow += count;
    if (data) {
      std::vector<char> all;
      // The whole run is read only now that count is known to stay inside the file, which also
      // limits the size of the buffer.
      if (!ReadPages(pgno, count, &all)) return Fail(why, "page cut short");
      data->assign(all.begin() + kPageHeader, all.begin() + static_cast<long>(kPageHeader + dsize));
    }
    return true;
  }

  // A free-page record: a count n, then n page numbers inside the file.
  bool PageList(const std::vector<char>& data, std::string* why) {
    if (data.size() < 8 || data.size() % 8 != 0) return Fail(why, "bad free-page list");
    const uint64_t n = Load<uint64_t>(data.data(), 0);
    if ((n + 1) * 8 != data.size()) return Fail(why, "free-page list length mismatch");
    for (uint64_t i = 1; i <= n; ++i)
      if (Load<uint64_t>(data.data(), i * 8) >= pages_) return Fail(why, "free page outside the file");
    return true;
  }

  int fd_;
  // pages_ is the last page number plus one, so valid numbers are below it.
  uint64_t psize_, pages_;
  std::vector<bool> seen_;
  // Held by reference: the caller's vector must outlive the Walker.
  const std::vector<size_t>& key_lengths_;
  bool free_tree_ = false;
  bool have_last_ = false;
  std::string last_;
  Counts counts_;
};

}  // namespace

IndexCheck CheckIndexMeta(int fd, IndexMeta* out, std::string* why) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Damaged(why, "cannot read the index");
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  char meta[2][kMetaBytes];
  if (!ReadAt(fd, meta[0], kMetaBytes, 0)) return Damaged(why, "index too short");
  // The second meta page lies one page size into the file, so the size taken from the first must
  // be checked before it is used as an offset. A power of two shares no bit with itself minus one:
  // 4096 & 4095 is 0.
  const uint64_t psize = Load<uint32_t>(meta[0], kMetaDbs + kDbPad);
  if (psize < 512 || psize > 65536 || (psize & (psize - 1)) != 0 || size < 2 * psize)
    return Damaged(why, "bad page size in the index");
  if (!ReadAt(fd, meta[1], kMetaBytes, psize)) return Damaged(why, "index too short");
  for (uint64_t m = 0; m < 2; ++m) {
    const char* p = meta[m];
    if (Load<uint64_t>(p, 0) != m || Load<uint16_t>(p, 10) != kMeta || Load<uint32_t>(p, kMetaMagic) != kMagic ||
        Load<uint32_t>(p, kMetaVersion) != kDataVersion || Load<uint32_t>(p, kMetaDbs + kDbPad) != psize)
      return Damaged(why, "a meta page of the index is damaged");
  }
  // The older meta page is not used, but it must still fit the file.
  for (const char* m : {meta[0], meta[1]}) {
    const uint64_t last = Load<uint64_t>(m, kMetaLastPage);
    if (last < 1 || last > size / psize) return Damaged(why, "a meta page of the index is damaged");
  }
  // LMDB takes the meta page with the higher transaction id (page 0 on a tie).
  const char* p = Load<uint64_t>(meta[1], kMetaTxnid) > Load<uint64_t>(meta[0], kMetaTxnid) ? meta[1] : meta[0];
  const uint64_t last = Load<uint64_t>(p, kMetaLastPage);
  // last is a page number, not a count: a file of 10 pages allows at most 9. The division comes
  // first so that the multiplication cannot overflow on a huge value.
  if (last < 1 || last > size / psize || (last + 1) * psize > size)
    return Damaged(why, "the index is shorter than its meta page says");
  for (int db = 0; db < 2; ++db) {
    const size_t at = kMetaDbs + static_cast<size_t>(db) * kDbSize;
    // The main tree must have no flags at all, which rules out LMDB's other key orders and
    // duplicate modes, as Compare knows only the plain one.
    const uint16_t flags = Load<uint16_t>(p, at + kDbFlags);
    const uint16_t depth = Load<uint16_t>(p, at + kDbDepth);
    const uint64_t root = Load<uint64_t>(p, at + kDbRoot);
    // The free-page tree's record also keeps the environment's own flags.
    if ((db == 0 ? (flags & kIntegerKey) == 0 : flags != 0) || depth > kMaxDepth || (root == kNoPage) != (depth == 0) ||
        (root != kNoPage && (root < 2 || root > last)))
      return Damaged(why, "unexpected tree settings in the index");
  }
  // *out is written only once every check has passed; on damage it stays as the caller left it.
  out->page_size = psize;
  out->txnid = Load<uint64_t>(p, kMetaTxnid);
  out->last_page = last;
  std::memcpy(out->raw, p, sizeof out->raw);
  return IndexCheck::kSound;
}

IndexCheck CheckIndexTree(int fd, const IndexMeta& meta, const std::vector<size_t>& key_lengths, std::string* why) {
  // Page numbers run from 0 to last_page, so there is one more page than its value.
  Walker walk(fd, meta.page_size, meta.last_page + 1, key_lengths);
  for (int db = 0; db < 2; ++db) {
    const size_t at = kMetaDbs + static_cast<size_t>(db) * kDbSize;
    const uint16_t depth = Load<uint16_t>(meta.raw, at + kDbDepth);
    const uint64_t root = Load<uint64_t>(meta.raw, at + kDbRoot);
    // The walk has already put its reason in *why.
    if (!walk.Tree(root, depth, db == 0, why)) return IndexCheck::kDamaged;
    const auto& found = walk.Found();
    // The totals follow one another in the record as 8-byte numbers: branch pages at 8, leaf pages
    // at 16, overflow pages at 24 and entries at 32.
    if (found.branch != Load<uint64_t>(meta.raw, at + 8) || found.leaf != Load<uint64_t>(meta.raw, at + 16) ||
        found.overflow != Load<uint64_t>(meta.raw, at + 24) || found.entries != Load<uint64_t>(meta.raw, at + 32))
      return Damaged(why, "the tree does not hold the pages and entries its record counts");
  }
  return IndexCheck::kSound;
}

}  // namespace keyfile

#include <sys/xattr.h>

namespace keyfile {
namespace {

constexpr const char* kSealName = "user.hta.index-sealed";

// Joins the fields as text that is only ever compared whole, so the nanoseconds need no padding.
// Any change of a single field gives a different string.
std::string SealText(const struct stat& st, uint64_t txnid) {
  return std::to_string(txnid) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

// Call it after the last write to the index, since a later one changes the modification time.
// Setting the attribute itself does not: it alters neither that time nor the length. On failure
// nothing is reported, and the next open simply finds no matching seal.
void SealIndex(int fd) {
  IndexMeta meta;
  std::string why;
  struct stat st;
  if (CheckIndexMeta(fd, &meta, &why) != IndexCheck::kSound || ::fstat(fd, &st) != 0) return;
  const std::string text = SealText(st, meta.txnid);
  // A file system without extended attributes keeps no seal: every first
  // open then checks the whole index.
  (void)::fsetxattr(fd, kSealName, text.data(), text.size(), 0);
}

bool IndexSealed(int fd, const IndexMeta& meta) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  // Ample for five decimal numbers of up to 20 digits and their separators. A missing attribute,
  // or one too long for the buffer, makes the call return -1, which counts as not sealed.
  char buf[128];
  const ssize_t n = ::fgetxattr(fd, kSealName, buf, sizeof buf);
  return n > 0 && std::string(buf, static_cast<size_t>(n)) == SealText(st, meta.txnid);
}

}  // namespace keyfile
