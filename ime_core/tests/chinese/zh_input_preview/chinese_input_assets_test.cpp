/*
 * Checks how typed keys are turned into the most likely spans, given one log-like prior per
 * syllable. Priors are validated and expanded into completions, which list what an unfinished
 * spelling still lacks; composing then weighs whole syllables, fuzzy readings, abbreviations and
 * open tails against each other by adding their costs. The tests choose priors just on either side
 * of a threshold, so a small change to a penalty flips an expected result. The last test compares
 * the input graph with one built directly from explicit options.
 */
#include "chinese/zh_input_preview/chinese_input_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chinese/zh_composition/composition_json.h"
#include "chinese/zh_input_preview/input_assets_fixture.h"

namespace ime::zh_input_preview {
namespace {

using testing::assets_of;
using testing::shared_table;
using testing::syllable_priors;

std::vector<std::string> spans(const zh_composition::ZhComposition& composition) {
  std::vector<std::string> out;
  for (const auto& span : composition.spans) {
    out.push_back(std::string(zh_composition::span_kind_name(span.kind)) + ":" + std::to_string(span.start) +
                  "-" + std::to_string(span.end) + ":" + span.text);
  }
  return out;
}

// A failed composition is recorded and returned as an empty list, so the error is never
// dereferenced. The default options enable no fuzzy pairs.
std::vector<std::string> composed(const ChineseInputAssets& assets, std::string_view keys,
                                  InputComposeOptions options = {}) {
  const auto composition = assets.compose(keys, options, nullptr);
  EXPECT_TRUE(composition.ok()) << composition.error().message;
  return composition.ok() ? spans(*composition) : std::vector<std::string>{};
}

TEST(InputPrior, RefusesPriorsThatAreNotOnePerSyllableAtMostZero) {
  const auto& table = *shared_table();
  const auto refused = [&](std::vector<double> priors) {
    const auto prior = InputPrior::from_syllables(table, std::move(priors), nullptr);
    return !prior.ok() && prior.error().message == "invalid input syllable prior";
  };
  // The table has 414 syllables, so one prior too few and one too many are both refused. Values
  // must be finite and at most zero; zero itself is allowed, with either sign.
  EXPECT_TRUE(refused(std::vector<double>(413, -1)));
  EXPECT_TRUE(refused(std::vector<double>(415, -1)));
  EXPECT_TRUE(refused(syllable_priors({{"xi", 0.5}})));
  EXPECT_TRUE(refused(syllable_priors({{"xi", std::nan("")}})));
  EXPECT_TRUE(refused(syllable_priors({{"xi", -std::numeric_limits<double>::infinity()}})));
  EXPECT_TRUE(InputPrior::from_syllables(table, syllable_priors({{"xi", -0.0}, {"an", 0.0}}), nullptr).ok());

  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(InputPrior::from_syllables(table, syllable_priors({}), &token).error().message, "cancelled");
}

TEST(InputPrior, CompletionsListWhatEachSpellingPrefixStillLacks) {
  const auto prior = InputPrior::from_syllables(
      *shared_table(), syllable_priors({{"zhang", -1}, {"zhuang", -2}, {"lve", -3}, {"juan", -4}}), nullptr);
  ASSERT_TRUE(prior.ok());
  // Requires the pair of prior and missing key count to be listed exactly once for that prefix; a
  // duplicate fails just as an absent pair does.
  const auto holds = [&](const std::string& prefix, Completion completion) {
    const auto it = prior->completions.find(prefix);
    return it != prior->completions.end() &&
           std::count(it->second.begin(), it->second.end(), completion) == 1;
  };
  // zhang has five letters, so zh still lacks 3 and z lacks 4, both at zhang's own prior of -1.
  EXPECT_TRUE(holds("zh", {-1, 3}));
  EXPECT_TRUE(holds("z", {-1, 4}));
  EXPECT_TRUE(holds("zhuan", {-2, 1}));
  EXPECT_TRUE(holds("lv", {-3, 1})) << "the canonical spelling";
  EXPECT_TRUE(holds("lu", {-3, 1})) << "the variant lue reads as itself";
  EXPECT_TRUE(holds("ju", {-4, 2})) << "jvan expands to the canonical ju";
  EXPECT_FALSE(prior->completions.contains("zhang")) << "only proper prefixes";
  // Equal pairs are listed once: every syllable at the same prior gives each
  // (prior, remaining) pair once per prefix.
  const auto flat = InputPrior::from_syllables(*shared_table(), syllable_priors({}, -5), nullptr);
  ASSERT_TRUE(flat.ok());
  // With equal priors, two syllables of the same length under one prefix produce identical pairs,
  // which makes this the case where missing deduplication would show.
  for (const auto& [prefix, list] : flat->completions) {
    for (std::size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(std::count(list.begin(), list.end(), list[i]), 1) << prefix;
  }
}

TEST(ChineseInputAssets, ComposeTakesTheBestPathFirstRelaxedOnTies) {
  struct Case {
    const char* name;
    std::map<std::string, double> priors;
    std::string keys;
    std::vector<std::string> expected;
  };
  // A path scores the sum of its priors, so xi plus an is -3. That loses to xian at -2 and beats
  // it at -4. At exactly -3 the whole syllable stays, because a later path must be strictly
  // better; at -3.0000001 the split wins. Input that has no graph, or whose graph has no path to
  // the end, comes back as raw keys, with apostrophes still split off.
  const Case cases[] = {
      {"one likely syllable", {{"xian", -2}, {"xi", -1.5}, {"an", -1.5}}, "xian", {"syllable:0-4:xian"}},
      {"two likely syllables",
       {{"xian", -4}, {"xi", -1.5}, {"an", -1.5}},
       "xian",
       {"syllable:0-2:xi", "syllable:2-4:an"}},
      {"a tie keeps the path found first",
       {{"xian", -3}, {"xi", -1.5}, {"an", -1.5}},
       "xian",
       {"syllable:0-4:xian"}},
      {"a hair better splits",
       {{"xian", -3.0000001}, {"xi", -1.5}, {"an", -1.5}},
       "xian",
       {"syllable:0-2:xi", "syllable:2-4:an"}},
      {"apostrophes keep their own spans",
       {},
       "xi'an",
       {"syllable:0-2:xi", "separator:2-3:'", "syllable:3-5:an"}},
      {"only apostrophes: no graph", {}, "'''", {"separator:0-3:'''"}},
      {"a key the layout lacks: no graph", {}, "xian1", {"raw:0-5:xian1"}},
      {"nothing reaches the end", {}, "vvv", {"raw:0-3:vvv"}},
      {"no keys", {}, "", {}},
      {"one letter and an apostrophe: no abbreviation", {}, "a'", {"syllable:0-1:a", "separator:1-2:'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(composed(assets_of(syllable_priors(c.priors)), c.keys), c.expected);
  }
}

TEST(ChineseInputAssets, ComposesKeypadDigitsIntoSyllables) {
  const auto assets = assets_of(syllable_priors({{"xi", -1}, {"zi", -3}, {"yi", -2}}));
  // The digits 94 fit xi, zi and yi; xi has the highest prior, and the span shows its letters
  // instead of the digits.
  EXPECT_EQ(composed(assets, "94", {1, 0, false}), std::vector<std::string>{"syllable:0-2:xi"});
}

TEST(ChineseInputAssets, AFuzzyReadingCostsItsPenaltyOnTopOfItsPrior) {
  // Typed zi may be read as zhi under the z/zh pair, shown as a correction,
  // at 1.05 below zhi's prior.
  const InputComposeOptions fuzzy{0, 0xFFFFFFFFu, false};
  // The fuzzy reading scores -1.9 - 1.05 = -2.95 and beats zi at -3. The next case gives -1.96 -
  // 1.05 = -3.01, which loses. The span keeps the typed zi and shows the change only by its kind.
  EXPECT_EQ(composed(assets_of(syllable_priors({{"zi", -3}, {"zhi", -1.9}})), "zi", fuzzy),
            std::vector<std::string>{"corrected:0-2:zi"});
  EXPECT_EQ(composed(assets_of(syllable_priors({{"zi", -3}, {"zhi", -1.96}})), "zi", fuzzy),
            std::vector<std::string>{"syllable:0-2:zi"});
  EXPECT_EQ(composed(assets_of(syllable_priors({{"zi", -3}, {"zhi", -1.9}})), "zi"),
            std::vector<std::string>{"syllable:0-2:zi"})
      << "no fuzzy pair enabled";
}

TEST(ChineseInputAssets, OpenTailsCostLessPerMissingKeyWhenOneKeyWasTyped) {
  // No edge reaches the end: everything rests on the completions.
  InputPrior prior{syllable_priors({}, -100), {}};
  // On the keypad, 9 may start w, x, y or z: x lacks 3 keys at prior -1, y
  // lacks 1 at prior -3. At -0.7 a key x wins (-3.1 > -3.7); at -2.0 it
  // would lose (-7 < -5).
  prior.completions["x"] = {{-1, 3}};
  prior.completions["y"] = {{-3, 1}};
  // The completions are set by hand after construction, so the outcome depends on the two entries
  // above and not on what real syllables would add.
  const ChineseInputAssets one_key(prior, shared_table(), testing::fixture_parent());
  EXPECT_EQ(composed(one_key, "9", {1, 0, false}), std::vector<std::string>{"open:0-1:x"});

  // Two keys: a tail from node 0 beats the abbreviated edge zh (-103.5)
  // while its missing keys cost less than 102.5 at 2.0 each.
  prior.completions["zh"] = {{-1, 51}};
  // The open tail scores -1 - 51 * 2.0 = -103, just above -103.5.
  EXPECT_EQ(composed(ChineseInputAssets(prior, shared_table(), std::nullopt), "zh"),
            std::vector<std::string>{"open:0-2:zh"});
  // One more missing key gives -1 - 52 * 2.0 = -105, now below the abbreviated edge, so the kind
  // changes.
  prior.completions["zh"] = {{-1, 52}};
  EXPECT_EQ(composed(ChineseInputAssets(prior, shared_table(), std::nullopt), "zh"),
            std::vector<std::string>{"abbreviated:0-2:zh"});
}

TEST(ChineseInputAssets, ComposeRefusesUnknownLayoutsAndStopsWhenCancelled) {
  const auto assets = assets_of(syllable_priors({}));
  EXPECT_EQ(assets.compose("xian", {3, 0, false}, nullptr).error().message, "unknown Chinese input layout");
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(assets.compose("xian", {}, &token).error().message, "cancelled");
  // Both errors apply here. Cancellation must be reported, so the token has to be tested before
  // the layout.
  EXPECT_EQ(assets.compose("xian", {3, 0, false}, &token).error().message, "cancelled") << "the token first";
  EXPECT_EQ(assets.compose_json("xian", {}, &token).error().message, "cancelled");
}

TEST(ChineseInputAssets, ComposeJsonWritesTheComposition) {
  const auto json = assets_of(syllable_priors({{"xian", -1}})).compose_json("xian'", {}, nullptr);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json, R"({"keys":"xian'","spans":[{"start":0,"end":4,"kind":"syllable","text":"xian"},)"
                   R"({"start":4,"end":5,"kind":"separator","text":"'"}]})");
}

TEST(ChineseInputAssets, InputGraphAbbreviatesFromTwoKeysOnAndEditsWhenAsked) {
  struct Case {
    std::string keys;
    InputComposeOptions options;
    bool abbreviations;
    std::uint8_t typo_mode;
  };
  // Apostrophes do not count as keys: x'i has two and gets abbreviations, while z' has one and
  // does not. The third option switches typo handling from none to all.
  const Case cases[] = {
      {"xian", {}, true, pinyin::kTypoNone},          {"x'i", {}, true, pinyin::kTypoNone},
      {"z'", {}, false, pinyin::kTypoNone},           {"'''", {}, false, pinyin::kTypoNone},
      {"xain", {0, 0, true}, true, pinyin::kTypoAll}, {"94", {1, 0, false}, true, pinyin::kTypoNone},
  };
  const auto edges = [](const pinyin::DagBuild& build) {
    std::vector<std::string> out;
    // A failed build and a missing graph both give an empty list, so ''' compares equal when
    // neither side has a graph. The edge text includes the flags, since two edges may share ends
    // and syllable and differ only in how they were reached.
    if (build.ok() && build->has_value()) {
      for (const auto& e : (*build)->edges)
        out.push_back(std::to_string(e.from) + "-" + std::to_string(e.to) + ":" + std::to_string(e.sid) +
                      ":" + std::to_string(e.abbreviated) + std::to_string(e.corrected) +
                      std::to_string(e.swap));
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto graph = input_graph(*shared_table(), c.keys, c.options, nullptr);
    ASSERT_TRUE(graph.ok());
    EXPECT_EQ(edges(graph), edges(pinyin::build_dag_options_controlled(
                                *shared_table(), c.keys, c.options.layout, c.options.fuzzy_mask,
                                c.abbreviations, c.typo_mode, nullptr)));
  }
  // Guards the comparisons above: if the abbreviation flag had no effect on the graph, they would
  // pass whichever value was handed on.
  EXPECT_NE(edges(input_graph(*shared_table(), "xian", {}, nullptr)),
            edges(pinyin::build_dag_options_controlled(*shared_table(), "xian", 0, 0, false,
                                                       pinyin::kTypoNone, nullptr)))
      << "abbreviations change this graph";
}

}  // namespace
}  // namespace ime::zh_input_preview
