#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"

// The probe suite: queries with the exact answers the installed engines must
// give, kept as JSON Lines beside the sources (see probe_suite.md).
namespace tolv::core::ProbeGate {

struct Probe {
  std::string lang;  // language code
  std::string op;    // operation name
  std::string arg;
  std::vector<std::string> top;  // the expected results, in order

  bool operator==(const Probe&) const = default;
};

struct LoadError {
  enum class Case { unreadable, badLine, invalidSuite };
  Case kind;
  std::string message;

  std::string description() const;
  bool operator==(const LoadError&) const = default;
};

// The probes of a suite file, in file order; blank lines are skipped and
// any other line that is not one probe fails the whole file.
Result<std::vector<Probe>, LoadError> load(const std::filesystem::path& file);
// The same for the suite's text.
Result<std::vector<Probe>, LoadError> parse(std::string_view text);

// `texts` as ["a", "b"], in the given order.
std::string quotedList(std::span<const std::string> texts);

}  // namespace tolv::core::ProbeGate
