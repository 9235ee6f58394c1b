// Installs a language pack file as the pack directory of its language in a
// packs folder, as the build lays out the bundle's packs, which every process
// then reads in place:
//   tolv_pack_install PACK_FILE CODE PACKS_FOLDER
// The pack is extracted, checked and test-opened like any install; the lock
// file the install takes is removed afterwards, so that the folder holds the
// pack directories alone.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "TolvCore/Base/language.h"
#include "TolvCore/LanguagePacks/pack_installer.h"
#include "TolvCore/LanguagePacks/pack_lock.h"

int main(int argc, char** argv) {
  namespace PackInstaller = tolv::core::PackInstaller;
  if (argc != 4) {
    std::fprintf(stderr, "usage: tolv_pack_install PACK_FILE CODE PACKS_FOLDER\n");
    return 2;
  }
  const auto language = tolv::core::languageFrom(argv[2]);
  if (!language) {
    std::fprintf(stderr, "tolv_pack_install: no language %s\n", argv[2]);
    return 2;
  }
  const std::filesystem::path root = argv[3];
  const auto installed = PackInstaller::install(argv[1], *language, root, /*force=*/true);
  std::error_code ignored;
  std::filesystem::remove(PackInstaller::packLockFile(*language, root), ignored);
  if (!installed) {
    std::fprintf(stderr, "tolv_pack_install: %s\n", PackInstaller::description(installed.error()).c_str());
    return 1;
  }
  return 0;
}
