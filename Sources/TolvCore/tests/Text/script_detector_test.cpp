/*
 * Checks which language code the detector gives for a text, using tables of samples. Letters are
 * counted by script and the largest count decides, while Latin letters, digits and emoji lead to
 * no answer. Arabic and Han need a second step after winning: Arabic letters need a marker letter
 * that settles the language, and Han needs a real ideograph, not just full-width punctuation.
 * Without that the answer is nullopt, even if a smaller script is present.
 */
#include "TolvCore/Text/script_detector.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

// The mixed rows fix the majority rule: eleven Mongolian letters beat two ideographs and give mvf,
// while eleven ideographs beat three Mongolian letters and give zh.
TEST(ScriptDetector, NamesTheLanguageOfTheDominantScript) {
  struct Case {
    const char* name;
    std::string text;
    // Empty when no language can be named, which differs from an empty code.
    std::optional<std::string_view> expected;
  };
  const Case cases[] = {
      {"empty", "", std::nullopt},
      {"digits and punctuation", "12, 34. (56)!", std::nullopt},
      {"English", "The quick brown fox", std::nullopt},
      {"accented Latin", "Ça déjà vu, Ærø", std::nullopt},
      {"emoji", "😀👍🏽", std::nullopt},
      {"Russian", "Привет, как дела?", "mn_cyrl"},
      {"Cyrillic Mongolian among Latin", "Сайн уу, friend", "mn_cyrl"},
      {"Tibetan", "བོད་ཡིག་", "bo"},
      {"Mongolian", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", "mvf"},
      {"Mongolian Supplement", "\U00011660\U00011661", "mvf"},
      {"Mongolian with a few Chinese words", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ 中文", "mvf"},
      {"Chinese with a Mongolian word", "我们今天学习传统蒙古文ᠮᠣᠩ", "zh"},
      {"Chinese", "你好，世界。", "zh"},
      {"ideograph of extension A", "\u3400", "zh"},
      {"ideograph of extension B", "\U00020000", "zh"},
      {"full-width punctuation only", "，。！？、", std::nullopt},
      {"full-width letters and ideographic space", "ＡＢＣ\u3000", std::nullopt},
      {"Uyghur letter E", "\u0628\u06D0\u0644\u06D0\u0643", "ug"},
      {"Uyghur yeh with hamza", "ئۇيغۇرچە", "ug"},
      {"Kazakh high hamza", "\u0674\u0633\u0627\u0644\u06D5\u0645", "kk_arab"},
      {"Kazakh ain", "\u0639\u0644\u0645", "kk_arab"},
      {"both markers", "\u06D0\u0674\u0628", std::nullopt},
      {"no marker", "سلام دوستان", std::nullopt},
      {"Arabic presentation forms without markers", "\uFEFB\uFB50", std::nullopt},
      {"ill-formed bytes are not counted", "\xff\xfe\xc0", std::nullopt},
      {"ill-formed bytes around Tibetan", "\xff\u0F40\xfe", "bo"},
      // A tie goes to the script tested first.
      {"tie of Mongolian and Chinese", "\u1820\u4E00", "mvf"},
      {"tie of Cyrillic and Tibetan", "\u0430\u0F40", "mn_cyrl"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since EXPECT_EQ goes on with the rows after it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptDetector::detect(c.text), c.expected);
  }
}

// The second sample counts four full-width commas against one Mongolian letter, so falling back to
// the runner-up would wrongly give mvf.
TEST(ScriptDetector, ArabicWithoutADecisionLosesNothingToOtherScripts) {
  // Arabic wins the count, so the Cyrillic minority does not answer instead.
  EXPECT_EQ(ScriptDetector::detect("سلام да"), std::nullopt);
  // A bare-Han majority of punctuation still wins the count and answers none.
  EXPECT_EQ(ScriptDetector::detect("，，，，\u1820"), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
