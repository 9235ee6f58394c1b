#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace imetool {

// One subcommand of imetool: `run` gets the arguments after the subcommand's
// name and returns the process exit code.
struct Command {
  std::string name;
  std::string usage;  // one line, shown by `imetool help`
  std::function<int(const std::vector<std::string>& args)> run;
};

// Each subcommand registers itself from its own source file:
//   static const imetool::Registration kReg{{"name", "usage", run}};
struct Registration {
  explicit Registration(Command command);
};

const std::vector<Command>& commands();

// Prints "imetool: <message>" to standard error and returns exit code 1.
int fail(std::string_view message);

}  // namespace imetool
