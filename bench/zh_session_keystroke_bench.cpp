// A 20-letter Chinese sentence typed letter by letter through an input
// session on the real Chinese folder, on the full keyboard and on the
// keypad, as a host would send the keys: each key marks the composition,
// runs the Chinese query on the calling thread (no executor, as before the
// session moves slow queries away) and publishes the first page, recording it
// in the composition's choice trace. For every key the benchmark takes the
// thread's CPU time of the whole key and, inside it, of the engine's analysis
// (the query) and of the core's reading of the page the query answered (run
// once more on the same page and taken out of the key); the session's own
// work on top of the engine is the key less the query plus that reading
// (marking, reading the page, merging, trace, publication). Counters give
// p50, p99 and the slowest key, query and own work in microseconds; after the
// runs a table shows, per key, the keys typed, the rows shown and the median
// times.
//
//   zh_session_keystroke_bench [benchmark options]   (needs the built "zh" folder)

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <ime_core.h>

#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/chinese_page_assembly.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/tests/Session/session_fakes.h"
#include "language_path.h"

namespace tolv::bench {
namespace {

using core::CandidateEngine;
using core::ChineseAnalysisRequest;
using core::ChineseModelIdentity;
using core::ChineseQueryError;
using core::ChineseQueryPage;
using core::EngineHandle;
using core::Language;

constexpr std::string_view kSentence = "jintiantianqizhenhao";  // 今天天气真好, 20 letters

// The calling thread's CPU time.
double cpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The engine of the session, timing every analysis it answers, with the
// Chinese input assets the marked text is composed with.
class TimedEngine final : public CandidateEngine {
 public:
  TimedEngine(std::shared_ptr<EngineHandle> engine, std::shared_ptr<core::ChineseInputAssets> assets)
      : engine_(std::move(engine)), assets_(std::move(assets)) {}

  double takeQueryMicros() { return std::exchange(queryMicros_, 0); }
  double takeReadingMicros() { return std::exchange(readingMicros_, 0); }

  std::shared_ptr<core::NativeEngineOwner> nativeOwner() const override { return engine_->nativeOwner(); }
  std::shared_ptr<core::ChineseInputAssets> chineseInputAssets() const override { return assets_; }
  bool isReadyForSynchronousQuery() const override { return engine_->isReadyForSynchronousQuery(); }
  std::optional<ChineseModelIdentity> queryModelIdentity() const override {
    return engine_->queryModelIdentity();
  }
  std::vector<core::Candidate> complete(std::string_view input, std::span<const std::string> context,
                                        std::uint32_t topk) override {
    return engine_->complete(input, context, topk);
  }
  std::vector<core::Candidate> correct(std::string_view input, std::span<const std::string> context,
                                       std::uint32_t topk,
                                       const core::EngineQueryToken* cancellation) override {
    return engine_->correct(input, context, topk, cancellation);
  }
  core::Result<ChineseQueryPage, ChineseQueryError> zhAnalyze(
      const ChineseAnalysisRequest& request, const std::optional<ChineseModelIdentity>& expectedModel,
      const core::EngineQueryToken* cancellation) override {
    const double start = cpuMicros();
    auto page = engine_->zhAnalyze(request, expectedModel, cancellation);
    queryMicros_ += cpuMicros() - start;
    if (page && page->nativePage) {
      const double again = cpuMicros();
      ImeOwnerPageView read{};
      if (ime_owner_page_read(page->nativePage->pointer(), &read) == 0) {
        benchmark::DoNotOptimize(core::ChinesePageAssembly::analysisPage(
            read, *page->nativePage,
            {request.keys, request.desiredCount, static_cast<std::uint32_t>(request.syllableTopK)}, page->model,
            page->inputGeneration, core::EngineQueryToken()));
      }
      readingMicros_ += cpuMicros() - again;
    }
    return page;
  }
  void unlearn(std::span<const std::string> tokens,
               const std::optional<ChineseModelIdentity>& expected) override {
    engine_->unlearn(tokens, expected);
  }

