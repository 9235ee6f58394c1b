/*
 * Builds the decoder of one query and hands out its decoded readings. The arcs are numbered and
 * made into a word graph, or a ready graph is taken over, and the decoder's tables are filled from
 * it. Decoding waits until ensure_decoded, which best and FullStream::create call themselves. Its
 * sentences stand beside the whole-input explanations that prepare_firsts makes, and a FullStream
 * reads both lists by index, so they must not change under it. Lanes or a kept decode must be
 * attached before the first decode to have any effect.
 */
#include "engine/realtime_product/decoder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "base/total_order.h"
#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "engine/realtime_product/first_order.h"
#include "engine/realtime_product/initial_priors.h"
#include "engine/realtime_product/word_graph.h"

namespace ime::realtime_product {
namespace {

using zh_lattice::proof_display::DisplayTransducer;
using zh_realtime::WordArc;

constexpr std::uint32_t kBatchKeyBytes = 11;  // keypad inputs longer than this score in rectangles
constexpr std::string_view kTokenSeparator = "\x1f";

Status check(const ImeQueryToken* token) { return proof_search::check(token); }

std::uint8_t mode_class(std::uint8_t mode) { return mode == 1 ? 1 : mode == 3 ? 3 : 0; }

}  // namespace

QueryDomain query_domain(zh_joint_lm::ProofLm lm, unsigned workers) {
  const format::Lexicon& lexicon = lm.query().engine().assets().lexicon;
  // The context is copied and the lexicon belongs to the engine's assets, so both stay usable when
  // lm is moved into the cache.
  const zh_joint_lm::JointContext initial = lm.query().context();
  return QueryDomain{zh_realtime::CachedLm<zh_joint_lm::ProofLm>(std::move(lm), lexicon, initial, workers),
                     nullptr, false};
}

Result<Decoder> Decoder::create(const engine::Engine& engine, const pinyin::SylDag& graph,
                                std::string_view keys, std::size_t key_length, std::uint32_t layout,
                                bool traditional, std::vector<zh_lattice::WordArc> arcs,
                                FirstLists first_words, QueryDomain domain,
                                std::optional<std::size_t> syllable_focus, const ImeQueryToken* token) {
  // An arc the search did not number is numbered by its canonical position.
  std::vector<std::size_t> order(arcs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted instead of the arcs, which keep their places. Numbers already given stay
  // and still take up a position: in the canonical order c, a, b with a numbered 7, c gets 0 and b
  // gets 2.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return zh_lattice::canonical_cmp(arcs[a], arcs[b]) < 0;
  });
  for (std::size_t position = 0; position < order.size(); ++position) {
    auto& number = arcs[order[position]].number;
    if (!number) number = static_cast<std::uint32_t>(position);
  }
  zh_realtime::KeptGraph word_graph;
  IME_TRY(update_word_graph(engine, word_graph, graph, keys.substr(0, key_length), std::move(arcs), 0, {}, token));
  return over(engine, graph, keys, key_length, layout, traditional, word_graph.graph(), std::move(first_words),
              std::move(domain), syllable_focus, token);
}

