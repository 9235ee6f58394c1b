#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QUuid>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_composition.h"
#include "TolvCore/Engine/chinese_model_identity.h"
#include "TolvCore/Engine/chinese_prediction_metadata.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/chinese_syllable.h"
#include "TolvCore/Engine/native_choice_page.h"

namespace tolv::core {

// One answer of a Chinese query: every row from the first up to the count
// asked for. An analysis page carries the syllables and the composition of
// the keys and points its rows into the engine's native page; a prediction
// page carries one metadata record per row instead. Built on the query
// queue, read on the main thread.
struct ChineseQueryPage {
  // The engine's page the rows point into; analysis pages only. Set by the
  // producer before the page leaves it.
  std::optional<NativeChoicePage> nativePage;
  // Which Chinese input assets the engine had attached; analysis pages only.
  std::optional<QUuid> inputGeneration;
  std::vector<Candidate> candidates;
  std::vector<ChineseSyllable> syllables;
  std::vector<ChinesePredictionMetadata> metadata;
  std::optional<ChineseComposition> composition;
  bool hasMore = false;  // the engine holds rows beyond these
  ChineseModelIdentity model;

  ChineseQueryPage(std::vector<Candidate> candidates, std::vector<ChineseSyllable> syllables,
                   std::vector<ChinesePredictionMetadata> metadata, std::optional<ChineseComposition> composition,
                   bool hasMore, ChineseModelIdentity model);

  // Whether the page is a well-formed answer to a demand of `desiredCount`
  // rows: at most that many, exactly that many unless it is the last page, no
  // word twice; a prediction row must be a short tokenised word with a score
  // in [0, 1] and valid certified numbers, an analysis page must segment its
  // own keys. invalidNativeResult at the first fault.
  Result<void, ChineseQueryFailure> validate(std::int64_t desiredCount, bool prediction, bool traditional) const;
};

}  // namespace tolv::core
