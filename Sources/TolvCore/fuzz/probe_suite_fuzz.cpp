// Fuzz target of the probe suite's JSON Lines reader. Every probe it takes
// must come back unchanged from a line written from it, and the suite written
// out again line by line must read back as the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "TolvCore/LanguagePacks/probe_suite.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core::ProbeGate;

std::string lineOf(const Probe& probe) {
  const nlohmann::json json{{"lang", probe.lang}, {"op", probe.op}, {"arg", probe.arg}, {"top", probe.top}};
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

void check(std::string_view bytes) {
  const auto probes = parse(bytes);
  if (!probes) {
    FUZZ_REQUIRE(probes.error().kind == LoadError::Case::badLine && !probes.error().message.empty());
    return;
  }
  std::string written;
  for (const Probe& probe : *probes) {
    const auto one = parse(lineOf(probe));
    FUZZ_REQUIRE(one && one->size() == 1 && one->front() == probe);
    written += lineOf(probe) + "\n";
  }
  const auto again = parse(written);
  FUZZ_REQUIRE(again && *again == *probes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(tolv::fuzz::text_of(data, size));
  return 0;
}
