/*
 * Turns accounts-receivable customers into point-of-sale records, splitting the name into last and
 * first name and the third address line into city and state. PointOfSaleCustomer rebuilds the
 * whole file in mode 0 and handles one customer in other modes; both paths run SplitCustomerName,
 * let the user correct the guess in EditPosCustomer and store it through WritePosCustomer. The
 * rebuild asks for the module exclusively in CreatePosCustomerFile and returns to shared use
 * before the menu. During it slot 1 is the new file and slot 2 the customer file that is walked. A
 * rebuild that is given up deletes what it has written.
 */
#include "invoicing/poscust.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "invoicing/arsilib_switch.h"
#include "invoicing/netfuncs.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_moves.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ccmodsm2.h"
#include "shared/suite_conventions.h"

namespace invoicing {

// SplitCityState takes the first entry that starts with the words it found, so the order counts
// for shortened names: MISS fits MISSISSIPPI alone, while MIS would fit MISSOURI too and takes the
// earlier MISSISSIPPI.
const StateName kStateNames[56] = {
    {"AL", "ALABAMA"}, {"AK", "ALASKA"}, {"AS", "AMERICAN SAMOA"}, {"AZ", "ARIZONA"}, {"AR", "ARKANSAS"},
    {"CA", "CALIFORNIA"}, {"CO", "COLORADO"}, {"CT", "CONNECTICUT"}, {"DE", "DELAWARE"},
    {"DC", "DISTRICT OF COLUMBIA"}, {"FL", "FLORIDA"}, {"GA", "GEORGIA"}, {"GU", "GUAM"}, {"HI", "HAWAII"},
    {"ID", "IDAHO"}, {"IL", "ILLINOIS"}, {"IN", "INDIANA"}, {"IA", "IOWA"}, {"KS", "KANSAS"}, {"KY", "KENTUCKY"},
    {"LA", "LOUISIANA"}, {"ME", "MAINE"}, {"MP", "MARIANA ISLANDS"}, {"MD", "MARYLAND"}, {"MA", "MASSACHUSETTS"},
    {"MI", "MICHIGAN"}, {"MN", "MINNESOTA"}, {"MS", "MISSISSIPPI"}, {"MO", "MISSOURI"}, {"MT", "MONTANA"},
    {"NE", "NEBRASKA"}, {"NV", "NEVADA"}, {"NH", "NEW HAMPSHIRE"}, {"NJ", "NEW JERSEY"}, {"NM", "NEW MEXICO"},
    {"NY", "NEW YORK"}, {"NC", "NORTH CAROLINA"}, {"ND", "NORTH DAKOTA"}, {"OH", "OHIO"}, {"OK", "OKLAHOMA"},
    {"OR", "OREGON"}, {"PA", "PENNSYLVANIA"}, {"PR", "PUERTO RICO"}, {"RI", "RHODE ISLAND"},
    {"SC", "SOUTH CAROLINA"}, {"SD", "SOUTH DAKOTA"}, {"TN", "TENNESSEE"}, {"TX", "TEXAS"}, {"UT", "UTAH"},
    {"VT", "VERMONT"}, {"VI", "VIRGIN ISLANDS"}, {"VA", "VIRGINIA"}, {"WA", "WASHINGTON"},
    {"WV", "WEST VIRGINIA"}, {"WI", "WISCONSIN"}, {"WY", "WYOMING"},
};

namespace {

// Makes exactly n characters by cutting or by padding with blanks. The fixed columns of the record
// depend on it: one field of another length would shift all that follow.
std::string Fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string LeftTrim(std::string_view s) {
  const std::size_t at = s.find_first_not_of(' ');
  return at == std::string_view::npos ? std::string() : std::string(s.substr(at));
}

// Every occurrence of `what` taken out of `s`.
std::string Without(std::string_view s, char what) {
  std::string out;
  for (char c : s) {
    if (c != what) out += c;
  }
  return out;
}

// A start past the end gives an empty string, where substr would throw, so callers can cut short
// names without checking their length.
std::string Mid(std::string_view s, std::size_t from, std::size_t n = std::string_view::npos) {
  if (from >= s.size()) return {};
  return std::string(s.substr(from, n));
}

bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

template <typename Words>
bool ContainsAny(std::string_view s, const Words& words) {
  return std::any_of(std::begin(words), std::end(words), [&](std::string_view w) { return Contains(s, w); });
}

// Words that mark a company anywhere in the name: with their period, and
// with the blanks or comma around them that make them words.
constexpr std::string_view kCompanyWords[] = {
    "CO.", "CORP.", "INC.", "PSC.", "COMPANY", "CPA", "LTD.", "PC.", "PA.", "P.C.", "P.A."};
// CORP stands without blanks and so finds CORPORATION too, while CO needs them, so that COLE or
// SCOTT does not make a company.
constexpr std::string_view kCompanyWordsSpaced[] = {
    " CO ", "CORP", ",INC", " INC ", "PSC", "COMPANY", " LTD ", " LTD", " PC ", " PA ", ",PC ", ",PA "};
// Compared with the trimmed name. A name that fills all 29 characters has no blank behind its last
// word, so " CO " cannot match there.
constexpr std::string_view kCompanyEndings[] = {" CO", " INC", " PC", " PA"};

// These are looked for before "&" and " AND " make a name a company, since many of them contain
// one or the other.
constexpr std::string_view kCoupleTitles[] = {
    "MR AND MRS",  "MR OR MRS",    "MRS AND MR",   "MRS OR MR",   "MR AND MS",    "MR OR MS",    "MS AND MR",
    "MS OR MR",    "MR. AND MRS.", "MR. OR MRS.",  "MRS. AND MR.", "MRS. OR MR.", "MR. AND MS.", "MR. OR MS.",
    "MS. AND MR.", "MS. OR MR.",   "DR. AND MRS",  "PASTOR",       "PAS AND MRS",  "SGT AND MRS", "PFC AND MRS",
    "LCP AND MRS", "CPT AND MRS",  "MR & MRS",     "MRS & MR",     "MR & MS",      "MS & MR",     "MR. & MRS.",
    "MRS. & MR.",  "MR. & MS.",    "MS. & MR.",    "DR. & MRS",    "PASTOR",       "PAS & MRS",   "SGT & MRS",
    "PFC & MRS",   "LCP & MRS",    "CPT & MRS"};

constexpr std::string_view kPeriodTitles[] = {"DR.", "SGT.", "CPT.", "PAS.", "PFC.", "LCP.", "MRS.", "MR."};

constexpr std::string_view kParticles[] = {" VON ", " MAC ", " MC ", " VAN ", "-  ", " O' ",
                                           " D' ",  " LA ",  " DI ", " DA ",  " DC "};

// Last and first name of a person, or nothing when the name is a company.
struct PersonName {
  std::string first, last;
};

// F = the first word of n with its blank, L = what follows (17 at most).
PersonName FirstWordAndRest(std::string_view n) {
  const std::size_t blank = n.find(' ');
  if (blank == std::string_view::npos) return {std::string(n), ""};
  return {std::string(n.substr(0, blank + 1)), LeftTrim(Mid(n, blank, 17))};
}

// The first rule that fits decides: couple titles, a joining word, single titles, particles,
// comma, period, first blank, and at last a fixed cut. Each rule relies on the ones above it not
// having fitted, so their order is part of the result. n is expected in capitals, as the tables
// are. MR AND MRS JOHN SMITH gives first name JOHN and last name SMITH.
std::optional<PersonName> SplitPerson(std::string n) {
  bool couple = false;
  PersonName couple_name;
  for (std::string_view title : kCoupleTitles) {
    // Whatever stands before the title is dropped with it. n gets shorter on each pass, so the
    // loop ends, and the last title found decides the name.
    for (std::size_t at; (at = n.find(title)) != std::string::npos;) {
      n = LeftTrim(Mid(n, at + title.size()));
      couple_name = FirstWordAndRest(n);
      couple = true;
    }
  }
  if (couple) return couple_name;
  constexpr std::string_view kJoined[] = {"&", " AND "};
  // No couple title was found, so a joined name such as SMITH & JONES counts as a company;
  // SplitCustomerName sets Company to Y when nothing is returned.
  if (ContainsAny(n, kJoined)) return std::nullopt;

  bool titled = false;
  PersonName titled_name;
  for (std::string_view title : kPeriodTitles) {
    for (std::size_t at; (at = n.find(title)) != std::string::npos;) {
      // The title and the character after it are passed over.
      n = LeftTrim(Mid(n, at + title.size() + 1));
      const std::size_t blank = n.find(' ');
      // The title stays with the first name: DR. JANE DOE gives DR. JANE and DOE.
      titled_name.first = std::string(title) + " " + n.substr(0, blank);
      titled_name.last = blank == std::string::npos ? std::string() : LeftTrim(Mid(n, blank));
      titled = true;
    }
  }
  if (titled) return titled_name;

  // The table order decides, not the place in the name. The particle stays with the last name:
  // LUDWIG VON BEETHOVEN gives LUDWIG and VON BEETHOVEN.
  for (std::string_view particle : kParticles) {
    const std::size_t at = n.find(particle);
    if (at == std::string::npos) continue;
    return PersonName{runtime::TrimBlanks(n.substr(0, at)), runtime::TrimBlanks(Mid(n, at, 17))};
  }
  if (const std::size_t comma = n.find(','); comma != std::string::npos) {
    // The comma form has the last name in front: SMITH, JOHN gives first name JOHN and last name
    // SMITH. The 12 characters hold the comma, a blank and a first name of ten.
    return PersonName{LeftTrim(Without(Mid(n, comma, 12), ',')), Without(n.substr(0, comma + 1), ',')};
  }
  if (const std::size_t period = n.find('.'); period != std::string::npos) {
    return PersonName{n.substr(0, period + 1), LeftTrim(Mid(n, period + 1, 17))};
  }
  if (const std::size_t blank = n.find(' '); blank != std::string::npos && blank < 25) {
    return PersonName{n.substr(0, blank + 1), LeftTrim(Mid(n, blank, 17))};
  }
  const std::string cut = n.substr(0, 25);
  return PersonName{cut.substr(0, 10), Mid(cut, 10, 15)};
}

bool IsCompanyName(std::string_view n) {
  if (ContainsAny(n, kCompanyWords) || ContainsAny(n, kCompanyWordsSpaced)) return true;
  const std::string trimmed = runtime::TrimRight(n);
  return std::any_of(std::begin(kCompanyEndings), std::end(kCompanyEndings),
                     [&](std::string_view e) { return trimmed.ends_with(e); });
}

// A period counts as a letter so that N.Y. and D.C. stay one word; SplitCityState takes the
// periods out later.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '.'; }

// The run of letters that ends `s` at `end` (exclusive): its start.
std::size_t LetterRunStart(std::string_view s, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && IsLetter(s[start - 1])) --start;
  return start;
}

}  // namespace

