#include "TolvCore/Layout/font_fallback.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <unicode/uscript.h>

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

std::atomic<std::size_t> searches{0};

std::optional<QString> searchFallbackFamily(char32_t scalar, const QString& preferredFamily) {
  ++searches;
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

// The fallbacks found so far, by the font's first family and the character's
// script: a search costs milliseconds, and the characters of one script
// mostly come from one fallback. Characters of no script of their own
// (punctuation, symbols, emoji) are keyed one by one, as their fonts vary.
// Characters that no font has are remembered too. Only grows, by what the
// process draws.
class FallbackCache {
 public:
  using Key = std::tuple<QString, int, char32_t>;

  static Key keyOf(char32_t scalar, const QString& preferredFamily) {
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(scalar), &error);
    const bool ownScript = U_SUCCESS(error) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
                           script != USCRIPT_UNKNOWN;
    return {preferredFamily, ownScript ? static_cast<int>(script) : -1, ownScript ? U'\0' : scalar};
  }

  std::vector<QString> families(const Key& key) const {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(key);
    return found == entries_.end() ? std::vector<QString>{} : found->second.families;
  }
  bool knownMissing(const Key& key, char32_t scalar) const {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(key);
    return found != entries_.end() && found->second.missing.contains(scalar);
  }
  void addFamily(const Key& key, const QString& family) {
    std::lock_guard guard(lock_);
    auto& known = entries_[key].families;
    if (std::find(known.begin(), known.end(), family) == known.end()) known.push_back(family);
  }
  void addMissing(const Key& key, char32_t scalar) {
    std::lock_guard guard(lock_);
    entries_[key].missing.insert(scalar);
  }

 private:
  struct Entry {
    std::vector<QString> families;
    std::set<char32_t> missing;
  };
  mutable std::mutex lock_;
  std::map<Key, Entry> entries_;
};

FallbackCache& fallbackCache() {
  static FallbackCache cache;
  return cache;
}

// The family at the size, weight and style of `like`, when it has the
// character.
std::optional<QRawFont> rawFontWith(const QString& family, const QFont& like, char32_t scalar) {
  QFont font(like);
  font.setFamilies({family});
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || !raw.supportsCharacter(static_cast<uint>(scalar))) return std::nullopt;
  return raw;
}

}  // namespace

std::optional<QRawFont> fallbackRawFont(char32_t scalar, const QFont& like) {
  const QString preferred = like.families().value(0, like.family());
  auto& cache = fallbackCache();
  const auto key = FallbackCache::keyOf(scalar, preferred);
  for (const auto& family : cache.families(key)) {
    if (auto raw = rawFontWith(family, like, scalar)) return raw;
  }
  if (cache.knownMissing(key, scalar)) return std::nullopt;
  const auto family = searchFallbackFamily(scalar, preferred);
  auto raw = family ? rawFontWith(*family, like, scalar) : std::nullopt;
  if (raw) {
    cache.addFamily(key, *family);
  } else {
    cache.addMissing(key, scalar);
  }
  return raw;
}

std::size_t fallbackSearches() { return searches.load(); }

}  // namespace tolv::core
