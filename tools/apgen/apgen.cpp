/*
 * Builds the demo installation under a root directory and adds generated invoices and vendors to
 * company 01's payables files. GenerateCompany writes the settings, has the demo built, defines
 * the field tables the records are laid out with, and then fills the files through Adder, which
 * stores a record first and its further key entries after. Invoices go in before vendors, because
 * the balances summed while adding them are written into the vendor records. InstallPrograms is a
 * separate step that fills bin with links and uses nothing GenerateCompany computed.
 */
#include "tools/apgen/apgen.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <algorithm>
#include <vector>

#include "platform/keyfile/definition.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/installation.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib_fields.h"
#include "tools/demo/demo_company.h"

namespace apgen {

namespace {

namespace fs = std::filesystem;
namespace inv = shared::inv;
namespace vend = shared::vend;

constexpr int kVendorFile = 3;
constexpr int kInvoiceFile = 6;

// The result is dereferenced without a test, so y, m and d must form a date that has a day number;
// the calls here pass fixed calendar dates.
std::int16_t Day(int y, int m, int d) { return *runtime::CivilToDayNumber({y, m, d}); }

// resize also cuts, so a text longer than width would lose its end; the caller below only passes
// shorter ones.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// One open keyed file that records are added to with every entry its key
// definitions give them.
class Adder {
 public:
  bool Open(const fs::path& path, std::string* error) {
    keyfile::OpenOptions options;
    options.mode = keyfile::OpenMode::kExclusive;
    if (keyfile::Open(path.string(), options, &file_) != keyfile::Status::kDone) {
      *error = "opening " + path.string() + ": " + keyfile::LastErrorDetail();
      return false;
    }
    // Kept for the messages of Fail, which is reached only after a successful open.
    path_ = path.string();
    return true;
  }
  // Closing is tied to scope: leaving the block or returning early on an error both release the
  // exclusive hold on the file.
  ~Adder() {
    if (file_ != nullptr) keyfile::Close(file_);
  }

  // Adds `record` and its entries; `place` may write the record's position
  // into it first (as the AP programs keep it in an invoice).
  bool Add(std::string record, const std::function<void(std::string&, std::int32_t)>& place, std::string* error) {
    const keyfile::FileDefinition& def = keyfile::Definition(file_);
    std::uint32_t position = 0;
    // The record is stored together with its first key's entry, and the position that comes back
    // is what the remaining entries must point to.
    if (keyfile::AddRecord(file_, record, 1, keyfile::KeyFromRecord(def.keys[0], record), &position) !=
        keyfile::Status::kDone) {
      return Fail(error);
    }
    // This has to come before the other keys are built, so that their entries come from the record
    // as finally stored. The first key's entry already exists here, so place must not change bytes
    // that key is made of.
    if (place) {
      place(record, static_cast<std::int32_t>(position));
      if (keyfile::WriteRecord(file_, position, record) != keyfile::Status::kDone) return Fail(error);
    }
    // The vector counts from 0 and entries number keys from 1: k = 1 is the second key and is
    // added as key number 2. The first was entered with the record.
    for (std::size_t k = 1; k < def.keys.size(); ++k) {
      if (!keyfile::KeyApplies(def.keys[k], record)) continue;
      const keyfile::Entry entry{static_cast<int>(k + 1), keyfile::KeyFromRecord(def.keys[k], record), position};
      if (keyfile::AddKey(file_, entry) != keyfile::Status::kDone) return Fail(error);
    }
    return true;
  }

