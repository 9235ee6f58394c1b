// Candidate pages of the realtime decoder over a small Chinese folder: the
// composition the lead spells.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/lead_partial.h"
#include "engine/realtime_product/page_choice.h"
#include "text/utf8.h"

namespace ime::realtime_product {
namespace {

using engine::Engine;
using testing::LanguageFolder;

class PageAssembly : public ::testing::Test {
 protected:
  PageAssembly() : engine_(make_engine()) {}

  // Besides a few everyday words: more rare characters read zhong than a
  // page shows early, and a word found only by the initials of its keys.
  Engine make_engine() {
    std::vector<tolv::tools::WordValue> words = {{"西", 40}, {"安", 30}, {"西安", 20}, {"先", 60},
                                                 {"中", 20}, {"国", 15}, {"中国", 30}, {"人", 25},
                                                 {"中国人", 12}, {"我", 50}, {"们", 10}, {"我们", 40},
                                                 {"终归人", 1}};
    std::string translit =
        "西\txi\n安\tan\n西安\txi'an\n先\txian\n中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n"
        "中国人\tzhong'guo'ren\n中国人\t;zgr\n我\two\n们\tmen\n我们\two'men\n终归人\t;zhongguoren\n";
    for (const std::string& rare : rare_zhong()) {
      words.push_back({rare, 1});
      translit += rare + "\tzhong\n";
    }
    Engine engine = Engine::create(folder_.lexicon("zh", std::move(words)));
    EXPECT_TRUE(engine.load_translit(folder_.write("zh_translit.tsv", translit)).ok());
    return engine;
  }

  static std::vector<std::string> rare_zhong() {
    std::vector<std::string> out;
    for (char32_t c = 0x5000; c < 0x5000 + 24; ++c) out.push_back(utf8::encode(std::u32string(1, c)));
    return out;
  }

  // The decoder of the keys, its first words prepared and its sentences
  // decoded.
  Decoder decoder(std::string_view keys, std::uint32_t layout = pinyin::kLayoutFull) {
    graph_ = **engine_.zh_input_graph_controlled(keys, layout, 0, nullptr);
    auto found = engine_.zh_search_words_controlled(graph_, layout, nullptr, 1);
    auto lm = zh_joint_lm::ProofLm::from_tokens(engine_, {}, {}, nullptr);
    auto made = Decoder::create(engine_, graph_, keys, keys.size(), layout, false, found->all,
                                found->from_start, query_domain(std::move(*lm), 1), std::nullopt, nullptr);
    EXPECT_TRUE(made.ok()) << made.error().message;
    EXPECT_TRUE(made->prepare_firsts(graph_.keys.size(), nullptr).ok());
    EXPECT_TRUE(made->ensure_decoded(nullptr).ok());
    return std::move(made).value();
  }

  // The decoder's sentence or whole explanation of the word.
  static Explanation reading(const Decoder& decoder, std::string_view word, bool whole) {
    const auto& list = whole ? decoder.wholes() : decoder.sentences();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Explanation& e) { return e.candidate.w == word; });
    EXPECT_NE(found, list.end()) << word;
    return found == list.end() ? Explanation{} : *found;
  }

  static ProductSelection led_by(const Explanation& lead) {
    ProductSelection selection;
    selection.anchors = {lead};
    selection.selected = lead;
    selection.anchor_words = {lead.candidate.w};
    return selection;
  }

  LanguageFolder folder_;
  Engine engine_;
  pinyin::SylDag graph_;
};

using Spans = std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>>;

Spans spans(const zh_composition::ZhComposition& composition) {
  Spans out;
  for (const auto& span : composition.spans) out.emplace_back(span.text, span.start, span.end);
  return out;
}

