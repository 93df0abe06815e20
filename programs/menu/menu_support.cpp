/*
 * Brackets a program's life around one share block: StartProgram loads the session's installation
 * before it sets the help files and opens the screen, ShowMessage fills the block's message fields
 * for the box, and EndOfProgram closes files and console before it exits.
 */
#include "programs/menu/menu_support.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console/console.h"
#include "runtime/chaining.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"

namespace menu {

void StartProgram(runtime::RunTimeShareBlock& rt, std::string_view help_name, std::string_view error_name) {
  runtime::FillKeyCodeTable(rt);
  rt.session = runtime::SessionFromEnvironment();
  std::string problem;
  if (!runtime::LoadSessionInstallation(rt, &problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(2);
  }
  runtime::SetHelpFiles(rt, help_name, error_name);
  // The hooks bracket an exec: the terminal is given up before it, and the screen is set up again
  // when the exec fails and this program carries on.
  rt.chain_hooks.before_exec = [] { console::shutdown(console::Leave::kClearScreen); };
  rt.chain_hooks.after_failed_exec = [&rt] { runtime::ScreenInit(rt); };
  runtime::CommonStrings(rt);
  runtime::ScreenInit(rt);
}

void ShowMessage(runtime::RunTimeShareBlock& rt, std::string_view text) {
  rt.MessageCode.clear();
  rt.MessageText = std::string(text);
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

void EndOfProgram(runtime::RunTimeShareBlock& rt, int status) {
  runtime::CloseFiles(rt);
  console::shutdown(status == 0 ? console::Leave::kClearScreen : console::Leave::kKeepScreen);
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace menu
