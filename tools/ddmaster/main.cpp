// ddmaster: compiles the data dictionary's source form (doc/ddmaster.md)
// into the report writer's dictionary ddmaster.dat and its index
// ddmaster.idx.
//
//   ddmaster -o DIR SOURCE
//
// Both files are written beside each other in DIR, each replacing the old
// one whole, so that a reader never finds half a dictionary.

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "platform/dos/safe_files.h"
#include "platform/dos/settings_text.h"
#include "tools/ddmaster/ddsource.h"

namespace {

bool write_replacing(const std::string& path, const void* bytes, std::size_t size) {
  const std::string temporary = path + ".new";
  const dos::SafeResult opened = dos::OpenForWriting(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened.ok()) {
    std::cerr << "ddmaster: " << opened.message << "\n";
    return false;
  }
  const bool written = ::write(opened.fd, bytes, size) == static_cast<ssize_t>(size);
  const bool closed = ::close(opened.fd) == 0;
  if (!written || !closed) {
    std::cerr << "ddmaster: cannot write " << temporary << "\n";
    return false;
  }
  const dos::SafeResult replaced = dos::ReplaceFile(temporary, path);
  if (!replaced.ok()) std::cerr << "ddmaster: " << replaced.message << "\n";
  return replaced.ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "-o") {
    std::cerr << "usage: ddmaster -o DIR SOURCE\n";
    return 2;
  }
  std::string source, why;
  if (!dos::ReadWholeFile(argv[3], &source, &why)) {
    std::cerr << "ddmaster: " << argv[3] << ": " << why << "\n";
    return 1;
  }
  ddmaster::compiled_dictionary dictionary;
  if (!ddmaster::compile_dictionary(source, &dictionary, &why)) {
    std::cerr << argv[3] << ": " << why << "\n";
    return 1;
  }
  const std::string dir = argv[2];
  return write_replacing(dir + "/ddmaster.idx", dictionary.index.data(), dictionary.index.size()) &&
                 write_replacing(dir + "/ddmaster.dat", dictionary.data.data(), dictionary.data.size())
             ? 0
             : 1;
}
