/*
 * Checks the pinyin syllable table against literal expectations and against a second table read
 * back from its serialized block. One lazily built table is shared by the fixture's tests, and
 * small helpers turn spellings into ids and id lists into spellings, so expectations can be
 * written as pinyin. Lookups are asked by spelling, or by a key string together with a layout. The
 * last tests compare built and reloaded tables over a wide set of probe keys, then damage single
 * parts of a block and expect it to be refused.
 */
#include "chinese/pinyin/syllable_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "chinese/pinyin/syllable_list.h"

namespace ime::pinyin {
namespace {

// The table is a function-local static, so it is built once, on first use, and then shared. That
// is sound because it is const: no test can change what a later one sees.
class SyllableTableTest : public ::testing::Test {
 protected:
  static const SyllableTable& table() {
    static const SyllableTable instance;
    return instance;
  }
  // An unknown spelling records a failure but lets the test go on with id 0, which is the valid id
  // of "a". After such a failure, later mismatches in the same test may only be its consequence.
  static Sid sid(std::string_view spelling) {
    const auto id = table().sid_of(spelling);
    EXPECT_TRUE(id) << spelling;
    return id.value_or(0);
  }
  static std::vector<Sid> sids(std::initializer_list<std::string_view> spellings) {
    std::vector<Sid> out;
    for (auto s : spellings) out.push_back(sid(s));
    return out;
  }
  // Order and duplicates are kept, so comparing the result with a literal list also checks the
  // order in which the table returns ids.
  static std::vector<std::string> names(SidList sids) {
    std::vector<std::string> out;
    for (Sid s : sids) out.emplace_back(table().syllable(s));
    return out;
  }
  // The spelling goes through sid(), so a misspelled name fails the test instead of letting an
  // expectation of absence pass unnoticed.
  static bool contains(SidList sids, std::string_view spelling) {
    return std::find(sids.begin(), sids.end(), sid(spelling)) != sids.end();
  }
};

// An id is the position in kSyllables, so 414 entries give ids 0 to 413. The order is not
// alphabetical, and other tests depend on it, since the table returns its matches in id order.
TEST_F(SyllableTableTest, HoldsTheFixedInventory) {
  EXPECT_EQ(table().syllables().size(), 414u);
  EXPECT_EQ(table().syllable(0), "a");
  EXPECT_EQ(table().syllable(413), "wu");
  EXPECT_EQ(table().max_syllable_len(), 6u);
  EXPECT_FALSE(table().sid_of("juang"));
  // The round trip also rules out duplicate spellings: two equal entries could not both map back
  // to their own position.
  for (std::size_t i = 0; i < kSyllables.size(); ++i) EXPECT_EQ(table().sid_of(kSyllables[i]), Sid(i));
}

// There are 18 variants: lue and nue, then v, van, ve and vn after each of j, q, x and y. The
// sequence is compared too, not just the set.
TEST_F(SyllableTableTest, ListsVariantsUmlautPairsFirst) {
  std::vector<std::string> spellings;
  for (const auto& variant : table().variants())
    spellings.push_back(variant.spelling + ">" + std::string(variant.canonical));
  const std::vector<std::string> expected = {"lue>lve",   "nue>nve",   "jv>ju",     "jvan>juan", "jve>jue",
                                             "jvn>jun",   "qv>qu",     "qvan>quan", "qve>que",   "qvn>qun",
                                             "xv>xu",     "xvan>xuan", "xve>xue",   "xvn>xun",   "yv>yu",
                                             "yvan>yuan", "yve>yue",   "yvn>yun"};
  EXPECT_EQ(spellings, expected);
}

TEST_F(SyllableTableTest, FullKeyIndexCoversCanonicalAndVariantForms) {
  struct Case {
    const char* name;
    std::string keys;
    std::uint32_t layout;
    std::vector<std::string> expected;
  };
  // On the keypad, 58 also encodes the variant jv, but its canonical ju is already listed, so no
  // second entry appears. In the dual layout zhuang is typed zguabg because h shares the key g and
  // n shares the key b. Lookup is by whole form: zhuan does not bring in zhuang, and zh alone
  // finds nothing.
  const Case cases[] = {
      {"umlaut variant", "lue", kLayoutFull, {"lve"}},
      {"v variant", "jv", kLayoutFull, {"ju"}},
      {"canonical", "ju", kLayoutFull, {"ju"}},
      {"t9 in sid order, variant adds nothing", "58", kLayoutT9, {"lu", "lv", "ku", "ju"}},
      {"t9 94", "94", kLayoutT9, {"xi", "zi", "yi"}},
      {"dual zhuang", "zguabg", kLayoutDual, {"zhuang"}},
      {"prefix only", "zhuan", kLayoutFull, {"zhuan"}},
      {"no syllable", "zh", kLayoutFull, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names(table().ids_by_keys(c.keys, c.layout)), c.expected);
  }
}

TEST_F(SyllableTableTest, FullKeyIndexHas432Forms) {
  // Each form that gets an answer counts once. With 414 syllables and 18 variants, the sum reaches
  // 432 only when none of them comes back empty.
  std::size_t forms = 0;
  for (const auto syllable : table().syllables())
    forms += table().ids_by_keys(syllable, kLayoutFull).empty() ? 0 : 1;
  for (const auto& variant : table().variants())
    forms += table().ids_by_keys(variant.spelling, kLayoutFull).empty() ? 0 : 1;
  EXPECT_EQ(forms, 432u);
}

TEST_F(SyllableTableTest, PrefixIndexesExpandUnfinishedKeys) {
  // A key string is a prefix here only if some spelling goes on after it. Being a syllable itself
  // does not matter, and ian fails because it occurs only inside spellings, not at their start.
  EXPECT_TRUE(table().is_key_prefix("xia", kLayoutFull));
  EXPECT_TRUE(table().is_key_prefix("n", kLayoutFull));
  EXPECT_FALSE(table().is_key_prefix("ian", kLayoutFull));
  EXPECT_FALSE(table().is_key_prefix("zhuang", kLayoutFull))
      << "a whole longest spelling is no proper prefix";
  // Expansions are given in canonical letters: jv starts the variant jvan, whose canonical form is
  // juan, so the expansion is ju.
  const auto jv = table().prefix_expansions("jv", kLayoutFull);
  EXPECT_EQ(std::vector<std::string>(jv.begin(), jv.end()), std::vector<std::string>{"ju"});
  // lu also starts the variant lue of lve, yet it expands to itself and not to lv.
  const auto lu = table().prefix_expansions("lu", kLayoutFull);
  EXPECT_EQ(std::vector<std::string>(lu.begin(), lu.end()), std::vector<std::string>{"lu"});
  // This is the way back from an expansion to what was typed. On the full keyboard the keys
  // decide, giving jv; on the keypad 58 fits both ju and jv, and the canonical one is returned. An
  // expansion the keys do not have, such as zz, yields nullopt.
  EXPECT_EQ(table().prefix_spelling("jv", "ju", kLayoutFull), "jv");
  EXPECT_EQ(table().prefix_spelling("58", "ju", kLayoutT9), "ju");
  EXPECT_EQ(table().prefix_spelling("58", "zz", kLayoutT9), std::nullopt);
  const auto t9 = table().prefix_expansions("94", kLayoutT9);
  ASSERT_FALSE(t9.empty());
  EXPECT_TRUE(std::is_sorted(t9.begin(), t9.end()));
  // Key 9 carries w, x, y and z and key 4 carries g, h and i, so 94 is both the unfinished initial
  // zh and the start of longer spellings in xi.
  EXPECT_NE(std::find(t9.begin(), t9.end(), "zh"), t9.end());
  EXPECT_NE(std::find(t9.begin(), t9.end(), "xi"), t9.end());
}

TEST_F(SyllableTableTest, FuzzyAlternativesFollowThePairRules) {
  struct Case {
    const char* name;
    std::string syllable;
    std::vector<std::pair<std::string, std::uint32_t>> expected;
  };
  // Each pair has one bit, and an alternative that changes both initial and final carries both:
  // zhang to zan is 0x1 | 0x40 = 0x41, liang to nian is 0x8 | 0x200 = 0x208. Order is initial
  // changes, then the final, then both. The longest ending decides the final's pair, so liang uses
  // the iang bit 0x200 and not 0x40. Results missing from the syllable list are dropped, which
  // leaves fiao and juan with none.
  const Case cases[] = {
      {"initial, final, both", "zhang", {{"zang", 0x1}, {"zhan", 0x40}, {"zan", 0x41}}},
      {"l pairs with n then r, rei dropped", "lei", {{"nei", 0x8}}},
      {"no hiao", "fiao", {}},
      {"no juang", "juan", {}},
      {"iang before ang", "liang", {{"niang", 0x8}, {"lian", 0x200}, {"nian", 0x208}}},
      {"two-letter final", "an", {{"ang", 0x40}}},
      {"h pairs with f, no fuang or fuan", "huang", {{"huan", 0x400}}},
      {"s gets sh", "sen", {{"shen", 0x4}, {"seng", 0x80}, {"sheng", 0x84}}},
      {"ing to in", "ying", {{"yin", 0x100}}},
      {"r pairs with l", "ran", {{"lan", 0x20}, {"rang", 0x40}, {"lang", 0x60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::uint32_t>> got;
    for (const auto& alt : table().fuzzy(sid(c.syllable)))
      got.emplace_back(table().syllable(alt.sid), alt.pair_bits);
    EXPECT_EQ(got, c.expected);
  }
  // An alternative comes only when the mask enables every pair it joins.
  const auto masked = [](std::uint32_t mask) {
    std::vector<std::string> names;
    for (const auto& alt : table().fuzzy_of(sid("zhang"), mask)) names.emplace_back(table().syllable(alt.sid));
    return names;
  };
  EXPECT_EQ(masked(0x1), (std::vector<std::string>{"zang"})) << "zan needs an/ang too";
  EXPECT_EQ(masked(0x40), (std::vector<std::string>{"zhan"}));
  EXPECT_EQ(masked(0x41), (std::vector<std::string>{"zang", "zhan", "zan"}));
  EXPECT_TRUE(masked(0xFFFFF800).empty()) << "bits 11 to 31 select nothing";
}

TEST_F(SyllableTableTest, InitialsFileTwoLetterSyllablesAndZhUnderBoth) {
  // Only syllables longer than the initial are filed under it, so "a" does not list the syllable
  // a.
  EXPECT_EQ(names(table().ids_by_initial("a")), (std::vector<std::string>{"ai", "an", "ang", "ao"}));
  EXPECT_TRUE(contains(table().ids_by_initial("z"), "zhuang"));
  EXPECT_TRUE(contains(table().ids_by_initial("zh"), "zhuang"));
  EXPECT_FALSE(contains(table().ids_by_initial("zh"), "zuo"));
  EXPECT_EQ(names(table().ids_by_initial("o")), std::vector<std::string>{"ou"});
  // Of the initials, only zh encodes to 94, so the keypad list must be as long as the list for zh.
  const auto t9 = table().ids_by_initial_keys("94", kLayoutT9);
  EXPECT_TRUE(std::is_sorted(t9.begin(), t9.end()));
  EXPECT_EQ(t9.size(), table().ids_by_initial("zh").size());
  // Layout 3 does not exist; the lookup answers with an empty list instead of failing.
  EXPECT_TRUE(table().ids_by_initial_keys("94", 3).empty());
  const auto nine = table().ids_by_initial_keys("9", kLayoutT9);
  // Searching for a neighbour pair with left >= right and finding none proves the ids strictly
  // ascending, hence sorted and without duplicates. That matters because this list merges the
  // initials w, x, y and z.
  EXPECT_TRUE(std::adjacent_find(nine.begin(), nine.end(), std::greater_equal<>()) == nine.end());
  EXPECT_TRUE(contains(nine, "wa") && contains(nine, "xi") && contains(nine, "yu") &&
              contains(nine, "zhuang"));
}

TEST_F(SyllableTableTest, TypoIndexCorrectsLetterTyposAndFullFinals) {
  // The second member of a TypoId is its class. Swapped or doubled letters are class 0, as in hoa
  // and haao for hao; finals written out in full and mg for ng are class 1, as in liou for liu,
  // luen for lun, guei for gui and zhuamg for zhuang. The checks search for the wanted id, so
  // other corrections of the same keys may stand beside it.
  const auto liou = table().typo_ids("liou", kLayoutFull);
  EXPECT_NE(std::find(liou.begin(), liou.end(), TypoId{sid("liu"), 1}), liou.end());
  EXPECT_EQ(table().typo_spelling("liou", {sid("liu"), 1}, kLayoutFull), "liou");
  const auto hoa = table().typo_ids("hoa", kLayoutFull);
  EXPECT_NE(std::find(hoa.begin(), hoa.end(), TypoId{sid("hao"), 0}), hoa.end());
  const auto doubled = table().typo_ids("haao", kLayoutFull);
  EXPECT_NE(std::find(doubled.begin(), doubled.end(), TypoId{sid("hao"), 0}), doubled.end());
  const auto mg = table().typo_ids("zhuamg", kLayoutFull);
  EXPECT_NE(std::find(mg.begin(), mg.end(), TypoId{sid("zhuang"), 1}), mg.end());
  const auto uen = table().typo_ids("luen", kLayoutFull);
  EXPECT_NE(std::find(uen.begin(), uen.end(), TypoId{sid("lun"), 1}), uen.end());
  const auto uei = table().typo_ids("guei", kLayoutFull);
  EXPECT_NE(std::find(uei.begin(), uei.end(), TypoId{sid("gui"), 1}), uei.end());
  EXPECT_TRUE(std::is_sorted(liou.begin(), liou.end()));
  // On the keypad the keys are digits, yet the spelling comes back in letters, with the typo still
  // in it.
  EXPECT_EQ(table().typo_spelling(keys_of("hoa", kLayoutT9), {sid("hao"), 0}, kLayoutT9), "hoa");
  // The class is part of the identity: hoa reaches hao as class 0, so asking for class 1 finds
  // nothing.
  EXPECT_EQ(table().typo_spelling("hoa", {sid("hao"), 1}, kLayoutFull), std::nullopt);
}

TEST_F(SyllableTableTest, LegalSwapsAreSyllablesThatSwapAnother) {
  // lai and lia differ by one swap of neighbouring letters and are both syllables, so typed lai is
  // valid and may still mean lia. A swap whose typed form is no syllable, such as hoa, belongs to
  // the typo index instead.
  EXPECT_TRUE(contains(table().legal_swaps("lai", kLayoutFull), "lia"));
  EXPECT_EQ(table().swap_spelling("lai", sid("lia"), kLayoutFull), "lai");
  EXPECT_TRUE(table().legal_swaps("hoa", kLayoutFull).empty()) << "hoa is no syllable";
  // Every T9 legal swap changes the keys: two letters of one key swap invisibly.
  for (const auto syllable : table().syllables()) {
    // For example, lai is 524 and lia is 542, so the swap is visible in the digits. Had both
    // letters shared a key, the digits would be equal and the plain key lookup would already find
    // the other syllable.
    const std::string keys = keys_of(syllable, kLayoutT9);
    for (Sid s : table().legal_swaps(keys, kLayoutT9)) {
      const auto shown = table().swap_spelling(keys, s, kLayoutT9);
      ASSERT_TRUE(shown);
      EXPECT_NE(keys_of(table().syllable(s), kLayoutT9), keys) << syllable;
    }
  }
}

TEST_F(SyllableTableTest, SourceFormPicksTheFormTypedWithTheKeys) {
  // The last argument tells whether the keys stand for the whole syllable (0) or only for its
  // initial (1). With 1, zhang may come from zh or from z, and the keys decide which one is
  // returned.
  EXPECT_EQ(table().source_form(sid("ju"), "jv", kLayoutFull, 0), "jv");
  EXPECT_EQ(table().source_form(sid("ju"), "ju", kLayoutFull, 0), "ju");
  EXPECT_EQ(table().source_form(sid("ju"), "58", kLayoutT9, 0), "ju") << "canonical form comes first";
  EXPECT_EQ(table().source_form(sid("lve"), "lue", kLayoutFull, 0), "lue");
  EXPECT_EQ(table().source_form(sid("zhang"), "zh", kLayoutFull, 1), "zh");
  EXPECT_EQ(table().source_form(sid("zhang"), "94", kLayoutT9, 1), "zh");
  EXPECT_EQ(table().source_form(sid("zhang"), "z", kLayoutFull, 1), "z");
}

TEST_F(SyllableTableTest, SourceFormOfAFormNeverProducedIsFatal) {
  // Asking for a form the keys cannot have produced breaks the caller's contract, so the process
  // ends with a message instead of returning an empty value. The statement runs in a child
  // process, which keeps the remaining tests alive.
  EXPECT_DEATH((void)table().source_form(sid("zhang"), "q", kLayoutFull, 1), "no source form");
}

TEST_F(SyllableTableTest, LexicalMappingIdentityIsStableAndCoversTheFullIndex) {
  // Files record the digest, so it is pinned; the value was computed by an
  // independent script over the same byte layout.
  const SyllableTable other;
  // A second, separately constructed table must give the same digest, so nothing tied to one
  // instance, such as an address, may enter it.
  EXPECT_EQ(table().lexical_mapping_identity(), other.lexical_mapping_identity());
  EXPECT_EQ(to_hex(table().lexical_mapping_identity()),
            "dbd0e764f2b5a14cd8d6f3708bc4fb1ec60e2c8a2d545a2de3e4fcfc5209f1ca");
}

// Every key a table answers on a layout: spellings, their prefixes, typos
// and swaps of the full-keyboard forms, and the initials.
std::vector<std::string> probe_keys(const SyllableTable& table, std::uint32_t layout) {
  std::vector<std::string> spellings(table.syllables().begin(), table.syllables().end());
  for (const Variant& variant : table.variants()) spellings.push_back(variant.spelling);
  std::vector<std::string> keys;
  for (const std::string& spelling : spellings) {
    // The edits are made on letters and encoded afterwards, so one set of mistakes serves each
    // layout. Keys may repeat, which only asks the same question again.
    for (std::size_t n = 1; n <= spelling.size(); ++n) keys.push_back(keys_of(spelling.substr(0, n), layout));
    // For hao, i = 0 gives aho and hhao, and i = 1 gives hoa and haao. The bound i + 1 < size
    // keeps the swap inside the string.
    for (std::size_t i = 0; i + 1 < spelling.size(); ++i) {
      std::string swapped = spelling;
      std::swap(swapped[i], swapped[i + 1]);
      keys.push_back(keys_of(swapped, layout));
      std::string doubled = spelling;
      doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), spelling[i]);
      keys.push_back(keys_of(doubled, layout));
    }
    // The endings aim at the class 1 typos: lia plus mg is liamg, which is liang typed with m for
    // n.
    for (const char* ending : {"mg", "iou", "uei", "uen"}) keys.push_back(keys_of(spelling + ending, layout));
  }
  for (const char* initial : {"zh", "ch", "sh"}) keys.push_back(keys_of(initial, layout));
  return keys;
}

// What the table answers for one key on one layout, as text.
std::string answers(const SyllableTable& table, std::string_view keys, std::uint32_t layout) {
  std::string out;
  // The closing semicolon is written for an empty list too, so an id moving from one list to the
  // next changes the text.
  const auto sids = [&](SidList list) {
    for (const Sid sid : list) out += std::to_string(sid) + ',';
    out += ';';
  };
  sids(table.ids_by_keys(keys, layout));
  sids(table.ids_by_initial_keys(keys, layout));
  sids(table.ids_by_initial(keys));
  sids(table.legal_swaps(keys, layout));
  out += table.is_key_prefix(keys, layout) ? "prefix;" : ";";
  for (const std::string_view expansion : table.prefix_expansions(keys, layout)) {
    // A dash marks a missing spelling, which keeps nullopt distinct from an empty one.
    out += std::string(expansion) + '=' + std::string(table.prefix_spelling(keys, expansion, layout).value_or("-")) + ',';
  }
  out += ';';
  for (const TypoId id : table.typo_ids(keys, layout)) {
    out += std::to_string(id.sid) + '/' + std::to_string(id.typo_class) + '=' +
           std::string(table.typo_spelling(keys, id, layout).value_or("-")) + ',';
  }
  for (const Sid sid : table.legal_swaps(keys, layout))
    out += std::string(table.swap_spelling(keys, sid, layout).value_or("-")) + ',';
  return out;
}

TEST_F(SyllableTableTest, ATableReadFromItsBlockAnswersEveryKeyAlike) {
  // The bytes are copied so that the table is read from memory other than the built table's own
  // block. The copy is handed over both as bytes and as the shared pointer that owns them.
  const auto copy = std::make_shared<const std::vector<std::uint8_t>>(table().block().begin(), table().block().end());
  const auto read = SyllableTable::from_block(*copy, copy);
  ASSERT_TRUE(read);
  EXPECT_TRUE(std::equal(read->block().begin(), read->block().end(), table().block().begin(), table().block().end()));
  EXPECT_EQ(read->lexical_mapping_identity(), table().lexical_mapping_identity());
  EXPECT_EQ(read->input_events().support_identity(), table().input_events().support_identity());
  for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
    for (const std::string& keys : probe_keys(table(), layout)) {
      SCOPED_TRACE(keys);
      // ASSERT ends the test at the first differing key, since one wrong part could otherwise
      // report thousands of mismatches.
      ASSERT_EQ(answers(*read, keys, layout), answers(table(), keys, layout));
    }
  }
  for (std::size_t sid = 0; sid < kSyllables.size(); ++sid) {
    const auto alternatives = [](FuzzyList list) { return std::vector<FuzzyAlternative>(list.begin(), list.end()); };
    EXPECT_EQ(alternatives(read->fuzzy(Sid(sid))), alternatives(table().fuzzy(Sid(sid))));
    EXPECT_EQ(read->sid_of(kSyllables[sid]), Sid(sid));
  }
}

TEST_F(SyllableTableTest, ABlockOfAnotherListOrWithRecordsNamingNoSyllableIsRefused) {
  const std::vector<std::uint8_t> good(table().block().begin(), table().block().end());
  const auto outer = KeyedBlock::view(good);
  ASSERT_TRUE(outer);
  // Where a part's value starts in the block: the value bytes follow the keys.
  const auto part_at = [&](std::string_view name) {
    // The view points into good, so subtracting its start gives an offset that also holds in each
    // damaged copy of the same layout.
    const auto value = outer->get(name);
    return static_cast<std::size_t>(value.data() - good.data());
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](auto& b) { b.resize(b.size() - 1); }},
      {"another syllable list", [&](auto& b) { b[part_at("syllables") + 1] = 'o'; }},
      // An index part's first value starts after its 16-byte header and
      // its two start tables.
      {"a syllable id beyond the list",
       [&](auto& b) {
         // Index parts are keyed blocks inside the outer block. Their views still point into good,
         // so the subtraction gives the offset in the whole block. Setting both bytes to 0xff
         // makes the id 65535, far beyond the last valid id 413.
         const auto inner = KeyedBlock::view(outer->get("ids_by_keys/0"));
         const auto at = static_cast<std::size_t>(inner->value(0).data() - good.data());
         b[at] = 0xff;
         b[at + 1] = 0xff;
       }},
      {"a typo class beyond 1",
       [&](auto& b) {
         const auto inner = KeyedBlock::view(outer->get("typo_ids/1"));
         // The class byte follows the two-byte syllable id, hence the + 2. Classes are 0 and 1, so
         // 2 is the first value out of range.
         b[static_cast<std::size_t>(inner->value(0).data() - good.data()) + 2] = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so a refusal can be credited to that one damage alone.
    auto damaged = std::make_shared<std::vector<std::uint8_t>>(good);
    c.damage(*damaged);
    EXPECT_FALSE(SyllableTable::from_block(*damaged, damaged));
  }
}

}  // namespace
}  // namespace ime::pinyin
