/*
 * Supplies fixed answers for the optional file packages, so that callers can link and run without
 * them. Nothing here reads its arguments, writes through a pointer or keeps state, so calls may
 * come in any order and a caller's buffers stay as they were. Functions that return int answer -1,
 * except kind30_open with -16 and interface_present with 1. For keyed access a caller can go
 * through optional_kind_access, which maps a file kind to its group of functions, or call a
 * function by name.
 */
#include "reportwriter/foundation/optionalaccess.h"

// Every entry answers as the package it stands for would when it is not
// installed; see the header. The arguments are deliberately unused.

void record_manager_call_kind(int, int, void*, void*, int, void*, int) {}

// Returns nothing and leaves the buffers alone, so a caller that looks for a result in them finds
// what it put there itself.
void record_manager_call(int, void*, void*, int, void*, int) {}

// In this group -1 comes back for a find as well as for a next, so a loop that stops on a negative
// answer ends before its first record. The key and record areas are not filled in.
int kind5_find_key(void*, const void*, void*) { return -1; }
int kind5_next_key(void*, void*) { return -1; }
int kind6_find_key(void*, const void*, void*) { return -1; }
int kind6_next_key(void*, void*) { return -1; }
// The two shared variants and kind6_key_lookup are not in the table below; they can be reached
// only by name.
int kind6_find_key_shared(void*, const void*, void*) { return -1; }
int kind6_key_lookup(void*, const void*, void*) { return -1; }
int kind6_next_key_shared(void*, void*) { return -1; }
int kind9_find_key(void*, const void*, void*) { return -1; }
int kind9_next_key(void*, void*) { return -1; }
int kind15_find_key(void*, const void*, void*) { return -1; }
int kind15_next_key(void*, void*) { return -1; }
int kind17_find_key(void*, const void*, void*) { return -1; }
int kind17_next_key(void*, void*) { return -1; }
int kind18_find_key(void*, const void*, void*) { return -1; }
int kind18_next_key(void*, void*) { return -1; }
int kind23_find_key(void*, const void*, void*) { return -1; }
int kind23_next_key(void*, void*) { return -1; }
int kind23_read_at(void*, std::uint32_t, void*) { return -1; }
int kind27_find_key(void*, const void*, void*) { return -1; }
int kind27_next_key(void*, void*) { return -1; }
int kind29_find_key(void*, const void*, void*) { return -1; }
int kind29_next_key(void*, void*) { return -1; }
int kind30_find_key(void*, const void*, void*) { return -1; }
int kind30_next_key(void*, void*) { return -1; }
int kind31_find_key(void*, const void*, void*) { return -1; }
int kind31_next_key(void*, void*) { return -1; }
int kind34_find_key(void*, const void*, void*) { return -1; }
int kind34_next_key(void*, void*) { return -1; }
// Also outside the table: kind 34 puts kind34_read_record in its third slot, not this function.
int kind34_step(void*, void*) { return -1; }
int kind34_read_record(void*, std::uint32_t, void*) { return -1; }
int kind37_find_key(void*, const void*, void*) { return -1; }
int kind37_next_key(void*, void*) { return -1; }
int kind37_read_at(void*, std::uint32_t, void*) { return -1; }
int kind40_find_key(void*, const void*, void*) { return -1; }
int kind40_next_key(void*, void*) { return -1; }
int kind40_read_at(void*, std::uint32_t, void*) { return -1; }
int kind45_find_key(void*, const void*, void*) { return -1; }
int kind45_next_key(void*, void*) { return -1; }
int kind46_find_key(void*, const void*, void*) { return -1; }
int kind46_next_key(void*, void*) { return -1; }
int kind47_find_key(void*, const void*, void*) { return -1; }
int kind47_next_key(void*, void*) { return -1; }
int kind50_find_key(void*, const void*, void*) { return -1; }
int kind50_next_key(void*, void*) { return -1; }

