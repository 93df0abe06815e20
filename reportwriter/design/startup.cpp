/*
 * Takes the program from its command line to a view whose files are bound to one company's data.
 * program_init opens the screens and the dictionary, decides between a dialog, a selection and a
 * batch run, and then reads the terminal id, the configuration and the date; later steps use what
 * earlier ones stored in design_state. choose_view loads a view, after which the company code, the
 * view number and the module directories are worked into the names in m.file_chain. Placeholders
 * must be filled before select_company, which opens files by those names. Questions go through
 * design_prompts, implemented for the console at the end.
 */
#include "reportwriter/design/startup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/console/keys.h"
#include "reportwriter/design/choicewindow.h"
#include "reportwriter/design/dictview.h"
#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/lineedit.h"
#include "reportwriter/foundation/picklist.h"
#include "reportwriter/foundation/prompts.h"
#include "reportwriter/foundation/recordindex.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/textfile.h"
#include "reportwriter/foundation/textutil.h"

namespace {

// The modules of the company record, in the order of its status characters
// and data paths.
constexpr const char* kModuleCodes[] = {"GL", "AP", "AR", "SI", "IN", "PR", "FA", "JC", "PO"};
// Must equal the number of entries in kModuleCodes, because it bounds the search through them and
// sizes the bindings in select_company.
constexpr int kModuleCount = 9;

// Positions (from 0) in the company record.
constexpr int kMultiStatusAt = 109;
// A module's path starts at this position plus 30 times its index: AR, index 2, has its path at
// 129 + 60 = 189 in the multi-user layout and at 111 + 60 = 171 in the single-user one.
constexpr int kMultiPathAt = 129;
constexpr int kSingleStatusAt = 102;
constexpr int kSinglePathAt = 111;
constexpr int kPathWidth = 30;

constexpr const char* kCompanyFilePrefix = "COMP.D";
constexpr const char* kTerminalFile = "TERMID.D@@";
constexpr const char* kSupportedCompanies = "SUPPCOMP.DAT";
constexpr int kSupportedRecordBytes = 34;

bool is_switch(const std::string& a) { return !a.empty() && (a[0] == '/' || a[0] == '-'); }

std::string upper(std::string_view t) {
  std::string u(t);
  for (char& c : u) c = char_to_upper(c);
  return u;
}

std::string trimmed(std::string_view t) {
  const std::size_t end = t.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(t.substr(0, end + 1));
}

bool letters_and_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

std::string bare_name(std::string_view path) { return std::string(path_file_name(path)); }

// Whether the 30 characters at `at` (from 0), trailing blanks removed, are
// the name without regard to case.
bool name_matches(const char* record, int at, std::string_view name) {
  const std::string field = trimmed(std::string_view(record + at, 30));
  return field.size() == name.size() && upper(field) == upper(name);
}

// The ISAM numbers opened by one binding; closed together at its end.
struct isam_files {
  // Each number is added as soon as its file is open, so a data file whose key file then fails to
  // open is still closed by the destructor, on early returns as well.
  std::vector<int> open;
  ~isam_files() {
    for (int n : open) isam_close_file(n);
  }
  // Opens a data file and its key file under the first free numbers: the
  // data number and the key number, or false.
  bool open_pair(const std::string& data, const std::string& key, int* data_number,
                 int* key_number) {
    *data_number = *key_number = -1;
    for (int n = 0; n < 30 && *data_number < 0; ++n) {
      if (isam_open_file(n, data.c_str(), kIsamDataMode) == 0) *data_number = n;
    }
    if (*data_number < 0) return false;
    open.push_back(*data_number);
    for (int n = 0; n < 30 && *key_number < 0; ++n) {
      if (isam_open_file(n, key.c_str(), kIsamIndexMode) == 0) *key_number = n;
    }
    if (*key_number < 0) return false;
    open.push_back(*key_number);
    return true;
  }
};

// A DOS name as the keyed-file engine opens it (an existing file), or empty.
std::string engine_path(design_state& s, std::string_view dos_name) {
  const dos::ResolvedPath r = dos::ResolveDosPath(s.p.dos->paths, dos_name, dos::PathUse::kExisting);
  return r.ok() ? r.path : std::string();
}

// The record of the key (exactly that key, or at or after it) in the data
// file with that key file: true with *record.
bool read_keyed_record(design_state& s, isam_files& files, std::string_view data_name,
                       std::string_view key_name, const std::string& key, bool exact,
                       std::string* record) {
  const std::string data = engine_path(s, data_name);
  const std::string index = engine_path(s, key_name);
  int d = -1, k = -1;
  if (data.empty() || index.empty() || !files.open_pair(data, index, &d, &k)) return false;
  const int key_length = isam_key_length(k);
  std::string target = key;
  // The key is padded with blanks to the index's key length, so a two-character company code can
  // be compared with a longer stored key. The buffer for the found key gets the same size.
  target.resize(static_cast<std::size_t>(std::max(key_length, 1)), ' ');
  std::string found(target.size(), '\0');
  const std::int32_t position = exact ? isam_find_equal(k, target.c_str(), found.data())
                                      : isam_find_at_least(k, target.c_str(), found.data());
  if (position == 0) return false;
  record->assign(static_cast<std::size_t>(isam_record_length(d)), ' ');
  return isam_read_record(d, position, record->data()) == 0;
}

// The key file of an options or company data file: the "D" of ".D" made "K".
std::string key_name_for(std::string_view data_name) {
  // COMP.D01 becomes COMP.K01. The last ".D" is taken, so one earlier in a directory name is left
  // alone; a name without it comes back unchanged.
  std::string key(data_name);
  const std::size_t dot = key.rfind(".D");
  if (dot != std::string::npos) key[dot + 1] = 'K';
  return key;
}

// The module password of an options record: 1 accepted, -15 refused or
// left.
int check_module_password(design_state& s, const std::string& options) {
  const std::string first = options.substr(2, 8);
  const std::string second = options.substr(10, 8);
  if (trimmed(second).empty()) return 1;
  if (s.p.batch_flag) {
    // Nobody is there to type it: a protected module is not opened unattended.
    s.prompts.tell(kScreenWrongPassword);
    return kLeave;
  }
  for (int tries = 0; tries < kPasswordTries; ++tries) {
    std::string answer;
    if (s.prompts.ask_text(kScreenModulePassword, kTextModulePassword, true, &answer) != 1) {
      return kLeave;
    }
    answer = upper(answer);
    // The stored passwords are eight characters padded with blanks, so the answer is brought to
    // the same width before it is compared; characters past the eighth are dropped.
    answer.resize(8, ' ');
    // A blank password is no password: blanks never open a protected module.
    const bool matches_first = !trimmed(first).empty() && answer == first;
    if (matches_first || answer == second) return 1;
    s.prompts.tell(kScreenWrongPassword);
  }
  return kLeave;
}

// The data directory, the generation code and whether the module's options
// were already checked, per module of the company record.
struct module_binding {
  // Set once the options record is read and the password accepted, so a view with several files of
  // one module asks for that password once.
  bool checked = false;
  std::string directory;
  int generation = 0;
};

// Puts the directory in front of the file's names and its module's
// generation code into a "__" at the names' third and fourth characters.
void bind_file(file_node& f, const std::string& directory, int generation) {
  auto bind = [&](std::string& name, bool with_generation) {
    const std::string old = name;
    name = directory + name;
    // The test looks at the name before the directory was added, and the replacement skips the
    // directory's length. With directory "D\" and generation 7, "AR__X.DAT" becomes "D\AR07X.DAT";
    // generation 0 leaves the underscores in place.
    if (with_generation && generation != 0 && old.size() >= 4 && old.compare(2, 2, "__") == 0) {
      const int g = generation % 100;
      const char digits[2] = {static_cast<char>('0' + g / 10), static_cast<char>('0' + g % 10)};
      name.replace(directory.size() + 2, 2, digits, 2);
      f.generation_flag = 1;
    }
  };
  bind(f.data_path, true);
  // The first key file's name is copied before the loop, because the loop rewrites that very name.
  // Keys stored in the same file as the first get the generation code; keys in other files get
  // only the directory.
  const std::string first_key = f.keys.empty() ? std::string() : f.keys.front().key_file;
  for (k_node& k : f.keys) bind(k.key_file, k.key_file == first_key);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    // 0x1A is the DOS end-of-file mark; whatever follows it in the file is not configuration text.
    if (c == 0x1A) break;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // A last line without a line feed still counts as a line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string hex_string(const std::string& line) {
  std::vector<unsigned char> bytes(line.size() + 1);
  const int n = hex_text_to_bytes(line.c_str(), bytes.data());
  return std::string(bytes.begin(), bytes.begin() + n);
}

}  // namespace

