#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ordered_chunks/ordered_chunks.h"
#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_source_bounds/source_bounds.h"
#include "certified/zh_personal_evidence/evidence_row.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/prediction_error.h"
#include "certified/zh_prediction/prediction_page.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_composition/zh_composition.h"
#include "chinese/zh_lattice/rank_order.h"
#include "chinese/zh_lattice/span_table.h"
#include "data/aux_cache/aux_file.h"
#include "data/format/lexicon.h"
#include "data/lexical_prefix_index.h"
#include "data/overlay/overlay_set.h"
#include "data/translit/translit_index.h"
#include "data/zh_probability/probability_row.h"
#include "data/zh_probability/probability_row_view.h"
#include "engine/engine/candidate_map.h"
#include "engine/engine/engine_assets.h"
#include "engine/engine/engine_runtime.h"
#include "engine/engine/tsv_text.h"
#include "engine/engine/zh_personal_root.h"
#include "learning/choice_receipt/choice_query.h"
#include "learning/zh_choice/reading_registration.h"
#include "user/user_model/user_model.h"

// The realtime analysis's page, rows and observation belong to the realtime
// decoder and choice learning, which build on the engine.
namespace ime::choice_event {
struct PageAnalysis;
}
namespace ime::choice_observation {
struct ObservedChoice;
struct TrainingObservation;
}  // namespace ime::choice_observation
namespace ime::choice_receipt {
struct NativeChoicePath;
}
namespace ime::choice_joined {
struct EditedInput;
struct Selection;
}  // namespace ime::choice_joined
namespace ime::proof_search {
struct Arc;
}
namespace ime::realtime_product {
class Decoder;
struct Publication;
class ZhSession;
struct TrainingAnalysis;
}  // namespace ime::realtime_product
namespace ime::zh_lattice::proof_display {
class DisplayTransducer;
}

namespace ime::engine {

using overlay::OverlaySet;

// A committed Chinese composition: its text and its pinyin reading, the
// syllables separated by apostrophes.
struct ZhCompositionText {
  std::string text;
  std::string reading;
};

// What `Engine::zh_learn_composition` did: nothing, or learned a word the
// lexicon already lists under the reading, or one it does not.
enum class ZhLearnOutcome : std::uint8_t { kDeclined = 0, kKnownReading = 1, kNewReading = 2 };

// A caller's rows of previous words, kept across the contexts of one query:
// a null row records that the word has no bigram context.
using ZhRowViewCache =
    std::unordered_map<std::uint32_t, std::shared_ptr<const zh_probability::ZhProbabilityRowView>>;
using ZhRowCache = std::unordered_map<std::uint32_t, std::shared_ptr<const zh_probability::ZhProbabilityRow>>;

// The word id of the sentence start in n-gram contexts, and of a context
// word a version-5 lexicon does not hold.
inline constexpr std::uint32_t kSentenceStartId = 0xFFFFFFFF;
inline constexpr std::uint32_t kUnknownWordId = 0xFFFFFFFE;

// The language-model ids of the last context token (`near`) and the one
// before it (`far`).
struct ZhContextIds {
  std::optional<std::uint32_t> near;
  std::optional<std::uint32_t> far;
  friend bool operator==(const ZhContextIds&, const ZhContextIds&) = default;
};

// Completing the unfinished last syllable of a Chinese input: the words
// whose code is `code` followed by the rest of one syllable, offered to the
// span (start, end) of a word search. Scores and bounds continue the path
// that led to `start`.
struct ZhPrefixQuery {
  std::string_view code;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  // The transliteration entries to search, [lo, hi).
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  double base_score = 0.0;
  // Charged per code byte the completion adds (`zh_completion_extra`).
  double per_byte_penalty = 0.0;
  // The end nodes of the path's syllables so far, at most 7.
  std::span<const std::uint16_t> bounds;
  zh_lattice::PathFlags flags;
  std::uint8_t match_class = 0;
  zh_lattice::SharedPieces pieces;
};

// A query as the user may have meant to type it, and how unlikely that is:
// the lower the cost, the more plausible.
struct FuzzyPrefix {
  std::string text;
  double cost = 0.0;
  friend bool operator==(const FuzzyPrefix&, const FuzzyPrefix&) = default;
};

// A written traditional Mongolian suffix and its lexicon count (0 when the
// lexicon lacks it).
struct MvfSuffix {
  std::string text;
  double frequency = 0.0;
  friend bool operator==(const MvfSuffix&, const MvfSuffix&) = default;
};

// Sizes of two flat indexes, for diagnostics: the keys (8-byte offsets) and
// values (12-byte arcs) of the abbreviation index, and the keys (8-byte
// offsets) and word ids (4-byte values) of the transliteration code prefixes.
struct IndexStats {
  std::uint64_t abbrev_offsets = 0;
  std::uint64_t abbrev_arcs = 0;
  std::uint64_t translit_offsets = 0;
  std::uint64_t translit_values = 0;
  friend bool operator==(const IndexStats&, const IndexStats&) = default;
};

// What a Chinese word search worked through and how often its bounds held
// it back: the walk states it took, the nodes at which a walk took fewer
// states than arrived, the steps that found more exact words than a step takes, and the
// arcs ranked below the cut of their span, kept as secondary arcs or left out.
struct ZhSearchCounters {
  std::size_t states = 0;
  std::size_t most_states = 0;  // of one start
  std::size_t cap_binds = 0;
  std::size_t id_cap_binds = 0;
  std::size_t below_cut = 0;
  std::size_t cut_dropped = 0;
  std::size_t lifted = 0;  // arcs made beyond the best of their lane for a word pair

