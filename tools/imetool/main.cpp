// imetool: developer tool of the conversion engine. Each subcommand lives in
// its own *_command.cpp file.

#include <iostream>
#include <string>
#include <vector>

#include "command.h"

namespace {

void print_usage(std::ostream& out) {
  out << "usage: imetool COMMAND [ARGS...]\n\ncommands:\n";
  for (const auto& command : imetool::commands()) out << "  " << command.usage << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    print_usage(std::cerr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    print_usage(std::cout);
    return 0;
  }
  for (const auto& command : imetool::commands()) {
    if (command.name == name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::cerr << "imetool: unknown command '" << name << "'\n";
  print_usage(std::cerr);
  return 2;
}
