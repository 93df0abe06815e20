// The report writer's keyed-file interface: the handful of ISAM calls it
// makes to read the accounting programs' data files and their index files,
// over the suite's keyed-file engine. Everything here reads; nothing writes.
//
// Files are known by numbers 0 to files - 1 (isam_init). A data file is
// opened with mode 3 under one number. An index file (the data name with
// "k" after the first ".") is opened with mode 11 and takes one number per
// key of its file: key k is addressed as the index's number + k - 1, so
// opening an index of k keys needs k free consecutive numbers.
//
// Keys and targets are fixed-length byte strings of the key's length;
// key buffers receive exactly that many bytes (no terminator).
// REQUIRES: target and found-key buffers hold at least the key's length,
// a record buffer at least the record length.
//
// What a caller may rely on: an open answers 0 or an error code (a number
// already taken, a missing or damaged file); the finds answer a record
// position, 0 when there is none; isam_find_greater given the key the last
// find of that key number returned steps to the next entry, duplicates of
// the key included, in the order of their record positions.
#ifndef REPORTWRITER_FOUNDATION_CTREE_H_
#define REPORTWRITER_FOUNDATION_CTREE_H_

#include <cstdint>

inline constexpr int kIsamDataMode = 3;
inline constexpr int kIsamIndexMode = 11;

// Error codes of the interface itself; other non-zero answers are the
// keyed-file engine's statuses (2 no such file, 5 in use, 110 wrong record
// length, 114 damaged file, ...).
inline constexpr int kIsamNotReady = 90;     // isam_init not called
inline constexpr int kIsamBadNumber = 91;    // outside 0 .. files-1, or not open as needed
inline constexpr int kIsamNumberTaken = 92;  // the number (or one the keys need) is in use
inline constexpr int kIsamBadMode = 93;      // an open mode other than 3 and 11
inline constexpr int kIsamBadArgument = 94;  // a null name or buffer

// Prepares the file table; closes anything open. 0 = ready.
int isam_init(int index_buffers, int files, int node_sectors);

int isam_open_file(int file_number, const char* file_name, int open_mode);

// Closes a data file, or an index (by its first number) with all its keys.
int isam_close_file(int file_number, int close_mode = 1);

// The position of the first entry whose key equals the target, 0 when none;
// the key is copied into key_buffer when one is given.
int32_t isam_find_equal(int key_file_number, const char* target, char* key_buffer = nullptr);

// The position of the first entry at or after the target, with its key
// copied into found_key; 0 and a zero-filled found_key when there is none.
int32_t isam_find_at_least(int key_file_number, const char* target, char* found_key);

// As isam_find_at_least for the first entry after the target.
int32_t isam_find_greater(int key_file_number, const char* target, char* found_key);

// Copies the record at the position into buffer. 0 = done; a zero
// position, a null buffer or a position that names no record fails.
int isam_read_record(int data_file_number, int32_t position, char* buffer);

// The key length of a key number, or the record length of a data number;
// 0 when the number is not open.
int isam_key_length(int key_file_number);
int isam_record_length(int data_file_number);

#endif  // REPORTWRITER_FOUNDATION_CTREE_H_