  void add(const ZhSearchCounters& other);
};

// Which of the words a Chinese word search finds become arcs: all of them,
// for tools and tests that list every arc, or those a decoder can enter
// without the language model's support: the 48 best of every span and lane
// by ranking (ties with the 48th included) and every word of a span over the
// syllable row's focus node, and with the lexicon's word pairs those that a
// pair row lifts after a word ending where the span starts (after `context`,
// the query's word before the keys, at the start). The search makes all of
// them whenever personal state or trigram rows could bring another word back
// into a decoder.
struct ZhArcDemand {
  bool every_word = true;
  std::optional<std::size_t> focus;
  std::optional<std::uint32_t> context;
};

// What a first word's arc is, as the page groups first words: matched
// without any penalty, a word of one character, of several.
inline constexpr std::uint8_t kFirstExact = 0x1;
inline constexpr std::uint8_t kFirstOneCharacter = 0x2;
inline constexpr std::uint8_t kFirstCharacters = 0x4;

// Every word of one span from node 0 (the per-span cut aside), as the first
// words of a decoder take them: the arcs of the span's table without a swap
// in rank order, then those of its table with one. Made once with the span
// and shared, unchanged, by every search that keeps the span.
struct ZhFirstWords {
  zh_lattice::Span span;
  std::vector<zh_lattice::WordArc> arcs;
  std::vector<double> keys;            // each arc's rank key: its rank value plus its path score
  std::size_t swapped_from = 0;        // the first arc of the swapped table
  std::vector<std::uint32_t> by_word;  // the arcs' indices, by (word id, index)
  std::vector<std::uint8_t> kinds;     // each arc's kFirst* bits
  double top_score = 0;                // the highest arc score, 0 without arcs
  bool finite = true;                  // every arc's score is finite

  // The indices of the arcs of `word`, ascending.
  std::span<const std::uint32_t> of_word(std::uint32_t word) const;
  // How many arcs come before arc `index` in the canonical order of arcs.
  std::size_t canonical_rank(std::size_t index) const;
};

// The words a Chinese word search found over a syllable graph: the arcs it
// made, sorted by (start, end, id), each numbered in the complete canonical
// list of the kept arcs, and the words of every span that starts at node 0,
// by the span's end.
struct ZhSearchState;

// How many arcs the complete canonical list of one span holds.
struct ZhSpanCount {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint32_t count = 0;
};

struct ZhWordSearch {
  std::vector<zh_lattice::WordArc> all;
  std::vector<std::shared_ptr<const ZhFirstWords>> from_start;
  ZhSearchCounters counters;
  // Every span with arcs, by (start, end).
  std::vector<ZhSpanCount> spans;
  // `all` holds the arcs that end at this node or later; those that end
  // earlier are the kept search's of the key before, numbered as they were
  // within their spans. 0 unless the search was asked for changes only.
  std::uint16_t changed_from = 0;

  // Every arc of `from_start`, span by span.
  std::vector<zh_lattice::WordArc> first_arcs() const;
};

inline constexpr std::string_view kAssetsShared =
    "engine assets are shared; finish asset loading before sharing";

// The outcome of trying a cache file while a language opens.
struct CacheAttempt {
  bool installed = false;
  // Why the file was not installed; none when it was not tried at all.
  std::optional<aux_cache::Refusal> refusal;
};

// One step of a reading walk through the lexical prefix index: the words whose
// reading ends here (at most 400, index order; `capped` when there were more),
// the entries that go on, and where the walk stands.
struct IndexedTranslitStep {
  // The entries whose code is the node's, and the first 400 of them, the
  // words a step offers.
  lexical_prefix_index::EntryRange exact;
  lexical_prefix_index::EntryRange words;
  lexical_prefix_index::EntryRange continuing;
  lexical_prefix_index::Cursor cursor;
  bool capped = false;
  friend bool operator==(const IndexedTranslitStep&, const IndexedTranslitStep&) = default;
};

// One view of the conversion engine for one language: shared read-only
// assets, a copy-on-write runtime, overlays, an optional personal model and
// the query configuration. Copying a view shares every handle. The assets
// are only ever held by strong references, so the reference count alone
// tells whether a view is their only holder.
class Engine {
 public:
  // A new view over an opened lexicon; recall switch 0 is `fuzzy`. Builds
  // no index but, for Chinese, the lexical prefix index of the empty
  // transliteration index, over `syllables` when given (a table read from
  // the lattice cache) or else over a table built for this engine.
  static Engine shell(format::Lexicon lexicon, bool fuzzy,
                      std::shared_ptr<const pinyin::SyllableTable> syllables = nullptr);
  // `shell`, then the main derived indexes.
  static Engine with_flags(format::Lexicon lexicon, bool fuzzy);
  static Engine create(format::Lexicon lexicon) { return with_flags(std::move(lexicon), true); }
  static Engine from_shared_assets(std::shared_ptr<EngineAssets> assets);

  std::shared_ptr<EngineAssets> shared_assets() const { return assets_; }
  const EngineAssets& assets() const { return *assets_; }
  // Mutable assets while this view is their only holder.
  Result<EngineAssets*> assets_mut();
  const EngineRuntime& runtime() const { return *runtime_; }
  // Copies the runtime first when another view shares it.
  EngineRuntime& runtime_mut();

  // The attached personal model, or null. Views made from this one hold the
  // same model until one of them changes it: the model copies itself first.
  const user_model::UserModel* user() const { return user_ ? &*user_ : nullptr; }
  user_model::UserModel* user_mut() { return user_ ? &*user_ : nullptr; }
  void set_user(std::optional<user_model::UserModel> model) { user_ = std::move(model); }