std::string EncodePosCustomer(const PosCustomerRecord& pos) {
  // The nine fields take 117 characters in this order: 6, 15, 10, 1, 25, 25, 23, 2 and 10.
  // DecodePosCustomer reads by the same offsets (Company at 31, City at 82), so a change here has
  // to be made there too.
  std::string r = Fit(pos.CustomerId, 6) + Fit(pos.LastName, 15) + Fit(pos.FirstName, 10) + pos.Company +
                  Fit(pos.Address1, 25) + Fit(pos.Address2, 25) + Fit(pos.City, 23) + Fit(pos.State, 2) +
                  Fit(pos.Zip, 10);
  r.resize(kSupplementalCustomerLength, ' ');
  return r;
}

PosCustomerRecord DecodePosCustomer(std::string_view record) {
  // A short record is padded to the full length first, so that the fixed offsets below do not run
  // past its end.
  const std::string r = Fit(record, kSupplementalCustomerLength);
  PosCustomerRecord pos;
  pos.CustomerId = r.substr(0, 6);
  pos.LastName = r.substr(6, 15);
  pos.FirstName = r.substr(21, 10);
  pos.Company = r[31];
  pos.Address1 = r.substr(32, 25);
  pos.Address2 = r.substr(57, 25);
  pos.City = r.substr(82, 23);
  pos.State = r.substr(105, 2);
  pos.Zip = r.substr(107, 10);
  return pos;
}

