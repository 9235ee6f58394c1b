// Candidate pages of the realtime decoder over a small Chinese folder: the
// composition the lead spells.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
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

// Builds a decoder over a tiny lexicon and drives it to a finished page. A test usually calls
// decoder for some keys, gets a selection either from gate, which asks the decoder, or from
// led_by, which forces a given lead, and then calls page or composition. graph_ holds the input
// graph of the latest decoder call, so page must be used with those same keys before another
// decoder is made.
class PageAssembly : public ::testing::Test {
 protected:
  PageAssembly() : engine_(make_engine()) {}

  // Besides a few everyday words: more rare characters read zhong than a
  // page shows early, and a word found only by the initials of its keys.
  Engine make_engine() {
    std::vector<tolv::tools::WordValue> words = {
        {"西", 40}, {"安", 30},     {"西安", 20}, {"先", 60}, {"中", 20},   {"国", 15},   {"中国", 30},
        {"人", 25}, {"中国人", 12}, {"我", 50},   {"们", 10}, {"我们", 40}, {"终归人", 1}};
    // 终归人 has the whole key string zhongguoren as its initials code and no ordinary reading. It
    // can therefore reach the page only as an abbreviation row, which makes it a marker between
    // the groups of rows around it.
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

  // Gives 24 characters from U+5000 to U+5017. Together with 中 that makes 25 single characters
  // read zhong, five more than the 20 a page shows early.
  static std::vector<std::string> rare_zhong() {
    std::vector<std::string> out;
    for (char32_t c = 0x5000; c < 0x5000 + 24; ++c) out.push_back(utf8::encode(std::u32string(1, c)));
    return out;
  }

  // The decoder of the keys, its first words prepared and its sentences
  // decoded.
  Decoder decoder(std::string_view keys, std::uint32_t layout = pinyin::kLayoutFull,
                  bool traditional = false) {
    // Replaces the graph of any earlier decoder call; assemble later passes this member on.
    graph_ = **engine_.zh_input_graph_controlled(keys, layout, 0, nullptr);
    auto found = engine_.zh_search_words_controlled(graph_, layout, nullptr);
    auto lm = zh_joint_lm::ProofLm::from_tokens(engine_, {}, {}, nullptr);
    auto made = Decoder::create(engine_, graph_, keys, keys.size(), layout, traditional, found->all,
                                found->from_start, query_domain(std::move(*lm), 1), std::nullopt, nullptr);
    EXPECT_TRUE(made.ok()) << made.error().message;
    // The first words are prepared before the sentences are decoded, and both are needed by the
    // tests: whole and partial rows refer to first words by index, sentences to arcs of the
    // decoded graph.
    EXPECT_TRUE(made->prepare_firsts(graph_.keys.size(), nullptr).ok());
    EXPECT_TRUE(made->ensure_decoded(nullptr).ok());
    return std::move(made).value();
  }

  // The decoder's sentence or whole explanation of the word.
  static Explanation reading(const Decoder& decoder, std::string_view word, bool whole) {
    // The same word can stand in both lists: for xian, 西安 is a whole word and also the sentence 西
    // plus 安. The flag picks which of the two origins is tested.
    const auto& list = whole ? decoder.wholes() : decoder.sentences();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Explanation& e) { return e.candidate.w == word; });
    EXPECT_NE(found, list.end()) << word;
    // A miss is already recorded as a failure above; the empty explanation avoids reading past the
    // end of the list.
    return found == list.end() ? Explanation{} : *found;
  }

  // Fills in the three fields that name the lead, so that they agree. Code that reads the anchors,
  // the selected reading or the set of anchor words then sees the same lead.
  static ProductSelection led_by(const Explanation& lead) {
    ProductSelection selection;
    selection.anchors = {lead};
    selection.selected = lead;
    selection.anchor_words = {lead.candidate.w};
    return selection;
  }

  static ZhAnalysisRequest request(std::string_view keys) {
    ZhAnalysisRequest request;
    request.keys = keys;
    // Large enough that the request never cuts the page short; tests set the limit through the
    // separate argument.
    request.desired_count = 1000;
    return request;
  }

  // The page of the keys the decoder was last built for.
  Result<std::vector<Publication>> assemble(Decoder& d, std::string_view keys,
                                            const ProductSelection& selection, std::size_t limit,
                                            const ImeQueryToken* token = nullptr) {
    return d.assemble(graph_, keys, keys.size(), graph_, request(keys), selection, limit, token);
  }
  // Assembling takes the partial words out of the decoder. A test that needs d.partials() must
  // read them first, and one that wants a second page must build a new decoder.
  std::vector<Publication> page(Decoder& d, std::string_view keys, const ProductSelection& selection,
                                std::size_t limit = 1000) {
    auto rows = assemble(d, keys, selection, limit);
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // On failure the caller gets an empty page, which its own size check then reports.
    return rows.ok() ? std::move(rows).value() : std::vector<Publication>{};
  }
  ProductSelection gate(Decoder& d) {
    auto selection = d.product_selection(graph_, nullptr);
    EXPECT_TRUE(selection.ok()) << selection.error().message;
    return selection.ok() ? std::move(selection).value() : ProductSelection{};
  }

  LanguageFolder folder_;
  Engine engine_;
  // Declared after the folder and the engine, which have to exist before a graph can be built.
  pinyin::SylDag graph_;
};

