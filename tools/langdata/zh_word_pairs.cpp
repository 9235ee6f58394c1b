#include "zh_word_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

constexpr double kScale = 1e9;  // of a version-5 coefficient
// The least weight a context leaves its back-off: rows that would take more
// are scaled down to fit.
constexpr double kLeastBackOff = 0.01;
constexpr std::uint32_t kNoWord = ~std::uint32_t{0};

struct Candidate {
  std::uint32_t context = 0;  // lexicon ids
  std::uint32_t word = 0;
  double lift = 0;  // P_model(w | c) over the lexicon's share of w
};

// The rows of one context's kept pairs, `pairs` sorted by word.
void add_rows(std::span<const Candidate> pairs, std::span<const double> share,
              std::span<const tools::WordValue> lexicon, ZhWordPairs& out) {
  // lambda solves  lambda = 1 - sum P(w) (lift(w) - lambda)  over the rows;
  // pairs at or below it leave, which lowers it, so one pass settles it.
  const auto back_off = [&](auto&& keep) {
    double lifted = 0;
    double base = 0;
    for (const Candidate& pair : pairs) {
      if (!keep(pair)) continue;
      lifted += share[pair.word] * pair.lift;
      base += share[pair.word];
    }
    return base < 1 ? (1 - lifted) / (1 - base) : 0.0;
  };
  double lambda = back_off([](const Candidate&) { return true; });
  if (lambda > 0) lambda = back_off([&](const Candidate& pair) { return pair.lift > lambda; });
  double scale = 1;
  if (!(lambda >= kLeastBackOff)) {
    lambda = kLeastBackOff;
    double mass = 0;
    for (const Candidate& pair : pairs)
      if (pair.lift > lambda) mass += share[pair.word] * (pair.lift - lambda);
    if (!(mass > 0)) return;
    scale = (1 - lambda) / mass;
  }
  bool any = false;
  for (const Candidate& pair : pairs) {
    if (!(pair.lift > lambda)) continue;
    // Rounded down, so that the coefficients never sum above the scale.
    const double value = std::floor(share[pair.word] * (pair.lift - lambda) * scale * kScale);
    if (value < 1) continue;
    out.rows.push_back(
        {lexicon[pair.context].text, lexicon[pair.word].text, static_cast<std::uint32_t>(value)});
    any = true;
  }
  if (any) ++out.contexts;
}

// The longest model word a joined word is written with, in characters.
constexpr std::size_t kLongestPiece = 8;

// The model's words by text and its pairs by (context, word).
class ModelIndex {
 public:
  explicit ModelIndex(const BackoffModel& model) : model_(model) {
    ids_.reserve(model.words.size());
    for (std::uint32_t id = 1; id < model.words.size(); ++id)
      if (model.words[id].probability > 0) ids_.emplace(model.words[id].text, id);
    pairs_.reserve(model.pairs.size());
    for (const BackoffModel::Pair& pair : model.pairs)
      pairs_.emplace(std::uint64_t{pair.context} << 32 | pair.word, pair.probability);
  }

  std::optional<std::uint32_t> id(std::string_view text) const {
    const auto found = ids_.find(text);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }

  // P(word | context) of the back-off model.
  double probability(std::uint32_t context, std::uint32_t word) const {
    const auto found = pairs_.find(std::uint64_t{context} << 32 | word);
    if (found != pairs_.end()) return found->second;
    return model_.words[context].backoff * model_.words[word].probability;
  }

  // The likeliest way of writing `text` with two or more model words, each
  // after the one before: its probability and its last word; 0 and none
  // when there is no such way.
  struct Joined {
    double probability = 0;
    std::optional<std::uint32_t> last;
  };
  Joined joined(std::string_view text) const {
    std::vector<std::size_t> ends;  // character boundaries, in bytes
    for (std::size_t at = 0; at < text.size(); ime::utf8::next(text, at)) ends.push_back(at);
    ends.push_back(text.size());
    const std::size_t characters = ends.size() - 1;
    struct Best {
      double log = -std::numeric_limits<double>::infinity();
      std::uint32_t last = 0;  // 0: none yet
    };
    std::vector<Best> best(characters + 1);
    best[0].log = 0;
    for (std::size_t from = 0; from < characters; ++from) {
      if (!std::isfinite(best[from].log)) continue;
      for (std::size_t to = from + 1; to <= std::min(characters, from + kLongestPiece); ++to) {
        if (from == 0 && to == characters) continue;
        const auto piece = id(text.substr(ends[from], ends[to] - ends[from]));
        if (!piece) continue;
        const double p =
            best[from].last == 0 ? model_.words[*piece].probability : probability(best[from].last, *piece);
        if (!(p > 0)) continue;
        const double log = best[from].log + std::log(p);
        if (log > best[to].log) best[to] = {log, *piece};
      }
    }
    if (!std::isfinite(best[characters].log)) return {};
    return {std::exp(best[characters].log), best[characters].last};
  }

