/*
 * Moves bytes between a caller and a DOS-layer handle through one memory buffer per block. Opening
 * for reading and for writing is the same step; what differs is the use of position, which runs up
 * to fill when reading and counts the bytes waiting to go out when writing. A block therefore
 * serves one direction from its open to its close.
 */
#include "reportwriter/foundation/bufferedfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

int Attach(buffered_file& block, int handle, int size) {
  block.handle = handle;
  block.position = 0;
  block.fill = 0;
  block.buffer.reset();
  block.size = 0;
  if (size <= 0) return -16;
  block.buffer.reset(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
  if (!block.buffer) return -16;
  block.size = size;
  return 1;
}

// Handle and size stay, but with position and fill at zero a second read close does not seek back
// again.
void Release(buffered_file& block) {
  block.buffer.reset();
  block.position = 0;
  block.fill = 0;
}

int Flush(dos_file_layer& dos, buffered_file& block) {
  if (block.position == 0) return 1;
  // A short write counts as a failure too, and the bytes still held are dropped with the buffer.
  if (file_write(dos, block.handle, block.buffer.get(), block.position) != block.position) {
    Release(block);
    return -16;
  }
  block.position = 0;
  return 1;
}

}  // namespace

int buffered_open(buffered_file& block, int handle, int size) {
  return Attach(block, handle, size);
}

int buffered_write_open(buffered_file& block, int handle, int size) {
  return Attach(block, handle, size);
}

int buffered_read(dos_file_layer& dos, buffered_file& block, void* destination, int count) {
  if (!block.buffer) return -1;
  unsigned char* out = static_cast<unsigned char*>(destination);
  int delivered = 0;
  while (count > 0) {
    if (block.position >= block.fill) {
      int got = file_read(dos, block.handle, block.buffer.get(), block.size);
      if (got < 0) return got;
      // At the end of the file position has caught up with fill, so the close has nothing to put
      // back.
      if (got == 0) break;
      block.fill = got;
      block.position = 0;
    }
    int n = std::min(count, block.fill - block.position);
    std::memcpy(out + delivered, block.buffer.get() + block.position, static_cast<size_t>(n));
    block.position += n;
    delivered += n;
    count -= n;
  }
  return delivered;
}

void buffered_read_close(dos_file_layer& dos, buffered_file& block) {
  if (block.handle > 0 && block.fill > block.position) {
    file_seek(dos, block.handle, -static_cast<std::int64_t>(block.fill - block.position), 1);
  }
  Release(block);
}

int buffered_write(dos_file_layer& dos, buffered_file& block, const void* source, int count) {
  if (!block.buffer) return -16;
  const unsigned char* in = static_cast<const unsigned char*>(source);
  int taken = 0;
  while (taken < count) {
    // At least 1, because a full buffer is flushed below before the loop comes round. With size 64
    // and position 63, a count of 3 goes in as 1 byte, a flush, then 2 bytes.
    int n = std::min(count - taken, block.size - block.position);
    std::memcpy(block.buffer.get() + block.position, in + taken, static_cast<size_t>(n));
    block.position += n;
    taken += n;
    if (block.position == block.size && Flush(dos, block) < 0) return -16;
  }
  return taken;
}

int buffered_put_char(dos_file_layer& dos, buffered_file& block, char c) {
  if (c == '\n' && buffered_write(dos, block, "\r", 1) != 1) return -3;
  return buffered_write(dos, block, &c, 1) == 1 ? 1 : -3;
}

int buffered_write_close(dos_file_layer& dos, buffered_file& block) {
  if (!block.buffer) return 1;
  int result = Flush(dos, block);
  Release(block);
  return result < 0 ? -16 : 1;
}
