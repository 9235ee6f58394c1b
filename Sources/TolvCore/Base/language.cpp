/*
 * Holds the fixed facts of the input languages and the names of languages, commit modes and
 * Mongolian encodings. The native and Chinese names, short labels and font files are constants
 * that do not depend on the interface language. The displayName overloads go through L10n at each
 * call, so their results follow the current language and should be fetched again after a switch.
 */
#include "TolvCore/Base/language.h"

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/Base/tolv_edition.h"

namespace tolv::core {

namespace {

// The views point at string literals, so they stay valid after the struct itself is gone.
struct LanguageFacts {
  std::string_view nativeName;
  std::string_view chineseName;
  std::string_view intendedLanguage;
  std::string_view fontFile;  // empty: none bundled
  std::string_view shortLabel;
};

constexpr LanguageFacts facts(Language language) {
  switch (language) {
    case Language::bo:
      return {"བོད་ཡིག", "藏文", "bo", "Himalaya-I.ttf", "BO"};
    case Language::mvf:
      return {"ᠮᠣᠩᠭᠣᠯ", "传统蒙古文", "mn-Mong", "OrhonChaganTig.ttf", "MO"};
    case Language::mnCyrl:
      return {"Монгол", "西里尔蒙古文", "mn-Cyrl", "", "MN"};
    case Language::ug:
      return {"ئۇيغۇرچە", "维吾尔文", "ug", "NotoNaskhArabic-Regular.ttf", "UG"};
    // Names the same font file as ug, so a file name does not identify one language, and code that
    // walks the languages meets this file twice.
    case Language::kkArab:
      return {"قازاقشا", "哈萨克文", "kk", "NotoNaskhArabic-Regular.ttf", "KK"};
    case Language::zh:
      return {"中文", "中文", "zh-Hans", "", "中"};
    case Language::latin:
      return {"ABC", "拉丁字母", "en", "", "En"};
  }
  // Reached only by a value outside the enumeration; its views are all empty, so bundledFontFile
  // reports no font for it.
  return {};
}

// These arrays stand at namespace scope because bundledSupplementFontFiles returns spans that
// refer to them without copying.
constexpr std::string_view tibetanPatch[] = {"SarvelunTibetanPatch-Regular.ttf"};
constexpr std::string_view mongolPatch[] = {"SarvelunMongolPatch-Regular.ttf"};

// latin has a key of its own outside the "lang.name." family; the other languages append their
// code.
std::string nameKey(Language language) {
  if (language == Language::latin) return "latin.name";
  return "lang.name." + std::string(languageCode(language));
}

}  // namespace

std::string_view nativeName(Language language) { return facts(language).nativeName; }
std::string_view chineseName(Language language) { return facts(language).chineseName; }
std::string_view shortLabel(Language language) { return facts(language).shortLabel; }
std::string_view intendedLanguage(Language language) { return facts(language).intendedLanguage; }

std::string displayName(Language language) { return L10n::t(nameKey(language)); }

// Reads the English column whatever the current language is. When the cell is missing the language
// code stands in, not the Chinese text that the lookup by key alone would fall back to.
std::string englishName(Language language) {
  return L10n::t(nameKey(language), UiLanguage::en).value_or(std::string(languageCode(language)));
}

// Turns the table's empty entry into none, as for mnCyrl, zh and latin, so callers need not know
// that convention.
std::optional<std::string_view> bundledFontFile(Language language) {
  const std::string_view file = facts(language).fontFile;
  if (file.empty()) return std::nullopt;
  return file;
}

// Supplements come in addition to the main font file; languages other than bo and mvf get an empty
// span.
std::span<const std::string_view> bundledSupplementFontFiles(Language language) {
  if (language == Language::bo) return tibetanPatch;
  if (language == Language::mvf) return mongolPatch;
  return {};
}

// Which languages appear, and in what order, is up to the current edition, so a Language value may
// be missing from the result.
std::span<const Language> languageDisplayOrder() { return TolvEdition::current().languages(); }

std::string displayName(CommitMode mode) {
  return L10n::t(mode == CommitMode::intercept ? "commit.intercept" : "commit.direct");
}

std::string_view chineseName(CommitMode mode) {
  return mode == CommitMode::intercept ? "候选拦截(选词后输入)" : "直接输入(联想窗不拦截)";
}

std::string displayName(MongolianEncoding encoding) {
  switch (encoding) {
    case MongolianEncoding::unicode:
      return L10n::t("enc.unicode");
    case MongolianEncoding::gb2010:
      return L10n::t("enc.gb2010");
    // The key is "enc.android", shorter than the enumerator's name, so keys cannot be derived from
    // the names here.
    case MongolianEncoding::androidLegacy:
      return L10n::t("enc.android");
    case MongolianEncoding::menksoft:
      return L10n::t("enc.menksoft");
  }
  return {};
}

std::string_view chineseName(MongolianEncoding encoding) {
  switch (encoding) {
    case MongolianEncoding::unicode:
      return "标准 Unicode(2023)";
    case MongolianEncoding::gb2010:
      return "国标 2010";
    case MongolianEncoding::androidLegacy:
      return "Android 显示兼容";
    case MongolianEncoding::menksoft:
      return "蒙科立";
  }
  return {};
}

}  // namespace tolv::core
