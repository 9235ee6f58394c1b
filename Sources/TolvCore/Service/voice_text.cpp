/*
 * Turns recognised speech into written text through file-local helpers that work on QString, while
 * the public functions take and return UTF-8. Table lookups go grapheme by grapheme against
 * voice_tables, so marks are replaced, blanked or cut as whole characters. The full shape() chains
 * the helpers as trim, digits, punctuation style, trailing marks, then spaces; the other functions
 * expose single steps. No state is kept between calls.
 */
#include "TolvCore/Service/voice_text.h"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/voice_tables.h"

namespace tolv::core {
namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The column of the language in the native punctuation table.
std::size_t nativeColumn(Language language) {
  // The numbers index NativeMapRow::to, so they must follow the column order of kNativeMap.
  switch (language) {
    case Language::bo: return 0;
    case Language::mvf: return 1;
    case Language::mnCyrl:
    case Language::latin: return 2;
    case Language::ug:
    case Language::kkArab: return 3;
    case Language::zh: return 4;
  }
  return 4;
}

// The user-perceived characters of `text`.
std::vector<QString> characters(const QString& text) {
  // Joined in order, the pieces give the text back unchanged; trimTrailing relies on this when it
  // chops by the size of the last piece.
  std::vector<QString> out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
    out.push_back(text.mid(start, end - start));
    start = end;
  }
  return out;
}

// The code point of a character that is exactly one code point.
std::optional<char32_t> singleScalar(const QString& character) {
  // Counts code points, not UTF-16 units, so a surrogate pair is still one. A mark followed by a
  // combining sign has two and therefore matches no table entry.
  const auto scalars = character.toUcs4();
  if (scalars.size() != 1) return std::nullopt;
  return scalars.front();
}

template <std::size_t N>
bool inSet(const std::array<char32_t, N>& set, const QString& character) {
  const auto scalar = singleScalar(character);
  return scalar && std::ranges::find(set, *scalar) != set.end();
}

// The replacement of `character` in the column, if the column maps it.
std::optional<QString> nativeReplacement(const QString& character, std::size_t column) {
  const auto scalar = singleScalar(character);
  if (!scalar) return std::nullopt;
  for (const auto& row : voice_tables::kNativeMap) {
    // A nullptr cell ends as nullopt, which keeps the mark, while "" comes back as an empty string
    // that is present, which drops it. Callers must keep the two apart.
    if (row.from == *scalar && row.to[column] != nullptr) return QString::fromUtf8(row.to[column]);
  }
  return std::nullopt;
}

QString trimmed(const QString& text) {
  return QString::fromStdString(trimmingWhitespaceAndNewlines(text.toStdString()));
}

// Runs of U+0020 become one; spaces and tabs go from both ends, line breaks stay.
QString collapseSpaces(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // Compares with what was already written, so a space is skipped only after another space; a
    // tab between two spaces keeps both.
    if (c == u' ' && out.endsWith(u' ')) continue;
    out.append(c);
  }
  return QString::fromStdString(trimmingWhitespace(out.toStdString()));
}

QString stripPunctuation(const QString& text) {
  if (text.isEmpty()) return text;
  QString out;
  // A mark becomes a space instead of vanishing so that words stay apart: "a,b" gives "a b", and
  // "a, b" first gives two spaces, which collapseSpaces merges.
  for (const QString& character : characters(text)) out += inSet(voice_tables::kRemovable, character) ? QStringLiteral(" ") : character;
  return collapseSpaces(out);
}

QString nativePunctuation(const QString& text, Language language) {
  if (text.isEmpty()) return text;
  const std::size_t column = nativeColumn(language);
  QString out;
  for (const QString& character : characters(text)) {
    const auto replacement = nativeReplacement(character, column);
    if (!replacement) {
      // The check looks at the output, so a native mark already in the text counts too: for zh,
      // "。." keeps the first mark, maps the second to "。" and adds nothing.
      out += character;
    } else if (!replacement->isEmpty() && !out.endsWith(*replacement)) {
      // A run of marks that map alike yields the native mark once.
      out += *replacement;
    }
  }
  return out;
}

QString trimTrailing(const QString& text) {
  QString out = trimmed(text);
  // Marks and whitespace are removed in turn, so "ok . !" shrinks to "ok ." and then "ok". The
  // first character outside kTrailing stops the loop; text made of such marks alone ends empty.
  while (!out.isEmpty()) {
    const auto chars = characters(out);
    if (!inSet(voice_tables::kTrailing, chars.back())) break;
    out.chop(chars.back().size());
    out = trimmed(out);
  }
  return out;
}

QString arabicDigits(const QString& text) {
  static constexpr char32_t kZeros[] = {0x0F20, 0x1810, 0x0660, 0x06F0, 0xFF10};
  QList<uint> scalars = text.toUcs4();
  for (uint& scalar : scalars) {
    // Each entry is the zero of a run of ten consecutive digits, so the offset is the digit's
    // value: 0x0664 - 0x0660 = 4 gives "4".
    for (char32_t zero : kZeros) {
      if (scalar >= zero && scalar <= zero + 9) {
        scalar = U'0' + (scalar - zero);
        break;
      }
    }
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), scalars.size());
}

}  // namespace

std::string VoiceText::shape(std::string_view text, Language language, VoicePunctStyle style, bool trimTrailingFlag,
                             bool arabicDigitsFlag) {
  QString out = trimmed(fromUtf8(text));
  if (out.isEmpty()) return {};
  if (arabicDigitsFlag) out = arabicDigits(out);
  switch (style) {
    case VoicePunctStyle::asIs: break;
    case VoicePunctStyle::none: out = stripPunctuation(out); break;
    case VoicePunctStyle::native: out = nativePunctuation(out, language); break;
  }
  if (trimTrailingFlag) out = trimTrailing(out);
  // Needed for every style: native punctuation can drop a mark between two spaces, as in "a , b"
  // for bo, and leave both behind.
  return collapseSpaces(out).toStdString();
}

std::string VoiceText::shape(std::string_view text, bool trimTrailingPunct) {
  QString out = trimmed(fromUtf8(text));
  if (out.isEmpty()) return {};
  if (trimTrailingPunct) out = trimTrailing(out);
  return collapseSpaces(out).toStdString();
}

std::vector<std::pair<std::string, std::string>> VoiceText::nativeMap(Language language) {
  const std::size_t column = nativeColumn(language);
  std::vector<std::pair<std::string, std::string>> map;
  for (const auto& row : voice_tables::kNativeMap) {
    if (row.to[column] == nullptr) continue;
    map.emplace_back(QString::fromUcs4(&row.from, 1).toStdString(), row.to[column]);
  }
  return map;
}

// Unlike shape(), this neither trims nor merges spaces.
std::string VoiceText::toNativePunct(std::string_view text, Language language) {
  return nativePunctuation(fromUtf8(text), language).toStdString();
}

std::string VoiceText::stripPunct(std::string_view text) {
  return stripPunctuation(fromUtf8(text)).toStdString();
}

std::string VoiceText::trimTrailingPunctuation(std::string_view text) {
  return trimTrailing(fromUtf8(text)).toStdString();
}

std::string VoiceText::toArabicDigits(std::string_view text) {
  return arabicDigits(fromUtf8(text)).toStdString();
}

}  // namespace tolv::core
