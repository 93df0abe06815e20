/*
 * Carries a posting out as a list of text steps whose progress is kept in a journal, so that a run
 * that was stopped can be taken up again. The methods of Posting only write steps as words; Runner
 * reads the words back and does the file work. Post saves the whole list before the first step,
 * and FinishPosting loads a list left behind and goes on from its count. Both end in Runner::Run,
 * which saves the count after each step and drops the journal last. The words a Posting method
 * writes and the words Runner::Take reads must therefore stay in the same order.
 */
#include "purchasing/po_posting.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "payables/ap_restart.h"
#include "purchasing/pocommon.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"

namespace purchasing {

namespace {

using payables::BytesFromHex;
using payables::BytesHex;
using payables::FromHex;
using payables::Hex;

constexpr int kJournalFileNumber = 214;       // the language file number the journal is held under
constexpr std::size_t kJournalSize = 4096;    // one page: one write, never torn

// Terminal and company are both part of the name, so two terminals, or two companies on one
// terminal, do not share a journal. With "POENT", terminal "07" and company "03" the name ends in
// POENT07.J03.
std::string JournalName(const POState& po, const PostingFiles& files) {
  return po.PathOf(shared::module::kPO) + files.journal + po.TerminalId + ".J" + po.CompanyCode;
}

// One item a line, in the order Parse expects. An empty `then` is written as "-", so a real `then`
// must not be a lone "-", and neither it nor a step may hold a line break. The closing "end" shows
// that the text is complete.
std::string Text(const Posting& p) {
  std::string out = "PO ENTRY\norder " + std::to_string(p.order_at) + "\ndone " + std::to_string(p.done) +
                    "\nthen " + (p.then.empty() ? "-" : p.then) + "\n";
  for (const std::string& s : p.steps) out += "step " + s + "\n";
  return out + "end\n";
}

// Appends to `p.steps`, so `p` must come in fresh.
bool Parse(const std::string& text, Posting& p) {
  std::istringstream in(text);
  std::string line, word;
  if (!std::getline(in, line) || line != "PO ENTRY") return false;
  // Takes the next line only if it starts with the wanted name, which fixes the order of the three
  // fields.
  auto field = [&](const char* name, std::string& rest) {
    if (!std::getline(in, line) || !line.starts_with(std::string(name) + " ")) return false;
    rest = line.substr(std::string(name).size() + 1);
    return true;
  };
  std::string v;
  if (!field("order", v)) return false;
  p.order_at = static_cast<std::int32_t>(std::stol(v));
  if (!field("done", v)) return false;
  p.done = static_cast<std::size_t>(std::stoul(v));
  if (!field("then", v)) return false;
  p.then = v == "-" ? "" : v;
  while (std::getline(in, line)) {
    // A count equal to the number of steps is valid: all were taken, but the lines in `then` or
    // the dropping of the journal were still to come.
    if (line == "end") return p.done <= p.steps.size();
    if (!line.starts_with("step ")) return false;
    p.steps.push_back(line.substr(5));
  }
  // The text ran out before "end", so the list may be cut short and is refused.
  return false;
}

// Run-time calls such as RecordInUseCheck are given no slot and work on the current one, so it has
// to be set before them.
runtime::FileSlotEntry& Select(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// Makes the failing slot current before the report. As ErrorReport does not return, code after a
// Check runs only with status 0.
void Check(runtime::RunTimeShareBlock& rt, int slot) {
  if (rt.StatusWord == 0) return;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  shared::ErrorReport(rt);
}

std::string ReadAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position) {
  runtime::FileSlotEntry& s = Select(rt, slot);
  std::string record;
  runtime::RecordReadAt(rt, s.SlotHandle, position, 0, record);
  Check(rt, slot);
  return record;
}

void WriteAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, const std::string& record) {
  runtime::FileSlotEntry& s = Select(rt, slot);
  runtime::RecordWriteAt(rt, s.SlotHandle, position, record);
  Check(rt, slot);
}

// Holds the record at `position` in lock group `group`, asking `retry`
// while another program has it; false when the user gives up.
bool Hold(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, int group, const LockRetry& retry,
          std::string_view what) {
  for (;;) {
    // Set again on every pass, because the call to `retry` in between could leave another slot or
    // position current.
    Select(rt, slot).SlotRecordPos = position;
    if (runtime::RecordInUseCheck(rt, group)) return true;
    // An empty `retry` counts as giving up, so the lock is then tried just once.
    if (!retry || !retry(what)) return false;
  }
}

// Cuts the keys from the raw bytes, where the state is character 0 and the number characters 1 to
// 6: state "O" and number "   123" give "   123O" and "O   123", then the 19 item characters. They
// must match POLine::Key1 to Key3.
std::array<std::string, 3> LineKeys(const std::string& record) {
  return {record.substr(1, 6) + record.substr(0, 1), record.substr(0, 1) + record.substr(1, 6), record.substr(8, 19)};
}

class Runner {
 public:
  Runner(POState& po, const LockRetry& retry, const PostingFiles& files)
      : po_(po), rt_(po.rt), files_(files),
        file_(po.rt, JournalName(po, files), kJournalFileNumber, kJournalSize, files.headers), retry_(retry) {}

