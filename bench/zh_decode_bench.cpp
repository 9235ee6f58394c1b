// The realtime Chinese decoder keystroke by keystroke on the real Chinese
// folder: everyday pinyin (words, phrases and whole sentences) typed letter
// by letter on the full keyboard, and a set of them on the keypad; after
// every letter the keys are decoded and the first 9 readings taken, as a
// keystroke does. The Analyze benchmarks ask the same of `ime_zh_analyze`,
// the first page of 9 as the host gets it: rows, composition and syllable
// row as JSON. The Kept benchmarks decode as the first ones, the word
// search and the decode going on from the keys before; the Session ones ask
// the engine for the first page of 9 in the session of the input being
// typed. Each benchmark reports the latency per keystroke (p50, p99
// and the slowest, in microseconds), the same of the process's CPU time
// (the figure to trust on a shared machine) and how far the resident memory grew in
// the first pass over the inputs and in the later passes: every structure of
// a keystroke belongs to that keystroke, so the later passes should not grow
// it; and per keystroke (p50 and p99) the allocations it made, the bytes it
// allocated, the memcpy and memmove calls and the bytes they copied. The
// Session benchmarks also report the CPU time of each stage of a key's
// analysis, per key on average (so that they add up to the key): graph,
// word search, set-up, first words, beam decode, syllable row, longest
// covered prefix, selection, page rows, finished candidates and the rest.
// SessionLongSentence types one long sentence letter by letter in a session
// and reports the CPU time and the allocations at its 5th and 50th key
// (p50 over the passes), which stay alike when a key costs what it changed.
// LibimeFullKeyboardKeystrokes types the full-keyboard inputs into libime
// with fcitx5's settings, a key at a time into one context as fcitx5 does,
// and takes its first 9 candidates after each key (built when libime's
// packages are there); RimeFullKeyboardKeystrokes does the same with
// librime's luna_pinyin_simp: the peers' figures from the same run on the
// same core (pin the run with taskset).
// OpenAndFirstAnswer times opening a copy of the folder whose cache
// files were written beforehand, with its first page; ComputeRankOrder
// computes the rank order of the transliteration entries, as an open
// without the Chinese tables cache must. LongKeypadInput
// decodes one keypad input of 300 digits, more than the keypad decodes, and
// reports how far it raised the peak resident memory (run it alone, with
// --benchmark_filter, for its own peak); LongKeypadInputTyped types the
// same digits one by one in a session. KeysByLength types long inputs on
// each layout and reports the slowest key by the length of the keys. The
// decoder benchmarks also report
// the CPU time of each stage of a keystroke (p50: graph, word search,
// decoder set-up, first words, syllable row, beam decode, page), what a
// keystroke works on (arcs, span groups and walk states per key) and how
// often each bound held the work back in a pass (the search's cap on states per node,
// its exact words per step and its span cut, the decoder's best arcs per
// group and its beam width). At the end a fresh process prints the time
// from its start to the preedit of the first letter from the folder's input
// asset file, to its open and to its first page (and the CPU time of that
// first key), its resident memory after
// the open, the words it predicts after 你好, and its peak resident memory
// after typing every input.
//
//   zh_decode_bench [--decoder=pipeline|lattice] [benchmark options]    (needs the built "zh" folder)
//   zh_decode_bench --stages [--t9] [--kept] [PINYIN...]
//       one line per keystroke of each input (the bench's inputs by
//       default; --t9 types them as digits; --kept keeps the word
//       search's walk and the decode from key to key): its stages and
//       counters
//   zh_decode_bench --stages --session [--t9] [PINYIN...]
//       the same for the keys analysed in the input's session: each
//       key's CPU time, allocations and bytes copied, its stages and its
//       first three rows
//   zh_decode_bench --differential [--scripts N] [LEXICON]
//       the pipeline and the lattice page by page, at full length: every
//       key of the bench's inputs and of the quality set's phrases on the
//       full keyboard, the keypad and the shared-letter keys, and N drawn
//       edit scripts (400 by default), in sessions and, for the bench's
//       inputs, statelessly; the first difference, or the pages compared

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
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/sha256.h"
#include "chinese/pinyin/keys.h"
#include "chinese/pinyin/keys_cap.h"
#include "data/translit/zh_rank_order.h"
#include "engine/engine/open_engine.h"
#include "engine/realtime_product/decoder_path.h"
#include "engine/realtime_product/zh_key_stages.h"
#include "engine/realtime_product/zh_session.h"
#include "ime_core.h"
#include "language_path.h"
#include "temp_dir.h"
#include "work_counters.h"
#include "zh_bench_inputs.h"
#include "zh_decode_run.h"
#include "zh_differential.h"
#include "zh_rime_pinyin.h"
#if TOLV_BENCH_LIBIME
#include "zh_quality_libime.h"
#endif

