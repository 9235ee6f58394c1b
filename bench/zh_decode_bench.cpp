// The realtime Chinese decoder keystroke by keystroke on the real Chinese
// folder: everyday pinyin (words, phrases and whole sentences) typed letter
// by letter on the full keyboard, and a set of them on the keypad; after
// every letter the keys are decoded and the first 9 readings taken, as a
// keystroke does. The Analyze benchmarks ask the same of `ime_zh_analyze`,
// the first page of 9 as the host gets it: rows, composition and syllable
// row as JSON. Each benchmark reports the latency per keystroke (p50, p99
// and the slowest, in microseconds), the same of the process's CPU time
// (the figure to trust on a shared machine) and how far the resident memory grew in
// the first pass over the inputs and in the later passes: every structure of
// a keystroke belongs to that keystroke, so the later passes should not grow
// it. OpenAndFirstAnswer times opening a copy of the folder whose cache
// files were written beforehand, with its first page. LongKeypadInput
// decodes one keypad input of 300 digits, the worst a host may send, and
// reports how far it raised the peak resident memory (run it alone, with
// --benchmark_filter, for its own peak); at the end a fresh
// process prints the time from its start to its first page and its peak
// resident memory after typing every input.
//
//   zh_decode_bench [benchmark options]    (needs the built "zh" folder)

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chinese/pinyin/keys.h"
#include "engine/engine/open_engine.h"
#include "ime_core.h"
#include "language_path.h"
#include "temp_dir.h"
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

namespace fs = std::filesystem;

fs::path chinese_lexicon() {
  auto lexicon = tolv::langdata::lexicon_argument("zh");
  if (!lexicon) throw std::runtime_error(lexicon.error().message);
  return *lexicon;
}

const ime::engine::Engine& engine() {
  static const ime::engine::OpenedEngine opened = [] {
    // No cache files are written: the built folder stays as the build made it.
    auto made = ime::engine::open_engine(chinese_lexicon(), 0);
    if (!made) throw std::runtime_error(made.error().message);
    return std::move(*made);
  }();
  return opened.engine;
}

// The keys typed for each input of a layout.
std::vector<std::string> typed_inputs(std::uint32_t layout) {
  std::vector<std::string> inputs;
  if (layout == ime::pinyin::kLayoutT9) {
    for (const char* pinyin : kKeypadInputs) inputs.push_back(ime::pinyin::keys_of(pinyin, layout));
  } else {
    inputs.assign(std::begin(kInputs), std::end(kInputs));
  }
  return inputs;
}

std::size_t syllable_row_of(std::uint32_t layout) {
  return layout == ime::pinyin::kLayoutT9 ? kSyllableRow : 0;
}

std::size_t resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
  }
  return 0;
}

// CPU time of every thread of the process, the keypad search's workers
// included.
double cpu_micros() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

std::size_t peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss);
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// One keystroke's answer: the number of rows it gave.
using Keystroke = std::function<std::size_t(std::string_view keys, std::uint32_t layout)>;

void letter_by_letter(benchmark::State& state, std::uint32_t layout, const Keystroke& keystroke) {
  const std::vector<std::string> inputs = typed_inputs(layout);
  std::vector<double> micros;
  std::vector<double> cpu;
  std::size_t rows = 0;
  const std::size_t resident_before = resident_kib();
  std::size_t resident_after_first = 0;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      for (std::size_t length = 1; length <= input.size(); ++length) {
        const double cpu_start = cpu_micros();
        const auto start = std::chrono::steady_clock::now();
        rows += keystroke(std::string_view(input).substr(0, length), layout);
        const auto stop = std::chrono::steady_clock::now();
        cpu.push_back(cpu_micros() - cpu_start);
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
  state.counters["cpu_p50_us"] = percentile(cpu, 0.50);
  state.counters["cpu_p99_us"] = percentile(cpu, 0.99);
  state.counters["cpu_max_us"] = percentile(cpu, 1.0);
  // The first pass maps lexicon pages and fills the allocator's pools; the
  // later passes should add nothing.
  state.counters["rss_first_pass_kib"] =
      static_cast<double>(resident_after_first) - static_cast<double>(resident_before);
  state.counters["rss_later_kib"] =
      static_cast<double>(resident_kib()) - static_cast<double>(resident_after_first);
}

std::size_t decode(std::string_view keys, std::uint32_t layout) {
  auto run = tolv::tools::run_zh_decode(engine(), keys, layout, syllable_row_of(layout));
  if (!run || !*run) throw std::runtime_error("no decode for " + std::string(keys));
  auto readings = (*run)->readings(kReadings, nullptr);
  if (!readings) throw std::runtime_error(readings.error().message);
  benchmark::DoNotOptimize(readings->data());
  return readings->size();
}

// The first page of `ime_zh_analyze`; its rows are counted in the JSON.
std::size_t analyze(const ImeEngine* zh, std::string_view keys, std::uint32_t layout) {
  const std::string typed(keys);
  ImeZhAnalysis page =
      ime_zh_analyze(zh, typed.c_str(), layout, 0, 0, "", kReadings, syllable_row_of(layout), nullptr);
  if (page.status != 0) throw std::runtime_error("no page for " + typed + ": " + ime_last_error());
  std::size_t rows = 0;
  for (const char* at = std::strstr(page.candidates_json, "{\"w\":"); at != nullptr;
       at = std::strstr(at + 1, "{\"w\":"))
    ++rows;
  ime_free_string(page.candidates_json);
  ime_free_string(page.syllables_json);
  ime_free_string(page.composition_json);
  return rows;
}

// The engine of the C interface over the built folder, no cache written.
const ImeEngine* c_engine() {
  static const std::unique_ptr<ImeEngine, void (*)(ImeEngine*)> opened(
      ime_engine_new(chinese_lexicon().c_str()), &ime_engine_free);
  if (opened == nullptr) throw std::runtime_error(ime_last_error());
  return opened.get();
}

void BM_FullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, decode);
}
void BM_KeypadKeystrokes(benchmark::State& state) { letter_by_letter(state, ime::pinyin::kLayoutT9, decode); }
void BM_AnalyzeFullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, [](std::string_view keys, std::uint32_t layout) {
    return analyze(c_engine(), keys, layout);
  });
}
void BM_AnalyzeKeypadKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutT9, [](std::string_view keys, std::uint32_t layout) {
    return analyze(c_engine(), keys, layout);
  });
}

