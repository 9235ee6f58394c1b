// Prints every setting with its factory default and current value.
//   tolv_settings_smoke [--suite NAME]
// Without --suite it reads the program's own defaults.
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Bundle/tool_bundle.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Settings/settings_report.h"

int main(int argc, char** argv) {
  std::shared_ptr<tolv::platform::UserDefaults> defaults;
  if (argc == 3 && std::strcmp(argv[1], "--suite") == 0) {
    std::string error;
    defaults = tolv::platform::UserDefaults::suite(argv[2], &error);
    if (!defaults) {
      std::fprintf(stderr, "tolv_settings_smoke: %s\n", error.c_str());
      return 2;
    }
  } else if (argc == 1) {
    // The program's own settings file is named after its bundle.
    if (!tolv::platform::installToolBundle("tolv_settings_smoke")) return 1;
    defaults = tolv::platform::UserDefaults::standard();
  } else {
    std::fprintf(stderr, "usage: tolv_settings_smoke [--suite NAME]\n");
    return 2;
  }
  const tolv::core::ImeSettings settings(defaults, false);
  std::fputs(tolv::core::settingsReport(settings).c_str(), stdout);
  std::printf("defaults file: %s\n", defaults->file().c_str());
  return 0;
}
