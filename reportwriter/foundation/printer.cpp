/*
 * Opens, checks, writes to and closes one printer, whose state is the handle kept in the DOS
 * layer, where 0 means none is open. Both writers run printer_check first and pass its failure on.
 */
#include "reportwriter/foundation/printer.h"

#include <cstring>

#include "reportwriter/foundation/textline.h"

int printer_open(dos_file_layer& dos) {
  int handle = file_open(dos, dos.printer_device, kOpenBinary | kOpenWrite);
  if (handle < 0) return -16;
  dos.printer_handle = handle;
  critical_error_install(dos);
  return 1;
}

int printer_check(dos_file_layer& dos) {
  dos.last_dos_error = 1;
  if (dos.printer_handle == 0) return -16;
  return device_status(dos, dos.printer_handle);
}

int printer_put_char(dos_file_layer& dos, char c) {
  int status = printer_check(dos);
  if (status != 1) return status;
  // This CR is extra: write_char_crlf then sends the line feed itself as CR LF, which makes CR CR
  // LF.
  if (c == '\n' && write_char_crlf(dos, dos.printer_handle, '\r') != 1) return -16;
  return write_char_crlf(dos, dos.printer_handle, c) == 1 ? 1 : -16;
}

int printer_put_text(dos_file_layer& dos, const char* text) {
  int status = printer_check(dos);
  if (status != 1) return status;
  int length = static_cast<int>(std::strlen(text));
  return file_write(dos, dos.printer_handle, text, length) == length ? 1 : -16;
}

int printer_close(dos_file_layer& dos) {
  if (dos.printer_handle == 0) return 1;
  int closed = file_close(dos, dos.printer_handle);
  // Cleared even when the close failed, so a second close finds nothing open and gives 1.
  dos.printer_handle = 0;
  critical_error_remove(dos);
  return closed == 0 ? 1 : -16;
}
