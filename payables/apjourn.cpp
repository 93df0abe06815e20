#include "payables/apjourn.h"

#include <algorithm>
#include <vector>

#include "payables/ap_records.h"
#include "payables/ccmodsem.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"

namespace payables {

namespace {

namespace key = console::key;
constexpr int kTransferSlot = shared::kGLTransferSlot;
constexpr std::int16_t kDamagedStatus = 114;  // an index that does not belong to its data file
constexpr std::size_t kSuffixLength = 18;

constexpr JournalSuffix kSuffixes[] = {
    {"PAY", "- Payments"},         {"DIS", "- Discounts Taken"},
    {"DOC", "- Deleted Open Credit"}, {"DDN", "- Deleted Discount Not Allowed"},
    {"DIN", "- Deleted Invoice"},  {"DID", "- Deleted Inv. Dist."},
    {"IND", "- Invoice Dist."},    {"DCR", "- Delete Credit"},
    {"INV", "- Entered Invoices"}, {"CSH", " Cash"},
    {"OCR", "- Open Credit"},      {"OCD", "- Open Credit Dist."},
};

// The mark a create leaves in the transfer file's control record once the
// staging copy of the export holds every entry: "EXPORTED", the period of
// the export file, and the highest record position of the entries exported.
constexpr std::string_view kExportedMark = "EXPORTED";

bool Exists(APState& ap, const std::string& name) {
  std::int16_t result = 0;
  runtime::FileExists(ap.rt, name, result);
  return result == runtime::kFilePresent;
}


void ClearScreen(APState& ap) { shared::ShowText(ap.rt, 1, 1, "[KL]"); }

void NameSlot(APState& ap, int slot, const std::string& name, std::string title, std::int16_t mode) {
  runtime::FileSlotEntry& s = ap.rt.Files.slots[static_cast<std::size_t>(slot)];
  s.SlotFileName = name;
  s.SlotTitle = std::move(title);
  s.SlotOpenMode = mode;
}

std::string TransferTitle(const APState& ap) { return "Accounts Payable G/L Transfer File For " + ap.CompanyCode; }


// A data file whose index is gone gets it back from its records (the data
// file is the truth); a file is never emptied for a lost index.
void RebuildMissingIndex(APState& ap, const std::string& data_name) {
  if (Exists(ap, data_name) && !Exists(ap, KeyFileNameOf(data_name))) runtime::KeyFileRebuild(ap.rt, data_name);
}

// Puts the data and key files of `from` in the place of those of `to`. The
// old index goes first, so that at every moment the data file in `to`'s place
// is complete (the old or the new) and a missing index is rebuilt from it.
bool ReplaceFilePair(APState& ap, const std::string& from, const std::string& to) {
  shared::DeleteFileIfPresent(ap.rt, KeyFileNameOf(to));
  if (Exists(ap, from) && runtime::FileRename(ap.rt, from, to) != 0) return false;
  const std::string from_key = KeyFileNameOf(from);
  if (Exists(ap, from_key) && runtime::FileRename(ap.rt, from_key, KeyFileNameOf(to)) != 0) return false;
  RebuildMissingIndex(ap, to);
  return true;
}

void DeletePair(APState& ap, const std::string& data_name) {
  shared::DeleteFileIfPresent(ap.rt, data_name);
  shared::DeleteFileIfPresent(ap.rt, KeyFileNameOf(data_name));
}

std::string ExportNameFor(const APState& ap, std::string_view period, std::string_view tail) {
  return ap.APDataPath + "AP" + std::string(period) + "X" + std::string(tail) + ".D" + ap.CompanyCode;
}

struct ExportMark {
  bool present = false;
  std::string period;
  std::int32_t highest = 0;
};

// The mark of slot 10's open transfer file.
ExportMark ReadMark(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  std::string control;
  runtime::RecordReadAt(rt, rt.Files.slots[kTransferSlot].SlotHandle, shared::ControlRecordPosition(kTransferRecordLength),
                        kTransferRecordLength, control);
  ExportMark mark;
  if (rt.StatusWord != 0 || control.size() < 14 || control.compare(0, 8, kExportedMark) != 0) {
    rt.StatusWord = 0;
    return mark;
  }
  mark.present = true;
  mark.period = control.substr(8, 2);
  mark.highest = runtime::CVL(control.substr(10, 4));
  return mark;
}

void WriteMark(APState& ap, std::string_view text) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  runtime::RecordWriteAt(rt, rt.Files.slots[kTransferSlot].SlotHandle,
                         shared::ControlRecordPosition(kTransferRecordLength), std::string(text));
  if (rt.StatusWord != 0) shared::ErrorReport(rt);
}

// Empties the transfer file after its entries up to position `highest` were
// exported. Entries added after them (by a task that ran between an
// interrupted create and its completion) are kept: they go into a fresh
// file that replaces the old one.
bool EmptyTransferFile(APState& ap, std::int32_t highest) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  const std::string transfer = TransferFileName(ap);
  std::vector<std::string> later;
  if (OpenWithTransferFile(ap)) {
    runtime::FileSlotEntry& slot = Select(rt, kTransferSlot);
    slot.SlotKeyNumber = 1;
    slot.SlotKey.clear();
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
      if (slot.SlotRecordPos > highest) {
        runtime::RecordRead(rt);
        if (rt.StatusWord != 0) shared::ErrorReport(rt);
        later.push_back(slot.SlotRecord);
      }
      rt.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt);
    }
    if (rt.StatusWord > runtime::kNotExact) shared::ErrorReport(rt);
    runtime::CloseFiles(rt);
  }
  rt.LastKey = 0;
  if (later.empty()) return CreateTransferRecordFile(ap, transfer, kTransferFileValue, "");
  const std::string fresh = ap.APDataPath + "AP" + ap.GenerationCode + "TGLN.D" + ap.CompanyCode;
  if (!CreateTransferRecordFile(ap, fresh, kTransferFileValue, "")) return false;
  runtime::CloseFiles(rt);
  // The fresh file alone in the table for the adds; the task's slots are
  // put back as they were.
  const runtime::FileSlotEntry first = rt.Files.slots[1];
  const runtime::FileSlotEntry second = rt.Files.slots[2];
  NameSlot(ap, 1, fresh, TransferTitle(ap), runtime::open_mode::kOutput);
  rt.Files.slots[2].SlotFileName.clear();
  const bool opened = OpenFileTable(ap);
  for (std::size_t i = 0; opened && i < later.size(); ++i) {
    runtime::FileSlotEntry& out = Select(rt, 1);
    out.SlotKeyNumber = 1;
    out.SlotKey = later[i].substr(0, 6);
    out.SlotRecord = later[i];
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) shared::ErrorReport(rt);
  }
  runtime::CloseFiles(rt);
  rt.Files.slots[1] = first;
  rt.Files.slots[2] = second;
  return opened && ReplaceFilePair(ap, fresh, transfer);
}

