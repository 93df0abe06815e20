/*
 * Tests the catalogue from its text to the keys it yields. Some tests look up names in the
 * compiled-in table and compare the definitions found; others parse a one-line catalogue, pass its
 * definition through EncodeHeader and DecodeHeader, and apply the decoded keys to records built by
 * hand, so they cover the header format and the key functions too. One creates a real file in a
 * scratch directory. Key numbers in the table count from 1, while the keys vectors here count from
 * 0.
 */
#include "platform/keyfile/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/keyfile/header.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

TEST(CatalogueTest, TheSuiteTableParsesAndEveryEntryFitsAHeader) {
  std::vector<CatalogueEntry> entries;
  std::string why;
  // The table is parsed again here because Catalogue() drops the reason for a failure and returns
  // an empty list; the size comparison below would show that.
  ASSERT_TRUE(ParseCatalogue(kCatalogueTable, &entries, &why)) << why;
  EXPECT_EQ(entries.size(), Catalogue().size());
  for (const CatalogueEntry& e : entries) {
    EXPECT_FALSE(EncodeHeader(e.definition).empty()) << e.pattern;
    for (const KeyDefinition& k : e.definition.keys) {
      // The key characters the segments make: a date gives six digits, a
      // condition none.
      unsigned total = 0;
      for (const KeySegment& s : k.segments) total += KeyWidth(s);
      EXPECT_LE(total, k.length) << e.pattern;
    }
  }
}

TEST(CatalogueTest, FindsFilesByTheirNames) {
  const struct {
    const char* name;
    uint32_t length;
    std::vector<int> key_lengths;
  } cases[] = {
      {"/data/ap/AP01VEND.D03", 277, {6}},
      {"ap07inv.d01", 237, {30, 13, 12, 36}},
      {"AP01DTL.D03", 75, {10, 16, 21, 22}},
      {"COMP.D@@", 750, {2}},
      {"APCOMP.D03", 218, {2}},
      {"POLINE.D01", 160, {7, 7, 19}},
      {"SITINV.D01", 355, {7, 7}},
      {"IN02MST.D01", 296, {19, 6, 4}},
  };
  for (const auto& c : cases) {
    const CatalogueEntry* e = FindInCatalogue(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->definition.record_length, c.length) << c.name;
    std::vector<int> lengths;
    for (const KeyDefinition& k : e->definition.keys) lengths.push_back(k.length);
    // Comparing the whole list checks the number of keys and their order as well as each length.
    EXPECT_EQ(lengths, c.key_lengths) << c.name;
  }
  EXPECT_EQ(FindInCatalogue("NOSUCH.D01"), nullptr);
  // One character more than the pattern is enough to miss, even though the start of the name fits.
  EXPECT_EQ(FindInCatalogue("AP01VENDX.D01"), nullptr);
}

TEST(CatalogueTest, NamesFindTheirOwnFileAndLookAlikesNone) {
  const struct {
    const char* name;
    const char* pattern;  // null: in no line of the catalogue
    uint32_t length;
    uint16_t value;
  } cases[] = {
      {"COMP.D@@", "COMP.D@@", 750, 0},
      {"COMP.D01", "COMP.D??", 400, 0},  // the single-user company file
      {"MODPTR.D@@", "MODPTR.D@@", 24, 0},
      {"SYSCOMP.D@@", "SYSCOMP.D@@", 400, 0},
      {"APCOMP.D01", "APCOMP.D??", 218, 0},
      {"APCOMP.D@@", nullptr, 0, 0},  // the default options the recovery copies
      {"GLCOMP.D01", "GLCOMP.D??", 128, 0},
      {"GL01MST.D01", "GL??MST.D??", 296, 0},
      {"IN01TRAN.D02", "IN??TRAN.D??", 46, 0},
      {"IN$$TRAN.D02", nullptr, 0, 0},  // the utilities' work file
      {"AP01TGLT.D01", "AP??TGLT.D??", 50, 114},
      {"APWORK.D01", "APWORK.D??", 50, 122},
      {"AP03X.D01", "AP??X.D??", 50, 124},
      {"AP03XS.D01", "AP??XS.D??", 50, 124},
      {"C:\\CO01\\AP\\ap01vend.d01", "AP??VEND.D??", 277, 102},
      {"AP01VEND.K01", nullptr, 0, 0},  // an index is no data file
      {"AP01VEND.D$$", nullptr, 0, 0},  // a purge's new file
      {"AP01VEND.D0", nullptr, 0, 0},
      {"AP0VEND.D01", nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    const CatalogueEntry* e = FindInCatalogue(c.name);
    // These names must find nothing; the loop moves on here because the checks below read through
    // the pointer.
    if (c.pattern == nullptr) {
      EXPECT_EQ(e, nullptr) << c.name << " took " << (e ? e->pattern : "");
      continue;
    }
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->pattern, c.pattern) << c.name;
    EXPECT_EQ(e->definition.record_length, c.length) << c.name;
    EXPECT_EQ(e->definition.file_value, c.value) << c.name;
  }
  // No two lines can claim one file: each line's own names find that line.
  for (const CatalogueEntry& e : Catalogue()) {
    // Every "?" becomes the same character, once a digit and once a letter, while "@" is left
    // alone, so a system file's pattern is looked up as it stands. The addresses are compared, not
    // the patterns: a hit on an earlier line would give another entry of the same table and fail.
    for (char c : {'0', 'Z'}) {
      std::string name = e.pattern;
      for (char& ch : name) ch = ch == '?' ? c : ch;
      EXPECT_EQ(FindInCatalogue(name), &e) << name;
    }
  }
}

