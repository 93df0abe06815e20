/*
 * Enters payables invoices, against purchase orders or straight for a vendor, and makes the
 * automatic invoices that have come due. InvoiceEntry fills one InvoiceValues from the screen, the
 * item rules check it and steer the cursor, and the accepted values become the steps of one
 * Posting, so that invoice, ledger transfers, vendor totals and order change through a journal.
 * Key codes and the last file status travel in the shared run-time block, so call order matters:
 * StatusWord is cleared after lookups that may miss, and the append lock is taken before an
 * end-of-file position is read.
 */
#include "purchasing/apentinv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "payables/appayinv_task.h"
#include "purchasing/apauto_due.h"
#include "platform/console/keys.h"
#include "purchasing/po_posting.h"
#include "purchasing/po_restart.h"
#include "purchasing/popost.h"
#include "purchasing/report_columns.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/key_bar.h"
#include "runtime/file_table.h"
#include "runtime/print_using.h"
#include "runtime/record_bytes.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_entry.h"
#include "shared/aplib_prompts.h"
#include "shared/aplib_report.h"
#include "shared/aplib_writers.h"
#include "shared/apscnlib.h"
#include "shared/restart_journal.h"

namespace purchasing {

using shared::FnRound2;

// ---- The rules of the invoice screen -------------------------------------------------

double InvoiceValues::Distributed() const {
  // The sum is left unrounded. Callers that compare it or take a remainder round to cents
  // themselves, so that binary fractions do not make a balanced distribution look unbalanced.
  double total = 0;
  for (double a : amounts) total += a;
  return total;
}

// Type "2" needs both a zero amount and a negative discount: 0.00 with -25.00 gives "2", while
// 100.00 with 2.00 gives "1". The type is part of the invoice's keys, so the same vendor and
// number under another type make a different key.
std::string InvoiceType(double amount, double discount) {
  return FnRound2(amount) == 0 && FnRound2(discount) < 0 ? "2" : "1";
}

// Short check numbers get a prefix, long ones stand alone: 1234 becomes "Ck 1234" and 123456 stays
// "123456". With at most five digits behind the prefix, the result keeps to the eight characters
// of the number field.
std::string PrepaidReference(double check) {
  const std::string text = runtime::TrimBlanks(runtime::FormatUsing("########", {check}));
  return text.size() < 6 ? "Ck " + text : text;
}

namespace {

// Three values count as no date here. The date rules ask this before they compare, since an empty
// value would otherwise be ordered like a real day number.
bool EmptyDate(std::int16_t d) { return d == 0 || d == kEmptyAPDate || d == kNoDate; }
// Works on the size of the amount, so a credit of -5.00 passes as well, while a leftover fraction
// of a cent counts as nothing.
bool AtLeastACent(double x) { return std::fabs(x) >= 0.01; }

// Items of the distribution: line k (0-7) has its account at 12 + 2k and
// its amount at 13 + 2k.
bool AccountItem(int item) { return item >= 12 && item <= 26 && item % 2 == 0; }
bool AmountItem(int item) { return item >= 13 && item <= 27 && item % 2 == 1; }
std::size_t LineOf(int item) { return static_cast<std::size_t>((item - 12) / 2); }

ItemCheck Ok(int next) { return {"", next, false}; }
// The message is either a three-character message number or a whole sentence; Message tells them
// apart by length. The item is where the cursor goes.
ItemCheck Refuse(std::string message, int item) { return {std::move(message), item, false}; }

// A distribution account as the chart must hold it: the account-length
// text or "014" when it is refused, "" when it is valid.
std::string AccountRefusal(const InvoiceRules& rules, std::int32_t& account) {
  // The length is tested before the chart, so account_exists is asked only about an account that
  // passed. An empty account_exists leaves out the chart lookup altogether.
  if (shared::ConvertGLAccount(rules.gl, account) < 0) {
    return std::string("Invalid account length.  The valid account length is ") + rules.gl.account_length + ".";
  }
  if (rules.account_exists && !rules.account_exists(account)) return "014";
  return "";
}

// Applies one item's rule and names the item to go to next. It may also change other values that
// hang on the item, such as the due date, the discount or a line's amount, so a caller that shows
// the screen has to redraw it afterwards. Leaving::kAll is the pass over the whole invoice, which
// must not overwrite a due date the user has typed; kBack turns the order of the items round.
ItemCheck CheckItem(const InvoiceRules& rules, InvoiceValues& v, int item, Leaving leaving) {
  const bool back = leaving == Leaving::kBack;
  const int on = item + 1;
  const int previous = item - 1;
  switch (item) {
    case 1: {
      // Carries no text: InvoiceScreen prints nothing for an empty message and simply asks for the
      // date again.
      if (v.date == kNoDate) return {"", 1, true};
      // Item 2 compares the typed amount with this in purchase-order mode, where the amount is
      // changed through EditAmountDue and not by typing over it.
      v.reference = FnRound2(v.amount);
      if (!back) return Ok(on);
      // Going back from the first item wraps round to the end of the screen. Without an amount
      // there is no distribution to visit, so the last stop is the check number, or the pre-paid
      // answer when there is no check.
      if (FnRound2(v.amount) == 0) return Ok(v.Prepaid() ? 11 : 9);
      int last = 12;
      for (int k = kDistributionLines - 1; k >= 0; --k) {
        if (v.accounts[static_cast<std::size_t>(k)] != 0) {
          last = 13 + 2 * k;
          break;
        }
      }
      return Ok(last);
    }
    case 2: {
      if (rules.po_mode && ROUND(v.amount, 2) != ROUND(v.reference, 2)) return Refuse("064", 2);
      if (v.amount < 0) return Refuse("065", 2);
      // A negative discount is allowed with a zero amount alone, the combination InvoiceType turns
      // into type "2".
      if (FnRound2(v.amount) > 0 && v.discount < 0) return Refuse("086", 2);
      // Going on from the amount sets the due date to 30 days after the invoice date, January 10
      // giving February 9. In the pass over the whole invoice this happens only when the due date
      // is still empty, which keeps a date the user typed later.
      if (!back && (leaving != Leaving::kAll || EmptyDate(v.due)) && v.date != kNoDate) {
        v.due = static_cast<std::int16_t>(v.date + 30);
      }
      return Ok(back ? previous : on);
    }
    case 3:
      if (!EmptyDate(v.due) && v.due < v.date) return Refuse("071", 3);
      return Ok(back ? previous : on);
    case 4: {
      if (back || EmptyDate(v.due)) v.due = static_cast<std::int16_t>(v.date + 30);
      v.discount_percent = FnRound2(v.discount_percent);
      if (v.discount_percent < 0 || v.discount_percent >= 100) return Refuse("068", 4);
      // The discount is worked out again only when the percentage really changed. Otherwise
      // passing over the item would overwrite a typed discount: 12.34 on 1,000.00 shows as 1.23%,
      // and working back from that would give 12.30.
      if (v.discount_percent != v.percent_on_entry) {
        v.discount = FnRound2(v.amount * v.discount_percent / 100);
        v.percent_on_entry = v.discount_percent;
      }
      return Ok(back ? previous : on);
    }
    case 5: {
      v.amount = FnRound2(v.amount);
      v.discount = FnRound2(v.discount);
      // The discount must be strictly less than the amount, so 50.00 on 50.00 is refused. A zero
      // amount therefore gets past this line only with a negative discount.
      if (!(v.discount < v.amount)) {
        v.discount_percent = 0;
        return Refuse("067", 5);
      }
      // Guards the division below, and leaves the percentage alone when there is no amount to take
      // it of. The percentage is also stored as the one on entry, so that item 4 does not take it
      // for a change made by the user.
      if (AtLeastACent(v.amount)) {
        if (v.discount < 0) {
          v.discount_percent = 0;
          return Refuse("087", 5);
        }
        v.discount_percent = FnRound2(v.discount / v.amount * 100);
        v.percent_on_entry = v.discount_percent;
      }
      if (back) return Ok(previous);
      // Without a discount there is no discount date to ask for, so item 6 is skipped; item 7
      // skips it in the same way when going back.
      if (v.discount == 0) return Ok(7);
      if (EmptyDate(v.discount_date)) v.discount_date = static_cast<std::int16_t>(v.date + 10);
      return Ok(on);
    }
    case 6:
      // The discount date must fall after the invoice date and no later than the due date. With an
      // invoice of April 1 due on May 1, April 2 to May 1 are accepted.
      if (AtLeastACent(v.discount) && !EmptyDate(v.discount_date)) {
        if (v.discount_date <= v.date) return Refuse("062", 6);
        if (!EmptyDate(v.due) && v.discount_date > v.due) return Refuse("063", 6);
      }
      return Ok(back ? previous : on);
    case 7:
      // The range test stands before the lookup because the code is used as an index. An account
      // of 0 means that the code has no account behind it.
      if (v.ap_code < 1 || v.ap_code > 9 || rules.ap_accounts[static_cast<std::size_t>(v.ap_code)] == 0) {
        return Refuse("013", 7);
      }
      if (back) return Ok(v.discount == 0 ? 5 : 6);
      return Ok(on);
    case 8:
      return Ok(back ? previous : on);
    case 9:
      // Store relies on this refusal: it writes no payment for a beginning balance.
      if (v.Prepaid() && rules.beginning_balances) return Refuse("090", 9);
      // Clearing the cash code and check number keeps values from an earlier "Y" out of the stored
      // invoice. Items 10 and 11 are then passed over, and without an amount the distribution is
      // too, so the cursor goes round to the date.
      if (!v.Prepaid()) {
        v.cash_code = 0;
        v.check = 0;
        if (back) return Ok(previous);
        return Ok(AtLeastACent(v.amount) ? 12 : 1);
      }
      return Ok(back ? previous : on);
    case 10:
      if (!v.Prepaid()) return Ok(back ? 9 : 12);
      if (v.cash_code < 1 || v.cash_code > 9 || rules.cash_accounts[static_cast<std::size_t>(v.cash_code)] == 0) {
        return Refuse("022", 10);
      }
      return Ok(back ? previous : on);
    case 11:
      if (!v.Prepaid()) return Ok(back ? 9 : 12);
      if (v.check == 0) return Refuse("075", 11);
      // Zero is refused before the files are asked. The lookup needs a cash code as well, since
      // the key it searches begins with that code.
      if (v.cash_code != 0 && rules.check_used && rules.check_used(v.cash_code, v.check)) return Refuse("076", 11);
      if (back) return Ok(previous);
      return Ok(AtLeastACent(v.amount) ? 12 : 1);
    default:
      break;
  }
  if (AccountItem(item)) {
    const std::size_t k = LineOf(item);
    // An empty account passes here, so that unused lines can be stepped through.
    // ValidateInvoiceItem catches an amount that was left without an account.
    if (v.accounts[k] != 0) {
      const std::string refused = AccountRefusal(rules, v.accounts[k]);
      if (!refused.empty()) return Refuse(refused, item);
      if (!back && !AtLeastACent(v.amounts[k])) {
        // The line's own amount is set to zero first, so that it does not count in the sum it is
        // about to complete. With 310.00 to distribute and 200.00 on the first line, the second
        // line is offered 110.00.
        v.amounts[k] = 0;
        v.amounts[k] = FnRound2(v.amount - v.Distributed());
      }
    }
    // The first account steps back over the cash code and check number when the invoice is not
    // pre-paid, because those items are not asked then.
    return Ok(back ? (item == 12 ? (v.Prepaid() ? 11 : 9) : previous) : on);
  }
  if (AmountItem(item)) {
    const std::size_t k = LineOf(item - 1);
    v.amounts[k] = FnRound2(v.amounts[k]);
    // A line with an account needs an amount unless the invoice itself is zero, in which case
    // there is nothing to share out.
    if (v.accounts[k] != 0 && FnRound2(v.amount) != 0 && v.amounts[k] == 0) return Refuse("093", item);
    return Ok(back ? previous : on);
  }
  return Ok(on);
}

}  // namespace

// Item 0 asks for the whole invoice. The items are then run in screen order and the first refusal
// is returned with its item, after which come the rules that need several lines together. The
// values may be altered on the way, so even a refused check can leave other figures than it was
// given.
ItemCheck ValidateInvoiceItem(const InvoiceRules& rules, InvoiceValues& v, int item, Leaving leaving) {
  if (item != 0) return CheckItem(rules, v, item, leaving);
  for (int i = 1; i <= kInvoiceItems; ++i) {
    // Passes over the items that do not apply, as the cursor does: no discount date without a
    // discount, and no cash code or check number unless pre-paid.
    if ((i == 6 && v.discount == 0) || ((i == 10 || i == 11) && !v.Prepaid())) continue;
    const ItemCheck c = CheckItem(rules, v, i, Leaving::kAll);
    if (!c.valid()) return c;
  }
  if (v.Prepaid() && v.cash_code != 0 && rules.check_used && rules.check_used(v.cash_code, v.check)) {
    return Refuse("076", 11);
  }
  // Both sides are rounded before they are compared. The refusal sends the user to item 13, the
  // amount of the first line.
  if (FnRound2(v.Distributed()) != FnRound2(v.amount)) return Refuse("015", 13);
  if (FnRound2(v.amount) != 0) {
    for (std::size_t k = 0; k < kDistributionLines; ++k) {
      // A wholly empty line is fine. A line with an amount but no account goes on to
      // AccountRefusal, which the item rule leaves out for account 0.
      if (v.accounts[k] == 0 && v.amounts[k] == 0) continue;
      const int account_item = 12 + 2 * static_cast<int>(k);
      if (FnRound2(v.amounts[k]) == 0) return Refuse("093", account_item + 1);
      const std::string refused = AccountRefusal(rules, v.accounts[k]);
      if (!refused.empty()) return Refuse(refused, account_item);
    }
  }
  return Ok(1);
}

// ---- The entry ---------------------------------------------------------------------

namespace {

namespace key = console::key;
namespace inv = shared::inv;

constexpr std::string_view kTitle = "Enter Invoices Control Report";
constexpr int kVendorSlot = shared::kVendorSlot;
constexpr int kInvoiceSlot = shared::kInvoiceSlot;
constexpr int kDetailSlot = shared::kDetailSlot;
constexpr int kAutoSlot = 5;  // the automatic-invoice file
constexpr int kVendorLock = 2;
// Held from before the end-of-file positions are read until the posting is done. Without it two
// terminals could work out the same slot for their new records.
constexpr int kAppendLock = 5;

// Screen scripts and field specifications take rows as two digits, so row 7 must be written "07".
std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

std::string DateText(std::int16_t d) { return shared::FieldDateText(d); }

// The postings of the A/P mode (the automatic invoices) have a journal of
// their own: they are finished only where their file set is open.
PostingFiles InvoicePostingFiles(const POState& po, const InvoiceFiles& files) {
  PostingFiles f;
  f.journal = po.ModulePrefix == "PO" ? "POINV" : "POAUTO";
  f.headers = files.headers;
  f.lines = files.lines;
  f.vendors = kVendorSlot;
  f.order_lock = 1;
  // Both groups a vendor may be held in, 1 and 2, are on this list, which is why Store takes the
  // vendor's lock again after Post.
  f.release_groups = {1, 2, 3, kAppendLock};
  return f;
}

// "jc <invoice position> <date> <lines> (<codes> <amount>)... <rest>": the
// job-cost transfers still to add, then what follows them.
std::string JobCostThen(std::int32_t invoice_at, std::int16_t date, const JobCostLines& jc, const std::string& rest) {
  // The words are collected first because their count has to stand in front of them. Lines below a
  // cent are left out, and when none remain the rest is handed back unchanged, so no empty "jc"
  // step arises.
  std::string words;
  int n = 0;
  for (std::size_t k = 0; k < kJobCostLines; ++k) {
    if (!AtLeastACent(FnRound2(jc.amounts[k]))) continue;
    // The codes are padded to 6 + 2 + 6 = 14 characters, which lets JobCostSteps cut them apart
    // again by position. They travel in hex because a blank inside a code would split the word
    // when the text is read back.
    const std::string codes = runtime::PaddedText(jc.jobs[k], 6) + runtime::PaddedText(jc.phases[k], 2) +
                              runtime::PaddedText(jc.costs[k], 6);
    words += " " + shared::BytesHex(codes) + " " + shared::Hex(FnRound2(jc.amounts[k]));
    ++n;
  }
  if (n == 0) return rest;
  return "jc " + std::to_string(invoice_at) + " " + std::to_string(date) + " " + std::to_string(n) + words + " " + rest;
}

// The job-cost transfers of a "jc" step, in the slots after the transfer
// file's last, linked to the invoice.
Posting JobCostSteps(POState& po, std::int32_t order_at, const std::string& then) {
  // Takes apart what JobCostThen put together, in the same order. It works from the text and the
  // files alone, so the step can also be carried out when a stopped posting is finished later and
  // the screen's values are gone.
  runtime::RunTimeShareBlock& rt = po.rt;
  std::istringstream in(then);
  std::string word, rest;
  std::int32_t invoice_at = 0;
  int date = 0, n = 0;
  in >> word >> invoice_at >> date >> n;
  std::string invoice;
  // The vendor and number are read from the invoice record and are not carried in the text. This
  // needs the invoice to be in the file already, which holds because its own step belongs to the
  // posting before this one.
  runtime::RecordReadAt(rt, Slot(rt, kInvoiceSlot).SlotHandle, invoice_at, 0, invoice);
  Check(rt, "invoice");
  // Makes sure that the 6 characters of the vendor and the 23 of the number can be cut out even of
  // a short read.
  invoice.resize(29, ' ');
  Posting p;
  p.order_at = order_at;
  shared::Appender transfers(rt, shared::kJobCostTransferSlot);
  // Peek gives the first free position once; the loop then moves on by the length of each record,
  // so the transfers lie one behind another. The append lock must be held throughout.
  std::int32_t at = transfers.Peek();
  for (int i = 0; i < n; ++i) {
    std::string codes_hex, amount_hex;
    in >> codes_hex >> amount_hex;
    const std::string codes = shared::BytesFromHex(codes_hex);
    const shared::JobCostTransfer t = shared::JobCostTransferRecord(
        invoice.substr(0, 6), invoice.substr(6, 23), "1", std::string(8, ' '), invoice_at, codes.substr(0, 6),
        codes.substr(6, 2), codes.substr(8, 6), static_cast<std::int16_t>(date), shared::FromHex(amount_hex));
    p.Add(shared::kJobCostTransferSlot, at, t.record, {t.key});
    at += static_cast<std::int32_t>(t.record.size());
  }
  in >> rest;
  p.then = rest;
  return p;
}

NextLines OrderLinesOf(const InvoiceFiles& files) {
  // The file set is copied into the function, so it does not depend on the caller's object. Text
  // that starts with "jc " goes to the job-cost step; the rest belongs to the order lines.
  return [files](POState& po, std::int32_t order_at, const std::string& then) {
    if (then.starts_with("jc ")) return JobCostSteps(po, order_at, then);
    return OrderLineSteps(po, files, order_at, then);
  };
}

// Asked while another terminal holds a record the posting needs.
LockRetry WaitForLock(POState& po) {
  // The function keeps a reference to the state, which must outlive it. The answer is preset to
  // -1, so only an explicit no, 0, ends the waiting; otherwise the lock is tried again.
  return [&po](std::string_view what) {
    po.rt.YesNoAnswer = -1;
    ShowPOMessage(po, std::string(what) + po.rt.InUseText, "", po.rt.YesNoPrompt);
    return po.rt.YesNoAnswer != 0;
  };
}

// Holds the A/P options record in the append group: the invoice entries of
// all terminals take their slots at the end of the A/P files one at a time.
bool HoldAppends(POState& po) {
  // Returns false only when the user declines to wait. After true the caller goes on to read
  // end-of-file positions, and has to release kAppendLock when its posting is done.
  runtime::RunTimeShareBlock& rt = po.rt;
  const LockRetry retry = WaitForLock(po);
  for (;;) {
    // The record is looked up afresh on each round, because the lock check works on the record the
    // slot stands on.
    if (!FindRecord(rt, shared::kOptionsSlot, 1, "AP")) {
      rt.StatusWord = 0;
      return true;  // read through the options already: nothing to hold
    }
    if (runtime::RecordInUseCheck(rt, kAppendLock)) return true;
    rt.StatusWord = 0;
    if (!retry("Accounts Payable Options record")) return false;
  }
}

// The Enter Invoices Control Report.
class InvoiceReport {
 public:
  // With the report off, Invoice and End return at once, so callers need not ask whether there is
  // one.
  InvoiceReport(POState& po, bool on) : po_(po), on_(on) {}

