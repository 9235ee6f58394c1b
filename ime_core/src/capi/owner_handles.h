#pragma once

// The records behind the owner handles of the C interface. Each handle is
// made by one function and released by its own free function or consumed by
// the next step; `std::optional` members are empty once consumed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capi/engine_handle.h"
#include "ime_core.h"
#include "owner/engine_owner/engine_owner.h"

struct ImeEngineOwner {
  ime::engine_owner::EngineOwner owner;
};

struct ImeOwnerTokenChoice {
  ime::engine_owner::TokenChoice choice;
};

// `view` is the query's engine as an engine handle (copies share all
// data), so that questions go through the engine's own C functions.
struct ImeOwnerQuery {
  explicit ImeOwnerQuery(ime::engine_owner::OwnerQuery frozen)
      : query(std::move(frozen)), view(query.engine()) {}

  ime::engine_owner::OwnerQuery query;
  ImeEngine view;
};

struct ImeOwnerPage {
  ime::engine_owner::OwnerPage page;
  std::string candidates;
  std::string syllables;
  std::string composition;
  // The same values as fields, their texts borrowed from the page's analysis.
  std::vector<ImeOwnerPageRow> rows;
  std::vector<ImeOwnerPageSyllable> syllable_row;
  std::vector<ImeOwnerPageSpan> spans;
};

struct DetachedOwnerWork {
  std::optional<ime::engine_owner::DetachedOwnerWork> work;
};

struct PreparedOwnerWork {
  std::optional<ime::engine_owner::PreparedOwnerWork> work;
};

struct ImeOwnerFinalization {
  std::optional<ime::engine_owner::OwnerFinalization> finalization;
};

// The result record as the finish step built it; handed on to the result.
struct OwnerResultRecord {
  ImeOwnerResultSummary summary{};
  std::optional<std::string> snapshot;
  std::optional<std::string> error;
};

struct ImeOwnerFinished {
  std::optional<ime::engine_owner::FinishedOwnerWork> finished;
  OwnerResultRecord record;
};

struct ImeOwnerResult {
  OwnerResultRecord record;
};

// A trace handle has an identity cell of its own: selections remember the
// cell of the handle they were made on.
struct ImeOwnerTrace {
  ime::engine_owner::OwnerTrace trace;
  std::shared_ptr<const int> identity = std::make_shared<const int>(0);
};

// A publication and, per row, the page's candidate for a row of the page.
struct ImeOwnerPublication {
  ime::choice_event::UiPublicationRef publication;
  std::vector<std::optional<ime::zh_lattice::ZhCand>> candidates;
};

struct ImeOwnerAction {
  ime::choice_event::PublishedActionRef action;
  std::optional<ime::zh_lattice::ZhCand> candidate;
};

struct ImeOwnerSelection {
  std::shared_ptr<const int> trace;
  std::uint64_t id = 0;
};

struct ImeOwnerProspective {
  ime::choice_event::ProspectiveAcceptance prospective;
};