TEST(CatalogueTest, TheChartKeyIsTheAccountAndItsKind) {
  const CatalogueEntry* chart = FindInCatalogue("GL01MST.D01");
  ASSERT_NE(chart, nullptr);
  const KeyDefinition& key = chart->definition.keys.at(0);
  std::string record(296, ' ');
  record.replace(0, 6, "610000");
  record.replace(6, 25, "Office Supplies");
  // Offset 31 is record position 32. The kind must be put in after the name: the replace before
  // this one exchanges 25 characters for 15, which shortens the record by 10 and would have moved
  // a kind already in place to offset 21.
  record.replace(31, 2, "2 ");
  EXPECT_EQ(KeyFromRecord(key, record), "6100002 ");
}

TEST(CatalogueTest, SegmentsDuplicatesAndAttributes) {
  const CatalogueEntry* inv = FindInCatalogue("AP01INV.D01");
  ASSERT_NE(inv, nullptr);
  EXPECT_FALSE(inv->definition.keys[0].duplicates);
  EXPECT_TRUE(inv->definition.keys[1].duplicates);
  ASSERT_EQ(inv->definition.keys[0].segments.size(), 3u);
  EXPECT_EQ(inv->definition.keys[0].segments[1].start, 32);  // vendor + type + number
  EXPECT_EQ(inv->definition.file_value, 104);
  const CatalogueEntry* det = FindInCatalogue("SITDET.D01");
  ASSERT_NE(det, nullptr);
  EXPECT_EQ(det->definition.key_attribute, 12);
  EXPECT_EQ(det->definition.file_value, 160);
  // "-" in the table gives a key with no segments at all, which is how a key not made of record
  // bytes is told from the others.
  EXPECT_TRUE(FindInCatalogue("AP01JOBC.D01")->definition.keys[1].segments.empty());
}

TEST(CatalogueTest, CreationWritesTheDefinitionsIntoTheHeader) {
  const std::string dir = testing::MakeScratchDir("catalogue");
  const std::string path = dir + "/AP01DTL.D03";
  ASSERT_EQ(CreateFromCatalogue(path), Status::kDone);
  File* f = nullptr;
  // The definitions are read back through the opened file, not from the catalogue, so the checks
  // below show what creation stored.
  ASSERT_EQ(Open(path, {OpenMode::kSharedRead, 75}, &f), Status::kDone);
  const FileDefinition& def = Definition(f);
  EXPECT_EQ(def.file_value, 106);
  ASSERT_EQ(def.keys.size(), 4u);
  EXPECT_EQ(def.keys[3].length, 22);
  EXPECT_EQ(def.keys[3].segments.size(), 6u);  // five parts and "payments only"
  Close(f);
  EXPECT_EQ(CreateFromCatalogue(dir + "/NOSUCH.D03"), Status::kBadArgument);
  std::filesystem::remove_all(dir);
}

