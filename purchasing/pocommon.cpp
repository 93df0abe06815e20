/*
 * Opens the file set of a purchase-order task in phases and runs the menu from which the next task
 * is chosen. Each phase fills the file slots, closes and reopens the table, and reads a record
 * whose paths, flags and generations decide the slots of a later phase; the last phase takes its
 * slots from a plan. TakeHandOverValues has to run first, because the company code and terminal id
 * it sets become file names, titles and keys. Failures travel up as an optional POOpenFailure,
 * which OpenCompanyFilesPO shows before it enters the menu. A choice made there goes into the
 * hand-over block, and the opener reads group and task from that block again.
 */
#include "purchasing/pocommon.h"

#include <cmath>

#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/unfinished_install.h"

namespace purchasing {

namespace handover = runtime::handover;
using runtime::HandOverCut;
using runtime::HandOverPut;

namespace {

// The width of two matters to both users: a menu choice writes group and task as one field (2 and
// 6 give "0206"), and POMenuSpec overwrites exactly two characters.
std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// Positions count from 1, as in the record layouts. The result has exactly `length` characters: a
// record that ends early is filled up with blanks, so callers may compare or index without testing
// the length.
std::string Cut(std::string_view record, std::size_t position, std::size_t length) {
  // Without this test substr would throw for a start past the end. A position of 0 wraps to the
  // largest size_t and so gives blanks too.
  if (position - 1 >= record.size()) return std::string(length, ' ');
  std::string s(record.substr(position - 1, length));
  s.resize(length, ' ');
  return s;
}



// The message of a failed open: the in-use numbers by slot, else the title.
POOpenFailure OpenFailure(const POState& po, const runtime::OpenResult& opened) {
  // The slot numbers of the A/P and inventory options differ between phase 3 and the working set,
  // so they are compared with the values in `po`. OpenPOFileSet must therefore set those before it
  // opens, and a value of 0 stands for a file that is not in the table.
  const runtime::FileSlotEntry& slot = po.rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)];
  POOpenFailure f;
  if (opened.status == 5) {
    if (opened.failing_slot == 2) {
      f.code = "090";
    } else if (opened.failing_slot == po.APOptionsSlot) {
      f.code = "091";
    } else if (opened.failing_slot == po.InventoryOptionsSlot) {
      f.code = "092";
    } else {
      // Another file in use has no message number of its own, so the user gets a general text that
      // does not name the file.
      f.text = "Error occurred trying to open your data files.  Please try again.";
    }
    return f;
  }
  // Any status other than 0 and 5 is worded as a missing file. The slot titles already end in the
  // company code or terminal id, so the message tells whose file it is.
  f.text = slot.SlotTitle + " not found. ";
  return f;
}

// Reopens the whole table, not just the slots a phase has added: the company file in slot 1, for
// example, is closed and opened again in each phase.
std::optional<POOpenFailure> OpenPhase(POState& po) {
  runtime::CloseFiles(po.rt);
  const runtime::OpenResult opened = runtime::OpenNamedFile(po.rt);
  if (opened.status == 0) return std::nullopt;
  return OpenFailure(po, opened);
}

// Separates a record that is not there (three statuses of a key search) from a file that could not
// be read, since the user is told a different thing. `record` is meant to be used after nullopt
// alone.
std::optional<POOpenFailure> SeekOptions(POState& po, int slot, std::string_view key, std::string_view name,
                                         std::string& record) {
  const std::int16_t status = shared::ReadRecordByKey(po.rt, slot, key, record);
  if (status == 0) return std::nullopt;
  POOpenFailure f;
  f.text = status == runtime::kNotExact || status == runtime::kEndOfIndex || status == runtime::kKeyChanged
               ? std::string(name) + " not found. "
               : "Error encountered seeking " + std::string(name);
  return f;
}

// The module statuses and paths taken here steer everything after phase 1: StatusOf decides which
// files are wanted and PathOf where they lie. It must run before either is asked about the current
// company.
void TakeCompanyRecord(POState& po, std::string_view record) {
  const shared::CompanyRecord c(record);
  po.ModuleStatus = c.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
  for (int k = 1; k <= shared::kModuleCount; ++k) po.ModulePaths[static_cast<std::size_t>(k - 1)] = c.ModulePath(k);
  po.CompanyName = runtime::CentreText(c.Name(), 25);
  po.CompanyAddress1 = c.Get(shared::CompanyField::kAddress1);
  po.CompanyAddress2 = c.Get(shared::CompanyField::kAddress2);
  po.CompanyAddress3 = c.Get(shared::CompanyField::kAddress3);
  po.CompanyValueA = Cut(record, 103, 1);
  po.CompanyValueB = Cut(record, 104, 1);
  po.CompanyValueC = Cut(record, 105, 5);
}

std::string SlotName(const std::string& path, std::string_view prefix, std::string_view generation,
                     std::string_view stem, const std::string& co) {
  return shared::DataFileName(path, prefix, generation, stem, co);
}