std::vector<std::string> row_words(const std::vector<Publication>& rows) {
  std::vector<std::string> out;
  for (const Publication& row : rows) out.push_back(row.candidate.w);
  return out;
}

// The row's place on the page, or -1.
std::ptrdiff_t place(const std::vector<Publication>& rows, std::string_view word) {
  const auto found =
      std::find_if(rows.begin(), rows.end(), [&](const Publication& row) { return row.candidate.w == word; });
  // The comparison is made first because the distance to the end would look like a valid place.
  return found == rows.end() ? -1 : found - rows.begin();
}

// The kind of a row is read from its path variant, not from its text, because a partial and a full
// reading can show the same word.
bool is_partial(const Publication& row) { return std::holds_alternative<PartialPath>(row.path); }
bool is_native(const Publication& row) { return std::holds_alternative<NativePath>(row.path); }

// Every word shows once, and the raw keys only as the last row.
void expect_each_word_once(const std::vector<Publication>& rows, std::string_view keys) {
  // The set drops repeats, so equal sizes prove that no word shows twice. A raw row may be
  // missing, as on a page cut by its limit, but if the keys do appear they have to be last and
  // marked as raw.
  const std::vector<std::string> words = row_words(rows);
  const std::set<std::string> distinct(words.begin(), words.end());
  EXPECT_EQ(distinct.size(), words.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].candidate.w != keys) continue;
    EXPECT_EQ(i, rows.size() - 1) << "the raw keys come last";
    EXPECT_EQ(rows[i].source, ZhCandidateSource::kRaw);
  }
}

using Spans = std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>>;

