/*
 * Tests ScriptReader against real files, because its place in the script is the file offset of the
 * descriptor and not a member. Each test but the last writes a script to a temporary file, takes
 * or peeks keys, and compares them, in some tests with the offset as well. Covered are sharing
 * between two readers, wait marks, long gaps between keys, malformed keys and a missing script.
 */
#include "platform/console/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console/keys.h"

namespace console {
namespace {

// A key script in a file of its own, open read-only.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& text) {
    std::filesystem::create_directories(SUITE_TEST_TMP);
    // An array and not a pointer to a literal, since mkstemp writes the chosen name over the X's.
    char name[] = SUITE_TEST_TMP "/keyscript-XXXXXX";
    const int w = mkstemp(name);
    EXPECT_GE(w, 0);
    path_ = name;
    EXPECT_EQ(write(w, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(w);
    // Opened afresh so that reading starts at offset 0; the writing descriptor stood at the end of
    // the text.
    fd_ = open(name, O_RDONLY | O_CLOEXEC);
  }
  ~ScriptFile() {
    close(fd_);
    std::remove(path_.c_str());
  }
  int fd() const { return fd_; }
  // Moving by 0 from the current place only reports the offset.
  off_t position() const { return lseek(fd_, 0, SEEK_CUR); }

 private:
  std::string path_;
  int fd_ = -1;
};

int take(ScriptReader& r) {
  int key = 0;
  std::string error;
  EXPECT_TRUE(r.take(key, error)) << error;
  return key;
}

TEST(ScriptReader, TakesExactlyOneKeyAndNothingMore) {
  ScriptFile f("{Enter}ab\n{S-F10}");
  ScriptReader r(f.fd());
  EXPECT_EQ(take(r), key::kEnter);
  EXPECT_EQ(f.position(), 7);  // right after "{Enter}": a successor starts at "a"
  EXPECT_EQ(take(r), 'a');
  EXPECT_EQ(f.position(), 8);
  EXPECT_EQ(take(r), 'b');
  EXPECT_EQ(take(r), key::kShiftF10);  // the line break typed nothing
  EXPECT_EQ(take(r), kNoKey);
  // Asking again at the end must give the same answer and no error.
  EXPECT_EQ(take(r), kNoKey);
}

TEST(ScriptReader, ProgramsSharingTheDescriptionContinueEachOther) {
  // A dup shares the open file description exactly as an exec'd program
  // does with the descriptor it inherits.
  ScriptFile f("12{F1}34{Esc}");
  const int other = dup(f.fd());
  ScriptReader first(f.fd());
  ScriptReader second(other);
  EXPECT_EQ(take(first), '1');
  EXPECT_EQ(take(first), '2');
  // The first reader stopped at offset 2, so the second starts at "{F1}" and leaves the offset at
  // 6; after its '3' the first goes on at 7 with '4'.
  EXPECT_EQ(take(second), key::kF1);
  EXPECT_EQ(take(second), '3');
  EXPECT_EQ(take(first), '4');
  EXPECT_EQ(take(second), key::kEscape);
  EXPECT_EQ(take(first), kNoKey);
  // ScriptReader does not close its descriptor, so the test closes the duplicate itself.
  close(other);
}

TEST(ScriptReader, PeekLeavesTheKeyForTheNextTake) {
  ScriptFile f("x{Up}");
  ScriptReader r(f.fd());
  int key = 0;
  std::string error;
  ASSERT_TRUE(r.peek(key, error));
  EXPECT_EQ(key, 'x');
  ASSERT_TRUE(r.peek(key, error));
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(f.position(), 0);
  EXPECT_EQ(take(r), 'x');
  EXPECT_EQ(take(r), key::kUp);
  ASSERT_TRUE(r.peek(key, error));
  EXPECT_EQ(key, kNoKey);
}

TEST(ScriptReader, AWaitShowsNoKeyToAPeekAndIsPassedByATake) {
  ScriptFile f("a{Wait}{F10}{wait}");
  ScriptReader r(f.fd());
  int key = 0;
  std::string error;
  EXPECT_EQ(take(r), 'a');
  ASSERT_TRUE(r.peek(key, error));
  EXPECT_EQ(key, kNoKey) << "while the typist waits, nothing is typed";
  // The take passes the mark and returns the key behind it in one call.
  EXPECT_EQ(take(r), key::kF10);
  EXPECT_EQ(take(r), kNoKey) << "a wait at the end types nothing";
}

TEST(ScriptReader, KeysAcrossReadChunksAndLongRunsOfLineBreaks) {
  // Keys straddle the reader's 256-byte chunks, and a run of line breaks
  // longer than a chunk sits between two keys.
  std::string text;
  std::vector<int> expected;
  for (int i = 0; i < 60; ++i) {
    text += "{PgDn}";
    expected.push_back(key::kPgDn);
    text += "\xC3\xA9";  // é
    expected.push_back(0x82);
  }
  // The 60 pairs fill 480 bytes. The 700 line breaks after them need at least three chunks of 256
  // before the last key comes into reach.
  text += std::string(700, '\n');
  text += "{C-PgUp}";
  expected.push_back(key::kCtrlPgUp);
  ScriptFile f(text);
  ScriptReader r(f.fd());
  std::vector<int> got;
  for (int k; (k = take(r)) != kNoKey;) got.push_back(k);
  EXPECT_EQ(got, expected);
}

TEST(ScriptReader, MalformedKeyIsAnErrorWithItsPlace) {
  ScriptFile f("ab{Nope}");
  ScriptReader r(f.fd());
  EXPECT_EQ(take(r), 'a');
  EXPECT_EQ(take(r), 'b');
  int key = 0;
  std::string error;
  EXPECT_FALSE(r.take(key, error));
  EXPECT_NE(error.find("byte 3"), std::string::npos) << error;
  EXPECT_NE(error.find("{Nope}"), std::string::npos) << error;
}

TEST(ScriptReader, NoScriptAtAll) {
  ScriptReader r(-1);
  EXPECT_EQ(take(r), kNoKey);
}

}  // namespace
}  // namespace console
