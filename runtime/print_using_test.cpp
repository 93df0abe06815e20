/*
 * Checks FormatUsing against literal pictures and exact output strings, blanks included, because
 * report columns depend on each position. The cases go from single number fields through overflow,
 * precision and text fields to whole report lines. The last test covers the error numbers raised
 * for bad calls.
 */
#include "runtime/print_using.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/error_trap.h"

namespace runtime {
namespace {

TEST(PrintUsingTest, NumberFieldsOfTheReportColumns) {
  const struct {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"########.##-", 1234.5, "    1234.50 "},
      {"########.##-", -1234.5, "    1234.50-"},
      {"########.##-", 0.0, "       0.00 "},
      {"########.##-", -0.004, "       0.00 "},  // rounds to zero: no sign
      {"##,###,###.##-", 1234567.891, " 1,234,567.89 "},
      {"##,###,###.##-", -0.5, "         0.50-"},
      {"###,###,###.##-", 999.999, "      1,000.00 "},
      {"######", 123456.5, "123457"},
      {"######", -12, "   -12"},
      {"#.##", 2.675, "2.68"},  // rounded on its decimal digits, not on 2.67499999...
      {"#####.##", 1.005, "    1.01"},
      {"#.##", 0.5, "0.50"},
      {"#.##", -0.5, "-.50"},  // no room for the zero
      {".##", 0.5, ".50"},
      {"########.####-", 0.00005, "       0.0001 "},
      {"#####.#######-", -1.23456789, "    1.2345679-"},
      {"###.#", 12.25, " 12.3"},
      {"$$######.##", 12.5, "     $12.50"},
      {" $$#,###,###.##-", 1234.56, "      $1,234.56 "},
      {"**$#,###,###.##-", 1234.5, "******$1,234.50 "},
      {"**#,###.##", 12, "*****12.00"},
  };
  // The picture and value are added to the message, since the loop would otherwise not show which
  // row failed.
  for (const auto& c : cases) EXPECT_EQ(FormatUsing(c.picture, {c.value}), c.text) << c.picture << " " << c.value;
}

TEST(PrintUsingTest, ANumberTooWideIsPrintedWholeAfterAPercentSign) {
  EXPECT_EQ(FormatUsing("##.##", {111.22}), "%111.22");
  // Two digits would fit, but rounding gives 100.00, so the width has to be judged after rounding.
  EXPECT_EQ(FormatUsing("##.##", {99.995}), "%100.00");  // rounding makes it too wide
  // The minus uses a place: "-12" needs three and the field has two.
  EXPECT_EQ(FormatUsing("##", {-12}), "%-12");
  EXPECT_EQ(FormatUsing("#.##", {-2.675}), "%-2.68");
  // With a trailing minus the sign needs no place before the point; here the five digits alone
  // exceed the three places.
  EXPECT_EQ(FormatUsing("###-", {-12345}), "%12345-");
  EXPECT_EQ(FormatUsing("###", {std::nan("")}), "% NaN");
}

TEST(PrintUsingTest, SinglesRoundOnTheirSevenDigits) {
  EXPECT_EQ(FormatUsing("##.###%", {5.65f}), " 5.650%");
  EXPECT_EQ(FormatUsing("##.####%", {0.0765f}), " 0.0765%");
  // The nearest single is 1234567.75. Cut to seven significant digits it is 1234568, so the
  // decimals are zeros and not .75.
  EXPECT_EQ(FormatUsing("#######.##", {1234567.8f}), "1234568.00");
}

TEST(PrintUsingTest, TextFieldsAndLiterals) {
  EXPECT_EQ(FormatUsing("\\    \\", {"ABCDEFGH"}), "ABCDEF");
  EXPECT_EQ(FormatUsing("\\    \\|", {"AB"}), "AB    |");
  // Two backslashes side by side in the picture make a field 2 wide; the blank after them is a
  // literal.
  EXPECT_EQ(FormatUsing("\\\\ ", {"XYZ"}), "XY ");
  EXPECT_EQ(FormatUsing("!", {"Yes"}), "Y");
  // An empty text still fills its field with a blank, which keeps the columns in place.
  EXPECT_EQ(FormatUsing("[!]", {""}), "[ ]");
  EXPECT_EQ(FormatUsing("&.", {"whole text"}), "whole text.");
  EXPECT_EQ(FormatUsing("GAIN/(LOSS): !########.##!", {"(", 12.5, ")"}), "GAIN/(LOSS): (      12.50)");
  // Each "_*" prints one asterisk. Without the underscores "**" would still be literal here, as no
  // digit place follows it.
  EXPECT_EQ(FormatUsing("_*_* Number Of Checks Written =###", {12}), "** Number Of Checks Written = 12");
  EXPECT_EQ(FormatUsing("ESTIMATED LIFE.................:   ###.#", {7.5}), "ESTIMATED LIFE.................:     7.5");
}

TEST(PrintUsingTest, CheckFormLinesPutEachValueInItsColumns) {
  // The check stub's total line: left column 1-25, label 54-65, amount 66-80.
  const std::string stub =
      FormatUsing("\\                       \\                            \\          \\$$#,###,###.##-",
                  {"ACME SUPPLY COMPANY OF THE NORTH", "Total Amount=", 1234.5});
  // Asserted first, because substr throws when its start lies past the end of a line that came out
  // too short.
  ASSERT_EQ(stub.size(), 80u) << stub;
  EXPECT_EQ(stub.substr(0, 25), "ACME SUPPLY COMPANY OF TH");
  // The label has 13 characters and its field 12, so the "=" is cut off.
  EXPECT_EQ(stub.substr(53, 12), "Total Amount");
  EXPECT_EQ(stub.substr(65, 15), "     $1,234.50 ");

  // The check face: date 55-62, amount 65-80 filled with asterisks.
  const std::string face = FormatUsing(
      "                                                      \\      \\  **$#,###,###.##-", {"12/31/99", 1234.5});
  ASSERT_EQ(face.size(), 80u) << face;
  EXPECT_EQ(face.substr(54, 8), "12/31/99");
  // "**$#,###" and ",###" give 12 places before the point; "$1,234" takes 6 and asterisks fill the
  // other 6.
  EXPECT_EQ(face.substr(64, 16), "******$1,234.50 ");
}

TEST(PrintUsingTest, ValuesFillTheFieldsInOrder) {
  EXPECT_EQ(
      FormatUsing("CONTROL TOTALS: ##### TRANS. - ##### CURRENT TRANS. - BALANCE: ##########.##-", {12, 3, -45.5}),
      "CONTROL TOTALS:    12 TRANS. -     3 CURRENT TRANS. - BALANCE:         45.50-");
  EXPECT_EQ(FormatUsing("#/#", {1, 2}), "1/2");
  EXPECT_EQ(FormatUsing("   Balances of ##########.## changed to ##########.##.", {10, 20.25}),
            "   Balances of         10.00 changed to         20.25.");
  // Values left over start the picture again; values run out: the literal
  // text up to the next field is printed, then formatting stops.
  EXPECT_EQ(FormatUsing("###", {1, 2, 3}), "  1  2  3");
  // The second field has no value, so the output ends after " B " and the "C" behind that field is
  // never reached.
  EXPECT_EQ(FormatUsing("A ## B ## C", {1}), "A  1 B ");
  // With no values at all, the text before the first field is still printed and no error is
  // raised.
  EXPECT_EQ(FormatUsing("Page ###", {}), "Page ");
}

TEST(PrintUsingTest, AValueOfTheWrongKindOrAPictureWithoutFieldsIsAnError) {
  // Returns the number of the error thrown, or 0 when the call finishes, so a missing error fails
  // the comparison.
  const auto number_of = [](auto call) {
    try {
      call();
    } catch (const ErrorTrap& e) {
      return static_cast<int>(e.number());
    }
    return 0;
  };
  EXPECT_EQ(number_of([] { FormatUsing("###.##", {"text"}); }), error::kTypeMismatch);
  EXPECT_EQ(number_of([] { FormatUsing("\\  \\", {5}); }), error::kTypeMismatch);
  EXPECT_EQ(number_of([] { FormatUsing("no fields here", {1}); }), error::kIllegalFunctionCall);
  // An empty picture ends at once with a value still waiting, and so takes the same path as one
  // made only of literals.
  EXPECT_EQ(number_of([] { FormatUsing("", {1}); }), error::kIllegalFunctionCall);
}

}  // namespace
}  // namespace runtime
