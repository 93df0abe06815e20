// screenlib: builds the report writer's screen library from its source.
//
//   screenlib -o DIR SOURCE...
//
// Compiles every SOURCE (doc/screenlib.md) and writes DIR/qxtran.idx and
// DIR/qxtran.dat. Errors go to stderr as "file:line: message" and the exit
// status is 1; the files in DIR are replaced only when everything compiled,
// and each is replaced whole (written beside it, then renamed).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/screenlib/screensource.h"

namespace {

namespace fs = std::filesystem;

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

bool write_replacing(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const fs::path temporary = path.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

int usage() {
  std::cerr << "usage: screenlib -o DIR SOURCE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o") {
      if (++i == argc) return usage();
      out_dir = argv[i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      sources.push_back(a);
    }
  }
  if (out_dir.empty() || sources.empty()) return usage();

  std::vector<compiled_screen> screens;
  for (const std::string& path : sources) {
    std::string text;
    if (!read_file(path, text)) {
      std::cerr << "screenlib: cannot read " << path << "\n";
      return 1;
    }
    std::string error;
    if (!parse_screen_source(text, path, screens, error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  std::vector<std::uint8_t> index;
  std::vector<std::uint8_t> data;
  std::string error;
  if (!build_screen_library(screens, index, data, error)) {
    std::cerr << "screenlib: " << error << "\n";
    return 1;
  }
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  const fs::path dir(out_dir);
  // The data file first: a reader that finds the new index finds the
  // records it points to.
  if (!write_replacing(dir / "qxtran.dat", data) || !write_replacing(dir / "qxtran.idx", index)) {
    std::cerr << "screenlib: cannot write the library into " << out_dir << "\n";
    return 1;
  }
  return 0;
}