// Puts a complete staging copy in the export file's place (each step may
// have been done by an interrupted run already).
bool InstallStagedExport(APState& ap, std::string_view period) {
  const std::string exported = ExportNameFor(ap, period, "");
  const std::string staged = ExportNameFor(ap, period, "S");
  if (Exists(ap, staged)) return ReplaceFilePair(ap, staged, exported);
  const std::string staged_key = KeyFileNameOf(staged);
  if (Exists(ap, staged_key) && runtime::FileRename(ap.rt, staged_key, KeyFileNameOf(exported)) != 0) return false;
  RebuildMissingIndex(ap, exported);
  return true;
}

// The export file as the next create finds it: made when its data file is
// missing, its index rebuilt when only that is missing.
bool PrepareExportFile(APState& ap) {
  const std::string exported = ExportFileName(ap);
  if (!Exists(ap, exported)) {
    DeletePair(ap, exported);
    return CreateTransferRecordFile(ap, exported, kExportFileValue, "A/P G/L xfer File");
  }
  RebuildMissingIndex(ap, exported);
  return Exists(ap, KeyFileNameOf(exported));
}

void Menu(APState& ap) { ProgramSwitchAP(ap); }

void LeaveShared(APState& ap) {
  EnterModuleSharedAP(ap, ap.APDataPath, "AP");
  Menu(ap);
}

}  // namespace