  // Learning from committed words, each normalised with `norm_token`. An
  // empty context starts a new sentence, which fades the recency cache and
  // decays the fallback counts by `decay`; otherwise the last context word
  // opens the pair chain unless it is a block word. The recency cache learns
  // while the cache gamma is above 0; the attached user model learns, or the
  // runtime's fallback counts when none is attached. No words, or an
  // attached model that is incognito: nothing at all.
  void learn_incremental(const std::vector<std::string>& words, const std::vector<std::string>& context,
                         double decay);
  void learn(const std::vector<std::string>& words, double decay) { learn_incremental(words, {}, decay); }
  // `learn_incremental`, then the Chinese composition when one is given;
  // when either learned something, the attached user model is saved. True
  // when the composition was learned. A failed save is the error (the words
  // stay learned in memory); an unconfirmed durability is not one.
  Result<bool> learn_committed(const std::vector<std::string>& words, const std::vector<std::string>& context,
                               double decay, const std::optional<ZhCompositionText>& composition);
  // Learns a composed Chinese word of 2 to 8 Chinese characters with one
  // full-keyboard syllable per character into the attached user model, or
  // into the runtime's volatile words when none is attached. Declined
  // without Chinese assets, for any other text or reading, and when the
  // learner refuses (a blocked word, an incognito model).
  ZhLearnOutcome zh_learn_composition(std::string_view text, std::string_view reading);
  // A guessed reading for each imported word of 2 to 8 Chinese characters
  // that the lexicon lacks but whose every character it holds: the
  // characters' most probable single syllables (the smaller code on a tie)
  // joined by apostrophes. Words without one are left out.
  std::unordered_map<std::string, std::string> zh_infer_readings_batch(
      std::span<const std::string> words) const;
  // Counts the word in the fallback counts and, `with_reading`, learns it
  // with its reading (stamped `time`) into the runtime's volatile words and
  // reading support. A block word is refused.
  bool zh_learn_word_volatile(const std::string& text, const std::string& reading, bool with_reading,
                              double time);

  // What the user chose among Chinese candidates, kept in the attached user
  // model or, without one, in the runtime. Changing it first makes that
  // store exclusive to this view.
  const choice_model::ChoiceModel& zh_choice_model() const;
  const signed_choice::SignedChoiceState& zh_choice_state() const { return zh_choice_model().signed_state; }
  choice_model::ChoiceModel& zh_choice_model_mut();
  // Rebuilds the Chinese words of the registered readings.
  void refresh_choice_words();
  // False for an empty surface, one the engine's block list blocks as a
  // word, and, with a user model, when it is incognito or blocks the word.
  bool zh_choice_learning_allowed(std::string_view surface) const;
  // Registers the reading a Chinese word was chosen under (see
  // `zh_choice::register_reading`); fails with a fixed message and changes
  // nothing when the engine, the surface or the reading does not allow it.
  Result<zh_choice::RegistrationOutcome> zh_choice_register_reading(std::string_view surface,
                                                                    std::string_view reading);
  bool zh_choice_arc_registered(std::string_view text) const;
  bool zh_choice_word_admitted(std::string_view word) const;
  bool zh_candidate_rejected(std::string_view text) const;

  // The personal stores Chinese evidence reads: the attached user model's,
  // else the runtime's fallback counts.
  const user_model::PersonalPairs& zh_pair_store() const;
  const std::unordered_map<std::string, double>& zh_unigram_counts() const;

  // The text a personal store counts a word under: lower-cased when the
  // attached model folds case, the text itself otherwise.
  std::string zh_evidence_key(std::string_view text) const;
  // The texts personal evidence ignores: every block-list text of the
  // engine and of the attached model.
  zh_personal_evidence::ZhMaskSet zh_personal_global_masks() const;
  // Whether the personal counts hold a positive finite count of the word's
  // key and no block list names it.
  bool zh_has_learned_word(std::string_view text) const;
  // The root row of a query: for a non-empty tail the root's history row
  // (or an empty row when the history knows no context), for an empty tail
  // the usage row when one is given (sharing its counts) or a row over the
  // personal unigram counts. Masked: the global masks and the root's.
  Result<zh_personal_evidence::ZhEvidenceRow> zh_conditional_root(
      std::string_view tail, const ZhPersonalRoot& root, const zh_personal_evidence::ZhEvidenceRow* usage,
      const ImeQueryToken* token) const;
  // The row of the words that followed a previous word (0xFFFFFFFF: none; bit
  // 31: a user word) in the personal pair store, masked by the global masks
  // and by the block lists' words after that word.
  Result<zh_personal_evidence::ZhEvidenceRow> zh_conditional_previous(bool has_previous,
                                                                      std::uint32_t previous,
                                                                      const ImeQueryToken* token) const;

  // Personal history of a Chinese context. The context tail is the trailing
  // run of Chinese characters of the tokens joined; a context of a pair
  // table matches it when it is a non-empty suffix made of Chinese
  // characters only. Controlled forms give nothing once cancelled.
  static std::optional<std::string> zh_personal_context_tail_controlled(std::span<const std::string> tokens,
                                                                        const ImeQueryToken* token);
  static ZhHistoryMatch zh_personal_history_matches_controlled(std::string_view text,
                                                               std::string_view candidate,
                                                               const ImeQueryToken* token);
  // The longest matching context among the keys (previous U+001F word) of
  // positive finite counts, with the words that followed it. Malformed keys
  // and unusable counts are skipped.
  static std::optional<ZhHistoryRowView> zh_personal_history_row_controlled(
      std::string_view text, const std::unordered_map<std::string, double>& pairs,
      const ImeQueryToken* token);
  // The same looked up in the personal pair store's rows.
  std::optional<ZhHistoryRow> zh_personal_history_from_index(std::string_view text,
                                                             const ImeQueryToken* token) const;
  // The recent-history context is only looked for while the cache gamma and
  // the recency cache's total are above 0.
  std::optional<ZhPersonalRoot> zh_personal_root_controlled(std::span<const std::string> tokens,
                                                            const ImeQueryToken* token) const;
  ZhPersonalRoot zh_personal_root(std::span<const std::string> tokens) const;

