// Chinese context tokens, the segmentation prior and the table behind them.

#include "engine/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/mapped_file.h"
#include "certified/proof_search/check.h"
#include "data/zh_segmentation/context_runs.h"
#include "text/chinese_char.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using proof_search::check;

// A count lexicon's own split of a context run: pieces of at most 8
// characters, each scored by its unigram share, at least 1e-12.
constexpr std::size_t kMaxPieceChars = 8;
constexpr double kMinPieceShare = 1e-12;
// How many characters a scan for a non-Chinese one reads between two looks
// at the token.
constexpr std::size_t kCharsPerCheck = 64;

Error cancellation() { return fail(proof_search::kCancelled); }

// Whether a run of a count-lexicon context stays one token: a lexicon word,
// a word the user typed, a word of the recency cache while it counts, or
// anything that is not all Chinese characters.
Result<bool> keeps_whole(const Engine& engine, const std::string& run, const ImeQueryToken* token) {
  if (engine.assets().lexicon.word_id(run)) return true;
  if (const user_model::UserModel* user = engine.user()) {
    if (user->model().uni.contains(user->model().key(run))) return true;
  } else if (engine.runtime().personal.words.contains(run)) {
    return true;
  }
  if (engine.cache_gamma() > 0 && engine.runtime().cache.words.contains(run)) return true;
  std::size_t at = 0;
  for (std::size_t seen = 0; at < run.size(); ++seen) {
    if (seen % kCharsPerCheck == 0) IME_TRY(check(token));
    if (!is_chinese_char(utf8::next(run, at))) return true;
  }
  return false;
}

// Appends the most probable split of the run into lexicon words and single
// characters; on equal scores the longer last piece stays.
Status push_unigram_split(const format::Lexicon& lexicon, std::string_view run, std::vector<std::string>& out,
                          const ImeQueryToken* token) {
  std::vector<std::size_t> bounds;  // byte offset of every character, then the run's end
  for (std::size_t at = 0; at < run.size(); utf8::next(run, at)) bounds.push_back(at);
  bounds.push_back(run.size());
  const std::size_t k = bounds.size() - 1;
  const double total = static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));

  std::vector<double> best(k + 1, -std::numeric_limits<double>::infinity());
  std::vector<std::size_t> back(k + 1, 0);  // where the last piece up to each end starts
  best[0] = 0.0;
  for (std::size_t end = 1; end <= k; ++end) {
    IME_TRY(check(token));
    for (std::size_t start = end > kMaxPieceChars ? end - kMaxPieceChars : 0; start < end; ++start) {
      const std::string_view piece = run.substr(bounds[start], bounds[end] - bounds[start]);
      double count = 1.0;
      if (const std::optional<std::uint32_t> word = lexicon.word_id(piece))
        count = lexicon.unigram(*word);
      else if (end - start > 1)
        continue;
      const double score = std::log(std::max(count / total, kMinPieceShare)) + best[start];
      if (best[end] < score) {
        best[end] = score;
        back[end] = start;
      }
    }
  }
  std::vector<std::string> pieces;
  for (std::size_t end = k; end > 0; end = back[end])
    pieces.emplace_back(run.substr(bounds[back[end]], bounds[end] - bounds[back[end]]));
  out.insert(out.end(), std::make_move_iterator(pieces.rbegin()), std::make_move_iterator(pieces.rend()));
  return {};
}

}  // namespace

Result<std::vector<std::string>> Engine::zh_context_tokens_controlled(std::span<const std::string> tokens,
                                                                      const ImeQueryToken* token) const {
  IME_TRY(check(token));
  std::vector<std::string> out;
  if (!assets_->zh) {
    for (const std::string& text : tokens) {
      IME_TRY(check(token));
      out.push_back(text);
    }
    return out;
  }
  auto runs = zh_segmentation::context_runs_controlled(tokens, token);
  if (!runs.ok()) return cancellation();
  IME_TRY(check(token));

  const format::Lexicon& lexicon = assets_->lexicon;
  if (lexicon.is_probability()) {
    if (!assets_->segmentation) return fail("source model requires its training segmentation asset");
    for (const std::string& run : *runs) {
      auto pieces = assets_->segmentation->segment_token_controlled(lexicon, run, token);
      if (!pieces.ok()) return cancellation();
      out.insert(out.end(), std::make_move_iterator(pieces->begin()), std::make_move_iterator(pieces->end()));
    }
    return out;
  }
  for (std::string& run : *runs) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(whole, keeps_whole(*this, run, token));
    if (whole)
      out.push_back(std::move(run));
    else
      IME_TRY(push_unigram_split(lexicon, run, out, token));
  }
  return out;
}

bool Engine::zh_has_word_pairs() const {
  const format::Lexicon& lexicon = assets_->lexicon;
  // Contexts ascend, so the sentence start's row comes last.
  return lexicon.bi_ctx_count() > 0 && lexicon.bi_ctx_id_at(0) != kSentenceStartId;
}

const zh_segmentation::Segmentation* Engine::zh_path_prior_table() const {
  // The prior weighs a split against the best split by words alone: under
  // word pairs it would count against the very split the pairs support,
  // whose score already carries the split's own likelihood.
  if (!assets_->segmentation || zh_has_word_pairs()) return nullptr;
  return &*assets_->segmentation;
}

Result<double> Engine::zh_training_segmentation_prior_controlled(std::span<const std::string> words,
                                                                 const ImeQueryToken* token) const {
  IME_TRY(check(token));
  const zh_segmentation::Segmentation* table = zh_path_prior_table();
  if (table == nullptr) return 0.0;
  std::string text;
  for (const std::string& word : words) text += word;
  const auto prior = table->path_prior_controlled(assets_->lexicon, text, words, token);
  if (!prior.ok()) return cancellation();
  return *prior;
}

Status Engine::load_zh_segmentation(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  if (!assets->zh || !assets->lexicon.is_probability()) return {};
  const auto file = MappedFile::open(path);
  if (!file.ok())
    return fail("required Chinese segmentation asset is missing or unreadable: " + path.string());
  const auto bytes = file->bytes();
  auto parsed = zh_segmentation::Segmentation::parse(
      assets->lexicon, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed.ok()) return fail(path.string() + ": " + parsed.error().message);
  assets->segmentation = std::move(parsed).value();
  assets->word_order();
  return {};
}

}  // namespace ime::engine
