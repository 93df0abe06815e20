#include "reportwriter/run/sortlayout.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldStorageSize, ByDataType) {
  struct Case {
    int type, length, bytes;
  } cases[] = {
      {13, 9, 1},  {2, 9, 2},   {18, 4, 2},  {3, 9, 4},   {38, 9, 4},  {32, 9, 6},
      {5, 9, 8},   {39, 9, 8},  {36, 9, 10}, {8, 7, 4},   {8, 8, 5},   {19, 9, 4},
      {20, 10, 5}, {29, 7, 3},  {30, 7, 4},  {33, 12, 6}, {29, 18, 8}, {0, 25, 25},
      {29, 40, 8}, {30, 0, 1},  // digit counts outside 1-18 stay in the table
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_storage_size(c.type, c.length), c.bytes) << c.type << "/" << c.length;
  }
}

TEST(SortRecordLayout, TwoFilesTheSecondLinkedWithOneTextKey) {
  report_model m;
  for (int id : {1, 2}) {
    file_node* f = append_file_node(m);
    f->file_id = static_cast<std::int16_t>(id);
    f->records.emplace_back();  // one record descriptor without flag 1
  }
  m.file_chain[1]->linked = 1;
  field_node templ;
  templ.value_kind = kValueText;
  templ.length = 10;
  field_node* key = new_field_node(m, "NAME", templ, 0);
  m.sort_key_list.push_back(std::make_unique<sort_key>());
  m.sort_key_list[0]->field = key;
  ASSERT_EQ(sort_record_layout(m), 1);
  // Present bytes at 7-10, the linked file's position at 11-14, the key at
  // 15-24, a spare byte.
  EXPECT_EQ(m.file_chain[0]->sort_slot, 0);
  EXPECT_EQ(m.file_chain[1]->sort_slot, 11);
  EXPECT_EQ(m.sort_slot_counter, 15);
  EXPECT_EQ(m.sort_key_length, 10);
  EXPECT_EQ(m.sort_record_length, 26);
  EXPECT_EQ(m.sort_record.size(), 26u);
}

TEST(SortRecordLayout, GroupLinksDescriptorsNumbersDatesAndAComplexView) {
  report_model m;
  file_node* a = append_file_node(m);
  a->file_id = 1;
  a->records.resize(2);
  a->records[1].flag1 = 1;
  file_node* b = append_file_node(m);
  b->file_id = 2;
  b->links.emplace_back();
  b->links[0].link_mode = 3;  // a group link: one new_group byte
  field_node number;
  number.value_kind = kValueNumber;
  number.display_width = 8;
  number.owning_file = 1;
  number.data_type = 3;
  number.length = 4;
  field_node date;
  date.value_kind = kValueDate;
  date.owning_file = 2;
  date.data_type = 16;
  date.length = 6;
  field_node literal;
  literal.value_kind = kValueNumberLiteral;
  field_node* n = new_field_node(m, "QTY", number, 0);
  field_node* d = new_field_node(m, "DUE", date, 0);
  field_node* l = new_field_node(m, "", literal, 0);
  for (field_node* f : {n, d}) {
    m.sort_key_list.push_back(std::make_unique<sort_key>());
    m.sort_key_list.back()->field = f;
  }
  m.complex_view_flag = 1;
  ASSERT_EQ(sort_record_layout(m), 1);
  // Present bytes 7-10 (a, its two descriptors, b); a's flagged descriptor
  // 11-14; b's group byte 15; keys 16-33 (9 + 9); carried fields after.
  EXPECT_EQ(a->records[0].sort_slot, 0);
  EXPECT_EQ(a->records[1].sort_slot, 11);
  EXPECT_EQ(b->sort_slot, 15);
  EXPECT_EQ(m.sort_slot_counter, 16);
  EXPECT_EQ(m.sort_key_length, 18);
  EXPECT_EQ(n->sort_offset, 34);
  EXPECT_EQ(d->sort_offset, 38);  // 4 stored bytes of data type 3 before it
  EXPECT_EQ(l->sort_offset, 0);   // a literal is not carried
  EXPECT_EQ(m.sort_record_length, 38 + 6 + 1);
}

}  // namespace
