// The header fields of invoice entry (ship-to address, P.O., salesman,
// terms, dates, shipped via, job/order, sales-tax code and, for repeating
// invoices, the schedule), their checks after each field, the F10 step with
// the tax-code test and ACCEPT; the credit-limit warnings.
#include <array>
#include <cmath>

#include "invoicing/arsilib.h"
#include "invoicing/si_dialogs.h"
#include "invoicing/sientry.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/pick_list.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

// The field numbers are one-based: field n is kItems[n - 1] and case n of Ref, so a field that is
// added or moved must change in all three places. The tax code, 13, is the last field of a current
// invoice; 14 to 18 are the schedule.
constexpr int kTermsField = 9;
constexpr int kTaxField = 13;
constexpr int kFrequencyField = 14;
constexpr int kBeginningField = 15;
constexpr int kPeriodsField = 16;
constexpr int kLastInvoiceField = 17;
constexpr int kStatusField = 18;

// The items of the header's field list, in field order.
constexpr std::array<std::string_view, 18> kItems = {
    "A055025009", "A065025009", "A075025009", "A085025009", "A096510009", "A101514010",
    "D111508019", "A121508020", "N{!2  0}131501160", "D141508021", "A151528022", "A161506023",
    "C{!2  0}114503161", "C{!2  0}146401098", "D{!   0}156408100", "N{!   0}166403099", "B176408220",
    "C{!   0}186401221"};
constexpr std::string_view kFrontKeys = "{   0}[H]";
constexpr std::string_view kFrequencies = "WTMBQSA";

// Current invoices stop at the tax code. The count is also where EnterHeaderFields wraps around,
// so the schedule fields cannot be reached unless the invoice is repeating.
int FieldCount(const EntryValues& v) { return v.repeating ? 18 : 13; }

// The header's values as the fields edit them.
struct HeaderFieldValues {
  // The header keeps terms, frequency and status as single characters, while the fields edit a
  // number and strings. Terms '3' becomes 3; a blank or any other character becomes 0, which the
  // terms check treats as not yet chosen.
  explicit HeaderFieldValues(const InvoiceHeader& h)
      : terms(static_cast<std::int16_t>(h.TermsCode >= '1' && h.TermsCode <= '9' ? h.TermsCode - '0' : 0)),
        frequency(1, h.Frequency),
        status(1, h.Status) {}

  // The way back from the edited values. Terms outside 1 to 9 are stored as a blank, not as some
  // other character, and an emptied frequency or status also becomes a blank.
  void Into(InvoiceHeader& h) const {
    h.TermsCode = terms >= 1 && terms <= 9 ? static_cast<char>('0' + terms) : ' ';
    h.Frequency = frequency.empty() ? ' ' : frequency[0];
    h.Status = status.empty() ? ' ' : status[0];
  }

  // Most references point straight into the header, but terms, frequency and status point into
  // this object. Those three reach the header only through Into, and both objects must outlive the
  // input call that uses the reference.
  runtime::FieldRef Ref(InvoiceHeader& h, int field) {
    switch (field) {
      case 1: return &h.ShipToName;
      case 2: return &h.ShipToAddress[0];
      case 3: return &h.ShipToAddress[1];
      case 4: return &h.ShipToAddress[2];
      case 5: return &h.ShipToZip;
      case 6: return &h.PONumber;
      case 7: return &h.PODate;
      case 8: return &h.Salesman;
      case 9: return &terms;
      case 10: return &h.ShipDate;
      case 11: return &h.ShippedVia;
      case 12: return &h.JobOrder;
      case 13: return &h.TaxCode;
      case 14: return &frequency;
      case 15: return &h.BeginningDate;
      case 16: return &h.Periods;
      case 17: return &h.LastInvoiceDate;
      default: return &status;
    }
  }

  std::int16_t terms;
  std::string frequency;
  std::string status;
};

bool WantsList(std::int16_t key) { return key == console::key::function_key(2); }

}  // namespace