  // Completion, prediction and correction, for every language: at most
  // `count` (word, score) rows, best first. They only read the engine. The
  // controlled forms stop at their cancellation points once the token fired
  // and then give no rows at all.
  //
  // How the typed word may end; an empty (normalised) query predicts.
  CandidateList complete(std::string_view query, std::span<const std::string> context,
                         std::uint32_t count) const;
  Result<CandidateList, QueryCancelled> complete_controlled(std::string_view query,
                                                            std::span<const std::string> context,
                                                            std::uint32_t count,
                                                            const ImeQueryToken* token) const;
  // Which words may follow the context.
  CandidateList predict(std::span<const std::string> context, std::uint32_t count) const;
  Result<CandidateList, QueryCancelled> predict_controlled(std::span<const std::string> context,
                                                           std::uint32_t count,
                                                           const ImeQueryToken* token) const;
  // Words the typed word may have been meant as; a lexicon word comes first.
  // A word of more than kMaxCorrectedCharacters characters (typed text, not
  // a word) has none: its variants alone would cost the square of its length.
  static constexpr std::size_t kMaxCorrectedCharacters = 64;
  CandidateList correct(std::string_view word, std::span<const std::string> context,
                        std::uint32_t count) const;
  Result<CandidateList, QueryCancelled> correct_controlled(std::string_view word,
                                                           std::span<const std::string> context,
                                                           std::uint32_t count,
                                                           const ImeQueryToken* token) const;

  // Scores of what the user typed, for every language: the personal model's
  // (or the fallback counts') and the recency cache's score of a word after
  // the last context token; 0 for block-list texts.
  double user_score(std::string_view word, std::span<const std::string> context) const;
  double cache_score(std::string_view word, std::span<const std::string> context) const;
  // The base score mixed with the user score (weight 0.3, for Chinese
  // 0.3 n / (n + 20) with n the personal total) once anything was learned,
  // and with the cache score (weight the cache gamma) once the cache holds
  // anything; the base unchanged when neither applies.
  double blend(double base, std::string_view word, std::span<const std::string> context) const {
    return blend_with_root(base, word, context, nullptr);
  }
  // Whether `blend_with_root` mixes anything into a score: learned words or
  // pairs, or the recency cache. Without it a blend returns the score.
  bool blends_personal_evidence() const;
  // With a root, the user and cache scores follow its contexts and masks.
  double blend_with_root(double base, std::string_view word, std::span<const std::string> context,
                         const ZhPersonalRoot* root) const;
  // The recency cache's score of the word after the root's recent context.
  double zh_root_cache_score(std::string_view word, const ZhPersonalRoot& root) const;

  // Upper bounds of the language model's next-word probabilities for
  // certified search: the unigram prior, and per previous word the largest
  // probability that its bigram or any trigram context ending in it gives a
  // word above that prior (the sentence start is context 0xFFFFFFFF).
  Result<proof_source_bounds::SourceBounds> proof_source_bounds(const ImeQueryToken* token) const;
  // Natural-log score intervals of the query words (bit 31: user words) from
  // the source's bounds, widened by the signed personal weights: per word, per
  // (context, word) where a row or a pair weight applies, and a hull per word.
  Result<proof_source_bounds::SignedScoreBounds> proof_signed_score_bounds(
      const proof_recent::RecentSource& source, const std::set<std::uint32_t>& words,
      const proof_source_bounds::SignedQueryContext& query, const proof_numeric::Envelope& envelope,
      const ImeQueryToken* token) const;

  static bool same_query_configuration(const Engine& a, const Engine& b);
  static bool same_query_view(const Engine& a, const Engine& b);

  // The bits of the recall mask, named as the host's recall options are.
  static constexpr std::uint32_t kRecallMask = 0x3ff;
  static constexpr std::uint32_t kRecallFuzzy = 0x1;
  static constexpr std::uint32_t kRecallEdit = 0x2;
  static constexpr std::uint32_t kRecallMorph = 0x4;
  static constexpr std::uint32_t kRecallAbbrev = 0x8;
  static constexpr std::uint32_t kRecallTranslitFuzzy = 0x10;
  static constexpr std::uint32_t kRecallTranslitMorph = 0x20;
  static constexpr std::uint32_t kRecallTranslitOmit = 0x40;
  static constexpr std::uint32_t kRecallWlComplete = 0x80;
  static constexpr std::uint32_t kRecallNumAssoc = 0x100;
  static constexpr std::uint32_t kRecallPhraseAssoc = 0x200;

  std::uint32_t recall_flags() const { return recall_flags_; }
  // Bits 10 and above are ignored.
  void set_recall_flags(std::uint32_t mask) { recall_flags_ = mask & kRecallMask; }
  double cache_gamma() const { return cache_gamma_; }
  void set_cache_gamma(double gamma) { cache_gamma_ = gamma; }
  bool phrase_in_complete() const { return phrase_in_complete_; }
  void set_phrase_in_complete(bool on) { phrase_in_complete_ = on; }

  const std::string& lang() const { return assets_->lexicon.lang(); }
  std::string phrase_disp(std::uint32_t phrase) const;

