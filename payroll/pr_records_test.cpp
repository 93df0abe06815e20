/*
 * Checks the payroll's fixed-position records in two stages. The first tests work on strings in
 * memory, comparing each accessor with the bytes put in or cut out at stated positions, and the
 * state tables with one another. The later tests use EmployeeFileTest, which creates the options
 * and employee files; each test then writes its own tax file, calls OpenAlone to fill and open
 * three slots, and reads or writes through the file table. FileSlot and the slot's key fields have
 * to be set before a keyed operation.
 */
#include "payroll/pr_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "payroll/prcommon.h"
#include "payroll/prlib.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/report_test_util.h"
#include "runtime/value_codec.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;

TEST(StateListTest, EachWriterStateHasItsPublishedNumericCode) {
  const struct {
    const char* state;
    // The one-based tax record: a code at offset p of the state list has record p / 2 + 1, so AL
    // at 8 gives 5 and PR at 110 gives 56.
    int record;
    const char* code;
  } kCases[] = {
      {"AL", 5, "01"},  {"AZ", 8, "04"},  {"AR", 7, "05"},  {"CA", 9, "06"},  {"CO", 10, "08"}, {"DC", 13, "11"},
      {"ID", 17, "16"}, {"LA", 23, "22"}, {"ME", 24, "23"}, {"MD", 25, "24"}, {"MI", 27, "26"}, {"MN", 28, "27"},
      {"MS", 29, "28"}, {"NY", 37, "36"}, {"OK", 41, "40"}, {"OR", 42, "41"}, {"WI", 54, "55"}, {"WY", 55, "56"},
      {"PR", 56, "72"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(StateTaxRecordNumber(c.state), c.record) << c.state;
    EXPECT_EQ(NumericStateCode(StateTaxRecordNumber(c.state)), c.code) << c.state;
  }
  // Both strings use two characters per entry. The eight extra ones are the four places before AL,
  // so a state added to one string alone fails here.
  EXPECT_EQ(kStateCodeList.size(), kNumericStateCodes.size() + 8) << "one code for every state entry";
  // Zero means no such state. Blanks, empty text and half a code must all give it, not the number
  // of some entry that happens to match.
  for (const char* none : {"XX", "  ", "", "C"}) EXPECT_EQ(StateTaxRecordNumber(none), 0) << none;
  // States occupy records 5 to 56, so 4 and 57 are the nearest numbers outside the table at either
  // end.
  EXPECT_EQ(NumericStateCode(4), "");
  EXPECT_EQ(NumericStateCode(57), "");
}

// Every state of the list against the published two-digit codes, keyed by
// the state's letters, so that a pair swapped in either table shows.
TEST(StateListTest, EveryEntryHasThePublishedCodeOfItsState) {
  const std::map<std::string, std::string> kPublished = {
      {"AL", "01"}, {"AK", "02"}, {"AZ", "04"}, {"AR", "05"}, {"CA", "06"}, {"CO", "08"}, {"CT", "09"}, {"DE", "10"},
      {"DC", "11"}, {"FL", "12"}, {"GA", "13"}, {"HI", "15"}, {"ID", "16"}, {"IL", "17"}, {"IN", "18"}, {"IA", "19"},
      {"KS", "20"}, {"KY", "21"}, {"LA", "22"}, {"ME", "23"}, {"MD", "24"}, {"MA", "25"}, {"MI", "26"}, {"MN", "27"},
      {"MS", "28"}, {"MO", "29"}, {"MT", "30"}, {"NE", "31"}, {"NV", "32"}, {"NH", "33"}, {"NJ", "34"}, {"NM", "35"},
      {"NY", "36"}, {"NC", "37"}, {"ND", "38"}, {"OH", "39"}, {"OK", "40"}, {"OR", "41"}, {"PA", "42"}, {"RI", "44"},
      {"SC", "45"}, {"SD", "46"}, {"TN", "47"}, {"TX", "48"}, {"UT", "49"}, {"VT", "50"}, {"VA", "51"}, {"WA", "53"},
      {"WV", "54"}, {"WI", "55"}, {"WY", "56"}, {"PR", "72"},
  };
  std::set<std::string> listed;
  // Starts behind the four places that hold no state; the bound keeps each cut a whole pair.
  for (std::size_t at = 8; at + 2 <= kStateCodeList.size(); at += 2) {
    const std::string state(kStateCodeList.substr(at, 2));
    // Worked out from the offset alone, 8 giving 5 and 10 giving 6, so the lookup is checked
    // against the list's layout and not against itself.
    const int k = static_cast<int>(at / 2) + 1;
    EXPECT_TRUE(listed.insert(state).second) << state << " listed twice";
    EXPECT_EQ(StateTaxRecordNumber(state), k) << state;
    // Has to stop the test, since the next line's at() throws for a state missing from the map.
    ASSERT_TRUE(kPublished.contains(state)) << state;
    EXPECT_EQ(NumericStateCode(k), kPublished.at(state)) << state;
  }
  // The loop shows that each listed state is published and occurs once; equal sizes then show that
  // no published state is left out.
  EXPECT_EQ(listed.size(), kPublished.size()) << "every published state is listed";
}

TEST(EmployeeRecordTest, NewRecordsHoldZerosWhereAmountsAreRead) {
  const EmployeeAmounts a{NewEmployeeRecord("100010", kAmountsRecord)};
  ASSERT_EQ(a.record.size(), kEmployeeRecordLength);
  // The first key is the six-character employee number followed by the record digit, which is 2
  // for the amounts record.
  EXPECT_EQ(a.record.substr(0, 7), "1000102");
  for (int j = 0; j < amount::kCount; ++j) {
    EXPECT_EQ(a.QuarterToDate(j), 0.0) << j;
    EXPECT_EQ(a.YearToDate(j), 0.0) << j;
  }
  for (std::size_t at : {212u, 224u, 240u, 244u, 248u, 257u, 261u, 270u, 274u}) EXPECT_EQ(a.AmountAt(at), 0.0) << at;
  EXPECT_EQ(a.QuarterWeeks(), 0);
  EXPECT_EQ(a.YearWeeks(), 0);

  const EmployeeDeductionMarks marks{NewEmployeeRecord("100010", kDeductionMarksRecord)};
  for (int d = 1; d <= kDeductionCount; ++d) {
    for (int s = 1; s <= kTaxSlots; ++s) EXPECT_EQ(marks.Mark(d, s), 'Y') << d << "/" << s;
  }

  const EmployeeMaster m{NewEmployeeRecord("100010", kMasterRecord)};
  // The smallest 16-bit value is what a new master returns before any termination date is put in.
  EXPECT_EQ(m.TerminationDate(), -32768);
  for (int s = 1; s <= kTaxSlots; ++s) EXPECT_FALSE(m.TaxSlotInUse(s)) << s;
  EXPECT_TRUE(m.LiableToFICA());
  EXPECT_EQ(RecordDigitOf(m.record), '0');
}

TEST(EmployeeRecordTest, AmountsLandAtTheirPositions) {
  EmployeeAmounts a{NewEmployeeRecord("1", kAmountsRecord)};
  a.SetQuarterToDate(amount::kTips, 12.34);
  a.SetYearToDate(amount::kTaxSlot1 + 2, -5.00);
  a.SetAllocatedTips(99.99);
  // Amounts are four bytes each from one-based position 8, straight after the seven-character key.
  // Tips sit at 8 + 4 * 4 = 24, which is offset 23.
  EXPECT_EQ(PrUnpackAmount(a.record.substr(8 + 4 * 4 - 1, 4)), 12.34);
  // Slot 3 is two places after slot 1: position 150 + 8 = 158, offset 157.
  EXPECT_EQ(PrUnpackAmount(a.record.substr(150 + 4 * 2 - 1, 4)), -5.00) << "YTD tax of slot 3 at 150 + 4(i - 1)";
  EXPECT_EQ(PrUnpackAmount(a.record.substr(247, 4)), 99.99);
  // A setter overwrites its bytes in place; a changed length would shift the fields behind it.
  EXPECT_EQ(a.record.size(), kEmployeeRecordLength);
}

TEST(EmployeeRecordTest, TheW2MarkIsCharacterNineOfKeyTwo) {
  EmployeeMaster m{NewEmployeeRecord("100040", kMasterRecord)};
  PutField(m.record, 175, 2, "02");
  m.SetTaxSlot(1, 42, ' ');
  // Record 57 lies past the last state, 56: a tax slot keeps the number it is given, whether or
  // not a state belongs to it.
  m.SetTaxSlot(2, 57, ' ');
  const std::string before = m.SecondKey();
  ASSERT_EQ(before.size(), 15u);
  // Key two opens with the employee number and the two characters put at position 175, which
  // places the mark at offset 8.
  EXPECT_EQ(before.substr(0, 8), "10004002");
  EXPECT_EQ(before[8], ' ');
  EXPECT_EQ(m.TaxSlotRecord(1), 42);
  EXPECT_EQ(m.TaxSlotRecord(2), 57);
  m.SetW2Printed();
  EXPECT_TRUE(m.W2Printed());
  const std::string after = m.SecondKey();
  EXPECT_EQ(after[8], kW2Printed);
  // Leaves character nine out of both keys and compares what remains, so the mark may not disturb
  // its neighbours.
  EXPECT_EQ(after.substr(0, 8) + after.substr(9), before.substr(0, 8) + before.substr(9)) << "only the mark moves";
}

TEST(EmployeeRecordTest, StatusesNotLiableToFICA) {
  EmployeeMaster m{NewEmployeeRecord("1", kMasterRecord)};
  for (char status : std::string("!@#&")) {
    PutField(m.record, 187, 1, std::string(1, status));
    EXPECT_FALSE(m.LiableToFICA()) << status;
  }
  // The same record is used throughout, so this shows that the answer follows the status now
  // stored.
  PutField(m.record, 187, 1, "A");
  EXPECT_TRUE(m.LiableToFICA());
}

TEST(TaxRecordTest, FederalRateAndWageBase) {
  FederalTaxRecord f{std::string(kTaxRecordLength, ' ')};
  PutField(f.record, 2, 12, "37-1234567");
  // The rate is stored ten-thousandfold: 620.00 reads back as 620 / 10000 = 0.062.
  PutField(f.record, 95, 4, PrPackAmount(620.00));
  PutField(f.record, 136, 4, PrPackAmount(53400.00));
  // Ten characters in a field of twelve: the accessor returns the full width with its two trailing
  // blanks.
  EXPECT_EQ(f.EmployerId(), "37-1234567  ");
  EXPECT_DOUBLE_EQ(f.SocialSecurityRate(), 0.062);
  EXPECT_EQ(f.SocialSecurityWageBase(), 53400.00);
}

// The employee file as the catalogue defines it, read and written through
// the file table.
class EmployeeFileTest : public runtime::testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fs::create_directories(dir_ / "data/PR");
    // The tax file is left out, so a test has to write one before OpenAlone, which expects all
    // three files to open.
    for (const char* name : {kOptions, kEmployees}) {
      rt.Files.NewFile = runtime::NewFileDefinition{name, {}};
      runtime::CreateDataFile(rt);
      ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
    }
  }
  // Opens the named file in slot 2 between the options file in slot 1 and the tax file in slot 3.
  // A failed assertion in here ends this helper and not the test that called it.
  void OpenAlone(const std::string& name, std::int16_t mode) {
    runtime::CloseFiles(rt);
    for (auto& s : rt.Files.slots) s = runtime::FileSlotEntry{};
    rt.Files.slots[1] = {kOptions, "Payroll Options File For 01", 6};
    rt.Files.slots[2] = {name, "Payroll Master File For 01 GEN# 01", mode};
    rt.Files.slots[3] = {kTaxes, "Payroll Tax File For 01", 0};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }
  static constexpr const char* kOptions = "C:\\PR\\PRCOMP.D01";
  static constexpr const char* kEmployees = "C:\\PR\\PR01EMP.D01";
  static constexpr const char* kTaxes = "C:\\PR\\PRTAX.D01";
  PRState pr{rt};
};

