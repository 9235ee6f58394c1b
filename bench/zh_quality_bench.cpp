// zh_quality_bench [LANG|FOLDER|LEXICON] [--phrases FILE] [--half dev|held-out] [--limit N]
//                  [--answers FILE] [--no-keypad] [--no-libime]
//
// How often the Chinese decoder gives the phrase a typist meant: each phrase
// of the quality set (bench/data/zh_quality) is typed whole, as pinyin on
// the full keyboard and as its digits on the keypad, into a fresh engine
// with no context, and the first page of 9 is read: is the phrase first
// (top-1), among the first three (top-3), on the page? Beside it, on the
// same phrases in the same run, libime with fcitx5's settings on the full
// keyboard (it has no keypad). Figures per length band and over the set.
// `--half` types every other phrase: `dev` the first, third, ... (the half
// to try changes on), `held-out` the others (the half to confirm them on).
// `--answers` writes one line per phrase: the phrase, its pinyin, and per
// engine its place on the page (- when absent) and its first candidate.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chinese/pinyin/keys.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_receipt/choice_query.h"
#include "text/utf8.h"
#if TOLV_BENCH_LIBIME
#include "zh_quality_libime.h"
#endif

namespace {

constexpr std::size_t kPageSize = 9;
constexpr std::array<std::pair<std::size_t, std::size_t>, 4> kBands = {{{2, 3}, {4, 6}, {7, 10}, {11, 14}}};

struct Phrase {
  std::string text;
  std::string pinyin;
  std::size_t band = 0;
};

// Where the phrase stands on a page: 0 first, none when it is not there.
std::optional<std::size_t> place(const std::vector<std::string>& page, const std::string& phrase) {
  for (std::size_t i = 0; i < page.size(); ++i)
    if (page[i] == phrase) return i;
  return std::nullopt;
}

struct Tally {
  std::size_t typed = 0;
  std::size_t first = 0;
  std::size_t three = 0;
  std::size_t page = 0;

  void add(std::optional<std::size_t> at) {
    ++typed;
    if (!at) return;
    first += *at == 0 ? 1 : 0;
    three += *at < 3 ? 1 : 0;
    ++page;
  }
};

// The keypad digits of pinyin letters.
std::string keypad(const std::string& pinyin) {
  static constexpr std::string_view kDigits = "22233344455566677778889999";
  std::string digits;
  for (const char letter : pinyin) digits += kDigits[static_cast<unsigned char>(letter - 'a')];
  return digits;
}

std::vector<std::string> engine_page(const ime::engine::Engine& engine, const std::string& keys,
                                     std::uint32_t layout) {
  ime::choice_receipt::ChoiceQuery request;
  request.keys = keys;
  request.layout = layout;
  request.desired_count = kPageSize;
  std::vector<std::string> out;
  auto page = engine.zh_analyze_realtime_controlled(request, nullptr);
  if (!page) return out;
  for (const auto& candidate : page->candidates) {
    if (out.size() == kPageSize) break;
    out.push_back(candidate.w);
  }
  return out;
}

std::string percent(std::size_t part, std::size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f %%", whole == 0 ? 0.0 : 100.0 * part / whole);
  return text;
}

int fail(const std::string& message) {
  std::cerr << "zh_quality_bench: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string language = "zh";
  std::string phrases_path = TOLV_ZH_QUALITY_PHRASES;
  std::size_t limit = 0;
  std::string half;
  std::string answers_path;
  bool with_keypad = true;
  bool with_libime = TOLV_BENCH_LIBIME != 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--phrases" && i + 1 < argc) {
      phrases_path = argv[++i];
    } else if (arg == "--half" && i + 1 < argc) {
      half = argv[++i];
      if (half != "dev" && half != "held-out") return fail("--half is dev or held-out");
    } else if (arg == "--answers" && i + 1 < argc) {
      answers_path = argv[++i];
    } else if (arg == "--limit" && i + 1 < argc) {
      limit = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--no-keypad") {
      with_keypad = false;
    } else if (arg == "--no-libime") {
      with_libime = false;
    } else if (arg.starts_with("--")) {
      return fail(
          "usage: zh_quality_bench [LANG|FOLDER|LEXICON] [--phrases FILE] [--half dev|held-out] [--limit N] "
          "[--answers FILE] [--no-keypad] [--no-libime]");
    } else {
      language = arg;
    }
  }

  std::ifstream in(phrases_path);
  if (!in) return fail(phrases_path + ": missing");
  std::vector<Phrase> phrases;
  std::size_t read = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    if (!half.empty() && (read++ % 2 == 0) != (half == "dev")) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return fail(phrases_path + ": a line without a tab");
    Phrase phrase{line.substr(0, tab), line.substr(tab + 1)};
    const std::size_t length = ime::utf8::count(phrase.text);
    std::size_t band = 0;
    while (band < kBands.size() && length > kBands[band].second) ++band;
    if (band == kBands.size() || length < kBands[band].first)
      return fail(phrase.text + ": outside the bands");
    phrase.band = band;
    phrases.push_back(std::move(phrase));
  }
  // A shorter run takes phrases evenly from the whole set, every band alike.
  if (limit > 0 && phrases.size() > limit) {
    std::vector<Phrase> taken;
    for (std::size_t i = 0; i < limit; ++i) taken.push_back(phrases[i * phrases.size() / limit]);
    phrases = std::move(taken);
  }

  auto lexicon = tolv::langdata::lexicon_argument(language);
  if (!lexicon) return fail(lexicon.error().message);
  auto opened = ime::engine::open_engine(*lexicon, 0);
  if (!opened) return fail(opened.error().message);
  const ime::engine::Engine& engine = opened->engine;
  if (!engine.assets().zh) return fail(language + " is not a Chinese folder");
