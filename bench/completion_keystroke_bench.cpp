// Completion keystroke by keystroke on the built language folders (latin,
// mn_cyrl, bo, ug, kk_arab): 200 everyday words of each language
// (bench/data/everyday) typed letter by letter, the first 9 rows asked after
// every letter. Each
// keystroke is timed on its own; the counters give the median and the 99th
// percentile in microseconds of the thread's own CPU time (other work on a
// shared machine does not count), split by the number of letters typed (1
// to 5, then 6 and more), and the keys saved: a word is picked as soon as it shows
// on the page, and the letters left untyped count as saved (the pick takes
// the place of the space that would end the word). Opening a folder (its
// cache files mapped, as the build wrote them) and answering the first query
// is timed apart, so is a query of 2,000 characters, and the peak resident
// memory of a fresh process that opens a folder and types every word is
// printed at the end.
//
//   completion_keystroke_bench [benchmark options]
//
// $TOLV_LANGDATA names another folder of built languages.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "text/utf8.h"
#include "typed_words.h"

namespace tolv::bench {
namespace {

namespace fs = std::filesystem;
using ime::engine::Engine;

constexpr std::uint32_t kRows = 9;
constexpr std::size_t kLongest = 6;  // 6 letters and more share a bucket
const char* const kLanguages[] = {"latin", "mn_cyrl", "bo", "ug", "kk_arab"};

void Keystrokes(benchmark::State& state, const std::string& lang) {
  const auto opened = open_built(lang);
  const Engine& engine = opened.engine;
  const std::vector<std::string> words = everyday_words(lang);
  std::map<std::size_t, std::vector<double>> by_length;
  std::vector<double> all;
  std::size_t rows = 0;
  std::size_t letters = 0;
  std::size_t saved = 0;
  for (auto _ : state) {
    letters = saved = 0;
    for (const std::string& word : words) {
      const std::vector<std::string> typed = keystrokes(word);
      bool picked = false;
      letters += typed.size();
      for (std::size_t i = 0; i < typed.size(); ++i) {
        const double start = thread_micros();
        const auto answer = engine.complete(typed[i], {}, kRows);
        const double took = thread_micros() - start;
        rows += answer.size();
        by_length[std::min(i + 1, kLongest)].push_back(took);
        all.push_back(took);
        if (!picked &&
            std::any_of(answer.begin(), answer.end(), [&](const auto& row) { return row.first == word; })) {
          picked = true;
          saved += typed.size() - (i + 1);
        }
      }
    }
  }
  for (auto& [length, samples] : by_length) {
    const std::string name = length == kLongest ? std::to_string(kLongest) + "+" : std::to_string(length);
    state.counters["p50_" + name] = percentile(samples, 0.5);
    state.counters["p99_" + name] = percentile(samples, 0.99);
  }
  state.counters["p50"] = percentile(all, 0.5);
  state.counters["p99"] = percentile(all, 0.99);
  state.counters["words"] = static_cast<double>(words.size());
  state.counters["rows_per_key"] = static_cast<double>(rows) / static_cast<double>(all.size());
  state.counters["keys_saved_pct"] = 100.0 * static_cast<double>(saved) / static_cast<double>(letters);
}

// One query of 2,000 characters (a word of the list repeated): its cost must
// grow with the length no faster than reading it.
void LongQuery(benchmark::State& state, const std::string& lang) {
  const auto opened = open_built(lang);
  const std::string word = everyday_words(lang).back();
  std::string query;
  while (ime::utf8::count(query) < 2000) query += word;
  for (auto _ : state) benchmark::DoNotOptimize(opened.engine.complete(query, {}, kRows));
}

// Opening with mapped caches and answering the first letter of a word.
void OpenAndFirstQuery(benchmark::State& state, const std::string& lang) {
  const std::string first = keystrokes(everyday_words(lang).front()).front();
  for (auto _ : state) {
    const auto opened = open_built(lang);
    benchmark::DoNotOptimize(opened.engine.complete(first, {}, kRows));
  }
}

// A fresh process opens the folder, types every word and prints its peak
// resident memory.
int session_only(const std::string& lang) {
  const auto opened = open_built(lang);
  for (const std::string& word : everyday_words(lang)) {
    for (const std::string& typed : keystrokes(word))
      benchmark::DoNotOptimize(opened.engine.complete(typed, {}, kRows));
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::cout << usage.ru_maxrss / 1024 << " MiB\n";
  return 0;
}

void print_memory() {
  std::cout << "\nPeak resident memory of a process that opens a folder and types its words:\n";
  for (const char* lang : kLanguages) {
    const std::string command =
        "'" + fs::read_symlink("/proc/self/exe").string() + "' --session-only " + lang;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    char buffer[256];
    std::cout << "  " << lang << ": ";
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) std::cout << buffer;
  }
}

void register_benchmarks() {
  for (const char* lang : kLanguages) {
    benchmark::RegisterBenchmark(("Keystrokes/" + std::string(lang)).c_str(), Keystrokes, std::string(lang))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("OpenAndFirstQuery/" + std::string(lang)).c_str(), OpenAndFirstQuery,
                                 std::string(lang))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LongQuery/" + std::string(lang)).c_str(), LongQuery, std::string(lang))
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--session-only") return tolv::bench::session_only(argv[2]);
  benchmark::Initialize(&argc, argv);
  try {
    tolv::bench::register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    tolv::bench::print_memory();
  } catch (const std::exception& error) {
    std::cerr << "completion_keystroke_bench: " << error.what() << '\n';
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