std::span<const JournalSuffix> JournalSuffixes() { return kSuffixes; }

TransferEntry CutTransfer(std::string_view record) {
  std::string r(record);
  r.resize(kTransferRecordLength, ' ');
  TransferEntry e;
  e.account = r.substr(0, 6);
  e.source = r.substr(6, 1);
  e.reference = r.substr(7, 8);
  e.date = runtime::CVI(r.substr(15, 2));
  e.description = r.substr(17, 25);
  e.amount = runtime::CVD(r.substr(42, 8));
  return e;
}

std::string VendorNameDescription(std::string_view name, std::string_view description,
                                  std::span<const JournalSuffix> suffixes) {
  const std::string d = runtime::TrimRight(description);
  std::string n(name);
  for (const JournalSuffix& row : suffixes) {
    const std::string_view suffix = row.suffix.substr(0, std::min(kSuffixLength, row.suffix.size()));
    if (d.size() >= suffix.size() && d.compare(d.size() - suffix.size(), suffix.size(), suffix) == 0) {
      n = runtime::TrimRight(std::string_view(name).substr(0, std::min<std::size_t>(19, name.size()))) + " - " +
          std::string(row.code);
      break;
    }
  }
  return Padded(n, 25);
}

std::string TransferFileName(const APState& ap) {
  return ap.APDataPath + "AP" + ap.GenerationCode + "TGLT.D" + ap.CompanyCode;
}
std::string WorkFileName(const APState& ap) { return ap.APDataPath + "APWORK.D" + ap.CompanyCode; }
std::string ExportFileName(const APState& ap) { return ExportNameFor(ap, ap.CurrentPeriod, ""); }
std::string ExportStagingFileName(const APState& ap) { return ExportNameFor(ap, ap.CurrentPeriod, "S"); }

bool OpenWithTransferFile(APState& ap) {
  runtime::CloseFiles(ap.rt);
  RebuildMissingIndex(ap, TransferFileName(ap));
  NameSlot(ap, kTransferSlot, TransferFileName(ap), TransferTitle(ap), runtime::open_mode::kKeyed);
  ap.rt.Files.slots[kJournalOutputSlot].SlotFileName.clear();
  const runtime::OpenResult opened = runtime::OpenNamedFile(ap.rt);
  if (opened.status == 0) return true;
  runtime::CloseFiles(ap.rt);
  if (opened.status == kDamagedStatus && opened.failing_slot == kTransferSlot) {
    // Making the transfer file anew puts the new index in place before the
    // new data file: stopped in between, it leaves the new, empty index
    // beside the old data file, whose header it does not match. The data
    // file is the truth: its index is made again from it, and the create
    // that was stopped finishes from the export mark its control record
    // still holds.
    runtime::KeyFileRebuild(ap.rt, TransferFileName(ap));
  }
  return OpenFileTable(ap);
}

bool CreateTransferRecordFile(APState& ap, const std::string& data_name, std::uint16_t value, std::string_view title) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  runtime::NewFileDefinition& def = rt.Files.NewFile;
  def.name = data_name;
  def.definition = keyfile::FileDefinition{};
  def.definition.record_length = kTransferRecordLength;
  def.definition.file_value = value;
  def.definition.node_size = 2048;
  def.definition.key_attribute = 0;
  keyfile::KeyDefinition account;
  account.length = 6;
  account.duplicates = true;
  account.segments = {keyfile::KeySegment{1, 6}};
  def.definition.keys = {account};
  runtime::CreateFileShared(rt);
  if (rt.StatusWord == 0) return true;
  ShowAPMessage(ap, "Error Creating " + std::string(title) + data_name);
  return false;
}

bool OpenWithOutputFile(APState& ap, const std::string& data_name, std::string_view title) {
  runtime::CloseFiles(ap.rt);
  NameSlot(ap, kTransferSlot, TransferFileName(ap), TransferTitle(ap), runtime::open_mode::kKeyed);
  NameSlot(ap, kJournalOutputSlot, data_name, std::string(title) + ap.CompanyCode, runtime::open_mode::kOutput);
  ap.rt.Files.slots[kJournalOutputSlot + 1].SlotFileName.clear();
  return OpenFileTable(ap);
}

