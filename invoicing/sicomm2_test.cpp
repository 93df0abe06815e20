/*
 * Checks the record layouts and the number padding on plain strings, then the reading and saving
 * routines on a real options file. The layout tests fill records with a byte pattern, change a few
 * fields and compare the encoded bytes by offset, which is one less than the position. The file
 * tests share a fixture that creates and opens the options file anew for each test, so each starts
 * without the records another saved.
 */
#include "invoicing/sicomm2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"

namespace invoicing {
namespace {

// A record whose every byte tells its position, so a field read from or
// written to the wrong place shows.
std::string Numbered(std::string_view key) {
  std::string r(kFormatRecordLength, ' ');
  // The bytes run from '!' (33) to 'z' (122) and repeat after 90. None is a blank or a zero, so
  // padding or a cleared field cannot pass for the original.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>('!' + i % 90);
  r.replace(0, 2, key);
  return r;
}

TEST(SIFormatRecords, FieldsStandAtTheirPositionsAndUnusedBytesSurvive) {
  const std::string bytes1 = Numbered("I0");
  InvoiceFormatRecord1 r1 = DecodeFormatRecord1(bytes1);
  EXPECT_EQ(EncodeFormatRecord1(r1), bytes1) << "a round trip keeps every byte";
  EXPECT_EQ(r1.BoxCharacter, bytes1[137]);
  EXPECT_EQ(r1.ShipDateLabel, bytes1.substr(230, 13));
  // All flags are cleared first, so that the two set below are the only ones on and a flag written
  // to the wrong place shows.
  r1.Flags.fill(0);
  r1.Flags[fmt::kTotal] = -1;
  r1.Flags[fmt::kBox] = -1;
  r1.BoxCharacter = '#';
  r1.SoldToLabel[1] = "Sold";
  const std::string out1 = EncodeFormatRecord1(r1);
  EXPECT_EQ(out1.substr(110, 27), bytes1.substr(110, 27)) << "positions 111-137 kept";
  // kTotal is 53, and 3 + 2 * 53 = 109, which is offset 108.
  EXPECT_EQ(out1.substr(108, 2), std::string("\xff\xff")) << "the total flag is the last, at 109-110";
  EXPECT_EQ(out1.substr(6, 2), std::string("\xff\xff")) << "the box flag at 7-8";
  EXPECT_EQ(out1.substr(2, 2), std::string(2, '\0'));
  EXPECT_EQ(out1[137], '#');
  // A short label is filled with blanks to its 7 characters, so nothing of the old pattern remains
  // behind it.
  EXPECT_EQ(out1.substr(196, 7), "Sold   ");

  const std::string bytes2 = Numbered("I1");
  InvoiceFormatRecord2 r2 = DecodeFormatRecord2(bytes2);
  EXPECT_EQ(EncodeFormatRecord2(r2), bytes2);
  EXPECT_EQ(r2.Headings[6], bytes2.substr(184, 3)) << "column heading 7 at 185-187";
  r2.Headings[3] = "Unit";
  r2.FloatingFooter = 1;
  r2.ShippedDecimals = 2;
  const std::string out2 = EncodeFormatRecord2(r2);
  // The fourth heading starts at 109 + 18 + 12 + 13 = 152, offset 151, and is 6 wide.
  EXPECT_EQ(out2.substr(151, 6), "Unit  ");
  EXPECT_EQ(DecodeFormatRecord2(out2).FloatingFooter, 1);
  EXPECT_EQ(out2.substr(277), bytes2.substr(277)) << "past 277 untouched";
  EXPECT_EQ(DecodeFormatRecord2(out2).ShippedDecimals, 2);

  // A record of just the key must decode as well, with its four lines blank.
  InvoiceMessageRecord m = DecodeMessageRecord("M1");
  EXPECT_FALSE(m.AnyLine());
  m.Lines[3] = "Thank you";
  EXPECT_TRUE(DecodeMessageRecord(EncodeMessageRecord(m)).AnyLine());
  EXPECT_EQ(EncodeMessageRecord(m).substr(137, 9), "Thank you") << "line 4 at 138";
}

// Covers padding with either fill, cutting, a number that fits exactly, and zero, which keeps its
// digit.
TEST(SIFormatRecords, PadNumber) {
  struct Case {
    std::int32_t n;
    std::size_t width;
    bool blanks;
    const char* out;
  } cases[] = {
      {7, 2, true, " 7"}, {7, 3, false, "007"}, {123, 2, true, "23"}, {12, 2, false, "12"}, {0, 2, true, " 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(PadNumber(c.n, c.width, c.blanks), c.out) << c.n << "/" << c.width;
}

// The records on a real options file of a small company.
class SIFormatFileTest : public runtime::testing::ScreenTest {
 protected:
  // The installation text maps drive C to the test directory, so the slot's "C:\AR\ARCOMP.D01"
  // names the file created under dir_. The directories must exist before the file is created, and
  // the file before it is opened. Slot 1 is both the one filled here and the one si.slot.Options
  // names.
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories(dir_ / "SYS");
    std::filesystem::create_directories(dir_ / "AR");
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "AR/ARCOMP.D01"), keyfile::Status::kDone);
    rt.Files.slots[1] = {"C:\\AR\\ARCOMP.D01", "options", 6};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    si.slot.Options = 1;
  }
  // Undoes SetUp in reverse: the files are closed before the base class tears down.
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }
  // Bound to the rt of the base class, which is constructed before this member.
  SIState si{rt};
};

