// The point-of-sale customer file (AR + generation + "SUP.D" + company): the
// cash registers know an account customer by a record that splits the
// customer's name into company, last and first name and its city-and-state
// line into city and two-letter state.
//
// PointOfSaleCustomer proposes that split from the customer record by a
// fixed order of word rules (SplitCustomerName, SplitCityState), shows it in
// the window "POINT OF SALE CUSTOMER INFORMATION" for the user to confirm or
// correct (EditPosCustomer) and writes it. Mode 1 (after a customer was
// added in invoice entry) and mode 2 do one customer, the supplemental file
// being open in the invoicing file set; mode 0 builds the whole file from
// the customer file, holding the A/R module alone while it does.
//
// A caller may assume: the split functions are pure (no screen, no file);
// the writer reports a failed write and never leaves a half record (a
// record is added or rewritten whole).

#ifndef HTA_INVOICING_POSCUST_H_
#define HTA_INVOICING_POSCUST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invoicing/si_records.h"
#include "invoicing/si_state.h"

namespace invoicing {

// The supplemental customer record (140 characters, key 1 = positions 1-6).
struct PosCustomerRecord {
  std::string CustomerId;  // 1-6
  std::string LastName;    // 7-21; a company: characters 11-25 of its name
  std::string FirstName;   // 22-31; a company: characters 1-10 of its name
  char Company = 'N';      // 32: "Y" or "N"
  std::string Address1;    // 33-57
  std::string Address2;    // 58-82
  std::string City;        // 83-105
  std::string State;       // 106-107
  std::string Zip;         // 108-117
};
std::string EncodePosCustomer(const PosCustomerRecord& pos);
PosCustomerRecord DecodePosCustomer(std::string_view record);

// Proposes the record of `customer`: id, address lines and ZIP code copied,
// the name split into company or last and first name, then the city and
// state (SplitCityState). lower_case := whether the id has lower-case
// letters (the point-of-sale program cannot find such ids).
void SplitCustomerName(const Customer& customer, PosCustomerRecord& pos, bool& lower_case);

// The city and the two-letter state of the customer's city-and-state line:
// the state is the trailing word (or the two or three words of a name such
// as NEW YORK or DISTRICT OF COLUMBIA), taken as an abbreviation when it has
// two letters and otherwise as the start of a state's name. A line that
// does not end in a letter (a ZIP code at the end) has no state: the whole
// line, without commas, is the city.
void SplitCityState(const Customer& customer, PosCustomerRecord& pos);

// The state table: 56 abbreviation and name pairs.
struct StateName {
  std::string_view abbreviation;
  std::string_view name;
};
extern const StateName kStateNames[56];

// The window's fields for `pos` (beside the customer's id and name), for
// the user to accept or change. Returns 1 when the user chose to quit (mode
// 0 only: F10 and its warning), else 0 with `pos` as accepted.
// REQUIRES: the window is open.
std::int16_t EditPosCustomer(SIState& si, PosCustomerRecord& pos, std::int16_t mode, std::string_view customer_name);

// Adds the record, or rewrites the one of the same customer id, on file
// slot `slot`. False after the message "Error <status> adding Customer
// <id>. " when the file refused it.
bool WritePosCustomer(SIState& si, int slot, const PosCustomerRecord& pos);

// Mode 1 and 2: the window, the split, the edit and the write for
// `customer`, on the supplemental slot of the open file set.
// Mode 0: the whole file built anew from the customer file (see the file
// comment); it ends through the program selections (ProgramSwitchAR).
void PointOfSaleCustomer(SIState& si, std::int16_t mode, Customer& customer);

// Mode 0's set-up: the A/R module held alone, the in-use test, the
// overwrite question, the file created and the supplemental (slot 1) and
// customer (slot 2) files opened. False when the build is not to go on
// (what stopped it has been shown).
bool CreatePosCustomerFile(SIState& si);

// The supplemental file's DOS name for si's company and A/R generation.
std::string PosCustomerFileName(const SIState& si);

// The lines of the "Lowercase Customer ID's Listing" body for `ids` (the
// ids with lower-case letters, in customer order).
std::vector<std::string> LowerCaseIdLines(const std::vector<std::string>& ids, std::string_view title);

}  // namespace invoicing

#endif  // HTA_INVOICING_POSCUST_H_
