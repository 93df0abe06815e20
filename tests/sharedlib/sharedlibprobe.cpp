// sharedlibprobe: a small program on the shared screen and record library,
// for the end-to-end tests. It is built with the tests only.
//
//   sharedlibprobe layout   shows an invoice record through a screen layout,
//                           lets the user edit it (F10 or Enter on the last
//                           field ends), writes the edit back into the record
//                           and shows the record again; prints which fields
//                           changed.
//   sharedlibprobe error DIR
//                           opens a file set in DIR whose third file is
//                           missing; the error report sends the user to a
//                           stand-in for the module's program-selection
//                           menu (the real one belongs to the program's
//                           common module).
//
// Results go to standard output, one "name=value" per line.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_prompts.h"
#include "shared/apscnlib.h"
#include "shared/initerr.h"

namespace {

using shared::FieldTable;
using shared::ScreenLayoutTable;

constexpr int kInvoiceFile = 6;
constexpr int kLayout = 1;

// The invoice screen of the probe: one item a line, the label shown in
// front of the field at the item's place.
struct ScreenItem {
  int field;  // 0: a gap item without a field
  int row, column, width;
  const char* label;
};
constexpr ScreenItem kInvoiceScreen[] = {
    {1, 3, 22, 6, "Vendor ID.........:"},   {2, 4, 22, 15, "Invoice Number....:"},
    {3, 5, 22, 8, "Invoice Date......:"},   {5, 6, 22, 11, "Amount Due........:"},
    {6, 7, 22, 8, "Due Date..........:"},   {0, 8, 22, 11, ""},
    {7, 9, 22, 11, "Discount Amount...:"},  {9, 10, 22, 6, "Account / Amount..:"},
    {17, 10, 30, 11, ""},                   {29, 11, 22, 1, "Hold (Y/N)........:"},
    {30, 12, 22, 22, "Description.......:"},
};

void FillLayout(ScreenLayoutTable& layouts) {
  int k = 0;
  for (const ScreenItem& item : kInvoiceScreen) {
    layouts.at(kLayout, ++k) = shared::LayoutItem{static_cast<std::int16_t>(item.field),
                                                  static_cast<std::int16_t>(item.row * 100 + item.column),
                                                  static_cast<std::int16_t>(item.width)};
  }
  layouts.at(kLayout, 0).field = static_cast<std::int16_t>(k);
}

std::string SampleInvoice(const FieldTable& table) {
  std::string record;
  shared::InitRecord(table, kInvoiceFile, record);
  shared::SetField(table, kInvoiceFile, 1, "V100  ", record);
  shared::SetField(table, kInvoiceFile, 2, "INV-2026-0042          ", record);
  shared::SetField(table, kInvoiceFile, 3, runtime::MKI(*runtime::DateFromText("03/15/26")), record);
  shared::SetField(table, kInvoiceFile, 5, runtime::MKD(1234.56), record);
  shared::SetField(table, kInvoiceFile, 6, runtime::MKI(*runtime::DateFromText("04/14/26")), record);
  shared::SetField(table, kInvoiceFile, 7, runtime::MKD(24.69), record);
  shared::SetField(table, kInvoiceFile, 9, "050100", record);
  shared::SetField(table, kInvoiceFile, 17, runtime::MKD(1234.56), record);
  shared::SetField(table, kInvoiceFile, 30, "OFFICE SUPPLIES, MARCH AND APRIL", record);
  shared::SetField(table, kInvoiceFile, 36, runtime::MKL(4662), record);
  return record;
}

struct EditValues {
  std::vector<std::string> texts = std::vector<std::string>(20);
  std::vector<double> numbers = std::vector<double>(20);
  std::vector<std::int16_t> integers = std::vector<std::int16_t>(20);
  shared::EditArrays arrays() { return {texts, numbers, integers}; }
};

// The field list of the layout's items that name a field, each bound to its
// element of the edit arrays; `terminator` ">" edits, "!" only shows.
void LayoutFieldList(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                     EditValues& v, const std::string& terminator) {
  std::string script = "{ 0}[H]<";
  std::vector<runtime::FieldRef> refs;
  for (int k = 1; k <= layouts.ItemCount(kLayout); ++k) {
    const shared::LayoutItem& item = layouts.at(kLayout, k);
    if (item.field == 0) continue;
    const std::size_t i = static_cast<std::size_t>(k);  // start index 1
    const shared::FieldEntry& e = table.at(kInvoiceFile, item.field);
    script += shared::FieldSpec(table, kInvoiceFile, item.field, shared::LayoutRow(layouts, kLayout, k),
                                shared::LayoutColumn(layouts, kLayout, k), item.width, "", 0);
    switch (e.type) {
      case 'D':
      case 'Y': refs.emplace_back(&v.integers[i]); break;
      case 'N': refs.emplace_back(e.length <= 4 ? runtime::FieldRef(&v.integers[i]) : runtime::FieldRef(&v.numbers[i])); break;
      case 'Q':
      case 'L': refs.emplace_back(&v.numbers[i]); break;
      default: refs.emplace_back(&v.texts[i]); break;
    }
  }
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt, script + terminator, refs);
}

void ShowLabels(runtime::RunTimeShareBlock& rt) {
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[CM0102H]Invoice Entry[L]<>";
  rt.ScreenOption = 0;
  runtime::ShowScreenScript(rt);
  for (const ScreenItem& item : kInvoiceScreen) {
    if (item.label[0] != '\0') shared::ShowText(rt, item.row, 2, item.label);
  }
}