void SplitCustomerName(const Customer& customer, PosCustomerRecord& pos, bool& lower_case) {
  pos = PosCustomerRecord{};
  pos.CustomerId = Fit(customer.Id, 6);
  pos.Address1 = Fit(customer.Address[0], 25);
  pos.Address2 = Fit(customer.Address[1], 25);
  pos.Zip = Fit(customer.Zip, 10);
  // The flag is about the ID alone: it is set when capitals would change it, as for acme. The ID
  // itself is stored as it is.
  lower_case = pos.CustomerId != Upper(pos.CustomerId);

  const std::string n = Fit(Upper(customer.Name), 29);
  std::string first, last;
  std::optional<PersonName> person;
  if (!IsCompanyName(n)) person = SplitPerson(n);
  if (person) {
    first = person->first;
    last = person->last;
    pos.Company = 'N';
  } else {
    first = n.substr(0, 10);
    last = n.substr(10, 15);
    pos.Company = 'Y';
  }
  pos.LastName = Fit(last, 15);
  pos.FirstName = Fit(first, 10);
  SplitCityState(customer, pos);
}

void SplitCityState(const Customer& customer, PosCustomerRecord& pos) {
  const std::string s = runtime::TrimRight(customer.Address[2]);
  // The state is the run of letters at the end of the line: MIAMI, FL gives w = FL and p = 7, and
  // the text before p, without its comma, becomes the city.
  std::size_t p = LetterRunStart(s, s.size());
  std::string w = s.substr(p);
  std::string city, state;
  if (w.empty()) {
    city = Without(s, ',');
  } else {
    auto prefix = [&](std::size_t w_length) { return runtime::TrimRight(s.substr(0, s.size() - w_length)); };
    std::string rest = prefix(w.size());
    w = Upper(w);
    // A state of two or three words: the words in front are taken in.
    auto take_word_before = [&] {
      // ALBANY, NEW YORK starts with w = YORK and p = 12; the word before makes it NEW YORK with p
      // = 8, so that NEW does not end up in the city.
      const std::size_t start = LetterRunStart(rest, rest.size());
      w = Upper(rest.substr(start)) + " " + w;
      p = start;
      rest = prefix(w.size());
    };
    constexpr std::string_view kSecondWords = "SAMOA|COLUMBIA|ISLANDS|HAMPSHIRE|JERSEY|MEXICO|YORK|CAROLINA|DAKOTA|RICO";
    const std::string rest_upper = Upper(rest);
    // The bar between the words keeps w from matching across two of them. VIRGINIA is tested
    // apart, as it is a state of its own unless WEST stands before it.
    if (w.size() > 2 && (Contains(kSecondWords, w) || (w == "VIRGINIA" && rest_upper.ends_with("WEST")))) {
      take_word_before();
    }
    if (w.size() > 2 && Contains("OF COLUMBIA", w)) take_word_before();
    // Only now are the periods removed: N.Y. turns into NY, which the length test below then takes
    // as an abbreviation.
    w = Without(w, '.');
    // A line ending in periods alone names no state.
    if (!w.empty()) {
      const bool by_abbreviation = w.size() == 2;
      // Stands if no entry fits: FLA is no beginning of FLORIDA, so its first two letters, FL, are
      // used.
      state = w.substr(0, 2);
      for (const StateName& entry : kStateNames) {
        if ((by_abbreviation ? entry.abbreviation : entry.name).starts_with(w)) {
          state = std::string(entry.abbreviation);
          break;
        }
      }
    }
    // With p at 0 the line holds the state alone, as in TEXAS, and the city stays blank.
    if (p > 0) city = Without(s.substr(0, p), ',');
  }
  pos.City = Fit(city, 23);
  pos.State = Fit(state, 2);
}

