#include "command.h"

#include <algorithm>
#include <iostream>

namespace imetool {
namespace {

std::vector<Command>& registry() {
  static std::vector<Command> all;
  return all;
}

}  // namespace

Registration::Registration(Command command) {
  auto& all = registry();
  all.push_back(std::move(command));
  std::sort(all.begin(), all.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
}

const std::vector<Command>& commands() { return registry(); }

int fail(std::string_view message) {
  std::cerr << "imetool: " << message << '\n';
  return 1;
}

}  // namespace imetool