const std::string* find_switch(const std::vector<std::string>& arguments, std::string_view letters) {
  // Argument 0 is the program's own name. Only the start of a switch is compared, without regard
  // to case, so "U" matches /U01 and -u01, and callers cut off the switch letters themselves. The
  // first match wins.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (!is_switch(a)) continue;
    if (a.size() >= 1 + letters.size() && upper(a.substr(1, letters.size())) == upper(letters)) {
      return &a;
    }
  }
  return nullptr;
}

void join_name_arguments(design_state& s) {
  std::vector<std::string>& args = s.p.arguments;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (is_switch(args[i])) continue;
    std::string name = args[i];
    // An unquoted name with blanks arrives as several arguments. From the first one that is no
    // switch, everything to the end becomes one name, so switches have to stand before it: /U01
    // MONTHLY SALES gives the name "MONTHLY SALES". The argument list is shortened to match.
    for (std::size_t k = i + 1; k < args.size(); ++k) name += " " + args[k];
    if (name.size() > kStoredNameLength) name.resize(kStoredNameLength);
    args[i] = name;
    args.resize(i + 1);
    s.stored_query_name = name;
    return;
  }
}

int find_selection_view(design_state& s) {
  const std::vector<std::string>& args = s.p.arguments;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!is_switch(args[i]) || args[i].size() < 2 || char_to_upper(args[i][1]) != 'S') continue;
    // The text file's name is stored even when no view follows or none matches; only the return
    // value says whether a selection run was found.
    s.query_text_file_name = args[i].size() > 2 ? args[i].substr(2) : "qxsel.dat";
    if (i + 1 >= args.size()) return 0;
    // join_name_arguments must have run before this, so that a view name of several words is a
    // single argument here.
    const std::string view = args[i + 1].substr(0, kStoredNameLength);
    int found = 0;
    each_dictionary_record(s, "V", kPlaceViewIndex, [&](const char* r, const typed_record_tails&, std::uint32_t) {
      if (r[0] != 'V' || !name_matches(r, 1, view)) return true;
      // The view's number stands in four characters behind the 30-character name, which begins
      // after the record's type letter.
      s.current_view_number = text_to_int(r + 32, 4);
      s.m.statement_keyword = 69;
      found = 1;
      return false;
    });
    return found;
  }
  return 0;
}

