// Completion key by key beside librime's table translator, on the same word
// lists: for each built folder (latin, mn_cyrl, bo, ug, kk_arab) the
// lexicon's words and counts become a librime table dictionary, and the 200
// everyday words of the language (bench/data/everyday) are typed into both,
// one character at a time, asking for a page of 9 rows after each. The two
// take turns, every word each, round by round on one thread, as a typist
// who stays with one input method; each key is timed by the thread's own
// CPU time, so pin the process to one core (taskset -c N) and both meet the
// same caches and clock.
//
// librime's speller takes printable ASCII keys only, so every character of
// the lexicon gets a key of its own, the most frequent characters first;
// where there are more characters than keys, the rarest are typed as two
// keys, and both are timed as the one character they stand for. The page of
// librime is its first menu page of the composition (get_context).
//
//   taskset -c 3 completion_vs_librime_bench [--rounds N] [LANG...]
//
// Prints per language the median and 99th percentile in microseconds of
// both and their ratios, and the keys saved by each (a word is picked as
// soon as it shows on the page). $TOLV_LANGDATA names another folder of
// built languages; the librime data is written to a fresh folder under
// $TMPDIR and removed afterwards.

#include <rime_api.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/utf8.h"
#include "typed_words.h"

namespace tolv::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRows = 9;
const char* const kLanguages[] = {"latin", "mn_cyrl", "bo", "ug", "kk_arab"};

// Printable ASCII but for the space (librime's delimiter) and the
// apostrophe.
std::string key_alphabet() {
  std::string keys;
  for (char k = 0x21; k < 0x7F; ++k)
    if (k != '\'') keys.push_back(k);
  return keys;
}

// The keys each character of a lexicon is typed with on librime.
class KeyCodes {
 public:
  // Characters by falling frequency over the words.
  explicit KeyCodes(const std::vector<char32_t>& by_frequency) {
    const std::string keys = key_alphabet();
    // With more characters than keys, the last key leads the two-key codes.
    const bool two_keys = by_frequency.size() > keys.size();
    const std::size_t single = two_keys ? keys.size() - 1 : keys.size();
    if (by_frequency.size() > single + keys.size())
      throw std::runtime_error("too many distinct characters for two-key codes");
    for (std::size_t i = 0; i < by_frequency.size(); ++i) {
      codes_[by_frequency[i]] =
          i < single ? std::string(1, keys[i]) : std::string{keys.back(), keys[i - single]};
    }
    alphabet_ = keys.substr(0, std::min(keys.size(), by_frequency.size()));
    if (two_keys) alphabet_ = keys;
  }

  // The keys of the whole text; none when a character has no code.
  std::optional<std::string> code(std::string_view text) const {
    std::string out;
    for (const char32_t c : ime::utf8::decode(text)) {
      const auto found = codes_.find(c);
      if (found == codes_.end()) return std::nullopt;
      out += found->second;
    }
    return out;
  }
  const std::string& keys_of(char32_t c) const { return codes_.at(c); }
  // The keys in use, as librime's speller alphabet.
  const std::string& alphabet() const { return alphabet_; }

 private:
  std::map<char32_t, std::string> codes_;
  std::string alphabet_;
};

std::string yaml_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Writes the schema and table dictionary of one language from its lexicon;
// returns the character codes used.
KeyCodes write_peer_language(const fs::path& folder, const std::string& lang,
                             const ime::format::Lexicon& lexicon) {
  std::map<char32_t, std::uint64_t> seen;
  for (std::uint32_t id = 0; id < lexicon.word_count(); ++id) {
    for (const char32_t c : ime::utf8::decode(lexicon.word(id))) ++seen[c];
  }
  // A word with a space, a tab or a line break cannot be a librime entry.
  for (const char32_t c : {U' ', U'\t', U'\n', U'\r'}) seen.erase(c);
  std::vector<char32_t> by_frequency;
  for (const auto& [c, count] : seen) by_frequency.push_back(c);
  std::stable_sort(by_frequency.begin(), by_frequency.end(),
                   [&](char32_t a, char32_t b) { return seen[a] > seen[b]; });
  KeyCodes codes(by_frequency);

  const std::string id = "tolv_peer_" + lang;
  std::ofstream dict(folder / (id + ".dict.yaml"));
  dict << "---\nname: " << id << "\nversion: \"1\"\nsort: by_weight\nuse_preset_vocabulary: false\n"
       << "columns: [text, code, weight]\n...\n";
  for (std::uint32_t word = 0; word < lexicon.word_count(); ++word) {
    const std::string_view text = lexicon.word(word);
    const auto code = codes.code(text);
    if (text.empty() || text.front() == '#' || !code) continue;
    dict << text << '\t' << *code << '\t' << lexicon.unigram(word) << '\n';
  }
  std::ofstream schema(folder / (id + ".schema.yaml"));
  schema << "schema:\n  schema_id: " << id << "\n  name: " << id << "\n  version: \"1\"\n"
         << "engine:\n  processors: [speller]\n  segmentors: [abc_segmentor, fallback_segmentor]\n"
         << "  translators: [table_translator]\n"
         << "speller:\n  alphabet: " << yaml_quoted(codes.alphabet()) << "\n  delimiter: \" \"\n"
         << "menu:\n  page_size: " << kRows << "\n"
         << "translator:\n  dictionary: " << id << "\n  enable_completion: true\n"
         << "  enable_sentence: false\n  enable_user_dict: false\n  enable_encoder: false\n"
         << "  enable_charset_filter: false\n";
  if (!dict || !schema) throw std::runtime_error("cannot write the librime data of " + lang);
  return codes;
}