// Tuples can be compared and printed by the test library, and the start and end are key positions,
// with the end one past the last key.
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
  // The split follows the reading of the lead and not the keys alone: xian stays in one piece for
  // 先 but is cut at 2 for 西安. A typed separator gets a span of its own, which moves an from 2-4 to
  // 3-5. For zhongguoren the lengths 5, 3 and 3 give the bounds 5, 8 and 11.
  const Case cases[] = {
      {"one whole word of one syllable", "xian", "先", true, {{"xian", 0, 4}}},
      {"one whole word of two syllables", "xian", "西安", true, {{"xi", 0, 2}, {"an", 2, 4}}},
      {"a sentence of two words", "xian", "西安", false, {{"xi", 0, 2}, {"an", 2, 4}}},
      {"a sentence across a separator", "xi'an", "西安", false, {{"xi", 0, 2}, {"'", 2, 3}, {"an", 3, 5}}},
      {"a whole word of three syllables",
       "zhongguoren",
       "中国人",
       true,
       {{"zhong", 0, 5}, {"guo", 5, 8}, {"ren", 8, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder d = decoder(c.keys);
    auto composition =
        d.composition(c.keys, std::string_view(c.keys).size(), led_by(reading(d, c.lead, c.whole)), nullptr);
    ASSERT_TRUE(composition.ok()) << composition.error().message;
    EXPECT_EQ(composition->keys, c.keys);
    EXPECT_EQ(spans(*composition), c.expected);
  }
}

TEST_F(PageAssembly, CompositionWithoutALeadKeepsTheBareKeys) {
  Decoder d = decoder("xian");
  auto composition = d.composition("xian", 4, ProductSelection{}, nullptr);
  ASSERT_TRUE(composition.ok()) << composition.error().message;
  // The expected value is made by the composition code itself from an empty trace, so the test
  // asks only for the same result and does not fix how bare keys are cut.
  auto bare = zh_composition::ZhComposition::from_trace("xian", {}, nullptr);
  EXPECT_EQ(spans(*composition), spans(*bare));
}

TEST_F(PageAssembly, CompositionRefusesALeadTheDecoderHoldsNoPiecesFor) {
  Decoder d = decoder("xian");
  Explanation whole = reading(d, "先", true);
  // The size of the list is the first index that is out of range. The word stays correct, so
  // nothing but the bookkeeping can cause the refusal.
  whole.origin = WholeOrigin{d.firsts().size()};
  Explanation sentence = reading(d, "西安", false);
  // The first arc of the path is valid and the second is one past the end, so the check has to
  // cover the path beyond its start.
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

  // The lead used here is a good one, so the error can come only from the token.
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
  // The cases rest on how the decoder reads the transposed keys. If these flags ever change, the
  // test stops here instead of failing later in a confusing way.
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
  // Admission 0 keeps swapped readings out and 2 lets them in. The corrected 先 passes either way
  // but is never unedited. An alternate lets its own word in even under admission 0. Excluding
  // edited wholes removes 先 and still leaves 西安 admitted. 西 covers only part of the keys and so
  // has no full reading in any case.
  const Case cases[] = {
      {"unswapped only",
       0,
       false,
       std::nullopt,
       {{"先", true, false}, {"西", false, false}, {"西安", false, false}}},
      {"the alternate admitted",
       0,
       false,
       swapped_whole,
       {{"先", true, false}, {"西", false, false}, {"西安", true, false}}},
      {"any reading",
       2,
       false,
       std::nullopt,
       {{"先", true, false}, {"西", false, false}, {"西安", true, false}}},
      {"no edited whole word",
       2,
       true,
       std::nullopt,
       {{"先", false, false}, {"西", false, false}, {"西安", true, false}}},
  };
  // Out of order and with 西安 twice: the expected lists have three entries in byte order, so the
  // result must be sorted and free of repeats.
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
  // With correctly typed keys the same words have full readings that needed no edit.
  EXPECT_TRUE(membership->at("先").unedited);
  EXPECT_TRUE(membership->at("西安").unedited);
  // Three outcomes are kept apart: true for a word with an admitted full reading, false for one
  // that was looked up and has none, and an error for one never collected. The error stops a
  // forgotten word from passing as a plain no.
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
    return std::find_if(partials.begin(), partials.end(),
                        [&](const Partial& p) { return p.candidate.w == word; }) -
           partials.begin();
  };
  // index_of returns the size of the list for a missing word, so this has to hold before the
  // result is used as an index below.
  ASSERT_LT(index_of("中国"), static_cast<std::ptrdiff_t>(partials.size()));
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole lead" : "sentence lead");
    // The answer is an index into the partials passed in. It must be the same whether the lead is
    // one whole word or a sentence, since 中国 begins both.
    auto found = find_lead_partial(d, "zhongguoren", reading(d, "中国人", whole), {}, partials, nullptr);
    ASSERT_TRUE(found.ok()) << found.error().message;
    ASSERT_TRUE(*found);
    EXPECT_EQ(**found, static_cast<std::size_t>(index_of("中国")));
  }

  // A near anchor is searched after the lead.
  Explanation other = reading(d, "中国人", true);
  // Changes the shown word only. 中国 is no longer a start of it, so the lead by itself finds
  // nothing, and the hit in the next call must come from the near anchor.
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
  // Each change breaks one condition of a partial that was just shown to match: the reading must
  // end where a syllable of the lead ends, the word must have more than one character, its key
  // count must agree with its arc, which ends at 8, and its text must begin the lead's text.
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
    // The changed copy is the whole list, so no other partial can match in its place.
    auto found = find_lead_partial(d, "zhongguoren", reading(d, "中国人", true), {}, {&changed, 1}, nullptr);
    ASSERT_TRUE(found.ok()) << found.error().message;
    // A partial that does not fit is a normal answer without an index, not an error.
    EXPECT_FALSE(*found);
  }
}