  // `title` names how the invoice was added: an A/P-mode run holds both
  // the invoices typed ("Add Invoice") and the automatic ones made when the
  // user leaves ("Add Auto Invoice Invoice"), each group under its title.
  void Invoice(const std::string& vendor, const std::string& name, const std::string& number,
               const InvoiceValues& v, const JobCostLines& jc, std::string_view title) {
    if (!on_) return;
    runtime::RunTimeShareBlock& rt = po_.rt;
    // The page set-up waits for the first invoice. A run that adds nothing prints no heading and
    // no totals.
    if (!started_) {
      started_ = true;
      runtime::ReportPageInit(rt, po_.CompanyName, rt.report.heading);
    }
    // The page is tested only before an invoice begins, so a heading does not land between the
    // lines of one invoice.
    if (page_ == 0 || line_ > 55) Heading();
    // A new title starts a new group. The last vendor is forgotten with it, so that the vendor's
    // line is printed again under the new title even when the vendor is the same.
    if (po_.ModulePrefix != "PO" && title != last_title_) {
      Print(std::string(title));
      Print("");
      last_title_ = title;
      last_vendor_.clear();
    }
    // Several invoices of one vendor share a single vendor line. Heading clears the remembered
    // vendor, which repeats the line at the top of a page.
    if (vendor != last_vendor_) {
      Print(runtime::FormatUsing("\\    \\ \\                       \\", {vendor, name}));
      last_vendor_ = vendor;
    }
    Print(runtime::FormatUsing("       \\                       \\ \\      \\ ##,###,###.##- ##,###,###.##- ###### "
                               "##,###,###.##-  \\\\   #/#   \\                       \\",
                               {number, DateText(v.date), v.amount, v.discount, static_cast<double>(v.accounts[0]),
                                v.amounts[0], v.prepaid, static_cast<double>(v.cash_code),
                                static_cast<double>(v.ap_code), v.comment}));
    // The second line puts the due date and the discount date beneath their amounts. The second
    // distribution line shares it, starting at column 73; further ones get lines of their own in
    // that column.
    std::string dates = ReportColumns({{47, runtime::FormatUsing(" \\      \\       \\      \\",
                                                                {DateText(v.due), DateText(v.discount_date)})}});
    bool second_shown = false;
    if (v.accounts[1] != 0 && v.amounts[1] != 0) {
      dates = ReportColumns({{1, dates}, {73, Distribution(v, 1)}});
      second_shown = true;
    }
    Print(dates);
    for (std::size_t k = second_shown ? 2 : 2; k < kDistributionLines; ++k) {
      if (v.accounts[k] != 0 && v.amounts[k] != 0) Print(ReportColumns({{73, Distribution(v, k)}}));
    }
    // The job-cost table with its headings is printed only when at least one line names a job.
    bool any = false;
    for (std::size_t k = 0; k < kJobCostLines; ++k) any = any || !runtime::TrimBlanks(jc.jobs[k]).empty();
    if (any) {
      Print("");
      Print(std::string(79, ' ') + "JOB NUMBER   PHASE CODE   COST CODE     AMOUNT");
      Print(std::string(79, ' ') + "----------  ------------ ----------- ---------------");
      for (std::size_t k = 0; k < kJobCostLines; ++k) {
        if (runtime::TrimBlanks(jc.jobs[k]).empty() || jc.amounts[k] == 0) continue;
        Print(std::string(79, ' ') + runtime::FormatUsing("\\        \\  \\          \\ \\         \\ ###,###,###.##-",
                                                          {jc.jobs[k], jc.phases[k], jc.costs[k], jc.amounts[k]}));
      }
    }
    Print("");
    // Added up as the invoices are printed, for the total line in End.
    ++count_;
    amount_ += v.amount;
    discount_ += v.discount;
  }

