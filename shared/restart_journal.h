// What the multi-file writers (the check update and the void of the payment
// cycle, the processing of repeating invoices) share to be repeatable after a stop at any point: a small journal
// file rewritten whole by one write inside one page (so a killed process
// leaves the old or the new text, never a mix), amounts kept exactly as the
// bits of their doubles, and outputs appended into slots named in the
// journal before they are written (doc/check-update.md).
//
// A caller may assume: a keyed operation or journal write that fails goes to
// ErrorReport (shared/aplib.h), which does not return.

#ifndef HTA_SHARED_RESTART_JOURNAL_H_
#define HTA_SHARED_RESTART_JOURNAL_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// A double as the 16 hex digits of its bits, and back.
std::string Hex(double x);
double FromHex(const std::string& text);

// Field bytes as hex digits, so that blanks survive the journal's words.
std::string BytesHex(std::string_view bytes);
std::string BytesFromHex(const std::string& text);

// A journal file of `size` bytes (at most 4096), open as language file
// `number` while the writer runs. Errors are reported against file slot
// `slot`.
class JournalFile {
 public:
  JournalFile(runtime::RunTimeShareBlock& rt, std::string name, int number, std::size_t size, int slot);

  bool Exists();

  // The text a stopped writer left. A file shorter than a journal is one
  // whose creation was interrupted before its first write, which comes
  // before any output: there is no journal.
  std::optional<std::string> Load();

  // Writes `text` (blank-padded to the size) over the journal; a text that
  // does not fit is a file error.
  void Save(std::string text);

  void Close();
  // Closes and removes the journal.
  void Drop();

  // Reports a file error (a journal that cannot be read back) and does not
  // return.
  [[noreturn]] void Fail(std::int16_t status);

 private:
  std::FILE* Open();

  runtime::RunTimeShareBlock& rt_;
  std::string name_;
  int number_;
  std::size_t size_;
  int slot_;
};

// Where the next record appended to a keyed file of a writer goes. Outputs
// are appended at the end (never into a freed slot, whose choice the engine
// makes inside the add), so a writer can name an output's slot in its
// journal before it writes it; after a stop, the slot tells whether the
// write happened.
class Appender {
 public:
  Appender(runtime::RunTimeShareBlock& rt, int slot) : rt_(rt), slot_(slot) {}

  // The slot the next append takes. The first time, from the file's size;
  // a file without its control record gets a blank one first (as an add
  // leaves it), so that no output ever takes the control slot.
  std::int32_t Next();

  // The slot the next append takes, as Next gives it, without writing the
  // blank control record a file without one gets: the writer can name its
  // slots in its journal before its first write.
  std::int32_t Peek();

  // Whether the slot at `position` holds exactly `record` (false past the
  // end of the file).
  bool Holds(std::int32_t position, const std::string& record);

  // Appends `record` and returns where it went.
  std::int32_t Append(const std::string& record);

  // The record at `position` is this writer's: the next one goes after it.
  void Passed(std::int32_t position);

 private:
  [[noreturn]] void Fail(std::int16_t status);
  // The end of the file's records (the control slot when it has none);
  // sets length_ and control_.
  std::int32_t End();

  runtime::RunTimeShareBlock& rt_;
  int slot_;
  std::int32_t next_ = 0;
  std::int32_t length_ = 0;
  std::int32_t control_ = 0;
};

// Gives the record at `position` of `slot` its entries, keys[k] under key
// k + 1 (empty keys left out; adding an entry it has already changes
// nothing).
void AddKeys(runtime::RunTimeShareBlock& rt, int slot, std::span<const std::string> keys, std::int32_t position);

// Writes `record` with `keys` at `at`, the slot the journal names for it,
// unless a stopped attempt already put it there; then its entries.
void PutOutput(runtime::RunTimeShareBlock& rt, Appender& file, int slot, const std::string& record,
               std::span<const std::string> keys, std::int32_t at);

// Removes an entry that may be gone already (a stopped attempt removed it).
void RemoveKeyIfPresent(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, const std::string& key,
                        std::int32_t position);

}  // namespace shared

#endif  // HTA_SHARED_RESTART_JOURNAL_H_
