#include "reportwriter/run/join.h"

#include <gtest/gtest.h>

#include <cstring>

#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/run_files_test_support.h"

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

}  // namespace
