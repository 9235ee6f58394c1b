// Reads one expression a line and prints what the calculator makes of it in
// strict mode: "value <text>", "empty" or "error".
#include <iostream>
#include <string>

#include "TolvCore/Session/calculator.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto result = tolv::core::Calculator::eval(line, true);
    if (const auto* value = std::get_if<tolv::core::Calculator::Value>(&result)) {
      std::cout << "value " << value->text << '\n';
    } else if (std::holds_alternative<tolv::core::Calculator::Empty>(result)) {
      std::cout << "empty\n";
    } else {
      std::cout << "error\n";
    }
  }
  return 0;
}
