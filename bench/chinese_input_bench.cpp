// Composition with the Chinese input assets: a keystroke's cost should grow
// linearly with the keys (one score and back-link per graph node, each edge
// visited once), and reading the asset file should cost a fraction of a
// millisecond, since the host opens it before the engine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chinese/zh_input_preview/chinese_input_assets.h"

namespace {

using ime::zh_input_preview::ChineseInputAssets;
using ime::zh_input_preview::InputPrior;

const std::shared_ptr<const ime::pinyin::SyllableTable>& table() {
  static const auto shared = std::make_shared<const ime::pinyin::SyllableTable>();
  return shared;
}

const ChineseInputAssets& assets() {
  static const ChineseInputAssets built = [] {
    std::vector<double> priors(table()->syllables().size());
    for (std::size_t i = 0; i < priors.size(); ++i) priors[i] = -2.0 - std::log1p(static_cast<double>(i % 41));
    ime::Sha256Digest parent{};
    parent.fill(0x5a);
    return ChineseInputAssets(InputPrior::from_syllables(*table(), priors, nullptr).value(), table(), parent);
  }();
  return built;
}

// "woxianzaiqu" repeated to the asked number of keys, in letters or keypad
// digits.
std::string keys_of_length(std::size_t length, std::uint32_t layout) {
  const std::string sentence = layout == 1 ? "96926924978" : "woxianzaiqu";
  std::string keys;
  while (keys.size() < length) keys += sentence;
  keys.resize(length);
  return keys;
}

void BM_Compose(benchmark::State& state, std::uint32_t layout) {
  const std::string keys = keys_of_length(static_cast<std::size_t>(state.range(0)), layout);
  for (auto _ : state) benchmark::DoNotOptimize(assets().compose(keys, {layout, 0, false}, nullptr));
  state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_Compose, full_keyboard, 0u)->RangeMultiplier(2)->Range(4, 64)->Complexity();
BENCHMARK_CAPTURE(BM_Compose, keypad, 1u)->RangeMultiplier(2)->Range(4, 64)->Complexity();

void BM_ComposeWithEdits(benchmark::State& state) {
  const std::string keys = keys_of_length(static_cast<std::size_t>(state.range(0)), 0);
  for (auto _ : state) benchmark::DoNotOptimize(assets().compose(keys, {0, 0xFFFFFFFFu, true}, nullptr));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ComposeWithEdits)->RangeMultiplier(2)->Range(4, 64)->Complexity();

// Decoding checks the header, the digest and builds the completions.
void BM_DecodeAssetFile(benchmark::State& state) {
  const std::vector<std::uint8_t> file = assets().encode().value();
  ime::Sha256Digest parent{};
  parent.fill(0x5a);
  for (auto _ : state) benchmark::DoNotOptimize(ChineseInputAssets::decode_with_table(file, parent, table(), nullptr));
}
BENCHMARK(BM_DecodeAssetFile);

}  // namespace

BENCHMARK_MAIN();
