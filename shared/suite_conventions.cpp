/*
 * Carries out the rules the suite's programs share for records, file names and the passage from
 * one program to the next. Records are fixed-width strings, and each write keeps the width of its
 * field so that its neighbours do not move. Keyed reads and chaining go through the share block,
 * where FileSlot picks the file and StatusWord holds the outcome. Chaining closes the files before
 * it starts a program and falls back to the menu program when the start fails.
 */
#include "shared/suite_conventions.h"

#include <cstdlib>

#include "platform/console/console.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace shared {

namespace {

// Plain ASCII arithmetic, so the result does not depend on the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The company record's layout, in field order.
constexpr FieldPlace kCompanyFields[] = {
    {1, 2}, {3, 25}, {28, 25}, {53, 25}, {78, 25}, {103, 1}, {104, 1}, {105, 5}, {110, 20}, {130, 600},
};

std::size_t ModuleSlot(int module) {
  // Checked before the subtraction, because module 0 would otherwise wrap to a huge unsigned
  // offset.
  runtime::CheckSubscript(module, 1, kModuleSlots);
  return static_cast<std::size_t>(module - 1);
}

std::size_t PathOffset(int module) {
  // Module 2 gives 130 - 1 + 30 * 1 = 159, so its path begins at position 160.
  return PlaceOf(CompanyField::kModulePaths).position - 1 + kModulePathLength * ModuleSlot(module);
}

void ShowMessage(runtime::RunTimeShareBlock& rt, const std::string& text) {
  // Emptied before and after, so that no earlier code goes with this text and none is left for a
  // later message.
  rt.MessageCode.clear();
  rt.MessageText = text;
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
  rt.MessageCode.clear();
}

}  // namespace

// ---- Modules ---------------------------------------------------------------------

int ModuleIndexOf(std::string_view code) {
  // Also makes the two subscripts in the loop valid.
  if (code.size() != 2) return 0;
  for (int k = 1; k <= kModuleCount; ++k) {
    const std::string_view known = ModuleCodeOf(k);
    if (Upper(code[0]) == known[0] && Upper(code[1]) == known[1]) return k;
  }
  return 0;
}

std::string_view ModuleCodeOf(int index) {
  if (index < 1 || index > kModuleCount) return {};
  // Index 3 takes two characters from offset 4, "AR".
  return kModuleCodes.substr(static_cast<std::size_t>(2 * (index - 1)), 2);
}

// ---- The company record ----------------------------------------------------------

FieldPlace PlaceOf(CompanyField field) { return kCompanyFields[static_cast<std::size_t>(field)]; }

CompanyRecord::CompanyRecord() : bytes_(kCompanyRecordLength, ' ') {}

CompanyRecord::CompanyRecord(std::string_view record) : bytes_(record.substr(0, kCompanyRecordLength)) {
  bytes_.resize(kCompanyRecordLength, ' ');
}

std::string CompanyRecord::Get(CompanyField field) const {
  // PlaceOf uses the enumerator as a subscript into kCompanyFields, so the enum and that table
  // must keep the same order.
  const FieldPlace p = PlaceOf(field);
  return bytes_.substr(p.position - 1, p.length);
}

void CompanyRecord::Set(CompanyField field, std::string_view value) {
  const FieldPlace p = PlaceOf(field);
  std::string v(value.substr(0, p.length));
  // Brought to exactly the field's length, so the replace leaves the record at 750 characters.
  v.resize(p.length, ' ');
  bytes_.replace(p.position - 1, p.length, v);
}

std::string CompanyRecord::Name() const { return runtime::TrimBlanks(Get(CompanyField::kName)); }

char CompanyRecord::ModuleStatus(int module) const {
  return bytes_[PlaceOf(CompanyField::kModuleStatus).position - 1 + ModuleSlot(module)];
}

void CompanyRecord::SetModuleStatus(int module, char status) {
  bytes_[PlaceOf(CompanyField::kModuleStatus).position - 1 + ModuleSlot(module)] = status;
}

std::string CompanyRecord::ModulePath(int module) const {
  return runtime::TrimRight(std::string_view(bytes_).substr(PathOffset(module), kModulePathLength));
}

bool CompanyRecord::SetModulePath(int module, std::string_view path) {
  // Worked out before the length test, so a module number out of range is an error even when the
  // path is too long as well.
  const std::size_t at = PathOffset(module);
  if (path.size() > kModulePathLength) return false;
  std::string v(path);
  v.resize(kModulePathLength, ' ');
  bytes_.replace(at, kModulePathLength, v);
  return true;
}

// ---- Data-file names -------------------------------------------------------------

std::string DataFileName(std::string_view path, std::string_view prefix, std::string_view generation,
                         std::string_view base, std::string_view company, FilePart part) {
  std::string b(base);
  // Searched in the base alone, so that a dot in the path or the company does not count. A base
  // with no dot, or with nothing after it, is used as it stands.
  const std::size_t dot = b.rfind('.');
  if (dot != std::string::npos && dot + 1 < b.size() && part != FilePart::kData) {
    b[dot + 1] = part == FilePart::kKey ? 'K' : '?';
  }
  return std::string(path) + std::string(prefix) + std::string(generation) + b + std::string(company);
}