namespace tolv::bench {
namespace {

constexpr std::size_t kReadings = 9;
constexpr std::size_t kSyllableRow = 6;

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

// One keystroke's stages, the page (its first readings) included: those of
// the decoder benchmarks, or those of a key analysed in a session.
struct KeystrokeStages {
  tools::ZhDecodeStages decode;
  double page_us = 0;
  ime::realtime_product::ZhKeyStages session;
  double cpu_us = 0;  // the whole key's
};

// One keystroke's answer: the number of rows it gave. A keystroke that
// decodes stage by stage records its stages when given a record.
using Keystroke =
    std::function<std::size_t(std::string_view keys, std::uint32_t layout, KeystrokeStages* stages)>;

// The stage figures of the passes: each stage's p50 CPU time, the work per
// key and each bound's binds per pass.
void report_stages(benchmark::State& state, const std::vector<KeystrokeStages>& keys) {
  const auto p50 = [&](double (*field)(const KeystrokeStages&)) {
    std::vector<double> values;
    for (const KeystrokeStages& key : keys) values.push_back(field(key));
    return percentile(values, 0.50);
  };
  state.counters["graph_p50_us"] = p50([](const KeystrokeStages& k) { return k.decode.graph_us; });
  state.counters["search_p50_us"] = p50([](const KeystrokeStages& k) { return k.decode.search_us; });
  state.counters["setup_p50_us"] = p50([](const KeystrokeStages& k) { return k.decode.setup_us; });
  state.counters["firsts_p50_us"] = p50([](const KeystrokeStages& k) { return k.decode.firsts_us; });
  state.counters["syllables_p50_us"] = p50([](const KeystrokeStages& k) { return k.decode.syllables_us; });
  state.counters["decode_p50_us"] = p50([](const KeystrokeStages& k) { return k.decode.decode_us; });
  state.counters["page_p50_us"] = p50([](const KeystrokeStages& k) { return k.page_us; });
  tools::ZhDecodeStages sum;
  for (const KeystrokeStages& key : keys) {
    sum.arcs += key.decode.arcs;
    sum.span_groups += key.decode.span_groups;
    sum.search.add(key.decode.search);
    sum.not_kept += key.decode.not_kept;
    sum.beam_binds += key.decode.beam_binds;
  }
  const auto per_key = [&](std::size_t total) {
    return static_cast<double>(total) / static_cast<double>(keys.size());
  };
  const auto per_pass = [&](std::size_t total) {
    return static_cast<double>(total) / static_cast<double>(state.iterations());
  };
  state.counters["arcs_per_key"] = per_key(sum.arcs);
  state.counters["groups_per_key"] = per_key(sum.span_groups);
  state.counters["states_per_key"] = per_key(sum.search.states);
  state.counters["cap_binds"] = per_pass(sum.search.cap_binds);
  state.counters["id_cap_binds"] = per_pass(sum.search.id_cap_binds);
  state.counters["below_cut"] = per_pass(sum.search.below_cut);
  state.counters["cut_dropped"] = per_pass(sum.search.cut_dropped);
  state.counters["not_kept"] = per_pass(sum.not_kept);
  state.counters["beam_binds"] = per_pass(sum.beam_binds);
}

// The stages of the keys analysed in a session, per key on average, and
// what the key took besides them.
void report_session_stages(benchmark::State& state, const std::vector<KeystrokeStages>& keys) {
  const auto mean = [&](double (*field)(const KeystrokeStages&)) {
    double sum = 0;
    for (const KeystrokeStages& key : keys) sum += field(key);
    return sum / static_cast<double>(keys.size());
  };
  using Stages = ime::realtime_product::ZhKeyStages;
  const auto stage = [&](const char* name, double Stages::*field) {
    double sum = 0;
    for (const KeystrokeStages& key : keys) sum += key.session.*field;
    state.counters[name] = sum / static_cast<double>(keys.size());
  };
  stage("graph_us", &Stages::graph_us);
  stage("search_us", &Stages::search_us);
  stage("setup_us", &Stages::setup_us);
  stage("firsts_us", &Stages::firsts_us);
  stage("decode_us", &Stages::decode_us);
  stage("syllables_us", &Stages::syllables_us);
  stage("prefix_us", &Stages::prefix_us);
  stage("selection_us", &Stages::selection_us);
  stage("page_us", &Stages::page_us);
  stage("finish_us", &Stages::finish_us);
  state.counters["rest_us"] = mean([](const KeystrokeStages& k) { return k.cpu_us - k.session.sum(); });
}

// What the keys asked of the allocator and copied, p50 and p99 per key.
void report_work(benchmark::State& state, const std::vector<WorkCounts>& keys) {
  const auto at = [&](std::uint64_t WorkCounts::*field, double fraction) {
    std::vector<double> values;
    for (const WorkCounts& key : keys) values.push_back(static_cast<double>(key.*field));
    return percentile(values, fraction);
  };
  state.counters["allocs_p50"] = at(&WorkCounts::allocations, 0.50);
  state.counters["allocs_p99"] = at(&WorkCounts::allocations, 0.99);
  state.counters["alloc_kib_p50"] = at(&WorkCounts::allocated_bytes, 0.50) / 1024;
  state.counters["copies_p50"] = at(&WorkCounts::copies, 0.50);
  state.counters["copied_kib_p50"] = at(&WorkCounts::copied_bytes, 0.50) / 1024;
  state.counters["copied_kib_p99"] = at(&WorkCounts::copied_bytes, 0.99) / 1024;
}

// Which stage figures a benchmark reports.
enum class Staging : std::uint8_t { kNone, kDecoder, kSession };

void letter_by_letter(benchmark::State& state, std::uint32_t layout, const Keystroke& keystroke,
                      Staging staging = Staging::kNone) {
  const std::vector<std::string> inputs = tools::zh_bench_typed_inputs(layout);
  std::vector<double> micros;
  std::vector<double> cpu;
  std::vector<KeystrokeStages> stages;
  std::vector<WorkCounts> work;
  std::size_t rows = 0;
  const std::size_t resident_before = resident_kib();
  std::size_t resident_after_first = 0;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      for (std::size_t length = 1; length <= input.size(); ++length) {
        KeystrokeStages* record = staging != Staging::kNone ? &stages.emplace_back() : nullptr;
        const WorkCounts work_start = work_counts();
        const double cpu_start = tools::process_cpu_micros();
        const auto start = std::chrono::steady_clock::now();
        rows += keystroke(std::string_view(input).substr(0, length), layout, record);
        const auto stop = std::chrono::steady_clock::now();
        cpu.push_back(tools::process_cpu_micros() - cpu_start);
        work.push_back(work_counts() - work_start);
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        if (record != nullptr) record->cpu_us = cpu.back();
      }
    }
    if (resident_after_first == 0) resident_after_first = resident_kib();
  }
  if (staging == Staging::kDecoder) report_stages(state, stages);
  if (staging == Staging::kSession) report_session_stages(state, stages);
  report_work(state, work);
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

// What the input being typed kept: its first key starts it afresh, as a
// new composition does.
tools::ZhKeptWork* kept_work(std::string_view keys) {
  static tools::ZhKeptWork kept;
  if (keys.size() == 1) kept = {};
  return &kept;
}

// The first readings of the keys, as a keystroke takes them; with `kept`,
// the search and the decode go on from the keys before.
std::vector<ime::realtime_product::Explanation> first_readings(std::string_view keys, std::uint32_t layout,
                                                              KeystrokeStages* stages, bool kept = false) {
  auto run = tools::run_zh_decode(engine(), keys, layout, syllable_row_of(layout),
                                  ime::ordered_chunks::workers(), nullptr, stages ? &stages->decode : nullptr,
                                  kept ? kept_work(keys) : nullptr);
  if (!run || !*run) throw std::runtime_error("no decode for " + std::string(keys));
  const double page_start = tools::process_cpu_micros();
  auto readings = (*run)->readings(kReadings, nullptr);
  if (!readings) throw std::runtime_error(readings.error().message);
  if (stages != nullptr) stages->page_us = tools::process_cpu_micros() - page_start;
  return std::move(readings).value();
}

std::size_t decode(std::string_view keys, std::uint32_t layout, KeystrokeStages* stages = nullptr) {
  const auto readings = first_readings(keys, layout, stages);
  benchmark::DoNotOptimize(readings.data());
  return readings.size();
}

std::size_t decode_kept(std::string_view keys, std::uint32_t layout, KeystrokeStages* stages) {
  const auto readings = first_readings(keys, layout, stages, true);
  benchmark::DoNotOptimize(readings.data());
  return readings.size();
}

// The session of the input being typed: its first key starts it afresh.
ime::realtime_product::ZhSession& typing_session(std::string_view keys) {
  static ime::realtime_product::ZhSession session;
  if (keys.size() == 1) session.clear();
  return session;
}

// The first page of 9 (and the syllable row on the keypad) of the engine's
// analysis in the session of the input; with a record, its stages timed.
std::size_t analyze_in_session(std::string_view keys, std::uint32_t layout, KeystrokeStages* stages) {
  ime::realtime_product::ZhAnalysisRequest request;
  request.keys = keys;
  request.layout = layout;
  request.desired_count = kReadings;
  request.syllable_top_k = syllable_row_of(layout);
  ime::realtime_product::ZhSession& session = typing_session(keys);
  session.time_stages(stages != nullptr ? &stages->session : nullptr);
  auto page = engine().zh_analyze_realtime_in(session, request, nullptr);
  session.time_stages(nullptr);
  if (!page) throw std::runtime_error("no page for " + std::string(keys) + ": " + page.error().message);
  return page->candidates.size();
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

std::size_t analyze_keystroke(std::string_view keys, std::uint32_t layout, KeystrokeStages*) {
  return analyze(c_engine(), keys, layout);
}

void BM_FullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, decode, Staging::kDecoder);
}
void BM_KeypadKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutT9, decode, Staging::kDecoder);
}
void BM_KeptFullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, decode_kept, Staging::kDecoder);
}
void BM_KeptKeypadKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutT9, decode_kept, Staging::kDecoder);
}
void BM_SessionFullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, analyze_in_session, Staging::kSession);
}
void BM_SessionKeypadKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutT9, analyze_in_session, Staging::kSession);
}