  // Table loaders, each forwarding to its table group: a missing or
  // unreadable file changes nothing and is no failure; the only failure is
  // shared assets.
  Result<LoadCount> load_suffix_raw(const std::filesystem::path& path);
  Result<LoadCount> load_suffix_table(const std::filesystem::path& path);
  Result<LoadCount> load_suffix_translit(const std::filesystem::path& path);
  Result<LoadCount> load_suffix_chain(const std::filesystem::path& path);
  Result<LoadCount> load_phrase_code(const std::filesystem::path& path);
  Result<LoadCount> load_phrase_wl(const std::filesystem::path& path);
  Result<LoadCount> load_blocklist(const std::filesystem::path& path);
  Result<LoadCount> load_keymap(const std::filesystem::path& path);
  Result<LoadCount> load_merge(const std::filesystem::path& path);
  Result<LoadCount> load_stem_bigram(const std::filesystem::path& path);
  Result<LoadCount> load_num_bigram(const std::filesystem::path& path);
  // Hands a GB 2010 table to the process for "mvf" only; reports nothing.
  void load_gb2010(const std::filesystem::path& path);
  Result<zh_lattice::TextTableLoad> load_zh_readings(const std::filesystem::path& path);
  Result<zh_lattice::TextTableLoad> load_zh_s2t(const std::filesystem::path& path);

  // Reads "<lang>_translit.tsv" and replaces the transliteration index, its
  // prefix map and (for Chinese) its lexical prefix index; merges the
  // phrase abbreviations it yields into the abbreviation map, which ends up
  // owned. A file that cannot be read changes nothing (`read` is false).
  // `taken` counts the entries, `skipped` the lines that gave none.
  Result<LoadCount> load_translit(const std::filesystem::path& path,
                                  const translit::BuildWorkers& workers = {});

  // The cache files beside the lexicon. Trying one installs it in place of
  // the indexes it holds when it fits this lexicon; a missing, stale or
  // damaged file is refused and changes nothing. The writers save only
  // indexes this process built, and report whether the file was written.
  Result<CacheAttempt> try_load_core_aux(const std::filesystem::path& dir);
  bool save_core_aux(const std::filesystem::path& dir) const;
  // Only "zh" and "mvf" read their transliteration cache.
  Result<CacheAttempt> try_load_translit_aux(const std::filesystem::path& dir);
  bool save_translit_aux(const std::filesystem::path& dir) const;
  // The Chinese tables of a probability lexicon (`open_engine` reads the
  // cache before the shell, which takes its syllable table): the readings,
  // the conversion table, the segmentation table and the rank order read
  // from it take the place of what their loaders would have read. The rank
  // order must fit the transliteration index (`zh_rank_order_fits`).
  Status install_zh_tables(zh_lattice::ZhReadings readings, std::optional<zh_lattice::ZhS2T> s2t,
                           zh_segmentation::Segmentation segmentation, zh_lattice::RankOrder rank_order,
                           zh_lattice::RareWords rare_words);
  // Whether a cached rank order orders this engine's transliteration entries
  // (one pass over them, no sort); false without a lexical prefix index.
  bool zh_rank_order_fits(const zh_lattice::RankOrder& rank_order) const;
  // Computes the rank order of a Chinese engine unless one is installed, so
  // that an open ends with one.
  Status prepare_zh_rank_order();
  bool save_lattice_aux(const std::filesystem::path& dir) const;

  // Builds every derived index (`MainIndexes::build`).
  static constexpr std::size_t kMainIndexWorkers = MainIndexes::kWorkers;
  Status build_main_indexes(std::size_t workers = kMainIndexWorkers);

  // Transliteration and reading queries. Controlled ones stop at their
  // cancellation points once the token is cancelled and return nothing
  // partial. Entry positions index the transliteration index; ranges outside
  // it are programming errors.

  // Words typed with `code` or a code continuing it: the prefix map's list
  // below five characters, else at most the first 400 matching entries.
  std::vector<std::uint32_t> translit_bucket(std::string_view code) const;
  // Words whose code is exactly `code` within the first n entries, at most
  // 400, ascending by id.
  static Result<std::vector<std::uint32_t>, QueryCancelled> translit_exact_ids_in_controlled(
      const EngineAssets& assets, std::string_view code, std::size_t n, const ImeQueryToken* token);
  std::vector<std::uint32_t> translit_exact_ids_pub(std::string_view code) const;
  Result<std::vector<std::uint32_t>, QueryCancelled> translit_exact_ids_pub_controlled(
      std::string_view code, const ImeQueryToken* token) const;
  lexical_prefix_index::EntryRange translit_root_range() const;
  // The indexed operations need the lexical prefix index (Chinese only);
  // asking another language is a programming error.
  Result<IndexedTranslitStep, QueryCancelled> indexed_translit_step_controlled(
      lexical_prefix_index::Cursor cursor, pinyin::Sid sid, const ImeQueryToken* token) const;
  Result<lexical_prefix_index::SidMask, QueryCancelled> indexed_translit_mask_controlled(
      lexical_prefix_index::Cursor cursor, const ImeQueryToken* token) const;
  Result<std::vector<lexical_prefix_index::ReadingStep>, QueryCancelled> indexed_reading_steps_controlled(
      std::span<const lexical_prefix_index::Cursor> cursors, const ImeQueryToken* token) const;
  // The entries of a trie node's exact range in the word search's rank
  // order: value descending (ln(max(share, 1e-12)) + ln P(reading | word),
  // the search's rank key less the path score, so key = value + path score
  // to the bit), then word id ascending, then position ascending; positions
  // are entry positions of the transliteration index. `exact` must be the
  // exact range of a node (a step's or a reading step's), or empty. The
  // table comes from the Chinese tables cache or was computed at open; after
  // the readings or the index were replaced the first call computes it
  // again. Empty for an engine without Chinese assets.
  zh_lattice::RankedRange zh_rank_order(lexical_prefix_index::EntryRange exact) const;
  // The distinct words of the ranges, ascending.
  Result<std::vector<std::uint32_t>, QueryCancelled> indexed_reading_words_controlled(
      std::span<const lexical_prefix_index::EntryRange> ranges, const ImeQueryToken* token) const;
  // An upper bound, as a natural logarithm, of the unigram probability of
  // any word of the entry range; 0.0 without Chinese assets.
  Result<double, QueryCancelled> translit_range_prior_controlled(std::uint64_t start, std::uint64_t end,
                                                                 const ImeQueryToken* token) const;
  // The k best words under a typed prefix; beyond four characters only the
  // first `scan_limit` matching entries are ranked.
  Result<std::vector<std::uint32_t>, QueryCancelled> translit_prefix_top_controlled(
      std::string_view prefix, std::uint64_t k, std::uint64_t scan_limit, const ImeQueryToken* token) const;
  // Positions of the lexicon's trigram contexts whose first word is w.
  std::pair<std::uint32_t, std::uint32_t> zh_trigram_successor_range(std::uint32_t w) const;

