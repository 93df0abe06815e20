/*
 * Keeps a fixed-size journal text and appends records to keyed files in such a way that a repeated
 * attempt finds what a stopped one had already written. A writer asks Appender for a position,
 * saves it through JournalFile, and hands it to PutOutput, which appends the record only if that
 * position does not hold it yet and then adds its keys. Appender works out the end of the file
 * once and from then on counts forward itself. The current file slot and StatusWord in the share
 * block are common to all of this, so a status must be looked at before the next run-time call.
 */
#include "shared/restart_journal.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"

namespace shared {

namespace {

// The insert status on which AddKeys looks up which record the existing entry belongs to.
constexpr std::int16_t kDuplicateKey = 125;

// Makes the slot current as well as returning its entry, since several run-time calls take only
// the share block and work on the slot FileSlot names. The number is used as a subscript
// unchecked.
runtime::FileSlotEntry& Select(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

}  // namespace

// Going through the bits and not through decimal text lets FromHex return the identical double:
// 1.0 becomes 3ff0000000000000.
std::string Hex(double x) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return buffer;
}

// Throws, as std::stoull does, when the text does not start with a hex number or the number needs
// more than 64 bits.
double FromHex(const std::string& text) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(text, nullptr, 16)));
}

// Field bytes as hex digits, so that blanks survive the journal's words.
std::string BytesHex(std::string_view bytes) {
  std::string out;
  char pair[3];
  // Unsigned, because a byte such as 0x80 in a signed char would widen to ffffff80 and be cut to
  // "ff" in the pair.
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    out += pair;
  }
  return out;
}

std::string BytesFromHex(const std::string& text) {
  std::string out;
  // Stops before a lone last digit: "414" gives the one byte 0x41.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return out;
}

JournalFile::JournalFile(runtime::RunTimeShareBlock& rt, std::string name, int number, std::size_t size, int slot)
    : rt_(rt), name_(std::move(name)), number_(number), size_(size), slot_(slot) {}

bool JournalFile::Exists() {
  std::int16_t result = 0;
  runtime::FileExists(rt_, name_, result);
  rt_.StatusWord = 0;
  return result == runtime::kFilePresent;
}

std::optional<std::string> JournalFile::Load() {
  std::FILE* f = Open();
  std::string text(size_, ' ');
  std::rewind(f);
  const std::size_t got = std::fread(text.data(), 1, text.size(), f);
  // Save writes size_ bytes each time, so a shorter file is taken as holding no journal. A full
  // one is returned with its blank padding.
  if (got < size_) return std::nullopt;
  return text;
}

void JournalFile::Save(std::string text) {
  // Tested before the resize, which would otherwise cut a longer text without notice.
  if (text.size() > size_) Fail(61);
  text.resize(size_, ' ');
  std::FILE* f = Open();
  // Open returns the same stream on later calls, wherever the last read or write left it. The
  // rewind also meets C's rule that a stream be repositioned between reading and writing.
  std::rewind(f);
  // Without the flush the text could still sit in this process's buffer while the writer goes on
  // to its outputs.
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) Fail(61);
}

void JournalFile::Close() {
  const int files[] = {number_};
  runtime::CloseFileList(rt_, files);
  rt_.StatusWord = 0;
}

void JournalFile::Drop() {
  // The file is closed first, as a system may refuse to delete one that is open.
  Close();
  shared::DeleteFileIfPresent(rt_, name_);
  rt_.StatusWord = 0;
}

std::FILE* JournalFile::Open() {
  std::FILE* f = runtime::NumberedFile(rt_, number_);
  if (f != nullptr) return f;
  runtime::OpenNumberedFile(rt_, number_, name_, 'R');
  if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
  return runtime::NumberedFile(rt_, number_);
}

void JournalFile::Fail(std::int16_t status) {
  rt_.Files.FileSlot = slot_;
  rt_.StatusWord = status;
  shared::ErrorReport(rt_);
  // Keeps the promise of [[noreturn]] should ErrorReport come back after all.
  throw std::logic_error("ErrorReport returned");
}

std::int32_t Appender::End() {
  runtime::FileSlotEntry& slot = Select(rt_, slot_);
  length_ = runtime::RecordLengthQuery(rt_, slot.SlotHandle);
  std::int32_t slots = 0;
  std::int16_t status = 0;
  runtime::FileSizeQuery(rt_, slot.SlotFileName, length_, slots, status);
  if (status != 0) Fail(status);
  control_ = shared::ControlRecordPosition(length_);
  // A file that ends at or before its control slot gives control_, which Next and Peek take to
  // mean that it has no control record. With records of 64 bytes and a control position of 64, one
  // slot or none gives 64, while ten slots give 640.
  return std::max(slots * length_, control_);
}

