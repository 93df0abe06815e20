/*
 * Checks the suite's shared conventions against literal values: module codes and their indexes,
 * data file names, the company record's fixed fields and the printer assignment record. The record
 * tests work on raw bytes, so they pin positions as well as values. Offsets passed to std::string
 * count from 0, while the positions in the write test count from 1.
 */
#include "shared/suite_conventions.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/error_trap.h"

namespace shared {
namespace {

// Lookup ignores case but needs the exact two letters: "A", "APX" and the reversed "PA" all give
// 0. Index 0 therefore means "no module", and ModuleCodeOf answers an index outside the table with
// an empty string.
TEST(ModuleIndex, CodesInTheirOrderAndNoOther) {
  const struct {
    const char* code;
    int index;
  } cases[] = {
      {"GL", 1}, {"AP", 2}, {"AR", 3}, {"SI", 4}, {"IN", 5}, {"PR", 6}, {"FA", 7}, {"JC", 8}, {"PO", 9},
      {"jc", 8}, {"UT", 0}, {"  ", 0}, {"A", 0},  {"APX", 0}, {"PA", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ModuleIndexOf(c.code), c.index) << c.code;
  for (int k = 1; k <= kModuleCount; ++k) EXPECT_EQ(ModuleIndexOf(ModuleCodeOf(k)), k);
  EXPECT_EQ(ModuleCodeOf(0), "");
  EXPECT_EQ(ModuleCodeOf(10), "");
}

// A name is path, prefix, generation, base and company joined in that order, with the base's last
// letter replaced by the part. For the key file "VEND.D" becomes "VEND.K", so the second case
// gives "C:\AP\" + "AP" + "01" + "VEND.K" + "03". Empty pieces add nothing.
TEST(DataFileNaming, ModulesGenerationsSystemFilesAndDeletionPatterns) {
  const struct {
    const char* path;
    const char* prefix;
    const char* generation;
    const char* base;
    const char* company;
    FilePart part;
    const char* name;
  } cases[] = {
      // Files that keep generations.
      {"C:\\AP\\", "AP", "01", "VEND.D", "03", FilePart::kData, "C:\\AP\\AP01VEND.D03"},
      {"C:\\AP\\", "AP", "01", "VEND.D", "03", FilePart::kKey, "C:\\AP\\AP01VEND.K03"},
      {"C:\\GL\\", "GL", "04", "MST.D", "01", FilePart::kData, "C:\\GL\\GL04MST.D01"},
      {"C:\\PR\\", "PR", "12", "EMP.D", "02", FilePart::kData, "C:\\PR\\PR12EMP.D02"},
      {"C:\\IN\\", "IN", "$$", "TRAN.D", "01", FilePart::kData, "C:\\IN\\IN$$TRAN.D01"},  // the work file
      // Options files, job cost, purchase orders, invoicing: no generation.
      {"C:\\AP\\", "AP", "", "COMP.D", "03", FilePart::kData, "C:\\AP\\APCOMP.D03"},
      {"C:\\JC\\", "", "", "JCJOBMAS.D", "03", FilePart::kData, "C:\\JC\\JCJOBMAS.D03"},
      {"C:\\PO\\", "PO", "", "LINE.D", "01", FilePart::kKey, "C:\\PO\\POLINE.K01"},
      // System-wide files.
      {"", "", "", "COMP.D", "@@", FilePart::kData, "COMP.D@@"},
      {"", "", "", "MODPTR.D", "@@", FilePart::kKey, "MODPTR.K@@"},
      {"", "SYS", "", "COMP.D", "@@", FilePart::kData, "SYSCOMP.D@@"},
      // Deletion patterns: "?" for both files of the pair.
      {"C:\\PR\\", "PR", "", "COMP.D", "01", FilePart::kBoth, "C:\\PR\\PRCOMP.?01"},
      {"C:\\PR\\", "PR", "", "TAX.D", "01", FilePart::kBoth, "C:\\PR\\PRTAX.?01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataFileName(c.path, c.prefix, c.generation, c.base, c.company, c.part), c.name) << c.name;
  }
  // Ties the constant to the naming rule, here with the part argument left to its default.
  EXPECT_EQ(std::string(kCompanyFile), DataFileName("", "", "", "COMP.D", kSystemCompany));
  // Trailing blanks are dropped before the part letter is exchanged.
  EXPECT_EQ(KeyFileNameOf("C:\\AP\\AP01TGLT.D01  "), "C:\\AP\\AP01TGLT.K01");
}

// A record whose every byte differs from its neighbours, so that a write
// that strays shows.
std::string Patterned() {
  std::string r(kCompanyRecordLength, ' ');
  // Values run from 1 to 251 and then repeat, so two bytes 30 apart, the width of a path, also
  // differ.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(1 + i % 251);
  return r;
}

TEST(CompanyRecordFields, ReadFieldByField) {
  std::string r(kCompanyRecordLength, ' ');
  r.replace(0, 2, "03");
  r.replace(2, 25, "  Acme Supply            ");
  r.replace(27, 15, "1 Main St      ");
  r.replace(102, 1, "5");
  // One letter for each module from offset 109: the sixth, for PR, is "C" and the ninth, for PO,
  // is "N".
  r.replace(109, 9, "YYNNNCNYN");
  r.replace(129, 6, "C:\\GL\\");
  // Paths lie 30 bytes apart from offset 129, so AP (2) starts at 129 + 30 = 159 and PO (9) at 129
  // + 240 = 369.
  r.replace(159, 9, "C:\\CO3\\AP");
  r.replace(369, 6, "C:\\PO\\");
  const CompanyRecord c(r);
  EXPECT_EQ(c.Code(), "03");
  EXPECT_EQ(c.Name(), "Acme Supply");
  // Get returns the field at full width, 9 characters and 16 blanks, whereas Name strips the
  // blanks on both sides.
  EXPECT_EQ(c.Get(CompanyField::kAddress1), "1 Main St" + std::string(16, ' '));
  EXPECT_EQ(c.Get(CompanyField::kAccountLength), "5");
  EXPECT_EQ(c.ModuleStatus(ModuleIndexOf("GL")), 'Y');
  EXPECT_EQ(c.ModuleStatus(ModuleIndexOf("PR")), 'C');
  EXPECT_EQ(c.ModuleStatus(ModuleIndexOf("PO")), 'N');
  EXPECT_EQ(c.ModulePath(module::kGL), "C:\\GL\\");
  EXPECT_EQ(c.ModulePath(module::kAP), "C:\\CO3\\AP");
  EXPECT_EQ(c.ModulePath(module::kPO), "C:\\PO\\");
  EXPECT_EQ(c.ModulePath(module::kFA), "");

  // A short record reads as blanks past its end.
  const CompanyRecord short_one(r.substr(0, 120));
  EXPECT_EQ(short_one.bytes().size(), kCompanyRecordLength);
  EXPECT_EQ(short_one.ModulePath(module::kGL), "");
}

TEST(CompanyRecordFields, WritesTouchOnlyTheirFieldAndTheRecordGoesBackWhole) {
  const std::string before = Patterned();
  CompanyRecord c(before);
  c.SetModuleStatus(ModuleIndexOf("PR"), module_status::kNotInstalled);
  ASSERT_TRUE(c.SetModulePath(module::kPR, ""));
  c.Set(CompanyField::kName, "New Name");
  const std::string after = c.bytes();
  ASSERT_EQ(after.size(), kCompanyRecordLength);
  // PR is module 6, so its status is position 115 and its path covers positions 280 to 309. Every
  // byte outside these and the name must equal the pattern.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::size_t position = i + 1;
    const bool status = position == 110 + 5;
    const bool path = position >= 130 + 30 * 5 && position < 130 + 30 * 6;
    const bool name = position >= 3 && position <= 27;
    if (!status && !path && !name) {
      ASSERT_EQ(after[i], before[i]) << "position " << position;
    }
  }
  // Read back from the bytes written, at the module's own index.
  const CompanyRecord again(after);
  EXPECT_EQ(again.ModuleStatus(module::kPR), 'N');
  EXPECT_EQ(after[109 + module::kPR - 1], 'N');
  EXPECT_EQ(again.ModulePath(module::kPR), "");
  EXPECT_EQ(after.substr(150 + 130 - 1, 30), std::string(30, ' '));
  EXPECT_EQ(again.Name(), "New Name");
  // The FA path begins right after PR's, so it would show a blanking that ran too far.
  EXPECT_EQ(again.ModulePath(module::kFA), CompanyRecord(before).ModulePath(module::kFA));
}

TEST(CompanyRecordFields, RefusesWhatDoesNotFit) {
  CompanyRecord c(Patterned());
  const std::string before = c.bytes();
  // A path of 31 characters is refused and the record stays unchanged; 30 fills the field exactly.
  EXPECT_FALSE(c.SetModulePath(module::kAP, std::string(31, 'X')));
  EXPECT_EQ(c.bytes(), before) << "a path cut short would name another directory";
  EXPECT_TRUE(c.SetModulePath(module::kAP, std::string(30, 'X')));
  EXPECT_THROW(c.ModuleStatus(0), runtime::ErrorTrap);
  EXPECT_THROW(c.SetModuleStatus(21, 'Y'), runtime::ErrorTrap);
  // The status field accepts indexes 1 to 20, more than there are module codes, so 20 passes while
  // 0 and 21 raise the trap.
  EXPECT_NO_THROW(c.SetModuleStatus(20, 'Y'));
}

TEST(PrinterAssignmentRecord, KeyAndTwentyAssignments) {
  EXPECT_EQ(PrinterAssignmentKey("07", "AP"), "07AP");
  const std::string r = PrinterAssignmentRecord("07", "AP", "12345");
  EXPECT_EQ(r, "07AP12345" + std::string(15, ' '));
  EXPECT_EQ(r.size(), kPrinterAssignmentRecordLength);
  EXPECT_EQ(PrinterAssignmentsOf(r), "12345" + std::string(15, ' '));
  EXPECT_EQ(PrinterAssignmentsOf("07AP21"), "21" + std::string(18, ' '));
  // Too many assignments are cut to 20, unlike a long path, which is refused.
  EXPECT_EQ(PrinterAssignmentsOf(PrinterAssignmentRecord("07", "PR", std::string(25, '3'))), std::string(20, '3'));
}

}  // namespace
}  // namespace shared
