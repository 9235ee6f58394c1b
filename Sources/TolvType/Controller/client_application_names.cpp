/*
 * Turns a program name into an application identifier through a cache. A program without a desktop
 * file is cached under its own name, so that search is not repeated either.
 */
#include "TolvType/Controller/client_application_names.h"

#include "Platform/Desktop/application_focus.h"

namespace tolv::app {

std::string ClientApplicationNames::identify(std::string_view program) {
  std::string name(program);
  if (name.empty()) {
    const auto focused = focus_.frontmost();
    if (!focused) return {};
    name = workspace_.programOf(*focused).value_or("");
    if (name.empty()) return {};
  }
  if (const auto found = known_.find(name); found != known_.end()) return found->second;
  auto identifier = workspace_.applicationStarting(name).value_or(name);
  known_.emplace(name, identifier);
  return identifier;
}

}  // namespace tolv::app