  void End() {
    if (!on_) return;
    runtime::RunTimeShareBlock& rt = po_.rt;
    if (started_) {
      Print("");
      Print(runtime::FormatUsing("    TOTAL INVOICES ADDED: #####           ##,###,###.##- ##,###,###.##-",
                                 {static_cast<double>(count_), amount_, discount_}));
      shared::PrintReportEnd(rt, line_, kTitle);
    }
    // Runs for a report that is on even when no invoice was printed. Switching the report off
    // afterwards makes a second End do nothing.
    runtime::ReportTrailer(rt, 25);
    on_ = false;
  }

 private:
  static std::string Distribution(const InvoiceValues& v, std::size_t k) {
    return runtime::FormatUsing("###### ##,###,###.##-", {static_cast<double>(v.accounts[k]), v.amounts[k]});
  }
  // Report lines go through here so that line_ keeps step with the paper; the page test in Invoice
  // depends on that count.
  void Print(const std::string& text) {
    runtime::ReportPrintLine(po_.rt, text);
    ++line_;
  }
  void Heading() {
    runtime::RunTimeShareBlock& rt = po_.rt;
    ++page_;
    line_ = shared::PrintPageHeading(rt, 132, line_, page_, kTitle);
    Print("VENDOR     VENDOR NAME/          INVOICE          DUE      DISCOUNT        DISTRIBUTION      PRE-  ACCOUNT");
    Print("  ID       INVOICE NO.             DATE    AMOUNT/DATE    AMOUNT/DATE  ACCOUNT    AMOUNT     PAID   C/AP       COMMENT");
    Print("------ ------------------------- -------- -------------  ------------- ------- ------------- ----  -----  "
          "-------------------------");
    // With both forgotten, the next invoice prints its title and vendor again at the top of the
    // new page.
    last_vendor_.clear();
    last_title_.clear();
  }