  std::vector<std::string> suffix_code_bucket(std::string_view code) const;
  bool pair_blocked(std::string_view a, std::string_view b) const;
  std::string norm_token(std::string_view token) const;
  double zh_reading_ln(std::uint32_t word, std::string_view reading) const;
  // Chinese probability contexts: the rows after two previous words (`far`
  // before `near`), read in place or worked out into maps; both forms give
  // the same numbers. Without `near` (or, in a probability lexicon, with the
  // sentence start as `near`) the sentence-start row stands in at half
  // weight. Rows of previous words go into the caller's cache. Need the
  // main indexes.
  Result<zh_probability::ZhProbabilityContextView, QueryCancelled> zh_probability_context_view_controlled(
      std::optional<std::uint32_t> far, std::optional<std::uint32_t> near, ZhRowViewCache& cache,
      const ImeQueryToken* token) const;
  Result<zh_probability::ZhProbabilityContext, QueryCancelled> zh_probability_context_controlled(
      std::optional<std::uint32_t> far, std::optional<std::uint32_t> near, ZhRowCache& cache,
      const ImeQueryToken* token) const;
  // The unigram share of a word; 0 for a negative id.
  double zh_uni_prob(std::int32_t word) const;
  // The unigram value every language backs off to: after a numeric or
  // foreign token a suffix's raw count stands in for its unigram count; a
  // lexicon with discounts takes the larger of a tenth of it and the word's
  // continuation share.
  double p_uni_gated(std::uint32_t word, bool after_numeric) const;
  // `p_uni_gated` of a lexicon word, 0 for any other text.
  double p_uni_str(std::string_view word, bool after_numeric) const;
  // The sum of the scores, added smallest first from -0.0 so that it never
  // depends on the map's order.
  static double zh_probability_mass(const std::unordered_map<std::string, double>& scores);

  // Next-word scores of the static language model after the context tokens
  // (oldest first, "<s>" the sentence start), from the lexicon's bigram and
  // trigram rows; never a score of 0.
  std::unordered_map<std::string, double> model_scores_base(std::span<const std::string> tokens) const;
  // The base scores, raised by the words that follow numbers after a numeric
  // last token (`numAssoc`); when still empty (`morph`), the scores of an
  // unknown last word's stem, or else its stem's successors.
  std::unordered_map<std::string, double> model_scores(std::span<const std::string> tokens) const;

  // Whether the engine's block list names the word, as a word or in a blocked
  // association, or the attached model's names its key.
  bool zh_word_blocked(std::string_view word) const;
  // Whether the engine's block list or the attached model's names the word
  // as one never to offer.
  bool word_blocked(std::string_view word) const;
  // The rest of every lexicon word that begins with the last context words
  // (up to 8 characters of them, whole tokens), with its best share among
  // the words that begin so; block-list texts and the texts blocked after the
  // last token are left out.
  std::unordered_map<std::string, double> zh_word_continuations(std::span<const std::string> tokens) const;
  // Lexicon words that begin with the prefix, most frequent first: from 5
  // characters on the 400 most frequent (then lower id), below that the
  // flat prefix index's list for the exact prefix.
  std::vector<std::uint32_t> prefix_bucket(std::string_view prefix) const;
  // Replaces `out` by the first `k` ids of the prefix's bucket (all of a
  // smaller one), found without building the whole bucket. A long prefix is
  // searched for within `within` (see `Lexicon::prefix_range_in`).
  void prefix_best(std::string_view prefix, std::size_t k, std::vector<std::uint32_t>& out,
                   std::optional<format::IdRange> within = std::nullopt) const;
  std::vector<std::string> debug_prefix_bucket(std::string_view prefix) const;
  // A phrase's tokens as stored, cut at every space.
  std::vector<std::string> phrase_toks(std::uint32_t phrase) const;
  // Every written traditional Mongolian suffix, the most frequent first (then
  // in byte order); empty for any other language.
  std::vector<MvfSuffix> all_mvf_suffixes() const;
  IndexStats debug_index_stats() const;

  // Misspelt and mistyped alternatives of a query of two or more characters
  // (with the `fuzzy` switch on): the language's confused letters, and with
  // `edit` the key map's neighbours, doubled, dropped and swapped letters;
  // omitted letters and hamza for Uyghur and Kazakh, a final sa for Tibetan,
  // the vowel separator and Latin spellings for traditional Mongolian. With
  // `edit`, most rules drop variants that break vowel harmony unless the query
  // breaks it. Cheapest first within each part: up to 8 substitutions and
  // insertions (32 for a language with confused letters, 64 `wide`), up to 64
  // omitted Latin vowels, then every deletion and swap; never the query.
  std::vector<FuzzyPrefix> fuzzy_prefixes_budget(std::string_view query, bool wide) const;
  // A cost no variant of `fuzzy_prefixes_budget` falls below, for this
  // language and key map.
  double cheapest_fuzzy_cost() const;
  std::vector<FuzzyPrefix> debug_fuzzy_prefixes(std::string_view query) const {
    return fuzzy_prefixes_budget(query, false);
  }

