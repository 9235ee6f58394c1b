#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_chunks/ordered_chunks.h"
#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_composition/zh_composition.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "chinese/zh_lattice/word_arc.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/explanation.h"
#include "engine/realtime_product/first_order.h"
#include "engine/realtime_product/product_selection.h"
#include "engine/realtime_product/publication.h"
#include "engine/zh_decoder/lanes.h"
#include "engine/zh_joint_lm/joint_lm.h"
#include "engine/zh_realtime/complete_filter.h"
#include "engine/zh_realtime/complete_score.h"
#include "engine/zh_realtime/decode.h"
#include "learning/choice_observation/observed_choice.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::realtime_product {

// The domain of a query over its joint model, before any graph; its caches
// serve every decoder of the query. `workers` bounds the threads of a score
// rectangle (the scores never depend on it).
QueryDomain query_domain(zh_joint_lm::ProofLm lm, unsigned workers = ordered_chunks::workers());

// A word from the first key that ends before the end of the input.
struct Partial {
  zh_lattice::ZhCand candidate;
  std::size_t first_index = 0;  // into firsts
  double score = 0;
  bool exact = false;
  std::uint8_t flags = 0;  // marker bits
  std::uint8_t mode = 0;
};

// Whether a page word has an admitted full reading, and an unedited one.
struct FullMembership {
  bool admitted = false;
  bool unedited = false;
};
using MembershipMap = std::map<std::string, FullMembership, std::less<>>;

// An explanation of `wholes` (whole set) or of `sentences`.
struct FullIndex {
  bool whole = false;
  std::size_t index = 0;
};

class Decoder;

// What a composition keeps of its first words under one context: for each
// list of them, the words its start bound does not cover.
struct FirstExceptions {
  std::vector<std::pair<std::shared_ptr<const engine::ZhFirstWords>, std::vector<std::uint32_t>>> lists;
};

// A page row as the page holds it, its receipt bound to the query.
struct FinishedRow {
  zh_lattice::ZhCand candidate;
  ZhCandidateSource source = ZhCandidateSource::kNative;
  std::optional<choice_receipt::NativeChoicePath> path;
};

// The explanations a filter admits, best first, one per word.
class FullStream {
 public:
  static Result<FullStream> create(Decoder& decoder, const zh_realtime::CompleteFilter& filter,
                                   const ImeQueryToken* token);
  // A copy of the next explanation, or none at the end.
  Result<std::optional<Explanation>> next(const Decoder& decoder, const ImeQueryToken* token);

 private:
  std::vector<FullIndex> entries_;
  std::size_t cursor_ = 0;
};

// The realtime decoder of one query (or one prefix of it): its word graph
// over the cached joint model, the decoded sentences, the scored first
// words and the explanations that pages and choices take rows from.
class Decoder {
 public:
  // `arcs` and `first_words` are the word search's arcs and words from the
  // first key over `graph`, which the first `key_length` bytes of `keys`
  // were built into. Arcs protected from pruning are those of words the
  // choice model admits or the user has learned.
  static Result<Decoder> create(const engine::Engine& engine, const pinyin::SylDag& graph,
                                std::string_view keys, std::size_t key_length, std::uint32_t layout,
                                bool traditional, std::vector<zh_lattice::WordArc> arcs,
                                FirstLists first_words, QueryDomain domain,
                                std::optional<std::size_t> syllable_focus, const ImeQueryToken* token);
  // The decoder over a word graph already made of the search's arcs
  // (`update_word_graph`), such as the one a composition keeps.
  static Result<Decoder> over(const engine::Engine& engine, const pinyin::SylDag& graph, std::string_view keys,
                              std::size_t key_length, std::uint32_t layout, bool traditional,
                              std::shared_ptr<const zh_realtime::Graph> word_graph, FirstLists first_words,
                              QueryDomain domain, std::optional<std::size_t> syllable_focus,
                              const ImeQueryToken* token);