int RunLayout(runtime::RunTimeShareBlock& rt) {
  FieldTable table;
  shared::DefineFieldsFile6(rt, table);
  ScreenLayoutTable layouts;
  FillLayout(layouts);
  const std::string before = SampleInvoice(table);

  ShowLabels(rt);
  EditValues v;
  shared::RecordToScreen(rt, table, layouts, kInvoiceFile, before, 1, v.arrays(), kLayout);
  LayoutFieldList(rt, table, layouts, v, ">");
  std::printf("input_key_code=%d\n", rt.InputKeyCode);
  if (rt.InputKeyCode > 1 && rt.InputKeyCode != rt.KeyCodeTable[10]) return 0;  // left: nothing is written

  std::string after = before;
  shared::ScreenToRecord(rt, table, layouts, kInvoiceFile, after, 1, v.arrays(), kLayout);
  std::printf("length=%zu\n", after.size());
  std::string changed;
  for (int f = 1; f <= table.at(kInvoiceFile, 0).start; ++f) {
    if (shared::GetField(table, kInvoiceFile, f, before) != shared::GetField(table, kInvoiceFile, f, after)) {
      changed += (changed.empty() ? "" : " ") + std::to_string(f);
    }
  }
  std::printf("changed=%s\n", changed.c_str());
  std::printf("invoice_date=%s\n",
              runtime::DateToText(runtime::CVI(shared::GetField(table, kInvoiceFile, 3, after))).c_str());
  std::printf("amount=%.2f\n", runtime::CVD(shared::GetField(table, kInvoiceFile, 5, after)));
  std::printf("hold=%s\n", shared::GetField(table, kInvoiceFile, 29, after).c_str());

  // The record as written, shown again from the record.
  EditValues shown;
  shared::RecordToScreen(rt, table, layouts, kInvoiceFile, after, 1, shown.arrays(), kLayout);
  LayoutFieldList(rt, table, layouts, shown, "!");
  rt.MessageCode.clear();
  rt.MessageText = "Invoice saved.";
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
  return 0;
}

// Stands in for the module's program-selection menu until the program's
// common module provides it: it shows what the trap left and lets the user
// choose.
void StandInProgramSwitch(runtime::RunTimeShareBlock& rt) {
  std::printf("menu_status_word=%d\n", rt.StatusWord);
  const std::vector<std::string> items{"", "1 - Pre-Check Register", "2 - Check Register", "Q - Quit"};
  shared::PopUpMenuPlace place;
  const std::int16_t choice = shared::PopUpMenu(rt, place, items, "12Q<< ACCOUNTS PAYABLE >", "{  0*0}");
  std::printf("menu_choice=%d\n", choice);
}

keyfile::FileDefinition SmallDefinition() {
  keyfile::FileDefinition d;
  d.record_length = 20;
  d.keys.push_back({4, false, 0, {{1, 4}}});
  return d;
}

// The task: open the file set and report a failure it does not handle.
void OpenTaskFiles(runtime::RunTimeShareBlock& rt) {
  const char* names[] = {"C:\\AP01VEND.D03", "C:\\AP01ADDR.D03", "C:\\AP01INV.D03"};
  for (int slot = 1; slot <= 3; ++slot) {
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotFileName = names[slot - 1];
    rt.Files.slots[static_cast<std::size_t>(slot)].SlotOpenMode = runtime::open_mode::kKeyed;
  }
  const runtime::OpenResult r = runtime::OpenNamedFile(rt);
  std::printf("open_status=%d failing_slot=%d\n", r.status, r.failing_slot);
  if (rt.StatusWord != 0) shared::ErrorReport(rt);
  std::printf("task_went_on=1\n");  // never reached after a failed open
}

int RunError(runtime::RunTimeShareBlock& rt, const std::string& dir) {
  runtime::InstallationResult inst = runtime::ParseInstallation("drive.C = .\n", dir);
  if (!inst.ok) {
    std::fprintf(stderr, "%s\n", inst.error.c_str());
    return 2;
  }
  rt.installation = inst.installation;
  for (const char* name : {"AP01VEND.D03", "AP01ADDR.D03"}) {
    if (keyfile::Create((std::filesystem::path(dir) / name).string(), SmallDefinition()) != keyfile::Status::kDone) {
      std::fprintf(stderr, "cannot create %s\n", name);
      return 2;
    }
  }
  try {
    OpenTaskFiles(rt);
  } catch (const runtime::ErrorTrap& trap) {
    std::printf("trap=%d\n", trap.number());
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapCleanup(rt, -1);
    runtime::ErrorTrapReset(rt);
    StandInProgramSwitch(rt);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "layout" && !(mode == "error" && argc > 2)) {
    std::fprintf(stderr, "usage: sharedlibprobe layout | error DIR\n");
    return 2;
  }
  runtime::RunTimeShareBlock rt;
  shared::ModuleKeys keys;
  shared::ModuleStartUp(rt, keys);
  console::init("sharedlibprobe");
  runtime::ScreenInit(rt);
  int status = 0;
  try {
    status = mode == "layout" ? RunLayout(rt) : RunError(rt, argv[2]);
  } catch (const runtime::ErrorTrap& trap) {
    console::shutdown();
    std::fprintf(stderr, "%s\n", runtime::UntrappedErrorText(trap).c_str());
    return 1;
  }
  console::shutdown();
  std::fflush(stdout);
  return status;
}
