// zh_quality_bench [LANG|FOLDER|LEXICON] [--phrases FILE] [--half dev|held-out] [--limit N]
//                  [--answers FILE] [--no-keypad] [--no-libime] [--no-learning]
//
// How often the Chinese decoder gives the phrase a typist meant: each phrase
// of the quality set (bench/data/zh_quality) is typed whole, as pinyin on
// the full keyboard and as its digits on the keypad, into a fresh engine
// with no context, and the first page of 9 is read: is the phrase first
// (top-1), among the first three (top-3), on the page? Beside it, on the
// same phrases in the same run, libime with fcitx5's settings on the full
// keyboard (it has no keypad). Figures per length band, for each half of the
// set and over the whole: the dev half (the first, third, ... phrase) is the
// one to try changes on, the held-out half (the others) the one to confirm
// them on; `--half` types one half only.
//
// Keypad words: the 50 words of two or more characters that the folder's
// segmentation finds most often in the phrases typed, each typed alone as
// its digits: is it first?
//
// Abbreviations: each phrase of 2 to 4 characters typed as the first
// letters of its syllables, on the full keyboard and in libime.
//
// Learning round: an engine owner with a fresh user model accepts, one by
// one, 20 phrases of the dev half whose page shows them but not first, as a
// user picks a row; then every other phrase is typed again and the bench
// counts whose first row went from the phrase to another (right -> wrong)
// and back (wrong -> right), and how many picks now come first. A phrase
// whose first row now is the phrase with a picked row written in place of
// the row it was picked over (picked 进制 over 禁止, 禁止编辑 now 进制编辑)
// is counted apart as well: the pick applied where its keys come again.
//
// `--answers` writes one line per phrase: the phrase, its pinyin, and per
// engine its place on the page (- when absent) and its first candidate;
// for a phrase typed abbreviated also its initials, then the same for each
// engine that typed them.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "chinese/pinyin/keys.h"
#include "chinese/pinyin/syllable_list.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_receipt/choice_query.h"
#include "text/utf8.h"
#include "zh_learning_round.h"
#if TOLV_BENCH_LIBIME
#include "zh_quality_libime.h"
#endif

