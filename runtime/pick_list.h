// FilePickList: a paged pick list of the keys of a file, shown as a pop-up
// menu, from which the user picks one record.
//
// The list reads the file through a PickListSource, so that it works on any
// keyed access: the file-table services provide one over a slot's key, the
// tests one over a table in memory. Entries come in key order; entries with
// the same key in record-position order.
//
// Each line is " " + the key part + " - " + the text part of the record
// (" - " and the text only when a text part is asked for). A page holds up to
// `rows` lines from the first entry at or after the start key up to the
// entry whose key, cut to the length of the end key, passes the end key.
// The menu spec (as for MenuShow) has its bottom row and its item count
// (characters 13-14 and 19-20 after the key set) written for each page, so
// "@@" may stand there.
//
// Keys: those of the menu (menu.h). PgDn shows the next page, PgUp the one
// before it, Ctrl-PgUp the first page again. Result: the line chosen, 1 up
// to the page's count (the slot's SlotKey and SlotRecordPos then hold the
// chosen entry's key and position, and the chosen line's text is returned
// in `chosen_line`); 201 when the list was left with Escape or was empty
// ("No selections available." is shown first); or the code of a function
// key of the spec's key set.

#ifndef HTA_RUNTIME_PICK_LIST_H_
#define HTA_RUNTIME_PICK_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;

struct PickEntry {
  std::string key;
  std::string record;
  std::int32_t position = 0;
};

// Keyed access for a pick list.
class PickListSource {
 public:
  virtual ~PickListSource() = default;
  // The first entry at or after (key, position) in (key, position) order;
  // false when there is none.
  virtual bool Seek(std::string_view key, std::int32_t position, PickEntry& entry) = 0;
  // The entry after the one Seek or Next gave last; false at the end.
  virtual bool Next(PickEntry& entry) = 0;
};

// The entries of one key of an open keyed file slot (its SlotKeyNumber),
// read through the file table's keyed operations: the list a program offers
// over its own file. The slot is the current slot when the source is made;
// each read makes it current again and leaves its SlotKey, SlotRecordPos and
// SlotRecord on the entry read. A keyed operation that fails (other than
// "not found" and "end of the index") is run-time error 57 naming the slot
// and status, for the program's error trap.
class SlotPickSource : public PickListSource {
 public:
  explicit SlotPickSource(RunTimeShareBlock& rt);
  bool Seek(std::string_view key, std::int32_t position, PickEntry& entry) override;
  bool Next(PickEntry& entry) override;

 private:
  bool Step(std::int16_t op, PickEntry& entry);
  RunTimeShareBlock& rt_;
  std::int16_t slot_;
};

struct PickListRequest {
  std::string spec;        // menu spec with "@@" for the count
  std::string start_key;   // the list starts at the first key at or after it
  std::string end_key;     // and ends after the last key that, cut to this length, is not above it
  int key_part_start = 1;  // the part of the key shown, from 1
  int key_part_length = 0;
  int text_start = 1;      // the part of the record shown after " - ", from 1
  int text_length = 0;     // 0: no text part
  int rows = 12;           // lines per page, 1 to 36
};

// REQUIRES: 1 <= rt.Files.FileSlot <= kFileSlotCount (the chosen entry is
// put there), 1 <= request.rows <= 36 (else run-time error 5).
std::int16_t FilePickList(RunTimeShareBlock& rt, const PickListRequest& request, PickListSource& source,
                          std::string& chosen_line);

}  // namespace runtime

#endif  // HTA_RUNTIME_PICK_LIST_H_
