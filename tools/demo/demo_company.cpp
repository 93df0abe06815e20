/*
 * Builds the demo's system files and company data by running a fixed table of steps in order. One
 * Context goes through them all, so they share a single run-time block, with its file slots and
 * StatusWord, and one error text. A step that fails sets the error and returns false, which ends
 * the run at once. A mark file stands in the system directory from before the first step until
 * after the last. The keyed files go through two writers, both working in slot 1 of the shared
 * block.
 */
#include "tools/demo/demo_company.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/safe_files.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/suite_conventions.h"
#include "tools/demo/demo_payables.h"
#include "tools/demo/demo_purchasing.h"
#include "tools/demo/demo_assets.h"
#include "tools/demo/demo_payroll.h"
#include "tools/demo/demo_reportwriter.h"
#include "tools/demo/demo_invoicing.h"
#include "tools/demo/demo_jobcost.h"

namespace demo {

namespace {

// Character k-1 of the last string is the status of module k: "YYNNYNNYY" gives company 02 modules
// 1, 2, 5, 8 and 9. It has no receivables (3), so BuildInvoicingDemo writes nothing for it.
constexpr std::array<DemoCompany, 2> kCompanies = {{
    {"01", "Halvorick Demo Company", {"100 Main Street", "Suite 4", "Springfield, IL 62701"}, "YYYYYYYYY"},
    {"02", "Tessera Test Company", {"7 Harbour Road", "", "Portland, ME 04101"}, "YYNNYNNYY"},
}};

// The modules whose printer assignments the demo terminals get: every
// module of the company record and the utilities.
constexpr std::array<const char*, 1> kOtherPrinterModules = {"UT"};

// The terminals with printer assignments: the installation's default
// terminal, terminal 07 (the one the end-to-end tests and the examples of
// the documentation use) and the installation's own when it is another.
constexpr std::array<const char*, 2> kDemoTerminals = {"01", "07"};

// Module k's data path in the company record: C:\CO<code>\<module>\; every
// module's status from the company's list, the rest "N".
std::string CompanyRecord(const DemoCompany& c) {
  shared::CompanyRecord r;
  r.Set(shared::CompanyField::kCode, c.code);
  r.Set(shared::CompanyField::kName, c.name);
  r.Set(shared::CompanyField::kAddress1, c.address[0]);
  r.Set(shared::CompanyField::kAddress2, c.address[1]);
  r.Set(shared::CompanyField::kAddress3, c.address[2]);
  r.Set(shared::CompanyField::kAccountLength, "6");
  // The record may have more slots than the string has characters; a slot past the end counts as
  // not installed, and the length test keeps the index inside the string.
  for (int k = 1; k <= shared::kModuleSlots; ++k) {
    const std::size_t at = static_cast<std::size_t>(k - 1);
    r.SetModuleStatus(k, at < std::strlen(c.installed) ? c.installed[at] : shared::module_status::kNotInstalled);
  }
  // Paths are set whether or not the module is installed; code AP gives company 01 C:\CO01\AP\.
  // DataDirectories makes the matching host directory, so the two must change together.
  for (int k = 1; k <= shared::kModuleCount; ++k) {
    r.SetModulePath(k, std::string("C:\\CO") + c.code + "\\" + std::string(shared::ModuleCodeOf(k)) + "\\");
  }
  return r.bytes();
}

// SYSCOMP.D@@, the system company record (doc/keyfile.md): key "CO", three
// printer definitions (the demo's printers 1-3, 66 lines, no codes) and no
// system password.
std::string SystemCompanyRecord() {
  // Fields are laid over a blank record by offset. Each replacement must be as long as the stretch
  // it replaces, or everything after it would shift and the record would no longer be 400 bytes.
  std::string r(400, ' ');
  r.replace(0, 2, "CO");
  for (int p = 0; p < 3; ++p) {
    std::string definition(92, ' ');
    const std::string name = "Printer " + std::to_string(p + 1);
    definition.replace(0, name.size(), name);
    definition.replace(30, 4, "LPT" + std::to_string(p + 1));
    definition.replace(37, 2, runtime::MKI(66));
    definition.replace(39, 8, std::string(8, '\0'));
    definition.replace(47, 15, std::string(15, '\0'));
    definition.replace(62, 30, std::string(30, '\0'));
    r.replace(7 + 92 * static_cast<std::size_t>(p), 92, definition);
  }
  // 356-363: the system password; blanks, none.
  r.replace(355, 8, std::string(8, ' '));
  return r;
}

struct Context {
  runtime::RunTimeShareBlock rt;
  std::string error;
};

// Call it before any further file operation, since it reads StatusWord and the last file problem
// from the shared block. The false it returns lets a caller fail in one statement.
bool Fail(Context& ctx, const std::string& what) {
  ctx.error = what + ": status " + std::to_string(ctx.rt.StatusWord) +
              (runtime::LastFileProblem(ctx.rt).empty() ? "" : " (" + runtime::LastFileProblem(ctx.rt) + ")");
  return false;
}

bool WriteKeyedFile(Context& ctx, const std::string& name, const keyfile::FileDefinition& definition,
                    const std::vector<std::string>& records, std::size_t key_length) {
  std::string what;
  if (WriteDemoFile(ctx.rt, name, definition, records, key_length, &what)) return true;
  return Fail(ctx, what);
}

bool CompanyFile(Context& ctx) {
  std::vector<std::string> records;
  for (const DemoCompany& c : kCompanies) records.push_back(CompanyRecord(c));
  // Record length 0: the definition comes from the engine's catalogue.
  return WriteKeyedFile(ctx, std::string(shared::kCompanyFile), keyfile::FileDefinition{}, records, 2);
}

bool PrinterAssignments(Context& ctx) {
  std::vector<std::string> terminals(kDemoTerminals.begin(), kDemoTerminals.end());
  // The installation's own terminal joins only when it is not listed yet; otherwise its records
  // would be added twice under the same keys.
  if (std::find(terminals.begin(), terminals.end(), ctx.rt.installation.terminal_id) == terminals.end()) {
    terminals.push_back(ctx.rt.installation.terminal_id);
  }
  std::sort(terminals.begin(), terminals.end());
  std::vector<std::string> modules;
  for (int k = 1; k <= shared::kModuleCount; ++k) modules.emplace_back(shared::ModuleCodeOf(k));
  modules.insert(modules.end(), kOtherPrinterModules.begin(), kOtherPrinterModules.end());
  std::vector<std::string> records;
  for (const std::string& terminal : terminals) {
    for (const std::string& module : modules) {
      records.push_back(shared::PrinterAssignmentRecord(terminal, module, std::string(20, '1')));
    }
  }
  return WriteKeyedFile(ctx, std::string(shared::kPrinterAssignmentFile), keyfile::FileDefinition{}, records, 4);
}

bool SystemCompanyFile(Context& ctx) {
  return WriteKeyedFile(ctx, std::string(shared::kSystemCompanyFile), keyfile::FileDefinition{},
                        {SystemCompanyRecord()}, 2);
}

// Works on host paths, not DOS ones: the host directory that the path map gives for drive C goes
// in front of /CO01/AP and the like. Without a drive C the step fails before it makes anything.
bool DataDirectories(Context& ctx) {
  const auto drive = ctx.rt.installation.path_map.settings.drives.find('C');
  if (drive == ctx.rt.installation.path_map.settings.drives.end()) {
    ctx.error = "the installation has no drive C for the company data";
    return false;
  }
  for (const DemoCompany& c : kCompanies) {
    for (int k = 1; k <= shared::kModuleCount; ++k) {
      const std::string dir = drive->second + "/CO" + c.code + "/" + std::string(shared::ModuleCodeOf(k));
      const dos::SafeResult made = dos::MakeDirectories(dir);
      if (!made.ok()) {
        ctx.error = made.message;
        return false;
      }
    }
  }
  return true;
}

// One module's demo files, company by company.
using ModuleBuilder = bool (*)(runtime::RunTimeShareBlock&, const DemoCompany&, std::string*);

// Stops at the first company that fails and puts its code before the builder's message, so
// BuildDemo reports, say, "accounts payable files: company 02: ...". A builder must therefore
// return true for a company it has nothing to write for.
bool EveryCompany(Context& ctx, ModuleBuilder build) {
  for (const DemoCompany& c : kCompanies) {
    if (!build(ctx.rt, c, &ctx.error)) {
      ctx.error = "company " + std::string(c.code) + ": " + ctx.error;
      return false;
    }
  }
  return true;
}

bool PayablesFiles(Context& ctx) { return EveryCompany(ctx, BuildPayablesDemo); }

bool PurchasingFiles(Context& ctx) {
  return EveryCompany(ctx, BuildPurchasingDemo) && BuildSupplementalCompanyFile(ctx.rt, &ctx.error);
}

bool AssetsFiles(Context& ctx) { return EveryCompany(ctx, BuildAssetsDemo); }

bool PayrollFiles(Context& ctx) { return EveryCompany(ctx, BuildPayrollDemo); }

bool JobCostFiles(Context& ctx) { return EveryCompany(ctx, BuildJobCostDemo); }

// The report writer's dictionary, its multi-user marker and the demo
// terminals' configuration files.
bool ReportWriterFiles(Context& ctx) {
  std::vector<std::string> terminals(kDemoTerminals.begin(), kDemoTerminals.end());
  if (std::find(terminals.begin(), terminals.end(), ctx.rt.installation.terminal_id) == terminals.end()) {
    terminals.push_back(ctx.rt.installation.terminal_id);
  }
  return BuildReportWriterFiles(ctx.rt.installation, terminals, &ctx.error);
}
// After the purchase-order files, whose A/R options it replaces.
bool InvoicingFiles(Context& ctx) { return EveryCompany(ctx, BuildInvoicingDemo); }

// The steps, in order. A module that brings its own demo files adds its
// step here.
struct Step {
  const char* what;
  bool (*build)(Context&);
};
// Directories come first because the module files are written inside them, and the receivables
// step has to follow the purchase-order one. An entry's text begins the error message when its
// step fails.
constexpr Step kSteps[] = {
    {"company data directories", DataDirectories},
    {"company file COMP.D@@", CompanyFile},
    {"printer assignments MODPTR.D@@", PrinterAssignments},
    {"system company record SYSCOMP.D@@", SystemCompanyFile},
    {"accounts payable files", PayablesFiles},
    {"purchase-order files", PurchasingFiles},
    {"fixed assets files", AssetsFiles},
    {"payroll files", PayrollFiles},
    {"report writer files", ReportWriterFiles},
    {"accounts receivable and invoicing files", InvoicingFiles},
    {"job cost files", JobCostFiles},
};

// In the system directory while BuildDemo works, removed once every file
// is written: a build stopped part way (killed, the power gone) is known by
// it, so that the half-made files are made again, not taken for the demo.
constexpr const char* kUnfinishedMark = "DEMO-UNFINISHED";

std::string UnfinishedMarkPath(const runtime::Installation& installation) {
  return installation.path_map.settings.system_dir + "/" + kUnfinishedMark;
}

}  // namespace

// Arguments and results travel through the shared block: NewFile for the creation, slot 1 for the
// open and the adds, StatusWord for the outcome. An empty record list leaves an empty file, which
// is what WriteDemoRecords asks for.
bool WriteDemoFile(runtime::RunTimeShareBlock& rt, const std::string& name, const keyfile::FileDefinition& definition,
                   const std::vector<std::string>& records, std::size_t key_length, std::string* what) {
  rt.Files.NewFile = runtime::NewFileDefinition{name, definition};
  runtime::CreateDataFile(rt);
  if (rt.StatusWord != 0) {
    *what = "creating " + name;
    return false;
  }
  runtime::CloseFiles(rt);
  // Whatever an earlier file left in the slots is wiped before slot 1 is filled, so it plays no
  // part in the open.
  for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
  rt.Files.slots[1].SlotFileName = name;
  rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kExclusive;
  if (runtime::OpenNamedFile(rt).status != 0) {
    *what = "opening " + name;
    return false;
  }
  rt.Files.FileSlot = 1;
  for (const std::string& record : records) {
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = record.substr(0, key_length);
    rt.Files.slots[1].SlotRecord = record;
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) {
      *what = "adding a record to " + name;
      return false;
    }
  }
  runtime::CloseFiles(rt);
  return true;
}

