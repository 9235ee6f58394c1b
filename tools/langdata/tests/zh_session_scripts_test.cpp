/*
 * Checks the edit scripts that the session tests replay: drawing one from a seed, writing it as
 * text, reading it back and applying it to a string of keys. A script is a set of options and a
 * list of edits; the options in force travel with the keys, since an edit may change them. The
 * tests hold the text form to be complete, so a printed failure can be pasted back as a row, and
 * hold the replay to the cap and the layout's keys. Malformed text is refused at parsing, and an
 * edit that does not fit the keys only when applied.
 */
#include "zh_session_scripts.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"

namespace tolv::langdata {
namespace {

using tools::apply_edit;
using tools::edit_text;
using tools::generate_zh_script;
using tools::parse_edits;
using tools::ZhEdit;
using tools::ZhScript;
using tools::ZhScriptOptions;

using ime::pinyin::kLayoutDual;
using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;

const std::vector<std::string> kWords = {"我们", "今天", "的"};
const char* const kSeedOne =
    "dual,fuzzy=44c | +l @dual,fuzzy=18a :uomuaobu'qubgjuabdebluabgeobgguabgqubbubgjujubgto < +u +e +d "
    "@dual,fuzzy=308,traditional,characters,context=的 :auzujubagaguaqauzgu '15 +a +b +o +q +u "
    ":cgabtubcgujuojueloquaoeuqabgu < :zabjouguuzu < < '13 < +a =94c";

std::string script_text(const ZhScript& script) {
  std::string text = script.options.text() + " |";
  for (const ZhEdit& edit : script.edits) text += " " + edit_text(edit);
  return text;
}

// Letters a to z and the apostrophe pass in every layout. T9 adds the digits 2 to 9 and dual the
// capitals, so '1' fails even in T9 and 'A' fails in full.
bool in_alphabet(char key, std::uint32_t layout) {
  if (key == '\'' || (key >= 'a' && key <= 'z')) return true;
  if (layout == kLayoutT9) return key >= '2' && key <= '9';
  return layout == kLayoutDual && key >= 'A' && key <= 'Z';
}

// A drawn script reads back from its text as the same script, and every
// composition it makes stays within the cap and the layout's keys.
TEST(ZhSessionScripts, DrawnScriptsRoundTripAndStayInTheirKeys) {
  constexpr std::size_t kCap = 64;
  // Indexed by the layout's own number, so the three layout constants must stay below 3.
  std::size_t layouts_seen[3] = {};
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const ZhScript script = generate_zh_script(seed, kWords, kCap);
    SCOPED_TRACE(script_text(script));
    ++layouts_seen[script.options.layout];
    const auto options = ZhScriptOptions::parse(script.options.text());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->text(), script.options.text());
    std::string edits;
    for (const ZhEdit& edit : script.edits) edits += (edits.empty() ? "" : " ") + edit_text(edit);
    const auto parsed = parse_edits(edits);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(script_text({*options, *parsed}), script_text(script));

    ZhScriptOptions current = script.options;
    std::string keys;
    for (const ZhEdit& edit : script.edits) {
      auto edited = apply_edit(keys, edit, current);
      ASSERT_TRUE(edited) << edit_text(edit) << " on " << keys;
      keys = std::move(*edited);
      ASSERT_LE(keys.size(), kCap);
      // An @ edit may change the other options, but not the layout: keys already typed might not
      // belong to another one.
      ASSERT_EQ(current.layout, script.options.layout);
      for (const char key : keys) {
        ASSERT_TRUE(in_alphabet(key, current.layout)) << keys;
      }
      if (current.layout != kLayoutT9) {
        EXPECT_EQ(current.syllable_top_k, 0u);
      }
    }
  }
  // An even draw would give each layout about 100 of the 300 scripts; the floor catches a
  // generator that neglects one.
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9, kLayoutDual})
    EXPECT_GT(layouts_seen[layout], 30u);
}

// The draws depend on the seed alone, never on the standard library's
// distributions: seed 1 gives this script everywhere.
TEST(ZhSessionScripts, ASeedGivesTheSameScriptEverywhere) {
  EXPECT_EQ(script_text(generate_zh_script(1, kWords, 1024)), kSeedOne);
}

TEST(ZhSessionScripts, MalformedTextsAreRefused) {
  for (const char* options :
       {"", "qwerty", "full,", "full,fuzzy=", "full,fuzzy=xyz", "full,top=six", "t9,context=", "full,bold"}) {
    EXPECT_FALSE(ZhScriptOptions::parse(options)) << options;
  }
  for (const char* edits :
       {"+", "+ab", "<<", "=x", "=3", "'", "'x", ":", "!!", "@", "@qwerty", "+a  +b", "?"}) {
    EXPECT_FALSE(parse_edits(edits)) << edits;
  }
  ZhScriptOptions options;
  // These edits parse but do not fit the two keys "ab": there is no key at 2 to replace, 3 lies
  // past the end, and the layout may not change. A separator at 2, the length itself, is still
  // allowed and is appended.
  EXPECT_FALSE(apply_edit("ab", parse_edits("=2x")->front(), options));
  EXPECT_FALSE(apply_edit("ab", parse_edits("'3")->front(), options));
  EXPECT_FALSE(apply_edit("ab", parse_edits("@t9")->front(), options));
  EXPECT_EQ(apply_edit("ab", parse_edits("'2")->front(), options), "ab'");
}

}  // namespace
}  // namespace tolv::langdata
