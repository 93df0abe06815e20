// The crash test of a multi-file writer of the payment cycle, driven from
// the main menu: a prepared installation is copied; on one copy the task
// runs through once (traced, listing its writes); on each other copy the
// same session is killed at one of those writes and the task is then run
// again as the user would. Every copy must end in exactly the files of the
// uninterrupted run: each data file byte for byte (every slot, so also a
// record no key names, which a rebuild of the index would bring back), and
// each key's entries with their positions.
//
// SUITE_KILL_EVERY=1 kills at every write of the run instead of a spread
// of them (the long run, outside CI); SUITE_KILL_ONLY=n at write n alone,
// keeping the copy to look at.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/keyfile/definition.h"
#include "platform/keyfile/keyfile.h"
#include "tests/support/hta_session.h"
#include "tests/support/write_tracer.h"

namespace apkill_test {

namespace fs = std::filesystem;

// Copies installation `from` to `to` (program links as links).
inline void CopyInstallation(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// What a company's files hold, file by file (relative name -> content): a
// keyed data file as its bytes and the entries of every key with their
// positions, any other file as its bytes. Index files are read through
// their data files; the index's own lock files are left out.
inline std::map<std::string, std::string> FilesOf(const fs::path& company) {
  std::map<std::string, std::string> out;
  if (!fs::exists(company)) return out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(company)) {
    if (!e.is_regular_file()) continue;
    const std::string name = fs::relative(e.path(), company).string();
    if (name.ends_with("-lock")) continue;
    // The keyed-file engine's file creation, killed, leaves its temporary
    // copies (name.new~pid) behind; they hold nothing any program reads.
    if (name.find(".new~") != std::string::npos) continue;
    std::string content = suite_test::ReadWholeFile(e.path());
    std::string data = e.path().string();
    const std::size_t dot = data.rfind('.');
    if (dot != std::string::npos && dot + 1 < data.size() && (data[dot + 1] == 'K' || data[dot + 1] == 'k')) {
      data[dot + 1] = data[dot + 1] == 'K' ? 'D' : 'd';
      if (fs::exists(data)) continue;  // an index: listed with its data file
    }
    if (content.rfind("HTKF", 0) == 0) {
      keyfile::File* file = nullptr;
      keyfile::OpenOptions options;
      options.mode = keyfile::OpenMode::kSharedRead;
      if (keyfile::Open(e.path().string(), options, &file) == keyfile::Status::kDone) {
        const std::size_t keys = keyfile::Definition(file).keys.size();
        for (std::size_t k = 1; k <= keys; ++k) {
          keyfile::Entry entry;
          entry.key_number = static_cast<int>(k);
          keyfile::Status s = keyfile::First(file, &entry);
          while (s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged) {
            content += "\nkey " + std::to_string(k) + " " + entry.key + " @" + std::to_string(entry.position);
            s = keyfile::Next(file, &entry);
          }
        }
        keyfile::Close(file);
      } else {
        content += "\n(index cannot be opened)";
      }
    }
    out[name] = content;
  }
  return out;
}

// A readable account of the first difference between two FilesOf results.
inline std::string FirstDifference(const std::map<std::string, std::string>& want,
                                   const std::map<std::string, std::string>& got) {
  for (const auto& [name, content] : want) {
    const auto it = got.find(name);
    if (it == got.end()) return name + " is missing";
    if (it->second == content) continue;
    std::size_t at = 0;
    while (at < content.size() && at < it->second.size() && content[at] == it->second[at]) ++at;
    return name + " differs from byte " + std::to_string(at) + " (" + std::to_string(content.size()) + " bytes wanted, " +
           std::to_string(it->second.size()) + " found)";
  }
  for (const auto& [name, content] : got) {
    if (!want.count(name)) return name + " is left over";
  }
  return {};
}

struct KillFigures {
  std::size_t writes = 0;       // writes of the uninterrupted run
  std::size_t points = 0;       // kill points tried
  std::size_t differing = 0;    // points whose files ended different
  double seconds = 0;           // the whole test
};

// Where the kill points of a writer lie and what the uninterrupted run is
// compared against, when not the whole session and `keys` alone.
struct KillWindow {
  // The first write of the writer: kill points are taken from it on (all
  // writes when empty). Before it the user has decided nothing yet, and a
  // session stopped there is simply typed again.
  std::function<bool(const suite_test::TracedWrite&)> starts;
  // The first write after the writer's (taken only after its first): no
  // kill points from it on. A session that goes on to work the user would
  // type again after a stop ends the writer there (none when empty).
  std::function<bool(const suite_test::TracedWrite&)> ends;
  // A session run on the uninterrupted copy after `keys`, when `again` is
  // not the same task as `keys` (entering the task and leaving it).
  std::string after_reference;
};

// The test of one writer. `prepared` is an installation with the state the
// task starts from; `company` the company folder inside it ("CO01");
// `keys` the session that runs the task once; `again` the session the user
// runs after the kill (the same task again, which must finish the work).
inline KillFigures ExpectRepeatable(const fs::path& prepared, const std::string& company, const std::string& keys,
                                    const std::string& again, std::size_t spread, const KillWindow& window = {}) {
  const auto started = std::chrono::steady_clock::now();
  KillFigures figures;
  const std::vector<std::pair<std::string, std::string>> env = {
      {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}};
  const fs::path reference = prepared.string() + "-ref";
  CopyInstallation(prepared, reference);
  const suite_test::TracedRun once = suite_test::RunHtaTraced(reference, {}, keys, env, reference / company);
  EXPECT_EQ(once.run.status, 0) << once.run.errors;
  if (!window.after_reference.empty()) {
    const suite_test::HtaRun after = suite_test::RunHta(reference, {}, window.after_reference, env);
    EXPECT_EQ(after.status, 0) << after.errors;
  }
  const std::map<std::string, std::string> want = FilesOf(reference / company);
  figures.writes = once.writes.size();
  EXPECT_GT(once.writes.size(), 0u) << "the task wrote nothing";

  const bool every = std::getenv("SUITE_KILL_EVERY") != nullptr;
  std::vector<std::size_t> points;
  if (const char* only = std::getenv("SUITE_KILL_ONLY")) {
    points.push_back(static_cast<std::size_t>(std::atoll(only)));  // one point, its files kept
  } else {
    std::size_t first = 0;  // writes before the writer's first are passed over
    if (window.starts) {
      while (first < once.writes.size() && !window.starts(once.writes[first])) ++first;
      EXPECT_LT(first, once.writes.size()) << "the writer's first write was not seen";
    }
    std::size_t last = once.writes.size();
    if (window.ends) {
      last = first + 1;
      while (last < once.writes.size() && !window.ends(once.writes[last])) ++last;
    }
    const std::vector<suite_test::TracedWrite> tail(once.writes.begin() + static_cast<std::ptrdiff_t>(first),
                                                    once.writes.begin() + static_cast<std::ptrdiff_t>(last));
    if (every) {
      for (std::size_t i = 1; i <= tail.size(); ++i) points.push_back(first + i);
    } else {
      for (std::size_t point : suite_test::KillPoints(tail, spread)) points.push_back(first + point);
    }
  }
  const fs::path copy = prepared.string() + "-kill";
  for (std::size_t point : points) {
    CopyInstallation(prepared, copy);
    const suite_test::TracedRun killed = suite_test::RunHtaTraced(copy, {}, keys, env, copy / company, point);
    EXPECT_TRUE(killed.killed) << "write " << point << " was not reached";
    const suite_test::HtaRun rerun = suite_test::RunHta(copy, {}, again, env);
    ++figures.points;
    const std::string difference = FirstDifference(want, FilesOf(copy / company));
    if (!difference.empty()) {
      ++figures.differing;
      ADD_FAILURE() << "killed at write " << point << " (" << once.writes[point - 1].Kind() << ") and run again: "
                    << difference << "\n" << rerun.errors;
    }
  }
  std::error_code ec;
  if (!std::getenv("SUITE_KILL_ONLY")) fs::remove_all(copy, ec);
  if (!::testing::Test::HasFailure()) fs::remove_all(reference, ec);
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("kill test: %zu writes, %zu kill points, %zu ended different, %.1f s\n", figures.writes, figures.points,
              figures.differing, figures.seconds);
  return figures;
}

}  // namespace apkill_test
