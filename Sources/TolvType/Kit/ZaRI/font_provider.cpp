#include "TolvType/Kit/ZaRI/font_provider.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>
#include <vector>

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

#include "Platform/Bundle/bundle.h"
#include "Platform/Fonts/font_manager.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::app {
namespace {

using core::Language;

// The system families tried when a language has no usable shipped font: the
// desktop system's first, then the Debian families that cover the same
// script.
std::vector<QString> systemFamilies(Language language) {
  switch (language) {
    case Language::bo:
      return {"Kokonor", "Songti SC", "Noto Serif Tibetan", "Tibetan Machine Uni"};
    case Language::mvf:
      return {"Noto Sans Mongolian", "Menksoft Qagan"};
    case Language::mnCyrl:
    case Language::latin:
      return {"Helvetica Neue", "Arial", "Noto Sans", "DejaVu Sans"};
    case Language::ug:
    case Language::kkArab:
      return {"Geeza Pro", "Al Nile", "Noto Naskh Arabic", "Noto Sans Arabic"};
    case Language::zh:
      return {"PingFang SC", "Songti SC", "Noto Sans CJK SC", "Noto Serif CJK SC"};
  }
  return {};
}

// Decimal with at least one fractional digit: 16 → "16.0", 16.5 → "16.5".
std::string sizeKey(qreal size) {
  std::array<char, 32> digits{};
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<double>(size));
  std::string text(digits.data(), error == std::errc() ? end : digits.data());
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

// Sizes are device-independent pixels, as every other length of the views:
// a font of size 13 is 13 pixels high on a 1x screen, whatever the screen's
// dots per inch. Qt takes whole pixel sizes.
QFont sized(QFont font, qreal size) {
  font.setPixelSize(std::max(1, qRound(size)));
  return font;
}

// Whether `family` draws the language's own letters: it loads, and every
// letter of the language's name maps to a glyph with an outline. A damaged
// file can register and name a family and still draw nothing.
bool drawsLanguage(const QString& family, Language language) {
  QFont font;
  font.setFamilies({family});
  font.setPixelSize(32);
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || raw.familyName() != family) return false;
  const auto name = core::nativeName(language);
  const auto glyphs =
      raw.glyphIndexesForString(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  return !glyphs.isEmpty() && std::ranges::all_of(glyphs, [&raw](quint32 glyph) {
    return glyph != 0 && !raw.pathForGlyph(glyph).isEmpty();
  });
}

std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  if (error) entries.clear();
  return entries;
}

std::optional<std::filesystem::path> mainBundleFonts() {
  const auto folder = platform::Bundle::main()->resource("Fonts");
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

}  // namespace

QFont FontProvider::systemFont(qreal size) {
  return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
}

bool FontProvider::isFontFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

FontProvider& FontProvider::shared() {
  static FontProvider provider(mainBundleFonts, platform::FontManager::system());
  return provider;
}

FontProvider::FontProvider(FontsFolder bundledFonts, platform::FontManager& manager)
    : bundledFonts_(std::move(bundledFonts)), manager_(manager) {}

void FontProvider::registerBundledFonts() {
  if (const auto folder = bundledFonts_ ? bundledFonts_() : std::nullopt) registerFonts(*folder);
}

void FontProvider::registerFonts(const std::filesystem::path& folder) {
  const auto entries = entriesOf(folder);
  for (const auto& entry : entries) {
    if (isFontFile(entry)) static_cast<void>(manager_.registerForProcess(entry));
  }
  std::lock_guard guard(lock_);
  for (const auto& entry : entries) {
    const auto faces = manager_.faces(entry);
    if (faces.empty()) continue;
    const auto& first = faces.front();
    const std::string fileName = entry.filename().string();
    if (!first.postScriptName.empty()) {
      postScriptNames_[fileName] = first.postScriptName;
      postScriptFamilies_[first.postScriptName] = first.family;
    }
    for (const auto language : core::allCases<Language>()) {
      if (core::bundledFontFile(language) == fileName) registeredFamilies_[language] = first.family;
    }
  }
}

std::optional<std::string> FontProvider::familyName(Language language) {
  // Only a language with a shipped font can find a family by registering.
  if (!core::bundledFontFile(language)) return std::nullopt;
  const auto recorded = [&]() -> std::optional<std::string> {
    std::lock_guard guard(lock_);
    const auto found = registeredFamilies_.find(language);
    if (found == registeredFamilies_.end()) return std::nullopt;
    return found->second;
  };
  if (auto family = recorded()) return family;
  registerBundledFonts();
  return recorded();
}

QFont FontProvider::ctFont(Language language, qreal size) {
  const std::string key = std::string(core::languageCode(language)) + "#" + sizeKey(size);
  if (auto font = cached(key)) return *font;

  const auto family = familyName(language);
  QStringList cascade;
  {
    std::lock_guard guard(lock_);
    for (const auto file : core::bundledSupplementFontFiles(language)) {
      const auto name = postScriptNames_.find(std::string(file));
      if (name == postScriptNames_.end()) continue;
      cascade << QString::fromStdString(postScriptFamilies_.at(name->second));
    }
  }

  if (family) {
    const QString primary = QString::fromStdString(*family);
    QFont font = sized(QFont(), size);
    font.setFamilies(QStringList{primary} + cascade);
    // A family that is not available resolves to another font, and one that
    // cannot draw the script would show blanks; then the language takes its
    // system families instead.
    if (QFontInfo(font).family() == primary && drawsOwnScript(language, primary)) return store(key, font);
  }
  for (const auto& name : systemFamilies(language)) {
    QFont font = sized(QFont(name), size);
    if (QFontInfo(font).family() == name) return store(key, font);
  }
  return store(key, systemFont(size));
}

QFont FontProvider::monoCTFont(qreal size) {
  const std::string key = "__mono#" + sizeKey(size);
  if (auto font = cached(key)) return *font;
  // The system font's figures are tabular already.
  QFont font = systemFont(size);
  font.setWeight(QFont::Normal);
  return store(key, font);
}

QFont FontProvider::emojiCTFont(qreal size) {
  const std::string key = "__emoji#" + sizeKey(size);
  if (auto font = cached(key)) return *font;
  QFont font = sized(QFont(), size);
  font.setFamily(QString::fromUtf8(kEmojiFamily.data(), static_cast<qsizetype>(kEmojiFamily.size())));
  return store(key, font);
}

bool FontProvider::drawsOwnScript(Language language, const QString& family) {
  {
    std::lock_guard guard(lock_);
    if (const auto known = drawingChecks_.find(language); known != drawingChecks_.end()) return known->second;
  }
  const bool draws = drawsLanguage(family, language);
  {
    std::lock_guard guard(lock_);
    // Two threads may both check; one of them logs.
    if (!drawingChecks_.emplace(language, draws).second) return draws;
  }
  if (!draws) {
    core::Log::warn(core::Log::Category::panel, "[TolvType] 随包字体 " + family.toStdString() + " 无法显示" +
                                                    std::string(core::chineseName(language)) +
                                                    "，改用系统字体");
  }
  return draws;
}

std::optional<QFont> FontProvider::cached(const std::string& key) {
  std::lock_guard guard(lock_);
  const auto found = cache_.find(key);
  if (found == cache_.end()) return std::nullopt;
  return found->second;
}

QFont FontProvider::store(const std::string& key, QFont font) {
  std::lock_guard guard(lock_);
  cache_[key] = font;
  return font;
}

}  // namespace tolv::app
