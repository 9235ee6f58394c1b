#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.h"
#include "chinese/zh_composition/zh_composition.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "learning/choice_event/choice_event_error.h"
#include "learning/choice_event/engine_stamp.h"
#include "learning/choice_event/native_page.h"
#include "learning/choice_event/published_row.h"
#include "learning/choice_receipt/choice_query.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::choice_event {

// A realtime analysis as a page is captured from it: the parallel lists of
// candidates, their sources and their receipts, the syllable row, and
// whether more candidates exist than were delivered.
struct PageAnalysis {
  zh_composition::ZhComposition composition;
  std::vector<zh_lattice::ZhCand> candidates;
  std::vector<zh_lattice::ZhRowSource> sources;
  std::vector<std::optional<choice_receipt::NativeChoicePath>> paths;
  std::vector<zh_lattice::ZhSyllableItem> syllables;
  bool has_more = false;
};

// A shared handle to a captured page.
class NativePageRef {
 public:
  // Freezes an analysis of `query` under the owner's stamp after checking
  // every row (InvalidPage) and syllable (InvalidSyllable); builds nothing
  // on a failure.
  static Result<NativePageRef, ChoiceEventError> capture(EngineStamp stamp,
                                                         const choice_receipt::ChoiceQuery& query,
                                                         PageAnalysis analysis);

  const NativePage& page() const { return *page_; }
  const std::shared_ptr<const NativePage>& shared() const { return page_; }

  // Row i as a published row: a native row refers to this page, a raw or
  // overlay row is copied. InvalidRow past the last row.
  Result<PublishedRow, ChoiceEventError> published_row(std::size_t index) const;
  // InvalidRow past the last row.
  Result<NativeActionRef, ChoiceEventError> action(std::size_t index) const;
  // InvalidSyllable past the last syllable.
  Result<NativeSyllableRef, ChoiceEventError> syllable(std::size_t index) const;

 private:
  explicit NativePageRef(std::shared_ptr<const NativePage> page) : page_(std::move(page)) {}

  std::shared_ptr<const NativePage> page_;
};

}  // namespace ime::choice_event
