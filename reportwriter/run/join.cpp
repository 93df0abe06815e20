#include "reportwriter/run/join.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/selection.h"

namespace {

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
  if (first_of_parent && f.lookahead_pending) {
    f.lookahead_pending = 0;
    f.record_present = 1;
    j.r.current_record_position = f.lookahead_position;
    return f.lookahead_position < 0 ? -1 : 1;
  }
  return first_of_parent ? link_fetch(j.r, f) : link_fetch_next(j.r, f);
}

// The driving file's next file-set member, its first record waiting: 1, or
// -1 when no member is left.
int NextMember(join_state& j, file_node& f) {
  if (open_data_file(j.r, f, false) != 1) return -1;
  return start_live_walk(j, f) == 1 ? 1 : NextMember(j, f);
}

}  // namespace

int start_live_walk(join_state& j, file_node& driving) {
  j.r.driving_file_id = driving.file_id;
  j.round_first_file = 0;
  const int r = read_first_record(j.r, driving);
  driving.lookahead_pending = 1;
  driving.lookahead_position = r == 1 ? j.r.current_record_position : -1;
  return r;
}

int has_active_child(const report_model& m, int parent_id) {
  for (const auto& f : m.file_chain)
    if (f->parent_file_id == parent_id && f->linked && f->advance_flag && f->data_handle >= 0) return 1;
  return 0;
}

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
        if (s->linked && s->parent_file_id == p->file_id && s->data_handle >= 0) {
          p = s;
          break;
        }
      }
    }
    p->advance_flag = static_cast<std::uint8_t>(value);
    if (p->linked) return;
    f = p;
  }
}

int child_mismatch(join_state& j, const file_node& file, int /*status*/) {
  if (file.linked && !file.record_present) return 1;
  const file_node* parent = ById(j.r.m, file.parent_file_id);
  if (parent == nullptr) return 0;
  const std::vector<unsigned char>& parent_buffer =
      parent->composed_buffer.empty() ? parent->record_buffer : parent->composed_buffer;
  for (const l_node& l : file.links) {
    if (l.link_mode != 1 && l.link_mode != 5) continue;
    std::vector<unsigned char> child = ValueAt(file.record_buffer, l.third_position, l.third_length);
    std::vector<unsigned char> want = ValueAt(parent_buffer, l.parent_position, l.parent_length);
    if (l.child_type == 0) {
      if (is_isam_kind(file.file_kind)) CutAtNul(child);
      if (is_isam_kind(parent->file_kind)) CutAtNul(want);
    }
    if (child.empty()) return 1;  // a value of no length never matches
    want.resize(std::max(want.size(), child.size()), ' ');
    if (std::memcmp(child.data(), want.data(), child.size()) != 0) return 1;
  }
  return 0;
}

int advance_file(join_state& j, file_node& f) {
  int status = 1;
  const bool first = f.group_start != 0;
  if (first) {
    if (j.round_first_file == f.file_id) j.detail_level = 0;
    status = ReadRecord(j, f, true);
    if (status != 1 && IsDriving(j, f)) return -1;
  } else if (!f.record_present) {
    status = -1;
  } else {
    status = ReadRecord(j, f, false);
  }
  ComposeFromRead(f);
  if (IsDriving(j, f)) return status == 1 ? 1 : -1;
  if (!f.linked) {
    f.advance_flag = 0;
    return 1;
  }
  if (status == 1 && child_mismatch(j, f, status) == 0) {
    f.group_start = 0;
    ++f.match_count;
    mark_ancestor_advance(j, f, 0);
    return 1;
  }
  BlankRead(f);
  f.record_present = 0;
  f.advance_flag = 0;
  const file_node* parent = ById(j.r.m, f.parent_file_id);
  if (!(FirstLinkMode(f) == 5 && parent != nullptr && has_active_child(j.r.m, parent->file_id)))
    mark_ancestor_advance(j, f, 1);
  if (f.group_start) return 1;  // the parent's record goes out once with this file blank
  f.group_start = 1;
  f.match_count = 0;
  return -1;
}

int next_composite_record(join_state& j) {
  report_model& m = j.r.m;
  const std::vector<file_node*> chain = Chain(m);
  size_t i = 0;
  while (i < chain.size()) {
    file_node& f = *chain[i];
    if (f.data_handle < 0 || !f.advance_flag) {
      ++i;
      continue;
    }
    const int round_index = IndexOf(m, j.round_first_file);
    if (j.round_first_file == 0 || static_cast<int>(i) < round_index) j.round_first_file = f.file_id;
    const int r = advance_file(j, f);
    if (r == 1) {
      if (IsDriving(j, f) && m.key_range_flag == 1 && key_in_range(j.r.p, m, f) == 0) {
        if (NextMember(j, f) != 1) return -1;
        continue;
      }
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
      if (f.linked && link != nullptr && link->flag3 == 1 && !IsDriving(j, f)) return 1;
      ++i;
      continue;
    }
    if (IsDriving(j, f)) {
      if (NextMember(j, f) != 1) return -1;
      continue;
    }
    f.advance_flag = 0;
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
          c->advance_flag = 0;
          c = &s;
        }
      }
      if (c->linked || IsDriving(j, *c)) break;
      from = c;
      c = ById(m, c->parent_file_id);
    }
    i = static_cast<size_t>(IndexOf(m, c->file_id));
  }
  return 1;
}

int field_repeats(join_state& j, const field_node& field) {
  if (j.round_first_file == 0) return 0;
  for (const auto& f : j.r.m.file_chain) {
    if (f->file_id == j.round_first_file) {
      if (field.owning_file == 0) return 0;
      if (f->file_id != field.owning_file) return 0;
      return FirstLinkMode(*f) == 3 && !f->new_group ? 1 : 0;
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