void ConsolidateTransfers(APState& ap, JournalState& st, bool print) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  const std::string work = WorkFileName(ap);
  runtime::CloseFiles(rt);
  DeletePair(ap, work);
  if (!CreateTransferRecordFile(ap, work, kWorkFileValue, "Temporary G/L Transfer file") ||
      !OpenWithOutputFile(ap, work, "Temporary G/L Transfer file")) {
    runtime::CloseFiles(rt);
    rt.StatusWord = 1;
    return;
  }
  bool interrupted = false;
  TransferEngine(ap, st, kJournalOutputSlot, print, true, interrupted, false);
  runtime::CloseFiles(rt);
  if (interrupted) {
    DeletePair(ap, work);
  } else if (!ReplaceFilePair(ap, work, TransferFileName(ap))) {
    ShowAPMessage(ap, runtime::LastFileProblem(rt));
  }
  rt.StatusWord = 0;
}

bool FinishInterruptedCreate(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  if (!OpenWithTransferFile(ap)) return false;
  const ExportMark mark = ReadMark(ap);
  runtime::CloseFiles(rt);
  if (!mark.present) return false;
  if (!InstallStagedExport(ap, mark.period)) {
    ShowAPMessage(ap, runtime::LastFileProblem(rt));
    return true;
  }
  EmptyTransferFile(ap, mark.highest);
  runtime::CloseFiles(rt);
  return true;
}

bool CreateJournalEntries(APState& ap, JournalState& st, bool print) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  FinishInterruptedCreate(ap);
  std::int32_t highest = 0;
  if (ap.APUsesGL == "Y") {
    const std::string exported = ExportFileName(ap);
    const std::string staged = ExportStagingFileName(ap);
    runtime::CloseFiles(rt);
    // The entries go into a copy of the export file; the export itself is
    // changed only by putting a complete copy in its place.
    DeletePair(ap, staged);
    if (!PrepareExportFile(ap)) return false;
    if (runtime::FileCopy(rt, exported, staged) != 0 ||
        runtime::FileCopy(rt, KeyFileNameOf(exported), KeyFileNameOf(staged)) != 0) {
      DeletePair(ap, staged);
      ShowAPMessage(ap, "Error Creating A/P G/L xfer File" + staged);
      return false;
    }
    if (!OpenWithOutputFile(ap, staged, "A/P G/L xfer File")) return false;
    bool interrupted = false;
    TransferEngine(ap, st, kJournalOutputSlot, print, false, interrupted, true);
    highest = st.highest_position;
    WriteMark(ap, std::string(kExportedMark) + Padded(ap.CurrentPeriod, 2) + runtime::MKL(highest));
    runtime::CloseFiles(rt);
    if (!InstallStagedExport(ap, ap.CurrentPeriod)) {
      ShowAPMessage(ap, runtime::LastFileProblem(rt));
      return false;
    }
  } else {
    if (!OpenWithTransferFile(ap)) return false;
    bool interrupted = false;
    TransferEngine(ap, st, 0, print, false, interrupted, true);
    highest = st.highest_position;
    runtime::CloseFiles(rt);
  }
  rt.LastKey = 0;
  const bool emptied = EmptyTransferFile(ap, highest);
  runtime::CloseFiles(rt);
  return emptied;
}