// The modules refused when marked "X", in the order they are checked.
constexpr struct {
  int module;
  const char* code;
} kNotUsable[] = {{shared::module::kPO, "093"}, {shared::module::kAR, "094"}, {shared::module::kAP, "095"},
                  {shared::module::kIN, "096"}, {shared::module::kGL, "097"}};

}  // namespace

// ---- Numbers and codes ------------------------------------------------------------

double ROUND(double x, std::int16_t n) {
  // Nine places is the limit because 10^9 still fits the 32-bit integer used below and 10^10 does
  // not.
  if (n < 0 || n > 9) runtime::RaiseError(runtime::error::kIllegalFunctionCall, "ROUND to " + std::to_string(n) + " places");
  // lround takes off any small error pow may leave, so the scale is an exact power of ten.
  const double p = static_cast<double>(static_cast<std::int32_t>(std::lround(std::pow(10.0, n))));
  // The rounding works on the magnitude and the sign is put back afterwards, which sends halves
  // away from zero. For ROUND(-1.25, 1), 12.5 + 0.5 gives 13 and the result is -1.3; floor on the
  // signed value would give -1.2.
  const double whole = std::floor(std::fabs(p * x) + 0.5);
  if (whole == 0) return 0.0;  // never -0, which would print with its sign
  return (x < 0 ? -whole : whole) / p;
}

// With kPONumberAlphabet, "PO#1" gives -1 for length 3 and 0 for length 2, where the "#" is not
// reached. Small letters are not in that alphabet, so a number must be in capitals before the
// check. An empty text or a length of 0 gives 0.
std::int16_t InvalidCharacters(std::string_view text, std::string_view valid, std::int16_t length) {
  std::int16_t result = 0;
  for (std::int16_t i = 0; i < length && static_cast<std::size_t>(i) < text.size(); ++i) {
    if (valid.find(text[static_cast<std::size_t>(i)]) == std::string_view::npos) result = -1;
  }
  return result;
}

// ---- Program-wide values -------------------------------------------------------

void TakeHandOverValues(POState& po) {
  const runtime::HandOverBlock& b = po.rt.HandOver;
  po.RunDate = HandOverCut(b, handover::kRunDate);
  po.CompanyCode = HandOverCut(b, handover::kCompanyCode);
  po.ModulePrefix = HandOverCut(b, handover::kModulePrefix);
  // The block holds its numbers as text, hence the conversion here and wherever group and task are
  // read again.
  po.ProgramGroup = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(b, handover::kProgramGroup)));
  po.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(b, handover::kTaskNumber)));
  po.MenuReturnFlag = HandOverCut(b, handover::kMenuReturnFlag);
  // The copies are equal until OpenPOFileSet replaces this one from the PO options. From then on
  // this copy decides whether a finished task leads to the PO menu, and the first decides where
  // leaving that menu leads.
  po.MenuReturnFlagPO = po.MenuReturnFlag;
  po.EntryTitle = HandOverCut(b, handover::kShortEntryTitle);
  po.RunTimeFlag = HandOverCut(b, handover::kShortRunTimeFlag);
  po.TerminalId = HandOverCut(b, handover::kTerminalId);
  po.MultiUserFlag = HandOverCut(b, handover::kMultiUserFlag);
  po.DataPath = runtime::TrimRight(HandOverCut(b, handover::kDataPath));
}

// ---- The file set ------------------------------------------------------------------