TEST_F(PageAssembly, RefusesLeadBookkeepingTheDecoderDoesNotHold) {
  Decoder d = decoder("zhongguoren");
  const Explanation lead = reading(d, "中国人", true);
  const auto partial_of = std::find_if(d.partials().begin(), d.partials().end(),
                                       [](const Partial& p) { return p.candidate.w == "中国"; });
  ASSERT_NE(partial_of, d.partials().end());
  // A copy, so the decoder's own partial stays intact for the cases that need a good one.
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
  // One side of each pair is valid and the other points one past the end of its list. Such an
  // index means broken bookkeeping and has to be reported as an error, unlike a partial that
  // merely does not match.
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

TEST_F(PageAssembly, LeadsWithTheLeadAndItsFirstWordAndShowsEachWordOnce) {
  Decoder d = decoder("zhongguoren");
  // Takes the selection the decoder makes itself, so this test covers the way from selection to
  // page without a forced lead.
  const ProductSelection selection = gate(d);
  ASSERT_FALSE(selection.anchors.empty());
  ASSERT_EQ(selection.anchors.front().candidate.w, "中国人");
  const std::vector<Publication> rows = page(d, "zhongguoren", selection);
  EXPECT_TRUE(d.partials().empty()) << "the page takes the partial words";
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].candidate.w, "中国人");
  EXPECT_TRUE(is_native(rows[0]));
  EXPECT_EQ(rows[1].candidate.w, "中国") << "the lead's first word follows it";
  EXPECT_TRUE(is_partial(rows[1]));
  EXPECT_EQ(rows.back().candidate.w, "zhongguoren");
  EXPECT_EQ(rows.back().source, ZhCandidateSource::kRaw);
  expect_each_word_once(rows, "zhongguoren");

  // The word found by its initials only is an abbreviation row; the single
  // characters past the first 20 come after it.
  const std::ptrdiff_t abbreviation = place(rows, "终归人");
  // The place is checked before it is used as an index, since a missing word gives -1.
  ASSERT_GE(abbreviation, 0);
  EXPECT_TRUE(std::holds_alternative<UnboundPath>(rows[abbreviation].path));
  EXPECT_EQ(rows[abbreviation].source, ZhCandidateSource::kNative);
  std::size_t singles_before = 0;
  std::size_t singles_after = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Counts characters and not bytes, as one Chinese character takes three bytes in UTF-8. Other
    // row kinds are skipped, because only the single-character partials are split around the
    // abbreviation row.
    if (!is_partial(rows[i]) || utf8::count(rows[i].candidate.w) != 1) continue;
    (static_cast<std::ptrdiff_t>(i) < abbreviation ? singles_before : singles_after) += 1;
  }
  EXPECT_GT(singles_before, 0u);
  // 25 single characters are on offer for zhong, so with at most 20 ahead of the abbreviation row
  // some have to follow it.
  EXPECT_LE(singles_before, 20u);
  EXPECT_GT(singles_after, 0u);
}

