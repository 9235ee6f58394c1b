// The words of an open-gram model's ids, through libsunpinyin's own reader
// of its pinyin lexicon; kept apart because its headers bring their macros.

#include <pytrie.h>

#include "open_gram_model.h"
#include "text/utf8.h"

namespace tolv::langdata {

ime::Result<std::vector<std::string>> read_open_gram_words(const std::filesystem::path& lexicon) {
  if (!std::filesystem::is_regular_file(lexicon))
    return ime::fail("no pinyin lexicon at " + lexicon.string());
  CPinyinTrie trie;
  if (!trie.load(lexicon.c_str())) return ime::fail(lexicon.string() + ": not a pinyin lexicon");
  std::vector<std::string> words(trie.getWordCount());
  for (std::uint32_t id = 0; id < words.size(); ++id) {
    const TWCHAR* text = trie[id];
    if (text == nullptr) continue;
    for (; *text != 0; ++text) {
      const char32_t scalar = *text;
      if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        return ime::fail(lexicon.string() + ": a word that is not text");
      ime::utf8::append(words[id], scalar);
    }
  }
  return words;
}

}  // namespace tolv::langdata