std::vector<std::string> LowerCaseIdLines(const std::vector<std::string>& ids, std::string_view title) {
  std::vector<std::string> lines;
  for (const std::string& id : ids) {
    lines.emplace_back();
    lines.push_back("Customer Id: " + id);
  }
  lines.emplace_back();
  lines.push_back(std::string(9, ' ') + "*** End of " + std::string(title) + " ***");
  return lines;
}

// ---- The window ---------------------------------------------------------------------------

namespace {

constexpr std::string_view kWindowLabels =
    "[W03M0201]Customer ID:[M0235]Customer Name:[M0401H]POINT OF SALE CUSTOMER NAME:[L]"
    "[M0615]Company? (Y/N): [M0814]Company:[M1014]Last:[M1214]First:[M1414]City:[M1446]State:<>";

// The window's fields: id, name, Company?, Company, Last, First, City, State.
constexpr std::array<std::string_view, 8> kFieldItems = {"A022606",    "A024925",    "Y063101239", "C082425240",
                                                        "C102115241", "C122210242", "A142123243", "C145302244"};

struct Screen {
  std::string id, name, is_company, company, last, first, city, state;

  // The order must match kFieldItems, since EditPosCustomer uses one index for both. The
  // references are made from addresses inside this Screen, so they must not outlive it.
  std::array<runtime::FieldRef, 8> Refs() {
    return {&id, &name, &is_company, &company, &last, &first, &city, &state};
  }
};

Screen ScreenOf(const PosCustomerRecord& pos, std::string_view customer_name) {
  Screen s;
  s.id = pos.CustomerId;
  s.name = Fit(customer_name, 25);
  s.is_company = pos.Company == 'Y' ? "Y" : "N";
  if (pos.Company == 'Y') {
    s.company = Fit(Upper(Fit(pos.FirstName, 10) + Fit(pos.LastName, 15)), 25);
    s.last = Fit("", 15);
    s.first = Fit("", 10);
  } else {
    s.company = Fit("", 25);
    s.last = Fit(pos.LastName, 15);
    s.first = Fit(pos.FirstName, 10);
  }
  s.city = Fit(pos.City, 23);
  s.state = Fit(pos.State, 2);
  return s;
}

// The record as the window's fields now stand.
void TakeScreen(const Screen& s, PosCustomerRecord& pos) {
  if (s.is_company == "Y") {
    pos.Company = 'Y';
    // ACME TOOLS INC is stored as ACME TOOLS in FirstName and the rest, with its leading blank, in
    // LastName. Trimming that part would lose the blank between the words when ScreenOf joins them
    // again.
    pos.FirstName = Fit(s.company, 10);
    pos.LastName = Fit(Mid(s.company, 10), 15);
  } else {
    pos.Company = 'N';
    pos.FirstName = Fit(s.first, 10);
    pos.LastName = Fit(s.last, 15);
  }
  pos.City = Fit(s.city, 23);
  pos.State = Fit(s.state, 2);
}

void ShowFields(runtime::RunTimeShareBlock& rt, Screen& s) {
  std::string list = "[W03H]<";
  for (std::string_view item : kFieldItems) list += item;
  const auto refs = s.Refs();
  runtime::FieldListInput(rt, list + "!", std::span<const runtime::FieldRef>(refs));
}

bool QuitWarning(runtime::RunTimeShareBlock& rt) {
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "011015052160<>", placed);
  runtime::ShowScript(rt, "[W01M0115KB] WARNING! [W01M0201K] All changes that you have made will be lost,"
                          "[W01M0301K] and the Supplemental Customer File will be deleted.<>");
  // N is the default, and a key code other than 0 asks again, so the file is given up only after
  // an entered Y.
  std::string answer = "N";
  for (;;) {
    runtime::FieldListInput(rt, "[W01M0401K] Are you sure that you want to quit? (Y/N): <Y000001246>", {&answer});
    if (rt.InputKeyCode == 0) break;
  }
  runtime::PopupWindowClose(rt, 1);
  return answer == "Y";
}