POFilePlan POFileSetPlan(const POState& po, int group, int task, bool allow_updates) {
  // The plan depends on its arguments and `po` alone and opens nothing. The generations in `po`
  // must already have been read from the options records, because they are part of the file names.
  POFilePlan plan;
  switch (group) {
    case 1:
      plan.options_mode = task == 1 ? 7 : 15;
      break;
    case 2:
      // The inventory update takes the PO options alone only while it posts
      // every order (ReopenPOFileTable); one order relies on its header's
      // in-use check.
      plan.options_mode = 6;
      break;
    case 3:
      if (task == 1) {
        // `allow_updates` counts in a multi-user installation alone; a single-user one takes 14
        // whatever was answered.
        plan.options_mode = po.MultiUserFlag == "M" ? (allow_updates ? 6 : 15) : 14;
      } else {
        plan.options_mode = task == 6 ? 6 : 14;
      }
      break;
    default:
      // The mode is still 0 here, which OpenPOFileSet takes as the sign to refuse the task.
      return plan;
  }
  const std::string& co = po.CompanyCode;
  const std::string& po_path = po.PathOf(shared::module::kPO);
  const std::string& ap_path = po.PathOf(shared::module::kAP);
  const std::string& in_path = po.PathOf(shared::module::kIN);
  auto add = [&](std::string name, std::string title, std::int16_t mode = 6) {
    plan.slots.push_back({std::move(name), std::move(title) + co, mode});
  };
  add(SlotName(po_path, "", "", "POHEADER.D", co), "Purchase Order Header File For ");
  add(SlotName(po_path, "", "", "POLINE.D", co), "Purchase Order Line Items File For ");
  add(SlotName(ap_path, "AP", po.APGeneration, "VEND.D", co), "Accounts Payable Vendor File For ");
  const bool inventory = po.InventoryInterfaced();
  const bool entry = group == 2 && task == 1;
  // Two conditions must hold: the PO options say that inventory is interfaced, and the company
  // record marks the module "Y". The options file further down asks for the first alone.
  if (inventory && po.StatusOf(shared::module::kIN) == 'Y') {
    add(SlotName(po_path, "", "", "POSERIAL.D", co), "Purchase Order Serial Items File For ");
    static constexpr struct {
      const char* stem;
      const char* title;
    } kInventory[] = {
        {"MST.D", "Inventory Master File For Company "},
        {"COST.D", "Inventory Costing Data File For Company "},
        {"SERL.D", "Inventory Specific Units Available File For Company "},
        {"TRK.D", "Inventory Specific Units Sold File For Company "},
        {"TRAN.D", "Inventory Transaction Register for company "},
        {"EXD.D", "Inventory Extended Description File for company "},
    };
    // With the serial items in slot 6, these six take slots 7 to 12. The files after them have no
    // fixed place: the supplemental master lands in 13 or 14, depending on the distribution file,
    // so OpenPOFileSet records the slots of optional files in `po`.
    for (const auto& f : kInventory) add(SlotName(in_path, "IN", po.INGeneration, f.stem, co), f.title);
    // The A/R generation in this name was read in phase 4, whose condition must hold whenever this
    // one does. Anyone who widens this test must widen that one, or the name is built from an
    // unread or outdated generation.
    if (po.ItemsMayBeAdded() && po.StatusOf(shared::module::kAR) == 'Y') {
      // The distribution file's title names no company.
      plan.slots.push_back({SlotName(po.PathOf(shared::module::kAR), "AR", po.ARGeneration, "DIST.D", co),
                            "G/L Account Distribution File", 6});
    }
    if (po.ItemsMayBeAdded() && po.PointOfSale) {
      add(SlotName(in_path, "IN", po.INGeneration, "SUP.D", co), "Inventory Supplemental Master File for company ");
    }
  }
  // The same conditions as in phase 5, which reads the G/L generation used in this name; the two
  // have to change together.
  if (po.VendorsMayBeAdded() && po.StatusOf(shared::module::kGL) == 'Y' && entry) {
    add(SlotName(po.PathOf(shared::module::kGL), "GL", po.GLGeneration, "MST.D", co),
        "General Ledger master file for company ");
  }
  // Order entry goes without this file, so InventoryOptionsSlot stays 0 during that task.
  if (inventory && !entry) {
    std::int16_t mode = 14;
    if (group == 2) mode = task == 3 ? 15 : task == 5 ? 14 : 6;
    if (group == 3) mode = task == 6 ? 15 : 14;
    add(SlotName(in_path, "", "", "INCOMP.D", co), "Inventory Options File For ", mode);
  }
  // Part of the plan for each of the three groups, so APOptionsSlot gets a valid number in the
  // working set whatever the task.
  add(SlotName(ap_path, "", "", "APCOMP.D", co), "Accounts Payable Options File For ",
      group == 2 ? (task == 6 ? 14 : 6) : 14);
  // Pushed directly, because `add` would append the company code to a title that names a terminal.
  if (group == 1 && task == 2) {
    plan.slots.push_back({std::string(shared::kPrinterAssignmentFile),
                          "Printer Assignment File For Terminal " + po.TerminalId, 6});
  }
  return plan;
}

