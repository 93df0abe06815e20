// Error traps of the run-time: a run-time error is a C++ exception.
//
// The programs were written for a language whose run-time errors jump to the
// module's error trap, which stores the error number in the status word,
// clears the error state and resumes in the module's program-selection menu.
// Here a run-time error (a language fault, a refused service, the shared
// error report) throws ErrorTrap carrying the error number. Each program's
// driver loop catches it and does what the trap did:
//
//   catch (const runtime::ErrorTrap& trap) {
//     runtime::EnterErrorTrap(rt, trap);     // StatusWord := the error number
//     runtime::ErrorTrapCleanup(rt, -1);
//     runtime::ErrorTrapReset(rt);
//     ProgramSwitchAP();                     // the module's menu
//   }
//
// The error numbers are the language's own (table below), so that a status
// word shown in a message reads as it always did ("Error Number 53 ...").
// An error that no trap catches ends the program (see UntrappedErrorText).

#ifndef HTA_RUNTIME_ERROR_TRAP_H_
#define HTA_RUNTIME_ERROR_TRAP_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;

// The run-time error numbers the programs and the run-time raise.
namespace error {
inline constexpr std::int16_t kSyntaxError = 2;          // a constant-table item that is not a number
inline constexpr std::int16_t kOutOfData = 4;            // a constant table read past its end
inline constexpr std::int16_t kIllegalFunctionCall = 5;  // an argument outside what a routine accepts
inline constexpr std::int16_t kOverflow = 6;             // a value too large for its integer type
inline constexpr std::int16_t kSubscriptOutOfRange = 9;
inline constexpr std::int16_t kDivisionByZero = 11;
inline constexpr std::int16_t kTypeMismatch = 13;  // a text where a number belongs, or back
inline constexpr std::int16_t kBadFileName = 52;
inline constexpr std::int16_t kFileNotFound = 53;
inline constexpr std::int16_t kDeviceIoError = 57;
inline constexpr std::int16_t kDiskFull = 61;
inline constexpr std::int16_t kInputPastEnd = 62;
inline constexpr std::int16_t kPermissionDenied = 70;  // a file another program holds
inline constexpr std::int16_t kPathNotFound = 76;
}  // namespace error

// The short text of an error number ("Overflow", "File not found"), or
// "Unprintable error" for a number without one.
std::string_view ErrorNumberText(std::int16_t number);

// A run-time error on its way to the trap. `detail` says what failed, for the
// untrapped-error report; the trap itself uses only the number.
class ErrorTrap : public std::runtime_error {
 public:
  explicit ErrorTrap(std::int16_t number, std::string detail = {});

  std::int16_t number() const { return number_; }
  const std::string& detail() const { return detail_; }

 private:
  std::int16_t number_;
  std::string detail_;
};

// Raises run-time error `number`.
[[noreturn]] void RaiseError(std::int16_t number, std::string detail = {});

// Raises kSubscriptOutOfRange unless low <= index <= high.
void CheckSubscript(long index, long low, long high);

// What the run-time remembers of the error being handled.
struct ErrorTrapState {
  std::int16_t number = 0;  // the error being handled; 0 when none
  std::string detail;
};

// The first step of every trap: stores the error number in StatusWord and
// remembers the error as the one being handled.
void EnterErrorTrap(RunTimeShareBlock& rt, const ErrorTrap& trap);

// Clears the error state, so that the trap may resume elsewhere: no error is
// being handled afterwards. The traps pass -1, the program-selection menus 0
// (clearing whatever a trap left); the effect is the same. StatusWord keeps
// the number the trap stored.
void ErrorTrapCleanup(RunTimeShareBlock& rt, std::int16_t flag);

// Makes the trap ready for the next error. The catch in each driver loop is
// always in place, so there is nothing to re-arm; the call is kept so that
// the traps read as the programs' own traps did.
void ErrorTrapReset(RunTimeShareBlock& rt);

// The text a program shows (on the standard error stream, after restoring the
// terminal) when an error reaches its main() with no trap around it:
// "Run-time error 53 (File not found): <detail>".
std::string UntrappedErrorText(const ErrorTrap& trap);

}  // namespace runtime

#endif  // HTA_RUNTIME_ERROR_TRAP_H_
