#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"

namespace tolv::app::PanelRenderer {

// One candidate of a fixture: its text and how much of the input it takes.
struct Word {
  std::string word;
  std::int64_t consumed = 0;
  bool operator==(const Word&) const = default;
};

// One typed Chinese input and the engine's candidates for it. The input also
// names the fixture's pictures.
struct Fixture {
  std::string input;
  std::vector<Word> candidates;
  bool operator==(const Fixture&) const = default;
};

// The fixtures of a fixture file (described in panel_fixture.md), or why the
// text is none.
core::Result<std::vector<Fixture>, std::string> decodeFixtures(std::string_view json);

}  // namespace tolv::app::PanelRenderer
