/*
 * Checks the record layouts against positions written out by hand, so that an encoder and decoder
 * shifted by the same amount would still be caught. The class file tests feed text through
 * LoadClassTable and look at the resulting table, including what a failed or partial load must
 * leave alone. The tax test plants known bytes in a record and reads them back as rates.
 */
#include "assets/fa_records.h"

#include <gtest/gtest.h>

#include "runtime/value_codec.h"

namespace assets {
namespace {

// Account 4 is "0" and account 5 "000000", so a load goes through both outcomes of the
// zero-account rule.
AssetClass Class(const char* code, const char* description, char type, const char* account1 = "150000") {
  return {code, description, type, 1, account1, 2, "160000", 3, "650000", "0", "000000", "0"};
}

TEST(AssetRecord, BooksAndFlagsSitWhereTheProgramsCutThem) {
  AssetRecord a;
  a.AssetCode = "A00001";
  a.ClassCode = "VEHICL";
  a.PlacedInService = 13000;
  // 275 tenths must come back as 27.5 years from Life().
  a.Books[kOptionalBook].LifeTenths = 275;
  a.Books[kOptionalBook].Method = 4;
  a.Books[kFinancialBook].Cost = 1234.5;
  a.MidQuarter = {'Y', ' ', 'Y'};
  const std::string r = EncodeAsset(a);
  ASSERT_EQ(r.size(), kAssetRecordLength);
  EXPECT_EQ(r.substr(0, 12), "A00001VEHICL");
  EXPECT_EQ(runtime::CVI(r.substr(47, 2)), 13000);
  EXPECT_EQ(runtime::CVI(r.substr(75, 2)), -32768) << "not disposed of";
  EXPECT_EQ(runtime::CVD(r.substr(158 - 1 + 19, 8)), 1234.5) << "financial cost at offset 19 of the block at 158";
  // Index 217 - 1 + 43 = 259, the method byte of the third block.
  EXPECT_EQ(r[217 - 1 + 43], 4) << "optional method";
  EXPECT_EQ(runtime::CVI(r.substr(217 - 1 + 44, 2)), 275);
  EXPECT_EQ(r.substr(275, 3), "Y Y");
  const AssetRecord back = DecodeAsset(r);
  EXPECT_DOUBLE_EQ(back.Books[kOptionalBook].Life(), 27.5);
  EXPECT_FALSE(back.Disposed());
  // Comparing the encoded bytes also covers the fields that are not checked one by one.
  EXPECT_EQ(EncodeAsset(back), r);
  EXPECT_EQ(back.Key2(), "VEHICLA00001");
}

TEST(AssetRecord, MethodsOutsideOneToThirteenHaveNone) {
  // 0 and 14 are the nearest values outside the range, 255 the largest a byte holds.
  for (int m : {0, 14, 255}) {
    BookBlock b;
    b.Method = static_cast<std::uint8_t>(m);
    EXPECT_FALSE(b.HasMethod()) << m;
  }
  BookBlock b;
  b.Method = 13;
  EXPECT_TRUE(b.HasMethod());
}

TEST(Options, FieldsAndMultiUserFlags) {
  FaOptions o;
  o.MenuReturnFlag = 'N';
  o.FiscalEndMonth = 6;
  o.Convention = '2';
  o.OptionalBookInUse = 'Y';
  o.ShortYearFirstMonth = 1;
  o.ShortTaxYear = "87";
  o.FiscalYear = "26";
  // Alternating letters make a shifted cut visible, and differ from the twenty "N" expected in the
  // multi-user case.
  o.Flags = "YNYNYNYNYNYNYNYNYNYN";
  const std::string r = EncodeOptions(o);
  ASSERT_EQ(r.size(), kOptionsRecordLength);
  EXPECT_EQ(r.substr(0, 2), "FA");
  EXPECT_EQ(r.substr(27, 2), "06");
  EXPECT_EQ(r.substr(18, 1), "N");
  const FaOptions single = DecodeOptions(r, false);
  EXPECT_EQ(single.FiscalEndMonth, 6);
  EXPECT_EQ(single.Convention, '2');
  EXPECT_EQ(single.ShortTaxYear, "87");
  EXPECT_EQ(single.Flags, o.Flags);
  EXPECT_EQ(DecodeOptions(r, true).Flags, std::string(20, 'N'));
}

TEST(ClassFile, SortedByCodeBlankCodesDroppedAndOldEntriesKept) {
  // The five classes left at their defaults have empty codes, which pack to blanks and are
  // dropped.
  std::array<AssetClass, kClassCount> classes{};
  classes[0] = Class("VEHICL", "Luxury Automobiles", 'A');
  classes[1] = Class("BLDG", "Commercial Buildings", 'R', "0");
  classes[2] = Class("EQUIP", "Office Equipment", 'P');
  ClassTable table;
  // "z" differs from the constructor's blanks, so entry 3 shows that the load did not clear it.
  for (auto& e : table.Entries) e = std::string(kPackedClassLength, 'z');  // what an earlier load left
  ASSERT_EQ(LoadClassTable(ClassFileText(classes), table), ClassLoad::kLoaded);
  EXPECT_EQ(table.Entries[0].substr(0, 6), "BLDG  ");
  EXPECT_EQ(table.Entries[1].substr(0, 6), "EQUIP ");
  EXPECT_EQ(table.Entries[2].substr(0, 6), "VEHICL");
  EXPECT_EQ(table.Entries[3], std::string(kPackedClassLength, 'z')) << "entries past the classes keep their contents";
  const AssetClass bldg = *table.Find("BLDG");
  EXPECT_EQ(bldg.Type, 'R');
  EXPECT_EQ(bldg.Account1, "     0") << "an account 0 becomes five blanks and 0";
  EXPECT_EQ(bldg.Account4, "     0");
  EXPECT_EQ(bldg.Account5, "000000") << "six zeros stay";
  EXPECT_EQ(bldg.Number2, 2);
  EXPECT_FALSE(table.Find("NOSUCH"));
  EXPECT_FALSE(table.Find("      "));
}

TEST(ClassFile, PackedFormHoldsEveryField) {
  const std::string p = PackClass(Class("EQUIP", "Office Equipment", 'P'));
  ASSERT_EQ(p.size(), kPackedClassLength);
  EXPECT_EQ(p.substr(31, 1), "P");
  // Index 32 is position 33: number 1 as "001", then account 1.
  EXPECT_EQ(p.substr(32, 9), "001150000");
  EXPECT_EQ(p.substr(41, 9), "002160000");
}

TEST(ClassFile, ShortFileIsDamagedAndLeavesTheTable) {
  std::array<AssetClass, kClassCount> classes{};
  classes[0] = Class("EQUIP", "Office Equipment", 'P');
  const std::string text = ClassFileText(classes);
  ClassTable table;
  ASSERT_EQ(LoadClassTable(text, table), ClassLoad::kLoaded);
  const ClassTable before = table;
  // Searching from size - 3 skips the final line end and finds the one before it, so the cut
  // removes the last line and leaves 96 - 9 = 87 items.
  const std::size_t cut = text.rfind("\r\n", text.size() - 3);
  // The three texts hold 87, 0 and 3 items, all under 96.
  for (const std::string& shorter : {text.substr(0, cut), std::string(), std::string("EQUIP,Office,P\r\n")}) {
    EXPECT_EQ(LoadClassTable(shorter, table), ClassLoad::kDamaged) << shorter;
    EXPECT_EQ(table.Entries, before.Entries);
  }
}

TEST(ClassFile, QuotedItemsAndBlanksAroundItems) {
  std::string text = "\"EQUIP\", \"Office, Equipment\" ,P\r\n";
  // The first line's three items, seven lines of three empty ones and eight lines of nine make 3 +
  // 21 + 72 = 96, just enough to load.
  for (int i = 1; i < kClassCount; ++i) text += ",,\r\n";
  for (int i = 0; i < kClassCount; ++i) text += "1,150000,2,160000,3,650000,0,0,0\r\n";
  ClassTable table;
  ASSERT_EQ(LoadClassTable(text, table), ClassLoad::kLoaded);
  // The comma inside the quotes stays in the item, whose 17 characters are padded to 25.
  EXPECT_EQ(table.Find("EQUIP")->Description, "Office, Equipment        ");
}

TEST(TaxFile, DecliningBalanceRatesOnlyForMethodsFiveToNine) {
  std::string record1(kTaxRecordLength, '\0');
  // Positions 1-5 hold 101 to 105, so each rate tells which position it came from.
  for (int p = 1; p <= 5; ++p) record1[static_cast<std::size_t>(p - 1)] = static_cast<char>(100 + p);
  // These bytes fill positions 6-9, where methods 10-13 would look. Without the upper limit,
  // method 10 would return 32, the low byte of 12500000.
  record1.replace(5, 4, runtime::MKL(12500000));  // the first used-property limit from position 6
  EXPECT_EQ(DecliningBalanceRate(record1, 5), 101);
  EXPECT_EQ(DecliningBalanceRate(record1, 9), 105);
  for (int m : {4, 10, 11, 12, 13, 14}) EXPECT_FALSE(DecliningBalanceRate(record1, m)) << m;
  // One past the last position, and below one before the first, both read as 0.
  EXPECT_EQ(TaxByte(record1, 193), 0);
  EXPECT_EQ(TaxByte(record1, 0), 0);
}

}  // namespace
}  // namespace assets
