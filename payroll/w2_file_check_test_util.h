// A reader of the federal W-2 diskette file for the tests, written from the
// published record layouts and apart from the writer: it takes a file back
// field by field and names every departure it finds.
//
// The caller gives the employees it expects, in order, with the amounts it
// computed itself; the checker compares each 2W/3W amount with them, and
// every 1I, 2I, 1T, 2T and 1F with the sums of the employee records read
// from the file.

#ifndef HTA_PAYROLL_W2_FILE_CHECK_TEST_UTIL_H_
#define HTA_PAYROLL_W2_FILE_CHECK_TEST_UTIL_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace payroll::testing {

// The amounts by the numbers of the W-2 amount table (0-16; 9 unused).
using Cents17 = std::array<std::int64_t, 17>;

// One employee as the caller expects to find it, matched to the file by position in the list and
// not by SSN. The federal-layout check uses the whole struct; the California and Louisiana check
// reads just the SSN and the name.
struct ExpectedW2 {
  std::string ssn_digits;  // nine digits
  std::string name;        // as stored, 24 characters at most
  bool deceased = false;
  bool statutory = false;
  // City, state and ZIP are each skipped when empty. The extension has no switch of its own: once
  // a ZIP is given, the 1W field must hold a hyphen and the extension, so an empty extension
  // expects a lone hyphen.
  std::string city, state, zip, zip_extension;  // empty: not checked
  Cents17 cents{};
};

// An empty problems list means the file agreed with what was expected. The checks mostly carry on
// after a problem, so one run can report several, and one fault in the file may bring later
// messages with it.
struct W2FileCheck {
  std::vector<std::string> problems;
  std::vector<std::string> codes;  // the record codes in file order
};