 private:
  const BackoffModel& model_;
  std::unordered_map<std::string_view, std::uint32_t> ids_;
  std::unordered_map<std::uint64_t, double> pairs_;
};

}  // namespace

ZhModelWeights zh_model_weights(const BackoffModel& model, std::span<const tools::WordValue> lexicon,
                                double pull) {
  const ModelIndex index(model);
  ZhModelWeights out;
  out.model_words.resize(lexicon.size());
  std::vector<double> theirs(lexicon.size());
  double own_total = 0;
  double their_total = 0;
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    own_total += lexicon[i].value;
    const auto id = index.id(lexicon[i].text);
    out.model_words[i] = id.has_value();
    theirs[i] = id ? model.words[*id].probability : index.joined(lexicon[i].text).probability;
    their_total += theirs[i];
  }
  // The shares, as the lexicon's total of values.
  std::vector<double> shares(lexicon.size());
  double share_total = 0;
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    const double own = own_total > 0 ? lexicon[i].value / own_total : 0.0;
    const double model_share = their_total > 0 ? theirs[i] / their_total : 0.0;
    shares[i] = (1 - pull) * own + pull * model_share;
    share_total += shares[i];
  }
  out.values.resize(lexicon.size());
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    const double value = share_total > 0 ? std::round(shares[i] / share_total * own_total) : 0.0;
    out.values[i] = static_cast<std::uint32_t>(std::min(value, kMax));
    if (lexicon[i].value > 0) out.values[i] = std::max<std::uint32_t>(out.values[i], 1);
  }
  return out;
}

ZhWordPairs zh_word_pairs(const BackoffModel& model, std::span<const tools::WordValue> lexicon) {
  ZhWordPairs out;
  std::unordered_map<std::string_view, std::uint32_t> lexicon_ids;
  lexicon_ids.reserve(lexicon.size());
  std::uint64_t total = 0;
  for (std::uint32_t id = 0; id < lexicon.size(); ++id) {
    lexicon_ids.emplace(lexicon[id].text, id);
    total += lexicon[id].value;
  }
  std::vector<double> share(lexicon.size());
  for (std::size_t id = 0; id < lexicon.size(); ++id)
    share[id] =
        static_cast<double>(lexicon[id].value) / static_cast<double>(std::max<std::uint64_t>(total, 1));
  std::vector<std::uint32_t> mapped(model.words.size(), kNoWord);
  std::vector<bool> in_model(lexicon.size(), false);
  for (std::uint32_t id = 1; id < model.words.size(); ++id) {
    const auto found = lexicon_ids.find(model.words[id].text);
    if (found == lexicon_ids.end() || model.words[id].probability <= 0) continue;
    mapped[id] = found->second;
    in_model[found->second] = true;
    ++out.mapped_words;
  }

  std::vector<Candidate> candidates;
  for (const BackoffModel::Pair& pair : model.pairs) {
    if (pair.context == 0 || pair.word == 0) continue;
    ++out.model_pairs;
    if (pair.context >= mapped.size() || pair.word >= mapped.size()) continue;
    const std::uint32_t context = mapped[pair.context];
    const std::uint32_t word = mapped[pair.word];
    if (context == kNoWord || word == kNoWord || share[word] <= 0) continue;
    // A pair the model lifts no more than its back-off decides nothing.
    if (!(pair.probability > model.words[pair.context].backoff * model.words[pair.word].probability))
      continue;
    candidates.push_back({context, word, pair.probability / share[word]});
  }
  // Two model words of one text make one pair: the likelier stays.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.context != b.context) return a.context < b.context;
    return a.word != b.word ? a.word < b.word : a.lift > b.lift;
  });
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const Candidate& a, const Candidate& b) {
                                 return a.context == b.context && a.word == b.word;
                               }),
                   candidates.end());
  out.mapped_pairs = candidates.size();
  std::vector<bool> has_rows(lexicon.size(), false);
  for (std::size_t first = 0; first < candidates.size();) {
    std::size_t next = first + 1;
    while (next < candidates.size() && candidates[next].context == candidates[first].context) ++next;
    const std::size_t before = out.rows.size();
    add_rows(std::span(candidates).subspan(first, next - first), share, lexicon, out);
    if (out.rows.size() > before) has_rows[candidates[first].context] = true;
    first = next;
  }

  // A word the model lacks is, as a context, the last model word it is
  // written with.
  const ModelIndex index(model);
  for (std::uint32_t id = 0; id < lexicon.size(); ++id) {
    if (in_model[id]) continue;
    const auto last = index.joined(lexicon[id].text).last;
    if (!last || mapped[*last] == kNoWord || !has_rows[mapped[*last]]) continue;
    out.aliases.push_back({lexicon[id].text, lexicon[mapped[*last]].text});
  }
  return out;
}

}  // namespace tolv::langdata
