/*
 * Turns settings text into an Installation, writes one back out as text, and puts a session's
 * settings into effect. The parser deals with the terminal, multi-user, prefix and mode lines
 * itself and passes the other lines to the DOS settings code, whose directories become the path
 * map. It stops at the first problem and puts it in the result's error. Loading reads the
 * session's file, parses it, and only after success stores it in `rt` and sets the console's
 * prefix keys and the creation policy.
 */
#include "runtime/installation.h"

#include <array>
#include <cctype>
#include <set>
#include <vector>

#include "platform/console/console.h"
#include "platform/dos/dos_settings.h"
#include "platform/dos/safe_files.h"
#include "platform/dos/settings_text.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

bool ParseYesNo(std::string_view value, bool* out) {
  std::string v;
  for (char c : value) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v == "yes" || v == "y" || v == "1" || v == "true") {
    *out = true;
    return true;
  }
  if (v == "no" || v == "n" || v == "0" || v == "false") {
    *out = false;
    return true;
  }
  return false;
}

// "1" -> "01", "07" stays; anything but one or two letters or digits is
// refused: the id becomes part of a record key and of the session
// directory's name.
bool ParseTerminal(std::string_view value, std::string* out) {
  // The result is two characters wide, like the terminal field of the hand-over block. Letter case
  // is kept: "a" becomes "0a", not "0A".
  if (value.empty() || value.size() > 2) return false;
  for (char c : value) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  *out = value.size() == 1 ? "0" + std::string(value) : std::string(value);
  return true;
}

// The settings of the prefix keys and the key each sets.
struct PrefixSetting {
  std::string_view key;
  int console::PrefixKeys::*member;
};
// The order here is also the order in which InstallationText writes the keys and in which a clash
// names them.
constexpr std::array<PrefixSetting, 4> kPrefixSettings = {{
    {"shift_prefix", &console::PrefixKeys::shift},
    {"ctrl_prefix", &console::PrefixKeys::ctrl},
    {"alt_prefix", &console::PrefixKeys::alt},
    {"function_prefix", &console::PrefixKeys::function},
}};

// Null means the key is no prefix setting, and the caller goes on to its other cases.
const PrefixSetting* FindPrefixSetting(std::string_view key) {
  for (const PrefixSetting& p : kPrefixSettings) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

// The prefix keys must differ, or one would never be seen.
std::string SamePrefixKeys(const console::PrefixKeys& keys) {
  for (std::size_t i = 0; i < kPrefixSettings.size(); ++i) {
    for (std::size_t j = i + 1; j < kPrefixSettings.size(); ++j) {
      if (keys.*kPrefixSettings[i].member == keys.*kPrefixSettings[j].member) {
        return std::string(kPrefixSettings[i].key) + " and " + std::string(kPrefixSettings[j].key) + " are both " +
               console::prefix_key_name(keys.*kPrefixSettings[i].member) + "; give each its own key";
      }
    }
  }
  return {};
}

// An octal mode of at most four digits ("660", "0660", "2770").
bool ParseMode(std::string_view value, mode_t* out) {
  if (value.empty() || value.size() > 4) return false;
  mode_t mode = 0;
  for (char c : value) {
    if (c < '0' || c > '7') return false;
    // Each digit shifts the value by three bits: "2770" runs 2, 23, 191, 1528, which is octal
    // 2770. The limit of four digits keeps it at 07777 or below.
    mode = mode * 8 + static_cast<mode_t>(c - '0');
  }
  *out = mode;
  return true;
}

std::string OctalText(mode_t mode) {
  std::string text;
  // Shifts of 9, 6, 3 and 0 give four digits, leading zeros included, so ParseMode takes the text
  // back.
  for (int shift = 9; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((mode >> shift) & 7));
  return text;
}

}  // namespace