int find_batch_query(design_state& s) {
  const std::string& name = s.stored_query_name;
  if (name.empty()) return 0;
  int found = 0;
  each_dictionary_record(s, "P", kPlaceViewIndex, [&](const char* r, const typed_record_tails&, std::uint32_t) {
    if (r[0] != 'P' || !name_matches(r, 5, name)) return true;
    std::string text;
    // The name becomes statement text, so quotes in it are doubled to be read as characters and
    // not as the start of a literal: JOE'S LIST turns into "JOE''S LIST." with the closing period.
    for (char c : name) {
      text += c;
      if (c == '\'' || c == '"') text += c;
    }
    s.pending_statement_text = text + ".";
    s.m.statement_keyword = 106;
    s.statement_source_mode = 2;
    s.current_view_number = text_to_int(r + 1, 4);
    found = 1;
    return false;
  });
  return found;
}

void open_dictionary(design_state& s) {
  dos_file_layer& dos = *s.p.dos;
  if (const std::string* d = find_switch(s.p.arguments, "D")) {
    // /Dmy.dat gives the data file "my.dat" and the index "my.idx"; a name without a dot gets
    // ".idx" appended for the index.
    s.dictionary_data_name = d->substr(2);
    const std::size_t dot = s.dictionary_data_name.find('.');
    s.dictionary_index_name =
        (dot == std::string::npos ? s.dictionary_data_name : s.dictionary_data_name.substr(0, dot)) +
        ".idx";
  }
  auto open_both = [&](int* data, int* index, std::string* failed) {
    *data = file_open(dos, s.dictionary_data_name, kOpenReadWrite);
    if (*data <= 0) {
      *failed = s.dictionary_data_name;
      return false;
    }
    *index = file_open(dos, s.dictionary_index_name, kOpenReadWrite);
    // Both files or neither: if the index cannot be opened, the data file is closed again, so the
    // second attempt in the environment's directory starts with no handle left over.
    if (*index <= 0) {
      file_close(dos, *data);
      *failed = s.dictionary_index_name;
      return false;
    }
    return true;
  };
  int data = 0, index = 0;
  std::string failed;
  bool open = open_both(&data, &index, &failed);
  if (!open && !s.env_qxdd.empty()) {
    join_directory_to_name(s.dictionary_data_name, s.env_qxdd);
    join_directory_to_name(s.dictionary_index_name, s.env_qxdd);
    open = open_both(&data, &index, &failed);
  }
  if (!open) {
    s.prompts.file_error(failed, dos.last_dos_error);
    internal_error(s.p, kPlaceStartup, -4);
  }
  s.p.dictionary_data_handle = data;
  s.p.dictionary_index_handle = index;
  s.m.dictionary_name = s.dictionary_data_name;
}

