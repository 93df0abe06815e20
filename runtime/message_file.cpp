/*
 * Finds one numbered text in a message file and returns its lines in code page 437. LookUpMessage
 * asks ResourceDirectory where to look, lets FindFile match the name against the directory, reads
 * the whole file into memory and has ParseMessageFile split it into entries. Nothing is kept
 * between calls, so each lookup searches and parses again.
 */
#include "runtime/message_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/cp437.h"
#include "runtime/session.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

namespace fs = std::filesystem;

// Changes only ASCII a to z, whatever the locale; the bytes of other UTF-8 characters must match
// exactly.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The file of `name` in `dir`, matched without regard to case.
std::optional<fs::path> FindFile(const fs::path& dir, std::string_view name) {
  const std::string wanted = Upper(std::string(name) + ".txt");
  std::error_code ec;
  // The error_code forms do not throw, so a directory that is absent or unreadable ends as a file
  // not found.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (Upper(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

MessageFile ParseMessageFile(std::string_view utf8, std::vector<std::string>* problems) {
  MessageFile file;
  std::vector<std::string>* current = nullptr;
  int line_number = 0;
  auto problem = [&](const std::string& what) {
    if (problems) problems->push_back("line " + std::to_string(line_number) + ": " + what);
  };
  // Takes the lines under a refused header, which would otherwise be added to the entry before it.
  std::vector<std::string> discarded;
  while (!utf8.empty()) {
    const std::size_t nl = utf8.find('\n');
    std::string_view line = utf8.substr(0, nl);
    utf8 = nl == std::string_view::npos ? std::string_view{} : utf8.substr(nl + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '#') continue;
    if (!line.empty() && line.front() == '@') {
      const std::string_view digits = line.substr(1);
      int number = 0;
      // Five digits at most keep the number below 100000, clear of int overflow; "@016" and "@16"
      // are both entry 16.
      bool ok = !digits.empty() && digits.size() <= 5;
      for (char c : digits) {
        if (c < '0' || c > '9') ok = false;
        if (ok) number = number * 10 + (c - '0');
      }
      if (!ok) {
        problem("\"" + std::string(line) + "\" is not \"@\" and a number");
        current = &discarded;
        continue;
      }
      if (file.entries.count(number)) {
        problem("entry " + std::string(digits) + " is given twice; the first is kept");
        current = &discarded;
        continue;
      }
      // Map nodes do not move, so the pointer outlives later insertions. An entry without text
      // lines exists too, with an empty list.
      current = &file.entries[number];
      continue;
    }
    if (!current) {
      if (!line.empty()) problem("text before the first entry");
      continue;
    }
    current->push_back(console::utf8_to_cp437(line));
  }
  // Drops the blank lines that end an entry, those before the next header included; blank lines
  // inside the text stay.
  for (auto& [number, lines] : file.entries) {
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  }
  return file;
}

std::string ResourceDirectory(const RunTimeShareBlock& rt) {
  if (const char* dir = std::getenv(std::string(kResourceDirVariable).c_str()); dir && dir[0] == '/') return dir;
  std::string program_dir = rt.session.program_dir;
  if (program_dir.empty()) program_dir = ExecutableDirectory();
  return (fs::path(program_dir) / "resources").string();
}

std::optional<std::vector<std::string>> LookUpMessage(const RunTimeShareBlock& rt, std::string_view name,
                                                      int number, std::string& why) {
  const fs::path dir = ResourceDirectory(rt);
  const std::optional<fs::path> path = FindFile(dir, name);
  if (!path) {
    why = "the file " + std::string(name) + " is not in " + dir.string();
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream text;
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    why = "the file " + path->string() + " cannot be read";
    return std::nullopt;
  }
  // No problem list is passed, so faults in the file go unreported here and its readable entries
  // still serve.
  MessageFile file = ParseMessageFile(text.str());
  auto it = file.entries.find(number);
  if (it == file.entries.end()) {
    why = "entry " + std::to_string(number) + " is not in " + std::string(name);
    return std::nullopt;
  }
  return std::move(it->second);
}

}  // namespace runtime