TEST_F(EmployeeFileTest, TheControlRecordIsTheSlotAt368) {
  std::string taxes;
  // Fills each record with its own digit, so that a read one record off returns a visibly
  // different text.
  for (int n = 1; n <= 4; ++n) taxes += std::string(kTaxRecordLength, static_cast<char>('0' + n));
  runtime::testing::WriteFile(dir_ / "data/PR/PRTAX.D01", taxes);
  OpenAlone(kEmployees, 6);
  rt.Files.FileSlot = 2;
  std::string control(kEmployeeRecordLength, ' ');
  EmployeeControl c{control};
  c.SetW2Settings(std::string(132, 'Y'));
  std::int32_t at = 0;
  runtime::RecordAppend(rt, rt.Files.slots[2].SlotHandle, c.record, &at);
  // PrWriteControlRecord and PrReadControlRecord are given no position, so the first appended
  // record has to land where they look.
  ASSERT_EQ(at, 368);
  // Differs from the settings just appended, and its halves of 66 differ from each other, so a
  // stale or shifted read shows.
  c.SetW2Settings(std::string(66, 'N') + std::string(66, 'Y'));
  EXPECT_EQ(PrWriteControlRecord(pr, c.record), 0);
  const EmployeeControl read{PrReadControlRecord(pr)};
  EXPECT_EQ(rt.StatusWord, 0);
  EXPECT_EQ(read.W2Settings(), std::string(66, 'N') + std::string(66, 'Y'));

  EXPECT_EQ(PrReadTaxRecord(pr, 2), std::string(kTaxRecordLength, '2'));
  EXPECT_EQ(PrReadTaxRecord(pr, 4), std::string(kTaxRecordLength, '4'));
}