namespace {

constexpr std::size_t kPageSize = 9;
constexpr std::array<std::pair<std::size_t, std::size_t>, 4> kBands = {{{2, 3}, {4, 6}, {7, 10}, {11, 14}}};
constexpr std::array<const char*, 2> kHalves = {"dev", "held-out"};
constexpr std::size_t kLongestAbbreviated = 4;
constexpr std::size_t kPicks = 20;
constexpr std::size_t kCommonWords = 50;

struct Phrase {
  std::string text;
  std::string pinyin;
  std::size_t band = 0;
  std::size_t half = 0;  // 0 dev, 1 held-out
  std::size_t characters = 0;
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

// Tallies by half (then both) and band (then all).
using Tallies = std::array<std::array<Tally, kBands.size() + 1>, kHalves.size() + 1>;

void count(Tallies& tallies, const Phrase& phrase, std::optional<std::size_t> at) {
  for (const std::size_t half : {phrase.half, kHalves.size()})
    for (const std::size_t band : {phrase.band, kBands.size()}) tallies[half][band].add(at);
}

// The keypad digits of pinyin letters.
std::string keypad(const std::string& pinyin) {
  static constexpr std::string_view kDigits = "22233344455566677778889999";
  std::string digits;
  for (const char letter : pinyin) digits += kDigits[static_cast<unsigned char>(letter - 'a')];
  return digits;
}

// The pinyin's split into `syllables` syllables, the longest syllable first
// where several splits fit; none when none does.
std::optional<std::vector<std::string>> split(std::string_view pinyin, std::size_t syllables) {
  if (pinyin.empty()) return syllables == 0 ? std::optional(std::vector<std::string>()) : std::nullopt;
  if (syllables == 0) return std::nullopt;
  for (std::size_t length = std::min<std::size_t>(6, pinyin.size()); length > 0; --length) {
    const std::string_view head = pinyin.substr(0, length);
    bool known = false;
    for (const std::string_view syllable : ime::pinyin::kSyllables) known = known || syllable == head;
    if (!known) continue;
    if (auto rest = split(pinyin.substr(length), syllables - 1)) {
      rest->insert(rest->begin(), std::string(head));
      return rest;
    }
  }
  return std::nullopt;
}

// The first letters of the pinyin's split into `syllables` syllables; none
// when none fits.
std::optional<std::string> initials(std::string_view pinyin, std::size_t syllables) {
  const auto parts = split(pinyin, syllables);
  if (!parts) return std::nullopt;
  std::string out;
  for (const std::string& part : *parts) out += part.front();
  return out;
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

// A word the folder's segmentation finds in the phrases, with its pinyin.
struct CommonWord {
  std::string text;
  std::string pinyin;
  std::size_t count = 0;
  // How often each pinyin was found for it: a split of a phrase's pinyin
  // may give a word a letter of its neighbour's (nin'eng'gou for 你能够).
  std::map<std::string, std::size_t> spelled;
};

// The `wanted` words of two or more characters that the folder's
// segmentation of the phrases gives most often, ties in byte order.
std::vector<CommonWord> commonest_words(const ime::engine::Engine& engine, const std::vector<Phrase>& phrases,
                                        std::size_t wanted) {
  std::map<std::string, CommonWord> found;
  for (const Phrase& phrase : phrases) {
    const auto syllables = split(phrase.pinyin, phrase.characters);
    auto tokens = engine.zh_context_tokens_controlled(std::span(&phrase.text, 1), nullptr);
    if (!syllables || !tokens) continue;
    std::size_t at = 0;
    for (const std::string& token : *tokens) {
      const std::size_t length = ime::utf8::count(token);
      if (length >= 2 && at + length <= syllables->size()) {
        CommonWord& word = found[token];
        word.text = token;
        ++word.count;
        std::string pinyin;
        for (std::size_t k = at; k < at + length; ++k) pinyin += (*syllables)[k];
        ++word.spelled[pinyin];
      }
      at += length;
    }
  }
  std::vector<CommonWord> out;
  for (auto& [text, word] : found) {
    std::size_t most = 0;
    for (const auto& [pinyin, times] : word.spelled) {
      if (times <= most) continue;
      word.pinyin = pinyin;
      most = times;
    }
    out.push_back(std::move(word));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const CommonWord& a, const CommonWord& b) { return a.count > b.count; });
  if (out.size() > wanted) out.resize(wanted);
  return out;
}

std::string percent(std::size_t part, std::size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f %%", whole == 0 ? 0.0 : 100.0 * part / whole);
  return text;
}

void print_tallies(const std::string& name, const Tallies& tallies, bool by_band) {
  for (std::size_t half = 0; half <= kHalves.size(); ++half) {
    for (std::size_t band = by_band ? 0 : kBands.size(); band <= kBands.size(); ++band) {
      const Tally& tally = tallies[half][band];
      if (tally.typed == 0) continue;
      const std::string label = band == kBands.size() ? "all"
                                                      : std::to_string(kBands[band].first) + "-" +
                                                            std::to_string(kBands[band].second);
      char line[200];
      std::snprintf(line, sizeof line, "%-8s %-8s %-7s %7zu  %s  %s  %s\n", name.c_str(),
                    half == kHalves.size() ? "both" : kHalves[half], label.c_str(), tally.typed,
                    percent(tally.first, tally.typed).c_str(), percent(tally.three, tally.typed).c_str(),
                    percent(tally.page, tally.typed).c_str());
      std::cout << line;
    }
  }
}

int fail(const std::string& message) {
  std::cerr << "zh_quality_bench: " << message << '\n';
  return 1;
}

// A row the user picked over the first row shown.
struct Pick {
  std::string text;
  std::string keys;
  std::string over;
};

// Whether `now` is `phrase` with a row the user picked written in place of
// the row it was picked over: the pick applied where its keys are typed
// again, as it was taught.
bool as_picked(const std::string& phrase, const std::string& now, const std::vector<Pick>& picks) {
  for (const Pick& pick : picks) {
    for (std::size_t at = phrase.find(pick.over); at != std::string::npos; at = phrase.find(pick.over, at + 1)) {
      std::string taught = phrase;
      taught.replace(at, pick.over.size(), pick.text);
      if (taught == now) return true;
    }
  }
  return false;
}

// The learning round on the full keyboard; `before` holds each phrase's
// first row on a fresh engine.
int learning_round(const std::filesystem::path& lexicon, const std::vector<Phrase>& phrases,
                   const std::vector<std::string>& before) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zh_quality_bench." + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::vector<bool> picked(phrases.size(), false);
  std::size_t picks = 0;
  std::vector<Pick> picks_made;
  {
    tolv::bench::LearningOwner owner(lexicon, folder);
    for (std::size_t i = 0; i < phrases.size() && picks < kPicks; ++i) {
      const Phrase& phrase = phrases[i];
      if (phrase.half != 0 || before[i] == phrase.text) continue;
      const auto at = place(owner.page(phrase.pinyin, kPageSize), phrase.text);
      if (!at) continue;
      if (const auto failure = owner.pick(phrase.pinyin, phrase.text, kPageSize))
        return fail("pick " + phrase.text + ": " + *failure);
      picked[i] = true;
      ++picks;
      picks_made.push_back({phrase.text, phrase.pinyin, before[i]});
    }
    std::array<std::size_t, kHalves.size()> broke{};
    std::array<std::size_t, kHalves.size()> taught{};
    std::array<std::size_t, kHalves.size()> mended{};
    std::array<std::size_t, kHalves.size()> others{};
    std::size_t first_now = 0;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      const Phrase& phrase = phrases[i];
      const std::vector<std::string> page = owner.page(phrase.pinyin, kPageSize);
      const std::string now = page.empty() ? std::string() : page.front();
      if (picked[i]) {
        first_now += now == phrase.text ? 1 : 0;
        continue;
      }
      ++others[phrase.half];
      const bool was = before[i] == phrase.text;
      const bool is = now == phrase.text;
      if (was && !is) {
        ++broke[phrase.half];
        const bool picked_here = as_picked(phrase.text, now, picks_made);
        taught[phrase.half] += picked_here ? 1 : 0;
        lines.push_back("  right -> wrong: " + phrase.text + " " + phrase.pinyin + " now " + now +
                        (picked_here ? " (a pick in place of the row it was picked over)" : ""));
      }
      if (!was && is) ++mended[phrase.half];
    }
    std::cout << "\nlearning round: " << picks << " picks of rows shown but not first (dev half), "
              << first_now << " of them first when typed again\n";
    std::cout << "half      others  right->wrong  (as picked)  wrong->right\n";
    for (std::size_t half = 0; half < kHalves.size(); ++half) {
      char line[120];
      std::snprintf(line, sizeof line, "%-8s %7zu  %12zu  %11zu  %12zu\n", kHalves[half], others[half],
                    broke[half], taught[half], mended[half]);
      std::cout << line;
    }
    for (const Pick& pick : picks_made) std::cout << "  picked: " << pick.text << ' ' << pick.keys << " over " << pick.over << '\n';
    for (const std::string& line : lines) std::cout << line << '\n';
  }
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string language = "zh";
  std::string phrases_path = TOLV_ZH_QUALITY_PHRASES;
  std::size_t limit = 0;
  std::optional<std::size_t> only_half;
  std::string answers_path;
  bool with_keypad = true;
  bool with_libime = TOLV_BENCH_LIBIME != 0;
  bool with_learning = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--phrases" && i + 1 < argc) {
      phrases_path = argv[++i];
    } else if (arg == "--half" && i + 1 < argc) {
      const std::string half = argv[++i];
      if (half != kHalves[0] && half != kHalves[1]) return fail("--half is dev or held-out");
      only_half = half == kHalves[0] ? 0 : 1;
    } else if (arg == "--answers" && i + 1 < argc) {
      answers_path = argv[++i];
    } else if (arg == "--limit" && i + 1 < argc) {
      limit = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--no-keypad") {
      with_keypad = false;
    } else if (arg == "--no-libime") {
      with_libime = false;
    } else if (arg == "--no-learning") {
      with_learning = false;
    } else if (arg.starts_with("--")) {
      return fail(
          "usage: zh_quality_bench [LANG|FOLDER|LEXICON] [--phrases FILE] [--half dev|held-out] [--limit N] "
          "[--answers FILE] [--no-keypad] [--no-libime] [--no-learning]");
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
    const std::size_t half = read++ % 2;
    if (only_half && half != *only_half) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return fail(phrases_path + ": a line without a tab");
    Phrase phrase{line.substr(0, tab), line.substr(tab + 1)};
    phrase.half = half;
    phrase.characters = ime::utf8::count(phrase.text);
    std::size_t band = 0;
    while (band < kBands.size() && phrase.characters > kBands[band].second) ++band;
    if (band == kBands.size() || phrase.characters < kBands[band].first)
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
  std::map<std::string, Tallies> tallies;
  std::map<std::string, Tallies> abbreviated;
  std::vector<std::string> first_rows(phrases.size());
  std::ofstream answers;
  if (!answers_path.empty()) {
    answers.open(answers_path);
    if (!answers) return fail(answers_path + ": cannot write");
  }
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const Phrase& phrase = phrases[i];
    if (answers.is_open()) answers << phrase.text << '\t' << phrase.pinyin;
    for (const std::string& name : engines) {
      std::vector<std::string> page;
      if (name == "full") page = engine_page(engine, phrase.pinyin, ime::pinyin::kLayoutFull);
      if (name == "keypad") page = engine_page(engine, keypad(phrase.pinyin), ime::pinyin::kLayoutT9);
#if TOLV_BENCH_LIBIME
      if (name == "libime") page = libime->page(phrase.pinyin, kPageSize);
#endif
      if (name == "full" && !page.empty()) first_rows[i] = page.front();
      const auto at = place(page, phrase.text);
      count(tallies[name], phrase, at);
      if (answers.is_open())
        answers << '\t' << (at ? std::to_string(*at) : std::string("-")) << '\t'
                << (page.empty() ? std::string() : page.front());
    }
    const auto keys =
        phrase.characters > kLongestAbbreviated ? std::nullopt : initials(phrase.pinyin, phrase.characters);
    if (keys) {
      const auto answer = [&](const std::string& name, const std::vector<std::string>& page) {
        const auto at = place(page, phrase.text);
        count(abbreviated[name], phrase, at);
        if (answers.is_open())
          answers << '\t' << (at ? std::to_string(*at) : std::string("-")) << '\t'
                  << (page.empty() ? std::string() : page.front());
      };
      if (answers.is_open()) answers << '\t' << *keys;
      answer("full", engine_page(engine, *keys, ime::pinyin::kLayoutFull));
#if TOLV_BENCH_LIBIME
      if (with_libime) answer("libime", libime->page(*keys, kPageSize));
#endif
    }
    if (answers.is_open()) answers << '\n';
  }

  std::cout << "phrases: " << phrases_path << " (" << phrases.size() << "), folder: " << lexicon->string()
            << "\n\n";
  std::cout << "engine   half     band    phrases  top-1    top-3    page 1\n";
  for (const std::string& name : engines) print_tallies(name, tallies[name], true);
  if (with_keypad) {
    const std::vector<CommonWord> common = commonest_words(engine, phrases, kCommonWords);
    std::size_t first = 0;
    std::vector<std::string> misses;
    for (const CommonWord& word : common) {
      const std::string digits = keypad(word.pinyin);
      const auto page = engine_page(engine, digits, ime::pinyin::kLayoutT9);
      if (!page.empty() && page.front() == word.text) {
        ++first;
        continue;
      }
      const auto at = place(page, word.text);
      misses.push_back("  " + word.text + " " + digits + " (" + std::to_string(word.count) + " times): " +
                       (at ? "row " + std::to_string(*at + 1) : std::string("not on the page")) + ", first " +
                       (page.empty() ? std::string("none") : page.front()));
    }
    std::cout << "\nkeypad: " << first << " of the " << common.size()
              << " words of two or more characters the folder's segmentation finds most often in the phrases "
                 "come first\n";
    for (const std::string& miss : misses) std::cout << miss << '\n';
  }
  std::cout << "\nabbreviations (the initials of phrases of 2-" << kLongestAbbreviated << " characters)\n";
  for (const auto& [name, tally] : abbreviated) print_tallies(name, tally, false);
  if (!with_learning) return 0;
  return learning_round(*lexicon, phrases, first_rows);
}
