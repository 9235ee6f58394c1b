// Fuzz target of the candidate fixture reader. Besides not crashing, no
// accepted input can name a file outside the output folder, and the
// fixtures it accepts, written out again, read back as the very same list.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "TolvType/RenderModes/panel_fixture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolv::app::PanelRenderer::decodeFixtures;
  const auto fixtures = decodeFixtures(tolv::fuzz::text_of(data, size));
  if (!fixtures) {
    FUZZ_REQUIRE(!fixtures.error().empty());
    return 0;
  }
  nlohmann::json written = nlohmann::json::array();
  for (const auto& fixture : *fixtures) {
    FUZZ_REQUIRE(fixture.input.find('/') == std::string::npos);
    FUZZ_REQUIRE(fixture.input.find('\0') == std::string::npos);
    nlohmann::json words = nlohmann::json::array();
    for (const auto& word : fixture.candidates)
      words.push_back({{"word", word.word}, {"consumed", word.consumed}});
    written.push_back({{"input", fixture.input}, {"candidates", words}});
  }
  const auto again = decodeFixtures(written.dump());
  FUZZ_REQUIRE(again.ok());
  FUZZ_REQUIRE(*again == *fixtures);
  return 0;
}
