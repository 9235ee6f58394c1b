// The realtime analysis of Chinese keys: the syllable graph, the word search,
// the joint model of the context and the decoder, shortened to the longest
// prefix that words cover, then the rows of the page, the composition over
// all keys and the syllable row.

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "certified/proof_search/check.h"
#include "chinese/pinyin/keys_cap.h"
#include "chinese/zh_lattice/furthest_reach.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/character_rows.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/decoder_path.h"
#include "engine/realtime_product/extra_rows.h"
#include "engine/realtime_product/publication.h"
#include "engine/realtime_product/word_graph.h"
#include "engine/realtime_product/zh_key_stages.h"
#include "engine/realtime_product/zh_session.h"
#include "engine/realtime_product/zh_session_state.h"
#include "engine/zh_decoder/lattice.h"
#include "engine/zh_joint_lm/joint_lm.h"
#include "learning/choice_observation/observed_choice.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using realtime_product::Decoder;
using realtime_product::Publication;
using realtime_product::ZhAnalysisPage;
using realtime_product::ZhAnalysisRequest;
using realtime_product::ZhKeyStages;
using zh_composition::ZhComposition;

constexpr const char* kCancelled = "cancelled";

// Adds the process CPU time since its last lap to a stage of the key's
// record; a clock without a record reads no clock.
class StageClock {
 public:
  explicit StageClock(ZhKeyStages* stages) : stages_(stages) {
    if (stages_ == nullptr) return;
    *stages_ = {};
    last_ = now();
  }
  void lap(double ZhKeyStages::*stage) {
    if (stages_ == nullptr) return;
    const double at = now();
    stages_->*stage += at - last_;
    last_ = at;
  }