TEST_F(PageAssembly, FindsTheLeadsFirstWordInTraditionalCharacters) {
  // The conversion table must be loaded before the decoder is built, because the decoder's words
  // are checked below in their converted form.
  ASSERT_TRUE(engine_.load_zh_s2t(folder_.write("zh_s2t.tsv", "国\t國\n")).ok());
  Decoder d = decoder("zhongguoren", pinyin::kLayoutFull, true);
  const ProductSelection selection = gate(d);
  ASSERT_FALSE(selection.anchors.empty());
  ASSERT_EQ(selection.anchors.front().candidate.w, "中國人");
  // Looked up before the page is built, while the decoder still has its partials. The lead shows
  // 中國人 where the lexicon stores 中国人, so the match has to hold between shown texts.
  auto found = find_lead_partial(d, "zhongguoren", selection.anchors.front(), {}, d.partials(), nullptr);
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_TRUE(*found) << "the shown texts differ from the words' own";
  EXPECT_EQ(d.partials()[**found].candidate.w, "中國");

  const std::vector<Publication> rows = page(d, "zhongguoren", selection);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].candidate.w, "中國人");
  EXPECT_EQ(rows[1].candidate.w, "中國");
  EXPECT_TRUE(is_partial(rows[1]));
  expect_each_word_once(rows, "zhongguoren");
}

TEST_F(PageAssembly, PlacesOverlayHitsByTheirStrength) {
  // The weights put 众国人 at the strong limit and 钟国人 one below it; 中国人民 needs more syllables than
  // were typed and is a prefix hit in spite of its huge weight.
  engine_.load_overlay("hotwords",
                       "众国人\tzhong guo ren\t100000\n钟国人\tzhong guo ren\t99999\n"
                       "中国人民\tzhong guo ren min\t100000000\n");
  struct Case {
    const char* name;
    bool lead;
    std::size_t limit;
    std::vector<std::string> first;
  };
  // A strong hit goes ahead of the lead and a weak one right after it. With an empty selection
  // there is no lead, and the weak hit waits for the first decoded row instead, here the partial
  // 中国. At limit 2 the strong hit and the lead use up the page.
  const Case cases[] = {
      {"after the lead", true, 1000, {"众国人", "中国人", "钟国人", "中国"}},
      {"only the strong hit and the lead", true, 2, {"众国人", "中国人"}},
      {"without a lead, after the first word", false, 1000, {"众国人", "中国", "钟国人"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, since building a page uses up the decoder's partials.
    Decoder d = decoder("zhongguoren");
    const std::vector<Publication> rows =
        page(d, "zhongguoren", c.lead ? gate(d) : ProductSelection{}, c.limit);
    ASSERT_GE(rows.size(), c.first.size());
    if (c.limit == 2) {
      // A full page has no raw row and no prefix hit, so the checks on the end of the page are
      // skipped for this case.
      EXPECT_EQ(rows.size(), 2u);
    }
    const std::vector<std::string> words = row_words(rows);
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + c.first.size()), c.first);
    EXPECT_EQ(rows[0].source, ZhCandidateSource::kOverlay);
    if (c.limit == 2) continue;
    // Place 2 holds the weak hit 钟国人 with and without a lead.
    EXPECT_EQ(rows[2].source, ZhCandidateSource::kOverlay);
    // A prefix hit comes after every decoded row, just before the raw keys.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2].candidate.w, "中国人民");
    EXPECT_EQ(rows[rows.size() - 2].source, ZhCandidateSource::kOverlay);
    expect_each_word_once(rows, "zhongguoren");
  }
}