  POState& po_;
  bool on_;
  std::string last_title_;
  bool started_ = false;
  std::int16_t line_ = 0;
  std::int16_t page_ = 0;
  std::string last_vendor_;
  int count_ = 0;
  double amount_ = 0, discount_ = 0;
};

// One item of the invoice screen: its record field and place.
struct ScreenItem {
  int field;
  int row;
  int column;
  int width;
  std::string_view keys;
  int help;
  std::string_view label;
};

// The place in this table is the item number less one: Field looks up kScreen[item - 1], and the
// cases of CheckItem use the same numbers. A row put in between would shift the rules of the items
// after it.
constexpr ScreenItem kScreen[] = {
    {inv::kDate, 5, 26, 8, "!  80 ", 204, "Invoice Date...........: "},
    {inv::kGross, 6, 26, 11, "! P80 ", 205, "Amount Due.............: "},
    {inv::kDueDate, 7, 26, 8, "!  80 ", 206, "Due Date...............:"},
    {31, 8, 26, 8, "!  80 ", 207, "Discount %.............:"},
    {inv::kDiscount, 9, 26, 11, "!  80 ", 208, "Discount Amount........:"},
    {inv::kDiscountDate, 10, 26, 8, "!  80 ", 209, "Discount Date..........:"},
    {inv::kAPCode, 11, 26, 1, "!2 80 ", 210, "A/P Account Code.......:"},
    {inv::kComment, 12, 26, 25, "  80", 211, "Comment................:"},
    {32, 13, 26, 1, "!  80 ", 212, "Pre-Paid (Y/N).........:"},
    {inv::kCashCode, 14, 26, 1, "!2 80", 213, "Cash Account Code......:"},
    {33, 15, 26, 8, "!  80 ", 214, "Check Number...........:"},
};

// The record of the screen: what each item holds, in the record.
std::string ToRecord(const shared::FieldTable& t, std::string record, const InvoiceValues& v) {
  // Only the fields named here are set; the rest keeps what the given record held. Dates and
  // amounts go in as binary numbers, while codes, accounts and the check number go in as digits
  // with leading zeros, the forms FromRecord expects.
  auto set = [&](int field, const std::string& value) { shared::SetField(t, kInvoiceSlot, field, value, record); };
  set(inv::kDate, runtime::MKI(v.date));
  set(inv::kGross, runtime::MKD(v.amount));
  set(inv::kDueDate, runtime::MKI(v.due));
  set(31, runtime::MKD(v.discount_percent));
  set(inv::kDiscount, runtime::MKD(v.discount));
  set(inv::kDiscountDate, runtime::MKI(v.discount_date));
  set(inv::kAPCode, runtime::ZeroPad(v.ap_code, 1));
  set(inv::kComment, runtime::PaddedText(v.comment, 25));
  set(32, v.Prepaid() ? "Y" : "N");
  set(inv::kCashCode, runtime::ZeroPad(v.cash_code, 1));
  set(33, runtime::ZeroPadNumber(v.check, 8));
  // The accounts lie in consecutive fields, and so do the amounts, so line k is reached by adding
  // k to the first field of each row.
  for (std::size_t k = 0; k < kDistributionLines; ++k) {
    set(inv::kFirstAccount + static_cast<int>(k), runtime::ZeroPadNumber(v.accounts[k], 6));
    set(inv::kFirstAmount + static_cast<int>(k), runtime::MKD(v.amounts[k]));
  }
  return record;
}

// The reverse of ToRecord: binary fields are read at their start position, digit fields by way of
// their text. Anything but "Y" in the pre-paid field counts as "N".
InvoiceValues FromRecord(const shared::FieldTable& t, const std::string& record) {
  const runtime::RecordReader r(record);
  auto at = [&](int field) { return static_cast<std::size_t>(t.at(kInvoiceSlot, field).start); };
  auto number = [&](int field) { return runtime::NumberValue(shared::GetField(t, kInvoiceSlot, field, record)); };
  InvoiceValues v;
  v.date = r.Int(at(inv::kDate));
  v.amount = r.Double(at(inv::kGross));
  v.due = r.Int(at(inv::kDueDate));
  v.discount_percent = r.Double(at(31));
  v.discount = r.Double(at(inv::kDiscount));
  v.discount_date = r.Int(at(inv::kDiscountDate));
  v.ap_code = static_cast<std::int16_t>(number(inv::kAPCode));
  v.comment = shared::GetField(t, kInvoiceSlot, inv::kComment, record);
  v.prepaid = shared::GetField(t, kInvoiceSlot, 32, record) == "Y" ? "Y" : "N";
  v.cash_code = static_cast<std::int16_t>(number(inv::kCashCode));
  v.check = number(33);
  for (std::size_t k = 0; k < kDistributionLines; ++k) {
    v.accounts[k] = static_cast<std::int32_t>(number(inv::kFirstAccount + static_cast<int>(k)));
    v.amounts[k] = r.Double(at(inv::kFirstAmount + static_cast<int>(k)));
  }
  // These two are not stored in the record. They start equal to the values read, so that a fresh
  // screen does not take its own amount or percentage for a change.
  v.reference = FnRound2(v.amount);
  v.percent_on_entry = v.discount_percent;
  return v;
}

// One run of the entry. It keeps references to the state, the options, the field table and the
// report, which must outlive it. Start has to succeed before Run or RunVendors, since it fills the
// rules and the template both work with. Locks are held over several calls: the vendor from
// TakeVendor until the next vendor or order is asked for, the append group within one posting.
class InvoiceEntry {
 public:
  InvoiceEntry(POState& po, const PayablesValues& ap, const shared::FieldTable& table, const InvoiceFiles& files,
               InvoiceReport& report)
      : po_(po), rt_(po.rt), ap_(ap), table_(table), files_(files), report_(report) {}

  // Set after a posting and not taken back; EnterInvoices reads it once the entry is over.
  bool added = false;

  // The account tables, the template and the default invoice date; false
  // when the user leaves at the date.
  bool Start() {
    std::array<double, 11> values{};
    ap_items_.assign(11, "");
    shared::ModuleAccountText(rt_, table_, values, ap_items_);
    shared::ErrorReport(rt_);
    for (std::size_t k = 1; k <= 9; ++k) rules_.ap_accounts[k] = values[k];
    // The same array serves both kinds of account. Cleared in between, it cannot pass an A/P
    // account off as a cash account for a code that has none.
    values.fill(0);
    cash_items_.assign(11, "");
    shared::ModuleAccountText2(rt_, table_, values, cash_items_);
    shared::ErrorReport(rt_);
    for (std::size_t k = 1; k <= 9; ++k) rules_.cash_accounts[k] = values[k];
    // Store posts the discounts taken on pre-paid invoices to this account.
    discount_account_ = static_cast<std::int32_t>(shared::ModuleRecordNumber(rt_, table_, shared::kOptionsSlot));
    shared::ErrorReport(rt_);
    rules_.po_mode = po_.ModulePrefix == "PO";
    rules_.gl.interfaced = ap_.GLInterfaced == "Y";
    rules_.gl.account_length = ap_.AccountLength;
    // Both rule functions hold on to this object, so it must stay where it is for as long as the
    // rules are used.
    rules_.account_exists = [this](std::int32_t account) {
      return shared::GLAccountExists(rt_, rules_.gl, account) != 0;
    };
    rules_.check_used = [this](std::int16_t cash_code, double check) { return CheckNumberUsed(cash_code, check); };
    conditions_.gl_interfaced = rules_.gl.interfaced;
    conditions_.purchase_order_program = rules_.po_mode;

    // What a new invoice starts from: InvoicesOf copies the template for the screen and
    // AddInvoiceStep builds the stored record on it. The dates are set to their empty values
    // explicitly, so that the due-date rule sees them as not yet given.
    shared::InitRecord(table_, kInvoiceSlot, template_);
    shared::SetField(table_, kInvoiceSlot, inv::kType, "1", template_);
    shared::SetField(table_, kInvoiceSlot, inv::kDueDate, runtime::MKI(kEmptyAPDate), template_);
    shared::SetField(table_, kInvoiceSlot, inv::kDiscountDate, runtime::MKI(kEmptyAPDate), template_);
    shared::SetField(table_, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(0), template_);

    runtime::ShowScript(rt_, "[M0101LK]<>");
    std::int16_t date = runtime::DateFromText(po_.RunDate).value_or(kNoDate);
    if (!rules_.po_mode) {
      if (!RunOptions(date)) return false;
      SetDefaultDate(date);
      return true;
    }
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[M0301]Default Invoice Date: <D{  0*0}032308404>", {&date});
      if (rt_.InputKeyCode == key::kF10 || rt_.InputKeyCode == key::kShiftF10) return false;
      // Other keys and an empty date ask again; F10 and Shift-F10 are the ways out.
      if (rt_.InputKeyCode != 0 || date == kNoDate) continue;
      break;
    }
    SetDefaultDate(date);
    return true;
  }

  // The date goes into two fields of the template, the invoice date and a second date that the
  // screen does not show.
  void SetDefaultDate(std::int16_t date) {
    default_date_ = date;
    shared::SetField(table_, kInvoiceSlot, inv::kDate34, runtime::MKI(date), template_);
    shared::SetField(table_, kInvoiceSlot, inv::kDate, runtime::MKI(date), template_);
  }

  // The run options of the A/P mode: beginning balances, automatic invoices
  // and their starting date, the default invoice date; false when the user
  // leaves at Accept with F10 or Shift-F10.
  bool RunOptions(std::int16_t& date) {
    std::string beginning = "N", autos = "N";
    starting_date_ = date;
    runtime::ShowScript(rt_, "[M0401KL]Beginning Balances (Y/N):[M0601]Auto Invoices (Y/N):"
                             "[M0801]Beginning Month/Day/Year For Auto Invoices:[M1101]Default Invoice Date:<>");
    auto show = [&] {
      runtime::FieldListInput(rt_, "[H]<Y042701!", {&beginning});
      runtime::FieldListInput(rt_, "[H]<Y062201!", {&autos});
      runtime::FieldListInput(rt_, "[H]<D084508!", {&starting_date_});
      runtime::FieldListInput(rt_, "[H]<D112308!", {&date});
    };
    show();
    int item = 1;
    for (;;) {
      // Item 5 stands for the Accept question. F10 in a field leads here, and F10 here leaves, so
      // leaving from a field takes two presses. An answer other than "Y" starts again at the first
      // item.
      if (item > 4) {
        std::int16_t bar = 0;
        runtime::SetKeyBar(rt_, "0 F10 - Menu ", bar);
        std::string answer = "Y";
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[M2001L]Accept (Y/N):<Y{  0*0}201501000>", {&answer});
        const std::int16_t k = rt_.InputKeyCode;
        if (k == key::kF10 || k == key::kShiftF10) return false;
        if (k != 0) continue;
        runtime::ShowScript(rt_, "[M2001K]<>");
        if (answer != "Y") {
          item = 1;
          continue;
        }
        // The answers reach the entry's own fields only on acceptance; until then they are local.
        beginning_balances_ = beginning == "Y";
        rules_.beginning_balances = beginning_balances_;
        auto_invoices_ = autos == "Y";
        return true;
      }
      rt_.FieldCursor = 0;
      static constexpr const char* kFields[] = {"<Y{!  0}042701199>", "<Y{!  0}062201201>", "<D{!  0}084508202>",
                                                "<D{!  0}112308203>"};
      runtime::FieldRef value = &beginning;
      if (item == 2) value = &autos;
      if (item == 3) value = &starting_date_;
      if (item == 4) value = &date;
      runtime::FieldListInput(rt_, kFields[item - 1], {value});
      const std::int16_t k = rt_.InputKeyCode;
      if (k == key::kF10) {
        item = 5;
        continue;
      }
      if (k == key::kEscape || k == key::kUp || k == key::kShiftTab) {
        // Going back from the first item wraps to the last. From item 4 it jumps over the starting
        // date to item 2 when no automatic invoices are wanted, the mirror of the step forward
        // below.
        item = item == 1 ? 4 : item == 4 && autos != "Y" ? 2 : item - 1;
        continue;
      }
      if (k != 0) continue;
      if ((item == 3 && starting_date_ == kNoDate) || (item == 4 && date == kNoDate)) continue;
      if (item == 1 && beginning == "Y") {
        // Preset to no, so that beginning balances are entered only after an explicit yes.
        rt_.YesNoAnswer = 0;
        ShowPOMessage(po_, "", "074", "01KH]Do you want to continue? (Y/N):<Y003301>");
        if (rt_.YesNoAnswer == 0) continue;
      }
      item = item == 2 && autos != "Y" ? 4 : item + 1;
    }
  }

