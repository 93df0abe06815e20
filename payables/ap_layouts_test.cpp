// The AP record layouts as the payment cycle relies on them: the field
// table the driver loads, and the file catalogue that creates and rebuilds
// the files, must agree on every record length, and the fields the tasks
// cut by position must sit where the tasks expect them.

#include <string>

#include <gtest/gtest.h>

#include "platform/keyfile/catalogue.h"
#include "platform/keyfile/definition.h"
#include "runtime/share_block.h"
#include "shared/aplib_fields.h"

namespace {

struct Layouts : ::testing::Test {
  Layouts() {
    shared::DefineFieldsFile2(rt, table);
    shared::DefineFieldsFile3(rt, table);
    shared::DefineFieldsFile4(rt, table);
    shared::DefineFieldsFile5(rt, table);
    shared::DefineFieldsFile6(rt, table);
    shared::DefineFieldsFile7(rt, table);
  }
  runtime::RunTimeShareBlock rt;
  shared::FieldTable table;
};

TEST_F(Layouts, FieldTableAndCatalogueAgreeOnEveryFile) {
  struct Case {
    int slot;
    const char* file;  // a name as the programs build it
    int fields;
    int length;
    std::vector<int> key_lengths;
  } cases[] = {
      {2, "APCOMP.D01", 38, 218, {2}},
      {3, "AP01VEND.D01", 29, 277, {6}},
      {4, "AP01ADDR.D01", 5, 91, {6}},
      {5, "AP01AUTO.D01", 33, 295, {8}},
      {6, "AP01INV.D01", 39, 237, {30, 13, 12, 36}},
      {7, "AP01DTL.D01", 16, 75, {10, 16, 21, 22}},
      {7, "AP01CHKS.D01", 16, 75, {29, 14}},  // the check file has the detail layout
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.at(c.slot, 0).start, c.fields) << c.file;
    EXPECT_EQ(shared::RecordLength(table, c.slot), c.length) << c.file;
    const keyfile::CatalogueEntry* entry = keyfile::FindInCatalogue(c.file);
    ASSERT_NE(entry, nullptr) << c.file;
    EXPECT_EQ(entry->definition.record_length, static_cast<std::uint32_t>(c.length)) << c.file;
    ASSERT_EQ(entry->definition.keys.size(), c.key_lengths.size()) << c.file;
    for (std::size_t k = 0; k < c.key_lengths.size(); ++k) {
      EXPECT_EQ(entry->definition.keys[k].length, c.key_lengths[k]) << c.file << " key " << k + 1;
    }
  }
  // The transfer files are cut by fixed positions, not through the table.
  EXPECT_EQ(shared::RecordLength(table, 8), 67);
  EXPECT_EQ(shared::RecordLength(table, 10), 50);
  EXPECT_EQ(keyfile::FindInCatalogue("AP01JOBC.D01")->definition.record_length, 67u);
  EXPECT_EQ(keyfile::FindInCatalogue("AP01TGLT.D01")->definition.record_length, 50u);
  // The AP control record sits in the vendor file's control slot.
  EXPECT_EQ(keyfile::ControlPosition(277), 277u);
}

TEST_F(Layouts, FieldsTheTasksCutByPosition) {
  struct Case {
    int slot;
    int field;
    int start;
    int length;
    char type;
  } cases[] = {
      {2, 4, 19, 1, 'Y'},    // after-task return flag
      {2, 8, 23, 2, 'N'},    // generation code
      {2, 9, 25, 2, 'N'},    // current period
      {2, 17, 51, 6, 'N'},   // A/P account 1
      {2, 26, 105, 6, 'N'},  // cash account 1
      {2, 38, 162, 57, 'C'},
      {3, 10, 147, 8, 'Q'},  // balance owed
      {3, 11, 155, 8, 'N'},  // last check number
      {3, 27, 268, 1, 'Y'},
      {3, 29, 277, 1, 'C'},
      {4, 5, 82, 10, 'A'},
      {5, 33, 186, 110, 'A'},
      {6, 4, 32, 1, 'C'},    // document type
      {6, 27, 167, 2, 'D'},  // selection date
      {6, 36, 224, 4, 'L'},  // the invoice's own position
      {6, 39, 237, 1, 'C'},
      {7, 3, 30, 4, 'L'},    // the invoice's position
      {7, 8, 46, 8, 'Q'},
      {7, 16, 75, 1, 'C'},
  };
  for (const Case& c : cases) {
    const shared::FieldEntry& f = table.at(c.slot, c.field);
    EXPECT_EQ(f.start, c.start) << "slot " << c.slot << " field " << c.field;
    EXPECT_EQ(f.length, c.length) << "slot " << c.slot << " field " << c.field;
    EXPECT_EQ(f.type, c.type) << "slot " << c.slot << " field " << c.field;
  }
}

}  // namespace