TEST_F(EmployeeFileTest, RebuiltKeysAreTheKeysTheProgramsKeep) {
  runtime::testing::WriteFile(dir_ / "data/PR/PRTAX.D01", "");
  OpenAlone(kEmployees, 15);
  rt.Files.FileSlot = 2;
  EmployeeMaster m{NewEmployeeRecord("100030", kMasterRecord)};
  PutField(m.record, 175, 2, "02");
  m.SetTaxSlot(1, 27, ' ');
  m.SetW2Printed();
  for (const std::string& record : {m.record, NewEmployeeRecord("100030", kDeductionMarksRecord),
                                    NewEmployeeRecord("100030", kAmountsRecord)}) {
    rt.Files.slots[2].SlotKeyNumber = 1;
    // The first key is the record's own first seven characters, so three records of one employee
    // differ in their last key character.
    rt.Files.slots[2].SlotKey = record.substr(0, 7);
    rt.Files.slots[2].SlotRecord = record;
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0);
  }
  runtime::CloseFiles(rt);
  ASSERT_EQ(runtime::KeyFileRebuild(rt, kEmployees), 0) << runtime::LastFileProblem(rt);

  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open(dir_ / "data/PR/PR01EMP.D01", {}, &f), keyfile::Status::kDone);
  keyfile::Entry e{2, "", 0};
  ASSERT_EQ(keyfile::KeyOperation(f, 0, &e), keyfile::Status::kDone);
  EXPECT_EQ(e.key, m.SecondKey());
  // Three records were stored, but the marks and amounts records must add no entry under key 2, so
  // nothing follows the master's.
  EXPECT_NE(keyfile::Next(f, &e), keyfile::Status::kDone) << "key 2 only for the master record";
  keyfile::Close(f);
}

}  // namespace
}  // namespace payroll