namespace {

// The options pop-up. The caller looks at LastKey when it ends.
void TransferOptions(APState& ap, JournalState& st) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  EnterModuleSharedAP(ap, ap.APDataPath, ap.ModulePrefix);
  bool first = true;
  for (;;) {
    std::int16_t flag = 0;
    shared::FinishReport(rt, flag, st.report_flag);
    ClearScreen(ap);
    const std::vector<std::string> items = {"", "L - List G/L Transfers <904>", "C - Consolidate G/L Transfers",
                                            "T - Create G/L Transfers ", ""};
    shared::PopUpMenuPlace place;
    place.window = 3;
    place.flag = true;
    place.default_item = 0;
    place.style = 3;
    place.spacing = 2;
    place.columns = 1;
    ShowKeyBar(ap.rt, kMenuKeyBar);
    const std::int16_t choice =
        shared::PopUpMenu(rt, place, items, "LCT<< TRANSFER OPTIONS >", first ? "" : "{  0*0}");
    first = false;
    ShowKeyBar(ap.rt, runtime::kStandardKeyBar);
    bool print = false;
    if ((choice == 2 || choice == 3) && !st.listed) {
      if (!MessageBoxYes(rt, "079", "", "01KH]Do you wish to list them at this time?<Y004101>")) continue;
      print = true;
    }
    if (choice == 1) {
      if (!OpenWithTransferFile(ap)) return;
      bool interrupted = false;
      TransferEngine(ap, st, 0, true, false, interrupted, false);
      // Back to the task's own set, which has no file in slot 10.
      runtime::CloseFiles(rt);
      rt.Files.slots[kTransferSlot].SlotFileName.clear();
      OpenFileTable(ap);
      continue;
    }
    if (choice == 3 && ap.APUsesGL != "Y" && !OpenWithTransferFile(ap)) return;
    if (choice == 2 || choice == 3) {
      std::int16_t granted = 0;
      RequestModuleExclusive(ap, ap.APDataPath, granted, "AP");
      if (granted == 0) {
        LeaveShared(ap);
        return;
      }
      rt.LastKey = 0;
      if (choice == 2) {
        ConsolidateTransfers(ap, st, print);
        if (rt.StatusWord != 0) {
          LeaveShared(ap);
          return;
        }
        OpenCompanyFilesAP(ap);
        continue;
      }
      const bool done = CreateJournalEntries(ap, st, print);
      EnterModuleSharedAP(ap, ap.APDataPath, "AP");
      Menu(ap);
      if (done) OpenCompanyFilesAP(ap);
      return;
    }
    if (rt.LastKey == key::kF10 || rt.LastKey == key::kShiftF10 || choice == key::kF10 ||
        choice == key::kShiftF10) {
      EnterModuleSharedAP(ap, ap.APDataPath, "AP");
      Menu(ap);
      OpenCompanyFilesAP(ap);
    }
    return;
  }
}

}  // namespace

namespace {

void JournalTask(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  JournalState st;
  const std::string options = shared::ReadModuleRecord(rt, shared::kOptionsSlot);
  st.vendor_names = rt.StatusWord == 0 && shared::GetField(ap.fields, 2, shared::opt::kJournalOption, options) == "Y";
  if (st.vendor_names) st.suffixes.assign(std::begin(kSuffixes), std::end(kSuffixes));
  rt.ScreenOption = 0;
  rt.InputKeyCode = 0;
  rt.FieldNumber = 0;
  ShowKeyBar(ap.rt, kMenuKeyBar);
  shared::StartReport(rt, ap.PrinterAssignments.substr(4, 1), 3);
  if (rt.InputKeyCode > 1) {
    Menu(ap);
    return;
  }
  ClearScreen(ap);
  ap.RunDateNumber = runtime::DateFromText(ap.RunDate).value_or(ap.RunDateNumber);
  for (;;) {
    ShowKeyBar(ap.rt, kMenuKeyBar);
    std::int16_t day = ap.RunDateNumber;
    do {
      day = shared::PromptDate(rt, "Run Date:", 5, 1, ap.RunDateNumber, "{  0*0}", "404");
    } while (rt.InputKeyCode > 1 &&
             BackKey(rt.LastKey));
    ShowKeyBar(ap.rt, runtime::kStandardKeyBar);
    rt.InputKeyCode = rt.LastKey;
    if (rt.LastKey == key::kF10 || rt.LastKey == key::kShiftF10) {
      Menu(ap);
      return;
    }
    ap.RunDateNumber = day;
    st.entry_date = day;
    TransferOptions(ap, st);
    if (!BackKey(rt.LastKey)) break;
  }
  Menu(ap);
}

}  // namespace

void CreateGLJournalEntries(APState& ap) { RunExclusiveTask(ap, JournalTask); }

}  // namespace payables