  payables::JournalFile& File() { return file_; }

  // Takes the steps of `p` from its count on, then the lines it names.
  void Run(Posting p, const NextLines& next) {
    // A stop between Take and Save leaves the old count, so that step is taken twice. With 2 of 5
    // done, the third step is the one repeated, and every kind of step has to allow for that.
    for (;;) {
      while (p.done < p.steps.size()) {
        Take(p, p.steps[p.done]);
        ++p.done;
        file_.Save(Text(p));
      }
      if (p.then.empty()) break;
      // Until the Save below, the journal still shows the old steps all done with the same `then`.
      // A stop here makes the finish ask `next` again, so `next` should decide steps and leave the
      // writing to them.
      Posting following = next(po_, p.order_at, p.then);
      following.order_at = p.order_at;
      p = std::move(following);
      file_.Save(Text(p));
    }
    file_.Drop();
  }

 private:
  // `step` is the entry inside `p.steps`, not a copy, so that a changed position reaches the
  // journal with the next Save.
  void Take(Posting& p, std::string& step) {
    std::istringstream in(step);
    std::string kind;
    in >> kind;
    if (kind == "line") {
      std::int32_t at = 0;
      std::string hex;
      in >> at >> hex;
      const std::string record = BytesFromHex(hex);
      payables::Appender lines(rt_, files_.lines);
      std::int32_t position = at;
      // A repeated step finds its record already in the named slot and skips the append, which
      // would otherwise add the line twice. The keys are still given, as the stop may have come
      // before them.
      if (!lines.Holds(at, record)) {
        position = lines.Append(record);
        if (position != at) {
          // Another program took the slot first: the journal names where
          // the line went before its keys are given.
          step = "line " + std::to_string(position) + " " + hex;
          file_.Save(Text(p));
        }
      }
      const std::array<std::string, 3> keys = LineKeys(record);
      payables::AddKeys(rt_, files_.lines, keys, position);
    } else if (kind == "out") {
      int slot = 0;
      std::int32_t at = 0;
      std::string hex, key;
      in >> slot >> at >> hex;
      // "-" keeps the place of an empty key. Reading by words would skip an empty one, and the
      // keys after it would move to lower key numbers.
      std::vector<std::string> keys;
      while (in >> key) keys.push_back(key == "-" ? std::string() : BytesFromHex(key));
      payables::Appender file(rt_, slot);
      payables::PutOutput(rt_, file, slot, BytesFromHex(hex), keys, at);
    } else if (kind == "put") {
      int slot = 0;
      std::int32_t position = 0;
      std::string hex;
      in >> slot >> position >> hex;
      WriteAt(rt_, slot, position, BytesFromHex(hex));
    } else if (kind == "patch") {
      int slot = 0;
      std::int32_t position = 0;
      std::size_t offset = 0;
      std::string hex;
      in >> slot >> position >> offset >> hex;
      // Read afresh at this moment, so that changes made to other fields since the posting was
      // decided are kept.
      std::string record = ReadAt(rt_, slot, position);
      const std::string bytes = BytesFromHex(hex);
      // The offset counts from 1: offset 10 with one byte replaces index 9. Bytes that would not
      // fit inside the record are not applied, and the record is written back as read.
      if (offset >= 1 && offset - 1 + bytes.size() <= record.size()) record.replace(offset - 1, bytes.size(), bytes);
      WriteAt(rt_, slot, position, record);
    } else if (kind == "key") {
      int slot = 0, number = 0;
      std::string sign, hex;
      std::int32_t position = 0;
      in >> slot >> sign >> number >> hex >> position;
      const std::string key = BytesFromHex(hex);
      if (sign == "+") {
        // Number 3 gives two empty keys and then the real one. The number must be at least 1,
        // since keys.back() needs an element.
        std::vector<std::string> keys(static_cast<std::size_t>(number));  // only key `number` given
        keys.back() = key;
        payables::AddKeys(rt_, slot, keys, position);
      } else {
        payables::RemoveKeyIfPresent(rt_, slot, static_cast<std::int16_t>(number), key, position);
      }
    } else if (kind == "drop") {
      // The comparison covers the whole record, so an earlier step that rewrites this line must
      // leave exactly the bytes given to DeleteLine, or the line stays.
      std::int32_t position = 0;
      std::string hex;
      in >> position >> hex;
      // Only the line itself: a slot already freed, or taken since by a
      // record of another program, stays as it is.
      if (ReadAt(rt_, files_.lines, position) == BytesFromHex(hex)) {
        runtime::RecordDeleteAt(rt_, Select(rt_, files_.lines).SlotHandle, position);
        Check(rt_, files_.lines);
      }
    } else if (kind == "amount") {
      int slot = 0, group = 0;
      std::int32_t position = 0;
      std::size_t offset = 0;
      std::string type, before_hex, after_hex;
      in >> slot >> position >> offset >> group >> type >> before_hex >> after_hex;
      const double before = FromHex(before_hex), after = FromHex(after_hex);
      if (!Hold(rt_, slot, position, group, retry_,
                slot == files_.vendors ? "Vendor record" : "Inventory Item record")) {
        return;  // given up: the amount stays as it is
      }
      std::string record = ReadAt(rt_, slot, position);
      const runtime::RecordReader r(record);
      const bool single = type == "s";
      const double now = single ? r.Single(offset) : r.Double(offset);
      // The step was done before the stop; going on would count the difference a second time.
      if (now == after) return;
      // Unchanged since the posting was decided: the decided value; changed
      // by another terminal meanwhile: moved by the posting's difference.
      const double moved = now + (after - before);
      // From 100 to 150 with 120 found gives 170. From 100 to 20 with 50 found gives -30, which
      // type "b" keeps and the other types hold at 0.
      const double value = now == before ? after : type == "b" ? moved : std::max(0.0, moved);
      runtime::RecordWriter w(record);
      if (single) {
        w.Single(offset, static_cast<float>(value));
      } else {
        w.Double(offset, value);
      }
      WriteAt(rt_, slot, position, w.Done());
    }
  }