namespace payroll {
namespace {

TEST_F(EmployeeFileTest, ARecordIsReadByItsWholeKeyOnly) {
  runtime::testing::WriteFile(dir_ / "data/PR/PRTAX.D01", "");
  OpenAlone(kEmployees, 6);
  rt.Files.FileSlot = 1;
  rt.Files.slots[1].SlotKeyNumber = 1;
  rt.Files.slots[1].SlotKey = "PR";
  rt.Files.slots[1].SlotRecord = "PR" + std::string(kOptionsRecordLength - 2, 'x');
  runtime::RecordAdd(rt);
  ASSERT_EQ(rt.StatusWord, 0);
  std::string record = "untouched";
  // P is the start of the stored key PR, PA and PS sort on either side of it, and ZZ sorts last. A
  // search that settled for the nearest key would return the record for some of these.
  for (const char* key : {"P", "PA", "PS", "ZZ"}) {
    EXPECT_EQ(shared::ReadRecordByKey(rt, 1, key, record), 105) << key;
    EXPECT_EQ(rt.StatusWord, 105) << key;
  }
  // A failed read leaves the caller's text as it was.
  EXPECT_EQ(record, "untouched");
  EXPECT_EQ(shared::ReadRecordByKey(rt, 1, "PR", record), 0);
  EXPECT_EQ(record.substr(0, 3), "PRx");
}

}  // namespace
}  // namespace payroll
