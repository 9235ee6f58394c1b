/*
 * Checks the tables that turn one language code of the app into the codes used for translation,
 * OCR, speech and language model prompts. translateLangs() narrows the list by edition. mtCode()
 * looks in that list first and then falls back to the OCR code, and a code that neither knows,
 * such as "fr", comes back unchanged.
 */
#include "TolvCore/Service/lang_codes.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

std::vector<std::string> codesOf(const std::vector<LangCodes::Lang>& langs) {
  std::vector<std::string> codes;
  for (const auto& lang : langs) codes.push_back(lang.code);
  return codes;
}

TEST(LangCodes, TranslationListFollowsTheEdition) {
  const auto all = LangCodes::allTranslateLangs();
  EXPECT_EQ(codesOf(all), (std::vector<std::string>{"zh", "mvf", "mn_cyrl", "bo", "ug", "kk_arab", "kk", "en", "ru"}));
  EXPECT_EQ(all[1].label, "传统蒙古文");
  // The checks go by position, so the order matters: 1 is mvf, 4 is ug and 5 is kk_arab.
  EXPECT_TRUE(all[1].traditionalMongolian);
  EXPECT_TRUE(all[4].rtl && all[5].rtl);
  EXPECT_EQ(all[5].label, "哈萨克文(阿拉伯)");
  EXPECT_EQ(codesOf(LangCodes::translateLangs(TolvEdition::full)), codesOf(all));
  EXPECT_EQ(codesOf(LangCodes::translateLangs(TolvEdition::mongolian)),
            (std::vector<std::string>{"zh", "mvf", "mn_cyrl", "en", "ru"}));
}

TEST(LangCodes, LookupsFallBackThroughTheOcrTable) {
  // "latin" is accepted as another name for the "en" entry.
  EXPECT_EQ(LangCodes::translateLang("latin", TolvEdition::full)->code, "en");
  EXPECT_EQ(LangCodes::translateLang("fr", TolvEdition::full), std::nullopt);
  EXPECT_EQ(LangCodes::mtCode("fr", TolvEdition::full), "fr");
  EXPECT_EQ(LangCodes::mtCode("mvf", TolvEdition::full), "mw");
  EXPECT_EQ(LangCodes::mtCode("bo", TolvEdition::mongolian), "zw") << "not offered: the OCR code";
  EXPECT_EQ(LangCodes::mtCode("kk_arab", TolvEdition::mongolian), "hw");
}

TEST(LangCodes, ServiceCodesPerLanguage) {
  struct Case {
    const char* code;
    const char* ocr;
    const char* asr;
    const char* llm;
  };
  // Without a model name of its own a language gets the Chinese one, as "ru" and the empty code
  // do, whereas OCR and speech hand the code back.
  const Case cases[] = {
      {"mvf", "mw", "mw", "传统蒙古文(老蒙文)"},
      {"kk_arab", "hw", "kk-cn", "中国哈萨克文(阿拉伯字母)"},
      {"latin", "en", "en", "英文"},
      {"ru", "ru", "ru", "中文"},
      {"", "", "", "中文"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LangCodes::ocrCode(c.code), c.ocr);
    EXPECT_EQ(LangCodes::asrCode(c.code), c.asr);
    EXPECT_EQ(LangCodes::llmLangName(c.code), c.llm);
  }
  EXPECT_EQ(LangCodes::asrCode("bo", TibetanDialect::amdo), "zw-ad");
  EXPECT_EQ(LangCodes::asrCode("bo", TibetanDialect::weizang), "zw-wz");
  EXPECT_EQ(LangCodes::asrCode("bo", TibetanDialect::kham), "zw-kb");
  // The dialect matters for "bo" and leaves this language's code alone.
  EXPECT_EQ(LangCodes::asrCode("kk_arab", TibetanDialect::kham), "kk-cn");
  EXPECT_TRUE(LangCodes::isTraditionalMongolianUpstream("mw"));
  EXPECT_FALSE(LangCodes::isTraditionalMongolianUpstream("MW"));
  EXPECT_EQ(LangCodes::mtAuto, "auto");
}

}  // namespace
}  // namespace tolv::core
