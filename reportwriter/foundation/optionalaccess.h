// Entry points of data-access packages this system does not have.
//
// The data dictionary can name file kinds that only outside record
// managers could read, and the configuration can choose outside access
// services (access modes 2 and 3). Start-up and the run side call these
// entry points for them as for any other kind; here every one gives the
// constant answer that sends its caller down the path for a file or service
// that is not there: a key search finds nothing (-1), an open fails (-1, or
// -16 for kind 30), a set-up or release step does nothing.
//
// What a caller may rely on:
// - Nothing here reads or changes its arguments: buffers, position blocks
//   and status words stay as the caller left them. Arguments may be null.
// - interface_present() is 1, so start-up goes on.
// - optional_kind_access() gives the keyed entry points of a file kind, or
//   null for a kind that has none here; a null member means the kind has no
//   such entry.

#ifndef REPORTWRITER_FOUNDATION_OPTIONALACCESS_H_
#define REPORTWRITER_FOUNDATION_OPTIONALACCESS_H_

#include <cstdint>

// --- Record-manager calls (input kinds 8 and 28; output type 130) ---------

// Operations: 0 open, 1 close, 6 next, 9 first at or after a key, 22 current
// position, 23 read at a position. The callers read the status they left.
void record_manager_call_kind(int file_kind, int operation, void* position_block, void* data,
                              int data_length, void* key, int key_number);
// Operations: 14 create, 2 insert, 1 close.
void record_manager_call(int operation, void* position_block, void* data, int data_length,
                         void* key, int key_number);

// --- Keyed access by file kind: -1, no record ------------------------------

using optional_find_key = int (*)(void* file, const void* key, void* record);
using optional_next_key = int (*)(void* file, void* record);
using optional_read_at = int (*)(void* file, std::uint32_t position, void* record);

int kind5_find_key(void* file, const void* key, void* record);
int kind5_next_key(void* file, void* record);
int kind6_find_key(void* file, const void* key, void* record);
int kind6_find_key_shared(void* file, const void* key, void* record);
int kind6_key_lookup(void* file, const void* key, void* record);
int kind6_next_key(void* file, void* record);
int kind6_next_key_shared(void* file, void* record);
int kind9_find_key(void* file, const void* key, void* record);
int kind9_next_key(void* file, void* record);
int kind15_find_key(void* file, const void* key, void* record);
int kind15_next_key(void* file, void* record);
int kind17_find_key(void* file, const void* key, void* record);
int kind17_next_key(void* file, void* record);
int kind18_find_key(void* file, const void* key, void* record);
int kind18_next_key(void* file, void* record);
int kind23_find_key(void* file, const void* key, void* record);
int kind23_next_key(void* file, void* record);
int kind23_read_at(void* file, std::uint32_t position, void* record);
int kind27_find_key(void* file, const void* key, void* record);
int kind27_next_key(void* file, void* record);
int kind29_find_key(void* file, const void* key, void* record);
int kind29_next_key(void* file, void* record);
int kind30_find_key(void* file, const void* key, void* record);
int kind30_next_key(void* file, void* record);
int kind31_find_key(void* file, const void* key, void* record);
int kind31_next_key(void* file, void* record);
int kind34_find_key(void* file, const void* key, void* record);
int kind34_next_key(void* file, void* record);
int kind34_step(void* file, void* record);
int kind34_read_record(void* file, std::uint32_t position, void* record);
int kind37_find_key(void* file, const void* key, void* record);
int kind37_next_key(void* file, void* record);
int kind37_read_at(void* file, std::uint32_t position, void* record);
int kind40_find_key(void* file, const void* key, void* record);
int kind40_next_key(void* file, void* record);
int kind40_read_at(void* file, std::uint32_t position, void* record);
int kind45_find_key(void* file, const void* key, void* record);
int kind45_next_key(void* file, void* record);
int kind46_find_key(void* file, const void* key, void* record);
int kind46_next_key(void* file, void* record);
int kind47_find_key(void* file, const void* key, void* record);
int kind47_next_key(void* file, void* record);
int kind50_find_key(void* file, const void* key, void* record);
int kind50_next_key(void* file, void* record);

// The keyed entry points of one file kind.
struct optional_kind_entries {
  optional_find_key find_key;
  optional_next_key next_key;
  optional_read_at read_at;  // null: the kind is not read by position
};

// The entries of file kind `kind`, or null when it has none here.
const optional_kind_entries* optional_kind_access(int kind);

// --- Opens, closes and preparations of these kinds -------------------------

int kind30_open(void* file);        // kinds 30 and 39: -16, not opened
void kind30_read_first(void* file);
int kind40_open(void* work_block);  // a 20-byte work block: -1
int kind40_close(void* work_block); // -1
int kind34_open_key(void* file, int key_number);  // -1
void kind34_close_key(void* file, int key_number);
void kind47_prepare(void* file_node);
int key_type8_fetch(void* file, const void* key, void* record);  // key types 8 and 9: -1

// Value conversions and the record position of these kinds: nothing.
void code_value_convert(void* field, void* value);
void date_to_stored_form(void* field, void* value);
void kind34_field_value(void* file, void* field, void* value);
void record_position(void* file, void* position);

// --- Start-up ---------------------------------------------------------------

void interface_start();
int interface_present();  // 1

// --- Access mode 2 ----------------------------------------------------------

int mode2_start(void* arguments);                          // -1
int mode2_attach(const char* id1, const char* id2, const char* id3);  // -1
int mode2_open(void* file, int file_kind);                 // -1
int mode2_file_check(void* file);                          // -1
int mode2_read_first(void* file, void* record);            // -1
int mode2_fetch(void* file, const void* key, void* record);  // -1
int mode2_read_at(void* file, std::uint32_t position, void* record);  // -1
void mode2_detach();
void mode2_identify(void* arguments);
void mode2_close_all();

// --- Access mode 3 ----------------------------------------------------------

int mode3_open_session(const char* connection, const char* mode);  // -1
int mode3_end();                                                   // -1
int mode3_file_info(void* file, void* info);                       // -1
int mode3_fetch(void* file, const void* key, void* record);        // -1
int mode3_read(void* file, void* record);                          // -1
int mode3_read_at(void* file, std::uint32_t position, void* record);  // -1
void mode3_start();
void mode3_set_option(int option);
void mode3_set_position(void* file, std::uint32_t position);
void mode3_attach_file(void* file);
void mode3_select(void* file, const void* selection);
void mode3_fetch_record(void* file, void* record);
void mode3_detach_file(void* file);

#endif  // REPORTWRITER_FOUNDATION_OPTIONALACCESS_H_