 private:
  static double now() {
    timespec at{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return static_cast<double>(at.tv_sec) * 1e6 + static_cast<double>(at.tv_nsec) / 1e3;
  }

  ZhKeyStages* stages_;
  double last_ = 0;
};

// The page of keys nothing was decoded for: their composition and no rows.
Result<ZhAnalysisPage> composition_only(std::string_view keys, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(composition, ZhComposition::from_trace(keys, {}, token));
  ZhAnalysisPage page;
  page.composition = std::move(composition);
  return page;
}

// The words over a graph and the furthest node their chains reach from the
// start; the search and the reach fail only when cancelled.
struct Search {
  ZhWordSearch words;
  std::size_t reach = 0;
};

// `context` is the query's word before the keys.
Result<Search> search(const Engine& engine, const pinyin::SylDag& graph, std::uint32_t layout,
                      std::optional<std::size_t> focus, std::optional<std::uint32_t> context,
                      const ImeQueryToken* token) {
  auto found = engine.zh_search_words_controlled(graph, layout, token, {false, focus, context});
  if (!found) return fail(kCancelled);
  auto reach = zh_lattice::furthest_reach_controlled(found->all, graph, token);
  if (!reach) return fail(kCancelled);
  return Search{std::move(found).value(), *reach};
}

// The word graph of a search over `graph`, the first `length` bytes of
// `keys`, with the furthest node its chains reach: the composition's,
// where only the spans whose end changed are searched and made again, or
// a fresh one. The kept walk and graph go on only together.
struct SearchedGraph {
  std::shared_ptr<const zh_realtime::Graph> graph;
  realtime_product::FirstLists from_start;
  std::size_t reach = 0;
};
Result<SearchedGraph> searched_graph(const Engine& engine, const pinyin::SylDag& graph, std::string_view typed,
                                     std::uint32_t layout, std::optional<std::size_t> focus,
                                     std::optional<std::uint32_t> context, ZhSearchState* kept_search,
                                     zh_realtime::KeptGraph* kept_graph, StageClock& clock,
                                     const ImeQueryToken* token) {
  zh_realtime::KeptGraph fresh;
  zh_realtime::KeptGraph& word_graph = kept_graph != nullptr ? *kept_graph : fresh;
  auto found = engine.zh_search_words_controlled(graph, layout, token, {false, focus, context}, kept_search,
                                                 kept_graph != nullptr);
  if (!found) {
    word_graph.clear();
    return fail(kCancelled);
  }
  clock.lap(&ZhKeyStages::search_us);
  if (auto updated = realtime_product::update_word_graph(engine, word_graph, graph, typed, std::move(found->all),
                                                         found->changed_from, found->spans, token);
      !updated) {
    if (kept_search != nullptr) *kept_search = {};
    return updated.take_error();
  }
  return SearchedGraph{word_graph.graph(), std::move(found->from_start), word_graph.graph()->furthest_reach()};
}

// The word graph of a lattice brought to `graph`: the composition's, or a
// fresh one.
Result<SearchedGraph> lattice_graph(const Engine& engine, const pinyin::SylDag& graph, std::string_view typed,
                                    std::uint32_t layout, std::optional<std::size_t> focus,
                                    std::optional<std::uint32_t> context, zh_decoder::Lattice* kept,
                                    StageClock& clock, const ImeQueryToken* token) {
  zh_decoder::Lattice fresh;
  zh_decoder::Lattice& lattice = kept != nullptr ? *kept : fresh;
  IME_TRY_ASSIGN(view, lattice.update(engine, graph, typed, layout, {false, focus, context}, token));
  clock.lap(&ZhKeyStages::search_us);
  return SearchedGraph{std::move(view.graph), std::move(view.from_start), view.reach};
}

// The node of the first key that is not an explicit letter, for the
// syllable row: virtual nodes at or before it move it up by one each.
std::optional<std::size_t> syllable_focus(const pinyin::SylDag& graph) {
  std::optional<std::size_t> focus = graph.first_unresolved();
  if (!focus) return focus;
  for (const std::uint16_t pending : graph.pending) {
    if (pending <= *focus) ++*focus;
  }
  return focus;
}

// What a composition kept of its keys before: the search's walk and the
// decode over all keys, with the syllable row's focus it was made for.
struct Kept {
  ZhSearchState* search = nullptr;
  zh_realtime::KeptDecode* decode = nullptr;
  std::optional<std::size_t>* focus = nullptr;
  // The joint model of the context with what it has prepared, which the
  // kept decode's paths were scored by.
  std::optional<realtime_product::QueryDomain>* domain = nullptr;
  zh_realtime::KeptGraph* graph = nullptr;
  // Where the key's stages are timed, when they are.
  ZhKeyStages* stages = nullptr;
  // The first words' exceptions to the start context's bound.
  realtime_product::FirstExceptions* firsts = nullptr;
  // The composition's lattice, which the lattice's path keeps in place of
  // the search's walk and the word graph.
  zh_decoder::Lattice* lattice = nullptr;
  // The lanes of that lattice, kept with the decode's focus.
  zh_decoder::Lanes* lanes = nullptr;
};

// The domain of the request's context: the kept one, or a new one.
Result<realtime_product::QueryDomain> domain_of(const Engine& engine, const ZhAnalysisRequest& request,
                                                const Kept& kept, const ImeQueryToken* token) {
  if (kept.domain != nullptr && *kept.domain) {
    realtime_product::QueryDomain domain = std::move(**kept.domain);
    kept.domain->reset();
    return domain;
  }
  // The lanes name the contexts of the domain they were decoded with; a
  // key that failed after taking it (cancelled by the next) left none.
  if (kept.lanes != nullptr) kept.lanes->clear();
  IME_TRY_ASSIGN(lm, zh_joint_lm::ProofLm::create(engine, request.context, token));
  return realtime_product::query_domain(std::move(lm));
}

// The page of a request; the search and the decode over all keys go on
// from what the composition kept, when it is given.
Result<ZhAnalysisPage> analyze(const Engine& engine, const ZhAnalysisRequest& request, const ImeQueryToken* token,
                               choice_observation::TrainingObservation* observation, bool full_spelling,
                               const Kept& kept) {
  IME_TRY(proof_search::check(token));
  StageClock clock(kept.stages);
  if (request.desired_count == std::numeric_limits<std::size_t>::max())
    return fail("invalid request: candidate demand overflow");
  // One row more than asked for tells whether more exist.
  const std::size_t demand = request.desired_count + 1;
  const std::string_view keys = request.keys;
  // Keys that make no graph leave nothing to keep, as a fresh composition
  // of them would.
  const auto nothing_kept = [&] {
    if (kept.search != nullptr) *kept.search = {};
    if (kept.graph != nullptr) kept.graph->clear();
    if (kept.decode != nullptr) *kept.decode = {};
    if (kept.focus != nullptr) kept.focus->reset();
    if (kept.firsts != nullptr) *kept.firsts = {};
    if (kept.lattice != nullptr) kept.lattice->clear();
    if (kept.lanes != nullptr) kept.lanes->clear();
    return composition_only(keys, token);
  };
  const bool on_lattice = realtime_product::decoder_path() == realtime_product::DecoderPath::kLattice;
  if (!engine.assets().zh || keys.empty() || keys.size() > pinyin::max_decoded_keys(request.layout))
    return nothing_kept();
  IME_TRY(proof_search::check(token));

  auto built = engine.zh_input_graph_controlled(keys, request.layout, request.fuzzy_mask, token);
  if (!built) return fail(kCancelled);
  if (!*built || (*built)->end_node() == 0) return nothing_kept();
  pinyin::SylDag full_graph = std::move(**built);
  if (full_spelling) {
    const std::uint8_t pruned = full_graph.retain_full_paths(token);
    if ((pruned & 2) != 0) return fail(kCancelled);
    if ((pruned & 1) == 0) return composition_only(keys, token);
  }
  clock.lap(&ZhKeyStages::graph_us);

  const std::optional<std::size_t> focus =
      request.syllable_top_k > 0 ? syllable_focus(full_graph) : std::nullopt;
  IME_TRY_ASSIGN(domain, domain_of(engine, request, kept, token));
  clock.lap(&ZhKeyStages::setup_us);
  const std::optional<std::uint32_t> context = domain.lm.initial_context().previous;
  IME_TRY_ASSIGN(found, on_lattice ? lattice_graph(engine, full_graph, keys, request.layout, focus, context,
                                                    kept.lattice, clock, token)
                                     : searched_graph(engine, full_graph, keys, request.layout, focus, context,
                                                      kept.search, kept.graph, clock, token));
  clock.lap(&ZhKeyStages::setup_us);
  if (full_spelling && found.reach != full_graph.end_node()) {
    if (kept.domain != nullptr) *kept.domain = std::move(domain);
    return composition_only(keys, token);
  }
  IME_TRY_ASSIGN(decoder, Decoder::over(engine, full_graph, keys, keys.size(), request.layout, request.traditional,
                                        std::move(found.graph), std::move(found.from_start), std::move(domain),
                                        focus, token));
  if (kept.decode != nullptr && *kept.focus != focus) {
    *kept.decode = {};
    if (kept.lanes != nullptr) kept.lanes->clear();
    *kept.focus = focus;
  }
  if (on_lattice) {
    decoder.decode_in_lanes(kept.lanes);
  } else if (kept.decode != nullptr) {
    decoder.decode_from(kept.decode);
  }
  decoder.first_exceptions_from(kept.firsts);
  clock.lap(&ZhKeyStages::setup_us);
  IME_TRY(decoder.prepare_firsts(full_graph.keys.size(), token));
  clock.lap(&ZhKeyStages::firsts_us);
  // The syllable row reads the decode of all keys.
  if (focus) IME_TRY(decoder.ensure_decoded(token));
  clock.lap(&ZhKeyStages::decode_us);
  IME_TRY_ASSIGN(syllables, decoder.syllables(full_graph, keys, keys.size(), request.syllable_top_k, token));
  clock.lap(&ZhKeyStages::syllables_us);

  // Keys whose tail no word covers are decoded as their longest covered
  // prefix; the decoders of the prefixes share the domain's caches.
  std::optional<pinyin::SylDag> prefix_graph;
  const pinyin::SylDag* graph = &full_graph;
  std::size_t length = keys.size();
  std::size_t reach = found.reach;
  // The kept decode is the decode over all keys, when there was one.
  bool decoding_all_keys = true;
  const auto keep_only_a_decode_of_all_keys = [&] {
    if (decoding_all_keys && kept.decode != nullptr && !decoder.decoded()) {
      *kept.decode = {};
      if (kept.lanes != nullptr) kept.lanes->clear();
    }
    decoding_all_keys = false;
  };
  while (reach > 0 && reach < decoder.terminal()) {
    keep_only_a_decode_of_all_keys();
    const std::size_t consumed = graph->consumed_raw(reach, keys.substr(0, length));
    if (consumed >= length) return fail("longest-prefix query did not reduce the raw input");
    length = consumed;
    auto shorter =
        engine.zh_input_graph_controlled(keys.substr(0, length), request.layout, request.fuzzy_mask, token);
    if (!shorter) return fail(kCancelled);
    if (!*shorter) return fail("longest accepted prefix has no input graph");
    prefix_graph = std::move(**shorter);
    graph = &*prefix_graph;
    if (on_lattice) {
      IME_TRY_ASSIGN(prefix, lattice_graph(engine, *graph, keys.substr(0, length), request.layout, std::nullopt,
                                           context, nullptr, clock, token));
      reach = prefix.reach;
      IME_TRY_ASSIGN(next, Decoder::over(engine, *graph, keys, length, request.layout, request.traditional,
                                         std::move(prefix.graph), std::move(prefix.from_start),
                                         std::move(decoder).take_domain(), std::nullopt, token));
      decoder = std::move(next);
      decoder.decode_in_lanes(nullptr);
    } else {
      IME_TRY_ASSIGN(prefix, search(engine, *graph, request.layout, std::nullopt, context, token));
      reach = prefix.reach;
      IME_TRY_ASSIGN(next, Decoder::create(engine, *graph, keys, length, request.layout, request.traditional,
                                           std::move(prefix.words.all), std::move(prefix.words.from_start),
                                           std::move(decoder).take_domain(), std::nullopt, token));
      decoder = std::move(next);
    }
    IME_TRY(decoder.prepare_firsts(graph->keys.size(), token));
  }
  const bool covered = reach > 0 && reach >= decoder.terminal();
  clock.lap(&ZhKeyStages::prefix_us);

  std::optional<realtime_product::ProductSelection> selection;
  if (covered && !decoder.graph().arcs().empty()) {
    // The selection reads the decode.
    IME_TRY(decoder.ensure_decoded(token));
    clock.lap(&ZhKeyStages::decode_us);
    IME_TRY_ASSIGN(chosen, decoder.product_selection(*graph, token));
    selection = std::move(chosen);
  }
  Result<ZhComposition> derived = selection ? decoder.composition(keys, keys.size(), *selection, token)
                                            : ZhComposition::from_trace(keys, {}, token);
  if (!derived) return derived.take_error();
  IME_TRY_ASSIGN(composition, engine.complete_input_composition(std::move(derived).value(), request.layout,
                                                         request.fuzzy_mask, token));
  if (observation != nullptr && selection) {
    IME_TRY_ASSIGN(observed, decoder.training_observation(request, *selection, token));
    *observation = std::move(observed);
  }
  clock.lap(&ZhKeyStages::selection_us);

  std::vector<Publication> rows;
  if (selection && request.characters_only == 0) {
    IME_TRY_ASSIGN(assembled,
                   decoder.assemble(*graph, keys, length, full_graph, request, *selection, demand, token));
    rows = std::move(assembled);
  } else if (selection) {
    IME_TRY_ASSIGN(characters, realtime_product::character_rows(decoder, token));
    rows = std::move(characters);
  } else if (request.layout == pinyin::kLayoutFull && graph->separators.empty()) {
    IME_TRY_ASSIGN(abbreviations,
                   realtime_product::abbrev(engine, *graph, length, decoder.traditional(), token));
    for (zh_lattice::ZhCand& row : abbreviations) {
      if (request.characters_only != 0 && utf8::count(row.w) != 1) continue;
      rows.push_back(
          {realtime_product::UnboundPath{}, std::move(row), realtime_product::ZhCandidateSource::kNative});
    }
  }
  IME_TRY_ASSIGN(output, engine.realtime_finite_output(full_graph, request, std::move(rows), demand,
                                                decoder.traditional(), token));
  clock.lap(&ZhKeyStages::page_us);

  ZhAnalysisPage page;
  page.has_more = output.size() > request.desired_count;
  if (page.has_more)
    output.erase(output.begin() + static_cast<std::ptrdiff_t>(request.desired_count), output.end());
  for (Publication& row : output) {
    IME_TRY_ASSIGN(finished, decoder.finish_publication(std::move(row), request, token));
    page.candidates.push_back(std::move(finished.candidate));
    page.sources.push_back(finished.source);
    page.paths.push_back(std::move(finished.path));
  }
  clock.lap(&ZhKeyStages::finish_us);
  IME_TRY(proof_search::check(token));
  page.composition = std::move(composition);
  page.syllables = std::move(syllables);
  keep_only_a_decode_of_all_keys();
  if (kept.domain != nullptr) *kept.domain = std::move(decoder).take_domain();
  return page;
}

}  // namespace

