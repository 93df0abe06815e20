// The postings of the A/P mode killed at their writes: PODUTY2.RTM started
// on a hand-over block of module AP (no menu writes one), killed at points
// spread over every kind of write of the run, then started again; every file
// of the company must end as after one uninterrupted run, each invoice
// stored once. The automatic invoices are the same run again; after a typed
// invoice the user enters the task and leaves.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apkill/writer_kill.h"
#include "tests/poautoinv/ap_mode.h"
#include "tests/support/hta_session.h"
#include "tests/support/po_direct.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;

using poautoinv_test::kAutoRun;

class POAutoInvoiceKill : public suite_test::PODirectTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }

  // Invoice entry (group 02, task 04) under module AP.
  static std::string APBlock() { return poautoinv_test::UnderModuleAP(POBlockFor("0204")); }

  // The session of a direct start inside installation `root`: the
  // launcher's settings with their directories moved to `root`.
  static fs::path Session(const fs::path& root, const std::string& settings, const fs::path& from) {
    std::string moved = settings;
    const std::string old_root = from.string(), new_root = root.string();
    for (std::size_t at = moved.find(old_root); at != std::string::npos; at = moved.find(old_root, at + new_root.size())) {
      moved.replace(at, old_root.size(), new_root);
    }
    const fs::path session = root / "tmp/direct";
    fs::create_directories(session);
    suite_test::WriteWholeFile(session / "SETTINGS", moved);
    suite_test::WriteWholeFile(session / "HANDOVER.BLK", APBlock());
    return session;
  }

  suite_test::TracedRun Run(const fs::path& root, const std::string& settings, std::size_t kill_at,
                            const std::string& keys) {
    const fs::path session = Session(root, settings, dir_);
    suite_test::WriteWholeFile(root / "keys", keys);
    fs::remove(root / "snap");
    suite_test::TracedRun out = suite_test::RunTraced(root / "CO01", kill_at, [&] {
      suite_test::ExecProgramInSession(root, session, "PODUTY2.RTM", {{"ASAN_OPTIONS", "detect_leaks=0"}},
                                       root / "sys");
    });
    out.run.errors = suite_test::ReadWholeFile(root / "stderr");
    return out;
  }
  // `keys` run once on a copy, and on other copies killed at points spread
  // from the first write `starts` names on, then `again`: every copy must
  // end as the first after `again`.
  void ExpectPostedOnce(const std::string& keys, const std::string& again, const std::string& starts) {
    Hta("{F10}", {"--keep-session"});
    const std::string settings = suite_test::ReadWholeFile(KeptSession() / "SETTINGS");
    ASSERT_FALSE(settings.empty());

    const fs::path reference = dir_.string() + "-ref";
    apkill_test::CopyInstallation(dir_, reference);
    const suite_test::TracedRun once = Run(reference, settings, 0, keys);
    ASSERT_EQ(once.run.status, 0) << once.run.errors;
    ASSERT_EQ(Run(reference, settings, 0, again).run.status, 0);
    const auto want = apkill_test::FilesOf(reference / "CO01");

    std::size_t first = 0;
    while (first < once.writes.size() && !once.writes[first].Kind().starts_with(starts)) ++first;
    ASSERT_LT(first, once.writes.size()) << "no write of " << starts;
    const std::vector<suite_test::TracedWrite> tail(once.writes.begin() + static_cast<std::ptrdiff_t>(first),
                                                    once.writes.end());
    std::size_t points = 0, differing = 0;
    const fs::path copy = dir_.string() + "-kill";
    for (const std::size_t point : suite_test::KillPoints(tail, 12)) {
      apkill_test::CopyInstallation(dir_, copy);
      const suite_test::TracedRun killed = Run(copy, settings, first + point, keys);
      EXPECT_TRUE(killed.killed) << "write " << first + point << " was not reached";
      const suite_test::TracedRun after = Run(copy, settings, 0, again);
      EXPECT_EQ(after.run.status, 0) << after.run.errors;
      ++points;
      const std::string difference = apkill_test::FirstDifference(want, apkill_test::FilesOf(copy / "CO01"));
      if (!difference.empty()) {
        ++differing;
        ADD_FAILURE() << "killed at write " << first + point << " (" << once.writes[first + point - 1].Kind()
                      << ") and run again: " << difference;
      }
    }
    std::printf("kill test: %zu writes, %zu kill points, %zu ended different\n", once.writes.size(), points,
                differing);
    EXPECT_GT(points, 5u);
    std::error_code ec;
    fs::remove_all(copy, ec);
    if (!::testing::Test::HasFailure()) fs::remove_all(reference, ec);
  }
};

// Entering the A/P mode and leaving it at once: a stopped posting is
// finished before the options are offered.
const std::string kEnterAndLeave = "{Esc}{Enter}{Enter}{Enter}{Enter}{F10}";
// Until its journal is whole a typed invoice is not decided: a stop there
// leaves the files untouched and the user types it again. From its first
// record write on, entering the task again must finish it.
const std::string kFirstInvoiceWrite = "AP01INV.D01 ";

// From the first invoice's journal on: the same run again makes what was
// not made yet.
TEST_F(POAutoInvoiceKill, TheMonthsAutomaticInvoicesKilledAtAnyWriteAreMadeOnce) {
  ExpectPostedOnce(kAutoRun, kAutoRun, "POAUTO07.J01");
}

// A pre-paid invoice typed for ACME01, split over two accounts and two jobs:
// the invoice and its keys, the payment line, five G/L transfers, the
// vendor, two job-cost transfers.
TEST_F(POAutoInvoiceKill, AnInvoiceTypedForAVendorKilledAtAnyWriteIsStoredOnce) {
  ExpectPostedOnce("{Esc}{Enter}{Enter}{Enter}{Enter}ACME01{Enter}" + poautoinv_test::kJobCostInvoice +
                       "{Esc}{Esc}{F10}",
                   kEnterAndLeave, kFirstInvoiceWrite);
}

// A beginning balance: the invoice flagged, no G/L transfer, the vendor's
// balance and year-to-date totals.
TEST_F(POAutoInvoiceKill, ABeginningBalanceKilledAtAnyWriteIsStoredOnce) {
  ExpectPostedOnce("{Esc}Y{Enter}Y{Enter}{Enter}{Enter}{Enter}ACME01{Enter}"
                   "BB-1{Enter}{Enter}500{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}N{Enter}610000{Enter}{Enter}"
                   "{F10}Y{Enter}{Enter}{Esc}{Esc}{F10}",
                   kEnterAndLeave, kFirstInvoiceWrite);
}

}  // namespace