// A sentence of 53 letters typed in one session: the key's CPU time and
// allocations at the 5th and the 50th key, p50 over the passes.
void session_long_sentence(benchmark::State& state, std::uint32_t layout) {
  constexpr std::size_t kEarly = 5;
  constexpr std::size_t kLate = 50;
  const std::string keys =
      ime::pinyin::keys_of("womenmingtianxiawuyiqiqutushuguanxuexiranhouquchifanba", layout);
  std::vector<double> early;
  std::vector<double> late;
  std::vector<double> early_allocs;
  std::vector<double> late_allocs;
  for (auto _ : state) {
    for (std::size_t length = 1; length <= keys.size(); ++length) {
      const WorkCounts work_start = work_counts();
      const double cpu_start = tools::process_cpu_micros();
      benchmark::DoNotOptimize(analyze_in_session(std::string_view(keys).substr(0, length), layout, nullptr));
      const double cpu = tools::process_cpu_micros() - cpu_start;
      const auto allocations = static_cast<double>((work_counts() - work_start).allocations);
      if (length == kEarly) {
        early.push_back(cpu);
        early_allocs.push_back(allocations);
      } else if (length == kLate) {
        late.push_back(cpu);
        late_allocs.push_back(allocations);
      }
    }
  }
  state.counters["key5_cpu_us"] = percentile(early, 0.5);
  state.counters["key50_cpu_us"] = percentile(late, 0.5);
  state.counters["growth"] = percentile(late, 0.5) / percentile(early, 0.5);
  state.counters["key5_allocs"] = percentile(early_allocs, 0.5);
  state.counters["key50_allocs"] = percentile(late_allocs, 0.5);
}
void BM_SessionLongSentenceFullKeyboard(benchmark::State& state) {
  session_long_sentence(state, ime::pinyin::kLayoutFull);
}
void BM_SessionLongSentenceKeypad(benchmark::State& state) { session_long_sentence(state, ime::pinyin::kLayoutT9); }