TEST_F(PageAssembly, ShowsNoOverlayRowForADecodedWordNorForTheRawKeys) {
  // Both entries have a strong weight, so only the rule against repeated words can keep them off
  // the front of the page.
  engine_.load_overlay("hotwords", "中国人\tzhong guo ren\t100000\nzhongguoren\tzhong guo ren\t100000\n");
  Decoder d = decoder("zhongguoren");
  const std::vector<Publication> rows = page(d, "zhongguoren", gate(d));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().candidate.w, "中国人");
  // The text alone would not tell which source won; the decoded row has to keep its place, and the
  // overlay's copy is dropped.
  EXPECT_EQ(rows.front().source, ZhCandidateSource::kNative);
  for (const Publication& row : rows) EXPECT_NE(row.source, ZhCandidateSource::kOverlay) << row.candidate.w;
  expect_each_word_once(rows, "zhongguoren");
  EXPECT_EQ(rows.back().candidate.w, "zhongguoren");
}

TEST_F(PageAssembly, KeepsSixReadingsNearTheLeadAndTheOtherAnchorsAfterTheCharacters) {
  Decoder d = decoder("zhongguoren");
  ProductSelection selection = gate(d);
  ASSERT_EQ(selection.anchors.size(), 1u);
  // A copy and not a reference, because the push_back calls below may move the vector's elements.
  const Explanation lead = selection.anchors.front();
  // Eight more sentences of other words, all close to the lead.
  std::vector<std::string> extra;
  for (const Explanation& sentence : d.sentences()) {
    if (extra.size() == 8) break;
    // Skips words that are already anchors, so the eight additions are distinct and none of them
    // is hidden as a repeat.
    if (selection.anchor_words.contains(sentence.candidate.w)) continue;
    Explanation close = sentence;
    // One below the lead's score, so all eight are close enough and only the limit of six can push
    // the last two back.
    close.rank_score = lead.rank_score - 1.0;
    // The list of anchors and the set of their words are updated together, as the selection is
    // expected to name the same words in both.
    selection.anchors.push_back(close);
    selection.anchor_words.insert(close.candidate.w);
    extra.push_back(close.candidate.w);
  }
  ASSERT_EQ(extra.size(), 8u);
  const std::vector<Publication> rows = page(d, "zhongguoren", selection);
  ASSERT_GE(rows.size(), 8u);
  EXPECT_EQ(rows[0].candidate.w, "中国人");
  EXPECT_EQ(rows[1].candidate.w, "中国");
  // Rows 0 and 1 are the lead and its first word, so the six near readings take places 2 to 7 in
  // the order they were added.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(rows[2 + i].candidate.w, extra[i]) << i;
  // Finds the last of the early single characters. Those behind the abbreviation row are left out,
  // since they come later on the page and would make the bound too strict.
  std::ptrdiff_t last_single = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (is_partial(rows[i]) && utf8::count(rows[i].candidate.w) == 1 &&
        static_cast<std::ptrdiff_t>(i) < place(rows, "终归人"))
      last_single = static_cast<std::ptrdiff_t>(i);
  for (std::size_t i = 6; i < 8; ++i) {
    SCOPED_TRACE(extra[i]);
    EXPECT_GT(place(rows, extra[i]), last_single) << "after the single characters";
    // Though moved back, the reading is still published as a native row and keeps its full path.
    EXPECT_TRUE(is_native(rows[place(rows, extra[i])]));
  }
  expect_each_word_once(rows, "zhongguoren");
}

TEST_F(PageAssembly, FailsWithNothingWhenCancelled) {
  Decoder d = decoder("zhongguoren");
  const ProductSelection selection = gate(d);
  ImeQueryToken token;
  token.cancel();
  // Calls assemble directly because page would record the expected error as a failure.
  auto rows = assemble(d, "zhongguoren", selection, 1000, &token);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error().message, "cancelled");
}