struct Figures {
  std::vector<double> samples;
  std::size_t letters = 0;
  std::size_t saved = 0;

  // Notes a word typed to its end; `shown_at` the letters typed when it
  // first showed, none when it never did.
  void typed(std::size_t length, std::optional<std::size_t> shown_at) {
    letters += length;
    if (shown_at) saved += length - *shown_at;
  }
  double saved_pct() const { return letters == 0 ? 0 : 100.0 * static_cast<double>(saved) / letters; }
};

// The first page librime shows for what the session holds.
bool peer_page_holds(RimeApi* rime, RimeSessionId session, const std::string& word) {
  RIME_STRUCT(RimeContext, context);
  bool holds = false;
  if (!rime->get_context(session, &context)) return false;
  for (int i = 0; i < context.menu.num_candidates; ++i)
    holds = holds || word == context.menu.candidates[i].text;
  rime->free_context(&context);
  return holds;
}

struct Language {
  std::string lang;
  ime::engine::OpenedEngine opened;
  KeyCodes codes;
  std::vector<std::string> words;
};

// Types every word into completion, one character at a time.
void type_ours(const Language& language, Figures& figures) {
  const ime::engine::Engine& engine = language.opened.engine;
  for (const std::string& word : language.words) {
    const std::vector<std::string> typed = keystrokes(word);
    std::optional<std::size_t> shown;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      const double start = thread_micros();
      const auto page = engine.complete(typed[i], {}, kRows);
      figures.samples.push_back(thread_micros() - start);
      if (!shown && std::any_of(page.begin(), page.end(), [&](const auto& row) { return row.first == word; }))
        shown = i + 1;
    }
    figures.typed(typed.size(), shown);
  }
}

// Types every word into librime, the keys of one character at a time.
void type_peer(RimeApi* rime, RimeSessionId session, const Language& language, Figures& figures) {
  for (const std::string& word : language.words) {
    const std::u32string chars = ime::utf8::decode(word);
    std::optional<std::size_t> shown;
    rime->clear_composition(session);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const double start = thread_micros();
      for (const char key : language.codes.keys_of(chars[i])) rime->process_key(session, key, 0);
      const bool holds = peer_page_holds(rime, session, word);
      figures.samples.push_back(thread_micros() - start);
      if (!shown && holds) shown = i + 1;
    }
    figures.typed(chars.size(), shown);
  }
}

int run(int argc, char** argv) {
  int rounds = 5;
  std::vector<std::string> langs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      langs.push_back(arg);
    }
  }
  if (langs.empty()) langs.assign(std::begin(kLanguages), std::end(kLanguages));

  std::string pattern = (fs::temp_directory_path() / "tolv-librime-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a librime folder");
  const fs::path folder = pattern;
  struct Removal {
    fs::path folder;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{folder};

  std::vector<Language> languages;
  std::ofstream defaults(folder / "default.yaml");
  defaults << "schema_list:\n";
  for (const std::string& lang : langs) {
    auto opened = open_built(lang);
    KeyCodes codes = write_peer_language(folder, lang, opened.engine.assets().lexicon);
    defaults << "  - schema: tolv_peer_" << lang << "\n";
    languages.push_back({lang, std::move(opened), std::move(codes), everyday_words(lang)});
  }
  defaults.close();

  RimeApi* rime = rime_get_api();
  RIME_STRUCT(RimeTraits, traits);
  const std::string data = folder.string();
  traits.shared_data_dir = data.c_str();
  traits.user_data_dir = data.c_str();
  traits.app_name = "rime.tolv_peer_bench";
  traits.min_log_level = 3;
  rime->setup(&traits);
  rime->initialize(&traits);
  std::cerr << "building the librime dictionaries...\n";
  if (rime->start_maintenance(True)) rime->join_maintenance_thread();

  std::printf("%-8s %10s %10s %10s %10s %8s %8s %10s %10s\n", "lang", "ours p50", "rime p50", "ours p99",
              "rime p99", "p50 x", "p99 x", "ours keys", "rime keys");
  for (const Language& language : languages) {
    const RimeSessionId session = rime->create_session();
    if (!rime->select_schema(session, ("tolv_peer_" + language.lang).c_str()))
      throw std::runtime_error("librime did not take the schema of " + language.lang);
    Figures ours;
    Figures peer;
    // The keys saved are those of one round: every round types alike.
    for (int round = 0; round < rounds; ++round) {
      ours.letters = ours.saved = peer.letters = peer.saved = 0;
      type_ours(language, ours);
      type_peer(rime, session, language, peer);
    }
    rime->destroy_session(session);
    const double ours50 = percentile(ours.samples, 0.5);
    const double ours99 = percentile(ours.samples, 0.99);
    const double peer50 = percentile(peer.samples, 0.5);
    const double peer99 = percentile(peer.samples, 0.99);
    std::printf("%-8s %10.1f %10.1f %10.1f %10.1f %8.2f %8.2f %9.1f%% %9.1f%%\n", language.lang.c_str(),
                ours50, peer50, ours99, peer99, ours50 / peer50, ours99 / peer99, ours.saved_pct(),
                peer.saved_pct());
  }
  rime->finalize();
  return 0;
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  try {
    return tolv::bench::run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "completion_vs_librime_bench: " << error.what() << '\n';
    return 1;
  }
}
