#include "TolvType/Panels/glyph_filter.h"

#include <mutex>
#include <optional>
#include <unordered_map>

#include <unicode/uchar.h>
#include <QFont>
#include <QFontDatabase>
#include <QString>

#include "TolvCore/Layout/shaped_line.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

// Sizes as the panel's grids use them, large enough for every font to give
// real glyphs.
constexpr int kEmojiPixelSize = 24;
constexpr int kTextPixelSize = 20;

struct Fonts {
  QFont emoji;
  QFont text;
};

// Made once, on first use, by whichever thread comes first.
const Fonts& fonts() {
  static const Fonts made = [] {
    const QFont emoji = FontProvider::shared().emojiCTFont(kEmojiPixelSize);
    QFont text = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    text.setPixelSize(kTextPixelSize);
    return Fonts{emoji, text};
  }();
  return made;
}

// Guards both maps; never held while fonts are laid out.
std::mutex lock;
std::unordered_map<std::string, bool> renderCache;
std::unordered_map<std::string, std::vector<std::string>> listCache;

char32_t scalarAt(const QString& text, qsizetype index) {
  const QChar unit = text.at(index);
  if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
    return QChar::surrogateToUcs4(unit, text.at(index + 1));
  return unit.unicode();
}

// A selector or joiner that the shaper keeps in the line as an invisible
// glyph without advance, where a text system would draw nothing: it does not
// count as a glyph.
bool isHidden(const QString& text, const core::ShapedRun& run, std::size_t glyph) {
  return run.advances[glyph].isNull() &&
         u_hasBinaryProperty(static_cast<UChar32>(scalarAt(text, run.utf16Indices[glyph])),
                             UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Lays `text` out as one line with the font's fallback and checks its
// glyphs.
bool measure(std::string_view utf8, bool emoji) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const core::ShapedLine line(text, emoji ? fonts().emoji : fonts().text);
  qsizetype glyphs = 0;
  for (const auto& run : line.runs())
    for (std::size_t glyph = 0; glyph < run.glyphs.size(); ++glyph)
      if (!isHidden(text, run, glyph)) ++glyphs;
  if (glyphs < 1 || (emoji && glyphs != 1)) return false;
  const QString emojiFamily = fonts().emoji.family();
  for (const auto& run : line.runs()) {
    if (!run.font.isValid()) return false;
    if (emoji && run.font.familyName() != emojiFamily) return false;
    for (const quint32 glyph : run.glyphs)
      if (glyph == 0) return false;
  }
  return true;
}

template <class Value>
std::optional<Value> cached(const std::unordered_map<std::string, Value>& map, const std::string& key) {
  const std::scoped_lock held(lock);
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

}  // namespace

bool GlyphFilter::renderable(std::string_view text, bool emoji) {
  const std::string key = (emoji ? "emoji:" : "text:") + std::string(text);
  if (const auto answer = cached(renderCache, key)) return *answer;
  const bool answer = measure(text, emoji);
  const std::scoped_lock held(lock);
  renderCache[key] = answer;
  return answer;
}

std::vector<std::string> GlyphFilter::filter(const std::string& key, const std::vector<std::string>& items,
                                             bool emoji) {
  if (auto list = cached(listCache, key)) return std::move(*list);
  std::vector<std::string> kept;
  for (const auto& item : items)
    if (renderable(item, emoji)) kept.push_back(item);
  const std::scoped_lock held(lock);
  listCache[key] = kept;
  return kept;
}

}  // namespace tolv::app