std::optional<POOpenFailure> OpenPOFileSet(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.MessageCode.clear();
  // Read from the block and not from `po`, so a task that was put there after start-up is the one
  // whose files are opened.
  const int group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  const int task = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  po.ProgramGroup = static_cast<std::int16_t>(group);
  po.TaskNumber = static_cast<std::int16_t>(task);
  // Slots of the task before must not linger: 0 tells the tasks that a file is not open, and
  // OpenFailure would match an old number against the wrong file.
  po.SerialSlot = po.DistributionSlot = po.SupplementalSlot = po.GLMasterSlot = 0;
  po.InventoryOptionsSlot = po.APOptionsSlot = po.PrinterSlot = po.LastSlot = 0;
  runtime::CloseFiles(rt);
  runtime::ModuleFilesCheck(rt);
  if (rt.StatusWord != 0) return POOpenFailure{"", runtime::LastFileProblem(rt), "", true};
  const std::string& co = po.CompanyCode;

  // Phase 1: the company record.
  shared::ClearFileSlots(rt);
  // Slot 1 keeps this entry through all phases, since the later ones change slots from 2 or 3 on.
  rt.Files.slots[1] = {std::string(shared::kCompanyFile), "Company File For " + co, 6};
  if (auto f = OpenPhase(po)) return f;
  std::string record;
  if (auto f = SeekOptions(po, 1, co, "Company Record ", record)) return f;
  TakeCompanyRecord(po, record);
  // The first match decides the message, so a company with both PO and G/L marked gets "093" and
  // not "097".
  for (const auto& m : kNotUsable) {
    if (po.StatusOf(m.module) == shared::module_status::kNotUsable) return POOpenFailure{m.code, "", "", true};
  }
  const bool unfinished = po.StatusOf(shared::module::kPO) == shared::module_status::kUnfinished;
  // A task of the processing group needs the whole working set, which an
  // unfinished installation does not have: it is refused, not run on the
  // options and printer files alone.
  if (group == 2 && unfinished) {
    return POOpenFailure{"", "The Purchase Order module's installation is not finished.", "", true};
  }

  // Phase 2: the PO options and the printer assignments.
  const std::string& po_path = po.PathOf(shared::module::kPO);
  rt.Files.slots[2] = {SlotName(po_path, "", "", "POCOMP.D", co), "Purchase Order Options File For " + co,
                       static_cast<std::int16_t>(unfinished ? 15 : 14)};
  rt.Files.slots[3] = {std::string(shared::kPrinterAssignmentFile),
                       "Printer Assignment File For Terminal " + po.TerminalId, 6};
  if (auto f = OpenPhase(po)) return f;
  if (auto f = SeekOptions(po, 2, "PO", "P/O options record ", record)) return f;
  po.POOptions = record;
  // InventoryInterfaced and its neighbours index this string without a check, so a short record
  // must be filled up to the full length before any of them is called.
  po.POOptions.resize(kPOOptionsLength, ' ');
  po.MenuReturnFlagPO = Cut(po.POOptions, 19, 1);
  // Both branches give 20 characters: the single-user one takes 6 from the record and adds 14
  // blanks.
  po.TaskEndFlags = po.MultiUserFlag == "M" ? std::string(20, 'N') : Cut(po.POOptions, 211, 6) + std::string(14, ' ');

  // This can't be tested earlier, because whether inventory is interfaced is known from the PO
  // options read just above.
  if (group == 2 && po.InventoryInterfaced() &&
      po.StatusOf(shared::module::kIN) == shared::module_status::kUnfinished) {
    return POOpenFailure{"", "The Inventory module's installation is not finished.", "", true};
  }
  if (!unfinished) {
    // The two query tasks stop here with the company, PO options and printer files open and open
    // further files themselves, as QueryPayablesVendors does with OpenPayablesFiles. The printer
    // assignments and generations in `po` are not read on this path and keep their earlier values.
    if (group == 2 && task >= 5) {
      rt.StatusWord = 0;
      return std::nullopt;
    }
    if (po.StatusOf(shared::module::kAP) == 'N') {
      static constexpr auto kPromptWithHelp = console::cp437("03K][H]PRESS ◄──┘ TO CONTINUE<I003601041>");
      return POOpenFailure{"016", "", std::string(kPromptWithHelp.view()), true};
    }
  }
  // The assignments are kept per terminal and module prefix, so each terminal needs a record of
  // its own for purchase orders.
  const std::string key = shared::PrinterAssignmentKey(po.TerminalId, po.ModulePrefix);
  const std::int16_t printer = shared::ReadRecordByKey(rt, 3, key, record);
  // The one failure with to_menu false. The other printer statuses mean that the file itself could
  // not be read and are treated like any other failure.
  if (printer == runtime::kNotExact || printer == runtime::kEndOfIndex || printer == runtime::kKeyChanged) {
    return POOpenFailure{"", "Purchase Orders Printer Assignments Record For Terminal " + po.TerminalId + " not found.",
                         "", false};
  }
  if (printer != 0) return POOpenFailure{"", "Error opening the printer file.", "", true};
  po.PrinterAssignments = shared::PrinterAssignmentsOf(record);
  // An unfinished installation ends here with its options and printer files open. The phases below
  // would ask for options files of other modules.
  if (unfinished) {
    rt.StatusWord = 0;
    return std::nullopt;
  }

  // Phase 3: the A/P and inventory options. Each phase closes what the one
  // before opened before it changes the slots: a slot emptied while its file
  // is open would keep that file open, and this program's own open would
  // then refuse the exclusive open of a later phase as "in use".
  runtime::CloseFiles(rt);
  const std::string& in_path = po.PathOf(shared::module::kIN);
  rt.Files.slots[3] = {SlotName(po.PathOf(shared::module::kAP), "", "", "APCOMP.D", co),
                       "Accounts Payable Options File For " + co, 14};
  // Set before the open, so that OpenFailure can report this file as in use with "091".
  po.APOptionsSlot = 3;
  if (po.InventoryInterfaced()) {
    if (po.StatusOf(shared::module::kIN) == 'N') return POOpenFailure{"017", "", "", true};
    rt.Files.slots[4] = {SlotName(in_path, "", "", "INCOMP.D", co), "Inventory Options File For " + co, 14};
    po.InventoryOptionsSlot = 4;
  }
  if (auto f = OpenPhase(po)) return f;
  if (auto f = SeekOptions(po, 3, "AP", "A/P options record ", record)) return f;
  // The A/P, inventory, A/R and G/L options records all keep their generation at 23-24. It goes
  // into the data file names of the working set, so these reads must come before POFileSetPlan.
  po.APGeneration = Cut(record, 23, 2);
  po.APCheckAccounts = Cut(record, 27, 1);
  if (po.InventoryInterfaced()) {
    if (auto f = SeekOptions(po, 4, "IN", "Inventory options record ", record)) return f;
    po.INGeneration = Cut(record, 23, 2);
    po.INOptionsFlag28 = Cut(record, 28, 1);
  }
  // Slot 4 is about to be used for A/R and G/L options. If the number stayed, one of those files
  // being in use would be reported as "092", the inventory message.
  po.InventoryOptionsSlot = 0;

  // Phases 4 and 5: the A/R and G/L options, each in slot 4.
  if (po.InventoryInterfaced() && po.ItemsMayBeAdded() && po.StatusOf(shared::module::kAR) == 'Y') {
    runtime::CloseFiles(rt);
    rt.Files.slots[4] = {SlotName(po.PathOf(shared::module::kAR), "", "", "ARCOMP.D", co),
                         "Accounts Receivable Options File For " + co, 14};
    if (auto f = OpenPhase(po)) return f;
    if (auto f = SeekOptions(po, 4, "AR", "A/R options record ", record)) return f;
    po.ARGeneration = Cut(record, 23, 2);
  }
  if (po.VendorsMayBeAdded() && po.StatusOf(shared::module::kGL) == 'Y' && group == 2 && task == 1) {
    runtime::CloseFiles(rt);
    rt.Files.slots[4] = {SlotName(po.PathOf(shared::module::kGL), "", "", "GLCOMP.D", co),
                         "General Ledger options file for company " + co, 14};
    if (auto f = OpenPhase(po)) return f;
    if (auto f = SeekOptions(po, 4, "GL", "G/L options record ", record)) return f;
    po.GLGeneration = Cut(record, 23, 2);
  }

  // The printing question of the order printing run.
  bool allow_updates = true;
  // Asked in the one case where the plan looks at the answer; otherwise the default of true has no
  // effect.
  if (group == 3 && task == 1 && po.MultiUserFlag == "M") {
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] =
        "[W08M0102KH]Do you want to allow other programs to update your Purchase Order[RRM0002]"
        "files while purchase orders are being printed?[H]<Y{  0*0}004901501>";
    rt.ScreenOption = 0;
    // The answer starts as -1, and any value other than 0 counts as yes below.
    rt.YesNoAnswer = -1;
    runtime::YesNoWindow(rt, "080307051175<>");
    // Leaving the question is a failure without code or text: OpenCompanyFilesPO then shows no box
    // and passes the key on unchanged to ProgramSwitchPO.
    if (rt.InputKeyCode == rt.KeyCodeTable[10] || rt.InputKeyCode == rt.KeyCodeTable[22]) {
      rt.StatusWord = -1;
      return POOpenFailure{"", "", "", true};
    }
    allow_updates = rt.YesNoAnswer != 0;
  }

  // Phase 6: the working set.
  const POFilePlan plan = POFileSetPlan(po, group, task, allow_updates);
  if (plan.options_mode == 0) return POOpenFailure{"", "Error opening files.  Try again.", "", true};
  runtime::CloseFiles(rt);
  rt.Files.slots[2].SlotOpenMode = plan.options_mode;
  // Entries of the earlier phases must go, or a shorter plan would leave an old options file
  // behind its last slot and OpenPhase would open it again.
  for (std::size_t i = 3; i < rt.Files.slots.size(); ++i) rt.Files.slots[i] = runtime::FileSlotEntry{};
  int slot = 3;
  for (const PlannedSlot& s : plan.slots) {
    // The plan carries no slot numbers, so the optional files are recognised by their names. A new
    // file whose name contains one of these stems would take over the slot number, as the later
    // match wins.
    if (s.name.find("POSERIAL") != std::string::npos) po.SerialSlot = slot;
    if (s.name.find("DIST.D") != std::string::npos) po.DistributionSlot = slot;
    if (s.name.find("SUP.D") != std::string::npos) po.SupplementalSlot = slot;
    // The inventory master ends in the same stem, so "GL" is needed to tell the two apart.
    if (s.name.find("MST.D") != std::string::npos && s.name.find("GL") != std::string::npos) po.GLMasterSlot = slot;
    if (s.name.find("INCOMP.D") != std::string::npos) po.InventoryOptionsSlot = slot;
    if (s.name.find("APCOMP.D") != std::string::npos) po.APOptionsSlot = slot;
    if (s.name == shared::kPrinterAssignmentFile) po.PrinterSlot = slot;
    rt.Files.slots[static_cast<std::size_t>(slot++)] = {s.name, s.title, s.mode};
  }
  // A status report without inventory plans four files, the slots 3 to 6, and LastSlot becomes 6.
  po.LastSlot = slot - 1;
  if (auto f = OpenPhase(po)) return f;
  rt.StatusWord = 0;
  return std::nullopt;
}

