/*
 * Checks selection results on hand-built condition nodes, then checks that reading through a
 * derived key range selects the same records as a full scan. The builders fill fields and
 * conditions directly, without the parser; a condition points at its operands, so they must
 * outlive it. The comparison tests need no data file. The key range tests derive a range into the
 * shared report model, which the read loop then consults, so the order of deriving, reading by
 * range and scanning matters.
 */
#include "reportwriter/run/selection.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "reportwriter/design/selectstmt.h"
#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/run_files_test_support.h"

namespace {

// The buffer size counts one byte more than the text: "SMITH" gets length 5 and buffer size 6. The
// kind also decides the data type, 0 for a literal and 12 for the rest.
field_node Text(const std::string& text, int kind = kValueTextLiteral) {
  field_node f;
  f.value_kind = static_cast<std::int16_t>(kind);
  f.data_type = kind == kValueTextLiteral ? 0 : 12;
  f.text_value = std::make_shared<std::string>(text);
  f.length = static_cast<std::int16_t>(text.size());
  f.text_buffer_size = static_cast<std::int16_t>(text.size() + 1);
  return f;
}

// The amount is given without its decimal point: 150 with 2 places is 1.50. Sign and magnitude go
// to make_amount separately, so -1 is passed as true and 1.
field_node Number(std::int64_t scaled, int places, int kind = kValueNumberLiteral) {
  field_node f;
  f.value_kind = static_cast<std::int16_t>(kind);
  f.decimal_places = static_cast<std::int16_t>(places);
  f.value = make_amount(scaled < 0, static_cast<std::uint64_t>(scaled < 0 ? -scaled : scaled));
  return f;
}

// The node does not own its operands; the tests pass addresses of locals. The first value goes in
// right, and a range's upper value or a list's further values go in more.
std::unique_ptr<expression_node> Condition(field_node* left, int code, field_node* right,
                                           std::vector<field_node*> more = {}) {
  auto n = std::make_unique<expression_node>();
  n->kind = 0;
  n->left = left;
  n->right = right;
  n->code = static_cast<std::int16_t>(code);
  n->more_operands = std::move(more);
  return n;
}

class ComparisonTest : public ::testing::Test {
 protected:
  // The high argument counts for kCompareRange alone; with another code it is dropped and the node
  // gets no further operands.
  int Passes(const std::string& data, int code, const std::string& right,
             const std::string& high = std::string()) {
    field_node left = Text(data, kValueText);  // a text value of the field's own
    field_node r = Text(right);
    field_node h = Text(high);
    auto c = Condition(&left, code, &r, code == kCompareRange ? std::vector<field_node*>{&h}
                                                              : std::vector<field_node*>{});
    return evaluate_condition(p_, m_, *c);
  }
  rw_program p_;
  report_model m_;
};

TEST_F(ComparisonTest, PatternsPrefixesAndCase) {
  // The SMITHSON rows show where the whole text counts and where a prefix does. Code 17 rejects it
  // against "SMITH", while 92 accepts it. Codes 20 and 21 differ on the same pair because the
  // first five characters compare as equal, which 20 lets pass and 21 does not.
  struct Case { const char* data; int code; const char* right; int passes; } cases[] = {
      {"SMITH", 17, "SM*", 1},     {"SM", 17, "SM*", 1},         {"JOHNSON", 17, "*SON", 1},
      {"JOHNSON", 17, "*OH*", 1},  {"", 17, "*", 1},             {"JONES", 17, "J?NES", 1},
      {"JANES", 17, "J?NES", 1},   {"A*B", 17, "A~B", 1},        {"AXB", 17, "A~B", 0},
      {"SMITHSON", 17, "SMITH", 0}, {"SMITHSON", 92, "SMITH", 1}, {"SMITHSON", 21, "SMITH", 0},
      {"SMITHSON", 20, "SMITH", 1}, {"smith", 17, "SMITH", 1},    {"Smith", 33, "SMITI", 1},
      {"SMITH", 36, "SM*", 0},     {"JONES", 36, "SM*", 1},      {"SMITH", 17, "", 0},
      {"SMITH", 20, "", 1},        {"JONES", -2, "SM*", 0},       {"ABA", 26, "ABB", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Passes(c.data, c.code, c.right), c.passes) << c.data << " " << c.code << " " << c.right;
  }
  // Cut to the three characters of "ABD", "ABDXYZ" equals the upper value and passes. "ABE" lies
  // above it, and "ABB" lies below "abc" once case is ignored.
  EXPECT_EQ(Passes("ABDXYZ", kCompareRange, "ABC", "ABD"), 1) << "the high bound over its own length";
  EXPECT_EQ(Passes("ABE", kCompareRange, "ABC", "ABD"), 0);
  EXPECT_EQ(Passes("ABB", kCompareRange, "abc", "abd"), 0);
}

TEST_F(ComparisonTest, NumbersCompareAtOneScaleAndTextNeverEqualsANumber) {
  field_node a = Number(15, 1, kValueNumber);  // 1.5
  field_node b = Number(150, 2);                // 1.50
  field_node c = Number(151, 2);
  // 15 at one place and 150 at two are the same number only after scaling: 1.5 becomes 150
  // hundredths, equal to b and one below c.
  EXPECT_EQ(compare_operands(p_, m_, a, b, 17), 0);
  EXPECT_EQ(compare_operands(p_, m_, a, c, 17), -1);
  EXPECT_EQ(compare_operands(p_, m_, Number(-1, 0, kValueNumber), Number(0, 0), 17), -1);

  // A text against a number: no code passes it as equal.
  field_node text = Text("5", kValueText);
  field_node five = Number(5, 0);
  // The text holds the very digit of the number, so a 0 for these codes shows that neither side is
  // converted to the other's kind.
  for (int code : {17, 92, 20, 26, 33, 21}) {
    auto n = Condition(&text, code, &five);
    EXPECT_EQ(evaluate_condition(p_, m_, *n), 0) << code;
  }
}

TEST_F(ComparisonTest, ConnectorsAndLists) {
  field_node smith = Text("SMITH", kValueText);
  field_node sm = Text("SM*"), jo = Text("JO*"), x = Text("X");
  // A group owns its two conditions, one on either side, with both counts at 1. Both test the same
  // field, so the two patterns alone decide the result.
  auto tree = [&](int connector, field_node* a, field_node* b) {
    auto g = std::make_unique<expression_node>();
    g->code = static_cast<std::int16_t>(connector);
    g->first_group = Condition(&smith, 17, a);
    g->rest = Condition(&smith, 17, b);
    g->count_first = g->count_rest = 1;
    return g;
  };
  // The group is a temporary that lives to the end of the statement, so the pointer from get()
  // stays valid through the call. In the first two cases the second condition decides: it fails
  // under "and", and passes under "or".
  EXPECT_EQ(evaluate_selection(p_, m_, tree(kConnectorAnd, &sm, &jo).get(), kConnectorAnd), 0);
  EXPECT_EQ(evaluate_selection(p_, m_, tree(kConnectorOr, &jo, &sm).get(), kConnectorOr), 1);
  EXPECT_EQ(evaluate_selection(p_, m_, tree(kConnectorOr, &jo, &x).get(), kConnectorOr), 0);
  // Only the last of the three values matches SMITH, so the search must go on past two misses.
  auto list = Condition(&smith, kCompareList, &jo, {&x, &sm});
  EXPECT_EQ(evaluate_condition(p_, m_, *list), 1) << "any value of the list";
}

// --- Key ranges ----------------------------------------------------------------

class KeyRangeTest : public RunFilesTest {
 protected:
  void SetUp() override {
    RunFilesTest::SetUp();
    file_node& f = AddFile(1, 25, 12, "C:\\NAMES.D01");
    f.keys.push_back(Key(1, 1, 8, "C:\\NAMES.K01"));
    // The field covers the same eight bytes at position 1 as key 1 of file 1, which lets a
    // condition on it give a range.
    name_.value_kind = kValueText;
    name_.owning_file = 1;
    name_.value_position = 1;
    name_.length = 8;
  }
  int Derive(const expression_node& n) {
    m_.key_range_flag = 2;
    release_key_range(m_);
    // Set again after the release, so that derivation starts from the same flag whatever
    // release_key_range leaves there.
    m_.key_range_flag = 2;
    return derive_key_range(m_, n);
  }
  field_node name_;
};

TEST_F(KeyRangeTest, BoundsOfAPatternCoverBothCases) {
  field_node ab = Text("Ab*");
  auto n = Condition(&name_, 17, &ab);
  ASSERT_EQ(Derive(*n), 1);
  ASSERT_EQ(m_.key_range_flag, 1);
  EXPECT_EQ(m_.key_range_file, 1);
  EXPECT_EQ(m_.key_range_key, 1);
  // Both bounds have nine bytes, eight of key and a NUL. Upper case sorts below lower case in
  // ASCII, so "AB" to "ab" encloses "Ab" and "aB" too; the 0xFF filling lets in whatever follows
  // the two letters.
  EXPECT_EQ(m_.key_range_low, std::string("AB") + std::string(7, '\0'));
  EXPECT_EQ(m_.key_range_high, std::string("ab") + std::string(6, '\xFF') + std::string(1, '\0'));
}

TEST_F(KeyRangeTest, WhichConditionsGiveNoRange) {
  field_node lit = Text("SMITH"), other = Text("JONES");
  field_node computed = name_;
  computed.value_kind = kValueComputed;
  field_node not_key = name_;
  not_key.value_position = 3;
  for (auto* n : {Condition(&name_, 36, &lit).release(), Condition(&computed, 17, &lit).release(),
                  Condition(&not_key, 17, &lit).release(),
                  Condition(&name_, kCompareList, &lit, {&other}).release()}) {
    // Takes back the pointer released into the list, so that the node is freed at the end of the
    // turn.
    std::unique_ptr<expression_node> owned(n);
    Derive(*owned);
    EXPECT_NE(m_.key_range_flag, 1) << n->code;
  }
  // A list on the chosen key gives the range up.
  auto first = Condition(&name_, 20, &lit);
  Derive(*first);
  ASSERT_EQ(m_.key_range_flag, 1);
  auto list = Condition(&name_, kCompareList, &lit, {&other});
  // Called directly, since Derive would first release the range that this list is meant to give
  // up.
  derive_key_range(m_, *list);
  EXPECT_EQ(m_.key_range_flag, 0);
}

TEST_F(KeyRangeTest, ABoundOnOneSideOpensTheOther) {
  field_node lit = Text("M");
  auto below = Condition(&name_, 33, &lit);
  Derive(*below);
  ASSERT_EQ(m_.key_range_flag, 1);
  // The open side still gets a full nine-byte bound: zeros at the low end, 0xFF before the NUL at
  // the high end.
  EXPECT_EQ(m_.key_range_low, std::string(9, '\0'));
  auto above = Condition(&name_, 21, &lit);
  Derive(*above);
  EXPECT_EQ(m_.key_range_high, std::string(8, '\xFF') + std::string(1, '\0'));
}

// Over random selections on keys of mixed case, reading from the key
// range's low key and leaving after its high key selects exactly what a
// full scan with the same selection selects; a narrow range reads fewer
// records.
TEST_F(KeyRangeTest, KeyRangeReadSelectsWhatAFullScanSelects) {
  // The fixed seed gives the same names and selections on every run, so a failing round can be
  // repeated.
  std::mt19937 random(4711);
  const std::string letters = "ABMSYZabmsyz";
  // A name's index becomes its record number: "smith" at index 3 is 1003, which the last check
  // looks for.
  std::vector<std::string> names = {"SMYTHE", "SZABO", "Smith", "smith", "SMITH", "sMiTh", "SM", "Sm"};
  for (int i = 0; i < 150; ++i) {
    std::string n;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int j = 0; j < length; ++j) n += letters[random() % letters.size()];
    names.push_back(n);
  }
  std::vector<std::string> records;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string rec = names[i];
    // Eight key bytes and a four-digit number make the 12-byte record; 158 names keep the numbers
    // within 1000 to 1157. The number tells records with equal names apart.
    rec.resize(8, ' ');
    rec += std::to_string(1000 + i);
    records.push_back(rec);
  }
  WriteKeyedFile("NAMES.D01", 12, 8, records, true);
  file_node& f = *m_.file_chain.front();
  r_.driving_file_id = 1;
  ASSERT_EQ(open_data_file(r_, f, true), 1);

  // Reads the driving file as the run does: from the low key while the
  // records stay in range, or all of it without a range.
  auto run = [&](const expression_node& n, bool use_range, std::int32_t* reads) {
    std::set<std::string> selected;
    // This clears the derived range in the model itself, so the range run must come before the
    // scan of the same selection.
    if (!use_range) m_.key_range_flag = 0;
    r_.records_read_total = 0;
    for (int got = read_first_record(r_, f); got == 1; got = next_by_key(r_, f)) {
      // Records arrive in key order, so the first one past the high key ends the read.
      if (m_.key_range_flag == 1 && key_in_range(p_, m_, f) == 0) break;
      if (evaluate_condition(p_, m_, n) == 1) selected.insert(Record(f).substr(8, 4));
    }
    *reads = r_.records_read_total;
    return selected;
  };

  const int codes[] = {17, 92, 20, 21, 26, 33, kCompareRange};
  int narrower = 0, ranged = 0;
  for (int round = 0; round < 300; ++round) {
    // The two texts come in no set order, so a range condition may have its upper value below its
    // lower one; both ways of reading must agree there as well.
    std::string a, b;
    for (int j = 0, n = 1 + static_cast<int>(random() % 3); j < n; ++j) a += letters[random() % letters.size()];
    for (int j = 0, n = 1 + static_cast<int>(random() % 3); j < n; ++j) b += letters[random() % letters.size()];
    if (random() % 3 == 0) a += '*';
    if (random() % 5 == 0) a[0] = '?';
    const int code = codes[random() % 7];
    field_node low = Text(a), high = Text(b);
    auto n = Condition(&name_, code, &low, code == kCompareRange ? std::vector<field_node*>{&high}
                                                                 : std::vector<field_node*>{});
    SCOPED_TRACE(a + " " + std::to_string(code) + " " + b);
    Derive(*n);
    std::int32_t range_reads = 0, scan_reads = 0;
    // Noted before the runs, because the scan resets the flag.
    const bool has_range = m_.key_range_flag == 1;
    const std::set<std::string> by_range = run(*n, true, &range_reads);
    const std::set<std::string> by_scan = run(*n, false, &scan_reads);
    ASSERT_EQ(by_range, by_scan);
    EXPECT_LE(range_reads, scan_reads);
    if (has_range) ++ranged;
    if (range_reads < scan_reads) ++narrower;
  }
  // Without these counts the test could pass with no range derived at all, since both runs would
  // then be the same scan.
  EXPECT_GT(ranged, 200) << "most random selections choose a key range";
  EXPECT_GT(narrower, 100) << "narrow ranges read fewer records";

  // The case the byte order hid: SM* keeps Smith and smith, and reads less.
  field_node sm = Text("SM*");
  auto n = Condition(&name_, 17, &sm);
  Derive(*n);
  std::int32_t range_reads = 0, scan_reads = 0;
  const std::set<std::string> got = run(*n, true, &range_reads);
  run(*n, false, &scan_reads);
  std::set<std::string> wanted;
  // The expected set is worked out from the names alone, without the selection code, so an error
  // common to both runs would still show.
  for (size_t i = 0; i < names.size(); ++i) {
    std::string upper = names[i];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.rfind("SM", 0) == 0) wanted.insert(std::to_string(1000 + i));
  }
  EXPECT_EQ(got, wanted);
  EXPECT_TRUE(got.count("1003")) << "smith";
  EXPECT_LT(range_reads, scan_reads);
}

}  // namespace
