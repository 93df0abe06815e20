/*
 * Builds, throws and records run-time errors. RaiseError throws an ErrorTrap whose message is
 * composed once from the number, its short name and the detail; a catching driver loop then copies
 * number and detail into the share block with EnterErrorTrap and clears them again with
 * ErrorTrapCleanup. StatusWord is set along the way and outlives the cleanup.
 */
#include "runtime/error_trap.h"

#include <array>
#include <utility>

#include "runtime/share_block.h"

namespace runtime {

namespace {

struct ErrorName {
  std::int16_t number;
  std::string_view text;
};

constexpr std::array<ErrorName, 14> kErrorNames{{
    {error::kSyntaxError, "Syntax error"},
    {error::kOutOfData, "Out of DATA"},
    {error::kIllegalFunctionCall, "Illegal function call"},
    {error::kOverflow, "Overflow"},
    {error::kSubscriptOutOfRange, "Subscript out of range"},
    {error::kDivisionByZero, "Division by zero"},
    {error::kTypeMismatch, "Type mismatch"},
    {error::kBadFileName, "Bad file name or number"},
    {error::kFileNotFound, "File not found"},
    {error::kDeviceIoError, "Device I/O error"},
    {error::kDiskFull, "Disk full"},
    {error::kInputPastEnd, "Input past end of file"},
    {error::kPermissionDenied, "Permission denied"},
    {error::kPathNotFound, "Path not found"},
}};

std::string WhatText(std::int16_t number, const std::string& detail) {
  std::string text = "run-time error " + std::to_string(number) + " (" + std::string(ErrorNumberText(number)) + ")";
  if (!detail.empty()) text += ": " + detail;
  return text;
}

}  // namespace

std::string_view ErrorNumberText(std::int16_t number) {
  for (const ErrorName& e : kErrorNames) {
    if (e.number == number) return e.text;
  }
  return "Unprintable error";
}

// The base class is initialised first, so the message is built from the detail before it is moved
// into its member.
ErrorTrap::ErrorTrap(std::int16_t number, std::string detail)
    : std::runtime_error(WhatText(number, detail)), number_(number), detail_(std::move(detail)) {}

void RaiseError(std::int16_t number, std::string detail) { throw ErrorTrap(number, std::move(detail)); }

void CheckSubscript(long index, long low, long high) {
  // Both bounds are allowed: with 1 to 20, index 20 passes and 21 raises the error.
  if (index < low || index > high) {
    RaiseError(error::kSubscriptOutOfRange,
               "index " + std::to_string(index) + " outside " + std::to_string(low) + " to " + std::to_string(high));
  }
}

void EnterErrorTrap(RunTimeShareBlock& rt, const ErrorTrap& trap) {
  rt.StatusWord = trap.number();
  rt.error_trap.number = trap.number();
  rt.error_trap.detail = trap.detail();
}

// Replacing the whole state clears number and detail together, so neither can remain without the
// other.
void ErrorTrapCleanup(RunTimeShareBlock& rt, std::int16_t /*flag*/) { rt.error_trap = ErrorTrapState{}; }

void ErrorTrapReset(RunTimeShareBlock& /*rt*/) {}

std::string UntrappedErrorText(const ErrorTrap& trap) {
  std::string text = WhatText(trap.number(), trap.detail());
  // Only the first letter differs from the exception's own message.
  text[0] = 'R';
  return text;
}

}  // namespace runtime