std::string RateText(float rate) {
  // The test is written as a negation so that a rate that is not a number also takes this way out.
  if (!(rate > 0)) return " 0.000";
  // The small addition keeps a float just below its decimal value from losing a thousandth in the
  // cut. A rate of 6.5 becomes about 6.5001, is cut to 6.500 and padded with one blank to six
  // places.
  std::string text = runtime::NumberText(rate + 0.0001F);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    text = runtime::TrimRight(text) + ".000";
  } else {
    text = text.substr(0, point + 4);
    while (text.size() < point + 4) text += '0';
  }
  text = runtime::TrimBlanks(text);
  if (text.size() >= 6) return text.substr(text.size() - 6);
  return std::string(6 - text.size(), ' ') + text;
}

void ShowTaxAndTerms(SIState& si, EntryValues& v) {
  v.tax_on_file = ReadTaxCode(si, v.header.TaxCode, v.tax);
  // Without a tax record the levels are replaced by those of a blank one, so that the rates of a
  // code shown earlier do not stay in v.tax.
  if (!v.tax_on_file) v.tax = DecodeTaxCode(std::string(kTaxCodeLength, ' '));
  std::array<std::string, 7> texts;
  for (std::size_t k = 0; k < kTaxLevels; ++k) {
    // Level k fills texts 2k and 2k + 1, its description and its rate. Text 6 is left for the
    // terms, and the display script below takes the seven in this order.
    texts[2 * k] = v.tax_on_file ? v.tax.Levels[k].Description : "";
    texts[2 * k + 1] = v.tax_on_file ? RateText(v.tax.Levels[k].Rate) : RateText(0);
  }
  // Terms '1' gives index 0. A blank terms code gives a negative index and shows an empty
  // description.
  const int terms = v.header.TermsCode - '1';
  texts[6] = terms >= 0 && terms < kTermsCodes ? si.Options.TermsDescriptions[static_cast<std::size_t>(terms)] : "";
  runtime::FieldListInput(si.rt, "[H]<A115020A117206A125020A127206A135020A137206A131911!",
                          {&texts[0], &texts[1], &texts[2], &texts[3], &texts[4], &texts[5], &texts[6]});
}

void ShowHeaderFields(SIState& si, EntryValues& v) {
  if (v.repeating) {
    runtime::ShowScript(si.rt,
                        "[M1445]FREQUENCY........:[M1545]BEGINNING DATE...:[M1645]PERIODS TO INV...:"
                        "[M1745]LAST INV. DATE...:[M1845]INVOICE STATUS...:<>");
  }
  std::string script = std::string(kFrontKeys) + "<";
  HeaderFieldValues values(v.header);
  std::vector<runtime::FieldRef> refs;
  for (int k = 1; k <= FieldCount(v); ++k) {
    script += kItems[static_cast<std::size_t>(k - 1)];
    refs.push_back(values.Ref(v.header, k));
  }
  runtime::FieldListInput(si.rt, script + "!", refs);
}

