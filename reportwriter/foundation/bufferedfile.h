// Buffered reading and writing over a handle of the DOS file layer, as the
// external sort and the exports use it.
//
// What a caller may rely on:
// - The block is the caller's; the buffer is attached by buffered_open or
//   buffered_write_open and released by the matching close, or by a failed
//   flush. Every routine is safe on a block without a buffer (reads and
//   writes then fail, the closes do nothing).
// - buffered_read_close puts the file position back over the bytes read
//   ahead and not delivered, so plain reads may follow.
// - A buffer is written out as soon as it is full: writing exactly one
//   buffer's worth writes it at once and the close writes nothing more.

#ifndef REPORTWRITER_FOUNDATION_BUFFEREDFILE_H_
#define REPORTWRITER_FOUNDATION_BUFFEREDFILE_H_

#include <memory>

#include "reportwriter/foundation/dosfile.h"

struct buffered_file {
  int handle = 0;
  std::unique_ptr<unsigned char[]> buffer;  // null when released
  int size = 0;      // buffer size in bytes
  int position = 0;  // next byte to take (reading) or to fill (writing)
  int fill = 0;      // bytes held (reading only)
};

// 1, or -16 when no buffer of that size can be had (also for size <= 0).
int buffered_open(buffered_file& block, int handle, int size);
int buffered_write_open(buffered_file& block, int handle, int size);

// Bytes delivered (fewer at the end of the file), or the negative result of
// file_read. REQUIRES: destination holds count bytes.
int buffered_read(dos_file_layer& dos, buffered_file& block, void* destination, int count);
void buffered_read_close(dos_file_layer& dos, buffered_file& block);

// count, or -16 when a flush failed (the buffer is then released).
int buffered_write(dos_file_layer& dos, buffered_file& block, const void* source, int count);
// A line feed is written as CR LF. 1, or -3.
int buffered_put_char(dos_file_layer& dos, buffered_file& block, char c);
// Writes out the rest and releases the buffer. 1, or -16.
int buffered_write_close(dos_file_layer& dos, buffered_file& block);

#endif  // REPORTWRITER_FOUNDATION_BUFFEREDFILE_H_