namespace check_detail {

// position, length, amount number (-1: the employee count, -2: the control
// number), all digits.
struct NumberField {
  // Positions count from 1, as in the record layouts; Cut and the cover steps subtract 1 to get
  // the string index.
  std::size_t pos, len;
  // From 0 up this is an index into Cents17. In the table below -3 also occurs and marks the year,
  // which is compared as text. The 2S list inside the checker gives the negative numbers other
  // meanings, explained there.
  int amount;
};
// position, length: a text field (anything may stand there).
struct TextField {
  // Listing a field here only exempts its columns from the blank check. Where the content matters,
  // a separate comparison looks at it.
  std::size_t pos, len;
};

// Columns that no table lists must be blank, so the gaps between fields are checked too: in 2W the
// first amount fills 3-9 and the next starts at 11, which makes a character in column 10 a
// problem. The map is built once, at the first call.
inline const std::map<std::string, std::vector<NumberField>>& Numbers() {
  static const std::map<std::string, std::vector<NumberField>> m = {
      {"1A", {{3, 4, -3}}},
      {"1B", {{3, 4, -3}}},
      {"1E", {{3, 4, -3}}},
      {"2W", {{3, 7, 4}, {11, 7, 5}, {19, 9, 2}, {29, 6, 3}, {35, 9, 1}, {44, 9, 13}, {54, 9, 14}, {63, 7, -2},
              {70, 7, 6}, {77, 7, 7}, {84, 7, 0}, {91, 7, 8}, {98, 9, 10}, {112, 9, 11}, {122, 7, 12}}},
      {"3W", {{3, 8, 15}, {12, 6, 16}}},
      {"1I", {{3, 10, 4}, {14, 10, 5}, {25, 10, 2}, {36, 10, 3}, {47, 10, 1}, {57, 7, -2}, {64, 10, 6}, {74, 10, 7},
              {84, 11, 0}, {95, 10, 8}, {105, 10, 10}, {116, 10, 11}}},
      {"2I", {{3, 10, 12}, {14, 10, 13}, {25, 10, 14}, {36, 11, 15}, {48, 10, 16}}},
      {"1T", {{3, 7, -1}, {10, 13, 4}, {24, 12, 5}, {36, 13, 2}, {50, 12, 3}, {63, 12, 1}, {75, 12, 6}, {87, 12, 7},
              {99, 12, 0}, {111, 12, 8}}},
      {"2T", {{3, 12, 10}, {16, 13, 11}, {30, 12, 12}, {43, 13, 13}, {57, 13, 14}, {71, 13, 15}, {85, 12, 16}}},
      {"1F", {{3, 7, -1}, {10, 16, 4}, {27, 16, 5}, {44, 16, 2}, {61, 16, 3}, {78, 16, 1}, {95, 16, 0}}},
  };
  return m;
}

// Looked up next to Numbers() for the same record code; a code may stand in one table or in both,
// as 2W does. Moving a field means changing its entry here or there, or its columns are reported
// as not blank.
inline const std::map<std::string, std::vector<TextField>>& Texts() {
  static const std::map<std::string, std::vector<TextField>> m = {
      {"1A", {{7, 9}, {25, 50}, {75, 40}}},
      {"2A", {{3, 25}, {28, 2}, {38, 5}, {43, 5}}},
      {"1B", {{7, 9}, {16, 8}}},
      {"2B", {{17, 44}, {61, 35}, {96, 20}, {116, 2}, {118, 5}, {123, 5}}},
      {"1E", {{7, 9}, {16, 9}, {25, 50}, {75, 40}}},
      {"2E", {{3, 25}, {28, 2}, {38, 5}, {43, 5}, {48, 1}, {49, 1}, {58, 9}}},
      {"1W", {{3, 9}, {12, 27}, {39, 40}, {79, 25}, {104, 10}, {114, 5}, {119, 5}, {124, 1}}},
      {"2W", {{108, 1}, {110, 1}}},
  };
  return m;
}

// Cut(r, 3, 9) gives indexes 2 to 10. substr throws if the start lies beyond the end of the
// string, so the callers reject records that are not 128 characters long before they cut.
inline std::string Cut(const std::string& r, std::size_t pos, std::size_t len) { return r.substr(pos - 1, len); }
// Strips trailing blanks and keeps leading ones. For a string of blanks find_last_not_of gives
// npos, npos + 1 wraps to 0, and the erase empties the string.
inline std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace check_detail

// ---- The state files on the federal layout ----------------------------------------

// What the test computed for one employee's 1S and 2S.
struct ExpectedState {
  // Compared as whole numbers with the digits in the file, so they must be in the file's own unit,
  // with no decimal point.
  std::int64_t state_wages = 0, state_tax = 0, local_wages = 0, local_tax = 0;
  std::string state_name, local_name;  // the first five characters are checked
  int weeks = 0;
  // Compared as text, so the leading zero of a month counts. An employee without a date is
  // expected to show four zeros, not blanks.
  std::string hired = "0000", terminated = "0000";  // MMYY
  char louisiana_status = '0';                      // Louisiana's 2S 110
  std::int64_t disability = 0, sdi = 0;             // California's 2S 71-75, 76-80
};

// The form of a state file on the federal layout.
struct StateFileForm {
  // Which federal records the writer keeps: "PRSSSMM" (also PROREMM and
  // PRMYDMM: no 3W, no 2I, a short 2W and 2T), "PRSS2MM" (2I without 3-12)
  // or "PRIDMM" (all of them, and a 2S of four fields); "federal": the
  // federal file itself, without state records.
  std::string family;
  // Expected in two places for each employee: 1S 125-126 and 2S 52-53.
  std::string numeric_code;
  // 2S 3-14, as expected. Maryland's account field runs to 16, but the
  // account is asked 12 long and 15-18 keep the period.
  std::string account;
  // A value here both permits the columns and demands this content, padded with blanks to eight
  // characters. PRIDMM ignores it.
  std::string oregon_account;     // 2S 103-110; empty: blank
  std::string period = "1291";    // 2S 15-18
  // When set, the ten columns must be zeros; when not set, they must be blank. PRIDMM ignores this
  // too.
  bool zeros_71_80 = false;       // PRSSSMM and PRSS2MM
};

// Checks `records` (the file cut into 128-character records) against the
// expected employees (and their state amounts, one per employee, for a
// state file). `year`: the four digits of 1A, 1B, 1E. `first_control`: the
// control number of the first employee.
inline W2FileCheck CheckStateLayoutW2File(const std::vector<std::string>& records,
                                          const std::vector<ExpectedW2>& employees,
                                          const std::vector<ExpectedState>& states, const std::string& year,
                                          const StateFileForm& form, std::int64_t first_control = 1) {
  using namespace check_detail;
  W2FileCheck c;
  // The four flags steer everything that differs between the families: which records are expected,
  // which fields are kept, and which record completes an employee.
  const bool federal = form.family == "federal";
  const bool short_form = form.family == "PRSSSMM";
  const bool idaho = form.family == "PRIDMM";
  const bool second = form.family == "PRSS2MM";
  // Takes the index from 0 and reports the record number from 1, with its code. The codes are
  // filled just below, before the first call.
  const auto bad = [&](std::size_t i, const std::string& what) {
    c.problems.push_back("record " + std::to_string(i + 1) + " (" + (i < c.codes.size() ? c.codes[i] : "?") + "): " + what);
  };
  // Collected before anything else, because both the order check and the messages need them. A
  // record shorter than two characters is kept whole as its own code.
  for (const std::string& r : records) c.codes.push_back(r.size() >= 2 ? r.substr(0, 2) : r);

  std::vector<std::string> order;
  // With no employees the expected file has no records at all, not even the headers.
  if (!employees.empty()) {
    order = {"1A", "2A", "1B", "2B", "1E", "2E"};
    for (std::size_t e = 0; e < employees.size(); ++e) {
      // Intermediate totals come after each 41 employees, but only when another employee follows.
      // With 42 employees there is one set after the 41st and the closing set after the 42nd; with
      // exactly 41 there is just the closing set, so no empty block appears.
      if (e > 0 && e % 41 == 0) {
        order.push_back("1I");
        if (!short_form) order.push_back("2I");
      }
      order.insert(order.end(), {"1W", "2W"});
      if (!short_form) order.push_back("3W");
      if (!federal) order.insert(order.end(), {"1S", "2S"});
    }
    order.push_back("1I");
    if (!short_form) order.push_back("2I");
    order.insert(order.end(), {"1T", "2T", "1F"});
  }
  // Reported once for the whole file. The loop below still examines the records, each by its own
  // code, so the details of a misplaced record also come out.
  if (c.codes != order) c.problems.push_back("record order differs from the layouts");

  // The federal fields each family keeps.
  const auto kept = [&](const std::string& code, const NumberField& f) {
    // A field dropped here is neither read nor covered, so its columns must be blank. The short 2W
    // loses amounts 13, 14 and 12, at 44, 54 and 122, and the short 2T keeps amounts 10 and 11
    // alone.
    if (short_form && code == "2W") return f.pos != 44 && f.pos != 54 && f.pos != 122;
    if (short_form && code == "2T") return f.pos == 3 || f.pos == 16;
    if (second && code == "2I") return f.pos != 3;
    return true;
  };
  // 2S: position, length; -1 state wages, -2 state tax, -3 local wages,
  // -4 local tax, -5 weeks, -6 zeros.
  std::vector<NumberField> numbers_2s = {{54, 9, -1}, {63, 8, -2}};
  std::vector<TextField> texts_2s = {{3, 12}, {52, 2}};
  // PRIDMM stops at the four fields above: account, numeric code, state wages and state tax. The
  // other columns of its 2S must therefore be blank.
  if (!idaho) {
    numbers_2s.insert(numbers_2s.end(), {{19, 9, -6}, {28, 9, -6}, {37, 2, -5}, {87, 9, -3}, {96, 7, -4}});
    texts_2s.insert(texts_2s.end(), {{15, 4}, {39, 4}, {43, 4}, {47, 5}, {82, 5}});
    // Checked as one number of ten digits that must be zero.
    if (form.zeros_71_80) numbers_2s.push_back({71, 10, -6});
    if (!form.oregon_account.empty()) texts_2s.push_back({103, 8});
  }

  // Both add up what the employee records in the file say, not what the caller expected. block
  // restarts after each set of intermediate totals, while file runs to the end.
  Cents17 block{}, file{};
  // Index of the employee being read and, at the same time, the number completed so far. It moves
  // on at the employee's last record: 3W in the federal file, 2S in a state file.
  std::size_t employee = 0;
  // Starts one below the first number because each 2W advances it before comparing: a
  // first_control of 1 starts at 0, and the first 2W must carry 1.
  std::int64_t control = first_control - 1, last_control = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& r = records[i];
    // A record of the wrong length is passed over entirely, since cutting fields from it could go
    // out of range. Its amounts are then absent from the sums, and if it was the one that
    // completes an employee, the count does not move on either.
    if (r.size() != 128) {
      bad(i, "length " + std::to_string(r.size()));
      continue;
    }
    const std::string code = c.codes[i];
    // A map of the record's columns: x where something may stand, blank where nothing may. The
    // checks below fill it in, and what is still blank after them must be blank in the record.
    std::string covered(128, ' ');
    covered.replace(0, 2, "xx");
    const auto cover = [&](std::size_t pos, std::size_t len) { covered.replace(pos - 1, len, std::string(len, 'x')); };
    // The columns are covered before the digits are tested, so a field with bad characters is not
    // reported a second time as one that should be blank. The longest field passed here has 16
    // digits, which fits the 64-bit result.
    const auto digits = [&](const NumberField& f, std::int64_t* out) {
      cover(f.pos, f.len);
      const std::string v = Cut(r, f.pos, f.len);
      if (v.find_first_not_of("0123456789") != std::string::npos) {
        bad(i, "position " + std::to_string(f.pos) + " holds \"" + v + "\", not digits");
        return false;
      }
      *out = std::stoll(v);
      return true;
    };
    // A field that fails the digit test leaves its amount at zero here, so a wrong-amount message
    // can follow the first one.
    Cents17 read{};
    // No digits can give -1, so a count or control number that could not be read does not pass its
    // comparison by chance.
    std::int64_t count = -1, record_control = -1;
    if (code == "1S" || code == "2S") {
      // Leaves before the lists are indexed beyond their end.
      if (employee >= employees.size()) {
        bad(i, "an employee more than expected");
        continue;
      }
    }
    if (code == "1S") {
      const ExpectedW2& e = employees[employee];
      for (const TextField& f : std::vector<TextField>{{3, 9}, {12, 24}, {39, 40}, {79, 25}, {104, 10}, {114, 5}, {119, 5}, {125, 2}})
        cover(f.pos, f.len);
      if (Cut(r, 3, 9) != e.ssn_digits) bad(i, "SSN " + Cut(r, 3, 9));
      // The name fills 12-35 here, padded to 24 characters. Unlike 1W, a deceased employee's name
      // is written out in full.
      std::string name = e.name;
      name.resize(24, ' ');
      if (Cut(r, 12, 24) != name) bad(i, "name \"" + Cut(r, 12, 24) + "\" (no DECD mark in 1S)");
      if (Cut(r, 125, 2) != form.numeric_code) bad(i, "numeric state code \"" + Cut(r, 125, 2) + "\"");
      if (!e.zip.empty() && Cut(r, 119, 5) != e.zip) bad(i, "ZIP \"" + Cut(r, 119, 5) + "\"");
    } else if (code == "2S") {
      // Read with the same index as the employees, so the two lists must be in the same order and
      // of the same length.
      const ExpectedState& want = states[employee];
      for (const TextField& f : texts_2s) cover(f.pos, f.len);
      std::string account = form.account;
      account.resize(12, ' ');
      if (Cut(r, 3, account.size()) != account) bad(i, "account \"" + Cut(r, 3, account.size()) + "\"");
      if (Cut(r, 52, 2) != form.numeric_code) bad(i, "numeric state code \"" + Cut(r, 52, 2) + "\"");
      if (!idaho) {
        if (Cut(r, 15, 4) != form.period) bad(i, "period \"" + Cut(r, 15, 4) + "\"");
        if (Cut(r, 39, 4) != want.hired) bad(i, "hired \"" + Cut(r, 39, 4) + "\"");
        if (Cut(r, 43, 4) != want.terminated) bad(i, "terminated \"" + Cut(r, 43, 4) + "\"");
        // Cut to five characters, then padded if shorter: Oregon is expected as Orego, and a
        // two-letter name as itself and three blanks.
        std::string name = want.state_name.substr(0, 5), local = want.local_name.substr(0, 5);
        name.resize(5, ' ');
        local.resize(5, ' ');
        if (Cut(r, 47, 5) != name) bad(i, "state name \"" + Cut(r, 47, 5) + "\"");
        if (Cut(r, 82, 5) != local) bad(i, "local name \"" + Cut(r, 82, 5) + "\"");
        if (!form.oregon_account.empty()) {
          std::string o = form.oregon_account;
          o.resize(8, ' ');
          if (Cut(r, 103, 8) != o) bad(i, "Oregon account \"" + Cut(r, 103, 8) + "\"");
        }
      }
      for (const NumberField& f : numbers_2s) {
        std::int64_t n = 0;
        if (!digits(f, &n)) continue;
        // An amount of -6 matches none of the cases and so expects zero.
        const std::int64_t expected = f.amount == -1   ? want.state_wages
                                      : f.amount == -2 ? want.state_tax
                                      : f.amount == -3 ? want.local_wages
                                      : f.amount == -4 ? want.local_tax
                                      : f.amount == -5 ? want.weeks
                                                       : 0;
        if (n != expected) bad(i, "position " + std::to_string(f.pos) + " is " + std::to_string(n) + ", expected " + std::to_string(expected));
      }
      // 2S is the last record of an employee in a state file. 1W, 2W, 3W and 1S before it have to
      // see the same index.
      ++employee;
    } else {
      if (auto it = Numbers().find(code); it != Numbers().end()) {
        for (const NumberField& f : it->second) {
          // Skipping also leaves the field uncovered, which is what makes the blank check below
          // demand that it be empty.
          if (!kept(code, f)) continue;
          std::int64_t n = 0;
          if (!digits(f, &n)) continue;
          if (f.amount >= 0) read[static_cast<std::size_t>(f.amount)] = n;
          else if (f.amount == -1) count = n;
          else if (f.amount == -2) record_control = n;
          else if (Cut(r, f.pos, f.len) != year) bad(i, "year " + Cut(r, f.pos, f.len));
        }
      }
      if (auto it = Texts().find(code); it != Texts().end()) {
        for (const TextField& f : it->second) cover(f.pos, f.len);
      }
    }
    // Has to come after the number and text fields have been covered. It stops at the first stray
    // column, so a field that slipped sideways gives one message and not one per character.
    for (std::size_t p = 0; p < 128; ++p) {
      if (covered[p] == ' ' && r[p] != ' ') {
        bad(i, "position " + std::to_string(p + 1) + " should be blank");
        break;
      }
    }
    // Texts() covers these columns for the federal file, where a number may stand, so the blank
    // check cannot catch one in a state file.
    if (!federal && code == "2E" && Trim(Cut(r, 58, 9)) != "") bad(i, "a prior reported EIN");
    if (code == "1B" && Cut(r, 16, 8) != "IBM COMP") bad(i, "no IBM COMP");
    // Trailing blanks are allowed. A hyphen or a leading blank is not.
    if ((code == "1A" || code == "1B" || code == "1E") &&
        Trim(Cut(r, 7, 9)).find_first_not_of("0123456789") != std::string::npos) {
      bad(i, "EIN not digits only");
    }
    if (code == "1W") {
      if (employee >= employees.size()) {
        bad(i, "an employee more than expected");
        continue;
      }
      const ExpectedW2& e = employees[employee];
      if (Cut(r, 3, 9) != e.ssn_digits) bad(i, "SSN " + Cut(r, 3, 9) + ", expected " + e.ssn_digits);
      std::string name = e.name;
      name.resize(24, ' ');
      if (e.deceased) name.replace(22, 2, " D");
      // The mark of a deceased employee takes 34-38 and so overlaps the last two of the name's 24
      // characters. In that case just the first 22, columns 12-33, are compared.
      if (Cut(r, 12, e.deceased ? 22 : 24) != name.substr(0, e.deceased ? 22 : 24)) bad(i, "name \"" + Cut(r, 12, 24) + "\"");
      // Works both ways: a missing mark and an unexpected one are both problems. The statutory
      // mark is tested likewise.
      if ((Cut(r, 34, 5) == " DECD") != e.deceased) bad(i, "DECD mark");
      if ((Cut(r, 124, 1) == "S") != e.statutory) bad(i, "statutory mark");
      if (!e.city.empty() && Trim(Cut(r, 79, 25)) != e.city) bad(i, "city \"" + Cut(r, 79, 25) + "\"");
      if (!e.state.empty() && Trim(Cut(r, 104, 10)) != e.state) bad(i, "state \"" + Cut(r, 104, 10) + "\"");
      if (!e.zip.empty() && Cut(r, 119, 5) != e.zip) bad(i, "ZIP \"" + Cut(r, 119, 5) + "\"");
      if (!e.zip.empty() && Trim(Cut(r, 114, 5)) != "-" + e.zip_extension) bad(i, "ZIP extension \"" + Cut(r, 114, 5) + "\"");
    }
    if (code == "2W" || code == "3W") {
      // Says nothing, because the 1W of the same surplus employee has already been reported.
      if (employee >= employees.size()) continue;
      const ExpectedW2& e = employees[employee];
      for (const NumberField& f : Numbers().at(code)) {
        if (f.amount < 0 || !kept(code, f)) continue;
        const auto a = static_cast<std::size_t>(f.amount);
        if (read[a] != e.cents[a]) {
          bad(i, "amount " + std::to_string(f.amount) + " is " + std::to_string(read[a]) + ", expected " +
                     std::to_string(e.cents[a]));
        }
        // Adds the amount as read, even if it was wrong. A wrong employee amount is thus reported
        // where it stands, and the totals are judged by whether they agree with the file itself.
        block[a] += read[a];
        file[a] += read[a];
      }
      if (code == "2W") {
        // The number has seven digits, so 9999999 is followed by 1 and not by 0.
        control = control >= 9999999 ? 1 : control + 1;
        if (record_control != control) bad(i, "control number " + std::to_string(record_control));
        last_control = control;
      }
      // In a state file 1S and 2S still follow for this employee, so there the index waits for 2S.
      if (federal && code == "3W") ++employee;
    }
    // Compares the totals of the current record with the given sums. Fields the family leaves out
    // are skipped, since they were not read and would show as zero.
    const auto sums = [&](const Cents17& want) {
      for (const NumberField& f : Numbers().at(code)) {
        if (f.amount < 0 || !kept(code, f)) continue;
        const auto a = static_cast<std::size_t>(f.amount);
        if (read[a] != want[a]) {
          bad(i, "total " + std::to_string(f.amount) + " is " + std::to_string(read[a]) + ", the records sum to " +
                     std::to_string(want[a]));
        }
      }
    };
    // A block's totals are its own: they start again after the block's
    // last intermediate record.
    if (code == "1I") {
      sums(block);
      // The intermediate record repeats the control number of the last 2W before it: with 42
      // employees numbered from 1, the two 1I records carry 41 and 42.
      if (record_control != last_control) bad(i, "control number " + std::to_string(record_control));
      // The short form has no 2I to end the block. In the other families the 2I still needs the
      // same sums, so resetting here would make its totals fail.
      if (short_form) block = Cents17{};
    }
    if (code == "2I") {
      sums(block);
      block = Cents17{};
    }
    if (code == "1T" || code == "2T" || code == "1F") sums(file);
    // These records follow the last employee, so the running index has by then become the full
    // count.
    if ((code == "1T" || code == "1F") && count != static_cast<std::int64_t>(employee)) bad(i, "employee count");
  }
  // Catches a file that ends early or whose employees were not completed, also when the records it
  // does hold are correct.
  if (employee != employees.size()) c.problems.push_back("employees in the file: " + std::to_string(employee));
  return c;
}

