// Prints the IBus component file of the bundle's input-method service: the
// daemon reads it from a folder of IBUS_COMPONENT_PATH (or the system's
// component folder) and starts PROGRAM, the bundle's own program unless
// named (the package names the program where it installs it), when an
// application selects TolvType.
//   tolv_ibus_component [PROGRAM] > "$folder/TolvType.xml"
#include <cstdio>
#include <filesystem>

#include "Platform/Bundle/bundle.h"
#include "Platform/Bundle/tool_bundle.h"
#include "Platform/InputMethod/ibus/ibus_host.h"
#include "TolvType/Controller/input_service.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] != '/')) {
    std::fprintf(stderr, "usage: tolv_ibus_component [ABSOLUTE_PROGRAM_PATH]\n");
    return 2;
  }
  if (!tolv::platform::installToolBundle("tolv_ibus_component")) return 1;
  const auto bundle = tolv::platform::Bundle::main();
  const auto program = argc == 2 ? std::filesystem::path(argv[1]) : bundle->executable();
  std::printf("%s", tolv::app::inputSourceComponent(*bundle, program).xml().c_str());
  return 0;
}