TEST(CatalogueTest, DateAndConditionSegmentsSurviveTheHeader) {
  std::vector<CatalogueEntry> out;
  std::string why;
  // The date gives 6 characters and the two byte segments 2 each, which fills the key length of 10
  // exactly; the conditions on positions 2 and 7-8 add nothing.
  ASSERT_TRUE(ParseCatalogue("X 10 0 10 Y 3.D+1.2+5.2+2=B+7.2!", &out, &why)) << why;
  const KeyDefinition& key = out[0].definition.keys[0];
  ASSERT_EQ(key.segments.size(), 5u);
  EXPECT_EQ(key.segments[0].form, SegmentForm::kDateKey);
  FileDefinition back;
  ASSERT_TRUE(DecodeHeader(EncodeHeader(out[0].definition), &back, &why)) << why;
  EXPECT_EQ(back.keys[0].segments[0].form, SegmentForm::kDateKey);
  EXPECT_EQ(back.keys[0].segments[0].length, 2);
  EXPECT_EQ(back.keys[0].segments[1].form, SegmentForm::kBytes);
  EXPECT_EQ(back.keys[0].segments[3].form, SegmentForm::kOnlyIf);
  EXPECT_EQ(back.keys[0].segments[3].value, 'B');
  EXPECT_EQ(back.keys[0].segments[4].form, SegmentForm::kOnlyIfSet);
  EXPECT_EQ(back.keys[0].segments[4].length, 2);
  // Day 27467 is 15 March 2025, stored little-endian; the key's date comes
  // first although the bytes lie after the ones that follow it in the key.
  std::string record = "AB";
  // The low byte 0x4B goes to position 3 and the high byte 0x6B to position 4. The record is then
  // A, B, the two date bytes and C to H, 10 bytes in all, with B at 2 for the one condition and E
  // and F at 7-8 for the other.
  record += static_cast<char>(27467 & 0xFF);
  record += static_cast<char>(27467 >> 8);
  record += "CDEFGH";
  EXPECT_EQ(KeyFromRecord(back.keys[0], record), "250315ABCD");
  EXPECT_TRUE(KeyApplies(back.keys[0], record));
  record[6] = record[7] = '\0';
  EXPECT_FALSE(KeyApplies(back.keys[0], record)) << "only records whose bytes 7-8 are set get the key";
  // One byte of the two that is not zero is enough to count as set.
  record[7] = '\1';
  EXPECT_TRUE(KeyApplies(back.keys[0], record));
  record[1] = 'b';
  EXPECT_FALSE(KeyApplies(back.keys[0], record)) << "only records with B at 2 get the key";
  record[2] = 0;
  record[3] = static_cast<char>(0x80);  // the empty date
  // An empty date gives six blanks, so the key keeps its width. The key is still built although
  // position 2 now holds "b" and the condition fails: KeyFromRecord does not look at conditions,
  // and whether the record gets the key is KeyApplies's answer alone.
  EXPECT_EQ(KeyFromRecord(back.keys[0], record), "      AbCD");
}

// A key given only to records whose text field is filled in: an order
// header's vendor, blank until the order is first saved.
TEST(CatalogueTest, ANotBlankConditionSurvivesTheHeader) {
  std::vector<CatalogueEntry> out;
  std::string why;
  ASSERT_TRUE(ParseCatalogue("X 10 0 1 Y 1.1+3.4~", &out, &why)) << why;
  FileDefinition back;
  ASSERT_TRUE(DecodeHeader(EncodeHeader(out[0].definition), &back, &why)) << why;
  const KeyDefinition& key = back.keys[0];
  ASSERT_EQ(key.segments.size(), 2u);
  EXPECT_EQ(key.segments[1].form, SegmentForm::kOnlyIfFilled);
  EXPECT_EQ(key.segments[1].length, 4);
  const struct {
    const char* record;
    bool applies;
  } records[] = {{"NxACMExxxx", true}, {"Nx   Axxxx", true}, {"Nx    xxxx", false}, {"Nx\0\0\0\0xxxx", true}};
  // The length of 10 is passed because the last record holds zero bytes; without it the string
  // would end after "Nx". That record gets the key, since zeros are not blanks, and so does the
  // one with a single letter among blanks at 3-6.
  for (const auto& r : records) EXPECT_EQ(KeyApplies(key, std::string(r.record, 10)), r.applies) << r.record;
  EXPECT_EQ(KeyFromRecord(key, "NxACMExxxx"), "N");
  // The text between the dot and the "~" must be a number, and "x" is not.
  EXPECT_FALSE(ParseCatalogue("X 10 0 1 Y 1.1+3.x~", &out, &why));
}

