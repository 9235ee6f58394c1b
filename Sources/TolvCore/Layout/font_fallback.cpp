#include "TolvCore/Layout/font_fallback.h"

#include <memory>

#include <fontconfig/fontconfig.h>

#include <QString>

namespace tolv::core {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

std::optional<QString> fallbackFamily(char32_t scalar, const QString& preferredFamily) {
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
  if (!pattern || !wanted) return std::nullopt;
  const QByteArray family = preferredFamily.toUtf8();
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  FcCharSetAddChar(wanted.get(), scalar);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
      FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
  if (!sorted) return std::nullopt;
  // The sort ranks by closeness to the pattern, not by coverage: take the
  // first font that really has the character.
  for (int index = 0; index < sorted->nfont; ++index) {
    FcCharSet* coverage = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[index], FC_CHARSET, 0, &coverage) != FcResultMatch) continue;
    if (!FcCharSetHasChar(coverage, scalar)) continue;
    FcChar8* name = nullptr;
    if (FcPatternGetString(sorted->fonts[index], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
  }
  return std::nullopt;
}

}  // namespace

std::optional<QRawFont> fallbackRawFont(char32_t scalar, const QFont& like) {
  const auto family = fallbackFamily(scalar, like.families().value(0, like.family()));
  if (!family) return std::nullopt;
  QFont font(like);
  font.setFamilies({*family});
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || !raw.supportsCharacter(static_cast<uint>(scalar))) return std::nullopt;
  return raw;
}

}  // namespace tolv::core
