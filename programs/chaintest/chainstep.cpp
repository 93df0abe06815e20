// chainstep: one link of a chain of programs sharing the console's key
// script. A test program, not shipped to users.
//
//   chainstep [--out=FILE] [--pid-file=FILE] [--fail] [--poll] COUNT [NEXT ARGS...]
//
// Shows a small window, reads COUNT keys (COUNT < 0: until the console ends
// the process) and writes their codes, one line "chainstep: c1 c2 ...", to
// FILE (appended) or to stdout. Then it shuts the console down and exec's
// NEXT with ARGS, or ends with status 0. --fail ends with status 1 after
// the keys, without shutting the console down (an end in error);
// --pid-file writes the process id first, so that a test can signal it;
// --poll asks key_ready() (for up to 10 s) before each read.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace {

using namespace console::literals;

int usage() {
  std::fprintf(stderr,
               "usage: chainstep [--out=FILE] [--pid-file=FILE] [--fail] [--poll] COUNT [NEXT ARGS...]\n");
  return 2;
}

void draw(int count) {
  console::clear_screen();
  console::put_text(5, 10, "┌────────────────────────────────────┐"_cp437, console::kAttrHighlighted);
  console::put_text(6, 10, "│                                    │"_cp437, console::kAttrHighlighted);
  console::put_text(7, 10, "└────────────────────────────────────┘"_cp437, console::kAttrHighlighted);
  const std::string what =
      count < 0 ? "chainstep: reading keys" : "chainstep: reading " + std::to_string(count) + " keys";
  console::put_text(6, 12, what, console::kAttrNormal);
  console::set_cursor(6, 12 + static_cast<int>(what.size()) + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_path;
  std::string pid_path;
  bool fail = false;
  bool poll_first = false;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string_view a = argv[i];
    if (a.substr(0, 6) == "--out=") {
      out_path = std::string(a.substr(6));
    } else if (a.substr(0, 11) == "--pid-file=") {
      pid_path = std::string(a.substr(11));
    } else if (a == "--fail") {
      fail = true;
    } else if (a == "--poll") {
      poll_first = true;
    } else {
      return usage();
    }
  }
  if (i >= argc) return usage();
  const int count = std::atoi(argv[i++]);

  if (!pid_path.empty()) {
    FILE* f = std::fopen(pid_path.c_str(), "w");
    if (f == nullptr) return 2;
    std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
    std::fclose(f);
  }

  FILE* out = stdout;
  if (!out_path.empty()) {
    out = std::fopen(out_path.c_str(), "a");
    if (out == nullptr) return 2;
  }

  console::init("chainstep");
  draw(count);
  std::fputs("chainstep:", out);
  for (int n = 0; count < 0 || n < count; ++n) {
    for (int waited = 0; poll_first && waited < 1000 && !console::key_ready(); ++waited) usleep(10000);
    const int code = console::read_key();
    // Written key by key: a console that ends the process must not lose any.
    std::fprintf(out, " %d", code);
    std::fflush(out);
  }
  std::fputs("\n", out);
  std::fflush(out);
  if (fail) std::exit(1);

  console::shutdown();
  if (out != stdout) std::fclose(out);
  if (i < argc) {
    execv(argv[i], argv + i);
    std::fprintf(stderr, "chainstep: cannot start %s\n", argv[i]);
    return 2;
  }
  return 0;
}