TEST_F(PageAssembly, FinishesRowsWithReceiptsBoundToTheQuery) {
  Decoder d = decoder("zhongguoren");
  const ZhAnalysisRequest query = request("zhongguoren");
  std::vector<Publication> rows = page(d, "zhongguoren", gate(d));
  ASSERT_GE(rows.size(), 2u);
  ASSERT_TRUE(is_partial(rows[1]));
  // Read from the unfinished row, to be compared with the scores in its receipt.
  const double partial_score = std::get<PartialPath>(rows[1].path).score;

  auto lead = d.finish_publication(rows[0], query, nullptr);
  ASSERT_TRUE(lead.ok()) << lead.error().message;
  EXPECT_EQ(lead->candidate.w, "中国人");
  ASSERT_TRUE(lead->path);
  // The receipt is tied to the query it was made for; the query here is built by the same helper
  // that page uses.
  EXPECT_TRUE(lead->path->query_matches(query));
  EXPECT_TRUE(lead->path->identity_is_valid());

  auto partial = d.finish_publication(rows[1], query, nullptr);
  ASSERT_TRUE(partial.ok()) << partial.error().message;
  ASSERT_TRUE(partial->path);
  EXPECT_EQ(partial->path->origin, choice_receipt::ChoiceOrigin::kPartial);
  // A partial covers one first word, so its receipt has a single arc, and that arc and the action
  // both carry the word. Raw and rank score are both the score of the partial.
  ASSERT_EQ(partial->path->arcs.size(), 1u);
  EXPECT_EQ(partial->path->arcs[0].text, "中国");
  EXPECT_EQ(partial->path->action.w, "中国");
  EXPECT_EQ(partial->path->raw_score, partial_score);
  EXPECT_EQ(partial->path->rank_score, partial_score);
  EXPECT_TRUE(partial->path->identity_is_valid());

  auto raw = d.finish_publication(rows.back(), query, nullptr);
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw->source, ZhCandidateSource::kRaw);
  // The raw keys were not decoded, so there is no path to put in a receipt. Finishing such a row
  // succeeds all the same.
  EXPECT_FALSE(raw->path);

  Publication bound = rows[0];
  // Puts the finished receipt back into an unfinished row. Finishing must refuse it, so that a
  // path already bound to a query cannot be bound again.
  std::get<NativePath>(bound.path).path = *lead->path;
  EXPECT_EQ(d.finish_publication(bound, query, nullptr).error().message,
            "native choice query was already bound");
  Publication stray = rows[1];
  // One past the last prepared first word, so the arc of the partial cannot be found.
  std::get<PartialPath>(stray.path).first_index = d.firsts().size();
  EXPECT_EQ(d.finish_publication(stray, query, nullptr).error().message,
            "published partial has no native first arc");
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(d.finish_publication(rows[0], query, &token).error().message, "cancelled");
}

// Only the word, score and flags vary between cases; the other fields are fixed fillers.
Partial partial(std::string word, double score, std::uint8_t flags = 0) {
  return Partial{{std::move(word), std::nullopt, std::nullopt, 0.5, 2}, 0, score, true, flags, 0};
}

// Passes the rank for both score fields, so a case cannot depend on which of the two is read.
Explanation anchor(std::string word, double rank) {
  return Explanation{{std::move(word), std::nullopt, std::nullopt, 1.0, 4}, WholeOrigin{0}, rank, rank, 0, 0};
}

// Keeps the score beside the word, because several partials of one word differ in nothing else
// that a case could check.
std::vector<std::pair<std::string, double>> rows(const std::vector<Partial>& partials) {
  std::vector<std::pair<std::string, double>> out;
  for (const Partial& p : partials) out.emplace_back(p.candidate.w, p.score);
  return out;
}

