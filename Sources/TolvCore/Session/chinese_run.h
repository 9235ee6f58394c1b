#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QUuid>

#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_candidate_page_state.h"
#include "TolvCore/Session/chinese_composition_state.h"

namespace tolv::core {

class CandidateEngine;

// One Chinese query of one state of the composition: it fetches pages from
// the engine as far as the list needs them and is thrown away the moment the
// keys, the editor, the settings, the input assets or the model it was
// started for change. The work of its jobs reads only the fields that never
// change after the run was made (engine, prefix, context, layout, fuzzy,
// traditional); the rest is the main thread's.
struct ChineseRun {
  const QUuid id = QUuid::createUuid();
  const std::uint64_t revision;  // the session's candidate revision at the start
  const std::string prefix;      // the keys queried
  const std::vector<std::string> context;
  const std::shared_ptr<CandidateEngine> engine;
  const std::int64_t layout;
  const std::uint32_t fuzzy;
  const bool traditional;
  const ChineseInputIdentity input;
  // The session's own rows in front of the engine's: quick date and time,
  // then phrases.
  const std::vector<Candidate> fixedHead;
  const std::map<std::string, std::string> phraseIDs;  // phrase text to phrase id, for the head
  // Returns once the session's last learning is in the model the run reads.
  const std::function<void()> awaitLearning;

  std::int64_t target = 9;               // how many candidates the list should publish
  std::optional<QUuid> inputGeneration;  // the Chinese input assets the run is bound to
  std::optional<ChineseCandidatePageState> state{};
  bool failed = false;                     // fetches nothing more
  std::optional<int> pendingSelection{};   // a list position to highlight once published
  std::optional<int> pendingPageAnchor{};  // a page position to show once it can be
};

}  // namespace tolv::core