TEST_F(PageAssembly, CompositionSpellsTheKeysAsTheLeadReadsThem) {
  struct Case {
    const char* name;
    const char* keys;
    const char* lead;
    bool whole;
    Spans expected;
  };
  const Case cases[] = {
      {"one whole word of one syllable", "xian", "先", true, {{"xian", 0, 4}}},
      {"one whole word of two syllables", "xian", "西安", true, {{"xi", 0, 2}, {"an", 2, 4}}},
      {"a sentence of two words", "xian", "西安", false, {{"xi", 0, 2}, {"an", 2, 4}}},
      {"a sentence across a separator", "xi'an", "西安", false, {{"xi", 0, 2}, {"'", 2, 3}, {"an", 3, 5}}},
      {"a whole word of three syllables", "zhongguoren", "中国人", true,
       {{"zhong", 0, 5}, {"guo", 5, 8}, {"ren", 8, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder d = decoder(c.keys);
    auto composition = d.composition(c.keys, std::string_view(c.keys).size(), led_by(reading(d, c.lead, c.whole)),
                                     nullptr);
    ASSERT_TRUE(composition.ok()) << composition.error().message;
    EXPECT_EQ(composition->keys, c.keys);
    EXPECT_EQ(spans(*composition), c.expected);
  }
}

TEST_F(PageAssembly, CompositionWithoutALeadKeepsTheBareKeys) {
  Decoder d = decoder("xian");
  auto composition = d.composition("xian", 4, ProductSelection{}, nullptr);
  ASSERT_TRUE(composition.ok()) << composition.error().message;
  auto bare = zh_composition::ZhComposition::from_trace("xian", {}, nullptr);
  EXPECT_EQ(spans(*composition), spans(*bare));
}

TEST_F(PageAssembly, CompositionRefusesALeadTheDecoderHoldsNoPiecesFor) {
  Decoder d = decoder("xian");
  Explanation whole = reading(d, "先", true);
  whole.origin = WholeOrigin{d.firsts().size()};
  Explanation sentence = reading(d, "西安", false);
  sentence.origin = SentenceOrigin{0, {0, d.graph().arcs().size()}};
  struct Case {
    const Explanation* lead;
    const char* error;
  };
  for (const Case& c : {Case{&whole, "whole lead has no prepared first word"},
                        Case{&sentence, "sentence lead has no native input witness"}}) {
    auto composition = d.composition("xian", 4, led_by(*c.lead), nullptr);
    ASSERT_FALSE(composition.ok());
    EXPECT_EQ(composition.error().message, c.error);
  }

  ImeQueryToken token;
  token.cancel();
  auto cancelled = d.composition("xian", 4, led_by(reading(d, "西安", false)), &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

TEST_F(PageAssembly, CollectsWhetherEachPageWordHasAnAdmittedReading) {
  // Over "xain" 先 is a corrected whole word; 西安 a swapped whole word and a
  // swapped sentence.
  Decoder d = decoder("xain");
  const Explanation swapped_whole = reading(d, "西安", true);
  ASSERT_EQ(swapped_whole.flags & zh_realtime::kSwappedFlag, zh_realtime::kSwappedFlag);
  ASSERT_EQ(reading(d, "先", true).flags & zh_realtime::kCorrectedFlag, zh_realtime::kCorrectedFlag);
  using Expected = std::vector<std::tuple<std::string, bool, bool>>;
  struct Case {
    const char* name;
    std::uint8_t admission;
    bool exclude_edited;
    std::optional<Explanation> alternate;
    Expected expected;  // word, admitted, unedited
  };
  const Case cases[] = {
      {"unswapped only", 0, false, std::nullopt, {{"先", true, false}, {"西", false, false}, {"西安", false, false}}},
      {"the alternate admitted", 0, false, swapped_whole,
       {{"先", true, false}, {"西", false, false}, {"西安", true, false}}},
      {"any reading", 2, false, std::nullopt, {{"先", true, false}, {"西", false, false}, {"西安", true, false}}},
      {"no edited whole word", 2, true, std::nullopt,
       {{"先", false, false}, {"西", false, false}, {"西安", true, false}}},
  };
  const std::string_view words[] = {"西安", "先", "西", "西安"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductSelection selection;
    selection.admission = c.admission;
    selection.exclude_edited = c.exclude_edited;
    selection.alternate = c.alternate;
    auto membership = collect_membership(d, selection, words, nullptr);
    ASSERT_TRUE(membership.ok()) << membership.error().message;
    Expected found;
    for (const auto& [word, member] : *membership) found.emplace_back(word, member.admitted, member.unedited);
    EXPECT_EQ(found, c.expected);
  }

  Decoder clean = decoder("xian");
  auto membership = collect_membership(clean, ProductSelection{}, words, nullptr);
  ASSERT_TRUE(membership.ok());
  EXPECT_TRUE(membership->at("先").unedited);
  EXPECT_TRUE(membership->at("西安").unedited);
  EXPECT_EQ(*Decoder::full_exists(*membership, "西安", nullptr), true);
  EXPECT_EQ(*Decoder::full_exists(*membership, "西", nullptr), false);
  EXPECT_EQ(Decoder::full_exists(*membership, "安", nullptr).error().message,
            "finite membership target was not collected");

  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(collect_membership(clean, ProductSelection{}, words, &token).error().message, "cancelled");
}

TEST_F(PageAssembly, FindsTheLeadsFirstWordAmongThePartials) {
  Decoder d = decoder("zhongguoren");
  const std::vector<Partial> partials = d.partials();
  const auto index_of = [&](std::string_view word) {
    return std::find_if(partials.begin(), partials.end(), [&](const Partial& p) { return p.candidate.w == word; }) -
           partials.begin();
  };
  ASSERT_LT(index_of("中国"), static_cast<std::ptrdiff_t>(partials.size()));
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole lead" : "sentence lead");
    auto found = find_lead_partial(d, "zhongguoren", reading(d, "中国人", whole), {}, partials, nullptr);
    ASSERT_TRUE(found.ok()) << found.error().message;
    ASSERT_TRUE(*found);
    EXPECT_EQ(**found, static_cast<std::size_t>(index_of("中国")));
  }

  // A near anchor is searched after the lead.
  Explanation other = reading(d, "中国人", true);
  other.candidate.w = "钟国人";
  const Explanation near[] = {reading(d, "中国人", false)};
  auto after_lead = find_lead_partial(d, "zhongguoren", other, {}, partials, nullptr);
  ASSERT_TRUE(after_lead.ok());
  EXPECT_FALSE(*after_lead);
  auto from_near = find_lead_partial(d, "zhongguoren", other, near, partials, nullptr);
  ASSERT_TRUE(from_near.ok());
  EXPECT_EQ(*from_near, std::optional<std::size_t>(index_of("中国")));

  struct Case {
    const char* name;
    void (*change)(Partial&);
  };
  const Case cases[] = {
      {"reading ends inside a syllable", [](Partial& p) { p.candidate.p = "zhong'gu"; }},
      {"one character", [](Partial& p) { p.candidate.w = "中"; }},
      {"not where its arc ends", [](Partial& p) { p.candidate.n = 7; }},
      {"not a start of the lead", [](Partial& p) { p.candidate.w = "中人"; }},
  };
  const Partial base = partials[index_of("中国")];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Partial changed = base;
    c.change(changed);
    auto found = find_lead_partial(d, "zhongguoren", reading(d, "中国人", true), {}, {&changed, 1}, nullptr);
    ASSERT_TRUE(found.ok()) << found.error().message;
    EXPECT_FALSE(*found);
  }
}

TEST_F(PageAssembly, RefusesLeadBookkeepingTheDecoderDoesNotHold) {
  Decoder d = decoder("zhongguoren");
  const Explanation lead = reading(d, "中国人", true);
  const auto partial_of = std::find_if(d.partials().begin(), d.partials().end(),
                                       [](const Partial& p) { return p.candidate.w == "中国"; });
  ASSERT_NE(partial_of, d.partials().end());
  Partial unprepared = *partial_of;
  unprepared.first_index = d.firsts().size();
  Explanation whole = lead;
  whole.origin = WholeOrigin{d.firsts().size()};
  Explanation sentence = reading(d, "中国人", false);
  sentence.origin = SentenceOrigin{0, {d.graph().arcs().size()}};
  struct Case {
    const char* name;
    const Explanation* lead;
    const Partial* partial;
    const char* error;
  };
  const Case cases[] = {
      {"partial without a first word", &lead, &unprepared, "lead has no prepared first word"},
      {"whole lead without a first word", &whole, &*partial_of, "whole lead has no prepared first word"},
      {"sentence lead without pieces", &sentence, &*partial_of, "sentence lead has no native input witness"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = find_lead_partial(d, "zhongguoren", *c.lead, {}, {c.partial, 1}, nullptr);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().message, c.error);
  }
  ImeQueryToken token;
  token.cancel();
  auto cancelled = find_lead_partial(d, "zhongguoren", lead, {}, {&*partial_of, 1}, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

Partial partial(std::string word, double score, std::uint8_t flags = 0) {
  return Partial{{std::move(word), std::nullopt, std::nullopt, 0.5, 2}, 0, score, true, flags, 0};
}

Explanation anchor(std::string word, double rank) {
  return Explanation{{std::move(word), std::nullopt, std::nullopt, 1.0, 4}, WholeOrigin{0}, rank, rank, 0, 0};
}

std::vector<std::pair<std::string, double>> rows(const std::vector<Partial>& partials) {
  std::vector<std::pair<std::string, double>> out;
  for (const Partial& p : partials) out.emplace_back(p.candidate.w, p.score);
  return out;
}

TEST(PartialChoice, ShowsAWordWithOnlyEditedReadingsAsItsBestCleanPartial) {
  using Rows = std::vector<std::pair<std::string, double>>;
  const MembershipMap membership = {{"中国", {true, false}},   // admitted, every reading edited
                                    {"我们", {true, true}},    // an unedited full reading shows instead
                                    {"西安", {false, false}},  // no admitted reading: every partial stays
                                    {"先", {true, false}}};
  struct Case {
    const char* name;
    std::vector<Partial> partials;
    const char* lead;
    Rows kept;
    WordSet kept_words;
  };
  const Case cases[] = {
      {"the higher score wins", {partial("中国", -3), partial("中国", -2)}, nullptr, {{"中国", -2}}, {"中国"}},
      {"a tie keeps the first", {partial("中国", -2), partial("中国", -2)}, nullptr, {{"中国", -2}}, {"中国"}},
      {"a swapped partial never wins",
       {partial("中国", -1, zh_realtime::kSwappedFlag), partial("中国", -2)}, nullptr, {{"中国", -2}}, {"中国"}},
      {"an inexact partial never wins", {partial("中国", -1, zh_realtime::kInexactFlag)}, nullptr, {}, {}},
      {"a corrected partial may win", {partial("中国", -1, zh_realtime::kCorrectedFlag)}, nullptr, {{"中国", -1}},
       {"中国"}},
      {"the lead's word is not shown as a partial", {partial("先", -1)}, "先", {}, {}},
      {"an unedited reading hides every partial", {partial("我们", -1), partial("我们", -2)}, nullptr, {}, {}},
      {"words without an admitted reading stay",
       {partial("西安", -1), partial("西安", -2, zh_realtime::kSwappedFlag)}, "西安", {{"西安", -1}, {"西安", -2}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Explanation> lead = c.lead ? std::optional(anchor(c.lead, 0)) : std::nullopt;
    auto choice = choose_partials(c.partials, membership, lead ? &*lead : nullptr, nullptr);
    ASSERT_TRUE(choice.ok()) << choice.error().message;
    EXPECT_EQ(rows(choice->kept), c.kept);
    EXPECT_EQ(choice->kept_words, c.kept_words);
  }

  auto missing = choose_partials({partial("人", -1)}, membership, nullptr, nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "finite membership target was not collected");
  ImeQueryToken token;
  token.cancel();
  auto cancelled = choose_partials({partial("中国", -1)}, membership, nullptr, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

TEST(AnchorSplit, KeepsAtMostSixAnchorsNearTheLead) {
  ProductSelection selection;
  selection.anchors = {anchor("lead", -1.0)};
  for (int i = 0; i < 8; ++i) selection.anchors.push_back(anchor("close" + std::to_string(i), -2.0 - i * 0.1));
  const double floor = -5.0;
  const AnchorSplit split = split_anchors(selection, {}, {}, floor);
  ASSERT_EQ(split.near.size(), 6u);
  ASSERT_EQ(split.far.size(), 2u);
  EXPECT_EQ(split.near.front().candidate.w, "close0");
  EXPECT_EQ(split.far.front().candidate.w, "close6");
  EXPECT_EQ(split.far.back().candidate.w, "close7");

  struct Case {
    const char* name;
    Explanation anchor;
    WordSet kept_words;
    WordSet admitted_wholes;
    int expected;  // 0 dropped, 1 near, 2 far
  };
  const Case cases[] = {
      {"at the floor", anchor("a", floor), {}, {}, 1},
      {"below the floor", anchor("a", std::nextafter(floor, -10.0)), {}, {}, 2},
      {"below the floor but an admitted whole word", anchor("a", -9.0), {}, {"a"}, 1},
      {"shown as a kept partial", anchor("a", -1.5), {"a"}, {"a"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selection.anchors = {anchor("lead", -1.0), c.anchor};
    const AnchorSplit one = split_anchors(selection, c.kept_words, c.admitted_wholes, floor);
    EXPECT_EQ(one.near.size(), c.expected == 1 ? 1u : 0u);
    EXPECT_EQ(one.far.size(), c.expected == 2 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ime::realtime_product