int read_terminal_id(design_state& s) {
  dos_file_layer& dos = *s.p.dos;
  // The file's contents are not read; its presence alone marks a multi-user installation. Without
  // it no id is asked for and the general configuration file is used.
  const int h = file_open(dos, kTerminalFile, kOpenRead);
  if (h <= 0) {
    s.multi_user_installation = false;
    return 1;
  }
  file_close(dos, h);
  s.multi_user_installation = true;
  // An id names files (qxconfig.dNN, stored-query files): only two letters
  // or digits are taken from the switch or the environment.
  auto usable = [](std::string id) {
    id = upper(id.substr(0, 2));
    return id.size() == 2 && letters_and_digits(id) ? id : std::string();
  };
  std::string id;
  // The switch comes before the environment, and the user is asked only when neither gives a
  // usable id. An id such as /Uabc is cut to AB, while a single character from either source is
  // rejected.
  if (const std::string* u = find_switch(s.p.arguments, "U")) id = usable(u->substr(2));
  if (id.empty() && !s.env_ht3id.empty()) id = usable(s.env_ht3id);
  while (id.empty()) {
    std::string answer;
    // Text line -1 asks for no line of the text file, which program_init opens only at a later
    // step.
    if (s.prompts.ask_text(kScreenTerminalId, -1, false, &answer) != 1) return kLeave;
    answer = trimmed(answer);
    if (answer.empty()) return kLeave;
    // Only a typed answer is padded: 5 becomes 05.
    if (answer.size() == 1) answer = "0" + answer;
    id = usable(answer);
  }
  s.terminal_id = id;
  return 1;
}

void apply_configuration(design_state& s, const std::vector<std::string>& lines) {
  // Each line read into an 80-character field, trailing blanks removed; a
  // missing line reads as blank.
  auto line = [&](int n) {
    std::string l = static_cast<std::size_t>(n) <= lines.size()
                        ? lines[static_cast<std::size_t>(n - 1)].substr(0, 80)
                        : std::string();
    return trimmed(l);
  };
  auto number = [&](int n, int from, int width) {
    const std::string l = line(n);
    if (l.size() < static_cast<std::size_t>(from)) return 0;
    return static_cast<int>(text_to_long(l.c_str() + from - 1, width));
  };
  writer_configuration& c = s.config;
  c.page_length = number(1, 1, 3);
  c.narrow_page_width = number(2, 1, 3);
  c.normal_string = hex_string(line(4));
  c.wide_page_width = number(5, 1, 3);
  c.wide_string = hex_string(line(6));
  c.init_string = hex_string(line(7));
  const std::string l8 = line(8);
  for (int i = 0; i < 6; ++i) {
    c.line8[i] = static_cast<std::size_t>(i) < l8.size() ? l8[static_cast<std::size_t>(i)] : ' ';
  }
  c.display_type = c.line8[1] == '1' ? 1 : 2;
  c.sort_run_size = number(9, 1, 5);
  c.file_access_mode = number(10, 1, 5);
  c.interrupt_number = number(10, 6, 3);
  const std::string l10 = line(10);
  // Older or shorter lines may lack the retry values; without a digit in column 9 both become 5,
  // rather than the 0 that number() would give.
  if (l10.size() >= 9 && std::isdigit(static_cast<unsigned char>(l10[8]))) {
    c.lock_retry_count = number(10, 9, 4);
    c.lock_retry_delay = number(10, 13, 4);
  } else {
    c.lock_retry_count = c.lock_retry_delay = 5;
  }
  const std::string l11 = line(11);
  // Only the three orders the dates are read and written in; any other
  // digit would leave the run date and typed dates without a picture.
  c.date_order = !l11.empty() && l11[0] >= '0' && l11[0] <= '2' ? l11[0] - '0' : 0;
  c.date_separator = l11.size() >= 2 ? l11[1] : ' ';
  c.base_day_number = number(11, 3, 6);
  // The device is read from the uncut line, so that an overlong one is recognised and replaced by
  // LPT1 instead of being used cut off at 80 characters.
  const std::string raw12 = lines.size() >= 12 ? trimmed(lines[11]) : std::string();
  c.printer_device = raw12.empty() || raw12.size() > 80 ? "LPT1" : raw12;
  c.line13 = line(13);

  // What the rest of the program reads of them.
  report_model& m = s.m;
  printer_values& pv = m.printer;
  pv.page_length = pv.printer_page_length = static_cast<std::int16_t>(c.page_length);
  pv.narrow_width = static_cast<std::int16_t>(c.narrow_page_width);
  pv.wide_width = static_cast<std::int16_t>(c.wide_page_width);
  pv.normal_string = c.normal_string;
  pv.wide_string = c.wide_string;
  pv.init_string = c.init_string;
  pv.device = c.printer_device;
  // A copy of the values as configured, taken after the last of them is set, so that it stays
  // apart from later changes to m.printer.
  m.configured_printer = pv;
  m.config_line8_first = c.line8[0];
  if (c.line8[2] == '1') m.complex_view_flag = 1;
  s.p.file_access_mode = c.file_access_mode;
  s.p.dos->retry.count = c.lock_retry_count;
  s.p.dos->retry.delay = c.lock_retry_delay;
  s.p.dos->printer_device = c.printer_device;
  // These settings are shared by the whole program, so dates read or written before this point do
  // not follow the configured order, separator or day base.
  DateSettings& dates = configured_date_settings();
  dates.date_order = c.date_order;
  dates.separator = c.date_separator;
  dates.day_count_base = static_cast<std::int16_t>(c.base_day_number);
}