#if TOLV_BENCH_LIBIME
// libime's first 9 candidates after each key, typed into one context; the
// first key of an input starts it afresh.
std::size_t libime_key(std::string_view keys, std::uint32_t, KeystrokeStages*) {
  static LibimePinyin libime;
  if (keys.size() == 1) libime.clear();
  return libime.type_and_page(keys.substr(keys.size() - 1), kReadings).size();
}
void BM_LibimeFullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, libime_key);
}
#endif
// librime's first 9 candidates after each key, typed into one session.
std::size_t rime_key(std::string_view keys, std::uint32_t, KeystrokeStages*) {
  static RimePinyin rime;
  if (keys.size() == 1) rime.clear();
  return rime.type_and_page(keys.substr(keys.size() - 1), kReadings).size();
}
void BM_RimeFullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, rime_key);
}
void BM_AnalyzeFullKeyboardKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutFull, analyze_keystroke);
}
void BM_AnalyzeKeypadKeystrokes(benchmark::State& state) {
  letter_by_letter(state, ime::pinyin::kLayoutT9, analyze_keystroke);
}

// A layout's everyday inputs typed one after another until `length` keys,
// as one input.
std::string long_input(std::uint32_t layout, std::size_t length) {
  std::string keys;
  for (std::size_t i = 0; keys.size() < length; ++i) {
    const char* pinyin = layout == ime::pinyin::kLayoutT9
                             ? tools::kZhBenchKeypadInputs[i % std::size(tools::kZhBenchKeypadInputs)]
                             : tools::kZhBenchInputs[i % std::size(tools::kZhBenchInputs)];
    keys += ime::pinyin::keys_of(pinyin, layout);
  }
  keys.resize(length);
  return keys;
}

