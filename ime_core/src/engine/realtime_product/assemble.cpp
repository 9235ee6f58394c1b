// The rows of one candidate page, in page order: strong overlay hits, the
// lead, weaker overlay hits, the lead's first word, the readings near the
// lead, a few first words, single characters, the far anchors, the other
// readings, abbreviations, the remaining first words and characters, prefix
// overlay hits and the raw keys. Each word shows once, in its first place.

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/decoder_path.h"
#include "engine/realtime_product/extra_rows.h"
#include "engine/realtime_product/kept_partials.h"
#include "engine/realtime_product/lead_partial.h"
#include "engine/realtime_product/output.h"
#include "engine/realtime_product/page_choice.h"
#include "text/utf8.h"

namespace ime::realtime_product {
namespace {

using zh_realtime::CompleteFilter;

// Readings this far below the lead still count as near it.
constexpr double kLeadReach = 4.0;
// Exact first words shown before the single characters.
constexpr std::size_t kFirstWords = 4;
// Single characters shown before the far anchors; the rest come last.
constexpr std::size_t kSingles = 20;

Status check(const ImeQueryToken* token) { return proof_search::check(token); }

Publication partial_row(Partial partial) {
  return {PartialPath{partial.first_index, partial.score}, std::move(partial.candidate),
          ZhCandidateSource::kNative};
}

void drop_word(std::vector<Publication>& rows, std::string_view word) {
  std::erase_if(rows, [&](const Publication& row) { return row.candidate.w == word; });
}

// The partial words a page shows besides the readings.
struct PartialGroups {
  std::vector<Publication> first_words;  // exact words of several characters, shown early
  std::vector<Publication> singles;
  std::vector<Publication> later;  // every other word of several characters
  std::vector<Publication> single_overflow;
};

// The group a partial word joins, the groups holding the words before it.
std::vector<Publication>& group_of(PartialGroups& groups, const Partial& partial) {
  if (utf8::count(partial.candidate.w) == 1)
    return groups.singles.size() < kSingles ? groups.singles : groups.single_overflow;
  return groups.first_words.size() < kFirstWords && partial.exact ? groups.first_words : groups.later;
}

// Which kinds of partial word join the groups shown early. A word shows as
// typed unless converted, so only then do its arc's text and exactness tell
// the group.
struct EarlyKinds {
  bool shown_as_typed = true;
  bool first_word(std::uint8_t kinds) const {
    return (kinds & engine::kFirstExact) != 0 && (!shown_as_typed || (kinds & engine::kFirstCharacters) != 0);
  }
  bool single(std::uint8_t kinds) const { return !shown_as_typed || (kinds & engine::kFirstOneCharacter) != 0; }
};

// Fills the groups shown before the other readings, pulling partial words
// only while one that joins them may still come; `every` takes them all.
// With `singles_later` it stops once the first words are in: the single
// characters are then pulled only while the page still takes rows.
Result<PartialGroups> group_partials(KeptPartials& kept, bool shown_as_typed, bool every, bool singles_later,
                                     const ImeQueryToken* token) {
  const EarlyKinds early{shown_as_typed};
  const auto first_word = [&](std::uint8_t kinds) { return early.first_word(kinds); };
  const auto single = [&](std::uint8_t kinds) { return early.single(kinds); };
  PartialGroups groups;
  while (every || groups.first_words.size() < kFirstWords || (!singles_later && groups.singles.size() < kSingles)) {
    IME_TRY(check(token));
    const bool want_first = groups.first_words.size() < kFirstWords;
    const bool want_single = !singles_later && groups.singles.size() < kSingles;
    if (!every && !kept.may_come([&](std::uint8_t kinds) {
          return (want_first && first_word(kinds)) || (want_single && single(kinds));
        }))
      break;
    IME_TRY_ASSIGN(next, kept.next(token));
    if (!next) break;
    group_of(groups, *next).push_back(partial_row(std::move(*next)));
  }
  return groups;
}

// Offers the rows in order, polling first, until the page refuses one.
class Offers {
 public:
  Offers(Output& output, const ImeQueryToken* token) : output_(output), token_(token) {}

  Result<bool> add(std::vector<Publication>& rows) {
    for (Publication& row : rows) {
      IME_TRY(check(token_));
      if (!output_.add(std::move(row))) return false;
    }
    return true;
  }
  Result<bool> base(Publication row) {
    IME_TRY(check(token_));
    return output_.base(std::move(row));
  }
  Result<bool> base(std::vector<Publication>& rows) {
    for (Publication& row : rows) {
      IME_TRY_ASSIGN(open, base(std::move(row)));
      if (!open) return false;
    }
    return true;
  }

