#include "invoicing/poscust.h"

#include <gtest/gtest.h>

#include <string>

namespace invoicing {
namespace {

std::string Trim(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

Customer WithName(const std::string& id, const std::string& name, const std::string& city_state = "") {
  Customer c = DecodeCustomer(std::string(kCustomerLength, ' '));
  c.Id = id;
  c.Name = name;
  c.Address = {"12 MAIN ST", "SUITE 4", city_state};
  c.Zip = "30301";
  return c;
}

struct NameCase {
  const char* name;
  char company;
  const char* first;
  const char* last;
};

TEST(SplitCustomerName, EachRuleInItsOrder) {
  const NameCase cases[] = {
      // Company words with their period, spaced words, endings, and "&".
      {"ACME SUPPLY CO.", 'Y', "ACME SUPPL", "Y CO."},
      {"BAKER CORP", 'Y', "BAKER CORP", ""},
      {"Jones Hardware Inc", 'Y', "JONES HARD", "WARE INC"},
      {"SMITH & JONES", 'Y', "SMITH & JO", "NES"},
      {"ALPHA AND OMEGA", 'Y', "ALPHA AND", "OMEGA"},
      // Couples: the title goes, the first word is the first name.
      {"MR AND MRS JOHN SMITH", 'N', "JOHN", "SMITH"},
      {"MR. & MRS. PAUL WHITE", 'N', "PAUL", "WHITE"},
      // A couple title wins over "&" and " AND ", which alone make a company.
      {"PASTOR TOM REED", 'N', "TOM", "REED"},
      // Titles with a period stay in the first name.
      {"DR. JANE DOE", 'N', "DR. JANE", "DOE"},
      {"MRS. ANN LEE", 'N', "MRS. ANN", "LEE"},
      // Particles open the last name.
      {"JOHN VAN DYKE", 'N', "JOHN", "VAN DYKE"},
      {"MARY MC CARTHY", 'N', "MARY", "MC CARTHY"},
      // Last name first with a comma.
      {"DOE, JANE", 'N', "JANE", "DOE"},
      // A period (an initial), then the first blank.
      {"J. ROBERTS", 'N', "J.", "ROBERTS"},
      {"JOHN A SMITH", 'N', "JOHN", "A SMITH"},
      {"SMITH", 'N', "SMITH", ""},
      // Twenty-five characters without a blank: cut at ten.
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 'N', "ABCDEFGHIJ", "KLMNOPQRSTUVWXY"},
  };
  for (const NameCase& c : cases) {
    PosCustomerRecord pos;
    bool lower = true;
    SplitCustomerName(WithName("ACME01", c.name), pos, lower);
    EXPECT_EQ(pos.Company, c.company) << c.name;
    EXPECT_EQ(Trim(pos.FirstName), c.first) << c.name;
    EXPECT_EQ(Trim(pos.LastName), c.last) << c.name;
    EXPECT_FALSE(lower) << c.name;
  }
}

TEST(SplitCustomerName, CopiesTheAddressAndFlagsALowerCaseId) {
  PosCustomerRecord pos;
  bool lower = false;
  SplitCustomerName(WithName("acme01", "JOHN SMITH", "ATLANTA, GA"), pos, lower);
  EXPECT_TRUE(lower);
  const std::string record = EncodePosCustomer(pos);
  ASSERT_EQ(record.size(), 140u);
  EXPECT_EQ(record.substr(0, 6), "acme01");
  EXPECT_EQ(record.substr(6, 15), "SMITH          ");
  EXPECT_EQ(record.substr(21, 10), "JOHN      ");
  EXPECT_EQ(record[31], 'N');
  EXPECT_EQ(record.substr(32, 25), "12 MAIN ST               ");
  EXPECT_EQ(record.substr(57, 25), "SUITE 4                  ");
  EXPECT_EQ(record.substr(82, 23), "ATLANTA                ");
  EXPECT_EQ(record.substr(105, 2), "GA");
  EXPECT_EQ(record.substr(107, 10), "30301     ");
  EXPECT_EQ(record.substr(117), std::string(23, ' '));
  EXPECT_EQ(EncodePosCustomer(DecodePosCustomer(record)), record);
}

struct CityCase {
  const char* line;
  const char* city;
  const char* state;
};

TEST(SplitCityState, StatesByNameAbbreviationAndTwoWordNames) {
  const CityCase cases[] = {
      {"ATLANTA, GA", "ATLANTA", "GA"},
      {"Atlanta, ga", "Atlanta", "GA"},
      {"BROOKLYN, NEW YORK", "BROOKLYN", "NY"},
      {"CHARLESTON WEST VIRGINIA", "CHARLESTON", "WV"},
      {"RICHMOND, VIRGINIA", "RICHMOND", "VA"},
      {"WASHINGTON, DISTRICT OF COLUMBIA", "WASHINGTON", "DC"},
      {"FARGO NORTH DAKOTA", "FARGO", "ND"},
      {"SALEM, OREG.", "SALEM", "OR"},
      {"SAN JUAN PUERTO RICO", "SAN JUAN", "PR"},
      // No state of that name: its first two letters.
      {"TORONTO ONTARIO", "TORONTO", "ON"},
      // A ZIP code at the end: no state, the line without commas is the city.
      {"ATLANTA, GA 30301", "ATLANTA GA 30301", ""},
      // A line of one word is all state.
      {"TEXAS", "", "TX"},
      // Periods alone name no state.
      {"SPRINGFIELD ...", "SPRINGFIELD", ""},
      {"", "", ""},
  };
  for (const CityCase& c : cases) {
    PosCustomerRecord pos;
    SplitCityState(WithName("ACME01", "X", c.line), pos);
    EXPECT_EQ(Trim(pos.City), c.city) << c.line;
    EXPECT_EQ(Trim(pos.State), c.state) << c.line;
  }
}

TEST(LowerCaseIdLines, OneBlockPerIdThenTheEndLine) {
  const std::vector<std::string> lines = LowerCaseIdLines({"acme01", "Bolt02"}, "Lowercase Customer ID's Listing");
  const std::vector<std::string> want = {"", "Customer Id: acme01", "", "Customer Id: Bolt02", "",
                                         "         *** End of Lowercase Customer ID's Listing ***"};
  EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace invoicing
