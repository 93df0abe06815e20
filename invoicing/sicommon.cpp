/*
 * Opens the files invoicing works on and gives invoice entry its small routines for reading them.
 * OpenInvoicingFileSet opens the file table in three rounds: the company file, then the options
 * and printer files, then the working set that InvoicingFileSetPlan lays out. A round supplies
 * what the next one needs, such as paths, modes and generations, and its slots are cleared before
 * the next is filled. OpenInvoicingFiles and OpenFileTable add the message box and the program
 * switch when an open fails. The later lookups find their files by the numbers in si.slot, where 0
 * stands for a file outside the open set.
 */
#include "invoicing/sicommon.h"

#include <cmath>

#include "invoicing/arsilib.h"
#include "invoicing/arsilib_switch.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/message_box.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/pick_list.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "shared/in_records.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace invoicing {

namespace handover = runtime::handover;
using runtime::HandOverCut;

namespace {

namespace m = shared::module;

bool Installed(const SIState& si, int module) { return si.StatusOf(module) == shared::module_status::kInstalled; }

// A failure built by these two has either a text or a code and leaves the other empty, so
// ShowFailure can pass both on without choosing.
std::optional<SIOpenFailure> Text(std::string text) { return SIOpenFailure{"", std::move(text)}; }
std::optional<SIOpenFailure> Code(std::string code) { return SIOpenFailure{std::move(code), ""}; }

// The message of a failed open: in use "088" for the inventory options,
// "001" for any other file; otherwise the file's title.
SIOpenFailure OpenFailure(const SIState& si, const runtime::OpenResult& opened) {
  const runtime::FileSlotEntry& slot = si.rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)];
  // The test for "088" works only while si.slot fits the table being opened, so the opener records
  // the inventory options slot before it calls OpenTable.
  if (opened.status == 5) return {opened.failing_slot == si.slot.InventoryOptions ? "088" : "001", ""};
  return {"", slot.SlotTitle + " not found. "};
}

// Callers fill the slots first. The close at the top leaves names, titles and modes in place,
// since the open after it works from them.
std::optional<SIOpenFailure> OpenTable(SIState& si) {
  runtime::CloseFiles(si.rt);
  const runtime::OpenResult opened = runtime::OpenNamedFile(si.rt);
  if (opened.status == 0) return std::nullopt;
  return OpenFailure(si, opened);
}

// Numbers are used as indexes without a shift and callers start at 1, which leaves 0 free to mean
// "no file".
void Put(SIState& si, int number, std::string name, std::string title, std::int16_t mode) {
  si.rt.Files.slots[static_cast<std::size_t>(number)] = {std::move(name), std::move(title), mode};
}

void TakeCompanyRecord(SIState& si, std::string_view record) {
  const shared::CompanyRecord c(record);
  // One character for each module: module k has its status at index k - 1, and its path at the
  // same index of ModulePaths.
  si.ModuleStatus = c.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
  for (int k = 1; k <= shared::kModuleCount; ++k) si.ModulePaths[static_cast<std::size_t>(k - 1)] = c.ModulePath(k);
  si.CompanyName = c.Name();
  si.CompanyAddress = {runtime::TrimBlanks(c.Get(shared::CompanyField::kAddress1)),
                       runtime::TrimBlanks(c.Get(shared::CompanyField::kAddress2)),
                       runtime::TrimBlanks(c.Get(shared::CompanyField::kAddress3))};
  si.AccountLength = static_cast<std::int16_t>(runtime::NumberValue(c.Get(shared::CompanyField::kAccountLength)));
  si.Company104 = c.Get(shared::CompanyField::kKept104);
  si.Company105 = c.Get(shared::CompanyField::kKept105);
}

// The module tests of step 3, in their order.
std::optional<SIOpenFailure> RefusedModule(const SIState& si) {
  // The first unusable module decides the code. With both invoicing and receivables marked
  // unusable the answer is 080, not 084.
  constexpr char kX = shared::module_status::kNotUsable;
  if (si.StatusOf(m::kSI) == kX) return Code("080");
  if (si.StatusOf(m::kAR) == kX) return Code("084");
  if (si.StatusOf(m::kIN) == kX) return Code("081");
  // Payables count only beside an installed inventory, because their files are opened only then;
  // without inventory an unusable payables module passes.
  if (Installed(si, m::kIN) && si.StatusOf(m::kAP) == kX) return Code("082");
  return std::nullopt;
}

}  // namespace

