#pragma once

// What an owner hands out and later takes back: frozen queries and their
// pages, traces of compositions and token choices. Each remembers its owner
// by its token object, and the authority and generation it was made under.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/engine/engine.h"
#include "learning/choice_event/choice_trace.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_event/published_row.h"
#include "learning/choice_receipt/choice_query.h"
#include "owner/engine_owner/owner_error.h"
#include "owner/engine_owner/owner_token.h"
#include "owner/engine_owner/owner_zh_session.h"

namespace ime::engine_owner {

class EngineOwner;
class OwnerPage;

// A frozen copy of an owner's view: it answers from the engine as it was
// when it was taken, never waits for the owner and outlives it.
class OwnerQuery {
 public:
  OwnerQuery(choice_event::EngineStamp stamp, engine::Engine engine, SharedOwnerToken owner,
             std::uint64_t view_revision, bool incognito, std::shared_ptr<OwnerZhSession> zh_session = nullptr)
      : stamp_(std::move(stamp)),
        engine_(std::move(engine)),
        owner_(std::move(owner)),
        view_revision_(view_revision),
        incognito_(incognito),
        zh_session_(std::move(zh_session)) {}

  const engine::Engine& engine() const { return engine_; }
  const choice_event::EngineStamp& stamp() const { return stamp_; }
  std::uint64_t view_revision() const { return view_revision_; }
  bool incognito() const { return incognito_; }

  // The candidate page of Chinese keys, captured under the query's stamp.
  // `full_spelling` admits only complete exact syllables. Failures: Query
  // with the analysis's message, Event when the page cannot be captured.
  Result<OwnerPage, OwnerError> analyze_spelling(const choice_receipt::ChoiceQuery& request,
                                                 const ImeQueryToken* token, bool full_spelling) &&;
  // A new owner over a copy of the query's engine, with the query's
  // incognito switch.
  Result<EngineOwner, OwnerError> successor(bool read_only,
                                            const std::optional<std::filesystem::path>& installation) const;

 private:
  // The analysis, in the owner's composition when it is free.
  Result<choice_event::PageAnalysis> analyze(const choice_receipt::ChoiceQuery& request, const ImeQueryToken* token,
                                             bool full_spelling);

  choice_event::EngineStamp stamp_;
  engine::Engine engine_;
  SharedOwnerToken owner_;
  std::uint64_t view_revision_ = 0;
  bool incognito_ = false;
  std::shared_ptr<OwnerZhSession> zh_session_;
};

// An analysed page of a query, with the native page captured from it.
class OwnerPage {
 public:
  OwnerPage(choice_event::PageAnalysis analysis, SharedOwnerToken owner, choice_event::NativePageRef page,
            std::uint64_t view_revision)
      : analysis_(std::move(analysis)),
        owner_(std::move(owner)),
        page_(std::move(page)),
        view_revision_(view_revision) {}

  const choice_event::PageAnalysis& analysis() const { return analysis_; }
  const choice_event::NativePageRef& native() const { return page_; }
  const SharedOwnerToken& owner() const { return owner_; }
  std::uint64_t view_revision() const { return view_revision_; }

  // Event when the index is past the last row.
  Result<choice_event::PublishedRow, OwnerError> row(std::size_t index) const;
  // Event InvalidSyllable when the index is past the last syllable.
  Result<choice_event::NativeSyllableRef, OwnerError> syllable(std::size_t index) const;

 private:
  choice_event::PageAnalysis analysis_;
  SharedOwnerToken owner_;
  choice_event::NativePageRef page_;
  std::uint64_t view_revision_ = 0;
};

// The trace of one composition, as an owner started it.
struct OwnerTrace {
  std::string authority;
  choice_event::ChoiceTrace trace;
  SharedOwnerToken owner;
  std::uint64_t generation = 0;  // the owner's applied generation at the start
};

// Typed words to be learned without a trace.
struct TokenChoice {
  std::string authority;
  std::vector<std::string> tokens;
  std::vector<std::string> previous;
  SharedOwnerToken owner;
  std::uint64_t generation = 0;  // the owner's applied generation when made
  bool accepted = false;
};

}  // namespace ime::engine_owner
