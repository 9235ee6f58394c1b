#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Base/mongolian_encoding.h"

namespace tolv::core {

// Conversions of traditional-Mongolian text between Unicode and the legacy
// encodings, and the reading of Latin keys, done by the engine. None fails: a
// text the engine cannot convert comes back unchanged. Text is handed over up
// to its first NUL (keys and their reading whole). Any thread.
namespace MvfEncoder {

// Which encodings a text holds.
enum class Detected : std::int32_t { none = 0, standard = 1, menksoft = 2, mixed = 3 };
std::optional<Detected> detectedFromCode(std::int32_t code);

Detected detect(std::string_view text);
std::string toUnicode(std::string_view text);
std::string toMenksoft(std::string_view text);
std::string toGB2010(std::string_view text);
std::string toAndroidLegacy(std::string_view text);
// Installs the GB 2010 table (TSV); false when it holds no usable row.
bool loadGB2010Table(std::string_view tsv);
// Unicode text in the output encoding; unicode leaves it as it is.
std::string encode(std::string_view text, MongolianEncoding encoding);
// The word Latin keys spell in the engine's romanisation; none for keys
// other than lower-case ASCII letters.
std::optional<std::string> fromLatin(std::string_view keys);
// Whether the keys are one of the Latin codes the engine gives `text` or the
// beginning of one.
bool latinCodesBeginWith(std::string_view text, std::string_view keys);

}  // namespace MvfEncoder

}  // namespace tolv::core