void Tell(runtime::RunTimeShareBlock& rt, std::string_view code, std::string_view text,
          std::string_view prompt = {}) {
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  rt.MessagePrompt = prompt.empty() ? rt.EnterPrompt : std::string(prompt);
  runtime::ShowMessageBox(rt);
  rt.MessageCode.clear();
}

}  // namespace

// Returns 0 with the accepted record in pos, or 1 when the user gives up, which is possible in
// mode 0 alone. The outer loop asks for acceptance; the inner one edits fields until F10 leads
// back to that question.
std::int16_t EditPosCustomer(SIState& si, PosCustomerRecord& pos, std::int16_t mode, std::string_view customer_name) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const PosCustomerRecord kept = pos;
  Screen s = ScreenOf(pos, customer_name);
  ShowFields(rt, s);
  for (;;) {
    std::string accept = "Y";
    const std::string keys = mode == 0 ? "{0}" : "";
    runtime::FieldListInput(rt, keys + "[W03M1614] Accept?(Y/N): <Y000001245>", {&accept});
    if (rt.InputKeyCode == console::key::kF10 && mode == 0) {
      if (QuitWarning(rt)) return 1;
      continue;
    }
    if (rt.InputKeyCode != 0) continue;  // Escape asks again
    if (accept == "Y") {
      TakeScreen(s, pos);
      return 0;
    }
    // Fields 3 to 8 (indexes 2 to 7); the Company field is never entered.
    int f = 2;
    int direction = 1;
    for (;;) {
      // Skipped fields are passed in the current direction: for a company, going up from City (6)
      // runs over 5, 4 and 3 to 2.
      const bool skip = f == 3 || ((f == 4 || f == 5) && s.is_company == "Y");
      if (!skip) {
        rt.FieldCursor = 0;
        const std::string item(kFieldItems[static_cast<std::size_t>(f)]);
        const auto refs = s.Refs();
        runtime::FieldListInput(rt, "{! 80}[W03H]<" + item + ">", {refs[static_cast<std::size_t>(f)]});
        // Kept here because ShowFields calls FieldListInput again before the key is looked at.
        const int code = rt.InputKeyCode;
        if (f == 2) {
          if (s.is_company == "Y") {
            // The name is taken anew from the customer, not from the split fields, so a part cut
            // off by the split can come back.
            s.company = Fit(Upper(customer_name), 25);
            s.first = Fit("", 10);
            s.last = Fit("", 15);
          } else {
            s.company = Fit("", 25);
          }
        }
        TakeScreen(s, pos);
        if (code == console::key::function_key(8)) {
          // pos has just been overwritten from the screen, so both are set back from the copy made
          // on entry, and the same field is asked again.
          pos = kept;
          s = ScreenOf(pos, customer_name);
          ShowFields(rt, s);
          continue;
        }
        ShowFields(rt, s);
        if (code == console::key::kF10) break;
        direction = code == console::key::kEscape || code == console::key::kUp ? -1 : 1;
      }
      f += direction;
      if (f > 7) f = 2;
      if (f < 2) f = 7;
    }
  }
}