void read_configuration(design_state& s) {
  dos_file_layer& dos = *s.p.dos;
  std::string name = "qxconfig.dat";
  // Terminal 07 reads qxconfig.d07. The id must therefore be known before the configuration is
  // read; otherwise the general file is used.
  if (s.multi_user_installation && s.terminal_id.size() == 2) {
    name = "qxconfig.d" + s.terminal_id;
  }
  const int h = open_on_path(dos, name, kOpenRead);
  if (h <= 0) {
    s.prompts.file_error(name, dos.last_dos_error);
    internal_error(s.p, kPlaceStartup, -4);
  }
  std::string text;
  char chunk[512];
  int n;
  while ((n = file_read(dos, h, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  file_close(dos, h);
  apply_configuration(s, split_lines(text));
  // The outside access services are not part of this system.
  if (s.config.file_access_mode == 2) internal_error(s.p, kPlaceAccessService, s.config.interrupt_number);
  if (s.config.file_access_mode == 3) internal_error(s.p, 40, -1);
}

void set_run_date(design_state& s, const char* mmddyy) {
  const std::string mm(mmddyy, 2), dd(mmddyy + 2, 2);
  char year[8];
  std::snprintf(year, sizeof year, "%04d", full_year(text_to_int(mmddyy + 4, 2)));
  // A blank separator means none at all. For "011505" read as 2005, order 0 with "/" gives
  // 01/15/2005, order 1 with "-" gives 15-01-2005, and order 2 with a blank gives 20050115.
  const std::string sep = s.config.date_separator == ' ' ? std::string() : std::string(1, s.config.date_separator);
  switch (s.config.date_order) {
    case 1: s.run_date_text = dd + sep + mm + sep + year; break;
    case 2: s.run_date_text = year + sep + mm + sep + dd; break;
    default: s.run_date_text = mm + sep + dd + sep + year; break;
  }
}

void fill_company_placeholder(std::string& name, std::string_view code) {
  const std::size_t at = name.find('"');
  if (at == std::string::npos) return;
  std::size_t n = 0;
  while (at + n < name.size() && name[at + n] == '"') ++n;
  const std::size_t m = code.size();
  // A code longer than the run of quote marks is cut to fit it, and a shorter one closes the gap:
  // in COMP.D"" the code ABC gives COMP.DAB and the code A gives COMP.DA. Only the first run is
  // replaced.
  if (m >= n) {
    name.replace(at, n, code.substr(0, n));
  } else {
    name.replace(at, n, code);
  }
}

bool fill_number_placeholder(std::string& name, int number) {
  const std::size_t at = name.find('#');
  if (at == std::string::npos) return true;
  std::size_t n = 0;
  while (at + n < name.size() && name[at + n] == '#') ++n;
  char digits[16];
  // The number is padded with zeros to the width of the run: ### with 7 becomes 007. 1000 would
  // need four places, so the function returns false and leaves the name as it was. A name without
  // a placeholder counts as success.
  std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(n), number);
  if (number < 0 || std::strlen(digits) > n) return false;
  name.replace(at, n, digits);
  return true;
}

int ask_company_code(design_state& s) {
  // The code becomes part of file names: only letters and digits, so that
  // it can never lead a name into another directory.
  auto usable = [](std::string code) {
    code = upper(trimmed(code));
    return letters_and_digits(code) ? code : std::string();
  };
  std::string code;
  // A switch value with other characters than letters and digits becomes empty and is treated as
  // if it had not been given, so the question follows.
  if (const std::string* nc = find_switch(s.p.arguments, "NC")) code = usable(nc->substr(3));
  while (code.empty()) {
    std::string answer;
    if (s.prompts.ask_text(kScreenCompanyCode, kTextCompanyCode, false, &answer) != 1) return kLeave;
    code = usable(answer);
  }
  for (auto& f : s.m.file_chain) {
    fill_company_placeholder(f->data_path, code);
    for (k_node& k : f->keys) fill_company_placeholder(k.key_file, code);
  }
  // Placeholders receive the whole code, but the company record's key and the options files' names
  // use only its first two characters.
  s.current_company_code = code.substr(0, 2);
  return 1;
}

int ask_view_number(design_state& s) {
  // The narrowest run of "#" the number must fit.
  std::size_t narrowest = 0;
  // Keeps the id of the first file whose data path holds a number placeholder; 0 means that none
  // does.
  s.number_placeholder_file = 0;
  for (auto& f : s.m.file_chain) {
    auto run = [&](const std::string& name) {
      const std::size_t at = name.find('#');
      if (at == std::string::npos) return;
      std::size_t n = 0;
      while (at + n < name.size() && name[at + n] == '#') ++n;
      if (narrowest == 0 || n < narrowest) narrowest = n;
    };
    if (f->data_path.find('#') != std::string::npos && s.number_placeholder_file == 0) {
      s.number_placeholder_file = f->file_id;
    }
    run(f->data_path);
    for (const k_node& k : f->keys) run(k.key_file);
  }
  auto fits = [&](const std::string& text, int* number) {
    const std::string t = trimmed(text);
    // With runs of ### and ## among the names, 12 is accepted and 123 is not, because one number
    // must fit every name. If no name holds a "#", narrowest stays 0 and nothing is accepted, so
    // this is to be called only for views that have one.
    if (t.empty() || t.size() > narrowest ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    *number = static_cast<int>(text_to_long(t.c_str(), static_cast<int>(t.size())));
    return true;
  };
  int number = 0;
  bool have = false;
  if (const std::string* nn = find_switch(s.p.arguments, "NN")) have = fits(nn->substr(3), &number);
  while (!have) {
    std::string answer;
    if (s.prompts.ask_text(kScreenViewNumber, kTextViewNumber, false, &answer) != 1) return kLeave;
    have = fits(answer, &number);
  }
  for (auto& f : s.m.file_chain) {
    // The results need no check here: fits() has already limited the digits to the narrowest run.
    fill_number_placeholder(f->data_path, number);
    for (k_node& k : f->keys) fill_number_placeholder(k.key_file, number);
  }
  return 1;
}

int read_supported_companies(design_state& s, std::string_view module, std::string_view company,
                             std::string* path) {
  dos_file_layer& dos = *s.p.dos;
  const int h = file_open(dos, kSupportedCompanies, kOpenRead);
  if (h <= 0) return 0;
  // The result is 2 until a record of the module turns up, then 0 until one also names the
  // company, and 1 when both match. A missing file gives 0 as well. Only 1 sets the path.
  int result = 2;
  char record[kSupportedRecordBytes];
  // A record is two characters of module, two of company and 30 of directory, 34 in all. A shorter
  // piece at the end of the file stops the loop and is not evaluated.
  while (file_read(dos, h, record, kSupportedRecordBytes) == kSupportedRecordBytes) {
    if (upper(std::string_view(record, 2)) != upper(module)) continue;
    result = 0;
    if (upper(std::string_view(record + 2, 2)) == upper(company)) {
      *path = trimmed(std::string_view(record + 4, 30));
      result = 1;
      break;
    }
  }
  file_close(dos, h);
  return result;
}

int select_company(design_state& s) {
  // 1. The view's company file.
  file_node* company = nullptr;
  // The first file whose bare name begins with COMP.D, in either case, is taken; rfind from
  // position 0 tests the beginning only.
  for (auto& f : s.m.file_chain) {
    if (upper(bare_name(f->data_path)).rfind(kCompanyFilePrefix, 0) == 0) {
      company = f.get();
      break;
    }
  }
  s.options_module_code.clear();
  // Without a company record there are no paths to bind by, and a view of the company file alone
  // has no other file to bind. Names stay as they are in both cases.
  if (company == nullptr || s.m.file_chain.size() == 1) return 1;

  // 2. The company record of exactly the code: another company's record
  // would bind the view to that company's data.
  isam_files files;
  const bool multi = s.multi_user_installation;
  std::string record;
  // A single-user installation keeps its record under the fixed key CO; a multi-user one uses the
  // company code, so the code must have been asked for by then.
  const std::string key = multi ? s.current_company_code : std::string("CO");
  const std::string company_keys =
      company->keys.empty() ? key_name_for(company->data_path) : company->keys.front().key_file;
  if (key.empty() ||
      !read_keyed_record(s, files, company->data_path, company_keys, key, true, &record)) {
    s.prompts.tell(kScreenNoCompany);
    return kLeave;
  }
  // The fixed length lets the positions be read without further checks, even from a short record:
  // the last one needed is the end of the ninth path, 129 + 9 * 30 = 399.
  record.resize(750, ' ');
  const int status_at = multi ? kMultiStatusAt : kSingleStatusAt;
  const int path_at = multi ? kMultiPathAt : kSinglePathAt;

  // 3. Every other file, in chain order.
  module_binding modules[kModuleCount];
  for (auto& fp : s.m.file_chain) {
    file_node& f = *fp;
    if (&f == company) continue;
    // The first two characters of the bare file name decide the module, so a name that already has
    // a directory is still recognised.
    const std::string code = upper(bare_name(f.data_path).substr(0, 2));
    int index = -1;
    for (int i = 0; i < kModuleCount; ++i) {
      if (code == kModuleCodes[i]) index = i;
    }
    std::string directory;
    int generation = 0;
    if (index >= 0) {
      // A missing status, padded with a blank, counts as not installed just like any letter other
      // than Y.
      if (record[static_cast<std::size_t>(status_at + index)] != 'Y') {
        s.prompts.tell(kScreenModuleNotInstalled);
        return kLeave;
      }
      module_binding& mod = modules[index];
      if (!mod.checked) {
        // Each module of the view on its own: its options record, its
        // password and its generation.
        mod.directory = trimmed(std::string_view(record).substr(
            static_cast<std::size_t>(path_at + kPathWidth * index), kPathWidth));
        // Index 3 is SI, whose options are read from a file named after AR, though still in SI's
        // own directory. For company 01 the name ends in ARCOMP.D01.
        const std::string options_code = index == 3 ? "AR" : kModuleCodes[index];
        const std::string options =
            mod.directory + options_code + "COMP.D" + s.current_company_code;
        const std::string option_keys =
            mod.directory + options_code + "COMP.K" + s.current_company_code;
        std::string options_record;
        // The search for two blanks at or after finds the first record of the options file,
        // whatever its key is.
        if (!read_keyed_record(s, files, options, option_keys, "  ", false, &options_record)) {
          s.prompts.tell(kScreenNoCompany);
          return kLeave;
        }
        // Twenty-four characters cover the two passwords at 2 and 10 and the generation code at
        // 22, so a short record cannot put substr or the number out of range.
        options_record.resize(24, ' ');
        if (s.options_module_code.empty()) s.options_module_code = options_code;
        if (check_module_password(s, options_record) != 1) return kLeave;
        mod.generation = text_to_int(options_record.c_str() + 22, 2);
        mod.checked = true;
      }
      directory = mod.directory;
      generation = mod.generation;
    } else {
      // A module outside the company record: its own directory from
      // SUPPCOMP.DAT, never another module's.
      if (read_supported_companies(s, code, s.current_company_code, &directory) != 1) {
        s.prompts.tell(kScreenModuleNotInstalled);
        return kLeave;
      }
    }
    // Reached only when the module was accepted. A refusal further along the chain returns kLeave
    // with the earlier files already renamed, so the view has to be loaded again before another
    // attempt.
    bind_file(f, directory, generation);
  }
  return 1;
}

int open_statement_file_switch(design_state& s) {
  for (std::size_t i = 1; i < s.p.arguments.size(); ++i) {
    std::string& a = s.p.arguments[i];
    if (!is_switch(a) || a.size() < 2 || char_to_upper(a[1]) != 'P') continue;
    const int h = file_open(*s.p.dos, a.substr(2), kOpenRead);
    if (h <= 0) return 0;
    s.statement_input_handle = h;
    s.p.statement_file_open = h;
    // The switch letter is overwritten so that the next call passes over this argument and opens
    // the file of the next /P switch. A file that cannot be opened returns 0 and leaves its switch
    // unmarked.
    a[1] = '/';
    return 1;
  }
  return 0;
}

int choose_view(design_state& s) {
  const bool unattended = s.p.batch_flag || s.p.selection_mode;
  for (;;) {
    if (!unattended) {
      const int v = pick_view(s);
      // kLeave is itself negative, so it must be tested before the general case, in which the list
      // is simply shown again.
      if (v == kLeave) return kLeave;
      if (v < 0) continue;
      s.current_view_number = v;
    }
    const int r = load_dictionary_view(s, s.current_view_number);
    if (r == 1) return 1;
    // Without a user the view number would be the same on the next round, so a failed load ends
    // the run here, whereas a user gets the list again.
    if (unattended) return kLeave;
  }
}

int program_init(design_state& s, screen_library& lib) {
  rw_program& p = s.p;
  // 1.
  console_start("QRYX");
  // Comes before the searches for a view or a stored query, since both need the name as one piece.
  join_name_arguments(s);
  configured_number_format() = NumberFormat{'$', ',', '.'};
  s.statement_source_mode = 1;
  s.show_first_screens = true;
  s.m.read_limit = s.m.selected_limit = s.m.report_limit = kNoLimit;
  text_to_amount("999999999999999999", 18, s.largest_amount);
  s.smallest_amount = make_amount(true, amount_magnitude(s.largest_amount));
  set_multi_user(p);
  // 2.
  lib.help_frame_screen = 28;
  lib.next_page_screen = 291;
  lib.previous_page_screen = 290;
  const int opened = screen_library_open(lib, *p.dos, "qxtran.dat", "qxtran.idx");
  // Two internal error numbers tell the library's files apart by whether the offsets had been
  // loaded when the opening failed.
  if (opened == -4) internal_error(p, lib.offsets.empty() ? 901 : 902, -4);
  if (opened != 1) internal_error(p, 901, opened);
  // 3.
  open_dictionary(s);
  // 4.
  if (find_selection_view(s) == 1) {
    p.selection_mode = true;
    p.batch_flag = false;
  } else {
    // A batch query is looked for only when no selection view was found; otherwise the view's
    // name, which is also in stored_query_name, could start a stored query of the same name.
    p.batch_flag = find_batch_query(s) == 1;
  }
  // Set before the terminal id and the configuration are read, so that file access from there on
  // knows whether a user is present.
  p.dos->batch_run = p.batch_flag;
  const bool unattended = p.batch_flag || p.selection_mode;
  // 5.
  if (!unattended) clear_screen();
  // 6.
  if (isam_init(3, 30, 4) != 0) internal_error(p, kPlaceStartup, -4);
  // 7.
  s.report_width = s.screen_column_limit = 80;
  s.screen_page_length = 23;
  // 8.
  if (read_terminal_id(s) != 1) return kLeave;
  // 9.
  read_configuration(s);
  console_settings().display_type = s.config.display_type;
  // 10.
  if (!unattended) {
    // The title is put up without waiting, so the user sees it while keywords and work files are
    // prepared; the last step shows it again and takes the key.
    show_screen(lib, kScreenTitle);
    set_cursor(23, 79);
  }
  // 11.
  char today[7];
  today_mmddyy(today);
  set_run_date(s, today);
  // 12.
  load_keywords(p, s.keywords);
  open_text_file(p);
  // 13.
  p.fields_work_name = "qxflds.1";
  // The name is handed over as a variable and not as a constant, because a unique file may need a
  // different one from the suggestion.
  p.fields_work_handle = create_unique_file(*p.dos, p.fields_work_name);
  p.hold_work_name = "qxhold.1";
  p.hold_work_handle = create_unique_file(*p.dos, p.hold_work_name);
  if (p.fields_work_handle <= 0 || p.hold_work_handle <= 0) internal_error(p, kPlaceStartup, -5);
  p.edit_work_name = "qxedit.1";
  // 14.
  if (unattended) return 1;
  return s.prompts.title(kScreenTitle, kHelpTitle) == kKeyEscape ? kLeave : 1;
}

namespace {

class screen_prompts : public design_prompts {
 public:
  screen_prompts(rw_program& p, screen_library& lib) : p_(p), lib_(lib) {}

  int ask_text(int screen, int text_line, bool hidden, std::string* answer) override {
    clear_window(10, 0, 15, 79);
    if (text_line >= 0) {
      char line[kTextLineLength + 1];
      get_text_file_line(p_, text_line, line);
      const std::string t = line;
      // The text line may begin with its own screen position, two digits each for row and column,
      // counted from 1: "1217Company" writes "Company" at row 11, column 16 of the console, which
      // counts from 0. A line without such digits is written whole at the default place.
      const int row = t.size() >= 4 ? text_to_int(t.c_str(), 2) : 0;
      const int col = t.size() >= 4 ? text_to_int(t.c_str() + 2, 2) : 0;
      if (row == 0 && col == 0) {
        write_text_at(11, 16, 7, t);
      } else {
        write_text_at(row - 1, col - 1, 7, t.substr(4));
      }
    }
    const int r = screen_text_entry(lib_, screen, false, hidden ? kEditHidden : 0);
    if (r == kScreenEscape) return kLeave;
    *answer = lib_.entry_text;
    return 1;
  }

  void tell(int screen) override {
    show_screen(lib_, screen);
    // A batch run shows the screen but waits for no key, since nobody would press one.
    if (!p_.batch_flag) get_key();
  }

  void file_error(std::string_view name, int code) override { show_file_error(p_, name, code); }

  int pick(const pick_request& request, choice_list& list) override {
    if (request.screen == kScreenViewPick) clear_screen();
    show_screen(lib_, request.screen);
    fill_window(10, 0, 15, 79, 23);
    draw_box(10, 0, 15, 79, 1, 31);
    pick_window window;
    if (request.columns == 3) {
      arrange_choices_three_columns(list, window);
    } else {
      arrange_choices_two_columns(list, window);
    }
    const int r = pick_choices(lib_, list, window, request.help_page,
                               request.multiple ? kPickMultiple : kPickBrowse);
    // The frame is drawn again in its other style once the choice is over, whether the user picked
    // something or left.
    draw_box(10, 0, 15, 79, 0, 23);
    return r == kPickEscape ? kLeave : 1;
  }

  int title(int title_screen, int help_page) override {
    for (;;) {
      show_screen(lib_, title_screen);
      set_cursor(23, 79);
      const int key = get_key();
      // F1 shows the help pages and then the title once more; any other key is returned, and
      // program_init takes Escape as leaving.
      if (key != console::rw_key::kF1) return key;
      show_help_pages(lib_, help_page);
    }
  }

 private:
  rw_program& p_;
  screen_library& lib_;
};

}  // namespace

std::unique_ptr<design_prompts> make_screen_prompts(rw_program& p, screen_library& lib) {
  return std::make_unique<screen_prompts>(p, lib);
}
