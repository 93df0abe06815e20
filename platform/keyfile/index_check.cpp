#include "platform/keyfile/index_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace keyfile {
namespace {

// LMDB 0.9 on-disk layout (64-bit).
constexpr size_t kPageHeader = 16;  // pgno 8, pad 2, flags 2, lower 2, upper 2
constexpr size_t kNodeHeader = 8;   // lo 2, hi 2, flags 2, ksize 2
constexpr uint16_t kBranch = 0x01, kLeaf = 0x02, kOverflow = 0x04, kMeta = 0x08;
constexpr uint16_t kBigData = 0x01;
constexpr uint32_t kMagic = 0xBEEFC0DE;
constexpr uint32_t kDataVersion = 1;
constexpr uint64_t kNoPage = ~uint64_t{0};
constexpr int kMaxDepth = 32;
// Meta fields, from the start of the meta page.
constexpr size_t kMetaMagic = 16, kMetaVersion = 20, kMetaDbs = 40, kDbSize = 48;
constexpr size_t kMetaLastPage = kMetaDbs + 2 * kDbSize, kMetaTxnid = kMetaLastPage + 8;
// Fields of a database record (the free-page tree is 0, the main tree 1).
constexpr size_t kDbPad = 0, kDbFlags = 4, kDbDepth = 6, kDbRoot = 40;

template <typename T>
T Load(const std::vector<char>& page, size_t at) {
  T v;
  std::memcpy(&v, page.data() + at, sizeof v);
  return v;
}

class Walker {
 public:
  Walker(int fd, uint64_t psize, uint64_t pages) : fd_(fd), psize_(psize), pages_(pages), seen_(pages, false) {}

  bool ReadPages(uint64_t pgno, uint64_t count, std::vector<char>* out) {
    out->resize(count * psize_);
    size_t done = 0;
    while (done < out->size()) {
      const ssize_t r = ::pread(fd_, out->data() + done, out->size() - done,
                                static_cast<off_t>(pgno * psize_ + done));
      if (r <= 0) return false;
      done += static_cast<size_t>(r);
    }
    return true;
  }

  // Walks one tree from its root. free_tree: the leaves hold page lists.
  bool Tree(uint64_t root, int depth_limit, bool free_tree, std::string* why) {
    if (root == kNoPage) return true;
    struct Item {
      uint64_t pgno;
      int depth;
    };
    std::vector<Item> stack{{root, 1}};
    std::vector<char> page;
    while (!stack.empty()) {
      const Item it = stack.back();
      stack.pop_back();
      if (it.pgno < 2 || it.pgno >= pages_) return Fail(why, "page number outside the file");
      if (seen_[it.pgno]) return Fail(why, "a page is reached twice");
      seen_[it.pgno] = true;
      if (it.depth > depth_limit) return Fail(why, "tree deeper than its record says");
      if (!ReadPages(it.pgno, 1, &page)) return Fail(why, "page cut short");
      if (Load<uint64_t>(page, 0) != it.pgno) return Fail(why, "page holds another page number");
      const uint16_t flags = Load<uint16_t>(page, 10);
      const uint16_t lower = Load<uint16_t>(page, 12), upper = Load<uint16_t>(page, 14);
      const bool branch = flags == kBranch;
      if (!branch && flags != kLeaf) return Fail(why, "unexpected page kind");
      if (lower < kPageHeader || lower > upper || upper > psize_ || (lower - kPageHeader) % 2 != 0)
        return Fail(why, "page bounds out of range");
      const size_t keys = (lower - kPageHeader) / 2;
      if (branch && keys == 0) return Fail(why, "empty branch page");
      for (size_t i = 0; i < keys; ++i) {
        const uint16_t at = Load<uint16_t>(page, kPageHeader + 2 * i);
        if (at < upper || at + kNodeHeader > psize_) return Fail(why, "node outside its page");
        const uint64_t lo = Load<uint16_t>(page, at), hi = Load<uint16_t>(page, at + 2);
        const uint16_t nflags = Load<uint16_t>(page, at + 4), ksize = Load<uint16_t>(page, at + 6);
        if (ksize > 511 || at + kNodeHeader + ksize > psize_) return Fail(why, "key runs out of its page");
        if (branch) {
          const uint64_t child = lo | (hi << 16) | (uint64_t{nflags} << 32);
          stack.push_back({child, it.depth + 1});
          continue;
        }
        const uint64_t dsize = lo | (hi << 16);
        const size_t data_at = at + kNodeHeader + ksize;
        std::vector<char> data;
        if (nflags == kBigData) {
          if (data_at + 8 > psize_) return Fail(why, "node outside its page");
          if (!Overflow(Load<uint64_t>(page, data_at), dsize, free_tree ? &data : nullptr, why)) return false;
        } else if (nflags == 0) {
          if (data_at + dsize > psize_) return Fail(why, "data runs out of its page");
          if (free_tree) data.assign(page.begin() + static_cast<long>(data_at),
                                     page.begin() + static_cast<long>(data_at + dsize));
        } else {
          return Fail(why, "unexpected node kind");
        }
        if (free_tree && !PageList(data, why)) return false;
      }
    }
    return true;
  }

