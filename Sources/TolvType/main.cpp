// The program TolvType. It lives in the bundle's "Contents/MacOS" folder, so
// it finds its resources beside it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include "TolvType/Controller/input_service.h"
#include "TolvType/Controller/one_shot_modes.h"
#include "TolvType/Controller/program_options.h"
#include "TolvType/Controller/settings_application.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto* mode = tolv::app::requestedMode(arguments);
  if (mode == nullptr && !arguments.empty()) {
    std::fprintf(stderr, "TolvType: 未知参数 %s\n\n%s", arguments.front().c_str(),
                 tolv::app::programUsage().c_str());
    return 2;
  }
  if (mode == nullptr) return tolv::app::runInputService(argc, argv);
  // The installer's modes wait on a main loop and keep a port open; the
  // settings application shows widgets.
  std::unique_ptr<QCoreApplication> application;
  if (tolv::app::isHelperProcess(arguments)) {
    application = mode->option == "--settings" ? std::make_unique<QApplication>(argc, argv)
                                               : std::make_unique<QCoreApplication>(argc, argv);
    tolv::app::markHelperProcess();
  } else if (tolv::app::drawsWindows(mode->option)) {
    application = std::make_unique<QApplication>(argc, argv);
  }
  if (mode->option == "--settings") return tolv::app::runSettingsApplication();
  const auto option = std::ranges::find(arguments, mode->option);
  const std::vector<std::string> remaining(option + 1, arguments.end());
  return tolv::app::runOneShotMode(mode->option, remaining);
}
