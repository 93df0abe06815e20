#include "reportwriter/run/join.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/run_files_test_support.h"
#include "reportwriter/run/sortlayout.h"

namespace {

// Vendors -> invoices -> detail lines, as the payables files hang together:
// an invoice's key begins with its vendor's code, a detail line's with its
// invoice's key. The files are written in an order other than key order.
class JoinTest : public RunFilesTest {
 protected:
  void SetUp() override {
    RunFilesTest::SetUp();
    WriteKeyedFile("VEND.D01", 12, 4, {"V003Third", "V001First", "V002NoInv", "V004Fourth"});
    WriteKeyedFile("INV.D01", 14, 8, {"V003I001", "V001I002", "V001I001", "V004I009"});
    WriteKeyedFile("DET.D01", 16, 10, {"V001I001L2", "V003I001L1", "V001I002L1", "V001I001L1",
                                       "V003I001L2"});
    vendors_ = &AddFile(1, 25, 12, "C:\\VEND.D01");
    vendors_->keys.push_back(Key(1, 1, 4, "C:\\VEND.K01"));
    invoices_ = &Child(2, 14, "C:\\INV.D01", 8, *vendors_, 4);
    detail_ = &Child(3, 16, "C:\\DET.D01", 10, *invoices_, 8);
  }

  // A keyed child whose key begins with the parent's value of link_length
  // bytes at the start of the parent's record.
  file_node& Child(int id, int record_length, const std::string& path, int key_length, file_node& parent,
                   int link_length) {
    file_node& f = AddFile(id, 25, record_length, path);
    std::string key_file = path;
    key_file[key_file.find('.') + 1] = 'K';
    f.keys.push_back(Key(1, 1, key_length, key_file));
    LinkUnder(f, parent, 1, link_length);
    return f;
  }

  // Every composite record of a live walk: the three records' keys, "-"
  // for a blank record.
  std::vector<std::string> Walk() {
    for (auto& f : m_.file_chain) EXPECT_EQ(open_data_file(r_, *f, true), 1);
    join_state j{r_};
    start_live_walk(j, *vendors_);
    std::vector<std::string> out;
    auto key = [&](const file_node& f, int n) {
      const std::string k = Record(f).substr(0, static_cast<size_t>(n));
      return k.find_first_not_of(' ') == std::string::npos ? std::string("-") : k;
    };
    while (next_composite_record(j) == 1 && out.size() < 50)
      out.push_back(key(*vendors_, 4) + " " + key(*invoices_, 8) + " " + key(*detail_, 10));
    return out;
  }

