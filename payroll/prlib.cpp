/*
 * Shared routines of the payroll programs: packing money into four bytes, decimal rounding,
 * reading and writing records, and paging reports. Amounts are rounded from their decimal text
 * rather than by binary arithmetic, so a half cent is decided by the digits a user would see. The
 * file routines work through the run-time block: FileSlot selects the current file and StatusWord
 * holds the result of the last operation, with PrFileErrorReport turning a nonzero one into a
 * message and a program switch. The report routines pass a line counter between them, in which 1
 * stands for a page not yet begun.
 */
#include "payroll/prlib.h"

#include <charconv>
#include <cmath>

#include "payroll/prcommon.h"
#include "runtime/error_trap.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/printer_table.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib_report.h"

namespace payroll {

namespace {

// Added before storing, so that signed cents become an unsigned 32-bit number: 0 is stored as
// 2147483648 and -1 as 2147483647.
constexpr std::int64_t kBias = 2147483648LL;  // 2^31
constexpr std::size_t kTaxRecordSlot = slot::kTaxes;
// The sizes of the four shared tables, in entries of 2 bytes.
constexpr std::array<std::size_t, 4> kSharedTableSizes = {89, 82, 78, 30};

// The page length of printer `number` in the run-time's printer table.
int PrinterPageLength(const runtime::RunTimeShareBlock& rt, int number) {
  return runtime::EntryPageLength(runtime::PrinterEntryFor(rt.report.table, number));
}

}  // namespace

// ---- Packed amounts ------------------------------------------------------------------

std::optional<std::int64_t> CentsOf(double amount) {
  // An infinity or NaN has no cents; PrPackAmount turns the empty result into an overflow error.
  if (!std::isfinite(amount)) return std::nullopt;
  // Far outside any packed amount: no digits need reading.
  if (std::fabs(amount) > 1e15) return amount > 0 ? kHighestPackedCents + 1 : kLowestPackedCents - 1;
  char text[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double.
  // 1.005 is held slightly below its value, yet its text is "1.005" and it rounds to 101 cents;
  // multiplying by 100 would give 100.49999 and lose the cent.
  const auto done = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed);
  if (done.ec != std::errc()) return std::nullopt;
  const std::string_view s(text, static_cast<std::size_t>(done.ptr - text));
  const bool negative = !s.empty() && s.front() == '-';
  const std::string_view digits = negative ? s.substr(1) : s;
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
  std::int64_t cents = 0;
  for (char c : whole) cents = cents * 10 + (c - '0');
  // Missing decimals count as zero: "12.5" gives 1250 and "7" gives 700.
  for (std::size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // Half up: the third decimal decides, towards the larger value.
  const bool third_five_or_more = fraction.size() > 2 && fraction[2] >= '5';
  // Matters only for negative amounts: -1.005 has nothing after the 5 and becomes -100, while
  // -1.0051 and -1.006 become -101. Positive 1.005 becomes 101.
  const bool beyond_half = third_five_or_more && (fraction[2] > '5' || fraction.find_first_not_of('0', 3) != std::string_view::npos);
  if (!negative) return cents + (third_five_or_more ? 1 : 0);
  // -x.yy5 rounds up to -x.yy; anything beyond the half goes down.
  return -(cents + (beyond_half ? 1 : 0));
}

std::optional<std::string> PackCents(std::int64_t cents) {
  // The range is tested before the cast below, which would otherwise wrap a large amount into a
  // wrong but valid-looking one.
  if (cents < kLowestPackedCents || cents > kHighestPackedCents) return std::nullopt;
  const auto stored = static_cast<std::uint32_t>(cents + kBias);
  return runtime::MKL(static_cast<std::int32_t>(stored));
}

std::int64_t PrUnpackCents(std::string_view packed) {
  // The cast to unsigned must come before widening. A stored zero comes out of CVL as -2147483648,
  // and subtracting the bias from that would give -4294967296 instead of 0.
  const auto stored = static_cast<std::uint32_t>(runtime::CVL(packed));
  return static_cast<std::int64_t>(stored) - kBias;
}

double PrUnpackAmount(std::string_view packed) { return static_cast<double>(PrUnpackCents(packed)) / 100.0; }

std::string PrPackAmount(double amount) {
  // An amount with no cents value and one outside the packed range end in the same error.
  const std::optional<std::int64_t> cents = CentsOf(amount);
  const std::optional<std::string> packed = cents ? PackCents(*cents) : std::nullopt;
  if (!packed) {
    runtime::RaiseError(runtime::error::kOverflow,
                        "the amount " + runtime::NumberText(amount) + " is outside what a payroll amount holds");
  }
  // Relies on RaiseError not returning, since packed is empty in that case.
  return *packed;
}

// ---- Rounding ------------------------------------------------------------------------

double PrRound(double value, int decimals) {
  // Values that cannot be rounded here come back unchanged: infinities, NaN, magnitudes from 1e15
  // and decimals outside 0 to 9.
  if (!std::isfinite(value) || decimals < 0 || decimals > 9 || std::fabs(value) >= 1e15) return value;
  char text[64];
  // The text is that of the magnitude and the sign is put back at the end, so halves go away from
  // zero. PrRound(-2.345, 2) gives -2.35, whereas CentsOf(-2.345) gives -234 cents; the two are
  // not interchangeable for negative amounts.
  const auto done = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
  if (done.ec != std::errc()) return value;
  const std::string_view s(text, static_cast<std::size_t>(done.ptr - text));
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
  std::int64_t scaled = 0;
  for (char c : whole) scaled = scaled * 10 + (c - '0');
  for (std::size_t i = 0; i < static_cast<std::size_t>(decimals); ++i) {
    scaled = scaled * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  const std::size_t next = static_cast<std::size_t>(decimals);
  // The first dropped digit decides alone, as later digits cannot change a half-up result.
  if (next < fraction.size() && fraction[next] >= '5') ++scaled;
  double p = 1;
  for (int i = 0; i < decimals; ++i) p *= 10;
  const double rounded = static_cast<double>(scaled) / p;
  return value < 0 ? -rounded : rounded;
}

// ---- Records by position ----------------------------------------------------------------

namespace {

std::int32_t CurrentHandle(PRState& pr) {
  const int current = pr.rt.Files.FileSlot;
  // Slots are numbered from 1. With no valid current slot the handle is 0.
  if (current < 1 || current > runtime::kFileSlotCount) return 0;
  return pr.rt.Files.slots[static_cast<std::size_t>(current)].SlotHandle;
}

std::int32_t ControlRecordPosition(PRState& pr, std::int32_t handle) {
  const std::int32_t length = runtime::RecordLengthQuery(pr.rt, handle);
  // The smallest multiple of the record length that is at least 128: length 100 gives 227 / 100 *
  // 100 = 200, length 128 gives 128 and length 256 gives 256. A length of zero or less gives 0 and
  // avoids the division.
  return length > 0 ? (length + 127) / length * length : 0;
}

}  // namespace

// Reads from the file in the current slot, so the caller must select it first. A failure shows no
// message: the result is empty and StatusWord holds the reason.
std::string PrReadControlRecord(PRState& pr) {
  const std::int32_t handle = CurrentHandle(pr);
  std::string record;
  runtime::RecordReadAt(pr.rt, handle, ControlRecordPosition(pr, handle), runtime::RecordLengthQuery(pr.rt, handle),
                        record);
  if (pr.rt.StatusWord != 0) record.clear();
  return record;
}

std::int16_t PrWriteControlRecord(PRState& pr, const std::string& record) {
  const std::int32_t handle = CurrentHandle(pr);
  runtime::RecordWriteAt(pr.rt, handle, ControlRecordPosition(pr, handle), record);
  return pr.rt.StatusWord;
}

std::string PrReadTaxRecord(PRState& pr, std::int32_t n) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::string record;
  // Makes the tax file current and leaves it so; a caller working on another file must select that
  // one again. PrFileErrorReport also takes the file's name from this slot.
  rt.Files.FileSlot = static_cast<std::int16_t>(kTaxRecordSlot);
  runtime::RecordReadAt(rt, rt.Files.slots[kTaxRecordSlot].SlotHandle, n, static_cast<std::int32_t>(kTaxRecordLength),
                        record);
  PrFileErrorReport(pr);
  return record;
}

std::string PrFileErrorText(std::int16_t status, std::string_view file_name) {
  // Statuses above 100 are converted for display, and the message shows the original number
  // followed by the converted one.
  const std::int16_t shown = status > 100 ? runtime::StatusCodeConvert(status) : status;
  return "Error Number " + runtime::NumberText(std::int32_t{status}) + runtime::NumberText(std::int32_t{shown}) +
         " occured! file " + std::string(file_name);
}

void PrFileErrorReport(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  if (rt.StatusWord == 0) return;
  // Kept because showing the message may change StatusWord; it is put back before the program
  // switch.
  const std::int16_t status = rt.StatusWord;
  const int current = rt.Files.FileSlot;
  // Stands in for the name when the slot is out of range or has no file name.
  std::string file = "slot " + std::to_string(current);
  if (current >= 1 && current <= runtime::kFileSlotCount) {
    const runtime::FileSlotEntry& entry = rt.Files.slots[static_cast<std::size_t>(current)];
    if (!entry.SlotFileName.empty()) file = entry.SlotFileName;
  }
  ShowPRMessage(pr, PrFileErrorText(status, file));
  rt.StatusWord = status;
  rt.InputKeyCode = rt.KeyCodeTable[22];
  ProgramSwitchPR(pr);
}

// ---- Report pages --------------------------------------------------------------------------

std::int16_t PrNewPage(PRState& pr, std::int16_t& line) { return shared::ReportNewPage(pr.rt, line); }

std::int16_t PrPageHeading(PRState& pr, int width, std::int16_t& line, std::string_view second_title,
                           std::string_view title) {
  // The old page is ejected only if something has been printed on it, so a report's first heading
  // causes no blank page.
  if (line > 1) line = PrNewPage(pr, line);
  runtime::SetReportWidth(pr.rt, width);
  // Raised before printing, so a counter of 0 gives page 1.
  ++pr.PageCounter;
  runtime::PrintHeadingLines(pr.rt, width, title, second_title, pr.PageCounter, -1);
  // The next free line under the heading. The caller has to store it in its own counter, as
  // StartPage in the FUTA report does.
  return 5;
}

std::int16_t PrReportEnd(PRState& pr, std::int16_t& line, std::string_view title) {
  shared::PrintReportEnd(pr.rt, line, title);
  // The value of a page not yet begun, ready for a following report.
  return 1;
}

std::int16_t PrReportBreak(PRState& pr, std::int16_t& line) { return shared::CloseReport(pr.rt, line); }

std::int16_t PrReportScreenStart(PRState& pr, std::int16_t& flag) {
  flag = 0;
  if (pr.rt.PrintDestination == "S") runtime::ReportScreenView(pr.rt);
  return 0;
}

std::int16_t PrPageFull(PRState& pr, int lines_needed, std::int16_t& line) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  bool full = false;
  if (rt.PrintDestination == "S") {
    // On the screen only the fixed page length counts; lines_needed is ignored.
    full = line >= runtime::kScreenPageLength;
  } else {
    // A report on disk pages as printer 1 does.
    const int printer = rt.PrintDestination == "D" ? 1 : static_cast<int>(runtime::NumberValue(rt.PrintDestination));
    full = PrinterPageLength(rt, printer) - lines_needed <= line;
  }
  if (!full) return 0;
  runtime::PageEject(rt, line);
  return -1;
}

// ---- Files -----------------------------------------------------------------------------------

void PrCreateEmptyFile(PRState& pr, std::string_view name, std::int16_t& status) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  status = 0;
  // Looks for the lowest file number not in use, so files the caller has open are left alone.
  int number = 1;
  while (number < 255 && runtime::NumberedFile(rt, number) != nullptr) ++number;
  runtime::OpenNumberedFile(rt, number, name, 'O');
  status = rt.StatusWord;
  // A failed open leaves nothing to close, and its status is the one reported.
  if (status != 0) return;
  const int opened[] = {number};
  runtime::CloseFileList(rt, opened);
  // A failure while closing is reported too.
  status = rt.StatusWord;
}

void PrDeleteIfExists(PRState& pr, std::string_view name) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  rt.FieldText = std::string(name);
  runtime::FileExistsShared(rt);
  // Here a nonzero StatusWord means that the file exists, not that an operation failed.
  if (rt.StatusWord != 0) runtime::KillFile(rt, name);
}

void PrResetTables(PRState& pr) {
  // Each table is set to its full size and filled with zeros, whatever its size was before.
  // kSharedTableSizes needs an entry for every table in SharedTables.
  for (std::size_t t = 0; t < pr.SharedTables.size(); ++t) {
    pr.SharedTables[t].assign(kSharedTableSizes[t], 0);
  }
}

}  // namespace payroll