namespace {

// The check after field `field` ended with `key`: true when the cursor may
// move on (a list choice also moves on), false when it stays.
bool HeaderFieldCheck(SIState& si, EntryValues& v, HeaderFieldValues& values, int field, std::int16_t key) {
  runtime::RunTimeShareBlock& rt = si.rt;
  switch (field) {
    case kTermsField: {
      // A value of 0 opens the list just as F2 does, so Enter on blank terms cannot pass. Leaving
      // the list without a choice keeps the cursor in the field.
      if (WantsList(key) || values.terms == 0) {
        const std::int16_t chosen = PopUpMenu(si, TermsMenu(si, "02Y0002112181853010512345<<Select Terms Code>", "012"));
        if (chosen < 1 || chosen > kTermsCodes) return false;
        values.terms = chosen;
      }
      if (values.terms < 1 || values.terms > kTermsCodes) {
        Tell(si, "019");
        return false;
      }
      // The terms go into the header first because ShowTaxAndTerms takes the description from
      // v.header, not from the edited values.
      values.Into(v.header);
      ShowTaxAndTerms(si, v);
      return true;
    }
    case kTaxField: {
      if (WantsList(key) || runtime::TrimBlanks(v.header.TaxCode).empty()) {
        const std::optional<std::string> chosen =
            PickKeyFromFile(si, si.slot.Tax, "01Y000211148217901@@< SELECT TAX CODE >", "", 1, 3, 10, 20);
        if (!chosen) return false;
        v.header.TaxCode = *chosen;
      }
      TaxCode tax;
      if (!ReadTaxCode(si, v.header.TaxCode, tax)) {
        Tell(si, "020");
        return false;
      }
      ShowTaxAndTerms(si, v);
      return true;
    }
    case kFrequencyField: {
      if (WantsList(key) || runtime::TrimBlanks(values.frequency).empty()) {
        const std::int16_t chosen =
            PopUpMenu(si, {"01Y01021122220450107WTMBQSA<< SELECT FREQUENCY >", " W - WEEKLY ", " T - BI-WEEKLY ",
                       " M - MONTHLY ", " B - BI-MONTHLY ", " Q - QUARTERLY ", " S - SEMI-ANNUALLY ",
                       " A - ANNUALLY "});
        if (chosen < 1 || chosen > 7) return false;
        // The menu lines stand in the order of kFrequencies, so the third choice, monthly, takes
        // the letter at index 2, which is M.
        values.frequency = std::string(1, kFrequencies[static_cast<std::size_t>(chosen - 1)]);
      }
      if (values.frequency.empty() || kFrequencies.find(values.frequency[0]) == std::string_view::npos) {
        Tell(si, "074");
        return false;
      }
      values.Into(v.header);
      return true;
    }
    case kBeginningField:
      if (v.header.BeginningDate == kNoDate) {
        Tell(si, "", "The Beginning Date field cannot be blank.");
        return false;
      }
      return true;
    case kPeriodsField:
      if (v.header.Periods < 1) {
        Tell(si, "", "The Periods to Invoice field must be greater than 0.");
        return false;
      }
      return true;
    case kStatusField:
      if (values.status != "A" && values.status != "I") {
        Tell(si, "075");
        return false;
      }
      values.Into(v.header);
      return true;
    default:
      (void)rt;
      return true;
  }
}

// Whether the value of checked field `field` may be stored. Every key but
// F10 leaves a field through its check; F10 leaves the field it is pressed
// in without it, so that field's value is looked at before ACCEPT.
bool HeaderValueAllowed(const EntryValues& v, const HeaderFieldValues& values, int field) {
  switch (field) {
    case kTermsField: return values.terms >= 1 && values.terms <= kTermsCodes;
    case kFrequencyField: return !values.frequency.empty() && kFrequencies.find(values.frequency[0]) != std::string_view::npos;
    case kBeginningField: return v.header.BeginningDate != kNoDate;
    case kPeriodsField: return v.header.Periods >= 1;
    case kStatusField: return values.status == "A" || values.status == "I";
    // The tax code is not looked at here, since AcceptHeader reads and tests it itself and answers
    // 4 when it will not do.
    default: return true;
  }
}

}  // namespace

int AcceptHeader(SIState& si, EntryValues& v) {
  runtime::RunTimeShareBlock& rt = si.rt;
  TaxCode tax;
  // This test is stricter than the one after the tax field, which asks only that the code is on
  // file: here its status must also be 'A'. The answer 4 makes the caller put the cursor on the
  // tax code.
  if (!ReadTaxCode(si, v.header.TaxCode, tax) || tax.Status != 'A') {
    Tell(si, "020");
    return 4;
  }
  // The brackets, rates and limits of the three levels, for the tax of the
  // lines.
  v.tax = tax;
  v.tax_on_file = true;
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[M2001L]ACCEPT (Y/N):[H]<Y001501128>";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = -1;
  runtime::InputYesNoField(rt);
  const std::int16_t key = rt.InputKeyCode;
  runtime::ShowScript(rt, "[M2001L]                        <>");
  // The key is looked at before the answer, so a special key leaves the invoice whatever the
  // Yes/No value holds. The header is written only after a plain Yes.
  if (key != 0) return 2;
  if (rt.YesNoAnswer == 0) return 3;
  FinishNewHeader(si, v);
  return 0;
}