std::string KeyFileNameOf(std::string_view data_name) {
  std::string name = runtime::TrimRight(data_name);
  // Looks for the last ".D" in capitals. A name without one comes back trimmed but otherwise
  // unchanged, the same as the data file's.
  const std::size_t at = name.rfind(".D");
  if (at != std::string::npos) name[at + 1] = 'K';
  return name;
}

// ---- Printer assignments ---------------------------------------------------------

std::string PrinterAssignmentKey(std::string_view terminal, std::string_view module_prefix) {
  return std::string(terminal) + std::string(module_prefix);
}

std::string PrinterAssignmentsOf(std::string_view record) {
  std::string out(kPrinterAssignmentCount, ' ');
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The first four characters are the key. A record of 10 characters supplies six assignments
    // from offsets 4 to 9, and the other fourteen stay blank.
    if (4 + i < record.size()) out[i] = record[4 + i];
  }
  return out;
}

std::string PrinterAssignmentRecord(std::string_view terminal, std::string_view module_prefix,
                                    std::string_view assignments) {
  std::string record = PrinterAssignmentKey(terminal, module_prefix).substr(0, 4);
  // The key part must be four characters wide even for a short terminal or prefix, because
  // PrinterAssignmentsOf expects the assignments right behind it.
  record.resize(4, ' ');
  record += std::string(assignments.substr(0, kPrinterAssignmentCount));
  record.resize(kPrinterAssignmentRecordLength, ' ');
  return record;
}

// ---- One record by its key ----------------------------------------------------------------

void ClearFileSlots(runtime::RunTimeShareBlock& rt) {
  // The files behind the slots are closed first: a slot emptied while its
  // file is open would keep that file open for the rest of the run, and the
  // program's own open would refuse its later exclusive opens as "in use".
  runtime::CloseFiles(rt);
  for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
}

std::int16_t ReadRecordByKey(runtime::RunTimeShareBlock& rt, int slot, std::string_view key, std::string& record) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& entry = rt.Files.slots[static_cast<std::size_t>(slot)];
  entry.SlotKeyNumber = 1;
  entry.SlotKey = std::string(key);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // The statuses in this range mean that the search ended without the key; they are folded into
  // kNotExact so that callers have one value to test for "no such record".
  const bool ended = rt.StatusWord >= runtime::kKeyChanged && rt.StatusWord <= runtime::kNotExact;
  // Compared over the length of the wanted key only, so a stored "CO  " answers to "CO". The
  // search can succeed on a neighbouring entry, which this turns into "not found".
  if (ended || (rt.StatusWord == 0 && entry.SlotKey.substr(0, key.size()) != key)) rt.StatusWord = runtime::kNotExact;
  if (rt.StatusWord != 0) return rt.StatusWord;
  runtime::RecordRead(rt);
  // The cast matters where char is signed, since the byte 255 would then compare as -1.
  if (rt.StatusWord == 0 && !entry.SlotRecord.empty() && static_cast<unsigned char>(entry.SlotRecord[0]) == 255) {
    rt.StatusWord = runtime::kNotExact;  // a deleted record is no record
  }
  // Left alone on any failure, so the caller's earlier contents survive.
  if (rt.StatusWord == 0) record = entry.SlotRecord;
  return rt.StatusWord;
}

// ---- Chaining --------------------------------------------------------------------

void ChainToProgram(runtime::RunTimeShareBlock& rt, std::string name, LoadingText text) {
  const std::string_view loading = text == LoadingText::kJobCost ? kJobCostLoadingScript : kLoadingScript;
  // Runs at most twice: a first failure under any other name puts "MENU.RTM" in its place, and a
  // failure under that name ends the program.
  for (;;) {
    rt.ProgramToRun = name;
    runtime::CloseFiles(rt);
    runtime::ShowScript(rt, std::string(loading));
    std::int16_t present = runtime::kFileMissing;
    // A name that is no program name is never looked up; present keeps kFileMissing and the user
    // sees the same "not found" text.
    if (runtime::IsProgramName(name)) runtime::FileExists(rt, name, present);
    std::string problem = "Program " + name + " not found.";
    if (present == runtime::kFilePresent) {
      // Returns only when the program could not be started; say why.
      problem = runtime::RunProgram(rt, name).message;
    }
    // Exactly "MENU.RTM": a hand-back to "MENU.rtm" that fails first tries
    // "MENU.RTM" once more, as the menus always have.
    if (name == "MENU.RTM") {
      ShowMessage(rt, problem + "  System returning to DOS.");
      // std::exit does not unwind the stack, so the files and the console are released by hand
      // before it.
      runtime::CloseFiles(rt);
      console::shutdown(console::Leave::kKeepScreen);
      std::exit(1);
    }
    ShowMessage(rt, problem + "  Returning to Main Menu.");
    name = "MENU.RTM";
  }
}

void HandBackToMenu(runtime::RunTimeShareBlock& rt, LoadingText text) {
  runtime::HandOverPut(rt.HandOver, runtime::handover::kMenuLevel, "0");
  runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "  ");
  // The changed block must be written before the chain, which does not return; nothing after that
  // call would run.
  runtime::WriteHandOverBlock(rt);
  ChainToProgram(rt, "MENU.RTM", text);
}

}  // namespace shared