bool WriteDemoRecords(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<DemoRecord>& records,
                      std::string* what) {
  // Only creates the file: with no records passed, the key length 0 is not used. The call ends
  // with the files closed, hence the second open below.
  if (!WriteDemoFile(rt, name, {}, {}, 0, what)) return false;
  rt.Files.slots[1].SlotFileName = name;
  rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kExclusive;
  if (runtime::OpenNamedFile(rt).status != 0) {
    *what = "opening " + name;
    return false;
  }
  rt.Files.FileSlot = 1;
  runtime::FileSlotEntry& slot = rt.Files.slots[1];
  for (const DemoRecord& r : records) {
    slot.SlotKeyNumber = 1;
    // A record without any key makes at(0) throw, so each DemoRecord needs at least key 1.
    slot.SlotKey = r.keys.at(0);
    slot.SlotRecord = r.record;
    runtime::RecordAdd(rt);
    // The further keys are entered one by one at the position of the record just added. Index k is
    // key number k + 1, so keys[1] goes under key 2. An empty text is passed over without
    // renumbering the later ones, and a failed insert ends the loop with its status kept for the
    // test below.
    for (std::size_t k = 1; k < r.keys.size() && rt.StatusWord == 0; ++k) {
      if (!r.keys[k].empty()) runtime::KeyEntryInsert(rt, static_cast<std::int16_t>(k + 1), r.keys[k], slot.SlotRecordPos);
    }
    if (rt.StatusWord != 0) {
      *what = "adding a record to " + name;
      return false;
    }
  }
  runtime::CloseFiles(rt);
  return true;
}

