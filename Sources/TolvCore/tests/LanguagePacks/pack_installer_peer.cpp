// Another installer process over the same packs folder:
//   pack_installer_peer PACK LANG ROOT
// prints "ready", then installs PACK as LANG's pack under ROOT and prints
// "installed" or "current"; a failure goes to standard error with status 1.
#include <cstdio>

#include "TolvCore/LanguagePacks/pack_installer.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const auto language = tolv::core::languageFrom(argv[2]);
  if (!language) return 2;
  std::puts("ready");
  std::fflush(stdout);
  const auto installed = tolv::core::PackInstaller::install(argv[1], *language, argv[3], /*force=*/false);
  if (!installed) {
    std::fprintf(stderr, "%s\n", tolv::core::PackInstaller::description(installed.error()).c_str());
    return 1;
  }
  std::puts(installed->has_value() ? "installed" : "current");
  return 0;
}
