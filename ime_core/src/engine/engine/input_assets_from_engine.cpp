// Chinese input assets derived from an engine's lexicon and readings.

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "engine/engine/engine.h"

namespace ime::zh_input_preview {
namespace {

using lexical_prefix_index::Cursor;

// Priors below this are kept at it: a syllable no reading uses is unlikely,
// never impossible.
constexpr double kPriorFloor = 1e-12;

// Calls `visit(word, path)` for every word of every reading of the lexical
// prefix index, depth first; "cancelled" when the token fires.
template <class Visit>
Status walk_readings(const engine::Engine& engine, const ImeQueryToken* token, Visit&& visit) {
  struct Level {
    std::vector<Cursor> cursor;
    std::vector<pinyin::Sid> path;
  };
  std::vector<Level> stack{{{Cursor{}}, {}}};
  while (!stack.empty()) {
    Level level = std::move(stack.back());
    stack.pop_back();
    if (cancelled(token)) return fail("cancelled");
    auto steps = engine.indexed_reading_steps_controlled(level.cursor, token);
    if (!steps) return fail("cancelled");
    for (lexical_prefix_index::ReadingStep& step : *steps) {
      std::vector<pinyin::Sid> path = level.path;
      path.push_back(step.sid);
      auto words = engine.indexed_reading_words_controlled(step.exact_ranges, token);
      if (!words) return fail("cancelled");
      for (std::uint32_t word : *words) IME_TRY(visit(word, std::span<const pinyin::Sid>(path)));
      stack.push_back({std::move(step.cursors), std::move(path)});
    }
  }
  return {};
}

}  // namespace

Result<ChineseInputAssets> ChineseInputAssets::from_engine(const engine::Engine& engine,
                                                           const ImeQueryToken* token) {
  const auto& zh = engine.assets().zh;
  if (!zh) fatal("Chinese input assets");
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const auto reading_share = [&](std::uint32_t word, std::span<const pinyin::Sid> path) -> Result<double> {
    auto ln = engine.zh_reading_sids_ln_controlled(word, path, token);
    if (!ln) return fail("cancelled");
    return std::exp(*ln);
  };

  // How much of each word's reading weight every reading carries, then each
  // reading's share of the word's count spread over its syllables.
  std::unordered_map<std::uint32_t, double> total;
  IME_TRY(walk_readings(engine, token, [&](std::uint32_t word, std::span<const pinyin::Sid> path) -> Status {
    IME_TRY_ASSIGN(share, reading_share(word, path));
    total[word] += share;
    return {};
  }));
  std::vector<double> mass(zh->table->syllables().size(), 0.0);
  IME_TRY(walk_readings(engine, token, [&](std::uint32_t word, std::span<const pinyin::Sid> path) -> Status {
    IME_TRY_ASSIGN(share, reading_share(word, path));
    // A share that underflowed to 0 adds nothing, and would make 0 / 0 when
    // every reading of the word did.
    if (share == 0) return {};
    const double weight = share * static_cast<double>(lexicon.unigram(word)) / total[word];
    for (pinyin::Sid sid : path) mass[sid] += weight;
    return {};
  }));

  double sum = 0;
  for (double m : mass) sum += m;
  const double denominator = sum > 1 ? sum : 1;
  std::vector<double> priors(mass.size());
  for (std::size_t sid = 0; sid < mass.size(); ++sid)
    priors[sid] = std::log(std::max(mass[sid] / denominator, kPriorFloor));
  IME_TRY_ASSIGN(prior, InputPrior::from_syllables(*zh->table, std::move(priors), token));
  return ChineseInputAssets(std::move(prior), zh->table, zh->input_parent_identity);
}

}  // namespace ime::zh_input_preview