  // References, not copies: the state, the files and `retry` must outlive the Runner, which lasts
  // for one call of Post or FinishPosting.
  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  const PostingFiles& files_;
  payables::JournalFile file_;
  const LockRetry& retry_;
};

}  // namespace

// The bytes go in as hex because blanks or line breaks in a record would break up the words of the
// step.
void Posting::AddLine(std::int32_t at, const std::string& record) {
  steps.push_back("line " + std::to_string(at) + " " + BytesHex(record));
}

void Posting::Put(int slot, std::int32_t position, const std::string& record) {
  steps.push_back("put " + std::to_string(slot) + " " + std::to_string(position) + " " + BytesHex(record));
}

void Posting::Key(int slot, bool add, int key_number, const std::string& key, std::int32_t position) {
  steps.push_back("key " + std::to_string(slot) + (add ? " + " : " - ") + std::to_string(key_number) + " " +
                  BytesHex(key) + " " + std::to_string(position));
}

void Posting::DeleteLine(std::int32_t position, const std::string& record) {
  steps.push_back("drop " + std::to_string(position) + " " + BytesHex(record));
}

void Posting::Amount(int slot, std::int32_t position, std::size_t offset, int group, double before, double after) {
  // No step for an unchanged value, which also spares locking the record.
  if (before == after) return;
  steps.push_back("amount " + std::to_string(slot) + " " + std::to_string(position) + " " + std::to_string(offset) +
                  " " + std::to_string(group) + " d " + Hex(before) + " " + Hex(after));
}