  // Decodes once; later calls return at once. Nothing is kept when it fails.
  Status ensure_decoded(const ImeQueryToken* token);
  // The decode goes on from `kept`, the decode of the composition's keys
  // before under the same context, display and focus, and leaves its own
  // there.
  void decode_from(zh_realtime::KeptDecode* kept) { kept_decode_ = kept; }
  // The decode fills the lanes of the lattice whose graph the decoder reads:
  // `kept`, those the composition keeps under the same context, display and
  // focus, or its own.
  void decode_in_lanes(zh_decoder::Lanes* kept);
  // Scores the words from the first key that reach the end and makes the
  // whole-input explanations; the partial words, those ending before the
  // end, wait to be pulled best first (only the best of them, which the
  // scale of every shown first word needs, is pulled now), scored only as
  // far as that order needs when the start context bounds the scores.
  // `exceptions`, when given, keeps what the composition found of the words
  // the bound does not cover, from key to key under one context.
  Status prepare_firsts(std::size_t clean_length, const ImeQueryToken* token);
  void first_exceptions_from(FirstExceptions* exceptions) { first_exceptions_ = exceptions; }
  // Pulls partial words into `partials()` until one more is shown; false
  // when none is left. A rejected word is pulled but never shown.
  Result<bool> pull_partial(const ImeQueryToken* token);
  Status pull_all_partials(const ImeQueryToken* token);
  // Some partial word not pulled yet has kFirst* bits `wanted` accepts.
  bool partial_may_come(const std::function<bool(std::uint8_t kinds)>& wanted) const {
    return unpulled_.may_come(wanted);
  }
  // The partial words not pulled yet whose word is one of `texts`, only
  // those matched without a swap or an inexact syllable when `clean`.
  std::vector<FirstMember> unpulled_with_text(std::span<const std::string> texts, bool clean) const;
  bool pulled(FirstMember member) const { return unpulled_.handed_out(member); }
  // Every first word, all partial words pulled, in their order.
  Result<std::vector<First>> ordered_firsts(const ImeQueryToken* token);
  // The best explanation the filter admits (decoding first), or none.
  Result<std::optional<Explanation>> best(const zh_realtime::CompleteFilter& filter,
                                          const ImeQueryToken* token);
  const Explanation& full(FullIndex index) const {
    return index.whole ? wholes_[index.index] : sentences_[index.index];
  }
  // The admitted flag of a collected page word; fails for a word the map
  // does not hold.
  static Result<bool> full_exists(const MembershipMap& membership, std::string_view word,
                                  const ImeQueryToken* token);

  // The syllable row of the first key that is not a typed letter: the
  // spellings it may start, each with the probability that the best
  // sentences pass through it, best first, at most `top_k`.
  Result<std::vector<zh_lattice::ZhSyllableItem>> syllables(const pinyin::SylDag& graph,
                                                            std::string_view keys, std::size_t key_length,
                                                            std::size_t top_k, const ImeQueryToken* token);
  // Chooses between the literal reading and a swapped one and orders the
  // anchors of the page; `graph`'s clean keys decide the single-key anchor.
  Result<ProductSelection> product_selection(const pinyin::SylDag& graph, const ImeQueryToken* token);

  // The rows of one candidate page, best first, at most `limit`; takes the
  // partial words. The decoder was built over `graph`, the first `consumed`
  // bytes of `keys`; `full_graph` is the graph of all of them, which the
  // overlay hits and the raw row are found for.
  Result<std::vector<Publication>> assemble(const pinyin::SylDag& graph, std::string_view keys,
                                            std::size_t consumed, const pinyin::SylDag& full_graph,
                                            const ZhAnalysisRequest& request, const ProductSelection& selection,
                                            std::size_t limit, const ImeQueryToken* token);
  // A decoded reading as a page row with its unbound receipt.
  Result<Publication> publication(const Explanation& explanation) const;
  // The row as the page shows it, its receipt bound to `request`; a partial
  // word gets its receipt only now.
  Result<FinishedRow> finish_publication(Publication row, const ZhAnalysisRequest& request,
                                         const ImeQueryToken* token) const;
  // The receipt of an explanation, unbound: its arcs frozen with their key
  // pieces, after the query's last context word. A characters-only row
  // ranks by its path score alone.
  Result<choice_receipt::NativeChoicePath> choice_path(const Explanation& explanation,
                                                       bool characters_only) const;
  // The receipt, unbound, of a row made of the first word `first` alone.
  choice_receipt::NativeChoicePath first_choice_path(const zh_lattice::ZhCand& candidate, const First& first,
                                                     choice_receipt::ChoiceOrigin origin,
                                                     bool characters_only, double rank_score) const;

  // The terms that turn a receipt's path score into its rank score, as the
  // decoder gave them: a whole word's own, or a sentence's segmentation
  // prior, character margin and initials bonus.
  Result<terminal_score::TerminalScore> choice_terminal_score(const ZhAnalysisRequest& request,
                                                              const choice_receipt::NativeChoicePath& path,
                                                              const ImeQueryToken* token) const;
  // The receipt's score split into the signed weights learning may change
  // and the parts it may not, read from the model as the decoding left it:
  // a step whose context the decoding never prepared fails.
  Result<choice_observation::Program> choice_score_program(const ZhAnalysisRequest& request,
                                                           const choice_receipt::NativeChoicePath& path,
                                                           const ImeQueryToken* token) const;
  // Every retained explanation as learning sees it, sentences then wholes,
  // each program checked to give back the decoder's scores bit for bit, with
  // the selection's gate.
  Result<choice_observation::TrainingObservation> training_observation(const ZhAnalysisRequest& request,
                                                                       const ProductSelection& selection,
                                                                       const ImeQueryToken* token) const;
  // The key pieces of an anchor's words, one shared list per word in path
  // order; fails when the decoder holds no pieces for one of them.
  Result<std::vector<zh_lattice::SharedPieces>> input_witness(const Explanation& anchor,
                                                              const ImeQueryToken* token) const;
  // The composition of the first `key_length` bytes of `keys` as the lead
  // spells them; the bare keys without a lead.
  Result<zh_composition::ZhComposition> composition(std::string_view keys, std::size_t key_length,
                                                    const ProductSelection& selection,
                                                    const ImeQueryToken* token) const;

