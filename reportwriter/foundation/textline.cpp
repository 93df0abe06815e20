/*
 * Reads CR LF text through a fixed-size buffer and writes it back. read_text_line fills the buffer
 * in one read, looks for the end of the line or of the text in it, and seeks back over the
 * surplus, so the file position alone carries the state from one call to the next.
 */
#include "reportwriter/foundation/textline.h"

#include <cstring>

int find_bytes(const char* buffer, int length, const char* pattern) {
  int n = static_cast<int>(std::strlen(pattern));
  for (int i = 0; i + n <= length; ++i) {
    if (std::memcmp(buffer + i, pattern, static_cast<size_t>(n)) == 0) return i;
  }
  return length;
}

int read_text_line(dos_file_layer& dos, int handle, char* buffer, int size) {
  if (size <= 0) return -16;
  int got = file_read(dos, handle, buffer, size);
  if (got < 0) return -2;
  if (got == 0 || buffer[0] == kEndOfText) {
    // Back over all that was read, so the file stands on the Ctrl-Z again and a repeated call also
    // gives 0.
    if (got > 0 && file_seek(dos, handle, -got, 1) < 0) return -7;
    return 0;
  }
  int line_end = find_bytes(buffer, got, "\r\n");
  // Only the bytes before the CR LF are searched; a Ctrl-Z in a later line waits for its own call.
  const void* eot = std::memchr(buffer, kEndOfText, static_cast<size_t>(line_end));
  if (eot) {
    // The text ends inside this line: keep what stands before the Ctrl-Z and
    // leave the file on it.
    int kept = static_cast<int>(static_cast<const char*>(eot) - buffer);
    // With "abc", Ctrl-Z, "def", CR in 8 bytes, kept is 3 and the seek is -5, back onto the
    // Ctrl-Z.
    if (file_seek(dos, handle, -(got - kept), 1) < 0) return -7;
    std::memset(buffer + kept, ' ', static_cast<size_t>(size - kept));
    return kept;
  }
  if (line_end < got) {
    int beyond = got - (line_end + 2);
    if (beyond > 0 && file_seek(dos, handle, -beyond, 1) < 0) return -7;
    std::memset(buffer + line_end, ' ', static_cast<size_t>(size - line_end));
    // An empty line counts as 1, since 0 means the end of the text.
    return line_end == 0 ? 1 : line_end;
  }
  // No CR LF among the bytes read: the line fills the buffer or the file
  // ends without one.
  if (buffer[got - 1] == '\r') {
    if (file_seek(dos, handle, 1, 1) < 0) return -7;  // over the LF
    buffer[got - 1] = ' ';
  } else {
    // Looks one byte ahead: a CR here means the line filled the buffer exactly, and its CR LF must
    // be passed or the next call would report an extra empty line. Other bytes are put back.
    char next;
    int more = file_read(dos, handle, &next, 1);
    if (more < 0) return -2;
    if (more == 1) {
      if (file_seek(dos, handle, next == '\r' ? 1 : -1, 1) < 0) return -7;
    }
  }
  if (got < size) std::memset(buffer + got, ' ', static_cast<size_t>(size - got));
  return got;
}

int write_char_crlf(dos_file_layer& dos, int handle, char c) {
  if (c == '\n' && file_write(dos, handle, "\r", 1) != 1) return -3;
  return file_write(dos, handle, &c, 1) == 1 ? 1 : -3;
}

int skip_rest_of_line(dos_file_layer& dos, int handle) {
  for (;;) {
    char c;
    if (file_read(dos, handle, &c, 1) != 1) return -2;
    if (c == kEndOfText) return 1;
    if (c == '\r') return file_read(dos, handle, &c, 1) == 1 ? 1 : -2;
  }
}
