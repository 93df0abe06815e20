/*
 * Runs the settings parser and the sinks against real files, devices and child processes instead
 * of mocks. Every test gets a fresh directory, which is both the base for relative paths in a
 * settings text and the place where output lands. A typical test parses a settings text, opens a
 * sink for a printer number, writes, closes and reads the result back. The close has to come
 * before the reading, because it is what waits for a command to finish. The failure tests depend
 * on /dev/full and on ordinary commands such as false and head.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/printer/printer_settings.h"
#include "platform/printer/printer_sink.h"

namespace printer {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  // The process id in the path keeps parallel runs of the same test apart. Removing the directory
  // first clears what a killed run with the same id may have left.
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(SUITE_TEST_TMP) + "/platform_printer/" + info->test_suite_name() + "." +
           info->name() + "." + std::to_string(::getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Uses EXPECT_TRUE because the fatal ASSERT macros only compile in functions returning void. A
  // parse error is recorded and the test goes on with whatever settings came back.
  PrinterSettings Settings(const std::string& text) {
    PrinterSettingsResult r = ParsePrinterSettings(text, dir_);
    EXPECT_TRUE(r.ok) << r.error;
    return r.settings;
  }
  // A file that cannot be opened reads as an empty string, so a missing file shows up as a
  // mismatch against the expected bytes.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Gives 261 bytes: all 256 values, NUL included, then ESC, E, CR, LF and FF. The literal is
  // split after \x1b because E is a hex digit and would otherwise be read as part of the escape.
  static std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "\x1b" "E\r\n\f";
  }

  std::string dir_;
};

TEST_F(PrinterTest, SettingsMapPrinterNumbersToSinks) {
  PrinterSettings s = Settings(
      "# printers of the office\n"
      "spool_dir = out/../queue\n"
      "printer.1 = spool\n"
      "printer.2 = device /dev/usb/lp0\n"
      "printer.12 = command lpr -P \"Office Laser\" -o raw\n");
  // "out" does not exist, so the ".." has to be resolved in the text of the path.
  EXPECT_EQ(s.spool_dir, dir_ + "/queue");
  EXPECT_EQ(SinkFor(s, 1).kind, SinkKind::kSpoolFile);
  EXPECT_EQ(SinkFor(s, 2).kind, SinkKind::kDevice);
  EXPECT_EQ(SinkFor(s, 2).device, "/dev/usb/lp0");
  EXPECT_EQ(SinkFor(s, 12).kind, SinkKind::kCommand);
  // The quotes group "Office Laser" into one argument and are themselves dropped, leaving five.
  EXPECT_EQ(SinkFor(s, 12).command,
            (std::vector<std::string>{"lpr", "-P", "Office Laser", "-o", "raw"}));
  EXPECT_EQ(SinkFor(s, 3).kind, SinkKind::kSpoolFile);  // not configured

  EXPECT_EQ(Settings("").spool_dir, dir_ + "/SPOOL");
  EXPECT_TRUE(Settings("").printers.empty());
}

TEST_F(PrinterTest, SettingsErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"printer.0 = spool\n", "line 1: unknown setting \"printer.0\""},
      {"printer.100 = spool\n", "unknown setting"},
      {"printer.x = spool\n", "unknown setting"},
      {"\nprinters = spool\n", "line 2: unknown setting"},
      {"printer.1 = spool\nprinter.1 = spool\n", "line 2: printer.1 is given twice"},
      {"printer.1 = device lp0\n", "absolute path"},
      {"printer.1 = device\n", "expected \"spool\""},
      {"printer.1 = fax 555\n", "expected \"spool\""},
      {"printer.1 = command\n", "expected \"spool\""},
      {"printer.1 = command \"\"\n", "needs a program"},
      {"printer.1 = command lpr \"x\n", "unterminated quote"},
      {"spool_dir =\n", "spool_dir needs a directory"},
  };
  for (const Case& c : cases) {
    PrinterSettingsResult r = ParsePrinterSettings(c.text, dir_);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " gave " << r.error;
  }
}

TEST_F(PrinterTest, LoadsTheSettingsFileOfTheSystemDirectoryInAnyCase) {
  // A missing settings file is not an error: it gives the same defaults as an empty text.
  PrinterSettingsResult absent = LoadPrinterSettings(dir_);
  ASSERT_TRUE(absent.ok) << absent.error;
  EXPECT_EQ(absent.settings.spool_dir, dir_ + "/SPOOL");

  // The temporary stream is destroyed at the end of this statement, so the text is flushed and
  // closed before the load reads it.
  std::ofstream(dir_ + "/printers.cfg") << "printer.4 = device /dev/null\n";
  PrinterSettingsResult r = LoadPrinterSettings(dir_);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(SinkFor(r.settings, 4).device, "/dev/null");

  std::ofstream(dir_ + "/printers.cfg") << "printer.4 = laser\n";
  r = LoadPrinterSettings(dir_);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("printers.cfg: line 1"), std::string::npos) << r.error;
}

TEST_F(PrinterTest, SpoolFileGetsEveryByteUnchanged) {
  PrinterSettings s = Settings("");
  PrinterSink first, second;
  ASSERT_TRUE(OpenPrinterSink(s, 3, &first)) << first.error;
  // Both sinks are open for printer 3 at once, so their spool files must get different names.
  ASSERT_TRUE(OpenPrinterSink(s, 3, &second)) << second.error;
  EXPECT_NE(first.target, second.target);
  EXPECT_EQ(first.target.rfind(dir_ + "/SPOOL/LPT3-", 0), 0u) << first.target;
  // Splits the job into 100 and 161 bytes to show that successive writes join without a gap. Each
  // temporary string lives until its call returns, so the pointers stay valid.
  ASSERT_TRUE(WritePrinterSink(first, AllBytes().data(), 100));
  ASSERT_TRUE(WritePrinterSink(first, AllBytes().data() + 100, AllBytes().size() - 100));
  ASSERT_TRUE(ClosePrinterSink(first)) << first.error;
  EXPECT_EQ(Contents(first.target), AllBytes());
  EXPECT_TRUE(ClosePrinterSink(second));
}

TEST_F(PrinterTest, DeviceIsWrittenButNeverCreated) {
  std::ofstream(dir_ + "/lp0") << "earlier|";
  PrinterSettings s = Settings("printer.2 = device " + dir_ + "/lp0\nprinter.3 = device " +
                               dir_ + "/absent\n");
  PrinterSink sink;
  ASSERT_TRUE(OpenPrinterSink(s, 2, &sink)) << sink.error;
  ASSERT_TRUE(WritePrinterSink(sink, AllBytes().data(), AllBytes().size()));
  ASSERT_TRUE(ClosePrinterSink(sink));
  // The earlier text must survive with the job after it, so opening may neither truncate the
  // target nor write from its start.
  EXPECT_EQ(Contents(dir_ + "/lp0"), "earlier|" + AllBytes());

  PrinterSink absent;
  EXPECT_FALSE(OpenPrinterSink(s, 3, &absent));
  EXPECT_NE(absent.error.find(dir_ + "/absent"), std::string::npos) << absent.error;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/absent"));
}

TEST_F(PrinterTest, FailingDeviceReportsEveryWriteAndTheClose) {
  // /dev/full can be opened but refuses every write for lack of space, so the failure appears at
  // the write and not at the open.
  PrinterSettings s = Settings("printer.1 = device /dev/full\n");
  PrinterSink sink;
  ASSERT_TRUE(OpenPrinterSink(s, 1, &sink)) << sink.error;
  EXPECT_FALSE(WritePrinterSink(sink, "page 1\r\n", 8));
  EXPECT_TRUE(sink.failed);
  EXPECT_NE(sink.error.find("/dev/full"), std::string::npos) << sink.error;
  EXPECT_FALSE(WritePrinterSink(sink, "x", 1));
  // The close repeats the earlier failure, so a caller that checks only the close still learns of
  // it.
  EXPECT_FALSE(ClosePrinterSink(sink));
}

TEST_F(PrinterTest, CommandGetsTheBytesAsArgumentsWithoutAShell) {
  // A blank inside quotes stays in one argument and "$HOME" is not expanded:
  // no shell sees the command line.
  PrinterSettings s = Settings("printer.5 = command dd \"of=" + dir_ +
                               "/out $HOME.txt\" status=none\n");
  PrinterSink sink;
  ASSERT_TRUE(OpenPrinterSink(s, 5, &sink)) << sink.error;
  ASSERT_TRUE(WritePrinterSink(sink, AllBytes().data(), AllBytes().size()));
  ASSERT_TRUE(ClosePrinterSink(sink)) << sink.error;
  EXPECT_EQ(Contents(dir_ + "/out $HOME.txt"), AllBytes());
}

TEST_F(PrinterTest, FailingCommandIsReportedNotSwallowed) {
  PrinterSettings s = Settings(
      "printer.1 = command false\n"
      "printer.2 = command head -c 10\n"
      "printer.3 = command /nonexistent/spooler\n");
  PrinterSink ends_badly;
  ASSERT_TRUE(OpenPrinterSink(s, 1, &ends_badly)) << ends_badly.error;
  WritePrinterSink(ends_badly, "x", 1);  // may or may not reach the pipe in time
  EXPECT_FALSE(ClosePrinterSink(ends_badly));
  EXPECT_TRUE(ends_badly.failed);

  // head takes 10 bytes and leaves: the rest meets a closed pipe, which must
  // be a reported failure and not a SIGPIPE that ends this process.
  PrinterSink stops_reading;
  ASSERT_TRUE(OpenPrinterSink(s, 2, &stops_reading)) << stops_reading.error;
  // A megabyte is far more than a Linux pipe holds by default, so the writes cannot all vanish
  // into the buffer before head leaves.
  std::string megabyte(1 << 20, 'x');
  bool all_written = true;
  for (int i = 0; i < 8 && all_written; ++i) {
    all_written = WritePrinterSink(stops_reading, megabyte.data(), megabyte.size());
  }
  EXPECT_FALSE(all_written);
  EXPECT_NE(stops_reading.error.find("stopped taking output"), std::string::npos)
      << stops_reading.error;
  // head itself exits with zero here, so this result comes from the remembered write failure.
  EXPECT_FALSE(ClosePrinterSink(stops_reading));

  PrinterSink missing;
  // A program that cannot be executed is reported by the open, before any byte is written.
  EXPECT_FALSE(OpenPrinterSink(s, 3, &missing));
  EXPECT_NE(missing.error.find("cannot start"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace printer