 private:
  static bool Fail(std::string* why, const char* text) {
    *why = text;
    return false;
  }

  bool Overflow(uint64_t pgno, uint64_t dsize, std::vector<char>* data, std::string* why) {
    if (pgno < 2 || pgno >= pages_) return Fail(why, "overflow page outside the file");
    std::vector<char> first;
    if (!ReadPages(pgno, 1, &first)) return Fail(why, "page cut short");
    const uint64_t count = Load<uint32_t>(first, 12);
    if (Load<uint64_t>(first, 0) != pgno || Load<uint16_t>(first, 10) != kOverflow || count == 0 ||
        pgno + count > pages_ || dsize + kPageHeader > count * psize_)
      return Fail(why, "bad overflow pages");
    for (uint64_t p = pgno; p < pgno + count; ++p) {
      if (seen_[p]) return Fail(why, "a page is reached twice");
      seen_[p] = true;
    }
    if (data) {
      std::vector<char> all;
      if (!ReadPages(pgno, count, &all)) return Fail(why, "page cut short");
      data->assign(all.begin() + kPageHeader, all.begin() + static_cast<long>(kPageHeader + dsize));
    }
    return true;
  }

  // A free-page record: a count n, then n page numbers inside the file.
  bool PageList(const std::vector<char>& data, std::string* why) {
    if (data.size() < 8 || data.size() % 8 != 0) return Fail(why, "bad free-page list");
    const uint64_t n = Load<uint64_t>(data, 0);
    if ((n + 1) * 8 != data.size()) return Fail(why, "free-page list length mismatch");
    for (uint64_t i = 1; i <= n; ++i)
      if (Load<uint64_t>(data, i * 8) >= pages_) return Fail(why, "free page outside the file");
    return true;
  }

  int fd_;
  uint64_t psize_, pages_;
  std::vector<bool> seen_;
};

}  // namespace

IndexCheck CheckIndexFile(int fd, uint64_t txnid, std::string* why) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *why = "cannot read the index";
    return IndexCheck::kDamaged;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  std::vector<char> meta(kMetaTxnid + 8);
  if (::pread(fd, meta.data(), meta.size(), 0) != static_cast<ssize_t>(meta.size())) {
    *why = "index too short";
    return IndexCheck::kDamaged;
  }
  const uint64_t psize = Load<uint32_t>(meta, kMetaDbs + kDbPad);
  if (psize < 512 || psize > 65536 || (psize & (psize - 1)) != 0 || size < 2 * psize) {
    *why = "bad page size in the index";
    return IndexCheck::kDamaged;
  }
  // The meta page of the snapshot: page 0 or page 1.
  bool found = false;
  for (uint64_t m = 0; m < 2 && !found; ++m) {
    if (::pread(fd, meta.data(), meta.size(), static_cast<off_t>(m * psize)) != static_cast<ssize_t>(meta.size()))
      break;
    if (Load<uint16_t>(meta, 10) != kMeta || Load<uint32_t>(meta, kMetaMagic) != kMagic ||
        Load<uint32_t>(meta, kMetaVersion) != kDataVersion)
      continue;
    found = Load<uint64_t>(meta, kMetaTxnid) == txnid;
  }
  if (!found) {
    *why = "the index changed while it was checked";
    return IndexCheck::kMoved;
  }
  const uint64_t last = Load<uint64_t>(meta, kMetaLastPage);
  if (last < 1 || (last + 1) * psize > size) {
    *why = "the index is shorter than its meta page says";
    return IndexCheck::kDamaged;
  }
  Walker walk(fd, psize, last + 1);
  for (int db = 0; db < 2; ++db) {
    const size_t at = kMetaDbs + static_cast<size_t>(db) * kDbSize;
    const uint16_t flags = Load<uint16_t>(meta, at + kDbFlags);
    const uint16_t depth = Load<uint16_t>(meta, at + kDbDepth);
    const uint64_t root = Load<uint64_t>(meta, at + kDbRoot);
    // The free-page tree has its own key flag; the main tree none.
    if ((db == 1 && flags != 0) || depth > kMaxDepth) {
      *why = "unexpected tree settings in the index";
      return IndexCheck::kDamaged;
    }
    if (!walk.Tree(root, depth, db == 0, why)) return IndexCheck::kDamaged;
  }
  return IndexCheck::kSound;
}

}  // namespace keyfile