TEST(PartialChoice, ShowsAWordWithOnlyEditedReadingsAsItsBestCleanPartial) {
  using Rows = std::vector<std::pair<std::string, double>>;
  // The two flags are admitted and unedited, and they choose the rule for a word. With an admitted
  // but edited full reading, one partial replaces it; with an unedited one, no partial is shown;
  // with no admitted reading, the partials are left as they are.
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
  // Swapped and inexact partials cannot stand in for a word even with the better score, while
  // corrected ones can. kept_words names only words chosen to replace an edited reading. That is
  // why 西安 keeps both its partials, even as the lead's word, and yet is not listed.
  const Case cases[] = {
      {"the higher score wins",
       {partial("中国", -3), partial("中国", -2)},
       nullptr,
       {{"中国", -2}},
       {"中国"}},
      {"a tie keeps the first",
       {partial("中国", -2), partial("中国", -2)},
       nullptr,
       {{"中国", -2}},
       {"中国"}},
      {"a swapped partial never wins",
       {partial("中国", -1, zh_realtime::kSwappedFlag), partial("中国", -2)},
       nullptr,
       {{"中国", -2}},
       {"中国"}},
      {"an inexact partial never wins", {partial("中国", -1, zh_realtime::kInexactFlag)}, nullptr, {}, {}},
      {"a corrected partial may win",
       {partial("中国", -1, zh_realtime::kCorrectedFlag)},
       nullptr,
       {{"中国", -1}},
       {"中国"}},
      {"the lead's word is not shown as a partial", {partial("先", -1)}, "先", {}, {}},
      {"an unedited reading hides every partial",
       {partial("我们", -1), partial("我们", -2)},
       nullptr,
       {},
       {}},
      {"words without an admitted reading stay",
       {partial("西安", -1), partial("西安", -2, zh_realtime::kSwappedFlag)},
       "西安",
       {{"西安", -1}, {"西安", -2}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a lead passes a null pointer, which means that no word is ruled out as the
    // lead's.
    const std::optional<Explanation> lead = c.lead ? std::optional(anchor(c.lead, 0)) : std::nullopt;
    auto choice = choose_partials(c.partials, membership, lead ? &*lead : nullptr, nullptr);
    ASSERT_TRUE(choice.ok()) << choice.error().message;
    EXPECT_EQ(rows(choice->kept), c.kept);
    EXPECT_EQ(choice->kept_words, c.kept_words);
  }

  // 人 is not in the map. This has to be an error, because treating it as a word without an
  // admitted reading would hide a gap in the collected words.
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
  // Scores run from -2.0 down to -2.7, all above the floor of -5, so the count alone decides:
  // close0 to close5 are near, close6 and close7 far. The lead itself goes in neither list.
  for (int i = 0; i < 8; ++i)
    selection.anchors.push_back(anchor("close" + std::to_string(i), -2.0 - i * 0.1));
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
  // The floor itself still counts as near, and the next smaller double does not. An admitted whole
  // word is near however low its score, here -9. A word already kept as a partial is dropped
  // before either rule is applied, even when it is an admitted whole as well.
  const Case cases[] = {
      {"at the floor", anchor("a", floor), {}, {}, 1},
      {"below the floor", anchor("a", std::nextafter(floor, -10.0)), {}, {}, 2},
      {"below the floor but an admitted whole word", anchor("a", -9.0), {}, {"a"}, 1},
      {"shown as a kept partial", anchor("a", -1.5), {"a"}, {"a"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One anchor besides the lead, so the limit of six plays no part in these cases.
    selection.anchors = {anchor("lead", -1.0), c.anchor};
    const AnchorSplit one = split_anchors(selection, c.kept_words, c.admitted_wholes, floor);
    // Both sizes are checked, so a dropped anchor must be missing from the two lists and a kept
    // one must be in exactly one.
    EXPECT_EQ(one.near.size(), c.expected == 1 ? 1u : 0u);
    EXPECT_EQ(one.far.size(), c.expected == 2 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ime::realtime_product
