#pragma once

#include <charconv>
#include <concepts>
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

// Reads an unsigned number, decimal or with a 0x prefix hexadecimal, that
// makes up the whole text and fits T.
template <std::unsigned_integral T>
bool parse_number(std::string_view text, T& value) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace imetool
