// The realtime Chinese decoder keystroke by keystroke on the real Chinese
// folder: everyday pinyin (words, phrases and whole sentences) typed letter
// by letter on the full keyboard, and a set of them on the keypad; after
// every letter the keys are decoded and the first 9 readings taken, as a
// keystroke does. Each benchmark reports the latency per keystroke (p50, p99
// and the slowest, in microseconds) and how far the resident memory grew in
// the first pass over the inputs and in the later passes: every structure of
// a keystroke belongs to that keystroke, so the later passes should not grow
// it.
//
//   zh_decode_bench [benchmark options]    (needs the built "zh" folder)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chinese/pinyin/keys.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "zh_decode_run.h"

namespace tolv::bench {
namespace {

constexpr std::size_t kReadings = 9;
constexpr std::size_t kSyllableRow = 6;

const char* const kInputs[] = {
    // words
    "nihao", "xiexie", "zaijian", "zhongguo", "beijing", "shanghai", "pengyou", "gongzuo", "xuexi", "diannao",
    "shouji", "jintian", "mingtian", "tianqi", "duibuqi", "meiguanxi",
    // phrases
    "nihaoshijie", "zhongguoren", "woaini", "dajiahao", "zhidaole", "henhaochi", "xiexienide", "womenzouba",
    // sentences
    "jintiantianqihenhao", "womenyiqiquchifan", "wojintianhenmang", "qingwenxishoujianzainali",
    "zheshiyigehenhaodewenti", "woxiangmaiyibenshu", "tazaijialikandianshi", "mingtianjiandian"};

// The keypad set: the same pinyin typed as digits.
const char* const kKeypadInputs[] = {"nihao",
                                     "xiexie",
                                     "zhongguo",
                                     "pengyou",
                                     "jintian",
                                     "nihaoshijie",
                                     "zhongguoren",
                                     "woaini",
                                     "dajiahao",
                                     "wojintianhenmang",
                                     "jintiantianqihenhao",
                                     "womenyiqiquchifan"};

const ime::engine::Engine& engine() {
  static const ime::engine::OpenedEngine opened = [] {
    auto lexicon = tolv::langdata::lexicon_argument("zh");
    if (!lexicon) throw std::runtime_error(lexicon.error().message);
    // No cache files are written: the built folder stays as the build made it.
    auto made = ime::engine::open_engine(*lexicon, 0);
    if (!made) throw std::runtime_error(made.error().message);
    return std::move(*made);
  }();
  return opened.engine;
}

std::size_t resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
  }
  return 0;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void decode_letter_by_letter(benchmark::State& state, std::uint32_t layout) {
  const ime::engine::Engine& zh = engine();
  std::vector<std::string> inputs;
  if (layout == ime::pinyin::kLayoutT9) {
    for (const char* pinyin : kKeypadInputs) inputs.push_back(ime::pinyin::keys_of(pinyin, layout));
  } else {
    inputs.assign(std::begin(kInputs), std::end(kInputs));
  }
  const std::size_t syllable_row = layout == ime::pinyin::kLayoutT9 ? kSyllableRow : 0;
  std::vector<double> micros;
  std::size_t rows = 0;
  const std::size_t resident_before = resident_kib();
  std::size_t resident_after_first = 0;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      for (std::size_t length = 1; length <= input.size(); ++length) {
        const auto start = std::chrono::steady_clock::now();
        auto run =
            tolv::tools::run_zh_decode(zh, std::string_view(input).substr(0, length), layout, syllable_row);
        if (!run || !*run) throw std::runtime_error("no decode for " + input.substr(0, length));
        auto readings = (*run)->readings(kReadings, nullptr);
        if (!readings) throw std::runtime_error(readings.error().message);
        const auto stop = std::chrono::steady_clock::now();
        rows += readings->size();
        benchmark::DoNotOptimize(readings->data());
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      }
    }
    if (resident_after_first == 0) resident_after_first = resident_kib();
  }
  state.counters["keystrokes"] = static_cast<double>(micros.size()) / static_cast<double>(state.iterations());
  state.counters["rows_per_key"] = static_cast<double>(rows) / static_cast<double>(micros.size());
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["max_us"] = percentile(micros, 1.0);
  // The first pass maps lexicon pages and fills the allocator's pools; the
  // later passes should add nothing.
  state.counters["rss_first_pass_kib"] =
      static_cast<double>(resident_after_first) - static_cast<double>(resident_before);
  state.counters["rss_later_kib"] =
      static_cast<double>(resident_kib()) - static_cast<double>(resident_after_first);
}

void BM_FullKeyboardKeystrokes(benchmark::State& state) {
  decode_letter_by_letter(state, ime::pinyin::kLayoutFull);
}
void BM_KeypadKeystrokes(benchmark::State& state) { decode_letter_by_letter(state, ime::pinyin::kLayoutT9); }

BENCHMARK(BM_FullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tolv::bench

BENCHMARK_MAIN();