// Widening a float to double is exact, so the comparisons made in Take still hold for singles.
void Posting::Quantity(int slot, std::int32_t position, std::size_t offset, int group, float before, float after) {
  if (before == after) return;
  steps.push_back("amount " + std::to_string(slot) + " " + std::to_string(position) + " " + std::to_string(offset) +
                  " " + std::to_string(group) + " s " + Hex(before) + " " + Hex(after));
}

void Posting::Balance(int slot, std::int32_t position, std::size_t offset, int group, double before, double after) {
  if (before == after) return;
  steps.push_back("amount " + std::to_string(slot) + " " + std::to_string(position) + " " + std::to_string(offset) +
                  " " + std::to_string(group) + " b " + Hex(before) + " " + Hex(after));
}

void Posting::Patch(int slot, std::int32_t position, std::size_t offset, const std::string& bytes) {
  steps.push_back("patch " + std::to_string(slot) + " " + std::to_string(position) + " " + std::to_string(offset) + " " +
                  BytesHex(bytes));
}

void Posting::Add(int slot, std::int32_t at, const std::string& record, const std::vector<std::string>& keys) {
  std::string step = "out " + std::to_string(slot) + " " + std::to_string(at) + " " + BytesHex(record);
  for (const std::string& key : keys) step += " " + (key.empty() ? std::string("-") : BytesHex(key));
  steps.push_back(step);
}

// Takes the order's locks as already held and leaves them held for the caller. The first Save
// comes before any step, so a stop before it has posted nothing.
void Post(POState& po, Posting posting, const NextLines& next, const LockRetry& retry, const PostingFiles& files) {
  Runner runner(po, retry, files);
  posting.done = 0;
  runner.File().Save(Text(posting));
  runner.Run(std::move(posting), next);
}

bool FinishPosting(POState& po, const NextLines& next, const LockRetry& retry, const PostingFiles& files) {
  Runner runner(po, retry, files);
  if (!runner.File().Exists()) return false;
  const std::optional<std::string> text = runner.File().Load();
  Posting p;
  if (!text) {
    // Stopped while the journal was being made: nothing was posted.
    runner.File().Drop();
    return false;
  }
  // Unlike a journal without text, one that cannot be read is not dropped here, as some of its
  // steps may already be in the files.
  if (!Parse(*text, p)) runner.File().Fail(57);
  runtime::RunTimeShareBlock& rt = po.rt;
  // A posting without an order (an automatic invoice) holds none.
  if (p.order_at != 0) Hold(rt, files.headers, p.order_at, files.order_lock, retry, "Purchase Order record");
  runner.Run(std::move(p), next);
  // The locks taken by Hold, here and in the amount steps, are kept until the whole list is done.
  for (int group : files.release_groups) runtime::ReleaseLockGroup(rt, group);
  return true;
}

}  // namespace purchasing
