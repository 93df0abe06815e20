// The payment cycle on a copy of the demo company: selection, check file,
// update; and the update killed part way and started again.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <thread>

#include "tests/apupdate/cycle_fixture.h"

namespace apupdate_test {
namespace {

namespace dtl = shared::dtl;
namespace vend = shared::vend;
using shared::SetField;

double Amount(const std::string& record, std::size_t at) { return runtime::CVD(record.substr(at, 8)); }

// The G/L transfers of the file: reference -> sum, and the total.
std::map<std::string, double> TransferSums(const std::vector<std::string>& snapshot, double& total, int& count) {
  std::map<std::string, double> by_reference;
  total = 0;
  count = 0;
  for (const std::string& line : snapshot) {
    if (line.rfind("TGLT 1 ", 0) != 0) continue;
    const std::string record = line.substr(line.find(" | ") + 3);
    const double amount = Amount(record, 42);
    by_reference[record.substr(7, 8)] += amount;
    total += amount;
    ++count;
  }
  return by_reference;
}

struct VendorValues {
  double balance = 0;
  std::string last_check;
  double last_amount = 0;
  double marked = 0;
};

std::map<std::string, VendorValues> Vendors(CycleTest& t, const std::vector<std::string>& snapshot) {
  std::map<std::string, VendorValues> out;
  for (const std::string& line : snapshot) {
    if (line.rfind("VEND 1 ", 0) != 0) continue;
    const std::string r = line.substr(line.find(" | ") + 3);
    VendorValues v;
    v.balance = runtime::CVD(GetField(t.table, 3, vend::kBalance, r));
    v.last_check = GetField(t.table, 3, vend::kLastCheckNumber, r);
    v.last_amount = runtime::CVD(GetField(t.table, 3, vend::kLastCheckAmount, r));
    v.marked = runtime::CVD(GetField(t.table, 3, vend::kMarked, r));
    out[GetField(t.table, 3, vend::kId, r)] = v;
  }
  return out;
}

std::string ControlOf(const std::vector<std::string>& snapshot) {
  for (const std::string& l : snapshot) {
    if (l.rfind("VEND control", 0) == 0) return l.substr(l.find(" | ") + 3);
  }
  return std::string(50, '\0');
}

std::size_t CountWith(const std::vector<std::string>& snapshot, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(snapshot.begin(), snapshot.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST_F(CycleTest, UpdatePostsEveryPrintedCheck) {
  OpenSet();
  const std::vector<WrittenCheck> checks = SelectAndPrint();
  ASSERT_GE(checks.size(), 3u) << "the demo selection pays several vendors";
  const payables::CheckUpdateSetup setup = Setup();
  runtime::CloseFiles(rt);
  const std::vector<std::string> before = Snapshot();
  const std::map<std::string, VendorValues> vendors_before = Vendors(*this, before);
  const double available_before = Amount(ControlOf(before), 2);

  OpenSet();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, setup));
  const std::vector<std::string> after = Snapshot();

  // Every line of the check file is now a payment line of the detail file.
  std::size_t lines = 0;
  for (const WrittenCheck& c : checks) lines += static_cast<std::size_t>(c.lines);
  const std::size_t payments_before = CountWith(before, "DTL 4 ");
  EXPECT_EQ(CountWith(after, "DTL 4 "), payments_before + lines) << "key 4 holds every payment line";
  EXPECT_EQ(CountWith(after, "DTL 1 "), CountWith(before, "DTL 1 ") + lines);
  EXPECT_EQ(CountWith(after, "CHKS "), 0u) << "the check file is made anew, empty";
  EXPECT_EQ(CountWith(after, "INV 4 "), 0u) << "the selection is cleared";
  EXPECT_FALSE(fs::exists(APDir() / "AP01CHKS.J01")) << "no journal after a finished update";

  // Each check's payment lines carry its number, amounts and generation.
  for (const WrittenCheck& c : checks) {
    double paid = 0, discount = 0;
    int found = 0;
    for (const std::string& l : after) {
      if (l.rfind("DTL 2 " + c.vendor + "4" + payables::CheckNumberText(c.number), 0) != 0) continue;
      const std::string r = l.substr(l.find(" | ") + 3);
      paid -= runtime::CVD(GetField(table, 7, dtl::kAmount, r));
      discount += runtime::CVD(GetField(table, 7, dtl::kDiscount, r));
      EXPECT_EQ(GetField(table, 7, dtl::kStatus, r), "A");
      EXPECT_EQ(GetField(table, 7, dtl::kGeneration, r), "01");
      ++found;
    }
    EXPECT_EQ(found, c.lines) << c.vendor;
    EXPECT_NEAR(paid, c.paid, 0.001) << c.vendor;
    EXPECT_NEAR(discount, c.discount, 0.001) << c.vendor;
  }

  // The G/L transfers balance per check and in total; the reference is the
  // check's.
  double total = 0;
  int count = 0;
  const std::map<std::string, double> sums = TransferSums(after, total, count);
  EXPECT_GT(count, static_cast<int>(2 * checks.size()));
  EXPECT_NEAR(total, 0, 0.001);
  for (const WrittenCheck& c : checks) {
    const std::string reference = payables::CheckReference(c.number);
    ASSERT_TRUE(sums.count(reference + std::string(8 - reference.size(), ' '))) << reference;
    EXPECT_NEAR(sums.at(reference + std::string(8 - reference.size(), ' ')), 0, 0.001) << reference;
  }

  // Each vendor paid: its balance moved by what its check took (the amount
  // paid and the discount), the last check recorded, the selection totals 0.
  const std::map<std::string, VendorValues> vendors = Vendors(*this, after);
  for (const WrittenCheck& c : checks) {
    const VendorValues& was = vendors_before.at(c.vendor);
    const VendorValues& now = vendors.at(c.vendor);
    EXPECT_NEAR(now.balance, shared::FnRound2(was.balance - c.paid - c.discount), 0.001) << c.vendor;
    EXPECT_EQ(now.last_check, payables::CheckNumberText(c.number)) << c.vendor;
    EXPECT_NEAR(now.last_amount, c.paid, 0.001) << c.vendor;
    EXPECT_EQ(now.marked, 0) << c.vendor;
  }

  // The control record: selection totals 0, the open credit lowered by the
  // credits the checks applied (their positive lines).
  const std::string control = ControlOf(after);
  ASSERT_GE(control.size(), 42u);
  EXPECT_EQ(Amount(control, 10), 0) << "applied credit";
  EXPECT_EQ(Amount(control, 18), 0) << "cash requirements";
  EXPECT_EQ(Amount(control, 26), 0) << "discounts";
  double positive = 0;
  for (const std::string& l : after) {
    if (l.rfind("DTL 1 ", 0) != 0) continue;
    const std::string r = l.substr(l.find(" | ") + 3);
    if (GetField(table, 7, dtl::kGeneration, r) != "01" || GetField(table, 7, dtl::kReference, r) < "00001001") {
      continue;
    }
    const double amount = runtime::CVD(GetField(table, 7, dtl::kAmount, r));
    if (amount > 0 && GetField(table, 7, dtl::kKind, r) == "4") positive += amount;
  }
  EXPECT_NEAR(Amount(control, 2), shared::FnRound2(available_before - positive), 0.001);

  // A second update finds nothing to do.
  OpenSet();
  EXPECT_FALSE(payables::CheckFileHasRecords(rt));
}

// Bright Electric's credit memo is applied by the automatic selection: after
// the update the credit is used up, on the vendor as on the control record,
// so the next selection shows no open credit that no longer exists.
TEST_F(CycleTest, OpenCreditAppliedOnAPostedCheckIsNoLongerOpen) {
  OpenSet();
  SelectAndPrint();
  const payables::CheckUpdateSetup setup = Setup();
  runtime::CloseFiles(rt);
  auto bright = [&](int field) {
    for (const std::string& l : Snapshot()) {
      if (l.rfind("VEND 1 BRIGHT", 0) == 0) return runtime::CVD(GetField(table, 3, field, l.substr(l.find(" | ") + 3)));
    }
    ADD_FAILURE() << "no vendor BRIGHT";
    return 0.0;
  };
  ASSERT_NEAR(bright(vend::kOpenCredit), -150, 0.001);
  ASSERT_NEAR(bright(vend::kCreditApplied), 150, 0.001) << "the selection applies the credit memo";

  OpenSet();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, setup));
  EXPECT_NEAR(bright(vend::kOpenCredit), 0, 0.001);
  EXPECT_NEAR(bright(vend::kCreditApplied), 0, 0.001);
  EXPECT_NEAR(Amount(ControlOf(Snapshot()), 2), 0, 0.001) << "the control record's available open credit";
}

