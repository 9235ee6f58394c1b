#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tolv::app {

// One mode the program's command line can ask for.
struct ProgramMode {
  std::string_view option;     // the whole argument that selects it
  std::string_view arguments;  // what may follow the option, as the usage shows it
  std::string_view summary;    // its line in the usage
};

// The modes of the program, in the order that decides when several options
// are given together: the one-shot modes, then the settings window. With
// none of them the program is the input-method service.
std::span<const ProgramMode> programModes();

// The mode the arguments (the program path left out) ask for: the first mode
// in the order above whose option is one of them, matched as a whole
// argument anywhere in the list; null when none is.
const ProgramMode* requestedMode(std::span<const std::string> arguments);

// Whether the arguments ask for the usage ("--help" or "-h" anywhere), which
// then comes before any mode.
bool asksForHelp(std::span<const std::string> arguments);

// The usage: how the program is started, how to ask for this text, and every
// mode on a line of its own.
std::string programUsage();

}  // namespace tolv::app