int EnterHeaderFields(SIState& si, EntryValues& v, bool /*has_ship_tos*/) {
  runtime::RunTimeShareBlock& rt = si.rt;
  ShowTaxAndTerms(si, v);
  ShowHeaderFields(si, v);
  const int count = FieldCount(v);
  int field = 1;
  for (;;) {
    // The edited values are taken anew from the header for each field, so a value chosen from a
    // list in the last round is what the next field starts from.
    HeaderFieldValues values(v.header);
    const std::string script =
        std::string(kFrontKeys) + "<" + std::string(kItems[static_cast<std::size_t>(field - 1)]) + ">";
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, script, {values.Ref(v.header, field)});
    // This comes before the key is examined, because F10 goes on to AcceptHeader and must find the
    // value just typed already in the header.
    values.Into(v.header);
    const std::int16_t key = rt.InputKeyCode;
    if (key == console::key::kF10) {
      if (!HeaderValueAllowed(v, values, field)) {
        // The field's own message (or its list, for a blank value), and the
        // cursor stays on it.
        if (HeaderFieldCheck(si, v, values, field, 0)) ShowHeaderFields(si, v);
        continue;
      }
      const int accepted = AcceptHeader(si, v);
      if (accepted == 4) {
        field = kTaxField;
        continue;
      }
      // No at ACCEPT returns to the field in which F10 was pressed.
      if (accepted == 3) continue;
      return accepted;
    }
    if (!HeaderFieldCheck(si, v, values, field, key)) continue;
    values.Into(v.header);
    if (WantsList(key) || field == kTermsField || field == kTaxField || field == kFrequencyField) {
      // A choice from a list is shown in its field.
      ShowHeaderFields(si, v);
    }
    const bool forward = key == 0 || WantsList(key);
    if (!forward && key == console::key::kEscape && field == 1) return 1;
    // The last invoice date is shown but never entered, so the cursor steps over it both ways:
    // from 16 forward to 18, and from 18 back to 16.
    do {
      field = forward ? (field == count ? 1 : field + 1) : (field == 1 ? count : field - 1);
    } while (field == kLastInvoiceField);
  }
}

// ---- Customer and credit limit -----------------------------------------------------------------

bool HistoryWarns(const InvoiceHistoryRecord& history, bool found) {
  // An earlier invoice of this number with no cash receipt ("C") applied
  // to it: posting this one would put two invoices on one open item.
  return found && history.c_count == 0 && history.c_amount == 0;
}

double LineCreditExcess(const Customer& c, double net, double line_amount, double payments, double saved_total) {
  // Payment lines carry negative amounts, so adding them lowers the excess. With net 900, balance
  // 500, a line of 200, payments of -100 and a limit of 1000, nothing unposted and nothing saved,
  // the excess is 500.
  return RoundTo(net + c.Balance + line_amount + payments - c.CreditLimit + c.Unposted - saved_total, 2);
}

double TotalCreditExcess(const Customer& c, double invoice_total, double payments, double saved_total) {
  return RoundTo(invoice_total + c.Balance + payments - c.CreditLimit + c.Unposted - saved_total, 2);
}

bool LineCreditWarns(const Customer& c, double line_amount, double excess, char credit_check) {
  // A limit below one cent counts as no limit. The constant lies just under 0.01 so that a limit
  // of exactly one cent still passes the comparison.
  return line_amount > 0.005 && excess > 0 && c.CreditLimit > 0.0099999998 && credit_check == 'Y';
}

bool TotalCreditWarns(const Customer& c, double invoice_total, double payments, double excess, char credit_check) {
  // An invoice that its payments cover in full gives no warning: 250 with payments of -250 leaves
  // 0, even when the customer is over the limit already.
  return excess >= 0.0099999998 && c.CreditLimit != 0 && credit_check == 'Y' && invoice_total + payments > 0;
}

void ShowCreditWarning(SIState& si, const Customer& c, double excess) {
  double limit = RoundTo(c.CreditLimit, 2);
  runtime::FieldListInput(si.rt, "[M1901KHB]CREDIT LIMIT[S15]EXCEEDED BY<Q001411Q004011!", {&limit, &excess});
}

void LineCreditCheck(SIState& si, const EntryValues& v, double net, double line_amount, double payments) {
  // A repeating invoice is not measured against the credit limit on its line screen.
  if (v.repeating) return;
  const double excess = LineCreditExcess(v.customer, net, line_amount, payments, v.SavedTotal);
  if (LineCreditWarns(v.customer, line_amount, excess, si.Options.CreditCheck)) {
    ShowCreditWarning(si, v.customer, excess);
  }
}

}  // namespace invoicing
