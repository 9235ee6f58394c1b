/*
 * Turns sunpinyin's binary lexicon and its printed language model into one BackoffModel.
 * read_open_gram_model drives the rest: it decodes the lexicon to a vector whose index is the word
 * id, has run_program print the model into a temporary folder, and parses that text against the
 * vector. The lexicon must come first, because the n-gram lines carry ids only and are checked
 * against its size and its empty slots. Both parsers stop at the first thing that does not fit, so
 * a caller gets a whole model or an error, and the reader puts the path before the parser's
 * message.
 */
#include "open_gram_model.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

#include "base/little_endian.h"
#include "base/mapped_file.h"
#include "program_run.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// A shorter file is refused before the loads at offsets 0 and 8, which would otherwise read past
// its end.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kOrder = 3;

bool is_character(std::uint32_t code_point) {
  return code_point <= 0x10FFFF && !(code_point >= 0xD800 && code_point <= 0xDFFF);
}

// The line's fields, split at spaces.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

template <class Number>
bool number_of(std::string_view text, Number& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The number must fill the whole field: "12" passes, while "12x" and an empty field fail.
  return error == std::errc() && end == text.data() + text.size();
}

// A section header "\N-gram\COUNT": its count.
bool section_of(std::string_view line, std::size_t order, std::uint64_t& count) {
  // For order 2 the prefix is "\2-gram\", so the line "\2-gram\120" gives the count 120.
  const std::string prefix = "\\" + std::to_string(order) + "-gram\\";
  return line.starts_with(prefix) && number_of(line.substr(prefix.size()), count);
}

}  // namespace

ime::Result<std::vector<std::string>> parse_open_gram_words(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeader) return ime::fail("no pinyin lexicon header");
  const std::uint32_t count = ime::load_le<std::uint32_t>(&bytes[0]);
  const std::uint32_t table = ime::load_le<std::uint32_t>(&bytes[8]);
  // The order of these tests matters: the subtraction is unsigned, so it may run only once `table`
  // is known not to exceed the size. A remainder of 0 keeps each four-byte load below inside the
  // bytes.
  if (table < kHeader || table > bytes.size() || (bytes.size() - table) % 4 != 0)
    return ime::fail("a word table outside the file");
  // Each text takes at least its ending 0.
  if (count > (bytes.size() - table) / 4) return ime::fail("fewer words than the header counts");
  std::vector<std::string> words;
  words.reserve(count);
  std::string text;
  for (std::size_t at = table; at < bytes.size(); at += 4) {
    const std::uint32_t code_point = ime::load_le<std::uint32_t>(&bytes[at]);
    // A 0 directly after another 0 pushes an empty text. That keeps the index of each later word
    // equal to its id.
    if (code_point == 0) {
      if (words.size() == count) return ime::fail("more words than the header counts");
      words.push_back(std::move(text));
      // A moved-from string has no promised content; clearing it starts the next word empty.
      text.clear();
      continue;
    }
    if (!is_character(code_point)) return ime::fail("a word that is not text");
    ime::utf8::append(text, static_cast<char32_t>(code_point));
  }
  // Letters still held here mean that the last text had no closing 0.
  if (!text.empty()) return ime::fail("a word that does not end");
  if (words.size() != count) return ime::fail("fewer words than the header counts");
  return words;
}

