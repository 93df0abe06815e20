/*
 * Takes a module's half-done installation back out of the company file, then deletes its set-up
 * files. RemoveUnfinishedModule drives the work through slot 1 of the shared run-time block: open,
 * find, lock, read again, rewrite, close, and after that the deletions. FindCompanyRecord and Say
 * work on the same block, so the slot, StatusWord and the message fields carry state from one call
 * to the next. The rewrite has to succeed before a file name is built.
 */
#include "assets/fa_cleanup.h"

#include <algorithm>

#include "platform/console/keys.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace assets {

namespace {

constexpr std::string_view kSetupFiles[] = {"FACOMP.D", "FACOMP.K", "FACLS.D", "FATAX.D"};
constexpr std::string_view kRetryPrompt = "03K][H]RETRY - Y/N:<Y001601>";

void Say(runtime::RunTimeShareBlock& rt, const std::string& text, std::string_view prompt = {}) {
  rt.MessageCode.clear();
  rt.MessageText = text;
  rt.MessagePrompt = prompt.empty() ? rt.EnterPrompt : std::string(prompt);
  runtime::ShowMessageBox(rt);
}

// The company record at slot 1, found by its key and checked to be that
// company's: false when it is not there.
bool FindCompanyRecord(runtime::RunTimeShareBlock& rt, const std::string& company) {
  runtime::FileSlotEntry& entry = rt.Files.slots[1];
  rt.Files.FileSlot = 1;
  entry.SlotKeyNumber = 1;
  entry.SlotKey = company;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // The lookup can succeed on a neighbouring key, so the key that came back is compared here and
  // the record's own first characters after the read.
  if (rt.StatusWord != 0 || entry.SlotKey.substr(0, company.size()) != company) return false;
  runtime::RecordRead(rt);
  return rt.StatusWord == 0 && entry.SlotRecord.substr(0, company.size()) == company;
}

}  // namespace

// The span looks into a constant of static lifetime, so a caller may keep it.
std::span<const std::string_view> FixedAssetsSetupFiles() { return kSetupFiles; }

bool SafeCompanyCode(std::string_view code) {
  return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

bool SafeDataPath(std::string_view path) {
  // The cast matters where char is signed: byte 128 would compare as -128 and be refused as a
  // control character.
  return !path.empty() && std::none_of(path.begin(), path.end(), [](char c) {
    return c == '*' || c == '?' || static_cast<unsigned char>(c) < 32;
  });
}

CleanUp RemoveUnfinishedModule(runtime::RunTimeShareBlock& rt, const UnfinishedModule& m) {
  for (;;) {
    runtime::CloseFiles(rt);
    // Closing comes first, since wiping the slots loses their handles.
    for (auto& s : rt.Files.slots) s = runtime::FileSlotEntry{};
    rt.Files.slots[1] = {std::string(shared::kCompanyFile), "H.T.A Company File", runtime::open_mode::kShared};
    const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
    if (opened.status != 0) {
      Say(rt, "H.T.A Company File" + (opened.status == 5 ? rt.InUseText : rt.NotFoundText));
      return CleanUp::kFailed;
    }
    if (!FindCompanyRecord(rt, m.company)) {
      Say(rt, "Company File For " + m.company + rt.NotFoundText);
      runtime::CloseFiles(rt);
      return CleanUp::kFailed;
    }
    runtime::FileSlotEntry& entry = rt.Files.slots[1];
    if (runtime::RecordLockRequest(rt, entry.SlotHandle, entry.SlotRecordPos, 1) != 0) {
      // Set to -1 beforehand so that a 0 left by an earlier question is not taken as a refusal.
      rt.YesNoAnswer = -1;
      Say(rt,
          "Company File record for Company " + m.company +
              " is in use by another program.  This record must be available before installation can continue.",
          kRetryPrompt);
      if (rt.YesNoAnswer == 0 || rt.InputKeyCode > 1) {
        runtime::CloseFiles(rt);
        rt.InputKeyCode = console::key::kShiftF10;
        return CleanUp::kDeclined;
      }
      // A retry starts over from closing and opening, so the record is looked up afresh.
      continue;
    }
    // Under the lock: the record as it stands now, still this company's.
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0 || entry.SlotRecord.substr(0, m.company.size()) != m.company) {
      runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
      Say(rt, "Company File For " + m.company + rt.NotFoundText);
      runtime::CloseFiles(rt);
      return CleanUp::kFailed;
    }
    shared::CompanyRecord company(entry.SlotRecord);
    company.SetModuleStatus(m.module, shared::module_status::kNotInstalled);
    company.SetModulePath(m.module, "");
    entry.SlotRecord = company.bytes();
    runtime::RecordRewrite(rt);
    if (rt.StatusWord != 0) {
      // Fetched before the release and the message box, so the text belongs to the failed rewrite.
      const std::string why = runtime::LastFileProblem(rt);
      runtime::ReleaseLockGroup(rt, runtime::kLockRequestGroup);
      Say(rt, "The Company File record for Company " + m.company + " could not be written" +
                  (why.empty() ? "." : ": " + why));
      runtime::CloseFiles(rt);
      return CleanUp::kFailed;
    }
    runtime::CloseFiles(rt);
    break;
  }
  // If either check fails no file is touched, yet the result is still kDone, because the record is
  // already rewritten.
  if (SafeCompanyCode(m.company) && SafeDataPath(m.data_path)) {
    for (std::string_view base : m.setup_files) {
      // The path is prefixed as it stands and must bring its own separator: "X\" with "FACLS.D"
      // and company "01" gives "X\FACLS.D01".
      const std::string name = m.data_path + std::string(base) + m.company;
      std::int16_t present = 0;
      runtime::FileExists(rt, name, present);
      if (present == runtime::kFilePresent) runtime::KillFile(rt, name);
    }
  }
  rt.StatusWord = 0;
  return CleanUp::kDone;
}

}  // namespace assets
