#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QFont>

#include "TolvCore/Base/language.h"

namespace tolv::platform {
class FontManager;
}  // namespace tolv::platform

namespace tolv::app {

// The fonts of every view: a language's font is the family of the font file
// the program ships for it, cascading to the patch fonts shipped beside it;
// without a usable shipped font (none, one that does not load, or one that
// cannot draw the language's letters, which is logged), a fixed list of
// system families is tried, and at last the system font. Fonts are made once per language and size.
// Sizes are device-independent pixels, rounded to whole pixels. Any thread;
// the tables are guarded by one lock that is never held while a font is made.
class FontProvider {
 public:
  // The bundle's "Fonts" folder, none when the bundle has none.
  using FontsFolder = std::function<std::optional<std::filesystem::path>()>;

  // The process's provider over the main bundle and the system font manager.
  static FontProvider& shared();

  FontProvider(FontsFolder bundledFonts, platform::FontManager& manager);
  FontProvider(const FontProvider&) = delete;
  FontProvider& operator=(const FontProvider&) = delete;

  // Registers the fonts of the bundle's "Fonts" folder; nothing without one.
  void registerBundledFonts();
  // Registers the font files (.ttf, .otf, .ttc) of `folder` for this process
  // and records the family and PostScript names of every font file in it.
  // A folder that cannot be listed counts as empty; files that are no fonts
  // or fail to register are passed over.
  void registerFonts(const std::filesystem::path& folder);

  // The font of a language at `size`; never fails (the system font last).
  QFont ctFont(core::Language language, qreal size);
  // The family of the font shipped for the language, registering the
  // bundle's fonts first when none is recorded; none for the languages
  // without a font of their own (mn_cyrl, zh, latin).
  std::optional<std::string> familyName(core::Language language);
  // The system font at `size`, regular weight; its digits share one advance.
  QFont monoCTFont(qreal size);
  // The colour emoji font at `size`: the one family that draws every emoji
  // in colour, each sequence as one glyph. What emoji are drawn in, and what
  // the emoji panel's glyph filter checks them against.
  QFont emojiCTFont(qreal size);
  static constexpr std::string_view kEmojiFamily = "Noto Color Emoji";

  // The system's interface font at `size`, the last resort of every lookup.
  static QFont systemFont(qreal size);
  // Whether the file's extension, in any case, is that of a font file: .ttf,
  // .otf or .ttc.
  static bool isFontFile(const std::filesystem::path& file);

 private:
  std::optional<QFont> cached(const std::string& key);
  QFont store(const std::string& key, QFont font);
  // Whether the shipped `family` draws the language's letters; checked once
  // per language.
  bool drawsOwnScript(core::Language language, const QString& family);

  FontsFolder bundledFonts_;
  platform::FontManager& manager_;
  std::mutex lock_;
  std::map<std::string, QFont> cache_;
  std::map<core::Language, std::string> registeredFamilies_;
  // File name → PostScript name of the first font in the file.
  std::map<std::string, std::string> postScriptNames_;
  // PostScript name → family: fonts here are chosen by family, so a patch
  // font known by its PostScript name joins the cascade through its family.
  std::map<std::string, std::string> postScriptFamilies_;
  std::map<core::Language, bool> drawingChecks_;
};

}  // namespace tolv::app