TEST(CatalogueTest, AListOfValuesAndOneEntryPerValueSurviveTheHeader) {
  std::vector<CatalogueEntry> out;
  std::string why;
  // The second key is there to follow a segment of variable size: if the decoder took the wrong
  // number of value bytes, this key would come out wrong.
  ASSERT_TRUE(ParseCatalogue("X 12 0 4 Y 1.4+5.2=SA,SS,RE+first | 4 Y 1.4", &out, &why)) << why;
  FileDefinition back;
  ASSERT_TRUE(DecodeHeader(EncodeHeader(out[0].definition), &back, &why)) << why;
  ASSERT_EQ(back.keys.size(), 2u) << "the key after the list is read where it starts";
  const KeyDefinition& key = back.keys[0];
  ASSERT_EQ(key.segments.size(), 3u);
  EXPECT_EQ(key.segments[1].form, SegmentForm::kOneOf);
  EXPECT_EQ(key.segments[1].values, "SASSRE");
  EXPECT_TRUE(FirstOnly(key));
  EXPECT_FALSE(FirstOnly(back.keys[1]));
  EXPECT_EQ(back.keys[1].segments[0].length, 4);
  const struct {
    const char* type;
    bool applies;
  } types[] = {{"SA", true}, {"SS", true}, {"RE", true}, {"RS", false}, {"S ", false}, {"AS", false}};
  // "AS" is the telling case: it occurs inside the joined values "SASSRE", at offset 1, but is
  // none of them, so the values have to be compared in whole steps of two and not searched for as
  // text.
  for (const auto& t : types) {
    const std::string record = std::string("ABCD") + t.type + "xxxxxx";
    EXPECT_EQ(KeyApplies(key, record), t.applies) << t.type;
    EXPECT_TRUE(KeyApplies(back.keys[1], record)) << "the plain key takes every record";
  }
  EXPECT_EQ(KeyFromRecord(key, "ABCDSAxxxxxx"), "ABCD") << "neither adds key characters";
  // A header whose count of values runs past its end is refused, not read.
  std::string damaged = EncodeHeader(out[0].definition);
  const size_t list = damaged.find("SASSRE");
  ASSERT_NE(list, std::string::npos);
  // The count stands in the two bytes just before the values. Both are set to 0xFF, which gives
  // 65535 in either byte order, far more than the header holds.
  damaged[list - 2] = damaged[list - 1] = '\xff';
  EXPECT_FALSE(DecodeHeader(damaged, &back, &why));
  EXPECT_NE(why.find("cut short"), std::string::npos) << why;
  // In the real table "first" belongs to the third key of these two files only by its own
  // segments; the first key of the same file must not pick it up.
  for (const auto& e : Catalogue()) {
    if (e.pattern != "IN??MST.D??" && e.pattern != "IN??TRAN.D??") continue;
    EXPECT_TRUE(FirstOnly(e.definition.keys[2])) << e.pattern << ": key 3 once per value";
    EXPECT_FALSE(FirstOnly(e.definition.keys[0])) << e.pattern;
  }
}

TEST(CatalogueTest, MalformedLinesAreReportedWithTheirNumber) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"X 20 0 4 N 1.4\nY 20", "line 2"},
      {"X 20 0 4 Q 1.4", "Y or N"},
      {"X 20 0 4 N 1.4 5 N 5.5", "separated"},
      {"X 20 0 4 N 18.4", "outside the record"},
      {"X 20 0 4 N 1.2+3.3", "longer than the key"},
      {"X 0 0 4 N 1.4", "record length"},
      {"X 20 0 4 N 1,4", "segments"},
      {"X 20 0 4 N 1.D", "longer than the key"},
      {"X 20 0 8 N 20.D", "outside the record"},
      {"X 20 0 4 N 1.4+5.2=SA,SSS", "segments"},
      {"X 20 0 4 N 1.4+5.2=", "segments"},
      {"X 20 0 4 N 1.4+5.0=A", "segments"},
      {"X 20 0 4 N 1.4+20.2=SA", "outside the record"},
  };
  // The reason is searched for as a part of the message, and it shows which check refused the
  // line. In "X 20 0 4 Q 1.4" the word after 4 is neither Y nor N, so 4 is taken as the attribute
  // and Q starts the key; only two words are left for it, and the message is the one about a key
  // needing three. In "20.D" and "20.2=SA" the two bytes would reach position 21 of a 20-byte
  // record, so dates and conditions are held to the record length as well.
  for (const auto& c : cases) {
    std::vector<CatalogueEntry> out;
    std::string why;
    EXPECT_FALSE(ParseCatalogue(c.text, &out, &why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
  }
}

}  // namespace
}  // namespace keyfile