// The update runs in a child process that is killed at a random moment; the
// parent then runs the update again on what the child left. Every round must
// end in exactly the files of one update that was never stopped. The check
// file has been written (and closed) by the caller.
class KillTest : public CycleTest {
 protected:
  void KillAndRunAgain();
};

void KillTest::KillAndRunAgain() {

  // The reference: one uninterrupted update on a copy, timed.
  CopyAP("ref");
  OpenSet("ref");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, Setup("ref")));
  const auto took = std::chrono::steady_clock::now() - started;
  const std::vector<std::string> reference = Snapshot("ref");
  const long long span_us =
      std::max<long long>(200, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 6 / 5);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delay(0, span_us);
  int interrupted = 0;
  constexpr int kRounds = 30;
  // On a loaded machine the child can run slower or faster than the timed
  // reference, so fewer kills fall inside the update: further rounds are
  // run until enough have (at most three times as many).
  for (int round = 0; round < kRounds || (interrupted < kRounds / 4 && round < 3 * kRounds); ++round) {
    const std::string copy = "r" + std::to_string(round);
    CopyAP(copy);
    const payables::CheckUpdateSetup setup = [&] {
      OpenSet(copy);
      payables::CheckUpdateSetup s = Setup(copy);
      runtime::CloseFiles(rt);
      return s;
    }();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      OpenSet(copy);
      const char go = 'g';
      if (write(ready[1], &go, 1) != 1) _exit(3);
      const bool made = payables::RunCheckUpdate(rt, table, setup);
      _exit(made ? 0 : 2);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status) && fs::exists(APDir(copy) / "AP01CHKS.J01")) ++interrupted;
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }

    // Run again as the user would: the task asks only when there are checks.
    OpenSet(copy);
    if (payables::CheckFileHasRecords(rt)) {
      ASSERT_TRUE(payables::RunCheckUpdate(rt, table, setup)) << "round " << round;
    } else {
      ASSERT_TRUE(payables::FinishEmptyCheckFile(rt, setup));
      runtime::CloseFiles(rt);
    }
    const std::vector<std::string> again = Snapshot(copy);
    ASSERT_EQ(again.size(), reference.size()) << "round " << round;
    for (std::size_t i = 0; i < again.size(); ++i) {
      ASSERT_EQ(again[i], reference[i]) << "round " << round << ", line " << i;
    }
    EXPECT_FALSE(fs::exists(APDir(copy) / "AP01CHKS.J01")) << "round " << round;
    std::error_code ec;
    fs::remove_all(root_ / copy, ec);
  }
  // Rounds must really have stopped the update part way (a journal left).
  EXPECT_GE(interrupted, kRounds / 4) << "the kills came too late to test anything";
}