ime::Result<BackoffModel> parse_open_gram_model(std::istream& printed, std::span<const std::string> words) {
  BackoffModel model;
  model.words.resize(words.size());
  // The text of id 0 is dropped even if the lexicon gives one.
  for (std::size_t id = 0; id < words.size(); ++id) model.words[id].text = id == 0 ? std::string() : words[id];
  std::string line;
  std::size_t line_number = 0;
  std::uint32_t last_unigram = 0;
  const auto fail = [&](const std::string& what) {
    return ime::fail("line " + std::to_string(line_number) + ": " + what);
  };
  for (std::size_t order = 0; order <= kOrder; ++order) {
    std::uint64_t count = 0;
    ++line_number;
    if (!std::getline(printed, line) || !section_of(line, order, count))
      return fail("no " + std::to_string(order) + "-gram section");
    for (std::uint64_t i = 0; i < count; ++i) {
      ++line_number;
      if (!std::getline(printed, line)) return fail("fewer " + std::to_string(order) + "-grams than counted");
      // Trigram lines are still consumed, so a short section is noticed and the end-of-text test
      // below starts after the last of them.
      if (order == kOrder) continue;
      const std::vector<std::string_view> fields = fields_of(line);
      // A line has `order` ids, then the probability, the back-off and the link: 3 fields for
      // order 0, 5 for order 2.
      if (fields.size() != order + 3 || !fields.back().starts_with('(') || !fields.back().ends_with(')'))
        return fail("not an n-gram line");
      std::uint32_t ids[2] = {0, 0};
      for (std::size_t k = 0; k < order; ++k) {
        // The range test comes first, since it guards the lookup in `words`. Id 0 is let through
        // without a text because it is the sentence boundary.
        if (!number_of(fields[k], ids[k]) || ids[k] >= words.size() || (ids[k] != 0 && words[ids[k]].empty()))
          return fail("a word id with no word");
      }
      double probability = 0;
      double backoff = 0;
      // Put as a negated range so that "nan", which from_chars accepts, fails too: every
      // comparison with it is false.
      if (!number_of(fields[order], probability) || !(probability > 0 && probability <= 1))
        return fail("no probability");
      if (!number_of(fields[order + 1], backoff) || !std::isfinite(backoff) || !(backoff > 0))
        return fail("no back-off weight");
      // A line of order 0 is checked like the others, but nothing of it is kept. The same goes for
      // a bigram's back-off.
      if (order == 1) {
        // Ids must rise strictly, which also rules out duplicates. The first line is exempt,
        // because `last_unigram` starts at 0 and id 0 may itself come first.
        if (ids[0] <= last_unigram && i > 0) return fail("unigrams out of order");
        last_unigram = ids[0];
        model.words[ids[0]].probability = probability;
        model.words[ids[0]].backoff = backoff;
      } else if (order == 2) {
        if (!model.pairs.empty()) {
          const BackoffModel::Pair& last = model.pairs.back();
          // Pairs rise by context, then by word: after (5, 9), both (5, 9) and (5, 8) fail, while
          // (6, 1) passes.
          if (ids[0] < last.context || (ids[0] == last.context && ids[1] <= last.word))
            return fail("bigrams out of order");
        }
        model.pairs.push_back({ids[0], ids[1], probability});
      }
    }
  }
  ++line_number;
  // Even one blank line after the last trigram is refused.
  if (std::getline(printed, line)) return fail("lines after the last section");
  return model;
}

ime::Result<BackoffModel> read_open_gram_model(const std::filesystem::path& model,
                                               const std::filesystem::path& lexicon) {
  const auto lexicon_file = ime::MappedFile::open(lexicon);
  if (!lexicon_file.ok())
    return ime::fail("no pinyin lexicon at " + lexicon.string() + ": " + lexicon_file.error().message());
  auto words = parse_open_gram_words(lexicon_file->bytes());
  if (!words) return ime::fail(lexicon.string() + ": " + words.error().message);
  if (!std::filesystem::is_regular_file(model)) return ime::fail("no language model at " + model.string());
  // `folder` has to live until parsing is done, as its destructor deletes the printed text. The
  // stream is declared later and so is closed before that.
  IME_TRY_ASSIGN(folder, TempFolder::create());
  const std::filesystem::path printed = folder.path() / "model.txt";
  IME_TRY(run_program({"tslminfo", "-v", "-p", model.string()}, "sunpinyin-utils", printed));
  std::ifstream in(printed);
  if (!in) return ime::fail("cannot read what tslminfo printed of " + model.string());
  auto read = parse_open_gram_model(in, *words);
  if (!read) return ime::fail(model.string() + " as tslminfo prints it: " + read.error().message);
  return read;
}

}  // namespace tolv::langdata
