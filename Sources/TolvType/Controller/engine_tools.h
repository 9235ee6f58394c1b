#pragma once

#include <ostream>
#include <span>
#include <string>

// The command-line modes that exercise the engine without the input-method
// service. Each prints its report on `out` and answers whether it succeeded
// (the program's exit status 0, else 1).
namespace tolv::app::InputSourceInstaller {

// "--query <language> [prefix]": one engine query of 9 candidates, with
// scores, code points and timings; installs the bundle's pack first.
bool runQuery(std::span<const std::string> args, std::ostream& out);

// "--install-packs": checks that every pack the bundle ships is whole where
// it is read in place.
bool runInstallPacks(std::ostream& out);

// "--probe-verify [file]": the probe suite against the installed engines.
bool runProbeVerify(std::span<const std::string> args, std::ostream& out);

}  // namespace tolv::app::InputSourceInstaller
