// Prints the IBus component file of the bundle's input-method service: the
// daemon reads it from a folder of IBUS_COMPONENT_PATH and starts the
// bundle's program when an application selects TolvType.
//   tolv_ibus_component > "$folder/TolvType.xml"
#include <cstdio>

#include "Platform/InputMethod/ibus_host.h"
#include "Platform/bundle.h"
#include "Platform/tool_bundle.h"
#include "TolvType/Controller/input_service.h"

int main(int argc, char** /*argv*/) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: tolv_ibus_component\n");
    return 2;
  }
  if (!tolv::platform::installToolBundle("tolv_ibus_component")) return 1;
  const auto bundle = tolv::platform::Bundle::main();
  const auto program = bundle->contents() / "MacOS" / "TolvType";
  std::printf("%s", tolv::app::inputSourceComponent(*bundle, program).xml().c_str());
  return 0;
}
