#include "tools/demo/demo_company.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/safe_files.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "tools/demo/demo_payables.h"

namespace demo {

namespace {

constexpr std::array<DemoCompany, 2> kCompanies = {{
    {"01", "Halvorick Demo Company", {"100 Main Street", "Suite 4", "Springfield, IL 62701"}, "YYYYYYYYY"},
    {"02", "Tessera Test Company", {"7 Harbour Road", "", "Portland, ME 04101"}, "YYNNYNNNY"},
}};

// Module k's data path in the company record: C:\CO<code>\<module>\.
constexpr std::array<const char*, 9> kModulePrefixes = {"GL", "AP", "AR", "SI", "IN", "PR", "FA", "JC", "PO"};

// The modules whose printer assignments the demo terminal gets.
constexpr std::array<const char*, 10> kPrinterModules = {"GL", "AP", "AR", "SI", "IN", "PR", "FA", "JC", "PO", "UT"};

// MODPTR.D@@: terminal + module (key 1, positions 1-4) and twenty printer
// assignments (5-24). The engine's catalogue does not list it yet.
keyfile::FileDefinition PrinterAssignmentDefinition() {
  keyfile::FileDefinition d;
  d.record_length = 24;
  d.keys.push_back({4, false, 0, {{1, 4}}});
  return d;
}

void Put(std::string& record, int position, std::string_view text) {
  record.replace(static_cast<std::size_t>(position - 1), text.size(), text);
}

std::string CompanyRecord(const DemoCompany& c) {
  std::string r(750, ' ');
  Put(r, 1, c.code);
  Put(r, 3, c.name);
  for (int i = 0; i < 3; ++i) Put(r, 28 + 25 * i, c.address[i]);
  Put(r, 103, "6");
  std::string status(20, 'N');
  for (std::size_t k = 0; k < std::strlen(c.installed) && k < status.size(); ++k) status[k] = c.installed[k];
  Put(r, 110, status);
  for (std::size_t k = 0; k < kModulePrefixes.size(); ++k) {
    Put(r, 130 + 30 * static_cast<int>(k), std::string("C:\\CO") + c.code + "\\" + kModulePrefixes[k] + "\\");
  }
  return r;
}

struct Context {
  runtime::RunTimeShareBlock rt;
  std::string error;
};

bool Fail(Context& ctx, const std::string& what) {
  ctx.error = what + ": status " + std::to_string(ctx.rt.StatusWord) +
              (runtime::LastFileProblem(ctx.rt).empty() ? "" : " (" + runtime::LastFileProblem(ctx.rt) + ")");
  return false;
}

// Creates `name` afresh and adds the records, key 1 made of their first
// `key_length` bytes.
bool WriteKeyedFile(Context& ctx, const std::string& name, const keyfile::FileDefinition& definition,
                    const std::vector<std::string>& records, std::size_t key_length) {
  runtime::RunTimeShareBlock& rt = ctx.rt;
  rt.Files.NewFile = runtime::NewFileDefinition{name, definition};
  runtime::CreateDataFile(rt);
  if (rt.StatusWord != 0) return Fail(ctx, "creating " + name);
  runtime::CloseFiles(rt);
  for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
  rt.Files.slots[1].SlotFileName = name;
  rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kExclusive;
  if (runtime::OpenNamedFile(rt).status != 0) return Fail(ctx, "opening " + name);
  rt.Files.FileSlot = 1;
  for (const std::string& record : records) {
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = record.substr(0, key_length);
    rt.Files.slots[1].SlotRecord = record;
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return Fail(ctx, "adding a record to " + name);
  }
  runtime::CloseFiles(rt);
  return true;
}

bool CompanyFile(Context& ctx) {
  std::vector<std::string> records;
  for (const DemoCompany& c : kCompanies) records.push_back(CompanyRecord(c));
  // Record length 0: the definition comes from the engine's catalogue.
  return WriteKeyedFile(ctx, "COMP.D@@", keyfile::FileDefinition{}, records, 2);
}

bool PrinterAssignments(Context& ctx) {
  std::vector<std::string> records;
  for (const char* module : kPrinterModules) {
    records.push_back(ctx.rt.installation.terminal_id + module + std::string(20, '1'));
  }
  return WriteKeyedFile(ctx, "MODPTR.D@@", PrinterAssignmentDefinition(), records, 4);
}

bool DataDirectories(Context& ctx) {
  const auto drive = ctx.rt.installation.path_map.settings.drives.find('C');
  if (drive == ctx.rt.installation.path_map.settings.drives.end()) {
    ctx.error = "the installation has no drive C for the company data";
    return false;
  }
  for (const DemoCompany& c : kCompanies) {
    for (const char* module : kModulePrefixes) {
      const std::string dir = drive->second + "/CO" + c.code + "/" + module;
      const dos::SafeResult made = dos::MakeDirectories(dir);
      if (!made.ok()) {
        ctx.error = made.message;
        return false;
      }
    }
  }
  return true;
}

bool PayablesFiles(Context& ctx) {
  for (const DemoCompany& c : kCompanies) {
    if (!BuildPayablesDemo(ctx.rt, c, &ctx.error)) {
      ctx.error = "company " + std::string(c.code) + ": " + ctx.error;
      return false;
    }
  }
  return true;
}

// The steps, in order. A module that brings its own demo files adds its
// step here.
struct Step {
  const char* what;
  bool (*build)(Context&);
};
constexpr Step kSteps[] = {
    {"company data directories", DataDirectories},
    {"company file COMP.D@@", CompanyFile},
    {"printer assignments MODPTR.D@@", PrinterAssignments},
    {"accounts payable files", PayablesFiles},
};

}  // namespace

bool BuildDemo(const runtime::Installation& installation, std::string* error) {
  Context ctx;
  ctx.rt.installation = installation;
  for (const Step& step : kSteps) {
    if (!step.build(ctx)) {
      *error = std::string(step.what) + ": " + ctx.error;
      return false;
    }
  }
  return true;
}

bool HasCompanyFile(const runtime::Installation& installation) {
  std::string found;
  return dos::FindEntryIgnoringCase(installation.path_map.settings.system_dir, "COMP.D@@", &found);
}

}  // namespace demo