Result<ZhAnalysisPage> Engine::zh_analyze_realtime_observed(
    const ZhAnalysisRequest& request, const ImeQueryToken* token,
    choice_observation::TrainingObservation* observation, bool full_spelling) const {
  return analyze(*this, request, token, observation, full_spelling, {});
}

Result<ZhAnalysisPage> Engine::zh_analyze_realtime_controlled(const ZhAnalysisRequest& request,
                                                              const ImeQueryToken* token) const {
  return zh_analyze_realtime_observed(request, token, nullptr, false);
}

Result<ZhAnalysisPage> Engine::zh_analyze_realtime_in(realtime_product::ZhSession& session,
                                                     const ZhAnalysisRequest& request,
                                                     const ImeQueryToken* token,
                                                     choice_observation::TrainingObservation* observation) const {
  auto& state = session.state_;
  if (!state || state->engine != this || state->layout != request.layout ||
      state->fuzzy_mask != request.fuzzy_mask) {
    state = std::make_unique<realtime_product::ZhSession::State>();
    state->engine = this;
    state->layout = request.layout;
    state->fuzzy_mask = request.fuzzy_mask;
  }
  if (state->context != request.context || state->traditional != request.traditional) {
    state->decode = {};
    state->lanes.clear();
    state->firsts = {};
    state->domain.reset();
    state->context = request.context;
    state->traditional = request.traditional;
  }
  return analyze(
      *this, request, token, observation, false,
      {&state->search, &state->decode, &state->focus, &state->domain, &state->graph, session.stages_,
       &state->firsts, &state->lattice, &state->lanes});
}

Result<ZhAnalysisPage> Engine::zh_full_spelling_page(const ZhAnalysisRequest& request,
                                                     const ImeQueryToken* token) const {
  return zh_analyze_realtime_observed(request, token, nullptr, true);
}

}  // namespace ime::engine
