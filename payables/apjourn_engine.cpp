// APJOURN's transfer engine: the one pass over the G/L transfer file that
// lists, consolidates and copies the entries.

#include <algorithm>

#include "payables/ap_records.h"
#include "payables/apjourn.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"
#include "shared/aplib_writers.h"

namespace payables {

namespace {

constexpr int kTransferSlot = shared::kGLTransferSlot;
constexpr std::string_view kTitle = "List G/L Transfers";
// The fields are 7, 2, 9, 8 and 25 wide with a blank between, 55 characters in all; the dashed
// line in Heading and the amount columns depend on these widths.
constexpr std::string_view kDetailMask = "####### \\\\ \\       \\ \\      \\ \\                       \\";
constexpr std::string_view kAmountMask = " ########.##";
constexpr std::string_view kTotalsMask = "########.## ########.##";
// Tested only before an entry's line, so a page can run past it: an entry begun at count 55 and
// its account's three closing lines bring the count to 59.
constexpr int kLinesPerPage = 55;

struct Totals {
  double count = 0;
  double net = 0;
  double debit = 0;
  double credit = 0;
};

void Add(Totals& t, double amount, double debit, double credit) {
  t.count += 1;
  t.net += amount;
  t.debit += debit;
  t.credit += credit;
}

std::int32_t AccountNumber(std::string_view account) {
  return runtime::Clng(runtime::NumberValue(account));
}

// State of one pass: account collects the current account's entries until FinishAccount clears it,
// run collects the whole pass up to RunTotal.
struct Engine {
  APState& ap;
  JournalState& st;
  int output;
  bool print;
  bool consolidate;
  Totals account;
  Totals run;

  runtime::RunTimeShareBlock& rt() { return ap.rt; }

  void Line(std::string_view text) {
    runtime::ReportPrintLine(rt(), text);
    st.line = static_cast<std::int16_t>(st.line + 1);
  }

  void Heading() {
    // The report's date is the entry date, whatever reopening the files made
    // of the heading state since it was typed.
    runtime::SetReportHeadingDate(rt(), runtime::DateToText(st.entry_date));
    if (st.page > 0) st.page = static_cast<std::int16_t>(st.page + 1);
    shared::PrintPageHeading(rt(), 80, st.line, st.page, kTitle);
    runtime::ReportPrintLine(rt(), "");
    runtime::ReportPrintLine(rt(), "ACCOUNT SC REFERENCE   DATE          DESCRIPTION           DEBIT       CREDIT");
    runtime::ReportPrintLine(rt(), "------- -- --------- -------- ------------------------- ----------- -----------");
    st.line = 5 + 3;
  }

  // Splits the signed amount into columns: -490.00 becomes a credit of 490.00, and zero counts as
  // a credit. The totals are kept even when nothing is printed, because FinishAccount writes
  // account.net in a consolidation.
  void Detail(const TransferEntry& e) {
    double debit = 0;
    double credit = 0;
    if (e.amount > 0) {
      debit = e.amount;
    } else {
      credit = -e.amount;
    }
    if (print) {
      std::string text = runtime::FormatUsing(kDetailMask, {AccountNumber(e.account), e.source, e.reference,
                                                            runtime::DateToText(e.date), e.description});
      if (e.amount > 0) {
        text += runtime::FormatUsing(kAmountMask, {debit});
      } else {
        text += std::string(12, ' ') + runtime::FormatUsing(kAmountMask, {credit});
      }
      Line(text);
    }
    Add(account, e.amount, debit, credit);
    Add(run, e.amount, debit, credit);
  }

  // Closes one account's group: when consolidating, entries of 100.00 and -30.00 become one record
  // of 70.00, and a group that nets to zero is written as well.
  void FinishAccount(const std::string& current) {
    if (consolidate && output != 0) {
      // The six account characters as read replace those made from the number, so the record
      // agrees with the key it is added under.
      const std::string record =
          shared::GLTransferRecord(AccountNumber(current), "", st.entry_date, "", account.net).replace(0, 6, current);
      runtime::FileSlotEntry& out = Select(rt(), output);
      out.SlotKeyNumber = 1;
      out.SlotKey = current;
      out.SlotRecord = record;
      runtime::RecordAdd(rt());
      if (rt().StatusWord != 0) shared::ErrorReport(rt());
      Select(rt(), kTransferSlot);
    }
    if (print) {
      if (account.count > 1) {
        Line(std::string(56, ' ') + std::string(11, '-') + " " + std::string(11, '-'));
        Line("Account " + runtime::FormatUsing("#######", {AccountNumber(current)}) + " Total:" +
             std::string(34, ' ') + runtime::FormatUsing(kTotalsMask, {account.debit, account.credit}));
      }
      Line(" ");
    }
    account = Totals{};
  }

  void RunTotal() {
    if (run.count > 1) {
      Line(std::string(56, ' ') + std::string(11, '=') + " " + std::string(11, '='));
      Line(std::string(46, ' ') + "Total:" + std::string(4, ' ') +
           runtime::FormatUsing(kTotalsMask, {run.debit, run.credit}));
    }
    Line(" ");
    run = Totals{};
  }

