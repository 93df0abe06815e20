/*
 * Compiles the suite's dictionary source and writes the result into the system directory, with an
 * empty marker file and one configuration file per terminal. Nothing is written until the
 * dictionary has compiled, so a mistake in its source leaves the old files alone. The writes then
 * stop at the first failure, and files written before it stay replaced.
 */
#include "tools/demo/demo_reportwriter.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos/safe_files.h"
#include "tools/ddmaster/ddsource.h"
#include "tools/ddmaster/suite_texts.h"

namespace demo {

namespace {

// A short write counts as a failure, and so does a failed close. Size 0 makes an empty file, as
// for TERMID.D@@.
bool WriteFile(const std::string& path, const void* bytes, std::size_t size, std::string* error) {
  const dos::SafeResult opened = dos::OpenForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened.ok()) {
    *error = opened.message;
    return false;
  }
  const bool written = ::write(opened.fd, bytes, size) == static_cast<ssize_t>(size);
  const bool closed = ::close(opened.fd) == 0;
  if (!written || !closed) *error = "writing " + path;
  return written && closed;
}

}  // namespace

bool BuildReportWriterFiles(const runtime::Installation& installation,
                            const std::vector<std::string>& terminals, std::string* error) {
  const std::string dir = installation.path_map.settings.system_dir + "/";
  ddmaster::compiled_dictionary dictionary;
  std::string problem;
  if (!ddmaster::compile_dictionary(ddmaster::suite_dictionary_source(), &dictionary, &problem)) {
    *error = "the data dictionary source: " + problem;
    return false;
  }
  if (!WriteFile(dir + "ddmaster.dat", dictionary.data.data(), dictionary.data.size(), error) ||
      !WriteFile(dir + "ddmaster.idx", dictionary.index.data(), dictionary.index.size(), error) ||
      !WriteFile(dir + "TERMID.D@@", "", 0, error)) {
    return false;
  }
  const std::string_view config = ddmaster::suite_configuration_text();
  // Terminal "07" gets qxconfig.d07.
  for (const std::string& terminal : terminals) {
    if (!WriteFile(dir + "qxconfig.d" + terminal, config.data(), config.size(), error)) return false;
  }
  return true;
}

}  // namespace demo
