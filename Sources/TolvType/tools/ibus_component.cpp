// Prints the IBus component file of the bundle's input-method service: the
// daemon reads it from a folder of IBUS_COMPONENT_PATH (or the system's
// component folder) and starts PROGRAM, the bundle's own program unless
// named (the package names the program where it installs it), when an
// application selects TolvType. With SETUP_FOLDER it also writes there the
// desktop file of every engine's setup command ("ibus-setup-ENGINE.desktop"),
// where the desktop's settings find an input source's Preferences.
//   tolv_ibus_component [PROGRAM [SETUP_FOLDER]] > "$folder/TolvType.xml"
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Platform/Bundle/bundle.h"
#include "Platform/Bundle/tool_bundle.h"
#include "Platform/Files/file_writing.h"
#include "Platform/InputMethod/ibus/ibus_host.h"
#include "Platform/InputMethod/ibus/ibus_input_sources.h"
#include "TolvType/Controller/input_service.h"

int main(int argc, char** argv) {
  if (argc > 3 || (argc >= 2 && argv[1][0] != '/')) {
    std::fprintf(stderr, "usage: tolv_ibus_component [ABSOLUTE_PROGRAM_PATH [SETUP_FOLDER]]\n");
    return 2;
  }
  if (!tolv::platform::installToolBundle("tolv_ibus_component")) return 1;
  const auto bundle = tolv::platform::Bundle::main();
  const auto program = argc >= 2 ? std::filesystem::path(argv[1]) : bundle->executable();
  const auto component = tolv::app::inputSourceComponent(*bundle, program);
  if (argc == 3) {
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& engine : component.engines) {
      const auto file = folder / ("ibus-setup-" + engine.name + ".desktop");
      if (!error) {
        tolv::platform::writeFileAtomically(
            file, tolv::platform::ibusSetupEntry(engine.longName, engine.setup, engine.icon), &error);
      }
      if (error) {
        std::fprintf(stderr, "tolv_ibus_component: %s: %s\n", file.c_str(), error.message().c_str());
        return 1;
      }
    }
  }
  std::printf("%s", component.xml().c_str());
  return 0;
}
