// The inline mix: what the first use costs (the syllable table and the four
// line indexes over the compiled tables), a lookup in an index, and a whole
// keystroke's plan from request text to plan text. A plan is asked for on
// every keystroke of Chinese input, so it should stay in the microseconds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/inline_mix/embedded_tables.h"
#include "engine/inline_mix/plan.h"
#include "engine/inline_mix/tables.h"

namespace {

using namespace ime::inline_mix;

void BM_BuildTables(benchmark::State& state) {
  for (auto _ : state) {
    const Tables built(english_words_text(), emoji_keywords_text());
    benchmark::DoNotOptimize(&built);
  }
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

void BM_BuildEnglishIndex(benchmark::State& state) {
  for (auto _ : state) {
    const LineIndex index(english_words_text(), fold_t9);
    benchmark::DoNotOptimize(&index);
  }
  state.counters["entries"] = static_cast<double>(LineIndex(english_words_text(), fold_t9).entry_count());
}
BENCHMARK(BM_BuildEnglishIndex)->Unit(benchmark::kMillisecond);

// Present and absent words under each fold.
void BM_EnglishLookup(benchmark::State& state) {
  const Tables& shipped = tables();
  const auto layout = static_cast<std::uint32_t>(state.range(0));
  const std::vector<std::string> keys =
      layout == 0   ? std::vector<std::string>{"hello", "world", "xqzv", "because"}
      : layout == 1 ? std::vector<std::string>{"43556", "96753", "9779", "2328873"}
                    : std::vector<std::string>{"eallo", "oorld", "zqzc", "beca"};
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& k : keys) found += shipped.english(k, layout).has_value() ? 1 : 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_EnglishLookup)->Arg(0)->Arg(1)->Arg(2);

void BM_PlanJson(benchmark::State& state) {
  static const char* const requests[] = {
      // English word and emoji on a candidate.
      R"({"keys":"hang","layout":0,"words":["行","航","杭","猫","巷","夯","沆","绗"],"zh_mixed_english":true,"emoji_suggest":true})",
      // No English word, no emoji: the pinyin reading alone.
      R"({"keys":"zhongguoren","layout":0,"words":["中国人","中国","中"],"zh_mixed_english":true,"emoji_suggest":true})",
      // Keypad keys.
      R"({"keys":"25569","layout":1,"words":["可以","看","卡"],"zh_mixed_english":true,"emoji_suggest":false})",
  };
  const char* request = requests[state.range(0)];
  tables();
  for (auto _ : state) {
    auto plan = plan_json(request);
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