std::string long_keypad_input() { return long_input(ime::pinyin::kLayoutT9, 300); }

void BM_LongKeypadInput(benchmark::State& state) {
  const std::string keys = long_keypad_input();
  const std::size_t peak_before = peak_resident_kib();
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_start = tools::process_cpu_micros();
    benchmark::DoNotOptimize(decode(keys, ime::pinyin::kLayoutT9));
    cpu += tools::process_cpu_micros() - cpu_start;
  }
  state.counters["cpu_ms"] = cpu / 1e3 / static_cast<double>(state.iterations());
  state.counters["peak_rise_kib"] =
      static_cast<double>(peak_resident_kib()) - static_cast<double>(peak_before);
}

// The same 300 digits typed one by one in a session: the CPU time of the
// last key and of all of them.
void BM_LongKeypadInputTyped(benchmark::State& state) {
  const std::string keys = long_keypad_input();
  const std::size_t peak_before = peak_resident_kib();
  double last = 0;
  double total = 0;
  for (auto _ : state) {
    for (std::size_t length = 1; length <= keys.size(); ++length) {
      const double cpu_start = tools::process_cpu_micros();
      benchmark::DoNotOptimize(analyze_in_session(std::string_view(keys).substr(0, length), ime::pinyin::kLayoutT9,
                                                  nullptr));
      last = tools::process_cpu_micros() - cpu_start;
      total += last;
    }
  }
  state.counters["last_key_cpu_ms"] = last / 1e3;
  state.counters["all_keys_cpu_ms"] = total / 1e3 / static_cast<double>(state.iterations());
  state.counters["peak_rise_kib"] =
      static_cast<double>(peak_resident_kib()) - static_cast<double>(peak_before);
}

// The cost of a key by the length of the keys on each layout (argument 0):
// everyday inputs typed one after another, one key at a time in a session,
// up to 1024 keys or until a key takes more than 3 s. For each stretch of
// lengths up to 64, 128, 192, 256, 384, 512, 768 and 1024 it reports the CPU
// time of the slowest key in it; the first inputs are typed once before, so
// that what the engine builds on its first use counts in none. Then the CPU
// time and the peak memory rise of the keys up to the layout's cap analysed
// at once through the C interface (run one layout alone for its own peak).
void BM_KeysByLength(benchmark::State& state) {
  constexpr std::size_t kLengths[] = {64, 128, 192, 256, 384, 512, 768, 1024};
  constexpr double kSlowestMicros = 3e6;
  const auto layout = static_cast<std::uint32_t>(state.range(0));
  const std::string keys = long_input(layout, kLengths[std::size(kLengths) - 1]);
  for (std::size_t length = 1; length <= 64; ++length)
    benchmark::DoNotOptimize(analyze_in_session(std::string_view(keys).substr(0, length), layout, nullptr));
  benchmark::DoNotOptimize(analyze(c_engine(), std::string_view(keys).substr(0, 64), layout));
  for (auto _ : state) {
    double slowest = 0;
    double overall = 0;
    std::size_t next = 0;
    for (std::size_t length = 1; length <= keys.size() && overall <= kSlowestMicros; ++length) {
      const double cpu_start = tools::process_cpu_micros();
      benchmark::DoNotOptimize(analyze_in_session(std::string_view(keys).substr(0, length), layout, nullptr));
      slowest = std::max(slowest, tools::process_cpu_micros() - cpu_start);
      overall = std::max(overall, slowest);
      if (length == kLengths[next]) {
        state.counters["slowest_to_" + std::to_string(kLengths[next++]) + "_ms"] = slowest / 1e3;
        slowest = 0;
      }
    }
    const std::size_t cap = ime::pinyin::max_decoded_keys(layout);
    const std::size_t peak_before = peak_resident_kib();
    const double cpu_start = tools::process_cpu_micros();
    benchmark::DoNotOptimize(analyze(c_engine(), std::string_view(keys).substr(0, cap), layout));
    state.counters["whole_at_cap_ms"] = (tools::process_cpu_micros() - cpu_start) / 1e3;
    state.counters["whole_at_cap_peak_rise_kib"] =
        static_cast<double>(peak_resident_kib()) - static_cast<double>(peak_before);
  }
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

void BM_ComputeRankOrder(benchmark::State& state) {
  const ime::engine::EngineAssets& assets = engine().assets();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ime::translit::compute_rank_order(*assets.translit.prefix_index(), assets.translit,
                                                               assets.lexicon, assets.zh->readings));
  }
}