namespace {

// Ties one kind number to its find, next and read-by-position functions. The third is null for
// kinds that have no such function, so test it before calling.
struct KindEntries {
  int kind;
  optional_kind_entries entries;
};

// Which file kinds have keyed entry points, as the dictionary numbers them;
// two kinds sharing a package share its entries.
constexpr KindEntries kKinds[] = {
    {5, {kind5_find_key, kind5_next_key, nullptr}},
    {16, {kind5_find_key, kind5_next_key, nullptr}},
    {6, {kind6_find_key, kind6_next_key, nullptr}},
    {7, {kind6_find_key, kind6_next_key, nullptr}},
    {9, {kind9_find_key, kind9_next_key, nullptr}},
    {15, {kind15_find_key, kind15_next_key, nullptr}},
    {17, {kind17_find_key, kind17_next_key, nullptr}},
    {18, {kind18_find_key, kind18_next_key, nullptr}},
    {23, {kind23_find_key, kind23_next_key, kind23_read_at}},
    {27, {kind27_find_key, kind27_next_key, nullptr}},
    {49, {kind27_find_key, kind27_next_key, nullptr}},
    {29, {kind29_find_key, kind29_next_key, nullptr}},
    {30, {kind30_find_key, kind30_next_key, nullptr}},
    {39, {kind30_find_key, kind30_next_key, nullptr}},
    {31, {kind31_find_key, kind31_next_key, nullptr}},
    {34, {kind34_find_key, kind34_next_key, kind34_read_record}},
    {37, {kind37_find_key, kind37_next_key, kind37_read_at}},
    {40, {kind40_find_key, kind40_next_key, kind40_read_at}},
    {45, {kind45_find_key, kind45_next_key, nullptr}},
    {46, {kind46_find_key, kind46_next_key, nullptr}},
    {47, {kind47_find_key, kind47_next_key, nullptr}},
    {50, {kind50_find_key, kind50_next_key, nullptr}},
};

}  // namespace

// Searches the table from the top and returns a pointer into it, which stays valid for the whole
// run and must not be freed. Kind 16 gives the same functions as kind 5, though from its own row;
// a kind with no row, such as 8, gives null, which a caller has to check before using the entries.
const optional_kind_entries* optional_kind_access(int kind) {
  for (const KindEntries& k : kKinds) {
    if (k.kind == kind) return &k.entries;
  }
  return nullptr;
}

// Answers -16 where kind40_open answers -1, so a caller should not compare with -1 alone to detect
// a failed open.
int kind30_open(void*) { return -16; }
void kind30_read_first(void*) {}
int kind40_open(void*) { return -1; }
int kind40_close(void*) { return -1; }
int kind34_open_key(void*, int) { return -1; }
void kind34_close_key(void*, int) {}
void kind47_prepare(void*) {}
int key_type8_fetch(void*, const void*, void*) { return -1; }

// These four have no way to report that nothing was done: the value passed in keeps its old form
// and the output areas their old contents.
void code_value_convert(void*, void*) {}
void date_to_stored_form(void*, void*) {}
void kind34_field_value(void*, void*, void*) {}
void record_position(void*, void*) {}

void interface_start() {}
int interface_present() { return 1; }

// Each mode2 function with a result answers -1, beginning with start and attach, so a caller that
// checks the first step goes no further.
int mode2_start(void*) { return -1; }
int mode2_attach(const char*, const char*, const char*) { return -1; }
int mode2_open(void*, int) { return -1; }
int mode2_file_check(void*) { return -1; }
int mode2_read_first(void*, void*) { return -1; }
int mode2_fetch(void*, const void*, void*) { return -1; }
int mode2_read_at(void*, std::uint32_t, void*) { return -1; }
// Holds no connection, so it may be called after a failed attach, or more than once, without
// effect.
void mode2_detach() {}
void mode2_identify(void*) {}
void mode2_close_all() {}

// The mode3 calls follow the same pattern, but here ending the session also answers -1, unlike
// mode2_detach, which returns nothing.
int mode3_open_session(const char*, const char*) { return -1; }
int mode3_end() { return -1; }
int mode3_file_info(void*, void*) { return -1; }
int mode3_fetch(void*, const void*, void*) { return -1; }
int mode3_read(void*, void*) { return -1; }
int mode3_read_at(void*, std::uint32_t, void*) { return -1; }
// The remaining mode3 calls return nothing, so a caller learns that the package is absent only
// from those above that return int. After mode3_fetch_record the record area still holds its
// earlier contents.
void mode3_start() {}
void mode3_set_option(int) {}
void mode3_set_position(void*, std::uint32_t) {}
void mode3_attach_file(void*) {}
void mode3_select(void*, const void*) {}
void mode3_fetch_record(void*, void*) {}
void mode3_detach_file(void*) {}
