// Claims between terminal sessions: each session is a separate process chain
// (the session stand-in program of testtool/), driven line by line so that
// the order of steps across sessions is fixed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/semaphore/semaphore.h"

extern char** environ;

namespace semaphore {
namespace {

namespace fs = std::filesystem;

struct Reply {
  int status = -99;
  int handle = -99;
};

// One session: the stand-in program with a pipe to its input and one from
// its output. It is killed when the object goes.
class Session {
 public:
  // The environment is taken by value because envp points into its strings, which must stay put
  // until execve has read them. Both pointer arrays are built before fork, so the child has
  // nothing left to allocate.
  explicit Session(std::vector<std::string> environment) {
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = SEMAPHORE_SESSION_PROGRAM;
    char* const argv[] = {program, nullptr};

    // Close-on-exec keeps these pipe ends out of sessions started later. The copies that dup2 puts
    // on 0 and 1 do not carry the flag, so the session program keeps its input and output.
    int to_child[2];
    int from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      execve(program, argv, envp.data());
      // Reached only when execve fails. _exit leaves without flushing the output buffers copied
      // from the test program, which would otherwise be written twice.
      _exit(127);
    }
    // The parent must drop its copy of the write end in particular: while it stayed open, read
    // could not report end of file after the session had died.
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() {
    Kill();
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }

  // The next line the session writes, or "<no answer>" after ten seconds.
  std::string ReadLine() {
    // One read may bring half a line or several lines, so the rest waits in pending_ for the next
    // call. If "ready 2\n0 " arrives, "ready 2" is returned and "0 " is kept. The ten seconds
    // start again with each chunk received.
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd wait{output_, POLLIN, 0};
      if (poll(&wait, 1, 10000) <= 0) return "<no answer>";
      char buffer[256];
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) return "<no answer>";
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Replies are matched to commands by order alone, so each command must have its one answer read
  // before the next is sent.
  std::string Ask(const std::string& command) {
    const std::string line = command + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "<not sent>";
    return ReadLine();
  }

  Reply Call(const std::string& command) {
    Reply reply;
    std::istringstream(Ask(command)) >> reply.status >> reply.handle;
    return reply;
  }

  // SIGKILL, then wait until the kernel has ended the process.
  void Kill() {
    // The process number stays the same when the session execs its next program, so this ends the
    // session whatever program it has reached. Clearing pid_ makes a second call, such as the one
    // from the destructor, do nothing.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

class SemaphoreSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Children that sessions leave behind come to this process, so that
    // TearDown can end them and wait for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory_ = fs::path(SUITE_TEST_TMP) / "semaphore-sessions" /
                 (std::string(info->name()) + "." + std::to_string(getpid()));
    fs::remove_all(directory_);
  }

  void TearDown() override {
    // The sessions are local to the test body and are already gone here, so their sleeping
    // children have been handed to this process and waitpid can collect them.
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    fs::remove_all(directory_);
  }

  // The test's own environment with the semaphore settings replaced.
  std::vector<std::string> Environment(bool absent = false) const {
    std::vector<std::string> environment;
    // Settings inherited from the caller are left out rather than added to, since with two entries
    // for one variable the lookup could find the old one.
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "HTA_SEM_", 8) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("HTA_SEM_DIR=" + directory_.string());
    if (absent) environment.push_back("HTA_SEM_ABSENT=1");
    return environment;
  }

  // A session that has started and said so.
  std::unique_ptr<Session> Start(bool absent = false) {
    // Waiting for the greeting means the program is running before a test sends it a command.
    auto session = std::make_unique<Session>(Environment(absent));
    EXPECT_EQ(session->ReadLine(), "ready 1");
    return session;
  }

  // A child of the session that inherits its descriptors and sleeps.
  pid_t Spawn(Session& session) {
    const pid_t child = std::stoi(session.Ask("spawn"));
    children_.push_back(child);
    return child;
  }

  fs::path directory_;
  std::vector<pid_t> children_;
};

TEST_F(SemaphoreSessionTest, ClaimsOfOneSessionHoldOffTheOther) {
  struct Case {
    const char* held;
    const char* asked;
    int expected;
  };
  const Case cases[] = {{"sh", "ex", kBusy}, {"ex", "sh", kBusy}, {"ex", "ex", kBusy}, {"sh", "sh", kGranted}};
  auto first = Start();
  auto second = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " held, " + c.asked + " asked");
    // Each pair gets a name of its own, such as C:\PR\PRUTMU.shex, so a claim left over from one
    // pair cannot decide the next.
    const std::string name = std::string("C:\\PR\\PRUTMU.") + c.held + c.asked;
    const Reply held = first->Call(std::string(c.held) + " " + name);
    ASSERT_EQ(held.status, kGranted);
    const Reply asked = second->Call(std::string(c.asked) + " " + name);
    EXPECT_EQ(asked.status, c.expected);
    if (asked.status == kGranted) {
      EXPECT_EQ(second->Call("rel " + std::to_string(asked.handle)).status, kGranted);
    } else {
      EXPECT_EQ(asked.handle, kNoHandle);
      // The other session's number means nothing here.
      EXPECT_EQ(second->Call("rel " + std::to_string(held.handle)).status, kNotHeld);
      // Asking again shows that the refused release did not free the first session's claim.
      EXPECT_EQ(second->Call(std::string(c.asked) + " " + name).status, kBusy);
    }
    EXPECT_EQ(first->Call("rel " + std::to_string(held.handle)).status, kGranted);
    const Reply again = second->Call(std::string(c.asked) + " " + name);
    EXPECT_EQ(again.status, kGranted) << "still refused after the holder gave the claim back";
    second->Call("rel " + std::to_string(again.handle));
  }
}