bool WritePosCustomer(SIState& si, int slot, const PosCustomerRecord& pos) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::string record = EncodePosCustomer(pos);
  std::string found;
  // The read decides between rewriting and adding, so a customer already in the file gets no
  // second record.
  const std::int16_t read = shared::ReadRecordByKey(rt, slot, pos.CustomerId, found);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  if (read == 0) {
    s.SlotRecord = record;
    runtime::RecordRewrite(rt);
  } else if (read == runtime::kNotExact || read == runtime::kEndOfIndex || read == runtime::kKeyChanged) {
    s.SlotKeyNumber = 1;
    s.SlotKey = pos.CustomerId;
    s.SlotRecord = record;
    runtime::RecordAdd(rt);
  } else {
    rt.StatusWord = read;
  }
  if (rt.StatusWord == 0) return true;
  Tell(rt, "", "Error " + std::to_string(rt.StatusWord) + " adding Customer " + pos.CustomerId + ". ");
  return false;
}

namespace {

void OpenWindow(runtime::RunTimeShareBlock& rt, std::string_view spec) {
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, spec, placed);
  runtime::ShowScript(rt, std::string(kWindowLabels));
}

}  // namespace

std::string PosCustomerFileName(const SIState& si) {
  return shared::DataFileName(si.ARPath(), "AR", si.Options.Generation, "SUP.D", si.CompanyCode);
}