// The California and Louisiana files: 1A 2A 1E 2E, then 1S 2S per
// employee, nothing after.
struct StateOnlyForm {
  // Chooses between the two layouts: which extra columns may be filled in 1E, 2E, 1S and 2S, and
  // which state amounts are compared.
  bool california = false;
  // California: the state employer account of 2S 3-14; Louisiana: the
  // state/local SSA number of 1E 16-24 and 2S 3-14.
  std::string account;
  std::string numeric_code;
  std::string period = "1291";  // California's 2S 15-18
};

// These files have no total records, so nothing is summed. The order is checked as a whole, then
// each record for stray characters, and then 1S and 2S are compared with the employee at the same
// place in both lists.
inline W2FileCheck CheckStateOnlyW2File(const std::vector<std::string>& records,
                                        const std::vector<ExpectedW2>& employees,
                                        const std::vector<ExpectedState>& states, const std::string& year,
                                        const StateOnlyForm& form) {
  using namespace check_detail;
  W2FileCheck c;
  const auto bad = [&](std::size_t i, const std::string& what) {
    c.problems.push_back("record " + std::to_string(i + 1) + " (" + c.codes[i] + "): " + what);
  };
  for (const std::string& r : records) c.codes.push_back(r.size() >= 2 ? r.substr(0, 2) : r);
  std::vector<std::string> order;
  if (!employees.empty()) order = {"1A", "2A", "1E", "2E"};
  for (std::size_t e = 0; e < employees.size(); ++e) order.insert(order.end(), {"1S", "2S"});
  if (c.codes != order) c.problems.push_back("record order differs from the layouts");
  std::string account = form.account;
  // Padded to the full 2S field so that one comparison also covers the blanks. Louisiana's 1E uses
  // the first nine characters of it.
  account.resize(12, ' ');
  std::size_t employee = 0;
  // Stops at the length of the expected order. Surplus records have already shown up as a
  // difference in the order and are not looked at further.
  for (std::size_t i = 0; i < records.size() && i < order.size(); ++i) {
    const std::string& r = records[i];
    if (r.size() != 128) {
      bad(i, "length " + std::to_string(r.size()));
      continue;
    }
    const std::string code = c.codes[i];
    std::vector<TextField> fields;
    if (code == "1A") fields = {{3, 4}, {7, 9}, {25, 50}, {75, 40}};
    if (code == "2A") fields = {{3, 25}, {28, 2}, {38, 5}, {43, 5}};
    if (code == "1E") fields = {{3, 4}, {7, 9}, {25, 50}, {75, 40}};
    if (code == "1E" && !form.california) fields.push_back({16, 9});
    if (code == "2E") fields = {{3, 25}, {28, 2}, {38, 5}, {43, 5}};
    if (code == "2E" && form.california) fields.push_back({48, 2});
    if (code == "1S") fields = {{3, 9}, {12, 24}, {39, 40}, {79, 25}, {104, 10}, {114, 5}, {119, 5}};
    if (code == "1S" && form.california) fields.push_back({125, 2});
    if (code == "2S") fields = {{3, 12}, {52, 2}, {54, 9}, {63, 8}};
    // California's 15-38 takes in the period, 18 zeros and the weeks worked, which are compared
    // one by one below. Louisiana has just the status digit at 110.
    if (code == "2S") fields.push_back(form.california ? TextField{15, 24} : TextField{110, 1});
    if (code == "2S" && form.california) fields.push_back({71, 10});
    std::string covered(128, ' ');
    covered.replace(0, 2, "xx");
    for (const TextField& f : fields) covered.replace(f.pos - 1, f.len, std::string(f.len, 'x'));
    for (std::size_t p = 0; p < 128; ++p) {
      if (covered[p] == ' ' && r[p] != ' ') {
        bad(i, "position " + std::to_string(p + 1) + " should be blank");
        break;
      }
    }
    if ((code == "1A" || code == "1E") && Cut(r, 3, 4) != year) bad(i, "year " + Cut(r, 3, 4));
    if (code == "1E" && !form.california && Cut(r, 16, 9) != account.substr(0, 9)) {
      bad(i, "SSA number \"" + Cut(r, 16, 9) + "\"");
    }
    if (code == "1S" || code == "2S") {
      // A surplus employee has changed the order and was reported there; this keeps the lists from
      // being read beyond their end.
      if (employee >= employees.size()) continue;
      const ExpectedW2& e = employees[employee];
      const ExpectedState& want = states[employee];
      if (code == "1S") {
        std::string name = e.name;
        name.resize(24, ' ');
        if (Cut(r, 3, 9) != e.ssn_digits) bad(i, "SSN " + Cut(r, 3, 9));
        if (Cut(r, 12, 24) != name) bad(i, "name \"" + Cut(r, 12, 24) + "\"");
        if (form.california && Cut(r, 125, 2) != form.numeric_code) bad(i, "numeric state code " + Cut(r, 125, 2));
        // The employee is not finished until its 2S, so the index must stay where it is.
        continue;
      }
      if (Cut(r, 3, 12) != account) bad(i, "account \"" + Cut(r, 3, 12) + "\"");
      if (Cut(r, 52, 2) != form.numeric_code) bad(i, "numeric state code \"" + Cut(r, 52, 2) + "\"");
      const auto number = [&](std::size_t pos, std::size_t len, std::int64_t expected, const char* what) {
        const std::string v = Cut(r, pos, len);
        // The digit test comes first and cuts the condition short, because stoll would throw on
        // text that holds no number.
        if (v.find_first_not_of("0123456789") != std::string::npos || std::stoll(v) != expected) {
          bad(i, std::string(what) + " \"" + v + "\", expected " + std::to_string(expected));
        }
      };
      number(54, 9, want.state_wages, "state wages");
      number(63, 8, want.state_tax, "state tax");
      if (form.california) {
        if (Cut(r, 15, 4) != form.period) bad(i, "period " + Cut(r, 15, 4));
        // Columns 19-36 are read as a single number; 18 digits still fit in 64 bits.
        number(19, 18, 0, "zeros");
        number(37, 2, want.weeks, "weeks worked");
        number(71, 5, want.disability, "voluntary disability insurance");
        number(76, 5, want.sdi, "SDI withheld");
      } else if (r[109] != want.louisiana_status) {
        bad(i, std::string("status digit ") + r[109]);
      }
      ++employee;
    }
  }
  if (employee != employees.size()) c.problems.push_back("employees in the file: " + std::to_string(employee));
  return c;
}