double ROUND(double x, std::int16_t n) {
  if (n < 0 || n > 9) runtime::RaiseError(runtime::error::kIllegalFunctionCall, "ROUND to " + std::to_string(n) + " places");
  // lround covers a pow result slightly below the power of ten, which a plain cast would cut to
  // one less. The limit of 9 places keeps the factor within 32 bits.
  const std::int32_t p = static_cast<std::int32_t>(std::lround(std::pow(10.0, n)));
  const double v = std::fabs(x) * static_cast<double>(p) + 0.5;
  // The whole part of the value's printed digits: digits before the point,
  // zeros filled in where the point lies beyond them. A value too large to
  // print without an exponent is whole already.
  double whole = 0;
  // An infinite or NaN x also takes this way and comes back as it went in, since it has no digits
  // to walk through.
  if (!std::isfinite(v) || v >= 1e16) {
    whole = std::floor(v);
  } else {
    // For ROUND(2.125, 2) v is 213, so the loop gathers 2, 21, 213 and the division by 100 gives
    // 2.13.
    const runtime::DecimalDigits d = runtime::ToDecimalDigits(v, runtime::kDoubleDigits);
    for (int i = 0; i < d.point; ++i) {
      const char digit = static_cast<std::size_t>(i) < d.digits.size() ? d.digits[static_cast<std::size_t>(i)] : '0';
      whole = whole * 10 + (digit - '0');
    }
  }
  if (whole == 0) return 0.0;  // never -0, which would print with its sign
  return (x < 0 ? -whole : whole) / static_cast<double>(p);
}