std::int32_t Appender::Next() {
  // Zero means that the end has not been worked out yet; after that the file is not measured
  // again.
  if (next_ != 0) return next_;
  next_ = End();
  if (next_ == control_) {
    runtime::FileSlotEntry& slot = Select(rt_, slot_);
    runtime::RecordWriteAt(rt_, slot.SlotHandle, control_, std::string(static_cast<std::size_t>(length_), '\0'));
    if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
    next_ = control_ + length_;
  }
  return next_;
}

std::int32_t Appender::Peek() {
  if (next_ != 0) return next_;
  const std::int32_t end = End();
  // next_ stays zero here, so that a later Next still finds the control record missing and writes
  // it.
  return end == control_ ? control_ + length_ : end;
}

bool Appender::Holds(std::int32_t position, const std::string& record) {
  runtime::FileSlotEntry& slot = Select(rt_, slot_);
  std::string found;
  runtime::RecordReadAt(rt_, slot.SlotHandle, position, 0, found);
  const bool there = rt_.StatusWord == 0 && found == record;
  // A read past the end is an ordinary "no" here, so its status must not reach the caller's next
  // check.
  rt_.StatusWord = 0;
  return there;
}

std::int32_t Appender::Append(const std::string& record) {
  // Sets length_, which Passed needs, and puts a missing control record in place before the engine
  // appends at the end.
  Next();
  runtime::FileSlotEntry& slot = Select(rt_, slot_);
  std::int32_t position = 0;
  runtime::RecordAppend(rt_, slot.SlotHandle, record, &position);
  if (rt_.StatusWord != 0) Fail(rt_.StatusWord);
  Passed(position);
  return position;
}

void Appender::Passed(std::int32_t position) {
  Next();
  // The position never moves back: with 64-byte records and next_ at 640, passing 512 leaves 640,
  // and passing 640 gives 704.
  next_ = std::max(next_, position + length_);
}

void Appender::Fail(std::int16_t status) {
  rt_.Files.FileSlot = slot_;
  rt_.StatusWord = status;
  shared::ErrorReport(rt_);
  throw std::logic_error("ErrorReport returned");
}

void AddKeys(runtime::RunTimeShareBlock& rt, int slot_number, std::span<const std::string> keys,
             std::int32_t position) {
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // An empty key still uses up its number: "A", "", "B" go under keys 1 and 3.
    if (keys[k].empty()) continue;
    runtime::FileSlotEntry& slot = Select(rt, slot_number);
    runtime::KeyEntryInsert(rt, static_cast<std::int16_t>(k + 1), keys[k], position);
    if (rt.StatusWord == kDuplicateKey) {
      // A unique key that names this very record already was added by a
      // stopped attempt: nothing is left to do.
      const runtime::FileSlotEntry kept = slot;
      slot.SlotKeyNumber = static_cast<std::int16_t>(k + 1);
      slot.SlotKey = keys[k];
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      // Only an entry pointing at this same position counts as done; one that belongs to another
      // record leaves the duplicate status for ErrorReport.
      const bool ours = rt.StatusWord == 0 && slot.SlotRecordPos == position;
      // The lookup went through the caller's slot, so its key number, key and record position are
      // put back.
      slot.SlotKeyNumber = kept.SlotKeyNumber;
      slot.SlotKey = kept.SlotKey;
      slot.SlotRecordPos = kept.SlotRecordPos;
      rt.StatusWord = ours ? 0 : kDuplicateKey;
    }
    // Reached with status 0 as well, in which case it returns and the loop goes on.
    shared::ErrorReport(rt);
  }
}

void PutOutput(runtime::RunTimeShareBlock& rt, Appender& file, int slot_number, const std::string& record,
               std::span<const std::string> keys, std::int32_t at) {
  std::int32_t position = at;
  if (file.Holds(at, record)) {
    // Moves the appender beyond the record found, so that the next output is not given the same
    // place.
    file.Passed(at);
  } else {
    position = file.Append(record);
  }
  // Done in both cases, since an attempt can stop between writing the record and adding its
  // entries.
  AddKeys(rt, slot_number, keys, position);
}

void RemoveKeyIfPresent(runtime::RunTimeShareBlock& rt, int slot_number, std::int16_t key_number,
                        const std::string& key, std::int32_t position) {
  Select(rt, slot_number);
  runtime::KeyEntryRemove(rt, key_number, key, position);
  if (rt.StatusWord == runtime::kEndOfIndex) rt.StatusWord = 0;
  shared::ErrorReport(rt);
}

}  // namespace shared