  // The vendor road of the A/P mode until the user leaves the vendor ID;
  // leaving it runs the automatic invoices when they were asked for.
  void RunVendors() {
    std::string vendor(6, ' ');
    std::string options = FindRecord(rt_, shared::kOptionsSlot, 1, "AP").value_or("");
    rt_.StatusWord = 0;
    for (;;) {
      runtime::ShowScript(rt_, beginning_balances_ ? "[M0101LKM0145]* * Entering Beginning Balances * *<>"
                                                   : "[M0101LK]<>");
      // Gives back the vendor of the round before, which TakeVendor put in group 1.
      runtime::ReleaseLockGroup(rt_, 1);
      std::int16_t bar = 0;
      runtime::SetKeyBar(rt_, "0 F10 - Menu ", bar);
      const std::int16_t found = shared::EnterVendorId(rt_, table_, options, vendor, 2, 1,
                                                       "Vendor ID..............: ", "{2 0*0}");
      const std::int16_t k = rt_.InputKeyCode;
      if (k == key::kF10 || k == key::kShiftF10) {
        if (auto_invoices_) ProcessAutoInvoices(starting_date_);
        // The automatic run shows screens and messages of its own, which may leave another key
        // code behind. EnterInvoices passes on the key the user left with, so it is put back.
        rt_.InputKeyCode = k;
        return;
      }
      if (found == shared::kListLeft || k != 0 || runtime::TrimBlanks(vendor).empty()) continue;
      if (found != 0) {
        // This program adds no vendor: the question is answered and the
        // vendor asked again.
        rt_.StatusWord = 0;
        std::string add = "Y";
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[M0232KHB] NOT ON FILE - ADD (Y/N):[H]<Y005801>", {&add});
        runtime::ShowScript(rt_, "[M0232K]<>");
        continue;
      }
      OrderInvoicing none;  // the A/P mode invoices no order
      // The ID is padded to the full six characters because it becomes part of file keys.
      none.vendor = runtime::PaddedText(runtime::TrimBlanks(vendor), 6);
      if (!TakeVendor(none.vendor, 1)) continue;
      InvoicesOf(none);
    }
  }

  // Orders and their invoices until the user leaves.
  void Run() {
    for (;;) {
      runtime::ShowScript(rt_, "[M0101LK]<>");
      // Both groups are given back before the next order is chosen: the vendor is held in group 2,
      // and group 1 is the order's.
      runtime::ReleaseLockGroup(rt_, kVendorLock);
      runtime::ReleaseLockGroup(rt_, 1);
      OrderInvoicing order;
      if (SelectPurchaseOrder(po_, files_, order) == -1) return;
      if (!TakeVendor(order.vendor, kVendorLock)) continue;
      InvoicesOf(order);
    }
  }

 private:
  // The vendor whose invoices are entered, found, held in lock group
  // `group` for all of them and read again under the lock; its name shown.
  // False after the message when it is gone or another terminal holds it.
  bool TakeVendor(const std::string& id, int group) {
    const std::optional<std::string> vendor = FindRecord(rt_, kVendorSlot, 1, id);
    if (!vendor) {
      rt_.StatusWord = 0;
      runtime::ReleaseLockGroup(rt_, group);
      ShowPOMessage(po_, "Error seeking vendor record.  Please retry.");
      return false;
    }
    // Remembered because later file work moves the slot. Store and InvoicesOf come back to the
    // vendor by this position, and Store by the lock group as well.
    vendor_at_ = Slot(rt_, kVendorSlot).SlotRecordPos;
    vendor_lock_ = group;
    if (!runtime::RecordInUseCheck(rt_, group)) {
      rt_.StatusWord = 0;
      ShowPOMessage(po_, "Vendor " + runtime::TrimBlanks(id) + rt_.InUseText);
      return false;
    }
    std::string record;
    // Read again now that the lock is held: between the search and the lock another terminal may
    // have changed or deleted the record.
    if (!Live(rt_, kVendorSlot, vendor_at_, record)) {
      ShowPOMessage(po_, "Vendor record has just been deleted.");
      return false;
    }
    vendor_name_ = shared::GetField(table_, kVendorSlot, shared::vend::kName, record);
    runtime::FieldListInput(rt_, "[H]<A023625!", {&vendor_name_});
    return true;
  }

  bool CheckNumberUsed(std::int16_t cash_code, double check) {
    // The key is one digit of cash code and eight of check number: code 2 with check 1234 gives
    // "200001234". The same number drawn on another cash account is therefore a different check.
    const std::string k = runtime::ZeroPad(cash_code, 1) + runtime::ZeroPadNumber(check, 8);
    runtime::FileSlotEntry& s = Slot(rt_, kDetailSlot);
    s.SlotKeyNumber = 4;
    s.SlotKey = k;
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    // A search without an exact match still stops at a neighbouring key, so the status alone does
    // not answer the question. The start of the key found is compared with the one wanted.
    const bool found = (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kNotExact ||
                        rt_.StatusWord == runtime::kKeyChanged) &&
                       s.SlotKey.substr(0, k.size()) == k;
    rt_.StatusWord = 0;
    return found;
  }

  void InvoicesOf(OrderInvoicing& order) {
    for (;;) {
      std::string number;
      std::string found;
      runtime::ShowScript(rt_, "[M0301K]<>");
      shared::EnterInvoiceId(rt_, table_, 3, 1, "Invoice Number.........: ", order.vendor, number, found, true, "123",
                             "Vendor Invoices");
      if (rt_.InputKeyCode != 0) {
        // Asked only when this run has already invoiced part of the order and something remains.
        // Say 500.00 was open and 310.00 invoiced: a yes gives up the remaining 190.00, a no
        // returns to the invoice number.
        if (rules_.po_mode && order.invoiced && ROUND(order.balance, 2) > 0) {
          rt_.YesNoAnswer = 0;
          ShowPOMessage(po_,
                        "You have not posted the entire outstanding balance to A/P.\rIf you exit the program without "
                        "creating another A/P invoice the remaining balance will be zeroed out.",
                        "", "03H]Do you want to exit the program without posting the remainder? <Y000001>");
          if (rt_.YesNoAnswer == 0) continue;
          ZeroPurchaseOrderBalance(po_, files_, order);
        }
        return;
      }
      number = runtime::PaddedText(number, 23);
      std::string record = template_;
      shared::SetField(table_, kInvoiceSlot, inv::kVendor, order.vendor, record);
      shared::SetField(table_, kInvoiceSlot, inv::kNumber, number, record);
      std::string vendor_record;
      // The vendor is read again for each invoice, so that the account proposed for the first
      // distribution line is the one on file now.
      Live(rt_, kVendorSlot, vendor_at_, vendor_record);
      shared::SetField(table_, kInvoiceSlot, inv::kFirstAccount,
                       shared::GetField(table_, kVendorSlot, shared::vend::kDistributionAccount, vendor_record), record);
      // An order proposes what is still to be invoiced; without an order the amount starts at
      // zero.
      shared::SetField(table_, kInvoiceSlot, inv::kGross, runtime::MKD(rules_.po_mode ? order.balance : 0), record);
      JobCostLines jc;
      InvoiceValues v = FromRecord(table_, record);
      bool distributed = false;
      bool abandoned = false;
      for (;;) {
        if (InvoiceScreen(v, order) == 2) {
          abandoned = true;
          break;
        }
        const std::int16_t last = rt_.InputKeyCode;
        // Job cost is offered only when there is an amount to share out and the options allow it.
        if (!AtLeastACent(v.amount) || !ap_.JobCostDistribution) break;
        std::string answer = "N";
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[M2001L]Distribute To Job Cost (Y/N)?<Y{  8}203101000>", {&answer});
        runtime::ShowScript(rt_, "[M2001K]<>");
        if (rt_.InputKeyCode != 0 || answer != "Y") {
          (void)last;
          break;
        }
        double to_distribute = AtLeastACent(jc.Total()) ? jc.Total() : v.amount;
        const std::int16_t r = DistributeToJobCost(po_, ap_.JCInterfaced == "Y", 4, v.amount, to_distribute, jc, false);
        if (r == 2) {
          abandoned = true;
          break;
        }
        // A result of 0 means that nothing was distributed. Store then gets no job-cost lines and
        // writes no transfers for them.
        distributed = r != 0;
        break;
      }
      // Nothing has been written at this point, so giving up an invoice just returns to the
      // invoice number.
      if (abandoned) continue;
      Store(order, number, v, distributed ? &jc : nullptr);
      // An order is done with once nothing is left to invoice; a vendor's
      // invoices go on until the user leaves the invoice number.
      if (rules_.po_mode && ROUND(order.balance, 2) == 0) return;
    }
  }

  void ShowAccountNumber(int item, std::int16_t code) {
    const auto& table = item == 7 ? rules_.ap_accounts : rules_.cash_accounts;
    // A code outside 1 to 9 is not used as an index. It shows blanks, which also wipe out the
    // account of an earlier code.
    double account = code >= 1 && code <= 9 ? table[static_cast<std::size_t>(code)] : 0;
    std::string text = account != 0 ? runtime::FormatUsing("######", {account}) : std::string(6, ' ');
    runtime::FieldListInput(rt_, "[H]<A" + Two(item == 7 ? 11 : 14) + "2806!", {&text});
  }

  // Every item's value shown, and the distributed total.
  void ShowValues(InvoiceValues& v) {
    // The whole screen is redrawn because one item's rule may change others: the amount moves the
    // due date, a percentage moves the discount, and an account can fill in its line's amount.
    for (int item = 1; item <= kInvoiceItems; ++item) Field(v, item, true);
    double total = v.Distributed();
    runtime::FieldListInput(rt_, "[H]<Q166511!", {&total});
    ShowAccountNumber(7, v.ap_code);
    ShowAccountNumber(10, v.cash_code);
  }

