/*
 * Parses small settings texts and checks the resulting entries both as raw bytes and through the
 * field readers. The raw check is needed because writer and readers share their place constants,
 * so a wrong constant would still round-trip. The other tests cover defaults, error messages and
 * loading from a scratch directory.
 */
#include "runtime/printer_table.h"

#include <gtest/gtest.h>

#include "runtime/scratch_dir_test_util.h"

namespace runtime {
namespace {

TEST(PrinterTable, EntriesHoldTheFieldsAtTheirPositions) {
  const PrinterTableResult t = ParsePrinterTable(
      "# office printers\n"
      "disk_page_length = 60\n"
      "printer.2.page_length = 88\n"
      "printer.2.normal = 27 80\n"
      "printer.2.wide = 27 77 15\n"
      "printer.2.single_sheet = yes\n"
      "printer.2.init = 27 64 27 48\n",
      "PRINTTAB.CFG");
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.table.disk_page_length, 60);
  const std::string e = PrinterEntryFor(t.table, 2);
  ASSERT_EQ(e.size(), 92u);
  // 1-based positions: 38-39 page length (little-endian), 40-47 normal,
  // 48-55 wide, 56 "S", 63-92 initialisation, byte-0 padded.
  EXPECT_EQ(e.substr(37, 2), std::string("\x58\x00", 2));
  // The explicit length is needed because the literal holds zero bytes; without it the string
  // would end at the first one.
  EXPECT_EQ(e.substr(39, 8), std::string("\x1bP\0\0\0\0\0\0", 8));
  EXPECT_EQ(e.substr(47, 8), std::string("\x1bM\x0f\0\0\0\0\0", 8));
  EXPECT_EQ(e[55], 'S');
  // The literal is split because a hex escape takes every hex digit that follows: "\x1b0" would be
  // one escape, not ESC and the digit 0.
  EXPECT_EQ(e.substr(62, 4), "\x1b@\x1b" "0");
  // Four of the 30 initialisation bytes are used, so 26 zero bytes run from index 66 to the end of
  // the entry.
  EXPECT_EQ(e.substr(66), std::string(26, '\0'));
  EXPECT_EQ(e.substr(0, 37), std::string(37, ' '));
  EXPECT_EQ(EntryPageLength(e), 88);
  EXPECT_EQ(EntryNormalCode(e), "\x1bP");
  EXPECT_EQ(EntryWideCode(e), "\x1bM\x0f");
  EXPECT_TRUE(EntrySingleSheet(e));
  EXPECT_EQ(EntryInitString(e), "\x1b@\x1b" "0");
}

TEST(PrinterTable, UnnamedPrintersAndAnEmptyFileGetThePlainDefault) {
  const PrinterTableResult t = ParsePrinterTable("printer.1.page_length = 60\n", "PRINTTAB.CFG");
  ASSERT_TRUE(t.ok) << t.error;
  // The text names printer 1 alone, so neither of these has a table entry and both come from the
  // fallback in PrinterEntryFor.
  for (int printer : {3, 9}) {
    const std::string e = PrinterEntryFor(t.table, printer);
    EXPECT_EQ(e, DefaultPrinterEntry());
    EXPECT_EQ(EntryPageLength(e), 66);
    EXPECT_EQ(EntryNormalCode(e), "");
    EXPECT_EQ(EntryWideCode(e), "");
    EXPECT_FALSE(EntrySingleSheet(e));
    EXPECT_EQ(EntryInitString(e), "") << "an all-zero initialisation string sends nothing";
  }
  // A printer named with one field keeps the defaults of the others.
  EXPECT_EQ(EntryPageLength(PrinterEntryFor(t.table, 1)), 60);
  EXPECT_EQ(EntryInitString(PrinterEntryFor(t.table, 1)), "");
  EXPECT_EQ(ParsePrinterTable("", "X").table.disk_page_length, 66);
}

TEST(PrinterTable, MistakesNameTheFileAndLine) {
  // The second text begins with an empty line to show that skipped lines are counted too. The
  // codes probe the edges: 256 is one past the largest byte, and nine values are one more than the
  // place holds.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"printer.1.page_length = 5\n", "line 1: the page length"},
      {"\nprinter.1.page_length = 66x\n", "line 2: the page length"},
      {"printer.0.wide = 15\n", "unknown key"},
      {"printer.10.wide = 15\n", "unknown key"},
      {"printer.1.colour = red\n", "unknown printer field"},
      {"printers = 2\n", "unknown key"},
      {"printer.1.wide 15\n", "expected key = value"},
      {"printer.1.wide = 256\n", "\"256\" is not a byte value"},
      {"printer.1.normal = 1 2 3 4 5 6 7 8 9\n", "at most 8 fit"},
      {"printer.1.wide = 27 87 0\n", "cannot end in byte 0"},
      {"printer.1.single_sheet = maybe\n", "yes or no"},
      {"disk_page_length = 0\n", "the page length"},
  };
  for (const auto& c : cases) {
    const PrinterTableResult r = ParsePrinterTable(c.text, "/sys/PRINTTAB.CFG");
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find("/sys/PRINTTAB.CFG line"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << " -> " << r.error;
  }
}

TEST(PrinterTable, LoadFindsTheFileWhateverItsCaseAndWorksWithoutOne) {
  testing::ScratchDir dir;
  // Loaded before any file is written: a missing file is a success with no entries, not an error.
  PrinterTableResult none = LoadPrinterTable(dir.path());
  ASSERT_TRUE(none.ok) << none.error;
  EXPECT_TRUE(none.table.entries.empty());

  // The name is in lower case while kPrinterTableFile is in capitals, so only a search that
  // ignores case finds it.
  testing::WriteFile(dir / "printtab.cfg", "printer.4.page_length = 72\n");
  PrinterTableResult found = LoadPrinterTable(dir.path());
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(EntryPageLength(PrinterEntryFor(found.table, 4)), 72);

  // Length 2 lies below the minimum of 20, which shows that a parsing error comes through the
  // loader.
  testing::WriteFile(dir / "printtab.cfg", "printer.4.page_length = 2\n");
  PrinterTableResult bad = LoadPrinterTable(dir.path());
  EXPECT_FALSE(bad.ok);
  // The message carries the file's spelling on disk, because the loader passes on the path it
  // found.
  EXPECT_NE(bad.error.find("printtab.cfg line 1"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace runtime