 private:
  Output& output_;
  const ImeQueryToken* token_;
};

}  // namespace

Result<std::vector<Publication>> Decoder::assemble(const pinyin::SylDag& graph, std::string_view keys,
                                                   std::size_t consumed, const pinyin::SylDag& full_graph,
                                                   const ZhAnalysisRequest& request,
                                                   const ProductSelection& selection, std::size_t limit,
                                                   const ImeQueryToken* token) {
  // Which words have an admitted full reading depends on the sentences.
  IME_TRY(ensure_decoded(token));
  const Explanation* lead = selection.anchors.empty() ? nullptr : &selection.anchors.front();
  const double lead_floor =
      lead != nullptr ? lead->rank_score - kLeadReach : -std::numeric_limits<double>::infinity();

  std::vector<zh_lattice::ZhCand> abbreviations;
  if (layout_ == pinyin::kLayoutFull && graph.separators.empty() && graph.keys.size() >= 2) {
    IME_TRY_ASSIGN(rows, abbrev(*engine_, graph, consumed, traditional(), token));
    abbreviations = std::move(rows);
  }
  IME_TRY_ASSIGN(overlays, overlay_hits(*engine_, full_graph, request, traditional(), token));

  std::vector<std::string_view> words;
  for (const zh_lattice::ZhCand& row : abbreviations) words.push_back(row.w);
  for (const OverlayRow& row : overlays) words.push_back(row.candidate.w);
  IME_TRY_ASSIGN(membership, collect_membership(*this, selection, words, token));
  // An overlay row shows only where no other row spells its word, so it
  // needs every partial word; so does a word whose admitted readings are all
  // edited when words show converted, as its partials' texts are not its own.
  IME_TRY_ASSIGN(edited, edited_only_words(*this, selection, lead, token));
  const bool every_partial = !overlays.empty() || (!edited.empty() && traditional() != nullptr);
  IME_TRY_ASSIGN(kept,
                 KeptPartials::create(*this, selection, membership, lead, std::move(edited), every_partial, token));
  const WordSet admitted_wholes = admitted_whole_words(*this, selection);
  AnchorSplit anchors = split_anchors(selection, kept.kept_words(), admitted_wholes, lead_floor);
  WordSet excluded = kept.kept_words();
  excluded.insert(selection.anchor_words.begin(), selection.anchor_words.end());

  if (lead != nullptr && anchors.near.size() < kNearAnchors) {
    IME_TRY(proof_numeric::finite(lead_floor));
    CompleteFilter filter;
    filter.excluded = excluded;
    filter.floor = CompleteFilter::Floor{lead_floor, admitted_wholes};
    filter.exclude_edited = selection.exclude_edited;
    filter.admission = selection.admission;
    IME_TRY_ASSIGN(stream, FullStream::create(*this, filter, token));
    while (anchors.near.size() < kNearAnchors) {
      IME_TRY_ASSIGN(next, stream.next(*this, token));
      if (!next) break;
      anchors.near.push_back(std::move(*next));
    }
  }

  std::optional<Publication> lead_partial;
  if (lead != nullptr) {
    IME_TRY(kept.pull_until_pulled(unpulled_with_text(anchor_first_words(*this, *lead, anchors.near), false),
                                   token));
    IME_TRY_ASSIGN(found, find_lead_partial(*this, keys, *lead, anchors.near, kept.ready(), token));
    if (found) lead_partial = partial_row(kept.take_ready(*found));
  }
  // On the lattice's path a page that needs not every partial word pulls
  // its single characters only while it takes rows.
  const bool singles_later =
      !every_partial && realtime_product::decoder_path() == realtime_product::DecoderPath::kLattice;
  IME_TRY_ASSIGN(groups, group_partials(kept, traditional() == nullptr, every_partial, singles_later, token));

  std::vector<Publication> abbreviation_rows;
  for (zh_lattice::ZhCand& row : abbreviations) {
    IME_TRY(check(token));
    const auto found = membership.find(row.w);
    if (found == membership.end()) return fail("finite membership target was not collected");
    if (!found->second.admitted)
      abbreviation_rows.push_back({UnboundPath{}, std::move(row), ZhCandidateSource::kNative});
  }

  std::vector<Publication> base;
  if (lead != nullptr) {
    IME_TRY_ASSIGN(row, publication(*lead));
    base.push_back(std::move(row));
  }
  for (const Explanation& near : anchors.near) {
    IME_TRY_ASSIGN(row, publication(near));
    base.push_back(std::move(row));
  }
  for (auto* group : {&groups.first_words, &groups.singles})
    std::move(group->begin(), group->end(), std::back_inserter(base));

  if (lead_partial) {
    const std::string& word = lead_partial->candidate.w;
    drop_word(base, word);
    base.insert(base.begin() + (base.empty() ? 0 : 1), *lead_partial);
    excluded.insert(word);
    std::erase_if(anchors.far, [&](const Explanation& far) { return far.candidate.w == word; });
    for (auto* rows : {&abbreviation_rows, &groups.later, &groups.single_overflow}) drop_word(*rows, word);
  }

  WordSet known;
  for (const auto* rows : {&base, &groups.later, &groups.single_overflow, &abbreviation_rows})
    for (const Publication& row : *rows) known.insert(row.candidate.w);
  std::array<std::vector<Publication>, 3> overlay_rows;
  for (OverlayRow& row : overlays) {
    IME_TRY(check(token));
    if (known.contains(row.candidate.w)) continue;
    IME_TRY_ASSIGN(admitted, full_exists(membership, row.candidate.w, token));
    if (!admitted)
      overlay_rows[static_cast<std::size_t>(row.overlay_class)].push_back(
          {UnboundPath{}, std::move(row.candidate), ZhCandidateSource::kOverlay});
  }

  auto& [strong, weak, prefix] = overlay_rows;
  Output output(limit, std::move(weak), raw_action(full_graph.keys, request));
  Offers offers(output, token);
  const auto page = [&] { return std::move(output).rows(); };
  IME_TRY_ASSIGN(open, offers.add(strong));
  if (!open) return page();
  IME_TRY_ASSIGN(base_open, offers.base(base));
  if (!base_open) return page();
  if (singles_later) {
    // The single characters the base would have held past those pulled,
    // in the order they come; the words pulled on the way wait for theirs.
    const EarlyKinds early{traditional() == nullptr};
    const std::string lead_word = lead_partial ? lead_partial->candidate.w : std::string();
    while (groups.singles.size() < kSingles &&
           kept.may_come([&](std::uint8_t kinds) { return early.single(kinds); })) {
      IME_TRY_ASSIGN(next, kept.next(token));
      if (!next) break;
      std::vector<Publication>& group = group_of(groups, *next);
      if (&group == &groups.first_words) return fail("a first word came after its group was shown");
      const bool shown = &group == &groups.singles && (!lead_partial || next->candidate.w != lead_word);
      if (lead_partial && next->candidate.w == lead_word && &group != &groups.singles) continue;
      group.push_back(partial_row(std::move(*next)));
      if (!shown) continue;
      IME_TRY_ASSIGN(single_open, offers.base(group.back()));
      if (!single_open) return page();
    }
  }
  for (const Explanation& far : anchors.far) {
    IME_TRY_ASSIGN(row, publication(far));
    IME_TRY_ASSIGN(far_open, offers.base(std::move(row)));
    if (!far_open) return page();
  }
  CompleteFilter rest;
  rest.excluded = std::move(excluded);
  rest.exclude_edited = selection.exclude_edited;
  rest.admission = selection.admission;
  IME_TRY_ASSIGN(stream, FullStream::create(*this, rest, token));
  while (true) {
    IME_TRY_ASSIGN(next, stream.next(*this, token));
    if (!next) break;
    IME_TRY_ASSIGN(row, publication(*next));
    IME_TRY_ASSIGN(stream_open, offers.base(std::move(row)));
    if (!stream_open) return page();
  }
  for (auto* rows : {&abbreviation_rows, &groups.later}) {
    IME_TRY_ASSIGN(rows_open, offers.base(*rows));
    if (!rows_open) return page();
  }
  // The partial words not pulled yet come only after every one before them;
  // a word already shown (the lead's first word) is not shown again.
  while (true) {
    IME_TRY_ASSIGN(next, kept.next(token));
    if (!next) break;
    std::vector<Publication>& group = group_of(groups, *next);
    if (&group != &groups.later && &group != &groups.single_overflow)
      return fail("a partial word came after its group was shown");
    if (&group == &groups.single_overflow) {
      group.push_back(partial_row(std::move(*next)));
      continue;
    }
    IME_TRY_ASSIGN(later_open, offers.base(partial_row(std::move(*next))));
    if (!later_open) return page();
  }
  IME_TRY_ASSIGN(overflow_open, offers.base(groups.single_overflow));
  if (!overflow_open) return page();
  IME_TRY(check(token));
  if (!output.finish_base()) return page();
  IME_TRY_ASSIGN(prefix_open, offers.add(prefix));
  if (!prefix_open) return page();
  IME_TRY(check(token));
  output.finish_raw();
  return page();
}

}  // namespace ime::realtime_product
