// hta-demo: writes the demo companies into an installation.
//
//   hta-demo SETTINGS-FILE
//
// reads the launcher's settings file (doc/settings.md) and writes the demo
// files into its system and data directories (demo_company.h). The launcher
// does the same with --make-demo-if-absent.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos/safe_files.h"
#include "platform/dos/settings_text.h"
#include "runtime/installation.h"
#include "tools/demo/demo_company.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hta-demo SETTINGS-FILE\n");
    return 1;
  }
  const std::string path = std::filesystem::absolute(argv[1]).lexically_normal().string();
  std::string text;
  std::string why;
  if (!dos::ReadWholeFile(path, &text, &why)) {
    std::fprintf(stderr, "hta-demo: %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  const runtime::InstallationResult inst =
      runtime::ParseInstallation(text, std::filesystem::path(path).parent_path().string());
  if (!inst.ok) {
    std::fprintf(stderr, "hta-demo: %s: %s\n", path.c_str(), inst.error.c_str());
    return 1;
  }
  runtime::ApplyCreationPolicy(inst.installation, "");
  const dos::SafeResult made = dos::MakeDirectories(inst.installation.path_map.settings.system_dir);
  if (!made.ok()) {
    std::fprintf(stderr, "hta-demo: %s\n", made.message.c_str());
    return 2;
  }
  if (!demo::BuildDemo(inst.installation, &why)) {
    std::fprintf(stderr, "hta-demo: %s\n", why.c_str());
    return 2;
  }
  return 0;
}