  // The context tokens of a Chinese query, oldest first, cut into lexicon
  // words: runs of Chinese characters joined across the tokens, then split
  // as the lexicon's training text was (probability lexicons, which fail
  // without their segmentation table) or by unigram shares (count lexicons,
  // which keep known and non-Chinese runs whole). Other engines get the
  // tokens as they are. "cancelled" once the token is set.
  Result<std::vector<std::string>> zh_context_tokens_controlled(std::span<const std::string> tokens,
                                                                const ImeQueryToken* token) const;
  // How much less probable the path's split of its text is than the
  // segmentation table's own (never above 0); 0 without a table and under
  // word pairs.
  Result<double> zh_training_segmentation_prior_controlled(std::span<const std::string> words,
                                                           const ImeQueryToken* token) const;
  // Whether the lexicon has bigram rows after a word (sentence-start rows
  // alone are no word pairs).
  bool zh_has_word_pairs() const;
  // The table a path's segmentation prior weighs it by; none without one
  // and under word pairs, where the prior is 0.
  const zh_segmentation::Segmentation* zh_path_prior_table() const;
  // Installs the segmentation table of a Chinese engine with a probability
  // lexicon, which cannot do without it: a missing or unreadable file and a
  // refused table fail. Other engines read nothing.
  Status load_zh_segmentation(const std::filesystem::path& path);

  // The Chinese words of the user in effect: the attached model's, else the
  // runtime's.
  const user_model::ZhUserWords& zh_user_words() const;
  // Whether the word is a lexicon word that the transliteration index lists
  // under the reading.
  bool lexicon_lists_reading(std::string_view word, std::string_view reading) const;
  // The text of a lexicon word, or of a user word (top bit set); the empty
  // text for a user index past the list.
  std::string_view zh_word(std::uint32_t id) const;
  // The ids of the last two context tokens, oldest first in `tokens`.
  ZhContextIds zh_context_ids(std::span<const std::string> tokens) const;
  // The syllable graph of the keys with this engine's switches: typo edits
  // when both the fuzzy and the edit switch are on, abbreviations from two
  // keys on. No graph without Chinese assets.
  pinyin::DagBuild zh_input_graph_controlled(std::string_view keys, std::uint32_t layout,
                                             std::uint32_t fuzzy_mask, const ImeQueryToken* token) const;
  // Offers every word that completes the query's code by one syllable to
  // the target table: lexicon words best first after user words, at most 16
  // from a start other than node 0. On cancellation the table may hold part
  // of the offers and is to be discarded.
  Result<void, QueryCancelled> zh_collect_prefix_words_controlled(const ZhPrefixQuery& query,
                                                                  zh_lattice::SpanTable& target,
                                                                  const ImeQueryToken* token) const;

  // Finds every lexicon and user word that a stretch of the graph may stand
  // for, completed words over the open tail included, and makes the arcs
  // `demand` asks for. With a kept walk, the search walks only what the new
  // graph changed and leaves its own walk there; the result is the same as
  // without, or with `changed_only` only the arcs of the spans whose end
  // the graph changed (`ZhWordSearch::changed_from`). A cancelled search
  // leaves the kept walk empty. Needs Chinese assets.
  Result<ZhWordSearch, QueryCancelled> zh_search_words_controlled(const pinyin::SylDag& graph,
                                                                  std::uint32_t layout, const ImeQueryToken* token,
                                                                  ZhArcDemand demand = {},
                                                                  ZhSearchState* kept = nullptr,
                                                                  bool changed_only = false) const;
  // Whether no word outside the best of its lane can enter a decoder: the
  // lexicon has no word-pair rows, and there are no personal counts, no
  // personal pairs and no choice state that could protect or revive a word.
  bool zh_unkept_words_stay_out() const;
  // Whether only the lexicon's bigram rows can bring such a word back: it has
  // some and no trigram rows, and there is no personal state as above.
  bool zh_only_word_pairs_lift_unkept_words() const;

  // Overlays. A view changes its set only after making it private: a set that
  // other views share is copied first (the spelling lists stay shared), so
  // their searches never see the change. Loading parses with the view's
  // language and replaces the overlay of the same id.
  const OverlaySet& overlays() const { return *overlays_; }
  overlay::OverlayCounts load_overlay(std::string_view id, std::string_view text);
  // Installs an overlay parsed apart from any engine; returns its entry count.
  std::size_t install_overlay(overlay::Overlay overlay);
  bool unload_overlay(std::string_view id);
  std::vector<std::string> overlay_ids() const;
  std::size_t overlay_entry_count() const { return overlays_->total_entries(); }

  Result<double, QueryCancelled> zh_reading_sids_ln_controlled(std::uint32_t word,
                                                               std::span<const pinyin::Sid> sids,
                                                               const ImeQueryToken* token) const;

  // The Chinese input slot (Chinese engines only). The last step of an open:
  // records the lexicon's source identity as the parent installed assets
  // must name; a no-op without a slot; fails once the assets are shared.
  Status finish_chinese_input_pack_load();
  // The slot's assets, derived from this engine on first use ("Chinese
  // input assets require a Chinese engine" without a slot, "cancelled").
  Result<std::shared_ptr<const zh_input_preview::ChineseInputAssets>> prepare_chinese_input_controlled(
      const ImeQueryToken* token) const;
  // Makes every composition of this engine use assets the host loaded from
  // the pack's file: they must come from this lexicon and a syllable table
  // that types syllables the same way, and the assets must not be shared.
  Status install_chinese_input_assets(std::shared_ptr<const zh_input_preview::ChineseInputAssets> input);
  // The composition of the keys with the slot's assets, typo edits admitted
  // when the fuzzy and the edit switches are both on; the raw composition on
  // an engine without a slot.
  Result<zh_composition::ZhComposition> zh_compose_input_controlled(std::string_view keys,
                                                                    std::uint32_t layout,
                                                                    std::uint32_t fuzzy_mask,
                                                                    const ImeQueryToken* token) const;
  // The next Chinese words after the host text, best first, for a Chinese
  // engine whose lexicon carries the source model.
  Result<zh_prediction::PredictionPage, zh_prediction::PredictionError>
  zh_predict_with_traditional_controlled(const zh_prediction::kernel::Host& host, std::uint64_t desired,
                                         bool traditional, const ImeQueryToken* token) const;
  // The composition with each raw span of layout keys composed again.
  Result<zh_composition::ZhComposition> complete_input_composition(zh_composition::ZhComposition composition,
                                                                   std::uint32_t layout,
                                                                   std::uint32_t fuzzy_mask,
                                                                   const ImeQueryToken* token) const;

