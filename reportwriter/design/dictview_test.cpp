/*
 * Checks the dictionary load, the view pick and the file-name helpers against small dictionaries
 * written by the tests. The load runs on the fixture's s_, p_ and m_, and the results are read
 * from the file chain, the fields work file and the trace of prompts. Answers and picks have to be
 * queued before the call that asks for them. Where a test loads several times, settings made in s_
 * last until they are changed again. Damage is checked through the exit code and the reported
 * error text.
 */
#include "reportwriter/design/dictview.h"

#include <gtest/gtest.h>

#include "reportwriter/design/design_test_support.h"

namespace {

class DictViewTest : public DesignTest {
 protected:
  // Replaces the open dictionary by one of these records.
  void Rewrite(const std::vector<DictionaryRecord>& records) {
    // A shutdown has closed them already (their handles 0).
    for (int h : {p_.dictionary_data_handle, p_.dictionary_index_handle, p_.fields_work_handle}) {
      // The old files are closed before new ones are written under the same handles' fields; a
      // handle of 0 has nothing to close.
      if (h > 0) file_close(dos_, h);
    }
    WriteDictionary(records);
  }

  // View 7: vendors (file 1, two keys) and their invoices (file 2, two
  // record parts, a flagged key), linked twice.
  std::vector<DictionaryRecord> VendorsAndInvoices() {
    // A LinkSpec left at its defaults links file 2 under file 1, so both links here end up with
    // the invoices and name the vendors as parent.
    LinkSpec by_key;
    by_key.view = 7;
    by_key.kind = 6;
    by_key.child_type = 1;  // counts 6 in the link buffer
    LinkSpec with_constant;
    with_constant.view = 7;
    with_constant.constant = true;
    with_constant.constant_hex = "414243";  // "ABC"
    return {View("VENDORS AND INVOICES", 7, {1, 2}),
            Plain(FRecord({1, 277, 25, 0, false, "VEND.D01"})),
            Plain(KRecord(1, 1, 6, 0, "VEND.K01")),
            Plain(KRecord(1, 2, 6, 0, "VEND.K01")),
            Plain(KRecord(1, 2, 23, 0, "VEND.K01", 7)),
            Plain(FRecord({2, 237, 6, 0, false, "INV.D01"})),
            Plain(RRecord(2, 100, 1)),
            Plain(RRecord(2, 37, 2)),
            Plain(KRecord(2, 1, 4, 1, "INV.K01")),
            Plain(LRecord(by_key)),
            Plain(LRecord(with_constant)),
            Field("VENDOR-NAME", 1, 0),
            Field("BALANCE", 1, 5, "010"),
            Field("AMOUNT", 2, 5, "999", "0003")};
  }
};

TEST_F(DictViewTest, LoadBuildsTheFileChainWithItsPartsKeysAndLinks) {
  WriteDictionary(VendorsAndInvoices());
  ASSERT_EQ(load_dictionary_view(s_, 7), 1);
  ASSERT_EQ(m_.file_chain.size(), 2u);
  file_node& vendors = *m_.file_chain[0];
  file_node& invoices = *m_.file_chain[1];
  EXPECT_EQ(vendors.next, &invoices);
  EXPECT_EQ(vendors.file_id, 1);
  EXPECT_EQ(vendors.record_length, 277);
  EXPECT_EQ(vendors.data_path, "VEND.D01");
  // The record length of 277 and two bytes more.
  EXPECT_EQ(vendors.record_buffer.size(), 279u);
  // No record parts: the record buffer serves as the composed buffer.
  EXPECT_TRUE(vendors.composed_buffer.empty());
  EXPECT_EQ(vendors.composed_length, 0);
  // The longest key: key 2's two parts, 6 + 23.
  EXPECT_EQ(vendors.key_buffer_length, 29);
  // No link names the vendors as a child, so the parent id stays 0.
  EXPECT_EQ(vendors.parent_file_id, 0);
  EXPECT_EQ(vendors.data_handle, -1);

  ASSERT_EQ(invoices.records.size(), 2u);
  EXPECT_EQ(invoices.records[0].offset, 0);
  // The second part begins after the 100 bytes of the first; 100 and 37 give the composed length
  // of 137, and the buffer again has two bytes more.
  EXPECT_EQ(invoices.records[1].offset, 100);
  EXPECT_EQ(invoices.records[1].record_number, 2);
  EXPECT_EQ(invoices.composed_length, 137);
  EXPECT_EQ(invoices.composed_buffer.size(), 139u);
  // A flagged key part makes the key buffer at least 8.
  EXPECT_EQ(invoices.key_buffer_length, 8);
  EXPECT_EQ(invoices.key_buffer.size(), 9u);
  // Links: 6 for kind 6 with child type 1, then 6 + "ABC".
  ASSERT_EQ(invoices.links.size(), 2u);
  EXPECT_STREQ(invoices.links[1].constant_text, "ABC");
  // 6 for the first link and 9 for the second make 15.
  EXPECT_EQ(invoices.link_buffer.size(), 15u);
  EXPECT_EQ(invoices.parent_file_id, 1);
  EXPECT_EQ(invoices.parent, &vendors);
  EXPECT_EQ(invoices.linked, 1);
  EXPECT_EQ(invoices.advance_flag, 1);
  EXPECT_EQ(invoices.group_start, 1);
  // Neither file has a work area, a wildcard name or one of the kinds that count, and no link is
  // of kind 10, so nothing raises the flag.
  EXPECT_EQ(m_.complex_view_flag, 0);
  // Nothing to ask: no placeholders, no company file.
  EXPECT_TRUE(std::none_of(trace_.begin(), trace_.end(),
                           [](const std::string& t) { return t.rfind("ask", 0) == 0; }));
}

TEST_F(DictViewTest, FieldsWorkFileHoldsTheViewsFieldsSortedByName) {
  WriteDictionary(VendorsAndInvoices());
  ASSERT_EQ(load_dictionary_view(s_, 7), 1);
  const std::string dictionary = Read("c/HTA/ddmaster.dat");
  auto entry = [&](const std::string& name, const std::string& type, const std::string& order,
                   const std::string& help) {
    // The position of the D record in the raw dictionary file is the offset the entry must carry.
    // Searching for the letter with the padded name finds the record's first byte.
    const std::size_t at = dictionary.find("D" + Pad(name, 20));
    // The fixed "00" pairs are the occurrences and the second count, and the closing blank is the
    // date storage code; with them the key comes to 34 bytes ahead of the offset.
    std::string e = Pad(name, 20) + type + "00" + order + "00" + help + " ";
    for (int i = 0; i < 4; ++i) e += static_cast<char>((at >> (8 * i)) & 0xFF);
    return e;
  };
  // The length is given because the count's high byte is zero and would otherwise end the literal.
  // AMOUNT belongs to file 2 yet comes first, which shows one sort over all files and not one for
  // each.
  const std::string expected = std::string("\x03\x00", 2) + entry("AMOUNT", "05", "999", "0003") +
                               entry("BALANCE", "05", "010", "0000") +
                               entry("VENDOR-NAME", "00", "999", "0000");
  EXPECT_EQ(FieldsWorkFile(), expected);

  // A second load of a smaller view rewrites the count from the start.
  Rewrite({View("ONE", 1, {1}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"})),
           Field("ONLY", 1, 0)});
  ASSERT_EQ(load_dictionary_view(s_, 1), 1);
  // Only the first eight bytes are compared: the count of 1 and the start of the name.
  EXPECT_EQ(FieldsWorkFile().substr(0, 2 + 38).substr(0, 8), std::string("\x01\x00ONLY  ", 8));
}

TEST_F(DictViewTest, DamagedViewsEndTheProgramWithTheirCodes) {
  // The views below hold files 1 and 2 only, so a child or parent numbered 5 is not in the chain.
  // Part 3 is missing because file 1 has no R records at all.
  LinkSpec stray_child;
  stray_child.child = 5;
  LinkSpec stray_parent;
  stray_parent.parent = 5;
  LinkSpec missing_part;
  missing_part.parent_part = 3;
  const struct {
    std::vector<DictionaryRecord> records;
    int view;
    const char* error;
  } cases[] = {
      {{View("V", 1, {1}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"}))}, 8,
       "Code 1: 10,  Code 2: 8"},
      {{View("V", 1, {1, 9}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"}))}, 1,
       "Code 1: 11,  Code 2: 9"},
      {{View("V", 1, {1, 2}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"})),
        Plain(FRecord({2, 10, 0, 0, false, "B.DAT"})), Plain(LRecord(stray_child))},
       1, "Code 1: 13,  Code 2: 5"},
      {{View("V", 1, {1, 2}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"})),
        Plain(FRecord({2, 10, 0, 0, false, "B.DAT"})), Plain(LRecord(stray_parent))},
       1, "Code 1: 14,  Code 2: 5"},
      {{View("V", 1, {1, 2}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"})),
        Plain(FRecord({2, 10, 0, 0, false, "B.DAT"})), Plain(LRecord(missing_part))},
       1, "Code 1: 14,  Code 2: 3"},
  };
  for (const auto& c : cases) {
    Rewrite(c.records);
    // Every case ends in a shutdown with its message on the screen. Both are set back, so that
    // ReportedError sees the text of the current case alone.
    display_->tty.clear();
    p_.shutdown_step = 0;
    EXPECT_EQ(ExitCodeOf([&] { load_dictionary_view(s_, c.view); }), 55) << c.error;
    EXPECT_EQ(ReportedError(), c.error);
  }
}

TEST_F(DictViewTest, WhatMakesAViewComplex) {
  LinkSpec kind10;
  kind10.kind = 10;
  const struct {
    const char* label;
    std::vector<DictionaryRecord> records;
    int access_mode;
    int expected;
  } cases[] = {
      {"plain", {View("V", 1, {1}), Plain(FRecord({1, 10, 25, 0, false, "A.DAT"}))}, 0, 0},
      {"link kind 10",
       {View("V", 1, {1, 2}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"})),
        Plain(FRecord({2, 10, 0, 0, false, "B.DAT"})), Plain(LRecord(kind10))},
       0, 1},
      {"complex file with a work area",
       {View("V", 1, {1}), Plain(FRecord({1, 10, 0, 12, true, "A.DAT"}))}, 0, 1},
      {"complex file without one", {View("V", 1, {1}), Plain(FRecord({1, 10, 0, 0, true, "A.DAT"}))},
       0, 0},
      {"kind 24", {View("V", 1, {1}), Plain(FRecord({1, 10, 24, 0, false, "A.DAT"}))}, 0, 1},
      {"work area 97", {View("V", 1, {1}), Plain(FRecord({1, 10, 0, 97, false, "A.DAT"}))}, 0, 1},
      {"access mode 3", {View("V", 1, {1}), Plain(FRecord({1, 10, 0, 0, false, "A.DAT"}))}, 3, 1},
  };
  // The cases share one model, and "complex file without one" expects 0 straight after a case that
  // expects 1. It therefore also shows that each load clears the flag first.
  for (const auto& c : cases) {
    Rewrite(c.records);
    // Set for every case, as the value would otherwise carry over to the next load.
    s_.config.file_access_mode = c.access_mode;
    ASSERT_EQ(load_dictionary_view(s_, 1), 1) << c.label;
    EXPECT_EQ(m_.complex_view_flag, c.expected) << c.label;
  }
}

TEST_F(DictViewTest, PlaceholdersAreAskedInTheConfiguredOrderOnlyWhenANameHoldsThem) {
  const std::vector<DictionaryRecord> records = {
      View("V", 1, {1, 2}), Plain(FRecord({1, 10, 0, 0, false, "XY\"\"###.DAT"})),
      Plain(KRecord(1, 1, 4, 0, "XY\"\"###.IDX")), Plain(FRecord({2, 10, 0, 0, false, "PLAIN.DAT"}))};
  WriteDictionary(records);
  // A code that would lead a name elsewhere is asked again.
  prompts_.answers = {"..", "a\\b", "7", "5"};
  // The company question takes three answers, "..", "a\b" and "7", of which only the last is
  // accepted; "5" then answers the number question. The data file and its key file must get the
  // same replacements.
  ASSERT_EQ(load_dictionary_view(s_, 1), 1);
  // A one-character code for a run of two leaves the name one shorter; the
  // number 5 in a run of three is 005.
  EXPECT_EQ(m_.file_chain[0]->data_path, "XY7005.DAT");
  EXPECT_EQ(m_.file_chain[0]->keys[0].key_file, "XY7005.IDX");
  EXPECT_EQ(m_.file_chain[1]->data_path, "PLAIN.DAT");
  EXPECT_EQ(s_.current_company_code, "7");
  // File 1 is the first whose name holds "#"; file 2 has a plain name and is left alone.
  EXPECT_EQ(s_.number_placeholder_file, 1);
  EXPECT_EQ(TraceFrom("ask 215 line 24"),
            (Trace{"ask 215 line 24", "ask 215 line 24", "ask 215 line 24", "ask 298 line 22"}));

  // Line 8 position 6 "1": the number first. Leaving it releases the chain.
  trace_.clear();
  s_.config.line8[5] = '1';
  prompts_.answers = {"{Esc}"};
  // The second load reads the names from the dictionary again, placeholders included, so it has to
  // ask again. After Escape at the number the company question must not appear in the trace.
  EXPECT_EQ(load_dictionary_view(s_, 1), kLeave);
  EXPECT_EQ(trace_, (Trace{"ask 298 line 22"}));
  EXPECT_TRUE(m_.file_chain.empty());
}

TEST_F(DictViewTest, ANumberWiderThanItsPlaceholderIsAskedAgain) {
  WriteDictionary({View("V", 1, {1}), Plain(FRecord({1, 10, 0, 0, false, "R##.DAT"}))});
  p_.arguments = {"QRYX", "/NN123"};
  // 123 has three digits for a run of two, so the command line does not settle the number. "-4"
  // and "x" are refused and "42" fits, which makes three questions.
  prompts_.answers = {"-4", "x", "42"};
  ASSERT_EQ(load_dictionary_view(s_, 1), 1);
  EXPECT_EQ(m_.file_chain[0]->data_path, "R42.DAT");
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "ask 298 line 22"), 3);
}

// A file set over two companies' vendor files in the QXDATA directory: the
// first wildcard file is picked, the second follows it member by member.
TEST_F(DictViewTest, WildcardFilesBecomeMemberListsOverTwoCompanies) {
  // Only vendor files are created. The invoice names expected below exist nowhere on the disk, so
  // they can only come from the vendor members.
  Write("c/DATA/AP01VEND.D01", "");
  Write("c/DATA/AP01VEND.D02", "");
  Write("c/DATA/AP01VEND.D03", "");
  s_.env_qxdata = "C:\\DATA";
  s_.config.line8[3] = '1';
  WriteDictionary({View("V", 1, {1, 2}), Plain(FRecord({1, 277, 25, 0, false, "AP01VEND.D*"})),
                   Plain(FRecord({2, 237, 25, 0, false, "AP01INV.D*"}))});
  prompts_.picks = {{"AP01VEND.D01", "AP01VEND.D02"}};
  ASSERT_EQ(load_dictionary_view(s_, 1), 1);
  // TraceFrom gives the trace from the named entry to its end. A size of 1 means that nothing was
  // asked after this pick, so the second wildcard file raised no prompt of its own.
  EXPECT_EQ(TraceFrom("pick 287 help 0 columns 3 multiple: AP01VEND.D01 AP01VEND.D02 AP01VEND.D03")
                .size(),
            1u);
  auto members = [](const file_node& f) {
    std::vector<std::string> m;
    for (const auto& c : f.members) {
      // The unpicked AP01VEND.D03 is still in the first file's list, so only selected members are
      // collected.
      if (c->selected) m.push_back(c->text);
    }
    return m;
  };
  EXPECT_EQ(members(*m_.file_chain[0]),
            (std::vector<std::string>{"C:\\DATA\\AP01VEND.D01", "C:\\DATA\\AP01VEND.D02"}));
  EXPECT_EQ(members(*m_.file_chain[1]),
            (std::vector<std::string>{"C:\\DATA\\AP01INV.D01", "C:\\DATA\\AP01INV.D02"}));
  EXPECT_EQ(m_.complex_view_flag, 1);
  EXPECT_EQ(m_.file_chain[1]->search_block.size(), 43u);

  // Without the pick setting every match is taken, nothing asked.
  trace_.clear();
  s_.config.line8[3] = '0';
  ASSERT_EQ(load_dictionary_view(s_, 1), 1);
  // All three vendor files are selected now, with the same dictionary and the same names on disk.
  EXPECT_EQ(members(*m_.file_chain[0]).size(), 3u);
  EXPECT_TRUE(TraceFrom("pick 287").empty());

  // Leaving the pick, or marking nothing, leaves the load.
  s_.config.line8[3] = '1';
  // The first load gets Escape, the second a confirmed list with no mark; both must leave.
  prompts_.picks = {{"{Esc}"}, {}};
  EXPECT_EQ(load_dictionary_view(s_, 1), kLeave);
  EXPECT_TRUE(m_.file_chain.empty());
  EXPECT_EQ(load_dictionary_view(s_, 1), kLeave);
}

TEST_F(DictViewTest, AWildcardNameThatMatchesNothingReportsTheName) {
  WriteDictionary({View("V", 1, {1}), Plain(FRecord({1, 277, 25, 0, false, "NONE*.D01"}))});
  EXPECT_EQ(load_dictionary_view(s_, 1), kLeave);
  // Only the start of the entry is compared, since the DOS error code follows the name.
  EXPECT_EQ(trace_.back().rfind("file error NONE*.D01 ", 0), 0u) << trace_.back();
  EXPECT_TRUE(m_.file_chain.empty());
}

TEST(DeriveMemberName, EachWildcardTakesWhatTheFirstPatternsWildcardMatched) {
  // Members and patterns are bare names here, as derive_member_names passes them. The last case
  // has two wildcards and shows that they are matched by their order.
  const struct {
    const char* member;
    const char* first;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"APVEND.D01", "AP*.D01", "AP*.K01", "APVEND.K01"},
      {"AP.D01", "AP*.D01", "AP*.K01", "AP.K01"},  // the star matched nothing
      {"AP01VEND.D02", "AP01VEND.D*", "AP01INV.D*", "AP01INV.D02"},
      {"GL07MST.D01", "GL??MST.D01", "GL??TRN.D01", "GL07TRN.D01"},
      {"PR1X.D05", "PR?X.D*", "PR?Y.K*", "PR1Y.K05"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(derive_member_name(c.member, c.first, c.pattern), c.expected) << c.member;
  }
}

TEST_F(DictViewTest, DataPathsTakeTheQxdataDirectory) {
  const struct {
    const char* qxdata;
    const char* expected;
  } cases[] = {{"", "VEND.D01"}, {"C:\\DATA", "C:\\DATA\\VEND.D01"}, {"C:\\DATA\\", "C:\\DATA\\VEND.D01"},
               {"D:", "D:VEND.D01"}, {"/srv/data/", "/srv/data/VEND.D01"}};
  for (const auto& c : cases) {
    s_.env_qxdata = c.qxdata;
    EXPECT_EQ(build_data_path(s_, "VEND.D01"), c.expected) << c.qxdata;
  }
}

TEST_F(DictViewTest, ViewPickOffersTheViewsAlphabeticallyAndGivesTheNumber) {
  // Written neither in name order nor in number order, so the expected list can only come from
  // sorting by name, and the 2 for MIDDLE only from the record's number.
  WriteDictionary({View("ZETA", 3, {1}), View("ALPHA", 1, {1}), View("MIDDLE", 2, {1}),
                   Plain(FRecord({1, 10, 0, 0, false, "A.DAT"}))});
  prompts_.picks = {{"MIDDLE"}, {"{Esc}"}, {}};
  EXPECT_EQ(pick_view(s_), 2);
  EXPECT_EQ(trace_.front(), "pick 39 help 41 columns 2: ALPHA MIDDLE ZETA");
  EXPECT_EQ(pick_view(s_), kLeave);
  // The empty pick is confirmed without a mark, which must stay distinct from the Escape before
  // it.
  EXPECT_EQ(pick_view(s_), -16);

  // A dictionary without any V record leaves the list empty, which ends the program before a
  // prompt is shown.
  Rewrite({Plain(FRecord({1, 10, 0, 0, false, "A.DAT"}))});
  EXPECT_EQ(ExitCodeOf([&] { pick_view(s_); }), 55);
  EXPECT_EQ(ReportedError(), "Code 1: 4,  Code 2: -1");
}

}  // namespace
