/*
 * Builds composite records: one call of next_composite_record leaves a matching set of records in
 * the buffers of the linked files. In a live walk, which start_live_walk must begin, the chain is
 * passed in order; files marked with advance_flag read on, and one that has run out sends control
 * back to its parent or to an earlier sibling. Files with record groups collect their parts in
 * composed_buffer, and the record that ends a group waits there as a look-ahead for the next.
 * While a sort record is being built, the positions read are noted in its slots; once the sorted
 * file is valid, replay_file reads the records again from those positions.
 */
#include "reportwriter/run/join.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/extract.h"
#include "reportwriter/run/selection.h"

namespace {

// The pointers are borrowed from the chain, which keeps ownership, so the list is good only while
// no file is added or removed.
std::vector<file_node*> Chain(report_model& m) {
  std::vector<file_node*> out;
  for (auto& f : m.file_chain) out.push_back(f.get());
  return out;
}

int IndexOf(report_model& m, int file_id) {
  for (size_t i = 0; i < m.file_chain.size(); ++i)
    if (m.file_chain[i]->file_id == file_id) return static_cast<int>(i);
  return -1;
}

file_node* ById(report_model& m, int file_id) {
  const int i = IndexOf(m, file_id);
  return i < 0 ? nullptr : m.file_chain[static_cast<size_t>(i)].get();
}

const l_node* FirstLink(const file_node& f) { return f.links.empty() ? nullptr : &f.links.front(); }
// -1 stands for a file without links, so comparisons with a link mode need no separate test for
// that.
int FirstLinkMode(const file_node& f) { return f.links.empty() ? -1 : f.links.front().link_mode; }

bool IsDriving(const join_state& j, const file_node& f) { return f.file_id == j.r.driving_file_id; }

void ComposeFromRead(file_node& f) {
  if (f.composed_buffer.empty()) return;  // the record buffer serves
  const size_t n = std::min(f.composed_buffer.size(), f.record_buffer.size());
  std::copy(f.record_buffer.begin(), f.record_buffer.begin() + static_cast<std::ptrdiff_t>(n),
            f.composed_buffer.begin());
}

void BlankRead(file_node& f) {
  const size_t n = std::min(f.record_buffer.size(), static_cast<size_t>(std::max<int>(f.record_length, 0)));
  std::fill(f.record_buffer.begin(), f.record_buffer.begin() + static_cast<std::ptrdiff_t>(n), ' ');
  ComposeFromRead(f);
}

// Bytes of a buffer at a 1-based position, cut to what the buffer holds.
std::vector<unsigned char> ValueAt(const std::vector<unsigned char>& b, std::int32_t position, int length) {
  std::vector<unsigned char> v;
  // A position below 1 loses its leading bytes, and the buffer's end cuts the rest: position 0
  // with length 3 gives 2 bytes. Callers have to check the size they get back.
  const std::int64_t at = static_cast<std::int64_t>(position) - 1;
  for (std::int64_t i = std::max<std::int64_t>(at, 0); i < at + length && i < static_cast<std::int64_t>(b.size()); ++i)
    v.push_back(b[static_cast<size_t>(i)]);
  return v;
}

void CutAtNul(std::vector<unsigned char>& v) {
  auto nul = std::find(v.begin(), v.end(), 0);
  std::fill(nul, v.end(), ' ');
}

// Takes the driving file's pending first record, or reads the next one.
int ReadRecord(join_state& j, file_node& f, bool first_of_parent) {
  // The waiting record's bytes are still in the read buffer, so nothing is read; only its position
  // is restored. A position of -1 stands for a first read that failed and is passed on as no
  // record.
  if (first_of_parent && f.lookahead_pending) {
    f.lookahead_pending = 0;
    f.record_present = 1;
    j.r.current_record_position = f.lookahead_position;
    return f.lookahead_position < 0 ? -1 : 1;
  }
  // The driving file's next record is simply its next one.
  return first_of_parent || IsDriving(j, f) ? link_fetch(j.r, f) : link_fetch_next(j.r, f);
}

// The driving file's next file-set member, its first record waiting: 1, or
// -1 when no member is left.
int NextMember(join_state& j, file_node& f) {
  if (open_data_file(j.r, f, false) != 1) return -1;
  // A member whose first read fails is passed over by trying the next, until one has a record or
  // none can be opened.
  return start_live_walk(j, f) == 1 ? 1 : NextMember(j, f);
}

bool HasGroups(const file_node& f) { return f.work_area_size != 0; }

// The access modes whose record interfaces this system does not have.
bool OutsideAccess(const join_state& j, const file_node& f) {
  const int mode = j.r.p.file_access_mode;
  return (mode == 2 && (f.file_kind == 0 || f.file_kind == 2)) || (mode == 3 && (f.file_kind == 12 || f.file_kind == 2));
}
bool AccessMode23(const join_state& j) { return j.r.p.file_access_mode == 2 || j.r.p.file_access_mode == 3; }

// A sort record is being built: the sort pass reads live.
bool BuildingSortRecord(const report_model& m) { return !m.sort_record.empty() && !m.sorted_file_valid; }

// Slot 0 is the driving file's; the others' slots come after the header.
void PutSlot(report_model& m, int slot, std::int32_t position) {
  if (slot < 0 || static_cast<size_t>(slot) + 4 > m.sort_record.size()) return;
  const std::uint32_t v = static_cast<std::uint32_t>(position);
  // Low byte first, whatever the machine: position 0x01020304 is stored as 04 03 02 01, and
  // SlotValue puts it together the same way.
  for (int i = 0; i < 4; ++i) m.sort_record[static_cast<size_t>(slot + i)] = static_cast<unsigned char>(v >> (8 * i));
}

std::int32_t SlotValue(const report_model& m, int slot) {
  // A slot outside the record reads as -1, the same value that is stored for a file or part
  // without a record.
  if (slot < 0 || static_cast<size_t>(slot) + 4 > m.sort_record.size()) return -1;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m.sort_record[static_cast<size_t>(slot + i)]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The positions a record read leaves in the sort record being built.
void WriteReadPosition(join_state& j, file_node& f) {
  report_model& m = j.r.m;
  // Outside the sort pass this does nothing, so advance_file can call it after its reads without
  // asking which pass is running.
  if (!BuildingSortRecord(m)) return;
  if (IsDriving(j, f)) {
    PutSlot(m, 0, j.r.current_record_position);
    return;
  }
  if (f.linked && f.sort_slot > 0) PutSlot(m, f.sort_slot, j.r.current_record_position);
  if (FirstLinkMode(f) == 3 && f.sort_slot > 0 && static_cast<size_t>(f.sort_slot) < m.sort_record.size())
    m.sort_record[static_cast<size_t>(f.sort_slot)] = f.new_group;
}

void BlankComposed(file_node& f) { std::fill(f.composed_buffer.begin(), f.composed_buffer.end(), ' '); }

// Copies n bytes of the read buffer from `from` (0-based) into the part's
// place in the composed buffer, as far as both buffers reach.
void CopyIntoPart(file_node& f, const r_node& part, std::int64_t from, int n) {
  for (int i = 0; i < n; ++i) {
    const std::int64_t src = from + i;
    const std::int64_t dst = static_cast<std::int64_t>(part.offset) + i;
    // The copy stops at the first byte that either buffer lacks. The rest of the part keeps what
    // it had, normally the blanks from clear_record_parts.
    if (src < 0 || src >= static_cast<std::int64_t>(f.record_buffer.size()) ||
        dst >= static_cast<std::int64_t>(f.composed_buffer.size()))
      break;
    f.composed_buffer[static_cast<size_t>(dst)] = f.record_buffer[static_cast<size_t>(src)];
  }
}

// The group key of the record just read: at the file's group key position
// (the dictionary's 32-bit number in front of the work area size), as long
// as the work area size.
std::vector<unsigned char> GroupKey(const file_node& f) {
  // 97, 98 and 99 choose a way of grouping and are not true key lengths, so they are held to the
  // record's length.
  const int length = f.work_area_size == 97 || f.work_area_size == 98 || f.work_area_size == 99
                         ? std::min<int>(f.work_area_size, f.record_length)
                         : f.work_area_size;
  return ValueAt(f.record_buffer, std::max<std::int32_t>(f.dictionary_c, 1), std::max(length, 0));
}

r_node* PartByCode(file_node& f, int code) {
  for (r_node& d : f.records)
    if (d.record_number == code) return &d;
  return nullptr;
}

r_node* NextPart(file_node& f, const r_node* d) {
  for (size_t i = 0; i + 1 < f.records.size(); ++i)
    if (&f.records[i] == d) return &f.records[i + 1];
  return nullptr;
}

// Where the next record comes from inside a group: the next one of the
// file for the parent's record, or none when no record is there.
int ReadOnInGroup(join_state& j, file_node& f) {
  if (!f.record_present) return -1;
  // The details already given out are blanked before the next one comes, while the header parts
  // stay in place for it.
  if (f.match_count != 0) clear_record_parts(j, f, true);
  if (f.work_area_size == 97) return 1;  // the group's parts lie in the record already read
  return ReadRecord(j, f, false);
}

// The record just read waits as the first of the next group.
void MakeLookahead(join_state& j, file_node& f) {
  // Only the position and the flag are kept. The bytes stay in the read buffer, so nothing else
  // may be read into this file before ReadRecord takes the look-ahead.
  f.lookahead_position = j.r.current_record_position;
  f.lookahead_pending = 1;
}

}  // namespace

int start_live_walk(join_state& j, file_node& driving) {
  j.r.driving_file_id = driving.file_id;
  j.round_first_file = 0;
  const int r = read_first_record(j.r, driving);
  // Set even when the read failed: the -1 then makes the first ReadRecord report no record instead
  // of reading again.
  driving.lookahead_pending = 1;
  driving.lookahead_position = r == 1 ? j.r.current_record_position : -1;
  return r;
}

// A child counts only if it is linked, open and still marked to advance. A caller that asks about
// a file's siblings must clear that file's own flag first, or it would find itself.
int has_active_child(const report_model& m, int parent_id) {
  for (const auto& f : m.file_chain)
    if (f->parent_file_id == parent_id && f->linked && f->advance_flag && f->data_handle >= 0) return 1;
  return 0;
}

// Passes the flag upwards to the nearest file that can deliver another record. value 1 makes that
// file move on in the next round; 0 holds it while this file still has matching records.
void mark_ancestor_advance(join_state& j, const file_node& file, int value) {
  report_model& m = j.r.m;
  const file_node* f = &file;
  while (!IsDriving(j, *f) && f->parent_file_id != 0) {
    file_node* p = ById(m, f->parent_file_id);
    if (p == nullptr) return;
    if (FirstLinkMode(*f) != 5) {
      // A sibling before this file that is linked to the same parent
      // advances in the parent's place.
      const int from = IndexOf(m, p->file_id), to = IndexOf(m, f->file_id);
      for (int i = from + 1; i < to; ++i) {
        file_node* s = m.file_chain[static_cast<size_t>(i)].get();
        // With A and B both linked to P and in that order, B's flag goes to A, so A runs through
        // its records before P moves; A's own flag goes to P.
        if (s->linked && s->parent_file_id == p->file_id && s->data_handle >= 0) {
          p = s;
          break;
        }
      }
    }
    p->advance_flag = static_cast<std::uint8_t>(value);
    // A linked ancestor may have further records, so the climb ends there. An unlinked one gives a
    // single record for its parent and hands the flag on.
    if (p->linked) return;
    f = p;
  }
}

int child_mismatch(join_state& j, const file_node& file, int /*status*/) {
  // A linked file without a record counts as a mismatch before its buffer is looked at, as the
  // bytes there may be old.
  if (file.linked && !file.record_present) return 1;
  const file_node* parent = ById(j.r.m, file.parent_file_id);
  if (parent == nullptr) return 0;
  const std::vector<unsigned char>& parent_buffer =
      parent->composed_buffer.empty() ? parent->record_buffer : parent->composed_buffer;
  for (const l_node& l : file.links) {
    // Links of other modes are not compared here and so never cause a mismatch.
    if (l.link_mode != 1 && l.link_mode != 5) continue;
    std::vector<unsigned char> child = ValueAt(file.record_buffer, l.third_position, l.third_length);
    std::vector<unsigned char> want = ValueAt(parent_buffer, l.parent_position, l.parent_length);
    if (l.child_type == 0) {
      if (is_isam_kind(file.file_kind)) CutAtNul(child);
      if (is_isam_kind(parent->file_kind)) CutAtNul(want);
    }
    if (child.empty()) return 1;  // a value of no length never matches
    // The parent's value is filled with blanks to the child's length and only that many bytes are
    // compared: a child's "AB" with three blanks matches a parent's "AB", and a child's "AB" also
    // matches a parent's "ABC".
    want.resize(std::max(want.size(), child.size()), ' ');
    if (std::memcmp(child.data(), want.data(), child.size()) != 0) return 1;
  }
  return 0;
}

namespace {

// A file whose records stand alone, after its read.
int AdvanceStandalone(join_state& j, file_node& f, int status) {
  ComposeFromRead(f);
  if (IsDriving(j, f)) return status == 1 ? 1 : -1;
  // An unlinked file contributes one record and never holds back the round: it returns 1 even when
  // nothing was found, and is not read again until its parent's move sets the flag.
  if (!f.linked) {
    f.advance_flag = 0;
    return 1;
  }
  if (status == 1 && child_mismatch(j, f, status) == 0) {
    f.group_start = 0;
    ++f.match_count;
    // Holding the ancestors keeps the parent's record in place, so the next round brings this
    // file's next match.
    mark_ancestor_advance(j, f, 0);
    return 1;
  }
  BlankRead(f);
  f.record_present = 0;
  // The -1 in the slot makes replay_file show the file blank for this composite record as well.
  if (BuildingSortRecord(j.r.m) && f.sort_slot > 0) PutSlot(j.r.m, f.sort_slot, -1);
  f.advance_flag = 0;
  const file_node* parent = ById(j.r.m, f.parent_file_id);
  // With link mode 5 the parent waits until none of its children is active. This file's own flag
  // was cleared just above, so it does not count itself.
  if (!(FirstLinkMode(f) == 5 && parent != nullptr && has_active_child(j.r.m, parent->file_id)))
    mark_ancestor_advance(j, f, 1);
  if (f.group_start) return 1;  // the parent's record goes out once with this file blank
  // The file did have matches for this parent, so no blank record is due. It is set ready for the
  // next parent, and -1 sends the caller up the chain.
  f.group_start = 1;
  f.match_count = 0;
  return -1;
}

// A file with record groups after its read: collects the parts of the
// group, yields at a detail part, and ends the group at the record that
// starts the next one (which waits as the look-ahead). Returns 1, -1, or 2
// when advancing must start again at the group start.
int AdvanceGroup(join_state& j, file_node& f, int status) {
  const bool driving = IsDriving(j, f);
  for (;;) {
    bool ended = !f.group_start && group_ended(j, f, status) == 1;
    if (!ended && !driving && child_mismatch(j, f, status) == 1) {
      if (!f.group_start) {
        // Inside a group, a record that no longer matches the parent ends the group just as a new
        // key does. At a group start it means that the parent has no group here, and the parts are
        // left blank.
        ended = true;
      } else {
        mark_ancestor_advance(j, f, 1);
        f.new_group = 1;
        BlankComposed(f);
        return AccessMode23(j) && f.linked && FirstLinkMode(f) != 4 ? -1 : 1;
      }
    }
    if (ended) break;
    if (f.group_start && status != 1) {
      if (driving) return -1;
      mark_ancestor_advance(j, f, 1);
      return 1;
    }
    const int code = take_record_part(j, f);
    if (code != 0) {
      mark_ancestor_advance(j, f, 0);
      // match_count still tells of the detail before this one, so the level is set from the second
      // detail of a group on. field_repeats then treats the header's fields as repeats, while the
      // first detail still brings them as new.
      if (f.match_count != 0) j.detail_level = static_cast<std::uint8_t>(code);
      f.match_count = 1;
      if (f.linked && !driving) f.new_group = 0;
      return 1;
    }
    // A file with one part has no details to wait for: its header is the whole group and goes out
    // at once.
    if (driving && f.records.size() == 1 && f.records.front().present) {
      f.group_start = 1;
      return 1;
    }
    // A kind-24 group whose count is used up: the record just read is the
    // next group's header, which must start that group, not be passed over.
    if (f.file_kind == 24 && !f.group_start && !f.records.empty() &&
        f.group_part_code == f.records.front().record_number)
      break;
    // Reached after a header, a part that is not needed or a record that fits no part: none of
    // these is given out, so reading goes on.
    status = ReadOnInGroup(j, f);
  }
  // The end of the group.
  f.group_start = 1;
  // The other group forms already hold the record that ended the group. This one kept all its
  // parts in one record, so the next record has yet to be read.
  if (f.work_area_size == 97) status = ReadRecord(j, f, false);
  const bool mismatch = !driving && child_mismatch(j, f, status) == 1;
  // A count other than 0 means that details of this group have gone out, so only the next group is
  // of interest. With 0 the group had a header alone, which still has to go out once.
  if (f.match_count != 0) {
    if (driving) {
      if (status != 1) return -1;
      MakeLookahead(j, f);
      return 2;
    }
    if (mismatch) {
      mark_ancestor_advance(j, f, 1);
      const bool yields = AccessMode23(j) ? FirstLinkMode(f) == 4 || FirstLinkMode(f) == 5 : f.linked != 0;
      if (f.new_group && yields) return 1;
      f.new_group = 1;
      BlankComposed(f);
      return -1;
    }
    if (!f.linked) {
      mark_ancestor_advance(j, f, 1);
      BlankComposed(f);
      return -1;
    }
    MakeLookahead(j, f);
    return 2;
  }
  if (driving) {
    MakeLookahead(j, f);
    return 1;
  }
  if (mismatch) {
    mark_ancestor_advance(j, f, 1);
    f.new_group = 1;
    return 1;
  }
  if (!f.linked) {
    mark_ancestor_advance(j, f, 1);
    return 1;
  }
  // The header goes out now while the next group's first record waits. Clearing the ancestors'
  // flags keeps the parent in place for that group.
  MakeLookahead(j, f);
  f.new_group = 0;
  mark_ancestor_advance(j, f, 0);
  return 1;
}

}  // namespace

int advance_file(join_state& j, file_node& f) {
  for (;;) {
    int status = 1;
    const bool first = f.group_start != 0;
    if (first) {
      if (HasGroups(f)) {
        // Must come before the read: the link value is taken from the record still in the read
        // buffer and compared with the parent's current one.
        group_link_changed(j, f);
        BlankComposed(f);
        clear_record_parts(j, f, false);
      }
      // The file that leads the round starts a new group, so no header field counts as a repeat
      // yet.
      if (j.round_first_file == f.file_id) j.detail_level = 0;
      status = ReadRecord(j, f, true);
      // The driving file has no parent to give a blank record for, so its end is reported at once.
      if (status != 1 && IsDriving(j, f)) return -1;
      if (status == 1) WriteReadPosition(j, f);
    } else if (!f.record_present) {
      status = -1;
    } else if (HasGroups(f)) {
      status = ReadOnInGroup(j, f);
    } else {
      status = ReadRecord(j, f, false);
      if (status == 1 && f.linked) WriteReadPosition(j, f);
    }
    if (HasGroups(f)) {
      const int r = AdvanceGroup(j, f, status);
      // AdvanceGroup has set group_start and left a look-ahead, so the next pass takes that record
      // without reading and starts its group.
      if (r == 2) continue;  // the record that ended the group starts the next one
      return r;
    }
    return AdvanceStandalone(j, f, status);
  }
}


int next_composite_record(join_state& j) {
  report_model& m = j.r.m;
  const std::vector<file_node*> chain = Chain(m);
  if (m.sorted_file_valid) {
    if (read_sorted_record(j) != 1) return -1;
    for (file_node* f : chain)
      if (f->data_handle >= 0) replay_file(j, *f);
    return 1;
  }
  size_t i = 0;
  while (i < chain.size()) {
    file_node& f = *chain[i];
    // A file that is closed or not marked keeps its buffer, which is how a parent's values stay
    // the same across its children's records.
    if (f.data_handle < 0 || !f.advance_flag) {
      ++i;
      continue;
    }
    const int round_index = IndexOf(m, j.round_first_file);
    // Keeps the file earliest in the chain that has moved. field_repeats takes the files before it
    // as unchanged.
    if (j.round_first_file == 0 || static_cast<int>(i) < round_index) j.round_first_file = f.file_id;
    const int r = advance_file(j, f);
    if (r == 1) {
      if (IsDriving(j, f) && m.key_range_flag == 1 && key_in_range(j.r.p, m, f) == 0) {
        // A key outside the range gives up the rest of this file-set member. The index stays put,
        // so the loop reads the new member's waiting record next.
        if (NextMember(j, f) != 1) return -1;
        continue;
      }
      // New parent data makes the files below it stale, so they are marked and start afresh. A
      // later linked sibling is marked too, unless its mode is 5, but keeps its group state
      // because its parent has not changed.
      for (size_t k = i + 1; k < chain.size(); ++k) {
        file_node& after = *chain[k];
        if (after.parent_file_id == f.file_id ||
            (after.linked && f.parent_file_id != 0 && after.parent_file_id == f.parent_file_id &&
             FirstLinkMode(after) != 5)) {
          after.advance_flag = 1;
          if (after.parent_file_id == f.file_id) {
            after.group_start = 1;
            after.match_count = 0;
          }
        }
      }
      const l_node* link = FirstLink(f);
      // The round ends here with the files further down the chain not yet visited. Those just
      // marked keep their flag for the next call.
      if (f.linked && link != nullptr && link->flag3 == 1 && !IsDriving(j, f)) return 1;
      // A group's detail part that stands on its own ends the round.
      if (f.match_count != 0 && std::any_of(f.records.begin(), f.records.end(),
                                            [](const r_node& d) { return d.flag1 && d.flag2 == 1; }))
        return 1;
      ++i;
      continue;
    }
    if (IsDriving(j, f)) {
      if (NextMember(j, f) != 1) return -1;
      continue;
    }
    f.advance_flag = 0;
    // Another child of the parent can still fill the round, so this file simply stays blank and
    // the parent is not moved.
    if (f.linked && FirstLinkMode(f) == 5 && has_active_child(m, f.parent_file_id)) {
      ++i;
      continue;
    }
    // Climb to the file that must move on: the parent, or a sibling of this
    // file under it that still has records.
    file_node* c = ById(m, f.parent_file_id);
    const file_node* from = &f;
    for (;;) {
      if (c == nullptr) return -1;
      const int ci = IndexOf(m, c->file_id);
      for (int k = ci + 1; k < IndexOf(m, from->file_id); ++k) {
        file_node& s = *chain[static_cast<size_t>(k)];
        if (s.linked && s.data_handle >= 0 && s.advance_flag && s.parent_file_id == c->file_id) {
          // The sibling moves in the parent's place, so the parent's flag has to go, or both would
          // advance.
          c->advance_flag = 0;
          c = &s;
        }
      }
      // The climb ends at a file that can have more records. An unlinked one cannot, so its own
      // parent is tried in turn.
      if (c->linked || IsDriving(j, *c)) break;
      from = c;
      c = ById(m, c->parent_file_id);
    }
    // The walk goes back to that file, and the files after it are passed again with the flags its
    // move sets.
    i = static_cast<size_t>(IndexOf(m, c->file_id));
  }
  return 1;
}

// Gives 1 when the field's value is carried over from an earlier composite record. The chain is
// searched from the front: meeting the owner before the round's first file means that the owner
// did not move.
int field_repeats(join_state& j, const field_node& field) {
  if (j.round_first_file == 0) return 0;
  for (const auto& f : j.r.m.file_chain) {
    if (f->file_id == j.round_first_file) {
      if (field.owning_file == 0) return 0;
      const file_node* own = ById(j.r.m, field.owning_file);
      if (own == nullptr) return 0;
      // A mode 3 file whose link value still equals the parent's shows the same group as before,
      // so its fields repeat even though the file was passed in this round.
      if (FirstLinkMode(*own) == 3 && !own->new_group) return 1;
      // A header part of a group stays while the group's details go by.
      if (j.detail_level != 0)
        for (const r_node& d : own->records)
          if (d.record_number == field.record_number && d.record_number < j.detail_level && !d.flag1) return 1;
      // Before this, with detail_level 3, a field in part 1 counts as a repeat unless that part is
      // a detail itself.
      return 0;
    }
    if (f->file_id == field.owning_file) return 1;
  }
  return 0;
}

void prefetch_lone_child(join_state& j) {
  report_model& m = j.r.m;
  file_node* lone = nullptr;
  int count = 0;
  for (auto& f : m.file_chain)
    if (f->data_handle >= 0 && f->linked && !IsDriving(j, *f)) {
      lone = f.get();
      ++count;
    }
  // With two or more linked children, or a file set, the order of reading matters and nothing is
  // prepared. The count is tested first, so lone is not null when it is used.
  if (count != 1 || is_file_set(*lone)) return;
  bool after = false;
  for (auto& f : m.file_chain) {
    if (f.get() == lone) after = true;
    if (after && f->used[0]) return;  // the selection reads it or a file after it
  }
  lone->group_start = 1;
  lone->new_group = 1;
  mark_ancestor_advance(j, *lone, 1);
}

int group_ended(join_state& j, file_node& f, int status) {
  if (OutsideAccess(j, f)) return status == -1 ? 1 : 0;
  const std::vector<unsigned char> key = GroupKey(f);
  const int first_code = f.records.empty() ? 0 : f.records.front().record_number;
  if (f.work_area_size == 97 || f.file_kind == 24) {
    if (status == -1) return 1;
    // identify_record_part sets the part code back to the first part's once the counts are used
    // up, and that is the sign looked for here.
    return f.group_part_code == first_code ? 1 : 0;
  }
  if (f.work_area_size == 99) {
    if (status == -1) return 1;
    if (key.size() < 2 || f.records.empty()) return 0;
    // The record's two length bytes, low byte first, are compared with the header's part length:
    // 50 00 in hexadecimal is 80, so a header of 80 bytes ends the group before it.
    return (key[0] | (key[1] << 8)) == f.records.front().part_length ? 1 : 0;
  }
  if (f.work_area_size == 98) {
    if (status == -1) return 1;
    // Records fill the parts one after another, so the group is complete when no part is left
    // without one.
    return std::all_of(f.records.begin(), f.records.end(), [](const r_node& d) { return d.present != 0; }) ? 1 : 0;
  }
  // work_area holds the key that take_record_part saved from the group's first record. An empty
  // key equals nothing and ends the group.
  if (!key.empty() && key.size() <= f.work_area.size() && std::equal(key.begin(), key.end(), f.work_area.begin()))
    return 0;
  return 1;
}

std::int16_t part_repeat_count(const std::vector<unsigned char>& record, const file_node& f, const r_node& part) {
  if (part.part_type == 0) {
    const std::vector<unsigned char> b = ValueAt(record, part.part_value, 1);
    // The byte is read with its sign, so FF in hexadecimal is -1 and not 255.
    return b.empty() ? 0 : static_cast<std::int16_t>(static_cast<signed char>(b[0]));
  }
  const std::vector<unsigned char> raw = ValueAt(record, part.part_value, part.part_type);
  field_node value;
  // The part describes its count like a field: part_type is the length in bytes and the first two
  // characters of part_text give the data type. A temporary field lets the usual conversion read
  // it.
  value.data_type = static_cast<std::int16_t>(text_to_int(part.part_text, 2));
  value.length = part.part_type;
  extract_field_value(value, raw.data(), static_cast<int>(raw.size()), f.file_kind);
  return static_cast<std::int16_t>(amount_to_long(value.value));
}

r_node* identify_record_part(join_state& j, file_node& f) {
  if (f.records.empty()) return nullptr;
  r_node& first = f.records.front();
  if (f.work_area_size == 97 || f.file_kind == 24) {
    r_node* examined = nullptr;
    if (f.group_start) {
      examined = &first;
      if (f.records.size() > 1) {
        const r_node& second = f.records[1];
        // While the header is examined, the part after it is made ready. Its count comes from the
        // header record for kind 24, or is the part's fixed part_type when the work area size is
        // 97.
        f.group_part_code = second.record_number;
        f.group_repeat_count = f.file_kind == 24 && f.work_area_size != 97
                                   ? part_repeat_count(f.record_buffer, f, second)
                                   : second.part_type;
      } else {
        f.group_repeat_count = 0;
      }
    } else {
      examined = PartByCode(f, f.group_part_code);
      if (examined == nullptr) examined = &first;
    }
    if (f.work_area_size == 97) {
      // One record holds the group: the header, then each part repeated.
      if (f.group_start) return examined;
      // Parts with no repeats left are passed over. After the last one the code returns to the
      // header's, which makes group_ended report the end.
      while (f.group_repeat_count <= 0) {
        r_node* next = NextPart(f, examined);
        if (next == nullptr) {
          f.group_part_code = first.record_number;
          f.group_repeat_count = 0;
          return nullptr;
        }
        examined = next;
        f.group_part_code = next->record_number;
        f.group_repeat_count = next->part_type;
      }
      return examined;
    }
    // Kind 24: the header's count says how many records the group holds.
    --f.group_repeat_count;
    // The count was just lowered for the record in hand. A count of 2 is 1 at the header and 0 at
    // the record after it; the next one makes it -1 and moves on to the following part, whose
    // count is read from the composed buffer where the header was kept.
    while (f.group_repeat_count < 0) {
      r_node* next = NextPart(f, PartByCode(f, f.group_part_code));
      if (next == nullptr) {
        f.group_part_code = first.record_number;
        f.group_repeat_count = 0;
        return nullptr;
      }
      f.group_part_code = next->record_number;
      f.group_repeat_count = part_repeat_count(f.composed_buffer, f, *next);
      --f.group_repeat_count;
    }
    return examined;
  }
  for (r_node& d : f.records) {
    if (OutsideAccess(j, f)) return nullptr;  // no record interface answers here
    if (d.part_type == 98) {
      // The first part still without a record takes this one, so parts of this type are told apart
      // by order alone.
      if (!d.present) return &d;
      continue;
    }
    const std::int64_t at = static_cast<std::int64_t>(d.part_value) - 1;
    if (d.part_type == 99) {
      const std::vector<unsigned char> length = ValueAt(f.record_buffer, d.part_value, 2);
      if (length.size() == 2 && (length[0] | (length[1] << 8)) == d.part_length) {
        // Moves the data down over its two length bytes so that the part begins at its own
        // position. Going upwards is right because each source byte lies ahead of its target.
        for (int i = 0; i < d.part_length && at + 2 + i < static_cast<std::int64_t>(f.record_buffer.size()); ++i)
          f.record_buffer[static_cast<size_t>(at + i)] = f.record_buffer[static_cast<size_t>(at + 2 + i)];
        return &d;
      }
      continue;
    }
    const int n = std::clamp<int>(d.part_type, 0, static_cast<int>(sizeof d.part_text));
    const std::vector<unsigned char> located = ValueAt(f.record_buffer, d.part_value, n);
    // A record too short to hold the whole mark cannot be this part. A mark of length 0, on the
    // other hand, fits any record that gets this far, so the order of the parts matters.
    if (static_cast<int>(located.size()) < n) continue;
    bool equal = true;
    for (int i = 0; i < n && equal; ++i) {
      // Marks are filled with NUL in the part but with blanks in the record, so a NUL asks for a
      // blank.
      const unsigned char want = d.part_text[i] == '\0' ? ' ' : static_cast<unsigned char>(d.part_text[i]);
      equal = located[static_cast<size_t>(i)] == want;
    }
    if (equal) return &d;
  }
  return nullptr;
}

// A part that a field or an open child's link refers to is needed; types 10 and 11 do not count
// because they are not read from the part.
int part_not_needed(join_state& j, const file_node& f, const r_node& part) {
  report_model& m = j.r.m;
  for (const auto& field : m.field_list)
    if (field->owning_file == f.file_id && field->record_number == part.record_number && field->data_type != 10 &&
        field->data_type != 11)
      return 0;
  for (const auto& child : m.file_chain)
    if (child->parent_file_id == f.file_id && child->data_handle >= 0)
      for (const l_node& l : child->links)
        if (l.parent_record_part == part.record_number) return 0;
  if (part.part_type == 98) return part.flag1 ? 1 : 0;
  for (const r_node& d : f.records) {
    // An unused part is still kept when no detail part stands at or before it, because such a
    // header opens the group.
    if (d.flag1) return 1;
    if (&d == &part) break;
  }
  return 0;
}

int take_record_part(join_state& j, file_node& f) {
  r_node* p = identify_record_part(j, f);
  if (p == nullptr) return 0;
  if (part_not_needed(j, f, *p)) {
    // Dropping the count skips the remaining repeats of an unneeded part in one step instead of
    // one call each.
    if (f.work_area_size == 97 && !f.group_start) f.group_repeat_count = 0;
    return 0;
  }
  if (f.work_area_size == 97 && !f.group_start && f.group_repeat_count > 0) {
    // The count runs down while the place moves up: with position 11, 3 repeats and length 8,
    // counts 3, 2 and 1 give offsets 10, 18 and 26.
    const std::int64_t from = static_cast<std::int64_t>(p->part_value) - 1 +
                              static_cast<std::int64_t>(p->part_type - f.group_repeat_count) * p->part_length;
    CopyIntoPart(f, *p, from, p->part_length);
    --f.group_repeat_count;
  } else {
    CopyIntoPart(f, *p, 0, p->part_length);
  }
  p->present = 1;
  if (f.group_start) {
    f.group_start = 0;
    if (f.file_kind != 24 && f.work_area_size != 98 && f.work_area_size != 99) {
      // Saved from the record that opens the group, for group_ended to compare later records with.
      // The forms left out end by count, length or completeness and need no key.
      const std::vector<unsigned char> key = GroupKey(f);
      f.work_area.assign(key.begin(), key.end());
    }
  }
  if (p->flag1) {
    if (BuildingSortRecord(j.r.m) && p->sort_slot > 0) PutSlot(j.r.m, p->sort_slot, j.r.current_record_position);
    return p->record_number;
  }
  if (AccessMode23(j) && f.linked) return p->record_number;
  // A header alone is not given out. The 0 lets AdvanceGroup see at the group's end whether any
  // detail followed it.
  f.match_count = 0;
  return 0;
}

void clear_record_parts(join_state& j, file_node& f, bool details_only) {
  report_model& m = j.r.m;
  for (r_node& d : f.records) {
    if (details_only && !d.flag1) continue;
    // During a replay the presence flags come from the sort record, read just before, so only the
    // bytes are blanked then.
    if (!m.sorted_file_valid) d.present = 0;
    for (int i = 0; i < d.part_length; ++i) {
      const size_t at = static_cast<size_t>(d.offset + i);
      if (at < f.composed_buffer.size()) f.composed_buffer[at] = ' ';
    }
    if (!m.sorted_file_valid && d.sort_slot > 0) PutSlot(m, d.sort_slot, -1);
  }
}

void group_link_changed(join_state& j, file_node& f) {
  const l_node* l = FirstLink(f);
  if (l == nullptr || l->link_mode != 3) return;
  const file_node* parent = ById(j.r.m, f.parent_file_id);
  if (parent == nullptr) return;
  const std::vector<unsigned char> mine = ValueAt(f.record_buffer, l->third_position, l->third_length);
  const std::vector<unsigned char>& pb = parent->composed_buffer.empty() ? parent->record_buffer : parent->composed_buffer;
  // The parent's value is taken at the length of this file's value. If the parent's record is too
  // short for that, the sizes differ and a new group begins.
  const std::vector<unsigned char> theirs = ValueAt(pb, l->parent_position, static_cast<int>(mine.size()));
  f.new_group = mine.size() == theirs.size() && std::equal(mine.begin(), mine.end(), theirs.begin()) ? 0 : 1;
}

int read_sorted_record(join_state& j) {
  report_model& m = j.r.m;
  const int n = m.sort_record_length;
  // Seven bytes are the fixed head: the driving file's position in 0 to 3, the round's first file
  // in 4 and 5, the detail level in 6.
  if (n < 7 || m.sorted_file_handle <= 0) return -1;
  m.sort_record.resize(static_cast<size_t>(n));
  if (file_read(*j.r.p.dos, m.sorted_file_handle, m.sort_record.data(), n) != n) return -1;
  j.round_first_file = m.sort_record[4] | (m.sort_record[5] << 8);
  j.detail_level = m.sort_record[6];
  // One presence byte per file follows, each with one byte per part behind it, in chain order. If
  // the first file has 2 parts, byte 7 is that file, 8 and 9 are its parts and 10 is the second
  // file. The order must match how the record was built.
  size_t at = 7;
  for (auto& f : m.file_chain) {
    if (at < m.sort_record.size()) f->record_present = m.sort_record[at];
    ++at;
    for (r_node& d : f->records) {
      if (at < m.sort_record.size()) d.present = m.sort_record[at];
      ++at;
    }
  }
  return 1;
}

int replay_file(join_state& j, file_node& f) {
  report_model& m = j.r.m;
  if (m.complex_view_flag) return 1;  // the sort record carries the field values
  BlankComposed(f);
  f.group_start = 1;
  f.new_group = 1;
  clear_record_parts(j, f, false);
  if (f.work_area_size == 97 && !f.records.empty()) {
    f.group_part_code = f.records.front().record_number;
    f.group_repeat_count = 0;
  }
  int status = -1;
  // Taken from the sort record before the reads below, since these may set the flag anew.
  const bool present = f.record_present != 0;
  if (IsDriving(j, f)) {
    f.saved_position = SlotValue(m, 0);
    status = read_record_at_position(j.r, f);
  } else if (f.linked && f.sort_slot > 0) {
    f.saved_position = SlotValue(m, f.sort_slot);
    // A stored -1 means the file was blank in this composite record, so nothing is read and its
    // buffer is blanked below.
    status = f.saved_position >= 0 ? read_record_at_position(j.r, f) : -1;
    if (FirstLinkMode(f) == 3 && static_cast<size_t>(f.sort_slot) < m.sort_record.size())
      f.new_group = m.sort_record[static_cast<size_t>(f.sort_slot)];
  } else {
    status = link_fetch(j.r, f);
  }
  if (status != 1) BlankRead(f);
  // Both are required: the record was there when the sort record was built, and it could be read
  // again now.
  f.record_present = present && status == 1 ? 1 : 0;
  if (!HasGroups(f)) {
    ComposeFromRead(f);
    return 1;
  }
  for (;;) {
    if (!f.group_start && group_ended(j, f, status) == 1) {
      f.new_group = 1;
      f.group_start = 1;
      f.lookahead_pending = 1;
      f.lookahead_position = j.r.current_record_position;
      mark_ancestor_advance(j, f, 1);
      return 1;
    }
    if (f.group_start && status != 1) {
      if (IsDriving(j, f)) return -1;
      mark_ancestor_advance(j, f, 1);
      return 1;
    }
    const r_node* part = identify_record_part(j, f);
    // A detail part is recognised but not taken here, because its own record is fetched by
    // position below. A header is taken at once.
    const bool found = (part != nullptr && part->flag1) || take_record_part(j, f) != 0;
    if (found) {
      for (r_node& d : f.records) {
        if (d.sort_slot <= 0) continue;
        const std::int32_t position = SlotValue(m, d.sort_slot);
        if (position == -1) {
          for (int i = 0; i < d.part_length; ++i)
            if (static_cast<size_t>(d.offset + i) < f.composed_buffer.size()) f.composed_buffer[static_cast<size_t>(d.offset + i)] = ' ';
          continue;
        }
        // Clears the buffer first, so a shorter record does not leave bytes of the one before it
        // in the part.
        std::fill(f.record_buffer.begin(), f.record_buffer.end(), ' ');
        f.saved_position = position;
        if (read_record_at_position(j.r, f) == 1) take_record_part(j, f);
      }
      f.match_count = 1;
      return 1;
    }
    if (IsDriving(j, f) && f.records.size() == 1 && f.records.front().present) {
      f.group_start = 1;
      return 1;
    }
    // No part to stop at yet, so the walk reads on through the group until a detail is met or the
    // group ends.
    status = ReadRecord(j, f, false);
  }
}