InstallationResult ParseInstallation(std::string_view text, std::string_view base_dir) {
  InstallationResult result;
  dos::SettingsText parsed = dos::ParseSettingsText(text);
  if (!parsed.ok) {
    result.error = parsed.error;
    return result;
  }
  // A reference into the result, so a failed parse can leave it partly filled; `ok` is set only at
  // the very end.
  Installation& inst = result.installation;
  dos::SettingsText path_lines;
  path_lines.ok = true;
  bool seen_terminal = false;
  bool seen_multi_user = false;
  std::set<std::string> seen_prefixes;
  bool seen_file_mode = false;
  bool seen_directory_mode = false;
  for (const dos::SettingsLine& line : parsed.lines) {
    const std::string where = "line " + std::to_string(line.line) + ": ";
    if (line.key == "terminal") {
      // A repeated key is an error rather than a silent override, so each key needs its own record
      // of having been seen.
      if (seen_terminal) {
        result.error = where + "\"terminal\" is given twice";
        return result;
      }
      seen_terminal = true;
      if (!ParseTerminal(line.value, &inst.terminal_id)) {
        result.error = where + "the terminal id \"" + line.value + "\" is not one or two letters or digits";
        return result;
      }
    } else if (line.key == "multi_user") {
      if (seen_multi_user) {
        result.error = where + "\"multi_user\" is given twice";
        return result;
      }
      seen_multi_user = true;
      if (!ParseYesNo(line.value, &inst.multi_user)) {
        result.error = where + "multi_user must be yes or no, not \"" + line.value + "\"";
        return result;
      }
    } else if (const PrefixSetting* prefix = FindPrefixSetting(line.key)) {
      if (!seen_prefixes.insert(line.key).second) {
        result.error = where + "\"" + line.key + "\" is given twice";
        return result;
      }
      if (!console::parse_prefix_key(line.value, &(inst.prefix_keys.*prefix->member))) {
        result.error = where + line.key + " must be a control key written ^A .. ^Z (not ^H, ^I, ^J or ^M), not \"" +
                       line.value + "\"";
        return result;
      }
    } else if (line.key == "file_mode" || line.key == "directory_mode") {
      const bool files = line.key == "file_mode";
      // The reference picks the flag of the key at hand, so the two modes share this code yet each
      // may appear once.
      bool& seen = files ? seen_file_mode : seen_directory_mode;
      if (seen) {
        result.error = where + "\"" + line.key + "\" is given twice";
        return result;
      }
      seen = true;
      mode_t mode = 0;
      if (!ParseMode(line.value, &mode)) {
        result.error = where + line.key + " must be an octal mode such as " + (files ? "0660" : "2770") +
                       ", not \"" + line.value + "\"";
        return result;
      }
      (files ? inst.file_mode : inst.directory_mode) = mode;
    } else {
      // Unknown keys land here too; they are sorted out below, and the copied line keeps its
      // number for that message.
      path_lines.lines.push_back(line);
    }
  }
  // Checked after the loop, because only the final four keys count: lines that swap two keys clash
  // for a moment in between.
  if (const std::string same = SamePrefixKeys(inst.prefix_keys); !same.empty()) {
    result.error = same;
    return result;
  }
  dos::DosSettingsResult dirs = dos::DosSettingsFromText(path_lines, base_dir);
  if (!dirs.ok) {
    result.error = dirs.error;
    return result;
  }
  if (!dirs.ignored_keys.empty()) {
    // The line is looked up again by its key to get its number for the message. Only the first
    // unknown key is reported.
    for (const dos::SettingsLine& line : path_lines.lines) {
      if (line.key == dirs.ignored_keys.front()) {
        result.error = "line " + std::to_string(line.line) + ": unknown setting \"" + line.key + "\"";
        return result;
      }
    }
  }
  // The base directory steps in only when both are missing; a program_dir line alone does not
  // prevent it.
  if (dirs.settings.system_dir.empty() && dirs.settings.data_dir.empty()) {
    dirs.settings.system_dir = dos::LexicallyNormal(base_dir);
  }
  dos::PathMapResult map = dos::MakeDosPathMap(dirs.settings);
  if (!map.ok) {
    result.error = map.error;
    return result;
  }
  inst.path_map = map.map;
  inst.loaded = true;
  result.ok = true;
  return result;
}

std::string InstallationText(const Installation& installation) {
  const dos::DosSettings& s = installation.path_map.settings;
  std::string text = "# The settings of this session, as the launcher resolved them.\n";
  if (!s.program_dir.empty()) text += "program_dir = " + s.program_dir + "\n";
  text += "system_dir = " + s.system_dir + "\n";
  text += "data_dir = " + s.data_dir + "\n";
  for (const auto& [letter, dir] : s.drives) text += std::string("drive.") + letter + " = " + dir + "\n";
  text += "terminal = " + installation.terminal_id + "\n";
  text += std::string("multi_user = ") + (installation.multi_user ? "yes" : "no") + "\n";
  // The same table serves parsing and writing, so a prefix key added to it appears in both.
  for (const PrefixSetting& p : kPrefixSettings) {
    text += std::string(p.key) + " = " + console::prefix_key_name(installation.prefix_keys.*p.member) + "\n";
  }
  text += "file_mode = " + OctalText(installation.file_mode) + "\n";
  text += "directory_mode = " + OctalText(installation.directory_mode) + "\n";
  return text;
}

bool LoadSessionInstallation(RunTimeShareBlock& rt, std::string* error) {
  // Cleared first, so a failed load leaves default values and not those of an earlier one.
  rt.installation = Installation{};
  if (rt.session.session_dir.empty()) {
    *error = "This program was not started through hta (no session directory, HTA_SESSION_DIR).";
    return false;
  }
  const std::string path = rt.session.session_dir + "/" + std::string(kSessionSettingsFile);
  std::string text;
  std::string why;
  if (!dos::ReadWholeFile(path, &text, &why)) {
    *error = "The session settings " + path + " cannot be read: " + why;
    return false;
  }
  // The session directory is the base, so it becomes the system directory when the file names
  // neither system_dir nor data_dir.
  InstallationResult parsed = ParseInstallation(text, rt.session.session_dir);
  if (!parsed.ok) {
    *error = "The session settings " + path + " are not usable: " + parsed.error;
    return false;
  }
  rt.installation = parsed.installation;
  // Set after the assignment above, which would overwrite it.
  rt.installation.settings_file = path;
  console::set_prefix_keys(rt.installation.prefix_keys);
  ApplyCreationPolicy(rt.installation, rt.session.session_dir);
  return true;
}

void ApplyCreationPolicy(const Installation& installation, const std::string& extra_root) {
  dos::CreationPolicy policy;
  policy.roots = installation.path_map.roots;
  // The extra root lets the policy cover a directory that the path map need not contain, such as
  // the session directory; an empty one is not added.
  if (!extra_root.empty()) policy.roots.push_back(extra_root);
  policy.file_mode = installation.file_mode;
  policy.directory_mode = installation.directory_mode;
  dos::SetCreationPolicy(policy);
}

}  // namespace runtime