  // The item's field, edited (or only shown).
  void Field(InvoiceValues& v, int item, bool show_only) {
    int field = 0, row = 0, column = 0, width = 0, help = 0;
    std::string_view keys;
    runtime::FieldRef value = &v.date;
    if (item <= 11) {
      const ScreenItem& s = kScreen[item - 1];
      field = s.field;
      row = s.row;
      column = s.column;
      width = s.width;
      keys = s.keys;
      help = s.help;
      switch (item) {
        case 1: value = &v.date; break;
        case 2: value = &v.amount; break;
        case 3: value = &v.due; break;
        case 4: value = &v.discount_percent; break;
        case 5: value = &v.discount; break;
        case 6: value = &v.discount_date; break;
        case 7: value = &v.ap_code; break;
        case 8: value = &v.comment; break;
        case 9: value = &v.prepaid; break;
        case 10: value = &v.cash_code; break;
        default: value = &v.check; break;
      }
    } else {
      // The distribution items are placed by calculation and not from the table. Item 17 is the
      // amount of line (17 - 12) / 2 = 2, shown in row 9, column 65.
      const std::size_t k = static_cast<std::size_t>((item - 12) / 2);
      const bool account = item % 2 == 0;
      field = account ? inv::kFirstAccount + static_cast<int>(k) : inv::kFirstAmount + static_cast<int>(k);
      row = 7 + static_cast<int>(k);
      column = account ? 56 : 65;
      width = account ? 6 : 11;
      keys = account ? "!G 80 " : "!  80 ";
      help = account ? 53 : 54;
      if (account) {
        value = &v.accounts[k];
      } else {
        value = &v.amounts[k];
      }
    }
    std::string spec = shared::FieldSpec(table_, kInvoiceSlot, field, row, column, width,
                                         show_only ? std::string_view() : std::string_view(shared::AdjustKeySet(conditions_, keys)),
                                         help);
    if (show_only) {
      // Display only: the letter and the place, no help number.
      runtime::FieldListInput(rt_, "[H]<" + spec.substr(0, spec.size() - 3) + "!", {value});
      return;
    }
    rt_.FieldCursor = 0;
    runtime::FieldListInput(rt_, "<" + spec + ">", {value});
  }

  void ShowScreen(InvoiceValues& v) {
    std::string script = "[M0501KL]";
    for (const ScreenItem& s : kScreen) script += "[M" + Two(s.row) + "01]" + std::string(s.label);
    script += "[M0553]* * * Distribution * * *[M0653]..Account.......Amount..";
    for (int k = 1; k <= kDistributionLines; ++k) script += "[M" + Two(6 + k) + "52]" + std::to_string(k) + ".";
    script += "[M1565]===========<>";
    // The rows are wiped one at a time before the labels are drawn, so nothing of an earlier
    // screen stays between them.
    for (int r = 5; r <= 16; ++r) runtime::ShowScript(rt_, "[M" + Two(r) + "01K]<>");
    runtime::ShowScript(rt_, script);
    ShowValues(v);
  }

  // -1 accepted; 2 abandoned with F8.
  std::int16_t InvoiceScreen(InvoiceValues& v, OrderInvoicing& order) {
    ShowScreen(v);
    int item = 1;
    for (;;) {
      // Past the last item the whole invoice is checked before Accept is offered. The values are
      // shown again even after a refusal, as the check may have altered them, and the cursor goes
      // to the item refused.
      if (item > kInvoiceItems) {
        const ItemCheck all = ValidateInvoiceItem(rules_, v, 0, Leaving::kAll);
        ShowValues(v);
        if (!all.valid()) {
          if (!all.message.empty()) Message(all.message);
          item = all.next;
          continue;
        }
        std::string answer = "Y";
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[M2001L]Accept (Y/N):<Y{  8}201501000>", {&answer});
        const std::int16_t k = rt_.InputKeyCode;
        runtime::ShowScript(rt_, "[M2001K]<>");
        if (k == key::kF1 + 7) return 2;
        if (k == key::kEscape || k == key::kShiftTab || k == key::kUp) {
          // Going back from Accept leads to the last item above the distribution, not to its last
          // line.
          item = v.Prepaid() ? 11 : 9;
          continue;
        }
        if (k != 0) continue;
        if (answer == "Y") {
          rt_.InputKeyCode = 0;
          return -1;
        }
        item = 1;
        continue;
      }
      // Taken before the edit, so that the rule for item 4 can tell whether the user changed the
      // percentage.
      if (item == 4) v.percent_on_entry = v.discount_percent;
      Field(v, item, false);
      const std::int16_t k = rt_.InputKeyCode;
      if (k == key::kF1 + 7) return 2;
      // F10 jumps to Accept from any item without running that item's rule; the check of the whole
      // invoice covers the items passed over.
      if (k == key::kF10) {
        item = kInvoiceItems + 1;
        continue;
      }
      if (k == key::kF1 + 6 && item == 2 && rules_.po_mode) {
        v.amount = EditAmountDue(po_, order.amounts);
        // Moved together with the amount. If it stayed behind, item 2 would refuse the amount just
        // worked out.
        v.reference = FnRound2(v.amount);
        ShowValues(v);
        continue;
      }
      if (k == key::kF1 + 1 && (item == 7 || item == 10)) {
        PickCode(v, item);
        continue;
      }
      if (k == key::kF1 + 1 && AccountItem(item)) {
        const std::size_t line = LineOf(item);
        v.accounts[line] = shared::SelectGLAccount(rt_, rules_.gl, 7 + static_cast<int>(line), 40, v.accounts[line]);
        ShowValues(v);
        continue;
      }
      // Enter on an empty code opens the list instead of being refused. The item is asked again
      // afterwards, so its rule still sees the code that was picked.
      if ((item == 7 || item == 10) && k == 0 && (item == 7 ? v.ap_code : v.cash_code) == 0) {
        PickCode(v, item);
        continue;
      }
      if (AccountItem(item) && k == 0 && v.accounts[LineOf(item)] == 0 && rules_.gl.interfaced &&
          ap_.CheckGLAccounts) {
        const std::size_t line = LineOf(item);
        v.accounts[line] = shared::SelectGLAccount(rt_, rules_.gl, 7 + static_cast<int>(line), 40, 0);
        // With the chart in use, an empty account has to be picked from the list. Choosing none
        // keeps the cursor on the line; F10 is the way past the unused lines.
        if (v.accounts[line] == 0) continue;
      }
      // Only Enter and the three keys for going back leave an item; after another key it is asked
      // again.
      if (k != 0 && k != key::kEscape && k != key::kUp && k != key::kShiftTab) continue;
      const Leaving leaving = k == 0 ? Leaving::kOn : Leaving::kBack;
      const ItemCheck c = ValidateInvoiceItem(rules_, v, item, leaving);
      ShowValues(v);
      if (!c.valid()) {
        if (!c.message.empty()) Message(c.message);
        item = c.next;
        continue;
      }
      item = c.next;
    }
  }

  void PickCode(InvoiceValues& v, int item) {
    const bool ap = item == 7;
    const std::vector<std::string>& items = ap ? ap_items_ : cash_items_;
    int in_use = 0;
    // The list starts at index 1 and ends at the first empty entry.
    for (std::size_t i = 1; i < items.size() && !items[i].empty(); ++i) ++in_use;
    const std::int16_t chosen =
        payables::ChooseAccountCode(rt_, items, ap ? "<A/P Acct.>" : "<Cash Acct.>", in_use > 4 ? 2 : 1);
    // A result of 0 means that nothing was chosen, and the old code stays.
    if (chosen != 0) (ap ? v.ap_code : v.cash_code) = chosen;
    ShowValues(v);
  }

  void Message(const std::string& message) {
    // Three characters are a message number; anything longer is the text itself, such as the
    // account-length sentence from AccountRefusal.
    if (message.size() == 3) {
      ShowPOMessage(po_, "", message);
    } else {
      ShowPOMessage(po_, message);
    }
  }

  // The close question of the order, asked before anything is written.
  bool CloseNow(OrderInvoicing& order) {
    rt_.ScreenScriptVar.fill("");
    rt_.ScreenScriptVar[0] = "[W02M0102H]Do you want to close this Purchase Order now? (Y/N): <Y000001>";
    rt_.ScreenOption = 0;
    // Preset to -1, so that only an explicit no keeps the order open. The second question comes
    // only when the first was not declined and some items have not been received.
    rt_.YesNoAnswer = -1;
    runtime::YesNoWindow(rt_, "020310111269<>");
    if (rt_.YesNoAnswer == 0) return false;
    if (!UnreceivedItems(po_, files_, order)) return true;
    rt_.YesNoAnswer = -1;
    ShowPOMessage(po_, "This P/O has line items which have not been received.", "",
                  "03]Are you sure that you want to close it at this time? <Y000001>");
    return rt_.YesNoAnswer != 0;
  }

