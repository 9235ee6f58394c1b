#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

// The one map from input-language codes to the codes of the translation, OCR
// and speech services and to the language names used inside prompts. Codes
// outside the tables pass through unchanged.
struct LangCodes {
  struct Lang {
    std::string code;   // input-language codes, plus "en" and "ru"
    std::string label;  // localised when the list is built
    std::string mt;     // the translation service's code
    bool rtl = false;
    bool traditionalMongolian = false;
    bool operator==(const Lang&) const = default;
  };

  // Asks the translation service to detect the source language.
  static constexpr std::string_view mtAuto = "auto";

  // The nine translation languages, labels localised now.
  static std::vector<Lang> allTranslateLangs();
  // Those the edition offers, in the same order.
  static std::vector<Lang> translateLangs(TolvEdition edition = TolvEdition::current());
  // "latin" is looked up as "en".
  static std::optional<Lang> translateLang(std::string_view code, TolvEdition edition = TolvEdition::current());
  // The translation code, else (not offered or unknown) the OCR code.
  static std::string mtCode(std::string_view code, TolvEdition edition = TolvEdition::current());
  static std::string ocrCode(std::string_view code);
  static std::string asrCode(std::string_view code);
  // Tibetan speech is recognised per dialect ("zw-wz", "zw-ad", "zw-kb").
  static std::string asrCode(std::string_view code, TibetanDialect dialect);
  static bool isTraditionalMongolianUpstream(std::string_view serviceCode);
  // The Chinese name of the language for prompts; "中文" for unknown codes.
  static std::string llmLangName(std::string_view code);
};

}  // namespace tolv::core
