// The two Chinese decoders side by side on the folder built from real data,
// without and with its word pairs: the pipeline of word search, word graph
// and beam decoder, and the composition's lattice that takes its place, give
// the same page byte for byte (its three JSON texts and every receipt's
// digest) on every key of the recorded inputs, of the quality set's phrases
// and of drawn edit scripts, on the full keyboard, the keypad and the
// shared-letter keys. The default runs are short; TOLV_ZH_DIFFERENTIAL=full
// types all of them, as `zh_decode_bench --differential` does.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "zh_differential.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutDual;
using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;
using tools::ZhDecoderComparison;
using tools::ZhScriptOptions;

bool full_run() {
  const char* asked = std::getenv("TOLV_ZH_DIFFERENTIAL");
  return asked != nullptr && std::string_view(asked) == "full";
}

ZhScriptOptions options_of(std::uint32_t layout, std::vector<std::string> context = {}) {
  ZhScriptOptions options;
  options.layout = layout;
  options.syllable_top_k = layout == kLayoutT9 ? 6 : 0;
  options.context = std::move(context);
  return options;
}

// An input typed key by key in one composition.
struct Typed {
  ZhScriptOptions options;
  std::string keys;
};

// The inputs of the recorded first pages, with and without a context word:
// each longest keys of a layout and context typed key by key, which asks for
// every recorded page's keys on the way.
std::vector<Typed> recorded_inputs(std::size_t step) {
  std::map<std::tuple<std::uint32_t, std::string>, std::vector<std::string>> keys_by;
  for (const char* table : {"zh_first_pages.tsv", "zh_first_pages_after_context.tsv"}) {
    std::ifstream in(std::string(LANGDATA_TEST_DATA) + "/" + table);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line.front() == '#') continue;
      const std::size_t tab = line.find('\t');
      const std::size_t end = line.find('\t', tab + 1);
      const std::string layout = line.substr(0, tab);
      std::string keys = line.substr(tab + 1, end - tab - 1);
      std::string context;
      if (const std::size_t space = keys.find(' '); space != std::string::npos) {
        context = keys.substr(0, space);
        keys = keys.substr(space + 1);
      }
      keys_by[{layout == "t9" ? kLayoutT9 : kLayoutFull, context}].push_back(keys);
    }
  }
  std::vector<Typed> inputs;
  for (auto& [by, keys] : keys_by) {
    std::sort(keys.begin(), keys.end());
    const auto& [layout, context] = by;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // A key sequence that begins the next one is typed on its way.
      if (i + 1 < keys.size() && keys[i + 1].starts_with(keys[i])) continue;
      inputs.push_back(
          {options_of(layout, context.empty() ? std::vector<std::string>{} : std::vector<std::string>{context}),
           keys[i]});
    }
  }
  std::vector<Typed> taken;
  for (std::size_t i = 0; i < inputs.size(); i += step) taken.push_back(std::move(inputs[i]));
  return taken;
}

// The quality set's phrases as each layout types them; the default run types
// every `step`th.
std::vector<Typed> phrase_inputs(std::size_t step) {
  const std::vector<std::string> pinyin = tools::read_phrase_pinyin(TOLV_ZH_QUALITY_PHRASES);
  std::vector<Typed> inputs;
  for (std::size_t i = 0; i < pinyin.size(); i += step)
    for (const std::uint32_t layout : {kLayoutFull, kLayoutT9, kLayoutDual})
      inputs.push_back({options_of(layout), ime::pinyin::keys_of(pinyin[i], layout)});
  return inputs;
}

void compare_inputs(const ime::engine::Engine& engine, const std::vector<Typed>& inputs, bool stateless) {
  ASSERT_FALSE(inputs.empty());
  ZhDecoderComparison comparison(engine, stateless);
  for (const Typed& input : inputs) {
    const std::string difference = tools::compare_typed(comparison, input.keys, input.options);
    ASSERT_TRUE(difference.empty()) << difference;
  }
  std::cout << inputs.size() << " inputs: " << comparison.pages() << " pages compared\n";
}

void compare_scripts(const ime::engine::Engine& engine, std::size_t scripts) {
  const std::vector<std::string> words = {"我们", "今天", "的", "是", "他们"};
  ZhDecoderComparison comparison(engine, false);
  for (std::uint64_t seed = 1; seed <= scripts; ++seed) {
    const std::string difference =
        tools::compare_script(comparison, tools::generate_zh_script(seed, words, full_run() ? 256 : 24));
    ASSERT_TRUE(difference.empty()) << "seed " << seed << ": " << difference;
  }
  std::cout << scripts << " scripts: " << comparison.pages() << " pages compared\n";
}

// The default run types every third of the recorded inputs, and asks the
// stateless analyses only without word pairs.
TEST(ZhDecodersRealData, RecordedInputsGiveTheSamePages) {
  compare_inputs(chinese(), recorded_inputs(full_run() ? 1 : 3), true);
}

TEST(ZhDecodersRealData, RecordedInputsGiveTheSamePagesWithWordPairs) {
  compare_inputs(chinese_with_pairs(), recorded_inputs(full_run() ? 1 : 3), full_run());
}

TEST(ZhDecodersRealData, PhrasesGiveTheSamePages) {
  compare_inputs(chinese(), phrase_inputs(full_run() ? 1 : 211), false);
}

TEST(ZhDecodersRealData, PhrasesGiveTheSamePagesWithWordPairs) {
  compare_inputs(chinese_with_pairs(), phrase_inputs(full_run() ? 1 : 199), false);
}

TEST(ZhDecodersRealData, DrawnScriptsGiveTheSamePages) { compare_scripts(chinese(), full_run() ? 400 : 16); }

TEST(ZhDecodersRealData, DrawnScriptsGiveTheSamePagesWithWordPairs) {
  compare_scripts(chinese_with_pairs(), full_run() ? 400 : 12);
}

}  // namespace
}  // namespace tolv::langdata
