// Message and help files: the numbered texts of the message box and of the
// help key, one file per name that SetHelpFiles gives (doc/messages.md).
//
// A file holds entries, each a line "@" + number followed by its text lines:
//
//   # APERROR: messages of the accounts payable programs
//   @016
//   There are no invoices selected for payment.
//
// The files are UTF-8 text; their entries come back in code page 437. They
// are found in the resource directory: HTA_RESOURCE_DIR when it is set to an
// absolute path, else "resources" in the program directory (session.h).
// A name is looked up as <name>.txt without regard to case ("APERROR" finds
// APERROR.txt).

#ifndef HTA_RUNTIME_MESSAGE_FILE_H_
#define HTA_RUNTIME_MESSAGE_FILE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

struct RunTimeShareBlock;

inline constexpr std::string_view kResourceDirVariable = "HTA_RESOURCE_DIR";

struct MessageFile {
  std::map<int, std::vector<std::string>> entries;  // number -> lines (CP437)
};

// Reads the text of a message file. Each fault (a line "@" without a
// number, a number given twice, text before the first entry) is added to
// `problems` with its line number; the entry concerned is kept as far as it
// could be read (of a number given twice, the first).
MessageFile ParseMessageFile(std::string_view utf8, std::vector<std::string>* problems = nullptr);

// The directory the message and help files are read from.
std::string ResourceDirectory(const RunTimeShareBlock& rt);

// The lines of entry `number` of file `name`, or nothing with the reason in
// `why` (no such file, no such entry).
std::optional<std::vector<std::string>> LookUpMessage(const RunTimeShareBlock& rt, std::string_view name,
                                                      int number, std::string& why);

}  // namespace runtime

#endif  // HTA_RUNTIME_MESSAGE_FILE_H_