Result<Decoder> Decoder::over(const engine::Engine& engine, const pinyin::SylDag& graph, std::string_view keys,
                              std::size_t key_length, std::uint32_t layout, bool traditional,
                              std::shared_ptr<const zh_realtime::Graph> word_graph, FirstLists first_words,
                              QueryDomain domain, std::optional<std::size_t> syllable_focus,
                              const ImeQueryToken* token) {
  for (const auto& list : first_words) {
    IME_TRY(check(token));
    if (!list->finite) return fail(proof_numeric::kNonfinite);
  }
  const std::size_t terminal = graph.end_node();
  // The tables below are filled by the input graph's node numbers, so both graphs must end at the
  // same node.
  if (word_graph->positions() != terminal) return fail(zh_realtime::kInvalidGraph);
  domain.graph = std::move(word_graph);
  // With the limit at 11, a T9 input of 12 bytes scores in batches and one of 11 does not.
  domain.batch_scoring = key_length > kBatchKeyBytes && layout == pinyin::kLayoutT9;

  Decoder decoder(engine, std::move(domain));
  decoder.syllable_focus_ = syllable_focus;
  decoder.arc_syllables_ = decoder.domain_.graph->pieces();
  // A first arc's canonical position: the words of the spans that end
  // earlier, then those before it in its own.
  for (const auto& list : first_words) {
    // Lists ending at nodes 1, 2 and 3 with 4, 3 and 5 words start at 0, 4 and 7, whatever order
    // the lists come in. This has to run before first_words is moved away.
    std::size_t before = 0;
    for (const auto& other : first_words)
      if (other->span.second < list->span.second) before += other->arcs.size();
    decoder.first_numbers_.push_back(before);
  }
  decoder.first_words_ = std::move(first_words);
  const std::string_view typed = keys.substr(0, key_length);
  // The terminal node is included, so the table has terminal + 1 entries; -1 keeps a pending node
  // apart from a real offset of 0.
  for (std::size_t node = 0; node <= terminal; ++node)
    decoder.raw_offsets_.push_back(
        graph.is_pending(node) ? -1 : static_cast<std::int32_t>(graph.consumed_raw(node, typed)));
  decoder.layout_ = layout;
  if (traditional && engine.assets().zh && engine.assets().zh->s2t)
    decoder.traditional_ = DisplayTransducer::create(&*engine.assets().zh->s2t);
  return decoder;
}

Status Decoder::ensure_decoded(const ImeQueryToken* token) {
  if (decoded_) return {};
  const engine::Engine& engine = *engine_;
  const std::uint32_t layout = layout_;
  const zh_realtime::SegmentationPrior segmentation =
      [&](std::span<const std::string_view> texts) -> Result<double> {
    const std::vector<std::string> words(texts.begin(), texts.end());
    return engine.zh_training_segmentation_prior_controlled(words, token);
  };
  const zh_realtime::DictionaryPrior dictionary = [&](std::uint8_t mode, std::uint8_t flags,
                                                      const zh_realtime::SentenceArcs& arcs) {
    // choice_terminal_score adds the same two priors for a receipt; the two sums must stay alike
    // for a replayed row to get the same rank score.
    return t9_initial_dictionary_prior(engine, layout, mode, flags, arcs.texts).first +
           qwerty_initial_dictionary_prior(engine, layout, mode, flags, arcs.texts, arcs.readings, arcs.modes,
                                           arcs.flags)
               .first;
  };
  IME_TRY_ASSIGN(decoded, lanes_ != nullptr ? lanes_->decode(domain_, traditional(), *complete_score_,
                                                             syllable_focus_, engine.zh_path_prior_table(),
                                                             segmentation, dictionary, token)
                                           : zh_realtime::decode(domain_, traditional(), *complete_score_,
                                                                 syllable_focus_, segmentation, dictionary, token,
                                                                 kept_decode_));

  std::vector<Explanation> sentences;
  const auto& arcs = domain_.graph->arcs();
  for (const zh_realtime::SharedPath& path : decoded.sentences) {
    IME_TRY(check(token));
    std::string words;
    std::string reading;
    std::string tokens;
    for (std::size_t i = 0; i < path->arcs.size(); ++i) {
      const WordArc& arc = arcs[path->arcs[i]];
      words += arc.text;
      if (i > 0) {
        reading += '\'';
        tokens += kTokenSeparator;
      }
      reading += *arc.reading;
      tokens += arc.text;
    }
    // Rejection is tested on the arcs' own text, since path->text may be converted for display. A
    // rejected sentence is left out of sentences_ but remains in decoded_.
    if (engine.zh_candidate_rejected(words)) continue;
    Explanation explanation;
    explanation.candidate = {path->text, std::move(reading), std::move(tokens), 1.0, raw_end()};
    explanation.origin = SentenceOrigin{mode_class(path->mode), path->arcs};
    explanation.rank_score = path->rank_score;
    explanation.raw_score = path->lm_score;
    explanation.flags = path->flags & 0xF;
    explanation.mode = path->mode;
    sentences.push_back(std::move(explanation));
  }
  sort_explanations(sentences);
  IME_TRY(check(token));
  // Both members are set after the last step that can fail, so a filled decoded_ means that
  // sentences_ is complete; a cancelled call leaves it empty and the next call decodes again.
  sentences_ = std::move(sentences);
  decoded_ = std::move(decoded);
  return {};
}

