/*
 * Fetches a message line by its number. open_text_file leaves a handle in rw_program, and each
 * fetch rewinds it and reads lines in turn until the wanted one stands in the buffer. The cost of
 * a fetch therefore grows with the line number.
 */
#include "reportwriter/foundation/textfile.h"

#include <cstring>

#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/prompts.h"
#include "reportwriter/foundation/textline.h"

namespace {

// The piece of a line read at a time: longer lines go on in the next piece.
constexpr int kLineBufferBytes = 102;

}  // namespace

void open_text_file(rw_program& p) {
  const int handle = open_on_path(*p.dos, kTextFileName, kOpenRead | kOpenBinary);
  if (handle < 0) {
    show_file_error(p, kTextFileName, p.dos->last_dos_error);
    internal_error(p, kPlaceTextFile, -4);
  }
  p.text_file_handle = handle;
}

void get_text_file_line(rw_program& p, int n, char* out) {
  out[0] = '\0';
  if (p.text_file_handle <= 0) return;
  dos_file_layer& dos = *p.dos;
  if (file_seek(dos, p.text_file_handle, 0, 0) != 0) return;
  char line[kLineBufferBytes];
  for (int i = 0; i <= n; ++i) {
    std::memset(line, ' ', sizeof line);
    // Fewer than n + 1 lines, or a read error: out keeps the empty text set at the top.
    if (read_text_line(dos, p.text_file_handle, line, kLineBufferBytes) <= 0) return;
  }
  // The buffer is blank padded, so this drops padding and trailing blanks together; an empty line,
  // read as length 1, becomes an empty text.
  int length = kTextLineLength;
  while (length > 0 && line[length - 1] == ' ') --length;
  std::memcpy(out, line, static_cast<size_t>(length));
  out[length] = '\0';
}

void close_text_file(rw_program& p) {
  if (p.text_file_handle > 0) file_close(*p.dos, p.text_file_handle);
  p.text_file_handle = 0;
}
