// Joining the records of a run's files into composite records: the driving
// file's record with, for each file that hangs under a parent, the record
// that belongs to the parent's current record, one composite record per
// combination, read live from the files.
//
// What a caller may rely on:
// - Every parent record comes out at least once: a parent without a
//   matching child comes out once with the child's record blank.
// - A child's records come out in the order its reads give them (key
//   order for the suite's keyed files), each once under its parent.
// - A child value of no length never matches; a text link of a keyed file
//   ends at its first NUL (the bytes from there compare as blanks).
// - The driving file's end (after the last member of a file set) or the
//   end of its key range ends the run.
// - A file with record groups (a work area size not 0) gives one composite
//   record per detail part of a group, with the parts collected before it
//   (a header) beside it; the record that ends a group starts the next one.
//   The group ends where its key changes (a work area size of the key's
//   length), when every part is there (98), at a record of the first
//   part's length (99), when its parts are used up (97: repeated parts
//   inside one record; kind 24: a header that counts the group's records).
// - While the sort pass reads live, the positions of the records read are
//   written into the sort record; replaying a sorted record reads the same
//   records again from those positions.

#ifndef REPORTWRITER_RUN_JOIN_H_
#define REPORTWRITER_RUN_JOIN_H_

#include <cstdint>
#include <vector>

#include "reportwriter/run/recordread.h"

struct join_state {
  run_reading& r;
  int round_first_file = 0;  // the file nearest the head that advanced for this composite record
  int detail_level = 0;
};

// 1 a composite record is ready, -1 no more.
int next_composite_record(join_state& j);
// 1, or -1 when the file has no further record for its parent (the driving
// file: at its end).
int advance_file(join_state& j, file_node& file);
int child_mismatch(join_state& j, const file_node& file, int status);
void mark_ancestor_advance(join_state& j, const file_node& file, int value);
int has_active_child(const report_model& m, int parent_id);
// 1 when the field's value repeats the previous composite record's.
int field_repeats(join_state& j, const field_node& field);
void prefetch_lone_child(join_state& j);
// Readies the driving file for a live walk: its first record (from the key
// range's low key when there is one) waits to be taken. 1, or -1 when it
// has none.
int start_live_walk(join_state& j, file_node& driving);

// Record groups.
int group_ended(join_state& j, file_node& file, int status);
r_node* identify_record_part(join_state& j, file_node& file);
// A part's repeat count in the record buffer given.
std::int16_t part_repeat_count(const std::vector<unsigned char>& record, const file_node& file,
                               const r_node& part);
// The part code of the part taken, or 0 (none, or a part that yields nothing).
int take_record_part(join_state& j, file_node& file);
int part_not_needed(join_state& j, const file_node& file, const r_node& part);
void clear_record_parts(join_state& j, file_node& file, bool details_only);
void group_link_changed(join_state& j, file_node& file);

// The replay of composite records from the sorted file
// (report_model::sorted_file_handle, records of the sort record's length).
// 1, or -1 at its end.
int read_sorted_record(join_state& j);
int replay_file(join_state& j, file_node& file);

#endif  // REPORTWRITER_RUN_JOIN_H_
