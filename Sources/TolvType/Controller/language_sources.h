#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/language.h"

// The input sources TolvType offers the desktop, all served by the one
// service: one per language, listed under that language, which selects it
// when the user chooses the source; and the one source of earlier versions,
// which serves every language and keeps the one last chosen in TolvType's
// own menu. A source's id is the IBus engine's name and the fcitx5 input
// method's; the one source keeps its old names on both.
namespace tolv::app::LanguageSources {

// The languages with a source of their own: the edition's, then Latin.
std::vector<core::Language> languages();

// The id of a language's source: the bundle identifier, a dot and the
// language's code ("cn.sarvelun.inputmethod.TolvType.mn_cyrl").
std::string sourceID(core::Language language);
// The language a source selects when chosen: none for the one source, for
// a language the edition does not offer and for ids that are none of
// TolvType's.
std::optional<core::Language> languageOf(std::string_view source);
// Whether `source` is one of TolvType's sources, the one source among them.
bool isOwnSource(std::string_view source);

// The language's code as the desktops group their sources by it ("zh_CN",
// "mn", ...); both Mongolian scripts are listed under Mongolian.
std::string_view desktopLanguage(core::Language language);
// The name the desktops list the source by, in the language itself
// ("TolvType Монгол"), and what it types, in English
// ("TolvType: Cyrillic Mongolian").
std::string sourceName(core::Language language);
std::string sourceDescription(core::Language language);

}  // namespace tolv::app::LanguageSources