std::optional<POOpenFailure> ReopenPOFileTable(POState& po, std::int16_t options_mode) {
  // The mode stays in the slot, so a caller that wants the earlier mode back must call again with
  // it. The old set is closed before the new open is tried; after a failure the caller no longer
  // has it.
  po.rt.Files.slots[2].SlotOpenMode = options_mode;
  return OpenPhase(po);
}

void OpenCompanyFilesPO(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::optional<POOpenFailure> failure = OpenPOFileSet(po);
  if (!failure) return;
  // An abandoned printing question has neither code nor text and gets no box, since the user chose
  // to leave.
  if (!failure->code.empty() || !failure->text.empty()) ShowPOMessage(po, failure->text, failure->code, failure->prompt);
  // The missing printer assignment goes to the PO menu, where the user
  // may choose another task or go home; every other failure leaves as the
  // key that ended the task asks.
  if (!failure->to_menu) rt.InputKeyCode = rt.KeyCodeTable[37];
  // The menu takes this as the status of the task that ran, so any choice starts a program afresh
  // instead of going on in one whose files did not open.
  rt.StatusWord = -1;
  ProgramSwitchPO(po);
  // Set again because the menu's clean-up may change the status word, and the driver must still
  // see that this task has no files.
  rt.StatusWord = -1;
}