BENCHMARK(BM_FullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeptFullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeptKeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SessionFullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
#if TOLV_BENCH_LIBIME
BENCHMARK(BM_LibimeFullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
BENCHMARK(BM_RimeFullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SessionKeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SessionLongSentenceFullKeyboard)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SessionLongSentenceKeypad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalyzeFullKeyboardKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalyzeKeypadKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndFirstAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeRankOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongKeypadInput)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongKeypadInputTyped)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeysByLength)
    ->Arg(ime::pinyin::kLayoutFull)
    ->Arg(ime::pinyin::kLayoutT9)
    ->Arg(ime::pinyin::kLayoutDual)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The first three readings, separated by commas.
std::string first_three(const std::vector<ime::realtime_product::Explanation>& readings) {
  std::string shown;
  for (std::size_t i = 0; i < std::min<std::size_t>(3, readings.size()); ++i)
    shown += (i > 0 ? "," : "") + readings[i].candidate.w;
  return shown.empty() ? "-" : shown;
}

// One line per key analysed in the input's session.
void print_session_stages(const std::vector<std::string>& inputs, std::uint32_t layout) {
  std::printf("%-24s %7s %7s %8s | %6s %7s %6s %6s %7s %6s %6s %6s %6s %6s %6s  %s\n", "keys", "cpu",
              "allocs", "copied", "graph", "search", "setup", "firsts", "decode", "syll", "prefix", "select",
              "page", "finish", "rest", "first three");
  for (const std::string& input : inputs) {
    for (std::size_t length = 1; length <= input.size(); ++length) {
      const std::string keys = input.substr(0, length);
      ime::realtime_product::ZhAnalysisRequest request;
      request.keys = keys;
      request.layout = layout;
      request.desired_count = kReadings;
      request.syllable_top_k = syllable_row_of(layout);
      ime::realtime_product::ZhSession& session = typing_session(keys);
      ime::realtime_product::ZhKeyStages s;
      session.time_stages(&s);
      const WorkCounts work_start = work_counts();
      const double cpu_start = tools::process_cpu_micros();
      auto page = engine().zh_analyze_realtime_in(session, request, nullptr);
      const double cpu = tools::process_cpu_micros() - cpu_start;
      const WorkCounts work = work_counts() - work_start;
      session.time_stages(nullptr);
      if (!page) throw std::runtime_error("no page for " + keys + ": " + page.error().message);
      std::string shown;
      for (std::size_t i = 0; i < std::min<std::size_t>(3, page->candidates.size()); ++i)
        shown += (i > 0 ? "," : "") + page->candidates[i].w;
      std::printf(
          "%-24s %7.0f %7llu %7.0fK | %6.0f %7.0f %6.0f %6.0f %7.0f %6.0f %6.0f %6.0f %6.0f %6.0f %6.0f  "
          "%s\n",
          keys.c_str(), cpu, static_cast<unsigned long long>(work.allocations),
          static_cast<double>(work.copied_bytes) / 1024, s.graph_us, s.search_us, s.setup_us, s.firsts_us,
          s.decode_us, s.syllables_us, s.prefix_us, s.selection_us, s.page_us, s.finish_us, cpu - s.sum(),
          shown.empty() ? "-" : shown.c_str());
    }
  }
}