// The order of the add calls is the slot numbering, because the opener numbers the list from 1. In
// a current-invoice set the header file is 7 and the detail file 8; with the point-of-sale flag
// the supplemental customer file comes in before them and they become 8 and 9. The options and
// both generations must be in si beforehand, as they become part of the file names.
std::vector<PlannedFile> InvoicingFileSetPlan(const SIState& si) {
  std::vector<PlannedFile> plan;
  const std::string& co = si.CompanyCode;
  const std::string& ar = si.ARPath();
  const std::string& gen = si.Options.Generation;
  using S = SIState::Slots;
  auto add = [&](std::string name, std::string title, std::int16_t mode, int S::*slot) {
    plan.push_back({std::move(name), std::move(title) + co, mode, slot});
  };
  // ar_file puts prefix and generation before the stem and plain does not: generation 01 and
  // company 01 give AR01CUST.D01 from the one and ARCOMP.D01 from the other.
  auto ar_file = [&](std::string_view stem) { return shared::DataFileName(ar, "AR", gen, stem, co); };
  auto plain = [&](const std::string& path, std::string_view stem) { return shared::DataFileName(path, "", "", stem, co); };

  const std::int16_t kind = si.InvoiceKind;
  const bool processing = kind == invoice_kind::kProcessRepeating || kind == invoice_kind::kListRepeating;
  std::int16_t options_mode = si.OptionsOpenMode;
  std::int16_t inventory_mode = si.InventoryOpenMode;
  // For these two kinds the modes kept in si are overruled, so whatever an earlier task left there
  // has no effect on the plan.
  if (processing) options_mode = inventory_mode = kind == invoice_kind::kProcessRepeating ? 15 : 14;
  // Process options 1 and 2 of the two entry kinds get the distribution file in mode 6. Option 3
  // on a current invoice gets 14, as processing and listing do.
  const bool entering = (kind == invoice_kind::kCurrent || kind == invoice_kind::kEnterRepeating) &&
                        (si.ProcessOption == 1 || si.ProcessOption == 2);

  add(plain(ar, "ARCOMP.D"), "A/R Company File Record For ", options_mode, &S::Options);
  add(ar_file("CUST.D"), "A/R Customer File For ", 6, &S::Customers);
  add(ar_file("TAX.D"), "A/R Tax File For ", 14, &S::Tax);
  add(ar_file("DIST.D"), "A/R Account Dist File For ", entering ? 6 : 14, &S::Distribution);
  add(ar_file("TRAN.D"), "A/R Transaction File For ", 6, &S::Transactions);
  if (kind == invoice_kind::kCurrent || kind == invoice_kind::kEnterRepeating) {
    add(ar_file("SHIP.D"), "A/R Ship-To Address File For ", 6, &S::ShipTo);
    if (si.PointOfSaleFlag) add(ar_file("SUP.D"), "SUPPLEMENTAL CUSTOMER FILE FOR ", 6, &S::SupplementalCustomers);
  }
  if (kind == invoice_kind::kCurrent) {
    add(plain(ar, "SIINV.D"), "Invoice Header File For ", 6, &S::Headers);
    add(plain(ar, "SIDET.D"), "Invoice Detail File For ", 6, &S::Details);
  } else if (kind == invoice_kind::kEnterRepeating) {
    add(plain(ar, "SIRINV.D"), "Repeating Invoice Header File For ", 6, &S::RepeatingHeaders);
    add(plain(ar, "SIRDET.D"), "Repeating Invoice Detail File For ", 6, &S::RepeatingDetails);
  } else {
    // Processing and listing need both pairs of invoice files. The current pair follows
    // options_mode, 15 for processing and 14 for listing, while the repeating pair stays at 6.
    add(plain(ar, "SIINV.D"), "Invoice Header File For ", options_mode, &S::Headers);
    add(plain(ar, "SIDET.D"), "Invoice Detail File For ", options_mode, &S::Details);
    add(plain(ar, "SIRINV.D"), "Repeating Invoice Header File For ", 6, &S::RepeatingHeaders);
    add(plain(ar, "SIRDET.D"), "Repeating Invoice Detail File For ", 6, &S::RepeatingDetails);
  }

  // Listing repeating invoices touches no inventory.
  if (Installed(si, m::kIN) && si.Options.Interfaced == 'Y' && kind < invoice_kind::kListRepeating) {
    const std::string& in = si.PathOf(m::kIN);
    auto in_file = [&](std::string_view stem) { return shared::DataFileName(in, "IN", si.INGeneration, stem, co); };
    add(plain(in, "INCOMP.D"), "Inventory Options File For ", inventory_mode, &S::InventoryOptions);
    add(in_file("MST.D"), "Inventory Items File For Company ", 6, &S::Items);
    add(in_file("SERL.D"), "Serialized Items File for Company ", 6, &S::Serials);
    add(in_file("COST.D"), "Costing File For Company ", 6, &S::Costing);
    // The kinds run from 0 to 3 and the outer test has removed 3, so this leaves the two entry
    // kinds, 1 and 2.
    if (kind > invoice_kind::kProcessRepeating) {
      add(in_file("EXD.D"), "Extended Description File For Company ", 6, &S::ExtendedDescriptions);
      add(in_file("TRK.D"), "SERIAL NUMBER TRACKING FILE FOR ", 6, &S::Tracking);
      if (si.PointOfSaleFlag) add(in_file("SUP.D"), "SUPPLEMENTAL MASTER FILE FOR ", 6, &S::SupplementalMaster);
    }
    // Nested in the inventory block on purpose: APGeneration is read only when inventory is
    // installed too, and the vendor file name is built from it.
    if (Installed(si, m::kAP)) {
      add(shared::DataFileName(si.PathOf(m::kAP), "AP", si.APGeneration, "VEND.D", co), "A/P VENDOR FILE FOR ", 6,
          &S::Vendors);
    }
  }
  return plan;
}