// ---- The program-selection menu -------------------------------------------------

namespace {

// The order is part of the logic: the menu returns an entry's number, which indexes this table,
// and the QRYX entry stands last so that a shorter span leaves it out. In `line`, the second
// character is the hot key and the title starts at the sixth, so new entries must keep these
// columns.
constexpr POMenuEntry kMenu[] = {
    {" C - Purge Closed/Cancelled Orders   <100>", 1, 1, "POKEEP.RTM"},
    {" O - Maintain Purchase Order Options <100>", 1, 2, "POKEEP.RTM"},
    {" A - Enter/Change Purchase Orders    <100>", 2, 1, "PODUTY1.RTM"},
    {" R - Enter Receipts                  <100>", 2, 2, "PODUTY1.RTM"},
    {" U - Update Inventory                <100>", 2, 3, "PODUTY1.RTM"},
    {" E - Enter A/P Invoices              <100>", 2, 4, "PODUTY2.RTM"},
    {" Q - Query Inventory Items           <100>", 2, 5, "PODUTY2.RTM"},
    {" V - Query A/P Vendors               <100>", 2, 6, "PODUTY2.RTM"},
    {" P - Print Purchase Orders           <100>", 3, 1, "POSUMS.RTM"},
    {" L - Receiving Check List            <100>", 3, 2, "POSUMS.RTM"},
    {" S - Purchase Order Status Report    <100>", 3, 3, "POSUMS.RTM"},
    {" N - Open Purchase Orders Report     <100>", 3, 4, "POSUMS.RTM"},
    {" D - On-Order Report                 <100>", 3, 5, "POSUMS.RTM"},
    {" T - Inventory Items To Order Report <100>", 3, 6, "POSUMS.RTM"},
    {" 1 - Run QRYX Stored Procedures       <100>", 3, 7, "POSUMS.RTM"},
};

// Leaves for MENU.RTM: "0" at 1 and blanks at 12-13 (and "00" at 16-17 when
// `reset_task`), the block written first.
[[noreturn]] void HandBack(POState& po, bool reset_task) {
  runtime::RunTimeShareBlock& rt = po.rt;
  HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
  // Leaving the PO menu itself keeps the task number in the block; the other ways home clear it.
  if (reset_task) HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
  HandOverPut(rt.HandOver, handover::kModulePrefix, "  ");
  runtime::WriteHandOverBlock(rt);
  shared::ChainToProgram(rt, "MENU.RTM");
}

// Step 1: the unfinished installation, under the company record's lock.
shared::CleanUpEnd FinishUnfinishedInstallation(POState& po) {
  if (po.StatusOf(shared::module::kPO) != shared::module_status::kUnfinished) return shared::CleanUpEnd::kNotUnfinished;
  shared::UnfinishedModule request;
  request.company_code = po.CompanyCode;
  request.modules = {shared::module::kPO};
  request.blank_paths = false;
  const shared::CleanUpResult r = shared::RemoveUnfinishedModule(po.rt, request);
  switch (r.end) {
    case shared::CleanUpEnd::kCleaned:
    case shared::CleanUpEnd::kNotUnfinished:
      // The copy in `po` has to follow the record, or the next pass through the menu would start
      // the clean-up again.
      po.ModuleStatus[shared::module::kPO - 1] = r.company.ModuleStatus(shared::module::kPO);
      break;
    case shared::CleanUpEnd::kDeclined:
      break;
    case shared::CleanUpEnd::kFailed:
      ShowPOMessage(po, r.problem);
      // HandBack does not return, so control does not run on past this case.
      HandBack(po, true);
  }
  return r.end;
}

void ShowAndSelect(POState& po, std::int16_t entry_status);

}  // namespace

