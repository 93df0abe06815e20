/*
 * Converts job-cost records between their fixed-position bytes and structs. Each Decode and Encode
 * pair repeats the same 1-based positions and widths, so a change to one side must be made in the
 * other and in the length constant. Bytes without a known use travel in fields such as Tail, so
 * that rewriting a record keeps them. Two helpers build on the pairs: the job total keys, which
 * join the same three fields in different orders, and the payroll conversion, which fills an
 * Employee and encodes it.
 */
#include "jobcost/jc_records.h"

#include "payroll/pr_records.h"
#include "runtime/record_bytes.h"

namespace jobcost {

using runtime::RecordReader;
using runtime::RecordWriter;

// The match is exact: a blank, a lower-case "l" or the "O" of a substitute record all give
// "OTHER".
std::string CategoryName(char letter) {
  switch (letter) {
    case category::kLabor: return "LABOR";
    case category::kMaterial: return "MATERIAL";
    case category::kEquipment: return "EQUIPMENT";
    case category::kSubcontract: return "SUBCONTRACT";
    default: return "OTHER";
  }
}

// Fields follow one another without gaps: a text takes its width, an Int 2 bytes, a Double 8.
// Description at 7 with 25 characters ends at 31, so Supervisor starts at 32; Tail at 139 with 41
// ends at 179, which is kJobLength. Widening one field moves every later position.
Job DecodeJob(std::string_view record) {
  const RecordReader r(record);
  Job j;
  j.Number = r.Text(1, 6);
  j.Description = r.Text(7, 25);
  j.Supervisor = r.Text(32, 25);
  j.Customer = r.Text(57, 6);
  j.CustomerPo = r.Text(63, 15);
  j.StartDate = r.Int(78);
  j.DueDate = r.Int(80);
  j.Billings = r.Double(82);
  // These three bytes lie between two amounts and are carried only so that EncodeJob can write
  // them back.
  j.Unread90 = r.Text(90, 3);
  j.Payments = r.Double(93);
  j.Invoices = r.Double(101);
  j.TotalCost = r.Double(109);
  j.ChangeOrders = r.Int(117);
  j.RevisedPrice = r.Double(119);
  j.OriginalPrice = r.Double(127);
  j.PercentComplete = r.Int(135);
  j.CloseDate = r.Int(137);
  j.Tail = r.Text(139, 41);
  return j;
}

std::string EncodeJob(const Job& j) {
  RecordWriter w(kJobLength);
  w.Text(1, j.Number, 6);
  w.Text(7, j.Description, 25);
  w.Text(32, j.Supervisor, 25);
  w.Text(57, j.Customer, 6);
  w.Text(63, j.CustomerPo, 15);
  w.Int(78, j.StartDate);
  w.Int(80, j.DueDate);
  w.Double(82, j.Billings);
  w.Text(90, j.Unread90, 3);
  w.Double(93, j.Payments);
  w.Double(101, j.Invoices);
  w.Double(109, j.TotalCost);
  w.Int(117, j.ChangeOrders);
  w.Double(119, j.RevisedPrice);
  w.Double(127, j.OriginalPrice);
  w.Int(135, j.PercentComplete);
  w.Int(137, j.CloseDate);
  w.Text(139, j.Tail, 41);
  return w.Done();
}

// Bytes 1-14 hold job, phase and cost code in the order of key 1; the numbers start right after
// them at 15.
JobTotal DecodeJobTotal(std::string_view record) {
  const RecordReader r(record);
  JobTotal t;
  t.Job = r.Text(1, 6);
  t.Phase = r.Text(7, 2);
  t.CostCode = r.Text(9, 6);
  t.EstimatedUnits = r.Double(15);
  t.EstimatedDollars = r.Double(23);
  t.ActualUnits = r.Double(31);
  t.ActualDollars = r.Double(39);
  t.DueDate = r.Int(47);
  t.PercentComplete = r.Int(49);
  return t;
}

std::string EncodeJobTotal(const JobTotal& t) {
  RecordWriter w(kJobTotalLength);
  w.Text(1, t.Job, 6);
  w.Text(7, t.Phase, 2);
  w.Text(9, t.CostCode, 6);
  w.Double(15, t.EstimatedUnits);
  w.Double(23, t.EstimatedDollars);
  w.Double(31, t.ActualUnits);
  w.Double(39, t.ActualDollars);
  w.Int(47, t.DueDate);
  w.Int(49, t.PercentComplete);
  return w.Done();
}

namespace {
// Cuts or blank-fills to exactly n characters. Keys are joined without separators, so a short part
// would shift the next one: job "12" must become "12" and four blanks before the phase follows.
std::string Padded(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}
}  // namespace

// Job 100001, phase 09 and cost code 999 give "10000109999" and three blanks, 14 characters in
// all.
std::string JobTotalKey1(const JobTotal& t) { return Padded(t.Job, 6) + Padded(t.Phase, 2) + Padded(t.CostCode, 6); }
// The same record gives "09100001999" and three blanks here, so one phase sorts together across
// jobs.
std::string JobTotalKey2(const JobTotal& t) { return Padded(t.Phase, 2) + Padded(t.Job, 6) + Padded(t.CostCode, 6); }
// The cost code's padding now falls inside the key: "999", three blanks, then "10000109".
std::string JobTotalKey3(const JobTotal& t) { return Padded(t.CostCode, 6) + Padded(t.Job, 6) + Padded(t.Phase, 2); }

Phase DecodePhase(std::string_view record) {
  const RecordReader r(record);
  Phase p;
  p.Code = r.Text(1, 2);
  p.Description = r.Text(3, 25);
  p.ByCostCode = r.Char(28);
  p.Category = r.Char(29);
  p.Unit = r.Text(30, 4);
  p.UnitCost = r.Double(34);
  p.BillingRate = r.Double(42);
  return p;
}

std::string EncodePhase(const Phase& p) {
  RecordWriter w(kPhaseLength);
  w.Text(1, p.Code, 2);
  w.Text(3, p.Description, 25);
  w.Char(28, p.ByCostCode);
  w.Char(29, p.Category);
  w.Text(30, p.Unit, 4);
  w.Double(34, p.UnitCost);
  w.Double(42, p.BillingRate);
  return w.Done();
}

// Close to the phase layout, but the code takes 6 characters instead of 2 and there is no
// ByCostCode byte, so Category sits at 32 rather than 29.
CostCode DecodeCostCode(std::string_view record) {
  const RecordReader r(record);
  CostCode c;
  c.Code = r.Text(1, 6);
  c.Description = r.Text(7, 25);
  c.Category = r.Char(32);
  c.Unit = r.Text(33, 4);
  c.UnitCost = r.Double(37);
  c.BillingRate = r.Double(45);
  return c;
}

std::string EncodeCostCode(const CostCode& c) {
  RecordWriter w(kCostCodeLength);
  w.Text(1, c.Code, 6);
  w.Text(7, c.Description, 25);
  w.Char(32, c.Category);
  w.Text(33, c.Unit, 4);
  w.Double(37, c.UnitCost);
  w.Double(45, c.BillingRate);
  return w.Done();
}

// The values are matched to members by their order in the struct. All three are strings, so
// reordering the members would still compile and would mix up the fields.
Customer DecodeCustomer(std::string_view record) {
  const RecordReader r(record);
  return Customer{r.Text(1, 6), r.Text(7, 25), r.Text(32, 10)};
}

std::string EncodeCustomer(const Customer& c) {
  RecordWriter w(kCustomerLength);
  w.Text(1, c.Number, 6);
  w.Text(7, c.Name, 25);
  w.Text(32, c.Tail, 10);
  return w.Done();
}

Employee DecodeEmployee(std::string_view record) {
  const RecordReader r(record);
  Employee e;
  e.Code = r.Text(1, 6);
  e.Name = r.Text(7, 25);
  e.Field32 = r.Char(32);
  e.Field33 = r.Char(33);
  e.HourlyRate = r.Double(34);
  e.CheckEarnings = r.Char(42);
  e.Tail = r.Text(43, 11);
  return e;
}

std::string EncodeEmployee(const Employee& e) {
  RecordWriter w(kEmployeeLength);
  w.Text(1, e.Code, 6);
  w.Text(7, e.Name, 25);
  w.Char(32, e.Field32);
  w.Char(33, e.Field33);
  w.Double(34, e.HourlyRate);
  w.Char(42, e.CheckEarnings);
  w.Text(43, e.Tail, 11);
  return w.Done();
}

// Gives a payroll employee the same 53-character layout as a job-cost one, so DecodeEmployee can
// read either source.
std::string EmployeeFromPayroll(std::string_view payroll_record) {
  const RecordReader r(payroll_record);
  // The view handed to payroll ends at 180, the last byte of the rate; a shorter record is filled
  // with zero bytes, not blanks.
  const payroll::EmployeeMaster master{r.Text(1, 180, '\0')};
  Employee e;
  e.Code = r.Text(1, 6);
  // Payroll position 7 belongs to neither code nor name. The 24 characters from 8 need one blank
  // to fill the 25 of Name.
  e.Name = r.Text(8, 24) + " ";
  // The two status characters change order: 176 goes to Field32 and 174 to Field33.
  e.Field32 = r.Char(176);
  e.Field33 = r.Char(174);
  // The rate is stored in thousandths with 2^31 added: 25125 + 2^31 stands for 25.125.
  e.HourlyRate = master.JobCostRate();
  // Set here, not taken from payroll, so the edit list checks the earnings of each converted
  // employee.
  e.CheckEarnings = 'N';
  e.Tail = r.Text(110, 11);
  return EncodeEmployee(e);
}

// Also filled by member order; the first four members are strings, so a swap among them would not
// be caught by the compiler.
Equipment DecodeEquipment(std::string_view record) {
  const RecordReader r(record);
  return Equipment{r.Text(1, 4), r.Text(5, 25), r.Text(30, 2), r.Text(32, 6), r.Double(38), r.Text(46, 12)};
}

std::string EncodeEquipment(const Equipment& e) {
  RecordWriter w(kEquipmentLength);
  w.Text(1, e.Code, 4);
  w.Text(5, e.Description, 25);
  w.Text(30, e.Phase, 2);
  w.Text(32, e.CostCode, 6);
  w.Double(38, e.HourlyRate);
  w.Text(46, e.Tail, 12);
  return w.Done();
}

ChangeOrder DecodeChangeOrder(std::string_view record) {
  const RecordReader r(record);
  return ChangeOrder{r.Text(1, 6), r.Text(7, 6), r.Int(13), r.Double(15), r.Text(23, 15), r.Text(38, 25)};
}

std::string EncodeChangeOrder(const ChangeOrder& o) {
  RecordWriter w(kChangeOrderLength);
  w.Text(1, o.Job, 6);
  w.Text(7, o.Number, 6);
  w.Int(13, o.Date);
  w.Double(15, o.Amount);
  w.Text(23, o.Reference, 15);
  w.Text(38, o.Description, 25);
  return w.Done();
}

// NewDueDate and NewPercent are neighbouring 16-bit numbers, so swapping them here or in the
// struct would compile and turn dates into percentages.
ChangeDetail DecodeChangeDetail(std::string_view record) {
  const RecordReader r(record);
  return ChangeDetail{r.Text(1, 6), r.Text(7, 6), r.Text(13, 2), r.Text(15, 6),
                      r.Int(21),    r.Int(23),    r.Double(25),  r.Double(33)};
}

std::string EncodeChangeDetail(const ChangeDetail& d) {
  RecordWriter w(kChangeDetailLength);
  w.Text(1, d.Job, 6);
  w.Text(7, d.Order, 6);
  w.Text(13, d.Phase, 2);
  w.Text(15, d.CostCode, 6);
  w.Int(21, d.NewDueDate);
  w.Int(23, d.NewPercent);
  w.Double(25, d.UnitsChange);
  w.Double(33, d.DollarsChange);
  return w.Done();
}

// The date is a two-byte day number, while the file's key writes it as YYMMDD; the key therefore
// cannot be cut from the first eight bytes.
TimeTotal DecodeTimeTotal(std::string_view record) {
  const RecordReader r(record);
  return TimeTotal{r.Int(1), r.Text(3, 6), r.Double(9), r.Double(17), r.Char(25)};
}

std::string EncodeTimeTotal(const TimeTotal& t) {
  RecordWriter w(kTimeTotalLength);
  w.Int(1, t.Date);
  w.Text(3, t.Employee, 6);
  w.Double(9, t.Hours1);
  w.Double(17, t.Hours2);
  w.Char(25, t.Mark);
  return w.Done();
}

// HoursType is a single byte between two 8-byte rates: BaseRate ends at 44, the letter is 45, and
// Rate starts at 46.
TimeDetail DecodeTimeDetail(std::string_view record) {
  const RecordReader r(record);
  TimeDetail d;
  d.Date = r.Int(1);
  d.Employee = r.Text(3, 6);
  d.Job = r.Text(9, 6);
  d.Equipment = r.Text(15, 4);
  d.Phase = r.Text(19, 2);
  d.CostCode = r.Text(21, 6);
  d.Field27 = r.Char(27);
  d.Shift = r.Char(28);
  d.Field29 = r.Text(29, 8);
  d.BaseRate = r.Double(37);
  d.HoursType = r.Char(45);
  d.Rate = r.Double(46);
  d.Hours = r.Double(54);
  d.Earnings = r.Double(62);
  return d;
}

std::string EncodeTimeDetail(const TimeDetail& d) {
  RecordWriter w(kTimeDetailLength);
  w.Int(1, d.Date);
  w.Text(3, d.Employee, 6);
  w.Text(9, d.Job, 6);
  w.Text(15, d.Equipment, 4);
  w.Text(19, d.Phase, 2);
  w.Text(21, d.CostCode, 6);
  w.Char(27, d.Field27);
  w.Char(28, d.Shift);
  w.Text(29, d.Field29, 8);
  w.Double(37, d.BaseRate);
  w.Char(45, d.HoursType);
  w.Double(46, d.Rate);
  w.Double(54, d.Hours);
  w.Double(62, d.Earnings);
  return w.Done();
}

// The key at 1-2 is not kept. Unlike the other layouts this one has jumps between fields, from 20
// to 27 for example, so a position cannot be found by adding up widths.
JcOptions DecodeOptions(std::string_view record, bool multi_user) {
  const RecordReader r(record);
  JcOptions o;
  o.Field3 = r.Text(3, 8);
  o.Field11 = r.Text(11, 8);
  o.MenuReturnFlag = r.Char(19);
  o.Field20 = r.Char(20);
  o.PayrollInterface = r.Char(27);
  o.ReceivablesInterface = r.Char(29);
  o.HoursType1Factor = r.Double(33);
  o.HoursType2Factor = r.Double(41);
  o.ShiftKind = r.Char(49);
  o.Shift2Differential = r.Double(50);
  o.Shift3Differential = r.Double(58);
  // In a multi-user installation the stored flags are not looked at; the printer settings below
  // are still read.
  o.ReportOptionFlag = multi_user ? std::string(20, 'N') : r.Text(82, 20);
  o.ReportPrinterSetting = r.Text(102, 20);
  return o;
}

std::string EncodeOptions(const JcOptions& o) {
  RecordWriter w(kOptionsStoredLength);
  // Written as a constant because JcOptions has no member for the key.
  w.Text(1, "JC", 2);
  w.Text(3, o.Field3, 8);
  w.Text(11, o.Field11, 8);
  w.Char(19, o.MenuReturnFlag);
  w.Char(20, o.Field20);
  w.Char(27, o.PayrollInterface);
  w.Char(29, o.ReceivablesInterface);
  w.Double(33, o.HoursType1Factor);
  w.Double(41, o.HoursType2Factor);
  w.Char(49, o.ShiftKind);
  w.Double(50, o.Shift2Differential);
  w.Double(58, o.Shift3Differential);
  w.Text(82, o.ReportOptionFlag, 20);
  w.Text(102, o.ReportPrinterSetting, 20);
  return w.Done();
}

}  // namespace jobcost