// One line per keystroke of each input: the graph's edges, the search's
// arcs, first arcs, span groups and walk states (the most of one start in
// brackets), the binds of each bound, each stage's CPU time and the first
// three readings.
int print_stages(std::span<const std::string> args) {
  std::uint32_t layout = ime::pinyin::kLayoutFull;
  bool kept = false;
  bool session = false;
  std::vector<std::string> inputs;
  for (const std::string& arg : args) {
    if (arg == "--t9") {
      layout = ime::pinyin::kLayoutT9;
    } else if (arg == "--kept") {
      kept = true;
    } else if (arg == "--session") {
      session = true;
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty()) {
    inputs = tools::zh_bench_typed_inputs(layout);
  } else if (layout == ime::pinyin::kLayoutT9) {
    for (std::string& input : inputs) input = ime::pinyin::keys_of(input, layout);
  }
  if (session) {
    print_session_stages(inputs, layout);
    return 0;
  }
  std::printf("%-24s %5s %6s %6s %6s %12s | %6s %5s %6s %6s %6s %5s | %6s %7s %6s %6s %6s %7s %6s  %s\n",
              "keys", "edges", "arcs", "firsts", "groups", "states", "nodecap", "idcap", "below", "drop", "unkept",
              "beam", "graph", "search", "setup", "firsts", "syll", "decode", "page", "first three");
  for (const std::string& input : inputs) {
    for (std::size_t length = 1; length <= input.size(); ++length) {
      const std::string keys = input.substr(0, length);
      KeystrokeStages stages;
      const auto readings = first_readings(keys, layout, &stages, kept);
      const tools::ZhDecodeStages& d = stages.decode;
      const std::string states = std::to_string(d.search.states) + " (" + std::to_string(d.search.most_states) + ")";
      std::printf(
          "%-24s %5zu %6zu %6zu %6zu %12s | %6zu %5zu %6zu %6zu %6zu %5zu | %6.0f %7.0f %6.0f %6.0f %6.0f %7.0f %6.0f  "
          "%s\n",
          keys.c_str(), d.edges, d.arcs, d.first_arcs, d.span_groups, states.c_str(), d.search.cap_binds,
          d.search.id_cap_binds, d.search.below_cut, d.search.cut_dropped, d.not_kept, d.beam_binds, d.graph_us,
          d.search_us, d.setup_us, d.firsts_us, d.syllables_us, d.decode_us, stages.page_us,
          first_three(readings).c_str());
    }
  }
  return 0;
}

// The text as UTF-16 code units, as a host hands it over.
std::vector<std::uint16_t> utf16_units(std::u16string_view text) { return {text.begin(), text.end()}; }

// The rows of a prediction after `before`, the words joined by spaces.
std::string predicted_words(const ImeEngine* zh, std::u16string_view before, std::size_t& rows) {
  const std::vector<std::uint16_t> units = utf16_units(before);
  ImeZhPrediction page = ime_zh_predict_with_flags(zh, units.data(), units.size(), 1, 0, kReadings, nullptr);
  if (page.status != 0) return std::string("refused: ") + ime_last_error();
  std::string words;
  rows = 0;
  for (const char* at = std::strstr(page.prediction_json, "{\"w\":\""); at != nullptr;
       at = std::strstr(at + 1, "{\"w\":\"")) {
    const char* word = at + 6;
    const char* end = std::strchr(word, '"');
    if (!words.empty()) words += ' ';
    words.append(word, end);
    ++rows;
  }
  ime_free_string(page.prediction_json);
  ime_free_string(page.prediction_metadata_json);
  return words;
}

// A fresh process, started at `started_ns` on the steady clock, first
// composes the preedit of one letter from the folder's input asset file
// (whose installed digest is `asset_sha256`, empty when the folder has
// none), then opens the cached copy, answers the first letter and predicts
// after 你好, then types every input on both layouts; it prints the time of
// each of these from its start, the CPU time of the first key and its
// resident memory.
int session_only(const fs::path& lexicon, std::int64_t started_ns, const std::string& asset_sha256) {
  const auto since_start = [&] {
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<double>(now - started_ns) / 1e6;
  };
  if (!asset_sha256.empty()) {
    std::uint8_t digest[32];
    for (std::size_t i = 0; i < sizeof digest; ++i)
      digest[i] = static_cast<std::uint8_t>(std::stoul(asset_sha256.substr(2 * i, 2), nullptr, 16));
    const fs::path asset = lexicon.parent_path() / "zh_input_preview.bin";
    ImeChineseInput* input = ime_chinese_input_open(lexicon.c_str(), asset.c_str(), digest);
    if (input == nullptr) throw std::runtime_error(ime_last_error());
    char* composed = ime_chinese_input_compose(input, "n", ime::pinyin::kLayoutFull, 0, 0);
    if (composed == nullptr) throw std::runtime_error(ime_last_error());
    std::cout << "  preedit of the first letter " << since_start() << " ms after the start: " << composed
              << '\n';
    ime_free_string(composed);
    ime_chinese_input_free(&input);
  } else {
    std::cout << "  no input asset file: the first preedit waits for the open\n";
  }
  ImeEngine* opened = ime_engine_new_ex(lexicon.c_str(), 0);
  if (opened == nullptr) throw std::runtime_error(ime_last_error());
  const double open_ms = since_start();
  const std::size_t resident_after_open = resident_kib();
  const double first_cpu_start = tools::process_cpu_micros();
  analyze(opened, "n", ime::pinyin::kLayoutFull);
  const double first_cpu = tools::process_cpu_micros() - first_cpu_start;
  std::cout << "  opened " << open_ms << " ms, first page " << since_start() << " ms after the start ("
            << first_cpu / 1e3 << " ms of CPU)\n";
  std::cout << "  resident memory after the open " << resident_after_open / 1024.0 << " MiB\n";
  const double predict_start = since_start();
  std::size_t rows = 0;
  const std::string words = predicted_words(opened, u"你好", rows);
  std::cout << "  prediction after 你好: " << rows << " rows in " << since_start() - predict_start
            << " ms: " << words << '\n';
  for (const std::uint32_t layout : {ime::pinyin::kLayoutFull, ime::pinyin::kLayoutT9}) {
    for (const std::string& input : tools::zh_bench_typed_inputs(layout)) {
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

// The digest the host records when it installs the asset file; empty when
// the folder has none.
std::string asset_digest(const fs::path& folder) {
  std::ifstream in(folder / "zh_input_preview.bin", std::ios::binary);
  if (!in) return {};
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ime::to_hex(ime::sha256(bytes));
}

void print_session() {
  const CachedCopy copy;
  std::cout << "\nA fresh process over the folder with its caches:\n" << std::flush;
  const std::string digest = asset_digest(copy.lexicon().parent_path());
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --session-only '" +
                              copy.lexicon().string() + "' " + std::to_string(now) + " '" + digest + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) std::cout << buffer;
}

// The pipeline and the lattice page by page at full length (see the usage
// above); 0 when every page agreed.
int compare_decoders(std::span<const std::string> args) {
  std::size_t scripts = 400;
  std::optional<fs::path> lexicon;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--scripts" && i + 1 < args.size()) {
      scripts = std::stoul(args[++i]);
    } else {
      lexicon = args[i];
    }
  }
  auto opened = ime::engine::open_engine(lexicon ? *lexicon : chinese_lexicon(), 0);
  if (!opened) throw std::runtime_error(opened.error().message);
  const ime::engine::Engine& zh = opened->engine;
  const auto report = [](const std::string& what, const tools::ZhDecoderComparison& comparison,
                         const std::string& difference) {
    if (!difference.empty()) {
      std::cout << what << ": " << difference << '\n';
      return false;
    }
    std::cout << what << ": " << comparison.pages() << " pages alike\n" << std::flush;
    return true;
  };
  const auto options = [](std::uint32_t layout) {
    tools::ZhScriptOptions made;
    made.layout = layout;
    made.syllable_top_k = syllable_row_of(layout);
    return made;
  };
  const std::vector<std::string> phrases = tools::read_phrase_pinyin(TOLV_ZH_QUALITY_PHRASES);
  if (phrases.empty()) throw std::runtime_error("no phrases in " + std::string(TOLV_ZH_QUALITY_PHRASES));
  for (const std::uint32_t layout : {ime::pinyin::kLayoutFull, ime::pinyin::kLayoutT9, ime::pinyin::kLayoutDual}) {
    const std::string name = layout == ime::pinyin::kLayoutT9 ? "keypad" : layout == ime::pinyin::kLayoutDual
                                                                              ? "shared letters"
                                                                              : "full keyboard";
    tools::ZhDecoderComparison typed(zh, true);
    std::string difference;
    for (const char* pinyin : tools::kZhBenchInputs) {
      difference = tools::compare_typed(typed, ime::pinyin::keys_of(pinyin, layout), options(layout));
      if (!difference.empty()) break;
    }
    if (!report("bench inputs, " + name, typed, difference)) return 1;
    tools::ZhDecoderComparison quality(zh, false);
    for (const std::string& pinyin : phrases) {
      difference = tools::compare_typed(quality, ime::pinyin::keys_of(pinyin, layout), options(layout));
      if (!difference.empty()) break;
    }
    if (!report("quality phrases, " + name, quality, difference)) return 1;
  }
  const std::vector<std::string> words = {"我们", "今天", "的", "是", "他们"};
  tools::ZhDecoderComparison drawn(zh, false);
  std::string difference;
  for (std::uint64_t seed = 1; seed <= scripts && difference.empty(); ++seed) {
    difference = tools::compare_script(drawn, tools::generate_zh_script(seed, words, 256));
    if (!difference.empty()) difference = "seed " + std::to_string(seed) + ": " + difference;
  }
  return report(std::to_string(scripts) + " drawn scripts", drawn, difference) ? 0 : 1;
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  try {
    // --decoder=pipeline|lattice picks the decoder every mode runs.
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (!arg.starts_with("--decoder=")) continue;
      const std::string path = arg.substr(10);
      if (path != "pipeline" && path != "lattice") throw std::runtime_error("unknown decoder " + path);
      ime::realtime_product::use_decoder_path(path == "lattice" ? ime::realtime_product::DecoderPath::kLattice
                                                                : ime::realtime_product::DecoderPath::kPipeline);
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      break;
    }
    if (argc == 5 && std::string(argv[1]) == "--session-only")
      return tolv::bench::session_only(argv[2], std::stoll(argv[3]), argv[4]);
    if (argc >= 2 && std::string(argv[1]) == "--differential")
      return tolv::bench::compare_decoders(std::vector<std::string>(argv + 2, argv + argc));
    if (argc >= 2 && std::string(argv[1]) == "--stages")
      return tolv::bench::print_stages(std::vector<std::string>(argv + 2, argv + argc));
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
