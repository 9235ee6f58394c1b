// Typing the held-out tenth of each minority language's corpus on the built
// folders (mn_cyrl, ug, kk_arab, bo): the texts whose words the folder's
// weights and word pairs never counted (every tenth text of
// build/langdata/LANG.corpus), word by word as a typist writes them.
//
// For each running word: the keys of the whole word and the key that ends
// it, against the keys with completion (letters up to the one after which
// the word shows among the first 9 rows, then the pick; a word that never
// shows costs its letters and the space). Each with the word before it as
// context where only white space parts the two, and without context. And
// prediction: how often the next word is among the first 9 rows predicted
// after the word before it, against the rows predicted after a token that is
// no word (what every word got while the lexicons had no word pairs: the
// same rows whatever came before).
// Kazakh is written from its Cyrillic text into the Arabic script as the
// folder spells it; Tibetan is typed syllable by syllable.
//
//   held_out_typing_bench [WORDS]   at most WORDS running words a language (3000)
//
// $TOLV_LANGDATA names another folder of built languages.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "corpus.h"
#include "kazakh_arabic.h"
#include "language_path.h"
#include "script_letters.h"
#include "text/lower_case.h"
#include "text/utf8.h"
#include "text/white_space.h"
#include "typed_words.h"

namespace tolv::bench {
namespace {

using ime::engine::Engine;

constexpr std::uint32_t kRows = 9;
// A context token no lexicon holds: prediction after it knows nothing of
// the word before.
const std::string kNoWord = "\u2060";

// One running word of the held-out text as the lexicon spells it, with the
// word before it when only white space parts them.
struct Running {
  std::string word;
  std::optional<std::string> before;
};

struct Language {
  const char* code;
  bool (*is_word_char)(char32_t);
  // The lexicon's spelling of a word of the corpus; none when it has no
  // spelling in the script typed.
  std::optional<std::string> (*spell)(const std::string&);
};

std::optional<std::string> lower(const std::string& word) { return ime::lower_case(word); }
std::optional<std::string> same(const std::string& word) { return word; }
std::optional<std::string> kazakh(const std::string& word) {
  return langdata::kazakh_arabic_from_cyrillic(ime::lower_case(word));
}

const Language kLanguages[] = {
    {"mn_cyrl", langdata::is_cyrillic_letter, lower},
    {"ug", langdata::is_arabic_letter, same},
    {"kk_arab", langdata::is_cyrillic_letter, kazakh},
    {"bo", langdata::is_tibetan_letter_or_tsheg, same},
};

// The running words of the held-out texts: runs of word characters, the
// word before kept where only white space parts the two. A Tibetan run is
// its syllables, each following the one before.
std::vector<Running> held_out_words(const Language& language, const langdata::Corpus& corpus,
                                    std::size_t at_most) {
  std::vector<Running> words;
  const bool tibetan = std::string(language.code) == "bo";
  for (std::size_t i = 0; i < corpus.texts.size() && words.size() < at_most; ++i) {
    if (!langdata::Corpus::held_out(i)) continue;
    const std::string& text = corpus.texts[i];
    std::optional<std::string> before;
    std::string run;
    bool spaced = false;
    const auto end_run = [&] {
      if (run.empty()) return;
      std::vector<std::string> parts;
      if (tibetan) {
        std::size_t at = 0;
        while (at <= run.size()) {
          std::size_t end = run.find("\u0F0B", at);
          if (end == std::string::npos) end = run.size();
          if (end > at) parts.push_back(run.substr(at, end - at));
          at = end + 3;
        }
      } else {
        parts.push_back(run);
      }
      for (const std::string& part : parts) {
        const auto spelled = language.spell(part);
        if (!spelled) {
          before.reset();
          continue;
        }
        words.push_back({*spelled, spaced || tibetan ? before : std::nullopt});
        before = *spelled;
        spaced = tibetan;
      }
      run.clear();
      spaced = true;
    };
    std::size_t offset = 0;
    while (offset < text.size()) {
      const char32_t c = ime::utf8::next(text, offset);
      if (language.is_word_char(c)) {
        ime::utf8::append(run, c);
        continue;
      }
      end_run();
      if (!ime::is_white_space(c)) {
        spaced = false;
        before.reset();
      }
    }
    end_run();
  }
  if (words.size() > at_most) words.resize(at_most);
  return words;
}

bool on_page(const ime::engine::CandidateList& rows, const std::string& word) {
  return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == word; });
}

// Keys to write the word with completion: the letters typed until it shows,
// then the pick; prediction counts as the page before the first letter.
std::size_t keys_with_completion(const Engine& engine, const Running& running, bool with_context) {
  std::vector<std::string> context;
  if (with_context && running.before) context.push_back(*running.before);
  if (!context.empty() && on_page(engine.predict(context, kRows), running.word)) return 1;
  const std::vector<std::string> typed = keystrokes(running.word);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (on_page(engine.complete(typed[i], context, kRows), running.word)) return i + 2;
  }
  return typed.size() + 1;
}

std::string share(std::size_t part, std::size_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", whole == 0 ? 0.0 : 100.0 * part / whole);
  return text;
}

void measure(const Language& language, std::size_t at_most) {
  const auto list = langdata::language_data_folder() / (std::string(language.code) + ".corpus");
  auto corpus = langdata::read_corpus(list, langdata::CatalogueSide::kTranslations);
  if (!corpus) {
    std::printf("%-8s cannot read %s: %s\n", language.code, list.c_str(), corpus.error().message.c_str());
    return;
  }
  const auto opened = open_built(language.code);
  const Engine& engine = opened.engine;
  const std::vector<Running> words = held_out_words(language, *corpus, at_most);
  std::size_t whole = 0, alone = 0, in_context = 0, with_before = 0, predicted = 0, predicted_alone = 0;
  std::size_t never = 0;
  for (const Running& running : words) {
    const std::size_t letters = keystrokes(running.word).size();
    whole += letters + 1;
    const std::size_t keys = keys_with_completion(engine, running, false);
    alone += keys;
    never += keys == letters + 1 && !on_page(engine.complete(running.word, {}, kRows), running.word);
    in_context += keys_with_completion(engine, running, true);
    if (!running.before) continue;
    ++with_before;
    predicted += on_page(engine.predict(std::vector<std::string>{*running.before}, kRows), running.word);
    predicted_alone += on_page(engine.predict(std::vector<std::string>{kNoWord}, kRows), running.word);
  }
  const auto per_word = [&](std::size_t keys) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", words.empty() ? 0.0 : static_cast<double>(keys) / words.size());
    return std::string(text);
  };
  std::printf(
      "%-8s %6zu words  keys a word: whole %s, completion %s, with context %s  not on page 1 typed "
      "whole %s  next word on page 1 of prediction (%zu with a word before): after it %s, after no "
      "word %s\n",
      language.code, words.size(), per_word(whole).c_str(), per_word(alone).c_str(),
      per_word(in_context).c_str(), share(never, words.size()).c_str(), with_before,
      share(predicted, with_before).c_str(), share(predicted_alone, with_before).c_str());
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  const std::size_t at_most = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 3000;
  for (const auto& language : tolv::bench::kLanguages) tolv::bench::measure(language, at_most);
  return 0;
}