 private:
  std::shared_ptr<EngineHandle> engine_;
  std::shared_ptr<core::ChineseInputAssets> assets_;
  double queryMicros_ = 0;
  double readingMicros_ = 0;  // spent once more by the benchmark, not by the session
};

// The engine of the built folder, and input assets derived from a second
// engine of it (the built folder's lexicon cannot take assets attached).
std::shared_ptr<TimedEngine> openChinese() {
  auto lexicon = tolv::langdata::lexicon_argument("zh");
  if (!lexicon) throw std::runtime_error(lexicon.error().message);
  auto engine = EngineHandle::open(Language::zh, lexicon->parent_path(), false, false, false);
  if (!engine) throw std::runtime_error(EngineHandle::lastError().value_or("cannot open the zh folder"));
  static const std::unique_ptr<ImeEngine, void (*)(ImeEngine*)> source(ime_engine_new(lexicon->c_str()),
                                                                       &ime_engine_free);
  if (!source) throw std::runtime_error(ime_last_error());
  auto assets = core::ChineseInputAssets::fromEngine(source.get(), 0);
  if (!assets) throw std::runtime_error(assets.error().detail);
  return std::make_shared<TimedEngine>(std::move(engine), std::move(assets.value()));
}

// The keypad digit of each pinyin letter.
std::string keypadKeys(std::string_view letters) {
  static const std::map<char, char> digits = [] {
    std::map<char, char> table;
    const char* const groups[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
    for (int group = 0; group < 8; ++group) {
      for (const char* letter = groups[group]; *letter != '\0'; ++letter)
        table[*letter] = static_cast<char>('2' + group);
    }
    return table;
  }();
  std::string keys;
  for (const char letter : letters) keys += digits.at(letter);
  return keys;
}

struct KeyTimes {
  std::vector<double> key;
  std::vector<double> query;
  std::vector<double> own;
  std::size_t rows = 0;
};

// Per layout, per key position: what the runs measured.
std::map<std::string, std::vector<KeyTimes>>& table() {
  static std::map<std::string, std::vector<KeyTimes>> times;
  return times;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void typeSentence(benchmark::State& state, const std::string& name, std::int64_t layout,
                  const std::string& keys) {
  static const auto engine = openChinese();
  core::testing::SessionHarness harness;
  auto settings = core::SessionSettings::factory(Language::zh);
  settings.zhLayoutMode = layout;
  auto& perKey = table()[name];
  perKey.assign(keys.size(), {});
  std::vector<double> keyMicros;
  std::vector<double> queryMicros;
  std::vector<double> ownMicros;
  for (auto _ : state) {
    harness.client->setText("");
    harness.start(Language::zh, engine, settings);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      engine->takeQueryMicros();
      engine->takeReadingMicros();
      const double start = cpuMicros();
      harness.session->handle(core::testing::letter(std::string(1, keys[i])));
      const double reading = engine->takeReadingMicros();
      const double key = cpuMicros() - start - reading;
      const double query = engine->takeQueryMicros();
      const double own = key - query + reading;
      keyMicros.push_back(key);
      queryMicros.push_back(query);
      ownMicros.push_back(own);
      perKey[i].key.push_back(key);
      perKey[i].query.push_back(query);
      perKey[i].own.push_back(own);
      perKey[i].rows = harness.session->visibleCandidates().size();
    }
    // Dropped, so that no run teaches the model what the next one reads.
    harness.session->handle(core::KeyStroke::escape);
  }
  state.counters["key_p50_us"] = percentile(keyMicros, 0.50);
  state.counters["key_p99_us"] = percentile(keyMicros, 0.99);
  state.counters["key_max_us"] = percentile(keyMicros, 1.0);
  state.counters["query_p50_us"] = percentile(queryMicros, 0.50);
  state.counters["query_p99_us"] = percentile(queryMicros, 0.99);
  state.counters["query_max_us"] = percentile(queryMicros, 1.0);
  state.counters["own_p50_us"] = percentile(ownMicros, 0.50);
  state.counters["own_p99_us"] = percentile(ownMicros, 0.99);
}

void BM_SessionFullKeyboardSentence(benchmark::State& state) {
  typeSentence(state, "full keyboard", 0, std::string(kSentence));
}
void BM_SessionKeypadSentence(benchmark::State& state) {
  typeSentence(state, "keypad", 1, keypadKeys(kSentence));
}

BENCHMARK(BM_SessionFullKeyboardSentence)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SessionKeypadSentence)->Unit(benchmark::kMillisecond)->Iterations(10);

void printTable() {
  for (const auto& [name, perKey] : table()) {
    std::cout << "\n" << name << ": median per key (microseconds)\n";
    std::printf("%4s  %-22s %5s %10s %10s %10s\n", "key", "keys", "rows", "key", "query", "own");
    const std::string keys = name == "keypad" ? keypadKeys(kSentence) : std::string(kSentence);
    for (std::size_t i = 0; i < perKey.size(); ++i) {
      if (perKey[i].key.empty()) continue;
      const double key = percentile(perKey[i].key, 0.5);
      const double query = percentile(perKey[i].query, 0.5);
      const double own = percentile(perKey[i].own, 0.5);
      std::printf("%4zu  %-22s %5zu %10.0f %10.0f %10.0f\n", i + 1, keys.substr(0, i + 1).c_str(),
                  perKey[i].rows, key, query, own);
    }
  }
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  try {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tolv::bench::printTable();
  } catch (const std::exception& error) {
    std::cerr << "zh_session_keystroke_bench: " << error.what() << '\n';
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