// Stops at the first failure and returns it unshown. On success StatusWord is 0. TerminalId, the
// invoice kind, the process option and the open modes must be set before the call; company, module
// prefix, group and task are cut from the hand-over block here.
std::optional<SIOpenFailure> OpenInvoicingFileSet(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode.clear();
  si.ProgramGroup = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  si.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  si.CompanyCode = HandOverCut(rt.HandOver, handover::kCompanyCode);
  si.ModulePrefix = HandOverCut(rt.HandOver, handover::kModulePrefix);
  // Numbers from an earlier set must not outlive it, or a lookup after a failed open would go to a
  // slot that now belongs to another file.
  si.slot = SIState::Slots{};
  runtime::CloseFiles(rt);
  runtime::ModuleFilesCheck(rt);
  if (rt.StatusWord != 0) return Text(runtime::LastFileProblem(rt));
  const std::string& co = si.CompanyCode;

  // The company record.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  Put(si, 1, std::string(shared::kCompanyFile), "Company File Record for Company " + co, 6);
  // The failure OpenTable worked out is dropped, since it would say "001" or quote the slot's
  // title. The company file has its own messages, chosen by StatusWord.
  if (OpenTable(si)) {
    return rt.StatusWord == 5 ? Text("Company file in use by another program.") : Code("002");
  }
  std::string record;
  if (shared::ReadRecordByKey(rt, 1, co, record) != 0) return Code("002");
  TakeCompanyRecord(si, record);
  if (auto refused = RefusedModule(si)) return refused;
  const bool unfinished = si.StatusOf(m::kSI) == shared::module_status::kUnfinished;

  // The A/R options and the printer assignments (and the options records of
  // inventory and payables when they are installed).
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  const std::string& ar = si.ARPath();
  Put(si, 1, shared::DataFileName(ar, "", "", "ARCOMP.D", co), "S/I OPTIONS FOR " + co,
      unfinished ? std::int16_t{15} : si.OptionsOpenMode);
  Put(si, 2, std::string(shared::kPrinterAssignmentFile), "HTIII Printer Assignment File", 6);
  const bool inventory = Installed(si, m::kIN);
  const bool payables = inventory && Installed(si, m::kAP);
  if (inventory) {
    Put(si, 3, shared::DataFileName(si.PathOf(m::kIN), "", "", "INCOMP.D", co), "I/C OPTIONS FILE FOR " + co, 14);
    // Recorded already in this round so that an inventory options file in use is reported as
    // "088". The payables options in slot 4 have no such mark and give "001".
    si.slot.InventoryOptions = 3;
  }
  if (payables) {
    Put(si, 4, shared::DataFileName(si.PathOf(m::kAP), "", "", "APCOMP.D", co), "A/P OPTIONS FILE FOR " + co, 14);
  }
  if (auto f = OpenTable(si)) return f;
  if (shared::ReadRecordByKey(rt, 1, kAROptionsKey, record) != 0) return Code("004");
  si.Options = DecodeAROptions(record);
  si.MenuReturnValue = std::string(1, si.Options.MenuReturn);
  si.ReportFlags = std::string(20, 'N');

  const std::string printer_key = shared::PrinterAssignmentKey(si.TerminalId, "AR");
  const std::int16_t printer = shared::ReadRecordByKey(rt, 2, printer_key, record);
  // These three statuses are reported as a missing record for the terminal, and other non-zero
  // ones as a failed read.
  if (printer == runtime::kNotExact || printer == runtime::kEndOfIndex || printer == runtime::kKeyChanged) {
    return Text("Invoicing Printer Assignments Record for Terminal " + si.TerminalId + " not found.");
  }
  if (printer != 0) return Text("Error getting Printer Assignments Record for Terminal " + si.TerminalId);
  si.PrinterFlags = shared::PrinterAssignmentsOf(record);
  // The files of this round stay open here. Apart from InventoryOptions no number is in si.slot,
  // so ReadItem and InvoiceHeaderExists answer "not found" without reading.
  if (unfinished || si.CheckOnlyPass) {
    rt.StatusWord = 0;
    return std::nullopt;
  }

  // Must come before the plan: a generation of 02 read here is what makes the items file
  // IN02MST.D01.
  if (inventory) {
    if (shared::ReadRecordByKey(rt, 3, "IN", record) != 0) return Text("Cannot read Inventory Options record.");
    const runtime::RecordReader in(record);
    si.INGeneration = in.Text(23, 2);
    si.DefaultCosting = in.Char(28);
  }
  if (payables) {
    if (shared::ReadRecordByKey(rt, 4, "AP", record) != 0) return Text("Cannot read Accounts Payable Options record");
    si.APGeneration = runtime::RecordReader(record).Text(23, 2);
  }

  // The working set.
  const std::vector<PlannedFile> plan = InvoicingFileSetPlan(si);
  if (si.InvoiceKind == invoice_kind::kProcessRepeating || si.InvoiceKind == invoice_kind::kListRepeating) {
    si.OptionsOpenMode = si.InventoryOpenMode = si.InvoiceKind == invoice_kind::kProcessRepeating ? 15 : 14;
    si.InvoiceKind = invoice_kind::kProcessRepeating;
  }
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  // Drops the 3 that the options round gave InventoryOptions. In the working set slot 3 is the tax
  // file, and without inventory files in the plan the old number would make a tax file in use look
  // like "088".
  si.slot = SIState::Slots{};
  int number = 1;
  for (const PlannedFile& f : plan) {
    if (f.slot != nullptr) si.slot.*f.slot = number;
    Put(si, number++, f.name, f.title, f.mode);
  }
  if (auto f = OpenTable(si)) return f;
  rt.StatusWord = 0;
  return std::nullopt;
}

