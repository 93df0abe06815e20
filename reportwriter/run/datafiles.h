// Opening and closing the files of a run's file chain by their file kind:
// the data file, its header (record count and where the records begin),
// its key file, and the next member of a file that stands for one file per
// company (a file set).
//
// What a caller may rely on:
// - open_data_file answers 1, -1 (a file set has no further member; fresh 0
//   on a plain file) or -15: a file could not be opened, its error was
//   shown (the file-error screen with the name) and every data file of the
//   chain is closed again.
// - Closing twice is harmless: closed files and keys are skipped.
// - A key file's name is made from the file part of its path: a directory
//   whose name holds a "." never changes which file is opened.
// - The suite's keyed files take the lowest free numbers 0-29 of the
//   keyed-file interface; when none is free the open fails with the data
//   file's name in the message.

#ifndef REPORTWRITER_RUN_DATAFILES_H_
#define REPORTWRITER_RUN_DATAFILES_H_

#include <cstdint>
#include <string>

#include "reportwriter/run/recordread.h"

int open_data_file(run_reading& r, file_node& file, bool fresh);
void close_data_files(run_reading& r);
void close_file_by_kind(run_reading& r, file_node& file);
void reset_file_reading(file_node& file, bool with_group);
// The data handle of the file set's next member, -1 when none is left,
// -16 when it cannot be opened.
int open_file_set_member(run_reading& r, file_node& file, bool fresh);
// The key file path of the key descriptor with that key number, or empty.
std::string key_file_of(const file_node& file, int key_number);
// The key file of a member's data path: the character after the first "."
// of the file part becomes "k" (APVEND.D01 -> APVEND.k01).
std::string member_key_file(const std::string& data_path);
// The position after the last character that is not Ctrl-Z (the file is
// left there).
std::int64_t text_file_logical_end(run_reading& r, int handle);
// A kind-49 record's field: 1 with *at and *size set, or -1.
int kind49_locate_field(const file_node& file, const field_node& field, const unsigned char** at,
                        int* size);

bool is_file_set(const file_node& file);

#endif  // REPORTWRITER_RUN_DATAFILES_H_
