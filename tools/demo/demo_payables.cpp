/*
 * Writes the accounts-payable files of a demo company, along with the small part of the general
 * ledger they refer to: an options record and a chart of accounts. BuildPayablesDemo loads the
 * field tables into a Writer and then runs OptionsFiles, VendorFiles and InvoiceFiles, stopping at
 * the first that fails. The Writer has one file open at a time, in slot 1, so a file must be
 * finished before the next Create. Records are filled by field number from the constant tables,
 * while their keys are put together by hand and must agree with the fields. Vendor balances,
 * invoices and the payment are separate figures that have to add up.
 */
#include "tools/demo/demo_payables.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib_fields.h"

namespace demo {

namespace {

// Field-table slots of the AP records.
constexpr int kOptions = 2;
// These numbers go with the DefineFieldsFile2 to DefineFieldsFile7 calls in BuildPayablesDemo; a
// slot without its call has no field layout.
constexpr int kVendors = 3;
constexpr int kAddresses = 4;
constexpr int kAutoInvoices = 5;
constexpr int kInvoices = 6;
constexpr int kDetail = 7;

// Goes into the file names, such as AP01VEND, and into the records, so both follow from this one
// value.
constexpr const char* kGeneration = "01";
constexpr const char* kPostable = "2 ";  // the G/L chart's kind of a postable account

// The key form of a date given as "MM/DD/YY": from the 2-byte field the
// record holds, as the programs and the rebuild make it.
std::string KeyDate(std::string_view mmddyy) {
  // A date that cannot be read becomes day 0, the same as in Writer::Date, so a record's key and
  // its field still agree.
  return shared::DateKey(runtime::MKI(runtime::DateFromText(mmddyy).value_or(0)));
}

// Carries the share block, the field layouts and the text of the failure. Create comes first, then
// Add for each record; the field helpers need the layouts in fields to be defined. After a false
// result, error says what went wrong.
struct Writer {
  runtime::RunTimeShareBlock& rt;
  shared::FieldTable fields;
  std::string error;

  // Returns false so that callers can write "return Fail(...)". It reads the status from rt, so it
  // must run before another file operation replaces it.
  bool Fail(const std::string& what) {
    error = what + ": status " + std::to_string(rt.StatusWord) +
            (runtime::LastFileProblem(rt).empty() ? "" : " (" + runtime::LastFileProblem(rt) + ")");
    return false;
  }

  // Creates `name` afresh (definition from the catalogue when its record
  // length is 0) and opens it alone in slot 1.
  bool Create(const std::string& name, const keyfile::FileDefinition& definition = {}) {
    runtime::CloseFiles(rt);
    rt.Files.NewFile = runtime::NewFileDefinition{name, definition};
    runtime::CreateDataFile(rt);
    if (rt.StatusWord != 0) return Fail("creating " + name);
    runtime::CloseFiles(rt);
    // Every slot is cleared, so names left by an earlier file or by the caller are not opened
    // along with this one.
    for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
    rt.Files.slots[1].SlotFileName = name;
    rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kExclusive;
    if (runtime::OpenNamedFile(rt).status != 0) return Fail("opening " + name);
    rt.Files.FileSlot = 1;
    return true;
  }

  // Adds `record` under `keys` (key 1 first); *position := where.
  bool Add(const std::string& record, const std::vector<std::string>& keys, std::int32_t* position = nullptr) {
    // keys must hold at least one entry, because front() of an empty vector is undefined. The
    // slot's SlotRecordPos after the add is the position the further keys point to, so the record
    // goes in first. A failure part way leaves the record with the keys entered so far.
    runtime::FileSlotEntry& slot = rt.Files.slots[1];
    slot.SlotKeyNumber = 1;
    slot.SlotKey = keys.front();
    slot.SlotRecord = record;
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return Fail("adding a record to " + slot.SlotFileName);
    // Index k holds key number k + 1, since key 1 has already gone in with the record.
    for (std::size_t k = 1; k < keys.size(); ++k) {
      runtime::KeyEntryInsert(rt, static_cast<std::int16_t>(k + 1), keys[k], slot.SlotRecordPos);
      if (rt.StatusWord != 0) return Fail("adding key " + std::to_string(k + 1) + " to " + slot.SlotFileName);
    }
    if (position != nullptr) *position = slot.SlotRecordPos;
    return true;
  }