bool CreatePosCustomerFile(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  runtime::CloseFiles(rt);
  const shared::ProgramSwitch back = [&si](runtime::RunTimeShareBlock&) { ProgramSwitchAR(si); };
  std::int16_t alone = 0;
  // This request and the in-use test after it stand before the first deletion: the module must be
  // held alone, and its options file must not be open for update elsewhere. A refusal leaves the
  // old file as it was.
  shared::RequestModuleExclusive(rt, back, si.ARPath(), alone, "AR");
  if (alone == 0) return false;
  if (ModuleFileInUseTest(si, si.ARPath()) == 0) return false;

  const std::string name = PosCustomerFileName(si);
  const std::string title = "SUPPLEMENTAL CUSTOMER FILE FOR " + si.CompanyCode;
  std::int16_t exists = 0;
  runtime::FileExists(rt, name, exists);
  if (exists == runtime::kFilePresent) {
    shared::ClearFileSlots(rt);
    rt.Files.slots[1] = {name, title, runtime::open_mode::kShared};
    bool holds = false;
    if (runtime::OpenNamedFile(rt).status == 0) {
      rt.Files.FileSlot = 1;
      rt.Files.slots[1].SlotKeyNumber = 1;
      rt.Files.IsamOpCode = 0;
      runtime::IsamOperation(rt);
      // kKeyChanged counts as found, as it does in the walk of BuildWholeFile. Only a first key
      // that is found brings up the question; an empty file is replaced without it.
      holds = rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged;
    }
    runtime::CloseFiles(rt);
    if (holds) {
      rt.YesNoAnswer = 0;
      Tell(rt, "", "The supplemental customer file exists ...", "03]Do you want to overwrite? <Y000001247>");
      if (rt.InputKeyCode != 0 || rt.YesNoAnswer == 0) {
        rt.InputKeyCode = console::key::kF10;
        return false;
      }
    }
    runtime::KillFile(rt, name);
    runtime::KillFile(rt, shared::KeyFileNameOf(name));
  }
  rt.Files.NewFile = {name, {}};
  runtime::CreateDataFile(rt);
  if (rt.StatusWord != 0) {
    Tell(rt, "", "Error creating supplemental customer file.");
    return false;
  }
  shared::ClearFileSlots(rt);
  rt.Files.slots[1] = {name, title, runtime::open_mode::kOutput};
  rt.Files.slots[2] = {shared::DataFileName(si.ARPath(), "AR", si.Options.Generation, "CUST.D", si.CompanyCode),
                       "CUSTOMER FILE FOR " + si.CompanyCode, runtime::open_mode::kKeyed};
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    if (opened.status == 5) {
      Tell(rt, "001", "");
    } else {
      Tell(rt, "", " Error opening " + rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle);
    }
    return false;
  }
  return true;
}