  file_node* vendors_ = nullptr;
  file_node* invoices_ = nullptr;
  file_node* detail_ = nullptr;
};

TEST_F(JoinTest, EveryInvoiceOnceUnderItsVendorAndDetailInKeyOrder) {
  EXPECT_EQ(Walk(), (std::vector<std::string>{
                        "V001 V001I001 V001I001L1",
                        "V001 V001I001 V001I001L2",
                        "V001 V001I002 V001I002L1",
                        "V002 - -",                   // a vendor without invoices, once
                        "V003 V003I001 V003I001L1",
                        "V003 V003I001 V003I001L2",
                        "V004 V004I009 -",            // an invoice without detail lines, once
                    }));
}

TEST_F(JoinTest, AChildValueOfNoLengthNeverMatches) {
  invoices_->links.front().third_length = 0;
  EXPECT_EQ(Walk(), (std::vector<std::string>{"V001 - -", "V002 - -", "V003 - -", "V004 - -"}));
}

TEST_F(JoinTest, TheKeyRangeEndsTheDrivingFile) {
  m_.key_range_flag = 1;
  m_.key_range_file = 1;
  m_.key_range_key = 1;
  m_.key_range_low = std::string("V002") + '\0';
  m_.key_range_high = std::string("V003") + '\0';
  EXPECT_EQ(Walk(), (std::vector<std::string>{"V002 - -", "V003 V003I001 V003I001L1",
                                              "V003 V003I001 V003I001L2"}));
}

// A text link of a keyed file ends at its first NUL: a parent value with a
// NUL inside matches the child value that has blanks from there on.
TEST_F(JoinTest, ATextLinkEndsAtItsFirstNul) {
  join_state j{r_};
  vendors_->record_buffer.assign(14, ' ');
  std::memcpy(vendors_->record_buffer.data(), "V0\0\0", 4);
  invoices_->record_buffer.assign(16, ' ');
  std::memcpy(invoices_->record_buffer.data(), "V0  I001", 8);
  invoices_->record_present = 1;
  EXPECT_EQ(child_mismatch(j, *invoices_, 1), 0);
  std::memcpy(invoices_->record_buffer.data(), "V0X I001", 8);
  EXPECT_EQ(child_mismatch(j, *invoices_, 1), 1);
}

TEST_F(JoinTest, ParentFieldsRepeatUntilTheParentMovesOn) {
  for (auto& f : m_.file_chain) ASSERT_EQ(open_data_file(r_, *f, true), 1);
  join_state j{r_};
  start_live_walk(j, *vendors_);
  field_node vendor_name;
  vendor_name.owning_file = 1;
  field_node line;
  line.owning_file = 3;
  std::vector<int> repeats;
  for (int n = 0; n < 3 && next_composite_record(j) == 1; ++n) {
    repeats.push_back(field_repeats(j, vendor_name));
    EXPECT_EQ(field_repeats(j, line), 0);
    j.round_first_file = 0;  // the production loop starts each record's round afresh
  }
  EXPECT_EQ(repeats, (std::vector<int>{0, 1, 1}));
}

// A file set over two companies: the driving file reads each member's
// records in turn, its children those of the same company.
TEST_F(JoinTest, AFileSetOverTwoCompanies) {
  WriteKeyedFile("VEND.D02", 12, 4, {"W001Other"});
  WriteKeyedFile("INV.D02", 14, 8, {"W001I777"});
  WriteKeyedFile("DET.D02", 16, 10, {"W001I777L1"});
  for (file_node* f : {vendors_, invoices_, detail_}) {
    const std::string base = f->data_path.substr(0, f->data_path.size() - 2);
    for (const char* company : {"01", "02"}) {
      choice_node t;
      t.selected = 1;
      ordered_list_insert(f->members, base + company, t);
    }
    for (auto& member : f->members) member->selected = 1;
  }
  const std::vector<std::string> got = Walk();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got.back(), "W001 W001I777 W001I777L1");
}

// A sorted rerun: the sort pass keeps, for each composite record, the
// positions of the records it was made of (and which were blank); read back
// from the sorted file in another order, the same composite records come
// out in that order, blank children and all.
TEST_F(JoinTest, ASortedRerunReplaysTheSameCompositeRecords) {
  ASSERT_EQ(sort_record_layout(m_), 1);
  for (auto& f : m_.file_chain) ASSERT_EQ(open_data_file(r_, *f, true), 1);
  join_state j{r_};
  start_live_walk(j, *vendors_);
  auto composite = [&] {
    std::string out;
    for (file_node* f : {vendors_, invoices_, detail_}) {
      const std::string k = Record(*f).substr(0, 10);
      out += (k.find_first_not_of(' ') == std::string::npos ? "-" : k.substr(0, k.find_last_not_of(' ') + 1)) + " ";
    }
    return out;
  };
  std::vector<std::string> live;
  std::string sorted_file;
  while (next_composite_record(j) == 1) {
    live.push_back(composite());
    // What the sort pass adds of its own: the round's first file, the
    // detail level and the present bytes.
    std::vector<unsigned char>& rec = m_.sort_record;
    rec[4] = static_cast<unsigned char>(j.round_first_file);
    rec[5] = 0;
    rec[6] = j.detail_level;
    size_t at = 7;
    for (auto& f : m_.file_chain) rec[at++] = f->record_present;
    sorted_file.insert(0, std::string(rec.begin(), rec.end()));  // the "sorted" order: reversed
  }
  ASSERT_EQ(live.size(), 7u);
  Write("c/RUN.SRT", sorted_file);
  m_.sorted_file_handle = file_open(dos_, "C:\\RUN.SRT", kOpenRead | kOpenBinary);
  ASSERT_GT(m_.sorted_file_handle, 0);
  m_.sorted_file_valid = 1;
  std::vector<std::string> replayed;
  while (next_composite_record(j) == 1 && replayed.size() < 20) replayed.push_back(composite());
  EXPECT_EQ(replayed, std::vector<std::string>(live.rbegin(), live.rend()));
}

}  // namespace