namespace {

// The code is cleared once the box has been shown, so it does not linger into a later message.
void ShowFailure(SIState& si, const SIOpenFailure& failure) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode = failure.code;
  rt.MessageText = failure.text;
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
  rt.MessageCode.clear();
}

}  // namespace

void OpenInvoicingFiles(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::optional<SIOpenFailure> failure = OpenInvoicingFileSet(si);
  if (!failure) return;
  if (!failure->code.empty() || !failure->text.empty()) ShowFailure(si, *failure);
  // Set before the switch and again after it, so the caller finds -1 whatever ProgramSwitchAR
  // leaves in StatusWord.
  rt.StatusWord = -1;
  ProgramSwitchAR(si);
  rt.StatusWord = -1;
}

// Reads no records and plans nothing, so si.slot has to fit the table the caller has set up.
bool OpenFileTable(SIState& si) {
  const std::optional<SIOpenFailure> failure = OpenTable(si);
  if (!failure) return true;
  ShowFailure(si, *failure);
  si.rt.StatusWord = -1;
  ProgramSwitchAR(si);
  si.rt.StatusWord = -1;
  return false;
}

void EnterItemId(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // The pick list may put its own script and option in the share block. Both are put back when the
  // list is left, because the loop then asks for the same field again.
  const auto script = rt.ScreenScriptVar;
  const auto option = rt.ScreenOption;
  for (;;) {
    rt.FieldChoiceCheck = 0;
    runtime::InputTextField(rt);
    // Leaves before CurrentItemId is assigned, so the previous item stays current.
    if (rt.InputKeyCode == console::key::kF10) {
      rt.InputKeyCode = 3;
      return;
    }
    // A blank field asks for the list only when it was ended with key code 0. Ended by another
    // key, it goes on and CurrentItemId becomes 18 blanks.
    const bool list = rt.InputKeyCode == console::key::function_key(2) ||
                      (rt.InputKeyCode == 0 && runtime::TrimBlanks(rt.FieldText).empty());
    if (list) {
      const std::optional<std::string> chosen =
          PickKeyFromFile(si, si.slot.Items, "01Y000210022476101@@< SELECT ITEM >",
                          std::string(1, si.CurrentItemClass) + runtime::TrimRight(rt.FieldText), 2, 18, 29, 20);
      if (!chosen) {
        rt.ScreenScriptVar = script;
        rt.ScreenOption = option;
        continue;
      }
      rt.FieldText = *chosen;
      rt.InputKeyCode = 0;  // a choice ends the field as Enter does
    }
    // Padded to the full 18 so that, with the class in front, it makes the 19-character key of the
    // items file.
    si.CurrentItemId = runtime::PaddedText(rt.FieldText, 18);
    return;
  }
}

std::string PriceBreakLine(int n, double price) {
  // The price as it is kept, rounded to four decimals, its decimals with
  // their leading zeros.
  const double p = ROUND(price, 4);
  // Whole part and decimals are taken from the rounded price, so 0.99996 carries into the whole
  // part first. For 3.05 the whole part is 3 and the decimals are 500, filled up to "0500" below.
  const double whole = std::floor(std::fabs(p));
  const long long decimals = std::llround((std::fabs(p) - whole) * 10000.0);
  // The sign comes from p because a whole part of 0 has none: -0.5 starts with "-0". A whole part
  // wider than 8 is not cut; the line grows.
  std::string w = (p < 0 ? "-" : "") + std::to_string(static_cast<long long>(whole));
  if (w.size() < 8) w.insert(0, 8 - w.size(), ' ');
  std::string d = std::to_string(decimals);
  d.insert(0, 4 - std::min<std::size_t>(4, d.size()), '0');
  return " " + std::to_string(n) + " - " + w + "." + d;
}

