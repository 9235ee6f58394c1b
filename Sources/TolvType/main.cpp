// The program TolvType. It lives in the bundle's "Contents/MacOS" folder, so
// it finds its resources beside it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include "Platform/Processes/thread_ends.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Controller/one_shot_modes.h"
#include "TolvType/Controller/program_options.h"
#include "TolvType/Controller/settings_application.h"

int main(int argc, char** argv) {
  // Comes first so that it is in place on every way out of main, the early return for help
  // included.
  tolv::platform::awaitThreadsEndedAtExit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (tolv::app::asksForHelp(arguments)) {
    std::fputs(tolv::app::programUsage().c_str(), stdout);
    return 0;
  }
  const auto* mode = tolv::app::requestedMode(arguments);
  // Only the first argument is named in the message. With no arguments at all this is skipped and
  // the input service runs.
  if (mode == nullptr && !arguments.empty()) {
    std::fprintf(stderr, "TolvType: 未知参数 %s\n\n%s", arguments.front().c_str(),
                 tolv::app::programUsage().c_str());
    return 2;
  }
  if (mode == nullptr) return tolv::app::runInputService(argc, argv);
  // Declared outside the switch so that the application object lives until main returns, through
  // the whole run of the mode. It stays null for a mode that needs none.
  std::unique_ptr<QCoreApplication> application;
  switch (tolv::app::applicationFor(mode->option)) {
    case tolv::app::ModeApplication::widgets:
      application = std::make_unique<QApplication>(argc, argv);
      break;
    case tolv::app::ModeApplication::core:
      application = std::make_unique<QCoreApplication>(argc, argv);
      break;
    case tolv::app::ModeApplication::none:
      break;
  }
  if (tolv::app::isHelperMode(mode->option)) tolv::app::markHelperProcess();
  if (mode->option == "--settings") return tolv::app::runSettingsApplication();
  // The mode's option must be among the arguments, since the next line steps past it. What follows
  // it goes to the mode and what precedes it is dropped.
  const auto option = std::ranges::find(arguments, mode->option);
  const std::vector<std::string> remaining(option + 1, arguments.end());
  return tolv::app::runOneShotMode(mode->option, remaining);
}
