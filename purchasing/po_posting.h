// The postings of purchase-order entry (a line added, changed or deleted,
// an order saved, cancelled or closed) made safe against the program being
// stopped at any write and started again: nothing counted twice, nothing
// lost.
//
// A posting is decided whole before its first write, under the locks of
// the records it changes, as a list of steps: a line put into the slot the
// journal names for it, a record written as decided, a key entry added or
// removed, a line deleted, and an amount on order moved. The list goes into
// the terminal's PO entry journal (POENTtt.J + company beside the PO files,
// one page, rewritten whole by one write) with the count of steps done,
// which moves on after each step. A posting stopped part way is finished
// when PO entry next starts on that terminal: the step at the count is
// done again, where it was done already it changes nothing, and the steps
// after it follow.
//
// Amounts on order (a vendor's, an item's) are kept as the value before
// and after the step. Another terminal may change the same amount between
// a stop and the finish; the finish then moves the amount by the step's
// difference instead of setting it, so the other terminal's change counts
// too.
//
// A posting over an order's lines (cancel, close) names the lines still to
// be taken after its steps; each line's steps are decided from the line as
// it is then, just before they are written, so the journal stays one page
// whatever the order holds.
//
// A caller may assume: a file error during a posting goes to ErrorReport
// (shared/aplib.h), which does not return, and leaves the journal for the
// finish.

#ifndef HTA_PURCHASING_PO_POSTING_H_
#define HTA_PURCHASING_PO_POSTING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "purchasing/po_entry_files.h"

namespace purchasing {

struct POState;

// Where a posting's files lie in the task's file set and what its journal
// is called: PO entry's by default. The A/P invoice entry of PODUTY2 posts
// orders with the same steps over its own slots and journal.
struct PostingFiles {
  std::string journal = "POENT";  // + terminal id + ".J" + company, beside the PO files
  int headers = po_slot::kHeaders;
  int lines = po_slot::kLines;
  int vendors = po_slot::kVendors;
  int order_lock = po_lock::kOrder;
  std::vector<int> release_groups = {po_lock::kOrder, po_lock::kVendor, po_lock::kItem};
};

struct Posting {
  std::int32_t order_at = 0;       // the order's header
  std::vector<std::string> steps;  // words of each step
  std::size_t done = 0;            // steps done
  std::string then;                // the lines still to be taken ("" none)

  // A new line at the end of the line file (`at`: the slot the journal names
  // for it) with its three key entries.
  void AddLine(std::int32_t at, const std::string& record);
  // `record` written over the record at `position` of `slot`.
  void Put(int slot, std::int32_t position, const std::string& record);
  // A key entry added (`add`) or removed.
  void Key(int slot, bool add, int key_number, const std::string& key, std::int32_t position);
  // The line at `position` (holding `record`) deleted; its key entries are
  // removed by Key steps before it.
  void DeleteLine(std::int32_t position, const std::string& record);
  // The double at `offset` (1-based) of the record at `position` of `slot`
  // moved from `before` to `after`, under lock group `group`.
  void Amount(int slot, std::int32_t position, std::size_t offset, int group, double before, double after);
  // The same for a single (an item's quantity on order).
  void Quantity(int slot, std::int32_t position, std::size_t offset, int group, float before, float after);
  // The same for an amount that may be below 0 (a vendor's balance): moved
  // by the difference, never held at 0, when another terminal changed it.
  void Balance(int slot, std::int32_t position, std::size_t offset, int group, double before, double after);
  // `bytes` written over the record at `position` of `slot` from its
  // character `offset` (1-based), the rest of the record as it is then.
  void Patch(int slot, std::int32_t position, std::size_t offset, const std::string& bytes);
  // A new record appended to `slot` in the slot `at` the journal names for
  // it, then its entries (keys[k] under key k + 1, empty ones left out).
  void Add(int slot, std::int32_t at, const std::string& record, const std::vector<std::string>& keys);
};

// Decides the steps of the next line of `then` (a Posting's `then`):
// returns them with the lines after it as the new `then`.
using NextLines = std::function<Posting(POState& po, std::int32_t order_at, const std::string& then)>;

// Writes the journal, takes the steps in turn, then the lines `then` names
// through `next`, and removes the journal. `retry` is asked while another
// program holds a record a step needs (at the finish, whose locks are gone).
void Post(POState& po, Posting posting, const NextLines& next, const LockRetry& retry,
          const PostingFiles& files = {});

// Finishes a posting this terminal's PO entry left stopped, if any: the
// order locked again (asking `retry` while another terminal holds it) and
// the rest of the steps taken. False: there was none.
bool FinishPosting(POState& po, const NextLines& next, const LockRetry& retry, const PostingFiles& files = {});

}  // namespace purchasing

#endif  // HTA_PURCHASING_PO_POSTING_H_
