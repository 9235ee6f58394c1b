/*
 * Creates engine views, decides when a view may change what it shares, and routes table files into
 * the assets. The loaders that write to the assets fetch them through assets_mut, which refuses
 * once there is a second holder, so loading has to finish before a view is copied. The runtime
 * follows the opposite policy: runtime_mut gives a sharing view its own copy and lets the change
 * go ahead. The const methods towards the end only read the assets, to normalise tokens and look
 * up readings.
 */
#include "engine/engine/engine.h"

#include <bit>

#include "base/fatal.h"
#include "data/query_norm/normalize_query.h"
#include "data/translit/translit_table.h"
#include "data/translit/zh_rank_order.h"
#include "mongolian/gb2010/gb2010.h"

namespace ime::engine {
namespace {

// The narrow no-break space that sets a written Mongolian suffix off from its stem; norm_token
// uses it to tell suffixes from words.
constexpr std::string_view kNnbsp = "\u202F";

// Two handles hold the same model when they point at one published value.
bool same_user(const std::optional<user_model::UserModel>& a, const std::optional<user_model::UserModel>& b) {
  // Two views without a model match; one with and one without do not.
  if (!a || !b) return !a && !b;
  return &a->model() == &b->model();
}

}  // namespace

// Runtime and overlays start out fresh, so two engines built over the same assets still differ
// under same_query_configuration, which compares the overlay pointers. Only copying a view keeps
// them equal.
Engine::Engine(std::shared_ptr<EngineAssets> assets)
    : assets_(std::move(assets)),
      runtime_(std::make_shared<EngineRuntime>()),
      overlays_(std::make_shared<OverlaySet>()) {}

Engine Engine::shell(format::Lexicon lexicon, bool fuzzy, std::shared_ptr<const pinyin::SyllableTable> syllables) {
  auto assets = std::make_shared<EngineAssets>(std::move(lexicon));
  const std::string& lang = assets->lexicon.lang();
  // Tibetan separates with the tsheg, U+0F0B, instead of a space.
  assets->word_separator = lang == "bo" ? "\u0F0B" : " ";
  if (lang == "zh") {
    if (syllables) {
      assets->zh.emplace(std::move(syllables));
    } else {
      assets->zh.emplace();
    }
    // The Chinese assets have to exist by now, because the empty index is built over their
    // syllable table.
    assets->translit = translit::index_sorted_pairs({}, assets->zh->table.get());
  }
  Engine engine = from_shared_assets(std::move(assets));
  // Clears kRecallFuzzy alone: the default mask 0x3ff becomes 0x3fe.
  if (!fuzzy) engine.recall_flags_ &= ~1u;
  return engine;
}

Engine Engine::with_flags(format::Lexicon lexicon, bool fuzzy) {
  Engine engine = shell(std::move(lexicon), fuzzy);
  // The build fails only when the assets are shared, and here the engine just made is their sole
  // holder, so a failure means a broken invariant, not bad input.
  if (!engine.build_main_indexes().ok()) fatal("new engine owns its assets");
  return engine;
}

// While the caller keeps its own handle the count is at least 2, and assets_mut on the new view
// fails.
Engine Engine::from_shared_assets(std::shared_ptr<EngineAssets> assets) { return Engine(std::move(assets)); }

Result<EngineAssets*> Engine::assets_mut() {
  if (assets_.use_count() != 1) return fail(std::string(kAssetsShared));
  return assets_.get();
}

EngineRuntime& Engine::runtime_mut() {
  // The returned reference is private only until this view is copied again. Call this method anew
  // for a later change; writing through an old reference would reach the copy too.
  if (runtime_.use_count() != 1) runtime_ = std::make_shared<EngineRuntime>(*runtime_);
  // Comes after the copy, so a view that shared the old runtime keeps its word list. The list is
  // invalidated even if the caller then changes nothing.
  runtime_->zh_word_list.invalidate();
  return *runtime_;
}

bool Engine::same_query_configuration(const Engine& a, const Engine& b) {
  // Assets and overlays are compared by address, so equal contents in separate objects count as
  // different. The gamma is compared by its bits: a NaN equals the same NaN, while 0.0 and -0.0
  // differ.
  return a.assets_ == b.assets_ && a.overlays_ == b.overlays_ && a.recall_flags_ == b.recall_flags_ &&
         std::bit_cast<std::uint64_t>(a.cache_gamma_) == std::bit_cast<std::uint64_t>(b.cache_gamma_) &&
         a.phrase_in_complete_ == b.phrase_in_complete_;
}

bool Engine::same_query_view(const Engine& a, const Engine& b) {
  return same_query_configuration(a, b) && a.runtime_ == b.runtime_ && same_user(a.user_, b.user_);
}

std::string Engine::phrase_disp(std::uint32_t phrase) const {
  return phrase_display(assets_->lexicon.phrase_tokens(phrase), assets_->word_separator);
}

Result<LoadCount> Engine::load_suffix_raw(const std::filesystem::path& path) {
  // Leaves with the error before the path is touched when the assets are shared; the loaders below
  // open the same way.
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->suffixes.load_suffix_raw(path, assets->lexicon);
}

Result<LoadCount> Engine::load_suffix_table(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->suffixes.load_suffix_table(path);
}

Result<LoadCount> Engine::load_suffix_translit(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  // Without transliteration entries the file is not read and the counts stay zero, so load the
  // transliteration index first.
  if (assets->translit.size() == 0) return LoadCount{};
  return assets->suffixes.load_suffix_translit(path);
}

Result<LoadCount> Engine::load_suffix_chain(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->suffixes.load_suffix_chain(path);
}

Result<LoadCount> Engine::load_phrase_code(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return PhraseTables::load_phrase_code(path, assets->lexicon, assets->word_separator,
                                        assets->indexes.abbrev_map);
}

Result<LoadCount> Engine::load_phrase_wl(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->phrases.load_phrase_wl(path, assets->lexicon, assets->word_separator,
                                        assets->indexes.abbrev_map);
}

Result<LoadCount> Engine::load_blocklist(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->side.load_blocklist(path);
}

Result<LoadCount> Engine::load_keymap(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->side.load_keymap(path);
}

Result<LoadCount> Engine::load_merge(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->side.load_merge(path);
}

Result<LoadCount> Engine::load_stem_bigram(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->side.load_stem_bigram(path);
}

Result<LoadCount> Engine::load_num_bigram(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  return assets->side.load_num_bigram(path, assets->lexicon);
}

void Engine::load_gb2010(const std::filesystem::path& path) {
  // No exclusive assets are needed, since the table goes to gb2010 and not into this engine; the
  // call works on a shared view too.
  if (lang() != "mvf") return;
  const auto text = read_tsv_text(path);
  if (text) gb2010::load_from_str(*text);
}

Result<zh_lattice::TextTableLoad> Engine::load_zh_readings(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  if (!assets->zh) return zh_lattice::TextTableLoad{};
  const format::Lexicon& lexicon = assets->lexicon;
  // The readings file lists its words in the lexicon's order, so the word
  // found last and the one after it are tried before a search.
  std::optional<std::uint32_t> last;
  return assets->zh->load_readings(path, [&lexicon, &last](std::string_view text) {
    if (last) {
      // With word 41 found last, a further reading of 41 or the first one of 42 is matched by
      // comparing bytes. The bound check covers the last word of the lexicon, which has no
      // successor.
      for (const std::uint32_t near : {*last, *last + 1}) {
        if (near < lexicon.word_count() && lexicon.word_bytes(near) == text) return last = near;
      }
    }
    const auto found = lexicon.word_id(text);
    // A miss keeps the old position, so one unknown word between 41 and 42 does not cost the next
    // line its shortcut.
    if (found) last = found;
    return found;
  });
}

Result<zh_lattice::TextTableLoad> Engine::load_zh_s2t(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  if (!assets->zh) return zh_lattice::TextTableLoad{};
  return assets->zh->load_s2t(path);
}

Status Engine::install_zh_tables(zh_lattice::ZhReadings readings, std::optional<zh_lattice::ZhS2T> s2t,
                                 zh_segmentation::Segmentation segmentation, zh_lattice::RankOrder rank_order,
                                 zh_lattice::RareWords rare_words) {
  IME_TRY_ASSIGN(assets, assets_mut());
  if (!assets->zh) return {};
  assets->zh->install_tables(std::move(readings), std::move(s2t));
  // Stored after the readings, because replacing those calls for a new order. Whether the order
  // fits is not checked here; the caller asks zh_rank_order_fits beforehand.
  assets->zh->rank_order.store(std::make_shared<const zh_lattice::RankOrder>(std::move(rank_order)));
  assets->zh->rare_words = std::move(rare_words);
  assets->segmentation = std::move(segmentation);
  assets->word_order();
  return {};
}

bool Engine::zh_rank_order_fits(const zh_lattice::RankOrder& rank_order) const {
  const lexical_prefix_index::Index* index = assets_->translit.prefix_index();
  return index != nullptr && translit::rank_order_fits(rank_order, *index);
}

Status Engine::build_main_indexes(std::size_t workers) {
  IME_TRY_ASSIGN(assets, assets_mut());
  // Replaces the whole index set, abbrev_map included, so abbreviations merged in earlier are
  // lost; build before running loaders that add to that map.
  assets->indexes = MainIndexes::build(assets->lexicon, assets->word_separator, workers);
  // Has to follow the assignment above, which would overwrite it.
  assets->indexes.folded_prefixes = build_folded_prefix_index(*this);
  return {};
}

std::vector<std::string> Engine::suffix_code_bucket(std::string_view code) const {
  return assets_->suffixes.suffix_code_bucket(code);
}

bool Engine::pair_blocked(std::string_view a, std::string_view b) const {
  return assets_->side.pair_blocked(a, b);
}

std::string Engine::norm_token(std::string_view token) const {
  std::string n = query_norm::normalize_query(lang(), token);
  if (lang() != "mvf" || n.empty()) return n;
  // A suffix has only its body normalised, gets its mark back and skips the merge map.
  if (n.starts_with(kNnbsp))
    return std::string(kNnbsp) + query_norm::mvf_norm_suffix_body(std::string_view(n).substr(kNnbsp.size()));
  const auto& merges = assets_->side.merge_map;
  if (!merges.empty()) {
    // Looked up once, not followed further: with a to b and b to c in the map, a gives b.
    const auto it = merges.find(n);
    if (it != merges.end()) return it->second;
  }
  return n;
}

double Engine::zh_reading_ln(std::uint32_t word, std::string_view reading) const {
  const auto& zh = assets_->zh;
  // 0.0 is the logarithm of probability 1, so without Chinese assets adding the result leaves a
  // score unchanged.
  return zh ? zh->readings.reading_ln(word, reading) : 0.0;
}

Result<double, QueryCancelled> Engine::zh_reading_sids_ln_controlled(std::uint32_t word,
                                                                     std::span<const pinyin::Sid> sids,
                                                                     const ImeQueryToken* token) const {
  const auto& zh = assets_->zh;
  if (!zh) {
    // A fired token wins over the neutral 0.0, so callers see the cancellation on engines of other
    // languages as well.
    if (cancelled(token)) return QueryCancelled{};
    return 0.0;
  }
  return zh->readings.reading_sids_ln_controlled(*zh->table, word, sids, token);
}

}  // namespace ime::engine
