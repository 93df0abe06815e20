/*
 * Reads and writes two special records of the accounts payable files, and measures and removes
 * files. The control record is reached by byte position in the vendor file, past the keys: reading
 * and writing both ask the open handle for its record length and derive the place from it. The
 * options record is found by key in ReadModuleRecord, on which the account lists and the module
 * number are built. Outcomes travel in rt.StatusWord, and only UpdateControlRecord passes them to
 * ErrorReport; the others leave the check to their caller.
 */
#include "shared/aplib_control.h"

#include <cctype>
#include <filesystem>
#include <limits>

#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"
#include "shared/aplib_detail.h"

namespace shared {
namespace {

constexpr int kModuleNumberField = 14;
constexpr int kFirstAccountList = 17;
constexpr int kSecondAccountList = 26;

std::int32_t VendorHandle(runtime::RunTimeShareBlock& rt) { return rt.Files.slots[kVendorSlot].SlotHandle; }

void AccountItems(runtime::RunTimeShareBlock& rt, const FieldTable& table, int first_field, std::span<double> values,
                  std::span<std::string> items) {
  // Nine non-zero accounts fill items[1] to items[9] and the emptied element is then items[10],
  // hence subscript 10. Both checks run before the record is read.
  runtime::CheckSubscript(10, 0, static_cast<long>(values.size()) - 1);
  runtime::CheckSubscript(10, 0, static_cast<long>(items.size()) - 1);
  const std::string record = ReadModuleRecord(rt, kOptionsSlot);
  int made = 0;
  for (int k = 1; k <= 9; ++k) {
    // `values` keeps each account at its own k while `items` is packed. With 010100 in the first
    // field and 101000 in the fourth, values[1] and values[4] are set, but the items are " 1 -
    // 10100" and " 4 - 101000" in items[1] and items[2]; the leading number leads back to k.
    values[k] = runtime::NumberValue(GetField(table, kOptionsSlot, first_field + k - 1, record));
    if (values[k] != 0) {
      items[++made] = " " + std::to_string(k) + " -" + runtime::NumberText(values[k]);
    }
  }
  // Marks the end of the list when the caller's array still holds older text. Elements after it
  // are not touched.
  items[made + 1].clear();
  values[0] = made + 1;
}

}  // namespace

// Whole-number division rounds 128 up to a multiple of the length: for 50, 177 / 50 is 3, giving
// 150; for 277, 404 / 277 is 1, giving 277. The length must be above 0, which both callers test
// first.
std::int32_t ControlRecordPosition(std::int32_t length) { return ((length + 127) / length) * length; }

std::string ReadControlRecord(runtime::RunTimeShareBlock& rt, std::int16_t) {
  const std::int32_t handle = VendorHandle(rt);
  const std::int32_t length = runtime::RecordLengthQuery(rt, handle);
  if (length <= 0) {
    rt.StatusWord = 106;  // no open keyed vendor file
    return {};
  }
  std::string text(static_cast<std::size_t>(length), ' ');
  // The text is returned whatever the outcome, so a caller must look at StatusWord before using
  // it.
  runtime::RecordReadAt(rt, handle, ControlRecordPosition(length), length, text);
  return text;
}

std::int16_t WriteControlRecord(runtime::RunTimeShareBlock& rt, const std::string& text) {
  const std::int32_t handle = VendorHandle(rt);
  const std::int32_t length = runtime::RecordLengthQuery(rt, handle);
  if (length <= 0) {
    rt.StatusWord = 106;
    return rt.StatusWord;
  }
  runtime::RecordWriteAt(rt, handle, ControlRecordPosition(length), text);
  return rt.StatusWord;
}

void UpdateControlRecord(runtime::RunTimeShareBlock& rt, std::string_view packed) {
  std::string text = ReadControlRecord(rt, 1);
  // ErrorReport throws on a failed read, so a blank or empty text is never written over the
  // record.
  ErrorReport(rt);
  // Both sizes are clipped so the record keeps its length. "CHANGED" over "TOTALS 000123" gives
  // "CHANGED000123", and a longer `packed` is cut at the record's end.
  text.replace(0, std::min(packed.size(), text.size()), packed.substr(0, text.size()));
  rt.StatusWord = WriteControlRecord(rt, text);
  ErrorReport(rt);
}

std::string ReadModuleRecord(runtime::RunTimeShareBlock& rt, int file) {
  // This slot stays selected afterwards, also for callers that only wanted a number or the account
  // lists.
  rt.Files.FileSlot = static_cast<std::int16_t>(file);
  runtime::FileSlotEntry& slot = rt.Files.slots[file];
  slot.SlotKeyNumber = 1;
  rt.Files.IsamOpCode = 1;
  slot.SlotKey = "AP";
  rt.StatusWord = 0;
  runtime::IsamOperation(rt);
  if (rt.StatusWord != 0) {
    // Without the exact key there is no options record: hand back none
    // rather than whichever record the search stopped on.
    slot.SlotRecord.clear();
    return {};
  }
  runtime::RecordRead(rt);
  return slot.SlotRecord;
}

double ModuleRecordNumber(runtime::RunTimeShareBlock& rt, const FieldTable& table, int file) {
  // The field layout is that of slot 2, whichever slot the record is read from.
  return runtime::NumberValue(GetField(table, kOptionsSlot, kModuleNumberField, ReadModuleRecord(rt, file)));
}

void ModuleAccountText(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::span<double> values,
                       std::span<std::string> items) {
  AccountItems(rt, table, kFirstAccountList, values, items);
}

void ModuleAccountText2(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::span<double> values,
                        std::span<std::string> items) {
  AccountItems(rt, table, kSecondAccountList, values, items);
}

std::int32_t DataFileSpace(runtime::RunTimeShareBlock& rt, std::string_view slots, std::int32_t block_size) {
  std::int64_t total = 0;
  for (const char c : slots) {
    // Read as unsigned, so a code above 127 does not turn negative; codes that are no slot number
    // are passed over.
    const int number = static_cast<unsigned char>(c);
    if (number < 1 || number > runtime::kFileSlotCount) continue;
    std::string name = rt.Files.slots[number].SlotFileName;
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.size() <= 3) continue;
    for (const char part : {'K', 'D'}) {
      // For "AP01VEND.D01" this asks for "AP01VEND.K01" and then "AP01VEND.D01". The length test
      // above keeps the index inside the name.
      name[name.size() - 3] = part;
      std::int32_t blocks = 0;
      std::int16_t status = 0;
      runtime::FileSizeQuery(rt, name, block_size, blocks, status);
      if (status == 0) total += static_cast<std::int64_t>(blocks) * block_size;
    }
  }
  // A missing file counts as no bytes rather than as a failure, so no status is left for the
  // caller.
  rt.StatusWord = 0;
  // The sum is kept in 64 bits and held at the largest 32-bit value instead of wrapping to a
  // negative size.
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t DiskFreeSpace(runtime::RunTimeShareBlock& rt, std::string_view where, std::int32_t block_size) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::int32_t free_blocks = 0;
  std::int16_t status = 0;
  const bool drive_only = !where.empty() && (where.size() == 1 || where.substr(1) == ":");
  if (drive_only) {
    // Drives are numbered from 1, so "c" and "C:" both give 3; a character that is no letter gives
    // 0.
    const std::size_t at = kLetters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(where.front()))));
    const std::int16_t number = at == std::string_view::npos ? 0 : static_cast<std::int16_t>(at + 1);
    runtime::DiskFreeQuery(rt, number, free_blocks, block_size, status);
  } else if (where.empty()) {
    status = 15;
  } else {
    // The file system of the directory itself: a directory of a drive may
    // lie on another disk than the drive's top.
    runtime::DirectoryFreeQuery(rt, where, free_blocks, block_size, status);
  }
  // A place that cannot be measured looks the same to the caller as a full disk.
  if (status != 0) return 0;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(free_blocks) * block_size, std::numeric_limits<std::int32_t>::max()));
}

void DeleteFileIfPresent(runtime::RunTimeShareBlock& rt, std::string_view name, std::int16_t) {
  // The existence check takes its name from rt.FieldText, so whatever that held is overwritten. A
  // StatusWord of 0 after it means there is no such file.
  rt.FieldText = std::string(name);
  runtime::FileExistsShared(rt);
  if (rt.StatusWord == 0) return;
  const dos::ResolvedPath path = dos::ResolveDosPath(rt.installation.path_map, name, dos::PathUse::kExisting);
  // With an error code `remove` does not throw, and StatusWord ends at 0 whether or not the file
  // could be removed.
  std::error_code ignored;
  if (path.ok()) std::filesystem::remove(path.path, ignored);
  rt.StatusWord = 0;
}

}  // namespace shared
