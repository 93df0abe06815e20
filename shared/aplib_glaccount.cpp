/*
 * Finds, lists and checks general ledger accounts in the chart held in file slot 1, and lengthens
 * typed account numbers. One test on the kind characters of a key decides what is postable, and
 * both the pick list and the existence check rely on it. SelectGLAccount and GLAccountExists
 * borrow the shared FileSlot and put it back through a guard object. Without the ledger interface
 * both return at once and leave the run-time state alone.
 */
#include "shared/aplib_glaccount.h"

#include <algorithm>

#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/aplib_picklist.h"

namespace shared {
namespace {

constexpr std::string_view kPostableKind = "2 ";

// A full key is 6 account characters and 2 of kind, as in " 123452 " for account 12345. The size
// test comes first because comparing from position 6 of a shorter key could throw.
bool Postable(const std::string& key) { return key.size() >= 8 && key.compare(6, 2, kPostableKind) == 0; }

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// Pads on the right, unlike GLAccountKey, which aligns to the right.
std::string Fit6(std::string text) {
  text.resize(6, ' ');
  return text;
}

// Keeps the caller's current slot across a use of slot 1.
class SlotKeeper {
 public:
  // The destructor restores the slot on every way out of the caller, early returns and errors
  // included.
  explicit SlotKeeper(runtime::RunTimeShareBlock& rt) : rt_(rt), saved_(rt.Files.FileSlot) {}
  ~SlotKeeper() { rt_.Files.FileSlot = saved_; }
  SlotKeeper(const SlotKeeper&) = delete;
  SlotKeeper& operator=(const SlotKeeper&) = delete;

 private:
  runtime::RunTimeShareBlock& rt_;
  std::int16_t saved_;
};

}  // namespace

std::string GLAccountKey(std::int32_t account) {
  if (account == 0) return std::string(6, ' ');
  std::string text = runtime::NumberText(account);
  // The text is brought to at least 6 characters so that the subtraction below cannot go under
  // zero. 123 becomes "   123".
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text.substr(text.size() - 6);
}

std::string GLAccountList(runtime::RunTimeShareBlock& rt, const std::string& start_key, const std::string& spec,
                          int rows) {
  rt.Files.FileSlot = kGLAccountSlot;
  KeyedPickRequest request;
  request.spec = spec;
  request.start_key = start_key;
  // As an unsigned byte this sorts after the blanks and digits that account keys are made of.
  request.bound = std::string(1, '\xFF');
  request.key_part_start = 1;
  request.key_part_length = 6;
  request.text_start = 7;
  request.text_length = 25;
  request.rows = rows;
  request.listed = Postable;
  std::int16_t result = 0;
  const std::string chosen = KeyedPickList(rt, request, result);
  return chosen.substr(0, 6);
}

std::int32_t SelectGLAccount(runtime::RunTimeShareBlock& rt, const GLSettings& gl, int top, int left,
                             std::int32_t account) {
  if (!gl.interfaced) return account;
  // With top 5 the window ends at 17 and has 12 rows. With top 10 it is held at 18 and has 8.
  const int bottom = std::min(top + 12, 18);
  const int rows = std::max(bottom - top, 1);
  const std::string spec = "04Y00031" + TwoDigits(top) + TwoDigits(left) + TwoDigits(bottom) + TwoDigits(left + 38) +
                           "01" + TwoDigits(rows) + "< Select G/L Account >";
  std::string start;
  if (account == 0) {
    start = std::string(6, ' ');
  } else if (gl.account_length == '5') {
    // A 5-digit account keeps its leading blank here, as in the chart's keys. A partial 123 gives
    // " 123  ", which sorts just before " 12300". The other branch drops that blank so that six
    // digits fill the key.
    start = Fit6(runtime::NumberText(account));
  } else {
    start = Fit6(runtime::NumberText(account).substr(1));
  }
  SlotKeeper keep(rt);
  // The page holds as many accounts as the window has rows, so that it
  // never reaches past the bottom row.
  const std::string chosen = GLAccountList(rt, start, spec, rows);
  // Must be tested before the conversion, because a list that was left gives an empty key and not
  // an account.
  if (rt.InputKeyCode == 2) return account;
  return static_cast<std::int32_t>(runtime::NumberValue(chosen));
}

std::int16_t GLAccountExists(runtime::RunTimeShareBlock& rt, const GLSettings& gl, std::int32_t account) {
  if (!gl.interfaced) return -1;
  SlotKeeper keep(rt);
  rt.Files.FileSlot = kGLAccountSlot;
  runtime::FileSlotEntry& slot = rt.Files.slots[kGLAccountSlot];
  // Kept apart from SlotKey, which the loop compares again after each operation. Only the 6
  // account characters are set, so any kind can match.
  const std::string key = GLAccountKey(account);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // The account may be listed under several kinds; it is valid when one of
  // them is postable. Any failure of the chart (empty, unreadable) leaves it
  // invalid.
  std::int16_t found = 0;
  // For account 12345 the keys " 123451 " and " 123452 " share the prefix: the first is passed
  // over, the second gives -1. The loop ends at another account or at any other status.
  while ((rt.StatusWord == 0 || rt.StatusWord == 101 || rt.StatusWord == 105) &&
         slot.SlotKey.compare(0, key.size(), key) == 0) {
    if (Postable(slot.SlotKey)) {
      found = -1;
      break;
    }
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  // Clears whatever status ended the search, so that the caller sees only the returned answer.
  rt.StatusWord = 0;
  return found;
}

std::int32_t ConvertGLAccount(const GLSettings& gl, std::int32_t& account) {
  const std::int32_t v = account;
  std::int32_t low_main = 0;
  std::int32_t low_full = 0;
  if (gl.account_length == '5') {
    low_main = 100;
    low_full = 10000;
  } else if (gl.account_length == '6') {
    low_main = 1000;
    low_full = 100000;
  } else {
    return v;
  }
  // With option '5', 123 becomes 12300, while 1234 lies between the two ranges and gives -1 with
  // `account` unchanged.
  if (v >= low_main && v < low_main * 10) {
    account = v * 100;
    return account;
  }
  if (v >= low_full && v < low_full * 10) return v;
  return -1;
}

}  // namespace shared