  // The entry copied to the output file, its description rewritten with the
  // vendor's name when the option asks for it.
  void Copy(std::string record) {
    if (st.vendor_names) {
      const TransferEntry e = CutTransfer(record);
      const std::string d = runtime::TrimRight(e.description);
      runtime::FileSlotEntry& transfer = rt().Files.slots[kTransferSlot];
      const std::string transfer_key = transfer.SlotKey;
      const std::int32_t transfer_pos = transfer.SlotRecordPos;
      // The first six characters of the description serve as the vendor's key: "ACME01 - Payments"
      // looks up ACME01. When no vendor is found, the record goes out with its description
      // unchanged.
      if (ReadByKey(rt(), shared::kVendorSlot, 1, Padded(d.substr(0, std::min<std::size_t>(6, d.size())), 6))) {
        const std::string& vendor = rt().Files.slots[shared::kVendorSlot].SlotRecord;
        std::string name = runtime::TrimRight(shared::GetField(ap.fields, 3, shared::vend::kName, vendor));
        if (name.empty()) name = shared::GetField(ap.fields, 3, shared::vend::kId, vendor);
        // The description starts at 17, after account 6, source 1, reference 8 and date 2. The
        // replacement must be exactly 25 long, or the amount behind it would shift.
        record.replace(17, 25, VendorNameDescription(name, d, st.suffixes));
      }
      // TransferEngine steps to the next entry from this slot, so its key and position are put
      // back as they were before the vendor lookup.
      transfer.SlotKey = transfer_key;
      transfer.SlotRecordPos = transfer_pos;
    }
    runtime::FileSlotEntry& out = Select(rt(), output);
    out.SlotKeyNumber = 1;
    out.SlotKey = record.substr(0, 6);
    out.SlotRecord = record;
    runtime::RecordAdd(rt());
    if (rt().StatusWord != 0) shared::ErrorReport(rt());
    Select(rt(), kTransferSlot);
  }
};

}  // namespace

void TransferEngine(APState& ap, JournalState& st, int output_slot, bool print, bool consolidate,
                    bool& interrupted, bool create) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  interrupted = false;
  st.page = 0;
  st.line = 0;
  st.highest_position = 0;
  Engine engine{ap, st, output_slot, print, consolidate, {}, {}};

  runtime::FileSlotEntry& transfer = Select(rt, kTransferSlot);
  transfer.SlotKeyNumber = 1;
  transfer.SlotKey.clear();
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  // Any status but 0 ends the run before an entry is read: interrupted stays false,
  // highest_position stays 0 and st.listed keeps its value.
  if (rt.StatusWord != 0) {
    if (rt.StatusWord > runtime::kNotExact) shared::ErrorReport(rt);
    ShowAPMessage(ap, "", "057");
    return;
  }
  std::string_view banner = "[KLM0901L]Processing...";
  if (print) {
    banner = output_slot == 0 ? "[KLM0901L]Report Printing..."
             : consolidate    ? "[KLM0901L]Consolidating and Printing G/L Transfers..."
                              : "[KLM0901L]Creating and Printing G/L Transfers...";
  }
  shared::ShowText(rt, 1, 1, banner);

  std::string current;
  while (rt.StatusWord < runtime::kStartOfIndex) {
    // The step at the loop's end leaves a status other than 0 when the account changed. The old
    // account is closed here, not right after the step, because RecordAdd in FinishAccount sets
    // StatusWord too, and the loop condition must see the step's status. The last account is
    // closed after the loop.
    if (rt.StatusWord != 0) engine.FinishAccount(current);
    Select(rt, kTransferSlot);
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) shared::ErrorReport(rt);
    const std::string record = transfer.SlotRecord;
    current = record.substr(0, 6);
    // Entries come in account order, not by position, so the last one read need not have the
    // highest.
    st.highest_position = std::max(st.highest_position, transfer.SlotRecordPos);
    if (print && (st.line > kLinesPerPage || st.page == 0)) engine.Heading();
    // A create is not offered the break-off, so a printed create goes on through all entries.
    // Breaking off a plain list leaves interrupted false.
    if (print && !create) {
      std::int16_t flag = 0;
      if (shared::CloseReport(rt, flag) != 0 || flag != 0) {
        st.page = 0;
        if (consolidate) interrupted = true;
        return;
      }
    }
    engine.Detail(CutTransfer(record));
    if (output_slot != 0 && !consolidate) engine.Copy(record);
    Select(rt, kTransferSlot);
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
    // 0 means another entry of the same account, kKeyChanged the first entry of the next; from
    // kStartOfIndex on the loop ends.
    if (rt.StatusWord != 0 && rt.StatusWord != runtime::kKeyChanged && rt.StatusWord < runtime::kStartOfIndex) {
      shared::ErrorReport(rt);
    }
  }
  engine.FinishAccount(current);
  if (print) {
    engine.RunTotal();
    shared::PrintReportEnd(rt, st.line, kTitle);
    st.listed = true;
  }
}

}  // namespace payables