bool BuildDemo(const runtime::Installation& installation, std::string* error) {
  const std::string mark = UnfinishedMarkPath(installation);
  // A mark left by a stopped build is no error, since O_EXCL is not given, so a rerun simply takes
  // it over. Only its existence counts; nothing is written to it.
  const dos::SafeResult marked = dos::OpenForWriting(mark, O_WRONLY | O_CREAT);
  if (!marked.ok()) {
    *error = "marking the demo unfinished: " + marked.message;
    return false;
  }
  close(marked.fd);
  Context ctx;
  ctx.rt.installation = installation;
  for (const Step& step : kSteps) {
    if (!step.build(ctx)) {
      *error = std::string(step.what) + ": " + ctx.error;
      return false;
    }
  }
  // A mark already gone is as good as removed. Any other failure is reported, because the finished
  // demo would still pass for a half-made one.
  if (unlink(mark.c_str()) != 0 && errno != ENOENT) {
    *error = "removing " + mark + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool DemoUnfinished(const runtime::Installation& installation) {
  struct stat st {};
  // lstat does not follow links, so a link of that name counts as the mark even when its target is
  // missing.
  return lstat(UnfinishedMarkPath(installation).c_str(), &st) == 0;
}

bool HasCompanyFile(const runtime::Installation& installation) {
  std::string found;
  return dos::FindEntryIgnoringCase(installation.path_map.settings.system_dir, "COMP.D@@", &found);
}

}  // namespace demo
