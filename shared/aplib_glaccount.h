// G/L account selection and checks for accounts payable entries when the
// general ledger is interfaced: a pick list of the postable accounts, the
// test that an account exists and may be posted to, and the normalisation
// of a typed account number to the company's account length.
//
// The G/L chart is file slot 1. Its key 1 is the account number (the right
// 6 characters of its decimal text, so a 5-digit account keeps a leading
// blank) followed by 2 characters of account kind; only kind "2 " accounts
// are postable. Record characters 7 to 31 hold the description.
//
// A caller may assume: an account is valid only when it is found in the
// chart as a postable account; an empty or unreadable chart makes every
// account invalid. Every routine leaves FileSlot as it found it.

#ifndef HTA_SHARED_APLIB_GLACCOUNT_H_
#define HTA_SHARED_APLIB_GLACCOUNT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

inline constexpr int kGLAccountSlot = 1;

// What start-up found out about the general ledger (company record and
// options record): whether it is interfaced, and the account length option
// ('5' or '6' digits).
struct GLSettings {
  bool interfaced = false;
  char account_length = '5';
};

// The chart's key text of an account: 6 blanks for 0, else the right 6
// characters of the account's decimal text (leading blank included).
std::string GLAccountKey(std::int32_t account);

// Lets the user pick a postable account from a list starting at `account`,
// in a window from row `top` (at most 12 rows, never below row 18) at
// column `left`. Returns the chosen account; when the list was left (or is
// empty) the account passed in, with LastKey 27 and InputKeyCode 2. Without
// the interface: the account unchanged, nothing shown.
std::int32_t SelectGLAccount(runtime::RunTimeShareBlock& rt, const GLSettings& gl, int top, int left,
                             std::int32_t account);

// The pick list of the postable accounts of slot 1 from `start_key`, with
// `spec` as its menu spec and `rows` lines a page: the chosen key's first 6
// characters, or empty when it was left (LastKey 27, InputKeyCode 2).
std::string GLAccountList(runtime::RunTimeShareBlock& rt, const std::string& start_key, const std::string& spec,
                          int rows = 12);

// -1 when the account is in the chart as a postable account (or the ledger
// is not interfaced), 0 otherwise: unknown, of another kind, or the chart
// is empty or cannot be read.
std::int16_t GLAccountExists(runtime::RunTimeShareBlock& rt, const GLSettings& gl, std::int32_t account);

// The typed account made to the account length: with option '5' 100-999
// becomes value * 100 and 10000-99999 stays; with '6' 1000-9999 becomes
// value * 100 and 100000-999999 stays; other values are -1 (invalid). Any
// other option leaves the value. A multiplied value is also written back to
// `account`.
std::int32_t ConvertGLAccount(const GLSettings& gl, std::int32_t& account);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_GLACCOUNT_H_