TEST_F(KillTest, UpdateKilledAtAnyPointAndRunAgainEndsInTheSameFiles) {
  OpenSet();
  SelectAndPrint();
  runtime::CloseFiles(rt);
  KillAndRunAgain();
}

// Records an earlier update marked "U" and could not clear (its new check
// file was not made) come first in key-2 order, the first under the vendor
// of the new run's first check; the update passes over them, also when it
// is stopped and resumed.
TEST_F(KillTest, RecordsOfAnEarlierUpdateStayPassedOverWhenTheUpdateIsResumed) {
  OpenSet();
  SelectAndPrint();
  // Copies of the first records under earlier check numbers, marked "U".
  std::vector<std::string> earlier;
  runtime::FileSlotEntry& s = rt.Files.slots[payables::kCheckSlot];
  rt.Files.FileSlot = payables::kCheckSlot;
  s.SlotKeyNumber = 2;
  s.SlotKey.clear();
  rt.Files.IsamOpCode = 0;
  for (runtime::IsamOperation(rt); (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) && earlier.size() < 4;
       rt.Files.IsamOpCode = 2, runtime::IsamOperation(rt)) {
    runtime::RecordRead(rt);
    earlier.push_back(s.SlotRecord);
  }
  ASSERT_EQ(earlier.size(), 4u);
  for (std::size_t i = 0; i < earlier.size(); ++i) {
    std::string r = earlier[i];
    SetField(table, 7, dtl::kStatus, "U", r);
    SetField(table, 7, dtl::kReference, payables::CheckNumberText(501 + static_cast<double>(i)), r);
    rt.Files.FileSlot = payables::kCheckSlot;
    s.SlotKeyNumber = 1;
    s.SlotKey = GetField(table, 7, dtl::kVendor, r) + GetField(table, 7, dtl::kInvoice, r);
    s.SlotRecord = r;
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0);
    runtime::KeyEntryInsert(rt, 2, GetField(table, 7, dtl::kReference, r) + GetField(table, 7, dtl::kVendor, r),
                            s.SlotRecordPos);
    ASSERT_EQ(rt.StatusWord, 0);
  }
  runtime::CloseFiles(rt);
  KillAndRunAgain();
}

}  // namespace
}  // namespace apupdate_test