#if TOLV_BENCH_LIBIME
  std::optional<tolv::bench::LibimePinyin> libime;
  if (with_libime) libime.emplace();
#endif

  std::vector<std::string> engines = {"full"};
  if (with_keypad) engines.push_back("keypad");
  if (with_libime) engines.push_back("libime");
  std::map<std::string, std::array<Tally, kBands.size() + 1>> tallies;
  std::ofstream answers;
  if (!answers_path.empty()) {
    answers.open(answers_path);
    if (!answers) return fail(answers_path + ": cannot write");
  }
  for (const Phrase& phrase : phrases) {
    if (answers.is_open()) answers << phrase.text << '\t' << phrase.pinyin;
    for (const std::string& name : engines) {
      std::vector<std::string> page;
      if (name == "full") page = engine_page(engine, phrase.pinyin, ime::pinyin::kLayoutFull);
      if (name == "keypad") page = engine_page(engine, keypad(phrase.pinyin), ime::pinyin::kLayoutT9);
#if TOLV_BENCH_LIBIME
      if (name == "libime") page = libime->page(phrase.pinyin, kPageSize);
#endif
      const auto at = place(page, phrase.text);
      tallies[name][phrase.band].add(at);
      tallies[name][kBands.size()].add(at);
      if (answers.is_open())
        answers << '\t' << (at ? std::to_string(*at) : std::string("-")) << '\t'
                << (page.empty() ? std::string() : page.front());
    }
    if (answers.is_open()) answers << '\n';
  }

  std::cout << "phrases: " << phrases_path << " (" << phrases.size() << "), folder: " << lexicon->string()
            << "\n\n";
  std::cout << "engine  band    phrases  top-1    top-3    page 1\n";
  for (const std::string& name : engines) {
    for (std::size_t band = 0; band <= kBands.size(); ++band) {
      const Tally& tally = tallies[name][band];
      const std::string label = band == kBands.size() ? "all"
                                                      : std::to_string(kBands[band].first) + "-" +
                                                            std::to_string(kBands[band].second);
      char line[160];
      std::snprintf(line, sizeof line, "%-7s %-7s %7zu  %s  %s  %s\n", name.c_str(), label.c_str(),
                    tally.typed, percent(tally.first, tally.typed).c_str(),
                    percent(tally.three, tally.typed).c_str(), percent(tally.page, tally.typed).c_str());
      std::cout << line;
    }
  }
  return 0;
}