TEST_F(SIFormatFileTest, ReadMissingSaveAddsThenRewritesAndBlankKeysDoNothing) {
  std::string r = "I0";
  EXPECT_EQ(FormatRecordIO(si, r, false), -1);
  EXPECT_EQ(r, "I0" + std::string(285, ' ')) << "a missing record reads as its key and blanks";

  std::string first = Numbered("I0");
  EXPECT_EQ(FormatRecordIO(si, first, true), -1);
  std::string second = Numbered("I0");
  // The pattern has '5' at this offset, so the record read back tells which of the two saves the
  // file holds.
  second[200] = 'Z';
  EXPECT_EQ(FormatRecordIO(si, second, true), -1) << "saved again: rewritten, not added twice";
  std::string back = "I0";
  FormatRecordIO(si, back, false);
  EXPECT_EQ(back, second);

  // Characters after a blank key do not make it a key. The zero key needs the explicit length,
  // since a literal would end at its first zero.
  for (std::string none : {std::string("  xyz"), std::string(2, '\0')}) {
    const std::string before = none;
    EXPECT_EQ(FormatRecordIO(si, none, true), 0);
    EXPECT_EQ(FormatRecordIO(si, none, false), 0);
    EXPECT_EQ(none, before);
  }
  // No message record was saved, so the forced key is looked up, not found, and blanks replace the
  // x's.
  std::string message(10, 'x');
  EXPECT_EQ(MessageRecordIO(si, message, false), -1);
  EXPECT_EQ(message, "M1" + std::string(285, ' '));
}

TEST_F(SIFormatFileTest, EachFormatNumberReadsItsPairOfRecords) {
  for (const char* key : {"I0", "I1", "I2", "I3", "I4", "I5"}) {
    std::string r = Numbered(key);
    // Marks each stored record with its key's digit. A missing record would also come back with
    // the right key, but with a blank here.
    r[250] = key[1];
    FormatRecordIO(si, r, true);
  }
  struct Case {
    std::int16_t number;
    bool skip;
    const char* keys;  // "" when both records stay as they were
  } cases[] = {{1, false, "I0I1"}, {4, false, "I0I1"}, {2, false, "I4I5"}, {3, false, "I2I3"},
               {0, false, ""},     {5, false, ""},     {1, true, ""}};
  for (const Case& c : cases) {
    // Text that is no record key, so a call that should do nothing is told apart from one that
    // read something.
    std::string r1 = "untouched", r2 = "untouched";
    LoadInvoiceFormat(si, c.number, r1, r2, c.skip);
    const std::string keys = c.keys;
    if (keys.empty()) {
      EXPECT_EQ(r1 + r2, "untoucheduntouched") << c.number;
      continue;
    }
    EXPECT_EQ(r1.substr(0, 2) + r2.substr(0, 2), keys) << c.number;
    EXPECT_EQ(r1[250], keys[1]) << "the stored record, not a blank one";
    EXPECT_EQ(r2.size(), kFormatRecordLength);
  }
  EXPECT_EQ(FormatNumberOf('I'), 1);
  EXPECT_EQ(FormatNumberOf('S'), 2);
  EXPECT_EQ(FormatNumberOf('C'), 3);
}

}  // namespace
}  // namespace invoicing