// The keypad inputs typed one after another until 300 digits, as one input.
std::string long_keypad_input() {
  constexpr std::size_t kDigits = 300;
  std::string keys;
  for (std::size_t i = 0; keys.size() < kDigits; ++i)
    keys += ime::pinyin::keys_of(kKeypadInputs[i % std::size(kKeypadInputs)], ime::pinyin::kLayoutT9);
  keys.resize(kDigits);
  return keys;
}

void BM_LongKeypadInput(benchmark::State& state) {
  const std::string keys = long_keypad_input();
  const std::size_t peak_before = peak_resident_kib();
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_start = cpu_micros();
    benchmark::DoNotOptimize(decode(keys, ime::pinyin::kLayoutT9));
    cpu += cpu_micros() - cpu_start;
  }
  state.counters["cpu_ms"] = cpu / 1e3 / static_cast<double>(state.iterations());
  state.counters["peak_rise_kib"] =
      static_cast<double>(peak_resident_kib()) - static_cast<double>(peak_before);
}

// A copy of the built folder with the cache files a first open writes, so
// the built folder stays as the build made it.
class CachedCopy {
 public:
  CachedCopy() {
    for (const auto& entry : fs::directory_iterator(chinese_lexicon().parent_path()))
      fs::copy_file(entry.path(), folder_ / entry.path().filename().string());
    close(open());
  }
  ImeEngine* open() const {
    ImeEngine* opened = ime_engine_new_ex((folder_ / "zh.imlx").c_str(), IME_OPEN_WRITE_CACHES);
    if (opened == nullptr) throw std::runtime_error(ime_last_error());
    return opened;
  }
  static void close(ImeEngine* opened) { ime_engine_free(opened); }

 private:
  ime::testing::TempDir folder_;

 public:
  fs::path lexicon() const { return folder_ / "zh.imlx"; }
};

// Opening with mapped caches and answering the first letter.
void BM_OpenAndFirstAnswer(benchmark::State& state) {
  const CachedCopy copy;
  for (auto _ : state) {
    ImeEngine* opened = copy.open();
    benchmark::DoNotOptimize(analyze(opened, "n", ime::pinyin::kLayoutFull));
    CachedCopy::close(opened);
  }
}

BENCHMARK(BM_FullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalyzeFullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalyzeKeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndFirstAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongKeypadInput)->Unit(benchmark::kMillisecond)->Iterations(1);

// A fresh process, started at `started_ns` on the steady clock, opens the
// cached copy and answers the first letter, then types every input on both
// layouts; it prints the time to its first page and its peak resident memory.
int session_only(const fs::path& lexicon, std::int64_t started_ns) {
  const auto since_start = [&] {
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<double>(now - started_ns) / 1e6;
  };
  ImeEngine* opened = ime_engine_new_ex(lexicon.c_str(), 0);
  if (opened == nullptr) throw std::runtime_error(ime_last_error());
  const double open_ms = since_start();
  analyze(opened, "n", ime::pinyin::kLayoutFull);
  std::cout << "  opened " << open_ms << " ms, first page " << since_start() << " ms after the start\n";
  for (const std::uint32_t layout : {ime::pinyin::kLayoutFull, ime::pinyin::kLayoutT9}) {
    for (const std::string& input : typed_inputs(layout)) {
      for (std::size_t length = 1; length <= input.size(); ++length)
        analyze(opened, std::string_view(input).substr(0, length), layout);
    }
  }
  ime_engine_free(opened);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::cout << "  peak resident memory " << usage.ru_maxrss / 1024 << " MiB after typing every input\n";
  return 0;
}

void print_session() {
  const CachedCopy copy;
  std::cout << "\nA fresh process over the folder with its caches:\n" << std::flush;
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --session-only '" +
                              copy.lexicon().string() + "' " + std::to_string(now);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) std::cout << buffer;
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--session-only")
      return tolv::bench::session_only(argv[2], std::stoll(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tolv::bench::print_session();
  } catch (const std::exception& error) {
    std::cerr << "zh_decode_bench: " << error.what() << '\n';
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
