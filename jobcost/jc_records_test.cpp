// The job-cost record codecs: every layout gives its bytes back, the
// positions no report reads included; short records read as blanks; the
// payroll employee record becomes the job-cost employee.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "jobcost/jc_records.h"
#include "jobcost/jcskel.h"
#include "jobcost/jcsumrep.h"
#include "runtime/record_bytes.h"

namespace jobcost {
namespace {

// One row for each record layout. The std::function member lets lambdas of different types share
// one array.
struct Layout {
  const char* name;
  std::size_t length;
  std::function<std::string(const std::string&)> round_trip;
};

TEST(JcRecordsTest, EveryLayoutGivesItsBytesBack) {
  // A new record layout is covered by this test only once it has a row here.
  const Layout layouts[] = {
      {"job", kJobLength, [](const std::string& r) { return EncodeJob(DecodeJob(r)); }},
      {"job totals", kJobTotalLength, [](const std::string& r) { return EncodeJobTotal(DecodeJobTotal(r)); }},
      {"phase", kPhaseLength, [](const std::string& r) { return EncodePhase(DecodePhase(r)); }},
      {"cost code", kCostCodeLength, [](const std::string& r) { return EncodeCostCode(DecodeCostCode(r)); }},
      {"customer", kCustomerLength, [](const std::string& r) { return EncodeCustomer(DecodeCustomer(r)); }},
      {"employee", kEmployeeLength, [](const std::string& r) { return EncodeEmployee(DecodeEmployee(r)); }},
      {"equipment", kEquipmentLength, [](const std::string& r) { return EncodeEquipment(DecodeEquipment(r)); }},
      {"change order", kChangeOrderLength, [](const std::string& r) { return EncodeChangeOrder(DecodeChangeOrder(r)); }},
      {"change detail", kChangeDetailLength,
       [](const std::string& r) { return EncodeChangeDetail(DecodeChangeDetail(r)); }},
      {"time totals", kTimeTotalLength, [](const std::string& r) { return EncodeTimeTotal(DecodeTimeTotal(r)); }},
      {"time detail", kTimeDetailLength, [](const std::string& r) { return EncodeTimeDetail(DecodeTimeDetail(r)); }},
  };
  // The fixed seed makes a failure repeatable. The rows share one generator, so inserting or
  // moving a row changes the bytes the later ones receive.
  std::mt19937 random(54);
  for (const Layout& l : layouts) {
    for (int n = 0; n < 20; ++n) {
      std::string record(l.length, ' ');
      // Any byte value may occur, so number fields get arbitrary bit patterns and the codec must
      // keep them unchanged.
      for (char& c : record) c = static_cast<char>(random() % 256);
      // A position that the pair drops would come back as filler, which 20 random records are
      // almost certain to expose.
      EXPECT_EQ(l.round_trip(record), record) << l.name;
    }
    // A short record reads as blanks and zero numbers, and comes back at
    // the file's length.
    EXPECT_EQ(l.round_trip("AB").size(), l.length) << l.name;
  }
}

// The record is built with RecordWriter instead of EncodeJob. A wrong position shared by both
// halves of the pair would pass the round trip but fails here.
TEST(JcRecordsTest, TheJobsFieldsAtTheirPlaces) {
  runtime::RecordWriter w(kJobLength);
  w.Text(1, "100001", 6);
  w.Text(7, "MAIN STREET OFFICE", 25);
  w.Double(82, 42000);
  w.Double(109, 36210.55);
  w.Double(119, 128500);
  w.Int(135, 35);
  w.Int(137, kNoDateEarliest);
  const Job j = DecodeJob(w.Done());
  EXPECT_EQ(j.Number, "100001");
  EXPECT_EQ(j.Description.substr(0, 18), "MAIN STREET OFFICE");
  EXPECT_EQ(j.Billings, 42000);
  EXPECT_EQ(j.TotalCost, 36210.55);
  EXPECT_EQ(j.RevisedPrice, 128500);
  EXPECT_EQ(j.PercentComplete, 35);
  EXPECT_FALSE(j.Closed()) << "-18263 is no close date";
  // The copy changes only CloseDate, so the three checks together show that both empty values mean
  // open and an ordinary day number means closed.
  Job k = j;
  k.CloseDate = kNoDate;
  EXPECT_FALSE(k.Closed()) << "-32768 is none either";
  k.CloseDate = 9000;
  EXPECT_TRUE(k.Closed());
}

TEST(JcRecordsTest, OptionsArePaddedAndMultiUserFlagsAreAllN) {
  std::string record = "JC";
  record.resize(121, ' ');
  // String indexes start at 0 and record positions at 1: index 18 is position 19, 26 is 27, 81 is
  // 82 and 101 is 102.
  record[18] = 'N';
  record[26] = 'Y';
  record.replace(81, 3, "YNY");
  record.replace(101, 2, "2D");
  // Cut to 100 characters, the record still holds the first flags at 82-84, but the printer
  // settings from 102 on are wholly past its end.
  const JcOptions single = DecodeOptions(record.substr(0, 100), false);
  EXPECT_EQ(single.MenuReturnFlag, 'N');
  EXPECT_EQ(single.PayrollInterface, 'Y');
  EXPECT_EQ(single.ReportOptionFlag.substr(0, 3), "YNY");
  EXPECT_EQ(single.ReportPrinterSetting, std::string(20, ' ')) << "past a short record: blanks";
  EXPECT_EQ(DecodeOptions(record, false).ReportPrinterSetting.substr(0, 2), "2D");
  // The same record with "YNY" at 82 now gives 20 times "N", so the flags do not come from the
  // file.
  EXPECT_EQ(DecodeOptions(record, true).ReportOptionFlag, std::string(20, 'N'));
  EXPECT_EQ(EncodeOptions(DecodeOptions(record, false)).size(), kOptionsStoredLength);
}

TEST(JcRecordsTest, APayrollEmployeeReadsAsAJobCostEmployee) {
  std::string payroll(368, ' ');
  // Seven characters on purpose: the last "0" is position 7, which must appear in neither the code
  // nor the name.
  payroll.replace(0, 7, "1000100");
  // The name is 15 characters and replaces 24, so everything after it moves 9 to the left. Only
  // blanks follow at this point; the fields at later positions must be set after this line.
  payroll.replace(7, 24, "Baker, Alice M.");
  payroll.replace(109, 11, "101-22-3333");
  payroll[173] = 'H';
  payroll[175] = '1';
  // 25.125 an hour: 25125 thousandths + 2^31, little-endian.
  const std::uint32_t packed = 25125u + 0x80000000u;
  // Lowest byte first at positions 177-180: 25125 is hex 6225, so the bytes are 25, 62, 00 and 80,
  // the last holding the added 2^31.
  for (int i = 0; i < 4; ++i) payroll[static_cast<std::size_t>(176 + i)] = static_cast<char>((packed >> (8 * i)) & 0xFF);
  const std::string converted = EmployeeFromPayroll(payroll);
  ASSERT_EQ(converted.size(), kEmployeeLength);
  const Employee e = DecodeEmployee(converted);
  EXPECT_EQ(e.Code, "100010");
  EXPECT_EQ(e.Name, "Baker, Alice M.          ") << "payroll 8-31 and one blank";
  // Index 175 is position 176 and feeds Field32; index 173 is position 174 and feeds Field33.
  // Different letters are used so that a swap would show.
  EXPECT_EQ(e.Field32, '1');
  EXPECT_EQ(e.Field33, 'H');
  EXPECT_DOUBLE_EQ(e.HourlyRate, 25.125);
  EXPECT_EQ(e.CheckEarnings, 'N');
  EXPECT_EQ(e.Tail, "101-22-3333");
}

// Substitutes are decoded like file records, so their text must fit each layout. The key asked for
// returns as the code, and category "O" is none of the four known letters, which makes
// CategoryName answer "OTHER".
TEST(JcRecordsTest, MissingRecordsReadAsTheirSubstitutes) {
  const Phase p = DecodePhase(SubstituteRecord(LookupKind::kPhase, "09", kPhaseLength));
  EXPECT_EQ(p.Code, "09");
  EXPECT_EQ(p.Description, "PHASE RECORD MISSING     ");
  EXPECT_EQ(p.ByCostCode, 'N');
  EXPECT_EQ(p.Category, 'O');
  EXPECT_EQ(CategoryName(p.Category), "OTHER");
  EXPECT_EQ(p.Unit, "NONE");
  const CostCode c = DecodeCostCode(SubstituteRecord(LookupKind::kCostCode, "999   ", kCostCodeLength));
  EXPECT_EQ(c.Description, "COST RECORD MISSING      ");
  EXPECT_EQ(c.Category, 'O');
  EXPECT_EQ(c.Unit, "NONE");
  const Equipment q = DecodeEquipment(SubstituteRecord(LookupKind::kEquipment, "XX01", kEquipmentLength));
  EXPECT_EQ(q.Description.substr(0, 24), "EQUIPMENT RECORD MISSING");
  EXPECT_EQ(q.HourlyRate, 0);
  // This text is exactly 25 characters, the full width of the job description.
  EXPECT_EQ(DecodeJob(SubstituteRecord(LookupKind::kJob, "999999", kJobLength)).Description.substr(0, 25),
            "JOB MASTER RECORD MISSING");
}

TEST(JcSummaryTest, PercentagesOfTheRevisedPrice) {
  struct Case {
    double amount, price;
    float share;
  };
  // Shares are percentages held within -999 and 999: 15000 of 1000 would be 1500 and becomes 999,
  // while 250 of 1000 is 25. A price of 0 gives 0 instead of a division. The last two cases reach
  // 999 exactly, without being cut.
  const Case cases[] = {
      {15000, 1000, 999}, {-15000, 1000, -999}, {500, 0, 0}, {250, 1000, 25}, {999, 100, 999}, {9990, 1000, 999},
  };
  for (const Case& c : cases) EXPECT_EQ(PriceShare(c.amount, c.price), c.share) << c.amount << " of " << c.price;
}

// Only the cost is set, so the blank columns prove that zero values are left out.
TEST(JcSummaryTest, ADetailLineShowsOnlyWhatIsNotZero) {
  Job j;
  j.Number = "100003";
  j.Description = "ELM STREET SCHOOL ANNEX";
  j.TotalCost = 1840;
  j.DueDate = kNoDate;
  const std::string line = SummaryLine(j);
  EXPECT_EQ(line.substr(0, 30), "100003 ELM STREET SCHOOL ANNEX");
  EXPECT_EQ(line.find('%'), std::string::npos);
  EXPECT_EQ(line.substr(33, 27), std::string(27, ' ')) << "no price, completion or due date";
  EXPECT_EQ(line.substr(96, 14), "      1840.00 ") << "the costs count";
  // With a price of 0 and costs of 1840 the margin is -1840. The sign takes the last of the 14
  // columns, which is blank for the positive cost above.
  EXPECT_EQ(line.substr(114, 14), "      1840.00-") << "a negative margin";
  EXPECT_EQ(line.size() <= 132, true);
}

}  // namespace
}  // namespace jobcost