std::span<const POMenuEntry> POMenuEntries(bool with_qryx) {
  return std::span<const POMenuEntry>(kMenu, with_qryx ? 15 : 14);
}

std::string POMenuSpec(std::string prepared, int items) {
  const std::size_t brace = prepared.find('}');
  // A prepared spec without a brace, or too short for both numbers, is left as it is, because
  // replace would throw for a start past the end.
  if (brace != std::string::npos && brace + 21 <= prepared.size()) {
    // Integer division makes this 10 for 14 items and for 15, so the extra QRYX entry changes the
    // item count below but not this number.
    prepared.replace(brace + 13, 2, TwoDigits(items / 2 + 3));
    prepared.replace(brace + 19, 2, TwoDigits(items));
  }
  // One character per entry in table order, "COARUEQVPLSNDT1" for all fifteen.
  std::string hot;
  for (int i = 0; i < items; ++i) hot.push_back(kMenu[i].line[1]);
  return prepared + hot + "<< Purchase Order Program Selections >";
}

std::string POEntryTitle(std::string_view line) {
  // The first five characters hold the hot key and the dash, and 32 characters stop before the
  // help number: " V - Query A/P Vendors" gives "Query A/P Vendors". A line of five characters or
  // fewer gives an empty title.
  return runtime::TrimRight(line.size() > 5 ? line.substr(5, 32) : std::string_view());
}

std::string POTitleLine(std::string_view program, std::string_view title) {
  // A program name without a dot is taken whole, since find then returns npos.
  return "[W06M0101H]" + std::string(program.substr(0, program.find('.'))) + "     [M0012S45M0024]" +
         runtime::CentreText(title, 32) + "<>";
}

std::string POBlockTitle(std::string_view title) {
  const std::string t = runtime::TrimBlanks(title);
  // "Query A/P Vendors" has 17 characters, so half is 9.5 and the title gets 10 leading blanks; 19
  // characters give 8.5 and 8 blanks. A title of 36 or more gets none, and the resize below cuts
  // it to the field.
  const double half = (36.0 - static_cast<double>(t.size())) / 2.0;
  const long lead = half > 0 ? std::lrint(half) : 0;  // the default rounding: halves to even
  std::string s = std::string(static_cast<std::size_t>(lead), ' ') + t;
  s.resize(36, ' ');
  return s;
}

bool POChoiceChains(int old_group, int old_task, const POMenuEntry& choice, std::int16_t status,
                    std::string_view running_program) {
  if (status != 0 || choice.group != old_group) return true;
  // After task 5, task 6 passes this test and task 3 does not, because the processing group is
  // split over two programs.
  if (old_group == 2 && (old_task <= 3) != (choice.task <= 3)) return true;
  return choice.program != running_program;
}

TaskReport StartTaskReport(POState& po, int position) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.ScreenScriptVar.fill("");
  // A position outside the assignments gives a blank instead of an exception from substr.
  const std::string assignment =
      position >= 1 && static_cast<std::size_t>(position) <= po.PrinterAssignments.size()
          ? po.PrinterAssignments.substr(static_cast<std::size_t>(position - 1), 1)
          : std::string(" ");
  runtime::ReportStart(rt, 0, assignment);
  if (rt.InputKeyCode != runtime::kReportDeclined) return TaskReport::kReportOn;
  // InputKeyCode is left as ReportStart set it here, while the path below clears it so that the
  // task does not take the declined report for a wish to end.
  if (rt.LastKey == console::key::kF10 || rt.LastKey == console::key::kShiftF10) return TaskReport::kTaskEnds;
  rt.InputKeyCode = 0;
  rt.StatusWord = 0;
  return TaskReport::kNoReport;
}

void ShowPOMessage(POState& po, std::string_view text, std::string_view code, std::string_view prompt) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  rt.MessagePrompt = prompt.empty() ? rt.EnterPrompt : std::string(prompt);
  runtime::ShowMessageBox(rt);
  // The code lives in the share block, so it is cleared to keep a later message from being shown
  // under this number.
  rt.MessageCode.clear();
}

