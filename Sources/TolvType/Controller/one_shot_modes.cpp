#include "TolvType/Controller/one_shot_modes.h"

#include <iostream>

#include "Platform/bundle.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvType/Controller/engine_tools.h"

namespace tolv::app {

std::string versionLine() {
  const auto bundle = platform::Bundle::main();
  return "TolvType " + core::UpdateChecker::localVersionName(*bundle) + "(构建 " +
         std::to_string(core::UpdateChecker::localVersionCode(*bundle)) + ") / 引擎 " +
         core::EngineHandle::engineVersion() + " / Sparkle 已编译";
}

std::optional<int> runOneShotMode(std::string_view option, std::span<const std::string> remaining) {
  const auto status = [](bool succeeded) { return succeeded ? 0 : 1; };
  if (option == "--query") return status(InputSourceInstaller::runQuery(remaining, std::cout));
  if (option == "--install-packs") return status(InputSourceInstaller::runInstallPacks(std::cout));
  if (option == "--probe-verify") return status(InputSourceInstaller::runProbeVerify(remaining, std::cout));
  if (option == "--version") {
    std::cout << versionLine() << '\n';
    return 0;
  }
  if (option == "--core-identity") {
    std::cout << core::EngineHandle::engineBuildIdentity() << '\n';
    return 0;
  }
  return std::nullopt;
}

}  // namespace tolv::app