  // The invoice record of the screen's values, appended with its three keys
  // as the posting's first step in the slot after the invoice file's last
  // (its own position, field 36); that slot.
  std::int32_t AddInvoiceStep(const std::string& vendor, const std::string& number, const std::string& type,
                              const InvoiceValues& v, Posting& p) {
    std::string record = ToRecord(table_, template_, v);
    shared::SetField(table_, kInvoiceSlot, inv::kVendor, vendor, record);
    shared::SetField(table_, kInvoiceSlot, inv::kNumber, number, record);
    shared::SetField(table_, kInvoiceSlot, inv::kType, type, record);
    shared::SetField(table_, kInvoiceSlot, inv::kGeneration, runtime::PaddedText(po_.APGeneration, 2), record);
    shared::SetField(table_, kInvoiceSlot, 38, beginning_balances_ ? "Y" : "N", record);
    shared::Appender invoices(rt_, kInvoiceSlot);
    // The position is worked out and not yet taken, and it is written into the record itself. The
    // append lock must be held until the posting, or another terminal's invoice could land in the
    // same place.
    const std::int32_t invoice_at = invoices.Peek();
    shared::SetField(table_, kInvoiceSlot, inv::kOwnPosition, runtime::MKL(invoice_at), record);
    // Three ways to find the invoice: by vendor, type and number, by type, due date and vendor,
    // and by vendor and invoice date. AutoInvoice uses the first to see whether an invoice has
    // been made before.
    p.Add(kInvoiceSlot, invoice_at, record,
          {vendor + type + number, type + shared::DateKey(runtime::MKI(v.due)) + vendor,
           vendor + shared::DateKey(runtime::MKI(v.date))});
    return invoice_at;
  }

  // The vendor's totals as UpdateVendorAmounts left them in `after`: each
  // changed amount one step, moved by its difference should another
  // terminal change it before a stopped posting is finished.
  void VendorAmountSteps(const std::string& before, const std::string& after, std::int32_t vendor_at, int group,
                         Posting& p) {
    // The changed record in `after` is not written as a whole; these six fields are what reaches
    // the file. Another amount changed by UpdateVendorAmounts would be lost unless its field is
    // added here.
    for (const int field : {8, 9, 10, 18, 25, 26}) {
      const std::size_t at = static_cast<std::size_t>(table_.at(kVendorSlot, field).start);
      p.Balance(kVendorSlot, vendor_at, at, group, runtime::RecordReader(before).Double(at),
                runtime::RecordReader(after).Double(at));
    }
  }

  // Decides the invoice's writes whole, then posts them through the journal:
  // with an order (purchase-order mode) the order's amounts and lines too; a
  // beginning balance writes no G/L transfers and counts in the vendor's
  // year-to-date totals.
  void Store(OrderInvoicing& order, const std::string& number, InvoiceValues& v, JobCostLines* jc) {
    const bool po_mode = rules_.po_mode;
    // The questions about closing come before the append lock is taken, so that other terminals do
    // not wait for this user's answer.
    const bool close = po_mode && CloseNow(order);
    // Given up while another terminal stores its invoice: nothing is stored.
    if (!HoldAppends(po_)) return;
    report_.Invoice(order.vendor, vendor_name_, number, v, jc != nullptr ? *jc : JobCostLines{}, "Add Invoice");
    v.amount = FnRound2(v.amount);
    v.discount = FnRound2(v.discount);

    const std::string vendor = order.vendor;
    const std::string type = InvoiceType(v.amount, v.discount);
    Posting p;
    // 0 stands for no order in the A/P mode.
    p.order_at = po_mode ? order.header_at : 0;
    const std::int32_t invoice_at = AddInvoiceStep(vendor, number, type, v, p);

    // The G/L transfers, one slot after another at the end of the file.
    shared::Appender gl(rt_, shared::kGLTransferSlot);
    // Read once and moved on by each transfer, because the file does not grow until Post. A second
    // Peek would give the same position again.
    std::int32_t gl_at = gl.Peek();
    auto transfer = [&](double account, const std::string& reference, const std::string& description, double amount) {
      const std::string r = shared::GLTransferRecord(static_cast<std::int32_t>(account), reference, v.date,
                                                     description, amount);
      // The transfer's key is the account, the first six characters of its record.
      p.Add(shared::kGLTransferSlot, gl_at, r, {r.substr(0, 6)});
      gl_at += static_cast<std::int32_t>(r.size());
    };
    const double ap_account = rules_.ap_accounts[static_cast<std::size_t>(v.ap_code)];
    const std::string id = runtime::TrimBlanks(vendor);
    if (!beginning_balances_) {
      // The A/P side is negative and the distribution positive. For 310.00 shared as 200.00 and
      // 110.00 the transfers are -310.00, 200.00 and 110.00, which add up to zero because the
      // screen refused an unbalanced distribution.
      if (v.amount != 0) transfer(ap_account, runtime::TrimBlanks(number), id + " - Entered Invoices", -v.amount);
      for (std::size_t k = 0; k < kDistributionLines; ++k) {
        if (v.accounts[k] != 0 && FnRound2(v.amounts[k]) != 0) {
          transfer(v.accounts[k], runtime::TrimBlanks(number), id + " - Invoice Dist.", FnRound2(v.amounts[k]));
        }
      }
    }
    std::string vendor_record;
    Live(rt_, kVendorSlot, vendor_at_, vendor_record);
    // A copy from before the changes: VendorAmountSteps needs both states to work out the
    // differences.
    const std::string before = vendor_record;
    shared::UpdateVendorAmounts(table_, vendor_record, v.amount, 0, 0, 0, beginning_balances_);
    // A beginning balance is never pre-paid (the screen refuses it).
    if (v.Prepaid() && !beginning_balances_) {
      std::string detail;
      shared::InitRecord(table_, kDetailSlot, detail);
      auto set = [&](int field, const std::string& value) { shared::SetField(table_, kDetailSlot, field, value, detail); };
      const std::string check = runtime::ZeroPadNumber(v.check, 8);
      set(1, vendor);
      set(2, number);
      set(3, runtime::MKL(invoice_at));
      set(4, "4");
      set(5, "A");
      set(6, check);
      set(7, runtime::MKI(v.date));
      set(8, runtime::MKD(v.discount - v.amount));
      set(9, runtime::ZeroPadNumber(ap_account, 6));
      set(10, runtime::ZeroPad(v.cash_code, 1));
      set(11, runtime::MKD(v.discount));
      set(12, runtime::MKI(v.discount_date));
      set(13, runtime::PaddedText(po_.APGeneration, 2));
      set(14, type);
      set(15, "Y");
      // The keys are made last, from the finished record. The check number is passed in its
      // eight-digit form, the form CheckNumberUsed searches for.
      const std::array<std::string, 4> keys = shared::DetailRecordKeys(table_, detail, vendor, v.date, check);
      shared::Appender details(rt_, kDetailSlot);
      p.Add(kDetailSlot, details.Peek(), detail, {keys.begin(), keys.end()});
      shared::UpdateVendorAmounts(table_, vendor_record, 0, v.amount, 0, v.discount, false);
      const std::string reference = PrepaidReference(v.check);
      // The payment balances in itself. For 310.00 with a discount of 6.20 it posts 310.00 to A/P,
      // -303.80 to cash and -6.20 to discounts taken. Amounts below a cent make no transfer.
      if (AtLeastACent(v.amount)) transfer(ap_account, reference, id + " - Payments", v.amount);
      const double cash = rules_.cash_accounts[static_cast<std::size_t>(v.cash_code)];
      if (AtLeastACent(v.discount - v.amount)) transfer(cash, reference, id + " - Cash", v.discount - v.amount);
      if (AtLeastACent(v.discount)) transfer(discount_account_, reference, id + " - Discounts Taken", -v.discount);
    }
    // Called once, after both the invoice and any payment have changed the record, so each field
    // moves by its total difference.
    VendorAmountSteps(before, vendor_record, vendor_at_, vendor_lock_, p);

    if (po_mode) {
      // What is left to invoice; InvoicesOf leaves the order when this reaches zero.
      order.balance = ROUND(order.balance - v.amount, 2);
      const double on_order = runtime::RecordReader(before).Double(kVendorOnOrderField);
      UpdatePurchaseOrderSteps(po_, files_, order, close, vendor_at_, on_order, p);
    }
    // The job-cost transfers follow the invoice's own steps, their lines
    // carried in the journal's next step.
    if (jc != nullptr && ap_.JobCostDistribution) p.then = JobCostThen(invoice_at, v.date, *jc, p.then);
    Post(po_, std::move(p), OrderLinesOf(files_), WaitForLock(po_), InvoicePostingFiles(po_, files_));
    runtime::ReleaseLockGroup(rt_, kAppendLock);
    // The vendor stays held for its (or the order's) next invoice.
    Slot(rt_, kVendorSlot).SlotRecordPos = vendor_at_;
    runtime::RecordInUseCheck(rt_, vendor_lock_);
    rt_.StatusWord = 0;
    order.invoiced = true;
    added = true;
    // A closed order has nothing left to invoice, whatever the amounts say, so InvoicesOf ends
    // with it.
    if (close) order.balance = 0;
  }