namespace {

// Record groups of a driving file: records of 10 bytes, a 6-character group
// key at 1 and the part's letter at 7. The parts are laid side by side in
// the composed buffer, so a composite record shows the group's header and
// its current detail together.
class RecordGroupTest : public RunFilesTest {
 protected:
  struct Part {
    int code;
    char letter;
    bool detail;
  };
  file_node& GroupedFile(const std::string& records, const std::vector<Part>& parts, int work_area_size) {
    Write("c/GROUPS.DAT", records);
    file_node& f = AddFile(1, 0, 10, "C:\\GROUPS.DAT");
    f.work_area_size = static_cast<std::int16_t>(work_area_size);
    f.dictionary_c = 1;  // where the group key lies
    if (work_area_size < 97) f.work_area.assign(static_cast<size_t>(work_area_size), 0);
    int offset = 0;
    for (const Part& p : parts) {
      r_node d;
      d.record_number = static_cast<std::int16_t>(p.code);
      d.part_length = 10;
      d.part_value = 7;
      d.part_type = 1;
      d.part_text[0] = p.letter;
      d.flag1 = p.detail ? 1 : 0;
      d.offset = static_cast<std::int16_t>(offset);
      offset += 10;
      f.records.push_back(d);
    }
    f.composed_buffer.assign(static_cast<size_t>(offset) + 2, ' ');
    return f;
  }
  void UseField(int part_code) {
    auto field = std::make_unique<field_node>();
    field->owning_file = 1;
    field->record_number = static_cast<std::int16_t>(part_code);
    m_.field_list.push_back(std::move(field));
  }
  // The composed buffer of every composite record, each part by its
  // record's last two characters ("-" for a blank part).
  std::vector<std::string> Walk(file_node& f) {
    EXPECT_EQ(open_data_file(r_, f, true), 1);
    join_state j{r_};
    start_live_walk(j, f);
    std::vector<std::string> out;
    while (next_composite_record(j) == 1 && out.size() < 20) {
      std::string line;
      for (const r_node& d : f.records) {
        const std::string part(f.composed_buffer.begin() + d.offset, f.composed_buffer.begin() + d.offset + 10);
        if (!line.empty()) line += " ";
        line += part.find_first_not_of(' ') == std::string::npos ? "-" : part.substr(8);
      }
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(RecordGroupTest, EachDetailOfAGroupComesOutWithItsHeader) {
  const std::string records = "GRP001H h1" "GRP001D d1" "GRP001D d2" "GRP002H h2" "GRP002D d3";
  const struct {
    const char* what;
    int work_area_size;
    bool detail_used;
    std::vector<std::string> want;
  } cases[] = {
      {"groups by key: the header ends the group before it", 6, true, {"h1 d1", "h1 d2", "h2 d3"}},
      {"a detail part nothing uses yields nothing: each header once", 6, false, {"h1 -", "h2 -"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_.file_chain.clear();
    m_.field_list.clear();
    file_node& f = GroupedFile(records, {{1, 'H', false}, {2, 'D', true}}, c.work_area_size);
    if (c.detail_used) UseField(2);
    EXPECT_EQ(Walk(f), c.want);
    close_data_files(r_);
  }
}

// The header's fields repeat while the details of its group go by, and
// not for the first detail of the next group.
TEST_F(RecordGroupTest, HeaderFieldsRepeatWithinTheirGroup) {
  file_node& f = GroupedFile("GRP001H h1" "GRP001D d1" "GRP001D d2" "GRP002H h2" "GRP002D d3",
                             {{1, 'H', false}, {2, 'D', true}}, 6);
  UseField(2);
  field_node header;
  header.owning_file = 1;
  header.record_number = 1;
  field_node detail;
  detail.owning_file = 1;
  detail.record_number = 2;
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  join_state j{r_};
  start_live_walk(j, f);
  std::vector<int> repeats;
  while (next_composite_record(j) == 1 && repeats.size() < 10) {
    repeats.push_back(field_repeats(j, header));
    EXPECT_EQ(field_repeats(j, detail), 0);
    j.round_first_file = 0;  // each composite record's round starts afresh
  }
  EXPECT_EQ(repeats, (std::vector<int>{0, 1, 0}));
}

// Scheme 98: each record read fills the first part not yet there, and the
// group comes out once when every part is there; the file's end ends the
// last one.
TEST_F(RecordGroupTest, AGroupOfEveryPartComesOutWhenAllAreThere) {
  file_node& f = GroupedFile("xxxxxxA a1" "xxxxxxB b1" "xxxxxxA a2" "xxxxxxB b2" "xxxxxxA a3",
                             {{1, 'A', false}, {2, 'B', false}}, 98);
  for (r_node& d : f.records) d.part_type = 98;
  EXPECT_EQ(Walk(f), (std::vector<std::string>{"a1 b1", "a2 b2", "a3 -"}));
}

// Kind 24: a header record counts the records of its group (itself
// included) at its eighth character; the record after the last of them is
// the next group's header.
TEST_F(RecordGroupTest, AHeaderCountsTheRecordsOfItsGroup) {
  file_node& f = GroupedFile("GRP001H\x03h1" "GRP001D d1" "GRP001D d2" "GRP002H\x02h2" "GRP002D d3",
                             {{1, 'H', false}, {2, 'D', true}}, 6);
  f.file_kind = 24;
  f.records[1].part_value = 8;  // the count, one byte
  f.records[1].part_type = 0;
  UseField(2);
  EXPECT_EQ(Walk(f), (std::vector<std::string>{"h1 d1", "h1 d2", "h2 d3"}));
}

// Scheme 97: one record is one group, a header at its start and a part
// repeated inside it; each repetition comes out with the header.
TEST_F(RecordGroupTest, RepeatedPartsInsideOneRecord) {
  Write("c/REPEATS.DAT", "H1..AAAABBBBCCCC" "H2..DDDDEEEE    ");
  file_node& f = AddFile(1, 0, 16, "C:\\REPEATS.DAT");
  f.work_area_size = 97;
  f.dictionary_c = 1;
  f.work_area.assign(97, 0);
  r_node header;
  header.record_number = 1;
  header.part_length = 4;
  header.part_value = 1;
  r_node repeated;
  repeated.record_number = 2;
  repeated.part_length = 4;
  repeated.part_value = 5;
  repeated.part_type = 3;  // repetitions a record holds
  repeated.flag1 = 1;
  repeated.offset = 4;
  f.records = {header, repeated};
  f.composed_buffer.assign(10, ' ');
  UseField(2);
  ASSERT_EQ(open_data_file(r_, f, true), 1);
  join_state j{r_};
  start_live_walk(j, f);
  std::vector<std::string> got;
  while (next_composite_record(j) == 1 && got.size() < 20)
    got.push_back(std::string(f.composed_buffer.begin(), f.composed_buffer.begin() + 8));
  EXPECT_EQ(got, (std::vector<std::string>{"H1..AAAA", "H1..BBBB", "H1..CCCC", "H2..DDDD", "H2..EEEE",
                                           "H2..    "}));
}

}  // namespace