TEST_F(SemaphoreSessionTest, AClaimLivesOnInTheNextProgramAndIsGivenBackThere) {
  auto first = Start();
  auto second = Start();
  const Reply held = first->Call("ex C:\\AP\\APUTMU.S01");
  ASSERT_EQ(held.status, kGranted);
  const Reply shared = first->Call("sh SYSTEM.SEM");
  ASSERT_EQ(shared.status, kGranted);

  // The handle is only a number to the test, and it must still name the claim after two program
  // changes: it was granted in program 1 and is given back in program 3.
  ASSERT_EQ(first->Ask("exec"), "ready 2");
  EXPECT_EQ(second->Call("sh c:/ap/aputmu.s01").status, kBusy);
  EXPECT_EQ(second->Call("ex SYSTEM.SEM").status, kBusy);

  ASSERT_EQ(first->Ask("exec"), "ready 3");
  const Reply given_back = first->Call("rel " + std::to_string(held.handle));
  EXPECT_EQ(given_back.status, kGranted);
  EXPECT_EQ(given_back.handle, kNoHandle);
  EXPECT_EQ(second->Call("ex C:\\AP\\APUTMU.S01").status, kGranted);
  EXPECT_EQ(second->Call("ex SYSTEM.SEM").status, kBusy) << "the other claim went with it";
  EXPECT_EQ(first->Call("rel " + std::to_string(held.handle)).status, kNotHeld);
}

TEST_F(SemaphoreSessionTest, KillingASessionFreesItsClaimsAtOnce) {
  auto first = Start();
  auto second = Start();
  // One claim is taken before the program change and one after it, so the kill has to free both an
  // inherited claim and a fresh one.
  ASSERT_EQ(first->Call("ex C:\\GL\\GLUTMU.S01").status, kGranted);
  ASSERT_EQ(first->Ask("exec"), "ready 2");
  ASSERT_EQ(first->Call("sh GLCONS.SEM").status, kGranted);
  ASSERT_EQ(second->Call("ex GLCONS.SEM").status, kBusy);

  first->Kill();
  EXPECT_EQ(second->Call("ex C:\\GL\\GLUTMU.S01").status, kGranted);
  EXPECT_EQ(second->Call("ex GLCONS.SEM").status, kGranted);
}

TEST_F(SemaphoreSessionTest, GivingBackEndsTheClaimThoughAChildSharesTheDescriptor) {
  auto first = Start();
  auto second = Start();
  const Reply held = first->Call("ex C:\\JC\\JCUTMU.S01");
  ASSERT_EQ(held.status, kGranted);
  // The child holds a copy of the lock file's descriptor. A claim that lasted until the last copy
  // was closed would outlive the release below, because the child is still asleep.
  const pid_t child = Spawn(*first);
  ASSERT_GT(child, 0);

  EXPECT_EQ(first->Call("rel " + std::to_string(held.handle)).status, kGranted);
  // Signal 0 delivers nothing and only tests that the process exists.
  ASSERT_EQ(kill(child, 0), 0) << "the child must still be there";
  EXPECT_EQ(second->Call("ex C:\\JC\\JCUTMU.S01").status, kGranted);
}

TEST_F(SemaphoreSessionTest, TheDriverAbsentSettingRefusesEveryCall) {
  auto without = Start(/*absent=*/true);
  auto with = Start();
  const Reply exclusive = without->Call("ex C:\\SI\\SIUTMU.S01");
  EXPECT_EQ(exclusive.status, kNoDriver);
  EXPECT_EQ(exclusive.handle, kNoHandle);
  EXPECT_EQ(without->Call("sh C:\\SI\\SIUTMU.S01").status, kNoDriver);
  // No claim has number 150, yet the answer is the missing driver and not kNotHeld, and the number
  // comes back unchanged.
  const Reply release = without->Call("rel 150");
  EXPECT_EQ(release.status, kNoDriverRelease);
  EXPECT_EQ(release.handle, 150);
  EXPECT_EQ(with->Call("ex C:\\SI\\SIUTMU.S01").status, kGranted) << "an absent driver holds nothing";
}

}  // namespace
}  // namespace semaphore