void ProgramSwitchPO(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  try {
    // The key and status the task left, before the clean-up's own file
    // work changes the status word (a declined clean-up goes home).
    std::int16_t key_kept = rt.InputKeyCode;
    // Decides in the menu whether the running program may go on with another task.
    const std::int16_t status = rt.StatusWord;
    if (FinishUnfinishedInstallation(po) == shared::CleanUpEnd::kDeclined) key_kept = console::key::kShiftF10;
    runtime::ShowScript(rt, "[C]<>");
    static constexpr int kLockFile[] = {1};
    runtime::CloseFileList(rt, kLockFile);
    runtime::ErrorTrapCleanup(rt, 0);
    runtime::CloseFiles(rt);
    runtime::SetHelpFiles(rt, "MENU");
    std::int16_t key = key_kept;
    // Puts back the key the task ended with, since the clean-up and the screen work above share
    // this field.
    rt.InputKeyCode = key;
    const std::int16_t ctrl_f1 = rt.KeyCodeTable[37];
    // With "N" in the PO options, every key but Shift-F10 leads to the PO menu instead of the main
    // menu.
    if (po.MenuReturnFlagPO == "N" && key != console::key::kShiftF10) key = ctrl_f1;
    if (key == console::key::kShiftF10) HandBack(po, true);
    // Any other key goes to the main menu without HandBack, so the menu level, task number and
    // prefix in the block stay as they are.
    if (key != ctrl_f1) shared::ChainToProgram(rt, "MENU.RTM");
    ShowAndSelect(po, status);
  } catch (const runtime::ErrorTrap& trap) {
    // The menu cannot be shown: hand the user back to the main menu.
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapReset(rt);
    HandBack(po, true);
  }
}

namespace {

void ShowAndSelect(POState& po, std::int16_t entry_status) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::ShowScript(rt, "[C]<>");
  runtime::ShowScript(rt, "[W06M0114H]           Halvorick Tessera Accounting      <>");
  std::int16_t qryx = 0;
  runtime::FileExists(rt, "QRYX.EXE", qryx);
  const std::span<const POMenuEntry> entries = POMenuEntries(qryx == runtime::kFilePresent);
  const int items = static_cast<int>(entries.size());
  // Must be read before a choice overwrites the block, because the chain rule compares the old
  // task with the new one.
  const int old_group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  const int old_task = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));

  rt.MenuLines.fill("");
  rt.MenuLines[0] = "{   *0}02Y&&0310101208002@@";
  const std::string spec = POMenuSpec(runtime::MenuBuildFromFile(rt, 2, 6), items);
  bool first = true;
  for (;;) {
    // The lines are filled anew in each round, so every menu call starts from the same spec and
    // entries.
    rt.MenuLines.fill("");
    rt.MenuLines[0] = spec;
    for (int i = 0; i < items; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = std::string(entries[i].line);
    // The first round uses MenuShow and the later ones MenuSelect, as the menu is then already on
    // the screen.
    const std::int16_t result = first ? runtime::MenuShow(rt) : runtime::MenuSelect(rt);
    first = false;
    if (result == runtime::kMenuLeft || result == console::key::kShiftF10) {
      runtime::CloseFiles(rt);
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      // The first copy is tested here: "N" sends the user to the main menu, and any other value
      // returns to the caller with key code 2.
      if (po.MenuReturnFlag == "N") HandBack(po, false);
      rt.InputKeyCode = 2;
      return;
    }
    // A result that is no entry's number is ignored and the menu asks again, which also keeps the
    // index below within the table.
    if (result < 1 || result > items) continue;
    const POMenuEntry& choice = entries[static_cast<std::size_t>(result - 1)];
    const std::string title = POEntryTitle(choice.line);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    // Written before the chain test, since a program started from here finds its task in the block
    // and nowhere else.
    HandOverPut(rt.HandOver, handover::kGroupAndTask, TwoDigits(choice.group) + TwoDigits(choice.task));
    HandOverPut(rt.HandOver, handover::kMenuReturnFlag, po.MenuReturnFlagPO);
    // From the first choice on both copies agree, so leaving the menu later follows the PO options
    // too.
    po.MenuReturnFlag = po.MenuReturnFlagPO;
    runtime::WriteHandOverBlock(rt);
    runtime::ShowScript(rt, POTitleLine(choice.program, title));
    if (POChoiceChains(old_group, old_task, choice, entry_status, po.RunningProgram)) {
      shared::ChainToProgram(rt, std::string(choice.program));
    }
    // Reached when the running program keeps the task. The block was already written before the
    // title was known to be needed, so it is written again.
    HandOverPut(rt.HandOver, handover::kEntryTitle, POBlockTitle(title));
    runtime::WriteHandOverBlock(rt);
    po.ProgramGroup = static_cast<std::int16_t>(choice.group);
    po.TaskNumber = static_cast<std::int16_t>(choice.task);
    // Tells the caller that a new task is waiting, in contrast to the 2 of a menu that was left.
    rt.InputKeyCode = 0;
    return;
  }
}

}  // namespace

}  // namespace purchasing
