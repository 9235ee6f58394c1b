/*
 * Builds syllable graphs from typed strings and checks their edges, their open tail and their
 * mapping back to the raw input. An edge joins two nodes and carries a syllable id plus markers;
 * input_of turns it into the piece of raw text it stands for. Apostrophes are dropped from the
 * keys but still split them into segments, so node numbers and raw offsets differ, and cross swaps
 * shift the nodes further by adding virtual ones. Single features are tested through build and
 * describe_all as readable strings, and the last test checks general rules on random input.
 */
#include "chinese/pinyin/syl_dag.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace ime::pinyin {
namespace {

const SyllableTable& table() {
  static const SyllableTable instance;
  return instance;
}

// "<syllable> <from>-<to> <marker> '<shown>'", marker one of exact, fuzzy,
// abbrev, typo, swap, cross-left, cross-right.
std::string describe(const SylDag& dag, const SylEdge& edge) {
  // Later checks overwrite earlier ones, but their order does not matter as long as an edge has at
  // most one marker, which the random test asserts.
  std::string marker = "exact";
  if (edge.fuzzy) marker = "fuzzy";
  if (edge.abbreviated) marker = "abbrev";
  if (edge.corrected) marker = "typo";
  if (edge.swap == kSwapLegal) marker = "swap";
  if (edge.swap == kSwapCrossLeft) marker = "cross-left";
  if (edge.swap == kSwapCrossRight) marker = "cross-right";
  return std::string(table().syllable(edge.sid)) + " " + std::to_string(edge.from) + "-" +
         std::to_string(edge.to) + " " + marker + " '" + *dag.input_of(edge).text + "'";
}

std::vector<std::string> describe_all(const SylDag& dag) {
  std::vector<std::string> out;
  for (const SylEdge& edge : dag.edges) out.push_back(describe(dag, edge));
  return out;
}

bool has(const std::vector<std::string>& edges, const std::string& edge) {
  return std::find(edges.begin(), edges.end(), edge) != edges.end();
}

struct Options {
  std::uint32_t layout = kLayoutFull;
  std::uint32_t fuzzy = 0;
  bool abbreviations = false;
  std::uint8_t typo_mode = kTypoNone;
};

// Reports a failed or refused build as a test failure and hands back an empty graph, so the caller
// goes on without dereferencing an empty optional. Tests that expect a refusal therefore call the
// builder directly.
SylDag build(std::string_view raw, Options options = {}) {
  auto result = build_dag_options_controlled(table(), raw, options.layout, options.fuzzy,
                                             options.abbreviations, options.typo_mode, nullptr);
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(result.value().has_value()) << raw;
  return result.ok() && result.value() ? std::move(*result.value()) : SylDag{};
}

TEST(SylDag, SplitsXianEverywhereButAcrossAnApostrophe) {
  const SylDag xian = build("xian");
  EXPECT_EQ(describe_all(xian),
            (std::vector<std::string>{"xi 0-2 exact 'xi'", "xia 0-3 exact 'xia'", "xian 0-4 exact 'xian'",
                                      "a 2-3 exact 'a'", "an 2-4 exact 'an'"}));
  ASSERT_TRUE(xian.open);
  EXPECT_EQ(xian.open->start, 0u);
  EXPECT_EQ(xian.open->expansions, std::vector<std::string>{"xian"});

  const SylDag xi_an = build("xi'an");
  EXPECT_EQ(describe_all(xi_an),
            (std::vector<std::string>{"xi 0-2 exact 'xi'", "a 2-3 exact 'a'", "an 2-4 exact 'an'"}));
  EXPECT_EQ(xi_an.separators, std::vector<std::size_t>{2});
  // One raw position per key: the apostrophe at raw 2 is skipped, so key 2 (a) sits at raw 3. The
  // end of a piece is exclusive, hence an, over keys 2 and 3, covers raw 3 to 5.
  EXPECT_EQ(xi_an.raw_offsets, (std::vector<std::uint64_t>{0, 1, 3, 4}));
  EXPECT_EQ(xi_an.input_of(xi_an.edges[2]).raw_start, 3u);
  EXPECT_EQ(xi_an.input_of(xi_an.edges[2]).raw_end, 5u);
  ASSERT_TRUE(xi_an.open);
  EXPECT_EQ(xi_an.open->start, 2u) << "the tail stops at the apostrophe";
}

TEST(SylDag, ClosedApostropheSegmentAbbreviatesWithoutTheSwitch) {
  const SylDag dag = build("zh'");
  EXPECT_TRUE(dag.separators.empty()) << "a trailing apostrophe is no separator";
  EXPECT_FALSE(dag.open);
  const auto zh = table().ids_by_initial("zh");
  ASSERT_EQ(dag.edges.size(), zh.size());
  for (std::size_t i = 0; i < zh.size(); ++i) {
    EXPECT_EQ(dag.edges[i].sid, zh[i]);
    EXPECT_EQ(dag.edges[i].abbreviated, 1);
    EXPECT_EQ(dag.edges[i].to, 2);
    EXPECT_EQ(*dag.input_of(dag.edges[i]).text, "zh");
    EXPECT_EQ(dag.input_of(dag.edges[i]).kind, zh_composition::SpanKind::kAbbreviated);
  }
  EXPECT_TRUE(build("zh").edges.empty()) << "an open segment needs the switch";
}

TEST(SylDag, FuzzyEdgesShowTheTypedSyllable) {
  // Bit 0x40 pairs an with ang in both directions. The quoted text stays what was typed, so the
  // syllable an over all three keys shows ang.
  const auto edges = describe_all(build("ang", {.fuzzy = 0x40}));
  EXPECT_TRUE(has(edges, "ang 0-3 exact 'ang'"));
  EXPECT_TRUE(has(edges, "an 0-3 fuzzy 'ang'"));
  EXPECT_TRUE(has(edges, "an 0-2 exact 'an'"));
  EXPECT_TRUE(has(edges, "ang 0-2 fuzzy 'an'"));
  EXPECT_FALSE(has(describe_all(build("ang")), "an 0-3 fuzzy 'ang'")) << "mask 0 has no fuzzy edge";
}

// An alternative that joins two pairs comes only with both enabled: the
// n/l pair alone reads lang as nang, never as nan, which also needs an/ang.
TEST(SylDag, FuzzyAlternativesNeedEveryPairTheyJoin) {
  struct Case {
    const char* keys;
    std::uint32_t mask;
    std::set<std::string> fuzzy;  // the fuzzy syllables over all the keys
  };
  // Masks combine by bit: 0x48 is 0x40 plus 0x8, so lang reaches lan, nang and, by using both
  // pairs, nan. With 0x1 zhuang gives nothing, since zuang is no syllable; adding 0x400 allows
  // zhuan and, through both pairs, zuan. The bits above 0x7FF enable nothing.
  const Case cases[] = {
      {"lang", 0x8, {"nang"}},
      {"lang", 0x20, {"rang"}},
      {"lang", 0x40, {"lan"}},
      {"lang", 0x48, {"nang", "lan", "nan"}},
      {"lang", 0x68, {"nang", "rang", "lan", "nan", "ran"}},
      {"zang", 0x1, {"zhang"}},
      {"zang", 0x40, {"zan"}},
      {"zang", 0x41, {"zhang", "zan", "zhan"}},
      {"sen", 0x4, {"shen"}},
      {"sen", 0x80, {"seng"}},
      {"sen", 0x84, {"shen", "seng", "sheng"}},
      {"fan", 0x10, {"han"}},
      {"fan", 0x50, {"han", "fang", "hang"}},
      {"zhuang", 0x1, {}},
      {"zhuang", 0x401, {"zhuan", "zuan"}},
      {"lian", 0x8, {"nian"}},
      {"lian", 0x200, {"liang"}},
      {"lian", 0x208, {"nian", "liang", "niang"}},
      {"lang", 0x7FF, {"nang", "rang", "lan", "nan", "ran"}},
      {"lang", 0xFFFFF800, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " with " + std::to_string(c.mask));
    const SylDag dag = build(c.keys, {.fuzzy = c.mask});
    std::set<std::string> fuzzy;
    for (const SylEdge& edge : dag.edges) {
      // Shorter spans are left out: under 0x40 the first three keys of lang also give a fuzzy lang
      // typed as lan, which would otherwise join the set.
      if (edge.fuzzy && edge.from == 0 && edge.to == std::string_view(c.keys).size())
        fuzzy.emplace(table().syllable(edge.sid));
    }
    EXPECT_EQ(fuzzy, c.fuzzy);
  }
}

TEST(SylDag, T9DigitsAndExplicitLetters) {
  const SylDag digits = build("94", {.layout = kLayoutT9});
  // On the keypad 9 is wxyz and 4 is ghi, so 94 reads as xi, zi or yi, listed by syllable id and
  // not by alphabet.
  EXPECT_EQ(describe_all(digits),
            (std::vector<std::string>{"xi 0-2 exact 'xi'", "zi 0-2 exact 'zi'", "yi 0-2 exact 'yi'"}));
  const auto abbreviated = describe_all(build("94", {.layout = kLayoutT9, .abbreviations = true}));
  EXPECT_TRUE(has(abbreviated, "zhang 0-2 abbrev 'zh'"));
  EXPECT_TRUE(has(abbreviated, "xi 0-2 exact 'xi'"));
  EXPECT_TRUE(has(abbreviated, "wa 0-1 abbrev 'w'"));

  // A closed segment of letters is matched as letters, and abbreviates.
  const auto letters = describe_all(build("zh'94", {.layout = kLayoutT9}));
  EXPECT_TRUE(has(letters, "zhang 0-2 abbrev 'zh'"));
  EXPECT_TRUE(has(letters, "xi 2-4 exact 'xi'"));
  EXPECT_FALSE(has(letters, "zhang 2-4 abbrev 'zh'")) << "the last segment is open";

  const SylDag mixed = build("9a", {.layout = kLayoutT9});
  // literal has one flag per key, 1 for a letter typed among digits. No edge may cover both kinds,
  // and the span 0-2 has no single layout to report, so seg_layout returns nullopt for it.
  EXPECT_EQ(mixed.literal, (std::vector<std::uint8_t>{0, 1}));
  for (const SylEdge& edge : mixed.edges) EXPECT_FALSE(edge.from == 0 && edge.to == 2);
  EXPECT_TRUE(has(describe_all(mixed), "a 1-2 exact 'a'"));
  EXPECT_EQ(mixed.input_of(mixed.edges.back()).layout, kLayoutFull);
  EXPECT_EQ(mixed.seg_layout(0, 2), std::nullopt);
  EXPECT_EQ(mixed.seg_layout(1, 2), kLayoutFull);
  EXPECT_EQ(mixed.seg_layout(0, 1), kLayoutT9);
  EXPECT_EQ(mixed.first_unresolved(), 0u);
}

TEST(SylDag, DualUpperCaseMakesItsSegmentLiteral) {
  // The q key also stands for w, which makes qo spell wo. The capital M makes all three keys of
  // its segment literal, e and n included, while the keys themselves are stored in lower case.
  const SylDag dag = build("qo'Men", {.layout = kLayoutDual});
  EXPECT_EQ(dag.keys, "qomen");
  EXPECT_EQ(dag.literal, (std::vector<std::uint8_t>{0, 0, 1, 1, 1}));
  const auto edges = describe_all(dag);
  EXPECT_TRUE(has(edges, "wo 0-2 exact 'wo'"));
  EXPECT_TRUE(has(edges, "men 2-5 exact 'men'"));
  EXPECT_TRUE(has(edges, "me 2-4 exact 'me'"));
  for (const SylEdge& edge : dag.edges) {
    EXPECT_EQ(dag.input_of(edge).layout, edge.from >= 2 ? kLayoutFull : kLayoutDual) << describe(dag, edge);
  }
  EXPECT_EQ(dag.segment_end(0), 2u);
  EXPECT_EQ(dag.first_unresolved(), 0u);
}

TEST(SylDag, CrossSwapAddsAVirtualNode) {
  // nhiao is ni hao with the i and h at the joint exchanged. The left half ends and the right half
  // starts at virtual node 4, so from there on nodes run ahead of key positions: node 5 is
  // position 4 and node 6 is position 5.
  const SylDag dag = build("nhiao", {.typo_mode = kTypoAll});
  EXPECT_EQ(dag.pending, std::vector<std::uint16_t>{4});
  EXPECT_EQ(dag.end_node(), 6u);
  EXPECT_EQ(dag.clean_at(6), 5u);
  EXPECT_EQ(dag.clean_at(5), 4u);
  EXPECT_EQ(dag.clean_at(3), 3u);
  EXPECT_TRUE(dag.is_pending(4));
  EXPECT_FALSE(dag.is_pending(3));
  const auto edges = describe_all(dag);
  EXPECT_TRUE(has(edges, "ni 0-4 cross-left 'ni'"));
  EXPECT_TRUE(has(edges, "ha 4-5 cross-right 'ha'"));
  EXPECT_TRUE(has(edges, "hao 4-6 cross-right 'hao'"));
  for (const SylEdge& edge : dag.edges) {
    const auto& piece = dag.input_of(edge);
    // The raw input is cut after nhi, so the two-letter ni covers three raw keys and the
    // three-letter hao covers the remaining two. A half's text therefore cannot be compared with
    // its raw range on its own.
    if (edge.swap == kSwapCrossLeft) {
      EXPECT_EQ(piece.role, zh_composition::CrossRole::kLeft);
      EXPECT_EQ(piece.cross, 1u);
      EXPECT_EQ(piece.raw_start, 0u);
      EXPECT_EQ(piece.raw_end, 3u);
    }
    if (edge.swap == kSwapCrossRight) {
      EXPECT_EQ(piece.role, zh_composition::CrossRole::kRight);
      EXPECT_EQ(piece.raw_start, 3u);
    }
  }
  EXPECT_TRUE(build("nhiao", {.typo_mode = kTypoFinalsOnly}).pending.empty());
  EXPECT_TRUE(build("nh'iao", {.typo_mode = kTypoAll}).pending.empty()) << "no swap across an apostrophe";
}

TEST(SylDag, TypoModesChooseWhichCorrectionsApply) {
  struct Case {
    const char* name;
    std::string keys;
    std::uint8_t typo_mode;
    std::string edge;
    bool present;
  };
  // hoa is no syllable and is corrected to hao as a typo. lai is itself a syllable, so lia over
  // the same keys carries the swap marker and not the typo one.
  const Case cases[] = {
      {"full final in mode 0", "liou", kTypoFinalsOnly, "liu 0-4 typo 'liou'", true},
      {"letter swap not in mode 0", "hoa", kTypoFinalsOnly, "hao 0-3 typo 'hoa'", false},
      {"letter swap in mode 1", "hoa", kTypoAll, "hao 0-3 typo 'hoa'", true},
      {"no typos in mode 2", "liou", kTypoNone, "liu 0-4 typo 'liou'", false},
      {"no typos in mode 2", "hoa", kTypoNone, "hao 0-3 typo 'hoa'", false},
      {"doubled letter", "haao", kTypoAll, "hao 0-4 typo 'haao'", true},
      {"legal swap", "lai", kTypoAll, "lia 0-3 swap 'lai'", true},
      {"no legal swap without typos", "lai", kTypoFinalsOnly, "lia 0-3 swap 'lai'", false},
      {"an exact span is not corrected", "lai", kTypoAll, "lia 0-3 typo 'lai'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.keys);
    EXPECT_EQ(has(describe_all(build(c.keys, {.typo_mode = c.typo_mode})), c.edge), c.present);
  }
}

TEST(SylDag, RetainFullPathsKeepsCompleteExactPaths) {
  SylDag xian = build("xian", {.fuzzy = 0x200, .abbreviations = true});
  // Result 1 means that a complete exact path exists and the graph was pruned to such paths. xia
  // and a both end at node 3, from which no exact edge leads on, so they go, as do the fuzzy and
  // abbreviated edges and the open tail.
  EXPECT_EQ(xian.retain_full_paths(nullptr), 1);
  EXPECT_EQ(describe_all(xian),
            (std::vector<std::string>{"xi 0-2 exact 'xi'", "xian 0-4 exact 'xian'", "an 2-4 exact 'an'"}));
  EXPECT_FALSE(xian.open);
  EXPECT_EQ(xian.edges_from(2).size(), 1u);
  EXPECT_EQ(xian.edges_from(0).size(), 2u);

  SylDag xiaz = build("xiaz");
  const auto before = describe_all(xiaz);
  // No exact syllable takes in the last z, so the result is 0 and the graph stays as it was.
  EXPECT_EQ(xiaz.retain_full_paths(nullptr), 0);
  EXPECT_EQ(describe_all(xiaz), before);
  EXPECT_TRUE(xiaz.open);

  ImeQueryToken token;
  token.cancel();
  SylDag again = build("xian");
  EXPECT_EQ(again.retain_full_paths(&token), 2);
}

TEST(SylDag, TailExpansionsAndOpenInput) {
  const SylDag dag = build("xian");
  EXPECT_EQ(tail_expansions(table(), dag, 0), std::vector<std::string>{"xian"});
  EXPECT_EQ(tail_expansions(table(), dag, 2), std::vector<std::string>{"an"});
  EXPECT_TRUE(tail_expansions(table(), dag, 4).empty());
  const auto piece = dag.open_input(table(), 0, "xian");
  EXPECT_EQ(*piece.text, "xian");
  EXPECT_EQ(piece.kind, zh_composition::SpanKind::kOpen);
  EXPECT_EQ(piece.raw_start, 0u);
  EXPECT_EQ(piece.raw_end, 4u);

  // The text of an open piece depends on what was typed: for digits it is the expansion, while for
  // letters it is the typed form, jv for the expansion ju.
  const SylDag t9 = build("58", {.layout = kLayoutT9});
  EXPECT_EQ(*t9.open_input(table(), 0, "ju").text, "ju");
  const SylDag jv = build("jv");
  EXPECT_EQ(*jv.open_input(table(), 0, "ju").text, "jv");
  EXPECT_TRUE(tail_expansions(table(), build("xi'an"), 0).empty()) << "apostrophe inside the tail";
  // EXPECT_DEATH runs the call in a child process, so the test survives the abort. The text passed
  // in must be one of the tail's expansions, and the tail must lie in one layout, which 9a does
  // not.
  EXPECT_DEATH((void)dag.open_input(table(), 0, "zzz"), "no entry found for key");
  EXPECT_DEATH((void)build("9a", {.layout = kLayoutT9}).open_input(table(), 0, "wa"), "admitted open layout");
}

TEST(SylDag, ConsumedRawCountsApostrophes) {
  const std::string raw = "xi'an'";
  const SylDag dag = build(raw);
  // Turns a node into the amount of raw input used up, including an apostrophe that directly
  // follows: the two keys of xi use three characters, and the end node takes in the trailing
  // apostrophe.
  EXPECT_EQ(dag.consumed_raw(0, raw), 0u);
  EXPECT_EQ(dag.consumed_raw(2, raw), 3u);
  EXPECT_EQ(dag.consumed_raw(4, raw), raw.size());
}

TEST(SylDag, RefusesInputsTheLayoutDoesNotTake) {
  struct Case {
    const char* name;
    std::string raw;
    std::uint32_t layout;
  };
  const Case cases[] = {
      {"empty", "", kLayoutFull},
      {"only apostrophes", "'''", kLayoutFull},
      {"upper case on full", "Ni", kLayoutFull},
      {"digit on full", "n1", kLayoutFull},
      {"1 on t9", "14", kLayoutT9},
      {"0 on t9", "40", kLayoutT9},
      {"upper case on t9", "4A", kLayoutT9},
      {"digit on dual", "q2", kLayoutDual},
      {"non-ascii", "n\xC3\xBC", kLayoutFull},
      {"space", "ni hao", kLayoutFull},
      {"layout above 2", "nihao", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal is a successful result without a graph, whereas a cancelled token gives a failed
    // result. Layout 3 is refused here, although keys_of reads an unknown layout as full.
    auto result = build_dag_options_controlled(table(), c.raw, c.layout, 0, true, kTypoAll, nullptr);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value().has_value());
  }
}

TEST(SylDag, KeysBeyondSixteenBitNodesGiveNoGraph) {
  EXPECT_FALSE(build_dag(table(), std::string(65536, 'a'), kLayoutFull, 0));
  const auto largest = build_dag(table(), std::string(65535, 'a'), kLayoutFull, 0);
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->end_node(), 65535u);
  // Virtual nodes count too: every nhiao adds one.
  std::string swaps;
  while (swaps.size() < 60000) swaps += "nhiao";
  // The loop stops at 60000 keys, or 12000 copies of nhiao. One virtual node per copy brings the
  // total to 72000, beyond the 65535 that a 16-bit node can hold, while the same keys without
  // typos still fit.
  const auto crossed = build_dag_options_controlled(table(), swaps, kLayoutFull, 0, false, kTypoAll, nullptr);
  ASSERT_TRUE(crossed.ok());
  EXPECT_FALSE(crossed.value().has_value());
  const auto plain = build_dag_options_controlled(table(), swaps, kLayoutFull, 0, false, kTypoNone, nullptr);
  ASSERT_TRUE(plain.ok() && plain.value());
}

TEST(SylDag, CancelledTokenGivesNothing) {
  ImeQueryToken token;
  token.cancel();
  const auto result =
      build_dag_options_controlled(table(), "nihao", kLayoutFull, 0x7FF, true, kTypoAll, &token);
  EXPECT_FALSE(result.ok());
}

// Every piece spells exactly the raw keys it covers, in its own layout, and the
// graph's indexes are consistent, for random inputs in every layout and mode.
TEST(SylDag, RandomInputsKeepTheGraphConsistent) {
  // The fixed seed makes the generator repeat its sequence on each run. Layout and alphabet share
  // an index, and the dual alphabet holds a few capitals to produce literal segments.
  std::mt19937 rng(20261216);
  const std::string alphabets[] = {"abcdefghijklmnopqrstuvwxyz'", "23456789'aeiou",
                                   "abcdefghijklmnopqrstuvwxyzAEZ'"};
  for (int round = 0; round < 3000; ++round) {
    const auto layout = static_cast<std::uint32_t>(round % 3);
    std::string raw;
    const std::size_t length = 1 + rng() % 12;
    for (std::size_t i = 0; i < length; ++i) raw += alphabets[layout][rng() % alphabets[layout].size()];
    const auto result = build_dag_options_controlled(table(), raw, layout, rng() & 0x7FF, rng() % 2 == 0,
                                                     static_cast<std::uint8_t>(rng() % 3), nullptr);
    ASSERT_TRUE(result.ok());
    if (!result.value()) continue;
    const SylDag& dag = *result.value();
    SCOPED_TRACE(raw + " layout " + std::to_string(layout));
    ASSERT_EQ(dag.node_edges.size(), dag.end_node() + 1);
    std::size_t covered = 0;
    for (std::size_t node = 0; node <= dag.end_node(); ++node) {
      // Walking the nodes must meet as many edges as the list holds, which catches an index that
      // drops edges or lists them more than once.
      for (const SylEdge& edge : dag.edges_from(node)) {
        ASSERT_EQ(edge.from, node);
        ++covered;
      }
    }
    ASSERT_EQ(covered, dag.edges.size());
    for (std::size_t i = 0; i < dag.edges.size(); ++i) {
      const SylEdge& edge = dag.edges[i];
      ASSERT_LT(edge.from, edge.to);
      ASSERT_LE(edge.to, dag.end_node());
      if (i > 0) {
        const SylEdge& prev = dag.edges[i - 1];
        ASSERT_LE(std::tie(prev.from, prev.to, prev.sid), std::tie(edge.from, edge.to, edge.sid));
      }
      ASSERT_LE((edge.swap != 0) + edge.fuzzy + edge.abbreviated + edge.corrected, 1);
      const auto& piece = dag.input_of(edge);
      ASSERT_LT(piece.raw_start, piece.raw_end);
      ASSERT_LE(piece.raw_end, raw.size());
      if (piece.role == zh_composition::CrossRole::kLeft) {
        // Read with any right half of the same swap, the letters at the joint
        // change places and the pair spells the raw keys it covers.
        for (const SylEdge& right : dag.edges_from(edge.to)) {
          const auto& tail = dag.input_of(right);
          ASSERT_EQ(tail.role, zh_composition::CrossRole::kRight);
          ASSERT_EQ(tail.cross, piece.cross);
          ASSERT_EQ(tail.raw_start, piece.raw_end);
          const std::string& head_text = *piece.text;
          // For ni and hao this joins n, h, i and ao into nhiao, the raw keys from the start of
          // the left half to the end of the right one.
          const std::string joined = head_text.substr(0, head_text.size() - 1) + tail.text->front() +
                                     head_text.back() + tail.text->substr(1);
          ASSERT_EQ(keys_of(joined, piece.layout),
                    raw.substr(piece.raw_start, tail.raw_end - piece.raw_start));
        }
      }
      if (piece.role != zh_composition::CrossRole::kNone) continue;
      // Capitals are lowered because literal keys are stored in lower case. Fuzzy and corrected
      // edges pass too, since their text is what was typed and not the syllable's own spelling.
      std::string typed = raw.substr(piece.raw_start, piece.raw_end - piece.raw_start);
      for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ASSERT_EQ(keys_of(*piece.text, piece.layout), typed) << describe(dag, edge);
    }
    if (dag.open) {
      // open->start is a key position but open_input takes a node, so the loop steps over virtual
      // nodes and those before the start. In a graph like that of nhiao, position 4 is reached at
      // node 5.
      std::size_t node = dag.open->start;
      while (dag.is_pending(node) || dag.clean_at(node) < dag.open->start) ++node;
      for (const auto& expansion : dag.open->expansions) {
        const auto piece = dag.open_input(table(), node, expansion);
        std::string typed = raw.substr(piece.raw_start, piece.raw_end - piece.raw_start);
        for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(keys_of(*piece.text, piece.layout), typed);
      }
    }
  }
}

}  // namespace
}  // namespace ime::pinyin
