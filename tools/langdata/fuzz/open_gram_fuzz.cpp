// Fuzz target of the reader of the printed open-gram model: a model it
// accepts holds probabilities in (0, 1], non-negative back-off weights and
// word pairs in ascending order, and printed again the same way it reads
// back to the same model.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "open_gram_model.h"

namespace {

using tolv::langdata::OpenGramModel;
using tolv::langdata::OpenGramParser;

ime::Result<OpenGramModel> parse(std::string_view text) {
  OpenGramParser parser;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    IME_TRY(parser.line(text.substr(from, end - from)));
    from = end + 1;
  }
  return std::move(parser).finish();
}

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string printed(const OpenGramModel& model) {
  std::string out = "\\0-gram\\1\n  1 1 (0,0)\n";
  std::size_t listed = 0;
  for (const OpenGramModel::Word& word : model.words) listed += word.probability > 0 ? 1 : 0;
  out += "\\1-gram\\" + std::to_string(listed) + "\n";
  for (std::size_t id = 0; id < model.words.size(); ++id) {
    const OpenGramModel::Word& word = model.words[id];
    if (word.probability > 0)
      out += std::to_string(id) + " " + number(word.probability) + " " + number(word.backoff) + " (0,0)\n";
  }
  out += "\\2-gram\\" + std::to_string(model.pairs.size()) + "\n";
  for (const OpenGramModel::Pair& pair : model.pairs)
    out += std::to_string(pair.context) + " " + std::to_string(pair.word) + " " + number(pair.probability) +
           " 1 (1,1)\n";
  return out + "\\3-gram\\0\n";
}

bool same(const OpenGramModel& a, const OpenGramModel& b) {
  if (a.pairs.size() != b.pairs.size()) return false;
  for (std::size_t i = 0; i < a.pairs.size(); ++i) {
    if (a.pairs[i].context != b.pairs[i].context || a.pairs[i].word != b.pairs[i].word ||
        a.pairs[i].probability != b.pairs[i].probability)
      return false;
  }
  // Unlisted ids at the end leave no trace in the print.
  std::size_t end = a.words.size();
  while (end > 0 && a.words[end - 1].probability == 0) --end;
  if (b.words.size() != end) return false;
  for (std::size_t id = 0; id < end; ++id) {
    if (a.words[id].probability != b.words[id].probability) return false;
    if (a.words[id].probability > 0 && a.words[id].backoff != b.words[id].backoff) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto model = parse(tolv::fuzz::text_of(data, size));
  if (!model) return 0;
  for (const OpenGramModel::Word& word : model->words) {
    FUZZ_REQUIRE(word.probability == 0 || (word.probability > 0 && word.probability <= 1));
    FUZZ_REQUIRE(word.backoff >= 0);
  }
  for (std::size_t i = 0; i < model->pairs.size(); ++i) {
    const OpenGramModel::Pair& pair = model->pairs[i];
    FUZZ_REQUIRE(pair.probability > 0 && pair.probability <= 1);
    if (i > 0) {
      const OpenGramModel::Pair& last = model->pairs[i - 1];
      FUZZ_REQUIRE(last.context < pair.context || (last.context == pair.context && last.word < pair.word));
    }
  }
  const auto again = parse(printed(*model));
  FUZZ_REQUIRE(again && same(*model, *again));
  return 0;
}
