#include "zh_word_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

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
  double lift = 0;  // P_model(w | c) / P_model(w)
  double gain = 0;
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

}  // namespace

ZhWordPairs zh_word_pairs(const OpenGramModel& model, std::span<const std::string> model_words,
                          std::span<const tools::WordValue> lexicon, std::size_t budget) {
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
  for (std::uint32_t id = 1; id < model.words.size() && id < model_words.size(); ++id) {
    const auto found = lexicon_ids.find(model_words[id]);
    if (found == lexicon_ids.end() || model.words[id].probability <= 0) continue;
    mapped[id] = found->second;
    ++out.mapped_words;
  }

  std::vector<Candidate> candidates;
  for (const OpenGramModel::Pair& pair : model.pairs) {
    if (pair.context == 0 || pair.word == 0) continue;
    ++out.model_pairs;
    if (pair.context >= mapped.size() || pair.word >= mapped.size()) continue;
    const std::uint32_t context = mapped[pair.context];
    const std::uint32_t word = mapped[pair.word];
    if (context == kNoWord || word == kNoWord || share[word] <= 0) continue;
    const OpenGramModel::Word& before = model.words[pair.context];
    const double lift = pair.probability / model.words[pair.word].probability;
    if (!(lift > before.backoff)) continue;
    candidates.push_back(
        {context, word, lift, before.probability * pair.probability * std::log(lift / before.backoff)});
  }
  // Two model words of one text make one pair: the more informative stays.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.context != b.context) return a.context < b.context;
    return a.word != b.word ? a.word < b.word : a.gain > b.gain;
  });
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const Candidate& a, const Candidate& b) {
                                 return a.context == b.context && a.word == b.word;
                               }),
                   candidates.end());
  out.mapped_pairs = candidates.size();
  if (candidates.size() > budget) {
    std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(budget),
                     candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.gain > b.gain; });
    candidates.resize(budget);
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.context != b.context ? a.context < b.context : a.word < b.word;
  });
  for (std::size_t first = 0; first < candidates.size();) {
    std::size_t next = first + 1;
    while (next < candidates.size() && candidates[next].context == candidates[first].context) ++next;
    add_rows(std::span(candidates).subspan(first, next - first), share, lexicon, out);
    first = next;
  }
  return out;
}

}  // namespace tolv::langdata