  // A field set from a value of its kind: text padded, digits zero-padded,
  // dates as day numbers, amounts as doubles.
  void Text(std::string& r, int file, int field, std::string_view text) {
    // Text longer than the field is cut without notice.
    std::string v(text);
    v.resize(static_cast<std::size_t>(shared::FieldLength(fields, file, field)), ' ');
    shared::SetField(fields, file, field, v, r);
  }
  // Account numbers pass through here as numbers too: "610000" is read with std::stod and written
  // back as digits.
  void Digits(std::string& r, int file, int field, double n) {
    shared::SetField(fields, file, field, runtime::ZeroPadNumber(n, shared::FieldLength(fields, file, field)), r);
  }
  void Date(std::string& r, int file, int field, std::string_view mmddyy) {
    shared::SetField(fields, file, field, runtime::MKI(runtime::DateFromText(mmddyy).value_or(0)), r);
  }
  void Amount(std::string& r, int file, int field, double x) {
    shared::SetField(fields, file, field, runtime::MKD(x), r);
  }
  void Position(std::string& r, int file, int field, std::int32_t p) {
    shared::SetField(fields, file, field, runtime::MKL(p), r);
  }
  // Call it only for a file whose layout is defined; the record gets its length and starting
  // content from the field table.
  std::string New(int file) {
    std::string r;
    shared::InitRecord(fields, file, r);
    return r;
  }
};

// Used for key parts, which need a fixed width; longer text is cut to n.
std::string Pad(std::string_view s, std::size_t n) {
  std::string v(s);
  v.resize(n, ' ');
  return v;
}

struct Vendor {
  const char* id;
  const char* name;
  const char* address[3];
  const char* phone;
  double balance;
  double open_credit;
  const char* carry;  // field 27: "N" keeps the vendor through every close
};

// Each balance is the sum of the vendor's invoices and payments below, and must be changed with
// them. BRIGHT: 980.00 + 486.00 - 150.00 = 1316.00. CENTRL: 840.25 + 200.00 - 400.00 = 640.25.
constexpr Vendor kVendorList[] = {
    {"ACME01", "Acme Office Supply", {"1200 Commerce Drive", "Building B", "Springfield, IL 62703"}, "217-555-0142",
     2917.40, 0.0, "N"},
    {"BRIGHT", "Bright Electric Co.", {"48 Ohm Street", "", "Decatur, IL 62521"}, "217-555-0199", 1316.00, -150.00,
     "Y"},
    {"CENTRL", "Central Illinois Freight", {"PO Box 775", "", "Champaign, IL 61820"}, "217-555-0113", 640.25, 0.0,
     "Y"},
    {"DELTAP", "Delta Paper Products", {"9 Mill Road", "Suite 300", "Peoria, IL 61602"}, "309-555-0170", 940.00, 0.0,
     "N"},
};

// The amounts add up to the gross, as in 1000.00 + 245.80 = 1245.80 for A-10455. An empty account
// marks an unused second line, and an empty discount_date goes with an invoice without a discount.
struct Invoice {
  const char* vendor;
  const char* number;
  const char* type;  // "1" invoice, "2" second type, "3" credit memo
  const char* date;
  const char* due;
  double gross;
  double discount;
  const char* discount_date;
  const char* accounts[2];
  double amounts[2];
  const char* comment;
};

// Keep the order: kDetailList refers to these rows by index.
constexpr Invoice kInvoiceList[] = {
    {"ACME01", "A-10455", "1", "02/20/26", "03/22/26", 1245.80, 24.92, "03/02/26", {"610000", "620000"},
     {1000.00, 245.80}, "Toner and paper"},
    {"ACME01", "A-10502", "1", "03/05/26", "04/04/26", 1671.60, 33.43, "03/15/26", {"610000", ""}, {1671.60, 0.0},
     "Office chairs (6)"},
    {"BRIGHT", "BE-2026-0031", "1", "02/10/26", "03/12/26", 980.00, 0.0, "", {"650000", ""}, {980.00, 0.0},
     "Warehouse lighting"},
    {"BRIGHT", "BE-2026-0047", "1", "03/01/26", "03/31/26", 486.00, 9.72, "03/11/26", {"650000", ""}, {486.00, 0.0},
     ""},
    {"BRIGHT", "CM-0012", "3", "02/28/26", "02/28/26", -150.00, 0.0, "", {"650000", ""}, {-150.00, 0.0},
     "Credit: returned fixtures"},
    {"CENTRL", "CIF-880213", "1", "01/28/26", "02/27/26", 840.25, 0.0, "", {"630000", ""}, {840.25, 0.0},
     "Freight January"},
    {"CENTRL", "CIF-880377-SUPPLEMENTAL", "2", "03/10/26", "04/09/26", 200.00, 4.00, "03/20/26", {"630000", ""},
     {200.00, 0.0}, ""},
};

// Delta Paper bills every delivery of paper stock on its own invoice: more
// invoices than one check stub holds, due in April.
constexpr int kPaperDeliveries = 16;

// Invoice holds plain pointers, so the generated texts live in static vectors that outlast the
// returned list. Both vectors are filled completely before a c_str() is taken, because growing a
// vector can move its strings and leave earlier pointers dangling.
std::vector<Invoice> DemoInvoices() {
  static std::vector<std::string> numbers, comments;
  std::vector<Invoice> list(std::begin(kInvoiceList), std::end(kInvoiceList));
  if (numbers.empty()) {
    for (int i = 0; i < kPaperDeliveries; ++i) {
      numbers.push_back("DP-" + std::to_string(5001 + i));
      comments.push_back("Paper stock lot " + std::to_string(i + 1));
    }
  }
  for (int i = 0; i < kPaperDeliveries; ++i) {
    // Runs from 40.00 to 77.50. The sixteen add up to 640.00 + 300.00 = 940.00, the balance given
    // for DELTAP.
    const double gross = 40.00 + 2.50 * i;
    // Added after the fixed rows, so their indexes stay valid for kDetailList.
    list.push_back({"DELTAP", numbers[static_cast<std::size_t>(i)].c_str(), "1", "03/16/26", "04/15/26", gross, 0.0,
                    "", {"610000", ""}, {gross, 0.0}, comments[static_cast<std::size_t>(i)].c_str()});
  }
  return list;
}

// The detail lines: a partial payment of the January freight. Bright
// Electric's credit memo is still open: its vendor's open credit.
struct Detail {
  int invoice;  // index into kInvoiceList
  const char* kind;
  const char* reference;
  const char* date;
  double amount;
  double discount;
};

// Index 5, counted from 0, is CIF-880213. The payment is negative and takes its 840.25 down to
// 440.25.
constexpr Detail kDetailList[] = {
    {5, "4", "00001001", "02/27/26", -400.00, 0.0},
};

bool OptionsFiles(Writer& w, const DemoCompany& c, const std::string& ap, const std::string& gl) {
  std::string r = w.New(kOptions);
  w.Text(r, kOptions, 1, "AP");
  w.Text(r, kOptions, 4, "N");  // after each task: the AP menu
  w.Text(r, kOptions, 5, "Y");
  w.Text(r, kOptions, 7, "N");
  w.Digits(r, kOptions, 8, 1);  // generation 01
  // The G/L options record written further down carries the same generation and period; change
  // them together.
  w.Digits(r, kOptions, 9, 3);  // period 03
  w.Text(r, kOptions, 10, "Y");
  // The value for companies other than 01; company 01's is overwritten below, before the record is
  // added.
  w.Text(r, kOptions, 11, "N");
  w.Text(r, kOptions, 12, "N");
  w.Text(r, kOptions, 13, "Y");
  // The accounts set here and those on the invoices all have an entry in kChart below; a new one
  // needs a line there.
  w.Digits(r, kOptions, 14, 450000);
  w.Digits(r, kOptions, 17, 200000);
  w.Digits(r, kOptions, 18, 201000);
  w.Digits(r, kOptions, 26, 100000);
  w.Digits(r, kOptions, 27, 101000);
  w.Text(r, kOptions, 37, "Y");
  // Company 01 distributes invoices to job cost (position 28): the A/P
  // invoice entry offers the distribution after each invoice.
  if (std::string_view(c.code) == "01") w.Text(r, kOptions, 11, "Y");
  if (!w.Create(ap + "APCOMP.D" + c.code) || !w.Add(r, {"AP"})) return false;

  // The G/L options record (doc/keyfile.md): generation at 23-24, current
  // period at 25-26, periods at 27-28.
  std::string g(128, ' ');
  // Offsets count from 0 while the layout above counts from 1, so positions 23-24 are offset 22.
  // Each replacement is as long as what it replaces, which keeps the later offsets and the length
  // of 128.
  g.replace(0, 2, "GL");
  g.replace(22, 2, kGeneration);
  g.replace(24, 2, "03");
  g.replace(26, 2, "12");
  if (!w.Create(gl + "GLCOMP.D" + c.code) || !w.Add(g, {"GL"})) return false;

  static constexpr std::pair<const char*, const char*> kChart[] = {
      {"100000", "Cash - First National"}, {"101000", "Cash - Payroll Account"}, {"200000", "Accounts Payable"},
      {"201000", "Accounts Payable - Other"}, {"450000", "Purchase Discounts"},   {"610000", "Office Supplies"},
      {"620000", "Printing and Copying"},     {"630000", "Freight In"},          {"650000", "Repairs and Maintenance"},
  };
  if (!w.Create(gl + "GL" + kGeneration + "MST.D" + c.code)) return false;
  for (const auto& [account, description] : kChart) {
    std::string m(296, ' ');
    m.replace(0, 6, account);
    // The description must be exactly 25 long: 6 + 25 = 31 is where the kind begins, and a shorter
    // text would pull the rest of the record forward.
    m.replace(6, 25, Pad(description, 25));
    m.replace(31, 2, kPostable);  // the kind, where the chart keeps it (doc/keyfile.md)
    if (!w.Add(m, {std::string(account) + kPostable})) return false;
  }
  return true;
}

bool VendorFiles(Writer& w, const DemoCompany& c, const std::string& ap) {
  const std::string prefix = ap + "AP" + kGeneration;
  if (!w.Create(prefix + "VEND.D" + c.code)) return false;
  double available_credit = 0;
  for (const Vendor& v : kVendorList) {
    std::string r = w.New(kVendors);
    w.Text(r, kVendors, 1, v.id);
    w.Text(r, kVendors, 2, v.name);
    for (int i = 0; i < 3; ++i) w.Text(r, kVendors, 3 + i, v.address[i]);
    w.Text(r, kVendors, 7, v.phone);
    w.Amount(r, kVendors, 10, v.balance);
    w.Amount(r, kVendors, 18, v.open_credit);
    w.Text(r, kVendors, 27, v.carry);
    // Only BRIGHT has a credit, so the total becomes 0 - (-150.00) = 150.00.
    available_credit -= v.open_credit;  // the vendors' credits (negative) as an amount available
    // The id serves as the key unpadded because all four ids are six characters long. A shorter
    // one would need Pad, as the invoice keys do.
    if (!w.Add(r, {v.id})) return false;
  }
  // The AP control record in the vendor file's control slot: available open
  // credit, nothing selected, last check number 1001.
  std::string control = runtime::MKI(0) + runtime::MKD(available_credit) + runtime::MKD(0) + runtime::MKD(0) +
                        runtime::MKD(0) + runtime::MKD(1001);
  // The record is written by position and gets no key. This must happen while the vendor file is
  // still the one in slot 1, before the next Create closes it. The check number 1001 agrees with
  // the payment reference 00001001 in kDetailList.
  runtime::RecordWriteAt(w.rt, w.rt.Files.slots[1].SlotHandle, 277, control);
  if (w.rt.StatusWord != 0) return w.Fail("writing the AP control record");

  if (!w.Create(prefix + "ADDR.D" + c.code)) return false;
  std::string a = w.New(kAddresses);
  w.Text(a, kAddresses, 1, "ACME01");
  w.Text(a, kAddresses, 2, "Acme Office Supply Remit");
  w.Text(a, kAddresses, 3, "PO Box 4410");
  w.Text(a, kAddresses, 4, "Springfield, IL 62708");
  if (!w.Add(a, {"ACME01"})) return false;

  if (!w.Create(prefix + "AUTO.D" + c.code)) return false;
  static constexpr struct {
    const char* vendor;
    const char* code;
    double amount;
    const char* account;
    const char* comment;
    int day;        // of the invoice date
    int frequency;  // 1 monthly, 3 quarterly
  } kAuto[] = {
      {"DELTAP", "01", 310.00, "610000", "Monthly copier paper", 15, 1},
      {"CENTRL", "01", 125.00, "630000", "Standing freight contract", 10, 3},
  };
  for (const auto& x : kAuto) {
    std::string r = w.New(kAutoInvoices);
    w.Text(r, kAutoInvoices, 1, x.vendor);
    w.Text(r, kAutoInvoices, 2, x.code);
    w.Amount(r, kAutoInvoices, 4, x.amount);
    // Active, a year of invoices from March, none made yet, posted to A/P
    // account code 1.
    w.Text(r, kAutoInvoices, 3, "A");
    w.Digits(r, kAutoInvoices, 5, x.day);
    w.Digits(r, kAutoInvoices, 8, 12);
    w.Digits(r, kAutoInvoices, 9, 3);
    w.Digits(r, kAutoInvoices, 10, x.frequency);
    w.Digits(r, kAutoInvoices, 14, 1);
    w.Digits(r, kAutoInvoices, 15, std::stod(x.account));
    // The whole amount goes to a single account, so this distribution amount repeats field 4.
    w.Amount(r, kAutoInvoices, 23, x.amount);
    w.Text(r, kAutoInvoices, 31, x.comment);
    // A six-character vendor id and a two-digit code, for example DELTAP01.
    if (!w.Add(r, {std::string(x.vendor) + x.code})) return false;
  }
  return true;
}

bool InvoiceFiles(Writer& w, const DemoCompany& c, const std::string& ap) {
  const std::string prefix = ap + "AP" + kGeneration;
  // Record positions in the order of DemoInvoices, whose first entries are kInvoiceList, so a
  // Detail's invoice index works here as well.
  std::vector<std::int32_t> positions;
  if (!w.Create(prefix + "INV.D" + c.code)) return false;
  for (const Invoice& v : DemoInvoices()) {
    std::string r = w.New(kInvoices);
    w.Text(r, kInvoices, 1, v.vendor);
    w.Text(r, kInvoices, 2, v.number);
    w.Date(r, kInvoices, 3, v.date);
    w.Text(r, kInvoices, 4, v.type);
    w.Amount(r, kInvoices, 5, v.gross);
    w.Date(r, kInvoices, 6, v.due);
    w.Amount(r, kInvoices, 7, v.discount);
    // Without a discount date the field stays as New left it, instead of getting day 0 from an
    // unreadable text.
    if (*v.discount_date != '\0') w.Date(r, kInvoices, 8, v.discount_date);
    for (int i = 0; i < 2; ++i) {
      if (*v.accounts[i] == '\0') continue;
      // Distribution line i has its account in field 9 + i and its amount in field 17 + i.
      w.Digits(r, kInvoices, 9 + i, std::stod(v.accounts[i]));
      w.Amount(r, kInvoices, 17 + i, v.amounts[i]);
    }
    w.Digits(r, kInvoices, 25, 1);
    w.Text(r, kInvoices, 30, v.comment);
    w.Text(r, kInvoices, 35, kGeneration);
    const std::string vendor = Pad(v.vendor, 6);
    const std::string number = Pad(v.number, 23);
    // 6 + 1 + 23 characters. The type stands before the number, so a vendor's invoices sort by
    // type first. CIF-880377-SUPPLEMENTAL fills all 23 places of the number.
    const std::string key1 = vendor + v.type + number;
    // Orders by type, then due date, then vendor. The sixteen DELTAP invoices share type, dates
    // and vendor, so they have equal entries under key 2 and key 3; only key 1 tells them apart.
    const std::string key2 = std::string(v.type) + KeyDate(v.due) + vendor;
    const std::string key3 = vendor + KeyDate(v.date);
    std::int32_t position = 0;
    if (!w.Add(r, {key1, key2, key3}, &position)) return false;
    // The invoice keeps its own record position.
    w.Position(r, kInvoices, 36, position);
    // The position is known only once the record has been added, so the record is written a second
    // time with field 36 filled in. No key contains that field, and the key entries stay as they
    // are.
    runtime::FileSlotEntry& slot = w.rt.Files.slots[1];
    slot.SlotRecord = r;
    slot.SlotRecordPos = position;
    runtime::RecordRewrite(w.rt);
    if (w.rt.StatusWord != 0) return w.Fail("rewriting an invoice");
    positions.push_back(position);
  }

  if (!w.Create(prefix + "DTL.D" + c.code)) return false;
  for (const Detail& d : kDetailList) {
    const Invoice& v = kInvoiceList[d.invoice];
    std::string r = w.New(kDetail);
    w.Text(r, kDetail, 1, v.vendor);
    w.Text(r, kDetail, 2, v.number);
    // Ties the detail to its invoice by record position, so the invoice file has to be written
    // first.
    w.Position(r, kDetail, 3, positions[static_cast<std::size_t>(d.invoice)]);
    w.Text(r, kDetail, 4, d.kind);
    w.Text(r, kDetail, 5, "A");
    w.Text(r, kDetail, 6, d.reference);
    w.Date(r, kDetail, 7, d.date);
    w.Amount(r, kDetail, 8, d.amount);
    w.Digits(r, kDetail, 9, 200000);
    w.Digits(r, kDetail, 10, 1);
    w.Amount(r, kDetail, 11, d.discount);
    w.Date(r, kDetail, 12, d.date);
    w.Text(r, kDetail, 13, kGeneration);
    w.Text(r, kDetail, 14, v.type);
    w.Text(r, kDetail, 15, "N");
    const std::string vendor = Pad(v.vendor, 6);
    const std::string reference = Pad(d.reference, 8);
    const std::string date_key = KeyDate(d.date);
    // Key 1 brings together the details of one invoice by its position, then by date. Keys 2 and 3
    // both start with the vendor, one going on with kind and reference, the other with the date.
    std::vector<std::string> keys = {
        runtime::MKL(positions[static_cast<std::size_t>(d.invoice)]) + date_key,
        vendor + d.kind + reference + "1",
        vendor + date_key + d.kind + reference,
    };
    // Just kind "4" gets a fourth key, which leads with the reference, here 00001001, so such a
    // payment can be found without knowing the vendor.
    if (std::string(d.kind) == "4") keys.push_back("1" + reference + "A" + date_key + vendor);
    if (!w.Add(r, keys)) return false;
  }

  // The work files of the payment cycle start empty.
  for (const char* base : {"JOBC.D", "CHKS.D", "TGLT.D"}) {
    // Create alone is enough for an empty file. The last one is still open on return, and
    // BuildPayablesDemo closes it.
    if (!w.Create(prefix + base + c.code)) return false;
  }
  return true;
}

std::string ModulePath(const DemoCompany& c, const char* module) {
  return std::string("C:\\CO") + c.code + "\\" + module + "\\";
}

}  // namespace

std::string PayablesPath(const DemoCompany& company) { return ModulePath(company, "AP"); }

bool BuildPayablesDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error) {
  // The second character of the installed string is the flag for payables. Without it nothing is
  // written, and that counts as success.
  if (company.installed[1] != 'Y') return true;
  Writer w{rt, {}, {}};
  // The layouts must be in place before the first New or Text, which take record and field lengths
  // from them.
  shared::DefineFieldsFile2(rt, w.fields);
  shared::DefineFieldsFile3(rt, w.fields);
  shared::DefineFieldsFile4(rt, w.fields);
  shared::DefineFieldsFile5(rt, w.fields);
  shared::DefineFieldsFile6(rt, w.fields);
  shared::DefineFieldsFile7(rt, w.fields);
  const std::string ap = PayablesPath(company);
  bool ok = OptionsFiles(w, company, ap, ModulePath(company, "GL")) && VendorFiles(w, company, ap) &&
            InvoiceFiles(w, company, ap);
  // Runs after success and failure alike, so no file stays open. The message was already stored as
  // text in w.error, so closing cannot change it.
  runtime::CloseFiles(rt);
  if (!ok) *error = w.error;
  return ok;
}

}  // namespace demo
