/*
 * Translates the program's language codes into the codes and names that the translation, OCR,
 * speech and language model calls use. Two constant tables hold the data: one lists the
 * translation languages in display order with their label keys, the other serves the remaining
 * lookups. Only the translation list depends on the edition. Codes are matched exactly, and what
 * an unknown one gives differs by lookup.
 */
#include "TolvCore/Service/lang_codes.h"

#include <array>

#include "TolvCore/Base/l10n.h"

namespace tolv::core {
namespace {

// The label is stored as a key and localised at each call, so the table can be a compile-time
// constant.
struct TranslateRow {
  std::string_view code;
  std::string_view labelKey;
  std::string_view mt;
  bool rtl;
  bool traditionalMongolian;
};

constexpr std::array<TranslateRow, 9> kTranslateRows{{
    {"zh", "lang.name.zh", "zh", false, false},
    {"mvf", "lang.name.mvf", "mw", false, true},
    {"mn_cyrl", "lang.name.mn_cyrl", "mn", false, false},
    {"bo", "lang.name.bo", "zw", false, false},
    {"ug", "lang.name.ug", "ww", true, false},
    {"kk_arab", "ai.lang.kkArab", "hw", true, false},
    {"kk", "ai.lang.kkCyrl", "kk", false, false},
    {"en", "ai.lang.en", "en", false, false},
    {"ru", "ai.lang.ru", "ru", false, false},
}};

struct ServiceRow {
  std::string_view code;
  std::string_view ocr;
  std::string_view asr;
  std::string_view llmName;
};

// OCR and speech codes are kept apart because "kk_arab" needs both: "hw" for OCR, "kk-cn" for
// speech. "latin" has its own row with the values of "en".
constexpr std::array<ServiceRow, 9> kServiceRows{{
    {"mvf", "mw", "mw", "传统蒙古文(老蒙文)"},
    {"mn_cyrl", "mn", "mn", "西里尔蒙古文"},
    {"bo", "zw", "zw", "现代标准藏文"},
    {"ug", "ww", "ww", "维吾尔文(阿拉伯字母)"},
    {"kk_arab", "hw", "kk-cn", "中国哈萨克文(阿拉伯字母)"},
    {"kk", "kk", "kk", "哈萨克斯坦哈萨克文(西里尔字母)"},
    {"zh", "zh", "zh", "中文"},
    {"en", "en", "en", "英文"},
    {"latin", "en", "en", "英文"},
}};

// Null means the code has no row; each caller then picks its own fallback.
const ServiceRow* serviceRow(std::string_view code) {
  for (const auto& row : kServiceRows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace

std::vector<LangCodes::Lang> LangCodes::allTranslateLangs() {
  std::vector<Lang> langs;
  langs.reserve(kTranslateRows.size());
  for (const auto& row : kTranslateRows) {
    langs.push_back({std::string(row.code), L10n::t(row.labelKey), std::string(row.mt), row.rtl,
                     row.traditionalMongolian});
  }
  return langs;
}

std::vector<LangCodes::Lang> LangCodes::translateLangs(TolvEdition edition) {
  std::vector<Lang> langs = allTranslateLangs();
  std::erase_if(langs, [&](const Lang& lang) { return !edition.offers(lang.code); });
  return langs;
}

std::optional<LangCodes::Lang> LangCodes::translateLang(std::string_view code, TolvEdition edition) {
  // The translation table has no "latin" row, so that code is looked up as "en".
  const std::string_view wanted = code == "latin" ? "en" : code;
  for (auto& lang : translateLangs(edition)) {
    if (lang.code == wanted) return std::move(lang);
  }
  return std::nullopt;
}

std::string LangCodes::mtCode(std::string_view code, TolvEdition edition) {
  // A language the edition does not offer falls through to the OCR code. For "ug" both tables say
  // "ww", so the result is the same; "ru" has no service row and is returned unchanged.
  if (auto lang = translateLang(code, edition)) return lang->mt;
  return ocrCode(code);
}

std::string LangCodes::ocrCode(std::string_view code) {
  const ServiceRow* row = serviceRow(code);
  return std::string(row != nullptr ? row->ocr : code);
}

std::string LangCodes::asrCode(std::string_view code) {
  const ServiceRow* row = serviceRow(code);
  return std::string(row != nullptr ? row->asr : code);
}

// Only Tibetan uses the dialect, whose raw value is appended to "zw-"; for other codes it is
// ignored.
std::string LangCodes::asrCode(std::string_view code, TibetanDialect dialect) {
  if (code == "bo") return "zw-" + std::string(rawValue(dialect));
  return asrCode(code);
}

bool LangCodes::isTraditionalMongolianUpstream(std::string_view serviceCode) { return serviceCode == "mw"; }

// Unlike the code lookups, this does not hand an unknown code back: the result is put into prompt
// text, so it falls back to the name for Chinese.
std::string LangCodes::llmLangName(std::string_view code) {
  const ServiceRow* row = serviceRow(code);
  return std::string(row != nullptr ? row->llmName : "中文");
}

}  // namespace tolv::core