 private:
  bool Fail(std::string* error) {
    *error = "adding to " + path_ + ": " + keyfile::LastErrorDetail();
    return false;
  }
  keyfile::File* file_ = nullptr;
  std::string path_;
};

}  // namespace

// Needs at least one vendor, since invoices are dealt out by a remainder. It stops at the first
// failure and leaves what was already written in place.
bool GenerateCompany(const fs::path& root, const CompanySize& size, std::string* error) {
  std::error_code ec;
  // Creating sys also creates root, which must exist before hta.cfg can be written into it.
  fs::create_directories(root / "sys", ec);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the demo is built.
  std::ofstream(root / "hta.cfg", std::ios::binary) << kSettings;
  const runtime::InstallationResult inst = runtime::ParseInstallation(kSettings, root.string());
  if (!inst.ok) {
    *error = inst.error;
    return false;
  }
  if (!demo::BuildDemo(inst.installation, error)) return false;

  runtime::RunTimeShareBlock rt;
  shared::FieldTable table;
  shared::DefineFieldsFile3(rt, table);
  shared::DefineFieldsFile6(rt, table);
  // Fits a value to its field exactly: a shorter one is filled with blanks on the right, a longer
  // one loses its end.
  auto set = [&](int file, int field, const std::string& value, std::string& record) {
    const auto width = static_cast<std::size_t>(shared::FieldLength(table, file, field));
    shared::SetField(table, file, field, value.size() < width ? Padded(value, width) : value.substr(0, width), record);
  };
  const fs::path ap = root / "CO01" / "AP";
  auto own_position = [&](std::string& record, std::int32_t position) {
    shared::SetField(table, kInvoiceFile, inv::kOwnPosition, runtime::MKL(position), record);
  };

  std::vector<double> balances(static_cast<std::size_t>(size.vendors), 0);
  {
    // The enclosing block closes the invoice file before the vendor file is opened.
    Adder invoices;
    if (!invoices.Open(ap / "AP01INV.D01", error)) return false;
    for (int i = 0; i < size.invoices; ++i) {
      // Deals invoices out in turn: 200 invoices over 7 vendors give the first four vendors 29
      // each and the other three 28.
      const int vendor = i % size.vendors;
      // Amounts run from 50.00 to 1414.52 in whole cents and repeat after 997 invoices; i = 3
      // gives 50 + 4.11 = 54.11.
      const double gross = std::round((50 + (i % 997) * 1.37) * 100) / 100;
      const bool due_now = i % 100 < 88;
      // For i = 5 the gross is 56.85, and round(113.7) / 100 makes the discount 1.14. Without a
      // discount both the amount and its date are written as 0.
      const bool discount = i % 5 == 0;
      std::string r;
      shared::InitRecord(table, kInvoiceFile, r);
      char id[16], number[16];
      std::snprintf(id, sizeof id, "V%05d", vendor + 1);
      std::snprintf(number, sizeof number, "G%07d", i + 1);
      set(kInvoiceFile, inv::kVendor, id, r);
      set(kInvoiceFile, inv::kNumber, number, r);
      set(kInvoiceFile, inv::kDate, runtime::MKI(static_cast<std::int16_t>(Day(2026, 2, 1) + i % 28)), r);
      set(kInvoiceFile, inv::kType, "1", r);
      set(kInvoiceFile, inv::kGross, runtime::MKD(gross), r);
      set(kInvoiceFile, inv::kDueDate,
          runtime::MKI(due_now ? static_cast<std::int16_t>(Day(2026, 3, 1) + i % 30) : Day(2026, 4, 15)), r);
      set(kInvoiceFile, inv::kDiscount, runtime::MKD(discount ? std::round(gross * 2) / 100 : 0), r);
      set(kInvoiceFile, inv::kDiscountDate, runtime::MKI(discount ? Day(2026, 3, 20) : 0), r);
      set(kInvoiceFile, inv::kFirstAccount, runtime::ZeroPadNumber(610000, 6), r);
      set(kInvoiceFile, inv::kFirstAmount, runtime::MKD(gross), r);
      set(kInvoiceFile, inv::kAPCode, "1", r);
      set(kInvoiceFile, inv::kComment, "Generated invoice", r);
      set(kInvoiceFile, inv::kGeneration, "01", r);
      // Add takes its own copy of r, so the position goes into the stored record and not into this
      // one.
      if (!invoices.Add(r, own_position, error)) return false;
      balances[static_cast<std::size_t>(vendor)] += gross;
    }
  }
  Adder vendors;
  if (!vendors.Open(ap / "AP01VEND.D01", error)) return false;
  // With more vendors than invoices the later vendors have no invoices and get a balance of 0.
  for (int v = 0; v < size.vendors; ++v) {
    std::string r;
    shared::InitRecord(table, kVendorFile, r);
    char id[16];
    std::snprintf(id, sizeof id, "V%05d", v + 1);
    set(kVendorFile, vend::kId, id, r);
    set(kVendorFile, vend::kName, "Generated Vendor " + std::to_string(v + 1), r);
    set(kVendorFile, vend::kAddress1, std::to_string(100 + v) + " Market Street", r);
    set(kVendorFile, vend::kAddress1 + 2, "Springfield, IL 62701", r);
    set(kVendorFile, vend::kBalance, runtime::MKD(std::round(balances[static_cast<std::size_t>(v)] * 100) / 100), r);
    set(kVendorFile, vend::kCarryOver, "Y", r);
    // A null place skips the second write: no position is put into a vendor record.
    if (!vendors.Add(r, nullptr, error)) return false;
  }
  return true;
}

void InstallPrograms(const fs::path& root, const fs::path& bin, const std::vector<std::string>& real) {
  fs::create_directories(root / "bin");
  fs::create_directories(root / "tmp");
  for (std::string_view name : runtime::ProgramNameTable()) {
    const std::string n(name);
    if (n == "QRYX.EXE" || n == "REBUILD.EXE") continue;
    const bool as_built = n == "MENU.RTM" || std::find(real.begin(), real.end(), n) != real.end();
    // Throws when the link already exists, so root/bin must not hold these names yet. A relative
    // bin would be resolved from root/bin, where the link lies, and not from the working
    // directory.
    fs::create_symlink(as_built ? bin / n : bin / "STANDIN", root / "bin" / n);
  }
}

}  // namespace apgen