// Runs the shared check with the California switch off. The SSA number serves as the account, so
// it is expected in both 1E and 2S, and the period keeps its default, which this layout does not
// look at.
inline W2FileCheck CheckLouisianaW2File(const std::vector<std::string>& records,
                                        const std::vector<ExpectedW2>& employees,
                                        const std::vector<ExpectedState>& states, const std::string& year,
                                        const std::string& ssa_number) {
  return CheckStateOnlyW2File(records, employees, states, year, {false, ssa_number, "22"});
}

// The New York file IT2102.RPT: 1A 1E, 1W 2W per employee, 1T 1F.
struct ExpectedNewYork {
  std::string ssn_digits, name;  // the name as the file must hold it
  bool statutory = false;
  // The two taxes, the Yonkers tax and the state wages are also totalled in 1T. Allocated tips and
  // fringe benefits are checked per employee only.
  std::int64_t state_tax = 0, local_tax = 0, yonkers_tax = 0, state_wages = 0, allocated_tips = 0, fringe = 0;
};

// Built like the state-only check, with total records at the end. The employment type is a single
// character expected in 1E column 127, and the two ID numbers are compared after padding to 11
// characters.
inline W2FileCheck CheckNewYorkW2File(const std::vector<std::string>& records,
                                      const std::vector<ExpectedNewYork>& employees, const std::string& year,
                                      const std::string& employer_id, const std::string& transmitter_id,
                                      char employment_type) {
  using namespace check_detail;
  W2FileCheck c;
  const auto bad = [&](std::size_t i, const std::string& what) {
    c.problems.push_back("record " + std::to_string(i + 1) + " (" + c.codes[i] + "): " + what);
  };
  for (const std::string& r : records) c.codes.push_back(r.size() >= 2 ? r.substr(0, 2) : r);
  std::vector<std::string> order;
  if (!employees.empty()) order = {"1A", "1E"};
  for (std::size_t e = 0; e < employees.size(); ++e) order.insert(order.end(), {"1W", "2W"});
  if (!employees.empty()) order.insert(order.end(), {"1T", "1F"});
  if (c.codes != order) c.problems.push_back("record order differs from the layouts");
  // Takes a copy and makes it exactly len characters, padding a short value with blanks and
  // cutting a long one.
  const auto text = [](std::string v, std::size_t len) {
    v.resize(len, ' ');
    return v;
  };
  // In the order of the 1T fields: state tax, local tax, Yonkers tax, state wages. Unlike the
  // federal-layout check, these add the caller's amounts and not those read, so a wrong 2W does
  // not change the total expected.
  std::int64_t sums[4] = {0, 0, 0, 0};
  std::size_t employee = 0;
  for (std::size_t i = 0; i < records.size() && i < order.size(); ++i) {
    const std::string& r = records[i];
    if (r.size() != 128) {
      bad(i, "length " + std::to_string(r.size()));
      continue;
    }
    const std::string code = c.codes[i];
    const auto number = [&](std::size_t pos, std::size_t len, std::int64_t expected, const std::string& what) {
      const std::string v = Cut(r, pos, len);
      if (v.find_first_not_of("0123456789") != std::string::npos || std::stoll(v) != expected) {
        bad(i, what + " \"" + v + "\", expected " + std::to_string(expected));
      }
    };
    std::vector<TextField> fields;
    // 1A and 1E look alike but differ by a column: the field after 19-58 starts at 59 in 1A and at
    // 60 in 1E, where 59 must be blank.
    if (code == "1A") fields = {{3, 4}, {7, 11}, {19, 40}, {59, 30}, {90, 25}, {115, 2}, {117, 9}};
    if (code == "1E") fields = {{3, 4}, {7, 11}, {19, 40}, {60, 30}, {90, 25}, {115, 2}, {117, 9}, {127, 1}};
    if (code == "1W") fields = {{3, 9}, {12, 24}, {42, 40}, {82, 25}, {107, 10}, {117, 9}, {127, 1}};
    if (code == "2W") fields = {{3, 9}, {13, 9}, {23, 9}, {33, 9}, {43, 11}, {55, 9}, {65, 11}, {77, 9}};
    if (code == "1T") fields = {{3, 7}, {11, 15}, {27, 15}, {43, 15}, {59, 15}};
    if (code == "1F") fields = {{3, 7}};
    std::string covered(128, ' ');
    covered.replace(0, 2, "xx");
    for (const TextField& f : fields) covered.replace(f.pos - 1, f.len, std::string(f.len, 'x'));
    for (std::size_t p = 0; p < 128; ++p) {
      if (covered[p] == ' ' && r[p] != ' ') {
        bad(i, "position " + std::to_string(p + 1) + " should be blank");
        break;
      }
    }
    if ((code == "1A" || code == "1E") && Cut(r, 3, 4) != year) bad(i, "year " + Cut(r, 3, 4));
    if (code == "1A" && Cut(r, 7, 11) != text(transmitter_id, 11)) bad(i, "transmitter ID " + Cut(r, 7, 11));
    if (code == "1E" && Cut(r, 7, 11) != text(employer_id, 11)) bad(i, "employer ID " + Cut(r, 7, 11));
    // Index 126 is column 127, the same column that holds the statutory mark in 1W.
    if (code == "1E" && r[126] != employment_type) bad(i, "type of employment");
    if ((code == "1W" || code == "2W") && employee < employees.size()) {
      const ExpectedNewYork& e = employees[employee];
      if (Cut(r, 3, 9) != e.ssn_digits) bad(i, "SSN " + Cut(r, 3, 9));
      if (code == "1W") {
        if (Cut(r, 12, 24) != text(e.name, 24)) bad(i, "name \"" + Cut(r, 12, 24) + "\"");
        if ((r[126] == 'S') != e.statutory) bad(i, "statutory mark");
        continue;
      }
      number(13, 9, e.state_tax, "state tax");
      number(23, 9, e.local_tax, "local tax");
      number(33, 9, e.yonkers_tax, "Yonkers tax");
      number(43, 11, e.state_wages, "state wages");
      number(55, 9, e.allocated_tips, "allocated tips");
      number(65, 11, e.fringe, "fringe benefits");
      // Columns 77-85 must hold nine zeros; blanks would fail the digit test.
      number(77, 9, 0, "zeros");
      sums[0] += e.state_tax;
      sums[1] += e.local_tax;
      sums[2] += e.yonkers_tax;
      sums[3] += e.state_wages;
      ++employee;
    }
    // Taken from the expected list, so a missing employee does not lower the count that the totals
    // must show.
    const auto count = static_cast<std::int64_t>(employees.size());
    if (code == "1T" || code == "1F") number(3, 7, count, "employee count");
    if (code == "1T") {
      number(11, 15, sums[0], "total state tax");
      number(27, 15, sums[1], "total local tax");
      number(43, 15, sums[2], "total Yonkers tax");
      number(59, 15, sums[3], "total state wages");
    }
  }
  if (employee != employees.size()) c.problems.push_back("employees in the file: " + std::to_string(employee));
  return c;
}

// The federal file.
inline W2FileCheck CheckFederalW2File(const std::vector<std::string>& records, const std::vector<ExpectedW2>& employees,
                                      const std::string& year, std::int64_t first_control = 1) {
  StateFileForm form;
  // This value leaves 1S and 2S out of the expected order and makes 3W the record that completes
  // an employee, which is why no state amounts are passed.
  form.family = "federal";
  return CheckStateLayoutW2File(records, employees, {}, year, form, first_control);
}

// The file's bytes cut into 128-character records (a last short piece kept).
inline std::vector<std::string> MediaRecords(const std::string& bytes) {
  std::vector<std::string> out;
  // 300 bytes give pieces of 128, 128 and 44. The short piece is kept so that the length check
  // reports it. Empty input gives no records.
  for (std::size_t at = 0; at < bytes.size(); at += 128) out.push_back(bytes.substr(at, 128));
  return out;
}

}  // namespace payroll::testing

#endif  // HTA_PAYROLL_W2_FILE_CHECK_TEST_UTIL_H_
