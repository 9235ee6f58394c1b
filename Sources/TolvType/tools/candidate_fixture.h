#pragma once

#include <string>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/candidate.h"

namespace tolv::app::fixture {

// A candidate as the engine or another source hands it to the panel.
core::Candidate candidate(std::string word, core::CandidateOrigin origin = core::CandidateOrigin::engine());

// Candidate lists for developer renderings and tests, long enough to fill
// several pages of a bar: Chinese words with an emoji, a phrase, an English
// word and one long candidate; traditional Mongolian words with one long
// phrase; Uyghur words.
std::vector<core::Candidate> chineseList();
std::vector<core::Candidate> mongolianList();
std::vector<core::Candidate> uyghurList();

// The list of `language` among the three (Chinese for the others).
std::vector<core::Candidate> listFor(core::Language language);

}  // namespace tolv::app::fixture