 public:
  // The automatic invoices of the starting date's month (see
  // AutoInvoiceDueOn): the A/P options file is taken alone first, so no
  // other program works in the A/P files meanwhile; each invoice made is one
  // posting with its record's new schedule. False when the options file is
  // held by another program ("109").
  bool ProcessAutoInvoices(std::int16_t starting_date) {
    Slot(rt_, shared::kOptionsSlot).SlotOpenMode = 15;
    // The files are closed and opened again because a new open mode can take effect only when a
    // file is opened.
    runtime::CloseFiles(rt_);
    if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt_); opened.status != 0) {
      rt_.StatusWord = 0;
      if (opened.status == 5) {
        ShowPOMessage(po_, "", "109");
      } else {
        ShowPOMessage(po_, Slot(rt_, opened.failing_slot).SlotTitle + " could not be opened.");
      }
      return false;
    }
    runtime::ShowScript(rt_, "[M0101KLRRR]Scanning For Auto Invoices, Please Wait...<>");
    // The records in key-1 order, taken first: a posting moves the slot.
    std::vector<std::int32_t> positions;
    runtime::FileSlotEntry& autos = Slot(rt_, kAutoSlot);
    autos.SlotKeyNumber = 1;
    rt_.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt_);
    // Operation 0 starts the walk and operation 2 moves to the next key. A changed-key status
    // still stands on a record, so its position is taken as well.
    while (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged) {
      positions.push_back(autos.SlotRecordPos);
      rt_.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt_);
    }
    // Running out of keys is the normal end, and so is a start that finds nothing; other statuses
    // are reported.
    if (rt_.StatusWord != runtime::kEndOfIndex && rt_.StatusWord != runtime::kNotExact) shared::ErrorReport(rt_);
    rt_.StatusWord = 0;
    for (const std::int32_t at : positions) {
      std::string record;
      // Read again at its turn, as the record may have been deleted since the positions were
      // collected.
      if (!Live(rt_, kAutoSlot, at, record)) continue;
      AutoInvoice(at, record, starting_date);
    }
    return true;
  }

 private:
  // One automatic-invoice record: its invoice made when it is due and its
  // number is new for the vendor.
  void AutoInvoice(std::int32_t auto_at, std::string record, std::int16_t starting_date) {
    // The arrays are indexed by field number, so there is an unused place 0 and fields 1 to 33. A
    // field's value is taken from the array that fits its type.
    constexpr int kFields = 34;
    std::array<std::string, kFields> texts;
    std::array<double, kFields> numbers{};
    std::array<std::int16_t, kFields> integers{};
    shared::UnpackRecordFields(table_, kAutoSlot, record, texts, numbers, integers);
    if (texts[3] != "A") return;
    const std::string vendor = runtime::PaddedText(texts[1], 6);
    const std::optional<std::string> vendor_record = FindRecord(rt_, kVendorSlot, 1, vendor);
    if (!vendor_record) {
      rt_.StatusWord = 0;
      return;
    }
    // Taken at once, before another lookup can move the vendor slot.
    const std::int32_t vendor_at = Slot(rt_, kVendorSlot).SlotRecordPos;
    const std::string name = shared::GetField(table_, kVendorSlot, shared::vend::kName, *vendor_record);
    runtime::ShowScript(rt_, "[M1020ZL]Working On: " + runtime::TrimBlanks(vendor) + " " + name + "<>");

    AutoInvoiceSchedule schedule;
    schedule.amount = numbers[4];
    schedule.invoice_day = integers[5];
    schedule.discount_day = integers[6];
    schedule.discount_percent = numbers[7];
    schedule.duration = integers[8];
    schedule.first_month = integers[9];
    schedule.frequency = integers[10];
    schedule.last_month = integers[11];
    schedule.count = integers[12];
    const AutoInvoiceDue due = AutoInvoiceDueOn(schedule, starting_date);
    if (!due.due) return;
    // The invoice date is part of the number, so each month's invoice has its own key. A second
    // run for the same month finds the first invoice and makes no other.
    const std::string number =
        runtime::PaddedText(texts[2] + " Auto Inv. - " + runtime::DateToText(due.invoice_date), 23);
    if (FindRecord(rt_, kInvoiceSlot, 1, vendor + "1" + number)) {
      rt_.StatusWord = 0;
      return;  // made already: the record stays as it is
    }
    rt_.StatusWord = 0;

    InvoiceValues v;
    v.date = due.invoice_date;
    v.amount = FnRound2(schedule.amount);
    v.due = due.invoice_date;
    v.discount = due.discount;
    v.discount_date = due.discount_date;
    v.comment = texts[31];
    v.ap_code = integers[14];
    v.cash_code = integers[13];
    for (std::size_t k = 0; k < kDistributionLines; ++k) {
      v.accounts[k] = static_cast<std::int32_t>(numbers[15 + k]);
      v.amounts[k] = numbers[23 + k];
    }
    JobCostLines jc;
    const runtime::RecordReader lines(texts[33]);
    for (std::size_t k = 0; k < kJobCostLines; ++k) {
      const std::string line = texts[33].substr(22 * k, 22);
      jc.jobs[k] = line.substr(0, 6);
      jc.phases[k] = line.substr(6, 2);
      jc.costs[k] = line.substr(8, 6);
      jc.amounts[k] = lines.Double(22 * k + 15);
    }

    // These change the copy in memory only. When the append lock is declined below, the file keeps
    // the old schedule and the record comes due again in a later run.
    integers[11] = static_cast<std::int16_t>(due.last_month);
    integers[12] = static_cast<std::int16_t>(due.count);
    integers[32] = due.invoice_date;
    shared::FieldsToRecord(table_, kAutoSlot, record, texts, numbers, integers);

    if (!HoldAppends(po_)) return;
    report_.Invoice(vendor, name, number, v, jc, "Add Auto Invoice Invoice");
    Posting p;
    const std::int32_t invoice_at = AddInvoiceStep(vendor, number, InvoiceType(v.amount, v.discount), v, p);
    shared::Appender gl(rt_, shared::kGLTransferSlot);
    std::int32_t gl_at = gl.Peek();
    auto transfer = [&](double account, const std::string& description, double amount) {
      const std::string r = shared::GLTransferRecord(static_cast<std::int32_t>(account), runtime::TrimBlanks(number),
                                                     v.date, description, amount);
      p.Add(shared::kGLTransferSlot, gl_at, r, {r.substr(0, 6)});
      gl_at += static_cast<std::int32_t>(r.size());
    };
    // This code comes from the record and has not been through the screen's rules, so its range is
    // tested before it is used as an index.
    const double ap_account =
        v.ap_code >= 1 && v.ap_code <= 9 ? rules_.ap_accounts[static_cast<std::size_t>(v.ap_code)] : 0;
    if (AtLeastACent(v.amount)) transfer(ap_account, "A/P Entered Auto Invoices", -v.amount);
    for (std::size_t k = 0; k < kDistributionLines; ++k) {
      if (v.accounts[k] != 0 && FnRound2(v.amounts[k]) != 0) {
        transfer(v.accounts[k], "A/P Auto Invoice Distribution", FnRound2(v.amounts[k]));
      }
    }
    std::string after = *vendor_record;
    shared::UpdateVendorAmounts(table_, after, v.amount, 0, 0, 0, false);
    VendorAmountSteps(*vendor_record, after, vendor_at, kVendorLock, p);
    // The record's new schedule is a step of the posting: an invoice is
    // never made without it, nor the schedule moved without the invoice.
    p.Put(kAutoSlot, auto_at, record);
    // No order lines follow an automatic invoice, so nothing stands behind the job-cost step.
    if (ap_.JobCostDistribution) p.then = JobCostThen(invoice_at, v.date, jc, "");
    Post(po_, std::move(p), OrderLinesOf(files_), WaitForLock(po_), InvoicePostingFiles(po_, files_));
    // Both locks are given back after each invoice, so other terminals can get at the vendor
    // between two of them.
    runtime::ReleaseLockGroup(rt_, kAppendLock);
    runtime::ReleaseLockGroup(rt_, kVendorLock);
    rt_.StatusWord = 0;
    added = true;
  }

  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  const PayablesValues& ap_;
  const shared::FieldTable& table_;
  InvoiceFiles files_;
  InvoiceReport& report_;
  InvoiceRules rules_;
  shared::KeySetConditions conditions_;
  std::vector<std::string> ap_items_, cash_items_;
  std::int32_t discount_account_ = 0;
  std::string template_;
  std::int16_t default_date_ = kNoDate;
  std::int16_t starting_date_ = kNoDate;
  bool beginning_balances_ = false;
  bool auto_invoices_ = false;
  // Valid from a successful TakeVendor on; the automatic invoices keep their vendor's position in
  // a local variable.
  std::int32_t vendor_at_ = 0;
  int vendor_lock_ = kVendorLock;  // the vendor's lock group: 2 with an order, 1 in the A/P mode
  std::string vendor_name_;
};

}  // namespace

// Finishing may add records at the ends of the files, so the append lock is taken here as for a
// new invoice. The same step function is handed over, which lets a posting that stopped before its
// job-cost transfers carry on with them. False also comes back when the user would not wait for
// the lock.
bool FinishStoppedInvoice(POState& po, const InvoiceFiles& files) {
  if (!HoldAppends(po)) return false;
  const bool finished = FinishPosting(po, OrderLinesOf(files), WaitForLock(po), InvoicePostingFiles(po, files));
  runtime::ReleaseLockGroup(po.rt, kAppendLock);
  return finished;
}

// Runs the task from start to end: it begins the report, finishes a stopped posting, and lets the
// entry work through orders or vendors according to the module. Leaving at the opening questions
// still passes through the closing steps, so the report is ended and the locks are given back
// either way.
void EnterInvoices(POState& po, const PayablesValues& ap, const shared::FieldTable& table, const InvoiceFiles& files) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.ScreenOption = 0;
  const TaskReport start = StartTaskReport(po, 4);
  if (start == TaskReport::kTaskEnds) {
    ProgramSwitchPO(po);
    return;
  }
  // An invoice a stop interrupted is stored to its end before anything else.
  const bool finished = FinishStoppedInvoice(po, files);
  InvoiceReport report(po, start == TaskReport::kReportOn);
  InvoiceEntry entry(po, ap, table, files, report);
  std::int16_t left_with = 0;
  if (entry.Start()) {
    if (po.ModulePrefix == "PO") {
      entry.Run();
    } else {
      entry.RunVendors();
    }
  }
  // Saved before the closing steps, whose output may change the key code, and put back just before
  // the program switch.
  left_with = rt.InputKeyCode;
  report.End();
  if (po.TaskEndFlags[4] != 'N' && (entry.added || finished)) runtime::ShowScript(rt, "[M0101LK]<>");
  runtime::ReleaseLockGroup(rt, kVendorLock);
  runtime::ReleaseLockGroup(rt, 1);
  rt.InputKeyCode = left_with;
  ProgramSwitchPO(po);
}

}  // namespace purchasing
