#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"

namespace ime::realtime_product {

// The rows a page takes from outside the decoder. None of them carries a
// native path.

// The keys themselves as a row, for the full keyboard only and never on a
// characters-only page. `text` is the clean keys; the row consumes all of
// the request's keys.
std::optional<zh_lattice::ZhCand> raw_action(std::string_view text, const ZhAnalysisRequest& request);

// The lexicon words whose syllables begin with the graph's clean keys, one
// key per syllable, most frequent first; when no word has exactly those
// initials, the 16 best words whose initials begin with them. Each row
// consumes `n` raw bytes and scores its unigram share, lowered and capped
// at 1.0. Words the user or the engine blocks are left out.
Result<std::vector<zh_lattice::ZhCand>> abbrev(
    const engine::Engine& engine, const pinyin::SylDag& graph, std::uint64_t n,
    const zh_lattice::proof_display::DisplayTransducer* traditional, const ImeQueryToken* token);

// Where an overlay row goes on a page: strong exact or initials hits (a
// weight of at least 100000, as hotwords carry) lead the page, weaker ones
// follow its first row, prefix hits come last.
enum class OverlayClass : std::uint8_t { kStrong = 0, kWeak = 1, kPrefix = 2 };

struct OverlayRow {
  OverlayClass overlay_class = OverlayClass::kStrong;
  zh_lattice::ZhCand candidate;
};

// The installed word packs' and hotwords' words that the graph's clean keys
// spell, best first, each display text once. None for a characters-only
// page or keys with an apostrophe between them.
Result<std::vector<OverlayRow>> overlay_hits(const engine::Engine& engine, const pinyin::SylDag& graph,
                                             const ZhAnalysisRequest& request,
                                             const zh_lattice::proof_display::DisplayTransducer* traditional,
                                             const ImeQueryToken* token);

}  // namespace ime::realtime_product