  // The domain with its caches, for the decoder of a shorter prefix.
  QueryDomain take_domain() && { return std::move(domain_); }

  const engine::Engine& engine() const { return *engine_; }
  const QueryDomain& domain() const { return domain_; }
  QueryDomain& domain() { return domain_; }
  const zh_realtime::Graph& graph() const { return *domain_.graph; }
  std::optional<std::size_t> syllable_focus() const { return syllable_focus_; }
  const std::vector<Explanation>& sentences() const { return sentences_; }
  const std::vector<Explanation>& wholes() const { return wholes_; }
  // The arcs of the first words scored so far.
  const std::vector<zh_realtime::WordArc>& first_arcs() const { return first_arcs_; }
  std::span<const zh_lattice::SharedPieces> arc_syllables() const { return arc_syllables_; }
  const std::vector<zh_lattice::SharedPieces>& first_arc_syllables() const { return first_arc_syllables_; }
  // The first words scored so far: the wholes' in their order, then the
  // partial words' as they were pulled. Wholes and partials index it.
  const std::vector<First>& firsts() const { return firsts_; }
  // The partial words pulled so far, in their order.
  const std::vector<Partial>& partials() const { return partials_; }
  std::vector<Partial> take_partials() { return std::exchange(partials_, {}); }
  const std::optional<zh_realtime::Decoded>& decoded() const { return decoded_; }
  const std::shared_ptr<const zh_realtime::CompleteScore>& complete_score() const { return complete_score_; }
  const zh_lattice::proof_display::DisplayTransducer* traditional() const {
    return traditional_ ? &*traditional_ : nullptr;
  }
  std::uint32_t layout() const { return layout_; }
  // The graph's terminal node and the raw bytes it covers.
  std::size_t terminal() const { return domain_.graph->positions(); }
  std::size_t raw_end() const { return domain_.graph->consumed(); }

 private:
  Decoder(const engine::Engine& engine, QueryDomain domain) : engine_(&engine), domain_(std::move(domain)) {}

  const engine::Engine* engine_;
  std::optional<std::size_t> syllable_focus_;
  zh_realtime::KeptDecode* kept_decode_ = nullptr;
  zh_decoder::Lanes* lanes_ = nullptr;
  std::unique_ptr<zh_decoder::Lanes> own_lanes_;
  QueryDomain domain_;
  std::vector<Explanation> sentences_;
  std::vector<zh_realtime::WordArc> first_arcs_;
  std::span<const zh_lattice::SharedPieces> arc_syllables_;  // the graph's
  std::vector<zh_lattice::SharedPieces> first_arc_syllables_;
  Status add_partial(const First& first, const ImeQueryToken* token);
  Result<zh_lattice::ZhCand> first_candidate(const First& first, const ImeQueryToken* token) const;
  // Makes the member's first arc and scores it by its start transition.
  Result<First> score_first(FirstMember member, const ImeQueryToken* token);
  FirstScorer first_scorer(const ImeQueryToken* token) {
    return [this, token](FirstMember member) { return score_first(member, token); };
  }
  // The partial words the bound of `transition` does not cover.
  Result<std::vector<FirstMember>> first_bound_exceptions(const StartTransition& transition,
                                                          std::span<const std::uint32_t> partial,
                                                          const ImeQueryToken* token);

  // The words from the first key by their span, each list's first canonical
  // position, and the raw offsets (-1 at a pending node) of the nodes.
  FirstLists first_words_;
  std::vector<std::size_t> first_numbers_;
  std::vector<std::int32_t> raw_offsets_;
  std::optional<StartTransition> start_transition_;
  FirstExceptions* first_exceptions_ = nullptr;
  std::vector<First> firsts_;
  std::size_t whole_firsts_ = 0;  // the wholes' first words lead `firsts_`
  PartialWords unpulled_;         // the partial words not pulled yet
  double first_scale_ = 0;  // the score a first word is shown relative to
  std::vector<Explanation> wholes_;
  std::vector<Partial> partials_;
  std::optional<zh_realtime::Decoded> decoded_;
  std::shared_ptr<const zh_realtime::CompleteScore> complete_score_ =
      std::make_shared<const zh_realtime::CompleteScore>();
  std::optional<zh_lattice::proof_display::DisplayTransducer> traditional_;
  std::uint32_t layout_ = 0;
};

}  // namespace ime::realtime_product
