/*
 * Picks fonts by two routes: preferredFont follows the script detected in the text, uiFont the
 * interface language. Both take script fonts from the shared FontProvider and otherwise use its
 * system font in an explicit weight. The two range tests decode the UTF-8 themselves and do not
 * consult the detector.
 */
#include "TolvType/Kit/ZaRI/script_fonts.h"

#include <optional>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/utf8.h"
#include "TolvCore/Text/script_detector.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app::ZaRI {
namespace {

using core::Language;

QFont systemFont(qreal size, QFont::Weight weight) {
  QFont font = FontProvider::systemFont(size);
  font.setWeight(weight);
  return font;
}

// Stops at the first scalar in range; ill-formed bytes never match.
template <class InRange>
bool containsScalar(std::string_view text, InRange inRange) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto step = core::decodeUtf8(text, offset);
    if (step.scalar && inRange(*step.scalar)) return true;
    // The loop ends only if byteLength is at least 1, for ill-formed bytes too.
    offset += step.byteLength;
  }
  return false;
}

// A code outside these four gives none, which sends preferredFont to the system font.
std::optional<Language> scriptFontLanguage(std::string_view code) {
  if (code == "mvf") return Language::mvf;
  if (code == "bo") return Language::bo;
  if (code == "ug") return Language::ug;
  if (code == "kk_arab") return Language::kkArab;
  return std::nullopt;
}

}  // namespace

QFont preferredFont(std::string_view text, qreal size) {
  if (const auto code = core::ScriptDetector::detect(text)) {
    if (const auto language = scriptFontLanguage(*code))
      return FontProvider::shared().ctFont(*language, size);
  }
  return systemFont(size, QFont::Normal);
}

QFont uiFont(qreal size, QFont::Weight weight) {
  auto& provider = FontProvider::shared();
  // familyName is asked first because ctFont never fails: with no Tibetan family recorded it would
  // still return some system font.
  if (core::L10n::current() == core::UiLanguage::bo && provider.familyName(Language::bo)) {
    QFont font = provider.ctFont(Language::bo, size);
    // Changes this copy only; the font cached in the provider keeps its weight.
    font.setWeight(weight);
    return font;
  }
  return systemFont(size, weight);
}

bool containsMongolianScript(std::string_view text) {
  return containsScalar(
      text, [](char32_t s) { return (s >= 0x1800 && s <= 0x18AF) || (s >= 0x11660 && s <= 0x1167F); });
}

bool containsRTLScript(std::string_view text) {
  return containsScalar(text, [](char32_t s) {
    return (s >= 0x0600 && s <= 0x06FF) || (s >= 0x0750 && s <= 0x077F) || (s >= 0xFB50 && s <= 0xFDFF) ||
           (s >= 0xFE70 && s <= 0xFEFF);
  });
}

}  // namespace tolv::app::ZaRI