  // The candidate page of Chinese keys as a keystroke shows it: the rows
  // best first, with their sources and native paths, the composition over
  // all keys, the syllable row and whether more rows exist than were asked
  // for. Keys whose tail no word covers give the rows of their longest
  // covered prefix. `full_spelling` admits only complete exact syllables.
  // An observation slot, when given, receives the analysis's training
  // observation. Fails with "cancelled" once the token fires, and leaves no
  // partial page. Defined with the realtime decoder.
  Result<choice_event::PageAnalysis> zh_analyze_realtime_observed(
      const choice_receipt::ChoiceQuery& request, const ImeQueryToken* token,
      choice_observation::TrainingObservation* observation, bool full_spelling) const;
  Result<choice_event::PageAnalysis> zh_analyze_realtime_controlled(
      const choice_receipt::ChoiceQuery& request, const ImeQueryToken* token) const;
  // The same page, analysed in the session of the composition the keys
  // belong to: what earlier keys of it built is kept and reused.
  Result<choice_event::PageAnalysis> zh_analyze_realtime_in(
      realtime_product::ZhSession& session, const choice_receipt::ChoiceQuery& request,
      const ImeQueryToken* token, choice_observation::TrainingObservation* observation = nullptr) const;
  Result<choice_event::PageAnalysis> zh_full_spelling_page(const choice_receipt::ChoiceQuery& request,
                                                           const ImeQueryToken* token) const;
  // The page's rows from the decoded publications: strong overlay hits
  // first, weaker ones after the first publication, prefix hits and the raw
  // key row last, each word once, at most `demand` rows.
  Result<std::vector<realtime_product::Publication>> realtime_finite_output(
      const pinyin::SylDag& full_graph, const choice_receipt::ChoiceQuery& request,
      std::vector<realtime_product::Publication> publications, std::size_t demand,
      const zh_lattice::proof_display::DisplayTransducer* traditional, const ImeQueryToken* token) const;

  // The choice side of the realtime decoder, which choice learning calls with
  // no token; defined with the decoder. The id a frozen arc's word has now:
  // the user word of that text and reading, or the lexicon word the
  // transliteration lists under the reading.
  Result<std::uint32_t> choice_resolve_word(const proof_search::Arc& arc) const;
  // A decoder of the request with its first words scored but nothing decoded.
  Result<realtime_product::Decoder> choice_replay_decoder(const choice_receipt::ChoiceQuery& request,
                                                          const ImeQueryToken* token) const;
  // The frozen receipt proved again under this engine: the same words,
  // connected over the request's graph, showing the same row; its scores
  // computed afresh. Its identity must survive unchanged.
  Result<choice_receipt::NativeChoicePath> zh_choice_replay_path(const choice_receipt::ChoiceQuery& request,
                                                                 const choice_receipt::NativeChoicePath& path,
                                                                 const ImeQueryToken* token) const;
  // The receipt of a whole-word choice known by its text and reading, bound
  // to the request.
  Result<choice_receipt::NativeChoicePath> zh_choice_registered_whole(
      const choice_receipt::ChoiceQuery& request, std::string_view text, std::string_view reading,
      const ImeQueryToken* token) const;
  // One receipt over the request's keys joining the words of the selections
  // made during the input, replayed; the best of every joining.
  Result<choice_receipt::NativeChoicePath> zh_choice_joined_path(
      const choice_receipt::ChoiceQuery& request, std::span<const choice_joined::Selection> selections,
      const choice_joined::EditedInput& input, const ImeQueryToken* token) const;
  // The page of an ordinary query with the observation of every candidate
  // the decoder retained for it.
  Result<realtime_product::TrainingAnalysis> zh_choice_observe(const choice_receipt::ChoiceQuery& request,
                                                               const ImeQueryToken* token) const;
  // A proved receipt replayed as an ordinary row and observed with its score
  // program, which must give its scores back bit for bit; never admitted.
  Result<choice_observation::ObservedChoice> zh_choice_observe_fixed(
      const choice_receipt::ChoiceQuery& request, const choice_receipt::NativeChoicePath& path,
      const ImeQueryToken* token) const;

 private:
  Result<ZhWordSearch, QueryCancelled> zh_search_words_kept(const pinyin::SylDag& graph, std::uint32_t layout,
                                                            const ImeQueryToken* token, ZhArcDemand demand,
                                                            ZhSearchState* kept, bool changed_only) const;
  Engine(std::shared_ptr<EngineAssets> assets);
  OverlaySet& overlays_mut();

  double cache_gamma_ = 0.0;
  std::optional<user_model::UserModel> user_;
  std::shared_ptr<EngineAssets> assets_;
  std::shared_ptr<EngineRuntime> runtime_;
  std::shared_ptr<OverlaySet> overlays_;
  std::uint32_t recall_flags_ = kRecallMask;
  bool phrase_in_complete_ = false;
};

}  // namespace ime::engine
