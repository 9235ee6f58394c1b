/*
 * Turns the engine's page analysis into an immutable shared page and hands out references to its
 * rows and syllables. capture is the gate: it checks the page as a whole, then each row with its
 * receipt, then the syllables, and refuses everything at the first misfit. The accessors check
 * just the index, which keeps the references they make in range for as long as they hold the page.
 */
#include "learning/choice_event/native_page_ref.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "text/context_list.h"
#include "text/utf8.h"
#include "text/valid_text.h"

namespace ime::choice_event {
namespace {

using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;
using zh_lattice::ZhCand;
using zh_lattice::ZhRowSource;

bool valid_candidate(const ZhCand& candidate, std::string_view keys) {
  if (!valid_text(candidate.w) || !std::isfinite(candidate.s)) return false;
  // A row must consume at least one byte and end between characters of the keys.
  if (candidate.n < 1 || candidate.n > keys.size() || !utf8::is_char_boundary(keys, candidate.n))
    return false;
  if (!candidate.t) return true;
  for (const std::string& word : ctx_split(*candidate.t))
    if (!valid_text(word)) return false;
  return true;
}

// The receipt must describe this very row of this very query: the row's
// fields (the score to the bit), an intact binding to the same query, and
// the query's characters-only mode.
bool path_fits(const NativeChoicePath& path, const ZhCand& candidate, const ChoiceQuery& query) {
  const ZhCand& action = path.action;
  // Comparing bits tells 0.0 from -0.0, which == treats as equal.
  return action.w == candidate.w &&
         std::bit_cast<std::uint64_t>(action.s) == std::bit_cast<std::uint64_t>(candidate.s) &&
         action.n == candidate.n && action.p == candidate.p && action.t == candidate.t &&
         path.identity_is_valid() && path.query_matches(query) &&
         static_cast<std::uint8_t>(path.characters_only) == query.characters_only;
}

bool valid_syllable(const zh_lattice::ZhSyllableItem& syllable, std::string_view keys) {
  // The strict comparison refuses empty spans, and with the check on end it keeps start inside the
  // keys, as lock_syllable needs for its substr calls.
  return valid_text(syllable.text) && std::isfinite(syllable.score) && syllable.start < syllable.end &&
         syllable.end <= keys.size() && utf8::is_char_boundary(keys, syllable.start) &&
         utf8::is_char_boundary(keys, syllable.end);
}

}  // namespace

Result<NativePageRef, ChoiceEventError> NativePageRef::capture(EngineStamp stamp, const ChoiceQuery& query,
                                                               PageAnalysis analysis) {
  if (stamp.identity.empty()) return ChoiceEventError::kInvalidPage;
  const std::size_t count = analysis.candidates.size();
  // The three lists run in parallel by row. A page that claims more rows must be full: of 10
  // desired, 7 rows pass without has_more and fail with it.
  if (analysis.composition.keys != query.keys || analysis.sources.size() != count ||
      analysis.paths.size() != count || count > query.desired_count ||
      (analysis.has_more && count != query.desired_count))
    return ChoiceEventError::kInvalidPage;

  NativePage page{
      std::move(stamp), choice_receipt::OwnedChoiceQuery::from(query), query.characters_only, {}, {}};
  page.rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Elements are moved out one by one; a refusal part way drops the local page.
    NativeRow row{std::move(analysis.candidates[i]), std::move(analysis.paths[i]), analysis.sources[i]};
    if (!valid_candidate(row.candidate, query.keys)) return ChoiceEventError::kInvalidPage;
    if (row.path) {
      // A native row may lack a receipt, but a raw or overlay row must not carry one.
      if (row.source != ZhRowSource::kNative || !path_fits(*row.path, row.candidate, query))
        return ChoiceEventError::kInvalidPage;
    }
    page.rows.push_back(std::move(row));
  }
  for (const zh_lattice::ZhSyllableItem& syllable : analysis.syllables)
    if (!valid_syllable(syllable, query.keys)) return ChoiceEventError::kInvalidSyllable;
  page.syllables = std::move(analysis.syllables);
  return NativePageRef(std::make_shared<const NativePage>(std::move(page)));
}

Result<PublishedRow, ChoiceEventError> NativePageRef::published_row(std::size_t index) const {
  if (index >= page_->rows.size()) return ChoiceEventError::kInvalidRow;
  const NativeRow& row = page_->rows[index];
  // Only a native row keeps a reference to the page; the other two kinds copy out the consumed
  // length and text.
  switch (row.source) {
    case ZhRowSource::kNative:
      return PublishedRow{NativeActionRef(page_, index)};
    case ZhRowSource::kRaw:
      return PublishedRow{PublishedRow::Raw{row.candidate.n, row.candidate.w}};
    case ZhRowSource::kOverlay:
      return PublishedRow{PublishedRow::Overlay{
          row.candidate.n, row.candidate.t ? std::optional(ctx_split(*row.candidate.t)) : std::nullopt,
          row.candidate.w}};
  }
  // Reached by a source value outside the three cases.
  return ChoiceEventError::kInvalidRow;
}

Result<NativeActionRef, ChoiceEventError> NativePageRef::action(std::size_t index) const {
  if (index >= page_->rows.size()) return ChoiceEventError::kInvalidRow;
  return NativeActionRef(page_, index);
}

Result<NativeSyllableRef, ChoiceEventError> NativePageRef::syllable(std::size_t index) const {
  if (index >= page_->syllables.size()) return ChoiceEventError::kInvalidSyllable;
  return NativeSyllableRef(page_, index);
}

}  // namespace ime::choice_event
