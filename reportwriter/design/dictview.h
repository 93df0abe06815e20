// Views of the data dictionary: turning a view's dictionary records (V, F,
// R, K, L and D, typedrecord.h) into the report model's file chain, writing
// the view's field directory into the fields work file, filling the
// placeholders of the file names, binding the files to the company
// (startup.h) and expanding wildcard file names into member lists; and the
// dialog in which the user picks a view.
//
// The fields work file (qxflds.1) is a 16-bit entry count, then the entries,
// 38 bytes each, in ascending order of their first 34 bytes: the field name
// (20), the data type (2), the occurrences (2), the pick-list order key (3),
// the second-dimension count (2), the help page (4), the date storage code
// (1), then the 32-bit little-endian offset of the field's D record in the
// dictionary. It reads as a record index with 34-byte keys.
//
// What a caller may rely on:
// - A load either answers 1 with the whole chain built and bound, or -15
//   with the chain released (the user left a prompt, or the company binding
//   refused); a damaged dictionary ends the program through internal_error
//   with the view load's codes (10-14, 12).
// - The dictionary's index is held shared for the whole load, so that no
//   stored query rewrites it between the records of one view.

#ifndef REPORTWRITER_DESIGN_DICTVIEW_H_
#define REPORTWRITER_DESIGN_DICTVIEW_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "reportwriter/design/designstate.h"
#include "reportwriter/design/reportmodel.h"
#include "reportwriter/design/typedrecord.h"

// Internal-error places of the view load and the view pick.
inline constexpr int kPlaceViewIndex = 3;
inline constexpr int kPlaceViewPick = 4;
inline constexpr int kPlaceNoView = 10;
inline constexpr int kPlaceNoFileRecord = 11;
inline constexpr int kPlaceViewLoad = 12;
inline constexpr int kPlaceLinkFile = 13;
inline constexpr int kPlaceLinkParent = 14;

// Screens and help pages.
inline constexpr int kScreenViewPick = 39;
inline constexpr int kHelpViewPick = 41;
inline constexpr int kScreenViewFiles = 287;

inline constexpr int kFieldEntryBytes = 38;
inline constexpr int kFieldEntryKeyBytes = 34;

// Loads view `view_number` from the open dictionary into s.m's file chain
// and rewrites the fields work file (p.fields_work_handle). 1 or -15.
int load_dictionary_view(design_state& s, int view_number);

// Releases the chain with everything its files own.
void free_file_chain(design_state& s);

// The view pick: the view number chosen, -15 on Escape, -16 when nothing
// was chosen. No views at all: internal error (4, -1).
int pick_view(design_state& s);

// The chosen member files of a wildcard file: 1 (the file's member list
// holds them) or -15 (no file matches, or the user left or chose none).
int pick_view_files(design_state& s, file_node& file);

// The members of a later wildcard file from those of the first: each member
// name matched against the first pattern, the text each wildcard took put
// in place of the same wildcard of `file`'s own pattern. 1.
int derive_member_names(const choice_list& members, std::string_view first_pattern,
                        file_node& file);

// What a member name gives for each wildcard of the pattern ("?" one
// character, "*" up to the character that follows it in the pattern), and
// the name the second pattern makes of them.
std::string derive_member_name(std::string_view member, std::string_view first_pattern,
                               std::string_view pattern);

// Calls visit with every dictionary record filed under a key that begins
// with prefix (a letter and up to five characters), in index order: the
// record (letter first), the tails it read with and its offset; a false
// answer ends the walk. The index is held shared while its entries are
// read. Index failures are internal error (place, result); a record that
// cannot be read (place, -2).
void each_dictionary_record(
    design_state& s, const std::string& prefix, int place,
    const std::function<bool(const char* record, const typed_record_tails& tails,
                             std::uint32_t offset)>& visit);

// The directory of QXDATA (s.env_qxdata), a "\" unless it ends in "\", "/"
// or ":", then the name; the name alone without QXDATA.
std::string build_data_path(const design_state& s, std::string_view name);

#endif  // REPORTWRITER_DESIGN_DICTVIEW_H_