// Returns 0 with price untouched when slot is 0, the record cannot be read or the list is left, so
// a caller may keep its own price in the variable.
std::int16_t ChoosePriceBreak(SIState& si, int slot, char item_class, std::string_view department,
                              std::string_view item_number, double& price, std::int16_t code) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::string key =
      std::string(1, item_class) + runtime::PaddedText(department, 3) + runtime::PaddedText(item_number, 15);
  std::string record;
  if (slot == 0 || shared::ReadRecordByKey(rt, slot, key, record) != 0) return 0;
  const shared::SupplementalItem item = shared::DecodeSupplementalItem(record);
  std::array<double, shared::kPriceBreaks> prices{};
  // Rounded before either way out, so a price taken by code equals the one the list shows.
  for (std::size_t i = 0; i < prices.size(); ++i) prices[i] = ROUND(item.Breaks[i].Price, 4);
  if (code >= 1 && code <= shared::kPriceBreaks) {
    price = prices[static_cast<std::size_t>(code - 1)];
    return code;
  }
  rt.MenuLines.fill("");
  rt.MenuLines[0] = "01Y0102107571379010512345<< SELECT PRICE CODE>";
  for (int i = 0; i < shared::kPriceBreaks; ++i) {
    rt.MenuLines[static_cast<std::size_t>(i + 1)] = PriceBreakLine(i + 1, prices[static_cast<std::size_t>(i)]);
  }
  const std::int16_t chosen = runtime::MenuShow(rt);
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  if (chosen < 1 || chosen > shared::kPriceBreaks) return 0;
  price = prices[static_cast<std::size_t>(chosen - 1)];
  return chosen;
}

void ReadItem(SIState& si, char item_class) {
  si.RecordFoundFlag = -1;
  std::string record;
  std::string key = std::string(1, item_class) + si.CurrentItemId;
  // Fills a short ID with blanks and cuts a long one, because the key must be 19 characters
  // whatever CurrentItemId holds.
  key.resize(19, ' ');
  if (si.slot.Items == 0 || shared::ReadRecordByKey(si.rt, si.slot.Items, key, record) != 0) si.RecordFoundFlag = 0;
}

// For repeating invoices the prefix is ignored and the customer takes its place, so
// CurrentCustomerId must be set first. A file outside the open set counts as "no such header".
bool InvoiceHeaderExists(SIState& si, std::string_view prefix, std::string_view number) {
  const bool repeating = si.InvoiceKind == invoice_kind::kEnterRepeating;
  const int slot = repeating ? si.slot.RepeatingHeaders : si.slot.Headers;
  std::string key = repeating ? "C" + runtime::PaddedText(si.CurrentCustomerId, 6) : std::string(prefix);
  key += runtime::PaddedText(number, 6);
  std::string record;
  si.RecordFoundFlag = slot != 0 && shared::ReadRecordByKey(si.rt, slot, key, record) == 0 ? -1 : 0;
  return si.RecordFoundFlag != 0;
}

// Has to run before the file set is opened unless TerminalId is set some other way: the opener
// cuts company, prefix, group and task again itself but builds the printer key from the TerminalId
// in si.
void TakeHandOverValues(SIState& si) {
  const runtime::HandOverBlock& b = si.rt.HandOver;
  si.RunDate = HandOverCut(b, handover::kRunDate);
  si.CompanyCode = HandOverCut(b, handover::kCompanyCode);
  si.ModulePrefix = HandOverCut(b, handover::kModulePrefix);
  si.ProgramGroup = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(b, handover::kProgramGroup)));
  si.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(b, handover::kTaskNumber)));
  si.MenuReturnFlag = HandOverCut(b, handover::kMenuReturnFlag);
  si.RunTimeFlag = HandOverCut(b, handover::kRunTimeFlag);
  si.TerminalId = HandOverCut(b, handover::kTerminalId);
  si.MultiUserFlag = HandOverCut(b, handover::kMultiUserFlag);
  si.DataPath = runtime::TrimRight(HandOverCut(b, handover::kDataPath));
}

}  // namespace invoicing