namespace {

// The listing of the ids the point-of-sale program cannot find.
void ListLowerCaseIds(SIState& si, const std::vector<std::string>& ids) {
  runtime::RunTimeShareBlock& rt = si.rt;
  for (;;) {
    rt.YesNoAnswer = -1;
    Tell(rt, "",
         "Lowercase Customer Id's have been found.  This may cause problems in the Point of Sale program.",
         "03]Do you want to print a list of problem Customer ID's? (Y/N): <Y000001>");
    if (rt.InputKeyCode != 0 || rt.YesNoAnswer == 0) return;
    runtime::ReportStart(rt, 2, si.PrinterFlags.substr(0, 1));
    // A declined report start leads back to the question, so answering N there is the way out.
    if (rt.InputKeyCode == runtime::kReportDeclined) continue;
    break;
  }
  constexpr std::string_view kTitle = "Lowercase Customer ID's Listing";
  runtime::ReportScreenView(rt);
  std::string heading;
  runtime::ReportPageInit(rt, si.CompanyName, heading);
  runtime::SetReportWidth(rt, 80);
  runtime::PrintHeadingLines(rt, 80, kTitle, 1, heading, -1);
  for (const std::string& line : LowerCaseIdLines(ids, kTitle)) runtime::ReportPrintLine(rt, line);
  runtime::PageEject(rt);
  runtime::ReportTrailer(rt, 0);
}

void BuildWholeFile(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  if (!CreatePosCustomerFile(si)) {
    // Files and the exclusive hold may be left from a step that failed halfway, so both are given
    // back before the menu is shown.
    runtime::CloseFiles(rt);
    runtime::CloseFileList(rt, {});
    const shared::ProgramSwitch back = [&si](runtime::RunTimeShareBlock&) { ProgramSwitchAR(si); };
    shared::EnterModuleShared(rt, back, si.ARPath(), "AR");
    ProgramSwitchAR(si);
    return;
  }
  runtime::ShowScript(rt, "[C]<>");
  OpenWindow(rt, "03!0105012380<POINT OF SALE CUSTOMER INFORMATION>");
  bool quit = false;
  std::vector<std::string> lower_case_ids;
  runtime::FileSlotEntry& customers = rt.Files.slots[2];
  rt.Files.FileSlot = 2;
  customers.SlotKeyNumber = 1;
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  if (rt.StatusWord != 0 && rt.StatusWord != runtime::kKeyChanged) {
    Tell(rt, "", "There are no records in the AR Customer file.");
  }
  while (!quit && (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged)) {
    runtime::RecordRead(rt);
    Customer customer = DecodeCustomer(customers.SlotRecord);
    // Key and position of the walk are put aside while the customer is edited and written, and are
    // put back before the next step, so that it goes on from this customer.
    const std::string key = customers.SlotKey;
    const std::int32_t position = customers.SlotRecordPos;
    PosCustomerRecord pos;
    bool lower_case = false;
    SplitCustomerName(customer, pos, lower_case);
    if (lower_case) lower_case_ids.push_back(pos.CustomerId);
    if (EditPosCustomer(si, pos, 0, customer.Name) == 1) {
      quit = true;
      break;
    }
    if (!WritePosCustomer(si, 1, pos)) {
      quit = true;
      break;
    }
    rt.Files.FileSlot = 2;
    customers.SlotKeyNumber = 1;
    customers.SlotKey = key;
    customers.SlotRecordPos = position;
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  runtime::PopupWindowClose(rt, 3);
  if (!quit && !lower_case_ids.empty()) ListLowerCaseIds(si, lower_case_ids);
  const std::string name = PosCustomerFileName(si);
  // The order counts: the files are closed first, an unfinished file and its key file are then
  // deleted before the module goes back to shared use, and the menu comes last.
  runtime::CloseFiles(rt);
  runtime::CloseFileList(rt, {});
  if (quit) {
    runtime::KillFile(rt, name);
    runtime::KillFile(rt, shared::KeyFileNameOf(name));
  }
  const shared::ProgramSwitch back = [&si](runtime::RunTimeShareBlock&) { ProgramSwitchAR(si); };
  shared::EnterModuleShared(rt, back, si.ARPath(), "AR");
  ProgramSwitchAR(si);
}

}  // namespace

void PointOfSaleCustomer(SIState& si, std::int16_t mode, Customer& customer) {
  runtime::RunTimeShareBlock& rt = si.rt;
  if (mode == 0) {
    BuildWholeFile(si);
    return;
  }
  OpenWindow(rt, "030105012380<POINT OF SALE CUSTOMER INFORMATION>");
  PosCustomerRecord pos;
  bool lower_case = false;
  SplitCustomerName(customer, pos, lower_case);
  // The result needs no test, since outside mode 0 EditPosCustomer can only return 0. The slot of
  // the supplemental file has to be open already, as nothing on this path opens it.
  EditPosCustomer(si, pos, mode, customer.Name);
  WritePosCustomer(si, si.slot.SupplementalCustomers, pos);
  runtime::PopupWindowClose(rt, 3);
}

}  // namespace invoicing