void Decoder::decode_in_lanes(zh_decoder::Lanes* kept) {
  if (kept == nullptr) {
    // The lanes sit on the heap, so lanes_ stays valid when the decoder is moved. A caller's lanes
    // are only borrowed and must live until the decode is done.
    own_lanes_ = std::make_unique<zh_decoder::Lanes>();
    kept = own_lanes_.get();
  }
  lanes_ = kept;
}

Result<std::optional<Explanation>> Decoder::best(const zh_realtime::CompleteFilter& filter,
                                                 const ImeQueryToken* token) {
  IME_TRY(ensure_decoded(token));
  const Explanation* found = nullptr;
  for (const auto* list : {&sentences_, &wholes_}) {
    for (const Explanation& explanation : *list) {
      IME_TRY(check(token));
      // Sentences are scanned first and give way only to an explanation that ranks before the one
      // held, so a sentence wins a tie. Wholes take part only once prepare_firsts has made them,
      // which this call does not do.
      if (explanation.matches(filter, layout_) &&
          (found == nullptr || Explanation::before(explanation, *found)))
        found = &explanation;
    }
  }
  if (found == nullptr) return std::optional<Explanation>();
  return std::optional<Explanation>(*found);
}

Result<bool> Decoder::full_exists(const MembershipMap& membership, std::string_view word,
                                  const ImeQueryToken* token) {
  IME_TRY(check(token));
  const auto found = membership.find(word);
  // An uncollected word is an error and not false, which would mean collected but not admitted.
  if (found == membership.end()) return fail("finite membership target was not collected");
  return found->second.admitted;
}

Result<FullStream> FullStream::create(Decoder& decoder, const zh_realtime::CompleteFilter& filter,
                                      const ImeQueryToken* token) {
  IME_TRY(decoder.ensure_decoded(token));
  FullStream stream;
  for (const bool whole : {false, true}) {
    const auto& list = whole ? decoder.wholes() : decoder.sentences();
    for (std::size_t i = 0; i < list.size(); ++i) {
      IME_TRY(check(token));
      if (list[i].matches(filter, decoder.layout())) stream.entries_.push_back({whole, i});
    }
  }
  std::stable_sort(stream.entries_.begin(), stream.entries_.end(),
                   [&](const FullIndex& a, const FullIndex& b) {
                     return Explanation::before(decoder.full(a), decoder.full(b));
                   });
  std::set<std::string_view> words;
  // Sorting first makes the entry kept for each word its best one: a word found at places 0 and 3
  // keeps place 0. The views in the set point into the decoder's explanations, not into the
  // entries being shifted.
  std::erase_if(stream.entries_, [&](const FullIndex& entry) {
    return !words.insert(decoder.full(entry).candidate.w).second;
  });
  IME_TRY(check(token));
  return stream;
}

Result<std::optional<Explanation>> FullStream::next(const Decoder& decoder, const ImeQueryToken* token) {
  IME_TRY(check(token));
  // The cursor moves only when an entry is handed out, so a cancelled call skips nothing. Entries
  // are bare indices, so the decoder must be the one the stream was created from.
  if (cursor_ >= entries_.size()) return std::optional<Explanation>();
  return std::optional<Explanation>(decoder.full(entries_[cursor_++]));
}

}  // namespace ime::realtime_product
