// The interface between console.cpp and its two back ends. Internal to the
// console: programs use console.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/key_decoder.h"
#include "platform/console/screen.h"

namespace console::internal {

// One back end. The screen passed in is the console's buffer, which lives
// for the whole process.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual void refresh(const Screen& s) = 0;
  virtual int read_key(const Screen& s) = 0;
  virtual bool key_ready(const Screen& s) = 0;
  virtual int peek_key(const Screen& s) = 0;  // kNoKey when none is waiting
  virtual void shutdown(const Screen& s, Leave leave) = 0;
  // Which control keys are the prefix keys (the terminal decodes them).
  virtual void set_prefix_keys(const PrefixKeys&) {}
};

// Each gives nullptr, with the reason in `error`, when it cannot start.
std::unique_ptr<Driver> start_terminal_driver(std::string_view program, const Screen& s,
                                              std::string& error);

// How refusals and notes about the terminal name the program: under hta's
// session (HTA_SESSION_DIR set) the user started hta, so they name hta.
std::string terminal_speaker(std::string_view program);

std::unique_ptr<Driver> start_headless_driver(std::string_view program, std::string& error);

}  // namespace console::internal
